// The general parameters window and its dialogs on a copy of the school:
// pages and their rules, the edit cycle, the typing aids, the bound
// settings, the password, value and establishment dialogs, the planning.
#include "admin/frame_echelons.h"
#include "admin/param_dialogues.h"
#include "admin/param_generaux_form.h"
#include "admin/param_generaux_test_support.h"
#include "admin/resa_jours_form.h"
#include "app/data/cdm.h"
#include "app/data/cdm_test_support.h"
#include "app/session/etab_frame.h"
#include "app/session/login_consultation_test_support.h"
#include "app/session/mot_passe_memoire.h"
#include "foundation/data/parameters.h"
#include "foundation/ui/grid_zyl.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/testing/school_droits.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "platform/ui/db_edit.h"
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTabWidget>
#include <memory>

namespace {

// Pages are compared by title, not by index: a tab hidden in a QTabWidget keeps its index, so an
// index alone does not tell which visible tab it is.
class ParamGenerauxFormTest : public ParamGenerauxFenetreTest {
protected:
  TFParamGeneraux& ouvrir(int page = 0) { return ouvrirFenetre(page); }
  QString pageCourante() const { return f->ParamGenTPC->tabText(f->ParamGenTPC->currentIndex()); }
  // Walks the tabs in their own order and keeps the visible ones, so comparing the result checks
  // the order of the pages as well as their presence.
  QStringList pagesVisibles() const {
    QStringList out;
    for (int i = 0; i < f->ParamGenTPC->count(); ++i)
      if (f->ParamGenTPC->isTabVisible(i)) out << f->ParamGenTPC->tabText(i);
    return out;
  }
  // A null or non-numeric result also reads as 0; where a test expects 0, the column is therefore
  // set to another value first.
  int entier(const QString& sql) { return scalar(sql).toInt(); }
  // Sends real key events one character at a time, so handlers that react to partly typed text run
  // as they would for a user. Selecting everything first makes the first key replace the old
  // content.
  static void taper(QLineEdit* edit, const QString& texte) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, texte);
  }
};

TEST_F(ParamGenerauxFormTest, PagesFollowTheServicesAndTheWorkstation) {
  ouvrir(3);
  EXPECT_EQ(f->windowTitle(), U("Paramètres généraux"));
  EXPECT_EQ(pagesVisibles(),
            QStringList({U("Général"), U("Restauration"), U("Bourses"), U("Etats"), U("Cafétéria"), U("Vie scolaire"),
                         U("Finances"), U("Application"), U("Contrôle accés"), U("Badges"), U("Affichage"),
                         U("Lecteurs")}));
  EXPECT_EQ(pageCourante(), U("Etats")) << "the reports menu's \"Configuration\"";
  EXPECT_EQ(f->PanelEtat->text(), U("Visualisation"));
  // isVisibleTo looks at the widget relative to its page, so it answers correctly while another
  // tab is in front; isVisible would be false in that case whatever the setting.
  EXPECT_FALSE(f->GroupReservation->isVisibleTo(f->Restauration)) << "service 4 is not in use";
}

TEST_F(ParamGenerauxFormTest, WithoutRestaurantAndCafeteriaTabThreeIsCountedAmongTheVisible) {
  exec(U("update SERVICE set ACTIF = 0 where ID in (1, 5)"));
  ini->sAs = true;
  // The page number counts visible tabs from 0. With Restauration, Bourses, Cafétéria and Finances
  // hidden, 0 is Général, 1 Etats, 2 Vie scolaire and 3 Application, whereas with every page shown
  // 3 is Etats.
  ouvrir(3);
  EXPECT_EQ(pagesVisibles(), QStringList({U("Général"), U("Etats"), U("Vie scolaire"), U("Application"),
                                          U("Contrôle accés"), U("Badges"), U("Affichage"), U("Lecteurs")}));
  EXPECT_EQ(pageCourante(), U("Application"));
}

