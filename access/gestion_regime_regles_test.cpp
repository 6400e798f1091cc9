// The regime editor's rules without a screen: which controls an
// installation shows, and the deletion of a regime on a copy of the school.
#include "access/gestion_regime_regles.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
using namespace Ecole;

// ------------------------------------------------------------- visibility

struct CasVisibilite {
  const char* nom;
  QSet<int> services;
  std::function<void(TContexteRegime&)> reglage;
  std::function<void(TVisibiliteRegime&)> attendu;  // from everything shown
};

TVisibiliteRegime toutVisible() {
  TVisibiliteRegime v;
  v.NPassagesSemaine = false;
  v.LimiteConso = false;
  v.AntiPassBack = false;
  v.BoiteQuotient = false;
  v.CheckQuotientFamilial = false;
  v.QuotientAffiche = false;
  v.BoissonAdd = false;
  v.LookupCode = false;
  v.LabelCode = U("Code GEP");
  v.ComboTva = false;
  v.LabelTva = QString();
  v.LabelTarifCafet = U("Tarif forfaitaire");
  return v;
}

void comparer(const TVisibiliteRegime& a, const TVisibiliteRegime& e) {
#define CHAMP(x) EXPECT_EQ(a.x, e.x) << #x
  CHAMP(DroitsConstates); CHAMP(PrimeInternat); CHAMP(ResaMultiple); CHAMP(PassagesResto);
  CHAMP(PassagesCafeteria); CHAMP(PassagesAcces); CHAMP(PassagesPhotocopie); CHAMP(BoiteQuotient);
  CHAMP(CheckQuotientFamilial); CHAMP(QuotientAffiche); CHAMP(ComboForfait); CHAMP(ComboTypePaiement);
  CHAMP(LookupCode); CHAMP(EditGep); CHAMP(LabelCode); CHAMP(BoissonAdd); CHAMP(PageProduits);
  CHAMP(PageSuspensions); CHAMP(DebitResa); CHAMP(ResaBloquant); CHAMP(NPassagesSemaine); CHAMP(LimiteConso);
  CHAMP(AntiPassBack); CHAMP(ComboTva); CHAMP(LabelTva); CHAMP(LabelTarifCafet);
#undef CHAMP
}

class Visibilite : public ::testing::TestWithParam<CasVisibilite> {};

TEST_P(Visibilite, FollowsTheServicesOptionsAndColumns) {
  const CasVisibilite& c = GetParam();
  TContexteRegime ctx;
  ctx.ServicesUtilises = c.services;
  if (c.reglage) c.reglage(ctx);
  TVisibiliteRegime e = toutVisible();
  if (c.attendu) c.attendu(e);
  comparer(VisibiliteRegime(ctx), e);
}

const QSet<int> Tous{1, 2, 3, 4, 5, 7, 9};

INSTANTIATE_TEST_SUITE_P(
    Installations, Visibilite,
    ::testing::Values(
        CasVisibilite{"EveryService", Tous, nullptr, nullptr},
        CasVisibilite{"NoRestaurantWithCafeteria", {2, 3, 4, 5}, nullptr,
                      [](TVisibiliteRegime& v) {
                        v.DroitsConstates = v.PrimeInternat = v.ResaMultiple = v.PassagesResto = false;
                        v.ComboForfait = false;
                        v.PassagesPhotocopie = false;
                      }},
        CasVisibilite{"NoRestaurantNoCafeteriaNoPhotocopier", {2, 3}, nullptr,
                      [](TVisibiliteRegime& v) {
                        v.DroitsConstates = v.PrimeInternat = v.ResaMultiple = v.PassagesResto = false;
                        v.ComboForfait = v.ComboTypePaiement = false;
                        v.PassagesCafeteria = v.PassagesPhotocopie = false;
                        v.DebitResa = v.ResaBloquant = false;
                      }},
        CasVisibilite{"NoProductsNoReservations", {1, 3, 5, 7}, nullptr,
                      [](TVisibiliteRegime& v) {
                        v.PageProduits = false;
                        v.DebitResa = v.ResaBloquant = v.ResaMultiple = false;
                      }},
        CasVisibilite{"NoAccessService", {1, 2, 4, 5, 7}, nullptr,
                      [](TVisibiliteRegime& v) { v.PassagesAcces = false; }},
        CasVisibilite{"ImportedCodes", Tous, [](TContexteRegime& c) { c.Isc = c.TableSconet = true; },
                      [](TVisibiliteRegime& v) {
                        v.LookupCode = true;
                        v.EditGep = false;
                        v.LabelCode = U("Code importation régime");
                      }},
        CasVisibilite{"ImportedCodesWithoutTheirTable", Tous, [](TContexteRegime& c) { c.Isc = true; }, nullptr},
        CasVisibilite{"OgilPricing", Tous,
                      [](TContexteRegime& c) { c.Isc = c.TableSconet = c.QuotientFamilialOgil = true; },
                      [](TVisibiliteRegime& v) {
                        v.LookupCode = true;
                        v.EditGep = false;
                        v.LabelCode = U("Régime OGIL");
                      }},
        CasVisibilite{"FamilyQuotientWithItsColumn", Tous,
                      [](TContexteRegime& c) { c.QuotientFamilial = c.ColonneQuotientAffiche = true; },
                      [](TVisibiliteRegime& v) { v.BoiteQuotient = v.CheckQuotientFamilial = v.QuotientAffiche = true; }},
        CasVisibilite{"FamilyQuotientWithoutItsColumn", Tous, [](TContexteRegime& c) { c.QuotientFamilial = true; },
                      [](TVisibiliteRegime& v) { v.BoiteQuotient = v.CheckQuotientFamilial = true; }},
        CasVisibilite{"DrinksCounterLimitAntiPassBack", Tous,
                      [](TContexteRegime& c) {
                        c.BoissonAdd = c.CompteurMidiSoir = c.LimiteConso = c.AntiPassBack = true;
                      },
                      [](TVisibiliteRegime& v) {
                        v.BoissonAdd = v.NPassagesSemaine = v.LimiteConso = v.AntiPassBack = true;
                      }},
        CasVisibilite{"DrinksWithoutRestaurant", {5}, [](TContexteRegime& c) { c.BoissonAdd = true; },
                      [](TVisibiliteRegime& v) {
                        v.DroitsConstates = v.PrimeInternat = v.ResaMultiple = v.PassagesResto = false;
                        v.ComboForfait = false;
                        v.PassagesAcces = v.PassagesPhotocopie = v.PageProduits = false;
                        v.DebitResa = v.ResaBloquant = false;
                      }},
        CasVisibilite{"SuspensionsSwitchedOff", Tous, [](TContexteRegime& c) { c.SuspensionNotActif = true; },
                      [](TVisibiliteRegime& v) { v.PageSuspensions = false; }},
        CasVisibilite{"VatRates", Tous, [](TContexteRegime& c) { c.TauxTva = true; },
                      [](TVisibiliteRegime& v) {
                        v.ComboTva = true;
                        v.LabelTva = U("TVA (Cafétéria)");
                        v.LabelTarifCafet = U("Tarif forfaitaire HT");
                      }}),
    [](const auto& i) { return std::string(i.param.nom); });

