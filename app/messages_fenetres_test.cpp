/*
 * Checks the message format on plain bytes, the delivery over real local sockets, and the mail box
 * handler by direct calls. Sender and receiver share one process here, so a posted message is only
 * read once events are processed: the tests post, then wait on something the handler or the read
 * counter changes. Titles carry the process number, which keeps test programs running side by side
 * off each other's sockets. The last tests set up a listener of another account and check that it
 * gets nothing.
 */
#include "app/message_mailbox.h"
#include "app/messages_fenetres.h"
#include "foundation/common/boite_locale.h"
#include "foundation/common/mailslot.h"
#include "platform/testing/autre_compte.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/test_support.h"
#include "platform/testing/wait.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
// Titles of their own for each test program: CTest runs several at once.
QString titre(const char* base) { return U(base) + QLatin1Char(' ') + QString::number(::getpid(), 36); }
}  // namespace

// ---------------------------------------------------------------- wire format

TEST(MessagesFenetres, FormatRoundTrip) {
  const TFenetreMessages::Message m{U("WM_CHEQUE_SCANNING"), 49152, -3, U("1234567-123456789012-123456789012")};
  const QByteArray octets = TFenetreMessages::Encoder(m);
  // The exact bytes are pinned because a round trip alone would still pass if both ends changed
  // together, while programs already in use would no longer understand them.
  EXPECT_EQ(octets, QByteArray("VARNOKE-MSG 1\nWM_CHEQUE_SCANNING\n49152\n-3\n1234567-123456789012-123456789012"));
  EXPECT_EQ(TFenetreMessages::Decoder(octets), m);
}

TEST(MessagesFenetres, TextIsWhatAnAtomHeld) {
  const QString long300 = QString(300, QLatin1Char('x'));
  const auto m = TFenetreMessages::Decoder(TFenetreMessages::Encoder({U("N"), 0, 0, long300}));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->Texte.size(), 255);
  // Accents and line breaks travel in the text.
  const auto a = TFenetreMessages::Decoder(TFenetreMessages::Encoder({U("N"), 0, 0, U("é\nà")}));
  // Decoder splits off four lines only, so a line break after them belongs to the text.
  EXPECT_EQ(a->Texte, U("é\nà"));
}

TEST(MessagesFenetres, NotAMessage) {
  EXPECT_FALSE(TFenetreMessages::Decoder(QByteArray()));  // the existence probe
  // Each of these breaks one condition: here the fourth line break is absent, then a parameter is
  // not a number, the header has another number, and the name is empty.
  EXPECT_FALSE(TFenetreMessages::Decoder("VARNOKE-MSG 1\nN\n0\n"));
  EXPECT_FALSE(TFenetreMessages::Decoder("VARNOKE-MSG 1\nN\nx\n0\n"));
  EXPECT_FALSE(TFenetreMessages::Decoder("VARNOKE-MSG 2\nN\n0\n0\n"));
  EXPECT_FALSE(TFenetreMessages::Decoder("VARNOKE-MSG 1\n\n0\n0\n"));
}

TEST(MessagesFenetres, TitlesKeepTheirBlanks) {
  EXPECT_NE(TFenetreMessages::NomServeur(U("VarnokeCSv2  Scanning")), TFenetreMessages::NomServeur(U("VarnokeCSv2 Scanning")));
  EXPECT_EQ(TFenetreMessages::NomServeur(U("Gestion des accès")), TFenetreMessages::NomServeur(U("GESTION DES ACCÈS")).toLower());
  // The name becomes a file in the user's folder, so a slash from a title must not survive and
  // lead elsewhere.
  EXPECT_FALSE(TFenetreMessages::NomServeur(U("../x")).contains(QLatin1Char('/')));
}

TEST(MessagesFenetres, NamesOfTheClient) {
  EXPECT_EQ(TFenetreMessages::NomsClient(false),
            (QStringList{U("WM_CHEQUE_SCANNING"), U("WM_PRINT_TICKET_PASSAGE"), U("WM_PRINT_TICKET_RETARD")}));
  EXPECT_TRUE(TFenetreMessages::NomsClient(true).contains(U("WM_SHOW_WINDOW_NUM")));
  EXPECT_EQ(TFenetreMessages::TitresAcquisition[0], U("VarnokeCSv2  Scanning"));
}

// ---------------------------------------------------------------- between programs

TEST(MessagesFenetres, PostedMessageReachesTheRegisteredName) {
  const QString t = titre("VarnokeCS");
  TFenetreMessages fenetre(t);
  fenetre.Enregistrer(U("WM_CHEQUE_SCANNING"));
  QList<TFenetreMessages::Message> recus;
  fenetre.OnMessage = [&](const TFenetreMessages::Message& m) { recus << m; };
  EXPECT_FALSE(TFenetreMessages::FenetreExiste(t));
  EXPECT_FALSE(TFenetreMessages::Poster(t, U("WM_CHEQUE_SCANNING"), 1, 2, U("x")));
  ASSERT_TRUE(fenetre.Ecouter());
  // This probe connects without sending a message, so it does not count among the 2 messages
  // awaited below.
  EXPECT_TRUE(TFenetreMessages::FenetreExiste(t));
  // True although the name is not registered: the sender only learns that its bytes were written,
  // and the dropping happens at the receiver.
  EXPECT_TRUE(TFenetreMessages::Poster(t, U("WM_OTHER"), 0, 0, U("dropped")));
  EXPECT_TRUE(TFenetreMessages::Poster(t, U("WM_CHEQUE_SCANNING"), 7, 8, U("1234567-123456789012-123456789012")));
  ASSERT_TRUE(WaitUntil([&] { return !recus.isEmpty(); }));
  // Once the unregistered one is read too, it is seen not delivered.
  ASSERT_TRUE(WaitUntil([&] { return fenetre.MessagesLus() == 2; }));
  ASSERT_EQ(recus.size(), 1);
  EXPECT_EQ(recus[0], (TFenetreMessages::Message{U("WM_CHEQUE_SCANNING"), 7, 8, U("1234567-123456789012-123456789012")}));
  fenetre.Arreter();
  EXPECT_FALSE(TFenetreMessages::FenetreExiste(t));
}

TEST(MessagesFenetres, OneProgramPerTitle) {
  const QString t = titre("Gestion des accès");
  TFenetreMessages premier(t);
  TFenetreMessages second(t);
  ASSERT_TRUE(premier.Ecouter());
  // The first listener must keep the title; a second start may only take over a socket nobody
  // answers on.
  EXPECT_FALSE(second.Ecouter());
  EXPECT_TRUE(premier.Active());
}

TEST(MessagesFenetres, SocketOfADeadProgramIsTakenOver) {
  const QString t = titre("VarnokeCS Scanning");
  {
    // A socket file nobody answers on, as a killed program leaves it.
    QLocalServer mort;
    mort.setSocketOptions(QLocalServer::UserAccessOption);
    ASSERT_TRUE(mort.listen(TBoiteLocale::Chemin(TFenetreMessages::NomServeur(t))));
    mort.close();
  }
  TFenetreMessages fenetre(t);
  EXPECT_TRUE(fenetre.Ecouter());
}

TEST(MessagesFenetres, HandlerMayStopTheWindow) {
  const QString t = titre("VarnokeCS");
  auto fenetre = std::make_unique<TFenetreMessages>(t);
  fenetre->Enregistrer(U("WM_X"));
  int n = 0;
  fenetre->OnMessage = [&](const TFenetreMessages::Message&) {
    // The count rises before the stop, but both happen in the same call, so the wait below cannot
    // see 1 with the window still listening.
    ++n;
    fenetre->Arreter();
  };
  ASSERT_TRUE(fenetre->Ecouter());
  ASSERT_TRUE(TFenetreMessages::Poster(t, U("WM_X"), 0, 0));
  ASSERT_TRUE(WaitUntil([&] { return n == 1; }));
  EXPECT_FALSE(fenetre->Active());
}

// ---------------------------------------------------------------- the mail box handler

struct MailBoxCase {
  const char* name;
  const char* corps;
  const char* message;  // nullptr: none shown
  bool fiches;
};

class MailBoxTest : public ::testing::TestWithParam<MailBoxCase> {};

