// The revenue-order, finance situation and days-by-bracket forms run as the
// user runs them, on the school with their pupils
// (platform/testing/school_ordres_recettes.h): the menu's variants, the
// boxes and pages each variant shows, the per-row figures the report walks
// with, every template previewed and its text compared with its golden
// text, its fixture written from what the form bound.
#include "reports/finance/etats_ordres_recettes_forms.h"
#include "aids/quotient_familial_params.h"
#include "app/session/dm_login.h"
#include "app/window_classes.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "individuals/recherche/recherche_individu.h"
#include "platform/data/field.h"
#include "platform/report/report.h"
#include "platform/report/report_renderer.h"
#include "platform/report_ui/report_preview.h"
#include "platform/testing/school_ordres_recettes.h"
#include "platform/testing/school_valeurs_longues.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/framework/formes_etats_test_support.h"
#include "reports/framework/textes_coupes_test_support.h"
#include "reports/framework/fenetres_etats.h"
#include "reports/framework/frame_select_indiv.h"
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <gtest/gtest.h>
#include <optional>

namespace {
namespace E = Ecole::OrdresRecettes;

// Runs the finance report forms against a small school database and checks what they print. A test
// builds a form, shows it through montrer, narrows its lists, then calls visualiser, which
// previews the report and records its variables as the dataset scrolls. The recorded maps land in
// rangees, which var reads back, while the returned pages go to verifier for the comparison with
// the golden text. That order matters: montrer sets the period the figures depend on, and var(nom)
// answers only for the latest visualiser call that was given a dataset.
class FormsOrdresRecettesTest : public FormesEtatsTest {
protected:
  // The base fixture comes up first because the pupils are then written through its db. They are
  // in place before the session starts, so whatever connecting reads already sees them.
  void SetUp() override {
    FormesEtatsTest::SetUp();
    E::Ajouter(*db);
    demarrerConnecte();
    connecterLogins();
  }
  // The quotient parameters are held statically, beyond the life of a test, so they are released
  // here, while the base fixture is still up.
  void TearDown() override {
    TQuotientfamilialParams::Liberer();
    FormesEtatsTest::TearDown();
  }
  // Hides the base montrer and adds the common period. The period is set after the form is shown,
  // so it replaces any dates the form chose on opening. A form without a child named
  // DateBetweenPanel keeps its own period, and a null png skips the screenshot.
  void montrer(TFModelEtat& f, const char* png) {
    FormesEtatsTest::montrer(f);
    if (auto* p = f.findChild<TZylDateBetweenPanel*>(U("DateBetweenPanel"))) periode(p, E::Debut, E::Fin);
    if (png != nullptr) photographier(f, png);
  }
  // Stands in for the search window: the frame's Rechercher callback fills in the id directly,
  // then the button's own handler runs as if the user had picked someone. The id is captured by
  // value because the callback stays in the frame after this function returns.
  static void choisir(TFrameSelectIndiv* s, int individu) {
    s->Rechercher = [individu](TIndivInfo& i) { i.id = individu; };
    s->BtnSearchIndividuClick();
  }
  // "Visualiser": the pages the preview showed (none when it did not open),
  // the variables of each row of `lignes` as the report walked it, and the
  // fixture of what the form bound with the last row's variables.
  std::optional<PreparedReport> visualiser(TFModelEtat& f, DataSet* lignes = nullptr) {
    // Cleared on each call, so var never answers with a row from an earlier run of the same form.
    rangees.clear();
    std::function<void(DataSet&)> garde;
    if (lignes != nullptr) {
      // The form's own handler is kept and called first from the hook. Some forms compute a row's
      // variables there, so a snapshot taken before it would hold the previous row's figures.
      garde = lignes->AfterScroll;
      lignes->AfterScroll = [&f, garde, this](DataSet& d) {
        if (garde) garde(d);
        // Scrolls also happen before a report exists and on reaching the end; neither stands on a
        // row whose variables could be read.
        if (f.Rapport() == nullptr || d.Eof()) return;
        QMap<QString, QVariant> m;
        // Only variables declared by the current template are copied. One the template lacks is
        // therefore missing from the map, and var returns an invalid QVariant for it, which is
        // what the isValid checks rely on.
        for (const VariableDecl& v : f.Rapport()->reportTemplate().variables) m.insert(v.name, f.Rapport()->variable(v.name));
        rangees << m;
      };
    }
    // The callback puts the last recorded row back into the report. Invalid and null values are
    // skipped so they do not overwrite what the report already holds.
    const std::optional<PreparedReport> montre = visualiserGuette(f, [&] {
      if (!rangees.isEmpty())
        for (auto it = rangees.last().begin(); it != rangees.last().end(); ++it)
          if (it.value().isValid() && !it.value().isNull()) f.Rapport()->setVariable(it.key(), it.value());
    });
    // Tests call visualiser several times on one form. Without this restore, the next call would
    // wrap the present hook inside its own and record each scroll twice, and the hook would also
    // outlive the references it captures.
    if (lignes != nullptr) lignes->AfterScroll = garde;
    return montre;
  }
  // The last row's variable.
  QVariant var(const char* nom) const { return rangees.isEmpty() ? QVariant() : rangees.last().value(U(nom)); }
  // Reads the live report instead of the recorded rows. It suits values that are the same for the
  // whole report, such as a title or a period, and it is the one to use when visualiser was given
  // no dataset, since rangees is then empty.
  QVariant var(TFModelEtat& f, const char* nom) { return f.Rapport()->variable(U(nom)); }
  // One map per scroll onto a row while a report exists. It can hold more entries than there are
  // printed rows, because opening the dataset scrolls too and the report may walk the rows more
  // than once.
  QList<QMap<QString, QVariant>> rangees;

