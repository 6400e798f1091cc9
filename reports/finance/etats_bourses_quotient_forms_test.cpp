// The scholarship lists, prorations, quotient deductions and reminders on
// the scholarship school, the family-quotient list, the aids by family
// quotient and the collège aids on the family-quotient school, offscreen:
// their lines and totals, the refusal of a second preview, and the
// previews of their templates.
#include "reports/finance/etats_bourses_quotient_forms.h"
#include "app/window_classes.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/report/report.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_bourses.h"
#include "platform/testing/school_bourses_listes_etats.h"
#include "platform/testing/school_quotient_aide.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "reports/dm.h"
#include "aids/data_module_ogil.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report_template.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/framework/formes_etats_test_support.h"
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include "platform/testing/school_valeurs_longues.h"
#include "reports/framework/textes_coupes_test_support.h"
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

// gtest calls this overload when a comparison of Money fails, so the message shows the amount as
// text.
static void PrintTo(const Money& m, std::ostream* os) { *os << m.toString().toStdString(); }

namespace {
// Base of the scholarship form tests. Each test gets the scholarship school in its own `db`, and
// the models are started before the test body builds a form.
class EtatsBoursesQuotientFormsTest : public FormesEtatsTest {
protected:
  void SetUp() override {
    FormesEtatsTest::SetUp();
    // The rows go in after the base has run, because `db` is dereferenced here, and before the
    // models start, so that anything they read at start is already stored.
    Ecole::Bourses::Ajouter(*db);
    demarrerModeles();
  }
  // As a member it is constructed before SetUp and destroyed after TearDown, so it covers the data
  // loading, the forms and the comparisons of printed text.
  LocaleScope locale;
};
}  // namespace

// Checks the reminders form twice over: its printed template against the stored one, then its two
// quarter totals against a sum worked out again from its own lines.
TEST_F(EtatsBoursesQuotientFormsTest, RemindersWithTheirQuarterTotals) {
  SkinProgramme skin;
  // Written before the form is built, so that the form finds the option set whenever it reads it.
  exec(S("update MODULE_OPTIONS set BOURSESRAPPELAUTOT1 = 1"));
  TFEtatBoursesRappel f;
  montrer(f, "etat_bourses_rappel.png");
  bool vu = false;
  // The form hands its report to this callback. The flag shows that the click got as far as a
  // report, as the checks inside would otherwise be skipped in silence.
  f.MontrerEtat = [&](Report& e) {
    vu = true;
    VerifierModele(e.prepare(), QString::fromUtf8(FixtureDe(e)), S(VARNOKE_REPORT_TEMPLATES), S("Bourses/Rappel"));
  };
  // Local to this test and hiding the fixture's `ui`, which other tests use. The texts recorded
  // during the click become the failure message when no report arrives.
  RecordingUserInteraction ui;
  f.Visualiser->click();
  ASSERT_TRUE(vu) << ui.texts().join(S("|")).toStdString();
  Money t1, t2;
  // The lines stay readable after the preview. Each amount goes to the total of its `trimestre`,
  // which must be 1 or 2; any other value fails the check and would also fall into the second
  // total.
  for (f.Lignes.First(); !f.Lignes.Eof(); f.Lignes.Next()) {
    const int q = f.Lignes.FieldByName(S("trimestre")).AsInteger();
    EXPECT_TRUE(q == 1 || q == 2);
    (q == 1 ? t1 : t2) += f.Lignes.FieldByName(S("montant")).AsMoney();
  }
  EXPECT_EQ(f.TotalT1, t1);
  EXPECT_EQ(f.TotalT2, t2);
}

