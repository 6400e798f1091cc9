// "Soldes essai" on a copy of the school, offscreen: the menu's class, the
// lists and their rules, the log box kept by the workstation, the report's
// rows, variables, log and preview (its text against the golden text), and
// one individual's balances by the engine.
#include "reports/finance/etat_soldes_essai_form.h"
#include "app/window_classes.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/base/texte_utf8.h"
#include "platform/report/report.h"
#include "platform/report/report_renderer.h"
#include "platform/report_ui/report_preview.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_balances_etats.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/framework/etats_test_support.h"
#include "reports/framework/fenetres_etats.h"
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <gtest/gtest.h>

namespace {
namespace So = Ecole::BalancesEtats;

// Fixture for the dialog's tests: SetUp adds the balances rows to the school copy and sets the
// workstation before a window is opened. The form is held by pointer so that ouvrir can replace it
// and TearDown can choose when it dies.
class EtatSoldesEssaiFormTest : public EtatsTest {
protected:
  void SetUp() override {
    EtatsTest::SetUp();
    So::Ajouter(*db);
    ini->debug = true;
    ini->DebugEtatPath = QStringLiteral(VARNOKE_REPORT_TEMPLATES);
    demarrer();
    selectionner(QString(), true);
  }
  void TearDown() override {
    // The form goes first, while what the base fixture set up still exists. Left to the member's
    // own destruction, it would die after EtatsTest::TearDown had already run.
    form.reset();
    EtatsTest::TearDown();
  }
  // Opens a fresh dialog in the given mode, set through the Qt property before show because the
  // window title depends on it. The previous dialog is destroyed by the assignment, so a reference
  // returned by an earlier call must not be used again.
  TFEtatGeneralSoldesEssai2& ouvrir(int mode) {
    form = std::make_unique<TFEtatGeneralSoldesEssai2>();
    form->setProperty("ModeSoldes", mode);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return *form;
  }
  static QStringList items(QComboBox* c) {
    QStringList l;
    for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
    return l;
  }
  // Reads the form's dataset after a run, in its current order, so comparing the list checks the
  // sort as well as the amounts. The cursor is left at the end.
  QStringList lignes() {
    QStringList l;
    TFEtatGeneralSoldesEssai2& f = *form;
    for (f.DataSDS.First(); !f.DataSDS.Eof(); f.DataSDS.Next())
      l << f.DataSDS.FieldByName(S("PRENOM")).AsString() + S("=") + f.DataSDS.FieldByName(S("solde")).AsMoney().toString(2);
    return l;
  }
  std::unique_ptr<TFEtatGeneralSoldesEssai2> form;
  LocaleScope locale;
};
}  // namespace

TEST_F(EtatSoldesEssaiFormTest, TheMenuOpensItWithItsListsAndRules) {
  OublierClassesFenetres();
  EnregistrerFenetresEtats();
  const FabriqueFenetre* fab = TrouverClasseFenetre(S("TFEtatGeneralSoldesEssai2"));
  ASSERT_NE(fab, nullptr);
  EXPECT_EQ(fab->Genre, GenreFenetre::Dialogue);
  // The caller owns what the factory returns. This window is never shown and no mode is set, so it
  // still has its plain title; mode 2 below changes it to "Soldes créditeurs".
  std::unique_ptr<QWidget> w(fab->Creer(0, -1));
  ASSERT_NE(qobject_cast<TFEtatGeneralSoldesEssai2*>(w.get()), nullptr);
  EXPECT_EQ(w->windowTitle(), S("Soldes"));

  TFEtatGeneralSoldesEssai2& f = ouvrir(2);
  EXPECT_EQ(f.windowTitle(), S("Soldes créditeurs"));
  EXPECT_EQ(f.ComboService->ItemsIDs(), QStringList({S("1"), S("2"), S("5")})) << "no \"Tous services\"";
  EXPECT_EQ(f.ComboAnnee->currentText(), S("2024/2025"));
  // The quarters the year's wallets have (the fees' 0 among them), no "Trimestre suivant".
  EXPECT_EQ(items(f.ComboTrimestre), QStringList({S("Trimestre 0"), S("Trimestre 1"), S("Trimestre 2")}));
  EXPECT_EQ(f.ComboTrimestre->currentText(), S("Trimestre 2"));
  EXPECT_EQ(f.ComboTypeRestauration->currentText(), S("Forfait + Ticket"));
  EXPECT_EQ(f.Onglets.PageControl->tabText(f.Onglets.PageControl->count() - 1), S("Individus"));
  EXPECT_EQ(f.RadioGroup->Columns(), 2);
  // Another service: no year, quarter or sub-service.
  f.ComboService->SelectID(S("5"));
  // The handler is called by hand after the selection, so the rule is tested whether or not
  // SelectID signals the change by itself.
  f.ComboServiceChange();
  for (QComboBox* c : {static_cast<QComboBox*>(f.ComboAnnee), static_cast<QComboBox*>(f.ComboTrimestre),
                       static_cast<QComboBox*>(f.ComboTypeRestauration)}) {
    EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_EQ(c->currentIndex(), -1) << c->objectName().toStdString();
  }
  const TSelectionSoldesEssai sel = f.Selection();
  EXPECT_FALSE(sel.AnneeActive || sel.TrimestreActif || sel.SousServiceActif);
  // Back to the restaurant: the current year and its quarters again.
  f.ComboService->SelectID(S("1"));
  f.ComboServiceChange();
  EXPECT_EQ(f.ComboAnnee->currentText(), S("2024/2025"));
  EXPECT_EQ(f.ComboTrimestre->currentText(), S("Trimestre 2"));
  // A year without quarters: the report asks for one.
  f.ComboAnnee->setCurrentIndex(-1);
  f.ComboAnneeChange();
  // The hook makes any report that is shown a failure: the click has to stop at the message
  // checked below, before it reaches the display.
  f.MontrerEtat = [](Report&) { ADD_FAILURE() << "report without a year"; };
  f.Visualiser->click();
  EXPECT_EQ(ui.lastText(), S("Vous devez renseigner une année"));
}

