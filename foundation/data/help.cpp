/*
 * Finds help entries in the HELP table and sends each to the help browser or to the desktop. The
 * lookups and the writer share one module and its one dataset: a lookup moves the dataset to a
 * record, and the entry is then read from that record. The display calls end in the installed
 * viewer or opener, and the help switch is tested at each step when the caller asks to obey it.
 */
#include "foundation/data/help.h"

#include "foundation/common/files_folders.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

namespace {
// Borrowed, not owned: whoever installs a viewer must remove it before destroying it.
IHelpViewer* g_viewer = nullptr;
HelpDesktop::Opener g_opener;
// Clears itself when the module is destroyed, whether by Liberer or by the application object that
// owns it, so Instance can then build a new one.
QPointer<THelp> g_help;
// Off only after THelp::SetAideActive(false): the look in use may want no help.
bool g_aideDesactivee = false;

bool fichierExiste(const QString& path) {
  const QFileInfo fi(path);
  return !path.isEmpty() && fi.exists() && !fi.isDir();
}

// Obeying the switch: help is off and the caller respects it.
bool bloquee(bool respecter) { return respecter && g_aideDesactivee; }
}  // namespace

// ---------------------------------------------------------------- seams

IHelpViewer& HelpViewer::get() {
  if (!g_viewer) throw Error(QStringLiteral("Aucune fenêtre d'aide n'est installée"));
  return *g_viewer;
}

bool HelpViewer::isRegistered() { return g_viewer != nullptr; }

IHelpViewer* HelpViewer::set(IHelpViewer* viewer) {
  IHelpViewer* previous = g_viewer;
  g_viewer = viewer;
  return previous;
}

HelpDesktop::Opener HelpDesktop::setOpener(Opener opener) {
  Opener previous = std::move(g_opener);
  // A moved-from std::function has an unspecified content, so this assignment must follow; an
  // empty opener makes ouvrir fall back to OuvrirFichier.
  g_opener = std::move(opener);
  return previous;
}

void HelpDesktop::ouvrir(const QString& target) {
  if (g_opener) g_opener(target);
  else OuvrirFichier(target);
}

QString CheminFichierAide(const QString& file) {
  if (file.isEmpty()) return QString();
  if (TVarnokeCSv2Ini* ini = GlobalIni()) {
    const QString path = ConcatChemin(ini->GetHelpFolder(), file);
    if (fichierExiste(path)) return path;
  }
  const QString path = CheminProgramme(file);
  return fichierExiste(path) ? path : QString();
}

// The number is kept as a dynamic property; on an object that never received one, the invalid
// QVariant converts to 0.
int HelpContext(const QObject* object) { return object ? object->property("HelpContext").toInt() : 0; }

void SetHelpContext(QObject* object, int helpContext) {
  if (object) object->setProperty("HelpContext", helpContext);
}

// ---------------------------------------------------------------- module

THelp::THelp(QObject* owner) : QObject(owner), cds_(std::make_unique<TZylClientDataSet>()) { ouvrir(); }

THelp::~THelp() = default;

// Serves both the constructor and Recharger. The flag drops first and rises only after the query
// has opened, so a failure at any step leaves the module unavailable. Binding again on each call
// picks up a connection published since the last one.
void THelp::ouvrir() {
  disponible_ = false;
  try {
    BindToGlobalConnection(*cds_);
    cds_->SetIdKeyOnly(true);
    cds_->OpenSQL(QStringLiteral("select * from HELP"));
    disponible_ = true;
  } catch (const std::exception&) {
    // An older database without the table, or no connection yet: no help, silently.
    cds_->Close();
  }
}

THelp& THelp::Instance() {
  // Before the application object exists the parent is null, and then only Liberer frees the
  // module.
  if (!g_help) g_help = new THelp(QCoreApplication::instance());
  return *g_help;
}

void THelp::Liberer() { delete g_help.data(); }

void THelp::Recharger() {
  if (g_aideDesactivee) return;
  if (g_help) g_help->ouvrir();
  else Instance();
}

// Reads whichever record the dataset stands on: call it only after a Locate that succeeded.
THelpInfo THelp::infoCourante() const {
  THelpInfo info;
  info.fileName = cds_->FieldByName(QStringLiteral("FILENAME")).AsString();
  info.ancre = cds_->FieldByName(QStringLiteral("ANCRE")).AsString();
  info.titre = cds_->FieldByName(QStringLiteral("TITRE")).AsString();
  if (info.titre.isEmpty()) info.titre = info.fileName;
  return info;
}

THelpInfo THelp::GetHelpInfoID(int id) {
  THelp& help = Instance();
  // The flag is tested first because a failed opening leaves the dataset closed, with nothing to
  // search.
  if (!help.disponible_ || !help.cds_->Locate(QStringLiteral("ID"), id)) return {};
  return help.infoCourante();
}

