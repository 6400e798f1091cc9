// The weekly access plan's rules on the school: owner filters, prestation
// lists, bars and cumul bars, the owner-level writes and the slot editing.
#include "access/details_acces.h"
#include "access/planning_acces.h"
#include "platform/testing/lignes_requete.h"
#include "app/data/cdm2_test_support.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include <QtCore/QMap>
#include <gtest/gtest.h>

namespace {
using namespace Ecole;

// Shared base of the database tests: it adds the central modules to the school set up by Cdm2Test
// and gives short ways to count rows, read a time, build a model and find a rule's bars.
class PlanningTest : public Cdm2Test {
protected:
  void SetUp() override {
    Cdm2Test::SetUp();
    // A fatal failure in the base's SetUp returns from that function only, so it has to be tested
    // here before the modules are built on a school that is not ready.
    if (HasFatalFailure()) return;
    centraux = creerModulesCentraux();
  }
  int compte(const QString& sql) { return scalar(sql).toInt(); }
  // Gives a time column as hh:mm:ss. Firebird's text of a time goes on with fractions of a second,
  // and the first 8 characters cut them off: 08:00:30.0000 becomes 08:00:30. The column name is
  // put into the text because it cannot be a bound parameter.
  QString heure(const QString& colonne, int acces) {
    return scalar(U("select substring(cast(cast(%1 as time) as varchar(20)) from 1 for 8) from ACCES where ID = %2")
                      .arg(colonne)
                      .arg(acces))
        .toString();
  }
  // Returns a model with a service but no owner yet. The tests call SetOwnerFilter next, and that
  // call already fills the slots, so the service has to be set before it.
  std::unique_ptr<TPlanningAccesModel> plan(PlanningVariant v, int service) {
    auto m = std::make_unique<TPlanningAccesModel>(v);
    m->Creer();
    m->SelectedService = service;
    return m;
  }
  // Collects a rule's bars in the order of the slot keys, so first() is its earliest day in the
  // week. The pointers lead into the model's own slots: a test that goes on to Apply copies the
  // Rule out first, because a reload replaces the slots.
  QList<const SlotBar*> barres(const TPlanningAccesModel& m, int acces) {
    QList<const SlotBar*> out;
    for (const auto& [k, b] : m.Slots())
      if (b.Rule.AccessId == acces) out << &b;
    return out;
  }
};

QString S(int v) { return QString::number(v); }

// ---------------------------------------------------------------- owner filter

struct FiltreCas {
  // Becomes the last part of the test's name, so it must be unique in the suite and hold only
  // letters, digits or underscores.
  const char* nom;
  const char *individu, *regime, *division, *groupe;
  QStringList prestations;
  // Compared character by character, the spaces around the condition included.
  const char* attendu;
};

class OwnerFilter : public PlanningTest, public ::testing::WithParamInterface<FiltreCas> {};

TEST_P(OwnerFilter, BuildsTheConditionOverAliasA) {
  const FiltreCas& c = GetParam();
  auto m = plan(PlanningVariant::Plain, 1);
  // An empty list in a case stands for no restriction and is handed over as a null pointer.
  m->SetOwnerFilter(U(c.individu), U(c.regime), U(c.division), U(c.groupe), c.prestations.isEmpty() ? nullptr : &c.prestations);
  EXPECT_EQ(m->OwnerFilter, U(c.attendu));
  // An individual's id alone makes the plan an individual's; the other three owners do not.
  EXPECT_EQ(m->IsIndividu, *c.individu != 0);
}

// Each owner adds one pair of regroupement and valeur, joined by "or" in the fixed order régime
// (3), division (2), group (4), individual (5), whatever the order of the arguments. With no owner
// the condition falls back to valeur 0. Prestations are added by "and" outside the parentheses, so
// they narrow all the owners at once.
INSTANTIATE_TEST_SUITE_P(
    Owners, OwnerFilter,
    ::testing::Values(
        FiltreCas{"None", "", "", "", "", {}, " a.valeur=0 "},
        FiltreCas{"Regime", "", "4", "", "", {}, "((a.regroupement=3 and a.valeur=4))"},
        FiltreCas{"Division", "", "", "1", "", {}, "((a.regroupement=2 and a.valeur=1))"},
        FiltreCas{"Group", "", "", "", "2", {}, "((a.regroupement=4 and a.valeur=2))"},
        FiltreCas{"Individual", "8", "", "", "", {}, "((a.regroupement=5 and a.valeur=8))"},
        FiltreCas{"AllFourInOrder", "8", "4", "1", "2", {},
                  "((a.regroupement=3 and a.valeur=4) or (a.regroupement=2 and a.valeur=1) or (a.regroupement=4 and "
                  "a.valeur=2) or (a.regroupement=5 and a.valeur=8))"},
        FiltreCas{"RegimeWithPrestations", "", "4", "", "", {U("1"), U("2")},
                  "((a.regroupement=3 and a.valeur=4)) and a.prestation in (1,2) "},
        FiltreCas{"NoOwnerWithPrestations", "", "", "", "", {U("3")}, " a.valeur=0  and a.prestation in (3) "}),
    [](const auto& i) { return std::string(i.param.nom); });

// The access lists' reads: the chooser's prestations (those given, else
// all), an individual's group (0 for none).
TEST_F(PlanningTest, TheChooserOffersTheGivenPrestationsAndTheGroupIsReadBound) {
  const QList<QPair<int, QString>> offertes = ListeAcces::PrestationsAChoisir({2, 3});
  ASSERT_EQ(offertes.size(), 2);
  // Looked up by id, as the order of the offered prestations is not part of what is tested.
  QMap<int, QString> parId;
  for (const auto& [id, designation] : offertes) parId[id] = designation;
  EXPECT_EQ(parId.value(2), U("Dîner"));
  EXPECT_EQ(parId.value(3), U("Cafétéria"));
  // An empty list means no restriction here, not an empty choice.
  EXPECT_EQ(ListeAcces::PrestationsAChoisir({}).size(), compte(U("select count(*) from PRESTATION")));
  const int individu = scalar(U("select min(ID) from INDIVIDU")).toInt();
  exec(U("update INDIVIDU set GROUPE = 2 where ID = ?"), {individu});
  EXPECT_EQ(ListeAcces::GroupeIndividu(individu), 2);
  // A null group has to read as 0, the value for no group.
  exec(U("update INDIVIDU set GROUPE = null where ID = ?"), {individu});
  EXPECT_EQ(ListeAcces::GroupeIndividu(individu), 0);
}

// The owner's id is written into the condition as text, as in a.valeur=4, so a text that is not a
// number must stop the call with an exception. Otherwise the closing parenthesis in it would end
// the condition early and change which rules are selected.
TEST_F(PlanningTest, AnOwnerIdThatIsNoNumberNeverReachesTheSql) {
  auto m = plan(PlanningVariant::Plain, 1);
  EXPECT_ANY_THROW(m->SetOwnerFilter(QString(), U("4) or (1=1"), QString(), QString()));
}

TEST_F(PlanningTest, TheHolidayPlanStoresTheGroupButFiltersWithoutIt) {
  auto m = plan(PlanningVariant::Ferie, 1);
  m->SetOwnerFilter(QString(), U("4"), QString(), U("1"));
  // The group with id 1 would have added regroupement=4; the holiday variant leaves that part out
  // of the condition and still remembers the id in Groupe.
  EXPECT_EQ(m->OwnerFilter, U("((a.regroupement=3 and a.valeur=4))"));
  EXPECT_EQ(m->Groupe, U("1"));
}

TEST_F(PlanningTest, WithoutOwnerOnlyRulesOfValeurZeroAreDrawn) {
  // The rule is open on Monday alone and has no reader row, so it gives exactly one slot. The
  // school's rules that have a real owner must not appear beside it.
  exec(U("insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, DEBUT, FIN) values "
         "(12590, 1, 1, 3, 0, 1, '1899-12-30 09:00:00', '1899-12-30 10:00:00')"));
  auto m = plan(PlanningVariant::Plain, 1);
  m->SetOwnerFilter(QString(), QString(), QString(), QString());
  ASSERT_EQ(m->Slots().size(), 1u);
  EXPECT_EQ(m->Slots().begin()->second.Rule.AccessId, 12590);
}

// ---------------------------------------------------------------- prestations

TEST_F(PlanningTest, FillPrestationsReadsByOwner) {
  auto m = plan(PlanningVariant::Plain, 1);
  const QStringList filtre{S(Prestation::Diner)};
  m->SetOwnerFilter(QString(), S(Regime::Interne), QString(), QString(), &filtre);
  // The regime's prestations of the service, with the designations shown.
  EXPECT_EQ(LignesRequete(*db, m->FillPrestationsSQL(1)), QStringList{U("2|Dîner")});
  // GetPrestationIds returns real prestations only, while Prestations starts with the extra entry
  // "Toutes". That is why the ids hold one element here although the list shown has two.
  EXPECT_EQ(m->GetPrestationIds(), QStringList{U("2")});
  EXPECT_EQ(m->Prestations.first().second, U("Toutes"));

  m->SetOwnerFilter(S(Individu::RichardLouis), S(Regime::Interne), S(Division::SecondeA), QString(), new QStringList());
  // For an individual the choice is read from the access rules themselves, hence the distinct:
  // several rules may name the same prestation. Without it a prestation would be offered once per
  // rule.
  EXPECT_TRUE(m->FillPrestationsSQL(1).startsWith(U("select distinct a.prestation, p.designation from acces a")));
  EXPECT_EQ(m->GetPrestationIds(), (QStringList{U("1"), U("2")})) << "the prestations of his rules: Déjeuner, Dîner";

  m->SetOwnerFilter(QString(), QString(), S(Division::PremiereB), QString());
  EXPECT_EQ(LignesRequete(*db, m->FillPrestationsSQL(1)),
            (QStringList{U("1|Déjeuner"), U("2|Dîner"), U("900|Goûter")}))
      << "every prestation of the service, by designation";
  EXPECT_EQ(m->GetPrestationIds().size(), compte(U("select count(*) from PRESTATION where SERVICE = 1")))
      << "a division is offered every prestation";
}

// ---------------------------------------------------------------- bars

TEST_F(PlanningTest, ARuleWithThreeReadersGivesThreeConsecutiveSlotsEachNamingItsReader) {
  auto m = plan(PlanningVariant::Plain, 3);
  m->SetOwnerFilter(QString(), QString(), S(Planning::DivisionTrois), QString());
  // The rule runs on five days and has three readers; each reader takes a slot of its own on each
  // day, which makes 15 bars.
  const auto b = barres(*m, Planning::AccesTrois);
  ASSERT_EQ(b.size(), 15) << "five days, three readers";
  for (int s = 0; s < 3; ++s) {
    const SlotBar* bar = nullptr;
    // Day 0 is Monday and row 1 is the division's row. The three readers share day and row and
    // differ by Slot, numbered from 0 without a gap.
    for (const auto& [k, b] : m->Slots())
      if (k.Day == 0 && k.Row == 1 && k.Slot == s) bar = &b;
    ASSERT_TRUE(bar) << s;
    EXPECT_EQ(bar->Rule.AccessId, Planning::AccesTrois);
    // The expected id is computed from the first reader's, so the three readers must have
    // consecutive ids and be drawn in that order.
    EXPECT_EQ(bar->Hint, U("Accès division de 13:00 à 14:00, Portail, lecteur %1").arg(Planning::PortailA + s));
    // The hours begin at x 62 and the first day at y 50. 13:00 lies at offset 332 and 14:00 at
    // 357, so the bar starts at 394 and is 357 - 394 + 64 = 27 wide, two pixels more than the
    // distance between the two hours. One row down from the top adds 8.
    EXPECT_EQ(bar->Geometry, QRect(62 + 332, 50 + 8, 357 - 394 + 64, 8));
  }
}

TEST_F(PlanningTest, EndsOfTheDayAreDrawnToTheDayEndAndHintedAsStored) {
  auto m = plan(PlanningVariant::Plain, 1);
  m->SetOwnerFilter(QString(), QString(), S(Division::TermC), QString());
  const auto jour = barres(*m, 9);
  ASSERT_EQ(jour.size(), 5);
  // From 00:00 to 00:00 is the whole day and not an empty range: the end is drawn at offset 611,
  // which gives a width of 611 - 0 + 2 = 613.
  EXPECT_EQ(jour.first()->Geometry, QRect(62, 50 + 8, 613, 8));
  EXPECT_EQ(jour.first()->Hint, U("Accès division de 00:00 à 00:00, Déjeuner"));

  m->SetOwnerFilter(QString(), S(Regime::Interne), QString(), QString());
  const auto internes = barres(*m, 5);
  ASSERT_EQ(internes.size(), 5);
  const SlotBar& b = *internes.first();
  // 08:00 lies at offset 204. With the end drawn at 611 the width is 611 - 204 + 2 = 409, and the
  // next check takes it back: 266 + 409 - 64 = 611.
  EXPECT_EQ(b.Geometry.left(), 62 + 204);
  EXPECT_EQ(b.Geometry.left() + b.Geometry.width() - 64, 611) << "up to the day's end";
  // Only the drawing moves midnight to the end of the day. The rule behind the bar is what gets
  // edited and saved, so a changed end here would later be written to the row.
  EXPECT_EQ(b.Rule.Fin.toString(U("hh:mm")), U("00:00")) << "the rule keeps its stored end";
  EXPECT_EQ(b.Hint, U("Accès régime de 08:00 à 00:00, Déjeuner, Tarif: Forfait 240.00 Prepaiement"));
  EXPECT_EQ(b.Colour, 0xFF0000u);
}

TEST_F(PlanningTest, OpeningHoursNeverShowAndEveryKindHasItsRowAndColour) {
  auto m = plan(PlanningVariant::Plain, 3);
  // All four owners are given together so that the six kinds of rule are drawn in one plan.
  m->SetOwnerFilter(S(Planning::Zoe), S(Planning::Regime), S(Planning::Division), S(Planning::Groupe));
  EXPECT_TRUE(barres(*m, Planning::AccesOuverture).isEmpty());
  struct Attendu {
    // The day counts from Monday as 0 and the row is the line within the day: régime 0, division
    // 1, individual or authorised group 2, exclusive or forbidden 3.
    int acces, jour, rangee;
    quint32 couleur;
    const char* debutHint;
  };
  for (const Attendu& a : {Attendu{Planning::AccesRegime, 0, 0, 0xFF0000, "Accès régime de 08:00 à 10:00"},
                           Attendu{Planning::AccesDivision, 0, 1, 0xF0CAA6, "Accès division"},
                           Attendu{Planning::AccesIndividu, 6, 2, 0x808000, "Accès individu"},
                           Attendu{Planning::AccesExclusif, 1, 3, 0x8080FF, "Accès exclusif"},
                           Attendu{Planning::AccesGroupeAutorise, 5, 2, 0x808000, "Accès autorisé"},
                           Attendu{Planning::AccesGroupeInterdit, 2, 3, 0x8080FF, "Accès interdit"}}) {
    const auto b = barres(*m, a.acces);
    ASSERT_FALSE(b.isEmpty()) << a.acces;
    // A day takes 32 pixels and a row 8. The individual's rule on Sunday, day 6 and row 2, is
    // expected at 50 + 192 + 16 = 258.
    EXPECT_EQ(b.first()->Geometry.top(), 50 + 32 * a.jour + 8 * a.rangee) << a.acces;
    EXPECT_EQ(b.first()->Colour, a.couleur) << a.acces;
    EXPECT_TRUE(b.first()->Hint.startsWith(U(a.debutHint))) << b.first()->Hint.toStdString();
  }
  const auto regime = barres(*m, Planning::AccesRegime);
  EXPECT_EQ(regime.first()->Rule.TariffText, U("Forfait 32.50 Prepaiement")) << "the current quarter's price";
  EXPECT_EQ(regime.first()->Rule.TariffId, Planning::TarifForfait);
}

TEST_F(PlanningTest, AForfaitTicketOutsideItsValuesGivesAnEmptyLabel) {
  // 7 is a value for which there is no label. The price and the payment mode must still be
  // written.
  exec(U("update TARIF set FORFAIT_TICKET = 7 where ID = 12500"));
  auto m = plan(PlanningVariant::Plain, 3);
  m->SetOwnerFilter(QString(), S(Planning::Regime), QString(), QString());
  // The label is empty but the space after it stays, so the expected text begins with a space.
  EXPECT_EQ(barres(*m, Planning::AccesRegime).first()->Rule.TariffText, U(" 32.50 Prepaiement"));
}

TEST_F(PlanningTest, TouteDrawsEveryPrestationAndAServiceOfFortyTwoStopsAfterFortyOne) {
  auto m = plan(PlanningVariant::Plain, 1);
  m->SetOwnerFilter(QString(), S(Regime::Interne), QString(), QString());
  // No prestation was chosen, so the plan stands on "Toutes" and rules of both prestations are
  // drawn, each keeping its own prestation id.
  EXPECT_EQ(barres(*m, 5).first()->Rule.PrestationId, 1);
  EXPECT_EQ(barres(*m, 6).first()->Rule.PrestationId, 2);
  // Each prestation has its own block, so lunches and dinners on the same day and row do not
  // overwrite each other: 5 + 4 = 9 slots.
  EXPECT_EQ(m->Slots().size(), 9u) << "five lunches, four dinners, one block each";

  auto foyer = plan(PlanningVariant::Plain, 9);
  try {
    foyer->SetOwnerFilter(QString(), S(Planning::RegimeFoyer), QString(), QString());
    // FAIL returns from the test and is no exception, so the catch below does not swallow it.
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Erreur : On ne peut afficher plus de 9 prestations par service");
  }
  // The slots filled before the exception are kept, which lets the test read from their keys how
  // far the drawing went.
  QSet<int> blocs;
  for (const auto& [k, b] : foyer->Slots()) blocs.insert(k.Block);
  EXPECT_EQ(*std::max_element(blocs.begin(), blocs.end()), 40) << "blocks 0 to 40 drawn, then the error";
  // With 40 as the highest block there can be 41 different ones; asking for 40 leaves room for one
  // prestation whose rule gives no bar.
  EXPECT_GE(blocs.size(), 40);
}

TEST_F(PlanningTest, CumulOfTwoReadersIsTenHighAtSixAndSeventeen) {
  auto m = plan(PlanningVariant::Plain, 3);
  m->SetOwnerFilter(S(Planning::Yves), S(Planning::Regime), S(Planning::Division), QString());
  // The number of readers decides the height and place of the cumul bars, so it is settled first;
  // the list of readers is printed when it is not two.
  ASSERT_EQ(m->CumulReaders().size(), 2) << m->CumulReaders().join(U(",")).toStdString();
  ASSERT_FALSE(m->CumulBars().isEmpty());
  QSet<int> decalages;
  QSet<quint32> couleurs;
  for (const CumulBar& b : m->CumulBars()) {
    EXPECT_EQ(b.Geometry.height(), 10);
    // Removes the 50 pixels above the first day and then the whole days, leaving the offset inside
    // the day's 32 pixels. A bar at top 99 on Tuesday gives 49 % 32 = 17.
    decalages.insert((b.Geometry.top() - 50) % 32);
    couleurs.insert(b.Colour);
  }
  // The first reader's bar covers offsets 6 to 15 and the second starts at 17, so the two do not
  // touch.
  EXPECT_EQ(decalages, (QSet<int>{6, 17}));
  EXPECT_EQ(couleurs, (QSet<quint32>{0x008000, 0x008046}));
  EXPECT_TRUE(m->CumulSeul);
}

// ---------------------------------------------------------------- owner-level writes

TEST_F(PlanningTest, ImportCopiesHoursDaysAndReadersWithoutAskingUnlessAsked) {
  auto m = plan(PlanningVariant::Plain, 3);
  m->SetOwnerFilter(QString(), S(Planning::RegimeVide), QString(), QString());
  m->ImportOpeningHours(Planning::Portail, false);
  EXPECT_TRUE(prompts.questions().isEmpty());
  // The opening hours become an ordinary régime rule: same days and times, type 1, the owner's id
  // as VALEUR, and no tariff, since opening hours carry none to pass on.
  EXPECT_EQ(compte(U("select count(*) from ACCES where REGROUPEMENT = 3 and VALEUR = 12501 and PRESTATION = 12550 and "
                     "LUNDI = 1 and SAMEDI = 1 and DIMANCHE = 0 and TYPE_ACCES = 1 and TARIF is null and "
                     "cast(DEBUT as time) = '07:30:00' and cast(FIN as time) = '18:00:00'")),
            1);
  EXPECT_EQ(compte(U("select count(*) from ACCES_LECTEURS al join ACCES a on a.ID = al.ACCES where a.VALEUR = 12501 "
                     "and a.REGROUPEMENT = 3 and al.LECTEUR = 12500")),
            1);
  // Monday to Saturday with a single reader gives six bars. They can only be found if the import
  // has refreshed the slots after writing.
  EXPECT_EQ(barres(*m, scalar(U("select ID from ACCES where REGROUPEMENT = 3 and VALEUR = 12501")).toInt()).size(), 6)
      << "reloaded";

  // This time asking is allowed, but the question is meant for an owner without rules, and the
  // first import has just given this one a rule.
  m->ImportOpeningHours(Planning::Portail, true);
  EXPECT_TRUE(prompts.questions().isEmpty()) << "an owner with a rule: nothing asked";
}

TEST_F(PlanningTest, ImportAsksAndNoStops) {
  auto m = plan(PlanningVariant::Plain, 3);
  m->SetOwnerFilter(QString(), QString(), S(Division::PremiereB), QString());
  // Answers are queued before the call that asks, and the prompt takes them from there. With No
  // nothing may be written, which the row count of the division confirms.
  prompts.answers.push_back(MsgButton::Non);
  m->ImportOpeningHours(Planning::Portail, true);
  EXPECT_EQ(prompts.questions(), QStringList{U("Voulez-vous intégrer les heures d'ouverture de la prestation ?")});
  EXPECT_EQ(compte(U("select count(*) from ACCES where REGROUPEMENT = 2 and VALEUR = 2")), 0);
}

TEST_F(PlanningTest, ImportDoesNothingForAnIndividualOrThreeOwners) {
  // Counting the whole table also catches a rule written for an owner the test did not expect.
  const int avant = compte(U("select count(*) from ACCES"));
  auto m = plan(PlanningVariant::Plain, 3);
  m->SetOwnerFilter(S(Individu::GirardLina), QString(), QString(), QString());
  m->ImportOpeningHours(Planning::Portail, false);
  // Régime, division and group at once leave no single owner to receive the copied rule, so the
  // import has to do nothing, as it does for an individual.
  m->SetOwnerFilter(QString(), S(Planning::RegimeVide), S(Division::PremiereB), S(Groupe::Internat));
  m->ImportOpeningHours(Planning::Portail, false);
  EXPECT_EQ(compte(U("select count(*) from ACCES")), avant);
}

TEST_F(PlanningTest, TheHolidayImportCopiesTheHolidayFlag) {
  auto m = plan(PlanningVariant::Ferie, 3);
  m->SetOwnerFilter(QString(), S(Planning::RegimeVide), QString(), QString());
  m->ImportOpeningHours(Planning::Portail, false);
  // The flag has to come along, otherwise the holiday would be missing from the copy while its
  // weekdays looked right.
  EXPECT_EQ(compte(U("select count(*) from ACCES where VALEUR = 12501 and REGROUPEMENT = 3 and FERIE = 1")), 1);
  const auto b = barres(*m, scalar(U("select ID from ACCES where VALEUR = 12501 and REGROUPEMENT = 3")).toInt());
  ASSERT_EQ(b.size(), 7) << "Monday to Saturday and the holiday";
  // The holiday is the eighth band, index 7, below Sunday. In the holiday variant the first day
  // starts at 38 instead of 50, so the expected top is 38 + 224 = 262. last() finds it because the
  // bars follow the order of the days.
  EXPECT_EQ(b.last()->Geometry.top(), 38 + 32 * 7);
}

TEST_F(PlanningTest, DeleteOwnerAccessesOfPrestationZeroTakesTheWholeServiceAndLeavesReaders) {
  auto m = plan(PlanningVariant::Plain, 1);
  m->SetOwnerFilter(QString(), S(Regime::Interne), QString(), QString());
  m->DeleteOwnerAccesses(3, 0, 1, U("0"), S(Regime::Interne));
  EXPECT_EQ(compte(U("select count(*) from ACCES where REGROUPEMENT = 3 and VALEUR = 4")), 0);
  // The rule of another régime must survive, which shows that the deletion is limited by the
  // owner's id and not just by the kind of owner.
  EXPECT_EQ(compte(U("select count(*) from ACCES where REGROUPEMENT = 3 and VALEUR = 1")), 1);
  // The slots are empty without a new call to SetOwnerFilter, so the deletion itself refreshes the
  // plan.
  EXPECT_TRUE(m->Slots().empty());
}

// One row for each pop-up item. The item is a pointer to a member function, so a single test body
// can run the three; the numbers are the rules expected to remain afterwards, of type 2
// (individual), of type 3 (exclusive) and of the division.
struct PopupCas {
  const char* nom;
  void (TPlanningAccesModel::*item)();
  int reste5type2, reste5type3, resteDivision;
};
class PopupItems : public PlanningTest, public ::testing::WithParamInterface<PopupCas> {};

TEST_P(PopupItems, DeleteTheirKindOfTheChosenPrestationOnly) {
  auto m = plan(PlanningVariant::Plain, 3);
  m->SetOwnerFilter(S(Planning::Zoe), S(Planning::Regime), S(Planning::Division), S(Planning::Groupe));
  // The items act on the chosen prestation, so it has to be selected before they run. It also must
  // be one the plan offers, otherwise the rest of the test would prove nothing.
  ASSERT_TRUE(m->SelectPrestation(S(Planning::Portail)));
  (m.get()->*GetParam().item)();
  EXPECT_EQ(compte(U("select count(*) from ACCES where REGROUPEMENT = 5 and VALEUR = 12500 and TYPE_ACCES = 2")),
            GetParam().reste5type2);
  EXPECT_EQ(compte(U("select count(*) from ACCES where REGROUPEMENT = 5 and VALEUR = 12500 and TYPE_ACCES = 3")),
            GetParam().reste5type3);
  EXPECT_EQ(compte(U("select count(*) from ACCES where REGROUPEMENT = 2 and VALEUR = 12500")), GetParam().resteDivision);
  // Rule 12505 is the individual's own. Its reader rows are expected to remain even in the case
  // that deletes the rule itself.
  EXPECT_EQ(compte(U("select count(*) from ACCES_LECTEURS where ACCES = 12505")), 2) << "reader rows stay";
}

// In each case exactly one of the three counts falls to 0. The two others stay at 1, which shows
// that an item does not touch its neighbours' rules.
INSTANTIATE_TEST_SUITE_P(Items, PopupItems,
                         ::testing::Values(PopupCas{"Individus", &TPlanningAccesModel::PopUpDeleteAccesIndividu, 0, 1, 1},
                                           PopupCas{"Exclusif", &TPlanningAccesModel::PopupDeleteAccesExclusif, 1, 0, 1},
                                           PopupCas{"Division", &TPlanningAccesModel::MenuDeleteAccesDivision, 1, 1, 0}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST_F(PlanningTest, DeletePrestationAccessesRemovesTheOwnersRulesAndTheirReaders) {
  auto m = plan(PlanningVariant::Plain, 3);
  m->SetOwnerFilter(QString(), S(Planning::Regime), QString(), QString());
  m->DeletePrestationAccesses(Planning::Portail);
  EXPECT_EQ(compte(U("select count(*) from ACCES where ID = 12501")), 0);
  // Unlike the pop-up items, this deletion removes the reader rows together with the rule.
  EXPECT_EQ(compte(U("select count(*) from ACCES_LECTEURS where ACCES = 12501")), 0);
  EXPECT_EQ(compte(U("select count(*) from ACCES where ID = 12502")), 1);
}

// ---------------------------------------------------------------- slot editing

struct EditableCas {
  const char* nom;
  // Copied in this order to IsIndividu, AccessReadOnly and CanModifyHeritedAccess.
  bool individu, lectureSeule, interrupteur;
  // Kinds are 1 régime, 2 division, 3 individual, 4 exclusive, 5 authorised group and 6 forbidden
  // group. In an individual's plan 3 and 4 are his own and the others are inherited.
  int kind;
  bool attendu;
};
class Editability : public PlanningTest, public ::testing::WithParamInterface<EditableCas> {};

TEST_P(Editability, FollowsReadOnlyIndividualAndTheSwitch) {
  const EditableCas& c = GetParam();
  // The model is used without Creer: the answer depends on three flags and the rule's kind, which
  // are set by hand, so no service or owner is needed.
  TPlanningAccesModel m(PlanningVariant::Plain);
  m.IsIndividu = c.individu;
  m.AccessReadOnly = c.lectureSeule;
  m.CanModifyHeritedAccess = c.interrupteur;
  TDetailsAcces r;
  r.Kind = c.kind;
  EXPECT_EQ(m.Editable(&r), c.attendu);
  // Checked in every case, the read-only ones included. Editable does not refuse a new rule, so
  // whoever starts one has to test AccessReadOnly beforehand, as ButtonNewAccesClick does.
  EXPECT_TRUE(m.Editable(nullptr)) << "a new rule";
}

// Read-only wins over everything, even over the switch and the individual's own kinds. Otherwise
// an individual's plan accepts kinds 3 and 4 freely and the inherited ones only with the switch,
// while a plan that is not an individual's does not need it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Editability,
    ::testing::Values(EditableCas{"PlainRegime", false, false, false, 1, true},
                      EditableCas{"ReadOnly", false, true, true, 3, false},
                      EditableCas{"IndividualOwn", true, false, false, 3, true},
                      EditableCas{"IndividualExclusive", true, false, false, 4, true},
                      EditableCas{"IndividualRegime", true, false, false, 1, false},
                      EditableCas{"IndividualGroupWithSwitch", true, false, true, 6, true},
                      EditableCas{"IndividualDivisionWithSwitch", true, false, true, 2, true},
                      EditableCas{"IndividualReadOnlyWithSwitch", true, true, true, 1, false}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST_F(PlanningTest, ANewRuleTakesTheOnlyPrestationAndItsOpeningHours) {
  auto m = plan(PlanningVariant::Plain, 3);
  const QStringList portail{S(Planning::Portail)};
  m->SetOwnerFilter(QString(), S(Planning::Regime), QString(), QString(), &portail);
  // With a single prestation there is nothing to choose, so a call of the chooser is itself the
  // failure. ADD_FAILURE is used because FAIL cannot return from a lambda that gives back a value.
  m->ChoisirPrestation = [](const QStringList&) -> int {
    ADD_FAILURE() << "chooser shown";
    return 0;
  };
  const NewRuleDefaults d = m->DefaultsForNew();
  // The kind comes from the plan's owner: a régime gives 1, and a division gives 2 in the next
  // test.
  EXPECT_EQ(d.Kind, 1);
  EXPECT_EQ(d.Prestation, Planning::Portail);
  EXPECT_EQ(d.Debut, U("07:30"));
  EXPECT_EQ(d.Fin, U("18:00"));
  // The days start on Monday, and the opening hours leave out Sunday, the last one.
  EXPECT_EQ(d.Jours, (QList<bool>{true, true, true, true, true, true, false}));
  ASSERT_EQ(d.Tarifs.size(), 3);
  // The list begins with an empty item of id 0, which means no tariff, followed by the two real
  // ones.
  EXPECT_EQ(d.Tarifs[0], (QPair<QString, QString>{U("0"), QString()}));
  EXPECT_EQ(d.Tarifs[1].second, U("Forfait 32.50 Prepaiement"));
  EXPECT_EQ(d.Tarifs[2].second, U("Ticket 1.20 Postpaiement"));
}

TEST_F(PlanningTest, ANewRuleOnTouteAsksThePrestationAndACancelStops) {
  auto m = plan(PlanningVariant::Plain, 1);
  m->SetOwnerFilter(QString(), QString(), S(Division::PremiereB), QString());
  QStringList offertes;
  // Records what was offered and returns 0, which stands for a cancelled choice.
  m->ChoisirPrestation = [&](const QStringList& ids) {
    offertes = ids;
    return 0;
  };
  try {
    m->DefaultsForNew();
    FAIL();
  } catch (const std::exception& e) {
    // A cancel arrives as an exception, so no half-filled defaults can be taken for an answer.
    EXPECT_STREQ(e.what(), "Vous devez choisir une prestation");
  }
  EXPECT_TRUE(offertes.contains(U("1")) && offertes.contains(U("2")));
  // The chooser gets the real prestations without the entry "Toutes", which could not be stored in
  // a rule.
  EXPECT_EQ(offertes, m->GetPrestationIds());
  m->ChoisirPrestation = [](const QStringList&) { return 2; };
  const NewRuleDefaults d = m->DefaultsForNew();
  EXPECT_EQ(d.Kind, 2);
  EXPECT_EQ(d.Prestation, 2);
  EXPECT_EQ(d.Debut, U("00:00")) << "no opening hours for the dinner";
  // Without opening hours to copy, no day is preset and the user has to tick at least one before
  // the rule can pass Verifier.
  EXPECT_FALSE(d.Jours.contains(true));
}

// Builds what the slot dialog returns when it is validated: Result 1 means save, whereas the
// deletion test uses 3. The days start on Monday, tariff 0 means none, and an empty reader list
// gives a rule without readers.
SlotAnswer valider(int kind, const char* debut, const char* fin, QList<bool> jours, int tarif = 0,
                   QStringList lecteurs = {}) {
  SlotAnswer a;
  a.Result = 1;
  a.Changed = true;
  a.Kind = kind;
  a.Debut = U(debut);
  a.Fin = U(fin);
  a.Jours = jours;
  a.Tarif = tarif;
  a.Lecteurs = lecteurs;
  return a;
}
const QList<bool> Lundi{true, false, false, false, false, false, false};

TEST_F(PlanningTest, AnInheritedKindInAnIndividualsPlanNeedsItsOwnerAndConsent) {
  auto m = plan(PlanningVariant::Plain, 1);
  m->SetOwnerFilter(S(Individu::GirardLina), QString(), QString(), QString());
  // Without this switch the inherited kinds would not be editable in an individual's plan, and the
  // checks below on the owner and the consent would not be reached.
  m->CanModifyHeritedAccess = true;
  struct Cas {
    int kind;
    const char* message;
  };
  for (const Cas& c : {Cas{1, "Cet individu n'a pas de régime"}, Cas{2, "Cet individu n'a pas de division"},
                       Cas{5, "Cet individu n'a pas de groupe"}, Cas{6, "Cet individu n'a pas de groupe"}}) {
    // An individual without any of the three owners is needed on each pass, so that the message
    // depends on the kind alone.
    m->Regime.clear(), m->Division.clear(), m->Groupe.clear();
    try {
      m->Apply(nullptr, 1, valider(c.kind, "10:00", "11:00", Lundi));
      // ADD_FAILURE lets the loop go on, so one missing exception does not hide the results of the
      // other kinds.
      ADD_FAILURE() << c.kind;
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  TDetailsAcces regle;
  regle.Charger(2);
  // With a régime present the owner check passes and the question about the other members is
  // reached.
  m->Regime = S(Regime::Forfait4);
  prompts.answers.push_back(MsgButton::Non);
  // A refused consent gives false, not an exception, and the stored start stays at 11:30 although
  // the answer said 10:00.
  EXPECT_FALSE(m->Apply(&regle, 1, valider(1, "10:00", "11:00", Lundi)));
  EXPECT_EQ(prompts.questions(), QStringList{U("Ce changement affectera tous les membres du régime, confimer ?")});
  EXPECT_EQ(heure(U("DEBUT"), 2), U("11:30:00"));
}

TEST_F(PlanningTest, TheDuplicateQuestionIsForIndividualRulesOnly) {
  auto m = plan(PlanningVariant::Plain, 1);
  m->SetOwnerFilter(S(Individu::RichardLouis), S(Regime::Interne), S(Division::SecondeA), S(Groupe::Sport));
  prompts.answers.push_back(MsgButton::Non);
  try {
    // Kind 4 is one of the individual's own kinds. A rule of that type already exists for him, so
    // the duplicate question comes up; refusing it throws, unlike the refused consent for an
    // inherited rule, which returns false.
    m->Apply(nullptr, 1, valider(4, "12:00", "12:30", Lundi));
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Opération annulée");
  }
  ASSERT_EQ(prompts.questions().size(), 1);
  EXPECT_TRUE(prompts.questions()[0].startsWith(U("Attention, un accès de ce type existe déjà")));
  EXPECT_EQ(compte(U("select count(*) from ACCES where REGROUPEMENT = 5 and VALEUR = 8")), 1);

  // Forgets the prompts shown so far, so that the check for no question further down concerns the
  // second plan alone.
  prompts.shown.clear();
  auto r = plan(PlanningVariant::Plain, 1);
  r->SetOwnerFilter(QString(), S(Regime::Interne), QString(), QString());
  EXPECT_TRUE(r->Apply(nullptr, 1, valider(1, "08:00", "09:00", Lundi, 4)));
  EXPECT_TRUE(prompts.questions().isEmpty()) << "a régime rule like another: no question";
  // The stored lunch rule and the new one now stand side by side, as a duplicate is allowed for a
  // régime.
  EXPECT_EQ(compte(U("select count(*) from ACCES where REGROUPEMENT = 3 and VALEUR = 4 and PRESTATION = 1")), 2);
}

TEST_F(PlanningTest, DeletionNeedsYes) {
  auto m = plan(PlanningVariant::Plain, 3);
  m->SetOwnerFilter(QString(), S(Planning::Regime), QString(), QString());
  // A copy, because the successful deletion below refreshes the slots the bar belongs to.
  TDetailsAcces regle = barres(*m, Planning::AccesRegime).first()->Rule;
  SlotAnswer supprimer;
  supprimer.Result = 3;
  prompts.answers.push_back(MsgButton::Non);
  // Apply returns false when the user says No, and the same answer can be applied again afterwards
  // with nothing lost.
  EXPECT_FALSE(m->Apply(&regle, Planning::Portail, supprimer));
  EXPECT_EQ(compte(U("select count(*) from ACCES where ID = 12501")), 1);
  prompts.answers.push_back(MsgButton::Oui);
  EXPECT_TRUE(m->Apply(&regle, Planning::Portail, supprimer));
  EXPECT_EQ(compte(U("select count(*) from ACCES where ID = 12501")), 0);
  // Deleting through Apply takes the rule's reader rows with it.
  EXPECT_EQ(compte(U("select count(*) from ACCES_LECTEURS where ACCES = 12501")), 0);
  // PendingReload names the rule to come back to after the change. Nothing is left to show after a
  // deletion, hence 0; a new rule leaves its own id there, as the next test checks.
  EXPECT_EQ(m->PendingReload, U("0"));
}

TEST_F(PlanningTest, ANewRulesReadersGoToItEvenWhenTheGeneratorMovesDuringTheInsert) {
  // The trigger advances the generator by 5 in the middle of the insert. Code that read the
  // generator again afterwards to learn the rule's id would get a number no rule has, and the
  // readers would be attached to it.
  exec(U("create trigger T_BOUGE_ACCES for ACCES active before insert position 0 as "
         "declare n integer; begin n = gen_id(ACCES, 5); end"));
  auto m = plan(PlanningVariant::Plain, 3);
  m->SetOwnerFilter(QString(), S(Planning::RegimeVide), QString(), QString());
  ASSERT_TRUE(m->Apply(nullptr, Planning::Portail,
                       valider(1, "09:00", "10:00", Lundi, 0, {S(Planning::PortailA), S(Planning::PortailB)})));
  // The id is read back from the stored row by its owner, independently of what the model believes
  // it to be. The régime has no other rule, so the query finds this one.
  const int id = scalar(U("select ID from ACCES where REGROUPEMENT = 3 and VALEUR = 12501")).toInt();
  EXPECT_EQ(compte(U("select count(*) from ACCES_LECTEURS where ACCES = %1").arg(id)), 2);
  EXPECT_EQ(m->PendingReload, S(id));
}

TEST_F(PlanningTest, AFailingReaderRowLeavesEverythingAsItWas) {
  exec(U("create exception E_LECTEUR 'lecteur refusé'"));
  // Refuses reader 12501 alone, so the rule itself can be written and the failure comes only
  // afterwards, at its reader row.
  exec(U("create trigger T_REFUSE_LECTEUR for ACCES_LECTEURS active before insert position 0 as "
         "begin if (new.LECTEUR = 12501) then exception E_LECTEUR; end"));
  auto m = plan(PlanningVariant::Plain, 3);
  m->SetOwnerFilter(QString(), S(Planning::Regime), QString(), QString());
  TDetailsAcces regle = barres(*m, Planning::AccesRegime).first()->Rule;
  // The readers changed (the rule has A and B): their rows are written again.
  EXPECT_ANY_THROW(m->Apply(&regle, Planning::Portail, valider(1, "09:00", "11:00", Lundi, 0, {S(Planning::PortailB)})));
  // The answer asked for an end at 11:00, no tariff and one reader. The old end, both reader rows
  // and the old tariff must all be there again, so the rule and its readers have to be written in
  // one transaction.
  EXPECT_EQ(heure(U("FIN"), 12501), U("10:00:00"));
  EXPECT_EQ(compte(U("select count(*) from ACCES_LECTEURS where ACCES = 12501")), 2);
  EXPECT_EQ(compte(U("select TARIF from ACCES where ID = 12501")), Planning::TarifForfait);

  const int avant = compte(U("select count(*) from ACCES"));
  EXPECT_ANY_THROW(m->Apply(nullptr, Planning::Portail, valider(1, "09:00", "11:00", Lundi, 0, {S(Planning::PortailB)})));
  EXPECT_EQ(compte(U("select count(*) from ACCES")), avant) << "the new rule went with its readers";
}

TEST_F(PlanningTest, TheBoardersLunchEndingAtMidnightKeepsItsEndWhenSavedFromItsBar) {
  auto m = plan(PlanningVariant::Plain, 1);
  m->SetOwnerFilter(QString(), S(Regime::Interne), QString(), QString());
  TDetailsAcces regle = barres(*m, 5).first()->Rule;
  // The end goes through the same hours-and-minutes text that the dialog shows, which is how
  // midnight comes back as 00:00.
  const QString fin = regle.Fin.toString(U("hh:mm"));
  EXPECT_EQ(fin, U("00:00"));
  // An end of 00:00 is accepted as the close of the day. Compared simply as a time it would lie
  // before 08:00 and the rule could not be saved again.
  EXPECT_EQ(PlageHoraire::Verifier(U("08:00"), fin, Lundi, 1), PlageHoraire::Verdict::Valide);
  ASSERT_TRUE(m->Apply(&regle, 1, valider(1, "08:00", "00:00", Lundi, 4)));
  // The column must hold midnight itself, not the last minute of the day or the place where the
  // bar is drawn.
  EXPECT_EQ(heure(U("FIN"), 5), U("00:00:00"));

  TDetailsAcces liste;
  liste.Charger(3);
  // The same record is loaded twice on purpose: an end at midnight must replace the one left by
  // rule 3 and not be mistaken for a missing value.
  liste.Charger(5);
  EXPECT_EQ(liste.Fin.toString(U("hh:mm")), U("00:00"));
}

// A rule validated as it was opened keeps every stored value and row: the
// seconds of its times, an end at 00:00, its readers' rows; a changed day
// is the one change written.
TEST_F(PlanningTest, ARuleValidatedUntouchedKeepsItsSecondsItsMidnightAndItsReaderRows) {
  // Gives the rule a start with seconds, which the dialog's hh:mm cannot show, and an end at
  // midnight. These are the two values a careless rewrite would lose.
  exec(U("update ACCES set DEBUT = '1899-12-30 08:00:30', FIN = '1899-12-30 00:00:00' where ID = 12501"));
  // The text joins each row's own ID with its reader, in order of ID. Rows deleted and written
  // again would carry the same readers under new IDs, and the comparison would show it.
  const QString lecteursAvant =
      scalar(U("select list(ID || ':' || LECTEUR, ',') from (select ID, LECTEUR from ACCES_LECTEURS "
               "where ACCES = 12501 order by ID)")).toString();
  auto m = plan(PlanningVariant::Plain, 3);
  m->SetOwnerFilter(QString(), S(Planning::Regime), QString(), QString());
  TDetailsAcces regle = barres(*m, Planning::AccesRegime).first()->Rule;
  QStringList lecteurs;
  for (const auto& l : m->ReadersOf(regle.AccessId)) lecteurs << S(l.first);
  QList<bool> jours;
  // Days holds one character for each day, with 1 for an open one, Monday first.
  for (QChar c : regle.Days) jours << (c == QLatin1Char('1'));
  // Says 08:00 where the row holds 08:00:30: exactly what the dialog returns when nobody has
  // touched the start.
  SlotAnswer tel = valider(regle.Kind, "08:00", "00:00", jours, regle.TariffId, lecteurs);
  ASSERT_TRUE(m->Apply(&regle, Planning::Portail, tel));
  EXPECT_EQ(heure(U("DEBUT"), 12501), U("08:00:30"));
  EXPECT_EQ(heure(U("FIN"), 12501), U("00:00:00"));
  const auto lecteursApres = [&] {
    return scalar(U("select list(ID || ':' || LECTEUR, ',') from (select ID, LECTEUR from ACCES_LECTEURS "
                    "where ACCES = 12501 order by ID)")).toString();
  };
  EXPECT_EQ(lecteursApres(), lecteursAvant);

  // Index 5 is Saturday. The day is flipped from whatever it was, so the test does not depend on
  // the stored value.
  tel.Jours[5] = !tel.Jours[5];
  ASSERT_TRUE(m->Apply(&regle, Planning::Portail, tel));
  EXPECT_EQ(compte(U("select SAMEDI from ACCES where ID = 12501")), tel.Jours[5] ? 1 : 0);
  EXPECT_EQ(heure(U("DEBUT"), 12501), U("08:00:30")) << "the day changed, not the start";
  EXPECT_EQ(lecteursApres(), lecteursAvant);

  // The typed minutes now differ from the stored ones, so the start is written and its seconds
  // become 00.
  tel.Debut = U("08:15");
  ASSERT_TRUE(m->Apply(&regle, Planning::Portail, tel));
  EXPECT_EQ(heure(U("DEBUT"), 12501), U("08:15:00")) << "a typed time is written";
}

// ---------------------------------------------------------------- the rule record

TEST_F(PlanningTest, ChargerLeavesAMissingIdAloneAndKeepsTheKindOfOpeningHours) {
  TDetailsAcces d;
  // Values that no load below should set by itself, so it can be seen which fields Charger leaves
  // alone.
  d.Kind = 4;
  d.Days = U("x");
  d.Charger(999999);
  // AccessId at 0 is how a caller recognises a missing rule. The other fields keep their old
  // content and must not be read as the rule's.
  EXPECT_EQ(d.AccessId, 0);
  EXPECT_EQ(d.Days, U("x"));
  d.Charger(Planning::AccesOuverture);
  EXPECT_EQ(d.AccessId, Planning::AccesOuverture);
  EXPECT_EQ(d.Kind, 4) << "regroupement 1 leaves the kind";
  EXPECT_EQ(d.Days, U("1111110"));
  EXPECT_EQ(d.Debut.toString(U("hh:mm")), U("07:30"));
}

struct ChargerCas {
  int acces, kind;
};
class ChargerKinds : public PlanningTest, public ::testing::WithParamInterface<ChargerCas> {};
// The kind is not a column: it follows from the row's regroupement and type. Regroupement 5 gives
// 3 or 4 and regroupement 4 gives 5 or 6, depending on whether the type is 2 or 3.
TEST_P(ChargerKinds, ReadsTheKindOfItsRow) {
  TDetailsAcces d;
  d.Charger(GetParam().acces);
  EXPECT_EQ(d.Kind, GetParam().kind);
}
INSTANTIATE_TEST_SUITE_P(Kinds, ChargerKinds,
                         ::testing::Values(ChargerCas{Planning::AccesRegime, 1}, ChargerCas{Planning::AccesDivision, 2},
                                           ChargerCas{Planning::AccesIndividu, 3}, ChargerCas{Planning::AccesExclusif, 4},
                                           ChargerCas{Planning::AccesGroupeAutorise, 5},
                                           ChargerCas{Planning::AccesGroupeInterdit, 6}));

TEST_F(PlanningTest, ARegimeRuleOpenedFromTheListKeepsItsTariff) {
  TDetailsAcces d;
  d.Charger(Planning::AccesRegime);
  // The tariff must come with the load, since the answer below passes it back. A record loaded
  // without it would hand over 0 and the save would clear the stored tariff.
  EXPECT_EQ(d.TariffId, Planning::TarifForfait);
  auto m = plan(PlanningVariant::Individu, 3);
  m->SetOwnerFilter(S(Planning::Yves), S(Planning::Regime), S(Planning::Division), QString());
  // The rule belongs to the régime but is edited from an individual's plan, so it needs both this
  // switch and the Yes queued on the next line.
  m->CanModifyHeritedAccess = true;
  prompts.answers.push_back(MsgButton::Oui);
  ASSERT_TRUE(m->Apply(&d, d.PrestationId, valider(1, "08:00", "10:00", {true, true, true, true, true, false, false},
                                                   d.TariffId, {S(Planning::PortailA), S(Planning::PortailB)})));
  EXPECT_EQ(compte(U("select TARIF from ACCES where ID = 12501")), Planning::TarifForfait);
  EXPECT_EQ(PlageHoraire::Tarif(Planning::TarifTicket).second, U("Ticket 1.20 Postpaiement"));
}

// ---------------------------------------------------------------- lists and dialog rules

TEST_F(PlanningTest, AnIndividualsListNarrowedToAPrestationHoldsEveryOwnersRulesOfIt) {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  // The service is 0 and the prestation is given, so the list is narrowed by the prestation alone.
  ds.OpenSQL(ListeAcces::SQLIndividu(Planning::Zoe, 0, Planning::Portail));
  QMap<int, int> lignes;
  // The query gives one row for each reader of a rule, so the rows are counted by rule: 12501 and
  // 12505 have two readers and appear twice.
  for (ds.First(); !ds.Eof(); ds.Next()) ++lignes[ds.FieldByName(U("ID")).AsInteger()];
  EXPECT_EQ(lignes, (QMap<int, int>{{12501, 2}, {12502, 1}, {12503, 1}, {12504, 1}, {12505, 2}, {12506, 1}}))
      << "one row per reader; the opening hours and other owners' rules are not his";
  EXPECT_EQ(ListeAcces::Legende(0, Planning::Portail), U("Accés de la prestation : Portail"));
  EXPECT_EQ(ListeAcces::Legende(1, 0), U("Accés du service : Restauration"));
}

TEST_F(PlanningTest, TheListDeletesOnlyTheIndividualsOwnRulesAndKeepsTheirReaders) {
  try {
    // The second argument is the row's regroupement: 2 is a division's, 5 the individual's own.
    // Anything inherited is refused with an exception, because deleting it from one person's list
    // would take it from the others too.
    ListeAcces::SupprimerAccesIndividu(Planning::AccesDivision, 2);
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Vous ne pouvez supprimer que des accés attribués à l'individu");
  }
  prompts.answers.push_back(MsgButton::Oui);
  EXPECT_TRUE(ListeAcces::SupprimerAccesIndividu(Planning::AccesIndividu, 5));
  EXPECT_EQ(compte(U("select count(*) from ACCES where ID = 12505")), 0);
  // The list removes the rule's row alone, whereas a deletion through Apply removes its reader
  // rows as well.
  EXPECT_EQ(compte(U("select count(*) from ACCES_LECTEURS where ACCES = 12505")), 2);
}

struct TypeCas {
  int regroupement, type;
  const char* texte;
};
class TypeTexte : public ::testing::TestWithParam<TypeCas> {};
TEST_P(TypeTexte, NamesTheRow) {
  EXPECT_EQ(ListeAcces::TypeTexte(GetParam().regroupement, GetParam().type), U(GetParam().texte));
}
// For a group (4) and an individual (5) the type decides the text, and an unexpected type gives an
// empty one. The other owners read "Accès" whatever the type, which the pair 2 and 7 shows.
INSTANTIATE_TEST_SUITE_P(Rows, TypeTexte,
                         ::testing::Values(TypeCas{4, 2, "Autorisé"}, TypeCas{4, 3, "Interdit"}, TypeCas{4, 1, ""},
                                           TypeCas{5, 2, "Accès individuel"}, TypeCas{5, 3, "Accès exclusif"},
                                           TypeCas{5, 1, ""}, TypeCas{3, 1, "Accès"}, TypeCas{2, 7, "Accès"}));

struct ValiderCas {
  const char* nom;
  const char *debut, *fin;
  bool jour;
  int kind;
  const char* erreur;  // "" valid, "-" nothing
};
class ValiderPlage : public ::testing::TestWithParam<ValiderCas> {};
TEST_P(ValiderPlage, ChecksInItsOrder) {
  const ValiderCas& c = GetParam();
  QList<bool> jours(7, false);
  // One day in the middle of the week is enough to satisfy the check for days; with false all
  // seven stay empty.
  jours[2] = c.jour;
  // Three outcomes are told apart: the verdict Rien for an answer left blank, the verdict Valide,
  // and an exception whose text is compared.
  if (QByteArray(c.erreur) == "-") {
    EXPECT_EQ(PlageHoraire::Verifier(U(c.debut), U(c.fin), jours, c.kind), PlageHoraire::Verdict::Rien);
  } else if (QByteArray(c.erreur).isEmpty()) {
    EXPECT_EQ(PlageHoraire::Verifier(U(c.debut), U(c.fin), jours, c.kind), PlageHoraire::Verdict::Valide);
  } else {
    try {
      PlageHoraire::Verifier(U(c.debut), U(c.fin), jours, c.kind);
      FAIL();
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), c.erreur);
    }
  }
}
// The cases fix which check speaks first. "Blank" has no day and no kind either, yet counts as
// nothing entered and not as an error. "Start2500" has two impossible times and must report the
// start. Equal times pass, and an end one minute before the start fails unless it is 00:00.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValiderPlage,
    ::testing::Values(ValiderCas{"Blank", "  :  ", "  :  ", false, 0, "-"},
                      ValiderCas{"Start2500", "25:00", "26:00", true, 1, "Heure de début incorrecte"},
                      ValiderCas{"EndBlank", "12:00", "  :  ", true, 1, "Heure de fin incorrecte"},
                      ValiderCas{"EqualTimes", "12:00", "12:00", true, 1, ""},
                      ValiderCas{"StartLater", "12:00", "11:59", true, 1, "L'heure de début est supérieure à l'heure de fin"},
                      ValiderCas{"EndMidnightClosesTheDay", "08:00", "00:00", true, 1, ""},
                      ValiderCas{"WholeDay", "00:00", "00:00", true, 1, ""},
                      ValiderCas{"NoDay", "08:00", "09:00", false, 1,
                                 "Validation annulée - Veuillez selectionner au moins un jour de passage"},
                      ValiderCas{"NoKind", "08:00", "09:00", true, 0,
                                 "Validation annulée - Veuillez selectionner un type d'accès"}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST_F(PlanningTest, TheDialogsReadersComeFromTheServiceAndNamesResolveToTheFirstId) {
  // The prestation has no readers assigned to it, so the dialog falls back to those of its whole
  // service.
  const auto lecteurs = PlageHoraire::Lecteurs(Planning::Portail);
  QList<int> ids;
  for (const auto& l : lecteurs) ids << l.first;
  std::sort(ids.begin(), ids.end());
  EXPECT_TRUE(ids.contains(12500) && ids.contains(12501) && ids.contains(12502));
  EXPECT_EQ(ids.size(), compte(U("select count(*) from LECTEUR where SERVICE = 3"))) << "no reader of its own: the service's";
  // The ids come back in the order of the names, which are matched without regard to case.
  const QStringList r = PlageHoraire::IdsLecteurs({U("Portail B"), U("portail a")});
  ASSERT_EQ(r.size(), 2);
  EXPECT_EQ(r[0], S(Planning::PortailB));
  // Two readers have names that differ by case alone. Either id is accepted here; the next check
  // asks that another spelling resolves to the same one, so the choice must be stable.
  EXPECT_TRUE(r[1] == S(Planning::PortailA) || r[1] == S(Planning::PortailAMaj));
  EXPECT_EQ(PlageHoraire::IdsLecteurs({U("PORTAIL A")}), QStringList{r[1]}) << "both names give the same first id";
  EXPECT_EQ(PlageHoraire::Tarifs(Regime::Externe, Planning::Portail).size(), 1) << "only the empty item";
}

}  // namespace
