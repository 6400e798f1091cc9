#pragma once
// The program's single-line edit; the bank identifier edits build on it.
#include <QtWidgets/QLineEdit>

class TZylEdit : public QLineEdit {
  Q_OBJECT
public:
  using QLineEdit::QLineEdit;
};
