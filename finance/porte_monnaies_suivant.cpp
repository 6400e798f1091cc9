/*
 * Works out one individual's three wallets for the coming quarter with a chain of selects, then
 * spreads scholarships and aids over them. Calculer drives it all: it empties the previous
 * results, finds the period, prices the flat rate, loads the wallet rows and sums scholarships and
 * aids, and only then lets ventiler distribute them. The steps share the wallets, BourseIndiv and
 * the Requete dataset, which each query reuses, so values are copied out before the next one
 * opens. Reads wrapped in essayer may fail and leave defaults; a failure in the others ends the
 * computation.
 */
#include "finance/porte_monnaies_suivant.h"
#include "aids/bourses.h"
#include "aids/quotient_familial_aide.h"
#include "finance/cdm_monnaie_champs.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "platform/base/message_exception.h"
#include "platform/data/field.h"
#include <initializer_list>
#include <utility>

using namespace monnaie_champs;

namespace {
// SERVICE of the products wallet in PORTE_MONNAIE. Service 1 holds the other two, told apart by
// SOUS_SERVICE: 1 for the flat rate, 2 for the ticket.
constexpr int ServiceProduits = 2;

// A column read on its own: a database without it, or any failure, gives nothing.
template <typename F>
bool essayer(F&& lecture) {
  try {
    lecture();
    return true;
  } catch (const std::exception&) {
    // Whatever the lambda assigned before throwing stays assigned, so the targets must hold a
    // usable default beforehand.
    return false;
  }
}
}  // namespace

TPorteMonnaiesSuivant::TPorteMonnaiesSuivant(QObject* owner, QObject* connection) : QObject(owner) {
  for (TZylClientDataSet* ds : {&Requete, &BoursesCDS}) {
    lier(*ds, connection);
    ds->SetIdKeyOnly(true);
  }
  // Creates the wallets at once, so the getters return objects even before the first Calculer.
  vider();
}

TPorteMonnaiesSuivant::~TPorteMonnaiesSuivant() = default;

// The wallets are replaced, not reset: pointers taken from the getters dangle after the next
// Calculer. BourseIndiv alone is kept and emptied in place.
void TPorteMonnaiesSuivant::vider() {
  Ventilation = std::make_unique<Tventilation>();
  RemisePrincipe = std::make_unique<TRemisePrincipe>();
  Forfait = std::make_unique<TPorteMonnaieForfait>();
  Ticket = std::make_unique<TPorteMonnaieTicket>();
  Frais = std::make_unique<TPorteMonnaieFrais>();
  if (!BourseIndiv) BourseIndiv = std::make_unique<TBourseIndiv>();
  BourseIndiv->Vider();
  Aides = Money();
}

void TPorteMonnaiesSuivant::periode(int& trimestre, int& annee) {
  ouvrir(Requete, "select trimestrecourant, anneecourante from PARAMETRES_GENERAUX", {});
  trimestre = entier(Requete, "TRIMESTRECOURANT");
  annee = entier(Requete, "ANNEECOURANTE");
  Requete.Close();
}

// Gives 0 when neither column yields a regime, and Calculer then leaves the flat rate unpriced.
int TPorteMonnaiesSuivant::regime(int individu) {
  int r = 0;
  bool lu = false;
  essayer([&] {
    ouvrir(Requete, "select REGIME_NEXT_TRIMESTRE from INDIVIDU where id=:I", {{"I", individu}});
    const Field* f = Requete.IsEmpty() ? nullptr : Requete.FindField(QStringLiteral("REGIME_NEXT_TRIMESTRE"));
    if (f && !f->IsNull()) {
      r = f->AsInteger();
      // Set only for a non-null value: a missing column, a missing row and a null all lead to the
      // present regime below.
      lu = true;
    }
  });
  if (!lu)
    essayer([&] {
      ouvrir(Requete, "select regime from INDIVIDU where id=:I", {{"I", individu}});
      r = entier(Requete, "REGIME");
    });
  Requete.Close();
  return r;
}