// One window is clicked twice. The first click gives a report and the second only a message, so
// the form has to remember between clicks that it has already shown one.
TEST_F(EtatsBoursesQuotientFormsTest, CollegeAidsShownOnceAWindow) {
  SkinProgramme skin;
  TFEtatQuotientAidesCollege f;
  montrer(f, "etat_qf_aides_college.png");
  bool vu = false;
  f.MontrerEtat = [&](Report& e) {
    vu = true;
    VerifierModele(e.prepare(), QString::fromUtf8(FixtureDe(e)), S(VARNOKE_REPORT_TEMPLATES), S("General/QF_Aides_college"));
    // The literal has two spaces before the colon and one after it, and the match is exact, so a
    // change of spacing in the form's selection text fails here.
    EXPECT_TRUE(e.variable(S("Selections")).toString().contains(S("tarif de base  : "))) << e.variable(S("Selections")).toString().toStdString();
  };
  f.Visualiser->click();
  EXPECT_TRUE(vu);
  // Created after the first click, so it holds only what the second one says. The flag is reset
  // for the same reason: a true value left from the first report would hide the refusal.
  RecordingUserInteraction ui;
  vu = false;
  f.Visualiser->click();
  EXPECT_FALSE(vu);
  EXPECT_TRUE(ui.texts().join(S("|")).contains(AidesCollege::MessageSecondClic)) << ui.texts().join(S("|")).toStdString();
}

namespace {
// The lines of an opened dataset: the fields named, joined by "|".
QStringList lignes(DataSet& ds, std::initializer_list<const char*> champs) {
  // Rows come out in the dataset's own order, and a null field gives an empty piece, as in
  // "23001|5|200|" for a line without a reminder. Callers for whom the order does not matter sort
  // the result themselves. The dataset is left at its end.
  QStringList l;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    QStringList v;
    for (const char* c : champs) v << ds.FieldByName(QString::fromLatin1(c)).AsString();
    l << v.join(QLatin1Char('|'));
  }
  return l;
}

// Adds the rows of the list reports on top of the scholarship school. They are inserted once the
// parent's SetUp is complete, so after the models have started.
class EtatsBoursesListesFormsTest : public EtatsBoursesQuotientFormsTest {
protected:
  void SetUp() override {
    EtatsBoursesQuotientFormsTest::SetUp();
    Ecole::BoursesListesEtats::Ajouter(*db);
  }
};

// Derives from the common base and not from the scholarship fixture, so its tests see the
// family-quotient school without the scholarship rows. The order is the same: base, rows, models.
class EtatsQuotientFamilialFormsTest : public FormesEtatsTest {
protected:
  void SetUp() override {
    FormesEtatsTest::SetUp();
    Ecole::QuotientAide::Ajouter(*db);
    demarrerModeles();
  }
  LocaleScope locale;
};
}  // namespace

