#pragma once
// Hand corrections of an individual's wallets ("Gestion des comptes"): the
// five wallets of a period as they stand and as the user retypes them, the
// balance of the retyped figures, and the writing of the changed wallets
// with their history rows (MODIF_PORTEMONNAIE).
//
//   TModifPorteMonnaies m(CalculSoldes(), CDMMonnaie());
//   m.Login = login;
//   m.Charger(individu);                                     // current quarter
//   m.Saisir(PagePM::Cafet, ChampPM::Paye, Money::fromInt(12));
//   m.Valider();                                             // one transaction
//
// What is stored is kept apart from what is shown: in the current quarter
// the scholarship and aid figures shown add the part the balances engine
// computes, which is never written back; a validation writes only what the
// user changed, and refuses when the rows moved since they were read.
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QString>
#include <array>

class TCalculSoldes;
class TCDMMonnaie;
class TPorteMonnaie;

// The pages of the form, in the order of validation.
enum class PagePM { Ticket = 0, Forfait, Frais, Cafet, Photo };
inline constexpr int NombrePagesPM = 5;

// The figures a panel edits.
enum class ChampPM { SoldeAnterieur, Montant, Paye, RemiseOrdre, Bourses, RepasConsommes };

// The stored pairs of a wallet row, as MODIF_PORTEMONNAIE records them.
struct TPairesPM {
  Money SoldeAnterieur, Paye, Consomme, RemiseOrdre, Bourses, Aides;
  int RepasConsommes = 0;
  bool operator==(const TPairesPM&) const = default;
};

// One panel's figures: what the "Situation antérieure" and "Nouvelle
// situation" panels show. Aides and Bourses include the computed part
// (AidesCalcul, BoursesCalcul), which is not stored.
struct TValeursPM {
  Money SoldeAnterieur, Montant, Paye, RemiseOrdre, Aides, Bourses, Solde;
  int RepasConsommes = 0;
  Money AidesCalcul, BoursesCalcul;
};

// Which fields a page shows and which of them the user may change.
struct TAffichagePM {
  bool AvecMontant = true;
  // "Montant" (a flat rate's amount) or "Consommé".
  QString LibelleMontant = QStringLiteral("Consommé");
  bool AvecRemiseOrdre = false, AvecAides = false, AvecBourses = false, AvecRepas = false;
  bool SoldeAnterieurModifiable = true, PayeModifiable = true, MontantModifiable = false,
       RemiseOrdreModifiable = false, RepasModifiable = false, BoursesModifiables = false;
};

struct TPorteMonnaieCorrige {
  PagePM Page = PagePM::Ticket;
  int Id = 0;
  TValeursPM Ancien;    // as read
  TValeursPM Nouveau;   // as retyped
  TPairesPM Stocke;     // the row's pairs when read
  TAffichagePM Affichage;
  // The wallet's identity: a wallet missing when read (Id 0) is shown empty
  // and made by a correction saved on it.
  struct Identite {
    int service = 0, annee = 0, trimestre = 0, sousService = 0;
  } Cle;
  bool Manquant = false;
};

class TModifPorteMonnaies {
public:
  // The engine and the wallet module default to the program's.
  explicit TModifPorteMonnaies(TCalculSoldes* calcul = nullptr, TCDMMonnaie* monnaie = nullptr);

  QString Login;
  // PARAMETRES_GENERAUX's year and quarter, read at creation.
  int AnneeCourante = 0, TrimestreCourant = 0;
  // The period chosen; "Trimestre courant" ticked: the current one.
  int Annee = 0, Trimestre = 0;
  bool TrimestreCourantCoche = true;
  int Individu = 0;

  bool EstPeriodeCourante() const;
  // "" in the current quarter, else "T2 2024".
  QString LibellePeriode() const;
  // The quarter and year of the wallets shown.
  int AnneeAffichee() const;
  int TrimestreAffiche() const;
  void ChoisirPeriode(bool courant, int annee = 0, int trimestre = 0);

  // Reads the five wallets of the period, creating the missing rows.
  void Charger(int individu);
  void Recharger() { Charger(Individu); }

  const TPorteMonnaieCorrige& PorteMonnaie(PagePM page) const { return pm_[std::size_t(page)]; }

  // A figure retyped in a new panel. In the current quarter the restaurant
  // and products wallets go through the balances engine, which recomputes
  // the balances; elsewhere the panel's balance is
  // SA - Montant + Payé + RO + Aides + Bourses. A field the page does not
  // let the user change raises.
  void Saisir(PagePM page, ChampPM champ, Money valeur);
  void SaisirRepas(PagePM page, int repas);

  // The pairs the row of that page would get (only those its kind corrects).
  TPairesPM PairesNouvelles(PagePM page) const;
  bool EstModifie(PagePM page) const;

  // Writes every changed wallet and its history row in one transaction:
  // all or nothing. Returns the number of wallets written (0: nothing
  // changed, nothing written); then reads the wallets again. Raises without
  // writing: the history table without NEWBOURSES ("La base de données doit
  // être en version >= 337 "), a row the database refuses, and a wallet
  // whose stored figures changed since they were read (the wallets are
  // then read again first).
  int Valider();

  static QString MessagePorteMonnaiesChanges();
  // The history table has NEWBOURSES.
  bool HistoriqueAJour();

private:
  TCalculSoldes& calcul() const;
  TCDMMonnaie& monnaie() const;
  void chargerCourant();
  void chargerAutrePeriode();
  void lireLigne(TPorteMonnaieCorrige& pm);
  // The wallet of that identity found (Id 0 and Manquant when missing).
  void trouver(TPorteMonnaieCorrige& pm, int service, int annee, int trimestre = 0, int sousService = 0) const;
  void afficherObjet(TPorteMonnaieCorrige& pm, const TPorteMonnaie& w) const;
  TPairesPM lirePaires(int id) const;
  void soldeSaisi(TValeursPM& v) const;
  TPorteMonnaie* objet(PagePM page) const;

  TCalculSoldes* calcul_;
  TCDMMonnaie* monnaie_;
  std::array<TPorteMonnaieCorrige, NombrePagesPM> pm_;
  // The rows shown came from the balances engine (the current quarter).
  bool depuisCalcul_ = false;
};

// Which pairs each kind of wallet corrects (the others stay null).
struct TPairesGenre {
  bool SA = true, Paye = true, Consomme = false, RO = false, RepasConso = false, Bourses = false, Aides = false;
};
TPairesGenre PairesDuGenre(PagePM page);
