// The regime editor on the school, offscreen: its checks, what "Valider",
// "Annuler" and the deletion leave in the database, and its pages.
#include "access/gestion_regime_form.h"
#include "access/passages_semaine_frame.h"
#include "access/planning_acces_frame.h"
#include "access/quotient_mois_tarif_frame.h"
#include "access/resa_tarif_form.h"
#include "access/suspension_frame.h"
#include "app/data/cdm.h"
#include "app/data/cdm2_test_support.h"
#include "app/data/nav_frame.h"
#include "finance/frais_frame.h"
#include "foundation/common/messages.h"
#include "foundation/data/logger.h"
#include "foundation/ui/grid_zyl.h"
#include "individuals/fiche/fiche_suppression.h"
#include "platform/testing/journal_user_interaction.h"
#include "platform/testing/school_db.h"
#include "foundation/ui/skin_test_support.h"
#include "platform/testing/screenshot.h"
#include "platform/ui/db_edit.h"
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <deque>

namespace {
using namespace Ecole;
namespace R = Regimes;

// Every prompt in the order asked, with the log lines; answers from queues.
class Reponses : public JournalUserInteraction, public IQuestionOuiNon, public IConfirmationParOUI {
public:
  // One queue for each kind of prompt, apart from the inherited answers, which serve the
  // "question:" prompts. A test fills the queues before the click that asks, since the form asks
  // and goes on within that click.
  std::deque<bool> ouiNon, ouis;
  bool questionOuiNon(const QString& text, bool oui, const QString&) override {
    // The proposed button goes into the line, so a test that compares the journal also checks the
    // default: oui = true with the text "Sauvegarder ?" gives "oui/non (oui): Sauvegarder ?". The
    // third argument is not logged.
    journal << U("oui/non (%1): ").arg(oui ? U("oui") : U("non")) + text;
    return Suivante(ouiNon, "oui/non");
  }
  // The text is left out: the journal tells that the typed confirmation was asked, and when, not
  // how it was worded.
  bool confirmerParOUI(const QString&) override {
    journal << U("OUI");
    return Suivante(ouis, "OUI");
  }
};

// Base of the tests below: the school's database, the program's modules, the scripted answers and
// the regime window. Derived fixtures change the database by adding SQL to reglages; the tests
// drive the window through its own controls and read the result back with SQL, so they check what
// is stored and not only what is shown.
class RegimeFormTest : public Cdm2Test {
protected:
  // The program's skin, as the client sets it before any window: the pictures show what the user sees.
  SkinProgramme skin;
  // Runs whatever reglages holds at that moment, in order. A derived fixture therefore fills the
  // list first and calls this one last, and a statement that names an exception comes after the
  // one that creates it.
  void prepare() override {
    exec(U("update SERVICE set ACTIF = 1"));
    for (const QString& s : reglages) exec(s);
  }
  void SetUp() override {
    Cdm2Test::SetUp();
    // A fatal failure in the base only returns from the base's SetUp. Without this test the
    // modules would be created on a database that is not ready. TearDown still runs afterwards, so
    // it has to cope with members that were never set.
    if (HasFatalFailure()) return;
    module();
    centraux = creerModulesCentraux();
    portee = std::make_unique<ScopedUserInteraction>(&reponses);
    // The log is a real file in the test's temporary folder. The application gets a bare pointer
    // to it, and this fixture keeps the ownership.
    log = std::make_unique<TLogger>(nullptr, tmp.path() + U("/LogClient.txt"), 6);
    SetApplicationLog(log.get());
  }
  void TearDown() override {
    // The window goes first, while the log, the scripted answers and the modules it may use are
    // still there. Deleting a null form is harmless, as when the test failed before opening it.
    delete form.data();
    // The application's pointer is cleared before the log is freed, otherwise it would point to a
    // dead object until the next SetUp.
    SetApplicationLog(nullptr);
    log.reset();
    portee.reset();
    Cdm2Test::TearDown();
  }
  // Opens the window and puts it on the given regime. It waits for the window to be exposed
  // because the tests type with real key events and move the focus. The result is the same object
  // as form, which the helpers below use, so one window at a time is expected.
  TFGestionRegime* ouvrir(int regime = R::Pension) {
    form = TFrmModele::CreateAvecId<TFGestionRegime>(0, 0);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.data()));
    aller(regime);
    return form.data();
  }
  // Moves the cursor of the shared dataset and not the window itself; the window follows the
  // dataset. The pending events are then run so that the test reads the controls after the change.
  void aller(int regime) {
    EXPECT_TRUE(cdm()->RegimeCDS.Locate(U("ID"), regime)) << regime;
    QCoreApplication::processEvents();
  }
  // Gives a row of the model, from 0, or -1 when no row carries that tariff. The -1 serves to
  // check that a tariff has left the grid. The row must be looked up again after a save, a cancel
  // or a removal, which may move it.
  int ligneDe(int tarif) {
    for (int i = 0; i < form->Tarifs.NbLignes(); ++i)
      if (form->Tarifs.Ligne(i).TarifId == tarif) return i;
    return -1;
  }
  void selectionner(int ligne) {
    // Row 0 of the grid holds the titles, so model row n is grid row n + 1: the first tariff, row
    // 0, is selected at grid row 1.
    form->GridTarif->SetCurrentCell(0, ligne + 1);
    QCoreApplication::processEvents();
    // The edits under the grid show and change the current row, so a selection that did not take
    // would make the test type into another tariff. A fatal assertion leaves only this helper; the
    // calling test goes on unless it looks at HasFatalFailure.
    ASSERT_EQ(form->LigneCourante, ligne);
  }
  void supprimerLigne(int tarif) {
    const int l = ligneDe(tarif);
    ASSERT_GE(l, 0) << tarif;
    selectionner(l);
    // The key acts on the current row, hence the selection just before. Nothing is written here:
    // the tests check that the tariff stays in the database until the save.
    QTest::keyClick(form->GridTarif, Qt::Key_Delete);
  }
  static void choisir(QComboBox* c, const QString& texte) {
    const int i = c->findText(texte);
    ASSERT_GE(i, 0) << texte.toStdString();
    c->setCurrentIndex(i);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex. Without this
    // line whatever the form does on a choice would not run, and the test would see the new text
    // with none of its effects.
    emit c->activated(i);
  }
  void modifier() {
    form->NavFrame1->Modifier->click();
    // Etat as the tests see it: 0 while browsing, 1 while adding, 2 while editing. A save stopped
    // by a check stays in 2, so this helper is not called again before the retry.
    ASSERT_EQ(form->NavFrame1->Etat, 2);
  }
  // Nothing is asserted here, because many tests expect the save to be refused; each one looks at
  // Etat and at the messages itself.
  void valider() { form->NavFrame1->Valider->click(); }
  // The selected text is replaced by the keys. No Return is sent and the click made by valider()
  // does not move the focus, so the text is still being edited when the save starts: the save
  // itself has to take it into account.
  static void taper(QLineEdit* e, const char* texte) {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, U(texte));
  }
  // A null reads as 0. Where null and 0 must be told apart, the tests use scalar() with isNull()
  // or compare the QVariant.
  int nombre(const QString& sql) { return scalar(sql).toInt(); }
  QStringList messages() const {
    QStringList m;
    // Keeps the messages shown and drops the questions and confirmations, which stay in the
    // journal. The 9 characters removed are "message: ". The journal builds up through the test,
    // so a test that checks one step clears it first.
    for (const QString& l : reponses.journal)
      if (l.startsWith(U("message: "))) m << l.mid(9);
    return m;
  }

  // SQL run by prepare(), before the window is opened; adding to it later has no effect.
  QStringList reglages;
  // Must outlive portee, which holds a pointer to it: TearDown releases portee, and the order of
  // declaration gives the same guarantee.
  Reponses reponses;
  std::unique_ptr<ScopedUserInteraction> portee;
  std::unique_ptr<TLogger> log;
  // Becomes null by itself if the window is destroyed in the meantime, so TearDown cannot delete
  // it twice.
  QPointer<TFGestionRegime> form;
};

