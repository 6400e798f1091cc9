/*
 * Builds the rows of a balances report from two sources: SQL sums over the stored wallets and, for
 * the current period, a calculation engine run on one individual at a time. Remplir opens the line
 * query, has calculer work out each balance, writes the row, then sets the filter and sort order
 * on the result. CreerPorteMonnaiesManquants has to run before Remplir if individuals without a
 * wallet are to appear, since the line query starts from existing wallets. The methods share two
 * datasets: requete_ stays open while the rows are read, so the sums made per individual go
 * through calcul_.
 */
#include "reports/finance/soldes_generaux.h"
#include "aids/bourse_dm.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/porte_monnaie.h"
#include "finance/porte_monnaies_suivant.h"
#include "foundation/common/sql_helpers.h"
#include "foundation/data/global_connection.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/db/db_error.h"
#include "platform/db/garde_ecriture.h"
#include <QtCore/QRegularExpression>

namespace LignesSoldes {

Money montant(const DataSet& ds, const char* nom) {
  const Field* f = ds.FindField(QLatin1String(nom));
  return f && !f->IsNull() ? f->AsMoney() : Money();
}

int entier(const DataSet& ds, const char* nom) {
  const Field* f = ds.FindField(QLatin1String(nom));
  return f && !f->IsNull() ? f->AsInteger() : 0;
}

QString texte(const DataSet& ds, const char* nom) {
  const Field* f = ds.FindField(QLatin1String(nom));
  return f && !f->IsNull() ? f->AsString() : QString();
}

// A name the statement does not contain is ignored, so callers can bind the same set of values to
// statements that differ in their placeholders, such as RequeteLignes without :ANNEE when no year
// is chosen.
void parametre(TZylClientDataSet& ds, const char* nom, int valeur) {
  if (Param* p = ds.Params().FindParam(QString::fromLatin1(nom))) p->SetAsInteger(valeur);
}

void OuvrirRequete(TZylClientDataSet& requete, const QString& sql, int annee, int trimestre, int service, int sousService) {
  requete.Close();
  requete.SetText(sql);
  parametre(requete, "ANNEE", annee);
  parametre(requete, "TRIMESTRE", trimestre);
  parametre(requete, "SERVICE", service);
  parametre(requete, "SOUS_SERVICE", sousService);
  requete.Open();
}

// Each name in `textes` must be a column of both datasets, as the value is copied under the same
// name.
void CommencerLigne(ClientDataSet& lignes, const DataSet& requete, std::initializer_list<const char*> textes,
                    Money anterieur, Money cloture, Money solde) {
  lignes.Append();
  lignes.FieldByName(S("INDIVIDU")).SetAsInteger(entier(requete, "INDIVIDU"));
  lignes.FieldByName(S("BADGE")).SetAsInteger(entier(requete, "BADGE"));
  for (const char* c : textes) lignes.FieldByName(S(c)).SetAsString(texte(requete, c));
  lignes.FieldByName(S("SOLDE_ANTERIEUR")).SetAsMoney(anterieur);
  lignes.FieldByName(S("SOLDE_CLOTURE")).SetAsMoney(cloture);
  lignes.FieldByName(S("solde")).SetAsMoney(solde);
}

}  // namespace LignesSoldes

using namespace LignesSoldes;

namespace {
// The individuals' joins every statement of the report shares.
const char* JointuresIndividu =
    " left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement"
    " left join DIVISION on DIVISION.id = INDIVIDU.division"
    " left join REGIME on REGIME.id = INDIVIDU.regime ";

// The prepayment choice met by a wallet: 0 prepaid, 1 postpaid, else always.
bool correspond(int typePaiement, const TPorteMonnaieResto* pm) {
  // Without a wallet, a row matches only when no payment choice is made: type 2 gives true, types
  // 0 and 1 give false.
  if (pm == nullptr) return typePaiement != 0 && typePaiement != 1;
  if (typePaiement == 0) return pm->IsPrepaiement();
  if (typePaiement == 1) return !pm->IsPrepaiement();
  return true;
}
}  // namespace

// ---------------------------------------------------------------- filters and rounding

QString MontantFiltre(Money montant) {
  // "####.##": at most two decimals, no trailing zeros, a point.
  QString t = montant.round(2).toString(0);
  // The text is pasted into a formula, so an empty one would leave a comparison with no right-hand
  // side, as in "([Solde]<=)".
  return t.isEmpty() ? S("0") : t;
}

// The two amounts matter only for items 3 to 5. Items 1 and 2 both include a zero balance;
// FormuleAffichage is what removes it on demand.
TFiltreSolde FiltreSolde(int item, Money montant1, Money montant2) {
  const QString a = MontantFiltre(montant1), b = MontantFiltre(montant2);
  switch (item) {
    case 1: return {S("Soldes débiteurs"), S("([Solde]<=0)")};
    case 2: return {S("Soldes créditeurs"), S("([Solde]>=0)")};
    case 3: return {S("Soldes inférieur à ") + a, S("([Solde]<=") + a + S(")")};
    case 4: return {S("Soldes supérieur à ") + a, S("([Solde]>=") + a + S(")")};
    // Both orders of the bounds are written so that they may be entered either way. With 50 then
    // 10, the first half asks for >=50 and <=10 and matches nothing, while the second asks for
    // <=50 and >=10 and finds the range. The outer parentheses keep the OR together when another
    // clause is appended.
    case 5:
      return {S("Soldes entre ") + a + S(" et ") + b,
              S("((([Solde]>=") + a + S(") AND ([Solde]<=") + b + S("))") + S("OR (([Solde]<=") + a +
                  S(") AND ([Solde]>=") + b + S(")))")};
    default: return {S("Soldes"), S("TRUE")};
  }
}

QString FiltreLignes(const QString& affichage) {
  QString f = affichage;
  // The word boundaries restrict the replacement to TRUE standing alone: "TRUE AND (...)" becomes
  // "1=1 AND (...)", while a longer word containing it is left as it is.
  f.replace(QRegularExpression(S("\\bTRUE\\b")), S("1=1"));
  return f;
}

QString FormuleAffichage(const QString& formule, bool soldesNuls) {
  if (soldesNuls) return formule;
  // The clause is joined with a plain AND, so a formula containing an OR must come already wrapped
  // in parentheses, as item 5 of FiltreSolde does.
  return formule + S(" AND ( ([SOLDE]>=0.005) or  ([SOLDE]<=-0.005) )");
}

// The raw value counts ten-thousandths, so 50 is 0.0050. That amount passes the test but still
// rounds to 0.00, being halfway to an even cent; 0.0150 and 0.0250 both give 0.02.
Money ArrondirSolde(Money p) {
  if (p.abs() < Money::fromRaw(50)) return Money();
  return p.round(2, RoundingMode::HalfEven);
}

// The result is a semicolon-separated field list for SetIndexFieldNames, so the names must be
// columns made by CreerLignes. Divisions and regimes are sorted by name within each group.
QString ChampsTri(int tri) {
  switch (tri) {
    case 1: return S("BADGE");
    case 2: return S("DIVISION;NOM;PRENOM");
    case 3: return S("REGIME;NOM;PRENOM");
    default: return S("NOM;PRENOM");
  }
}

// ---------------------------------------------------------------- the lines

TSoldesGeneraux::TSoldesGeneraux() : moteur_(std::make_unique<TCalculSoldes>()) {
  moteur_->CreerModules();
  // Both datasets need their connection before LireParametres, which queries through requete_ at
  // once.
  BindToGlobalConnection(requete_);
  BindToGlobalConnection(calcul_);
  LireParametres();
}

// Defined here rather than in the header because TCalculSoldes is only declared there, and
// unique_ptr needs the complete type to delete it.
TSoldesGeneraux::~TSoldesGeneraux() = default;

void TSoldesGeneraux::LireParametres() {
  requete_.OpenSQL(S("select anneecourante,trimestrecourant from parametres_generaux"));
  AnneeCourante = entier(requete_, "ANNEECOURANTE");
  TrimestreCourant = entier(requete_, "TRIMESTRECOURANT");
  // Closed first because the same dataset is then lent to TrimestreInfo for its own loading.
  requete_.Close();
  TrimestreInfo.Load(requete_);
}

// Year 0 counts as current whatever the quarter. With 2023 and quarter 2 current, a selection of
// 2023 and quarter 1 is current for service 2 but not for service 1. The answer decides in
// calculer between the engine and the stored closing balances.
bool TSoldesGeneraux::PeriodeCourante(const TSelectionSoldes& sel) const {
  if (sel.Annee == 0) return true;
  return sel.Annee == AnneeCourante && (sel.Trimestre == TrimestreCourant || sel.Service == 2);
}

