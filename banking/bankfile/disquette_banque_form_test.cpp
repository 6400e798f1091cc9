// The fixed-record payment file window under offscreen Qt: the three kinds
// and what each shows, the fields of the settings and of the chosen
// establishment, a run through "OK" whose cover sheet is previewed with the
// file's total, and the pictures.
#include "banking/bankfile/disquette_banque_form.h"
#include "app/data/cdm_test_support.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "individuals/selection/selection_frames.h"
#include "platform/report/prepared_report.h"
#include "platform/report_ui/report_preview.h"
#include "platform/testing/school_disquette.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// Runs the window against a school that has bank receipts, with the clock fixed at 14 May 2025,
// 9:00, so that the dates the pickers propose can be compared with constants.
class DisquetteFormTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    Ecole::Disquette::Ajouter(*db);
    ini->debug = true;
    ini->DebugEtatPath = QStringLiteral(VARNOKE_REPORT_TEMPLATES);
    // Comes after the two ini settings, so that what it starts already finds the report templates'
    // folder.
    demarrer();
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  }
  void TearDown() override {
    // The default locale belongs to the whole process: left French, it would change how numbers
    // and dates are formatted in the tests that run afterwards.
    QLocale::setDefault(QLocale::c());
    CdmTest::TearDown();
  }
  ClockScope horloge{DateTime::fromDateTime(2025, 5, 14, 9, 0, 0)};
};

TEST_F(DisquetteFormTest, TheThreeKindsAndTheFieldsOfTheSettings) {
  SkinProgramme skin;
  TFDisquetteBanque f;
  // FormShow: the bank fields of the settings and the main establishment's number.
  EXPECT_EQ(f.EditNumeroEtablissement->text(), U("0750001A"));
  EXPECT_EQ(f.EditIdentifiantClient->text(), U("7"));
  EXPECT_EQ(f.EditCodeGuichet->text(), U("00412"));
  EXPECT_EQ(f.EditNomRemettant->text(), U("LYCEE JEAN MOULIN"));
  EXPECT_EQ(f.EditNumeroNationalEmetteur->text(), U("123456"));
  EXPECT_EQ(f.EditNomRemettant->maxLength(), 18);
  EXPECT_EQ(f.EditNumeroNationalEmetteur->maxLength(), 6);
  EXPECT_EQ(f.ComboTypeDisquette->count(), 2);
  EXPECT_EQ(f.ComboTypeDisquette->itemText(1), U("Autre (160 caractères)"));
  EXPECT_TRUE(f.Test->isHidden());
  // png is null when no picture is wanted for the kind; panel tells whether the direct debit
  // parameters show.
  struct Cas {
    const char *propriete, *caption, *periode, *png;
    bool panel;
    int jours;  // settlement date after today
  };
  for (const Cas& c : {Cas{"BoursesVirements", "Fichier de virement", "Bourses traitées", nullptr, false, 0},
                       Cas{"FinancesVirements", "Fichier de virement", "Remboursements",
                           "banking_disquette_virement.png", false, 0},
                       Cas{"FinancesPrelevements", "Fichier de prélèvement", "Prélèvements",
                           "banking_disquette_prelevement.png", true, 4}}) {
    // Moves the format off its first entry, so that the check for index 0 below proves that
    // choosing a kind resets it.
    f.ComboTypeDisquette->setCurrentIndex(1);
    f.setProperty("TypeDisquette", U(c.propriete));
    // Reading the property back proves little by itself, since Qt also stores an undeclared name
    // as a dynamic property. The caption and the period label show that the kind was really
    // applied.
    EXPECT_EQ(f.property("TypeDisquette").toString(), U(c.propriete));
    EXPECT_EQ(f.windowTitle(), U(c.caption));
    EXPECT_EQ(f.LabelPeriode->text(), U(c.periode));
    // isHidden() reads the widget's own flag; isVisible() would also depend on the window being on
    // screen.
    EXPECT_EQ(!f.PanelParametersPrelevements->isHidden(), c.panel) << c.propriete;
    EXPECT_EQ(f.ComboTypeDisquette->currentIndex(), 0);
    EXPECT_EQ(f.DateTimePickerBegin->Date(), DateTime::fromDate(2025, 5, 14));
    // Transfers settle today, 14 May; direct debits propose 14 + 4 = 18 May, the earliest date the
    // run accepts for an exchange on the 14th.
    EXPECT_EQ(f.DateTimePickerReglement->Date(), DateTime::fromDate(2025, 5, 14).addDays(c.jours));
    EXPECT_EQ(f.DateTimePickerEchange->Date(), DateTime::fromDate(2025, 5, 14));
    if (c.png) {
      SkinProgramme::Appliquer(f);
      RenderScreenshot(f, U(c.png));
    }
  }
  // Two numbered establishments: the panel; the collège alone ticked gives
  // its number and name.
  EXPECT_FALSE(f.PanelChoixEtab->isHidden());
  f.CheckListBoxEtab->UnCheckAll();
  f.CheckListBoxEtab->CheckID(Ecole::Etablissement::College);
  // Called by hand, as the test ticks the box from code and makes no click.
  f.CheckListBoxEtabClickCheck();
  EXPECT_EQ(f.GetEtablissementCourant(), Ecole::Etablissement::College);
  EXPECT_EQ(f.EditNumeroEtablissement->text(), U("0750002B"));
  // Its name whole (20 characters: the 160 layout's remitter zone holds 24);
  // typing alone stops at 18.
  EXPECT_EQ(f.EditNomRemettant->text(), U("COLLÈGE LES TILLEULS"));
  EXPECT_EQ(f.Saisie().NomRemettant, U("COLLÈGE LES TILLEULS"));
  f.EditNomRemettant->clear();
  // Real key events, so the limit of 18 applies: "college des tilleu" is 18 characters and the
  // rest is dropped. The field also turns the letters into capitals.
  QTest::keyClicks(f.EditNomRemettant, U("college des tilleuls de paris"));
  EXPECT_EQ(f.EditNomRemettant->text(), U("COLLEGE DES TILLEU"));
  // The text continues an existing where clause, hence the leading "and ".
  EXPECT_TRUE(f.GetConditionsSQL().startsWith(U("and ")));
  EXPECT_TRUE(f.GetConditionsSQL().contains(U("INDIVIDU.ETABLISSEMENT")));
  EXPECT_TRUE(f.GetSelections().startsWith(U("Selections\r\n")));
  EXPECT_TRUE(f.GetSelections().endsWith(U("\r\nPériode du 14/05/2025 au 14/05/2025")));
}

