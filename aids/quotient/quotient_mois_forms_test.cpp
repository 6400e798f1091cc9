// The family-quotient windows on the school with the monthly block: the
// tranches form (ordinary, collège, OGIL), the monthly frame and its list,
// the two report forms (rows, sorts, the template's golden text with and
// without detail) and the monthly amounts of the individual's file, with a
// picture of each.
#include "aids/quotient/etats_quotient_forms.h"
#include "aids/quotient/qf_mois_individu_frame.h"
#include "aids/quotient/quotient_familiale_form.h"
#include "aids/quotient/tranches_quotient.h"
#include "aids/quotient_familial_params.h"
#include "app/session/droits_actions.h"
#include "app/session/login_consultation_test_support.h"
#include "app/window_classes.h"
#include "foundation/common/montant_saisi.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/user_interaction.h"
#include "platform/data/field.h"
#include "platform/report/report.h"
#include "platform/report/report_renderer.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/school_droits.h"
#include "platform/testing/school_quotient_mois.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/framework/formes_etats_test_support.h"
#include "reports/frame_list_box_division.h"
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>
#include <cstring>
#include <QtGui/QKeyEvent>
#include <gtest/gtest.h>

namespace {
namespace QM = Ecole::QuotientMois;
// The folder comes from a macro set when the test is built. It holds the expected text of the
// report without detail, while the one with detail is looked up under kModeles.
const QString kTestdata = QStringLiteral(VARNOKE_AIDS_TESTDATA);

// Each test gets its own school base with the monthly block added. Derived fixtures change
// settings through preparer(), not in the test body, because the forms and TQuotientfamilialParams
// are set up before the body runs.
class FormesQuotientTest : public FormesEtatsTest {
protected:
  // The order counts: the block's rows go in first, then preparer() may alter them, then the forms
  // start, and the parameters object is recreated last. A setting changed in preparer() is
  // therefore already in the base when Recreer runs.
  void SetUp() override {
    FormesEtatsTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function but not from this one.
    // Without this test the next line would go on to use db after a failed start.
    if (HasFatalFailure()) return;
    QM::Ajouter(*db);
    preparer();
    demarrerFormes();
    creer();
    TQuotientfamilialParams::Recreer(nullptr, nullptr);
  }
  // The reverse of SetUp: the parameters object, created last, is released first, before the base
  // class takes down what was set up under it.
  void TearDown() override {
    TQuotientfamilialParams::Liberer();
    FormesEtatsTest::TearDown();
  }
  // Hook called by SetUp between the block's insertion and the start of the forms. It does nothing
  // by default, so the block keeps its own settings.
  virtual void preparer() {}
  // Walks the whole dataset and returns its IDs in the dataset's order, so a comparison checks the
  // sort as well as the content. The cast is needed because reading moves the cursor, which is
  // left at the end: a caller that needs a current row has to locate it again.
  static QStringList ids(const DataSet& ds) {
    QStringList l;
    auto& d = const_cast<DataSet&>(ds);
    for (d.First(); !d.Eof(); d.Next()) l << d.FieldByName(U("ID")).AsString();
    return l;
  }
  // As a member of the fixture it is built before SetUp and destroyed after TearDown, so it covers
  // the whole life of the forms a test shows.
  SkinProgramme skin;
};

// ------------------------------------------------------------ the tranches form

TEST_F(FormesQuotientTest, OrdinaryAndCollegeFormsEditTheirOwnRows) {
  struct Cas {
    bool college;
    const char* titre;
    QStringList tranches;
    const char* base;
    const char* png;
  };
  // The ordinary form lists its base, row 0, among its tranches; the collège form has the single
  // row 100, which is both its tranche and its base. That is why the expected PrixBase ID is 100
  // or 0 and the base amounts differ, 3,10 against 3,40.
  const QList<Cas> cas{{false, "Quotient familial", {U("0"), U("1"), U("2"), U("3"), U("4"), U("10")}, "3,40",
                        "quotient_familial_form.png"},
                       {true, "Quotient familial collège", {U("100")}, "3,10", "quotient_familial_college_form.png"}};
  for (const Cas& c : cas) {
    TQuotientFamilialeForm f(nullptr, c.college);
    montrer(f);
    EXPECT_EQ(f.windowTitle(), U(c.titre));
    EXPECT_EQ(ids(f.Donnees().Tranches), c.tranches);
    EXPECT_EQ(f.Donnees().PrixBase.FieldByName(U("ID")).AsInteger(), c.college ? 100 : 0);
    EXPECT_EQ(f.DBEditTarifBase->text(), U(c.base));
    // isVisibleTo asks whether the panel would show when the form does, so the answer does not
    // depend on the window being on screen. For the collège the edit still holds 3,10 although its
    // panel is hidden.
    EXPECT_EQ(f.PanelTarifBase->isVisibleTo(&f), !c.college);
    EXPECT_EQ(f.PanelAidedesignation->isVisibleTo(&f), !c.college);
    EXPECT_TRUE(f.ButtonQuotientMoisShow->isVisibleTo(&f)) << "monthly mode";
    EXPECT_TRUE(f.PanelTop->isVisibleTo(&f));
    EXPECT_TRUE(SaveScreenshot(f, U(c.png)));
    // The call goes through QDialog, where reject is public. As reject is virtual, closing code
    // the form puts in an override still runs.
    static_cast<QDialog&>(f).reject();
  }
}

TEST_F(FormesQuotientTest, ValidatingStoresTheGridTheBaseAndTheAidDesignation) {
  // Must precede the form: the default designation is written back while the form opens, and the
  // first check below reads it in the base before anything is validated.
  exec(U("update QUOTIENT_FAMILIAL set DESIGNATION = null where ID = 3 and ANNEE = 2024"));
  TQuotientFamilialeForm f;
  montrer(f);
  // The tranche without designation is shown, and stored, under its default name.
  EXPECT_EQ(scalar(U("select DESIGNATION from QUOTIENT_FAMILIAL where ID = 3 and ANNEE = 2024")).toString(), U("C"));
  // A reference to the form's own rows, not a copy: what is posted here is what the validation
  // will find.
  TZylClientDataSet& t = f.Donnees().Tranches;
  ASSERT_TRUE(t.Locate(U("ID"), 2));
  t.Edit();
  t.FieldByName(U("MONTANT")).SetAsMoney(Money::fromString(u"1.95"));
  t.Post();
  // The base tariff is not edited through the tranche rows but in its own field. Typed as 3,60, it
  // ends in row 0 of 2024 as 3.60.
  f.DBEditTarifBase->setText(U("3,60"));
  f.DBEdit_QF_AIDE_DESIGNATION->setText(U("Aide QF mois"));
  // One click stores three things in two tables: the tranche rows and the base amount in
  // QUOTIENT_FAMILIAL, the aid's designation in PARAM_APPLI.
  f.valider->click();
  EXPECT_EQ(scalar(U("select MONTANT from QUOTIENT_FAMILIAL where ID = 2 and ANNEE = 2024")).value<Money>(),
            Money::fromString(u"1.95"));
  EXPECT_EQ(scalar(U("select MONTANT from QUOTIENT_FAMILIAL where ID = 0 and ANNEE = 2024")).value<Money>(),
            Money::fromString(u"3.60"));
  EXPECT_EQ(scalar(U("select QF_AIDE_DESIGNATION from PARAM_APPLI")).toString(), U("Aide QF mois"));
}

// The family-quotient aid's designation typed longer than
// PARAM_APPLI.QF_AIDE_DESIGNATION keeps (100 characters): the edit takes no
// more, and what it shows is what the validation stores.
TEST_F(FormesQuotientTest, ALongAidDesignationTypedIsTheOneStored) {
  TQuotientFamilialeForm f;
  montrer(f);
  const QString tape = U("Aide à la restauration selon le quotient familial – Conseil départemental de l'Hérault, ") +
                       U("année scolaire 2024-2025");
  // Guards the test itself: with a text of 100 characters or fewer nothing would be cut and the
  // checks below would prove nothing.
  ASSERT_GT(tape.size(), 100);
  // With everything selected, the first key replaces the designation already there, so the final
  // text is made of the typed characters alone.
  f.DBEdit_QF_AIDE_DESIGNATION->selectAll();
  // The text goes in one key press at a time, as from a keyboard. The unknown key code leaves the
  // event's text as the thing to insert, and sendEvent handles each event before returning, so an
  // event on the stack is enough.
  for (const QChar c : tape) {
    QKeyEvent touche(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(f.DBEdit_QF_AIDE_DESIGNATION, &touche);
  }
  // The limit keeps the head of the text: characters from the 101st on are ignored, not swapped
  // for earlier ones.
  EXPECT_EQ(f.DBEdit_QF_AIDE_DESIGNATION->text(), tape.left(100));
  f.valider->click();
  EXPECT_EQ(scalar(U("select QF_AIDE_DESIGNATION from PARAM_APPLI")).toString(), f.DBEdit_QF_AIDE_DESIGNATION->text());
}

// Amounts typed in the tranche grid's cells, through the cell's own editor:
// each one is read as every amount typed is (MontantSaisi), to the cent;
// what the cell shows, read back, is what the validation stores, the
// quotient bound included (an individual's quotient is compared with the
// bound stored, so a bound shown rounded to the unit put him in another
// tranche than the one read on the screen). A text that is no amount is
// refused on its cell and the tranche keeps its value.
TEST_F(FormesQuotientTest, AmountsTypedInTheGridAreShownAndStoredToTheCent) {
  // The same column goes by two names: titre is the header used to find it in the grid, colonne
  // the field used to read it back from the base.
  struct Cas {
    const char* titre;
    const char* colonne;
    const char* tape;
    bool refuse;
  };
  // The inputs cover a third decimal (1,255), a very large amount, one below a cent (0,005),
  // quotient bounds with decimals, and a text with a stray letter. Expected amounts are not
  // written here: they come from MontantSaisi, so the grid is held to the same reading as the
  // other entry fields.
  const QList<Cas> cas{{"Forfait", "MONTANT", "1,255", false},
                       {"Ticket", "MONTANT_TICKET", "2,345", false},
                       {"Forfait", "MONTANT", "9999999999999,994", false},
                       {"Ticket", "MONTANT_TICKET", "0,005", false},
                       {"Valeur QF", "VALEUR_QF", "700,555", false},
                       {"Valeur QF", "VALEUR_QF", "700,5", false},
                       {"Forfait", "MONTANT", "1,2x", true}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.colonne) + " " + c.tape);
    TQuotientFamilialeForm f;
    montrer(f);
    auto* grille = f.findChild<QTableView*>(U("DBCtrlGrid1"));
    ASSERT_NE(grille, nullptr);
    // The column is found by its header and the row by its ID, so the test survives a change in
    // the order of either. Both start at -1 and are asserted before use, as a wrong header would
    // otherwise give an invalid index.
    QAbstractItemModel* m = grille->model();
    int colonne = -1, ligne = -1;
    for (int i = 0; i < m->columnCount(); ++i)
      if (m->headerData(i, Qt::Horizontal).toString() == U(c.titre)) colonne = i;
    TZylClientDataSet& t = f.Donnees().Tranches;
    for (int r = 0; r < m->rowCount(); ++r) {
      // Record numbers start at 1 and model rows at 0, hence r + 1. The loop leaves the dataset on
      // its last record; setCurrentIndex below picks the wanted cell afterwards.
      t.SetRecNo(r + 1);
      if (t.FieldByName(U("ID")).AsInteger() == 2) ligne = r;
    }
    ASSERT_GE(colonne, 0);
    ASSERT_GE(ligne, 0);
    const QString requete = U("select ") + U(c.colonne) + U(" from QUOTIENT_FAMILIAL where ID = 2 and ANNEE = 2024");
    // Read before typing, because this is the value a refused text must leave in place, both in
    // the cell and in the base.
    const Money avant = scalar(requete).value<Money>();
    const QModelIndex cellule = m->index(ligne, colonne);
    grille->setCurrentIndex(cellule);
    grille->edit(cellule);
    // Qt item views create cell editors as children of the viewport, and edit() has just opened
    // one, so the line edit found there is the cell's.
    auto* editeur = grille->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editeur, nullptr);
    editeur->setText(U(c.tape));
    // Leaving the cell commits what it holds, as a click elsewhere does; the
    // program's event loop says the refusal once the commit is over (here it
    // reaches the test).
    QString refus;
    try {
      // commitData is a protected slot of the view, so it is called by name through the
      // meta-object. On the same thread the call is direct: the commit is over when processEvents
      // delivers the refusal posted by it.
      QMetaObject::invokeMethod(grille, "commitData", Q_ARG(QWidget*, editeur));
      QCoreApplication::processEvents();
    } catch (const std::exception& e) {
      refus = MessageException(e);
    }
    // One check serves both outcomes: an accepted amount leaves refus empty, while 1,2x must give
    // the message followed by the text exactly as typed.
    EXPECT_EQ(refus, c.refuse ? U("Montant invalide : ") + U(c.tape) : QString());
    const Money attendu = c.refuse ? avant : MontantSaisi(U(c.tape));
    const QString montre = m->data(cellule, Qt::DisplayRole).toString();
    // The cell's text is read back as an amount rather than compared as text, which leaves the
    // display format free as long as no cent is lost.
    EXPECT_EQ(MontantSaisi(montre).toString(), attendu.toString()) << "shown: " << montre.toStdString();
    // The click is made after a refusal too: validating then must store the old amount, not a
    // partly read one.
    f.valider->click();
    EXPECT_EQ(scalar(requete).value<Money>().toString(), attendu.toString()) << "stored";
    // Puts row 2 back to its starting values. Otherwise the 9999999999999,994 typed in the third
    // case would still be in MONTANT when the last case opens its form.
    exec(U("update QUOTIENT_FAMILIAL set MONTANT = 1.80, MONTANT_TICKET = 2.00, VALEUR_QF = 700 where ID = 2 and"
           " ANNEE = 2024"));
  }
}

