// The individual's file on the school's central modules, under offscreen Qt.
#include "individuals/fiche/gestion_individu_form.h"
#include "individuals/fiche/gestion_individu_test_support.h"
#include "app/data/cdm2.h"
#include "app/data/cdm_test_support.h"
#include "app/data/nav_frame.h"
#include "access/fiche_frames.h"
#include "access/retards.h"
#include "access/details_acces_dialog.h"
#include "access/planning_acces_individu_frame.h"
#include "foundation/ui/zyl_combo_box.h"
#include <QtGui/QAction>
#include <QtWidgets/QPushButton>
#include "foundation/data/zyl_client_dataset.h"
#include "app/window_classes.h"
#include "app/client_main.h"
#include "program/entrees_exterieures.h"
#include "finance/lecteur_cheque_visionx.h"
#include "platform/data/db_connection.h"
#include "foundation/data/global_connection.h"
#include <QtCore/QDir>
#include <QtCore/QScopeGuard>
#include <QtCore/QFile>
#include "app/session/dm_login.h"
#include "individuals/recherche/recherche_individu.h"
#include "individuals/recherche/recherche_forms.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/ui/modal_script.h"
#include "platform/ui/db_lookup_combo_box.h"
#include <QtWidgets/QMdiArea>
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/fiche_frames.h"
#include "aids/aide_indiv_form.h"
#include "aids/quotient/forms_ogil.h"
#include "aids/fiche_frames.h"
#include "aids/quotient_familial_params.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/clavier_virtuel_form.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "individuals/responsables/frame_responsable.h"
#include "individuals/responsables/frame_responsable_list.h"
#include "foundation/ui/zyl_db_edit.h"
#include "foundation/ui/currency_edit.h"
#include <QtWidgets/QComboBox>
#include "foundation/ui/bank_edits.h"
#include "platform/data/field.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/testing/school_droits.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_edit.h"
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include "terminals/badge.h"
#include <gtest/gtest.h>

namespace {
namespace Ind = Ecole::Individu;

// The product links of that origin the file's products frame shows.
QList<int> liensDuFrame(TFGestionIndividu& f, OrigineLienFrais origine) {
  QList<int> ids;
  const TFraisIndiv& p = f.FramefraisIndiv->Produits();
  // Blank rows are dropped before the origin is compared, so an unfilled line of the frame cannot
  // add an id. What is kept is the link's own id (FLID), the same value the FRAIS_LIEN queries of
  // the callers return.
  for (int i = 0; i < p.NbLignes(); ++i)
    if (!p.Ligne(i).Vide() && p.Ligne(i).Origine == origine) ids << p.Ligne(i).FLID;
  // The frame's display order does not matter to the callers. Sorting ascending makes the list
  // directly comparable with liensEnBase, whose queries here end in "order by ID"; unsorted, two
  // equal sets of links could compare as different.
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Gives the first column of each row the query returns, in the query's order, and an empty list
// when there is no row. The SQL has to name its parameter :V, since that is the one set here, and
// has to sort by itself if the result is to be compared with liensDuFrame.
QList<int> liensEnBase(const QString& sql, int valeur) {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.SetText(sql);
  ds.Params().ParamByName(U("V")).SetAsInteger(valeur);
  ds.Open();
  QList<int> ids;
  for (ds.First(); !ds.Eof(); ds.Next()) ids << ds.Fields(0).AsInteger();
  return ids;
}

// Opens the file in its browsing state and checks what loading alone gives: the title, the
// identity edits, the pages that the school's services allow, the balances and the labels. Nothing
// is edited, so a failure here points at the loading or the layout and not at the edit cycle.
TEST_F(FicheFormTest, OpensOnTheIndividualWithHisPagesAndWallets) {
  TFGestionIndividu& f = ouvrir(Ind::BernardEmma);
  EXPECT_EQ(f.windowTitle(), U("Fiche individuelle"));
  // The accessor has to give back the very form just opened. The tests that open the file through
  // the main window, a search or typed digits get no TFGestionIndividu& from ouvrir and depend on
  // it to reach the form.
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
  // Her boarder's flat rates (240.00 and 190.00) less her 192.00 of stored
  // scholarships: the 238.00 left is covered by her lines of the quarter (4
  // parts and a remise of 20 %, 239.60 deducted).
  EXPECT_EQ(f.findChild<TDBEdit*>(U("EditSoldeForfait"))->text(), U("0.00"));
  // The class trip is inactive for her: no suspension box.
  for (QCheckBox* c : f.CasesSuspension) EXPECT_FALSE(c->isVisible());
  // The label follows SEPA_LAST_PRELEV of the individual's row. LoadingShowsTheRowsStripsAndLabels
  // drives both values: a null gives "First", a date such as 2025-01-05 gives "Rcur".
  EXPECT_EQ(f.Label_SEPA_LAST_PRELEV->text(), U("Type du prochain prélèvement : First"));
  // QTabWidget::count() includes hidden tabs, so this counts the guardian pages that exist and not
  // those in use. OnlyTheRolesInUseAreDriven therefore looks at isTabVisible() instead.
  EXPECT_EQ(f.ResponsableTPC->count(), 5);
  // Both ways of paying her flat rate are readable: the group beside her
  // wallet is as tall as its two choices need.
  f.PorteMonnaieTPC->setCurrentWidget(f.PageForfait);
  // The page is made current and rendered before the height of its radio group is read, because a
  // page that has not been shown may not have been laid out yet and its children's sizes would say
  // nothing.
  RenderScreenshot(f, U("individuals_fiche_page_forfait.png"));
  auto* paiement = f.findChild<TDBRadioGroup*>(U("DBRadioGroupPrelevForfait"));
  ASSERT_NE(paiement, nullptr);
  EXPECT_GE(paiement->height(), paiement->minimumSizeHint().height());
  // Takes one picture for each visible page. Hidden tabs are skipped because the user cannot reach
  // them, and the picture is named from the page's object name, so two pages with the same object
  // name would overwrite each other's picture.
  for (int i = 0; i < f.InformationTPC->count(); ++i) {
    if (!f.InformationTPC->isTabVisible(i)) continue;
    f.InformationTPC->setCurrentIndex(i);
    RenderScreenshot(f, U("individuals_fiche_%1.png").arg(f.InformationTPC->widget(i)->objectName()));
  }
}

// The index in CasesSuspension is the service number: the row inserted with SERVICE = 1 shows box
// 1 and leaves box 0 hidden. Box 0 stands for the whole file, as the next test shows with a null
// service.
TEST_F(FicheFormTest, SuspendedIndividualShowsItsBox) {
  exec(U("insert into SUSPENSION (ID, REGROUPEMENT, VALEUR, SERVICE) values (262, 5, ?, 1)"), {Ind::DuboisGabriel});
  TFGestionIndividu& f = ouvrir(Ind::DuboisGabriel);
  EXPECT_TRUE(f.CasesSuspension[1]->isVisible());
  EXPECT_FALSE(f.CasesSuspension[0]->isVisible());
  // A click on a ticked check box would normally untick it. The box reports a stored suspension
  // and takes no input, so the form has to put the tick back.
  f.CasesSuspension[1]->click();
  EXPECT_TRUE(f.CasesSuspension[1]->isChecked()) << "always ticked";
}

// A suspension recorded without a service is one of every service: the box of
// a suspended file shows, not the restaurant's.
TEST_F(FicheFormTest, SuspensionWithoutServiceShowsTheWholeFileSuspended) {
  exec(U("insert into SUSPENSION (ID, REGROUPEMENT, VALEUR, SERVICE) values (1060, 5, ?, null)"), {Ind::DuboisGabriel});
  TFGestionIndividu& f = ouvrir(Ind::DuboisGabriel);
  EXPECT_TRUE(f.CasesSuspension[0]->isVisible());
  // Starts at 1 because box 0 is the one expected to show. A null service must not be read as
  // service 0, 1 or any other numbered box, nor light several at once.
  for (int i = 1; i < f.CasesSuspension.size(); ++i) EXPECT_FALSE(f.CasesSuspension[i]->isVisible()) << i;
}

// Runs the creation twice, once given up and once kept. "Ajouter" inserts the row in INDIVIDU
// straight away, before anything is typed, which is why the count is already avant + 1 while
// editing and why "Annuler" has to delete a row and not just forget the input.
TEST_F(FicheFormTest, AjouterThenValiderKeepsTheNewIndividualAnnulerDeletesIt) {
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  const int avant = lignes(U("select count(*) from INDIVIDU"));
  f.NavFrame1AjouterClick();
  EXPECT_FALSE(f.BrowseMode);
  // Etat is the navigator's state: 1 while a record is being created, 2 while an existing one is
  // edited, as EditingARefusedValidationKeepsTheFileWhereItIs checks. BrowseMode alone does not
  // tell the two apart.
  EXPECT_EQ(f.NavFrame1->Etat, 1);
  EXPECT_TRUE(f.Nom->isEnabled());
  EXPECT_EQ(lignes(U("select count(*) from INDIVIDU")), avant + 1);
  RenderScreenshot(f, U("individuals_fiche_ajout.png"));
  f.NavFrame1AnnulerClick();
  EXPECT_EQ(lignes(U("select count(*) from INDIVIDU")), avant);
  EXPECT_TRUE(f.BrowseMode);

  f.NavFrame1AjouterClick();
  // The id is taken while the record is still being created, so the stored row can be read by its
  // key after the validation, whatever the form does with JustCreatedId then.
  const int id = f.Fiche()->JustCreatedId;
  // The value goes into the dataset the edit is bound to and not into the edit, so the test does
  // not depend on focus or key handling. ANameStillInItsEditIsSavedWhenTheFileIsClosedWithOui
  // covers the typed path.
  f.Fiche()->Individu().FieldByName(U("NOM")).SetAsString(U("NOUVEAU"));
  f.Fiche()->Individu().FieldByName(U("PRENOM")).SetAsString(U("Jean"));
  f.NavFrame1ValiderClick();
  EXPECT_TRUE(f.BrowseMode);
  EXPECT_EQ(scalar(U("select NOM from INDIVIDU where ID = ?"), {id}).toString(), U("NOUVEAU"));
  EXPECT_EQ(f.Nom->text(), U("NOUVEAU"));
  // Entering the modification puts one row in LOCK, as the next test counts. Each way out of the
  // edit has to remove it, or the record would stay marked as being edited; the tests count 0
  // after a validation, a cancellation and a failed validation.
  EXPECT_EQ(lignes(U("select count(*) from LOCK")), 0);
}

// Changes the record and one of its suspensions, then makes a later step of the validation fail.
// The steps run in one transaction, so the suspension already written has to disappear together
// with the first name, and the form has to show the stored values again.
TEST_F(FicheFormTest, ModifierThenAFailingFrameLeavesTheStoredIndividual) {
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  f.NavFrame1ModifierClick();
  ASSERT_FALSE(f.BrowseMode);
  EXPECT_EQ(lignes(U("select count(*) from LOCK")), 1);
  EXPECT_TRUE(f.Prenom->isEnabled());
  RenderScreenshot(f, U("individuals_fiche_edition.png"));
  f.Fiche()->Individu().FieldByName(U("PRENOM")).SetAsString(U("Changé"));
  // A suspension typed on her file's first row.
  TFSuspensionIndiv* s = f.FrameSuspension;
  // A row has to be selected before a service is chosen, because the combo fills the current line
  // of the suspensions. The check on Ligne(0).Service further down confirms that the choice landed
  // there.
  s->SelectionnerLigne(0);
  const int restauration = s->ServiceCB->findText(U("Restauration"));
  ASSERT_GE(restauration, 0);
  s->ServiceCB->setCurrentIndex(restauration);
  // QComboBox emits activated() for a choice made by the user and not for setCurrentIndex(), so
  // the signal is emitted by hand. Without it the combo would show the service but the handler
  // that stores it in the line would not run.
  emit s->ServiceCB->activated(restauration);
  ASSERT_EQ(s->Lignes.Ligne(0).Service, 1);
  // The calendar is one of the later steps, after the suspensions, so its refusal comes once
  // earlier steps have written. A refusal in the first step would leave nothing to roll back and
  // would prove little.
  calendrierRefuse(f);
  // A step that fails while writing throws out of the validation and leaves the file browsing on
  // the stored record. Refused input is handled differently, as InputErrorKeepsEditingAndSaysWhy
  // shows: a message, no exception, and the edit goes on.
  EXPECT_THROW(f.NavFrame1ValiderClick(), Error);
  EXPECT_TRUE(f.BrowseMode);
  EXPECT_EQ(f.Prenom->text(), U("Léa"));
  EXPECT_EQ(scalar(U("select PRENOM from INDIVIDU where ID = ?"), {Ind::MartinLea}).toString(), U("Léa"));
  EXPECT_EQ(lignes(U("select count(*) from LOCK")), 0);
  EXPECT_TRUE(f.Fiche()->EtapesJouees.contains(U("Suspensions"))) << "ran, then rolled back";
  // REGROUPEMENT says what VALEUR is the id of: 5 goes with an individual, as in the suspensions
  // inserted above. The FRAIS_LIEN queries further down use 2 with a division and 3 with a regime.
  EXPECT_EQ(scalar(U("select count(*) from SUSPENSION where REGROUPEMENT = 5 and VALEUR = ?"), {Ind::MartinLea}).toInt(),
            0);
}

TEST_F(FicheFormTest, InputErrorKeepsEditingAndSaysWhy) {
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  f.NavFrame1ModifierClick();
  f.Fiche()->Individu().FieldByName(U("NOM")).SetAsString(QString());
  // The answer is queued before the call because the message is raised and answered inside
  // NavFrame1ValiderClick. Once that call returns it is too late to give one.
  ui.answers = {MsgButton::OK};
  f.NavFrame1ValiderClick();
  EXPECT_FALSE(f.BrowseMode);
  EXPECT_EQ(ui.lastText(), U("Saisie du nom obligatoire"));
  // The emptied name exists in the edit buffer and not in the database, so cancelling brings the
  // stored name back. This also ends the edit before the fixture is torn down.
  f.NavFrame1AnnulerClick();
  EXPECT_EQ(f.Nom->text(), U("MARTIN"));
}

TEST_F(FicheFormTest, DeletedMeanwhileSaysSoOnceThenTheListsIndividual) {
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  exec(U("delete from INDIVIDU where ID = ?"), {Ind::GirardLina});
  // Messages from the opening are cleared first. The comparison below is with the whole list of
  // texts, so it fails if the message comes twice or if another one comes with it.
  ui.shown.clear();
  f.LoadIndividu(Ind::GirardLina);
  EXPECT_EQ(ui.texts(), QStringList{U("La fiche selectionnée n'est plus disponible sur le serveur")});
  // The id asked for no longer exists, but the file must not be left empty: it goes to an
  // individual of the list. The next test pins down which one, the first by name.
  EXPECT_NE(f.Fiche()->IdCourant(), 0);
  EXPECT_FALSE(f.Nom->text().isEmpty());
}

// The same with the list sorted on a column by a search: the list is read
// again in the query's order, by name, and the file goes on.
TEST_F(FicheFormTest, DeletedMeanwhileWhileTheListIsSortedOnAColumn) {
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  DataSet& liste = module->ListIndividuCDS;
  // Moves the list to its first row and gives that row's id. This is a side effect on the dataset
  // that the form shares, so the order of the checks below matters: the current individual is
  // compared before the list is moved again.
  const auto premier = [&liste] {
    liste.First();
    return liste.FieldByName(U("ID")).AsInteger();
  };
  const int parNom = premier();
  // Toggled twice, because ascending order by name would leave the same first row as the query's
  // own order. Descending order changes the first row, which the ASSERT_NE below verifies;
  // otherwise the final checks could pass without the sort having been dropped.
  ASSERT_TRUE(ToggleDataSetSort(liste, U("NomPrenom")));
  ASSERT_TRUE(ToggleDataSetSort(liste, U("NomPrenom")));
  ASSERT_NE(premier(), parNom) << "sorted by name, descending";
  exec(U("delete from INDIVIDU where ID = ?"), {Ind::GirardLina});
  ui.shown.clear();
  f.LoadIndividu(Ind::GirardLina);
  EXPECT_EQ(ui.texts(), QStringList{U("La fiche selectionnée n'est plus disponible sur le serveur")});
  ASSERT_TRUE(liste.Active());
  // The list was sorted in descending order before the reload, so landing on parNom shows that it
  // was read again in the query's order and that the file took its first row.
  EXPECT_EQ(f.Fiche()->IdCourant(), parNom);
  EXPECT_EQ(f.Nom->text(), liste.FieldByName(U("NOM")).AsString());
  EXPECT_EQ(premier(), parNom);
}

// The digits come in three groups of 7, 1 and 4 so that the buffer can be looked at on the way.
// The whole text, 000000010030, stands for badge 1003, which belongs to the individual expected at
// the end.
TEST_F(FicheFormTest, TwelveDigitsTypedWhileBrowsingShowTheBadgesIndividual) {
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  f.activateWindow();
  QTest::keyClicks(&f, U("0000000"));
  EXPECT_EQ(f.TypedBadge.Texte, U("0000000"));
  QTest::keyClicks(&f, U("1"));
  // By the eighth digit the file has moved the focus to ButtonNothing. No focus widget at all is
  // accepted too, since a window that the offscreen platform does not hold active has none.
  EXPECT_TRUE(f.ButtonNothing->hasFocus() || QApplication::focusWidget() == nullptr);
  QTest::keyClicks(&f, U("0030"));
  EXPECT_EQ(f.Fiche()->IdCourant(), Ind::DupontChloe);
  // The buffer has to be empty after the twelfth digit. Any digit left in it would be put in front
  // of the next badge and shift all of its positions.
  EXPECT_TRUE(f.TypedBadge.Texte.isEmpty());
}

// The badge button opens the card registration through the function the
// badge tools register: the proximity one with the individual's badge, the
// smart-card one once BADGE has KORRIGO; without them nothing opens.
TEST_F(FicheFormTest, TheBadgeButtonReachesTheCardRegistrationsThroughTheirFunctions) {
  // The two lists record which registration was called and with what. The functions are static in
  // the form and capture these locals by reference, so they must not outlive the test; the scope
  // guard below, declared later, is destroyed first and unsets both.
  QList<QPair<int, int>> cartes;
  QList<int> korrigo;
  TFGestionIndividu::SetEnregistrerCarte([&](int individu, int badge) {
    cartes.append({individu, badge});
    return 0;
  });
  TFGestionIndividu::SetEnregistrerCarteKorrigo([&](int individu) { korrigo << individu; });
  const auto oubli = qScopeGuard([] {
    TFGestionIndividu::SetEnregistrerCarte(nullptr);
    TFGestionIndividu::SetEnregistrerCarteKorrigo(nullptr);
  });
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  f.ButtonEnregistrerbadgeClick();
  // The proximity function gets the individual and the badge number he holds now, 1001 here. The
  // smart-card one, further down, gets the individual alone.
  EXPECT_EQ(cartes, (QList<QPair<int, int>>{{Ind::MartinLea, 1001}}));
  EXPECT_TRUE(korrigo.isEmpty());

  // The column is added while the file is open, and the next click already takes the smart-card
  // way. The choice therefore has to follow the table as it is at the click and not as it was when
  // the file opened.
  exec(U("alter table BADGE add KORRIGO smallint"));
  f.ButtonEnregistrerbadgeClick();
  EXPECT_EQ(korrigo, QList<int>{Ind::MartinLea});
  // Still one entry: the smart-card registration replaces the proximity one and does not come on
  // top of it.
  EXPECT_EQ(cartes.size(), 1);

  TFGestionIndividu::SetEnregistrerCarte(nullptr);
  TFGestionIndividu::SetEnregistrerCarteKorrigo(nullptr);
  // Both functions are now null. The handler has to notice it and do nothing, since calling an
  // empty std::function would throw.
  f.ButtonEnregistrerbadgeClick();
  EXPECT_EQ(korrigo.size(), 1);
}

// The red "Badge non enrolé" strip is the way to the card registration too:
// a click on it opens it with the individual's badge, and the strip follows
// the number registered.
TEST_F(FicheFormTest, AClickOnTheNotEnrolledStripOpensTheCardRegistration) {
  // This setting makes the workstation one that registers cards; the strip is shown on such a
  // workstation. It is set before ouvrir so that it already holds when the file loads.
  ini->EnregistrementBadgesProx = 1;
  // The individual gets badge 1005, which then has no row in BADGE, so it counts as not enrolled
  // and the strip shows. Badge 1006 gets a row with a card number: it is the one the registration
  // below returns, and the strip must go once she holds it.
  exec(U("update INDIVIDU set BADGE = 1005 where ID = ?"), {Ind::BernardEmma});
  exec(U("delete from BADGE where BADGE in (1005, 1006)"));
  exec(U("insert into BADGE (BADGE, BADGE_NUM, IS_BADGE2, TYPE_BADGE, DATE_CREATE, INDIVIDU, INACTIF) "
         "values (1006, '0A0004A1B2C3D6', 0, 0, '2024-09-02 08:00:00', null, 0)"));
  QList<QPair<int, int>> cartes;
  TFGestionIndividu::SetEnregistrerCarte([&](int individu, int badge) {
    cartes.append({individu, badge});
    return 1006;
  });
  const auto oubli = qScopeGuard([] { TFGestionIndividu::SetEnregistrerCarte(nullptr); });
  TFGestionIndividu& f = ouvrir(Ind::BernardEmma);
  ASSERT_FALSE(f.PanelNoBadgeNum->isHidden());
  ui.answers = {MsgButton::Non};  // the old number not kept as the temporary badge
  QTest::mouseClick(f.PanelNoBadgeNum, Qt::LeftButton);
  EXPECT_EQ(cartes, (QList<QPair<int, int>>{{Ind::BernardEmma, 1005}}));
  // The number returned by the registration is stored in INDIVIDU at once. The file is browsing
  // here and nobody presses "Valider".
  EXPECT_EQ(scalar(U("select BADGE from INDIVIDU where ID = ?"), {Ind::BernardEmma}).toInt(), 1006) << ui.lastText().toStdString();
  EXPECT_TRUE(f.PanelNoBadgeNum->isHidden()) << "the number registered is enrolled";
}

// "Badges disponibles" beside the badge edit: only while editing, and the
// number chosen becomes the record's badge, stored at "Valider"; none
// chosen changes nothing; without the dialog registered, no button.
TEST_F(FicheFormTest, AFreeBadgeNumberChosenGoesIntoTheEditedBadge) {
  // Both variables are captured by reference: appels counts the openings of the dialog, and
  // changing choisi between two clicks changes what the next one returns, 0 standing for a dialog
  // given up.
  int appels = 0;
  int choisi = 1699001;
  TFGestionIndividu::SetChoisirBadgeDisponible([&] {
    ++appels;
    return choisi;
  });
  const auto oubli = qScopeGuard([] { TFGestionIndividu::SetChoisirBadgeDisponible(nullptr); });
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  const QString avant = f.BadgeE->text();
  // isVisibleTo(&f) asks whether the button would show if the file does, which stays true when the
  // page holding it is not the current one. isVisible() would also depend on that page.
  EXPECT_TRUE(f.ButtonBadgesDisponibles->isVisibleTo(&f));
  EXPECT_FALSE(f.ButtonBadgesDisponibles->isEnabled()) << "browsing";
  // The handler is called directly, which goes round the disabled button. It has to refuse by
  // itself while browsing, and appels staying at 0 proves that the dialog was not opened.
  f.ButtonBadgesDisponiblesClick();
  EXPECT_EQ(appels, 0);

  f.NavFrame1ModifierClick();
  ASSERT_FALSE(f.BrowseMode);
  EXPECT_TRUE(f.ButtonBadgesDisponibles->isEnabled());
  choisi = 0;  // "Annuler"
  f.ButtonBadgesDisponibles->click();
  // The dialog was opened, so the call counts, but the 0 it returned must leave the edit as it was
  // and must not be written as a badge number.
  EXPECT_EQ(appels, 1);
  EXPECT_EQ(f.BadgeE->text(), avant);
  choisi = 1699001;
  f.ButtonBadgesDisponibles->click();
  EXPECT_EQ(f.BadgeE->text(), U("1699001"));
  f.NavFrame1ValiderClick();
  EXPECT_TRUE(f.BrowseMode);
  EXPECT_EQ(scalar(U("select BADGE from INDIVIDU where ID = ?"), {Ind::MartinLea}).toInt(), 1699001);

  TFGestionIndividu::SetChoisirBadgeDisponible(nullptr);
  f.NavFrame1ModifierClick();
  // Checked after "Modifier", the state in which the button would otherwise be offered. The
  // absence of the button is thus due to the missing function and not to browsing.
  EXPECT_FALSE(f.ButtonBadgesDisponibles->isVisibleTo(&f));
  f.NavFrame1AnnulerClick();
}

TEST_F(FicheFormTest, RegisteredAndOpenedOnce) {
  // The registration puts the class in the register of window classes, where it is then found by
  // name. It has to come before the lookup, which gives a null pointer for an unknown class.
  EnregistrerFGestionIndividu();
  const FabriqueFenetre* fabrique = TrouverClasseFenetre(U("TFGestionIndividu"));
  ASSERT_NE(fabrique, nullptr);
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  // The factory is asked for a window on another individual while one is open. It has to move the
  // existing file there and return it, because FGestionIndividu() can name a single open file.
  EXPECT_EQ(fabrique->Creer(0, Ind::DupontNathan), &f) << "already open: brought to the individual";
  EXPECT_EQ(f.Fiche()->IdCourant(), Ind::DupontNathan);
}

TEST_F(FicheFormTest, SchoolLifeWorkstation) {
  // Set before ouvrir, since the pages and buttons of a school-life workstation are decided when
  // the file is built and loaded.
  ini->SetVieScolaire(true);
  TFGestionIndividu& f = ouvrir(Ind::DupontChloe);
  EXPECT_FALSE(f.InformationTPC->isTabVisible(f.InformationTPC->indexOf(f.Bourses)));
  EXPECT_FALSE(f.InformationTPC->isTabVisible(f.InformationTPC->indexOf(f.Informations)));
  // isHidden() looks at the button's own state, whatever page or window contains it. isVisible()
  // would also be false for a button merely sitting on a page that is not shown, so it could not
  // prove that the button was taken away.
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
  // The filter comes in two parallel forms: the ids, which a new record takes, and the texts,
  // which the panel shows. Just the division is given here, so the label holds the single line
  // "Division : 1ERE B" and the three empty texts add none.
  TFiltreEnAttente ids;
  ids.Division = Ecole::Division::PremiereB;
  f.AfficherFiltresRecherche(ids, {U("1ERE B"), QString(), QString(), QString()});
  EXPECT_TRUE(f.PanelFiltres->isVisible());
  EXPECT_EQ(f.LabelFiltres->text(), U("Division : 1ERE B"));
  f.NavFrame1AjouterClick();
  EXPECT_EQ(f.Fiche()->Individu().FieldByName(U("DIVISION")).AsInteger(), Ecole::Division::PremiereB);
  // The filter holds no status; the new record gets 1 along with the division, the same status
  // that ChoosingADivisionTakesItsEstablishmentAndStatus finds after a division is chosen by hand.
  EXPECT_EQ(f.Fiche()->Individu().FieldByName(U("STATUT")).AsInteger(), 1);
  f.NavFrame1AnnulerClick();
  // Giving up the new record leaves the filter in place. It takes this button to hide the panel
  // and empty PendingFilter, after which a new record would no longer receive the division.
  f.BtnCancelFiltres->click();
  EXPECT_FALSE(f.PanelFiltres->isVisible());
  EXPECT_TRUE(f.Fiche()->PendingFilter.Vide());
}

// The four strips start with the same geometry, x 10 and width 30, so they lie on top of each
// other. Nothing but their object names and the order in which they are added tells them apart.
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
  // A strip of height 0 takes no place in the row. The first one ends at 10 + 30 = 40 and a gap of
  // 4 puts the third at 44; that one ends at 74, so the fourth starts at 78.
  EXPECT_EQ(bandes[2]->x(), 44);
  EXPECT_EQ(bandes[3]->x(), 78);
  w.CollapseForOneService();
  // For one service the first strip collapses to height 0 like the second, already at 0, while the
  // "Frais" strip and the one-service strip keep their height of 4.
  EXPECT_EQ(bandes[0]->height(), 0);
  EXPECT_EQ(bandes[2]->height(), 4);
  EXPECT_EQ(bandes[3]->height(), 4);
  w.SetAllVisible(false);
  EXPECT_TRUE(bandes[3]->isHidden());
}
}  // namespace

