// The divisions editor on the school, offscreen: its checks and OGIL
// status, the single-establishment preset, the school-life restrictions,
// and the deletion of a division with its individuals.
#include "admin/gestion_division.h"
#include "access/planning_acces_frame.h"
#include "access/suspension_frame.h"
#include "app/data/cdm.h"
#include "app/data/cdm2_test_support.h"
#include "app/data/nav_frame.h"
#include "finance/frais_frame.h"
#include "foundation/common/messages.h"
#include "foundation/data/logger.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/skin_test_support.h"
#include "individuals/fiche/fiche_suppression.h"
#include "platform/testing/journal_user_interaction.h"
#include "platform/testing/lignes_tables.h"
#include "platform/testing/school_db.h"
#include "platform/testing/school_droits.h"
#include "app/session/dm_login.h"
#include "platform/testing/school_editeurs.h"
#include "platform/testing/screenshot.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_edit.h"
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabWidget>
#include <deque>

namespace {
namespace E = Ecole::Editeurs;

// Answers the window's prompts from queues and writes each prompt to the inherited journal, so a
// test can check both the wording and the order. The prompts come up inside a button's click, so a
// test fills its answers before it clicks.
class Reponses : public JournalUserInteraction, public IQuestionOuiNon, public IConfirmationParOUI {
public:
  std::deque<bool> ouiNon, ouis;
  // The default answer goes into the journal with the text: a question whose default changes from
  // "oui" to "non" fails the comparison even if its wording stays the same.
  bool questionOuiNon(const QString& text, bool oui, const QString&) override {
    journal << U("oui/non (%1): ").arg(oui ? U("oui") : U("non")) + text;
    return Suivante(ouiNon, "oui/non");
  }
  // The text to confirm is left out of the journal; only the fact that a typed OUI was asked for,
  // and when, can be checked.
  bool confirmerParOUI(const QString&) override {
    journal << U("OUI");
    return Suivante(ouis, "OUI");
  }
};

// Opens the divisions window on the school database with scripted answers and a log in the
// temporary directory. A derived fixture changes the data by adding SQL to reglages in its own
// prepare(), then calls this class's prepare(), which runs it.
class DivisionTest : public Cdm2Test {
protected:
  SkinProgramme skin;
  void prepare() override {
    E::Ajouter(*db);
    exec(U("update SERVICE set ACTIF = 1"));
    // Run last, so that these statements can alter or delete the rows added above. A derived
    // prepare() must fill the list before it calls this one: anything added afterwards would not
    // be executed.
    for (const QString& s : reglages) exec(s);
  }
  void SetUp() override {
    Cdm2Test::SetUp();
    // A fatal assertion in the base only returns from the base's SetUp(). Without this test, the
    // lines below would go on with a fixture that is not ready.
    if (HasFatalFailure()) return;
    // The flag is read here, before the modules are created, so a derived fixture has to set it in
    // prepare() and not in the body of its test.
    if (vieScolaire) ini->SetVieScolaire(true);
    module();
    centraux = creerModulesCentraux();
    portee = std::make_unique<ScopedUserInteraction>(&reponses);
    log = std::make_unique<TLogger>(nullptr, tmp.path() + U("/LogClient.txt"), 6);
    SetApplicationLog(log.get());
  }
  // Undoes SetUp() in reverse. The window goes first, while the log, the scripted answers and the
  // database it may still use exist; deleting it is harmless if no test opened one, as the pointer
  // is then null.
  void TearDown() override {
    delete form.data();
    // The application's pointer is cleared before the log is destroyed, or it would be left
    // pointing at freed memory.
    SetApplicationLog(nullptr);
    log.reset();
    portee.reset();
    Cdm2Test::TearDown();
  }
  // Opens the window and waits until it is really on screen, since the tests read isVisible() and
  // type keys. It then moves to the division asked for; 0 leaves it on the record it opened with.
  // E::Division is row 800000 and E::DivisionVide row 800001 in the SQL checks.
  TFGestionDivision* ouvrir(int division = E::Division) {
    form = TFrmModele::CreateAvecId<TFGestionDivision>(0, 0);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.data()));
    if (division) aller(division);
    return form.data();
  }
  // The assertion ends this function only, not the test that called it. Pending events are run so
  // that the controls show the new record before a test reads them.
  void aller(int id) {
    ASSERT_TRUE(form->Donnees()->Locate(U("ID"), id)) << id;
    QCoreApplication::processEvents();
  }
  // Types with real key events over the selected text, so the edit reacts as it does to a user;
  // setText() would not emit textEdited.
  static void taper(QLineEdit* edit, const QString& texte) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, texte);
  }
  // The entry is found by its key, not by its label. setCurrentIndex() does not emit activated,
  // which Qt keeps for a user's choice, so it is emitted by hand for the slots that wait for it.
  static void choisir(QComboBox* c, const QVariant& cle) {
    const int i = c->findData(cle);
    ASSERT_GE(i, 0) << cle.toString().toStdString();
    c->setCurrentIndex(i);
    emit c->activated(i);
  }
  int nombre(const QString& sql) { return scalar(sql).toInt(); }
  // Keeps the journal's "message: " lines without that prefix of 9 characters, and drops the
  // questions. The journal is not emptied between two clicks, so a message shown early in a test
  // is still in the list later on.
  QStringList messages() const {
    QStringList m;
    for (const QString& l : reponses.journal)
      if (l.startsWith(U("message: "))) m << l.mid(9);
    return m;
  }

  bool vieScolaire = false;
  QStringList reglages;
  // Declared before portee, which holds its address: members are destroyed in reverse order, so
  // the scope can't outlive the object it points to.
  Reponses reponses;
  std::unique_ptr<ScopedUserInteraction> portee;
  std::unique_ptr<TLogger> log;
  // A QPointer turns null by itself if the window is destroyed during the test, which keeps the
  // delete in TearDown() from running twice.
  QPointer<TFGestionDivision> form;
};

