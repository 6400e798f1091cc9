// The wallet situation frames on copies of the school, offscreen: what the
// user sees and what a click does.
#include "app/data/cdm.h"
#include "app/data/cdm2.h"
#include "app/data/cdm_test_support.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/limite_conso_frame.h"
#include "finance/porte_monnaie.h"
#include "finance/porte_monnaie_cafet_frame.h"
#include "finance/porte_monnaie_non_solder_frame.h"
#include "finance/situation_resto_frame.h"
#include "finance/solde_frame.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/montants_saisis_cas.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/currency_edit.h"
#include "foundation/ui/grid_zyl.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/test_support.h"
#include "platform/ui/db_edit.h"
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

namespace {
using namespace Ecole;
namespace Si = Ecole::Situations;
using G = TSituationRestoGrille;

// Adds a balance engine to the base fixture and registers it globally, which is how a frame built
// without any engine argument, such as TSoldeFrame, can reach it.
class FramesTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    demarrer();
    creer();
    calcul = std::make_unique<TCalculSoldes>();
    // The engine receives a raw pointer to monnaie, so monnaie has to exist before this step and
    // outlive the engine.
    calcul->SetCDMMonnaie(monnaie.get());
    SetCalculSoldes(calcul.get());
  }
  void TearDown() override {
    // Unregistered before it is destroyed, so the global pointer never dangles; the engine then
    // goes before the base teardown, because it still points to monnaie.
    SetCalculSoldes(nullptr);
    calcul.reset();
    CdmTest::TearDown();
  }
  // A window of the frame's size around it, as a host shows it.
  template <class F>
  static QWidget& hote(F* frame, int largeur, int hauteur) {
    auto* w = new QWidget;
    // Closing the window disposes of it and of the frame inside, so the tests delete nothing
    // themselves and must not use the frame after close().
    w->setAttribute(Qt::WA_DeleteOnClose);
    auto* l = new QVBoxLayout(w);
    l->addWidget(frame);
    l->addStretch(1);
    frame->setParent(w);
    w->resize(largeur, hauteur);
    return *w;
  }
  std::unique_ptr<TCalculSoldes> calcul;
  LocaleScope locale;
};

// ---------------------------------------------------------------- the situation grids

TEST_F(FramesTest, TheGridShowsWhatTheSituationHolds) {
  auto* s = new TSituationResto;
  QWidget& w = hote(s, 520, 280);
  monnaie->ListerTrimestresClotures(Soldes::LambertRose, Annee, 2);
  monnaie->ChargerTicket(Soldes::LambertRose);
  monnaie->UpdateSoldesCDS();
  // The grid is prepared first, then filled by two calls: the closed quarters with false, then the
  // current wallet with true. Both write into the same grid, which is why column 1 and column 2
  // can be checked together below.
  s->InitGrille();
  s->Afficher(monnaie->ListPMClotureCDS, false);
  s->Afficher(monnaie->PorteMonnaieTicketCDS, true);
  TGridZyl& g = *s->GridSituation;
  ASSERT_EQ(g.ColCount(), 4);
  // Nine rows are the title row plus eight lines of figures, and four columns are the captions
  // plus three quarters. The cell comparison below therefore starts at row 1, the titles having
  // been checked separately.
  ASSERT_EQ(g.RowCount(), 9);
  EXPECT_EQ(g.Title(), (QStringList{U(" "), U("Trimestre 1"), U("Trimestre 2"), U("Trimestre 3")}));
  for (int c = 0; c < 4; ++c) EXPECT_EQ(g.ColWidth(c), 120);
  for (int c = 0; c < 4; ++c)
    for (int r = 1; r < 9; ++r) EXPECT_EQ(g.Cells(c, r), s->Grille().Cellule(c, r)) << c << "," << r;
  EXPECT_EQ(g.Cells(1, G::Consomme), U("- 8,00"));
  // The expected text comes from the wallet itself rather than from a literal, so this checks that
  // the grid relays the computed balance, not what the balance is.
  EXPECT_EQ(g.Cells(2, G::Solde), MontantToStr(monnaie->PMTicket->GetSolde()));
  EXPECT_EQ(g.ColAlignment(2), 2);
  RenderScreenshot(w, U("finance_situation_resto_ticket.png"));

  // Hiding has to blank captions as well as amounts: one check reads the caption column, the other
  // an amount in the open quarter.
  s->MasquerPayeSolde();
  EXPECT_EQ(g.Cells(0, G::Paye), QString());
  EXPECT_EQ(g.Cells(2, G::Solde), QString());
  RenderScreenshot(w, U("finance_situation_resto_sans_paye_solde.png"));
  w.close();
}

TEST_F(FramesTest, TheFlatRateGridOfAClosedAndAnOpenQuarter) {
  auto* s = new TSituationResto;
  QWidget& w = hote(s, 520, 280);
  // The closed first quarter is made here: nothing carried over and a closing amount of 140. The
  // update that follows marks it closed, and its filter on quarter and sub-service leaves this
  // person's other wallets untouched.
  exec(U("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, SOLDE_ANTERIEUR,"
         " MONTANT_CLOTURE, RESPECT_REGIME, PREPAIEMENT, PRELEVEMENT) values (gen_id(PORTE_MONNAIE, 1), ?, 1, 1, 1, 2024,"
         " 0, 140, 1, 1, 0)"),
       {Soldes::LambertRose});
  exec(U("update PORTE_MONNAIE set ISCLOTURER = 1 where INDIVIDU = ? and TRIMESTRE = 1 and SOUS_SERVICE = 1"),
       {Soldes::LambertRose});
  monnaie->ListerTrimestresClotures(Soldes::LambertRose, Annee, 1);
  monnaie->ChargerForfait(Soldes::LambertRose);
  monnaie->UpdateSoldesCDS();
  s->InitGrille();
  s->Afficher(monnaie->ListPMClotureCDS, false);
  s->Afficher(monnaie->PorteMonnaieForfaitCDS, true);
  // With 0 carried over and 140 charged, the balance is -140,00. The two cells differ in format:
  // the charge has a space after its sign, the balance does not.
  EXPECT_EQ(s->GridSituation->Cells(1, G::Montant), U("- 140,00"));
  EXPECT_EQ(s->GridSituation->Cells(1, G::Solde), U("-140,00"));
  EXPECT_EQ(s->GridSituation->Cells(2, G::Solde), U("-72,50"));
  EXPECT_EQ(s->GridSituation->Cells(2, G::Consomme), QString());
  RenderScreenshot(w, U("finance_situation_resto_forfait.png"));
  w.close();
}

// ---------------------------------------------------------------- the balances strip

TEST_F(FramesTest, TheStripInBothModes) {
  auto* f = new TSoldeFrame;
  QWidget& w = hote(f, 760, 50);
  f->Afficher(Soldes::LambertRose);
  EXPECT_EQ(f->Montant(f->Forfait), U("-72,50"));
  EXPECT_EQ(f->Montant(f->Ticket), U("9,00"));
  EXPECT_EQ(f->Montant(f->Cafet), U("1,25"));
  EXPECT_EQ(f->Montant(f->Photocop), U("-2,00"));
  // This window is never shown, so isVisible() would be false for every child. isHidden() tells
  // which ones the frame itself has hidden.
  EXPECT_TRUE(f->Boissons->isHidden());
  EXPECT_TRUE(f->PanelOneService->isHidden());
  EXPECT_EQ(calcul->Individu(), Soldes::LambertRose) << "the shared engine computed";
  RenderScreenshot(w, U("finance_solde_frame.png"));
  w.close();

  // Set before the second frame is built and filled, so the frame meets the single-service mode
  // from its construction on.
  monnaie->FinanceOneService = true;
  auto* u = new TSoldeFrame;
  QWidget& w2 = hote(u, 760, 50);
  u->Afficher(Individu::DupontChloe);
  EXPECT_FALSE(u->PanelOneService->isHidden());
  EXPECT_TRUE(u->Forfait->isHidden());
  // Stops the test here if there is no wallet, because the next check dereferences it.
  ASSERT_TRUE(calcul->GetPorteMonnaieOneService());
  // The label's start and end are checked apart, which leaves whatever stands between the two
  // balances free.
  EXPECT_TRUE(u->LabelOneService->text().startsWith(
      U("Solde tous services : ") + MontantToStr(calcul->GetPorteMonnaieOneService()->GetSolde(false))));
  EXPECT_TRUE(u->LabelOneService->text().endsWith(U("Solde produits : ") +
                                                 MontantToStr(calcul->GetPorteMonnaieFrais()->GetSolde())));
  RenderScreenshot(w2, U("finance_solde_frame_tous_services.png"));
  w2.close();
}

