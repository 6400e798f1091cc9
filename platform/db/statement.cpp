/*
 * Runs SQL statements against Firebird and converts values between QVariant and the engine's
 * binary messages. A Statement takes a prepared statement from the attachment and keeps its
 * parameter values. Each run checks the transaction and the session's write rights, builds the
 * input message, then opens a cursor or executes. Output lands in one raw buffer, which is decoded
 * into a row of QVariant that value() reads. The input format, the cursor and the row flags live
 * in Impl and are shared by execute(), open(), next() and close(), so a new run first closes the
 * previous one. Two process-wide atomics hold the statement timer and the strict money check.
 */
#include "platform/db/statement.h"
#include "platform/base/date_time.h"
#include "platform/base/decimal.h"
#include "platform/base/money.h"
#include "platform/base/program_state.h"
#include "platform/db/money_scale.h"
#include "platform/db/attachment.h"
#include "platform/db/fb_internal.h"
#include "platform/db/garde_ecriture.h"
#include "platform/db/prepared_statement.h"
#include "platform/db/statement_timing.h"
#include "platform/db/transaction.h"
#include "platform/db/value_conversion.h"
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

using namespace FbInternal;
using namespace ValueConversion;

namespace {

// Blob segments are written in pieces the wire protocol always accepts.
constexpr int BlobSegment = 32 * 1024;

// For these types an empty text is a value of its own and is stored as such; isNullFor turns it
// into NULL for the others.
bool isTextParam(unsigned sqlType) {
  return sqlType == SQL_TEXT || sqlType == SQL_VARYING || sqlType == SQL_BLOB;
}

// What the caller meant by NULL: no value, or an empty text for a parameter
// that is not text (an empty edit field for a number or a date).
bool isNullFor(const QVariant& v, unsigned sqlType) {
  if (!v.isValid() || v.typeId() == QMetaType::Nullptr) return true;
  // This test must come before the blank test below, or a varchar could no longer receive an empty
  // text.
  if (isTextParam(sqlType)) return false;
  return (isString(v) && v.toString().trimmed().isEmpty()) || (isBytes(v) && v.toByteArray().trimmed().isEmpty());
}

// Copies the bytes instead of casting the pointer, so neither alignment nor aliasing rules are at
// stake. T decides how many bytes are written and must match the field's type in the message:
// put<short> writes 2 bytes, put<std::int64_t> 8.
template <class T>
void put(unsigned char* p, T value) {
  std::memcpy(p, &value, sizeof(T));
}

template <class T>
T get(const unsigned char* p) {
  T value;
  std::memcpy(&value, p, sizeof(T));
  return value;
}

// Gives 1 for n of zero or less. The result is 64 bits wide, so n must not exceed 18.
std::int64_t pow10(int n) {
  std::int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// A parameter whose type the server could not tell (`? is null`) takes the
// natural type of its value.
struct Coercion {
  unsigned type = 0;
  int scale = 0;
  unsigned length = 0;
  unsigned charset = 0;
  int subType = 0;
};

// Picks the format in which an untyped parameter is sent. prepareInputFormat calls it twice for a
// parameter, once for the key and once to build the metadata, so it must give the same answer for
// the same value.
Coercion naturalTypeOf(const QVariant& v, const Attachment& att) {
  if (isIntegral(v)) {
    const qlonglong n = v.toLongLong();
    // A qlonglong that fits 32 bits is sent as a 4-byte integer, so 5 has the same format whether
    // it came as int or qlonglong.
    if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) return {SQL_LONG, 0, 4, 0, 0};
    return {SQL_INT64, 0, 8, 0, 0};
  }
  if (v.typeId() == QMetaType::Bool) return {SQL_BOOLEAN, 0, 1, 0, 0};
  if (isFloating(v)) return {SQL_DOUBLE, 0, 8, 0, 0};
  if (isMoney(v)) return {SQL_INT64, -Money::Decimals, 8, 0, 0};
  // The scale is negative for decimals, as Firebird counts it: a Decimal with 6 decimals gets
  // scale -6 and travels as an integer count of millionths.
  if (isDecimal(v)) return {SQL_INT64, -v.value<Decimal>().scale(), 8, 0, 0};
  if (isDateTime(v) || v.typeId() == QMetaType::QDateTime) return {SQL_TIMESTAMP, 0, 8, 0, 0};
  if (v.typeId() == QMetaType::QDate) return {SQL_TYPE_DATE, 0, 4, 0, 0};
  if (v.typeId() == QMetaType::QTime) return {SQL_TYPE_TIME, 0, 4, 0, 0};
  // Text: a length rounded up so that texts of similar sizes share a format.
  const int bytes = isBytes(v) ? int(v.toByteArray().size()) : int(att.encodeText(textOf(v)).size());
  // 70 bytes give (70 + 63) / 64 * 64 = 128, and anything up to 64 bytes gives 64. A text of 40000
  // bytes is capped at 32765 here and then refused by writeParam as too long.
  const unsigned length = unsigned(qMin(32765, qMax(64, (bytes + 63) / 64 * 64)));
  return {SQL_VARYING, 0, length, unsigned(isBytes(v) ? CsOctets : att.isWin1252() ? CsWin1252 : CsUtf8), 0};
}

}  // namespace

