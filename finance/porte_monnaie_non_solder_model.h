#pragma once
// The restaurant quarters an individual left in debt, and the spreading of
// a receipt's amount over them (the unpaid-quarters panel of the receipt's
// ventilation): the current quarter's ticket and flat-rate wallets first,
// then the closed quarters from the oldest.
//
//   PorteMonnaieNonSolderModel m;
//   if (m.Charger(individu, true) == 1) m.SetMontant(Money::fromInt(50));
//   for (const auto& l : m.Lignes()) if (l.VentilationMt.sign() > 0) ...   // one receipt line each
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>
#include <memory>

class TCalculSoldes;

struct TLigneNonSoldee {
  int Id = 0;  // PORTE_MONNAIE.ID (0: the current wallet has no row yet)
  Money Solde;  // the quarter's own result, without what it brought forward
  int Trimestre = 0;
  int Annee = 0;
  int SousService = 0;  // 1 flat rate, 2 ticket
  Money VentilationMt;
  QString Designation;
};

class PorteMonnaieNonSolderModel {
public:
  // `calcul`: the balances engine to use (not owned); nullptr makes one of
  // the model's own, with modules of its own. The current quarter and year
  // are read here, once.
  explicit PorteMonnaieNonSolderModel(TCalculSoldes* calcul = nullptr);
  ~PorteMonnaieNonSolderModel();

  // Loads the individual's quarters; `avecCourant` adds the current
  // quarter's two wallets. 0: the individual already shown, nothing read
  // again; 1: some quarter is in debt; 2: nothing to settle (also without
  // individual and on any error).
  int Charger(int individu, bool avecCourant);
  // Spreads `montant` over the rows in debt in their order; what is left
  // goes to the current quarter's row of the regime's kind of tariff.
  void Ventiler(Money montant);
  // The receipt's amount, remembered and spread.
  void SetMontant(Money montant);
  // Opening the panel with the receipt's amount `montant`.
  void Ouvrir(Money montant);
  // "Affecter": without a remembered amount, `demander` is asked for one
  // from the amount due (it raises on cancel: nothing is spread); a
  // remembered amount keeps the spreading shown.
  void Affecter(const std::function<Money(Money du)>& demander);
  // The current flat-rate and ticket debts (balances with what they brought forward).
  Money GetMontantDu();
  void MajDesignations();

  const QList<TLigneNonSoldee>& Lignes() const { return lignes_; }
  int Individu() const { return individu_; }
  int TrimestreCourant() const { return trimestre_; }
  int AnneeCourante() const { return annee_; }

  Money MontantEncaissement;
  // Nothing to settle (the result of the last load was 2).
  bool Solde = true;

private:
  TCalculSoldes& calcul();
  void calculer();
  std::unique_ptr<TCalculSoldes> propre_;
  TCalculSoldes* calcul_;
  QList<TLigneNonSoldee> lignes_;
  int individu_ = 0;
  int trimestre_ = 0;
  int annee_ = 0;
};
