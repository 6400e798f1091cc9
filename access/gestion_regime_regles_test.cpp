// The regime editor's rules without a screen: which controls an
// installation shows, and the deletion of a regime on a copy of the school.
#include "access/gestion_regime_regles.h"
#include "access/gestion_regime_lectures.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
using namespace Ecole;

// ------------------------------------------------------------- visibility

struct CasVisibilite {
  // Becomes the suffix of the test's name, so it must be unique and hold only letters and digits.
  const char* nom;
  QSet<int> services;
  // Null leaves the context's options at their defaults, which are all off.
  std::function<void(TContexteRegime&)> reglage;
  // Null when the case expects toutVisible() unchanged; otherwise it changes only the fields that
  // differ from it.
  std::function<void(TVisibiliteRegime&)> attendu;  // from everything shown
};

// The expected result with every service in use and every option off. The struct starts with all
// its flags true, so the ones cleared here are those that need an option. PageSuspensions stays
// true because its option hides it instead of showing it.
TVisibiliteRegime toutVisible() {
  TVisibiliteRegime v;
  v.NPassagesSemaine = false;
  v.LimiteConso = false;
  v.AntiPassBack = false;
  v.BoiteQuotient = false;
  v.CheckQuotientFamilial = false;
  v.QuotientAffiche = false;
  v.BoissonAdd = false;
  // EditGep keeps its default of true: without imported codes or OGIL the GEP code is the one
  // shown.
  v.LookupCode = false;
  v.LabelCode = U("Code GEP");
  v.ComboTva = false;
  v.LabelTva = QString();
  v.LabelTarifCafet = U("Tarif forfaitaire");
  return v;
}

