// The data-aware edit and the quick-choice combo over an in-memory dataset.
#include "platform/data/client_dataset.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/testing/test_support.h"
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {
// Gives the tests three rows with ID 4, 7 and 9, each MONTANT ten times its ID (40, 70, 90); the
// expected values below rest on these numbers. The field definitions come before CreateDataSet,
// which builds the columns from them. On return the cursor is on the first row, "Commensaux", with
// nothing being edited.
void makeStatuses(ClientDataSet& ds) {
  ds.FieldDefs().Add("ID", FieldType::Integer);
  ds.FieldDefs().Add("DESIGNATION", FieldType::String, 20);
  ds.FieldDefs().Add("MONTANT", FieldType::Integer);
  ds.CreateDataSet();
  for (auto [id, nom] : {std::pair{4, "Commensaux"}, std::pair{7, "Elèves"}, std::pair{9, "Stagiaires"}}) {
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(id);
    ds.FieldByName("DESIGNATION").SetAsString(U(nom));
    ds.FieldByName("MONTANT").SetAsInteger(id * 10);
    ds.Post();
  }
  ds.MergeChangeLog();
  ds.First();
}

// Flattens the combo into "text=key" strings, so that one comparison checks the shown text, the
// key and the order of the entries together.
QStringList entries(const QComboBox& combo) {
  QStringList out;
  for (int i = 0; i < combo.count(); ++i) out << combo.itemText(i) + U("=") + combo.itemData(i).toString();
  return out;
}
}  // namespace

TEST(TDBEdit, FollowsTheRecordAndWritesTypingBackBeforePost) {
  ClientDataSet ds;
  makeStatuses(ds);
  TDBEdit edit;
  edit.SetDataSet(&ds);
  // The name is given in lower case while the column is DESIGNATION: the text found below shows
  // that the field is looked up whatever the case.
  edit.SetDataField("designation");
  EXPECT_EQ(edit.text(), U("Commensaux"));
  // The 20 is the size given to DESIGNATION in makeStatuses, which showField passes to
  // setMaxLength.
  EXPECT_EQ(edit.maxLength(), 20);
  ds.Next();
  EXPECT_EQ(edit.text(), U("Elèves"));

  // Typing starts the edit; the text reaches the field when the record posts.
  edit.show();
  edit.setFocus();
  // With the whole text selected the first key replaces it; otherwise the typing would be mixed
  // with "Elèves".
  edit.selectAll();
  QTest::keyClicks(&edit, "Internes");
  EXPECT_EQ(ds.State(), DataSetState::Edit);
  EXPECT_TRUE(edit.IsModified());
  // Typing only marks the link as modified: the field keeps its old value until Post has the
  // pending text written.
  EXPECT_EQ(ds.FieldByName("DESIGNATION").AsString(), U("Elèves"));
  ds.Post();
  EXPECT_EQ(ds.FieldByName("DESIGNATION").AsString(), U("Internes"));
  EXPECT_FALSE(edit.IsModified());

  // A cancelled edit shows the stored value again.
  ds.Edit();
  QTest::keyClicks(&edit, "XX");
  // Leaving edit mode reaches the link's EditingChanged, which drops the modified mark and shows
  // the field again, so "XX" is not written.
  ds.Cancel();
  EXPECT_EQ(edit.text(), U("Internes"));

  // Escape drops the typing.
  QTest::keyClicks(&edit, "YY");
  // The edit takes Escape for itself only while the link is modified. It resets the link and does
  // not cancel the record, so the dataset stays in edit mode.
  QTest::keyClick(&edit, Qt::Key_Escape);
  EXPECT_EQ(edit.text(), U("Internes"));
  EXPECT_FALSE(edit.IsModified());
}

