// The products frame of the division and regime editors, in a small host
// standing for them, offscreen: what the user sees and what a gesture does.
#include "app/data/cdm_test_support.h"
#include "finance/frais_frame.h"
#include "finance/frais_indiv_frame.h"
#include "finance/porte_monnaie.h"
#include "finance/situation_frais_frame.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/common/montant_saisi.h"
#include "foundation/common/montants_saisis_cas.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/currency_edit.h"
#include "foundation/ui/grid_zyl.h"
#include "foundation/ui/zyl_date_edit.h"
#include "platform/data/field_value.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

namespace {
using namespace Ecole;

constexpr int CarteSelf = 1;  // FRAIS 5,00
constexpr int FraisFixe = 3;  // FRAIS 0

// Holds the frame in a bare host and gives it the FRAIS_LIEN rows of one owner, named by a pair:
// regroupement 2 with a division's id, or 3 with a regime's. The tests call the frame's gestures
// or send keys to its controls, then look at the grid, the edits, the messages recorded in ui and
// the database.
class FraisFrameTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    demarrer();
    hote = std::make_unique<QWidget>();
    auto* l = new QVBoxLayout(hote.get());
    frame = new TFraisFrame(hote.get());
    l->addWidget(frame);
    BindToGlobalConnection(liens);
  }
  // The host goes first and deletes the frame, its child, so frame dangles from here on. The
  // dataset is closed before the base class tears down.
  void TearDown() override {
    hote.reset();
    liens.Close();
    CdmTest::TearDown();
  }
  // The sort fixes which product lands on which row, and the tests count on those positions.
  // Closing first lets a test load more than once.
  void charger(int regroupement, int valeur) {
    liens.Close();
    liens.OpenSQL(U(" select * from FRAIS_LIEN where regroupement = ") + QString::number(regroupement) +
                  U(" and valeur = ") + QString::number(valeur) + U(" order by DATE_FRAIS, MONTANT_REEL"));
    frame->Load(liens);
  }
  // setCurrentIndex alone does not emit activated, the signal the frame listens to, so it is
  // emitted by hand. A failed ASSERT leaves this helper only; the test goes on.
  void choisir(int frais) {
    const int i = frame->FraisLCB->findData(frais);
    ASSERT_GE(i, 0);
    frame->FraisLCB->setCurrentIndex(i);
    emit frame->FraisLCB->activated(i);
  }
  int nombre(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toInt(); }
  std::unique_ptr<QWidget> hote;
  TFraisFrame* frame = nullptr;
  TZylClientDataSet liens;
  LocaleScope locale;
};

// This division has one product, so grid row 1 is filled and row 2 is blank. Grid row 0 is the
// title, which makes grid row n the frame's row n - 1, and Cells takes the column before the row.
// The hidden fourth column holds the link's id, here 1.
TEST_F(FraisFrameTest, ShowsTheDivisionsProductsAndTheSelectedRow) {
  charger(2, Division::SecondeA);
  TGridZyl& g = *frame->FraisGrid;
  EXPECT_EQ(g.Title().mid(0, 3), (QStringList{U("Date"), U("Désignation du produit annexe"), U("Montant")}));
  EXPECT_EQ(g.RowCount(), 10);
  EXPECT_EQ(g.Rows(1).mid(0, 4), (QStringList{U("15/11/2024"), U("Voyage à Londres"), U("120,00"), U("1")}));
  EXPECT_TRUE(g.Cells(1, 2).isEmpty());
  EXPECT_EQ(frame->FraisLCB->currentText(), U("Voyage à Londres"));
  EXPECT_EQ(frame->DateDE->Date(), DateTime::fromDate(2024, 11, 15));
  EXPECT_EQ(frame->FraisLCB->itemText(0), U("<Aucun>"));
  frame->SetEdition(true);
  frame->SelectionnerLigne(1);
  choisir(FraisFixe);
  frame->MontantE->setFocus();
  frame->MontantE->selectAll();
  // textEdited fires at each key, so 32,50 reaches the grid although the edit has not been left.
  // Selecting the row again then reloads the edit from what the row holds.
  QTest::keyClicks(frame->MontantE, U("32,50"));
  frame->SelectionnerLigne(1);
  hote->resize(700, 360);
  RenderScreenshot(*hote, U("finance_frais_frame.png"));
  EXPECT_EQ(g.Cells(2, 2), U("32,50"));
}

