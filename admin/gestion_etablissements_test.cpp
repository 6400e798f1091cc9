// The establishments editor on the school, offscreen, in IBAN mode: the RIB
// display, the BIC proposed, the checks, the postal code and the main
// establishment.
#include "admin/gestion_etablissements.h"
#include "app/data/cdm2_test_support.h"
#include "app/data/nav_frame.h"
#include "foundation/common/bank_settings.h"
#include "foundation/ui/bank_edits.h"
#include "foundation/ui/skin_test_support.h"
#include "platform/testing/school_db.h"
#include "platform/testing/screenshot.h"
#include "platform/ui/db_edit.h"
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

namespace {

// Fixture for the form tests: it builds the central modules, opens the form on demand and holds it
// through a QPointer, so a form that has already been destroyed reads as null. SQL queued in
// reglages is run by prepare(), which lets a derived fixture change the data by adding statements.
class EtablissementsTest : public Cdm2Test {
protected:
  SkinProgramme skin;
  // Constructed with the fixture, so IBAN mode is already on when ouvrir() creates the form, and
  // it lasts until the fixture is destroyed.
  ScopedBankSettings iban{true};
  void prepare() override {
    for (const QString& s : reglages) exec(s);
  }
  void SetUp() override {
    Cdm2Test::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so it has to be tested
    // here before the modules are built on a failed setup.
    if (HasFatalFailure()) return;
    module();
    centraux = creerModulesCentraux();
  }
  void TearDown() override {
    // The form goes before the base fixture is torn down. If no test opened it the pointer is
    // null, and deleting null does nothing.
    delete form.data();
    Cdm2Test::TearDown();
  }
  TFGestionEtablissements* ouvrir() {
    form = TFrmModele::CreateAvecId<TFGestionEtablissements>(0, 0);
    form->show();
    // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.data()));
    return form.data();
  }
  void aller(int id) {
    // A failed ASSERT leaves only this helper; the calling test carries on with whatever row is
    // current.
    ASSERT_TRUE(form->Donnees()->Locate(U("ID"), id)) << id;
    QCoreApplication::processEvents();
  }
  // Selecting everything first makes the keys replace the old text. Real key events are sent, so
  // filters on typing take part, which a setText call would partly bypass.
  static void taper(QLineEdit* edit, const QString& texte) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, texte);
  }
  // Emits the signal by hand, so the exit handling runs without moving the focus to another
  // control.
  static void quitter(QLineEdit* edit) { emit edit->editingFinished(); }
  QString texte(const QString& sql) { return scalar(sql).toString(); }
  QStringList reglages;
  QPointer<TFGestionEtablissements> form;
};

TEST_F(EtablissementsTest, RibTypedInTheDftDisplayFillsTheDftIbanAndBicOnly) {
  auto* f = ouvrir();
  EXPECT_EQ(f->windowTitle(), U("Etablissements"));
  aller(2);
  EXPECT_TRUE(f->Dft.AffichageRIB->isVisible());
  f->NavFrame1->Modifier->click();
  taper(f->Dft.AffichageRIB, U("30004008190001234560119"));
  quitter(f->Dft.AffichageRIB);
  // The IBAN is FR76 followed by the 23 digits typed: 4 + 23 = 27 characters.
  EXPECT_EQ(f->Dft.Identifiant->ValeurAEnregistrer(), U("FR7630004008190001234560119"));
  EXPECT_EQ(f->Dft.EditBIC->text(), U("BNPAFRPPPAC"));
  // The treasury account is stored as a bare RIB; showing it in IBAN mode and saving the other
  // account must not convert it.
  EXPECT_EQ(f->Tresor.Identifiant->ValeurAEnregistrer(), U("10071750000000300011122"));
  EXPECT_EQ(f->Tresor.EditBIC->text(), U("TRPUFRP1"));
  f->NavFrame1->Valider->click();
  EXPECT_EQ(f->NavFrame1->Etat, 0) << prompts.texts().join(U("|")).toStdString();
  // In SQL a null operand makes the whole concatenation null, so this comparison also proves that
  // both columns are filled.
  EXPECT_EQ(texte(U("select CLE_RIB2 || '/' || BIC2 from ETABLISSEMENT where ID = 2")),
            U("FR7630004008190001234560119/BNPAFRPPPAC"));
  EXPECT_EQ(texte(U("select CLE_RIB || '/' || BIC from ETABLISSEMENT where ID = 2")),
            U("10071750000000300011122/TRPUFRP1"));
}

