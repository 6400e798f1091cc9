#include "foundation/ui/zyl_db_check_box.h"
#include "foundation/ui/filter_test_dataset.h"
#include "platform/testing/qt_printers.h"
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {
FieldDef def(const char* name, FieldType type, int size = 0) {
  FieldDef d;
  d.name = QLatin1String(name);
  d.type = type;
  d.size = size;
  return d;
}
}  // namespace

class DBCheckBox : public ::testing::Test {
protected:
  void SetUp() override {
    ds.Open();
    box.SetDataSet(&ds);
    box.SetDataField(QStringLiteral("ACTIF"));
  }
  Field& actif() { return ds.FieldByName(QStringLiteral("ACTIF")); }

  RowsDataSet ds{{def("ID", FieldType::Integer), def("ACTIF", FieldType::Integer), def("REPAS", FieldType::String, 3)},
                 {{1, QVariant(), "oui"}, {2, 1, "N"}}};
  TZylDBCheckBox box;
};

TEST_F(DBCheckBox, NullShowsUncheckedAndCheckingWritesTheFirstValue) {
  EXPECT_EQ(box.checkState(), Qt::Unchecked);
  box.click();
  EXPECT_EQ(box.checkState(), Qt::Checked);
  EXPECT_TRUE(ds.IsEditing());
  ds.Post();  // the box writes its state before the record is posted
  EXPECT_EQ(actif().Value(), QVariant(1));

  ds.Next();
  EXPECT_EQ(box.checkState(), Qt::Checked);
  box.click();
  ds.Post();
  EXPECT_EQ(actif().Value(), QVariant(0));
}

TEST_F(DBCheckBox, TextsOfTheListsAndTheGreyState) {
  box.SetValueChecked(QStringLiteral("O;OUI"));
  box.SetValueUnchecked(QStringLiteral("N;NON"));
  box.SetDataField(QStringLiteral("REPAS"));
  EXPECT_EQ(box.checkState(), Qt::Checked);  // "oui", case aside
  box.SetAllowGrayed(true);
  box.click();  // checked -> unchecked
  ds.Post();
  EXPECT_EQ(ds.FieldByName(QStringLiteral("REPAS")).AsString(), "N");
  box.click();  // unchecked -> grey: the field is cleared
  EXPECT_EQ(box.checkState(), Qt::PartiallyChecked);
  ds.Post();
  EXPECT_TRUE(ds.FieldByName(QStringLiteral("REPAS")).IsNull());
  EXPECT_EQ(box.checkState(), Qt::Unchecked);  // a null field never shows grey
}

TEST_F(DBCheckBox, RefusesWhatCannotBeEditedAndForgetsOnEscape) {
  box.ReadOnly = true;
  box.click();
  EXPECT_EQ(box.checkState(), Qt::Unchecked);
  EXPECT_FALSE(ds.IsEditing());

  box.ReadOnly = false;
  ds.ReadOnly = true;
  box.click();
  EXPECT_EQ(box.checkState(), Qt::Unchecked);
  ds.ReadOnly = false;

  QTest::keyClick(&box, Qt::Key_Backspace);
  EXPECT_TRUE(ds.IsEditing());
  box.click();
  EXPECT_EQ(box.checkState(), Qt::Checked);
  QTest::keyClick(&box, Qt::Key_Escape);
  EXPECT_EQ(box.checkState(), Qt::Unchecked);
  ds.Post();
  EXPECT_TRUE(actif().IsNull());
}

// A checked box going with its parent while its record stays: letting go of
// the record must not redraw it (an unchecked box looks at its parent's
// children, which the parent is deleting one by one).
TEST_F(DBCheckBox, ACheckedBoxGoesWithItsParentWhileTheRecordStays) {
  ds.Next();
  auto* parent = new QWidget;
  auto* premier = new TZylDBCheckBox(parent);
  auto* second = new TZylDBCheckBox(parent);
  for (TZylDBCheckBox* b : {premier, second}) {
    b->SetDataSet(&ds);
    b->SetDataField(QStringLiteral("ACTIF"));
    EXPECT_EQ(b->checkState(), Qt::Checked);
  }
  delete parent;
  EXPECT_EQ(actif().Value(), QVariant(1));
  EXPECT_EQ(box.checkState(), Qt::Checked);
}
