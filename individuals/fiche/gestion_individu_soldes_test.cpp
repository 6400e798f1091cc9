// The wallet pages and the history views of the individual's file, on the
// school's central modules under offscreen Qt.
#include "access/fiche_frames.h"
#include "access/pass_semaine.h"
#include "access/services_combo.h"
#include "aids/aide_indiv_produit_form.h"
#include "app/window_classes.h"
#include "banking/frame_one_service_finance.h"
#include "finance/fiche_frames.h"
#include "finance/cdm_monnaie.h"
#include "finance/porte_monnaie.h"
#include "foundation/common/amount_routines.h"
#include "foundation/ui/modal_script.h"
#include <QtWidgets/QLineEdit>
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "individuals/fiche/gestion_individu_test_support.h"
#include "finance/frais_indiv_frame.h"
#include "finance/situation_frais_frame.h"
#include "platform/testing/school_aides.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_edit.h"
#include "terminals/fiche_frames.h"
#include "terminals/passages/tickets_retard.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

namespace {
using namespace Ecole;
namespace H = Ecole::Historiques;

// Fixture for the wallet and history tests: small readers of the form's state, used on the form
// that ouvrir() returns. Tests that depend on a setting put it in the database or in the shared
// objects before calling ouvrir(), unless the change with the form open is itself under test.
class SoldesFormTest : public FicheFormTest {
protected:
  // A hidden tab keeps its index in a QTabWidget, so indexOf() still finds a page that is not
  // offered and isTabVisible() tells the two states apart.
  bool pageVisible(TFGestionIndividu& f, QWidget* p) { return f.PorteMonnaieTPC->isTabVisible(f.PorteMonnaieTPC->indexOf(p)); }
  // Copies the entries in display order, so comparing the result with a list checks the order and
  // the count as well as the texts.
  QStringList entrees(const QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
  }
  // The ids of the passage grid's filled rows.
  QStringList idsPassages(TFGestionIndividu& f) {
    QStringList ids;
    // The id sits in column 8. Padding rows have no item or an empty text there and are skipped,
    // so the list can be much shorter than rowCount().
    for (int r = 0; r < f.PassageGrid->rowCount(); ++r)
      if (QTableWidgetItem* i = f.PassageGrid->item(r, 8); i && !i->text().isEmpty()) ids << i->text();
    return ids;
  }
  // Brings the page to the front at both tab levels before the picture is taken. The form stays on
  // that page afterwards, so a test that checks which page opens by default does so before calling
  // this.
  void situation(TFGestionIndividu& f, QWidget* pagePM, const QString& png) {
    f.InformationTPC->setCurrentWidget(f.Situation);
    f.PorteMonnaieTPC->setCurrentWidget(pagePM);
    RenderScreenshot(f, png);
  }
  // A member rather than a local variable, so it lasts as long as the fixture object, through the
  // whole body of a test.
  LocaleScope locale;
};

// ---------------------------------------------------------------- Situation

TEST_F(SoldesFormTest, ANegativeFlatRateOnARegimeOfTwoFlatRates) {
  ini->DisplayIsBousierMontant = true;
  TFGestionIndividu& f = ouvrir(H::MercierPaul);
  EXPECT_EQ(f.PorteMonnaieTPC->currentWidget(), f.PageForfait);
  EXPECT_FALSE(pageVisible(f, f.PageTicket)) << "no ticket tariff, no ticket wallet";
  EXPECT_EQ(f.LabelPaiementForfait->text(), U("Tarifs multiples"));
  // 150.00 and 110.00 due this quarter, 20.00 paid, 30.00 of scholarships.
  EXPECT_EQ(f.findChild<TDBEdit*>(U("EditSoldeForfait"))->text(), U("-210,00"));
  EXPECT_TRUE(f.findChild<TDBEdit*>(U("EditSoldeForfait"))->styleSheet().contains(U("red")));
  // isHidden() gives the widget's own state whichever tab is in front; isVisible() would also be
  // false for a widget whose page lies behind another tab.
  EXPECT_FALSE(f.WarningForfaitSolde->isHidden());
  EXPECT_TRUE(f.CheckPrepaiementForfait->isHidden()) << "the wallet follows the regime";
  // The lateness button is hidden (service 10 is not in use): the total shows.
  EXPECT_EQ(f.LabelisBoursier->text(), U("Boursier - Total bourses = 30,00 €"));
  EXPECT_EQ(f.LabelisBoursier->width(), 230);
  EXPECT_TRUE(f.LabelSoldeSuivantForfait->text().isEmpty());
  EXPECT_FALSE(f.LabelFinDroits->isHidden()) << "prepaid: covered up to a day of the quarter";
  situation(f, f.PageForfait, U("individuals_fiche_soldes_forfait.png"));

  // Another individual without scholarship: the label is emptied at 1 pixel.
  f.AfficherIndividu(Individu::MartinLea);
  // The same form now shows someone else, so these checks prove that the texts and the width left
  // by Paul are overwritten, not merely that they start empty.
  EXPECT_EQ(f.LabelisBoursier->text(), QString());
  EXPECT_EQ(f.LabelisBoursier->width(), 1);
  EXPECT_EQ(f.LabelPaiementForfait->text(), U("Régime en prépaiement"));
}

TEST_F(SoldesFormTest, ATicketOnlyRegimeWithBalancesAtZeroShowsTheTicket) {
  // Written before the form opens. Without this setting the next-quarter label stays empty, as the
  // previous test checks.
  exec(U("update PARAM_APPLI set DISPLAY_SOLDE_TSUIVANT = 1"));
  TFGestionIndividu& f = ouvrir(H::MercierLou);
  EXPECT_EQ(f.PorteMonnaieTPC->currentWidget(), f.PageTicket);
  EXPECT_FALSE(pageVisible(f, f.PageForfait));
  EXPECT_EQ(f.LabelPaiementTicket->text(), U("Régime en prépaiement"));
  EXPECT_FALSE(f.findChild<QWidget*>(U("EditmontantTicket"))->isHidden()) << "a single ticket tariff";
  EXPECT_FALSE(f.findChild<QWidget*>(U("EditcreditRepasTicket"))->isHidden());
  EXPECT_FALSE(f.findChild<TDBEdit*>(U("EditSoldeTicket"))->styleSheet().contains(U("red")));
  // The label is filled although the flat-rate page that goes with it is not offered for this
  // regime.
  EXPECT_EQ(f.LabelSoldeSuivantForfait->text(), U("Solde trim. suivant : 0,00 €"));
  // Changed while the form is open: RefreshSoldes() has to pick up the new setting for the
  // individual already shown, without opening the file again.
  exec(U("update PARAMETRES_GENERAUX set POSTPAIEMENT_IF_PRELEV = 1"));
  f.RefreshSoldes();
  EXPECT_EQ(f.LabelPaiementTicket->text(), U("Postpaiement si prélèvement"));
  situation(f, f.PageTicket, U("individuals_fiche_soldes_ticket.png"));
}

TEST_F(SoldesFormTest, TheProductsWalletAndTheTicketWithTwoPrices) {
  TFGestionIndividu& f = ouvrir(Soldes::LambertRose);
  EXPECT_TRUE(pageVisible(f, f.PageForfait));
  EXPECT_TRUE(pageVisible(f, f.PageTicket));
  // Both wallets are offered here, so this is a real choice between two visible pages. It has to
  // be checked before situation() moves the form to the ticket page.
  EXPECT_EQ(f.PorteMonnaieTPC->currentWidget(), f.PageForfait) << "the flat rate owes";
  EXPECT_EQ(f.LabelPaiementTicket->text(), U("Individu en postpaiement"));
  EXPECT_TRUE(f.findChild<QWidget*>(U("EditmontantTicket"))->isHidden()) << "two ticket prices";
  EXPECT_FALSE(f.CheckPrepaiementTicket->isHidden());
  situation(f, f.PageTicket, U("individuals_fiche_soldes_ticket_deux_prix.png"));
  f.AfficherIndividu(Individu::DupontChloe);
  ASSERT_TRUE(pageVisible(f, f.PageProduits));
  EXPECT_EQ(f.PorteMonnaieTPC->currentWidget(), f.PageTicket);
  // The expected figure comes from the wallet's row, cast to text so that the amount is parsed
  // digit by digit into Money instead of passing through a floating-point value.
  EXPECT_EQ(f.SituationFraisFrame->EditPaye->text(),
            MontantToStr(Money::fromString(
                scalar(U("select cast(PAYE as varchar(20)) from PORTE_MONNAIE where INDIVIDU = ? and SERVICE = 2"),
                       {Individu::DupontChloe})
                    .toString())))
      << "her products wallet";
  situation(f, f.PageProduits, U("individuals_fiche_soldes_produits.png"));
}

TEST_F(SoldesFormTest, WhileEditingThePaymentKindFollowsTheBoxes) {
  TFGestionIndividu& f = ouvrir(H::MercierPaul);
  f.InformationTPC->setCurrentWidget(f.Situation);
  f.NavFrame1ModifierClick();
  ASSERT_FALSE(f.BrowseMode);
  // click() toggles the box and emits its signals as a user's click would, which is what makes the
  // form react. Leaving the regime's rule uncovers the prepayment box and empties the label until
  // that box is used.
  f.CheckRespectForfait->click();
  EXPECT_FALSE(f.CheckRespectForfait->isChecked());
  EXPECT_FALSE(f.CheckPrepaiementForfait->isHidden());
  EXPECT_EQ(f.LabelPaiementForfait->text(), QString());
  f.CheckPrepaiementForfait->click();
  // The expected text is taken from the box's state after the click, so the test does not depend
  // on how the wallet was stored. Two clicks in a row go through both texts, in whichever order.
  EXPECT_EQ(f.LabelPaiementForfait->text(),
            f.CheckPrepaiementForfait->isChecked() ? U("Individu en prépaiement") : U("Individu en postpaiement"));
  f.CheckPrepaiementForfait->click();
  EXPECT_EQ(f.LabelPaiementForfait->text(),
            f.CheckPrepaiementForfait->isChecked() ? U("Individu en prépaiement") : U("Individu en postpaiement"));
  // Cancelling has to undo both boxes: the label returns to the text that the regime gives, as
  // before the edit.
  f.NavFrame1AnnulerClick();
  EXPECT_EQ(f.LabelPaiementForfait->text(), U("Tarifs multiples"));
}

TEST_F(SoldesFormTest, ChoosingARegimeShowsThePagesOfItsTariffKinds) {
  TFGestionIndividu& f = ouvrir(H::MercierPaul);
  f.NavFrame1ModifierClick();
  ASSERT_FALSE(f.BrowseMode);
  // Each row gives a regime, whether the flat-rate and ticket pages are expected, and the text of
  // the ticket label. The flat-rate row comes between two with tickets, so its empty text shows
  // that the label is cleared and not left over from the row before.
  const std::tuple<int, bool, bool, const char*> cas[] = {
      {H::RegimeTicketSeul, false, true, "Régime en prépaiement"},
      {Regime::Forfait4, true, false, ""},
      {Soldes::RegimeMixte, true, true, "Régime en postpaiement"}};
  for (const auto& [regime, forfait, ticket, libelleTicket] : cas) {
    const int index = f.DBLookupRegime->findData(regime);
    // findData() gives -1 for a regime missing from the list; going on would deselect the combo
    // and make the checks below meaningless.
    ASSERT_GE(index, 0) << regime;
    f.DBLookupRegime->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the signal is sent by hand to play that choice.
    emit f.DBLookupRegime->activated(index);
    EXPECT_EQ(f.Fiche()->Individu().FieldByName(U("REGIME")).AsInteger(), regime);
    EXPECT_EQ(pageVisible(f, f.PageForfait), forfait) << regime;
    EXPECT_EQ(pageVisible(f, f.PageTicket), ticket) << regime;
    EXPECT_EQ(f.LabelPaiementTicket->text(), U(libelleTicket)) << regime;
  }
  f.NavFrame1AnnulerClick();
  // The last regime tried had a visible ticket page, so its disappearance shows that cancelling
  // restores the pages as well as the label.
  EXPECT_EQ(f.LabelPaiementForfait->text(), U("Tarifs multiples"));
  EXPECT_FALSE(pageVisible(f, f.PageTicket));
}

TEST_F(SoldesFormTest, SingleServiceFinanceShowsTheCombinedWallet) {
  exec(U("update PARAMETRES_GENERAUX set FINANCE_ONE_SERVICE = 1"));
  // The row updated above would come too late for the flag already held in memory, so both are
  // set, and both before the form computes its balances.
  monnaie->FinanceOneService = true;  // the switch the start-up read
  TFGestionIndividu& f = ouvrir(Soldes::LambertRose);
  ASSERT_TRUE(pageVisible(f, f.PageOneService));
  ASSERT_TRUE(monnaie->PMOneService);
  const QString attendu = U("Solde tous services : ") + MontantToStr(monnaie->PMOneService->GetSolde(false));
  EXPECT_EQ(f.findChild<QLabel*>(U("LabelSoldeOneService"))->text(), attendu);
  // The balance is rounded to two decimals before its sign is read, so a remainder smaller than
  // half a cent is not a debt: -0.004 becomes 0 and the warning stays hidden.
  EXPECT_EQ(f.WarningOneServiceSolde->isHidden(), monnaie->PMOneService->GetSolde(false).round(2).sign() >= 0);
  // The frame shows the combined wallet the balances engine made.
  const TPorteMonnaieOneServiceFinance& o = *monnaie->PMOneService;
  EXPECT_EQ(f.FrameOneService->EditSolde->text(), MontantToStr(o.GetSolde(false)));
  EXPECT_EQ(f.FrameOneService->EditPayer->text(), MontantToStr(o.Paye));
  EXPECT_EQ(f.FrameOneService->EditConso->text(), MontantToStr(o.GetConsomme()));
  EXPECT_EQ(f.FrameOneService->EditSA->text(), MontantToStr(o.SoldeAnterieur));
  situation(f, f.PageOneService, U("individuals_fiche_soldes_tous_services.png"));
}

// ---------------------------------------------------------------- histories

TEST_F(SoldesFormTest, ThePassagesViewWithItsServiceChoice) {
  TFGestionIndividu& f = ouvrir(H::MercierPaul);
  // The expected list is built from the view codes and their table of names, so the combo must
  // offer the same views in the same order.
  QStringList vues;
  for (int code : VuesHistorique(EntreeVues(f.Contexte, monnaie->LimiteConsoActive, false, false)))
    vues << NomsVuesHistorique[size_t(code)];
  EXPECT_EQ(entrees(f.HistoriqueCB), vues);
  f.InformationTPC->setCurrentWidget(f.Historiques);
  EXPECT_EQ(f.HistCorpsP->currentIndex(), 0);
  // The comparison is exact, and the first entry ends with a space.
  EXPECT_EQ(entrees(f.ComboServiceHistorique), (QStringList{U("Tous services "), U("Restauration"), U("Cafétéria")}));
  EXPECT_TRUE(f.ComboServiceHistorique->isEnabled());
  EXPECT_EQ(f.PassageGrid->rowCount(), 25) << "26 rows, the titles' among them: doubled at the tenth passage";
  // The grid has more rows than passages; counting the ids leaves the padding out.
  EXPECT_EQ(idsPassages(f).size(), H::NombrePassages);
  EXPECT_EQ(f.PassageGrid->currentRow(), 0);
  // An item's alignment can combine a horizontal and a vertical flag, so the horizontal one is
  // masked out before comparing.
  EXPECT_EQ(f.PassageGrid->item(0, 6)->textAlignment() & Qt::AlignRight, Qt::AlignRight);
  RenderScreenshot(f, U("individuals_fiche_historique_passages.png"));

  f.ComboServiceHistorique->setCurrentIndex(2);
  // Setting the index alone does not emit activated(), so the test sends it to have the grid
  // filtered.
  emit f.ComboServiceHistorique->activated(2);
  EXPECT_EQ(idsPassages(f), QStringList{QString::number(H::PassageCafet)});
  // With a single passage the grid shrinks from 25 rows to 12, so the row count follows the
  // content and is not kept from the longer list.
  EXPECT_EQ(f.PassageGrid->rowCount(), 12);
  f.ComboServiceHistorique->setCurrentIndex(1);
  emit f.ComboServiceHistorique->activated(1);
  EXPECT_EQ(idsPassages(f).size(), H::NombrePassages - 2) << "no cafeteria, no reserved meal";
  // The box narrows the list already filtered by service: two passages are missing because of the
  // restaurant filter, and hiding the refused one makes three.
  f.CheckBoxRefus->click();
  EXPECT_TRUE(f.CheckBoxRefus->isChecked()) << "the histories are browsed: the box is enabled";
  EXPECT_FALSE(idsPassages(f).contains(QString::number(H::PassageRefus)));
  EXPECT_EQ(idsPassages(f).size(), H::NombrePassages - 3);
}

TEST_F(SoldesFormTest, TheOtherViewsHandTheIndividualToTheirFrames) {
  // Set before the form opens, since the list of history views is worked out from this flag.
  monnaie->LimiteConsoActive = true;  // PARAM_APPLI.LIMITE_CONSO = 1 at start-up
  TFGestionIndividu& f = ouvrir(H::MercierPaul);
  // A movement left in the grid: loading Paul, who has none, empties it.
  f.FrameHistoriqueMouvement->SetCells(TFrameHistoriqueMouvement::ColPiece, 1, U("999"));
  // The signal is emitted directly because click() does nothing on a disabled button.
  emit f.ButtonMouvements->clicked();  // its enabled state belongs to the edit cycle
  EXPECT_EQ(f.InformationTPC->currentWidget(), f.Historiques);
  EXPECT_EQ(f.HistCorpsP->currentIndex(), int(VueMouvements));
  EXPECT_FALSE(f.FrameHistoriqueMouvement->ContientMouvements());
  f.AfficherVueHistorique(VueCalendrier);
  EXPECT_EQ(f.InformationTPC->currentWidget(), f.Historiques);
  EXPECT_EQ(f.HistCorpsP->currentIndex(), 1);
  EXPECT_EQ(ServiceChoisi(f.ComboServiceHistorique), 1) << "the calendar opens on the restaurant";
  EXPECT_EQ(f.FrameCalendrierPassages->PassSemaine->Individu(), 550);
  EXPECT_EQ(f.FrameCalendrierPassages->PassSemaine->Service(), 1);
  // Planted a second time, now that another view is in front: coming back to the movements has to
  // load them again, not show what the grid still holds.
  f.FrameHistoriqueMouvement->SetCells(TFrameHistoriqueMouvement::ColPiece, 1, U("999"));
  f.AfficherVueHistorique(VueMouvements);
  EXPECT_FALSE(f.FrameHistoriqueMouvement->ContientMouvements());
  // The service list belongs to the view: the movements add the products, which the passages view
  // does not offer.
  EXPECT_EQ(entrees(f.ComboServiceHistorique),
            (QStringList{U("Tous services "), U("Restauration"), U("Produits"), U("Cafétéria")}));
  EXPECT_EQ(f.ComboServiceHistorique->Fieldname(), U("PORTE_MONNAIE.service"));
  f.AfficherVueHistorique(VueLimiteConso);
  // An assertion that stops the test, because the next check calls a method through this pointer.
  ASSERT_TRUE(f.FrameLimiteConso->Limite()) << "the limit of the individual shown is built";
  // The expected text goes through the limit's own formatter, so the check does not rest on how
  // the limit writes its amounts.
  EXPECT_EQ(f.FrameLimiteConso->consomme->text(), f.FrameLimiteConso->Limite()->FormaterMontant(Money()))
      << "a flat rate eats no ticket";
  EXPECT_FALSE(f.ComboServiceHistorique->isEnabled());
  EXPECT_EQ(entrees(f.ComboServiceHistorique), QStringList{U("Restauration")});
  // Lateness, letters and late tickets are not offered here.
  f.AfficherVueHistorique(VueTicketRetard);
  // Asking for a view that is not offered changes nothing: the page stays on the previous view,
  // and the late-ticket frame has not been given the individual.
  EXPECT_EQ(f.HistCorpsP->currentIndex(), int(VueLimiteConso));
  EXPECT_EQ(f.FrameTicketRetard->Donnees().Individu(), 0);
}

TEST_F(SoldesFormTest, TheFinancialTableAndTheRestaurantSituation) {
  TFGestionIndividu& f = ouvrir(Soldes::LambertRose);
  f.AfficherVueHistorique(VueTableauFinancier);
  QTableWidget* g = f.GridTableauFinancier;
  // Stops here if rows are missing, since the checks below dereference the items of rows 0 to 3.
  ASSERT_EQ(g->rowCount(), 4);
  EXPECT_EQ(g->columnCount(), 9);
  EXPECT_EQ(g->columnWidth(0), 120);
  EXPECT_EQ(g->item(1, 8)->text(), U("-72,50"));
  EXPECT_EQ(g->item(1, 3)->text(), QString()) << "nothing consumed";
  EXPECT_EQ(g->item(1, 8)->foreground().color(), QColor(Qt::red));
  // The red belongs to the negative cell and not to its row: column 1 of the same row keeps
  // another colour.
  EXPECT_NE(g->item(1, 1)->foreground().color(), QColor(Qt::red));
  EXPECT_TRUE(g->item(3, 8)->font().bold());
  EXPECT_EQ(g->item(0, 1)->foreground().color(), QColor(Qt::white));
  EXPECT_EQ(entrees(f.ComboServiceHistorique), QStringList{U("Restauration")});
  EXPECT_FALSE(f.ComboServiceHistorique->isEnabled());
  RenderScreenshot(f, U("individuals_fiche_historique_tableau_financier.png"));

  f.AfficherVueHistorique(VueSituationRestauration);
  EXPECT_EQ(f.EditAnnee->value(), 2024);
  // The third tab is kept for single-service finance, where a later test finds it visible and in
  // front.
  EXPECT_FALSE(f.SituationTPC->isTabVisible(2));
  EXPECT_EQ(f.SituationTPC->tabText(f.SituationTPC->currentIndex()), U("Ticket"));
  // The closed first quarter, then the open second one over it.
  const TSituationRestoGrille& ticket = f.SituationRestoTicket->Grille();
  EXPECT_EQ(ticket.Cellule(1, TSituationRestoGrille::Consomme), U("- 8,00"));
  EXPECT_EQ(ticket.Cellule(2, TSituationRestoGrille::Consomme), U("- 11,00"));
  EXPECT_EQ(ticket.Cellule(2, TSituationRestoGrille::Paye), U("20,00"));
  // The open quarter's balance has to match what the ticket wallet computes at this moment.
  EXPECT_EQ(ticket.Cellule(2, TSituationRestoGrille::Solde), MontantToStr(monnaie->PMTicket->GetSolde()));
  // A quarter that has not been opened gives an empty text, not a zero amount.
  EXPECT_EQ(ticket.Cellule(3, TSituationRestoGrille::Paye), QString());
  RenderScreenshot(f, U("individuals_fiche_historique_situation.png"));
  f.InformationTPC->setCurrentWidget(f.Historiques);
  f.EditAnnee->setValue(2023);
  // Starts at 1 in both directions to leave the titles out. The grid was full for 2024, so empty
  // cells prove that changing the year clears it.
  for (int c = 1; c < TSituationRestoGrille::Colonnes; ++c)
    for (int r = 1; r < TSituationRestoGrille::Lignes; ++r)
      EXPECT_EQ(f.SituationRestoTicket->Grille().Cellule(c, r), QString()) << "no quarter in 2023: " << c << "," << r;
  EXPECT_EQ(CDMMonnaie(), monnaie.get());
}

TEST_F(SoldesFormTest, TheFinancialTableInSingleServiceMode) {
  exec(U("update PARAMETRES_GENERAUX set FINANCE_ONE_SERVICE = 1"));
  // Services 7 and 9 have to be active before ChargerServicesUtilises() rereads the list below,
  // and the form is opened after that; otherwise the table would lack their rows.
  exec(U("update SERVICE set ACTIF = 1 where ID in (7, 9)"));
  monnaie->FinanceOneService = true;  // the switches the start-up read
  monnaie->ChargerServicesUtilises();
  TFGestionIndividu& f = ouvrir(Soldes::LambertRose);
  ASSERT_TRUE(monnaie->PMOneService);
  f.AfficherVueHistorique(VueTableauFinancier);
  QTableWidget* g = f.GridTableauFinancier;
  ASSERT_EQ(g->rowCount(), 8) << "5 rows and the cafeteria, photocopier and Foyer";
  QStringList titres;
  for (int r = 0; r < g->rowCount(); ++r) titres << g->item(r, 0)->text();
  EXPECT_EQ(titres, (QStringList{QString(), U("Restauration forfait"), U("Restauration ticket"), U("Cafétéria"),
                                 U("Photocopie"), U("Foyer"), U("Tous services"), U("Total")}));
  // In this mode the flat-rate row has no balance of its own; the combined balance is read in the
  // last row, the total.
  EXPECT_EQ(g->item(1, 8)->text(), QString());
  EXPECT_EQ(g->item(7, 8)->text(), TexteMontantTableau(monnaie->PMOneService->GetSolde(false)));
  RenderScreenshot(f, U("individuals_fiche_historique_tableau_financier_tous_services.png"));
  f.AfficherVueHistorique(VueSituationRestauration);
  EXPECT_TRUE(f.SituationTPC->isTabVisible(2));
  EXPECT_EQ(f.SituationTPC->currentIndex(), 2);
  const TSituationRestoGrille& forfait = f.SituationResto->Grille();
  EXPECT_EQ(forfait.Cellule(0, TSituationRestoGrille::Paye), QString()) << "paid and balance go, titles included";
  EXPECT_EQ(forfait.Cellule(0, TSituationRestoGrille::Solde), QString());
  // Taking away the paid and balance lines leaves the others in place, as the title of the aids
  // shows.
  EXPECT_EQ(forfait.Cellule(0, TSituationRestoGrille::Aides), U("Aides"));
  RenderScreenshot(f, U("individuals_fiche_historique_situation_tous_services.png"));
}
// The movements of the individual, filtered by the service chosen; a double
// click opens the movement of the selected row through the main window.
TEST_F(SoldesFormTest, TheMovementHistoryFollowsTheServiceAndOpensTheMovement) {
  QStringList ouverts;
  // Replaces the function that opens windows and keeps the previous one. The substitute notes the
  // class, the mode and the id, then returns null, so no window is created.
  const OuvreurFenetre avant = SetOuvreurFenetre([&](const QString& classe, const QString&, int mode, int id) -> QWidget* {
    ouverts << classe + U(" ") + QString::number(mode) + U(" ") + QString::number(id);
    return nullptr;
  });
  TFGestionIndividu& f = ouvrir(Planning::Yves);
  f.AfficherVueHistorique(VueMouvements);
  TFrameHistoriqueMouvement& h = *f.FrameHistoriqueMouvement;
  // One grid row is expected per allocation line in the individual's wallets. Row 0 holds the
  // titles, so the lines fill rows 1 to `lignes` and the row after them is empty.
  const int lignes = scalar(U("select count(*) from VENTILATION v join PORTE_MONNAIE p on p.ID = v.PORTE_MONNAIE "
                              "where p.INDIVIDU = ?"), {Planning::Yves}).toInt();
  ASSERT_GT(lignes, 0);
  EXPECT_FALSE(h.Cells(TFrameHistoriqueMouvement::ColPiece, lignes).isEmpty());
  EXPECT_TRUE(h.Cells(TFrameHistoriqueMouvement::ColPiece, lignes + 1).isEmpty());
  // Looked up by its text, because a service's position in the combo depends on the view.
  f.ComboServiceHistorique->setCurrentIndex(f.ComboServiceHistorique->findText(U("Cafétéria")));
  emit f.ComboServiceHistorique->activated(f.ComboServiceHistorique->currentIndex());
  EXPECT_EQ(h.Cells(TFrameHistoriqueMouvement::ColService, 1), U("Cafétéria"));
  EXPECT_EQ(h.Cells(TFrameHistoriqueMouvement::ColService, 2), U("Cafétéria"));
  // Two movements concern the cafeteria; the empty third row shows that the longer unfiltered list
  // was cleared.
  EXPECT_TRUE(h.Cells(TFrameHistoriqueMouvement::ColPiece, 3).isEmpty());
  // Row 1 is the transfer out of the cafeteria.
  EXPECT_EQ(h.Cells(TFrameHistoriqueMouvement::ColPiece, 1), QString::number(Historique::Virement));
  auto* grille = h.findChild<QTableView*>(U("MouvementGrid"));
  ASSERT_NE(grille, nullptr);
  // Model row 1 is the first movement, under the titles, and so the transfer checked just above.
  emit grille->doubleClicked(grille->model()->index(1, 0));
  EXPECT_EQ(ouverts, QStringList{U("TFVirement 0 ") + QString::number(Historique::Virement)});
  // The substitute holds a reference to `ouverts`, a local list, so the previous opener is put
  // back before that list goes out of scope.
  SetOuvreurFenetre(avant);
}
}  // namespace

