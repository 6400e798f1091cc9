// The SEPA payment file window under offscreen Qt: the three kinds and what
// each shows, the establishment panel, the division picker, a run through
// "OK" whose cover sheet prints the file's control sum, and the pictures.
#include "banking/sepa/sepa_virement_form.h"
#include "app/data/cdm_test_support.h"
#include "foundation/ui/bank_edits.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/errors.h"
#include "platform/report/prepared_report.h"
#include "platform/report_ui/report_preview.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_sepa.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/frame_list_box_division.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <gtest/gtest.h>

namespace {

using T = TTypeDisquette;

// Widens the shared window fixture with the SEPA receipts, a pinned clock and a French locale, so
// that dates, file names and printed amounts come out the same on any machine. The clock is a
// member, hence already pinned when SetUp runs and still pinned through TearDown.
class SepaFormTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    // The receipts go in once the base SetUp has provided the database, and before a window is
    // built, because the windows fill their fields from these rows.
    Ecole::Sepa::Ajouter(*db);
    ini->debug = true;
    ini->DebugEtatPath = QStringLiteral(VARNOKE_REPORT_TEMPLATES);
    demarrer();
    // The default locale holds for the whole process. The cover sheet prints its total with a
    // decimal comma (75,10), whereas the XML keeps a point (75.10).
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  }
  // Puts the C locale back before the base teardown, otherwise the French one would leak into
  // later tests of the same process.
  void TearDown() override {
    QLocale::setDefault(QLocale::c());
    CdmTest::TearDown();
  }
  // The expected values hang on this day: the file name ends in 20250120, and a debit date six
  // days on falls on Sunday 26 and moves to Monday 27.
  ClockScope horloge{DateTime::fromDateTime(2025, 1, 20, 10, 30, 0)};  // a Monday
};

