// The regime editor's tariff rows on copies of the school: what a row
// becomes as the user types, what a save leaves in TARIF and ACCES, and
// what a load shows.
#include "access/tarif_grille.h"
#include "foundation/common/constants.h"
#include "foundation/common/montants_saisis_cas.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
using namespace Ecole;

// Expected amounts are given as text, so no floating-point literal takes part in a comparison of
// Money values.
Money M(const char* t) { return Money::fromString(QString::fromLatin1(t)); }

// The service in each trailing comment is what goes to Ajouter beside the id. The rules on kinds
// follow the service and not the id, so a wrong pair here would test the wrong rule.
constexpr int Dejeuner = 1;      // service 1
constexpr int Cafeteria = 3;     // service 5
constexpr int Parking = 902;     // service 3
constexpr int Photocopie = 903;  // service 7

// The starting options of the tests: every switch is off, so cafeteria kinds are forced to
// "Ticket" and the payment list has no direct-debit case. A test that needs a switch sets it on
// its own copy. The three quarter lengths differ, so a mix-up between quarters shows in the day
// cells.
TOptionsTarif optionsEcole() {
  TOptionsTarif o;
  o.NJoursTrimestre = {75, 70, 50};  // the school's NJOURST1..3
  o.AnneeCourante = 2024;
  return o;
}

// Runs the model against a copy of the school database. Three datasets share the work: `lecture`
// for loads, `tarifs` for the TARIF rows a save changes, `requete` for the access rules and the
// transaction around both. Checks read the tables back with separate queries, so they see what was
// stored and not what the model holds.
class TarifGrilleTest : public SchoolDbTest {
protected:
  // The base class goes first because `db` comes from it. The connection then takes that
  // attachment, and only after that can the datasets be bound to the global connection.
  void SetUp() override {
    SchoolDbTest::SetUp();
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
    BindToGlobalConnection(lecture);
    BindToGlobalConnection(tarifs);
    BindToGlobalConnection(requete);
  }
  // Undoes SetUp in reverse: the datasets close while their connection still exists, then the
  // global pointer is cleared before `sql` closes, and the base class, which holds the attachment,
  // goes last.
  void TearDown() override {
    lecture.Close();
    tarifs.Close();
    requete.Close();
    SetGlobalConnection(nullptr);
    sql.Close();
    SchoolDbTest::TearDown();
  }
  // Loads the model as the editor would. The query is built from the model's own options, so the
  // columns selected match those ChargerTarifs expects. The rows are in the model's memory
  // afterwards, so the dataset can be closed at once and reused for another model.
  void charger(TarifGridModel& m, int regime, QList<int> services = {1, 2, 3, 4, 5, 7, 9}) {
    lecture.Close();
    lecture.OpenSQL(TarifGridModel::SqlChargerTarifs(regime, services, m.Options()));
    m.ChargerTarifs(lecture);
    lecture.Close();
  }
  // Finds a row by its TARIF id, since its position depends on the order of the query. Returns -1
  // when no row has the id; a newly added row has id 0 until Valider and cannot be found by its
  // future id.
  int ligneDe(const TarifGridModel& m, int tarif) {
    for (int i = 0; i < m.NbLignes(); ++i)
      if (m.Ligne(i).TarifId == tarif) return i;
    return -1;
  }
  // The whole "Valider" sequence. The tariff dataset is opened on the regime's rows so that each
  // saved row can be found by id, and tariffs and access rules are written in one transaction.
  // SupprimerAccesRetires must run before Valider, which forgets the removals it relies on.
  // Valider stays outside the transaction: when the save raises, it is not reached, and the rows
  // keep no id that was rolled back.
  TarifGridModel::Resultat enregistrer(TarifGridModel& m, int regime) {
    tarifs.Close();
    tarifs.OpenSQL(U("select * from TARIF where REGIME = ") + QString::number(regime));
    TarifGridModel::Resultat r;
    requete.InWriteTransaction([&] {
      r = m.Enregistrer(tarifs, regime, [&] { return ++prochainId; });
      m.SupprimerAccesRetires(requete, regime);
    });
    m.Valider();
    return r;
  }
  // Takes one stored value straight from TARIF, past the model, so a fault in loading cannot hide
  // a fault in saving.
  QVariant tarif(int id, const char* colonne) {
    return scalar(U("select %1 from TARIF where ID = %2").arg(QLatin1String(colonne)).arg(id));
  }
  int nombre(const QString& sqlTexte) { return scalar(sqlTexte).toInt(); }
  // The column is cast to text in the query and parsed by Money, so the amount does not pass
  // through a double on its way to the comparison.
  Money montant(int id, const char* colonne) {
    return Money::fromString(
        scalar(U("select cast(%1 as varchar(30)) from TARIF where ID = %2").arg(QLatin1String(colonne)).arg(id)).toString());
  }