// ------------------------------------------------------------- deletion

class SuppressionRegimeTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
    BindToGlobalConnection(requete);
  }
  void TearDown() override {
    requete.Close();
    SetGlobalConnection(nullptr);
    sql.Close();
    SchoolDbTest::TearDown();
  }
  int nombre(const char* texte) { return scalar(U(texte)).toInt(); }
  SqlConnection sql;
  TZylClientDataSet requete;
};

// Nothing is left naming the deleted regime: its tariffs (with their month
// counts) and its access rules (with their readers) go with it, as a
// deleted prestation's do; they used to stay behind, naming a regime no
// longer there.
TEST_F(SuppressionRegimeTest, TheRegimeGoesWithItsIndividualsSuspensionsFeesTariffsAndRules) {
  const int individus = nombre("select count(*) from INDIVIDU");
  const int tarifs = nombre("select count(*) from TARIF");
  const int regles = nombre("select count(*) from ACCES");
  ASSERT_EQ(nombre("select count(*) from ACCES_LECTEURS where ACCES = 14300"), 1);
  SupprimerRegime(requete, Regimes::Pension);
  EXPECT_EQ(nombre("select count(*) from REGIME where ID = 14300"), 0);
  EXPECT_EQ(nombre("select count(*) from INDIVIDU"), individus - 2);
  EXPECT_EQ(nombre("select count(*) from SUSPENSION where REGROUPEMENT = 3 and VALEUR = 14300"), 0);
  EXPECT_EQ(nombre("select count(*) from FRAIS_LIEN where REGROUPEMENT = 3 and VALEUR = 14300"), 0);
  EXPECT_EQ(nombre("select count(*) from TARIF where REGIME = 14300"), 0);
  EXPECT_EQ(nombre("select count(*) from ACCES where REGROUPEMENT = 3 and VALEUR = 14300"), 0);
  EXPECT_EQ(nombre("select count(*) from ACCES_LECTEURS where ACCES = 14300"), 0);
  EXPECT_EQ(nombre("select count(*) from TARIF"), tarifs - 4) << "the other regimes' tariffs stay";
  EXPECT_EQ(nombre("select count(*) from ACCES"), regles - 2) << "the other owners' rules stay";
  EXPECT_EQ(nombre("select count(*) from SUSPENSION where ID = 1"), 1) << "another owner's suspension stays";
}

TEST_F(SuppressionRegimeTest, ARefusedStepLeavesEverythingAsItWas) {
  exec(U("create exception E_ESSAI 'suppression refusée'"));
  exec(U("create trigger T_ESSAI for REGIME before delete as begin exception E_ESSAI; end"));
  const int individus = nombre("select count(*) from INDIVIDU");
  EXPECT_FALSE(MessageErreur([&] { SupprimerRegime(requete, Regimes::Pension); }).isEmpty());
  EXPECT_EQ(nombre("select count(*) from REGIME where ID = 14300"), 1);
  EXPECT_EQ(nombre("select count(*) from INDIVIDU"), individus);
  EXPECT_EQ(nombre("select count(*) from SUSPENSION where ID = 14300"), 1);
  EXPECT_EQ(nombre("select count(*) from FRAIS_LIEN where ID = 14300"), 1);
  EXPECT_EQ(nombre("select count(*) from TARIF where REGIME = 14300"), 4);
  EXPECT_EQ(nombre("select count(*) from ACCES where REGROUPEMENT = 3 and VALEUR = 14300"), 2);
}

}  // namespace