// One window is switched through the three kinds in turn, so a control shown or hidden for one
// kind has to be put right for the next. The checks after the loop apply to the kind set last, the
// debits.
TEST_F(SepaFormTest, TheThreeKindsAndTheEstablishmentPanel) {
  SkinProgramme skin;
  TSEPAVirementForm f;
  // The texts are what the window must show for the kind. The four flags say whether the partner
  // identifier, the creditor identifier, the batch booking box and the service picker are shown.
  struct Cas {
    const char *propriete, *caption, *periode, *date, *png;
    bool ident, ics, batch, services;
  };
  // The debits must stay last in this list: the date six days on and the other values read after
  // the loop are those of a debit window.
  for (const Cas& c : {Cas{"BoursesVirements", "Fichier de virement", "Bourses traitées", "Date de règlement",
                           "banking_sepa_bourses.png", false, false, false, true},
                       Cas{"FinancesVirements", "Fichier de virement", "Remboursements", "Date de règlement",
                           "banking_sepa_remboursements.png", true, false, false, true},
                       Cas{"FinancesPrelevements", "Fichier de prélèvement", "Prélèvements", "Date d'échéance",
                           "banking_sepa_prelevements.png", true, true, true, false}}) {
    f.setProperty("TypeDisquette", U(c.propriete));
    EXPECT_EQ(f.property("TypeDisquette").toString(), U(c.propriete));
    EXPECT_EQ(f.windowTitle(), U(c.caption));
    EXPECT_EQ(f.SkinLabelDates->text(), U(c.periode));
    EXPECT_EQ(f.DateReglementLabel->text(), U(c.date));
    // isHidden() reports the control's own state, while isVisible() would also depend on whether
    // the window itself is on screen.
    EXPECT_EQ(!f.EditIdentPartenaire->isHidden(), c.ident) << c.propriete;
    EXPECT_EQ(!f.EditICS->isHidden(), c.ics) << c.propriete;
    // The label of the creditor identifier is checked by its text: it is empty for the two
    // transfer kinds.
    EXPECT_EQ(f.LabelICS->text().isEmpty(), !c.ics) << c.propriete;
    EXPECT_EQ(!f.CheckBox_BatchBooking->isHidden(), c.batch) << c.propriete;
    EXPECT_EQ(!f.FSelectServices->isHidden(), c.services) << c.propriete;
    SkinProgramme::Appliquer(f);
    RenderScreenshot(f, U(c.png));
  }
  // Never sent a debit file: six days on, off the week end (Sunday 26 → Monday 27).
  EXPECT_EQ(f.DateTimePickerReglement->Date(), DateTime::fromDate(2025, 1, 27));
  EXPECT_EQ(f.EditNumFichierJour->value(), 1);
  // Two numbered establishments: the panel, the main one chosen and loaded.
  EXPECT_FALSE(f.PanelChoixEtab->isHidden());
  // The panel and the plain establishment picker stand in for one another: with two numbered
  // establishments the panel is shown and the picker hidden.
  EXPECT_TRUE(f.FSelectEtablissement->isHidden());
  EXPECT_EQ(f.ComboBoxEtab->currentText(), U("Etablissement principal : Lycée Jean Moulin"));
  // The window puts the name in capitals. The same name read through ChargerEtablissement of the
  // run keeps its small letters, "Lycée Jean Moulin".
  EXPECT_EQ(f.EditNomRemettant->text(), U("LYCÉE JEAN MOULIN"));
  EXPECT_EQ(f.EditIdentPartenaire->text(), U("604918QT"));  // "ABC123" in the database
  EXPECT_EQ(f.EditIBAN_Etab->text(), U("FR76 1007 1750 0000 0001 0001 249"));
  // A BIC has 8 or 11 characters, so 11 lets the longer form in whole.
  EXPECT_EQ(f.EditBIC_Etab->maxLength(), 11);
  // The collège alone ticked: its parameters.
  f.CheckListBoxEtab->UnCheckAll();
  // The tick is set from code, then the click handler is called by hand, which is what makes the
  // window take the new establishment and load its number.
  f.CheckListBoxEtab->CheckID(Ecole::Etablissement::College);
  f.CheckListBoxEtabClickCheck();
  EXPECT_EQ(f.GetEtablissementCourant(), Ecole::Etablissement::College);
  EXPECT_EQ(f.EditNumeroEtablissement->text(), U("0750002B"));
  // The conditions are a continuation of a where clause: they must open with "and " to be appended
  // to the statement as they are.
  EXPECT_TRUE(f.GetConditionsSQL().startsWith(U("and ")));
  EXPECT_TRUE(f.GetConditionsSQL().contains(U("INDIVIDU.ETABLISSEMENT")));
}

// The frame sums up in a label what is ticked in its dialog. With no restriction it says "Tous"
// and Selection() is false; with one division ticked it turns to a bold "Sélection >" and yields a
// condition.
TEST_F(SepaFormTest, TheDivisionPicker) {
  SkinProgramme skin;
  TFrameSelectDivision frame;
  EXPECT_EQ(frame.LabelTous->text(), U("Tous    "));
  EXPECT_FALSE(frame.Selection());
  TFrameListBox_Division& liste = *frame.Dialogue()->FrameListBox_Division;
  // Ticks are emptied first, so that the division set next is the one thing selected.
  liste.UnCheckAll();
  liste.SetIDsCoches(QString::number(Ecole::Division::SecondeA));
  // The ticks were changed in the dialog's list from code, so the frame is told to read them again
  // before its label is checked.
  frame.MettreAJour();
  EXPECT_EQ(frame.LabelTous->text(), U("Sélection >"));
  EXPECT_TRUE(frame.LabelTous->font().bold());
  EXPECT_TRUE(frame.Selection());
  EXPECT_FALSE(frame.GetWhere(false).isEmpty());
  SkinProgramme::Appliquer(*frame.Dialogue());
  RenderScreenshot(*frame.Dialogue(), U("banking_sepa_divisions.png"));
  SkinProgramme::Appliquer(frame);
  frame.resize(420, 40);
  RenderScreenshot(frame, U("banking_sepa_division_frame.png"));
}

// Drives the whole path from the fields to the files. The receipts of 6 January hold first and
// recurrent debits, so one OK makes two files, two cover sheets and two messages, but a single
// list of created files.
TEST_F(SepaFormTest, ARunThroughOkPreviewsTheCoverWithTheFileTotal) {
  SkinProgramme skin;
  QTemporaryDir dossier;
  TSEPAVirementForm f;
  f.setProperty("TypeDisquette", U("FinancesPrelevements"));
  f.DirectoryEdit->setText(dossier.path());
  f.DateBetweenPanel->EditDebut()->SetDate(DateTime::fromDate(2025, 1, 6));
  f.DateBetweenPanel->EditFin()->SetDate(DateTime::fromDate(2025, 1, 6));
  // 24 January is four days after the pinned day, inside the 3 to 45 days the run accepts for a
  // debit.
  f.DateTimePickerReglement->SetDate(DateTime::fromDate(2025, 1, 24));
  f.EditNumFichierJour->setValue(4);
  QStringList messages, listes;
  // Messages and lists are collected instead of opening windows. The cover service is left as it
  // is, so the real preview opens.
  f.Services.Message = [&](const QString& m) { messages << m; };
  f.Services.AfficherLignes = [&](const QString& t, const QString&, const QStringList& l) {
    listes << t + U(": ") + l.join(U(" / "));
  };
  QList<QStringList> couvertures;
  ModalScript script;
  // Both previews are scripted before OK is pressed, one for each file, because ValiderClick does
  // not return while a modal window is open. Each script step must close its window or the run
  // would stay blocked there.
  for (int i = 0; i < 2; ++i)
    script.then("ReportPreview", [&](QWidget* w) {
      // The texts are copied while the preview is still open, since the window is closed a few
      // lines further on.
      couvertures << static_cast<ReportPreview*>(w)->prepared().texts(1);
      if (couvertures.size() == 1) {
        SkinProgramme::Appliquer(*w);
        SaveScreenshot(*w, U("banking_sepa_bordereau.png"));
      }
      w->close();
    });
  f.ValiderClick();
  EXPECT_EQ(script.pending(), 0);
  // The field ends on the last number used, not the next free one: the first debits took 4 and the
  // recurrent ones 5.
  EXPECT_EQ(f.EditNumFichierJour->value(), 5);
  EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files).size(), 2);
  // A hard stop, because both entries are indexed below.
  ASSERT_EQ(couvertures.size(), 2);
  const QString premiere = couvertures[0].join(U(" "));
  EXPECT_TRUE(premiere.contains(U("Bordereau des prélèvements : Fichier FIRST"))) << premiere.toStdString();
  EXPECT_TRUE(premiere.contains(U("Montant total : 75,10 EUR"))) << premiere.toStdString();
  EXPECT_TRUE(couvertures[1].join(U(" ")).contains(U("Montant total : 32,35 EUR")));
  ASSERT_EQ(messages.size(), 2);
  EXPECT_TRUE(messages[0].startsWith(U("Le fichier de premier prélèvement (Fichier FIRST) a été créé : ")));
  EXPECT_TRUE(messages[0].endsWith(U("\r\rLes bordereaux d'accompagnement vont s'afficher")));
  ASSERT_EQ(listes.size(), 1);
  EXPECT_TRUE(listes[0].startsWith(U("Fichiers créés: Fichier de premier prélèvement - Fichier FIRST : ")));
  // The file's control sum is the cover's total.
  QFile first(QDir(dossier.path()).filePath(U("Prelevements_0750001A_004_20250120.xml")));
  ASSERT_TRUE(first.open(QIODevice::ReadOnly));
  EXPECT_TRUE(first.readAll().contains("<CtrlSum>75.10</CtrlSum>"));
}

// The identifier is checked in two places: on leaving the field, where a prompt warns, and on OK,
// where an error stops the run. Both use the same text.
TEST_F(SepaFormTest, TheCreditorIdentifierIsCheckedWhereItIsTyped) {
  RecordingUserInteraction prompts;
  TSEPAVirementForm f;
  f.setProperty("TypeDisquette", U("FinancesPrelevements"));
  EXPECT_EQ(f.EditICS->text(), U("FR72ZZZ123456"));
  // Real key strokes are needed here: Return makes the line edit emit editingFinished, which
  // setText() does not do.
  auto taper = [&](const QString& texte) {
    f.EditICS->clear();
    QTest::keyClicks(f.EditICS, texte);
    QTest::keyClick(f.EditICS, Qt::Key_Return);
  };
  const QString faux = U("L'ICS de l'établissement est incorrect : FR12ZZZ123456\rSa clé de contrôle (12) ne "
                         "correspond pas : vérifiez-le auprès de la banque.");
  taper(U("fr12zzz123456"));
  // The field turns the letters into capitals, so the message quotes FR12ZZZ123456 although small
  // letters were typed.
  EXPECT_EQ(f.EditICS->text(), U("FR12ZZZ123456"));
  ASSERT_EQ(prompts.shown.size(), 1);
  EXPECT_EQ(prompts.lastText(), faux);
  // A right one, or an empty one (OK says it), is taken in silence.
  taper(U("FR72ZZZ123456"));
  taper(QString());
  EXPECT_EQ(prompts.shown.size(), 1);
  // OK refuses the mistyped one before any file.
  QTemporaryDir dossier;
  f.DirectoryEdit->setText(dossier.path());
  f.DateBetweenPanel->EditDebut()->SetDate(DateTime::fromDate(2025, 1, 6));
  f.DateBetweenPanel->EditFin()->SetDate(DateTime::fromDate(2025, 1, 6));
  f.DateTimePickerReglement->SetDate(DateTime::fromDate(2025, 1, 24));
  // setText() raises no editingFinished, so the wrong value gets into the field without a prompt
  // and it is OK that has to catch it.
  f.EditICS->setText(U("FR12ZZZ123456"));
  try {
    f.ValiderClick();
    ADD_FAILURE() << "a file was made";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), faux);
  }
  EXPECT_TRUE(QDir(dossier.path()).entryList(QDir::Files).isEmpty());
  // Transfers carry no creditor identifier: nothing is said.
  f.setProperty("TypeDisquette", U("FinancesVirements"));
  f.EditICS->setText(U("FR12ZZZ123456"));
  // The field is hidden for transfers, so the signal is emitted by hand to show that the check
  // depends on the kind.
  emit f.EditICS->editingFinished();
  EXPECT_EQ(prompts.shown.size(), 1);
}