// ---------------------------------------------------------------- loading

TEST_F(RegimeFormTest, TheRegimeShowsItsTariffsFeesAndNoUnlistedVatRate) {
  auto* f = ouvrir();
  EXPECT_EQ(f->windowTitle(), U("Régimes"));
  EXPECT_EQ(f->DBEdit1->text(), U("PENSION ESSAI"));
  EXPECT_EQ(f->GridTarif->Cells(0, 0), U("Prestation"));
  // Each filled row is made into "prestation|kind|payment" and the list is sorted, so the test
  // does not depend on the order of the rows. Blank rows of the model are skipped. "---" is what a
  // row without that property shows.
  QStringList lignes;
  for (int i = 0; i < f->Tarifs.NbLignes(); ++i)
    if (!f->Tarifs.LigneVide(i))
      lignes << f->GridTarif->Cells(0, i + 1) + U("|") + f->GridTarif->Cells(1, i + 1) + U("|") +
                    f->GridTarif->Cells(2, i + 1);
  lignes.sort();
  EXPECT_EQ(lignes, (QStringList{U("Cafétéria|Ticket|Prépaiement"), U("Déjeuner|Forfait|Prépaiement"),
                                 U("Parking|---|---"), U("Photocopieur|---|Prépaiement")}));
  EXPECT_EQ(f->ComboTva->currentIndex(), -1) << "7,00 is not in TAUX_TVA";
  EXPECT_TRUE(f->ComboTva->isVisibleTo(f));
  EXPECT_EQ(f->FraisFrame->Grille().Ligne(0).Id, R::Frais);
  EXPECT_FALSE(f->Edition);
  EXPECT_FALSE(f->DBEdit1->isEnabled());
}

TEST_F(RegimeFormTest, AnUnlistedVatRateIsSavedAsNullAndAChosenOneAsItsRate) {
  // Follows from the loading test: with no entry selected for 7,00, a save without any change
  // writes null instead of the old rate. Then an entry is chosen and its rate must be stored.
  auto* f = ouvrir();
  modifier();
  valider();
  EXPECT_TRUE(scalar(U("select TAUX_TVA from REGIME where ID = 14300")).isNull());
  modifier();
  // The last entry is expected to be the 20 rate. The stored value is read as text and compared as
  // Money, so 20 and 20.00 are equal.
  choisir(f->ComboTva, f->ComboTva->itemText(f->ComboTva->count() - 1));
  valider();
  EXPECT_EQ(Money::fromString(scalar(U("select cast(TAUX_TVA as varchar(20)) from REGIME where ID = 14300")).toString()),
            Money::fromInt(20));
  EXPECT_TRUE(messages().isEmpty()) << messages().join(U(" / ")).toStdString();
}

// ---------------------------------------------------------------- checks

TEST_F(RegimeFormTest, AnEmptyDesignationStopsTheSaveInEdit) {
  auto* f = ouvrir();
  modifier();
  f->DBEdit1->setFocus();
  f->DBEdit1->selectAll();
  // The Delete key and not taper(): typing an empty text sends no key at all and would leave the
  // old designation in place.
  QTest::keyClick(f->DBEdit1, Qt::Key_Delete);
  valider();
  EXPECT_EQ(messages(), QStringList{U("La saisie de la désignation est obligatoire")});
  // A check that fails leaves the record in edit with what was typed, ready to be corrected;
  // nothing has reached the database.
  EXPECT_EQ(f->NavFrame1->Etat, 2);
  EXPECT_EQ(scalar(U("select DESIGNATION from REGIME where ID = 14300")).toString(), U("PENSION ESSAI"));
}

// The quarter prices and the cafeteria prices take at most 10,000: a larger
// amount is not taken and the row keeps its price.
TEST_F(RegimeFormTest, PricesTakeAtMostTenThousand) {
  auto* f = ouvrir();
  modifier();
  // One amount typed into one edit. The edits of MasksTrimestre go by three for each quarter:
  // price, days, direct debit. Index 0 is thus TARIF1, index 3 is TARIF2 and index 6 is TARIF3.
  struct Cas {
    int tarif;
    QLineEdit* edit;
    const char* colonne;
    const char* tape;
    const char* stocke;  // the row's price after validation
  };
  // Both sides of the limit: 10000 is taken, 10000,01 is not, one cent above. Both the comma and
  // the point are typed as decimal separators. Three cases share one tariff, so a refused price
  // must not disturb its accepted neighbour either.
  const Cas cas[] = {
      {R::TarifForfait, f->MasksTrimestre[0], "TARIF1", "10000", "10000.00"},
      {R::TarifForfait, f->MasksTrimestre[3], "TARIF2", "25000", nullptr},
      {R::TarifForfait, f->MasksTrimestre[6], "TARIF3", "10000,01", nullptr},
      {R::TarifCafeteria, f->edtarif1, "TARIF1", "9999.99", "9999.99"},
      {R::TarifCafeteria, f->edtarif2, "TARIF2", "10001", nullptr},
  };
  // Read before anything is typed, since the save rewrites the rows; for the refused amounts this
  // is the value expected at the end.
  QStringList avant;
  for (const Cas& c : cas)
    avant << scalar(U("select cast(%1 as varchar(20)) from TARIF where ID = ?").arg(U(c.colonne)), {c.tarif}).toString();
  for (const Cas& c : cas) {
    // The same edits serve all the rows of their page, so the row is selected before each entry.
    selectionner(ligneDe(c.tarif));
    c.edit->setFocus();
    c.edit->selectAll();
    QTest::keyClicks(c.edit, U(c.tape));
    // Return ends the entry, which is the moment the amount is taken or refused.
    QTest::keyClick(c.edit, Qt::Key_Return);
    if (!c.stocke) EXPECT_NE(c.edit->text(), U(c.tape)) << c.tape << ": shown back as the row's price";
  }
  valider();
  // A refused amount does not block the save: the edit has already gone back to the row's price,
  // so there is nothing wrong left to stop on.
  ASSERT_EQ(f->NavFrame1->Etat, 0);
  for (int i = 0; i < int(std::size(cas)); ++i) {
    const Cas& c = cas[i];
    const QString stocke =
        scalar(U("select cast(%1 as varchar(20)) from TARIF where ID = ?").arg(U(c.colonne)), {c.tarif}).toString();
    EXPECT_EQ(Money::fromString(stocke), Money::fromString(c.stocke ? U(c.stocke) : avant[i])) << c.tape;
  }
}