TEST_F(FormesQuotientTest, ClosingWithoutValidatingDropsTheRows) {
  TQuotientFamilialeForm f;
  montrer(f);
  TZylClientDataSet& t = f.Donnees().Tranches;
  ASSERT_TRUE(t.Locate(U("ID"), 2));
  t.Edit();
  // Post changes the form's rows but not the base. The same edit followed by a click on valider
  // would be stored; closing by reject must leave the 1.80 the base held.
  t.FieldByName(U("MONTANT")).SetAsMoney(Money::fromString(u"9.99"));
  t.Post();
  static_cast<QDialog&>(f).reject();
  EXPECT_EQ(scalar(U("select MONTANT from QUOTIENT_FAMILIAL where ID = 2 and ANNEE = 2024")).value<Money>(),
            Money::fromString(u"1.80"));
}

TEST_F(FormesQuotientTest, TheCopyOntoTheNextYearUpdatesAndInserts) {
  // Row 2 is put in 2025 beforehand so that the copy meets an existing row. Its name ANCIEN and
  // its 9.00 amounts appear nowhere in 2024, so any leftover would show in the result.
  exec(U("insert into QUOTIENT_FAMILIAL (ID, DESIGNATION, MONTANT, ANNEE, TRANCHE, MONTANT_TICKET) values"
         " (2, 'ANCIEN', 9.00, 2025, 'B', 9.00)"));
  TQuotientFamilialeForm f;
  montrer(f);
  RecordingUserInteraction& r = ui;
  // The answer is queued before the click, because the confirmation is asked and answered inside
  // the click itself.
  r.answers.push_back(MsgButton::Oui);
  f.ButtonCopy->click();
  EXPECT_EQ(r.lastText(), U("Confirmez la copie des tarifs des quotients sur l'année suivante ?"));
  // Checks name, package amount and ticket amount together for the two base rows, 0 and 100, and
  // for the row that was already there, which must have become TRANCHE_B at 1.80 and 2.00.
  EXPECT_EQ(scalar(U("select list(ID || ':' || DESIGNATION || ':' || MONTANT || ':' || MONTANT_TICKET, ' | ') from"
                     " (select * from QUOTIENT_FAMILIAL where ANNEE = 2025 and ID in (0, 2, 100) order by ID)"))
                .toString(),
            U("0:BASE:3.40:4.20 | 2:TRANCHE_B:1.80:2.00 | 100:COLLEGE BASE:3.10:3.90"));
  static_cast<QDialog&>(f).reject();
}