// The 18 character limit binds what is typed, not what is loaded: the keeper's name here has 42
// characters and must come through the field, the file and the database uncut.
TEST_F(SepaFormTest, LongNamesAreLoadedWholeAndTheRunKeepsThemWhole) {
  exec(U("update ETABLISSEMENT set DESIGNATION = 'Lycée d''Enseignement Général Jean-Moulin', "
         "ORGANISME_BANCAIRE2 = 'Direction Régionale des Finances Publiques' where ID = 1"));
  TSEPAVirementForm f;
  f.setProperty("TypeDisquette", U("FinancesVirements"));
  EXPECT_EQ(f.EditNomRemettant->text(), U("LYCÉE D'ENSEIGNEMENT GÉNÉRAL JEAN-MOULIN"));
  EXPECT_EQ(f.EditNom_DFT->text(), U("DIRECTION RÉGIONALE DES FINANCES PUBLIQUES"));
  // Typing still stops at 18 characters, and a loaded name may be shortened.
  QTest::keyClick(f.EditNom_DFT, Qt::Key_Backspace);
  EXPECT_EQ(f.EditNom_DFT->text(), U("DIRECTION RÉGIONALE DES FINANCES PUBLIQUE"));
  f.EditNom_DFT->selectAll();
  QTest::keyClicks(f.EditNom_DFT, U("tresorerie generale des bouches"));
  // The typed text is cut after 18 characters, "TRESORERIE" and a blank and "GENERAL" making 10 +
  // 1 + 7.
  EXPECT_EQ(f.EditNom_DFT->text(), U("TRESORERIE GENERAL"));
  // Loading the establishment again drops the typed name, which had not been saved, and brings
  // back the one in the database.
  f.ChargerEtablissement(f.GetEtablissementCourant());
  EXPECT_EQ(f.EditNom_DFT->text(), U("DIRECTION RÉGIONALE DES FINANCES PUBLIQUES"));
  // A refund file: the names whole in the file, the keeper's whole in the database.
  QTemporaryDir dossier;
  f.DirectoryEdit->setText(dossier.path());
  f.DateBetweenPanel->EditDebut()->SetDate(DateTime::fromDate(2025, 1, 6));
  f.DateBetweenPanel->EditFin()->SetDate(DateTime::fromDate(2025, 1, 6));
  QStringList messages;
  f.Services.Message = [&](const QString& m) { messages << m; };
  f.Services.AfficherLignes = [&](const QString& t, const QString&, const QStringList& l) {
    messages << t + U(": ") + l.join(U(" / "));
  };
  // An empty cover service keeps the preview from opening, as nothing here would close it.
  f.Services.Couverture = [](const TCouvertureSEPA&) {};
  f.ValiderClick();
  const QStringList fichiers = QDir(dossier.path()).entryList(QDir::Files);
  ASSERT_EQ(fichiers.size(), 1) << messages.join(U("\n")).toStdString();
  QFile fichier(QDir(dossier.path()).filePath(fichiers[0]));
  ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
  const QString xml = QString::fromUtf8(fichier.readAll());
  // In the file the accents are gone and the establishment number precedes the sender's name. The
  // accents stay in the database, as the last check shows.
  EXPECT_TRUE(xml.contains(U("<Nm>0750001A-LYCEE D'ENSEIGNEMENT GENERAL JEAN-MOULIN</Nm>"))) << xml.toStdString();
  EXPECT_TRUE(xml.contains(U("<Nm>DIRECTION REGIONALE DES FINANCES PUBLIQUES</Nm>"))) << xml.toStdString();
  EXPECT_EQ(scalar(U("select ORGANISME_BANCAIRE2 from ETABLISSEMENT where ID = 1")).toString(),
            U("DIRECTION RÉGIONALE DES FINANCES PUBLIQUES"));
}

}  // namespace

namespace {

TEST_F(SepaFormTest, MandateReferencesWindow) {
  SkinProgramme skin;
  TRUMAutoForm f;
  EXPECT_EQ(f.windowTitle(), U("Références Uniques de Mandat"));
  EXPECT_TRUE(f.CheckBoxOnlyNull->isChecked());
  SkinProgramme::Appliquer(f);
  RenderScreenshot(f, U("banking_sepa_rum.png"));
  // A predictable generator takes the place of the real one, so the reference expected for pupil
  // 740004 can be written down.
  f.Reference = [](int id) { return U("REF-") + QString::number(id); };
  // Only the collège's pupils (none of them without a reference) then the lycée's.
  RecordingUserInteraction prompts;
  // Answers are queued before the click that asks the question. "Non" comes first to show that
  // refusing leaves the column null, then the same click with "Oui" fills it.
  prompts.answers.push_back(MsgButton::Non);
  f.ValiderClick();
  EXPECT_EQ(prompts.shown.last().text, U("Confirmez vous la création des RUM"));
  EXPECT_TRUE(scalar(U("select RUM from INDIVIDU where ID = 740004")).isNull());
  prompts.answers.push_back(MsgButton::Oui);
  f.ValiderClick();
  EXPECT_EQ(scalar(U("select RUM from INDIVIDU where ID = 740004")).toString(), U("REF-740004"));
  EXPECT_TRUE(prompts.lastText().endsWith(U(" RUM ont été mis à jour"))) << prompts.lastText().toStdString();
}

}  // namespace