// ---------------------------------------------------------------- cafeteria

TEST_F(FramesTest, TheCafeteriaPageShowsTheWalletAndCountsOnlyClicks) {
  // The constructor argument is the service number: 5 here, and 9 for the second frame below,
  // which reports it through Service().
  auto* f = new TFramePorteMonnaieCafet(5);
  QWidget& w = hote(f, 460, 200);
  f->Charger(Si::RobinChloe);
  EXPECT_EQ(f->CafetSA->text(), U("-5,00"));
  EXPECT_EQ(f->CafetSolde->text(), U("-5,00"));
  EXPECT_TRUE(f->CafetSolde->styleSheet().contains(U("red")));
  EXPECT_TRUE(f->SoldeNegatif());
  EXPECT_FALSE(f->Utilise());
  EXPECT_TRUE(f->RespectRegimeCafetCB->isChecked());
  EXPECT_TRUE(f->PrepaiementCafetCB->isHidden());
  EXPECT_TRUE(f->RadioGroupService->isHidden());
  // Charger sets the checkbox by program, and that must not count as an edit; only the user's
  // click further down turns Modifie() true.
  EXPECT_FALSE(f->Modifie()) << "loading is no change";

  f->SetEdition(false);
  EXPECT_FALSE(f->GroupBoxTypePaiement->isEnabled());
  f->SetEdition(true);
  EXPECT_TRUE(f->GroupBoxTypePaiement->isEnabled());
  EXPECT_FALSE(f->CafetSolde->isEnabled()) << "the balance panel stays disabled";
  // The clicks need a window that is really on screen and laid out, since they are aimed at a
  // position inside each checkbox.
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  // The box was checked after loading, so this click unchecks it, and that is what reveals the
  // prepayment box clicked next.
  QTest::mouseClick(f->RespectRegimeCafetCB, Qt::LeftButton);
  EXPECT_TRUE(f->Modifie());
  EXPECT_FALSE(f->PrepaiementCafetCB->isHidden()) << "not following the regime: prepayment is asked";
  QTest::mouseClick(f->PrepaiementCafetCB, Qt::LeftButton);
  RenderScreenshot(w, U("finance_porte_monnaie_cafet.png"));

  f->Enregistrer(Si::RobinChloe);
  // The three flags are joined in one string: regime 0 after the first click, prepayment 1 after
  // the second, direct debit 0 as nobody touched it.
  EXPECT_EQ(scalar(U("select RESPECT_REGIME || PREPAIEMENT || PRELEVEMENT from PORTE_MONNAIE where ID = ?"),
                   {Si::CafetRobin})
                .toString(),
            U("010"));
  w.close();

  auto* foyer = new TFramePorteMonnaieCafet(9);
  QWidget& w2 = hote(foyer, 460, 200);
  foyer->Charger(Soldes::LambertRose);
  EXPECT_EQ(foyer->Service(), 9);
  // The figures agree with each other: 15,00 less 4,50 leaves 10,50, and a positive balance goes
  // with a wallet that has been used.
  EXPECT_EQ(foyer->CafetSolde->text(), U("10,50"));
  EXPECT_EQ(foyer->EditPayerCafet->text(), U("15,00"));
  EXPECT_EQ(foyer->CafetCO->text(), U("4,50"));
  EXPECT_TRUE(foyer->Utilise());
  EXPECT_FALSE(foyer->PrepaiementCafetCB->isHidden());
  RenderScreenshot(w2, U("finance_porte_monnaie_foyer.png"));
  w2.close();
}

// ---------------------------------------------------------------- consumption limit

