#include "platform/db/attachment.h"
#include "platform/base/win1252.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/fb_internal.h"
#include "platform/db/prepared_statement.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

using namespace FbInternal;

namespace {

// Beyond this many cached statements the unused ones are dropped: a caller
// building its SQL with literal values would otherwise keep a server
// statement for every text it ever ran.
constexpr int MaxCachedStatements = 500;

bool isLegacyCharset(const QString& cs) {
  return cs == QLatin1String("NONE") || cs == QLatin1String("WIN1252");
}

// A plain file path (embedded engine), as opposed to "host:path",
// "host/port:path" or an inet:// address. "C:\…" is a local Windows path.
bool isLocalPath(const QString& db) {
  const int colon = db.indexOf(QLatin1Char(':'));
  if (colon < 0) return true;
  return colon == 1 && db[0].isLetter();
}

struct DisposeBuilder {
  Firebird::IXpbBuilder* b;
  ~DisposeBuilder() { b->dispose(); }
};

Firebird::IAttachment* connect(const ConnectionOptions& o, const QString& charset, bool create,
                               const QString& dbCharset) {
  return call([&](Status& st) {
    Firebird::IXpbBuilder* dpb = FirebirdEnv::master()->getUtilInterface()->getXpbBuilder(
        st.get(), Firebird::IXpbBuilder::DPB, nullptr, 0);
    DisposeBuilder guard{dpb};
    if (!o.user.isEmpty()) dpb->insertString(st.get(), isc_dpb_user_name, o.user.toUtf8().constData());
    if (!o.password.isEmpty()) dpb->insertString(st.get(), isc_dpb_password, o.password.toUtf8().constData());
    if (!o.role.isEmpty()) dpb->insertString(st.get(), isc_dpb_sql_role_name, o.role.toUtf8().constData());
    dpb->insertInt(st.get(), isc_dpb_sql_dialect, o.dialect);
    dpb->insertString(st.get(), isc_dpb_lc_ctype, charset.toLatin1().constData());
    if (o.forcedWrites) dpb->insertInt(st.get(), isc_dpb_force_write, *o.forcedWrites ? 1 : 0);
    // The embedded engine serves this process alone: its transactions clean
    // the old record versions they meet, rather than waking a background
    // collector at every transaction start and commit (a reader's passage
    // is one short transaction). A server keeps its own configuration.
    if (isLocalPath(o.database)) dpb->insertString(st.get(), isc_dpb_config, "GCPolicy = cooperative");
    if (create) {
      dpb->insertInt(st.get(), isc_dpb_page_size, 8192);
      dpb->insertInt(st.get(), isc_dpb_set_db_sql_dialect, o.dialect);
      dpb->insertString(st.get(), isc_dpb_set_db_charset, dbCharset.toLatin1().constData());
    }
    Firebird::IProvider* provider = FirebirdEnv::master()->getDispatcher();
    struct Release {
      Firebird::IProvider* p;
      ~Release() { p->release(); }
    } release{provider};
    const QByteArray path = QFile::encodeName(o.database);
    const unsigned len = dpb->getBufferLength(st.get());
    const unsigned char* buf = dpb->getBuffer(st.get());
    return create ? provider->createDatabase(st.get(), path.constData(), len, buf)
                  : provider->attachDatabase(st.get(), path.constData(), len, buf);
  });
}

}  // namespace

std::unique_ptr<Attachment> Attachment::attach(const ConnectionOptions& options) {
  std::unique_ptr<Attachment> a(new Attachment);
  a->options_ = options;
  a->open(false, QString());
  return a;
}

