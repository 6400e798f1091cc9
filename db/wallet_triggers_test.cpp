// The totals the database keeps: each row that moves a wallet moves it by
// exactly its share, and moves nothing when written past the triggers.
#include "foundation/data/sans_triggers.h"
#include "platform/db/schema_runner.h"
#include "platform/base/money.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/instruction_active.h"
#include "platform/testing/wait.h"
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <ostream>
#include <thread>

namespace {

// "W1.PAYE" → value: every kept total of the wallets (W), product lines (L)
// and photocopier counters (C).
using Totals = QMap<QString, Money>;

// Reads in a new read-committed transaction each time, so the second call sees what the test has
// committed since the first. Only the columns selected here are watched: a trigger that moved
// another column would go unnoticed until it is added to one of the lists.
Totals totals(Attachment& att) {
  Totals out;
  Transaction tr(att, Isolation::ReadCommitted);
  auto read = [&](const char* prefix, const QString& sql) {
    Statement s(tr, sql);
    s.open();
    while (s.next())
      for (int i = 1; i < s.columnCount(); ++i) {
        const QVariant v = s.value(i);
        // Meal and photocopy counts can arrive as integers. They are turned into Money so that one
        // map holds amounts and counts alike: one meal becomes 1.00.
        const Money m = v.userType() == qMetaTypeId<Money>() ? v.value<Money>() : Money::fromInt(v.toLongLong());
        out.insert(QStringLiteral("%1%2.%3").arg(QLatin1String(prefix)).arg(s.value(0).toInt()).arg(s.columns()[i].alias), m);
      }
  };
  read("W", QStringLiteral("select ID, PAYE, REMISE_ORDRE, BOURSES, AIDES, CONSOMME, CONSOMME_REMISEPRINCIPE, "
                           "REPAS_CONSOMMES, NON_AFFECTE, SOLDECLOTURER from PORTE_MONNAIE"));
  read("L", QStringLiteral("select ID, PAYE, AIDES from PM_FRAIS_DETAIL"));
  read("C", QStringLiteral("select ID, GRATUITCONSO, PAYANTCONSO, MONTANTCONSO from PHOTOCOPIEUR_INDIV"));
  tr.commit();
  return out;
}

// "W1.PAYE +12.00, L1.PAYE -5" → the moves.
Totals moves(const char* text) {
  Totals out;
  for (const QString& item : QString::fromUtf8(text).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString t = item.trimmed();
    // The part before the first space is the key and the rest the amount. Adding instead of
    // assigning lets a key appear more than once, its amounts being summed.
    out[t.section(QLatin1Char(' '), 0, 0)] += Money::fromString(t.section(QLatin1Char(' '), 1));
  }
  return out;
}

// One change to the base rows and its effect. The statements run in order within one transaction.
// Both texts are read by moves(), which wants a key, a space and an amount, separated by commas,
// and takes an empty text for no move; direct is expected in both runs, moves only with the
// triggers active.
struct TriggerCase {
  const char* name;
  QStringList action;
  const char* moves;   // what the triggers move
  const char* direct;  // what the statements write themselves (also past the triggers)
};
void PrintTo(const TriggerCase& c, std::ostream* os) { *os << c.name; }

// One individual with a ticket wallet (1), a products wallet (2) with a line
// for his product (1) and the unassigned line (2), a cafeteria wallet (3), a
// flat-rate wallet (4) and a photocopier counter (1); a receipt of 10.00 on
// the tickets and 5.00 on his product, an accepted and a refused meal at 4.20
// and an aid of 2.00 on his product.
const char* const Base[] = {
    "insert into INDIVIDU (ID, NOM) values (1, 'A')",
    "insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE) values (1, 1, 1, 2, 2, 2024)",
    "insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, ANNEE) values (2, 1, 2, 2024)",
    "insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, ANNEE) values (3, 1, 5, 2024)",
    "insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE) values (4, 1, 1, 1, 2, 2024)",
    "insert into FRAIS_LIEN (ID, REGROUPEMENT, VALEUR, FRAIS, MONTANT) values (1, 5, 1, 1, 30)",
    "insert into PM_FRAIS_DETAIL (ID, PORTE_MONNAIE, FRAIS_LIEN, ACTIF) values (1, 2, 1, 1)",
    "insert into PM_FRAIS_DETAIL (ID, PORTE_MONNAIE, FRAIS_LIEN, ACTIF) values (2, 2, null, 1)",
    "insert into PHOTOCOPIEUR_INDIV (ID, INDIVIDU, PRESTATION, GRATUITES) values (1, 1, 7, 4)",
    "insert into FINANCES (ID, INDIVIDU, MONTANT) values (1, 1, 15)",
    "insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT) values (10, 1, 1, 10)",
    "insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, PM_FRAIS_DETAIL) values (11, 1, 2, 5, 1)",
    "insert into PASSAGE (ID, JOUR, INDIVIDU, SERVICE, MONTANT, REFUS, IDREPAS, PORTE_MONNAIE) "
    "values (10, '2025-01-13', 1, 1, 4.20, 0, 2, 1)",
    "insert into PASSAGE (ID, JOUR, INDIVIDU, SERVICE, MONTANT, REFUS, IDREPAS, PORTE_MONNAIE) "
    "values (11, '2025-01-14', 1, 1, 4.20, 1, 2, 1)",
    "insert into AIDE_INDIV_PRODUIT (ID, INDIVIDU, MONTANT, PM_FRAIS_DETAIL, PORTE_MONNAIE) values (10, 1, 2, 1, 2)",
};

QString ventilation(const char* values) {
  return QStringLiteral("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, PRELEVEMENT, VENTIL_ON, "
                        "PM_FRAIS_DETAIL) values (20, 1, ") +
         QLatin1String(values) + QLatin1Char(')');
}
// The values are PORTE_MONNAIE, MONTANT, REFUS, FORCED, IDREPAS and REMISE_POSSIBLE: "1, 4.20, 3,
// 1, 2, 0" is a meal of 4.20 on wallet 1, refused with 3 but forced. The ID 20 is shared with
// consumes(), so one test cannot use both.
QString passage(const char* values) {
  return QStringLiteral("insert into PASSAGE (ID, JOUR, INDIVIDU, SERVICE, PORTE_MONNAIE, MONTANT, REFUS, FORCED, "
                        "IDREPAS, REMISE_POSSIBLE) values (20, '2025-01-15', 1, 1, ") +
         QLatin1String(values) + QLatin1Char(')');
}

// The meal eaten (service 1, meal kind 2, wallet 1) consuming reservation row r.
QString consumes(const char* values) {
  // Takes the ID of the reservation passage, then the amount: "10, 1.00" uses the accepted base
  // meal and "11, 1.00" the refused one.
  return QStringLiteral("insert into PASSAGE (ID, JOUR, INDIVIDU, SERVICE, PORTE_MONNAIE, IDREPAS, REFUS, RESERVATION, "
                        "MONTANT) values (20, '2025-01-15', 1, 1, 1, 2, 0, ") +
         QLatin1String(values) + QLatin1Char(')');
}

}  // namespace