// ---------------------------------------------------------------- deletion

const QString Question = U("question: Confirmation de la suppression de la division DIV A SUPPRIMER");
// The "(oui)" is the default answer, as written by Reponses::questionOuiNon.
const QString Sauvegarde = U("oui/non (oui): Sauvegarder les individus supprimés ?");

// A consult-only profile: the write buttons shrunk, and every write
// action refused before any question (a key or a script may still reach
// a shrunk button), nothing written.
TEST_F(DivisionTest, AConsultOnlyProfileWritesNothing) {
  Ecole::Droits::AjouterConsultation(*db);
  TDMLogin login;
  login.VerifierLogin(U(Ecole::Droits::Login), U(Ecole::Droits::MotPasse));
  DMLogin = &login;
  // DMLogin points at a local object. This guard is declared after it and so destroyed before it:
  // the pointer is null again by the time login goes, even when an assertion leaves the test
  // early.
  struct Remise {
    ~Remise() { DMLogin = nullptr; }
  } remise;
  auto* f = ouvrir();
  EXPECT_TRUE(f->NavFrame1->Ajouter->Refuse());
  EXPECT_TRUE(f->NavFrame1->Modifier->Refuse());
  EXPECT_TRUE(f->NavFrame1->Supprimer->Refuse());
  const QStringList avant = LignesTables(*db, {"DIVISION", "INDIVIDU", "SUSPENSION", "FRAIS_LIEN"});
  f->NavFrame1->Supprimer->click();
  f->NavFrame1->Modifier->click();
  f->NavFrame1->Ajouter->click();
  EXPECT_EQ(reponses.journal, (QStringList{U("message: Votre profil ne permet pas de supprimer"),
                                            U("message: Votre profil ne permet pas de modifier"),
                                            U("message: Votre profil ne permet pas d'ajouter")}));
  // Called without the buttons, the actions refuse by an exception that reaches the caller. The
  // journal therefore still holds just the three messages of the clicks above.
  EXPECT_THROW(f->NavFrame1SupprimerClick(), Error);
  EXPECT_THROW(f->NavFrame1ModifierClick(), Error);
  EXPECT_THROW(f->NavFrame1AjouterClick(), Error);
  EXPECT_EQ(f->NavFrame1->Etat, 0);
  EXPECT_EQ(reponses.journal.size(), 3);
  EXPECT_EQ(LignesTables(*db, {"DIVISION", "INDIVIDU", "SUSPENSION", "FRAIS_LIEN"}), avant);
}

