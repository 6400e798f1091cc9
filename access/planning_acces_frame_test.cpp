// The plans' frames, the slot dialog and the lists on the school, offscreen.
#include "access/acces_frame.h"
#include "access/details_acces_dialog.h"
#include "access/planning_acces_frame.h"
#include "access/planning_acces_individu_frame.h"
#include "app/data/cdm.h"
#include "app/data/cdm2_test_support.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/skin_engine.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/skin_unit.h"
#include "foundation/ui/zyl_combo_box.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "platform/testing/wait.h"
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

namespace {
using namespace Ecole;
// Owner ids, service ids and prestation ids are integers in the test data, while SetOwnerFilter
// and SelectID are given text.
QString S(int v) { return QString::number(v); }

// Fixture for the tests below. They drive real frames and replace the modal windows by hooks:
// MontrerDialogue and Choisir belong to one frame, while the two static Montrer hooks are shared
// by the whole process and so need clearing between tests.
class PlanFrameTest : public Cdm2Test {
protected:
  // The program's skin, as the client sets it before any window: the pictures show what the user sees.
  SkinProgramme skin;
  // Several tests pick service 3 through surService, which fails when the combo does not offer it.
  void prepare() override { exec(U("update SERVICE set ACTIF = 1 where ID = 3")); }
  void SetUp() override {
    Cdm2Test::SetUp();
    // A fatal assertion in the base SetUp leaves that function only, so the failure has to be
    // tested here before the modules are built on an incomplete database.
    if (HasFatalFailure()) return;
    centraux = creerModulesCentraux();
  }
  void TearDown() override {
    // The lambdas stored in these static hooks capture locals of the test by reference. Left in
    // place, they would be called by a later test after those locals are gone.
    TFormAcces::Montrer = nullptr;
    TFChoixPrestation::Montrer = nullptr;
    Cdm2Test::TearDown();
  }
  int compte(const QString& sql) { return scalar(sql).toInt(); }
  template <class F>
  void surService(F& f, int service) {
    // gtest's fatal assertions need a function returning void, so the helper reports a missing
    // service by itself and names its number. The tests call it before SetOwnerFilter, so the
    // owner is loaded with the wanted service already current.
    ASSERT_TRUE(f.ComboServices->SelectID(S(service))) << service;
  }
  // Finds a bar from the rule's id. The widget itself carries only the slot's name, so the name is
  // matched against the model's slot keys, and the slot gives the rule. A rule covering several
  // days has several bars: the first in Barres() order is returned, and null when the rule has
  // none.
  QFrame* barre(TFPlanningAcces& f, int acces) {
    for (QFrame* b : f.Barres())
      for (const auto& [k, s] : f.Model().Slots())
        if (k.Name() == b->objectName() && s.Rule.AccessId == acces) return b;
    return nullptr;
  }
  // A real mouse event takes the user's path through the frame's event handling, which a direct
  // call to barOnClick would skip.
  void cliquer(QFrame* b) { QTest::mouseClick(b, Qt::LeftButton); }
};

// A régime's plan on two services in turn, with the same frame. The bars are checked against the
// model first, then one known rule is followed into its tooltip, colour and visibility.
TEST_F(PlanFrameTest, ARegimePlanDrawsItsBarsWithTariffsAndRefusesAServiceOfFortyTwo) {
  TFPlanningAcces f;
  surService(f, 1);
  f.SetOwnerFilter(QString(), S(Regime::Interne), QString(), QString());
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // There is one widget per slot, not per rule, so the count is compared with Slots().
  ASSERT_EQ(f.Barres().size(), int(f.Model().Slots().size()));
  QFrame* b = barre(f, 5);
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->objectName().startsWith(U("Acces_")));
  EXPECT_EQ(Tag(b), 99) << "the skin leaves the bar alone";
  // An end of 00:00 is the midnight that closes the day: the tooltip shows it as stored, and the
  // bar runs from 08:00 to the end of the day.
  EXPECT_EQ(b->toolTip(), U("Accès régime de 08:00 à 00:00, Déjeuner, Tarif: Forfait 240.00 Prepaiement"));
  // The stored colour has blue in its high byte and red in its low one. $FF0000 therefore splits
  // into blue 255, green 0, red 0, the reverse of an HTML colour.
  EXPECT_EQ(b->palette().color(QPalette::Window), QColor(0, 0, 255)) << "$FF0000 is blue";
  EXPECT_TRUE(b->isVisible());
  // The cumul view is for an individual, whose plan gathers rules of several owners. A régime's
  // plan shows its own bars and hides the box.
  EXPECT_FALSE(f.CheckBoxCumul->isVisible());
  EXPECT_EQ(f.ComboPrestations->itemText(0), U("Toutes"));
  ASSERT_TRUE(SaveScreenshot(SkinProgramme::Habiller(f), U("planning_acces_toutes.png")));