// A check made before the record posts reads what the focused edit holds
// once the dataset writes its controls' pending values; still editing.
TEST(TDBEdit, UpdateRecordWritesTheTypingAndKeepsEditing) {
  ClientDataSet ds;
  makeStatuses(ds);
  TDBEdit edit;
  edit.SetDataSet(&ds);
  edit.SetDataField("designation");
  ds.UpdateRecord();  // browsing: nothing to write
  EXPECT_EQ(ds.State(), DataSetState::Browse);
  edit.show();
  edit.setFocus();
  edit.selectAll();
  QTest::keyClicks(&edit, "Internes");
  ASSERT_EQ(ds.FieldByName("DESIGNATION").AsString(), U("Commensaux"));
  ds.UpdateRecord();
  EXPECT_EQ(ds.FieldByName("DESIGNATION").AsString(), U("Internes"));
  EXPECT_EQ(ds.State(), DataSetState::Edit);
  EXPECT_FALSE(edit.IsModified());
  // "Internes" had already reached the field, yet only in the record being edited: cancelling
  // brings "Commensaux" back to the field and to the edit.
  ds.Cancel();
  EXPECT_EQ(edit.text(), U("Commensaux"));
}

TEST(TDBEdit, ClosedOrReadOnlyDatasetKeepsWhatItHolds) {
  ClientDataSet ds;
  makeStatuses(ds);
  // Set before the edit is bound, because showField reads CanModify when it is given the dataset
  // and the field name.
  ds.ReadOnly = true;
  TDBEdit edit;
  edit.SetDataSet(&ds);
  edit.SetDataField("DESIGNATION");
  EXPECT_TRUE(edit.isReadOnly());
  ds.ReadOnly = false;
  // Once the dataset is closed GetField returns nullptr, and showField then sets an empty text.
  ds.Close();
  EXPECT_EQ(edit.text(), QString());
  EXPECT_EQ(edit.GetField(), nullptr);
}

TEST(TDBEdit, ANewRecordShowsItsOwnValues) {
  ClientDataSet ds;
  makeStatuses(ds);
  TDBEdit edit;
  edit.SetDataSet(&ds);
  edit.SetDataField("DESIGNATION");
  ds.Next();
  ASSERT_EQ(edit.text(), U("Elèves"));
  // Not the record that was current: saved untouched, it would be written
  // as shown nowhere.
  ds.Insert();
  EXPECT_EQ(edit.text(), QString());
  // Written from code, not typed: the link hears of the changed field through RecordChanged and
  // shows it at once, even in a record being inserted.
  ds.FieldByName("DESIGNATION").SetAsString(U("Internes"));
  EXPECT_EQ(edit.text(), U("Internes"));
  ds.Cancel();
  EXPECT_EQ(edit.text(), U("Elèves"));

  // Typing into an empty dataset inserts the record that takes it.
  ClientDataSet vide;
  vide.FieldDefs().Add("DESIGNATION", FieldType::String, 20);
  vide.CreateDataSet();
  TDBEdit saisie;
  saisie.SetDataSet(&vide);
  saisie.SetDataField("DESIGNATION");
  saisie.show();
  saisie.setFocus();
  // The first key makes the link start the insert. A new record normally has its empty values
  // shown, but the link that started it skips that refresh, so the "S" just typed is kept and the
  // other letters follow it.
  QTest::keyClicks(&saisie, "Stagiaires");
  EXPECT_EQ(vide.State(), DataSetState::Insert);
  EXPECT_EQ(saisie.text(), U("Stagiaires"));
  vide.Post();
  EXPECT_EQ(vide.FieldByName("DESIGNATION").AsString(), U("Stagiaires"));
}

TEST(TDBLookupComboBox, ListsTheFirstListFieldKnownByTheKey) {
  ClientDataSet ds;
  makeStatuses(ds);
  TDBLookupComboBox combo;
  combo.SetListSource(&ds);
  combo.SetKeyField("ID");
  combo.SetListField("DESIGNATION;MONTANT");
  EXPECT_EQ(combo.ShownField(), U("DESIGNATION"));
  EXPECT_EQ(entries(combo), (QStringList{U("Commensaux=4"), U("Elèves=7"), U("Stagiaires=9")}));
  EXPECT_TRUE(combo.KeyValue().isNull());
  // Qt makes the first item added to an empty combo the current one; showKey() puts the index back
  // to -1 as long as the key is null.
  EXPECT_EQ(combo.currentIndex(), -1);

  combo.SetKeyValue(9);
  EXPECT_EQ(combo.Text(), U("Stagiaires"));
  combo.SetKeyValue(123);  // unknown: nothing shown, the key kept
  EXPECT_EQ(combo.currentIndex(), -1);
  EXPECT_EQ(combo.KeyValue().toInt(), 123);

  // A designation changed in the dataset shows at once; a closed dataset empties the list, the key kept.
  combo.SetKeyValue(7);
  // SetKeyValue does not move the cursor, so the row to edit has to be located separately.
  ds.Locate("ID", 7);
  ds.Edit();
  ds.FieldByName("DESIGNATION").SetAsString(U("Demi-pensionnaires"));
  ds.Post();
  EXPECT_EQ(combo.Text(), U("Demi-pensionnaires"));
  ds.Close();
  EXPECT_EQ(combo.count(), 0);
  EXPECT_EQ(combo.KeyValue().toInt(), 7);
}