TEST_F(ParamGenerauxFormTest, GuardedPagesAskTheAdministratorPassword) {
  ouvrir();
  motPasseAccepte = false;
  allerA(f->TabSheetBadges);
  // A refused password must bring the window back to the page it came from, not leave the guarded
  // page in front.
  EXPECT_EQ(pageCourante(), U("Général"));
  // value(0) gives an empty string when no message was shown, so a missing message fails the
  // comparison instead of reading past the end of the list.
  EXPECT_EQ(messages().value(0), U("l'accès à cet onglet neccessite un mot de passe valide"));
  motPasseAccepte = true;
  allerA(f->TabSheetLecteurs);
  EXPECT_EQ(pageCourante(), U("Lecteurs"));
}

TEST_F(ParamGenerauxFormTest, DataControlsWaitForModifierAndActionButtonsDoNot) {
  // The column starts at 1 so that the 0 read at the end proves the write: the inverted box shows
  // 1 as unchecked, the click checks it, and the save stores 0.
  exec(U("update PARAM_BOURSES set PRIMEEQUIPPAYE = 1"));
  ouvrir();
  auto* annee = f->EditAnnee;
  auto* deductible = controle<TZylDBCheckBox>("Check_PRIMEEQUIPPAYE");
  EXPECT_FALSE(deductible->isEnabled());
  EXPECT_TRUE(f->ButtonPassTous->isEnabled()) << "action buttons act in view mode";
  EXPECT_TRUE(controle<QPushButton>("ButtonTerminalCB")->isEnabled()) << "a device dialog, in view mode too";
  EXPECT_FALSE(f->Valider->isEnabled());
  f->Modifier->click();
  EXPECT_EQ(f->PanelEtat->text(), U("Modification"));
  EXPECT_TRUE(deductible->isEnabled());
  EXPECT_FALSE(f->Modifier->isEnabled());
  EXPECT_TRUE(annee->isReadOnly()) << "a year already set stays";
  EXPECT_TRUE(f->EditTrimestre->isReadOnly());
  // "Déductible" checked stores 0 in its PAYE column.
  EXPECT_FALSE(deductible->isChecked());
  deductible->click();
  f->Valider->click();
  EXPECT_EQ(entier(U("select PRIMEEQUIPPAYE from PARAM_BOURSES")), 0);
  EXPECT_EQ(messages().value(0), U("Veuillez relancer l'application pour que toutes les modifications soient prises en compte"));
  EXPECT_EQ(f->PanelEtat->text(), U("Visualisation"));
}

TEST_F(ParamGenerauxFormTest, AnEmptyYearIsTypedAndFillsTheQuarters) {
  // Without the single row there is no current year, which is the case where the year edit accepts
  // typing; a year already stored makes it read-only.
  exec(U("delete from PARAMETRES_GENERAUX"));
  ouvrir();
  f->Modifier->click();
  EXPECT_FALSE(f->EditAnnee->isReadOnly());
  // The save checks the year before the quarter. Each refusal shows one message, puts the focus on
  // the edit at fault and keeps the window in edit mode, so the user can go on typing.
  f->Valider->click();
  EXPECT_EQ(messages().value(0), U("l'année courante doit être renseignée"));
  EXPECT_EQ(QApplication::focusWidget(), f->EditAnnee);
  EXPECT_EQ(f->PanelEtat->text(), U("Modification"));
  taper(f->EditAnnee, U("2025"));
  EXPECT_EQ(f->EditAnneeScolaire->text(), U("2025/2026"));
  // Start and end dates alternate, so quarter t is found at 2t and 2t + 1: for t = 1 these are 1
  // January 2026 and 31 March 2026.
  const QDate attendues[] = {QDate(2025, 9, 1), QDate(2025, 12, 31), QDate(2026, 1, 1),
                             QDate(2026, 3, 31), QDate(2026, 4, 1), QDate(2026, 6, 30)};
  for (int t = 0; t < 3; ++t) {
    EXPECT_EQ(f->DateDebut[size_t(t)]->date(), attendues[2 * t]);
    EXPECT_EQ(f->DateFin[size_t(t)]->date(), attendues[2 * t + 1]);
  }
  f->Valider->click();
  // Typing the year fills the dates but not the current quarter, so this save is refused too. Its
  // message is at index 1, after the refusal for the missing year.
  EXPECT_EQ(messages().value(1), U("le trimestre courant doit être renseigné"));
  EXPECT_EQ(QApplication::focusWidget(), f->EditTrimestre);
  taper(f->EditTrimestre, U("1"));
  f->Valider->click();
  // The query looks the row up by its new values and reads its ID: 1 shows that the deleted row
  // was created again under the same key, while no match would read as 0.
  EXPECT_EQ(entier(U("select ID from PARAMETRES_GENERAUX where ANNEECOURANTE = 2025 and TRIMESTRECOURANT = 1")), 1);
  // The dates filled in while the year was typed are saved with it; FINT3 is the end of the third
  // quarter, in the year after the one typed.
  EXPECT_EQ(scalar(U("select FINT3 from PARAMETRES_GENERAUX")).value<DateTime>().toQDate(), QDate(2026, 6, 30));
}

