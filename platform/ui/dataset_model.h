#pragma once
// A table model over a dataset for Qt views: one row per visible record (the
// filter and sort of the dataset), one column per field shown, with titles,
// widths, read-only columns and check-box columns for 1/0 fields.
//   DataSetModel model;  model.SetDataSet(&ds);
//   model.AddColumn("NOM", "Nom", 20);  model.AddColumn("ACTIF", "Actif", 5, false, true);
//   view.setModel(&model);
// Editing a cell moves the dataset to its record, writes the value and posts.
// A record being inserted has a row of its own (before the current record,
// or last when appended or when the current record is the last) until it is
// posted or cancelled.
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
  // Row of the dataset's current record (the one being inserted while it
  // is); -1 when none.
  int CurrentRow() const;
  // The dataset's row shown on a row of the model: -1 for the record being
  // inserted (its field values are the record's).
  int DataSetRow(int row) const;
  // The value of a field on a row of the model, pending values included.
  QVariant ValueAt(int row, const Field& field) const;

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
  // The row of the record being inserted; -1 when none.
  int insertRow() const;

  // The row the record being inserted was shown on when the model last
  // told its views (-1: none); a change of it changes the row count.
  int shownInsertRow_ = -1;

  QList<Column> declared_;
  QList<Column> shown_;
};
