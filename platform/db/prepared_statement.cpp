/*
 * Prepares one SQL statement on the server and keeps what binding and fetching need: the handle,
 * the statement's type and the layout of its input and output messages. Named parameters are
 * parsed out first, then the text is encoded and prepared in the caller's transaction, which must
 * be active. The handles are held until the object is destroyed.
 */
#include "platform/db/prepared_statement.h"
#include "platform/db/attachment.h"
#include "platform/db/fb_internal.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

using namespace FbInternal;

PreparedStatement::PreparedStatement(Transaction& tr, const QString& sql) : sql_(sql) {
  Attachment& att = tr.attachment();
  if (!tr.isActive()) throw Error(QStringLiteral("Aucune transaction active."));
  const ParsedSql parsed = parseNamedParameters(sql);
  const QByteArray text = att.encodeTextChecked(parsed.sql);
  try {
    call([&](Status& st) {
      stmt_ = att.handle()->prepare(st.get(), tr.handle(), unsigned(text.size()), text.constData(),
                                    unsigned(att.options().dialect), Firebird::IStatement::PREPARE_PREFETCH_METADATA);
      type_ = stmt_->getType(st.get());
      in_ = stmt_->getInputMetadata(st.get());
      out_ = stmt_->getOutputMetadata(st.get());
      inLength_ = in_->getMessageLength(st.get());
      outLength_ = out_->getMessageLength(st.get());
    });
    params_ = describe(in_, &paramSlots_);
    columns_ = describe(out_, &columnSlots_);
  } catch (...) {
    // A constructor that throws gets no destructor call, so whatever was obtained before the
    // failure is released here; handles still null are skipped.
    releaseHandles();
    throw;
  }
  // The server and the parser agree unless the text holds something the
  // parser does not know; then the parameters stay positional only.
  if (parsed.names.size() == params_.size()) names_ = parsed.names;
  else names_ = QStringList(params_.size(), QString());
}

PreparedStatement::~PreparedStatement() {
  releaseHandles();
}

void PreparedStatement::releaseHandles() noexcept {
  if (in_) in_->release();
  if (out_) out_->release();
  in_ = out_ = nullptr;
  if (!stmt_) return;
  // free() drops the server's statement and, on success, the handle.
  quietly([&](Status& st) { stmt_->free(st.get()); stmt_ = nullptr; });
  // Still set only when free() failed: the reference is then dropped by hand. After a success it
  // is null, which avoids a second release.
  if (stmt_) stmt_->release();
  stmt_ = nullptr;
}

// A select with FOR UPDATE has its own type code.
bool PreparedStatement::isSelect() const {
  return type_ == isc_info_sql_stmt_select || type_ == isc_info_sql_stmt_select_for_upd;
}

bool PreparedStatement::isDdl() const {
  return type_ == isc_info_sql_stmt_ddl;
}

bool PreparedStatement::countsRows() const {
  return type_ == isc_info_sql_stmt_insert || type_ == isc_info_sql_stmt_update ||
         type_ == isc_info_sql_stmt_delete || type_ == isc_info_sql_stmt_exec_procedure;
}
