#pragma once
// Workbooks read by the program itself (no office program on the
// workstation) and written as CSV files for the imports that read them.
//
//   const QString csv = ExcelToCsv("/imports/cartes.xlsx");   // "" when no workbook
//   for (const QString& f : ExcelToCsvMulti("/imports/aplon.xls")) ...
//
// ".xlsx"/".xlsm" packages are read with libzip and QXmlStreamReader, ".xls"
// (BIFF) workbooks with FreeXL; the kind is told by the file's first bytes,
// whatever its extension. Cells become texts as the French workstation's
// spreadsheet saved them: integers without decimals, other numbers in their
// shortest form with ',', dates dd/mm/yyyy (with a time part dd/mm/yyyy
// hh:nn), booleans VRAI/FAUX, errors as their text ("#N/A"), empty cells
// kept in place.
//
// The CSV: ',' between values, a value holding ',', '"' or a line break
// between quotes (quotes doubled), UTF-8, CR LF after every row; each row
// padded to the sheet's width. A workbook that cannot be read raises
// Error("Impossible de lire le classeur <path> : <reason>").
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

struct FeuilleClasseur {
  QString nom;
  // Row by row from the first row, each row as wide as the widest one.
  QList<QStringList> lignes;
};

// Every worksheet in the workbook's order.
QList<FeuilleClasseur> LireClasseur(const QString& path);

// One CSV row (no line end).
QString LigneCsvClasseur(const QStringList& valeurs);
// Writes the sheet as a CSV file (replaced whole).
void EcrireFeuilleCsv(const FeuilleClasseur& feuille, const QString& path);

// The first worksheet saved beside the workbook under its name with ".csv"
// (an existing file replaced); with several worksheets the system message
// box warns that only the first one is exported. Returns the CSV's path,
// "" when the workbook does not exist.
QString ExcelToCsv(const QString& classeur);
// Every worksheet n (from 1) saved as the workbook's name without its
// extension + "." + n + ".csv", existing files replaced; the list of those
// paths, empty when the workbook does not exist.
QStringList ExcelToCsvMulti(const QString& classeur);

// Cell rules shared by both readers (exposed for their tests).
namespace ClasseurCellules {
// 12 -> "12", 3.5 -> "3,5", 12345678901 -> "12345678901".
QString Nombre(double valeur);
// An Excel serial day (days from 30/12/1899, or from 01/01/1904) as
// dd/mm/yyyy, or dd/mm/yyyy hh:nn with the time part.
QString DateSerie(double serie, bool avecHeure, bool base1904 = false);
// True for the built-in date formats 14 to 22 or a custom format made of
// day, month, year (and hour, minute, second) parts; *avecHeure tells
// whether it shows a time.
bool FormatDate(int numFmtId, const QString& code, bool* avecHeure);
}
