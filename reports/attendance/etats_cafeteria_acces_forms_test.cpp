// The cafeteria and access report forms run as the user runs them, on the
// school with their rows (platform/testing/school_cafeteria_acces.h): the
// menu's classes, each report previewed and its PDF text compared with the
// template's golden text, the template's fixture written from the form's
// datasets and variables, and a picture of each form.
#include "reports/attendance/etats_cafeteria_acces_forms.h"
#include "app/window_classes.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/data/field.h"
#include "platform/report/report.h"
#include "platform/report/report_renderer.h"
#include "platform/report_ui/report_preview.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_cafeteria_acces.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "platform/testing/school_valeurs_longues.h"
#include "reports/frame_list_box_division.h"
#include "reports/framework/formes_etats_test_support.h"
#include "reports/framework/fenetres_etats.h"
#include "reports/framework/textes_coupes_test_support.h"
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

namespace {

namespace CA = Ecole::CafeteriaAcces;

// Each test gets the base fixture's database with the cafeteria and access rows added, then builds
// its form as a local, sets the criteria, previews, and hands the prepared pages to verifier. A
// new report form needs the same order, because the dataset and variable checks read what the last
// preview left in the form.
class FormesCafeteriaAccesTest : public FormesEtatsTest {
protected:
  void SetUp() override {
    FormesEtatsTest::SetUp();
    // The base SetUp has to run first, since db is used here. The rows go in before
    // demarrerFormes, so the forms start on a database that already holds them.
    CA::Ajouter(*db);
    demarrerFormes();
  }
  // Everything is unticked before the comma-separated IDs are ticked, so the selection doesn't
  // depend on what the form ticked when it opened.
  static void divisions(TFEtatPassagesListes& f, const QString& ids) {
    f.listbox2->UnCheckAll();
    f.listbox2->SetIDsCoches(ids);
  }
  // The dataset's column, row by row.
  static QStringList colonne(DataSet& ds, const char* champ) {
    // The loop moves the form's own cursor and leaves it at the end of the dataset, so call it
    // after the preview, not while rows are being read. Values are compared as text: an amount
    // reads "2.84" with a point and a whole one "5" without decimals, unlike the report variables,
    // which are already formatted ("1,00").
    QStringList v;
    for (ds.First(); !ds.Eof(); ds.Next()) v << ds.FieldByName(U(champ)).AsString();
    return v;
  }
  // As a fixture member it is built before SetUp and destroyed after the test body, so it outlives
  // the forms, which are locals of the tests.
  SkinProgramme skin;
};

// The registry is emptied and then filled by EnregistrerFenetresEtats alone, so a class is found
// only if that general registration includes it.
TEST_F(FormesCafeteriaAccesTest, TheMenuOpensEachRegisteredForm) {
  OublierClassesFenetres();
  EnregistrerFenetresEtats();
  struct Cas {
    const char* classe;
    const char* propriete;
    QVariant valeur;
    const char* caption;
  };
  // A null propriete means the form is checked with its defaults. The two "foyer" titles for
  // service 9 show that the caption follows the property; the "Bilan détail" class, derived from
  // the "Liste détail" one, is expected to carry the same title as its parent.
  for (const Cas& c : {Cas{"TFEtatPassagesCafeteriaStatistiques", "Service", 9, "Statistiques foyer"},
                       Cas{"TFEtatPassagesCafeteriaListeDetail_Lecteur", "Service", 9, "Liste détail foyer"},
                       Cas{"TFEtatPassagesCafeteriaBilanDetail_Lecteur", "Service", 9, "Liste détail foyer"},
                       Cas{"TFEtatPassagesCafeteriaListeDetail", "Mode", U("forfaitAdmission"),
                           "Liste des forfaits d'admission Cafétéria"},
                       Cas{"TFEtatPrestationCafeteria", nullptr, 0, "Prestations cafétéria"},
                       Cas{"TFEtatPassageAccesTemps", nullptr, 0, "Temps de présences"},
                       Cas{"TFEtatPassageRestaurationAccesDivision", nullptr, 0, "Accès division"},
                       Cas{"TFEtatGeneralRetard", "Mode", U("retards"), "Retards"},
                       Cas{"TFEtatPassageRestaurationConsomme", nullptr, 0, "Consommations restauration"},
                       Cas{"TEtatPrestationPresenceForm", nullptr, 0, "Prestation <PRESENCE>"},
                       Cas{"TFEtatPassagesRestaurationPassagesAutorises", "Service", 3, "Passages autorisés"}}) {
    const FabriqueFenetre* fab = TrouverClasseFenetre(U(c.classe));
    // ASSERT rather than EXPECT, because fab is dereferenced on the next line.
    ASSERT_NE(fab, nullptr) << c.classe;
    std::unique_ptr<QWidget> w(fab->Creer(0, -1));
    ASSERT_NE(qobject_cast<TFModelEtat*>(w.get()), nullptr) << c.classe;
    // setProperty returns true only for a property declared with Q_PROPERTY and a value it can
    // convert; an undeclared name becomes a dynamic property and returns false. Renaming Service
    // or Mode in the header would therefore fail here, although the code would still compile.
    if (c.propriete) EXPECT_TRUE(w->setProperty(c.propriete, c.valeur)) << c.classe;
    EXPECT_EQ(w->windowTitle(), U(c.caption)) << c.classe;
  }
}

// One form is previewed twice, first with VAT and then without, to check that the figures and the
// template both follow ModeTVA at each run.
TEST_F(FormesCafeteriaAccesTest, StatisticsWithTheirVat) {
  TFEtatPassagesCafeteriaStatistiques f;
  f.SetService(0);
  // The wallet and the day are replaced so that the balance doesn't depend on the date of the run.
  // Zoe's wallet holds 30 on 1 June, while the period ends on 16 May; the expected solde values,
  // 14 and 0, are balances at the period's end, not the wallet's 30.
  f.SoldeCourant = [](int individu, int) { return individu == CA::Zoe ? Money::fromInt(30) : Money(); };
  f.Aujourdhui = [] { return QDate(2025, 6, 1); };
  f.show();
  QApplication::processEvents();
  // The field starts false and the test hasn't touched it, so the form itself has switched it on
  // by this point.
  EXPECT_TRUE(f.ModeTVA);
  divisions(f, U("513000,513001"));
  periode(f.DatePanel, QDate(2025, 5, 1), QDate(2025, 5, 16));
  RenderScreenshot(f, U("etat_cafeteria_statistiques.png"));
  const PreparedReport pages = visualiser(f, f.Visualiser);
  EXPECT_EQ(colonne(f.DataSDS, "solde"), (QStringList{U("14"), U("0")}));
  EXPECT_EQ(f.Rapport()->variable(U("MtTVA2")).toString(), U("1,00"));
  // Compare before the next preview: the template's fixture is written from the form's current
  // datasets and variables, which the second run replaces.
  verifier(f, pages, U("Passages/Cafeteria/StatistiquesTVA"));
  // Without VAT rates: the plain template, no before-tax figures.
  f.ModeTVA = false;
  const PreparedReport sansTva = visualiser(f, f.Visualiser);
  // Both individuals stay listed without VAT; only their before-tax consumption falls to 0.
  EXPECT_EQ(colonne(f.DataSDS, "ConsoHT"), (QStringList{U("0"), U("0")}));
  verifier(f, sansTva, U("Passages/Cafeteria/Statistiques"));
}

// Each of the three forms lives in its own block, so one is destroyed before the next opens. All
// three keep their rows in the datasds inherited from the "Liste détail" class.
TEST_F(FormesCafeteriaAccesTest, DetailListAndSummaryAndAdmissionFees) {
  {
    TFEtatPassagesCafeteriaListeDetail_Lecteur f;
    f.SetService(5);
    f.show();
    QApplication::processEvents();
    divisions(f, U("513000"));
    periode(f.DatePanel, QDate(2025, 5, 1), QDate(2025, 5, 16));
    f.RadioGroup->SetItemIndex(5);
    RenderScreenshot(f, U("etat_cafeteria_liste_detail.png"));
    const PreparedReport pages = visualiser(f, f.Visualiser);
    EXPECT_EQ(colonne(f.datasds, "MONTANTHT"), (QStringList{U("2.84"), U("6.64"), U("5"), U("3"), U("5")}));
    // ModeTVA isn't set by the test, so the form has to pick the VAT template by itself.
    verifier(f, pages, U("Passages/Cafeteria/ListeDetailTVA"));
  }
  {
    TFEtatPassagesCafeteriaBilanDetail_Lecteur f;
    f.SetService(5);
    f.show();
    QApplication::processEvents();
    divisions(f, U("513000"));
    periode(f.DatePanel, QDate(2025, 5, 1), QDate(2025, 5, 16));
    RenderScreenshot(f, U("etat_cafeteria_bilan_detail.png"));
    verifier(f, visualiser(f, f.Visualiser), U("Passages/Cafeteria/BilanDetail"));
  }
  {
    TFEtatPassagesCafeteriaListeDetail f;
    // Mode is set through the property system, as the menu does, rather than by calling SetMode.
    f.setProperty("Mode", U("forfaitAdmission"));
    f.show();
    QApplication::processEvents();
    // isHidden tells that the box itself was hidden. Testing isVisible would not prove it, since a
    // box on a tab that isn't in front is not visible either.
    EXPECT_TRUE(f.CheckDetail->isHidden());
    periode(f.DatePanel, QDate(2025, 5, 1), QDate(2025, 5, 16));
    RenderScreenshot(f, U("etat_cafeteria_forfaits.png"));
    // The admission fees share the plain "Liste détail" template, not the VAT one; FAMILLE and the
    // variable Tri, checked below, are what mark the rows as fees.
    verifier(f, visualiser(f, f.Visualiser), U("Passages/Cafeteria/ListeDetail"));
    EXPECT_EQ(colonne(f.datasds, "FAMILLE"), QStringList{U("Forfait")});
    EXPECT_EQ(f.Rapport()->variable(U("Tri")).toString(), U("FORFAIT"));
  }
}

// This form derives directly from TModelBaseEtatForm, so it has no division list or period to fill
// in, and its button is ButtonVisualiser instead of Visualiser.
TEST_F(FormesCafeteriaAccesTest, CafeteriaPrestationsTariffs) {
  TFEtatPrestationCafeteria f;
  f.show();
  QApplication::processEvents();
  RenderScreenshot(f, U("etat_prestation_cafeteria.png"));
  verifier(f, visualiser(f, f.ButtonVisualiser), U("Informations/PrestationCafet"));
}

TEST_F(FormesCafeteriaAccesTest, AccessTimesOfTheGate) {
  TFEtatPassageAccesTemps f;
  f.show();
  QApplication::processEvents();
  EXPECT_EQ(f.PageControl->tabText(0), U("Prestation"));
  // A chosen individual keeps the page "Individu".
  f.IndividuChoisi = [] { return CA::Zoe; };
  // The page "Individu" is the last tab, so its index is taken from the count and stays right if a
  // page is added before it.
  const int individu = f.PageControl->count() - 1;
  f.PageControl->setCurrentIndex(individu);
  // The rule is asked directly: with Zoe chosen the move to page 0 is refused, and with 0, meaning
  // nobody chosen, it is allowed.
  EXPECT_FALSE(f.PageControl1Changing(0));
  f.IndividuChoisi = [] { return 0; };
  EXPECT_TRUE(f.PageControl1Changing(0));
  f.PageControl->setCurrentIndex(0);
  // The gate is found by its prestation ID, not by its position. Each turn moves one item down
  // until the ID matches, after which the remaining turns do nothing: a gate two items below the
  // start takes two moves and two idle turns. A gate more than four items down would not be
  // reached.
  for (int i = 0; i < 4; ++i)
    if (f.PrestationRadiogroup->GetOrderByFields() != QString::number(CA::Portail))
      f.PrestationRadiogroup->SetItemIndex(f.PrestationRadiogroup->ItemIndex() + 1);
  divisions(f, U("513000"));
  periode(f.DatePanel, QDate(2025, 5, 13), QDate(2025, 5, 13));
  RenderScreenshot(f, U("etat_temps_presences.png"));
  const PreparedReport pages = visualiser(f, f.Visualiser);
  EXPECT_EQ(colonne(*f.GetExportDataSet(), "TEMPS"), (QStringList{U("0"), U("240"), U("0")}));
  verifier(f, pages, U("Passages/TempsPresences2"));
}

TEST_F(FormesCafeteriaAccesTest, DivisionAccessOfAMonday) {
  TFEtatPassageRestaurationAccesDivision f;
  f.show();
  QApplication::processEvents();
  // The form opens on "Midi"; the meal is then chosen by its ID with findData, so the order of the
  // list doesn't matter.
  EXPECT_EQ(f.ComboRepas->currentText(), U("Midi"));
  f.ComboRepas->setCurrentIndex(f.ComboRepas->findData(3));
  f.DateEdit->SetDate(DateTime::fromQDate(QDate(2025, 5, 12)));
  f.CheckSansAcces->setChecked(true);
  RenderScreenshot(f, U("etat_acces_division.png"));
  const PreparedReport pages = visualiser(f, f.ButtonVisualiser);
  // 12 May 2025 is a Monday. The third row, "Pas d'accès ce jour", is there because CheckSansAcces
  // is ticked.
  EXPECT_EQ(colonne(f.CDS, "heures"), (QStringList{U("11:30 à 13:00"), U("15:45 à 17:00"), U("Pas d'accès ce jour")}));
  verifier(f, pages, U("Passages/Restauration/accesDivision"));
  // No restaurant prestation for the evening meal: the engine's refusal.
  f.ComboRepas->setCurrentIndex(f.ComboRepas->findData(4));
  // Charger lets the exception out, while Visualiser, below, has to turn the same refusal into a
  // message.
  EXPECT_THROW(f.Charger(), std::exception);
  // "Visualiser" then says so plainly, naming the meal and the day, and
  // prints nothing: no error leaves the form.
  RecordingUserInteraction ui;
  EXPECT_NO_THROW(f.Visualiser());
  // ASSERT stops the test here if nothing was recorded, because the lines below read shown[0].
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ui.shown[0].kind, U("message"));
  EXPECT_TRUE(ui.shown[0].text.startsWith(U("Hors horaire prestation"))) << ui.shown[0].text.toStdString();
  EXPECT_TRUE(ui.shown[0].text.contains(f.ComboRepas->currentText())) << ui.shown[0].text.toStdString();
  EXPECT_TRUE(ui.shown[0].text.contains(U("lundi 12 mai"))) << ui.shown[0].text.toStdString();
}

