// The "Paramètres" window on a real database.
#include "platform/testing/screenshot.h"
#include "foundation/common/messages.h"
#include "foundation/data/parameters_test_support.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/parameters_form.h"
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {
// In the order of the grid's columns, so an index here is also a column number: 3 is
// "Désignation".
const QStringList kTitles{U("Section"), U("Nom"), U("Machine"), U("Désignation"), U("Type"), U("Valeur")};

// The tests below count and list these rows, so a row added here changes their expected values.
// Nine rows are written, and a parameter is told apart by section, name and computer together:
// annee and debut each exist twice.
class foundation_parameters_Form : public ParametersDbTest {
protected:
  void SetUp() override {
    ParametersDbTest::SetUp();
    // Template and global values differ, 2023 against 2024, so a test can tell which of the two
    // was copied; this computer has no annee row at all.
    row(U("general"), U("annee"), model, U("Année scolaire"), U("Entier"), U("2023"));
    row(U("general"), U("annee"), global, U("Année scolaire"), U("Entier"), U("2024"));
    // The name is written in two cases, pass and PaSs, so leaving these rows out has to ignore
    // case.
    row(U("general"), U("pass"), global, U("Mot de passe"), U("unknown"), U("secret"));
    row(U("general"), U("PaSs"), here, U("Mot de passe"), U("unknown"), U("secret"));
    row(U("general"), U("retard"), here, QVariant(), U("Entier"), QVariant());
    row(U("general"), U("TYPE_SKIN"), here, U("Habillage"), U("Entier"), U("2"));
    // calendrier has no row for this computer and photos has only a template one, so the fallback
    // stops at its first step for the one and at its second for the other.
    row(U("calendrier"), U("debut"), global, U("Début"), U("unknown"), U("09/2024"));
    row(U("calendrier"), U("debut"), model, U("Début"), U("unknown"), U("01/2024"));
    row(U("photos"), U("webcam_direct"), model, U("Webcam directe"), U("unknown"), U("1"));
  }
  static QStringList titles(const TFParameters& form) {
    QStringList out;
    const QAbstractItemModel* m = form.DBGrid->model();
    for (int c = 0; c < m->columnCount(); ++c) out << m->headerData(c, Qt::Horizontal).toString();
    return out;
  }
  static QStringList visibleTitles(const TFParameters& form) {
    QStringList out;
    const QStringList all = titles(form);
    for (int c = 0; c < all.size(); ++c)
      if (!form.DBGrid->isColumnHidden(c)) out << all[c];
    return out;
  }
  // "NAME@COMPUTER" of the rows shown, sorted.
  static QStringList shown(TFParameters& form) {
    // Read from the dataset, not the grid. The sort makes the comparison independent of the order
    // in which the rows were read; it goes by character code, so TYPE_SKIN comes before retard.
    QStringList out;
    TZylClientDataSet& ds = form.DataSDS();
    for (int r = 0; r < ds.RecordCount(); ++r)
      out << ds.ValueAt(r, ds.FieldByName(U("NAME"))).toString() + u'@' +
                 ds.ValueAt(r, ds.FieldByName(U("COMPUTER"))).toString();
    out.sort();
    return out;
  }
  int columnOf(const TFParameters& form, const QString& title) { return int(titles(form).indexOf(title)); }
  void saveScreenshot(QWidget& w, const QString& file) {
    EXPECT_TRUE(SaveScreenshot(w, file));
  }

};
}  // namespace

// Without PrepareOpen the window starts unfiltered, with every column visible and the designation
// editable; a choice in a combo then narrows the rows at once.
TEST_F(foundation_parameters_Form, FreeWindowShowsEveryColumnAndHidesFilteredOnes) {
  TFParameters form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.windowTitle(), U("Paramètres"));
  EXPECT_EQ(titles(form), kTitles);
  EXPECT_EQ(visibleTitles(form), kTitles);
  const int widths[] = {120, 120, 70, 300, 50, 200};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(form.DBGrid->columnWidth(c), widths[c]) << c;
  EXPECT_TRUE(form.DBGrid->model()->flags(form.DBGrid->model()->index(0, 3)) & Qt::ItemIsEditable);
  EXPECT_EQ(shown(form).size(), 7);  // the two password rows are never shown
  EXPECT_FALSE(shown(form).join(u',').contains(U("pass"), Qt::CaseInsensitive));
  EXPECT_EQ(form.ComboBoxComputer->count(), 4);  // the no-choice entry and three computers
  saveScreenshot(form, U("parameters.png"));

  // A column whose value is fixed by a combo is hidden, since it would repeat the same text on
  // each row: first Section, then Machine as well.
  ASSERT_TRUE(form.ComboBoxSection->SelectID(U("calendrier")));
  EXPECT_EQ(shown(form), (QStringList{U("debut@<GLOBAL>"), U("debut@<MODEL>")}));
  EXPECT_EQ(visibleTitles(form), (QStringList{U("Nom"), U("Machine"), U("Désignation"), U("Type"), U("Valeur")}));
  ASSERT_TRUE(form.ComboBoxComputer->SelectID(U("<MODEL>")));
  EXPECT_EQ(shown(form), QStringList{U("debut@<MODEL>")});
  EXPECT_EQ(visibleTitles(form), (QStringList{U("Nom"), U("Désignation"), U("Type"), U("Valeur")}));
  // Index 0 is the no-choice entry. Only the section is released: the computer filter still holds,
  // so the template rows of the three sections are left.
  form.ComboBoxSection->setCurrentIndex(0);
  EXPECT_EQ(shown(form), (QStringList{U("annee@<MODEL>"), U("debut@<MODEL>"), U("webcam_direct@<MODEL>")}));
}

