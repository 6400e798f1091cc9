// "Soldes" on a copy of the school, offscreen: the lists a user meets, the
// quarter and date controls, the filters and captions the menu sets, the
// report's variables and rows, its preview, and the claims mode.
#include "reports/finance/etat_general_soldes_form.h"
#include "app/window_classes.h"
#include "foundation/common/messages.h"
#include "foundation/ui/currency_edit.h"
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
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_balances_etats.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/framework/etats_test_support.h"
#include "reports/framework/fixture_etat_test_support.h"
#include "reports/finance/fenetres_soldes.h"
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <gtest/gtest.h>

namespace {
namespace So = Ecole::BalancesEtats;

// Keeps one form open at a time. ouvrir replaces it, so a reference from an earlier call is dead
// once ouvrir runs again.
class EtatGeneralSoldesFormTest : public EtatsTest {
protected:
  void SetUp() override {
    EtatsTest::SetUp();
    // The base SetUp has to come first, since db and ini are used right after it. The balances
    // school is added before demarrer and the selection, so both start from the completed data.
    So::Ajouter(*db);
    ini->debug = true;
    ini->DebugEtatPath = QStringLiteral(VARNOKE_REPORT_TEMPLATES);
    demarrer();
    selectionner(QString(), true);
  }
  void TearDown() override {
    // The form goes before the base fixture. As a member it would otherwise outlive TearDown and
    // be destroyed after what it works on has been taken down.
    form.reset();
    EtatsTest::TearDown();
  }
  TFEtatGeneralSoldes& ouvrir(int mode, bool creances = false) {
    form = std::make_unique<TFEtatGeneralSoldes>();
    // Both settings go through the meta-object by name and before show, so the form is displayed
    // with its filter and mode already in place.
    form->setProperty("ModeSoldes", mode);
    if (creances) form->setProperty("Mode", S("fichierCreances"));
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return *form;
  }
  // Only the balances school's establishment ticked.
  void seulementSoldes(TFEtatGeneralSoldes& f) {
    // Clearing first matters: CheckID only adds a tick, and any other establishment left ticked
    // would bring its individuals into the expected rows.
    f.Onglets.ListBox1->UnCheckAll();
    f.Onglets.ListBox1->CheckID(So::Etablissement);
  }
  // The report's rows and variables, without a preview.
  Report* visualiser(TFEtatGeneralSoldes& f) {
    // Stays null when the click stops before the report is built, which is how the input tests
    // recognise a refusal.
    Report* vu = nullptr;
    f.MontrerEtat = [&](Report& r) { vu = &r; };
    f.Visualiser->click();
    return vu;
  }
  // Lists the rows the dataset currently lets through, in their order, as "Ben=-10.00". The walk
  // leaves the cursor at the end of the dataset.
  QStringList noms(TFEtatGeneralSoldes& f) {
    QStringList l;
    for (f.DataSDS.First(); !f.DataSDS.Eof(); f.DataSDS.Next())
      l << f.DataSDS.FieldByName(S("PRENOM")).AsString() + S("=") + f.DataSDS.FieldByName(S("solde")).AsMoney().toString(2);
    return l;
  }
  std::unique_ptr<TFEtatGeneralSoldes> form;
  LocaleScope locale;
};
}  // namespace

