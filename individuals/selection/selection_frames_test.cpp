// The selection frames and their windows under offscreen Qt.
#include "individuals/selection/selection_frames.h"
#include "individuals/recherche/recherche_forms.h"
#include "app/data/cdm_test_support.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/zyl_list_box.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_check_list_box_tree_view.h"
#include "platform/testing/screenshot.h"
#include "platform/data/field.h"
#include "platform/testing/test_support.h"
#include "reports/dm.h"
#include "reports/frame_list_box_division.h"
#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Helpers for checking a condition by the people it finds and not only by its text, so that a
// change in the SQL's wording can be told from a change in its meaning.
class SelectionFramesTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    creer();
  }
  // Reads the first column, so the query has to return the ID there. Sorting lets a test compare
  // lists without depending on the order the database returns rows in.
  static QList<int> ids(DataSet& ds) {
    QList<int> r;
    for (ds.First(); !ds.Eof(); ds.Next()) r << ds.Fields(0).AsInteger();
    std::sort(r.begin(), r.end());
    return r;
  }
  // Runs the condition as a real where clause, which also proves that it is valid SQL. It must not
  // be empty, or the statement would end at "where".
  QList<int> individus(const QString& condition) {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    ds.OpenSQL(U("select ID from INDIVIDU where ") + condition);
    return ids(ds);
  }
};

// Compared character by character, so the leading blank and the outer brackets count. The "is
// null" half is needed because in SQL a null division is never "not in" a list, and people without
// a division would be lost.
const QString kSansTempo = U(" (INDIVIDU.DIVISION is null or INDIVIDU.DIVISION not in (select id from DIVISION where "
                             "designation like 'TEMPO%'))");

// Follows the free clause through the window: absent at first, then a sixth tab, then part of
// GetSQLCondition but of neither the appended condition nor the lists' condition.
TEST_F(SelectionFramesTest, WindowWithTheFreeClauseShown) {
  TFormSelectIndivEtabDivRegime f(nullptr, true);
  EXPECT_EQ(f.windowTitle(), U("Sélection d'individus"));
  QTabWidget* pages = f.Frame->Pages;
  // Five, because the "Autres" page exists but is not yet a tab.
  ASSERT_EQ(pages->count(), 5);
  EXPECT_EQ(pages->tabText(0), U("Etablissements"));
  EXPECT_EQ(pages->tabText(4), U("Individu"));
  f.Frame->AfficherClauseSQL(U("INDIVIDU.SEXE = 1"));
  ASSERT_EQ(pages->count(), 6);
  EXPECT_EQ(pages->tabText(5), U("Autres"));
  f.Frame->EditClauseSQL->setPlainText(U("INDIVIDU.SEXE = 2"));
  // No list restricts anything here, so the clause comes back alone, without brackets or "and".
  EXPECT_EQ(f.GetSQLCondition(false), U("INDIVIDU.SEXE = 2"));
  // The free clause stays out of the appended condition.
  QString where;
  f.Frame->AppendSQLCondition(where);
  EXPECT_TRUE(where.isEmpty());
  // So does it of the frame's lists, whatever the edit holds.
  QString listes;
  f.Frame->GetConditionListes(listes);
  EXPECT_TRUE(listes.isEmpty());
  f.Frame->Selection().Individus.Items().Add(U("5"), U("BERNARD Emma 1005"));
  f.Frame->GetConditionListes(listes);
  // One pick is enough to restrict: the condition made from ID 5 finds that single person, and the
  // free clause still in the edit adds nothing to it.
  EXPECT_EQ(individus(listes), QList<int>{Ecole::Individu::BernardEmma});
  // Drops the pick so that the remaining steps start again from an unrestricted selection.
  f.Frame->Selection().Individus.Items().Clear();
  pages->setCurrentIndex(5);
  f.resize(520, 420);
  f.show();
  RenderScreenshot(f, U("individuals_selection_autres.png"));
  // The button works on the current page, so the regimes tab, index 2, has to be in front before
  // the click.
  pages->setCurrentIndex(2);
  f.Frame->BtnRienSelectionner->click();
  EXPECT_TRUE(f.Frame->Selection().Regimes.Items().IsNoneChecked());
  RenderScreenshot(f, U("individuals_selection_regimes.png"));
  f.close();
}