TEST_F(ParamGenerauxFormTest, ScholarshipModesExcludeEachOtherAndUnusedGroupsHide) {
  ouvrir();
  allerA(f->Bourse);
  f->Modifier->click();
  // setChecked puts the boxes in a known starting state without emitting clicked; click() below
  // acts as the user does and emits it.
  f->CheckUseQuotient->setChecked(true);
  f->CheckQuotientBefore->setChecked(false);
  f->CheckUseReduction->click();
  EXPECT_FALSE(f->CheckUseQuotient->isChecked());
  // Choosing the reduction does two things: it unchecks the quotient and checks
  // CheckQuotientBefore, which was cleared above so that the change can be seen.
  EXPECT_TRUE(f->CheckQuotientBefore->isChecked());
  f->CheckUseQuotient->click();
  EXPECT_FALSE(f->CheckUseReduction->isChecked());

  // Asserted, not merely expected: the box is hidden when its column is missing, and the rest of
  // the test would then mean nothing.
  ASSERT_TRUE(f->CheckBourseNotActif->isVisibleTo(f->Bourse));
  f->CheckAidesNotActif->click();
  EXPECT_FALSE(f->GroupAides->isVisibleTo(f->Bourse));
  // The second click shows the aids group again, so the next step can prove that the scholarship
  // box hides its own groups and leaves this one alone.
  f->CheckAidesNotActif->click();
  f->CheckBourseNotActif->click();
  for (QGroupBox* g : f->GroupesBourses) EXPECT_FALSE(g->isVisibleTo(f->Bourse)) << g->objectName().toStdString();
  EXPECT_TRUE(f->GroupAides->isVisibleTo(f->Bourse)) << "the aids group keeps its state";
  f->Valider->click();
  EXPECT_EQ(entier(U("select BOURSE_NOT_ACTIF from PARAM_APPLI")), 1);
  EXPECT_EQ(entier(U("select USE_QUOTIENT_BOURSE from PARAM_BOURSES")), 1);
  for (QGroupBox* g : f->GroupesBourses) EXPECT_FALSE(g->isVisibleTo(f->Bourse)) << "after the save too";
}

// Columns of later schemas: a missing PARAM_APPLI column hides its box; a
// missing USE_REDUCTION keeps the box, which is never written.
TEST_F(ParamGenerauxFormTest, OptionalColumnsHideOrStayUnwritten) {
  // The columns are dropped before the window opens because the controls are bound, and hidden if
  // need be, when the stores open.
  exec(U("alter table PARAM_APPLI drop BOURSE_NOT_ACTIF"));
  exec(U("alter table PARAM_BOURSES drop USE_REDUCTION"));
  ouvrir();
  EXPECT_FALSE(f->CheckBourseNotActif->isVisibleTo(f->Bourse));
  EXPECT_TRUE(f->CheckUseReduction->isVisibleTo(f->Bourse));
  f->Modifier->click();
  f->CheckUseReduction->click();
  f->Valider->click();
  // The restart notice being the first message shows that the save reached its end, with no error
  // reported for the missing column.
  EXPECT_EQ(messages().value(0), U("Veuillez relancer l'application pour que toutes les modifications soient prises en compte"));
  EXPECT_EQ(entier(U("select QUOTIENT_BEFORE_VENTIL from PARAM_BOURSES")), 1) << "the rest of the modes is written";
}

