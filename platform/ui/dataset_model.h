#pragma once
// A table model over a dataset for Qt views: one row per visible record (the
// filter and sort of the dataset), one column per field shown, with titles,
// widths, read-only columns and check-box columns for 1/0 fields.
//   DataSetModel model;  model.SetDataSet(&ds);
//   model.AddColumn("NOM", "Nom", 20);  model.AddColumn("ACTIF", "Actif", 5, false, true);
//   view.setModel(&model);
// Editing a cell moves the dataset to its record, writes the value and posts.
#include "platform/data/data_link.h"
#include <QtCore/QAbstractTableModel>
#include <QtCore/QList>
#include <QtCore/QString>

class Field;

class DataSetModel : public QAbstractTableModel, private DataLink {
  Q_OBJECT
public:
  struct Column {
    QString fieldName;
    QString title;        // the field's title when empty
    int width = 0;        // characters; 0: the field's display width
    bool readOnly = false;
    bool checkBox = false;  // a 1/0 field shown and edited as a check box
  };

  explicit DataSetModel(QObject* parent = nullptr);
  ~DataSetModel() override;

  void SetDataSet(DataSet* dataSet);
  DataSet* GetDataSet() const { return dataSet(); }
  // The columns shown; none set: every visible field.
  void SetColumns(const QList<Column>& columns);
  void AddColumn(const QString& fieldName, const QString& title = QString(), int width = 0, bool readOnly = false,
                 bool checkBox = false);
  const Column& ColumnAt(int column) const { return shown_[column]; }
  // The field of a column; nullptr when the dataset is closed or lacks it.
  Field* FieldAt(int column) const;
  // Width of a column in characters.
  int ColumnWidth(int column) const;
  // Row of the dataset's current record; -1 when none.
  int CurrentRow() const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
  // The dataset's current record moved (row -1: none).
  void currentRowChanged(int row);

private:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled() override;
  void RecordChanged(Field* field) override;
  void EditingChanged() override;
  void rebuildColumns();
  QVariant valueAt(int row, const Field& field) const;

  QList<Column> declared_;
  QList<Column> shown_;
};