// Runs the forms in OGIL mode. The boarders' option is set to 0 at the start, so a 1 found later
// can only come from the box ticked in the test.
class FormesQuotientOgilTest : public FormesQuotientTest {
  void preparer() override { exec(U("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL_OGIL = 1, OGIL_INTERNELIMITED = 0")); }
};

TEST_F(FormesQuotientOgilTest, TheGridIsReadOnlyAndTheBoardersBoxIsStoredOnClosing) {
  TQuotientFamilialeForm f;
  montrer(f);
  EXPECT_FALSE(f.DBCtrlGrid1->isEnabled());
  EXPECT_FALSE(f.DBEditTarifBase->isEnabled());
  EXPECT_FALSE(f.DBEdit_QF_AIDE_DESIGNATION->isEnabled());
  EXPECT_FALSE(f.PanelTop->isVisibleTo(&f)) << "no copy, no validate";
  f.CheckBoxInterneLimited->setChecked(true);
  EXPECT_TRUE(SaveScreenshot(f, U("quotient_familial_ogil_form.png")));
  // Unlike the tariffs, which reject drops, the boarders' box is stored by closing. It has to be,
  // since this mode shows no validate button.
  static_cast<QDialog&>(f).reject();
  EXPECT_EQ(scalar(U("select OGIL_INTERNELIMITED from PARAMETRES_GENERAUX")).toInt(), 1);
  // The base alone is not enough: the parameters object kept in memory must follow, or code
  // reading it would go on with the old option.
  EXPECT_TRUE(TQuotientfamilialParams::Instance().InterneLimited);
}

