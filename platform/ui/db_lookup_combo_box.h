#pragma once
// The quick-choice combo of record forms: the entries are the rows of a list
// dataset, each shown by its first list field and known by its key field.
//   auto* combo = new TDBLookupComboBox(this);
//   combo->SetListSource(&ds);  combo->SetKeyField("ID");  combo->SetListField("DESIGNATION;MONTANT");
//   combo->SetKeyValue(12);  QVariant id = combo->KeyValue();
// Choosing an entry sets the key, moves the list dataset to that row, then
// emits closeUp. Record forms give their master dataset as the list dataset,
// so that the combo moves the record being shown.
#include "platform/data/data_link.h"
#include <QtCore/QVariant>
#include <QtWidgets/QComboBox>

class DataSet;

class TDBLookupComboBox : public QComboBox, private DataLink {
  Q_OBJECT
public:
  explicit TDBLookupComboBox(QWidget* parent = nullptr);
  ~TDBLookupComboBox() override;

  void SetListSource(DataSet* dataSet);
  DataSet* ListSource() const { return dataSet(); }
  void SetKeyField(const QString& name);
  const QString& KeyField() const { return keyField_; }
  // "A;B": the entries show A.
  void SetListField(const QString& names);
  const QString& ListField() const { return listField_; }
  // The first of the list fields.
  QString ShownField() const;

  // Null when no entry is chosen; an unknown key shows no entry.
  QVariant KeyValue() const { return key_; }
  void SetKeyValue(const QVariant& key);
  // The text shown for the key ("" when none).
  QString Text() const { return currentIndex() >= 0 ? itemText(currentIndex()) : QString(); }

signals:
  // An entry was chosen (after the list dataset moved to it).
  void closeUp();

private:
  void ActiveChanged() override { reload(); }
  void DataSetChanged() override { reload(); }
  void RecordChanged(Field* field) override;
  void reload();
  void choose(int index);
  void showKey();

  QString keyField_ = QStringLiteral("ID");
  QString listField_;
  QVariant key_;
  bool reloading_ = false;
};
