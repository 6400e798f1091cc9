// The attendance lists' and summaries' rules on the school with their rows
// (platform/testing/school_presences.h): the configurations the menu opens,
// what each selection lists and counts, the bracket union and matrix, the
// calculated fields and texts, and every variant prepared by the server.
#include "reports/attendance/presences.h"
#include "aids/quotient_familial_params.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/preparer_requetes.h"
#include "platform/testing/school_db.h"
#include "platform/testing/school_presences.h"
#include "platform/testing/test_support.h"
#include <QtCore/QLocale>
#include <QtCore/QSet>
#include <gtest/gtest.h>

namespace {

using namespace Presences;
namespace EP = Ecole::Presences;

// ------------------------------------------------------------ without database

TEST(PresencesRegles, ThirteenConfigurationsOfTheListCaptionAndControls) {
  // One row per service and mode. The ten flags are read in the order of the comment inside, and
  // `vus` below must be filled in that same order, or a row would compare different controls.
  struct Cas {
    int service;
    const char* mode;
    const char* caption;
    // repas, jetable, laisserPasser, detail, heures, seulementRegularises, lecteurs, jourUnique, archive, montantJourResa
    std::array<bool, 10> visibles;
  };
  const Cas cas[] = {
      {1, nullptr, "Passages au restaurant", {1, 1, 1, 1, 1, 0, 1, 0, 1, 0}},
      {3, nullptr, "Passages au service accès", {0, 0, 1, 1, 1, 0, 1, 0, 1, 0}},
      {4, nullptr, "Passages à la réservation", {1, 0, 0, 1, 0, 1, 1, 0, 1, 0}},
      {4, "reservationsInutilisees", "Réservations non utilisées", {1, 0, 0, 1, 0, 1, 1, 0, 1, 1}},
      {4, "reservationsInutiliseesAjout", "Réservations non utilisées", {1, 0, 0, 0, 0, 0, 1, 1, 0, 1}},
      {5, nullptr, "Passages à la cafétéria", {0, 0, 1, 1, 1, 0, 1, 0, 1, 0}},
      {9, nullptr, "Passages au foyer", {0, 0, 1, 1, 1, 0, 1, 0, 1, 0}},
      {7, nullptr, "Passages photocopieur", {0, 0, 0, 0, 1, 0, 1, 0, 1, 0}},
      {1, "passagesManuels", "Passages régularisés au restaurant", {1, 1, 0, 1, 1, 0, 0, 0, 1, 0}},
      {5, "passagesManuels", "Passages régularisés à la cafétéria", {0, 0, 0, 1, 1, 0, 0, 0, 1, 0}},
      {1, "passagesForces", "Passages forcés au restaurant", {1, 1, 0, 1, 1, 0, 1, 0, 1, 0}},
      {1, "badgesOublies", "Passages \"Badge oublié\" au restaurant", {1, 1, 0, 1, 1, 0, 1, 0, 1, 0}},
      {1, "passagesSupprimes", "Passages supprimés au restaurant", {1, 1, 1, 0, 0, 0, 1, 0, 1, 0}},
      {4, "passagesSupprimes", "Passages supprimés à la réservation", {1, 0, 0, 0, 0, 1, 1, 0, 1, 0}},
  };
  for (const Cas& c : cas) {
    // A new state for each row, because AppliquerModeListe sets switches on the state it is given
    // and the previous row's would remain.
    EtatListe e;
    e.service = c.service;
    if (c.mode) EXPECT_TRUE(AppliquerModeListe(e, U(c.mode)));
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(CaptionListe(e), U(c.caption));
    const AffichageListe a = AffichageDe(e);
    const std::array<bool, 10> vus{a.repas,   a.jetable,   a.laisserPasser, a.detail,  a.heures,
                                   a.seulementRegularises, a.lecteurs, a.jourUnique, a.archive, a.montantJourResa};
    EXPECT_EQ(vus, c.visibles);
  }
  EtatListe e;
  // "quotient" is a mode of the summary; the list refuses a name it does not know by returning
  // false.
  EXPECT_FALSE(AppliquerModeListe(e, U("quotient")));
  e.badgesOublies = true;
  // For forgotten badges the disposable-badge box is shown but starts unticked.
  EXPECT_TRUE(AffichageDe(e).jetableDecoche);
  e = EtatListe{};
  e.supprimes = true;
  EXPECT_TRUE(AffichageDe(e).periodeSuppression);
  EXPECT_TRUE(AffichageDe(e).detailForce);
  e = EtatListe{};
  // Sets the two switches by hand, without a mode name, to show that the recording options follow
  // from the state.
  e.enregistrerPassagesResa = e.resaNonUtilisees = true;
  e.service = 4;
  EXPECT_TRUE(AffichageDe(e).optionsEnregistrement);
  // Compares the order as well as the content: the reservation service comes last, and 6, which
  // stands for every service at once, is not offered.
  EXPECT_EQ(ServicesSupprimes(), (QList<int>{1, 3, 5, 9, 7, 4}));
}

// The two arguments add one sort each to the seven basic ones: the first the bracket, the second
// the deletion date. With both there are 7 + 1 + 1 = 9, the bracket at index 7 and the deletion
// date at 8.
TEST(PresencesRegles, SortsAndDateField) {
  const QList<Tri> tris = TrisListe(true, true);
  ASSERT_EQ(tris.size(), 9);
  EXPECT_EQ(tris[7], (Tri{U("Tranche"), U("12,2,3,8,9")}));
  EXPECT_EQ(tris[8].first, U("Date de suppression"));
  EXPECT_EQ(TrisListe(false, false).size(), 7);
  EtatListe e;
  e.supprimes = true;
  // The second argument asks for the deletion date. Without it a deleted list filters on the
  // ordinary period, and for the reservation service on the date of the reserved meal.
  EXPECT_EQ(ChampDateListe(e, true).libelle, U("Date de suppression"));
  EXPECT_EQ(ChampDateListe(e, false).libelle, U("Période"));
  e.service = 4;
  EXPECT_EQ(ChampDateListe(e, false).champ, U("p.date_repas_resa"));
  EXPECT_EQ(ChampDateListe(e, false).libelle, U("Période réservation"));
}

// CalculerChamps works out the reader, name and badge shown on a line from plain values, so its
// cases need no dataset.
TEST(PresencesRegles, CalculatedFieldsOfALine) {
  struct Cas {
    int typePassage, typeBadge, fct;
    bool details;
    const char *lecteur, *nom, *badge;
  };
  // Passage types 1 and 2 replace the reader's name with a fixed text; otherwise the name is shown
  // on detailed lines and left blank on grouped ones. Badge type 1 hides the holder's name but
  // keeps the number. Badge type 2 hides both, except on a detailed line with function 3: there
  // "PRESA" and "12" stay, while the same values on a grouped line give "Laisser passer" and no
  // number.
  const Cas cas[] = {
      {1, 0, 0, true, "Régularisé", "PRESA", "12"},
      {2, 0, 0, true, "lecteur secours", "PRESA", "12"},
      {0, 0, 0, true, "Self entrée", "PRESA", "12"},
      {0, 0, 0, false, "", "PRESA", "12"},
      {0, 1, 0, true, "Self entrée", "\"Badge jetable\"", "12"},
      {0, 2, 2, true, "Self entrée", "\"Laisser passer\"", ""},
      {0, 2, 3, true, "Self entrée", "PRESA", "12"},
      {0, 2, 3, false, "", "\"Laisser passer\"", ""},
  };
  for (const Cas& c : cas) {
    const ChampsCalcules r = CalculerChamps(c.typePassage, c.typeBadge, c.fct, U("PRESA"), U("12"), U("Self entrée"), c.details);
    EXPECT_EQ(r.lecteur, U(c.lecteur));
    EXPECT_EQ(r.nomDes, U(c.nom));
    EXPECT_EQ(r.badgeDes, U(c.badge));
  }
}

// The switches are piled up on one choice without a reset, which shows their precedence: the aid
// template gives way to the deleted one, and that one to the reservation-day details.
TEST(PresencesRegles, TemplateAndVariablesOfTheList) {
  ChoixListe c;
  EXPECT_EQ(ModeleListe(c), ModelesListe::ListePresences);
  c.aideParPassage = true;
  EXPECT_EQ(ModeleListe(c), ModelesListe::Aide);
  c.etat.supprimes = true;
  EXPECT_EQ(ModeleListe(c), ModelesListe::Deleted);
  c.jourDeResa = true;
  EXPECT_EQ(ModeleListe(c), ModelesListe::ResaNotUsedDetails);
  // Starts again from the defaults, since the reservation-day switch set above would still win.
  c = ChoixListe{};
  c.etat.service = 7;
  EXPECT_EQ(ModeleListe(c), ModelesListe::Photocopie);

  c = ChoixListe{};
  c.etat.service = 4;
  c.details = false;
  // An index into the sorts: 1 is the second one, which appears as "Badge" in the variables.
  c.tri = 1;
  c.qf = true;
  c.bornesMin = 2;
  c.bornesMax = 5;
  c.libelleEtablissements = U("Etablissements : Tous");
  c.libellePeriode = U("Période du 01/06/2024 au 30/06/2024");
  const VariablesListe v = VariablesDeListe(c);
  EXPECT_FALSE(v.Cafeteria);
  EXPECT_EQ(v.Tri, U("Badge"));
  EXPECT_EQ(v.Title, U("Passages à la réservation"));
  EXPECT_EQ(v.Service, 4);
  // `cumul` is the opposite of `details`: true for grouped lines.
  EXPECT_TRUE(v.cumul);
  EXPECT_EQ(v.LabelDateCaption, U("Date repas réservé"));
  // The reservation service prints the reserved meal's date and no hour, so the hour's heading is
  // empty; service 9 below has one.
  EXPECT_EQ(v.LabelHeureCaption, QString());
  EXPECT_EQ(v.QF, 1);
  // The text is built line by line, each ended by CR LF: the heading, the establishments, the
  // bounds 2 and 5 joined on one line, and the period last.
  EXPECT_EQ(v.Selections, U("Sélections\r\nEtablissements : Tous\r\nNbr passages par individu >= 2 - Nbr passages <= 5\r\n"
                            "Période du 01/06/2024 au 30/06/2024\r\n"));
  // The establishment text is still set at this point; with an individual chosen, his line
  // directly follows the heading.
  c.individu = 12;
  c.nomIndividu = U("PRESA Anne");
  c.etat.service = 9;
  c.details = true;
  const VariablesListe w = VariablesDeListe(c);
  EXPECT_TRUE(w.Cafeteria);
  EXPECT_FALSE(w.cumul);
  EXPECT_EQ(w.LabelHeureCaption, U("Heure"));
  EXPECT_TRUE(w.Selections.startsWith(U("Sélections\r\nIndividu: PRESA Anne\r\n")));
  EXPECT_TRUE(w.Selections.contains(U("Avec badges \"laisser passer\"\r\n")));
  // Both badge boxes are on by default, but service 9 has no disposable-badge box, so that line is
  // left out while the pass badges are mentioned.
  EXPECT_FALSE(w.Selections.contains(U("Avec badges jetables")));
}

// Reads the text of the conditions without running it. The lambda turns three restrictions on
// together and leaves the disposable badges out, so each service shows which of these it accepts.
TEST(PresencesRegles, ServiceAndBadgeConditionsOfTheList) {
  auto where = [](int service, bool switches) {
    ChoixListe c;
    c.etat.service = service;
    c.etat.resaNonUtilisees = c.etat.badgesOublies = switches;
    c.repasSansReservation = switches;
    c.jetable = false;
    Requete r;
    return RequeteSource(c, SourceTranche::Individu, r);
  };
  // Service 6 stands for all services: no condition on the service may appear.
  EXPECT_FALSE(where(6, false).contains(U("p.service=")));
  EXPECT_TRUE(where(1, false).contains(U(" and p.service=1")));
  // For the cafeteria and the foyer these conditions must be missing even though the switches ask
  // for them.
  for (int service : {5, 9}) {
    const QString q = where(service, true);
    EXPECT_FALSE(q.contains(U("TYPEBADGE <> 1"))) << service;
    EXPECT_FALSE(q.contains(U("FCT_BADGE>"))) << service;
    EXPECT_FALSE(q.contains(U("p2.reservation is null"))) << service;
    EXPECT_FALSE(q.contains(U("BADGE_OUBLI = 1"))) << service;
    EXPECT_FALSE(q.contains(U("p.reservation is null"))) << service;
  }
  // The counterpart for the restaurant: the same switches do produce the conditions, so their
  // absence above is not due to a misspelt text.
  const QString q = where(1, true);
  for (const char* t : {" p.TYPEBADGE <> 1 ", "p2.reservation is null", "p.BADGE_OUBLI = 1", "p.reservation is null"})
    EXPECT_TRUE(q.contains(U(t))) << t;
}

TEST(PresencesRegles, BracketColumnsAndTariffKinds) {
  // With false, a number becomes the letter of that rank, with or without its prefix: TRANCHE_3
  // and 3 give C, TRANCHE_10 gives J, TRANCHE_12 gives L. With true, the first character after the
  // prefix is taken as it is, so TRANCHE_12 gives 1. Letters and BASE pass through unchanged.
  const std::tuple<const char*, bool, const char*> cas[] = {
      {"TRANCHE_3", false, "C"},  {"3", false, "C"},      {"TRANCHE_10", false, "J"}, {"TRANCHE_B", false, "B"},
      {"TRANCHE_12", false, "L"}, {"BASE", false, "BASE"}, {"TRANCHE_B", true, "B"},  {"TRANCHE_3", true, "3"},
      {"TRANCHE_12", true, "1"},  {"A", true, "A"},
  };
  for (const auto& [designation, un, colonne] : cas)
    EXPECT_EQ(ColonneTranche(U(designation), un), U(colonne)) << designation << un;
  // A regime with one kind of tariff gets its name. With both kinds, or with none, the text is
  // empty, since neither word would be right.
  EXPECT_EQ(FTDe({1}), U("Forfait"));
  EXPECT_EQ(FTDe({2}), U("Ticket"));
  EXPECT_EQ(FTDe({1, 2}), QString());
  EXPECT_EQ(FTDe({}), QString());
}

TEST(PresencesRegles, SummaryModesCaptionsAndControls) {
  // One row per service and mode; the seven flags are compared with the fields of AffichageBilan
  // one by one, so a failure names the control.
  struct Cas {
    int service;
    const char* mode;
    const char* caption;
    bool jetable, laisserPasser, heures, sousTotaux, tranches, divisions, ancienne;
  };
  const Cas cas[] = {
      {1, nullptr, "Bilan présences au restaurant", 1, 1, 1, 1, 1, 0, 0},
      {4, nullptr, "Bilan présences à la réservation", 0, 1, 1, 1, 1, 0, 0},
      {5, nullptr, "Bilan présences à la cafétéria", 0, 0, 1, 1, 1, 0, 0},
      {9, nullptr, "Bilan présences au foyer", 0, 0, 1, 1, 1, 0, 0},
      {1, "quotient", "Bilan présences au restaurant par quotient familial", 0, 0, 0, 1, 1, 0, 1},
      {1, "quotientRegime", "Bilan présences au restaurant par quotient familial", 0, 0, 0, 1, 0, 0, 1},
      {1, "aidesNonConsommees", "Bilan des réservations non consommées par quotient familial", 0, 0, 0, 0, 0, 1, 0},
  };
  for (const Cas& c : cas) {
    EtatBilan e;
    e.service = c.service;
    if (c.mode) EXPECT_TRUE(AppliquerModeBilan(e, U(c.mode)));
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(CaptionBilan(e), U(c.caption));
    // All three conditions are given as true, so a control that is missing here is hidden by the
    // service or the mode.
    const AffichageBilan a = AffichageDe(e, true, true, true);
    EXPECT_EQ(a.jetable, c.jetable);
    EXPECT_EQ(a.laisserPasser, c.laisserPasser);
    EXPECT_EQ(a.heures, c.heures);
    EXPECT_EQ(a.sousTotauxJour, c.sousTotaux);
    EXPECT_EQ(a.tranches, c.tranches);
    EXPECT_EQ(a.divisions, c.divisions);
    EXPECT_EQ(a.ancienneMethode, c.ancienne);
  }
  EtatBilan e;
  AppliquerModeBilan(e, U("aidesNonConsommees"));
  // Turning off the second argument alone hides the divisions in the one mode that shows them.
  EXPECT_FALSE(AffichageDe(e, true, false, true).divisions);
  // The threshold lies between 2 and 3: the sort by establishment appears from 3.
  EXPECT_FALSE(TriEtablissementVisible(2));
  EXPECT_TRUE(TriEtablissementVisible(3));
}

// ------------------------------------------------------------ on the school

class PresencesTest : public SchoolDbTest {
protected:
  // The order matters: the rows are added, the connection takes over the test database, it becomes
  // the global one, and the dataset is bound to it last. The French locale is needed for amounts
  // written with a comma, such as "2,40" in the letter variables.
  void SetUp() override {
    SchoolDbTest::SetUp();
    EP::Ajouter(*db);
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
    BindToGlobalConnection(ds);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  }
  // Undoes the set-up in reverse: the dataset is closed while its connection still lives, the
  // global pointer is cleared before the connection closes, and the base class goes last.
  void TearDown() override {
    ds.Close();
    SetGlobalConnection(nullptr);
    sql.Close();
    SchoolDbTest::TearDown();
  }
  // June 2024 holds the fixture's passages. Everything else keeps its default, so a test sets just
  // what it is about.
  static ChoixListe juin(int service = 1) {
    ChoixListe c;
    c.etat.service = service;
    c.periode = {QDate(2024, 6, 1), QDate(2024, 6, 30)};
    return c;
  }
  // Puts the statement on the shared dataset and opens it. The caller closes it before the next
  // use.
  void ouvrir(const Requete& r) {
    r.Appliquer(ds);
    ds.Open();
  }
  // The values of a column over the rows of the statement.
  QSet<QString> colonne(const Requete& r, const char* champ) {
    // Gathers the values in a set, so neither order nor repetition is checked. Tests that care
    // about the number of lines loop over the dataset themselves.
    ouvrir(r);
    QSet<QString> v;
    for (ds.First(); !ds.Eof(); ds.Next()) v.insert(ds.FieldByName(U(champ)).AsString());
    ds.Close();
    return v;
  }
  // Written as text because `colonne` reads its values as text.
  static QSet<QString> ids(std::initializer_list<int> l) {
    QSet<QString> s;
    for (int i : l) s.insert(QString::number(i));
    return s;
  }
  SqlConnection sql;
  TZylClientDataSet ds;
};

// Compares the exact passages each mode lists, so one too many fails as well as one missing.
TEST_F(PresencesTest, EachModeListsItsPassages) {
  ChoixListe c = juin();
  // Twelve passages: the forced, manual and forgotten-badge ones belong to the plain list too,
  // while the deleted one and those of other services do not. SummaryBadgesAndEstablishments finds
  // the same 12.
  EXPECT_EQ(colonne(RequeteListe(c), "IDPASSAGE"),
            ids({EP::PassageAnneTranche3, EP::PassageAnneNombre3, EP::PassageBenoitTranche10, EP::PassageBenoitTrancheB,
                 EP::PassageBenoitTranche12, EP::PassageForce, EP::PassageManuel, EP::PassageJetable,
                 EP::PassageLaisserPasser, EP::PassageConsommantResa, EP::PassageBadgeOublie, EP::PassageChloe}));
  // Without the disposable nor the pass badges.
  c.jetable = c.laisserPasser = false;
  EXPECT_FALSE(colonne(RequeteListe(c), "IDPASSAGE").contains(QString::number(EP::PassageJetable)));
  EXPECT_FALSE(colonne(RequeteListe(c), "IDPASSAGE").contains(QString::number(EP::PassageLaisserPasser)));

  struct Cas {
    const char* mode;
    int service;
    QSet<QString> attendus;
  };
  const Cas cas[] = {
      {"passagesManuels", 1, ids({EP::PassageManuel})},
      {"passagesForces", 1, ids({EP::PassageForce})},
      {"badgesOublies", 1, ids({EP::PassageBadgeOublie})},
      {"passagesSupprimes", 1, ids({EP::PassageSupprime})},
      {nullptr, 3, ids({EP::PassageAcces})},
      {nullptr, 5, ids({EP::PassageCafeteria})},
      {nullptr, 9, ids({EP::PassageFoyer})},
      {nullptr, 7, ids({EP::PassagePhotocopie})},
  };
  for (const Cas& k : cas) {
    // A new choice for each case, so a mode's switches do not carry over to the next one.
    ChoixListe m = juin(k.service);
    if (k.mode) AppliquerModeListe(m.etat, U(k.mode));
    // The cafeteria's disposable badge stays without the box.
    m.jetable = k.service != 5;
    EXPECT_EQ(colonne(RequeteListe(m), "IDPASSAGE"), k.attendus) << (k.mode ? k.mode : "") << k.service;
  }
  // Every service at once: nothing restricts the service.
  const QSet<QString> tous = colonne(RequeteListe(juin(6)), "IDPASSAGE");
  // Looks for four known passages of different services instead of comparing the whole set, as the
  // school's own passages may be listed too.
  for (int id : {EP::PassageAcces, EP::PassageFoyer, EP::PassagePhotocopie, EP::PassageAnneTranche3})
    EXPECT_TRUE(tous.contains(QString::number(id))) << id;

  // The photocopier's copies.
  ouvrir(RequeteListe(juin(7)));
  ASSERT_FALSE(ds.Eof());
  // Free and paid copies are separate columns, 5 and 3, with one amount of 0.30 for the line.
  EXPECT_EQ(ds.FieldByName(U("NOMBREGRATUIT")).AsInteger(), 5);
  EXPECT_EQ(ds.FieldByName(U("NOMBREPAYANT")).AsInteger(), 3);
  EXPECT_EQ(ds.FieldByName(U("MONTANT")).AsMoney(), Money::fromString(U("0.30")));
  ds.Close();
}

// With `dateSuppression` the period is compared with the moment of deletion. The fixture's passage
// was deleted on 5 June at 10:00, so a period of that single day has to include its hours and not
// just midnight.
TEST_F(PresencesTest, DeletedPassagesByTheirDeletionDay) {
  ChoixListe c = juin();
  AppliquerModeListe(c.etat, U("passagesSupprimes"));
  c.dateSuppression = true;
  c.periode = {QDate(2024, 6, 5), QDate(2024, 6, 5)};
  // The deletion date is the last sort when it is offered: 7 + 1 = 8 sorts without brackets, so
  // index 7. Taking it from the size keeps the test right if a sort is added before it.
  c.tri = TrisListe(false, true).size() - 1;
  ouvrir(RequeteListe(c));
  ASSERT_EQ(ds.RecordCount(), 1);
  EXPECT_EQ(ds.FieldByName(U("JOUR_HEURE_DELETE")).AsDateTime().toQDateTime(), QDateTime(QDate(2024, 6, 5), QTime(10, 0)));
  ds.Close();
  // Same switches on another day: nothing may come back.
  c.periode = {QDate(2024, 6, 3), QDate(2024, 6, 3)};
  EXPECT_TRUE(colonne(RequeteListe(c), "IDPASSAGE").isEmpty());
}

// The recent list reads the ticket table. One ticket is moved to today, while the fixture's
// passages stay in June 2024, outside the period, so the line found can come from the ticket
// alone.
TEST_F(PresencesTest, RecentForgottenBadgesComeFromTheirTickets) {
  const QDate aujourdhui = QDate::currentDate();
  exec(U("update BADGE_OUBLI_PASSAGE set JOURHEURE_PASSAGE = ? where NUM = 511000"),
       {QDateTime(aujourdhui, QTime(12, 10))});
  ChoixListe c;
  AppliquerModeListe(c.etat, U("badgesOublies"));
  c.badgesOubliesRecents = true;
  // Begins the day before, so that the ticket of today at 12:10 lies within the period and not at
  // its start.
  c.periode = {aujourdhui.addDays(-1), aujourdhui};
  EXPECT_EQ(colonne(RequeteListe(c), "NOM"), QSet<QString>{U("PRESC")});
  // The grouped form counts the tickets of each individual: one here.
  c.details = false;
  EXPECT_EQ(colonne(RequeteListe(c), "NOMBRE"), QSet<QString>{U("1")});
}

TEST_F(PresencesTest, UnusedReservationsOfADay) {
  ChoixListe c;
  c.etat.service = 4;
  // The service is set before the mode, as the menu does; this mode applies to the reservation
  // service.
  AppliquerModeListe(c.etat, U("reservationsInutilisees"));
  c.periode = {QDate(2024, 6, 10), QDate(2024, 6, 10)};
  const QSet<QString> toutes = ids({EP::ResaTicketZero, EP::ResaForfaitZero, EP::ResaAide, EP::ResaSansPrestation,
                                    EP::ResaSansPorteMonnaie});
  EXPECT_EQ(colonne(RequeteListe(c), "IDPASSAGE"), toutes);
  // The recording mode is applied on top of the first one and has to list the same five
  // reservations by default.
  AppliquerModeListe(c.etat, U("reservationsInutiliseesAjout"));
  EXPECT_EQ(colonne(RequeteListe(c), "IDPASSAGE"), toutes);
  // Leaves out the reservations with a zero amount, one by ticket and one by flat rate: 5 - 2 = 3
  // remain.
  c.inclureResaAZero = false;
  EXPECT_EQ(colonne(RequeteListe(c), "IDPASSAGE"),
            ids({EP::ResaAide, EP::ResaSansPrestation, EP::ResaSansPorteMonnaie}));
}

TEST_F(PresencesTest, BracketUnionDropsIndividualsWithoutBracketFromTheGroupedList) {
  ChoixListe c = juin();
  // With both switches the statement joins two parts: passages that carry a bracket, and passages
  // that take the individual's own.
  c.qf = c.qfPassages = true;
  const QSet<QString> detail = colonne(RequeteListe(c), "NOM");
  EXPECT_TRUE(detail.contains(U("PRESC")));
  EXPECT_TRUE(detail.contains(U("PRESA")));
  // PRESC has no bracket in either part. The detailed list keeps her, the grouped one drops her.
  c.details = false;
  const QSet<QString> groupe = colonne(RequeteListe(c), "NOM");
  EXPECT_EQ(groupe, (QSet<QString>{U("PRESA"), U("PRESB")}));
  // The brackets each part joins: the passage's own, else the individual's.
  ouvrir(RequeteListe(c));
  // Adds up NOMBRE per name and bracket, because one bracket can take several lines, for instance
  // one per regime.
  QMap<QString, int> parTranche;
  for (ds.First(); !ds.Eof(); ds.Next())
    parTranche[ds.FieldByName(U("NOM")).AsString() + U("/") + ds.FieldByName(U("QF")).AsString()] +=
        ds.FieldByName(U("NOMBRE")).AsInteger();
  ds.Close();
  EXPECT_EQ(parTranche.value(U("PRESA/T3")), 2);  // TRANCHE_3 and the forced one
  EXPECT_EQ(parTranche.value(U("PRESA/N3")), 1);
  EXPECT_EQ(parTranche.value(U("PRESB/TB")), 3);  // two of the passage, one of his own bracket
  // A bracket list restricts each part on its own field.
  c.tranches = {{EP::TrancheB}, false, true};
  EXPECT_EQ(colonne(RequeteListe(c), "NOM"), QSet<QString>{U("PRESB")});
}

// The detailed list's total is the sum of NOMBRE: a passage written without
// a number (the readers', the manual and the regularised passages leave it
// empty) counts one. The school's restaurant passages of January and
// February 2025 carry none.
TEST_F(PresencesTest, DetailedListCountsEveryPassage) {
  // Starts from the June choice and then moves the period to the months whose passages carry no
  // number.
  ChoixListe c = juin();
  c.periode = {QDate(2025, 1, 1), QDate(2025, 2, 28)};
  // The expected number is counted directly in the table, with the rule of the list: accepted
  // passages, and refused ones that were forced.
  const int attendus = scalar(U("select count(*) from PASSAGE where SERVICE = 1 and (REFUS = 0 or FORCED = 1) and "
                                "JOUR between '2025-01-01' and '2025-02-28'")).toInt();
  ASSERT_GT(attendus, 0);
  // Without a single empty number in these months the test would prove nothing, so their presence
  // is required first.
  ASSERT_GT(scalar(U("select count(*) from PASSAGE where SERVICE = 1 and NOMBRE is null and JOUR between "
                     "'2025-01-01' and '2025-02-28'")).toInt(), 0);
  // Runs twice: on the live passages, then on copies in the table of deleted ones, where the same
  // number is expected.
  for (bool supprimes : {false, true}) {
    c.etat.supprimes = supprimes;
    // The copies are marked as deleted on 1 March 2025, after the period. They are found all the
    // same because `dateSuppression` is off and the period applies to the day of the passage.
    // Refused rows are copied as well and must be left out by the list.
    if (supprimes)
      exec(U("insert into PASSAGE_DELETED (ID, JOUR, HEURE, BADGE, SERVICE, PRESTATION, MONTANT, INDIVIDU, REFUS, "
             "IDREPAS, TYPEBADGE, TYPE_PASSAGE, FORCED, LECTEUR, REGIME, NOMBRE, JOUR_HEURE_DELETE) select ID, JOUR, "
             "HEURE, BADGE, SERVICE, PRESTATION, MONTANT, INDIVIDU, REFUS, IDREPAS, TYPEBADGE, TYPE_PASSAGE, FORCED, "
             "LECTEUR, REGIME, NOMBRE, timestamp '2025-03-01 10:00:00' from PASSAGE where SERVICE = 1 and JOUR "
             "between '2025-01-01' and '2025-02-28'"));
    ouvrir(RequeteListe(c));
    // Counts the lines and the sum separately: a passage whose number came through empty would
    // still be a line but would leave the total too small.
    int lignes = 0, total = 0;
    for (ds.First(); !ds.Eof(); ds.Next()) {
      ++lignes;
      total += ds.FieldByName(U("NOMBRE")).AsInteger();
    }
    ds.Close();
    EXPECT_EQ(lignes, attendus) << supprimes;
    EXPECT_EQ(total, attendus) << supprimes;
  }
}

// The grouped list with brackets on the passages: one line per individual,
// bracket and regime, whichever part found the bracket. David's two lunches
// (one carrying TRANCHE_10, one without bracket, his own being TRANCHE_10)
// are one line of 2: not two lines, nor, being alike, one line of 1.
TEST_F(PresencesTest, GroupedListWithBracketsOnPassagesCountsEachPassage) {
  // The first lunch carries bracket 511002 itself, so it falls in the part that reads the
  // passage's bracket.
  exec(U("insert into PASSAGE (ID, JOUR, HEURE, BADGE, SERVICE, PRESTATION, MONTANT, INDIVIDU, REFUS, IDREPAS, "
         "TYPEBADGE, TYPE_PASSAGE, FORCED, LECTEUR, REGIME, QUOTIENT_FAMILIAL, NOMBRE) values (511040, '2024-06-17', "
         "'1899-12-30 12:00:00', 511003, 1, 511000, 3.50, 511003, 0, 2, 0, 0, 0, 1, 511001, 511002, 1)"));
  // The second lunch names no bracket, so it falls in the part that uses the individual's.
  // Individual, meal, regime and amount are the same as in the first.
  exec(U("insert into PASSAGE (ID, JOUR, HEURE, BADGE, SERVICE, PRESTATION, MONTANT, INDIVIDU, REFUS, IDREPAS, "
         "TYPEBADGE, TYPE_PASSAGE, FORCED, LECTEUR, REGIME, NOMBRE) values (511041, '2024-06-18', "
         "'1899-12-30 12:00:00', 511003, 1, 511000, 3.50, 511003, 0, 2, 0, 0, 0, 1, 511001, 1)"));
  ChoixListe c = juin();
  c.qf = c.qfPassages = true;
  c.details = false;
  ouvrir(RequeteListe(c));
  // Each line is written as name/bracket/regime/number/amount, so that a wrong grouping shows
  // which value split or merged it.
  QStringList lignes;
  for (ds.First(); !ds.Eof(); ds.Next())
    lignes << ds.FieldByName(U("NOM")).AsString() + U("/") + ds.FieldByName(U("QF")).AsString() + U("/") +
                  ds.FieldByName(U("REGIME")).AsString() + U("/") + ds.FieldByName(U("NOMBRE")).AsString() + U("/") +
                  ds.FieldByName(U("MONTANT")).AsMoney().toFixed(2);
  ds.Close();
  // The lines are sorted so that the comparison does not depend on the order chosen by the list.
  lignes.sort();
  // Benoît's lunch without regime recorded is a line of its own (the regime
  // shown is the passage's).
  EXPECT_EQ(lignes, (QStringList{U("PRESA/N3/MIXTE QF/1/0.00"), U("PRESA/T3/MIXTE QF/2/0.00"),
                                 U("PRESB/T10/TICKET QF/1/0.00"), U("PRESB/T12/TICKET QF/1/0.00"), U("PRESB/TB//1/0.00"),
                                 U("PRESB/TB/TICKET QF/2/0.00"), U("PRESD/T10/TICKET QF/2/7.00")}));
  // The bounds count the passages of both parts.
  c.bornesMin = 2;
  // David has one passage in each part, so he reaches the minimum of 2 only if the bound is
  // applied after the parts are added together.
  EXPECT_EQ(colonne(RequeteListe(c), "NOM"), (QSet<QString>{U("PRESA"), U("PRESB"), U("PRESD")}));
}

// Two pupils of one name and first name, in one division, regime and
// bracket, without badge: one manual lunch for the first, two for the
// second, and one forgotten-badge ticket for the first, two for the second.
// Each grouped list gives each of them his own line (1 and 2, not one of 3).
TEST_F(PresencesTest, GroupedListsKeepHomonymsApart) {
  // The two rows differ in nothing but their ID, the one value that can keep them apart in a
  // grouping.
  for (int id : {511950, 511951})
    exec(U("insert into INDIVIDU (ID, NOM, PRENOM, BADGE, MODELEBADGE, DIVISION, REGIME, STATUT, ETABLISSEMENT, SEXE, "
           "QUOTIENT_FAMILIAL) values (?, 'HOMONYME', 'Léa', null, 0, ?, ?, 1, 1, 2, ?)"),
         {id, EP::Division, EP::RegimeTicket, EP::Tranche10});
  int passage = 511950;
  // The second pupil appears twice, so the rows are 511950 for the first and 511951 and 511952 for
  // the second. The same number serves for the passage and the ticket, which are in different
  // tables.
  for (int id : {511950, 511951, 511951}) {
    exec(U("insert into PASSAGE (ID, JOUR, HEURE, BADGE, SERVICE, PRESTATION, MONTANT, INDIVIDU, REFUS, IDREPAS, "
           "TYPEBADGE, TYPE_PASSAGE, FORCED, LECTEUR, REGIME, QUOTIENT_FAMILIAL, NOMBRE) values (?, '2024-06-20', "
           "'1899-12-30 12:00:00', null, 1, ?, 3.50, ?, 0, 2, 0, 1, 0, null, ?, ?, 1)"),
         {passage, EP::Prestation, id, EP::RegimeTicket, EP::Tranche10});
    exec(U("insert into BADGE_OUBLI_PASSAGE (NUM, INDIVIDU, BADGE, JOURHEURE_CREATE, N_TICKET_PRINTED, "
           "JOURHEURE_PASSAGE) values (?, ?, null, '2024-06-20 08:00:00', 1, '2024-06-20 12:00:00')"),
         {passage, id});
    ++passage;
  }
  struct Cas {
    const char* liste;
    bool qf, qfPassages, oubliesRecents;
  };
  // The four ways a grouped list can be built; each groups in its own statement and has to keep
  // the individual in it.
  const Cas cas[] = {
      {"grouped list", false, false, false},
      {"grouped list, the individual's bracket", true, false, false},
      {"grouped list, brackets on the passages", true, true, false},
      {"recent forgotten badges", false, false, true},
  };
  for (const Cas& k : cas) {
    ChoixListe c = juin();
    c.details = false;
    c.qf = k.qf;
    c.qfPassages = k.qfPassages;
    if (k.oubliesRecents) {
      // This case reads the tickets of 20 June instead of the passages, within the same June
      // period.
      AppliquerModeListe(c.etat, U("badgesOublies"));
      c.badgesOubliesRecents = true;
    }
    ouvrir(RequeteListe(c));
    QStringList nombres;
    for (ds.First(); !ds.Eof(); ds.Next())
      if (ds.FieldByName(U("NOM")).AsString() == U("HOMONYME")) nombres << ds.FieldByName(U("NOMBRE")).AsString();
    ds.Close();
    // Sorted, the right result is "1" and "2". Grouping by name would give a single "3".
    nombres.sort();
    EXPECT_EQ(nombres, (QStringList{U("1"), U("2")})) << k.liste;
  }
}

// The bounds apply to the number of passages of a grouped line, and both ends are included.
TEST_F(PresencesTest, CountBoundsOfTheGroupedList) {
  struct Cas {
    int min, max;
    QSet<QString> badges;
  };
  // A maximum of 0 means no upper bound: 3 with 0 still finds Anne and Benoît. The cases place
  // Anne at 3 (in 2-5 but not in 4-5), Chloé at 2 (in 2-5 and 0-2) and Benoît at 4 or 5. Numbers
  // 511900 and 511901 have at most 2 and appear in the low range.
  const Cas cas[] = {
      {2, 5, ids({EP::Anne, EP::Benoit, EP::Chloe})},
      {3, 0, ids({EP::Anne, EP::Benoit})},
      {0, 2, ids({EP::Chloe, 511900, 511901})},
      {4, 5, ids({EP::Benoit})},
  };
  for (const Cas& k : cas) {
    ChoixListe c = juin();
    c.details = false;
    c.bornesMin = k.min;
    c.bornesMax = k.max;
    // The badge column can be compared with the individuals' IDs because in the fixture a pupil's
    // badge has the same number as the pupil.
    EXPECT_EQ(colonne(RequeteListe(c), "BADGE"), k.badges) << k.min << "-" << k.max;
  }
}

// Checks that the dataset fills its calculated fields by the rule tested without a database in
// CalculatedFieldsOfALine.
TEST_F(PresencesTest, DatasetCalculatedFieldsOnTheFixture) {
  ChoixListe c = juin();
  // The calculated fields are declared before opening, so they are already there when the rows are
  // read.
  DeclarerChampsListe(ds, c);
  ouvrir(RequeteListe(c));
  // Keyed by passage, so each expected line is found whatever the sort.
  QMap<int, QStringList> lignes;
  for (ds.First(); !ds.Eof(); ds.Next())
    lignes.insert(ds.FieldByName(U("IDPASSAGE")).AsInteger(),
                  {ds.FieldByName(U("lecteur")).AsString(), ds.FieldByName(U("NomDes")).AsString(),
                   ds.FieldByName(U("BadgeDes")).AsString()});
  // The deletion field can be read on an ordinary list too, where it is empty; a template naming
  // it does not fail.
  EXPECT_TRUE(ds.FieldByName(U("JOUR_HEURE_DELETE")).IsNull());
  ds.Close();
  // The manual passage has the fixed text instead of a reader. The disposable badge keeps its
  // number without a name, and the pass badge shows neither.
  EXPECT_EQ(lignes.value(EP::PassageManuel), (QStringList{U("Régularisé"), U("PRESB"), U("511001")}));
  EXPECT_EQ(lignes.value(EP::PassageJetable), (QStringList{U("Self entrée"), U("\"Badge jetable\""), U("511900")}));
  EXPECT_EQ(lignes.value(EP::PassageLaisserPasser), (QStringList{U("Self entrée"), U("\"Laisser passer\""), QString()}));
  EXPECT_EQ(lignes.value(EP::PassageBenoitTrancheB), (QStringList{U("Self sortie"), U("PRESB"), U("511001")}));
}

// Runs the summary twice on one dataset, first with the default grouping and then by establishment
// and day.
TEST_F(PresencesTest, SummaryBadgesAndEstablishments) {
  ChoixBilan c;
  c.periode = {QDate(2024, 6, 1), QDate(2024, 6, 30)};
  DeclarerChampsBilan(ds, c);
  ouvrir(RequeteBilan(c));
  QSet<QString> regimes, etablissements;
  int total = 0;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    regimes.insert(ds.FieldByName(U("regime")).AsString());
    etablissements.insert(ds.FieldByName(U("ETABLISSEMENT")).AsString());
    total += ds.FieldByName(U("NOMBRE")).AsInteger();
  }
  ds.Close();
  EXPECT_TRUE(regimes.contains(U("\"Badge jetable\"")));
  EXPECT_TRUE(regimes.contains(U("\"Laisser passer\"")));
  // Without the sort by establishment the column holds one space on all lines, so they form a
  // single group.
  EXPECT_EQ(etablissements, QSet<QString>{U(" ")});
  // The same 12 passages as the plain restaurant list for June, disposable and pass badges
  // included.
  EXPECT_EQ(total, 12);
  c.trierEtablissement = true;
  c.sousTotauxJour = true;
  // The declaration depends on the choice, so it is repeated while the dataset is closed. With day
  // subtotals, `jour` comes from the statement and is no longer a calculated field.
  DeclarerChampsBilan(ds, c);
  ouvrir(RequeteBilan(c));
  EXPECT_FALSE(ds.FieldByName(U("jour")).IsCalculated());
  QSet<QString> avec;
  for (ds.First(); !ds.Eof(); ds.Next()) avec.insert(ds.FieldByName(U("ETABLISSEMENT")).AsString());
  ds.Close();
  EXPECT_TRUE(avec.contains(U("Lycée Jean Moulin")));
}

