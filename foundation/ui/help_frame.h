#pragma once
// The help button that forms drop on themselves: its page (fileName), its
// help entry number, or both. It always shows its help, whatever the
// program-wide help switch says.
#include <QtWidgets/QFrame>

class QToolButton;

class TFrameHelp : public QFrame {
  Q_OBJECT
  Q_PROPERTY(QString fileName READ fileName WRITE setFileName)
public:
  explicit TFrameHelp(QWidget* parent = nullptr);

  const QString& fileName() const { return fileName_; }
  void setFileName(const QString& name) { fileName_ = name; }

  // The page of fileName, then the entry of the button's help context
  // number (or else the frame's): both may open, the later one replacing the page.
  void ButtonHelpClick();

  QToolButton* ButtonHelp = nullptr;

private:
  QString fileName_;
};

// The 27 x 27 or 22 x 22 help button of the help frames.
QToolButton* CreerBoutonAide(QWidget* parent, int size);