// What an edit shows once left is what the row keeps and the save writes:
// a third decimal taken to the cent, a text that is no amount or no number
// of days said and not taken (the row keeps what it had).
TEST_F(RegimeFormTest, ATypedPriceIsShownAsKeptAndAnUnreadableOneIsSaid) {
  auto* f = ouvrir();
  modifier();
  // A refusal is expected where montre and stocke are null: the edit goes back to its earlier
  // text, the stored value stays and the message is given once.
  struct Cas {
    int tarif;
    QLineEdit* edit;
    const char* colonne;
    const char* tape;
    const char* montre;   // the edit once left (an amount, in the workstation's form)
    const char* stocke;   // nullptr: the stored value stays
    const char* message;  // nullptr: none
  };
  // The third decimal is cut and not rounded: 12,349 gives 12.34 where rounding would give 12.35,
  // and 1,255 gives 1.25. The refused cases cover each reason: not an amount, not a number, too
  // high, below 0. TARIF2 of the flat rate is tried twice, which works because neither entry is
  // kept.
  const Cas cas[] = {
      {R::TarifForfait, f->MasksTrimestre[0], "TARIF1", "1,255", "1.25", "1.25", nullptr},
      {R::TarifForfait, f->MasksTrimestre[2], "PRELEVEMENT1", "12,349", "12.34", "12.34", nullptr},
      {R::TarifCafeteria, f->edtarif1, "TARIF1", "2,345", "2.34", "2.34", nullptr},
      {R::TarifForfait, f->MasksTrimestre[3], "TARIF2", "12a5", nullptr, nullptr, "Montant invalide : 12a5"},
      {R::TarifForfait, f->MasksTrimestre[4], "JOUR2", "4x", nullptr, nullptr, "Nombre invalide : 4x"},
      {R::TarifForfait, f->MasksTrimestre[6], "TARIF3", "25000", nullptr, nullptr,
       "Montant trop élevé : 25000 (10 000,00 au plus)"},
      // A price or a direct debit below 0 would pay the family at each
      // passage; a quarter of fewer than 0 days is no count.
      {R::TarifForfait, f->MasksTrimestre[3], "TARIF2", "-4", nullptr, nullptr, "Montant négatif refusé : -4"},
      {R::TarifForfait, f->MasksTrimestre[5], "PRELEVEMENT2", "-1,50", nullptr, nullptr,
       "Montant négatif refusé : -1,50"},
      {R::TarifCafeteria, f->edtarif2, "TARIF2", "-0,01", nullptr, nullptr, "Montant négatif refusé : -0,01"},
      {R::TarifForfait, f->MasksTrimestre[1], "JOUR1", "-3", nullptr, nullptr, "Nombre invalide : -3"},
  };
  QStringList avant;
  for (const Cas& c : cas)
    avant << scalar(U("select cast(%1 as varchar(20)) from TARIF where ID = ?").arg(U(c.colonne)), {c.tarif}).toString();
  for (const Cas& c : cas) {
    selectionner(ligneDe(c.tarif));
    // Read after the selection, because the edit then holds this row's value and not that of the
    // previous case.
    const QString precedent = c.edit->text();
    // Cleared for each case, so that the comparison below sees only what this entry caused,
    // including that an accepted one says nothing.
    reponses.journal.clear();
    c.edit->setFocus();
    c.edit->selectAll();
    QTest::keyClicks(c.edit, U(c.tape));
    QTest::keyClick(c.edit, Qt::Key_Return);
    // The expected amount goes through the program's own formatting, so the test holds whatever
    // the decimal separator of the workstation.
    EXPECT_EQ(c.edit->text(), c.montre ? MontantTarifToStr(Money::fromString(U(c.montre))) : precedent) << c.tape;
    EXPECT_EQ(messages(), c.message ? QStringList{U(c.message)} : QStringList()) << c.tape;
  }
  valider();
  ASSERT_EQ(f->NavFrame1->Etat, 0) << messages().join(U(" / ")).toStdString();
  for (int i = 0; i < int(std::size(cas)); ++i) {
    const Cas& c = cas[i];
    const QString stocke =
        scalar(U("select cast(%1 as varchar(20)) from TARIF where ID = ?").arg(U(c.colonne)), {c.tarif}).toString();
    EXPECT_EQ(Money::fromString(stocke), Money::fromString(c.stocke ? U(c.stocke) : avant[i])) << c.tape;
  }
}

TEST_F(RegimeFormTest, ARowWithoutKindShowsItsPageAndRowAndWritesNothing) {
  auto* f = ouvrir();
  modifier();
  const int tarifs = nombre(U("select count(*) from TARIF"));
  // Choosing a prestation in this list adds its row and makes it current. The kind is left unset,
  // which is the one thing the save must object to.
  choisir(f->ComboAllPrestation, U("Dîner"));
  const int ligne = f->LigneCourante;
  ASSERT_EQ(f->Tarifs.Ligne(ligne).Prestation, U("Dîner"));
  EXPECT_EQ(f->Tarifs.Texte(ligne, TarifGridModel::ColPaiement), U("Prépaiement")) << "a restaurant row is prepaid";
  // Leaves the incomplete row and then its page on purpose: the refused save has to bring back
  // both by itself, which would prove nothing if they were still shown.
  selectionner(0);
  f->PageControl1->setCurrentWidget(f->TabProduits);
  valider();
  EXPECT_EQ(messages(), QStringList{U("La propriété \"Forfait/Ticket\" est obligatoire !")});
  EXPECT_EQ(f->PageControl1->currentWidget(), f->TabPrestations);
  EXPECT_EQ(f->LigneCourante, ligne);
  EXPECT_EQ(f->NavFrame1->Etat, 2);
  EXPECT_EQ(nombre(U("select count(*) from TARIF")), tarifs);
  // The kind chosen, the save goes through.
  choisir(f->ComboForfait, U("Ticket"));
  valider();
  EXPECT_EQ(f->NavFrame1->Etat, 0);
  EXPECT_EQ(nombre(U("select count(*) from TARIF where REGIME = 14300 and PRESTATION = 2 and FORFAIT_TICKET = 2")), 1);
  // The regime's own TICKET flag is written along with its tariffs.
  EXPECT_EQ(nombre(U("select TICKET from REGIME where ID = 14300")), 1);
}

// ---------------------------------------------------------------- removed rows

struct CasRetrait {
  // Also the name of the test, through the generator given to INSTANTIATE_TEST_SUITE_P; Google
  // Test wants letters and digits there, and names that differ.
  const char* nom;
  bool valider;
};

class RetraitTarif : public RegimeFormTest, public ::testing::WithParamInterface<CasRetrait> {};

