/*
 * Brings a Firebird database to the schema its numbered scripts describe, or makes one from
 * nothing. upgradeDatabase reads the version kept in INFOSBASE, retains the scripts with a higher
 * number and, for each, runs applyScript, an optional step and setVersion, before grantAll and
 * fillDefaultRows. createDatabase makes the file, sends it down that same path and can add photo,
 * report and letter databases beside it. Those go through createFromFolder, which records no
 * version, so upgradeLettersDatabase and upgradePhotosDatabase look at the columns themselves.
 * Scripts reach the engine cut by splitWithLines, one committed statement at a time.
 */
#include "platform/db/schema_runner.h"
#include "platform/base/message_exception.h"
#include "platform/base/sql_quote.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/db_error.h"
#include "platform/db/garde_ecriture.h"
#include "platform/db/requete_lecture.h"
#include "platform/db/schema_defaults.h"
#include "platform/db/sql_text.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QHash>
#include <algorithm>
#include <QtCore/QtGlobal>

namespace {

struct ScriptStatement {
  QString text;
  int line = 1;  // where the statement starts in the script
};

// Walks the script once and cuts at the current terminator, which is dropped from the text. SET
// TERM is obeyed here and never returned: after "SET TERM ^ ;" the semicolons of a procedure body
// no longer cut, until "SET TERM ; ^" brings them back.
QList<ScriptStatement> splitWithLines(const QString& script) {
  static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                          QRegularExpression::CaseInsensitiveOption);
  QList<ScriptStatement> out;
  QString terminator = QStringLiteral(";");
  int countedTo = 0;
  int line = 1;

  auto take = [&](int from, int to) {
    // Leading comments are dropped, so the line reported is that of the SQL itself. A piece made
    // only of blanks and comments, such as the end of a file, reaches `to` and gives nothing.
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
    // A terminator inside a string or a comment must not cut the statement, so such a stretch is
    // jumped whole. An unchanged position means none starts here.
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
  // The last statement may lack its terminator.
  take(start, n);
  return out;
}

// Commands of isql that scripts written for it carry and the server does not know.
bool isIsqlCommand(const QString& text) {
  // COMMIT can be dropped because applyScript commits after each statement. Only the listed SET
  // forms match: SET GENERATOR, for one, still goes to the server. The dot also matches line
  // breaks, so a command spread over several lines is recognised.
  static const QRegularExpression re(
      QStringLiteral("^(COMMIT(\\s+WORK)?|SET\\s+(SQL\\s+DIALECT|AUTODDL|NAMES|ECHO|BAIL|WARNINGS|LIST|HEADING|STATS|PLAN|COUNT|TIME)\\b.*)$"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  return re.match(text).hasMatch();
}

// First column of each row, trimmed because the engine's catalogue pads its names with blanks;
// untrimmed, they would be wrong once quoted or compared.
QStringList names(Transaction& tr, const QString& sql) {
  QStringList out;
  Statement s(tr, sql);
  s.open();
  while (s.next()) out << s.value(0).toString().trimmed();
  return out;
}

}  // namespace

// Same cut without the line numbers. The isql commands other than SET TERM are still in the list;
// applyScript is what leaves them out.
QStringList splitSqlScript(const QString& script) {
  QStringList out;
  for (const ScriptStatement& s : splitWithLines(script)) out << s.text;
  return out;
}

namespace Schema {

// Lists only the files directly in the folder: the scripts of the photo, report and letter
// databases sit in its subfolders and must not run on the main one. A name without a valid number
// counts as -1 and comes first.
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

// Each statement has its own transaction, so a failure stops the script but leaves the earlier
// statements committed. The exception carries the script, the line and the start of the statement.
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
    // Only the first line of the statement is quoted, so a long procedure does not drown the
    // engine's answer.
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
      // Caught ahead of Error and rebuilt with its codes and kind, so that callers can still tell
      // which database error it was once the position is added.
      throw DbError(where + e.message(), e.sqlCode(), e.sqlState(), e.gdsCode(), e.kind());
    } catch (const Error& e) {
      throw Error(where + e.message());
    }
  }
}

