#pragma once
// The templates reporttool writes: a list over one dataset and the header
// and footer every report includes. Both pass `reporttool check` as written.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <vector>

struct ScaffoldColumn {
  QString field;
  QString caption;
  double widthMm = 0;
  QString type = QStringLiteral("text");  // text, money, date, int, bool
};

struct ScaffoldOptions {
  QString title;
  QString dataset = QStringLiteral("main");
  std::vector<ScaffoldColumn> columns;
  QString group;         // the field whose change starts a group
  QStringList totals;    // fields summed in the group footer and the report total
  QString orientation;   // empty: landscape when the columns do not fit across a portrait A4
  QString include;       // the shared header and footer, else the template's own
  bool sharedHeader = false;
};

// "BADGE:Badge:18,NOM:Nom:45,MONTANT:Montant:25:money"; raises Error.
std::vector<ScaffoldColumn> parseColumns(const QString& text);
// Raises Error on options that cannot make a list (no column, unknown group
// or total field, a total of a column that is not an amount or an integer).
QString scaffoldList(const ScaffoldOptions& options);
QString scaffoldSharedHeader();
