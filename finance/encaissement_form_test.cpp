// The receipts window on a copy of the school, opened by the main window:
// its modes, keys and the receipt it stores.
#include "finance/encaissement_form.h"
#include "app/data/finances_selection.h"
#include "app/session/installation_settings.h"
#include "app/client_main_test_support.h"
#include "app/data/cdm.h"
#include "app/data/cdm2_test_support.h"
#include "app/data/nav_frame.h"
#include "app/session/dm_login.h"
#include "app/session/droits_actions.h"
#include "app/session/login_consultation_test_support.h"
#include "app/session/verification_zyl_password.h"
#include "app/window_classes.h"
#include "finance/cheque.h"
#include "finance/fenetres_finance.h"
#include "finance/pre_encaissement_dm.h"
#include "finance/ventilation_frame.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/modal_script.h"
#include "finance/search_finances_form.h"
#include "finance/solde_frame.h"
#include "foundation/common/bank_settings.h"
#include "foundation/common/constants.h"
#include "foundation/common/montants_saisis_cas.h"
#include "finance/encaissement_controleur.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/data/field.h"
#include "platform/testing/school_db.h"
#include "platform/testing/school_droits.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_edit.h"
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {

using namespace Ecole;
// Built from text, so the expected amounts never pass through a double: M("12.50") is 12.50 to the
// cent. The literals use a point, whatever separator the locale shows in the window.
Money M(const char* texte) { return Money::fromString(QString::fromLatin1(texte)); }

// Both ids are given explicitly in prepare(), so tests can open these movements without first
// looking them up.
constexpr int Remboursement = 13410;  // a refund to DUPONT Chloé
constexpr int Debit = 13411;          // her direct debit, rejected

// Joins the copied school, the main window and scripted services. prepare() adds the two movements
// the school lacks, SetUp() swaps the window's static services for fakes before any window opens,
// and TearDown() undoes this once the windows are gone. Tests read results from three places: the
// window's controls, the shared FinancesCDS through idCourant(), and the database through nombre()
// and scalar().
class EncaissementFormTest : public FenetrePrincipaleTest<Cdm2Test> {
protected:
  void prepare() override {
    // A refund is a movement with TYPE_ENREG 3. Its one line, inserted next, carries the same
    // 12.00, so the window must show 12.00 as the total of the lines.
    exec(U("insert into FINANCES (ID, INDIVIDU, MONTANT, RIB, DATE_ENCAISSEMENT, MODE, NOM_PRENOM, TYPE_ENREG, TIRE, "
           "SUPPRESSION, NON_MODIFIABLE) values (?, 3, 12.00, 'FR7630006000011234567890189', ?, 2, 'DUPONT Chloé', 3, "
           "'DUPONT MARC', 0, 0)"),
         {Remboursement, DateTime::now().addDays(-2).toQDateTime()});
    exec(U("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, PRELEVEMENT, SUPPRESSION, VENTIL_ON) "
           "values (13410, ?, 4, 12.00, 1, 0, 0)"),
         {Remboursement});
    // A rejected debit holds 0 in MONTANT and the amount in MONTANT_PRELEV_REJETER, on the
    // movement and on its line alike. Unticking the box must bring 50.00 back into MONTANT in both
    // tables.
    exec(U("insert into FINANCES (ID, INDIVIDU, MONTANT, MONTANT_PRELEV_REJETER, DATE_ENCAISSEMENT, MODE, NOM_PRENOM, "
           "TYPE_ENREG, TIRE, SUPPRESSION, NON_MODIFIABLE) values (?, 3, 0, 50.00, ?, 4, 'DUPONT Chloé', 1, "
           "'DUPONT MARC', 0, 0)"),
         {Debit, DateTime::now().addDays(-3).toQDateTime()});
    // The line takes the same id as its movement, 13411, which is how the tests find it again in
    // VENTILATION.
    exec(U("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, MONTANT_PRELEV_REJETER, PRELEVEMENT, "
           "SUPPRESSION, VENTIL_ON) values (13411, ?, 4, 0, 50.00, 0, 0, 0)"),
         {Debit});
    // Dated from the day of the run, like the two movements above, so the order stays the same on
    // any day: the debit three days back, the refund two, these one.
    exec(U("update FINANCES set DATE_ENCAISSEMENT = ? where ID in (1, 2, 4)"), {DateTime::now().addDays(-1).toQDateTime()});
    // The rows above were inserted with fixed ids, without drawing from the generators. Both are
    // moved to 13411, so that the next value drawn, 13412 with a step of one, doesn't collide with
    // them.
    exec(U("set generator FINANCES to 13411"));
    exec(U("set generator VENTILATION to 13411"));
  }
  void SetUp() override {
    Cdm2Test::SetUp();
    // A fatal assertion in the base SetUp() only returns from that function. Without this test,
    // the lines below would go on with a database or modules that were not set up.
    if (HasFatalFailure()) return;
    module();
    centraux = creerModulesCentraux();
    // Services is static, so it outlives the test. The value found here is put back in TearDown(),
    // because the replacement captures this fixture and must not be called after it is destroyed.
    services = TFEncaissement::Services;
    TFEncaissement::Services = [this](TFEncaissement&) {
      ServicesEncaissement s;
      // Reads the flag at the time of the call, not when the services are built, so a test may
      // switch the terminal on after its window is open.
      s.CarteActivee = [this] { return terminal.actif; };
      // The card terminal as scripted by the test: what it is asked to
      // charge, and its answer; meanwhile the customer (or a cheque reader)
      // may act on the window.
      s.PayerParCarte = [this](Money montant) {
        // Noted before the answer, so a charge counts even when it is refused or when something
        // else happens during the wait.
        terminal.debits << montant;
        // Runs while the caller is still waiting for the payment, that is, inside the running
        // validation. This is how a test plays an event that arrives while the card dialog is
        // open.
        if (terminal.pendant) terminal.pendant();
        return terminal.accepte;
      };
      s.DemanderImpression = [](int) { return false; };
      s.ImprimerRecu = [this](int finance) { imprimes << finance; };
      s.ModeIBAN = [] { return true; };
      return s;
    };
    SetVerificationZylPassword(&prompts);
    EnregistrerFenetresFinance();
    // Shown last, once the fake services, the password prompts and the finance windows are in
    // place, since ouvrir() opens its windows through it.
    montrerPrincipale(QSize(1400, 900));
  }
  void TearDown() override {
    // The main window goes first, with the windows it holds, while the services and the
    // pre-receipt module they may use still exist.
    principale.reset();
    // A global flag that one test raises. Lowering it here keeps it from reaching the next test
    // when an assertion ends that one early.
    SuppressionEnCours = false;
    TFEncaissement::Services = services;
    SetVerificationZylPassword(nullptr);
    LibererPreEncaissementDM();
    FenetrePrincipaleTest::TearDown();
  }
  // Opens by class name through the main window, as the program does. The cast gives null if
  // nothing or another kind of window comes back, so callers assert the result before using it.
  // Events are processed so that what opening has posted is done before the first check. The tests
  // pass -1 as the id when they want no given movement.
  TFEncaissement* ouvrir(int mode, int id) {
    auto* f = dynamic_cast<TFEncaissement*>(
        principale->OpenMdiFormOnRecord(U("TFEncaissement"), U("Encaissements"), mode, id));
    QCoreApplication::processEvents();
    return f;
  }
  // Reads the shared dataset, not the window. It therefore also gives the id of a receipt still
  // being typed, which has one before it is stored.
  int idCourant() { return cdm2->FinancesCDS.FieldByName(U("ID")).AsInteger(); }
  // A null or missing value counts as 0, because QVariant::toInt() gives 0 for it. A test that
  // must tell null from 0 uses scalar() and isNull().
  int nombre(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toInt(); }
  void fermer(TFEncaissement* f) {
    // Accepts null, which is what a caller's QPointer gives once its window is gone. The events
    // processed after close() let its consequences run before the caller goes on.
    QPointer<TFEncaissement> garde(f);
    if (garde) garde->close();
    QCoreApplication::processEvents();
  }
  // The window as a user sees it, framed by the main window.
  void photo(TFEncaissement* f, const char* nom) {
    QCoreApplication::processEvents();
    // A fatal assertion leaves only this helper: the test is marked failed, but its remaining
    // steps still run.
    ASSERT_TRUE(SaveScreenshot(*f, QString::fromLatin1(nom)));
  }

  // Starts switched off and accepting. The amounts are kept in order, so a test can tell a new
  // charge from a repeated one, and pendant is skipped while empty.
  struct TerminalScripte {
    bool actif = false;
    bool accepte = true;
    QList<Money> debits;
    std::function<void()> pendant;
  } terminal;
  // A new receipt of DUPONT Chloé typed in the window: the amount on her
  // ticket wallet, in the given mode.
  void saisir(TFEncaissement* f, const char* montant, int mode) {
    // The entry must be started first: the individual, the mode and the amount are all written to
    // the record it creates.
    f->NavFrame1->Ajouter->click();
    f->ChoisirIndividu(Individu::DupontChloe);
    cdm2->FinancesCDS.FieldByName(U("MODE")).SetAsInteger(mode);
    f->EditMontant->setFocus();
    f->EditMontant->clear();
    // Typed key by key, so the window's own reading of the text runs as for a user instead of the
    // field being set directly.
    QTest::keyClicks(f->EditMontant, QString::fromLatin1(montant));
    // The same text gives the line its amount, so the lines total exactly the amount typed, for
    // example 37.77 against 37.77, and the entry can be validated.
    f->FrameVentil1->SetMontantService(1, 2, M(montant));
  }
  // The database refuses the receipt being typed: its id is taken meanwhile.
  void refuserLeRecu() {
    // The id is already drawn while the receipt is typed, so a row stored under it makes the later
    // insert collide. Call this after the entry is started and before "Valider": earlier,
    // idCourant() would give another movement's id.
    exec(U("insert into FINANCES (ID, INDIVIDU, MONTANT, TYPE_ENREG) values (?, 3, 1.00, 1)"), {idCourant()});
  }
  QStringList messages() const {
    QStringList out;
    // Questions and choices are left out, so a test can look for what the user was told without
    // the confirmations asked on the way.
    for (const auto& s : prompts.shown)
      if (s.kind == QLatin1String("message")) out << s.text;
    return out;
  }

  std::function<ServicesEncaissement(TFEncaissement&)> services;
  QList<int> imprimes;
};

TEST_F(EncaissementFormTest, ModeZeroShowsTheMovementGiven) {
  QPointer<TFEncaissement> f = ouvrir(0, Finances::EspecesDupont);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->windowTitle(), U("Encaissements"));
  EXPECT_EQ(idCourant(), Finances::EspecesDupont);
  EXPECT_EQ(f->PieceE->text(), U("2"));
  EXPECT_EQ(f->Badge->text(), cdm2->FinancesCDS.FieldByName(U("BADGE")).AsString());
  EXPECT_EQ(f->EditMontant->text(), M("50.00").toString(2));
  EXPECT_TRUE(f->Navigation());
  EXPECT_FALSE(f->UnMouvement());
  // Either state will do: the field may be disabled, or enabled but read-only. Only a field open
  // to typing fails.
  EXPECT_FALSE(f->EditMontant->isEnabled() && !f->EditMontant->isReadOnly()) << "read-only while browsing";
  EXPECT_FALSE(f->LabelFQENum->isVisibleTo(f));
  EXPECT_TRUE(f->ButtonAjouterIdentique->isVisibleTo(f));
  EXPECT_FALSE(f->DBEditRIB->isVisibleTo(f)) << "a receipt has its reference instead";
  EXPECT_TRUE(f->ReferenceE->isVisibleTo(f));
  photo(f, "encaissement_consultation.png");
  // A movement of a validated daily sheet says so.
  ASSERT_TRUE(cdm2->FinancesCDS.Locate(U("ID"), Finances::ChequeMartin));
  // The test moves the dataset and calls nothing on the window, so this also checks that the
  // window follows the current record by itself.
  EXPECT_TRUE(f->LabelFQENum->isVisibleTo(f));
  EXPECT_TRUE(f->LabelFQENum->text().startsWith(U("Encaissement validé sur la FQE n°"))) << f->LabelFQENum->text().toStdString();
}

