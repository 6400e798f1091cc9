// "Liste générale des bourses" under offscreen Qt: the lists, the report it
// binds (rows, echelon totals, variables) and its text against the
// template's golden files, in both modes, with a picture of the form and of
// the preview.
#include "aids/etats_bourses_forms.h"
#include "app/window_classes.h"
#include "foundation/ui/progress_form.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "platform/data/field.h"
#include "platform/report/report.h"
#include "platform/report/report_renderer.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/school_bourses.h"
#include "platform/testing/school_paiement_bourses.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/frame_list_box_division.h"
#include "reports/framework/formes_etats_test_support.h"
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {
const QString kTestdata = QStringLiteral(VARNOKE_AIDS_TESTDATA);

// A template's fixture from what the form bound, every value as its text
// (these templates' fixtures were written so).
QByteArray FixtureTextes(const Report& etat) {
  QJsonObject variables, datasets;
  for (const VariableDecl& v : etat.reportTemplate().variables) {
    const QVariant x = etat.variable(v.name);
    variables.insert(v.name, v.type == ValueType::Bool ? QJsonValue(x.toBool()) : QJsonValue(x.toString()));
  }
  for (const DatasetDecl& d : etat.reportTemplate().datasets) {
    DataSet* ds = etat.boundDataset(d.name);
    if (ds == nullptr || !ds->Active()) continue;
    QJsonArray lignes;
    for (ds->First(); !ds->Eof(); ds->Next()) {
      QJsonObject ligne;
      for (const FieldDecl& c : d.fields) {
        const Field* f = ds->FindField(c.name);
        if (f == nullptr || f->IsNull()) continue;
        ligne.insert(c.name, f->AsString());
      }
      lignes.append(ligne);
    }
    datasets.insert(d.name, lignes);
  }
  return QJsonDocument(QJsonObject{{U("variables"), variables}, {U("datasets"), datasets}}).toJson(QJsonDocument::Indented);
}

class EtatsBoursesFormsTest : public FormesEtatsTest {
protected:
  void SetUp() override {
    FormesEtatsTest::SetUp();
    if (HasFatalFailure()) return;
    Ecole::Bourses::Ajouter(*db);
    Ecole::PaiementBourses::Ajouter(*db);
    exec(U("update PARAM_BOURSES set ECHELON = 1"));
    demarrerFormes();
    creer();
  }
  void TearDown() override {
    OublierClassesFenetres();
    FormesEtatsTest::TearDown();
  }
  SkinProgramme skin;
};

TEST_F(EtatsBoursesFormsTest, GeneralListAndTotalsPrintTheComputedRows) {
  EnregistrerFenetresEtatsBourses();
  ASSERT_NE(TrouverClasseFenetre(U("TFEtatBoursesGenerale")), nullptr);
  struct Cas {
    bool totaux;
    const char* modele;
    const char* png;
  };
  for (const Cas& c : {Cas{false, "Generale", "aids_etat_bourses_generale"}, Cas{true, "TotalBourses", nullptr}}) {
    TFEtatBoursesGenerale f;
    f.setProperty("Totaux", c.totaux);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_EQ(f.Listboxtaux->Items().Count(), 4);
    // Two of the school's divisions: 2NDE PRO and 1ERE B.
    f.listbox2->UnCheckAll();
    f.listbox2->SetIDsCoches(U("23000,2"));
    if (c.png) EXPECT_TRUE(SaveScreenshot(f, U(c.png) + U("_form.png")));
    Report* vu = nullptr;
    f.MontrerEtat = [&](Report& r) { vu = &r; };
    f.ButtonVisualiser->click();
    ASSERT_NE(vu, nullptr) << ui.texts().join(U("\n")).toStdString();
    EXPECT_EQ(f.GetExportDataSet(), &f.ResultatCDS);
    EXPECT_EQ(vu->variable(U("echelon")).toInt(), 1);
    const PreparedReport pages = vu->prepare();
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(U("etat.pdf"));
    ReportRenderer::writePdf(pages, pdf);
    ExpectGoldenText(PdfText(pdf), kModeles + U("/Bourses/") + U(c.modele) + U(".expected.txt"));
    ExpectGoldenText(QString::fromUtf8(FixtureTextes(*vu)), kModeles + U("/Bourses/") + U(c.modele) + U(".fixture.json"));
    if (c.png) ReportRenderer::renderImage(pages, 1, 100).save(ScreenshotFolder() + U("/") + U(c.png) + U("_apercu.png"));
  }
}

// The general list computes every holder under the waiting window
// "Veuillez patienter...", closed before its report shows (whatever comes
// of it); a workstation in debug mode computes without it.
TEST_F(EtatsBoursesFormsTest, GeneralListComputesUnderTheWaitingWindow) {
  struct Attentes : QObject {
    QStringList vues;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Show)
        if (auto* p = dynamic_cast<TFProgress*>(o)) vues << p->MessageWait() + U("|") + p->MessageCancel;
      return false;
    }
  };
  struct Cas {
    bool debug;
    QStringList attendues;
  };
  int vus = 0;
  for (const Cas& c : {Cas{false, {U("Veuillez patienter...|Annulation en cours...")}}, Cas{true, {}}}) {
    TFEtatBoursesGenerale f;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    int etats = 0;
    bool fermee = false;
    f.MontrerEtat = [&](Report&) {
      ++etats;
      fermee = TFProgress::Current() == nullptr;
    };
    ini->debug = c.debug;
    Attentes attentes;
    qApp->installEventFilter(&attentes);
    f.ButtonVisualiser->click();
    qApp->removeEventFilter(&attentes);
    ini->debug = true;
    EXPECT_EQ(attentes.vues, c.attendues) << "debug " << c.debug;
    EXPECT_EQ(TFProgress::Current(), nullptr) << "debug " << c.debug;
    // The templates of the source tree are read in debug mode only.
    if (c.debug) {
      EXPECT_EQ(etats, 1) << ui.texts().join(U("\n")).toStdString();
      EXPECT_TRUE(fermee);
    }
    ++vus;
  }
  EXPECT_EQ(vus, 2);
}

