#pragma once
// More data-aware controls of record forms, bound to one field like TDBEdit:
//   auto* memo = new TDBMemo(this);            memo->SetDataSet(&ds); memo->SetDataField("COMMENTAIRES");
//   auto* sexe = new TDBRadioGroup(this);      sexe->SetItems({"Badge Code barre", "Badge Carte à puce"}, {"0", "1"});
//   auto* date = new TDBMaskEdit(this);        date->setInputMask(QtInputMaskFromEditMask("!99/99/0000;1;_"));
// Each puts the record in edit mode when the user changes it and writes its
// value back on leaving and before the record posts.
#include "platform/ui/db_edit.h"
#include "platform/ui/field_data_link.h"
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPlainTextEdit>

class DataSet;
class QButtonGroup;
class QVBoxLayout;

// A multi-line text; MaxLength (0: the field's size) cuts what is typed.
class TDBMemo : public QPlainTextEdit {
  Q_OBJECT
public:
  explicit TDBMemo(QWidget* parent = nullptr);
  ~TDBMemo() override;
  void SetDataSet(DataSet* dataSet);
  void SetDataField(const QString& name) { link_.SetFieldName(name); }
  Field* GetField() const { return link_.GetField(); }
  int MaxLength = 0;

protected:
  void focusOutEvent(QFocusEvent* event) override;

private:
  void showField();
  void textTyped();
  FieldDataLink link_;
  bool showing_ = false;
};

// Exclusive choices; item i writes Values[i] (its index when no values are
// given). A field value matching no item checks none (ItemIndex -1).
class TDBRadioGroup : public QGroupBox {
  Q_OBJECT
public:
  explicit TDBRadioGroup(QWidget* parent = nullptr);
  ~TDBRadioGroup() override;
  void SetDataSet(DataSet* dataSet);
  void SetDataField(const QString& name) { link_.SetFieldName(name); }
  Field* GetField() const { return link_.GetField(); }
  void SetItems(const QStringList& items, const QStringList& values = {});
  int ItemIndex() const;
  void SetItemIndex(int index);
  QString Value() const;
  // Called after the user's choice was written.
  std::function<void()> OnClick;

private:
  void showField();
  void chosen(int index);
  FieldDataLink link_;
  QButtonGroup* buttons_;
  QVBoxLayout* layout_;
  QStringList values_;
  bool showing_ = false;
};

// A line edit with an input mask (setInputMask, a Qt mask: the foundation's
// QtInputMaskFromEditMask turns the system's masks into one).
class TDBMaskEdit : public TDBEdit {
  Q_OBJECT
public:
  explicit TDBMaskEdit(QWidget* parent = nullptr);
};

// A field chosen from a list: the record's key field (DIVISION) shows the
// list row's text (DESIGNATION); the first entry, EmptyText ("<Aucune>"),
// writes Null, and so does the Delete key (a record that may not be changed
// keeps its value).
//   auto* division = new TDBLookupCombo(this);
//   division->SetListSource(&cdm.DivisionCDS, "ID", "DESIGNATION", "<Aucune>");
//   division->SetDataSet(&individus); division->SetDataField("DIVISION");
class TDBLookupCombo : public QComboBox {
  Q_OBJECT
public:
  explicit TDBLookupCombo(QWidget* parent = nullptr);
  ~TDBLookupCombo() override;
  void SetDataSet(DataSet* dataSet);
  void SetDataField(const QString& name) { link_.SetFieldName(name); showField(); }
  Field* GetField() const { return link_.GetField(); }
  // Reads the list's rows now (again after the list changed).
  void SetListSource(DataSet* list, const QString& keyField, const QString& listField, const QString& emptyText);
  void ReloadList();
  QVariant KeyValue() const { return currentData(); }
  // Called after the user's choice was written.
  std::function<void()> OnClick;

protected:
  // Delete clears the value, as the empty entry does.
  void keyPressEvent(QKeyEvent* event) override;

private:
  void showField();
  void chosen(int index);
  FieldDataLink link_;
  DataSet* list_ = nullptr;
  QString keyField_, listField_, emptyText_;
  bool showing_ = false;
};