void TPorteMonnaiesSuivant::CalculerQuotient(int individu, const TQuotientFamilialAide& quotient, Money soldeFrais,
                                             Money soldeTicket, Money soldeForfait) {
  // The family-quotient family is announced its next flat rate priced like
  // any other call does, by GET_MT_FORFAIT_QT, not a flat rate of 0.
  Calculer(individu, quotient.TarifsForfait.TarifQuotient, soldeFrais, soldeTicket, soldeForfait);
}

void TPorteMonnaiesSuivant::Calculer(int individu, bool quotientFamilial, Money soldeFrais, Money soldeTicket,
                                     Money soldeForfait) {
  // Must come first, since lireBourses and the remise add to the sums in BourseIndiv and would
  // otherwise pile onto the previous individual's.
  vider();
  Individu = individu;
  QuotientFamilial = quotientFamilial;

  int trimestre = 0, annee = 0;
  periode(trimestre, annee);
  // Quarter 3 of 2024 gives quarter 1 of 2025; quarter 1 of 2024 gives quarter 2 of 2024.
  const int ts = trimestre == 3 ? 1 : trimestre + 1;
  const int as = trimestre == 3 ? annee + 1 : annee;
  TrimestreSuivant = ts;
  AnneeSuivante = as;
  for (TPorteMonnaieResto* w :
       {static_cast<TPorteMonnaieResto*>(Forfait.get()), static_cast<TPorteMonnaieResto*>(Ticket.get())}) {
    w->Individu = individu;
    w->Service = 1;
    w->Annee = as;
    w->Trimestre = ts;
  }
  // No quarter is set here: the products wallet covers the whole school year, and its row is
  // looked up by year alone.
  Frais->Individu = individu;
  Frais->Service = ServiceProduits;
  Frais->Annee = as;

  TZylClientDataSet& q = Requete;
  const int r = regime(individu);
  if (r != 0) {
    // The quotient procedure takes the individual and returns both amounts in one row; the plain
    // tariff takes the regime and needs a query for each. Even the quotient price requires a
    // nonzero regime.
    if (quotientFamilial) {
      ouvrir(q, "select montant, montantrp from GET_MT_FORFAIT_QT(:I,:T,:A)", {{"I", individu}, {"T", ts}, {"A", as}});
      Forfait->SetMontant(montant(q, "MONTANT"));
      Forfait->MontantRemisePrincipe = montant(q, "MONTANTRP");
    } else {
      ouvrir(q, "select mt from get_tarif_forfait(:R,0,:T,:A)", {{"R", r}, {"T", ts}, {"A", as}});
      Forfait->SetMontant(montant(q, "MT"));
      ouvrir(q, "select mt from get_tarif_forfait_RP(:R,0,:T,:A)", {{"R", r}, {"T", ts}, {"A", as}});
      Forfait->MontantRemisePrincipe = montant(q, "MT");
    }
  }

  ouvrir(q,
         "select ID, PAYE,REMISE_ORDRE from PORTE_MONNAIE where individu=:I and service=1 and sous_service=1 and "
         "annee=:A and trimestre = :T",
         {{"I", individu}, {"A", as}, {"T", ts}});
  if (!q.IsEmpty()) {
    Forfait->Id = entier(q, "ID");
    Forfait->Paye = montant(q, "PAYE");
    Forfait->RemiseOrdre = montant(q, "REMISE_ORDRE");
    Forfait->Existe = true;
  }
  // Carried over whether or not a row exists: with -12.30 brought forward, 120.00 due and nothing
  // paid, the balance is -132.30.
  Forfait->SoldeAnterieur = soldeForfait;

  ouvrir(q,
         "select ID, PAYE,CONSOMME,CONSOMME_REMISEPRINCIPE from PORTE_MONNAIE where individu=:I and service=1 and "
         "sous_service=2 and annee=:A and trimestre = :T",
         {{"I", individu}, {"A", as}, {"T", ts}});
  if (!q.IsEmpty()) {
    Ticket->Id = entier(q, "ID");
    Ticket->Paye = montant(q, "PAYE");
    Ticket->Consomme = montant(q, "CONSOMME");
    Ticket->ConsommeRemisePrincipe = montant(q, "CONSOMME_REMISEPRINCIPE");
    Ticket->Existe = true;
  }
  Ticket->SoldeAnterieur = soldeTicket;

  ouvrir(q, "select ID, PAYE from PORTE_MONNAIE where individu=:I and service=:S and annee=:A",
         {{"I", individu}, {"S", ServiceProduits}, {"A", as}});
  if (!q.IsEmpty()) {
    Frais->Id = entier(q, "ID");
    Frais->Paye = montant(q, "PAYE");
    Frais->Existe = true;
  }
  Frais->SoldeAnterieur = soldeFrais;
  essayer([&] {
    ouvrir(q, "select mt from CalculMontantFrais(:I)", {{"I", individu}});
    Frais->SetMontant(montant(q, "MT"));
  });
  // Unlike the reads through essayer, a failure here is logged before the computation goes on.
  // Frais->Id must already be read; it is 0 when the year has no products row.
  try {
    ouvrir(q, "select sum(paye) as paye from PM_FRAIS_DETAIL where  PORTE_MONNAIE = :P and FRAIS_LIEN is null",
           {{"P", Frais->Id}});
    Frais->PayeNonAffecte = montant(q, "PAYE");
  } catch (const std::exception& e) {
    LogMessage(QStringLiteral("PayeNonAffecte : ") + MessageException(e), false, 5);
  }

  // Needs TrimestreSuivant, and must precede the remise, which uses SommeTypes and
  // RemisePrincipePayee.
  lireBourses(individu);

  // AIDES is named after its alias: Firebird refuses the table's own name there.
  ouvrir(q,
         " select sum(AI.MONTANT) as SumMontant from AIDE_INDIV AI  join AIDES A on A.id = AI.aide  where  "
         "((AI.trimestre=:TS and AI.annee=:AS) or (AI.trimestre=:TC and AI.annee=:AC and A.REPORTAUTOMATIQUE=1)) "
         "and AI.individu = :I",
         {{"TS", ts}, {"AS", as}, {"TC", trimestre}, {"AC", annee}, {"I", individu}});
  // Firebird folds the unquoted alias SumMontant to upper case. An aid of 11.00 for the next
  // quarter and a carried-over one of 7.00 give 18.00.
  Aides = montant(q, "SUMMONTANT");
  q.Close();

  essayer([&] {
    ouvrir(q, "select REMISE_PRINCIPE,DEDUCTION_MONTANT,DEDUCTION_TYPE from BOURSE_INDIV where individu=:I order by ID",
           {{"I", individu}});
    // Only the first row is read, so with several records the lowest ID decides.
    if (!q.IsEmpty()) {
      BourseIndiv->TauxRemisePrincipe = entier(q, "REMISE_PRINCIPE");
      BourseIndiv->DeductionMontant = montant(q, "DEDUCTION_MONTANT");
      BourseIndiv->DeductionType = static_cast<std::uint8_t>(entier(q, "DEDUCTION_TYPE"));
    }
  });
  q.Close();

  // A 20 % rate on 305.00 less 192.00 of scholarships gives 22.60, which joins the paid or unpaid
  // sum according to the remise line's own state.
  if (BourseIndiv->TauxRemisePrincipe > 0) {
    RemisePrincipe->Montant = Forfait->GetRemisePrincipeRestante();
    RemisePrincipe->MontantTicket = Ticket->ConsommeRemisePrincipe;
    RemisePrincipe->Deduit = BourseIndiv->SommeTypes;
    RemisePrincipe->Taux = BourseIndiv->TauxRemisePrincipe;
    RemisePrincipe->Paye = BourseIndiv->RemisePrincipePayee;
    const Money remise = RemisePrincipe->GetMontantRemise();
    if (BourseIndiv->RemisePrincipePayee)
      BourseIndiv->Payees += remise;
    else
      BourseIndiv->NonPayees += remise;
  }

  // Tested after the remise is added. With nothing to spread, Ventilation stays as vider made it.
  if (BourseIndiv->NonPayees.sign() <= 0 && BourseIndiv->Payees.sign() <= 0 && Aides.sign() <= 0) return;
  ventiler(individu);
}

