/*
 * Turns wallets marked for debit into bank debit receipts with their breakdown lines. A run
 * selects the wallets, drops the individuals whose payer data fail the checks, asks for
 * confirmation, then gives each remaining individual one transaction. Within it, a fresh worker
 * per wallet works out the amount, shares it between one or two payers and adds it to receipts
 * held in memory. The shared context carries the settings, the balance calculator, the receipt
 * list and the id source between these workers. Receipts are written once the individual's wallets
 * are done, just before the commit, so one failure undoes that individual and leaves the others.
 */
#include "banking/prelevement_auto.h"
#include "app/data/cdm.h"
#include "app/data/cdm2.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/porte_monnaie.h"
#include "finance/trimestre_an.h"
#include "finance/validation_mouvement.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/iban.h"
#include "foundation/common/messages.h"
#include "foundation/common/text_routines.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "foundation/data/transaction_courante.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/message_exception.h"
#include "platform/base/sql_quote.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/value_conversion.h"
#include <algorithm>
#include <cmath>

namespace {

// Throws when there is no connection, so callers can keep the reference without testing it.
SqlConnection& connexion() {
  SqlConnection* c = GlobalSQLConnection();
  if (!c) throw Error(S("Aucune connexion à la base"));
  return *c;
}

// A null column reads as a zero amount, so the sums and comparisons built on it need no null test
// of their own.
Money money(Statement& st, int i) { return st.isNull(i) ? Money() : st.value(i).value<Money>(); }
QString texte(Statement& st, int i) { return st.isNull(i) ? QString() : st.value(i).toString().trimmed(); }
// Zero counts as absent here, like NULL. It serves the bank and town references, which then reach
// the receipt as NULL instead of a link to row 0.
std::optional<int> entierNonNul(Statement& st, int i) {
  if (st.isNull(i) || st.value(i).toInt() == 0) return std::nullopt;
  return st.value(i).toInt();
}
// Zero is kept, unlike in entierNonNul: GetCompte treats an account column holding 0 and an empty
// one as different criteria.
std::optional<int> entierOpt(Statement& st, int i) {
  if (st.isNull(i)) return std::nullopt;
  return st.value(i).toInt();
}
// A null or unconvertible value gives a null DateTime, which the mandate check and SepaIsNotFirst
// both test with isNull.
DateTime date(Statement& st, int i) {
  if (st.isNull(i)) return DateTime();
  return ValueConversion::dateTimeOf(st.value(i)).value_or(DateTime());
}

QString libellePorteMonnaie(int service, int sousService, int trimestre, int annee) {
  if (Tcdm* c = cdm()) return c->GetLibellePorteMonnaie(service, sousService, trimestre, annee);
  return LibelleServiceVentile(service, sousService, trimestre, annee);
}

}  // namespace

// ---------------------------------------------------------------- payee of two payers

void TIndividuReglementInfoPrelev2::Verifier(bool boursier, bool prelevement) {
  using A = TAnomaliePaiement;
  // The first payer's check reports by throwing, so its exception is held back to let the second
  // payer be checked too. Exceptions of another type still leave the method at once.
  try {
    TIndividuReglementInfo::Verifier(boursier, prelevement);
  } catch (const EPaiementBourse&) {
    // Its anomalies stay; the second payer's follow.
  }
  // A second payer without a share is not checked, since Repartir gives him nothing.
  // ChargerReglementInfo sets TypeRegt to 0, so in a debit run it is the bank account branch that
  // applies.
  if (Pourcentage2 > 0) {
    if (TireBeneficiaire2.trimmed().isEmpty()) {
      AjouterAnomaliePaiement(Anomalies, boursier ? A::Beneficiaire_Bourse_Manquant : A::Responsable_Beneficiaire_Manquant);
    } else if (TypeRegt == 3) {
      AjouterAnomaliePaiement(Anomalies, A::Mode_Manquant);
    } else if (TypeRegt == 0) {
      // The second account goes with the second payer's own BIC.
      const QString bic = BIC;
      // verifierBanque receives just the account number, so the BIC has to be swapped in the
      // member around the call. The first payer's value must come back afterwards, because recu
      // copies it onto his receipt.
      BIC = BIC2;
      verifierBanque(NumeroCompte2);
      BIC = bic;
      if (prelevement) {
        if (RUM2.trimmed().isEmpty()) AjouterAnomaliePaiement(Anomalies, A::RUM_manquant);
        if (DateRUM2.isNull()) AjouterAnomaliePaiement(Anomalies, A::DATE_RUM_manquant);
      }
    }
  }
  // The exception is built from the whole list, which also stays in Anomalies, where
  // TPrelevementIndiv::Verifier picks it up to print one line per anomaly.
  if (!Anomalies.isEmpty()) throw EPaiementBourse::Premiere(Anomalies);
}

// ---------------------------------------------------------------- settlement entries

QString TPrelevement::GetLibelle() const { return libellePorteMonnaie(Service, SousService, Trimestre, Annee); }

Money TPrelevementList::GetTotal() const {
  Money total;
  for (const TPrelevement& e : Entrees) total += e.Montant;
  return total;
}

// ---------------------------------------------------------------- one wallet row

TPrelevementIndiv::TPrelevementIndiv(TContextePrelevement& contexte) : contexte_(contexte) {}
TPrelevementIndiv::~TPrelevementIndiv() = default;

// Replaces Info with the payer data of one individual, and must run before anything that splits or
// records an amount. Throws EPaiementBourse when the individual does not exist; other failures are
// noted as a processing anomaly and rethrown.
void TPrelevementIndiv::ChargerReglementInfo(int individu) {
  Individu = individu;
  Anomalies.clear();
  const bool deux = contexte_.ResponsablePrelev2;
  // The class chosen here is what later tells a two-payer run from a single-payer one, so it
  // follows the general setting and not whether a second payer was found.
  if (deux) Info = std::make_unique<TIndividuReglementInfoPrelev2>();
  else Info = std::make_unique<TIndividuReglementInfo>();
  try {
    // A debit payer with an account pays; otherwise the main guardian.
    bool parPrelev = false;
    // The inner join returns no row when no debit payer is linked, which leaves parPrelev false
    // just as an empty account does.
    if (contexte_.ResponsablePrelev)
      LireTransactionCourante(S("select r.RIB from INDIVIDU i join RESPONSABLE r on i.RESPONSABLE_PRELEV = r.ID where i.ID = ?"),
           {individu}, [&](Statement& st) { parPrelev = parPrelev || !texte(st, 0).isEmpty(); });
    // Columns are read by position. Both variants of the share column fill position 14, so that
    // i.statut stays at 15 whether or not the two-payer setting is on.
    const QString sql =
        S(" Select i.nom, i.prenom, i.badge, i.RUM, i.DATE_RUM, i.sepa_last_prelev,  r.RESPONSABLE, r.TIRE_BENEFICIAIRE, "
          "r.RIB, r.organisme, r.BIC,  v.designation as DesignationDom, v.id as DomID,  o.designation as DesOrganisme, ") +
        (deux ? S(" r.prelevement_taux_pourcent , ") : S(" 0 as prelevement_taux_pourcent, ")) + S(" i.statut ") +
        S(" from INDIVIDU i ") +
        (parPrelev ? S(" left join RESPONSABLE r  on i.responsable_prelev = r.id ")
                   : S(" left join RESPONSABLE r  on i.responsable = r.id ")) +
        S(" left join VILLE v on v.id = r.domiciliation  left join ORGANISME_BANCAIRE o on o.id = r.organisme "
          " where i.id = ?");
    // The guardian, town and bank are left joined, so an individual without them still gives a row
    // with null columns. No row at all means that the individual itself is missing.
    bool trouve = false;
    LireTransactionCourante(sql, {individu}, [&](Statement& st) {
      trouve = true;
      TIndividuReglementInfo& i = *Info;
      i.Individu = individu;
      i.Nom = texte(st, 0);
      i.Prenom = texte(st, 1);
      i.Badge = texte(st, 2);
      i.RUM = texte(st, 3);
      i.DateRUM = date(st, 4);
      i.DateDernierPrelevement = date(st, 5);
      i.NomResponsable = texte(st, 6);
      i.TireBeneficiaire = texte(st, 7);
      i.NumeroCompte = TIBAN::Nettoyer(texte(st, 8));
      i.Organisme = entierNonNul(st, 9);
      i.BIC = texte(st, 10);
      i.DesignationDomiciliation = texte(st, 11);
      i.Domiciliation = entierNonNul(st, 12);
      i.DesignationOrganisme = texte(st, 13);
      if (auto* p2 = dynamic_cast<TIndividuReglementInfoPrelev2*>(&i)) p2->Pourcentage = st.isNull(14) ? 0 : st.value(14).toInt();
      i.Statut = st.isNull(15) ? 0 : st.value(15).toInt();
      // Payment type 0 sends the second payer's check through the account and mandate tests rather
      // than the missing mode anomaly.
      i.TypeRegt = 0;
    });
    if (!trouve) {
      AjouterAnomaliePaiement(Anomalies, TAnomaliePaiement::Individu_Manquant);
      // The list is stored on Info as well, because Verifier prefers Info's anomalies to its own
      // when they are not empty.
      Info->Anomalies = Anomalies;
      throw EPaiementBourse::Premiere(Anomalies);
    }
    if (auto* p2 = dynamic_cast<TIndividuReglementInfoPrelev2*>(Info.get())) {
      if (!parPrelev) p2->Pourcentage = 0;  // the main guardian pays alone
      if (parPrelev)
        LireTransactionCourante(S("select  r.TIRE_BENEFICIAIRE, r.RIB, r.BIC, r.prelevement_taux_pourcent, i.RUM2, i.DATE_RUM2, "
               "r.RESPONSABLE from individu i  left join RESPONSABLE r  on i.responsable_prelev2 = r.id where i.id = ?"),
             {individu}, [&](Statement& st) {
               // The left join returns a row even without a second payer, so absence shows as a
               // null name and a null account. Leaving here keeps Pourcentage2 untouched, and
               // Repartir then charges the first payer alone.
               if (st.isNull(6) && st.isNull(1)) return;  // no second payer
               // The guardian's own name stands in for an empty payee name, so a missing payee is
               // reported only when both are blank.
               p2->TireBeneficiaire2 = texte(st, 0).isEmpty() ? texte(st, 6) : texte(st, 0);
               p2->NumeroCompte2 = TIBAN::Nettoyer(texte(st, 1));
               p2->BIC2 = texte(st, 2);
               p2->Pourcentage2 = st.isNull(3) ? 0 : st.value(3).toInt();
               p2->RUM2 = texte(st, 4);
               p2->DateRUM2 = date(st, 5);
             });
    }
  } catch (const EPaiementBourse&) {
    // Rethrown ahead of the general handler, which would otherwise add a processing error to an
    // anomaly that is already recorded.
    throw;
  } catch (...) {
    AjouterAnomaliePaiement(Anomalies, TAnomaliePaiement::Erreur_Traitement);
    Info->Anomalies = Anomalies;
    throw;
  }
}