TEST_P(MailBoxTest, DirectCall) {
  const MailBoxCase& c = GetParam();
  TALMailSlot boite;
  int restaurer = 0;
  QStringList messages;
  int fiches = 0;
  // Starts at true so that the false expected below can only have been read by the action itself.
  bool activePendant = true;
  TraiterMessageMailBox(boite, QString::fromUtf8(c.corps),
                        {[&] {
                           ++restaurer;
                           activePendant = boite.Active();
                         },
                         [&](const QString& m) { messages << m; }, [&] { ++fiches; }});
  // Restoring the application comes before the body is looked at, so it happens once even for a
  // body such as "HELLO".
  EXPECT_EQ(restaurer, 1);
  EXPECT_FALSE(activePendant);
  // A null message means no window, an empty one means a window with empty text: "MB_OK-" has six
  // characters, so mid(6) leaves nothing and the action is still called.
  EXPECT_EQ(messages, c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
  EXPECT_EQ(fiches, c.fiches ? 1 : 0);
  // The box stays inactive: the handler never switches it on.
  EXPECT_FALSE(boite.Active());
}

// "mb_ok-x" differs from a known prefix by case alone and must do nothing but restore, as
// startsWith minds case by default.
INSTANTIATE_TEST_SUITE_P(
    Corps, MailBoxTest,
    ::testing::Values(MailBoxCase{"MbOk", "MB_OK-Sauvegarde terminée", "Sauvegarde terminée", false},
                      MailBoxCase{"MbOkVide", "MB_OK-", "", false},
                      MailBoxCase{"CasseExacte", "mb_ok-x", nullptr, false},
                      MailBoxCase{"Cheque", "CHEQUE-1234567-123456789012-123456789012", nullptr, false},
                      MailBoxCase{"Badge", "BADGE-000000001234", nullptr, true},
                      MailBoxCase{"Autre", "HELLO", nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MailBox, LongTextCutAt1024) {
  TALMailSlot boite;
  QString recu;
  // The two empty actions also check that the handler skips those not given. The limit applies
  // after the prefix is removed: of the 2000 letters, 1024 remain.
  TraiterMessageMailBox(boite, U("MB_OK-") + QString(2000, QLatin1Char('a')), {{}, [&](const QString& m) { recu = m; }, {}});
  EXPECT_EQ(recu.size(), 1024);
}

TEST(MailBox, ActiveBoxIsOffDuringTheHandlerAndBackAfter) {
  TALMailSlot boite;
  // The remainder is below 1000000, which takes at most four digits in base 36 (36^4 is 1679616),
  // so the name never exceeds five characters.
  boite.SetMailBox(U("T") + QString::number(::getpid() % 1000000, 36));
  boite.SetActive(true);
  // The name may already be held by something else on the machine, which says nothing about the
  // handler, so the test is skipped instead of failed.
  if (!boite.Active()) GTEST_SKIP() << "box taken";
  bool activePendant = true;
  TraiterMessageMailBox(boite, U("CHEQUE-"), {[&] { activePendant = boite.Active(); }, {}, {}});
  EXPECT_FALSE(activePendant);
  // The inactive box of the cases above could not tell restoring from leaving off; here the
  // earlier state is on and must return.
  EXPECT_TRUE(boite.Active());
}

// ---------------------------------------------------------------- other accounts

// Another account's program listening first under the client's name in the
// shared temporary folder neither silences the client nor gets its messages.
TEST(MessagesFenetres, ANameSquattedInTheSharedFolderChangesNothing) {
  const QString t = titre("VarnokeCS");
  // On Unix, Qt looks for a bare socket name in the temporary folder. A client using the name
  // instead of its full path would meet this listener.
  const autre_compte::Ecouteur squatteur(QDir::tempPath() + QLatin1Char('/') + TFenetreMessages::NomServeur(t));
  ASSERT_TRUE(squatteur.Pret());
  TFenetreMessages fenetre(t);
  fenetre.Enregistrer(U("WM_CHEQUE_SCANNING"));
  QList<TFenetreMessages::Message> recus;
  fenetre.OnMessage = [&](const TFenetreMessages::Message& m) { recus << m; };
  ASSERT_TRUE(fenetre.Ecouter()) << fenetre.Erreur().toStdString();
  EXPECT_TRUE(TFenetreMessages::Poster(t, U("WM_CHEQUE_SCANNING"), 0, 0, U("1234567-123456789012-123456789012")));
  ASSERT_TRUE(WaitUntil([&] { return !recus.isEmpty(); }));
  EXPECT_EQ(recus[0].Texte, U("1234567-123456789012-123456789012"));
}

// A socket under the name that is not the user's own is never written to.
TEST(MessagesFenetres, ASocketOfAnotherAccountIsNotReached) {
  const QString t = titre("VarnokeCS Scanning");
  const QString chemin = TBoiteLocale::Chemin(TFenetreMessages::NomServeur(t));
  ASSERT_FALSE(chemin.isEmpty());
  QLocalServer etranger;
  // The listener stays open through the checks, so the refusals below come from the owner of the
  // socket and not from a dead one.
  ASSERT_TRUE(etranger.listen(chemin));
  // Giving a file to another account takes root rights on Linux, so this step fails without them.
  ASSERT_EQ(::chown(QFile::encodeName(chemin).constData(), autre_compte::Uid, autre_compte::Gid), 0);
  EXPECT_FALSE(TFenetreMessages::FenetreExiste(t));
  EXPECT_FALSE(TFenetreMessages::Poster(t, U("WM_CHEQUE_SCANNING"), 0, 0, U("1234567-123456789012-123456789012")));
  // Lets the server notice a connection if one was made; without this the next check could pass
  // too early.
  QCoreApplication::processEvents();
  EXPECT_FALSE(etranger.hasPendingConnections());
  // The user's own program takes the name over.
  TFenetreMessages fenetre(t);
  EXPECT_TRUE(fenetre.Ecouter()) << fenetre.Erreur().toStdString();
  EXPECT_TRUE(TFenetreMessages::FenetreExiste(t));
}
