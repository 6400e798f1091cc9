/*
 * Provides a day/month/year editor with a calendar, sized to its font and able to stand for "no
 * date". The blank state is stored as the minimum date, so the date, text and SQL readers all go
 * through the same test for it. Closing the calendar and leaving the field call optional
 * callbacks, whose exceptions are caught here and displayed instead of passing through Qt's event
 * delivery.
 */
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/common/sql_helpers.h"
#include "foundation/ui/exception_boundary.h"
#include <QtGui/QFocusEvent>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSpinBox>
#include <algorithm>

TZyldateEdit::TZyldateEdit(QWidget* parent) : QDateEdit(parent) {
  setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  setCalendarPopup(true);
  setDate(DateTime::today().toQDate());
  AjusterLargeur();
  // The drop-down is a window of its own: its closing is seen from outside.
  if (QCalendarWidget* calendar = calendarWidget()) {
    popup_ = calendar->window();
    popup_->installEventFilter(this);
  }
}

TZyldateEdit::~TZyldateEdit() = default;

void TZyldateEdit::AjusterLargeur() {
  // The widest date of the font ("dd/mm/yyyy" in its widest digit), with the
  // line edit's own margins and cursor, in the text field the style leaves
  // beside the frame and the calendar button.
  const QFontMetrics fm(font());
  int digit = 0;
  for (char c = '0'; c <= '9'; ++c) digit = std::max(digit, fm.horizontalAdvance(QLatin1Char(c)));
  // Eight digits and two slashes: with digits 7 wide and slashes 4, 56 + 8 + 5 gives 69 pixels.
  const int texte = 8 * digit + 2 * fm.horizontalAdvance(QLatin1Char('/')) + 2 * 2 + 1;
  QStyleOptionSpinBox option;
  initStyleOption(&option);
  option.rect = QRect(0, 0, 1000, std::max(21, sizeHint().height()));
  const QRect field = style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, this);
  // The 1000 pixel rectangle is only a measuring aid: its width less the field's is what the frame
  // and button take.
  setFixedWidth(std::max({90, sizeHint().width(), texte + option.rect.width() - field.width()}));
}

void TZyldateEdit::changeEvent(QEvent* event) {
  QDateEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) AjusterLargeur();
}

// Qt shows the special text only on the minimum date, so 1 January 1900 can no longer be entered
// as a real date.
void TZyldateEdit::AutoriserVide() {
  videAutorise_ = true;
  setMinimumDate(QDate(1900, 1, 1));
  setSpecialValueText(QStringLiteral(" "));
}

bool TZyldateEdit::EstVide() const { return videAutorise_ && date() == minimumDate(); }

DateTime TZyldateEdit::Date() const { return EstVide() ? DateTime() : DateTime::fromQDate(date()); }

void TZyldateEdit::SetDate(DateTime date) {
  if (date.isNull() && videAutorise_) setDate(minimumDate());
  else setDate(date.toQDate());
}

QString TZyldateEdit::GetDateTexte() const {
  return EstVide() ? QString() : date().toString(QStringLiteral("dd/MM/yyyy"));
}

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
  // Opening the calendar or switching windows also takes the focus, but the user has not moved on
  // to another control.
  if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
  try {
    if (OnExit) OnExit();
  } catch (...) {
    ExceptionBoundary::afficher(std::current_exception());
  }
}
