/*
 * Turns dataset rows into separator-joined lines and delimited files back into an in-memory
 * dataset. Exporting builds every line in memory, and only then does saving write the file.
 * Loading fixes the separator and the columns from the first line, then passes each record through
 * one local function that settles over-long values with the caller before adding anything. Quotes
 * are not written on export and are stripped on load, so a value containing the separator does not
 * survive a round trip.
 */
#include "foundation/data/dataset_export.h"
#include "foundation/common/text_files.h"
#include "foundation/common/text_routines.h"
#include "foundation/common/text_split.h"
#include "platform/base/errors.h"
#include "platform/base/win1252.h"
#include "platform/data/client_dataset.h"
#include <QtCore/QFile>
#include <algorithm>

std::optional<QStringList> ExportDataSetToStrings(DataSet& ds, QChar separator, int firstField, int lastField,
                                                  bool withHeader) {
  try {
    if (!ds.Active()) ds.Open();
    // Example with three fields, last = 2: a request for 5 to 1 becomes 0 to 1, as 5 is past the
    // end.
    const int last = ds.FieldCount() - 1;
    if (firstField > last) firstField = 0;
    // Since 0 stands for the last field, the first column cannot be asked for alone; 0 to 0
    // exports them all.
    if (lastField == 0 || lastField > last) lastField = last;
    QStringList lines;
    if (withHeader) {
      QStringList names;
      for (int i = firstField; i <= lastField; ++i) names << ds.Fields(i).FieldName();
      lines << names.join(separator);
    }
    for (ds.First(); !ds.Eof(); ds.Next()) {
      QStringList values;
      for (int i = firstField; i <= lastField; ++i) values << ds.Fields(i).AsString();
      lines << values.join(separator);
    }
    return lines;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<QStringList> ExportAllFieldsToStrings(DataSet& ds, QChar separator, bool withHeader) {
  return ExportDataSetToStrings(ds, separator, 0, 0, withHeader);
}

void SaveDataSetToDelimitedFile(DataSet& ds, const QString& fileName, QChar separator) {
  // The whole dataset is read before the file is touched, so a failed read leaves an existing file
  // as it was.
  const std::optional<QStringList> lines = ExportAllFieldsToStrings(ds, separator, true);
  if (!lines) throw Error(QStringLiteral("Impossible d'exporter les données vers %1").arg(fileName));
  // Every export of a dataset may hold individuals' data: its owner's alone.
  EcrireLignesFichier(fileName, *lines, EncodageFichier::Windows1252, AccesFichier::ProprietaireSeul);
}

std::unique_ptr<ClientDataSet> LoadDelimitedFileToDataSet(const QString& fileName, bool noHeader, int fieldSize,
                                                          const SurValeurTropLongue& tropLongue, std::vector<int>* lignes) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("Impossible de lire le fichier %1").arg(fileName));
  QStringList lines = Win1252::decodeUtf8OrWin1252(file.readAll()).split(QLatin1Char('\n'));
  for (QString& l : lines)
    if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();

  auto ds = std::make_unique<ClientDataSet>();
  // An empty file gives a dataset with no fields, on which CreateDataSet was not called; callers
  // must expect it.
  if (lines.isEmpty()) return ds;
  const QString first = AsciiImprimable(QString(lines.first()).remove(QLatin1Char('"')));
  QString separator = QStringLiteral("  ");  // two characters never match: one column
  for (QChar c : first) {
    if (c == QLatin1Char(',') || c == QLatin1Char(';')) {
      separator = c;
      break;
    }
  }
  const QStringList header = ExplodeString(separator, first, false);
  for (int i = 0; i < header.size(); ++i) {
    // A blank heading still needs a name.
    const QString name = noHeader || header[i].trimmed().isEmpty() ? QStringLiteral("num%1").arg(i) : header[i];
    ds->FieldDefs().Add(name, FieldType::String, fieldSize);
  }
  if (header.isEmpty()) ds->FieldDefs().Add(QStringLiteral("num0"), FieldType::String, fieldSize);
  ds->CreateDataSet();
  // `numero`: the line's number in the file, 1 the first.
  auto insert = [&](const QStringList& pieces, int numero) {
    // Extra pieces are dropped and missing ones leave their fields unset: with two fields, "c;d;e"
    // stores "c" and "d".
    const int n = std::min(int(pieces.size()), ds->FieldCount());
    // The check comes before Append, so a refused line leaves no half-filled record. The first
    // refusal ends it: later long values of that line are not reported.
    for (int i = 0; i < n; ++i)
      if (pieces[i].size() > fieldSize && !tropLongue({numero, ds->Fields(i).FieldName(), pieces[i], fieldSize, i}))
        return;
    ds->Append();
    // Short values pass unchanged; an accepted long one is cut here, "ABCDEFGHIJ" with size 8
    // becoming "ABCDEFGH".
    for (int i = 0; i < n; ++i) ds->Fields(i).SetAsString(pieces[i].left(fieldSize));
    ds->Post();
    if (lignes) lignes->push_back(numero);
  };
  // Without header the first line is a record: read as the others are, its
  // accented letters kept (the field names alone are plain ASCII).
  if (noHeader) insert(ExplodeString(separator, SansCaracteresControle(lines.first()).remove(QLatin1Char('"')), false), 1);
  for (int n = 1; n < lines.size(); ++n) {
    const QString line = SansCaracteresControle(lines[n]).remove(QLatin1Char('"'));
    insert(ExplodeString(separator, line, false), n + 1);
  }
  // Folds the loaded rows into the base data, so that they do not count as pending changes.
  ds->MergeChangeLog();
  ds->First();
  return ds;
}
