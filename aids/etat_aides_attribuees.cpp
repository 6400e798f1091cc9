/*
 * Builds the SQL for the granted-aids report and turns the results into in-memory datasets the
 * report can bind. LireSwitches comes first, because the switches shape both the query text and
 * the way amounts are settled. Where then joins the selected conditions into one clause that the
 * Requete functions append to their joins, so the table names and aliases in those conditions must
 * match. Calculer loads Sommaire before Detail, and for quarter aids calculerLigne walks Detail,
 * replaces some stored amounts with those of the balances computation and adds them back into
 * Sommaire.
 */
#include "aids/etat_aides_attribuees.h"
#include "aids/bourse_dm.h"
#include "aids/quotient_familial_params.h"
#include "finance/calcul_soldes.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/money.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include <QtCore/QHash>
#include <algorithm>

namespace {
// Left joins, so an individual without an establishment, division or regime still appears. The
// lists' conditions rely on these table names.
const QString kJointures = S(
    " left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement left join DIVISION on DIVISION.id = "
    "INDIVIDU.division left join REGIME on REGIME.id = INDIVIDU.regime ");
// Goes from the aid row to its product. Left joins keep the aids tied to no product; their FRAIS
// columns come back null and Calculer labels them.
const QString kJointuresProduit = S(
    " left join PM_FRAIS_DETAIL on ai.PM_FRAIS_DETAIL=PM_FRAIS_DETAIL.ID left join FRAIS_LIEN on "
    "PM_FRAIS_DETAIL.FRAIS_LIEN=FRAIS_LIEN.ID left join FRAIS on FRAIS_LIEN.FRAIS=FRAIS.ID ");
// The quarter aids of the current school year: AIDE_INDIV keeps the earlier
// years' rows, whose quarters 1 to 3 would otherwise add to this year's.
const QString AnneeCourante = S(" and ai.ANNEE = (select ANNEECOURANTE from PARAMETRES_GENERAUX) ");
// The aids on products of the current school year: those of its products
// wallets (the earlier years' wallets keep theirs).
const QString AnneeCouranteProduits =
    S(" and (ai.PORTE_MONNAIE is null or exists (select 1 from PORTE_MONNAIE pma where pma.ID = ai.PORTE_MONNAIE and "
      "pma.ANNEE = (select ANNEECOURANTE from PARAMETRES_GENERAUX))) ");

// One integer of a one-row statement; false when the statement fails.
bool lireEntier(const QString& sql, int& valeur) {
  try {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    ds.OpenSQL(sql);
    // No row and a null value both count as 0, so a caller cannot tell them from a stored 0.
    valeur = ds.IsEmpty() || ds.Fields(0).IsNull() ? 0 : ds.Fields(0).AsInteger();
    return true;
  } catch (const std::exception&) {
    // valeur keeps what the caller put in it, so callers give it a value beforehand.
    return false;
  }
}
// Only the value 1 turns a switch on: 0, null, no row and a failed read all give false.
bool switchLu(const char* sql) {
  int v = 0;
  return lireEntier(S(sql), v) && v == 1;
}

// Runs `f` in a transaction rolled back at its end: the report writes nothing.
template <class F>
void sansEcrire(F&& f) {
  SqlConnection* c = GlobalSQLConnection();
  // Only a transaction opened here is rolled back. One already open belongs to the caller and is
  // left as it is.
  const bool propre = c && !c->InTransaction();
  if (propre) c->StartTransaction();
  try {
    f();
  } catch (...) {
    // f may have ended the transaction itself, hence the second look at InTransaction before
    // rolling back.
    if (propre && c->InTransaction()) c->Rollback();
    throw;
  }
  if (propre && c->InTransaction()) c->Rollback();
}

struct Colonne {
  const char* nom;
  FieldType type;
  int taille = 0;
};

// The old definitions are cleared first; otherwise a second run of the report would add the same
// columns again.
void creer(ClientDataSet& ds, std::initializer_list<Colonne> colonnes) {
  ds.Close();
  ds.FieldDefs().Clear();
  for (const Colonne& c : colonnes) ds.FieldDefs().Add(S(c.nom), c.type, c.taille);
  ds.CreateDataSet();
}

// Copies each row of `source` into `cible` by column name (cible's fields).
void copier(DataSet& source, ClientDataSet& cible) {
  for (source.First(); !source.Eof(); source.Next()) {
    cible.Append();
    for (int i = 0; i < cible.FieldCount(); ++i) {
      Field& f = cible.Fields(i);
      const Field* s = source.FindField(f.FieldName());
      // A column the query does not return, such as montant or NREPAS in the detail, stays null
      // here and is filled in later. A null source value also stays null instead of becoming 0 or
      // an empty text.
      if (s == nullptr || s->IsNull()) continue;
      switch (f.DataType()) {
        case FieldType::Money: f.SetAsMoney(s->AsMoney()); break;
        case FieldType::Integer: f.SetAsInteger(s->AsInteger()); break;
        case FieldType::DateTime: f.SetAsDateTime(s->AsDateTime()); break;
        // Trimming turns the single blank that the quarter query selects as PRODUIT into an empty
        // string.
        default: f.SetAsString(s->AsString().trimmed());
      }
    }
    cible.Post();
  }
}

// A blank condition adds nothing, which is how an empty list means "all". The condition is not put
// in brackets, so one with an "or" at its top level has to bring its own.
QString et(const QString& condition) {
  return condition.trimmed().isEmpty() ? QString() : S(" and ") + condition.trimmed();
}
}  // namespace

