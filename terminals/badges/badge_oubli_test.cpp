// Forgotten badges: the quota, the ticket written with its count only once
// printed, the passwords and the lists.
#include "terminals/badges/badge_oubli.h"
#include "platform/base/errors.h"
#include "platform/testing/school_badges_tickets.h"
#include "terminals/badge.h"
#include "terminals/terminal_tables.h"
#include "terminals/badges/badges_test_support.h"
#include "terminals/badges/requetes_liees.h"
#include <gtest/gtest.h>

namespace {

namespace T = Ecole::BadgesTickets;

// Records the tickets, or refuses them as a printer would.
struct ImpressionEnregistree : IImpressionTicket {
  struct Ticket {
    QString imprimante, codeBarre, titre, individu;
  };
  QList<Ticket> tickets;
  QString refus;  // raised when set
  void ImprimerTicket(const QString& imprimante, const QString& codeBarre, const QString& titre,
                      const QString& individu) override {
    // A refusal is raised before the ticket is recorded, so after a failed printing the tickets
    // list is still empty.
    if (!refus.isEmpty()) throw Error(refus);
    tickets << Ticket{imprimante, codeBarre, titre, individu};
  }
};

class BadgeOubliTest : public BadgesTest {
protected:
  void SetUp() override {
    // The base fixture goes first: T::Ajouter writes its rows through db, which belongs to that
    // fixture.
    BadgesTest::SetUp();
    T::Ajouter(*db);
  }
  // The count of a period of 2024 ("" when there is no row).
  QString compte(int individu, int periode) {
    // The year is fixed at 2024 although the cases below set today in 2025: the rows are expected
    // under 2024 whatever the month given.
    const QStringList v = colonne(U("select NPASSAGE from BADGE_OUBLI_INDIVIDU where INDIVIDU = %1 and TRIMESTRE = %2 "
                                    "and ANNEE = 2024")
                                      .arg(individu)
                                      .arg(periode));
    // An empty text and "0" are different results here: the first means that no row exists for the
    // period, the second a row whose count is zero.
    return v.isEmpty() ? U("") : v.first();
  }
  // Counts the tickets of every period and year, so callers compare it with an earlier value or
  // with the number the fixture starts from.
  int tickets(int individu) { return entier(U("select count(*) from BADGE_OUBLI_PASSAGE where INDIVIDU = ?"), {individu}); }
};

// One printing attempt with its expected outcome. The field refus decides which half of the test
// body runs: empty means a ticket, a count and a short message, anything else means that exact
// message and no ticket.
struct CasTicket {
  const char* nom;
  const char* reglage;  // statement run first ("" none)
  int individu;
  int mois;             // the month of today
  const char* refus;    // the message shown ("" printed)
  int periode;          // the period counted
  const char* compteApres;
};
// GoogleTest finds this overload by argument lookup and shows the case's name in a failure instead
// of the raw bytes of the struct.
void PrintTo(const CasTicket& c, std::ostream* os) { *os << c.nom; }

class BadgeOubliCasTest : public BadgeOubliTest, public ::testing::WithParamInterface<CasTicket> {};

TEST_P(BadgeOubliCasTest, QuotaTicketAndCount) {
  const CasTicket& c = GetParam();
  // A case may chain several statements separated by "; ". SkipEmptyParts makes an empty setting
  // run nothing instead of sending an empty statement to the database.
  for (const QString& sql : QString::fromUtf8(c.reglage).split(U("; "), Qt::SkipEmptyParts)) exec(sql);
  // Read before the printing because an individual may already own tickets: T::Anne starts with
  // two, so only the difference of one tells that a ticket was written.
  const int avant = tickets(c.individu);
  ImpressionEnregistree impression;
  TBadgeOublierPrint p(impression);
  // Fixes the date so that month mode gives the same period on any day the tests run: mois 3 makes
  // today 12 March 2025 and the count is looked for under period 3.
  p.Aujourdhui = [&] { return QDate(2025, c.mois, 12); };
  const bool imprime = p.ImprimerBadgeOublie(U("TICKETS"), c.individu);
  const QString refus = QString::fromUtf8(c.refus);
  EXPECT_EQ(imprime, refus.isEmpty());
  // Checked for refusals too: a case refused on its quota must end with the count it started from,
  // and one with no row must still have none.
  EXPECT_EQ(compte(c.individu, c.periode), QString::fromUtf8(c.compteApres));
  if (refus.isEmpty()) {
    ASSERT_EQ(impression.tickets.size(), 1);
    EXPECT_EQ(tickets(c.individu), avant + 1);
    // Stops the test here when nothing was shown, because last() on an empty list is not allowed.
    ASSERT_FALSE(ui.shown.isEmpty());
    EXPECT_EQ(ui.shown.last().text, TBadgeOublierPrint::MessagePatienter());
    // A success message closes by itself after 2.5 seconds, while the refusals below carry a
    // timeout of 0.
    EXPECT_EQ(ui.shown.last().timeoutMs, 2500);
  } else {
    EXPECT_TRUE(impression.tickets.isEmpty());
    EXPECT_EQ(tickets(c.individu), avant) << "no ticket row";
    // Exactly one message: a refusal must not be preceded or followed by the waiting message of a
    // successful printing.
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].text, refus);
    EXPECT_EQ(ui.shown[0].timeoutMs, 0) << "shown until acknowledged";
  }
}

