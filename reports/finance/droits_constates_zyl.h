#pragma once
// The receivables statement per workstation ("Droits constatés Zyl") and the
// reconstated records ("Fiches reconstatées"), worked out without any window.
//
// A run computes one wide row per selected individual in
// R_DROITS_CONSTATES_NEW under the workstation's name: the regime periods of
// the quarter with their remittance orders, every scholarship kind, aids,
// deductions, balances. The run's rows are written and the all-zero ones
// deleted in one transaction, committed before the preview; a cancelled run
// leaves no row. Validation (one transaction) replaces the saved rows
// ("<Saved>") of the run's individuals by the run's rows; otherwise the rows
// are deleted after the preview.
//
//   TDroitsConstatesZyl dc(*GetGlobalConnection());
//   dc.Calculer(selection, progression);           // the workstation's rows
//   ds.SetText(dc.RequeteEtat(selection, reconstatation, tri));  // :POSTE bound to dc.Poste
//   totaux.SetText(dc.RequeteTotaux(dc.WhereNouveauxTotaux(selection, reconstatation)));
//   if (oui) dc.Valider(); else dc.Supprimer();
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>
#include <functional>
#include <memory>

class Attachment;
class TCalculSoldes;

namespace DroitsConstatesZyl {
inline const QString Table = QStringLiteral("R_DROITS_CONSTATES_NEW");
inline const QString PosteSauve = QStringLiteral("<Saved>");
inline const QString QuestionValider = QStringLiteral("Voulez-vous valider la reconstatation ? ");
inline const QString MessageRegimeSelect =
    QStringLiteral("Impossible de créer le champ \"REGIME_SELECT\". Ne faites pas de tri par régime");
inline const QString TitreReconstatation = QStringLiteral("Reconstatation");
inline const QString TitreBordereau = QStringLiteral("Bordereau des droits constatés et des bourses");
inline const QString Modele = QStringLiteral("Recettes/Restauration/BordereauDroitsConstatesZyl");
// The amount columns compared between the saved and the new rows.
QStringList ColonnesComparees();
// The amount columns that are all 0 in a row deleted after the run.
QStringList ColonnesNulles();
// "2° Trimestre 2024 - 2025".
QString GetLibelleTrimestre(int trimestre, int annee);
}  // namespace DroitsConstatesZyl

// What the form's pages select. Conditions are SQL conditions without a
// leading "and" (empty: nothing filtered).
struct TSelectionDroitsConstates {
  QList<int> Individus;  // the picker's individuals: they alone count
  QString Etablissements, Divisions, Statuts;
  // The regime list: whether it filters, the checked ids and captions.
  bool RegimesFiltrent = false;
  QList<int> Regimes;
  QStringList RegimesLibelles;
  // A regime passes when the list filters nothing or it is checked (an
  // absent period, regime 0, passes only when nothing is filtered).
  bool RegimeCoche(int regime) const { return !RegimesFiltrent || Regimes.contains(regime); }
  bool Vide() const {
    return Individus.isEmpty() && Etablissements.isEmpty() && Divisions.isEmpty() && Statuts.isEmpty() &&
           !RegimesFiltrent;
  }
};

class TDroitsConstatesZyl {
public:
  // The workstation's name (GetNomOrdinateur by default); an engine of its
  // own; REGIME_SELECT and the echelon mode probed.
  explicit TDroitsConstatesZyl(Attachment& att, const QString& poste = QString());
  ~TDroitsConstatesZyl();

  QString Poste;
  // The working table has REGIME_SELECT (an older database opened read-only may not).
  bool RegimeSelectUtilisable = false;
  bool UseEchelon = false;
  // The current quarter and school year.
  int Trimestre = 0, Annee = 0;

  // The WHERE text of the selection: empty (sansBlanc) or one blank, then
  // the conditions joined by " and ". Variant 0 for the individuals, 1 for
  // the report's rows (the stored periods compared by caption).
  static QString GetRequestWhere(const TSelectionDroitsConstates& sel, bool sansBlanc, int variante);
  // The individuals to compute (the current quarter's figures).
  QString RequeteIndividus(const TSelectionDroitsConstates& sel) const;
  // One individual's row (column → value; a missing column is null);
  // `regimeCourant` read when not given.
  QVariantMap CalculerLigne(int individu, const TSelectionDroitsConstates& sel, int regimeCourant = -1);
  // The run: the workstation's rows replaced by the selected individuals'
  // ones, the all-zero ones deleted, in one transaction. `progression`
  // (position, count) returns false to cancel: "Opération annulée" is
  // raised and nothing is written. The number of rows kept.
  int Calculer(const TSelectionDroitsConstates& sel, const std::function<bool(int, int)>& progression = {});

  // The sort of the radio's item (0 name, 1 badge, 2 division, 3 regime).
  QString Tri(int index) const;
  // The report's rows (":POSTE" the workstation): plain, or in reconstatation
  // mode the saved and new rows that differ, the saved one first.
  QString RequeteEtat(const TSelectionDroitsConstates& sel, bool reconstatation, int tri) const;
  // The totals over the working table's rows of a WHERE text.
  QString RequeteTotaux(const QString& where) const;
  // The WHERE texts of the old (saved) and new totals; in plain mode both
  // keep no row.
  QString WhereAnciensTotaux(const TSelectionDroitsConstates& sel, bool reconstatation) const;
  QString WhereNouveauxTotaux(const TSelectionDroitsConstates& sel, bool reconstatation) const;

  // The run's rows become the saved set of their individuals (one transaction).
  void Valider();
  // The workstation's rows deleted.
  void Supprimer();

  // The report's variables: Title, Tri, trimestre, echelon, Selections.
  QVariantMap Variables(bool reconstatation, const QString& tri, const QString& trimestre,
                        const QStringList& selections) const;

private:
  Attachment& att_;
  std::unique_ptr<TCalculSoldes> moteur_;
  QMap<int, QString> regimes_;
};

// The reconstated records ("Fiches reconstatées", with or without the
// remittance orders' days).
namespace Reconstatation {
struct TSelection {
  QString Etablissements, Divisions, Regimes;  // without a leading "and"
};
QString GetRequestWhere(const TSelection& sel);
// "Nom/Prénom", "Badge", "Division", "Régime".
QString Tri(int index);
QString GetRequeteReconstatation(const TSelection& sel, int tri);
// The remittance orders' days of the regime on the individual's wallets of
// the current quarter.
int GetJoursRO(Attachment& att, int individu, int regime);
// One detail line of the "avec RO" report.
struct TDetail {
  int Individu = 0, RegimeId = 0;
  QString RegimeDes;
  int JoursReconstater = 0, JoursRO = 0;
  int Jours() const { return JoursReconstater - JoursRO; }
};
// The detail of each period whose regime is set, of every row of the query.
QList<TDetail> Details(Attachment& att, const QString& requete);
inline const QString ModeleSansRO = QStringLiteral("General/reconstatation");
inline const QString ModeleAvecRO = QStringLiteral("General/ReconstatationWithRO");
}  // namespace Reconstatation