namespace {
// An account in a statement: a plain name as it is (the engine upper-cases
// it, as it does the name given at attach), any other delimited.
QString accountSql(const QString& name) {
  // A name starting with a digit cannot stand undelimited in SQL, so it is quoted even if it is
  // otherwise plain. Delimiting a plain lower-case name would keep its case and designate another
  // account.
  return IsSqlIdentifier(name) && !name.front().isDigit() ? name : QuotedIdentifier(name);
}

// What a privilege row of rdb$user_privileges is on, in a REVOKE; empty for
// what this program never grants (roles, DDL rights, domains…).
QString revokedObject(int objectType, const QString& name, const QString& field) {
  const QString n = QuotedIdentifier(name);
  switch (objectType) {
    // A right held on one column must be revoked on that column: with the word "update" in front,
    // this gives `revoke update ("COL") on "T"`.
    case 0: return field.isEmpty() ? QStringLiteral("on ") + n : QStringLiteral("(%1) on %2").arg(QuotedIdentifier(field), n);
    case 5: return QStringLiteral("on procedure ") + n;
    case 7: return QStringLiteral("on exception ") + n;
    case 14: return QStringLiteral("on generator ") + n;
    case 15: return QStringLiteral("on function ") + n;
    case 18: return QStringLiteral("on package ") + n;
    default: return QString();
  }
}

// Letters as rdb$user_privileges stores them. An unknown one gives an empty string, which makes
// grantAll pass over the row.
QString privilegeWord(const QString& letter) {
  static const QHash<QString, QString> words{{QStringLiteral("S"), QStringLiteral("select")},
                                             {QStringLiteral("I"), QStringLiteral("insert")},
                                             {QStringLiteral("U"), QStringLiteral("update")},
                                             {QStringLiteral("D"), QStringLiteral("delete")},
                                             {QStringLiteral("R"), QStringLiteral("references")},
                                             {QStringLiteral("X"), QStringLiteral("execute")},
                                             {QStringLiteral("G"), QStringLiteral("usage")}};
  return words.value(letter);
}
}  // namespace

// Reads the objects and the rights already held, builds the list of revokes and grants, then runs
// it in one transaction. The program's account gets full use of tables, generators, routines and
// exceptions; the reading account gets select on the tables and execute on the routines that do
// not write. It can be run again on a database already granted.
void grantAll(Attachment& att, const Accounts& accounts) {
  // A step of the schema's, whoever is logged in (also run alone on the
  // databases beside, grantAllOn).
  const EcritureHorsEnregistrement schema(MotifHorsEnregistrement::Schema);
  if (accounts.program.trimmed().isEmpty() || accounts.reader.trimmed().isEmpty())
    throw Error(QStringLiteral("Comptes de la base non renseignés : droits non accordés."));
  // Compared without case because the engine upper-cases plain names: "Lecture" and "LECTURE" are
  // one account, which would receive the program's write rights.
  if (accounts.program.compare(accounts.reader, Qt::CaseInsensitive) == 0)
    throw Error(QStringLiteral("Le compte de lecture « %1 » ne peut pas être celui du programme.").arg(accounts.reader));
  Transaction tr(att);
  const QString program = accountSql(accounts.program);
  const QString reader = accountSql(accounts.reader);
  const QStringList relations = names(tr, QStringLiteral("select rdb$relation_name from rdb$relations "
                                                         "where coalesce(rdb$system_flag, 0) = 0 order by 1"));
  const QStringList generators = names(tr, QStringLiteral("select rdb$generator_name from rdb$generators "
                                                          "where coalesce(rdb$system_flag, 0) = 0 order by 1"));
  // Only standalone routines are listed: the engine grants rights on a package as a whole, not on
  // a routine inside it.
  const QStringList procedures = names(tr, QStringLiteral("select rdb$procedure_name from rdb$procedures "
                                                          "where coalesce(rdb$system_flag, 0) = 0 "
                                                          "and rdb$package_name is null order by 1"));
  const QStringList functions = names(tr, QStringLiteral("select rdb$function_name from rdb$functions "
                                                         "where coalesce(rdb$system_flag, 0) = 0 "
                                                         "and coalesce(rdb$legacy_flag, 0) = 0 "
                                                         "and rdb$package_name is null order by 1"));
  const QStringList exceptions = names(tr, QStringLiteral("select rdb$exception_name from rdb$exceptions "
                                                          "where coalesce(rdb$system_flag, 0) = 0 order by 1"));
  // What can write or move a generator, directly or through what it calls.
  const QStringList writing = RoutinesQuiEcrivent(tr);
  // The same test decides which execute rights are kept and which are granted, so a routine that
  // has started to write loses its old right and is not given it again.
  auto reads = [&](const QString& routine) { return !writing.contains(routine, Qt::CaseInsensitive); };

  QStringList statements;
  // PUBLIC holds nothing on the database's own objects (every account would
  // hold it, the reading one too); the reading account nothing beyond what
  // it is given below (a routine that writes now, a right given by hand).
  {
    // User type 8 is a user, PUBLIC included. Rights on system objects are left out by name, as
    // the engine sets those itself. A null column name means the right covers the whole object.
    Statement held(tr, QStringLiteral(
        "select trim(p.rdb$user), trim(p.rdb$grantor), trim(p.rdb$privilege), trim(p.rdb$relation_name), "
        "p.rdb$object_type, trim(p.rdb$field_name) from rdb$user_privileges p "
        "where p.rdb$user_type = 8 and (p.rdb$user = 'PUBLIC' or p.rdb$user = ?) "
        "and not exists (select 1 from rdb$relations r where r.rdb$relation_name = p.rdb$relation_name "
        "  and coalesce(r.rdb$system_flag, 0) <> 0) "
        "and not exists (select 1 from rdb$generators g where g.rdb$generator_name = p.rdb$relation_name "
        "  and coalesce(g.rdb$system_flag, 0) <> 0) "
        "and not exists (select 1 from rdb$procedures s where s.rdb$procedure_name = p.rdb$relation_name "
        "  and coalesce(s.rdb$system_flag, 0) <> 0) "
        "and not exists (select 1 from rdb$functions f where f.rdb$function_name = p.rdb$relation_name "
        "  and coalesce(f.rdb$system_flag, 0) <> 0) "
        "order by 1, 4, 3"));
    // The catalogue holds plain account names in upper case; the name as typed could match no row,
    // and old rights would stay.
    held.setParam(0, accounts.reader.toUpper());
    held.open();
    while (held.next()) {
      const QString user = held.value(0).toString();
      const QString privilege = held.value(2).toString();
      const QString object = held.value(3).toString();
      const int type = held.value(4).toInt();
      const bool isReader = user != QLatin1String("PUBLIC");
      if (isReader) {
        // Kept are select on a whole table and execute on a routine that only reads. Select on a
        // single column is revoked, the grant on the whole table below covering it. PUBLIC never
        // gets this far, so nothing of its own is kept.
        const bool kept = (type == 0 && privilege == QLatin1String("S") && held.isNull(5)) ||
                          ((type == 5 || type == 15) && privilege == QLatin1String("X") && reads(object));
        if (kept) continue;
      }
      const QString what = revokedObject(type, object, held.isNull(5) ? QString() : held.value(5).toString());
      const QString word = privilegeWord(privilege);
      if (what.isEmpty() || word.isEmpty()) continue;  // left for the reading account's check
      // A revoke takes away only what the named grantor gave, and without "granted by" that is the
      // current user. The same right given by two accounts is two rows here, hence two revokes.
      statements << QStringLiteral("revoke %1 %2 from %3 granted by %4")
                        .arg(word, what, isReader ? QStringLiteral("user ") + reader : QStringLiteral("public"),
                             accountSql(held.value(1).toString()));
    }
  }
  // rdb$relations lists the views along with the tables, so both get these rights.
  for (const QString& t : relations) {
    statements << QStringLiteral("grant all on %1 to user %2").arg(QuotedIdentifier(t), program);
    statements << QStringLiteral("grant select on %1 to user %2").arg(QuotedIdentifier(t), reader);
  }
  for (const QString& g : generators)
    statements << QStringLiteral("grant usage on generator %1 to user %2").arg(QuotedIdentifier(g), program);
  // Procedures too: the account runs them under its own name.
  for (const QString& p : procedures) {
    statements << QStringLiteral("grant execute on procedure %1 to user %2").arg(QuotedIdentifier(p), program);
    if (reads(p)) statements << QStringLiteral("grant execute on procedure %1 to user %2").arg(QuotedIdentifier(p), reader);
  }
  // Functions as well: the triggers and the computed columns call them
  // under the account's name.
  for (const QString& f : functions) {
    statements << QStringLiteral("grant execute on function %1 to user %2").arg(QuotedIdentifier(f), program);
    if (reads(f)) statements << QStringLiteral("grant execute on function %1 to user %2").arg(QuotedIdentifier(f), reader);
  }
  // Exceptions as well: a trigger raises them under the account's name.
  for (const QString& e : exceptions)
    statements << QStringLiteral("grant usage on exception %1 to user %2").arg(QuotedIdentifier(e), program);
  // The order of the list matters: the revokes were added first, so none can undo a grant made in
  // the same run.
  for (const QString& sql : statements) executeSql(tr, sql);
  tr.commit();
}