TEST_F(ParamGenerauxFormTest, TheReservationPlanningButtonFollowsItsBox) {
  // The reservation group is shown only while service 4 is active, so the service is switched on
  // first; USE_RESA_JOURS at 0 then gives the planning button a hidden start.
  exec(U("update SERVICE set ACTIF = 1 where ID = 4"));
  exec(U("update PARAM_APPLI set USE_RESA_JOURS = 0"));
  ouvrir();
  allerA(f->Restauration);
  EXPECT_TRUE(f->GroupReservation->isVisibleTo(f->Restauration));
  EXPECT_TRUE(f->GroupResaHebdo->isVisibleTo(f->Restauration)) << "PARAM_RESA could be opened";
  EXPECT_FALSE(f->ButtonPlanning->isVisibleTo(f->Restauration));
  f->Modifier->click();
  f->CheckUseResaJours->click();
  // The button follows the box at once, before any save.
  EXPECT_TRUE(f->ButtonPlanning->isVisibleTo(f->Restauration));
  int ouvert = 0;
  // The hook stands in for the planning dialog, so the click is counted and no window opens. The
  // lambda holds a reference to the local counter and must not be called after the test body ends.
  f->OuvrirPlanning = [&] { ++ouvert; };
  f->ButtonPlanning->click();
  EXPECT_EQ(ouvert, 1);
  SkinProgramme skin;
  SaveScreenshot(SkinProgramme::Habiller(*f), U("param_generaux_restauration_edition.png"));
}

TEST_F(ParamGenerauxFormTest, ClosingWhileEditingAsksAndForgetsThePasswords) {
  ouvrir();
  f->Modifier->click();
  controle<TZylDBCheckBox>("Check_NOT_SAVE")->click();
  MotPasse::MotsPasseAcceptes() << U("memorise");
  // The answer has to be queued before close(), because the question is asked while the window is
  // closing.
  ui.answers.push_back(MsgButton::Oui);
  f->close();
  EXPECT_TRUE(MotPasse::MotsPasseAcceptes().isEmpty()) << "the next guarded page asks again";
  EXPECT_TRUE(ui.shown.size() >= 1);
  bool demande = false;
  // The save started by the answer shows a notice of its own, so the question is searched for
  // among all the messages and not at a fixed position.
  for (const auto& s : ui.shown) demande = demande || s.text == U("Voulez vous enregistrer les modifications ?");
  EXPECT_TRUE(demande);
  // Valider was never clicked: the 1 in the table shows that answering Oui saved the changes.
  EXPECT_EQ(entier(U("select NOT_SAVE from PARAM_VIE_SCOLAIRE")), 1);
}

TEST_F(ParamGenerauxFormTest, StartPasswordButtonsStoreAtOnceInViewMode) {
  ouvrir();
  // The hook returns the new password through its reference parameter; the returned true means
  // that the user confirmed it.
  f->DemanderNouveauPasse = [](QString& motPasse) {
    motPasse = U("Cantine1");
    return true;
  };
  f->ButtonPassPoste->click();
  EXPECT_EQ(EnsureParameters().GetLocalValue(U("general"), U("pass")), U("Cantine1"));
  EXPECT_EQ(f->PanelEtat->text(), U("Visualisation"));
}

TEST_F(ParamGenerauxFormTest, EchelonsShowWithTheirSwitch) {
  exec(U("delete from BOURSE_ECHELON"));
  // One known row replaces the table's content. Its INTERNAT is 0, and the frame is then expected
  // without its internat part, on three columns.
  exec(U("insert into BOURSE_ECHELON (ID, MONTANT, MERITE, INTERNAT) values (1, 100, 0, 0)"));
  exec(U("update PARAM_BOURSES set ECHELON = 1"));
  ouvrir();
  if (!f->DM().EchelonDisponible()) GTEST_SKIP() << "no echelon scale on this schema";
  EXPECT_TRUE(f->FrameEchelons->GrilleEchelons->isVisibleTo(f->Bourse));
  EXPECT_FALSE(f->FrameEchelons->InternatVisible());
  EXPECT_EQ(f->FrameEchelons->GrilleEchelons->Colonnes().size(), 3);
  // The window is destroyed before the switch changes, so the second opening reads ECHELON again
  // instead of showing values already loaded.
  f.reset();
  exec(U("update PARAM_BOURSES set ECHELON = 0"));
  ouvrir();
  EXPECT_FALSE(f->FrameEchelons->GrilleEchelons->isVisibleTo(f->Bourse));
}

