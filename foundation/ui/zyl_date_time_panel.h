#pragma once
// The date-range and time-range filter panels of report forms. Their
// controls sit at the design positions and sizes, moved right and widened
// where the font needs more room to show a caption or a value whole (the
// panel grows with them and never gets smaller than its design size).
#include "foundation/ui/sql_condition.h"
#include "platform/base/date_time.h"
#include <QtCore/QList>
#include <QtWidgets/QFrame>
#include <functional>
#include <optional>

class QLineEdit;
class TZyldateEdit;
class TZylHeureEdit;

class TZylDateTimePanel : public QFrame {
  Q_OBJECT
public:
  explicit TZylDateTimePanel(QWidget* parent = nullptr);
  ~TZylDateTimePanel() override;

  QString Fieldname;
  QString FieldLabel = QStringLiteral(" ");
  // The size its controls need (at least the design size), for layouts.
  QSize sizeHint() const override { return minimumSize(); }

protected:
  // The panels' captions: borderless read-only edits that never take the focus.
  QLineEdit* AddLabel(const QString& text, int left, int top, int width);
  // Places the children again for the current font.
  virtual void Disposer() {}
  void changeEvent(QEvent* event) override;
  // At least `width` (the design width) and as wide as the caption.
  static void PlacerLabel(QLineEdit* label, int left, int top, int width);

private:
  // The captions have a style sheet of their own (so that the skin's edit
  // border does not crop them), which stops the parent's font reaching
  // them: the panel hands it on itself.
  QList<QLineEdit*> labels_;
};

class TZylDateBetweenPanel : public TZylDateTimePanel, public ISQLCondition {
  Q_OBJECT
public:
  explicit TZylDateBetweenPanel(QWidget* parent = nullptr);
  ~TZylDateBetweenPanel() override;

  TZyldateEdit* EditDebut() const { return editDebut_; }
  TZyldateEdit* EditFin() const { return editFin_; }
  // 'mm-dd-yyyy' of each date (the end without any day added).
  QString SQLDateDebut() const;
  QString SQLdateFin() const;

  // Whatever the panel's enabled state: the period always restricts.
  QString GetSQLCondition(bool withAnd) const override;
  QString GetSQLConditionForField(const QString& fieldName, bool withAnd) const;
  void AppendSQLCondition(QString& where) const override;
  QString GetSelectionLabel(const QString& suffix) const override;

  // The calendar of either date closed.
  std::function<void(TZylDateBetweenPanel& sender)> OnDateChange;

protected:
  void Disposer() override;

private:
  void checkOrder();

  TZyldateEdit* editDebut_;
  TZyldateEdit* editFin_;
  QLineEdit* labelDu_ = nullptr;
  QLineEdit* labelAu_ = nullptr;
};

class TZylTimeBetweenPanel : public TZylDateTimePanel, public ISQLCondition {
  Q_OBJECT
public:
  explicit TZylTimeBetweenPanel(QWidget* parent = nullptr);
  ~TZylTimeBetweenPanel() override;

  TZylHeureEdit* EditDebut() const { return editDebut_; }
  TZylHeureEdit* EditFin() const { return editFin_; }
  std::optional<DateTime> HeureDebut() const;
  void SetHeureDebut(std::optional<DateTime> time);
  std::optional<DateTime> HeureFin() const;
  void SetHeureFin(std::optional<DateTime> time);
  // Kept for the forms that set it.
  bool IsDateTimeFormat = false;

  QString GetSQLCondition(bool withAnd) const override;
  void AppendSQLCondition(QString& where) const override;
  // The suffix is not used.
  QString GetSelectionLabel(const QString& suffix) const override;

protected:
  void Disposer() override;

private:
  void checkOrder(TZylHeureEdit* left);

  TZylHeureEdit* editDebut_;
  TZylHeureEdit* editFin_;
  QLineEdit* labelDebut_ = nullptr;
  QLineEdit* labelFin_ = nullptr;
};