// Any value but 2 becomes 1, so the tests on typeAide_ have just two cases to handle.
TEtatAidesAttribuees::TEtatAidesAttribuees(int typeAide) : typeAide_(typeAide == 2 ? 2 : 1) {}
// Defined here because unique_ptr needs the full TCalculSoldes type to delete it, and the header
// only declares that class.
TEtatAidesAttribuees::~TEtatAidesAttribuees() = default;

// Created on first use and then kept, so a report without recomputed amounts does not pay for the
// modules, and the refresh and the row computation share one instance.
TCalculSoldes& TEtatAidesAttribuees::Calcul() {
  if (!calcul_) {
    calcul_ = std::make_unique<TCalculSoldes>();
    calcul_->CreerModules();
  }
  return *calcul_;
}

void TEtatAidesAttribuees::LireSwitches() {
  // Reset first, so that nothing from an earlier read survives a change of kind.
  Switches = TSwitchesAidesAttribuees();
  // All off for the aids on products, which have no tranche.
  if (typeAide_ == 2) return;
  Switches.QuotientFamilial = switchLu("select USE_QUOTIENT_FAMILIAL from PARAMETRES_GENERAUX");
  Switches.Pourcent = switchLu("select USE_AIDES_POURCENT from PARAM_BOURSES");
  Switches.TicketRepas = switchLu("select USE_AIDE_TICKET_REPAS from PARAM_BOURSES");
  // The granted rows of a capped aid (no other table holds granted aids).
  int n = 0;
  // The count covers the grants of all years, so one old grant of a capped aid is enough to turn
  // this on. The effect is then narrowed aid by aid through montant_max.
  Switches.Plafonnees =
      lireEntier(S("select count(*) as n from aides a join AIDE_INDIV ai on ai.AIDE = a.ID where a.MONTANT_MAX > 0"), n) &&
      n > 0;
  try {
    Switches.QfParPassage = TQuotientfamilialParams::UseAideParPassage();
  } catch (const std::exception&) {
    Switches.QfParPassage = false;
  }
}

QString TEtatAidesAttribuees::Modele(int typeAide) {
  return typeAide == 2 ? S("General\\AidesAttribueesProduit.frf") : S("General\\AidesAttribuees.frf");
}

