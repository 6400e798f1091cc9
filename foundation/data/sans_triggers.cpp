/*
 * Brackets part of one transaction with a context variable, set by the constructor and cleared by
 * the destructor.
 */
#include "foundation/data/sans_triggers.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace {
void setBypass(Transaction& tr, bool on) {
  // Binding NULL removes the variable from the context; "1" sets it.
  executeSql(tr, QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'SANS_TRIGGERS', ?) from rdb$database"),
             {on ? QVariant(QStringLiteral("1")) : QVariant()});
}
}  // namespace

SansTriggers::SansTriggers(Transaction& tr) : tr_(tr) { setBypass(tr_, true); }

SansTriggers::~SansTriggers() {
  if (!tr_.isActive()) return;
  // An exception leaving a destructor would end the program.
  try {
    setBypass(tr_, false);
  } catch (...) {
    // A failing statement leaves the transaction to its owner's rollback.
  }
}
