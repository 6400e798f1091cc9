// "Position des comptes forfait", "Créances" and "Respect régime
// désactivé" on the balances school, offscreen: their lists, the rows and
// variables of their reports, and a preview of each.
#include "reports/finance/etats_soldes_forms.h"
#include "app/window_classes.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/base/texte_utf8.h"
#include "platform/report/report.h"
#include "platform/report/report_renderer.h"
#include "platform/report_ui/report_preview.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/school_balances_etats.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/finance/fenetres_soldes.h"
#include "reports/framework/etats_test_support.h"
#include "reports/framework/fixture_etat_test_support.h"
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {
namespace So = Ecole::BalancesEtats;

// Forms are built inside the tests, after SetUp, so they find the balances data, the settings and
// the template folder already in place.
class EtatsSoldesFormsTest : public EtatsTest {
protected:
  // The base set-up comes first because db and ini are dereferenced right after it.
  void SetUp() override {
    EtatsTest::SetUp();
    So::Ajouter(*db);
    ini->debug = true;
    // VerifierModele is given the same macro, so the form and the check look at one template
    // folder.
    ini->DebugEtatPath = QStringLiteral(VARNOKE_REPORT_TEMPLATES);
    demarrer();
    selectionner(QString(), true);
  }
  void TearDown() override {
    // Empties the window registry that a test may have filled, before the base tears down the
    // rest.
    OublierClassesFenetres();
    EtatsTest::TearDown();
  }
  template <class F>
  void montrer(F& f, const char* png) {
    // A failed ASSERT here leaves only this helper; the calling test carries on.
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QApplication::processEvents();
    ASSERT_TRUE(SaveScreenshot(f, S(png)));
  }
  // The preview's text, its picture saved.
  template <class F>
  QString apercu(F& f, const char* png) {
    // The tests put a capturing hook in MontrerEtat; with it cleared, the click opens the real
    // preview window.
    f.MontrerEtat = {};
    ModalScript script;
    PreparedReport montre;
    // The step has to be queued before the click, because the preview is modal and the click
    // returns only once the window is closed. The prepared report is therefore copied out before
    // close().
    script.then("ReportPreview", [&](QWidget* w) {
      auto* a = static_cast<ReportPreview*>(w);
      montre = a->prepared();
      a->resize(1000, 700);
      RenderScreenshot(*a, S(png));
      a->close();
    });
    f.Visualiser->click();
    // Zero pending steps proves that the preview did open; otherwise montre would still be empty
    // and the text checks would mislead.
    EXPECT_EQ(script.pending(), 0);
    // The folder and its PDF disappear on return, so the text is extracted first.
    QTemporaryDir dossier;
    ReportRenderer::writePdf(montre, dossier.path() + S("/e.pdf"));
    return PdfText(dossier.path() + S("/e.pdf"));
  }
  // Unticks everything first, so that id is the only choice whatever the form ticked when it
  // opened.
  static void seulement(TZylDatasetCheckListBox* l, int id) {
    l->UnCheckAll();
    l->CheckID(id);
  }
  LocaleScope locale;
};
}  // namespace

// inherits() compares with the Qt class name, so this also checks that each registry key is spelt
// like the class it creates. The factory hands over a bare pointer, which the unique_ptr deletes.
TEST_F(EtatsSoldesFormsTest, TheRegistryKnowsTheThreeForms) {
  EnregistrerFenetresSoldes();
  for (const char* classe : {"TFEtatGeneralPositionCompte", "TFEtatSoldeDebiteurRecap", "TFEtatGeneralRespectRegimeDesactive",
                             "TFEtatGeneralSoldes", "TEtatSituationFicheForm"}) {
    const FabriqueFenetre* f = TrouverClasseFenetre(S(classe));
    ASSERT_NE(f, nullptr) << classe;
    std::unique_ptr<QWidget> w(f->Creer(0, 0));
    EXPECT_TRUE(w->inherits(classe)) << classe;
  }
}