class WalletTriggersTest : public DbTest, public ::testing::WithParamInterface<std::tuple<TriggerCase, bool>> {
protected:
  void SetUp() override {
    DbTest::SetUp();
    for (const char* sql : Base) exec(QString::fromLatin1(sql));
  }
};

// Reads the totals before and after the case's statements and compares only the differences, so a
// case does not have to know where the totals started. Run without triggers, the statements have
// to leave just what they write themselves.
TEST_P(WalletTriggersTest, MovesExactlyItsShare) {
  const auto& [c, sansTriggers] = GetParam();
  const Totals before = totals(*db);
  {
    Transaction tr(*db);
    std::unique_ptr<SansTriggers> sans;
    if (sansTriggers) sans = std::make_unique<SansTriggers>(tr);
    for (const QString& sql : c.action) Statement(tr, sql).execute();
    sans.reset();
    tr.commit();
  }
  const Totals after = totals(*db);
  Totals expected = moves(c.direct);
  // For the cafeteria correction both runs expect W3.PAYE 10; only with triggers is
  // W3.SOLDECLOTURER 13 added.
  if (!sansTriggers)
    for (auto [k, v] : moves(c.moves).asKeyValueRange()) expected[k] += v;
  Totals moved;
  for (auto it = after.cbegin(); it != after.cend(); ++it)
    if (before.contains(it.key()) && it.value() != before.value(it.key())) moved.insert(it.key(), it.value() - before.value(it.key()));
  // Unmoved totals are never put in moved, so an expected sum that comes to zero has to go as
  // well. erase() gives the next element, so the loop must not step past it again.
  for (auto it = expected.begin(); it != expected.end();)
    it = it.value() == Money() ? expected.erase(it) : std::next(it);
  auto show = [](const Totals& t) {
    QStringList out;
    for (auto it = t.cbegin(); it != t.cend(); ++it) out << it.key() + QLatin1Char(' ') + it.value().toFixed(2);
    return out.join(QStringLiteral(", ")).toStdString();
  };
  EXPECT_EQ(show(moved), show(expected));
}

// Combine runs each case with and without triggers. Some figures: a credit of 10 turned into a
// debit moves PAYE by -20. The cafeteria correction gives a balance of 3 + 10 = 13. The closed
// flat rate gives 100 + 10 + 5 - 120 = -5. The closed products wallet gives 5 paid + 2 of aid + 8
// of BOURSES - 30 = -15, where the REMISE_ORDRE of 50 does not count. The open ticket wallet keeps
// the 7.77 typed into it when a payment comes in.
INSTANTIATE_TEST_SUITE_P(
    Moves, WalletTriggersTest,
    ::testing::Combine(
        ::testing::Values(
            // Lines of movements.
            TriggerCase{"Credit", {ventilation("1, 12, 0, 0, null")}, "W1.PAYE 12", ""},
            TriggerCase{"Debit", {ventilation("1, 12, 1, 0, null")}, "W1.PAYE -12", ""},
            TriggerCase{"RemittanceOrder", {ventilation("4, 12, 0, 1, null")}, "W4.REMISE_ORDRE 12", ""},
            TriggerCase{"ScholarshipTransfer", {ventilation("4, 12, 0, 2, null")}, "W4.BOURSES 12", ""},
            TriggerCase{"ProductLine", {ventilation("2, 20, 0, 0, 1")}, "W2.PAYE 20, L1.PAYE 20", ""},
            TriggerCase{"UnassignedLine", {ventilation("2, 7, 0, 0, 2")}, "W2.PAYE 7, L2.PAYE 7, W2.NON_AFFECTE 7", ""},
            TriggerCase{"CafeteriaPayment", {ventilation("3, 20, 0, 0, null")}, "W3.PAYE 20, W3.SOLDECLOTURER 20", ""},
            TriggerCase{"TenToFifteen", {QStringLiteral("update VENTILATION set MONTANT = 15 where ID = 10")}, "W1.PAYE 5", ""},
            TriggerCase{"WalletChanged", {QStringLiteral("update VENTILATION set PORTE_MONNAIE = 3 where ID = 10")},
                        "W1.PAYE -10, W3.PAYE 10, W3.SOLDECLOTURER 10", ""},
            TriggerCase{"BecomesADebit", {QStringLiteral("update VENTILATION set PRELEVEMENT = 1 where ID = 10")},
                        "W1.PAYE -20", ""},
            TriggerCase{"MarkedDeleted", {QStringLiteral("update VENTILATION set SUPPRESSION = 1 where ID = 11")},
                        "W2.PAYE -5, L1.PAYE -5", ""},
            TriggerCase{"LineDeleted", {QStringLiteral("delete from VENTILATION where ID = 10")}, "W1.PAYE -10", ""},
            TriggerCase{"MovementDeleted", {QStringLiteral("delete from FINANCES where ID = 1")},
                        "W1.PAYE -10, W2.PAYE -5, L1.PAYE -5", ""},
            TriggerCase{"OtherColumnsMoveNothing",
                        {QStringLiteral("update VENTILATION set SERVICE_VENTILE = 'Restauration', COMPTE = 3")}, "", ""},
            // Passages.
            TriggerCase{"Accepted", {passage("1, 4.20, 0, 0, 2, 0")}, "W1.CONSOMME 4.20, W1.REPAS_CONSOMMES 1", ""},
            TriggerCase{"Refused", {passage("1, 4.20, 3, 0, 2, 0")}, "", ""},
            TriggerCase{"Forced", {passage("1, 4.20, 3, 1, 2, 0")}, "W1.CONSOMME 4.20, W1.REPAS_CONSOMMES 1", ""},
            TriggerCase{"RefusalLifted", {QStringLiteral("update PASSAGE set REFUS = 0 where ID = 11")},
                        "W1.CONSOMME 4.20, W1.REPAS_CONSOMMES 1", ""},
            TriggerCase{"AmountToZero", {QStringLiteral("update PASSAGE set MONTANT = 0 where ID = 10")}, "W1.CONSOMME -4.20",
                        ""},
            TriggerCase{"WalletNulled", {QStringLiteral("update PASSAGE set PORTE_MONNAIE = null where ID = 10")},
                        "W1.CONSOMME -4.20, W1.REPAS_CONSOMMES -1", ""},
            TriggerCase{"NoMeal", {passage("1, 2, 0, 0, null, 0")}, "W1.CONSOMME 2", ""},
            TriggerCase{"RemiseDePrincipe", {passage("1, 4.20, 0, 0, 2, 1")},
                        "W1.CONSOMME 4.20, W1.CONSOMME_REMISEPRINCIPE 4.20, W1.REPAS_CONSOMMES 1", ""},
            TriggerCase{"CafeteriaSale", {passage("3, 6.50, 0, 0, 2, 0")},
                        "W3.CONSOMME 6.50, W3.REPAS_CONSOMMES 1, W3.SOLDECLOTURER -6.50", ""},
            TriggerCase{"PassageDeleted", {QStringLiteral("delete from PASSAGE where ID = 10")},
                        "W1.CONSOMME -4.20, W1.REPAS_CONSOMMES -1", ""},
            // A meal eaten on a reservation that counted it: its money, not a second meal.
            TriggerCase{"ConsumesACountedReservation", {consumes("10, 1.00")}, "W1.CONSOMME 1.00", ""},
            TriggerCase{"ConsumesARefusedReservation", {consumes("11, 1.00")},
                        "W1.CONSOMME 1.00, W1.REPAS_CONSOMMES 1", ""},
            // Aids on products.
            TriggerCase{"AidAssigned",
                        {QStringLiteral("insert into AIDE_INDIV_PRODUIT (ID, INDIVIDU, MONTANT, PM_FRAIS_DETAIL, "
                                        "PORTE_MONNAIE) values (20, 1, 3, 2, 2)")},
                        "L2.AIDES 3, W2.AIDES 3", ""},
            TriggerCase{"AidMoved", {QStringLiteral("update AIDE_INDIV_PRODUIT set PM_FRAIS_DETAIL = 2 where ID = 10")},
                        "L1.AIDES -2, L2.AIDES 2", ""},
            TriggerCase{"AidDeletedWithItsLine", {QStringLiteral("delete from PM_FRAIS_DETAIL where ID = 1")}, "W2.AIDES -2", ""},
            // Photocopies.
            TriggerCase{"Photocopies",
                        {QStringLiteral("insert into PASSAGE_PHOTOCOPIE values (20, 10, 1, 3, 2, 0.20)"),
                         QStringLiteral("insert into PASSAGE_PHOTOCOPIE values (21, 11, 1, 1, 0, 0)"),
                         QStringLiteral("delete from PASSAGE_PHOTOCOPIE where ID = 21")},
                        "C1.GRATUITCONSO 3, C1.PAYANTCONSO 2, C1.MONTANTCONSO 0.20", ""},
            // A product attachment deleted: its line keeps its payments, unassigned.
            TriggerCase{"ProductAttachmentDeleted", {QStringLiteral("delete from FRAIS_LIEN where ID = 1")},
                        "W2.NON_AFFECTE 5", ""},
            // An unassigned line inserted with payments on it, or deleted with them.
            TriggerCase{"UnassignedLineInsertedHoldingPayments",
                        {QStringLiteral("insert into PM_FRAIS_DETAIL (ID, PORTE_MONNAIE, FRAIS_LIEN, PAYE, ACTIF) "
                                        "values (3, 2, null, 12, 1)")},
                        "W2.NON_AFFECTE 12", ""},
            // (another product: the wallet holds one line per product)
            TriggerCase{"ProductLineInsertedHoldingPayments",
                        {QStringLiteral("insert into FRAIS_LIEN (ID, REGROUPEMENT, VALEUR, FRAIS, MONTANT) "
                                        "values (2, 5, 1, 1, 12)"),
                         QStringLiteral("insert into PM_FRAIS_DETAIL (ID, PORTE_MONNAIE, FRAIS_LIEN, PAYE, ACTIF) "
                                        "values (3, 2, 2, 12, 1)")},
                        "", ""},
            TriggerCase{"UnassignedLineDeletedWithItsPayments",
                        {QStringLiteral("update PM_FRAIS_DETAIL set PAYE = 7 where ID = 2"),
                         QStringLiteral("delete from PM_FRAIS_DETAIL where ID = 2")},
                        "", ""},
            // The balance the database keeps.
            TriggerCase{"CafeteriaHandCorrection",
                        {QStringLiteral("update PORTE_MONNAIE set SOLDE_ANTERIEUR = 3, PAYE = 10 where ID = 3")},
                        "W3.SOLDECLOTURER 13", "W3.PAYE 10"},
            TriggerCase{"ClosedFlatRate",
                        {QStringLiteral("update PORTE_MONNAIE set PAYE = 100, AIDES = 10, REMISE_ORDRE = 5, "
                                        "MONTANT_CLOTURE = 120, ISCLOTURER = 1 where ID = 4")},
                        "W4.SOLDECLOTURER -5", "W4.PAYE 100, W4.AIDES 10, W4.REMISE_ORDRE 5"},
            TriggerCase{"ClosedProducts",
                        {QStringLiteral("update PORTE_MONNAIE set BOURSES = 8, REMISE_ORDRE = 50, MONTANT_CLOTURE = 30, "
                                        "ISCLOTURER = 1 where ID = 2")},
                        "W2.SOLDECLOTURER -15", "W2.BOURSES 8, W2.REMISE_ORDRE 50"},
            TriggerCase{"OpenWalletKeepsItsBalance",
                        {QStringLiteral("update PORTE_MONNAIE set SOLDECLOTURER = 7.77 where ID in (1, 2)"),
                         ventilation("1, 12, 0, 0, null")},
                        "W1.PAYE 12", "W1.SOLDECLOTURER 7.77, W2.SOLDECLOTURER 7.77"}),
        ::testing::Bool()),
    [](const auto& info) {
      // Without the suffix the two runs of a case would have the same name, which GoogleTest
      // refuses.
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_SansTriggers" : "");
    });