TEST_F(FramesTest, TheLimitAndTheTypedVariation) {
  TCDM2 cdm2(nullptr, serveur.get());
  TZylClientDataSet& individus = cdm2.IndividuCDS;
  // The dataset is closed before its query is replaced, then reopened on this one person. The
  // frame is given the same dataset, so what it reads and edits is this record.
  individus.Close();
  individus.SetText(U("select * from INDIVIDU where ID = :ID"));
  individus.Params().ParamByName(U("ID")).SetAsInteger(Si::RousselBruno);
  individus.Open();
  auto* f = new TFrameLimiteConso(nullptr, &individus);
  QWidget& w = hote(f, 360, 200);
  f->Charger(Si::RousselBruno);
  const TLimiteConso& l = *f->Limite();
  // The limit is 100 - 20 + 5 = 85, the last term being the individual's own variation. With 90
  // consumed, 85 - 90 leaves -5.
  EXPECT_EQ(f->regime->text(), l.FormaterMontant(Money::fromInt(100)));
  EXPECT_EQ(f->division->text(), l.FormaterMontant(Money::fromInt(-20)));
  EXPECT_EQ(f->consomme->text(), l.FormaterMontant(Money::fromInt(90)));
  EXPECT_EQ(f->limiteConso->text(), l.FormaterMontant(Money::fromInt(85)));
  EXPECT_EQ(f->reste->text(), l.FormaterMontant(Money::fromInt(-5)));
  EXPECT_EQ(f->individu->text(), U("5")) << "the individual's own variation, on his record";
  RenderScreenshot(w, U("finance_limite_conso.png"));

  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  f->individu->setFocus();
  // Selecting everything makes the first key replace the old 5; otherwise the typed digits would
  // be added to it.
  f->individu->selectAll();
  QTest::keyClicks(f->individu, U("12.5"));
  EXPECT_EQ(f->individu->text(), U("12,5")) << "the point becomes a comma";
  EXPECT_EQ(f->Limite()->LimiteIndividu, Money::fromString(U("12.5")));
  // Typing is enough to recompute, without any save: 100 - 20 + 12.5 = 92.5, and 92.5 - 90 leaves
  // 2.5.
  EXPECT_EQ(f->limiteConso->text(), l.FormaterMontant(Money::fromString(U("92.5"))));
  EXPECT_EQ(f->reste->text(), l.FormaterMontant(Money::fromString(U("2.5"))));
  QTest::keyClicks(f->individu, U("abc"));
  EXPECT_EQ(f->reste->text(), l.FormaterMontant(Money::fromString(U("2.5")))) << "no number: the display stays";
  w.close();
}

// A variation typed with a third decimal is one amount to the cent: the one
// the limit shows, the one the record gets and the one stored, under each
// of the installation's rounding rules.
TEST_F(FramesTest, AVariationWithAThirdDecimalIsShownAndStoredToTheSameCent) {
  for (const bool vrai : {false, true}) {
    SCOPED_TRACE(vrai);
    // Declared first in the loop body, so the rounding rule is in force before the frame is built
    // and until everything using it in this pass is gone.
    RegleArrondiPour regle(vrai);
    TCDM2 cdm2(nullptr, serveur.get());
    TZylClientDataSet& individus = cdm2.IndividuCDS;
    individus.Close();
    individus.SetText(U("select * from INDIVIDU where ID = :ID"));
    individus.Params().ParamByName(U("ID")).SetAsInteger(Si::RousselBruno);
    individus.Open();
    auto* f = new TFrameLimiteConso(nullptr, &individus);
    QWidget& w = hote(f, 360, 200);
    f->Charger(Si::RousselBruno);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (const MontantSaisiCas& c : MontantsSaisis) {
      SCOPED_TRACE(c.texte);
      f->individu->setFocus();
      f->individu->selectAll();
      QTest::keyClicks(f->individu, QString::fromUtf8(c.texte));
      const Money attendu = MontantAttendu(c, vrai);
      EXPECT_EQ(f->Limite()->LimiteIndividu, attendu);
      // 80 is the regime's 100 less the division's 20; the typed variation, already rounded to the
      // cent, is added to it.
      EXPECT_EQ(f->limiteConso->text(), f->Limite()->FormaterMontant(Money::fromInt(80) + attendu));
      // The frame has put the typed value on the record itself, so posting and applying the
      // dataset is all it takes to store it. The amount is then read back by a separate query, not
      // from the dataset's own copy.
      individus.Post();
      ASSERT_EQ(individus.ApplyUpdates(0), 0);
      EXPECT_EQ(scalar(U("select LIMITE_CONSO from INDIVIDU where ID = ?"), {Si::RousselBruno}).value<Money>(), attendu)
          << "stored as shown";
    }
    w.close();
  }
}

// ---------------------------------------------------------------- quarters in debt