// Yes to the question but no typed OUI: the deletion stops there. The journal is compared whole,
// which also proves that the backup question was not asked.
TEST_F(DivisionTest, DeletionWithoutOuiDeletesNothing) {
  auto* f = ouvrir();
  reponses.answers = {MsgButton::Oui};
  reponses.ouis = {false};
  f->NavFrame1->Supprimer->click();
  EXPECT_EQ(reponses.journal, (QStringList{Question, U("OUI"), U("message: La suppresion est annulée (650 ms)")}));
  EXPECT_EQ(nombre(U("select count(*) from DIVISION where ID = 800000")), 1);
  EXPECT_EQ(nombre(U("select count(*) from INDIVIDU where DIVISION = 800000")), 2);
}

TEST_F(DivisionTest, DeletionBacksUpItsIndividualsAndLeavesNoneOfThem) {
  auto* f = ouvrir();
  reponses.answers = {MsgButton::Oui};
  reponses.ouis = {true};
  reponses.ouiNon = {true};
  f->NavFrame1->Supprimer->click();
  ASSERT_GE(reponses.journal.size(), 3);
  // The first three prompts and the last one are fixed; what may be shown between them is left
  // free.
  EXPECT_EQ(reponses.journal.mid(0, 3), (QStringList{Question, U("OUI"), Sauvegarde}));
  EXPECT_EQ(reponses.journal.last(), U("message: La suppresion est terminée (650 ms)"));
  EXPECT_EQ(nombre(U("select count(*) from SUP_INDIVIDU where ID in (800000, 800001)")), 2);
  EXPECT_EQ(nombre(U("select count(*) from INDIVIDU where DIVISION = 800000")), 0);
  EXPECT_EQ(nombre(U("select count(*) from DIVISION where ID = 800000")), 0);
  EXPECT_EQ(nombre(U("select count(*) from SUSPENSION where ID = 800000")), 0);
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where ID = 800000")), 0);
  // Only the end of the last log line is compared, so whatever the logger puts before it doesn't
  // matter.
  ASSERT_FALSE(log->GetLines().isEmpty());
  EXPECT_TRUE(log->GetLines().last().endsWith(
      U("-Suppression, par l'utilisateur, de la division 800000 et des individus associés .")));
  // The client dataset shared by the application must lose the row too, not just the table.
  EXPECT_FALSE(cdm()->DivisionCDS.Locate(U("ID"), E::Division));
}

// The trigger refuses the delete of a DIVISION row, which makes the deletion fail at the division
// itself. The exception is created first because the trigger names it.
class DivisionSuppressionRefusee : public DivisionTest {
protected:
  void prepare() override {
    reglages << U("create exception E_DIVISION 'division protégée'")
             << U("create trigger T_DIVISION for DIVISION before delete as begin exception E_DIVISION; end");
    DivisionTest::prepare();
  }
};

TEST_F(DivisionSuppressionRefusee, AFailureAfterTheIndividualsKeepsEverything) {
  auto* f = ouvrir();
  reponses.answers = {MsgButton::Oui};
  reponses.ouis = {true};
  reponses.ouiNon = {false};
  f->NavFrame1->Supprimer->click();
  ASSERT_FALSE(messages().isEmpty());
  EXPECT_TRUE(messages().last().contains(U("division protégée"))) << messages().last().toStdString();
  EXPECT_FALSE(messages().contains(U("La suppresion est terminée (650 ms)")));
  EXPECT_EQ(nombre(U("select count(*) from INDIVIDU where DIVISION = 800000")), 2);
  EXPECT_EQ(nombre(U("select count(*) from SUSPENSION where ID = 800000")), 1);
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where ID = 800000")), 1);
  EXPECT_EQ(nombre(U("select count(*) from DIVISION where ID = 800000")), 1);
  // The log must not report a deletion that was undone.
  for (const QString& l : log->GetLines()) EXPECT_FALSE(l.contains(U("Suppression, par l'utilisateur"))) << l.toStdString();
}