// Fills the bracket and regime matrix from two statements, then compares it with the count per
// bracket and meal for the same passages.
TEST_F(PresencesTest, BracketRegimeMatrixAndNotConsumedReservations) {
  ChoixBilan c;
  AppliquerModeBilan(c.etat, U("quotientRegime"));
  c.jetable = c.laisserPasser = false;
  c.periode = {QDate(2024, 6, 1), QDate(2024, 6, 30)};
  c.regimes = {{EP::RegimeMixte, EP::RegimeTicket}, false, true};
  // Reads the tariff kinds of a regime for RemplirMatrice. It opens a dataset of its own, because
  // the shared one is being read through at that moment.
  auto ft = [](int regime) {
    TZylClientDataSet t;
    BindToGlobalConnection(t);
    t.OpenSQL(kSelectFT + QString::number(regime));
    QList<int> genres;
    for (t.First(); !t.Eof(); t.Next()) genres << t.Fields(0).AsInteger();
    return FTDe(genres);
  };
  auto matrice = [&](const Requete& r, bool unCaractere) {
    ouvrir(r);
    // Sorted by regime first, so the lines of one regime follow each other when RemplirMatrice
    // reads them.
    ds.SetIndexFieldNames(U("regime;qf"));
    ClientDataSet m;
    CreerMatrice(m);
    RemplirMatrice(ds, m, unCaractere, ft);
    ds.Close();
    // The sort is removed because the same dataset next receives statements with other columns.
    ds.SetIndexFieldNames(QString());
    QMap<QString, QString> lignes;
    for (m.First(); !m.Eof(); m.Next()) {
      QStringList t;
      // Writes just the columns that are not zero, after the tariff text and a colon, which keeps
      // the expected values short.
      for (const QString& f : {U("A"), U("B"), U("C"), U("J"), U("Aucun"), U("total")})
        if (m.FieldByName(f).AsInteger() != 0) t << f + U("=") + m.FieldByName(f).AsString();
      lignes.insert(m.FieldByName(U("regime")).AsString(), m.FieldByName(U("FT")).AsString() + U(":") + t.join(U(" ")));
    }
    return lignes;
  };
  const QMap<QString, QString> presences = matrice(RequeteBilanQuotientRegime(c), false);
  // C=3 adds the two passages of TRANCHE_3 and the one of bracket "3", which share a column. The
  // tariff text before the colon is empty, as for a regime without one single kind.
  EXPECT_EQ(presences.value(U("MIXTE QF")), U(":C=3 total=3"));
  // TRANCHE_B gives B=3 and TRANCHE_10 gives J=1. The lunch in TRANCHE_12 is counted under
  // `Aucun`, so 3 + 1 + 1 = 5 and the total still holds.
  EXPECT_EQ(presences.value(U("TICKET QF")), U("Ticket:B=3 J=1 Aucun=1 total=5"));

  // Applied to the state left by the previous mode, so this also shows that one summary mode can
  // follow another.
  AppliquerModeBilan(c.etat, U("aidesNonConsommees"));
  c.periode = {QDate(2024, 6, 10), QDate(2024, 6, 10)};
  // Here the column is named by the single character after the prefix, the second way of
  // ColonneTranche, so TRANCHE_B is still B.
  const QMap<QString, QString> resa = matrice(RequeteResaNonConsommees(c), true);
  EXPECT_EQ(resa.value(U("MIXTE QF")), U(":Aucun=2 total=2"));
  EXPECT_EQ(resa.value(U("TICKET QF")), U("Ticket:B=1 total=1"));

  // Per bracket and meal.
  ChoixBilan q;
  AppliquerModeBilan(q.etat, U("quotient"));
  q.jetable = q.laisserPasser = false;
  q.periode = {QDate(2024, 6, 1), QDate(2024, 6, 30)};
  // The same two regimes as the matrix, so that the totals can be compared.
  q.regimes = c.regimes;
  ouvrir(RequeteBilanQuotient(q));
  int total = 0;
  QStringList lignes;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    total += ds.FieldByName(U("NOMBRE")).AsInteger();
    lignes << ds.FieldByName(U("qf")).AsString() + U("|") + ds.FieldByName(U("REPAS")).AsString() + U("|") +
                  ds.FieldByName(U("NOMBRE")).AsString();
  }
  ds.Close();
  // 8 is the sum of the two matrix rows above, 3 + 5.
  EXPECT_EQ(total, 8);
  // One line per bracket and meal, whichever way the bracket was found:
  // Benoît's lunch without bracket of its own (his TRANCHE_B) counts with
  // his two lunches that carry TRANCHE_B.
  lignes.sort();
  // In this summary "3" and TRANCHE_3 remain separate lines, 1 and 2, where the matrix adds them
  // in column C.
  EXPECT_EQ(lignes, (QStringList{U("3|Midi|1"), U("TRANCHE_10|Midi|1"), U("TRANCHE_12|Midi|1"),
                                 U("TRANCHE_3|Midi|2"), U("TRANCHE_B|Midi|3")}));
}

// Turns the aid of each bracket into a variable named by its letter, for the template of the
// reservations not consumed.
TEST_F(PresencesTest, LetterVariablesFromTheBracketAids) {
  TZylClientDataSet t;
  BindToGlobalConnection(t);
  t.OpenSQL(U("select * from QUOTIENT_FAMILIAL_DISPLAY_AIDE "));
  // Pairs of bracket name and flat-rate aid, in the form VariablesDeBilan takes them; the rules
  // themselves read no table here.
  QList<QPair<QString, Money>> aides;
  for (t.First(); !t.Eof(); t.Next())
    aides.append({t.FieldByName(U("DESIGNATION")).AsString(), t.FieldByName(U("AIDE_FORFAIT")).AsMoney()});
  ChoixBilan c;
  AppliquerModeBilan(c.etat, U("aidesNonConsommees"));
  c.libellePeriode = U("Période du 10/06/2024 au 10/06/2024");
  c.libelleRepas = U("Repas : Midi");
  const VariablesBilan v = VariablesDeBilan(c, U("Bilan"), aides, Money::fromString(U("4.20")));
  QMap<QString, QString> lettres;
  for (const auto& [l, m] : v.lettres) lettres.insert(l, m);
  // Amounts are passed as text in the French form, with a comma, which depends on the locale set
  // in SetUp.
  EXPECT_EQ(lettres.value(U("A")), U("2,40"));
  EXPECT_EQ(lettres.value(U("B")), U("1,60"));
  EXPECT_EQ(lettres.value(U("C")), U("0,90"));
  // A letter without an aid gets no variable at all, not one with a zero amount.
  EXPECT_FALSE(lettres.contains(U("J")));
  EXPECT_EQ(v.periode, c.libellePeriode);
  EXPECT_EQ(v.repas, c.libelleRepas);
  EXPECT_EQ(v.tarif_base_ticket, Money::fromString(U("4.20")));
  EXPECT_EQ(v.Tri, U("Repas"));
  // The switch for the sort by establishment is passed as text, "0" when off.
  EXPECT_EQ(v.TriEtablissement, U("0"));
  // The period has its own variable, so it must not be repeated among the selections.
  EXPECT_FALSE(v.Selections.contains(U("Période")));
}

