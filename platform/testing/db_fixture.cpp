/*
 * Gives a database test a copy of its own to change freely, with an attachment open on it from
 * SetUp to TearDown. SetUp copies the file named by sourceDatabase, then attaches to the copy;
 * attachAgain opens further attachments on that same file. Statements and readings go through exec
 * and scalar, each in its own committed transaction with the write guard lifted meanwhile.
 */
#include "platform/testing/db_fixture.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/garde_ecriture.h"
#include "platform/db/statement.h"
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

namespace TestDb {
QString templatePath() {
  const QByteArray env = qgetenv("VARNOKE_TEMPLATE_DB");
  if (!env.isEmpty()) return QString::fromLocal8Bit(env);
  return QStringLiteral(VARNOKE_TEMPLATE_DB_DEFAULT);
}

QString schoolPath() {
  const QByteArray env = qgetenv("VARNOKE_SCHOOL_DB");
  if (!env.isEmpty()) return QString::fromLocal8Bit(env);
  return QStringLiteral(VARNOKE_BINARY_DIR_DEFAULT "/testdata/ecole.fdb");
}

QString copyTemplate(const QString& folder, const QString& fileName) {
  return copyDatabase(templatePath(), folder, fileName);
}

QString copyDatabase(const QString& source, const QString& folder, const QString& fileName) {
  const QString target = folder + QLatin1Char('/') + fileName;
  // QFile::copy refuses to overwrite, so a file left under this name would make the copy fail.
  QFile::remove(target);
  if (!QFile::copy(source, target))
    throw std::runtime_error(("cannot copy database " + source + " to " + target).toStdString());
  // The copy takes the source's permissions with it: a read-only source would give a database the
  // test cannot write.
  QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
  return target;
}

ConnectionOptions optionsFor(const QString& path) {
  ConnectionOptions o;
  o.database = path;
  o.user = QStringLiteral("SYSDBA");
  return o;
}
}  // namespace TestDb

void DbTest::SetUp() {
  ASSERT_TRUE(tmp.isValid());
  dbPath = TestDb::copyDatabase(sourceDatabase(), tmp.path());
  db = Attachment::attach(TestDb::optionsFor(dbPath));
}

void DbTest::TearDown() {
  // Null when SetUp stopped before attaching, for TearDown still runs then.
  if (db) db->detach();
  db.reset();
}

std::unique_ptr<Attachment> DbTest::attachAgain() const {
  return Attachment::attach(TestDb::optionsFor(dbPath));
}

namespace {
// The test's own preparation and readings are no user's action: the
// session's write guard (platform/db/garde_ecriture.h) is not asked.
struct SansGardeEcriture {
  // Read by the member initialiser, so before the constructor's body removes the guard; the
  // destructor puts this one back.
  GardeEcriture* garde = GardeEcritureCourante();
  SansGardeEcriture() { InstallerGardeEcriture(nullptr); }
  ~SansGardeEcriture() { InstallerGardeEcriture(garde); }
};
}  // namespace

void DbTest::exec(const QString& sql, const QVariantList& params) {
  // Declared before the transaction, hence destroyed after it: the guard stays lifted through the
  // commit, or the rollback when the statement throws.
  const SansGardeEcriture preparation;
  Transaction tr(*db);
  executeSql(tr, sql, params);
  tr.commit();
  // A table changed here is read anew by the program's attachments too, as
  // if the database had been so when they were opened.
  static const QRegularExpression ddl(QStringLiteral("^\\s*(alter|create|drop|recreate)\\s"),
                                      QRegularExpression::CaseInsensitiveOption);
  if (ddl.match(sql).hasMatch()) OublierColonnesDeTout();
}

void DbTest::execSchema(const QString& ddl, Attachment& programme) {
  exec(ddl);
  programme.clearStatementCache();
}

QVariant DbTest::scalar(const QString& sql, const QVariantList& params) {
  const SansGardeEcriture lecture;
  Transaction tr(*db, Isolation::ReadCommitted);
  QVariant v = selectValue(tr, sql, params);
  tr.commit();
  return v;
}
