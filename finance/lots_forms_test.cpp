// The dialogs of the runs over a selection, under offscreen Qt: their
// controls at start, what they hand their runs, the registration of their
// classes, and a picture of each (and of a transfers result).
#include "app/window_classes.h"
#include "finance/bourses_collectives_form.h"
#include "finance/fenetres_finance_lots.h"
#include "finance/lots_test_lignes.h"
#include "finance/produit_collectif_form.h"
#include "finance/produits_maj_pm_form.h"
#include "finance/virement_auto_form.h"
#include "foundation/common/files_folders.h"
#include "foundation/ui/currency_edit.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "individuals/selection/selection_frames.h"
#include "platform/testing/screenshot.h"
#include <QtCore/QDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <gtest/gtest.h>

namespace {

QStringList textes(const QComboBox* c) {
  QStringList l;
  for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
  return l;
}

// Two individuals, each with a flat-rate credit in T1 and a ticket debt of 20.00 in T2: 25.00 of
// credit for the first, 15.00 for the second. The transfer tests count on exactly one transfer
// each.
class LotsFormsTest : public LotsTest {
protected:
  void SetUp() override {
    LotsTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so it has to be tested here
    // before rows are written.
    if (HasFatalFailure()) return;
    for (int n = 0; n < 2; ++n) ajouterIndividu(n);
    ajouterResto(0, 0, 1, 2, "25.00");
    ajouterResto(0, 1, 2, 2, "0", "20.00");
    ajouterResto(1, 0, 1, 2, "15.00");
    ajouterResto(1, 1, 2, 2, "0", "20.00");
    ajouterProduits(0, 2, "30.00");
    // Ids drawn during a run then start after 14099 and cannot collide with the rows written above
    // by hand.
    avancerGenerateurs();
    // The modules are created last, so that they find the rows already in the base.
    creer();
    // Clears what an interrupted run may have left there; TearDown does the same after each test.
    QDir(CheminProgramme(U("virementsAuto"))).removeRecursively();
  }
  void TearDown() override {
    // Undoes the registration made by the last test, before the base fixture is taken down.
    OublierClassesFenetres();
    QDir(CheminProgramme(U("virementsAuto"))).removeRecursively();
    LotsTest::TearDown();
  }
  static void choisirLots(TFrameSelectIndivListBoxEtabDivisionRegime& f) {
    // One arg fills both %1, giving "LOTS1 Élève1" for n = 1; the key beside it is the
    // individual's id as text.
    for (int n = 0; n < 2; ++n) f.Selection().Individus.Items().Add(QString::number(individu(n)), U("LOTS%1 Élève%1").arg(n));
  }
  // The result window as the run shows it, drawn for the reviewer.
  static void dessinerResultat(const QStringList& lignes, const QString& legende, const QString& message,
                               const QString& fichier) {
    TFRichEditInfo r;
    r.setWindowTitle(legende);
    r.SetMessage(message);
    r.AjouterLignes(lignes);
    RenderScreenshot(r, fichier);
  }