// A list left without movements (another kind chosen, none of it in the
// period) shows no badge, amount or balances of the movement shown before.
TEST_F(EncaissementFormTest, AnEmptiedListShowsNothingOfTheLastMovement) {
  // Gives the movement a badge so that there is something to clear. The two assertions after
  // opening make sure of it; without them, fields empty from the start would pass.
  exec(U("update FINANCES set BADGE = 1003 where ID = ?"), {Finances::EspecesDupont});
  QPointer<TFEncaissement> f = ouvrir(0, Finances::EspecesDupont);
  ASSERT_TRUE(f);
  ASSERT_FALSE(f->Badge->text().isEmpty());
  ASSERT_FALSE(f->EditMontant->text().isEmpty());
  // No movement has this kind, so the selection reloads to an empty list, which the count below
  // confirms before the controls are checked.
  cdm2->Selection->SetTypeEnreg(99);
  QCoreApplication::processEvents();
  ASSERT_EQ(cdm2->FinancesCDS.RecordCount(), 0);
  EXPECT_EQ(f->Badge->text(), QString());
  EXPECT_EQ(f->EditMontant->text(), QString());
  // An empty list shows balances of zero in their usual format, not blank ones, unlike the badge
  // and the amount.
  EXPECT_EQ(f->SoldeFrame1->Montant(f->SoldeFrame1->Ticket), MontantToStr(Money()));
  fermer(f);
}

