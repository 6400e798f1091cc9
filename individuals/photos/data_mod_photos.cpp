/*
 * Stores individuals' photos in a database of their own, together with the size limit and the
 * stretch setting kept in PARAMS. DataModPhotosConnecte creates the shared module on first use;
 * Connecter then opens the database, reads PARAMS and upgrades the layout if needed. Photos pass
 * through TLignePhoto: Charger reads a row, Editer opens it, EcrirePhoto fills it, and Appliquer
 * sends it or Annuler drops it. Rows have separate datasets but share the module's connection, its
 * size limit and its PhotoEnregistree signal.
 */
#include "individuals/photos/data_mod_photos.h"
#include "foundation/common/messages.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/logger.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/workstation_paths.h"
#include "foundation/data/zyl_client_dataset.h"
#include "individuals/photos/image_zyl.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/program_state.h"
#include "platform/base/sql_quote.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/schema_runner.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

std::function<int(const QString&, const QString&, int)> TDataModPhotos::SaisirTailleMax;

namespace {
// A QPointer turns null by itself when the application deletes the module it owns, so
// DataModPhotos() never returns a dangling pointer.
QPointer<TDataModPhotos> g_module;
// Set when the constructor threw, for instance without a configuration, so that later calls answer
// false at once. A database that merely fails to open does not set it.
bool g_creationEchouee = false;

const bool g_reset = RegisterProgramStateReset([] {
  delete g_module.data();
  g_module = nullptr;
  g_creationEchouee = false;
  TDataModPhotos::SaisirTailleMax = nullptr;
});

QString selectIndividu(int id) { return QStringLiteral("select * from PHOTO where individu=") + QString::number(id); }
}  // namespace

TDataModPhotos::TDataModPhotos(QObject* owner, bool connecterDeSuite) : QObject(owner) {
  const TVarnokeCSv2Ini* ini = GlobalIni();
  if (ini == nullptr) throw Error(QStringLiteral("La configuration du poste n'est pas chargée"));
  options_ = OptionsBasePhotos(*ini);
  init();
  if (connecterDeSuite) Connecter();
}

TDataModPhotos::TDataModPhotos(QObject* owner, bool connecterDeSuite, const ConnectionOptions& options)
    : QObject(owner), options_(options) {
  // init() must come first: Connecter uses the connection and the datasets it creates.
  init();
  if (connecterDeSuite) Connecter();
}

TDataModPhotos::~TDataModPhotos() {
  // The datasets end before the connection they are bound to, the rows the
  // windows were given among them.
  const QObjectList enfants = children();
  // The loop runs over a copy, because deleting a child removes it from children(). TLignePhoto
  // has no Q_OBJECT, hence dynamic_cast rather than qobject_cast.
  for (QObject* o : enfants)
    if (auto* l = dynamic_cast<TLignePhoto*>(o)) delete l;
  delete cdsParams_;
  delete cdsScript_;
  // Read before Close(), after which it could no longer tell whether there was a connection to
  // log.
  const bool etaitConnectee = database_->Connected();
  database_->Close();
  if (etaitConnectee && GlobalIni() != nullptr && GlobalIni()->debug)
    LogMessage(QStringLiteral("Base  de données (") + options_.database + QStringLiteral(") déconnectée"));
}

void TDataModPhotos::init() {
  database_ = new SqlConnection(this);
  ligne_ = new TLignePhoto(this);
  cdsParams_ = new TZylClientDataSet(this);
  cdsScript_ = new TZylClientDataSet(this);
  for (TZylClientDataSet* ds : {cdsParams_, cdsScript_}) {
    ds->SetConnection(database_);
    // A refused photo is told by the caller, never by a prompt.
    ds->SetReconcileErrorMode(3);
  }
}

QString TDataModPhotos::CheminBasePhotos(const TVarnokeCSv2Ini& ini) {
  const QString principale = ConnectionString::PathPart(ini.GetConnectionString());
  // The file name is appended directly, so FolderOf has to return the folder with its trailing
  // separator.
  return ini.GetConnectionStringFor(WorkstationPaths::FolderOf(principale) + QStringLiteral("photos.gdb"));
}

