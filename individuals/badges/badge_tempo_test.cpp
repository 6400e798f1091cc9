#include "individuals/badges/badge_tempo.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include <gtest/gtest.h>

// The school uses temporary badges (PARAM_APPLI.BADGE_TEMPO_ACTIF = 1,
// BADGE_TEMPO_AND_BADGE1 null); Chloé Dupont holds 30001, in use.
class BadgeTempoTest : public EcoleConnecteeTest {
protected:
  void TearDown() override {
    paramAppli.reset();
    EcoleConnecteeTest::TearDown();
  }
  // The PARAM_APPLI dataset as the central module declares it, closed.
  DataSet& parametres() {
    paramAppli = std::make_unique<TZylClientDataSet>();
    BindToGlobalConnection(*paramAppli);
    paramAppli->SetCommandText(QStringLiteral("select * from PARAM_APPLI"));
    return *paramAppli;
  }
  QStringList lignes(const QString& requete) {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    ds.OpenSQL(requete);
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next())
      out << ds.FieldByName(QStringLiteral("BADGE_TEMPO")).AsString() + QLatin1Char('|') +
                 ds.FieldByName(QStringLiteral("BADGE")).AsString() + QLatin1Char('|') +
                 ds.FieldByName(QStringLiteral("nom prenom")).AsString();
    return out;
  }

  std::unique_ptr<TZylClientDataSet> paramAppli;
};

struct ParamCase {
  const char* name;
  const char* colonne;
  const char* valeur;  // nullptr: the column is dropped
  bool attendu;
};

class BadgeTempoParamTest : public BadgeTempoTest, public ::testing::WithParamInterface<ParamCase> {};

TEST_P(BadgeTempoParamTest, ColumnAtOne) {
  const ParamCase& c = GetParam();
  const QString colonne = U(c.colonne);
  if (c.valeur)
    exec(QStringLiteral("update PARAM_APPLI set ") + colonne + QStringLiteral(" = ") + U(c.valeur));
  else {
    // The database's rule on badge numbers reads the setting: gone with it.
    exec(QStringLiteral("drop trigger INDIVIDU_BADGES_UNIQUES"));
    exec(QStringLiteral("alter table PARAM_APPLI drop ") + colonne);
  }
  DataSet& ds = parametres();
  const bool vu = colonne == QLatin1String("BADGE_TEMPO_ACTIF") ? BadgeTempoUtilise(ds) : BadgeTempoEtBadge1(ds);
  EXPECT_EQ(vu, c.attendu);
  EXPECT_TRUE(ds.Active());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadgeTempoParamTest,
    ::testing::Values(ParamCase{"UtiliseUn", "BADGE_TEMPO_ACTIF", "1", true},
                      ParamCase{"UtiliseZero", "BADGE_TEMPO_ACTIF", "0", false},
                      ParamCase{"UtiliseNul", "BADGE_TEMPO_ACTIF", "null", false},
                      ParamCase{"UtiliseSansColonne", "BADGE_TEMPO_ACTIF", nullptr, false},
                      ParamCase{"EtBadge1Un", "BADGE_TEMPO_AND_BADGE1", "1", true},
                      ParamCase{"EtBadge1Zero", "BADGE_TEMPO_AND_BADGE1", "0", false},
                      ParamCase{"EtBadge1SansColonne", "BADGE_TEMPO_AND_BADGE1", nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BadgeTempoTest, UnreadableSettingsAreOff) {
  // The database's rule on badge numbers reads the settings: gone with them.
  exec(QStringLiteral("drop trigger INDIVIDU_BADGES_UNIQUES"));
  exec(QStringLiteral("drop table PARAM_APPLI"));
  DataSet& ds = parametres();
  EXPECT_FALSE(BadgeTempoUtilise(ds));
  EXPECT_FALSE(BadgeTempoEtBadge1(ds));
  // No central module yet: off as well.
  EXPECT_FALSE(BadgeTempoUtilise());
  EXPECT_FALSE(BadgeTempoEtBadge1());
}

// The list's columns, as its grid titles them (the rows: ListRunsOnTheSchool).
TEST_F(BadgeTempoTest, ListColumns) {
  for (bool tous : {false, true}) {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    ds.OpenSQL(RequeteListeBadgesTempo(tous));
    QStringList colonnes;
    for (int i = 0; i < ds.FieldCount(); ++i) colonnes << ds.Fields(i).FieldName();
    EXPECT_EQ(colonnes, (QStringList{U("BADGE_TEMPO"), U("BADGE"), U("nom prenom")})) << tous;
  }
}

// Arthur Moreau gets a temporary badge not in use and loses his first name.
TEST_F(BadgeTempoTest, ListRunsOnTheSchool) {
  exec(QStringLiteral("update INDIVIDU set BADGE_TEMPO = 30002, BADGE_TEMPO_ACTIF = 0, PRENOM = null where ID = ?"),
       {Ecole::Individu::MoreauArthur});
  const QString badgeMoreau =
      scalar(QStringLiteral("select BADGE from INDIVIDU where ID = ?"), {Ecole::Individu::MoreauArthur}).toString();
  // The badge tools' pupils hold the active temporary badges 30012 and 32500.
  const QStringList outils{U("30012|1610020|TANGUY Basile"), U("32500|1610030|TARDIEU Céline")};
  EXPECT_EQ(lignes(RequeteListeBadgesTempo(false)), QStringList{U("30001|1003|DUPONT Chloé")} + outils);
  EXPECT_EQ(lignes(RequeteListeBadgesTempo(true)),
            (QStringList{U("30001|1003|DUPONT Chloé"), U("30002|") + badgeMoreau + U("|MOREAU ")} + outils));
}
