// "Bordereau remise de chèques" and "Bordereau de remise" run as the user
// runs them, on the school with the slip's receipts: the menu's variants,
// the opening (preset modes, the proposed number), each template previewed
// and its text compared with its golden text, its fixture written from what
// the form bound, the number stored only after a preview with rows, the
// archive under the slip's number and the groups of receipts.
#include "reports/finance/etat_bordereau_remise_form.h"
#include "reports/finance/bordereau_remise.h"
#include "app/session/dm_login.h"
#include "app/session/login_consultation_test_support.h"
#include "app/window_classes.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/progress_form.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/base/errors.h"
#include "platform/report/report.h"
#include "platform/report/report_renderer.h"
#include "platform/report_ui/report_preview.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/school_bordereau.h"
#include "platform/testing/school_droits.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/framework/archive_etat_frame.h"
#include <QtWidgets/QCheckBox>
#include "reports/framework/formes_etats_test_support.h"
#include "reports/framework/frame_etat_select_user_login.h"
#include "reports/framework/fenetres_etats.h"
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <gtest/gtest.h>

namespace {
namespace EB = Ecole::Bordereau;

// Each test starts from the same settings and drives a real window against the test database. The
// helpers open the form, set its period, run the preview and read back what was stored, so the
// tests can compare the slip, the number and the archive.
class FormBordereauTest : public FormesEtatsTest {
protected:
  // The rows and settings go in before the application starts on the database. The null number
  // makes the first proposal 1, mode '1' presets the cheques alone, and a group size of 0 turns
  // grouping off; tests needing other values change them before calling ouvrir.
  void SetUp() override {
    FormesEtatsTest::SetUp();
    EB::Ajouter(*db);
    exec(U("update PARAM_APPLI set NUM_BORDEREAU_CHEQUE = null, BORDEREAU_MODES = '1'"));
    exec(U("update PARAMETRES_GENERAUX set ETAT_MAXNBRENCAISS = 0"));
    demarrerConnecte();
    connecterLogins();
  }
  // The form goes first, while the database its dataset is bound to still exists.
  void TearDown() override {
    form.reset();
    FormesEtatsTest::TearDown();
  }
  // The mode is set before show because the opening reads it. Archiving is ticked so that each
  // preview leaves a copy to check, and the period is set to the day of the fixture's receipts in
  // place of today. The reference is valid until form is reset or ouvrir is called again.
  TFEtatFinancesBordereauRemiseCheques& ouvrir(bool variante = false) {
    form = std::make_unique<TFEtatFinancesBordereauRemiseCheques>();
    if (variante) form->setProperty("Mode", U("bordereauRemise"));
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->ArchiveEtat_Frame1->CheckBoxArchivate->setChecked(true);
    periode(EB::Jour, EB::Jour);
    return *form;
  }
  void periode(QDate debut, QDate fin) {
    form->DateBetweenPanel->EditDebut()->SetDate(DateTime::fromQDate(debut));
    form->DateBetweenPanel->EditFin()->SetDate(DateTime::fromQDate(fin));
  }
  // "Visualiser": the pages the preview showed (none when it did not open)
  // and the fixture of what the form bound.
  std::optional<PreparedReport> visualiser() { return visualiserGuette(*form); }
  // Returned as a QVariant so that a test can tell a number never stored (null) from 0.
  QVariant numeroStocke() { return scalar(U("select NUM_BORDEREAU_CHEQUE from PARAM_APPLI")); }
  // Counts within each text item of each page, pages being numbered from 1. A text split over two
  // items is not found, and a short text is also counted inside a longer one.
  static int occurrences(const PreparedReport& p, const QString& texte) {
    int n = 0;
    for (int page = 1; page <= int(p.pages.size()); ++page)
      for (const QString& l : p.texts(page)) n += l.count(texte);
    return n;
  }

  std::unique_ptr<TFEtatFinancesBordereauRemiseCheques> form;
  LocaleScope locale;
  SkinProgramme skin;
};

TEST_F(FormBordereauTest, TheMenuOpensBothVariants) {
  // The register is emptied first, so the lookup can only succeed through
  // EnregistrerFenetresEtats.
  OublierClassesFenetres();
  EnregistrerFenetresEtats();
  const FabriqueFenetre* fab = TrouverClasseFenetre(U("TFEtatFinancesBordereauRemiseCheques"));
  ASSERT_NE(fab, nullptr);
  EXPECT_EQ(fab->Genre, GenreFenetre::Dialogue);
  std::unique_ptr<QWidget> w(fab->Creer(0, -1));
  auto* f = qobject_cast<TFEtatFinancesBordereauRemiseCheques*>(w.get());
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->BordereauRemise);
  // setProperty returns true only for a property declared with Q_PROPERTY, so this also proves
  // that the menu's Mode parameter reaches SetMode.
  EXPECT_TRUE(w->setProperty("Mode", U("bordereauRemise")));
  EXPECT_TRUE(f->BordereauRemise);
}