TEST_F(FormesCafeteriaAccesTest, LateTicketsCumulatedThenDetailed) {
  TFEtatGeneralRetard f;
  f.show();
  QApplication::processEvents();
  divisions(f, U("513000,513001,513002"));
  periode(f.EditPeriode, QDate(2025, 5, 1), QDate(2025, 5, 31));
  f.EditNRetard->setText(U("2"));
  RenderScreenshot(f, U("etat_retards.png"));
  const PreparedReport cumul = visualiser(f, f.Visualiser);
  // With 2 typed in EditNRetard, a single row is left for the three divisions.
  EXPECT_EQ(colonne(*f.GetExportDataSet(), "NOM"), QStringList{U("CAFE")});
  verifier(f, cumul, U("General/RetardCumul"));
  f.RadioGroupCumul->SetItemIndex(1);
  // The handler is called by hand after the index is set, so the checks below don't depend on
  // SetItemIndex triggering it.
  f.RadioGroupCumulClick();
  EXPECT_FALSE(f.EditNRetard->isEnabled());
  // The 2 typed for the cumulated run must be reset as well as disabled, or it would remain as a
  // criterion of the detailed list.
  EXPECT_EQ(f.EditNRetard->text(), U("0"));
  f.RadioGroup->SetItemIndex(4);
  verifier(f, visualiser(f, f.Visualiser), U("General/RetardDetail"));
}