TEST_F(ParamGenerauxFormTest, EveryPageInViewAndEdit) {
  SkinProgramme skin;
  ouvrir();
  const QList<QWidget*> pages = {f->general,         f->Restauration,          f->Bourse,         f->TabSheetEtat,
                                 f->Cafeteria,       f->PageVieScolaire,       f->TabSheetFinances, f->TabSheet2,
                                 f->TabSheetControleAcces, f->TabSheetBadges, f->TabSheetAffichage, f->TabSheetLecteurs};
  for (const char* mode : {"vue", "edition"}) {
    // Modifier is clicked once, at the start of the second pass; edit mode then has to last
    // through the changes of page.
    if (QLatin1String(mode) == QLatin1String("edition")) f->Modifier->click();
    for (QWidget* page : pages) {
      allerA(page);
      EXPECT_TRUE(SaveScreenshot(SkinProgramme::Habiller(*f),
                                 QStringLiteral("param_generaux_%1_%2.png").arg(page->objectName(), QLatin1String(mode))));
    }
  }
  // Leaves edit mode without saving, since closing a window that is still in edit asks whether to
  // save.
  f->Annuler->click();
}

// ---------------------------------------------------------------- dialogs

struct CasPasse {
  // Used as the suffix of the generated test's name, so it must be unique and hold only letters
  // and digits.
  const char* nom;
  const char* nouveau;
  const char* message;  // empty: accepted
};

class ChangePasseTest : public CdmTest, public ::testing::WithParamInterface<CasPasse> {};

TEST_P(ChangePasseTest, TheRuleDecidesValider) {
  TFChangePasse d(QString(), true);
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  EXPECT_TRUE(d.EditNouveau->isEnabled()) << "no current password to prove";
  d.EditNouveau->setText(U(GetParam().nouveau));
  // Both edits receive the same text, so a refusal can only come from the password rule and not
  // from a differing confirmation.
  d.EditConfirmation->setText(U(GetParam().nouveau));
  d.Valider->click();
  if (*GetParam().message == 0) {
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.NouveauMotPasse(), U(GetParam().nouveau));
  } else {
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.back().text, U(GetParam().message));
    EXPECT_NE(d.result(), QDialog::Accepted);
    // A refused password keeps the dialog open for another try.
    EXPECT_TRUE(d.isVisible());
  }
}

