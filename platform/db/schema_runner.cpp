#include "platform/db/schema_runner.h"
#include "platform/base/sql_quote.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/db_error.h"
#include "platform/db/garde_ecriture.h"
#include "platform/db/schema_defaults.h"
#include "platform/db/sql_text.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <algorithm>
#include <algorithm>
#include <QtCore/QtGlobal>

namespace {

struct ScriptStatement {
  QString text;
  int line = 1;  // where the statement starts in the script
};

QList<ScriptStatement> splitWithLines(const QString& script) {
  static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                          QRegularExpression::CaseInsensitiveOption);
  QList<ScriptStatement> out;
  QString terminator = QStringLiteral(";");
  int countedTo = 0;
  int line = 1;

  auto take = [&](int from, int to) {
    const int begin = SqlText::skipBlanksAndComments(script, from);
    if (begin >= to) return;
    QString text = script.mid(begin, to - begin);
    while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
    if (text.isEmpty()) return;
    const auto m = setTerm.match(text);
    if (m.hasMatch()) {
      terminator = m.captured(1);
      return;
    }
    line += int(QStringView(script).mid(countedTo, begin - countedTo).count(QLatin1Char('\n')));
    countedTo = begin;
    out.append({text, line});
  };

  const int n = int(script.size());
  int start = 0;
  int i = 0;
  while (i < n) {
    const int skipped = SqlText::skipQuotedOrComment(script, i);
    if (skipped != i) {
      i = skipped;
      continue;
    }
    if (QStringView(script).mid(i).startsWith(terminator)) {
      const int length = int(terminator.size());  // take() may change it (SET TERM)
      take(start, i);
      i += length;
      start = i;
      continue;
    }
    ++i;
  }
  take(start, n);
  return out;
}

