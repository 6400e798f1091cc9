// The direct debits' window under offscreen Qt: its controls and their
// rules, the choice it hands to the run, and a run through "OK" with the
// anomaly list and the result windows.
#include "banking/prelevement_auto_form.h"
#include "app/data/cdm2_test_support.h"
#include "app/window_classes.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/bank_settings.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/common/montants_saisis_cas.h"
#include "foundation/ui/dataset_list_box.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "individuals/selection/selection_frames.h"
#include "platform/testing/school_prelevements.h"
#include "platform/testing/saisie_en_attente.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtCore/QPointer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTextEdit>
#include <gtest/gtest.h>

namespace {

namespace I = Ecole::Prelevements::Individu;

// Each test builds the window itself instead of finding it in the fixture, so that bank settings,
// skin, rounding rule or a database value can be in place before the window's constructor runs.
// The direct-debit pupils are in the database and the central modules exist by then.
class PrelevementFormTest : public Cdm2Test {
protected:
  void prepare() override { Ecole::Prelevements::Ajouter(*db); }
  void SetUp() override {
    Cdm2Test::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so the failure is tested here
    // before modules are built on a database that may not be there.
    if (HasFatalFailure()) return;
    module();
    centraux = creerModulesCentraux();
  }
};

// One window goes through all the states, each block starting from the boxes the block before left
// ticked. The order counts: the limit has to be unticked before the target can be ticked, since
// each hides the other.
TEST_F(PrelevementFormTest, TheControlsAndTheirRules) {
  SkinProgramme skin;
  TFPrelevementAuto f;
  EXPECT_EQ(f.windowTitle(), U("Prélèvements"));
  EXPECT_TRUE(f.CheckBoxSimul->isChecked());
  EXPECT_TRUE(f.RadioNumPrelev[0]->isChecked());
  // The school uses the products and the cafeteria, not the photocopier.
  EXPECT_FALSE(f.CheckBoxProduit->isHidden());
  // isHidden() is asked rather than isVisible(), because the window has not been shown yet and
  // every control in it would answer that it is not visible.
  EXPECT_FALSE(f.CheckBoxCafeteria->isHidden());
  EXPECT_TRUE(f.CheckBoxPhotocopie->isHidden());
  EXPECT_TRUE(f.PanelForfait->isHidden());
  EXPECT_TRUE(f.PanelTicket->isHidden());
  f.CheckBoxForfait->setChecked(true);
  f.CheckBoxTicket->setChecked(true);
  EXPECT_FALSE(f.PanelForfait->isHidden());
  EXPECT_FALSE(f.PanelTicket->isHidden());
  // Ticking the ticket service shows the panel but leaves the sign disabled until the limit's own
  // box is ticked, as the next block checks.
  EXPECT_FALSE(f.ComboSigne->isEnabled());
  EXPECT_EQ(f.LabelDate->text(), U("Consommés ticket :"));
  // The limit hides the target; the target hides the limit and the period.
  f.CheckBoxSoldeLimite->setChecked(true);
  EXPECT_TRUE(f.ComboSigne->isEnabled());
  EXPECT_TRUE(f.CheckBoxSoldeTicketEgal->isHidden());
  f.CheckBoxSoldeLimite->setChecked(false);
  f.CheckBoxSoldeTicketEgal->setChecked(true);
  EXPECT_TRUE(f.CheckBoxSoldeLimite->isHidden());
  EXPECT_TRUE(f.datePanel->isHidden());
  // The label loses its text together with the hidden period panel; otherwise a caption would
  // stand before nothing.
  EXPECT_TRUE(f.LabelDate->text().isEmpty());
  EXPECT_TRUE(f.EditSoldeTicketEgal->isEnabled());
  // Unticked so that the limit's box comes back for the block below, where the limit is the option
  // handed to the run.
  f.CheckBoxSoldeTicketEgal->setChecked(false);

  // From here the controls are set to values that differ from the defaults, so that each field
  // read back from Choix() shows that its own control was read.
  f.RadioNumPrelev[1]->setChecked(true);
  f.EditFraisFixe->setText(U("0,50"));
  f.CheckBoxSoldeLimite->setChecked(true);
  f.ComboSigne->setCurrentIndex(2);
  f.EditSoldeLimite->setText(U("-10"));
  f.resize(820, 660);
  SkinProgramme::Appliquer(f);
  RenderScreenshot(f, U("banking_prelevement_auto.png"));
  const TChoixPrelevement c = f.Choix();
  EXPECT_TRUE(c.Forfait && c.Ticket && !c.Produits && c.Simulation);
  EXPECT_EQ(c.NumPrelevForfait, 1);
  // "0,50" typed with the decimal comma is 50 at scale 2, that is 0.50.
  EXPECT_EQ(c.Frais, Money::fromScaled(50, 2));
  EXPECT_TRUE(c.LimiteActive);
  // The operator is the index of the chosen line in the combo, so reordering its entries would
  // change what the run compares.
  EXPECT_EQ(c.Operateur, 2);
  EXPECT_EQ(c.Limite, Money::fromInt(-10));
  // Everything selected: no condition.
  EXPECT_TRUE(f.GetConditionSelection().isEmpty()) << f.GetConditionSelection().toStdString();
}

TEST_F(PrelevementFormTest, RegisteredInPlaceOfItsPlaceholder) {
  // Emptied first, so that the class found below can only come from the registration being tested.
  OublierClassesFenetres();
  EnregistrerFenetresPrelevements();
  const FabriqueFenetre* fabrique = TrouverClasseFenetre(U("TFPrelevementAuto"));
  ASSERT_NE(fabrique, nullptr);
  EXPECT_EQ(fabrique->Genre, GenreFenetre::Dialogue);
  // The caller owns the window that Creer returns; the unique_ptr deletes it at the end of the
  // test.
  std::unique_ptr<QWidget> w(fabrique->Creer(-1, -1));
  EXPECT_NE(dynamic_cast<TFPrelevementAuto*>(w.get()), nullptr);
  // The registry outlives the test, so it is emptied again and the next tests don't find this
  // class in it.
  OublierClassesFenetres();
}

// The same window is used for two runs: the simulation leaves it open with its choices kept, then
// unticking one box turns the next "OK" into a real run that closes it.
TEST_F(PrelevementFormTest, ASimulationShowsTheAnomaliesThenARunItsResult) {
  ScopedBankSettings banque(true);
  SkinProgramme skin;
  TFPrelevementAuto f;
  // Turning to the second page is what makes GetConditionSelection() read the picked individuals
  // instead of the establishment, division and regime frames.
  f.ButtonIndividus->click();
  EXPECT_EQ(f.Notebook1->currentIndex(), 1);
  for (int id : {I::Anna, I::Basile, I::Fanny}) f.Individus().Items().Add(QString::number(id), QString::number(id));
  // simplified() folds line breaks and repeated blanks, so that only the wording of the condition
  // is compared.
  EXPECT_EQ(f.GetConditionSelection().simplified(), U("INDIVIDU.id in (16000,16001,16005)"));
  f.CheckBoxForfait->setChecked(true);
  f.CheckBoxTicket->setChecked(true);
  f.CheckBoxCafeteria->setChecked(true);
  f.RadioNumPrelev[2]->setChecked(true);
  f.resize(820, 660);
  SkinProgramme::Appliquer(f);
  // The window is really shown because the test later checks that it is still visible after the
  // simulation.
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));

  QString message, texte;
  // click() does not return while a modal window is open, so what is to be done in that window has
  // to be queued before the click.
  ModalScript script;
  // The texts of all labels and group titles are joined, so the check does not depend on which of
  // them carries the caption. The step ends with reject(), without which the click would not
  // return.
  script.then("TFRichEditInfo", [&](QWidget* w) {
    for (QLabel* l : w->findChildren<QLabel*>()) message += l->text() + U("|");
    for (QGroupBox* g : w->findChildren<QGroupBox*>()) message += g->title() + U("|");
    texte = w->findChild<QTextEdit*>()->toPlainText();
    w->resize(640, 360);
    SkinProgramme::Appliquer(*w);
    SaveScreenshot(*w, U("banking_prelevement_auto_anomalies.png"));
    static_cast<QDialog*>(w)->reject();
  });
  f.Valider->click();
  // Shows that the anomaly window did open; had it not, the step would still be waiting and the
  // texts below would be empty.
  EXPECT_EQ(script.pending(), 0);
  EXPECT_TRUE(message.contains(U("Liste des anomalies"))) << message.toStdString();
  // The line holds the individual's number, the name padded to a fixed width, then the anomaly:
  // Fanny has no mandate reference.
  EXPECT_TRUE(texte.contains(U(" 16005 PRELEV Fanny              :RUM_manquant"))) << texte.toStdString();
  EXPECT_TRUE(f.isVisible());
  EXPECT_TRUE(f.Gauge1->isHidden());

  // Fanny is still among the picked individuals, so the real run lists the anomaly again and asks
  // whether to go on with the others. The queued yes answers that question.
  f.CheckBoxSimul->setChecked(false);
  prompts.answers.push_back(MsgButton::Oui);
  QString resultat;
  // Two windows of the same class follow each other in a real run, the anomalies and then the
  // result, and the steps are taken in that order. Only the second one's text is kept.
  ModalScript suite;
  suite.then("TFRichEditInfo", [&](QWidget* w) { static_cast<QDialog*>(w)->reject(); })
      .then("TFRichEditInfo", [&](QWidget* w) {
        resultat = w->findChild<QTextEdit*>()->toPlainText();
        for (QLabel* l : w->findChildren<QLabel*>()) resultat += U("|") + l->text();
        w->resize(720, 360);
        SkinProgramme::Appliquer(*w);
        SaveScreenshot(*w, U("banking_prelevement_auto_resultat.png"));
        static_cast<QDialog*>(w)->reject();
      });
  f.Valider->click();
  EXPECT_TRUE(resultat.contains(U("PRELEV Anna               - Restauration Forfait = ") + MontantToStr(Money::fromInt(100))))
      << resultat.toStdString();
  // Three receipts for two individuals: one for Anna and two for Basile, whose amount is divided
  // between two payers.
  EXPECT_TRUE(resultat.contains(U("3 prélèvements (3 ventilations) ont été générés"))) << resultat.toStdString();
  EXPECT_TRUE(resultat.contains(U("Réparti sur 2 responsables"))) << resultat.toStdString();
  // Receipts were written, so the window closed itself with mrOk, where the simulation had left it
  // open.
  EXPECT_EQ(f.result(), ModalResult::mrOk);
  EXPECT_EQ(scalar(U("select count(*) from FINANCES where MODE = 4 and INDIVIDU = ?"), {I::Fanny}).toInt(), 0);
}

