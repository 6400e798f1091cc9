#include "banking/bic_data_module.h"
#include "banking/conversion_rib_iban.h"
#include "foundation/common/bank_settings.h"
#include "foundation/common/messages.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace B = Ecole::Banque;

// The bank identifier guardians of the school alone carry a RIB, so that a
// run's count speaks of them.
class ConversionTest : public EcoleConnecteeTest {
protected:
  void SetUp() override {
    EcoleConnecteeTest::SetUp();
    exec(U("update RESPONSABLE set RIB = null where ID < 11400 or ID > 11499"));
    module = std::make_unique<TBIC_DataModule>();
  }
  void TearDown() override {
    module.reset();
    EcoleConnecteeTest::TearDown();
  }
  QString col(int id, const char* colonne) {
    return scalar(U("select ") + U(colonne) + U(" from RESPONSABLE where ID = ?"), {id}).toString();
  }
  bool nul(int id, const char* colonne) {
    return scalar(U("select ") + U(colonne) + U(" from RESPONSABLE where ID = ?"), {id}).isNull();
  }
  QStringList colonne(const QString& sql) {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    return ds.GetSQLStringList(sql);
  }
  std::unique_ptr<TBIC_DataModule> module;
  RecordingUserInteraction ui;
};

// ---------------------------------------------------------------- RIB to IBAN

// The plain and the dotted RIB become IBANs and keep their RIB in RIB_OLD;
// an IBAN already there, the one converted before and the RIB with a wrong
// key are neither counted nor marked; the BIC comes from the table.
TEST_F(ConversionTest, GuardiansRIBBecomeIBANAndOnlyConvertedRowsCount) {
  TConversionRIBIBAN conv(module.get());
  EXPECT_EQ(conv.RIBVersIBANResponsables(U("FR"), true, true), 2);
  EXPECT_EQ(col(B::RibSimple, "RIB"), U("FR7630004008190001234560119"));
  EXPECT_EQ(col(B::RibSimple, "RIB_OLD"), U("30004008190001234560119"));
  EXPECT_EQ(col(B::RibSimple, "BIC"), U("BNPAFRPPPAC"));  // the branch's own, not its XXX
  EXPECT_EQ(col(B::RibPoints, "RIB"), U("FR7610278060000001234567872"));
  EXPECT_EQ(col(B::RibPoints, "RIB_OLD"), U("10278.06000.00012345678.72"));
  EXPECT_EQ(col(B::RibPoints, "BIC"), U("CMCIFR2A"));
  // Untouched: the wrong key stays a RIB to be corrected, and comes back next run.
  EXPECT_EQ(col(B::RibInvalide, "RIB"), U("30004008190001112223300"));
  EXPECT_TRUE(nul(B::RibInvalide, "RIB_OLD"));
  EXPECT_TRUE(nul(B::Iban, "RIB_OLD"));
  EXPECT_EQ(col(B::Iban, "BIC"), U("BNPAFRPPOLD"));
  EXPECT_FALSE(ui.progressLog.isEmpty());

  // A second run with "Que les IBAN non renseignés" finds nothing left.
  EXPECT_EQ(conv.RIBVersIBANResponsables(U("FR"), true, true), 0);
  // Without it, the converted rows look like IBANs now and are skipped too.
  EXPECT_EQ(conv.RIBVersIBANResponsables(U("FR"), false, true), 0);
  EXPECT_EQ(col(B::RibSimple, "RIB_OLD"), U("30004008190001234560119"));
}

struct BicCase {
  const char* name;
  bool avecBIC;
  bool brancheConnue;
  const char* attendu;  // the BIC of the plain-RIB guardian after the run
};
class ConversionBicTest : public ConversionTest, public ::testing::WithParamInterface<BicCase> {};