std::unique_ptr<Attachment> Attachment::create(const ConnectionOptions& options, const QString& defaultCharset) {
  if (isLocalPath(options.database) && QFileInfo::exists(options.database))
    throw DbError(QStringLiteral("La base de données « %1 » existe déjà.").arg(options.database), 0, QString(), 0,
                  DbError::Kind::Other);
  std::unique_ptr<Attachment> a(new Attachment);
  a->options_ = options;
  a->open(true, defaultCharset);
  // The engine makes the file rw-rw----: a school's database (its pupils,
  // their bank details) is its owner's alone, as its backups are. Nothing
  // needs a group: a server's databases are made by its administrator.
  if (isLocalPath(options.database) &&
      !QFile::setPermissions(options.database, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
    a->dropDatabase();
    throw DbError(QStringLiteral("La base de données « %1 » n'a pas pu être réservée à son propriétaire.").arg(options.database),
                  0, QString(), 0, DbError::Kind::Other);
  }
  return a;
}

void Attachment::open(bool createNew, const QString& defaultCharset) {
  const QString wanted = options_.charset.trimmed().toUpper();
  const QString dbCharset = defaultCharset.trimmed().isEmpty() ? QStringLiteral("UTF8") : defaultCharset.trimmed().toUpper();
  if (createNew) charset_ = !wanted.isEmpty() ? wanted : isLegacyCharset(dbCharset) ? QStringLiteral("WIN1252") : QStringLiteral("UTF8");
  else charset_ = wanted.isEmpty() ? QStringLiteral("UTF8") : wanted;
  att_ = connect(options_, charset_, createNew, dbCharset);
  try {
    databaseCharset_ = readDatabaseCharset();
    if (wanted.isEmpty() && isLegacyCharset(databaseCharset_) && charset_ != QLatin1String("WIN1252")) {
      // A database of the family's Windows programs: its text is Windows-1252.
      detach();
      charset_ = QStringLiteral("WIN1252");
      att_ = connect(options_, charset_, false, QString());
    }
  } catch (...) {
    if (att_) {
      clearStatementCache();
      quietly([&](Status& st) { att_->detach(st.get()); att_ = nullptr; });
      if (att_) att_->release();
      att_ = nullptr;
    }
    throw;
  }
}

QString Attachment::readDatabaseCharset() {
  Transaction tr(*this, Isolation::ReadOnly);
  const QString cs = selectValue(tr, QStringLiteral("select rdb$character_set_name from rdb$database")).toString();
  tr.commit();
  // A database created without a default character set has none recorded.
  return cs.trimmed().isEmpty() ? QStringLiteral("NONE") : cs.trimmed().toUpper();
}

Attachment::~Attachment() {
  cache_.clear();
  OublierColonnes(*this);
  if (!att_) return;
  quietly([&](Status& st) { att_->detach(st.get()); att_ = nullptr; });
  // Refused (transactions still open): letting go of the handle ends the
  // attachment and rolls them back.
  if (att_) att_->release();
  att_ = nullptr;
}

void Attachment::detach() {
  if (!att_) return;
  clearStatementCache();
  // On success Firebird releases the handle itself.
  call([&](Status& st) { att_->detach(st.get()); });
  att_ = nullptr;
}

void Attachment::dropDatabase() {
  if (!att_) throw Error(QStringLiteral("La base de données n'est pas connectée."));
  clearStatementCache();
  call([&](Status& st) { att_->dropDatabase(st.get()); });
  att_ = nullptr;
}

bool Attachment::isConnected() const {
  return att_ != nullptr;
}

std::shared_ptr<PreparedStatement> Attachment::prepare(Transaction& tr, const QString& sql) {
  if (!att_) throw Error(QStringLiteral("La base de données n'est pas connectée."));
  const auto it = cache_.constFind(sql);
  if (it != cache_.cend()) {
    // Held by a Statement (a nested query of the same text): its cursor and
    // buffers are taken, so this one gets a statement of its own.
    if (it.value().use_count() == 1) return it.value();
    return std::make_shared<PreparedStatement>(tr, sql);
  }
  auto ps = std::make_shared<PreparedStatement>(tr, sql);
  // DDL runs once; keeping it would only hold metadata locks.
  if (ps->isDdl()) return ps;
  if (cache_.size() >= MaxCachedStatements) {
    for (auto i = cache_.begin(); i != cache_.end();) {
      if (i.value().use_count() == 1) i = cache_.erase(i);
      else ++i;
    }
  }
  cache_.insert(sql, ps);
  return ps;
}

void Attachment::clearStatementCache() {
  cache_.clear();
  // The schema may have changed: the tables' columns known go too.
  OublierColonnes(*this);
}

QByteArray Attachment::encodeText(const QString& s) const {
  return isWin1252() ? Win1252::encode(s) : s.toUtf8();
}

QByteArray Attachment::encodeTextChecked(const QString& s) const {
  if (isWin1252() && !Win1252::canEncode(s)) {
    QString bad;
    for (QChar c : s)
      if (!Win1252::canEncode(QStringView(&c, 1))) {
        bad = c;
        break;
      }
    throw Error(QStringLiteral("Le caractère « %1 » ne peut pas être enregistré dans cette base de données "
                               "(jeu de caractères WIN1252) : « %2 »")
                    .arg(bad, s.left(80)));
  }
  return encodeText(s);
}

QString Attachment::decodeText(const char* data, int size, int columnCharset) const {
  const QByteArrayView bytes(data, size);
  if (columnCharset == CsOctets) return QString::fromLatin1(bytes);
  if (isWin1252()) return Win1252::decode(bytes);
  // On a UTF8 connection every column arrives in UTF8 but those of charset
  // NONE, which hold whatever bytes their writer used.
  switch (columnCharset) {
    case CsUtf8:
    case 3:  // UNICODE_FSS
      return QString::fromUtf8(bytes);
    case CsWin1252:
      return Win1252::decode(bytes);
    default:
      return Win1252::decodeUtf8OrWin1252(bytes);
  }
}