namespace {
std::atomic<StatementTimer> g_timer{nullptr};
std::atomic<bool> g_strictMoneyScale{false};
// The variable exists for its initialiser, which registers a lambda that puts the strict check
// back to false.
[[maybe_unused]] const bool strictMoneyScaleReset = RegisterProgramStateReset([] { g_strictMoneyScale = false; });

// Read from the steady clock, which a change of the system time does not move. The number has no
// meaning as a date; finChrono takes the difference of two readings.
qint64 maintenantNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

void SetStatementTimer(StatementTimer timer) { g_timer = timer; }

void setStrictMoneyScale(bool strict) { g_strictMoneyScale = strict; }
bool strictMoneyScale() { return g_strictMoneyScale; }

// The state behind a Statement. The transaction and its attachment are held by reference, so both
// must outlive it.
struct Statement::Impl {
  Impl(Transaction& t) : tr(t), att(t.attachment()) {}

  Transaction& tr;
  Attachment& att;
  // Shared ownership: the prepared statement stays alive for this object even when the attachment
  // drops it from its cache.
  std::shared_ptr<PreparedStatement> ps;
  // One value for each "?", in order. An invalid QVariant stands for NULL.
  QVariantList params;

  // The input message: the statement's own format, or a copy where
  // untyped parameters took their value's type.
  Firebird::IMessageMetadata* inMeta = nullptr;
  // Describes the types given to the untyped parameters in the current inMeta; empty when the
  // statement's own format is in use.
  QString coercionKey;
  QList<ColumnInfo> inInfo;
  QList<Slot> inSlots;
  // Made of 64-bit words so that the message starts on an 8-byte boundary; the sizes are therefore
  // computed in words, not bytes.
  std::vector<std::uint64_t> inBuf;

  std::vector<std::uint64_t> outBuf;
  Firebird::IResultSet* rs = nullptr;
  // True after a successful open() even without a cursor. With rs null, next() serves the single
  // row announced by pendingRow.
  bool open = false;
  bool eof = false;
  bool pendingRow = false;  // open() of a statement that returns one row without a cursor
  bool hasRow = false;
  QVariantList row;
  qint64 debutNs = 0;  // the run being timed

  // Zero in debutNs means that no run is being timed. It is cleared before the report, so a second
  // call for the same run reports nothing. The pointer is loaded once into t, so a timer removed
  // meanwhile cannot turn null between the test and the call. The function is noexcept: a timer
  // that throws ends the program.
  void finChrono() noexcept {
    if (debutNs == 0) return;
    const qint64 duree = maintenantNs() - debutNs;
    debutNs = 0;
    if (StatementTimer t = g_timer.load(std::memory_order_relaxed)) t(ps->sql(), duree);
  }

  ~Impl() {
    closeCursor();
    if (inMeta) inMeta->release();
  }

  // Checked at each use and not just in the constructor, because the transaction may have ended
  // between two runs of the same statement.
  Firebird::ITransaction* transaction() const {
    if (!tr.isActive()) throw Error(QStringLiteral("Aucune transaction active."));
    return tr.handle();
  }

  // Messages count from 1: index 0 without a name reads "1", while a named parameter reads
  // ":NAME".
  QString paramLabel(int i) const {
    const QString& name = ps->paramNames().value(i);
    return name.isEmpty() ? QString::number(i + 1) : QStringLiteral(":") + name;
  }

