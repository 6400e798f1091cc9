// The transfers window on a copy of the school, opened by the main window:
// its four ways of opening, an entry on a product line, the deletions.
#include "finance/virement_form.h"
#include "app/client_main_test_support.h"
#include "app/data/cdm.h"
#include "app/data/cdm2_test_support.h"
#include "app/data/nav_frame.h"
#include "app/session/dm_login.h"
#include "app/window_classes.h"
#include "finance/fenetres_finance.h"
#include "finance/pre_encaissement_dm.h"
#include "finance/solde_frame.h"
#include "finance/ventilation_frame.h"
#include "finance/virement_test_support.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/common/montants_saisis_cas.h"
#include "foundation/ui/grid_zyl.h"
#include "platform/data/field.h"
#include "platform/testing/school_db.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "platform/ui/db_controls.h"
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {

using namespace Ecole;
using namespace VirementEcole;
Money M(const char* texte) { return Money::fromString(QString::fromLatin1(texte)); }

// Opens the transfers window through the main window's own OpenMdiFormOnRecord, so each test also
// goes through the registration done in SetUp. The fixture's copy of the school holds the rows
// Inserer adds plus the credit set in prepare.
class VirementFormTest : public FenetrePrincipaleTest<Cdm2Test> {
protected:
  void prepare() override {
    Inserer([this](const QString& sql) { exec(sql); });
    // Her self card (5.00) in credit by 3.00.
    exec(U("update PM_FRAIS_DETAIL set PAYE = 8.00 where ID = 1"));
  }
  void SetUp() override {
    Cdm2Test::SetUp();
    // A fatal failure inside the base SetUp only leaves that function, so it has to be tested here
    // before the modules and the main window are built on it.
    if (HasFatalFailure()) return;
    module();
    centraux = creerModulesCentraux();
    // The window classes have to be registered before a test asks the main window for "TFVirement"
    // by name.
    EnregistrerFenetresFinance();
    montrerPrincipale(QSize(1500, 950));
  }
  void TearDown() override {
    // The main window goes first, while the modules its child windows use still exist. The
    // deletion flag is global and is lowered here, otherwise the test that raises it would change
    // the opening mode of the next ones.
    principale.reset();
    SuppressionEnCours = false;
    LibererPreEncaissementDM();
    FenetrePrincipaleTest::TearDown();
  }
  TFVirement* ouvrir(int mode, int id) {
    // The cast gives null when the window opened is of another class, which the ASSERT_TRUE at
    // each call catches. The events are then run so that work the form has posted is done before
    // the first expectation.
    auto* f = dynamic_cast<TFVirement*>(principale->OpenMdiFormOnRecord(U("TFVirement"), U("Virements"), mode, id));
    QCoreApplication::processEvents();
    return f;
  }
  int idCourant() { return cdm2->FinancesCDS.FieldByName(U("ID")).AsInteger(); }
  int nombre(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toInt(); }
  void photo(QWidget* f, const char* nom) {
    QCoreApplication::processEvents();
    ASSERT_TRUE(SaveScreenshot(*f, QString::fromLatin1(nom)));
  }
  QString cellule(TFVirement* f, int col, int row) { return f->PrelevementGrid->Cells(col, row); }
  // Chooses an entry of a combo as the user does.
  void activer(QComboBox* c, int index) {
    // setCurrentIndex alone does not emit activated, which Qt keeps for a choice made by the user,
    // so the signal is emitted by hand.
    c->setCurrentIndex(index);
    emit c->activated(index);
    QCoreApplication::processEvents();
  }

};

// The menu's opening: mode 0 without a record.
TEST_F(VirementFormTest, WithoutARecordItBrowsesTheTransfers) {
  QPointer<TFVirement> f = ouvrir(0, -1);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->windowTitle(), U("Virement"));
  TZylClientDataSet& finances = cdm2->FinancesCDS;
  ASSERT_GT(finances.RecordCount(), 0);
  for (finances.First(); !finances.Eof(); finances.Next())
    EXPECT_EQ(finances.FieldByName(U("TYPE_ENREG")).AsInteger(), 4) << "transfers only";
  // The cursor is moved in the dataset, not in the form: the expectations below hold only if the
  // form follows the current record by itself.
  ASSERT_TRUE(finances.Locate(U("ID"), VirementDupont));
  QCoreApplication::processEvents();
  EXPECT_TRUE(f->Navigation());
  EXPECT_EQ(cellule(f, 0, 1), U("Restauration - Trimestre 2"));
  EXPECT_EQ(cellule(f, 1, 1), U("Ticket"));
  EXPECT_EQ(cellule(f, 3, 1), MontantToStr(M("6.00")));
  // The second line is a product debit linked to no product. Its 4.00 and the 6.00 of the first
  // line give the 10.00 expected as debit total, as amount and as credit total.
  EXPECT_EQ(cellule(f, 0, 2), U("Produits - <Non ventilé>"));
  EXPECT_EQ(f->TotalDetailPr->text(), MontantToStr(M("10.00")));
  EXPECT_EQ(f->dbedit2->text(), MontantToStr(M("10.00")));
  EXPECT_EQ(f->Badge->text(), U("1003"));
  EXPECT_EQ(f->FrameVentil1->TotalVentile(), M("10.00"));
  EXPECT_FALSE(f->AffectationPrLC->isEnabled()) << "no entry while browsing";
  EXPECT_TRUE(f->dbedit2->isReadOnly());
  photo(f, "virement_consultation.png");
}

