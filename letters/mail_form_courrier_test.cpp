/*
 * Drives the mail settings dialog through its real widgets and checks what reaches the dataset
 * behind it, PARAM_MAIL, the configuration file or a test SMTP server. A case usually builds a
 * dialog, types or clicks, then compares the widgets, the messages shown and what was stored.
 * Modal windows and questions block the click that opens them, so their script or their answer has
 * to be queued beforehand. Several cases keep the dialog in an inner scope, because the shared
 * mail module lasts only as long as the dialog that holds it.
 */
#include "letters/mail_form_courrier.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/message_no_bord_form.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "foundation/ui/zyl_db_edit.h"
#include "app/session/droits_actions.h"
#include "app/session/login_consultation_test_support.h"
#include "app/window_classes.h"
#include "letters/mail_config_courrier.h"
#include "letters/mail_courrier.h"
#include "letters/mail_test_support.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_droits.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "platform/ui/db_controls.h"
#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

namespace {

// Adds a recorder of messages and questions to the mail fixture: `ui.shown` grows with what the
// dialog displays and `ui.answers` supplies the replies, so a case can prove that a question was
// asked, or that none was.
class MailFormCourrierTest : public MailTest {
protected:
  RecordingUserInteraction ui;
};

// Reads the dataset row rather than the widget, so a test can tell whether a typed value really
// reached the data.
QString valeur(TMailFormCourrier& f, const char* champ) { return f.Module().CDS().FieldByName(champ).AsString(); }

}  // namespace

TEST_F(MailFormCourrierTest, EmptyTableGivesTheNormalisedRowAndEveryTabIsDrawn) {
  SkinProgramme skin;
  TMailFormCourrier f;
  EXPECT_EQ(f.windowTitle(), U("Mail pour les courriers"));
  EXPECT_EQ(MailCourrierExistant(), &f.Module()) << "the dialog's module is the shared one";
  // PARAM_MAIL is empty here, so these values come from the row the module fills in by itself, not
  // from storage.
  EXPECT_EQ(valeur(f, "computer_name"), GetNomOrdinateur());
  EXPECT_EQ(valeur(f, "host"), U("smtp...."));
  EXPECT_EQ(valeur(f, "AuthenticationType"), U("0"));
  EXPECT_EQ(valeur(f, "SendAsPieceJointe"), U("1"));
  EXPECT_EQ(valeur(f, "SendReceiveOK"), U("1"));
  EXPECT_EQ(valeur(f, "SSLType"), U("0"));
  EXPECT_EQ(f.RadioCryptage->ItemIndex(), 0);
  EXPECT_EQ(f.RadioPieceJointe->ItemIndex(), 0);
  EXPECT_TRUE(f.CheckConfirmation->isChecked());
  EXPECT_EQ(f.EditPass->echoMode(), QLineEdit::Password);
  EXPECT_EQ(f.EditSujet->text(), U("Essai"));
  EXPECT_EQ(f.MemoEssai->toPlainText(), U("Essai envoi mail"));
  QStringList onglets;
  for (int i = 0; i < f.PageControl->count(); ++i) {
    EXPECT_TRUE(f.PageControl->isTabVisible(i));
    onglets << f.PageControl->tabText(i);
  }
  EXPECT_EQ(onglets, (QStringList{U("Contenu par défaut"), U("Adresses"), U("Connexion"), U("Essai Envoi")}));
  // The names follow the tab order checked just above: index 0 is the contents tab and index 3 the
  // test-send tab.
  const char* images[] = {"letters_mail_contenu.png", "letters_mail_adresses.png", "letters_mail_connexion.png",
                          "letters_mail_essai.png"};
  for (int i = 0; i < 4; ++i) {
    f.PageControl->setCurrentIndex(i);
    RenderScreenshot(f, QString::fromLatin1(images[i]));
  }
  EXPECT_EQ(scalar("select count(*) from PARAM_MAIL").toInt(), 0) << "nothing stored before Enregistrer";
}

