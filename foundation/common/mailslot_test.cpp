/*
 * Exercises the mail box at two levels: the message format by calling TraiterMessage directly, and
 * the delivery by posting through a real local socket. Sender and receiver share one thread, so a
 * posted message reaches its handler only once the event loop runs, which is why the tests wait
 * after posting. Handlers store what they get in a list that the assertions then read. The
 * remaining tests cover refused names, moving an active box, a box already held, a leftover socket
 * file and switching off from inside the handler.
 */
#include "foundation/common/boite_locale.h"
#include "foundation/common/mailslot.h"

#include "platform/testing/recording_user_interaction.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtNetwork/QLocalSocket>
#include "platform/testing/wait.h"
#include <gtest/gtest.h>

#include <functional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// What one event delivered; the defaulted comparison lets whole lists be checked at once.
struct Recu {
  QString computer;
  QString userName;
  QString text;
  bool operator==(const Recu&) const = default;
};

void PrintTo(const Recu& r, std::ostream* os) {
  *os << '{' << r.computer.toStdString() << '|' << r.userName.toStdString() << '|' << r.text.toStdString() << '}';
}

// Boxes of their own for each test program: CTest runs several at once.
QString boite(const char* prefixe) {
  // Base 36 keeps the process id short enough for the limit of 8 characters: 1000000 becomes
  // "lfls", five characters with a one-letter prefix. A longer prefix could make SetMailBox refuse
  // the name.
  return QLatin1String(prefixe) + QString::number(::getpid(), 36);
}


// What another program does: connect, write one message, disconnect.
bool poster(const QString& mailBox, const QByteArray& message) {
  // The wait calls drive this socket without the event loop. True means that the bytes were sent,
  // not that a handler has seen them.
  QLocalSocket s;
  s.connectToServer(TBoiteLocale::Chemin(TALMailSlot::NomServeur(mailBox)));
  if (!s.waitForConnected(2000)) return false;
  s.write(message);
  if (!s.waitForBytesWritten(2000)) return false;
  s.disconnectFromServer();
  // The disconnection may already be complete, and waiting on an unconnected socket returns false,
  // so the state is tested first.
  return s.state() == QLocalSocket::UnconnectedState || s.waitForDisconnected(2000);
}

// The list is captured by reference and must outlive any call of the handler. The event gives the
// computer before the user, while the message carries the user first.
void enregistrer(TALMailSlot& slot, QList<Recu>& recus) {
  slot.OnNewMessage = [&recus](QObject*, const QString& computer, const QString& userName, const QString& text) {
    recus.append({computer, userName, text});
  };
}

}  // namespace

// `nom` becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. `attendu` is read only when `leve` is true.
struct CasMessage {
  const char* nom;
  QByteArray octets;
  bool leve;
  Recu attendu;
};

void PrintTo(const CasMessage& cas, std::ostream* os) { *os << cas.nom; }

class MailSlotFormat : public ::testing::TestWithParam<CasMessage> {};

// Needs no active box: the bytes go straight to the parser, and the event is raised before the
// call returns.
TEST_P(MailSlotFormat, SplitsMessageIntoItsParts) {
  TALMailSlot slot;
  QList<Recu> recus;
  enregistrer(slot, recus);
  slot.TraiterMessage(GetParam().octets);
  if (GetParam().leve) {
    ASSERT_EQ(recus.size(), 1);
    EXPECT_EQ(recus.first(), GetParam().attendu);
  } else {
    EXPECT_TRUE(recus.isEmpty());
  }
}

// The NUL is appended separately because a plain literal would end there, and "reste" behind it
// must vanish. In AnsiText the literal is split after \xe9, else the following "a" would be read
// as another hex digit. A final line break adds no extra line, while an empty line in the middle
// is kept.
INSTANTIATE_TEST_SUITE_P(
    Messages, MailSlotFormat,
    ::testing::Values(
        CasMessage{"CrLf", "Message\r\nuser\r\ncomputer\r\nhello", true, {"computer", "user", "hello\r\n"}},
        CasMessage{"LoneLfAndCr", "Message\nuser\rcomputer\nl1\rl2\n", true, {"computer", "user", "l1\r\nl2\r\n"}},
        CasMessage{"EmptyLineKept", "Message\r\nu\r\nc\r\n\r\nfin\r\n", true, {"c", "u", "\r\nfin\r\n"}},
        CasMessage{"TrailingNul", QByteArray("Message\r\nu\r\nc\r\nMB_OK-x") + '\0' + "reste", true, {"c", "u", "MB_OK-x\r\n"}},
        CasMessage{"NoText", "Message\r\nu\r\nc", true, {"c", "u", ""}},
        CasMessage{"CutShort", "Message\r\nu", true, {"", "u", ""}},
        CasMessage{"AnsiText", "Message\r\nb\xe9" "a\r\nposte\r\n\xe9t\xe9", true, {"poste", "b\u00e9a", "\u00e9t\u00e9\r\n"}},
        CasMessage{"OtherWord", "Messages\r\nu\r\nc\r\nhello", false, {}},
        CasMessage{"WrongCase", "message\r\nu\r\nc\r\nhello", false, {}},
        CasMessage{"Empty", "", false, {}}),
    [](const auto& info) { return std::string(info.param.nom); });

// The second half shows that the message was well formed: with a handler set, the same bytes raise
// one event, and the earlier message isn't replayed.
TEST(MailSlot, MessageWithoutHandlerIsDropped) {
  TALMailSlot slot;
  slot.TraiterMessage("Message\r\nu\r\nc\r\nhello");  // nothing to call, nothing to fail
  QList<Recu> recus;
  enregistrer(slot, recus);
  slot.TraiterMessage("Message\r\nu\r\nc\r\nhello");
  EXPECT_EQ(recus.size(), 1);
}

TEST(MailSlot, StartsInactiveAndDeliversPostedMessagesOnceActive) {
  TALMailSlot slot;
  const QString nom = boite("a");
  slot.SetMailBox(nom);
  EXPECT_FALSE(slot.Active());
  // Nobody listens under this name yet, so the connection itself fails and the text "perdu" can't
  // turn up later.
  EXPECT_FALSE(poster(nom, "Message\r\nu\r\nc\r\nperdu"));  // no box until activated

  QList<Recu> recus;
  enregistrer(slot, recus);
  slot.SetActive(true);
  ASSERT_TRUE(slot.Active());

  ASSERT_TRUE(poster(nom, "Message\r\nmarie\r\nposte1\r\nMB_OK-bonjour"));
  // Accepted by the socket but not starting with the word "Message", so it must raise no event
  // between the two valid ones.
  ASSERT_TRUE(poster(nom, "Autre chose"));
  ASSERT_TRUE(poster(nom, "Message\r\npaul\r\nposte2\r\nBADGE-1\r\nsuite"));
  ASSERT_TRUE(WaitUntil([&] { return recus.size() >= 2; }));
  // Gives an unwanted third event a chance to arrive before the count is checked.
  QCoreApplication::processEvents();

  // Each message comes over its own connection; sorting by user keeps the test independent of
  // their order of arrival.
  std::sort(recus.begin(), recus.end(), [](const Recu& a, const Recu& b) { return a.userName < b.userName; });
  const QList<Recu> attendus{{"poste1", "marie", "MB_OK-bonjour\r\n"}, {"poste2", "paul", "BADGE-1\r\nsuite\r\n"}};
  EXPECT_EQ(recus, attendus);

  slot.SetActive(false);
  EXPECT_FALSE(slot.Active());
  EXPECT_FALSE(poster(nom, "Message\r\nu\r\nc\r\nperdu"));
}

// Nine characters are refused with one warning and the old name kept; eight, the longest allowed,
// pass and add no warning.
TEST(MailSlot, NameOfNineCharactersIsRefusedWithWarning) {
  RecordingUserInteraction ui;
  TALMailSlot slot;
  EXPECT_EQ(slot.MailBox(), QStringLiteral("MailBox"));

  slot.SetMailBox(QStringLiteral("ABCDEFGHI"));
  EXPECT_EQ(slot.MailBox(), QStringLiteral("MailBox"));
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ui.shown[0].kind, QStringLiteral("system"));
  EXPECT_EQ(ui.shown[0].text, QStringLiteral("MailBox name cannot be greater than 8 characters long."));

  slot.SetMailBox(QStringLiteral("ABCDEFGH"));
  EXPECT_EQ(slot.MailBox(), QStringLiteral("ABCDEFGH"));
  EXPECT_EQ(ui.shown.size(), 1);
}

TEST(MailSlot, ActiveComponentMovesToItsNewBox) {
  RecordingUserInteraction ui;
  TALMailSlot slot;
  const QString ancien = boite("b");
  const QString nouveau = boite("c");
  slot.SetMailBox(ancien);
  QList<Recu> recus;
  enregistrer(slot, recus);
  slot.SetActive(true);
  ASSERT_TRUE(slot.Active());

  // Renaming an active box closes the old socket and opens the new one within this call, so the
  // post to the old name must fail at once.
  slot.SetMailBox(nouveau);
  EXPECT_TRUE(slot.Active());
  EXPECT_FALSE(poster(ancien, "Message\r\nu\r\nc\r\nancien"));
  ASSERT_TRUE(poster(nouveau, "Message\r\nu\r\nc\r\nnouveau"));
  ASSERT_TRUE(WaitUntil([&] { return !recus.isEmpty(); }));
  EXPECT_EQ(recus.first().text, QStringLiteral("nouveau\r\n"));
  EXPECT_TRUE(ui.shown.isEmpty());
}

// Two components in one program stand in for two programs wanting the same box; the first to
// listen wins.
TEST(MailSlot, BoxHeldElsewhereLeavesComponentInactiveSilently) {
  RecordingUserInteraction ui;
  const QString nom = boite("d");
  TALMailSlot premier;
  premier.SetMailBox(nom);
  QList<Recu> recus;
  enregistrer(premier, recus);
  premier.SetActive(true);
  ASSERT_TRUE(premier.Active());

  TALMailSlot second;
  second.SetMailBox(nom);
  second.SetActive(true);
  EXPECT_FALSE(second.Active());
  EXPECT_TRUE(ui.shown.isEmpty());

  // The holder keeps its box; the probe of the second reached it as an
  // empty message and raised nothing.
  ASSERT_TRUE(poster(nom, "Message\r\nu\r\nc\r\ntoujours"));
  // Had the probe of the second component raised an event, it would show up in the count below.
  ASSERT_TRUE(WaitUntil([&] { return !recus.isEmpty(); }));
  QCoreApplication::processEvents();
  ASSERT_EQ(recus.size(), 1);
  EXPECT_EQ(recus.first().text, QStringLiteral("toujours\r\n"));
}

// Builds by hand what a crashed program leaves behind: bind creates the socket file and closing
// the descriptor doesn't remove it. The box must tell this file from one with a listener and take
// the name over.
TEST(MailSlot, SocketLeftByADeadProgramIsReplaced) {
  const QString nom = boite("e");
  const QByteArray chemin = QFile::encodeName(TBoiteLocale::Chemin(TALMailSlot::NomServeur(nom)));
  sockaddr_un adresse{};
  adresse.sun_family = AF_UNIX;
  // Strictly less, so that at least one zero byte of the cleared structure remains to end the
  // path.
  ASSERT_LT(size_t(chemin.size()), sizeof(adresse.sun_path));
  memcpy(adresse.sun_path, chemin.constData(), chemin.size());
  ::unlink(chemin.constData());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof(adresse)), 0);
  ::close(fd);  // the file stays, nobody listens
  ASSERT_TRUE(QFile::exists(QFile::decodeName(chemin)));

  TALMailSlot slot;
  slot.SetMailBox(nom);
  QList<Recu> recus;
  enregistrer(slot, recus);
  slot.SetActive(true);
  // A leftover file mistaken for a box in use would leave the component inactive here.
  ASSERT_TRUE(slot.Active());
  ASSERT_TRUE(poster(nom, "Message\r\nu\r\nc\r\nrepris"));
  ASSERT_TRUE(WaitUntil([&] { return !recus.isEmpty(); }));
  EXPECT_EQ(recus.first().text, QStringLiteral("repris\r\n"));
}

// The main window's handler switches the box off at its start and on again
// at its end, from inside the event.
TEST(MailSlot, HandlerMaySwitchTheBoxOffAndOnAgain) {
  const QString nom = boite("f");
  TALMailSlot slot;
  slot.SetMailBox(nom);
  QStringList textes;
  // Starts true so that the check below fails unless the handler really saw the box inactive.
  bool actifPendant = true;
  slot.OnNewMessage = [&](QObject* sender, const QString&, const QString&, const QString& text) {
    // The sender is the component itself passed as a QObject, which makes the static cast valid.
    auto* s = static_cast<TALMailSlot*>(sender);
    s->SetActive(false);
    actifPendant = s->Active();
    textes.append(text);
    s->SetActive(true);
  };
  slot.SetActive(true);

  ASSERT_TRUE(poster(nom, "Message\r\nu\r\nc\r\nun"));
  ASSERT_TRUE(WaitUntil([&] { return textes.size() == 1; }));
  EXPECT_FALSE(actifPendant);
  EXPECT_TRUE(slot.Active());
  // A second delivery proves that the box reopened inside the handler really listens, beyond
  // reporting itself active.
  ASSERT_TRUE(poster(nom, "Message\r\nu\r\nc\r\ndeux"));
  ASSERT_TRUE(WaitUntil([&] { return textes.size() == 2; }));
  EXPECT_EQ(textes, (QStringList{QStringLiteral("un\r\n"), QStringLiteral("deux\r\n")}));
}