// Service isn't set here, so the form runs with its default, 1. The period is one day, with the
// same date at both ends.
TEST_F(FormesCafeteriaAccesTest, ConsumedMeals) {
  TFEtatPassageRestaurationConsomme f;
  f.show();
  QApplication::processEvents();
  divisions(f, U("513001"));
  periode(f.DatePanel, QDate(2025, 5, 14), QDate(2025, 5, 14));
  RenderScreenshot(f, U("etat_consomme.png"));
  const PreparedReport pages = visualiser(f, f.Visualiser);
  EXPECT_EQ(colonne(*f.GetExportDataSet(), "MONTANT"), (QStringList{U("3.5"), U("3.5")}));
  verifier(f, pages, U("Passages/Restauration/consomme"));
}

TEST_F(FormesCafeteriaAccesTest, PresenceOfTheDay) {
  TEtatPrestationPresenceForm f;
  f.show();
  QApplication::processEvents();
  divisions(f, U("513000,513001,513002"));
  periode(f.DatePanel, QDate(2025, 5, 12), QDate(2025, 5, 12));
  RenderScreenshot(f, U("etat_prestation_presence.png"));
  const PreparedReport pages = visualiser(f, f.Visualiser);
  EXPECT_EQ(f.dataSDS.RecordCount(), 1);
  // RadioPresence is left as the form opens it, and the title shows that this means the
  // individuals present.
  EXPECT_EQ(f.Rapport()->variable(U("Title")).toString(), U("Individus présents"));
  verifier(f, pages, U("Passages/PrestationPresence/PrestationPresence"));
}

