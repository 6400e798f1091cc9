/*
 * Composes adb command lines as text and runs them one at a time on an Android device. An
 * operation builds a line that begins with "adb"; lancer records it in Commandes and hands it to
 * executer, which puts the path of the tool found in place of that first word and starts the
 * process. GetDevices calls executer itself, because it needs the output whatever Capture says,
 * and GetEtat reduces its list to a state code. EnvoyerPhotos chains the tool check, the clearing,
 * the push and the server stop.
 */
#include "terminals/adb_synchro.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/run_process.h"
#include "foundation/common/text_routines.h"
#include "platform/base/errors.h"
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

namespace {
const QString Outil = QStringLiteral("adb");
}  // namespace

QString TADBSynchro::CheminAdb() {
  const QFileInfo local(GetDossierProgramme() + Outil);
  // A folder named "adb", or a file without execute permission, is passed over and the PATH is
  // searched instead.
  if (local.isFile() && local.isExecutable()) return local.absoluteFilePath();
  return QStandardPaths::findExecutable(Outil);
}

void TADBSynchro::VerifierAdb() {
  if (CheminAdb().isEmpty())
    throw Error(QStringLiteral("le programme \"") + Outil +
                QStringLiteral("\" n'existe pas dans le dossier de l'apllication"));
}

// Callers put "adb " before this and a blank after it, so the lines hold two blanks in a row, as
// in "adb  shell"; the tests compare that exact text.
QString TADBSynchro::OptionSerie(const QString& serial) {
  return serial.isEmpty() ? QString() : QStringLiteral(" -s ") + serial;
}

QString TADBSynchro::CheminAppareil(const QString& chemin) {
  QString p = chemin;
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // "sdcard\VRKPocket" ends as "/sdcard/VRKPocket". An empty path stays empty, since a slash added
  // to it would name the device's root.
  if (!p.isEmpty() && !p.startsWith(QLatin1Char('/'))) p.prepend(QLatin1Char('/'));
  return p;
}

void TADBSynchro::executer(const QString& ligne, QStringList* sortie) {
  // The line names the tool "adb"; it runs from where it was found.
  const QString chemin = CheminAdb();
  // The first three characters are cut off and replaced by the quoted path, so a line must begin
  // with "adb": "adb version" keeps " version" after the path. Without a tool the line goes out
  // unchanged.
  const QString commande =
      chemin.isEmpty() ? ligne : EntreGuillemets(chemin) + ligne.mid(Outil.size());
  RunProcess(commande, sortie, true, false);
}

void TADBSynchro::lancer(const QString& ligne) {
  // Recorded before the run, so a command that cannot be started still shows in Commandes.
  Commandes.append(ligne);
  if (!Capture) {
    executer(ligne, nullptr);
    return;
  }
  QStringList lignes;
  executer(ligne, &lignes);
  // Each captured command replaces the previous text. With Capture off, Sortie keeps what it held.
  Sortie = lignes.join(QLatin1Char('\n'));
}

void TADBSynchro::Adb(const QString& arguments) { lancer(QStringLiteral("adb ") + arguments); }

void TADBSynchro::Pull(const QString& source, const QString& cible, const QString& serial, bool supprimerSource) {
  lancer(QStringLiteral("adb ") + OptionSerie(serial) + QStringLiteral(" pull ") + EntreGuillemets(source) +
         QStringLiteral(" ") + EntreGuillemets(cible));
  if (supprimerSource) Supprimer(source, serial);
}

void TADBSynchro::Supprimer(const QString& chemin, const QString& serial) {
  lancer(QStringLiteral("adb ") + OptionSerie(serial) + QStringLiteral(" shell rm -r ") + CheminAppareil(chemin));
}

void TADBSynchro::Deplacer(const QString& source, const QString& cible, const QString& serial) {
  lancer(QStringLiteral("adb ") + OptionSerie(serial) + QStringLiteral(" shell mv ") + CheminAppareil(source) +
         QStringLiteral(" ") + CheminAppareil(cible));
}

void TADBSynchro::CreerDossier(const QString& chemin, const QString& serial) {
  lancer(QStringLiteral("adb ") + OptionSerie(serial) + QStringLiteral(" shell mkdir ") + CheminAppareil(chemin));
}