TEST(TDBLookupComboBox, ChoosingAnEntryMovesTheListDatasetThenClosesUp) {
  ClientDataSet ds;
  makeStatuses(ds);
  TDBLookupComboBox combo;
  combo.SetListSource(&ds);
  // SetKeyField is not called: the key field is "ID" unless another is given.
  combo.SetListField("DESIGNATION");
  int recordAtCloseUp = -1;
  // Notes which record is current at the moment of the signal: 9 instead of the starting 4 shows
  // that the dataset moved before closeUp was emitted.
  QObject::connect(&combo, &TDBLookupComboBox::closeUp, [&] { recordAtCloseUp = ds.FieldByName("ID").AsInteger(); });
  QSignalSpy spy(&combo, &TDBLookupComboBox::closeUp);
  combo.show();
  combo.setFocus();
  QTest::keyClick(&combo, Qt::Key_End);  // the keyboard chooses as the list does
  EXPECT_EQ(combo.KeyValue().toInt(), 9);
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 9);
  EXPECT_EQ(recordAtCloseUp, 9);
  EXPECT_EQ(spy.count(), 1);

  // Setting the key from code is no choice: the dataset stays, no signal.
  combo.SetKeyValue(4);
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 9);
  EXPECT_EQ(spy.count(), 1);

  combo.setEnabled(false);
  QTest::keyClick(&combo, Qt::Key_Home);
  EXPECT_EQ(combo.KeyValue().toInt(), 4);
  EXPECT_EQ(spy.count(), 1);
}

#include "platform/ui/db_controls.h"
#include <QtWidgets/QRadioButton>

TEST(TDBMemo, ShowsTheFieldCutsAtTheSizeAndWritesBack) {
  ClientDataSet ds;
  makeStatuses(ds);
  TDBMemo memo;
  memo.SetDataSet(&ds);
  memo.SetDataField("DESIGNATION");
  EXPECT_EQ(memo.toPlainText(), U("Commensaux"));
  ds.Next();
  EXPECT_EQ(memo.toPlainText(), U("Elèves"));
  memo.setFocus();
  memo.selectAll();
  QTest::keyClicks(&memo, QStringLiteral("une ligne bien trop longue pour le champ"));
  EXPECT_EQ(ds.State(), DataSetState::Edit);
  // The twentieth character is the blank after "trop", which is why the value expected in the
  // field ends with a space.
  EXPECT_EQ(memo.toPlainText().size(), 20);
  ds.Post();
  EXPECT_EQ(ds.FieldByName("DESIGNATION").AsString(), U("une ligne bien trop "));
}

TEST(TDBRadioGroup, ItemsValuesAndAFieldMatchingNone) {
  ClientDataSet ds;
  makeStatuses(ds);
  TDBRadioGroup group;
  // The buttons are named after the group, followed by the index of the item: "Groupe2" below is
  // the third one, whose value is 90.
  group.setObjectName(U("Groupe"));
  // The first list holds the captions, the second the values compared with the field: MONTANT 40
  // selects item 0, and 70 on the next row selects item 1.
  group.SetItems({U("quarante"), U("soixante-dix"), U("quatre-vingt-dix")}, {U("40"), U("70"), U("90")});
  group.SetDataSet(&ds);
  group.SetDataField("MONTANT");
  EXPECT_EQ(group.ItemIndex(), 0);
  ds.Next();
  EXPECT_EQ(group.Value(), U("70"));
  ds.Edit();
  // 55 is none of 40, 70 and 90, so the index becomes -1 and does not stay on the item that
  // matched before.
  ds.FieldByName("MONTANT").SetAsInteger(55);
  EXPECT_EQ(group.ItemIndex(), -1);
  // Back to browsing with 70 in the field, so the Edit state and the 90 found later can only come
  // from the click.
  ds.Cancel();
  int clics = 0;
  group.OnClick = [&] { ++clics; };
  group.findChild<QRadioButton*>(U("Groupe2"))->click();
  EXPECT_EQ(ds.State(), DataSetState::Edit);
  EXPECT_EQ(ds.FieldByName("MONTANT").AsInteger(), 90);
  EXPECT_EQ(clics, 1);
}

