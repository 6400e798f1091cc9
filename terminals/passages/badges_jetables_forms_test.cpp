// The disposable badges' windows on the school's copy, under the program's
// skin: the activation of a range and the report of a range's badges.
#include "terminals/passages/badges_jetables_forms.h"
#include "app/window_classes.h"
#include "foundation/ui/skin_test_support.h"
#include "platform/report/report.h"
#include "platform/report_ui/report_printing.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/school_badges_tickets.h"
#include "platform/testing/screenshot.h"
#include "terminals/badges/badges_test_support.h"
#include "terminals/passages/fenetres_passages.h"
#include <QtCore/QTemporaryDir>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <gtest/gtest.h>

namespace {

class JetablesFormsTest : public BadgesTest {
protected:
  void SetUp() override {
    BadgesTest::SetUp();
    Ecole::BadgesTickets::Ajouter(*db);
    // DossierModeles returns a reference to one shared string, so this assignment holds for each
    // window opened until TearDown clears it.
    TFEtatBadgesJetablesGenerale::DossierModeles() = QStringLiteral(VARNOKE_JETABLES_TEMPLATES);
  }
  void TearDown() override {
    TFEtatBadgesJetablesGenerale::DossierModeles().clear();
    // The registry of window classes is shared by the whole process; emptying it keeps one test's
    // registrations out of the next.
    OublierClassesFenetres();
    BadgesTest::TearDown();
  }
  // Gives "BADGE:ACTIF" per known number. A number without a row is simply missing from the list,
  // which is how a test tells "unknown" from "inactive" (0).
  QStringList gestion(int debut, int fin) {
    return colonne(U("select BADGE || ':' || ACTIF from BADGE_JETABLE_GESTION where BADGE between %1 and %2 order by BADGE")
                       .arg(debut)
                       .arg(fin));
  }
};

}  // namespace

TEST_F(JetablesFormsTest, TheWindowsAreRegisteredUnderTheirClasses) {
  EnregistrerFenetresPassages();
  for (const char* classe : {"TFBadgeJetableGestion", "TFEtatBadgesJetablesGenerale"}) {
    const FabriqueFenetre* f = TrouverClasseFenetre(QString::fromLatin1(classe));
    ASSERT_TRUE(f) << classe;
    std::unique_ptr<QWidget> w(f->Creer(0, -1));
    // className() gives the most derived class that has Q_OBJECT, so this catches a name
    // registered with the wrong factory.
    EXPECT_EQ(QString::fromLatin1(w->metaObject()->className()), QString::fromLatin1(classe));
  }
  // The menu's "Inutilisés" sets the report type as a property.
  std::unique_ptr<QWidget> etat(TrouverClasseFenetre(U("TFEtatBadgesJetablesGenerale"))->Creer(0, -1));
  // Goes through the Q_PROPERTY by its name, so renaming the property breaks this call at run
  // time, not at compile time.
  etat->setProperty("ReportType", 1);
  EXPECT_EQ(etat->windowTitle(), U("Badges jetables inutilisés"));
}

TEST_F(JetablesFormsTest, ActivationFromTheLargestNumberKnown) {
  SkinProgramme skin;
  TFBadgeJetableGestion f;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // One past 990002, the largest number known to the test data.
  EXPECT_EQ(f.EditDebut->value(), 990003);
  EXPECT_EQ(f.EditQuantite->text(), U("1"));
  f.EditDebut->setValue(61);
  f.EditFin->setValue(63);
  // Both ends count: 63 - 61 + 1 = 3.
  EXPECT_EQ(f.EditQuantite->text(), U("3"));
  RenderScreenshot(f, U("badges_jetables_activation.png"));
  f.ButtonActiver->click();
  EXPECT_EQ(ui.lastText(), U("Badges activés"));
  EXPECT_EQ(gestion(61, 63), (QStringList{U("61:1"), U("62:1"), U("63:1")}));
  // Only the start moves, so the next click covers 62 to 63 and leaves 61 active.
  f.EditDebut->setValue(62);
  f.ButtonDesactiver->click();
  EXPECT_EQ(ui.lastText(), U("Badges désactivés"));
  EXPECT_EQ(gestion(61, 63), (QStringList{U("61:1"), U("62:0"), U("63:0")}));
  // The start, 64, now exceeds the end, still 63: the click must be refused and no row for 64
  // created.
  f.EditDebut->setValue(64);
  f.ButtonActiver->click();
  EXPECT_EQ(ui.lastText(), U("Badge de début supérieur au badge de fin"));
  EXPECT_EQ(gestion(61, 64), (QStringList{U("61:1"), U("62:0"), U("63:0")}));
}

TEST_F(JetablesFormsTest, TheReportOfUnusedBadgesAndItsText) {
  SkinProgramme skin;
  TFEtatBadgesJetablesGenerale f;
  f.SetReportType(1);
  // The edits swapped: the same range.
  f.MaskEditBegin->setText(U("60"));
  f.MaskEditEnd->setText(U("50"));
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  RenderScreenshot(f, U("etat_badges_jetables.png"));
  Report& etat = f.Preparer();
  // The variable shows the ordered bounds, 50 and 60, although the edits hold 60 and 50.
  EXPECT_EQ(etat.variable(U("Selections")).toString(), U("Sélections\r\nBadges entre 50 et 60"));
  QStringList badges;
  for (f.Data().First(); !f.Data().Eof(); f.Data().Next()) badges << f.Data().Fields(0).AsString();
  // 55 is left out because it has been used.
  EXPECT_EQ(badges, (QStringList{U("51"), U("52"), U("53"), U("54"), U("56"), U("57"), U("58"), U("59"), U("60")}));
  QTemporaryDir dossier;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dossier.filePath(U("etat.pdf")));
  printReport(etat, printer);
  // The text of the PDF is compared with the reference file, not its bytes.
  ExpectGoldenText(PdfText(dossier.filePath(U("etat.pdf"))),
                   QStringLiteral(VARNOKE_JETABLES_GOLDEN "/badges_jetables_inutilises.pdf.txt"));
  // QFile::copy does not overwrite, so the copy of an earlier run has to go first. The copy itself
  // is needed because the temporary folder disappears with the test.
  QFile::remove(ScreenshotFolder() + U("/badges_jetables_inutilises.pdf"));
  QFile::copy(dossier.filePath(U("etat.pdf")), ScreenshotFolder() + U("/badges_jetables_inutilises.pdf"));
}
