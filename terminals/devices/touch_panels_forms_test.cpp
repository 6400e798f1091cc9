// The touch-panel windows under offscreen Qt on a copy of the school and a
// photo database: what they show, what they write, and their pictures.
#include "admin/frame_lecteur_defaut.h"
#include "app/session/droits_actions.h"
#include "app/session/login_consultation_test_support.h"
#include "foundation/common/messages.h"
#include "foundation/common/user_settings.h"
#include "foundation/ui/check_list_items.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "individuals/selection/selection_frames.h"
#include "foundation/ui/zyl_db_grid.h"
#include "individuals/photos/photos_test_support.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_droits.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "platform/ui/db_edit.h"
#include "terminals/devices/touch_panel_commandes_form.h"
#include "terminals/devices/touch_panel_form.h"
#include "terminals/devices/touch_panel_list_form.h"
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// Shared base of the window tests. `ui` records the messages shown in `shown` and takes its
// replies to questions from `answers`, so a test queues its replies before the click that asks.
class TouchPanelsFormsTest : public PhotosDbTest {
protected:
  void SetUp() override {
    PhotosDbTest::SetUp();
    module();
    // Overwritten before each test so that none starts from an export folder left there by
    // another.
    EcrireRegistreProgramme(true, U("exportPhoto_Dir"), QString());
  }
  // A NULL also converts to 0 here, so tests that must tell NULL from 0 call scalar and isNull
  // instead.
  int entier(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toInt(); }
  RecordingUserInteraction ui;
};

TEST_F(TouchPanelsFormsTest, TheSettingsBoundAndTheDefaultReaderSavedOnClosing) {
  TTouchPanelForm f;
  EXPECT_TRUE(ui.shown.isEmpty());
  EXPECT_TRUE(f.PanelErreur->isHidden());
  EXPECT_FALSE(f.CheckTempo->isHidden());
  EXPECT_FALSE(f.BtnSelection->isHidden());
  EXPECT_EQ(f.LabelSelections->text(), QString());
  EXPECT_TRUE(f.CheckMessages->isChecked());
  EXPECT_FALSE(f.FrameLecteurDefaut->isHidden());
  // The default reader was made by the opening.
  EXPECT_EQ(scalar(U("select DESIGNATION from LECTEUR where ID = 0")).toString(), U("lecteur défaut"));

  // The box is checked in the database while the form is still open, because each posted setting
  // is written at once. The default reader below is checked only after the form closes with mrOk.
  f.CheckSansBadge->click();
  EXPECT_EQ(entier(U("select LIST_INDIVIDU_ADD_NO_BADGE from TOUCHPANEL_PARAMS")), 1);
  f.FrameLecteurDefaut->CheckSolde->click();
  RenderScreenshot(f, U("touch_panel_form.png"));
  f.SetModalResult(ModalResult::mrOk);
  EXPECT_EQ(entier(U("select DISPLAY_SOLDE from LECTEUR where ID = 0")), 1);
}

// A profile the "Utilitaires" menu is not shown to changes none of the
// panels' settings: the boxes, the alarm, the selection and the default
// reader are disabled, their actions refused (a key, a script), and closing
// writes nothing.
TEST_F(TouchPanelsFormsTest, AProfileWithoutTheToolsRightChangesNoSetting) {
  {
    // This opening runs before the restricted login, so the row with ID 0 already exists and its
    // DISPLAY_SOLDE can be compared before and after.
    TTouchPanelForm ouverture;  // the default reader, made by a first opening
  }
  Ecole::Droits::AjouterConsultation(*db);
  LoginConsultation consultation(*db);
  // Joins three settings into one string, so a single comparison covers them all. The coalesce is
  // needed because a NULL operand would make the whole concatenation NULL.
  const QString avant = scalar(U("select LIST_INDIVIDU_ADD_NO_BADGE || '|' || DISPLAY_MESSAGES || '|' || "
                                 "coalesce(LIST_INDIVIDU_WHERE, '') from TOUCHPANEL_PARAMS")).toString();
  const QVariant solde = scalar(U("select DISPLAY_SOLDE from LECTEUR where ID = 0"));
  {
    TTouchPanelForm f;
    for (QWidget* w : std::initializer_list<QWidget*>{f.CheckMessages, f.CheckPhotos, f.CheckSansBadge, f.CheckCommensaux,
                                                      f.BtnSelection, f.FrameLecteurDefaut})
      EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(f.EditAlarme->isReadOnly());
    // Qt ignores click() on a disabled box, so it is enabled by force to reach the check in the
    // action itself.
    f.CheckSansBadge->setEnabled(true);
    f.CheckSansBadge->click();
    EXPECT_EQ(ui.lastText(), MessageFonctionRefusee(FonctionOutils));
    ui.shown.clear();
    // The direct call is refused by an exception, unlike the box, which answers with a message.
    EXPECT_THROW(f.AppliquerSelection(U(" INDIVIDU.REGIME in (4) "), true), Error);
    // Forced open as well: the click may change the box on screen, but closing with mrOk must
    // leave DISPLAY_SOLDE as it was.
    f.FrameLecteurDefaut->setEnabled(true);
    f.FrameLecteurDefaut->CheckSolde->click();
    f.SetModalResult(ModalResult::mrOk);
  }
  EXPECT_EQ(scalar(U("select LIST_INDIVIDU_ADD_NO_BADGE || '|' || DISPLAY_MESSAGES || '|' || "
                     "coalesce(LIST_INDIVIDU_WHERE, '') from TOUCHPANEL_PARAMS")).toString(), avant);
  EXPECT_EQ(scalar(U("select DISPLAY_SOLDE from LECTEUR where ID = 0")), solde);
}

// The missing table makes TTouchPanelParams::Ouvrir return false. The form must then show the
// error in its own panel and not in a message, hence the empty `shown` at the end, while the
// default reader, kept in LECTEUR, is still saved.
TEST_F(TouchPanelsFormsTest, WithoutItsTableTheErrorPanelAndTheRestWorks) {
  exec(U("drop table TOUCHPANEL_PARAMS"));
  TTouchPanelForm f;
  EXPECT_FALSE(f.PanelErreur->isHidden());
  // Only the fixed start is compared, since the database's own error text follows the parenthesis.
  EXPECT_TRUE(f.PanelErreur->text().startsWith(U("La table TOUCHPANEL_PARAMS n'existe pas(")));
  EXPECT_TRUE(f.CheckMessages->isHidden());
  EXPECT_FALSE(f.FrameLecteurDefaut->isHidden());
  f.FrameLecteurDefaut->CheckSoldeEleves->click();
  f.SetModalResult(ModalResult::mrOk);
  EXPECT_EQ(entier(U("select DISPLAY_SOLDE_STUDENT from LECTEUR where ID = 0")), 1);
  EXPECT_TRUE(ui.shown.isEmpty());
}

// Passing true stores the text exactly, outer spaces included. Passing false stores NULL even
// though the text is not empty, as when all six regimes are listed.
TEST_F(TouchPanelsFormsTest, TheSelectionIsStoredShownAndNullWhenItRestrictsNothing) {
  {
    TTouchPanelForm f;
    f.AppliquerSelection(U(" INDIVIDU.REGIME in (4) "), true);
    EXPECT_EQ(f.LabelSelections->text(), U(" : des sélections ont été faites"));
  }
  EXPECT_EQ(scalar(U("select LIST_INDIVIDU_WHERE from TOUCHPANEL_PARAMS")).toString(), U(" INDIVIDU.REGIME in (4) "));
  // A second form, opened after the first is destroyed, proves that the selection is read back
  // from the table. Its label differs on opening from the one shown right after a selection is
  // applied.
  TTouchPanelForm f;
  EXPECT_EQ(f.LabelSelections->text(), U("sélections faites"));
  f.AppliquerSelection(U(" INDIVIDU.REGIME in (1,2,3,4,5,6) "), false);
  EXPECT_TRUE(scalar(U("select LIST_INDIVIDU_WHERE from TOUCHPANEL_PARAMS")).isNull());
  EXPECT_EQ(f.LabelSelections->text(), QString());
}

TEST_F(TouchPanelsFormsTest, TheDialogStartsFromTheStoredSelection) {
  TTouchPanelForm f;
  ModalScript script;
  // The step is queued before ChoisirSelection because that call blocks in the modal dialog; the
  // script acts on the dialog while it is open.
  script.then("TFormSelectIndivEtabDivRegime", [](QWidget* w) {
    auto* d = static_cast<TFormSelectIndivEtabDivRegime*>(w);
    CheckListItems& regimes = d->Frame->Selection().Regimes.Items();
    regimes.UnCheckAll();
    regimes.CheckID(Ecole::Regime::Interne);
    d->BtnValider->click();
  });
  f.ChoisirSelection();
  const QString stockee = scalar(U("select LIST_INDIVIDU_WHERE from TOUCHPANEL_PARAMS")).toString();
  EXPECT_TRUE(stockee.contains(QString::number(Ecole::Regime::Interne))) << stockee.toStdString();
  EXPECT_EQ(f.LabelSelections->text(), U(" : des sélections ont été faites"));
  // The second opening must show only the stored regime checked. Checking them all then removes
  // the restriction, which the test expects to find stored as NULL.
  script.then("TFormSelectIndivEtabDivRegime", [](QWidget* w) {
    auto* d = static_cast<TFormSelectIndivEtabDivRegime*>(w);
    const CheckListItems& regimes = d->Frame->Selection().Regimes.Items();
    EXPECT_TRUE(regimes.IsIDChecked(Ecole::Regime::Interne));
    EXPECT_FALSE(regimes.IsIDChecked(Ecole::Regime::Ticket));
    d->Frame->Selection().Regimes.Items().CheckAll();
    d->BtnValider->click();
  });
  f.ChoisirSelection();
  // Zero pending steps proves that the dialog opened both times; otherwise the expectations inside
  // the second step would have been skipped silently.
  EXPECT_EQ(script.pending(), 0);
  EXPECT_TRUE(scalar(U("select LIST_INDIVIDU_WHERE from TOUCHPANEL_PARAMS")).isNull());
  EXPECT_EQ(f.LabelSelections->text(), QString());
}

TEST_F(TouchPanelsFormsTest, ThePhotosAreExportedForThePanels) {
  module().EnregistrerPhoto(ImageDeTest(120, 160), Ecole::Individu::MartinLea);
  // The photo's time is fixed so that the file name is predictable: it is made of the individual's
  // ID, the day, month and year, then 08h05.
  photosExec(U("update PHOTO set DATE_HEURE = '2025-01-14 08:05:00' where INDIVIDU = ?"), {Ecole::Individu::MartinLea});
  QTemporaryDir dossier;
  TTouchPanelForm f;
  f.EditDossier->setText(dossier.path());
  f.BtnExporter->click();
  // Comparing the whole list also proves that no other file was exported.
  EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files),
            QStringList(U("%1.14-01-2025-08h05.jpg").arg(Ecole::Individu::MartinLea)));
  EXPECT_EQ(ui.lastText(), U("Exportation terminée"));
  EXPECT_EQ(f.EditDossier->text(), dossier.path());
}

TEST_F(TouchPanelsFormsTest, ThePropertiesListValidatesEveryPanel) {
  TTouchPanelListForm f;
  EXPECT_FALSE(f.LabelModele->isHidden());
  EXPECT_EQ(f.Grille->model()->rowCount(), 3);
  // The text under the grid appears only when DO_MAJ_CONFIG is 1, so this panel starts out
  // flagged. AfficherCourant is called directly once the cursor has moved.
  f.Liste().Liste().Locate(U("ID"), Ecole::Lecteur::SelfEntree);
  f.AfficherCourant();
  EXPECT_EQ(f.LabelMiseAJour->text(), U("Les propriétés seront appliquées au prochain démarrage du TouchPanel"));
  RenderScreenshot(f, U("touch_panel_list_form.png"));
  ui.answers.push_back(MsgButton::Oui);
  f.BtnValider->click();
  EXPECT_EQ(entier(U("select count(*) from LECTEUR_TOUCHPANEL where DO_MAJ_CONFIG = 1")), 3);
  // Cancelling also writes to the table: all three flags return to 0, which empties the text
  // again.
  f.BtnAnnuler->click();
  EXPECT_EQ(entier(U("select count(*) from LECTEUR_TOUCHPANEL where DO_MAJ_CONFIG = 0")), 3);
  EXPECT_EQ(f.LabelMiseAJour->text(), QString());
}

// "Fermer" with a panel's property typed: saved for every panel when the
// user says so, dropped when not, the window kept open when the overwrite
// warning is refused; nothing typed, nothing asked.
TEST_F(TouchPanelsFormsTest, ClosingThePropertiesListAsksToSaveWhatWasTyped) {
  const QString enregistrer = U("Enregistrer les modifications ?");
  // The replies are taken in order: first to the saving question, then to the overwrite warning.
  // With "yes", 900 is written and all three panels are flagged. With "no", 800 remains and panel
  // 1 keeps its flag, so closing without saving must not go through Annuler, which would clear it.
  struct Cas {
    const char* nom;
    bool saisi;
    std::deque<int> reponses;
    bool ferme;
    int delai;      // OPENRELAYDELAY_MS of panel 3 afterwards
    int aAppliquer;  // panels with DO_MAJ_CONFIG = 1 afterwards
  };
  const Cas cas[] = {
      {"yes", true, {MsgButton::Oui, MsgButton::Oui}, true, 900, 3},
      {"no", true, {MsgButton::Non}, true, 800, 1},
      {"warning refused", true, {MsgButton::Oui, MsgButton::Non}, false, 800, 1},
      {"nothing typed", false, {}, true, 800, 1},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // The cases share one database, so each starts again from a delay of 800 and a flag on panel 1
    // alone.
    exec(U("update LECTEUR_TOUCHPANEL set OPENRELAYDELAY_MS = 800 where ID = 3"));
    exec(U("update LECTEUR_TOUCHPANEL set DO_MAJ_CONFIG = iif(ID = 1, 1, 0)"));
    ui.shown.clear();
    ui.answers = c.reponses;
    TTouchPanelListForm f;
    ASSERT_TRUE(f.Liste().Liste().Locate(U("ID"), 3));
    if (c.saisi) {
      // The edit is left unposted on purpose: Modifiee() must count a value still being typed. 900
      // lies within the accepted range, so the check on posting does not interfere.
      f.Liste().Liste().Edit();
      f.Liste().Liste().FieldByName(U("OPENRELAYDELAY_MS")).SetAsInteger(900);
    }
    f.BtnFermer->click();
    EXPECT_EQ(f.result() == ModalResult::mrOk, c.ferme);
    EXPECT_EQ(ui.texts().contains(enregistrer), c.saisi);
    // A reply left over would mean that an expected question was never asked.
    EXPECT_TRUE(ui.answers.empty());
    EXPECT_EQ(entier(U("select OPENRELAYDELAY_MS from LECTEUR_TOUCHPANEL where ID = 3")), c.delai);
    EXPECT_EQ(entier(U("select count(*) from LECTEUR_TOUCHPANEL where DO_MAJ_CONFIG = 1")), c.aAppliquer);
  }
}

TEST_F(TouchPanelsFormsTest, CommandsForAllForSomeAndForNone) {
  TFormTouchPanelCommandes f;
  // Only readers with both a properties row and an ID above 0 are offered, so this count can be
  // lower than the number of rows in the properties list.
  ASSERT_EQ(f.ListePanneaux->count(), 2);
  EXPECT_EQ(f.ComboTypes->count(), 3);
  // With all panels checked, one row with a NULL LECTEUR is expected, not one row per panel.
  f.BtnTous->click();
  f.BtnControler->click();
  EXPECT_EQ(ui.lastText(), U("Commande enregistrée"));
  EXPECT_EQ(entier(U("select count(*) from TOUCHPANEL_ACTION where \"ACTION\" = 7 and LECTEUR is null")), 1);
  f.BtnAucun->click();
  // The panels are sorted by designation, which is why the first item is expected to be Caisse.
  f.ListePanneaux->item(0)->setCheckState(Qt::Checked);
  f.BtnOuvrir->click();
  EXPECT_EQ(entier(U("select count(*) from TOUCHPANEL_ACTION where \"ACTION\" = 5 and LECTEUR = ?"),
                   {Ecole::Lecteur::Caisse}),
            1);
  f.BtnAucun->click();
  f.BtnFermer->click();
  EXPECT_EQ(ui.lastText(), U("Aucun TouchPanel sélectionné"));
  EXPECT_EQ(entier(U("select count(*) from TOUCHPANEL_ACTION where \"ACTION\" = 6 and ID > 12701")), 0);
  // One row for the command to all panels and one for Caisse; the refused command adds none.
  EXPECT_EQ(f.Historique->model()->rowCount(), 2);
  RenderScreenshot(f, U("touch_panel_commandes_form.png"));
}

}  // namespace
