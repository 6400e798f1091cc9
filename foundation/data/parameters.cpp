/*
 * Keeps program settings in the PARAMETERS table by building SQL text around a section, name and
 * computer, and running it through one dataset that the constructor binds to the global
 * connection. Texts are spliced in through QuotedStr and column names through columnSQL. The
 * lower-case ensuring routines do the creating and let errors out; their public namesakes log the
 * error instead, which lets a getter carry on to its read. Setters use the raising routines inside
 * a write transaction, so that creating a row and writing its value succeed or fail together. The
 * free functions at the end hold the program's single instance and build the texts used by the
 * parameters window.
 */
#include "foundation/data/parameters.h"
#include "foundation/common/workstation.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/program_state.h"
#include "platform/base/sql_quote.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <exception>

namespace {
// Both inserts append six values in this order, ensureRow as a values list and ensureRowFromModel
// as a select, so a change to the columns must be made in both. The trailing space separates
// either continuation.
const QString kInsertColumns = QStringLiteral("insert into PARAMETERS(\"SECTION\",NAME,COMPUTER,DESIGNATION,\"TYPE\",CONTENT) ");

// Callers name columns the way the table spells them, quoted or not; the
// name is checked before it is spliced and quoted so that SECTION and TYPE
// read the same as any other column.
QString columnSQL(const QString& column) {
  QString name = column.trimmed();
  // The size test keeps a lone quote, which both starts and ends with itself, from being taken for
  // a quoted name; it goes on to the identifier check instead.
  if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"')) name = name.mid(1, name.size() - 2);
  // A quoted identifier is case-sensitive in SQL, hence the upper case: type and "TYPE" both come
  // out as "TYPE".
  return u'"' + CheckSqlIdentifier(name).toUpper() + u'"';
}

// Turns null by itself when the object is destroyed, by the reset below or by its owner, so
// EnsureParameters then builds a new one instead of returning a dangling pointer.
QPointer<TParameters> g_parameters;

// The program's store is bound to the connection of its time: a new start
// (each test case) makes a new one on the connection it then has.
const bool reinitialisation = [] {
  // The pointer is read when the reset runs, not when it is registered; deleting null does
  // nothing, so a reset before first use is harmless.
  RegisterProgramStateReset([] { delete g_parameters.data(); });
  return true;
}();
}  // namespace

TParameters::TParameters(QObject* owner) : QObject(owner), ds_(std::make_unique<TZylClientDataSet>()) {
  BindToGlobalServer(*ds_);
}

TParameters::~TParameters() = default;

QString TParameters::GetGlobalstring() { return QStringLiteral("<GLOBAL>"); }
QString TParameters::GetModelstring() { return QStringLiteral("<MODEL>"); }

QString TParameters::where(const QString& section, const QString& name, const QString& computer) const {
  // Starts with a space so that it can follow a table name or a quoted value directly. All three
  // texts are compared as given, so "<GLOBAL>" matches only rows stored under that very text.
  return QStringLiteral(" where SECTION=") + QuotedStr(section) + QStringLiteral(" and name=") + QuotedStr(name) +
         QStringLiteral(" and computer=") + QuotedStr(computer);
}

int TParameters::countRows(const QString& section, const QString& name, const QString& computer) {
  // Can exceed one, since a row may be stored twice; callers only compare the result with zero.
  return ds_->GetSQLInteger(QStringLiteral("select count(*) as N from PARAMETERS") + where(section, name, computer));
}

QString TParameters::GetColumnValue(const QString& section, const QString& name, const QString& computer,
                                    const QString& column) {
  return ds_->GetSQLString(QStringLiteral("select ") + columnSQL(column) + QStringLiteral(" from PARAMETERS") +
                           where(section, name, computer));
}

void TParameters::SetColumnValue(const QString& section, const QString& name, const QString& computer,
                                 const QString& column, const QString& value) {
  // With no matching row the update changes nothing and raises nothing, which is why the setters
  // ensure the row before coming here.
  ds_->ExecSQL(QStringLiteral("update PARAMETERS set ") + columnSQL(column) + u'=' + QuotedStr(value) +
               where(section, name, computer));
}

bool TParameters::RowExists(const QString& section, const QString& name, const QString& computer) {
  try {
    return countRows(section, name, computer) > 0;
  } catch (const std::exception&) {
    // False therefore also covers a lost or absent connection. ensureRow calls countRows directly
    // so that such an error is not mistaken for a missing row.
    return false;
  }
}

bool TParameters::ExistsForComputer(const QString& section, const QString& name) {
  return RowExists(section, name, GetNomOrdinateur());
}

void TParameters::ensureRow(const QString& section, const QString& name, const QString& computer,
                            const QString& designation) {
  // An existing row is left entirely alone: a different designation passed for it is not stored.
  if (countRows(section, name, computer) != 0) return;
  const QString shown = designation.isEmpty() ? name : designation;
  ds_->ExecSQL(kInsertColumns + QStringLiteral("values(") + QuotedStr(section) + u',' + QuotedStr(name) + u',' +
               QuotedStr(computer) + u',' + QuotedStr(shown) + QStringLiteral(",'unknown','')"));
}