class WalletTriggersDbTest : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    for (const char* sql : Base) exec(QString::fromLatin1(sql));
  }
};

// 50 typed in, + 12 - 10 = 52. A trigger that recomputed the total from its rows would give 12 and
// lose the correction, so the triggers have to add and subtract differences.
TEST_F(WalletTriggersDbTest, AHandCorrectionStaysThroughLaterMoves) {
  exec(QStringLiteral("update PORTE_MONNAIE set PAYE = 50 where ID = 1"));
  exec(ventilation("1, 12, 0, 0, null"));
  exec(QStringLiteral("delete from VENTILATION where ID = 10"));
  EXPECT_EQ(scalar(QStringLiteral("select PAYE from PORTE_MONNAIE where ID = 1")).value<Money>(), Money::fromInt(52));
}

// The line is not deleted with the attachment but stays with a null FRAIS_LIEN and its 5.00. From
// then on it counts as unassigned, so NON_AFFECTE goes from 0 to 5, and the next payment of 3
// takes it to 8.
TEST_F(WalletTriggersDbTest, ADeletedProductAttachmentLeavesItsLineUnassignedWithItsPayments) {
  exec(QStringLiteral("delete from FRAIS_LIEN where ID = 1"));
  EXPECT_TRUE(scalar(QStringLiteral("select FRAIS_LIEN from PM_FRAIS_DETAIL where ID = 1")).isNull());
  EXPECT_EQ(scalar(QStringLiteral("select PAYE from PM_FRAIS_DETAIL where ID = 1")).value<Money>(), Money::fromInt(5));
  // The next payment on it counts as unassigned too.
  exec(ventilation("2, 3, 0, 0, 1"));
  EXPECT_EQ(scalar(QStringLiteral("select NON_AFFECTE from PORTE_MONNAIE where ID = 2")).value<Money>(), Money::fromInt(8));
}