// "Imprimer le reçu" on a stored movement without a receipt number gives it
// one: refused, before the receipt shows, to a profile that may not change
// the receipts; a numbered movement prints for it.
TEST_F(EncaissementFormTest, PrintingAnUnnumberedReceiptNeedsTheChangeRight) {
  Ecole::Droits::AjouterConsultation(*db);
  exec(U("update FINANCES set RECU = null where ID = ?"), {Finances::EspecesDupont});
  exec(U("update FINANCES set RECU = 41 where ID = ?"), {Finances::ChequeMartin});
  LoginConsultation consultation(*db);
  QPointer<TFEncaissement> f = ouvrir(0, Finances::EspecesDupont);
  ASSERT_TRUE(f);
  ASSERT_EQ(idCourant(), Finances::EspecesDupont);
  // Enabled by hand so that the click reaches the handler. The test is about the refusal given
  // there, which must hold whatever the state of the button.
  f->ButtonPrintRecu->setEnabled(true);
  f->ButtonPrintRecu->click();
  EXPECT_TRUE(imprimes.isEmpty());
  // value() gives an empty text when there is no message at all, so a missing refusal shows as a
  // failed comparison instead of an index out of range.
  EXPECT_EQ(messages().value(messages().size() - 1), U("Votre profil ne permet pas de modifier"));
  // Read from the database and tested for null, since a number given and then refused would
  // otherwise go unseen.
  EXPECT_TRUE(scalar(U("select RECU from FINANCES where ID = ?"), {Finances::EspecesDupont}).isNull());
  ASSERT_TRUE(cdm2->FinancesCDS.Locate(U("ID"), Finances::ChequeMartin));
  f->ButtonPrintRecu->click();
  EXPECT_EQ(imprimes, QList<int>{Finances::ChequeMartin});
  fermer(f);
}

TEST_F(EncaissementFormTest, ARefundByItsKindOpensInModeZero) {
  // Here 3 is the kind of movement and 0 the mode. In ouvrir(3, id), 3 is the mode, that of the
  // pre-receipts. The checks below make sure the first isn't taken for the second.
  QPointer<TFEncaissement> f = dynamic_cast<TFEncaissement*>(principale->OuvrirEncaissement(3, 0, Remboursement));
  QCoreApplication::processEvents();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Mode, 0) << "not the pre-receipt mode";
  EXPECT_FALSE(f->Controleur().ModePreEncaissement);
  EXPECT_EQ(f->windowTitle(), U("Remboursements"));
  EXPECT_EQ(f->Controleur().TypeEnreg, 3);
  EXPECT_EQ(idCourant(), Remboursement);
  EXPECT_TRUE(f->DBEditRIB->isVisibleTo(f));
  // The expected value comes from the setting at the time of the run, so the check holds with or
  // without IBAN mode.
  EXPECT_EQ(f->DBEditBIC->isVisibleTo(f), ModeIBAN()) << "the BIC in IBAN mode only";
  EXPECT_FALSE(f->ReferenceE->isVisibleTo(f));
  EXPECT_FALSE(f->RecuE->isVisibleTo(f));
  EXPECT_EQ(f->LabelCompensation->text(), U("Domiciliation"));
  photo(f, "encaissement_remboursement.png");
}

// F3 opens the movement search on the finances selection; the movement
// chosen there is the one shown afterwards.
TEST_F(EncaissementFormTest, F3SearchesTheMovementsAndShowsTheOneChosen) {
  QPointer<TFEncaissement> f = ouvrir(0, Finances::EspecesDupont);
  ASSERT_TRUE(f);
  ModalScript script;
  // The step is registered before the key is sent, because the search is modal: keyClick() returns
  // only once the script has closed it.
  script.then("TFSearchFinances", [&](QWidget* w) {
    auto& r = *static_cast<TFSearchFinances*>(w);
    EXPECT_TRUE(r.windowTitle().startsWith(U("Recherche d'un "))) << r.windowTitle().toStdString();
    r.EditID->setFocus();
    r.ChampRecherche = U("ID");
    r.EditID->setText(QString::number(Finances::ChequeMartin));
    r.Valider->click();
  });
  QTest::keyClick(f, Qt::Key_F3);
  // Nothing left pending proves that the search did open and that the step ran.
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(idCourant(), Finances::ChequeMartin);
  EXPECT_EQ(f->PieceE->text(), cdm2->FinancesCDS.FieldByName(U("ID")).AsString());
}

// F3 while a movement is being changed searches nothing: the search would
// move the selection, posting the amount typed, and the next "Valider"
// would store it on that movement without its lines.
TEST_F(EncaissementFormTest, F3DuringAnEntrySearchesNothingAndKeepsTheMovement) {
  QPointer<TFEncaissement> f = ouvrir(0, Finances::EspecesDupont);
  ASSERT_TRUE(f);
  f->NavFrame1->Modifier->click();
  // Saisie tells the state of the entry: 0 when browsing, 1 for a new movement, 2 for a change to
  // a stored one. Validating or cancelling brings it back to 0.
  ASSERT_EQ(f->Controleur().Saisie, 2);
  f->EditMontant->setFocus();
  f->EditMontant->clear();
  QTest::keyClicks(f->EditMontant, U("5"));
  int recherches = 0;
  ModalScript script(2000);
  // The step would choose another movement if the search opened, which is the harmful case. It
  // stays pending while F3 is ignored, and the last F3 of the test uses it.
  script.then("TFSearchFinances", [&](QWidget* w) {
    ++recherches;
    auto& r = *static_cast<TFSearchFinances*>(w);
    r.EditID->setFocus();
    r.ChampRecherche = U("ID");
    r.EditID->setText(QString::number(Finances::CarteSimon));
    r.Valider->click();
  });
  QTest::keyClick(f->EditMontant, Qt::Key_F3);
  QCoreApplication::processEvents();
  EXPECT_EQ(recherches, 0) << "no search while a movement is typed";
  EXPECT_EQ(idCourant(), Finances::EspecesDupont);
  EXPECT_EQ(f->Controleur().Saisie, 2);
  // Validated: refused (5,00 against 50,00 of lines) or stored with its
  // lines, never an amount alone.
  prompts.answers = {MsgButton::Oui, MsgButton::Oui};
  f->NavFrame1->Valider->click();
  // The validation may be refused, since the lines still total 50.00 against 5.00 typed.
  // Cancelling then ends the entry, so both outcomes reach the same checks.
  if (f->Controleur().Saisie != 0) f->NavFrame1->Annuler->click();
  // Checks the movement being changed and the one the search would have chosen. Amount and sum of
  // lines are compared as text cast by the database, so to the last digit.
  for (int id : {Finances::EspecesDupont, Finances::CarteSimon})
    EXPECT_EQ(scalar(U("select cast(MONTANT as varchar(20)) from FINANCES where ID = ?"), {id}).toString(),
              scalar(U("select cast(sum(MONTANT) as varchar(20)) from VENTILATION where ENCAISSEMENT = ? and "
                       "PRELEVEMENT = 0"),
                     {id})
                  .toString())
        << "movement " << id;
  EXPECT_EQ(scalar(U("select cast(MONTANT as varchar(20)) from FINANCES where ID = ?"), {Finances::EspecesDupont})
                .toString(),
            U("50.00"));
  // Once the entry is over, F3 searches again.
  ASSERT_EQ(f->Controleur().Saisie, 0);
  // The step registered earlier runs only now: the count goes from 0 to 1, and CarteSimon becomes
  // the current movement.
  QTest::keyClick(f->PieceE, Qt::Key_F3);
  EXPECT_EQ(recherches, 1);
  EXPECT_EQ(idCourant(), Finances::CarteSimon);
}

