// The numbering of the daily receipts sheets and their validation, on
// copies of the school with the sheet's receipts (Ecole::FQE): every edge of
// the numbering, the statements' lots, and a validation that either stamps,
// archives and records the whole sheet or changes nothing.
#include "banking/num_fqe.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/named_lock.h"
#include "platform/base/errors.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/school_etablissement_tiers.h"
#include "platform/testing/school_fqe.h"
#include "platform/testing/test_support.h"
#include "reports/framework/etats_test_support.h"
#include <gtest/gtest.h>

namespace {

// Starts each case from the school data with no sheet and no stamp left, so the expected numbers
// depend only on the rows the case inserts. The helpers load a numbering at a chosen date, record
// a sheet, and print the table as short strings for comparison.
class NumFQETest : public EtatsTest {
protected:
  // The base's SetUp comes first because it provides db. The additions follow, and the clearing
  // comes last so that it also covers what they inserted.
  void SetUp() override {
    EtatsTest::SetUp();
    Ecole::Tiers::Ajouter(*db);
    Ecole::FQE::Ajouter(*db);
    // The school's own sheet (number 1) is left out: each case sets its rows.
    exec(U("delete from NUM_FQE_AN"));
    // Stamps left on receipts or lines count when the next number is sought, so leaving them would
    // shift the numbers expected below.
    exec(U("update FINANCES set NUM_FQE = null"));
    exec(U("update VENTILATION set NUM_FQE = null"));
  }
  // Aujourdhui is replaced before Charger so that the year is that of the given day and not of the
  // machine. Settings are read at loading time: a case that changes PARAMETRES_GENERAUX has to
  // call this again.
  TNumFQE charger(const QDate& jour) {
    TNumFQE n;
    n.Aujourdhui = [jour] { return jour; };
    n.Charger(*db);
    return n;
  }
  // The sheet's rows recorded, in a transaction of the test.
  void enregistrer(TNumFQE& n, int archive) {
    // The number is taken once and used for both the rows and the object. Enregistre comes after
    // the commit and brings n up to date in memory, which lets a case read the following number
    // without loading again.
    Transaction tr(*db);
    const int numero = n.ProchainNumFQE();
    n.Enregistrer(tr, archive, numero);
    tr.commit();
    n.Enregistre(numero, DateTime::now());
  }
  // "NUM_FQE/ANNEE/NUM_AN/ETABLISSEMENT/ID_TABLE_ARCHIVE" of every row.
  QStringList lignes() {
    // A null establishment prints as 0, yet the sort is on the raw column, where Firebird puts
    // nulls first. A sheet's row without establishment therefore comes before its others.
    Transaction tr(*db, Isolation::ReadOnly);
    Statement s(tr, U("select NUM_FQE, ANNEE, NUM_AN, coalesce(ETABLISSEMENT, 0), ID_TABLE_ARCHIVE from NUM_FQE_AN "
                      "order by NUM_FQE, ETABLISSEMENT"));
    s.open();
    QStringList r;
    while (s.next())
      r << QStringLiteral("%1/%2/%3/%4/%5").arg(s.value(0).toInt()).arg(s.value(1).toInt()).arg(s.value(2).toInt())
               .arg(s.value(3).toInt()).arg(s.value(4).toInt());
    tr.commit();
    return r;
  }
  // Inserts one row directly, without the numbering code. Left out, the establishment is null and
  // the archive id is 0.
  void sheet(int numero, int annee, int rang, QVariant etab = QVariant(), int archive = 0) {
    exec(U("insert into NUM_FQE_AN (NUM_FQE, ANNEE, NUM_AN, DATE_FQE, ETABLISSEMENT, ID_TABLE_ARCHIVE) "
           "values (?, ?, ?, current_timestamp, ?, ?)"),
         {numero, annee, rang, etab, archive});
  }
};

const QDate kMars2026(2026, 3, 2);

// Two counters move separately: the rank restarts with the year, the running number does not. From
// numbers 56 and 57 with ranks 3 and 4, the next sheet is number 58 with rank 5.
TEST_F(NumFQETest, GlobalNumberingPerYearFollowsTheRankAndTheRunningNumber) {
  exec(U("update PARAMETRES_GENERAUX set NUM_FQE_USE_AN = 1, NUM_FQE_ETAB = 0"));
  sheet(56, 2026, 3);
  sheet(57, 2026, 4);
  TNumFQE n = charger(kMars2026);
  EXPECT_TRUE(n.ParAnnee);
  EXPECT_FALSE(n.ParEtablissement);
  EXPECT_EQ(n.GetProchainNumeroFQE(), U("2026 - 5"));
  enregistrer(n, 77);
  EXPECT_EQ(lignes().last(), U("58/2026/5/0/77"));
  EXPECT_EQ(n.GetProchainNumeroFQE(), U("2026 - 6"));
  EXPECT_EQ(n.ProchainNumFQE(), 59);

  // The first sheet of a new year: rank 1, the running number goes on.
  TNumFQE an = charger(QDate(2027, 1, 4));
  // No row exists for 2027, so the rank is 1 although 2026 had reached 5; the running number still
  // goes from 58 to 59.
  EXPECT_EQ(an.GetProchainNumeroFQE(), U("2027 - 1"));
  enregistrer(an, 78);
  EXPECT_EQ(lignes().last(), U("59/2027/1/0/78"));

  // Without the year: the running number alone.
  exec(U("update PARAMETRES_GENERAUX set NUM_FQE_USE_AN = 0"));
  // A new loading picks up the changed setting. The highest recorded number is 59, hence 60 with
  // no year in front.
  EXPECT_EQ(charger(QDate(2027, 1, 4)).GetProchainNumeroFQE(), U("60"));
}

TEST_F(NumFQETest, PerEstablishmentOneNumberAndEachEstablishmentsOwnRank) {
  exec(U("update PARAMETRES_GENERAUX set NUM_FQE_USE_AN = 1, NUM_FQE_ETAB = 1"));
  sheet(50, 2026, 3, 1);
  sheet(40, 2025, 7, 2);  // last year's: the collège starts again at 1
  // The third id is the establishment added by the fixture, printed as 501000 in the expected
  // rows.
  const QList<int> tous{1, 2, Ecole::Tiers::Etablissement};
  for (const bool aucunCoche : {false, true}) {
    SCOPED_TRACE(aucunCoche ? "none checked" : "three checked");
    // Removes the sheet 51 of the previous pass, so both passes start from the same two rows, 50
    // and 40.
    exec(U("delete from NUM_FQE_AN where NUM_FQE > 50"));
    TNumFQE n = charger(kMars2026);
    ASSERT_EQ(n.Etablissements.size(), 3);
    // Only the first establishment has a row in 2026 and so shows a rank; the other two show their
    // name alone.
    EXPECT_EQ(n.Libelles(), (QStringList{U("Lycée Jean Moulin : 2026 / 3"), U("Collège Les Tilleuls"),
                                         U("Lycée professionnel Arago")}));
    // None checked gives every identifier of the list, as all checked does.
    n.MarquerEtabSelectionnes(tous);
    EXPECT_EQ(n.NbEtabSelectionnes, 3);
    // With several establishments checked, no single one is selected and the value is 0.
    EXPECT_EQ(n.EtabSelectionne, 0);
    EXPECT_EQ(n.GetProchainNumeroFQE(), U("2026 - 4")) << "the global rank of the year";
    enregistrer(n, 9);
    // One sheet, three rows with the same number 51, one above the highest recorded. The ranks are
    // each establishment's own: 3 + 1 = 4 for the first, and 1 for the two that have nothing in
    // 2026, the rank 7 of 2025 being ignored.
    EXPECT_EQ(lignes(), (QStringList{U("40/2025/7/2/0"), U("50/2026/3/1/0"), U("51/2026/4/1/9"), U("51/2026/1/2/9"),
                                     U("51/2026/1/501000/9")}));
    // The label follows the recording in memory; n was not loaded again.
    EXPECT_EQ(n.Libelles().first(), U("Lycée Jean Moulin : 2026 / 4"));
  }

  // One establishment checked: its own next rank, or its number + 1.
  TNumFQE n = charger(kMars2026);
  n.MarquerEtabSelectionnes({2});
  EXPECT_EQ(n.EtabSelectionne, 2);
  // The rows of the last pass are still there: establishment 2 has rank 1 in 2026, so its next is
  // 2, not the global rank.
  EXPECT_EQ(n.GetProchainNumeroFQE(), U("2026 - 2"));
  exec(U("update PARAMETRES_GENERAUX set NUM_FQE_USE_AN = 0"));
  TNumFQE sansAn = charger(kMars2026);
  sansAn.MarquerEtabSelectionnes({1});
  // Without the year, the number comes from the establishment's own last sheet: 51 + 1 = 52.
  EXPECT_EQ(sansAn.GetProchainNumeroFQE(), U("52"));
  EXPECT_EQ(sansAn.Libelles().first(), U("Lycée Jean Moulin : 51"));
}

// The next number is one above the highest found in several places: the settings column, the
// stamps on receipts and those on their lines. Recording a sheet must leave the settings column as
// it was.
TEST_F(NumFQETest, TheRunningNumberIsAboveEveryNumberCarriedAndTheLegacyColumnIsKept) {
  struct Cas {
    const char* quoi;
    const char* sql;
    int prochain;
  } cas[] = {
      {"no sheet", "update PARAMETRES_GENERAUX set NUM_FQE = null", 1},
      {"legacy column", "update PARAMETRES_GENERAUX set NUM_FQE = 120", 121},
      {"a receipt stamped by a deleted sheet", "update FINANCES set NUM_FQE = 130 where ID = 504000", 131},
      {"a line stamped by a deleted sheet", "update VENTILATION set NUM_FQE = 140 where ID = 504002", 141},
  };
  // The cases add up, as nothing is reset between them. Each value is higher than the one before
  // (120, 130, 140), so each result shows that the new source was read.
  for (const Cas& c : cas) {
    exec(QString::fromUtf8(c.sql));
    EXPECT_EQ(charger(kMars2026).ProchainNumFQE(), c.prochain) << c.quoi;
  }
  // With the stamps gone, 120 in the settings is the highest again and the sheet recorded below
  // takes 121.
  exec(U("update FINANCES set NUM_FQE = null"));
  exec(U("update VENTILATION set NUM_FQE = null"));
  TNumFQE n = charger(kMars2026);
  enregistrer(n, 0);
  EXPECT_EQ(lignes(), QStringList{U("121/2026/1/0/0")});
  // The column is still there, with its value: no DDL at run time.
  EXPECT_EQ(scalar(U("select NUM_FQE from PARAMETRES_GENERAUX")).toInt(), 120);
  // The recorded row 121 now exceeds the column's 120, giving 122.
  EXPECT_EQ(charger(kMars2026).ProchainNumFQE(), 122);
}

TEST_F(NumFQETest, IdsGoInStatementsOf31AtMost) {
  // Splits the ids 1 to n and returns the size of each lot, so the edges can be compared as plain
  // lists.
  auto tailles = [](int n) {
    QList<int> ids;
    for (int i = 0; i < n; ++i) ids << i + 1;
    QList<int> t;
    for (const QList<int>& lot : FQE::Lots(ids)) t << int(lot.size());
    return t;
  };
  // An empty list gives no lot at all, hence no statement with an empty list of ids. At 31 the lot
  // is exactly full; 65 gives 31 + 31 + 3.
  EXPECT_EQ(tailles(0), QList<int>{});
  EXPECT_EQ(tailles(30), QList<int>{30});
  EXPECT_EQ(tailles(31), QList<int>{31});
  EXPECT_EQ(tailles(65), (QList<int>{31, 31, 3}));
}

// The register's deletions: each sheet's rows as asked, none of the others.
TEST_F(NumFQETest, TheRegisterDeletesEachSheetsRowsAsAsked) {
  // Sheet 1 has three rows: establishments 1 and 2, and none. Sheets 2 and 3 are there to show
  // what a deletion must leave.
  sheet(1, 2026, 1, 1);
  sheet(1, 2026, 1, 2);
  sheet(1, 2026, 1);
  sheet(2, 2026, 2, 1);
  sheet(3, 2026, 3);
  sheet(3, 2026, 3, 2);
  using L = FQE::NumeroArchive::Lignes;
  // Asks for one establishment's row of sheet 1 and the row without establishment of sheet 3. The
  // sibling rows of both sheets remain.
  FQE::SupprimerNumeros(*db, {{1, L::Etablissement, 2}, {3, L::SansEtablissement, 0}});
  EXPECT_EQ(lignes(), (QStringList{U("1/2026/1/0/0"), U("1/2026/1/1/0"), U("2/2026/2/1/0"), U("3/2026/3/2/0")}));
  // Toutes takes the two rows left of sheet 1, the one with a null establishment included.
  FQE::SupprimerNumeros(*db, {{1, L::Toutes, 0}});
  EXPECT_EQ(lignes(), (QStringList{U("2/2026/2/1/0"), U("3/2026/3/2/0")}));
}

// The validation, as the form's print event runs it.
class ValidationFQETest : public NumFQETest {
protected:
  // Adds to the numbering fixture what a validation needs and selects a single day, the same date
  // at both ends.
  void SetUp() override {
    NumFQETest::SetUp();
    demarrer();
    connecter();
    sel.debut = sel.fin = Ecole::FQE::Jour1;
  }
  // The preview: the numbers, the rows and the number shown.
  void apercu() {
    // Takes the state the user would have seen: the fingerprint of the receipts and the number.
    // valider compares against vu, so a case that changes data between the two calls tests the
    // refusal.
    num = charger(kMars2026);
    Transaction tr(*db, Isolation::ReadOnly);
    vu.empreinte = FQE::LireEmpreinte(tr, true, sel);
    tr.commit();
    vu.numero = num.ProchainNumFQE();
  }
  // Runs the validation with the two steps of the copy given as callbacks: reserving an id, then
  // writing the report under that id. The reservation can be made to throw, to play an unreachable
  // reports database.
  FQE::Validation valider() {
    CopieValidee copie;
    copie.reserver = [this] {
      if (sansBaseEtats) throw Error(U("base des états"));
      return etats->ReserverIdArchive();
    };
    copie.archiver = [this](int id, int numero) { etats->ArchiverEtatSous(id, FQE::Titre, petitEtat(), numero); };
    return FQE::ValiderFiche(*GlobalSQLConnection(), num, true, sel, vu, copie);
  }
  // Returns the message of the refusal, or an empty string when the validation went through. Error
  // is caught first so that its own message() is used and not what().
  QString erreur() {
    try {
      valider();
    } catch (const Error& e) {
      return e.message();
    } catch (const std::exception& e) {
      return QString::fromUtf8(e.what());
    }
    return QString();
  }
  // Counts the stamped rows of a table; the name goes into the statement as text, so pass a plain
  // table name.
  int tamponnes(const char* table) {
    return scalar(U("select count(*) from ") + QString::fromLatin1(table) + U(" where NUM_FQE is not null")).toInt();
  }
  // The four places a validation writes to: both stamps, the sheet's row and the archived copy.
  void rienNaChange() {
    EXPECT_EQ(tamponnes("FINANCES"), 0);
    EXPECT_EQ(tamponnes("VENTILATION"), 0);
    EXPECT_EQ(lignes(), QStringList());
    EXPECT_EQ(copies(), QStringList());
  }

public:
  using NumFQETest::attachAgain;
  using NumFQETest::exec;
  // These members are public, with the two using declarations above, because the lambdas in the
  // table of cases reach the fixture through a ValidationFQETest reference, which protected access
  // from the derived test class does not allow.
  FQE::Selection sel;
  FQE::Apercu vu;
  TNumFQE num;
  bool sansBaseEtats = false;
  // Held by the fixture so that the lock outlives the lambda that takes it and is still held when
  // the validation runs.
  std::unique_ptr<TLock> verrou;
};

TEST_F(ValidationFQETest, StampsTheSheetsReceiptsArchivesAndRecordsItsNumber) {
  apercu();
  // Five lines for four receipts: the stamps are checked separately on the two tables for that
  // reason.
  EXPECT_EQ(vu.empreinte.ventilations, (QList<int>{504000, 504001, 504002, 504003, 504004}));
  EXPECT_EQ(vu.empreinte.finances, (QList<int>{504000, 504001, 504002, 504003}));
  EXPECT_EQ(vu.empreinte.total, Money::fromString(U("190.50")));
  const FQE::Validation v = valider();
  EXPECT_EQ(v.numero, 1);
  // Five lines fit in a single lot, below the limit of 31.
  EXPECT_EQ(v.lotsVentilation, QList<int>{5});
  EXPECT_EQ(scalar(U("select count(*) from VENTILATION where NUM_FQE = 1")).toInt(), 5);
  EXPECT_EQ(scalar(U("select count(*) from FINANCES where NUM_FQE = 1")).toInt(), 4);
  // The refund and the next day's receipt stay unstamped.
  EXPECT_TRUE(scalar(U("select NUM_FQE from FINANCES where ID = ?"), {Ecole::FQE::Remboursement}).isNull());
  EXPECT_TRUE(scalar(U("select NUM_FQE from FINANCES where ID = ?"), {Ecole::FQE::FinanceLeaJour2}).isNull());
  EXPECT_EQ(copies(), QStringList{FQE::Titre + U("|1")});
  EXPECT_EQ(lignes(), QStringList{U("1/2026/1/0/%1").arg(v.archive)});
  // The validation also updates num itself, without a new loading.
  EXPECT_EQ(num.ProchainNumFQE(), 2);
  // The lock is free again.
  TLock autre(FQE::NomVerrou, GlobalSQLConnection());
  // The same name and row as the validation's lock: Acquire would fail if the validation had kept
  // it.
  autre.AddLockRow(U("NUM_FQE_AN"), U("0"));
  EXPECT_TRUE(autre.Acquire());
  autre.Release();
}

TEST_F(ValidationFQETest, ASelectionWithoutReceiptsIsStillNumberedAndArchived) {
  // A day without receipts. No lot is stamped, yet the sheet takes number 1 and gets its row and
  // its copy.
  sel.debut = sel.fin = QDate(2025, 5, 18);
  apercu();
  const FQE::Validation v = valider();
  EXPECT_EQ(v.lotsVentilation, QList<int>{});
  EXPECT_EQ(tamponnes("FINANCES"), 0);
  EXPECT_EQ(lignes(), QStringList{U("1/2026/1/0/%1").arg(v.archive)});
  EXPECT_EQ(copies().size(), 1);
}

TEST_F(ValidationFQETest, SixtyFiveLinesAreStampedInLotsOf31) {
  // Sixty lines are added to the five of the sheet, all on one existing receipt. The lines then
  // need three lots, 31 + 31 + 3, while the receipts stay at four in one lot.
  for (int i = 0; i < 60; ++i)
    exec(U("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, COMPTE, PRELEVEMENT, SUPPRESSION, "
           "VENTIL_ON) values (?, ?, 11, 1.00, 3, 0, 0, 0)"),
         {504100 + i, Ecole::FQE::FinanceHugo});
  apercu();
  const FQE::Validation v = valider();
  EXPECT_EQ(v.lotsVentilation, (QList<int>{31, 31, 3}));
  EXPECT_EQ(v.lotsFinances, QList<int>{4});
  EXPECT_EQ(tamponnes("VENTILATION"), 65);
}

// Each case changes something between the preview and the validation and expects its own message,
// with no stamp and no copy left behind.
TEST_F(ValidationFQETest, WhatChangedSinceThePreviewRefusesAndChangesNothing) {
  struct Cas {
    const char* quoi;
    std::function<void(ValidationFQETest&)> entre;
    QString message;
  } cas[] = {
      {"a receipt entered after the preview",
       [](ValidationFQETest& t) {
         t.exec(U("insert into FINANCES (ID, INDIVIDU, MONTANT, DATE_ENCAISSEMENT, MODE, TYPE_ENREG, SUPPRESSION) "
                  "values (504900, 1, 5.00, '2025-05-12 17:30:00', 2, 1, 0)"));
         t.exec(U("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, COMPTE, PRELEVEMENT, "
                  "SUPPRESSION, VENTIL_ON) values (504900, 504900, 2, 5.00, 1, 0, 0, 0)"));
       },
       FQE::MessageFicheChangee},
      {"an amount changed after the preview",
       [](ValidationFQETest& t) { t.exec(U("update VENTILATION set MONTANT = 26.50 where ID = 504004")); },
       FQE::MessageFicheChangee},
      {"another workstation validated meanwhile",
       [](ValidationFQETest& t) {
         // A second connection commits sheet number 1, the very number shown by the preview, so
         // the validation finds that its number is taken.
         auto autre = t.attachAgain();
         Transaction tr(*autre);
         executeSql(tr, U("insert into NUM_FQE_AN (NUM_FQE, ANNEE, NUM_AN, ID_TABLE_ARCHIVE) values (1, 2026, 1, 0)"));
         tr.commit();
       },
       FQE::MessageFicheChangee},
      {"the lock held by another workstation",
       [](ValidationFQETest& t) {
         t.verrou = std::make_unique<TLock>(FQE::NomVerrou, GlobalSQLConnection());
         t.verrou->AddLockRow(U("NUM_FQE_AN"), U("0"));
         ASSERT_TRUE(t.verrou->Acquire());
       },
       FQE::MessageVerrou},
      {"the reports database out of reach", [](ValidationFQETest& t) { t.sansBaseEtats = true; },
       U("base des états")},
  };
  // The order matters: the preview first, then the change, then the validation. A change made
  // before the preview would simply be part of it.
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    apercu();
    c.entre(*this);
    EXPECT_EQ(erreur(), c.message);
    EXPECT_EQ(tamponnes("FINANCES"), 0);
    EXPECT_EQ(tamponnes("VENTILATION"), 0);
    EXPECT_EQ(copies(), QStringList());
    // Back to the fixture's state for the next case.
    if (verrou) verrou->Release();
    verrou.reset();
    sansBaseEtats = false;
    // Undoes what any of the cases may have done, so that the next preview starts with number 1
    // and the original amounts.
    exec(U("delete from NUM_FQE_AN"));
    exec(U("delete from VENTILATION where ID = 504900"));
    exec(U("delete from FINANCES where ID = 504900"));
    exec(U("update VENTILATION set MONTANT = 25.50 where ID = 504004"));
  }
}