// The same removal ended in both ways. While editing, the row leaves the grid only; the save
// deletes the tariff, its access rule and the rule's readers, and the cancel brings the row back.
TEST_P(RetraitTarif, TheTariffAndItsRulesGoOnlyWithTheSave) {
  auto* f = ouvrir();
  modifier();
  supprimerLigne(R::TarifForfait);
  EXPECT_EQ(nombre(U("select count(*) from ACCES where ID = 14300")), 1) << "nothing deleted at once";
  if (GetParam().valider) valider();
  else f->NavFrame1->Annuler->click();
  EXPECT_EQ(f->NavFrame1->Etat, 0);
  // The count expected in the three tables: 0 after the save, 1 after the cancel. The three must
  // agree, since a rule left without its tariff, or readers left without their rule, would be half
  // a removal.
  const int reste = GetParam().valider ? 0 : 1;
  EXPECT_EQ(nombre(U("select count(*) from TARIF where ID = 14300")), reste);
  EXPECT_EQ(nombre(U("select count(*) from ACCES where ID = 14300")), reste);
  EXPECT_EQ(nombre(U("select count(*) from ACCES_LECTEURS where ACCES = 14300")), reste);
  EXPECT_EQ(nombre(U("select count(*) from ACCES where ID = 14301")), 1) << "the gate's rule stays";
  EXPECT_EQ(ligneDe(R::TarifForfait) >= 0, !GetParam().valider) << "the grid shows what the database holds";
  EXPECT_TRUE(messages().isEmpty()) << messages().join(U(" / ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Fins, RetraitTarif,
                         ::testing::Values(CasRetrait{"Annuler", false}, CasRetrait{"Valider", true}),
                         [](const auto& i) { return std::string(i.param.nom); });

// The tariff added again is a new row with a new ID, while the access rule stays the same one, ID
// 14300. The rule belongs to the regime and the prestation, so it must be neither deleted with the
// old tariff nor created a second time for the new one.
TEST_F(RegimeFormTest, ARemovedPrestationAddedAgainKeepsItsRules) {
  auto* f = ouvrir();
  modifier();
  supprimerLigne(R::TarifForfait);
  choisir(f->ComboAllPrestation, U("Déjeuner"));
  choisir(f->ComboForfait, U("Forfait"));
  EXPECT_EQ(f->Tarifs.Texte(f->LigneCourante, TarifGridModel::ColJour1), U("75"));
  valider();
  EXPECT_EQ(nombre(U("select count(*) from TARIF where ID = 14300")), 0);
  EXPECT_EQ(nombre(U("select count(*) from TARIF where REGIME = 14300 and PRESTATION = 1 and JOUR1 = 75")), 1);
  EXPECT_EQ(nombre(U("select count(*) from ACCES where ID = 14300")), 1);
  // Exactly one: a second rule for this regime and prestation would mean that default ones had
  // been added beside the kept one.
  EXPECT_EQ(nombre(U("select count(*) from ACCES where REGROUPEMENT = 3 and VALEUR = 14300 and PRESTATION = 1")), 1)
      << "its rule was there: no opening hours imported";
}

// A tariff the database refuses: the regime, its other tariffs, its
// suspensions and fees, and the removed rules stay as they were.
class RegimeTarifRefuse : public RegimeFormTest {
protected:
  void prepare() override {
    // The trigger refuses updates of tariff 14303 alone, so the other writes of the same save can
    // succeed before or after it and have to be undone. The statements are added before the base's
    // prepare(), which runs them.
    reglages << U("create exception E_TARIF 'tarif refusé'")
             << U("create trigger T_TARIF for TARIF before update as begin if (new.ID = 14303) then exception "
                  "E_TARIF; end");
    RegimeFormTest::prepare();
  }
};

// One edit changes four things: the designation, a removed tariff, a changed tariff and a removed
// fee. The database refuses only one of them, and the counts below show that none of the others
// was kept.
TEST_F(RegimeTarifRefuse, NothingOfTheValidationIsWritten) {
  auto* f = ouvrir();
  modifier();
  f->DBEdit1->setFocus();
  f->DBEdit1->selectAll();
  QTest::keyClicks(f->DBEdit1, U("PENSION CHANGEE"));
  supprimerLigne(R::TarifParking);
  // Written straight into the model, without selecting the row, so that this row has a real change
  // to save.
  f->Tarifs.SetTexte(ligneDe(14303), TarifGridModel::ColTarif1, U("3,90"));  // the row the database refuses
  // Queued before the call, because SupprimerLigne asks for a confirmation while it runs.
  reponses.answers = {MsgButton::Oui};  // the fee's removal
  f->FraisFrame->SelectionnerLigne(0);
  f->FraisFrame->SupprimerLigne();
  // The fee is only noted for removal, like the tariffs; its row is expected in the database until
  // the save succeeds.
  ASSERT_EQ(f->FraisFrame->FraisSupprimes(), QStringList{U("14300")});
  valider();
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages().first().contains(U("tarif refusé"))) << messages().first().toStdString();
  EXPECT_EQ(scalar(U("select DESIGNATION from REGIME where ID = 14300")).toString(), U("PENSION ESSAI"));
  EXPECT_EQ(nombre(U("select count(*) from TARIF where ID = 14301")), 1);
  EXPECT_EQ(nombre(U("select count(*) from ACCES where ID = 14301")), 1);
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where ID = 14300")), 1);
  // Not the same end as a failed check: there the record stays in edit, while after a refusal by
  // the database the window returns to browsing and reads the stored values again, so what was
  // typed is gone.
  EXPECT_EQ(f->NavFrame1->Etat, 0);
  EXPECT_EQ(f->DBEdit1->text(), U("PENSION ESSAI")) << "the window shows the database again";
  EXPECT_GE(ligneDe(R::TarifParking), 0);
}

// The ticket consumption limit, where the installation uses it: a third
// decimal taken to the cent, a text that is no amount refused before
// anything is written (it used to clear the limit).
class RegimeLimiteConso : public RegimeFormTest {
protected:
  // The first statement turns the limit on for the installation, without which the edit is not
  // expected on the window. The second gives the regime a known limit, 80, to compare with after a
  // refusal.
  void prepare() override {
    reglages << U("update PARAM_APPLI set LIMITE_CONSO = 1") << U("update REGIME set LIMITE_CONSO = 80 where ID = 14300");
    RegimeFormTest::prepare();
  }
  // Hides the two-argument taper() of the base fixture, so tests of this class can only type into
  // the limit's edit. As there, no Return is sent and the save reads the edit.
  void taper(const char* texte) {
    form->EditLimiteConso->setFocus();
    form->EditLimiteConso->selectAll();
    QTest::keyClicks(form->EditLimiteConso, U(texte));
  }
  Money limite() {
    return Money::fromString(scalar(U("select cast(LIMITE_CONSO as varchar(20)) from REGIME where ID = 14300")).toString());
  }
};

TEST_F(RegimeLimiteConso, AnUnreadableLimitIsRefusedAndATypedOneKeptToTheCent) {
  auto* f = ouvrir();
  ASSERT_TRUE(f->EditLimiteConso->isVisibleTo(f));
  modifier();
  taper("12a5");
  valider();
  EXPECT_EQ(messages(), QStringList{U("Montant invalide : 12a5")});
  EXPECT_EQ(f->NavFrame1->Etat, 2);
  EXPECT_EQ(limite(), Money::fromInt(80));
  // No modifier() before the next entry: the refused save has left the record in edit, and the
  // correction is made in the same edit.
  reponses.journal.clear();
  taper("45,678");
  valider();
  EXPECT_TRUE(messages().isEmpty()) << messages().join(U(" / ")).toStdString();
  EXPECT_EQ(f->NavFrame1->Etat, 0);
  // Cut to the cent like the prices: 45,678 becomes 45.67, not 45.68.
  EXPECT_EQ(limite(), Money::fromString(U("45.67")));
  reponses.journal.clear();
  modifier();
  taper("-10");
  valider();
  EXPECT_EQ(messages(), QStringList{U("Montant négatif refusé : -10")});
  EXPECT_EQ(f->NavFrame1->Etat, 2);
  EXPECT_EQ(limite(), Money::fromString(U("45.67")));
}

// A count of passages per day below 0 is no limit the decision can read
// (0 is "no limit"): said, and nothing written.
TEST_F(RegimeFormTest, ANegativeDailyPassageCountIsRefused) {
  auto* f = ouvrir();
  const std::pair<TDBEdit*, const char*> cas[] = {{f->EditPassResto, "NPASSAGERESTO"},
                                                  {f->EditPassCafet, "NPASSAGESCAFETERIA"},
                                                  {f->EditPassAcces, "NPASSAGESACCES"},
                                                  {f->EditPassPhotocop, "NPASSAGESPHOTOCOPIE"}};
  for (const auto& [edit, colonne] : cas) {
    // Kept as a QVariant and not as a number, so that a null turned into 0 by a refused save would
    // be noticed.
    const QVariant avant = scalar(U("select %1 from REGIME where ID = 14300").arg(U(colonne)));
    reponses.journal.clear();
    modifier();
    taper(edit, "-5");
    valider();
    EXPECT_EQ(messages(), QStringList{U("Le nombre de passages par jour ne peut être négatif : -5")}) << colonne;
    EXPECT_EQ(f->NavFrame1->Etat, 2) << colonne;
    EXPECT_EQ(scalar(U("select %1 from REGIME where ID = 14300").arg(U(colonne))), avant) << colonne;
    // The refusal leaves the record in edit with -5 typed. It is cancelled so that the next column
    // starts from browsing and fails, if it does, for its own value only.
    f->NavFrame1->Annuler->click();
    ASSERT_EQ(f->NavFrame1->Etat, 0) << colonne;
  }
  // 0, no limit, goes through.
  modifier();
  // The boundary itself: -5 is refused above, 0 must be accepted.
  taper(f->EditPassResto, "0");
  reponses.journal.clear();
  valider();
  EXPECT_EQ(f->NavFrame1->Etat, 0) << messages().join(U(" / ")).toStdString();
  EXPECT_EQ(nombre(U("select NPASSAGERESTO from REGIME where ID = 14300")), 0);
}

// ---------------------------------------------------------------- imported code

class RegimeCodeImporte : public RegimeFormTest {
protected:
  void prepare() override {
    // With this setting the page offers a list of imported codes in place of the free edit, as the
    // first checks of the test below show.
    reglages << U("update PARAMETRES_GENERAUX set ISC = 1");
    RegimeFormTest::prepare();
  }
};

TEST_F(RegimeCodeImporte, ACodeAnotherRegimeUsesIsEmptied) {
  auto* f = ouvrir(Regime::Ticket);
  EXPECT_EQ(f->LabelCode->text(), U("Code importation régime"));
  EXPECT_TRUE(f->DbLookUpSconet->isVisibleTo(f));
  EXPECT_FALSE(f->EditGep->isVisibleTo(f));
  modifier();
  // Refused as soon as it is chosen, before any save: the message comes at once and the list goes
  // back to its first entry, so the code cannot be given to two regimes.
  choisir(f->DbLookUpSconet, U("DEMI-PENSIONNAIRE 5 JOURS"));
  EXPECT_EQ(messages(), QStringList{U("Ce régime importé est déjà affecté à un régime")});
  EXPECT_EQ(f->DbLookUpSconet->currentIndex(), 0);
  choisir(f->DbLookUpSconet, U("INTERNE"));
  valider();
  // What is stored is the code, INT, not the label shown in the list. "Aucun" is stored as null
  // further down, not as a text.
  EXPECT_EQ(scalar(U("select REGIME_SCONET from REGIME where ID = 3")).toString(), U("INT"));
  modifier();
  choisir(f->DbLookUpSconet, U("Aucun"));
  valider();
  EXPECT_TRUE(scalar(U("select REGIME_SCONET from REGIME where ID = 3")).isNull());
}

// ---------------------------------------------------------------- deletion

const QString Question = U("question: Confirmation de la suppression du régime PENSION ESSAI");
// Expected as logged by Reponses: the "(oui)" is the answer proposed by default, so this line
// checks it too.
const QString Sauvegarde = U("oui/non (oui): Sauvegarder les individus supprimés ?");
// Compared with the end of the line only, whatever the logger puts before it.
const QString Ligne = U("-Suppression du régime PENSION ESSAI et des individus associés par l'utilisateur.");

TEST_F(RegimeFormTest, DeletionRefusedAtEitherQuestionDeletesNothing) {
  auto* f = ouvrir();
  reponses.answers = {MsgButton::Non};
  f->NavFrame1->Supprimer->click();
  // The first refusal ends everything: the typed confirmation is not asked, and no message
  // follows.
  EXPECT_EQ(reponses.journal, QStringList{Question});
  reponses.journal.clear();
  reponses.answers = {MsgButton::Oui};
  reponses.ouis = {false};
  f->NavFrame1->Supprimer->click();
  // Accepted at the first question and refused at the second: the cancellation is announced, and
  // the question about the backup is never reached.
  EXPECT_EQ(reponses.journal,
            (QStringList{Question, U("OUI"), U("message: La suppresion est annulée (650 ms)")}));
  EXPECT_EQ(nombre(U("select count(*) from REGIME where ID = 14300")), 1);
  EXPECT_EQ(nombre(U("select count(*) from INDIVIDU where REGIME = 14300")), 2);
}

// The whole deletion, with the backup accepted. It covers the three prompts in their order, what
// is copied, what is deleted in each table that refers to the regime, the log line and the window
// afterwards.
TEST_F(RegimeFormTest, DeletionBacksUpExactlyItsIndividualsAndLeavesNothingNamingTheRegime) {
  auto* f = ouvrir();
  const int individus = nombre(U("select count(*) from INDIVIDU"));
  reponses.answers = {MsgButton::Oui};
  reponses.ouis = {true};
  reponses.ouiNon = {true};
  f->NavFrame1->Supprimer->click();
  ASSERT_GE(reponses.journal.size(), 3);
  // Only the first three lines are compared, then the last one, so what is shown during the work
  // may vary.
  EXPECT_EQ(reponses.journal.mid(0, 3), (QStringList{Question, U("OUI"), Sauvegarde}));
  EXPECT_EQ(reponses.journal.last(), U("message: La suppresion est terminée (650 ms)"));
  // The two counts together say "exactly": two rows in all, and both are the regime's own
  // individuals. The first alone would accept two others, the second alone would accept extra
  // ones.
  EXPECT_EQ(nombre(U("select count(*) from SUP_INDIVIDU")), 2);
  EXPECT_EQ(nombre(U("select count(*) from SUP_INDIVIDU where ID in (14300, 14301)")), 2);
  EXPECT_EQ(nombre(U("select count(*) from REGIME where ID = 14300")), 0);
  EXPECT_EQ(nombre(U("select count(*) from INDIVIDU")), individus - 2);
  EXPECT_EQ(nombre(U("select count(*) from SUSPENSION where ID = 14300")), 0);
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where ID = 14300")), 0);
  EXPECT_EQ(nombre(U("select count(*) from TARIF where REGIME = 14300")), 0);
  // REGROUPEMENT = 3 marks a row whose VALEUR is the ID of a regime; without that condition the
  // same number could mean something else.
  EXPECT_EQ(nombre(U("select count(*) from ACCES where REGROUPEMENT = 3 and VALEUR = 14300")), 0);
  ASSERT_FALSE(log->GetLines().isEmpty());
  EXPECT_TRUE(log->GetLines().last().endsWith(Ligne)) << log->GetLines().last().toStdString();
  EXPECT_FALSE(cdm()->RegimeCDS.Locate(U("ID"), R::Pension)) << "the list no longer has it";
  EXPECT_NE(f->DBEdit1->text(), U("PENSION ESSAI"));
}

class RegimeSuppressionRefusee : public RegimeFormTest {
protected:
  void prepare() override {
    // The deletion fails on the regime's own row, so whatever was removed before it, individuals,
    // suspensions or fees, has to come back. The trigger holds for any regime, not only the one
    // tested.
    reglages << U("create exception E_REGIME 'régime protégé'")
             << U("create trigger T_REGIME for REGIME before delete as begin exception E_REGIME; end");
    RegimeFormTest::prepare();
  }
};

TEST_F(RegimeSuppressionRefusee, NothingIsDeletedTheErrorIsShownAndNothingLogged) {
  auto* f = ouvrir();
  const int individus = nombre(U("select count(*) from INDIVIDU"));
  reponses.answers = {MsgButton::Oui};
  reponses.ouis = {true};
  // No backup here, so this test looks at the deletion alone; the next one accepts the backup and
  // checks that it is taken back.
  reponses.ouiNon = {false};
  f->NavFrame1->Supprimer->click();
  ASSERT_FALSE(messages().isEmpty());
  EXPECT_TRUE(messages().last().contains(U("régime protégé"))) << messages().last().toStdString();
  EXPECT_FALSE(messages().contains(U("La suppresion est terminée")));
  EXPECT_EQ(nombre(U("select count(*) from INDIVIDU")), individus);
  EXPECT_EQ(nombre(U("select count(*) from SUSPENSION where ID = 14300")), 1);
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where ID = 14300")), 1);
  EXPECT_EQ(nombre(U("select count(*) from REGIME where ID = 14300")), 1);
  // The log must not tell of a deletion that was undone, so the line may be written only once the
  // deletion is certain.
  for (const QString& l : log->GetLines()) EXPECT_FALSE(l.contains(U("Suppression du régime"))) << l.toStdString();
  EXPECT_EQ(f->DBEdit1->text(), U("PENSION ESSAI"));
}

// Backed up, then the deletion undone: they stay, their backup goes.
TEST_F(RegimeSuppressionRefusee, AFailureAfterTheBackupLeavesNoBackupOfThoseWhoStay) {
  auto* f = ouvrir();
  reponses.answers = {MsgButton::Oui};
  reponses.ouis = {true};
  reponses.ouiNon = {true};
  f->NavFrame1->Supprimer->click();
  ASSERT_FALSE(messages().isEmpty());
  EXPECT_TRUE(messages().last().contains(U("régime protégé"))) << messages().last().toStdString();
  EXPECT_EQ(nombre(U("select count(*) from INDIVIDU where ID in (14300, 14301)")), 2);
  EXPECT_EQ(nombre(U("select count(*) from SUP_INDIVIDU where ID in (14300, 14301)")), 0);
}

// ---------------------------------------------------------------- pages

class RegimePages : public RegimeFormTest {
protected:
  void prepare() override {
    // Both settings are in place before the window opens. The second is the one that lets the
    // family-quotient box appear on the restaurant page.
    reglages << U("update PARAMETRES_GENERAUX set CAFET_FORFAIT_MIDI_LIEE = 1, USE_QUOTIENT_FAMILIAL = 1");
    RegimeFormTest::prepare();
  }
};

// Goes through each page in a single edit and takes pictures of them on the way. The assertions
// are about which page and controls are shown for the current row. The final cancel shows that
// nothing of this was stored.
TEST_F(RegimePages, EachPageAndServiceInEdit) {
  auto* f = ouvrir();
  f->resize(760, 700);
  modifier();
  // Restaurant flat rate in family-quotient day mode.
  selectionner(ligneDe(R::TarifForfait));
  ASSERT_TRUE(f->CheckBoxQuotientFamilial->isVisibleTo(f));
  // Switches the same edits from prices to day counts: the title becomes "Jours", the separate
  // title of the days goes, and the price of 1234.50 is shown as 1234. The second click below goes
  // back to prices.
  f->CheckBoxQuotientFamilial->click();
  EXPECT_EQ(f->Notebook->currentWidget(), f->PageResto);
  EXPECT_EQ(f->LabelTitreTarif->text(), U("Jours"));
  EXPECT_FALSE(f->LabelTitreJours->isVisibleTo(f));
  EXPECT_EQ(f->MasksTrimestre[0]->text(), U("1234")) << "day counts are whole";
  RenderScreenshot(*f, U("regime_prestations_resto_qf_jours.png"));
  f->CheckBoxQuotientFamilial->click();
  EXPECT_EQ(f->LabelTitreTarif->text(), U("Tarif"));
  EXPECT_TRUE(f->LabelTitreJours->isVisibleTo(f));
  RenderScreenshot(*f, U("regime_prestations_resto.png"));
  // Cafeteria flat rate: the note instead of the prices.
  selectionner(ligneDe(R::TarifCafeteria));
  // A change of kind is enough to change the content of the page: the flat rate has no prices to
  // type, so the note takes their place, and "Ticket" brings the prices back.
  choisir(f->ComboForfait, U("Forfait"));
  EXPECT_EQ(f->Notebook->currentWidget(), f->PageCafet);
  EXPECT_TRUE(f->MemoCafetForfait->isVisibleTo(f));
  EXPECT_FALSE(f->edtarif1->isVisibleTo(f));
  EXPECT_TRUE(f->MemoCafetForfait->toPlainText().startsWith(U("-Il n'est autorisé qu'un seul passage pour le midi, ")));
  RenderScreenshot(*f, U("regime_prestations_cafeteria_forfait.png"));
  choisir(f->ComboForfait, U("Ticket"));
  EXPECT_TRUE(f->edtarif1->isVisibleTo(f));
  RenderScreenshot(*f, U("regime_prestations_cafeteria_ticket.png"));
  selectionner(ligneDe(R::TarifPhotocopie));
  EXPECT_EQ(f->Notebook->currentWidget(), f->PagePhotocop);
  EXPECT_EQ(f->EditPhotocopGratuit->text(), U("20"));
  RenderScreenshot(*f, U("regime_prestations_photocopieur.png"));
  selectionner(ligneDe(R::TarifParking));
  EXPECT_EQ(f->Notebook->currentWidget(), f->PageVide);
  // The gate has neither kind nor payment, so the list of kinds is closed for this row and the
  // page is the blank one.
  EXPECT_FALSE(f->ComboForfait->isEnabled());
  f->PageControl1->setCurrentWidget(f->TabAcces);
  RenderScreenshot(*f, U("regime_acces.png"));
  f->PageControl1->setCurrentWidget(f->TabSuspensions);
  RenderScreenshot(*f, U("regime_suspensions.png"));
  f->PageControl1->setCurrentWidget(f->TabProduits);
  RenderScreenshot(*f, U("regime_produits.png"));
  f->NavFrame1->Annuler->click();
  // The mode was switched on and off and 1234 was shown for 1234.50: the cents must still be in
  // the database after the cancel.
  EXPECT_EQ(Money::fromString(scalar(U("select cast(TARIF1 as varchar(20)) from TARIF where ID = 14300")).toString()),
            Money::fromString(U("1234.50")));
}

// The monthly family-quotient mode: the current month's strip of a flat
// rate priced by brackets, and its "...", are usable while the regime is
// only looked at, as while it is edited.
class RegimeMoisCourant : public RegimeFormTest {
protected:
  void prepare() override {
    // The strip needs both levels: the monthly mode of the installation, and the tariff itself
    // priced by brackets.
    reglages << U("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL = 1, USE_QUOTIENT_FAMILIAL_MOIS = 1")
             << U("update TARIF set USE_QUOTIENT_FAMILIAL = 1 where ID = %1").arg(R::TarifForfait);
    RegimeFormTest::prepare();
  }
  void TearDown() override {
    // Montrer is static and outlives the test, while the function put in it may refer to the
    // test's local variables. Clearing it here covers the tests that stop on a failed assertion
    // too.
    TQuotientMoisCourantTarifFrame::Montrer = nullptr;
    RegimeFormTest::TearDown();
  }
};

TEST_F(RegimeMoisCourant, TheCurrentMonthStripIsUsableWhileBrowsing) {
  auto* f = ouvrir();
  int ouverts = 0;
  // Stands in for the dialog, which would otherwise wait for a user: it counts the opening and
  // returns 0.
  TQuotientMoisCourantTarifFrame::Montrer = [&](TQuotientMoisTarifForm&) { return ++ouverts, 0; };
  const auto utilisable = [&](const char* etat) {
    // The tariff is selected afresh at each stage, because the change of mode may have moved the
    // current row or redone the page.
    selectionner(ligneDe(R::TarifForfait));
    ASSERT_TRUE(f->FrameMoisCourant) << etat;
    EXPECT_TRUE(f->FrameMoisCourant->isVisibleTo(f)) << etat;
    EXPECT_TRUE(f->FrameMoisCourant->isEnabled()) << etat;
    EXPECT_TRUE(f->FrameMoisCourant->ButtonQuotientsMois->isEnabled()) << etat;
  };
  utilisable("browsing");
  // A fatal assertion inside the lambda leaves the lambda only. Without this test the next line
  // would use a strip that may be null.
  if (HasFatalFailure()) return;
  QTest::mouseClick(f->FrameMoisCourant->ButtonQuotientsMois, Qt::LeftButton);
  EXPECT_EQ(ouverts, 1);
  // Checked beside the strip on purpose: enabling the whole page would make the strip usable too,
  // but would also let the prices be changed while browsing.
  EXPECT_FALSE(f->MasksTrimestre[0]->isEnabled()) << "the prices wait for the modification mode";
  modifier();
  utilisable("editing");
  f->NavFrame1->Annuler->click();
  utilisable("browsing again");
  EXPECT_FALSE(f->MasksTrimestre[0]->isEnabled());
}

// The strip's captions are shown whole on the flat rate's page.
TEST_F(RegimeMoisCourant, TheCurrentMonthStripShowsItsCaptionsWhole) {
  auto* f = ouvrir();
  f->show();
  selectionner(ligneDe(R::TarifForfait));
  ASSERT_TRUE(f->FrameMoisCourant);
  QCoreApplication::processEvents();
  for (QLabel* l : f->FrameMoisCourant->findChildren<QLabel*>()) {
    // Two conditions, as either can fail alone: a label may be squeezed below the width its text
    // needs, or have that width and still run past the edge of the page. The second one measures
    // the label in the page's coordinates.
    EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
    EXPECT_TRUE(f->PageResto->rect().contains(
        QRect(l->mapTo(f->PageResto, QPoint(0, 0)), QSize(l->sizeHint().width(), l->height()))))
        << l->text().toStdString();
  }
  RenderScreenshot(*f, U("regime_mois_courant.png"));
}

// Looking at the month counts while browsing changes no price: neither the
// prices shown nor what a later untouched save stores.
TEST_F(RegimeMoisCourant, TheMonthCountsLookedAtWhileBrowsingLeaveThePricesAlone) {
  auto* f = ouvrir();
  // The dialog is opened and closed at once with no change; only what the form does afterwards is
  // tested.
  TQuotientMoisCourantTarifFrame::Montrer = [](TQuotientMoisTarifForm&) { return 0; };
  const QString stocke = scalar(U("select cast(TARIF1 as varchar(20)) from TARIF where ID = %1").arg(R::TarifForfait))
                             .toString();
  selectionner(ligneDe(R::TarifForfait));
  ASSERT_TRUE(f->FrameMoisCourant);
  const QString montre = f->MasksTrimestre[0]->text();
  QTest::mouseClick(f->FrameMoisCourant->ButtonQuotientsMois, Qt::LeftButton);
  // The edit shows the price and not a day count: while browsing, the month's count must not be
  // copied into it.
  EXPECT_EQ(f->MasksTrimestre[0]->text(), montre);
  modifier();
  // The save without any entry shows whether the look at the dialog left a change waiting in the
  // row, which the unchanged text alone would not reveal.
  valider();
  EXPECT_EQ(scalar(U("select cast(TARIF1 as varchar(20)) from TARIF where ID = %1").arg(R::TarifForfait)).toString(),
            stocke);
  // While editing, the month's count becomes the quarters' day counts.
  modifier();
  selectionner(ligneDe(R::TarifForfait));
  QTest::mouseClick(f->FrameMoisCourant->ButtonQuotientsMois, Qt::LeftButton);
  EXPECT_EQ(f->MasksTrimestre[0]->text(), QString::number(f->FrameMoisCourant->GetNJour()));
  // Makes sure the line above proves something: if the day count were equal to the price shown
  // before, a copy that did not happen would go unnoticed.
  EXPECT_NE(f->MasksTrimestre[0]->text(), montre);
}

TEST_F(RegimeFormTest, TheBlockingDaysAreReadBackHoweverTheDialogCloses) {
  auto* f = ouvrir();
  modifier();
  bool active = false;
  // Replaces the window for the days by a function that receives the stored days and whether they
  // may be changed, and returns the days chosen.
  f->EditerJoursBloquants = [&](const TJoursSemaine& jours, bool edition) {
    active = edition;
    EXPECT_EQ(jours, (TJoursSemaine{true, false, false, false, true, false, false}));
    return TJoursSemaine{false, true, false, false, false, false, false};
  };
  selectionner(ligneDe(R::TarifForfait));
  f->BoutonResaBloquant->click();
  EXPECT_TRUE(active);
  valider();
  // One character for each day, in the order of the array: the second value is the only true one,
  // which gives 0100000.
  EXPECT_EQ(scalar(U("select DAYS_RESA_BLOQUANT from TARIF where ID = 14300")).toString(), U("0100000"));
}
}  // namespace