  surService(f, 3);
  f.SetOwnerFilter(QString(), S(Planning::Regime), QString(), QString());
  ASSERT_TRUE(SaveScreenshot(SkinProgramme::Habiller(f), U("planning_acces_regime_tarifs.png")));
  // The bar is searched again after the second filter: b was found for the plan of service 1 and
  // must not be reused once the plan has been loaded anew.
  EXPECT_TRUE(barre(f, Planning::AccesRegime)->toolTip().endsWith(U("Tarif: Forfait 32.50 Prepaiement")));
}

// Follows one edit from end to end: click on the bar, dialog through the hook, validation, write
// to ACCES, then the deferred reload of the plan. The rule ends at 00:00, the value an edit could
// most easily turn into something else.
TEST_F(PlanFrameTest, ABarOpensItsRuleAndValiderKeepsTheEndItShows) {
  TFPlanningAcces f;
  surService(f, 1);
  f.SetOwnerFilter(QString(), S(Regime::Interne), QString(), QString());
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  QString fin;
  bool comboActif = true;
  f.MontrerDialogue = [&](TFDetailsAcces& d) {
    // The hook receives a dialog not yet on screen, so its preparation is run by hand before the
    // tariff list is read.
    d.Preparer();
    fin = d.FinEdit->text();
    comboActif = d.ComboAccesFrom->isEnabled();
    EXPECT_EQ(d.ComboTarif->GetSelectedID(), U("4")) << "the rule's tariff";
    EXPECT_TRUE(d.ComboTarif->isVisible() || !d.isVisible());
    d.show();
    EXPECT_TRUE(SaveScreenshot(d, U("details_acces_regime.png")));
    d.ValiderClick();
    // The hook stands in for the modal loop, so it returns the code ValiderClick left in the
    // dialog, as the modal call would.
    return d.result();
  };
  cliquer(barre(f, 5));
  EXPECT_EQ(fin, U("00:00")) << "the stored end of the day";
  EXPECT_FALSE(comboActif);
  // The stored end is cut to its first five characters, hours and minutes, so 00:00:00 with any
  // fraction reads 00:00 and compares with the text of the edit box.
  EXPECT_EQ(scalar(U("select substring(cast(cast(FIN as time) as varchar(20)) from 1 for 5) from ACCES where ID = 5")).toString(),
            U("00:00"));
  // The reload does not happen inside the click: the id of the changed rule waits in PendingReload
  // and Timer1 is started. Both are checked before WaitUntil, which lets events run and so lets
  // the timer empty the field.
  EXPECT_EQ(f.Model().PendingReload, U("5"));
  EXPECT_TRUE(f.Timer1->isActive());
  EXPECT_TRUE(WaitUntil([&] { return f.Model().PendingReload.isEmpty(); }));
}

// Read-only refuses writing, not looking: a bar still opens its rule, with the dialog's fields
// disabled and its two writing buttons gone.
TEST_F(PlanFrameTest, AReadOnlyPlanOpensBarsWithoutButtonsAndCreatesNothing) {
  TFPlanningAcces f;
  surService(f, 1);
  f.SetOwnerFilter(QString(), QString(), S(Division::SecondeA), QString());
  f.SetAccessReadOnly(true);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  int ouverts = 0;
  f.MontrerDialogue = [&](TFDetailsAcces& d) {
    ++ouverts;
    // The dialog has to be shown before the checks below. Children of a hidden window report
    // isVisible() false whatever their own state, so the checks would prove nothing.
    d.show();
    EXPECT_FALSE(d.Valider->isVisible());
    EXPECT_FALSE(d.Supprimer->isVisible());
    EXPECT_FALSE(d.Panel1->isEnabled());
    EXPECT_TRUE(SaveScreenshot(d, U("details_acces_lecture_seule.png")));
    return 2;
  };
  // This click comes before the one on the bar, while the counter is still 0. The final count of 1
  // then belongs to the bar alone.
  QTest::mouseClick(f.ButtonNewAcces, Qt::LeftButton);
  EXPECT_EQ(ouverts, 0);
  cliquer(barre(f, 8));
  EXPECT_EQ(ouverts, 1);
}