QString TSoldesGeneraux::RequeteComptage(const TSelectionSoldes& sel) const {
  // The "where 1=1" gives the conditions something to follow, since each begins with " and ".
  // Wallets are not joined, so this counts individuals and can differ from the number of rows
  // Remplir returns.
  return S("select count(*) from INDIVIDU") + S(JointuresIndividu) + S("where 1=1 ") + sel.ConditionsIndividus;
}

// The wallet's criteria sit in the join and not in the where clause: an individual without a
// matching wallet then comes out with a null pm.id, which the last condition keeps. Moved to the
// where clause, they would discard precisely those individuals. A sousService of 0 stands for the
// yearly fees wallet.
QString TSoldesGeneraux::RequeteManquants(const TSelectionSoldes& sel, int sousService) const {
  // The individuals the lists keep without the wallet of the period.
  QString sql = S(" select INDIVIDU.id from INDIVIDU ");
  if (sousService == 0)
    sql += S(" left join PORTE_MONNAIE pm on pm.individu = INDIVIDU.id and pm.annee = :ANNEE and pm.service=2 ");
  else
    sql += S(" left join PORTE_MONNAIE pm on pm.individu = INDIVIDU.id and pm.annee = :ANNEE"
             " and pm.trimestre = :TRIMESTRE and pm.service=1 and pm.sous_service = :SOUS_SERVICE ");
  return sql + S(JointuresIndividu) + S(" where 1=1 ") + sel.ConditionsIndividus + S(" and pm.id is null ");
}

// The order matters: CreerPorteMonnaiesManquants takes index 0 for a restaurant wallet and index 1
// for a fees wallet. The fees insert names neither quarter nor sub-service, as that wallet covers
// the whole year.
QStringList TSoldesGeneraux::RequetesCreation() const {
  return {S(" insert into PORTE_MONNAIE (ID,individu,service,sous_service,trimestre,annee,"
            "  respect_regime,consomme,IsCloturer,repas_consommes,PRELEVEMENT)"
            " values (gen_id(PORTE_MONNAIE,1), :INDIVIDU, 1, :SOUS_SERVICE, :TRIMESTRE, :ANNEE, 1, 0, 0, 0, 0)"),
          S(" insert into PORTE_MONNAIE (ID,individu,service,annee)"
            " values (gen_id(PORTE_MONNAIE,1), :INDIVIDU, 2, :ANNEE)")};
}

// Sums the wallets of each individual into one row. The inner join leaves out anyone without a
// wallet, and each criterion not selected widens the sum: with no year, the wallets of all years
// are added together.
QString TSoldesGeneraux::RequeteLignes(const TSelectionSoldes& sel) const {
  QString sql = S("select INDIVIDU.id INDIVIDU, INDIVIDU.badge BADGE, INDIVIDU.nom NOM, INDIVIDU.prenom PRENOM,"
                  " ETABLISSEMENT.code ETABLISSEMENT, DIVISION.designation DIVISION, REGIME.designation REGIME,"
                  " rp.RESPONSABLE as RESPONSABLE, sum(PORTE_MONNAIE.solde_anterieur) SOLDE_ANTERIEUR,"
                  " sum(PORTE_MONNAIE.soldecloturer) SOLDE_CLOTURE"
                  " from PORTE_MONNAIE inner join INDIVIDU on INDIVIDU.id = PORTE_MONNAIE.individu") +
                S(JointuresIndividu) + S("left join RESPONSABLE rp on INDIVIDU.RESPONSABLE = rp.id ");
  // His scholarship record, one: his wallets are summed once.
  if (sel.QueBoursiers)
    sql += S("left join BOURSE_INDIV on BOURSE_INDIV.individu = INDIVIDU.id and") + SQLBourseIndivRetenue(S("BOURSE_INDIV"));
  sql += S("where 1=1 ") + sel.ConditionsIndividus;
  if (sel.Annee != 0) sql += S(" and PORTE_MONNAIE.annee = :ANNEE");
  if (sel.TrimestreActif && sel.Trimestre != 0) sql += S(" and PORTE_MONNAIE.trimestre = :TRIMESTRE");
  // For all services, the rows and their two stored balances come from the restaurant wallets
  // alone; calculer works out the total across services separately.
  if (sel.Service == 6)
    sql += S(" and PORTE_MONNAIE.service=1 ");
  else
    sql += S(" and PORTE_MONNAIE.service = :SERVICE");
  if (sel.SousServiceActif && (sel.SousService == 1 || sel.SousService == 2))
    sql += S(" and PORTE_MONNAIE.sous_service = :SOUS_SERVICE");
  // The null test is needed because in SQL a null compared with <> is not true, and those wallets
  // would disappear.
  if (sel.NePasAfficherPreleves)
    sql += S(" and ((PORTE_MONNAIE.PRELEVEMENT<>1 or  PORTE_MONNAIE.PRELEVEMENT is null))");
  if (sel.QueRespectRegimeDesactive) sql += S(" and (PORTE_MONNAIE.RESPECT_REGIME = 0)");
  // ConditionBoursier must be filled in when QueBoursiers is set, since an empty one would leave
  // "( or exists" in the statement. The parentheses keep the OR from undoing the conditions before
  // it.
  if (sel.QueBoursiers)
    sql += S(" and (") + sel.ConditionBoursier +
           S("  or exists(select B.id from BOURSES B where B.INDIVIDU = INDIVIDU.id and B.actif=1 and B.montant>0) )");
  sql += S(" group by INDIVIDU.id,INDIVIDU.badge,INDIVIDU.nom,INDIVIDU.prenom,ETABLISSEMENT.code,"
           "DIVISION.designation,REGIME.designation,rp.RESPONSABLE ");
  return sql;
}