// Whatever is typed, the product's amount holds and shows the cent the
// installation's rule gives.
TEST_F(FraisFrameTest, TypedAmountsGoToTheCent) {
  charger(3, Regime::Forfait4);
  frame->SetEdition(true);
  frame->SelectionnerLigne(1);
  choisir(FraisFixe);
  // Both rounding rules are tried on the same texts, and regle lives for one turn of this loop.
  // Selecting the whole text makes the first key replace the former case.
  for (const bool vrai : {false, true}) {
    RegleArrondiPour regle(vrai);
    for (const MontantSaisiCas& c : MontantsSaisis) {
      frame->MontantE->setFocus();
      frame->MontantE->selectAll();
      QTest::keyClicks(frame->MontantE, QString::fromUtf8(c.texte));
      emit frame->MontantE->editingFinished();
      // A product is never negative: the frame refuses that amount.
      if (MontantAttendu(c, vrai) < Money()) continue;
      EXPECT_EQ(frame->MontantE->Valeur(), MontantAttendu(c, vrai)) << c.texte;
      EXPECT_EQ(frame->FraisGrid->Cells(2, 2), MontantToStr(MontantAttendu(c, vrai))) << "the line holds it, " << c.texte;
    }
  }
}

// Load selects row 0, so the first choice lands on grid row 1. Product 1 has a catalogue amount of
// 5,00, which fills the row and closes the edit; product 3 has 0 and leaves the amount to the
// user.
TEST_F(FraisFrameTest, TheCataloguesAmountDecidesWhetherTheAmountIsTyped) {
  charger(3, Regime::Forfait4);
  frame->SetEdition(true);
  choisir(CarteSelf);
  EXPECT_EQ(frame->FraisGrid->Cells(2, 1), U("5,00"));
  EXPECT_FALSE(frame->MontantE->isEnabled());
  frame->SelectionnerLigne(1);
  choisir(FraisFixe);
  EXPECT_TRUE(frame->MontantE->isEnabled());
  EXPECT_EQ(frame->FraisGrid->Cells(1, 2), U("Frais fixe prélèvement"));
}

// The lone "-" is no amount yet and changes nothing; at "-4" the text is a negative amount and is
// refused on that key, without leaving the edit. The row must then hold zero, which differs from
// an empty optional.
TEST_F(FraisFrameTest, ANegativeAmountIsAnsweredAndReset) {
  charger(3, Regime::Forfait4);
  frame->SetEdition(true);
  choisir(FraisFixe);
  frame->MontantE->setFocus();
  frame->MontantE->selectAll();
  QTest::keyClicks(frame->MontantE, U("-4"));
  EXPECT_EQ(ui.lastText(), U("Le montant doit être positif !"));
  EXPECT_EQ(frame->Grille().Ligne(0).Montant, Money());
  EXPECT_EQ(frame->MontantE->Valeur(), Money());
}