TEST_F(EtablissementsTest, InvalidIbanAndBicAreRefusedBeforeAnythingIsSaved) {
  auto* f = ouvrir();
  aller(1);
  f->NavFrame1->Modifier->click();
  // Differs from the IBAN accepted further down only in the last two digits, the RIB key: 46 here,
  // 02 there.
  taper(f->Tresor.Identifiant, U("FR7610071750000000100012346"));
  quitter(f->Tresor.Identifiant);
  ASSERT_FALSE(prompts.shown.isEmpty());
  EXPECT_EQ(prompts.shown.last().text, U("l'IBAN est invalide"));
  // Emptied so that the next message can only come from the Valider click, not from leaving the
  // edit.
  prompts.shown.clear();
  f->NavFrame1->Valider->click();
  ASSERT_FALSE(prompts.shown.isEmpty());
  EXPECT_EQ(prompts.shown.last().text, U("l'IBAN est invalide"));
  // A refused save leaves the form in state 2, editing; a successful one brings it back to 0.
  EXPECT_EQ(f->NavFrame1->Etat, 2);
  taper(f->Tresor.Identifiant, U("FR7610071750000000100012302"));
  // Nine characters, so it falls between the two accepted lengths of 8 and 11.
  taper(f->Tresor.EditBIC, U("TRPUFRP1X"));
  prompts.shown.clear();
  f->NavFrame1->Valider->click();
  ASSERT_FALSE(prompts.shown.isEmpty());
  EXPECT_EQ(prompts.shown.last().text, U("Le BIC doit avoir 8 ou 11 caractères"));
  EXPECT_EQ(f->NavFrame1->Etat, 2);
  EXPECT_EQ(texte(U("select BIC from ETABLISSEMENT where ID = 1")), U("TRPUFRP1"));
  f->NavFrame1->Annuler->click();
}

TEST_F(EtablissementsTest, PostalCodeKeepsDigitsOnly) {
  auto* f = ouvrir();
  aller(1);
  f->NavFrame1->Modifier->click();
  taper(f->EditCodePostal, U("75 013"));
  EXPECT_EQ(f->EditCodePostal->text(), U("75013"));
  // The caret is placed mid-text on purpose: QLineEdit::setText moves it to the end, so a filter
  // that rewrites the text has to restore it. At the end of the text the difference would not
  // show.
  f->EditCodePostal->setCursorPosition(2);
  QTest::keyClicks(f->EditCodePostal, U("a"));
  EXPECT_EQ(f->EditCodePostal->text(), U("75013"));
  EXPECT_EQ(f->EditCodePostal->cursorPosition(), 2) << "the caret stays";
  f->NavFrame1->Valider->click();
  EXPECT_EQ(texte(U("select CODE_POSTAL from ETABLISSEMENT where ID = 1")), U("75013"));
}

