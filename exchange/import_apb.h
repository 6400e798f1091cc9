#pragma once
// The APB, Libellule and Faste imports of pupils, over TImportSimple. Each
// reads its whole ";" file first (nothing is written when the file is bad),
// then matches every pupil by upper-case name and first given name (the
// matricule telling namesakes apart for APB and Faste), updates or creates
// the individual with its establishment, regime, division and badge (and,
// for Libellule and Faste, its guardian), and saves everything in one
// transaction. Rows matching several individuals are left untouched and
// reported with NIndiv and " homonymie".
#include "exchange/import_simple.h"
#include "platform/base/date_time.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <optional>

// What the three windows ask of a run.
struct OptionsImportEleves {
  int etablissement = 0;
  QString code;               // the establishment's code (required)
  int premierBadge = 1;
  bool affecterExternes = false;
  bool modifierRegime = false, modifierDivision = false;
  // APB and Libellule: "TOUS", "EXTERNE", "DP"/"DEMI-PENSION", "INTERNE".
  QString regimes = QStringLiteral("TOUS");
};

// ---------------------------------------------------------------- APB

struct LigneAPB {
  QString Message;
  int NIndiv = 0;
  QString Matricule, Nom, Prenom, Division, Regime, PhotoFileName;
};

class TImportAPB : public TImportSimple {
public:
  using TImportSimple::TImportSimple;

  // The format reminder of the window.
  static QStringList TexteFormat();
  // The regime codes a choice keeps ("TOUS": all three).
  static QStringList CodesRegimes(const QString& choix);
  // Reads the text file into Lignes: blank lines and lines without a name
  // skipped, the regime choice applied, the quote character of the first
  // line kept removed everywhere. Raises when the file cannot be read.
  void LireFichier(const QString& chemin, const QString& choixRegimes);
  // The regimes of the choice created by GEP code when missing, then each
  // row matched and written in memory, then one save (establishments,
  // regimes, divisions, individuals). Raises on a save failure, with
  // nothing written.
  void Importer(const OptionsImportEleves& options);
  QList<LigneAPB> LignesRapport() const;

  QList<LigneAPB> Lignes;

private:
  void importerLigne(LigneAPB& l, const OptionsImportEleves& o, int& badge);
};

// ---------------------------------------------------------------- Libellule

struct LigneLibellule {
  QString Message;
  int NIndiv = 0;
  QString Nom, Prenom, sexe, Division, Responsable, Regime;
  std::optional<DateTime> dateNaissance;
};

class TImportLibellule : public TImportSimple {
public:
  using TImportSimple::TImportSimple;

  // The help text "Format du fichier importer".
  static QStringList TexteFormat();
  // "1", "2", "3" become "01", "02", "03"; other values are unchanged.
  static QString NumeroRegimeLibellule(const QString& numero);
  // The regime filter's entries and the fixed regimes: code, designation.
  static QStringList ChoixRegimes();
  static QList<QPair<QString, QString>> RegimesLibellule();

  void LireFichier(const QString& chemin, const QString& choixRegimes);
  void Importer(const OptionsImportEleves& options);
  QList<LigneLibellule> LignesRapport() const;

  QList<LigneLibellule> Lignes;

private:
  void importerLigne(LigneLibellule& l, const OptionsImportEleves& o, int& badge);
};

// ---------------------------------------------------------------- Faste

struct LigneFaste {
  QString Message;
  int NIndiv = 0;
  QString Nom, Prenom, Division, Regime, responsable, telResp, adresse1Resp, adresse2Resp, CodePostalResp, VilleResp,
      TireNom, OrgaBanque, Dom, RIB, nationalite, LieuNaissance, Matricule;
  std::optional<DateTime> DateNaissance;
};

class TImportFaste : public TImportSimple {
public:
  using TImportSimple::TImportSimple;

  static QString MessageFormatIncorrect() { return QStringLiteral("Le format du fichier semble incorrecte"); }
  // Raises MessageFormatIncorrect() on a line of fewer than 8 pieces, with
  // Lignes left empty.
  void LireFichier(const QString& chemin);
  // Rows from the last to the first; one save (establishments, towns, bank
  // organisations, guardians, regimes, divisions, individuals).
  void Importer(const OptionsImportEleves& options);
  QList<LigneFaste> LignesRapport() const;

  QList<LigneFaste> Lignes;

private:
  void importerLigne(LigneFaste& l, const OptionsImportEleves& o, int& badge);
  void responsable(const LigneFaste& l);
  // The id of the row of that designation (any case), appended with an id
  // of the generator when missing.
  int parDesignation(TZylClientDataSet& ds, const QString& generateur, const QString& designation);
};