TEST_P(ConversionBicTest, TheBICIsSetOnlyWhenAskedAndFound) {
  const BicCase& c = GetParam();
  exec(U("update RESPONSABLE set BIC = 'ANCIENBIC' where ID = ?"), {B::RibSimple});
  if (!c.brancheConnue) exec(U("delete from BIC_CODE_BANQUE where CODE_BANQUE = 30004"));
  module = std::make_unique<TBIC_DataModule>();
  TConversionRIBIBAN conv(module.get());
  conv.RIBVersIBANResponsables(U("FR"), true, c.avecBIC);
  EXPECT_EQ(col(B::RibSimple, "RIB"), U("FR7630004008190001234560119"));
  EXPECT_EQ(col(B::RibSimple, "BIC"), U(c.attendu));
}

INSTANTIATE_TEST_SUITE_P(Cases, ConversionBicTest,
                         ::testing::Values(BicCase{"NotAsked", false, true, "ANCIENBIC"},
                                           BicCase{"AskedUnknownBranch", true, false, "ANCIENBIC"},
                                           BicCase{"AskedKnownBranch", true, true, "BNPAFRPPPAC"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A row the database refuses stops the whole run: nothing is written, the
// server's text reaches the caller.
TEST_F(ConversionTest, ARefusedGuardianRollsTheRunBack) {
  exec(U("create exception E_RIB_REFUSE 'RIB refusé par la banque'"));
  exec(U("create trigger T_RIB_REFUSE for RESPONSABLE before update as begin "
         "if (new.ID = 11402 and new.RIB <> old.RIB) then exception E_RIB_REFUSE; end"));
  TConversionRIBIBAN conv(module.get());
  try {
    conv.RIBVersIBANResponsables(U("FR"), true, true);
    FAIL() << "the refusal was swallowed";
  } catch (const Error& e) {
    EXPECT_TRUE(e.message().contains(U("RIB refusé par la banque"))) << e.message().toStdString();
  }
  EXPECT_EQ(col(B::RibSimple, "RIB"), U("30004008190001234560119"));
  EXPECT_TRUE(nul(B::RibSimple, "RIB_OLD"));
  EXPECT_TRUE(nul(B::RibSimple, "BIC"));
}

TEST_F(ConversionTest, EstablishmentsConvertBothIdentifiers) {
  exec(U("update ETABLISSEMENT set CLE_RIB = '30004008190001234560119', CLE_RIB2 = '10278060000001234567872' "
         "where ID = 1"));
  exec(U("update ETABLISSEMENT set CLE_RIB = 'FR7630004008190009876540282', CLE_RIB2 = null where ID = 2"));
  TConversionRIBIBAN conv(module.get());
  EXPECT_EQ(conv.RIBVersIBANEtablissements(U("FR")), 1);
  EXPECT_EQ(scalar(U("select CLE_RIB from ETABLISSEMENT where ID = 1")).toString(), U("FR7630004008190001234560119"));
  EXPECT_EQ(scalar(U("select CLE_RIB2 from ETABLISSEMENT where ID = 1")).toString(), U("FR7610278060000001234567872"));
  EXPECT_EQ(scalar(U("select CLE_RIB from ETABLISSEMENT where ID = 2")).toString(), U("FR7630004008190009876540282"));
}

// The second account is converted on its own: beside an empty first one,
// or beside one converted before.
TEST_F(ConversionTest, AnEstablishmentsSecondRIBIsConvertedOnItsOwn) {
  exec(U("update ETABLISSEMENT set CLE_RIB = null, CLE_RIB2 = '30004008190001234560119' where ID = 1"));
  exec(U("update ETABLISSEMENT set CLE_RIB = 'FR7630004008190009876540282', CLE_RIB2 = '10278060000001234567872' "
         "where ID = 2"));
  TConversionRIBIBAN conv(module.get());
  EXPECT_EQ(conv.RIBVersIBANEtablissements(U("FR")), 2);
  EXPECT_TRUE(scalar(U("select CLE_RIB from ETABLISSEMENT where ID = 1")).isNull());
  EXPECT_EQ(scalar(U("select CLE_RIB2 from ETABLISSEMENT where ID = 1")).toString(), U("FR7630004008190001234560119"));
  EXPECT_EQ(scalar(U("select CLE_RIB from ETABLISSEMENT where ID = 2")).toString(), U("FR7630004008190009876540282"));
  EXPECT_EQ(scalar(U("select CLE_RIB2 from ETABLISSEMENT where ID = 2")).toString(), U("FR7610278060000001234567872"));
  EXPECT_EQ(conv.RIBVersIBANEtablissements(U("FR")), 0) << "nothing left to convert";
}

// Only the receipts cashed from the date, and only on the user's word.
TEST_F(ConversionTest, ReceiptsFromADateAfterConfirmation) {
  exec(U("insert into FINANCES (ID, MONTANT, DATE_ENCAISSEMENT, RIB) values (11400, 10, '2025-01-10', "
         "'30004008190001234560119')"));
  exec(U("insert into FINANCES (ID, MONTANT, DATE_ENCAISSEMENT, RIB) values (11401, 10, '2025-02-10', "
         "'30004008190001234560119')"));
  exec(U("insert into FINANCES (ID, MONTANT, DATE_ENCAISSEMENT, RIB) values (11402, 10, '2025-02-11', "
         "'30004008190001112223300')"));
  const DateTime date = DateTime::fromDate(2025, 2, 1);
  TConversionRIBIBAN conv(module.get());
  ui.answers = {MsgButton::Non};
  try {
    conv.RIBVersIBANMouvements(date, U("FR"));
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Traitement annulé"));
  }
  EXPECT_EQ(ui.shown.last().text, U("Confirmez vous la transformation des RIB des mouvements postérieurs au 01.02.2025"));
  EXPECT_EQ(scalar(U("select RIB from FINANCES where ID = 11401")).toString(), U("30004008190001234560119"));

  ui.answers = {MsgButton::Oui};
  EXPECT_EQ(conv.RIBVersIBANMouvements(date, U("FR")), 1);
  EXPECT_EQ(scalar(U("select RIB from FINANCES where ID = 11400")).toString(), U("30004008190001234560119"));
  EXPECT_EQ(scalar(U("select RIB from FINANCES where ID = 11401")).toString(), U("FR7630004008190001234560119"));
  EXPECT_EQ(scalar(U("select RIB from FINANCES where ID = 11402")).toString(), U("30004008190001112223300"));
}

// ---------------------------------------------------------------- IBAN to RIB

TEST_F(ConversionTest, IBANBackToRIBKeepsTheIBANOnce) {
  TConversionRIBIBAN conv(module.get());
  EXPECT_EQ(conv.IBANVersRIBResponsables(true), 3);  // 11401, 11404, 11405
  EXPECT_EQ(col(B::Iban, "RIB"), U("30004008190009876540282"));
  EXPECT_EQ(col(B::Iban, "IBAN_OLD"), U("FR7630004008190009876540282"));
  EXPECT_EQ(col(B::RibSimple, "RIB"), U("30004008190001234560119"));
  EXPECT_TRUE(nul(B::RibSimple, "IBAN_OLD"));
  // A stored IBAN the rules refuse is not turned into a RIB nor marked.
  exec(U("update RESPONSABLE set RIB = 'FR7630004008190009876540200', IBAN_OLD = null where ID = ?"), {B::Iban});
  EXPECT_EQ(conv.IBANVersRIBResponsables(true), 0);
  EXPECT_TRUE(nul(B::Iban, "IBAN_OLD"));
}

// ---------------------------------------------------------------- BIC

TEST_F(ConversionTest, GuardiansWithoutBICTakeTheTableOne) {
  TConversionRIBIBAN conv(module.get());
  // 11400 (plain RIB), 11402 (dotted RIB), 11404 and 11405 (IBANs); 11401 has one, 11403 is invalid.
  EXPECT_EQ(conv.BICResponsablesDepuisTable(), 4);
  EXPECT_EQ(col(B::IbanSansBic, "BIC"), U("BNPAFRPPPAC"));
  EXPECT_EQ(col(B::DejaConverti, "BIC"), U("CMCIFR2A"));
  EXPECT_EQ(col(B::Iban, "BIC"), U("BNPAFRPPOLD"));
  EXPECT_TRUE(nul(B::RibInvalide, "BIC"));
}

struct TableCase {
  const char* name;
  int mode;
  std::vector<const char*> attendus;  // BICs of 30004/819 afterwards
  int compte;
};
class TableBicTest : public ConversionTest, public ::testing::WithParamInterface<TableCase> {};

// Marie's IBAN with its BIC BNPAFRPPOLD feeds the table; only French IBANs do.
TEST_P(TableBicTest, TheGuardiansFeedTheTable) {
  const TableCase& c = GetParam();
  exec(U("delete from BIC_CODE_BANQUE where CODE_BANQUE = 30004 and BIC = 'BNPAFRPPPAC'"));
  exec(U("insert into RESPONSABLE (ID, RESPONSABLE, RIB, BIC) values (11410, 'BELGE', 'BE68539007547034', 'GEBABEBB')"));
  module = std::make_unique<TBIC_DataModule>();
  TConversionRIBIBAN conv(module.get());
  EXPECT_EQ(conv.TableBICDepuisResponsables(c.mode), c.compte);
  QStringList attendus;
  for (const char* b : c.attendus) attendus << U(b);
  EXPECT_EQ(colonne(U("select BIC from BIC_CODE_BANQUE where CODE_BANQUE = 30004 and CODE_GUICHET = 819 order by BIC")),
            attendus);
  EXPECT_EQ(scalar(U("select count(*) from BIC_CODE_BANQUE where BIC = 'GEBABEBB'")).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableBicTest,
    ::testing::Values(TableCase{"Conserver", 0, {"BNPAFRPPXXX"}, 0},
                      TableCase{"Remplacer", 1, {"BNPAFRPPOLD"}, 1},
                      TableCase{"Ajouter", 3, {"BNPAFRPPOLD", "BNPAFRPPXXX"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Three more guardians of Marie's branch, each with a BIC of its own:
// BNPAFRPPAAA, BNPAFRPPBBB and BNPAFRPPCCC.
class TableBicRunTest : public ConversionTest {
protected:
  void SetUp() override {
    ConversionTest::SetUp();
    for (int i = 0; i < 3; ++i)
      exec(U("insert into RESPONSABLE (ID, RESPONSABLE, RIB, BIC) values (?, 'BRANCHE', "
             "'FR7630004008190009876540282', ?)"),
           {11420 + i, U("BNPAFRPP") + QString(3, QChar(u'A' + i))});
    module = std::make_unique<TBIC_DataModule>();
  }
  int rangees() { return scalar(U("select count(*) from BIC_CODE_BANQUE where CODE_BANQUE = 30004")).toInt(); }
  // The transactions that wrote the branch's rows learnt from the guardians.
  int transactions() {
    return scalar(U("select count(distinct RDB$RECORD_VERSION) from BIC_CODE_BANQUE where CODE_BANQUE = 30004 "
                    "and BIC in ('BNPAFRPPOLD', 'BNPAFRPPAAA', 'BNPAFRPPBBB', 'BNPAFRPPCCC', 'BNPAFRPPDDD')"))
        .toInt();
  }
};

// The guardians' BICs feed the table, each pair once and all in one
// commit: four added beside the branch's own, none at the next run.
TEST_F(TableBicRunTest, TheGuardiansFeedTheTableOnceInOneCommit) {
  TConversionRIBIBAN conv(module.get());
  const int avant = rangees();
  EXPECT_EQ(conv.TableBICDepuisResponsables(3), 4);  // BNPAFRPPOLD and the three above
  EXPECT_EQ(rangees(), avant + 4);
  EXPECT_EQ(transactions(), 1);
  EXPECT_EQ(conv.TableBICDepuisResponsables(3), 0);
  EXPECT_EQ(rangees(), avant + 4);
}

// A pair the database refuses midway (the third of four) writes none of
// them and says so; the run after the guardian's correction writes each
// pair once, nothing of the refused run coming back with it.
TEST_F(TableBicRunTest, ARefusedPairMidwayWritesNone) {
  exec(U("create exception E_BIC_REFUSE 'BIC refusé par la banque'"));
  exec(U("create trigger T_BIC_REFUSE for BIC_CODE_BANQUE before insert or update as begin "
         "if (new.BIC = 'BNPAFRPPBBB') then exception E_BIC_REFUSE; end"));
  TConversionRIBIBAN conv(module.get());
  const int avant = rangees();
  try {
    conv.TableBICDepuisResponsables(3);
    FAIL() << "the refusal was swallowed";
  } catch (const Error& e) {
    EXPECT_TRUE(e.message().startsWith(U("La table des BIC n'a pas été modifiée"))) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(U("BIC refusé par la banque"))) << e.message().toStdString();
  }
  EXPECT_EQ(rangees(), avant);

  exec(U("update RESPONSABLE set BIC = 'BNPAFRPPDDD' where ID = 11421"));
  EXPECT_EQ(conv.TableBICDepuisResponsables(3), 4);
  EXPECT_EQ(rangees(), avant + 4);
  EXPECT_EQ(scalar(U("select count(*) from BIC_CODE_BANQUE where BIC = 'BNPAFRPPBBB'")).toInt(), 0);
  EXPECT_EQ(transactions(), 1);
}

// Every value a run writes is bound: a quote in the BIC the table gives or
// in the country code reaches the row as it is.
TEST_F(ConversionTest, ValuesHoldingAQuoteAreWrittenAsTheyAre) {
  exec(U("update BIC_CODE_BANQUE set BIC = 'BNP''AFRPPAC' where BIC = 'BNPAFRPPPAC'"));
  module = std::make_unique<TBIC_DataModule>();
  TConversionRIBIBAN conv(module.get());
  EXPECT_EQ(conv.BICResponsablesDepuisTable(), 4);
  EXPECT_EQ(col(B::IbanSansBic, "BIC"), U("BNP'AFRPPAC"));
  exec(U("update RESPONSABLE set BIC = null where ID = ?"), {B::RibSimple});
  EXPECT_EQ(conv.RIBVersIBANResponsables(U("FR"), true, true), 2);
  EXPECT_EQ(col(B::RibSimple, "BIC"), U("BNP'AFRPPAC"));
  EXPECT_EQ(col(B::RibSimple, "RIB"), U("FR7630004008190001234560119"));
  EXPECT_EQ(col(B::RibSimple, "RIB_OLD"), U("30004008190001234560119"));

  ScopedBankSettings garde(false, QStringLiteral("FR"));
  TConversionRIBIBAN::EnregistrerCodePays(U("F'"));
  EXPECT_EQ(scalar(U("select IBAN_CODEPAYS from PARAM_APPLI")).toString(), U("F'"));
}

TEST_F(ConversionTest, DotsAreRemoved) {
  TConversionRIBIBAN conv(module.get());
  EXPECT_EQ(conv.SupprimerPointsResponsables(), 1);
  EXPECT_EQ(col(B::RibPoints, "RIB"), U("10278060000001234567872"));
  EXPECT_EQ(col(B::RibSimple, "RIB"), U("30004008190001234560119"));
}

// ---------------------------------------------------------------- country code

TEST_F(ConversionTest, CountryCodeQuestionAndSaving) {
  EXPECT_TRUE(TConversionRIBIBAN::ConfirmerCodePays(U("FR")));
  EXPECT_TRUE(ui.shown.isEmpty());
  ui.answers = {MsgButton::Non};
  EXPECT_FALSE(TConversionRIBIBAN::ConfirmerCodePays(U("BE")));
  EXPECT_EQ(ui.lastText(),
            U("Le code pays est différent de \"FR\", confirmez vous la conversion avec le code pays : BE"));

  ScopedBankSettings garde(false, QStringLiteral("FR"));
  TConversionRIBIBAN::EnregistrerCodePays(U("MC"));
  EXPECT_EQ(CodePaysDefaut(), U("MC"));
  EXPECT_EQ(scalar(U("select IBAN_CODEPAYS from PARAM_APPLI")).toString(), U("MC"));
}
