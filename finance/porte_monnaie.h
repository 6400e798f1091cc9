#pragma once
// Stand-in for the wallet objects until the finance core brings them: the
// fields, balances, "in use" and prepayment rules and the credit of meals
// of the PORTE_MONNAIE family, in exact money rounded to the cent. The
// objects never touch the database: the wallet module fills them from the
// rows (finance/cdm_monnaie.h) and the balances engine makes them current
// (finance/calcul_soldes.h). Not here yet: ends of rights, remittance-order
// lists, regime periods and the family-quotient fields.
//
//   TPorteMonnaieTicket t;
//   t.Paye = Money::fromString(u"10");
//   t.SetMontant(Money::fromString(u"3"));   // a ticket's amount is its meal price
//   t.GetCreditRepas();                      // 3
#include "platform/base/money.h"

class TPorteMonnaie {
public:
  virtual ~TPorteMonnaie() = default;

  // PREPAIEMENT = 1.
  bool Prepaiement = true;
  // Amount due for the period; written through SetMontant.
  Money Montant;
  Money Consomme;
  bool Prelevement = false;
  // Allowed overdraft (0 when overdraft management is off).
  Money Decouvert;
  int Id = 0;
  int Individu = 0;
  int Service = 0;
  int Annee = 0;
  Money SoldeAnterieur;
  Money RemiseOrdre;
  Money Paye;
  Money Bourses;
  // Scholarships given to this wallet by the last computation, not stored.
  Money BoursesCalcul;
  Money MontantCloture;
  // The row belongs to the current period.
  bool Courant = true;
  bool AvecSoldeAnterieur = true;
  // A PORTE_MONNAIE row was read into the wallet (an individual without
  // that wallet gets an empty one that does not exist).
  bool Existe = false;

  virtual Money GetMontant() const;
  virtual void SetMontant(Money montant);
  Money GetConsomme() const;
  bool GetPrepaiement() const { return Prepaiement; }
  virtual bool EstUtilise() const;
  virtual Money GetSolde() const;
  Money GetBoursesTotal() const { return Bourses + BoursesCalcul; }
  // The wallet holds some amount (any figure of its row not 0).
  virtual bool ContientMontant() const;

protected:
  Money soldeAnterieurCompte() const { return AvecSoldeAnterieur ? SoldeAnterieur : Money(); }
};

// Cafeteria (5) and "Foyer" (9): the base behaviour.
class TPorteMonnaieCafet : public TPorteMonnaie {};
// Photocopier (7).
class TPorteMonnaiePhotocopie : public TPorteMonnaie {};

// Restaurant wallets: aids and the regime's prepayment rule.
class TPorteMonnaieResto : public TPorteMonnaie {
public:
  bool RespectRegime = true;
  // The regime's tariff of this kind wants prepayment.
  bool PrepaiementRegime = true;
  int Trimestre = 0;
  int RepasConsommes = 0;
  Money Aides;
  Money AidesCalcul;
  // Flat rate: several flat-rate tariffs; ticket: tickets at different prices.
  bool TarifMultiple = false;
  // The regime has a tariff of this kind.
  bool TarifExiste = false;
  bool TarifQuotient = false;

  bool IsPrepaiement() const { return RespectRegime ? PrepaiementRegime : Prepaiement; }
  void SetPrepaiementRegime(bool flag) { PrepaiementRegime = flag; }
  Money GetAidesTotal() const { return Aides + AidesCalcul; }
  Money GetSolde() const override;
  bool ContientMontant() const override;
};

class TPorteMonnaieForfait : public TPorteMonnaieResto {
public:
  Money MontantRemisePrincipe;

  // The current period's amount, else the one recorded at the closing.
  Money GetMontant() const override;
  bool EstUtiliseForfait() const;
  bool EstUtilise() const override { return EstUtiliseForfait(); }
  Money GetRemisePrincipeRestante() const;
};

class TPorteMonnaieTicket : public TPorteMonnaieResto {
public:
  Money ConsommeRemisePrincipe;
  // Price of one ticket meal of the regime.
  Money PrixRepas;
  Money AidesTicketRepas;
  Money AideQuotientTicket;
  Money AideQuotientRepas;

  // A ticket's amount is its meal price: the balance never subtracts it.
  void SetMontant(Money montant) override;
  bool EstUtilise() const override;
  // Meals the balance still pays; -1 with several prices.
  int GetCreditRepas() const;
  int GetCreditRepasPrix(Money prix) const;
};

// All services on one account (FINANCE_ONE_SERVICE = 1).
class TPorteMonnaieOneServiceFinance : public TPorteMonnaieTicket {
public:
  bool ForfaitPrepaye = false;

  Money GetMontant() const override;
  void SetMontant(Money montant) override;
  void Vider();
  void AjouterTicket(const TPorteMonnaieTicket& ticket);
  void AjouterForfait(const TPorteMonnaieForfait& forfait);
  void AjouterConsomme(Money montant) { Consomme = GetConsomme() + montant; }
  void AjouterPaye(Money montant) { Paye += montant; }
  void AjouterSoldeAnterieur(Money montant) { SoldeAnterieur += montant; }
  Money GetSoldeDisponible() const;
  // The available balance when asked, else the restaurant balance.
  Money GetSolde(bool disponible) const;
  using TPorteMonnaieTicket::GetSolde;

private:
  void ajouterResto(const TPorteMonnaieResto& w);
};

// Products (service 2).
class TPorteMonnaieFrais : public TPorteMonnaie {
public:
  Money PayeNonAffecte;
  Money Aides;

  Money GetAides() const { return Aides; }
  Money GetSolde() const override;
  bool EstUtilise() const override;
  bool ContientMontant() const override;
};