namespace {
// With the midday-evening counter: the weekly count is part of the regime's
// validation, refused with it, and a new regime starts at 0.
class RegimeCompteur : public RegimeFormTest {
protected:
  void prepare() override {
    reglages << U("update PARAMETRES_GENERAUX set COMPTEUR_MIDI_SOIR = 1")
             << U("update REGIME set N_PASSAGES_SEMAINE_MIDI_SOIR = 4 where ID = 14300")
             << U("create exception E_TARIF 'tarif refusé'")
             << U("create trigger T_TARIF for TARIF before update as begin if (new.ID = 14303 and new.NB_JOUR_SEM = 3) "
                  "then exception E_TARIF; end");
    RegimeFormTest::prepare();
  }
};

TEST_F(RegimeCompteur, TheWeeklyCountIsSavedWithTheRegimeOrNotAtAll) {
  auto* f = ouvrir();
  ASSERT_TRUE(f->FrameNPassages->isVisibleTo(f));
  EXPECT_EQ(f->FrameNPassages->EditNPassagesSemMidiSoir->value(), 4);
  modifier();
  f->FrameNPassages->EditNPassagesSemMidiSoir->setValue(9);
  selectionner(ligneDe(R::TarifCafeteria));
  f->edNJourSem->setText(U("3"));
  // setText gives neither focus nor key event, so the handler for leaving the edit is called by
  // hand; without it the 3 would stay in the edit and not reach the row.
  f->edNJourSemExit(f->edNJourSem);
  valider();
  // The count of 9 was valid in itself; it is refused because the tariff of the same save was. The
  // 4 shown below is the stored value read again.
  EXPECT_EQ(nombre(U("select N_PASSAGES_SEMAINE_MIDI_SOIR from REGIME where ID = 14300")), 4);
  EXPECT_EQ(f->FrameNPassages->EditNPassagesSemMidiSoir->value(), 4) << "shown as stored";
  modifier();
  f->FrameNPassages->EditNPassagesSemMidiSoir->setValue(12);
  valider();
  EXPECT_EQ(nombre(U("select N_PASSAGES_SEMAINE_MIDI_SOIR from REGIME where ID = 14300")), 12);
  f->NavFrame1->Ajouter->click();
  // 0 and not 12: the count of the regime shown before must not be carried over to the new one.
  EXPECT_EQ(f->FrameNPassages->EditNPassagesSemMidiSoir->value(), 0);
  f->NavFrame1->Annuler->click();
}
}  // namespace

