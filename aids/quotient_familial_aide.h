#pragma once
// The family-quotient computation of one individual for the current
// quarter: every restaurant prestation of his regime (or of each regime of a
// change within the quarter) priced at his tranche, and, in aid mode, at the
// base tariff with the difference to the tranche price as an aid. The
// wallet module reads the totals and flags; in aid mode the aids are also
// written as the individual's aids (AIDES, AIDE_INDIV).
//
//   TQuotientFamilialAide qf;
//   qf.CalculerIndividu(individu);
//   Money du = qf.GetMontantForfait(), aide = qf.GetAideForfait();
//   Money repas = qf.GetPrixTicketPrestation(prestation);   // the access decision's price
//
// Amounts are exact; the only division (a tariff prorated over days) is
// rounded to the cent by the installation's rule.
#include "aids/quotient/quotient_familial_base.h"
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QStringList>
#include <memory>
#include <optional>

class TZylClientDataSet;

// One priced tariff row.
struct TQFPrestation {
  int Prestation = 0;
  QString Designation;
  bool QuotientApplique = false;  // TARIF.USE_QUOTIENT_FAMILIAL = 1
  Money PrixUnitaire;             // a day (flat rate) or a meal (ticket)
  int Quantite = 0;               // days or meals
  int JoursRemiseOrdre = 0;       // flat-rate days refunded by remittance orders for the regime
  Money Aide;
  bool RemisePrincipe = false;
  Money Montant;  // before aid
  int Genre = 0;  // 1 flat rate, 2 ticket
  int Regime = 0;
  bool Prepaiement = false;
  bool AideFixee = false;  // later rules leave the aid as it is
};

// The paid ticket passages of one tranche.
class TQuotientFamilialConsomme : public QObject {
public:
  explicit TQuotientFamilialConsomme(QObject* owner = nullptr) : QObject(owner) {}
  int Tranche = 0;
  Money Montant;
  Money MontantTranche;  // the tranche prices of those meals
  int Nombre = 0;
};

// The ticket meals of one individual and prestation in a quarter, from his
// passages: what he paid, what his tranche would have made him pay, and
// the difference as aid.
class TQuotientFromPassage : public QObject {
public:
  explicit TQuotientFromPassage(QObject* owner = nullptr) : QObject(owner) {}
  ~TQuotientFromPassage() override;
  Money Aide, Montant, MontantTranche;
  int Nombre = 0;
  QList<TQuotientFamilialConsomme*> Liste;  // owned, one per tranche
  int Annee = 0, Trimestre = 0;             // the quarter read
  virtual void Charger(TZylClientDataSet& ds, int individu, int prestation);
};

class TQuotientFamilialAide : public TQuotientFamilialBase {
public:
  // Aids written into AIDE_INDIV (the main window switches it on).
  static void SetEcrireAidesIndiv(bool ecrire) { ecrireAidesIndiv() = ecrire; }
  static bool GetEcrireAidesIndiv() { return ecrireAidesIndiv(); }

  explicit TQuotientFamilialAide(QObject* owner = nullptr);
  ~TQuotientFamilialAide() override;

  // The flags of one kind (flat rate or ticket) for the individual.
  struct TDrapeauxTarif {
    bool TarifQuotient = false;      // rows priced by the family quotient exist
    bool TarifExiste = false;        // rows of the kind exist
    bool PrepaiementRegime = false;  // a row of his regime wants prepayment
    bool TarifMultiple = false;      // his regime has several rows of the kind
  };
  // A flat-rate prestation of the computation with its amount for the quarter.
  struct TMontantPrestation {
    int Prestation = 0;
    int Regime = 0;
    Money Montant;
  };

  // ------------------------------------------------------------ state of the last computation
  int IndividuCalcule = 0;
  // A collège pupil (priced at his tranche, no aid); set by CalculerIndividu only.
  bool Collegien = false;
  // Registered in OGIL for the next school year only: amounts and aids 0.
  bool AnneeSuivanteSeule = false;
  TDrapeauxTarif TarifsForfait;
  TDrapeauxTarif TarifsTicket;
  bool PlusieursLignes = false;  // his regime has several rows
  QList<TMontantPrestation> MontantsForfait;
  // His flat-rate and ticket tranches (QUOTIENT_FAMILIAL ids), his regime.
  int TrancheForfait = 0;
  int TrancheTicket = 0;
  int Regime = 0;
  DateTime DateDebutTicketOGIL;
  Money MontantTrancheJour, PrixTrancheTicket, MontantBaseJour, PrixBaseTicket;
  // The priced rows in computation order, and grouped by prestation and kind.
  QList<TQFPrestation> Prestations;
  QList<TQFPrestation> PrestationsRegroupees;

