// The PDF of a formatted text, and the optional variables of a template.
#include "platform/testing/pdf_text.h"
#include "platform/testing/test_support.h"
#include "reports/framework/fast_report_zyl.h"
#include "reports/framework/zyl_syn_pdf.h"
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QTextEdit>
#include <gtest/gtest.h>

// Checks the "Page n/m" footer against a text whose page count is fixed by explicit breaks.
TEST(ZylSynPDF, ThreePagesNumberedWithoutHeader) {
  QTextEdit texte;
  QString html;
  for (int i = 1; i <= 3; ++i) {
    html += QStringLiteral("<p>Lettre page %1</p>").arg(i);
    // Breaks follow paragraphs 1 and 2 only, which makes three pages, so the expected total is 3.
    if (i < 3) html += QStringLiteral("<p style=\"page-break-after: always\"></p>");
  }
  texte.setHtml(html);
  TZylSynPDF pdf;
  pdf.Source = &texte;
  pdf.AfficherPages = true;
  QTemporaryDir dossier;
  const QString fichier = dossier.filePath(QStringLiteral("lettre.pdf"));
  pdf.ImprimerPDF(fichier, false);
  for (int page = 1; page <= 3; ++page) {
    const QString t = PdfText(fichier, page, page);
    EXPECT_TRUE(t.contains(QStringLiteral("Page %1/3").arg(page))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Lettre page %1").arg(page))) << t.toStdString();
    // AfficherDate and EnTete keep their defaults, so no date pattern may show up on a page.
    EXPECT_FALSE(t.contains(QStringLiteral("JJ/MM/AAAA")));  // no header, no date
  }
  EXPECT_EQ(PdfText(fichier).count(QStringLiteral("/3")), 3);  // three pages, each numbered once

  // Source stays null here, so the call must raise Error instead of producing a PDF.
  TZylSynPDF sansTexte;
  EXPECT_THROW(sansTexte.ImprimerPDF(dossier.filePath(QStringLiteral("vide.pdf")), false), Error);
}

// A template may lack a variable the program sets: setting a declared one stores the value,
// setting an undeclared one is silently ignored and must not create it.
TEST(FastReportZyl, OptionalVariables) {
  TfastReportZyl etat(Report::load(QStringLiteral(VARNOKE_TESTDATA "/Divisions.rpt.xml")));
  EXPECT_TRUE(etat.VariableExiste(QStringLiteral("Title")));
  EXPECT_FALSE(etat.VariableExiste(QStringLiteral("Selections")));
  etat.SetVariableTexte(QStringLiteral("Title"), QStringLiteral("Divisions"));
  EXPECT_EQ(etat.variable(QStringLiteral("Title")).toString(), QStringLiteral("Divisions"));
  // Undeclared: nothing, no error.
  etat.SetVariableTexte(QStringLiteral("Selections"), QStringLiteral("Sélections\r\n"));
  etat.SetVariableBooleen(QStringLiteral("detail"), true);
  EXPECT_FALSE(etat.VariableExiste(QStringLiteral("detail")));

  TfastReportZyl sansTitre(Report::load(QStringLiteral(VARNOKE_REPORT_SAMPLES "/divisions_totals.rpt.xml")));
  // An assertion, since the next call proves something only if this template really lacks "Title".
  // That call has no expectation after it: the test passes when nothing is thrown.
  ASSERT_FALSE(sansTitre.VariableExiste(QStringLiteral("Title")));
  sansTitre.SetVariableTexte(QStringLiteral("Title"), QStringLiteral("Divisions"));
}
