// The movement search over the central finances selection, the menu's
// search by kind, and the remittance order's display and deletion.
#include "finance/search_finances_form.h"
#include "app/data/cdm2_test_support.h"
#include "app/data/finances_selection.h"
#include "app/session/droits_actions.h"
#include "app/session/login_consultation_test_support.h"
#include "app/window_classes.h"
#include "finance/mouvements.h"
#include "finance/remise_ordre_show.h"
#include "foundation/data/global_connection.h"
#include "foundation/common/messages.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/data/field.h"
#include "platform/testing/school_droits.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

namespace H = Ecole::Historique;

// Common ground of the search and remittance order tests: the finances dataset, its selection, and
// helpers that show a search and type in it as a user would.
class SearchFinancesTest : public Cdm2Test {
protected:
  void SetUp() override {
    Cdm2Test::SetUp();
    // A fatal failure in the parent's SetUp returns from that function alone, so it has to be
    // checked before going on.
    if (HasFatalFailure()) return;
    module();
  }
  void TearDown() override {
    // The openers are global and the tests' lambdas capture the fixture or local variables; left
    // in place, a later test could call them after those are gone.
    SetOuvreurFenetre(nullptr);
    SetOuvreurEncaissement(nullptr);
    OublierClassesFenetres();
    Cdm2Test::TearDown();
  }
  TZylClientDataSet& finances() { return cdm2->FinancesCDS; }
  TFinancesSelection& selection() { return *cdm2->Selection; }
  int idCourant() { return finances().FieldByName(U("ID")).AsInteger(); }
  // The IDs in the dataset's present order. Walking the rows moves the current one, so it is found
  // again by its ID at the end; an empty dataset gives an empty list.
  QList<int> ids() {
    QList<int> out;
    const int courant = finances().IsEmpty() ? 0 : idCourant();
    for (finances().First(); !finances().Eof(); finances().Next()) out << idCourant();
    if (courant) finances().Locate(U("ID"), courant);
    return out;
  }
  // The search shown (not modally) on the selection of one kind.
  void montrer(TFSearchFinances& f, int type) {
    // Set before the show, because the first show takes the window title from the kind in the
    // selection.
    selection().SetTypeEnreg(quint8(type));
    f.SetDataSet(&finances());
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // Focus events reach the edits of an active window, and the search relies on them to know
    // which field is searched.
    f.activateWindow();
    QCoreApplication::processEvents();
  }
  // Typing into a search edit as the user does: it takes the focus first.
  static void taper(QLineEdit* e, const QString& texte) {
    // Without the focus, ChampRecherche would still name another field and the search would ignore
    // the keys.
    e->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClicks(e, texte);
  }
  LocaleScope locale;
};

// 20 November 2023: the default period runs from 25 November 2022 to
// 18 February 2024 and holds PLANNING Yves's movements.
class SearchAutumn2023 : public SearchFinancesTest {
protected:
  // A member is built before SetUp runs, so the parent's preparation already sees this date.
  ClockScope horloge{DateTime::fromDateTime(2023, 11, 20, 10, 0, 0)};
};

// 20 January 2025: the school's receipts, PLANNING Yves's outside the period.
class SearchWinter2025 : public SearchFinancesTest {
protected:
  ClockScope horloge{DateTime::fromDateTime(2025, 1, 20, 10, 0, 0)};
};

// Nothing is clicked or typed here: the title, the dates, the label and the sort on ID all come
// from the first show.
TEST_F(SearchAutumn2023, ShowsTheKindThePeriodAndSearchesByRecordNumberFirst) {
  TFSearchFinances f;
  montrer(f, 2);
  EXPECT_EQ(f.windowTitle(), U("Recherche d'un Remise d'ordre"));
  EXPECT_EQ(f.LabelDate->text(), U("Mouvements du : \"25 nov. 2022\"  au  \"18 févr. 2024\""));
  // Compared by day, because the default bounds carry the clock's time of day.
  EXPECT_EQ(f.DateDebut->Date().datePart(), DateTime::fromDate(2022, 11, 25));
  EXPECT_EQ(f.DateSingle->Date().datePart(), DateTime::fromDate(2023, 11, 20));
  EXPECT_EQ(f.ChampRecherche, U("ID"));
  EXPECT_EQ(f.labelSearch->text(), U("Rechercher par : N°Enregistrement"));
  EXPECT_EQ(finances().IndexName(), U("ID"));
  // One row proves the kind filter: the period holds other movements, of other kinds.
  EXPECT_EQ(ids(), QList<int>{H::RemiseOrdre});
  f.hide();
}