TEST_F(FormesCafeteriaAccesTest, AuthorisedAccessOfAPrestation) {
  TFEtatPassagesRestaurationPassagesAutorises f;
  // The service is set before show, as the menu does; with service 3 the meal list is hidden and
  // the prestation list is used instead.
  f.SetService(3);
  QString nota;
  f.Informer = [&](const QString& m) { nota = m; };
  f.show();
  QApplication::processEvents();
  EXPECT_TRUE(f.ComboRepas->isHidden());
  EXPECT_EQ(f.ComboPrestation->itemText(0), U("non définie"));
  // The first entry is "non définie", so a prestation has to be chosen explicitly.
  f.ComboPrestation->setCurrentIndex(f.ComboPrestation->findData(CA::Portail));
  divisions(f, U("513000"));
  RenderScreenshot(f, U("etat_passages_autorises.png"));
  const PreparedReport pages = visualiser(f, f.Visualiser);
  // The message and the rows go together: the note is given, and no row has "Dimanche" as its
  // JOUR.
  EXPECT_EQ(nota, EtatsAcces::kNotaDimanche);
  EXPECT_FALSE(colonne(*f.GetExportDataSet(), "JOUR").contains(U("Dimanche")));
  verifier(f, pages, U("Passages/Restauration/PassagesAutorises"));
}

