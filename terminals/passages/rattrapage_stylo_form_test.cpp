// "Lecteur de secours" on the school's copy under the program's skin: its
// layout in each mode, an import with errors, the report saved and printed,
// and its place in the window registry. Each picture is saved in
// <build>/screenshots.
#include "terminals/passages/rattrapage_stylo_form.h"
#include "access/decision_test_support.h"
#include "app/session/login_consultation_test_support.h"
#include "app/window_classes.h"
#include "finance/calcul_soldes.h"
#include "foundation/common/constants.h"
#include "foundation/common/user_settings.h"
#include "foundation/ui/rtf_text.h"
#include "foundation/ui/skin_test_support.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_droits.h"
#include "platform/testing/screenshot.h"
#include "terminals/passages/fenetres_passages.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>
#include <gtest/gtest.h>

namespace {

// Gives the window a context made of the fixture's own engine, datasets and clock. The context
// only points to calcul, q and aux, so a window must be destroyed before the fixture, as the local
// unique_ptr in each test ensures.
class RattrapageStyloFormTest : public DecisionTest {
protected:
  void SetUp() override {
    DecisionTest::SetUp();
    // The shared tValidBadge is released before and after each test, so that nothing it holds
    // passes from one test to the next.
    tValidBadge::LibererGlobal();
    exec(U(RepasPayes));
    contexte.CalculSoldes = &calcul;
    contexte.DataSet = &q;
    contexte.DataSetAux = &aux;
    contexte.DossierInstallation = programme.path();
    // The file's lines give day and month without a year. With the clock fixed on 20 March 2025,
    // "14/03" is reported as 14/03/2025, whatever day the test runs.
    contexte.Maintenant = [] { return DateTime::fromDateTime(2025, 3, 20, 10, 0); };
  }
  void TearDown() override {
    tValidBadge::LibererGlobal();
    DecisionTest::TearDown();
  }
  std::unique_ptr<TFRattrapageStylo> fenetre(int mode) {
    auto f = std::make_unique<TFRattrapageStylo>(nullptr, contexte);
    // Must precede show(): the window reads the property at its first display and not afterwards.
    f->setProperty("Source", mode);
    f->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    return f;
  }
  // A backup reader's file with a passage, a badge nobody has and a line
  // that cannot be read.
  std::unique_ptr<TFRattrapageStylo> apresImport() {
    const QString chemin = source.filePath(U("styl01.dat"));
    QFile f(chemin);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Lecteur 1\nService unique\n12:05 14/03 1004\n12:30 14/03 000000099990\n12h40 14/03 1004\n");
    f.close();
    auto w = fenetre(Secours);
    w->EditFichier->setText(chemin);
    // A real click, so the import goes through the button's slot and its enabled state, unlike a
    // direct call to ImportClick. It returns once the import is over, so the report can be read at
    // once.
    QTest::mouseClick(w->ButtonImport, Qt::LeftButton);
    return w;
  }