TEST_F(FormesQuotientOgilTest, TheBoardersBoxRefusedOnClosingIsSaid) {
  exec(U("create exception E_TEST_REFUS 'refusé par le test'"));
  // The trigger fails just the update that sets the option to 1, so other writes to
  // PARAMETRES_GENERAUX still pass. It names the exception, which is why that one is created
  // first.
  exec(U("create trigger T_TEST_REFUS for PARAMETRES_GENERAUX before update as begin if (new.OGIL_INTERNELIMITED = 1) "
         "then exception E_TEST_REFUS; end"));
  TQuotientFamilialeForm f;
  montrer(f);
  f.CheckBoxInterneLimited->setChecked(true);
  // The failure must not escape from the closing: it ends as a message shown to the user, with the
  // form's own wording first and the database's reason after it.
  static_cast<QDialog&>(f).reject();
  EXPECT_TRUE(ui.lastText().startsWith(U("Les options du quotient familial n'ont pas été enregistrées : ")))
      << ui.lastText().toStdString();
  EXPECT_TRUE(ui.lastText().contains(U("refusé par le test"))) << ui.lastText().toStdString();
  EXPECT_EQ(scalar(U("select OGIL_INTERNELIMITED from PARAMETRES_GENERAUX")).toInt(), 0);
}