TEST_F(DisquetteFormTest, ARunThroughOkPreviewsTheCoverWithTheFileTotal) {
  SkinProgramme skin;
  QTemporaryDir dossier;
  TFDisquetteBanque f;
  // The kind is set before the other fields because choosing it resets the format and the
  // settlement date.
  f.setProperty("TypeDisquette", U("FinancesPrelevements"));
  f.ComboTypeDisquette->setCurrentIndex(0);
  f.DirectoryEdit->setText(dossier.path());
  f.DateTimePickerBegin->SetDate(DateTime::fromDate(2025, 5, 12));
  f.DateTimePickerEnd->SetDate(DateTime::fromDate(2025, 5, 12));
  QStringList messages;
  // Only the message is replaced; the cover sheet keeps its default service, so the real preview
  // opens.
  f.Services.Message = [&](const QString& m) { messages << m; };
  // Three days between exchange and settlement: refused.
  f.DateTimePickerReglement->SetDate(DateTime::fromDate(2025, 5, 17));
  f.ValiderClick();
  EXPECT_EQ(messages, QStringList{U("La date de règlement doit être postérieure d'au moins 4 jours par rapport à la "
                                    "date d'échange !")});
  EXPECT_TRUE(QDir(dossier.path()).entryList(QDir::Files).isEmpty());
  messages.clear();
  // The exchange date is still the 14th, so the 18th is exactly the four days required.
  f.DateTimePickerReglement->SetDate(DateTime::fromDate(2025, 5, 18));
  QStringList couverture;
  ModalScript script;
  // Queued before the click: the preview is modal and ValiderClick returns once it is closed. The
  // texts are copied out here, while the preview still exists.
  script.then("ReportPreview", [&](QWidget* w) {
    couverture = static_cast<ReportPreview*>(w)->prepared().texts(1);
    SkinProgramme::Appliquer(*w);
    SaveScreenshot(*w, U("banking_disquette_bordereau.png"));
    w->close();
  });
  f.ValiderClick();
  // Zero pending steps proves that the preview did open; otherwise the texts below would merely be
  // empty.
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files), QStringList{U("0750001A.bdf")});
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(U("Le fichier de paiement a été créé : ")));
  const QString texte = couverture.join(U(" "));
  EXPECT_TRUE(texte.contains(U("Bordereau des prélèvements"))) << texte.toStdString();
  EXPECT_TRUE(texte.contains(U("Prélèvements : 3 pour 87,45 EUR"))) << texte.toStdString();
  EXPECT_TRUE(texte.contains(U("10071.75000.00000100012.49"))) << texte.toStdString();
  QFile bdf(QDir(dossier.path()).filePath(U("0750001A.bdf")));
  ASSERT_TRUE(bdf.open(QIODevice::ReadOnly));
  // The fifth record of 240 bytes starts at 960; its last 12 bytes hold the total in cents, padded
  // with zeros: 87.45 gives 000000008745.
  EXPECT_EQ(bdf.readAll().mid(4 * 240 + 228, 12), QByteArray("000000008745"));
}

}  // namespace
