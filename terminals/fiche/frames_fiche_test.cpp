// The terminals' frames of the individual's file and the forgotten-badge
// ticket: the ticket printed into a PDF and read back, a printer the system
// does not know, the ticket picture and the late tickets under the skin.
#include "terminals/badges/form_code_barre.h"
#include "foundation/common/user_settings.h"
#include "foundation/ui/skin_test_support.h"
#include "platform/base/errors.h"
#include "platform/report/report.h"
#include "platform/report_ui/report_printing.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/school_badges_tickets.h"
#include "platform/testing/screenshot.h"
#include "terminals/badge.h"
#include "terminals/badges/badges_test_support.h"
#include "terminals/fiche/frame_badge_oubli_print.h"
#include "terminals/fiche/frame_ticket_retard.h"
#include "terminals/passages/tickets_retard.h"
#include <QtCore/QTemporaryDir>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

namespace {

namespace T = Ecole::BadgesTickets;

// Stands in for the ticket printer and keeps each ticket as "printer|bar code|individual", leaving
// out the title. A test can check both ends of the text without knowing the code in the middle.
struct ImpressionEnregistree : IImpressionTicket {
  QStringList tickets;
  void ImprimerTicket(const QString& imprimante, const QString& codeBarre, const QString&,
                      const QString& individu) override {
    tickets << imprimante + U("|") + codeBarre + U("|") + individu;
  }
};

// The EAN-13 check digit of twelve digits.
QChar CleEan13(const QString& douze) {
  int somme = 0;
  // Digits weigh 1 and 3 in turn, starting with 1. For 770004258901 the sum is 7+21+12+2+15+8+27+3
  // = 95.
  for (int i = 0; i < 12; ++i) somme += douze[i].digitValue() * (i % 2 ? 3 : 1);
  // A sum of 95 gives 10 - 5 = 5. The outer remainder matters when the sum is a multiple of ten:
  // 10 - 0 would not be a digit, and becomes 0.
  return QChar(u'0' + (10 - somme % 10) % 10);
}

class FramesFicheTest : public BadgesTest {
protected:
  void SetUp() override {
    // The base class comes first, since the tickets' rows are added to the database it prepares.
    BadgesTest::SetUp();
    T::Ajouter(*db);
    TFormCodeBarre::DossierProgramme() = QStringLiteral(VARNOKE_TICKET_TEMPLATES);
  }
  void TearDown() override {
    // The folder is reached through a static function and outlives the test, so it is emptied
    // here; otherwise the next test would start with this one's setting.
    TFormCodeBarre::DossierProgramme().clear();
    BadgesTest::TearDown();
  }
  QTemporaryDir dossier;
};

}  // namespace

// ------------------------------------------------------------ ticket

TEST_F(FramesFicheTest, TheTicketPrintsTitleIndividualDateAndThirteenDigits) {
  const QString code = tBadge::TexteCodeBarreTicket(42, 58901);
  ASSERT_EQ(code.size(), 12);
  Report ticket = TFormCodeBarre::Ticket(code, U("Badge oublié"), U("OUBLIE Basile"));
  // The real date is checked on the report's variable, because the text read back from the PDF
  // shows JJ/MM/AAAA in its place.
  EXPECT_EQ(ticket.variable(U("date")).toString(), QDate::currentDate().toString(U("dd/MM/yyyy")));
  const QString pdf = dossier.filePath(U("ticket.pdf"));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  printReport(ticket, printer);
  const QString texte = PdfText(pdf);
  EXPECT_TRUE(texte.contains(U("Badge oublié")));
  EXPECT_TRUE(texte.contains(U("OUBLIE Basile")));
  EXPECT_TRUE(texte.contains(U("JJ/MM/AAAA"))) << "the date";
  // The report receives twelve digits and prints thirteen, so the expected check digit is worked
  // out here, independently of the printing code.
  const QString treize = code + CleEan13(code);
  // Spaces are removed first, as the digits may be read back from the PDF in separate groups.
  EXPECT_TRUE(QString(texte).remove(QLatin1Char(' ')).contains(treize)) << texte.toStdString() << treize.toStdString();
  // The whole text, with the digits of a fixed code.
  Report fixe = TFormCodeBarre::Ticket(U("770004258901"), U("Badge oublié"), U("OUBLIE Basile"));
  const QString pdfFixe = dossier.filePath(U("fixe.pdf"));
  // The same printer object is pointed at a second file, so both tickets are printed with the same
  // settings.
  printer.setOutputFileName(pdfFixe);
  printReport(fixe, printer);
  ExpectGoldenText(PdfText(pdfFixe), QStringLiteral(VARNOKE_TICKET_GOLDEN "/ticket_badge_oublie.pdf.txt"));
  // Kept for a reviewer beside the windows' pictures.
  QFile::remove(ScreenshotFolder() + U("/ticket_badge_oublie.pdf"));
  // `QFile::copy` does not overwrite an existing file, so a copy left by an earlier run has to be
  // removed first.
  QFile::copy(pdfFixe, ScreenshotFolder() + U("/ticket_badge_oublie.pdf"));
}