// Three runs on one window follow the number through its life: the proposal accepted, a number
// typed by the user, and a proposal overtaken by another workstation.
TEST_F(FormBordereauTest, TheNumberedSlipPreviewsStoresItsNumberAndArchivesUnderIt) {
  TFEtatFinancesBordereauRemiseCheques& f = ouvrir();
  EXPECT_EQ(f.windowTitle(), U("Bordereau de remise de chèques"));
  EXPECT_EQ(f.EditNum->value(), 1) << "a null number proposes 1";
  EXPECT_TRUE(f.EditNum->isVisibleTo(&f));
  EXPECT_EQ(f.labelNum->text(), U("Numéro"));
  // The preset modes: the cheques alone.
  EXPECT_EQ(f.ListBox5->GetCheckedItems(), QStringList{U("Chèque")});
  EXPECT_EQ(f.RadioGroupTri->GetSelectedCaption(), U("Date"));
  EXPECT_EQ(f.RadioGroupFormat->ItemIndex(), 0);
  QStringList onglets;
  for (int i = 0; i < f.Onglets.PageControl->count(); ++i) onglets << f.Onglets.PageControl->tabText(i);
  // The order is part of the check: the tabs for individuals come first, then the form's four
  // lists, then the logins.
  EXPECT_EQ(onglets, (QStringList{U("Etablissements"), U("Divisions"), U("Régimes"), U("Statuts"), U("Modes"),
                                  U("Organismes"), U("Compensations"), U("Comptes"), U("Utilisateurs")}));
  f.CheckBoxBJ->setChecked(true);
  QApplication::processEvents();
  ASSERT_TRUE(SaveScreenshot(f, U("bordereau_remise_cheques.png")));

  const std::optional<PreparedReport> p = visualiser();
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(f.Rapport()->variable(U("num")).toString(), U("Numéro : 1"));
  EXPECT_EQ(f.Rapport()->variable(U("Title")).toString(), U("Bordereau de remise de chèques"));
  EXPECT_EQ(f.Rapport()->variable(U("AgentComptable")).toString(), U("M. Agent"));
  verifier(*p, U("Finances/BordereauRemiseChequesPortrait"));
  // Stored, the next one proposed, the copy archived under the slip's number.
  EXPECT_EQ(numeroStocke().toInt(), 1);
  EXPECT_EQ(f.EditNum->value(), 2);
  EXPECT_EQ(copies(), QStringList{U("Bordereau de remise de chèques|1")});

  // The user types 50: the slip says so, 50 is stored and 51 proposed.
  f.EditNum->setValue(50);
  ASSERT_TRUE(visualiser().has_value());
  EXPECT_EQ(f.Rapport()->variable(U("num")).toString(), U("Numéro : 50"));
  EXPECT_EQ(numeroStocke().toInt(), 50);
  EXPECT_EQ(f.EditNum->value(), 51);
  EXPECT_EQ(copies(), (QStringList{U("Bordereau de remise de chèques|1"), U("Bordereau de remise de chèques|50")}));

  // Another workstation used 51 meanwhile: the number is read again.
  exec(U("update PARAM_APPLI set NUM_BORDEREAU_CHEQUE = 51"));
  ASSERT_TRUE(visualiser().has_value());
  // The field still held the proposed 51, so the form read the stored 51 again and moved to 52
  // before printing.
  EXPECT_EQ(f.Rapport()->variable(U("num")).toString(), U("Numéro : 52"));
  EXPECT_EQ(numeroStocke().toInt(), 52);
}

