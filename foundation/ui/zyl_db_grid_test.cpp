// TZyldbGrid: check-box columns drawn per value, toggled by a click and posted.
#include "foundation/ui/zyl_db_grid.h"
#include "foundation/ui/ligne_courante.h"
#include "platform/base/errors.h"
#include "platform/data/client_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include "platform/testing/wait.h"
#include "platform/ui/dataset_delegate.h"
#include "platform/ui/dataset_model.h"
#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableView>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {
class DbGrid : public ::testing::Test {
protected:
  void SetUp() override {
    ds.FieldDefs().Add("ID", FieldType::Integer);
    ds.FieldDefs().Add("NOM", FieldType::String, 30);
    ds.FieldDefs().Add("ACTIF", FieldType::SmallInt);
    ds.FieldDefs().Add("PRESENT", FieldType::SmallInt);
    ds.CreateDataSet();
    const QVariant null;
    for (auto [id, nom, actif] : {std::tuple{1, "Durand", QVariant(1)}, std::tuple{2, "Martin", QVariant(0)},
                                  std::tuple{3, "Zola", null}, std::tuple{4, "Petit", QVariant(2)}}) {
      ds.Append();
      ds.FieldByName("ID").SetAsInteger(id);
      ds.FieldByName("NOM").SetAsString(nom);
      ds.FieldByName("ACTIF").SetValue(actif);
      ds.FieldByName("PRESENT").SetAsInteger(1);
      ds.Post();
    }
    ds.MergeChangeLog();
    ds.First();
    grid.resize(500, 200);
    grid.SetDataSet(&ds);
    grid.SetColonnes({{"NOM", "Nom", 150},
                      {"ACTIF", "Actif", 60, false, TZyldbGrid::CouleurCaseACocher},
                      {"PRESENT", "Présent", 60, true, TZyldbGrid::CouleurCaseACocher},
                      {"ID", "N°", 60, false, QColor(255, 255, 241)}});
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  }

  void click(int row, int column) {
    const QRect r = grid.visualRect(grid.model()->index(row, column));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, r.center());
  }
  QVariant value(int row, const char* field) { return ds.ValueAt(row, ds.FieldByName(QLatin1String(field))); }

  ClientDataSet ds;
  TZyldbGrid grid;
};

TEST_F(DbGrid, ACheckBoxColumnIsOneOfExactlyThatColour) {
  EXPECT_FALSE(grid.IsCaseACocher(0));
  EXPECT_TRUE(grid.IsCaseACocher(1));
  EXPECT_TRUE(grid.IsCaseACocher(2));
  EXPECT_FALSE(grid.IsCaseACocher(3));
  EXPECT_EQ(grid.Modele()->columnCount(), 4);
  EXPECT_EQ(grid.Modele()->headerData(2, Qt::Horizontal).toString(), "Présent");
}

TEST_F(DbGrid, AClickTogglesOneToZeroAndAnythingElseToOneAndPostsAtOnce) {
  const QVariant expected[] = {0, 1, 1, 1};
  for (int row = 0; row < 4; ++row) {
    click(row, 1);
    EXPECT_EQ(ds.RecNo(), row + 1);
    EXPECT_EQ(ds.State(), DataSetState::Browse) << row;
    EXPECT_EQ(value(row, "ACTIF").toInt(), expected[row].toInt()) << row;
    EXPECT_FALSE(value(row, "ACTIF").isNull()) << row;
  }
  EXPECT_EQ(ds.ChangeCount(), 4);
  click(0, 1);
  EXPECT_EQ(value(0, "ACTIF").toInt(), 1);
}

TEST_F(DbGrid, ReadOnlyColumnsGridsAndDatasetsDoNotChange) {
  click(0, 2);  // read-only column
  EXPECT_EQ(value(0, "PRESENT").toInt(), 1);
  click(1, 3);  // an ordinary column
  EXPECT_EQ(value(1, "ID").toInt(), 2);
  grid.SetReadOnly(true);
  click(0, 1);
  EXPECT_EQ(value(0, "ACTIF").toInt(), 1);
  grid.SetReadOnly(false);
  ds.ReadOnly = true;
  click(0, 1);
  EXPECT_EQ(value(0, "ACTIF").toInt(), 1);
  ds.ReadOnly = false;
  ds.FieldByName("ACTIF").ReadOnly = true;
  click(0, 1);
  EXPECT_EQ(value(0, "ACTIF").toInt(), 1);
  EXPECT_EQ(ds.ChangeCount(), 0);
}

