#pragma once
// TFichierCarteJeune: the youth-card file of a region read into rows in
// memory, one per card holder, for the youth-card import runs.
//
//   TFichierCarteJeune f;
//   f.Format = FormatCarteJeune::Occitanie2017;      // the window's choice
//   f.Lire("/imports/cartes.xlsx");   // a workbook is first saved as CSV beside it
//   for (f.CDS().First(); !f.CDS().Eof(); f.CDS().Next()) ...   // ordered by nom
//   f.Rapport;                        // "Erreur : Ligne non importée : ..." lines
//
// Four layouts: three of the Occitanie window (old fixed positions, 2016
// titles, 2017 titles with the CORRESPONDANCE_COLUMN titles of "CJ2017")
// and the Auvergne-Rhône-Alpes one (card number, UID, name, first name,
// optionally file number and opposition; TAB accepted). A file that does
// not fit raises Error("Format du fichier incorrect") (Auvergne-Rhône-Alpes
// also "Format du fichier incorrect. Pas de colonnes"); a line that cannot
// be stored is reported and skipped.
#include "platform/data/client_dataset.h"
#include <QtCore/QStringList>
#include <functional>

enum class FormatCarteJeune {
  OccitanieAncien,  // "Ancien format (2015 et avant)"
  Occitanie2016,    // "Format 2016 : Fichier excel avec colonnes ..."
  Occitanie2017,    // "Format Occitanie à partir de rentrée 2017/2018 - 2018/2019 et après" (default)
  RhonesAlpes,      // the Auvergne-Rhône-Alpes window
};

class TFichierCarteJeune {
public:
  struct Colonnes {
    int badge = -1, nom = -1, prenom = -1, dossier = -1, uid = -1, opposition = -1;
    int Max() const;
  };

  TFichierCarteJeune();

  // The window's settings.
  FormatCarteJeune Format = FormatCarteJeune::Occitanie2017;
  // Auvergne-Rhône-Alpes: "Utf8ToAnsi" ticked, the lines are UTF-8.
  bool Utf8ToAnsi = false;
  // Auvergne-Rhône-Alpes: "Nbr caractères UID à enregistrer".
  int NbCaracteresUID = 10;

  // The import report's lines of this reading (emptied as each reading starts).
  QStringList Rapport;
  // Auvergne-Rhône-Alpes: the window's log memo (also gets the failed lines).
  std::function<void(const QString&)> Journal;

  // badge, nom, prenom, etablissement, NFind, dossier, statut, individu,
  // UID, opposition; ordered by the index "CDSIndexNom" on nom.
  ClientDataSet& CDS() { return cds_; }

  // Reads the file (FichierAImporter) in the chosen format into a new CDS.
  void Lire(const QString& fichier);
  // A workbook (extension holding "xls") saved as CSV beside it, whose path
  // is returned; any other file as it is.
  static QString FichierAImporter(const QString& fichier);

  void LireAncienFormat(const QString& fichierCsv);
  void LireNouveauFormat(const QString& fichierCsv);
  void LireFichierRhonesAlpes(const QString& fichierCsv);

  // '"', '+' and '=' removed, accents folded, upper-cased, trimmed.
  static QString NormaliserLigne(const QString& ligne);
  // The card number's digits, blanks (thousands separators) dropped; raises
  // Error when it holds any other sign (a decimal comma would make another number).
  static QString NumeroCarte(const QString& valeur);
  // "  Renée-Pierre" -> "RENEE": trimmed, capitals without accents, cut
  // before the first blank or hyphen.
  static QString PremierPrenomCarte(const QString& prenom);
  // The last NbCaracteresUID characters (all of a shorter value).
  QString ExtraireUID(const QString& valeur) const;

  // Columns from the header's pieces (normalised, untrimmed).
  static Colonnes ColonnesFormat2016(const QStringList& titres);
  // The 2017 titles, then CORRESPONDANCE_COLUMN (type "CJ2017") for what is
  // missing; an error of that look-up is ignored.
  static Colonnes ColonnesFormat2017(const QStringList& titres);
  static Colonnes ColonnesRhonesAlpes(const QStringList& titres);

private:
  void creerCDS();
  // A reading's start: its report emptied, a new CDS.
  void commencer();
  QStringList lignesUtf8(const QString& fichier) const;
  void rapporter(const QString& ligne);
  // A report line (Auvergne-Rhône-Alpes: also the log memo).
  void dire(const QString& texte);
  // The row's name and first name kept to their 50 characters (the report
  // says it); false, the line refused in the report, for a card number
  // longer than its 12 digits. `ligne`: the file's line, from 1.
  bool ajusterTailles(int ligne, QString& nom, QString& prenom, const QString& badge);
  void progression(int ligne) const;
  // The header search, separator choice and data lines of the title formats.
  void lireTitres(const QStringList& lignes, bool rhonesAlpes);
  // A value of the file-number column as a number; null when not one.
  static QVariant dossier(const QString& valeur);

  ClientDataSet cds_;
  bool csvDuClasseur_ = false;  // the CSV was written by the program (UTF-8)
};