  [[noreturn]] void conversionError(int i, const QVariant& v) const {
    throw Error(QStringLiteral("Paramètre %1 : la valeur « %2 » (%3) ne convient pas au type du paramètre.")
                    .arg(paramLabel(i), textOf(v).left(80), typeName(v)));
  }

  // Puts the object back in the state before a run, except for row and hasRow, which the callers
  // handle. It can be called repeatedly. In the destructor of a Statement whose prepare() failed,
  // ps is still null; debutNs is then 0 and finChrono returns before using it.
  void closeCursor() noexcept {
    if (rs) {
      // rs is cleared inside the lambda, after close() has returned. A non-null rs afterwards thus
      // means that the close failed and the reference is still ours.
      quietly([&](Status& st) { rs->close(st.get()); rs = nullptr; });
      // A cursor that cannot close (its transaction ended) still owes the handle.
      if (rs) rs->release();
      rs = nullptr;
    }
    open = false;
    eof = false;
    pendingRow = false;
    finChrono();
  }

  void prepareInputFormat();
  void bindInput();
  void writeParam(int i, unsigned char* buf);
  void writeBlob(const QByteArray& bytes, unsigned char* p);
  QVariant readColumn(int i, const unsigned char* buf) const;
  QByteArray readBlob(ISC_QUAD id) const;
  void decodeRow();
  void run(bool keepCursor);
};

// Chooses the input metadata for the current values. Parameters the server typed keep their type.
// The others, reported as SQL_NULL, take the type of their value, or stay as they are when the
// value is NULL.
void Statement::Impl::prepareInputFormat() {
  const QList<ColumnInfo>& base = ps->params();
  QString key;
  for (int i = 0; i < base.size(); ++i) {
    // Must select the same parameters as the loop that feeds the builder below; otherwise the key
    // would no longer describe the metadata it stands for.
    if (base[i].sqlType != SQL_NULL || isNullFor(params[i], SQL_NULL)) continue;
    const Coercion c = naturalTypeOf(params[i], att);
    key += QStringLiteral("%1:%2:%3:%4:%5;").arg(i).arg(c.type).arg(c.scale).arg(c.length).arg(c.charset);
  }
  // Reruns with values of the same shape reuse the format: texts of 5 and 60 bytes both give
  // length 64 and the same key. The test on inMeta is needed for the first run, when both keys are
  // empty and nothing is built yet.
  if (inMeta && key == coercionKey) return;
  if (inMeta) inMeta->release();
  // Cleared before the calls below, which can throw: the destructor then releases nothing twice,
  // and the next run builds the format anew.
  inMeta = nullptr;
  coercionKey = key;
  if (key.isEmpty()) {
    inMeta = ps->inputMetadata();
    // The prepared statement keeps its own reference; this one balances the release() made here or
    // in the destructor.
    inMeta->addRef();
    inInfo = base;
    inSlots = ps->paramSlots();
    return;
  }
  inMeta = call([&](Status& st) {
    Firebird::IMetadataBuilder* b = ps->inputMetadata()->getBuilder(st.get());
    // Releases the builder when the lambda ends, by return or by exception.
    struct Release {
      Firebird::IMetadataBuilder* b;
      ~Release() { b->release(); }
    } guard{b};
    for (int i = 0; i < base.size(); ++i) {
      if (base[i].sqlType != SQL_NULL || isNullFor(params[i], SQL_NULL)) continue;
      const Coercion c = naturalTypeOf(params[i], att);
      // The low bit of a Firebird type code marks the field as nullable.
      b->setType(st.get(), unsigned(i), c.type | 1);
      b->setLength(st.get(), unsigned(i), c.length);
      b->setScale(st.get(), unsigned(i), c.scale);
      b->setSubType(st.get(), unsigned(i), c.subType);
      b->setCharSet(st.get(), unsigned(i), c.charset);
    }
    return b->getMetadata(st.get());
  });
  // The changed types move the fields, so the offsets must be read again from the new metadata.
  inInfo = describe(inMeta, &inSlots);
}

// Rebuilt in full for each run. Blob parameters are written to the server on the way, so this
// needs an active transaction.
void Statement::Impl::bindInput() {
  prepareInputFormat();
  const unsigned length = call([&](Status& st) { return inMeta->getMessageLength(st.get()); });
  // Rounded up to whole words plus a spare one: a message of 20 bytes takes 27 / 8 + 1 = 4 words,
  // or 32 bytes. The zeros also leave defined contents in the fields of NULL parameters.
  inBuf.assign((length + 7) / 8 + 1, 0);
  auto* buf = reinterpret_cast<unsigned char*>(inBuf.data());
  for (int i = 0; i < inInfo.size(); ++i) writeParam(i, buf);
}

// Writes one parameter into the message at the offsets of its slot: first the null indicator, then
// the data in the form its type asks for. A value that cannot be converted raises before the
// statement reaches the engine.
void Statement::Impl::writeParam(int i, unsigned char* buf) {
  const ColumnInfo& p = inInfo[i];
  const Slot& slot = inSlots[i];
  const QVariant& v = params[i];
  if (isNullFor(v, p.sqlType)) {
    // In Firebird's messages -1 in the indicator means NULL, and 0 means that the data field
    // counts.
    put<short>(buf + slot.nullOffset, -1);
    return;
  }
  put<short>(buf + slot.nullOffset, 0);
  unsigned char* data = buf + slot.offset;

  switch (p.sqlType) {
    case SQL_TEXT:
    case SQL_VARYING: {
      const QByteArray bytes = isBytes(v) ? v.toByteArray() : att.encodeTextChecked(textOf(v));
      // The limit is in bytes, not characters. Where a character may take four bytes, a varchar(5)
      // allows 20: "abcdef" passes here and its six characters are left to the server to judge.
      if (unsigned(bytes.size()) > p.length)
        throw Error(QStringLiteral("Paramètre %1 : texte trop long (%2 octets pour %3 au plus) : « %4 »")
                        .arg(paramLabel(i))
                        .arg(bytes.size())
                        .arg(p.length)
                        .arg(textOf(v).left(80)));
      if (p.sqlType == SQL_VARYING) {
        // A VARYING field is a 2-byte length followed by the text.
        put<unsigned short>(data, static_cast<unsigned short>(bytes.size()));
        std::memcpy(data + 2, bytes.constData(), size_t(bytes.size()));
      } else {
        std::memcpy(data, bytes.constData(), size_t(bytes.size()));
        // A fixed-length field is filled to its end: spaces for text, zero bytes for binary data.
        std::memset(data + bytes.size(), p.charset == CsOctets ? 0 : ' ', p.length - unsigned(bytes.size()));
      }
      return;
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
      // Stays empty when the value has no numeric reading; one test after the branches then raises
      // for all of them.
      std::optional<std::int64_t> n;
      if (p.scale < 0) {
        // A Decimal is scaled directly, before moneyOf gets to see the value, so its digits do not
        // depend on what Money can hold.
        if (isDecimal(v)) n = v.value<Decimal>().toScaled(-p.scale);
        else if (auto m = moneyOf(v)) {
          n = m->toScaled(-p.scale);
          // Going back from the scaled number shows whether digits were lost: 10.009 for two
          // decimals becomes 1001, which reads 10.01 and differs. A column with at least as many
          // decimals as Money needs no check.
          if (strictMoneyScale() && -p.scale < Money::Decimals && Money::fromScaled(*n, -p.scale) != *m)
            throw Error(QStringLiteral("Paramètre %1 : le montant « %2 » a plus de %3 décimales.")
                            .arg(paramLabel(i), m->toString())
                            .arg(-p.scale));
        }
      } else if (p.scale > 0) {
        if (auto whole = integerOf(v)) n = *whole / pow10(p.scale);
      } else {
        n = integerOf(v);
      }
      if (!n) conversionError(i, v);
      // The range is checked in 64 bits before the narrowing casts. 40000 is refused for a
      // SMALLINT, and so is 1000 for a numeric(4,2), which is stored there as 100000.
      const std::int64_t lo = p.sqlType == SQL_SHORT ? std::numeric_limits<short>::min()
                              : p.sqlType == SQL_LONG ? std::numeric_limits<int>::min()
                                                      : std::numeric_limits<std::int64_t>::min();
      const std::int64_t hi = p.sqlType == SQL_SHORT ? std::numeric_limits<short>::max()
                              : p.sqlType == SQL_LONG ? std::numeric_limits<int>::max()
                                                      : std::numeric_limits<std::int64_t>::max();
      if (*n < lo || *n > hi)
        throw Error(QStringLiteral("Paramètre %1 : la valeur « %2 » dépasse la capacité du type.")
                        .arg(paramLabel(i), textOf(v)));
      if (p.sqlType == SQL_SHORT) put<short>(data, short(*n));
      else if (p.sqlType == SQL_LONG) put<int>(data, int(*n));
      else put<std::int64_t>(data, *n);
      return;
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
      // Without a scale to respect, the value goes through double; a FLOAT parameter then narrows
      // it to single precision.
      const auto d = doubleOf(v);
      if (!d) conversionError(i, v);
      if (p.sqlType == SQL_FLOAT) put<float>(data, float(*d));
      else put<double>(data, *d);
      return;
    }
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TIMESTAMP: {
      const auto dt = dateTimeOf(v);
      if (!dt) conversionError(i, v);
      const ISC_DATE date = ISC_DATE(dt->dayNumber() + IscDateShift);
      // Both sides count time in the same unit, so ticksOfDay() is stored without conversion.
      static_assert(DateTime::TicksPerMs == IscTimePerMs, "a DateTime tick is a Firebird time unit");
      const ISC_TIME time = ISC_TIME(dt->ticksOfDay());
      // A DATE keeps just the day and a TIME just the time of day; the other half of the value is
      // dropped without an error.
      if (p.sqlType == SQL_TYPE_DATE) put<ISC_DATE>(data, date);
      else if (p.sqlType == SQL_TYPE_TIME) put<ISC_TIME>(data, time);
      else put<ISC_TIMESTAMP>(data, ISC_TIMESTAMP{date, time});
      return;
    }
    case SQL_BOOLEAN: {
      const auto b = boolOf(v);
      if (!b) conversionError(i, v);
      put<FB_BOOLEAN>(data, *b ? FB_TRUE : FB_FALSE);
      return;
    }
    case SQL_BLOB:
      // An empty text or byte array still creates a blob, of length zero, since isNullFor does not
      // take it for NULL.
      writeBlob(isBytes(v) ? v.toByteArray() : att.encodeTextChecked(textOf(v)), data);
      return;
    default:
      throw Error(QStringLiteral("Paramètre %1 : type Firebird %2 non pris en charge.").arg(paramLabel(i)).arg(p.sqlType));
  }
}

// Creates the blob in the statement's transaction and puts its id, not its contents, in the
// message. The id is stored once the blob has been closed without error.
void Statement::Impl::writeBlob(const QByteArray& bytes, unsigned char* p) {
  Firebird::ITransaction* tra = transaction();
  ISC_QUAD id{};
  call([&](Status& st) {
    Firebird::IBlob* blob = nullptr;
    try {
      blob = att.handle()->createBlob(st.get(), tra, &id, 0, nullptr);
      // 76800 bytes go out as pieces of 32768, 32768 and 11264. Empty input makes no pass at all.
      for (qsizetype at = 0; at < bytes.size(); at += BlobSegment) {
        const qsizetype n = qMin<qsizetype>(BlobSegment, bytes.size() - at);
        blob->putSegment(st.get(), unsigned(n), bytes.constData() + at);
      }
      blob->close(st.get());  // releases it
      // Cleared so that the handler below does not touch a blob that close() has released.
      blob = nullptr;
    } catch (...) {
      if (blob) {
        quietly([&](Status& s2) { blob->cancel(s2.get()); blob = nullptr; });
        if (blob) blob->release();
      }
      throw;
    }
  });
  put<ISC_QUAD>(p, id);
}

// Reads a blob to its end, whatever the size of its segments. The id has a meaning inside the
// transaction, which must therefore still be active when the row is decoded.
QByteArray Statement::Impl::readBlob(ISC_QUAD id) const {
  Firebird::ITransaction* tra = transaction();
  return call([&](Status& st) {
    QByteArray data;
    Firebird::IBlob* blob = nullptr;
    try {
      blob = att.handle()->openBlob(st.get(), tra, &id, 0, nullptr);
      char buffer[BlobSegment];
      for (;;) {
        unsigned got = 0;
        const int r = blob->getSegment(st.get(), sizeof buffer, buffer, &got);
        // RESULT_SEGMENT means that the segment is longer than the buffer and the rest follows, so
        // its bytes are kept like those of a full read. Other results end the loop.
        if (r != Firebird::IStatus::RESULT_OK && r != Firebird::IStatus::RESULT_SEGMENT) break;
        data.append(buffer, got);
      }
      blob->close(st.get());
      blob = nullptr;
    } catch (...) {
      if (blob) blob->release();
      throw;
    }
    return data;
  });
}

// The reverse of writeParam: turns one field of the output buffer into a QVariant. NULL becomes an
// invalid QVariant, which isNull() relies on.
QVariant Statement::Impl::readColumn(int i, const unsigned char* buf) const {
  const ColumnInfo& c = ps->columns()[i];
  const Slot& slot = ps->columnSlots()[i];
  if (get<short>(buf + slot.nullOffset) != 0) return {};
  const unsigned char* p = buf + slot.offset;

  auto exact = [&](std::int64_t raw, bool small) -> QVariant {
    // Finer than an amount: kept whole, or the row could not be found again by it.
    if (c.scale < -Money::Decimals) return QVariant::fromValue(Decimal::fromScaled(raw, -c.scale));
    // A numeric(9,3) holding 123456789 comes back as the amount 123456.789.
    if (c.scale < 0) return QVariant::fromValue(Money::fromScaled(raw, -c.scale));
    if (c.scale > 0) return QVariant(qlonglong(raw * pow10(c.scale)));
    // SMALLINT and INTEGER come back as int and BIGINT as qlonglong, even when the number is
    // small.
    return small ? QVariant(int(raw)) : QVariant(qlonglong(raw));
  };
  auto text = [&](const char* data, int size) -> QVariant {
    // Binary columns stay bytes; decoding them as text could alter them.
    if (c.charset == CsOctets) return QByteArray(data, size);
    return att.decodeText(data, size, c.charset);
  };

  switch (c.sqlType) {
    case SQL_TEXT: {
      QVariant v = text(reinterpret_cast<const char*>(p), int(c.length));
      if (v.typeId() == QMetaType::QString && bytesPerChar(c.charset) > 1) {
        // CHAR(n) in UTF8 comes padded to 4n bytes: keep n characters.
        QString s = v.toString();
        // "Aé" in a char(5) arrives as 20 bytes, 3 of text and 17 spaces, thus 19 characters.
        // Spaces are removed until 5 remain, which keeps the padding that belongs to the column.
        const int wanted = c.charLength();
        qsizetype chars = 0;
        for (QChar ch : s)
          if (!ch.isLowSurrogate()) ++chars;
        while (chars > wanted && s.endsWith(QLatin1Char(' '))) {
          s.chop(1);
          --chars;
        }
        v = s;
      }
      return v;
    }
    case SQL_VARYING:
      return text(reinterpret_cast<const char*>(p + 2), get<unsigned short>(p));
    case SQL_SHORT: return exact(get<short>(p), true);
    case SQL_LONG: return exact(get<int>(p), true);
    case SQL_INT64: return exact(get<std::int64_t>(p), false);
    case SQL_FLOAT: return double(get<float>(p));
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
      const double d = get<double>(p);
      // Infinities and NaN have no amount to stand for them and come back as plain doubles.
      if (c.scale < 0 && std::isfinite(d)) return QVariant::fromValue(Money::fromDouble(d).round(qMin(-c.scale, Money::Decimals)));
      return d;
    }
    case SQL_TYPE_DATE:
      return QVariant::fromValue(DateTime::fromDayNumber(std::int64_t(get<ISC_DATE>(p)) - IscDateShift));
    case SQL_TYPE_TIME:
      return QVariant::fromValue(DateTime::fromTicks(std::int64_t(get<ISC_TIME>(p))));
    case SQL_TIMESTAMP: {
      const auto ts = get<ISC_TIMESTAMP>(p);
      return QVariant::fromValue(DateTime::fromTicks((std::int64_t(ts.timestamp_date) - IscDateShift) * DateTime::TicksPerDay +
                                                     std::int64_t(ts.timestamp_time)));
    }
    case SQL_BOOLEAN: return get<FB_BOOLEAN>(p) != FB_FALSE;
    case SQL_BLOB: {
      const QByteArray bytes = readBlob(get<ISC_QUAD>(p));
      if (c.subType == 1) return text(bytes.constData(), int(bytes.size()));
      return bytes;
    }
    case SQL_NULL: return {};
    default:
      throw Error(QStringLiteral("Colonne « %1 » : type Firebird %2 non pris en charge.").arg(c.alias).arg(c.sqlType));
  }
}

