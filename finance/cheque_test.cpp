/*
 * Checks the cheque reading in two parts. The first needs no database: each text goes through
 * LireChaine and, when it can be split, through Verifier, since a text may be readable and still
 * not be a valid cheque. The second writes receipts into FINANCES with recu() and then asks
 * VerifierCheque whom the cheque belongs to, or whether it was already cashed.
 */
#include "finance/cheque.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

// ---------------------------------------------------------------- split and check

struct ChaineCase {
  const char* texte;
  // False when LireChaine itself must refuse the text; the pieces and valide are then not looked
  // at.
  bool lu;
  const char* numero;
  const char* zone2;
  const char* zone3;
  bool valide;  // Verifier accepts it
  const char* refus = "";  // after "Chèque invalide : " and the text, when not read
};

class ChequeChaineTest : public ::testing::TestWithParam<ChaineCase> {};

TEST_P(ChequeChaineTest, SplitThenCheck) {
  const ChaineCase& c = GetParam();
  const QString texte = QString::fromUtf8(c.texte);
  if (!c.lu) {
    // The whole message is compared, so the text read and the zone refused must both appear in it.
    EXPECT_EQ(MessageErreur([&] { TCheque::LireChaine(texte); }), U("Chèque invalide : ") + texte + U(c.refus));
    return;
  }
  const TChequeLu ch = TCheque::LireChaine(texte);
  EXPECT_EQ(ch.Numero, QString::fromUtf8(c.numero));
  EXPECT_EQ(ch.Zone2, QString::fromUtf8(c.zone2));
  EXPECT_EQ(ch.Zone3, QString::fromUtf8(c.zone3));
  // MessageErreur gives an empty string when nothing is raised, which is what a valid cheque must
  // produce.
  EXPECT_EQ(MessageErreur([&] { TCheque::Verifier(ch); }), c.valide ? QString() : U("Chèque invalide "));
}

// The cases marked read but not valid each break one rule: a number of 6 characters, a zone of 11,
// a letter in the number or in a zone. "1234567 9012" has the right 12 characters and fails on its
// space alone, so checking the length would not be enough.
INSTANTIATE_TEST_SUITE_P(
    Textes, ChequeChaineTest,
    ::testing::Values(
        ChaineCase{"1234567-123456789012-123456789012", true, "1234567", "123456789012", "123456789012", true},
        // A fourth piece is ignored; a piece over 12 characters is refused,
        // named (cut, it would be another cheque).
        ChaineCase{"1234567-123456789012-123456789012-99", true, "1234567", "123456789012", "123456789012", true},
        ChaineCase{"1234567-1234567890123-12345678901234", false, "", "", "", false,
                   " (Lecture refusée : zone 2 « 1234567890123 » de 13 caractères, 12 au plus)"},
        ChaineCase{"1234567890123-123456789012-123456789012", false, "", "", "", false,
                   " (Lecture refusée : zone 1 « 1234567890123 » de 13 caractères, 12 au plus)"},
        // Fewer than three pieces: not a cheque.
        ChaineCase{"1234567-123456789012", false, "", "", "", false},
        ChaineCase{"1234567-123456789012-", false, "", "", "", false},
        ChaineCase{"", false, "", "", "", false},
        // Lengths 7, 12, 12 and numbers.
        ChaineCase{"123456-123456789012-123456789012", true, "123456", "123456789012", "123456789012", false},
        ChaineCase{"1234567-12345678901-123456789012", true, "1234567", "12345678901", "123456789012", false},
        ChaineCase{"12345A7-123456789012-123456789012", true, "12345A7", "123456789012", "123456789012", false},
        ChaineCase{"1234567-12345678901X-123456789012", true, "1234567", "12345678901X", "123456789012", false},
        ChaineCase{"1234567-123456789012-1234567 9012", true, "1234567", "123456789012", "1234567 9012", false},
        ChaineCase{"--", false, "", "", "", false}));

TEST(Cheque, Identity) {
  EXPECT_EQ(TCheque::GetIdCheque(TChequeLu{U("1234567"), U("111111111111"), U("222222222222")}),
            U("111111111111-222222222222"));
}

// ---------------------------------------------------------------- already cashed

class ChequeDbTest : public SchoolDbTest {
protected:
  // The base class comes first because it provides db, to which the connection is attached; the
  // dataset is then given that connection.
  void SetUp() override {
    SchoolDbTest::SetUp();
    sql.UseAttachment(db.get());
    ds.SetConnection(&sql);
  }
  // The reverse order of SetUp: the dataset, then its connection, then the database they use.
  void TearDown() override {
    ds.Close();
    sql.Close();
    SchoolDbTest::TearDown();
  }
  // Inserts one receipt. An individual of 0 is written as null, to play a receipt that belongs to
  // nobody. The amount, mode, quarter and year are fixed, as the queries under test do not read
  // them.
  void recu(int id, int individu, const char* reference, const char* idCheque, const char* date) {
    exec(U("insert into FINANCES (ID, INDIVIDU, MONTANT, REFERENCE, ID_CHEQUE, DATE_ENCAISSEMENT, MODE, TYPE_ENREG, "
           "TRIMESTRE, ANNEE, SUPPRESSION) values (?, ?, 10, ?, ?, ?, 1, 1, 2, 2024, 0)"),
         {id, individu ? QVariant(individu) : QVariant(), U(reference), U(idCheque), U(date)});
  }
  SqlConnection sql;
  TZylClientDataSet ds;
};

