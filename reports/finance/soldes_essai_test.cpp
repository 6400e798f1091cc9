// "Soldes essai" computed without the form on the balances establishment:
// its lists, each service's balance from the batch wallets or the closed
// ones, the previous balance, the cent threshold, the log, a read-only
// workstation and the statements the server must accept.
#include "reports/finance/soldes_essai.h"
#include "finance/monnaie_test_support.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/testing/preparer_requetes.h"
#include "platform/testing/school_balances_etats.h"
#include "platform/testing/test_support.h"
#include <QtCore/QMap>
#include <gtest/gtest.h>

static void PrintTo(const Money& m, std::ostream* os) { *os << m.toString().toStdString(); }

namespace {
namespace So = Ecole::BalancesEtats;
Money M(const char* text) { return Money::fromString(QString::fromLatin1(text)); }

QMap<int, Money> visibles(ClientDataSet& lignes) {
  QMap<int, Money> m;
  for (lignes.First(); !lignes.Eof(); lignes.Next())
    m.insert(lignes.FieldByName(S("INDIVIDU")).AsInteger(), lignes.FieldByName(S("solde")).AsMoney());
  return m;
}
}  // namespace

TEST(SoldesEssaiRegles, ACentOrMoreIsKeptAndRoundedToTheCent) {
  const std::pair<const char*, const char*> cas[] = {
      {"0.0099", "0"}, {"-0.0099", "0"}, {"0.005", "0"}, {"0.01", "0.01"}, {"-0.01", "-0.01"},
      {"0.125", "0.12"}, {"0.135", "0.14"}, {"-12.3451", "-12.35"}, {"25", "25"},
  };
  for (const auto& [p, attendu] : cas) EXPECT_EQ(ArrondirSoldeEssai(M(p)), M(attendu)) << p;
  EXPECT_EQ(AffichageSoldesEssai(S("([Solde]<=0)"), true), S("([Solde]<=0)"));
  EXPECT_EQ(AffichageSoldesEssai(S("TRUE"), false),
            S("TRUE AND ( (([SOLDE]>0) and (SOLDE>=0.01)) or (([SOLDE]<0) and (SOLDE<=-0.01)))"));
}

class SoldesEssaiTest : public MonnaieTest {
protected:
  void SetUp() override {
    MonnaieTest::SetUp();
    So::Ajouter(*db);
    essai_ = std::make_unique<TSoldesEssai>();
  }
  void TearDown() override {
    essai_.reset();
    MonnaieTest::TearDown();
  }
  // Service 1 of the current quarter, both sub-services, zero balances shown.
  static TSelectionSoldesEssai courant(int service = 1) {
    TSelectionSoldesEssai sel;
    sel.Service = service;
    sel.Annee = 2024;
    sel.AnneeActive = sel.TrimestreActif = sel.SousServiceActif = service == 1;
    sel.Trimestre = 2;
    sel.SoldesNuls = true;
    sel.ConditionsIndividus = S(" and INDIVIDU.ETABLISSEMENT in (515000)");
    return sel;
  }
  QMap<int, Money> lignes(const TSelectionSoldesEssai& sel, QStringList* journal = nullptr) {
    ClientDataSet l;
    essai_->Remplir(sel, l, {}, journal);
    return visibles(l);
  }
  std::unique_ptr<TSoldesEssai> essai_;
};

TEST_F(SoldesEssaiTest, ListsOfTheForm) {
  QStringList services;
  for (const auto& s : essai_->Services()) services << s.first;
  EXPECT_EQ(services, QStringList({S("1"), S("2"), S("5")})) << "services in use, no \"Tous services\"";
  QStringList trimestres;
  for (const auto& t : essai_->Trimestres(2024)) trimestres << t.first + S("=") + t.second;
  // The fees wallets' quarter 0 comes with the others, as the statement reads them.
  EXPECT_EQ(trimestres, QStringList({S("0=Trimestre 0"), S("1=Trimestre 1"), S("2=Trimestre 2")}));
  EXPECT_TRUE(essai_->Trimestres(1990).isEmpty());
}

// The batch wallets give the balances engine's restaurant balances; the
// sub-service picks one wallet; without the previous balance Ana loses her
// +10 and Ben his -10; a cent is the threshold of the zero balances hidden.
TEST_F(SoldesEssaiTest, RestaurantBalancesOfTheCurrentQuarter) {
  TSelectionSoldesEssai sel = courant();
  // The flat-rate wallets only, before the batch wallets complete the others'.
  sel.SousService = 1;
  EXPECT_EQ(lignes(sel).keys(), QList<int>{So::Eve});
  sel.SousService = 0;
  const LocaleScope point(QLocale::c());
  QStringList journal;
  const QMap<int, Money> tous = lignes(sel, &journal);
  EXPECT_EQ(tous.keys(), (QList<int>{So::Ana, So::Ben, So::Dan, So::Eve})) << "Cléo has no wallet this quarter";
  EXPECT_EQ(tous.value(So::Ana), M("25.80")) << "+10, paid 20, her meal of 4.20";
  EXPECT_EQ(tous.value(So::Ben), M("-10"));
  EXPECT_EQ(tous.value(So::Dan), Money());
  // The same balances as the balances engine's report.
  TSoldesGeneraux generaux;
  TSelectionSoldes g;
  g.Annee = 2024;
  g.Trimestre = 2;
  g.ConditionsIndividus = sel.ConditionsIndividus;
  ClientDataSet lg;
  generaux.Remplir(g, lg, {});
  for (lg.First(); !lg.Eof(); lg.Next()) {
    const int individu = lg.FieldByName(S("INDIVIDU")).AsInteger();
    if (tous.contains(individu)) {
      EXPECT_EQ(tous.value(individu), lg.FieldByName(S("solde")).AsMoney()) << individu;
    }
  }
  // The log: the name and first name, a blank, the balance with three decimals.
  EXPECT_EQ(journal, QStringList({S("SOLDEAna 25.800"), S("SOLDEBen -10.000"), S("SOLDEDan 0.000"),
                                  S("SOLDEEve ") + tous.value(So::Eve).toFixed(3)}));

  sel.SousService = 2;
  sel.SoldeAnterieur = false;
  sel.SoldesNuls = false;
  const QMap<int, Money> sans = lignes(sel);
  EXPECT_EQ(sans.value(So::Ana), M("15.80"));
  EXPECT_FALSE(sans.contains(So::Ben)) << "-10 without its -10 is 0, hidden";
  EXPECT_FALSE(sans.contains(So::Dan));
  // A filter formula keeps what it says.
  sel.SoldeAnterieur = true;
  sel.Formule = FiltreSolde(1, Money(), Money()).Formule;
  EXPECT_EQ(lignes(sel).keys(), QList<int>{So::Ben});
}

TEST_F(SoldesEssaiTest, ClosedBalancesOfTheYearlyServicesAndOfAPastQuarter) {
  EXPECT_EQ(lignes(courant(5)), (QMap<int, Money>{{So::Dan, M("3")}}));
  EXPECT_EQ(lignes(courant(7)), (QMap<int, Money>{{So::Dan, M("2")}}));
  EXPECT_EQ(lignes(courant(2)), (QMap<int, Money>{{So::Dan, Money()}})) << "the fees: 0 in the current period";
  // The first quarter: its closed balances, and nothing created.
  const int avant = nombre(S("select count(*) from PORTE_MONNAIE"));
  TSelectionSoldesEssai passe = courant();
  passe.Trimestre = 1;
  EXPECT_TRUE(essai_->PeriodePassee(passe));
  EXPECT_EQ(lignes(passe), (QMap<int, Money>{{So::Cleo, M("7.50")}}));
  passe.Trimestre = 2;
  passe.Annee = 2023;
  EXPECT_EQ(lignes(passe), (QMap<int, Money>{{So::Cleo, M("-5")}}));
  EXPECT_EQ(nombre(S("select count(*) from PORTE_MONNAIE")), avant);
  // The common room in the current period is not computed here.
  try {
    lignes(courant(9));
    ADD_FAILURE() << "service 9 computed";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), S("Tous services non traité"));
  }
}

// Eve has no ticket wallet this quarter: the batch wallets make it, but not
// on a read-only workstation, where her balance is the same.
TEST_F(SoldesEssaiTest, AReadOnlyWorkstationCreatesNoWallet) {
  const QString eve = S("select count(*) from PORTE_MONNAIE where INDIVIDU = 515005");
  ASSERT_EQ(nombre(eve), 1);
  essai_->SetConsultationSeule(true);
  const Money lecture = lignes(courant()).value(So::Eve);
  EXPECT_EQ(nombre(eve), 1);
  essai_->SetConsultationSeule(false);
  EXPECT_EQ(lignes(courant()).value(So::Eve), lecture);
  EXPECT_GT(nombre(eve), 1) << "a writing workstation completes them";
}

TEST_F(SoldesEssaiTest, StatementsOfEveryVariantArePreparedByTheServer) {
  QStringList requetes{RequeteTrimestresEssai()};
  for (int service : {1, 2, 5, 7, 9})
    for (int sous : {0, 1, 2})
      for (int options = 0; options < 16; ++options) {
        TSelectionSoldesEssai sel = courant(service);
        sel.SousService = sous;
        sel.NePasAfficherPreleves = options & 1;
        sel.AnneeActive = options & 2;
        sel.TrimestreActif = options & 4;
        sel.Tri = options / 4;
        requetes << RequeteSoldesEssai(sel);
      }
  EXPECT_EQ(PreparerRequetes(*db, requetes), QStringList());
}
