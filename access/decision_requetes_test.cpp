// The statements a decision runs, counted on the attachment (never timed):
// each kind of decision runs a known number, prepares nothing new once
// every kind has run, and reads the settings once for the process.
#include "access/decision_test_support.h"
#include "platform/base/program_state.h"
#include "platform/db/attachment.h"
#include "platform/testing/qt_printers.h"
#include <functional>
#include <gtest/gtest.h>

namespace {

const DateTime Lundi = Fevrier(3, 12, 0);

struct Genre {
  const char* nom;
  std::function<void(TAllowAcces&)> regler;
  int code;
  int instructions;  // statements of one decision, settings already read
};
void PrintTo(const Genre& g, std::ostream* os) { *os << g.nom; }

std::function<void(TAllowAcces&)> lu(int numero, int lecteur, DateTime moment, TTypebadge type = BadgeClient,
                                     int fonction = 0) {
  return [=](TAllowAcces& a) {
    a.Badge->Numero = numero;
    a.Badge->TypeBadge = type;
    a.Badge->Fonction = quint8(fonction);
    a.SetLecteur(lecteur);
    a.SetDateHeure(moment);
  };
}

// The readers and rows every kind needs: a presence reader, the parking
// opened at its readers, a disposable badge, a reservation terminal.
const std::vector<const char*> Installation = {
    "insert into LECTEUR (ID, DESIGNATION, SERVICE, ENTREE, SAVE_PRESENCE) values (12210, 'Présence', 1, 1, 1)",
    "insert into PRESTATION_LECTEUR (ID, PRESTATION, LECTEUR) values (12210, 1, 12210)",
    "insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI, VENDREDI,"
    " SAMEDI, DIMANCHE) values (12260, 1, 902, 1, 902, 1, 1, 1, 1, 1, 1, 1)",
    "insert into HEURE_ACCES (ID, ACCES, HEURE_DEBUT, HEURE_FIN) values (12260, 12260, '1899-12-30 07:00:00',"
    " '1899-12-30 19:00:00')",
    "insert into PRESTATION_LECTEUR (ID, PRESTATION, LECTEUR) values (12260, 902, 4)",
    "insert into PRESTATION_LECTEUR (ID, PRESTATION, LECTEUR) values (12261, 902, 900)",
    "insert into BADGE_JETABLE_GESTION (BADGE, ACTIF) values (12270, 1)",
    "insert into BADGE_JETABLE_GESTION (BADGE, ACTIF) values (12273, 1)",
    "update SERVICE set ACTIF = 1 where ID = 4",
    "update REPAS set RESA_POSSIBLE = 1 where ID = 2",
    "insert into LECTEUR (ID, DESIGNATION, SERVICE, ENTREE, REPAS) values (12293, 'Borne', 4, 1, 2)",
    "insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, BADGE, SERVICE, PRESTATION, REFUS, FORCED, IDREPAS, TYPEBADGE,"
    " LECTEUR) values (12280, '2025-02-03', '1899-12-30 11:59:40', 3, 1003, 1, 1, 4, 0, 2, 0, 1)",
    RepasPayes,
};

// Every decision counts the check of what the connection keeps between
// passages (DECISION_GENERATION), made with the individual's read for a
// customer's badge once the connection's cache was checked (a badge nobody
// has reads him again after the check; the presence reader's first passage
// made the "<PRESENCE>" prestation, which moved the generation: his next
// passage is checked and read again too); an individual's, his lock (PASSAGE_VERROU)
// and, once it prices, his scholarship record (a holder's lines and the
// count of his aids of the quarter come with it; the aids are read when he
// has some), none written. His restaurant wallets, the scholarships paid on
// no service and whether he has regime periods this quarter are one read,
// his regime's flat-rate and ticket tariffs another (a regime change this
// quarter prices the flat rate apart, from its periods). The calendar's and
// the suspensions' counts come with the individual's row, the lunch's
// reservation with the day's count, the owners' rules from the
// connection's rules of the prestation.
const std::vector<Genre> Genres = {
    {"ticket", lu(1150, 1, Lundi), 0, 16},
    {"flat_rate", lu(1002, 1, Lundi), 0, 20},
    // BLANC Hugo changed regime this quarter: his flat rate is priced by each regime's tariffs.
    {"ticket_after_a_regime_change", lu(1900, 1, Lundi), 0, 19},
    {"unknown_badge", lu(123, 1, Lundi), 5, 3},
    {"wrong_hour", lu(1150, 1, Fevrier(3, 15, 0)), 4, 2},
    // ROBERT Jade's rule (and its tariff) ends at 13:30: her regime's own tariff prices the lunch.
    {"tariff_of_the_regime", lu(1007, 1, Fevrier(3, 13, 55)), 4, 3},
    {"presence_only", lu(1012, 12210, Lundi), 45, 8},
    {"parking_entry", lu(1902, 4, Lundi), 0, 4},
    {"disposable_badge", lu(12270, 1, Lundi, BadgeJetable), 0, 2},
    {"forcing", lu(0, 1, Lundi, BadgeTechnique, 3), 0, 21},
    {"reservation", lu(1150, 12293, Fevrier(3, 9, 0)), 0, 11},
};

class GenreDecisionTest : public DecisionTest, public ::testing::WithParamInterface<Genre> {};

TEST_P(GenreDecisionTest, RunsItsStatements) {
  const Genre& g = GetParam();
  semer(Installation);
  TAllowAccesGeneralParams::Instance(q);
  {
    // The same decision once before: what the connection keeps between
    // passages (readers, rules' tariffs, prestations, meals) is then read.
    TAllowAcces& premier = moteur();
    g.regler(premier);
    premier.Decider();
  }
  TAllowAcces& a = moteur();
  g.regler(a);  // the reader is read before the count starts
  const std::uint64_t avant = db->statementCount();
  a.Decider();
  EXPECT_EQ(int(a.CodeRefus), g.code) << a.Message.toStdString();
  EXPECT_EQ(int(db->statementCount() - avant), g.instructions);
}

INSTANTIATE_TEST_SUITE_P(Ecole, GenreDecisionTest, ::testing::ValuesIn(Genres),
                         [](const ::testing::TestParamInfo<Genre>& i) { return std::string(i.param.nom); });

TEST_F(DecisionTest, SeriesOfDecisionsPreparesAndReadsNothingNew) {
  semer(Installation);
  for (const Genre& g : Genres) {
    TAllowAcces& a = moteur();
    g.regler(a);
    a.Decider();
    ASSERT_EQ(int(a.CodeRefus), g.code) << g.nom << " " << a.Message.toStdString();
  }
  // A change of the settings is for the next run of the program.
  exec(U("update PARAM_APPLI set BADGE_TEMPO_ACTIF = 0"));
  // The change moved the decision's generation: the next decision checks
  // its cache first and reads the individual with the text that does not
  // check it (prepared once, like each of the others).
  {
    TAllowAcces& a = moteur();
    lu(1001, 1, Fevrier(3, 12, 10))(a);
    a.Decider();
    ASSERT_EQ(int(a.CodeRefus), 0) << a.Message.toStdString();
  }
  const int preparees = db->cachedStatementCount();
  const std::vector<std::function<void(TAllowAcces&)>> autres = {
      lu(1001, 1, Fevrier(3, 12, 10)),  lu(1004, 2, Fevrier(3, 12, 40)),  lu(30001, 1, Fevrier(3, 13, 5)),
      lu(1008, 1, Fevrier(3, 11, 15)),  lu(1016, 2, Fevrier(3, 12, 20)),  lu(1900, 1, Fevrier(3, 12, 31)),
      lu(1017, 1, Fevrier(3, 16, 0)),   lu(999, 2, Fevrier(3, 12, 0)),    lu(1018, 12210, Fevrier(3, 11, 50)),
      lu(1007, 1, Fevrier(3, 13, 55)),  lu(1901, 900, Fevrier(3, 8, 0)),  lu(1902, 900, Fevrier(3, 17, 0)),
      lu(12273, 2, Fevrier(3, 12, 5), BadgeJetable),                      lu(1009, 12293, Fevrier(3, 8, 30)),
      lu(0, 1, Fevrier(3, 12, 0, 20), BadgeTechnique, 3),                 lu(1019, 12293, Fevrier(3, 9, 45)),
  };
  int refusees = 0;
  for (int i = 0; i < 50; ++i) {
    TAllowAcces& a = moteur();
    autres[std::size_t(i) % autres.size()](a);
    a.Decider();
    EXPECT_NE(int(a.CodeRefus), 37) << i << " " << a.Message.toStdString();
    if (!a.Autorise) ++refusees;
  }
  EXPECT_GT(refusees, 0);
  EXPECT_EQ(db->cachedStatementCount(), preparees);
  // DUPONT Chloé's temporary badge is still read as the settings said.
  TAllowAcces& avant = moteur();
  lu(30001, 1, Fevrier(3, 12, 0))(avant);
  avant.Decider();
  EXPECT_EQ(avant.GetIndividu(), Ecole::Individu::DupontChloe);
  ResetProgramState();
  TAllowAcces& apres = moteur();
  lu(30001, 1, Fevrier(3, 12, 0))(apres);
  apres.Decider();
  EXPECT_EQ(int(apres.CodeRefus), 5);
}

}  // namespace