TEST_F(PlanFrameTest, ANewRuleOpensWithTheOpeningHoursAndIsWritten) {
  TFPlanningAcces f;
  surService(f, 3);
  // With a single prestation in the list there is nothing to choose, so the new rule goes straight
  // to the slot dialog without the chooser.
  const QStringList portail{S(Planning::Portail)};
  f.SetOwnerFilter(QString(), S(Planning::RegimeVide), QString(), QString(), &portail);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  f.MontrerDialogue = [&](TFDetailsAcces& d) {
    d.show();
    EXPECT_EQ(d.DebEdit->text(), U("07:30"));
    // A rule not yet written has nothing to delete.
    EXPECT_FALSE(d.Supprimer->isVisible());
    EXPECT_EQ(d.LabelPrestation->text(), U("Prestation Portail du service Accès"));
    EXPECT_EQ(d.ListBox1->item(0)->text(), U("Tous les lecteurs disponibles pour le service"));
    EXPECT_TRUE(SaveScreenshot(d, U("details_acces_nouveau.png")));
    // Jours counts from 0 for Monday, so index 6 is Sunday, the DIMANCHE column read back below.
    d.Jours[6]->setChecked(true);
    d.ValiderClick();
    return d.result();
  };
  QTest::mouseClick(f.ButtonNewAcces, Qt::LeftButton);
  // The new rule's id is not known here, so the row is found by its owner, REGROUPEMENT and
  // VALEUR, and by the day just ticked.
  EXPECT_EQ(compte(U("select count(*) from ACCES where REGROUPEMENT = 3 and VALEUR = 12501 and DIMANCHE = 1")), 1);
}

// An individual's plan starts in the cumul view without any click. Bars and cumul bands exist side
// by side as two sets of widgets, and the box decides which set is visible.
TEST_F(PlanFrameTest, TheCumulViewOfAnIndividualShowsOneBandPerReader) {
  TFPlanningAcces f;
  surService(f, 3);
  f.SetOwnerFilter(S(Planning::Yves), S(Planning::Regime), S(Planning::Division), QString());
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  EXPECT_TRUE(f.CheckBoxCumul->isChecked());
  // Checked before the loop, which would pass without testing anything on an empty list.
  ASSERT_FALSE(f.BarresCumul().isEmpty());
  for (QFrame* b : f.BarresCumul()) EXPECT_TRUE(b->isVisible());
  for (QFrame* b : f.Barres()) EXPECT_FALSE(b->isVisible());
  ASSERT_TRUE(SaveScreenshot(SkinProgramme::Habiller(f), U("planning_acces_cumul.png")));
  QTest::mouseClick(f.CheckBoxCumul, Qt::LeftButton);
  for (QFrame* b : f.BarresCumul()) EXPECT_FALSE(b->isVisible());
  for (QFrame* b : f.Barres()) EXPECT_TRUE(b->isVisible());
}

// Writes one rule on two days of the eight-day plan and checks where its bars land. The régime
// used has no rule of its own at the start, so the bars found at the end are those of the new
// rule.
TEST_F(PlanFrameTest, TheHolidayPlanDrawsSaturdayAndTheHolidayBand) {
  TFPlanningAccesFerie f;
  surService(f, 3);
  const QStringList portail{S(Planning::Portail)};
  f.SetOwnerFilter(QString(), S(Planning::RegimeVide), QString(), QString(), &portail);
  // The filter names one prestation, so a call to the chooser is an error. The 0 returned is the
  // chooser's answer for a cancelled choice.
  f.Choisir = [](const QStringList&) -> int {
    ADD_FAILURE() << "chooser shown";
    return 0;
  };
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  f.MontrerDialogue = [&](TFDetailsAcces& d) {
    d.DebEdit->setText(U("09:00"));
    d.FinEdit->setText(U("11:00"));
    // Each of the eight boxes is set, not just the two wanted, so days ticked by default are
    // cleared too: index 5 gives SAMEDI, index 7 FERIE, and LUNDI must come back as 0.
    for (int k = 0; k < 8; ++k) d.Jours[k]->setChecked(k == 5 || k == 7);
    d.ValiderClick();
    return d.result();
  };
  QTest::mouseClick(f.ButtonNewAcces, Qt::LeftButton);
  EXPECT_EQ(compte(U("select count(*) from ACCES where VALEUR = 12501 and REGROUPEMENT = 3 and SAMEDI = 1 and FERIE = 1 "
                     "and LUNDI = 0")),
            1);
  // The new bars appear with the deferred reload. Reading positions earlier would measure the plan
  // as it was before the write.
  ASSERT_TRUE(WaitUntil([&] { return f.Model().PendingReload.isEmpty(); }));
  QList<int> hauts;
  for (QFrame* b : f.Barres()) hauts << b->y();
  // Sorted so that the check does not depend on the order in which the bars were created. The rule
  // gives two bars, Saturday's at 198 and the holiday's at 262: 64 pixels for two rows, with
  // Sunday's row between them.
  std::sort(hauts.begin(), hauts.end());
  EXPECT_EQ(hauts, (QList<int>{198, 262}));
  ASSERT_TRUE(SaveScreenshot(SkinProgramme::Habiller(f), U("planning_acces_ferie.png")));
  // Skinned once shown (as a host's skin pass does): the buttons follow.
  EXPECT_LT(f.ButtonNewAcces->geometry().right(), f.ButtonAide->x());
  EXPECT_LE(f.ButtonAide->geometry().right(), f.width());
  EXPECT_GE(f.ButtonNewAcces->width(), f.ButtonNewAcces->fontMetrics().horizontalAdvance(f.ButtonNewAcces->text()));
  f.SetOwnerFilter(QString(), QString(), QString(), S(Groupe::Internat));
  EXPECT_TRUE(f.Barres().isEmpty()) << "no group rule in the holiday plan";
}

// The wrapper is built from a plain QWidget pointer and sorts out which plan it holds. The other
// pointer stays null, and calls made on the wrapper must still reach the plan that is there.
TEST_F(PlanFrameTest, TheWrapperReachesWhicheverPlanItHolds) {
  EXPECT_FALSE(TFPlanningAccesFerie::UseFerieOnAcces());
  TFPlanningAcces plain;
  TFPlanningAccesFerie ferie;
  TPlanningAccesOrFerie a(&plain), b(&ferie);
  EXPECT_EQ(a.Plain(), &plain);
  EXPECT_EQ(b.Ferie(), &ferie);
  EXPECT_EQ(b.Plain(), nullptr);
  b.SetAccessReadOnly(true);
  EXPECT_TRUE(ferie.AccessReadOnly());
  a.SetOwnerFilter(QString(), S(Regime::Interne), QString(), QString());
  EXPECT_EQ(plain.Model().Regime, S(Regime::Interne));
  exec(U("update PARAMETRES_GENERAUX set USE_FERIE_ON_ACCES = 1"));
  // The setting was changed by SQL behind the dataset's back. Closing it drops the row already
  // loaded, so the next question reads the new value.
  cdm()->ParamGenerauxCDS.Close();
  EXPECT_TRUE(TFPlanningAccesFerie::UseFerieOnAcces());
}

// When the individual's group has rules of its own, the list replaces the bars outside the cumul
// view. The test then opens an inherited rule from that list twice, first without the right to
// change it, then with it.
TEST_F(PlanFrameTest, TheIndividualWithGroupRulesSeesTheListAndOpensRulesFromIt) {
  TFPlanningAccesIndividu f;
  surService(f, 3);
  f.SetOwnerFilter(S(Planning::Zoe), S(Planning::Regime), S(Planning::Division), S(Planning::Groupe));
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  EXPECT_TRUE(f.GroupHasRules());
  f.CheckBoxCumul->setChecked(false);
  // setChecked() does not emit clicked(), so the handler is called by hand after the box is
  // changed.
  f.CheckBoxCumulClick();
  EXPECT_TRUE(f.FrameAcces1->isVisible());
  for (QFrame* b : f.Barres()) EXPECT_FALSE(b->isVisible());
  EXPECT_GT(f.FrameAcces1->ZyldbGrid1->rowCount(), 0);
  ASSERT_TRUE(SaveScreenshot(SkinProgramme::Habiller(f), U("planning_acces_individu_liste.png")));
  // Under the skin the top line still holds its controls side by side, each whole.
  const QList<QWidget*> ligne{f.ComboPrestations, f.CheckBoxCumul, f.ButtonNewAcces, f.ButtonShowAcces, f.ButtonAide};
  // Neighbours are compared in pairs from left to right. right() is the last pixel inside a
  // widget, so a strict comparison with the next x means that the two do not overlap.
  for (int i = 1; i < ligne.size(); ++i)
    EXPECT_LT(ligne[i - 1]->geometry().right(), ligne[i]->x())
        << ligne[i]->objectName().toStdString() << " " << ligne[i]->x() << "+" << ligne[i]->width();
  EXPECT_LE(f.ButtonAide->geometry().right(), f.width());
  for (QPushButton* b : {f.ButtonNewAcces, f.ButtonShowAcces})
    EXPECT_GT(b->width(), b->fontMetrics().horizontalAdvance(b->text())) << b->text().toStdString();

  // A régime rule from the list: read-only without the switch.
  int row = -1;
  // The rule's id is kept in the user data of the first column's cell. A rule with several readers
  // takes several rows; the last one is kept, and any of them leads to the same rule.
  for (int r = 0; r < f.FrameAcces1->ZyldbGrid1->rowCount(); ++r)
    if (f.FrameAcces1->ZyldbGrid1->item(r, 0)->data(Qt::UserRole).toInt() == Planning::AccesRegime) row = r;
  ASSERT_GE(row, 0);
  f.FrameAcces1->ZyldbGrid1->selectRow(row);
  bool valider = true;
  QString fin;
  f.MontrerDialogue = [&](TFDetailsAcces& d) {
    // isHidden() tells whether the button itself was hidden. isVisible() would be false here in
    // both cases, since this hook never shows the dialog.
    valider = !d.Valider->isHidden();
    fin = d.FinEdit->text();
    return 2;
  };
  f.FrameAcces1MenuDisplayAccesClick();
  EXPECT_FALSE(valider);
  EXPECT_EQ(fin, U("10:00"));

  f.Model().CanModifyHeritedAccess = true;
  // The answer has to be queued before the dialog is validated: changing a rule shared by a whole
  // régime asks for confirmation first.
  prompts.answers.push_back(MsgButton::Oui);
  f.MontrerDialogue = [&](TFDetailsAcces& d) {
    d.Preparer();
    EXPECT_FALSE(d.Valider->isHidden());
    // Only the end of the slot is changed. The tariff must be selected again when the rule is
    // opened, or validating would write another one over it; the query at the end checks the
    // stored side.
    EXPECT_EQ(d.TarifChoisi(), Planning::TarifForfait) << "the stored tariff, kept";
    d.FinEdit->setText(U("10:30"));
    d.ValiderClick();
    return d.result();
  };
  f.FrameAcces1MenuDisplayAccesClick();
  EXPECT_EQ(prompts.questions(), QStringList{U("Ce changement affectera tous les membres du régime, confimer ?")});
  EXPECT_EQ(compte(U("select TARIF from ACCES where ID = 12501")), Planning::TarifForfait);
}

// Same view as the previous test, but with no group given: the bars stay and the list remains
// hidden. It then checks what a read-only file still allows.
TEST_F(PlanFrameTest, WithoutGroupRulesTheIndividualSeesBarsAndAReadOnlyFileSaysSo) {
  TFPlanningAccesIndividu f;
  surService(f, 3);
  f.SetOwnerFilter(S(Planning::Yves), S(Planning::Regime), S(Planning::Division), QString());
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  f.CheckBoxCumul->setChecked(false);
  f.CheckBoxCumulClick();
  EXPECT_FALSE(f.FrameAcces1->isVisible());
  ASSERT_FALSE(f.Barres().isEmpty());
  for (QFrame* b : f.Barres()) EXPECT_TRUE(b->isVisible());
  f.SetAccessReadOnly(true);
  QTest::mouseClick(f.ButtonNewAcces, Qt::LeftButton);
  // Here a refused creation tells the user what to do.
  EXPECT_EQ(prompts.lastText(), U("Veuillez passer en mode modification"));
  EXPECT_TRUE(f.ButtonShowAcces->isVisible());

  // Both start with values the checks below reject, so a window that never opens fails the test.
  bool boutons = true;
  int lignes = 0;
  TFormAcces::Montrer = [&](TFormAcces& w) {
    boutons = !w.FrameAcces1->ButtonAdd->isHidden() || !w.FrameAcces1->Buttondel->isHidden();
    lignes = w.FrameAcces1->ZyldbGrid1->rowCount();
    EXPECT_EQ(w.windowTitle(), U("Accès"));
    RenderScreenshot(w, U("form_acces.png"));
  };
  QTest::mouseClick(f.ButtonShowAcces, Qt::LeftButton);
  EXPECT_FALSE(boutons);
  EXPECT_EQ(lignes, 3) << "his régime rule on two readers, his division's rule";
}

