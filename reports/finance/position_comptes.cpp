/*
 * Builds the lines of flat-rate wallets with one statement, then works out each line's balance.
 * For the current period the figures come from the balances engine, for another from the stored
 * closing columns, and with a date the balance is added up again from dated movements.
 * PeriodeCourante makes that choice for the statement, the creation of wallets and the computation
 * alike, so the three stay in step. Remplir reads only wallets that exist, so missing ones have to
 * be created before it runs.
 */
#include "reports/finance/position_comptes.h"
#include "aids/bourse_dm.h"
#include "aids/bourses.h"
#include "finance/calcul_soldes.h"
#include "finance/porte_monnaie.h"
#include "finance/porte_monnaies_suivant.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "reports/finance/soldes_generaux.h"

namespace {
// An absent column and a null both count as zero; the statement's sums are null when a wallet has
// no movement.
Money montant(const DataSet& ds, const char* nom) {
  const Field* f = ds.FindField(QLatin1String(nom));
  return f && !f->IsNull() ? f->AsMoney() : Money();
}
const char* Tris[] = {"NOM,PRENOM", "BADGE", "DIVISION,NOM,PRENOM", "REGIME,NOM,PRENOM"};
}  // namespace

// With 0.005 a balance of -0.01 is a debtor and 0 is neither side; with 0 a zero balance passes on
// both sides. Values other than 0 and 1 mean both sides.
QString AffichagePosition(int debiteur, bool soldesNuls) {
  const QString t = soldesNuls ? S("0") : S("0.005");
  if (debiteur == 0) return S("([solde]<=-") + t + S(")");
  if (debiteur == 1) return S("([solde]>=") + t + S(")");
  if (soldesNuls) return S("TRUE");
  return S(" ( ([solde]>=") + t + S(") or  ([solde]<=-") + t + S(") )");
}

TPositionComptes::TPositionComptes() : soldes_(std::make_unique<TSoldesGeneraux>()) {}
// Defined here because the header only declares TSoldesGeneraux, and unique_ptr needs the complete
// type to delete it.
TPositionComptes::~TPositionComptes() = default;
int TPositionComptes::AnneeCourante() const { return soldes_->AnneeCourante; }
int TPositionComptes::TrimestreCourant() const { return soldes_->TrimestreCourant; }

// Year 0 (no choice) counts as the current year, but the quarter has to match exactly.
bool TPositionComptes::PeriodeCourante(const TSelectionPosition& sel) const {
  return (sel.Annee == 0 || sel.Annee == AnneeCourante()) && sel.Trimestre == TrimestreCourant();
}