ConnectionOptions TDataModPhotos::OptionsBasePhotos(const TVarnokeCSv2Ini& ini) {
  ConnectionOptions o = ini.GetConnectionOptions();
  o.database = CheminBasePhotos(ini);
  return o;
}

void TDataModPhotos::Connecter() {
  // Cleared first, so each early return below leaves the module marked as not connected.
  // IndividuCharge at 0 makes the next load of an individual read the database again.
  Connecte = false;
  ContientPhotos = false;
  IndividuCharge = 0;
  try {
    database_->Open(options_);
  } catch (const std::exception&) {
    return;
  }
  try {
    // These two queries also prove that the tables can be read: if either raises, the module
    // counts as not connected.
    ContientPhotos = cdsScript_->GetSQLInteger(QStringLiteral("select count(*) as  n from PHOTO")) > 0;
    cdsParams_->OpenSQL(QStringLiteral("select * from PARAMS"));
    Connecte = true;
  } catch (const std::exception&) {
    Connecte = false;
    ContientPhotos = false;
    return;
  }
  // An older photo database lacks DATE_HEURE or STRECHPHOTO. The upgrade is
  // only run when something is missing: a workstation's account that does
  // not own the database could not run it every time.
  auto aColonne = [this](const char* table, const char* colonne) {
    return ColonneExiste(database_->attachment(), QString::fromLatin1(table), QString::fromLatin1(colonne));
  };
  try {
    // An empty PARAMS table triggers the upgrade too, even when both columns exist.
    if (!aColonne("PHOTO", "DATE_HEURE") || !aColonne("PARAMS", "STRECHPHOTO") || cdsParams_->IsEmpty()) {
      Schema::upgradePhotosDatabase(database_->attachment(),
                                    GlobalIni() ? GlobalIni()->GetDatabaseAccounts() : Schema::Accounts());
      // Opened again because the dataset still holds the columns and rows from before the upgrade.
      cdsParams_->OpenSQL(QStringLiteral("select * from PARAMS"));
    }
  } catch (const std::exception& e) {
    AfficheMessage(QStringLiteral("Erreur à la création du champ PHOTO.DATE_HEURE :") + MessageException(e));
  }
  try {
    // Checked again rather than assumed, since the upgrade may have failed; EcrirePhoto relies on
    // the answer before it writes the date.
    avecDateHeure_ = aColonne("PHOTO", "DATE_HEURE");
    // 0 stands for no individual, so this leaves the module's row open before anyone is loaded.
    ligne_->CDS()->OpenSQL(QStringLiteral("select * from PHOTO where INDIVIDU=0 "));
  } catch (const std::exception&) {
    Connecte = false;
  }
}

int TDataModPhotos::TailleMax() {
  try {
    // Every unusable case ends in 200: closed dataset, missing column, no row, Null, zero or
    // negative. A stored 800 is returned as it is, a stored 0 gives 200.
    if (!cdsParams_->Active()) return 200;
    const Field* f = cdsParams_->FindField(QStringLiteral("MAX_WIDTH_PIXEL"));
    if (f == nullptr || cdsParams_->IsEmpty() || f->IsNull()) return 200;
    const int v = f->AsInteger();
    return v > 0 ? v : 200;
  } catch (const std::exception&) {
    return 200;
  }
}

void TDataModPhotos::ChangerTailleMax(int valeur) {
  if (valeur == 0) {
    if (!SaisirTailleMax) throw Error(QStringLiteral("Saisie de la taille des photos indisponible"));
    const int actuelle = TailleMax();
    valeur = SaisirTailleMax(QStringLiteral("Taille maxi des photos"),
                             QStringLiteral("Taille maxi en pixel du plus grand côté\n Si la taille est supérieure, "
                                            "la photo est réduite\nTaille maxi actuelle :") +
                                 QString::number(actuelle) + QStringLiteral(" pixels"),
                             actuelle);
  }
  // Checks typed and passed values alike. A negative argument skips the dialog and is refused
  // here, and so is a 0 answered in the dialog.
  if (valeur < 1) throw Error(QStringLiteral("La taille maxi des photos doit être un nombre de pixels positif"));
  if (!Connecte) throw Error(QStringLiteral("Impossible de se connecter à la base de données des photos"));
  if (cdsParams_->IsEmpty()) cdsParams_->Append(); else cdsParams_->Edit();
  cdsParams_->FieldByName(QStringLiteral("MAX_WIDTH_PIXEL")).SetAsInteger(valeur);
  cdsParams_->Post();
  if (cdsParams_->ApplyUpdates(0) > 0) {
    // The text is taken before the cancel, which then drops the refused value so that TailleMax
    // does not go on reading it.
    const QString erreur = cdsParams_->LastReconcileError();
    cdsParams_->CancelUpdates();
    throw Error(erreur);
  }
}

