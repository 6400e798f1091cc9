#pragma once
#include "platform/base/errors.h"

// An error raised by Firebird, with the server's full text.
class DbError : public Error {
public:
  enum class Kind {
    Other,
    UniqueViolation,     // unique or primary key
    ForeignKey,          // foreign key violation
    LockConflict,        // update conflict, deadlock or lock time-out
    ConnectionLost,      // network or shutdown
    PermissionDenied,    // no permission for an operation
    LoginFailed,         // user name or password not recognised
    DatabaseNotFound,    // no such file or host
    SyntaxError,         // statement does not parse or names an unknown object
    OpenedElsewhere,     // the file is held by another engine (another program, user or server)
    DiskFull,            // the disk the engine writes to is full (the system's "no space")
    IoError,             // the database file could not be written or read otherwise (a size limit, a failing device)
  };

  DbError(QString message, int sqlCode, QString sqlState, long gdsCode, Kind kind);

  int sqlCode() const { return sqlCode_; }
  const QString& sqlState() const { return sqlState_; }
  long gdsCode() const { return gdsCode_; }
  Kind kind() const { return kind_; }
  bool is(Kind k) const { return kind_ == k; }
  // The database failed, not the statement: its disk is full, its file
  // cannot be written or read, or the connection is gone. A run over many
  // rows stops at such an error rather than fail every following row the
  // same way.
  bool endsARun() const {
    return kind_ == Kind::DiskFull || kind_ == Kind::IoError || kind_ == Kind::ConnectionLost;
  }

private:
  int sqlCode_;
  QString sqlState_;
  long gdsCode_;
  Kind kind_;
};

// True when `e` is a DbError that ends a run (DbError::endsARun).
inline bool EndsARun(const std::exception& e) {
  const auto* db = dynamic_cast<const DbError*>(&e);
  return db && db->endsARun();
}
