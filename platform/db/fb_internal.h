#pragma once
// Inside platform_db only: the Firebird OO API's status handling, the
// conversion of its errors to DbError, and the description of its messages.
// Nothing outside this folder includes it (it drags in ibase.h).
#include "platform/db/column_info.h"
#include "platform/db/db_error.h"
#include <QtCore/QtGlobal>
#include "platform/db/firebird.h"
#include "platform/db/prepared_statement.h"
#include <QtCore/QList>
#include <firebird/Interface.h>
#include <cstdint>
#include <utility>

namespace FbInternal {

// A status vector for one sequence of calls; Firebird raises FbException
// through it. The status object is returned to the library with the scope.
class Status {
public:
  Status() : status_(FirebirdEnv::master()->getStatus()), wrapper_(status_) {}
  ~Status() { status_->dispose(); }
  Status(const Status&) = delete;
  Status& operator=(const Status&) = delete;
  Firebird::ThrowStatusWrapper* get() { return &wrapper_; }

private:
  Firebird::IStatus* status_;
  Firebird::ThrowStatusWrapper wrapper_;
};

DbError toDbError(const Firebird::IStatus* status);
DbError::Kind classify(const intptr_t* vector);

// Runs f(status) and turns Firebird's exception into DbError.
template <class F>
auto call(F&& f) -> decltype(f(std::declval<Status&>())) {
  Status st;
  try {
    return f(st);
  } catch (const Firebird::FbException& e) {
    throw toDbError(e.getStatus());
  }
}

// Runs f(status) for destructors and clean-up paths: a failure does not
// leave them, it is reported on the warning channel with its text.
template <class F>
void quietly(F&& f) noexcept {
  try {
    Status st;
    f(st);
  } catch (const std::exception& e) {
    qWarning("Firebird : %s", e.what());
  } catch (...) {
    qWarning("Firebird : erreur inconnue pendant une libération");
  }
}

using Slot = MessageSlot;

FbType fbTypeOf(unsigned sqlType, int subType, int scale);
// Describes every field of a message (parameters or columns).
QList<ColumnInfo> describe(Firebird::IMessageMetadata* meta, QList<Slot>* offsets = nullptr);
// Bytes per character of a character set (4 for UTF8, 1 for the single-byte ones).
int bytesPerChar(int charset);

// ISC_DATE counts days from 17/11/1858; ours from 30/12/1899.
constexpr int IscDateShift = 15018;
// ISC_TIME counts tenths of a millisecond.
constexpr int IscTimePerMs = 10;

// Character set ids.
constexpr int CsNone = 0;
constexpr int CsOctets = 1;
constexpr int CsUtf8 = 4;
constexpr int CsWin1252 = 53;

}  // namespace FbInternal