const char* const Quota = "Vous avez atteint votre quota de \"Badge oublié\" pour le trimestre";
const char* const QuotaMois = "Vous avez atteint votre quota de \"Badge oublié\" pour le mois";
const char* const Illimite = "update PARAMETRES_GENERAUX set BADGE_OUBLI_NOLIMIT_TICKET = 1";
const char* const ParMois = "update PARAMETRES_GENERAUX set BADGE_OUBLI_MOIS = 1";

// Worked example: T::Anne stands at 3 in period 2 against a limit of 3, so she is refused and
// stays at "3". With the limit lifted, or the regime raised to 4, the same request prints and
// leaves "4". In month mode the quarter's 3 no longer weighs on her: March is counted under period
// 3 and ends at "1". T::Basile's inserted 2 for month 11 meets his own allowance of 2, hence the
// monthly message.
INSTANTIATE_TEST_SUITE_P(
    Cas, BadgeOubliCasTest,
    ::testing::Values(
        // Her own 0 gives way to the regime's 3, all used.
        CasTicket{"RegimeQuotaReached", "", T::Anne, 3, Quota, 2, "3"},
        CasTicket{"UnlimitedTicketsStillCount", Illimite, T::Anne, 3, "", 2, "4"},
        CasTicket{"RegimeQuotaLeft", "update REGIME set BADGE_OUBLI_N_MAX = 4 where ID = 589000", T::Anne, 3, "", 2, "4"},
        // His own 2 outranks his regime's 0; the period's row is created.
        CasTicket{"OwnAllowanceFirstTicket", "", T::Basile, 3, "", 2, "1"},
        CasTicket{"OwnAllowanceReached", "insert into BADGE_OUBLI_INDIVIDU values (589001, 2, 2024, 2)", T::Basile, 3,
                  Quota, 2, "2"},
        CasTicket{"NoAllowanceAnywhere", "", T::Carla, 3, "Badge oublié non autorisé", 2, ""},
        CasTicket{"UnlimitedNeedsNoAllowance", Illimite, T::Carla, 3, "", 2, "1"},
        // Month mode in March: the rows carry 3.
        CasTicket{"MonthModeCountsTheMonth", ParMois, T::Anne, 3, "", 3, "1"},
        CasTicket{"MonthModeQuota", "update PARAMETRES_GENERAUX set BADGE_OUBLI_MOIS = 1; "
                                    "insert into BADGE_OUBLI_INDIVIDU values (589001, 11, 2024, 2)",
                  T::Basile, 11, QuotaMois, 11, "2"},
        // Older databases without the two settings: quarter, limited.
        // The ticket holds the badge on five digits: a longer badge would
        // be cut into another one's.
        CasTicket{"BadgeOfSixDigits", "update INDIVIDU set BADGE = 123456 where ID = 589001", T::Basile, 3,
                  "Le badge 123456 a plus de 5 chiffres : il ne tient pas sur un ticket", 2, ""},
        CasTicket{"BadgeOfFiveDigits", "update INDIVIDU set BADGE = 99999 where ID = 589001", T::Basile, 3, "", 2, "1"},
        CasTicket{"MissingColumnsCountAsZero",
                  "alter table PARAMETRES_GENERAUX drop BADGE_OUBLI_MOIS, drop BADGE_OUBLI_NOLIMIT_TICKET", T::Anne, 3,
                  Quota, 2, "3"}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace

TEST_F(BadgeOubliTest, TheTicketCarriesTheScrambledNumbersTheTitleAndTheIndividual) {
  ImpressionEnregistree impression;
  TBadgeOublierPrint p(impression);
  ASSERT_TRUE(p.ImprimerBadgeOublie(U("TICKETS"), T::Basile));
  ASSERT_EQ(impression.tickets.size(), 1);
  const auto& t = impression.tickets[0];
  // The number is expected to follow the last ticket of the fixture, so it is computed from
  // DernierTicket and not written out.
  const int numero = T::DernierTicket + 1;
  EXPECT_EQ(t.imprimante, U("TICKETS"));
  EXPECT_EQ(t.codeBarre, tBadge::TexteCodeBarreTicket(numero, 58901));
  // The literal pins the layout of the unscrambled text, whose last five digits are the badge
  // 58901. The line before could not notice a change of layout, since it calls the same function
  // that makes the bar code.
  EXPECT_EQ(tBadge::DebrouillerTexte(t.codeBarre), U("770004258901"));
  EXPECT_EQ(t.titre, U("Badge oublié"));
  EXPECT_EQ(t.individu, U("OUBLIE Basile"));
  // The two timestamps are turned into words because their values change from run to run. A fresh
  // ticket has a creation time, one printing and no passage yet. A null number, badge or printing
  // count would make the whole concatenation null and fail the comparison.
  EXPECT_EQ(colonne(U("select NUM || ' ' || BADGE || ' ' || N_TICKET_PRINTED || ' ' || "
                      "iif(JOURHEURE_CREATE is null, 'vide', 'daté') || ' ' || "
                      "iif(JOURHEURE_PASSAGE is null, 'jamais', 'passé') from BADGE_OUBLI_PASSAGE where INDIVIDU = 589001")),
            QStringList{QString::number(numero) + U(" ") + t.codeBarre + U(" 1 daté jamais")});
}

TEST_F(BadgeOubliTest, AFailedPrintingWritesNothingAndStaysShown) {
  // Without this setting T::Anne, who has used 3 of 3, would be refused on her quota and the
  // printer would never be reached.
  exec(U("update PARAMETRES_GENERAUX set BADGE_OUBLI_NOLIMIT_TICKET = 1"));
  for (const QString& refus : {U("Imprimante introuvable : NULLE PART"), U("Le papier manque")}) {
    // The messages of the previous pass are dropped so that the check for a single message holds
    // for each refusal on its own.
    ui.shown.clear();
    ImpressionEnregistree impression;
    impression.refus = refus;
    TBadgeOublierPrint p(impression);
    EXPECT_FALSE(p.ImprimerBadgeOublie(U("NULLE PART"), T::Anne));
    // The quarter's count is expected under period 2 although Aujourdhui is left alone here,
    // unlike in the parameterised test.
    EXPECT_EQ(compte(T::Anne, 2), U("3")) << "count unchanged";
    EXPECT_EQ(tickets(T::Anne), 2) << "no ticket row";
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].text, refus);
    EXPECT_EQ(ui.shown[0].timeoutMs, 0) << "the error waits for the user";
  }
  // The next printing that succeeds counts once.
  ImpressionEnregistree impression;
  TBadgeOublierPrint p(impression);
  EXPECT_TRUE(p.ImprimerBadgeOublie(U("TICKETS"), T::Anne));
  // From 3 to 4, not 6: the two failed attempts above must leave nothing behind that a later
  // success would add up.
  EXPECT_EQ(compte(T::Anne, 2), U("4"));
}