// Backed up, then the deletion undone: they stay, their backup goes.
TEST_F(DivisionSuppressionRefusee, AFailureAfterTheBackupLeavesNoBackupOfThoseWhoStay) {
  auto* f = ouvrir();
  reponses.answers = {MsgButton::Oui};
  reponses.ouis = {true};
  reponses.ouiNon = {true};
  f->NavFrame1->Supprimer->click();
  ASSERT_FALSE(messages().isEmpty());
  EXPECT_TRUE(messages().last().contains(U("division protégée"))) << messages().last().toStdString();
  EXPECT_EQ(nombre(U("select count(*) from INDIVIDU where DIVISION = 800000")), 2);
  EXPECT_EQ(nombre(U("select count(*) from SUP_INDIVIDU where ID in (800000, 800001)")), 0);
}

// ---------------------------------------------------------------- checks and OGIL

TEST_F(DivisionTest, EmptyDesignationRefusedAndAChangeSaved) {
  auto* f = ouvrir(E::DivisionVide);
  EXPECT_EQ(f->windowTitle(), U("Divisions"));
  f->NavFrame1->Modifier->click();
  f->EditDesignation->selectAll();
  QTest::keyClick(f->EditDesignation, Qt::Key_Delete);
  f->NavFrame1->Valider->click();
  EXPECT_EQ(messages(), QStringList{U("La saisie de la désignation est obligatoire")});
  // Still in edit after a refused check, so the test types the correction without clicking
  // "Modifier" again.
  EXPECT_EQ(f->NavFrame1->Etat, 2);
  taper(f->EditDesignation, U("DIV RENOMMEE"));
  // The third button, index 2, is the one stored as CYCLE 2; index 0 is "Aucun".
  f->RadioCycle->findChildren<QAbstractButton*>().value(2)->click();
  f->NavFrame1->Valider->click();
  EXPECT_EQ(f->NavFrame1->Etat, 0);
  EXPECT_EQ(scalar(U("select DESIGNATION || '/' || CYCLE from DIVISION where ID = 800001")).toString(), U("DIV RENOMMEE/2"));
}

// The consumption-limit variation typed with a third decimal is saved to the
// cent by the installation's rule, as every amount typed.
TEST_F(DivisionTest, AVariationWithAThirdDecimalIsSavedToTheCent) {
  auto* f = ouvrir(E::DivisionVide);
  f->NavFrame1->Modifier->click();
  taper(f->EditLimiteConso, U("-5,005"));
  f->NavFrame1->Valider->click();
  EXPECT_EQ(messages(), QStringList{});
  EXPECT_EQ(f->NavFrame1->Etat, 0);
  // Compared as text to see the exact digits stored. 5.005 has no exact binary form and is held
  // slightly below its value, so a plain rounding of the double would give -5.00; the rule
  // expected here takes the half cent away from zero, to -5.01.
  EXPECT_EQ(scalar(U("select cast(LIMITE_CONSO as varchar(20)) from DIVISION where ID = 800001")).toString(),
            U("-5.01"));
}

// The trigger refuses the removal of a fee link, so the validation fails on the fees and not on
// the division's own row.
class DivisionFraisRefuse : public DivisionTest {
protected:
  void prepare() override {
    reglages << U("create exception E_FRAIS 'ligne protégée'")
             << U("create trigger T_FRAIS for FRAIS_LIEN before delete as begin exception E_FRAIS; end");
    DivisionTest::prepare();
  }
};