// Whatever becomes of the lines, NON_AFFECTE is the recount of what the
// wallet's unassigned lines hold.
TEST_F(WalletTriggersDbTest, NonAffecteIsWhatTheUnassignedLinesHold) {
  const QString recompte =
      QStringLiteral("select coalesce(sum(PAYE), 0) from PM_FRAIS_DETAIL where PORTE_MONNAIE = 2 and FRAIS_LIEN is null");
  const QString garde = QStringLiteral("select coalesce(NON_AFFECTE, 0) from PORTE_MONNAIE where ID = 2");
  const char* const etapes[] = {
      "insert into PM_FRAIS_DETAIL (ID, PORTE_MONNAIE, FRAIS_LIEN, PAYE, ACTIF) values (3, 2, null, 12, 1)",
      "insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, PM_FRAIS_DETAIL) values (30, 1, 2, 5, 2)",
      "delete from PM_FRAIS_DETAIL where ID = 3",
      // One line per product: the product leaves line 1 before line 2 takes it.
      "update PM_FRAIS_DETAIL set FRAIS_LIEN = null where ID = 1",
      "update PM_FRAIS_DETAIL set FRAIS_LIEN = 1 where ID = 2",
  };
  for (const char* sql : etapes) {
    exec(QString::fromLatin1(sql));
    EXPECT_EQ(scalar(garde).value<Money>(), scalar(recompte).value<Money>()) << sql;
  }
}

TEST_F(WalletTriggersDbTest, TheAmountDueOfAnIndividualsProductFollowsItsAmount) {
  struct Case {
    int regroupement;
    const char* montantReel;  // given on insert
    const char* after;        // MONTANT_REEL once MONTANT is changed to 45
  };
  // For REGROUPEMENT 5 a missing MONTANT_REEL takes MONTANT on insert, 30.00, and the change of
  // MONTANT overwrites it, so a typed 25 also ends at 45.00. In the cases with 2 and 3 the
  // database leaves the column alone: null stays null and 25 stays 25.00.
  const Case cases[] = {{5, "null", "45.00"}, {5, "25", "45.00"}, {2, "null", "null"}, {2, "25", "25.00"}, {3, "25", "25.00"}};
  int id = 100;
  for (const Case& c : cases) {
    ++id;
    exec(QStringLiteral("insert into FRAIS_LIEN (ID, REGROUPEMENT, VALEUR, FRAIS, MONTANT, MONTANT_REEL) values (%1, %2, 1, 1, 30, %3)")
             .arg(id)
             .arg(c.regroupement)
             .arg(QLatin1String(c.montantReel)));
    const QString reel = QStringLiteral("select coalesce(cast(MONTANT_REEL as varchar(20)), 'null') from FRAIS_LIEN where ID = ?");
    if (c.regroupement == 5 && QLatin1String(c.montantReel) == QLatin1String("null"))
      EXPECT_EQ(scalar(reel, {id}).toString(), QStringLiteral("30.00")) << id;
    // An update that leaves MONTANT as it was must not reset a typed amount; only the change to 45
    // that follows may.
    exec(QStringLiteral("update FRAIS_LIEN set DATE_FRAIS = '2025-01-02' where ID = ?"), {id});
    if (c.regroupement == 5 && QLatin1String(c.montantReel) != QLatin1String("null"))
      EXPECT_EQ(scalar(reel, {id}).toString(), QStringLiteral("25.00")) << "kept while MONTANT stays, " << id;
    exec(QStringLiteral("update FRAIS_LIEN set MONTANT = 45 where ID = ?"), {id});
    EXPECT_EQ(scalar(reel, {id}).toString(), QString::fromLatin1(c.after)) << id;
  }
}