// ---------------------------------------------------------------- guardians and portal login

namespace {
// Reads the frame's dataset and not its edit, because the edit shows the name in upper case and
// would not equal the stored text.
QString nomResponsable(TFrameResponsable* f) { return f->Dataset()->FieldByName(U("RESPONSABLE")).AsString(); }

class FicheResponsablesTest : public FicheFormTest {
protected:
  // The base SetUp comes first because it prepares the database that the two updates write to. The
  // updates in turn come before any test opens the file, which reads these settings when it loads.
  void SetUp() override {
    FicheFormTest::SetUp();
    // Emma's forfait is debited: with its kind, her file passes its own checks.
    exec(U("update PORTE_MONNAIE set PRELEV_MT_FIXE = 0 where INDIVIDU = ? and PRELEVEMENT = 1"), {Ind::BernardEmma});
    // Both direct-debit guardians in use: every role has its frame.
    exec(U("update PARAMETRES_GENERAUX set RESPONSABLE_PRELEV = 1, RESPONSABLE_PRELEV2 = 1"));
  }
  // Claire Bernard's identifier with its key put right (the school's is refused).
  void identifiantClaireValide() {
    // Tests that validate this individual without touching her guardian's identifier call this
    // before opening the file. Otherwise the refused key would stop the validation before the part
    // they are about.
    exec(U("update RESPONSABLE set RIB = 'FR7618206000010555566667776' where ID = ?"),
         {Ecole::Responsable::BernardClaire});
  }
  // Reads the guardian's name from the database and not from a frame, so a test can tell what was
  // really written from what the form still holds in memory.
  QString stocke(int responsable) {
    return scalar(U("select RESPONSABLE from RESPONSABLE where ID = ?"), {responsable}).toString();
  }
};

TEST_F(FicheResponsablesTest, FiveFramesInTheirPlacesLoadedWithTheIndividual) {
  TFGestionIndividu& f = ouvrir(Ind::BernardEmma);
  ASSERT_EQ(FrameResponsableList(), f.ResponsableList);
  const QList<TFrameResponsable*> frames = f.ResponsableList->Frames();
  ASSERT_EQ(frames.size(), 5);
  // roles, colonnes and Frames() run in parallel: the same index gives the tab's role, the
  // INDIVIDU column that holds the link, and the frame. Adding or moving a role means changing all
  // three in the same way.
  const char* const roles[] = {"Légal 1", "Légal 2", "Bourse", "Prélèvements", "Prélèvements 2"};
  const char* const colonnes[] = {"RESPONSABLE", "RESPONSABLE2", "RESPONSABLE_BOURSE", "RESPONSABLE_PRELEV",
                                  "RESPONSABLE_PRELEV2"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(roles[i]);
    // PlacesResponsables gives for each role the widget that must contain its frame. Comparing the
    // parent catches two frames that were swapped, which the loaded names would not show when one
    // guardian holds two roles.
    EXPECT_EQ(frames[i]->parentWidget(), f.PlacesResponsables.value(U(roles[i])));
    const int id = scalar(U("select %1 from INDIVIDU where ID = ?").arg(U(colonnes[i])), {Ind::BernardEmma}).toInt();
    EXPECT_EQ(nomResponsable(frames[i]), stocke(id));
    EXPECT_EQ(frames[i]->EditResponsable->text(), stocke(id).toUpper()) << "an upper-case edit";
  }
  // Another individual: the frames follow; none linked, none shown.
  f.AfficherIndividu(Ind::DuboisGabriel);
  // The same five frames are kept when the file moves on; they are emptied for an individual
  // without guardians. A frame that was not reloaded would go on showing the previous individual's
  // guardian.
  for (TFrameResponsable* fr : frames) EXPECT_TRUE(fr->EditResponsable->text().isEmpty());
  f.InformationTPC->setCurrentWidget(f.Responsables);
  RenderScreenshot(f, U("individuals_fiche_responsables.png"));
}

// Only the roles in use have their frame in the list (and their tab).
TEST_F(FicheFormTest, OnlyTheRolesInUseAreDriven) {
  exec(U("update PARAM_APPLI set BOURSE_NOT_ACTIF = 1"));
  // Repeated here because this test uses FicheFormTest, without the SetUp of
  // FicheResponsablesTest. The two direct-debit settings made there are left out on purpose, so
  // that these roles stay out of use.
  exec(U("update PORTE_MONNAIE set PRELEV_MT_FIXE = 0 where INDIVIDU = ? and PRELEVEMENT = 1"), {Ind::BernardEmma});
  TFGestionIndividu& f = ouvrir(Ind::BernardEmma);
  EXPECT_EQ(f.ResponsableList->Frames(), (QList<TFrameResponsable*>{f.FrameResponsable1, f.FrameResponsable2}));
  // Indexes 2 to 4 are the scholarship tab and the two direct-debit tabs, which follow the two
  // legal guardians.
  for (int i = 2; i < 5; ++i) EXPECT_FALSE(f.ResponsableTPC->isTabVisible(i)) << i;
  EXPECT_TRUE(f.FrameResponsablePrelev->EditResponsable->text().isEmpty()) << "not loaded";
  EXPECT_FALSE(f.findChild<QWidget*>(U("PanelBoursesNonGerees"))->isHidden());
  // Validates without changing anything. The direct-debit frame exists but is empty, so a
  // validation that went through all five frames would write its emptiness over the stored link.
  f.NavFrame1ModifierClick();
  f.NavFrame1ValiderClick();
  EXPECT_TRUE(f.BrowseMode);
  EXPECT_EQ(scalar(U("select RESPONSABLE_PRELEV from INDIVIDU where ID = ?"), {Ind::BernardEmma}).toInt(),
            Ecole::Responsable::BernardClaire) << "a role not in use keeps its link";
}

// Two frames and the record itself are changed in one edit. The first legal guardian is also the
// direct-debit payer, so two frames hold the same RESPONSABLE row and one of them still has the
// old name when the validation writes.
TEST_F(FicheResponsablesTest, AGuardianEditIsSavedWithTheIndividual) {
  identifiantClaireValide();
  TFGestionIndividu& f = ouvrir(Ind::BernardEmma);
  f.NavFrame1ModifierClick();
  ASSERT_FALSE(f.BrowseMode);
  f.FrameResponsable1->Dataset()->FieldByName(U("RESPONSABLE")).SetAsString(U("BERNARD Claire-Marie"));
  f.FrameResponsable2->Dataset()->FieldByName(U("VILLE")).SetAsString(U("LYON 3E"));
  f.Fiche()->Individu().FieldByName(U("PRENOM")).SetAsString(U("Emmanuelle"));
  f.NavFrame1ValiderClick();
  EXPECT_TRUE(f.BrowseMode);
  EXPECT_EQ(stocke(Ecole::Responsable::BernardClaire), U("BERNARD Claire-Marie"))
      << "the direct-debit frame on the same guardian does not write his old name back";
  EXPECT_EQ(scalar(U("select VILLE from RESPONSABLE where ID = ?"), {Ecole::Responsable::BernardOlivier}).toString(),
            U("LYON 3E"));
  EXPECT_EQ(scalar(U("select PRENOM from INDIVIDU where ID = ?"), {Ind::BernardEmma}).toString(), U("Emmanuelle"));
  EXPECT_EQ(nomResponsable(f.FrameResponsable1), U("BERNARD Claire-Marie"));
  EXPECT_EQ(lignes(U("select count(*) from LOCK")), 0);
  // Pins the order of the first four steps of a validation. mid(0, 4) leaves the later ones open,
  // so a step may be added after the logins without touching this test, but not between these
  // four.
  EXPECT_EQ(f.Fiche()->EtapesJouees.mid(0, 4),
            (QStringList{U("Suspensions"), U("Responsables"), U("Morpho"), U("Logins")}));
}

TEST_F(FicheResponsablesTest, ALateFailingStepLeavesTheGuardiansAsStored) {
  identifiantClaireValide();
  TFGestionIndividu& f = ouvrir(Ind::BernardEmma);
  const QString avant = stocke(Ecole::Responsable::BernardClaire);
  // The number of rows is kept as well as the name, since a rollback must also remove a guardian
  // that the step may have inserted and not just restore the one it changed.
  const int responsables = lignes(U("select count(*) from RESPONSABLE"));
  f.NavFrame1ModifierClick();
  f.FrameResponsable1->Dataset()->FieldByName(U("RESPONSABLE")).SetAsString(U("CHANGÉ"));
  f.Fiche()->Individu().FieldByName(U("PRENOM")).SetAsString(U("Changé"));
  // The calendar comes after the guardians in the validation. Its refusal therefore finds their
  // row already written, which is the state that the rollback has to undo.
  calendrierRefuse(f);
  EXPECT_THROW(f.NavFrame1ValiderClick(), Error);
  EXPECT_TRUE(f.Fiche()->EtapesJouees.contains(U("Responsables"))) << "written, then rolled back";
  EXPECT_EQ(stocke(Ecole::Responsable::BernardClaire), avant);
  EXPECT_EQ(lignes(U("select count(*) from RESPONSABLE")), responsables);
  EXPECT_EQ(scalar(U("select PRENOM from INDIVIDU where ID = ?"), {Ind::BernardEmma}).toString(), U("Emma"));
  EXPECT_TRUE(f.BrowseMode);
  EXPECT_EQ(nomResponsable(f.FrameResponsable1), avant) << "the frames show the stored guardians";
  EXPECT_EQ(lignes(U("select count(*) from LOCK")), 0);
}

// An invalid identifier is found before any step runs, so there is nothing to roll back: the file
// stays in edit mode, brings the page and the tab of the guardian concerned to the front, and
// EtapesJouees holds no "Responsables".
TEST_F(FicheResponsablesTest, AGuardiansRefusedIdentifierStopsOnHisTabWithNothingWritten) {
  TFGestionIndividu& f = ouvrir(Ind::BernardEmma);
  f.NavFrame1ModifierClick();
  // The accepted identifier of identifiantClaireValide ends in 76 and this one in 79; the rest is
  // the same. The refusal can therefore come from the key alone and not from the length or the
  // bank codes.
  f.FrameResponsable1->EditRIB->SetTexteFormate(U("FR7618206000010555566667779"));  // a wrong key, typed
  f.Fiche()->Individu().FieldByName(U("PRENOM")).SetAsString(U("Changé"));
  ui.answers = {MsgButton::OK};
  f.NavFrame1ValiderClick();
  EXPECT_FALSE(f.BrowseMode);
  EXPECT_TRUE(ui.lastText().endsWith(U("du responsable est invalide"))) << ui.lastText().toStdString();
  EXPECT_EQ(f.InformationTPC->currentWidget(), f.Responsables);
  // Tab 0 is the first legal guardian's. The same person is also the direct-debit payer, so this
  // also checks that the message leads to the frame in which the identifier was typed.
  EXPECT_EQ(f.ResponsableTPC->currentIndex(), 0);
  EXPECT_FALSE(f.Fiche()->EtapesJouees.contains(U("Responsables")));
  EXPECT_EQ(scalar(U("select PRENOM from INDIVIDU where ID = ?"), {Ind::BernardEmma}).toString(), U("Emma"));
  f.NavFrame1AnnulerClick();
  EXPECT_EQ(lignes(U("select count(*) from LOCK")), 0);
}

// The individual's name is set before the guardians page is shown, because opening that page while
// editing copies it to a first guardian without a name. The second guardian stays empty, so an
// unused role does not get a guardian.
TEST_F(FicheResponsablesTest, EditingTheGuardiansTabNamesAnUnnamedFirstGuardian) {
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  f.NavFrame1AjouterClick();
  f.Fiche()->Individu().FieldByName(U("NOM")).SetAsString(U("NOUVEAU"));
  f.InformationTPC->setCurrentWidget(f.Responsables);
  EXPECT_EQ(nomResponsable(f.FrameResponsable1), U("NOUVEAU"));
  EXPECT_TRUE(nomResponsable(f.FrameResponsable2).isEmpty());
  f.NavFrame1AnnulerClick();
}

// Both payers' frames under the consult-only login: neither is changed while
// browsing, and both are edited with the file once the profile may change it.
class FichePayeursDroitsTest : public FicheResponsablesTest {
protected:
  // The file is deleted first, while DMLogin still points at a live login it may consult. The
  // pointer is then cleared and the login destroyed last; any other order would leave the form or
  // the pointer with a dead login.
  void TearDown() override {
    delete fiche;
    DMLogin = nullptr;
    login.reset();
    FicheResponsablesTest::TearDown();
  }
  // The order matters: the profile gets its rights, the login is checked against that profile,
  // DMLogin is set, and then the file opens. droitsFiche is put into the SQL as text, so it must
  // be a literal such as "1" or "1111".
  TFGestionIndividu& ouvrirSous(const char* droitsFiche) {
    Ecole::Droits::AjouterConsultation(*db);
    exec(U("update PROFIL set FICHE_INDIV = %1 where ID = ?").arg(U(droitsFiche)), {Ecole::Droits::ProfilConsultation});
    login = std::make_unique<TDMLogin>();
    login->VerifierLogin(U(Ecole::Droits::Login), U(Ecole::Droits::MotPasse));
    DMLogin = login.get();
    return ouvrir(Ind::BernardEmma);
  }
  std::unique_ptr<TDMLogin> login;
};

// With "1" the profile reads the file and does not change it, so both payers' frames must be
// disabled as soon as the page is shown, without any attempt to edit.
TEST_F(FichePayeursDroitsTest, AConsultOnlyProfileChangesNeitherPayer) {
  TFGestionIndividu& f = ouvrirSous("1");
  f.InformationTPC->setCurrentWidget(f.Responsables);
  for (QWidget* w : {static_cast<QWidget*>(f.FrameResponsablePrelev), static_cast<QWidget*>(f.FrameResponsablePrelev2)})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
}

// The counterpart of the previous test: the same login with "1111". It guards against frames that
// are disabled once at opening and not enabled again when the edit starts.
TEST_F(FichePayeursDroitsTest, AProfileThatMayChangeTheFileEditsBothPayers) {
  TFGestionIndividu& f = ouvrirSous("1111");
  f.NavFrame1ModifierClick();
  ASSERT_FALSE(f.BrowseMode);
  for (QWidget* w : {static_cast<QWidget*>(f.FrameResponsablePrelev), static_cast<QWidget*>(f.FrameResponsablePrelev2)})
    EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  f.NavFrame1AnnulerClick();
}

// A new individual's portal login, by the automatic-login setting and his regime.
// GARCIA José is both Inès's first guardian and her scholarship guardian:
// two frames on one RESPONSABLE row. Validating writes that row once, with
// what either frame changed; a field changed in both keeps the first
// guardian's frame's value.
struct EditionGardien {
  // The RESPONSABLE column that is edited. It serves both as the field name in the frames'
  // datasets and as the column read back from the table.
  const char* colonne;
  const char* legal;   // typed in the first guardian's frame; nullptr: left
  const char* bourse;  // typed in the scholarship guardian's frame
};
// One case: the edits typed in the two frames and, if given, a bank identifier typed in the
// scholarship frame. An empty list of edits means that the file is validated as it was opened.
struct GardienPartageCas {
  const char* nom;
  std::vector<EditionGardien> editions;
  const char* ribBourse = nullptr;  // the identifier typed in the scholarship frame
};
// GoogleTest finds this by its name when it prints a parameter. Without it a failure would show
// the bytes of the structure instead of the case's name.
void PrintTo(const GardienPartageCas& c, std::ostream* os) { *os << c.nom; }

class FicheGardienPartageTest : public FicheResponsablesTest,
                                public ::testing::WithParamInterface<GardienPartageCas> {};

TEST_P(FicheGardienPartageTest, TheSharedGuardianIsWrittenOnceWithBothFramesEdits) {
  const GardienPartageCas& c = GetParam();
  const int garcia = Ecole::Responsable::GarciaJose;
  // These two checks guard the premise: both columns of INDIVIDU lead to the same guardian. If the
  // school's data changed, the cases would still run but would no longer say anything about a
  // shared row.
  ASSERT_EQ(scalar(U("select RESPONSABLE_BOURSE from INDIVIDU where ID = ?"), {Ind::GarciaInes}).toInt(), garcia);
  ASSERT_EQ(scalar(U("select RESPONSABLE from INDIVIDU where ID = ?"), {Ind::GarciaInes}).toInt(), garcia);
  // The trigger moves the generator by 1 for each update of a RESPONSABLE row, so the generator
  // counts the writes. In Firebird a generator is not taken back by a rollback, so a write that
  // was undone would be counted too.
  exec(U("create generator G_MAJ_RESPONSABLE"));
  exec(U("create trigger T_MAJ_RESPONSABLE for RESPONSABLE after update as declare n bigint; begin "
         "n = gen_id(G_MAJ_RESPONSABLE, 1); end"));
  const auto lu = [&](const char* colonne) {
    return scalar(U("select %1 from RESPONSABLE where ID = ?").arg(U(colonne)), {garcia}).toString();
  };
  QHash<QString, QString> attendu;
  // The expected value follows the rule under test: the legal guardian's text if there is one,
  // else the scholarship guardian's. VILLE typed as "PARIS 11E" and "PARIS XI" expects "PARIS
  // 11E"; TELEPHONE, typed in the scholarship frame alone, expects "0611223344".
  for (const EditionGardien& e : c.editions)
    attendu[U(e.colonne)] = U(e.legal ? e.legal : e.bourse ? e.bourse : nullptr);
  // Columns that no edit touches are expected to keep their present value, read here before the
  // file opens. This catches a frame that writes its old copy of the row over what the other has
  // just changed.
  for (const char* colonne : {"RESPONSABLE", "ADRESSE1", "TELEPHONE", "MAIL", "VILLE"})
    if (!attendu.contains(U(colonne))) attendu[U(colonne)] = lu(colonne);

  TFGestionIndividu& f = ouvrir(Ind::GarciaInes);
  f.NavFrame1ModifierClick();
  ASSERT_FALSE(f.BrowseMode);
  // One row, but two datasets: an edit in one frame does not appear in the other. This is why the
  // validation has to merge the two instead of writing each in turn.
  ASSERT_NE(f.FrameResponsable1->Dataset(), f.FrameResponsableBourse->Dataset());
  for (const EditionGardien& e : c.editions) {
    if (e.legal) f.FrameResponsable1->Dataset()->FieldByName(U(e.colonne)).SetAsString(U(e.legal));
    if (e.bourse) f.FrameResponsableBourse->Dataset()->FieldByName(U(e.colonne)).SetAsString(U(e.bourse));
  }
  QString ribSaisi;  // as the bank edit stores it (the workstation's RIB or IBAN form)
  if (c.ribBourse) {
    f.FrameResponsableBourse->EditRIB->SetTexteFormate(U(c.ribBourse));
    // The expected identifier is asked from the edit and not written out, because what is stored
    // depends on the form the workstation uses. The check that it is not empty makes sure that the
    // typed identifier was accepted.
    ribSaisi = f.FrameResponsableBourse->EditRIB->ValeurAEnregistrer();
    ASSERT_FALSE(ribSaisi.isEmpty());
  }
  // The number of messages before the validation. An unexpected message would be one more, and the
  // check below then prints its text, which is more useful than the failed state that would
  // follow.
  const qsizetype montres = ui.shown.size();
  // An exception becomes a recorded failure instead of ending the test, so the checks on the row,
  // the frames and the lock still run and show how far the validation got.
  try {
    f.NavFrame1ValiderClick();
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }
  EXPECT_EQ(ui.shown.size(), montres) << ui.lastText().toStdString();
  EXPECT_TRUE(f.BrowseMode);
  for (auto it = attendu.cbegin(); it != attendu.cend(); ++it)
    EXPECT_EQ(lu(qPrintable(it.key())), it.value()) << it.key().toStdString();
  if (c.ribBourse) {
    EXPECT_EQ(lu("RIB"), ribSaisi);
  }
  // Adding 0 reads the generator without moving it. At most 1 and not exactly 1, because the case
  // with nothing edited may leave the row unwritten; a count of 2 would mean that each frame wrote
  // it.
  EXPECT_LE(scalar(U("select gen_id(G_MAJ_RESPONSABLE, 0) from RDB$DATABASE")).toInt(), 1) << "one update of the row";
  EXPECT_EQ(scalar(U("select RESPONSABLE_BOURSE from INDIVIDU where ID = ?"), {Ind::GarciaInes}).toInt(), garcia);
  // Both frames show the stored row again.
  for (TFrameResponsable* fr : {f.FrameResponsable1, f.FrameResponsableBourse})
    for (auto it = attendu.cbegin(); it != attendu.cend(); ++it)
      EXPECT_EQ(fr->Dataset()->FieldByName(it.key()).AsString(), it.value()) << fr->Colonne().toStdString();
  EXPECT_EQ(lignes(U("select count(*) from LOCK")), 0);
}

// The cases go from no edit to one frame, both frames and the identifier. In the two-frame case
// MAIL comes from the first frame, TELEPHONE from the second and VILLE from both, so the merge and
// the precedence are tried in a single validation.
INSTANTIATE_TEST_SUITE_P(
    Fiche, FicheGardienPartageTest,
    ::testing::Values(GardienPartageCas{"NothingEdited", {}},
                      GardienPartageCas{"EditedInTheScholarshipFrame", {{"TELEPHONE", nullptr, "0611223344"}}},
                      GardienPartageCas{"EditedInBothFrames",
                                        {{"MAIL", "jose.garcia@exemple.fr", nullptr},
                                         {"TELEPHONE", nullptr, "0611223344"},
                                         {"VILLE", "PARIS 11E", "PARIS XI"}}},
                      GardienPartageCas{"IdentifierTypedInTheScholarshipFrame",
                                        {{"ADRESSE1", nullptr, "32 rue de la Roquette"}},
                                        "FR7618206000010555566667776"}),
    [](const ::testing::TestParamInfo<GardienPartageCas>& i) { return std::string(i.param.nom); });

// loginAuto is the value put in PARAM_APPLI.LOGIN_AUTO, regime is the regime given to the new
// individual, and login says whether a portal login is expected from the two together.
struct LoginCase {
  const char* name;
  int loginAuto;
  int regime;
  bool login;
};

class FicheLoginTest : public FicheFormTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(FicheLoginTest, ANewIndividualGetsHisLoginWithHisGuardian) {
  const LoginCase& c = GetParam();
  exec(U("update PARAM_APPLI set LOGIN_AUTO = ?"), {c.loginAuto});
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  f.NavFrame1AjouterClick();
  const int id = f.Fiche()->JustCreatedId;
  DataSet& r = f.Fiche()->Individu();
  r.FieldByName(U("NOM")).SetAsString(U("NOUVEAU"));
  r.FieldByName(U("PRENOM")).SetAsString(U("Jean"));
  r.FieldByName(U("REGIME")).SetAsInteger(c.regime);
  // The new individual has no guardian row yet. Typing a name in the frame has to make the
  // validation create the RESPONSABLE row and link it, which the join further down verifies by
  // going through INDIVIDU.RESPONSABLE.
  f.FrameResponsable1->Dataset()->FieldByName(U("RESPONSABLE")).SetAsString(U("NOUVEAU Paul"));
  f.NavFrame1ValiderClick();
  ASSERT_TRUE(f.BrowseMode);
  const QVariant session = scalar(U("select \"SESSION\" from INDIVIDU where ID = ?"), {id});
  const QVariant passe = scalar(U("select MOT_PASSE from INDIVIDU where ID = ?"), {id});
  if (c.login) {
    // The login is the name followed by the first two letters of the first name in upper case:
    // "NOUVEAU" and "Jean" give "NOUVEAUJE". The password is checked by its length alone, six
    // characters.
    EXPECT_EQ(session.toString(), U("NOUVEAUJE"));
    EXPECT_EQ(passe.toString().size(), 6);
  } else {
    // A null and an empty text both count as no login, since either can be what the edit's dataset
    // writes for an untouched field.
    EXPECT_TRUE(session.isNull() || session.toString().isEmpty());
  }
  EXPECT_EQ(scalar(U("select r.RESPONSABLE from RESPONSABLE r join INDIVIDU i on i.RESPONSABLE = r.ID where i.ID = ?"),
                   {id}).toString(),
            U("NOUVEAU Paul"));
  // Changed later, the login stays as it is.
  exec(U("update INDIVIDU set \"SESSION\" = null, MOT_PASSE = null where ID = ?"), {id});
  // The file is read again after the login was erased in the database. Otherwise the form would
  // still hold the old login, and validating could write it back and hide what is being tested.
  f.AfficherIndividu(id);
  f.NavFrame1ModifierClick();
  f.NavFrame1ValiderClick();
  EXPECT_TRUE(scalar(U("select \"SESSION\" from INDIVIDU where ID = ?"), {id}).isNull());
}

// Automatic logins are tried with a regime that gets one and with one that is left out, then
// switched off with the first regime again. Each negative case differs from the positive one in a
// single value.
INSTANTIATE_TEST_SUITE_P(Cas, FicheLoginTest,
                         ::testing::Values(LoginCase{"auto", 1, Ecole::Regime::Ticket, true},
                                           LoginCase{"excludedRegime", 1, Ecole::Regime::Commensal, false},
                                           LoginCase{"notAuto", 0, Ecole::Regime::Ticket, false}),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace

// ---------------------------------------------------------------- rights

namespace {
// The profile "Vie scolaire" (reading everywhere, no group right) with some
// domains given more, and what its file shows.
struct DroitsCase {
  // One row of the rights table. The three lists hold object names of controls; a control that is
  // in none of them is not checked, so a new control has to be added to be covered.
  const char* name;
  const char* profil;  // SET clause for PROFIL 3; empty: as in the school
  // False switches USE_LOGIN off and skips the identification, to check that an installation
  // without logins leaves everything editable.
  bool logins;
  std::vector<const char*> desactives;  // while editing
  std::vector<const char*> actifs;      // while editing
  std::vector<const char*> caches;      // in both states
  bool modifier;                                  // "Modifier" offered
};

class FicheDroitsTest : public FicheFormTest, public ::testing::WithParamInterface<DroitsCase> {
protected:
  // DMLogin is a global pointer to the object owned by login, so it is cleared before that object
  // is destroyed. The base TearDown comes last and finds no login set.
  void TearDown() override {
    DMLogin = nullptr;
    login.reset();
    FicheFormTest::TearDown();
  }
  std::unique_ptr<TDMLogin> login;
};

TEST_P(FicheDroitsTest, RightsComeBackAtEachChangeOfTheEditState) {
  const DroitsCase& c = GetParam();
  // Tests the first character: an empty clause leaves the school's profile as it is, where running
  // it would give an update statement with nothing after "set".
  if (*c.profil) exec(U("update PROFIL set %1 where ID = 3").arg(U(c.profil)));
  if (!c.logins) exec(U("update PARAMETRES_GENERAUX set USE_LOGIN = 0"));
  // The login object is created in both situations and published through DMLogin; without logins
  // it is simply left unidentified. It must be in place before the file opens, since loading
  // already applies the rights.
  login = std::make_unique<TDMLogin>();
  if (c.logins) login->VerifierLogin(U("cpe"), U("vie.scolaire"));
  DMLogin = login.get();
  TFGestionIndividu& f = ouvrir(Ind::BernardEmma);
  // Finds a control by its object name; the suspension frame is taken from the form's member
  // instead. An unknown name is reported as a failure and gives null, which the callers skip, so
  // one wrong name does not stop the rest of the check.
  const auto controle = [&](const char* nom) -> QWidget* {
    if (QLatin1String(nom) == QLatin1String("FrameSuspension")) return f.FrameSuspension;
    QWidget* w = f.findChild<QWidget*>(U(nom));
    EXPECT_NE(w, nullptr) << nom;
    return w;
  };
  // Twice: the edit state changes four times.
  for (int tour = 0; tour < 2; ++tour) {
    SCOPED_TRACE(tour);
    for (const char* nom : c.caches)
      if (QWidget* w = controle(nom)) EXPECT_TRUE(w->isHidden()) << nom << " browsing";
    // The button is compared with the case in the browsing state of each round. A right lost or
    // gained while going through the edit would show in the second round.
    EXPECT_EQ(!f.NavFrame1->Modifier->isHidden(), c.modifier);
    if (c.logins && !c.modifier) {
      // The hidden button reached anyway (a key, a script): refused, still browsing.
      try {
        f.NavFrame1ModifierClick();
        ADD_FAILURE() << "edit mode entered";
      } catch (const Error& e) {
        EXPECT_EQ(e.message(), U("Votre profil ne permet pas de modifier"));
      }
      ASSERT_TRUE(f.BrowseMode);
      for (const char* nom : c.desactives)
        if (QWidget* w = controle(nom)) EXPECT_FALSE(w->isEnabled()) << nom;
      // A profile that may not edit has no editing state to look at, so the round ends here. There
      // is no "Annuler" to run, because the refusal has left the file browsing.
      continue;
    }
    f.NavFrame1ModifierClick();
    ASSERT_FALSE(f.BrowseMode);
    for (const char* nom : c.desactives)
      if (QWidget* w = controle(nom)) EXPECT_FALSE(w->isEnabled()) << nom;
    for (const char* nom : c.actifs)
      if (QWidget* w = controle(nom)) EXPECT_TRUE(w->isEnabled()) << nom;
    for (const char* nom : c.caches)
      if (QWidget* w = controle(nom)) EXPECT_TRUE(w->isHidden()) << nom << " editing";
    // Going back to browsing closes the round and prepares the next one, which begins with the
    // checks made while browsing.
    f.NavFrame1AnnulerClick();
    ASSERT_TRUE(f.BrowseMode);
  }
}

// Each case opens one domain and checks that the others stay closed. With "badgesOnly" the edit
// mode is offered and BadgeE is enabled while Nom is not, so entering the edit must not by itself
// enable the controls of the other domains.
INSTANTIATE_TEST_SUITE_P(
    Cas, FicheDroitsTest,
    ::testing::Values(
        // Reading only: no editing at all; the controls stay disabled.
        DroitsCase{"readingOnly", "", true,
                   {"Nom", "Prenom", "DBLStatut", "EtablissementLC", "DivisionLC", "DBLookupRegime", "BadgeE",
                    "TabSheetFrais", "Informations", "TabSheetAcces", "FrameSuspension", "FrameResponsable_Legal1",
                    "FrameResponsable_Bourse", "PageForfait", "ButtonReconstatation"},
                   {},
                   {"ButtonEncaissement", "ButtonVirement", "ButtonMouvements", "ButtonRemiseOrdre", "ComboGroupe",
                    "LabelGroupe", "ButtonLoginVRK", "CheckBoxAfficherPass"},
                   false},
        DroitsCase{"fileMayChange", "FICHE_INDIV = 1111, GROUPE = 1", true,
                   {"BadgeE", "DivisionLC", "DBLookupRegime", "ComboGroupe"},
                   {"Nom", "Prenom", "DBLStatut", "Informations", "FrameResponsable_Legal1", "PageForfait",
                    "DBEditSession"},
                   {"ButtonEncaissement", "ButtonRemiseOrdre"},
                   true},
        DroitsCase{"badgesOnly", "BADGES = 101", true,
                   {"Nom", "Prenom", "Informations"},
                   {"BadgeE"},
                   {"ButtonLoginVRK"},
                   true},
        DroitsCase{"divisionAndMoney", "DIVISION = 101, ENCAISSEMENT = 11, RO = 11", true,
                   {"Nom", "DBLookupRegime"},
                   {"DivisionLC"},
                   {},
                   true},
        DroitsCase{"noLogins", "", false,
                   {},
                   {"Nom", "BadgeE", "DivisionLC", "DBLookupRegime", "ComboGroupe", "Informations",
                    "FrameResponsable_Legal1"},
                   {},
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the cases above in which the money buttons are hidden: with the two rights
// given, all four show while browsing.
TEST_F(FicheFormTest, MoneyButtonsStayWhenTheProfileMayCash) {
  exec(U("update PROFIL set ENCAISSEMENT = 11, RO = 11 where ID = 3"));
  auto login = std::make_unique<TDMLogin>();
  login->VerifierLogin(U("cpe"), U("vie.scolaire"));
  DMLogin = login.get();
  TFGestionIndividu& f = ouvrir(Ind::BernardEmma);
  // The buttons are cast to QWidget* so that the braced list has a single element type, which the
  // range loop needs to deduce it.
  for (QWidget* w : {static_cast<QWidget*>(f.ButtonEncaissement), static_cast<QWidget*>(f.ButtonVirement),
                     static_cast<QWidget*>(f.ButtonMouvements), static_cast<QWidget*>(f.ButtonRemiseOrdre)})
    EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
  // The login is a local of this test and dies before the fixture's TearDown. The file is
  // therefore deleted and the pointer cleared here, while the login still exists.
  delete fiche;
  DMLogin = nullptr;
}

// A regime change of the quarter freezes the regime, whatever the edit state.
TEST_F(FicheFormTest, ARegimeChangeOfTheQuarterFreezesTheRegime) {
  // The row is for this very quarter and year: the freeze concerns a change of regime made in the
  // current quarter, and it is the existence of this row that the file looks for.
  exec(U("insert into RECONSTATATION (ID, INDIVIDU, TRIMESTRE, ANNEE) values (500, ?, ?, ?)"),
       {Ind::DupontNathan, Ecole::Trimestre, Ecole::Annee});
  TFGestionIndividu& f = ouvrir(Ind::DupontNathan);
  f.NavFrame1ModifierClick();
  EXPECT_FALSE(f.DBLookupRegime->isEnabled());
  // The division, which this profile-free session may also change, stays enabled. The freeze is
  // limited to the regime and does not come from the edit mode itself.
  EXPECT_TRUE(f.DivisionLC->isEnabled());
  f.NavFrame1AnnulerClick();
  // Moving to another individual has to work out the freeze again. If it were decided once, the
  // first individual's row would keep the regime frozen for the whole list.
  f.AfficherIndividu(Ind::DupontChloe);
  f.NavFrame1ModifierClick();
  EXPECT_TRUE(f.DBLookupRegime->isEnabled()) << "his sister had none";
  f.NavFrame1AnnulerClick();
}
}  // namespace

// ---------------------------------------------------------------- opening

namespace {
// The main window's opener with the file registered; its list refresh counted.
class FicheOuvertureTest : public FicheFormTest {
protected:
  // The class is registered before the main window is asked to open it. The refresh function given
  // to the window counts its calls and then really reloads the lists, so tests can check both how
  // often it ran and what the list then holds.
  void SetUp() override {
    FicheFormTest::SetUp();
    preparer();
    EnregistrerFGestionIndividu();
    ServicesFenetrePrincipale s;
    s.RafraichirIndividus = [this] {
      ++rafraichis;
      RafraichirListesIndividus(cdm2.get(), module.get());
    };
    ContexteMenus c;
    c.ServicesActifs = {1, 2, 5};
    principale = std::make_unique<TFClientMain>(c, tmp.path(), tmp.path(), s);
    // The form's static function captures the bare pointer of the main window. It has to be unset
    // before the window is destroyed, which is why TearDown begins with it.
    TFGestionIndividu::SetRafraichirIndividus([p = principale.get()] { p->RafraichirIndividus(); });
    principale->show();
  }
  // Undoes SetUp in reverse: the static function that refers to the window, then the window with
  // the files it contains, then the registered classes, and last the database and modules of the
  // base fixture.
  void TearDown() override {
    TFGestionIndividu::SetRafraichirIndividus({});
    principale.reset();
    OublierClassesFenetres();
    FicheFormTest::TearDown();
  }
  // Takes the id first and the mode second, while the window's own function takes the mode first.
  // The lambdas given to OuvrirFicheDepuisRecherche are called as (mode, id) and swap the two;
  // both are ints, so the compiler would not notice a mix-up.
  QWidget* ouvrirSur(int id, int mode = 0) {
    return principale->OpenMdiFormOnRecord(U("TFGestionIndividu"), U("Fiches individuelles"), mode, id);
  }
  // Counts the MDI children, which is how the tests tell an existing file brought forward from a
  // second one opened on the same class.
  int fenetres() const { return int(principale->MdiArea()->subWindowList().size()); }

  std::unique_ptr<TFClientMain> principale;
  int rafraichis = 0;
};

TEST_F(FicheOuvertureTest, OpenedOnAnIndividualThenBroughtForwardOnAnother) {
  QWidget* w = ouvrirSur(Ind::BernardEmma);
  TFGestionIndividu* f = FGestionIndividu();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(w, f);
  EXPECT_EQ(f->Fiche()->IdCourant(), Ind::BernardEmma);
  EXPECT_EQ(f->Nom->text(), U("BERNARD"));
  // Opening on another individual must return the same window and move it there. The guardian's
  // name is checked too, since the frames have to follow and not just the record.
  EXPECT_EQ(ouvrirSur(Ind::DupontChloe), f);
  EXPECT_EQ(fenetres(), 1);
  EXPECT_EQ(f->Fiche()->IdCourant(), Ind::DupontChloe);
  EXPECT_EQ(nomResponsable(f->FrameResponsable1), U("DUPONT Marc"));
  // Asked again while editing: the edit goes on, on the same individual.
  f->NavFrame1ModifierClick();
  // The request comes while the file is being edited. It must neither move the file nor end the
  // edit, as that would drop the input without asking.
  ouvrirSur(Ind::MartinLea);
  EXPECT_EQ(f->Fiche()->IdCourant(), Ind::DupontChloe);
  f->NavFrame1AnnulerClick();
}

TEST_F(FicheOuvertureTest, TheListsAreRefreshedAfterAChangeNotAfterAnEditGivenUp) {
  ouvrirSur(Ind::MartinLea);
  TFGestionIndividu* f = FGestionIndividu();
  ASSERT_NE(f, nullptr);
  f->NavFrame1ModifierClick();
  f->NavFrame1AnnulerClick();
  // An edit that was given up changed nothing in the database, so the lists need not be read
  // again; the counter is still 0.
  EXPECT_EQ(rafraichis, 0);
  f->NavFrame1ModifierClick();
  f->Fiche()->Individu().FieldByName(U("PRENOM")).SetAsString(U("Léa-Rose"));
  f->NavFrame1ValiderClick();
  // One validation, one refresh. The list is then read through Locate and not through the file, to
  // show that the new first name has reached the shared list.
  EXPECT_EQ(rafraichis, 1);
  ASSERT_TRUE(module->ListIndividuCDS.Locate(U("ID"), Ind::MartinLea));
  EXPECT_EQ(module->ListIndividuCDS.FieldByName(U("PRENOM")).AsString(), U("Léa-Rose")) << "the list reads it again";
  f->NavFrame1AjouterClick();
  const int id = f->Fiche()->JustCreatedId;
  f->NavFrame1AnnulerClick();
  // Giving up a new record does refresh, unlike giving up a modification: a row was inserted and
  // deleted again. The counter goes from 1 to 2 over "Ajouter" and "Annuler" together, and the
  // list must not keep the deleted id.
  EXPECT_EQ(rafraichis, 2);
  EXPECT_FALSE(module->ListIndividuCDS.Locate(U("ID"), id));
  // After the new record is given up the file returns to the individual it showed before
  // "Ajouter".
  EXPECT_EQ(f->Fiche()->IdCourant(), Ind::MartinLea);
}

// A search in file mode with a division filter: the file opens on the
// chosen individual with the filter's lines, and a new record takes it.
TEST_F(FicheOuvertureTest, FromASearchInFileModeWithItsDivisionFilter) {
  RechercheIndividu r(GenreRecherche::Recherche);
  r.ModeFiche = true;
  r.SetListe(&module->ListIndividuCDS);
  // The filter text is what restricts the list, while ChoixFiltres below carries the same division
  // as a label and an id for the file. The two have to agree, or the file would announce a
  // division that the list does not hold.
  r.AppliquerFiltre({U("division=3"), {}, {}, {}});
  // The search's choice is the current row of the shared list, so the list is placed on the
  // individual before Valider and OuvrirFicheDepuisRecherche read it.
  ASSERT_TRUE(module->ListIndividuCDS.Locate(U("ID"), Ind::BernardEmma));
  ChoixFiltres choix;
  choix.division = {U("TERM C"), Ecole::Division::TermC};
  ASSERT_EQ(r.Valider(choix), RechercheIndividu::Validation::Acceptee);
  const auto ouvrir = [this](int mode, int id) { return ouvrirSur(id, mode); };
  TFGestionIndividu* f = OuvrirFicheDepuisRecherche(r, ouvrir);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Fiche()->IdCourant(), Ind::BernardEmma);
  EXPECT_TRUE(f->PanelFiltres->isVisible());
  EXPECT_EQ(f->LabelFiltres->text(), U("Division : TERM C"));
  EXPECT_EQ(f->Fiche()->PendingFilter.Division, Ecole::Division::TermC);
  SaveScreenshot(*f, U("individuals_fiche_filtre_recherche.png"));
  // The file already open: brought to the search's next choice, with its filters again.
  ASSERT_TRUE(module->ListIndividuCDS.Locate(U("ID"), Ind::DupontNathan));
  // The same search object is used again after the list was moved. The file must be reused and
  // moved to the new row, and the window count stays at 1.
  EXPECT_EQ(OuvrirFicheDepuisRecherche(r, ouvrir), f);
  EXPECT_EQ(f->Fiche()->IdCourant(), Ind::DupontNathan);
  EXPECT_EQ(fenetres(), 1);
  // "-": the list is whole again and the filter forgotten.
  f->BtnCancelFiltres->click();
  // The filter set by the search is on the shared list, so the file's button has to remove it
  // there as well as clear its own panel and PendingFilter.
  EXPECT_FALSE(module->ListIndividuCDS.Filtered());
  EXPECT_FALSE(f->PanelFiltres->isVisible());
  EXPECT_TRUE(f->Fiche()->PendingFilter.Vide());
}

// The file's "Recherche" by name sorts the central list on the name column;
// the list is read again after "Valider" and keeps that order, on the
// individual, with nothing else said.
TEST_F(FicheOuvertureTest, ValidatingAfterANameSearchKeepsTheListSortedByName) {
  ouvrirSur(Ind::MartinLea);
  TFGestionIndividu* f = FGestionIndividu();
  ASSERT_NE(f, nullptr);
  DataSet& liste = module->ListIndividuCDS;
  // The search dialog is modal: the click that opens it does not return until it is closed. What
  // to do in it must therefore be queued before the click, and pending() back at 0 afterwards
  // proves that the dialog really opened.
  ModalScript script;
  script.then("TFRecherche", [](QWidget* w) {
    auto* r = static_cast<TFRecherche*>(w);
    QTest::keyClicks(r->EditNom, U("dubois"));
    r->BtnValider->click();
  });
  f->NavFrame1->Recherche->click();
  ASSERT_EQ(script.pending(), 0);
  ASSERT_EQ(f->Fiche()->IdCourant(), Ind::DuboisGabriel);
  // Walks the whole list to note its order, then puts it back on the individual. Without that
  // Locate the shared list would stay past its last row and the file's next actions would start
  // from a wrong current row.
  const auto ordre = [&liste] {
    QList<int> ids;
    for (liste.First(); !liste.Eof(); liste.Next()) ids << liste.FieldByName(U("ID")).AsInteger();
    liste.Locate(U("ID"), Ind::DuboisGabriel);
    return ids;
  };
  const QList<int> parNom = ordre();
  ui.shown.clear();
  f->NavFrame1->Modifier->click();
  ASSERT_FALSE(f->BrowseMode);
  f->Prenom->setFocus();
  // The cursor goes to the end before typing, because setFocus() alone does not say where the text
  // would go in. "Gabriel" then becomes "Gabriele", a change that leaves the row at the same place
  // in the order by name.
  QTest::keyClick(f->Prenom, Qt::Key_End);
  QTest::keyClicks(f->Prenom, U("e"));
  f->NavFrame1->Valider->click();
  EXPECT_EQ(ui.texts(), QStringList()) << "nothing to say after a plain change";
  EXPECT_TRUE(f->BrowseMode);
  EXPECT_EQ(rafraichis, 1);
  EXPECT_EQ(scalar(U("select PRENOM from INDIVIDU where ID = ?"), {Ind::DuboisGabriel}).toString(), U("Gabriele"));
  ASSERT_TRUE(liste.Active()) << "the list read again";
  // Read before ordre() is called again, since that function moves the list. The row on which the
  // refresh itself left the list is what counts here.
  EXPECT_EQ(liste.FieldByName(U("ID")).AsInteger(), Ind::DuboisGabriel);
  EXPECT_EQ(liste.FieldByName(U("NomPrenom")).AsString(), U("DUBOIS Gabriele"));
  EXPECT_EQ(f->NavFrame1->DBLookupComboBox1->KeyValue().toInt(), Ind::DuboisGabriel);
  // The reload goes back through the database, so the column sort has to be applied again. The
  // same ids in the same order show that it was kept.
  EXPECT_EQ(ordre(), parNom);
  SaveScreenshot(*f, U("individuals_fiche_valider_apres_recherche.png"));
}

// "Ajouter" in the search: the file opens to add, with the filter's division.
TEST_F(FicheOuvertureTest, FromASearchAskingForANewFile) {
  RechercheIndividu r(GenreRecherche::Recherche);
  r.ModeFiche = true;
  r.SetListe(&module->ListIndividuCDS);
  r.AppliquerFiltre({U("division=2"), {}, {}, {}});
  ChoixFiltres choix;
  choix.division = {U("1ERE B"), Ecole::Division::PremiereB};
  ASSERT_EQ(r.Valider(choix), RechercheIndividu::Validation::Acceptee);
  r.Ajouter();
  TFGestionIndividu* f = OuvrirFicheDepuisRecherche(r, [this](int mode, int id) { return ouvrirSur(id, mode); });
  ASSERT_NE(f, nullptr);
  // The new record is not started inside the opening call but later, from the event loop, so the
  // test waits up to two seconds for the edit state instead of checking it at once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !f->BrowseMode; }, 2000));
  EXPECT_EQ(f->NavFrame1->Etat, 1);
  EXPECT_EQ(f->Fiche()->Individu().FieldByName(U("DIVISION")).AsInteger(), Ecole::Division::PremiereB);
  EXPECT_EQ(f->Fiche()->Individu().FieldByName(U("STATUT")).AsInteger(), 1);
  f->NavFrame1AnnulerClick();
}
}  // namespace

namespace {
// Ticking "Prélèvement": the kind group follows; the ticket takes the
// default kind, the forfait without a kind says to choose one.
TEST_F(FicheFormTest, DebitBoxesWhileEditing) {
  // Both wallets start without direct debit and without a kind. Each tick below thus begins from
  // the same state, and any kind that appears was set by the form.
  exec(U("update PORTE_MONNAIE set PRELEVEMENT = 0, PRELEV_MT_FIXE = null where ID in (?, ?)"),
       {Ecole::Soldes::ForfaitLambert, Ecole::Soldes::TicketLambert});
  TFGestionIndividu& f = ouvrir(Ecole::Soldes::LambertRose);
  f.NavFrame1ModifierClick();
  ASSERT_FALSE(f.BrowseMode);
  f.InformationTPC->setCurrentWidget(f.Situation);
  f.PorteMonnaieTPC->setCurrentWidget(f.PageForfait);
  // The kind means nothing while the box is not ticked, so its group is disabled until then.
  EXPECT_FALSE(f.DBRadioGroupPrelevForfait->isEnabled());
  ui.shown.clear();
  f.DBCheckBoxPrelevForfait->click();
  EXPECT_TRUE(f.DBRadioGroupPrelevForfait->isEnabled());
  EXPECT_EQ(ui.lastText(), U("Veuillez choisir entre \"Prélèvement montant fixe\" et \"Prélèvement solde\""));
  f.PorteMonnaieTPC->setCurrentWidget(f.PageTicket);
  ui.shown.clear();
  f.CheckPrelevTicket->click();
  EXPECT_TRUE(f.DBRadioGroupPrelevTicket->isEnabled());
  EXPECT_EQ(f.DBRadioGroupPrelevTicket->ItemIndex(), 0) << "\"Consommés\", the default kind";
  // The ticket wallet has a default kind, so ticking it needs no question, while the forfait above
  // had none and raised the message.
  EXPECT_TRUE(ui.shown.isEmpty());
  f.CheckPrelevTicket->click();
  EXPECT_FALSE(f.DBRadioGroupPrelevTicket->isEnabled());
  // The forfait unticked again: a click on its kinds says why they wait.
  f.PorteMonnaieTPC->setCurrentWidget(f.PageForfait);
  f.DBCheckBoxPrelevForfait->click();
  ASSERT_FALSE(f.DBRadioGroupPrelevForfait->isEnabled());
  ui.shown.clear();
  // A disabled group does not act on a click by itself in Qt, so the message shows that the form
  // catches the click on its way. The position is inside the group, over its choices.
  QTest::mouseClick(f.DBRadioGroupPrelevForfait, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(ui.texts(), QStringList{U("Vous devez valider la création de l'individu pour modifier cette propriété")});
  f.NavFrame1AnnulerClick();
  ui.shown.clear();
  QTest::mouseClick(f.DBRadioGroupPrelevForfait, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(ui.shown.isEmpty()) << "browsing: nothing";
}
}  // namespace

namespace {
// The monthly quotient adds "QF mois" after the other pages; its frame
// follows the individual, its tab waits for a bracket panel.
TEST_F(FicheFormTest, MonthlyQuotientPage) {
  exec(U("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL_MOIS = 1"));
  // The family-quotient parameters are kept in a shared object. It is built again after the update
  // so that the file opens with the monthly quotient, and released at the end so that the setting
  // does not reach other tests.
  TQuotientfamilialParams::Recreer(nullptr, nullptr);
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  ASSERT_NE(f.PageQFMois, nullptr);
  // The page is added at run time and has to come last, so the indexes of the other pages do not
  // move. It exists and follows the individual even while its tab is hidden.
  EXPECT_EQ(f.InformationTPC->indexOf(f.PageQFMois), f.InformationTPC->count() - 1);
  EXPECT_EQ(f.InformationTPC->tabText(f.InformationTPC->count() - 1), U("QF mois"));
  EXPECT_FALSE(f.InformationTPC->isTabVisible(f.InformationTPC->count() - 1));
  EXPECT_EQ(f.MonthlyQuotientFrame->Individu(), Ind::MartinLea);
  EXPECT_TRUE(f.MonthlyQuotientFrame->QFMoisIndivCDS.Active());
  TQuotientfamilialParams::Liberer();
}
}  // namespace

namespace {
// Options/utiliserClavierVirtuel: the keyboard comes with the edit entered
// and goes with the file.
TEST_F(FicheFormTest, OnScreenKeyboardForTheEditEntered) {
  ini->utiliserClavierVirtuel = true;
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  f.activateWindow();
  f.NavFrame1ModifierClick();
  f.Prenom->setFocus();
  // The keyboard appears in answer to the focus change and through the event loop, hence the
  // events processed here and the wait of up to two seconds that follows.
  QApplication::processEvents();
  ASSERT_TRUE(QTest::qWaitFor([] { return TFormClavierVirtuel::Instance() != nullptr; }, 2000));
  EXPECT_TRUE(TFormClavierVirtuel::Instance()->isVisible());
  f.NavFrame1AnnulerClick();
  // The file is deleted here and not in TearDown so that the keyboard's disappearance can be
  // checked. Instance() must be null afterwards and not point at a destroyed window.
  delete fiche;
  EXPECT_EQ(TFormClavierVirtuel::Instance(), nullptr);
}
}  // namespace

namespace {
// MODULE_OPTIONS.REGIMEDIVISIONSURBANDEAU = 1: division and regime on the banner.
TEST_F(FicheFormTest, DivisionAndRegimeOnTheBanner) {
  exec(U("update MODULE_OPTIONS set REGIMEDIVISIONSURBANDEAU = 1"));
  // The option alone: the school's temporary badges move the first name aside (their own test).
  exec(U("update PARAM_APPLI set BADGE_TEMPO_ACTIF = 0"));
  TFGestionIndividu& f = ouvrir(Ind::BernardEmma);
  QApplication::processEvents();
  // With the option on, the banner needs a second line. The first line is at y 4 and 22 high, so a
  // gap of 4 puts the second at 30, shared by Prenom and EditRegime2. The navigator's 72 is
  // likewise followed by the identity panel at 74.
  EXPECT_EQ(f.NavFrame1->height(), 72);
  EXPECT_EQ(f.PanelFiltres->height(), 38);
  EXPECT_EQ(f.IdentitePanel->y(), 74);
  EXPECT_EQ(f.IdentitePanel->height(), 60);
  EXPECT_EQ(f.LabelPrenom->pos(), QPoint(121, 34));
  EXPECT_EQ(f.Prenom->y(), 30);
  EXPECT_EQ(f.Prenom->x(), f.Nom->x()) << "under the name";
  EXPECT_EQ(f.EditDivision2->geometry(), QRect(530, 4, 173, 22));
  EXPECT_EQ(f.EditRegime2->geometry(), QRect(530, 30, 173, 22));
  EXPECT_EQ(f.LabelDivision2->x(), 480);
  EXPECT_TRUE(f.EditDivision2->isVisible());
  EXPECT_EQ(f.EditDivision2->text(), U("TERM C"));
  EXPECT_EQ(f.EditRegime2->text(), U("INTERNE"));
  RenderScreenshot(f, U("individuals_fiche_bandeau.png"));
}
}  // namespace

namespace {
// A keyboard-wedge reader typing a badge into the main window opens the
// file on its individual; typed again, the open file moves to the next one.
TEST_F(FicheOuvertureTest, TwelveDigitsTypedInTheMainWindow) {
  // The present value is kept so that it can be put back at the end. isNull() there tells a
  // variable that was not set from one set to an empty text; the first has to be unset again and
  // not set to nothing.
  const QByteArray ancienTmp = qgetenv("TMPDIR");
  // The directory has to exist before TEntreesExterieures is created, because its message endpoint
  // is made under TMPDIR at that moment.
  QDir(tmp.path()).mkpath(U("sockets"));
  qputenv("TMPDIR", QFile::encodeName(tmp.path() + U("/sockets")));  // the window's message endpoint
  SourcesEntrees sources;
  sources.ListeIndividus = &module->ListIndividuCDS;
  sources.Select = &module->SelectCDS;
  sources.Finances = &cdm2->FinancesCDS;
  sources.Connexion = GetGlobalConnectionObject();
  // Built on a reference to the main window, and deleted at the end of the test, before TearDown
  // destroys that window.
  auto* entrees = new TEntreesExterieures(*principale, sources);
  principale->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(principale.get()));
  // The target is looked up again for each key, as the focus may move between two digits. A real
  // reader's keys also go to whatever has the focus at that moment.
  const auto taper = [this](const QString& texte) {
    for (QChar c : texte) {
      QWidget* cible = QApplication::focusWidget() ? QApplication::focusWidget() : principale.get();
      QTest::keyClick(cible, c.toLatin1());
    }
  };
  taper(U("000000010030"));
  TFGestionIndividu* f = FGestionIndividu();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Fiche()->IdCourant(), Ind::DupontChloe);
  EXPECT_EQ(fenetres(), 1);
  // The file now has the focus and reads digits too. If both it and the main window took each key,
  // the buffer would hold digits twice and the badge found would be wrong; the same window count
  // shows that no second file was opened.
  taper(U("000000010010"));
  EXPECT_EQ(f->Fiche()->IdCourant(), Ind::MartinLea) << "read by the file itself, once per key";
  EXPECT_TRUE(f->TypedBadge.Texte.isEmpty());
  EXPECT_EQ(fenetres(), 1);
  delete entrees;
  if (ancienTmp.isNull()) qunsetenv("TMPDIR");
  else qputenv("TMPDIR", ancienTmp);
}
}  // namespace

namespace {
// Hand readers in use: the image shows for a badge enrolled on them.
TEST_F(FicheFormTest, HandReaderImageForAnEnrolledBadge) {
  exec(U("update PARAMETRES_GENERAUX set NOT_USE_HANDKEY = 0"));  // 1003 is enrolled in the school
  TFGestionIndividu& f = ouvrir(Ind::DupontChloe);
  EXPECT_TRUE(f.HandKeyActif);
  EXPECT_FALSE(f.ImageHK->isHidden());
  // Moving to an individual whose badge is not enrolled must hide the image again, so it is worked
  // out at each load.
  f.AfficherIndividu(Ind::MartinLea);
  EXPECT_TRUE(f.ImageHK->isHidden());
}

// With neither the hand readers nor the biometric users in use, the image stays hidden and has no
// action either, so no menu appears on it.
TEST_F(FicheFormTest, NoHandReaderNoImage) {
  TFGestionIndividu& f = ouvrir(Ind::DupontChloe);
  EXPECT_FALSE(f.HandKeyActif);
  EXPECT_FALSE(f.MorphoActif);
  EXPECT_TRUE(f.ImageHK->isHidden());
  EXPECT_TRUE(f.ImageHK->actions().isEmpty()) << "no biometric users: no reload offered";
}

// The biometric terminals' users table in use: the image shows for a badge
// among its users, and its pop-up menu reloads them.
TEST_F(FicheFormTest, BiometricUsersImageAndItsReloadMenu) {
  // The existence of the MORPHO_USERS table is what makes the file treat the biometric users as in
  // use. Its one row holds a badge that differs from the individual's, so the image starts hidden
  // although the feature is active.
  exec(U("create table MORPHO_USERS (ID integer, BADGE bigint)"));
  exec(U("insert into MORPHO_USERS (ID, BADGE) values (1, 999999)"));
  // BADGE is a bigint in the users table, so the number is read as 64 bits. A null would give 0,
  // which the assertion below refuses, since the later insert needs a real badge.
  const qint64 badge = scalar(U("select BADGE from INDIVIDU where ID = ?"), {Ind::DupontChloe}).toLongLong();
  ASSERT_GT(badge, 0);
  TFGestionIndividu& f = ouvrir(Ind::DupontChloe);
  EXPECT_TRUE(f.MorphoActif);
  ASSERT_EQ(f.ImageHK->actions().size(), 1);
  QAction* recharger = f.ImageHK->actions().first();
  EXPECT_EQ(recharger->text(), U("Recharger les enrôlements"));
  EXPECT_EQ(f.ImageHK->contextMenuPolicy(), Qt::ActionsContextMenu);
  EXPECT_TRUE(f.ImageHK->isHidden()) << "her badge is not among the users";
  // Enrolled meanwhile on a terminal: the users read are those of the last reload.
  exec(U("insert into MORPHO_USERS (ID, BADGE) values (2, ?)"), {badge});
  // Showing the individual again does not read the users table again; the new row stays unknown to
  // the file until the reload action runs.
  f.AfficherIndividu(Ind::DupontChloe);
  EXPECT_TRUE(f.ImageHK->isHidden());
  // The action reads the users again and refreshes the image for the individual shown, with no
  // need to load him once more.
  recharger->trigger();
  EXPECT_FALSE(f.ImageHK->isHidden()) << "reloaded: her badge is enrolled";
  f.AfficherIndividu(Ind::MartinLea);
  EXPECT_TRUE(f.ImageHK->isHidden());
}
}  // namespace

namespace {
// Activated again (back from a receipt, say): the regimes' window closes,
// the file returns to the individual it was left from.
TEST_F(FicheOuvertureTest, ActivatedAgainClosesTheRegimesAndReturnsToTheIndividualLeft) {
  ouvrirSur(Ind::BernardEmma);
  TFGestionIndividu* f = FGestionIndividu();
  ASSERT_NE(f, nullptr);
  // ReturnToId holds the individual to show at the file's next activation. Setting it does nothing
  // by itself, as the "not yet" check below confirms.
  f->ReturnToId = Ind::DupontChloe;
  principale->OpenMdiForm(U("TFGestionRegime"), U("Régimes"));
  ASSERT_EQ(fenetres(), 2);
  EXPECT_EQ(f->Fiche()->IdCourant(), Ind::BernardEmma) << "not yet";
  // The regimes' window was opened last and is the active one, so this really activates the file.
  // Activating a window that is already active would raise no event.
  principale->MdiArea()->setActiveSubWindow(f->CadreMdi());
  EXPECT_EQ(f->Fiche()->IdCourant(), Ind::DupontChloe);
  // The id is used once and reset to 0. Were it kept, each later activation would pull the file
  // back to this individual.
  EXPECT_EQ(f->ReturnToId, 0);
  // The window is closed through the event loop and not at once, hence the wait until a single
  // window is left.
  EXPECT_TRUE(QTest::qWaitFor([this] { return fenetres() == 1; }, 2000)) << "the regimes' window closed";
}
// The overdrafts (both wallets) go back as they were whatever their size
// and the locale that shows them with group separators.
TEST_F(FicheFormTest, ValidatingKeepsTheOverdraftInEitherLocale) {
  exec(U("update PARAM_APPLI set GESTION_DECOUVERT = 1"));
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  ASSERT_TRUE(f.Fiche()->GestionDecouvert);
  // One wallet and the edit that shows it. The wallet's id is fixed while the individual varies,
  // so the row updated in SQL is the one the file displays after AfficherIndividu.
  struct Porte {
    int individu;
    int id;  // this quarter's wallet: MARTIN Léa's forfait, DUPONT Chloé's ticket
    TDBEdit* edit;
  };
  const Porte portes[] = {{Ind::MartinLea, 2, f.EditDecouvertForfait}, {Ind::DupontChloe, 4, f.EditDecouvertTicket}};
  // The first amount needs no group separator and the second is the first that does; 12345.67 has
  // two digits before it. Each is paired with its value in cents, 12345.67 giving 1234567, so the
  // comparison is made on integers.
  const std::pair<const char*, qint64> montants[] = {
      {"999.99", 99999}, {"1000.00", 100000}, {"1500.00", 150000}, {"12345.67", 1234567}};
  for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::French, QLocale::France)}) {
    // The locale is in force for the amounts of this turn and is put back at the end of the block,
    // before the other locale is tried.
    LocaleScope scope(locale);
    for (const auto& [montant, centimes] : montants)
      for (const Porte& p : portes) {
        SCOPED_TRACE((locale.name() + U(" ") + U(montant) + U(" wallet ") + QString::number(p.id)).toStdString());
        exec(U("update PORTE_MONNAIE set DECOUVERT = %1 where ID = %2").arg(U(montant)).arg(p.id));
        // The amount was written straight to the database, so the file is loaded again to show it
        // in the current locale before the edit starts.
        f.AfficherIndividu(p.individu);
        ASSERT_EQ(f.Fiche()->IdCourant(), p.individu);
        QTest::mouseClick(f.NavFrame1->Modifier, Qt::LeftButton);
        ASSERT_FALSE(f.BrowseMode);
        // Nothing is typed between the two clicks. Validating still reads the amounts back from
        // the edits' text, so a separator that the reading does not accept would change the stored
        // value or stop the validation.
        QTest::mouseClick(f.NavFrame1->Valider, Qt::LeftButton);
        ASSERT_TRUE(f.BrowseMode) << ui.lastText().toStdString();
        EXPECT_EQ(scalar(U("select cast(DECOUVERT * 100 as bigint) from PORTE_MONNAIE where ID = ?"), {p.id}).toLongLong(),
                  centimes)
            << "shown as " << p.edit->text().toStdString();
      }
  }
}

// An overdraft typed that no amount reads stops the validation on its edit; nothing is written.
TEST_F(FicheFormTest, AnUnreadableOverdraftStopsTheValidation) {
  exec(U("update PARAM_APPLI set GESTION_DECOUVERT = 1"));
  // A known amount is stored first, so the last check can show that the refused validation left it
  // alone: 25 is read back as 2500 cents.
  exec(U("update PORTE_MONNAIE set DECOUVERT = 25 where ID = 2"));
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  f.activateWindow();
  QTest::mouseClick(f.NavFrame1->Modifier, Qt::LeftButton);
  f.InformationTPC->setCurrentWidget(f.Situation);
  f.PorteMonnaieTPC->setCurrentWidget(f.PageForfait);
  f.EditDecouvertForfait->setFocus();
  f.EditDecouvertForfait->selectAll();
  // The third character typed after the space is the letter O and not a zero, so the text looks
  // like an amount but cannot be read as one. The message has to quote it exactly as typed.
  QTest::keyClicks(f.EditDecouvertForfait, U("1 5O0"));
  ui.answers = {MsgButton::OK};
  QTest::mouseClick(f.NavFrame1->Valider, Qt::LeftButton);
  EXPECT_FALSE(f.BrowseMode);
  EXPECT_EQ(ui.lastText(), U("Montant invalide : 1 5O0"));
  EXPECT_EQ(scalar(U("select cast(DECOUVERT * 100 as bigint) from PORTE_MONNAIE where ID = 2")).toLongLong(), 2500);
  QTest::mouseClick(f.NavFrame1->Annuler, Qt::LeftButton);
}

// GIRARD Lina, being edited, takes DUPONT Chloé's badge 1003 (typed in the
// badge edit, "oui" to the question); what follows decides whether Chloé
// loses it at "Valider".
TEST_F(FicheFormTest, AnotherIndividualLosesHisBadgeOnlyWhenTheRecordStillHoldsIt) {
  TFGestionIndividu& f = ouvrir(Ind::GirardLina);
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  // The free number is worked out with the file's own reading of a twelve-digit text, so the
  // expected value follows the same rule as the typed one. The two checks below make sure it is a
  // real number and that nobody holds it.
  const qint64 libre = f.Fiche()->ParseBadgeText(U("000004242420"));
  ASSERT_GT(libre, 0);
  ASSERT_EQ(scalar(U("select count(*) from INDIVIDU where BADGE = ?"), {libre}).toInt(), 0);
  // Empties the badge edit before typing, so each call is a complete new entry and not an addition
  // to the number already there.
  const auto taper = [&f](const QString& texte) {
    f.BadgeE->setFocus();
    f.BadgeE->selectAll();
    QTest::keyClick(f.BadgeE, Qt::Key_Delete);
    QTest::keyClicks(f.BadgeE, texte);
  };
  // ensuite is what is typed after the other individual's badge was taken; when empty, that badge
  // is kept. badgeLina is the number expected on the edited record, and chloeLeGarde says whether
  // the first holder still has hers.
  struct Cas {
    const char* nom;
    QString ensuite;  // typed in the badge edit after taking Chloé's
    qint64 badgeLina;
    bool chloeLeGarde;
  };
  const Cas cas[] = {{"validated as taken", QString(), 1003, false},
                     {"a free badge given after", U("000004242420"), libre, true},
                     {"a number typed after", U("4343"), 4343, true}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // Lina's first: the database refuses a badge number held twice.
    exec(U("update INDIVIDU set BADGE = null where ID = ?"), {Ind::GirardLina});
    exec(U("update INDIVIDU set BADGE = 1003 where ID = ?"), {Ind::DupontChloe});
    // The two updates bypassed the file, so it is loaded again; otherwise it would still hold the
    // badge left by the previous case.
    f.AfficherIndividu(Ind::GirardLina);
    QTest::mouseClick(f.NavFrame1->Modifier, Qt::LeftButton);
    ASSERT_FALSE(f.BrowseMode);
    ui.shown.clear();
    // The answer is queued for the question raised while the badge is typed. Saying yes does not
    // take the badge away yet: the removal waits for the validation.
    ui.answers = {MsgButton::Oui};
    taper(U("000000010030"));
    EXPECT_EQ(ui.lastText(), U("Un autre individu (DUPONT Chloé )  a déjà le badge 1003, Souhaitez-vous lui enlever ?"));
    // Typing another number after the yes makes the removal pointless. In those cases the record
    // no longer holds 1003 at "Valider", so the first holder must keep it.
    if (!c.ensuite.isEmpty()) taper(c.ensuite);
    QTest::mouseClick(f.NavFrame1->Valider, Qt::LeftButton);
    // Both individuals are written by this one click. If the removal is due it has to come before
    // the new holder is written, since the database refuses a number held twice.
    ASSERT_TRUE(f.BrowseMode) << ui.lastText().toStdString();
    EXPECT_EQ(scalar(U("select BADGE from INDIVIDU where ID = ?"), {Ind::GirardLina}).toLongLong(), c.badgeLina);
    const QVariant chloe = scalar(U("select BADGE from INDIVIDU where ID = ?"), {Ind::DupontChloe});
    if (c.chloeLeGarde) EXPECT_EQ(chloe.toLongLong(), 1003);
    else EXPECT_TRUE(chloe.isNull());
  }
}

// A division chosen in the file takes its establishment (the school has a
// lycée and a collège) and gives the status; its balances, access plan and
// products follow it.
TEST_F(FicheFormTest, ChoosingADivisionTakesItsEstablishmentAndStatus) {
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  // The premise of the test: with a single establishment, a division could not bring a different
  // one and the checks below would pass for no reason.
  ASSERT_EQ(scalar(U("select count(*) from ETABLISSEMENT")).toInt(), 2);
  struct Cas {
    const char* nom;
    bool nouveau;  // "Ajouter" and a name typed, else "Modifier" on MARTIN Léa
    int division;  // 0: "<Aucune>"
    int statut, etablissement;
  };
  // The cases build on each other for the same individual: the first leaves her without a division
  // in the lycée, the second then moves her to the collège. The third creates another record, so
  // its status and establishment come from the division alone.
  const Cas cas[] = {
      {"no division any more keeps her status and establishment", false, 0, 1, Ecole::Etablissement::Lycee},
      {"a collège division", false, Ecole::Division::TroisiemeDeux, 1, Ecole::Etablissement::College},
      {"a new pupil of the collège", true, Ecole::Division::SixiemeUn, 1, Ecole::Etablissement::College}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // Each case starts from the same individual, since the third one leaves the file on a record
    // it has created.
    f.AfficherIndividu(Ind::MartinLea);
    if (c.nouveau) {
      QTest::mouseClick(f.NavFrame1->Ajouter, Qt::LeftButton);
      f.Nom->setFocus();
      QTest::keyClicks(f.Nom, U("NOUVELLE"));
    } else {
      QTest::mouseClick(f.NavFrame1->Modifier, Qt::LeftButton);
    }
    ASSERT_FALSE(f.BrowseMode);
    // Read after the edit has started: on a new record it is the id of the row just inserted, and
    // it is used to read the result from the database after the validation.
    const int id = f.Fiche()->IdCourant();
    // Index 0 is the "<Aucune>" entry, so a division of 0 is mapped to it directly. The others are
    // found by their id, and -1 for an id that is not in the combo is refused by the assertion
    // below.
    const int index = c.division ? f.DivisionLC->findData(c.division) : 0;
    ASSERT_GE(index, 0);
    f.DivisionLC->setCurrentIndex(index);
    // Emitted by hand because setCurrentIndex() does not raise activated(), and the establishment,
    // the plan and the products are updated by the handler of that signal.
    emit f.DivisionLC->activated(index);
    EXPECT_EQ(liensDuFrame(f, OrigineLienFrais::Division),
              liensEnBase(U("select ID from FRAIS_LIEN where REGROUPEMENT = 2 and VALEUR = :V order by ID"), c.division))
        << "the products frame shows the new division's products";
    EXPECT_EQ(f.PlanningAcces->Model().Division, c.division ? QString::number(c.division) : QString())
        << "the plan's division; empty when she has none";
    // Checked before the validation: the establishment changes on screen as soon as the division
    // is chosen, and the stored value is compared separately afterwards.
    EXPECT_EQ(f.EtablissementLC->currentData().toInt(), c.etablissement);
    QTest::mouseClick(f.NavFrame1->Valider, Qt::LeftButton);
    ASSERT_TRUE(f.BrowseMode) << ui.lastText().toStdString();
    // A record without a division holds a null, which coalesce turns into 0, the value that the
    // cases use for no division.
    EXPECT_EQ(scalar(U("select coalesce(DIVISION, 0) from INDIVIDU where ID = ?"), {id}).toInt(), c.division);
    EXPECT_EQ(scalar(U("select STATUT from INDIVIDU where ID = ?"), {id}).toInt(), c.statut);
    EXPECT_EQ(scalar(U("select ETABLISSEMENT from INDIVIDU where ID = ?"), {id}).toInt(), c.etablissement);
  }
}

// A regime changed from the keyboard while editing: the access plan and the
// products frame take it, as the balances do.
TEST_F(FicheFormTest, ARegimeChangedWhileEditingReachesThePlanAndTheProducts) {
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  f.activateWindow();
  QTest::mouseClick(f.NavFrame1->Modifier, Qt::LeftButton);
  ASSERT_TRUE(f.DBLookupRegime->isEnabled());
  f.DBLookupRegime->setFocus();
  // One key press moves to the next regime in the combo, whichever it is. The test reads the
  // resulting id instead of assuming it, and then checks that it differs from Forfait4, the regime
  // she had.
  QTest::keyClick(f.DBLookupRegime, Qt::Key_Down);
  const int regime = f.Fiche()->Individu().FieldByName(U("REGIME")).AsInteger();
  ASSERT_NE(regime, Ecole::Regime::Forfait4);
  EXPECT_EQ(liensDuFrame(f, OrigineLienFrais::Regime),
            liensEnBase(U("select ID from FRAIS_LIEN where REGROUPEMENT = 3 and VALEUR = :V order by ID"), regime));
  // The products linked by the division must survive the reload of those linked by the regime, so
  // both origins are compared after the change.
  EXPECT_EQ(liensDuFrame(f, OrigineLienFrais::Division),
            liensEnBase(U("select ID from FRAIS_LIEN where REGROUPEMENT = 2 and VALEUR = :V order by ID"),
                        Ecole::Division::SecondeA))
      << "her division's products stay";
  const TPlanningAccesModel& plan = f.PlanningAcces->Model();
  // The four ids are compared as one list, so a failure prints them all together and shows at a
  // glance whether two were swapped.
  EXPECT_EQ((QStringList{plan.Individu, plan.Regime, plan.Division, plan.Groupe}),
            (QStringList{QString::number(Ind::MartinLea), QString::number(regime),
                         QString::number(Ecole::Division::SecondeA), QString()}))
      << "ids as texts, no group: empty";
  EXPECT_TRUE(plan.IsIndividu);
  QTest::mouseClick(f.NavFrame1->Annuler, Qt::LeftButton);
}

// The file's access plan is looked at while the file is viewed (its normal
// state): service, prestation, "Cumul seul", the bars and the buttons answer;
// only the writes wait for the modification mode.
TEST_F(FicheFormTest, TheAccessPlanIsUsableWhileTheFileIsViewedAndOnlyWritesWait) {
  SkinProgramme skin;  // the pictures show the file as the user sees it
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  f.InformationTPC->setCurrentWidget(f.TabSheetAcces);
  TFPlanningAccesIndividu& plan = *f.PlanningAcces;
  // The same checks are run three times: viewed, edited and viewed again. The plan's controls must
  // answer in each state, so the difference lies in AccessReadOnly() and not in enabling or
  // disabling the frame.
  const auto utilisable = [&](const char* etat) {
    EXPECT_TRUE(plan.isEnabled()) << etat;
    for (QWidget* w : std::initializer_list<QWidget*>{plan.Image1, plan.ComboServices, plan.ComboPrestations,
                                                      plan.CheckBoxCumul, plan.ButtonNewAcces, plan.ButtonShowAcces,
                                                      plan.ButtonAide})
      EXPECT_TRUE(w->isEnabled()) << etat << ": " << w->objectName().toStdString();
    for (QFrame* b : plan.Barres()) EXPECT_TRUE(b->isEnabled()) << etat << ": " << b->objectName().toStdString();
  };
  ASSERT_TRUE(f.BrowseMode);
  EXPECT_TRUE(plan.AccessReadOnly());
  utilisable("viewed");
  EXPECT_TRUE(SaveScreenshot(f, U("fiche_acces_consultation.png")));

  // Another service, from the keyboard as a user would.
  ASSERT_GE(plan.ComboServices->count(), 2);
  const int service = plan.GetSelectedService();
  plan.ComboServices->setFocus();
  QTest::keyClick(plan.ComboServices, Qt::Key_Down);
  EXPECT_NE(plan.GetSelectedService(), service);
  EXPECT_EQ(plan.Model().SelectedService, plan.GetSelectedService());
  // Goes back to the first service, because the bar opened further down is one of that service's
  // rules.
  QTest::keyClick(plan.ComboServices, Qt::Key_Up);
  EXPECT_EQ(plan.Model().SelectedService, service);
  // "Cumul seul" unticked shows her bars.
  ASSERT_TRUE(plan.CheckBoxCumul->isChecked());
  // While "Cumul seul" is ticked the single rules are not drawn. It has to be unticked before a
  // bar can be clicked.
  QTest::mouseClick(plan.CheckBoxCumul, Qt::LeftButton);
  EXPECT_FALSE(plan.CheckBoxCumul->isChecked());
  // "Nouvel accès" answers; a bar opens its rule, read-only.
  QTest::mouseClick(plan.ButtonNewAcces, Qt::LeftButton);
  EXPECT_EQ(ui.lastText(), U("Veuillez passer en mode modification"));
  int ouverts = 0;
  // Replaces the display of the rule's dialog, which would otherwise block the test. The comma
  // expression counts the call and then returns 2 as the dialog's result.
  plan.MontrerDialogue = [&](TFDetailsAcces&) { return ++ouverts, 2; };
  ASSERT_FALSE(plan.Barres().isEmpty()) << "MARTIN Léa has rules on her first service";
  QTest::mouseClick(plan.Barres().first(), Qt::LeftButton);
  EXPECT_EQ(ouverts, 1);

  QTest::mouseClick(f.NavFrame1->Modifier, Qt::LeftButton);
  ASSERT_FALSE(f.BrowseMode);
  EXPECT_FALSE(plan.AccessReadOnly());
  utilisable("edited");
  EXPECT_TRUE(SaveScreenshot(f, U("fiche_acces_modification.png")));
  QTest::mouseClick(f.NavFrame1->Annuler, Qt::LeftButton);
  ASSERT_TRUE(f.BrowseMode);
  // Leaving the edit has to make the plan read-only again, and this without disabling it, as the
  // last call of utilisable checks.
  EXPECT_TRUE(plan.AccessReadOnly());
  utilisable("viewed again");
}

// A family quotient changed while editing (the OGIL dialog gives a new
// bracket): once the record is stored, the remittance orders are recomputed.
TEST_F(FicheFormTest, AQuotientChangedWhileEditingRecomputesTheRemittanceOrders) {
  // A remittance order of 2 days of this quarter, priced 1.00.
  exec(U("insert into FINANCES (ID, INDIVIDU, MONTANT, NB_JOURS, DATE_ENCAISSEMENT, NOM_PRENOM, TYPE_ENREG, TRIMESTRE, "
         "ANNEE, REGIME, SUPPRESSION, NON_MODIFIABLE) values (750900, 1, 1.00, 2, '2025-01-20', 'MARTIN Léa', 2, 2, "
         "2024, 1, 0, 0)"));
  // The line puts the order's 1.00 on wallet 2, her forfait of this quarter. The order and its
  // line carry the same amount, so a new calculation has to change both or the wallet would no
  // longer match the order.
  exec(U("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, PRELEVEMENT, SUPPRESSION, VENTIL_ON) "
         "values (750900, 750900, 2, 1.00, 0, 0, 1)"));
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  // Her registration validated in the family-quotient form gives the tranche C.
  TFormOgilIndividu::Executeur() = [](int, int, bool) { return 3; };
  QTest::mouseClick(f.NavFrame1->Modifier, Qt::LeftButton);
  f.ButtonQuotientFamTicket->click();
  // The click notes that the quotient changed, and the flag is what makes the validation run its
  // "Quotient" step. The orders are not touched before the record itself has been stored.
  EXPECT_TRUE(f.QuotientChanged);
  QTest::mouseClick(f.NavFrame1->Valider, Qt::LeftButton);
  ASSERT_TRUE(f.BrowseMode);
  EXPECT_TRUE(f.Fiche()->EtapesJouees.contains(U("Quotient")));
  EXPECT_EQ(scalar(U("select QUOTIENT_FAMILIAL from INDIVIDU where ID = ?"), {Ind::MartinLea}).toInt(), 3);
  // 2 days at the tranche C's 2.50, in the order and its line.
  EXPECT_EQ(scalar(U("select MONTANT from FINANCES where ID = 750900")).value<Money>(), Money::fromString(U("5.00")));
  EXPECT_EQ(scalar(U("select MONTANT from VENTILATION where ID = 750900")).value<Money>(), Money::fromString(U("5.00")));
  // H_FINANCE keeps the versions of an order. The number is noted after the new calculation, so
  // the second validation can be checked against it.
  const int versions = scalar(U("select count(*) from H_FINANCE where ID = 750900")).toInt();
  EXPECT_EQ(versions, 2);
  // Validated again without a change: nothing to recompute.
  QTest::mouseClick(f.NavFrame1->Modifier, Qt::LeftButton);
  QTest::mouseClick(f.NavFrame1->Valider, Qt::LeftButton);
  // The flag must have been reset by the first validation. If it stayed set, each later validation
  // would calculate again and add a version to an order that has not changed.
  EXPECT_EQ(scalar(U("select count(*) from H_FINANCE where ID = 750900")).toInt(), versions);
}

// "Ajouter" pressed again while creating validates the new record first;
// refused (no name), it stops there: no second record over the first.
TEST_F(FicheFormTest, AjouterAfterARefusedValidationStaysOnTheRefusedRecord) {
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  const int avant = lignes(U("select count(*) from INDIVIDU"));
  QTest::mouseClick(f.NavFrame1->Ajouter, Qt::LeftButton);
  ASSERT_EQ(f.NavFrame1->Etat, 1);
  // The id of the first record is kept to show that the file is still on that one after the second
  // click and not on another with an equally empty name.
  const int cree = f.Fiche()->JustCreatedId;
  EXPECT_TRUE(f.NavFrame1->Ajouter->isEnabled()) << "offered while creating";
  ui.answers = {MsgButton::OK};
  QTest::mouseClick(f.NavFrame1->Ajouter, Qt::LeftButton);
  EXPECT_EQ(ui.lastText(), U("Saisie du nom obligatoire"));
  // One row more than at the start, the one inserted by the first click. A second row would remain
  // in the table after "Annuler", which deletes just the record being created.
  EXPECT_EQ(lignes(U("select count(*) from INDIVIDU")), avant + 1);
  EXPECT_EQ(f.NavFrame1->Etat, 1);
  EXPECT_EQ(f.Fiche()->JustCreatedId, cree);
  EXPECT_EQ(f.Fiche()->IdCourant(), cree);
  QTest::mouseClick(f.NavFrame1->Annuler, Qt::LeftButton);
  EXPECT_EQ(lignes(U("select count(*) from INDIVIDU")), avant);
}
}  // namespace

// The access calendar and the late arrivals follow the file's edit cycle
// and are saved in its validation.
namespace {

class FicheCalendrierTest : public FicheFormTest {
protected:
  // The setting that turns the late arrivals on is written in this hook, before the modules and
  // the file read their parameters. Writing it in the body of a test would come too late.
  void avantDemarrage() override {
    exec(U("insert into PARAMETERS (\"SECTION\", NAME, COMPUTER, CONTENT) values ('general', 'retard', '<GLOBAL>', '1')"));
  }
  // Adds a late arrival in the frame and posts it to the frame's dataset. Nothing reaches the
  // RETARD table yet: the row is written when the file is validated and must disappear if that
  // fails. Charger comes first so that the new row belongs to the individual.
  void nouveauRetard(TFGestionIndividu& f, int individu) {
    f.FrameRetard->Charger(individu);
    f.FrameRetard->Retards->Nouveau();
    f.FrameRetard->Retards->CDS.FieldByName(U("MOTIF")).SetAsString(U("Car en panne"));
    f.FrameRetard->Retards->CDS.Post();
  }
  // Gives the raw QVariant, so that a day without a row (null) can be told from a day stored with
  // 0, access allowed.
  QVariant noacces(int individu, const char* jour) {
    return scalar(U("select NOACCES from CALENDRIER_ACCES where INDIVIDU = ? and JOUR = '%1'").arg(U(jour)), {individu});
  }
};

TEST_F(FicheCalendrierTest, BothAreEditedWithTheFileAndSavedByItsValidation) {
  TFGestionIndividu& f = ouvrir(Ecole::Calendriers::AvecTrou);
  EXPECT_EQ(f.FrameCalendrier->Individu(), Ecole::Calendriers::AvecTrou);
  EXPECT_FALSE(f.FrameCalendrier->Editable());
  EXPECT_FALSE(f.FrameRetard->Edition());
  f.NavFrame1ModifierClick();
  EXPECT_TRUE(f.FrameCalendrier->Editable());
  EXPECT_TRUE(f.FrameRetard->Edition());
  nouveauRetard(f, Ecole::Calendriers::AvecTrou);
  f.FrameCalendrier->Modele().Basculer(2, 3);  // Wednesday 28 August: access -> no access
  f.NavFrame1ValiderClick();
  EXPECT_TRUE(f.BrowseMode);
  EXPECT_FALSE(f.FrameCalendrier->Editable());
  EXPECT_EQ(noacces(Ecole::Calendriers::AvecTrou, "2024-08-28"), QVariant(1));
  // The 18 written in the SQL is the id of Calendriers::AvecTrou and has to follow it if the
  // school's data is renumbered. The same holds for the refused case below.
  EXPECT_EQ(lignes(U("select count(*) from RETARD where INDIVIDU = 18 and MOTIF = 'Car en panne'")), 1);
}

TEST_F(FicheCalendrierTest, ARefusedCalendarUndoesTheLateArrivalsToo) {
  TFGestionIndividu& f = ouvrir(Ecole::Calendriers::AvecTrou);
  f.NavFrame1ModifierClick();
  nouveauRetard(f, Ecole::Calendriers::AvecTrou);
  calendrierRefuse(f);
  // A try block instead of EXPECT_THROW, because the message is checked too: the error must be the
  // calendar's and not that of an earlier step.
  try {
    f.NavFrame1ValiderClick();
    ADD_FAILURE() << "no exception";
  } catch (const Error& e) {
    EXPECT_TRUE(e.message().contains(U("calendrier refusé"))) << e.message().toStdString();
  }
  // The failing step is noted in EtapesJouees as well, so the last entry tells which one stopped
  // the validation. The late arrivals come before it, which is why their rows had to be undone.
  EXPECT_EQ(f.Fiche()->EtapesJouees.last(), U("Calendrier"));
  EXPECT_EQ(lignes(U("select count(*) from RETARD where INDIVIDU = 18")), 0);
  EXPECT_EQ(noacces(Ecole::Calendriers::AvecTrou, "2024-08-19"), QVariant(0));
}

TEST_F(FicheCalendrierTest, AnnulerShowsTheStoredCalendarAgainAndANewRecordAGreyOne) {
  TFGestionIndividu& f = ouvrir(Ecole::Calendriers::Complet);
  f.NavFrame1ModifierClick();
  f.FrameCalendrier->Modele().Basculer(2, 3);
  f.NavFrame1AnnulerClick();
  // The day that was toggled is back to its stored state and the grid no longer counts as
  // modified. Otherwise the next validation would save a change that had been given up.
  EXPECT_EQ(f.FrameCalendrier->Modele().Etat(2, 3), TCalendrierGrille::PasAcces);
  EXPECT_FALSE(f.FrameCalendrier->Modele().Modifie());
  f.NavFrame1AjouterClick();
  // A new record has no calendar yet: the grid is attached to individual 0 and its days are
  // undefined, which is not the same as days without access.
  EXPECT_EQ(f.FrameCalendrier->Individu(), 0);
  EXPECT_EQ(f.FrameCalendrier->Modele().Etat(2, 3), TCalendrierGrille::NonDefini);
  f.NavFrame1AnnulerClick();
}

}  // namespace

namespace {
// His products are written in the file's validation: an own product
// without amount rolls the whole validation back; typed, it is written
// with the individual.
TEST_F(FicheFormTest, AProductWithoutAmountRollsTheValidationBackTypedItIsWritten) {
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  const QString nom = scalar(U("select NOM from INDIVIDU where ID = ?"), {Ind::MartinLea}).toString();
  f.NavFrame1ModifierClick();
  ASSERT_FALSE(f.BrowseMode);
  f.Fiche()->Individu().FieldByName(U("NOM")).SetAsString(U("AUTRE"));
  TFramefraisIndiv& p = *f.FramefraisIndiv;
  // The rows of the products frame begin with those inherited from elsewhere, such as the division
  // or the regime. Her own can be edited from this index on, and the frame has to select it when
  // the edit starts.
  const int ligne = p.Produits().PremiereLignePropre();
  EXPECT_EQ(p.LigneCourante(), ligne) << "editing starts on his own products";
  const int i = p.FraisLCB->findData(3);  // typed amount
  ASSERT_GE(i, 0);
  p.FraisLCB->setCurrentIndex(i);
  // The handler of activated() puts the product in the current row; setCurrentIndex() alone would
  // change what the combo shows and nothing else.
  emit p.FraisLCB->activated(i);
  QString message;
  // The refusal can arrive as a message already shown or as an exception that the caller has to
  // show. Both are turned into one text, so the check is about what is said and not about how it
  // is passed on.
  try {
    f.NavFrame1ValiderClick();
    message = ui.lastText();
  } catch (const std::exception& e) {
    message = QString::fromUtf8(e.what());  // an input error reaches the handler that shows it
  }
  EXPECT_TRUE(message.contains(U("Produit annexe Frais fixe prélèvement : montant non renseigné")))
      << message.toStdString();
  EXPECT_EQ(scalar(U("select NOM from INDIVIDU where ID = ?"), {Ind::MartinLea}).toString(), nom);
  EXPECT_EQ(lignes(U("select count(*) from FRAIS_LIEN where REGROUPEMENT = 5 and VALEUR = 1")), 0);
  // The test accepts either state after the refusal, browsing or still editing, and enters the
  // edit again if needed. The name is set again because the rollback may have brought the stored
  // one back.
  if (f.BrowseMode) f.NavFrame1ModifierClick();
  f.Fiche()->Individu().FieldByName(U("NOM")).SetAsString(U("AUTRE"));
  p.SelectionnerLigne(ligne);
  // Returning to the stored products may have emptied the row. The product is chosen a second time
  // in that case, and left alone when the edit went on with it.
  if (p.Produits().Ligne(ligne).Vide()) {
    p.FraisLCB->setCurrentIndex(i);
    emit p.FraisLCB->activated(i);
  }
  p.MontantE->setFocus();
  p.MontantE->selectAll();
  // The amount is typed with a comma, over the selected text, and is stored as the number 12 that
  // the last query looks for.
  QTest::keyClicks(p.MontantE, U("12,00"));
  f.NavFrame1ValiderClick();
  EXPECT_TRUE(f.BrowseMode) << ui.lastText().toStdString();
  EXPECT_EQ(scalar(U("select NOM from INDIVIDU where ID = ?"), {Ind::MartinLea}).toString(), U("AUTRE"));
  EXPECT_EQ(lignes(U("select count(*) from FRAIS_LIEN where REGROUPEMENT = 5 and VALEUR = 1 and MONTANT = 12")), 1);
}

// The navigator's moves walk the navigation list in its present order and
// the file follows it: the individual read, his name, the quick-choice combo.
struct Deplacement {
  // One navigator button: its member in TNavFrame, the form's handler, and the rule that gives the
  // expected row. Member pointers let the same tests be run for the four buttons without a switch.
  const char* nom;
  QPushButton* TNavFrame::*bouton;
  void (TFGestionIndividu::*gestionnaire)();
  // The row reached from row `i` of a list of `n`.
  int (*cible)(int i, int n);
};

// The targets stop at the ends of the list. With 10 rows, Precedent from row 0 stays at 0, Suivant
// from row 9 stays at 9 and from row 5 goes to 6.
const Deplacement Deplacements[] = {
    {"Premier", &TNavFrame::Premier, &TFGestionIndividu::NavFrame1PremierClick, [](int, int) { return 0; }},
    {"Precedent", &TNavFrame::Precedent, &TFGestionIndividu::NavFrame1PrecedentClick, [](int i, int) { return std::max(i - 1, 0); }},
    {"Suivant", &TNavFrame::Suivant, &TFGestionIndividu::NavFrame1SuivantClick, [](int i, int n) { return std::min(i + 1, n - 1); }},
    {"Dernier", &TNavFrame::Dernier, &TFGestionIndividu::NavFrame1DernierClick, [](int, int n) { return n - 1; }},
};

void PrintTo(const Deplacement& d, std::ostream* os) { *os << d.nom; }

class DeplacementTest : public FicheFormTest, public ::testing::WithParamInterface<Deplacement> {
protected:
  DataSet& liste() { return module->ListIndividuCDS; }
  // The ids of the navigation list in its present order.
  QList<int> ordre() {
    // The walk leaves the shared list past its last row. Callers show an individual before testing
    // a move, which puts the list back on a real row.
    QList<int> ids;
    for (liste().First(); !liste().Eof(); liste().Next()) ids << liste().FieldByName(U("ID")).AsInteger();
    return ids;
  }
  // The member access binds tighter than ->*, so GetParam().bouton is taken first and then applied
  // to the navigator.
  QPushButton* bouton(TFGestionIndividu& f) { return f.NavFrame1->*GetParam().bouton; }
  // The file is on `id`: his record, his name, the list's row and the combo.
  void surIndividu(TFGestionIndividu& f, int id) {
    EXPECT_EQ(f.Fiche()->IdCourant(), id);
    EXPECT_EQ(f.Nom->text(), scalar(U("select NOM from INDIVIDU where ID = ?"), {id}).toString());
    EXPECT_EQ(f.Prenom->text(), scalar(U("select PRENOM from INDIVIDU where ID = ?"), {id}).toString());
    EXPECT_EQ(liste().FieldByName(U("ID")).AsInteger(), id);
    EXPECT_EQ(f.NavFrame1->DBLookupComboBox1->KeyValue().toInt(), id);
    EXPECT_EQ(f.NavFrame1->DBLookupComboBox1->currentText(), f.Nom->text());
  }
};

// From the first row, a middle one and the last, in the list's order by name
// and then in the reverse order a click on a column gives it.
TEST_P(DeplacementTest, BrowsingTheButtonTakesTheFileAlongTheList) {
  // The order is read again after each sort, so the expected targets come from the list as it is
  // and not from an order fixed in the test.
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  for (const bool inverse : {false, true}) {
    if (inverse) {
      // Two toggles on the column reach the descending order; the first gives the ascending one,
      // which would repeat the first round.
      ASSERT_TRUE(ToggleDataSetSort(liste(), U("NomPrenom")));
      ASSERT_TRUE(ToggleDataSetSort(liste(), U("NomPrenom")));
    }
    const QList<int> ids = ordre();
    const int n = int(ids.size());
    // Three rows at least, so that the first, the middle and the last are different: with n = 3
    // they are rows 0, 1 and 2. The ends try the limits of the move and the middle tries a plain
    // one.
    ASSERT_GE(n, 3);
    for (const int depart : {0, n / 2, n - 1}) {
      SCOPED_TRACE(testing::Message() << (inverse ? "reversed, " : "by name, ") << "from row " << depart);
      f.AfficherIndividu(ids[depart]);
      ASSERT_EQ(f.Fiche()->IdCourant(), ids[depart]);
      ASSERT_TRUE(bouton(f)->isEnabled());
      QTest::mouseClick(bouton(f), Qt::LeftButton);
      EXPECT_TRUE(f.BrowseMode);
      surIndividu(f, ids[GetParam().cible(depart, n)]);
      if (!inverse && depart == n / 2 && std::string(GetParam().nom) == "Suivant") {
        RenderScreenshot(f, U("individuals_fiche_suivant.png"));
        // The file is shown again after the picture is taken, before the loop goes on clicking in
        // it.
        f.show();
      }
    }
  }
}

// Editing, the button is off; the file's own move (as its keys would run it)
// leaves the individual, so his input is validated first, then the file moves.
TEST_P(DeplacementTest, EditingTheMoveValidatesTheInputFirst) {
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  // Read before the edit. The target is worked out from this order, and as the change below
  // touches the first name of one individual, it assumes that his row keeps its place.
  const QList<int> ids = ordre();
  const int n = int(ids.size());
  const int depart = n / 2;
  f.AfficherIndividu(ids[depart]);
  f.NavFrame1ModifierClick();
  ASSERT_FALSE(f.BrowseMode);
  f.Fiche()->Individu().FieldByName(U("PRENOM")).SetAsString(U("Changé"));
  EXPECT_FALSE(bouton(f)->isEnabled());
  // A click on the disabled button must change nothing: not the individual, not the edit state,
  // and not the first name still waiting to be stored.
  QTest::mouseClick(bouton(f), Qt::LeftButton);
  EXPECT_FALSE(f.BrowseMode);
  EXPECT_EQ(f.Fiche()->IdCourant(), ids[depart]);
  EXPECT_EQ(f.Prenom->text(), U("Changé"));
  (f.*GetParam().gestionnaire)();
  EXPECT_TRUE(f.BrowseMode);
  // The move went through the validation: the first name is in the database and the lock is
  // released, although "Valider" was not pressed.
  EXPECT_EQ(scalar(U("select PRENOM from INDIVIDU where ID = ?"), {ids[depart]}).toString(), U("Changé"));
  EXPECT_EQ(lignes(U("select count(*) from LOCK")), 0);
  surIndividu(f, ids[GetParam().cible(depart, n)]);
}

// Input the validation refuses keeps the file on the individual, still edited.
TEST_P(DeplacementTest, EditingARefusedValidationKeepsTheFileWhereItIs) {
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  const QList<int> ids = ordre();
  const int depart = int(ids.size()) / 2;
  f.AfficherIndividu(ids[depart]);
  f.NavFrame1ModifierClick();
  f.Fiche()->Individu().FieldByName(U("NOM")).SetAsString(QString());
  ui.answers = {MsgButton::OK};
  (f.*GetParam().gestionnaire)();
  EXPECT_EQ(ui.lastText(), U("Saisie du nom obligatoire"));
  EXPECT_FALSE(f.BrowseMode);
  EXPECT_EQ(f.NavFrame1->Etat, 2);
  EXPECT_EQ(f.Fiche()->IdCourant(), ids[depart]);
  // The list and the combo must stay with the file. Had the list moved before the validation was
  // refused, the form would show one individual and the navigator another.
  EXPECT_EQ(liste().FieldByName(U("ID")).AsInteger(), ids[depart]);
  EXPECT_EQ(f.NavFrame1->DBLookupComboBox1->KeyValue().toInt(), ids[depart]);
  f.NavFrame1AnnulerClick();
  EXPECT_EQ(f.Nom->text(), scalar(U("select NOM from INDIVIDU where ID = ?"), {ids[depart]}).toString());
}

// The suffix of each test comes from nom, so these names have to be unique and made of letters,
// digits or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Boutons, DeplacementTest, ::testing::ValuesIn(Deplacements),
                         [](const auto& info) { return std::string(info.param.nom); });

// The name typed last, its edit still focused, and the file closed: "Oui"
// to the question saves what the edit shows.
TEST_F(FicheFormTest, ANameStillInItsEditIsSavedWhenTheFileIsClosedWithOui) {
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  QTest::mouseClick(f.NavFrame1->Ajouter, Qt::LeftButton);
  ASSERT_EQ(f.NavFrame1->Etat, 1);
  const int cree = f.Fiche()->JustCreatedId;
  f.Nom->setFocus();
  QTest::keyClicks(f.Nom, U("Durand"));
  // The edit turns what is typed into upper case, so the name is expected as "DURAND" from here
  // on, on screen and in the database.
  ASSERT_EQ(f.Nom->text(), U("DURAND"));
  // The first answer is for the question asked on closing; the second is ready for a message that
  // might follow, so the test would reach its checks and report it instead of waiting for an
  // answer.
  ui.answers = {MsgButton::Oui, MsgButton::OK};
  f.close();
  // The edit still has the focus when the file closes, so its text has not been passed on by a
  // focus change. If closing did not push it to the record first, the validation would find no
  // name and say so.
  EXPECT_FALSE(ui.texts().contains(U("Saisie du nom obligatoire"))) << ui.texts().join(U(" | ")).toStdString();
  EXPECT_TRUE(f.BrowseMode);
  EXPECT_EQ(scalar(U("select NOM from INDIVIDU where ID = ?"), {cree}).toString(), U("DURAND"));
}
}  // namespace