  RecordingUserInteraction ui;
  SkinProgramme skin;
  TCalculSoldes calcul;
  TContexteImport contexte;
  QTemporaryDir source, programme;
};

TEST_F(RattrapageStyloFormTest, EachModeHasItsLayout) {
  // The tablette column counts for PDA_ANDROID alone; the other modes never read it. That mode
  // appears twice because its layout also depends on the tablet type.
  const struct {
    int mode;
    const char* tablette;
    const char* titre;
    const char* etiquette;
    bool typeTablette, testAdb, touchPanel;
    const char* png;
  } cas[] = {
      {Secours, "1", "Importation lecteur de secours", "Sélectionner le fichier à importer", false, false, true,
       "rattrapage_secours.png"},
      {PDA_ANDROID, "1", "Importation Android",
       "Connecté la tablette avec un cable USB et cliquer sur \"Importer\"", true, true, false,
       "rattrapage_android.png"},
      {PDA_ANDROID, "0", "Importation PDA", "Connecté le PDA avec un cable USB et cliquer sur \"Importer\"", true,
       false, false, "rattrapage_pda.png"},
      {Handkey, "1", "Importation Handkey", "Sélectionner le fichier à importer", false, false, false,
       "rattrapage_handkey.png"},
      {ExportFromVRKv2, "1", "Importation de passages", "Sélectionner le fichier à importer", false, false, false,
       "rattrapage_export.png"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.titre);
    // Written before the window is made, since showing it in mode 3 reads the value.
    EcrireRegistreProgramme(false, U("android_ou_pda"), U(c.tablette));
    auto f = fenetre(c.mode);
    EXPECT_EQ(f->Mode(), c.mode);
    EXPECT_EQ(f->windowTitle(), U(c.titre));
    EXPECT_EQ(f->LabelFichier->text(), U(c.etiquette));
    EXPECT_EQ(f->ButtonAndroid_ou_pda->isVisible(), c.typeTablette);
    EXPECT_EQ(f->ButtonTestADB->isVisible(), c.testAdb);
    EXPECT_EQ(f->ButtonTouchPanelFolder->isVisible(), c.touchPanel);
    // Of these layouts, the PDA one alone fills in a path by itself.
    if (c.mode == PDA_ANDROID && c.tablette == QLatin1String("0")) {
      EXPECT_EQ(f->EditFichier->text(), U("\\Program Files\\VarnokeCSv2Pocket\\VarnokeCSv2Pocket.out"));
    }
    ASSERT_TRUE(SaveScreenshot(*f, U(c.png)));
  }
  // No choice stored yet: the user picks the terminal, and it is kept.
  EcrireRegistreProgramme(false, U("android_ou_pda"), U("-1"));
  // The question comes up while the window is being shown, so its answer has to be queued
  // beforehand.
  ui.answers.push_back(0);
  auto f = fenetre(PDA_ANDROID);
  EXPECT_EQ(f->TypeTablette(), 0);
  EXPECT_TRUE(ui.shown.last().text.startsWith(U("Type de terminal")));
  // The default passed here is "1", so reading "0" proves that the choice was really stored.
  EXPECT_EQ(LireRegistreProgramme(false, U("android_ou_pda"), U("1")), U("0"));
  // "Type tablette" asks again; a cancelled choice means Android.
  ui.answers.push_back(-1);
  QTest::mouseClick(f->ButtonAndroid_ou_pda, Qt::LeftButton);
  EXPECT_EQ(f->TypeTablette(), 1);
  EXPECT_EQ(f->windowTitle(), U("Importation Android"));
}

TEST_F(RattrapageStyloFormTest, ImportWithErrorsShowsTheReport) {
  auto f = apresImport();
  const QString rapport = f->LogMemo->toPlainText();
  EXPECT_TRUE(rapport.contains(U("-Badge 1004 -DUPONT Nathan  - 14/03/2025 12:05:00 - Déjeuner - Passage lecteur "
                                 "secours")))
      << rapport.toStdString();
  // Lines that fail do not stop the import: the good passage, the list of errors and the closing
  // line are all in the same report.
  EXPECT_TRUE(rapport.contains(U("Liste des erreurs et passages non enregistrés")));
  EXPECT_TRUE(rapport.contains(U("  ligne : 12h40 14/03 1004 :  ")));
  EXPECT_TRUE(rapport.contains(U("Importation terminée.")));
  EXPECT_TRUE(ui.texts().contains(U("Importation terminée")));
  ASSERT_TRUE(SaveScreenshot(*f, U("rattrapage_rapport_erreurs.png")));
}

TEST_F(RattrapageStyloFormTest, ReportSavedAndPrinted) {
  auto f = apresImport();
  const QString texte = f->LogMemo->toPlainText();
  QTemporaryDir dossier;
  // Sauver is called directly to do without the file dialog, and the two extensions exercise both
  // formats.
  f->Sauver(dossier.filePath(U("rapport.rtf")));
  f->Sauver(dossier.filePath(U("rapport.txt")));
  QFile rtf(dossier.filePath(U("rapport.rtf"))), txt(dossier.filePath(U("rapport.txt")));
  ASSERT_TRUE(rtf.open(QIODevice::ReadOnly) && txt.open(QIODevice::ReadOnly));
  const QByteArray brut = rtf.readAll();
  EXPECT_TRUE(Rtf::looksLikeRtf(brut));
  // Trimmed on both sides, because the trip through RTF may change the blank ends. The text file
  // just below must match exactly.
  EXPECT_EQ(Rtf::toPlainText(brut).trimmed(), texte.trimmed());
  EXPECT_EQ(QString::fromUtf8(txt.readAll()), texte);

  // Output to a PDF file needs no real printer, and Imprimer skips the print dialog that
  // PrintClick opens.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dossier.filePath(U("rapport.pdf")));
  f->Imprimer(printer);
  const QString pdf = PdfText(dossier.filePath(U("rapport.pdf")));
  EXPECT_TRUE(pdf.contains(U("Importation lecteur de secours"))) << pdf.toStdString();
  EXPECT_TRUE(pdf.contains(U("DUPONT Nathan")));
  EXPECT_TRUE(pdf.contains(U("Liste des erreurs et passages non enregistrés")));
  EXPECT_TRUE(pdf.contains(U("Importation terminée.")));
}

// The menu commands open it through the registry and give its mode.
// The import is the import function's, save from the Handkey entry, whose
// right it takes (domain 3, change): the button and the action follow it.
TEST_F(RattrapageStyloFormTest, TheHandkeyImportTakesTheRightOfItsEntry) {
  Ecole::Droits::AjouterConsultation(*db);
  struct Cas {
    int mode, import, fiche;
    bool permis;
  };
  // The two rights are crossed so that reading the wrong one fails. Handkey is refused with IMPORT
  // at 1 and FICHE_INDIV at 1, then allowed with 0 and 101; Secours with the same 0 and 101 is
  // refused.
  for (const Cas& c : {Cas{Secours, 1, 1, true}, Cas{Handkey, 1, 1, false}, Cas{Handkey, 0, 101, true},
                       Cas{Secours, 0, 101, false}}) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.import) + " " + std::to_string(c.fiche));
    // The login comes before the window, which asks for the rights as soon as it is built, and
    // being declared first it also outlasts the window.
    LoginConsultation login(*db, {{"IMPORT", c.import}, {"FICHE_INDIV", c.fiche}});
    auto w = fenetre(c.mode);
    EXPECT_EQ(w->ButtonImport->isEnabled(), c.permis);
    // The file does not exist, so a permitted import gets past the check and can fail only later,
    // with another message. That is why the permitted cases merely require a text different from
    // the refusal.
    w->EditFichier->setText(source.filePath(U("absent.dat")));
    QString texte;
    try {
      // Called directly, past the greyed button, to show that the action checks the right by
      // itself.
      w->ImportClick();
    } catch (const Error& e) {
      texte = e.message();
    }
    const QString refus = c.mode == Handkey ? U("Votre profil ne permet pas de modifier")
                                            : U("Vous n'avez pas accés à cette fonction");
    if (c.permis) EXPECT_NE(texte, refus);
    else EXPECT_EQ(texte, refus);
  }
}

TEST_F(RattrapageStyloFormTest, RegisteredUnderItsClass) {
  EnregistrerFenetresPassages();
  const FabriqueFenetre* fab = TrouverClasseFenetre(U("TFRattrapageStylo"));
  ASSERT_NE(fab, nullptr);
  EXPECT_EQ(fab->Genre, GenreFenetre::Dialogue);
  // The factory returns a bare pointer; the unique_ptr takes ownership of it.
  std::unique_ptr<QWidget> w(fab->Creer(0, -1));
  auto* f = dynamic_cast<TFRattrapageStylo*>(w.get());
  ASSERT_NE(f, nullptr);
  // The mode is given after creation, the order that obliges the window to wait for its first
  // display before reading it.
  w->setProperty("Source", Handkey);
  w->show();
  EXPECT_EQ(f->Mode(), int(Handkey));
  EXPECT_EQ(w->windowTitle(), U("Importation Handkey"));
}

}  // namespace
