#pragma once
// The rows a result window shows: column names, and for each row its values
// (for the CSV export) and the texts laid out in the fixed-width table.
// Filled from a dataset or by code.
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

class DataSet;

class ResultTable {
public:
  ResultTable() = default;
  explicit ResultTable(const QStringList& columnNames) : names_(columnNames) {}

  void addColumn(const QString& name) { names_ << name; }
  // Texts default to the values as a delimited file writes them.
  void addRow(const QVariantList& values, const QStringList& texts = QStringList());

  int columnCount() const { return int(names_.size()); }
  int rowCount() const { return int(values_.size()); }
  const QStringList& columnNames() const { return names_; }
  const QVariantList& rowValues(int row) const { return values_[row]; }
  const QStringList& rowTexts(int row) const { return texts_[row]; }
  // Case-insensitive; -1 when absent.
  int columnIndex(const QString& name) const;

private:
  QStringList names_;
  QList<QVariantList> values_;
  QList<QStringList> texts_;
};

// Every field of every visible row: values as read, texts as the fields
// give them. A closed dataset is opened; it is left on its first row.
ResultTable ResultTableFromDataSet(DataSet& dataSet);

// While set, the table of a dataset ends without its record count line
// (the claims-file export sets it around one call).
extern bool SansNombreEnregistrements;

struct TableTexte {
  QStringList lignes;  // titles, rule, one line per row
  int largeur = 0;     // sum of the column widths, in characters
};

// Each column as wide as its longest text (title included) plus 2, every
// text right-aligned; the rule line is a blank and "=" under each column.
TableTexte MiseEnPageTable(const ResultTable& table);
// The named columns (found whatever their case) under the given titles.
// Raises "Champ 'X' non trouvé" for a name the table lacks.
TableTexte MiseEnPageColonnes(const ResultTable& table, const QStringList& champs, const QStringList& titres);
// "Nombre d'enregistrements : 12"
QString LigneNombreEnregistrements(int count);
// The lines of a restricted table as the result window shows it: the
// caption underlined, the message, the table, the record count.
QStringList LignesTableColonnes(const ResultTable& table, const QStringList& champs, const QStringList& titres,
                                const QString& legende, const QString& message, int* largeur = nullptr);