TEST_F(FormesQuotientOgilTest, AConsultOnlyProfileStoresNoOptionOnClosingAndNoTariff) {
  Ecole::Droits::AjouterConsultation(*db);
  // Declared before the form, so it is destroyed after it: the profile with consultation rights
  // alone lasts for the form's whole life, closing included.
  LoginConsultation login(*db);
  // Count and sum in one text: an added or removed row changes the first, a changed amount
  // normally the second.
  const QString avant = scalar(U("select count(*) || '/' || sum(MONTANT) from QUOTIENT_FAMILIAL")).toString();
  TQuotientFamilialeForm f;
  montrer(f);
  EXPECT_FALSE(f.CheckBoxInterneLimited->isEnabled());
  // Reached all the same (a script): the validation is refused, closing stores nothing.
  try {
    // Calls the handler directly, since the button is not shown in this mode. The refusal must
    // therefore come from the handler's own check of the right to modify.
    f.NavFrame1ValiderClick();
    ADD_FAILURE() << "validated for a consult-only profile";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), MessageDroitRefuse(ActionDroit::Modifier));
  }
  // A disabled box can still be ticked by code, which is how the test reaches the closing with a
  // changed option that must not be stored.
  f.CheckBoxInterneLimited->setChecked(true);
  static_cast<QDialog&>(f).reject();
  EXPECT_EQ(scalar(U("select OGIL_INTERNELIMITED from PARAMETRES_GENERAUX")).toInt(), 0);
  EXPECT_EQ(scalar(U("select count(*) || '/' || sum(MONTANT) from QUOTIENT_FAMILIAL")).toString(), avant);
}

TEST_F(FormesQuotientTest, TheCollegeBaseTariffListChangesNothingForTheSameAmount) {
  TTranchesQuotientFamilial t(false);
  t.Ouvrir();
  // An amount in the list gives its entry (3.10 gives 2); an amount that is not there falls back
  // on 1.
  EXPECT_EQ(t.IdTarifBase93(Money::fromString(u"3.10")), 2);
  EXPECT_EQ(t.IdTarifBase93(Money::fromString(u"3.40")), 1) << "none of 3.40: the first";
  exec(U("update QUOTIENT_FAMILIAL set MONTANT = 3.10 where ID = 0 and ANNEE = 2024"));
  // Row 0 was changed directly in the base, so the tranches are opened again to compare with 3.10
  // and not with the amount loaded before.
  t.Ouvrir();
  // A write would fail: the same amount must not try one.
  exec(U("create exception QF_REFUS 'refus'"));
  exec(U("create trigger QF_REFUS_MAJ for QUOTIENT_FAMILIAL before update as begin exception QF_REFUS; end"));
  // False means nothing had to change. With the trigger in place an attempted update would throw,
  // so this also proves that none was sent.
  EXPECT_FALSE(t.ChangerMontantBase(Money::fromString(u"3.10")));
  // Dropped before the second call, which has a different amount and must really write it to row
  // 0.
  exec(U("drop trigger QF_REFUS_MAJ"));
  EXPECT_TRUE(t.ChangerMontantBase(Money::fromString(u"3.25")));
  EXPECT_EQ(scalar(U("select MONTANT from QUOTIENT_FAMILIAL where ID = 0 and ANNEE = 2024")).value<Money>(),
            Money::fromString(u"3.25"));
}

