#pragma once
// TZyldbGrid: the data grid over a dataset whose check-box columns show an
// image per value and toggle on a click.
//
// A column is a check-box column when its colour is exactly red 255, green
// 255, blue 240 (CouleurCaseACocher). A click on such a column, when
// neither the column, the grid nor the dataset is read-only, sets the field
// to 0 when it holds 1 and to 1 otherwise (0, null, anything else), and
// posts the record at once.
//   TZyldbGrid grille(this);
//   grille.SetDataSet(&cds);
//   grille.SetColonnes({{"NOM", "Nom", 160}, {"ACTIF", "Actif", 50, false, TZyldbGrid::CouleurCaseACocher}});
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtWidgets/QStyleOptionViewItem>
#include <QtWidgets/QTableView>
#include <functional>

class DataSet;
class DataSetModel;
class QStyledItemDelegate;
class TGridTitleHeader;

struct TColonneGrille {
  TColonneGrille(QString fieldName = QString(), QString title = QString(), int width = 0, bool readOnly = false,
                 QColor color = QColor())
      : FieldName(std::move(fieldName)), Title(std::move(title)), Width(width), ReadOnly(readOnly), Color(color) {}
  QString FieldName;
  QString Title;     // the field's title when empty
  int Width = 0;     // pixels; 0: from the field's display width
  bool ReadOnly = false;
  QColor Color;      // background; invalid: the window colour
};

class TZyldbGrid : public QTableView {
  Q_OBJECT
public:
  static const QColor CouleurCaseACocher;

  explicit TZyldbGrid(QWidget* parent = nullptr);
  ~TZyldbGrid() override;

  void SetDataSet(DataSet* dataSet);
  DataSet* GetDataSet() const;
  DataSetModel* Modele() const { return model_; }

  // The columns shown; none set: every visible field.
  void SetColonnes(const QList<TColonneGrille>& colonnes);
  const QList<TColonneGrille>& Colonnes() const { return colonnes_; }
  bool IsCaseACocher(int column) const;

  // Images of the check-box columns, by value; two check boxes (0
  // unticked, 1 ticked) until a form gives its own.
  QList<QPixmap> ImageList1;
  // Kept with the grid; no behaviour of its own.
  bool NoChangeOnClick = false;
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);

  // The grid's own handlers, installed at creation; a form that sets its
  // own replaces them and may call them. OnCellClick runs on a click only:
  // what shows the current record follows LigneCouranteChangee.
  using DrawColumnCellEvent =
      std::function<void(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index)>;
  DrawColumnCellEvent OnDrawColumnCell;
  std::function<void(int column)> OnCellClick;
  void ZylDrawColumnCell(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
  // Toggles a check-box column of the current record and posts it; the
  // dataset's error (a refused post) reaches the caller.
  void ZylCellClick(int column);
  // The standard drawing of a cell (its column's colour as background).
  void DefaultDrawColumnCell(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

  // A click on a cell: the dataset moves to its row, then OnCellClick runs.
  void CellClick(const QModelIndex& index);

  // The image index of a check-box cell: -1 for null, no field, or a value
  // with no image.
  int ImageIndex(const QModelIndex& index) const;

  static QList<QPixmap> ImagesCaseACocher();

signals:
  // The dataset's current record moved, whichever way: a key or a click in
  // the grid, the program (row -1: none). What the window shows of the
  // current record follows this (foundation/ui/ligne_courante.h).
  void LigneCouranteChangee(int row);
  // A row highlighted in the grid itself (a key, a click), not followed from
  // the dataset: what the user's own choice of a row undoes listens here.
  void LigneChoisie(int row);

protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
  void applyColumns();
  void followDataSet(int row);

  DataSetModel* model_;
  TGridTitleHeader* header_;
  QStyledItemDelegate* standard_;
  QList<TColonneGrille> colonnes_;
  bool readOnly_ = false;
  bool following_ = false;
};