// Replaces row with the contents of outBuf. Blob columns are fetched from the server here, not
// when value() is called.
void Statement::Impl::decodeRow() {
  const auto* buf = reinterpret_cast<const unsigned char*>(outBuf.data());
  const int n = int(ps->columns().size());
  row.resize(n);
  for (int i = 0; i < n; ++i) row[i] = readColumn(i, buf);
}

// Runs the statement: a select opens its cursor (kept for next() when
// keepCursor, else its first row is read and the cursor closed); anything
// else executes, its output (EXECUTE PROCEDURE, RETURNING) becoming one row.
void Statement::Impl::run(bool keepCursor) {
  closeCursor();
  hasRow = false;
  row.clear();
  Firebird::ITransaction* tra = transaction();
  // The session's rights, before the engine sees a write.
  if (GardeEcritureCourante()) {
    try {
      // Placed before bindInput, which can already write blobs. On refusal the transaction is
      // given the message and the error goes on to the caller.
      VerifierEcriture(att, ps->sql());
    } catch (const Error& e) {
      tr.refuser(e.message());
      throw;
    }
  }
  bindInput();
  // A cached statement can hold the tables a DDL statement changes.
  if (ps->isDdl()) att.clearStatementCache();
  att.countStatement();
  if (g_timer.load(std::memory_order_relaxed)) debutNs = maintenantNs();
  // The extra words leave a buffer to point at even when the statement returns nothing.
  outBuf.assign(ps->outputLength() / 8 + 2, 0);
  void* in = inBuf.data();
  void* out = outBuf.data();
  Firebird::IMessageMetadata* outMeta = ps->columns().isEmpty() ? nullptr : ps->outputMetadata();

  if (ps->isSelect()) {
    call([&](Status& st) { rs = ps->handle()->openCursor(st.get(), tra, inMeta, in, outMeta, 0); });
    open = true;
    // The timing goes on: a statement started by open() is reported when its cursor closes, so the
    // time spent between the calls to next() is included.
    if (keepCursor) return;
    const bool got = call([&](Status& st) { return rs->fetchNext(st.get(), out) == Firebird::IStatus::RESULT_OK; });
    // The row is already in outBuf, so the cursor can close first; the blobs it refers to need
    // just the transaction.
    closeCursor();
    if (got) {
      decodeRow();
      hasRow = true;
    }
    return;
  }
  call([&](Status& st) { ps->handle()->execute(st.get(), tra, inMeta, in, outMeta, outMeta ? out : nullptr); });
  if (outMeta) {
    decodeRow();
    // The row is decoded but not yet current: value() gives it after the first next(), as with a
    // cursor.
    if (keepCursor) pendingRow = true;
    else hasRow = true;
  }
  if (keepCursor) open = true;
  else finChrono();
}

