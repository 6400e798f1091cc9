/*
 * Checks the BIC module against a school test database: what the lookups propose, which pairs each
 * mode learns, and which guardians a branch-wide correction reaches. A case first prepares rows by
 * plain SQL, then calls creer(), because the module opens its tables when it is built. Answers are
 * then compared with queries made apart from the module, so that a change left only in its change
 * log would show. The table-driven suites pass one struct per case to a single test body. The
 * fixture owns the module, and with it the program-wide pointer that BIC_DataModule() returns.
 */
#include "banking/bic_data_module.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include <gtest/gtest.h>

// The branch every case works on: bank 20041, branch 00001, as in the
// school's IBANs of Sophie Martin and Olivier Bernard (the school's table
// knows bank 20041 with branch 0 only). The school's IBANs carry made-up
// keys; these two are right.
namespace {
// Reads as FR76, bank 20041, branch 00001, account 01234567890, key 63. The key is 97 - ((89*20041
// + 15*1 + 3*1234567890) mod 97) = 97 - 34 = 63. RibMartin is the same text without its first four
// characters.
const char* const IbanMartin = "FR7620041000010123456789063";
const char* const RibMartin = "20041000010123456789063";
// The check digits of this one are right too, so a refusal comes from the country and not from a
// typing error.
const char* const IbanBelge = "BE68539007547034";
}  // namespace

class BICTest : public EcoleConnecteeTest {
protected:
  void TearDown() override {
    // The module goes before the base fixture is torn down, since its datasets work on the
    // program's connection.
    module.reset();
    EcoleConnecteeTest::TearDown();
  }
  TBIC_DataModule& creer() {
    // Without this reset, make_unique would build the new module while the old one still lived,
    // and the old destructor, which clears the program's pointer, would run after the new
    // constructor had set it.
    module.reset();
    module = std::make_unique<TBIC_DataModule>();
    return *module;
  }
  void ligne(int banque, int guichet, const char* bic) {
    // Goes straight to the database, so a row added after creer() is not among those the module
    // loaded when it opened.
    exec(QStringLiteral("insert into BIC_CODE_BANQUE (CODE_BANQUE, CODE_GUICHET, BIC) values (?, ?, ?)"),
         {banque, guichet, U(bic)});
  }
  // What the database holds, read apart from the module.
  QStringList bics(int banque, int guichet) {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    // Sorted by BIC, so the expected lists are written in alphabetical order whatever the order of
    // insertion.
    return ds.GetSQLStringList(QStringLiteral("select BIC from BIC_CODE_BANQUE where CODE_BANQUE = ") +
                               QString::number(banque) + QStringLiteral(" and CODE_GUICHET = ") +
                               QString::number(guichet) + QStringLiteral(" order by BIC"));
  }
  int lignes() { return scalar(QStringLiteral("select count(*) from BIC_CODE_BANQUE")).toInt(); }
  QString bicResponsable(int id) {
    return scalar(QStringLiteral("select BIC from RESPONSABLE where ID = ?"), {id}).toString();
  }

  // Null until a case calls creer(); the reference creer() returns dies with the next creer() or
  // reset.
  std::unique_ptr<TBIC_DataModule> module;
};

// ---------------------------------------------------------------- lookups

struct ChercherCase {
  const char* name;
  std::vector<const char*> lignes;  // BICs of branch 20041/00001, in insertion order
  // An empty text stands for "no BIC proposed".
  const char* attendu;
};

class BICChercherTest : public BICTest, public ::testing::WithParamInterface<ChercherCase> {};

// The IBAN, the RIB it was made from and the grouped IBAN find the same row.
TEST_P(BICChercherTest, TheBranchRowBeatsTheHeadOfficeOne) {
  const ChercherCase& c = GetParam();
  // Inserted before the module is made, in the order of the case, which is what "the first in the
  // table's order" depends on.
  for (const char* bic : c.lignes) ligne(20041, 1, bic);
  TBIC_DataModule& m = creer();
  EXPECT_EQ(m.GetBIC(U(IbanMartin)), U(c.attendu));
  EXPECT_EQ(m.GetBIC(U(RibMartin)), U(c.attendu));
  EXPECT_EQ(m.GetBIC(QStringLiteral("FR76 2004 1000 0101 2345 6789 063")), U(c.attendu));
  EXPECT_EQ(m.ChercherBIC(20041, 1), U(c.attendu));
  // The lookup leaves the whole table visible.
  EXPECT_FALSE(m.CDS_BIC_CODE_BANQUE().Filtered());
  // A filter left behind by the lookup would make this count smaller than the database's.
  EXPECT_EQ(m.CDS_BIC_CODE_BANQUE().RecordCount(), lignes());
}