// The school at its longest values (names, divisions, regimes, articles as
// long as their columns; every sale moved to an edge of its year), the sales
// and receipts at 999.99: each cafeteria report prints every value whole, a
// long one on more lines. (The amount columns hold the amounts of a till,
// not the ten millions the database allows.)
TEST_F(FormesCafeteriaAccesTest, CafeteriaReportsPrintTheLongestValuesWhole) {
  Ecole::ValeursLongues::Remplir(*db);
  // The amounts are set after Remplir, so these values are the ones printed whatever it wrote.
  exec(U("update PASSAGE set MONTANT = 999.99, AIDE = 0"));
  exec(U("update CFDETAIL set PRIXUNITAIRE = 999.99"));
  // The before-tax amount matches the price at 20 %: 999.99 / 1.20 = 833.325, rounded to 833.33.
  exec(U("update TVA_PASSAGE set TAUX_TVA = 20, MONTANT_HT = 833.33"));
  exec(U("update VENTILATION set MONTANT = 999.99"));
  int etats = 0;
  auto lire = [&](TFModelEtat& f, QPushButton* bouton, const char* nom) {
    SCOPED_TRACE(nom);
    const TextesLus lus = TextesCoupes(visualiser(f, bouton));
    // An empty report has no cut text either, so the count of texts read must be above 0 for the
    // next check to mean anything.
    EXPECT_GT(lus.lus, 0) << "no row printed";
    EXPECT_EQ(lus.coupes, QStringList());
    ++etats;
  };
  {
    TFEtatPassagesCafeteriaStatistiques f;
    f.SetService(5);
    f.SoldeCourant = [](int, int) { return Money(); };
    f.Aujourdhui = [] { return QDate(2025, 6, 1); };
    f.show();
    QApplication::processEvents();
    // The period spans two centuries because the sales were moved to the edges of their year; a
    // narrow one could leave them out.
    periode(f.DatePanel, QDate(1900, 1, 1), QDate(2099, 12, 31));
    lire(f, f.Visualiser, "statistiques");
  }
  {
    TFEtatPassagesCafeteriaListeDetail_Lecteur f;
    f.SetService(5);
    f.show();
    QApplication::processEvents();
    periode(f.DatePanel, QDate(1900, 1, 1), QDate(2099, 12, 31));
    f.ComboRepas->setCurrentIndex(0);
    lire(f, f.Visualiser, "liste détail");
  }
  {
    TFEtatPassagesCafeteriaBilanDetail_Lecteur f;
    f.SetService(5);
    f.show();
    QApplication::processEvents();
    periode(f.DatePanel, QDate(1900, 1, 1), QDate(2099, 12, 31));
    f.ComboRepas->setCurrentIndex(0);
    lire(f, f.Visualiser, "bilan détail");
  }
  EXPECT_EQ(etats, 3);
}

// Names, divisions, regimes, statuses, meals, prestations, readers and late
// tickets' reasons as long as their columns: each access, presence and meal
// report prints them whole, on more lines when they need them.
TEST_F(FormesCafeteriaAccesTest, TheAccessAndMealReportsPrintTheLongestNamesWhole) {
  using Ecole::ValeursLongues::Allonger;
  // The same ID condition serves for INDIVIDU and DIVISION, whose rows both use 513000 to 513002;
  // RETARD_TICKET is filtered on its INDIVIDU column instead.
  const QString individus = U("ID between 513000 and 513002");
  // The counts returned are checked so that a condition matching no row fails here, rather than
  // letting the reports pass with short names.
  EXPECT_EQ(Allonger(*db, U("INDIVIDU"), U("NOM"), individus), 3);
  EXPECT_EQ(Allonger(*db, U("INDIVIDU"), U("PRENOM"), individus), 3);
  EXPECT_EQ(Allonger(*db, U("DIVISION"), U("DESIGNATION"), individus), 3);
  EXPECT_EQ(Allonger(*db, U("REGIME"), U("DESIGNATION"), U("ID in (3, 12500)")), 2);
  EXPECT_EQ(Allonger(*db, U("STATUT"), U("DESIGNATION"), U("ID = 1")), 1);
  EXPECT_GT(Allonger(*db, U("REPAS"), U("DESIGNATION"), U("ID > 0")), 0);
  EXPECT_GT(Allonger(*db, U("PRESTATION"), U("DESIGNATION"), U("ID in (12550, 513000)")), 0);
  EXPECT_GT(Allonger(*db, U("LECTEUR"), U("DESIGNATION"), U("ID <> 0")), 0);
  EXPECT_GT(Allonger(*db, U("RETARD_TICKET"), U("MOTIF"), U("INDIVIDU between 513000 and 513002")), 0);
  int formes = 0;
  const auto lire = [&](TFModelEtat& f, QPushButton* bouton) {
    const TextesLus lus = TextesCoupes(visualiser(f, bouton), true);
    EXPECT_GT(lus.lus, 0) << "no row printed";
    EXPECT_EQ(lus.coupes, QStringList());
    ++formes;
  };
  {
    SCOPED_TRACE("Temps de présences");
    TFEtatPassageAccesTemps f;
    f.show();
    QApplication::processEvents();
    for (int i = 0; i < 4; ++i)
      if (f.PrestationRadiogroup->GetOrderByFields() != QString::number(CA::Portail))
        f.PrestationRadiogroup->SetItemIndex(f.PrestationRadiogroup->ItemIndex() + 1);
    divisions(f, U("513000"));
    periode(f.DatePanel, QDate(2025, 5, 13), QDate(2025, 5, 13));
    lire(f, f.Visualiser);
  }
  {
    SCOPED_TRACE("Accès division");
    TFEtatPassageRestaurationAccesDivision f;
    f.show();
    QApplication::processEvents();
    f.ComboRepas->setCurrentIndex(f.ComboRepas->findData(3));
    f.DateEdit->SetDate(DateTime::fromQDate(QDate(2025, 5, 12)));
    f.CheckSansAcces->setChecked(true);
    lire(f, f.ButtonVisualiser);
  }
  {
    SCOPED_TRACE("Retards");
    TFEtatGeneralRetard f;
    f.show();
    QApplication::processEvents();
    divisions(f, U("513000,513001,513002"));
    periode(f.EditPeriode, QDate(2025, 5, 1), QDate(2025, 5, 31));
    lire(f, f.Visualiser);
    // The late tickets are read a second time in detailed mode, which prints with another
    // template.
    f.RadioGroupCumul->SetItemIndex(1);
    f.RadioGroupCumulClick();
    lire(f, f.Visualiser);
  }
  {
    SCOPED_TRACE("Consommations restauration");
    TFEtatPassageRestaurationConsomme f;
    f.show();
    QApplication::processEvents();
    divisions(f, U("513001"));
    periode(f.DatePanel, QDate(2025, 5, 14), QDate(2025, 5, 14));
    lire(f, f.Visualiser);
  }
  {
    SCOPED_TRACE("Prestation <PRESENCE>");
    TEtatPrestationPresenceForm f;
    f.show();
    QApplication::processEvents();
    divisions(f, U("513000,513001,513002"));
    periode(f.DatePanel, QDate(2025, 5, 12), QDate(2025, 5, 12));
    lire(f, f.Visualiser);
  }
  {
    SCOPED_TRACE("Passages autorisés");
    TFEtatPassagesRestaurationPassagesAutorises f;
    f.SetService(3);
    // The note is swallowed, as its text is checked in the test of the authorised accesses.
    f.Informer = [](const QString&) {};
    f.show();
    QApplication::processEvents();
    f.ComboPrestation->setCurrentIndex(f.ComboPrestation->findData(CA::Portail));
    divisions(f, U("513000"));
    lire(f, f.Visualiser);
  }
  // Six forms, with "Retards" read twice, make 7.
  EXPECT_EQ(formes, 7);
}

}  // namespace
