// The individual's file on the school's central modules, under offscreen Qt.
#include "individuals/fiche/gestion_individu_form.h"
#include "individuals/fiche/gestion_individu_test_support.h"
#include "app/data/cdm2.h"
#include "app/data/cdm_test_support.h"
#include "app/data/nav_frame.h"
#include "access/fiche_frames_attente.h"
#include "app/window_classes.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "foundation/ui/frame_attente.h"
#include "platform/data/field.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_edit.h"
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QTabWidget>
#include "terminals/badge.h"
#include <gtest/gtest.h>

namespace {
namespace Ind = Ecole::Individu;

TEST_F(FicheFormTest, OpensOnTheIndividualWithHisPagesAndWallets) {
  TFGestionIndividu& f = ouvrir(Ind::BernardEmma);
  EXPECT_EQ(f.windowTitle(), U("Fiche individuelle"));
  EXPECT_EQ(FGestionIndividu(), &f);
  EXPECT_EQ(f.Nom->text(), U("BERNARD"));
  EXPECT_EQ(f.Prenom->text(), U("Emma"));
  EXPECT_EQ(f.DivisionLC->currentText(), U("TERM C"));
  EXPECT_EQ(f.DBLookupRegime->currentText(), U("INTERNE"));
  EXPECT_TRUE(f.BrowseMode);
  EXPECT_FALSE(f.Nom->isEnabled());
  // The school: restaurant, products, cafeteria; no photocopier, no "Foyer".
  EXPECT_TRUE(f.InformationTPC->isTabVisible(f.InformationTPC->indexOf(f.TabSheetFrais)));
  EXPECT_TRUE(f.PorteMonnaieTPC->isTabVisible(f.PorteMonnaieTPC->indexOf(f.PageForfait)));
  EXPECT_FALSE(f.PorteMonnaieTPC->isTabVisible(f.PorteMonnaieTPC->indexOf(f.PageFoyer)));
  EXPECT_EQ(f.findChild<TDBEdit*>(U("EditSoldeForfait"))->text(), U("192.00"));
  // The class trip is inactive for her: no suspension box.
  for (QCheckBox* c : f.CasesSuspension) EXPECT_FALSE(c->isVisible());
  EXPECT_EQ(f.Label_SEPA_LAST_PRELEV->text(), U("Type du prochain prélèvement : First"));
  EXPECT_EQ(f.ResponsableTPC->count(), 5);
  for (int i = 0; i < f.InformationTPC->count(); ++i) {
    if (!f.InformationTPC->isTabVisible(i)) continue;
    f.InformationTPC->setCurrentIndex(i);
    RenderScreenshot(f, U("individuals_fiche_%1.png").arg(f.InformationTPC->widget(i)->objectName()));
  }
}

TEST_F(FicheFormTest, SuspendedIndividualShowsItsBox) {
  exec(U("insert into SUSPENSION (ID, REGROUPEMENT, VALEUR, SERVICE) values (262, 5, ?, 1)"), {Ind::DuboisGabriel});
  TFGestionIndividu& f = ouvrir(Ind::DuboisGabriel);
  EXPECT_TRUE(f.CasesSuspension[1]->isVisible());
  EXPECT_FALSE(f.CasesSuspension[0]->isVisible());
  f.CasesSuspension[1]->click();
  EXPECT_TRUE(f.CasesSuspension[1]->isChecked()) << "always ticked";
}

TEST_F(FicheFormTest, AjouterThenValiderKeepsTheNewIndividualAnnulerDeletesIt) {
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  const int avant = lignes(U("select count(*) from INDIVIDU"));
  f.NavFrame1AjouterClick();
  EXPECT_FALSE(f.BrowseMode);
  EXPECT_EQ(f.NavFrame1->Etat, 1);
  EXPECT_TRUE(f.Nom->isEnabled());
  EXPECT_EQ(lignes(U("select count(*) from INDIVIDU")), avant + 1);
  RenderScreenshot(f, U("individuals_fiche_ajout.png"));
  f.NavFrame1AnnulerClick();
  EXPECT_EQ(lignes(U("select count(*) from INDIVIDU")), avant);
  EXPECT_TRUE(f.BrowseMode);

  f.NavFrame1AjouterClick();
  const int id = f.Fiche()->JustCreatedId;
  f.Fiche()->Individu().FieldByName(U("NOM")).SetAsString(U("NOUVEAU"));
  f.Fiche()->Individu().FieldByName(U("PRENOM")).SetAsString(U("Jean"));
  f.NavFrame1ValiderClick();
  EXPECT_TRUE(f.BrowseMode);
  EXPECT_EQ(scalar(U("select NOM from INDIVIDU where ID = ?"), {id}).toString(), U("NOUVEAU"));
  EXPECT_EQ(f.Nom->text(), U("NOUVEAU"));
  EXPECT_EQ(lignes(U("select count(*) from LOCK")), 0);
}

TEST_F(FicheFormTest, ModifierThenAFailingFrameLeavesTheStoredIndividual) {
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  f.NavFrame1ModifierClick();
  ASSERT_FALSE(f.BrowseMode);
  EXPECT_EQ(lignes(U("select count(*) from LOCK")), 1);
  EXPECT_TRUE(f.Prenom->isEnabled());
  RenderScreenshot(f, U("individuals_fiche_edition.png"));
  f.Fiche()->Individu().FieldByName(U("PRENOM")).SetAsString(U("Changé"));
  f.FrameCalendrier->LeverEnregistrement = true;
  EXPECT_THROW(f.NavFrame1ValiderClick(), Error);
  EXPECT_TRUE(f.BrowseMode);
  EXPECT_EQ(f.Prenom->text(), U("Léa"));
  EXPECT_EQ(scalar(U("select PRENOM from INDIVIDU where ID = ?"), {Ind::MartinLea}).toString(), U("Léa"));
  EXPECT_EQ(lignes(U("select count(*) from LOCK")), 0);
  EXPECT_TRUE(f.FrameSuspension->Appels.contains(U("Enregistrer(1)"))) << "ran, then rolled back";
}

TEST_F(FicheFormTest, InputErrorKeepsEditingAndSaysWhy) {
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  f.NavFrame1ModifierClick();
  f.Fiche()->Individu().FieldByName(U("NOM")).SetAsString(QString());
  ui.answers = {MsgButton::OK};
  f.NavFrame1ValiderClick();
  EXPECT_FALSE(f.BrowseMode);
  EXPECT_EQ(ui.lastText(), U("Saisie du nom obligatoire"));
  f.NavFrame1AnnulerClick();
  EXPECT_EQ(f.Nom->text(), U("MARTIN"));
}

TEST_F(FicheFormTest, DeletedMeanwhileSaysSoOnceThenTheListsIndividual) {
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  exec(U("delete from INDIVIDU where ID = ?"), {Ind::GirardLina});
  ui.shown.clear();
  f.LoadIndividu(Ind::GirardLina);
  EXPECT_EQ(ui.texts(), QStringList{U("La fiche selectionnée n'est plus disponible sur le serveur")});
  EXPECT_NE(f.Fiche()->IdCourant(), 0);
  EXPECT_FALSE(f.Nom->text().isEmpty());
}

TEST_F(FicheFormTest, TwelveDigitsTypedWhileBrowsingShowTheBadgesIndividual) {
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  f.activateWindow();
  QTest::keyClicks(&f, U("0000000"));
  EXPECT_EQ(f.TypedBadge.Texte, U("0000000"));
  QTest::keyClicks(&f, U("1"));
  EXPECT_TRUE(f.ButtonNothing->hasFocus() || QApplication::focusWidget() == nullptr);
  QTest::keyClicks(&f, U("0030"));
  EXPECT_EQ(f.Fiche()->IdCourant(), Ind::DupontChloe);
  EXPECT_TRUE(f.TypedBadge.Texte.isEmpty());
}

TEST_F(FicheFormTest, RegisteredAndOpenedOnce) {
  EnregistrerFGestionIndividu();
  const FabriqueFenetre* fabrique = TrouverClasseFenetre(U("TFGestionIndividu"));
  ASSERT_NE(fabrique, nullptr);
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  EXPECT_EQ(fabrique->Creer(0, Ind::DupontNathan), &f) << "already open: brought to the individual";
  EXPECT_EQ(f.Fiche()->IdCourant(), Ind::DupontNathan);
}

TEST_F(FicheFormTest, SchoolLifeWorkstation) {
  ini->SetVieScolaire(true);
  TFGestionIndividu& f = ouvrir(Ind::DupontChloe);
  EXPECT_FALSE(f.InformationTPC->isTabVisible(f.InformationTPC->indexOf(f.Bourses)));
  EXPECT_FALSE(f.InformationTPC->isTabVisible(f.InformationTPC->indexOf(f.Informations)));
  EXPECT_TRUE(f.ButtonEncaissement->isHidden());
  f.NavFrame1ModifierClick();
  EXPECT_FALSE(f.DBLookupRegime->isEnabled()) << "frozen";
  EXPECT_TRUE(f.Prenom->isEnabled());
  RenderScreenshot(f, U("individuals_fiche_vie_scolaire.png"));
  f.NavFrame1AnnulerClick();
}
}  // namespace

namespace {
TEST_F(FicheFormTest, SearchFilterLinesAndANewRecordTakingThem) {
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  TFiltreEnAttente ids;
  ids.Division = Ecole::Division::PremiereB;
  f.AfficherFiltresRecherche(ids, {U("1ERE B"), QString(), QString(), QString()});
  EXPECT_TRUE(f.PanelFiltres->isVisible());
  EXPECT_EQ(f.LabelFiltres->text(), U("Division : 1ERE B"));
  f.NavFrame1AjouterClick();
  EXPECT_EQ(f.Fiche()->Individu().FieldByName(U("DIVISION")).AsInteger(), Ecole::Division::PremiereB);
  EXPECT_EQ(f.Fiche()->Individu().FieldByName(U("STATUT")).AsInteger(), 1);
  f.NavFrame1AnnulerClick();
  f.BtnCancelFiltres->click();
  EXPECT_FALSE(f.PanelFiltres->isVisible());
  EXPECT_TRUE(f.Fiche()->PendingFilter.Vide());
}

TEST(TWarningsTest, ArrangedSideBySideCollapsedForOneService) {
  QWidget parent;
  TWarnings w;
  QList<QWidget*> bandes;
  for (const char* nom : {"WarningForfaitSolde", "WarningTicketSolde", "WarningFraisSolde", "WarningOneServiceSolde"}) {
    auto* b = new QWidget(&parent);
    b->setObjectName(U(nom));
    b->setGeometry(10, 0, 30, 4);
    w.Ajouter(b);
    bandes << b;
  }
  bandes[1]->setFixedHeight(0);  // its page hidden
  w.Arrange();
  EXPECT_EQ(bandes[0]->x(), 10);
  EXPECT_EQ(bandes[2]->x(), 44);
  EXPECT_EQ(bandes[3]->x(), 78);
  w.CollapseForOneService();
  EXPECT_EQ(bandes[0]->height(), 0);
  EXPECT_EQ(bandes[2]->height(), 4);
  EXPECT_EQ(bandes[3]->height(), 4);
  w.SetAllVisible(false);
  EXPECT_TRUE(bandes[3]->isHidden());
}
}  // namespace