// The first two cases hold the same rows in opposite orders, which shows that the XXX row is
// passed over and not merely beaten by position. A lone XXX row is still proposed, but two of them
// give nothing because neither can be preferred.
INSTANTIATE_TEST_SUITE_P(
    Cases, BICChercherTest,
    ::testing::Values(ChercherCase{"SiegePuisAgence", {"PSSTFRPPXXX", "PSSTFRPPNCE"}, "PSSTFRPPNCE"},
                      ChercherCase{"AgencePuisSiege", {"PSSTFRPPNCE", "PSSTFRPPXXX"}, "PSSTFRPPNCE"},
                      ChercherCase{"SiegeSeul", {"PSSTFRPPXXX"}, "PSSTFRPPXXX"},
                      ChercherCase{"DeuxSieges", {"PSSTFRPPXXX", "CEPAFRPPXXX"}, ""},
                      ChercherCase{"Aucune", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct TexteCase {
  const char* name;
  const char* texte;
};

class BICTexteVideTest : public BICTest, public ::testing::WithParamInterface<TexteCase> {};

// Whatever cannot be read as a French bank identifier gives no BIC and no error.
TEST_P(BICTexteVideTest, GivesNoBIC) {
  // With this row present, a text wrongly accepted as the branch's identifier would find a BIC; an
  // empty answer therefore proves the text was refused.
  ligne(20041, 1, "PSSTFRPPNCE");
  EXPECT_EQ(creer().GetBIC(U(GetParam().texte)), QString());
}

// FR77 differs from the right IBAN only in its check digits, and the key 64 only in the last digit
// of the right 63, so these two cases fail on the control alone. The last text has no digits at
// all.
INSTANTIATE_TEST_SUITE_P(Cases, BICTexteVideTest,
                         ::testing::Values(TexteCase{"Vide", ""}, TexteCase{"Court", "20041"},
                                           TexteCase{"IBANFauxControle", "FR7720041000010123456789063"},
                                           TexteCase{"RIBFausseCle", "20041000010123456789064"},
                                           TexteCase{"IBANBelge", "BE68539007547034"},
                                           TexteCase{"NiIBANNiRIB", "abcdefghijklmnopqrstuvwxyz"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BICTest, BankZeroAndClosedTableGiveNothing) {
  // The row exists on purpose: the empty answer below comes from the rule on bank 0, not from an
  // absent row.
  ligne(0, 0, "PSSTFRPPNCE");
  TBIC_DataModule& m = creer();
  EXPECT_EQ(m.ChercherBIC(0, 0), QString());
  EXPECT_EQ(m.ChercherBIC(20041, 0), QStringLiteral("PSSTFRPPPAR"));
  // The same lookup that has just answered gives nothing once the table is closed, and learning is
  // refused instead of raising.
  m.CDS_BIC_CODE_BANQUE().Close();
  EXPECT_EQ(m.ChercherBIC(20041, 0), QString());
  EXPECT_FALSE(m.AjouterBIC(QStringLiteral("CCFRFRPPXXX"), 30002, QString(), 0, 5));
}

// A table that cannot be opened does not stop the program: the module is
// made, says nothing outside a debugger, and finds nothing.
TEST_F(BICTest, OpeningErrorIsSilentOutsideADebugger) {
  // Dropped before creer(), so that the constructor itself meets the error.
  exec(QStringLiteral("drop table BIC_CODE_BANQUE"));
  RecordingUserInteraction ui;
  TBIC_DataModule& m = creer();
  EXPECT_TRUE(ui.shown.isEmpty());
  // The module is registered as the program's even though one of its tables stayed closed.
  EXPECT_EQ(BIC_DataModule(), &m);
  EXPECT_EQ(m.GetBIC(U(IbanMartin)), QString());
  EXPECT_FALSE(m.AjouterBICIBAN(QStringLiteral("CCFRFRPPXXX"), U(IbanMartin), 0));
}

TEST_F(BICTest, OneGlobalModule) {
  // Holds only because the previous case's TearDown destroyed its module.
  EXPECT_EQ(BIC_DataModule(), nullptr);
  TBIC_DataModule& m = creer();
  EXPECT_EQ(BIC_DataModule(), &m);
  // With a module already there, BIC_DataModuleCree hands it back instead of making a second one.
  EXPECT_EQ(&BIC_DataModuleCree(), &m);
  module.reset();
  EXPECT_EQ(BIC_DataModule(), nullptr);
}

TEST_F(BICTest, PostNeedsTheThreeColumns) {
  TZylClientDataSet& ds = creer().CDS_BIC_CODE_BANQUE();
  ds.Append();
  ds.FieldByName(QStringLiteral("CODE_BANQUE")).SetAsInteger(30002);
  // Branch 0 is a value like another for the required columns; only BIC is left unset here.
  ds.FieldByName(QStringLiteral("CODE_GUICHET")).SetAsInteger(0);
  try {
    ds.Post();
    FAIL() << "posted without BIC";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Vous devez renseigner le \"BIC\", \"Code banque\" et \"code guichet (ou 0)\" "));
  }
  // The refused Post leaves the new row in edition, so filling in the last column and posting
  // again is enough.
  ds.FieldByName(QStringLiteral("BIC")).SetAsString(QStringLiteral("CRLYFRPPXXX"));
  ds.Post();
  // Post stops at the change log: the row counts as one pending change and is not yet written to
  // the database.
  EXPECT_EQ(ds.ChangeCount(), 1);
}

// ---------------------------------------------------------------- learning pairs

struct AjouterCase {
  const char* name;
  const char* bic;
  // The pair and the mode handed to AjouterBIC.
  int banque, guichet, mode;
  std::vector<int> reponses;  // answers to the mode 2 question
  bool attendu;
  int banqueVue, guichetVue;  // the pair whose rows are checked
  QStringList bicsAttendus;   // its BICs in the database afterwards
  // Change in the size of the whole table: 0 for a refusal or an overwrite, 1 for an added row.
  int lignesAjoutees;
};

class BICAjouterTest : public BICTest, public ::testing::WithParamInterface<AjouterCase> {};

// The branch 20041/00001 starts with one row, SOGEFRPP111; the school's
// table also knows PSSTFRPPPAR for 20041/0.
TEST_P(BICAjouterTest, FollowsTheModeRules) {
  const AjouterCase& c = GetParam();
  ligne(20041, 1, "SOGEFRPP111");
  RecordingUserInteraction ui;
  for (int r : c.reponses) ui.answers.push_back(r);
  TBIC_DataModule& m = creer();
  // Counted after the starting row is in, so only what AjouterBIC does is measured.
  const int avant = lignes();
  EXPECT_EQ(m.AjouterBIC(U(c.bic), c.banque, QStringLiteral("agence"), c.mode, c.guichet), c.attendu);
  EXPECT_EQ(bics(c.banqueVue, c.guichetVue), c.bicsAttendus);
  EXPECT_EQ(lignes(), avant + c.lignesAjoutees);
  // Checked for refusals as well as successes: nothing may stay pending, or the next apply would
  // carry it along.
  EXPECT_EQ(m.CDS_BIC_CODE_BANQUE().ChangeCount(), 0);
  EXPECT_EQ(m.CDS_BIC_CODE_BANQUE().RecordCount(), lignes());
  // A mode 2 case without a prepared answer is one where the pair is new, and it must not ask
  // anything.
  if (c.mode == 2 && !c.reponses.empty()) {
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].text, U("Un enregistrement avec ces codes banque et guichet existe déjà pour ce BIC. "
                                  "Voulez vous les changer ?"));
  } else {
    EXPECT_TRUE(ui.shown.isEmpty());
  }
}

// Mode 0 refuses on either ground: PSSTFRPPPAR is known from 20041/0 although 30002/5 is new, and
// 20041/1 is taken although CCFRFRPP222 is new. The exact triplet gives false even in modes 1 and
// 3, since there is nothing to change or add. The last two BICs are malformed, one by its length
// and the other by digits in its first four characters, and mode 3 does not let them through.
INSTANTIATE_TEST_SUITE_P(
    Cases, BICAjouterTest,
    ::testing::Values(
        AjouterCase{"Mode0BICConnuPaireNouvelle", "PSSTFRPPPAR", 30002, 5, 0, {}, false, 30002, 5, {}, 0},
        AjouterCase{"Mode0PaireConnue", "CCFRFRPP222", 20041, 1, 0, {}, false, 20041, 1, {"SOGEFRPP111"}, 0},
        AjouterCase{"Mode0Nouveau", "CCFRFRPP222", 30002, 5, 0, {}, true, 30002, 5, {"CCFRFRPP222"}, 1},
        AjouterCase{"Mode1Remplace", "CCFRFRPP222", 20041, 1, 1, {}, true, 20041, 1, {"CCFRFRPP222"}, 0},
        AjouterCase{"Mode2Non", "CCFRFRPP222", 20041, 1, 2, {MsgButton::Non}, false, 20041, 1, {"SOGEFRPP111"}, 0},
        AjouterCase{"Mode2Oui", "CCFRFRPP222", 20041, 1, 2, {MsgButton::Oui}, true, 20041, 1, {"CCFRFRPP222"}, 0},
        AjouterCase{"Mode2PaireNouvelleSansQuestion", "CCFRFRPP222", 30002, 5, 2, {}, true, 30002, 5, {"CCFRFRPP222"}, 1},
        AjouterCase{"Mode3AjouteACote", "CCFRFRPP222", 20041, 1, 3, {}, true, 20041, 1, {"CCFRFRPP222", "SOGEFRPP111"}, 1},
        AjouterCase{"TripletExactMode1", "SOGEFRPP111", 20041, 1, 1, {}, false, 20041, 1, {"SOGEFRPP111"}, 0},
        AjouterCase{"TripletExactMode3", "SOGEFRPP111", 20041, 1, 3, {}, false, 20041, 1, {"SOGEFRPP111"}, 0},
        AjouterCase{"BICInvalide", "SOGE12", 30002, 5, 3, {}, false, 30002, 5, {}, 0},
        AjouterCase{"BICChiffresAuDebut", "12GEFRPP111", 30002, 5, 3, {}, false, 30002, 5, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// There is no unique key on the table: a refusal of the server (here a
// check the test adds) is answered false and leaves nothing pending.
TEST_F(BICTest, RefusedInsertAnswersFalse) {
  exec(QStringLiteral("alter table BIC_CODE_BANQUE add constraint CHK_TEST_BIC check (BIC <> 'REFUFRPPXXX')"));
  RecordingUserInteraction ui;
  TBIC_DataModule& m = creer();
  const int avant = lignes();
  // The pair passes the module's own rules, so it is the server that refuses it, at the time of
  // writing.
  EXPECT_FALSE(m.AjouterBIC(QStringLiteral("REFUFRPPXXX"), 30002, QString(), 0, 5));
  EXPECT_EQ(lignes(), avant);
  EXPECT_EQ(m.CDS_BIC_CODE_BANQUE().ChangeCount(), 0);
  EXPECT_TRUE(ui.shown.isEmpty());
  // The next pair is not held back by the refused one.
  EXPECT_TRUE(m.AjouterBIC(QStringLiteral("CCFRFRPP222"), 30002, QString(), 0, 5));
  EXPECT_EQ(bics(30002, 5), QStringList{QStringLiteral("CCFRFRPP222")});
}

TEST_F(BICTest, AjouterBICIBANOnlyForAFrenchIBAN) {
  TBIC_DataModule& m = creer();
  const int avant = lignes();
  // Mode 3 accepts the most, so these three refusals come from the IBAN and not from a pair or BIC
  // already known.
  EXPECT_FALSE(m.AjouterBICIBAN(QStringLiteral("KREDBEBBXXX"), U(IbanBelge), 3));
  EXPECT_FALSE(m.AjouterBICIBAN(QStringLiteral("KREDBEBBXXX"), QString(), 3));
  // Twenty-five characters where a French IBAN has twenty-seven: the RIB key is cut off.
  EXPECT_FALSE(m.AjouterBICIBAN(QStringLiteral("SOGEFRPP111"), QStringLiteral("FR76200410000101234567890"), 3));
  EXPECT_EQ(lignes(), avant);
  EXPECT_TRUE(m.AjouterBICIBAN(QStringLiteral("SOGEFRPP111"), U(IbanMartin), 0));
  EXPECT_EQ(bics(20041, 1), QStringList{QStringLiteral("SOGEFRPP111")});
  EXPECT_EQ(scalar(QStringLiteral("select coalesce(DESIGNATION_GUICHET, '') from BIC_CODE_BANQUE where BIC = "
                                  "'SOGEFRPP111'")).toString(),
            QString());
  // What was learnt from the IBAN is found again from the RIB, as both give bank 20041 and branch
  // 1.
  EXPECT_EQ(m.GetBIC(U(RibMartin)), QStringLiteral("SOGEFRPP111"));
}

// ---------------------------------------------------------------- guardians of a branch

// Branch 20041/00001: Sophie Martin (1) and Olivier Bernard (4), both
// PSSTFRPPPAR. Branch 18206/00001: Claire Bernard's IBAN (3) and Marc
// Dupont's plain RIB (2), which the key never reaches.
TEST_F(BICTest, GuardianUpdatesReachTheIBANsOfTheBranch) {
  // One guardian of the branch with a BIC and one without, to tell the two values of
  // seulementVides apart.
  exec(QStringLiteral("update RESPONSABLE set BIC = null where ID = 4"));
  TBIC_DataModule& m = creer();

  m.MajBICResponsables(QStringLiteral("20041"), QStringLiteral("1"), true, QStringLiteral("NEWBFRPP123"));
  EXPECT_EQ(bicResponsable(1), QStringLiteral("PSSTFRPPPAR"));
  EXPECT_EQ(bicResponsable(4), QStringLiteral("NEWBFRPP123"));

  // Overwrites filled BICs this time. The apostrophe would break a statement that pasted the value
  // in as text.
  m.MajBICResponsables(QStringLiteral("20041"), QStringLiteral("00001"), false, QStringLiteral("O'BFRPP"));
  EXPECT_EQ(bicResponsable(1), QStringLiteral("O'BFRPP"));
  EXPECT_EQ(bicResponsable(4), QStringLiteral("O'BFRPP"));

  exec(QStringLiteral("update RESPONSABLE set BIC = 'PSSTFRPPPAR' where ID = 1"));
  // Only guardians holding the old BIC change: 1 has just been put back to it, while 4 holds
  // another and keeps it.
  m.RemplacerBICResponsables(QStringLiteral("20041"), QStringLiteral("1"), QStringLiteral("CEPAFRPP111"),
                             QStringLiteral("PSSTFRPPPAR"));
  EXPECT_EQ(bicResponsable(1), QStringLiteral("CEPAFRPP111"));
  EXPECT_EQ(bicResponsable(4), QStringLiteral("O'BFRPP"));

  // Clearing is limited to the given BIC and stores null, not an empty text.
  m.EffacerBICResponsables(QStringLiteral("20041"), QStringLiteral("1"), QStringLiteral("O'BFRPP"));
  EXPECT_TRUE(scalar(QStringLiteral("select BIC from RESPONSABLE where ID = 4")).isNull());
  EXPECT_EQ(bicResponsable(1), QStringLiteral("CEPAFRPP111"));

  m.MajBICResponsables(QStringLiteral("18206"), QStringLiteral("1"), false, QStringLiteral("AGRIFRPP999"));
  EXPECT_EQ(bicResponsable(3), QStringLiteral("AGRIFRPP999"));
  EXPECT_TRUE(scalar(QStringLiteral("select BIC from RESPONSABLE where ID = 2")).isNull());
  // Another bank's guardians are never touched.
  EXPECT_EQ(bicResponsable(1), QStringLiteral("CEPAFRPP111"));
}

TEST(BICCle, PadsBothCodesToFiveDigits) {
  EXPECT_EQ(TBIC_DataModule::CleGuichet(QStringLiteral("20041"), QStringLiteral("1")), QStringLiteral("2004100001"));
  // Each code is padded on its own before they are joined: 30 becomes 00030, and 12345 is already
  // full.
  EXPECT_EQ(TBIC_DataModule::CleGuichet(QStringLiteral("30"), QStringLiteral("12345")), QStringLiteral("0003012345"));
}