// Opens the same dialog three times: cancelled after a change, accepted with nothing ticked, and
// accepted with one row unticked. Only the last leaves a restriction.
TEST_F(SelectionFramesTest, FormSelectionAnnulerRestoresAndValiderOnNoneChecksAll) {
  TFrameSelect frame;
  frame.Initialiser(cdm()->RegimeCDS, U("INDIVIDU.regime"), U("Régimes"));
  TZylDatasetCheckListBox* liste = frame.Dialogue()->GetCheckListBox();
  ModalScript script;
  // The step is queued before Selectionner, which blocks until the dialog closes; queued
  // afterwards it would never get its turn.
  script.then("TFormSelection", [](QWidget* w) {
    auto* d = static_cast<TFormSelection*>(w);
    d->GetCheckListBox()->Items().SetChecked(1, false);
    d->BtnAnnuler->click();
  });
  frame.Selectionner();
  EXPECT_TRUE(liste->IsAllChecked());
  // The trailing blanks are part of the text that LibelleEtat returns.
  EXPECT_EQ(frame.LabelEtat->text(), U("Tous    "));
  script.then("TFormSelection", [](QWidget* w) {
    auto* d = static_cast<TFormSelection*>(w);
    d->BtnRien->click();
    d->BtnValider->click();
  });
  frame.Selectionner();
  // "Ne rien sélectionner" followed by "Valider" comes back as everything ticked, so the frame
  // shows no restriction.
  EXPECT_TRUE(liste->IsAllChecked());
  EXPECT_EQ(frame.LabelEtat->text(), U("Tous    "));
  script.then("TFormSelection", [](QWidget* w) {
    auto* d = static_cast<TFormSelection*>(w);
    d->GetCheckListBox()->Items().SetChecked(1, false);
    RenderScreenshot(*d, U("individuals_form_selection.png"));
    d->BtnValider->click();
  });
  frame.Selectionner();
  // Shows that each of the three queued steps met its dialog; without it a dialog that never
  // opened could go unnoticed.
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(frame.LabelEtat->text(), U("Sélection >"));
  EXPECT_TRUE(frame.LabelEtat->font().bold());
  QString where = U("a=1");
  frame.AppendSQLCondition(where);
  // Two blanks follow AND: one from the joining word, one that begins the list's own condition.
  EXPECT_TRUE(where.startsWith(U("a=1 AND  (INDIVIDU.regime"))) << where.toStdString();
}

// If the second request kept the ticks again, it would keep them with row 1 already off, and
// "Annuler" would restore that instead of the full list.
TEST_F(SelectionFramesTest, FormSelectionAskedAgainWhileShownKeepsItsAnnuler) {
  TFrameSelect frame;
  frame.Initialiser(cdm()->RegimeCDS, U("INDIVIDU.regime"), U("Régimes"));
  TZylDatasetCheckListBox* liste = frame.Dialogue()->GetCheckListBox();
  ASSERT_TRUE(liste->IsAllChecked());
  bool resteAffichee = false;
  ModalScript script;
  script.then("TFormSelection", [&](QWidget* w) {
    auto* d = static_cast<TFormSelection*>(w);
    d->GetCheckListBox()->Items().SetChecked(1, false);
    // The frame's button reached while its dialog shows.
    frame.BtnSelectionner->click();
    // Noted before "Annuler" hides the dialog, and checked after the run, when the dialog is
    // closed in any case.
    resteAffichee = d->isVisible();
    d->BtnAnnuler->click();
  });
  frame.Selectionner();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_TRUE(resteAffichee);
  EXPECT_TRUE(liste->IsAllChecked());
  EXPECT_EQ(frame.LabelEtat->text(), U("Tous    "));
}

