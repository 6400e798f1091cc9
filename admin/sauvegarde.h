#pragma once
// The runs behind the backup window ("Sauvegarde") and the restore window
// ("Restauration"): what is written where, the database server's services,
// the archives and the questions. The windows give the file and folder
// pickers (DialoguesFichiers) and echo the log lines; everything else is
// here, tested without windows.
//
//   TSauvegardeBase s(ini, dialogues);
//   s.Entree = QStringLiteral("Disque dur");    // a [Backup] key
//   s.SauvegarderNormal();                       // or Simple, Tout
//
// Files that the family's programs kept in the program folder ("temp.zip",
// the ".gbk" copies of a complete backup, "dataTemp.gdb") are kept in the
// user's install folder (TVarnokeCSv2Ini::InstallPath).
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class TVarnokeCSv2Ini;

// The pickers a run may open; an empty answer is a cancel.
struct DialoguesFichiers {
  // Save: start folder, proposed name, filter ("text|*.ext").
  std::function<QString(const QString& dossier, const QString& nom, const QString& filtre)> Enregistrer;
  // Open: start folder, filter.
  std::function<QString(const QString& dossier, const QString& filtre)> Ouvrir;
  // Folder: title, root.
  std::function<QString(const QString& titre, const QString& racine)> Dossier;
};

// The [Backup] key's folder: its value, by default the base folder joined with "BackUp".
QString DossierCleSauvegarde(const TVarnokeCSv2Ini& ini, const QString& cle);
// "update INFOSBASE set CORROMPUE=0" on the main database; errors ignored.
void MarquerBaseSaine(const TVarnokeCSv2Ini& ini);

class TSauvegardeBase {
public:
  TSauvegardeBase(TVarnokeCSv2Ini& ini, DialoguesFichiers dialogues);

  // The destinations: the [Backup] keys, "Autre" when there is none.
  static QStringList Destinations(const TVarnokeCSv2Ini& ini);
  // The simple mode decided on OK: `force` (the tools window), a DBConnect
  // with "@", or General/SauvegardeSimple.
  static bool ModeSimple(const TVarnokeCSv2Ini& ini, bool force);

  QString Entree;           // the selected entry
  int Index = 0;            // its index in the list
  QString DossierBase;      // the database folder as this workstation reaches it
  QString DernierDossier;   // the last destination folder (complete backup's default)
  // The program's own attachments (TServeurRDM::ConnectedCount).
  std::function<int()> ConnexionsPropres;
  // AjouterLog of the window: the text, dated or not.
  std::function<void(const QString&, bool)> AjouterLog;

  // The three backups; each ends with its message. A destination on the
  // floppy drive answers that there is none and does nothing.
  void SauvegarderNormal();
  void SauvegarderSimple();
  void SauvegarderTout();
  // The server's backup of one database of the base folder, fetched into
  // the install folder; returns that copy.
  QString SauvegarderBaseAnnexe(const QString& nom);
  void DemanderDossierBase();

  // What the last run wrote (a file, or "Disquette").
  QString Cible;

private:
  QString dossierDestination(const QString& defaut) const;
  bool refuserDisquette(const QString& dossier) const;
  // Copies the server's file to the local one; on failure the user picks it.
  void rapatrier(const QString& distant, const QString& local);
  void log(const QString& texte, bool date) const;

  TVarnokeCSv2Ini& ini_;
  DialoguesFichiers dialogues_;
};

// The safety copies of the database a restore makes before it replaces
// it, each kind in its folder: the dated copies "<date>_Data.Avant.Restaur.gdb"
// (the backup folder) and the simple restore's predecessors
// "<date>_DataAvantRestore.gdb" (the base folder's "backup"), "<date>_2_…"
// when the second is taken; the "<date>_1_…" of earlier versions count
// among them. A restore
// that replaced nothing (refused, failed, cancelled, or into another file)
// removes the copy it made; one that replaced the school's database keeps
// the most recent of each kind, this many, and removes the older ones and
// what a copy killed midway left ("….part").
constexpr int CopiesDeSecuriteGardees = 5;

class TRestaurationBase {
public:
  TRestaurationBase(TVarnokeCSv2Ini& ini, DialoguesFichiers dialogues);