TEST_F(EtatsSoldesFormsTest, PositionOfTheFlatRatesUpToADate) {
  SkinProgramme skin;
  TFEtatGeneralPositionCompte f;
  montrer(f, "etat_position_compte.png");
  // The quarter is the form's own initial choice; the test never sets it, and the title checked
  // below repeats it.
  EXPECT_EQ(f.ComboTrimestre->currentText(), S("Trimestre 2"));
  EXPECT_EQ(f.RadioGroupDebiteur->GetSelectedCaption(), S("Tous"));
  seulement(f.Onglets.ListBox1, So::EtablissementPosition);
  // Both the box and the date are set, and the title must then end with "jusqu'au 19/02/2025".
  f.CheckBoxDateTo->setChecked(true);
  f.EditDateTo->SetDate(DateTime::fromDate(2025, 2, 19));
  Report* r = nullptr;
  // The hook stands in for the preview and keeps only the address, so the report has to be still
  // alive after the click returns.
  f.MontrerEtat = [&](Report& e) { r = &e; };
  f.Visualiser->click();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->variable(S("Title")).toString(), S("Position des comptes forfait - Trimestre 2 - 2024/2025 - jusqu'au 19/02/2025"));
  EXPECT_EQ(f.DataSDS.RecordCount(), 1);
  EXPECT_EQ(f.DataSDS.FieldByName(S("ENCAISSE")).AsMoney(), Money());
  VerifierModele(r->prepare(), QString::fromUtf8(FixtureDe(*r)), S(VARNOKE_REPORT_TEMPLATES), S("General/PositionCompte"));
  const QString texte = apercu(f, "etat_position_compte_apercu.png");
  for (const char* attendu : {"POSITION Fanny", "1 compte(s)", "jusqu'au"})
    EXPECT_TRUE(texte.contains(S(attendu))) << attendu << "\n" << texte.toStdString();
}

TEST_F(EtatsSoldesFormsTest, DebtorRecapOfACalendarYear) {
  SkinProgramme skin;
  TFEtatSoldeDebiteurRecap f;
  montrer(f, "etat_creances.png");
  // The list starts with 2025, so 2024 is picked by its id; yearCal then proves that this choice,
  // not the first item, reached the report.
  EXPECT_EQ(f.ComboAnnee->itemText(0), S("2025"));
  f.ComboAnnee->SelectID(S("2024"));
  seulement(f.Onglets.ListBox1, So::Etablissement);
  Report* r = nullptr;
  f.MontrerEtat = [&](Report& e) { r = &e; };
  f.Visualiser->click();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->variable(S("yearCal")).toInt(), 2024);
  // Locate also moves the cursor to Cléo's row, which the next two checks read; hence ASSERT
  // rather than EXPECT.
  ASSERT_TRUE(f.DataSDS.Locate(S("individu"), So::Cleo));
  // A debt is a negative amount: -6 means six owed from before the chosen year.
  EXPECT_EQ(f.DataSDS.FieldByName(S("creance_before")).AsMoney(), Money::fromInt(-6));
  EXPECT_TRUE(f.DataSDS.FieldByName(S("display")).AsBoolean());
  VerifierModele(r->prepare(), QString::fromUtf8(FixtureDe(*r)), S(VARNOKE_REPORT_TEMPLATES), S("General/Creances"));
  const QString texte = apercu(f, "etat_creances_apercu.png");
  EXPECT_TRUE(texte.contains(S("SOLDE Cléo"))) << texte.toStdString();
  EXPECT_FALSE(texte.contains(S("SOLDE Dan"))) << "nothing owed: the line is hidden";
}

TEST_F(EtatsSoldesFormsTest, WalletsWithTheRegimeCheckOff) {
  SkinProgramme skin;
  TFEtatGeneralRespectRegimeDesactive f;
  montrer(f, "etat_respect_regime.png");
  seulement(f.Onglets.ListBox1, So::Etablissement);
  // The two extremes, nothing ticked and everything ticked, must both leave the service condition
  // out of the query.
  EXPECT_EQ(f.GetRequestWhere().contains(S("PORTE_MONNAIE.service=5")), false) << "no service ticked: no condition";
  f.ListBox5->CheckAll();
  EXPECT_EQ(f.GetRequestWhere().contains(S("PORTE_MONNAIE.service=5")), false) << "all ticked: no condition";
  Report* r = nullptr;
  f.MontrerEtat = [&](Report& e) { r = &e; };
  f.Visualiser->click();
  ASSERT_NE(r, nullptr);
  // The same four rows are counted again in the preview text, as "4 porte-monnaie(s)".
  EXPECT_EQ(f.DataSDS.RecordCount(), 4);
  VerifierModele(r->prepare(), QString::fromUtf8(FixtureDe(*r)), S(VARNOKE_REPORT_TEMPLATES), S("General/RespectRegimeDesactive"));
  const QString texte = apercu(f, "etat_respect_regime_apercu.png");
  for (const char* attendu : {"SOLDE Ben", "SOLDE Dan", "4 porte-monnaie(s)", "Postpaiement"})
    EXPECT_TRUE(texte.contains(S(attendu))) << attendu << "\n" << texte.toStdString();
}