// The fee typed below the cent is the cent the installation's rule gives,
// read once: the product charged to each family, each receipt's fee line and
// the result window all hold that one amount, so that the families owe
// nothing of it once debited.
class FraisSousLeCentimeTest : public PrelevementFormTest, public ::testing::WithParamInterface<bool> {};

// The typed 1,255 lies halfway between two cents, so the two rules give different amounts: 1.26 to
// the nearest cent, 1.25 to the cent below. The amount is then followed from the edit to the
// charge, the receipt lines and the balance.
TEST_P(FraisSousLeCentimeTest, AFeeTypedBelowTheCentIsOneAmountEverywhere) {
  ScopedBankSettings banque(true);
  const bool vrai = GetParam();
  RegleArrondiPour regle(vrai);
  // The stored parameter is given the same rule as RegleArrondiPour, so that the test does not
  // depend on which of the two is consulted. The statement replaces the row if there is one and
  // inserts it otherwise.
  exec(U("update or insert into PARAMETERS (\"SECTION\", NAME, COMPUTER, CONTENT) values ('general', "
         "'ArrondiVrai', '<GLOBAL>', ?) matching (\"SECTION\", NAME, COMPUTER)"),
       {vrai ? U("1") : U("0")});
  const Money frais = Money::fromString(vrai ? U("1.26") : U("1.25"));
  TFPrelevementAuto f;
  f.ButtonIndividus->click();
  // Basile alone is picked because his two payers give two receipts, which shows whether the fee
  // is taken once per receipt.
  f.Individus().Items().Add(QString::number(I::Basile), QString::number(I::Basile));
  f.CheckBoxForfait->setChecked(true);
  f.CheckBoxTicket->setChecked(true);
  f.RadioNumPrelev[2]->setChecked(true);
  f.CheckBoxSimul->setChecked(false);
  f.EditFraisFixe->setText(U("1,255"));
  // The amount is already rounded when it leaves the window; the run gets 1.26 or 1.25 and not
  // 1.255.
  EXPECT_EQ(f.Choix().Frais, frais);
  prompts.answers.push_back(MsgButton::Oui);
  QString resultat;
  ModalScript suite;
  // A single step is enough: Basile has no anomaly, so the result is the only window to come.
  suite.then("TFRichEditInfo", [&](QWidget* w) {
    resultat = w->findChild<QTextEdit*>()->toPlainText();
    static_cast<QDialog*>(w)->reject();
  });
  f.Valider->click();
  EXPECT_EQ(suite.pending(), 0);
  EXPECT_TRUE(resultat.contains(U("Frais fixe de prélèvement par prélèvement = ") + MontantToStr(frais) + U(" €")))
      << resultat.toStdString();
  // The queries below compare FRAIS with this subquery by "=", so it must find one product at
  // most; two of that name would make them fail.
  const QString produit = U("(select ID from FRAIS where DESIGNATION = 'Frais fixe prélèvement')");
  // The product charged, once per receipt (two payers: two receipts).
  EXPECT_EQ(scalar(U("select list(distinct MONTANT) || ' x' || count(*) from FRAIS_LIEN where VALEUR = ? and "
                     "REGROUPEMENT = 5 and FRAIS = ") + produit,
                   {I::Basile})
                .toString(),
            frais.toString(2) + U(" x2"));
  // Each receipt pays all of it.
  EXPECT_EQ(scalar(U("select list(distinct v.MONTANT) || ' x' || count(*) from VENTILATION v join FINANCES f on "
                     "f.ID = v.ENCAISSEMENT where f.INDIVIDU = ? and v.SERVICE_VENTILE = 'Produits - Frais fixe "
                     "prélèvement'"),
                   {I::Basile})
                .toString(),
            frais.toString(2) + U(" x2"));
  // Amount charged less amount paid, over the fee's rows. A charge of 1.26 paid by a line of 1.25
  // would leave a cent per receipt here.
  EXPECT_EQ(scalar(U("select sum(l.MONTANT_REEL - d.PAYE) from PM_FRAIS_DETAIL d join FRAIS_LIEN l on l.ID = "
                     "d.FRAIS_LIEN where l.VALEUR = ? and l.REGROUPEMENT = 5 and l.FRAIS = ") + produit,
                   {I::Basile})
                .value<Money>(),
            Money())
      << "nothing of the fee left owing";
  // The restaurant's 100.01 and two fees: 102.53 with 1.26, 102.51 with 1.25.
  EXPECT_EQ(scalar(U("select sum(MONTANT) from FINANCES where INDIVIDU = ? and MODE = 4"), {I::Basile}).value<Money>(),
            Money::fromString(U("100.01")) + frais + frais);
}

