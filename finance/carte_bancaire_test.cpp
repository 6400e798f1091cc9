/*
 * Checks the link without a real line or real time. PortJoue keeps what the link writes and
 * delivers bytes by hand; Banc ties it to a link that has no timer and moves its clock. The
 * exchange cases are scripts of waits and bytes, played by one test that compares the final state,
 * status, messages and bytes sent. The remaining tests cover the request's layout, the parsing of
 * an answer and the settings, which are written to the program's registry key.
 */
#include "finance/carte_bancaire.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/logger.h"
#include "platform/serial/serial_port.h"
#include "platform/testing/test_support.h"
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

using namespace CarteBancaireOctets;

namespace {

// A terminal's line played by the test: what the link writes is kept, what
// the terminal sends is delivered by hand.
class PortJoue : public ISerialPort {
public:
  bool Ouvrir(const ReglagesLigneSerie& r) override {
    reglages = r;
    ouvert = !refuserOuverture;
    if (!ouvert) erreur = QStringLiteral("/dev/ttyS0 : Permission denied");
    return ouvert;
  }
  bool EstOuvert() const override { return ouvert; }
  // The bytes are kept even when the port is closed, so a write after the end would show up in the
  // comparison.
  bool Ecrire(const QByteArray& o) override {
    ecrit += o;
    return ouvert;
  }
  // Hands over the waiting bytes and empties the buffer in one step, so a byte is read only once.
  QByteArray LireTout() override { return std::exchange(enAttente, QByteArray()); }
  void Fermer() override { ouvert = false; }
  QString TexteErreur() const override { return erreur; }

  void Livrer(const QByteArray& o) {
    // The bytes are stored before the notice, because the link reads them with LireTout() while
    // the notice runs.
    enAttente += o;
    if (OnDonneesDisponibles) OnDonneesDisponibles();
  }
  void Perdre(const QString& texte) {
    // Closed before the notice, so a link that asks EstOuvert() from its handler finds the line
    // already gone.
    ouvert = false;
    if (OnErreur) OnErreur(texte);
  }

  ReglagesLigneSerie reglages;
  bool refuserOuverture = false;
  bool ouvert = false;
  QByteArray ecrit, enAttente;
  QString erreur;
};

// A terminal's answer: STX, terminal 01, the status, nine characters, the
// 16 characters of answer data, ETX, LRC.
QByteArray Reponse(char statut, bool lrcJuste = true) {
  // The ETX belongs to the body because the LRC covers it; the STX is added afterwards and stays
  // out.
  QByteArray corps = QByteArray("01") + statut + "000012501" + "DONNEES-REPONSE1" + ETX;
  char lrc = TCarteBancaire::ComputeLrc(corps);
  // Flipping the lowest bit gives a value that surely differs from the right one and still fits in
  // 7 bits.
  if (!lrcJuste) lrc = static_cast<char>(lrc ^ 0x01);
  return QByteArray(1, STX) + corps + lrc;
}

// The link on a played line with a hand-moved clock.
struct Banc {
  // The callbacks below capture this, so a Banc must stay where it was built.
  TCarteBancaireConfig config;
  // Borrowed: the link owns the port. It stays null until the link calls the opener, which lets a
  // test prove that no port was asked for.
  PortJoue* port = nullptr;
  qint64 maintenant = 1000;
  std::unique_ptr<TCarteBancaire> lien;
  QStringList erreurs;
  int fins = 0;

  Banc() {
    lien = std::make_unique<TCarteBancaire>(nullptr, true, config, [this] {
      auto p = std::make_unique<PortJoue>();
      port = p.get();
      return p;
    });
    lien->Horloge = [this] { return maintenant; };
    lien->OnErreur = [this](TCarteBancaire&, const QString& m) { erreurs << m; };
    lien->OnFin = [this](TCarteBancaire&, TCBTransaction&) { ++fins; };
  }
  // An Error from the start passes through to the caller; the tests of refused payments rely on
  // it.
  void Demarrer(Money montant = Money::fromString(u"12.50")) {
    auto t = std::make_unique<TCBTransaction>();
    t->Montant = montant;
    lien->StartCardPayment(std::move(t));
  }
  void Attendre(qint64 ms) {
    // Time passes in steps, as a timer would see it.
    for (qint64 fait = 0; fait < ms;) {
      // Steps of at most 10 ms, the last one shorter: 499 ms is 49 steps of 10 and one of 9, so
      // the clock lands exactly on the wanted instant. A wait of 0 does not call Avancer() at all.
      const qint64 pas = std::min<qint64>(ms - fait, 10);
      maintenant += pas;
      fait += pas;
      lien->Avancer();
    }
  }
};

// ------------------------------------------------------------- the request

TEST(CarteBancaireRequete, CarriesTheCentsTheFlagsAndTheLrcOfItsBody) {
  for (const bool reponse : {true, false}) {
    const QByteArray r = TCarteBancaire::BuildRequest(Money::fromString(u"12.50"), reponse);
    ASSERT_EQ(r.size(), 29);
    EXPECT_EQ(r.at(0), STX);
    EXPECT_EQ(r.mid(1, 2), "01");
    // 12.50 is 1250 cents, padded with zeros to eight digits. The layout adds up to 29 bytes: 1
    // for STX, 2, 8, 1 for the flag, 15 fixed characters, ETX and LRC.
    EXPECT_EQ(r.mid(3, 8), "00001250");
    EXPECT_EQ(r.at(11), reponse ? '1' : '0');
    EXPECT_EQ(r.mid(12, 15), QByteArray("10978") + "0000000000");
    EXPECT_EQ(r.at(27), ETX);
    char lrc = 0;
    // Computed here by hand and not with ComputeLrc(), so an error in that method cannot hide
    // itself. It runs from byte 1, after the STX, to byte 27, the ETX.
    for (int i = 1; i <= 27; ++i) lrc = static_cast<char>(lrc ^ r.at(i));
    EXPECT_EQ(r.at(28), static_cast<char>(lrc & 0x7F));
  }
  // A third decimal rounds to the nearest cent, halves up.
  EXPECT_EQ(TCarteBancaire::BuildRequest(Money::fromString(u"0.125"), false).mid(3, 8), "00000013");
  // The largest amount fills the eight digits; one cent more would be 100000000, which needs nine.
  EXPECT_EQ(TCarteBancaire::BuildRequest(Money::fromString(u"999999.99"), false).mid(3, 8), "99999999");
}

TEST(CarteBancaireRequete, AmountsTheTerminalCannotTakeAreRefusedBeforeAnythingIsSent) {
  LocaleScope francais;
  // Both sides of the range: 1000000 is one cent above the maximum, and 0.004 is positive but
  // rounds to 0 cents.
  for (const char16_t* montant : {u"1234567.89", u"1000000", u"0", u"0.004", u"-5"}) {
    Banc banc;
    const QString message = MessageErreur([&] { banc.Demarrer(Money::fromString(montant)); });
    EXPECT_TRUE(message.startsWith(U("Montant impossible à payer par carte (de 0,01 à 999 999,99 €) : "))) << message.toStdString();
    EXPECT_TRUE(message.endsWith(U(" €")));
    // The amount is checked before the opener is called, so a refusal leaves the line untouched
    // and the state at Send_None.
    EXPECT_EQ(banc.port, nullptr) << "no port opened";
    EXPECT_EQ(banc.lien->Etat(), TProcedureState::Send_None);
  }
  Banc banc;
  // Only the end of the amount is compared, so the check does not depend on the character that
  // separates the thousands.
  EXPECT_TRUE(MessageErreur([&] { banc.Demarrer(Money::fromString(u"1234567.89")); }).contains(U("567,89 €")));
}

TEST(CarteBancaireRequete, APortThatCannotOpenStopsThePaymentWithItsText) {
  TCarteBancaireConfig config;
  // Built without Banc, whose opener gives a port that opens. The port's TexteErreur() must come
  // out as the message, with nothing added.
  TCarteBancaire lien(nullptr, true, config, [] {
    auto p = std::make_unique<PortJoue>();
    p->refuserOuverture = true;
    return p;
  });
  auto t = std::make_unique<TCBTransaction>();
  t->Montant = Money::fromInt(5);
  EXPECT_EQ(MessageErreur([&] { lien.StartCardPayment(std::move(t)); }), QStringLiteral("/dev/ttyS0 : Permission denied"));
}

TEST(CarteBancaireRequete, TheLineIs1200Bauds7E1) {
  Banc banc;
  banc.Demarrer();
  EXPECT_EQ(banc.port->reglages.Bauds, 1200);
  EXPECT_EQ(banc.port->reglages.BitsDonnees, 7);
  EXPECT_EQ(banc.port->reglages.ParitePort, ReglagesLigneSerie::Parite::Paire);
  EXPECT_EQ(banc.port->reglages.BitsStop, 1);
  // The start sends the ENQ alone; the request waits for the terminal's ACK.
  EXPECT_EQ(banc.port->ecrit, QByteArray(1, ENQ));
  EXPECT_EQ(banc.lien->Etat(), TProcedureState::Send_ENQ);
}

// ------------------------------------------------------------- the exchange

struct Pas {
  // One step of a script, played in this order: the wait, then the loss of the line if asked for,
  // then the bytes.
  qint64 attente = 0;  // ms passed before the bytes
  QByteArray octets;   // what the terminal sends then (may be empty)
  bool perteLigne = false;
};
struct CasEchange {
  const char* nom;
  std::vector<Pas> script;
  TProcedureState etat;
  quint8 statut;
  QStringList erreurs;
  QByteArray envoye;  // after the request frame's place holder "R"
};

// One-byte arrays and not chars: adding two chars would sum their codes instead of joining them.
const QByteArray E(1, ENQ), A(1, ACK), N(1, NAK), O(1, EOT);

// In "Accepte", the first ACK brings out the request and the second the EOT. After 20 s the
// terminal's ENQ gets its ACK 50 ms later, the answer gets another, and the final EOT closes: E,
// R, O, A, A. "AckAvantLesCinquanteMs" stops at 49 ms, so that ACK is still missing.
// "AckEtEnqEnUneLecture" puts two bytes in one read, which the link must treat one after the
// other.
std::vector<CasEchange> CasEchanges() {
  // The 31 bytes are cut into 8, 10 and 13 for "ReponseEnTroisMorceaux". The two gaps of 450 ms
  // make 900 in all, more than the 500 ms allowed, so the case passes only if received bytes
  // restart the time-out. In "BruitSansFinDeTrame" the limit of 256 is passed within the third
  // piece of 100; the fourth comes after the end and changes nothing.
  const QByteArray ok = Reponse('0');
  // The message ends with the name of the state in which time ran out. The waits of 499 + 1 and
  // 999 + 1 ms stop exactly on the limit, which must already count as expired. "EotFinalManquant"
  // also reaches its limit but raises no message: the answer is already in, so the payment stays
  // accepted.
  const QString temps = U("Erreur de communication avec le terminal pendant l'opération : ");
  return {
      {"Accepte", {{0, A}, {0, A}, {20000, E}, {50, ok}, {0, O}}, TProcedureState::procedure_ended_OK,
       TCBTransaction::Acceptee, {}, E + "R" + O + A + A},
      {"Refuse", {{0, A}, {0, A}, {0, E}, {50, Reponse('7')}, {0, O}}, TProcedureState::procedure_ended_OK,
       TCBTransaction::Refusee, {}, E + "R" + O + A + A},
      {"NakAEnq", {{0, N}}, TProcedureState::procedure_ended_erreur, TCBTransaction::Erreur, {"NAK : Send_ENQ"}, E},
      {"NakALaRequete", {{0, A}, {0, N}}, TProcedureState::procedure_ended_erreur, TCBTransaction::Erreur,
       {"NAK : Send_Montant"}, E + "R"},
      {"SilenceApresEnq", {{499, {}}, {1, {}}}, TProcedureState::procedure_ended_erreur, TCBTransaction::Erreur,
       {temps + "Send_ENQ"}, E},
      {"SilenceApresRequete", {{0, A}, {999, {}}, {1, {}}}, TProcedureState::procedure_ended_erreur,
       TCBTransaction::Erreur, {temps + "Send_Montant"}, E + "R"},
      {"SilenceDansLaReponse", {{0, A}, {0, A}, {0, E}, {50, ok.left(10)}, {500, {}}},
       TProcedureState::procedure_ended_erreur, TCBTransaction::Erreur, {temps + "receive_result"}, E + "R" + O + A},
      {"LongueAttenteAuTerminal", {{0, A}, {0, A}, {3600000, {}}}, TProcedureState::receive_result_wait,
       TCBTransaction::NonTerminee, {}, E + "R" + O},
      {"ReponseEnTroisMorceaux", {{0, A}, {0, A}, {0, E}, {50, ok.left(8)}, {450, ok.mid(8, 10)}, {450, ok.mid(18)}, {0, O}},
       TProcedureState::procedure_ended_OK, TCBTransaction::Acceptee, {}, E + "R" + O + A + A},
      {"LrcFaux", {{0, A}, {0, A}, {0, E}, {50, Reponse('0', false)}}, TProcedureState::procedure_ended_erreur,
       TCBTransaction::Erreur, {U("LRC réponse incorrect")}, E + "R" + O + A + N},
      {"SansStx", {{0, A}, {0, A}, {0, E}, {50, ok.mid(1)}}, TProcedureState::procedure_ended_erreur,
       TCBTransaction::Erreur, {U("Format réponse incorrect : ") + QString::fromLatin1(ok.mid(1))}, E + "R" + O + A + N},
      {"EotFinalManquant", {{0, A}, {0, A}, {0, E}, {50, ok}, {499, {}}, {1, {}}}, TProcedureState::procedure_ended_OK,
       TCBTransaction::Acceptee, {}, E + "R" + O + A + A},
      {"AckEtEnqEnUneLecture", {{0, A}, {0, A + E}, {50, ok + O}}, TProcedureState::procedure_ended_OK,
       TCBTransaction::Acceptee, {}, E + "R" + O + A + A},
      {"AckAvantLesCinquanteMs", {{0, A}, {0, A}, {0, E}, {49, {}}}, TProcedureState::receive_result_wait,
       TCBTransaction::NonTerminee, {}, E + "R" + O},
      {"OctetsEtrangersIgnores", {{0, "x" + A}, {0, "\r" + A}, {0, "z" + E}, {50, ok}, {0, "?" + O}},
       TProcedureState::procedure_ended_OK, TCBTransaction::Acceptee, {}, E + "R" + O + A + A},
      // Noise without end of frame, each piece before the time-out: refused
      // once longer than any answer, never waited on for ever.
      {"BruitSansFinDeTrame",
       {{0, A}, {0, A}, {0, E}, {50, QByteArray(100, 'x')}, {400, QByteArray(100, 'x')}, {400, QByteArray(100, 'x')},
        {400, QByteArray(100, 'x')}},
       TProcedureState::procedure_ended_erreur, TCBTransaction::Erreur,
       {U("Format réponse incorrect : aucune fin de trame après 256 octets")}, E + "R" + O + A + N},
      {"LignePerdueAuTerminal", {{0, A}, {0, A}, {10, {}, true}}, TProcedureState::procedure_ended_erreur,
       TCBTransaction::Erreur, {"Input/output error"}, E + "R" + O},
  };
}

class EchangeTerminal : public ::testing::TestWithParam<CasEchange> {};

TEST_P(EchangeTerminal, EndsInItsStateWithItsStatusMessagesAndBytes) {
  const CasEchange& c = GetParam();
  QTemporaryDir dossier;
  TLogger journal(nullptr, dossier.path() + QStringLiteral("/LogClient.txt"), 6);
  // Attached before the start so that the log covers the whole exchange, and detached after the
  // script; the lines are read from the logger itself further down.
  SetApplicationLog(&journal);
  Banc banc;
  banc.Demarrer();
  for (const Pas& p : c.script) {
    banc.Attendre(p.attente);
    // The loss comes from the port's OnErreur and not from a time-out, so it ends the payment even
    // while the customer's unlimited wait is running.
    if (p.perteLigne) banc.port->Perdre(QStringLiteral("Input/output error"));
    if (!p.octets.isEmpty()) banc.port->Livrer(p.octets);
  }
  SetApplicationLog(nullptr);
  EXPECT_EQ(banc.lien->Etat(), c.etat);
  EXPECT_EQ(banc.lien->Transaction()->Statut, c.statut);
  EXPECT_EQ(banc.erreurs, c.erreurs);
  QByteArray attendu = c.envoye;
  attendu.replace("R", TCarteBancaire::BuildRequest(Money::fromString(u"12.50"), false));
  // Still read through the borrowed pointer: the link must keep its port object after the end,
  // even if it closes it.
  EXPECT_EQ(banc.port->ecrit, attendu);
  // The two cases left in receive_result_wait are not finished: OnFin has not been called and the
  // transaction has no end date.
  const bool finie = c.etat == TProcedureState::procedure_ended_OK || c.etat == TProcedureState::procedure_ended_erreur;
  EXPECT_EQ(banc.fins, finie ? 1 : 0);
  EXPECT_EQ(banc.lien->Transaction()->FinTransaction.isNull(), !finie);
  // Nothing more is due once it ended: a late byte or time changes nothing.
  if (finie) {
    EXPECT_FALSE(banc.lien->ProchaineEcheance().has_value());
    // Twice the longest time-out of 1000 ms, so a delay left running would show itself, by a
    // second OnFin for instance.
    banc.Attendre(2000);
    banc.port->Livrer(O + A);
    EXPECT_EQ(banc.lien->Etat(), c.etat);
    EXPECT_EQ(banc.fins, 1);
  }
  const QString lignes = journal.GetLines().join(QLatin1Char('\n'));
  // A missing final EOT does not spoil the result, so the log is the only trace of it.
  if (QString(c.nom) == "EotFinalManquant") {
    EXPECT_TRUE(lignes.contains(U("EOT final non reçu"))) << lignes.toStdString();
  }
  if (QString(c.nom) == "LrcFaux") {
    EXPECT_TRUE(lignes.contains(U("LRC réponse incorrect"))) << lignes.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, EchangeTerminal, ::testing::ValuesIn(CasEchanges()),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST(CarteBancaireReponse, TheAnswerDataIsKeptOnlyWithTheAnswerFlag) {
  for (const bool flag : {true, false}) {
    Banc banc;
    auto t = std::make_unique<TCBTransaction>();
    t->Montant = Money::fromInt(3);
    t->Reponse = flag;
    banc.lien->StartCardPayment(std::move(t));
    // Called directly, without the exchange before it. The "xx" in front shows that bytes ahead of
    // the STX are skipped and do not make the frame faulty.
    banc.lien->ParseAnswer("xx" + Reponse('0'));
    EXPECT_EQ(banc.lien->Transaction()->Statut, TCBTransaction::Acceptee);
    EXPECT_EQ(banc.lien->Transaction()->DonneesReponse, flag ? QStringLiteral("DONNEES-REPONSE1") : QString());
  }
}

TEST(CarteBancaireReponse, ATerminalNumberThatIsNoNumberIsRefused) {
  Banc banc;
  banc.Demarrer();
  // The LRC is computed over the altered body, so the frame itself is correct and only the
  // conversion of "A1" to a number can fail.
  QByteArray corps = QByteArray("A1") + '0' + "000012501" + "DONNEES-REPONSE1" + ETX;
  const QByteArray r = QByteArray(1, STX) + corps + TCarteBancaire::ComputeLrc(corps);
  EXPECT_EQ(MessageErreur([&] { banc.lien->ParseAnswer(r); }), U("'A1' n'est pas une valeur entière correcte"));
  // The faulty number is raised before the status is taken over, although the frame carries '0',
  // an acceptance.
  EXPECT_EQ(banc.lien->Transaction()->Statut, TCBTransaction::NonTerminee);
}

// ------------------------------------------------------------- the settings

TEST(CarteBancaireReglages, SaveAndLoadRoundTripAndDefaultWhenMissingOrUnreadable) {
  TCarteBancaireConfig ecrit;
  ecrit.Com = 3;
  ecrit.Reponse = true;
  ecrit.Activated = true;
  ecrit.Save();
  // The values are stored as text, with a flag that is on written as "1".
  EXPECT_EQ(LireRegistreProgramme(true, "CarteBancaireCom", ""), "3");
  EXPECT_EQ(LireRegistreProgramme(true, "CarteBancaireREP", ""), "1");
  TCarteBancaireConfig lu;
  lu.Load();
  EXPECT_EQ(lu.Com, 3);
  EXPECT_TRUE(lu.Reponse);
  EXPECT_TRUE(lu.Activated);

  for (const char* nom : {"CarteBancaireCom", "CarteBancaireREP", "CarteBancaireActivated"})
    EcrireRegistreProgramme(true, nom, "");
  TCarteBancaireConfig defaut;
  // Starts from a value that is not the default, so finding 1 afterwards proves that Load() writes
  // the port and does not just leave it.
  defaut.Com = 9;
  defaut.Load();
  EXPECT_EQ(defaut.Com, 1);
  EXPECT_FALSE(defaut.Reponse);
  EXPECT_FALSE(defaut.Activated);

  // One unreadable value discards the rest: "COM2" is no number, so the port is 1 and both flags
  // are off although they are stored as "1".
  EcrireRegistreProgramme(true, "CarteBancaireCom", "COM2");
  EcrireRegistreProgramme(true, "CarteBancaireREP", "1");
  EcrireRegistreProgramme(true, "CarteBancaireActivated", "1");
  TCarteBancaireConfig illisible;
  illisible.Load();
  EXPECT_EQ(illisible.Com, 1);
  EXPECT_FALSE(illisible.Reponse);
  EXPECT_FALSE(illisible.Activated);
}

// The first reading of the flag must come after the first Save(), or an older value would be kept.
// The shared settings are loaded once too, so their port is 2 only if nothing used them earlier.
TEST(CarteBancaireReglages, TheActivatedFlagKeepsItsFirstAnswerForTheRun) {
  TCarteBancaireConfig c;
  c.Com = 2;
  c.Activated = true;
  c.Save();
  EXPECT_TRUE(IsCarteBancaireActivated());
  c.Activated = false;
  c.Save();
  EXPECT_TRUE(IsCarteBancaireActivated()) << "kept until the program restarts";
  EXPECT_EQ(TCarteBancaireConfig::Instance().Com, 2);
}

}  // namespace