// Wallets of service 1 may be limited to a quarter, while those of other services are taken only
// when their quarter is null.
QString TSoldesGeneraux::RequeteSoldeService6(bool avecTrimestre) {
  // Without a quarter the restaurant's wallets of the whole year.
  return S("select sum(SOLDECLOTURER) from PORTE_MONNAIE where individu = :INDIVIDU and annee = :ANNEE"
           " and ((service=1") +
         (avecTrimestre ? S(" and trimestre = :TRIMESTRE") : QString()) + S(") or (service<>1 and trimestre is null))");
}

// GetSoldeADate picks these by position: 0 restaurant consumption, 1 consumption of one service,
// then payments for 2 one sub-service, 3 the whole restaurant, 4 one service, 5 all services. The
// cast to date removes the time, so a payment made at any hour of :JOUR is not counted as later.
// Refused passages count only if they were forced.
QStringList TSoldesGeneraux::RequetesSoldeADate() {
  const QString ventilation =
      S(" select sum(v.montant) from VENTILATION V join FINANCES f on v.encaissement = f.id"
        " join PORTE_MONNAIE PM on PM.id = v.PORTE_MONNAIE"
        " where cast(f.date_encaissement as date) > :JOUR and PM.individu = :INDIVIDU and coalesce(v.SUPPRESSION, 0) = 0");
  return {S(" select sum(montant) from PASSAGE where individu = :INDIVIDU and ((service=1 and jour > :JOUR)"
            " or (service=4 and DATE_REPAS_RESA > :JOUR)) and (refus=0 or forced=1)"),
          S(" select sum(montant) from PASSAGE where individu = :INDIVIDU and jour > :JOUR and service = :SERVICE"
            " and (refus=0 or forced=1)"),
          ventilation + S(" and service in (1,4) and PM.sous_service = :SOUS_SERVICE and v.PRELEVEMENT = :PRELEVEMENT"),
          ventilation + S(" and service in (1,4) and v.PRELEVEMENT = :PRELEVEMENT"),
          ventilation + S(" and service = :SERVICE and v.PRELEVEMENT = :PRELEVEMENT"),
          ventilation + S(" and v.PRELEVEMENT = :PRELEVEMENT")};
}

int TSoldesGeneraux::Compter(const TSelectionSoldes& sel) {
  requete_.OpenSQL(RequeteComptage(sel));
  const int n = requete_.IsEmpty() ? 0 : requete_.Fields(0).AsInteger();
  requete_.Close();
  return n;
}

TSoldesGeneraux::TListe TSoldesGeneraux::Annees() {
  TListe l;
  requete_.OpenSQL(S("select distinct annee as id, annee||'/'||(annee+1) as designation from porte_monnaie"
                     " where annee is not null order by 2"));
  bool suivante = false;
  for (requete_.First(); !requete_.Eof(); requete_.Next()) {
    l.append({texte(requete_, "ID"), texte(requete_, "DESIGNATION")});
    // Remembers whether the next school year already has wallets, so that it is not listed twice.
    suivante = suivante || entier(requete_, "ID") == AnneeCourante + 1;
  }
  requete_.Close();
  // In quarter 3 of 2023, with no wallet yet for 2024, this adds the entry 2024 with the caption
  // "2024/2025".
  if (TrimestreCourant == 3 && !suivante)
    l.append({QString::number(AnneeCourante + 1),
              QString::number(AnneeCourante + 1) + S("/") + QString::number(AnneeCourante + 2)});
  return l;
}