// A text that is no amount, typed over a saved product's amount, is refused
// when the edit is left and again at the check before the save: the row is
// never stored with its old amount while the edit shows another text.
TEST_F(FraisFrameTest, ATextThatIsNoAmountIsRefusedNotDropped) {
  charger(3, Regime::Forfait4);
  frame->SetEdition(true);
  frame->SelectionnerLigne(1);
  choisir(FraisFixe);
  frame->MontantE->setFocus();
  frame->MontantE->selectAll();
  QTest::keyClicks(frame->MontantE, U("32,50"));
  emit frame->MontantE->editingFinished();
  frame->Enregistrer(liens, 3, Regime::Forfait4);
  const QString montant = U("select MONTANT from FRAIS_LIEN where REGROUPEMENT = 3 and VALEUR = ? and FRAIS = ?");
  ASSERT_EQ(FieldValue::toMoney(scalar(montant, {Regime::Forfait4, FraisFixe})), Money::fromString(u"32.50"));

  frame->MontantE->setFocus();
  frame->MontantE->selectAll();
  // The last character is a capital letter O, not a zero. At "12,5" the row took 12,50 and the
  // letter left it there, so row, edit and table (still 32.50) disagree until the text is mended.
  QTest::keyClicks(frame->MontantE, U("12,5O"));
  ui.shown.clear();
  emit frame->MontantE->editingFinished();
  EXPECT_EQ(ui.lastText(), U("Montant invalide : 12,5O"));
  // The slot turned the refusal into a message; Verifier calls LireMontant directly, so the
  // exception reaches its caller.
  EXPECT_THROW(frame->Verifier(), TSaisieException);
  // Mended, the amount typed is the one stored and shown.
  frame->MontantE->selectAll();
  // Three decimals have to be brought to the cent. The expected value comes from MontantSaisi and
  // not from a literal, because the result depends on the rounding rule in force.
  QTest::keyClicks(frame->MontantE, U("12,505"));
  emit frame->MontantE->editingFinished();
  frame->Verifier();
  frame->Enregistrer(liens, 3, Regime::Forfait4);
  EXPECT_EQ(FieldValue::toMoney(scalar(montant, {Regime::Forfait4, FraisFixe})), MontantSaisi(U("12,505")));
  EXPECT_EQ(frame->MontantE->text(), MontantSaisi(U("12,505")).toLocaleString(2, false));
  EXPECT_EQ(frame->FraisGrid->Cells(2, 2), MontantToStr(MontantSaisi(U("12,505"))));
}

// A saved product's amount emptied: the check before the save refuses it
// as a product without amount and selects its row, instead of passing it to
// a save that kept the stored amount while the grid showed none.
TEST_F(FraisFrameTest, AnAmountEmptiedOverASavedProductIsRefused) {
  charger(3, Regime::Forfait4);
  frame->SetEdition(true);
  frame->SelectionnerLigne(1);
  choisir(FraisFixe);
  frame->MontantE->setFocus();
  frame->MontantE->selectAll();
  QTest::keyClicks(frame->MontantE, U("32,50"));
  emit frame->MontantE->editingFinished();
  frame->Verifier();
  frame->Enregistrer(liens, 3, Regime::Forfait4);
  const QString montant = U("select MONTANT from FRAIS_LIEN where REGROUPEMENT = 3 and VALEUR = ? and FRAIS = ?");
  ASSERT_EQ(FieldValue::toMoney(scalar(montant, {Regime::Forfait4, FraisFixe})), Money::fromString(u"32.50"));

  frame->MontantE->setFocus();
  frame->MontantE->selectAll();
  // With the whole text selected, one Backspace empties the edit. SaisirMontant then stores no
  // amount at all, and the grid cell goes blank instead of showing 0,00.
  QTest::keyClick(frame->MontantE, Qt::Key_Backspace);
  emit frame->MontantE->editingFinished();
  ASSERT_TRUE(frame->FraisGrid->Cells(2, 2).isEmpty());
  // Leaving the faulty row gives the last check its meaning: grid row 2 can be current again only
  // because Verifier selected it.
  frame->SelectionnerLigne(0);
  QString refus;
  try {
    frame->Verifier();
  } catch (const TSaisieException& e) {
    refus = e.message();
  }
  EXPECT_EQ(refus, U("Produit annexe : montant non renseigné")) << "the emptied amount passed the check";
  EXPECT_EQ(frame->FraisGrid->Row(), 2);
  // Typed again, the check passes: the empty rows below stay out of it.
  frame->SelectionnerLigne(1);
  frame->MontantE->setFocus();
  frame->MontantE->selectAll();
  QTest::keyClicks(frame->MontantE, U("32,50"));
  emit frame->MontantE->editingFinished();
  frame->Verifier();
}