TEST_F(EncaissementFormTest, ANewReceiptTypedAndValidatedWithEnter) {
  QPointer<TFEncaissement> f = ouvrir(0, -1);
  ASSERT_TRUE(f);
  const int avant = nombre(U("select count(*) from FINANCES"));
  f->NavFrame1->Ajouter->click();
  EXPECT_EQ(f->Controleur().Saisie, 1);
  // No widget has the focus in a window that isn't active, which depends on the platform running
  // the tests, so the focus is required only when the window is active.
  EXPECT_TRUE(f->Badge->hasFocus() || !f->isActiveWindow());
  f->Badge->setText(U("1003"));
  // setText() sends no key event, so the handler that looks up the payer from the badge is called
  // directly.
  f->BadgeKeyUp();
  EXPECT_EQ(cdm2->FinancesCDS.FieldByName(U("INDIVIDU")).AsInteger(), Individu::DupontChloe);
  EXPECT_EQ(f->NomPrenomLCB->currentText().left(6), U("DUPONT"));
  f->EditMontant->setFocus();
  f->EditMontant->clear();
  QTest::keyClicks(f->EditMontant, U("12.5"));
  // Typed with a point and shown with the locale's separator: "12.5" reads "12,5" where the comma
  // is used. It isn't padded to two decimals while it is being typed.
  EXPECT_EQ(f->EditMontant->text(), U("12") + QLocale().decimalPoint() + U("5")) << "either separator";
  EXPECT_EQ(cdm2->FinancesCDS.FieldByName(U("MONTANT")).AsMoney(), M("12.50"));
  f->FrameVentil1->SetMontantService(1, 2, M("12.50"));
  EXPECT_FALSE(f->CheckBoxPrelevementRejeter->isVisibleTo(f)) << "a cheque is no direct debit";
  photo(f, "encaissement_saisie.png");
  QTest::keyClick(f->EditMontant, Qt::Key_Return);
  EXPECT_EQ(f->Controleur().Saisie, 0) << prompts.texts().join(U(" | ")).toStdString();
  EXPECT_EQ(nombre(U("select count(*) from FINANCES")), avant + 1);
  const int id = idCourant();
  EXPECT_EQ(nombre(U("select count(*) from VENTILATION where ENCAISSEMENT = ?"), {id}), 1);
  EXPECT_EQ(scalar(U("select MONTANT from FINANCES where ID = ?"), {id}).value<Money>(), M("12.50"));
  // Enter while browsing validates nothing.
  QTest::keyClick(f->EditMontant, Qt::Key_Return);
  // The count is still one more than at the start: a second Enter must neither store the receipt
  // again nor begin another.
  EXPECT_EQ(nombre(U("select count(*) from FINANCES")), avant + 1);
}

// A text that is no amount keeps nothing: neither the last amount read
// from what was typed before it ("1e9" is not 1,00) nor its ventilation;
// leaving the field says "Montant incorrect" and leaves the text as typed.
TEST_F(EncaissementFormTest, ATextThatIsNoAmountKeepsNothingAndIsSaidOnLeaving) {
  QPointer<TFEncaissement> f = ouvrir(0, -1);
  ASSERT_TRUE(f);
  f->NavFrame1->Ajouter->click();
  f->Badge->setText(U("1003"));
  f->BadgeKeyUp();
  // "1e9" goes through a valid amount, since its first key alone reads as 1.00, which the next key
  // must undo. "NaN" begins with a letter, so no amount is read on the way.
  for (const char* tape : {"1e9", "NaN"}) {
    SCOPED_TRACE(tape);
    f->EditMontant->setFocus();
    f->EditMontant->clear();
    QTest::keyClicks(f->EditMontant, QString::fromLatin1(tape));
    // Null, not zero: a zero would be an amount, while this text is none.
    EXPECT_TRUE(cdm2->FinancesCDS.FieldByName(U("MONTANT")).IsNull());
    EXPECT_EQ(f->FrameVentil1->TotalVentile(), Money());
    prompts.shown.clear();
    // Emitted directly, which stands for leaving the field without depending on the focus really
    // moving.
    emit f->EditMontant->editingFinished();
    EXPECT_EQ(prompts.texts(), QStringList{U("Montant incorrect")});
    EXPECT_EQ(f->EditMontant->text(), QString::fromLatin1(tape));
  }
  // An amount again: read, shown and ventilated as typed.
  f->EditMontant->setFocus();
  f->EditMontant->clear();
  QTest::keyClicks(f->EditMontant, U("12,5"));
  EXPECT_EQ(cdm2->FinancesCDS.FieldByName(U("MONTANT")).AsMoney(), M("12.50"));
  prompts.shown.clear();
  emit f->EditMontant->editingFinished();
  EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join(U(" | ")).toStdString();
  // Leaving the field completes a valid amount to two decimals, so "12,5" becomes 12 and 50 around
  // the locale's separator. The refused texts above were left as typed.
  EXPECT_EQ(f->EditMontant->text(), U("12") + QLocale().decimalPoint() + U("50"));
}