// OpenParameters blocks until the window closes, so the checks run in a step scripted beforehand,
// and its click on "Annuler" is what lets the call return mrCancel.
TEST_F(foundation_parameters_Form, OpenParametersShowsTheSectionOfThisComputerWithoutPass) {
  ModalScript script;
  bool checked = false;
  script.then("TFParameters", [&](QWidget* w) {
    auto& form = *static_cast<TFParameters*>(w);
    EXPECT_EQ(form.windowTitle(), U("Réglages du poste"));
    EXPECT_EQ(form.LabelMessage->text(), U("Valeurs propres à ce poste"));
    EXPECT_FALSE(form.PanelFilter->isVisible());
    EXPECT_EQ(titles(form), kTitles);
    EXPECT_EQ(visibleTitles(form), (QStringList{U("Désignation"), U("Valeur")}));
    EXPECT_EQ(shown(form), (QStringList{U("TYPE_SKIN@") + here, U("retard@") + here}));
    const QAbstractItemModel* m = form.DBGrid->model();
    // Opened on a section, the designation is a read-only label for the value; the free window
    // lets it be edited.
    EXPECT_FALSE(m->flags(m->index(0, columnOf(form, U("Désignation")))) & Qt::ItemIsEditable);
    EXPECT_TRUE(m->flags(m->index(0, columnOf(form, U("Valeur")))) & Qt::ItemIsEditable);
    EXPECT_EQ(form.DBGrid->columnWidth(columnOf(form, U("Désignation"))), 300);
    saveScreenshot(form, U("parameters_section.png"));
    checked = true;
    QTest::mouseClick(form.Annuler, Qt::LeftButton);
  });
  EXPECT_EQ(TFParameters::OpenParameters(U("Réglages du poste"), U("general"), 3, U("Valeurs propres à ce poste"), true),
            ModalResult::mrCancel);
  EXPECT_TRUE(checked);
  EXPECT_EQ(script.pending(), 0);
}

struct FallbackCase {
  const char* section;
  int kind;
  bool fallBack;
  const char* computer;  // chosen in the end
  int rows;
};

class foundation_parameters_Fallback : public foundation_parameters_Form,
                                       public ::testing::WithParamInterface<FallbackCase> {};

// The fallback is tried only when the section has no row for the computer asked: calendrier goes
// from this computer to the global row, photos finds none there either and goes on to the
// template. absente has no row anywhere and ends on the template with 0 rows; with fallBack false
// the choice stays where it was asked, also with 0 rows.
TEST_P(foundation_parameters_Fallback, ChoosesGlobalThenModelWhenNothingIsShown) {
  const FallbackCase& c = GetParam();
  TFParameters form;
  form.PrepareOpen(U("Paramètres"), U(c.section), c.kind, QString(), c.fallBack);
  // HERE stands for this computer's name, which the static table of cases cannot know.
  const QString expected = QString::fromUtf8(c.computer).replace(U("HERE"), here);
  EXPECT_EQ(form.ComboBoxComputer->GetSelectedID(), expected);
  EXPECT_EQ(form.ComboBoxSection->GetSelectedID(), U(c.section));
  EXPECT_EQ(form.DataSDS().RecordCount(), c.rows);
}

