// The aid catalogue's editor "Aides" on the school with the aids block,
// opened by the main window: add, modify under the lock "Aides", validate,
// cancel and delete, each written at once.
#include "aids/aide_form.h"
#include "app/client_main_test_support.h"
#include "app/data/cdm2_test_support.h"
#include "app/data/nav_frame.h"
#include "app/data/record_form_test_support.h"
#include "app/session/dm_login.h"
#include "app/window_classes.h"
#include "foundation/common/montant_saisi.h"
#include "foundation/common/pourcentage_saisi.h"
#include "foundation/common/pourcentages_saisis_cas.h"
#include "foundation/data/named_lock.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/school_aides.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMdiSubWindow>

namespace {
namespace A = Ecole::Aides;

// Runs the editor inside the real main window, over the module's own AideCDS and a test database.
// Tests act through the navigator's buttons, then compare the window's state with what SQL reads
// back from AIDES and LOCK.
class AideFormTest : public FenetrePrincipaleTest<Cdm2Test> {
protected:
  // Both options are on, so the percentage and meal-ticket controls are shown;
  // AideFormSansOptionsTest overrides this with both off.
  void prepare() override {
    A::Ajouter(*db);
    exec(U("update PARAM_BOURSES set USE_AIDES_POURCENT = 1, USE_AIDE_TICKET_REPAS = 1"));
  }
  void SetUp() override {
    Cdm2Test::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so without this test the module
    // would be used half prepared.
    if (HasFatalFailure()) return;
    aides = &module().AideCDS;
    // Registered before any opening, because the main window finds the class by its name.
    EnregistrerFAide();
    montrerPrincipale();
  }
  // Null when the opener returns nothing or another kind of window, hence the ASSERT that follows
  // each call.
  TFAide* ouvrir() { return qobject_cast<TFAide*>(principale->OpenMdiForm("TFAide", U("Aides"))); }
  // ID:DESIGNATION:REPORTAUTOMATIQUE:TICKET_REPAS:MONTANT_TICKET_REPAS:MONTANT_MAX of a stored aid.
  QString enBase(const QString& designation) {
    // Each nullable column goes through coalesce, as one null would make the whole concatenation
    // null. An unknown designation gives an empty string, which tests read as "not stored". The
    // designation must be passed in capitals, as the field saves it.
    return scalar(U("select ID || ':' || DESIGNATION || ':' || coalesce(REPORTAUTOMATIQUE, 'null') || ':' || "
                    "coalesce(TICKET_REPAS, 'null') || ':' || coalesce(MONTANT_TICKET_REPAS, 'null') || ':' || "
                    "coalesce(MONTANT_MAX, 'null') from AIDES where DESIGNATION = ?"),
                  {designation})
        .toString();
  }
  int nombreAides() { return scalar(U("select count(*) from AIDES")).toInt(); }
  int verrous() { return scalar(U("select count(*) from LOCK where LOCK_NAME = 'Aides'")).toInt(); }
  // Selecting first makes the keys replace the old text; an empty text would leave the old one in
  // place.
  static void taper(QLineEdit* edit, const QString& texte) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, texte);
  }
  // A lock "Aides" of another workstation on one aid.
  struct AutrePoste {
    // Declaration order matters: members are destroyed in reverse, so the lock goes before its
    // connection, and the connection before the attachment it uses.
    std::unique_ptr<Attachment> base;
    SqlConnection connexion;
    std::unique_ptr<TLock> verrou;
  };
  std::unique_ptr<AutrePoste> autrePoste() {
    auto p = std::make_unique<AutrePoste>();
    p->base = attachAgain();
    p->connexion.UseAttachment(p->base.get());
    p->verrou = std::make_unique<TLock>(U("Aides"), &p->connexion);
    // Both locks live in one process on one machine; a different computer name makes this one
    // count as another workstation.
    p->verrou->SetComputerName(U("POSTE2"));
    return p;
  }
  // Starts from an empty list, so each call asks for this one aid whatever was asked before. False
  // means someone else holds it.
  static bool prendre(AutrePoste& p, int id) {
    p.verrou->ClearLockRows();
    p.verrou->AddLockRow(U("AIDES"), QString::number(id));
    return p.verrou->Acquire();
  }

  // Keeps the decimal comma in force for the whole test: amounts are typed as "12,50" and shown as
  // "30,00".
  LocaleScope francais;
  // Belongs to the module, not to the fixture or the window; moving it moves the editor's current
  // aid.
  TZylClientDataSet* aides = nullptr;
};

