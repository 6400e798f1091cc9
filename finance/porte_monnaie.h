#pragma once
// The wallet objects: the fields, balances, "in use" and prepayment rules,
// the credit of meals and the end of rights of the PORTE_MONNAIE family, in
// exact money rounded to the cent by the installation's rule. The objects
// never touch the database: the wallet module fills them from the rows
// (finance/cdm_monnaie.h) and the balances engine makes them current
// (finance/calcul_soldes.h).
//
//   TPorteMonnaieTicket t;
//   t.Paye = Money::fromString(u"10");
//   t.SetMontant(Money::fromString(u"3"));   // a ticket's amount is its meal price
//   t.GetCreditRepas();                      // 3
#include "finance/reconstatation.h"
#include "finance/trimestre_info.h"
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QStringList>
#include <memory>

// Which columns tell one wallet from another, by service; every
// find-or-create of a PORTE_MONNAIE row goes by it.
struct TIdentitePorteMonnaie {
  enum Genre { SansService, ParTrimestre, ParAnnee };
  Genre genre = SansService;
  // INDIVIDU, then SERVICE and SOUS_SERVICE where they count, TRIMESTRE
  // where it counts, ANNEE. The wallet without service is the one whose
  // SERVICE is null.
  QStringList colonnes;
};
// Service 0 is the quarter's wallet without service; 1 and 4 have one
// wallet per sub-service and quarter; 2, 5, 7, 8 and 9 one a year. Raises
// "Service n non traité" for the services that have no wallet (3, 6, 10 and above).
TIdentitePorteMonnaie IdentitePorteMonnaie(int service);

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

  // Copies the fields of `source`, of the overriding class or a descendant
  // (another raises; here any wallet); never Prelevement nor Decouvert.
  virtual void Assign(const TPorteMonnaie& source);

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
  void Assign(const TPorteMonnaie& source) override;
  Money GetSolde() const override;
  bool ContientMontant() const override;
};

class TPorteMonnaieForfait : public TPorteMonnaieResto {
public:
  Money MontantRemisePrincipe;
  // The remittance orders of the wallet, absent until loaded.
  std::unique_ptr<TListeRemisesOrdre> RemisesOrdre;
  // The regime periods of the quarter.
  TReconstatationList Reconstatations;

  void Assign(const TPorteMonnaie& source) override;
  // A regime change inside the quarter.
  bool HasReconstatation() const { return Reconstatations.HasJours(); }
  // The day up to which the money in the wallet covers a prepaid flat rate
  // of the current quarter of `info`, the balance being `solde`; the day
  // number -1 when there is none (not current, not prepaid, no amount).
  DateTime GetFinDroitsSolde(const TTrimestreInfo& info, Money solde) const;
  DateTime GetFinDroits(const TTrimestreInfo& info) const { return GetFinDroitsSolde(info, GetSolde()); }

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

  void Assign(const TPorteMonnaie& source) override;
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

  void Assign(const TPorteMonnaie& source) override;
  Money GetAides() const { return Aides; }
  Money GetSolde() const override;
  bool EstUtilise() const override;
  bool ContientMontant() const override;
};