// Each database is attached, granted and detached on its own; a failure is noted with its path and
// the next one is still tried. An empty result means no attempt failed.
QStringList grantAllOn(const ConnectionOptions& owner, const QStringList& databases, const Accounts& accounts) {
  QStringList failures;
  for (const QString& database : databases) {
    // A path without a colon is looked for on this machine and passed over in silence when absent.
    // One with a colon is tried in any case, and its absence ends up among the failures.
    if (!database.contains(QLatin1Char(':')) && !QFileInfo::exists(database)) continue;
    ConnectionOptions o = owner;
    o.database = database;
    try {
      std::unique_ptr<Attachment> att = Attachment::attach(o);
      grantAll(*att, accounts);
      att->detach();
    } catch (const std::exception& e) {
      failures << database + QStringLiteral(" : ") + MessageException(e);
    }
  }
  return failures;
}

// Only the file name counts, not its folder: "07_tables.sql" gives 7 and "100_notes.sql" gives
// 100. A digit after the underscore, as in "07_v2.sql", makes the name invalid and gives -1, which
// upgradeDatabase refuses.
int scriptNumber(const QString& fileNameOrPath) {
  // Two or three digits: "100_…" follows "99_…", and the names of the
  // two-digit scripts every database already has keep their number.
  static const QRegularExpression re(QStringLiteral("^(\\d{2,3})_[^0-9]*\\.sql$"), QRegularExpression::CaseInsensitiveOption);
  const auto m = re.match(QFileInfo(fileNameOrPath).fileName());
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Gives 0 when there is no script, since -1 never exceeds the starting value.
int latestVersion() {
  int latest = 0;
  for (const QString& path : builtinScripts()) latest = std::max(latest, scriptNumber(path));
  return latest;
}

// Without INFOSBASE the version is 0, which makes all numbered scripts from 1 up due. An empty
// table or a null VERSION also reads as 0, and the presence of LOCK then raises it to 2. Names are
// given in upper case, as the catalogue stores them.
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
// Counts the other connections, leaving out this one and the engine's own. The monitoring tables
// keep the picture of their first read for the length of a transaction, so each count opens a new
// one.
qint64 otherAttachments(Attachment& att) {
  Transaction tr(att, Isolation::ReadCommitted);
  const qint64 n = selectValue(tr, QStringLiteral("select count(*) from mon$attachments "
                                                  "where mon$attachment_id <> current_connection "
                                                  "and coalesce(mon$system_flag, 0) = 0"))
                       .toLongLong();
  tr.commit();
  return n;
}

// The insert serves a database whose INFOSBASE is still empty, seen by the update touching no row.
// The table itself must exist by then, so the first script run on a new database has to create it.
void setVersion(Attachment& att, int version) {
  Transaction tr(att);
  if (executeSql(tr, QStringLiteral("update INFOSBASE set VERSION = ?, DATEMAJ = current_timestamp"), {version}) == 0)
    executeSql(tr, QStringLiteral("insert into INFOSBASE (VERSION, DATEMAJ, CORROMPUE, IB5) values (?, current_timestamp, 0, 1)"),
               {version});
  tr.commit();
}
}  // namespace

// Runs what is missing and returns the version reached. At version 5 with scripts 04 to 07, 06 and
// 07 are due; if 07 fails, the database stays at 6 and the next call starts again with 07. With
// nothing due, only fillDefaultRows runs.
int upgradeDatabase(Attachment& att, const UpgradeOptions& options) {
  const EcritureHorsEnregistrement schema(MotifHorsEnregistrement::Schema);
  QStringList scripts = options.scripts.isEmpty() ? builtinScripts() : options.scripts;
  // The version only moves forward if the scripts run in increasing order, so a list given by the
  // caller is sorted too.
  std::stable_sort(scripts.begin(), scripts.end(),
                   [](const QString& a, const QString& b) { return scriptNumber(a) < scriptNumber(b); });
  int version = databaseVersion(att);
  QStringList due;
  for (const QString& path : scripts) {
    const int n = scriptNumber(path);
    // The names are checked before the first script runs, so a bad one stops the upgrade with
    // nothing changed.
    if (n < 0) throw Error(QStringLiteral("Script « %1 » mal nommé : deux ou trois chiffres puis « _ » attendus.").arg(path));
    if (n > version) due << path;
  }
  if (!due.isEmpty()) {
    const int target = scriptNumber(due.last());
    // Asked only when a script is due, and before the first change: other connections could hold
    // the tables the scripts alter.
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
      // The step tied to a script's number finds its tables already committed. It comes before
      // setVersion, so that if it fails the script still counts as not done.
      if (const auto step = options.steps.find(scriptNumber(path)); step != options.steps.end()) step->second(att);
      version = scriptNumber(path);
      setVersion(att, version);
    }
    // Once, after the last script, so that the objects all of them created are in the catalogue
    // when the rights are given.
    grantAll(att, options.accounts);
  }
  fillDefaultRows(att, options.today.isValid() ? options.today : QDate::currentDate());
  return version;
}

// Returns the attachment to the new main database, still open. The missing scripts are noticed
// before the file is made, so that refusal leaves nothing on disk.
std::unique_ptr<Attachment> createDatabase(const ConnectionOptions& options, const UpgradeOptions& upgrade) {
  if (builtinScripts().isEmpty() && upgrade.scripts.isEmpty())
    throw Error(QStringLiteral("Aucun script de création de la base n'est intégré au programme."));
  std::unique_ptr<Attachment> att = Attachment::create(options);
  try {
    upgradeDatabase(*att, upgrade);
  } catch (...) {
    // A half-made database would block the next attempt ("existe déjà").
    try {
      // A failure to drop is swallowed so that the `throw` below passes on the first exception,
      // the one that says why the creation failed.
      att->dropDatabase();
    } catch (...) {
    }
    throw;
  }
  // The pictures of a new local database live beside it.
  if (upgrade.photosBeside && !options.database.contains(QLatin1Char(':'))) {
    // Made with the same options but for the path, and closed at once. A file already there is
    // kept as it is. This runs after the try above, so a failure here reaches the caller without
    // dropping the main database.
    ConnectionOptions photos = options;
    photos.database = photosPathBeside(options.database);
    if (!QFileInfo::exists(photos.database)) createPhotosDatabase(photos, upgrade.accounts)->detach();
  }
  // So does the archive of its printed reports.
  if (upgrade.reportsBeside && !options.database.contains(QLatin1Char(':'))) {
    ConnectionOptions etats = options;
    etats.database = reportsPathBeside(options.database);
    if (!QFileInfo::exists(etats.database)) createReportsDatabase(etats, upgrade.accounts)->detach();
  }
  // And the archive of its letters.
  if (upgrade.lettersBeside && !options.database.contains(QLatin1Char(':'))) {
    ConnectionOptions courriers = options;
    courriers.database = lettersPathBeside(options.database);
    if (!QFileInfo::exists(courriers.database)) createLettersDatabase(courriers, upgrade.accounts)->detach();
  }
  return att;
}

// Same folder, fixed name: "/data/ecole.gdb" gives "/data/photos.gdb". A relative path is first
// resolved from the current directory.
QString photosPathBeside(const QString& databasePath) {
  return QFileInfo(databasePath).absolutePath() + QStringLiteral("/photos.gdb");
}