TEST_F(SearchWinter2025, TypingInTheNameEditSortsAndFindsThePrefixInAnyCase) {
  TFSearchFinances f;
  montrer(f, 1);
  // Starts from the last row, away from where a sorted list would begin, so that the lookup has to
  // move.
  finances().Last();
  taper(f.EditNOM_PRENOM, U("dup"));
  EXPECT_EQ(f.ChampRecherche, U("NOM_PRENOM"));
  EXPECT_EQ(finances().IndexName(), U("NOM_PRENOM"));
  EXPECT_EQ(f.labelSearch->text(), U("Rechercher par : Individu"));
  EXPECT_TRUE(f.Trouve);
  EXPECT_TRUE(finances().FieldByName(U("NOM_PRENOM")).AsString().startsWith(U("DUPONT")));
  EXPECT_TRUE(f.EditID->text().isEmpty()) << "the other edits are cleared";
  // A prefix nobody has leaves the row.
  const int avant = idCourant();
  // clear() is not typing and leaves Trouve true; the keys that follow are what turn it false.
  f.EditNOM_PRENOM->clear();
  taper(f.EditNOM_PRENOM, U("zz"));
  EXPECT_FALSE(f.Trouve);
  EXPECT_EQ(idCourant(), avant);
  f.hide();
}

TEST_F(SearchWinter2025, ARecordOutsideThePeriodIsFoundAlone) {
  TFSearchFinances f;
  montrer(f, 1);
  // The search opens on the record number, so setting the text is enough for "Valider" to look it
  // up.
  f.EditID->setText(QString::number(H::Reglement));
  f.Valider->click();
  EXPECT_EQ(f.result(), ModalResult::mrOk);
  EXPECT_EQ(f.IdChoisi, H::Reglement);
  // The selection now holds the record found and no longer the period's rows.
  EXPECT_EQ(ids(), QList<int>{H::Reglement});
  EXPECT_TRUE(prompts.shown.isEmpty());
}

// One number that must find nothing: where it is typed, which button looks for it, and the message
// expected.
struct IntrouvableCas {
  const char* bouton;  // ButtonID or ButtonRECU
  const char* edit;
  QString texte;
  const char* message;
};

class SearchIntrouvable : public SearchWinter2025, public ::testing::WithParamInterface<IntrouvableCas> {};

// A number that finds nothing of the kind says so, brings the period's rows
// back and leaves the search open.
TEST_P(SearchIntrouvable, SaysSoAndBringsThePeriodBack) {
  const IntrouvableCas& c = GetParam();
  TFSearchFinances f;
  montrer(f, 1);
  const QList<int> periode = ids();
  ASSERT_FALSE(periode.isEmpty());
  // setText gives no focus, so for the receipt number the field searched is changed by the button
  // itself.
  f.findChild<QLineEdit*>(U(c.edit))->setText(c.texte);
  f.findChild<QPushButton*>(U(c.bouton))->click();
  EXPECT_EQ(prompts.texts(), QStringList{U(c.message)});
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(f.IdChoisi, 0);
  // Both lists are sorted first: entering the receipt edit sorts the dataset on RECU, so the rows
  // may come back in another order than before.
  QList<int> apres = ids(), attendu = periode;
  std::sort(apres.begin(), apres.end());
  std::sort(attendu.begin(), attendu.end());
  EXPECT_EQ(apres, attendu);
  f.hide();
}

// A receipt number nobody has, a record of another kind, and text that is not a number. The last
// one is refused while being converted, before any lookup.
INSTANTIATE_TEST_SUITE_P(
    Numeros, SearchIntrouvable,
    ::testing::Values(
        IntrouvableCas{"ButtonRECU", "EditRECU", U("999"), "Aucun enregistrement ne correspond à ce numéro de Reçu"},
        // The remittance order exists, but the search is on receipts.
        IntrouvableCas{"ButtonID", "EditID", QString::number(H::RemiseOrdre),
                       "Aucun enregistrement ne correspond à ce numéro d'enregistrement"},
        IntrouvableCas{"ButtonID", "EditID", U("12a"), "valeur incorrecte"}));

TEST_F(SearchAutumn2023, TitlesSortBothWaysAndClosingDropsTheSortsMade) {
  TFSearchFinances f;
  montrer(f, 0);
  // Added straight to the dataset and not through the search, so it has to survive the closing.
  finances().IndexDefs().Add(U("PAR_DATE"), U("DATE_ENCAISSEMENT"));
  f.TitreClick(2);  // Individu
  ASSERT_NE(finances().IndexDefs().Find(U("NOM_PRENOM")), nullptr);
  EXPECT_EQ(finances().IndexName(), U("NOM_PRENOM"));
  // The first click on a title sorts upwards and the second one, below, downwards.
  EXPECT_FALSE(finances().IndexDefs().Find(U("NOM_PRENOM"))->options.testFlag(IndexOption::Descending));
  f.TitreClick(2);
  EXPECT_TRUE(finances().IndexDefs().Find(U("NOM_PRENOM"))->options.testFlag(IndexOption::Descending));
  f.TitreClick(5);  // Montant
  finances().First();
  // Upwards, the smallest amount comes first.
  EXPECT_EQ(finances().FieldByName(U("MONTANT")).AsMoney(), Money::fromString(u"2.00"));
  // Closing goes through done, which removes the sorts the search added.
  f.Annuler->click();
  EXPECT_EQ(finances().IndexDefs().Find(U("NOM_PRENOM")), nullptr);
  EXPECT_EQ(finances().IndexDefs().Find(U("MONTANT")), nullptr);
  // This one was added by the first show and not by a click, and goes as well.
  EXPECT_EQ(finances().IndexDefs().Find(U("ID")), nullptr);
  EXPECT_NE(finances().IndexDefs().Find(U("PAR_DATE")), nullptr) << "a sort the search did not make stays";
  // The last sort in force was on MONTANT, made by the search, so no sort is left.
  EXPECT_TRUE(finances().IndexName().isEmpty());
  EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(SearchAutumn2023, AColumnThatCannotBeSortedIsRefused) {
  // Declared before the form so that it is destroyed after it: the form's destructor still works
  // on the dataset.
  TZylClientDataSet reduit;
  BindToGlobalConnection(reduit);
  reduit.OpenSQL(U("select ID, NOM_PRENOM from FINANCES"));
  TFSearchFinances f;
  // Attached without a show: TitreClick needs a dataset and not a visible window, and the central
  // selection stays out of it.
  f.SetDataSet(&reduit);
  f.TitreClick(4);  // Tiré: not in this dataset
  EXPECT_EQ(prompts.texts(), QStringList{U("Il est impossible d'effectuer un tri sur cette colonne")});
  EXPECT_TRUE(reduit.IndexName().isEmpty());
}

TEST_F(SearchAutumn2023, F5ShowsEveryKindUnsortedOnTheFirstRow) {
  TFSearchFinances f;
  montrer(f, 1);
  // Leaves a sort in force, on top of the filter on receipts, for F5 to remove.
  taper(f.EditTIRE, U("PLAN"));
  ASSERT_FALSE(finances().IndexName().isEmpty());
  finances().Last();
  QTest::keyClick(&f, Qt::Key_F5);
  EXPECT_TRUE(finances().IndexName().isEmpty());
  // The filter may stay switched on provided its text is empty.
  EXPECT_FALSE(finances().Filtered() && !finances().Filter().isEmpty()) << "no kind filter left";
  EXPECT_EQ(finances().RecNo(), 1);
  QSet<int> types;
  // F5 has to leave the dataset on its first row; the walk below moves it, and going back to the
  // start must give this same record.
  const int premier = idCourant();
  for (finances().First(); !finances().Eof(); finances().Next())
    types << finances().FieldByName(U("TYPE_ENREG")).AsInteger();
  // The search was opened on kind 1 alone, so the other kinds can appear only once the filter is
  // gone.
  EXPECT_EQ(types, (QSet<int>{1, 2, 3, 4, 5, 8}));
  finances().First();
  EXPECT_EQ(idCourant(), premier);
  EXPECT_EQ(f.result(), 0) << "the search stays open";
  f.hide();
}

TEST_F(SearchAutumn2023, PeriodsReloadTheSelectionAndTheLabel) {
  TFSearchFinances f;
  montrer(f, 0);
  f.DateDebut->SetDate(DateTime::fromDate(2023, 10, 10));
  f.DateFin->SetDate(DateTime::fromDate(2023, 10, 31));
  f.ButtonDateBetweenRefresh->click();
  EXPECT_EQ(selection().DateDebut, DateTime::fromDate(2023, 10, 10));
  EXPECT_EQ(selection().DateFin, DateTime::fromDate(2023, 10, 31));
  // Sorted because the dataset's order depends on the search's current sort.
  QList<int> dansLaPeriode = ids();
  std::sort(dansLaPeriode.begin(), dansLaPeriode.end());
  // Two different kinds in one list: opened with kind 0, the search does not filter on a kind.
  EXPECT_EQ(dansLaPeriode, (QList<int>{H::Remboursement, H::Virement}));
  EXPECT_EQ(f.LabelDate->text(), U("Mouvements du : \"10 oct. 2023\"  au  \"31 oct. 2023\""));
  f.DateSingle->SetDate(DateTime::fromDate(2023, 10, 9));
  f.ButtonSingleDateRefresh->click();
  // The single date serves as both bounds, which the label below repeats.
  EXPECT_EQ(ids(), QList<int>{H::RemiseOrdre});
  EXPECT_EQ(f.LabelDate->text(), U("Mouvements du : \"09 oct. 2023\"  au  \"09 oct. 2023\""));
  f.ButtonCurrentYear->click();
  // The default start keeps the fixed clock's 10:00, unlike the typed bounds above, which are
  // plain days.
  EXPECT_EQ(selection().DateDebut, DateTime::fromDateTime(2022, 11, 25, 10, 0, 0));
  EXPECT_EQ(f.DateFin->Date().datePart(), DateTime::fromDate(2024, 2, 18));
  EXPECT_EQ(ids().size(), 6);
  f.hide();
}

TEST_F(SearchAutumn2023, Picture) {
  TFSearchFinances f;
  selection().SetTypeEnreg(0);
  f.SetDataSet(&finances());
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  taper(f.EditNOM_PRENOM, U("plan"));
  RenderScreenshot(f, U("finance_recherche_mouvement.png"));
}

// One kind of the menu: the movement the search must show, and the call expected to open it, where
// %1 stands for that movement's number.
struct MenuCas {
  int type;
  int piece;
  const char* ouvert;
};

class SearchParType : public SearchAutumn2023, public ::testing::WithParamInterface<MenuCas> {
protected:
  void SetUp() override {
    SearchAutumn2023::SetUp();
    if (HasFatalFailure()) return;
    // Both openers write down the call and return no window, so the test sees what would have
    // opened without building it. Kind 3 goes through the second opener, the other kinds through
    // the first.
    SetOuvreurFenetre([this](const QString& classe, const QString&, int mode, int id) -> QWidget* {
      ouverts << classe + U(" mode ") + QString::number(mode) + U(" id ") + QString::number(id);
      return nullptr;
    });
    SetOuvreurEncaissement([this](int genre, int drapeau, int valeur) -> QWidget* {
      ouverts << U("OuvrirEncaissement(%1, %2, %3)").arg(genre).arg(drapeau).arg(valeur);
      return nullptr;
    });
  }
  QStringList ouverts;
};

// The menu's search: the kind chosen filters the selection, and the
// movement found opens in the window of its kind once the search closes.
TEST_P(SearchParType, TheMovementFoundOpensInTheWindowOfItsKind) {
  const MenuCas& c = GetParam();
  ModalScript script;
  script.then("TFSearchFinances", [&](QWidget* w) {
    auto& f = *static_cast<TFSearchFinances*>(w);
    EXPECT_EQ(f.windowTitle(), U("Recherche d'un ") + DesignationTypeEnreg(c.type));
    EXPECT_EQ(ids(), QList<int>{c.piece});
    EXPECT_TRUE(ouverts.isEmpty()) << "nothing opens while the search is shown";
    // No number is typed, so "Valider" takes the current row, the only one listed.
    f.Valider->click();
  });
  EXPECT_TRUE(TFSearchFinances::RechercherMouvement(c.type));
  // Nothing pending means that the search really was shown and the script's checks were run.
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(ouverts, QStringList{QString(QLatin1String(c.ouvert)).arg(c.piece)});
}

INSTANTIATE_TEST_SUITE_P(Types, SearchParType,
                         ::testing::Values(MenuCas{1, H::Reglement, "TFEncaissement mode 0 id %1"},
                                           MenuCas{2, H::RemiseOrdre, "TFRemiseOrdre mode 0 id %1"},
                                           MenuCas{3, H::Remboursement, "OuvrirEncaissement(3, 0, %1)"},
                                           MenuCas{4, H::Virement, "TFVirement mode 0 id %1"}));

TEST_F(SearchAutumn2023, ACancelledSearchOpensNothing) {
  QStringList ouverts;
  SetOuvreurFenetre([&](const QString& classe, const QString&, int, int) -> QWidget* {
    ouverts << classe;
    return nullptr;
  });
  ModalScript script;
  // Escape has no case of its own in the search's key handler; the parent dialog closes it without
  // a choice.
  script.then("TFSearchFinances", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  EXPECT_FALSE(TFSearchFinances::RechercherMouvement(1));
  EXPECT_EQ(script.pending(), 0);
  EXPECT_TRUE(ouverts.isEmpty());
}

// ---------------------------------------------------------------- remittance order

class RemiseOrdreShowTest : public SearchFinancesTest {
protected:
  // Counts a movement's rows in a table. FINANCES is read by its own ID and the other tables by
  // ENCAISSEMENT: strcmp gives 0, so the second name, for "FINANCES" alone.
  int nombre(const char* table, int encaissement) {
    return scalar(U("select count(*) from %1 where %2 = ?").arg(U(table), U(strcmp(table, "FINANCES") ? "ENCAISSEMENT" : "ID")),
                  {encaissement})
        .toInt();
  }
};

TEST_F(RemiseOrdreShowTest, ShowsTheOrderAndDeletesItOnYes) {
  // Queued in advance, since the question is asked while the modal dialog is still running.
  prompts.answers.push_back(MsgButton::Oui);
  ModalScript script;
  script.then("TRemiseOrdreShow", [](QWidget* w) {
    auto& f = *static_cast<TRemiseOrdreShow*>(w);
    EXPECT_EQ(f.windowTitle(), U("Remise d'ordre"));
    EXPECT_EQ(f.EditID->text(), QString::number(H::RemiseOrdre));
    EXPECT_EQ(f.EditNomPrenom->text(), U("PLANNING Yves"));
    EXPECT_EQ(f.EditDate->text(), U("09/10/2023"));
    EXPECT_EQ(f.EditTrimestre->text(), U("1"));
    EXPECT_EQ(f.EditNbJours->text(), U("2"));
    EXPECT_EQ(f.EditMontant->text(), U("8,00"));
    EXPECT_EQ(f.EditMotif->text(), U("Absence maladie"));
    EXPECT_TRUE(f.EditMotif->isReadOnly());
    RenderScreenshot(f, U("finance_remise_ordre_show.png"));
    f.show();
    f.Supprimer->click();
  });
  EXPECT_TRUE(TRemiseOrdreShow::Afficher(H::RemiseOrdre));
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(prompts.questions(), QStringList{U("Confirmez la suppression de  le remise d'ordre ?")});
  EXPECT_EQ(nombre("FINANCES", H::RemiseOrdre), 0);
  // The order's VENTILATION rows must go with it.
  EXPECT_EQ(nombre("VENTILATION", H::RemiseOrdre), 0);
}

TEST_F(RemiseOrdreShowTest, NoOrCloseKeepsTheOrder) {
  for (const bool parSupprimer : {true, false}) {
    SCOPED_TRACE(parSupprimer);
    // "Fermer" asks nothing; an answer queued for it would stay unused.
    if (parSupprimer) prompts.answers.push_back(MsgButton::Non);
    ModalScript script;
    script.then("TRemiseOrdreShow", [parSupprimer](QWidget* w) {
      auto& f = *static_cast<TRemiseOrdreShow*>(w);
      (parSupprimer ? f.Supprimer : f.Fermer)->click();
    });
    EXPECT_FALSE(TRemiseOrdreShow::Afficher(H::RemiseOrdre));
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(nombre("FINANCES", H::RemiseOrdre), 1);
  }
  // One question for the two rounds: the one asked by "Supprimer".
  EXPECT_EQ(prompts.questions().size(), 1);
}

// Deleting an order needs the orders' delete right, whoever opened the
// window: without it "Supprimer" is disabled and, pressed anyway, refused
// before the question; the order stays.
TEST_F(RemiseOrdreShowTest, AConsultOnlyProfileIsRefusedTheDeletionBeforeTheQuestion) {
  Ecole::Droits::AjouterConsultation(*db);
  LoginConsultation consultation(*db);
  // Starts as true, so that a script that did not run cannot pass for a disabled button.
  bool actif = true;
  ModalScript script;
  script.then("TRemiseOrdreShow", [&](QWidget* w) {
    auto& f = *static_cast<TRemiseOrdreShow*>(w);
    actif = f.Supprimer->isEnabled();
    // Enabled by force, because a disabled button ignores click() and the refusal behind it would
    // not be reached.
    f.Supprimer->setEnabled(true);
    // If the question were asked after all, this yes would let the deletion through and the checks
    // below would fail.
    prompts.answers.push_back(MsgButton::Oui);
    f.Supprimer->click();
    // A refusal may leave the dialog open, and Afficher returns only once it is closed.
    if (f.isVisible()) f.Fermer->click();
  });
  EXPECT_FALSE(TRemiseOrdreShow::Afficher(H::RemiseOrdre));
  EXPECT_EQ(script.pending(), 0);
  EXPECT_FALSE(actif);
  EXPECT_TRUE(prompts.questions().isEmpty()) << prompts.questions().join(U(" | ")).toStdString();
  EXPECT_EQ(prompts.texts(), QStringList{MessageDroitRefuse(ActionDroit::Supprimer)});
  EXPECT_EQ(nombre("FINANCES", H::RemiseOrdre), 1);
}

// A deletion the database refuses is shown by the dataset and is no
// deletion for the caller, though the dialog closes as after a yes.
class RemiseOrdreRefusee : public RemiseOrdreShowTest {
protected:
  void prepare() override {
    // The trigger makes the database itself refuse each deletion in FINANCES, whatever the user's
    // rights.
    exec(U("create exception E_TEST_REFUS 'suppression refusée par le test'"));
    exec(U("create trigger TEST_REFUS_FINANCES for FINANCES active before delete position 0 as begin "
           "exception E_TEST_REFUS; end"));
  }
};

TEST_F(RemiseOrdreRefusee, ARefusedDeletionIsShownAndReportedAsNotDone) {
  prompts.answers.push_back(MsgButton::Oui);
  // A value no dialog result is expected to have, replaced from inside the script.
  int resultat = -1;
  ModalScript script;
  script.then("TRemiseOrdreShow", [&resultat](QWidget* w) {
    auto& f = *static_cast<TRemiseOrdreShow*>(w);
    f.Supprimer->click();
    resultat = f.result();
  });
  EXPECT_FALSE(TRemiseOrdreShow::Afficher(H::RemiseOrdre));
  // The dialog's result says that the user agreed; what Afficher returns says whether the order is
  // gone, and callers must go by that.
  EXPECT_EQ(resultat, ModalResult::mrOk);
  EXPECT_EQ(nombre("FINANCES", H::RemiseOrdre), 1);
  // The refusal leaves the order whole, its VENTILATION row included.
  EXPECT_EQ(nombre("VENTILATION", H::RemiseOrdre), 1);
  ASSERT_FALSE(prompts.shown.isEmpty());
  EXPECT_TRUE(prompts.shown.last().text.contains(U("suppression refusée par le test")));
}

// The deletion entry the registry gives the movement history.
TEST_F(RemiseOrdreShowTest, TheHistoryDeletesRemittanceOrdersThroughTheRegistry) {
  // With no entry for the class, the registry answers false and no dialog is shown.
  EXPECT_FALSE(SupprimerParFenetre(U("TRemiseOrdreShow"), H::RemiseOrdre)) << "not registered yet";
  EnregistrerSuppressionFenetre(U("TRemiseOrdreShow"), [](int id) { return TRemiseOrdreShow::Afficher(id); });
  // The registered function runs the same dialog, so the confirmation is still asked.
  prompts.answers.push_back(MsgButton::Oui);
  ModalScript script;
  script.then("TRemiseOrdreShow", [](QWidget* w) { static_cast<TRemiseOrdreShow*>(w)->Supprimer->click(); });
  EXPECT_TRUE(SupprimerParFenetre(U("TRemiseOrdreShow"), H::RemiseOrdre));
  EXPECT_EQ(nombre("FINANCES", H::RemiseOrdre), 0);
}

}  // namespace