// Builds the statements of many combinations and has the server prepare them, which finds a wrong
// column, join or union without reading rows. The lists give 6 × 5 × 16 + 7 × 16 = 592 statements,
// the summaries 4 × 4 × 8 = 128, and the tariff query one more: 721.
TEST_F(PresencesTest, EveryVariantIsPreparedByTheServer) {
  QStringList requetes;
  for (int service : {1, 3, 4, 5, 6, 7, 9})
    for (const char* mode : {"", "passagesManuels", "passagesForces", "reservationsInutilisees",
                             "reservationsInutiliseesAjout", "badgesOublies", "passagesSupprimes"})
      for (int variante = 0; variante < 16; ++variante) {
        // The unused reservations are the reservation service's.
        if (QByteArray(mode).startsWith("reservations") && service != 4) continue;
        ChoixListe c = juin(service);
        AppliquerModeListe(c.etat, U(mode));
        // Each bit of `variante` drives several options at once. For example 5 (bits 1 and 4)
        // turns on brackets, details, disposable badges, the reservation day and the recent
        // forgotten badges, and leaves off the brackets on passages, the aid, the pass badges and
        // the deletion date.
        c.qf = variante & 1;
        c.qfPassages = variante & 2;
        c.details = variante & 4;
        c.aideParPassage = variante & 8;
        c.afficherPrestation = variante & 2;
        c.badgesOubliesRecents = variante & 4;
        c.jetable = variante & 1;
        c.laisserPasser = variante & 8;
        c.jourDeResa = variante & 1;
        c.dateSuppression = variante & 8;
        c.heures = {QTime(11, 0), QTime(14, 0)};
        // Goes through -1, 0 and 1 in turn, independently of the bits.
        c.repas = variante % 3 - 1;
        // The minimum of 2 goes with the grouped variants, those without bit 4, and the maximum is
        // set in both cases.
        c.bornesMin = variante & 4 ? 0 : 2;
        c.bornesMax = 5;
        // The remainder keeps the index within the sorts on offer, whose number changes with
        // brackets and deletion: with brackets alone there are 8, so variant 13 takes sort 5.
        c.tri = variante % TrisListe(c.qf, c.etat.supprimes).size();
        // An individual and the group conditions are alternatives, so each variant has one or the
        // other.
        if (variante & 8) {
          c.individu = EP::Anne;
        } else {
          c.conditionEtablissements = U("INDIVIDU.ETABLISSEMENT in (1,2)");
          c.conditionDivisions = U("INDIVIDU.DIVISION in (511000)");
          c.conditionRegimes = U("regime.id in (511000, 511001)");
          c.conditionStatuts = U("INDIVIDU.STATUT in (1)");
          c.tranches = {{EP::Tranche3}, true, true};
        }
        c.conditionLecteurs = U("p.lecteur in (1,2)");
        c.lecteursRestreints = variante & 2;
        c.conditionPrestations = U("p.prestation in (511000)");
        // Just the text is kept; the values given with the statement are not needed to prepare it.
        requetes << RequeteListe(c).sql;
      }
  for (int service : {1, 4, 5, 9})
    for (const char* mode : {"", "quotient", "quotientRegime", "aidesNonConsommees"})
      for (int variante = 0; variante < 8; ++variante) {
        ChoixBilan c;
        c.etat.service = service;
        AppliquerModeBilan(c.etat, U(mode));
        c.periode = {QDate(2024, 6, 1), QDate(2024, 6, 30)};
        c.heures = {QTime(11, 0), QTime(14, 0)};
        c.trierEtablissement = variante & 1;
        c.sousTotauxJour = variante & 2;
        c.boisson = variante & 4;
        c.sansTempo = variante & 1;
        c.jetable = variante & 2;
        c.laisserPasser = variante & 4;
        c.repas = variante % 3 - 1;
        // The three pages count as shown, since each of them has a restriction set further down.
        c.divisionsVisibles = c.tranchesVisibles = c.prestationsVisibles = true;
        if (variante & 4) {
          c.individu = EP::Anne;
        } else {
          c.conditionEtablissements = U("INDIVIDU.ETABLISSEMENT in (1,2)");
          c.regimes = {{EP::RegimeMixte}, true, true};
        }
        c.conditionStatuts = U("INDIVIDU.STATUT in (1)");
        c.conditionDivisions = U("INDIVIDU.DIVISION in (511000)");
        c.lecteurs = {{1, 2}, false, true};
        c.prestations = {{511000}, false, true};
        c.tranches = {{EP::TrancheB}, true, true};
        // The order decides between overlapping switches: a state with both quotient switches goes
        // to the matrix statement, and the reservations not consumed are tested before the matrix.
        if (c.etat.parQuotient && !c.etat.parQuotientRegime) requetes << RequeteBilanQuotient(c).sql;
        else if (c.etat.resaNonConsommees) requetes << RequeteResaNonConsommees(c).sql;
        else if (c.etat.parQuotientRegime) requetes << RequeteBilanQuotientRegime(c).sql;
        else requetes << RequeteBilan(c).sql;
      }
  // This statement ends where the regime's ID is expected, so one is appended to make it complete.
  requetes << kSelectFT + U("1");
  // The result lists the statements the server refused, so a failure prints them instead of a bare
  // count.
  EXPECT_EQ(PreparerRequetes(*db, requetes), QStringList());
}

}  // namespace