// The trigger makes the insert of the sheet's row fail inside the validation. The stamps must be
// rolled back with it, and no copy may appear.
TEST_F(ValidationFQETest, ARefusedNumberRowRollsEverythingBackAndArchivesNothing) {
  exec(U("create exception E_NUM_FQE_AN 'NUM_FQE_AN refusé'"));
  exec(U("create trigger T_REFUS_NUM_FQE_AN for NUM_FQE_AN before insert as begin exception E_NUM_FQE_AN; end"));
  apercu();
  EXPECT_TRUE(erreur().contains(U("NUM_FQE_AN refusé"))) << erreur().toStdString();
  rienNaChange();
  // The number is still free.
  EXPECT_EQ(charger(kMars2026).ProchainNumFQE(), 1);
}

TEST_F(ValidationFQETest, ADeletedSheetsNumberIsNotGivenAgainWhileItsReceiptsCarryIt) {
  apercu();
  // The first validation stamps four receipts with number 1; deleting its row leaves those stamps
  // in place.
  const FQE::Validation v = valider();
  // The dialog deletes the highest sheet: its receipts keep their stamp.
  exec(U("delete from NUM_FQE_AN where NUM_FQE = ?"), {v.numero});
  sel.debut = sel.fin = Ecole::FQE::Jour2;
  apercu();
  // The table is empty again, but the stamps still carry 1, so the sheet of the second day gets 2.
  EXPECT_EQ(vu.numero, v.numero + 1);
  EXPECT_EQ(valider().numero, v.numero + 1);
  EXPECT_EQ(scalar(U("select count(*) from FINANCES where NUM_FQE = ?"), {v.numero}).toInt(), 4);
}
}  // namespace
