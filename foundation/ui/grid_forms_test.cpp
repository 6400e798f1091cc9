// The record pick window and the dataset grid window.
#include "foundation/ui/form_db_grid.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/recherche_grid_form.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/data/client_dataset.h"
#include "foundation/common/messages.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/ui/dataset_model.h"
#include <QtTest/QTest>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {
// Supplies five pupils sorted by ID and the helpers to click a title and read the order, for the
// tests of both windows.
class GridForms : public ::testing::Test {
protected:
  void SetUp() override {
    ds.FieldDefs().Add("ID", FieldType::Integer);
    ds.FieldDefs().Add("NOM", FieldType::String, 60);
    ds.FieldDefs().Add("PRENOM", FieldType::String, 60);
    ds.FieldDefs().Add("CLASSE", FieldType::String, 60);
    ds.CreateDataSet();
    // The rows order differently by each field: ID starts with Martin, NOM with Abel, PRENOM with
    // Jean, CLASSE with Abel in 3D. Three names start with "Du", which lets a search narrow letter
    // by letter.
    for (auto [id, nom, prenom, classe] :
         {std::tuple{1, "Martin", "Léa", "6A"}, std::tuple{2, "Dupont", "Jean", "5B"}, std::tuple{3, "Durand", "Paul", "6A"},
          std::tuple{4, "Duval", "Zoé", "4C"}, std::tuple{5, "Abel", "Luc", "3D"}}) {
      ds.Append();
      ds.FieldByName("ID").SetAsInteger(id);
      ds.FieldByName("NOM").SetAsString(QString::fromUtf8(nom));
      ds.FieldByName("PRENOM").SetAsString(QString::fromUtf8(prenom));
      ds.FieldByName("CLASSE").SetAsString(QString::fromUtf8(classe));
      ds.Post();
    }
    // Clears the log of the five insertions, so that ChangeCount later counts only the edits made
    // by a test.
    ds.MergeChangeLog();
    ds.SetIndexFieldNames(QStringLiteral("ID"));
    ds.First();
  }
  // Clicks 5 pixels inside the left edge of the section, at half height. The viewport receives the
  // event, so the position is taken in its coordinates.
  void clickTitle(QTableView* grid, int column) {
    QHeaderView* header = grid->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
  }
  int valueAt(int row) { return ds.ValueAt(row, ds.FieldByName("ID")).toInt(); }
  ClientDataSet ds;
};

TEST_F(GridForms, RechercheGridSearchesSortsAndRestoresTheCallersSort) {
  {
    // The form lives in an inner block because the checks on the restored sort must run after its
    // destruction.
    TFRechercheGrid form;
    form.AfficherDataset(&ds, false);
    form.activateWindow();
    // Without an active window, hasFocus() would be false and the focus check below would fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QHeaderView* header = form.DBGrid1->horizontalHeader();
    int total = 0;
    for (int c = 0; c < header->count(); ++c) {
      EXPECT_LE(header->sectionSize(c), 120) << c;
      total += header->sectionSize(c);
    }
    EXPECT_EQ(header->sectionSize(1), 120);
    // The window is sized to its columns plus 50 pixels.
    EXPECT_EQ(form.width(), total + 50);
    EXPECT_EQ(form.SkinLabel1->text(), QStringLiteral("ID"));

    clickTitle(form.DBGrid1, 1);
    EXPECT_EQ(form.ColonneRecherche(), 1);
    EXPECT_EQ(form.SkinLabel1->text(), QStringLiteral("NOM"));
    EXPECT_TRUE(form.Edit1->hasFocus());
    EXPECT_EQ(valueAt(0), 5);  // Abel first
    // Upper case finds "Dupont", the first of Dupont, Durand and Duval in ascending order. The "v"
    // typed next makes it "DUv", which leaves only Duval.
    QTest::keyClicks(form.Edit1, QStringLiteral("DU"));
    EXPECT_EQ(ds.FieldByName("NOM").AsString(), QStringLiteral("Dupont"));
    QTest::keyClicks(form.Edit1, QStringLiteral("v"));
    EXPECT_EQ(ds.FieldByName("NOM").AsString(), QStringLiteral("Duval"));
    // A second click reverses the order.
    clickTitle(form.DBGrid1, 1);
    EXPECT_EQ(valueAt(0), 1);  // Martin first
    EXPECT_EQ(form.Edit1->text(), QString());

    // The search works under the reversed sort too: "dur" fits only Durand, whose ID is 3.
    QTest::keyClicks(form.Edit1, QStringLiteral("dur"));
    form.Valider->click();
    EXPECT_EQ(form.result(), ModalResult::mrOk);
    EXPECT_EQ(form.IdChoisi(), std::optional<int>(3));
  }
  EXPECT_EQ(ds.IndexFieldNames(), QStringLiteral("ID"));
  EXPECT_EQ(ds.IndexName(), QString());
  // The sorts made by the title clicks must leave no index definition behind in the caller's
  // dataset.
  EXPECT_EQ(ds.IndexDefs().Count(), 0);
  for (int row = 0; row < ds.RecordCount(); ++row) EXPECT_EQ(valueAt(row), row + 1);
}

