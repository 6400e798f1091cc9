#pragma once
// The data-aware lookup combo of record forms: the field holds the key of a
// row of a list dataset (ID), the combo shows that row's designation. The
// first entry is the empty choice ("<Aucun>"), which clears the field.
//   auto* mode = new TZylDBLookupCombo(this);
//   mode->SetListSource(&ModeReglementCDS);
//   mode->SetDataSet(&ResponsableCDS);  mode->SetDataField("MODE");
//   mode->SetEmptyText("<Aucun>");
// Choosing an entry puts the record in edit mode and writes the key at once;
// the Delete key clears it as the empty choice does. A record that cannot be
// edited keeps its value and the combo shows it again.
#include "platform/ui/field_data_link.h"
#include <QtCore/QVariant>
#include <QtWidgets/QComboBox>
#include <memory>

class DataSet;

class TZylDBLookupCombo : public QComboBox {
  Q_OBJECT
public:
  explicit TZylDBLookupCombo(QWidget* parent = nullptr);
  ~TZylDBLookupCombo() override;

  void SetDataSet(DataSet* dataSet);
  DataSet* GetDataSet() const { return link_.dataSet(); }
  void SetDataField(const QString& name);
  const QString& DataField() const { return link_.FieldName(); }

  // The rows offered; reloaded whenever the list dataset changes.
  void SetListSource(DataSet* dataSet);
  DataSet* ListSource() const;
  void SetKeyField(const QString& name);
  void SetListField(const QString& name);
  void SetEmptyText(const QString& text);
  const QString& EmptyText() const { return emptyText_; }

  // The key shown (null for the empty choice or an unknown key).
  QVariant KeyValue() const { return currentIndex() > 0 ? itemData(currentIndex()) : QVariant(); }
  // The designation shown, the empty text for none.
  QString Text() const { return currentText(); }

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  class ListLink;
  void reload();
  void showField();
  void choose(int index);

  FieldDataLink link_;
  std::unique_ptr<ListLink> list_;
  QString keyField_ = QStringLiteral("ID");
  QString listField_ = QStringLiteral("DESIGNATION");
  QString emptyText_;
  bool showing_ = false;
};