// "Bourses à traiter": each row's figures computed as the report reaches
// it; "Uniquement les élèves à payer" keeps the rows with something to pay.
TEST_F(EtatsBoursesFormsTest, ToProcessListsPayeesAndEachRowsFigures) {
  struct Cas {
    bool aPayer;
    const char* png;
  };
  for (const Cas& c : {Cas{false, "aids_etat_bourses_a_traiter"}, Cas{true, nullptr}}) {
    TFEtatBoursesAtraiter f;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.listbox2->UnCheckAll();
    f.listbox2->SetIDsCoches(U("2"));
    f.CheckBoxApayer->setChecked(c.aPayer);
    if (c.png) EXPECT_TRUE(SaveScreenshot(f, U(c.png) + U("_form.png")));
    Report* vu = nullptr;
    f.MontrerEtat = [&](Report& r) { vu = &r; };
    f.Visualiser->click();
    ASSERT_NE(vu, nullptr) << ui.texts().join(U("\n")).toStdString();
    EXPECT_EQ(vu->variable(U("ApayerSeulement")).toString(), c.aPayer ? U("1") : QString());
    const PreparedReport pages = vu->prepare();
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(U("etat.pdf"));
    ReportRenderer::writePdf(pages, pdf);
    const QString texte = PdfText(pdf);
    if (c.png) {
      ExpectGoldenText(texte, kTestdata + U("/bourses_a_traiter.expected.txt"));
      ReportRenderer::renderImage(pages, 1, 100).save(ScreenshotFolder() + U("/") + U(c.png) + U("_apercu.png"));
    } else {
      EXPECT_TRUE(texte.contains(U("PAIE Iban")));
      EXPECT_FALSE(texte.contains(U("PAIE Deduite")));  // nothing to pay, 20,00 deducted
    }
  }
}