// A new establishment starts without accounts: the identifiers shown for
// the establishment browsed before are not carried into it.
TEST_F(EtablissementsTest, NewEstablishmentTakesNoAccountOfTheOneShownBefore) {
  auto* f = ouvrir();
  aller(2);
  // Row 2 needs both accounts filled, otherwise finding them empty after Ajouter would prove
  // nothing. The update bypasses the form's dataset, hence the refresh and the second move to the
  // row.
  exec(U("update ETABLISSEMENT set CLE_RIB2 = 'FR7630004008190001234560119' where ID = 2"));
  f->RafraichirMaster();
  aller(2);
  ASSERT_FALSE(f->Tresor.Identifiant->text().isEmpty());
  ASSERT_FALSE(f->Dft.Identifiant->text().isEmpty());
  ASSERT_FALSE(f->Dft.AffichageRIB->text().isEmpty());
  f->NavFrame1->Ajouter->click();
  int vus = 0;
  for (TFGestionEtablissements::Compte* c : {&f->Tresor, &f->Dft}) {
    EXPECT_EQ(c->Identifiant->text(), QString()) << c->ChampIdentifiant.toStdString();
    EXPECT_EQ(c->AffichageRIB->text(), QString()) << c->ChampIdentifiant.toStdString();
    ++vus;
  }
  // Confirms that the loop really went through both accounts.
  EXPECT_EQ(vus, 2);
  taper(f->EditDesignation, U("Lycee professionnel Marie-Therese d'Argencon"));
  f->NavFrame1->Valider->click();
  ASSERT_EQ(f->NavFrame1->Etat, 0) << prompts.texts().join(U("|")).toStdString();
  EXPECT_EQ(scalar(U("select count(*) from ETABLISSEMENT where DESIGNATION = 'Lycee professionnel Marie-Therese "
                     "d''Argencon' and CLE_RIB is null and CLE_RIB2 is null")).toInt(),
            1);
  // The establishment shown before must keep its own accounts too.
  EXPECT_EQ(texte(U("select CLE_RIB || '/' || CLE_RIB2 from ETABLISSEMENT where ID = 2")),
            U("10071750000000300011122/FR7630004008190001234560119"));
}

// The code, one character, is selected whole on entry and on a click: the
// letter typed then replaces it.
TEST_F(EtablissementsTest, CodeIsSelectedWholeOnEntryAndOnAClick) {
  auto* f = ouvrir();
  aller(2);
  f->NavFrame1->Modifier->click();
  ASSERT_EQ(f->EditCode->text(), U("C"));
  f->EditDesignation->setFocus();
  f->EditCode->setFocus(Qt::TabFocusReason);
  // Lets a selection deferred to the event loop take place before the key arrives.
  QCoreApplication::processEvents();
  QTest::keyClicks(f->EditCode, U("T"));
  EXPECT_EQ(f->EditCode->text(), U("T")) << "on entry";
  // Drops the selection left by the entry, so the click alone has to select the letter again.
  f->EditCode->setCursorPosition(1);
  QTest::mouseClick(f->EditCode, Qt::LeftButton);
  QCoreApplication::processEvents();
  QTest::keyClicks(f->EditCode, U("L"));
  EXPECT_EQ(f->EditCode->text(), U("L")) << "on a click";
  f->NavFrame1->Valider->click();
  EXPECT_EQ(texte(U("select CODE from ETABLISSEMENT where ID = 2")), U("L"));
}

class PremierEtablissementTest : public EtablissementsTest {
protected:
  void prepare() override {
    // Queued before the base prepare() runs the list; added afterwards, it would not be executed.
    // Zero stands for no main establishment yet.
    reglages << U("update PARAMETRES_GENERAUX set MAIN_ETABLISSEMENT = 0");
    EtablissementsTest::prepare();
  }
};

TEST_F(PremierEtablissementTest, FirstSavedBecomesMainASecondDoesNot) {
  auto* f = ouvrir();
  for (const char* nom : {"Lycee agricole", "Lycee hotelier"}) {
    f->NavFrame1->Ajouter->click();
    taper(f->EditDesignation, U(nom));
    f->NavFrame1->Valider->click();
    ASSERT_EQ(f->NavFrame1->Etat, 0) << prompts.texts().join(U("|")).toStdString();
  }
  const int premier = scalar(U("select ID from ETABLISSEMENT where DESIGNATION = 'Lycee agricole'")).toInt();
  // The new row must have an identifier of its own, above the rows 1 and 2 used by the other
  // tests.
  EXPECT_GT(premier, 2);
  // Read after both saves, so it shows at once that the first one set the value and the second
  // left it alone.
  EXPECT_EQ(scalar(U("select MAIN_ETABLISSEMENT from PARAMETRES_GENERAUX")).toInt(), premier);
}

TEST_F(EtablissementsTest, Screenshots) {
  auto* f = ouvrir();
  aller(1);
  ASSERT_TRUE(SaveScreenshot(*f, U("gestion_etablissements_browse.png")));
  f->NavFrame1->Modifier->click();
  ASSERT_TRUE(SaveScreenshot(*f, U("gestion_etablissements_edit.png")));
  // Leaves edit mode before the fixture deletes the form.
  f->NavFrame1->Annuler->click();
}

}  // namespace