// The digits are column positions in RequeteDetail: 2 badge, 3 nom, 4 prenom, 6 division, 7
// regime, 8 aid, 10 product or quarter, 11 date. So "3,4,2,8" sorts by name, first name, badge and
// aid. Moving a column in that query changes these sorts without any error.
QList<std::pair<QString, QString>> TEtatAidesAttribuees::Tris(int typeAide, bool quotientFamilial) {
  QList<std::pair<QString, QString>> t{{S("Nom/prénom"), S("3,4,2,8")},
                                       {S("Badge"), S("2,3,4,2,8")},
                                       {S("Division"), S("6,3,4,2,8")},
                                       {S("Régime"), S("7,3,4,2,8")},
                                       {typeAide == 2 ? S("Produit") : S("Trimestre"), S("10,3,4,2,8")},
                                       {S("Aide"), S("8,3,4,2,10")},
                                       {S("Date d'attribution"), S("11,3,4")}};
  // This sort names the QF alias, which RequeteDetail joins only for quarter aids with the family
  // quotient in use.
  if (quotientFamilial && typeAide != 2) t << std::pair{S("Tranche"), S("QF.designation,nom,prenom")};
  return t;
}

// Starting from "1 = 1" lets each condition be added with " and " without checking which comes
// first: with only "ai.aide = 4" the result is " where  1 = 1  and ai.aide = 4". For quarter aids
// `sommaire` changes nothing, so the summary and the detail cover the same grants, which
// calculerLigne relies on.
QString TEtatAidesAttribuees::Where(const TSelectionAidesAttribuees& s, bool sommaire, bool restreint) const {
  QString w = S(" 1 = 1 ") + et(s.Etablissements) + et(s.Divisions) + et(s.Regimes);
  // The restricted form serves RequeteIndividusQuotient, which does not join the granted aids, so
  // conditions on ai cannot appear in it.
  if (!restreint) w += et(s.Aides);
  if (!restreint && !(typeAide_ == 2 && sommaire)) w += et(s.TrimestresOuProduits);
  if (Switches.QuotientFamilial) w += et(s.Tranches);
  if (!restreint) w += et(s.Periode);
  return S(" where ") + w;
}

// A regime with several matching tariffs would list its individuals once per tariff, hence the
// distinct. `where` must already hold the word "where", as more conditions are added behind it; ">
// 0" also drops individuals whose tranche is null.
QString TEtatAidesAttribuees::RequeteIndividusQuotient(const QString& where) const {
  // The individual's table keeps its name: the lists' conditions name it.
  return S("select distinct INDIVIDU.id from INDIVIDU join REGIME on REGIME.id = INDIVIDU.regime join TARIF t on "
           "t.REGIME = REGIME.ID and t.USE_QUOTIENT_FAMILIAL = 1 left join ETABLISSEMENT on ETABLISSEMENT.id = "
           "INDIVIDU.etablissement left join DIVISION on DIVISION.id = INDIVIDU.division ") +
         where + S(" and INDIVIDU.quotient_familial > 0 and INDIVIDU.quotient_familial not in (9,10) ");
}

QString TEtatAidesAttribuees::RequeteSommaire(const QString& where) const {
  if (typeAide_ == 2)
    return S("SELECT AIDES.designation as AIDE, AIDES.ID IDAIDE,  sum(ai.montant) as MONTANT, count(INDIVIDU.id) as "
             "NOMBRE FROM INDIVIDU inner join AIDE_INDIV_PRODUIT ai on ai.individu=INDIVIDU.id inner join AIDES on "
             "AIDES.id = ai.aide ") +
           kJointuresProduit + kJointures + where + AnneeCouranteProduits +
           S(" group by AIDES.designation,AIDES.ID order by AIDES.designation");
  // With percentages or meal tickets the amount comes back as 0 and calculerLigne builds it up
  // from the rows.
  const bool zero = Switches.Pourcent || Switches.TicketRepas;
  // The variants return the same column names because Sommaire is filled by name. When montant_max
  // is really selected it also has to be in the group by.
  return S("SELECT AIDES.designation as AIDE, AIDES.ID IDAIDE, ") +
         (zero ? S("cast(0 as numeric(10,2))  as MONTANT, 0 as NREPAS,")
               : S("sum(ai.montant) as MONTANT, 0 as NREPAS , ")) +
         (Switches.Plafonnees ? S("aides.montant_max,") : S("0 as montant_max,")) +
         S("count(INDIVIDU.id) as NOMBRE FROM INDIVIDU inner join AIDE_INDIV ai on ai.individu=INDIVIDU.id inner join "
           "AIDES on AIDES.id = ai.aide ") +
         kJointures + where + AnneeCourante + S(" group by AIDES.designation,AIDES.ID") +
         (Switches.Plafonnees ? S(",aides.montant_max ") : QString()) + S(" order by AIDES.designation");
}