// Reloads the payer and turns failures into printable lines for GetAnomalies, returning false
// instead of throwing. It touches neither the calculator nor the receipts, so it can run before an
// individual's transaction exists.
bool TPrelevementIndiv::Verifier(int individu) {
  LignesAnomalies.clear();
  // The lambda reads Anomalies when it is called, not here, so Info's list has to be copied over
  // before the call. Badge and name are padded to 6 and 25 characters to line up in the displayed
  // list.
  auto lignes = [&] {
    const QString nom = Info ? Info->GetNomPrenom() : QString();
    const QString badge = Info ? Info->Badge : QString();
    for (TAnomaliePaiement a : Anomalies)
      LignesAnomalies << PadGauche(badge, 6, QLatin1Char(' ')) + QLatin1Char(' ') + PadDroite(nom, 25, QLatin1Char(' ')) +
                             S(" :") + NomAnomaliePaiement(a);
  };
  try {
    ChargerReglementInfo(individu);
    // The first argument selects the guardian wording for a missing payee rather than the
    // scholarship one; the second asks for the mandate number and date as well.
    Info->Verifier(false, true);
    return true;
  } catch (const EPaiementBourse&) {
    if (Info && !Info->Anomalies.isEmpty()) Anomalies = Info->Anomalies;
    lignes();
    return false;
  } catch (const std::exception&) {
    lignes();
    return false;
  }
}

// An amount already taken wins. Otherwise the debt is capped by the tariff: 50 due with a tariff
// of 30 gives 30, and with either of them at zero the result is zero.
Money TPrelevementIndiv::GetMontant() const {
  if (MontantPreleve != Money()) return MontantPreleve;
  if (MontantDu > Money() && MontantTarif != Money()) return std::min(MontantDu, MontantTarif);
  return Money();
}

// Adds up the tariff rows for a regime and flat-rate or ticket kind. A failed read gives zero,
// which both callers treat as nothing to debit.
Money TPrelevementIndiv::Tarif(int regime, int forfaitTicket) const {
  Money total;
  try {
    // A column name cannot be a bound parameter, so it is built from the term. Clamping limits it
    // to PRELEVEMENT1 to PRELEVEMENT3: term 0 reads the first column and term 4 the third.
    const QString colonne = S("PRELEVEMENT") + QString::number(std::clamp(contexte_.Trimestre, 1, 3));
    LireTransactionCourante(S("select ") + colonne + S(" from TARIF where REGIME = ? and FORFAIT_TICKET = ?"), {regime, forfaitTicket},
         [&](Statement& st) { total += money(st, 0); });
  } catch (const std::exception&) {
    return Money();
  }
  return total;
}

// Net cost of the passages in a period, aid deducted. Service 4 is dated by the reserved meal and
// service 1 by the passage day; refused passages are left out unless forced. A failed query yields
// zero, hence no debit.
Money TPrelevementIndiv::Consommes(int individu, DateTime debut, DateTime fin) const {
  Money total;
  try {
    const QVariant d = QVariant::fromValue(debut.datePart());
    // The upper bound is the day after, compared with a strict less-than. For a period ending 31
    // March it is 1 April at midnight, so a passage at noon on the 31st still counts.
    const QVariant f = QVariant::fromValue(fin.datePart().addDays(1));
    LireTransactionCourante(S("select coalesce(sum(coalesce(P.montant, 0) - coalesce(P.AIDE, 0)), 0) as montant from PASSAGE P "
           " where ((p.service = 4 and p.DATE_REPAS_RESA >= ? and p.DATE_REPAS_RESA < ?)"
           " or (p.service = 1 and p.JOUR >= ? and p.JOUR < ?))"
           " and p.individu = ? and p.montant is not null and (p.refus = 0 or p.forced = 1)"),
         {d, f, d, f, individu}, [&](Statement& st) { total = money(st, 0); });
  } catch (const std::exception&) {
    return Money();
  }
  return total;
}

// Tests a balance against the run's limit. Debts are negative: with operator 0 and a limit of -10,
// a balance of -12 qualifies and one of -8 does not. An unknown operator qualifies nobody.
bool TPrelevementIndiv::CompareSolde(Money solde) const {
  const Money l = contexte_.Limite;
  switch (contexte_.Operateur) {
    case 0: return solde < l;
    case 1: return solde > l;
    case 2: return solde <= l;
    case 3: return solde >= l;
    case 4: return solde == l;
  }
  return false;
}

// Returns 1 when the last debit is less than 13 whole months old, and 0 when it is older or there
// was none.
int TPrelevementIndiv::SepaIsNotFirst(DateTime dernier, DateTime date) {
  if (dernier.isNull()) return 0;
  // Whole months from the last debit to the day.
  const QDate a = dernier.toQDate(), b = date.toQDate();
  // Calendar months are counted first, then one is removed if the day has not been reached. From
  // 15 January 2023 to 14 February 2024 gives 13 - 1 = 12, so 1; one day later gives 13, so 0.
  int mois = (b.year() - a.year()) * 12 + (b.month() - a.month());
  if (b.day() < a.day()) --mois;
  return mois < 13 ? 1 : 0;
}

// Looks in the register for an earlier debit of the same wallet and period, and adds a message for
// the final report when it finds one. The caller must then stop without debiting.
bool TPrelevementIndiv::dejaPreleve(const TRegistrePrelevement& r, const QString& libelle) const {
  int n = 0;
  // Mode 1 covers dates, so two periods clash when each starts before the other ends. With 1 to 15
  // March recorded, 10 to 31 March is blocked and 16 to 31 March passes. A row of another mode
  // blocks the whole term.
  if (r.ModeCalcul == 1)
    LireTransactionCourante(S("select count(*) from PRELEVEMENT_GENERE where PORTE_MONNAIE = ? and ((MODE_CALCUL = 1 and DEBUT <= ? and "
           "FIN >= ?) or (MODE_CALCUL <> 1 and ANNEE = ? and TRIMESTRE = ?))"),
         {r.PorteMonnaie, QVariant::fromValue(r.Fin.datePart()), QVariant::fromValue(r.Debut.datePart()), r.Annee,
          r.Trimestre},
         [&](Statement& st) { n = st.value(0).toInt(); });
  else
    LireTransactionCourante(S("select count(*) from PRELEVEMENT_GENERE where PORTE_MONNAIE = ? and ANNEE = ? and TRIMESTRE = ?"),
         {r.PorteMonnaie, r.Annee, r.Trimestre}, [&](Statement& st) { n = st.value(0).toInt(); });
  if (n == 0) return false;
  // These messages are dropped again by preleverIndividu if the individual is rolled back.
  if (contexte_.DejaPreleves)
    *contexte_.DejaPreleves << PadDroite(Info ? Info->GetNomPrenom().left(25) : QString(), 25, QLatin1Char(' ')) +
                                   S(" - ") + libelle + S(" : déjà prélevé pour cette période");
  return true;
}

// Debits the flat-rate wallet in one of two ways. Unless prelevMtFixe is 1, the debt is capped by
// the tariff and the register allows one debit per term. With 1, a fraction of the debt is taken
// and no register row is made.
void TPrelevementIndiv::PrelevementForfait(int individu, int regime, int prelevMtFixe, int porteMonnaie) {
  Individu = individu;
  Service = 1;
  SousService = 1;
  ChargerReglementInfo(individu);
  TCalculSoldes& calcul = *contexte_.Calcul;
  Money montant;
  std::optional<TRegistrePrelevement> registre;
  if (prelevMtFixe != 1) {
    TRegistrePrelevement r{porteMonnaie, 2, contexte_.Annee, contexte_.Trimestre, {}, {}};
    if (dejaPreleve(r, S("Restauration Forfait"))) return;
    MontantTarif = Tarif(regime, 1);
    // Without a tariff for the regime nothing is debited, whatever the debt.
    if (MontantTarif <= Money()) return;
    // The wallet must be read after this calculation, since the calculator is shared by the
    // individual's rows and holds the balances of its latest one.
    calcul.CalculSoldeIndividu(individu);
    TPorteMonnaie* pm = calcul.GetPorteMonnaieForfait();
    // Balances are negative when money is owed, hence the change of sign. A missing wallet counts
    // as no debt.
    MontantDu = pm ? -pm->GetSolde() : Money();
    if (MontantDu <= Money()) return;
    montant = std::min(MontantDu, MontantTarif);
    registre = r;
  } else {
    calcul.CalculSoldeIndividu(individu);
    TPorteMonnaie* pm = calcul.GetPorteMonnaieForfait();
    if (!pm) return;
    // When older terms are in debt and the option is on, the other method takes over entirely: it
    // computes the amount and records it, so nothing may be recorded here as well.
    if (contexte_.AncienneCreance && pm->SoldeAnterieur < Money()) {
      prelevementForfaitAncienneCreance(individu);
      return;
    }
    const Money s = pm->GetSolde();
    if (s >= Money()) return;
    MontantDu = -s;
    // Each stage takes its share of what remains. A debt of 90 gives 90 / 3 = 30 at stage 0, then
    // 60 / 2 = 30 at stage 1, and the last 30 in full at any later stage.
    const int diviseur = NumPrelevForfait == 0 ? 3 : NumPrelevForfait == 1 ? 2 : 1;
    montant = ArrondiMonetaire(MontantExact::produit(-s, 1, diviseur));
  }
  MontantPreleve = montant;
  if (montant == Money()) return;
  TPorteMonnaie* pm = calcul.GetPorteMonnaieForfait();
  // The calculator's wallet is preferred and the selected row's is the fallback. The register row
  // takes the same id as the breakdown line.
  const int id = pm && pm->Id != 0 ? pm->Id : porteMonnaie;
  if (registre) registre->PorteMonnaie = id;
  // The register row travels through this member because Repartir may record one or two parts. The
  // reset after the call keeps an unused row from being attached to a later debit.
  registreEnAttente_ = registre;
  Repartir(id, 1, nullptr, QString(), 1, montant);
  registreEnAttente_.reset();
}

// Debits the ticket wallet from its balance, from the meals consumed or from a tariff. A positive
// target balance overrides prelevMtFixe; otherwise 2 means balance, 0 consumption and 1 tariff.
// Another value leaves the amount at zero and nothing is recorded.
void TPrelevementIndiv::PrelevementTicket(int individu, int regime, int prelevMtFixe, DateTime debut, DateTime fin,
                                          int porteMonnaie) {
  Individu = individu;
  Service = 1;
  SousService = 2;
  ChargerReglementInfo(individu);
  TCalculSoldes& calcul = *contexte_.Calcul;
  const Money cible = SoldeTicketEgal;
  Money montant;
  std::optional<TRegistrePrelevement> registre;
  if (cible > Money() || prelevMtFixe == 2) {
    calcul.CalculSoldeIndividu(individu, true);
    TPorteMonnaie* pm = calcul.GetPorteMonnaieTicket();
    if (!pm) return;
    const Money s = pm->GetSolde();
    // A target balance replaces the limit test: being below the target is enough. Without a
    // target, the limit applies only if it was switched on.
    const bool limite = cible > Money() ? s < cible : !contexte_.LimiteActive || CompareSolde(s);
    if (!limite) return;
    if (contexte_.AncienneCreance && pm->SoldeAnterieur < Money()) {
      prelevementTicketAncienneCreance(individu);
      return;
    }
    // Clearing the debt and reaching the target are added. With a target of 20, a balance of -5
    // gives 5 + 20 = 25 and a balance of 8 gives -8 + 20 = 12.
    montant = -s;
    if (cible > Money()) montant += cible;
  } else if (prelevMtFixe == 0) {
    // Mode 1 records the dates, so that a later run can detect an overlapping period. The tariff
    // branch records mode 3 without dates and counts for the term.
    TRegistrePrelevement r{porteMonnaie, 1, contexte_.Annee, contexte_.Trimestre, debut, fin};
    if (dejaPreleve(r, S("Restauration Ticket"))) return;
    montant = Consommes(individu, debut, fin);
    registre = r;
  } else if (prelevMtFixe == 1) {
    TRegistrePrelevement r{porteMonnaie, 3, contexte_.Annee, contexte_.Trimestre, {}, {}};
    if (dejaPreleve(r, S("Restauration Ticket"))) return;
    MontantTarif = Tarif(regime, 2);
    montant = MontantTarif;
    registre = r;
  }
  // Also stops a wallet in credit that passed the limit test: a balance of 15 without a target
  // gives -15 here.
  if (montant <= Money()) return;
  MontantPreleve = montant;
  registreEnAttente_ = registre;
  Repartir(porteMonnaie, 1, nullptr, QString(), 2, montant);
  registreEnAttente_.reset();
}

// Debits the unpaid products. The payer must be loaded first because Info is handed to the module
// that distributes the amounts. Produits collects the transfers and the debits alike for the
// result list.
void TPrelevementIndiv::PrelevementProduits(int individu) {
  Individu = individu;
  Service = 2;
  SousService = 0;
  ChargerReglementInfo(individu);
  TCDM2* central = CDM2();
  if (!central) throw Error(S("Module central non créé"));
  // The credit given to no product first pays the unpaid products, as its
  // own transfer (type 9): the bank debits only what is still owed.
  for (auto& m : central->RepartirMontantProduits(individu, 9, Money(), true, true, Info.get()))
    Produits.push_back(std::move(m));
  TCalculSoldes& calcul = *contexte_.Calcul;
  // The balance is calculated after the transfer of unassigned credit, and the unpaid products are
  // listed after that; both steps depend on this order.
  calcul.CalculSoldeIndividu(individu);
  TPorteMonnaie* pm = calcul.GetPorteMonnaieFrais();
  const Money montant = pm ? -pm->GetSolde() : Money();
  if (montant <= Money()) return;
  // Spread only when it pays every unpaid product, or the only one.
  Money du;
  int nombre = 0;
  // Only active product lines with a negative balance count as owed; the line holding unassigned
  // credit is left out.
  for (const auto& ligne : central->ListePMFraisDetail(individu, false))
    if (ligne->Actif && !ligne->NonAffecte && ligne->Solde() < Money()) {
      du += ligne->Solde().abs();
      ++nombre;
    }
  // With 30 and 20 owed but only 40 to debit, 40 is less than 50 over two products, so nothing is
  // taken. A single product owing 50 would be debited the 40.
  if (du <= Money() || (montant < du && nombre != 1)) return;
  const auto entrees = central->RepartirMontantProduits(individu, 1, montant, false, false, Info.get());
  for (const auto& e : entrees) {
    Repartir(e->PorteMonnaie, 2, e.get(), QString(), 0, e->Montant);
    MontantPreleve += e->Montant;
  }
  // Produits outlives this local list and is read by preleverIndividu after the method returns, so
  // it receives copies.
  for (const auto& e : entrees) Produits.push_back(TMouvementProduit::CloneMouvement(*e));
}

// Debits the stored closing balance for services other than meals and products. It uses neither
// the calculator nor the register; a missing wallet leaves the balance at zero and nothing is
// recorded.
void TPrelevementIndiv::PrelevementSolde(int individu, int service, int porteMonnaie) {
  Individu = individu;
  Service = service;
  SousService = 0;
  ChargerReglementInfo(individu);
  Money solde;
  LireTransactionCourante(S("select SOLDECLOTURER from PORTE_MONNAIE where ID = ?"), {porteMonnaie},
       [&](Statement& st) { solde = money(st, 0); });
  const Money montant = -solde;
  if (montant <= Money()) return;
  MontantPreleve = montant;
  Repartir(porteMonnaie, service, nullptr, QString(), 0, montant);
}

// Settles old flat-rate debts from the oldest term on, then the current one, within a budget. With
// stage 2, a total of -100 and closed balances of -30 and -70, it takes 30, then 70 - 30 = 40,
// then the last 30.
void TPrelevementIndiv::prelevementForfaitAncienneCreance(int individu) {
  TCalculSoldes& calcul = *contexte_.Calcul;
  calcul.CalculSoldeIndividu(individu);
  TPorteMonnaie* pm = calcul.GetPorteMonnaieForfait();
  const Money s = pm ? pm->GetSolde() : Money();
  const int diviseur = NumPrelevForfait == 0 ? 3 : NumPrelevForfait == 1 ? 2 : 1;
  // The budget r is the same fraction of the total debt as in PrelevementForfait. At stage 0 a
  // total of -100 gives 33.33, so the first old term takes 30 and the second the remaining 3.33.
  Money r = s < Money() ? ArrondiMonetaire(MontantExact::produit(-s, 1, diviseur)) : Money();
  Money c;
  TPrelevementList liste;
  TTrimestreAn trimestre(nullptr, contexte_.Annee, contexte_.Trimestre);
  // Oldest first is required: each closed balance is treated as including the earlier ones, so
  // what has already been taken is added back before deciding what a term still owes.
  LireTransactionCourante(S("select SOLDECLOTURER, ID, trimestre, annee from PORTE_MONNAIE where individu = ? and service = 1 and "
         "sous_service = 1 and ISCLOTURER = 1 and SOLDECLOTURER < 0 order by annee, trimestre"),
       {individu}, [&](Statement& st) {
         const Money f = ArrondiInferieur(money(st, 0)) + c;
         if (f < Money() && r > Money()) {
           const Money a = std::min(r, -ArrondiInferieur(f));
           TPrelevement e;
           e.PorteMonnaie = st.value(1).toInt();
           e.Montant = a;
           e.Service = 1;
           e.SousService = 1;
           e.Trimestre = st.value(2).toInt();
           e.Annee = st.value(3).toInt();
           // The term's distance from the current one, which GetCompte uses to choose the account
           // for old debts.
           e.Position = trimestre.CompareTrimestreAnnee(e.Annee, e.Trimestre);
           liste.Entrees.push_back(e);
           r -= a;
           c += a;
         }
       });
  // What the whole balance still owes once the older terms are served. It goes to the current term
  // with position 0, within what is left of the budget.
  const Money t = c + s;
  if (t < Money()) {
    const Money a = std::min(r, -t);
    if (a > Money()) {
      TPrelevement e{pm ? pm->Id : 0, a, 1, 1, contexte_.Trimestre, contexte_.Annee, 0};
      liste.Entrees.push_back(e);
      c += a;
    }
  }
  MontantPreleve = c;
  if (c > Money()) EnregistrerListe(liste);
}

// Settles old ticket debts with no budget. Closed balances of -10 and -25 give 10, then 25 - 10 =
// 15; if the total is -32 of which -25 is earlier, the current term adds 7, for 32 in all.
void TPrelevementIndiv::prelevementTicketAncienneCreance(int individu) {
  TCalculSoldes& calcul = *contexte_.Calcul;
  calcul.CalculSoldeIndividu(individu);
  TPorteMonnaie* pm = calcul.GetPorteMonnaieTicket();
  Money c;
  TPrelevementList liste;
  TTrimestreAn trimestre(nullptr, contexte_.Annee, contexte_.Trimestre);
  LireTransactionCourante(S("select SOLDECLOTURER, ID, trimestre, annee from PORTE_MONNAIE where individu = ? and service = 1 and "
         "sous_service = 2 and ISCLOTURER = 1 and SOLDECLOTURER < 0 order by annee, trimestre"),
       {individu}, [&](Statement& st) {
         const Money f = ArrondiInferieur(money(st, 0)) + c;
         if (f < Money()) {
           TPrelevement e;
           e.PorteMonnaie = st.value(1).toInt();
           e.Montant = -ArrondiInferieur(f);
           e.Service = 1;
           e.SousService = 2;
           e.Trimestre = st.value(2).toInt();
           e.Annee = st.value(3).toInt();
           e.Position = trimestre.CompareTrimestreAnnee(e.Annee, e.Trimestre);
           liste.Entrees.push_back(e);
           c += e.Montant;
         }
       });
  if (pm) {
    // The balance includes the earlier terms, which the loop has handled from their own wallets,
    // so they are taken out to leave the current term's part.
    const Money t = pm->GetSolde() - pm->SoldeAnterieur;
    // The cents are debited too (they used to be dropped).
    if (t < Money()) {
      TPrelevement e{pm->Id, -t, 1, 2, contexte_.Trimestre, contexte_.Annee, 0};
      liste.Entrees.push_back(e);
      c += -t;
    }
  }
  MontantPreleve = c;
  // Skipped when nothing was taken, because EnregistrerListe would otherwise create a receipt
  // without debt lines and could charge the fee on it.
  if (c > Money()) EnregistrerListe(liste);
}

// ---------------------------------------------------------------- split and write

void TPrelevementIndiv::Repartir(int porteMonnaie, int service, const TMouvementProduit* produit,
                                 const QString& libelle, int sousService, Money montant) {
  // Null when Info describes a single payer, who is then charged the full amount.
  const auto* deux = DeuxPayeurs();
  if (!deux) {
    EnregistrerPrelevement(porteMonnaie, service, 1, produit, libelle, sousService, montant);
    return;
  }
  const int p1 = deux->GetPourcentage();
  const int p2 = deux->GetPourcentage2();
  // Without a second payer's share (none named, or his share unset) the
  // first payer's share has no complement: he pays the whole debit.
  if (p2 <= 0) {
    EnregistrerPrelevement(porteMonnaie, service, 1, produit, libelle, sousService, montant);
    return;
  }
  Money part1;
  // For instance, shares of 1 and 2 on 100.00 give the first payer 100 x 1 / 3 = 33.33. A first
  // share of 0 leaves part1 at zero, so the second payer takes everything.
  if (p1 > 0 && p1 + p2 != 100) {
    // Shares that do not make 100 are taken as proportions of their sum.
    part1 = ArrondiMonetaire(MontantExact::produit(montant, p1, p1 + p2));
  } else if (p1 > 0) {
    part1 = ArrondiMonetaire(MontantExact::produit(montant, p1, 100));
  }
  if (p1 > 0 && part1 > Money()) EnregistrerPrelevement(porteMonnaie, service, 1, produit, libelle, sousService, part1);
  // The second part is the remainder and not a second rounding, so the two always add up to the
  // amount: 100.00 - 33.33 = 66.67.
  if (p2 > 0 && montant - part1 > Money())
    EnregistrerPrelevement(porteMonnaie, service, 2, produit, libelle, sousService, montant - part1);
}

// Finds the receipt to add to, or creates it, so that several wallets of one individual end in one
// debit per account. The reference points into a vector and becomes invalid when another receipt
// is created, so callers finish with it before asking again.
TRecuPrelevement& TPrelevementIndiv::recu(int payeur, bool parIndividuSeul) {
  const TIndividuReglementInfo& i = *Info;
  const auto* deux = DeuxPayeurs();
  const bool second = payeur == 2 && deux;
  const QString compte = second ? deux->NumeroCompte2 : i.NumeroCompte;
  std::vector<TRecuPrelevement>& recus = *contexte_.Recus;
  // Accounts are compared without regard to case, and two payers with the same account share a
  // receipt. With parIndividuSeul the individual's first receipt is taken whatever its account.
  for (TRecuPrelevement& r : recus)
    if (r.Individu == Individu && (parIndividuSeul || r.Compte.compare(compte, Qt::CaseInsensitive) == 0)) return r;
  TRecuPrelevement r;
  r.Id = contexte_.NouvelId(S("FINANCES"));
  r.Individu = Individu;
  r.NomPrenom = i.GetNomPrenom().left(60);
  bool ok = false;
  // A badge that is not a number is left unset and written as NULL.
  const qint64 badge = i.Badge.toLongLong(&ok);
  if (ok) r.Badge = badge;
  r.Tire = (second ? deux->TireBeneficiaire2 : i.GetBeneficiaire()).left(30);
  // The receipt's own payer's account, BIC and mandate.
  if (!compte.isEmpty()) {
    r.Compte = compte.left(34);
    r.Rum = second && !i.RUM2.trimmed().isEmpty() ? i.RUM2 : i.RUM;
    const QString bic = second ? deux->BIC2 : i.BIC;
    if (!bic.isEmpty()) r.Bic = bic.left(11);
  }
  r.Compensation = i.Domiciliation;
  r.Organisme = i.Organisme;
  // The last debit date belongs to the individual, so both payers' receipts get the same
  // indicator.
  r.SepaIsNotFirst = SepaIsNotFirst(i.DateDernierPrelevement, contexte_.Date);
  recus.push_back(r);
  return recus.back();
}

// Adds the fixed fee to a receipt at most once, however many wallets feed it; the set of receipt
// ids remembers which have been charged. A zero fee adds nothing.
void TPrelevementIndiv::ajouterFrais(TRecuPrelevement& r) {
  if (contexte_.Frais <= Money() || contexte_.RecusAvecFrais.contains(r.Id)) return;
  TCDMMonnaie& monnaie = *contexte_.Calcul->CDMMonnaie();
  const int pm = monnaie.GetIDPorteMonnaie(Individu, 2, contexte_.Annee);
  const int detail = monnaie.AjouterFraisIndividu(Individu, pm, contexte_.Frais, contexte_.FraisId);
  // The fee is itself a product owed by the individual. Remembering its id stops a later products
  // row from debiting it again and keeps it out of the result lines.
  contexte_.DetailsFrais.insert(detail);
  TLignePrelevementAuto l;
  l.Id = contexte_.NouvelId(S("VENTILATION"));
  l.PorteMonnaie = pm;
  l.Montant = contexte_.Frais;
  l.Libelle = S("Produits") + S(" - ") + S("Frais fixe prélèvement");
  l.PMFraisDetail = detail;
  // Marks the line so that the final count of breakdown lines excludes it.
  l.Frais = true;
  r.Lignes << l;
  r.Montant += contexte_.Frais;
  r.AvecFrais = true;
  contexte_.RecusAvecFrais.insert(r.Id);
}

// Adds one payer's part to his receipt in memory, with its breakdown line and account. The receipt
// total grows with each line, which keeps the two equal.
void TPrelevementIndiv::EnregistrerPrelevement(int porteMonnaie, int service, int payeur,
                                               const TMouvementProduit* produit, const QString& libelle,
                                               int sousService, Money montant) {
  if (produit && contexte_.DetailsFrais.contains(produit->PMFraisDetail)) return;
  const int frais = produit ? produit->Frais : 0;
  // Position 0 is the current term, the same value the old-debt methods give to their current
  // entry.
  const int compte = ChercherCompte(porteMonnaie, service, sousService, 0, frais);
  TRecuPrelevement& r = recu(payeur, false);
  r.Montant += montant;
  TLignePrelevementAuto l;
  l.Id = contexte_.NouvelId(S("VENTILATION"));
  l.PorteMonnaie = porteMonnaie;
  l.Montant = montant;
  l.Libelle = (!libelle.isEmpty() ? libelle
                                  : libellePorteMonnaie(service, sousService, contexte_.Trimestre, contexte_.Annee))
                  .left(150);
  if (compte > 0) l.Compte = compte;
  // Lines of service 2 must name the product detail. When no product was passed or it has no
  // detail, one is looked up from the wallet.
  if (service == 2)
    l.PMFraisDetail = produit && produit->PMFraisDetail != 0
                          ? produit->PMFraisDetail
                          : contexte_.Calcul->CDMMonnaie()->GetIDPMFraisDetail(0, porteMonnaie);
  r.Lignes << l;
  DernierRecu = r.Id;
  DerniereLigne = l.Id;
  // The first part recorded takes the register row and empties the pending slot, so a debit split
  // between two payers is registered once.
  if (registreEnAttente_) {
    r.Registre << *registreEnAttente_;
    registreEnAttente_.reset();
  }
  // The receipt reference is still valid here, because adding the fee creates no receipt.
  ajouterFrais(r);
}

// Puts old and current terms on a single receipt, one line per wallet, without splitting between
// payers. Each line takes the account of its own term, and no register row is written.
void TPrelevementIndiv::EnregistrerListe(const TPrelevementList& liste) {
  TRecuPrelevement& r = recu(1, true);
  for (const TPrelevement& e : liste.Entrees) {
    TLignePrelevementAuto l;
    l.Id = contexte_.NouvelId(S("VENTILATION"));
    l.PorteMonnaie = e.PorteMonnaie;
    l.Montant = e.Montant;
    l.Libelle = e.GetLibelle().left(150);
    const int compte = GetCompte(e.Service, e.SousService, e.Position, 0);
    if (compte > 0) l.Compte = compte;
    r.Lignes << l;
    r.Montant += e.Montant;
    DerniereLigne = l.Id;
  }
  DernierRecu = r.Id;
  ajouterFrais(r);
}

// Picks the most specific account and returns 0 for none, which leaves the line's account unset.
// Services other than 1 and 2 have no rule here, and neither does a set of accounts without any
// service.
int TPrelevementIndiv::GetCompte(int service, int sousService, int q, int frais) const {
  if (!contexte_.ComptesParService) return 0;
  using C = TContextePrelevement::Compte;
  const std::optional<int> statut = Info ? std::optional<int>(Info->Statut) : std::nullopt;
  auto chercher = [&](auto&& accepte) {
    // Accounts were loaded in id order, so the lowest id wins when several match.
    for (const C& c : contexte_.Comptes)
      if (accepte(c)) return c.Id;
    return 0;
  };
  // A missing criterion does not mean anything goes: the account's column must then be empty too.
  // This lets a general account serve as a fallback without a specific one being taken by chance.
  auto egal = [](const std::optional<int>& colonne, const std::optional<int>& valeur) {
    return valeur ? colonne && *colonne == *valeur : !colonne.has_value();
  };
  if (service == 1) {
    const std::optional<int> tq = q;
    // The order is the priority: status and term, term alone, status alone, then neither. For
    // status 3 and term 0, an account set for term 0 with no status beats one set for status 3
    // with no term.
    for (auto [s, t] : {std::pair{statut, tq}, std::pair{std::optional<int>(), tq}, std::pair{statut, std::optional<int>()},
                        std::pair{std::optional<int>(), std::optional<int>()}}) {
      const std::optional<int> st = s, tr = t;  // a structured binding is not captured by every compiler
      const int id = chercher([&](const C& c) {
        return c.Service == 1 && c.SousService == sousService && egal(c.Statut, st) && egal(c.Trimestre, tr);
      });
      if (id) return id;
    }
    return 0;
  }
  if (service == 2) {
    // A product without a fee type looks for accounts whose FRAIS column is empty. The fee type is
    // never relaxed; only the status is.
    const std::optional<int> f = frais ? std::optional<int>(frais) : std::nullopt;
    for (auto s : {statut, std::optional<int>()}) {
      const int id = chercher([&](const C& c) { return c.Service == 2 && egal(c.Frais, f) && egal(c.Statut, s); });
      if (id) return id;
    }
  }
  return 0;
}

// Remembers the account found for a wallet and falls back on it when a later search fails. The
// memory belongs to this object, and preleverIndividu creates one per wallet row.
int TPrelevementIndiv::ChercherCompte(int porteMonnaie, int service, int sousService, int q, int frais) {
  const int id = GetCompte(service, sousService, q, frais);
  if (id) comptesParPorteMonnaie_[porteMonnaie] = id;
  return id ? id : comptesParPorteMonnaie_.value(porteMonnaie, 0);
}

// ---------------------------------------------------------------- the run

namespace {

const QString kCaption = QStringLiteral("Prélèvements");

}  // namespace

// One selected wallet, copied out of the dataset. Rows of the same individual have to stay next to
// each other, as Executer cuts the list into groups by comparing neighbours.
struct TPrelevementAuto::Ligne {
  int Individu = 0;
  QString Nom;
  int Regime = 0;
  int Service = 0;
  int SousService = 0;
  int PorteMonnaie = 0;
  int PrelevMtFixe = 0;
};

TPrelevementAuto::TPrelevementAuto(ServicesPrelevement services) : services_(std::move(services)) {}
TPrelevementAuto::~TPrelevementAuto() = default;

// To be called before Executer, which copies AncienneCreance into the context. It also makes sure
// that movement type 9 exists, since PrelevementProduits uses it for transfers of unassigned
// credit.
void TPrelevementAuto::Initialiser() {
  int n = 0;
  LireTransactionCourante(S("select count(id) as N from TYPE_FINANCE where ID = ?"), {9}, [&](Statement& st) { n = st.value(0).toInt(); });
  if (n == 0) ExecuterTransactionCourante(S("insert into TYPE_FINANCE (id, designation) values (?, ?)"), {9, S("Virement produit non affecté")});
  AncienneCreance = false;
  // A failed read of the option switches the old-debt handling off instead of stopping the
  // start-up.
  try {
    LireTransactionCourante(S("select On_Ancienne_Creance from PARAM_APPLI"), {},
         [&](Statement& st) { AncienneCreance = !st.isNull(0) && st.value(0).toInt() == 1; });
  } catch (const std::exception&) {
    AncienneCreance = false;
  }
}

// Builds the wallet query from the chosen services. The condition on pm.prelevement removes
// individuals without a wallet despite the left join. The year and term parameters appear only
// when a chosen service needs them.
QString TPrelevementAuto::RequeteSelection(const TChoixPrelevement& choix) const {
  // INDIVIDU keeps its name: the selection frames' conditions name it.
  QString sql = S(" select INDIVIDU.Id as individu, INDIVIDU.nom, INDIVIDU.prenom, INDIVIDU.regime, pm.service, "
                  "pm.sous_service, PM.id as PMID, pm.PRELEV_MT_FIXE from INDIVIDU  left join PORTE_MONNAIE pm on "
                  "pm.INDIVIDU = INDIVIDU.id  where  pm.prelevement = 1 ");
  QStringList services;
  if (choix.Forfait || choix.Ticket)
    services << S(" (pm.service = 1 and pm.annee = :ANNEE and pm.trimestre = :TRIMESTRE and pm.sous_service in (") +
                    (choix.Forfait && choix.Ticket ? S("2,1") : choix.Ticket ? S("2") : S("1")) + S("))");
  if (choix.Produits) services << S("(pm.service=2 and pm.annee = :ANNEE)");
  // These services are filtered on debt at once because PrelevementSolde uses that same stored
  // balance; the others have theirs calculated later.
  if (choix.Cafeteria) services << S("(pm.service=5 and pm.soldecloturer < 0)");
  if (choix.Photocopie) services << S("(pm.service=7 and pm.soldecloturer < 0)");
  if (!services.isEmpty()) sql += S(" and (") + services.join(S(" or ")) + S(")");
  if (!choix.Condition.trimmed().isEmpty()) sql += S(" and ") + choix.Condition;
  // The grouping by individual depends on this order. Within a group the higher service numbers
  // come first, so products are handled before meals.
  return sql + S(" order by individu, service desc");
}

// Returns the debit payment mode and creates it if absent. A failed creation is logged in detail
// and reported to the caller with a plain message.
int TPrelevementAuto::modePrelevement() {
  int mode = 0;
  LireTransactionCourante(S("select ID from MODE_REGLEMENT where upper(DESIGNATION) = ?"), {S("<PRELEVEMENT>")},
       [&](Statement& st) { if (!mode) mode = st.value(0).toInt(); });
  if (mode) return mode;
  try {
    LireTransactionCourante(S("select gen_id(MODE_REGLEMENT, 1) from rdb$database"), {}, [&](Statement& st) { mode = st.value(0).toInt(); });
    ExecuterTransactionCourante(S("insert into MODE_REGLEMENT (ID, DESIGNATION, TYPE_REGT) values (?, ?, 0)"), {mode, S("<PRELEVEMENT>")});
  } catch (const std::exception& e) {
    LogMessage(S("Prélèvements, mode de règlement : ") + MessageException(e), true, 1);
    throw Error(S("Impossible de créer le mode \"PRELEVEMENT\""));
  }
  return mode;
}

// Returns the product that stands for the fixed fee, creating it if needed. The amount is stored
// only on creation; the fee charged in a run comes from the context.
int TPrelevementAuto::fraisFixe(Money montant) {
  int id = 0;
  LireTransactionCourante(S("select ID from FRAIS where DESIGNATION = ?"), {S("Frais fixe prélèvement")},
       [&](Statement& st) { if (!id) id = st.value(0).toInt(); });
  if (id) return id;
  LireTransactionCourante(S("select gen_id(FRAIS, 1) from rdb$database"), {}, [&](Statement& st) { id = st.value(0).toInt(); });
  ExecuterTransactionCourante(S("insert into FRAIS (ID, DESIGNATION, MONTANT, DEDUCTION_BOURSE, DATE_FRAIS) values (?, ?, ?, 0, ?)"),
           {id, S("Frais fixe prélèvement"), QVariant::fromValue(montant), QVariant::fromValue(DateTime::now())});
  return id;
}

// Gives the extra line naming both payers, or nothing when one of them bears the whole debit. The
// percentages are shown as recorded, even when they do not make 100.
QString TPrelevementAuto::LigneRepartition(const TPrelevementIndiv& p) {
  const auto* deux = p.DeuxPayeurs();
  if (!deux) return QString();
  const int p1 = deux->GetPourcentage();
  if (p1 == 0 || p1 == 100 || deux->GetPourcentage2() <= 0) return QString();
  return S("\r") + S("   - Réparti sur 2 responsables : ") + deux->GetBeneficiaire() + S(" : ") + QString::number(p1) +
         S(" % - ") + deux->TireBeneficiaire2 + S(" : ") + QString::number(deux->GetPourcentage2()) + S(" %");
}

// Builds one padded result line. For services other than meals, a label from the central module
// replaces the built-in name when it is not blank.
QString TPrelevementAuto::LigneResultat(const TPrelevementIndiv& p, const QString& nomPrenom, Money montant) {
  QString libelle;
  if (p.Service == 1) libelle = S("Restauration ") + (p.SousService == 2 ? S("Ticket") : S("Forfait"));
  else {
    switch (p.Service) {
      case 2: libelle = S("Produits"); break;
      case 5: libelle = S("Cafétéria"); break;
      case 7: libelle = S("Photocopies"); break;
      default: libelle = S("Service ") + QString::number(p.Service);
    }
    if (Tcdm* c = cdm()) {
      const QString l = c->GetLibellePorteMonnaie(p.Service, 0, 0, 0).trimmed();
      if (!l.isEmpty()) libelle = l;
    }
  }
  return PadDroite(nomPrenom.left(25), 25, QLatin1Char(' ')) + S(" - ") + PadDroite(libelle, 20, QLatin1Char(' ')) +
         S(" = ") + PadDroite(MontantToStr(montant), 7, QLatin1Char(' ')) + S(" €") + LigneRepartition(p);
}

// Type 9 entries are marked as transfers, since they move credit the individual already has and
// are not sent to the bank.
QString TPrelevementAuto::LigneResultatProduit(const TPrelevementIndiv& p, const QString& nomPrenom,
                                               const TMouvementProduit& produit, const QString& designation) {
  return PadDroite(nomPrenom.left(25), 25, QLatin1Char(' ')) + S(" - ") + PadDroite(designation, 20, QLatin1Char(' ')) +
         S(" = ") + PadDroite(MontantToStr(produit.Montant), 7, QLatin1Char(' ')) + S(" €") +
         (produit.TypeEnreg == 9 ? S(" - Virement produit non affecté") : QString()) + LigneRepartition(p);
}

namespace {

// Writes an individual's receipts with their lines (the movement rules of
// the finance core) and the register rows, in the running transaction.
void ecrireRecus(std::vector<TRecuPrelevement>& recus, int mode, DateTime date,
                 std::vector<std::unique_ptr<TZylClientDataSet>>& jeux) {
  const QString login = TCDM2::GetLoginUtilisateur();
  for (TRecuPrelevement& r : recus) {
    auto fin = std::make_unique<TZylClientDataSet>();
    BindToGlobalConnection(*fin);
    // Opened to add rows, not to read any: the query supplies the table's columns.
    fin->OpenSQL(S("select * from FINANCES where ID = 0"));
    // Skips a column that the table does not have and clears one whose value is null, so optional
    // columns need no test at each call.
    auto val = [&](const char* champ, const QVariant& v) {
      if (Field* f = fin->FindField(QString::fromLatin1(champ))) {
        if (!v.isValid() || v.isNull()) f->Clear();
        else f->SetValue(v);
      }
    };
    // Empty text is stored as NULL rather than as an empty string.
    auto txt = [](const QString& t) { return t.isEmpty() ? QVariant() : QVariant(t); };
    auto opt = [](const std::optional<int>& v) { return v ? QVariant(*v) : QVariant(); };
    fin->Append();
    val("ID", r.Id);
    val("INDIVIDU", r.Individu);
    val("NOM_PRENOM", txt(r.NomPrenom));
    fin->FieldByName(S("DATE_ENCAISSEMENT")).SetAsDateTime(date.datePart());
    val("RECU", 0);
    val("TYPE_ENREG", 1);
    fin->FieldByName(S("MONTANT")).SetAsMoney(r.Montant);
    val("MODE", mode);
    val("BADGE", r.Badge ? QVariant(*r.Badge) : QVariant());
    val("TIRE", txt(r.Tire));
    val("RIB", txt(r.Compte));
    val("REFERENCE", txt(r.Compte));
    val("BIC", txt(r.Bic));
    val("RUM", txt(r.Rum));
    val("COMPENSATION", opt(r.Compensation));
    val("ORGANISME", opt(r.Organisme));
    val("SEPA_ISNOTFIRST", r.SepaIsNotFirst);
    val("USER_LOGIN", txt(login));
    fin->Post();
    auto ven = std::make_unique<TZylClientDataSet>();
    BindToGlobalConnection(*ven);
    ven->OpenSQL(S("select * from VENTILATION where ID = 0"));
    for (const TLignePrelevementAuto& l : r.Lignes) {
      ven->Append();
      ven->FieldByName(S("ID")).SetAsInteger(l.Id);
      ven->FieldByName(S("ENCAISSEMENT")).SetAsInteger(r.Id);
      ven->FieldByName(S("PORTE_MONNAIE")).SetAsInteger(l.PorteMonnaie);
      ven->FieldByName(S("MONTANT")).SetAsMoney(l.Montant);
      ven->FieldByName(S("PRELEVEMENT")).SetAsInteger(0);
      ven->FieldByName(S("VENTIL_ON")).SetAsInteger(0);
      ven->FieldByName(S("SERVICE_VENTILE")).SetAsString(l.Libelle);
      if (l.Compte) ven->FieldByName(S("COMPTE")).SetAsInteger(*l.Compte);
      if (l.PMFraisDetail) ven->FieldByName(S("PM_FRAIS_DETAIL")).SetAsInteger(*l.PMFraisDetail);
      ven->Post();
    }
    // Comes after the lines are posted, because the validation works on the receipt and its
    // complete breakdown together.
    ValiderMouvement(*fin, *ven, false);
    // Register rows share the receipt's transaction: a rollback removes both, and the period can
    // be debited again. Modes 2 and 3 carry no dates and store NULL.
    for (const TRegistrePrelevement& g : r.Registre) {
      int id = 0;
      LireTransactionCourante(S("select gen_id(PRELEVEMENT_GENERE, 1) from rdb$database"), {}, [&](Statement& st) { id = st.value(0).toInt(); });
      ExecuterTransactionCourante(S("insert into PRELEVEMENT_GENERE (ID, PORTE_MONNAIE, FINANCES, MODE_CALCUL, ANNEE, TRIMESTRE, DEBUT, FIN) "
                 "values (?, ?, ?, ?, ?, ?, ?, ?)"),
               {id, g.PorteMonnaie, r.Id, g.ModeCalcul, g.Annee, g.Trimestre,
                g.Debut.isNull() ? QVariant() : QVariant::fromValue(g.Debut.datePart()),
                g.Fin.isNull() ? QVariant() : QVariant::fromValue(g.Fin.datePart())});
    }
    // The caller takes ownership and keeps the datasets alive until after the commit or rollback.
    jeux.push_back(std::move(fin));
    jeux.push_back(std::move(ven));
  }
}

}  // namespace

// When products are not offered, only the two meal choices count. The user has already seen a
// message when this returns false.
bool TPrelevementAuto::choixValide(const TChoixPrelevement& choix) const {
  if (choix.ProduitsVisible) {
    if (!choix.Forfait && !choix.Ticket && !choix.Produits && !choix.Cafeteria && !choix.Photocopie) {
      AfficheMessage(S("Choisir au moins un service"));
      return false;
    }
  } else if (!choix.Forfait && !choix.Ticket) {
    AfficheMessage(S("Choisir \"Restauration forfait\" et/ou \"Restauration ticket\""));
    return false;
  }
  return true;
}

std::vector<TPrelevementAuto::Ligne> TPrelevementAuto::lireLignes(const TChoixPrelevement& choix) {
  std::vector<Ligne> lignes;
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.SetText(RequeteSelection(choix));
  // The query names the year and term only for some services, so each parameter is looked up
  // before being set.
  if (ds.Params().FindParam(S("ANNEE"))) ds.Params().ParamByName(S("ANNEE")).SetAsInteger(Contexte.Annee);
  if (ds.Params().FindParam(S("TRIMESTRE"))) ds.Params().ParamByName(S("TRIMESTRE")).SetAsInteger(Contexte.Trimestre);
  ds.Open();
  for (ds.First(); !ds.Eof(); ds.Next()) {
    Ligne l;
    l.Individu = ds.FieldByName(S("INDIVIDU")).AsInteger();
    l.Nom = ds.FieldByName(S("NOM")).AsString().trimmed() + QLatin1Char(' ') + ds.FieldByName(S("PRENOM")).AsString().trimmed();
    l.Regime = ds.FieldByName(S("REGIME")).AsInteger();
    l.Service = ds.FieldByName(S("SERVICE")).AsInteger();
    l.SousService = ds.FieldByName(S("SOUS_SERVICE")).AsInteger();
    l.PorteMonnaie = ds.FieldByName(S("PMID")).AsInteger();
    l.PrelevMtFixe = ds.FieldByName(S("PRELEV_MT_FIXE")).AsInteger();
    lignes.push_back(l);
  }
  return lignes;
}

// Checks each individual once, even with several wallets, and removes all the rows of those who
// fail. Removal keeps the remaining rows in order, so the groups stay intact.
void TPrelevementAuto::ecarterAnomalies(std::vector<Ligne>& lignes) {
  QSet<int> enAnomalie;
  {
    ProgressionScope progression(kCaption, S("Vérification des anomalies "), int(lignes.size()));
    QSet<int> vus;
    int position = 0;
    for (const Ligne& l : lignes) {
      progression.Position(++position);
      if (vus.contains(l.Individu)) continue;
      vus.insert(l.Individu);
      TPrelevementIndiv p(Contexte);
      if (!p.Verifier(l.Individu)) {
        Anomalies << p.GetAnomalies();
        enAnomalie.insert(l.Individu);
      }
    }
  }
  lignes.erase(std::remove_if(lignes.begin(), lignes.end(), [&](const Ligne& l) { return enAnomalie.contains(l.Individu); }),
               lignes.end());
}

// Returns the reason to stop, or nothing to go on. A simulation always stops here, before any
// debit is prepared.
std::optional<TPrelevementAuto::Issue> TPrelevementAuto::confirmer(const TChoixPrelevement& choix, bool resteDesLignes) {
  const auto afficherAnomalies = [&] {
    if (services_.AfficherLignes)
      services_.AfficherLignes(S("Liste des anomalies"), S("Il y a ") + QString::number(Anomalies.size()) + S(" anomalies."),
                               Anomalies);
  };
  if (choix.Simulation) {
    if (Anomalies.isEmpty()) AfficheMessage(S("Aucune anomalie détectée"));
    else afficherAnomalies();
    return Issue::Simulation;
  }
  if (!Anomalies.isEmpty()) {
    afficherAnomalies();
    // The question is asked only if some rows remain. With none left the run goes on and ends with
    // the message that nobody was debited.
    if (resteDesLignes && AfficheMessageDlg(S("Traitement des fiches sans anomalie ?"), MessageKind::Question,
                                            MsgButton::Oui | MsgButton::Non) != ModalResult::mrYes)
      return Issue::Annule;
  } else if (AfficheMessageDlg(S("Confirmer la génération de prélèvements automatiques pour les fiches concernées ?  "),
                               MessageKind::Question, MsgButton::Oui | MsgButton::Non) != ModalResult::mrYes) {
    AfficheMessage(S("Traitement annulé"));
    return Issue::Annule;
  }
  return std::nullopt;
}

// Called after the confirmation because it may insert the payment mode and the fee product.
void TPrelevementAuto::preparerContexte(const TChoixPrelevement& choix) {
  TContextePrelevement& ctx = Contexte;
  ctx.Mode = modePrelevement();
  ctx.Frais = choix.Frais;
  if (choix.Frais > Money()) ctx.FraisId = fraisFixe(choix.Frais);
  ctx.LimiteActive = choix.LimiteActive;
  ctx.Operateur = choix.Operateur;
  ctx.Limite = choix.Limite;
  ctx.Debut = choix.Debut;
  ctx.Fin = choix.Fin;
  // The accounts, when organised by service.
  ctx.Comptes.clear();
  ctx.ComptesParService = false;
  try {
    LireTransactionCourante(S("select ID, SERVICE, SOUS_SERVICE, STATUT, TRIMESTRE_COMPTE, FRAIS from COMPTE order by ID"), {},
         [&](Statement& st) {
           TContextePrelevement::Compte c;
           c.Id = st.value(0).toInt();
           c.Service = entierOpt(st, 1);
           c.SousService = entierOpt(st, 2);
           c.Statut = entierOpt(st, 3);
           c.Trimestre = entierOpt(st, 4);
           c.Frais = entierOpt(st, 5);
           // One account with a service is enough to switch the lookup by service on. If the table
           // cannot be read, it stays off and the debits are recorded without that lookup.
           if (c.Service) ctx.ComptesParService = true;
           ctx.Comptes << c;
         });
  } catch (const std::exception&) {
    ctx.ComptesParService = false;
  }
}

