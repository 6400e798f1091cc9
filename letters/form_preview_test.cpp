/*
 * Runs the letter preview dialog and checks what it gives back. The dialog tests queue a step in a
 * ModalScript, then call VisualiserRTF or VisualiserWord, which blocks while that step works on
 * the open form and leads it to close; the in-out choices are compared afterwards. The PDF cases
 * use a one-page letter generated into a temporary directory, and the last test works on a
 * TWordContainer alone, without a dialog.
 */
#include "letters/form_preview.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "letters/page_pdf_test_support.h"
#include "platform/report/document_pdf.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "platform/testing/wait.h"
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QTextDocument>
#include <QtPdf/QPdfDocument>
#include <QtPdfWidgets/QPdfView>
#include <QtTest/QTest>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTextEdit>
#include <gtest/gtest.h>

namespace {

TFormPreview* apercu(QWidget* w) { return qobject_cast<TFormPreview*>(w); }

void cliquer(QButtonGroup* groupe, int index) { groupe->button(index)->click(); }

// The three in-out arguments of the static preview calls, as they stand once the dialog has
// closed.
struct Resultat {
  int mail, impression;
  bool continuer;
};

// A preview of text lines, driven by `act` (which closes it).
Resultat visualiserRTF(int mail, int impression, std::function<void(TFormPreview*)> act) {
  // Starts as true, so a false in the result can only come from the dialog.
  bool continuer = true;
  ModalScript script;
  // The step must be queued before the call below, which does not return until the dialog closes;
  // act therefore runs while VisualiserRTF is still waiting.
  script.then("TFormPreview", [&](QWidget* w) { act(apercu(w)); });
  TFormPreview::VisualiserRTF({U("Madame, Monsieur DUPONT"), U("Solde : 12,50 €")}, U("Courrier aux familles"), mail,
                              impression, continuer, U("lettre 1 sur 3"));
  // Zero pending steps proves that the dialog opened and act ran; otherwise a preview that never
  // showed could go unnoticed.
  EXPECT_EQ(script.pending(), 0);
  return {mail, impression, continuer};
}

// The file lies in dir and disappears with it, so the caller keeps dir alive while the path is in
// use.
QString pdfDeLettre(const QTemporaryDir& dir) {
  QTextDocument doc;
  doc.setHtml(U("<h2>Collège Jean Moulin</h2><p>Madame, Monsieur DUPONT,</p>"
                "<p>Le solde du compte de restauration de Paul s'élève à <b>12,50 €</b>.</p><p>Le gestionnaire</p>"));
  DocumentPdf pdf(true, false);
  pdf.Source = &doc;
  const QString fichier = dir.filePath("lettre.pdf");
  pdf.ImprimerPDF(fichier, false);
  return fichier;
}
}  // namespace

TEST(FormPreviewTest, TextPageShowsTheLetterAndGivesTheChoicesOnOk) {
  SkinProgramme skin;
  const Resultat r = visualiserRTF(0, 0, [](TFormPreview* f) {
    EXPECT_EQ(f->windowTitle(), U("Courrier aux familles"));
    EXPECT_EQ(f->Notebook->currentWidget(), f->PageRTF);
    EXPECT_EQ(f->editor->toPlainText(), U("Madame, Monsieur DUPONT\nSolde : 12,50 €"));
    EXPECT_TRUE(f->editor->isReadOnly());
    EXPECT_EQ(f->LabelCount->text(), U("lettre 1 sur 3"));
    EXPECT_TRUE(f->RadioGroupPrint->isVisible());
    EXPECT_TRUE(f->RadioGroupMail->isVisible());
    EXPECT_TRUE(f->BoutonsPrint->button(0)->isChecked());
    EXPECT_EQ(f->BoutonsMail->button(2)->text(), U("Annuler tous ls envois par mail "));
    EXPECT_TRUE(SaveScreenshot(*f, "apercu_courrier_rtf.png"));
    cliquer(f->BoutonsPrint, 1);
    cliquer(f->BoutonsMail, 2);
    // A choice that validates by itself starts the window's timer: with
    // both groups shown, none runs, and nothing the clicks queued closed it.
    EXPECT_TRUE(WaitForEmptyQueue());
    EXPECT_FALSE(f->TimerValider->isActive()) << "both groups shown: no validation by itself";
    EXPECT_TRUE(f->isVisible());
    f->ButtonValider->click();
  });
  EXPECT_EQ(r.impression, 1);
  EXPECT_EQ(r.mail, 2);
  EXPECT_TRUE(r.continuer);
}

TEST(FormPreviewTest, HiddenGroupsAndTheChoiceThatValidatesByItself) {
  // The mail not offered: "Ne pas imprimer ce courrier" closes the dialog 200 ms later.
  QElapsedTimer chrono;
  // 3 for mail means that the choice is not offered: its group stays hidden and the 3 comes back
  // unchanged. With one group left, print choice 1 starts TimerValider, which closes the form, so
  // the step has no click on ButtonValider.
  Resultat r = visualiserRTF(3, 0, [&](TFormPreview* f) {
    EXPECT_FALSE(f->RadioGroupMail->isVisible());
    EXPECT_TRUE(f->RadioGroupPrint->isVisible());
    chrono.start();
    cliquer(f->BoutonsPrint, 1);
    EXPECT_TRUE(f->TimerValider->isActive());
  });
  // The clock starts just before the click and is read after the dialog has closed; 190 instead of
  // 200 leaves room for a timer that fires slightly early.
  EXPECT_GE(chrono.elapsed(), 190);
  EXPECT_EQ(r.impression, 1);
  EXPECT_EQ(r.mail, 3);
  // The print not offered: only the mail group, which starts on its choice.
  r = visualiserRTF(0, 3, [](TFormPreview* f) {
    EXPECT_FALSE(f->RadioGroupPrint->isVisible());
    EXPECT_TRUE(f->RadioGroupMail->isVisible());
    EXPECT_TRUE(f->BoutonsMail->button(0)->isChecked());
    cliquer(f->BoutonsMail, 0);
    EXPECT_FALSE(f->TimerValider->isActive()) << "the first choice waits for Valider";
    QTest::keyClick(f, Qt::Key_Return);
  });
  EXPECT_EQ(r.impression, 3);
  EXPECT_EQ(r.mail, 0);
  EXPECT_TRUE(r.continuer) << "Enter validates";
}