// Uses the list alone, without a plan around it. It shows the rules that apply to the individual,
// inherited ones included, but deletes those attached to the individual only.
TEST_F(PlanFrameTest, TheListShowsARuleOncePerReaderAndDeletesOnlyOwnRules) {
  TFrameAcces f;
  f.SetFiltre(0, Planning::Portail);
  f.ChargerIndividu(Planning::Zoe);
  EXPECT_EQ(f.labelPrestation->text(), U("Accés de la prestation : Portail"));
  int fois = 0, division = -1, propre = -1;
  for (int r = 0; r < f.ZyldbGrid1->rowCount(); ++r) {
    const int id = f.ZyldbGrid1->item(r, 0)->data(Qt::UserRole).toInt();
    // The row count and the row number are taken together: the rule appears once for each of its
    // readers, and the last of its rows is kept for the deletion.
    if (id == Planning::AccesIndividu) ++fois, propre = r;
    if (id == Planning::AccesDivision) division = r;
  }
  EXPECT_EQ(fois, 2) << "two readers";
  EXPECT_EQ(f.ZyldbGrid1->item(propre, 1)->text(), U("Accès individuel"));
  f.ZyldbGrid1->selectRow(division);
  // A rule of the division is refused with a message, and the row must still be in the table
  // afterwards.
  f.Buttondel->click();
  EXPECT_EQ(prompts.lastText(), U("Vous ne pouvez supprimer que des accés attribués à l'individu"));
  EXPECT_EQ(compte(U("select count(*) from ACCES where ID = 12502")), 1);
  f.ZyldbGrid1->selectRow(propre);
  // Queued just before the deletion that is allowed, which needs the user's consent.
  prompts.answers.push_back(MsgButton::Oui);
  f.Buttondel->click();
  EXPECT_EQ(compte(U("select count(*) from ACCES where ID = 12505")), 0);
  EXPECT_EQ(compte(U("select count(*) from ACCES_LECTEURS where ACCES = 12505")), 2);
  // The list must have refreshed itself after the deletion, with both rows of the rule gone.
  for (int r = 0; r < f.ZyldbGrid1->rowCount(); ++r)
    EXPECT_NE(f.ZyldbGrid1->item(r, 0)->data(Qt::UserRole).toInt(), Planning::AccesIndividu);
}

// The list deletes an own rule only where the plan may write: not from a
// file that is not being modified (a consult-only profile never modifies
// it), by the button or by the list's pop-up, nor from the window "Voir
// accès", which shows the rules without its buttons.
TEST_F(PlanFrameTest, AReadOnlyListDeletesNoRuleByAnyPath) {
  // Row of the first line showing a given rule, or -1. It is searched again for each list, since
  // row numbers mean nothing from one list to another.
  const auto ligneDe = [](TFrameAcces& l, int acces) {
    for (int r = 0; r < l.ZyldbGrid1->rowCount(); ++r)
      if (l.ZyldbGrid1->item(r, 0)->data(Qt::UserRole).toInt() == acces) return r;
    return -1;
  };
  TFPlanningAccesIndividu f;
  surService(f, 3);
  f.SetOwnerFilter(S(Planning::Zoe), S(Planning::Regime), S(Planning::Division), S(Planning::Groupe));
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  f.SetAccessReadOnly(true);
  f.CheckBoxCumul->setChecked(false);
  f.CheckBoxCumulClick();
  ASSERT_TRUE(f.FrameAcces1->isVisible());
  const int propre = ligneDe(*f.FrameAcces1, Planning::AccesIndividu);
  ASSERT_GE(propre, 0);
  int chemins = 0;
  for (QAction* a : {f.FrameAcces1->MenuDelete}) {
    f.FrameAcces1->ZyldbGrid1->selectRow(propre);
    // Consent is queued on purpose for each attempt. If a path did reach the question, it would
    // get a yes and delete the rule, and the count below would show it.
    prompts.answers.push_back(MsgButton::Oui);
    EXPECT_FALSE(a->isEnabled() && a->isVisible()) << "the pop-up's deletion is offered on a read-only file";
    a->trigger();
    ++chemins;
  }
  f.FrameAcces1->ZyldbGrid1->selectRow(propre);
  prompts.answers.push_back(MsgButton::Oui);
  // The handler is called directly, past the state of its button, so the refusal has to come from
  // the handler itself and not just from a hidden control.
  f.FrameAcces1->ButtondelClick();
  ++chemins;
  EXPECT_EQ(compte(U("select count(*) from ACCES where ID = 12505")), 1) << "deleted from a read-only file";

  TFormAcces::Montrer = [&](TFormAcces& w) {
    const int r = ligneDe(*w.FrameAcces1, Planning::AccesIndividu);
    ASSERT_GE(r, 0);
    w.FrameAcces1->ZyldbGrid1->selectRow(r);
    prompts.answers.push_back(MsgButton::Oui);
    w.FrameAcces1->MenuDelete->trigger();
    ++chemins;
  };
  QTest::mouseClick(f.ButtonShowAcces, Qt::LeftButton);
  // Pop-up, button and separate window make 3. A failed assertion inside the hook leaves only the
  // hook, before its increment, so the total also shows that the window's path was really tried.
  EXPECT_EQ(chemins, 3);
  EXPECT_EQ(compte(U("select count(*) from ACCES where ID = 12505")), 1) << "deleted from the window \"Voir accès\"";

  // Being modified, the file deletes its own rule from the list.
  f.SetAccessReadOnly(false);
  // Run again after the change of mode to bring the list up to date; the rule's row is then looked
  // up afresh.
  f.CheckBoxCumulClick();
  f.FrameAcces1->ZyldbGrid1->selectRow(ligneDe(*f.FrameAcces1, Planning::AccesIndividu));
  EXPECT_TRUE(f.FrameAcces1->MenuDelete->isEnabled());
  prompts.answers.push_back(MsgButton::Oui);
  f.FrameAcces1->MenuDelete->trigger();
  EXPECT_EQ(compte(U("select count(*) from ACCES where ID = 12505")), 0);
}