namespace {
using namespace Ecole;
namespace Si = Ecole::Situations;

// ---------------------------------------------------------------- cafeteria and limit pages in the file

TEST_F(SoldesFormTest, ACafeteriaInDebtShowsItsWarningAndItsPageOnlyWhenInUse) {
  TFGestionIndividu& f = ouvrir(Si::RobinChloe);
  EXPECT_TRUE(f.FrameCafet->SoldeNegatif());
  EXPECT_FALSE(f.WarningCafetSolde->isHidden());
  // The warning and the page follow different rules: the debt raises the warning, yet it is not
  // enough to offer the page.
  EXPECT_FALSE(pageVisible(f, f.PageCafeteria)) << "nothing but a debt, no cafeteria tariff";
  EXPECT_EQ(f.FrameCafet->CafetSolde->text(), U("-5,00"));
  f.AfficherIndividu(Soldes::LambertRose);
  EXPECT_FALSE(f.FrameCafet->SoldeNegatif());
  EXPECT_TRUE(f.WarningCafetSolde->isHidden());
  // Here the page is offered without any debt, because an amount was brought forward.
  EXPECT_TRUE(pageVisible(f, f.PageCafeteria)) << "1.25 brought forward";
  EXPECT_EQ(f.FrameCafet->CafetSA->text(), U("1,25"));
  EXPECT_EQ(f.FrameFoyer->CafetSolde->text(), U("10,50"));
  situation(f, f.PageCafeteria, U("individuals_fiche_cafeteria.png"));
}

TEST_F(SoldesFormTest, TheCafeteriaFlagsAreWrittenWithTheRecordOrNotAtAll) {
  const auto drapeaux = [this] {
    // Joins the three flags into one text, in the order regime, prepayment, direct debit: "010"
    // means prepayment alone. coalesce() is needed because joining a null in SQL would make the
    // whole text null.
    return scalar(U("select coalesce(RESPECT_REGIME, 0) || coalesce(PREPAIEMENT, 0) || coalesce(PRELEVEMENT, 0)"
                    " from PORTE_MONNAIE where ID = ?"),
                  {Soldes::CafetLambert})
        .toString();
  };
  const QString avant = drapeaux();
  ASSERT_EQ(avant, U("010"));
  TFGestionIndividu& f = ouvrir(Soldes::LambertRose);
  f.NavFrame1ModifierClick();
  ASSERT_FALSE(f.BrowseMode);
  EXPECT_TRUE(f.FrameCafet->GroupBoxTypePaiement->isEnabled());
  f.FrameCafet->RespectRegimeCafetCB->click();
  ASSERT_TRUE(f.FrameCafet->Modifie());
  // Installed before validating, so that the save fails once the cafeteria's flags have been
  // written.
  calendrierRefuse(f);  // a step after the cafeteria's fails
  EXPECT_THROW(f.NavFrame1ValiderClick(), Error);
  // Without this check, unchanged flags could also mean that the step never ran. Finding it among
  // the steps played shows that its writing was undone.
  EXPECT_TRUE(f.Fiche()->EtapesJouees.contains(U("Cafeteria"))) << "ran, then rolled back";
  EXPECT_EQ(drapeaux(), avant);

  // The refusal has to go before the second attempt, which is expected to succeed.
  exec(U("drop trigger T_CALENDRIER"));
  f.NavFrame1ModifierClick();
  f.FrameCafet->CheckBoxPrelevement->click();
  f.NavFrame1ValiderClick();
  EXPECT_TRUE(f.BrowseMode);
  // From "010" to "011" just the direct debit has changed. The first digit is still 0, so the
  // regime box clicked during the failed attempt was not carried into this one.
  EXPECT_EQ(drapeaux(), U("011")) << "the flags as shown when validated";
  EXPECT_FALSE(f.FrameCafet->GroupBoxTypePaiement->isEnabled()) << "browsing";
}

TEST_F(SoldesFormTest, TheIndividualsLimitVariationIsSavedWithHisRecord) {
  monnaie->LimiteConsoActive = true;  // PARAM_APPLI.LIMITE_CONSO = 1 at start-up
  TFGestionIndividu& f = ouvrir(Si::RousselBruno);
  f.AfficherVueHistorique(VueLimiteConso);
  ASSERT_TRUE(f.FrameLimiteConso->Limite());
  EXPECT_EQ(f.FrameLimiteConso->reste->text(), f.FrameLimiteConso->Limite()->FormaterMontant(Money::fromInt(-5)));
  EXPECT_FALSE(f.FrameLimiteConso->individu->isEnabled()) << "browsing";
  EXPECT_TRUE(f.FrameLimiteConso->reste->isEnabled()) << "the figures stay readable";
  f.NavFrame1ModifierClick();
  ASSERT_TRUE(f.FrameLimiteConso->individu->isEnabled());
  f.FrameLimiteConso->individu->setFocus();
  // Selecting the text makes the typed figure replace the present one instead of being added to
  // it.
  f.FrameLimiteConso->individu->selectAll();
  // Real key events are used because the field handles the keys: the point typed appears as a
  // comma, and the remainder is recalculated while typing, from -5 to -2.5, before anything is
  // saved.
  QTest::keyClicks(f.FrameLimiteConso->individu, U("7.5"));
  EXPECT_EQ(f.FrameLimiteConso->individu->text(), U("7,5"));
  EXPECT_EQ(f.FrameLimiteConso->reste->text(), f.FrameLimiteConso->Limite()->FormaterMontant(Money::fromString(U("-2.5"))));
  f.NavFrame1ValiderClick();
  EXPECT_TRUE(f.BrowseMode);
  EXPECT_EQ(scalar(U("select LIMITE_CONSO from INDIVIDU where ID = ?"), {Si::RousselBruno}).value<Money>(),
            Money::fromString(U("7.5")));
  // After saving, the remainder is the same as the one previewed during the edit.
  EXPECT_EQ(f.FrameLimiteConso->reste->text(), f.FrameLimiteConso->Limite()->FormaterMontant(Money::fromString(U("-2.5"))));
  RenderScreenshot(f, U("individuals_fiche_limite_conso.png"));
}
}  // namespace