  // Declared before the datasets: members are destroyed in reverse order, so the connection
  // outlives the datasets bound to it.
  SqlConnection sql;
  TZylClientDataSet lecture, tarifs, requete;
  // The last id handed out. It is incremented before use, so the first row inserted in a test gets
  // 14351, a number several tests rely on. Each test has its own fixture object and starts again
  // from 14350.
  int prochainId = 14350;
};

// ------------------------------------------------------------- days per week

struct CasJours {
  const char* nom;
  const char* texte;
  // Value of CompteurMidiSoir for the case; it moves the upper limit from 7 to 14.
  bool compteur;
  int attendu;
};

class JoursSemaine : public ::testing::TestWithParam<CasJours> {};

TEST_P(JoursSemaine, OutOfRangeOrUnreadableBecomesSeven) {
  const CasJours& c = GetParam();
  TOptionsTarif o = optionsEcole();
  o.CompteurMidiSoir = c.compteur;
  TarifGridModel m(o);
  const int l = m.Ajouter(U("DEJEUNER"), 1, Dejeuner);
  // The returned number and the cell must agree, because the row keeps the corrected value and not
  // the typed text.
  EXPECT_EQ(m.SetJoursSemaine(l, QString::fromUtf8(c.texte)), c.attendu);
  EXPECT_EQ(m.Texte(l, TarifGridModel::ColJoursSemaine), QString::number(c.attendu));
}