TEST_F(FramesFicheTest, TheTemplateComesFromTheProgramFolderOrNowhere) {
  EXPECT_TRUE(TFormCodeBarre::CheminModele().endsWith(U("codebarre/codebarre.rpt.xml")));
  // The temporary folder has no template in it, so the search must fail rather than fall back on
  // another place.
  TFormCodeBarre::DossierProgramme() = dossier.path();
  try {
    TFormCodeBarre::CheminModele();
    // Reached only if no exception was thrown; without it the test would pass in silence.
    ADD_FAILURE() << "a template found";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Impossible de charger le fichier état : codebarre.frf"));
  }
  EXPECT_EQ(TZylPrinterUSB::IndexImprimante(U("NULLE PART")), -1);
}

TEST_F(FramesFicheTest, AnUnknownPrinterPrintsNothingAndCountsNothing) {
  exec(U("update PARAMETRES_GENERAUX set BADGE_OUBLI_NOLIMIT_TICKET = 1"));
  try {
    // Called directly, an unknown printer raises an error and no other printer is used instead.
    TFormCodeBarre::ImprimerTicket(U("NULLE PART"), U("770004258901"), U("Badge oublié"), U("OUBLIE Anne"));
    ADD_FAILURE() << "printed on another printer";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Imprimante introuvable : NULLE PART"));
  }
  TImpressionTicketCodeBarre impression;
  TBadgeOublierPrint p(impression);
  // Through `TBadgeOublierPrint` the same error becomes a message and a false result. The counter
  // must stay at 3 and the passages at 2, because a ticket that was not printed must not be
  // counted.
  EXPECT_FALSE(p.ImprimerBadgeOublie(U("NULLE PART"), T::Anne));
  EXPECT_EQ(ui.lastText(), U("Imprimante introuvable : NULLE PART"));
  EXPECT_EQ(entier(U("select NPASSAGE from BADGE_OUBLI_INDIVIDU where INDIVIDU = 589000 and TRIMESTRE = 2 and ANNEE = 2024")), 3);
  EXPECT_EQ(entier(U("select count(*) from BADGE_OUBLI_PASSAGE where INDIVIDU = 589000")), 2);
}

// ------------------------------------------------------------ ticket picture

TEST_F(FramesFicheTest, TheTicketPictureAsksForAPrinterThenPrints) {
  // Written before the frame is made, since `Active` is read only in the constructor.
  TFrameBadgeOubliPrint::EcrireImpressionTicket(true);
  ImpressionEnregistree impression;
  {
    TFrameBadgeOubliPrint f;
    EXPECT_TRUE(f.Active);
    f.Impression = &impression;
    f.ChargerIndividu(T::Basile);
    // No printer known and none chosen.
    ui.answers.push_back(-1);
    f.Imprimer();
    EXPECT_EQ(ui.lastText(), U("Vous devez sélectionner une imprimante"));
    EXPECT_TRUE(impression.tickets.isEmpty());
    f.Imprimante = U("TICKETS");
    // A printer is now known, so the click gets as far as the second check, the one on the
    // individual.
    f.SetIndividu(0);
    f.Imprimer();
    EXPECT_EQ(ui.lastText(), U("Pas d'individu"));
    f.SetIndividu(T::Basile);
    f.ImageTicket->click();
    ASSERT_EQ(impression.tickets.size(), 1);
    // The bar code between the two separators is left unchecked; only the printer and the name are
    // compared.
    EXPECT_TRUE(impression.tickets[0].startsWith(U("TICKETS|"))) << impression.tickets[0].toStdString();
    EXPECT_TRUE(impression.tickets[0].endsWith(U("|OUBLIE Basile")));
  }
  // The block has ended, and it is the frame's destructor that stored the name. Read inside the
  // block, the registry would not have it yet.
  EXPECT_EQ(TFrameBadgeOubliPrint::LirePrinterTicket(), U("TICKETS")) << "kept for the next time";
  TFrameBadgeOubliPrint::EcrireImpressionTicket(false);
  TFrameBadgeOubliPrint f;
  EXPECT_FALSE(f.Active);
  // The printer name is loaded even when the ticket is switched off.
  EXPECT_EQ(f.Imprimante, U("TICKETS"));
}

// ------------------------------------------------------------ late tickets