// The "% si aide proportionnelle" keeps a percentage from 0 to 100 only:
// one outside is refused at the validation, before anything is written,
// and the typing stays for its correction.
class AidePourcentTest : public AideFormTest, public ::testing::WithParamInterface<PourcentageSaisiCas> {};

// Each case gives a typed text, whether it is kept and the value then stored. A kept one must end
// in browsing without a message; a refused one must leave the entry open and the table's row count
// unchanged.
TEST_P(AidePourcentTest, KeptFromZeroToHundredOnly) {
  const PourcentageSaisiCas& c = GetParam();
  QPointer<TFAide> f = ouvrir();
  ASSERT_TRUE(f);
  const int avant = nombreAides();
  f->NavFrame1->Ajouter->click();
  taper(f->DesignationDB, U("aide proportionnelle"));
  ASSERT_TRUE(f->DBEditPourcent->isVisible());
  taper(f->DBEditPourcent, U(c.texte));
  f->NavFrame1->Valider->click();
  // Searched in capitals although typed in small letters, because the designation field converts
  // what is typed. For a refused case the value is null and isn't looked at.
  const QVariant stocke =
      scalar(U("select cast(POURCENT as numeric(9,2)) from AIDES where DESIGNATION = 'AIDE PROPORTIONNELLE'"));
  if (c.garde) {
    EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.texts().join(U("|")).toStdString();
    EXPECT_EQ(f->NavFrame1->Etat, 0);
    // Compared as amounts, so the way the database writes its decimals doesn't matter.
    EXPECT_EQ(stocke.value<Money>(), Money::fromString(U(c.stocke)));
    return;
  }
  EXPECT_EQ(prompts.lastText(), MessagePourcentageHorsLimites(U(c.texte)));
  EXPECT_EQ(f->NavFrame1->Etat, 1) << "still typing";
  EXPECT_EQ(f->DBEditPourcent->text(), U(c.texte)) << "what was typed is kept";
  EXPECT_EQ(nombreAides(), avant);
  // Ends the entry, since a window with a change in progress refuses to close.
  f->NavFrame1->Annuler->click();
}

INSTANTIATE_TEST_SUITE_P(Saisies, AidePourcentTest, ::testing::ValuesIn(PourcentagesSaisis),
                         [](const auto& info) { return NomPourcentageSaisi(info.param); });

// Follows one aid from creation to change, checking the stored row, the lock and the row count at
// each stage.
TEST_F(AideFormTest, AddModifyAndValidateReachTheTable) {
  QPointer<TFAide> f = ouvrir();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->windowTitle(), U("Aides"));
  EXPECT_TRUE(aides->Active());
  EXPECT_FALSE(f->DesignationDB->isEnabled()) << "browsing: controls disabled";
  const int avant = nombreAides();

  // Add: a new aid, carried over neither automatically nor on tickets.
  f->NavFrame1->Ajouter->click();
  EXPECT_EQ(f->NavFrame1->STATUS->text(), U("Création"));
  ASSERT_TRUE(f->DesignationDB->isEnabled());
  taper(f->DesignationDB, U("aide cantine"));
  taper(f->DBEditMontantMax, U("12,50"));
  f->NavFrame1->Valider->click();
  EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.texts().join(U("|")).toStdString();
  EXPECT_EQ(f->NavFrame1->Etat, 0);
  EXPECT_EQ(nombreAides(), avant + 1);
  const QString ligne = enBase(U("AIDE CANTINE"));
  ASSERT_FALSE(ligne.isEmpty());
  // The ID is the first part of the line; the rest is compared separately, since the number drawn
  // isn't known in advance.
  const int id = ligne.section(QLatin1Char(':'), 0, 0).toInt();
  EXPECT_GT(id, 0);
  // The two zeros are those written by the add handler, the null is the meal amount left blank,
  // and 12.50 is the typed cap.
  EXPECT_EQ(ligne.section(QLatin1Char(':'), 1), U("AIDE CANTINE:0:0:null:12.50"));
  EXPECT_EQ(f->NavFrame1->DBLookupComboBox1->Text(), U("AIDE CANTINE"));
  EXPECT_FALSE(f->DesignationDB->isEnabled());

  // Modify: the lock is held while editing, released at the validation.
  ASSERT_TRUE(aides->Locate(U("ID"), id));
  f->NavFrame1->Modifier->click();
  EXPECT_EQ(f->NavFrame1->Etat, 2);
  EXPECT_EQ(verrous(), 1);
  // The held item names table and ID, which shows the lock covers this aid and not the whole list.
  EXPECT_EQ(f->Verrou().HeldItems(), QStringList{U("AIDES=%1").arg(id)});
  taper(f->DesignationDB, U("aide cantine midi"));
  // Both boxes start at 0, so one click each stores 1.
  f->ReaffectationAuto->click();
  f->DBCheckBoxTicketRepas->click();
  taper(f->DBEditMontant, U("1,20"));
  f->NavFrame1->Valider->click();
  EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.texts().join(U("|")).toStdString();
  // Same ID with the new name, and the cap left untouched: the row was updated, not added again.
  EXPECT_EQ(enBase(U("AIDE CANTINE MIDI")), U("%1:AIDE CANTINE MIDI:1:1:1.20:12.50").arg(id));
  EXPECT_EQ(verrous(), 0);
  EXPECT_EQ(nombreAides(), avant + 1);
}