// The window holding the frames closed while the selection shows: the
// frame's run returns without touching what is gone.
TEST_F(SelectionFramesTest, FramesOutliveTheirWindowClosedWhileTheSelectionShows) {
  // Both classes are tried because each has its own Selectionner, with its own check after the
  // dialog.
  for (const bool etablissement : {false, true}) {
    SCOPED_TRACE(etablissement ? "establishments" : "regimes");
    auto* hote = new QWidget;
    TFrameSelect* frame = nullptr;
    if (etablissement) {
      auto* e = new TFrameSelectIndivEtab(hote);
      e->Initialiser();
      frame = e;
    } else {
      frame = new TFrameSelect(hote);
      frame->Initialiser(cdm()->RegimeCDS, U("INDIVIDU.regime"), U("Régimes"));
    }
    QPointer<TFrameSelect> vivant(frame);
    ModalScript script;
    script.then("TFormSelection", [&](QWidget* w) {
      static_cast<TFormSelection*>(w)->GetCheckListBox()->Items().SetChecked(0, false);
      // Deletes the frame and the very dialog this step was given, so it has to be the last
      // statement: w is no longer valid after it.
      delete hote;
    });
    // Goes through the button, so the click's own handling also has to survive the deletion of its
    // sender.
    frame->BtnSelectionner->click();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(vivant.isNull());
  }
}

// The window holding the individuals' frames closed while their search
// shows, then the search answered: nothing of the frames is touched, and
// the list the picked individuals go to is left as it was.
TEST_F(SelectionFramesTest, IndividualFramesOutliveTheirWindowClosedWhileTheSearchShows) {
  // Lives outside the host window, so it can still be read once the frames are gone. It starts
  // with one pick to show that nothing is added or lost.
  DatasetListBox individus;
  individus.Items().Add(U("7"), U("ROBERT Jade 1007"));
  for (const bool plusieurs : {true, false}) {
    SCOPED_TRACE(plusieurs ? "several individuals (+)" : "one individual (...)");
    auto* hote = new QWidget;
    QPushButton* bouton = nullptr;
    if (plusieurs) bouton = (new TSelectMultipleIndividuFrame(individus, hote))->BtnPlus;
    else bouton = (new TFrameSelectOneIndividuLittle(hote))->BtnChoisir;
    // The button's parent is the frame under test, so this pointer turns null when the frame is
    // deleted with its host.
    QPointer<QWidget> vivant(bouton->parentWidget());
    hote->show();
    ModalScript script;
    script.then("TFRechercheIndiv", [&](QWidget* w) {
      auto* f = static_cast<TFRechercheIndiv*>(w);
      // The host goes first and the search is answered afterwards. The search window is still used
      // below, so it must not be a child of the host.
      delete hote;
      if (plusieurs) {
        // A second person is added to the search's list. If Plus copied it back despite the
        // deleted frame, the final check would find 6 beside 7.
        f->ListBoxIndividus->Items().Add(U("6"), U("PETIT Hugo 1006"));
        f->BtnValider->click();
      } else {
        f->BtnAnnuler->click();  // "Aucun": no individual
      }
    });
    bouton->click();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(vivant.isNull());
  }
  EXPECT_EQ(individus.Items().GetIDs(), QStringList{U("7")});
}

// Puts the three one-line frames in one window and checks their state before any click: nobody
// chosen, and no establishment condition.
TEST_F(SelectionFramesTest, HostWithTheThreeOneLineFrames) {
  QWidget hote;
  auto* l = new QVBoxLayout(&hote);
  auto* divisions = new TFrameSelect(&hote);
  divisions->Initialiser(cdm()->DivisionCDS, U("INDIVIDU.DIVISION"), U("Divisions"));
  auto* etab = new TFrameSelectIndivEtab(&hote);
  etab->Initialiser();
  auto* un = new TFrameSelectOneIndividuLittle(&hote);
  l->addWidget(divisions);
  l->addWidget(etab);
  l->addWidget(un);
  EXPECT_EQ(un->GetIndividuId(), 0);
  EXPECT_EQ(etab->LabelCaption->text(), U("Etablissement"));
  EXPECT_TRUE(etab->GetSQLCondition(false).isEmpty());
  hote.resize(420, 130);
  hote.show();
  RenderScreenshot(hote, U("individuals_selection_lignes.png"));
}

// Checks that the division page and the selection share one set of rules, and that hiding the
// TEMPO divisions changes the SQL without counting as a choice by the user.
TEST_F(SelectionFramesTest, DivisionPageIsTheReportsDivisionFrameWithItsTempoRule) {
  // Every report hides the TEMPO divisions.
  exec(U("update PARAM_APPLI set ROZA3 = 1, ETAT_NO_DISPLAY_TEMPO = 1"));
  // The parameter is changed and read again before the frame is built, because the division frame
  // loads its list in its constructor.
  dm->LireSansDivisionsTempo();
  ini->LookVersion = 1;
  TFrameSelectIndivListBoxEtabDivisionRegime f;
  ASSERT_EQ(f.Pages->widget(1), f.FrameDivisions);
  EXPECT_EQ(f.Pages->tabText(1), U("Divisions"));
  // Compares addresses, not contents: the selection has to use the frame's own rules, or ticks on
  // the page would not reach the SQL.
  EXPECT_EQ(&f.Selection().Divisions, &f.FrameDivisions->ListBox->Rules());
  EXPECT_EQ(f.FrameDivisions->ListBox->Items().IndexOfID(QString::number(Ecole::Division::Tempo)), -1);
  // Every list checked: only the TEMPO exclusion, which is no restriction of the user's.
  EXPECT_EQ(f.GetSQLCondition(false), kSansTempo);
  // True although the condition above is not empty, so an empty condition cannot serve as the test
  // for "everyone selected".
  EXPECT_TRUE(f.IsAllSelected());
  const QList<int> vus = ids(f.OuvrirSelection());
  EXPECT_FALSE(vus.contains(Ecole::Individu::MoreauArthur));
  EXPECT_TRUE(vus.contains(Ecole::Individu::SimonCamille));
  EXPECT_TRUE(vus.contains(Ecole::Recherche::VidalTom));

  f.Pages->setCurrentIndex(1);
  f.resize(560, 360);
  f.show();
  // The click below is aimed 4 pixels from the left edge, on the box itself, because a check box
  // does not react over the whole of its widget.
  QCheckBox* tempo = f.FrameDivisions->Checkbox_displayTempo;
  EXPECT_TRUE(tempo->isVisible());
  EXPECT_TRUE(f.FrameDivisions->ButtonETAT_NO_DISPLAY_TEMPO->isVisible());
  RenderScreenshot(f, U("individuals_selection_divisions.png"));
  // Ticked: the TEMPO division comes back and nothing is excluded.
  QTest::mouseClick(tempo, Qt::LeftButton, {}, QPoint(4, tempo->height() / 2));
  // With TEMPO shown and every row ticked there is nothing left to exclude, so the condition goes
  // from kSansTempo to empty.
  EXPECT_TRUE(f.GetSQLCondition(false).isEmpty());
  EXPECT_GE(f.FrameDivisions->ListBox->Items().IndexOfID(QString::number(Ecole::Division::Tempo)), 0);
  // The frame's buttons act on the division page.
  f.BtnRienSelectionner->click();
  EXPECT_TRUE(f.FrameDivisions->ListBox->IsNoneChecked());
  f.FrameDivisions->SetIDsCoches(U("1,2"));
  // The IDs were asked for as 1,2 but come out as 2,1: the SQL follows the order of the rows in
  // the list, not that of the request.
  EXPECT_EQ(f.GetSQLCondition(false), U(" (INDIVIDU.DIVISION in (2,1)) "));
  EXPECT_EQ(f.GetSelectionLabelLines(U("\r")), U("Divisions : \r---------------------\r1ERE B,2NDE A\r"));
  f.BtnToutSelectionner->click();
  // After "Tout sélectionner" the choice of two divisions is gone and the list restricts nothing
  // again.
  EXPECT_TRUE(f.FrameDivisions->EstToutOuRien());
}