// The key goes through the frame's event filter, which swallows it without a question outside edit
// mode. Answers are queued beforehand because the dialog takes its answer during the key press.
// After Oui the id waits in FraisSupprimes, and the link leaves the table at Enregistrer.
TEST_F(FraisFrameTest, DeleteKeyAsksOnASavedRowOnlyWhileEditing) {
  charger(2, Division::SecondeA);
  frame->FraisGrid->setFocus();
  QTest::keyClick(frame->FraisGrid, Qt::Key_Delete);
  EXPECT_TRUE(ui.shown.isEmpty());
  EXPECT_EQ(frame->FraisGrid->Cells(1, 1), U("Voyage à Londres"));
  frame->SetEdition(true);
  ui.answers.push_back(MsgButton::Non);
  QTest::keyClick(frame->FraisGrid, Qt::Key_Delete);
  EXPECT_EQ(ui.lastText(), U("Confirmez vous la suppression du produit annexe Voyage à Londres ?"));
  EXPECT_TRUE(frame->FraisSupprimes().isEmpty());
  ui.answers.push_back(MsgButton::Oui);
  QTest::keyClick(frame->FraisGrid, Qt::Key_Delete);
  EXPECT_EQ(frame->FraisSupprimes(), QStringList{U("1")});
  EXPECT_TRUE(frame->FraisGrid->Cells(1, 1).isEmpty());
  frame->Enregistrer(liens, 2, Division::SecondeA);
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where REGROUPEMENT = 2 and VALEUR = ?"), {Division::SecondeA}), 0);
}

// Row 0 is complete with its catalogue amount of 5,00, while row 1 has a product whose amount was
// not typed. Row 0 is selected before the check, so it is Verifier that moves the selection to
// grid row 2.
TEST_F(FraisFrameTest, VerifierSelectsTheFaultyRow) {
  charger(3, Regime::Forfait4);
  frame->SetEdition(true);
  choisir(CarteSelf);
  frame->SelectionnerLigne(1);
  choisir(FraisFixe);
  frame->SelectionnerLigne(0);
  EXPECT_THROW(frame->Verifier(), TSaisieException);
  EXPECT_EQ(frame->FraisGrid->Row(), 2);
}

// ---------------------------------------------------------------- the individual's products

namespace F = Ecole::FinanceAcces;
using C = TFramefraisIndiv;

// The same arrangement for an individual's products, except that this frame reads its own rows:
// Charger takes the individual's id, so the fixture needs no dataset.
class FraisIndivFrameTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    demarrer();
    hote = std::make_unique<QWidget>();
    auto* l = new QVBoxLayout(hote.get());
    frame = new TFramefraisIndiv(hote.get());
    l->addWidget(frame);
    hote->resize(800, 480);
  }
  void TearDown() override {
    hote.reset();
    CdmTest::TearDown();
  }
  int nombre(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toInt(); }
  std::unique_ptr<QWidget> hote;
  TFramefraisIndiv* frame = nullptr;
  LocaleScope locale;
};

TEST_F(FraisIndivFrameTest, BrowseShowsInheritedAndOwnProductsWithTheirWalletLines) {
  // The three updates set known figures: 30 paid on the division's trip, 20 paid and 10 of aids on
  // the individual's own product, and 15 that comes out as not assigned.
  exec(U("update PM_FRAIS_DETAIL set PAYE = 30 where ID = 902"));
  exec(U("update PM_FRAIS_DETAIL set PAYE = 20, AIDES = 10 where ID = 900"));
  exec(U("update PM_FRAIS_DETAIL set PAYE = 15 where ID = 903"));
  frame->Charger(F::BlancHugo);
  TGridZyl& g = *frame->FraisGrid;
  EXPECT_EQ(g.Title(), (QStringList{U("Actif"), U("Date"), U("Désignation"), U("Montant"), U("Payé"), U("Aides"),
                                    U("Solde"), U("Origine"), U("FLID"), U("PMFID")}));
  // The balance is what was paid plus the aids, less the amount: 30,00 + 0,00 - 120,00 = -90,00.
  EXPECT_EQ(g.Rows(1).mid(0, 8), (QStringList{U("X"), U("15/11/2024"), U("Voyage à Londres"), U("120,00"), U("30,00"),
                                              U("0,00"), U("-90,00"), U("Division")}));
  EXPECT_EQ(g.Cells(C::ColActif, 2), QString()) << "the regime's card is off for him";
  EXPECT_EQ(g.Cells(C::ColOrigine, 2), U("Régime"));
  EXPECT_EQ(g.Cells(C::ColOrigine, 3), QString());
  EXPECT_EQ(g.Cells(C::ColFLID, 3), QString::number(F::ProduitPropre));
  EXPECT_EQ(frame->EditNoAffected->text(), U("15,00"));
  // 30,00 + 20,00 = 50,00; the unassigned 15,00 is shown apart and not added.
  EXPECT_EQ(frame->EditTotalPaye->text(), U("50,00")) << "the inactive row is out of the totals";
  EXPECT_EQ(frame->EditTotalAides->text(), U("10,00"));
  EXPECT_TRUE(frame->ButtonAidesProduit->isEnabled());
  EXPECT_FALSE(frame->FraisLCB->isEnabled());
  RenderScreenshot(*hote, U("finance_frais_indiv_consultation.png"));
  // Deleting outside edit mode only says how.
  frame->FraisGrid->setFocus();
  QTest::keyClick(frame->FraisGrid, Qt::Key_Delete);
  EXPECT_EQ(ui.lastText(), U("passer en mode modification pour supprimer le produit"));
  EXPECT_EQ(g.Cells(C::ColFLID, 3), QString::number(F::ProduitPropre));
}