// Commands of isql that scripts written for it carry and the server does not know.
bool isIsqlCommand(const QString& text) {
  static const QRegularExpression re(
      QStringLiteral("^(COMMIT(\\s+WORK)?|SET\\s+(SQL\\s+DIALECT|AUTODDL|NAMES|ECHO|BAIL|WARNINGS|LIST|HEADING|STATS|PLAN|COUNT|TIME)\\b.*)$"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  return re.match(text).hasMatch();
}

QStringList names(Transaction& tr, const QString& sql) {
  QStringList out;
  Statement s(tr, sql);
  s.open();
  while (s.next()) out << s.value(0).toString().trimmed();
  return out;
}

}  // namespace

QStringList splitSqlScript(const QString& script) {
  QStringList out;
  for (const ScriptStatement& s : splitWithLines(script)) out << s.text;
  return out;
}

namespace Schema {

QStringList builtinScripts() {
  const QString folder = QStringLiteral(":/schema");
  QStringList out;
  for (const QString& name : QDir(folder).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
    out << folder + QLatin1Char('/') + name;
  // By number, not by name: "100_…" lists before "20_…" alphabetically.
  std::stable_sort(out.begin(), out.end(),
                   [](const QString& a, const QString& b) { return scriptNumber(a) < scriptNumber(b); });
  return out;
}

void applyScript(Attachment& att, const QString& scriptText, const QString& scriptName) {
  const EcritureHorsEnregistrement schema(MotifHorsEnregistrement::Schema);
  // DDL run inside a block is not seen as DDL: what the attachment knows of
  // the tables goes when the script ends, even stopped by a failure.
  struct Oubli {
    Attachment& att;
    ~Oubli() { att.clearStatementCache(); }
  } oubli{att};
  for (const ScriptStatement& s : splitWithLines(scriptText)) {
    if (isIsqlCommand(s.text)) continue;
    const QString where = QStringLiteral("Script « %1 », ligne %2, instruction « %3 » :\n")
                              .arg(scriptName)
                              .arg(s.line)
                              .arg(s.text.section(QLatin1Char('\n'), 0, 0).trimmed());
    try {
      // DDL is only usable by the next statement once committed.
      Transaction tr(att);
      Statement st(tr, s.text);
      st.execute();
      tr.commit();
    } catch (const DbError& e) {
      throw DbError(where + e.message(), e.sqlCode(), e.sqlState(), e.gdsCode(), e.kind());
    } catch (const Error& e) {
      throw Error(where + e.message());
    }
  }
}

void grantAll(Attachment& att) {
  Transaction tr(att);
  QStringList grants;
  for (const QString& t : names(tr, QStringLiteral("select rdb$relation_name from rdb$relations "
                                                   "where coalesce(rdb$system_flag, 0) = 0 order by 1")))
    grants << QStringLiteral("grant all on %1 to public").arg(QuotedIdentifier(t));
  for (const QString& g : names(tr, QStringLiteral("select rdb$generator_name from rdb$generators "
                                                   "where coalesce(rdb$system_flag, 0) = 0 order by 1")))
    grants << QStringLiteral("grant usage on generator %1 to public").arg(QuotedIdentifier(g));
  // Procedures too: a user connecting under his own name runs them.
  for (const QString& p : names(tr, QStringLiteral("select rdb$procedure_name from rdb$procedures "
                                                   "where coalesce(rdb$system_flag, 0) = 0 order by 1")))
    grants << QStringLiteral("grant execute on procedure %1 to public").arg(QuotedIdentifier(p));
  // Functions as well: the triggers call them under the user's name.
  for (const QString& f : names(tr, QStringLiteral("select rdb$function_name from rdb$functions "
                                                   "where coalesce(rdb$system_flag, 0) = 0 "
                                                   "and coalesce(rdb$legacy_flag, 0) = 0 and rdb$package_name is null order by 1")))
    grants << QStringLiteral("grant execute on function %1 to public").arg(QuotedIdentifier(f));
  for (const QString& g : grants) executeSql(tr, g);
  tr.commit();
}

int scriptNumber(const QString& fileNameOrPath) {
  // Two or three digits: "100_…" follows "99_…", and the names of the
  // two-digit scripts every database already has keep their number.
  static const QRegularExpression re(QStringLiteral("^(\\d{2,3})_[^0-9]*\\.sql$"), QRegularExpression::CaseInsensitiveOption);
  const auto m = re.match(QFileInfo(fileNameOrPath).fileName());
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

int latestVersion() {
  int latest = 0;
  for (const QString& path : builtinScripts()) latest = std::max(latest, scriptNumber(path));
  return latest;
}

int databaseVersion(Attachment& att) {
  Transaction tr(att, Isolation::ReadCommitted);
  auto hasTable = [&](const char* name) {
    return selectValue(tr, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = ?"),
                       {QString::fromLatin1(name)})
               .toLongLong() > 0;
  };
  int version = 0;
  if (hasTable("INFOSBASE")) {
    version = selectValue(tr, QStringLiteral("select max(VERSION) from INFOSBASE")).toInt();
    // Databases made before the version was kept have the first two scripts.
    if (version == 0 && hasTable("LOCK")) version = 2;
  }
  tr.commit();
  return version;
}

namespace {
qint64 otherAttachments(Attachment& att) {
  Transaction tr(att, Isolation::ReadCommitted);
  const qint64 n = selectValue(tr, QStringLiteral("select count(*) from mon$attachments "
                                                  "where mon$attachment_id <> current_connection "
                                                  "and coalesce(mon$system_flag, 0) = 0"))
                       .toLongLong();
  tr.commit();
  return n;
}

void setVersion(Attachment& att, int version) {
  Transaction tr(att);
  if (executeSql(tr, QStringLiteral("update INFOSBASE set VERSION = ?, DATEMAJ = current_timestamp"), {version}) == 0)
    executeSql(tr, QStringLiteral("insert into INFOSBASE (VERSION, DATEMAJ, CORROMPUE, IB5) values (?, current_timestamp, 0, 1)"),
               {version});
  tr.commit();
}
}  // namespace

int upgradeDatabase(Attachment& att, const UpgradeOptions& options) {
  const EcritureHorsEnregistrement schema(MotifHorsEnregistrement::Schema);
  QStringList scripts = options.scripts.isEmpty() ? builtinScripts() : options.scripts;
  std::stable_sort(scripts.begin(), scripts.end(),
                   [](const QString& a, const QString& b) { return scriptNumber(a) < scriptNumber(b); });
  int version = databaseVersion(att);
  QStringList due;
  for (const QString& path : scripts) {
    const int n = scriptNumber(path);
    if (n < 0) throw Error(QStringLiteral("Script « %1 » mal nommé : deux ou trois chiffres puis « _ » attendus.").arg(path));
    if (n > version) due << path;
  }
  if (!due.isEmpty()) {
    const int target = scriptNumber(due.last());
    if (otherAttachments(att) > 0)
      throw Error(QStringLiteral("La base de données doit être mise à jour (version %1 vers %2) : fermez VarnokeCS "
                                 "sur les autres postes puis relancez-le.")
                      .arg(version)
                      .arg(target));
    for (const QString& path : due) {
      QFile f(path);
      if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Script « %1 » illisible : %2").arg(path, f.errorString()));
      applyScript(att, QString::fromUtf8(f.readAll()), QFileInfo(path).fileName());
      version = scriptNumber(path);
      setVersion(att, version);
    }
    grantAll(att);
  }
  fillDefaultRows(att, options.today.isValid() ? options.today : QDate::currentDate());
  return version;
}

std::unique_ptr<Attachment> createDatabase(const ConnectionOptions& options, const UpgradeOptions& upgrade) {
  if (builtinScripts().isEmpty() && upgrade.scripts.isEmpty())
    throw Error(QStringLiteral("Aucun script de création de la base n'est intégré au programme."));
  std::unique_ptr<Attachment> att = Attachment::create(options);
  try {
    upgradeDatabase(*att, upgrade);
  } catch (...) {
    // A half-made database would block the next attempt ("existe déjà").
    try {
      att->dropDatabase();
    } catch (...) {
    }
    throw;
  }
  // The pictures of a new local database live beside it.
  if (upgrade.photosBeside && !options.database.contains(QLatin1Char(':'))) {
    ConnectionOptions photos = options;
    photos.database = photosPathBeside(options.database);
    if (!QFileInfo::exists(photos.database)) createPhotosDatabase(photos)->detach();
  }
  // So does the archive of its printed reports.
  if (upgrade.reportsBeside && !options.database.contains(QLatin1Char(':'))) {
    ConnectionOptions etats = options;
    etats.database = reportsPathBeside(options.database);
    if (!QFileInfo::exists(etats.database)) createReportsDatabase(etats)->detach();
  }
  // And the archive of its letters.
  if (upgrade.lettersBeside && !options.database.contains(QLatin1Char(':'))) {
    ConnectionOptions courriers = options;
    courriers.database = lettersPathBeside(options.database);
    if (!QFileInfo::exists(courriers.database)) createLettersDatabase(courriers)->detach();
  }
  return att;
}

QString photosPathBeside(const QString& databasePath) {
  return QFileInfo(databasePath).absolutePath() + QStringLiteral("/photos.gdb");
}

namespace {
// A database of its own made from the scripts of one resource folder, with
// its grants; a half-made file is dropped.
std::unique_ptr<Attachment> createFromFolder(const ConnectionOptions& options, const QString& folder) {
  const EcritureHorsEnregistrement schema(MotifHorsEnregistrement::Schema);
  std::unique_ptr<Attachment> att = Attachment::create(options);
  try {
    for (const QString& path : QDir(folder).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
      QFile f(folder + QLatin1Char('/') + path);
      if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Script « %1 » illisible : %2").arg(path, f.errorString()));
      applyScript(*att, QString::fromUtf8(f.readAll()), path);
    }
    grantAll(*att);
  } catch (...) {
    try {
      att->dropDatabase();
    } catch (const std::exception& e) {
      // The first failure is the one the caller needs; this one is told aside.
      qWarning("Base incomplète non supprimée : %s", e.what());
    }
    throw;
  }
  return att;
}
}  // namespace

std::unique_ptr<Attachment> createPhotosDatabase(const ConnectionOptions& options) {
  return createFromFolder(options, QStringLiteral(":/schema/photos"));
}

std::unique_ptr<Attachment> createReportsDatabase(const ConnectionOptions& options) {
  return createFromFolder(options, QStringLiteral(":/schema/etats"));
}

std::unique_ptr<Attachment> createLettersDatabase(const ConnectionOptions& options) {
  return createFromFolder(options, QStringLiteral(":/schema/courriers"));
}

QString lettersPathBeside(const QString& databasePath) {
  return QFileInfo(databasePath).absolutePath() + QStringLiteral("/courriers.gdb");
}

bool upgradeLettersDatabase(Attachment& att) {
  const EcritureHorsEnregistrement schema(MotifHorsEnregistrement::Schema);
  auto longueurMail = [&]() {
    Transaction tr(att, Isolation::ReadCommitted);
    const QVariant v = selectValue(tr, QStringLiteral("select f.rdb$character_length from rdb$relation_fields r "
                                                      "join rdb$fields f on f.rdb$field_name = r.rdb$field_source "
                                                      "where r.rdb$relation_name = 'ARCHIVE_COURRIER' "
                                                      "and r.rdb$field_name = 'MAIL'"));
    tr.commit();
    return v.isValid() && !v.isNull() ? v.toInt() : 0;
  };
  const int longueur = longueurMail();
  if (longueur == 0) return false;  // no MAIL: the older layout is used as it is
  if (longueur >= 200) return true;
  try {
    Transaction tr(att);
    executeSql(tr, QStringLiteral("alter table ARCHIVE_COURRIER alter MAIL type varchar(200)"));
    tr.commit();
    att.clearStatementCache();
  } catch (const std::exception& e) {
    // Only the owner may alter the table: the others cut the address at the
    // width the column has.
    qWarning("MAIL de ARCHIVE_COURRIER non élargi : %s", e.what());
    return false;
  }
  return longueurMail() >= 200;
}

QString reportsPathBeside(const QString& databasePath) {
  return QFileInfo(databasePath).absolutePath() + QStringLiteral("/Etats.gdb");
}

void upgradePhotosDatabase(Attachment& att) {
  const EcritureHorsEnregistrement schema(MotifHorsEnregistrement::Schema);
  auto hasColumn = [&](const char* table, const char* column) {
    return ColonneExiste(att, QString::fromLatin1(table), QString::fromLatin1(column));
  };
  // Each change is committed before the rows it needs are written.
  auto run = [&](const QString& sql) {
    Transaction tr(att);
    executeSql(tr, sql);
    tr.commit();
  };
  if (!hasColumn("PHOTO", "DATE_HEURE")) {
    run(QStringLiteral("alter table PHOTO add DATE_HEURE timestamp"));
    run(QStringLiteral("update PHOTO set DATE_HEURE = current_timestamp where DATE_HEURE is null"));
  }
  if (!hasColumn("PARAMS", "STRECHPHOTO")) {
    run(QStringLiteral("alter table PARAMS add STRECHPHOTO integer"));
    run(QStringLiteral("update PARAMS set STRECHPHOTO = 0 where STRECHPHOTO is null"));
  }
  run(QStringLiteral("insert into PARAMS (MAX_WIDTH_PIXEL, STRECHPHOTO) select 200, 0 from rdb$database "
                     "where not exists (select 1 from PARAMS)"));
  grantAll(att);
  att.clearStatementCache();
}

}  // namespace Schema