// An unrestricted establishment list still gives a condition when the workstation shows only some
// establishments. The test compares that condition with the workstation's filter, then with the
// list's own once a row is unticked.
TEST_F(SelectionFramesTest, EstablishmentFrameOnTwoShownEstablishmentsWidensToTheirCommensals) {
  // An annex this workstation does not show, with a pupil and a commensal.
  exec(U("insert into ETABLISSEMENT (ID, DESIGNATION) values (151, 'Annexe')"));
  // The two people differ in status: 151 is the pupil and 152 the commensal, both in establishment
  // 151. That lets the checks below tell the commensal rule from the establishment rule.
  exec(U("insert into INDIVIDU (ID, NOM, PRENOM, MODELEBADGE, STATUT, ETABLISSEMENT, SEXE) "
         "values (151, 'NOEL', 'Eva', 0, 1, 151, 2)"));
  exec(U("insert into INDIVIDU (ID, NOM, PRENOM, MODELEBADGE, STATUT, ETABLISSEMENT, SEXE) "
         "values (152, 'NOEL', 'Marc', 0, 2, 151, 1)"));
  // Has to precede Initialiser, which loads the list; the annex is then missing from the IDs
  // checked below.
  selectionner(U("151"), true);
  TFrameSelectIndivEtab frame;
  frame.Initialiser();
  TZylDatasetCheckListBox* liste = frame.Dialogue()->GetCheckListBox();
  EXPECT_EQ(liste->GetIDs(), (QStringList{U("-1"), U("2"), U("1")}));
  EXPECT_EQ(liste->Fieldname(), U("INDIVIDU.ETABLISSEMENT"));
  EXPECT_EQ(frame.Dialogue()->windowTitle(), U("Etablissement"));

  // The list restricts nothing: the two establishments shown, and every commensal.
  const QString condition = frame.GetSQLCondition(false);
  EXPECT_EQ(condition, etab->GetFiltreEtabCommensaux(U("INDIVIDU.ETABLISSEMENT")));
  EXPECT_EQ(frame.GetSQLCondition(true), U(" and ") + condition);
  QList<int> vus = individus(condition);
  // The commensal of the hidden annex is found and its pupil is not, so the widening applies to
  // commensals only.
  EXPECT_TRUE(vus.contains(152));
  EXPECT_FALSE(vus.contains(151));
  EXPECT_TRUE(vus.contains(Ecole::Individu::MartinHugo));
  EXPECT_TRUE(vus.contains(Ecole::Individu::LaurentPaul));
  // Commensals not shown on this workstation: the annex's stays out.
  etab->AfficheCommensaux = false;
  // The frame is not initialised again: the condition is worked out at each call, so a changed
  // workstation setting takes effect at once.
  vus = individus(frame.GetSQLCondition(false));
  EXPECT_FALSE(vus.contains(152));
  EXPECT_TRUE(vus.contains(Ecole::Individu::MartinLea));

  // A list that restricts is taken as it is.
  ModalScript script;
  script.then("TFormSelection", [](QWidget* w) {
    auto* d = static_cast<TFormSelection*>(w);
    // The row is looked up by ID because its position depends on the list's order, where 2 comes
    // before 1.
    d->GetCheckListBox()->Items().SetChecked(d->GetCheckListBox()->Items().IndexOfID(U("2")), false);
    d->BtnValider->click();
  });
  frame.Selectionner();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(frame.LabelEtat->text(), U("Sélection"));
  // Once a row is unticked, the list's own condition is used unchanged and commensals of other
  // establishments are no longer added.
  EXPECT_EQ(frame.GetSQLCondition(false), liste->GetSQLCondition(false));
  QString where = U("a=1");
  frame.AppendSQLCondition(where);
  EXPECT_EQ(where, U("a=1 AND ") + liste->GetSQLCondition(false));
}

}  // namespace
