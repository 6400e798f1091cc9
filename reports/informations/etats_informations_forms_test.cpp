// The "Informations" report forms, the generic list of individuals, and the
// "Ticket boisson" and "Suspensions" lists, run as the user runs them on the
// school with their rows: each report previewed, its PDF text compared with
// the template's golden text and the fixture written from the form with the
// template's fixture, and a picture of each form.
#include "reports/informations/etats_informations_forms.h"
#include "app/window_classes.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_check_list_box_tree_view.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "individuals/selection/selection_frames.h"
#include "platform/report/report.h"
#include "platform/report/report_renderer.h"
#include "platform/report_ui/report_preview.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/school_informations.h"
#include "platform/testing/school_valeurs_longues.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/framework/etats_test_support.h"
#include "reports/framework/fenetres_etats.h"
#include "reports/framework/fixture_etat_test_support.h"
#include "reports/framework/textes_coupes_test_support.h"
#include "reports/informations/formes_informations_test_support.h"
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

namespace In = Ecole::Informations;

// The registrations are forgotten and made again before any lookup, so each name below is found
// through EnregistrerFenetresEtats alone. The fixture's TearDown forgets them once more, which
// keeps this list from reaching the next test.
TEST_F(FormesInformationsTest, TheMenuOpensEachRegisteredForm) {
  OublierClassesFenetres();
  EnregistrerFenetresEtats();
  const QList<std::pair<const char*, const char*>> cas = {
      {"TFEtatInformationsDivision", "Divisions"},
      {"TFEtatInformationsAides", "Aides"},
      {"TFEtatInformationsAutresBourses", "Autres bourses"},
      {"TFEtatInformationsFrais", "Produits annexes"},
      {"TFEtatInformationsComptes", "Comptes"},
      {"TFEtatInformationsReglementsOrganismes", "Organismes"},
      {"TFEtatInformationsReglementsDomiciliations", "Domiciliations"},
      {"TFEtatInformationsReglementsModes", "Modes"},
      {"TFEtatInformationsEtablissements", "Etablissements"},
      {"TFEtatInformationsPrestations", "Prestations"},
      {"TFEtatInformationsRegimes", "Régimes"},
      {"TFEtatPassageBoisson", "Ticket boisson"},
      {"TFEtatGeneralSuspensions", "Suspensions"},
      {"TFormModelEtatIndividus", "Etats ..."}};
  for (const auto& [classe, caption] : cas) {
    // The factory is checked with ASSERT because the next statement calls through it: a class name
    // left out of the registration stops the test here instead of dereferencing null.
    const FabriqueFenetre* fab = TrouverClasseFenetre(U(classe));
    ASSERT_NE(fab, nullptr) << classe;
    // Creer hands over a new window, owned from here by the unique_ptr. The class is then compared
    // by its Qt meta-object name, the same text that served as the key of the lookup.
    std::unique_ptr<QWidget> w(fab->Creer(0, -1));
    EXPECT_TRUE(w->inherits(classe)) << classe;
    EXPECT_EQ(w->windowTitle(), U(caption)) << classe;
  }
}

TEST_F(FormesInformationsTest, AidsListConditionAndPreview) {
  TFEtatInformationsAides f;
  montrer(f, U("etat_informations_aides.png"));
  EXPECT_EQ(f.PageControl->tabText(0), U("Aides"));
  // With every aid checked the list restricts nothing and the condition stays empty, word "where"
  // included. Checking only aids 1 and 2 gives "where AIDES.ID in (1,2)".
  f.ListBox1->CheckAll();
  EXPECT_EQ(f.GetRequestWhere(), QString()) << "every aid checked: no WHERE";
  seulement(f.ListBox1, {1, 2});
  EXPECT_TRUE(f.GetRequestWhere().startsWith(U("where "))) << f.GetRequestWhere().toStdString();
  EXPECT_TRUE(f.GetRequestWhere().contains(U("AIDES.ID in (1,2)")));
  // The preview runs with aids 1 and 2 still checked, so the golden text belongs to that
  // selection. Changing the ids above means changing the expected text too.
  verifier(f, visualiser(f, f.Visualiser), U("Informations/Aides"));
}