  // ------------------------------------------------------------ computations
  // Forgets the last computation (not the collège flag).
  virtual void Reinitialiser();
  // The collège flag of the individual, then Calculer without period.
  virtual void CalculerIndividu(int individu);
  // The individual of IndividuCalcule over the quarter, or over the days
  // from `du` to `au` (period mode: both set; nothing is written then).
  virtual void Calculer(DateTime du, DateTime au);
  virtual void RegrouperParPrestation();
  // His tranches from his OGIL registrations (collège: 0 becomes the last
  // tranche, an ordinary one the collège one).
  void ChargerTrancheOGIL();
  // The aids of the grouped rows into AIDE_INDIV (see the .cpp for when).
  void EcrireAidesIndiv();

  // ------------------------------------------------------------ what the last computation gives
  virtual Money GetMontantForfait() const { return montantForfait_; }
  Money GetAideForfait() const override { return aideForfait_; }
  virtual Money GetAideTicket() const { return aideTicket_; }
  Money GetMontantTicket() const { return montantTicket_; }
  // The days of his flat rate; 0 when his rows disagree. Kept until reset.
  int GetNbJoursForfait() const;
  // The price of one ticket meal. Kept until reset.
  virtual Money GetPrixTicket() const;
  // The price his regime's ticket rows agree on (the tranche price where
  // the quotient applies); 0 when they differ or there is none.
  Money GetPrixTicketRegime() const;
  // GetPrixTicket less GetPrixTicketRegime when both are set and the second
  // is lower, else 0.
  virtual Money GetAideParRepas() const;
  // The price of a ticket passage on that prestation (the last row of it in
  // his regime), 0 when there is none: what the access decision charges.
  virtual Money GetPrixTicketPrestation(int prestation) const;
  // Kind 2: GetPrixTicket when set; else the base row's amount of the kind.
  virtual Money GetMontantTrancheZero(int genre) const;
  // A tariff of the regime (of that kind, 0 any) priced by the family
  // quotient with days this quarter.
  bool RegimeTarifQuotientExiste(int regime, int genre);
  bool TarifQuotientTrimestreExiste();
  // His ticket aid over the days (the passages' aids when they carry them).
  Money GetAideTicketPeriode(int individu, DateTime du, DateTime au);
  Money GetSommeAidePassages(int individu, DateTime du, DateTime au);
  // What the computations met that the user should know (a tranche missing
  // in the year); also written to the log.
  const QStringList& GetAvertissements() const { return avertissements_; }

  // The individual's tranche amount of the kind, this year or the year
  // before: the base's reading; virtual so that a test scripts them.
  virtual Money GetMontantTrancheIndividu(int individu, int genre) const {
    return TQuotientFamilialBase::GetMontantTrancheIndividu(individu, genre);
  }
  virtual Money GetMontantTrancheIndividuAnneePrecedente(int individu, int genre) const {
    return TQuotientFamilialBase::GetMontantTrancheIndividuAnneePrecedente(individu, genre);
  }

  // An existing aid is rewritten only when it moved by more than half a cent.
  static bool AideDifferente(Money stockee, Money calculee);
  // The name of the catalogue aid of a prestation and kind: "<aid designation>
  // - <prestation> - Forfait" (or "- Ticket"), the aid designation shortened
  // when the whole would not fit the column's 100 characters.
  static QString NomAideCatalogue(const QString& designationAide, const QString& prestation, int genre);

private:
  static bool& ecrireAidesIndiv() {
    static bool e = false;
    return e;
  }
  bool lireCollegien(int individu);
  void tarifierRegime(int regime, int joursImposes, DateTime du, DateTime au);
  Money prixUnitaireTicket(bool interne);
  // MONTANT (kind 1) or MONTANT_TICKET of a tranche in the current (or last)
  // year's tranches; nullopt when missing.
  std::optional<Money> montantTranche(int tranche, int genre, bool anneePrecedente) const;
  // The tranche's amount, the base's when the tranche is missing (with a warning).
  Money montantTrancheOuBase(int tranche, int genre, Money base);
  void avertir(const QString& texte);
  void ecrireAides(TZylClientDataSet& ds);

  std::unique_ptr<TZylClientDataSet> ds_, ds2_;
  std::unique_ptr<TQuotientFromPassage> passages_;
  Money montantForfait_, aideForfait_, montantTicket_, aideTicket_;
  bool periode_ = false;
  bool dateTicketOGIL_ = false;
  bool interneAnneePrecedente_ = false;
  mutable std::optional<int> nbJoursForfait_;
  mutable std::optional<Money> prixTicket_;
  QStringList avertissements_;
};
