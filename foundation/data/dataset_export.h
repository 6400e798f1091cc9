#pragma once
// Datasets as delimited text: the exports of a dataset's rows, and the load
// of a delimited file into a new in-memory dataset.
#include "foundation/common/valeur_trop_longue.h"
#include <QtCore/QChar>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ClientDataSet;
class DataSet;

// Opens the dataset when closed; with `withHeader` one line of the field
// names from firstField to lastField, then one line per record of the
// fields' texts joined by the separator, without quoting. A firstField past
// the last field becomes 0; a lastField of 0 or past the last field becomes
// the last one. Nothing (nullopt) when anything fails.
std::optional<QStringList> ExportDataSetToStrings(DataSet& dataSet, QChar separator, int firstField, int lastField,
                                                  bool withHeader);
std::optional<QStringList> ExportAllFieldsToStrings(DataSet& dataSet, QChar separator, bool withHeader);
// The header and every record, in Windows-1252 with CR LF, replacing the file;
// raises when the dataset cannot be read or the file written. The file is
// its owner's alone (0600) whatever the umask: the exports hold names,
// cards, e-mails.
void SaveDataSetToDelimitedFile(DataSet& dataSet, const QString& fileName, QChar separator);

// What a load does with a line holding a value longer than its field
// (ValeurTropLongue: the line's number in the file, the field's name, the
// value whole, the field's size): true keeps the line with the value cut to
// the field, false leaves the line out; the caller's log says which, in the
// words of foundation/common/valeur_trop_longue.h. Every caller decides:
// nothing is cut in silence.
using SurValeurTropLongue = std::function<bool(const ValeurTropLongue&)>;

// A new in-memory dataset (owned by the caller) from a delimited file: the
// separator is the first ',' or ';' of the first line (none: one column);
// one text field of `fieldSize` characters per piece of the first line,
// named after the piece (quotes removed, printable ASCII kept) or "num0",
// "num1"... with `noHeader`, where the first line is a record too. Each
// further line loses its control characters and quotes and fills the
// fields in order; a value longer than its field goes to `tropLongue`.
// `lignes`, when given, receives each record's line number in the file.
// Raises when the file cannot be read.
std::unique_ptr<ClientDataSet> LoadDelimitedFileToDataSet(const QString& fileName, bool noHeader, int fieldSize,
                                                          const SurValeurTropLongue& tropLongue,
                                                          std::vector<int>* lignes = nullptr);