QString TPositionComptes::RequeteLignes(const TSelectionPosition& sel) const {
  const QString jointure = sel.ADate ? S(" join FINANCES f on f.id = v.ENCAISSEMENT ") : QString();
  // The bound is strict because Remplir binds :JOUR to the day after the chosen one.
  const QString jusquA = sel.ADate ? S(" and f.DATE_ENCAISSEMENT < :JOUR") : QString();
  // One subquery per wallet for the lines with VENTIL_ON 0: PRELEVEMENT 0 gives the receipts, 1
  // the refunds. Lines marked in SUPPRESSION are left out, a null mark counting as not suppressed.
  const auto ventile = [&](int prelevement) {
    return S(" select sum(v.montant) from ventilation v ") + jointure +
           S(" where v.PORTE_MONNAIE = pm.id and v.PRELEVEMENT = ") + QString::number(prelevement) +
           S(" and v.VENTIL_ON = 0 and coalesce(v.SUPPRESSION, 0) = 0 ") + jusquA;
  };
  QString aides = S("pm.aides as aides,");
  QString remises = S("pm.remise_ordre as remise_ordre,");
  if (sel.ADate) {
    // In the current period the dated aids are found by individual, quarter and year; otherwise by
    // the wallet they are attached to.
    if (PeriodeCourante(sel))
      aides = S("(select sum(a.montant) from AIDE_INDIV a where a.individu = INDIVIDU.id and a.date_attribution < :JOUR"
                " and a.trimestre = :TRIMESTRE and a.annee = :ANNEE) as aides,");
    else
      aides = S("(select sum(a.montant) from AIDE_INDIV a where a.porte_monnaie = pm.id and a.date_attribution < :JOUR) as aides,");
    remises = S("( select sum(v.montant) from ventilation v join FINANCES f on f.id = v.ENCAISSEMENT"
                " where v.PORTE_MONNAIE = pm.id and v.VENTIL_ON = 1 and coalesce(v.SUPPRESSION, 0) = 0"
                " and f.DATE_ENCAISSEMENT < :JOUR) as remise_ordre,");
  }
  QString sql = S("select INDIVIDU.id INDIVIDU, INDIVIDU.badge BADGE, INDIVIDU.nom NOM, INDIVIDU.prenom PRENOM,"
                  " ETABLISSEMENT.code ETABLISSEMENT, DIVISION.designation DIVISION, REGIME.designation REGIME,"
                  " pm.SOLDE_ANTERIEUR, pm.SOLDECLOTURER, pm.bourses, ") +
                aides + S(" pm.MONTANT_CLOTURE, ") + remises + S(" pm.id as pmid, (") + ventile(0) + S(") as encaisse, (") +
                ventile(1) +
                S(") as rembourse from porte_monnaie pm inner join INDIVIDU on INDIVIDU.id = pm.individu"
                  " left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement"
                  " left join DIVISION on DIVISION.id = INDIVIDU.division left join REGIME on REGIME.id = INDIVIDU.regime"
                  " where 1=1 ") +
                sel.ConditionsIndividus;
  if (sel.Annee != 0) sql += S(" and pm.annee = :ANNEE");
  if (sel.Trimestre != 0) sql += S(" and pm.trimestre = :TRIMESTRE");
  sql += S(" and pm.service=1 and pm.sous_service = 1 ");
  // The null test is needed: in SQL a null PRELEVEMENT fails <>1, and those wallets would vanish.
  if (sel.NePasAfficherPreleves) sql += S(" and (pm.PRELEVEMENT<>1 or pm.PRELEVEMENT is null)");
  // A flat-rate regime keeps its wallet even when it is empty; for another regime at least one
  // stored amount must differ from zero.
  sql += S(" and ( (REGIME.forfait=1) or ( (pm.SOLDE_ANTERIEUR <> 0) or (pm.PAYE <> 0) or (pm.BOURSES <> 0)"
           " or (pm.AIDES <> 0) or (pm.MONTANT_CLOTURE <> 0) or (pm.SOLDECLOTURER <> 0) )) ");
  // An index out of range is brought to the nearest sort, so 7 sorts by regime and -1 by name.
  sql += S(" ORDER BY ") + S(Tris[std::clamp(sel.Tri, 0, 3)]);
  return sql;
}

// Takes the engine's own year rather than sel.Annee, which may be 0 here. Outside the current
// period nothing is created.
int TPositionComptes::CreerPorteMonnaiesManquants(const TSelectionPosition& sel, bool consultationSeule,
                                                  const std::function<void(const QString&)>& avertir) {
  if (!PeriodeCourante(sel)) return 0;
  TSelectionSoldes s;
  s.Service = 1;
  s.Annee = AnneeCourante();
  s.Trimestre = TrimestreCourant();
  s.ConditionsIndividus = sel.ConditionsIndividus;
  return soldes_->CreerPorteMonnaiesManquants(s, consultationSeule, avertir, true);
}