// ---------------------------------------------------------------- late tickets

TEST_F(SoldesFormTest, TheLateTicketsFollowTheEditModeWithServiceTen) {
  exec(U("update SERVICE set ACTIF = 1 where ID = 10"));
  // The services in use are held in memory, so the list is read again after the update and before
  // the form opens.
  CDMMonnaie()->ChargerServicesUtilises();
  TFGestionIndividu& f = ouvrir(H::MercierPaul);
  ASSERT_TRUE(f.FrameTicketRetard->Actif());
  // Qt sets this attribute on a widget disabled in its own right, not on one that is disabled
  // through its parent. The test therefore sees what the frame decided for each control, whatever
  // the state of the pages around it.
  const auto desactive = [](QWidget* w) { return w->testAttribute(Qt::WA_ForceDisabled); };
  f.SetEditMode(true);
  EXPECT_FALSE(desactive(f.FrameTicketRetard->ButtonAddNow));
  f.SetEditMode(false);
  EXPECT_TRUE(desactive(f.FrameTicketRetard->ButtonAddNow));
  EXPECT_FALSE(desactive(f.FrameTicketRetard->Grille)) << "the grid stays usable";
  // A second switch to editing shows that the button disabled while browsing becomes usable again.
  f.SetEditMode(true);
  EXPECT_FALSE(desactive(f.FrameTicketRetard->ButtonAddNow));
  EXPECT_FALSE(desactive(f.FrameTicketRetard->Grille));
}