TEST_F(MailFormCourrierTest, PortalLoginViewOpensOnTheConnectionAndTheMenuOneShowsEveryTab) {
  bool connexion = false;
  ModalScript script;
  // The script has to be registered before ShowMailConfigCourrier(), which returns only when the
  // dialog closes; the click on ButtonAnnuler inside the script is what lets it return.
  script.then("TMailFormCourrier", [&](QWidget* w) {
    auto* f = static_cast<TMailFormCourrier*>(w);
    connexion = f->PageControl->currentWidget() == f->TabConnexion &&
                !f->PageControl->isTabVisible(f->PageControl->indexOf(f->TabAdresses)) &&
                f->PageControl->isTabVisible(f->PageControl->indexOf(f->TabEssai));
    f->ButtonAnnuler->click();
  });
  ShowMailConfigCourrier();
  // Zero pending steps proves the dialog did open; otherwise `connexion` would merely have kept
  // its initial false.
  EXPECT_EQ(script.pending(), 0);
  EXPECT_TRUE(connexion);
  EXPECT_EQ(MailCourrierExistant(), nullptr);

  EnregistrerFenetresLettres();
  const FabriqueFenetre* fabrique = TrouverClasseFenetre(QStringLiteral("TMailFormCourrier"));
  ASSERT_NE(fabrique, nullptr);
  EXPECT_EQ(fabrique->Genre, GenreFenetre::Dialogue);
  // Built through the class registry, the dialog takes the default view, where no tab is hidden,
  // unlike the portal view above.
  std::unique_ptr<QWidget> w(fabrique->Creer(0, -1));
  auto* f = qobject_cast<TMailFormCourrier*>(w.get());
  ASSERT_NE(f, nullptr);
  for (int i = 0; i < f->PageControl->count(); ++i) EXPECT_TRUE(f->PageControl->isTabVisible(i));
  // The registry and the text-entry hook are global state that would outlive this test, so both
  // are cleared for the cases that follow.
  OublierClassesFenetres();
  TMailCourrier::SetSaisieTexte(nullptr);
}

TEST_F(MailFormCourrierTest, TestSendReachesBothAddressesThenAStoppedServerShowsTheError) {
  SKIP_SANS_SERVEUR_SMTP();
  SmtpSink sink(SmtpSink::Mode::Plain);
  rangeeVers(sink, 0, 0);
  TMailFormCourrier f(TMailFormCourrier::Vue::Connexion);
  f.show();
  f.PageControl->setCurrentWidget(f.TabEssai);
  // One comma-separated entry must become two recipients of a single message, in the order typed.
  f.EditA->setText(U("a@x.fr, b@x.fr"));
  f.ButtonEnvoyer->click();
  EXPECT_EQ(ui.lastText(), U("Envoi Terminé"));
  EXPECT_TRUE(f.EditErreur->text().isEmpty());
  ASSERT_EQ(sink.Messages().size(), 1);
  EXPECT_EQ(sink.Messages()[0]["rcpt_tos"].toArray().toVariantList(), (QVariantList{U("a@x.fr"), U("b@x.fr")}));
  EXPECT_EQ(sink.Messages()[0]["subject"].toString(), U("Essai"));
  // With the server stopped, the same click has to fail. EditErreur was empty after the first
  // send, so the text found now can only come from this second one.
  sink.Arreter();
  f.ButtonEnvoyer->click();
  EXPECT_TRUE(f.EditErreur->text().startsWith(U("Échec de l'envoi du mail par smtp://127.0.0.1:") +
                                              QString::number(sink.Port()) +
                                              U(" : connexion au serveur SMTP impossible")))
      << f.EditErreur->text().toStdString();
  EXPECT_EQ(ui.lastText(), f.EditErreur->text());
  EXPECT_TRUE(f.isVisible()) << "the dialog stays open";
  // The single row is the one rangeeVers() inserted.
  EXPECT_EQ(scalar("select count(*) from PARAM_MAIL").toInt(), 1) << "a test stores nothing";
}