TEST_F(EtatGeneralSoldesFormTest, ListsAtShowTimeAndTheMenusFilters) {
  struct Cas {
    int mode;
    const char* titre;
    bool nuls;
  };
  // Mode 0 is the one that ticks the zero balances box; the debtors and creditors modes open with
  // it clear.
  const Cas cas[] = {{0, "Soldes", true}, {1, "Soldes débiteurs", false}, {2, "Soldes créditeurs", false}};
  for (const Cas& c : cas) {
    TFEtatGeneralSoldes& f = ouvrir(c.mode);
    EXPECT_EQ(f.windowTitle(), S(c.titre));
    EXPECT_EQ(f.CheckSoldeNul->isChecked(), c.nuls);
    EXPECT_EQ(f.ComboService->ItemsIDs(), QStringList({S("1"), S("2"), S("5"), S("6")})) << "services in use, then 6";
    EXPECT_EQ(f.ComboService->currentText(), f.ComboService->itemText(0));
    EXPECT_EQ(f.ComboAnnee->currentText(), S("2024/2025"));
    QStringList trimestres;
    for (int i = 0; i < f.ComboTrimestre->count(); ++i) trimestres << f.ComboTrimestre->itemText(i);
    EXPECT_EQ(trimestres, QStringList({S("Trimestre 1"), S("Trimestre 2"), S("Trimestre suivant")}));
    EXPECT_EQ(f.ComboTrimestre->currentText(), S("Trimestre 2"));
    EXPECT_EQ(f.ComboTypeRestauration->itemText(0), S("Forfait + Ticket"));
    EXPECT_FALSE(f.GroupBox_fichierCreances->isVisibleTo(&f));
    EXPECT_TRUE(f.RadioGroupTypePaiement->isVisibleTo(&f)) << "service 1, this year and quarter";
    // Compared by day number, so the time of day carried by either value cannot matter.
    EXPECT_EQ(f.DateSolde->Date().dayNumber(), DateTime::today().dayNumber());
    EXPECT_FALSE(f.CheckBoxAtDate->isChecked());
  }
  // The form left by the loop's last turn, hence opened on creditors (mode 2).
  TFEtatGeneralSoldes& f = *form;
  // Service 2: no quarter, no sub-service, the year fixed at the current one.
  f.ComboService->setCurrentIndex(1);
  EXPECT_FALSE(f.ComboTrimestre->isEnabled());
  EXPECT_EQ(f.ComboTrimestre->count(), 0);
  EXPECT_FALSE(f.ComboAnnee->isEnabled());
  EXPECT_EQ(f.ComboAnnee->currentText(), S("2024/2025"));
  EXPECT_FALSE(f.RadioGroupTypePaiement->isVisibleTo(&f));
  // Each filter's caption and edits.
  f.ComboFilter->setCurrentIndex(5);
  // Setting the amounts is not relied on to refresh the form. ComboFilterChange is called once
  // both are in, so the caption is built from -1 and 6 together.
  f.CurrencyEdit1->SetValeur(Money::fromInt(-1));
  f.CurrencyEdit2->SetValeur(Money::fromInt(6));
  f.ComboFilterChange();
  EXPECT_EQ(f.windowTitle(), S("Soldes entre -1 et 6"));
  EXPECT_TRUE(f.CurrencyEdit2->isVisibleTo(&f));
  // Index 3 takes a single threshold, so the second edit must hide again after the "entre" filter
  // showed it.
  f.ComboFilter->setCurrentIndex(3);
  EXPECT_TRUE(f.CurrencyEdit1->isVisibleTo(&f));
  EXPECT_FALSE(f.CurrencyEdit2->isVisibleTo(&f));
}

TEST_F(EtatGeneralSoldesFormTest, TheThirdQuarterRefusesTheNextQuarterAndOffersTheNextYear) {
  // The current quarter is changed before the form opens, because the lists are filled from it at
  // show time.
  exec(S("update PARAMETRES_GENERAUX set TRIMESTRECOURANT = 3"));
  TFEtatGeneralSoldes& f = ouvrir(0);
  EXPECT_EQ(f.ComboAnnee->itemText(f.ComboAnnee->count() - 1), S("2025/2026"));
  // "Trimestre suivant" is the last entry of the list, whatever the number of quarters before it.
  f.ComboTrimestre->setCurrentIndex(f.ComboTrimestre->count() - 1);
  f.ComboTrimestreChange();
  EXPECT_EQ(ui.lastText(), S("La sélection \"Trimestre suivant\" n'est pas possible si le trimestre courant est le 3ieme trimestre"));
  // The refusal puts the list back on the current quarter instead of leaving the impossible choice
  // selected, while the year and the date box stay disabled.
  EXPECT_EQ(f.ComboTrimestre->currentText(), S("Trimestre 3"));
  EXPECT_FALSE(f.ComboAnnee->isEnabled());
  EXPECT_FALSE(f.CheckBoxAtDate->isEnabled());
}