// The drawer and the reference are stored in capitals: they show so as
// they are typed, and the same once the receipt is stored.
TEST_F(EncaissementFormTest, TheDrawerAndTheReferenceShowInCapitalsAsTyped) {
  QPointer<TFEncaissement> f = ouvrir(0, -1);
  ASSERT_TRUE(f);
  saisir(f, "12.50", Mode::Cheque);
  const struct {
    QLineEdit* edit;
    const char* colonne;
    const char* tape;
    QString vu;
  } cas[] = {{f->TireE, "TIRE", "Martin d'H", U("MARTIN D'HÔTE-LUNE")},
             {f->ReferenceE, "REFERENCE", "chq 1234b ", U("CHQ 1234B ÔTE-LUNE")}};
  for (const auto& c : cas) {
    ASSERT_TRUE(c.edit->isVisible() && c.edit->isEnabled()) << c.colonne;
    c.edit->setFocus();
    // Selects what the field already holds, so that the keys replace it instead of adding to it.
    QTest::keyClick(c.edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(c.edit, QString::fromLatin1(c.tape));
    // Sent as an event of its own, carrying a lower-case "ô", so that the capitals are also tried
    // on an accented letter. The drawer is typed "Martin d'H", then "ô", then "te-Lune", and must
    // show "MARTIN D'HÔTE-LUNE".
    QTest::sendKeyEvent(QTest::Click, c.edit, Qt::Key_Ocircumflex, U("ô"), Qt::NoModifier);
    QTest::keyClicks(c.edit, U("te-Lune"));
    EXPECT_EQ(c.edit->text(), c.vu) << c.colonne;
  }
  QTest::keyClick(f->EditMontant, Qt::Key_Return);
  ASSERT_EQ(f->Controleur().Saisie, 0) << prompts.texts().join(U(" | ")).toStdString();
  const int id = idCourant();
  for (const auto& c : cas) {
    // The column name is put into the text of the query because SQL parameters can only stand for
    // values. The stored text must equal the one shown during typing, so storing changes nothing
    // more.
    EXPECT_EQ(scalar(U("select %1 from FINANCES where ID = ?").arg(QLatin1String(c.colonne)), {id}).toString(), c.vu)
        << c.colonne;
    EXPECT_EQ(c.edit->text(), c.vu) << c.colonne << " once stored";
  }
}

// "Ajouter identique" starts, as "Ajouter", without payer: the badge
// typed is the new payer's alone.
TEST_F(EncaissementFormTest, AjouterIdentiqueStartsWithAnEmptyBadge) {
  QPointer<TFEncaissement> f = ouvrir(0, -1);
  ASSERT_TRUE(f);
  // A receipt typed with its badge and validated.
  f->NavFrame1->Ajouter->click();
  f->Badge->setText(U("1003"));
  f->BadgeKeyUp();
  f->EditMontant->setFocus();
  f->EditMontant->clear();
  QTest::keyClicks(f->EditMontant, U("12.5"));
  f->FrameVentil1->SetMontantService(1, 2, M("12.50"));
  QTest::keyClick(f->EditMontant, Qt::Key_Return);
  ASSERT_EQ(f->Controleur().Saisie, 0) << prompts.texts().join(U(" | ")).toStdString();
  // The badge of the stored receipt must still be shown here, otherwise finding it empty after the
  // next click would prove nothing.
  ASSERT_EQ(f->Badge->text(), U("1003"));
  f->ButtonAjouterIdentique->click();
  EXPECT_EQ(f->Controleur().Saisie, 1);
  EXPECT_EQ(f->Badge->text(), QString());
  EXPECT_EQ(f->NomPrenomLCB->currentText(), U("<Aucun>"));
  f->Badge->setFocus();
  // Typed without clearing the field first: had the old badge stayed, the text would become
  // "10031004" and find someone else or nobody.
  QTest::keyClicks(f->Badge, U("1004"));
  QTest::keyClick(f->Badge, Qt::Key_Return);
  EXPECT_EQ(cdm2->FinancesCDS.FieldByName(U("INDIVIDU")).AsInteger(), Individu::DupontNathan);
  EXPECT_EQ(f->Badge->text(), U("1004"));
  f->NavFrame1->Annuler->click();
}

TEST_F(EncaissementFormTest, APreReceiptIsCopiedInMarkedAndTheListShown) {
  TPreEncaissementDM& pe = *GetPreEncaissementDM();
  pe.OuvrirPreEncaissements();
  // Mode 3 takes the current pre-receipt of this module, so its list must be open and on the right
  // record before the window is created.
  ASSERT_TRUE(pe.CDS.Locate(U("ID"), PreEncaissements::BlancTicket2));
  int listes = 0;
  // A static callback that captures a local by reference, so it is reset at the end of the test,
  // before that local goes out of scope.
  TPreEncaissementDM::MontrerListe = [&] { ++listes; };
  QPointer<TFEncaissement> f = ouvrir(3, PreEncaissements::BlancTicket2);
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->Controleur().ModePreEncaissement);
  EXPECT_EQ(f->Controleur().Saisie, 1);
  EXPECT_FALSE(f->NavFrame1->Ajouter->isEnabled());
  EXPECT_EQ(cdm2->FinancesCDS.FieldByName(U("INDIVIDU")).AsInteger(), FinanceAcces::BlancHugo);
  EXPECT_EQ(cdm2->FinancesCDS.FieldByName(U("MONTANT")).AsMoney(), M("5.00"));
  EXPECT_EQ(cdm2->FinancesCDS.FieldByName(U("REFERENCE")).AsString(), U("PRE-ENCAISSEMENT 901"));
  EXPECT_EQ(f->FrameVentil1->TotalVentile(), M("5.00"));
  photo(f, "encaissement_pre_encaissement.png");
  // Kept before validating, because the window closes itself afterwards and the current record can
  // no longer be relied on.
  const int id = idCourant();
  // His guardian has no mode.
  prompts.answers = {MsgButton::Oui};
  f->NavFrame1->Valider->click();
  QCoreApplication::processEvents();
  // The pre-receipt is marked with the id of the receipt made from it, which shows that both were
  // stored together with the right link.
  EXPECT_EQ(nombre(U("select FINANCES from PRE_ENCAISSEMENT where ID = ?"), {PreEncaissements::BlancTicket2}), id)
      << prompts.texts().join(U(" | ")).toStdString();
  EXPECT_EQ(prompts.questions(), QStringList{U("Absence de mode. Souhaitez-vous valider le mouvement ?")});
  EXPECT_EQ(listes, 1);
  EXPECT_FALSE(f) << "the window closes after its one pre-receipt";
  TPreEncaissementDM::MontrerListe = nullptr;
}

TEST_F(EncaissementFormTest, ARejectedDebitShowsItsBoxAndAmount) {
  QPointer<TFEncaissement> f = ouvrir(0, Debit);
  ASSERT_TRUE(f);
  ASSERT_EQ(idCourant(), Debit);
  EXPECT_TRUE(f->CheckBoxPrelevementRejeter->isVisibleTo(f));
  EXPECT_TRUE(f->CheckBoxPrelevementRejeter->isChecked());
  EXPECT_TRUE(f->DBEditMONTANT_PRELEV_REJETER->isVisibleTo(f));
  photo(f, "encaissement_prelevement_rejete.png");
  // Unticked, confirmed: its one line gets the amount back.
  prompts.answers = {MsgButton::Oui};
  // click() toggles the box and runs its handler, which asks for confirmation. The amount is
  // written at once, without "Modifier" or "Valider".
  f->CheckBoxPrelevementRejeter->click();
  EXPECT_EQ(scalar(U("select MONTANT from FINANCES where ID = ?"), {Debit}).value<Money>(), M("50.00"))
      << prompts.texts().join(U(" | ")).toStdString();
  EXPECT_EQ(scalar(U("select MONTANT from VENTILATION where ID = 13411")).value<Money>(), M("50.00"));
  EXPECT_FALSE(f->CheckBoxPrelevementRejeter->isChecked());
  // Ticked, answered no: the box goes back, nothing written.
  prompts.answers = {MsgButton::Non};
  f->CheckBoxPrelevementRejeter->click();
  // click() has already ticked the box by the time the question is asked, so a "no" has to untick
  // it again.
  EXPECT_FALSE(f->CheckBoxPrelevementRejeter->isChecked());
  EXPECT_EQ(scalar(U("select MONTANT from FINANCES where ID = ?"), {Debit}).value<Money>(), M("50.00"));
}