// The division, its suspensions and its fees are written together: a fee
// refused after the division was sent leaves the division as it was.
TEST_F(DivisionFraisRefuse, NothingOfTheValidationIsWritten) {
  auto* f = ouvrir();
  f->NavFrame1->Modifier->click();
  taper(f->EditDesignation, U("DIV CHANGEE"));
  reponses.answers = {MsgButton::Oui};  // the fee's removal
  f->FraisFrame->SelectionnerLigne(0);
  f->FraisFrame->SupprimerLigne();
  // The removal is only noted so far. Had the row been deleted at once, the trigger would have
  // refused it here and not at "Valider".
  ASSERT_EQ(f->FraisFrame->FraisSupprimes(), QStringList{U("800000")});
  f->NavFrame1->Valider->click();
  ASSERT_FALSE(messages().isEmpty());
  EXPECT_TRUE(messages().last().contains(U("ligne protégée"))) << messages().last().toStdString();
  EXPECT_EQ(scalar(U("select DESIGNATION from DIVISION where ID = 800000")).toString(), U("DIV A SUPPRIMER"));
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where ID = 800000")), 1);
  // Unlike a failed check, which stays in edit with state 2, a refusal by the database ends the
  // edit, and the text typed is replaced by the stored one.
  EXPECT_EQ(f->NavFrame1->Etat, 0);
  EXPECT_EQ(f->EditDesignation->text(), U("DIV A SUPPRIMER")) << "the window shows the database again";
}

// Turns on the OGIL family quotient, the setting under which the test below expects a status.
class DivisionOgilTest : public DivisionTest {
protected:
  void prepare() override {
    reglages << U("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL_OGIL = 1");
    DivisionTest::prepare();
  }
};

TEST_F(DivisionOgilTest, StatusRequiredOutsideTempoAndColleges) {
  auto* f = ouvrir(E::DivisionVide);
  ASSERT_GT(f->ComboStatut->count(), 0) << "the OGIL statuses";
  EXPECT_TRUE(f->ComboStatut->isVisible()) << "a lycée's division";
  f->NavFrame1->Modifier->click();
  f->NavFrame1->Valider->click();
  EXPECT_EQ(messages(), QStringList{U("Le statut doit être renseigné")});
  EXPECT_EQ(f->NavFrame1->Etat, 2);
  // TEMPO: no status needed.
  taper(f->EditDesignation, U("TEMPO_2026"));
  f->NavFrame1->Valider->click();
  // The checks from here on read the state and the database, not messages(), because the first
  // refusal is still in the journal.
  EXPECT_EQ(f->NavFrame1->Etat, 0);
  EXPECT_EQ(scalar(U("select DESIGNATION from DIVISION where ID = 800001")).toString(), U("TEMPO_2026"));
  // A college's division: no combo, no status needed.
  f->NavFrame1->Modifier->click();
  taper(f->EditDesignation, U("6EME C"));
  choisir(f->ComboEtablissement, 2);
  // The combo must go as soon as the establishment is chosen, before anything is saved.
  EXPECT_FALSE(f->ComboStatut->isVisible());
  f->NavFrame1->Valider->click();
  EXPECT_EQ(f->NavFrame1->Etat, 0);
  EXPECT_EQ(scalar(U("select DESIGNATION || '/' || ETABLISSEMENT from DIVISION where ID = 800001")).toString(), U("6EME C/2"));
  // Back on a lycée, with a status.
  f->NavFrame1->Modifier->click();
  choisir(f->ComboEtablissement, 1);
  EXPECT_TRUE(f->ComboStatut->isVisible());
  choisir(f->ComboStatut, U("ELEVE"));
  f->NavFrame1->Valider->click();
  EXPECT_EQ(f->NavFrame1->Etat, 0) << messages().join(U("|")).toStdString();
  EXPECT_EQ(scalar(U("select OGIL_STATUT from DIVISION where ID = 800001")).toString(), U("ELEVE"));
}

// Leaves a single establishment, the case in which a new division has nothing to choose from.
class DivisionUnEtablissementTest : public DivisionTest {
protected:
  void prepare() override {
    reglages << U("delete from ETABLISSEMENT where ID = 2");
    DivisionTest::prepare();
  }
};