// A day of meals on wallet 1 (which counts one meal already): a lunch booked
// then eaten, a lunch booked and not eaten, a lunch eaten without booking.
// Three meals, whatever is later undone of the eaten ones.
const char* const JourDeRepas[] = {
    "insert into PASSAGE (ID, JOUR, INDIVIDU, SERVICE, PORTE_MONNAIE, IDREPAS, REFUS, MONTANT, DATE_REPAS_RESA) "
    "values (30, '2025-01-13', 1, 4, 1, 2, 0, 4.20, '2025-01-16')",
    "insert into PASSAGE (ID, JOUR, INDIVIDU, SERVICE, PORTE_MONNAIE, IDREPAS, REFUS, MONTANT, RESERVATION) "
    "values (31, '2025-01-16', 1, 1, 1, 2, 0, 0, 30)",
    "insert into PASSAGE (ID, JOUR, INDIVIDU, SERVICE, PORTE_MONNAIE, IDREPAS, REFUS, MONTANT, DATE_REPAS_RESA) "
    "values (32, '2025-01-13', 1, 4, 1, 2, 0, 4.20, '2025-01-17')",
    "insert into PASSAGE (ID, JOUR, INDIVIDU, SERVICE, PORTE_MONNAIE, IDREPAS, REFUS, MONTANT) "
    "values (33, '2025-01-20', 1, 1, 1, 2, 0, 4.20)",
};

TEST_F(WalletTriggersDbTest, ABookedMealEatenCountsOnceInTheRecount) {
  const QString meals = QStringLiteral("select REPAS_CONSOMMES || '|' || CONSOMME from PORTE_MONNAIE where ID = 1");
  ASSERT_EQ(scalar(meals).toString(), QStringLiteral("1|4.20"));
  for (const char* sql : JourDeRepas) exec(QString::fromLatin1(sql));
  // Passages 30, 32 and 33 add a meal each to the one already there, and 31 adds none because its
  // reservation 30 was counted: 4 meals. The money is 4.20 from the base plus 3 × 4.20 = 16.80.
  EXPECT_EQ(scalar(meals).toString(), QStringLiteral("4|16.80"));
  // The recording moves the reservation's money to the meal eaten.
  exec(QStringLiteral("update PASSAGE set MONTANT = 0 where ID = 30"));
  // Between these two updates CONSOMME is 4.20 lower; after both it is back at 16.80. The meal
  // count depends on the passages and not on their amounts, so it does not move.
  exec(QStringLiteral("update PASSAGE set MONTANT = 4.20 where ID = 31"));
  EXPECT_EQ(scalar(meals).toString(), QStringLiteral("4|16.80"));
  // The meal eaten undone: the booked meal stays counted.
  exec(QStringLiteral("delete from PASSAGE where ID = 31"));
  // Passage 31 had the 4.20 by now, so the money drops to 12.60. Its meal was counted through
  // reservation 30, which is still there.
  EXPECT_EQ(scalar(meals).toString(), QStringLiteral("4|12.60"));
  exec(QStringLiteral("delete from PASSAGE where ID = 32"));
  // Passage 32 was a reservation that no other passage consumed, so with it go one meal and its
  // 4.20.
  EXPECT_EQ(scalar(meals).toString(), QStringLiteral("3|8.40"));
}

