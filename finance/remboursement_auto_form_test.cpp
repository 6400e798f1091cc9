// The refunds dialog under offscreen Qt: its controls, the free clause
// behind the administrator's password, and a run through "OK" with the
// anomaly list and the result windows.
#include "finance/remboursement_auto_form.h"
#include "app/data/cdm2_test_support.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/bank_settings.h"
#include "foundation/common/messages.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "individuals/selection/selection_frames.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "platform/testing/saisie_en_attente.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextEdit>
#include <gtest/gtest.h>

namespace {

namespace R = Ecole::Remboursement;

// Runs the real dialog on the test database with both static hooks replaced by scripted answers,
// so neither the password prompt nor the clause editor opens.
class RemboursementFormTest : public Cdm2Test {
protected:
  void SetUp() override {
    Cdm2Test::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be tested
    // here before its database is used.
    if (HasFatalFailure()) return;
    module();
    centraux = creerModulesCentraux();
    // The hooks are static and outlive the fixture. The replacements capture this, so TearDown has
    // to put the saved ones back before the next test uses them.
    motPasse = TFRemboursementAuto::DemanderMotPasse;
    editer = TFRemboursementAuto::EditerClause;
    TFRemboursementAuto::DemanderMotPasse = [this] {
      ++motsPasse;
      return motPasseAccepte;
    };
    // This editor accepts every time and returns clauseTapee, ignoring the text it is given;
    // editions shows whether it was reached at all.
    TFRemboursementAuto::EditerClause = [this](QString& clause) {
      ++editions;
      clause = clauseTapee;
      return true;
    };
  }
  void TearDown() override {
    TFRemboursementAuto::DemanderMotPasse = motPasse;
    TFRemboursementAuto::EditerClause = editer;
    Cdm2Test::TearDown();
  }
  // Adds the picks directly to the selection frame's list, with the ID serving as both key and
  // label.
  static void choisir(TFRemboursementAuto& f, const QList<int>& ids) {
    for (int id : ids) f.FrameSelectIndiv->Selection().Individus.Items().Add(QString::number(id), QString::number(id));
  }
  static void cocherServices(TFRemboursementAuto& f) {
    for (int i = 0; i < f.ServicesListBox->count(); ++i) f.ServicesListBox->item(i)->setCheckState(Qt::Checked);
  }
  std::function<bool()> motPasse;
  std::function<bool(QString&)> editer;
  // The counters tell a refused password from a prompt that was never shown. The password is
  // refused until a test sets motPasseAccepte.
  int motsPasse = 0, editions = 0;
  bool motPasseAccepte = false;
  QString clauseTapee;
};

TEST_F(RemboursementFormTest, ControlsAndTheModePanelOnlyWhenTheWorkstationAsks) {
  {
    // Built before the setting is switched on: the dialog reads it only in its constructor, so the
    // visible group needs a second dialog.
    TFRemboursementAuto f;
    EXPECT_EQ(f.windowTitle(), U("Remboursements"));
    EXPECT_TRUE(f.PanelMode->isHidden());
    EXPECT_TRUE(f.CheckBoxSimul->isChecked());
    EXPECT_FALSE(f.FrameSelectIndiv->Pages->isTabVisible(f.FrameSelectIndiv->Pages->indexOf(f.FrameSelectIndiv->ListeStatuts)));
    QStringList services;
    for (int i = 0; i < f.ServicesListBox->count(); ++i) services << f.ServicesListBox->item(i)->text();
    EXPECT_EQ(services, (QStringList{U("Restauration forfait"), U("Restauration ticket"), U("Produits annexes"),
                                     U("Cafétéria"), U("Photocopie")}));
    // Hidden, the group cannot send the refunds elsewhere than to the guardian.
    f.RadioModeDefini->setChecked(true);
    // The radio button is checked here, yet the hidden group makes Choix() ignore it and return
    // -1, the guardian.
    EXPECT_EQ(f.Choix().Mode, -1);
  }
  GlobalIni()->RemboursementAutoDisplayMode = true;
  TFRemboursementAuto f;
  EXPECT_FALSE(f.PanelMode->isHidden());
  EXPECT_EQ(f.PanelMode->title(), U("Type de remboursement"));
  EXPECT_EQ(f.RadioResponsable->text(), U("Remboursement au \"responsable bourse\""));
  EXPECT_TRUE(f.RadioResponsable->isChecked());
  EXPECT_TRUE(f.ComboMode->isHidden());
  EXPECT_EQ(f.ComboMode->count(), scalar(U("select count(*) from MODE_REGLEMENT")).toInt());
  f.RadioModeDefini->setChecked(true);
  EXPECT_FALSE(f.ComboMode->isHidden());
  // Looks the mode up by its ID in the item data, so the test does not depend on the order of the
  // designations.
  f.ComboMode->setCurrentIndex(f.ComboMode->findData(Ecole::Mode::Especes));
  EXPECT_EQ(f.Choix().Mode, Ecole::Mode::Especes);
  f.EditMotif->setText(U("Fin d'année"));
  f.CBEleve->setChecked(true);
  f.ServicesListBox->item(0)->setCheckState(Qt::Checked);
  f.ServicesListBox->item(3)->setCheckState(Qt::Checked);
  f.resize(680, 640);
  RenderScreenshot(f, U("finance_remboursement_auto.png"));
  const TChoixRemboursement c = f.Choix();
  EXPECT_TRUE(c.Eleve);
  EXPECT_FALSE(c.Commensal);
  EXPECT_EQ(c.Motif, U("Fin d'année"));
  // Rows 0 and 3 were ticked, so exactly the Forfait and Cafeteria positions are true.
  EXPECT_EQ(std::vector<bool>(c.Services.begin(), c.Services.end()), (std::vector<bool>{true, false, false, true, false}));
}

TEST_F(RemboursementFormTest, FreeClauseOnlyAfterTheAdministratorsPassword) {
  TFRemboursementAuto f;
  clauseTapee = U("INDIVIDU.ID in (13900, 13905)");
  // Refused: the box stays unticked and the clause unread, by either way in.
  f.CheckBoxAutreSelect->setChecked(true);
  EXPECT_FALSE(f.CheckBoxAutreSelect->isChecked());
  f.ButtonAutreSelect->click();
  EXPECT_FALSE(f.CheckBoxAutreSelect->isChecked());
  // One prompt came from the box and one from the button. Putting the box back after each refusal
  // asks for nothing more.
  EXPECT_EQ(motsPasse, 2);
  EXPECT_EQ(editions, 0);
  EXPECT_FALSE(f.Choix().AutreSelection);
  EXPECT_TRUE(f.Choix().ClauseAutreSelection.isEmpty());

  motPasseAccepte = true;
  f.ButtonAutreSelect->click();
  EXPECT_TRUE(f.CheckBoxAutreSelect->isChecked());
  // The dialog ticked the box itself, and Choix() passes the clause on only in that state.
  EXPECT_EQ(f.Choix().ClauseAutreSelection, clauseTapee);
  // An empty clause unticks the box; unticking asks nothing.
  clauseTapee = U("   ");
  f.ButtonAutreSelect->click();
  EXPECT_FALSE(f.CheckBoxAutreSelect->isChecked());
  const int avant = motsPasse;
  f.CheckBoxAutreSelect->setChecked(false);
  EXPECT_EQ(motsPasse, avant);
}

TEST_F(RemboursementFormTest, SimulationShowsTheAnomalyListThenARunShowsItsResult) {
  // Selects IBAN mode, in which Alice's account is complete; in RIB mode she would have anomalies
  // too and nobody would be left to refund.
  ScopedBankSettings banque(true);
  TFRemboursementAuto f;
  choisir(f, {R::Alice, R::Bruno, R::Denis, R::Gaston});
  f.CBEleve->setChecked(true);
  cocherServices(f);
  f.resize(680, 640);
  f.show();
  // The windows are captured as images, so the dialog must really be on screen before the click.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));

  QString titre, message, texte;
  // The script is set up before the click because the click does not return until the run ends,
  // and the run waits in exec() for each window to be closed.
  ModalScript script;
  script.then("TFRichEditInfo", [&](QWidget* w) {
    // The texts are copied while the window is open; it is a local object of the dialog's callback
    // and is gone once exec() has returned.
    titre = w->windowTitle();
    for (QLabel* l : w->findChildren<QLabel*>()) message += l->text() + U("|");
    for (QGroupBox* g : w->findChildren<QGroupBox*>()) message += g->title() + U("|");
    texte = w->findChild<QTextEdit*>()->toPlainText();
    w->resize(640, 360);
    SaveScreenshot(*w, U("finance_remboursement_auto_anomalies.png"));
    // Closing the window ends its exec() and lets the run go on.
    static_cast<QDialog*>(w)->reject();
  });
  f.BtnOK->click();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(titre, U("Résultat"));
  EXPECT_TRUE(message.contains(U("Liste des anomalies")));
  // In IBAN mode Bruno has two anomalies, Denis one and Gaston two; Alice adds none.
  EXPECT_TRUE(message.contains(U("Il y a 5 anomalies.")));
  EXPECT_TRUE(texte.contains(U(" 13906 REMBG Gaston              :BIC_Incorrect")));
  EXPECT_TRUE(f.isVisible());  // a simulation leaves the dialog open
  EXPECT_TRUE(f.Gauge1->isHidden());
  EXPECT_TRUE(f.labelInfo->text().isEmpty());

  // For real: Alice alone is refunded, the result shown, the dialog closed.
  f.CheckBoxSimul->setChecked(false);
  // Queued in advance for the question that follows the anomaly list in a real run.
  prompts.answers.push_back(MsgButton::Oui);
  QString resultat;
  // A real run opens two windows of the same class, the anomalies and then the result. The steps
  // are used in that order, and only the second one keeps the text.
  ModalScript suite;
  suite.then("TFRichEditInfo", [&](QWidget* w) { static_cast<QDialog*>(w)->reject(); })
      .then("TFRichEditInfo", [&](QWidget* w) {
        resultat = w->findChild<QTextEdit*>()->toPlainText();
        for (QLabel* l : w->findChildren<QLabel*>()) resultat += U("|") + l->text();
        w->resize(520, 300);
        SaveScreenshot(*w, U("finance_remboursement_auto_resultat.png"));
        static_cast<QDialog*>(w)->reject();
      });
  f.BtnOK->click();
  EXPECT_EQ(suite.pending(), 0);
  EXPECT_EQ(prompts.questions().last(), U("Traitement des fiches sans anomalie ?"));
  // fromScaled(1250, 2) is 12.50, Alice's balance over the ticked wallets.
  EXPECT_TRUE(resultat.contains(U("REMBA Alice: montant = ") + MontantToStr(Money::fromScaled(1250, 2)))) << resultat.toStdString();
  EXPECT_TRUE(resultat.contains(U("1 remboursement a été généré "))) << resultat.toStdString();
  EXPECT_EQ(f.result(), ModalResult::mrOk);
  // A count of one also shows that the simulation on the same dialog wrote no movement.
  EXPECT_EQ(scalar(U("select count(*) from FINANCES where TYPE_ENREG = 3 and INDIVIDU = ?"), {R::Alice}).toInt(), 1);
}

// A click on "OK" and the window's close queued during the run wait until
// it has ended: the run goes on in its window, the refund is written once,
// and the window is closed after (by the run that ends accepted).
TEST_F(RemboursementFormTest, TheUsersClickAndCloseDuringTheRunWaitUntilItHasEnded) {
  ScopedBankSettings banque(true);
  TFRemboursementAuto f;
  choisir(f, {R::Alice, R::Bruno, R::Denis, R::Gaston});
  f.CBEleve->setChecked(true);
  cocherServices(f);
  f.CheckBoxSimul->setChecked(false);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  prompts.answers.push_back(MsgButton::Oui);
  // Both windows of the run are closed by the script; otherwise the click would never come back.
  ModalScript suite;
  suite.then("TFRichEditInfo", [&](QWidget* w) { static_cast<QDialog*>(w)->reject(); })
      .then("TFRichEditInfo", [&](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  SaisieEnAttente saisie(*f.BtnOK, f);
  saisie.Verifier([&] { f.BtnOK->click(); }, f.Gauge1);
  EXPECT_EQ(suite.pending(), 0);
  // The dialog ends with the result of the finished run, not with the one a close by the user
  // would give.
  EXPECT_EQ(f.result(), ModalResult::mrOk);
  EXPECT_EQ(scalar(U("select count(*) from FINANCES where TYPE_ENREG = 3 and INDIVIDU = ?"), {R::Alice}).toInt(), 1);
}

}  // namespace