// ------------------------------------------------------------ passwords

TEST(MotPasseBadgeOubli, RandomPasswordsAreFourIndependentDigits) {
  const int tirages = 10000;
  QList<int> valeurs;
  int suites = 0;
  // One set of digits for each of the four positions, so that a position stuck on a few digits is
  // noticed even when the others vary.
  QSet<QChar> chiffres[4];
  for (int i = 0; i < tirages; ++i) {
    const QString mot = MotPasseAleatoire();
    // Fatal on purpose: the loop below indexes the four characters without checking the length
    // again.
    ASSERT_EQ(mot.size(), 4) << mot.toStdString();
    bool entier = false;
    const int v = mot.toInt(&entier);
    ASSERT_TRUE(entier) << mot.toStdString();
    // A generated password must pass the same check as one given by other means, which raises when
    // it refuses.
    EXPECT_NO_THROW(TbadgeOubli::VerifierMotPasse(mot));
    for (int k = 0; k < 4; ++k) chiffres[k].insert(mot[k]);
    // Counts the draws that are exactly the previous one plus one, which a counter or a poor seed
    // would produce in long runs.
    if (!valeurs.isEmpty() && v == valeurs.last() + 1) ++suites;
    valeurs << v;
  }
  // Independent draws follow each other by one about once in 10,000.
  EXPECT_LE(suites, 6) << "consecutive passwords";
  for (int k = 0; k < 4; ++k) EXPECT_EQ(chiffres[k].size(), 10) << "position " << k;
  // Every password was checked to be four characters long, so a value such as 42 can only have
  // come from "0042".
  EXPECT_LT(*std::min_element(valeurs.begin(), valeurs.end()), 1000) << "values below 1000 keep their zeros";
}

