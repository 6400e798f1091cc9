// The VAT rates and the meal-credit alarm thresholds on the school's copy.
#include "terminals/passages/editeurs_passages.h"
#include "foundation/common/messages.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

class EditeursPassagesTest : public EcoleConnecteeTest {
protected:
  // Reads through a new object, so the text reflects the database and not the list under test.
  // Three regimes at 3 give "3,3,3".
  QString seuils() {
    QStringList l;
    TSeuilsAlarme s(sql);
    s.Charger();
    for (const auto& ligne : s.Lignes()) l << QString::number(ligne.Seuil);
    return l.join(U(","));
  }
  // Records the questions asked and supplies the prepared answers.
  RecordingUserInteraction ui;
};

TEST_F(EditeursPassagesTest, TheRatesAreWrittenTogetherAndAnEmptyListEmptiesTheTable) {
  TTauxTVAListe t(sql);
  t.Charger();
  EXPECT_EQ(t.Taux.size(), scalar(U("select count(*) from TAUX_TVA")).toInt());
  t.Taux = {Money::fromString(u"7"), Money::fromString(u"10")};
  t.Enregistrer();
  // A second object reads the rates back, so the comparison, order included, is with the saved
  // rows.
  TTauxTVAListe lu(sql);
  lu.Charger();
  EXPECT_EQ(lu.Taux, t.Taux);
  lu.Taux.clear();
  lu.Enregistrer();
  EXPECT_EQ(scalar(U("select count(*) from TAUX_TVA")).toInt(), 0);
}

// Every threshold to 3 with "->", then the window closed without "Valider".
struct CasFermeture {
  // Becomes the end of the test's name, so it may hold letters, digits and underscores.
  const char* nom;
  int reponse;
  // Whether the database is expected to hold the new thresholds after closing.
  bool enregistre;
};
class FermetureAlarmeTest : public EditeursPassagesTest, public ::testing::WithParamInterface<CasFermeture> {};

TEST_P(FermetureAlarmeTest, ClosingWithPendingChangesAsks) {
  const QString avant = seuils();
  TSeuilsAlarme s(sql);
  s.Charger();
  // "->" has to be seen acting on several regimes, so one row would not do.
  ASSERT_GT(s.Lignes().size(), 1);
  s.ToutRegler(3);
  EXPECT_TRUE(s.Modifie());
  // The answer must be ready before Fermer, which asks at once.
  ui.answers = {GetParam().reponse};
  s.Fermer();
  EXPECT_EQ(ui.texts(), QStringList{U("Enregistrer les modifications ?")});
  const QString apres = seuils();
  if (GetParam().enregistre) {
    EXPECT_EQ(apres, QStringList(QList<QString>(s.Lignes().size(), U("3"))).join(U(",")));
  } else {
    EXPECT_EQ(apres, avant);
  }
}

INSTANTIATE_TEST_SUITE_P(Cas, FermetureAlarmeTest,
                         ::testing::Values(CasFermeture{"non_keeps_the_values", MsgButton::Non, false},
                                           CasFermeture{"oui_saves", MsgButton::Oui, true}),
                         [](const ::testing::TestParamInfo<CasFermeture>& i) { return std::string(i.param.nom); });

TEST_F(EditeursPassagesTest, ClosingWithoutChangeAsksNothingAndValiderWritesOnlyTheChangedRows) {
  TSeuilsAlarme s(sql);
  s.Charger();
  s.Fermer();
  EXPECT_TRUE(ui.texts().isEmpty());
  s.SetSeuil(0, 7);
  s.Enregistrer();
  EXPECT_FALSE(s.Modifie());
  EXPECT_EQ(scalar(U("select ALARM_CREDITREPAS from REGIME where ID = ?"), {s.Lignes()[0].Regime}).toInt(), 7);
  // Holds as long as no other regime of the copy already stands at 7.
  EXPECT_EQ(scalar(U("select count(*) from REGIME where ALARM_CREDITREPAS = 7")).toInt(), 1);
}

}  // namespace