// Both forms keep the same column order, with the product or the quarter in tenth place, because
// the sorts go by position. Columns that do not apply to a kind are given as null, 0 or a blank. A
// blank `ordre` leaves the order to the database.
QString TEtatAidesAttribuees::RequeteDetail(const QString& where, const QString& ordre) const {
  const QString tri = ordre.trimmed().isEmpty() ? QString() : S(" order by ") + ordre;
  if (typeAide_ == 2)
    return S("SELECT INDIVIDU.id AS INDIVIDU, INDIVIDU.badge, INDIVIDU.nom, INDIVIDU.prenom, ETABLISSEMENT.code as "
             "ETABLISSEMENT, DIVISION.designation as division, REGIME.designation as regime, AIDES.designation as "
             "AIDE, ai.montant as montantbrut, FRAIS.designation as PRODUIT, ai.DATE_ATTRIBUTION, AIDES.POURCENT, "
             "0.00 as MONTANT_TICKET_REPAS ,ai.ID as AIDESINDIV_ID, AIDES.ID AIDEID, null as QF, null as QFDisplay, "
             "0 as trimestre FROM INDIVIDU inner join AIDE_INDIV_PRODUIT ai on ai.individu=INDIVIDU.id ") +
           kJointuresProduit + kJointures + S("left join AIDES on AIDES.id=ai.aide ") + where + AnneeCouranteProduits + tri;
  // AIDESINDIV_ID is what calculerLigne uses to find the computed line of a row, and AIDEID to
  // find its summary row.
  return S("SELECT INDIVIDU.id AS INDIVIDU, INDIVIDU.badge, INDIVIDU.nom, INDIVIDU.prenom, ETABLISSEMENT.code as "
           "ETABLISSEMENT, DIVISION.designation as division, REGIME.designation as regime, AIDES.designation as AIDE, "
           "ai.montant as montantbrut, ai.trimestre as trimestre,ai.DATE_ATTRIBUTION, AIDES.POURCENT, ") +
         (Switches.TicketRepas ? S("AIDES.MONTANT_TICKET_REPAS ,") : S(" 0.00 as MONTANT_TICKET_REPAS ,")) +
         S("ai.ID as AIDESINDIV_ID, AIDES.ID AIDEID, ") +
         (Switches.QuotientFamilial ? S(" QF.designation as QF, QF.display_noMontant as QFDisplay, ")
                                    : S(" null as QF, null as QFDisplay, ")) +
         S("' ' as PRODUIT FROM INDIVIDU inner join AIDE_INDIV ai on ai.individu=INDIVIDU.id ") + kJointures +
         S("left join AIDES on AIDES.id=ai.aide ") +
         (Switches.QuotientFamilial ? S("left join QUOTIENT_FAMILIAL_DISPLAY QF on INDIVIDU.quotient_familial = qf.id ")
                                    : QString()) +
         where + AnneeCourante + tri;
}

// The inner join on the current year's tranches leaves out individuals who have none. The totals
// are summed from ai.montant by the database.
QString TEtatAidesAttribuees::RequeteTranches(const QString& where) const {
  return S("SELECT QF.designation as QF , QF.designation as display, sum(ai.montant) as MONTANT, count(ai.id) as "
           "nombre FROM INDIVIDU inner join AIDE_INDIV ai on ai.individu=INDIVIDU.id inner join QUOTIENT_FAMILIAL QF on "
           "QF.id = INDIVIDU.quotient_familial and qf.annee = (select anneecourante from parametres_generaux) ") +
         kJointures + S("left join AIDES on AIDES.id=ai.aide ") + where + AnneeCourante +
         S(" group by QF.designation order by QF.designation");
}