TZylClientDataSet* TDataModPhotos::CDS() const { return ligne_->CDS(); }

TLignePhoto* TDataModPhotos::NouvelleLigne() { return new TLignePhoto(this); }

bool TDataModPhotos::ChargerIndividu(int id) {
  // The same individual is not read twice, so a change made elsewhere shows only after a new
  // Charger.
  if (id != IndividuCharge || !ligne_->CDS()->Active()) {
    ligne_->Charger(id);
    // Set after the read, so that a load that raises does not claim the new individual.
    IndividuCharge = id;
  }
  // True also for a row whose PHOTO is Null; GetPhoto then returns a null image.
  return ligne_->CDS()->Active() && !ligne_->CDS()->IsEmpty();
}

QImage TDataModPhotos::GetPhoto() {
  if (IndividuCharge == 0) throw Error(QStringLiteral("Individu non chargé"));
  if (!ligne_->AvecPhoto()) return {};
  return TImageZyl::DepuisDonnees(ligne_->CDS()->FieldByName(QStringLiteral("PHOTO")).AsBytes());
}

void TDataModPhotos::ReduireATailleMax(QImage& bitmap) { TImageZyl::Reduire(bitmap, TailleMax()); }

void TDataModPhotos::EnregistrerPhoto(const QImage& bitmap, int id) {
  if (!Connecte) throw Error(QStringLiteral("Impossible de se connecter à la base de données des photos"));
  // A row of its own, read now: another workstation may have stored it
  // meanwhile, and a window's pending change is that window's to decide.
  TLignePhoto ligne(this);
  ligne.Charger(id);
  ligne.Editer();
  ligne.EcrirePhoto(bitmap);
  ligne.Appliquer();
  // Refreshes the module's own row only if it shows this individual, so that GetPhoto returns the
  // new photo.
  if (IndividuCharge == id) ligne_->Charger(id);
  Q_EMIT PhotoEnregistree(id, nullptr);
}

// ------------------------------------------------------------ TLignePhoto

TLignePhoto::TLignePhoto(TDataModPhotos* module) : QObject(module), module_(module), cds_(new TZylClientDataSet(this)) {
  cds_->SetConnection(module->database_);
  // A refused photo is told by the caller, never by a prompt.
  cds_->SetReconcileErrorMode(3);
}

bool TLignePhoto::Charger(int id) {
  cds_->OpenSQL(selectIndividu(id));
  individu_ = id;
  return AvecPhoto();
}

bool TLignePhoto::AvecPhoto() const {
  if (!cds_->Active() || cds_->IsEmpty()) return false;
  const Field* f = cds_->FindField(QStringLiteral("PHOTO"));
  return f != nullptr && !f->IsNull();
}

void TLignePhoto::Editer() {
  if (individu_ == 0) throw Error(QStringLiteral("Pas d'individu"));
  // A row that knows its individual but whose dataset is closed is read first, so that an existing
  // record is edited rather than added a second time.
  if (!cds_->Active()) Charger(individu_);
  // A second call keeps what was already written in the open edit.
  if (cds_->IsEditing()) return;
  if (cds_->IsEmpty()) {
    cds_->Append();
    cds_->FieldByName(QStringLiteral("INDIVIDU")).SetAsInteger(individu_);
  } else {
    cds_->Edit();
  }
}