TEST_F(FormesInformationsTest, EachInformationReportGivesItsGoldenText) {
  struct Cas {
    // A factory rather than a form: each window is built inside the loop, once the fixture has
    // filled the database, and lives for one turn only.
    std::function<TFEtatInformations*()> creer;
    QList<int> ids;  // checked; empty: all
    const char* modele;
  };
  const QList<Cas> cas = {
      {[] { return new TFEtatInformationsAutresBourses; }, {}, "Informations/AutresBourses"},
      {[] { return new TFEtatInformationsFrais; }, {}, "Informations/Frais"},
      {[] { return new TFEtatInformationsComptes; }, {1, 3, 4, In::Compte, In::Compte + 1}, "Informations/Comptes"},
      {[] { return new TFEtatInformationsReglementsOrganismes; }, {}, "Informations/Reglements/OrganismesDomiciliations"},
      {[] { return new TFEtatInformationsReglementsModes; }, {1, 2, 3}, "Informations/Reglements/Modes"},
      {[] { return new TFEtatInformationsEtablissements; }, {2}, "Informations/Etablissements"},
      {[] { return new TFEtatInformationsPrestations; }, {In::PrestationTroisCreneaux, In::PrestationDeuxCreneaux},
       "Informations/Prestations"},
      {[] { return new TFEtatInformationsRegimes; }, {3, 5}, "Informations/Regimes"},
  };
  for (const Cas& c : cas) {
    // The comparisons happen inside shared helpers, so without this trace a failure would not tell
    // which report of the table it concerns.
    SCOPED_TRACE(c.modele);
    std::unique_ptr<TFEtatInformations> f(c.creer());
    // The picture takes the last part of the template path in lower case:
    // "Informations/Reglements/Modes" gives "etat_modes.png". Two entries ending in the same word
    // would write to the same picture.
    montrer(*f, U("etat_") + QString::fromLatin1(c.modele).section(QLatin1Char('/'), -1).toLower() + U(".png"));
    if (!c.ids.isEmpty()) {
      // CheckID adds to what is already checked, so the list is emptied first. Entries without ids
      // skip this and keep the checks the form opened with.
      f->ListBox1->UnCheckAll();
      for (int id : c.ids) f->ListBox1->CheckID(id);
    }
    verifier(*f, visualiser(*f, f->Visualiser), U(c.modele));
    f->close();
  }
}

TEST_F(FormesInformationsTest, OtherScholarshipsWithoutSortAndRegimeCount) {
  TFEtatInformationsAutresBourses bourses;
  montrer(bourses, U("etat_informations_autres_bourses.png"));
  // -1 means that no radio button is chosen. It is also the sort index for which the statement
  // gets no ORDER BY, hence the check on the next line.
  EXPECT_EQ(bourses.RadioGroup->ItemIndex(), -1);
  EXPECT_FALSE(bourses.Requete().contains(U("ORDER BY"))) << "no sort chosen";
  TFEtatInformationsRegimes regimes;
  montrer(regimes, U("etat_informations_regimes.png"));
  seulement(regimes.ListBox1, {1, 3});
  Report* r = nullptr;
  // The callback receives the report that the click would otherwise show and keeps only its
  // address. The variable is therefore read while the form is still in scope, and the ASSERT
  // catches a click that showed nothing.
  regimes.MontrerEtat = [&](Report& e) { r = &e; };
  regimes.Visualiser->click();
  ASSERT_NE(r, nullptr);
  // Regimes 1 and 3 are checked, so the variable holds 2: it counts the selection, not the lines
  // of the list.
  EXPECT_EQ(r->variable(U("CountRegime")).toInt(), 2);
}

TEST_F(FormesInformationsTest, DivisionsOfAnEstablishment) {
  TFEtatInformationsDivision f;
  montrer(f, U("etat_informations_divisions.png"));
  EXPECT_EQ(f.PageControl->count(), 2);
  // The pointer itself is null for this form, not an empty group. Code shared by the
  // TFEtatInformations forms has to test it before reading a sort from it.
  EXPECT_EQ(f.RadioGroup, nullptr) << "no sort for the divisions";
  seulement(f.ListBox1, {1});
  seulement(f.ListBox2, {1, 2, 3});
  EXPECT_TRUE(f.GetRequestWhere().contains(U(" where ")));
  verifier(f, visualiser(f, f.Visualiser), U("Informations/Division"));
}