// Prepares at once, so an SQL error shows here and not at the first run. The parameters start as
// invalid values, and one that is never set is sent as NULL.
Statement::Statement(Transaction& tr, const QString& sql) : d(std::make_unique<Impl>(tr)) {
  if (!tr.isActive()) throw Error(QStringLiteral("Aucune transaction active."));
  d->ps = d->att.prepare(tr, sql);
  d->params = QVariantList(d->ps->params().size());
}

Statement::~Statement() = default;

int Statement::paramCount() const {
  return int(d->ps->params().size());
}

QStringList Statement::paramNames() const {
  return d->ps->paramNames();
}

const QList<ColumnInfo>& Statement::paramInfo() const {
  return d->ps->params();
}

void Statement::setParam(int index, const QVariant& value) {
  if (index < 0 || index >= d->params.size())
    throw Error(QStringLiteral("Paramètre %1 inexistant : la requête en a %2.").arg(index + 1).arg(d->params.size()));
  d->params[index] = value;
}

// The stored names are upper-cased, so " :id " is trimmed, raised to ":ID" and compared as "ID".
// The loop does not stop at the first match, because a name used twice has two places to fill.
void Statement::setParam(const QString& name, const QVariant& value) {
  QString wanted = name.trimmed().toUpper();
  if (wanted.startsWith(QLatin1Char(':'))) wanted.remove(0, 1);
  const QStringList& names = d->ps->paramNames();
  bool found = false;
  for (int i = 0; i < names.size(); ++i)
    if (!names[i].isEmpty() && names[i] == wanted) {
      d->params[i] = value;
      found = true;
    }
  if (!found) throw Error(QStringLiteral("Paramètre inconnu : « %1 »").arg(name));
}

// Sets the values to NULL but keeps their number, which must match the statement's "?".
void Statement::clearParams() {
  for (QVariant& v : d->params) v = QVariant();
}

qint64 Statement::execute() {
  d->run(false);
  if (d->ps->isSelect()) {
    rowsAffected_ = d->hasRow ? 1 : 0;
  } else if (d->ps->countsRows()) {
    // Asked right after the run, since the prepared handle reports on its latest execution.
    rowsAffected_ = qint64(call([&](Status& st) { return d->ps->handle()->getAffectedRecords(st.get()); }));
  } else {
    rowsAffected_ = -1;
  }
  return rowsAffected_;
}

void Statement::open() {
  d->run(true);
  rowsAffected_ = -1;
}

// Moves to the next row and decodes it. Reaching the end does not close the cursor: isOpen() stays
// true until close(), a new run or the destructor.
bool Statement::next() {
  if (!d->open) throw Error(QStringLiteral("La requête n'est pas ouverte."));
  if (!d->rs) {
    // The first call hands over the single row and the second returns false, because pendingRow is
    // consumed.
    d->hasRow = d->pendingRow;
    d->pendingRow = false;
    return d->hasRow;
  }
  // After the end, further calls answer from the flag and do not fetch again.
  if (d->eof) return false;
  void* out = d->outBuf.data();
  const bool got = call([&](Status& st) { return d->rs->fetchNext(st.get(), out) == Firebird::IStatus::RESULT_OK; });
  if (!got) {
    d->eof = true;
    d->hasRow = false;
    d->row.clear();
    return false;
  }
  d->decodeRow();
  d->hasRow = true;
  return true;
}