void TPorteMonnaiesSuivant::lireBourses(int individu) {
  TZylClientDataSet& b = BoursesCDS;
  ouvrir(b,
         "select MB.paye, MB.montant, MB.TYPE_BOURSE, BD.AUTRE_BOURSE,MB.actif, BD.designation  from "
         "MONTANT_BOURSES_ONE_INDIV(:I,:T) MB join BOURSES_DEF BD on BD.ID=MB.TYPE_BOURSE  where MB.actif=1 and "
         "(BD.AUTRE_BOURSE=0 or (BD.AUTRE_BOURSE=1 and BD.REAFFECT_AUTO=1))",
         {{"I", individu}, {"T", TrimestreSuivant}});
  for (b.First(); !b.Eof(); b.Next()) {
    const Money m = montant(b, "MONTANT");
    const int paye = entier(b, "PAYE");
    const int genre = entier(b, "TYPE_BOURSE");
    if (genre == 2) BourseIndiv->RemisePrincipePayee = paye == 1;
    if (paye != 0)
      BourseIndiv->Payees += m;
    else
      BourseIndiv->NonPayees += m;
    // Only these types reduce the base of the remise. A line of another type still counts as paid
    // or unpaid: 192.00 and 48.00 make 240.00 unpaid, with SommeTypes at 192.00.
    switch (genre) {
      case 1: case 3: case 5: case 6: case 7: BourseIndiv->SommeTypes += m; break;
      default: break;
    }
  }
  b.Close();
}

