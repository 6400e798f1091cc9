/*
 * Exercises the filter controls without a database: a small row set feeds the lists, and the tests
 * compare the exact SQL text and selection labels that come back. The combo tests follow one
 * selection from loading to condition, the report test passes one growing where string through
 * five controls, and the radio group tests cover sort orders and button placement. Comparisons
 * include spaces and letter case, so a change of wording in the condition builders shows up here.
 */
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/ui/filter_test_dataset.h"
#include "foundation/ui/sql_condition.h"
#include "foundation/ui/zyl_check_box.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_mask_edit.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/testing/qt_printers.h"
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <gtest/gtest.h>

namespace {
RowsDataSet regimes() {
  return RowsDataSet(RowsDataSet::ReferenceColumns(), {{4, "Interne"}, {5, "Demi-pension"}});
}
}  // namespace

// The four items are the blank choice at 0, "Aucun" at 1, Interne at 2 and Demi-pension at 3. Each
// kind gives a different condition: nothing, "is null", or an equality on the identifier.
TEST(ZylComboBox, ConditionOfTheChoiceAndOfTheSpecialItems) {
  RowsDataSet ds = regimes();
  TZylComboBox combo;
  combo.SetNoChoiceAllowed(true);
  combo.LoadDatasetField(ds, QStringLiteral("I.REGIME"), QStringLiteral("Régime"), true);
  EXPECT_EQ(combo.count(), 4);
  EXPECT_EQ(combo.currentIndex(), 0);
  EXPECT_EQ(combo.Text(), "");  // the blank "no choice" item
  EXPECT_EQ(combo.GetSQLCondition(true), "");
  EXPECT_EQ(combo.GetSelectionLabel(QStringLiteral(" ; ")), "");

  combo.setCurrentIndex(1);
  EXPECT_EQ(combo.GetSQLCondition(false), "I.REGIME is null");
  EXPECT_EQ(combo.GetSelectionLabel(QStringLiteral(" ; ")), "Régime : Aucun ; ");
  // "Aucun" reads as -1, the same number as no selection at all, so callers that must tell the two
  // apart need the condition or the index.
  EXPECT_EQ(combo.GetSelectedIntID(), -1);

  ASSERT_TRUE(combo.SelectID(QStringLiteral("5")));
  EXPECT_EQ(combo.GetSelectedCaption(), "Demi-pension");
  EXPECT_EQ(combo.GetSelectedIntID(), 5);
  // The string already holds a condition, so the combo has to add the joining " and " itself.
  QString where = QStringLiteral("ACTIF=1");
  combo.AppendSQLCondition(where);
  EXPECT_EQ(where, "ACTIF=1 and I.REGIME=5");
  // An unknown identifier returns false and leaves the selection on index 3 instead of clearing
  // it.
  EXPECT_FALSE(combo.SelectID(QStringLiteral("9")));
  EXPECT_EQ(combo.currentIndex(), 3);

  // Identifier 5 is still selected; being disabled is enough to drop both the condition and the
  // label.
  combo.setEnabled(false);
  EXPECT_EQ(combo.GetSQLCondition(true), "");
  EXPECT_EQ(combo.GetSelectionLabel(QString()), "");
}

TEST(ZylComboBox, AddingSelectsTheFirstItem) {
  TZylComboBox combo;
  combo.SetFieldname(QStringLiteral("CODE"));
  combo.SetStringIdentifiers(true);
  EXPECT_EQ(combo.GetSelectedID(), "");
  EXPECT_EQ(combo.GetSelectedIntID(), -1);
  // The quote in the identifier must be doubled in the SQL literal: O'B becomes 'O''B'.
  combo.AjouterItem(QStringLiteral("O'B"), QStringLiteral("Obernai"));
  combo.AjouterItem(QStringLiteral("S"), QStringLiteral("Sélestat"));
  // Moving to the second item first shows that the next addition itself brings the selection back
  // to 0.
  combo.setCurrentIndex(1);
  combo.AjouterItem(QStringLiteral("C"), QStringLiteral("Colmar"));
  EXPECT_EQ(combo.currentIndex(), 0);
  EXPECT_EQ(combo.GetSQLCondition(false), "CODE='O''B'");
  combo.Clear();
  // Neither special item was turned on, so clearing leaves the list empty.
  EXPECT_EQ(combo.count(), 0);
  EXPECT_EQ(combo.GetSQLCondition(false), "");
}