  // Both members are constructed before SetUp and destroyed after TearDown, so they cover the
  // whole life of the forms in a test.
  LocaleScope locale;
  SkinProgramme skin;
};

// The registry is emptied first, so a class found below can only come from the registration call
// that follows.
TEST_F(FormsOrdresRecettesTest, TheMenuOpensEachFormAndVariant) {
  OublierClassesFenetres();
  EnregistrerFenetresEtats();
  struct Cas {
    const char *classe, *propriete, *valeur, *titre;
  };
  // Each case gives the class, the property that selects the variant, its value as text, and the
  // expected window title. A class may come back with another value, as the badges do for types 0,
  // 1 and 2.
  for (const Cas& c : {Cas{"TFEtatRecettesOrdreRecettes", "Service", "1", "Ordre de recettes Restauration"},
                       Cas{"TFEtatRecettesOrdreRecettes", "Service", "7", "Ordre de recettes Photocopieur"},
                       Cas{"TFEtatRecettesOrdreRecettes", "Mode", "ticketBourses", "Ordre de recettes Restauration"},
                       Cas{"TFEtatRecettesOrdreRecettesOneService", "", "", "Ordre de recettes Tous services"},
                       Cas{"TFEtatOrdreRecettesTicketQuotient", "", "", "Ordre de recettes restauration quotient"},
                       Cas{"TFEtatRecettesFraisOrdreRecettes", "", "", "Ordre de recettes des produits annexes"},
                       Cas{"TFEtatBadgesJetablesFinances", "ReportType", "0", "Ordre de recettes badges jetables"},
                       Cas{"TFEtatBadgesJetablesFinances", "ReportType", "1", "Encaissements badges jetables"},
                       Cas{"TFEtatBadgesJetablesFinances", "ReportType", "2", "Remise de chèques badges jetables"},
                       Cas{"TFEtatFinancesRemisesOrdre", "", "", "Remises d'ordre"},
                       Cas{"TFEtatRecettesFraisSituationFiche", "", "", "Situation des Produits sur les fiches"},
                       Cas{"TFEtatFraisAffectationFiche", "Mode", "produitsDesactives", "Affectation Produits"},
                       Cas{"TFEtatRecettesPhotocopieSituationFiche", "", "", "Situation des photocopies sur les fiches"},
                       Cas{"TFEtatFinancesNJourROParQuotientFamilial", "", "", "Nombre jours de Remises d'ordres"},
                       Cas{"TFEtatFinancesNJourForfaitParQuotientFamilial", "", "", "Nbr jours Forfait par Quotient familial"}}) {
    const FabriqueFenetre* fab = TrouverClasseFenetre(U(c.classe));
    ASSERT_NE(fab, nullptr) << c.classe;
    EXPECT_EQ(fab->Genre, GenreFenetre::Dialogue);
    std::unique_ptr<QWidget> w(fab->Creer(0, -1));
    // QObject::setProperty returns true only for a property declared with Q_PROPERTY, so a
    // misspelt or removed one fails here instead of silently becoming a dynamic property. The text
    // value is converted to the property's type, for example "1" to the int Service. It is set
    // before show, so the form opens already in its variant.
    if (*c.propriete) EXPECT_TRUE(w->setProperty(c.propriete, U(c.valeur))) << c.classe;
    auto* f = qobject_cast<TFModelEtat*>(w.get());
    ASSERT_NE(f, nullptr);
    f->show();
    QApplication::processEvents();
    EXPECT_EQ(w->windowTitle(), U(c.titre)) << c.classe << " " << c.valeur;
  }
}

// One form is taken through its templates by changing options between runs, so each step starts
// from the options the previous one left.
TEST_F(FormsOrdresRecettesTest, RestaurantOrderPerIndividualAndItsTemplates) {
  TFEtatRecettesOrdreRecettes f;
  f.SetService(1);
  montrer(f, "etat_ordre_recettes.png");
  EXPECT_TRUE(f.CheckBoxBourses->isVisibleTo(&f));
  EXPECT_TRUE(f.RadioGroupFormat->isVisibleTo(&f));
  choisir(f.SelectIndiv, E::Anna);
  // The chosen pupil must already be in the condition before any run; otherwise the figures below
  // would be those of another selection.
  ASSERT_TRUE(f.GetRequestWhere().contains(U("INDIVIDU.id = 516000")));
  // "Consommés", portrait: the period's figures are Debut − Fin.
  auto p = visualiser(f, &f.DataSDS);
  ASSERT_TRUE(p.has_value()) << ui.texts().join(U("\n")).toStdString();
  // Worked through, the period's receipts are 46 - 16 = 30 and its meals 6 - 2 = 4. The two ends
  // are checked apart because a mistake common to both would cancel out in the difference.
  EXPECT_EQ(var("EncaisseDebut").value<Money>(), Money::fromString(U("46")));
  EXPECT_EQ(var("EncaisseFin").value<Money>(), Money::fromString(U("16")));
  EXPECT_EQ(var("NbRepasDebut").toInt(), 6);
  EXPECT_EQ(var("NbRepasFin").toInt(), 2);
  EXPECT_TRUE(var("SoldeCourant").isValid());
  verifier(*p, U("Recettes/OrdreRecettesConsommesPortrait"));
  f.RadioGroupFormat->SetItemIndex(1);
  p = visualiser(f, &f.DataSDS);
  ASSERT_TRUE(p.has_value());
  verifier(*p, U("Recettes/OrdreRecettesConsommesPaysage"));
  // Scholarships and aids.
  f.CheckBoxBourses->setChecked(true);
  p = visualiser(f, &f.DataSDS);
  ASSERT_TRUE(p.has_value());
  EXPECT_TRUE(var("bourses").isValid());
  verifier(*p, U("Recettes/OrdreRecettesConsommesPaysageBourses"));
  // "Mouvements": no balance; the ticked scholarships' box still wins, then movements.
  f.RadioGroupMethode->SetItemIndex(1);
  EXPECT_EQ(f.Modele(), U("Recettes\\OrdreRecettesConsommesPaysageBourses"));
  // The box has to be unticked for the run to reach the movements template, since a ticked box
  // decides the template whatever the method.
  f.CheckBoxBourses->setChecked(false);
  p = visualiser(f, &f.DataSDS);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(var("SoldeCourant").value<Money>(), Money()) << "no balance with \"Mouvements\"";
  verifier(*p, U("Recettes/OrdreRecettesMouvements"));
  // Consumption only.
  f.RadioGroupMethode->SetItemIndex(0);
  // "Format" was last set to index 1, the landscape choice, yet the template expected here is the
  // portrait one: with consumption only, the format is hidden and does not count.
  f.CheckBoxConsoOnly->setChecked(true);
  EXPECT_FALSE(f.CheckBoxBourses->isVisibleTo(&f));
  EXPECT_FALSE(f.RadioGroupFormat->isVisibleTo(&f));
  p = visualiser(f, &f.DataSDS);
  ASSERT_TRUE(p.has_value());
  verifier(*p, U("Recettes/OrdreRecettesConsoOnlyPortrait"));
}

// The order's footer totals each column over its rows: every pupil of the
// school with a restaurant wallet, on the pages as printed.
TEST_F(FormsOrdresRecettesTest, TheOrderTotalsEachColumnOverItsRows) {
  // No pupil is picked here, unlike in the previous test, so the report has several rows to add
  // up.
  TFEtatRecettesOrdreRecettes f;
  f.SetService(1);
  montrer(f, nullptr);
  f.RadioGroupFormat->SetItemIndex(1);
  const auto p = visualiser(f, &f.DataSDS);
  ASSERT_TRUE(p.has_value()) << ui.texts().join(U("\n")).toStdString();
  // Turns a printed amount back into a Money: plain, no-break and narrow no-break spaces go, and
  // the decimal comma becomes a point, so "1 234,50" is read as "1234.50".
  const auto nombre = [](QString t) {
    t.remove(QChar(' ')).remove(QChar(0xA0)).remove(QChar(0x202F)).replace(QChar(','), QChar('.'));
    return Money::fromString(t);
  };
  // Per column (its left edge), the sum of the rows' figures and the footer's.
  // The badges' column, under the footer's label, is no figure.
  QMap<int, Money> lignes, pied;
  // A row prints several items that share one bandInstance; the set counts that row once.
  QSet<int> instances;
  QString libelle;
  int gauche = INT_MAX;
  for (const PreparedPage& page : p->pages)
    for (const PreparedItem& it : page.items) {
      // Text wrapped over several lines is joined again, so it is judged as one value.
      const QString t = it.lines.join(QString());
      if (it.kind != PreparedItem::Kind::Text || t.isEmpty()) continue;
      if (it.bandKind == BandKind::Row) {
        instances.insert(it.bandInstance);
        // Keeps whole figures such as "12" or "-3,50" and drops names. A badge made only of digits
        // passes as well, which is why its column is removed after the loop.
        if (QRegularExpression(U("^-?[0-9  ]+(,[0-9]+)?$")).match(t).hasMatch()) lignes[it.rect.left()] += nombre(t);
      } else if (it.bandKind == BandKind::DataFooter) {
        // The label is recognised as the leftmost footer text. This must come before the "Total"
        // test below, which skips the label itself.
        if (it.rect.left() < gauche) gauche = it.rect.left(), libelle = t;
        if (t.startsWith(U("Total"))) continue;
        // Assigned, not added: the footer already holds a sum, whereas the rows' figures above are
        // accumulated.
        pied[it.rect.left()] = nombre(t);
      }
    }
  // The label's column goes from both maps: in the rows it holds the badges, and in the footer no
  // figure. What remains can be compared key by key.
  pied.remove(gauche);
  lignes.remove(gauche);
  const int rangs = int(instances.size());
  ReportRenderer::renderImage(*p, p->pageCount(), 100).save(ScreenshotFolder() + U("/etat_ordre_recettes_total.png"));
  // With a single row, a footer that merely repeated that row would pass as a total.
  EXPECT_GT(rangs, 1);
  EXPECT_EQ(libelle, U("Total : %1 individu(s)").arg(rangs));
  // The column sets are compared on their own because lignes.value gives a zero Money for a
  // missing key, which would hide a zero total standing over no figures.
  EXPECT_EQ(pied.keys(), lignes.keys()) << "every figure column has its total";
  for (auto it = pied.begin(); it != pied.end(); ++it)
    EXPECT_EQ(it.value(), lignes.value(it.key())) << "column at " << it.key();
}

TEST_F(FormsOrdresRecettesTest, ReaderTotalsWithTheLinkedCafeteriaOnlyInTheMeals) {
  // The settings are written before the form is built, since showing it decides whether the
  // "Lecteurs" page appears. "update or insert ... matching" works whether or not the parameter
  // already has a row.
  exec(U("update or insert into PARAMETERS (\"SECTION\", NAME, COMPUTER, DESIGNATION, \"TYPE\", CONTENT) "
         "values ('Etats', 'OrdreRecetteAvecLecteurs', '<GLOBAL>', 'Lecteurs', 'String', '1') matching (\"SECTION\", NAME, COMPUTER)"));
  exec(U("update PARAMETRES_GENERAUX set CAFET_LIEE = 1"));
  TFEtatRecettesOrdreRecettes f;
  f.SetService(1);
  montrer(f, "etat_ordre_recettes_lecteurs.png");
  ASSERT_TRUE(onglets(f.Onglets.PageControl).contains(U("Lecteurs")));
  f.ListBoxLecteurs->SetCheckedIDs(U("2"));
  choisir(f.SelectIndiv, E::Anna);
  const auto p = visualiser(f, &f.DataSDS);
  ASSERT_TRUE(p.has_value()) << ui.texts().join(U("\n")).toStdString();
  EXPECT_TRUE(f.SelectionLecteurs);
  // The cafeteria sale of the ticket wallet added to the meals, not to the readers'.
  EXPECT_EQ(var("NbRepasDebut").toInt(), 7);
  // The ticked reader served 1 - 0 = 1 meal in the period. The count of 7 above is the 6 of the
  // same pupil and period without the linked cafeteria, plus one sale.
  EXPECT_EQ(var("NbRepasLecteurDebut").toInt(), 1);
  EXPECT_EQ(var("NbRepasLecteurFin").toInt(), 0);
  // "Format" was left untouched, yet the landscape template is expected: the order per reader goes
  // by the ticked reader.
  verifier(*p, U("Recettes/OrdreRecettesConsommesLecteurPaysage"));
}

TEST_F(FormsOrdresRecettesTest, PhotocopierOrderHidesTheScholarshipsAndReadsItsFolder) {
  TFEtatRecettesOrdreRecettes f;
  // Ticked before the service is set, so the checks below show that SetService(7) clears the box,
  // and not just that it starts out clear.
  f.CheckBoxBourses->setChecked(true);
  f.SetService(7);
  montrer(f, "etat_ordre_recettes_photocopies.png");
  EXPECT_FALSE(f.CheckBoxBourses->isVisibleTo(&f));
  EXPECT_FALSE(f.CheckBoxBourses->isChecked());
  choisir(f.SelectIndiv, E::Emma);
  struct Cas {
    int methode, format;
    bool conso;
    const char* modele;
  };
  // The same pupil and period run through four sets of options. The template changes but the
  // counts must not: 14 paying and 2 free copies each time.
  for (const Cas& c : {Cas{0, 0, false, "Recettes/photocopie/OrdreRecettesConsommesPortrait"},
                       Cas{0, 1, false, "Recettes/photocopie/OrdreRecettesConsommesPaysage"},
                       Cas{1, 1, false, "Recettes/photocopie/OrdreRecettesMouvements"},
                       Cas{0, 0, true, "Recettes/photocopie/OrdreRecettesConsoOnlyPortrait"}}) {
    f.RadioGroupMethode->SetItemIndex(c.methode);
    f.RadioGroupFormat->SetItemIndex(c.format);
    f.CheckBoxConsoOnly->setChecked(c.conso);
    const auto p = visualiser(f, &f.DataSDS);
    ASSERT_TRUE(p.has_value()) << c.modele;
    EXPECT_EQ(var("NbPayantDebut").toInt(), 14) << c.modele;
    EXPECT_EQ(var("NbGratuitDebut").toInt(), 2) << c.modele;
    verifier(*p, U(c.modele));
  }
}

// The photocopier's order with one reader ticked: its per-reader template,
// run by the form and compared with its golden text.
TEST_F(FormsOrdresRecettesTest, PhotocopierOrderPerReader) {
  exec(U("update or insert into PARAMETERS (\"SECTION\", NAME, COMPUTER, DESIGNATION, \"TYPE\", CONTENT) "
         "values ('Etats', 'OrdreRecetteAvecLecteurs', '<GLOBAL>', 'Lecteurs', 'String', '1') matching (\"SECTION\", NAME, COMPUTER)"));
  TFEtatRecettesOrdreRecettes f;
  f.SetService(7);
  montrer(f, nullptr);
  // Ticking a reader only makes sense if the setting brought the page up, hence the assertion
  // before SetCheckedIDs.
  ASSERT_TRUE(onglets(f.Onglets.PageControl).contains(U("Lecteurs")));
  f.ListBoxLecteurs->SetCheckedIDs(U("2"));
  choisir(f.SelectIndiv, E::Emma);
  const auto p = visualiser(f, &f.DataSDS);
  ASSERT_TRUE(p.has_value()) << ui.texts().join(U("\n")).toStdString();
  EXPECT_TRUE(f.SelectionLecteurs);
  EXPECT_EQ(f.Modele(), U("Recettes\\photocopie\\OrdreRecettesConsommesLecteurPaysage"));
  EXPECT_EQ(var("NbPayantDebut").toInt(), 14);
  verifier(*p, U("Recettes/photocopie/OrdreRecettesConsommesLecteurPaysage"));
}

TEST_F(FormsOrdresRecettesTest, AllServicesAddTheThreeServicesAndCountTheCopiesOfThePhotocopier) {
  TFEtatRecettesOrdreRecettesOneService f;
  montrer(f, "etat_ordre_recettes_tous_services.png");
  choisir(f.SelectIndiv, E::Emma);
  const auto p = visualiser(f, &f.DataSDS);
  ASSERT_TRUE(p.has_value()) << ui.texts().join(U("\n")).toStdString();
  EXPECT_EQ(var(f, "service").toString(), U("6"));
  // The same 14 paying copies as in the photocopier's own order for this pupil, so the combined
  // order counts them alike.
  EXPECT_EQ(var("NbPayantDebut").toInt(), 14);
  EXPECT_EQ(var("EncaisseDebut").value<Money>(), Money::fromString(U("3")));
  EXPECT_EQ(f.Rapport()->reportTemplate().title, U("Ordre de recettes"));
}

TEST_F(FormsOrdresRecettesTest, QuotientOrderAndItsReservations) {
  TFEtatOrdreRecettesTicketQuotient f;
  // Replaces the result window with a function that does nothing, so that the run cannot stop on
  // it.
  f.MontrerResas = [](DataSet&, const QString&) {};  // the debug mode's result window: below
  montrer(f, "etat_ordre_recettes_quotient.png");
  f.Onglets.ListBox3->SetCheckedIDs(U("516000"));
  const auto p = visualiser(f, &f.DataSDS);
  ASSERT_TRUE(p.has_value()) << ui.texts().join(U("\n")).toStdString();
  EXPECT_EQ(var(f, "datefin").toString(), U("28/02/2025"));
  // The order has one row per individual, bracket and regime, so this counts combinations and not
  // pupils.
  EXPECT_EQ(f.DataSDS.RecordCount(), 3);
  // Basile's reservation under the ticket price: aid 0.
  ASSERT_TRUE(f.CDSResaNotUsed.Locate(U("qf"), U("TRANCHE_B")));
  EXPECT_EQ(f.CDSResaNotUsed.FieldByName(U("aides")).AsMoney(), Money());
  ASSERT_TRUE(f.CDSResaNotUsed.Locate(U("qf"), U("TRANCHE_A")));
  EXPECT_EQ(f.CDSResaNotUsed.FieldByName(U("aides")).AsMoney(), Money::fromString(U("3.20")));
  verifier(*p, U("Recettes/OrdreRecettesQuotientFamilial"));
}

// Debug mode: each tranche's meals of the order beside its unconsumed
// reservations, a tranche without reservation appended, shown in the
// window "Resas inutilisées" before the report.
TEST_F(FormsOrdresRecettesTest, QuotientOrderInDebugModeShowsTheReservationsBesideTheOrdersMeals) {
  TFEtatOrdreRecettesTicketQuotient f;
  f.Debug = true;
  QStringList vues;
  QString titre;
  // Stands in for the window and copies its rows while they are there, as "bracket reservations
  // meals". The cursor is walked to the end here, inside the callback, before the report goes on.
  f.MontrerResas = [&](DataSet& resas, const QString& caption) {
    titre = caption;
    for (resas.First(); !resas.Eof(); resas.Next())
      vues << resas.FieldByName(U("qf")).AsString() + U(" ") + resas.FieldByName(U("NOMBRE")).AsString() + U(" ") +
                  resas.FieldByName(U("NombreORT")).AsString();
  };
  montrer(f, nullptr);
  f.Onglets.ListBox3->SetCheckedIDs(U("516000"));
  const auto p = visualiser(f, &f.DataSDS);
  ASSERT_TRUE(p.has_value()) << ui.texts().join(U("\n")).toStdString();
  EXPECT_EQ(titre, U("Resas inutilisées"));
  QMap<QString, int> repas;
  // A bracket spans several rows of the order, one per individual and regime, so its meals are
  // summed before they are compared with the single figure shown for it.
  for (f.DataSDS.First(); !f.DataSDS.Eof(); f.DataSDS.Next())
    repas[f.DataSDS.FieldByName(U("qf")).AsString()] += f.DataSDS.FieldByName(U("nombre")).AsInteger();
  ASSERT_FALSE(repas.isEmpty());
  int vus = 0;
  for (const QString& v : vues) {
    const QStringList t = v.split(QLatin1Char(' '));
    // split keeps empty parts, so an empty count still gives three. Any other size means a bracket
    // name with a space in it, and t[2] would then not be the meals.
    ASSERT_EQ(t.size(), 3) << v.toStdString();
    // A bracket with reservations but no meal in the order is expected to show 0, the default of
    // QMap::value.
    EXPECT_EQ(t[2].toInt(), repas.value(t[0])) << v.toStdString();
    ++vus;
  }
  // The loop above starts from the window's rows and cannot notice a missing bracket; this one
  // starts from the order's. The space after the key stops one bracket from matching another whose
  // name merely begins the same way.
  for (auto it = repas.cbegin(); it != repas.cend(); ++it)
    EXPECT_TRUE(std::any_of(vues.cbegin(), vues.cend(), [&](const QString& v) { return v.startsWith(it.key() + U(" ")); }))
        << it.key().toStdString() << " of the order not among the reservations' tranches";
  EXPECT_GE(vus, int(repas.size()));
  // Outside debug mode, no window.
  TFEtatOrdreRecettesTicketQuotient g;
  g.Debug = false;
  bool montre = false;
  g.MontrerResas = [&](DataSet&, const QString&) { montre = true; };
  montrer(g, nullptr);
  ASSERT_TRUE(visualiser(g, &g.DataSDS).has_value());
  EXPECT_FALSE(montre);
}

TEST_F(FormsOrdresRecettesTest, AnnexProductsOrderListsAFeeOncePerWayItReaches) {
  TFEtatRecettesFraisOrdreRecettes f;
  montrer(f, "etat_ordre_recettes_produits.png");
  f.Onglets.ListBox3->SetCheckedIDs(U("516000"));
  // The end date is moved after montrer, which would otherwise have put the common end back. It
  // bounds which fees enter the three rows counted below.
  f.findChild<TZylDateBetweenPanel*>(U("DateBetweenPanel"))->EditFin()->SetDate(DateTime::fromQDate(QDate(2025, 2, 11)));
  const auto p = visualiser(f, &f.DataSDS);
  ASSERT_TRUE(p.has_value()) << ui.texts().join(U("\n")).toStdString();
  // Anna's trip by her division and by herself; Basile's by the division.
  EXPECT_EQ(f.DataSDS.RecordCount(), 3);
  verifier(*p, U("Recettes/Frais/OrdreRecettes"));
}

TEST_F(FormsOrdresRecettesTest, DisposableBadgesKindsAccountPageAndBoundsInEitherOrder) {
  struct Cas {
    int type;
    bool compte;
    const char* modele;
  };
  for (const Cas& c : {Cas{0, false, "BadgesJetables/OrdreRecettes"}, Cas{1, true, "BadgesJetables/Encaissements"},
                       Cas{2, false, "BadgesJetables/BordereauRemiseCheques"}}) {
    TFEtatBadgesJetablesFinances f;
    // Set before the form is shown, because the type decides whether the "Compte" page exists; of
    // the three, only type 1 has it.
    f.SetReportType(c.type);
    montrer(f, c.type == 1 ? "etat_badges_jetables_encaissements.png" : nullptr);
    EXPECT_EQ(onglets(f.PageControl).contains(U("Compte")), c.compte) << c.modele;
    // The bounds are typed in reverse, 309 then 100. The selection must still find the two badges,
    // while the printed text repeats the bounds as typed.
    f.EditBadge1->setText(U("309"));
    f.EditBadge2->setText(U("100"));
    const auto p = visualiser(f, &f.DataSDS);
    ASSERT_TRUE(p.has_value()) << c.modele;
    EXPECT_EQ(f.DataSDS.RecordCount(), 2) << c.modele;
    EXPECT_TRUE(var(f, "Selections").toString().endsWith(U("Badges entre 309 et 100")));
    verifier(*p, U(c.modele));
  }
}

TEST_F(FormsOrdresRecettesTest, RemittanceOrdersWithTheirStoredRegime) {
  TFEtatFinancesRemisesOrdre f;
  montrer(f, "etat_remises_ordre.png");
  f.Onglets.ListBox3->SetCheckedIDs(U("901"));
  const auto p = visualiser(f, &f.DataSDS);
  ASSERT_TRUE(p.has_value()) << ui.texts().join(U("\n")).toStdString();
  QStringList regimes;
  for (f.DataSDS.First(); !f.DataSDS.Eof(); f.DataSDS.Next())
    regimes << f.DataSDS.FieldByName(U("NOM")).AsString() + U(" ") + f.DataSDS.FieldByName(U("PRENOM")).AsString() + U(":") +
                   f.DataSDS.FieldByName(U("REGIME")).AsString();
  EXPECT_TRUE(regimes.contains(U("PERRIN Carla:QUOTIENT")));
  // QStringList::contains compares whole entries, so nothing may follow the colon: this pupil's
  // order must come out with an empty regime.
  EXPECT_TRUE(regimes.contains(U("PERRIN Denis:")));
  verifier(*p, U("Finances/RemisesOrdre"));
}

TEST_F(FormsOrdresRecettesTest, ProductsSituationAndAssignment) {
  {
    TFEtatRecettesFraisSituationFiche f;
    montrer(f, "etat_situation_produits.png");
    f.Onglets.ListBox3->SetCheckedIDs(U("516000"));
    f.Onglets.ListBox4->SetCheckedIDs(U("1"));
    // Changed after the form was shown but before "Visualiser", so the run works on the new
    // status.
    exec(U("update INDIVIDU set STATUT = 2 where ID = 516001"));
    // The school has a products' detail line with aids: the aids' template.
    auto p = visualiser(f, &f.DataSDS);
    ASSERT_TRUE(p.has_value()) << ui.texts().join(U("\n")).toStdString();
    EXPECT_TRUE(f.Aides);
    ASSERT_FALSE(rangees.isEmpty());
    EXPECT_TRUE(rangees.last().value(U("Aides")).isValid());
    verifier(*p, U("Recettes/Frais/SituationFicheAides"));
    // The flag is forced off to reach the template without aids while the data stays the same. It
    // works because a second run does not show the form again.
    f.Aides = false;
    p = visualiser(f, &f.DataSDS);
    ASSERT_TRUE(p.has_value());
    verifier(*p, U("Recettes/Frais/SituationFiche"));
  }
  // Written before the second form is created, since it decides whether the frame of inactive
  // products is visible.
  exec(U("update PARAMETRES_GENERAUX set FRAISINACTIFS_USE = 1"));
  TFEtatFraisAffectationFiche f;
  f.setProperty("Mode", U("produitsDesactives"));
  montrer(f, "etat_affectation_produits.png");
  EXPECT_TRUE(f.PanelInactifs->isVisibleTo(&f));
  f.Onglets.ListBox3->SetCheckedIDs(U("516000"));
  f.findChild<TZylDateBetweenPanel*>(U("DateBetweenPanel"))->EditFin()->SetDate(DateTime::fromQDate(QDate(2025, 2, 12)));
  auto p = visualiser(f, &f.DataSDS);
  ASSERT_TRUE(p.has_value()) << ui.texts().join(U("\n")).toStdString();
  // Both boxes ticked: only Anna's inactive trip.
  EXPECT_EQ(f.DataSDS.RecordCount(), 1);
  EXPECT_EQ(var(f, "Titre").toString(), U("Produits annexes inactifs"));
  // The first box stays ticked, so inactive products are now listed with the others and the title
  // returns to the general one.
  f.CheckBoxSeulementInactifs->setChecked(false);
  p = visualiser(f, &f.DataSDS);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(var(f, "Titre").toString(), U("Affectation des produits annexes"));
  ASSERT_TRUE(f.Aides);
  verifier(*p, U("Recettes/Frais/AffectationFicheAides"));
  f.Aides = false;
  p = visualiser(f, &f.DataSDS);
  ASSERT_TRUE(p.has_value());
  verifier(*p, U("Recettes/Frais/AffectationFiche"));
}

TEST_F(FormsOrdresRecettesTest, PhotocopierSituationPrintsTheIndividualOnceAndTheCopiesStillPayable) {
  TFEtatRecettesPhotocopieSituationFiche f;
  montrer(f, "etat_situation_photocopies.png");
  f.Onglets.ListBox3->SetCheckedIDs(U("900"));
  f.CheckBoxConsommateurs->setChecked(true);
  const auto p = visualiser(f, &f.DataSDS);
  ASSERT_TRUE(p.has_value()) << ui.texts().join(U("\n")).toStdString();
  QStringList vus;
  // The first scroll is the dataset's opening, not a printed row; then each
  // pass of the report walks the rows.
  for (const auto& r : rangees.mid(1))
    vus << r.value(U("nom")).toString() + U("|") + r.value(U("prestation")).toString() + U("|") + r.value(U("PAYANTRESTANT")).toString();
  // Emma's individual part on her first row only.
  const qsizetype emma = vus.indexOf(U("PERRIN|Photocopieur|10"));
  ASSERT_GE(emma, 0) << vus.join(U(" ; ")).toStdString();
  ASSERT_LT(emma + 1, vus.size());
  EXPECT_EQ(vus[emma + 1], U("|Photocopieur couleur|2"));
  // One row for the template: the colour photocopier alone.
  f.ListBoxPrestation->SetCheckedIDs(U("516000"));
  const auto q = visualiser(f, &f.DataSDS);
  ASSERT_TRUE(q.has_value());
  EXPECT_EQ(f.DataSDS.RecordCount(), 1);
  verifier(*q, U("Recettes/photocopie/SituationFiche"));
}

TEST_F(FormsOrdresRecettesTest, DaysOfRemittanceOrdersAndOfFlatRateByBracket) {
  {
    TFEtatFinancesNJourROParQuotientFamilial f;
    montrer(f, "etat_njours_remises_ordre.png");
    // The current year: its quarters up to the current one and the next.
    QStringList trimestres;
    for (int i = 0; i < f.ComboTrimestre->count(); ++i) trimestres << f.ComboTrimestre->itemText(i);
    EXPECT_EQ(trimestres, (QStringList{U("Trimestre 1"), U("Trimestre 2"), U("Trimestre suivant")}));
    EXPECT_EQ(f.ComboTrimestre->currentText(), U("Trimestre 2"));
    f.Onglets.ListBox3->SetCheckedIDs(U("901,516000"));
    // These forms print from Pivot, so no dataset is passed and nothing is recorded; the checks
    // below read the report itself.
    const auto p = visualiser(f);
    ASSERT_TRUE(p.has_value()) << ui.texts().join(U("\n")).toStdString();
    EXPECT_EQ(var(f, "E").toString(), U("2,90"));
    EXPECT_EQ(var(f, "periode").toString(), U("Trimestre 2 - 2024/2025"));
    verifier(*p, U("finances/RemiseOrdreNJoursQuotientFamilialRegime"));
  }
  TFEtatFinancesNJourForfaitParQuotientFamilial f;
  montrer(f, "etat_njours_forfait.png");
  // Two quarters here against three in the form above, whose list also offers the next one.
  EXPECT_EQ(f.ComboTrimestre->count(), 2);
  f.Onglets.ListBox3->SetCheckedIDs(U("901"));
  const auto p = visualiser(f);
  ASSERT_TRUE(p.has_value()) << ui.texts().join(U("\n")).toStdString();
  // The pivot has a row per regime and, for a bracket, a pair of columns: B holds 10 and B_RO
  // holds 5 for the regime ticked above.
  ASSERT_TRUE(f.Pivot.Locate(U("regimeID"), 901));
  EXPECT_EQ(f.Pivot.FieldByName(U("B")).AsInteger(), 10);
  EXPECT_EQ(f.Pivot.FieldByName(U("B_RO")).AsInteger(), 5);
  verifier(*p, U("finances/NJoursForfaitQuotientFamilialRegime"));
}

// The school of the longest values (names, designations, modes and accounts
// as long as their columns allow, amounts at their largest): each revenue
// order and finance situation prints every value whole.
TEST_F(FormsOrdresRecettesTest, EveryOrderAndSituationPrintsTheLongestValuesWhole) {
  Ecole::ValeursLongues::Remplir(*db);
  // An ASSERT inside this lambda leaves only the lambda, so one report that fails to open does not
  // stop the others from being checked.
  const auto lire = [&](TFModelEtat& f, DataSet* lignes) {
    // The base montrer is called by name to avoid the fixture's short period. The range from 1900
    // to 2099 is set instead, so that dates do not filter out the long values.
    FormesEtatsTest::montrer(f);
    if (auto* p = f.findChild<TZylDateBetweenPanel*>(U("DateBetweenPanel"))) periode(p, QDate(1900, 1, 1), QDate(2099, 12, 31));
    const std::optional<PreparedReport> p = visualiser(f, lignes);
    ASSERT_TRUE(p.has_value()) << ui.texts().join(U("\n")).toStdString();
    const TextesLus lus = TextesCoupes(*p);
    // Without this, a report that printed nothing would pass, since it has no cut text either.
    EXPECT_GT(lus.lus, 0) << "no row printed";
    EXPECT_EQ(CoupesHorsMontants(lus), QStringList());  // amounts of eight digits apart
  };
  for (int service : {1, 5, 7}) {
    // SCOPED_TRACE adds the variant to any failure raised inside lire, whose line numbers are the
    // same for all forms. It lasts until the end of its block, as does the form.
    SCOPED_TRACE(service);
    TFEtatRecettesOrdreRecettes f;
    f.SetService(service);
    lire(f, &f.DataSDS);
  }
  {
    SCOPED_TRACE("Tous services");
    TFEtatRecettesOrdreRecettesOneService f;
    lire(f, &f.DataSDS);
  }
  {
    SCOPED_TRACE("Produits annexes");
    TFEtatRecettesFraisOrdreRecettes f;
    lire(f, &f.DataSDS);
  }
  {
    SCOPED_TRACE("Remises d'ordre");
    TFEtatFinancesRemisesOrdre f;
    lire(f, &f.DataSDS);
  }
  {
    SCOPED_TRACE("Situation fiche");
    TFEtatRecettesFraisSituationFiche f;
    lire(f, &f.DataSDS);
  }
  {
    SCOPED_TRACE("Affectation fiche");
    TFEtatFraisAffectationFiche f;
    lire(f, &f.DataSDS);
  }
  {
    SCOPED_TRACE("Photocopies");
    TFEtatRecettesPhotocopieSituationFiche f;
    lire(f, &f.DataSDS);
  }
  {
    SCOPED_TRACE("Jours de remises d'ordre par tranche");
    TFEtatFinancesNJourROParQuotientFamilial f;
    lire(f, nullptr);
  }
  {
    SCOPED_TRACE("Jours de forfait par tranche");
    TFEtatFinancesNJourForfaitParQuotientFamilial f;
    lire(f, nullptr);
  }
  for (int type : {0, 1, 2}) {
    SCOPED_TRACE(QStringLiteral("Badges jetables %1").arg(type).toStdString());
    TFEtatBadgesJetablesFinances f;
    f.SetReportType(type);
    lire(f, &f.DataSDS);
  }
}

}  // namespace