// The rejected-debit box and the card button change a stored movement at
// once: a profile that may only look at receipts changes none, charges no
// card and is told why; one that may change them does.
TEST_F(EncaissementFormTest, OnlyAProfileThatMayChangeReceiptsRejectsADebitOrChargesACard) {
  Ecole::Droits::AjouterConsultation(*db);
  terminal.actif = true;
  // The first number is the right given for ENCAISSEMENT, the second whether that right must let
  // the changes through. The same clicks are made in both rounds.
  for (const auto& [droit, change] : {std::pair{1, false}, std::pair{101, true}}) {
    SCOPED_TRACE(droit);
    // An accepted charge writes the reference, so it is emptied before each round for the result
    // to come from that round alone.
    exec(U("update FINANCES set REFERENCE = null where ID = ?"), {Finances::CarteSimon});
    LoginConsultation login(*db, {{"ENCAISSEMENT", droit}});
    prompts.shown.clear();
    terminal.debits.clear();
    QPointer<TFEncaissement> f = ouvrir(0, Debit);
    ASSERT_TRUE(f);
    ASSERT_EQ(idCourant(), Debit);
    prompts.answers = {MsgButton::Oui};
    f->CheckBoxPrelevementRejeter->click();
    EXPECT_EQ(scalar(U("select cast(MONTANT as varchar(20)) from FINANCES where ID = ?"), {Debit}).toString(),
              change ? U("50.00") : U("0.00"));
    EXPECT_EQ(scalar(U("select cast(MONTANT as varchar(20)) from VENTILATION where ID = 13411")).toString(),
              change ? U("50.00") : U("0.00"));
    // The debit starts rejected, so the box is unticked only where the change was allowed. After a
    // refusal it must go back to ticked, although the click had cleared it.
    EXPECT_EQ(f->CheckBoxPrelevementRejeter->isChecked(), !change) << "the box shows what is stored";
    if (!change) {
      EXPECT_TRUE(prompts.texts().join(U(" | ")).contains(MessageDroitRefuse(ActionDroit::Modifier)))
          << prompts.texts().join(U(" | ")).toStdString();
    }
    // The card button of a card receipt.
    ASSERT_TRUE(cdm2->FinancesCDS.Locate(U("ID"), Finances::CarteSimon, {}));
    QCoreApplication::processEvents();
    prompts.answers = {MsgButton::Oui};
    ASSERT_TRUE(f->ButtoncarteBancaire);
    f->ButtoncarteBancaire->click();
    EXPECT_EQ(terminal.debits.size(), change ? 1 : 0) << prompts.texts().join(U(" | ")).toStdString();
    // coalesce() turns a reference left null into an empty text, so the refused round compares
    // with an empty string.
    EXPECT_EQ(scalar(U("select coalesce(REFERENCE, '') from FINANCES where ID = ?"), {Finances::CarteSimon}).toString(),
              change ? U("<CARTE BANCAIRE>") : QString());
    // The next profile starts from a rejected debit again.
    if (change) {
      prompts.answers = {MsgButton::Oui};
      ASSERT_TRUE(cdm2->FinancesCDS.Locate(U("ID"), Debit, {}));
      QCoreApplication::processEvents();
      f->CheckBoxPrelevementRejeter->click();
    }
    fermer(f);
  }
}

// Printing a movement that has no receipt number yet gives it the next one
// and stores it: a profile that may only look at receipts prints the
// numbered ones, and is refused (told why) the others, which keep no number;
// one that may add or change receipts numbers it.
TEST_F(EncaissementFormTest, OnlyAProfileThatMayChangeReceiptsNumbersOneByPrintingIt) {
  Ecole::Droits::AjouterConsultation(*db);
  // Zero stands for no receipt number here, as null does in the earlier printing test, and must
  // lead to the same refusal.
  exec(U("update FINANCES set RECU = 0 where ID = ?"), {Debit});
  for (const auto& [droit, change] : {std::pair{1, false}, std::pair{11, true}, std::pair{101, true}}) {
    SCOPED_TRACE(droit);
    LoginConsultation login(*db, {{"ENCAISSEMENT", droit}});
    prompts.shown.clear();
    imprimes.clear();
    QPointer<TFEncaissement> f = ouvrir(0, Debit);
    ASSERT_TRUE(f);
    ASSERT_EQ(idCourant(), Debit);
    ASSERT_TRUE(f->ButtonPrintRecu->isEnabled());
    f->ButtonPrintRecu->click();
    EXPECT_EQ(imprimes, change ? QList<int>{Debit} : QList<int>{});
    if (!change) {
      EXPECT_TRUE(prompts.texts().join(U(" | ")).contains(MessageDroitRefuse(ActionDroit::Modifier)))
          << prompts.texts().join(U(" | ")).toStdString();
    }
    // Stays 0 even for the profiles allowed to print, because the fake print service only notes
    // the id. What the test checks is whether the click reaches that service.
    EXPECT_EQ(nombre(U("select RECU from FINANCES where ID = ?"), {Debit}), 0) << "nothing written";
    // A receipt that has its number (the fixture's receipt 2) prints whatever the profile.
    ASSERT_TRUE(cdm2->FinancesCDS.Locate(U("ID"), 2, {}));
    QCoreApplication::processEvents();
    imprimes.clear();
    f->ButtonPrintRecu->click();
    EXPECT_EQ(imprimes, QList<int>{2});
    fermer(f);
  }
}

TEST_F(EncaissementFormTest, OneMovementWhileTheDeletionToolIsOpen) {
  // Raised before the window opens, which then holds this one movement instead of the whole
  // selection.
  SuppressionEnCours = true;
  QPointer<TFEncaissement> f = ouvrir(0, Remboursement);
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->UnMouvement());
  EXPECT_EQ(f->Controleur().TypeEnreg, 3) << "the kind of the movement shown";
  EXPECT_EQ(f->windowTitle(), U("Remboursements"));
  EXPECT_EQ(cdm2->FinancesCDS.RecordCount(), 1);
  EXPECT_FALSE(f->DBEditUser_login->isVisibleTo(f));
  EXPECT_EQ(f->FrameVentil1->TotalVentile(), M("12.00")) << "its debit line shown";
  photo(f, "encaissement_un_mouvement.png");
  // Deleted, it leaves no balances of anyone in the strip, least of all
  // those it gave.
  const QString zero = MontantToStr(Money());
  // The refund must show a balance other than zero before the deletion, otherwise the zeros
  // checked afterwards could have been there from the start.
  ASSERT_NE(f->SoldeFrame1->Montant(f->SoldeFrame1->Ticket), zero);
  prompts.answers = {MsgButton::Oui};
  f->NavFrame1->Supprimer->click();
  ASSERT_EQ(nombre(U("select count(*) from FINANCES where ID = ?"), {Remboursement}), 0)
      << prompts.texts().join(U(" | ")).toStdString();
  QCoreApplication::processEvents();
  for (QFrame* p : {f->SoldeFrame1->Forfait, f->SoldeFrame1->Ticket, f->SoldeFrame1->Frais})
    EXPECT_EQ(f->SoldeFrame1->Montant(p), zero) << p->objectName().toStdString();
  fermer(f);
  SuppressionEnCours = false;
  // Opened once the flag is lowered, to check that the single-movement state doesn't stay behind:
  // the list again holds more than one record.
  QPointer<TFEncaissement> g = ouvrir(0, Finances::EspecesDupont);
  ASSERT_TRUE(g);
  EXPECT_FALSE(g->UnMouvement());
  EXPECT_GT(cdm2->FinancesCDS.RecordCount(), 1);
}

