/*
 * Builds the SQL of two wallet reports and works out the amounts of a debtor line. Calculer reads
 * one individual's restaurant quarters in a single query, spreads them over calendar years, and
 * has the balances engine replace the stored figure when the year asked for holds the current
 * quarter. The current school year and quarter are read once, by the constructor, which therefore
 * needs the global connection to be ready. The other functions only assemble text or lists: the
 * conditions and sort orders they receive go into the statements as they are.
 */
#include "reports/finance/soldes_recap.h"
#include "finance/calcul_soldes.h"
#include "finance/porte_monnaie.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include <QtCore/QMap>

namespace {
// Ties go to the even cent: 0.125 gives 0.12 and 0.135 gives 0.14.
Money cent(Money m) { return m.round(2, RoundingMode::HalfEven); }
}  // namespace

TCreancesRecap::TCreancesRecap() : moteur_(std::make_unique<TCalculSoldes>()) {
  moteur_->CreerModules();
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  TrimestreCourant = ds.GetSQLInteger(S("select trimestrecourant from parametres_generaux "));
  AnneeCourante = ds.GetSQLInteger(S("select anneeCourante from parametres_generaux "));
}

// Defined here because the header only declares TCalculSoldes, and the unique_ptr needs the
// complete type to delete it.
TCreancesRecap::~TCreancesRecap() = default;

QList<int> TCreancesRecap::Annees(int anneeCourante, int anneeAujourdhui) {
  QList<int> l;
  // Newest first: school year 2024 seen from 2026 gives 2025 down to 2016, ten years. The list is
  // empty if the school year is more than eleven years behind.
  for (int a = anneeCourante + 1; a >= anneeAujourdhui - 10; --a) l << a;
  return l;
}

QString TCreancesRecap::RequeteLignes(const QString& conditions, const QString& ordre) {
  // Left joins keep an individual who has no division, regime or status; the column is then null.
  QString sql = S("SELECT INDIVIDU.BADGE BADGE, INDIVIDU.NOM NOM, INDIVIDU.PRENOM PRENOM, ETABLISSEMENT.CODE ETABLISSEMENT,"
                  " DIVISION.DESIGNATION DIVISION, REGIME.DESIGNATION REGIME, statut.DESIGNATION statut,"
                  " INDIVIDU.ID as INDIVIDU FROM INDIVIDU LEFT JOIN ETABLISSEMENT ON ETABLISSEMENT.ID = INDIVIDU.ETABLISSEMENT"
                  " LEFT JOIN DIVISION ON DIVISION.ID = INDIVIDU.DIVISION LEFT JOIN REGIME ON REGIME.ID = INDIVIDU.REGIME"
                  " LEFT JOIN STATUT ON STATUT.ID = INDIVIDU.statut ");
  // Blank conditions leave out the WHERE, and every individual is returned.
  if (!conditions.trimmed().isEmpty()) sql += S("where ") + conditions;
  // Column positions work as well as names: "2,3,1" sorts by NOM, PRENOM, then BADGE.
  if (!ordre.isEmpty()) sql += S(" order by ") + ordre;
  return sql;
}

QString TCreancesRecap::RequeteTrimestres() {
  // The grouping adds up the sub-services and gives one row per year and quarter, which Calculer
  // relies on for its keys.
  return S("select sum(soldecloturer) as soldecloturer, sum(SOLDE_ANTERIEUR) as SOLDE_ANTERIEUR, trimestre, annee"
           " from porte_monnaie pm where individu = :INDIVIDU and service=1 and annee >= :ANNEE group by annee, trimestre ");
}

