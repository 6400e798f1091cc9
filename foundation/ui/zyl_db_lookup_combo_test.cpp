/*
 * Checks the combo against two in-memory datasets: the list of modes and the records whose MODE
 * holds a mode's key. The fixture binds them once, then the tests move the record, emit a choice
 * or press Delete, and compare the field with what the combo shows. The parameterized cases repeat
 * the Delete key under each read-only setting.
 */
#include "foundation/ui/zyl_db_lookup_combo.h"
#include "foundation/ui/filter_test_dataset.h"
#include "platform/data/field.h"
#include "platform/testing/qt_printers.h"
#include <QtTest/QTest>
#include <gtest/gtest.h>

// A guardian's payment mode picked among the modes.
class DBLookupCombo : public ::testing::Test {
protected:
  void SetUp() override {
    modes.Open();
    responsables.Open();
    combo.SetEmptyText(QStringLiteral("<Aucun>"));
    combo.SetListSource(&modes);
    combo.SetDataSet(&responsables);
    combo.SetDataField(QStringLiteral("MODE"));
  }
  // Reads the current record, so its value changes after responsables.Next().
  Field& mode() { return responsables.FieldByName(QStringLiteral("MODE")); }

  RowsDataSet modes{RowsDataSet::ReferenceColumns(), {{1, "Chèque"}, {2, "Espèces"}, {4, "Prélèvement"}}};
  // The first record holds key 4 (Prélèvement), the second a null, which must show as the empty
  // choice.
  RowsDataSet responsables{{RowsDataSet::def("ID", FieldType::Integer), RowsDataSet::def("MODE", FieldType::Integer)}, {{1, 4}, {2, QVariant()}}};
  // Declared after the datasets so that it is destroyed first, while both still exist for its
  // links to let go of.
  TZylDBLookupCombo combo;
};

TEST_F(DBLookupCombo, ShowsTheDesignationOfTheKeyAndTheEmptyChoice) {
  // Three modes plus the empty choice.
  EXPECT_EQ(combo.count(), 4);
  EXPECT_EQ(combo.itemText(0), QStringLiteral("<Aucun>"));
  EXPECT_EQ(combo.Text(), QString::fromUtf8("Prélèvement"));
  EXPECT_EQ(combo.KeyValue(), QVariant(4));
  responsables.Next();
  EXPECT_EQ(combo.Text(), QStringLiteral("<Aucun>"));
  EXPECT_FALSE(combo.KeyValue().isValid());
  // The list dataset did not move while the combo read it.
  EXPECT_EQ(modes.FieldByName(QStringLiteral("ID")).AsInteger(), 1);
}

TEST_F(DBLookupCombo, ChoosingEditsTheRecordAndWritesTheKey) {
  // setCurrentIndex() would not emit activated, which Qt keeps for the user's choices, so the
  // signal is emitted directly. Entry 2 is Espèces, whose key is also 2.
  emit combo.activated(2);
  EXPECT_TRUE(responsables.IsEditing());
  EXPECT_EQ(mode().AsInteger(), 2);
  emit combo.activated(0);
  EXPECT_TRUE(mode().IsNull());
  responsables.Post();
  EXPECT_TRUE(mode().IsNull());
  // A value set by code shows at once.
  responsables.Edit();
  mode().SetAsInteger(1);
  EXPECT_EQ(combo.Text(), QString::fromUtf8("Chèque"));
}

// The Delete key clears the key as the empty choice does, through the same
// edit check: a record that may not be changed keeps its value.
struct DeleteKeyCase {
  const char* name;
  bool datasetReadOnly;
  bool fieldReadOnly;
  bool cleared;
};

class DBLookupComboDeleteKey : public DBLookupCombo, public ::testing::WithParamInterface<DeleteKeyCase> {};

TEST_P(DBLookupComboDeleteKey, ClearsOnlyARecordThatMayBeChanged) {
  responsables.ReadOnly = GetParam().datasetReadOnly;
  mode().ReadOnly = GetParam().fieldReadOnly;
  QTest::keyClick(&combo, Qt::Key_Delete);
  if (GetParam().cleared) {
    EXPECT_TRUE(responsables.IsEditing());
    EXPECT_TRUE(mode().IsNull());
    EXPECT_EQ(combo.currentIndex(), 0);
  } else {
    // A refused Delete must not even open the record for editing, and key 4 stays shown.
    EXPECT_FALSE(responsables.IsEditing());
    EXPECT_EQ(mode().AsInteger(), 4);
    EXPECT_EQ(combo.Text(), QString::fromUtf8("Prélèvement"));
  }
}

// The last argument names each case after its name field; GoogleTest needs these unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(, DBLookupComboDeleteKey,
                         ::testing::Values(DeleteKeyCase{"Editable", false, false, true},
                                           DeleteKeyCase{"ReadOnlyDataset", true, false, false},
                                           DeleteKeyCase{"ReadOnlyField", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });
