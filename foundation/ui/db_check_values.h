#pragma once
// How a data-aware check box reads and writes its field: a boolean field
// holds the state itself; any other field is checked when its text is one
// of the ";"-separated ValueChecked entries (case aside), unchecked in every
// other case, null included, so the box never turns grey by itself.
// Writing stores the first ValueChecked or ValueUnchecked entry; the grey
// state clears the field.
#include <QtCore/QString>
#include <QtCore/Qt>

class Field;

class DBCheckValues {
public:
  QString ValueChecked = QStringLiteral("1");
  QString ValueUnchecked = QStringLiteral("0");

  // Unchecked for no field.
  Qt::CheckState StateOf(const Field* field) const;
  // The field must be in a record being edited.
  void Write(Field& field, Qt::CheckState state) const;

private:
  static QString firstEntry(const QString& values);
};
