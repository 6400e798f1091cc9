#pragma once
// The family-quotient settings of the database, read once and kept for the
// whole run: the switches of PARAMETRES_GENERAUX and PARAM_APPLI, the
// boarding regimes of the OGIL link and the highest tranche ids. Every
// column it reads is optional: a database that lacks one leaves its setting
// false (or 0), and loading never fails on an older schema.
//
//   if (TQuotientfamilialParams::Instance().UseQuotientFamilial) ...
//   TQuotientfamilialParams::Recreer(owner, &dataset);   // after a change of settings
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

class IZylDataset;

class TQuotientfamilialParams : public QObject {
public:
  explicit TQuotientfamilialParams(QObject* owner = nullptr);
  ~TQuotientfamilialParams() override;

  // ------------------------------------------------------------ settings
  // Regimes whose REGIME_OGIL is 'INTERNE' or 'INT-EXTERN'.
  QList<int> RegimesInternesOGIL;
  // PASSAGE has a column AIDE.
  bool ColonneAidePassage = false;
  // QUOTIENT_FAMILIAL_DATE = 1: tranche and regime come from QUOTIENT_FAMILIAL_INDIVIDU.
  bool QuotientDate = false;
  // PARAM_APPLI.QF_AIDE_DESIGNATION: prefix of the aid names; empty when not set.
  QString AideDesignation;
  // The aid designation is set: meals at the base tariff, the difference as an aid.
  bool ModeAide = false;
  // USE_QUOTIENT_FAMILIAL_OGIL = 1.
  bool UseOGIL = false;
  // OGIL_USE_COLLEGE: 1 when it holds 1, 2 when it holds anything else
  // (set but off), 0 when the column does not exist.
  int OgilUseCollege = 0;
  // PARAM_APPLI.DUZUDARIDUR93 = 1: the collège base-tariff list.
  bool TarifBaseCollege93 = false;
  // OGIL_2019 = 1.
  bool Ogil2019 = false;
  // INDIVIDU has a column OGIL_ANNEE.
  bool ColonneOgilAnnee = false;
  // USE_QUOTIENT_FAMILIAL = 1, or the monthly mode, or the OGIL link.
  bool UseQuotientFamilial = false;
  // USE_QUOTIENT_FAMILIAL_MOIS = 1.
  bool UseQuotientFamilialMois = false;
  // Highest QUOTIENT_FAMILIAL id below 100, and highest id (any year).
  int DerniereTrancheOrdinaire = 0;
  int DerniereTranche = 0;
  // OGIL_InterneLimited = 1: boarders pay at most the base tariff.
  bool InterneLimited = false;
  // OGIL_newCalculResa = 1: reservation aids per passage.
  bool NewCalculResa = false;
  // interneTarifLastYear = 1: boarders at last year's tariff.
  bool InterneTarifLastYear = false;
  // QUOTIENT_FAMILIAL_PARAMS.MT_MAX_INTERNE_TRANCHEJ; 0 when missing.
  Money MtMaxInterneTrancheJ;

  // ------------------------------------------------------------ the single object
  // The object, created and loaded (with the highest tranche ids) on first
  // use on a dataset of the program's connection. Raises when there is no
  // connection (nothing is kept then).
  static TQuotientfamilialParams& Instance();
  // Recreer, unless the object exists already.
  static void Initialiser(QObject* owner, IZylDataset* dataSet);
  // Replaces the object by a new one owned by `owner` and loaded on
  // `dataSet` (nullptr: a dataset of the program's connection).
  static void Recreer(QObject* owner, IZylDataset* dataSet);
  // True when the object exists.
  static bool Existe();
  // Frees the object (end of run; each test case starts without one).
  static void Liberer();

  // Reads the settings (nullptr: a temporary dataset of the program's connection).
  void Charger(IZylDataset* dataSet);
  // The two highest tranche ids.
  void ChargerDernieresTranches(IZylDataset* dataSet);

  // Aids of ticket meals stored on each passage (PASSAGE.AIDE).
  static bool UseAideParPassage();
  static bool IsRegimeInterneOGIL(int regime);
  // The tranche's letter (1 is A), "TRANCHE " in front when asked; empty for 0.
  static QString LibelleTranche(int tranche, bool prefixe);
  // The default names of every year's tranches: letters A to N for 1 to 14,
  // the number less 100 for collège rows, "TRANCHE_" and that for the
  // designation (not on the base rows 0 and 100). One transaction.
  static void DesignationsParDefaut(IZylDataset* dataSet);
};

// The OGIL helpers (class-level only).
struct TQuotientFamilialOGIL {
  // The text is "INTERNE" or "INT-EXTERN" exactly.
  static bool IsRegimeOgilInterne(const QString& texte);
  // " (REGIME_OGIL = 'INTERNE' or REGIME_OGIL = 'INT-EXTERN') ".
  static QString GetConditionRegimeInterne();
  // From May on, a school year before today's calendar year takes the
  // registrations of the next one.
  static bool IsInscriptionAnneeSuivante(int anneeScolaire);
  // PARAMS "OGIL"/"AncienneMethodeRegimeIndiv": the regime of the passage
  // counts come from the individual rather than from the passage.
  static bool GetAncienneMethodeRegimeIndiv();
  static void SetAncienneMethodeRegimeIndiv(bool ancienne);
  // What follows "TRANCHE_" ("TRANCHE_12" gives "12"); another label as it is.
  static QString GetTrancheFromLibelle(const QString& libelle);
  // The restaurant passages counted by tranche and regime of the current
  // year, in three parts (tranche and regime of the passage; both of the
  // individual when the passage has neither; tranche of the passage with
  // the individual's regime), each with the column letype. Aliases:
  // passage, individu, qf, etablissement, repas (when joined), r.
  static QString GetSQLPassagesParTranche(const QString& colonnes, const QString& groupePar, bool joindreRepas,
                                          const QString& condition);
};