TEST_F(FramesFicheTest, LateTicketsFrameWithoutServiceTenStaysEmpty) {
  // Stored as ticked beforehand, so that both a read and a write by the inactive frame would show.
  EcrireRegistreProgramme(true, U("CheckBoxPrintTicketRetard"), U("1"));
  {
    TFrameTicketRetard f(nullptr, false);
    EXPECT_FALSE(f.CheckBoxPrintTicket->isChecked()) << "the preference is not read";
    f.ChargerIndividu(T::Anne);
    EXPECT_EQ(f.Grille->rowCount(), 0);
    EXPECT_EQ(f.DBEditNombre->text(), U(""));
    f.Activer(false);
    EXPECT_TRUE(f.ButtonAddNow->isEnabled()) << "nothing enabled or disabled";
    // The button is still enabled, but the click must add nothing: the count at the end of the
    // test is still 3. Unticking the box afterwards gives the destructor a different value that it
    // must not save.
    f.ButtonAddNow->click();
    f.CheckBoxPrintTicket->setChecked(false);
  }
  // The default "?" differs from both stored values, so a missing entry could not pass for "1".
  EXPECT_EQ(LireRegistreProgramme(true, U("CheckBoxPrintTicketRetard"), U("?")), U("1")) << "nor written";
  EXPECT_EQ(entier(U("select count(*) from TICKET_RETARD where INDIVIDU = 589000")), 3);
}

TEST_F(FramesFicheTest, LateTicketsFrameAddsPrintsAndDeletes) {
  SkinProgramme skin;
  TFrameTicketRetard f(nullptr, true);
  f.ChargerIndividu(T::Anne);
  EXPECT_EQ(f.DBEditNombre->text(), U("3"));
  EXPECT_EQ(f.Grille->item(0, 0)->text(), U("10/03/2025"));
  EXPECT_EQ(f.Grille->item(0, 1)->text(), U("08:05"));
  // Editing enables the buttons; browsing keeps only the grid.
  f.Activer(false);
  EXPECT_FALSE(f.ButtonAddNow->isEnabled());
  EXPECT_TRUE(f.Grille->isEnabled());
  f.Activer(true);
  EXPECT_TRUE(f.ButtonAddNow->isEnabled());
  // "ajouter à :" without an hour.
  f.Buttonadd->click();
  EXPECT_EQ(ui.lastText(), U("Veuillez renseigner l'heure"));
  EXPECT_EQ(f.DBEditNombre->text(), U("3"));
  // With one, ticked for a ticket: asked, and no scanning program answers.
  f.CheckBoxPrintTicket->setChecked(true);
  f.RetardDateEdit->setDate(QDate(2025, 3, 18));
  f.RetardHeureEdit->setText(U("08:40"));
  ui.answers.push_back(MsgButton::Oui);
  // The new arrival of 18/03/2025 is later than the 10/03/2025 that was on top, so it takes row 0
  // and is selected there, ready for the ticket question.
  f.Buttonadd->click();
  EXPECT_EQ(f.DBEditNombre->text(), U("4"));
  EXPECT_EQ(f.Grille->currentRow(), 0);
  EXPECT_EQ(f.Grille->item(0, 0)->text(), U("18/03/2025"));
  // Two messages follow the addition: the question, then the scanning error that `action` shows.
  // The entry was added before the printing failed, so the count stays at 4.
  ASSERT_GE(ui.shown.size(), 2);
  EXPECT_EQ(ui.shown[ui.shown.size() - 2].text, U("Voulez-vous imprimer un ticket ?"));
  EXPECT_EQ(ui.lastText(), U("Scanning est inactif"));
  f.CheckBoxPrintTicket->setChecked(false);
  f.resize(620, 330);
  RenderScreenshot(SkinProgramme::Habiller(f), U("frame_ticket_retard.png"));
  // The deletions ask first; "non" keeps everything.
  f.CheckBoxbefore->setChecked(true);
  f.DateEdit->setDate(QDate(2025, 3, 1));
  ui.answers.push_back(MsgButton::Non);
  f.ButtonDeleteIndividu->click();
  EXPECT_EQ(f.DBEditNombre->text(), U("4"));
  ui.answers.push_back(MsgButton::Oui);
  f.ButtonDeleteIndividu->click();
  EXPECT_EQ(f.DBEditNombre->text(), U("2")) << "those before 01/03/2025 gone";
  EXPECT_EQ(ui.lastText(), U("Confirmez vous la suppression des retards pour cet individu ?"));
  // Without the date limit the deletion covers everything, which is why the last query counts the
  // whole table and not one individual's rows.
  f.CheckBoxbefore->setChecked(false);
  ui.answers.push_back(MsgButton::Oui);
  f.ButtonDeleteTous->click();
  EXPECT_EQ(ui.lastText(), U("ATTENTION : Confirmez vous la suppression des retards pour TOUS LES INDIVIDUS ?"));
  EXPECT_EQ(f.DBEditNombre->text(), U("0"));
  EXPECT_EQ(entier(U("select count(*) from TICKET_RETARD")), 0);
}