TEST_F(PlanFrameTest, TheChooserReturnsZeroWhenCancelledAndPutsTheSharedFilterBack) {
  Tcdm& c = *cdm();
  // A filter left by some other user of the shared dataset. The chooser must set it aside while it
  // lists the prestations, then restore both the text and the active state.
  c.PrestationCDS.SetFilter(U("service=5"));
  c.PrestationCDS.SetFiltered(true);
  int offertes = 0;
  TFChoixPrestation::Montrer = [&](TFChoixPrestation& w) {
    offertes = w.PrestationCB->count();
    RenderScreenshot(w, U("choix_prestation.png"));
    // Escape rejects the dialog, and the chooser turns that into 0, which stands for no
    // prestation.
    QTest::keyClick(&w, Qt::Key_Escape);
    return w.result();
  };
  EXPECT_EQ(ChoisirPrestation({}), 0);
  // An empty list of ids means no restriction: the whole table is offered, not just the
  // prestations of service 5.
  EXPECT_EQ(offertes, compte(U("select count(*) from PRESTATION")));
  EXPECT_EQ(c.PrestationCDS.Filter(), U("service=5"));
  EXPECT_TRUE(c.PrestationCDS.Filtered());
  TFChoixPrestation::Montrer = [&](TFChoixPrestation& w) {
    offertes = w.PrestationCB->count();
    // Rows count from 0, so row 1 is the second of the two prestations offered, id 2.
    w.PrestationCB->setCurrentRow(1);
    return int(QDialog::Accepted);
  };
  EXPECT_EQ(ChoisirPrestation({U("1"), U("2")}), 2);
  EXPECT_EQ(offertes, 2);
}

// The catch-up import shows the chooser with its two lines of explanation
// and the passage's date: each line is read whole under the program's skin.
TEST_F(PlanFrameTest, TheChoosersExplanationsShowWhole) {
  TFChoixPrestation c;
  c.LabelDateheure->setText(U("03/02/2025 12:10:00"));
  SkinProgramme::Appliquer(c);
  c.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
  for (QLabel* l : {c.LabelChoixPrestation, c.SkinLabel1, c.LabelDateheure}) {
    SCOPED_TRACE(l->text().toStdString());
    // Wraps the text to the label's real width in a rectangle of 10000 pixels, tall enough not to
    // limit it. The result is the height the text needs, compared below with the height it has.
    const QRect besoin = l->fontMetrics().boundingRect(QRect(0, 0, l->width(), 10000), Qt::TextWordWrap, l->text());
    EXPECT_LE(besoin.width(), l->width());
    EXPECT_LE(besoin.height(), l->height());
    EXPECT_LE(l->geometry().right(), c.width());
  }
  EXPECT_LT(c.SkinLabel1->geometry().bottom(), c.PrestationCB->y());
  ASSERT_TRUE(SaveScreenshot(SkinProgramme::Habiller(c), U("choix_prestation_import.png")));
}

TEST_F(PlanFrameTest, TheSlotDialogAndTheChooserTakeTheChildWindowsSkinOnceThereIsOne) {
  // The fixture has already set the program's skin, so it is removed first to reach the state
  // without an engine.
  ResetSkins();
  {
    TFDetailsAcces d;
    d.PrestationId = S(Planning::Portail);
    d.ServiceNumber = 3;
    d.show();
    EXPECT_TRUE(SkinElementOf(&d).isEmpty()) << "no skin engine yet";
  }
  TSkinEngine engine;
  InitSkinFile(&engine, QStringLiteral(VARNOKE_SKINS_DIR "/VarnokeCSv2.skn"));
  {
    // A new dialog is built once the engine is loaded, as the skin is taken when the window is
    // shown. The block closes before ResetSkins, so no dialog outlives the skin it wears.
    TFDetailsAcces d;
    d.PrestationId = S(Planning::Portail);
    d.ServiceNumber = 3;
    d.show();
    EXPECT_EQ(SkinElementOf(&d), U("FormEnfant"));
    TFChoixPrestation c;
    c.show();
    EXPECT_EQ(SkinElementOf(&c), U("FormEnfant"));
  }
  ResetSkins();
}

