/*
 * Drives TBICRespChange through load-then-save pairs against a school database and reads the BIC
 * table back, so that both the returned value and the stored rows are checked. The parameterised
 * fixture builds a BIC module that the change object finds by itself, while the last test runs
 * with none.
 */
#include "individuals/responsables/bic_resp_change.h"
#include "banking/bic_data_module.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
// Bank 20041, branch 00001 (the school's BIC table knows 20041/0 only).
const char* const Iban = "FR7620041000010123456789063";
// Another branch of another bank.
const char* const AutreIban = "FR7630002005500000157845Z02";
}  // namespace

struct BICRespCase {
  const char* name;
  // What Memoriser receives as the loaded state; the two fields after these are what is being
  // saved.
  const char* bicCharge;
  const char* ribCharge;
  const char* nouveauBIC;
  const char* nouveauRIB;
  bool enregistre;
};

class BICRespChangeTest : public SchoolDbTest, public ::testing::WithParamInterface<BICRespCase> {
protected:
  // The global connection is set before the module is built. TearDown goes the other way, dropping
  // the module while the connection is still there.
  void SetUp() override {
    SchoolDbTest::SetUp();
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
    module = std::make_unique<TBIC_DataModule>();
  }
  void TearDown() override {
    module.reset();
    SetGlobalConnection(nullptr);
    sql.Close();
    SchoolDbTest::TearDown();
  }
  // The codes are compared as numbers, so branch 00001 is 1. The list starts empty, since the
  // table has no row for that branch.
  QStringList bics() {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    return ds.GetSQLStringList(
        QStringLiteral("select BIC from BIC_CODE_BANQUE where CODE_BANQUE = 20041 and CODE_GUICHET = 1 order by BIC"));
  }
  SqlConnection sql;
  std::unique_ptr<TBIC_DataModule> module;
};

// The program's module is used: the change object is made without one.
TEST_P(BICRespChangeTest, RecordsOnlyANewOrCorrectedBIC) {
  const BICRespCase& c = GetParam();
  TBICRespChange change;
  change.Memoriser(U(c.bicCharge), U(c.ribCharge));
  EXPECT_EQ(change.EnregistrerBIC(U(c.nouveauBIC), U(c.nouveauRIB)), c.enregistre);
  EXPECT_EQ(bics(), c.enregistre ? QStringList{U(c.nouveauBIC)} : QStringList{});
}

// CorrectionMemeRIB passes because the identifier is unchanged and the loaded PSSTFRPPPAR is
// valid. AncienBICInvalide differs only in its loaded BIC, PSST, which is neither empty nor valid,
// so neither rule applies.
INSTANTIATE_TEST_SUITE_P(
    Cases, BICRespChangeTest,
    ::testing::Values(BICRespCase{"PremierBIC", "", "", "SOGEFRPP111", Iban, true},
                      BICRespCase{"PremierBICSurRIBConnu", "", Iban, "SOGEFRPP111", Iban, true},
                      BICRespCase{"CorrectionMemeRIB", "PSSTFRPPPAR", Iban, "SOGEFRPP111", Iban, true},
                      BICRespCase{"BICInvalide", "", "", "SOGE12", Iban, false},
                      BICRespCase{"RIBVide", "", "", "SOGEFRPP111", "", false},
                      BICRespCase{"RIBChangeAvecBICMemorise", "PSSTFRPPPAR", AutreIban, "SOGEFRPP111", Iban, false},
                      BICRespCase{"BICInchange", "SOGEFRPP111", Iban, "SOGEFRPP111", Iban, false},
                      BICRespCase{"AncienBICInvalide", "PSST", Iban, "SOGEFRPP111", Iban, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BICRespChangeSansModule, RecordsNothing) {
  ASSERT_EQ(BIC_DataModule(), nullptr);
  TBICRespChange change;
  change.Memoriser(QString(), QString());
  // These values meet the first-BIC rule, so the refusal comes from the null module.
  EXPECT_FALSE(change.EnregistrerBIC(QStringLiteral("SOGEFRPP111"), U(Iban)));
}