TEST_F(GridForms, RechercheGridCancelledChoosesNothing) {
  // Here the caller sorts through a named index, so its name and its definition must both survive
  // the window.
  ds.IndexDefs().Add(QStringLiteral("PAR_CLASSE"), QStringLiteral("CLASSE;NOM"));
  ds.SetIndexName(QStringLiteral("PAR_CLASSE"));
  {
    TFRechercheGrid form;
    ModalScript script;
    script.then("TFRechercheGrid", [this](QWidget* w) {
      // Sorting on PRENOM first gives the window something to restore when Escape closes it.
      clickTitle(child<TZyldbGrid>(w, "DBGrid1"), 2);
      QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_EQ(form.AfficherDataset(&ds, true), ModalResult::mrCancel);
    EXPECT_EQ(form.IdChoisi(), std::nullopt);
  }
  EXPECT_EQ(ds.IndexName(), QStringLiteral("PAR_CLASSE"));
  ASSERT_NE(ds.IndexDefs().Find(QStringLiteral("PAR_CLASSE")), nullptr);
  // By class the order is 3D, 4C, 5B, 6A, 6A, so Abel with ID 5 is back on top.
  EXPECT_EQ(valueAt(0), 5);  // 3D
}

TEST_F(GridForms, RechercheGridChoosesOnEnterOrDoubleClick) {
  for (bool enter : {false, true}) {
    TFRechercheGrid form;
    ModalScript script;
    script.then("TFRechercheGrid", [enter](QWidget* w) {
      auto* edit = child<QLineEdit>(w, "Edit1");
      auto* grid = child<TZyldbGrid>(w, "DBGrid1");
      if (enter) {
        // The search starts on the first column, ID, so typing "4" goes to the row with ID 4.
        QTest::keyClicks(edit, QStringLiteral("4"));
        QTest::keyClick(edit, Qt::Key_Return);
      } else {
        // Row 1 counts from zero, so the double click lands on the second row, whose ID is 2.
        const QRect cell = grid->visualRect(grid->model()->index(1, 1));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
      }
    });
    EXPECT_EQ(form.AfficherDataset(&ds, true), ModalResult::mrOk);
    EXPECT_EQ(form.IdChoisi(), std::optional<int>(enter ? 4 : 2)) << enter;
  }
}

TEST_F(GridForms, FormDBGridKeepsTheEditAfterARefusedApply) {
  RecordingUserInteraction ui;
  TFormDBGrid form;
  // The pair {true, false} makes NOM read-only and leaves PRENOM editable, as the model checks
  // below confirm.
  form.AfficherColonnes(&ds, {QStringLiteral("NOM"), QStringLiteral("PRENOM")}, false, {true, false},
                        {QStringLiteral("Nom"), QStringLiteral("Prénom")});
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_FALSE(form.PanelTrier->isHidden());
  DataSetModel* model = form.DBGrid1->Modele();
  ASSERT_EQ(model->columnCount(), 2);
  EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Prénom"));
  EXPECT_FALSE(model->flags(model->index(0, 0)).testFlag(Qt::ItemIsEditable));
  ASSERT_TRUE(model->setData(model->index(0, 1), QStringLiteral("Léna")));
  // An edit still pending is posted before the apply.
  ds.SetRecNo(2);
  // Record 2 counts from one, so this edits Jean, which ValueAt reads below as row 1. It is
  // deliberately not posted before the click.
  ds.Edit();
  ds.FieldByName("PRENOM").SetAsString(QStringLiteral("Jeanne"));

  // This dataset has nowhere to write: the apply is refused.
  form.Valider->click();
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ui.shown[0].kind, QStringLiteral("system"));
  EXPECT_EQ(ui.shown[0].text, QStringLiteral("Fournisseur de données manquant ou incorrect"));
  EXPECT_TRUE(form.isVisible());
  // A result of 0 with the window still visible means that the refusal has not ended the dialog.
  EXPECT_EQ(form.result(), 0);
  EXPECT_FALSE(ds.IsEditing());
  // Both edits, Léna and Jeanne, are still in the log, so the refused apply has lost nothing.
  EXPECT_EQ(ds.ChangeCount(), 2);
  EXPECT_EQ(ds.ValueAt(0, ds.FieldByName("PRENOM")).toString(), QStringLiteral("Léna"));
  EXPECT_EQ(ds.ValueAt(1, ds.FieldByName("PRENOM")).toString(), QStringLiteral("Jeanne"));
}

TEST_F(GridForms, FormDBGridClosesWhenNothingIsRefused) {
  RecordingUserInteraction ui;
  ModalScript script;
  script.then("TFormDBGrid", [](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Élèves"));
    QTest::keyClicks(child<QLineEdit>(w, "Edit1"), QStringLiteral("4"));
    child<QPushButton>(w, "Valider")->click();
  });
  ShowFormDBGrid(&ds, QStringLiteral("Élèves"));
  // Nothing was edited and the log was cleared in SetUp, so OK closes without the message about
  // the missing provider.
  EXPECT_TRUE(ui.shown.isEmpty());
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 4);
}
}  // namespace