// Closes and clears first, so the same dataset can be filled again.
void TPositionComptes::CreerLignes(ClientDataSet& lignes) {
  lignes.Close();
  lignes.FieldDefs().Clear();
  lignes.FieldDefs().Add(S("INDIVIDU"), FieldType::Integer);
  lignes.FieldDefs().Add(S("BADGE"), FieldType::Integer);
  for (const char* c : {"NOM", "PRENOM", "DIVISION", "REGIME"}) lignes.FieldDefs().Add(S(c), FieldType::String, 50);
  lignes.FieldDefs().Add(S("ETABLISSEMENT"), FieldType::String, 1);
  // The names up to REMBOURSE receive the statement's raw values; those from solde to montant_calc
  // are meant for computed ones, kept beside them.
  for (const char* c : {"SOLDE_ANTERIEUR", "SOLDECLOTURER", "BOURSES", "AIDES", "MONTANT_CLOTURE", "REMISE_ORDRE",
                        "ENCAISSE", "REMBOURSE", "solde", "aides_calc", "bourses_calc", "ro", "rp", "montant_calc", "regul"})
    lignes.FieldDefs().Add(S(c), FieldType::Money);
  lignes.FieldDefs().Add(S("PMID"), FieldType::Integer);
  lignes.FieldDefs().Add(S("NePasAfficher"), FieldType::Integer);
  lignes.CreateDataSet();
}