TSoldesGeneraux::TListe TSoldesGeneraux::Services() {
  TListe l;
  const QString en = moteur_->CDMMonnaie()->GetServicesUtilisesSQL({1, 2, 5, 7, 9});
  // An empty list would make "id in ()", which is not valid SQL, so the query is skipped and only
  // service 6 is offered.
  if (en != S("()") && !en.isEmpty()) {
    requete_.OpenSQL(S("select Id, designation from SERVICE where id in ") + en + S(" order by id"));
    for (requete_.First(); !requete_.Eof(); requete_.Next())
      l.append({texte(requete_, "ID"), texte(requete_, "DESIGNATION")});
    requete_.Close();
  }
  requete_.OpenSQL(S("select designation from SERVICE where id = 6"));
  QString tous = requete_.IsEmpty() ? QString() : texte(requete_, "DESIGNATION");
  requete_.Close();
  l.append({S("6"), tous.isEmpty() ? S("Tous services") : tous});
  return l;
}

TSoldesGeneraux::TListe TSoldesGeneraux::SousServices() {
  TListe l;
  requete_.OpenSQL(S("select id,designation from sous_service order by 2"));
  for (requete_.First(); !requete_.Eof(); requete_.Next())
    l.append({texte(requete_, "ID"), texte(requete_, "DESIGNATION")});
  requete_.Close();
  return l;
}

QString TSoldesGeneraux::ConditionBoursier() { return moteur_->BourseDM()->GetConditionBoursier(); }

int TSoldesGeneraux::CreerPorteMonnaiesManquants(const TSelectionSoldes& sel, bool consultationSeule,
                                                 const std::function<void(const QString&)>& avertir, bool forfaitSeul) {
  // A selection without a year (0) creates nothing either, unless the current year itself reads as
  // 0.
  if (consultationSeule || sel.Annee != AnneeCourante) return 0;
  struct Manquant {
    int individu, sousService;
  };
  // The missing wallets are collected in full before the first insert, because the inserts reuse
  // requete_ and would close the list being read.
  QList<Manquant> manquants;
  const auto lister = [&](int sousService) {
    requete_.Close();
    requete_.SetText(RequeteManquants(sel, sousService));
    parametre(requete_, "ANNEE", AnneeCourante);
    parametre(requete_, "TRIMESTRE", TrimestreCourant);
    parametre(requete_, "SOUS_SERVICE", sousService);
    requete_.Open();
    for (requete_.First(); !requete_.Eof(); requete_.Next())
      manquants.append({requete_.Fields(0).AsInteger(), sousService});
    requete_.Close();
  };
  // Any service other than 2 leads to the restaurant wallets, and only for the current quarter. A
  // current quarter of 0 means none is set, so nothing is created.
  if (sel.Service == 2) {
    lister(0);
  } else if (sel.Trimestre == TrimestreCourant && TrimestreCourant != 0) {
    lister(1);
    if (!forfaitSeul) lister(2);
  }
  if (manquants.isEmpty()) return 0;
  if (AvantCreation) AvantCreation();
  const QStringList inserts = RequetesCreation();
  int crees = 0;
  QStringList echecs;
  // One transaction: a refused statement is undone alone, the others stay
  // and are committed together before any line is computed. Empty wallets
  // made for the report, whoever prints it (docs/sessions.md).
  const EcritureHorsEnregistrement vides(MotifHorsEnregistrement::PorteMonnaieVide);
  // Errors are caught for each wallet inside the loop, so that one refusal does not stop the
  // wallets that follow.
  requete_.InWriteTransaction([&] {
    for (const Manquant& m : manquants) {
      try {
        requete_.Close();
        // Both statements receive the same four values; parametre drops the quarter and
        // sub-service that the fees insert does not have.
        requete_.SetText(m.sousService == 0 ? inserts[1] : inserts[0]);
        parametre(requete_, "INDIVIDU", m.individu);
        parametre(requete_, "SOUS_SERVICE", m.sousService);
        parametre(requete_, "TRIMESTRE", TrimestreCourant);
        parametre(requete_, "ANNEE", AnneeCourante);
        requete_.Execute();
        ++crees;
      } catch (const std::exception& e) {
        // Another workstation made it meanwhile: the wallet is there.
        const auto* db = dynamic_cast<const DbError*>(&e);
        // Such a wallet is neither counted in the result nor reported as a failure.
        if (db && db->is(DbError::Kind::UniqueViolation)) continue;
        echecs << (m.sousService == 0
                       ? S("Impossible de créer le Porte monnaies frais, individu ID : ") + QString::number(m.individu)
                       : S("Impossible de créer le Porte monnaies sous service ") + QString::number(m.sousService) +
                             S(" individu ID : ") + QString::number(m.individu));
      }
    }
  });
  // The messages are held back until the transaction is over, so that a slow callback cannot keep
  // it open.
  if (avertir)
    for (const QString& e : echecs) avertir(e);
  return crees;
}

