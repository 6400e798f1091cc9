// Late tickets of the individual's file: nothing at all without service 10,
// the rows added and deleted at once, and the ticket asked of the scanning
// program.
#include "terminals/passages/tickets_retard.h"
#include "app/messages_fenetres.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/testing/school_badges_tickets.h"
#include "terminals/badges/badges_test_support.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <cmath>
#include <gtest/gtest.h>

namespace {

namespace T = Ecole::BadgesTickets;

// Adds the badge and ticket rows to the school's copy, then offers two views to compare: the table
// and the object's list.
class TicketsRetardTest : public BadgesTest {
protected:
  void SetUp() override {
    BadgesTest::SetUp();
    // Needs the database opened by the base SetUp.
    T::Ajouter(*db);
  }
  // Reads the table directly, not through the class under test. The default condition keeps the
  // where clause valid when no filter is given.
  QStringList lignes(const QString& condition = U("1 = 1")) {
    return colonne(U("select INDIVIDU || ' ' || JOUR || ' ' || HEURE from TICKET_RETARD where ") + condition +
                   U(" order by INDIVIDU, JOUR, HEURE"));
  }
  // Shows the list in memory, with hours cut to the minute: 08:17:42 reads 08:17.
  static QStringList textes(const TTicketsRetard& t) {
    QStringList l;
    for (const auto& r : t.Retards()) l << r.Jour.toString(U("yyyy-MM-dd")) + U(" ") + r.Heure.toString(U("hh:mm"));
    return l;
  }
};

}  // namespace

TEST_F(TicketsRetardTest, WithoutServiceTenNothingIsReadOrWritten) {
  const QStringList avant = lignes();
  TTicketsRetard t(false);
  t.ChargerIndividu(T::Anne);
  EXPECT_EQ(t.Nombre(), 0);
  // An inactive object does not even remember the individual it was asked to load.
  EXPECT_EQ(t.Individu(), 0);
  t.AjouterMaintenant();
  t.AjouterA(QDate(2025, 3, 20), QTime(8, 30));
  t.SupprimerPourIndividu(std::nullopt);
  t.SupprimerPourTous(std::nullopt);
  // With no scanning program an active object raises here; the inactive one returns before it
  // looks for a window.
  EXPECT_NO_THROW(t.ImprimerTicket({QDate(2025, 3, 10), QTime(8, 5)})) << "no message, no error";
  EXPECT_EQ(lignes(), avant);
}

TEST_F(TicketsRetardTest, RowsLatestFirstAndAddedAtOnce) {
  TTicketsRetard t(true);
  t.ChargerIndividu(T::Anne);
  EXPECT_EQ(textes(t), (QStringList{U("2025-03-10 08:05"), U("2025-02-03 08:25"), U("2025-01-13 08:10")}));
  EXPECT_EQ(t.Nombre(), 3);
  // "ajouter maitenant": today and the time of now, seconds kept, milliseconds dropped.
  const auto maintenant = t.AjouterMaintenant(QDateTime(QDate(2025, 3, 21), QTime(8, 17, 42, 500)));
  EXPECT_EQ(maintenant.Heure, QTime(8, 17, 42));
  // "ajouter à :" an earlier day.
  t.AjouterA(QDate(2025, 3, 14), QTime(9, 2));
  // 3 rows loaded plus 2 added, with no explicit reload by the test.
  EXPECT_EQ(t.Nombre(), 5);
  // The row of 14 March was added last but comes second: the list follows the dates, not the order
  // of insertion.
  EXPECT_EQ(textes(t).mid(0, 2), (QStringList{U("2025-03-21 08:17"), U("2025-03-14 09:02")}));
  // Read from the table, where the seconds are visible; the .0000 fraction shows that the 500
  // milliseconds were dropped.
  EXPECT_EQ(lignes(U("INDIVIDU = 589000 and JOUR > '2025-03-12'")),
            (QStringList{U("589000 2025-03-14 09:02:00.0000"), U("589000 2025-03-21 08:17:42.0000")}));
  // No hour: nothing written.
  for (QTime vide : {QTime(), QTime(0, 0)}) {
    // Caught by hand rather than with EXPECT_THROW, so that the message can be compared too.
    try {
      t.AjouterA(QDate(2025, 3, 14), vide);
      ADD_FAILURE() << "added without an hour";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), U("Veuillez renseigner l'heure"));
    }
  }
  EXPECT_EQ(t.Nombre(), 5);
}

TEST_F(TicketsRetardTest, DeletingOneOfTwoIdenticalRowsLeavesTheOther) {
  TTicketsRetard t(true);
  t.ChargerIndividu(T::Anne);
  // Same day and hour as a row already there, so the two are equal in all their columns.
  t.AjouterA(QDate(2025, 3, 10), QTime(8, 5));
  ASSERT_EQ(t.Nombre(), 4);
  t.Supprimer({QDate(2025, 3, 10), QTime(8, 5)});
  EXPECT_EQ(t.Nombre(), 3);
  // The twin still heads the list after one deletion.
  EXPECT_EQ(textes(t).first(), U("2025-03-10 08:05"));
  t.Supprimer({QDate(2025, 2, 3), QTime(8, 25)});
  EXPECT_EQ(textes(t), (QStringList{U("2025-03-10 08:05"), U("2025-01-13 08:10")}));
}

