#pragma once
// The item delegate of the views over a DataSetModel: the text typed in a
// cell of a text column is limited to its field's size, as a TDBEdit limits
// it, so that a value too long never reaches the save (cut there, or refused
// by the engine). A smaller limit the editor already has stays.
//   view.setItemDelegate(new DataSetDelegate(&view));
// A delegate of its own (a drawing, a mask) derives from it, or calls
// LimiterSaisie on the editor it makes; one that writes the cell its own way
// overrides EcrireCellule. A value the record refuses is told after the
// cell's commit, never in its middle.
#include <QtWidgets/QStyledItemDelegate>

class DataSetDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // A value its field refuses is raised again once the view's commit is
  // over (where the application tells it): raised inside, it would leave the
  // view committing for ever, and every cell typed after it would be lost.
  // (It calls EcrireCellule.)
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const final;

  // The length the cell takes: its field's size for a text field (the model
  // a DataSetModel, or a proxy over one); 0 when nothing limits it.
  static int LongueurMax(const QModelIndex& index);
  // A line edit (or an editor holding one) made for the cell gets that
  // length as its limit, unless its own is smaller.
  static void LimiterSaisie(QWidget* editor, const QModelIndex& index);

protected:
  // Writes the editor's value into the cell: the model's own way by default.
  virtual void EcrireCellule(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const;
};