// Clearing the definitions lets the caller pass the same dataset again. The names must agree with
// those written by CommencerLigne and Remplir and with those used in the filter and in ChampsTri.
void TSoldesGeneraux::CreerLignes(ClientDataSet& lignes) {
  lignes.Close();
  lignes.FieldDefs().Clear();
  lignes.FieldDefs().Add(S("INDIVIDU"), FieldType::Integer);
  lignes.FieldDefs().Add(S("BADGE"), FieldType::Integer);
  lignes.FieldDefs().Add(S("NOM"), FieldType::String, 50);
  lignes.FieldDefs().Add(S("PRENOM"), FieldType::String, 50);
  lignes.FieldDefs().Add(S("ETABLISSEMENT"), FieldType::String, 1);
  lignes.FieldDefs().Add(S("DIVISION"), FieldType::String, 50);
  lignes.FieldDefs().Add(S("REGIME"), FieldType::String, 50);
  lignes.FieldDefs().Add(S("SOLDE_ANTERIEUR"), FieldType::Money);
  lignes.FieldDefs().Add(S("SOLDE_CLOTURE"), FieldType::Money);
  lignes.FieldDefs().Add(S("RESPONSABLE"), FieldType::String, 100);
  lignes.FieldDefs().Add(S("solde"), FieldType::Money);
  lignes.FieldDefs().Add(S("decouvert"), FieldType::Money);
  lignes.FieldDefs().Add(S("findroit"), FieldType::String, 10);
  lignes.FieldDefs().Add(S("NePasAfficher"), FieldType::Integer);
  lignes.CreateDataSet();
}

// Runs on calcul_ because requete_ is still being read by Remplir when calculer calls this. The
// values are bound by `lier` once the text is set and before opening. A sum over no rows is null
// and comes back as zero.
Money TSoldesGeneraux::somme(const QString& sql, const std::function<void(TZylClientDataSet&)>& lier) {
  calcul_.Close();
  calcul_.SetText(sql);
  lier(calcul_);
  calcul_.Open();
  const Field* f = calcul_.IsEmpty() ? nullptr : &calcul_.Fields(0);
  // The amount is read out before Close because `f` points to a field of the dataset.
  const Money m = f && !f->IsNull() ? f->AsMoney() : Money();
  calcul_.Close();
  return m;
}

// Works backwards from the current balance by undoing what happened after the day: payments are
// taken off, withdrawals and consumption are put back. With 40.00 now and, since then, 30.00 paid,
// 5.00 withdrawn and 12.00 consumed, the result is 40 - 30 + 5 + 12 = 27.00.
Money TSoldesGeneraux::GetSoldeADate(const TSelectionSoldes& sel, int individu, Money solde, DateTime date) {
  const QStringList r = RequetesSoldeADate();
  // The time is dropped because the statements compare with "> :JOUR": movements of the chosen day
  // itself stay in the balance.
  const DateTime jour = DateTime::fromDayNumber(date.dayNumber());
  const auto lier = [&](TZylClientDataSet& ds, int prelevement) {
    if (Param* p = ds.Params().FindParam(S("JOUR"))) p->SetAsDate(jour);
    parametre(ds, "INDIVIDU", individu);
    parametre(ds, "SERVICE", sel.Service);
    parametre(ds, "SOUS_SERVICE", sel.SousService);
    parametre(ds, "PRELEVEMENT", prelevement);
  };
  // 1. Consumption after the day.
  Money c;
  QString encaisse;
  if (sel.Service == 1) {
    c = somme(r[0], [&](TZylClientDataSet& ds) { lier(ds, 0); });
    encaisse = sel.SousServiceActif && (sel.SousService == 1 || sel.SousService == 2) ? r[2] : r[3];
  } else if (sel.Service == 6) {
    encaisse = r[5];
  } else {
    c = somme(r[1], [&](TZylClientDataSet& ds) { lier(ds, 0); });
    encaisse = r[4];
  }
  // 3. Payments (credits) and withdrawals (debits) after the day.
  const Money e0 = somme(encaisse, [&](TZylClientDataSet& ds) { lier(ds, 0); });
  const Money e1 = somme(encaisse, [&](TZylClientDataSet& ds) { lier(ds, 1); });
  return solde - e0 + e1 + c;
}