TEST_F(ChequeDbTest, UnknownChequeHasNoIndividual) {
  EXPECT_EQ(TCheque::VerifierCheque(ds, TChequeLu{U("1234567"), U("111111111111"), U("222222222222")}), 0);
}

TEST_F(ChequeDbTest, LatestReceiptWithTheSameZonesGivesTheIndividual) {
  recu(101, Ecole::Individu::MartinLea, "0000001", "111111111111-222222222222", "2025-01-10 10:00:00");
  recu(102, Ecole::Individu::DupontChloe, "0000002", "111111111111-222222222222", "2025-02-10 10:00:00");
  // Inserted after 102 but dated before it: the date decides, not the id or the order of
  // insertion.
  recu(103, Ecole::Individu::BernardEmma, "0000003", "111111111111-222222222222", "2024-12-10 10:00:00");
  // The most recent of all, but its first zone differs, so it must not be picked.
  recu(104, Ecole::Individu::RobertJade, "0000004", "999999999999-222222222222", "2025-03-10 10:00:00");
  // The number 0000009 is on no receipt, so the cheque is new and only its zones are recognised.
  // Receipts 101, 102 and 103 share them, and 102, of February 2025, is the latest.
  EXPECT_EQ(TCheque::VerifierCheque(ds, TChequeLu{U("0000009"), U("111111111111"), U("222222222222")}),
            Ecole::Individu::DupontChloe);
}

TEST_F(ChequeDbTest, LatestReceiptWithoutIndividualGivesNone) {
  recu(101, Ecole::Individu::MartinLea, "0000001", "111111111111-222222222222", "2025-01-10 10:00:00");
  // The later receipt has no individual. The answer is 0, and the search does not go back to
  // Martin Lea's older one.
  recu(102, 0, "0000002", "111111111111-222222222222", "2025-02-10 10:00:00");
  EXPECT_EQ(TCheque::VerifierCheque(ds, TChequeLu{U("0000009"), U("111111111111"), U("222222222222")}), 0);
}

TEST_F(ChequeDbTest, SameZonesAndNumberIsAlreadyCashed) {
  recu(101, Ecole::Individu::MartinLea, "1234567", "111111111111-222222222222", "2025-01-10 10:00:00");
  // Number and zones both match receipt 101, so the call raises instead of returning the
  // individual.
  EXPECT_EQ(MessageErreur([&] {
              TCheque::VerifierCheque(ds, TChequeLu{U("1234567"), U("111111111111"), U("222222222222")});
            }),
            U("Ce chèque a déjà été encaissé"));
  // Same number on another account: a different cheque.
  EXPECT_EQ(TCheque::VerifierCheque(ds, TChequeLu{U("1234567"), U("111111111111"), U("333333333333")}), 0);
}

TEST_F(ChequeDbTest, QuoteInAZoneIsHarmless) {
  recu(101, Ecole::Individu::MartinLea, "1234567", "111111111111-222222222222", "2025-01-10 10:00:00");
  // Pasted into the text, these zones would match every receipt.
  EXPECT_EQ(TCheque::VerifierCheque(ds, TChequeLu{U("x' or '1'='1"), U("' or ''='"), U("' or '1'='1")}), 0);
  // The other direction: quotes inside stored values must still match exactly. The two zones
  // joined by "-" give the ID_CHEQUE of this receipt, which is therefore found as already cashed.
  recu(102, Ecole::Individu::DupontChloe, "12'4567", "1111'1111111-2222222'2222", "2025-01-11 10:00:00");
  EXPECT_EQ(MessageErreur([&] {
              TCheque::VerifierCheque(ds, TChequeLu{U("12'4567"), U("1111'1111111"), U("2222222'2222")});
            }),
            U("Ce chèque a déjà été encaissé"));
}

TEST_F(ChequeDbTest, FillsTheReceipt) {
  // The record is only opened, not put in edit, so RemplirFinance has to do that itself.
  ds.OpenSQL(U("select ID, REFERENCE, ID_CHEQUE from FINANCES where ID = 2"));
  TCheque::RemplirFinance(ds, TChequeLu{U("7654321"), U("111111111111"), U("222222222222")});
  // Still in edit afterwards: the two fields are filled but the record is not posted.
  EXPECT_TRUE(ds.IsEditing());
  EXPECT_EQ(ds.FieldByName(U("REFERENCE")).AsString(), U("7654321"));
  EXPECT_EQ(ds.FieldByName(U("ID_CHEQUE")).AsString(), U("111111111111-222222222222"));
}
