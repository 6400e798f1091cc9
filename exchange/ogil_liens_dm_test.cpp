#include "exchange/ogil_liens_dm.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "platform/data/field.h"
#include "platform/testing/school_ogil_liens.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

namespace L = Ecole::OgilLiens;

class OgilLiensTest : public EcoleConnecteeTest {
protected:
  void SetUp() override {
    EcoleConnecteeTest::SetUp();
    L::Ajouter(*db);
  }
  QVariant regimeOgil(int id) { return scalar(U("select REGIME_OGIL from REGIME where ID = ?"), {id}); }
  QVariant statut(int id) { return scalar(U("select OGIL_STATUT from DIVISION where ID = ?"), {id}); }
};

// The regimes by designation with their codes, the codes by code; a code
// chosen is written at once, the blank writes null.
TEST_F(OgilLiensTest, RegimeCodeWrittenOrCleared) {
  TOgilRegimesDM dm;
  EXPECT_EQ(dm.Codes().RecordCount(), 3);
  dm.Codes().First();
  EXPECT_EQ(dm.Codes().FieldByName(U("DESIGNATION")).AsString(), U("DP4"));
  ASSERT_TRUE(dm.Regimes().Locate(U("ID"), L::RegimeSansCode));
  dm.EcrireRegimeOgil(U("INT"));
  EXPECT_EQ(regimeOgil(L::RegimeSansCode).toString(), U("INT"));
  EXPECT_EQ(regimeOgil(L::RegimeAvecCode).toString(), U("DP4"));

  ASSERT_TRUE(dm.Regimes().Locate(U("ID"), L::RegimeAvecCode));
  dm.EcrireRegimeOgil(QString());
  EXPECT_TRUE(regimeOgil(L::RegimeAvecCode).isNull());
  EXPECT_EQ(regimeOgil(L::RegimeSansCode).toString(), U("INT"));
  EXPECT_FALSE(dm.Regimes().IsEditing());
}

// The division list leaves TEMPO out and shows "designation  status",
// grouped by status. A status goes to the ticked divisions only, "Aucun"
// writes ''; none ticked says so and writes nothing; a TEMPO id is never
// changed.
TEST_F(OgilLiensTest, DivisionStatusAppliedToTheTickedOnes) {
  TOgilDivisionStatutDM dm;
  EXPECT_EQ(dm.Statuts().RecordCount(), 2);
  QStringList lignes;
  for (dm.Divisions().First(); !dm.Divisions().Eof(); dm.Divisions().Next())
    lignes << dm.Divisions().FieldByName(U("DESIGNATION")).AsString();
  EXPECT_FALSE(lignes.join(U("|")).contains(U("TEMPO")));
  EXPECT_TRUE(lignes.contains(U("OGIL BTS 1  SCOL")));
  EXPECT_TRUE(lignes.contains(U("OGIL BTS 2  ")));
  EXPECT_LT(lignes.indexOf(U("OGIL CAP  APPR")), lignes.indexOf(U("OGIL BTS 1  SCOL")));

  const QVariant avant = statut(Ecole::Division::SecondeA);
  dm.AppliquerStatut(U("APPR"), {QString::number(L::DivisionSansStatut), QString::number(L::DivisionTempo)});
  EXPECT_EQ(statut(L::DivisionSansStatut).toString(), U("APPR"));
  EXPECT_EQ(statut(L::DivisionTempo).toString(), U("SCOL"));
  EXPECT_EQ(statut(L::DivisionScol).toString(), U("SCOL"));
  EXPECT_EQ(statut(Ecole::Division::SecondeA), avant);
  EXPECT_TRUE(dm.Divisions().Locate(U("ID"), L::DivisionSansStatut));
  EXPECT_EQ(dm.Divisions().FieldByName(U("DESIGNATION")).AsString(), U("OGIL BTS 2  APPR"));

  dm.AppliquerStatut(QString(), {QString::number(L::DivisionScol)});
  EXPECT_EQ(statut(L::DivisionScol), QVariant(QString()));

  try {
    dm.AppliquerStatut(U("SCOL"), {});
    ADD_FAILURE() << "no division ticked: no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Aucune division sélectionnée"));
  }
  EXPECT_EQ(scalar(U("select count(*) from DIVISION where OGIL_STATUT = 'SCOL'")).toInt(), 1);  // TEMPO_OGIL
}

}  // namespace