// Chooses the source of the balance (stored closing sum, separate query or engine), then applies
// the previous-balance options, the date and the rounding, in that order.
TSoldesGeneraux::Ligne TSoldesGeneraux::calculer(const TSelectionSoldes& sel, int individu, Money soldeAnterieur,
                                                 Money soldeCloture) {
  Ligne l;
  Money p;
  // Sub-service 0 sets both flags, 1 only the flat rate, 2 only the ticket; outside the restaurant
  // both are false.
  const bool forfaitInclus = sel.Service == 1 && sel.SousService != 2;
  const bool ticketInclus = sel.Service == 1 && sel.SousService != 1;
  const bool courant = PeriodeCourante(sel);
  if (sel.Service == 5 || sel.Service == 7 || sel.Service == 9) {
    p = soldeCloture;
  } else if (!courant) {
    // The closing sum passed in covers only restaurant wallets for service 6, so the total over
    // the services is queried again here.
    if (sel.Service == 6) {
      const bool avecTrimestre = sel.TrimestreActif && sel.Trimestre != 0;
      p = somme(RequeteSoldeService6(avecTrimestre), [&](TZylClientDataSet& ds) {
        parametre(ds, "INDIVIDU", individu);
        parametre(ds, "ANNEE", sel.Annee);
        parametre(ds, "TRIMESTRE", sel.Trimestre);
      });
    } else {
      p = soldeCloture;
    }
  } else {
    TCalculSoldes& m = *moteur_;
    // The wallets fetched below hold this individual's figures only after this call, so it must
    // come first.
    m.CalculSoldeIndividu(individu, false);
    TPorteMonnaieForfait* forfait = m.GetPorteMonnaieForfait();
    TPorteMonnaieTicket* ticket = m.GetPorteMonnaieTicket();
    TPorteMonnaieFrais* frais = m.GetPorteMonnaieFrais();
    // Declared outside the block because forfait, ticket and frais may point to wallets it owns,
    // which must live until the balance is read.
    std::unique_ptr<TPorteMonnaiesSuivant> suivant;
    if (sel.TrimestreSuivant) {
      suivant = std::make_unique<TPorteMonnaiesSuivant>(nullptr, nullptr);
      const Money sf = forfait->GetSolde(), st = ticket->GetSolde();
      // The carry-over is decided as a whole. With a flat-rate balance of 12 and a ticket balance
      // of -3, both included and only credits accepted, the 12 is enough and both amounts are
      // carried, the -3 too. If nothing qualifies, the next quarter starts from zero.
      const bool reporter =
          (sel.SoldeAnterieurCrediteur && ((sf > Money() && forfaitInclus) || (st > Money() && ticketInclus))) ||
          (sel.SoldeAnterieurDebiteur && ((sf < Money() && forfaitInclus) || (st < Money() && ticketInclus)));
      if (reporter)
        suivant->Calculer(individu, forfait->TarifQuotient, frais->SoldeAnterieur, st, sf);
      else
        suivant->Calculer(individu, false, Money(), Money(), Money());
      // Replacing the three pointers lets the code below serve the current and the next quarter
      // alike.
      forfait = suivant->GetPorteMonnaieForfait();
      ticket = suivant->GetPorteMonnaieTicket();
      frais = suivant->GetPorteMonnaieFrais();
    }
    const bool decouvertGere = m.CDMMonnaie()->GestionDecouvert && !sel.TrimestreSuivant;
    // The date is written only if it falls after the first day of the quarter; otherwise the
    // column stays empty. It is called only where the flat rate is part of the balance.
    const auto finDroit = [&] {
      if (!sel.FinDroit || sel.TrimestreSuivant) return;
      const DateTime fin = forfait->GetFinDroits(TrimestreInfo);
      if (fin.dayNumber() > TrimestreInfo.DebutT.dayNumber()) l.findroit = fin.toString(S("dd/MM/yy"));
    };
    if (sel.Service == 2) {
      p = frais->GetSolde();
    } else if (sel.Service == 1) {
      // A disabled sub-service list counts as 0, flat rate and ticket together, whatever value it
      // still holds.
      const int genre = sel.SousServiceActif ? sel.SousService : 0;
      if (genre == 1) {
        p = forfait->GetSolde();
        // Contrary to what the name suggests, true means that the wallet meets the payment choice:
        // Remplir's filter keeps the rows where this is 1.
        l.nePasAfficher = correspond(sel.TypePaiement, forfait);
        finDroit();
        if (decouvertGere) l.decouvert = forfait->Decouvert;
      } else if (genre == 2) {
        p = ticket->GetSolde();
        l.nePasAfficher = correspond(sel.TypePaiement, ticket);
        if (decouvertGere) l.decouvert = ticket->Decouvert;
      } else {
        p = ticket->GetSolde() + forfait->GetSolde();
        // The ticket wallet decides when both are in use.
        if (forfait->EstUtilise()) l.nePasAfficher = correspond(sel.TypePaiement, forfait);
        if (ticket->EstUtilise()) l.nePasAfficher = correspond(sel.TypePaiement, ticket);
        finDroit();
        if (decouvertGere) l.decouvert = ticket->Decouvert + forfait->Decouvert;
      }
    } else {
      p = m.GetSoldeService(5) + forfait->GetSolde() + ticket->GetSolde() + frais->GetSolde() + m.GetSoldeService(7) +
          m.GetSoldeService(9);
    }
  }
  // 6. The previous balance left out on demand (never for the next quarter).
  if (!sel.TrimestreSuivant) {
    // With a balance of 25 and a previous balance of 10, leaving out credits gives 15. With 5 and
    // -8, leaving out debits gives 5 - (-8) = 13. The stored closing balances go through this too.
    if (!sel.SoldeAnterieurCrediteur && soldeAnterieur > Money())
      p -= soldeAnterieur;
    else if (!sel.SoldeAnterieurDebiteur && soldeAnterieur < Money())
      p -= soldeAnterieur;
  }
  if (sel.ADate) p = GetSoldeADate(sel, individu, p, sel.DateSolde);
  // Rounding comes last so that the sums above work on unrounded amounts.
  l.solde = ArrondirSolde(p);
  return l;
}