  static const QString EntreeGbz;      // "Fichier interbase zippé (*.gbz)"
  static const QString EntreeGbk;      // "Fichier interbase (*.gbk)"
  static const QString EntreeArchive;  // "Fichier gbk Zipper (*.zip)"
  static const QString EntreeDisquetteSimple;
  static const QString EntreeDisqueSimple;
  // A simple restore whose file is no database of this program.
  static const QString MessagePasUneBase;
  // A database newer than the program's schema, refused before anything is replaced.
  static QString MessageBasePlusRecente(int version, int programme);
  // Another school's database that the user chose not to restore.
  static const QString MessageAutreEtablissementRefuse;
  // A complete archive without the database's entry.
  static QString MessageArchiveSansBase(const QString& archive, const QString& entree);
  // A backup the database server could not restore (not a backup, damaged):
  // `base`, the file it was to replace or make, is as it was.
  static QString MessageSauvegardeNonRestauree(const QString& base, bool existante, const QString& erreur);
  // The sources: the [Backup] keys but the first named "autre", then the
  // three file kinds; in simple mode the two kinds of the simple backup.
  static QStringList Sources(const TVarnokeCSv2Ini& ini, bool simple);

  QString Entree;
  bool Tout = false;               // the annex databases too (a key's archive)
  QString FichierDestination;      // empty: the main database
  bool HorsConnexion = false;
  QString DossierBase;
  std::function<int()> ConnexionsPropres;
  // The program's connections: closed before, opened again after.
  std::function<void()> Deconnecter;
  std::function<void()> FermerAnnexes;
  std::function<void()> Reconnecter;
  std::function<void(const QString&)> Log;
  QString FichierLog;
  // Called before and after a picker opens (the progress window hides).
  std::function<void(bool ouvert)> Dialogue;

  // The selected source is on the floppy drive (this workstation has none).
  bool SourceDisquette() const;
  void RestaurerBase();
  void RestaurerGbk();
  void RemplacerBase(const QString& fichier);
  void RestaurerArchive(const QString& archive);
  void RestaurerGbkAnnexe(const QString& gbk);
  // The table of the annex database a complete backup writes under that
  // file name (letters, reports, photos); empty for any other name.
  QString TableAnnexe(const QString& fichierGdb) const;
  // The complete backup's entry of the database: named after the database
  // file ("ecole.fdb" gives "ecole.gbk").
  QString EntreeBase() const;

  // The restored database as the server sees it; empty while the
  // database was not restored.
  QString FichierRestaure;
  // The entries of a complete archive that could not be put back (the
  // database's entry stops the restore instead).
  QStringList EntreesNonRestaurees;
  // The message after a restore: a success only when the database was
  // restored and opens, a partial one naming the entries not restored; an
  // older version than the program's schema says it is brought up to date
  // at the next start.
  QString MessageFin() const;

private:
  QString choisir(const QString& dossier, const QString& filtre);
  void verifierConnexions() const;
  // The selected source restored (its file chosen, unzipped, restored);
  // true for a complete archive.
  bool restaurerSource(const QString& gbkDistant, const QString& gbzLocal);
  // What is checked of a restored file before it replaces anything.
  enum class Controle {
    Annexe,         // an annex database (letters, reports, photos): it holds its own table and no pupil
    Version,        // a database of this program, not newer than its schema
    Etablissement,  // the same, and another school's only if the user says so
  };
  // Restores `gbk` into `cible` (server paths), checked as `controle`
  // says (an annex by `tableAnnexe`, the table of its kind); a file in use
  // is replaced only once nobody is attached, by one rename.
  QString restaurerVers(const QString& gbk, const QString& cible, bool remplacer, Controle controle,
                        const QString& tableAnnexe = QString());
  // Raises when the database at `fichierServeur` lacks `table` or holds the
  // pupils (a school's database under an annex's name).
  void verifierAnnexe(const QString& fichierServeur, const QString& table) const;
  // Raises when the database at `fichierServeur` is newer than the
  // program, or (with `baseCourante`) when it is another school's and the
  // user refuses it.
  void verifierBase(const QString& fichierServeur, bool baseCourante);
  // The restore replaces the school's database (no other destination).
  bool destinationCourante() const;
  Controle controleDestination() const { return destinationCourante() ? Controle::Etablissement : Controle::Version; }
  void log(const QString& texte) const;

  TVarnokeCSv2Ini& ini_;
  DialoguesFichiers dialogues_;
};
