// The attendance forms run as the user runs them, on the school with the
// attendance rows: the menu's classes and modes, the service chooser, the
// controls of each mode, each template previewed and its PDF text compared
// with the template's golden text, the template's fixture written from the
// form's datasets and variables, the regularisation from the list, and a
// picture of each form.
#include "reports/attendance/presences_forms.h"
#include "aids/quotient_familial_aide.h"
#include "aids/quotient_familial_params.h"
#include "app/data/cdm.h"
#include "app/session/droits_actions.h"
#include "app/session/login_consultation_test_support.h"
#include "app/window_classes.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/report/report.h"
#include "platform/report/report_renderer.h"
#include "platform/report_ui/report_preview.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_droits.h"
#include "platform/testing/school_presences.h"
#include "platform/testing/school_valeurs_longues.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/frame_list_box_division.h"
#include "reports/framework/formes_etats_test_support.h"
#include "reports/framework/fenetres_etats.h"
#include "reports/framework/textes_coupes_test_support.h"
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>

namespace {

namespace EP = Ecole::Presences;

// Gives the aid calculation a fixed ticket price of 3.20, so that the regularisation test does not
// depend on a price found elsewhere. The regularisation test installs it through the
// `PreparerRegularisation` hook.
class QuotientScripte : public TQuotientFamilialAide {
public:
  Money GetPrixTicket() const override { return Money::fromString(QStringLiteral("3.20")); }
};

// Adds the attendance rows to the school before the forms are started, then leaves each test to
// build its own form. The choices are set on the controls, and the preview goes through the form's
// own button.
class FormesPresencesTest : public FormesEtatsTest {
protected:
  void SetUp() override {
    FormesEtatsTest::SetUp();
    EP::Ajouter(*db);
    demarrerFormes();
    // The forms read through the global connection, so a test without it would fail later and less
    // clearly; the assertion stops it here.
    ASSERT_NE(GlobalSQLConnection(), nullptr);
  }
  static void juin(TZylDateBetweenPanel* p) { periode(p, QDate(2024, 6, 1), QDate(2024, 6, 30)); }
  // Only the fixture's division, so that the school's own rows stay out.
  static void division(TFEtatPassagesListes& f) {
    // The boxes are cleared first, so the result is the fixture's division alone whatever was
    // ticked when the form opened.
    f.listbox2->UnCheckAll();
    f.listbox2->SetIDsCoches(QString::number(EP::Division));
  }
  // As a member it is built before SetUp and destroyed after TearDown, so it outlives the forms of
  // the test.
  SkinProgramme skin;
};

// Works as the menu does: finds the class by name, creates the window, then sets `Service` and
// `Mode` as properties. The registry is emptied first, so a class that is found was put there by
// EnregistrerFenetresEtats.
TEST_F(FormesPresencesTest, TheMenuOpensBothFormsInTheirModes) {
  OublierClassesFenetres();
  EnregistrerFenetresEtats();
  struct Cas {
    const char* classe;
    int service;
    const char* mode;
    const char* caption;
  };
  // The list's captions already name the service because SetTypeService sets the caption. The
  // summary still reads "Bilan présences" for service 9, since SetService just stores the number;
  // SummaryInItsFourModes checks its full caption once the form is shown.
  for (const Cas& c : {Cas{"TFEtatPassagesListePresences", 1, nullptr, "Passages au restaurant"},
                       Cas{"TFEtatPassagesListePresences", 4, "reservationsInutiliseesAjout", "Réservations non utilisées"},
                       Cas{"TFEtatPassagesListePresences", 5, "passagesManuels", "Passages régularisés à la cafétéria"},
                       Cas{"TFEtatPassagesListePresences", 1, "badgesOublies", "Passages \"Badge oublié\" au restaurant"},
                       Cas{"TFEtatPassagesBilanPresences", 9, nullptr, "Bilan présences"}}) {
    const FabriqueFenetre* fab = TrouverClasseFenetre(U(c.classe));
    ASSERT_NE(fab, nullptr) << c.classe;
    std::unique_ptr<QWidget> w(fab->Creer(0, -1));
    ASSERT_NE(qobject_cast<TFModelEtat*>(w.get()), nullptr);
    // setProperty returns true for a declared property that accepted the value and false for an
    // unknown name, so this also checks that the names the menu uses exist.
    EXPECT_TRUE(w->setProperty("Service", c.service));
    if (c.mode) EXPECT_TRUE(w->setProperty("Mode", U(c.mode)));
    EXPECT_EQ(w->windowTitle(), U(c.caption)) << c.classe;
  }
}

// Covers both ways into the deleted mode. Without a service, exec() asks for one and gives up on
// -1; with a service set beforehand it opens directly.
TEST_F(FormesPresencesTest, DeletedPassagesWithoutServiceAskOne) {
  TFEtatPassagesListePresences f;
  f.setProperty("Mode", U("passagesSupprimes"));
  QStringList offerts;
  // Stands for a user who cancels: it keeps the list offered and returns -1, the value for no
  // choice.
  f.ChoisirService = [&](const QStringList& services) {
    offerts = services;
    return -1;
  };
  EXPECT_EQ(f.exec(), int(QDialog::Rejected));
  EXPECT_FALSE(f.isVisible());
  EXPECT_FALSE(offerts.isEmpty());
  EXPECT_EQ(offerts.first(), GetServiceDesignation(TServices(1)));
  // A service given by the menu: no question.
  TFEtatPassagesListePresences g;
  // The service is set before the mode here, and the form must remember that it was given.
  g.setProperty("Service", 4);
  g.setProperty("Mode", U("passagesSupprimes"));
  bool demande = false;
  // Should the question be asked after all, the flag records it.
  g.ChoisirService = [&](const QStringList&) {
    demande = true;
    return -1;
  };
  ModalScript script;
  // exec() blocks until the dialog is closed, so the closing step has to be queued before the
  // call.
  script.then("TFEtatPassagesListePresences", [](QWidget* w) { w->close(); });
  g.exec();
  EXPECT_FALSE(demande);
  EXPECT_EQ(g.windowTitle(), U("Passages supprimés à la réservation"));
}

// Follows the restaurant list from its opening state, through the link between the detail box, the
// count bounds and the sort, to the printed list.
TEST_F(FormesPresencesTest, RestaurantListControlsAndPreview) {
  TFEtatPassagesListePresences f;
  f.setProperty("Service", 1);
  f.show();
  QApplication::processEvents();
  EXPECT_EQ(f.ComboRepas->currentText(), U("Midi"));
  EXPECT_TRUE(f.CheckBoxJetable->isVisibleTo(&f));
  EXPECT_FALSE(f.PanelBornes->isVisibleTo(&f));
  // Plain lists show the bounds and refuse "Chronologique".
  f.RadioGroup->SetItemIndex(5);
  // The sort was moved to item 5 just before, so that item 0 afterwards proves a reset and not a
  // sort that never changed.
  f.CheckBoxDetail->setChecked(false);
  EXPECT_TRUE(f.PanelBornes->isVisibleTo(&f));
  EXPECT_EQ(f.RadioGroup->ItemIndex(), 0);
  // Back to one line per passage, which is what the golden text of the list holds.
  f.CheckBoxDetail->setChecked(true);
  // Leaving "Individu" with an individual picked is refused.
  juin(f.DatePanel);
  division(f);
  f.ComboRepas->setCurrentIndex(0);
  // The picture is taken once the period, division and meal are set, so it shows the choices the
  // preview uses.
  RenderScreenshot(f, U("etat_liste_presences.png"));
  const PreparedReport pages = visualiser(f, f.Visualiser);
  EXPECT_EQ(f.Rapport()->variable(U("Title")).toString(), U("Passages au restaurant"));
  verifier(f, pages, U("Passages/ListePresences"));
}

// Two lists with templates of their own: the deleted passages and the photocopier's. The inner
// block destroys the first form before the second is created.
TEST_F(FormesPresencesTest, DeletedAndPhotocopierPreviews) {
  {
    TFEtatPassagesListePresences f;
    f.setProperty("Service", 1);
    f.setProperty("Mode", U("passagesSupprimes"));
    f.show();
    QApplication::processEvents();
    EXPECT_FALSE(f.CheckBoxDetail->isVisibleTo(&f));
    EXPECT_FALSE(f.TimePanel->isVisibleTo(&f));
    EXPECT_TRUE(f.RadioGroupDateDeleted->isVisibleTo(&f));
    f.RadioGroupDateDeleted->SetItemIndex(1);
    // The handler is called directly, so the check does not rely on SetItemIndex triggering it.
    f.RadioGroupDateDeletedClick();
    // From here the June bounds apply to the moment of deletion instead of the day of the passage.
    EXPECT_EQ(f.DatePanel->Fieldname, U("p.JOUR_HEURE_DELETE"));
    juin(f.DatePanel);
    division(f);
    f.ComboRepas->setCurrentIndex(0);
    RenderScreenshot(f, U("etat_liste_presences_supprimes.png"));
    verifier(f, visualiser(f, f.Visualiser), U("Passages/ListePresencesDeleted"));
  }
  TFEtatPassagesListePresences g;
  g.setProperty("Service", 7);
  g.show();
  QApplication::processEvents();
  EXPECT_FALSE(g.ComboRepas->isVisibleTo(&g));
  juin(g.DatePanel);
  division(g);
  verifier(g, visualiser(g, g.Visualiser), U("Passages/Photocopie/ListePresences"));
}

TEST_F(FormesPresencesTest, AidPerPassageList) {
  TQuotientfamilialParams& p = TQuotientfamilialParams::Instance();
  // The five switches are set together before the form exists; with them the same restaurant
  // choices print the aid template instead of the plain one.
  p.ColonneAidePassage = p.NewCalculResa = p.UseOGIL = p.ModeAide = p.UseQuotientFamilial = true;
  TFEtatPassagesListePresences f;
  f.setProperty("Service", 1);
  f.show();
  QApplication::processEvents();
  juin(f.DatePanel);
  division(f);
  f.ComboRepas->setCurrentIndex(0);
  verifier(f, visualiser(f, f.Visualiser), U("Passages/ListePresencesAide"));
  // The parameters are one shared instance, so it is released to keep these switches out of the
  // tests that follow.
  TQuotientfamilialParams::Liberer();
}

// Runs the whole regularisation: one day of unused reservations is listed, the question is
// answered, passages are written, and the result is read both from the message and from the table.
TEST_F(FormesPresencesTest, RegularisationFromTheUnusedReservations) {
  TFEtatPassagesListePresences f;
  f.setProperty("Service", 4);
  f.setProperty("Mode", U("reservationsInutiliseesAjout"));
  f.show();
  QApplication::processEvents();
  EXPECT_TRUE(f.DateJour->isVisibleTo(&f));
  EXPECT_FALSE(f.DatePanel->isVisibleTo(&f));
  EXPECT_TRUE(f.CheckBoxEnregistrer->isVisibleTo(&f));
  // The recording box is shown but cannot be changed by the user in this mode.
  EXPECT_FALSE(f.CheckBoxEnregistrer->isEnabled());
  EXPECT_TRUE(f.CheckBoxInclureZero->isChecked());
  EXPECT_FALSE(f.CheckBoxJetable->isVisibleTo(&f));
  f.DateJour->SetDate(DateTime::fromQDate(QDate(2024, 6, 10)));
  // The date panel is hidden in this mode but must still follow the single day, here 10 June at
  // both ends of the flow into the statement.
  EXPECT_EQ(f.DatePanel->EditDebut()->Date().toQDate(), QDate(2024, 6, 10));
  division(f);
  f.ComboRepas->setCurrentIndex(0);
  // This box leads to the template with the reservation day's details, which is the one checked
  // below.
  f.CheckBoxMontantJourResa->setChecked(true);
  bool demande = false;
  f.ConfirmerAjout = [&] {
    demande = true;
    return true;
  };
  // The hook receives the regularisation of this run, so the scripted price is in place before
  // amounts are worked out.
  f.PreparerRegularisation = [](TRegularisationResa& r) {
    r.Soldes().CDMMonnaie()->QuotientAide = std::make_unique<QuotientScripte>();
  };
  RenderScreenshot(f, U("etat_liste_presences_regularisation.png"));
  // Captures the closing message, which would otherwise wait for a user.
  RecordingUserInteraction ui;
  verifier(f, visualiser(f, f.Visualiser), U("Passages/ListePresencesResaNotUsedDetails"));
  EXPECT_TRUE(demande);
  // Five reservations, 511100 to 511104, are unused that day. Four become passages and 511104 is
  // reported on its own line, so one refusal does not stop the others.
  EXPECT_EQ(f.MessageRegularisation,
            U("4 passages ont été enregistrés\nRéservation 511104 non régularisée : réservation ou porte-monnaie introuvable"));
  EXPECT_EQ(ui.lastText(), f.MessageRegularisation);
  // Counts the new rows by their link to the reservation: restaurant passages of type 1, the type
  // listed as "Régularisé". The range covers all five reservations, yet 4 are expected.
  EXPECT_EQ(scalar(U("select count(*) from PASSAGE where SERVICE = 1 and TYPE_PASSAGE = 1 and RESERVATION between 511100 "
                     "and 511104")).toInt(), 4);
}

// The consult-only login previews the unused reservations but turns none
// into a passage: refused before the question, nothing written.
TEST_F(FormesPresencesTest, ConsultOnlyPreviewsTheUnusedReservationsAndWritesNothing) {
  Ecole::Droits::AjouterConsultation(*db);
  LoginConsultation login(*db);
  // Both the number of passages and the sum of the reservation amounts are noted before the run,
  // so an added row and a changed amount would each be noticed.
  const QString passages = U("select count(*) from PASSAGE");
  const int avant = scalar(passages).toInt();
  const QString reservations = U("select sum(MONTANT) from PASSAGE where SERVICE = 4");
  const QString montants = scalar(reservations).toString();
  TFEtatPassagesListePresences f;
  f.setProperty("Service", 4);
  f.setProperty("Mode", U("reservationsInutiliseesAjout"));
  f.show();
  QApplication::processEvents();
  f.DateJour->SetDate(DateTime::fromQDate(QDate(2024, 6, 10)));
  division(f);
  f.ComboRepas->setCurrentIndex(0);
  bool demande = false;
  // Answers yes if asked, so a refusal placed after the question would show up in the flag.
  f.ConfirmerAjout = [&] {
    demande = true;
    return true;
  };
  RecordingUserInteraction ui;
  const PreparedReport pages = visualiser(f, f.Visualiser);
  EXPECT_FALSE(pages.pages.empty()) << "the list is shown";
  EXPECT_FALSE(demande);
  ASSERT_FALSE(ui.shown.empty());
  EXPECT_EQ(ui.shown.back().text, MessageFonctionRefusee(FonctionPassagesManuels));
  EXPECT_EQ(scalar(passages).toInt(), avant);
  EXPECT_EQ(scalar(reservations).toString(), montants);
}

// Runs each summary mode on the restaurant. Two modes share a caption, so the trace and the golden
// text are told apart by the template name.
TEST_F(FormesPresencesTest, SummaryInItsFourModes) {
  struct Cas {
    const char* mode;
    const char* modele;
    const char* png;
    const char* caption;
  };
  const Cas cas[] = {
      {nullptr, "Passages/BilanPresences", "etat_bilan_presences.png", "Bilan présences au restaurant"},
      {"quotient", "Passages/BilanPresencesQuotientFamilial", "etat_bilan_presences_quotient.png",
       "Bilan présences au restaurant par quotient familial"},
      {"quotientRegime", "Passages/BilanPresencesQuotientFamilialRegime", "etat_bilan_presences_quotient_regime.png",
       "Bilan présences au restaurant par quotient familial"},
      {"aidesNonConsommees", "Passages/BilanPresencesQuotientFamilialRegime_ResaNoConso",
       "etat_bilan_presences_resa_non_consommees.png", "Bilan des réservations non consommées par quotient familial"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.modele);
    TFEtatPassagesBilanPresences f;
    f.setProperty("Service", 1);
    if (c.mode) f.setProperty("Mode", U(c.mode));
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(f.windowTitle(), U(c.caption));
    if (c.mode) {
      EXPECT_FALSE(f.CheckBoxJetable->isVisibleTo(&f));
      EXPECT_FALSE(f.TimePanel->isVisibleTo(&f));
    }
    if (c.mode && QByteArray(c.mode) == "aidesNonConsommees") {
      // The fixture's unused reservations are those of 10 June, so this mode is previewed on that
      // day alone; the others take the whole month.
      periode(f.DatePanel, QDate(2024, 6, 10), QDate(2024, 6, 10));
      EXPECT_FALSE(f.CheckBoxSousTotaux->isVisibleTo(&f));
    } else {
      juin(f.DatePanel);
    }
    // Only the fixture's regimes.
    f.ListBox3->UnCheckAll();
    f.ListBox3->SetCheckedIDs(U("511000,511001"));
    f.ComboRepas->setCurrentIndex(0);
    RenderScreenshot(f, U(c.png));
    verifier(f, visualiser(f, f.Visualiser), U(c.modele));
  }
}

// The drink column needs the application setting, passages that carry a drink, and a data module
// that knows the setting.
TEST_F(FormesPresencesTest, SummaryWithDrinksPerDay) {
  exec(U("update PARAM_APPLI set BOISSONADD = 1"));
  exec(U("update PASSAGE set BOISSONADD = 1 where ID in (511000, 511003)"));
  // Called after the two updates; the next line makes sure the data module then reports drinks as
  // active.
  creer();
  ASSERT_TRUE(cdm() != nullptr && cdm()->BoissonAddActif());
  TFEtatPassagesBilanPresences f;
  f.setProperty("Service", 1);
  f.show();
  QApplication::processEvents();
  juin(f.DatePanel);
  f.ListBox3->UnCheckAll();
  f.ListBox3->SetCheckedIDs(U("511000,511001"));
  f.ComboRepas->setCurrentIndex(0);
  f.CheckBoxSousTotaux->setChecked(true);
  verifier(f, visualiser(f, f.Visualiser), U("Passages/BilanPresencesBoisson"));
  // Ticking the day subtotals must reach the template as its `jour` variable.
  EXPECT_TRUE(f.Rapport()->variable(U("jour")).toBool());
}

TEST_F(FormesPresencesTest, PrestationsPageRememberedPerWorkstation) {
  {
    TFEtatPassagesBilanPresences f;
    f.setProperty("Service", 1);
    f.show();
    QApplication::processEvents();
    EXPECT_FALSE(f.PageControl->isTabVisible(f.PageControl->indexOf(f.TabPrestations)));
    f.ButtonPrestations->click();
    // The form is left by Cancel on purpose: the page shown by the button is remembered all the
    // same, and the second form opens with it.
    f.SetModalResult(ModalResult::mrCancel);
  }
  TFEtatPassagesBilanPresences g;
  g.setProperty("Service", 1);
  g.show();
  QApplication::processEvents();
  EXPECT_TRUE(g.PageControl->isTabVisible(g.PageControl->indexOf(g.TabPrestations)));
}

// The school at its longest values (names, divisions, regimes, meals as long
// as their columns; every passage moved to an edge of its year): each list
// and summary prints every value whole, a long one on more lines.
TEST_F(FormesPresencesTest, ListsAndSummariesPrintTheLongestValuesWhole) {
  Ecole::ValeursLongues::Remplir(*db);
  int etats = 0;
  // Prints one form and looks for texts that were cut. An empty report has no cut text and would
  // pass unnoticed, hence the check that something was read.
  auto lire = [&](TFModelEtat& f, QPushButton* bouton, const char* nom) {
    SCOPED_TRACE(nom);
    const TextesLus lus = TextesCoupes(visualiser(f, bouton));
    EXPECT_GT(lus.lus, 0) << "no row printed";
    EXPECT_EQ(lus.coupes, QStringList());
    ++etats;
  };
  struct Liste {
    int service;
    const char* mode;
    bool details;
  };
  for (const Liste& l : {Liste{1, nullptr, true}, Liste{1, nullptr, false}, Liste{1, "passagesSupprimes", true},
                         Liste{7, nullptr, true}}) {
    TFEtatPassagesListePresences f;
    f.setProperty("Service", l.service);
    if (l.mode) f.setProperty("Mode", U(l.mode));
    f.show();
    QApplication::processEvents();
    // The filling moves passages to the edges of their years, so the period is made wide enough to
    // hold them all.
    periode(f.DatePanel, QDate(1900, 1, 1), QDate(2099, 12, 31));
    // The meal and detail controls are set where they are shown: the photocopier has neither, and
    // the deleted mode has no detail box.
    if (f.ComboRepas->isVisibleTo(&f)) f.ComboRepas->setCurrentIndex(0);
    if (f.CheckBoxDetail->isVisibleTo(&f)) f.CheckBoxDetail->setChecked(l.details);
    lire(f, f.Visualiser, l.mode ? l.mode : l.details ? "liste" : "liste cumulée");
  }
  TFEtatPassagesBilanPresences b;
  b.setProperty("Service", 1);
  b.show();
  QApplication::processEvents();
  periode(b.DatePanel, QDate(1900, 1, 1), QDate(2099, 12, 31));
  b.ComboRepas->setCurrentIndex(0);
  lire(b, b.Visualiser, "bilan");
  // Four lists and one summary; a report skipped by mistake would leave the count below 5.
  EXPECT_EQ(etats, 5);
}

}  // namespace