THelpInfo THelp::GetHelpInfoSection(const QString& designation, const QString& section) {
  THelp& help = Instance();
  if (!help.disponible_) return {};
  const bool trouve =
      section.isEmpty()
          ? help.cds_->Locate(QStringLiteral("DESIGNATION"), designation, LocateOption::CaseInsensitive)
          : help.cds_->Locate(QStringLiteral("DESIGNATION;SECTION"), QVariantList{designation, section},
                              LocateOption::CaseInsensitive);
  return trouve ? help.infoCourante() : THelpInfo();
}

bool THelp::AfficherAideID(int id, bool respecter) {
  // Tested before the lookup, so that blocked help neither creates the module nor reads the table.
  if (bloquee(respecter)) return false;
  return AfficherHelpInfo(GetHelpInfoID(id), respecter);
}

bool THelp::AfficherAideNom(const QString& nom, bool respecter) {
  if (bloquee(respecter)) return false;
  return AfficherAideDesignation(nom, QString(), respecter);
}

bool THelp::AfficherAideDesignation(const QString& designation, const QString& section, bool respecter) {
  if (bloquee(respecter)) return false;
  QString fichier = section.isEmpty() ? designation : section + QLatin1Char('.') + designation;
  // The section survives only in a name that already holds ".htm": "Menu" with "Accueil.htm" gives
  // "Menu.Accueil.htm", while "Menu" with "Accueil" gives plain "Accueil.htm".
  if (!fichier.toLower().contains(QLatin1String(".htm"))) fichier = designation + QStringLiteral(".htm");
  if (AfficherAideFichier(fichier, respecter)) return true;
  return AfficherHelpInfo(GetHelpInfoSection(designation, section), respecter);
}

bool THelp::AfficherAideFichier(const QString& file, bool respecter) {
  if (bloquee(respecter)) return false;
  return HelpViewer::get().AfficherFichierSimple(file);
}

bool THelp::AfficherHelpInfo(const THelpInfo& info, bool respecter) {
  // A lookup that found nothing arrives here as an empty entry and becomes false.
  if (bloquee(respecter) || info.fileName.isEmpty()) return false;
  QString fichier = info.fileName;
  // Only the part after the last dot counts, in lower case: "Guide" becomes "Guide.htm",
  // "Guide.HTML" goes to the browser unchanged, and "Guide.pdf" continues below as a document.
  const QString extension = QFileInfo(fichier).suffix().toLower();
  if (extension.isEmpty()) fichier += QStringLiteral(".htm");
  if (extension.isEmpty() || extension == QLatin1String("htm") || extension == QLatin1String("html"))
    return HelpViewer::get().AfficherFichierAncre(fichier, info.ancre, false, QString(), info.titre);

  // The name as given wins over the help folder; a relative one is resolved against the current
  // working directory.
  QString chemin = fichierExiste(fichier) ? fichier : QString();
  if (chemin.isEmpty()) {
    if (TVarnokeCSv2Ini* ini = GlobalIni()) {
      const QString dansAides = ConcatChemin(ini->GetHelpFolder(), fichier);
      if (fichierExiste(dansAides)) chemin = dansAides;
    }
  }
  if (chemin.isEmpty()) return false;
  HelpDesktop::ouvrir(chemin);
  return true;
}

void THelp::SetAideActive(bool active) { g_aideDesactivee = !active; }

bool THelp::AideActive() { return !g_aideDesactivee; }

// Finds or creates the record, then sends it to the database at once. The anchor and title are not
// written: an existing entry keeps its own, and a new one without a title is shown under its file
// name.
void THelp::EnregistrerAide(int id, const QString& fileName, const QString& designation, const QString& section,
                            bool fourniParZyl) {
  TZylClientDataSet& ds = *Instance().cds_;
  try {
    if (ds.Locate(QStringLiteral("ID"), id)) {
      ds.Edit();
    } else {
      ds.Append();
      ds.FieldByName(QStringLiteral("ID")).SetAsInteger(id);
    }
    ds.FieldByName(QStringLiteral("FILENAME")).SetAsString(fileName);
    ds.FieldByName(QStringLiteral("DESIGNATION")).SetAsString(designation);
    ds.FieldByName(QStringLiteral("SECTION")).SetAsString(section);
    ds.FieldByName(QStringLiteral("INFOS_ZYL")).SetAsInteger(fourniParZyl ? 1 : 0);
    ds.Post();
    // Refused rows come back as a count, so a refusal is turned into an exception here to reach
    // the same cleanup as the other failures.
    if (ds.ApplyUpdates(0) > 0) throw Error(ds.LastReconcileError());
  } catch (...) {
    // A refused entry leaves the change log: kept there, it would be sent
    // again with the next entry and refuse that one too.
    if (ds.Active()) ds.CancelUpdates();
    // Rethrows the original exception, so the caller sees the first error with its own type and
    // text.
    throw;
  }
}

bool AfficherAideFichier(const QString& file, bool respecter) { return THelp::AfficherAideFichier(file, respecter); }