// Values outside the range are replaced by 7 and not brought to the nearest limit: 15 with the
// counter gives 7, not 14, and -3 gives 7, not 1. Blanks around a number are ignored, so " 5 " is
// 5. The last argument names each case, and GoogleTest needs those names to be unique and without
// spaces.
INSTANTIATE_TEST_SUITE_P(Saisies, JoursSemaine,
                         ::testing::Values(CasJours{"Blank", "", false, 7}, CasJours{"Zero", "0", false, 7},
                                           CasJours{"Eight", "8", false, 7}, CasJours{"Letter", "a", false, 7},
                                           CasJours{"Five", " 5 ", false, 5}, CasJours{"One", "1", false, 1},
                                           CasJours{"FourteenWithoutCounter", "14", false, 7},
                                           CasJours{"FourteenWithCounter", "14", true, 14},
                                           CasJours{"FifteenWithCounter", "15", true, 7},
                                           CasJours{"NegativeWithCounter", "-3", true, 7}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST_F(TarifGrilleTest, ABlankDaysPerWeekIsSavedAsSeven) {
  TarifGridModel m(optionsEcole());
  const int l = m.Ajouter(U("DEJEUNER"), 1, Dejeuner);
  m.SetGenre(l, TexteTarif::Ticket);
  m.SetTexte(l, TarifGridModel::ColPaiement, TexteTarif::Prepaiement);
  // The cell stays blank in the model when nobody types in it. The 7 found below in NB_JOUR_SEM is
  // therefore put in by the save, separately from the correction SetJoursSemaine makes.
  ASSERT_TRUE(m.Texte(l, TarifGridModel::ColJoursSemaine).isEmpty());
  enregistrer(m, Regimes::Pension);
  EXPECT_EQ(tarif(m.Ligne(l).TarifId, "NB_JOUR_SEM").toInt(), 7);
}

// ------------------------------------------------------------- kinds by service

TEST(TarifGrille, ARestaurantFlatRateTakesTheQuartersDaysOnlyInItsEmptyDayCells) {
  TarifGridModel m(optionsEcole());
  const int l = m.Ajouter(U("DEJEUNER"), 1, Dejeuner);
  // The second quarter is filled before the kind is chosen, so that SetGenre meets one filled day
  // cell between two empty ones. Choosing "Forfait" must then give 75, 12, 50: the typed 12 wins
  // over the quarter's 70.
  m.SetTexte(l, TarifGridModel::ColJour2, U("12"));
  m.SetGenre(l, TexteTarif::Ticket);
  EXPECT_TRUE(m.Texte(l, TarifGridModel::ColJour1).isEmpty()) << "a ticket counts no days";
  m.SetGenre(l, TexteTarif::Forfait);
  EXPECT_EQ(m.Texte(l, TarifGridModel::ColJour1), U("75"));
  EXPECT_EQ(m.Texte(l, TarifGridModel::ColJour2), U("12"));
  EXPECT_EQ(m.Texte(l, TarifGridModel::ColJour3), U("50"));
  // A cafeteria flat rate counts no quarter days.
  TOptionsTarif o = optionsEcole();
  // Without this link the cafeteria row would be turned into a ticket, and its empty day cells
  // would prove nothing about flat rates.
  o.CafetForfaitMidiLiee = 1;
  TarifGridModel c(o);
  const int k = c.Ajouter(U("CAFETERIA"), 5, Cafeteria);
  c.SetGenre(k, TexteTarif::Forfait);
  EXPECT_EQ(c.Texte(k, TarifGridModel::ColGenre), TexteTarif::Forfait);
  EXPECT_TRUE(c.Texte(k, TarifGridModel::ColJour1).isEmpty());
}

struct CasGenre {
  const char* nom;
  int service;
  int cafetLiee;
  const char* choisi;
  const char* attendu;
};

class GenreParService : public ::testing::TestWithParam<CasGenre> {};

TEST_P(GenreParService, TheServiceDecidesWhatTheKindListMayStore) {
  const CasGenre& c = GetParam();
  TOptionsTarif o = optionsEcole();
  o.CafetForfaitMidiLiee = c.cafetLiee;
  TarifGridModel m(o);
  // The name and the id 100 stand for no prestation of the school; the service alone has to decide
  // the result.
  const int l = m.Ajouter(U("P"), c.service, 100);
  m.SetGenre(l, QString::fromUtf8(c.choisi));
  EXPECT_EQ(m.Texte(l, TarifGridModel::ColGenre), QString::fromUtf8(c.attendu));
}

// The link to the midday meal matters to services 5 and 9. Access and photocopier rows are tried
// with the link on and still give "---", and the restaurant is tried with it off and still keeps
// "Forfait".
INSTANTIATE_TEST_SUITE_P(
    Services, GenreParService,
    ::testing::Values(CasGenre{"CafeteriaUnlinkedIsAlwaysTicket", 5, 0, "Forfait", "Ticket"},
                      CasGenre{"CafeteriaLinkedKeepsFlatRate", 5, 1, "Forfait", "Forfait"},
                      CasGenre{"CommonRoomUnlinkedIsAlwaysTicket", 9, 0, "Forfait", "Ticket"},
                      CasGenre{"AccessIsNone", 3, 1, "Forfait", "---"},
                      CasGenre{"PhotocopierIsNone", 7, 1, "Ticket", "---"},
                      CasGenre{"RestaurantKeepsTheChoice", 1, 0, "Forfait", "Forfait"}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST(TarifGrille, SelectingARowFillsTheDefaultsOfItsService) {
  TarifGridModel m(optionsEcole());
  const int resto = m.Ajouter(U("DEJEUNER"), 1, Dejeuner);
  const int acces = m.Ajouter(U("PARKING"), 3, Parking);
  const int cafet = m.Ajouter(U("CAFETERIA"), 5, Cafeteria);
  // Nothing was chosen on these rows, so every text checked below is a default. The cafeteria row
  // becomes a ticket because these options leave CafetForfaitMidiLiee at 0.
  for (int l : {resto, acces, cafet}) m.CompleterALaSelection(l);
  EXPECT_EQ(m.Texte(resto, TarifGridModel::ColPaiement), TexteTarif::Prepaiement);
  EXPECT_EQ(m.Texte(acces, TarifGridModel::ColGenre), TexteTarif::Aucun);
  EXPECT_EQ(m.Texte(acces, TarifGridModel::ColPaiement), TexteTarif::Aucun);
  EXPECT_EQ(m.Texte(cafet, TarifGridModel::ColGenre), TexteTarif::Ticket);
}

// ------------------------------------------------------------- what a save writes

TEST_F(TarifGrilleTest, AccessAndPhotocopierRowsAreSavedWithoutKind) {
  TarifGridModel m(optionsEcole());
  const int acces = m.Ajouter(U("PARKING"), 3, Parking);
  m.CompleterALaSelection(acces);
  const int photo = m.Ajouter(U("PHOTOCOPIEUR"), 7, Photocopie);
  m.CompleterALaSelection(photo);
  m.SetTexte(photo, TarifGridModel::ColPaiement, TexteTarif::Prepaiement);
  m.SetTexte(photo, TarifGridModel::ColTarif1, U("0,15"));
  // For a photocopier row the first day cell holds the free copies. The save writes the 12 to both
  // JOUR1 and PHOTOCOPIES_GRATUIT, and a load shows the latter.
  m.SetTexte(photo, TarifGridModel::ColJour1, U("12"));
  const auto r = enregistrer(m, Regimes::Pension);
  const int a = m.Ligne(acces).TarifId, p = m.Ligne(photo).TarifId;
  ASSERT_GT(a, 0);
  ASSERT_GT(p, 0);
  EXPECT_EQ(tarif(a, "FORFAIT_TICKET").toInt(), 0);
  EXPECT_EQ(tarif(a, "PREPAIEMENT").toInt(), 0);
  EXPECT_EQ(tarif(p, "FORFAIT_TICKET").toInt(), 0);
  EXPECT_EQ(tarif(p, "JOUR1").toInt(), 12);
  EXPECT_EQ(tarif(p, "PHOTOCOPIES_GRATUIT").toInt(), 12);
  EXPECT_EQ(montant(p, "TARIF1"), M("0.15"));
  // Both rows have the kind "---", which is stored as 0 in FORFAIT_TICKET, yet the save must not
  // count them as tickets or as flat rates.
  EXPECT_FALSE(r.Forfait);
  EXPECT_FALSE(r.Ticket);
}

TEST_F(TarifGrilleTest, APhotocopierRowShowsItsFreeCopiesInTheFirstDayColumn) {
  TarifGridModel m(optionsEcole());
  charger(m, Regimes::Pension);
  const int l = ligneDe(m, Regimes::TarifPhotocopie);
  ASSERT_GE(l, 0);
  EXPECT_EQ(m.Texte(l, TarifGridModel::ColJour1), U("20")) << "PHOTOCOPIES_GRATUIT, not JOUR1 (0)";
  EXPECT_EQ(m.Texte(l, TarifGridModel::ColGenre), TexteTarif::Aucun);
}

TEST_F(TarifGrilleTest, PostpaidIfDirectDebitRoundTripsOnlyWithItsOption) {
  TOptionsTarif o = optionsEcole();
  o.PostpaiementSiPrelev = true;
  TarifGridModel m(o);
  const int l = m.Ajouter(U("DEJEUNER"), 1, Dejeuner);
  m.SetGenre(l, TexteTarif::Ticket);
  m.SetTexte(l, TarifGridModel::ColPaiement, TexteTarif::PostSiPrelevement);
  enregistrer(m, Regimes::Pension);
  const int id = m.Ligne(l).TarifId;
  // The third payment is stored in two columns: PREPAIEMENT is 0, as for any postpaid row, and
  // POSTPAIEMENT_IF_PRELEV adds the condition.
  EXPECT_EQ(tarif(id, "PREPAIEMENT").toInt(), 0);
  EXPECT_EQ(tarif(id, "POSTPAIEMENT_IF_PRELEV").toInt(), 1);

  TarifGridModel relu(o);
  charger(relu, Regimes::Pension);
  EXPECT_EQ(relu.Texte(ligneDe(relu, id), TarifGridModel::ColPaiement), TexteTarif::PostSiPrelevement);
  // The same stored row read without the option: the second column is not taken into account, and
  // PREPAIEMENT at 0 shows as plain "Postpaiement".
  TarifGridModel sansOption(optionsEcole());
  charger(sansOption, Regimes::Pension);
  EXPECT_EQ(sansOption.Texte(ligneDe(sansOption, id), TarifGridModel::ColPaiement), TexteTarif::Postpaiement);
}

TEST_F(TarifGrilleTest, TheRegimeFlagsFollowTheKindsOfItsRows) {
  // Only tickets: no flat rate.
  TarifGridModel tickets(optionsEcole());
  for (int p : {Dejeuner, 2}) {
    const int l = tickets.Ajouter(U("REPAS"), 1, p);
    tickets.SetGenre(l, TexteTarif::Ticket);
    tickets.SetTexte(l, TarifGridModel::ColPaiement, TexteTarif::Prepaiement);
  }
  auto r = enregistrer(tickets, Regime::Ticket);
  EXPECT_FALSE(r.Forfait);
  EXPECT_TRUE(r.Ticket);
  // No row at all.
  TarifGridModel vide(optionsEcole());
  // This regime now has the two tickets saved just before, but `vide` never loaded them. Both
  // flags come back false, so Resultat describes the rows of the model and not the content of
  // TARIF. A caller that sets regime flags from it must have loaded the regime first.
  r = enregistrer(vide, Regime::Ticket);
  EXPECT_FALSE(r.Forfait);
  EXPECT_FALSE(r.Ticket);
  // The school's regime: a flat rate and a ticket.
  TarifGridModel pension(optionsEcole());
  charger(pension, Regimes::Pension);
  r = enregistrer(pension, Regimes::Pension);
  EXPECT_TRUE(r.Forfait);
  EXPECT_TRUE(r.Ticket);
}

TEST_F(TarifGrilleTest, ALoadedRowIsUpdatedInPlaceAndANewOneGetsItsIdOnce) {
  TarifGridModel m(optionsEcole());
  charger(m, Regimes::Pension);
  const int avant = nombre(U("select count(*) from TARIF"));
  const int l = ligneDe(m, Regimes::TarifForfait);
  // One cell of a loaded row changes. The checks below expect TARIF2 at 135.25 and TARIF1 still at
  // 1234.50: the update must leave the other amounts as they were.
  m.SetTexte(l, TarifGridModel::ColTarif2, U("135,25"));
  const int n = m.Ajouter(U("DINER"), 1, 2);
  m.SetGenre(n, TexteTarif::Ticket);
  m.SetTexte(n, TarifGridModel::ColPaiement, TexteTarif::Postpaiement);
  enregistrer(m, Regimes::Pension);
  EXPECT_EQ(nombre(U("select count(*) from TARIF")), avant + 1);
  EXPECT_EQ(montant(Regimes::TarifForfait, "TARIF2"), M("135.25"));
  EXPECT_EQ(montant(Regimes::TarifForfait, "TARIF1"), M("1234.50"));
  EXPECT_EQ(m.Ligne(n).TarifId, 14351);
  // Saved again, the new row is updated, not inserted twice.
  enregistrer(m, Regimes::Pension);
  EXPECT_EQ(nombre(U("select count(*) from TARIF")), avant + 1);
  EXPECT_EQ(tarif(14351, "ANNEE").toInt(), 2024);
}

TEST_F(TarifGrilleTest, ASavedRowNoLongerInTheDatasetIsRefusedAndNothingIsWritten) {
  TarifGridModel m(optionsEcole());
  charger(m, Regimes::Pension);
  const int avant = nombre(U("select count(*) from TARIF"));
  m.Supprimer(ligneDe(m, Regimes::TarifCafeteria));
  // Deletes a loaded row behind the model's back. The model has not changed that row, yet the save
  // must notice that its id is missing from the dataset. The cafeteria removal and the new row are
  // there to show that the refusal undoes the rest of the save as well.
  exec(U("delete from TARIF where ID = ") + QString::number(Regimes::TarifParking));
  const int n = m.Ajouter(U("DINER"), 1, 2);
  m.SetGenre(n, TexteTarif::Ticket);
  EXPECT_EQ(MessageErreur([&] { enregistrer(m, Regimes::Pension); }), U("Impossible de mettre à jour le tarif"));
  EXPECT_EQ(nombre(U("select count(*) from TARIF")), avant - 1) << "only the row deleted beside it is gone";
  EXPECT_EQ(nombre(U("select count(*) from TARIF where ID = ") + QString::number(Regimes::TarifCafeteria)), 1);
}

// ------------------------------------------------------------- removal

TEST_F(TarifGrilleTest, ARemovedRowDeletesNothingUntilTheSave) {
  TarifGridModel m(optionsEcole());
  charger(m, Regimes::Pension);
  m.Supprimer(ligneDe(m, Regimes::TarifForfait));
  EXPECT_EQ(m.TarifsSupprimes(), QList<int>{Regimes::TarifForfait});
  // Lunch is listed because no other row of this regime carries it; with a second lunch row left,
  // the list would be empty and the access rules would stay.
  EXPECT_EQ(m.PrestationsRetirees(), QList<int>{Dejeuner});
  EXPECT_EQ(nombre(U("select count(*) from TARIF where ID = 14300")), 1);
  EXPECT_EQ(nombre(U("select count(*) from ACCES where ID = 14300")), 1);
  // Loading again (the editor's "Annuler") forgets the removal.
  charger(m, Regimes::Pension);
  EXPECT_TRUE(m.TarifsSupprimes().isEmpty());
  EXPECT_TRUE(m.PrestationsRetirees().isEmpty());
}

TEST_F(TarifGrilleTest, TheSaveDeletesTheRemovedTariffAndTheRegimesRulesOfItsPrestation) {
  // Counted before the save because the lunch rule has one reader in ACCES_LECTEURS: deleting the
  // rule must take that reader too, and no other.
  const int lecteursAvant = nombre(U("select count(*) from ACCES_LECTEURS"));
  TarifGridModel m(optionsEcole());
  charger(m, Regimes::Pension);
  m.Supprimer(ligneDe(m, Regimes::TarifForfait));
  enregistrer(m, Regimes::Pension);
  EXPECT_EQ(nombre(U("select count(*) from TARIF where ID = 14300")), 0);
  // The number 14300 has several roles in this data: the id of the flat-rate tariff, the id of the
  // lunch rule in ACCES and, in VALEUR, the regime the rule belongs to. The deletion has to match
  // regime and prestation together, as the two checks on the remaining rules show.
  EXPECT_EQ(nombre(U("select count(*) from ACCES where REGROUPEMENT = 3 and VALEUR = 14300 and PRESTATION = 1")), 0);
  EXPECT_EQ(nombre(U("select count(*) from ACCES_LECTEURS")), lecteursAvant - 1);
  EXPECT_EQ(nombre(U("select count(*) from ACCES where ID = 14301")), 1) << "the gate rule stays";
  EXPECT_EQ(nombre(U("select count(*) from ACCES where REGROUPEMENT = 3 and VALEUR = 1 and PRESTATION = 1")), 1)
      << "another regime's lunch rule stays";
  EXPECT_TRUE(m.TarifsSupprimes().isEmpty());
}

TEST_F(TarifGrilleTest, APrestationRemovedThenAddedAgainKeepsItsRules) {
  TarifGridModel m(optionsEcole());
  charger(m, Regimes::Pension);
  m.Supprimer(ligneDe(m, Regimes::TarifForfait));
  // The new lunch goes into the row just emptied, but it must not take over the old id. Tariff
  // 14300 is still deleted and the lunch is inserted under a new id, while the access rule stays
  // because rules go by prestation and a row carries lunch again.
  const int l = m.Ajouter(U("DEJEUNER"), 1, Dejeuner);
  m.SetGenre(l, TexteTarif::Ticket);
  m.SetTexte(l, TarifGridModel::ColPaiement, TexteTarif::Prepaiement);
  EXPECT_TRUE(m.PrestationsRetirees().isEmpty());
  enregistrer(m, Regimes::Pension);
  EXPECT_EQ(nombre(U("select count(*) from TARIF where ID = 14300")), 0);
  EXPECT_EQ(nombre(U("select count(*) from ACCES where ID = 14300")), 1);
  EXPECT_EQ(nombre(U("select count(*) from ACCES_LECTEURS where ACCES = 14300")), 1);
}

TEST(TarifGrille, AddingTakesTheFirstEmptyRowAndMayRepeatAPrestation) {
  TarifGridModel m(optionsEcole());
  const int a = m.Ajouter(U("DEJEUNER"), 1, Dejeuner);
  const int b = m.Ajouter(U("DEJEUNER"), 1, Dejeuner);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  m.Supprimer(a);
  // Row 0 was emptied and row 1 is still in use, so the new prestation takes row 0 and comes
  // before lunch in the list, which follows row order.
  EXPECT_EQ(m.Ajouter(U("DINER"), 1, 2), 0);
  EXPECT_EQ(m.GetPrestationsTarifs(), (QList<int>{2, Dejeuner}));
  // The row count is read once, so the loop ends even though the grid grows. With the minimum of 8
  // rows, two are in use: eight additions fill the six empty ones and append two, which makes 10.
  for (int i = m.NbLignes(); i > 0; --i) m.Ajouter(U("GOUTER"), 1, 900);
  EXPECT_GT(m.NbLignes(), TarifGridModel::LignesMinimum) << "a full grid grows";
}

// ------------------------------------------------------------- blocking days

TEST_F(TarifGrilleTest, BlockingDaysAreSevenCharactersOrNone) {
  TarifGridModel m(optionsEcole());
  charger(m, Regimes::Pension);
  const int l = ligneDe(m, Regimes::TarifForfait);
  const TJoursSemaine lus = m.JoursBloquants(l);
  EXPECT_EQ(lus, (TJoursSemaine{true, false, false, false, true, false, false}));
  // None of these texts has seven characters: they have 0, 2, 8 and 6. Such a text gives no
  // blocking day at all, even where a "1" could be read at the first position.
  for (const char* mal : {"", "10", "10001000", "1000 1"}) {
    m.SetTexte(l, TarifGridModel::ColJoursBloquants, U(mal));
    EXPECT_EQ(m.JoursBloquants(l), TJoursSemaine{}) << mal;
  }
  m.SetJoursBloquants(l, TJoursSemaine{false, false, true, false, false, false, false});
  EXPECT_EQ(m.Texte(l, TarifGridModel::ColJoursBloquants), U("0010000"));
  // Setting seven unblocked days is not the same as leaving the cell blank: the first is stored as
  // "0000000", the second as NULL. The row is saved without kind or payment, as Enregistrer does
  // not make that check; callers run VerifierSaisie beforehand.
  m.SetJoursBloquants(m.Ajouter(U("DINER"), 1, 2), TJoursSemaine{});
  enregistrer(m, Regimes::Pension);
  EXPECT_EQ(tarif(Regimes::TarifForfait, "DAYS_RESA_BLOQUANT").toString(), U("0010000"));
  EXPECT_EQ(tarif(14351, "DAYS_RESA_BLOQUANT").toString(), U("0000000"));
  EXPECT_TRUE(tarif(Regimes::TarifCafeteria, "DAYS_RESA_BLOQUANT").isNull()) << "a blank cell stays NULL";
}

// ------------------------------------------------------------- amounts

struct CasMontant {
  const char* nom;
  const char* texte;
  const char* attendu;  // nullptr: unreadable
};

class Montants : public ::testing::TestWithParam<CasMontant> {};

TEST_P(Montants, TheGridsTextIsReadBackAsTheAmount) {
  const CasMontant& c = GetParam();
  const std::optional<Money> lu = LireMontantTarif(QString::fromUtf8(c.texte));
  if (!c.attendu) EXPECT_FALSE(lu.has_value()) << c.texte;
  else {
    // Must be an ASSERT: it leaves the test before the next line reads an empty optional.
    ASSERT_TRUE(lu.has_value()) << c.texte;
    EXPECT_EQ(*lu, M(c.attendu));
  }
}

// With both signs present, the last one decides: in "1.234,50" the comma is the decimal separator
// and the dot is dropped, in "1,234.50" it is the reverse. A single kind of sign used twice, as in
// "1.2.3", has no such reading and is refused. The narrow no-break space is the group separator
// French number formatting can produce.
INSTANTIATE_TEST_SUITE_P(Textes, Montants,
                         ::testing::Values(CasMontant{"FrenchGrouped", "1 234,50", "1234.50"},
                                           CasMontant{"NarrowNoBreakSpace", "1\u202f234,50", "1234.50"},
                                           CasMontant{"EnglishGrouped", "1,234.50", "1234.50"},
                                           CasMontant{"DotGrouped", "1.234,50", "1234.50"},
                                           CasMontant{"Comma", "12,5", "12.50"},
                                           CasMontant{"Point", "12.5", "12.50"},
                                           CasMontant{"Whole", "10000", "10000"},
                                           CasMontant{"Blank", "  ", nullptr},
                                           CasMontant{"Letters", "12a5", nullptr},
                                           CasMontant{"TwoDecimalPoints", "1.2.3", nullptr}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST_F(TarifGrilleTest, AShownAmountIsSavedAsItWasLoadedInEveryLocale) {
  // The cell's text changes with the locale, "1234,50" in French and "1234.50" in the other two,
  // but reading it back must give the same amount. This holds because the text has no group
  // separator and the reader accepts either decimal sign.
  for (const QLocale& locale : {QLocale(QLocale::French, QLocale::France), QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c()}) {
    LocaleScope scope(locale);
    TarifGridModel m(optionsEcole());
    charger(m, Regimes::Pension);
    const int l = ligneDe(m, Regimes::TarifForfait);
    // What the grid shows is typed back into the cell, as leaving an edit does.
    for (int c : {TarifGridModel::ColTarif1, TarifGridModel::ColPrelevement1})
      m.SetTexte(l, c, m.Texte(l, c));
    EXPECT_EQ(m.Ligne(l).Tarif[0], M("1234.50")) << locale.name().toStdString();
    EXPECT_EQ(m.Ligne(l).Prelevement[0], M("100")) << locale.name().toStdString();
  }
}

// A price typed with a third decimal is the amount every money editor takes
// from it (the installation's cent): the grid shows it, TARIF stores it and
// the decision charges it, never a cent apart.
TEST_F(TarifGrilleTest, AThirdDecimalIsTakenToTheCentAsEveryAmountTyped) {
  for (bool vrai : {false, true}) {
    // Sets the installation's rounding rule for this pass, true for the nearest cent and false for
    // the cent below. The model, MontantSaisi and MontantAttendu must all follow the same rule.
    RegleArrondiPour regle(vrai);
    for (const MontantSaisiCas& c : MontantsSaisis) {
      const QString texte = QString::fromUtf8(c.texte);
      const Money attendu = MontantAttendu(c, vrai);
      TarifGridModel m(optionsEcole());
      // A new model is loaded for each case, because the previous one has already changed the
      // stored amounts. The rows are looked up again by id for the same reason.
      charger(m, Regimes::Pension);
      const int l = ligneDe(m, Regimes::TarifForfait);
      const int cafet = ligneDe(m, Regimes::TarifCafeteria);
      for (int col : {TarifGridModel::ColTarif1, TarifGridModel::ColPrelevement1}) m.SetTexte(l, col, texte);
      // The cafeteria tariff goes through the same checks, so that the rounding is also seen on a
      // row other than the restaurant flat rate.
      m.SetTexte(cafet, TarifGridModel::ColTarif1, texte);
      const std::string cas = std::string(c.texte) + (vrai ? " (nearest cent)" : " (cent below)");
      EXPECT_EQ(m.Texte(l, TarifGridModel::ColTarif1), MontantTarifToStr(attendu)) << cas;
      EXPECT_EQ(MontantSaisi(texte), attendu) << cas;
      enregistrer(m, Regimes::Pension);
      EXPECT_EQ(montant(Regimes::TarifForfait, "TARIF1"), attendu) << cas;
      EXPECT_EQ(montant(Regimes::TarifForfait, "PRELEVEMENT1"), attendu) << cas;
      EXPECT_EQ(montant(Regimes::TarifCafeteria, "TARIF1"), attendu) << cas;
    }
  }
}

TEST(TarifGrille, AFamilyQuotientFlatRateShowsDaysInItsPriceCells) {
  TOptionsTarif o = optionsEcole();
  o.QuotientFamilial = true;
  TarifGridModel m(o);
  const int l = m.Ajouter(U("DEJEUNER"), 1, Dejeuner);
  m.SetGenre(l, TexteTarif::Forfait);
  m.SetTexte(l, TarifGridModel::ColTarif1, U("40"));
  EXPECT_EQ(m.Texte(l, TarifGridModel::ColTarif1), MontantTarifToStr(M("40")));
  // The value 40 does not change here, only its meaning: first a price shown with two decimals,
  // now a number of days shown as "40". The kind counts as well, since turning the row into a
  // ticket is enough to end this mode.
  m.SetQuotientFamilial(l, true);
  EXPECT_TRUE(m.ModeJours(l));
  EXPECT_EQ(m.Texte(l, TarifGridModel::ColTarif1), U("40"));
  m.SetGenre(l, TexteTarif::Ticket);
  EXPECT_FALSE(m.ModeJours(l));
}

// ------------------------------------------------------------- input checks

TEST(TarifGrille, TheFirstRowWithoutKindOrPaymentStopsTheCheck) {
  TarifGridModel m(optionsEcole());
  const int ok = m.Ajouter(U("DEJEUNER"), 1, Dejeuner);
  m.SetGenre(ok, TexteTarif::Ticket);
  m.SetTexte(ok, TarifGridModel::ColPaiement, TexteTarif::Prepaiement);
  const int sansPaiement = m.Ajouter(U("DINER"), 1, 2);
  m.SetGenre(sansPaiement, TexteTarif::Forfait);
  // This row has neither kind nor payment, and the second check below reports the kind, so the
  // kind is looked at first within a row. It comes after the row without payment, which must be
  // reported before it: the check stops at the first faulty row.
  const int sansGenre = m.Ajouter(U("GOUTER"), 1, 900);
  try {
    m.VerifierSaisie();
    FAIL() << "no input error";
  } catch (const TSaisieException& e) {
    EXPECT_EQ(e.message(), QString::fromUtf8("La propriété \"Prépaiement/Postpaiement\" est obligatoire !"));
    EXPECT_EQ(e.NomControle(), U("ComboTypePaiement"));
    EXPECT_EQ(m.LigneEnErreur(), sansPaiement);
  }
  m.SetTexte(sansPaiement, TarifGridModel::ColPaiement, TexteTarif::Prepaiement);
  try {
    m.VerifierSaisie();
    FAIL() << "no input error";
  } catch (const TSaisieException& e) {
    EXPECT_EQ(e.message(), QString::fromUtf8("La propriété \"Forfait/Ticket\" est obligatoire !"));
    EXPECT_EQ(e.NomControle(), U("ComboForfait"));
    EXPECT_EQ(m.LigneEnErreur(), sansGenre);
  }
  // An emptied row is skipped by the check, so removing an incomplete row is a valid way out. A
  // check that passes also resets LigneEnErreur to -1, and the editor does not keep pointing at an
  // old error.
  m.Supprimer(sansGenre);
  EXPECT_NO_THROW(m.VerifierSaisie());
  EXPECT_EQ(m.LigneEnErreur(), -1);
}

TEST_F(TarifGrilleTest, TheLoadKeepsOnlyTheServicesInUse) {
  TarifGridModel m(optionsEcole());
  // Lunch is the one prestation of this regime in services 1, 2 and 4; the full list of services
  // gives four. The second load replaces the rows of the first and adds nothing to them.
  charger(m, Regimes::Pension, {1, 2, 4});
  EXPECT_EQ(m.GetPrestationsTarifs(), QList<int>{Dejeuner});
  charger(m, Regimes::Pension);
  EXPECT_EQ(m.GetPrestationsTarifs().size(), 4);
  const int l = ligneDe(m, Regimes::TarifForfait);
  EXPECT_EQ(m.Texte(l, TarifGridModel::ColGenre), TexteTarif::Forfait);
  EXPECT_EQ(m.Texte(l, TarifGridModel::ColPaiement), TexteTarif::Prepaiement);
  EXPECT_EQ(m.Texte(l, TarifGridModel::ColJoursSemaine), U("5"));
  // The stored 45 is shown and not the quarter's 70: a load keeps the day counts of TARIF, and the
  // quarter lengths serve for empty cells.
  EXPECT_EQ(m.Texte(l, TarifGridModel::ColJour2), U("45"));
  EXPECT_EQ(m.Texte(l, TarifGridModel::ColService), U("1"));
  EXPECT_EQ(m.Texte(ligneDe(m, Regimes::TarifParking), TarifGridModel::ColPaiement), TexteTarif::Aucun);
}
}  // namespace
