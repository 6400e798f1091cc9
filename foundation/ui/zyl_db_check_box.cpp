#include "foundation/ui/zyl_db_check_box.h"
#include "foundation/ui/exception_boundary.h"
#include "platform/data/field.h"
#include <QtGui/QKeyEvent>

TZylDBCheckBox::TZylDBCheckBox(QWidget* parent) : QCheckBox(parent) {
  link_.OnDataChange = [this] { showField(); };
  link_.OnUpdateData = [this] { writeField(); };
  showField();
}

TZylDBCheckBox::~TZylDBCheckBox() {
  // Nothing is shown any more: unlinked, the box would show an unchecked
  // state, and an unchecked box searches its parent's children, which a
  // parent going with its children is emptying one by one (a crash).
  link_.OnDataChange = nullptr;
  link_.OnUpdateData = nullptr;
  link_.SetDataSet(nullptr);
}

void TZylDBCheckBox::SetValueChecked(const QString& values) {
  values_.ValueChecked = values;
  showField();
}

void TZylDBCheckBox::SetValueUnchecked(const QString& values) {
  values_.ValueUnchecked = values;
  showField();
}

void TZylDBCheckBox::showField() { setCheckState(values_.StateOf(link_.GetField())); }

void TZylDBCheckBox::writeField() {
  if (Field* field = link_.GetField()) values_.Write(*field, checkState());
}

// A toggle by click or space: the record goes into edit mode first, and a
// record that cannot be edited keeps the box as it was.
void TZylDBCheckBox::nextCheckState() {
  try {
    if (ReadOnly || !link_.Edit()) return;
    QCheckBox::nextCheckState();
    link_.Modified();
  } catch (...) {
    ExceptionBoundary::afficher(std::current_exception());
  }
}

void TZylDBCheckBox::keyPressEvent(QKeyEvent* event) {
  try {
    if (event->key() == Qt::Key_Backspace && !ReadOnly) {
      link_.Edit();
      event->accept();
      return;
    }
    if (event->key() == Qt::Key_Escape && link_.IsModified()) {
      // Forgets the pending state: the field shows as it is.
      link_.SetFieldName(link_.FieldName());
      event->accept();
      return;
    }
  } catch (...) {
    ExceptionBoundary::afficher(std::current_exception());
    return;
  }
  QCheckBox::keyPressEvent(event);
}

void TZylDBCheckBox::focusOutEvent(QFocusEvent* event) {
  QCheckBox::focusOutEvent(event);
  try {
    link_.UpdateRecord();
  } catch (...) {
    ExceptionBoundary::afficher(std::current_exception());
    setFocus();
  }
}
