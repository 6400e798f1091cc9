// The dataset model and the field link, under plain Qt views and editors.
#include "platform/base/money.h"
#include "platform/data/client_dataset.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/field_data_link.h"
#include "platform/testing/test_support.h"
#include <QtCore/QLocale>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableView>
#include <gtest/gtest.h>

namespace {
// Builds the three pupils the tests share. Their order, names and ACTIF values (1, 0, 1) are what
// the expected rows below are worked out from.
void makePupils(ClientDataSet& ds) {
  ds.FieldDefs().Add("ID", FieldType::Integer);
  ds.FieldDefs().Add("NOM", FieldType::String, 30);
  ds.FieldDefs().Add("SOLDE", FieldType::Money, 2);
  ds.FieldDefs().Add("ACTIF", FieldType::SmallInt);
  ds.CreateDataSet();
  for (auto [id, nom, solde, actif] : {std::tuple{1, "Durand", "1.5", 1}, std::tuple{2, "Martin", "-2", 0},
                                       std::tuple{3, "Zola", "10", 1}}) {
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(id);
    ds.FieldByName("NOM").SetAsString(nom);
    ds.FieldByName("SOLDE").SetAsString(solde);
    ds.FieldByName("ACTIF").SetAsInteger(actif);
    ds.Post();
  }
  // Merging the log keeps these three appends out of the ChangeCount a test reads later.
  ds.MergeChangeLog();
  // The appends leave the cursor on Zola; the tests expect to start on Durand.
  ds.First();
}
}  // namespace

TEST(DataSetModel, ShowsTheVisibleRowsWithTitlesWidthsAndCheckBoxes) {
  // The balance was entered as 1.5 and is expected back as 1,5: the display follows this locale,
  // which must stay in force for the whole test.
  const LocaleScope french;
  ClientDataSet ds;
  makePupils(ds);
  DataSetModel model;
  model.SetDataSet(&ds);
  EXPECT_EQ(model.columnCount(), 4);  // every visible field until columns are chosen
  model.SetColumns({{"NOM", "Nom de famille", 25, false, false},
                    {"SOLDE", "", 0, true, false},
                    {"ACTIF", "Actif", 5, false, true}});
  // The view stays attached through the filter, the sort and the close, so each reset also reaches
  // a real reader of the model.
  QTableView view;
  view.setModel(&model);
  view.show();
  ASSERT_EQ(model.rowCount(), 3);
  ASSERT_EQ(model.columnCount(), 3);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Nom de famille");
  // The empty title falls back to the field's own, which here is its name.
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "SOLDE");
  EXPECT_EQ(model.ColumnWidth(0), 25);
  EXPECT_EQ(model.index(1, 0).data().toString(), "Martin");
  EXPECT_EQ(model.index(0, 1).data().toString(), "1,5");
  // The role combines horizontal and vertical flags, so the right alignment is masked out before
  // comparing.
  EXPECT_EQ(model.index(0, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);
  EXPECT_EQ(model.index(0, 2).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(model.index(1, 2).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  // SOLDE was declared read-only in the column list, although the field itself can be written.
  EXPECT_FALSE(model.index(0, 1).flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(model.index(0, 0).flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(model.index(0, 2).flags() & Qt::ItemIsUserCheckable);

  // Filter and sort of the dataset are the rows of the model.
  ds.SetFilter("ACTIF = 1");
  ds.SetFiltered(true);
  // Durand and Zola have ACTIF at 1; Martin drops out.
  EXPECT_EQ(model.rowCount(), 2);
  ds.SetIndexFieldNames("SOLDE");
  // Of the two rows left, 1.5 sorts before 10.
  EXPECT_EQ(model.index(0, 0).data().toString(), "Durand");
  ds.Close();
  EXPECT_EQ(model.rowCount(), 0);
}

TEST(DataSetModel, AFieldWithOnGetTextShowsItsTextOnEveryRow) {
  ClientDataSet ds;
  makePupils(ds);
  ds.FieldByName("ACTIF").OnGetText = [](const Field& f, int row) {
    // Both fields are read at the row received. The cursor stays on Durand throughout, so reading
    // the current record instead would put Durand's name on Zola's row.
    return f.ValueAt(row).toInt() == 1 ? QString("Oui (%1)").arg(f.Dataset().FieldByName("NOM").ValueAt(row).toString())
                                       : QString("Non");
  };
  DataSetModel model;
  model.SetDataSet(&ds);
  // ACTIF is declared without a check box here, because a check-box column returns no display
  // text.
  model.SetColumns({{"NOM", "", 0, false, false}, {"ACTIF", "", 0, false, false}});
  EXPECT_EQ(model.index(0, 1).data().toString(), "Oui (Durand)");
  EXPECT_EQ(model.index(1, 1).data().toString(), "Non");
  EXPECT_EQ(model.index(2, 1).data().toString(), "Oui (Zola)");
}

TEST(DataSetModel, EditingACellWritesTheRecordAndFollowsTheCursor) {
  ClientDataSet ds;
  makePupils(ds);
  DataSetModel model;
  model.SetDataSet(&ds);
  model.SetColumns({{"NOM", "", 0, false, false}, {"ACTIF", "", 0, false, true}});
  QList<int> rows;
  QObject::connect(&model, &DataSetModel::currentRowChanged, [&](int row) { rows << row; });
  // The cursor is on row 0 and the cell on row 2: the model must move to record 3, open an edit,
  // write and post, which is why the dataset is back in Browse afterwards.
  EXPECT_TRUE(model.setData(model.index(2, 0), "Zorro"));
  EXPECT_EQ(ds.RecNo(), 3);
  EXPECT_EQ(ds.FieldByName("NOM").AsString(), "Zorro");
  EXPECT_EQ(ds.State(), DataSetState::Browse);
  // Martin starts at 0, so checking the box is a real change, written as 1.
  EXPECT_TRUE(model.setData(model.index(1, 1), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(ds.FieldByName("ACTIF").AsInteger(), 1);
  // One change each for Zola and Martin.
  EXPECT_EQ(ds.ChangeCount(), 2);
  EXPECT_FALSE(rows.isEmpty());
  // The second write went to row 1, so that is the last row reported.
  EXPECT_EQ(rows.last(), 1);
  // NOM is a text column and takes only the edit role; a check state is refused before the cursor
  // moves.
  EXPECT_FALSE(model.setData(model.index(0, 0), "x", Qt::CheckStateRole));
}

// A record being inserted has a row of its own, where it goes (before the
// current record, or last when appended), and the record it goes before
// keeps showing its own values; posted or cancelled, the rows are the
// dataset's again.
TEST(DataSetModel, ARecordBeingInsertedHasARowOfItsOwn) {
  struct Cas {
    const char* nom;
    bool ajout;       // Append, else Insert before Martin
    bool valider;     // Post, else Cancel
    QStringList vus;  // the names shown while the record is typed
    QStringList apres;
  };
  const Cas cas[] = {
      {"insert, post", false, true, {"Durand", "Cuisine", "Martin", "Zola"}, {"Durand", "Cuisine", "Martin", "Zola"}},
      {"insert, cancel", false, false, {"Durand", "Cuisine", "Martin", "Zola"}, {"Durand", "Martin", "Zola"}},
      {"append, post", true, true, {"Durand", "Martin", "Zola", "Cuisine"}, {"Durand", "Martin", "Zola", "Cuisine"}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    ClientDataSet ds;
    makePupils(ds);
    // From Martin, on row 1, an Insert must show its row at 1, while an Append must show it at 3,
    // after Zola.
    ds.SetRecNo(2);
    DataSetModel model;
    model.SetDataSet(&ds);
    model.SetColumns({{"NOM", "", 0, false, false}, {"ACTIF", "", 0, false, true}});
    QTableView view;
    view.setModel(&model);
    QList<int> courantes;
    QObject::connect(&model, &DataSetModel::currentRowChanged, [&](int row) { courantes << row; });
    // Reads the names through the model, so the row of the record being typed is included.
    auto noms = [&] {
      QStringList n;
      for (int r = 0; r < model.rowCount(); ++r) n << model.index(r, 0).data().toString();
      return n;
    };
    c.ajout ? ds.Append() : ds.Insert();
    ds.FieldByName("NOM").SetAsString("Cuisine");
    ds.FieldByName("ACTIF").SetAsInteger(1);
    EXPECT_EQ(noms(), c.vus);
    // The row expected by the checks that follow: 1 for the inserts, 3 for the append.
    const int ligne = c.vus.indexOf("Cuisine");
    EXPECT_EQ(model.CurrentRow(), ligne);
    ASSERT_FALSE(courantes.isEmpty());
    EXPECT_EQ(courantes.last(), ligne) << "the views go to the new row";
    EXPECT_EQ(model.DataSetRow(ligne), -1);
    // This row has no dataset row yet, so the 1 just typed can only come from the pending values.
    EXPECT_EQ(model.index(ligne, 1).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // Martin is now on model row 2 but still dataset row 1. His 0 differs from the new record's 1,
    // so a row shifted by one would show.
    if (!c.ajout) EXPECT_EQ(model.index(ligne + 1, 1).data(Qt::CheckStateRole).toInt(), Qt::Unchecked) << "Martin's own";
    c.valider ? ds.Post() : ds.Cancel();
    EXPECT_EQ(noms(), c.apres);
    // The extra row must be gone: 4 rows after a post, 3 after a cancel.
    EXPECT_EQ(model.rowCount(), ds.RecordCount());
  }
}

TEST(FieldDataLink, AnEditorShowsTheFieldAndWritesItBackBeforePost) {
  ClientDataSet ds;
  makePupils(ds);
  QLineEdit edit;
  FieldDataLink link;
  // The field is null once the dataset closes, and the editor must then become empty.
  link.OnDataChange = [&] { edit.setText(link.GetField() ? link.GetField()->DisplayText() : QString()); };
  link.OnUpdateData = [&] { link.GetField()->SetAsString(edit.text()); };
  // QLineEdit emits textEdited for typing but not for setText, so showing a field does not start
  // an edit. The test therefore emits the signal by hand after each setText.
  QObject::connect(&edit, &QLineEdit::textEdited, [&] {
    if (link.Edit()) link.Modified();
  });
  link.SetDataSet(&ds);
  link.SetFieldName("NOM");
  EXPECT_EQ(edit.text(), "Durand");
  ds.Next();
  EXPECT_EQ(edit.text(), "Martin");

  edit.setText("Mart");
  emit edit.textEdited("Mart");
  EXPECT_EQ(ds.State(), DataSetState::Edit);
  ds.Post();  // the pending text is written first
  EXPECT_EQ(ds.FieldByName("NOM").AsString(), "Mart");

  edit.setText("Oublié");
  emit edit.textEdited("Oublié");
  // The edit is still pending here, and Cancel must drop its text rather than write it.
  ds.Cancel();
  EXPECT_EQ(edit.text(), "Mart");  // a cancelled edit shows the field again
  ds.Close();
  EXPECT_EQ(edit.text(), "");
  // A closed dataset cannot enter edit mode, so the link refuses.
  EXPECT_FALSE(link.Edit());
}
