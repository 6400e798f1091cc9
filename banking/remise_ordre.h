#pragma once
// Remittance orders ("remises d'ordre"): a reduction of an individual's
// flat rate for one quarter, by days valued at the quarter's flat-rate
// tariff or by a free amount. An order is one FINANCES row (TYPE_ENREG 2)
// with one VENTILATION line (VENTIL_ON 1) crediting the individual's
// flat-rate wallet (service 1, sub-service 1) of that quarter and of the
// current year.
//
// TRemiseOrdreControleur holds the rules of the record window
// ("Remises d'ordre") over TCDM2::FinancesCDS and VentilationCDS; the
// collective run (banking/remise_ordre_collective.h) fills the same rows
// through RemplirRemiseOrdre.
//
//   TRemiseOrdreControleur c(*CDM2(), *CDMMonnaie(), annee, trimestre);
//   c.Ajouter();
//   c.ChoisirIndividu(individu);
//   c.NbJoursTexte = "3";
//   c.Valider();              // checks; FINANCES, its line, the wallet: one transaction
#include "finance/reconstatation.h"
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <optional>

class DataSet;
class TCDM2;
class TCDMMonnaie;
class TZylClientDataSet;

// The values of one order as both windows write them.
struct TValeursRemiseOrdre {
  int Individu = 0;
  QString NomPrenom;
  QVariant Badge;  // null: none
  int Trimestre = 0;
  int Annee = 0;
  int Regime = 0;
  std::optional<int> NbJours;  // empty for an amount order
  Money Montant;
  Money MontantTheo;
  int JoursTheo = 0;  // written only when above 0
  int PorteMonnaie = 0;
};

// The current rows of `finances` and `lignes` (both in edit or insert)
// take the order's values: FINANCES.INDIVIDU, MONTANT, ANNEE, REGIME,
// MONTANT_THEO, NOM_PRENOM, TRIMESTRE, NB_JOURS, JOURS_THEO and BADGE; the
// line MONTANT, PORTE_MONNAIE, VENTIL_ON 1, PRELEVEMENT 0.
void RemplirRemiseOrdre(DataSet& finances, DataSet& lignes, const TValeursRemiseOrdre& v);

// JOURS_THEO of an order: the quarter's day count when the tariffs give a
// single positive one (0 and -1, "several", leave it empty).
inline int JoursTheoRemise(int joursCommuns) { return joursCommuns > 0 ? joursCommuns : 0; }

// Amount entry of an order is allowed unless family-quotient pricing is on
// and the regime (0: any) has a restaurant flat rate of the year priced by
// the family quotient.
bool SaisieMontantRemiseAutorisee(TCDMMonnaie& monnaie, int regime);

class TRemiseOrdreControleur {
public:
  TRemiseOrdreControleur(TCDM2& cdm2, TCDMMonnaie& monnaie, int anneeCourante, int trimestreCourant);

  TZylClientDataSet& Finances() const;
  TZylClientDataSet& Lignes() const;
  // The designation of regime `regime` read through `lu` (the central
  // module's select dataset); empty when there is none.
  static QString DesignationRegime(TZylClientDataSet& lu, int regime);
  int AnneeCourante() const { return annee_; }
  int TrimestreCourant() const { return trimestre_; }

  // 0 browsing, 1 a new order, 2 a stored one being changed.
  int Saisie = 0;
  bool Navigation() const { return Saisie == 0; }

  // ------------------------------------------------------------ the inputs
  int Individu = 0;
  QString NomPrenom;
  int BadgeIndividu = 0;
  int RegimeIndividu = 0;
  // EditTrimestre: 0 when empty.
  int Trimestre = 0;
  QString NbJoursTexte;
  QString MontantTexte;
  // The regimes of the quarter's periods with an amount (ComboRegime), the
  // one selected (0: none) and whether the combo shows.
  QList<QPair<int, QString>> RegimesPeriodes;
  int RegimeChoisi = 0;
  bool ComboRegimeVisible() const;
  TReconstatationList Periodes;

  // The days typed; none when empty or unreadable.
  std::optional<int> Jours() const;
  // The amount typed (comma or point); 0 when unreadable.
  Money MontantSaisi() const;
  // An order of an earlier year: its amounts are frozen.
  bool AnneeAnterieure() const;

  // ------------------------------------------------------------ rules
  // The regime that values an order of quarter q.
  int GetRegimeRemise(int q);
  // Amount entry allowed for the order's regime.
  bool SaisieMontantAutorisee();
  // The reduction of d days in quarter q (the tariff lookup runs); the
  // quarter's day count is left in JoursTrimestre().
  Money CalculerMontantRemise(int jours, int q);
  // The flat-rate amount of the quarter for the regime of the last lookup.
  Money GetMontantForfaitTrimestre(int q);
  int JoursTrimestre() const { return joursTrimestre_; }
  // The last lookup found a flat-rate tariff.
  bool TarifTrouve() const;
  // The tariff lookup without days for the order's regime; the flat-rate
  // amount shown ("Forfait").
  Money RafraichirForfait();

  // ------------------------------------------------------------ acts
  // A new order: its id, type 2, today; the inputs emptied, the current quarter.
  void Ajouter();
  // Refused (false) unless TCDM2::AutoriserModifFinance allows the row.
  bool Modifier();
  // The individual by id (0 empties); false when unknown. Only while editing.
  bool ChoisirIndividu(int individu);
  // The individual of that badge when exactly one has it.
  bool ChoisirBadge(const QString& badge);
  // The checks in order, then the row, its line, the wallet and the history
  // copies in one transaction (ValiderMouvement). False when a check
  // refused (its message shown); raises the server's text when the write
  // failed: nothing is written and the entry stays as typed.
  bool Valider();
  void Annuler();
  // The current order deleted (after AutoriserModifFinance and the
  // confirmation); true once applied.
  bool Supprimer();
  // The stored order current in FinancesCDS: inputs from the row, its line read.
  void Afficher();

private:
  void ouvrirLignes(int finance);
  bool charger(const QString& condition, const QVariant& valeur);
  void chargerPeriodes();

  TCDM2& cdm2_;
  TCDMMonnaie& monnaie_;
  int annee_;
  int trimestre_;
  int joursTrimestre_ = 0;
};