namespace {
TEST_F(RegimeFormTest, ANewRegimeIsSavedWithItsDefaultsAndTariff) {
  auto* f = ouvrir();
  const int regimes = nombre(U("select count(*) from REGIME"));
  f->NavFrame1->Ajouter->click();
  ASSERT_EQ(f->NavFrame1->Etat, 1);
  // The tariffs of the regime that was shown are not taken over; the new one starts with an empty
  // grid.
  EXPECT_TRUE(f->Tarifs.GetPrestationsTarifs().isEmpty());
  EXPECT_TRUE(f->CheckDroitConstate->isChecked());
  f->DBEdit1->setFocus();
  QTest::keyClicks(f->DBEdit1, U("nouveau"));
  choisir(f->ComboAllPrestation, U("Dîner"));
  choisir(f->ComboForfait, U("Ticket"));
  f->MasksTrimestre[0]->setText(U("3,75"));
  // As with the weekly days, a text set by the program does not trigger the form's reaction to an
  // entry, so the handler is called with the edit concerned.
  f->ControlSaisieClick(f->MasksTrimestre[0]);
  valider();
  ASSERT_EQ(f->NavFrame1->Etat, 0) << messages().join(U(" / ")).toStdString();
  EXPECT_EQ(nombre(U("select count(*) from REGIME")), regimes + 1);
  // Typed in small letters and stored in capitals, hence the search for NOUVEAU; that name is also
  // the only way for the test to find the new ID.
  const int id = nombre(U("select ID from REGIME where DESIGNATION = 'NOUVEAU'"));
  ASSERT_GT(id, R::Pension);
  EXPECT_EQ(nombre(U("select NPASSAGESACCES from REGIME where ID = %1").arg(id)), 100);
  EXPECT_EQ(nombre(U("select DROITCONSTATE from REGIME where ID = %1").arg(id)), 1);
  // TICKET and FORFAIT follow the kinds of the regime's tariffs: with a single tariff, a ticket,
  // they are 1 and 0.
  EXPECT_EQ(nombre(U("select TICKET from REGIME where ID = %1").arg(id)), 1);
  EXPECT_EQ(nombre(U("select FORFAIT from REGIME where ID = %1").arg(id)), 0);
  EXPECT_EQ(scalar(U("select cast(TARIF1 as varchar(20)) from TARIF where REGIME = %1 and PRESTATION = 2").arg(id))
                .toString(),
            U("3.75"));
  EXPECT_EQ(f->DBEdit1->text(), U("NOUVEAU")) << "the window stays on the new regime";
}
}  // namespace