// The first case counts 2, not 3, because the password row of this computer is left out.
INSTANTIATE_TEST_SUITE_P(, foundation_parameters_Fallback,
                         ::testing::Values(FallbackCase{"general", 3, true, "HERE", 2},
                                           FallbackCase{"calendrier", 3, true, "<GLOBAL>", 1},
                                           FallbackCase{"calendrier", 3, false, "HERE", 0},
                                           FallbackCase{"photos", 3, true, "<MODEL>", 1},
                                           FallbackCase{"absente", 2, true, "<MODEL>", 0},
                                           FallbackCase{"calendrier", 1, true, "<MODEL>", 1}));

TEST_F(foundation_parameters_Form, DefautCopiesTheModelValuesToThisComputer) {
  TFParameters form;
  form.PrepareOpen(U("Paramètres"), U("general"), 2, QString(), false);
  ASSERT_EQ(shown(form), QStringList{U("annee@<GLOBAL>")});
  // The row shown is the global one with 2024, yet the value copied is the template's 2023, and it
  // goes to a row created for this computer along with the designation.
  QTest::mouseClick(form.ButtonDefaut, Qt::LeftButton);
  EXPECT_EQ(content(U("general"), U("annee"), here), QVariant(U("2023")));
  EXPECT_EQ(scalar(U("select DESIGNATION from PARAMETERS where NAME = 'annee' and COMPUTER = ?"), {here}),
            QVariant(U("Année scolaire")));
  EXPECT_EQ(content(U("general"), U("annee"), U("<GLOBAL>")), QVariant(U("2024")));  // the shown row is left
  EXPECT_EQ(visibleTitles(form), (QStringList{U("Désignation"), U("Valeur")}));   // still after the refresh

  // On this computer's rows, a row without template gets an empty one and takes it.
  TFParameters local;
  // This computer now shows three rows: annee, created by the click above, retard and TYPE_SKIN.
  // The last has no template, so its 2 is replaced by the empty content of the template just
  // created; annee keeps 2023.
  local.PrepareOpen(U("Paramètres"), U("general"), 3, QString(), false);
  QTest::mouseClick(local.ButtonDefaut, Qt::LeftButton);
  EXPECT_EQ(content(U("general"), U("TYPE_SKIN"), U("<MODEL>")), QVariant(QString()));
  EXPECT_EQ(content(U("general"), U("TYPE_SKIN"), here), QVariant(QString()));
  EXPECT_EQ(content(U("general"), U("annee"), here), QVariant(U("2023")));
  EXPECT_EQ(content(U("general"), U("PaSs"), here), QVariant(U("secret")));  // never shown, never touched
}

TEST_F(foundation_parameters_Form, RowWithNullDesignationIsEditedAndSaved) {
  RecordingUserInteraction ui;
  TFParameters form;
  form.PrepareOpen(U("Paramètres"), U("general"), 3, QString(), false);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  TZylClientDataSet& ds = form.DataSDS();
  ASSERT_TRUE(ds.Locate(U("NAME"), U("retard")));
  QAbstractItemModel* m = form.DBGrid->model();
  const QModelIndex cell = m->index(ds.CurrentRow(), columnOf(form, U("Valeur")));
  // The apostrophes check that the text is stored as typed, not read as the end of an SQL string.
  ASSERT_TRUE(m->setData(cell, U("l'heure '15'")));
  QTest::mouseClick(form.Valider, Qt::LeftButton);
  EXPECT_EQ(content(U("general"), U("retard"), here), QVariant(U("l'heure '15'")));
  // A null designation must stay null: saving the content may not turn it into an empty text.
  EXPECT_TRUE(scalar(U("select DESIGNATION from PARAMETERS where NAME = 'retard'")).isNull());
  EXPECT_EQ(form.result(), ModalResult::mrOk);
  EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(foundation_parameters_Form, RefusedRowKeepsTheWindowOpenWithItsEdit) {
  RecordingUserInteraction ui;
  TFParameters form;
  form.PrepareOpen(U("Paramètres"), U("general"), 3, QString(), false);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  TZylClientDataSet& ds = form.DataSDS();
  ASSERT_TRUE(ds.Locate(U("NAME"), U("TYPE_SKIN")));
  ds.SetFieldValue(U("CONTENT"), U("3"));
  // The window read 2 and this makes it 5 in the database, so the save of 3 finds a row that has
  // changed since it was read and is refused instead of overwriting it.
  exec(U("update PARAMETERS set CONTENT = '5' where NAME = 'TYPE_SKIN'"));  // another workstation
  QTest::mouseClick(form.Valider, Qt::LeftButton);
  // After the refusal nothing is lost on either side: one message, the edit still pending, the
  // other workstation's 5 untouched.
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ds.ChangeCount(), 1);
  EXPECT_EQ(content(U("general"), U("TYPE_SKIN"), here), QVariant(U("5")));

  QTest::mouseClick(form.Annuler, Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(ds.ChangeCount(), 0);
  EXPECT_EQ(content(U("general"), U("TYPE_SKIN"), here), QVariant(U("5")));
}

// A value typed in the grid, then another filter or "Defaut": the rows are
// read again, so what was typed is either written (the user says so) or
// dropped on the user's word, never lost without a word.
struct PendingCase {
  const char* name;
  bool defaut;     // "Defaut" instead of another section
  int answer;      // to the question
  const char* stored;
};

// GoogleTest finds this through the type's namespace and prints the case name in a failure instead
// of raw bytes.
void PrintTo(const PendingCase& c, std::ostream* os) { *os << c.name; }

class foundation_parameters_Pending : public foundation_parameters_Form,
                                      public ::testing::WithParamInterface<PendingCase> {};

TEST_P(foundation_parameters_Pending, AValueTypedIsNotLostWhenTheRowsAreReadAgain) {
  const PendingCase& c = GetParam();
  RecordingUserInteraction ui;
  // Set before the action, because the question is asked and answered inside the click or the
  // selection.
  ui.answers = {c.answer};
  TFParameters form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ASSERT_TRUE(form.ComboBoxSection->SelectID(U("calendrier")));
  TZylClientDataSet& ds = form.DataSDS();
  ASSERT_TRUE(ds.Locate(U("COMPUTER"), global));
  QAbstractItemModel* m = form.DBGrid->model();
  ASSERT_TRUE(m->setData(m->index(ds.CurrentRow(), columnOf(form, U("Valeur"))), U("09/2031")));
  if (c.defaut)
    QTest::mouseClick(form.ButtonDefaut, Qt::LeftButton);
  else
    ASSERT_TRUE(form.ComboBoxSection->SelectID(U("general")));
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ui.shown[0].kind, U("ask"));
  EXPECT_EQ(ui.shown[0].text, U("Les modifications en cours ne sont pas enregistrées.\r\rLes enregistrer ?"));
  EXPECT_EQ(content(U("calendrier"), U("debut"), global), QVariant(U(c.stored)));
  EXPECT_EQ(ds.ChangeCount(), 0);
  // A later save has nothing left to write and nothing to ask: a dropped value does not come back.
  QTest::mouseClick(form.Valider, Qt::LeftButton);
  EXPECT_EQ(content(U("calendrier"), U("debut"), global), QVariant(U(c.stored)));
  EXPECT_EQ(ui.shown.size(), 1);
}

// The answer alone decides the stored value, whichever action raised the question. "Defaut" writes
// to this computer's rows, so it does not disturb the global row checked here.
INSTANTIATE_TEST_SUITE_P(, foundation_parameters_Pending,
                         ::testing::Values(PendingCase{"FilterSaved", false, MsgButton::Oui, "09/2031"},
                                           PendingCase{"FilterDropped", false, MsgButton::Non, "09/2024"},
                                           PendingCase{"DefautSaved", true, MsgButton::Oui, "09/2031"},
                                           PendingCase{"DefautDropped", true, MsgButton::Non, "09/2024"}));

TEST_F(foundation_parameters_Form, ARefusedSaveBeforeAnotherFilterKeepsTheRowsAndTheirEdit) {
  RecordingUserInteraction ui;
  ui.answers = {MsgButton::Oui};
  TFParameters form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ASSERT_TRUE(form.ComboBoxSection->SelectID(U("calendrier")));
  TZylClientDataSet& ds = form.DataSDS();
  ASSERT_TRUE(ds.Locate(U("COMPUTER"), global));
  ds.SetFieldValue(U("CONTENT"), U("09/2031"));
  // The typed value was based on 09/2024; with 10/2024 now stored, the save the user agrees to is
  // refused.
  exec(U("update PARAMETERS set CONTENT = '10/2024' where NAME = 'debut' and COMPUTER = '<GLOBAL>'"));  // another workstation
  ASSERT_TRUE(form.ComboBoxSection->SelectID(U("general")));
  EXPECT_EQ(ui.shown.size(), 2);  // the question, then the refusal
  // The selection did reach general, then is put back, so that the combo agrees with the rows
  // still on screen.
  EXPECT_EQ(form.ComboBoxSection->GetSelectedID(), U("calendrier"));
  EXPECT_EQ(shown(form), (QStringList{U("debut@<GLOBAL>"), U("debut@<MODEL>")}));
  EXPECT_EQ(ds.ChangeCount(), 1);
  EXPECT_EQ(content(U("calendrier"), U("debut"), global), QVariant(U("10/2024")));
}