// Amounts typed with a third decimal are saved to the cent by the
// installation's rule, as every amount typed.
TEST_F(AideFormTest, AmountsWithAThirdDecimalAreSavedToTheCent) {
  // The third decimal is dropped here, not rounded up: 12,509 gives 12.50 where rounding would
  // give 12.51. In the same way 1,255 gives 1.25 and 12,345 gives 12,34.
  QPointer<TFAide> f = ouvrir();
  ASSERT_TRUE(f);
  f->NavFrame1->Ajouter->click();
  taper(f->DesignationDB, U("aide arrondie"));
  f->DBCheckBoxTicketRepas->click();
  taper(f->DBEditMontant, U("1,255"));
  taper(f->DBEditMontantMax, U("12,509"));
  // A proportional aid's percentage too: the one the aid is computed with.
  ASSERT_TRUE(f->DBEditPourcent->isVisibleTo(f));
  taper(f->DBEditPourcent, U("12,345"));
  f->NavFrame1->Valider->click();
  EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.texts().join(U("|")).toStdString();
  EXPECT_EQ(f->NavFrame1->Etat, 0);
  // Section 4 onwards leaves the meal amount and the cap.
  EXPECT_EQ(enBase(U("AIDE ARRONDIE")).section(QLatin1Char(':'), 4), U("1.25:12.50"));
  EXPECT_EQ(scalar(U("select cast(POURCENT as varchar(20)) from AIDES where DESIGNATION = 'AIDE ARRONDIE'")).toString(),
            MontantSaisi(U("12,345")).toString(2));
  EXPECT_EQ(f->DBEditPourcent->text(), U("12,34"));
}

TEST_F(AideFormTest, ABlankOrTakenDesignationIsRefusedAndCancelLeavesNothing) {
  QPointer<TFAide> f = ouvrir();
  ASSERT_TRUE(f);
  const int avant = nombreAides();
  // The first case types nothing. The second types small letters and must still meet the stored
  // "AIDE MONTANT", since the field puts them in capitals.
  struct Case {
    const char* tape;
    const char* message;
  } cases[] = {{"", "Absence de désignation"}, {"aide montant", "Cette désignation existe déjà"}};
  for (const Case& c : cases) {
    prompts.shown.clear();
    f->NavFrame1->Ajouter->click();
    if (*c.tape) taper(f->DesignationDB, U(c.tape));
    f->NavFrame1->Valider->click();
    EXPECT_EQ(prompts.lastText(), U(c.message)) << c.tape;
    EXPECT_EQ(f->NavFrame1->Etat, 1) << "still creating";
    EXPECT_EQ(nombreAides(), avant);
    // Cancelling brings each case back to browsing, so the next one starts from a clean entry with
    // the row count as before.
    f->NavFrame1->Annuler->click();
    EXPECT_EQ(f->NavFrame1->Etat, 0);
    EXPECT_FALSE(f->DesignationDB->isEnabled());
    EXPECT_EQ(nombreAides(), avant);
  }
  // A cancelled change goes back to the stored row and frees the lock.
  ASSERT_TRUE(aides->Locate(U("ID"), A::Plafond40));
  f->NavFrame1->Modifier->click();
  taper(f->DesignationDB, U("AUTRE NOM"));
  f->NavFrame1->Annuler->click();
  EXPECT_EQ(f->DesignationDB->text(), U("AIDE PLAFOND 40"));
  // Read from the table as well as from the control, to show that the abandoned name never reached
  // it.
  EXPECT_EQ(enBase(U("AIDE PLAFOND 40")), U("15003:AIDE PLAFOND 40:0:0:0.00:40.00"));
  EXPECT_EQ(verrous(), 0);
}

// Checks the lock from both sides: first the other workstation holds the aid, then this window
// does.
TEST_F(AideFormTest, AnAidLockedOnAnotherWorkstationIsNeitherModifiedNorDeleted) {
  QPointer<TFAide> f = ouvrir();
  ASSERT_TRUE(f);
  auto poste = autrePoste();
  ASSERT_TRUE(prendre(*poste, A::Plafond40));
  ASSERT_TRUE(aides->Locate(U("ID"), A::Plafond40));
  f->NavFrame1->Modifier->click();
  EXPECT_EQ(prompts.lastText(), U("Données vérouillées"));
  EXPECT_EQ(f->NavFrame1->Etat, 0);
  // The refusal came before the dataset entered edit, so there is nothing to cancel.
  EXPECT_EQ(aides->State(), DataSetState::Browse);
  EXPECT_FALSE(f->DesignationDB->isEnabled());
  prompts.shown.clear();
  f->NavFrame1->Supprimer->click();  // no confirmation is asked
  EXPECT_EQ(prompts.lastText(), U("Données vérouillées"));
  EXPECT_FALSE(enBase(U("AIDE PLAFOND 40")).isEmpty());
  poste->verrou->Release();

  // The other way: this window's change keeps the other workstation out.
  prompts.shown.clear();
  f->NavFrame1->Modifier->click();
  EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.texts().join(U("|")).toStdString();
  EXPECT_EQ(f->NavFrame1->Etat, 2);
  // The same call succeeds after the cancel below, which shows that cancelling frees the row.
  EXPECT_FALSE(prendre(*poste, A::Plafond40));
  EXPECT_TRUE(prendre(*poste, A::Pourcent)) << "only that aid is locked";
  poste->verrou->Release();
  f->NavFrame1->Annuler->click();
  EXPECT_TRUE(prendre(*poste, A::Plafond40));
  poste->verrou->Release();
  // Closed while the attachment it uses still exists.
  poste->connexion.Close();
}

TEST_F(AideFormTest, DeletionAsksAndRefusesAnAidStillGranted) {
  QPointer<TFAide> f = ouvrir();
  ASSERT_TRUE(f);
  // Granted to individuals: refused before any question.
  ASSERT_TRUE(aides->Locate(U("ID"), A::Montant));
  f->NavFrame1->Supprimer->click();
  // One message and no question: the refusal comes from the count of uses, before the navigator
  // asks anything.
  ASSERT_EQ(prompts.shown.size(), 1);
  EXPECT_EQ(prompts.lastText(),
            U("Suppression impossible : AIDE MONTANT est utilisé par 3 enregistrement(s) de AIDE_INDIV"));
  EXPECT_FALSE(enBase(U("AIDE MONTANT")).isEmpty());
  EXPECT_EQ(verrous(), 0);

  // Unused: "Non" keeps it, "Oui" deletes it at once.
  ASSERT_TRUE(aides->Locate(U("ID"), A::Plafond40));
  // Prepared before the click, because the confirmation is modal and click() doesn't return until
  // it is answered.
  CliquerDansFenetreModale(U("Non"));
  f->NavFrame1->Supprimer->click();
  EXPECT_FALSE(enBase(U("AIDE PLAFOND 40")).isEmpty());
  ASSERT_TRUE(aides->Locate(U("ID"), A::Plafond40));
  CliquerDansFenetreModale(U("Oui"));
  f->NavFrame1->Supprimer->click();
  EXPECT_TRUE(enBase(U("AIDE PLAFOND 40")).isEmpty());
  // Gone from the window's dataset too, not just from the table.
  EXPECT_FALSE(aides->Locate(U("ID"), A::Plafond40));
  EXPECT_EQ(verrous(), 0);
  // Still the single refusal from the start: the two confirmations aren't recorded among the
  // prompts, and the deletion added no message.
  EXPECT_EQ(prompts.shown.size(), 1) << prompts.texts().join(U("|")).toStdString();
}