// "Remises de principe" (each row's remise computed as the report reaches
// it) and "Autres bourses attribuées": their rows from the school, and
// "Rien à afficher" when the lists leave nobody.
TEST_F(EtatsBoursesFormsTest, RemisesAndOtherScholarshipsListTheirRows) {
  EnregistrerFenetresEtatsBourses();
  for (const char* classe : {"TFEtatBoursesRemisePrincipe", "TFEtatBoursesAutres", "TFEtatBoursesAtraiter"})
    EXPECT_NE(TrouverClasseFenetre(U(classe)), nullptr) << classe;
  struct Cas {
    bool autres;
    const char* golden;
    const char* png;
  };
  for (const Cas& c : {Cas{false, "bourses_remise_principe", "aids_etat_bourses_remise_principe"},
                       Cas{true, "bourses_autres", "aids_etat_bourses_autres"}}) {
    std::unique_ptr<TFEtatBoursesListe> f;
    if (c.autres) f = std::make_unique<TFEtatBoursesAutres>();
    else f = std::make_unique<TFEtatBoursesRemisePrincipe>();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    if (c.png) EXPECT_TRUE(SaveScreenshot(*f, U(c.png) + U("_form.png")));
    Report* vu = nullptr;
    f->MontrerEtat = [&](Report& r) { vu = &r; };
    f->Visualiser->click();
    ASSERT_NE(vu, nullptr) << ui.texts().join(U("\n")).toStdString();
    const PreparedReport pages = vu->prepare();
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(U("etat.pdf"));
    ReportRenderer::writePdf(pages, pdf);
    ExpectGoldenText(PdfText(pdf), kTestdata + U("/") + U(c.golden) + U(".expected.txt"));
    ReportRenderer::renderImage(pages, 1, 100).save(ScreenshotFolder() + U("/") + U(c.png) + U("_apercu.png"));

    // A division without any: nothing to show.
    f->listbox2->UnCheckAll();
    f->listbox2->SetIDsCoches(U("6"));
    f->MontrerEtat = nullptr;
    ui.shown.clear();
    f->Visualiser->click();
    EXPECT_TRUE(ui.texts().contains(U("Rien à afficher"))) << ui.texts().join(U("|")).toStdString();
  }
}

// "Paiement des bourses" and "Bordereau de paiement en espèces": the
// scholarship payments of the period (every mode, or cash only).
TEST_F(EtatsBoursesFormsTest, PaymentsOfThePeriodAndTheCashStatement) {
  EnregistrerFenetresEtatsBourses();
  for (const char* classe : {"TFEtatBoursesPaiement", "TFEtatBoursesBordereauEspeces"})
    EXPECT_NE(TrouverClasseFenetre(U(classe)), nullptr) << classe;
  struct Cas {
    bool especes;
    const char* golden;
  };
  for (const Cas& c : {Cas{false, "bourses_paiement"}, Cas{true, "bourses_bordereau_especes"}}) {
    std::unique_ptr<TFEtatBoursesPaiement> f;
    if (c.especes) f = std::make_unique<TFEtatBoursesBordereauEspeces>();
    else f = std::make_unique<TFEtatBoursesPaiement>();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    f->DateBetweenPanel->EditDebut()->SetDate(DateTime::fromDateTime(2024, 9, 1, 0, 0));
    f->DateBetweenPanel->EditFin()->SetDate(DateTime::fromDateTime(2025, 6, 30, 0, 0));
    EXPECT_TRUE(SaveScreenshot(*f, U("aids_etat_") + U(c.golden) + U("_form.png")));
    Report* vu = nullptr;
    f->MontrerEtat = [&](Report& r) { vu = &r; };
    f->Visualiser->click();
    ASSERT_NE(vu, nullptr) << ui.texts().join(U("\n")).toStdString();
    const PreparedReport pages = vu->prepare();
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(U("etat.pdf"));
    ReportRenderer::writePdf(pages, pdf);
    ExpectGoldenText(PdfText(pdf), kTestdata + U("/") + U(c.golden) + U(".expected.txt"));
    ReportRenderer::renderImage(pages, 1, 100).save(ScreenshotFolder() + U("/aids_etat_") + U(c.golden) + U("_apercu.png"));
    // The cash statement's template fixture is what the form binds (the
    // payments' one gives its dates to the minute, as fixtures take them).
    if (c.especes)
      ExpectGoldenText(QString::fromUtf8(FixtureTextes(*vu)), kModeles + U("/Bourses/BordereauEspeces.fixture.json"));
  }
}

}  // namespace