// A database whose booked meals were counted twice: the upgrade takes the
// second count off and keeps what was corrected by hand.
TEST_F(WalletTriggersDbTest, TheUpgradeTakesOffTheMealsCountedTwice) {
  {
    Transaction tr(*db);
    SansTriggers sans(tr);
    // Written past the triggers, these passages change no total, which lets the test set the old
    // count by hand.
    for (const char* sql : JourDeRepas) Statement(tr, QString::fromLatin1(sql)).execute();
    // Four meals counted by the old triggers, plus 5 entered by hand.
    Statement(tr, QStringLiteral("update PORTE_MONNAIE set REPAS_CONSOMMES = 1 + 4 + 5 where ID = 1")).execute();
    tr.commit();
  }
  // The database as it was before the script: without its table.
  exec(QStringLiteral("drop table PASSAGE_VERROU"));
  QFile script(QStringLiteral(":/schema/42_passages_repas_verrou.sql"));
  ASSERT_TRUE(script.open(QIODevice::ReadOnly));
  Schema::applyScript(*db, QString::fromUtf8(script.readAll()), QStringLiteral("42"));
  // The count was 1 + 4 + 5 = 10 before the script. Passage 31 consumes reservation 30 and had
  // been counted besides it, so one comes off: 9. A full recount would give 4 and lose the 5
  // entered by hand.
  EXPECT_EQ(scalar(QStringLiteral("select REPAS_CONSOMMES from PORTE_MONNAIE where ID = 1")).toInt(), 9);
  // The triggers are active again afterwards.
  exec(QStringLiteral("delete from PASSAGE where ID = 33"));
  EXPECT_EQ(scalar(QStringLiteral("select REPAS_CONSOMMES from PORTE_MONNAIE where ID = 1")).toInt(), 8);
}

// Two workstations moving one wallet: the second waits for the first. A
// snapshot writer then fails as a whole with a lock conflict (nothing of it
// is left) and its retry counts once; a read-committed writer goes on from
// the committed total. Either way each passage is counted once.
class WalletConcurrencyTest : public WalletTriggersDbTest, public ::testing::WithParamInterface<Isolation> {};

TEST_P(WalletConcurrencyTest, TheSecondWriterWaitsAndNothingIsCountedTwiceNorHalfDone) {
  const Isolation isolation = GetParam();
  const Money consomme = scalar(QStringLiteral("select CONSOMME from PORTE_MONNAIE where ID = 1")).value<Money>();
  // ID 21, while passage() uses 20: the two inserts must meet on the wallet's row and not on a
  // duplicate key.
  const QString second = QStringLiteral("insert into PASSAGE (ID, JOUR, INDIVIDU, SERVICE, PORTE_MONNAIE, MONTANT, "
                                        "REFUS, IDREPAS) values (21, '2025-01-15', 1, 1, 1, 3.00, 0, 2)");
  auto other = attachAgain();
  Transaction first(*db);
  // Not committed yet. The trigger has updated wallet 1, so its row stays locked until the commit
  // below.
  Statement(first, passage("1, 4.20, 0, 0, 2, 0")).execute();

  std::atomic<bool> conflict = false;
  std::atomic<bool> finished = false;
  std::thread writer([&] {
    Transaction tr(*other, isolation);
    try {
      Statement(tr, second).execute();
      tr.commit();
    } catch (const DbError& e) {
      // Any other database error leaves conflict false. The comparison after the join then fails
      // for the snapshot writer, and for the read-committed one the final total would be 3.00
      // short.
      conflict = e.is(DbError::Kind::LockConflict);
      tr.rollback();
    }
    finished = true;
  });
  // Its statement seen running while the first holds the wallet's row: it waits.
  ASSERT_TRUE(WaitUntil([&] {
    // finished ends the wait early when the writer did not block, so the next check can report it
    // without waiting for the time limit.
    return finished || InstructionActiveAilleurs([&](const QString& q) { return scalar(q); });
  }, 30000));
  EXPECT_FALSE(finished) << "the second writer did not wait";
  first.commit();
  writer.join();
  // Compared only after the join, when the writer can no longer change it. Firebird refuses a
  // snapshot transaction the update of a row changed and committed after its snapshot, while a
  // read-committed one goes on from the new version.
  EXPECT_EQ(conflict, isolation == Isolation::Snapshot);
  if (conflict) {
    // The whole transaction was rolled back: no passage 21, and CONSOMME holds the first writer's
    // 4.20 alone on top of the start value.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PASSAGE where ID = 21")).toLongLong(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select CONSOMME from PORTE_MONNAIE where ID = 1")).value<Money>(),
              consomme + Money::fromString(u"4.20"));
    // A new transaction takes a new snapshot, which includes the first writer's commit; retrying
    // in the old one could not work.
    Transaction retry(*other, isolation);
    Statement(retry, second).execute();
    retry.commit();
  }
  other->detach();
  // 4.20 at the start + 4.20 + 3.00 = 11.40, whichever way the second writer got there.
  EXPECT_EQ(scalar(QStringLiteral("select CONSOMME from PORTE_MONNAIE where ID = 1")).value<Money>(),
            consomme + Money::fromString(u"7.20"));
  EXPECT_EQ(scalar(QStringLiteral("select REPAS_CONSOMMES from PORTE_MONNAIE where ID = 1")).toInt(), 3);
}