// Runs one form class in its kind mode and its deductions mode, and checks the title, the visible
// tabs and the resulting lines for each.
TEST_F(EtatsBoursesListesFormsTest, KindListsWithTheirRemindersAndEarlierQuartersDeductions) {
  SkinProgramme skin;
  // As the menu sets them: the kind's code or the deductions' mode, as text.
  struct Cas {
    // A null `png` means that no screenshot is taken for the case.
    const char *propriete, *valeur, *titre, *png;
    QStringList attendu;  // BADGE|TYPE_BOURSE|MONTANT|rappel_trimestre
  };
  // For kind 5 a plain line carries type 5 and no label, a first-quarter reminder 1105 and a
  // second-quarter one 1205, so holder 23001 has two lines. Deduction lines carry type 0. Expected
  // rows are written in text order because the actual ones are sorted before the comparison; the
  // badge read from the database must therefore sort after 1612501.
  const QList<Cas> cas = {
      {"Liste", "5", "Prime d'entrée", "etat_bourses_liste_entree.png",
       {S("23001|1105|120|Rappel T1"), S("23001|5|200|"), S("23002|1205|80|Rappel T2"), S("23005|5|120|")}},
      {"Liste", "7", "Prime d'internat", nullptr, {S("23002|7|135|")}},
      {"Mode", "deductionsTrimestresPrecedents", "Déduction bourses trimestres précédents", "etat_bourses_liste_deductions.png",
       {S("1612501|0|14|"),
        scalar(S("select BADGE from INDIVIDU where ID = ?"), {Ecole::Bourses::Boursier::Aides}).toString() + S("|0|25|")}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.valeur);
    // A new form for each case, because the property has to be set before the form is shown: the
    // title and the tabs are checked straight after the opening, before any click.
    TFEtatBoursesListeType f;
    // Qt converts the text "5" to the int property `Liste`, while `Mode` takes the text as it is.
    f.setProperty(c.propriete, S(c.valeur));
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QApplication::processEvents();
    EXPECT_EQ(f.windowTitle(), S(c.titre));
    // The entry-bonus tab belongs to kind 5 alone, and the quarters tab to the deductions mode
    // alone. Kind 7 therefore shows neither.
    EXPECT_EQ(f.PageControl->isTabVisible(f.PageControl->indexOf(f.PageEntree)), S(c.valeur) == S("5"));
    EXPECT_EQ(f.PageControl->isTabVisible(f.PageControl->indexOf(f.PageTrimestres)), f.DeductionTrimestres);
    if (c.png) ASSERT_TRUE(SaveScreenshot(f, S(c.png)));
    bool vu = false;
    f.MontrerEtat = [&](Report& e) {
      vu = true;
      EXPECT_EQ(e.variable(S("deduction")).toBool(), f.DeductionTrimestres);
      // Only the entry-bonus case is compared with the stored template; the other cases check the
      // `deduction` variable and the lines.
      if (S(c.valeur) == S("5"))
        VerifierModele(e.prepare(), QString::fromUtf8(FixtureDe(e)), S(VARNOKE_REPORT_TEMPLATES), S("Bourses/Liste"));
    };
    f.Visualiser->click();
    ASSERT_TRUE(vu);
    // Read after the click, so the form must leave its dataset open once the report has been
    // handed over.
    QStringList l = lignes(f.dataSDS, {"BADGE", "TYPE_BOURSE", "MONTANT", "rappel_trimestre"});
    l.sort();
    EXPECT_EQ(l, c.attendu);
  }
}

// The entry-bonus list restricted to classes: each line by the class of its
// holder's division (2NDE PRO is a seconde, 1ERE B a première), reminders
// with their bonus; unticking a class leaves the others' lines.
TEST_F(EtatsBoursesListesFormsTest, EntryBonusListRestrictedToClasses) {
  struct Cas {
    QStringList coches;
    QStringList attendu;  // BADGE|TYPE_BOURSE|BOURSE
  };
  // Shared by the two cases that tick the seconde class, so that both expect exactly the same
  // three lines. The reminders 1105 and 1205 follow the class of their holder.
  const QStringList seconde = {S("23001|1105|Prime entrée seconde"), S("23001|5|Prime entrée seconde"),
                               S("23002|1205|Prime entrée seconde")};
  // With all three classes ticked there are four lines: three of seconde and one of première.
  // Without seconde only 23005 is left, and terminale alone gives an empty list, since no holder
  // is in that class.
  const QList<Cas> cas = {
      {{S("Prime entrée seconde"), S("Prime entrée première"), S("Prime entrée terminale")},
       seconde + QStringList{S("23005|5|Prime entrée première")}},
      {{S("Prime entrée première"), S("Prime entrée terminale")}, {S("23005|5|Prime entrée première")}},
      {{S("Prime entrée seconde")}, seconde},
      {{S("Prime entrée terminale")}, {}},
  };
  TFEtatBoursesListeType f;
  f.SetTypeBourse(5);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // Takes the report and does nothing with it, as this test looks only at the dataset.
  f.MontrerEtat = [](Report&) {};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.coches.join(S(", ")).toStdString());
    // The same form serves every case, so the ticks of the previous one are cleared first. The
    // captions themselves serve as the IDs, joined by commas.
    f.ListBoxEntree->UnCheckAll();
    f.ListBoxEntree->SetCheckedIDs(c.coches.join(S(",")));
    f.Visualiser->click();
    QStringList l = lignes(f.dataSDS, {"BADGE", "TYPE_BOURSE", "BOURSE"});
    l.sort();
    EXPECT_EQ(l, c.attendu);
  }
}