TEST_F(DivisionUnEtablissementTest, NewDivisionTakesTheOnlyEstablishment) {
  auto* f = ouvrir();
  f->NavFrame1->Ajouter->click();
  EXPECT_EQ(f->ComboEtablissement->currentText(), U("Lycée Jean Moulin"));
  EXPECT_EQ(f->RadioCycle->ItemIndex(), 0) << "\"Aucun\"";
  taper(f->EditDesignation, U("1ERE NOUVELLE"));
  f->NavFrame1->Valider->click();
  EXPECT_EQ(f->NavFrame1->Etat, 0) << messages().join(U("|")).toStdString();
  // Neither value was entered by the test. In SQL a null makes the whole concatenation null, so
  // "1/0" also proves that both columns were filled.
  EXPECT_EQ(scalar(U("select ETABLISSEMENT || '/' || CYCLE from DIVISION where DESIGNATION = '1ERE NOUVELLE'")).toString(),
            U("1/0"));
}

// Sets the workstation flag that SetUp() reads, and the school-life parameters: access and
// suspensions locked, changes to the division still allowed.
class DivisionVieScolaireTest : public DivisionTest {
protected:
  void prepare() override {
    vieScolaire = true;
    reglages << U("update PARAM_VIE_SCOLAIRE set NOT_ACCES = 1, NOT_SUSPENSION = 1, NOT_MODIF_DIVISION = 0");
    DivisionTest::prepare();
  }
};

TEST_F(DivisionVieScolaireTest, SchoolLifeWorkstationRestrictions) {
  auto* f = ouvrir();
  EXPECT_FALSE(f->NavFrame1->Ajouter->isVisible());
  EXPECT_FALSE(f->NavFrame1->Supprimer->isVisible());
  EXPECT_TRUE(f->NavFrame1->Modifier->isVisible());
  // A hidden tab stays in the QTabWidget and keeps its index, so indexOf() still finds the page.
  EXPECT_FALSE(f->PageControl1->isTabVisible(f->PageControl1->indexOf(f->TabBourses)));
  EXPECT_FALSE(f->PageControl1->isTabVisible(f->PageControl1->indexOf(f->TabProduits)));
  EXPECT_TRUE(f->PageControl1->isTabVisible(f->PageControl1->indexOf(f->TabSuspensions)));
  // The two locks are read in edit, where a lock that only came from browsing would be gone.
  f->NavFrame1->Modifier->click();
  EXPECT_TRUE(f->FSuspension->Verrouille()) << "NOT_SUSPENSION";
  EXPECT_TRUE(f->PlanningAcces->AccessReadOnly()) << "NOT_ACCES, even in edit";
  f->NavFrame1->Annuler->click();
}

TEST_F(DivisionTest, PagesShowTheDependantsAndTheirHelp) {
  auto* f = ouvrir();
  EXPECT_EQ(f->PageControl1->currentWidget(), f->TabAcces);
  EXPECT_EQ(f->FSuspension->Lignes.Count(), 1);
  EXPECT_FALSE(f->Edition);
  // The help numbers in page order. Page 0 is already the current one, so selecting it signals no
  // change: its 15 has to be set when the window opens.
  const int aides[] = {15, 13, 20, 31};
  for (int page = 0; page < 4; ++page) {
    f->PageControl1->setCurrentIndex(page);
    EXPECT_EQ(f->HelpContext, aides[page]) << page;
  }
}

TEST_F(DivisionTest, Screenshots) {
  auto* f = ouvrir();
  const char* pages[] = {"acces", "suspensions", "bourses", "produits"};
  for (int page = 0; page < 4; ++page) {
    f->PageControl1->setCurrentIndex(page);
    ASSERT_TRUE(SaveScreenshot(*f, U("gestion_division_") + QString::fromLatin1(pages[page]) + U(".png")));
  }
  // Back to the first page, so that the picture taken in edit shows the access plan.
  f->PageControl1->setCurrentIndex(0);
  f->NavFrame1->Modifier->click();
  ASSERT_TRUE(SaveScreenshot(*f, U("gestion_division_edit.png")));
  f->NavFrame1->Annuler->click();
}

}  // namespace