// Aids without a product fall into one group with a null designation.
QString TEtatAidesAttribuees::RequeteProduits(const QString& where) const {
  return S("SELECT FRAIS.designation as PRODUIT, FRAIS.ID IDPRODUIT,  sum(ai.montant) as MONTANT, count(INDIVIDU.id) "
           "as NOMBRE FROM INDIVIDU inner join AIDE_INDIV_PRODUIT ai on ai.individu=INDIVIDU.id ") +
         kJointuresProduit + kJointures + S("left join AIDES on AIDES.id=ai.aide ") + where + AnneeCouranteProduits +
         S(" group by FRAIS.designation,FRAIS.ID order by FRAIS.designation");
}

// To be run before Calculer, which reads back the amounts written here. Unlike in calculerLigne,
// the computation is not wrapped in sansEcrire, so its writes stay.
int TEtatAidesAttribuees::RafraichirQuotientFamilial(const QString& whereRestreint,
                                                    const std::function<void(int, int)>& progres) {
  if (typeAide_ == 2 || !Switches.QuotientFamilial) return 0;
  QList<int> individus;
  {
    // The ids are gathered in a list and the dataset is gone at the end of the block, before the
    // first computation starts.
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    ds.OpenSQL(RequeteIndividusQuotient(whereRestreint));
    for (ds.First(); !ds.Eof(); ds.Next()) individus << ds.Fields(0).AsInteger();
  }
  // Outside any transaction: the family-quotient computation writes the
  // individual's family-quotient aids as it computes them.
  int n = 0;
  for (int id : individus) {
    Calcul().CalculSoldeIndividu(id, true);
    if (progres) progres(++n, int(individus.size()));
  }
  return int(individus.size());
}