void TParameters::ensureRowFromModel(const QString& section, const QString& name, const QString& computer,
                                     const QString& designation) {
  // Without this branch, creating a global row would also create a template and copy it, and a
  // template would be copied onto itself.
  if (computer == GetGlobalstring() || computer == GetModelstring()) {
    ensureRow(section, name, computer, designation);
    return;
  }
  // The template and the workstation's copy of it are made together or not at all.
  ds_->InWriteTransaction([&] {
    // Comes before the test on the workstation's row, so a missing template is made even when the
    // workstation already has its row. The designation serves only a new template; the copy takes
    // whatever designation, type and content the template holds.
    ensureRow(section, name, GetModelstring(), designation);
    if (countRows(section, name, computer) != 0) return;
    // One copy even where the template row was stored twice.
    ds_->ExecSQL(kInsertColumns + QStringLiteral("select SECTION,NAME,") + QuotedStr(computer) +
                 QStringLiteral(",DESIGNATION,\"TYPE\",CONTENT from PARAMETERS") +
                 where(section, name, GetModelstring()) + QStringLiteral(" rows 1"));
  });
}

void TParameters::EnsureRow(const QString& section, const QString& name, const QString& computer,
                            const QString& designation) {
  try {
    ensureRow(section, name, computer, designation);
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Paramètre %1/%2 (%3) non créé").arg(section, name, computer), e);
  }
}

void TParameters::EnsureRowFromModel(const QString& section, const QString& name, const QString& computer,
                                     const QString& designation) {
  try {
    ensureRowFromModel(section, name, computer, designation);
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Paramètre %1/%2 (%3) non créé").arg(section, name, computer), e);
  }
}

QString TParameters::GetLocalValue(const QString& section, const QString& name, bool create) {
  // Taken once, so that the row created and the row read carry the same computer name.
  const QString computer = GetNomOrdinateur();
  if (create) EnsureRowFromModel(section, name, computer, QString());
  return GetColumnValue(section, name, computer, QStringLiteral("CONTENT"));
}

QString TParameters::GetGlobalValue(const QString& section, const QString& name, bool create) {
  // Uses the plain creation: a global row needs no template, and none is made.
  if (create) EnsureRow(section, name, GetGlobalstring(), QString());
  return GetColumnValue(section, name, GetGlobalstring(), QStringLiteral("CONTENT"));
}

QString TParameters::GetModelValue(const QString& section, const QString& name, bool create) {
  if (create) EnsureRow(section, name, GetModelstring(), QString());
  return GetColumnValue(section, name, GetModelstring(), QStringLiteral("CONTENT"));
}

void TParameters::SetLocalValue(const QString& section, const QString& name, const QString& value,
                                const QString& designation) {
  const QString computer = GetNomOrdinateur();
  // ensureRowFromModel and CopyModelValues open write transactions too, so these calls nest.
  // Creation and update stand or fall together because an inner call joins the outer transaction;
  // an inner commit of its own would break that.
  ds_->InWriteTransaction([&] {
    // The raising version is needed here: if a failed creation were only logged, the update below
    // would match no row and the value would be lost without an error.
    ensureRowFromModel(section, name, computer, designation);
    SetColumnValue(section, name, computer, QStringLiteral("CONTENT"), value);
  });
}

void TParameters::SetGlobalValue(const QString& section, const QString& name, const QString& value,
                                 const QString& designation) {
  ds_->InWriteTransaction([&] {
    ensureRowFromModel(section, name, GetGlobalstring(), designation);
    SetColumnValue(section, name, GetGlobalstring(), QStringLiteral("CONTENT"), value);
  });
}

void TParameters::CopyModelValues(const DataSet& rows) {
  const Field& section = rows.FieldByName(QStringLiteral("SECTION"));
  const Field& name = rows.FieldByName(QStringLiteral("NAME"));
  const Field& designation = rows.FieldByName(QStringLiteral("DESIGNATION"));
  // Every row takes its template value, or none does: a failure halfway
  // leaves the workstation's values as they were.
  ds_->InWriteTransaction([&] {
    for (int row = 0; row < rows.RecordCount(); ++row) {
      const QString s = rows.ValueAt(row, section).toString();
      const QString n = rows.ValueAt(row, name).toString();
      // Must precede the read, so that a parameter without a template gets an empty one and the
      // workstation then takes an empty value. The empty designation names that template after the
      // parameter, not after the row shown.
      ensureRow(s, n, GetModelstring(), QString());
      const QString model = GetColumnValue(s, n, GetModelstring(), QStringLiteral("CONTENT"));
      SetLocalValue(s, n, model, rows.ValueAt(row, designation).toString());
    }
  });
}

QString ParametersComputer(int kind) {
  switch (kind) {
    case 1: return TParameters::GetModelstring();
    case 2: return TParameters::GetGlobalstring();
    case 3: return GetNomOrdinateur();
    default: return {};
  }
}

QString ParametersSelectSQL(const QStringList& conditions) {
  QString sql = QStringLiteral("select SECTION,NAME,COMPUTER,DESIGNATION,\"TYPE\",CONTENT from PARAMETERS ");
  // Conditions are joined as they stand, so callers quote their own values and put parentheses
  // around a condition containing "or". For example A=1 and B=2 give "where A=1 and B=2"; an
  // "order by" can be appended to the result.
  if (!conditions.isEmpty()) sql += QStringLiteral("where ") + conditions.join(QStringLiteral(" and "));
  return sql;
}

QString ParametersHidePassFilter() { return QStringLiteral(" upper(name)<>") + QuotedStr(u"PASS"); }

TParameters* GetParameters() { return g_parameters.data(); }

TParameters& EnsureParameters() {
  (void)reinitialisation;
  // The application, as parent, deletes the instance at its own end. Created before any
  // application exists, it has no parent and lives until a program state reset.
  if (!g_parameters) g_parameters = new TParameters(QCoreApplication::instance());
  return *g_parameters;
}