// A report form asks each of its controls in turn; each follows its own
// enabled rule.
TEST(FilterControls, BuildAReportWhereTogether) {
  QWidget form;
  RowsDataSet ds = regimes();
  auto* regime = new TZylDatasetCheckListBox(&form);
  regime->SetFieldname(QStringLiteral("I.REGIME"));
  regime->SetFieldLabel(QStringLiteral("Régimes"));
  regime->LoadDataset(ds, true);
  // Identifier -1 is the "Aucun" entry: it stays in the list of values and also adds the "is null"
  // alternative.
  regime->Items().SetCheckedIDs(QStringLiteral("-1,5"));
  auto* boursiers = new TZylCheckBox(QStringLiteral("&Boursiers"), &form);
  boursiers->SQLclauseTrue = QStringLiteral("I.BOURSIER=1");
  boursiers->setChecked(true);
  auto* periode = new TZylDateBetweenPanel(&form);
  periode->Fieldname = QStringLiteral("P.JOUR");
  periode->FieldLabel = QStringLiteral("Période");
  periode->EditDebut()->SetDate(DateTime::fromDate(2024, 1, 1));
  // The upper bound is exclusive and one day later, so 31 January gives < '02-01-2024', month
  // first.
  periode->EditFin()->SetDate(DateTime::fromDate(2024, 1, 31));
  periode->setEnabled(false);  // the period restricts all the same
  auto* heures = new TZylTimeBetweenPanel(&form);
  heures->Fieldname = QStringLiteral("P.HEURE");
  heures->FieldLabel = QStringLiteral("Heures");
  // Only the end is set, so the condition has a single comparison instead of a BETWEEN.
  heures->SetHeureFin(DateTime::fromTime(14, 0));
  auto* combo = new TZylComboBox(&form);
  combo->SetFieldname(QStringLiteral("I.STATUT"));
  combo->AjouterItem(QStringLiteral("1"), QStringLiteral("Elèves"));
  combo->setEnabled(false);

  const QList<const ISQLCondition*> controls{regime, boursiers, periode, heures, combo};
  QString where;
  QStringList criteria;
  // The order of the list is the order of the clauses. The disabled combo adds neither a clause
  // nor a label, which leaves four labels for five controls.
  for (const ISQLCondition* c : controls) {
    c->AppendSQLCondition(where);
    if (const QString label = c->GetSelectionLabel(QStringLiteral(" ")); !label.isEmpty()) criteria << label;
  }
  EXPECT_EQ(where,
            " (I.REGIME in (-1,5) or I.REGIME is null)  and (I.BOURSIER=1)  AND (P.JOUR >= '01-01-2024' AND P.JOUR < "
            "'02-01-2024') AND  (  cast(P.HEURE as TIME)  < '14:00')");
  // The time label ends without the blank passed as suffix, since that panel ignores it.
  EXPECT_EQ(criteria, QStringList({"Régimes : Aucun,Demi-pension ", "Boursiers ", "Période du 01/01/2024 au 31/01/2024 ",
                                   "Heures infèrieur à 14:00"}));

  // A container switched off leaves the controls' own switches as they are.
  form.setEnabled(false);
  // Qt reports a child of a disabled parent as disabled too, so the check box has to go by its own
  // switch to keep its condition.
  EXPECT_EQ(boursiers->GetSQLCondition(false), "I.BOURSIER=1");
}