namespace {
// What loading an individual shows of his own row: the "Badge non enrolé"
// strip on a workstation that registers cards, the kind of his next direct
// debit, the letters switched off, the comments button; each follows the
// row as it is read again.
TEST_F(FicheFormTest, LoadingShowsTheRowsStripsAndLabels) {
  ini->EnregistrementBadgesProx = 1;
  // The starting row has a badge that the cards table will not know, no previous direct debit,
  // letters allowed, and comments made of three spaces, which must count as none.
  exec(U("update INDIVIDU set BADGE = 1005, SEPA_LAST_PRELEV = null, NO_COURRIER = 0, COMMENTAIRES = '   ' "
         "where ID = ?"), {Ind::BernardEmma});
  exec(U("delete from BADGE where BADGE = 1005"));
  TFGestionIndividu& f = ouvrir(Ind::BernardEmma);
  EXPECT_FALSE(f.PanelNoBadgeNum->isHidden()) << "a badge the cards table does not know";
  EXPECT_EQ(f.PanelNoBadgeNum->text(), U("Badge non enrolé"));
  EXPECT_EQ(f.Label_SEPA_LAST_PRELEV->text(), U("Type du prochain prélèvement : First"));
  EXPECT_TRUE(f.WarningCourriers->isHidden());
  EXPECT_TRUE(f.ButtonCommentaires->isHidden()) << "blank comments";

  exec(U("insert into BADGE (BADGE, BADGE_NUM, IS_BADGE2, TYPE_BADGE, DATE_CREATE, INDIVIDU, INACTIF) "
         "values (1005, '0A0004A1B2C3D5', 0, 0, '2024-09-02 08:00:00', ?, 0)"), {Ind::BernardEmma});
  exec(U("update INDIVIDU set SEPA_LAST_PRELEV = '2025-01-05', NO_COURRIER = 1, COMMENTAIRES = 'Allergie aux arachides' "
         "where ID = ?"), {Ind::BernardEmma});
  // The rows were changed behind the file, so it is loaded again on the same individual.
  // LoadIndividu must read the row afresh even though the id has not changed; each label below
  // then takes its other value.
  f.LoadIndividu(Ind::BernardEmma);
  EXPECT_TRUE(f.PanelNoBadgeNum->isHidden()) << "enrolled";
  EXPECT_EQ(f.Label_SEPA_LAST_PRELEV->text(), U("Type du prochain prélèvement : Rcur"));
  EXPECT_FALSE(f.WarningCourriers->isHidden());
  EXPECT_EQ(f.WarningCourriers->text(), U("Impression des courriers désactivée"));
  EXPECT_FALSE(f.ButtonCommentaires->isHidden());
  EXPECT_EQ(f.ButtonCommentaires->text(), U("Commentaires ..."));

}
}  // namespace