void TPorteMonnaiesSuivant::ventiler(int individu) {
  Tventilation& v = *Ventilation;
  TZylClientDataSet& q = Requete;
  // Balances are taken before any share is written back to the wallets, because GetSolde counts
  // those shares.
  v.SoldeForfait = Forfait->GetSolde();
  v.SoldeTicket = Ticket->GetSolde();
  v.SoldeFrais = Frais->GetSolde();
  v.ForfaitUtilise = Forfait->EstUtiliseForfait();
  v.TicketUtilise = Ticket->EstUtilise();
  v.FraisUtilise = Frais->EstUtilise();
  v.BoursesADeduire = BourseIndiv->NonPayees;
  v.BoursesAVerser = BourseIndiv->Payees;
  // Type 1 caps the deduction, type 2 imposes it, and any other leaves both limits at their
  // defaults.
  if (BourseIndiv->DeductionType == 1) v.PlafondLimite = BourseIndiv->DeductionMontant;
  if (BourseIndiv->DeductionType == 2) v.PlafondImpose = BourseIndiv->DeductionMontant;
  v.Aides = Aides;
  essayer([&] { v.FraisExclus = q.GetSQLInteger(QStringLiteral("select FRAISPAYE from PARAM_BOURSES")) == 1; });
  essayer([&] {
    ouvrir(q, "select PAYE_EXCEDANT from BOURSE_INDIV where individu=:I order by ID", {{"I", individu}});
    v.VerserExcedent = entier(q, "PAYE_EXCEDANT") == 1;
  });
  essayer([&] {
    v.AidesApresBourses = q.GetSQLInteger(QStringLiteral("select AIDES_DEDUIT_APRES_BOURSES from PARAM_BOURSES ")) == 1;
  });
  q.Close();
  // The first to run lowers the debt the second finds. With 305.00 due, 50.00 of aids first leaves
  // 255.00 for scholarships of 262.60; scholarships first place all 262.60.
  if (v.AidesApresBourses) {
    v.VentilerBourses();
    v.VentilerAides();
  } else {
    v.VentilerAides();
    v.VentilerBourses();
  }
  Forfait->BoursesCalcul = v.BoursesForfait;
  Ticket->BoursesCalcul = v.BoursesTicket;
  Frais->BoursesCalcul = v.BoursesFrais;
  Forfait->AidesCalcul = v.GetAidesForfait();
  Ticket->AidesCalcul = v.GetAidesTicket();
  Ticket->AidesTicketRepas = v.AidesTicketRepas;
}