TEST_F(VirementFormTest, ATransferFoundElsewhereIsTheOneShown) {
  QPointer<TFVirement> f = ouvrir(0, VirementDupont);
  ASSERT_TRUE(f);
  EXPECT_EQ(idCourant(), VirementDupont);
  // Opened by its id in mode 0, the transfer is only positioned on. The restriction to one record
  // belongs to the hidden variant and to the deletion tool, tested further down.
  EXPECT_FALSE(f->UnMouvement());
  EXPECT_EQ(cellule(f, 3, 2), MontantToStr(M("4.00")));
}

TEST_F(VirementFormTest, TheFilesButtonStartsATransferForItsIndividual) {
  // Mode 1 receives no individual: the form takes the one current in IndividuCDS, so that dataset
  // has to be open on somebody before the window is.
  cdm2->IndividuCDS.OpenSQL(U("select * from INDIVIDU where ID = 1"));
  QPointer<TFVirement> f = ouvrir(1, -1);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Controleur().Saisie, 1);
  EXPECT_EQ(cdm2->FinancesCDS.FieldByName(U("INDIVIDU")).AsInteger(), Individu::MartinLea);
  EXPECT_EQ(cdm2->FinancesCDS.FieldByName(U("TYPE_ENREG")).AsInteger(), 4);
  EXPECT_EQ(cellule(f, 0, 1), U("Restauration - Trimestre 2"));
  // A widget has the focus only in an active window, and some test platforms never activate one,
  // hence the second way of passing.
  EXPECT_TRUE(f->dbedit2->hasFocus() || !f->isActiveWindow());
  EXPECT_FALSE(f->dbedit2->isReadOnly());
  EXPECT_FALSE(f->NomPrenomEncaiss->isEnabled() && f->Controleur().Saisie == 2);
}

// Whatever the workstation's locale, a '.' typed in an amount becomes the
// decimal comma, and before an individual is chosen the debit total reads
// as the balances strip beside it.
TEST_F(VirementFormTest, TypedPointBecomesTheCommaAndZerosReadAlike) {
  for (const QLocale& l : {QLocale(QLocale::French, QLocale::France), QLocale(QLocale::English, QLocale::UnitedStates)}) {
    SCOPED_TRACE(l.name().toStdString());
    // Set before the window is opened and held for the whole pass, so that building the form,
    // typing and formatting all run under the same locale.
    LocaleScope locale(l);
    QPointer<TFVirement> f = ouvrir(0, -1);
    ASSERT_TRUE(f);
    f->NavFrame1->Ajouter->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(f->TotalDetailPr->text(), MontantToStr(Money()));
    TSoldeFrame bande;  // the strip before it shows anybody
    EXPECT_EQ(bande.Montant(bande.Ticket), f->TotalDetailPr->text());
    f->Badge->setFocus();
    // Typing the badge is what chooses the individual; the amounts come after it because choosing
    // somebody blanks the debit lines and proposes a new first one.
    QTest::keyClicks(f->Badge, U("1003"));
    f->dbedit2->setFocus();
    QTest::keyClicks(f->dbedit2, U("3.5"));
    EXPECT_EQ(f->dbedit2->text(), U("3,5"));
    EXPECT_EQ(cdm2->FinancesCDS.FieldByName(U("MONTANT")).AsMoney(), M("3.50"));
    f->MontantPr->setFocus();
    f->MontantPr->selectAll();
    QTest::keyClicks(f->MontantPr, U("1.25"));
    EXPECT_EQ(f->MontantPr->text(), U("1,25"));
    EXPECT_EQ(f->TotalDetailPr->text(), MontantToStr(M("1.25")));
    // FinancesCDS outlives the window, so the entry is cancelled before closing; the next pass
    // would otherwise start on a record still being entered.
    f->NavFrame1->Annuler->click();
    f->close();
    QCoreApplication::processEvents();
  }
}