TEST(TDBMaskEdit, TakesAQtMask) {
  ClientDataSet ds;
  makeStatuses(ds);
  TDBMaskEdit edit;
  edit.setInputMask(U("99;_"));
  edit.SetDataSet(&ds);
  edit.SetDataField("ID");
  EXPECT_EQ(edit.text(), U("4"));
  edit.setFocus();
  edit.selectAll();
  // The mask has two digit positions and refuses the "x", so "1x2" leaves "12" in the edit and
  // Post stores the number 12.
  QTest::keyClicks(&edit, QStringLiteral("1x2"));
  ds.Post();
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 12);
}

// The Delete key clears the record's key as the empty entry does, through the
// same edit check as a choice: a record that may not be changed keeps its value.
struct LookupDeleteCase {
  const char* name;
  bool datasetReadOnly;
  bool fieldReadOnly;
  // Whether Delete is expected to empty the field; true only for the case where both flags above
  // are false.
  bool cleared;
};

class TDBLookupComboDeleteKey : public ::testing::TestWithParam<LookupDeleteCase> {};

TEST_P(TDBLookupComboDeleteKey, ClearsOnlyARecordThatMayBeChanged) {
  ClientDataSet statuts;
  makeStatuses(statuts);
  ClientDataSet individus;
  individus.FieldDefs().Add("ID", FieldType::Integer);
  individus.FieldDefs().Add("STATUT", FieldType::Integer);
  individus.CreateDataSet();
  individus.Append();
  individus.FieldByName("ID").SetAsInteger(1);
  individus.FieldByName("STATUT").SetAsInteger(7);
  individus.Post();
  individus.MergeChangeLog();
  // Locked only once the record is posted, so that STATUT holds 7 before the key is pressed in
  // each of the cases.
  individus.ReadOnly = GetParam().datasetReadOnly;
  individus.FieldByName("STATUT").ReadOnly = GetParam().fieldReadOnly;

  // Two datasets are at work here, unlike in the TDBLookupComboBox tests: statuts supplies the
  // entries, and individus holds the STATUT field that the combo shows and writes. Its 7 is shown
  // as "Elèves".
  TDBLookupCombo combo;
  combo.SetListSource(&statuts, "ID", "DESIGNATION", U("<Aucun>"));
  combo.SetDataSet(&individus);
  combo.SetDataField("STATUT");
  int clicks = 0;
  combo.OnClick = [&] { ++clicks; };
  ASSERT_EQ(combo.currentText(), U("Elèves"));

  QTest::keyClick(&combo, Qt::Key_Delete);
  const Field& statut = individus.FieldByName("STATUT");
  if (GetParam().cleared) {
    // Delete starts the edit and sets the field to null, not to zero; the record is left unposted,
    // and OnClick runs once as for a choice.
    EXPECT_TRUE(individus.IsEditing());
    EXPECT_TRUE(statut.IsNull());
    EXPECT_EQ(combo.currentText(), U("<Aucun>"));
    EXPECT_EQ(clicks, 1);
  } else {
    EXPECT_FALSE(individus.IsEditing());
    EXPECT_EQ(statut.AsInteger(), 7);
    EXPECT_EQ(combo.currentText(), U("Elèves"));
    EXPECT_EQ(clicks, 0);
  }
}

// The lambda names each case in the test's output; googletest needs these names to be unique and
// free of blanks.
INSTANTIATE_TEST_SUITE_P(, TDBLookupComboDeleteKey,
                         ::testing::Values(LookupDeleteCase{"Editable", false, false, true},
                                           LookupDeleteCase{"ReadOnlyDataset", true, false, false},
                                           LookupDeleteCase{"ReadOnlyField", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });
