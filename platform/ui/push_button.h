#pragma once
// The push buttons of every window, made one way:
//   Valider = NamedPushButton(this, "Valider", QStringLiteral("Valider"));
//   Valider->setDefault(true);  // the one button Enter presses from an edit
// Named after their component, so that tests, skins and scripts find them.
// Enter (like Space) presses the button that has the focus; from anywhere
// else Enter presses only the button the window made its default. Qt's own
// rule would make the first button of a dialog its default when the window
// names none, so that Enter in an edit pressed a "..." or "Supprimer" the
// user never chose.
#include <QtWidgets/QPushButton>

class NamedButton : public QPushButton {
public:
  NamedButton(const QString& caption, QWidget* parent);

protected:
  void keyPressEvent(QKeyEvent* event) override;
};

QPushButton* NamedPushButton(QWidget* parent, const char* objectName, const QString& caption);