// The names tell in a test report which rule failed: true is the nearest cent, false the cent
// below.
INSTANTIATE_TEST_SUITE_P(Regles, FraisSousLeCentimeTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "AuPlusProche" : "AuCentimeInferieur"); });

// A fee that is no amount is refused on its edit, never read as no fee.
TEST_F(PrelevementFormTest, AFeeThatIsNoAmountIsRefused) {
  TFPrelevementAuto f;
  f.EditFraisFixe->setText(U("1,2a"));
  // Caught by hand, since both the message and the control carried by the exception are checked.
  try {
    (void)f.Choix();
    ADD_FAILURE() << "no refusal";
  } catch (const TSaisieException& e) {
    EXPECT_EQ(e.message(), U("Montant invalide : 1,2a"));
    EXPECT_EQ(e.Controle(), f.EditFraisFixe);
  }
}

// A click on "OK" and the window's close queued during a real run wait
// until it has ended: the run goes on in its window, each debit is written
// once, and the window is closed after.
TEST_F(PrelevementFormTest, TheUsersClickAndCloseDuringTheRunWaitUntilItHasEnded) {
  ScopedBankSettings banque(true);
  TFPrelevementAuto f;
  for (int id : {I::Anna, I::Basile, I::Fanny}) f.Individus().Items().Add(QString::number(id), QString::number(id));
  f.CheckBoxForfait->setChecked(true);
  f.CheckBoxTicket->setChecked(true);
  f.RadioNumPrelev[2]->setChecked(true);
  f.CheckBoxSimul->setChecked(false);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  prompts.answers.push_back(MsgButton::Oui);
  // The anomaly list and the result still open during this run, so each has its step to close it.
  ModalScript suite;
  suite.then("TFRichEditInfo", [&](QWidget* w) { static_cast<QDialog*>(w)->reject(); })
      .then("TFRichEditInfo", [&](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  SaisieEnAttente saisie(*f.Valider, f);
  saisie.Verifier([&] { f.Valider->click(); }, f.Gauge1);
  EXPECT_EQ(suite.pending(), 0);
  // The close that waited must not replace the run's own mrOk by a cancelled result.
  EXPECT_EQ(f.result(), ModalResult::mrOk);
  EXPECT_EQ(scalar(U("select count(*) from FINANCES where TYPE_ENREG = 1 and INDIVIDU in (?, ?)"), {I::Anna, I::Basile})
                .toInt(),
            3) << "Anna's debit and Basile's two";
}

// The window closed (and gone) while the TEMPO choice shows: the choice is
// kept for every report, and nothing of the window is touched.
TEST_F(PrelevementFormTest, ClosedWhileTheTempoChoiceShows) {
  // Set to 0 first, so that the 1 read at the end can only come from the choice made.
  exec(U("update PARAM_APPLI set ETAT_NO_DISPLAY_TEMPO = 0"));
  // Created with new because it is destroyed while the question is open; a window on the stack
  // would be destroyed a second time at the end of the test. The QPointer turns null when that
  // happens.
  QPointer<TFPrelevementAuto> f = new TFPrelevementAuto;
  // 1: "NE PAS AFFICHER les divisions TEMPO dans tous les états"
  EXPECT_TRUE(SupprimePendantQuestion(prompts, f, 1, [&] { f->ButtonDivisionsTempo->click(); }));
  EXPECT_EQ(scalar(U("select ETAT_NO_DISPLAY_TEMPO from PARAM_APPLI")).toInt(), 1);
}

}  // namespace