// Any earlier content of `lignes` is lost. The filter only hides rows, so the number returned can
// be higher than the number displayed.
int TSoldesGeneraux::Remplir(const TSelectionSoldes& sel, ClientDataSet& lignes, const std::function<void()>& avance) {
  CreerLignes(lignes);
  OuvrirRequete(requete_, RequeteLignes(sel), sel.Annee, sel.Trimestre, sel.Service, sel.SousService);
  int n = 0;
  for (requete_.First(); !requete_.Eof(); requete_.Next()) {
    const int individu = entier(requete_, "INDIVIDU");
    const Money anterieur = montant(requete_, "SOLDE_ANTERIEUR");
    const Money cloture = montant(requete_, "SOLDE_CLOTURE");
    const Ligne l = calculer(sel, individu, anterieur, cloture);
    // Leaves the row in insert; the three columns below must be set before Post.
    CommencerLigne(lignes, requete_, {"NOM", "PRENOM", "ETABLISSEMENT", "DIVISION", "REGIME", "RESPONSABLE"}, anterieur,
                   cloture, l.solde);
    lignes.FieldByName(S("decouvert")).SetAsMoney(l.decouvert);
    lignes.FieldByName(S("findroit")).SetAsString(l.findroit);
    lignes.FieldByName(S("NePasAfficher")).SetAsInteger(l.nePasAfficher ? 1 : 0);
    lignes.Post();
    ++n;
    if (avance) avance();
  }
  requete_.Close();
  // The rows the report, its totals and the CSV show: the "Display"
  // formula, and the prepayment choice when it is in force.
  QString filtre = S("(") + FiltreLignes(sel.Affichage) + S(")");
  // The payment choice counts only while its control is visible, and type 2 adds no condition.
  if (sel.TypePaiementVisible && (sel.TypePaiement == 0 || sel.TypePaiement == 1))
    filtre += S(" AND (NePasAfficher = 1)");
  lignes.SetFilter(filtre);
  lignes.SetFiltered(true);
  lignes.SetIndexFieldNames(ChampsTri(sel.Tri));
  lignes.First();
  return n;
}