namespace {
// A suspension typed in the regime's page is written with the regime, and
// not at all when a tariff is refused.
class RegimeSuspension : public RegimeFormTest {
protected:
  void prepare() override {
    reglages << U("create exception E_TARIF 'tarif refusé'")
             << U("create trigger T_TARIF for TARIF before update as begin if (new.ID = 14303 and new.NB_JOUR_SEM = 3) "
                  "then exception E_TARIF; end");
    RegimeFormTest::prepare();
  }
  void taperSuspension(TFGestionRegime* f) {
    // Count() is the index just past the last row: writing there starts a new suspension, which
    // afterwards is the row Count() - 1. The period is left as the new row has it.
    const int i = f->FSuspension->Lignes.Count();
    TLigneSuspension& l = f->FSuspension->Lignes.Ligne(i);
    l.Service = TLignesSuspension::TousServices;
    l.Cause = U("Grève");
  }
  // Counts only the suspension typed by the test, attached to this regime and covering every
  // service, which is stored as 6. The one already in the database is left out.
  int greves() { return nombre(U("select count(*) from SUSPENSION where REGROUPEMENT = 3 and VALEUR = 14300 and "
                                  "CAUSE = 'Grève' and SERVICE = 6")); }
};

// The first save carries a suspension and a refused tariff: the typed row goes from the database
// and from the page, 1 row again. It is typed a second time, since nothing of it is left, and the
// save then gives 2 rows.
TEST_F(RegimeSuspension, IsWrittenWithTheRegimeOrNotAtAll) {
  auto* f = ouvrir();
  ASSERT_EQ(f->FSuspension->Lignes.Count(), 1);
  modifier();
  taperSuspension(f);
  selectionner(ligneDe(R::TarifCafeteria));
  f->edNJourSem->setText(U("3"));
  f->edNJourSemExit(f->edNJourSem);
  valider();
  EXPECT_EQ(greves(), 0);
  EXPECT_EQ(f->FSuspension->Lignes.Count(), 1) << "the page shows the database again";
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages().first().contains(U("tarif refusé"))) << messages().first().toStdString();
  modifier();
  taperSuspension(f);
  valider();
  EXPECT_EQ(greves(), 1);
  EXPECT_EQ(f->FSuspension->Lignes.Count(), 2);
}