TEST_F(FramesTest, TheUnpaidPanelOpensSpreadsAndHandsOver) {
  auto* f = new TPorteMonnaieNonSolderFrame;
  QWidget& w = hote(f, 420, 200);
  int ventilations = 0;
  f->OnVentiler = [&] { ++ventilations; };
  // Charger returns 1 here although the opened grid lists four lines, so its result must not be
  // taken for the number of rows.
  ASSERT_EQ(f->Charger(Si::RenaudAnais, true), 1);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_FALSE(f->EstDeplie());
  EXPECT_EQ(f->Titre->text(), U("Trimestres non soldés : voir ->"));
  EXPECT_TRUE(f->ButtonVentiler->isHidden());
  RenderScreenshot(w, U("finance_trimestres_non_soldes_ferme.png"));

  w.show();
  QTest::mouseClick(f->ImageOpen, Qt::LeftButton);
  EXPECT_TRUE(f->EstDeplie());
  EXPECT_EQ(f->height(), 140);
  EXPECT_EQ(f->Titre->text(), U("Trim. non soldés (sans solde antérieur): masquer >"));
  EXPECT_TRUE(f->ImageOpen->isHidden());
  ASSERT_EQ(f->Grille->rowCount(), 4);
  // Grid rows and model lines share the same order, which lets the later checks use one index for
  // both.
  for (int r = 0; r < 4; ++r) EXPECT_EQ(f->Grille->item(r, 0)->text(), f->Modele().Lignes()[r].Designation);
  f->SetMontant(Money::fromInt(50));
  EXPECT_EQ(f->Grille->item(3, 0)->text(), U("T3 2023 - Forfait - Solde = -40,00 € - Ventil : 20,00 €"));
  RenderScreenshot(w, U("finance_trimestres_non_soldes_ouvert.png"));

  // A remembered amount: "Affecter" asks nothing, hands over and closes.
  w.show();
  QTest::mouseClick(f->ButtonVentiler, Qt::LeftButton);
  EXPECT_EQ(ventilations, 1);
  EXPECT_FALSE(f->EstDeplie());
  // Closing the panel does not erase the spread: the host can still read the shares from the model
  // after the handover.
  EXPECT_EQ(f->Modele().Lignes()[2].VentilationMt, Money::fromInt(30));
  w.close();
}

TEST_F(FramesTest, AffecterAsksTheAmountAndACancelSpreadsNothing) {
  auto* f = new TPorteMonnaieNonSolderFrame;
  QWidget& w = hote(f, 420, 200);
  int ventilations = 0;
  f->OnVentiler = [&] { ++ventilations; };
  ASSERT_EQ(f->Charger(Si::RenaudAnais, true), 1);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  f->Deplier(true);
  // A zero amount counts as none remembered, so the button has to ask for one, unlike in the
  // previous test.
  f->Ventiler(Money());
  {
    // The script is prepared before the click because a modal dialog holds the click until it is
    // closed. A pending count of 0 afterwards proves that the dialog did appear.
    ModalScript script;
    script.then("TGetValeurForm", [](QWidget* d) { qobject_cast<QDialog*>(d)->reject(); });
    QTest::mouseClick(f->ButtonVentiler, Qt::LeftButton);
    EXPECT_EQ(script.pending(), 0);
  }
  // A cancel leaves no trace: the host is not called, the panel stays open and every line keeps a
  // zero share.
  EXPECT_EQ(ventilations, 0);
  EXPECT_TRUE(f->EstDeplie()) << "still open";
  for (const TLigneNonSoldee& l : f->Modele().Lignes()) EXPECT_TRUE(l.VentilationMt.isZero());
  {
    ModalScript script;
    script.then("TGetValeurForm", [](QWidget* d) {
      EXPECT_EQ(d->windowTitle(), U("Saisir le montant"));
      child<TZylCurrencyEdit>(d, "CurrencyEdit1")->SetValeur(Money::fromInt(45));
      child<QPushButton>(d, "Valider")->click();
    });
    QTest::mouseClick(f->ButtonVentiler, Qt::LeftButton);
    EXPECT_EQ(script.pending(), 0);
  }
  EXPECT_EQ(ventilations, 1);
  EXPECT_EQ(f->MontantEncaissement(), Money::fromInt(45));
  EXPECT_EQ(f->Modele().Lignes()[2].VentilationMt, Money::fromInt(30));
  EXPECT_EQ(f->Modele().Lignes()[3].VentilationMt, Money::fromInt(15));
  w.close();
}
}  // namespace
