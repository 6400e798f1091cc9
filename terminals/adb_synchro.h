#pragma once
// The Android pocket terminal, reached over USB through the Android debug
// bridge, the outside program "adb". Each operation is one adb command line,
// run hidden and waited for; its exit code is not looked at.
//
//   TADBSynchroVRKPocket adb;
//   TADBSynchro::VerifierAdb();
//   adb.Push(dossier, TADBSynchroVRKPocket::GetDossierPhotos(), QString(), true);
//   adb.ArreterServeur();
//
// The command lines are built as "adb ..." whatever the tool's place: the
// program's folder is looked at first, then the PATH.
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

struct TDevice {
  QString Serial;
  bool Offline = false;
};

class TADBSynchro {
public:
  TADBSynchro() = default;
  virtual ~TADBSynchro() = default;
  TADBSynchro(const TADBSynchro&) = delete;
  TADBSynchro& operator=(const TADBSynchro&) = delete;

  // On: each command's output is kept in Sortie (false after creation).
  bool Capture = false;
  QString Sortie;
  // The command lines run by this object, in order.
  QStringList Commandes;

  // The tool: "adb" in the program's folder, else found on the PATH; empty
  // when neither has it.
  static QString CheminAdb();
  // Raises "le programme "adb" n'existe pas dans le dossier de l'apllication"
  // when the tool cannot be found.
  static void VerifierAdb();

  // " -s " + serial, or nothing without serial.
  static QString OptionSerie(const QString& serial);
  // Backslashes turned into "/", a "/" in front unless empty or already there.
  static QString CheminAppareil(const QString& chemin);

  void Adb(const QString& arguments);
  void Pull(const QString& source, const QString& cible, const QString& serial, bool supprimerSource);
  void Supprimer(const QString& chemin, const QString& serial);
  void Deplacer(const QString& source, const QString& cible, const QString& serial);
  void CreerDossier(const QString& chemin, const QString& serial);
  // "kill-server"; errors ignored.
  void ArreterServeur();

  // Runs "adb devices", its output captured.
  QList<TDevice> GetDevices();
  // 0 no device, 1 one device online, 2 one device offline, 3 several.
  int GetEtat();
  static QString EtatToStr(int etat);

  // The devices an "adb devices" output names: the lines holding "device"
  // or "offline" but not "devices"; the serial is the text before the first
  // tab.
  static QList<TDevice> LireDevices(const QStringList& lignes);
  static int EtatDe(const QList<TDevice>& devices);

protected:
  // Runs one command line (it starts with "adb"); with `sortie`, its output
  // lines are appended there. Raises when the tool cannot be started.
  virtual void executer(const QString& ligne, QStringList* sortie);

  void lancer(const QString& ligne);
};

class TADBSynchroVRKPocket : public TADBSynchro {
public:
  // "sdcard/VRKPocket" and its sub-folder "photos".
  static QString GetDossierTablette();
  static QString GetDossierPhotos();
  static QString DossierPhotosTablette() { return GetDossierPhotos(); }

  // Empties the target first when asked, then copies the source to it.
  void Push(const QString& source, const QString& dossierCible, const QString& serial, bool viderAvant);
  // Removes what the folder holds; nothing for an empty path.
  void ViderDossier(const QString& chemin, const QString& serial);
  // The copy of a local folder to the tablet (no serial: the one device).
  void Envoyer(const QString& dossierSource, const QString& dossierTablette, const QString& device, bool vider);

  // The photo folder sent to the tablet's photo folder, emptied first; the
  // tool's server is stopped in every case. A missing tool raises before
  // anything is sent.
  void EnvoyerPhotos(const QString& dossierSource);
};