TEST_F(EtatSoldesEssaiFormTest, TheLogBoxFollowsTheWorkstationSetting) {
  ini->WriteString(S("etats"), S("debugSolde"), S("1"));
  TFEtatGeneralSoldesEssai2& f = ouvrir(0);
  EXPECT_TRUE(f.CheckBoxLog->isChecked());
  f.CheckBoxLog->setChecked(false);
  static_cast<QDialog&>(f).reject();
  // The default "?" tells a missing key from a stored one: reading "0" proves that closing the
  // window wrote the unticked box, over the "1" stored at the start.
  EXPECT_EQ(ini->ReadString(S("etats"), S("debugSolde"), S("?")), S("0"));
  TFEtatGeneralSoldesEssai2& g = ouvrir(0);
  EXPECT_FALSE(g.CheckBoxLog->isChecked());
}

TEST_F(EtatSoldesEssaiFormTest, TheReportItsLogAndItsPreview) {
  SkinProgramme skin;
  TFEtatGeneralSoldesEssai2& f = ouvrir(0);
  f.resize(880, 560);
  f.Onglets.ListBox1->UnCheckAll();
  // With one establishment checked, the expected rows come down to its four pupils: Ana, Ben, Dan
  // and Eve.
  f.Onglets.ListBox1->CheckID(So::Etablissement);
  f.CheckBoxLog->setChecked(true);
  QApplication::processEvents();
  ASSERT_TRUE(SaveScreenshot(f, S("etat_soldes_essai.png")));

  // The rows and variables, then the log in its window.
  Report* vu = nullptr;
  // The hook takes the place of the preview and keeps the report's address. The variables are read
  // after the click has returned, so the test relies on the form keeping its report alive until
  // then.
  f.MontrerEtat = [&](Report& r) { vu = &r; };
  QStringList journal;
  ModalScript script;
  // The step is queued before the click, because the log window opens during the click and has to
  // be closed from within it. The log is copied there, and pending() being 0 afterwards proves the
  // window did open.
  script.then("TFRichEditInfo", [&](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), S("Etats des Soldes"));
    journal = f.Journal;
    w->close();
  });
  f.Visualiser->click();
  EXPECT_EQ(script.pending(), 0);
  ASSERT_NE(vu, nullptr);
  EXPECT_EQ(lignes(), QStringList({S("Ana=25.80"), S("Ben=-10.00"), S("Dan=0.00"), S("Eve=-70.40")}));
  EXPECT_EQ(vu->variable(S("Title")).toString(), S("Soldes"));
  EXPECT_EQ(vu->variable(S("Tri")).toString(), S("Nom/Prénom"));
  EXPECT_EQ(vu->variable(S("Display")).toString(), S("TRUE"));
  const QString selections = vu->variable(S("Selections")).toString();
  EXPECT_TRUE(selections.startsWith(S("Sélections\r\n"))) << selections.toStdString();
  EXPECT_TRUE(selections.contains(S("AVEC prise en compte du solde antérieur\r\n"))) << selections.toStdString();
  // Four heading lines and four balances make eight. The second heading holds the time of the run,
  // so just its beginning is compared; the balances start at index 4 and have three decimals with
  // a comma.
  ASSERT_EQ(journal.size(), 8);
  EXPECT_EQ(journal[0], QString(60, QLatin1Char('*')));
  EXPECT_TRUE(journal[1].startsWith(S("Etat solde le ")));
  EXPECT_EQ(journal[2], S("FilterFormula:TRUE"));
  EXPECT_EQ(journal.mid(4), QStringList({S("SOLDEAna 25,800"), S("SOLDEBen -10,000"), S("SOLDEDan 0,000"),
                                         S("SOLDEEve -70,400")}));

  // Debtors by badge, without the previous balance, zero balances hidden.
  f.SetFiltreSolde(1);
  // Each option adds its part to the formula checked below: the debtor mode gives [Solde]<=0 and
  // the unticked zero balances give the 0.01 threshold. Eve's -70.40 passes both, while Dan's 0.00
  // passes the first and fails the second.
  f.CheckSoldeNul->setChecked(false);
  f.CheckSoldeAnterieur->setChecked(false);
  f.CheckBoxLog->setChecked(false);
  f.RadioGroup->SetItemIndex(1);
  f.Visualiser->click();
  EXPECT_EQ(lignes(), QStringList({S("Eve=-70.40")})) << "Ben's -10 is his previous balance";
  EXPECT_EQ(vu->variable(S("Display")).toString(),
            S("([Solde]<=0) AND ( (([SOLDE]>0) and (SOLDE>=0.01)) or (([SOLDE]<0) and (SOLDE<=-0.01)))"));

  // The preview as the user sees it, its text the golden text.
  f.SetFiltreSolde(0);
  f.CheckSoldeAnterieur->setChecked(true);
  f.RadioGroup->SetItemIndex(0);
  // An empty hook gives the display back to the real preview, and drops the lambda that refers to
  // this test's local variables.
  f.MontrerEtat = {};
  PreparedReport montre;
  script.then("ReportPreview", [&](QWidget* w) {
    auto* apercu = static_cast<ReportPreview*>(w);
    // The prepared pages are copied before the preview closes, since the PDF is written from them
    // once that window has gone.
    montre = apercu->prepared();
    apercu->resize(1000, 700);
    RenderScreenshot(*apercu, S("etat_soldes_essai_apercu.png"));
    apercu->close();
  });
  // Messages from the earlier runs are dropped, so the emptiness check below speaks for this click
  // alone.
  ui.shown.clear();
  f.Visualiser->click();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_TRUE(ui.shown.isEmpty()) << ui.lastText().toStdString();
  EXPECT_EQ(lignes().size(), 4);
  QTemporaryDir dossier;
  ReportRenderer::writePdf(montre, dossier.path() + S("/essai.pdf"));
  ExpectGoldenText(PdfText(dossier.path() + S("/essai.pdf")),
                   QStringLiteral(VARNOKE_FINANCE_TESTDATA) + S("/soldes_essai.expected.txt"));
}

TEST_F(EtatSoldesEssaiFormTest, OneIndividualsBalancesTheOldWay) {
  SkinProgramme skin;
  TFEtatGeneralSoldesEssai2& f = ouvrir(0);
  // Stands in for the individual picker, so the button computes Ana's balances without a selection
  // made on the page.
  f.IndividuChoisi = [] { return So::Ana; };
  f.Onglets.PageControl->setCurrentIndex(f.Onglets.PageControl->count() - 1);
  f.ButtonGetSolde->click();
  const QStringList memo = f.Memo->toPlainText().split(QLatin1Char('\n'));
  ASSERT_EQ(memo.size(), 3);
  // The duration changes from run to run, so its unit alone is checked. The two balances after it
  // use a decimal comma.
  EXPECT_TRUE(memo[0].endsWith(S(" ms")));
  EXPECT_EQ(memo[1], S("Ticket : 25,80"));
  EXPECT_EQ(memo[2], S("Forfait : 0,00"));
  QApplication::processEvents();
  ASSERT_TRUE(SaveScreenshot(f, S("etat_soldes_essai_individus.png")));
}