// Expects Editer to have opened the row. Nothing reaches the database until Appliquer.
void TLignePhoto::EcrirePhoto(const QImage& image) {
  Field& photo = cds_->FieldByName(QStringLiteral("PHOTO"));
  if (image.isNull()) {
    // Only PHOTO is emptied; DATE_HEURE keeps its earlier value.
    photo.Clear();
    return;
  }
  // Works on a copy because the reduction changes the image in place, and the caller's must stay
  // as it was.
  QImage reduite = image;
  module_->ReduireATailleMax(reduite);
  photo.SetAsBytes(TImageZyl::VersBitmap(reduite));
  if (module_->AvecDateHeure()) {
    if (Field* quand = cds_->FindField(QStringLiteral("DATE_HEURE"))) quand->SetAsDateTime(DateTime::now());
  }
}

// Looks at both states: an edit still open, and changes posted but not yet applied.
bool TLignePhoto::EnAttente() const { return cds_->Active() && (cds_->IsEditing() || cds_->ChangeCount() > 0); }

bool TLignePhoto::Appliquer() {
  if (!cds_->Active()) return false;
  // Posting turns the open edit into a change that ChangeCount can see on the next line.
  if (cds_->IsEditing()) cds_->Post();
  if (cds_->ChangeCount() == 0) return false;
  if (cds_->ApplyUpdates(0) > 0) {
    const QString erreur = cds_->LastReconcileError();
    cds_->CancelUpdates();
    throw Error(erreur);
  }
  // Can only go from false to true here: clearing this photo says nothing about the other rows.
  // Connecter counts again.
  module_->ContientPhotos = module_->ContientPhotos || AvecPhoto();
  // Stores made through the module's own row emit nothing here.
  if (this != module_->ligne_) Q_EMIT module_->PhotoEnregistree(individu_, this);
  return true;
}

void TLignePhoto::Annuler() {
  if (!cds_->Active()) return;
  // The open edit is ended first, then the changes already posted are dropped.
  if (cds_->IsEditing()) cds_->Cancel();
  cds_->CancelUpdates();
}

bool TDataModPhotos::AjusterAuCadre() {
  try {
    if (!cdsParams_->Active() || cdsParams_->IsEmpty()) return false;
    const Field* f = cdsParams_->FindField(QStringLiteral("STRECHPHOTO"));
    // Only 1 means stretched; Null, 0 or any other number gives false.
    return f != nullptr && !f->IsNull() && f->AsInteger() == 1;
  } catch (const std::exception&) {
    return false;
  }
}

void TDataModPhotos::SetAjusterAuCadre(bool valeur) {
  // The column comes with the upgrade at connection: no DDL here.
  try {
    // Thrown inside the try so that a closed database is reported by the same message as a refused
    // store.
    if (!cdsParams_->Active()) throw Error(QStringLiteral("base de données des photos non connectée"));
    if (cdsParams_->IsEmpty()) cdsParams_->Append(); else cdsParams_->Edit();
    cdsParams_->FieldByName(QStringLiteral("STRECHPHOTO")).SetAsInteger(valeur ? 1 : 0);
    cdsParams_->Post();
    if (cdsParams_->ApplyUpdates(0) > 0) {
      const QString erreur = cdsParams_->LastReconcileError();
      cdsParams_->CancelUpdates();
      throw Error(erreur);
    }
  } catch (const std::exception& e) {
    // A failure between Edit and Post leaves the row in edit; cancelling it keeps the half-made
    // change from being posted by a later call.
    if (cdsParams_->IsEditing()) cdsParams_->Cancel();
    AfficheMessage(QStringLiteral("Impossible de sauver la valeur \"format photo\" (") + MessageException(e) +
                   QStringLiteral(")"));
  }
}

TDataModPhotos* DataModPhotos() { return g_module.data(); }

void SetDataModPhotos(TDataModPhotos* module) {
  g_module = module;
  // Lets DataModPhotosConnecte try a creation again after an earlier one had failed.
  g_creationEchouee = false;
}

bool DataModPhotosConnecte() {
  if (g_module.isNull()) {
    if (g_creationEchouee) return false;
    try {
      g_module = new TDataModPhotos(QCoreApplication::instance(), true);
    } catch (const std::exception&) {
      g_creationEchouee = true;
      return false;
    }
  }
  // A module that could not connect is kept, so later calls return its false flag without opening
  // the database again. Calling Connecter on it is the way to retry.
  return g_module->Connecte;
}