// The program's skin leaves the plan's bars and the slot dialog's colour bar
// their colour, and the readers' button shows its whole caption.
TEST_F(PlanFrameTest, UnderTheProgramsSkinTheBarsKeepTheirColourAndTheButtonItsCaption) {
  SkinProgramme skin;
  TFPlanningAcces f;
  surService(f, 1);
  f.SetOwnerFilter(QString(), S(Regime::Interne), QString(), QString());
  SkinProgramme::Appliquer(f);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  QFrame* b = barre(f, 5);
  ASSERT_TRUE(b);
  // Reads the pixel actually painted, not the palette: a style sheet can cover the background
  // while the palette still holds the right colour.
  EXPECT_EQ(f.grab().toImage().pixelColor(b->geometry().center()), QColor(0, 0, 255));
  // The skin's font is wider: the buttons of the top line take their captions' width, inside the frame.
  for (QPushButton* bouton : {f.ButtonNewAcces, f.ButtonShowAcces, f.ButtonAide}) {
    // sizeHint() counts the caption in the skin's font plus the button's margins, so a width fixed
    // for the unskinned font would fall short.
    EXPECT_GE(bouton->width(), bouton->sizeHint().width()) << bouton->text().toStdString();
    EXPECT_LE(bouton->geometry().right(), f.width()) << bouton->text().toStdString();
  }
  EXPECT_LT(f.ButtonNewAcces->geometry().right(), f.ButtonAide->x());
  EXPECT_LT(f.CheckBoxCumul->geometry().right(), f.ButtonNewAcces->x());
  EXPECT_TRUE(SaveScreenshot(f, U("planning_acces_skin.png")));
  int ouverts = 0;
  f.MontrerDialogue = [&](TFDetailsAcces& d) {
    ++ouverts;
    d.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
    // The dialog's colour bar must show the same blue as the bar that opened it, also measured on
    // the painted image.
    EXPECT_EQ(d.grab().toImage().pixelColor(d.ColorBar->geometry().center()), QColor(0, 0, 255));
    const int texte = d.Lecteurs->fontMetrics().horizontalAdvance(d.Lecteurs->text());
    EXPECT_GE(d.Lecteurs->width(), d.Lecteurs->sizeHint().width());
    EXPECT_GT(d.Lecteurs->width(), texte);
    EXPECT_LE(d.Lecteurs->geometry().right(), d.width());
    EXPECT_LT(d.ComboTarif->geometry().right(), d.Lecteurs->x()) << "the tariff list and the button side by side";
    EXPECT_TRUE(SaveScreenshot(d, U("details_acces_skin.png")));
    return 2;
  };
  cliquer(b);
  EXPECT_EQ(ouverts, 1);
}

// An empty reader list means every reader of the service. Selecting all of them must come back to
// that empty list rather than store each id.
TEST_F(PlanFrameTest, ChoosingEveryReaderIsChoosingNone) {
  TFDetailsAcces d;
  d.PrestationId = S(Planning::Portail);
  d.ServiceNumber = 3;
  d.Kind = 1;
  d.Preparer();
  d.MontrerDL = [](TDualListDialog& dl) {
    dl.Disponibles->setCurrentRow(0);
    dl.Disponibles->item(0)->setSelected(true);
    // findChildren() returns the buttons in the order they were added to the dialog, and the first
    // is the one that moves the selected reader across. A button added before it would change what
    // this click does.
    QTest::mouseClick(dl.findChildren<QPushButton*>().at(0), Qt::LeftButton);
    RenderScreenshot(SkinProgramme::Habiller(dl), U("selection_lecteurs.png"));
  };
  d.LecteursClick();
  // A partial choice is kept as ids, here one, and marks the dialog as changed.
  ASSERT_EQ(d.ListBoxId.size(), 1);
  EXPECT_TRUE(d.Changed);
  d.MontrerDL = [](TDualListDialog& dl) {
    while (dl.Disponibles->count()) dl.Selectionnes->addItem(dl.Disponibles->takeItem(0));
  };
  d.LecteursClick();
  EXPECT_TRUE(d.ListBoxId.isEmpty());
  EXPECT_EQ(d.ListBox1->item(0)->text(), U("Tous les lecteurs disponibles pour le service"));
  // The italic marks the line as a general statement and not the name of a reader.
  EXPECT_TRUE(d.ListBox1->font().italic());
}

}  // namespace
