#include "platform/ui/db_edit.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include <QtCore/QLocale>
#include <QtGui/QKeyEvent>

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent) {
  link_.OnDataChange = [this] { showField(); };
  link_.OnUpdateData = [this] {
    if (Field* f = link_.GetField()) {
      if (TextToValue) f->SetValue(TextToValue(text()));
      else f->SetAsString(text());
    }
  };
  link_.OnEditingChange = [this] { setReadOnly(!link_.CanModify()); };
  connect(this, &QLineEdit::textEdited, this, &TDBEdit::textTyped);
  showField();
}

TDBEdit::~TDBEdit() = default;

void TDBEdit::SetDataSet(DataSet* dataSet) {
  link_.SetDataSet(dataSet);
  showField();
}

void TDBEdit::showField() {
  showing_ = true;
  const Field* f = link_.GetField();
  // While the record is edited the raw value is shown, the formatted one otherwise.
  if (!f) setText(QString());
  else if (!f->Dataset().IsEditing()) setText(f->DisplayText());
  else if (f->DataType() == FieldType::Money || f->DataType() == FieldType::Float) {
    // The number typed stays as typed ("10,5"); one the data layer kept
    // otherwise (an amount taken to the cent) shows what it kept, with the
    // decimal point of the workstation.
    const QString garde = f->AsString();
    bool lu = false;
    const double tape = QString(text()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&lu);
    if (!lu || garde.isEmpty() || tape != garde.toDouble())
      setText(QString(garde).replace(QLatin1Char('.'), QLocale().decimalPoint()));
  } else setText(f->AsString());
  if (f && f->Size() > 0 && f->DataType() == FieldType::String) setMaxLength(f->Size());
  setReadOnly(!link_.CanModify());
  showing_ = false;
}

void TDBEdit::textTyped() {
  if (showing_) return;
  // A dataset that cannot be edited keeps what it holds: the typing is undone.
  if (!link_.Edit()) {
    showField();
    return;
  }
  link_.Modified();
}

void TDBEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && link_.IsModified()) {
    link_.Reset();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TDBEdit::focusOutEvent(QFocusEvent* event) {
  // A refused value (a number field given letters) keeps the focus-out going:
  // the dataset raises again when the record posts.
  try {
    link_.UpdateRecord();
  } catch (...) {
  }
  QLineEdit::focusOutEvent(event);
}
