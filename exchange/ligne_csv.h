#pragma once
// One line of a CSV export cut into its fields (the SIECLE and Aplon pupil
// files):
//   LigneCsv::Decouper("12;\"Dupont, Marc\";=\"0612\"", ';')  ->  {"12", "Dupont, Marc", "0612"}
// Every field is trimmed. A field in double quotes may hold the separator,
// and a doubled quote inside it is one quote. A spreadsheet text formula
// (="0612" or =0612) gives its bare value. Nothing else is removed: a '+' or
// an '=' inside a value stays. When the line ends inside a quoted field
// (its closing quote not met), *guillemetOuvert is set.
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace LigneCsv {
QStringList Decouper(const QString& ligne, QChar separateur, bool* guillemetOuvert = nullptr);
}