// Whether labels appear is decided for the whole list and not line by line.
TEST_F(EtatsBoursesListesFormsTest, ReminderLabelsOnlyWhenSomeoneHasFirstQuarterReminders) {
  // Only the first-quarter reminders are cleared. The second-quarter ones keep their amounts, so
  // the test shows that the labels depend on the first quarter alone.
  exec(S("update BOURSE_INDIV set RAPPEL_T1 = 0"));
  TFEtatBoursesListeType f;
  f.SetTypeBourse(5);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // Checked before the click: the flag is already settled by the time the form has opened.
  EXPECT_FALSE(f.AvecRappels);
  f.MontrerEtat = [](Report&) {};
  f.Visualiser->click();
  // Every line must have an empty label, a second-quarter reminder included.
  for (const QString& l : lignes(f.dataSDS, {"rappel_trimestre"})) EXPECT_EQ(l, QString());
}

TEST_F(EtatsBoursesListesFormsTest, ProrationsLeaveOutFullQuartersAndZeroAmounts) {
  SkinProgramme skin;
  TFEtatBoursesProratisation f;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  QApplication::processEvents();
  ASSERT_TRUE(SaveScreenshot(f, S("etat_bourses_proratisation.png")));
  // Gross and prorated amounts stand side by side: 45 days out of a full quarter of 90 turn 270
  // into 270 × 45 / 90 = 135. A line stored without its base shows the same amount twice, as in
  // 105|105.
  struct Cas {
    int type;
    const char* titre;
    QStringList attendu;  // BADGE|JOURS|MONTANTBRUT|MONTANT, with the row's "Designation_Bourse"
  };
  // The boarding bonus of 45 days prorated from 270.00; the merit bonus of
  // 90 days is left out. The national line of 60 days of the school's
  // SUPPRIME Théo, stored without its base: its amount; the national line at
  // zero is left out.
  for (const Cas& c : {Cas{1, "Proratisation des primes", {S("23002|45|270|135|Prime d'internat")}},
                       Cas{0, "Proratisation des bourses nationales", {S("4400|60|105|105|3 parts")}}}) {
    // The radio index is the case's type: 1 for the bonuses, 0 for the national scholarships. The
    // report's `primes` variable must agree with it.
    f.RadioType->SetItemIndex(c.type);
    QStringList vus;
    f.MontrerEtat = [&](Report& e) {
      EXPECT_EQ(e.variable(S("Title")).toString(), S(c.titre));
      EXPECT_EQ(e.variable(S("primes")).toBool(), c.type == 1);
      // The rows are read inside the callback because `Designation_Bourse` is a variable of the
      // report that follows the dataset's current row, so it has to be asked for while the cursor
      // stands on each one.
      for (f.dataSDS.First(); !f.dataSDS.Eof(); f.dataSDS.Next())
        vus << f.dataSDS.FieldByName(S("BADGE")).AsString() + S("|") + f.dataSDS.FieldByName(S("JOURS")).AsString() + S("|") +
                   f.dataSDS.FieldByName(S("MONTANTBRUT")).AsString() + S("|") + f.dataSDS.FieldByName(S("MONTANT")).AsString() + S("|") + e.variable(S("Designation_Bourse")).toString();
      if (c.type == 1)
        VerifierModele(e.prepare(), QString::fromUtf8(FixtureDe(e)), S(VARNOKE_REPORT_TEMPLATES), S("Bourses/proratisation"));
    };
    f.Visualiser->click();
    // No separate flag is needed here: if the callback did not run, `vus` would stay empty and
    // differ from the expected row.
    EXPECT_EQ(vus, c.attendu) << c.titre;
  }
}

