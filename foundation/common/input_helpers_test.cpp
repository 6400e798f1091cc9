/*
 * Checks the input helpers from the outside: tables of input and expected text for the time and
 * name rules, then searches in a small in-memory dataset, and last the yes/no questions answered
 * by a recording user interaction. The search tests share a fixture that rebuilds its rows for
 * each test, so filters and cursor positions don't carry over from one to the next.
 */
#include "foundation/common/input_helpers.h"
#include "platform/base/errors.h"
#include "platform/data/client_dataset.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/recording_user_interaction.h"
#include <gtest/gtest.h>

namespace {
// Serves both the time and the first-name tables; the texts are UTF-8 and decoded in the tests.
struct Case {
  const char* input;
  const char* expected;
};
// GoogleTest finds this by the argument's type and shows the input in its reports instead of raw
// bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.input << '"'; }

class NormaliseHeureCases : public ::testing::TestWithParam<Case> {};
TEST_P(NormaliseHeureCases, Normalises) {
  EXPECT_EQ(NormaliseHeure(QString::fromUtf8(GetParam().input)), QString::fromUtf8(GetParam().expected))
      << GetParam().input;
}
// "7" is padded to five characters; 7 can't be a tens digit and the units are blank, so no hour is
// left. In "12:7x" both minute digits are refused separately and each becomes 0.
INSTANTIATE_TEST_SUITE_P(InputHelpers, NormaliseHeureCases,
                         ::testing::Values(Case{" 9:30", "09:30"}, Case{"1 :15", "10:15"}, Case{"95:00", "05:00"},
                                           Case{"12:7x", "12:00"}, Case{"08:  ", "08:00"}, Case{"  :  ", "  :"},
                                           Case{"  :45", "  :"}, Case{"29:59", "29:59"}, Case{"23:69", "23:09"},
                                           Case{"7", "  :"}, Case{"", "  :"}));

class PremierPrenomCases : public ::testing::TestWithParam<Case> {};
TEST_P(PremierPrenomCases, FirstWordFolded) {
  EXPECT_EQ(PremierPrenom(QString::fromUtf8(GetParam().input)), QString::fromUtf8(GetParam().expected));
}
// "-Anne" pins the edge case where the separator comes first and the word before it is empty.
INSTANTIATE_TEST_SUITE_P(InputHelpers, PremierPrenomCases,
                         ::testing::Values(Case{"Marie-Hélène", "MARIE"}, Case{"", ""}, Case{"  Jean Paul ", "JEAN"},
                                           Case{"Élodie", "ELODIE"}, Case{"-Anne", ""}, Case{"Zoé", "ZOE"}));

struct NomsCase {
  const char* a;
  const char* b;
  bool same;
};
void PrintTo(const NomsCase& c, std::ostream* os) { *os << c.a << " / " << c.b; }
class NomsIdentiquesCases : public ::testing::TestWithParam<NomsCase> {};
TEST_P(NomsIdentiquesCases, Compares) {
  const NomsCase& c = GetParam();
  EXPECT_EQ(NomsIdentiques(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.same) << c.a << " / " << c.b;
}
// "D'Arc" matches "D ARC" because the apostrophe is read as a blank. "Martin Paul" and "Martine
// Paul" guard against comparing by prefix instead of by whole first word.
INSTANTIATE_TEST_SUITE_P(InputHelpers, NomsIdentiquesCases,
                         ::testing::Values(NomsCase{"DUPONT Jean", "Dupont Jean-Pierre", true},
                                           NomsCase{" Lefèvre ", "LEFEVRE", true},
                                           NomsCase{"D'Arc", "D ARC", true},
                                           NomsCase{"Durand", "Dupont", false},
                                           NomsCase{"Martin Paul", "Martine Paul", false},
                                           NomsCase{"", "", true}));

// Holds seven people whose names share first words, so that both passes of the search have
// something to separate.
class ChercheIndividus : public ::testing::Test {
protected:
  void SetUp() override {
    ds.FieldDefs().Add("INDIVIDU", FieldType::Integer);
    ds.FieldDefs().Add("NOM", FieldType::String, 40);
    ds.FieldDefs().Add("PRENOM", FieldType::String, 40);
    ds.CreateDataSet();
    // Identifiers follow the order of the list, starting at 1: the DURAND rows are 1 to 3, LEFÈVRE
    // 4, O'NEIL 5 and the MARTIN rows 6 and 7. The expected results below depend on that order, so
    // a new row belongs at the end.
    int id = 0;
    for (auto [nom, prenom] : {std::pair{"DURAND", "Jean"}, std::pair{"DURAND", "Jean-Marie"},
                               std::pair{"Durand", "Paul"}, std::pair{"LEFÈVRE", "Hélène"},
                               std::pair{"O'NEIL", "Sean"}, std::pair{"MARTIN", "Jean"},
                               std::pair{"MARTIN", "Jean-Paul"}}) {
      ds.Append();
      ds.FieldByName("INDIVIDU").SetAsInteger(++id);
      ds.FieldByName("NOM").SetAsString(QString::fromUtf8(nom));
      ds.FieldByName("PRENOM").SetAsString(QString::fromUtf8(prenom));
      ds.Post();
    }
  }
  // The fallback is off unless asked for, so most searches here rely on the filter alone.
  QStringList cherche(const char* nom, const char* prenom, bool fallback = false) {
    return TImportIndividu::ChercheIndividus(ds, QString::fromUtf8(nom), QString::fromUtf8(prenom), fallback);
  }
  ClientDataSet ds;
};

TEST_F(ChercheIndividus, TwoPasses) {
  // The first pass finds Jean and Jean-Marie, the second keeps the whole first name.
  EXPECT_EQ(cherche("DURAND", "Jean-Marie"), QStringList{"2"});
  // Rows 1 and 2 both start with JEAN; only row 1 is JEAN as a whole.
  EXPECT_EQ(cherche("durand", "JEAN"), QStringList{"1"});
  // The second pass finding none gives back the first pass.
  EXPECT_EQ(cherche("MARTIN", "Jean-Louis"), (QStringList{"6", "7"}));
  EXPECT_EQ(cherche("MARTIN", "Jean"), QStringList{"6"});
  // The filter finds three rows but no first name fits, so the second pass isn't run and the list
  // stays empty.
  EXPECT_EQ(cherche("Durand", "Pierre"), QStringList{});
  // With the fallback all seven rows are compared one by one, and still none is named DUPONT.
  EXPECT_EQ(cherche("Dupont", "Jean", true), QStringList{});
}

TEST_F(ChercheIndividus, AccentsAndQuotes) {
  EXPECT_EQ(cherche("Lefèvre", "Hélène"), QStringList{"4"});
  // The typed name has no accents while the stored one has: the filter must fold both sides to
  // find row 4.
  EXPECT_EQ(cherche("LEFEVRE", "helene"), QStringList{"4"});
  EXPECT_EQ(cherche("lefevre", "Helene", true), QStringList{"4"});
  // The apostrophe has to survive quoting inside the filter expression; the accent in the first
  // name is folded away.
  EXPECT_EQ(cherche("O'Neil", "Seán"), QStringList{"5"});
  // The dataset stays filtered on the name, past its last row.
  EXPECT_TRUE(ds.Filtered());
  // O'NEIL is the only row the last search lets through, and its pass has already run past it.
  EXPECT_EQ(ds.RecordCount(), 1);
  EXPECT_TRUE(ds.Eof());
}

TEST_F(ChercheIndividus, ListClearedAndIdFieldRequired) {
  // The stale entry proves that the list is emptied even when nothing is found.
  QStringList ids{"99"};
  ChercheIndividusParNom(ds, QStringLiteral("Nobody"), QStringLiteral("X"), ids, false);
  EXPECT_TRUE(ids.isEmpty());

  // Has names but neither "individu" nor "id", so the search must raise before it reads a row.
  ClientDataSet sansId;
  sansId.FieldDefs().Add("NOM", FieldType::String, 40);
  sansId.FieldDefs().Add("PRENOM", FieldType::String, 40);
  sansId.CreateDataSet();
  try {
    TImportIndividu::ChercheIndividus(sansId, QStringLiteral("A"), QStringLiteral("B"), false);
    // Reached only when the search didn't raise.
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Il doit exister un champ identifiant l'individu nommé \"individu\" ou \"id\""));
  }

  // With no "individu" field the search falls back to "id" and returns its value, 31, as text.
  ClientDataSet avecId;
  avecId.FieldDefs().Add("ID", FieldType::Integer);
  avecId.FieldDefs().Add("NOM", FieldType::String, 40);
  avecId.FieldDefs().Add("PRENOM", FieldType::String, 40);
  avecId.CreateDataSet();
  avecId.Append();
  avecId.FieldByName("ID").SetAsInteger(31);
  avecId.FieldByName("NOM").SetAsString(QStringLiteral("Petit"));
  avecId.FieldByName("PRENOM").SetAsString(QStringLiteral("Léa"));
  avecId.Post();
  EXPECT_EQ(TImportIndividu::ChercheIndividus(avecId, QStringLiteral("PETIT"), QStringLiteral("Lea"), false),
            QStringList{"31"});
}

TEST(InputHelpers, ConfirmerSuppressionAsksYesNo) {
  RecordingUserInteraction ui;
  // The answers are used up in order: Oui for the first question, Non for the second.
  ui.answers = {MsgButton::Oui, MsgButton::Non};
  EXPECT_TRUE(ConfirmerSuppression());
  EXPECT_FALSE(ConfirmerMessage(QStringLiteral("Supprimer le tarif ?")));
  ASSERT_EQ(ui.shown.size(), 2);
  EXPECT_EQ(ui.shown[0].text, QStringLiteral("Confirmez vous la suppression de l'enregistrement en cours ?"));
  EXPECT_EQ(ui.shown[0].buttons, MsgButton::Oui | MsgButton::Non);
  EXPECT_EQ(ui.shown[1].text, QStringLiteral("Supprimer le tarif ?"));
}
}  // namespace