  // As a member it is in force from before SetUp until after TearDown, so the dialogs are built
  // and destroyed under it.
  LocaleScope francais;
};

TEST_F(LotsFormsTest, TransfersDialogChoicesSimulationThenResult) {
  TFVirementAuto f;
  EXPECT_EQ(f.windowTitle(), U("Virement automatique"));
  // The label holds the explanation joined by line breaks, hence the split before comparing it
  // with the list.
  EXPECT_EQ(f.findChild<QLabel*>(U("LabelExplication"))->text().split(U("\n")), TVirementAuto::TexteExplicatif());
  EXPECT_EQ(textes(f.comboFTFrom), (QStringList{U("Forfait"), U("Ticket")}));
  EXPECT_EQ(f.comboFTFrom->currentText(), U("Forfait"));
  EXPECT_EQ(f.comboFTTo->currentText(), U("Ticket"));
  EXPECT_EQ(textes(f.comboAnFrom), (QStringList{U("2022/2023"), U("2023/2024"), U("2024/2025"), U("2025/2026")}));
  EXPECT_EQ(f.comboAnTo->currentText(), U("2024/2025"));
  EXPECT_EQ(textes(f.comboTrimTo), (QStringList{U("T1"), U("T2"), U("T3")}));
  EXPECT_EQ(f.comboTrimFrom->currentText(), U("T2"));
  EXPECT_TRUE(f.CheckBoxSimulation->isChecked());
  // The dialog is never shown, so isVisible would be false for every child; isVisibleTo tells what
  // showing it would reveal.
  EXPECT_FALSE(f.PanelDisplayResult->isVisibleTo(&f));
  QTabWidget* pages = f.FrameSelectIndiv->Pages;
  // The page is found by its caption, so the order of the tabs may change without breaking the
  // check.
  for (int i = 0; i < pages->count(); ++i)
    if (pages->tabText(i) == U("Statuts")) EXPECT_FALSE(pages->isTabVisible(i));
  RenderScreenshot(f, U("finance_virement_auto.png"));

  // A simulation over two picked individuals, then "oui": the run is real.
  QList<std::tuple<QStringList, QString, QString>> montres;
  // Takes the place of the result window: each result is kept as its lines, caption and message,
  // in that order.
  f.Virement().AfficherLignes = [&](const QStringList& l, const QString& c, const QString& m) { montres << std::tuple{l, c, m}; };
  choisirLots(*f.FrameSelectIndiv);
  f.EditMotif->setText(U("Régularisation"));
  // Only one question is expected, since individuals are chosen: whether to run the simulated
  // transfers for real.
  ui.answers = {MsgButton::Oui};
  f.ButtonOK->click();
  // One click gives two results, the simulation first and the real run second; the indexes below
  // rely on it.
  ASSERT_EQ(montres.size(), 2);
  EXPECT_EQ(std::get<2>(montres[0]), U("SIMULATION : 2 virements seront générés "));
  EXPECT_FALSE(f.CheckBoxSimulation->isChecked());
  EXPECT_TRUE(f.PanelDisplayResult->isVisibleTo(&f));
  // Filtering on REFERENCE also proves that the typed reason reached the rows, one for each of the
  // 2 transfers announced.
  EXPECT_EQ(scalar(U("select count(*) from FINANCES where INDIVIDU between 14000 and 14099 and REFERENCE = 'Régularisation'")).toInt(), 2);
  dessinerResultat(std::get<0>(montres[1]), std::get<1>(montres[1]), std::get<2>(montres[1]),
                   U("finance_virement_auto_resultat.png"));
  // Asking for the result again passes through AfficherLignes once more, which takes the count
  // from 2 to 3.
  f.ButtonDisplayResult->click();
  EXPECT_EQ(montres.size(), 3);
}

// The transfers reach every status: a commensal owes on his ticket as a
// pupil does. Nothing chosen in the frame is all the individuals, which the
// user confirms first.
TEST_F(LotsFormsTest, TransfersDialogWithNothingChosenAsksAndReachesTheCommensals) {
  // Both individuals are written with status 1; the second is changed before the dialog is built.
  exec(U("update INDIVIDU set STATUT = 2 where ID = ?"), {individu(1)});
  TFVirementAuto f;
  EXPECT_TRUE(f.FrameSelectIndiv->IsAllSelected()) << "no status is chosen for the user";
  QList<QStringList> montres;
  f.Virement().AfficherLignes = [&](const QStringList& l, const QString&, const QString&) { montres << l; };
  ui.answers = {MsgButton::Non};
  f.ButtonOK->click();
  EXPECT_EQ(ui.lastText(), U("Vous n'avez fait aucune sélection. Tous les individus seront traités. Voulez vous continuer ?"));
  EXPECT_TRUE(montres.isEmpty()) << "non: nothing is run";

  // A simulation over every individual, then "non" to running it for real.
  ui.answers = {MsgButton::Oui, MsgButton::Non};
  // The first answer accepts treating everyone, the second declines the real run, so only the
  // simulation is shown.
  f.ButtonOK->click();
  ASSERT_EQ(montres.size(), 1);
  const QString lignes = montres[0].join(U("\n"));
  EXPECT_TRUE(lignes.contains(U("Élève0 LOTS0"))) << lignes.toStdString();
  EXPECT_TRUE(lignes.contains(U("Élève1 LOTS1"))) << "the commensal is reached\n" << lignes.toStdString();
  // The simulation listed both individuals, yet no payment may have been written.
  EXPECT_EQ(scalar(U("select count(*) from FINANCES where INDIVIDU between 14000 and 14099")).toInt(), 0);
}

TEST_F(LotsFormsTest, ProductDialogAmountFromTheCatalogueAndTheBadgeRange) {
  TProduitCollectifForm f;
  EXPECT_EQ(f.windowTitle(), U("Attribution d'un produit"));
  EXPECT_EQ(f.GroupeSelection->title(), U("Individus sélectionnés"));
  // The expected count comes from the base, so the catalogue can grow without touching the test.
  const int produits = scalar(U("select count(*) from FRAIS")).toInt();
  ASSERT_EQ(f.ComboProduits->count(), produits);
  const int carte = f.ComboProduits->findText(U("Carte de self"));
  // findText gives -1 for a missing product; the test stops here rather than select nothing.
  ASSERT_GE(carte, 0);
  f.ComboProduits->setCurrentIndex(carte);
  EXPECT_EQ(f.EditMontant->Valeur(), M("5.00"));
  EXPECT_FALSE(f.ButtonResult->isVisibleTo(&f));
  RenderScreenshot(f, U("finance_produit_collectif.png"));

  // The badge range replaces the selection: one panel appears as the other goes.
  f.CheckBoxbadges->click();
  EXPECT_TRUE(f.PanelBadges->isVisibleTo(&f));
  EXPECT_FALSE(f.GroupeSelection->isVisibleTo(&f));
  RenderScreenshot(f, U("finance_produit_collectif_badges.png"));
  f.BadgeDebut->setValue(100);
  f.BadgeFin->setValue(100);
  f.ButtonExecuter->click();
  EXPECT_EQ(ui.lastText(), U("Renseigner un badge de début et un badge de fin"));

  QStringList montres;
  f.Attribution().AfficherLignes = [&](const QStringList& l, const QString&, const QString&) { montres = l; };
  // Badges equal ids in these rows, so the range 14000 to 14001 covers exactly the two
  // individuals.
  f.BadgeDebut->setValue(individu(0));
  f.BadgeFin->setValue(individu(1));
  ui.answers = {MsgButton::Oui};
  f.ButtonExecuter->click();
  // VALEUR holds the individual's id here; the two rows are one product line for each badge in the
  // range.
  EXPECT_EQ(scalar(U("select count(*) from FRAIS_LIEN where VALEUR between 14000 and 14099")).toInt(), 2);
  EXPECT_TRUE(f.ButtonResult->isVisibleTo(&f));
  EXPECT_TRUE(f.LabelMessage->text().isEmpty());
  EXPECT_EQ(montres.size(), 7);
}

TEST_F(LotsFormsTest, ScholarshipDialogStartsWithNothingChosen) {
  TBoursesCollectivesForm f;
  EXPECT_EQ(f.windowTitle(), U("Attribution d'une bourse"));
  EXPECT_EQ(f.comboBourse->currentIndex(), -1);
  EXPECT_EQ(f.comboBourse->count(), scalar(U("select count(*) from BOURSES_DEF where AUTRE_BOURSE = 1")).toInt());
  EXPECT_TRUE(f.CheckBoxBoursiers->isChecked());
  EXPECT_TRUE(f.RadioVerser->isChecked());
  // Index -1 means no scholarship, so the run must be refused before anything else is asked.
  f.ButtonExecuter->click();
  EXPECT_EQ(ui.lastText(), U("Vous devez choisir une bourse"));
  ASSERT_GT(f.comboBourse->count(), 0);
  f.comboBourse->setCurrentIndex(0);
  // The item's data is the BOURSES_DEF id, which lets the amount be read back independently of the
  // dialog.
  const Money montant =
      scalar(U("select montant from BOURSES_DEF where ID = ?"), {f.comboBourse->currentData()}).value<Money>();
  // An empty edit counts as 0, so a scholarship without an amount also compares equal.
  EXPECT_EQ(f.EditMontant->Valeur().value_or(Money()), montant);
  RenderScreenshot(f, U("finance_bourses_collectives.png"));
}

TEST_F(LotsFormsTest, RepairDialogListsWithoutWriting) {
  TFProduitsMAJPorteMonnaie f;
  QStringList montres;
  f.Verification().AfficherLignes = [&](const QStringList& l, const QString&, const QString&) { montres = l; };
  // The snapshot holds row counts and wallet totals, so an added or removed row or a shifted total
  // would show.
  const QString avant = etat();
  f.Exporter->click();
  EXPECT_EQ(etat(), avant);
  // The least expected is the heading, one line of findings and the closing "Terminé".
  ASSERT_GE(f.ListBox->count(), 3);
  EXPECT_EQ(f.ListBox->item(0)->text(), TProduitsMAJPorteMonnaie::Entete());
  EXPECT_EQ(f.ListBox->item(f.ListBox->count() - 1)->text(), U("Terminé"));
  EXPECT_EQ(montres.size(), f.ListBox->count());
  RenderScreenshot(f, U("finance_produits_maj_pm.png"));
}

TEST_F(LotsFormsTest, EachDialogIsRegisteredInPlaceOfItsPlaceholder) {
  EnregistrerFenetresFinanceLots();
  for (const char* classe : {"TFVirementAuto", "TProduitCollectifForm", "TBoursesCollectivesForm",
                             "TFProduitsMAJPorteMonnaie"}) {
    const FabriqueFenetre* fabrique = TrouverClasseFenetre(U(classe));
    // Fatal on purpose: the pointer is used just below.
    ASSERT_NE(fabrique, nullptr) << classe;
    EXPECT_EQ(fabrique->Genre, GenreFenetre::Dialogue);
    // The factory returns a bare widget without a parent; the unique_ptr deletes it at each turn.
    std::unique_ptr<QWidget> w(fabrique->Creer(-1, -1));
    // inherits compares Qt meta-object names, so a dialog lacking Q_OBJECT would fail here even if
    // the right class was created.
    EXPECT_TRUE(w->inherits(classe)) << classe;
  }
}

}  // namespace