TEST(MotPasseBadgeOubli, BadgeAndBirthDate) {
  // Day then month, each on two digits, the year left out: 7 May gives "0705". An invalid date
  // gives an empty text, meaning no password.
  EXPECT_EQ(MotPasseNaissance(QDate(2009, 5, 7)), U("0705"));
  EXPECT_EQ(MotPasseNaissance(QDate()), U(""));
  // The first four digits are kept, not the last: 58901 gives "5890". A shorter badge is padded on
  // the left, and 0 stands for no badge and gives an empty text.
  EXPECT_EQ(MotPasseBadge(58901), U("5890"));
  EXPECT_EQ(MotPasseBadge(42), U("0042"));
  EXPECT_EQ(MotPasseBadge(0), U(""));
}

TEST_F(BadgeOubliTest, GenerationWritesTheSelectionInOneGo) {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  const QList<int> tous{T::Anne, T::Basile, T::Carla};
  auto mots = [&] {
    // A null password reads as "-", which keeps it apart from an empty one. The order by ID makes
    // the three positions T::Anne, T::Basile and T::Carla.
    return colonne(U("select coalesce(BADGE_OUBLI_PASS, '-') from INDIVIDU where ID between 589000 and 589002 order by ID"));
  };
  // Carla has no birth date: left as she was.
  EXPECT_EQ(GenererMotsPasse(ds, tous, GenreMotPasse::Naissance, false), 2);
  EXPECT_EQ(mots(), (QStringList{U("0705"), U("2512"), U("-")}));
  // Only those without: Carla (no badge) still gets none by badge.
  exec(U("update INDIVIDU set BADGE_OUBLI_PASS = '' where ID = 589001"));
  // An empty password counts as missing just like a null one. T::Anne keeps "0705" because the
  // last flag spares those who already have a password, so only one is written.
  EXPECT_EQ(GenererMotsPasse(ds, tous, GenreMotPasse::Badge, true), 1);
  EXPECT_EQ(mots(), (QStringList{U("0705"), U("5890"), U("-")}));
  int n = 0;
  // The generator passed in replaces the random one. It is called once per individual in the order
  // of the list, which gives 4000, 4001 and 4002, and with the flag at false the existing
  // passwords are overwritten.
  EXPECT_EQ(GenererMotsPasse(ds, tous, GenreMotPasse::Aleatoire, false, [&] { return QString::number(4000 + n++); }), 3);
  EXPECT_EQ(mots(), (QStringList{U("4000"), U("4001"), U("4002")}));
  // A refusal on the way: nothing of the run stays.
  refuserSur(U("INDIVIDU"), U("before update"), U("new.ID = 589002"));
  EXPECT_ANY_THROW(GenererMotsPasse(ds, tous, GenreMotPasse::Aleatoire, false, [] { return U("9999"); }));
  EXPECT_EQ(mots(), (QStringList{U("4000"), U("4001"), U("4002")}));
}