TEST_F(DbGrid, ARefusedPostReachesTheCallerAndLeavesTheRecordAsItWas) {
  ds.SetRecNo(3);
  ds.Edit();
  ds.FieldByName("NOM").Clear();
  ds.Post();
  ds.MergeChangeLog();
  ds.FieldByName("NOM").Required = true;
  EXPECT_THROW(grid.ZylCellClick(1), Error);
  EXPECT_EQ(ds.State(), DataSetState::Browse);
  EXPECT_TRUE(value(2, "ACTIF").isNull());
  EXPECT_EQ(ds.ChangeCount(), 0);
}

// A move the record being typed refuses (its post fails): the grid shows
// the row the editors still show, not the one clicked, so that what is
// typed next is not taken for the other row's.
TEST_F(DbGrid, ARefusedMoveLeavesTheGridOnTheRecordBeingTyped) {
  ds.FieldByName("NOM").Required = true;
  grid.setCurrentIndex(grid.model()->index(0, 0));
  ASSERT_EQ(ds.CurrentRow(), 0);
  ds.Edit();
  ds.FieldByName("NOM").Clear();
  click(2, 0);
  EXPECT_EQ(ds.CurrentRow(), 0);
  EXPECT_EQ(ds.State(), DataSetState::Edit);
  EXPECT_EQ(grid.currentIndex().row(), 0) << "the grid shows another row than the one being typed";
  ds.FieldByName("NOM").SetAsString("Dupré");
  click(2, 0);
  EXPECT_EQ(value(0, "NOM").toString(), U("Dupré"));
  EXPECT_EQ(ds.CurrentRow(), 2);
  EXPECT_EQ(grid.currentIndex().row(), 2);
}

// The current record and the grid's current row are one, whichever way the
// row moved, and the grid says each move (what shows the record follows it);
// a plain view over a dataset does the same through SuivreLigneCourante.
enum class Deplacement { Bas, Fin, Clic, Programme };
class LigneCourante : public DbGrid, public ::testing::WithParamInterface<Deplacement> {
protected:
  // Moves `vue` from row 0 to row 2 (Fin: the last row) the way of the case.
  int deplacer(QAbstractItemView& vue) {
    vue.setFocus();
    switch (GetParam()) {
      case Deplacement::Bas:
        QTest::keyClick(&vue, Qt::Key_Down);
        QTest::keyClick(&vue, Qt::Key_Down);
        return 2;
      case Deplacement::Fin:
        QTest::keyClick(&vue, Qt::Key_End, Qt::ControlModifier);
        return 3;
      case Deplacement::Clic:
        QTest::mouseClick(vue.viewport(), Qt::LeftButton, {}, vue.visualRect(vue.model()->index(2, 0)).center());
        return 2;
      case Deplacement::Programme:
        ds.SetRecNo(3);
        return 2;
    }
    return -1;
  }
};

TEST_P(LigneCourante, TheGridSaysEachMoveAndTheRecordIsTheRowShown) {
  ASSERT_EQ(ds.CurrentRow(), 0);
  QList<int> dites;
  QObject contexte;
  QObject::connect(&grid, &TZyldbGrid::LigneCouranteChangee, &contexte, [&](int row) { dites << row; });
  const int ligne = deplacer(grid);
  EXPECT_EQ(grid.currentIndex().row(), ligne);
  EXPECT_EQ(ds.CurrentRow(), ligne);
  ASSERT_FALSE(dites.isEmpty());
  EXPECT_EQ(dites.last(), ligne);
}

TEST_P(LigneCourante, APlainViewMovesItsDatasetAndFollowsIt) {
  grid.SetDataSet(nullptr);
  DataSetModel modele;
  modele.SetDataSet(&ds);
  QTableView vue;
  vue.setModel(&modele);
  vue.setSelectionBehavior(QAbstractItemView::SelectRows);
  vue.setEditTriggers(QAbstractItemView::NoEditTriggers);
  SuivreLigneCourante(vue, modele);
  vue.resize(400, 200);
  vue.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&vue));
  ASSERT_EQ(vue.currentIndex().row(), 0);
  const int ligne = deplacer(vue);
  EXPECT_EQ(vue.currentIndex().row(), ligne);
  EXPECT_EQ(ds.CurrentRow(), ligne);
  // A move the record being typed refuses leaves the view on its row.
  ds.FieldByName("NOM").Required = true;
  ds.Edit();
  ds.FieldByName("NOM").Clear();
  RecordingUserInteraction ui;
  QTest::keyClick(&vue, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(ds.CurrentRow(), ligne);
  EXPECT_EQ(vue.currentIndex().row(), ligne);
  ds.Cancel();
}

