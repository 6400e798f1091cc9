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

// The record that begins at lignes[n], cut into its fields. A quoted value
// holding line breaks (an address typed on several lines in a spreadsheet)
// goes on over the next lines, the breaks read as blanks, when its quote
// closes within three of them and the record then has at most `largeur`
// fields; else the line is read alone. n is moved to the record's last line
// and *texte receives the record's text.
QStringList Enregistrement(const QStringList& lignes, int& n, QChar separateur, qsizetype largeur, QString* texte);
}