// ---------------------------------------------------------------- Product aids

namespace {

class AidesProduitsFicheTest : public SoldesFormTest {
protected:
  // The test needs both: the individual, wallet and aid it names come from the aids' data, and its
  // buttons open the TFAideIndivProduit window.
  void avantDemarrage() override {
    Ecole::Aides::Ajouter(*db);
    TFAideIndivProduit::Enregistrer();
  }
};

// "Gérer aides" of the products page and of the products wallet's figures:
// an aid changed in "Aides attribuées", the file reloads the individual, so
// the wallet's "Aides déduites" and "Solde" show the new figures at once.
TEST_F(AidesProduitsFicheTest, ManagingProductAidsReloadsTheIndividual) {
  namespace A = Ecole::Aides;
  TFGestionIndividu& f = ouvrir(A::Paul);
  ASSERT_TRUE(pageVisible(f, f.PageProduits));
  f.InformationTPC->setCurrentWidget(f.Situation);
  f.PorteMonnaieTPC->setCurrentWidget(f.PageProduits);
  const auto aidesPorteMonnaie = [&] {
    return Money::fromString(
        scalar(U("select cast(AIDES as varchar(20)) from PORTE_MONNAIE where ID = ?"), {A::PaulProduits}).toString());
  };
  // The screen and the database agree at the start, so a later difference comes from the aid being
  // changed.
  ASSERT_EQ(f.SituationFraisFrame->EditAides->text(), MontantToStr(aidesPorteMonnaie()));
  struct Cas {
    const char* bouton;
    // A plain function pointer, which lambdas without captures convert to. The button is looked up
    // on each pass, after the reload caused by the one before.
    QPushButton* (*trouver)(TFGestionIndividu&);
    const char* montant;
  };
  const Cas cas[] = {
      {"products page", [](TFGestionIndividu& g) { return g.FramefraisIndiv->ButtonAidesProduit; }, "15"},
      {"wallet's figures",
       [](TFGestionIndividu& g) { return g.SituationFraisFrame->findChild<QPushButton*>(U("ButtonAidesProduit")); },
       "12,50"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.bouton);
    // The starting figures are read on each pass, because the second case begins from what the
    // first one saved: the aid is then 15 and becomes 12.50, a difference of -2.50.
    const Money aides = StrToFloatSouple(f.SituationFraisFrame->EditAides->text());
    const Money solde = StrToFloatSouple(f.SituationFraisFrame->EditSolde->text());
    const Money avant = Money::fromString(
        scalar(U("select cast(MONTANT as varchar(20)) from AIDE_INDIV_PRODUIT where ID = ?"), {A::PaulAideNonVentilee})
            .toString());
    const Money montant = StrToFloatSouple(QString::fromLatin1(c.montant));
    ModalScript script;
    // Queued before the click: the dialog is modal, so click() returns after it closes, and this
    // step has to fill it in meanwhile.
    script.then("TFAideIndivProduit", [&](QWidget* w) {
      auto* a = static_cast<TFAideIndivProduit*>(w);
      // The aid is found by its id, and its position in the list serves as its row in the grid.
      for (int i = 0; i < a->Aides().Lignes().size(); ++i)
        if (a->Aides().Lignes()[i].Id == A::PaulAideNonVentilee) a->AideGrid->setCurrentCell(i, 1);
      a->EditMontant->setText(QString::fromLatin1(c.montant));
      // setText() produces no key event, so the handler that follows typing is called by hand.
      a->EditMontantKeyUp();
      a->Valider->click();
    });
    QPushButton* bouton = c.trouver(f);
    ASSERT_NE(bouton, nullptr);
    ASSERT_TRUE(bouton->isEnabled());
    bouton->click();
    // Nothing left in the script means that the window did open and that the step ran.
    EXPECT_EQ(script.pending(), 0);
    const Money ecart = montant - avant;
    // With no difference the checks below would pass even if nothing had been saved or reloaded.
    ASSERT_FALSE(ecart.isZero());
    EXPECT_EQ(aidesPorteMonnaie(), aides + ecart);
    EXPECT_EQ(f.SituationFraisFrame->EditAides->text(), MontantToStr(aides + ecart));
    // An aid counts in the individual's favour, so the balance moves by the same signed amount as
    // the aids: in the second case both fall by 2.50.
    EXPECT_EQ(f.SituationFraisFrame->EditSolde->text(), MontantToStr(solde + ecart));
    EXPECT_EQ(f.FramefraisIndiv->EditAidesNotAffected->text(), MontantToStr(montant));
  }
}

}  // namespace
