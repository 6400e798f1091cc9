// The pre-receipt list and the threshold dialog on a copy of the school,
// opened by the main window.
#include "finance/pre_encaissement_form.h"
#include "app/client_main_test_support.h"
#include "app/data/cdm2_test_support.h"
#include "app/session/dm_login.h"
#include "app/window_classes.h"
#include "finance/fenetres_finance.h"
#include "finance/pre_encaissement_dm.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/data/field.h"
#include "platform/testing/school_db.h"
#include "platform/base/message_exception.h"
#include "platform/testing/screenshot.h"
#include "platform/ui/dataset_model.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTextEdit>

namespace {

using namespace Ecole;

// Fixture for the tests of this list and its dialog. The school database comes from Cdm2Test, the
// main window from FenetrePrincipaleTest, and two things the list calls are replaced: the receipts
// window, which only records its requests, and the administrator's password prompt, which answers
// as the test decides.
class PreEncaissementFormTest : public FenetrePrincipaleTest<Cdm2Test> {
protected:
  void SetUp() override {
    Cdm2Test::SetUp();
    // A failed ASSERT in the base set-up only returns from that function, so it is checked here
    // before anything is built on a half-prepared database.
    if (HasFatalFailure()) return;
    module();
    EnregistrerFenetresFinance();
    // What the list asks of the receipts window, recorded.
    EnregistrerClasseFenetre(U("TFEncaissement"), {GenreFenetre::Editeur, [this](int mode, int id) -> QWidget* {
                                                     // Each request is kept as "mode:id", for example
                                                     // "3:901" for pre-receipt 901 asked for in mode 3.
                                                     // The null return means no window is opened, so the
                                                     // list stays in front.
                                                     ouvertures << QStringLiteral("%1:%2").arg(mode).arg(id);
                                                     return nullptr;
                                                   }});
    // DemanderMotPasse is static and outlives the test, so its value is kept here for TearDown to
    // put back; the replacement captures this fixture and must not remain after it.
    motPasse = TPreEncaissementForm::DemanderMotPasse;
    TPreEncaissementForm::DemanderMotPasse = [this] {
      ++motsPasseDemandes;
      return motPasseAccepte;
    };
    // Shown last, once the window classes are registered and the prompt is replaced.
    montrerPrincipale();
  }
  void TearDown() override {
    // The main window goes first, and the list with it: the list holds a pointer to the module and
    // gives the module's listener back when it is destroyed, so the module must still exist then.
    principale.reset();
    TPreEncaissementForm::DemanderMotPasse = motPasse;
    LibererPreEncaissementDM();
    FenetrePrincipaleTest::TearDown();
  }
  // Goes through the main window's OpenMdiForm, as the application does, then lets the queued
  // events run so that the tests see a window already shown. The cast gives null if nothing of
  // that class came back, which is why callers assert on the result.
  TPreEncaissementForm* ouvrir() {
    auto* f = qobject_cast<TPreEncaissementForm*>(principale->OpenMdiForm(U("TPreEncaissementForm"), U("Pré-encaissement")));
    QCoreApplication::processEvents();
    return f;
  }
  // The IDs the grid shows, in its order.
  static QList<int> lignes(TPreEncaissementForm* f) {
    QList<int> ids;
    DataSet& ds = f->Module().CDS;
    // Reads by row number instead of walking the dataset, so a test that has just placed the
    // current row with Locate keeps it.
    for (int i = 0; i < ds.RecordCount(); ++i) ids << ds.ValueAt(i, ds.FieldByName(U("ID"))).toInt();
    return ids;
  }
  // Null while the pre-receipt is pending, the receipt's ID once it is validated. The QVariant is
  // returned as it is because converting it to int would turn null into 0.
  QVariant financeDe(int preEncaissement) {
    return scalar(U("select FINANCES from PRE_ENCAISSEMENT where ID = ?"), {preEncaissement});
  }
  int nombre(const QString& sql) { return scalar(sql).toInt(); }

  QStringList ouvertures;
  std::function<bool()> motPasse;
  int motsPasseDemandes = 0;
  bool motPasseAccepte = true;
};

TEST_F(PreEncaissementFormTest, OpensOnThePendingOnesWithTheirCountAndTotal) {
  QPointer<TPreEncaissementForm> f = ouvrir();
  ASSERT_TRUE(f);
  // A second opening must bring back the same object and not build another list on the shared
  // module.
  EXPECT_EQ(ouvrir(), f.data()) << "one window";
  EXPECT_EQ(f->windowTitle(), U("Pré-encaissement à valider : 3"));
  EXPECT_FALSE(f->CheckBoxValides->isChecked());
  EXPECT_EQ(lignes(f), (QList<int>{PreEncaissements::BlancTicket, PreEncaissements::BlancTicket2,
                                   PreEncaissements::ChequeDupont}));
  // The two parts of the total are looked for separately, so the check does not depend on the
  // decimal separator or the currency format.
  EXPECT_TRUE(f->LabelTotal->text().contains(U("27")));
  EXPECT_TRUE(f->LabelTotal->text().contains(U("50")));
  EXPECT_EQ(f->DateDebut->Date().toQDate(), f->Module().DateDebut.toQDate());
  // A title click sorts on its column, a second one reverses.
  const int montant = 4;
  // Guards the hard-coded column number: if the columns are reordered the test stops here and not
  // on a misleading sort result.
  ASSERT_EQ(f->Grille->Modele()->FieldAt(montant)->FieldName(), U("MONTANT"));
  // The header's signal is emitted directly, which spares computing a mouse position. Ascending
  // puts the smallest amount first, BlancTicket2; the second emission reverses the order and
  // brings ChequeDupont to the top.
  emit f->Grille->horizontalHeader()->sectionClicked(montant);
  EXPECT_EQ(lignes(f).first(), PreEncaissements::BlancTicket2);
  emit f->Grille->horizontalHeader()->sectionClicked(montant);
  EXPECT_EQ(lignes(f).first(), PreEncaissements::ChequeDupont);
  // The box is cleared again at each showing.
  f->CheckBoxValides->click();
  // The box has just been ticked; hiding and showing keeps the same window object, so the clearing
  // must come from the showing and not from a new construction.
  f->hide();
  f->show();
  EXPECT_FALSE(f->CheckBoxValides->isChecked());
  RenderScreenshot(*f, U("pre_encaissement_liste.png"));
}

// A validated pre-receipt is listed with the box ticked only when it was
// taken after the start date (ten days back when the module was created).
struct CasValide {
  // Used as the suffix of the test's name, where googletest accepts only letters, digits and
  // underscores.
  const char* nom;
  // Age of the pre-receipt in days when the test runs, compared with the ten-day start date.
  int joursAvant;
  bool coche;
  bool listee;
};

class PreEncaissementValideTest : public PreEncaissementFormTest, public ::testing::WithParamInterface<CasValide> {
protected:
  // Dates the validated row relative to now and not to a fixed day, so the cases keep their
  // meaning whenever the tests run. With joursAvant at 9 the row falls one day inside the ten-day
  // limit, with 11 one day outside it.
  void prepare() override {
    exec(U("update PRE_ENCAISSEMENT set DATE_PRE = ? where ID = ?"),
         {DateTime::now().addDays(-GetParam().joursAvant).toQDateTime(), PreEncaissements::ValideDupont});
  }
};

TEST_P(PreEncaissementValideTest, ListedWithTheBoxWithinTheDays) {
  const CasValide& c = GetParam();
  QPointer<TPreEncaissementForm> f = ouvrir();
  ASSERT_TRUE(f);
  // The box is cleared at opening, so a single click ticks it and also runs the filter; setChecked
  // would not emit clicked.
  if (c.coche) f->CheckBoxValides->click();
  EXPECT_EQ(lignes(f).contains(PreEncaissements::ValideDupont), c.listee);
  EXPECT_EQ(f->windowTitle(), U("Pré-encaissement à valider : 3")) << "the caption counts the pending ones";
}

// The first two cases differ only by the box, the last two only by the date. Nine and eleven days
// leave a day's margin on each side of ten, so the hour of the run cannot tip the result.
INSTANTIATE_TEST_SUITE_P(Cas, PreEncaissementValideTest,
                         ::testing::Values(CasValide{"ThreeDaysBoxCleared", 3, false, false},
                                           CasValide{"ThreeDaysBoxTicked", 3, true, true},
                                           CasValide{"NineDaysBoxTicked", 9, true, true},
                                           CasValide{"ElevenDaysBoxTicked", 11, true, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(PreEncaissementFormTest, AnEarlierStartDateListsOlderValidatedOnes) {
  QPointer<TPreEncaissementForm> f = ouvrir();
  ASSERT_TRUE(f);
  f->CheckBoxValides->click();
  // Even with the box ticked the row is missing: its own date in the school's data is earlier than
  // the default start date.
  EXPECT_FALSE(lignes(f).contains(PreEncaissements::ValideDupont));
  // Changing the date is enough to reread the list; no refresh is requested here. The date also
  // has to reach the module, whose DateDebut is checked below.
  f->DateDebut->SetDate(DateTime::fromQDate(QDate(2025, 1, 1)));
  EXPECT_TRUE(lignes(f).contains(PreEncaissements::ValideDupont));
  EXPECT_EQ(f->Module().DateDebut.toQDate(), QDate(2025, 1, 1));
  f->CheckBoxValides->click();
  EXPECT_FALSE(lignes(f).contains(PreEncaissements::ValideDupont));
}

// A validated row asks for its receipt, mode 0 with the FINANCES value; a pending row asks for a
// new receipt from it, mode 3 with the pre-receipt's own ID.
TEST_F(PreEncaissementFormTest, ValidatingARowOpensTheReceiptsWindowByItsState) {
  QPointer<TPreEncaissementForm> f = ouvrir();
  ASSERT_TRUE(f);
  // Both the early date and the ticked box are needed before the Locate below can find the
  // validated row.
  f->DateDebut->SetDate(DateTime::fromQDate(QDate(2025, 1, 1)));
  f->CheckBoxValides->click();
  DataSet& ds = f->Module().CDS;
  // Validation works on the dataset's current row, so Locate plays the part of a click on the
  // grid's line.
  ASSERT_TRUE(ds.Locate(U("ID"), PreEncaissements::ValideDupont));
  f->BtnValider->click();
  ASSERT_TRUE(ds.Locate(U("ID"), PreEncaissements::BlancTicket2));
  // Enter on the grid validates too.
  QTest::keyClick(f->Grille, Qt::Key_Return);
  EXPECT_EQ(ouvertures, (QStringList{U("0:%1").arg(financeDe(PreEncaissements::ValideDupont).toInt()),
                                     U("3:%1").arg(PreEncaissements::BlancTicket2)}));
  EXPECT_EQ(ds.FieldByName(U("ID")).AsInteger(), PreEncaissements::BlancTicket2)
      << "the receipts window reads the list's current row";
  // An empty list: the message, nothing opened.
  exec(U("delete from PRE_ENCAISSEMENT"));
  // The rows were deleted behind the module's back; changing the date makes it read again, so the
  // button then meets a list that is really empty.
  f->DateDebut->SetDate(DateTime::fromQDate(QDate(2030, 1, 1)));
  ouvertures.clear();
  f->BtnValider->click();
  EXPECT_TRUE(ouvertures.isEmpty());
  EXPECT_EQ(prompts.texts(), QStringList{U("sélectionner une ligne")});
}

TEST_F(PreEncaissementFormTest, ValidateAllStopsAtTheFirstErrorAndKeepsTheEarlierOnes) {
  exec(U("create exception E_TEST 'ligne refusée'"));
  // The trigger refuses a VENTILATION line of 5, which BlancTicket2 carries. As the list is
  // handled in the order BlancTicket, BlancTicket2, ChequeDupont, the error falls on the second,
  // with one row before it and one after.
  exec(U("create trigger T_TEST_VENTIL for VENTILATION before insert as begin "
         "if (new.MONTANT = 5) then exception E_TEST; end"));
  QPointer<TPreEncaissementForm> f = ouvrir();
  ASSERT_TRUE(f);
  const int recus = nombre(U("select count(*) from FINANCES"));
  prompts.answers = {MsgButton::Oui};
  try {
    // Called directly and not through the button, so that the error reaches this catch.
    f->ValiderTout();
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_TRUE(e.message().startsWith(U("Impossible de valider le pré-encaissement : "))) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(U("ligne refusée"))) << e.message().toStdString();
  }
  EXPECT_EQ(prompts.questions(), QStringList{U("Confirmez vous la validation de tous les pré-encaissements ?")});
  EXPECT_FALSE(financeDe(PreEncaissements::BlancTicket).isNull()) << "validated before the error";
  EXPECT_TRUE(financeDe(PreEncaissements::BlancTicket2).isNull());
  EXPECT_TRUE(financeDe(PreEncaissements::ChequeDupont).isNull()) << "never reached";
  // Exactly one more receipt: the first stays written, and the refused second leaves no FINANCES
  // row behind.
  EXPECT_EQ(nombre(U("select count(*) from FINANCES")), recus + 1);
  // The box is ticked even when the run stops on an error, so the rows already validated can be
  // seen; the caption goes from 3 to 2.
  EXPECT_TRUE(f->CheckBoxValides->isChecked());
  EXPECT_EQ(f->windowTitle(), U("Pré-encaissement à valider : 2"));
}

TEST_F(PreEncaissementFormTest, ValidateAllAnsweredNoChangesNothingElseEverything) {
  QPointer<TPreEncaissementForm> f = ouvrir();
  ASSERT_TRUE(f);
  // The answer is queued before each call, because the question is put from inside ValiderTout.
  // Refusing must leave the three pending rows alone; accepting must leave none.
  prompts.answers = {MsgButton::Non};
  f->ValiderTout();
  EXPECT_EQ(nombre(U("select count(*) from PRE_ENCAISSEMENT where FINANCES is null")), 3);
  prompts.answers = {MsgButton::Oui};
  f->ValiderTout();
  EXPECT_EQ(nombre(U("select count(*) from PRE_ENCAISSEMENT where FINANCES is null")), 0);
  EXPECT_EQ(f->windowTitle(), U("Pré-encaissement à valider : 0"));
  EXPECT_TRUE(f->CheckBoxValides->isChecked()) << "the validated rows are shown";
}

TEST_F(PreEncaissementFormTest, DeletionsWriteOrShowTheirRefusal) {
  QPointer<TPreEncaissementForm> f = ouvrir();
  ASSERT_TRUE(f);
  DataSet& ds = f->Module().CDS;
  // One row, refused by the database: the message and the row stays.
  exec(U("create exception E_TEST 'suppression refusée'"));
  // Only row 900, BlancTicket, is refused, so the same trigger serves both the single deletion and
  // a selection that mixes accepted and refused rows.
  exec(U("create trigger T_TEST_SUPPR for PRE_ENCAISSEMENT before delete as begin "
         "if (old.ID = 900) then exception E_TEST; end"));
  ASSERT_TRUE(ds.Locate(U("ID"), PreEncaissements::BlancTicket));
  prompts.answers = {MsgButton::Oui};
  f->BtnSupprimer->click();
  EXPECT_EQ(nombre(U("select count(*) from PRE_ENCAISSEMENT where ID = 900")), 1);
  EXPECT_TRUE(prompts.texts().contains(U("Impossible de supprimer le pré-encaissement")));
  EXPECT_TRUE(lignes(f).contains(PreEncaissements::BlancTicket));
  // The selected rows, one of them refused: nothing goes, the message.
  f->Grille->selectAll();
  // Forgets the prompts of the single deletion, so the exact comparison of questions below sees
  // this one alone.
  prompts.shown.clear();
  prompts.answers = {MsgButton::Oui};
  f->BtnSupprimerSelection->click();
  EXPECT_EQ(prompts.questions(), QStringList{U("Confirmez vous la suppression des pré-encaissements sélectionnés ?")});
  EXPECT_TRUE(prompts.texts().contains(U("Impossible de supprimer les pré-encaissement")));
  // Rows 901 and 12300 would have been accepted on their own; all three remain because one refusal
  // undoes the whole selection.
  EXPECT_EQ(lignes(f).size(), 3);
  // Two selected rows the database accepts.
  f->Grille->clearSelection();
  // The list is in the order 900, 901, 12300, so model rows 1 and 2 are the two the trigger lets
  // go. Selecting with the Rows flag takes whole lines, and Select without Clear adds the second
  // to the first.
  f->Grille->selectionModel()->select(f->Grille->model()->index(1, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  f->Grille->selectionModel()->select(f->Grille->model()->index(2, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  prompts.answers = {MsgButton::Oui};
  f->BtnSupprimerSelection->click();
  EXPECT_EQ(nombre(U("select count(*) from PRE_ENCAISSEMENT where ID in (901, 12300)")), 0);
  EXPECT_EQ(lignes(f), QList<int>{PreEncaissements::BlancTicket});
  EXPECT_EQ(f->windowTitle(), U("Pré-encaissement à valider : 1"));
  // Answered no: nothing.
  ASSERT_TRUE(ds.Locate(U("ID"), PreEncaissements::BlancTicket));
  prompts.answers = {MsgButton::Non};
  f->BtnSupprimer->click();
  EXPECT_EQ(nombre(U("select count(*) from PRE_ENCAISSEMENT where ID = 900")), 1);
}

TEST_F(PreEncaissementFormTest, RefreshReadsRowsAnotherWorkstationWrote) {
  QPointer<TPreEncaissementForm> f = ouvrir();
  ASSERT_TRUE(f);
  // Written straight to the database, as another workstation would do. The caption still says 3
  // afterwards because the module keeps the rows it read until it is told to read again.
  exec(U("update PRE_ENCAISSEMENT set FINANCES = 2 where ID = 12300"));
  EXPECT_EQ(f->windowTitle(), U("Pré-encaissement à valider : 3"));
  // The key is sent to the grid, which has the focus in normal use, and must still refresh the
  // whole window.
  QTest::keyClick(f->Grille, Qt::Key_F5);
  EXPECT_EQ(f->windowTitle(), U("Pré-encaissement à valider : 2"));
  EXPECT_FALSE(lignes(f).contains(PreEncaissements::ChequeDupont));
}


// The main window's indicator of pending pre-receipts listens to the same
// module: the list window adds its caption to it, and gives it back whole
// when it closes.
TEST_F(PreEncaissementFormTest, TheMainWindowsIndicatorFollowsWhileAndAfterTheListIsOpen) {
  TPreEncaissementDM& dm = *GetPreEncaissementDM();
  QList<int> indicateur;
  // Set before the window opens, since the window takes over whatever listener it finds then and
  // keeps calling it.
  dm.OnChange = [&] { indicateur << dm.NbPreEncaissements(); };
  QPointer<TPreEncaissementForm> f = ouvrir();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->windowTitle(), U("Pré-encaissement à valider : 3"));
  // Drops the notifications caused by the opening, so the list below must hold exactly one entry
  // for the one refresh.
  indicateur.clear();
  exec(U("update PRE_ENCAISSEMENT set FINANCES = 2 where ID = 12300"));
  QTest::keyClick(f->Grille, Qt::Key_F5);
  EXPECT_EQ(f->windowTitle(), U("Pré-encaissement à valider : 2"));
  EXPECT_EQ(indicateur, QList<int>{2}) << "the indicator follows while the list is open";
  // Destroys the window and not merely hides it, as it is the window's end that must give the
  // listener back to the module.
  delete f.data();
  exec(U("update PRE_ENCAISSEMENT set FINANCES = 2 where ID = 900"));
  // With no window left, the module is reread directly: three pending rows less 12300 and 900
  // leave 1, which the indicator must receive once.
  dm.OuvrirPreEncaissements();
  EXPECT_EQ(indicateur, (QList<int>{2, 1})) << "and once it is closed";
}
TEST_F(PreEncaissementFormTest, ThePrintedListHasItsNineColumns) {
  QPointer<TPreEncaissementForm> f = ouvrir();
  ASSERT_TRUE(f);
  QString texte;
  QString titre;
  ModalScript script;
  // Queued before the click because the preview is modal: the click does not return until the
  // window closes, so the reading and the closing have to happen from inside.
  script.then("TFRichEditInfo", [&](QWidget* w) {
    titre = w->windowTitle();
    for (QTextEdit* e : w->findChildren<QTextEdit*>()) texte += e->toPlainText();
    for (QLabel* l : w->findChildren<QLabel*>()) texte += l->text() + U("\n");
    w->close();
  });
  f->BtnImprimer->click();
  // Zero pending proves the preview really appeared; otherwise the handler would never have run
  // and its checks would be missed.
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(titre, U("Liste des pré-encaissement"));
  // The nine column headings, then the date line and two names taken from the rows, which show
  // that data was printed under the headings.
  for (const char* colonne :
       {"Individu", "Badge", "Date pré-enc", "Ventilation", "Montant", "Date_traitement", "Id encais.", "N passages",
        "Seuil", "Date : ", "BLANC", "DUPONT"})
    EXPECT_TRUE(texte.contains(QString::fromUtf8(colonne))) << colonne;
}

TEST_F(PreEncaissementFormTest, TheThresholdDialogAfterThePassword) {
  QPointer<TPreEncaissementForm> f = ouvrir();
  ASSERT_TRUE(f);
  motPasseAccepte = false;
  f->BtnConfiguration->click();
  // The prompt was asked once and refused; had the dialog opened all the same, it would be the
  // active modal widget.
  EXPECT_EQ(motsPasseDemandes, 1);
  EXPECT_FALSE(QApplication::activeModalWidget()) << "refused: no dialog";

  motPasseAccepte = true;
  ModalScript script;
  script.then("TPreEncaissementNPassagesForm", [](QWidget* w) {
    // A static cast suffices, as the script hands over the window matched by this class name.
    auto* d = static_cast<TPreEncaissementNPassagesForm*>(w);
    EXPECT_TRUE(SaveScreenshot(*d, U("pre_encaissement_seuil.png")));
    d->SpinNombre->setValue(4);
    d->BtnTous->click();
    d->BtnValider->click();
    // "Valider" writes but leaves the dialog open, so done ends the modal loop. Nothing is pending
    // any more by then, so closing has nothing further to write.
    d->done(QDialog::Rejected);
  });
  f->BtnConfiguration->click();
  EXPECT_EQ(script.pending(), 0);
  // Equal counts mean that no regime was left out, whatever their number in the school's data.
  EXPECT_EQ(nombre(U("select count(*) from REGIME")), nombre(U("select count(*) from REGIME where N_PRE_ENCAISSEMENT = 4")));
  // Read without F5: the list must have been reread after the dialog for the new threshold to
  // appear.
  EXPECT_EQ(f->Module().CDS.Lookup(U("ID"), PreEncaissements::BlancTicket, U("NPassageMax")).toInt(), 4)
      << "the list shows the new threshold";
}

TEST_F(PreEncaissementFormTest, ThresholdCancelDropsAndClosingApplies) {
  // Null thresholds count as 0 so that the sum is a usable before-and-after figure.
  const int avant = nombre(U("select sum(coalesce(N_PRE_ENCAISSEMENT, 0)) from REGIME"));
  {
    TPreEncaissementNPassagesForm d;
    EXPECT_EQ(d.windowTitle(), U("Pré-encaissement seuil"));
    EXPECT_TRUE(d.CDS.FieldByName(U("DESIGNATION")).ReadOnly);
    d.SpinNombre->setValue(7);
    d.BtnTous->click();
    d.BtnAnnuler->click();
    // Checked before done, because closing writes what is pending: "Annuler" has to empty the
    // changes first or they would be saved all the same.
    EXPECT_EQ(d.CDS.ChangeCount(), 0);
    d.done(QDialog::Rejected);
  }
  EXPECT_EQ(nombre(U("select sum(coalesce(N_PRE_ENCAISSEMENT, 0)) from REGIME")), avant);
  {
    TPreEncaissementNPassagesForm d;
    d.SpinNombre->setValue(2);
    d.BtnTous->click();
    d.done(QDialog::Rejected);  // closing without "Valider"
  }
  // The null test is needed because in SQL a null is not "<> 2" and a regime left without
  // threshold would pass unnoticed.
  EXPECT_EQ(nombre(U("select count(*) from REGIME where N_PRE_ENCAISSEMENT <> 2 or N_PRE_ENCAISSEMENT is null")), 0);
}

TEST_F(PreEncaissementFormTest, AThresholdRefusedAtClosingOnlyReachesTheLog) {
  exec(U("create exception E_TEST 'seuil refusé'"));
  exec(U("create trigger T_TEST_REGIME for REGIME before update as begin exception E_TEST; end"));
  {
    TPreEncaissementNPassagesForm d;
    // Shown first, so that the window being invisible after done means something.
    d.show();
    d.SpinNombre->setValue(5);
    d.BtnTous->click();
    // The refusal must not escape from done: an exception here would fail the test and leave the
    // window open. An error raised by "Valider" is treated differently and reaches the caller.
    d.done(QDialog::Rejected);
    EXPECT_FALSE(d.isVisible());
  }
  EXPECT_EQ(nombre(U("select count(*) from REGIME where N_PRE_ENCAISSEMENT = 5")), 0);
}


// A number typed in the grid's "Nombre" column, as the cell editor commits it.
struct SaisieSeuil {
  const char* nom;
  // What is typed in the cell; an empty text clears it, which is accepted and stored as null.
  const char* texte;
  bool accepte;
  const char* refus;  // a part of the message when refused
};

class SeuilSaisiTest : public PreEncaissementFormTest, public ::testing::WithParamInterface<SaisieSeuil> {};

TEST_P(SeuilSaisiTest, TheGridTakesOnlyANumberOfPassages) {
  // All the thresholds joined into one string, with -1 standing for null, so that one comparison
  // shows whether a refused entry changed any regime.
  const QVariant avant = scalar(U("select list(coalesce(N_PRE_ENCAISSEMENT, -1), ',') from REGIME"));
  {
    TPreEncaissementNPassagesForm d;
    d.show();
    QAbstractItemModel* m = d.Grille->model();
    ASSERT_TRUE(m);
    int colonne = -1;
    // The column is found by its heading, so the test does not depend on its position.
    for (int c = 0; c < m->columnCount(); ++c)
      if (m->headerData(c, Qt::Horizontal).toString() == U("Nombre")) colonne = c;
    ASSERT_GE(colonne, 0);
    QString refus;
    try {
      // A refused entry comes out of setData as an exception, whose text is kept for the
      // comparison below.
      m->setData(m->index(0, colonne), QString::fromUtf8(GetParam().texte), Qt::EditRole);
    } catch (const std::exception& e) {
      refus = MessageException(e);
    }
    if (GetParam().accepte) {
      EXPECT_TRUE(refus.isEmpty()) << refus.toStdString();
    } else {
      EXPECT_TRUE(refus.contains(QString::fromUtf8(GetParam().refus))) << "refusal: " << refus.toStdString();
      EXPECT_EQ(d.CDS.ChangeCount(), 0) << "nothing pending after a refusal";
    }
    // Run for refused entries too: "Valider" must then find nothing to write.
    d.BtnValider->click();
    d.done(QDialog::Rejected);
  }
  // The cell edited was row 0, and the regimes are shown by designation, hence the first one in
  // that order. An empty text expects "-1", the value coalesce gives for null.
  if (GetParam().accepte)
    EXPECT_EQ(scalar(U("select first 1 coalesce(N_PRE_ENCAISSEMENT, -1) from REGIME order by designation")).toString(),
              *GetParam().texte ? QString::fromUtf8(GetParam().texte) : U("-1"))
        << "an emptied cell leaves the regime without threshold";
  else
    EXPECT_EQ(scalar(U("select list(coalesce(N_PRE_ENCAISSEMENT, -1), ',') from REGIME")), avant);
  EXPECT_EQ(nombre(U("select count(*) from REGIME where N_PRE_ENCAISSEMENT < 0")), 0);
}

// The three refusals have different causes and messages: a number below zero, a text that is no
// number, and 2147483648, one more than the largest 32-bit integer. Zero is accepted and is not
// the same as an empty cell, which stores null.
INSTANTIATE_TEST_SUITE_P(, SeuilSaisiTest,
                         ::testing::Values(SaisieSeuil{"Zero", "0", true, ""}, SaisieSeuil{"Limite", "99", true, ""},
                                           SaisieSeuil{"Vide", "", true, ""},
                                           SaisieSeuil{"Negatif", "-1", false, "ne peut pas être négatif"},
                                           SaisieSeuil{"Texte", "abc", false, "valeur entière correcte"},
                                           SaisieSeuil{"HorsEntier", "2147483648", false, "hors des limites"}),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