// Runs the same form in its two modes. In both, the quarters of a line must add up to its total;
// in reduction mode the summary dataset must also match the lines.
TEST_F(EtatsBoursesQuotientFormsTest, QuotientAndReductionDeductionsWithTheirTotals) {
  SkinProgramme skin;
  for (bool reduction : {false, true}) {
    SCOPED_TRACE(reduction);
    // The two settings are written as opposites, and before the form is built, since the form
    // takes its mode, title and template from them.
    exec(S("update PARAM_BOURSES set USE_REDUCTION = ?, USE_QUOTIENT_BOURSE = ?"), {reduction ? 1 : 0, reduction ? 0 : 1});
    TFEtatBoursesQuotient f;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QApplication::processEvents();
    EXPECT_EQ(f.AvecReduction, reduction);
    EXPECT_EQ(f.windowTitle(), reduction ? S("Réduction bourses") : S("Quotient bourses"));
    if (reduction) ASSERT_TRUE(SaveScreenshot(f, S("etat_bourses_reduction.png")));
    else ASSERT_TRUE(SaveScreenshot(f, S("etat_bourses_quotient.png")));
    bool vu = false;
    f.MontrerEtat = [&](Report& e) {
      vu = true;
      VerifierModele(e.prepare(), QString::fromUtf8(FixtureDe(e)), S(VARNOKE_REPORT_TEMPLATES),
                     reduction ? S("Bourses/Reduction") : S("Bourses/Quotient"));
    };
    f.Visualiser->click();
    ASSERT_TRUE(vu) << ui.texts().join(S("|")).toStdString();
    Money total;
    int deduits = 0;
    QStringList individus;
    for (f.dataSDS.First(); !f.dataSDS.Eof(); f.dataSDS.Next()) {
      // Collected before the null check below, so that holders without a deduction still count as
      // listed.
      individus << f.dataSDS.FieldByName(S("INDIVIDU")).AsString();
      // A null total marks a holder with nothing deducted. Such a line enters neither the sum nor
      // the count, which keeps both comparable with the summary.
      if (f.dataSDS.FieldByName(S("mtTotal")).IsNull()) continue;
      ++deduits;
      total += f.dataSDS.FieldByName(S("mtTotal")).AsMoney();
      // Adds up the four quarter amounts, a null quarter counting as nothing, so a holder deducted
      // in two quarters only still has to match `mtTotal`.
      Money somme;
      for (const char* c : {"mt1", "mt2", "mt3", "mt4"})
        if (!f.dataSDS.FieldByName(S(c)).IsNull()) somme += f.dataSDS.FieldByName(S(c)).AsMoney();
      EXPECT_EQ(somme, f.dataSDS.FieldByName(S("mtTotal")).AsMoney());
    }
    // The quotients' holder is listed, his deductions empty without a base to deduct from.
    EXPECT_TRUE(individus.contains(QString::number(reduction ? Ecole::Bourses::Boursier::Reduction : Ecole::Bourses::Boursier::Quotient)));
    // Required in reduction mode only, where it keeps the comparison of totals below from passing
    // on zeros.
    if (reduction) EXPECT_GT(deduits, 0);
    Money totaux;
    int nombre = 0;
    for (f.ReductionCDS.First(); !f.ReductionCDS.Eof(); f.ReductionCDS.Next()) {
      totaux += f.ReductionCDS.FieldByName(S("montant")).AsMoney();
      nombre += f.ReductionCDS.FieldByName(S("nombre")).AsInteger();
    }
    // In reduction mode the summary's amounts and counts, added over its rows, equal those of the
    // lines that have a total. In quotient mode both sums must be zero.
    EXPECT_EQ(totaux, reduction ? total : Money());
    EXPECT_EQ(nombre, reduction ? deduits : 0);
  }
}