TEST_F(EncaissementFormTest, F4OnADailySheetMovementAsksThePassThenTheChoice) {
  QPointer<TFEncaissement> f = ouvrir(0, Finances::ChequeMartin);
  ASSERT_TRUE(f);
  ASSERT_EQ(idCourant(), Finances::ChequeMartin);
  // The pass is refused the first time and granted the second, so the two halves show that the
  // choice comes only after a pass that was accepted.
  prompts.passes = {false};
  QTest::keyClick(f->EditMontant, Qt::Key_F4);
  EXPECT_EQ(prompts.passesDemandes, 1);
  EXPECT_TRUE(prompts.shown.isEmpty()) << "refused: no choice";
  prompts.passes = {true};
  prompts.answers = {2};  // "Ne rien faire"
  QTest::keyClick(f->EditMontant, Qt::Key_F4);
  ASSERT_EQ(prompts.shown.size(), 1);
  EXPECT_EQ(prompts.shown[0].kind, U("choose"));
  EXPECT_TRUE(prompts.shown[0].text.startsWith(U("Que voulez vous faire"))) << prompts.shown[0].text.toStdString();
  EXPECT_EQ(f->Controleur().Saisie, 0);
  // Not on a daily sheet: F4 does nothing.
  ASSERT_TRUE(cdm2->FinancesCDS.Locate(U("ID"), Finances::EspecesDupont));
  prompts.shown.clear();
  QTest::keyClick(f->EditMontant, Qt::Key_F4);
  EXPECT_TRUE(prompts.shown.isEmpty());
  // Still 2, one for each F4 on the daily-sheet movement: elsewhere, the key doesn't even ask for
  // the pass.
  EXPECT_EQ(prompts.passesDemandes, 2);
}

// Only the installation's root-owned file lifts the pass on a daily-sheet
// movement; the key in the user's own settings file is no longer read.
TEST_F(EncaissementFormTest, F4SkipsThePassOnlyByTheInstallationFile) {
  QPointer<TFEncaissement> f = ouvrir(0, Finances::ChequeMartin);
  ASSERT_TRUE(f);
  ASSERT_EQ(idCourant(), Finances::ChequeMartin);
  GlobalIni()->WriteString(U("Options"), U("encaissement_maj_toujours_ok"), U("1"));
  prompts.passes = {false};
  QTest::keyClick(f->EditMontant, Qt::Key_F4);
  EXPECT_EQ(prompts.passesDemandes, 1) << "the user's file lifts nothing";
  EXPECT_TRUE(prompts.shown.isEmpty());

  ReglagesInstallation installation;
  installation.EncaissementMajToujoursOk = true;
  InjecterReglagesInstallation(installation);
  prompts.answers = {2};  // "Ne rien faire"
  QTest::keyClick(f->EditMontant, Qt::Key_F4);
  // Withdrawn right after the key and before the checks, so a failing assertion can't leave the
  // setting in place for the tests that follow.
  InjecterReglagesInstallation(std::nullopt);
  // The one pass counted is that of the first F4; the second went straight to the choice.
  EXPECT_EQ(prompts.passesDemandes, 1) << "no pass asked";
  ASSERT_EQ(prompts.shown.size(), 1);
  EXPECT_TRUE(prompts.shown[0].text.startsWith(U("Que voulez vous faire"))) << prompts.shown[0].text.toStdString();
}

TEST_F(EncaissementFormTest, VersionSpecialHidesChangeAndDeletion) {
  ASSERT_TRUE(GlobalIni());
  GlobalIni()->versionSpecial1 = true;
  QPointer<TFEncaissement> f = ouvrir(0, Finances::EspecesDupont);
  ASSERT_TRUE(f);
  EXPECT_FALSE(f->NavFrame1->Modifier->isVisibleTo(f));
  EXPECT_FALSE(f->NavFrame1->Supprimer->isVisibleTo(f));
  EXPECT_TRUE(f->NavFrame1->Ajouter->isVisibleTo(f));
  GlobalIni()->versionSpecial1 = false;
}

// The hidden variant of the movement history: deleted is said only when done.
TEST_F(EncaissementFormTest, TheHiddenVariantReportsADeletionOnlyWhenApplied) {
  exec(U("create exception E_TEST 'suppression refusée'"));
  // Refuses only the movement with id 2, EspecesDupont, so the same test can see one deletion fail
  // and that of the refund succeed.
  exec(U("create trigger T_TEST_FINANCES for FINANCES before delete as begin "
         "if (old.ID = 2) then exception E_TEST; end"));
  {
    // The window is never shown: its handler is called directly, and unique_ptr destroys it at the
    // end of the block, before the second one is created.
    std::unique_ptr<TFEncaissement> d(TFrmModele::CreateNonMDI<TFEncaissement>(Finances::EspecesDupont));
    ASSERT_EQ(idCourant(), Finances::EspecesDupont);
    prompts.answers = {MsgButton::Oui};
    d->NavFrame1SupprimerClick();
    // The user confirmed but the database refused, so the result must stay false: it reports the
    // deletion done, not the answer given.
    EXPECT_FALSE(d->ResultatModal);
    EXPECT_EQ(nombre(U("select count(*) from FINANCES where ID = 2")), 1);
  }
  {
    std::unique_ptr<TFEncaissement> d(TFrmModele::CreateNonMDI<TFEncaissement>(Remboursement));
    ASSERT_EQ(idCourant(), Remboursement);
    EXPECT_EQ(d->Controleur().TypeEnreg, 3);
    prompts.answers = {MsgButton::Oui};
    d->NavFrame1SupprimerClick();
    EXPECT_TRUE(d->ResultatModal);
    EXPECT_EQ(nombre(U("select count(*) from FINANCES where ID = ?"), {Remboursement}), 0);
  }
}

// A cheque read into a new receipt is stored with it; read again, it is refused.
TEST_F(EncaissementFormTest, AChequeReadIsStoredWithTheReceipt) {
  QPointer<TFEncaissement> f = ouvrir(0, -1);
  ASSERT_TRUE(f);
  // The first text becomes the receipt's reference. The other two, joined by a hyphen, form the
  // ID_CHEQUE by which the cheque is recognised later.
  const TChequeLu cheque{U("7654321"), U("111111111111"), U("222222222222")};
  // A dataset of its own for the lookup, so that checking a cheque doesn't touch the movement
  // being typed in FinancesCDS.
  TZylClientDataSet select;
  select.AttachProvider(serveur->Provider("QueryProvider"));
  EXPECT_EQ(TCheque::VerifierCheque(select, cheque), 0);
  f->NavFrame1AjouterClick();
  f->ChoisirIndividu(Individu::DupontChloe);
  // Fills the current record, so it must follow the start of the entry. The amount isn't part of
  // the cheque read and is set separately.
  TCheque::RemplirFinance(cdm2->FinancesCDS, cheque);
  cdm2->FinancesCDS.FieldByName(U("MONTANT")).SetAsMoney(M("20.00"));
  f->FrameVentil1->SetMontantService(1, 2, M("20.00"));
  f->NavFrame1ValiderClick();
  ASSERT_EQ(f->Controleur().Saisie, 0) << prompts.texts().join(U(" | ")).toStdString();
  const int id = idCourant();
  EXPECT_EQ(scalar(U("select REFERENCE from FINANCES where ID = ?"), {id}).toString(), U("7654321"));
  EXPECT_EQ(scalar(U("select ID_CHEQUE from FINANCES where ID = ?"), {id}).toString(), U("111111111111-222222222222"));
  // The same call that gave 0 before the receipt now raises an error, whose text is compared,
  // because the cheque's identifiers are stored.
  EXPECT_EQ(MessageErreur([&] { TCheque::VerifierCheque(select, cheque); }), U("Ce chèque a déjà été encaissé"));
}

// ------------------------------------------------------------------ card