// Two parts share this test: a product added on a new row and not saved, then a deletion after a
// fresh load, which drops that addition. Inherited rows cannot be the starting point, so editing
// opens on the first of the individual's own.
TEST_F(FraisIndivFrameTest, EditStartsOnTheOwnRowsAndDeletesWithTheAidsChoice) {
  frame->Charger(F::BlancHugo);
  frame->SetEdition(true);
  EXPECT_EQ(frame->LigneCourante(), frame->Produits().PremiereLignePropre());
  EXPECT_FALSE(frame->ButtonAidesProduit->isEnabled());
  EXPECT_TRUE(frame->FraisLCB->isEnabled());
  frame->SelectionnerLigne(3);
  const int i = frame->FraisLCB->findData(3);
  frame->FraisLCB->setCurrentIndex(i);
  emit frame->FraisLCB->activated(i);
  frame->MontantE->setFocus();
  frame->MontantE->selectAll();
  QTest::keyClicks(frame->MontantE, U("18,40"));
  EXPECT_EQ(frame->FraisGrid->Cells(C::ColSolde, 4), U("-18,40"));
  RenderScreenshot(*hote, U("finance_frais_indiv_modification.png"));
  frame->SelectionnerLigne(2);
  // Queued in the order the questions come: the confirmation of the deletion, then the choice
  // about the aids. Both wait through the reload below, which asks nothing.
  ui.answers.push_back(MsgButton::Oui);
  ui.answers.push_back(1);  // keep the aids, unassigned
  exec(U("update PM_FRAIS_DETAIL set AIDES = 10 where ID = 900"));
  frame->Charger(F::BlancHugo);
  frame->SetEdition(true);
  frame->SelectionnerLigne(2);
  frame->FraisGrid->setFocus();
  QTest::keyClick(frame->FraisGrid, Qt::Key_Delete);
  EXPECT_TRUE(ui.lastText().startsWith(U("Des aides sont affectées à ce produit !"))) << ui.lastText().toStdString();
  EXPECT_TRUE(frame->FraisGrid->Cells(C::ColDesignation, 3).isEmpty());
  frame->Enregistrer();
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where ID = ?"), {F::ProduitPropre}), 0);
  // The product's link is gone while the aid's own row remains, which is what keeping the aids
  // unassigned has to give.
  EXPECT_EQ(nombre(U("select count(*) from AIDE_INDIV_PRODUIT where ID = 900")), 1);
}

// A text that is no amount is refused when the edit is left and at the save,
// which then writes nothing; the product never keeps an amount the edit
// does not show.
TEST_F(FraisIndivFrameTest, ATextThatIsNoAmountIsRefusedNotDropped) {
  frame->Charger(F::BlancHugo);
  frame->SetEdition(true);
  frame->SelectionnerLigne(3);
  const int i = frame->FraisLCB->findData(3);
  frame->FraisLCB->setCurrentIndex(i);
  emit frame->FraisLCB->activated(i);
  frame->MontantE->setFocus();
  frame->MontantE->selectAll();
  QTest::keyClicks(frame->MontantE, U("18,40"));
  emit frame->MontantE->editingFinished();
  frame->MontantE->selectAll();
  QTest::keyClicks(frame->MontantE, U("12,5O"));
  ui.shown.clear();
  emit frame->MontantE->editingFinished();
  EXPECT_EQ(ui.lastText(), U("Montant invalide : 12,5O"));
  // This frame's Enregistrer refuses the text itself, with no call to Verifier before it. The
  // count taken here shows afterwards that no product link was added.
  const int avant = nombre(U("select count(*) from FRAIS_LIEN"));
  EXPECT_THROW(frame->Enregistrer(F::BlancHugo), TSaisieException);
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN")), avant) << "nothing written";
  frame->MontantE->selectAll();
  QTest::keyClicks(frame->MontantE, U("12,505"));
  emit frame->MontantE->editingFinished();
  EXPECT_EQ(frame->Produits().Ligne(3).Montant, MontantSaisi(U("12,505")));
  EXPECT_EQ(frame->MontantE->text(), MontantSaisi(U("12,505")).toLocaleString(2, false));
  EXPECT_EQ(frame->FraisGrid->Cells(C::ColMontant, 4), MontantToStr(MontantSaisi(U("12,505"))));
}