// Handles one individual's rows as a whole: either they are all committed or none is. The range
// must not be empty, since an error is reported under the first row's name.
void TPrelevementAuto::preleverIndividu(const TChoixPrelevement& choix, const Ligne* debut, const Ligne* fin,
                                        const QHash<int, QString>& designations, ProgressionScope& progression,
                                        int& position, QStringList& dejaPreleves) {
  TContextePrelevement& ctx = Contexte;
  SqlConnection& c = connexion();
  std::vector<TRecuPrelevement> recus;
  ctx.Recus = &recus;
  QStringList resultat, anomalies;
  // A copy to return to on rollback, because dejaPreleve appends straight to the shared list
  // through the context.
  const QStringList dejaAvant = dejaPreleves;
  std::vector<std::unique_ptr<TZylClientDataSet>> jeux;
  c.StartTransaction();
  try {
    TCalculSoldes calcul;
    calcul.CreerModules();
    // Balances have to be read on the connection that holds this transaction; another one would
    // not see rows written here and not yet committed.
    const QString ailleurs = calcul.JeuHorsConnexion(&c);
    if (!ailleurs.isEmpty()) throw Error(S("Le calcul des soldes n'est pas sur la connexion du programme (%1)").arg(ailleurs));
    ctx.Calcul = &calcul;
    // Ids come from the generator named after the table and are needed while receipts are still in
    // memory, so that lines and register rows can refer to them. A transaction must be active.
    ctx.NouvelId = [&c](const QString& table) {
      Statement st(*c.ActiveTransaction(), S("select gen_id(") + CheckSqlIdentifier(table) + S(", 1) from rdb$database"));
      st.execute();
      return st.value(0).toInt();
    };
    bool anomalie = false;
    for (const Ligne* l = debut; l != fin; ++l) {
      progression.Position(++position);
      // A new worker per row keeps amounts and products from carrying over. What must carry over,
      // the receipts and the fees already charged, lives in the context.
      TPrelevementIndiv p(ctx);
      p.NumPrelevForfait = choix.NumPrelevForfait;
      if (choix.SoldeTicketEgalActif) p.SetSoldeTicketEgal(choix.SoldeTicketEgal);
      try {
        if (l->Service == 1 && l->SousService == 2)
          p.PrelevementTicket(l->Individu, l->Regime, l->PrelevMtFixe, choix.Debut, choix.Fin, l->PorteMonnaie);
        else if (l->Service == 1) p.PrelevementForfait(l->Individu, l->Regime, l->PrelevMtFixe, l->PorteMonnaie);
        else if (l->Service == 2) p.PrelevementProduits(l->Individu);
        else p.PrelevementSolde(l->Individu, l->Service, l->PorteMonnaie);
      } catch (const EPaiementBourse&) {
        // The check is run again to get printable lines, which the exception does not carry. The
        // other rows are abandoned, as the whole individual is about to be rolled back.
        p.Verifier(l->Individu);
        anomalies << p.GetAnomalies();
        anomalie = true;
        break;
      }
      const QString nom = p.Info ? p.Info->GetNomPrenom() : l->Nom;
      if (l->Service == 2) {
        for (const auto& e : p.Produits)
          if (!ctx.DetailsFrais.contains(e->PMFraisDetail))
            resultat << LigneResultatProduit(p, nom, *e, designations.value(e->Frais, S("<Non ventilé>")));
      } else if (p.GetMontant() > Money()) {
        resultat << LigneResultat(p, nom, p.GetMontant());
      }
    }
    if (anomalie) throw EPaiementBourse();
    // Waits for the last row because a receipt's total and lines can grow with each wallet. With
    // no receipt it writes nothing, but the commit still keeps the product transfers.
    ecrireRecus(recus, ctx.Mode, ctx.Date, jeux);
    c.Commit();
    // Counted after the commit, so that a rolled-back individual adds nothing to the totals.
    for (const TRecuPrelevement& r : recus) {
      ++NombreRecus;
      for (const TLignePrelevementAuto& l : r.Lignes)
        if (!l.Frais) ++NombreLignes;
    }
    Resultat << resultat;
  } catch (const EPaiementBourse&) {
    c.Rollback();
    dejaPreleves = dejaAvant;
    Anomalies << anomalies;
  } catch (const std::exception& e) {
    // The failure is kept for the final report and the run continues with the next individual.
    c.Rollback();
    dejaPreleves = dejaAvant;
    const QString message = MessageException(e);
    Erreurs << debut->Nom + S(" : ") + message;
    LogMessage(S("Prélèvements : ") + debut->Nom + S(" : ") + message, true, 1);
  }
  // Both pointed to objects local to this call, so they are cleared on success and failure alike.
  ctx.Calcul = nullptr;
  ctx.Recus = nullptr;
}

// Shows results, anomalies and errors in turn. The outcome is Termine only when there is at least
// one result line; anomalies and errors are displayed either way.
TPrelevementAuto::Issue TPrelevementAuto::direResultat(const TChoixPrelevement& choix) {
  Issue issue = Issue::Aucun;
  if (!Resultat.isEmpty()) {
    QStringList lignesResultat = Resultat;
    if (choix.Frais > Money())
      lignesResultat << QString() << S("Frais fixe de prélèvement par prélèvement = ") + MontantToStr(choix.Frais) + S(" €");
    QString message = QString::number(NombreRecus) + S(" prélèvements (") + QString::number(NombreLignes) +
                      S(" ventilations) ont été générés");
    if (choix.Frais > Money()) message += S(" ainsi qu'un \"Frais de prélèvement\" par prélèvement");
    if (services_.AfficherLignes) services_.AfficherLignes(S("Résultat"), message, lignesResultat);
    issue = Issue::Termine;
  } else {
    AfficheMessage(S("Aucun individu n'a fait l'objet d'un prélèvement "));
  }
  if (!Anomalies.isEmpty() && services_.AfficherLignes) services_.AfficherLignes(S("Anomalies"), S("Anomalies"), Anomalies);
  if (!Erreurs.isEmpty() && services_.AfficherLignes) services_.AfficherLignes(S("ERREURS "), S("ERREURS"), Erreurs);
  return issue;
}

TPrelevementAuto::Issue TPrelevementAuto::Executer(const TChoixPrelevement& choix) {
  Erreurs.clear();
  if (!choixValide(choix)) return Issue::Refus;
  Anomalies.clear();
  Resultat.clear();
  NombreRecus = 0;
  NombreLignes = 0;
  TContextePrelevement& ctx = Contexte;
  ctx.Date = DateTime::today();
  // The payee names are completed only by a run that writes.
  if (!choix.Simulation)
    ExecuterTransactionCourante(S("update RESPONSABLE set TIRE_BENEFICIAIRE = RESPONSABLE where TIRE_BENEFICIAIRE is null"));
  // Read before the selection, which needs the year and term, and before the payer checks, which
  // depend on the two payer settings.
  LireTransactionCourante(S("select ANNEECOURANTE, TRIMESTRECOURANT, RESPONSABLE_PRELEV, RESPONSABLE_PRELEV2 from PARAMETRES_GENERAUX"), {},
       [&](Statement& st) {
         ctx.Annee = st.value(0).toInt();
         ctx.Trimestre = st.value(1).toInt();
         ctx.ResponsablePrelev = !st.isNull(2) && st.value(2).toInt() == 1;
         ctx.ResponsablePrelev2 = !st.isNull(3) && st.value(3).toInt() == 1;
       });
  ctx.AncienneCreance = AncienneCreance;

  // The wallets to debit, their payers checked first.
  std::vector<Ligne> lignes = lireLignes(choix);
  if (lignes.empty()) {
    AfficheMessage(S("Aucun individu à traiter !"));
    return Issue::Aucun;
  }
  ecarterAnomalies(lignes);
  if (const std::optional<Issue> arret = confirmer(choix, !lignes.empty())) return *arret;

  // The first anomalies were shown at the confirmation, so the final report holds only those met
  // while debiting.
  Anomalies.clear();
  preparerContexte(choix);
  // The products' designations.
  QHash<int, QString> designations;
  // Read once for the whole run; a product type that is not in it is shown as not allocated.
  LireTransactionCourante(S("select ID, DESIGNATION from FRAIS"), {}, [&](Statement& st) { designations[st.value(0).toInt()] = texte(st, 1); });

  // One individual's rows: one transaction.
  QStringList dejaPreleves;
  ctx.DejaPreleves = &dejaPreleves;
  ProgressionScope progression(kCaption, S("Enregistrement des prélèvements "), int(lignes.size()));
  int position = 0;
  // Cuts the ordered rows into runs with the same individual. For individuals 5, 5, 8 the first
  // pass handles positions 0 and 1, and the second position 2.
  for (std::size_t i = 0, j = 0; i < lignes.size(); i = j) {
    while (j < lignes.size() && lignes[j].Individu == lignes[i].Individu) ++j;
    preleverIndividu(choix, lignes.data() + i, lignes.data() + j, designations, progression, position, dejaPreleves);
  }
  ctx.DejaPreleves = nullptr;
  // Wallets skipped because their period was already debited are reported among the anomalies.
  Anomalies << dejaPreleves;
  return direResultat(choix);
}