TEST_F(EtatsQuotientFamilialFormsTest, FamilyQuotientListAndItsChangesSinceADate) {
  SkinProgramme skin;
  // The change log, on the databases that keep it.
  exec(S("create table OGIL_INDIVIDU_MAJ (ID integer, INDIVIDU integer, DATE_MAJ timestamp, QF_VALEUR numeric(8,2),"
         " TYPE_JUST_QF varchar(10), QUOTIENT_FAMILIAL_ID integer, TRIMESTRE smallint, DATE_DEBUT_TICKET date,"
         " ID_OGIL_INDIVIDU integer)"));
  // The change is dated 10 January 2025 so that the two dates tried below, 1 and 11 January, fall
  // on either side of it.
  exec(S("insert into OGIL_INDIVIDU_MAJ (ID, INDIVIDU, DATE_MAJ, QF_VALEUR, TYPE_JUST_QF, QUOTIENT_FAMILIAL_ID, TRIMESTRE)"
         " values (517200, ?, '2025-01-10 09:00:00', 640, 'CAF_QF', 2, 2)"),
       {Ecole::QuotientAide::Passages});
  // Built only once the change log exists, as the group for filtering on changes must be showing
  // when the form opens.
  TFEtatGeneral_Quotient f;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  QApplication::processEvents();
  EXPECT_FALSE(f.GroupBoxModification->isHidden());
  ASSERT_TRUE(SaveScreenshot(f, S("etat_quotient_ogil.png")));
  int lues = 0;
  bool verifie = false;
  f.MontrerEtat = [&](Report& e) {
    lues = f.dataSDS.RecordCount();
    // The single equals sign is an assignment: the template is compared on the first preview only,
    // although the callback runs again on later clicks with other filters.
    if (!verifie && (verifie = true))
      VerifierModele(e.prepare(), QString::fromUtf8(FixtureDe(e)), S(VARNOKE_REPORT_TEMPLATES), S("General/quotient_ogil"));
  };
  f.Visualiser->click();
  EXPECT_GT(lues, 0) << ui.texts().join(S("|")).toStdString();
  // Without an OGIL row of the year: the individual's tranche, "ATT_JUS"'s caption.
  const QString attente = TDataModuleOGIL::Instance().GetTypeJustificatifLibelle(S("ATT_JUS"));
  bool vu = false;
  // Looks for one known individual among all the lines; the flag makes the test fail if that
  // individual is not listed, as the checks inside would then never run.
  for (f.dataSDS.First(); !f.dataSDS.Eof(); f.dataSDS.Next())
    if (f.dataSDS.FieldByName(S("INDIVIDU")).AsInteger() == Ecole::QuotientAide::TicketHaut) {
      vu = true;
      EXPECT_EQ(f.dataSDS.FieldByName(S("justificatif")).AsString(), attente);
      EXPECT_EQ(f.dataSDS.FieldByName(S("QFID")).AsInteger(), 4);
    }
  EXPECT_TRUE(vu);
  // Changes since a date: the current line and the change; after every change, nothing.
  struct Cas {
    QDate depuis;
    QStringList attendu;  // IS_MAJ|QFID
  };
  // From 1 January the change of the 10th is in range and gives two lines, both with quotient 2.
  // From 11 January nothing is left: the current line is not listed without a change. The rows are
  // compared unsorted, so their order counts too.
  for (const Cas& c : {Cas{QDate(2025, 1, 1), {S("-1|2"), S("0|2")}}, Cas{QDate(2025, 1, 11), {}}}) {
    // Ticking the box also hides the radio group. On the second pass the box is already ticked, so
    // nothing toggles and only the date changes.
    f.CheckBoxModification->setChecked(true);
    EXPECT_FALSE(f.RadioGroup->isVisible());
    f.Edit_OGIL_INDIVIDU_MAJ_dateMAJ->SetDate(DateTime::fromQDate(c.depuis));
    f.Visualiser->click();
    EXPECT_EQ(lignes(f.dataSDS, {"IS_MAJ", "QFID"}), c.attendu) << c.depuis.toString(Qt::ISODate).toStdString();
  }
  // The justification list keeps the lines whose caption it has checked.
  f.CheckBoxModification->setChecked(false);
  f.Listbox6->UnCheckAll();
  f.Listbox6->SetCheckedIDs(attente);
  f.Visualiser->click();
  const QStringList justificatifs = lignes(f.dataSDS, {"justificatif"});
  EXPECT_FALSE(justificatifs.isEmpty());
  // The filter keeps the rows containing the caption, so equal sizes mean that every row has it.
  // The check for an empty list just above keeps 0 = 0 from passing.
  EXPECT_EQ(justificatifs.filter(attente).size(), justificatifs.size());
}