// ------------------------------------------------------------ lists

TEST_F(BadgeOubliTest, ListsOfThePeriodAndOfTheTickets) {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  // Runs a list and returns each row as its fields joined by "|", with "-" for a null. The dataset
  // is closed at the end because every call reuses the same one.
  auto lignes = [&](const QString& sql, const ValeursLiees& v) {
    OuvrirLie(ds, sql, v);
    QStringList l;
    for (ds.First(); !ds.Eof(); ds.Next()) {
      QStringList champs;
      for (int i = 0; i < ds.FieldCount(); ++i) champs << (ds.Fields(i).IsNull() ? U("-") : ds.Fields(i).AsString());
      l << champs.join(U("|"));
    }
    ds.Close();
    return l;
  };
  exec(U("insert into BADGE_OUBLI_INDIVIDU values (589001, 2, 2024, 1)"));
  // A row whose count is 0 must stay out of the list: T::Carla does not appear in the result
  // below.
  exec(U("insert into BADGE_OUBLI_INDIVIDU values (589002, 2, 2024, 0)"));
  EXPECT_EQ(lignes(SqlListeBadgesOublies(false), {{U("PERIODE"), 2}}),
            (QStringList{U("58900|OUBLIE|Anne|3"), U("58901|OUBLIE|Basile|1")}));
  // With true the statement is narrowed to one individual and needs the ID parameter as well as
  // the period.
  EXPECT_EQ(lignes(SqlListeBadgesOublies(true), {{U("PERIODE"), 2}, {U("ID"), T::Basile}}),
            QStringList{U("58901|OUBLIE|Basile|1")});
  EXPECT_EQ(lignes(SqlListeBadgesOublies(false), {{U("PERIODE"), 1}}), QStringList{U("58900|OUBLIE|Anne|1")});
  // Tickets used within 30 days: not last year's, not one never used.
  exec(U("insert into BADGE_OUBLI_PASSAGE (NUM, INDIVIDU, BADGE, JOURHEURE_CREATE, N_TICKET_PRINTED) "
         "values (589100, 589001, '770009958901', current_timestamp, 1)"));
  const QStringList t = lignes(SqlListeTicketsBadgeOublie(false), {});
  // T::Anne has two tickets in the fixture and only one is recent enough. The ticket just inserted
  // for T::Basile has no passage time, so it is not listed either.
  ASSERT_EQ(t.size(), 1);
  EXPECT_TRUE(t[0].startsWith(U("58900|OUBLIE|Anne|"))) << t[0].toStdString();
  EXPECT_TRUE(lignes(SqlListeTicketsBadgeOublie(true), {{U("ID"), T::Basile}}).isEmpty());
}