// ------------------------------------------------------------ the monthly frame

TEST_F(FormesQuotientTest, TheMonthlyFrameLoadsSavesAndListsTheMonths) {
  exec(U("insert into QFM_MONTANT_DU (PORTE_MONNAIE, MOIS, ANNEE_SCOLAIRE, MONTANT, PAYE, BOURSES, AIDES, RO, N_REPAS,"
         " DATE_SOLDER) values (760001, 1, 2024, 20.00, 7.50, 0, 0, 0, 11, '2025-01-31 18:00:00')"));
  TQuotientFamilialeForm f;
  montrer(f);
  f.ButtonQuotientMoisShow->click();
  ASSERT_TRUE(f.GroupBoxQFMois->isVisibleTo(&f));
  TQuotient_mois_frame& m = *f.Quotient_mois_frame1;
  EXPECT_TRUE(m.CheckBoxUse_Mois->isChecked());
  EXPECT_TRUE(m.PanelQuotientMois->isVisibleTo(&f));
  EXPECT_EQ(m.MoisCourant(), 1);
  EXPECT_EQ(m.ComboMoisCourant->currentText(), U("janvier"));
  EXPECT_EQ(m.ComboModeEncaisse->itemText(0), QString());
  // The mode is chosen by its stored number, not by its place in the list, whose first entry is
  // blank. That number is what PARAMETERS holds afterwards, as the text 2.
  m.ComboModeEncaisse->setCurrentIndex(m.ComboModeEncaisse->findData(2));
  // Lets pending layout work finish; the height measured next would otherwise be that of the form
  // before the monthly block took its place.
  QCoreApplication::processEvents();
  EXPECT_LE(f.height(), 860) << "within a screen of 900 pixels";
  EXPECT_TRUE(SaveScreenshot(f, U("quotient_familial_form_mois.png")));
  f.ButtonValderMois->click();
  EXPECT_FALSE(f.GroupBoxQFMois->isVisibleTo(&f));
  EXPECT_EQ(scalar(U("select CONTENT from PARAMETERS where SECTION = 'quotient_familial' and NAME = 'mode_encaissement'"))
                .toString(),
            U("2"));
  // Unticking the mode hides the procedure and is stored.
  m.CheckBoxUse_Mois->click();
  EXPECT_FALSE(m.PanelQuotientMois->isVisibleTo(&f));
  // Saved by a direct call, because ButtonValderMois has just hidden the group. The flag goes to
  // PARAMETRES_GENERAUX, not to PARAMETERS like the payment mode, and the parameters object in
  // memory must follow.
  m.Enregistrer();
  EXPECT_EQ(scalar(U("select USE_QUOTIENT_FAMILIAL_MOIS from PARAMETRES_GENERAUX")).toInt(), 0);
  EXPECT_FALSE(TQuotientfamilialParams::Instance().UseQuotientFamilialMois);

  ModalScript script;
  QStringList vus;
  // The step is set up before the click, since the list is modal and the click does not return
  // until the window closes. The step must therefore close it itself after reading the first row.
  script.then("TFormDBGrid", [&](QWidget* w) {
    if (auto* v = w->findChild<QTableView*>()) {
      for (int c = 0; c < v->model()->columnCount(); ++c) vus << v->model()->index(0, c).data().toString();
    }
    w->resize(900, 300);
    EXPECT_TRUE(SaveScreenshot(*w, U("quotient_mois_liste_montants.png")));
    w->close();
  });
  m.ButtonListeMontant->click();
  // Zero pending steps proves that the window expected by the script really opened.
  EXPECT_EQ(script.pending(), 0);
  EXPECT_TRUE(vus.join(U("|")).startsWith(U("QFMOIS Dette|760001|20,00|7,50|0,00|0,00||1|31/01/2025")))
      << vus.join(U("|")).toStdString();
  // "Etat ->" opens the amounts-due report.
  OublierClassesFenetres();
  // Just the quotient report windows are registered for the next click, and the registrations are
  // forgotten again afterwards so that they do not reach other tests.
  EnregistrerFenetresEtatsQuotient();
  ModalScript etat;
  bool ouvert = false;
  etat.then("TFEtatQFMontantDu", [&](QWidget* w) {
    ouvert = true;
    w->close();
  });
  m.Button1->click();
  EXPECT_TRUE(ouvert);
  OublierClassesFenetres();
  static_cast<QDialog&>(f).reject();
}

// ------------------------------------------------------------ the reports

TEST_F(FormesQuotientTest, TheJustificationSortComesOnceWithTheDetail) {
  TFEtatQuotientFamilial f;
  montrer(f);
  // Counts the sort entries by label rather than testing for presence, because the error to catch
  // is the same entry added twice.
  const auto compte = [&] { return f.RadioGroup->Items().count(U("Type justificatif")); };
  EXPECT_EQ(compte(), 0);
  EXPECT_FALSE(f.Onglets.PageControl->isTabVisible(f.Onglets.PageControl->indexOf(f.PageJustificatif)));
  // Two rounds, since one would not show an entry left behind by unticking: the second tick would
  // then give a count of 2.
  for (int i = 0; i < 2; ++i) {
    f.CheckBoxDetail->click();
    EXPECT_EQ(compte(), 1);
    EXPECT_TRUE(f.Onglets.PageControl->isTabVisible(f.Onglets.PageControl->indexOf(f.PageJustificatif)));
    // Calls the handler with the box unchanged. It must look at what the list already holds
    // instead of adding an entry at each call.
    f.CheckBoxDetailClick();  // again, ticked: still once
    EXPECT_EQ(compte(), 1);
    f.CheckBoxDetail->click();
    EXPECT_EQ(compte(), 0);
  }
}

TEST_F(FormesQuotientTest, TheQuotientReportWithAndWithoutDetail) {
  struct Cas {
    bool detail;
    QString golden;
    const char* png;
  };
  const QList<Cas> cas{{true, kModeles + U("/General/quotient_familial.expected.txt"), "etat_quotient_familial_form.png"},
                       {false, kTestdata + U("/quotient_familial_sans_detail.expected.txt"), nullptr}};
  for (const Cas& c : cas) {
    TFEtatQuotientFamilial f;
    montrer(f);
    // Every entry is unticked before 760000 is ticked, so the golden text depends on that single
    // choice and not on what the form ticks when it opens.
    f.Onglets.listbox2->UnCheckAll();
    f.Onglets.listbox2->SetIDsCoches(U("760000"));
    if (c.detail) f.CheckBoxDetail->click();
    QCoreApplication::processEvents();  // the sort item added is shown
    if (c.png) EXPECT_TRUE(SaveScreenshot(f, U(c.png)));
    Report* vu = nullptr;
    // Takes the place of the preview window and keeps the address of the report. It is used after
    // the click has returned, so the report must outlive the click handler.
    f.MontrerEtat = [&](Report& r) { vu = &r; };
    f.Visualiser->click();
    ASSERT_NE(vu, nullptr);
    EXPECT_EQ(vu->variable(U("detail")).toBool(), c.detail);
    EXPECT_EQ(vu->variable(U("Title")).toString(), U("Quotient familial"));
    // Prepared once and used for both the PDF and the picture, so the two show the same pages.
    const PreparedReport pages = vu->prepare();
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(U("etat.pdf"));
    ReportRenderer::writePdf(pages, pdf);
    // The comparison is made on text taken back out of the PDF, so it covers the final rendering
    // and not merely the data given to the report.
    ExpectGoldenText(PdfText(pdf), c.golden);
    if (c.detail) {
      ReportRenderer::renderImage(pages, 1, 100).save(ScreenshotFolder() + U("/apercu_quotient_familial.png"));
      ExpectGoldenText(QString::fromUtf8(FixtureDe(*vu)), kModeles + U("/General/quotient_familial.fixture.json"));
    }
  }
}

TEST_F(FormesQuotientTest, TheAmountsDueReportShowsTheMonthInTheResultWindow) {
  exec(U("insert into QFM_MONTANT_DU (PORTE_MONNAIE, MOIS, ANNEE_SCOLAIRE, MONTANT, PAYE, BOURSES, AIDES, RO, N_REPAS)"
         " values (760001, 1, 2024, 20.00, 7.50, 0, 0, 0, 11)"));
  // Wallet 760002 has paid 23.00 for 20.00. Expected in the February result below, it shows that
  // the report also lists a month with nothing left to pay.
  exec(U("insert into QFM_MONTANT_DU (PORTE_MONNAIE, MOIS, ANNEE_SCOLAIRE, MONTANT, PAYE, BOURSES, AIDES, RO, N_REPAS)"
         " values (760002, 2, 2024, 20.00, 23.00, 0, 0, 0, 12)"));
  TFEtatQFMontantDu f;
  montrer(f);
  EXPECT_EQ(f.comboMois->currentText(), U("janvier"));
  EXPECT_EQ(f.comboMois->count(), 12);
  EXPECT_TRUE(SaveScreenshot(f, U("etat_qf_montant_du_form.png")));
  QString legende, message;
  QStringList noms;
  // The rows are read inside the callback, while the dataset is at hand; names and texts are
  // copied out for the checks that follow the click.
  f.AfficherResultat = [&](DataSet& ds, const QString& l, const QString& m) {
    legende = l;
    message = m;
    for (ds.First(); !ds.Eof(); ds.Next()) noms << ds.FieldByName(U("nomprenom")).AsString();
  };
  f.Visualiser->click();
  EXPECT_EQ(legende, U("Quotient familial au mois"));
  EXPECT_EQ(message, U("Procédure de fin du mois de janvier"));
  EXPECT_EQ(noms, QStringList{U("QFMOIS Dette")});
  // Index 1 is February, the list starting at 0 with January. The names collected are cleared
  // before the second click because the callback appends to them.
  f.comboMois->setCurrentIndex(1);
  noms.clear();
  f.Visualiser->click();
  EXPECT_EQ(message, U("Procédure de fin du mois de février"));
  EXPECT_EQ(noms, QStringList{U("QFMOIS Credit")});
}

// ------------------------------------------------------------ the individual's file

TEST_F(FormesQuotientTest, TheIndividualsMonthsOpenTheirReceipt) {
  exec(U("insert into FINANCES (ID, INDIVIDU, MONTANT, TYPE_ENREG, DATE_ENCAISSEMENT) values"
         " (760001, 760001, 12.50, 1, '2025-01-31 18:00:00')"));
  exec(U("insert into QFM_MONTANT_DU (PORTE_MONNAIE, MOIS, ANNEE_SCOLAIRE, MONTANT, PAYE, BOURSES, AIDES, RO, N_REPAS,"
         " DATE_SOLDER, FINANCES) values (760001, 1, 2024, 20.00, 20.00, 0, 0, 0, 11, '2025-01-31 18:00:00', 760001)"));
  // This month has no receipt: FINANCES is left out, which Recu reports as 0 for the second row.
  exec(U("insert into QFM_MONTANT_DU (PORTE_MONNAIE, MOIS, ANNEE_SCOLAIRE, MONTANT, PAYE, BOURSES, AIDES, RO, N_REPAS,"
         " DATE_SOLDER) values (760001, 2, 2024, 18.00, 0, 0, 0, 0, 9, '2025-02-28 18:00:00')"));
  QList<QPair<QString, int>> ouverts;
  // Records each request to open a window and opens none. The lambda refers to a local list, so
  // the previous opener is kept and put back before the test ends.
  const OuvreurFenetre avant = SetOuvreurFenetre([&](const QString& classe, const QString&, int, int id) -> QWidget* {
    ouverts << qMakePair(classe, id);
    return nullptr;
  });
  TQFMoisIndividuFrame f;
  f.resize(900, 200);
  f.Ouvrir(QM::Dette);
  EXPECT_EQ(f.gridQFMoisIndiv->model()->rowCount(), 2);
  EXPECT_EQ(f.Recu(0), 760001);
  EXPECT_EQ(f.Recu(1), 0);
  const int colonne = 9;  // ENCAISSE_MONTANT
  // Ties the fixed column number to its header: if a column is inserted before it, this fails
  // first and explains the click checks below.
  EXPECT_EQ(f.gridQFMoisIndiv->model()->headerData(colonne, Qt::Horizontal).toString(), U("Encaissement"));
  f.gridQFMoisIndivCellClick(0, 0);
  EXPECT_TRUE(ouverts.isEmpty()) << "another column";
  // A single click opens the receipt from the receipt column alone, a double click from the row as
  // a whole. With the row without receipt ignored, two openings of 760001 remain.
  f.gridQFMoisIndivCellClick(0, colonne);
  f.gridQFMoisIndivDblClick(1);  // no receipt
  f.gridQFMoisIndivDblClick(0);
  EXPECT_EQ(ouverts, (QList<QPair<QString, int>>{{U("TFEncaissement"), 760001}, {U("TFEncaissement"), 760001}}));
  SetOuvreurFenetre(avant);
  EXPECT_TRUE(SaveScreenshot(SkinProgramme::Habiller(f), U("qf_mois_individu_frame.png")));
}

}  // namespace