int TPositionComptes::Remplir(const TSelectionPosition& sel, ClientDataSet& lignes, const std::function<void()>& avance) {
  CreerLignes(lignes);
  TZylClientDataSet requete;
  BindToGlobalConnection(requete);
  requete.SetText(RequeteLignes(sel));
  // Each parameter is looked up because the statement names it only in some variants; year 0, for
  // instance, adds no year condition.
  if (Param* p = requete.Params().FindParam(S("ANNEE"))) p->SetAsInteger(sel.Annee);
  if (Param* p = requete.Params().FindParam(S("TRIMESTRE"))) p->SetAsInteger(sel.Trimestre);
  // Up to the end of the day: before the next one.
  if (Param* p = requete.Params().FindParam(S("JOUR"))) p->SetAsDateTime(DateTime::fromDayNumber(sel.Date.dayNumber() + 1));
  requete.Open();
  TCalculSoldes& m = soldes_->Moteur();
  const bool courant = PeriodeCourante(sel);
  int n = 0;
  for (requete.First(); !requete.Eof(); requete.Next()) {
    const int individu = requete.FieldByName(S("INDIVIDU")).AsInteger();
    Money solde, aides, bourses, ro, rp, du;
    QVariant nePasAfficher;
    if (courant) {
      // Has to come before the getters below, which read this individual's result from the one
      // engine shared by the whole loop.
      m.CalculSoldeIndividu(individu, false);
      const TPorteMonnaieForfait* f = m.GetPorteMonnaieForfait();
      std::unique_ptr<TPorteMonnaiesSuivant> suivant;
      const TPorteMonnaieForfait* w = f;
      if (sel.TrimestreSuivant) {
        suivant = std::make_unique<TPorteMonnaiesSuivant>(nullptr, nullptr);
        const Money sf = f->GetSolde();
        // The current balance is carried into the next quarter only if its sign is selected. With
        // debtors unticked, -5 is not carried and the next quarter is computed from zeros; a
        // balance of 0 takes that branch too.
        if ((sel.SoldeAnterieurCrediteur && sf > Money()) || (sel.SoldeAnterieurDebiteur && sf < Money()))
          suivant->Calculer(individu, f->TarifQuotient, m.GetPorteMonnaieFrais()->SoldeAnterieur,
                            m.GetPorteMonnaieTicket()->GetSolde(), sf);
        else
          suivant->Calculer(individu, false, Money(), Money(), Money());
        w = suivant->GetPorteMonnaieForfait();
      }
      solde = w->GetSolde();
      // Marks the lines of the other payment type: choice 0 marks postpaid ones, 1 prepaid ones,
      // and 2 gives 0 throughout.
      nePasAfficher = ((sel.TypePaiement == 0 && !w->IsPrepaiement()) || (sel.TypePaiement == 1 && w->IsPrepaiement())) ? 1 : 0;
      aides = f->GetAidesTotal();
      ro = f->RemiseOrdre;
      du = f->GetMontant();
      if (m.BourseDM() != nullptr && !m.BourseDM()->RemisePrincipePaye && m.RemisePrincipe() != nullptr)
        rp = m.RemisePrincipe()->GetMontantRemise();
      // The unpaid rp is taken out of the grants to be shown apart. With a total of 100 and rp 15,
      // bourses is 85, and the dated sum below, which adds both, still counts 100 once.
      bourses = f->GetBoursesTotal() - rp;
    } else {
      solde = montant(requete, "SOLDECLOTURER");
      bourses = montant(requete, "BOURSES");
      aides = montant(requete, "AIDES");
      ro = montant(requete, "REMISE_ORDRE");
      du = montant(requete, "MONTANT_CLOTURE");
    }
    const Money anterieur = montant(requete, "SOLDE_ANTERIEUR");
    // Only receipts, refunds, orders and aids stop at the date; grants and the amount due are
    // whole. For example 10 + 20 - 5 + 6 + 7 + 0 + 30 - 50 gives 18.
    if (sel.ADate) {
      aides = montant(requete, "AIDES");
      ro = montant(requete, "REMISE_ORDRE");
      solde = anterieur + montant(requete, "ENCAISSE") - montant(requete, "REMBOURSE") + ro + aides + rp + bourses - du;
    }
    // Takes out a previous balance whose sign is unticked: 25 with a previous +10 becomes 15, and
    // -10 with a previous -10 becomes 0. For the next quarter the sign was already dealt with when
    // carrying over.
    if (!sel.TrimestreSuivant) {
      if (!sel.SoldeAnterieurCrediteur && anterieur > Money())
        solde -= anterieur;
      else if (!sel.SoldeAnterieurDebiteur && anterieur < Money())
        solde -= anterieur;
    }
    lignes.Append();
    for (const char* c : {"INDIVIDU", "BADGE", "PMID"}) {
      const Field* f = requete.FindField(QLatin1String(c));
      if (f && !f->IsNull()) lignes.FieldByName(S(c)).SetAsInteger(f->AsInteger());
    }
    for (const char* c : {"NOM", "PRENOM", "DIVISION", "REGIME", "ETABLISSEMENT"}) {
      const Field* f = requete.FindField(QLatin1String(c));
      if (f && !f->IsNull()) lignes.FieldByName(S(c)).SetAsString(f->AsString());
    }
    for (const char* c : {"SOLDE_ANTERIEUR", "SOLDECLOTURER", "BOURSES", "AIDES", "MONTANT_CLOTURE", "REMISE_ORDRE",
                          "ENCAISSE", "REMBOURSE"})
      lignes.FieldByName(S(c)).SetAsMoney(montant(requete, c));
    lignes.FieldByName(S("solde")).SetAsMoney(ArrondirSolde(solde));
    lignes.FieldByName(S("aides_calc")).SetAsMoney(aides);
    lignes.FieldByName(S("bourses_calc")).SetAsMoney(bourses);
    lignes.FieldByName(S("ro")).SetAsMoney(ro);
    lignes.FieldByName(S("rp")).SetAsMoney(rp);
    lignes.FieldByName(S("montant_calc")).SetAsMoney(du);
    // Left null when the engine was not used, which the payment filter below relies on.
    if (nePasAfficher.isValid()) lignes.FieldByName(S("NePasAfficher")).SetAsInteger(nePasAfficher.toInt());
    lignes.Post();
    ++n;
    if (avance) avance();
  }
  requete.Close();
  // The parentheses make the payment condition apply to the whole display condition, not just to
  // its last part.
  QString filtre = S("(") + FiltreLignes(AffichagePosition(sel.Debiteur, sel.SoldesNuls)) + S(")");
  // Unmarked lines, those of a period other than the current one, stay visible whatever the
  // payment type.
  if (sel.TypePaiementVisible && (sel.TypePaiement == 0 || sel.TypePaiement == 1))
    filtre += S(" AND (NePasAfficher is null or NePasAfficher = 0)");
  lignes.SetFilter(filtre);
  lignes.SetFiltered(true);
  lignes.First();
  // Counts the lines computed, including those the filter hides.
  return n;
}
