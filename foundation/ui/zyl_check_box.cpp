#include "foundation/ui/zyl_check_box.h"
#include "foundation/ui/single_choice_conditions.h"

namespace {
// "&Boursiers" -> "Boursiers", "A && B" -> "A & B".
QString sansAccelerateur(const QString& caption) {
  QString out;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}
}  // namespace

TZylCheckBox::TZylCheckBox(QWidget* parent) : QCheckBox(parent) {}
TZylCheckBox::TZylCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {}

// The control's own switch counts, as forms set it; a disabled container does not.
QString TZylCheckBox::GetSQLCondition(bool withAnd) const {
  return CheckBoxSQLCondition(!testAttribute(Qt::WA_ForceDisabled), isChecked(), SQLclauseTrue, SQLclauseFalse,
                              withAnd);
}

void TZylCheckBox::AppendSQLCondition(QString& where) const { AppendControlSQLCondition(where, *this); }

QString TZylCheckBox::GetSelectionLabel(const QString& suffix) const {
  return CheckBoxSelectionLabel(!testAttribute(Qt::WA_ForceDisabled), isChecked(), sansAccelerateur(text()), suffix);
}
