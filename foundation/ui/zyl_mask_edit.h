#pragma once
// Masked edits: TZylMaskEdit, whose click selects the whole text, and
// TZylHeureEdit, a time of day "hh:mm" with its typing rules.
#include "platform/base/date_time.h"
#include <QtWidgets/QLineEdit>
#include <functional>
#include <optional>

// The width a line edit needs to show the text whole in its own font and
// style (frame and inner margins included).
int LargeurPourTexte(const QLineEdit& edit, const QString& text);

class TZylMaskEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TZylMaskEdit(QWidget* parent = nullptr);
  ~TZylMaskEdit() override;

  // A mask as the forms write it ("!99:99;1;_"), translated for Qt.
  void SetEditMask(const QString& editMask);
  const QString& EditMask() const { return editMask_; }
  // The text position by position, blank positions as ' ' (text() leaves them out).
  QString Positions() const;
  // Shows a text given position by position, ' ' for a blank position.
  void SetPositions(const QString& positions);

  // The focus left the edit for another control of the window.
  std::function<void()> OnExit;

protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // Before OnExit, with the focus gone.
  virtual void Exiting() {}

private:
  QString editMask_;
  QChar blank_ = QLatin1Char('_');
};

class TZylHeureEdit : public TZylMaskEdit {
  Q_OBJECT
public:
  explicit TZylHeureEdit(QWidget* parent = nullptr);
  ~TZylHeureEdit() override;

  // The time of day shown, read as it reads once normalised (leaving the
  // edit normalises the text itself); nullopt when empty or not a time.
  std::optional<DateTime> Time() const;
  // nullopt or a negative value shows the empty mask.
  void SetTime(std::optional<DateTime> time);
  void SetTime(DateTime time) { SetTime(std::optional<DateTime>(time)); }
  // 40 pixels, wider when the font needs it to show "00:00" whole.
  void AjusterLargeur();

protected:
  void Exiting() override;
  void changeEvent(QEvent* event) override;

private:
  void userEdited();
  void normalise();
};