// Standard exceptions stop here, so that in the catch block of EnvoyerPhotos they cannot take the
// place of the transfer's own error.
void TADBSynchro::ArreterServeur() {
  try {
    lancer(QStringLiteral("adb ") + QStringLiteral("kill-server"));
  } catch (const std::exception&) {
    // The server may not be running, or the tool be missing.
  }
}

QList<TDevice> TADBSynchro::LireDevices(const QStringList& lignes) {
  QList<TDevice> devices;
  for (const QString& ligne : lignes) {
    const bool offline = ligne.contains(QStringLiteral("offline"));
    // The heading "List of devices attached" is dropped because it holds "devices".
    if (!(ligne.contains(QStringLiteral("device")) || offline) || ligne.contains(QStringLiteral("devices"))) continue;
    const int tab = ligne.indexOf(QLatin1Char('\t'));
    const QString serial = (tab < 0 ? QString() : ligne.left(tab)).trimmed();
    // A line without a tab, or with nothing before it, names no device and is skipped.
    if (serial.isEmpty()) continue;
    devices.append(TDevice{serial, offline});
  }
  return devices;
}

int TADBSynchro::EtatDe(const QList<TDevice>& devices) {
  if (devices.isEmpty()) return 0;
  // Several devices give 3 whatever their states; Offline counts only for a single one.
  if (devices.size() > 1) return 3;
  return devices.first().Offline ? 2 : 1;
}

QList<TDevice> TADBSynchro::GetDevices() {
  const QString ligne = QStringLiteral("adb devices");
  Commandes.append(ligne);
  QStringList sortie;
  executer(ligne, &sortie);
  Sortie = sortie.join(QLatin1Char('\n'));
  return LireDevices(sortie);
}

int TADBSynchro::GetEtat() { return EtatDe(GetDevices()); }

// A code outside 0 to 3 gives an empty text.
QString TADBSynchro::EtatToStr(int etat) {
  switch (etat) {
    case 0: return QStringLiteral("Aucune tablette connectée");
    case 1: return QStringLiteral("La tablette est connecté");
    case 2: return QStringLiteral("La tablette est \"offline\"");
    case 3: return QStringLiteral("Plusieurs tablettes sont connectées");
    default: return QString();
  }
}

QString TADBSynchroVRKPocket::GetDossierTablette() { return QStringLiteral("sdcard/VRKPocket"); }

QString TADBSynchroVRKPocket::GetDossierPhotos() { return GetDossierTablette() + QStringLiteral("/photos"); }

void TADBSynchroVRKPocket::ViderDossier(const QString& chemin, const QString& serial) {
  if (chemin.isEmpty()) return;
  // The pattern names the contents, so the folder itself stays for the push that may follow.
  const QString contenu = chemin.endsWith(QLatin1Char('/')) ? chemin + QStringLiteral("*") : chemin + QStringLiteral("/*");
  lancer(QStringLiteral("adb ") + OptionSerie(serial) + QStringLiteral(" shell rm -r ") + CheminAppareil(contenu));
}

void TADBSynchroVRKPocket::Push(const QString& source, const QString& dossierCible, const QString& serial,
                                bool viderAvant) {
  if (viderAvant) ViderDossier(dossierCible, serial);
  lancer(QStringLiteral("adb ") + OptionSerie(serial) + QStringLiteral(" push ") + EntreGuillemets(source) +
         QStringLiteral(" ") + EntreGuillemets(CheminAppareil(dossierCible)));
}

void TADBSynchroVRKPocket::Envoyer(const QString& dossierSource, const QString& dossierTablette, const QString& device,
                                  bool vider) {
  Push(dossierSource, dossierTablette, device, vider);
}

void TADBSynchroVRKPocket::EnvoyerPhotos(const QString& dossierSource) {
  try {
    // Inside the try, so a missing tool also passes through ArreterServeur; its "adb kill-server"
    // is then recorded although no tool runs.
    VerifierAdb();
    Envoyer(dossierSource, DossierPhotosTablette(), QString(), true);
  } catch (...) {
    ArreterServeur();
    throw;
  }
  ArreterServeur();
}