TEST_F(MailFormCourrierTest, ClosingWithChangesAsksThenSaves) {
  {
    // The inner scope destroys the dialog before the checks below, which need the module to be
    // gone and the row to be stored.
    TMailFormCourrier f;
    f.show();
    f.EditHost->setFocus();
    // Selecting the whole text first makes the keystrokes replace the current host instead of
    // being added to it.
    f.EditHost->selectAll();
    QTest::keyClicks(f.EditHost, U("smtp.ecole.example"));
    ui.answers = {MsgButton::Oui};
    f.ButtonAnnuler->click();
    EXPECT_EQ(ui.lastText(), U("Voulez vous sauver la configuration"));
  }
  EXPECT_EQ(MailCourrierExistant(), nullptr) << "the freed dialog's module is no longer shared";
  // "host" is quoted because a quoted SQL identifier keeps its lower case; an unquoted name such
  // as PORT is folded to upper case.
  EXPECT_EQ(scalar("select \"host\" from PARAM_MAIL where COMPUTER_NAME = ?", {GetNomOrdinateur()}).toString(),
            U("smtp.ecole.example"));
  // Unchanged: no question.
  {
    TMailFormCourrier f;
    // Earlier messages stay in the recorder, so silence is checked by comparing the count before
    // and after the click.
    const int vus = int(ui.shown.size());
    f.ButtonAnnuler->click();
    EXPECT_EQ(int(ui.shown.size()), vus);
  }
  // "Enregistrer" stores without asking.
  {
    TMailFormCourrier f;
    f.show();
    f.EditPort->setFocus();
    f.EditPort->selectAll();
    QTest::keyClicks(f.EditPort, U("587"));
    const int vus = int(ui.shown.size());
    f.ButtonEnregistrer->click();
    EXPECT_TRUE(f.Enregistre());
    EXPECT_EQ(int(ui.shown.size()), vus);
  }
  EXPECT_EQ(scalar("select PORT from PARAM_MAIL where COMPUTER_NAME = ?", {GetNomOrdinateur()}).toInt(), 587);
}

// Settings neither the table nor the file would take: the closing says so
// and the dialog stays open with what was typed; once the file can be
// written, closing asks again and stores it.
TEST_F(MailFormCourrierTest, ClosingWhoseSaveFailsKeepsTheDialogOpenWithWhatWasTyped) {
  exec("create exception PARAM_MAIL_REFUS 'refusé'");
  // The trigger makes each insert or update of PARAM_MAIL fail, which forces the save to fall back
  // on the configuration file.
  exec("create trigger PARAM_MAIL_REFUS for PARAM_MAIL before insert or update as begin exception PARAM_MAIL_REFUS; end");
  const QString fichier = TSendMail::CheminFichierConfig();
  // A folder standing at the file's own path makes the fallback fail as well, so neither
  // destination can take the settings.
  ASSERT_TRUE(QDir().mkpath(fichier)) << "a folder where the file would go";
  TMailFormCourrier f;
  f.show();
  f.EditHost->setFocus();
  f.EditHost->selectAll();
  QTest::keyClicks(f.EditHost, U("smtp.lycee-jean-moulin-d-aix.example"));
  ui.answers = {MsgButton::Oui};
  f.ButtonAnnuler->click();
  // Guards the index on the next line: the question is expected second to last and the write error
  // last.
  ASSERT_GE(ui.texts().size(), 2);
  EXPECT_EQ(ui.texts()[ui.texts().size() - 2], U("Voulez vous sauver la configuration"));
  EXPECT_TRUE(ui.lastText().startsWith(U("Impossible d'écrire le fichier "))) << ui.lastText().toStdString();
  EXPECT_TRUE(f.isVisible()) << "the dialog stays open";
  EXPECT_EQ(f.EditHost->text(), U("smtp.lycee-jean-moulin-d-aix.example"));
  EXPECT_EQ(valeur(f, "host"), U("smtp.lycee-jean-moulin-d-aix.example"));
  // Only the file becomes writable again; the trigger still refuses the table, hence the zero rows
  // and the host read back from the file at the end.
  ASSERT_TRUE(QDir(fichier).removeRecursively());
  // Emptied so that the next comparison can require exactly one text, the question, with no error
  // after it.
  ui.shown.clear();
  ui.answers = {MsgButton::Oui};
  f.ButtonAnnuler->click();
  EXPECT_EQ(ui.texts(), QStringList{U("Voulez vous sauver la configuration")});
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(scalar("select count(*) from PARAM_MAIL").toInt(), 0);
  TSendMail lu;
  EXPECT_EQ(lu.Host, U("smtp.lycee-jean-moulin-d-aix.example")) << "read back from the file";
}