TEST(FormPreviewTest, CancelPreviewsAndCancelledDialogKeepsTheChoices) {
  Resultat r = visualiserRTF(1, 0, [](TFormPreview* f) {
    f->CheckBoxCancelGlimpse->setChecked(true);
    f->ButtonValider->click();
  });
  EXPECT_FALSE(r.continuer);
  EXPECT_EQ(r.mail, 1);
  // Escape discards what was changed in the form: print choice 2 and the ticked box are lost, so
  // impression stays 0 and continuer stays true.
  r = visualiserRTF(1, 0, [](TFormPreview* f) {
    cliquer(f->BoutonsPrint, 2);
    f->CheckBoxCancelGlimpse->setChecked(true);
    QTest::keyClick(f, Qt::Key_Escape);
  });
  EXPECT_EQ(r.impression, 0);
  EXPECT_EQ(r.mail, 1);
  EXPECT_TRUE(r.continuer);
}

TEST(FormPreviewTest, DocumentPageOnAPdfOrThePanelWithoutFile) {
  SkinProgramme skin;
  QTemporaryDir dir;
  const QString pdf = pdfDeLettre(dir);
  int mail = 0, impression = 0;
  bool continuer = true;
  ModalScript script;
  script.then("TFormPreview", [&](QWidget* w) {
    TFormPreview* f = apercu(w);
    EXPECT_EQ(f->Notebook->currentWidget(), f->PageWord);
    EXPECT_TRUE(f->WordContainer1->isVisible());
    EXPECT_FALSE(f->PanelShowWordFile->isVisible());
    EXPECT_EQ(f->WordContainer1->Document()->pageCount(), 1);
    // The view draws in the background, so the screenshot has to wait until the page is there.
    EXPECT_TRUE(AttendrePageDessinee(*f->WordContainer1->Vue()));  // the page drawn by the PDF view
    EXPECT_TRUE(SaveScreenshot(*f, "apercu_courrier_pdf.png"));
    f->ButtonValider->click();
  });
  TFormPreview::VisualiserWord(pdf, U("Convocation"), mail, impression, continuer, U("lettre 2 sur 3"));
  EXPECT_EQ(script.pending(), 0);

  // mail, impression and continuer carry over from the first dialog; the 1 expected at the end
  // comes from the click in this step.
  script.then("TFormPreview", [&](QWidget* w) {
    TFormPreview* f = apercu(w);
    EXPECT_FALSE(f->WordContainer1->isVisible());
    EXPECT_TRUE(f->PanelShowWordFile->isVisible());
    EXPECT_TRUE(f->PanelShowWordFile->findChild<QLabel*>("Label1")->text().startsWith(
        U("Le fichier est ouvert dans l'application Word\n\n")));
    EXPECT_TRUE(SaveScreenshot(*f, "apercu_courrier_panneau.png"));
    cliquer(f->BoutonsPrint, 1);
    f->ButtonValider->click();
  });
  TFormPreview::VisualiserWord(QString(), U("Convocation"), mail, impression, continuer, U("lettre 3 sur 3"));
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(impression, 1);
}

TEST(FormPreviewTest, ContainerLoadsZoomsAndReportsAFileItCannotRead) {
  // Records the messages instead of showing them, so the failed load can be checked through
  // lastText.
  RecordingUserInteraction ui;
  QTemporaryDir dir;
  const QString pdf = pdfDeLettre(dir);
  TWordContainer c;
  c.SetCurrentDocFile(pdf);
  EXPECT_EQ(c.CurrentDocFile(), pdf);
  EXPECT_EQ(c.Document()->pageCount(), 1);
  // The zoom is a percentage and the view takes a factor: 150 becomes 1.5.
  c.SetZoom(150);
  EXPECT_DOUBLE_EQ(c.Vue()->zoomFactor(), 1.5);
  c.SetPageFit(TWordPageFit::pfFullPage);
  EXPECT_EQ(c.Vue()->zoomMode(), QPdfView::ZoomMode::FitInView);
  c.SetPageFit(TWordPageFit::pfBestFit);
  EXPECT_EQ(c.Vue()->zoomMode(), QPdfView::ZoomMode::FitToWidth);
  const QString absent = dir.filePath("absent.pdf");
  c.SetCurrentDocFile(absent);
  EXPECT_EQ(ui.lastText(), U("Error loading ") + absent);
  EXPECT_EQ(c.CurrentDocFile(), QString());
  // Counts the messages so far, the one for absent.pdf included, so that an unchanged count shows
  // the empty name added none.
  const int messages = int(ui.shown.size());
  c.SetCurrentDocFile(QString());
  EXPECT_EQ(ui.shown.size(), messages) << "no message for an empty name";
}
