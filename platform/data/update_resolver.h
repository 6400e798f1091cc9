#pragma once
// Writes a client's changes to the table its select reads (the provider's
// UpdateTableName, else the first table after FROM), in one unit:
//  - only stored fields read from that table are written; calculated, lookup
//    and aggregate fields never; a field takes part as its flags say
//    (InUpdate: written; InWhere: compared; InKey: identifies the row);
//  - inserts write the non-null values; updates write the changed values;
//  - the WHERE of updates and deletes follows the provider's mode: where-all
//    compares every InWhere column with IS NOT DISTINCT FROM (blobs and
//    floating columns left out), where-changed the key and the changed
//    columns, where-key-only the key (the provider's KeyFields, the fields
//    flagged InKey, else the table's primary key; where-all when none);
//  - an update or delete that touches no row is refused ("modifié par un
//    autre utilisateur"); touching several rows is refused and undone unless
//    the provider allows multi-record updates;
//  - more refusals than maxErrors (0: none allowed, -1: no limit) roll the
//    whole unit back; otherwise the written rows commit.
#include "platform/data/update_delta.h"
#include <QtCore/QStringList>

class DataSetProvider;
class Transaction;

class UpdateResolver {
public:
  explicit UpdateResolver(DataSetProvider& provider) : provider_(provider) {}
  ApplyResult Apply(const Delta& delta, int maxErrors);

  // The first table after the FROM of a select (outside parentheses and
  // quotes), upper-cased unless quoted; empty when none.
  static QString FirstTableOf(const QString& select);

private:
  struct Column {
    int field;           // index in the delta's fields
    QString name;        // quoted column name
    bool inUpdate, inWhere, inKey, comparable;
  };
  QString resolveTable(const Delta& delta) const;
  void applyRow(Transaction& tr, const DeltaRow& row, ApplyResult& result, QVariantList& refreshed);
  QVariantList readCurrent(Transaction& tr, const DeltaRow& row, bool& gone);
  QString whereClause(const DeltaRow& row, QVariantList& params, bool keyOnly) const;

  DataSetProvider& provider_;
  QString table_;
  QString quotedTable_;
  QList<Column> columns_;
  bool hasKey_ = false;
  QStringList fieldNames_;
};
