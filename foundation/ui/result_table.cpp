/*
 * Collects rows as values and texts side by side, then lays the texts out as a fixed-width table.
 * addRow keeps both lists in step, and ResultTableFromDataSet fills them through it.
 * MiseEnPageTable and MiseEnPageColonnes choose the columns and titles, and layout does the
 * measuring and padding for both. LignesTableColonnes adds the caption, message and record count
 * around the result.
 */
#include "foundation/ui/result_table.h"
#include "foundation/common/delimited_text.h"
#include "foundation/common/text_routines.h"
#include "platform/base/errors.h"
#include "platform/data/dataset.h"
#include <algorithm>

bool SansNombreEnregistrements = false;

namespace {
// A value that holds line breaks or tabs would break the columns.
QString cellText(QString text) {
  // Characters are replaced one for one, so a "\r\n" pair becomes two blanks.
  for (QChar& c : text)
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')) c = QLatin1Char(' ');
  return text;
}

// Two passes: widths first, over the title and all rows, then the lines. titles runs parallel to
// columns, and the indexes in columns must exist in the table.
TableTexte layout(const ResultTable& table, const QList<int>& columns, const QStringList& titles) {
  QList<int> widths;
  for (qsizetype k = 0; k < columns.size(); ++k) {
    qsizetype w = titles[k].size();
    for (int r = 0; r < table.rowCount(); ++r) w = std::max(w, table.rowTexts(r)[columns[k]].size());
    // The cap keeps the width within the quint16 that the padding functions take.
    widths << int(std::min<qsizetype>(w + 2, 65535));
  }
  TableTexte out;
  QString header, rule;
  for (qsizetype k = 0; k < columns.size(); ++k) {
    header += PadGauche(titles[k], quint16(widths[k]), QLatin1Char(' '));
    // A single blank filled up with "=": a width of 7 gives " ======", and the blank separates
    // neighbouring columns.
    rule += PadDroite(QStringLiteral(" "), quint16(widths[k]), QLatin1Char('='));
    out.largeur += widths[k];
  }
  out.lignes << header << rule;
  for (int r = 0; r < table.rowCount(); ++r) {
    QString line;
    const QStringList& texts = table.rowTexts(r);
    for (qsizetype k = 0; k < columns.size(); ++k) line += PadGauche(texts[columns[k]], quint16(widths[k]), QLatin1Char(' '));
    out.lignes << line;
  }
  return out;
}
}  // namespace

void ResultTable::addRow(const QVariantList& values, const QStringList& texts) {
  // A short row is filled with null values so that a column index from the names is valid in it. A
  // text not supplied is derived from its value; texts beyond the values are ignored.
  QVariantList v = values;
  while (v.size() < names_.size()) v << QVariant();
  QStringList t;
  for (qsizetype i = 0; i < v.size(); ++i)
    t << cellText(i < texts.size() ? texts[i] : DelimitedValueText(v[i]));
  values_ << v;
  texts_ << t;
}

int ResultTable::columnIndex(const QString& name) const {
  // With duplicate names the first column wins.
  for (int i = 0; i < names_.size(); ++i)
    if (names_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

ResultTable ResultTableFromDataSet(DataSet& dataSet) {
  if (!dataSet.Active()) dataSet.Open();
  ResultTable table;
  for (int i = 0; i < dataSet.FieldCount(); ++i) table.addColumn(dataSet.Fields(i).FieldName());
  // Has to be matched by EnableControls on both ways out, hence the catch that rethrows.
  dataSet.DisableControls();
  try {
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
      QVariantList values;
      QStringList texts;
      for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const Field& f = dataSet.Fields(i);
        values << f.Value();
        texts << f.AsString();
      }
      table.addRow(values, texts);
    }
    dataSet.First();
  } catch (...) {
    dataSet.EnableControls();
    throw;
  }
  dataSet.EnableControls();
  return table;
}

TableTexte MiseEnPageTable(const ResultTable& table) {
  QList<int> columns;
  for (int i = 0; i < table.columnCount(); ++i) columns << i;
  return layout(table, columns, table.columnNames());
}

TableTexte MiseEnPageColonnes(const ResultTable& table, const QStringList& champs, const QStringList& titres) {
  QList<int> columns;
  QStringList titles;
  for (qsizetype k = 0; k < champs.size(); ++k) {
    const int index = table.columnIndex(champs[k]);
    if (index < 0) throw Error(QStringLiteral("Champ '%1' non trouvé").arg(champs[k]));
    columns << index;
    // A title list that is too short, or empty, falls back to the field name as the caller wrote
    // it.
    titles << (k < titres.size() ? titres[k] : champs[k]);
  }
  return layout(table, columns, titles);
}

QString LigneNombreEnregistrements(int count) {
  return QStringLiteral("Nombre d'enregistrements : ") + QString::number(count);
}

QStringList LignesTableColonnes(const ResultTable& table, const QStringList& champs, const QStringList& titres,
                                const QString& legende, const QString& message, int* largeur) {
  const TableTexte t = MiseEnPageColonnes(table, champs, titres);
  QStringList lines;
  lines << legende;
  // One "=" fewer than the caption has characters, then a blank: "Liste" gives "==== ". The max
  // keeps an empty caption from asking for a negative length.
  lines << QString(std::max<qsizetype>(legende.size() - 1, 0), QLatin1Char('=')) + QLatin1Char(' ');
  lines << QString();
  if (!message.isEmpty()) lines << message << QString();
  lines << t.lignes;
  lines << QString() << LigneNombreEnregistrements(table.rowCount());
  if (largeur) *largeur = t.largeur;
  return lines;
}
