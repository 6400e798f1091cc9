// The rows of the database that override or complete the workstation
// settings, read through the program's connection.
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/common/workstation.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_tools.h"
#include "platform/base/sql_quote.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

// Without a global connection nothing is loaded, and the settings keep the values they already
// have.
void TVarnokeCSv2Ini::LoadDatabaseSettings() {
  if (Attachment* connection = GetGlobalConnection()) LoadDatabaseSettings(*connection);
}

void TVarnokeCSv2Ini::LoadDatabaseSettings(Attachment& connection) {
  // Each step on its own: an older database lacks some of these tables.
  try {
    Transaction tr(connection, Isolation::ReadOnly);
    const QString select = QStringLiteral("select * from VRKV2INI where computer_name=");
    // The workstation's own row is tried first, and DEFAUT only when that row does not exist. The
    // two are not merged: with LOGLEVEL 9 in the workstation's row and 3 in DEFAUT, the result is
    // 9 and DEFAUT is not read.
    for (const QString& computer : {GetNomOrdinateur(), QStringLiteral("DEFAUT")}) {
      Statement st(tr, select + QuotedStr(computer));
      st.open();
      if (!st.next()) continue;
      // A null leaves the member as it was, so a row overrides only the columns it fills in.
      if (!st.isNull(st.columnIndex(QStringLiteral("LOGLEVEL")))) logLevel = st.value(QStringLiteral("LOGLEVEL")).toInt();
      if (!st.isNull(st.columnIndex(QStringLiteral("LOGINDATABASE"))))
        LogInDatabase = st.value(QStringLiteral("LOGINDATABASE")).toInt() == 1;
      break;
    }
  } catch (const Error&) {
  }

  try {
    Transaction tr(connection, Isolation::ReadOnly);
    const QVariant v = selectValue(tr, QStringLiteral("select designation from SERVICE where ID=5"));
    // The flag is only raised here: another designation or a failed query leaves its previous
    // value standing.
    if (v.toString().toUpper() == QLatin1String("PRESSING")) ModePressing = true;
  } catch (const Error&) {
  }

  try {
    Transaction tr(connection, Isolation::ReadOnly);
    Statement st(tr, QStringLiteral("select * from PARAM_APPLI"));
    st.open();
    if (st.next()) {
      // A negative index means this database lacks the column; the member is then left alone.
      if (const int c = st.columnIndex(QStringLiteral("NO_DELETE_IN_FORMS")); c >= 0) NoDeleteInForms = st.value(c).toInt() == 1;
      // ROZA3 = 1 gives look 1, another number gives 2.
      if (const int c = st.columnIndex(QStringLiteral("ROZA3")); c >= 0) LookVersion = st.value(c).toInt() == 1 ? 1 : 2;
    }
  } catch (const Error& e) {
    if (debug) AfficheMessage(e.message());
  }

  try {
    Transaction tr(connection, Isolation::ReadOnly);
    // The assignment runs after the query returns, so a missing table keeps the old value, while a
    // model other than 13 sets false.
    BadgeModele13 = selectValue(tr, QStringLiteral("select MODELE_BADGE from PARAM_BADGES")).toInt() == 13;
  } catch (const Error&) {
  }

  try {
    Transaction tr(connection, Isolation::ReadOnly);
    BJTicket = selectValue(tr, QStringLiteral("select valeur from PARAMS where section=") + QuotedStr(QStringLiteral("BJ")) +
                                   QStringLiteral(" and designation=") + QuotedStr(QStringLiteral("BJTicket")))
                   .toString() == QLatin1String("1");
  } catch (const Error&) {
  }
}