TEST_F(EtatGeneralSoldesFormTest, TheReportShowsTheFilteredRowsWithItsVariablesAndPreview) {
  SkinProgramme skin;
  TFEtatGeneralSoldes& f = ouvrir(1);
  f.resize(860, 540);
  seulementSoldes(f);
  f.CheckBoxResponsable->setChecked(true);
  QApplication::processEvents();
  ASSERT_TRUE(SaveScreenshot(f, S("etat_general_soldes_debiteurs.png")));
  Report* r = visualiser(f);
  ASSERT_NE(r, nullptr);
  // Both halves of the Display formula apply: Ben's -10.00 is <=0 and <=-0.005, so he stays, while
  // a balance of 0.00 meets the first half but neither side of the second.
  EXPECT_EQ(noms(f), QStringList({S("Ben=-10.00"), S("Eve=-70.40")})) << "debtors without zero balances";
  // Compte covers the individuals computed, not the rows left by the filter: five here, although
  // two are listed.
  EXPECT_EQ(f.Compte, 5);
  EXPECT_EQ(r->variable(S("Title")).toString(), S("Soldes débiteurs - Restauration : Forfait + Ticket - Trimestre 2 - 2024/2025"));
  EXPECT_EQ(r->variable(S("Tri")).toString(), S("Nom/Prénom"));
  EXPECT_EQ(r->variable(S("responsable")).toBool(), true);
  EXPECT_EQ(r->variable(S("Display")).toString(), S("([Solde]<=0) AND ( ([SOLDE]>=0.005) or  ([SOLDE]<=-0.005) )"));
  const QString sel = r->variable(S("Selections")).toString();
  EXPECT_TRUE(sel.startsWith(S("Sélections :\r\nAnnée : 2024/2025\r\nTrimestre : Trimestre 2\r\n"
                               "AVEC prise en compte du solde antérieur créditeur\r\n"
                               "AVEC prise en compte du solde antérieur débiteur\r\n")))
      << sel.toStdString();
  // The template's golden text and fixture are this run's.
  VerifierModele(r->prepare(), QString::fromUtf8(FixtureDe(*r)), S(VARNOKE_REPORT_TEMPLATES), S("General/Soldes"));
  // All balances, zero ones shown, by badge.
  f.ComboFilter->setCurrentIndex(0);
  // The form was opened on debtors with this box clear, so it has to be ticked for the zero
  // balances to bring the list up to five rows.
  f.CheckSoldeNul->setChecked(true);
  f.RadioGroup->SetItemIndex(1);
  visualiser(f);
  EXPECT_EQ(noms(f).size(), 5);
  // The preview of the report as the user sees it.
  f.MontrerEtat = {};
  // With the hook emptied, the next click opens the real preview; the script is what answers that
  // modal window and lets the click return.
  ModalScript script;
  PreparedReport montre;
  script.then("ReportPreview", [&](QWidget* w) {
    auto* apercu = static_cast<ReportPreview*>(w);
    // The prepared report is copied out before the preview closes, because the PDF is written from
    // it afterwards.
    montre = apercu->prepared();
    apercu->resize(1000, 700);
    RenderScreenshot(*apercu, S("etat_general_soldes_apercu.png"));
    apercu->close();
  });
  f.Visualiser->click();
  // Proves the preview did open. Otherwise the step would still be waiting and montre would be
  // empty, and the PDF check would fail for a misleading reason.
  EXPECT_EQ(script.pending(), 0);
  QTemporaryDir dossier;
  ReportRenderer::writePdf(montre, dossier.path() + S("/soldes.pdf"));
  const QString texte = PdfText(dossier.path() + S("/soldes.pdf"));
  // The printed amounts use a decimal comma, so the balance noms gives as -10.00 is looked for as
  // -10,00.
  for (const char* attendu : {"SOLDE Ana", "SOLDE Ben", "-10,00", "5 individu(s)"})
    EXPECT_TRUE(texte.contains(S(attendu))) << attendu << "\n" << texte.toStdString();
}