// One deletion to try: `tous` picks the method for everybody or for the individual, and an empty
// `avant` means no date limit.
struct CasSuppression {
  const char* nom;
  bool tous;
  std::optional<QDate> avant;
  QStringList restent;  // INDIVIDU and JOUR of the rows left
};
// googletest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct; failures then show the case's name instead of raw bytes.
void PrintTo(const CasSuppression& c, std::ostream* os) { *os << c.nom; }

class SuppressionRetardsTest : public TicketsRetardTest, public ::testing::WithParamInterface<CasSuppression> {};

TEST_P(SuppressionRetardsTest, RowsLeft) {
  const CasSuppression& c = GetParam();
  TTicketsRetard t(true);
  // Loaded even for the cases on everybody, so that the reload inside SupprimerPourTous can be
  // checked.
  t.ChargerIndividu(T::Anne);
  if (c.tous)
    t.SupprimerPourTous(c.avant);
  else
    t.SupprimerPourIndividu(c.avant);
  // Of the individual's rows of 13 January, 3 February and 10 March, a limit of 1 March leaves the
  // last. A limit of 15 March for everybody removes all three and leaves the other individual's
  // row of 17 March.
  EXPECT_EQ(colonne(U("select INDIVIDU || ' ' || JOUR from TICKET_RETARD order by INDIVIDU, JOUR")), c.restent);
  // The count in memory must match the table, which holds only if the deletion reloaded the list.
  EXPECT_EQ(t.Nombre(), int(colonne(U("select JOUR from TICKET_RETARD where INDIVIDU = 589000")).size()))
      << "reloaded";
}

// The school's own row: individual 900 late on 17/03/2025.
INSTANTIATE_TEST_SUITE_P(
    Cas, SuppressionRetardsTest,
    ::testing::Values(
        CasSuppression{"IndividualAll", false, std::nullopt, {U("900 2025-03-17")}},
        CasSuppression{"IndividualBefore", false, QDate(2025, 3, 1), {U("900 2025-03-17"), U("589000 2025-03-10")}},
        CasSuppression{"EverybodyAll", true, std::nullopt, {}},
        CasSuppression{"EverybodyBefore", true, QDate(2025, 3, 15), {U("900 2025-03-17")}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(TicketRetardParametre, DayAndHourAsCurrencyLowBits) {
  // 10/03/2025 08:05: 45726 days and 8 h 05 → 457263368 (×10,000, rounded).
  const qint64 attendu = qint64(std::llround((45726.0 + (8 * 60 + 5) / 1440.0) * 10000.0));
  // Pins the formula above to a literal, so a slip in it cannot go unnoticed.
  EXPECT_EQ(attendu, 457263368LL);
  EXPECT_EQ(TTicketsRetard::ParametreDateHeure(QDate(2025, 3, 10), QTime(8, 5)),
            qint32(quint32(quint64(attendu) & 0xFFFFFFFFu)));
  // Day 0 of this count is 30/12/1899, so noon is half a day: 0.5 × 10,000 = 5000.
  EXPECT_EQ(TTicketsRetard::ParametreDateHeure(QDate(1899, 12, 30), QTime(12, 0)), 5000);
  // Past 2^32 only the low bits go: 01/01/2400 is 182,623 days.
  const qint64 loin = 182623LL * 10000;
  EXPECT_EQ(TTicketsRetard::ParametreDateHeure(QDate(2400, 1, 1), QTime(0, 0)), qint32(quint32(quint64(loin) & 0xFFFFFFFFu)));
}

TEST_F(TicketsRetardTest, TheTicketGoesToTheScanningProgram) {
  TTicketsRetard t(true);
  t.ChargerIndividu(T::Anne);
  const TTicketsRetard::Retard r{QDate(2025, 3, 10), QTime(8, 5)};
  try {
    t.ImprimerTicket(r);
    // FAIL leaves the test at once; the steps after it need the error to have been raised.
    FAIL() << "sent with no scanning program";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Scanning est inactif"));
  }
  // The second title answers when the first does not.
  TFenetreMessages scanning(TFenetreMessages::TitresAcquisition[1]);
  scanning.Enregistrer(U("WM_PRINT_TICKET_RETARD"));
  QList<TFenetreMessages::Message> recus;
  scanning.OnMessage = [&](const TFenetreMessages::Message& m) { recus << m; };
  ASSERT_TRUE(scanning.Ecouter()) << scanning.Erreur().toStdString();
  t.ImprimerTicket(r);
  // The message is delivered through the event loop, so the loop is run in slices of up to 50 ms
  // until it arrives or five seconds have passed.
  QElapsedTimer chrono;
  chrono.start();
  while (recus.isEmpty() && chrono.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  // Exactly one: trying the first title must not lead to a second ticket.
  ASSERT_EQ(recus.size(), 1);
  EXPECT_EQ(recus[0].Nom, U("WM_PRINT_TICKET_RETARD"));
  EXPECT_EQ(recus[0].Param1, T::Anne);
  EXPECT_EQ(recus[0].Param2, TTicketsRetard::ParametreDateHeure(r.Jour, r.Heure));
}
