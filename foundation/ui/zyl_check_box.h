#pragma once
// A check box that switches a fixed SQL clause on a report's query.
#include "foundation/ui/sql_condition.h"
#include <QtWidgets/QCheckBox>

class TZylCheckBox : public QCheckBox, public ISQLCondition {
  Q_OBJECT
public:
  explicit TZylCheckBox(QWidget* parent = nullptr);
  TZylCheckBox(const QString& caption, QWidget* parent = nullptr);

  QString SQLclauseTrue;
  QString SQLclauseFalse;

  QString GetSQLCondition(bool withAnd) const override;
  void AppendSQLCondition(QString& where) const override;
  // The caption (without its accelerator mark) then the suffix, when checked.
  QString GetSelectionLabel(const QString& suffix) const override;
};