TEST_F(MailFormCourrierTest, AConsultOnlyProfileNeitherSavesNorIsOfferedToSaveOnClosing) {
  // The consult-only profile has to exist in the database before the login that uses it, and
  // `login` must stay alive for as long as the restriction is tested.
  Ecole::Droits::AjouterConsultation(*db);
  LoginConsultation login(*db);
  {
    TMailFormCourrier f;
    f.show();
    EXPECT_FALSE(f.ButtonEnregistrer->isEnabled());
    f.EditHost->setFocus();
    f.EditHost->selectAll();
    QTest::keyClicks(f.EditHost, U("smtp.ailleurs.example"));
    // Reached all the same (a key, a script): refused before anything is written.
    try {
      // Calls the handler directly, since a disabled button would swallow the click; the refusal
      // must therefore come from the handler itself.
      f.EnregistrerClick();
      ADD_FAILURE() << "saved for a consult-only profile";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), MessageFonctionRefusee(FonctionParametres));
    }
    EXPECT_FALSE(f.Enregistre());
    const int vus = int(ui.shown.size());
    // Yes is queued on purpose: if the question were asked by mistake, it would be accepted and
    // the changed host would be saved, which the last check would reveal.
    ui.answers = {MsgButton::Oui};
    f.ButtonAnnuler->click();
    EXPECT_EQ(int(ui.shown.size()), vus) << "asked: " << ui.lastText().toStdString();
  }
  EXPECT_EQ(scalar("select count(*) from PARAM_MAIL").toInt(), 0);
}

TEST_F(MailFormCourrierTest, EveryComputerListedWithoutPasswordsAndTheHelpAndTheDefaultFiles) {
  // The stored password contains "secret", the word searched for in the grid's cells below.
  exec("insert into PARAM_MAIL (COMPUTER_NAME, \"host\", \"from\", \"user\", \"pass\") values "
       "('POSTE-A', 'smtp.a.fr', 'a@a.fr', 'ua', 'secret-a')");
  TMailFormCourrier f;
  QStringList titres;
  QStringList cellules;
  ModalScript script;
  script.then("TFormDBGrid", [&](QWidget* w) {
    lireGrille(w, titres, cellules);
    w->close();
  });
  f.ButtonTousPostes->click();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(titres, (QStringList{U("COMPUTER_NAME"), U("host"), U("from"), U("user")}));
  EXPECT_TRUE(cellules.contains(U("POSTE-A")));
  // The missing column title is not enough: the password could still show up inside another cell,
  // so the cells are searched too.
  for (const QString& c : cellules) EXPECT_FALSE(c.contains(U("secret"))) << c.toStdString();

  QString aide;
  ModalScript script2;
  script2.then("TFormMessageNoBord", [&](QWidget* w) {
    aide = static_cast<TFormMessageNoBord*>(w)->Memo1->toPlainText();
    w->close();
  });
  f.ButtonAideCryptage->click();
  EXPECT_TRUE(aide.startsWith(U("Cryptage SSL \nEn général, quand le port SMTP est 465 le cryptage est de type SSL\n")) ||
              aide.startsWith(U("Cryptage SSL \r\nEn général"))) << aide.toStdString();

  // "+" adds a default file once.
  FileDialogs::setChooser([](QWidget*, const FileDialogs::Request&) { return U("/tmp/notice.pdf"); });
  // The stubbed chooser returns the same path for both clicks, and the field must still hold it
  // once.
  f.ButtonAjouterFichier->click();
  f.ButtonAjouterFichier->click();
  // The chooser is global, so the stub is removed before other tests run.
  FileDialogs::setChooser(nullptr);
  EXPECT_EQ(valeur(f, "files"), U("/tmp/notice.pdf"));
}
