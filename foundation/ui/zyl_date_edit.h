#pragma once
// A date picker with its calendar drop-down, on today's date at start.
#include "platform/base/date_time.h"
#include <QtWidgets/QDateEdit>
#include <functional>

class TZyldateEdit : public QDateEdit {
  Q_OBJECT
public:
  explicit TZyldateEdit(QWidget* parent = nullptr);
  ~TZyldateEdit() override;

  // The empty state, for a window whose date may be blank: the editor
  // shows nothing on its lowest date (1 January 1900), which Date() gives
  // as a null date and SetDate(DateTime()) selects. Editors without it are
  // unchanged.
  void AutoriserVide();
  bool EstVide() const;
  DateTime Date() const;
  void SetDate(DateTime date);
  // "dd/mm/yyyy"; empty in the empty state
  QString GetDateTexte() const;
  // 'mm-dd-yyyy'
  QString GetSQLDate() const;
  // 90 pixels, wider when the font needs it to show a date whole beside
  // the calendar button.
  void AjusterLargeur();

  // The calendar drop-down closed.
  std::function<void()> OnCloseUp;
  // The focus left the edit for another control of the window.
  std::function<void()> OnExit;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  QWidget* popup_ = nullptr;
  bool videAutorise_ = false;
};
