#include "platform/db/schema_runner.h"
#include "platform/db/db_error.h"
#include "platform/db/sql_text.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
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

QString quoteIdentifier(QString name) {
  name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + name + QLatin1Char('"');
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
  return out;
}

void applyScript(Attachment& att, const QString& scriptText, const QString& scriptName) {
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
    grants << QStringLiteral("grant all on %1 to public").arg(quoteIdentifier(t));
  for (const QString& g : names(tr, QStringLiteral("select rdb$generator_name from rdb$generators "
                                                   "where coalesce(rdb$system_flag, 0) = 0 order by 1")))
    grants << QStringLiteral("grant usage on generator %1 to public").arg(quoteIdentifier(g));
  // Procedures too: a user connecting under his own name runs them.
  for (const QString& p : names(tr, QStringLiteral("select rdb$procedure_name from rdb$procedures "
                                                   "where coalesce(rdb$system_flag, 0) = 0 order by 1")))
    grants << QStringLiteral("grant execute on procedure %1 to public").arg(quoteIdentifier(p));
  for (const QString& g : grants) executeSql(tr, g);
  tr.commit();
}

std::unique_ptr<Attachment> createDatabase(const ConnectionOptions& options) {
  const QStringList scripts = builtinScripts();
  if (scripts.isEmpty()) throw Error(QStringLiteral("Aucun script de création de la base n'est intégré au programme."));
  std::unique_ptr<Attachment> att = Attachment::create(options);
  try {
    for (const QString& path : scripts) {
      QFile f(path);
      if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Script « %1 » illisible : %2").arg(path, f.errorString()));
      applyScript(*att, QString::fromUtf8(f.readAll()), QFileInfo(path).fileName());
    }
    grantAll(*att);
  } catch (...) {
    // A half-made database would block the next attempt ("existe déjà").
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

}  // namespace Schema