void Statement::close() {
  d->closeCursor();
  d->hasRow = false;
  d->row.clear();
}

bool Statement::isOpen() const {
  return d->open;
}

const QList<ColumnInfo>& Statement::columns() const {
  return d->ps->columns();
}

int Statement::columnCount() const {
  return int(d->ps->columns().size());
}

int Statement::columnIndex(const QString& alias) const {
  const QList<ColumnInfo>& cols = d->ps->columns();
  for (int i = 0; i < cols.size(); ++i)
    if (cols[i].alias.compare(alias, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// A column out of range raises even when there is no row; a valid column without a current row
// gives an invalid QVariant.
QVariant Statement::value(int column) const {
  if (column < 0 || column >= columnCount())
    throw Error(QStringLiteral("Colonne %1 inexistante : la requête en a %2.").arg(column + 1).arg(columnCount()));
  if (!d->hasRow) return {};
  return d->row.value(column);
}

QVariant Statement::value(const QString& alias) const {
  const int i = columnIndex(alias);
  if (i < 0) throw Error(QStringLiteral("Colonne inconnue : « %1 »").arg(alias));
  return value(i);
}

// Also true when there is no current row, so it cannot tell a NULL from a missing row.
bool Statement::isNull(int column) const {
  return !value(column).isValid();
}

bool Statement::isSelect() const {
  return d->ps->isSelect();
}

// No row and a NULL in the first column both give an invalid QVariant. Fewer values than "?" leave
// the rest NULL, while one too many raises in setParam.
QVariant selectValue(Transaction& tr, const QString& sql, const QVariantList& params) {
  Statement s(tr, sql);
  for (int i = 0; i < params.size(); ++i) s.setParam(i, params[i]);
  s.execute();
  return s.columnCount() > 0 ? s.value(0) : QVariant();
}

qint64 executeSql(Transaction& tr, const QString& sql, const QVariantList& params) {
  Statement s(tr, sql);
  for (int i = 0; i < params.size(); ++i) s.setParam(i, params[i]);
  return s.execute();
}
