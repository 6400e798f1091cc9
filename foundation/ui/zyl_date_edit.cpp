#include "foundation/ui/zyl_date_edit.h"
#include "foundation/common/sql_helpers.h"
#include "foundation/ui/exception_boundary.h"
#include <QtGui/QFocusEvent>
#include <QtWidgets/QCalendarWidget>

TZyldateEdit::TZyldateEdit(QWidget* parent) : QDateEdit(parent) {
  setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  setCalendarPopup(true);
  setDate(DateTime::today().toQDate());
  setFixedWidth(90);
  // The drop-down is a window of its own: its closing is seen from outside.
  if (QCalendarWidget* calendar = calendarWidget()) {
    popup_ = calendar->window();
    popup_->installEventFilter(this);
  }
}

TZyldateEdit::~TZyldateEdit() = default;

DateTime TZyldateEdit::Date() const { return DateTime::fromQDate(date()); }

void TZyldateEdit::SetDate(DateTime date) { setDate(date.toQDate()); }

QString TZyldateEdit::GetDateTexte() const { return date().toString(QStringLiteral("dd/MM/yyyy")); }

QString TZyldateEdit::GetSQLDate() const { return DateToSQL(Date()); }

bool TZyldateEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == popup_ && event->type() == QEvent::Hide && OnCloseUp) {
    try {
      OnCloseUp();
    } catch (...) {
      ExceptionBoundary::afficher(std::current_exception());
    }
  }
  return QDateEdit::eventFilter(watched, event);
}

void TZyldateEdit::focusOutEvent(QFocusEvent* event) {
  QDateEdit::focusOutEvent(event);
  if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
  try {
    if (OnExit) OnExit();
  } catch (...) {
    ExceptionBoundary::afficher(std::current_exception());
  }
}