TEST_F(AideFormTest, AFamilyQuotientAidHidesItsSettings) {
  QPointer<TFAide> f = ouvrir();
  ASSERT_TRUE(f);
  struct Case {
    int id;
    bool reglages;
  } cases[] = {{A::Ticket, true}, {A::Quotient, false}, {A::Plafond30, true}};
  for (const Case& c : cases) {
    ASSERT_TRUE(aides->Locate(U("ID"), c.id));
    // isVisibleTo looks at the control within the form, whether or not the form itself is on
    // screen.
    EXPECT_EQ(f->PanelMontantMax->isVisibleTo(f), c.reglages) << c.id;
    EXPECT_EQ(f->ReaffectationAuto->isVisibleTo(f), c.reglages) << c.id;
    EXPECT_EQ(f->DBEditPourcent->isVisibleTo(f), c.reglages) << c.id;
    EXPECT_EQ(f->LabelPourcent->isVisibleTo(f), c.reglages) << c.id;
    EXPECT_EQ(f->GroupBoxTicketRepas->isVisibleTo(f), c.reglages) << c.id;
  }
}

TEST_F(AideFormTest, OpenedOnceAndClosedWithItsHandlerUnhooked) {
  QPointer<TFAide> f = ouvrir();
  ASSERT_TRUE(f);
  // Opening it a second time gives back the same window instead of a new one.
  EXPECT_EQ(ouvrir(), f.data());
  EXPECT_TRUE(principale->Gestion().EstOuverte("TFAide"));
  // A change in progress keeps the window open.
  f->NavFrame1->Modifier->click();
  f->CadreMdi()->close();
  // Lets a deferred deletion happen, if there were one, before checking that the window survived.
  QCoreApplication::processEvents();
  ASSERT_FALSE(f.isNull());
  f->NavFrame1->Annuler->click();
  f->CadreMdi()->close();
  // The window is deleted some time after its close, so the test waits for the pointer to become
  // null.
  ASSERT_TRUE(WaitUntil([&] { return f.isNull(); }));
  EXPECT_FALSE(principale->Gestion().EstOuverte("TFAide"));
  EXPECT_EQ(verrous(), 0);
  // The module's dataset outlives the window: scrolling it calls nothing of it.
  EXPECT_FALSE(bool(aides->AfterScroll));
  // A handler left on the dataset would call a destroyed window during these moves.
  aides->Last();
  aides->First();
}

TEST_F(AideFormTest, Screenshots) {
  TFAide* f = ouvrir();
  ASSERT_TRUE(f);
  QMdiSubWindow* cadre = f->CadreMdi();
  ASSERT_NE(cadre, nullptr);
  ASSERT_TRUE(aides->Locate(U("ID"), A::Ticket));
  QCoreApplication::processEvents();
  // A stored 1.50 is shown with two decimals and the French comma, by the format set on the field.
  EXPECT_EQ(f->DBEditMontant->text(), U("1,50"));
  ASSERT_TRUE(SaveScreenshot(*cadre, U("aide_browse.png")));
  f->NavFrame1->Modifier->click();
  taper(f->DBEditMontantMax, U("25"));
  ASSERT_TRUE(SaveScreenshot(*cadre, U("aide_edit.png")));
  // Leaves the change before moving to the next aid, so the typed 25 isn't kept.
  f->NavFrame1->Annuler->click();
  ASSERT_TRUE(aides->Locate(U("ID"), A::Quotient));
  ASSERT_TRUE(SaveScreenshot(*cadre, U("aide_quotient.png")));
}

}  // namespace

namespace {

// The school's settings: neither percentages nor meal-ticket aids.
class AideFormSansOptionsTest : public AideFormTest {
protected:
  // The columns still exist; only the settings differ, so what is hidden here is hidden by the
  // options.
  void prepare() override {
    A::Ajouter(*db);
    exec(U("update PARAM_BOURSES set USE_AIDES_POURCENT = 0, USE_AIDE_TICKET_REPAS = 0"));
  }
};

TEST_F(AideFormSansOptionsTest, TheCapFollowsTheDesignationWhenNothingElseShows) {
  TFAide* f = ouvrir();
  ASSERT_TRUE(f);
  ASSERT_TRUE(aides->Locate(U("ID"), A::Plafond30));
  EXPECT_FALSE(f->DBEditPourcent->isVisibleTo(f));
  EXPECT_FALSE(f->GroupBoxTicketRepas->isVisibleTo(f));
  ASSERT_TRUE(f->PanelMontantMax->isVisibleTo(f));
  EXPECT_EQ(f->DBEditMontantMax->text(), U("30,00"));
  // The panel must sit at 40, under the limit of 10 + 40 = 50. A gap left for the percentage row
  // would put it at 70 and fail.
  EXPECT_LT(f->PanelMontantMax->y(), f->DesignationDB->y() + 40) << "no gap left by the hidden rows";
  QCoreApplication::processEvents();
  ASSERT_TRUE(SaveScreenshot(*f->CadreMdi(), U("aide_sans_options.png")));
}

}  // namespace