TEST_F(EtatsQuotientFamilialFormsTest, AidsByFamilyQuotientWithTheirTranchesTotals) {
  SkinProgramme skin;
  TFEtatGeneralAidesAttribueesQF f;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  QApplication::processEvents();
  ASSERT_TRUE(SaveScreenshot(f, S("etat_aides_attribuees_qf.png")));
  // Set after the form is shown, so that nothing done while opening replaces them. The range runs
  // from 1 September 2024 to 31 August 2025, both ends given explicitly.
  f.DatePanel->EditDebut()->SetDate(DateTime::fromDate(2024, 9, 1));
  f.DatePanel->EditFin()->SetDate(DateTime::fromDate(2025, 8, 31));
  // The flag sits on the shared data module and is read at the click, so one form serves both
  // passes. The totals band must exist either way, but its heading may be printed only when the
  // flag is true. The figures checked further down come from the second pass.
  for (bool tarification : {true, false}) {
    DM()->UtiliserQuotientFamilial = tarification;
    bool vu = false;
    f.MontrerEtat = [&](Report& e) {
      vu = true;
      Band* b = e.findBand(S("BandTotauxParTranche"));
      // Inside a lambda a fatal gtest assertion leaves only the lambda, so the test body goes on;
      // here it protects the rest of the callback from a missing band.
      ASSERT_NE(b, nullptr);
      if (tarification)
        VerifierModele(e.prepare(), QString::fromUtf8(FixtureDe(e)), S(VARNOKE_REPORT_TEMPLATES), S("General/AidesAttribueesQF"));
      else
        EXPECT_FALSE(e.prepare().texts(1).join(S("\n")).contains(S("Totaux par tranche")));
    };
    f.Visualiser->click();
    ASSERT_TRUE(vu);
  }
  // Only the passages with an aid count; each line adds to its tranche's row, a tranche without row to none.
  QList<int> tranches;
  Money totaux;
  int nombre = 0;
  // Keeps the tranche ids along with the sums, because the lines below are matched against them.
  for (f.DataCDSTotauxTranches.First(); !f.DataCDSTotauxTranches.Eof(); f.DataCDSTotauxTranches.Next()) {
    tranches << f.DataCDSTotauxTranches.FieldByName(S("id")).AsInteger();
    totaux += f.DataCDSTotauxTranches.FieldByName(S("aide")).AsMoney();
    nombre += f.DataCDSTotauxTranches.FieldByName(S("nombre")).AsInteger();
  }
  Money aides;
  int repas = 0, lignesTotal = 0;
  for (f.dataSDS.First(); !f.dataSDS.Eof(); f.dataSDS.Next()) {
    ++lignesTotal;
    EXPECT_GT(f.dataSDS.FieldByName(S("aideMt")).AsMoney(), Money());
    // Lines without a quotient, or whose tranche has no row in the summary, are skipped: they are
    // part of the list but of no tranche total. The null test comes first, so that a null is never
    // compared as a number.
    if (f.dataSDS.FieldByName(S("QF")).IsNull() || !tranches.contains(f.dataSDS.FieldByName(S("QF")).AsInteger())) continue;
    aides += f.dataSDS.FieldByName(S("aideMt")).AsMoney();
    repas += f.dataSDS.FieldByName(S("nombre")).AsInteger();
  }
  EXPECT_GT(lignesTotal, 0);
  // Asks for at least three meals in the known tranches, so that the two equalities below compare
  // real figures.
  EXPECT_GE(repas, 3);
  EXPECT_EQ(totaux, aides);
  EXPECT_EQ(nombre, repas);
}