// The slips' numbering is the remittances': a profile that may not change
// the receipts previews an unnumbered slip and keeps no number; a number
// shown anyway (a script) is refused before the slip shows, and the write
// itself refuses.
TEST_F(FormBordereauTest, AConsultOnlyProfilePrintsAnUnnumberedSlip) {
  Ecole::Droits::AjouterConsultation(*db);
  exec(U("update PARAM_APPLI set NUM_BORDEREAU_CHEQUE = 12"));
  // Must be in place before ouvrir, since the right to number is tested when the window opens.
  LoginConsultation consultation(*db);
  TFEtatFinancesBordereauRemiseCheques& f = ouvrir();
  EXPECT_FALSE(f.EditNum->isVisibleTo(&f));
  const std::optional<PreparedReport> p = visualiser();
  ASSERT_TRUE(p.has_value());
  EXPECT_FALSE(occurrences(*p, U("Numéro")) > 0);
  EXPECT_EQ(numeroStocke().toInt(), 12);
  // Nothing was proposed, so numeroPropose_ is still 0. The value 42 therefore counts as typed and
  // the field is not hidden again by a new proposal; the run goes on to the check of the right,
  // which raises.
  f.EditNum->setVisible(true);
  f.EditNum->setValue(42);
  EXPECT_FALSE(visualiser().has_value());
  EXPECT_EQ(ui.lastText(), U("Votre profil ne permet pas de modifier"));
  EXPECT_EQ(numeroStocke().toInt(), 12);
  try {
    // Called without the form, to show that the refusal does not depend on the window's own check.
    Bordereau::EnregistrerNumero(*GetGlobalConnection(), 42);
    ADD_FAILURE() << "the number was stored";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Votre profil ne permet pas de modifier"));
  }
  EXPECT_EQ(numeroStocke().toInt(), 12);
}

// Three ways for a run to end without using a number: no rows, a cancel, and a write refused by
// the database. After each one the stored number must still be null.
TEST_F(FormBordereauTest, AnEmptyResultACancelOrAFailedWriteUseNoNumber) {
  TFEtatFinancesBordereauRemiseCheques& f = ouvrir();
  // Nothing on that day: "Rien à afficher", nothing stored.
  periode(QDate(2025, 6, 1), QDate(2025, 6, 1));
  EXPECT_FALSE(visualiser().has_value());
  EXPECT_TRUE(ui.texts().contains(U("Rien à afficher")));
  EXPECT_TRUE(numeroStocke().isNull());
  // The field still offers 1, as the empty run returned before storing or proposing anything.
  EXPECT_EQ(f.EditNum->value(), 1);
  EXPECT_EQ(copies(), QStringList());

  // "Annuler" in the progress window: "Opération annulée", nothing stored.
  periode(EB::Jour, EB::Jour);
  QTimer annuler;
  // An interval of 0 fires at each pass of the event loop, so Cancel is clicked as soon as the
  // progress window exists; until then Current() gives null and the tick does nothing. The timer
  // is stopped before the next run, which must not be cancelled.
  annuler.setInterval(0);
  QObject::connect(&annuler, &QTimer::timeout, [] {
    if (TFProgress* p = TFProgress::Current()) p->ButtonCancel->click();
  });
  annuler.start();
  EXPECT_FALSE(visualiser().has_value());
  annuler.stop();
  EXPECT_EQ(ui.lastText(), U("Opération annulée"));
  EXPECT_TRUE(numeroStocke().isNull());
  EXPECT_EQ(copies(), QStringList());

  // The write refused by the server: told, the stored number unchanged.
  exec(U("create exception E_BORDEREAU 'numéro refusé'"));
  // "is distinct from" treats null to 1 as a change, where "<>" would yield null and let the
  // update through. Updates of other columns still pass.
  exec(U("create trigger T_BORDEREAU for PARAM_APPLI before update as begin "
         "if (new.NUM_BORDEREAU_CHEQUE is distinct from old.NUM_BORDEREAU_CHEQUE) then exception E_BORDEREAU; end"));
  // The preview succeeds although the write fails, because the number is stored only after the
  // report has run.
  ASSERT_TRUE(visualiser().has_value());
  EXPECT_TRUE(ui.lastText().startsWith(TFEtatFinancesBordereauRemiseCheques::MessageEchecNumero)) << ui.lastText().toStdString();
  EXPECT_TRUE(numeroStocke().isNull());
  EXPECT_EQ(f.DernierNumero, std::nullopt);
}

