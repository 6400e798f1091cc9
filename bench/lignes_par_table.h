#pragma once
// The rows of every user table, to show that a run wrote nothing but what it
// may: counted before and after, the tables allowed left out.
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdio>
#include <map>

// Every user table's row count but those of `sauf`.
inline std::map<QString, qint64> lignesParTable(Attachment& att, const QStringList& sauf) {
  std::map<QString, qint64> n;
  Transaction tr(att);
  QStringList tables;
  Statement st(tr, QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0"
                                  " and RDB$VIEW_BLR is null and RDB$RELATION_TYPE = 0 order by 1"));
  st.open();
  while (st.next()) tables << st.value(0).toString();
  st.close();
  for (const QString& t : tables)
    if (!sauf.contains(t)) n[t] = selectValue(tr, QStringLiteral("select count(*) from \"%1\"").arg(t)).toLongLong();
  tr.commit();
  return n;
}

// Prints the tables whose rows moved during `quoi`; false when one did.
inline bool rienEcritAilleurs(const char* quoi, const std::map<QString, qint64>& avant,
                              const std::map<QString, qint64>& apres) {
  bool intact = true;
  for (const auto& [table, n] : apres) {
    const auto it = avant.find(table);
    const qint64 m = it == avant.end() ? 0 : it->second;
    if (m == n) continue;
    if (intact) std::printf("    rows moved during %s in tables it must leave alone:\n", quoi);
    intact = false;
    std::printf("      %-30s %lld -> %lld\n", qPrintable(table), static_cast<long long>(m), static_cast<long long>(n));
  }
  if (intact) std::printf("    no other table's rows moved during %s\n", quoi);
  return intact;
}