// Goes through a whole entry: individual by badge, amount, debit moved to a product line, credit,
// Enter. It then reads the stored debit row and the product's PAYE to prove that the wallet was
// really charged.
TEST_F(VirementFormTest, AnEntryOnAProductLineValidatedWithEnter) {
  QPointer<TFVirement> f = ouvrir(0, -1);
  ASSERT_TRUE(f);
  const int avant = nombre(U("select count(*) from FINANCES"));
  const QVariant payeSelf = scalar(U("select PAYE from PM_FRAIS_DETAIL where ID = 1"));
  f->NavFrame1->Ajouter->click();
  QCoreApplication::processEvents();
  f->Badge->setFocus();
  QTest::keyClicks(f->Badge, U("1003"));
  EXPECT_EQ(cdm2->FinancesCDS.FieldByName(U("INDIVIDU")).AsInteger(), Individu::DupontChloe);
  f->dbedit2->setFocus();
  QTest::keyClicks(f->dbedit2, U("3.5"));
  EXPECT_EQ(cdm2->FinancesCDS.FieldByName(U("MONTANT")).AsMoney(), M("3.50"));
  EXPECT_FALSE(f->dbedit2->text().contains(QLatin1Char('.')) && QLocale().decimalPoint() != U("."));
  // Nothing was typed in the debit line yet: SetMontantVirement copies the transfer's amount to
  // row 1 as it is typed.
  EXPECT_EQ(cellule(f, 3, 1), MontantToStr(M("3.50")));
  activer(f->AffectationPrLC, f->AffectationPrLC->findData(2));
  ASSERT_TRUE(f->FraisPrCB->isVisibleTo(f));
  EXPECT_FALSE(f->TrimestrePrLC->isVisibleTo(f));
  // The entry for no product always comes first, and the self card follows because 8.00 paid on
  // 5.00 leaves 3.00. Index 1 below is therefore the card.
  ASSERT_EQ(f->FraisPrCB->count(), 2);
  activer(f->FraisPrCB, 1);
  EXPECT_EQ(cellule(f, 0, 1), U("Produits - Carte de self"));
  // 3.50 is more than the line's 3.00: asked, accepted.
  prompts.answers = {MsgButton::Oui};
  // The row already holds 3.50, kept by the change of service, but choosing a product compares
  // nothing. Retyping does: "3" gives 3.00, which is not above 3.00, and only the final 3.50
  // raises the question, so one prepared answer is enough.
  f->MontantPr->setFocus();
  f->MontantPr->selectAll();
  QTest::keyClicks(f->MontantPr, U("3.5"));
  EXPECT_EQ(cellule(f, 3, 1), MontantToStr(M("3.50")));
  // The credit: her tickets of the quarter.
  TFrameVentil& v = *f->FrameVentil1;
  // The credit is entered through the frame's model and not its widgets, since this test is about
  // the debit side. It has to total 3.50 too, or Verifier refuses the transfer.
  v.Modele().SelectionnerLigne(1);
  v.Modele().ChoisirService(1);
  v.Modele().ChoisirTrimestre(Trimestre);
  v.Modele().ChoisirFT(1);
  v.Modele().SaisirMontant(U("3.50"));
  photo(f, "virement_saisie_produit.png");
  QTest::keyClick(f->dbedit2, Qt::Key_Return);
  EXPECT_EQ(nombre(U("select count(*) from FINANCES")), avant + 1) << prompts.texts().join(U(" | ")).toStdString();
  const int id = idCourant();
  // PRELEVEMENT = 1 picks the debit row among the rows of the transfer. The label kept with it is
  // the grid's text, without the balance shown in the combo.
  EXPECT_EQ(scalar(U("select PM_FRAIS_DETAIL || ':' || SERVICE_VENTILE || ':' || MONTANT from VENTILATION where "
                     "ENCAISSEMENT = ? and PRELEVEMENT = 1"),
                   {id})
                .toString(),
            U("1:Produits - Carte de self:3.50"));
  // A debit lowers what was paid on the line: 8.00 less 3.50 leaves 4.50.
  EXPECT_EQ(scalar(U("select PAYE from PM_FRAIS_DETAIL where ID = 1")).value<Money>(), payeSelf.value<Money>() - M("3.50"));
  EXPECT_TRUE(f->Navigation());
  EXPECT_TRUE(f->dbedit2->isReadOnly());
}

