#pragma once
// TDataModCourrier: the letters database courriers.gdb (beside the main
// database, on its own attachment) and its table ARCHIVE_COURRIER, one row
// per letter printed, written as PDF or mailed:
//   ID (generator ARCHIVE_COURRIER), INDIVIDU, NOM, PRENOM, JOUR, NOM_LETTRE,
//   LETTRE (the RTF of a rich-text letter), MAIL (the address it was mailed
//   to, or "Erreur envoi à " + the address), WORDFILE (a Word document when
//   ISWORDFILE = 1, a PDF file when 2).
// A file of an older version may lack MAIL, WORDFILE and ISWORDFILE: they are
// then neither read nor written (HasMail(), HasWordFile(), HasIsWordFile()).
//
//   TDataModCourrier& m = AssurerDataModCourrier();   // shared, made on first use
//   m.ArchiverLettre({id, nom, prenom}, designation, adresse, QString(), lignesRtf);
//   m.OuvrirArchive(id);                             // CDSSave on that row
#include "foundation/data/zyl_client_dataset.h"
#include "platform/db/attachment.h"
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <optional>

class SqlConnection;
class TVarnokeCSv2Ini;

// The individual a letter is archived under: his id and his name at that time.
struct TIndivCourrier {
  int id = 0;
  QString nom, prenom;
};


class TDataModCourrier : public QObject {
public:
  // Connects to the letters database of the workstation's settings (or of
  // `options`); a failure shows MessageOuverture + the error text and leaves
  // the module unconnected: archiving then does nothing.
  explicit TDataModCourrier(QObject* owner = nullptr);
  TDataModCourrier(QObject* owner, const ConnectionOptions& options);
  ~TDataModCourrier() override;

  // The letters database of the settings: GetLettersDatabase, the
  // workstation's database user (General/UserName) and GetDBPassword.
  static ConnectionOptions OptionsBaseCourriers(const TVarnokeCSv2Ini& ini);
  static const QString MessageOuverture;

  SqlConnection* DatabaseCourrier = nullptr;
  // The archive row shown (OuvrirArchive); scalar queries.
  TZylClientDataSet CDSSave;
  TZylClientDataSet CDSgetID;
  // Temporary files handed out, deleted together.
  QStringList FichiersTemp;

  bool Connectee() const { return connectee_; }
  bool HasMail() const { return hasMail_; }
  bool HasWordFile() const { return hasWordFile_; }
  bool HasIsWordFile() const { return hasIsWordFile_; }
  // The characters MAIL holds (200; 50 in an older file its account could not widen).
  int LongueurMail() const { return longueurMail_; }
  Attachment& attachment() const;

  // CDSSave on the row `id` (empty when it is gone).
  void OuvrirArchive(int id);
  // ISWORDFILE of CDSSave's row (0 without the column or when null).
  int IsWordFileCourant() const;
  // Deletes the earlier temporary files and gives "<mm.ss.zzz>_temp.doc" in
  // "courriersWord" of the install folder (made when missing; else the install
  // folder itself).
  QString GetFichierTempDoc();
  // WORDFILE of CDSSave's row into the file; raises when there is none.
  void ExtraireWordFile(const QString& chemin);

  // Inserts one row in one transaction: the individual, now, the letter's
  // name; the file (copied first to "_temp.doc" of the install folder, or
  // "_temp.pdf" for a PDF) into WORDFILE with ISWORDFILE `genre` (0: 2 for a
  // ".pdf" file, else 1), else the lines as LETTRE; the address (cut at the
  // column's width) into MAIL when the table has it. Nothing when not
  // connected (returns 0). A failure shows "Impossible de sauver la lettre
  // de " + nom + " " + prenom and returns 0; the caller goes on. Returns the
  // new ID.
  int ArchiverLettre(const TIndivCourrier& individu, const QString& nomLettre, const QString& mail,
                     const QString& fichier, const QStringList& lignes, int genre = 0);

  // MAIL of a row after a mail sent again (errors ignored by the callers).
  void ModifierMail(int id, const QString& mail);
  // Deletes the rows in one transaction; raises on failure.
  void SupprimerLettres(const QList<int>& ids);

  // "Impossible de sauver la lettre de " + nom + " " + prenom.
  static QString MessageSauvegarde(const QString& nom, const QString& prenom);

private:
  void connecter();
  QString cheminInstallation() const;

  std::optional<ConnectionOptions> options_;
  bool connectee_ = false;
  bool hasMail_ = false, hasWordFile_ = false, hasIsWordFile_ = false;
  int longueurMail_ = 0;
  int longueurPrenom_ = 0;  // PRENOM's width (100; 50 in a file not widened)
};

// The shared module (nullptr until first needed) and its maker (owner: the
// application).
TDataModCourrier* DataModCourrier();
TDataModCourrier& AssurerDataModCourrier();