TEST_F(FormesInformationsTest, GenericListByDivisionAndWithoutTemplate) {
  // The form is created inside AfficherEtatChamps, so the test reaches it through this static
  // hook, run before the form is shown. The lambda captures by reference and the hook outlives the
  // test body; TearDown clears it for that reason.
  TFormModelEtatIndividus::AvantAffichage = [&](TFormModelEtatIndividus& f) {
    f.RadioGroup->SetItemIndex(2);
    // The clause begins with "1 = 1" so that each further condition can be added with " and "
    // without asking whether it is the first. The double space comes from joining the two pieces
    // and is part of the exact comparison.
    EXPECT_EQ(f.GetWhere(), U(" where 1 = 1  and INDIVIDU.id in (1,4)"));
    verifier(f, visualiser(f, f.Visualiser), U("General/IndividusBase"));
    ASSERT_TRUE(SaveScreenshot(f, U("etat_liste_individus.png")));
  };
  // The form runs modally, so its closing has to be queued before the call that opens it; queued
  // afterwards, it would never be reached.
  ModalScript fermer;
  fermer.then("TFormModelEtatIndividus", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  TFormModelEtatIndividus::AfficherEtatChamps(U("Liste des élèves"), QString(), U("INDIVIDU.id in (1,4)"),
                                              U("General\\IndividusBase"));

  // No template: the rows go to the "Résultat" window, nothing is printed.
  TFormModelEtatIndividus sans(nullptr, U("INDIVIDU.id in (1,4)"), U("General\\Absent"),
                               TFormModelEtatIndividus::GetSQLIndividus(QString()), U("Sans modèle"));
  montrer(sans, U("etat_liste_individus_sans_modele.png"));
  // An empty file name is how the form reports that "General\Absent" was not found. The click
  // below then takes the result window instead of the report.
  EXPECT_EQ(sans.FichierModele(), QString());
  QString message;
  ModalScript resultat;
  // The title is read before accept closes the window, and it is the only proof of which list was
  // shown. The step is queued ahead of the click because the window blocks it.
  resultat.then("TFRichEditInfo", [&](QWidget* w) {
    message = w->windowTitle();
    static_cast<QDialog*>(w)->accept();
  });
  sans.Visualiser->click();
  // No step left pending proves that the result window did open. The two rows are individuals 1
  // and 4, and the null report shows that nothing was prepared for printing.
  EXPECT_EQ(resultat.pending(), 0);
  EXPECT_EQ(message, U("Sans modèle"));
  EXPECT_EQ(sans.dataSDS.RecordCount(), 2);
  EXPECT_EQ(sans.Rapport(), nullptr);
}

TEST_F(FormesInformationsTest, TheMenuCommandSetsTheGenericListsProperties) {
  TFormModelEtatIndividus f(nullptr, QString(), QString(), TFormModelEtatIndividus::GetSQLIndividus(QString()), QString());
  // The properties are set by name, as text. Qt accepts an unknown name as a dynamic property
  // without complaint, so only the effect on GetWhere and FichierModele shows that the names
  // really reach the form.
  f.setProperty("Condition", U("NO_COURRIER = 1"));
  f.setProperty("Modele", U("General\\IndividusBase"));
  EXPECT_TRUE(f.GetWhere().startsWith(U(" where 1 = 1  and NO_COURRIER = 1")));
  // The backslash of the template name becomes a slash and ".rpt.xml" is added. Only the end is
  // compared, since the folder in front depends on where the source tree lies.
  EXPECT_TRUE(f.FichierModele().endsWith(U("General/IndividusBase.rpt.xml")));
}

TEST_F(FormesInformationsTest, DrinksCumulatedPerIndividual) {
  TFEtatPassageBoisson f;
  EXPECT_EQ(f.RadioGroup->Items().size(), 5);
  f.CheckBoxCumul->setChecked(true);
  // A cumulated line sums several passages and has no single time to sort by, so ticking the box
  // takes one sort away: five become four. Unticking it puts "Chronologique" back at the end.
  EXPECT_EQ(f.RadioGroup->Items().size(), 4) << "no chronological order for the cumul";
  EXPECT_FALSE(f.RadioGroup->Items().contains(U("Chronologique")));
  f.CheckBoxCumul->setChecked(false);
  EXPECT_EQ(f.RadioGroup->Items().last(), U("Chronologique"));
  f.CheckBoxCumul->setChecked(true);
  montrer(f, U("etat_ticket_boisson.png"));
  periode(f.dateEdit, QDate(2026, 3, 1), QDate(2026, 3, 31));
  verifier(f, visualiser(f, f.Visualiser), U("Passages/ListePresencesBoisson"));
  // One row per individual, not per passage: the statement tests find one drink for one pupil and
  // two for another in the same month, which makes two rows here.
  EXPECT_EQ(f.dataSDS.RecordCount(), 2);
}

TEST_F(FormesInformationsTest, SuspensionsOfThePeriodForTheRestaurant) {
  TFEtatGeneralSuspensions f;
  montrer(f, U("etat_suspensions.png"));
  EXPECT_EQ(f.Onglets.PageControl->tabText(4), U("Services"));
  // Neither name may be offered as a choice. "Tous services" needs no box, because the condition
  // lets that service through whatever is checked.
  for (int i = 0; i < f.ListBox5->Items().Count(); ++i)
    EXPECT_FALSE(QStringList({U("Produits"), U("Tous services")}).contains(f.ListBox5->Items().Caption(i)));
  EXPECT_EQ(f.ListBox5->Items().Caption(0), U("Accès")) << "sorted by designation";
  seulement(f.ListBox5, {1});
  f.Onglets.ListBox3->UnCheckAll();
  for (int regime : {1, 3}) f.Onglets.ListBox3->CheckID(regime);
  periode(f.DatePanel, QDate(2026, 3, 10), QDate(2026, 3, 20));
  // The parentheses matter: the clause is joined to the others by "and", and an unprotected "or"
  // would let suspensions past the regime and division conditions.
  EXPECT_TRUE(f.GetRequestWhere().contains(U(" and (SUSPENSION.SERVICE=6 or "))) << f.GetRequestWhere().toStdString();
  // The preview comes before the loop because it is what opens the dataset for the chosen period.
  // Its pages are kept, so the same run serves both the row checks and the golden text.
  const PreparedReport pages = visualiser(f, f.Visualiser);
  QStringList motifs;
  for (f.dataSDS.First(); !f.dataSDS.Eof(); f.dataSDS.Next()) motifs << f.dataSDS.FieldByName(U("MOTIF")).AsString();
  // Only service 1 is checked, yet the suspension for all services stays. The cafeteria one
  // belongs to another service, and the third ended on 9 March, one day before the period begins.
  EXPECT_TRUE(motifs.contains(U("INFO Tous services")));
  EXPECT_FALSE(motifs.contains(U("INFO Cafétéria")));
  EXPECT_FALSE(motifs.contains(U("INFO Fin la veille")));
  verifier(f, pages, U("General/Suspensions"));
}

// The school's settings at their longest (every designation as long as its
// column, amounts at their largest): each report prints every value whole,
// a long one on more lines, none cut by its column.
TEST_F(FormesInformationsTest, EachInformationReportPrintsTheLongestValuesWhole) {
  // The long values are written before any form exists, so that both the lists loaded by the forms
  // and the printed rows contain them.
  Ecole::ValeursLongues::Remplir(*db);
  const QList<std::function<TFEtatInformations*()>> cas = {
      [] { return new TFEtatInformationsDivision; },
      [] { return new TFEtatInformationsAides; },
      [] { return new TFEtatInformationsAutresBourses; },
      [] { return new TFEtatInformationsFrais; },
      [] { return new TFEtatInformationsComptes; },
      [] { return new TFEtatInformationsReglementsOrganismes; },
      [] { return new TFEtatInformationsReglementsDomiciliations; },
      [] { return new TFEtatInformationsReglementsModes; },
      [] { return new TFEtatInformationsEtablissements; },
      [] { return new TFEtatInformationsPrestations; },
      [] { return new TFEtatInformationsRegimes; },
  };
  int etats = 0;
  for (const auto& creer : cas) {
    std::unique_ptr<TFEtatInformations> f(creer());
    SCOPED_TRACE(f->Etat().classe.toStdString());
    montrer(*f);
    const PreparedReport pages = visualiser(*f, f->Visualiser);
    const TextesLus lus = TextesCoupes(pages);
    // A report without rows has no cut text either and would pass the next check for nothing, so
    // at least one text must have been read. Comparing the list itself, not its size, prints the
    // cut values on failure.
    EXPECT_GT(lus.lus, 0) << "no row printed";
    EXPECT_EQ(lus.coupes, QStringList());
    f->close();
    ++etats;
  }
  // The count guards the table above: a form dropped from it would otherwise go unnoticed. A form
  // added to it needs this number raised.
  EXPECT_EQ(etats, 11);

  // The generic list of individuals on its template.
  TFormModelEtatIndividus liste(nullptr, QString(), U("General\\IndividusBase"),
                                TFormModelEtatIndividus::GetSQLIndividus(QString()), U("Liste des élèves"));
  montrer(liste);
  const TextesLus lus = TextesCoupes(visualiser(liste, liste.Visualiser));
  EXPECT_GT(lus.lus, 0) << "no individual printed";
  EXPECT_EQ(lus.coupes, QStringList());
}