// One case for each outcome: 3 characters are under the minimum of 4, 9 are over the maximum of 8,
// and "ab-cd" has a valid length but fails on the dash. The empty text passes as no password, and
// the 7 letters and digits of "Cant1ne" pass as well.
INSTANTIATE_TEST_SUITE_P(Cas, ChangePasseTest,
                         ::testing::Values(CasPasse{"Trois", "abc", "4 caractères minimum"},
                                           CasPasse{"Neuf", "abcdefghi", "8 caractères maximum"},
                                           CasPasse{"Tiret", "ab-cd", "Les caractères doivent être alphanumériques"},
                                           CasPasse{"Vide", "", ""}, CasPasse{"Bon", "Cant1ne", ""}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(CdmTest, ChangePasseNeedsTheCurrentPasswordFirst) {
  SkinProgramme skin;
  TFChangePasse d(U("Vieux1"), true);
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  EXPECT_EQ(QApplication::focusWidget(), d.EditActuel);
  EXPECT_FALSE(d.EditNouveau->isEnabled());
  EXPECT_EQ(d.EditActuel->echoMode(), QLineEdit::Password);
  // The new password stays locked until the current one has been typed in full, which unlocks the
  // next edit and moves the focus there.
  QTest::keyClicks(d.EditActuel, U("Vieux1"));
  EXPECT_TRUE(d.EditNouveau->isEnabled());
  EXPECT_EQ(QApplication::focusWidget(), d.EditNouveau) << "the focus moves on";
  QTest::keyClicks(d.EditNouveau, U("Neuf22"));
  d.EditConfirmation->setFocus();
  QTest::keyClicks(d.EditConfirmation, U("Neuf22"));
  // Once the confirmation equals the new password, the focus goes on to Valider.
  EXPECT_EQ(QApplication::focusWidget(), d.Valider);
  EXPECT_TRUE(SaveScreenshot(SkinProgramme::Habiller(d), U("param_change_passe.png")));
  d.Valider->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.NouveauMotPasse(), U("Neuf22"));
  // A different confirmation is refused.
  TFChangePasse e(QString(), false);
  e.show();
  e.EditNouveau->setText(U("abcd"));
  // Both texts satisfy the length and character rules and differ in their last letter, so only the
  // confirmation check can refuse them.
  e.EditConfirmation->setText(U("abce"));
  e.Valider->click();
  EXPECT_EQ(ui.shown.back().text, U("Le mot de passe de confirmation est différent du nouveau mot de passe"));
  EXPECT_NE(e.result(), QDialog::Accepted);
}

TEST_F(CdmTest, ValuePickerAllOrNone) {
  SkinProgramme skin;
  Tcdm& m = creer();
  TZylClientDataSet modes;
  // The dataset needs its connection before it can run the query.
  BindToGlobalConnection(modes);
  modes.OpenSQL(U("select id, designation from MODE_REGLEMENT order by id"));
  TFormSelectValues d;
  d.Initialiser(modes, U("Sélectionner les modes à afficher dans le Bordereau de remise de chèques"), U("1,3"));
  EXPECT_EQ(d.ValeursCochees(), U("1,3"));
  // With only 1 and 3 checked the selection is partial. All values and no value both count as "all
  // or nothing", which the next two clicks check in turn.
  EXPECT_FALSE(d.ToutOuRien());
  d.Tous->click();
  EXPECT_TRUE(d.ToutOuRien());
  d.Aucun->click();
  EXPECT_TRUE(d.ToutOuRien());
  EXPECT_EQ(d.ValeursCochees(), QString());
  // Getting "2" alone also proves that Aucun had removed 1 and 3.
  d.ListeValeurs->CheckID(2);
  EXPECT_EQ(d.ValeursCochees(), U("2"));
  d.resize(420, 300);
  RenderScreenshot(SkinProgramme::Habiller(d), U("param_select_values.png"));
  (void)m;
}

TEST_F(CdmTest, EstablishmentChoiceStoresTheWorkstationKeys) {
  SkinProgramme skin;
  selectionner(QString(), true);
  creer();
  // Saving is switched on because the test reads the ini file back from the disk.
  ini->NoSave = false;
  TFormSelectEtab d(*etab);
  d.resize(420, 320);
  RenderScreenshot(SkinProgramme::Habiller(d), U("param_select_etab.png"));
  d.FrameSelectEtab->ListBoxEtablissements->UnCheckAll();
  d.FrameSelectEtab->ListBoxEtablissements->CheckID(Ecole::Etablissement::Lycee);
  d.FrameSelectEtab->CheckBoxCommensaux->setChecked(false);
  d.Valider->click();
  EXPECT_EQ(ui.shown.back().text, U("L'application doit être relancée pour que les modifications soient prises en compte"));
  QFile fichier(ini->IniFilePath());
  ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
  const QString texte = QString::fromUtf8(fichier.readAll());
  // The stored list names the establishments left out, not the chosen ones, so the Lycée checked
  // above must be absent from it.
  EXPECT_TRUE(texte.contains(U("ListEtabNotSelected="))) << texte.toStdString();
  EXPECT_TRUE(texte.contains(U("AfficheCommensaux=0"))) << texte.toStdString();
  EXPECT_FALSE(etab->ListeNonSelectionnes.contains(QString::number(Ecole::Etablissement::Lycee)));
}

TEST_F(CdmTest, PlanningDialogDefaultConfigurationAndSave) {
  SkinProgramme skin;
  creer();
  TResaJoursForm d;
  // Answers the question that the default configuration asks before it replaces the rows.
  ui.answers.push_back(MsgButton::Oui);
  // Set before the button is clicked, so that the default configuration includes a Wednesday row,
  // found in row 4.
  d.CheckMercredi->setChecked(true);
  d.ButtonDefaut->click();
  EXPECT_EQ(d.Grille->Cells(TResaJoursForm::ColJour, 4), U("mercredi"));
  EXPECT_EQ(d.Grille->Cells(TResaJoursForm::ColPrestation, 1), U("(facultatif)"));
  EXPECT_EQ(d.ComboJour->currentText(), U("Lundi")) << "row 2 in the controls";
  // The controls write into the current row.
  d.Grille->SetCurrentCell(0, 3);
  EXPECT_EQ(d.ComboDebutJour->currentText(), U("Lundi")) << "Tuesday's row";
  d.Grille->SetCurrentCell(0, 7);
  EXPECT_EQ(d.ComboDebutJour->currentText(), QString()) << "a row without reserved day clears the controls";
  d.ComboJour->setCurrentIndex(6);
  // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so the
  // signal is sent by hand to have the grid written.
  emit d.ComboJour->activated(6);
  EXPECT_EQ(d.Grille->Cells(TResaJoursForm::ColJour, 7), U("Samedi"));
  RenderScreenshot(SkinProgramme::Habiller(d), U("param_resa_jours.png"));
  d.Valider->click();
  EXPECT_EQ(ui.shown.empty() ? QString() : ui.shown.back().text, U("Vous devez renseigner le jour de dédut"))
      << "Saturday's row has no start day";
  EXPECT_EQ(scalar(U("select count(*) from RESA_JOURS")).toInt(), 2) << "nothing saved";
  // Emptying row 7 removes the incomplete Saturday, the only obstacle to the save, and the table
  // then goes from 2 rows to 5.
  d.Grille->ViderLignes(7, 7);
  d.Valider->click();
  EXPECT_EQ(scalar(U("select count(*) from RESA_JOURS")).toInt(), 5);
}
// The planning is the general parameters': without their right its
// writing buttons are disabled, and reached anyway they are refused before
// the question; the planning's save itself refuses.
TEST_F(CdmTest, PlanningDialogWritesNothingWithoutTheParametersRight) {
  creer();
  Ecole::Droits::AjouterConsultation(*db);
  LoginConsultation consultation(*db);
  const int avant = scalar(U("select count(*) from RESA_JOURS")).toInt();
  TResaJoursForm d;
  const QList<TLignePlanning> lignes = d.LignesGrille();
  EXPECT_FALSE(d.Valider->isEnabled());
  EXPECT_FALSE(d.ButtonDefaut->isEnabled());
  // Oui is queued for both buttons, so if either asked its question, the answer would let the
  // action go on and the checks below would catch it.
  ui.answers = {MsgButton::Oui, MsgButton::Oui};
  for (QPushButton* b : {d.ButtonDefaut, d.Valider}) {
    ui.shown.clear();
    // click() does nothing on a disabled button; enabling it by force is what reaches the refusal
    // inside the handler.
    b->setEnabled(true);
    b->click();
    ASSERT_FALSE(ui.shown.empty()) << b->objectName().toStdString();
    EXPECT_EQ(ui.shown.front().text, U("Vous n'avez pas accés à cette fonction")) << b->objectName().toStdString();
    EXPECT_EQ(ui.shown.size(), 1u) << "nothing asked";
  }
  EXPECT_EQ(d.LignesGrille(), lignes) << "the default configuration not taken";
  try {
    // Calls the data module directly, without the window, to show that the save refuses on its own
    // and does not depend on the disabled buttons.
    TResaJoursDM().Enregistrer(TResaJoursDM::ConfigurationParDefaut(true));
    // ADD_FAILURE marks the test as failed but lets it continue, so the row count is still
    // compared.
    ADD_FAILURE() << "the planning was saved";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Vous n'avez pas accés à cette fonction"));
  }
  EXPECT_EQ(scalar(U("select count(*) from RESA_JOURS")).toInt(), avant);
}
}  // namespace
