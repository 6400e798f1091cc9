#pragma once
// The help button beside BIC and IBAN fields: the page "BIC_IBAN.htm", or
// the help entry of the button's help context number when it has one.
#include <QtWidgets/QFrame>

class QToolButton;

class TFrameHelpBIC : public QFrame {
  Q_OBJECT
public:
  explicit TFrameHelpBIC(QWidget* parent = nullptr);

  const QString& fileName() const { return fileName_; }
  void ButtonHelpClick();

  QToolButton* ButtonHelp = nullptr;

private:
  QString fileName_;
};