// EXPECT_EQ does not stop at the first difference, so one run reports every wrong field. The list
// is kept by hand: a field added to TVisibiliteRegime goes unchecked until it is added here too.
void comparer(const TVisibiliteRegime& a, const TVisibiliteRegime& e) {
// `#x` prints the field's name, without which a failure would show only two booleans.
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

// Builds the context from the services and the optional setting, applies the case's differences to
// the baseline, then compares the whole result. A control that changes without being named in the
// case therefore fails too.
TEST_P(Visibilite, FollowsTheServicesOptionsAndColumns) {
  const CasVisibilite& c = GetParam();
  TContexteRegime ctx;
  ctx.ServicesUtilises = c.services;
  // An empty std::function throws when called, hence the test here and on `attendu`.
  if (c.reglage) c.reglage(ctx);
  TVisibiliteRegime e = toutVisible();
  if (c.attendu) c.attendu(e);
  comparer(VisibiliteRegime(ctx), e);
}

// The rules look at 1, 2, 3, 4, 5 and 7; 9 is consulted by none of them and must change nothing.
const QSet<int> Tous{1, 2, 3, 4, 5, 7, 9};

INSTANTIATE_TEST_SUITE_P(
    Installations, Visibilite,
    ::testing::Values(
        CasVisibilite{"EveryService", Tous, nullptr, nullptr},
        CasVisibilite{"NoRestaurantWithCafeteria", {2, 3, 4, 5}, nullptr,
                      [](TVisibiliteRegime& v) {
                        // ResaMultiple goes although service 4 is in use, since it needs 1 and 4
                        // together.
                        v.DroitsConstates = v.PrimeInternat = v.ResaMultiple = v.PassagesResto = false;
                        // ComboTypePaiement is not listed: service 5 alone keeps it shown.
                        v.ComboForfait = false;
                        v.PassagesPhotocopie = false;
                      }},
        CasVisibilite{"NoRestaurantNoCafeteriaNoPhotocopier", {2, 3}, nullptr,
                      [](TVisibiliteRegime& v) {
                        v.DroitsConstates = v.PrimeInternat = v.ResaMultiple = v.PassagesResto = false;
                        // With none of 1, 5 and 7 in use, ComboTypePaiement disappears as well.
                        v.ComboForfait = v.ComboTypePaiement = false;
                        v.PassagesCafeteria = v.PassagesPhotocopie = false;
                        v.DebitResa = v.ResaBloquant = false;
                      }},
        CasVisibilite{"NoProductsNoReservations", {1, 3, 5, 7}, nullptr,
                      [](TVisibiliteRegime& v) {
                        v.PageProduits = false;
                        // The reverse of the first case for ResaMultiple: service 1 is there, but
                        // 4 is missing.
                        v.DebitResa = v.ResaBloquant = v.ResaMultiple = false;
                      }},
        CasVisibilite{"NoAccessService", {1, 2, 4, 5, 7}, nullptr,
                      [](TVisibiliteRegime& v) { v.PassagesAcces = false; }},
        CasVisibilite{"ImportedCodes", Tous, [](TContexteRegime& c) { c.Isc = c.TableSconet = true; },
                      [](TVisibiliteRegime& v) {
                        // Service 1 is in use here; without it the lookup would stay hidden.
                        v.LookupCode = true;
                        v.EditGep = false;
                        v.LabelCode = U("Code importation régime");
                      }},
        CasVisibilite{"ImportedCodesWithoutTheirTable", Tous, [](TContexteRegime& c) { c.Isc = true; }, nullptr},
        CasVisibilite{"OgilPricing", Tous,
                      [](TContexteRegime& c) { c.Isc = c.TableSconet = c.QuotientFamilialOgil = true; },
                      [](TVisibiliteRegime& v) {
                        // All three flags are set, so this also checks that OGIL takes precedence
                        // over the imported codes.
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
                        // BoissonAdd appears because service 1 is in use; the three others follow
                        // their option alone.
                        v.BoissonAdd = v.NPassagesSemaine = v.LimiteConso = v.AntiPassBack = true;
                      }},
        CasVisibilite{"DrinksWithoutRestaurant", {5}, [](TContexteRegime& c) { c.BoissonAdd = true; },
                      [](TVisibiliteRegime& v) {
                        // BoissonAdd is absent from these changes on purpose: the option is on,
                        // but without service 1 it stays false as in the baseline.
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
                        // One flag drives three fields: with rates, the flat tariff's label also
                        // turns to HT.
                        v.LabelTarifCafet = U("Tarif forfaitaire HT");
                      }}),
    [](const auto& i) { return std::string(i.param.nom); });

// ------------------------------------------------------------- deletion

class SuppressionRegimeTest : public SchoolDbTest {
protected:
  void SetUp() override {
    // The base class goes first because `db` is used on the next line. The global connection must
    // then be set before `requete` is bound to it.
    SchoolDbTest::SetUp();
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
    BindToGlobalConnection(requete);
  }
  void TearDown() override {
    // Undone in the reverse order: the dataset is closed and the global pointer cleared before
    // `sql` closes, so nothing global still points to this fixture's member.
    requete.Close();
    SetGlobalConnection(nullptr);
    sql.Close();
    SchoolDbTest::TearDown();
  }
  int nombre(const char* texte) { return scalar(U(texte)).toInt(); }
  SqlConnection sql;
  // Declared after `sql`, so it is destroyed before the connection it uses.
  TZylClientDataSet requete;
};

// Nothing is left naming the deleted regime: its tariffs (with their month
// counts) and its access rules (with their readers) go with it, as a
// deleted prestation's do; they used to stay behind, naming a regime no
// longer there.
TEST_F(SuppressionRegimeTest, TheRegimeGoesWithItsIndividualsSuspensionsFeesTariffsAndRules) {
  // Totals taken beforehand let the later checks work on differences, whatever the size of the
  // school.
  const int individus = nombre("select count(*) from INDIVIDU");
  const int tarifs = nombre("select count(*) from TARIF");
  const int regles = nombre("select count(*) from ACCES");
  // Without a reader on this rule at the start, the check that none is left would pass without
  // proving anything. 14300 is here the ID of an access rule, not of the regime.
  ASSERT_EQ(nombre("select count(*) from ACCES_LECTEURS where ACCES = 14300"), 1);
  SupprimerRegime(requete, Regimes::Pension);
  EXPECT_EQ(nombre("select count(*) from REGIME where ID = 14300"), 0);
  // Exactly two fewer: the regime's own individuals go and those of the other regimes stay.
  EXPECT_EQ(nombre("select count(*) from INDIVIDU"), individus - 2);
  EXPECT_EQ(nombre("select count(*) from SUSPENSION where REGROUPEMENT = 3 and VALEUR = 14300"), 0);
  EXPECT_EQ(nombre("select count(*) from FRAIS_LIEN where REGROUPEMENT = 3 and VALEUR = 14300"), 0);
  EXPECT_EQ(nombre("select count(*) from TARIF where REGIME = 14300"), 0);
  EXPECT_EQ(nombre("select count(*) from ACCES where REGROUPEMENT = 3 and VALEUR = 14300"), 0);
  EXPECT_EQ(nombre("select count(*) from ACCES_LECTEURS where ACCES = 14300"), 0);
  // Together with the count of 0 for the regime above, a drop of exactly 4 shows that no other
  // regime lost a tariff.
  EXPECT_EQ(nombre("select count(*) from TARIF"), tarifs - 4) << "the other regimes' tariffs stay";
  EXPECT_EQ(nombre("select count(*) from ACCES"), regles - 2) << "the other owners' rules stay";
  EXPECT_EQ(nombre("select count(*) from SUSPENSION where ID = 1"), 1) << "another owner's suspension stays";
}

TEST_F(SuppressionRegimeTest, ARefusedStepLeavesEverythingAsItWas) {
  exec(U("create exception E_ESSAI 'suppression refusée'"));
  // REGIME is the last table SupprimerRegime deletes from, so the eight earlier deletes have
  // already run when the trigger refuses. That makes the counts below a test of the rollback and
  // not of an early stop.
  exec(U("create trigger T_ESSAI for REGIME before delete as begin exception E_ESSAI; end"));
  const int individus = nombre("select count(*) from INDIVIDU");
  // The error must also reach the caller: undoing the work does not hide the refusal.
  EXPECT_FALSE(MessageErreur([&] { SupprimerRegime(requete, Regimes::Pension); }).isEmpty());
  EXPECT_EQ(nombre("select count(*) from REGIME where ID = 14300"), 1);
  EXPECT_EQ(nombre("select count(*) from INDIVIDU"), individus);
  EXPECT_EQ(nombre("select count(*) from SUSPENSION where ID = 14300"), 1);
  EXPECT_EQ(nombre("select count(*) from FRAIS_LIEN where ID = 14300"), 1);
  // The 4 tariffs and 2 rules are the same rows whose loss the preceding test measures.
  EXPECT_EQ(nombre("select count(*) from TARIF where REGIME = 14300"), 4);
  EXPECT_EQ(nombre("select count(*) from ACCES where REGROUPEMENT = 3 and VALEUR = 14300"), 2);
}

// ------------------------------------------------------------- the editor's reads

// What the editor reads to fill its pages, on the school.
class LecturesRegimeTest : public SuppressionRegimeTest {};

// The settings as the database holds them, and what the editor reads.
struct CasParametres {
  const char* nom;
  // Pasted after `set`, so it must be a list of SQL assignments separated by commas.
  const char* generaux;  // PARAMETRES_GENERAUX's values
  const char* appli;     // PARAM_APPLI's values
  // Kept as text because it is joined into the statement.
  const char* lecteur;   // the first reader's ANTI_PASS_BACK_SEC
  bool postpaiement;
  // Only the first of the three day counts varies; both cases store 52 and 43 for the others.
  int jours1, anneeCourante;
  bool isc, quotientOgil, limiteConso, suspensionNotActif, antiPassBack, ogil2019, aideNommee;
};

// The fixture already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class LecturesParametres : public SuppressionRegimeTest, public ::testing::WithParamInterface<CasParametres> {};

// Writes the case's values into the settings tables, then reads them back through the editor's
// functions on the same `requete`.
TEST_P(LecturesParametres, AreReadWithTheirDefaults) {
  const CasParametres& k = GetParam();
  // Every reader is cleared first so that the one set below alone decides AntiPassBack: "30" gives
  // a count of 1 and true, "0" a count of 0 and false.
  exec(U("update LECTEUR set ANTI_PASS_BACK_SEC = 0"));
  exec(U("update PARAMETRES_GENERAUX set ") + U(k.generaux));
  exec(U("update PARAM_APPLI set ") + U(k.appli));
  exec(U("update LECTEUR set ANTI_PASS_BACK_SEC = ") + U(k.lecteur) + U(" where ID = (select min(ID) from LECTEUR)"));
  const TOptionsTarif o = LecturesRegime::OptionsTarif(requete);
  EXPECT_EQ(o.PostpaiementSiPrelev, k.postpaiement);
  // Three different numbers, so values read in the wrong order would be noticed.
  EXPECT_EQ(o.NJoursTrimestre, (std::array<int, 3>{k.jours1, 52, 43}));
  EXPECT_EQ(o.AnneeCourante, k.anneeCourante);
  // LireParametres fills only five fields of the context; the others keep their initial values and
  // are not compared.
  TContexteRegime c;
  LecturesRegime::LireParametres(requete, c);
  EXPECT_EQ(c.Isc, k.isc);
  EXPECT_EQ(c.QuotientFamilialOgil, k.quotientOgil);
  EXPECT_EQ(c.LimiteConso, k.limiteConso);
  EXPECT_EQ(c.SuspensionNotActif, k.suspensionNotActif);
  EXPECT_EQ(c.AntiPassBack, k.antiPassBack);
  EXPECT_EQ(LecturesRegime::Ogil2019(requete), k.ogil2019);
  EXPECT_EQ(LecturesRegime::AideQuotientNommee(requete), k.aideNommee);
}

// Isc and the OGIL quotient are opposite in both cases, as are LimiteConso and SuspensionNotActif,
// so reading one column for the other would fail.
INSTANTIATE_TEST_SUITE_P(
    Regime, LecturesParametres,
    ::testing::Values(
        CasParametres{"Set", "NJOURST1 = 61, NJOURST2 = 52, NJOURST3 = 43, ANNEECOURANTE = 2031, "
                             "POSTPAIEMENT_IF_PRELEV = 1, ISC = 1, USE_QUOTIENT_FAMILIAL_OGIL = 0, OGIL_2019 = 1",
                      "LIMITE_CONSO = 1, SUSPENSION_NOT_ACTIF = 0, QF_AIDE_DESIGNATION = 'Aide'", "0", true, 61, 2031,
                      true, false, true, false, false, true, true},
        // A null setting reads as its default; a blank aid has no name.
        CasParametres{"NullOrOff", "NJOURST1 = null, NJOURST2 = 52, NJOURST3 = 43, ANNEECOURANTE = null, "
                                   "POSTPAIEMENT_IF_PRELEV = null, ISC = 0, USE_QUOTIENT_FAMILIAL_OGIL = 1, OGIL_2019 = null",
                      "LIMITE_CONSO = null, SUSPENSION_NOT_ACTIF = 1, QF_AIDE_DESIGNATION = '  '", "30", false, 0, 0,
                      false, true, false, true, true, false, false}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST_F(LecturesRegimeTest, ListsAndTheRegimesRows) {
  const QList<LecturesRegime::TPrestation> restauration = LecturesRegime::Prestations({1});
  EXPECT_EQ(restauration.size(), nombre("select count(*) from PRESTATION where SERVICE = 1"));
  // An empty list would satisfy the two loops below without checking anything.
  ASSERT_FALSE(restauration.isEmpty());
  for (const auto& p : restauration) EXPECT_EQ(p.Service, 1) << p.Designation.toStdString();
  // Starts at 1 to compare each entry with the one before; equal designations are accepted.
  for (int i = 1; i < restauration.size(); ++i)
    EXPECT_LE(restauration[i - 1].Designation, restauration[i].Designation) << "by designation";
  // Goes through the fallback to service 0, so it also checks that the statement remains valid
  // SQL.
  EXPECT_TRUE(LecturesRegime::Prestations({}).isEmpty()) << "no service in use: no prestation";

  exec(U("delete from TAUX_TVA"));
  // The higher rate is inserted first, so rows returned in insertion order would not match the
  // ascending list expected below.
  exec(U("insert into TAUX_TVA (TAUX) values (20)"));
  exec(U("insert into TAUX_TVA (TAUX) values (5.5)"));
  QStringList taux;
  for (const Money& t : LecturesRegime::TauxTva()) taux << t.toString(2);
  EXPECT_EQ(taux, (QStringList{U("5.50"), U("20.00")})) << "ascending";

  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  // The same dataset serves the three openings in turn, which relies on each function closing it
  // first.
  LecturesRegime::OuvrirTarifs(ds, Regimes::Pension);
  EXPECT_EQ(ds.RecordCount(), 4);
  LecturesRegime::OuvrirFrais(ds, Regimes::Pension);
  EXPECT_EQ(ds.RecordCount(), nombre("select count(*) from FRAIS_LIEN where REGROUPEMENT = 3 and VALEUR = 14300"));
  // Rules out an equality of 0 with 0 on the line above; the suspensions get the same check.
  EXPECT_GT(ds.RecordCount(), 0);
  LecturesRegime::OuvrirSuspensions(ds, Regimes::Pension);
  EXPECT_EQ(ds.RecordCount(), nombre("select count(*) from SUSPENSION where REGROUPEMENT = 3 and VALEUR = 14300"));
  EXPECT_GT(ds.RecordCount(), 0);
  // RequeteIndividus only builds the text, so the test opens it itself. The 2 rows are the
  // individuals that the deletion test sees disappear.
  ds.OpenSQL(LecturesRegime::RequeteIndividus(Regimes::Pension));
  EXPECT_EQ(ds.RecordCount(), 2);

  // Taken from the regime's own rules, so the first answer must be true; the second regime has no
  // rule for that prestation.
  const int prestation = nombre("select min(PRESTATION) from ACCES where REGROUPEMENT = 3 and VALEUR = 14300");
  EXPECT_TRUE(LecturesRegime::AccesDefinis(requete, Regimes::Pension, prestation));
  EXPECT_FALSE(LecturesRegime::AccesDefinis(requete, Regime::Externe, prestation));

  const int avecCode = nombre("select count(*) from REGIME where REGIME_SCONET = 'DP5'");
  // At least one regime must carry the code, or the expected `avecCode - 1` would be -1.
  ASSERT_GT(avecCode, 0);
  // Excluding a regime that does not carry the code takes nothing from the count; excluding one
  // that does takes exactly one.
  EXPECT_EQ(LecturesRegime::RegimesAvecCode(requete, U("DP5"), Regime::Externe), avecCode);
  EXPECT_EQ(LecturesRegime::RegimesAvecCode(requete, U("DP5"), Regimes::Pension), avecCode - 1)
      << "its own code is no other's";
  // The code is sent as 'D''P5'. With the quote left single, the literal would end after D and the
  // statement would fail instead of counting 0.
  EXPECT_EQ(LecturesRegime::RegimesAvecCode(requete, U("D'P5"), Regime::Externe), 0) << "a quote is part of the code";
}

}  // namespace