// ---------------------------------------------------------------- the products wallet

class SituationFraisTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    demarrer();
  }
  LocaleScope locale;
};

TEST_F(SituationFraisTest, ANegativeBalanceInRedAndTheDebitFlagWrittenWhenChanged) {
  QWidget hote;
  auto* l = new QVBoxLayout(&hote);
  auto* s = new TSituationFraisFrame(&hote);
  l->addWidget(s);
  EXPECT_EQ(s->EditSolde->text(), U("0,00"));
  TPorteMonnaieFrais pm;
  pm.Id = 5;
  pm.Individu = Individu::DupontChloe;
  pm.Service = 2;
  pm.Montant = Money::fromString(U("125.00"));
  pm.Paye = Money::fromString(U("20.00"));
  pm.PayeNonAffecte = Money::fromString(U("15.00"));
  pm.SoldeAnterieur = Money::fromString(U("-4.50"));
  pm.Aides = Money::fromString(U("10.00"));
  s->Afficher(&pm);
  // Stops the test if the figures above no longer give a negative balance, since the check for red
  // would then mean nothing.
  ASSERT_LT(pm.GetSolde(), Money());
  EXPECT_EQ(s->EditSolde->text(), MontantToStr(pm.GetSolde()));
  EXPECT_TRUE(s->EditSolde->styleSheet().contains(U("red")));
  EXPECT_EQ(s->EditNonAffecte->text(), U("15,00"));
  EXPECT_EQ(s->EditSoldeAnterieur->text(), U("-4,50"));
  s->SetEdition(true);
  hote.resize(320, 300);
  RenderScreenshot(hote, U("finance_situation_frais_negatif.png"));
  // The flag is written to the PORTE_MONNAIE row whose id is pm.Id, hence the 5 in the query
  // below.
  s->CheckBoxPrelevement->setChecked(true);
  s->EnregistrerPrelevement();
  EXPECT_EQ(scalar(U("select PRELEVEMENT from PORTE_MONNAIE where ID = 5")).toInt(), 1);
}

TEST_F(SituationFraisTest, ARefusedDebitFlagRaisesForTheFileToRollBack) {
  // The exception has to exist before the trigger that raises it. The trigger then refuses updates
  // of PORTE_MONNAIE, so the write fails in the database itself.
  exec(U("create exception TEST_REFUS 'refus'"));
  exec(U("create trigger TEST_REFUS_PM for PORTE_MONNAIE before update as begin exception TEST_REFUS; end"));
  TSituationFraisFrame s;
  TPorteMonnaieFrais pm;
  pm.Id = 5;
  pm.Individu = Individu::DupontChloe;
  s.Afficher(&pm);
  // Set to the opposite of the loaded flag so that there is a change to write.
  s.CheckBoxPrelevement->setChecked(!pm.Prelevement);
  try {
    s.EnregistrerPrelevement();
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
        U("Impossible de mettre à jour la propriété \"prélèvement\" du porte monnaie \"produit\"")));
  }
  // coalesce reads a null flag as 0, so a column that was not set compares equal to false. The
  // table must still hold the former value.
  EXPECT_EQ(scalar(U("select coalesce(PRELEVEMENT, 0) from PORTE_MONNAIE where ID = 5")).toInt(), pm.Prelevement ? 1 : 0);
}

}  // namespace