// Opens each form through the window registry, by its registered class name, as the menu does,
// instead of constructing it directly.
TEST_F(EtatsBoursesQuotientFormsTest, TheRegistryOpensTheFormsWithTheMenuValues) {
  EnregistrerFenetresBoursesQuotient();
  // The menu's class names, values and the form made for them.
  struct Cas {
    const char *classe, *propriete, *valeur, *forme;
  };
  // The registered name and the C++ class differ for "TFEtatBoursesListe", which must give a
  // TFEtatBoursesListeType; for the others the two are the same.
  for (const Cas& c : {Cas{"TFEtatBoursesListe", "Liste", "3", "TFEtatBoursesListeType"},
                       Cas{"TFEtatBoursesListe", "Mode", "deductionsTrimestresPrecedents", "TFEtatBoursesListeType"},
                       Cas{"TFEtatBoursesProratisation", nullptr, nullptr, "TFEtatBoursesProratisation"},
                       Cas{"TFEtatBoursesQuotient", nullptr, nullptr, "TFEtatBoursesQuotient"},
                       Cas{"TFEtatGeneral_Quotient", nullptr, nullptr, "TFEtatGeneral_Quotient"},
                       Cas{"TFEtatGeneralAidesAttribueesQF", nullptr, nullptr, "TFEtatGeneralAidesAttribueesQF"},
                       Cas{"TFEtatQuotientAidesCollege", nullptr, nullptr, "TFEtatQuotientAidesCollege"},
                       Cas{"TFEtatBoursesRappel", nullptr, nullptr, "TFEtatBoursesRappel"}}) {
    const FabriqueFenetre* fab = TrouverClasseFenetre(S(c.classe));
    ASSERT_NE(fab, nullptr) << c.classe;
    EXPECT_EQ(fab->Genre, GenreFenetre::Dialogue);
    // The test owns the window made by the factory and destroys it at the end of each pass.
    std::unique_ptr<QWidget> w(fab->Creer(0, -1));
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->metaObject()->className(), c.forme);
    if (c.propriete) {
      EXPECT_TRUE(w->setProperty(c.propriete, S(c.valeur))) << c.propriete;  // as the menu sets it, as text
      auto* l = qobject_cast<TFEtatBoursesListeType*>(w.get());
      ASSERT_NE(l, nullptr);
      // Setting `Liste` to "3" gives type 3 and leaves the deductions mode off. Setting `Mode`
      // turns that on and leaves the type at 0.
      EXPECT_EQ(l->TypeBourse(), S(c.propriete) == S("Liste") ? 3 : 0);
      EXPECT_EQ(l->DeductionTrimestres, S(c.propriete) == S("Mode"));
    }
  }
  // The registry outlives the test, so the classes are removed again for the tests that follow.
  OublierClassesFenetres();
}

// The school of the longest values (names, designations and regimes as long
// as their columns allow, amounts at their largest): the scholarship lists,
// the prorations and the quotient deductions print every value whole.
TEST_F(EtatsBoursesListesFormsTest, TheLongestValuesArePrintedWhole) {
  // Applied over the rows the fixture has already loaded, and before any form is opened.
  Ecole::ValeursLongues::Remplir(*db);
  SkinProgramme skin;
  int vus = 0;
  // One callback shared by every form below. It counts the previews and looks for cut texts in
  // each, after making sure that some text was read, as a blank report would have nothing cut.
  const auto lire = [&](Report& e) {
    ++vus;
    const TextesLus lus = TextesCoupes(e.prepare());
    EXPECT_GT(lus.lus, 0) << "no row printed";
    EXPECT_EQ(CoupesHorsMontants(lus), QStringList());  // amounts of eight digits apart
  };
  for (const char* liste : {"3", "5"}) {
    SCOPED_TRACE(liste);
    TFEtatBoursesListeType f;
    f.setProperty("Liste", S(liste));
    FormesEtatsTest::montrer(f);
    f.MontrerEtat = lire;
    f.Visualiser->click();
  }
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    TFEtatBoursesProratisation f;
    FormesEtatsTest::montrer(f);
    f.RadioType->SetItemIndex(type);
    f.MontrerEtat = lire;
    f.Visualiser->click();
  }
  {
    TFEtatBoursesQuotient f;
    FormesEtatsTest::montrer(f);
    f.MontrerEtat = lire;
    f.Visualiser->click();
  }
  // The clicks above can give five previews: two lists, two prorations and one quotient report. At
  // least four must arrive.
  EXPECT_GE(vus, 4);
}
