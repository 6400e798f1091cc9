#pragma once
// New identifiers and numbers. Rows are keyed by an integer ID taken from the
// generator named like their table; receipts are numbered by the generator
// NUMRECU and barcode badges follow the highest one in use. Each routine
// runs through the scratch dataset it is given (the server data module's
// GetIDCDS), so inside a transaction the caller has open on its connection.
// Errors of the database reach the caller.
#include <QtCore/QString>
#include <QtCore/QVariant>

class TZylClientDataSet;

namespace Identifiers {
// The next value of the table's generator. A generator left behind the
// table (rows written with ids of their own, a database restored from
// elsewhere) is moved past the highest ID, without DDL and safely while other
// workstations draw from it too. Without a generator of that name: the
// highest ID plus one (1 for an empty table).
QVariant GetNewId(TZylClientDataSet& scratch, const QString& tableName);
// The highest ID plus one, 1 for an empty table.
int GetMaxIdPlusOne(TZylClientDataSet& scratch, const QString& tableName);
int GetNextReceiptNumber(TZylClientDataSet& scratch);
// The highest barcode badge below 999999 plus one, moved on past any number
// that another individual already carries (a smart-card badge, say).
int GetNextBadgeNumber(TZylClientDataSet& scratch);
}  // namespace Identifiers
