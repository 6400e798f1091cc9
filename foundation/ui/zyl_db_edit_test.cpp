#include "foundation/ui/zyl_db_edit.h"
#include "platform/data/client_dataset.h"
#include "platform/testing/qt_printers.h"
#include <QtTest/QTest>
#include <gtest/gtest.h>

class DBEdit : public ::testing::Test {
protected:
  void SetUp() override {
    ds.FieldDefs().Add("ID", FieldType::Integer);
    ds.FieldDefs().Add("RIB", FieldType::String, 34);
    ds.FieldDefs().Add("NOM", FieldType::String, 30);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(1);
    ds.FieldByName("RIB").SetAsString("20041000010123456789A12");
    ds.FieldByName("NOM").SetAsString("Durand");
    ds.Post();
    ds.MergeChangeLog();
    ds.FieldByName("RIB").EditMask = ">99999.99999.aaaaaaaaaaa.99;0;_";
  }
  ClientDataSet ds;
};

TEST_F(DBEdit, TheFieldsMaskShowsTheValueGroupedAndWritesItWithoutLiterals) {
  TZylDBEdit edit;
  edit.SetDataSet(&ds);
  edit.SetDataField("RIB");
  EXPECT_EQ(edit.inputMask(), ">00000.00000.nnnnnnnnnnn.00;_");
  EXPECT_EQ(edit.text(), "20041.00001.0123456789A.12");
  edit.setFocus();
  edit.selectAll();
  QTest::keyClicks(&edit, "18206000010987654321098");
  EXPECT_TRUE(ds.IsEditing());
  ds.Post();  // the edit writes its text before the record is posted
  EXPECT_EQ(ds.FieldByName("RIB").AsString(), "18206000010987654321098");
}

TEST_F(DBEdit, APlainFieldHasNoMaskAndFollowsTheRecord) {
  TZylDBEdit edit;
  edit.SetDataSet(&ds);
  edit.SetDataField("NOM");
  EXPECT_TRUE(edit.inputMask().isEmpty());
  EXPECT_EQ(edit.text(), "Durand");
  edit.SetDataField("RIB");
  EXPECT_FALSE(edit.inputMask().isEmpty());
  edit.SetDataField("NOM");
  EXPECT_TRUE(edit.inputMask().isEmpty());  // the mask goes with the field
  ds.Edit();
  ds.FieldByName("NOM").SetAsString("Martin");
  EXPECT_EQ(edit.text(), "Martin");
}

// A text column takes no more characters than it holds: typed past its
// width, the edit stops (the record would be refused whole on its save).
TEST_F(DBEdit, APlainTextFieldTakesNoMoreThanItsWidth) {
  TZylDBEdit edit;
  edit.SetDataSet(&ds);
  edit.SetDataField("NOM");
  edit.setFocus();
  edit.selectAll();
  const QString nom = QStringLiteral("DE LA TOUR-D'AUVERGNE ÉLÉONORE FRANÇOISE");
  ASSERT_GT(nom.size(), 30);
  QTest::keyClicks(&edit, nom);
  ds.Post();
  EXPECT_EQ(ds.FieldByName("NOM").AsString(), nom.left(30));
  // A narrower limit of the caller's stays.
  TZylDBEdit code;
  code.setMaxLength(5);
  code.SetDataSet(&ds);
  code.SetDataField("NOM");
  EXPECT_EQ(code.maxLength(), 5);
}
