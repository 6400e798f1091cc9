// The receipt lists run as the user runs them, on the school with their
// receipts (platform/testing/school_encaissements.h): the menu's variants,
// the kiosk filter, the brackets' sort and totals, every template previewed
// and its text compared with its golden text, its fixture written from what
// the form bound.
#include "reports/finance/etats_encaissements_forms.h"
#include "aids/quotient_familial_params.h"
#include "app/session/dm_login.h"
#include "app/window_classes.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/data/field.h"
#include "platform/report/report.h"
#include "platform/report/report_renderer.h"
#include "platform/report_ui/report_preview.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/school_encaissements.h"
#include "platform/testing/school_valeurs_longues.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/framework/formes_etats_test_support.h"
#include "reports/framework/fenetres_etats.h"
#include "reports/framework/frame_etat_select_user_login.h"
#include "reports/framework/textes_coupes_test_support.h"
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>
#include <optional>

namespace {
namespace EE = Ecole::Encaissements;

// Puts the sample receipts and a connected session with logins behind each test. Tests show a form
// over the receipts' period, run its button and compare the rows read, the variables and the
// printed text.
class FormsEncaissementsTest : public FormesEtatsTest {
protected:
  void SetUp() override {
    FormesEtatsTest::SetUp();
    // Added after the base SetUp, which provides db, and before the session starts, so the forms
    // find the receipts from their first query.
    EE::Ajouter(*db);
    demarrerConnecte();
    connecterLogins();
  }
  void TearDown() override {
    // The parameters are held in one shared instance. Releasing it keeps a test that turned
    // family-quotient pricing on from influencing the next.
    TQuotientfamilialParams::Liberer();
    FormesEtatsTest::TearDown();
  }
  // Hides the base version of the same name, adding the period and a screenshot. Tests that need
  // no picture call the base one explicitly and set the period themselves.
  void montrer(TFModelEtat& f, const char* png) {
    FormesEtatsTest::montrer(f);
    if (auto* p = f.findChild<TZylDateBetweenPanel*>(U("DateBetweenPanel"))) periode(p, EE::Debut, EE::Fin);
    photographier(f, png);
  }
  // Collects the piece numbers in row order, so comparing the result also checks the sort. It
  // leaves the dataset at its end: a test that reads a row afterwards has to position it again.
  static QStringList pieces(DataSet& ds) {
    QStringList r;
    for (ds.First(); !ds.Eof(); ds.Next()) r << ds.FieldByName(U("PIECE")).AsString();
    return r;
  }