// Whatever is typed, the transfer's amount and its debit lines hold and show
// the cent the installation's rule gives.
TEST_F(VirementFormTest, TypedAmountsGoToTheCentInTheAmountAndTheDebits) {
  QPointer<TFVirement> f = ouvrir(0, -1);
  ASSERT_TRUE(f);
  // Each typed text runs under both settings of the rounding rule, and MontantAttendu gives the
  // cent expected for that setting.
  for (const bool vrai : {false, true}) {
    RegleArrondiPour regle(vrai);
    for (const MontantSaisiCas& c : MontantsSaisis) {
      const Money attendu = MontantAttendu(c, vrai);
      f->NavFrame1->Ajouter->click();
      QCoreApplication::processEvents();
      f->Badge->setFocus();
      QTest::keyClicks(f->Badge, U("1003"));
      f->dbedit2->setFocus();
      f->dbedit2->clear();
      QTest::keyClicks(f->dbedit2, QString::fromUtf8(c.texte));
      EXPECT_EQ(cdm2->FinancesCDS.FieldByName(U("MONTANT")).AsMoney(), attendu) << c.texte << " " << vrai;
      // The dataset already holds the rounded amount while the field still shows what was typed;
      // the text is rewritten only when editing ends, which this signal stands for.
      emit f->dbedit2->editingFinished();
      EXPECT_EQ(f->dbedit2->text(), MontantToStr(attendu)) << c.texte;
      f->MontantPr->setFocus();
      f->MontantPr->selectAll();
      // The line proposed for the individual is a restaurant one and carries no balance, so
      // SaisirMontant asks nothing here, however large the amount.
      QTest::keyClicks(f->MontantPr, QString::fromUtf8(c.texte));
      EXPECT_EQ(cellule(f, 3, 1), MontantToStr(attendu)) << c.texte;
      emit f->MontantPr->editingFinished();
      EXPECT_EQ(f->MontantPr->text(), MontantToStr(attendu)) << c.texte;
      f->NavFrame1->Annuler->click();
    }
  }
}

// The hidden variant the history deletes through (shown here without its
// modal loop): the one transfer given, "deleted" reported once it is gone.
TEST_F(VirementFormTest, TheHiddenVariantDeletesTheTransferGiven) {
  QPointer<TFVirement> f = TFrmModele::CreateNonMDI<TFVirement>(VirementDupont);
  ASSERT_TRUE(f);
  f->show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(f->UnMouvement());
  EXPECT_EQ(idCourant(), VirementDupont);
  EXPECT_EQ(f->PrelevementGrid->Cells(0, 2), U("Produits - <Non ventilé>"));
  prompts.answers = {MsgButton::Oui};
  f->NavFrame1->Supprimer->click();
  QCoreApplication::processEvents();
  // Closing must not destroy the form: whoever opened it still reads ResultatModal afterwards. It
  // belongs to the caller, hence the delete at the end.
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->ResultatModal);
  EXPECT_FALSE(f->isVisible()) << "closed once deleted";
  EXPECT_EQ(nombre(U("select count(*) from FINANCES where ID = ?"), {VirementDupont}), 0);
  EXPECT_EQ(nombre(U("select count(*) from VENTILATION where ENCAISSEMENT = ?"), {VirementDupont}), 0);
  delete f.data();
}

TEST_F(VirementFormTest, OneTransferWhileTheDeletionToolIsOpen) {
  // With the flag raised before the opening, the ordinary window loads only the transfer asked
  // for.
  SuppressionEnCours = true;
  QPointer<TFVirement> f = ouvrir(0, VirementDupont);
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->UnMouvement());
  EXPECT_EQ(cdm2->FinancesCDS.RecordCount(), 1);
  EXPECT_FALSE(f->DBEditUser_login->isVisibleTo(f));
  prompts.answers = {MsgButton::Non};
  f->NavFrame1->Supprimer->click();
  EXPECT_EQ(nombre(U("select count(*) from FINANCES where ID = ?"), {VirementDupont}), 1) << "refused: kept";
  const QString zero = MontantToStr(Money());
  // Checked before the deletion so that the zeros expected at the end prove a reset and not
  // balances that were empty from the start.
  ASSERT_NE(f->SoldeFrame1->Montant(f->SoldeFrame1->Ticket), zero) << "her balances shown with her transfer";
  prompts.answers = {MsgButton::Oui};
  f->NavFrame1->Supprimer->click();
  EXPECT_EQ(nombre(U("select count(*) from FINANCES where ID = ?"), {VirementDupont}), 0);
  EXPECT_EQ(nombre(U("select count(*) from VENTILATION where ENCAISSEMENT = ?"), {VirementDupont}), 0);
  // No transfer left: no balances of anyone, least of all those the
  // deleted transfer gave.
  QCoreApplication::processEvents();
  for (QFrame* p : {f->SoldeFrame1->Forfait, f->SoldeFrame1->Ticket, f->SoldeFrame1->Frais})
    EXPECT_EQ(f->SoldeFrame1->Montant(p), zero) << p->objectName().toStdString();
}

}  // namespace
