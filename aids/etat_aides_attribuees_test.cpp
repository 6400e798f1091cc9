// "Aides attribuées" without any window, on the school with the report's
// block (platform/testing/school_aides_attribuees.h): the WHERE text, each
// row's amount (computed for the current quarter's aids the computation
// gives, stored otherwise), the summaries rebuilt from the rows, the aids on
// products, and the family-quotient refresh that writes the quotient aids.
#include "aids/etat_aides_attribuees.h"
#include "aids/quotient_familial_aide.h"
#include "aids/quotient_familial_params.h"
#include "app/data/cdm_test_support.h"
#include "platform/data/field.h"
#include "platform/testing/school_aides.h"
#include "platform/testing/school_aides_attribuees.h"
#include "platform/testing/school_quotient_aide.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
namespace A = Ecole::AidesAttribuees;
Money M(const char* t) { return Money::fromString(QString::fromLatin1(t)); }

class EtatAidesAttribueesTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    if (HasFatalFailure()) return;
    A::Ajouter(*db);
  }
  // "aide-id:montant:nrepas" of the detail rows, by id.
  static QStringList lignes(ClientDataSet& d) {
    QStringList r;
    for (d.First(); !d.Eof(); d.Next())
      r << d.FieldByName(U("AIDESINDIV_ID")).AsString() + U(":") + d.FieldByName(U("montant")).AsMoney().toFixed(2) +
               U(":") + d.FieldByName(U("NREPAS")).AsString();
    r.sort();
    return r;
  }
  // "aide:montant:nrepas:nombre" of the summary.
  static QStringList sommaire(ClientDataSet& s) {
    QStringList r;
    for (s.First(); !s.Eof(); s.Next())
      r << s.FieldByName(U("AIDE")).AsString() + U(":") + s.FieldByName(U("MONTANT")).AsMoney().toFixed(2) + U(":") +
               s.FieldByName(U("NREPAS")).AsString() + U(":") + s.FieldByName(U("NOMBRE")).AsString();
    return r;
  }
  QString aidesStockees() {
    return scalar(U("select list(ID || ':' || MONTANT, ' ') from (select ID, MONTANT from AIDE_INDIV order by ID)"))
        .toString();
  }
  TSelectionAidesAttribuees division() {
    TSelectionAidesAttribuees s;
    s.Divisions = U("INDIVIDU.DIVISION in (") + QString::number(A::Division) + U(")");
    return s;
  }
};

TEST_F(EtatAidesAttribueesTest, WhereTextPerKindAndSwitch) {
  TSelectionAidesAttribuees s{U("E"), U("D"), U("R"), U("AI"), U("T"), U("QF"), U("P")};
  struct Cas {
    int type;
    bool qf, sommaire, restreint;
    const char* attendu;
  };
  for (const Cas& c : {Cas{1, false, false, false, " where  1 = 1  and E and D and R and AI and T and P"},
                       Cas{1, true, false, false, " where  1 = 1  and E and D and R and AI and T and QF and P"},
                       Cas{1, true, true, true, " where  1 = 1  and E and D and R and QF"},
                       Cas{2, false, true, false, " where  1 = 1  and E and D and R and AI and P"},
                       Cas{2, false, false, false, " where  1 = 1  and E and D and R and AI and T and P"}}) {
    TEtatAidesAttribuees e(c.type);
    e.Switches.QuotientFamilial = c.qf;
    EXPECT_EQ(e.Where(s, c.sommaire, c.restreint), U(c.attendu)) << c.type << c.sommaire << c.restreint;
  }
  // The sorts: "Produit" in kind 2, "Tranche" with the family quotient.
  EXPECT_EQ(TEtatAidesAttribuees::Tris(2, true)[4].first, U("Produit"));
  EXPECT_EQ(TEtatAidesAttribuees::Tris(2, true).size(), 7);
  EXPECT_EQ(TEtatAidesAttribuees::Tris(1, true).last().first, U("Tranche"));
}

// Percentages and meal tickets in use: the current quarter's 20 % aid
// prints what the computation gives, last quarter's its stored 7.00; the
// meal-ticket aid its 4 meals at 1.50; the summary sums those; nothing is
// written. Switches off: the stored amounts and the query's sums.
TEST_F(EtatAidesAttribueesTest, CurrentQuarterAmountsComeFromTheComputation) {
  creer();
  const QString avant = aidesStockees();
  {
    exec(U("update PARAM_BOURSES set USE_AIDES_POURCENT = 0, USE_AIDE_TICKET_REPAS = 0"));
    TEtatAidesAttribuees e(1);
    e.LireSwitches();
    ASSERT_FALSE(e.Switches.Recalcul());
    e.Calculer(division(), U("3,4,2,8"));
    EXPECT_EQ(lignes(e.Detail), (QStringList{U("960000:1.00:0"), U("960001:7.00:0"), U("960002:0.00:0"),
                                             U("960003:12.00:0")}));
    EXPECT_EQ(sommaire(e.Sommaire), (QStringList{U("Aide sans plafond:8.00:0:2"), U("FONDS SOCIAL:12.00:0:1"),
                                                 U("Ticket repas:0.00:0:1")}));
    EXPECT_EQ(e.Variables(U("Nom/prénom"), U("S")).value(U("ticket_repas")).toInt(), 0);
  }
  exec(U("update PARAM_BOURSES set USE_AIDES_POURCENT = 1, USE_AIDE_TICKET_REPAS = 1"));
  TEtatAidesAttribuees e(1);
  e.LireSwitches();
  ASSERT_TRUE(e.Switches.Pourcent);
  ASSERT_TRUE(e.Switches.TicketRepas);
  e.Calculer(division(), U("3,4,2,8"));
  const QStringList l = lignes(e.Detail);
  ASSERT_EQ(l.size(), 4);
  const QString pourcent = l[0].section(QLatin1Char(':'), 1, 1);
  EXPECT_NE(pourcent, U("1.00")) << l.join(U(" ")).toStdString();  // computed, not the stored 1.00
  EXPECT_EQ(l[1], U("960001:7.00:0"));  // last quarter: stored
  EXPECT_EQ(l[2], U("960002:6.00:4"));  // 4 meals at 1.50
  EXPECT_EQ(l[3], U("960003:12.00:0"));
  const Money sansPlafond = Money::fromString(pourcent) + M("7.00");
  EXPECT_EQ(sommaire(e.Sommaire), (QStringList{U("Aide sans plafond:") + sansPlafond.toFixed(2) + U(":0:2"),
                                               U("FONDS SOCIAL:12.00:0:1"), U("Ticket repas:6.00:4:1")}));
  const QVariantMap v = e.Variables(U("Nom/prénom"), U("Sélections\r\n"));
  EXPECT_EQ(v.value(U("ticket_repas")).toInt(), 1);
  EXPECT_EQ(v.value(U("QF")).toInt(), 0);
  EXPECT_EQ(v.value(U("Tri")).toString(), U("Nom/prénom"));
  EXPECT_EQ(aidesStockees(), avant);
}

// The aids of the current school year only: an aid granted last year for
// the same quarter (its rows stay in AIDE_INDIV) is neither listed nor
// added to its aid's total.
TEST_F(EtatAidesAttribueesTest, LastYearsAidsAreNotCounted) {
  creer();
  exec(U("update PARAM_BOURSES set USE_AIDES_POURCENT = 0, USE_AIDE_TICKET_REPAS = 0"));
  exec(U("insert into AIDE_INDIV (ID, AIDE, INDIVIDU, MONTANT, TRIMESTRE, ANNEE, TICKET_REPAS, MONTANT_TICKET_REPAS,"
         " DATE_ATTRIBUTION, PORTE_MONNAIE) values (960009, 1, 960001, 50.00, 2, 2023, 0, 0, '2023-12-04', null)"));
  TEtatAidesAttribuees e(1);
  e.LireSwitches();
  e.Calculer(division(), U("3,4,2,8"));
  EXPECT_EQ(lignes(e.Detail), (QStringList{U("960000:1.00:0"), U("960001:7.00:0"), U("960002:0.00:0"),
                                           U("960003:12.00:0")}));
  EXPECT_EQ(sommaire(e.Sommaire), (QStringList{U("Aide sans plafond:8.00:0:2"), U("FONDS SOCIAL:12.00:0:1"),
                                               U("Ticket repas:0.00:0:1")}));
}

// A capped aid granted (the aids' block): its total is rebuilt from the
// rows' amounts; the totals of the aids without cap stay the query's sums.
TEST_F(EtatAidesAttribueesTest, CappedAidsTotalsRebuiltOthersKept) {
  Ecole::Aides::Ajouter(*db);
  exec(U("update PARAM_BOURSES set USE_AIDES_POURCENT = 0, USE_AIDE_TICKET_REPAS = 0"));
  creer();
  TEtatAidesAttribuees e(1);
  e.LireSwitches();
  ASSERT_TRUE(e.Switches.Plafonnees);
  ASSERT_FALSE(e.Switches.Pourcent || e.Switches.TicketRepas || e.Switches.QfParPassage);
  TSelectionAidesAttribuees s;
  s.Etablissements = U("INDIVIDU.ID = 15000");
  e.Calculer(s, U("3,4,2,8"));
  Money plafonnee;
  for (e.Detail.First(); !e.Detail.Eof(); e.Detail.Next())
    if (e.Detail.FieldByName(U("AIDEID")).AsInteger() == Ecole::Aides::Plafond30)
      plafonnee += e.Detail.FieldByName(U("montant")).AsMoney();
  QStringList totaux;
  for (e.Sommaire.First(); !e.Sommaire.Eof(); e.Sommaire.Next())
    totaux << e.Sommaire.FieldByName(U("AIDE")).AsString() + U(":") +
                  e.Sommaire.FieldByName(U("MONTANT")).AsMoney().toFixed(2) + U(":") +
                  e.Sommaire.FieldByName(U("montant_max")).AsMoney().toFixed(2);
  // AIDE MONTANT: 20.00 + 8.00 + 6.00 stored; the capped aid's computed rows.
  EXPECT_EQ(totaux, (QStringList{U("AIDE DOUBLE:10.00:0.00"), U("AIDE MONTANT:34.00:0.00"),
                                 U("AIDE PLAFOND 30:") + plafonnee.toFixed(2) + U(":30.00"),
                                 U("QF RESTAURATION:5.00:0.00")}));
}

// Kind 2: the product's designation, "<non ventilé>" without product; the
// summaries per aid and per product; the products list's none item.
TEST_F(EtatAidesAttribueesTest, ProductAidsAndTheirSummaries) {
  creer();
  TEtatAidesAttribuees e(2);
  e.LireSwitches();
  EXPECT_FALSE(e.Switches.Recalcul());
  TSelectionAidesAttribuees s = division();
  e.Calculer(s, U("3,4,2,8"));
  QStringList produits;
  for (e.Detail.First(); !e.Detail.Eof(); e.Detail.Next())
    produits << e.Detail.FieldByName(U("ProduitDes")).AsString() + U(":") +
                    e.Detail.FieldByName(U("montant")).AsMoney().toFixed(2);
  produits.sort();
  EXPECT_EQ(produits, (QStringList{U("<non ventilé>:4.00"), U("Voyage à Londres:9.00")}));
  EXPECT_EQ(sommaire(e.Sommaire), (QStringList{U("FONDS SOCIAL:13.00::2")}));
  QStringList parProduit;
  for (e.Produits.First(); !e.Produits.Eof(); e.Produits.Next())
    parProduit << e.Produits.FieldByName(U("PRODUIT")).AsString() + U(":") +
                      e.Produits.FieldByName(U("MONTANT")).AsMoney().toFixed(2);
  EXPECT_EQ(parProduit, (QStringList{U("<non ventilé>:4.00"), U("Voyage à Londres:9.00")}));
  // The none item alone: the aids without product; the summary per aid keeps both.
  s.TrimestresOuProduits = U("(FRAIS.id is null)");
  e.Calculer(s, U("3,4,2,8"));
  EXPECT_EQ(e.Detail.RecordCount(), 1);
  EXPECT_EQ(sommaire(e.Sommaire), (QStringList{U("FONDS SOCIAL:13.00::2")}));
}

// Kind 2 as kind 1: the aids on the products of the current school year
// only. Paul's aid of 2023 (on the 2023 products wallet) is neither listed
// nor added to its aid's or its product's total, with no period chosen; the
// tranche switch is not read (the products report has no tranche).
TEST_F(EtatAidesAttribueesTest, LastYearsProductAidsAreNotCounted) {
  namespace P = Ecole::Aides;
  P::Ajouter(*db);
  exec(U("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL = 1"));
  creer();
  TEtatAidesAttribuees e(2);
  e.LireSwitches();
  EXPECT_FALSE(e.Switches.QuotientFamilial);
  TSelectionAidesAttribuees s;
  s.Etablissements = U("INDIVIDU.ID = ") + QString::number(P::Paul);
  e.Calculer(s, U("3,4,2,8"));
  EXPECT_EQ(lignes(e.Detail), (QStringList{U("640001:10.00:"), U("640002:20.00:")}));
  EXPECT_EQ(sommaire(e.Sommaire), (QStringList{U("AIDE PRODUITS:10.00::1"), U("AIDE SORTIES:20.00::1")}));
  QStringList parProduit;
  for (e.Produits.First(); !e.Produits.Eof(); e.Produits.Next())
    parProduit << e.Produits.FieldByName(U("PRODUIT")).AsString() + U(":") +
                      e.Produits.FieldByName(U("MONTANT")).AsMoney().toFixed(2);
  EXPECT_EQ(parProduit, (QStringList{U("<non ventilé>:10.00"), U("Voyage à Londres:20.00")}));
  // Recounted by SQL: this year's products wallets' aids of Paul.
  EXPECT_EQ(scalar(U("select sum(ai.MONTANT) from AIDE_INDIV_PRODUIT ai join PORTE_MONNAIE pm on pm.ID = ai.PORTE_MONNAIE"
                     " where ai.INDIVIDU = ? and pm.ANNEE = (select ANNEECOURANTE from PARAMETRES_GENERAUX)"),
                   {P::Paul})
                .value<Money>(),
            Money::fromString(u"30.00"));
}

// The family quotient in use: the refresh computes the selected
// individuals of a quotient regime and tranche (not 0, 9, 10) and writes
// their family-quotient aids; the detail then names the tranches and the
// totals per tranche are given.
TEST_F(EtatAidesAttribueesTest, FamilyQuotientRefreshWritesTheQuotientAids) {
  namespace Q = Ecole::QuotientAide;
  Q::Ajouter(*db);
  creer();
  TQuotientfamilialParams::Recreer(nullptr, nullptr);
  TQuotientFamilialAide::SetEcrireAidesIndiv(true);
  auto quotient = [&] {
    return scalar(U("select list(AIDE || ':' || MONTANT, ' ') from (select AIDE, MONTANT from AIDE_INDIV where "
                    "INDIVIDU = ? and ANNEE = 2024 and TRIMESTRE = 2 and PRESTATION_QUOTIENT_F is not null order by ID)"),
                  {Q::Aide})
        .toString();
  };
  ASSERT_EQ(quotient(), QString());
  TEtatAidesAttribuees e(1);
  e.LireSwitches();
  ASSERT_TRUE(e.Switches.QuotientFamilial);
  TSelectionAidesAttribuees s;
  s.Etablissements = U("INDIVIDU.ID in (21001, 21008, 21014)");
  s.Aides = U("ai.aide = -5");  // left out of the refresh's selection
  int pas = 0;
  // 21008 is of tranche 10, 21014 without regime: only 21001 is computed.
  EXPECT_EQ(e.RafraichirQuotientFamilial(e.Where(s, false, true), [&](int n, int total) { pas = n * 10 + total; }), 1);
  EXPECT_EQ(pas, 11);
  EXPECT_EQ(quotient(), U("21001:52.50"));
  s.Aides.clear();
  e.Calculer(s, U("QF.designation,nom,prenom"), true);
  ASSERT_EQ(e.Detail.RecordCount(), 1);
  e.Detail.First();
  EXPECT_FALSE(e.Detail.FieldByName(U("QF")).AsString().isEmpty());
  EXPECT_EQ(e.Detail.FieldByName(U("montant")).AsMoney(), M("52.50"));
  ASSERT_EQ(e.Tranches.RecordCount(), 1);
  EXPECT_EQ(e.Tranches.FieldByName(U("MONTANT")).AsMoney(), M("52.50"));
  EXPECT_EQ(e.Variables(QString(), QString()).value(U("QF")).toInt(), 1);
  TQuotientFamilialAide::SetEcrireAidesIndiv(false);
}
}  // namespace