INSTANTIATE_TEST_SUITE_P(Deplacements, LigneCourante,
                         ::testing::Values(Deplacement::Bas, Deplacement::Fin, Deplacement::Clic, Deplacement::Programme));

TEST_F(DbGrid, AFormsOwnHandlersReplaceTheGridsOwn) {
  QList<int> clicked;
  grid.OnCellClick = [&](int column) { clicked << column; };
  click(2, 1);
  EXPECT_EQ(clicked, QList<int>{1});
  EXPECT_EQ(ds.RecNo(), 3);
  EXPECT_TRUE(value(2, "ACTIF").isNull());
  grid.ZylCellClick(1);  // the grid's own handler stays callable
  EXPECT_EQ(value(2, "ACTIF").toInt(), 1);
}

TEST_F(DbGrid, EachValueShowsItsImage) {
  const QModelIndex actif[] = {grid.model()->index(0, 1), grid.model()->index(1, 1), grid.model()->index(2, 1),
                               grid.model()->index(3, 1)};
  EXPECT_EQ(grid.ImageIndex(actif[0]), 1);
  EXPECT_EQ(grid.ImageIndex(actif[1]), 0);
  EXPECT_EQ(grid.ImageIndex(actif[2]), -1);  // null
  EXPECT_EQ(grid.ImageIndex(actif[3]), -1);  // no third image
  grid.ImageList1.append(grid.ImageList1.first());
  EXPECT_EQ(grid.ImageIndex(actif[3]), 2);

  // Drawn: the column's colour around an image centred one pixel below the top.
  const QRect r = grid.visualRect(actif[1]);
  grid.setCurrentIndex(grid.model()->index(0, 0));
  const QImage shot = grid.viewport()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(r.left() + 2, r.bottom() - 1).name(), TZyldbGrid::CouleurCaseACocher.name());
  const QImage& image = grid.ImageList1[0].toImage();
  const int x = r.left() + (r.width() - image.width()) / 2;
  EXPECT_EQ(shot.pixelColor(x + image.width() / 2, r.top() + 1 + image.height() / 2).name(),
            image.pixelColor(image.width() / 2, image.height() / 2).name());
}
// The text typed in a cell stops at its field's size, as in a TDBEdit: the
// grid's own cells, a plain view given the data delegate, and one through
// a sorting proxy; a smaller limit the editor has stays. What is kept is
// what the record gets.
class SaisieCellules : public ::testing::Test {
protected:
  void SetUp() override {
    ds.FieldDefs().Add("NOM", FieldType::String, 30);
    ds.FieldDefs().Add("CODE", FieldType::String, 4);
    ds.FieldDefs().Add("NOTE", FieldType::Integer);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("NOM").SetAsString("Durand");
    ds.FieldByName("CODE").SetAsString("AB");
    ds.FieldByName("NOTE").SetAsInteger(12);
    ds.Post();
    ds.MergeChangeLog();
    ds.First();
  }
  // Types `texte` over the cell's text and validates it; what the editor held.
  QString taper(QAbstractItemView& vue, int colonne, const QString& texte) {
    vue.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&vue));
    const QModelIndex index = vue.model()->index(0, colonne);
    vue.setCurrentIndex(index);
    vue.edit(index);
    auto* editeur = vue.viewport()->findChild<QLineEdit*>();
    if (!editeur) {
      ADD_FAILURE() << "no editor on column " << colonne;
      return {};
    }
    editeur->selectAll();
    // Typed as a keyboard does, a key with its character (accents too).
    for (const QChar ch : texte) {
      QKeyEvent appui(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(editeur, &appui);
    }
    const QString tenu = editeur->text();
    // Enter validates the cell (the view commits once back in its loop).
    QTest::keyClick(editeur, Qt::Key_Return);
    EXPECT_TRUE(WaitUntil([&] { return vue.indexWidget(index) == nullptr; }));
    return tenu;
  }
  ClientDataSet ds;
};