TEST_F(FormBordereauTest, TheLandscapeSlipGroupsItsReceipts) {
  // 25 cheques of the next day, by ten: three groups.
  for (int i = 0; i < 24; ++i) {
    const int id = 720100 + i;
    exec(U("insert into FINANCES (ID, INDIVIDU, MONTANT, TIRE, REFERENCE, DATE_ENCAISSEMENT, MODE, ORGANISME, "
           "COMPENSATION, RECU, NOM_PRENOM, TYPE_ENREG, SUPPRESSION, USER_LOGIN) values (?, 9, 10.00, 'DURAND JEAN', ?, "
           "?, 1, 1, 1, 0, 'DURAND Jean', 1, 0, 'admin')"),
         {id, QString::number(id), QDateTime(EB::Lendemain, QTime(10, 0).addSecs(60 * i))});
  }
  // Changed before ouvrir, because the form reads the group size only when it opens.
  exec(U("update PARAMETRES_GENERAUX set ETAT_MAXNBRENCAISS = 10"));
  TFEtatFinancesBordereauRemiseCheques& f = ouvrir();
  periode(EB::Lendemain, EB::Lendemain);
  EXPECT_EQ(f.MaxEncaissementsParGroupe, 10);
  f.RadioGroupFormat->SetItemIndex(1);
  const std::optional<PreparedReport> p = visualiser();
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(occurrences(*p, U("Remise : 10 encaissement(s)")), 2);
  // The "Remise : " prefix is needed: "5 encaissement(s)" alone would also be found inside "25
  // encaissement(s)".
  EXPECT_EQ(occurrences(*p, U("Remise : 5 encaissement(s)")), 1);
  EXPECT_EQ(occurrences(*p, U("25 encaissement(s)")), 1);
  // Without a group size the variable is never set: one group.
  exec(U("update PARAMETRES_GENERAUX set ETAT_MAXNBRENCAISS = 0"));
  // A new window is needed for the new group size to be read.
  form.reset();
  ouvrir();
  periode(EB::Lendemain, EB::Lendemain);
  form->RadioGroupFormat->SetItemIndex(1);
  const std::optional<PreparedReport> q = visualiser();
  ASSERT_TRUE(q.has_value());
  EXPECT_EQ(occurrences(*q, U("Remise : 25 encaissement(s)")), 1);
  // A variable that was never set reads as 0 through toInt.
  EXPECT_EQ(form->Rapport()->variable(U("ReportNumber")).toInt(), 0);
}

// Covers the options the portrait test leaves alone: all modes, another sort, the second format
// and the login display, compared with one golden text.
TEST_F(FormBordereauTest, TheLandscapeTemplatesGoldenTextWithBadgesAndLogins) {
  TFEtatFinancesBordereauRemiseCheques& f = ouvrir();
  // Replaces the preset selection, so the slip is not limited to cheques.
  f.ListBox5->CheckAll();
  f.CheckBoxBJ->setChecked(true);
  f.RadioGroupFormat->SetItemIndex(1);
  f.RadioGroupTri->SetItemIndex(7);  // "Mode"
  TFrameEtatSelectuserLogin::GetCaseAfficherLogin(f.Onglets.PageControl)->setChecked(true);
  const std::optional<PreparedReport> p = visualiser();
  ASSERT_TRUE(p.has_value());
  EXPECT_TRUE(f.Rapport()->variable(U("uselogin")).toBool());
  EXPECT_EQ(f.Rapport()->variable(U("Tri")).toString(), U("Mode"));
  verifier(*p, U("Finances/BordereauRemiseChequesPaysage"));
}

TEST_F(FormBordereauTest, TheVariantHasNoNumberAndNamesItsOneMode) {
  TFEtatFinancesBordereauRemiseCheques& f = ouvrir(true);
  EXPECT_EQ(f.windowTitle(), U("Bordereau de remise"));
  EXPECT_FALSE(f.EditNum->isVisibleTo(&f));
  EXPECT_EQ(f.labelNum->text(), QString());
  EXPECT_TRUE(f.ListBox5->IsAllChecked()) << "the preset modes are the cheque slip's";
  QApplication::processEvents();
  ASSERT_TRUE(SaveScreenshot(f, U("bordereau_remise.png")));
  // Everything is ticked at opening, so the list is cleared first to leave mode 2 as the single
  // choice, the case in which the title names the mode.
  f.ListBox5->UnCheckAll();
  f.ListBox5->CheckID(2);
  const std::optional<PreparedReport> p = visualiser();
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(f.Rapport()->variable(U("Title")).toString(), U("Bordereau de remise : Espèces"));
  EXPECT_EQ(f.Rapport()->variable(U("num")).toString(), QString());
  EXPECT_TRUE(numeroStocke().isNull());
  // The copy is filed under the window's title, not under the report's title, which carries the
  // mode's name.
  EXPECT_EQ(copies(), QStringList{U("Bordereau de remise|1")}) << "the archive's own running number";
  // The picture is only for looking at: the result of save is not checked.
  ReportRenderer::renderImage(*p, 1, 100).save(ScreenshotFolder() + U("/apercu_bordereau_remise_especes.png"));
}

}  // namespace