// All four datasets are created again at each call, so a new selection starts from nothing. Those
// that do not concern the kind stay empty but can still be bound.
void TEtatAidesAttribuees::Calculer(const TSelectionAidesAttribuees& s, const QString& ordre, bool triTranche) {
  creer(Detail, {{"INDIVIDU", FieldType::Integer},
                 {"BADGE", FieldType::String, 20},
                 {"NOM", FieldType::String, 60},
                 {"PRENOM", FieldType::String, 60},
                 {"ETABLISSEMENT", FieldType::String, 20},
                 {"DIVISION", FieldType::String, 60},
                 {"REGIME", FieldType::String, 60},
                 {"AIDE", FieldType::String, 100},
                 {"MONTANTBRUT", FieldType::Money},
                 {"TRIMESTRE", FieldType::Integer},
                 {"DATE_ATTRIBUTION", FieldType::DateTime},
                 {"POURCENT", FieldType::Money},
                 {"AIDESINDIV_ID", FieldType::Integer},
                 {"AIDEID", FieldType::Integer},
                 {"PRODUIT", FieldType::String, 100},
                 {"MONTANT_TICKET_REPAS", FieldType::Money},
                 {"QF", FieldType::String, 60},
                 {"QFDisplay", FieldType::String, 200},
                 {"montant", FieldType::Money},
                 {"ProduitDes", FieldType::String, 100},
                 {"NREPAS", FieldType::Integer}});
  creer(Sommaire, {{"AIDE", FieldType::String, 100},
                   {"IDAIDE", FieldType::Integer},
                   {"MONTANT", FieldType::Money},
                   {"NREPAS", FieldType::Integer},
                   {"montant_max", FieldType::Money},
                   {"NOMBRE", FieldType::Integer}});
  creer(Produits, {{"PRODUIT", FieldType::String, 100},
                   {"IDPRODUIT", FieldType::Integer},
                   {"MONTANT", FieldType::Money},
                   {"NOMBRE", FieldType::Integer}});
  creer(Tranches, {{"QF", FieldType::String, 60},
                   {"display", FieldType::String, 60},
                   {"MONTANT", FieldType::Money},
                   {"nombre", FieldType::Integer}});
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  const QString where = Where(s, false), whereSommaire = Where(s, true);

  // Per aid; the totals the computation changes are rebuilt from the rows.
  ds.OpenSQL(RequeteSommaire(whereSommaire));
  copier(ds, Sommaire);
  ds.Close();
  // Percentages, meal tickets or quotient aids by passage: every total is
  // rebuilt; otherwise only the capped aids' (the others keep the sums: a
  // capped aid alone must not empty their totals).
  const bool toutes = typeAide_ == 1 && (Switches.Pourcent || Switches.TicketRepas || Switches.QfParPassage);
  if (typeAide_ == 1)
    for (Sommaire.First(); !Sommaire.Eof(); Sommaire.Next()) {
      // A capped aid with a stored sum of 300 restarts from 0 and ends at 270 if its rows come to
      // 120 and 150; an uncapped one keeps its 300 when no other switch is on.
      if (!toutes && Sommaire.FieldByName(S("montant_max")).AsMoney() <= Money()) continue;
      Sommaire.Edit();
      Sommaire.FieldByName(S("MONTANT")).SetAsMoney(Money());
      Sommaire.Post();
    }

  ds.OpenSQL(RequeteDetail(where, ordre));
  copier(ds, Detail);
  ds.Close();
  if (typeAide_ == 2) {
    for (Detail.First(); !Detail.Eof(); Detail.Next()) {
      Detail.Edit();
      // Nothing is recomputed for products: the printed amount is the stored one.
      Detail.FieldByName(S("montant")).SetAsMoney(Detail.FieldByName(S("MONTANTBRUT")).AsMoney());
      const QString produit = Detail.FieldByName(S("PRODUIT")).AsString().trimmed();
      Detail.FieldByName(S("ProduitDes")).SetAsString(produit.isEmpty() ? S("<non ventilé>") : produit);
      Detail.Post();
    }
    ds.OpenSQL(RequeteProduits(where));
    copier(ds, Produits);
    ds.Close();
    // The same label as in the detail rows, so that the summary per product and the rows can be
    // matched by the reader.
    for (Produits.First(); !Produits.Eof(); Produits.Next()) {
      if (!Produits.FieldByName(S("PRODUIT")).AsString().trimmed().isEmpty()) continue;
      Produits.Edit();
      Produits.FieldByName(S("PRODUIT")).SetAsString(S("<non ventilé>"));
      Produits.Post();
    }
  } else {
    // Stays 0 when the read fails. Rows of quarters 1 to 3 then match no current quarter and keep
    // their stored amounts.
    int trimestre = 0;
    lireEntier(S("select TRIMESTRECOURANT from PARAMETRES_GENERAUX"), trimestre);
    calculerLigne(trimestre);
    if (Switches.QuotientFamilial) {
      ds.OpenSQL(RequeteTranches(where));
      copier(ds, Tranches);
      ds.Close();
    }
    if (triTranche) Detail.SetIndexFieldNames(S("QF;NOM;PRENOM"));
  }
  // The loops above leave the detail at its end and the summary on the last aid looked up, so both
  // go back to the first row.
  Detail.First();
  Sommaire.First();
}