namespace {
// A database of its own made from the scripts of one resource folder, with
// its grants; a half-made file is dropped.
std::unique_ptr<Attachment> createFromFolder(const ConnectionOptions& options, const QString& folder,
                                             const Accounts& accounts) {
  const EcritureHorsEnregistrement schema(MotifHorsEnregistrement::Schema);
  std::unique_ptr<Attachment> att = Attachment::create(options);
  try {
    // Run in name order, without the sort by number of builtinScripts: the numbers in these
    // folders need the same count of digits, or "100_" would run before "20_".
    for (const QString& path : QDir(folder).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
      QFile f(folder + QLatin1Char('/') + path);
      if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Script « %1 » illisible : %2").arg(path, f.errorString()));
      applyScript(*att, QString::fromUtf8(f.readAll()), path);
    }
    grantAll(*att, accounts);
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

std::unique_ptr<Attachment> createPhotosDatabase(const ConnectionOptions& options, const Accounts& accounts) {
  return createFromFolder(options, QStringLiteral(":/schema/photos"), accounts);
}

std::unique_ptr<Attachment> createReportsDatabase(const ConnectionOptions& options, const Accounts& accounts) {
  return createFromFolder(options, QStringLiteral(":/schema/etats"), accounts);
}

std::unique_ptr<Attachment> createLettersDatabase(const ConnectionOptions& options, const Accounts& accounts) {
  return createFromFolder(options, QStringLiteral(":/schema/courriers"), accounts);
}

QString lettersPathBeside(const QString& databasePath) {
  return QFileInfo(databasePath).absolutePath() + QStringLiteral("/courriers.gdb");
}

// Widens the columns of an older letters database and returns whether MAIL holds at least 200
// characters. The outcome for PRENOM is only logged and does not change the result.
bool upgradeLettersDatabase(Attachment& att) {
  const EcritureHorsEnregistrement schema(MotifHorsEnregistrement::Schema);
  // Declared length in characters, 0 when the column does not exist. Each call opens its own
  // transaction, so a length read after an alter is the committed one.
  auto longueurColonne = [&](const char* colonne) {
    Transaction tr(att, Isolation::ReadCommitted);
    const QVariant v = selectValue(tr,
                                   QStringLiteral("select f.rdb$character_length from rdb$relation_fields r "
                                                  "join rdb$fields f on f.rdb$field_name = r.rdb$field_source "
                                                  "where r.rdb$relation_name = 'ARCHIVE_COURRIER' "
                                                  "and r.rdb$field_name = ?"),
                                   {QString::fromLatin1(colonne)});
    tr.commit();
    return v.isValid() && !v.isNull() ? v.toInt() : 0;
  };
  auto longueurMail = [&]() { return longueurColonne("MAIL"); };
  // The first name of an older file (50 characters) takes the 100 of
  // INDIVIDU.PRENOM, when the account may alter the table.
  if (const int prenom = longueurColonne("PRENOM"); prenom > 0 && prenom < 100) {
    try {
      Transaction tr(att);
      executeSql(tr, QStringLiteral("alter table ARCHIVE_COURRIER alter PRENOM type varchar(100)"));
      tr.commit();
      // Statements prepared earlier still describe the column with its old width.
      att.clearStatementCache();
    } catch (const std::exception& e) {
      qWarning("PRENOM de ARCHIVE_COURRIER non élargi : %s", e.what());
    }
  }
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
  // Read again from the catalogue, so the answer rests on the column as it now is.
  return longueurMail() >= 200;
}

QString reportsPathBeside(const QString& databasePath) {
  return QFileInfo(databasePath).absolutePath() + QStringLiteral("/Etats.gdb");
}

// No version is kept in this database, so each column is looked for before it is added, and the
// whole can run at each opening. The account must be able to grant rights, since grantAll runs
// even when nothing changed.
void upgradePhotosDatabase(Attachment& att, const Accounts& accounts) {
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
    // The real date of the older pictures is not known; they take the moment of the upgrade.
    run(QStringLiteral("update PHOTO set DATE_HEURE = current_timestamp where DATE_HEURE is null"));
  }
  if (!hasColumn("PARAMS", "STRECHPHOTO")) {
    run(QStringLiteral("alter table PARAMS add STRECHPHOTO integer"));
    run(QStringLiteral("update PARAMS set STRECHPHOTO = 0 where STRECHPHOTO is null"));
  }
  // rdb$database has exactly one row, so this inserts a single row, and only into an empty PARAMS.
  // It names STRECHPHOTO, so it must follow the step that adds that column.
  run(QStringLiteral("insert into PARAMS (MAX_WIDTH_PIXEL, STRECHPHOTO) select 200, 0 from rdb$database "
                     "where not exists (select 1 from PARAMS)"));
  grantAll(att, accounts);
  att.clearStatementCache();
}

}  // namespace Schema
