#pragma once
// Whether another attachment of the database is running a statement: one
// that waits on a lock the test holds shows in MON$STATEMENTS as active
// until the lock goes. `lire` runs the query in a transaction of its own each
// time (each call then reads a fresh snapshot of the monitoring tables), on
// the test's attachment, which the query leaves out.
//   ASSERT_TRUE(WaitUntil([&] { return fini || InstructionActiveAilleurs(lecture); }));
//   EXPECT_FALSE(fini) << "the second writer did not wait";
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <functional>

inline bool InstructionActiveAilleurs(const std::function<QVariant(const QString&)>& lire) {
  return lire(QStringLiteral("select count(*) from MON$STATEMENTS where MON$STATE = 1 "
                             "and MON$ATTACHMENT_ID <> current_connection")).toInt() > 0;
}