// A period typed upside down is said before anything is written; the record
// stays in edit with what was typed, the suspensions' page and row shown.
TEST_F(RegimeSuspension, APeriodEndingBeforeItsStartStopsTheSaveInEdit) {
  auto* f = ouvrir();
  modifier();
  taperSuspension(f);
  const int ligne = f->FSuspension->Lignes.Count() - 1;
  f->FSuspension->Lignes.Ligne(ligne).Debut = DateTime::fromDate(2027, 3, 1);
  f->FSuspension->Lignes.Ligne(ligne).Fin = DateTime::fromDate(2027, 1, 1);
  // Another page is put in front, so that the refused save has to bring the suspensions back by
  // itself.
  f->PageControl1->setCurrentWidget(f->TabPrestations);
  valider();
  EXPECT_EQ(messages(), QStringList{U("La suspension \"Grève\" finit le 01/01/2027, avant son début le 01/03/2027")});
  EXPECT_EQ(f->NavFrame1->Etat, 2);
  EXPECT_EQ(f->PageControl1->currentWidget(), f->TabSuspensions);
  EXPECT_EQ(f->FSuspension->LigneCourante(), ligne);
  EXPECT_EQ(greves(), 0);
  // Corrected in place: the row is still there as it was typed and the record still in edit, so
  // the save is repeated without a new modification.
  f->FSuspension->Lignes.Ligne(ligne).Fin = DateTime::fromDate(2027, 3, 31);
  reponses.journal.clear();
  valider();
  EXPECT_EQ(f->NavFrame1->Etat, 0) << messages().join(U(" / ")).toStdString();
  EXPECT_EQ(greves(), 1);
}
}  // namespace

namespace {
// The blocking days through their own window, closed without "Fermer".
TEST_F(RegimeFormTest, TheBlockingDaysWindowIsReadBackWhenClosedOtherwise) {
  auto* f = ouvrir();
  modifier();
  selectionner(ligneDe(R::TarifForfait));
  bool montre = false;
  // Takes the place of showing the real window: the window is filled in by the form, its boxes are
  // changed as a user would, and it returns 0 instead of the button's result.
  TFResaTarif::Montrer = [&](TFResaTarif& d) {
    montre = true;
    EXPECT_TRUE(d.Fdays->CheckBox1->isChecked());
    EXPECT_TRUE(d.Fdays->CheckBox5->isChecked());
    d.Fdays->CheckBox1->setChecked(false);
    d.Fdays->CheckBox7->setChecked(true);
    return 0;  // the title bar's close
  };
  f->BoutonResaBloquant->click();
  // Cleared at once, because the function refers to a local variable of this test and Montrer is
  // static.
  TFResaTarif::Montrer = nullptr;
  EXPECT_TRUE(montre);
  valider();
  // From 1000100, with day 1 removed and day 7 added: days 5 and 7 remain, that is 0000101.
  EXPECT_EQ(scalar(U("select DAYS_RESA_BLOQUANT from TARIF where ID = 14300")).toString(), U("0000101"));
}
}  // namespace

// The regime saved as it shows, its tariffs selected one after the other:
// every tariff keeps what it holds, amounts, nulls and year included.
TEST_F(RegimeFormTest, TariffsSavedAsTheyShowKeepWhatTheyHold) {
  // Puts in the values a careless save would change: nulls that an empty edit could turn into 0,
  // and a past year that could be replaced by the current one. Done before the window opens, so
  // that it loads them.
  exec(U("update TARIF set TARIF2 = null, JOUR3 = null, PRELEVEMENT3 = null, ANNEE = 2019 where REGIME = %1")
           .arg(R::Pension));
  // The whole of the regime's tariffs in one text, taken before and after the save. Joining a null
  // makes the whole text null in SQL, so each column that may be null becomes '-', which also
  // keeps null apart from 0. The inner select fixes the order of the rows.
  const QString sql = U("select list(ID || '/' || coalesce(PRESTATION, '-') || '/' || coalesce(TARIF1, '-') || '/' || "
                        "coalesce(TARIF2, '-') || '/' || coalesce(TARIF3, '-') || '/' || coalesce(JOUR1, '-') || '/' || "
                        "coalesce(JOUR2, '-') || '/' || coalesce(JOUR3, '-') || '/' || coalesce(PRELEVEMENT1, '-') || '/' || "
                        "coalesce(PRELEVEMENT2, '-') || '/' || coalesce(PRELEVEMENT3, '-') || '/' || "
                        "coalesce(FORFAIT_TICKET, '-') || '/' || coalesce(PREPAIEMENT, '-') || '/' || "
                        "coalesce(NB_JOUR_SEM, '-') || '/' || coalesce(ANNEE, '-') || '/' || coalesce(DEBIT_RESA, '-') || "
                        "'/' || coalesce(PHOTOCOPIES_GRATUIT, '-'), ' ; ') from (select * from TARIF where REGIME = %1 "
                        "order by ID)")
                        .arg(R::Pension);
  const QString avant = scalar(sql).toString();
  ouvrir();
  modifier();
  for (int i = 0; i < form->Tarifs.NbLignes(); ++i)
    if (!form->Tarifs.LigneVide(i)) selectionner(i);
  valider();
  EXPECT_FALSE(form->Edition) << messages().join(U(" / ")).toStdString();
  EXPECT_EQ(scalar(sql).toString(), avant);
}