TEST_F(SaisieCellules, TextTypedInACellStopsAtItsFieldsSize) {
  struct Cas {
    const char* vue;
    const char* champ;
    int colonne;
    QString tape;
    QString garde;
  };
  const QString long40 = QString(40, QLatin1Char('x'));
  const Cas cas[] = {
      {"grille", "NOM", 0, long40, QString(30, QLatin1Char('x'))},
      {"grille", "CODE", 1, QStringLiteral("ABCDEFG"), QStringLiteral("ABCD")},
      {"grille", "NOM", 0, QStringLiteral("Éloïse Dupré"), QStringLiteral("Éloïse Dupré")},
      {"vue", "NOM", 0, long40, QString(30, QLatin1Char('x'))},
      {"vue", "CODE", 1, QStringLiteral("ABCDEFG"), QStringLiteral("ABCD")},
      {"mandataire", "CODE", 1, QStringLiteral("WXYZ12"), QStringLiteral("WXYZ")},
  };
  int vus = 0;
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.vue) + " " + c.champ);
    QString tenu;
    if (QLatin1String(c.vue) == QLatin1String("grille")) {
      TZyldbGrid grille;
      grille.SetDataSet(&ds);
      grille.SetColonnes({{"NOM", "Nom", 150}, {"CODE", "Code", 60}, {"NOTE", "Note", 60}});
      tenu = taper(grille, c.colonne, c.tape);
    } else {
      DataSetModel modele;
      modele.SetDataSet(&ds);
      modele.SetColumns({{"NOM"}, {"CODE"}, {"NOTE"}});
      QSortFilterProxyModel mandataire;
      mandataire.setSourceModel(&modele);
      QTableView vue;
      vue.setItemDelegate(new DataSetDelegate(&vue));
      if (QLatin1String(c.vue) == QLatin1String("mandataire")) vue.setModel(&mandataire);
      else vue.setModel(&modele);
      tenu = taper(vue, c.colonne, c.tape);
    }
    EXPECT_EQ(tenu, c.garde);
    EXPECT_EQ(ds.FieldByName(QLatin1String(c.champ)).AsString(), c.garde);
    ++vus;
  }
  EXPECT_EQ(vus, 6);
}

// A value its field refuses (letters in a number) is told, and the cells
// typed after it still reach the record: the refusal must not leave the
// view half way through its commit, which would drop every later cell
// without a word. The program's notify() stops what escapes an event; the
// test stands in for it.
TEST_F(SaisieCellules, ARefusedCellLeavesTheNextOnesTyped) {
  RecordingUserInteraction ui;
  TZyldbGrid grille;
  grille.SetDataSet(&ds);
  grille.SetColonnes({{"NOM", "Nom", 150}, {"CODE", "Code", 60}, {"NOTE", "Note", 60}});
  grille.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grille));
  struct Cas {
    int colonne;
    const char* tape;
    const char* champ;
    QVariant garde;
  };
  const Cas cas[] = {{2, "douze", "NOTE", 12},
                     {0, "Dupré-Lefèvre", "NOM", U("Dupré-Lefèvre")},
                     {2, "15", "NOTE", 15},
                     {1, "XY", "CODE", U("XY")}};
  int vus = 0;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.tape);
    const QModelIndex index = grille.model()->index(0, c.colonne);
    grille.setCurrentIndex(index);
    grille.edit(index);
    auto* editeur = grille.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editeur, nullptr);
    editeur->setText(QString::fromUtf8(c.tape));
    const auto commeNotify = [](const auto& evenements) {
      try {
        evenements();
      } catch (...) {
        ExceptionBoundary::afficher(std::current_exception());
      }
    };
    commeNotify([&] { QTest::keyClick(editeur, Qt::Key_Return); });
    for (int i = 0; i < 3; ++i)
      commeNotify([&] {
        WaitUntil([&] { return grille.indexWidget(index) == nullptr; });
        QApplication::processEvents();
      });
    EXPECT_EQ(grille.indexWidget(index), nullptr);
    EXPECT_EQ(ds.FieldByName(QLatin1String(c.champ)).Value(), c.garde);
    ++vus;
  }
  EXPECT_EQ(vus, 4);
  ASSERT_EQ(ui.shown.size(), 1) << ui.texts().join(U(" | ")).toStdString();
  EXPECT_FALSE(ui.shown.first().text.isEmpty());
}

TEST_F(SaisieCellules, ASmallerLimitOfTheEditorStays) {
  DataSetModel modele;
  modele.SetDataSet(&ds);
  modele.SetColumns({{"NOM"}, {"CODE"}, {"NOTE"}});
  QLineEdit propre;
  propre.setMaxLength(10);
  DataSetDelegate::LimiterSaisie(&propre, modele.index(0, 0));
  EXPECT_EQ(propre.maxLength(), 10);
  DataSetDelegate::LimiterSaisie(&propre, modele.index(0, 1));
  EXPECT_EQ(propre.maxLength(), 4);
  QLineEdit nombre;
  DataSetDelegate::LimiterSaisie(&nombre, modele.index(0, 2));
  EXPECT_EQ(nombre.maxLength(), QLineEdit().maxLength());
  EXPECT_EQ(DataSetDelegate::LongueurMax(modele.index(0, 0)), 30);
  EXPECT_EQ(DataSetDelegate::LongueurMax(modele.index(0, 2)), 0);
}
}  // namespace