  LocaleScope locale;
  SkinProgramme skin;
};

TEST_F(FormsEncaissementsTest, TheMenuOpensEachListAndVariant) {
  // Starts from an empty register, so a class found below was put there by
  // EnregistrerFenetresEtats and not by an earlier test.
  OublierClassesFenetres();
  EnregistrerFenetresEtats();
  struct Cas {
    const char *classe, *mode, *titre;
  };
  // One entry per form and variant. The title expected is the one after showing, because two of
  // the variants get theirs in FormShow.
  for (const Cas& c : {Cas{"TFEtatFinancesVentilationsEncaissements", "", "Ventilations des encaissements"},
                       Cas{"TFEtatFinancesVentilationsEncaissements", "remboursements", "ventilation des remboursements"},
                       Cas{"TFEtatFinancesEncaissements", "", "Encaissements"},
                       Cas{"TFEtatFinancesEncaissements", "prelevementsRejetes", "Prélèvements rejetés"},
                       Cas{"TFEtatFinancesEncaissements", "recus", "Liste des reçus"},
                       Cas{"TFEtatFinancesBilanEncaissements", "", "Bilan d'encaissements"}}) {
    const FabriqueFenetre* fab = TrouverClasseFenetre(U(c.classe));
    ASSERT_NE(fab, nullptr) << c.classe;
    EXPECT_EQ(fab->Genre, GenreFenetre::Dialogue);
    // The pointer owns the window, which is destroyed at the end of each pass.
    std::unique_ptr<QWidget> w(fab->Creer(0, -1));
    // setProperty returns true only for a property declared by the class, so this fails if "Mode"
    // is no longer one. It comes before show, as the forms require.
    if (*c.mode) EXPECT_TRUE(w->setProperty("Mode", U(c.mode))) << c.classe;
    auto* f = qobject_cast<TFModelEtat*>(w.get());
    ASSERT_NE(f, nullptr);
    f->show();
    QApplication::processEvents();
    EXPECT_EQ(w->windowTitle(), U(c.titre)) << c.classe << " " << c.mode;
  }
}

TEST_F(FormsEncaissementsTest, VentilationsOfReceiptsWithKiosksAndLabels) {
  TFEtatFinancesVentilationsEncaissements f;
  montrer(f, "etat_ventilations_encaissements.png");
  // The first four tabs come from the shared individuals' tabs, the next six from this form, and
  // the last is there because logins are in use.
  EXPECT_EQ(onglets(f.Onglets.PageControl),
            (QStringList{U("Etablissements"), U("Divisions"), U("Régimes"), U("Statuts"), U("Modes"), U("Organismes"),
                         U("Compensations"), U("Services"), U("Années/trimestres"), U("Comptes"), U("Utilisateurs")}));
  // The login always printed: the box that would ask is not offered.
  EXPECT_TRUE(TFrameEtatSelectuserLogin::GetCaseAfficherLogin(f.Onglets.PageControl)->isHidden());
  // Two kiosks recorded: the filter, every kiosk first.
  ASSERT_TRUE(f.BornesAffichees());
  EXPECT_TRUE(f.ComboBorne->isVisibleTo(&f));
  EXPECT_EQ(f.ComboBorne->GetSelectedCaption(), U("Toutes les bornes"));
  // "Toutes les bornes" must add no condition, or receipts without a kiosk would drop out of the
  // default list.
  EXPECT_FALSE(f.GetRequestWhere().contains(U("ID_BORNE")));
  EXPECT_TRUE(f.ListBox9->GetIDs().contains(U("2009/2010 - T3"))) << f.ListBox9->GetIDs().join(U(",")).toStdString();

  TFrameEtatSelectuserLogin::GetCaseAfficherLogin(f.Onglets.PageControl)->setChecked(true);
  // Index 4 is the fifth sort. It is fixed because the order of the rows shows in the text
  // compared below.
  f.RadioGroup->SetItemIndex(4);  // "Date"
  const std::optional<PreparedReport> p = visualiserGuette(f);
  ASSERT_TRUE(p.has_value()) << ui.texts().join(U("\n")).toStdString();
  EXPECT_EQ(f.Rapport()->variable(U("titre")).toString(), U("Ventilations des encaissements"));
  EXPECT_TRUE(f.Rapport()->variable(U("displayIDBorne")).toBool());
  EXPECT_FALSE(f.Rapport()->variable(U("quotient_familial")).toBool());
  // The labels were filled before the lines were read; Hugo's payer is named.
  EXPECT_EQ(scalar(U("select SERVICE_VENTILE from VENTILATION where ID = 518001")).toString(),
            U("Restauration - Ticket - T3 09/10"));
  // Locate moves to the row whose field is read next. One receipt has another payer, whose name is
  // expected; the other gives an empty text.
  ASSERT_TRUE(f.DataSDS.Locate(U("PIECE"), EE::EspecesHugo));
  EXPECT_EQ(f.DataSDS.FieldByName(U("origine")).AsString(), U("DURAND Paul"));
  ASSERT_TRUE(f.DataSDS.Locate(U("PIECE"), EE::ChequeLea));
  EXPECT_EQ(f.DataSDS.FieldByName(U("origine")).AsString(), QString());
  verifier(*p, U("Finances/VentilationsEncaissements"));

  // One kiosk only: the receipts without kiosk selected through "Aucun".
  f.ComboBorne->SelectID(U("7"));
  EXPECT_TRUE(f.GetRequestWhere().contains(U("ID_BORNE")));
  ASSERT_TRUE(visualiserGuette(f).has_value());
  EXPECT_EQ(pieces(f.DataSDS), QStringList{U("518002")});
}

TEST_F(FormsEncaissementsTest, VentilationLabelsTheDatabaseRefusesAreSaidAndTheListStillShows) {
  // The labels' writes refused (a full disk would end the run instead): the
  // user is told, and the lines are listed without their service.
  exec(U("create exception E_TEST_REFUS 'refusé par le test'"));
  // Refuses every update of VENTILATION, which is how the service labels are written, while
  // reading still works.
  exec(U("create trigger T_TEST_REFUS for VENTILATION before update as begin exception E_TEST_REFUS; end"));
  TFEtatFinancesVentilationsEncaissements f;
  FormesEtatsTest::montrer(f);
  periode(f.findChild<TZylDateBetweenPanel*>(U("DateBetweenPanel")), EE::Debut, EE::Fin);
  const std::optional<PreparedReport> p = visualiserGuette(f);
  ASSERT_TRUE(p.has_value()) << ui.texts().join(U("\n")).toStdString();
  // Exactly one message is expected: the refusals are gathered, not announced one at a time.
  const QStringList dits = ui.texts().filter(U("Les services des ventilations n'ont pas été complétés"));
  ASSERT_EQ(dits.size(), 1) << ui.texts().join(U("\n")).toStdString();
  EXPECT_TRUE(dits.first().contains(U("restauration : "))) << dits.first().toStdString();
  EXPECT_TRUE(dits.first().contains(U("refusé par le test"))) << dits.first().toStdString();
  // Shows that the label really was not written, so the row found next is listed without its
  // service.
  EXPECT_TRUE(scalar(U("select SERVICE_VENTILE from VENTILATION where ID = 518001")).isNull());
  EXPECT_TRUE(f.DataSDS.Locate(U("PIECE"), EE::EspecesHugo));
}

TEST_F(FormsEncaissementsTest, RefundsVariantAndSingleKiosk) {
  // Turns the second kiosk into the first, which leaves one distinct id and brings the count down
  // to 1, below what the filter needs.
  exec(U("update FINANCES set ID_BORNE = 3 where ID_BORNE = 7"));
  TFEtatFinancesVentilationsEncaissements f;
  // Set before the form is shown, as the menu does.
  f.setProperty("Mode", U("remboursements"));
  montrer(f, "etat_ventilations_remboursements.png");
  EXPECT_FALSE(f.BornesAffichees()) << "a single kiosk id: no filter";
  EXPECT_FALSE(f.ComboBorne->isVisibleTo(&f));
  const std::optional<PreparedReport> p = visualiserGuette(f);
  ASSERT_TRUE(p.has_value()) << ui.texts().join(U("\n")).toStdString();
  EXPECT_EQ(f.Rapport()->variable(U("titre")).toString(), U("Ventilation des remboursements"));
  // Only the refund is listed, and the totals per service, read with the same conditions, come
  // down to one row.
  EXPECT_EQ(pieces(f.DataSDS), QStringList{U("518005")});
  EXPECT_EQ(f.ServicesSDS.RecordCount(), 1);
}

TEST_F(FormsEncaissementsTest, BracketsSortAndTotalsWithFamilyQuotientPricing) {
  exec(U("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL = 1"));
  // The instance may hold the value read before the update; once released, the next use reads the
  // table again.
  TQuotientfamilialParams::Liberer();
  TFEtatFinancesEncaissements f;
  montrer(f, "etat_encaissements_tranches.png");
  ASSERT_TRUE(f.RadioGroup->Items().contains(U("Tranche")));
  // Looked up by caption, since the sort is appended in FormShow and its position depends on the
  // list before it.
  f.RadioGroup->SetItemIndex(int(f.RadioGroup->Items().indexOf(U("Tranche"))));
  ASSERT_TRUE(visualiserGuette(f).has_value());
  EXPECT_TRUE(f.Rapport()->variable(U("quotient_familial")).toBool());
  // Compares addresses: the report must be bound to the form's own dataset, the one
  // RemplirTranches fills.
  EXPECT_EQ(f.Rapport()->boundDataset(U("tranches")), &f.CDSTranche);
  QStringList tranches;
  for (f.CDSTranche.First(); !f.CDSTranche.Eof(); f.CDSTranche.Next())
    tranches << f.CDSTranche.FieldByName(U("TRANCHE")).AsString() + U(" ") +
                    f.CDSTranche.FieldByName(U("NOMBRE")).AsString();
  // The counts add up to the four receipts listed: 1, 2 and 1. Receipts without a bracket are
  // grouped under "sans".
  EXPECT_EQ(tranches, (QStringList{U("COLLEGE BASE 1"), U("sans 2"), U("TRANCHE_B 1")}));
}

TEST_F(FormsEncaissementsTest, EverySortOfEveryListIsPrinted) {
  // With family-quotient pricing: the "Tranche" sort too.
  exec(U("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL = 1"));
  TQuotientfamilialParams::Liberer();
  int tris = 0;
  // Shows the form first, because FormShow settles the sorts: the loop then takes their number
  // from the group itself, "Tranche" included.
  auto chaqueTri = [&](TFModelEtat& f, TZylRadioGroup* tri) {
    FormesEtatsTest::montrer(f);
    periode(f.findChild<TZylDateBetweenPanel*>(U("DateBetweenPanel")), EE::Debut, EE::Fin);
    for (int i = 0; i < tri->Items().size(); ++i) {
      SCOPED_TRACE(f.windowTitle().toStdString() + " / " + tri->Items()[i].toStdString());
      tri->SetItemIndex(i);
      // Messages of the previous sort are dropped, so a failure prints only those of the sort
      // named in the trace.
      ui.shown.clear();
      EXPECT_TRUE(visualiserGuette(f).has_value()) << ui.texts().join(U("\n")).toStdString();
      ++tris;
    }
  };
  TFEtatFinancesVentilationsEncaissements ventilations;
  chaqueTri(ventilations, ventilations.RadioGroup);
  TFEtatFinancesEncaissements encaissements;
  chaqueTri(encaissements, encaissements.RadioGroup);
  TFEtatFinancesEncaissements recus;
  recus.setProperty("Mode", U("recus"));
  chaqueTri(recus, recus.RadioGroup);
  // Nine sorts plus "Tranche" for each of the first two lists, six plus "Tranche" for the
  // receipts. The total catches a sort lost without any run failing.
  EXPECT_EQ(tris, 10 + 10 + 7);
}

TEST_F(FormsEncaissementsTest, ReceiptsEachFormatAndVariant) {
  struct Cas {
    const char *mode, *modele;
    int format;
    bool simple;
    QStringList pieces;
    const char* png;
  };
  // The four formats must list the same pieces: the template changes, not the selection. 518003
  // appears only among the rejected debits, and 518002 is absent from the receipts variant. An
  // entry without a template is checked on its rows alone.
  const QList<Cas> cas = {
      {"", "Finances/EncaissementsPortrait", 0, false, {U("518000"), U("518001"), U("518002"), U("518004")},
       "etat_encaissements.png"},
      {"", "Finances/EncaissementsPaysage", 1, false, {U("518000"), U("518001"), U("518002"), U("518004")}, nullptr},
      {"", "Finances/EncaissementsPortraitSimple", 0, true, {U("518000"), U("518001"), U("518002"), U("518004")},
       "etat_encaissements_simple.png"},
      {"", "Finances/EncaissementsPaysageSimple", 1, true, {U("518000"), U("518001"), U("518002"), U("518004")}, nullptr},
      {"prelevementsRejetes", nullptr, 0, false, {U("518003")}, "etat_prelevements_rejetes.png"},
      {"recus", "Finances/recu", 0, false, {U("518000"), U("518001"), U("518004")}, "etat_liste_recus.png"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.modele ? c.modele : c.mode);
    TFEtatFinancesEncaissements f;
    // Mode, format and box are all set before showing, so this also checks that FormShow respects
    // choices made earlier.
    if (*c.mode) f.setProperty("Mode", U(c.mode));
    f.RadioGroupFormat->SetItemIndex(c.format);
    f.CheckBoxSimpleList->setChecked(c.simple);
    montrer(f, c.png ? c.png : "etat_encaissements_format.png");
    f.RadioGroup->SetItemIndex(4);  // "Date"
    // Here the login is printed only if the box is ticked, and the expected texts include it.
    TFrameEtatSelectuserLogin::GetCaseAfficherLogin(f.Onglets.PageControl)->setChecked(true);
    const std::optional<PreparedReport> p = visualiserGuette(f);
    ASSERT_TRUE(p.has_value()) << ui.texts().join(U("\n")).toStdString();
    EXPECT_EQ(pieces(f.DataSDS), c.pieces);
    if (c.modele) verifier(*p, U(c.modele));
  }
}

TEST_F(FormsEncaissementsTest, TheReceiptsListHidesTheBankPagesAndTheFormat) {
  TFEtatFinancesEncaissements f;
  f.setProperty("Mode", U("recus"));
  montrer(f, "etat_recus_pages.png");
  // Three pages are hidden, "Comptes" among them; the simplified list further down keeps that one.
  EXPECT_EQ(onglets(f.Onglets.PageControl), (QStringList{U("Etablissements"), U("Divisions"), U("Régimes"),
                                                         U("Statuts"), U("Modes"), U("Utilisateurs")}));
  EXPECT_FALSE(f.RadioGroupFormat->isVisibleTo(&f));
  EXPECT_FALSE(f.CheckBoxSimpleList->isVisibleTo(&f));
  // "Tranche" is missing because family-quotient pricing is off in this test.
  EXPECT_EQ(f.RadioGroup->Items(),
            (QStringList{U("Nom/Prénom"), U("Badge"), U("Division"), U("Régime"), U("Date"), U("Mode")}));
  // The full list's simplified box hides "Organismes" and "Compensations".
  TFEtatFinancesEncaissements g;
  montrer(g, "etat_encaissements_pages.png");
  g.CheckBoxSimpleList->setChecked(true);
  EXPECT_EQ(onglets(g.Onglets.PageControl), (QStringList{U("Etablissements"), U("Divisions"), U("Régimes"),
                                                         U("Statuts"), U("Modes"), U("Comptes"), U("Utilisateurs")}));
  // Unticking must bring the pages back, since they are hidden and not removed.
  g.CheckBoxSimpleList->setChecked(false);
  EXPECT_TRUE(onglets(g.Onglets.PageControl).contains(U("Organismes")));
}

TEST_F(FormsEncaissementsTest, TheSummaryPerEstablishmentModeAndService) {
  TFEtatFinancesBilanEncaissements f;
  montrer(f, "etat_bilan_encaissements.png");
  std::optional<PreparedReport> p;
  ModalScript script;
  // Prepared before the click, which opens the preview as a modal window and returns only once it
  // is closed. The script keeps the prepared report and the fixture, then closes the window.
  script.then("ReportPreview", [&](QWidget* w) {
    auto* apercu = static_cast<ReportPreview*>(w);
    p = apercu->prepared();
    fixture_ = QString::fromUtf8(FixtureDe(*f.Rapport()));
    apercu->close();
  });
  f.Visualiser->click();
  ASSERT_TRUE(p.has_value()) << ui.texts().join(U("\n")).toStdString();
  EXPECT_EQ(f.DataSDS2.RecordCount(), 2) << "the cafeteria's debit and cash";
  verifier(*p, U("Finances/BilanEncaissements"));

  // Nothing in the period: told, no preview.
  f.DateBetweenPanel->EditDebut()->SetDate(DateTime::fromQDate(QDate(2001, 1, 1)));
  f.DateBetweenPanel->EditFin()->SetDate(DateTime::fromQDate(QDate(2001, 1, 2)));
  f.Visualiser->click();
  EXPECT_EQ(ui.lastText(), U("Rien à afficher"));
}

// The school of the longest values (names, labels, modes and accounts as
// long as their columns allow, amounts at their largest): each list prints
// every value whole.
TEST_F(FormsEncaissementsTest, EveryListPrintsTheLongestValuesWhole) {
  // Replaces the usual values by the longest ones; the period is widened below to take in every
  // date they may carry.
  Ecole::ValeursLongues::Remplir(*db);
  exec(U("update FINANCES set MONTANT_PRELEV_REJETER = 0"));  // receipts, not rejected debits
  // A failed ASSERT leaves only this lambda, so the remaining forms are still tried.
  const auto lire = [&](TFModelEtat& f) {
    FormesEtatsTest::montrer(f);
    if (auto* p = f.findChild<TZylDateBetweenPanel*>(U("DateBetweenPanel"))) periode(p, QDate(1900, 1, 1), QDate(2099, 12, 31));
    const std::optional<PreparedReport> p = visualiserGuette(f);
    ASSERT_TRUE(p.has_value()) << ui.texts().join(U("\n")).toStdString();
    const TextesLus lus = TextesCoupes(*p);
    // Without this check a report with no rows would pass, having nothing that could be cut.
    EXPECT_GT(lus.lus, 0) << "no row printed";
    EXPECT_EQ(CoupesHorsMontants(lus), QStringList());  // amounts of eight digits apart
  };
  {
    SCOPED_TRACE("Ventilations");
    TFEtatFinancesVentilationsEncaissements f;
    lire(f);
  }
  // Covers the four templates of the full list, as each has column widths of its own.
  for (int format : {0, 1})
    for (bool simple : {false, true}) {
      SCOPED_TRACE(QStringLiteral("Encaissements %1 %2").arg(format).arg(simple).toStdString());
      TFEtatFinancesEncaissements f;
      f.RadioGroupFormat->SetItemIndex(format);
      f.CheckBoxSimpleList->setChecked(simple);
      lire(f);
    }
  {
    SCOPED_TRACE("Reçus");
    TFEtatFinancesEncaissements f;
    f.setProperty("Mode", U("recus"));
    lire(f);
  }
  {
    SCOPED_TRACE("Bilan");
    TFEtatFinancesBilanEncaissements f;
    lire(f);
  }
}

}  // namespace
