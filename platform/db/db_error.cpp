#include "platform/db/db_error.h"
#include "platform/base/win1252.h"
#include "platform/db/fb_internal.h"
#include <QtCore/QList>
#include <cerrno>
#include <initializer_list>

DbError::DbError(QString message, int sqlCode, QString sqlState, long gdsCode, Kind kind)
    : Error(std::move(message)), sqlCode_(sqlCode), sqlState_(std::move(sqlState)), gdsCode_(gdsCode), kind_(kind) {}

namespace FbInternal {
namespace {

// Every error code of a status vector, in order.
QList<intptr_t> errorCodes(const intptr_t* v) {
  QList<intptr_t> codes;
  if (!v) return codes;
  while (*v != isc_arg_end) {
    const intptr_t arg = *v;
    if (arg == isc_arg_gds) codes << v[1];
    v += (arg == isc_arg_cstring) ? 3 : 2;
  }
  return codes;
}

// The system's error of a status vector: no space left on the disk
// (ENOSPC, or Windows' ERROR_DISK_FULL and ERROR_HANDLE_DISK_FULL).
bool noSpace(const intptr_t* v) {
  if (!v) return false;
  while (*v != isc_arg_end) {
    const intptr_t arg = *v;
    if (arg == isc_arg_unix && v[1] == ENOSPC) return true;
    if (arg == isc_arg_win32 && (v[1] == 112 || v[1] == 39)) return true;
    v += (arg == isc_arg_cstring) ? 3 : 2;
  }
  return false;
}

bool hasAny(const QList<intptr_t>& codes, std::initializer_list<intptr_t> wanted) {
  for (intptr_t w : wanted)
    if (codes.contains(w)) return true;
  return false;
}

}  // namespace

DbError::Kind classify(const intptr_t* vector) {
  using K = DbError::Kind;
  const QList<intptr_t> codes = errorCodes(vector);
  // The order matters: a vector can carry several of these codes (a lock
  // time-out also says "update conflict"; a failed connection says both
  // "network error" and why).
  if (hasAny(codes, {isc_unique_key_violation, isc_no_dup})) return K::UniqueViolation;
  if (hasAny(codes, {isc_foreign_key})) return K::ForeignKey;
  if (hasAny(codes, {isc_lock_timeout, isc_lock_conflict, isc_update_conflict, isc_deadlock})) return K::LockConflict;
  if (hasAny(codes, {isc_login})) return K::LoginFailed;
  if (noSpace(vector)) return K::DiskFull;
  if (hasAny(codes, {isc_already_opened})) return K::OpenedElsewhere;
  if (hasAny(codes, {isc_no_priv})) return K::PermissionDenied;
  if (hasAny(codes, {isc_io_open_err, isc_net_lookup_err})) return K::DatabaseNotFound;
  if (hasAny(codes, {isc_network_error, isc_net_read_err, isc_net_write_err, isc_net_connect_err, isc_conn_lost,
                     isc_shutdown, isc_att_shutdown}))
    return K::ConnectionLost;
  // Reading or writing the file failed otherwise (after the open's failure
  // and a full disk above): a limit of file size says "I/O error during
  // "write" operation … File too large".
  if (hasAny(codes, {isc_io_error, isc_io_read_err, isc_io_write_err})) return K::IoError;
  if (!codes.isEmpty() && (codes.first() == isc_dsql_error || codes.first() == isc_sqlerr)) return K::SyntaxError;
  if (hasAny(codes, {isc_dsql_token_unk_err, isc_dsql_field_err, isc_dsql_relation_err, isc_dsql_procedure_err}))
    return K::SyntaxError;
  return K::Other;
}

DbError toDbError(const Firebird::IStatus* status) {
  const intptr_t* vector = status->getErrors();
  // formatStatus wants a mutable status; it only reads it.
  auto* st = const_cast<Firebird::IStatus*>(status);
  QByteArray buffer(8192, '\0');
  const unsigned n = FirebirdEnv::master()->getUtilInterface()->formatStatus(buffer.data(), unsigned(buffer.size()), st);
  buffer.truncate(int(qMin<unsigned>(n, unsigned(buffer.size()))));
  // Names inside the text come in the connection's charset.
  QString message = Win1252::decodeUtf8OrWin1252(buffer).trimmed();

  char state[6] = {0};
  fb_sqlstate(state, vector);
  const QList<intptr_t> codes = errorCodes(vector);
  const long gds = codes.isEmpty() ? 0 : long(codes.first());
  if (message.isEmpty()) message = QStringLiteral("Erreur Firebird %1").arg(gds);
  return DbError(message, int(isc_sqlcode(vector)), QString::fromLatin1(state), gds, classify(vector));
}

}  // namespace FbInternal
