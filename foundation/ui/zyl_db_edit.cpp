#include "foundation/ui/zyl_db_edit.h"
#include "foundation/ui/edit_mask.h"
#include "foundation/ui/exception_boundary.h"
#include "platform/data/field.h"

TZylDBEdit::TZylDBEdit(QWidget* parent) : TZylMaskEdit(parent) {
  link_.OnDataChange = [this] { showField(); };
  link_.OnUpdateData = [this] { writeField(); };
  connect(this, &QLineEdit::textEdited, this, [this] {
    try {
      if (showing_) return;
      if (link_.Edit()) {
        link_.Modified();
      } else {
        showField();  // a record that cannot be edited keeps its text
      }
    } catch (...) {
      ExceptionBoundary::afficher(std::current_exception());
    }
  });
  showField();
}

TZylDBEdit::~TZylDBEdit() { link_.SetDataSet(nullptr); }

void TZylDBEdit::showField() {
  showing_ = true;
  Field* field = link_.GetField();
  const QString mask = field ? field->EditMask : QString();
  if (mask != EditMask()) SetEditMask(mask);
  // A masked edit shows the stored value in its mask; a plain one the
  // field's display text.
  if (!field) {
    clear();
  } else if (!mask.isEmpty()) {
    setText(field->AsString());
  } else {
    setText(field->DisplayText());
  }
  // A text field takes no more characters than its column holds: a longer
  // one would only be refused by the database when the record is saved.
  if (field && mask.isEmpty() && field->DataType() == FieldType::String && field->Size() > 0)
    setMaxLength(field->Size());
  setReadOnly(readOnly_ || (field && !link_.CanModify()));
  showing_ = false;
}

void TZylDBEdit::writeField() {
  Field* field = link_.GetField();
  if (!field) return;
  const QString mask = field->EditMask;
  field->SetAsString(mask.isEmpty() ? text() : ValeurMasquee(QtInputMaskFromEditMask(mask), displayText()));
}

void TZylDBEdit::focusOutEvent(QFocusEvent* event) {
  TZylMaskEdit::focusOutEvent(event);
  try {
    link_.UpdateRecord();
  } catch (...) {
    ExceptionBoundary::afficher(std::current_exception());
    setFocus();
  }
}