// The two windows share the search column and the title click: the column
// takes the window's colour and name, the rows sort on it, typing searches it.
template <class Window>
class GridWindows : public GridForms {};
using Windows = ::testing::Types<TFormDBGrid, TFRechercheGrid>;
// Runs the tests below once per window. The fixture is a template there, so its members have to be
// reached through this->.
TYPED_TEST_SUITE(GridWindows, Windows);

TYPED_TEST(GridWindows, TitleClickSortsAndSearchesThatColumn) {
  TypeParam form;
  form.AfficherDataset(&this->ds, false);
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  // Reads the colours from the column definitions; an invalid QColor() marks a column without the
  // search colour.
  auto colours = [&form] {
    QList<QColor> out;
    for (const TColonneGrille& c : form.DBGrid1->Colonnes()) out << c.Color;
    return out;
  };
  EXPECT_EQ(colours(), (QList<QColor>{TypeParam::CouleurRecherche, QColor(), QColor(), QColor()}));

  // Leaves some text in the edit, so that the click has something to clear.
  QTest::keyClicks(form.Edit1, QStringLiteral("x"));
  this->clickTitle(form.DBGrid1, 2);
  EXPECT_EQ(form.ColonneRecherche(), 2);
  EXPECT_EQ(form.SkinLabel1->text(), QStringLiteral("PRENOM"));
  EXPECT_EQ(colours(), (QList<QColor>{QColor(), QColor(), TypeParam::CouleurRecherche, QColor()}));
  EXPECT_EQ(form.Edit1->text(), QString());
  EXPECT_TRUE(form.Edit1->hasFocus());
  // Ascending first names run Jean, Léa, Luc, Paul, Zoé, so the row with ID 2 comes first.
  EXPECT_EQ(this->valueAt(0), 2);  // Jean first
  QTest::keyClicks(form.Edit1, QString::fromUtf8("zo"));
  EXPECT_EQ(this->ds.FieldByName("ID").AsInteger(), 4);

  // Called directly, without a click, it must move the label and the colour together.
  form.SetColonneRecherche(3);
  EXPECT_EQ(form.SkinLabel1->text(), QStringLiteral("CLASSE"));
  EXPECT_EQ(colours(), (QList<QColor>{QColor(), QColor(), QColor(), TypeParam::CouleurRecherche}));
}
