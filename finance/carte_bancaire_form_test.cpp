/*
 * Runs the real dialog against a scripted terminal at the other end of a pseudo-terminal. As
 * exec() blocks, a 5 ms timer watches the dialog from inside its event loop, reads the label and
 * clicks the button. The script and the test meet through two atomic flags: auTerminal says that
 * the EOT has arrived, client lets the terminal go on. The tests that play a script call
 * Attendre() before they leave its scope, and before they compare the bytes received.
 */
#include "finance/carte_bancaire_form.h"
#include "foundation/common/messages.h"
#include "foundation/data/logger.h"
#include "platform/serial/pty_peer.h"
#include "platform/serial/serial_port.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "platform/testing/wait.h"
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <atomic>
#include <gtest/gtest.h>

using namespace CarteBancaireOctets;

namespace {

// The LRC covers the body with its ETX but not the STX. The frame has 31 bytes: STX, 2 for the
// terminal, the status, 9, 16 of answer data, ETX and LRC.
QByteArray Reponse(char statut) {
  const QByteArray corps = QByteArray("01") + statut + "000012501" + "DONNEES-REPONSE1" + ETX;
  return QByteArray(1, STX) + corps + TCarteBancaire::ComputeLrc(corps);
}

// Muet reads the ENQ and stays silent, so the dialog ends through the link's 500 ms time-out.
enum class Terminal { Accepte, Refuse, NakAEnq, Muet };

// The terminal on the other end of a pseudo-terminal. Once the request is
// acknowledged it waits for `client` (the customer at the terminal).
struct TerminalPty {
  PtyPeer pair;
  std::atomic<bool> client{false};
  std::atomic<bool> auTerminal{false};

  void Jouer(Terminal t) {
    pair.Jouer([this, t](PtyPeer& p) {
      // An unexpected byte ends the script here and at the later reads; the dialog then sees a
      // terminal that stops answering.
      if (p.Lire(1) != QByteArray(1, ENQ)) return;
      if (t == Terminal::Muet) return;
      if (t == Terminal::NakAEnq) {
        p.Ecrire(QByteArray(1, NAK));
        return;
      }
      p.Ecrire(QByteArray(1, ACK));
      // The request has a fixed length, so it is read by count and not up to its ETX.
      if (p.Lire(29).size() != 29) return;
      p.Ecrire(QByteArray(1, ACK));
      if (p.Lire(1) != QByteArray(1, EOT)) return;
      auTerminal = true;
      // At most 1000 waits of 5 ms, about 5 s, so a test that never sets client cannot block the
      // script for ever.
      for (int i = 0; i < 1000 && !client; ++i) QThread::msleep(5);
      p.Ecrire(QByteArray(1, ENQ));
      if (p.Lire(1) != QByteArray(1, ACK)) return;
      // '0' is the accepted status; '5' stands for a refusal.
      p.Ecrire(Reponse(t == Terminal::Accepte ? '0' : '5'));
      if (p.Lire(1) != QByteArray(1, ACK)) return;
      p.Ecrire(QByteArray(1, EOT));
    });
  }
  TCarteBancaire::OuvreurPort Ouvreur() {
    return [this]() -> std::unique_ptr<ISerialPort> { return CreerPortSerie(pair.Chemin()); };
  }
};

// The values are in the order accepted, refused, error. The destructor restores the defaults even
// when an ASSERT leaves the test early. 100 ms is still long enough for a 5 ms timer to catch the
// text.
struct DelaisCourts {
  DelaisCourts() { TCarteBancaireForm::DelaisIssue() = {150, 100, 200}; }
  ~DelaisCourts() { TCarteBancaireForm::DelaisIssue() = {}; }
};

struct CasDialogue {
  const char* nom;
  Terminal terminal;
  int resultat;
  QString texte;
  QByteArray recu;  // what the terminal received; "R" for the request
  const char* image;
};

class DialogueCarte : public ::testing::TestWithParam<CasDialogue> {};

TEST_P(DialogueCarte, ShowsTheOutcomeThenClosesWithIt) {
  const CasDialogue& c = GetParam();
  DelaisCourts delais;
  TerminalPty terminal;
  terminal.Jouer(c.terminal);
  TCarteBancaireForm form(nullptr, terminal.Ouvreur());
  form.Montant = Money::fromString(u"12.50");
  QString vu;
  bool attenteVue = false;
  QTimer espion;
  QObject::connect(&espion, &QTimer::timeout, [&] {
    // The terminal is held after the EOT, so the waiting text is checked in a state that cannot
    // move on until client is set.
    if (terminal.auTerminal && !attenteVue) {
      attenteVue = true;
      EXPECT_EQ(form.LabelMessage->text(), TCarteBancaireForm::PourAffichage(TCarteBancaireForm::TexteEnCours()));
      if (c.terminal == Terminal::Accepte) SaveScreenshot(form, "carte_bancaire_attente.png");
      terminal.client = true;
    }
    // issue() sets the text before it disables the button, so a disabled button means that the
    // label already holds the outcome.
    if (vu.isEmpty() && !form.BitBtnAnnuler->isEnabled()) {
      vu = form.LabelMessage->text();
      SaveScreenshot(form, QString::fromLatin1(c.image));
    }
  });
  espion.start(5);
  const int resultat = form.exec();
  // Releases the script if the dialog closed before the timer did; otherwise Attendre() could sit
  // out the 5 s.
  terminal.client = true;
  terminal.pair.Attendre();
  EXPECT_EQ(resultat, c.resultat);
  EXPECT_EQ(vu, TCarteBancaireForm::PourAffichage(c.texte));
  QByteArray attendu = c.recu;
  // The other expected bytes are control characters, so "R" can only match the place holder. The
  // request is built without the answer flag, which the shared settings must therefore have off.
  attendu.replace("R", TCarteBancaire::BuildRequest(Money::fromString(u"12.50"), false));
  EXPECT_EQ(terminal.pair.Recu(), attendu);
}

// Accepted and refused payments exchange the same bytes; only the status in the answer differs. In
// both error cases the terminal gets nothing after the ENQ.
INSTANTIATE_TEST_SUITE_P(
    Terminal, DialogueCarte,
    ::testing::Values(
        CasDialogue{"Validee", Terminal::Accepte, QDialog::Accepted, U("Transaction validée"),
                    QByteArray(1, ENQ) + "R" + EOT + ACK + ACK, "carte_bancaire_validee.png"},
        CasDialogue{"Refusee", Terminal::Refuse, ModalResult::mrCancel, U("Transaction annulée"),
                    QByteArray(1, ENQ) + "R" + EOT + ACK + ACK, "carte_bancaire_refusee.png"},
        CasDialogue{"NakAEnq", Terminal::NakAEnq, TCarteBancaireForm::ResultatAbandon, TCarteBancaireForm::TexteErreur(),
                    QByteArray(1, ENQ), "carte_bancaire_erreur.png"},
        CasDialogue{"TerminalMuet", Terminal::Muet, TCarteBancaireForm::ResultatAbandon, TCarteBancaireForm::TexteErreur(),
                    QByteArray(1, ENQ), "carte_bancaire_muet.png"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(PayByCard, TrueOnlyWhenTheTerminalAccepts) {
  DelaisCourts delais;
  for (const Terminal t : {Terminal::Accepte, Terminal::Refuse}) {
    TerminalPty terminal;
    // The customer is ready beforehand, as PayByCard() hides its dialog and leaves no place for a
    // watching timer.
    terminal.client = true;
    terminal.Jouer(t);
    EXPECT_EQ(PayByCard(Money::fromString(u"3.20"), nullptr, terminal.Ouvreur()), t == Terminal::Accepte);
    terminal.pair.Attendre();
  }
}

TEST(PayByCard, AnAmountBeyondTheTerminalEndsInErrorWithNothingSent) {
  DelaisCourts delais;
  TerminalPty terminal;
  TCarteBancaireForm form(nullptr, terminal.Ouvreur());
  form.Montant = Money::fromString(u"1234567.89");
  QString vu;
  QTimer espion;
  QObject::connect(&espion, &QTimer::timeout, [&] {
    if (vu.isEmpty() && !form.BitBtnAnnuler->isEnabled()) vu = form.LabelMessage->text();
  });
  espion.start(5);
  EXPECT_EQ(form.exec(), TCarteBancaireForm::ResultatAbandon);
  EXPECT_TRUE(vu.startsWith(U("Montant impossible à payer par carte"))) << vu.toStdString();
  // No script is played here, so the test reads the line itself and finds not even an ENQ.
  EXPECT_TRUE(terminal.pair.Lire(1, 50).isEmpty());
}

TEST(PayByCard, ThePortThatCannotOpenEndsInErrorWithItsText) {
  DelaisCourts delais;
  TCarteBancaireForm form(nullptr, [] { return CreerPortSerie("/dev/nexistepas-terminal"); });
  form.Montant = Money::fromInt(5);
  QString vu;
  QTimer espion;
  QObject::connect(&espion, &QTimer::timeout, [&] {
    if (vu.isEmpty() && !form.BitBtnAnnuler->isEnabled()) vu = form.LabelMessage->text();
  });
  espion.start(5);
  EXPECT_EQ(form.exec(), TCarteBancaireForm::ResultatAbandon);
  // The port's own text reaches the label unchanged, in place of the general error text.
  EXPECT_EQ(vu, QStringLiteral("/dev/nexistepas-terminal : port série introuvable"));
}

TEST(AnnulationCarte, YesClosesWithCancelAndLogsNoWaitsForTheTerminal) {
  LocaleScope francais;
  DelaisCourts delais;
  QTemporaryDir dossier;
  // With yes the dialog closes with Cancel and logs it; with no the payment goes on and ends
  // accepted. Each answer has its own log file.
  for (const bool oui : {true, false}) {
    TLogger journal(nullptr, dossier.path() + (oui ? "/oui.txt" : "/non.txt"), 6);
    SetApplicationLog(&journal);
    RecordingUserInteraction ui;
    ui.answers.push_back(oui ? MsgButton::Oui : MsgButton::Non);
    TerminalPty terminal;
    terminal.Jouer(Terminal::Accepte);
    TCarteBancaireForm form(nullptr, terminal.Ouvreur());
    form.Montant = Money::fromString(u"12.50");
    bool clique = false;
    QTimer espion;
    QObject::connect(&espion, &QTimer::timeout, [&] {
      if (terminal.auTerminal && !clique) {
        clique = true;
        // click() returns only after the question is answered, so the customer acts once the
        // choice is made.
        form.BitBtnAnnuler->click();
        terminal.client = true;
      }
    });
    espion.start(5);
    const int resultat = form.exec();
    terminal.client = true;
    terminal.pair.Attendre();
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].text, TCarteBancaireForm::QuestionAnnulation());
    EXPECT_EQ(resultat, oui ? ModalResult::mrCancel : QDialog::Accepted);
    const QString lignes = journal.GetLines().join("\n");
    EXPECT_EQ(lignes.contains(U("annulé depuis le programme : 12,50 € (état receive_result_wait)")), oui)
        << lignes.toStdString();
    // The log is local to this turn of the loop and must be detached before it is destroyed.
    SetApplicationLog(nullptr);
  }
}

TEST(DialogueCarte, ItsCaptionAndTexts) {
  // The dialog is never shown, so no payment starts and the port is not opened.
  TCarteBancaireForm form(nullptr, [] { return CreerPortSerie("/dev/null-terminal"); });
  EXPECT_EQ(form.windowTitle(), "Paiement Carte Bancaire");
  EXPECT_EQ(form.LabelAnnuler->text(), U("Annuler si le terminal ne répond pas "));
  EXPECT_EQ(form.BitBtnAnnuler->text(), "Annuler");
}

}  // namespace