// Each row's amount, and the summary rebuilt from them.
void TEtatAidesAttribuees::calculerLigne(int trimestreCourant) {
  struct Calculee {
    Money montant;
    int nrepas = 0;
  };
  // Each individual's computed aid lines, computed once whatever the sort.
  QHash<int, QHash<int, Calculee>> parIndividu;
  auto calculer = [&](int individu) -> const QHash<int, Calculee>& {
    auto it = parIndividu.find(individu);
    if (it != parIndividu.end()) return *it;
    // The reference points into parIndividu, and adding another individual may move its content,
    // so the caller uses it only until the next call.
    QHash<int, Calculee>& calculees = parIndividu[individu];
    sansEcrire([&] {
      Calcul().CalculSoldeIndividu(individu, true);
      TZylClientDataSet& aides = Calcul().BourseDM()->AidesIndivCDS();
      // The lines are copied out before the rollback and before the next individual, as one
      // computation object serves them all.
      for (aides.First(); !aides.Eof(); aides.Next())
        calculees.insert(aides.FieldByName(S("ID")).AsInteger(),
                         {aides.FieldByName(S("MONTANT")).AsMoney(), aides.FieldByName(S("NREPAS")).AsInteger()});
    });
    return calculees;
  };
  const TSwitchesAidesAttribuees& w = Switches;
  for (Detail.First(); !Detail.Eof(); Detail.Next()) {
    const Money brut = Detail.FieldByName(S("MONTANTBRUT")).AsMoney();
    Money montant = brut;
    int nrepas = 0;
    const int aide = Detail.FieldByName(S("AIDEID")).AsInteger();
    // Locate places Sommaire on the aid's row, from which the cap is read; an aid not found there
    // counts as uncapped.
    const bool plafonnee =
        w.Plafonnees && Sommaire.Locate(S("IDAIDE"), aide) && Sommaire.FieldByName(S("montant_max")).AsMoney() > Money();
    // A percentage or a meal-ticket amount concerns only the aids that carry one, whereas quotient
    // aids by passage send every row to the computation.
    const bool concernee = plafonnee || (w.Pourcent && Detail.FieldByName(S("POURCENT")).AsMoney() != Money()) ||
                           (w.TicketRepas && Detail.FieldByName(S("MONTANT_TICKET_REPAS")).AsMoney() > Money()) ||
                           w.QfParPassage;
    // Only the current quarter is recomputed. If that is quarter 2 and a stored 100 is computed as
    // 80 with 4 meals, the row shows 80 and 4, while a quarter 1 row keeps 100 and 0 meals.
    if (concernee && Detail.FieldByName(S("TRIMESTRE")).AsInteger() == trimestreCourant) {
      const QHash<int, Calculee>& calculees = calculer(Detail.FieldByName(S("INDIVIDU")).AsInteger());
      const auto it = calculees.constFind(Detail.FieldByName(S("AIDESINDIV_ID")).AsInteger());
      // A grant the computation does not return keeps its stored amount and 0 meals.
      if (it != calculees.constEnd()) {
        montant = it->montant;
        nrepas = it->nrepas;
      }
    }
    Detail.Edit();
    Detail.FieldByName(S("montant")).SetAsMoney(montant);
    Detail.FieldByName(S("NREPAS")).SetAsInteger(nrepas);
    Detail.FieldByName(S("ProduitDes")).SetAsString(Detail.FieldByName(S("PRODUIT")).AsString().trimmed());
    Detail.Post();
    // The aid's summary row: its total (and meals) rebuilt from the rows.
    if (!Sommaire.Locate(S("IDAIDE"), aide)) continue;
    const bool capee = Sommaire.FieldByName(S("montant_max")).AsMoney() > Money();
    const bool parSwitch = w.Pourcent || w.TicketRepas || w.QfParPassage;
    // The total of such an aid was not reset in Calculer and already holds this row.
    if (!capee && !parSwitch) continue;
    Sommaire.Edit();
    Sommaire.FieldByName(S("MONTANT")).SetAsMoney(Sommaire.FieldByName(S("MONTANT")).AsMoney() + montant);
    // With a cap as the only reason, the summary's meals stay at 0.
    if (parSwitch)
      Sommaire.FieldByName(S("NREPAS")).SetAsInteger(Sommaire.FieldByName(S("NREPAS")).AsInteger() + nrepas);
    Sommaire.Post();
  }
}

QVariantMap TEtatAidesAttribuees::Variables(const QString& tri, const QString& selections) const {
  QVariantMap v;
  // Tested on the kind as well, so products give 0 even if the switches were read for the other
  // kind.
  v[S("QF")] = Switches.QuotientFamilial && typeAide_ == 1 ? 1 : 0;
  v[S("Tri")] = tri;
  v[S("ticket_repas")] = Switches.TicketRepas ? 1 : 0;
  v[S("Selections")] = selections;
  return v;
}