TEST_F(EtatGeneralSoldesFormTest, EachFilterOnScreen) {
  SkinProgramme skin;
  // Covers the six entries of the filter list, each on a fresh form so that no control keeps a
  // state from the previous picture. The modes above 2 are set through the same property.
  for (int mode : {0, 1, 2, 3, 4, 5}) {
    TFEtatGeneralSoldes& f = ouvrir(mode);
    f.resize(860, 540);
    QApplication::processEvents();
    ASSERT_TRUE(SaveScreenshot(f, S("etat_general_soldes_filtre_%1.png").arg(mode)));
  }
  // Opened as debtors and then switched to claims: the claims caption must win over "Soldes
  // débiteurs".
  TFEtatGeneralSoldes& f = ouvrir(1, true);
  f.resize(860, 540);
  EXPECT_EQ(f.windowTitle(), S("Fichier des créances"));
  EXPECT_TRUE(f.GroupBox_fichierCreances->isVisibleTo(&f));
  QStringList trimestres;
  for (int i = 0; i < f.ComboTrimestre->count(); ++i) trimestres << f.ComboTrimestre->itemText(i);
  EXPECT_FALSE(trimestres.contains(S("Trimestre suivant")));
  QApplication::processEvents();
  ASSERT_TRUE(SaveScreenshot(f, S("etat_general_soldes_creances.png")));
  // The claims run itself: etat_fichier_creances_form_test.cpp.
}

TEST_F(EtatGeneralSoldesFormTest, InputErrorsAndAConsultationWorkstationWritesNoWallet) {
  TFEtatGeneralSoldes& f = ouvrir(0);
  seulementSoldes(f);
  // Index -1 stands for a list with nothing chosen. The handler is then called so that the
  // quarters follow the missing year.
  f.ComboAnnee->setCurrentIndex(-1);
  f.ComboAnneeChange();
  EXPECT_EQ(visualiser(f), nullptr);
  EXPECT_EQ(ui.lastText(), S("Vous devez renseigner une année"));
  // The year is restored and its quarters refilled before the quarter alone is cleared, so the
  // second message can only come from the quarter check.
  f.ComboAnnee->SelectID(S("2024"));
  f.ComboAnneeChange();
  f.ComboTrimestre->setCurrentIndex(-1);
  EXPECT_EQ(visualiser(f), nullptr);
  EXPECT_EQ(ui.lastText(), S("Vous devez renseigner un trimestre"));
  // Refills the quarters and selects one again; without this the runs below would be refused too.
  f.ComboAnneeChange();
  // Cléo has no wallet this quarter, hence no line: only the report's own
  // creation would make hers (the balances engine, loading a line's
  // individual, makes none on a read-only workstation either).
  const QString cleo = S("select count(*) from PORTE_MONNAIE where INDIVIDU = 515003 and ANNEE = 2024 and TRIMESTRE = 2");
  const QString tous = S("select count(*) from PORTE_MONNAIE where INDIVIDU between 515000 and 515999");
  // Counted before the read-only run and over the whole 515000 to 515999 range, so a wallet
  // created for anyone in the school would show.
  const int avant = scalar(tous).toInt();
  ini->ConsultationSeule = true;
  ASSERT_NE(visualiser(f), nullptr);
  EXPECT_EQ(scalar(cleo).toInt(), 0) << "read-only consultation";
  EXPECT_EQ(scalar(tous).toInt(), avant) << "not even Eve's ticket wallet, missing this quarter";
  // The same run without the read-only setting is the counterpart: it creates Cléo's two wallets,
  // which shows that the zero count above came from the setting and not from the selection.
  ini->ConsultationSeule = false;
  visualiser(f);
  EXPECT_EQ(scalar(cleo).toInt(), 2);
  // Her new wallets are empty, and her line appears because mode 0 shows zero balances.
  EXPECT_TRUE(noms(f).contains(S("Cléo=0.00")));
}

TEST_F(EtatGeneralSoldesFormTest, TheMenuOpensItThroughTheRegistry) {
  // Registration comes before the lookup, which finds the window by its class name as text.
  EnregistrerFenetresSoldes();
  const FabriqueFenetre* fabrique = TrouverClasseFenetre(S("TFEtatGeneralSoldes"));
  ASSERT_NE(fabrique, nullptr);
  QWidget* w = fabrique->Creer(0, 0);
  ASSERT_NE(w, nullptr);
  EXPECT_NE(qobject_cast<TFEtatGeneralSoldes*>(w), nullptr);
  // The window is never shown here: the filter and its caption must already answer on a form that
  // has only been created.
  w->setProperty("ModeSoldes", 2);
  EXPECT_EQ(w->property("ModeSoldes").toInt(), 2);
  EXPECT_EQ(w->windowTitle(), S("Soldes créditeurs"));
  // The factory's window has no other owner in this test, so it is deleted by hand.
  delete w;
}