INSTANTIATE_TEST_SUITE_P(Isolations, WalletConcurrencyTest,
                         ::testing::Values(Isolation::Snapshot, Isolation::ReadCommitted),
                         [](const auto& info) {
                           return std::string(info.param == Isolation::Snapshot ? "Snapshot" : "ReadCommitted");
                         });

// The flat rate of each period of a regime change: the regime's flat
// tariffs prorated on the period's days.
TEST_F(WalletTriggersDbTest, AReconstatationComputesItsPeriodsAndTotals) {
  exec(QStringLiteral("insert into PRESTATION (ID, DESIGNATION, SERVICE, REMISE_PRINCIPE) values (1, 'Déjeuner', 1, 1)"));
  exec(QStringLiteral("insert into PRESTATION (ID, DESIGNATION, SERVICE, REMISE_PRINCIPE) values (2, 'Dîner', 1, 0)"));
  exec(QStringLiteral("insert into PRESTATION (ID, DESIGNATION, SERVICE) values (3, 'Cafétéria', 5)"));
  exec(QStringLiteral("insert into REGIME (ID, DESIGNATION) values (1, 'INTERNE')"));
  exec(QStringLiteral("insert into REGIME (ID, DESIGNATION) values (2, 'DP')"));
  // Regime 1: 60.00 for 20 days on the lunch (remise de principe), 30.00 for
  // 10 days on the dinner, a ticket price, another year's and a cafeteria
  // tariff that count for nothing. Regime 2: 70.00 for 21 days on the dinner.
  const char* tarifs[] = {"1, 1, 1, 1, 60, 20, 2024", "2, 2, 1, 1, 30, 10, null", "3, 1, 1, 2, 3.50, 0, 2024",
                          "4, 1, 1, 1, 99, 20, 2023",  "5, 3, 1, 1, 50, 20, 2024",  "6, 2, 2, 1, 70, 21, 2024"};
  // The values are ID, PRESTATION, REGIME, FORFAIT_TICKET, TARIF2, JOUR2 and ANNEE. Tariff 2 has
  // no year and still counts, tariff 4 is for 2023 and does not; 3 is left out by FORFAIT_TICKET 2
  // and 5 because its prestation is of service 5.
  for (const char* t : tarifs)
    exec(QStringLiteral("insert into TARIF (ID, PRESTATION, REGIME, FORFAIT_TICKET, TARIF2, JOUR2, ANNEE) values (%1)")
             .arg(QLatin1String(t)));
  exec(QStringLiteral("insert into RECONSTATATION (ID, INDIVIDU, ANNEE, TRIMESTRE, REGIME1, JOUR1, REGIME2, JOUR2) "
                      "values (1, 1, 2024, 2, 1, 20, 2, 10)"));
  // A null in any amount would make the whole text null, so the period without a regime has to
  // give 0.00. The last figure sums only the tariffs whose prestation has REMISE_PRINCIPE 1:
  // 60.00, the lunch of regime 1.
  const QString row = QStringLiteral("select MONTANT1 || '|' || MONTANT2 || '|' || MONTANT3 || '|' || MONTANT_TOTAL || '|' "
                                     "|| MONTANT_RP_POSSIBLE from RECONSTATATION where ID = 1");
  // 60 × 20 / 20 + 30 × 20 / 10; 70 × 10 / 21 = 33.333… to the cent below.
  EXPECT_EQ(scalar(row).toString(), QStringLiteral("120.00|33.33|0.00|153.33|60.00"));
  // The update recomputes the total as well, 30.00 + 33.33 + 18.00 = 81.33. The lunch share is
  // 15.00 for 5 days and 9.00 for 3, which gives the 24.00 at the end.
  exec(QStringLiteral("update RECONSTATATION set JOUR1 = 5, REGIME3 = 1, JOUR3 = 3 where ID = 1"));
  // 60 × 5 / 20 + 30 × 5 / 10; 60 × 3 / 20 + 30 × 3 / 10.
  EXPECT_EQ(scalar(row).toString(), QStringLiteral("30.00|33.33|18.00|81.33|24.00"));
  // A tariff without days in the quarter adds nothing.
  exec(QStringLiteral("update TARIF set JOUR2 = 0 where ID = 2"));
  // With the dinner tariff out, period 1 is 60 × 5 / 20 = 15.00 and period 3 is 60 × 4 / 20 =
  // 12.00, both wholly lunch, hence 27.00. The zero days must not lead to a division by zero.
  exec(QStringLiteral("update RECONSTATATION set JOUR3 = 4 where ID = 1"));
  EXPECT_EQ(scalar(row).toString(), QStringLiteral("15.00|33.33|12.00|60.33|27.00"));
}