// Paid by card, refused by the database: what was paid is fixed; the entry
// cancelled leaves the payment to the list, and the next receipt is charged
// for itself.
TEST_F(EncaissementFormTest, ACardPaymentStaysWithItsReceiptUntilCancelled) {
  QPointer<TFEncaissement> f = ouvrir(0, -1);
  ASSERT_TRUE(f);
  terminal.actif = true;
  saisir(f, "37.77", Mode::CarteBancaire);
  const int paye = idCourant();
  // Placed between the typing and "Valider", so the card is charged first and the insert fails
  // afterwards: a payment without a receipt.
  refuserLeRecu();
  f->NavFrame1->Valider->click();
  ASSERT_EQ(f->Controleur().Saisie, 1) << "the receipt was refused";
  EXPECT_EQ(terminal.debits, QList<Money>{M("37.77")});
  EXPECT_TRUE(f->EditMontant->isReadOnly()) << "the amount charged is fixed";
  EXPECT_FALSE(f->FrameVentil1->PanelSaisie->isEnabled()) << "and so are its lines";
  EXPECT_FALSE(f->NomPrenomLCB->isEnabled());
  // The field is read-only, so the key must change neither the text nor the 37.77 held in the
  // record.
  QTest::keyClicks(f->EditMontant, U("5"));
  EXPECT_EQ(cdm2->FinancesCDS.FieldByName(U("MONTANT")).AsMoney(), M("37.77"));
  photo(f, "encaissement_carte_payee_refusee.png");

  prompts.answers = {MsgButton::Oui};
  f->NavFrame1->Annuler->click();
  EXPECT_EQ(f->Controleur().Saisie, 0);
  EXPECT_EQ(prompts.questions().last(), TEncaissementControleur::MessagePaiementEnAttente(M("37.77")));
  EXPECT_EQ(f->Controleur().PaiementsCarteSansRecu().size(), 1);

  saisir(f, "20.00", Mode::Especes);
  EXPECT_FALSE(f->EditMontant->isReadOnly()) << "a new entry is free";
  EXPECT_TRUE(f->FrameVentil1->PanelSaisie->isEnabled());
  f->NavFrame1->Valider->click();
  ASSERT_EQ(f->Controleur().Saisie, 0) << messages().join(U(" | ")).toStdString();
  const int especes = idCourant();
  EXPECT_NE(especes, paye);
  // The payment of 37.77 still waits with no receipt. The cash receipt stored just before must not
  // have taken it over, though it was the next one.
  EXPECT_EQ(nombre(U("select count(*) from PAIEMENT_CB_ATTENTE where FINANCES is null")), 1);
  EXPECT_EQ(nombre(U("select count(*) from PAIEMENT_CB_ATTENTE where FINANCES = ?"), {especes}), 0);

  saisir(f, "20.00", Mode::CarteBancaire);
  f->NavFrame1->Valider->click();
  ASSERT_EQ(f->Controleur().Saisie, 0) << messages().join(U(" | ")).toStdString();
  // A second charge of 20.00 shows that the waiting 37.77 wasn't used to pay for this receipt. The
  // new payment is attached to it, as the next check tells.
  EXPECT_EQ(terminal.debits, (QList<Money>{M("37.77"), M("20.00")})) << "charged for itself";
  EXPECT_EQ(nombre(U("select count(*) from PAIEMENT_CB_ATTENTE where FINANCES = ?"), {idCourant()}), 1);
  photo(f, "encaissement_carte_recu_suivant.png");
}

// A cheque read while the card dialog waits asks the window to validate:
// the running validation goes on alone and stores its receipt.
TEST_F(EncaissementFormTest, AValidationAskedWhileTheCardDialogWaitsLeavesTheRunningOne) {
  QPointer<TFEncaissement> f = ouvrir(0, -1);
  ASSERT_TRUE(f);
  terminal.actif = true;
  // GuardedSlot returns a callable, hence the final call. It turns the error of the inner
  // validation into a message, as for a real slot. Otherwise the exception would go up through the
  // payment call and end the outer validation, which must go on.
  terminal.pendant = [&] { GuardedSlot([&] { f->NavFrame1ValiderClick(); })(); };
  saisir(f, "12.00", Mode::CarteBancaire);
  const int id = idCourant();
  f->NavFrame1->Valider->click();
  EXPECT_EQ(f->Controleur().Saisie, 0) << messages().join(U(" | ")).toStdString();
  EXPECT_TRUE(messages().contains(TEncaissementControleur::MessageValidationEnCours())) << "the inner one refused";
  EXPECT_EQ(scalar(U("select MONTANT from FINANCES where ID = ?"), {id}).value<Money>(), M("12.00"));
  EXPECT_EQ(nombre(U("select FINANCES from PAIEMENT_CB_ATTENTE")), id);
  // One charge only: the inner request was refused before reaching the terminal.
  EXPECT_EQ(terminal.debits.size(), 1);
}

// ------------------------------------------------------------------ typed amounts

// Whatever is typed, the amount and the line hold, show and store the cent
// the installation's rule gives.
TEST_F(EncaissementFormTest, TypedAmountsGoToTheCentInTheAmountAndTheLines) {
  QPointer<TFEncaissement> f = ouvrir(0, -1);
  ASSERT_TRUE(f);
  // toString() gives a point, while the field shows the locale's separator, so the expected text
  // is converted before it is compared.
  auto texte = [](Money m) { return m.toString(2).replace(QLatin1Char('.'), QLocale().decimalPoint()); };
  for (const bool vrai : {false, true}) {
    // Sets the rounding rule for one round of the loop. Expected amounts are worked out under the
    // same rule by MontantAttendu(), so each text is tried both ways.
    RegleArrondiPour regle(vrai);
    for (const MontantSaisiCas& c : MontantsSaisis) {
      const Money attendu = MontantAttendu(c, vrai);
      f->NavFrame1->Ajouter->click();
      f->ChoisirIndividu(Individu::DupontChloe);
      f->EditMontant->setFocus();
      QTest::keyClicks(f->EditMontant, QString::fromUtf8(c.texte));
      // Checked before the field is left: the record already holds the rounded amount while the
      // text is still as typed.
      EXPECT_EQ(cdm2->FinancesCDS.FieldByName(U("MONTANT")).AsMoney(), attendu) << c.texte << " " << vrai;
      emit f->EditMontant->editingFinished();
      EXPECT_EQ(f->EditMontant->text(), texte(attendu)) << c.texte;
      VentilationModel& lignes = f->FrameVentil1->Modele();
      f->FrameVentil1->MontantVt->setFocus();
      f->FrameVentil1->MontantVt->clear();
      QTest::keyClicks(f->FrameVentil1->MontantVt, QString::fromUtf8(c.texte));
      // The amount of a line is optional. This assertion stops the test before the next line would
      // dereference an empty one.
      ASSERT_TRUE(lignes.Ligne(lignes.LigneCourante()).Montant) << c.texte;
      EXPECT_EQ(*lignes.Ligne(lignes.LigneCourante()).Montant, attendu) << c.texte;
      emit f->FrameVentil1->MontantVt->editingFinished();
      EXPECT_EQ(f->FrameVentil1->MontantVt->text(), MontantToStr(attendu)) << "shown as held, " << c.texte;
      // Cancelled so that the next text starts from a new entry and none of these receipts is
      // stored.
      f->NavFrame1->Annuler->click();
    }
  }
}

}  // namespace