TLigneCreances TCreancesRecap::Calculer(int individu, int annee) {
  struct Trimestre {
    Money cloture, anterieur;
  };
  // Keyed by school year and quarter; a quarter without a wallet is simply absent and reads as
  // zero.
  QMap<QPair<int, int>, Trimestre> t;
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.SetText(RequeteTrimestres());
  ds.Params().ParamByName(S("INDIVIDU")).SetAsInteger(individu);
  // The lookups below go back to annee - 2 at the furthest, so this bound covers them all.
  ds.Params().ParamByName(S("ANNEE")).SetAsInteger(annee - 3);
  ds.Open();
  const auto montant = [&](const char* nom) {
    const Field& f = ds.FieldByName(S(nom));
    // A sum over nulls alone is null in SQL, and counts as zero here.
    return f.IsNull() ? Money() : f.AsMoney();
  };
  for (ds.First(); !ds.Eof(); ds.Next())
    t.insert({ds.FieldByName(S("ANNEE")).AsInteger(), ds.FieldByName(S("TRIMESTRE")).AsInteger()},
             {montant("SOLDECLOTURER"), montant("SOLDE_ANTERIEUR")});
  ds.Close();
  // A school year's first quarter falls in its own calendar year, the
  // second and third in the next one.
  const auto q = [&](int a, int n) {
    const Trimestre v = t.value({a, n});
    return cent(v.cloture - v.anterieur);
  };
  TLigneCreances l;
  l.soldeT1 = q(annee, 1);
  l.soldeT2 = q(annee - 1, 2);
  l.soldeT3 = q(annee - 1, 3);
  l.soldeT1_before = q(annee - 1, 1);
  l.soldeT2_before = q(annee - 2, 2);
  l.soldeT3_before = q(annee - 2, 3);
  l.soldeYear_before = l.soldeT1_before + l.soldeT2_before + l.soldeT3_before;
  // The closed balance is kept whole here: this quarter comes just before the earliest one above,
  // and what it carried in stands for the older claims.
  l.creance_before = cent(t.value({annee - 2, 1}).cloture);
  // At most one of the three tests can hold. With school year 2024 and quarter 2, only calendar
  // 2025 matches, and its soldeT2 is replaced.
  Money* courant = nullptr;
  if (annee == AnneeCourante && TrimestreCourant == 1) courant = &l.soldeT1;
  if (annee == AnneeCourante + 1 && TrimestreCourant == 2) courant = &l.soldeT2;
  if (annee == AnneeCourante + 1 && TrimestreCourant == 3) courant = &l.soldeT3;
  if (courant != nullptr) {
    moteur_->CalculSoldeIndividu(individu, false);
    const TPorteMonnaieForfait* f = moteur_->GetPorteMonnaieForfait();
    const TPorteMonnaieTicket* k = moteur_->GetPorteMonnaieTicket();
    // The previous balance is removed from each wallet, as q does for stored quarters: a ticket at
    // -10 that is all previous balance gives 0.
    l.soldecourant = cent((f->GetSolde() - f->SoldeAnterieur) + (k->GetSolde() - k->SoldeAnterieur));
    *courant = l.soldecourant;
  } else {
    l.soldecourant = l.soldeT1;
  }
  // Added only now, so that the year includes the engine's figure and not the stored one.
  l.soldeYear = l.soldeT1 + l.soldeT2 + l.soldeT3;
  // One negative amount is enough, even when the totals are positive.
  for (Money m : {l.soldeT1, l.soldeT2, l.soldeT3, l.soldeYear, l.soldeT1_before, l.soldeT2_before, l.soldeT3_before,
                  l.soldeYear_before, l.creance_before, l.soldecourant})
    if (m < Money()) l.display = true;
  return l;
}

QString ConditionServicesRespectRegime(const QList<bool>& coches) {
  static const char* conditions[] = {
      " (PORTE_MONNAIE.service=1 and PORTE_MONNAIE.sous_service=1)",
      " (PORTE_MONNAIE.service=1 and  PORTE_MONNAIE.sous_service=2)",
      " (PORTE_MONNAIE.service=5)",
      " (PORTE_MONNAIE.service=7)",
  };
  QStringList l;
  // A shorter list leaves the remaining services unticked; entries past the fourth are ignored.
  for (int i = 0; i < 4 && i < coches.size(); ++i)
    if (coches[i]) l << S(conditions[i]);
  if (l.isEmpty() || l.size() == 4) return QString();
  // The outer parentheses keep the "or" parts together behind the statement's other conditions.
  return S(" and (") + l.join(S(" or ")) + S(")");
}

// Gives one row per wallet, so an individual can appear several times. Restaurant wallets must
// match the current year and quarter, the other services the current year only.
QString RequeteRespectRegimeDesactive(const QString& where, const QString& ordre) {
  // PORTE_MONNAIE is named unaliased throughout: Firebird 3 refuses the
  // table's name after an alias.
  QString sql = S("SELECT INDIVIDU.badge BADGE, INDIVIDU.nom NOM, INDIVIDU.prenom PRENOM, ETABLISSEMENT.code as ETABLISSEMENT,"
                  " DIVISION.designation DIVISION, REGIME.designation REGIME, STATUT.designation STATUT,"
                  " SERVICE.designation SERVICE, SOUS_SERVICE.designation SOUS_SERVICE, PORTE_MONNAIE.prepaiement PREPAIEMENT"
                  " FROM INDIVIDU inner join PORTE_MONNAIE on PORTE_MONNAIE.individu=INDIVIDU.id"
                  " left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement"
                  " left join DIVISION on DIVISION.id = INDIVIDU.division left join REGIME on REGIME.id = INDIVIDU.regime"
                  " left join STATUT on STATUT.id = INDIVIDU.statut left join SERVICE on SERVICE.id = PORTE_MONNAIE.service"
                  " left join SOUS_SERVICE on SOUS_SERVICE.id = PORTE_MONNAIE.sous_service"
                  " where PORTE_MONNAIE.service in (1,5,7) and PORTE_MONNAIE.respect_regime=0"
                  " and ((PORTE_MONNAIE.service = 1 and PORTE_MONNAIE.annee=(select anneecourante from parametres_generaux)"
                  " and PORTE_MONNAIE.trimestre =(select TRIMESTRECOURANT from PARAMETRES_GENERAUX))"
                  " or (PORTE_MONNAIE.service <> 1 and PORTE_MONNAIE.annee=(select anneecourante from parametres_generaux)))");
  // Added straight after the closed parenthesis, so a text that is not empty must bring its own "
  // and ".
  sql += where;
  if (!ordre.isEmpty()) sql += S(" ORDER BY ") + ordre;
  return sql;
}