// A sort added with two texts shows the first and orders by the second; an item added with one
// text orders by that text. With no choice the result is empty, without a bare ORDER BY.
TEST(ZylRadioGroup, OrderOfTheChosenSort) {
  TZylRadioGroup group;
  group.AjouterTri(QStringLiteral("NOM"), QStringLiteral("NOM,PRENOM"));
  group.AjouterTri(QStringLiteral("CLASSE"), QStringLiteral("CLASSE,NOM"));
  group.AjouterItem(QStringLiteral("DATE_NAISSANCE"));
  EXPECT_EQ(group.GetOrderBy(true), "");
  EXPECT_EQ(group.GetSelectedCaption(), "");
  group.SetItemIndex(2);
  EXPECT_EQ(group.GetOrderBy(true), " ORDER BY DATE_NAISSANCE");
  group.SetItemIndex(1);
  EXPECT_EQ(group.GetOrderByFields(), "CLASSE,NOM");
  group.SetItemIndex(-1);
  EXPECT_EQ(group.ItemIndex(), -1);
  group.ClearTris();
  EXPECT_TRUE(group.Items().isEmpty());
  EXPECT_EQ(group.GetOrderBy(true), "");
}

// The buttons fill one column after the other; changing the columns or the
// items places them again and keeps the choice.
TEST(ZylRadioGroup, ColumnsPlaceTheButtonsColumnAfterColumn) {
  // The row count is the number of items divided by the columns, rounded up. Five items in four
  // columns need two rows, so the third column holds one button and the fourth none; three columns
  // give the same places.
  TZylRadioGroup group;
  EXPECT_EQ(group.Columns(), 1);
  for (const char* c : {"Chronologique", "Nom/Prénom", "Badge", "Régime", "Division"})
    group.AjouterItem(QString::fromUtf8(c));
  group.SetItemIndex(3);
  auto* grille = qobject_cast<QGridLayout*>(group.layout());
  ASSERT_NE(grille, nullptr);
  // {row, column} of each item.
  auto places = [&] {
    QList<QPair<int, int>> p;
    for (QAbstractButton* b : group.findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
      int ligne = -1, colonne = -1, h = 0, l = 0;
      // The two spans are outputs Qt requires; only the row and column are compared.
      grille->getItemPosition(grille->indexOf(b), &ligne, &colonne, &h, &l);
      p << QPair<int, int>(ligne, colonne);
    }
    return p;
  };
  using P = QList<QPair<int, int>>;
  EXPECT_EQ(places(), (P{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
  EXPECT_TRUE(group.setProperty("Columns", 4));
  EXPECT_EQ(places(), (P{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}}));
  group.SetColumns(3);
  EXPECT_EQ(places(), (P{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}}));
  group.AjouterItem(QStringLiteral("Date"));
  group.SetColumns(2);
  EXPECT_EQ(places(), (P{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));
  // Index 3 was chosen before all the rearranging and must survive it.
  EXPECT_EQ(group.ItemIndex(), 3);
  // Shown: a row holds buttons side by side, a column one above the other.
  group.SetColumns(3);
  group.resize(group.sizeHint());
  group.show();
  // Coordinates mean something only once the layout has run, hence the show and the event
  // processing.
  QApplication::processEvents();
  const QList<QAbstractButton*> b = group.findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
  EXPECT_EQ(b[0]->y(), b[2]->y());
  EXPECT_LT(b[0]->x(), b[2]->x());
  EXPECT_LT(b[2]->x(), b[4]->x());
  EXPECT_EQ(b[0]->x(), b[1]->x());
  EXPECT_LT(b[0]->y(), b[1]->y());
  // Zero columns is taken as one.
  group.SetColumns(0);
  EXPECT_EQ(group.Columns(), 1);
  group.ClearTris();
  EXPECT_TRUE(places().isEmpty());
}
