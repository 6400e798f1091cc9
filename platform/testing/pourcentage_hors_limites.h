#pragma once
// A percentage stored outside 0 to 100 before the database checked them, as
// an upgraded database may hold one: the column's check (db/schema/116) is
// dropped, the row written, and the same check put back, which leaves the
// row as it is (Firebird checks only the rows written after).
//
//   EcrirePourcentageHorsLimites(*db, "CHK_BOURSES_DEF_REDUCTION",
//                                "update BOURSES_DEF set REDUCTION = 1000 where ID = 23001");
#include "platform/db/attachment.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/garde_ecriture.h"
#include <QtCore/QString>
#include <stdexcept>

inline void EcrirePourcentageHorsLimites(Attachment& att, const char* contrainte, const QString& sql) {
  // The test's own preparation: the session's write guard is not asked.
  struct SansGarde {
    GardeEcriture* garde = GardeEcritureCourante();
    SansGarde() { InstallerGardeEcriture(nullptr); }
    ~SansGarde() { InstallerGardeEcriture(garde); }
  } const preparation;
  const QString nom = QString::fromLatin1(contrainte);
  QString table, source;
  {
    Transaction tr(att);
    Statement s(tr, QStringLiteral("select trim(rc.RDB$RELATION_NAME), t.RDB$TRIGGER_SOURCE from RDB$RELATION_CONSTRAINTS rc "
                                   "join RDB$CHECK_CONSTRAINTS cc on cc.RDB$CONSTRAINT_NAME = rc.RDB$CONSTRAINT_NAME "
                                   "join RDB$TRIGGERS t on t.RDB$TRIGGER_NAME = cc.RDB$TRIGGER_NAME "
                                   "where rc.RDB$CONSTRAINT_NAME = ?"));
    s.setParam(0, nom);
    s.open();
    if (!s.next()) throw std::runtime_error("no check " + nom.toStdString());
    table = s.value(0).toString();
    source = s.value(1).toString();
    s.close();
    executeSql(tr, QStringLiteral("alter table %1 drop constraint %2").arg(table, nom));
    tr.commit();
  }
  {
    Transaction tr(att);
    executeSql(tr, sql);
    tr.commit();
  }
  {
    Transaction tr(att);
    executeSql(tr, QStringLiteral("alter table %1 add constraint %2 %3").arg(table, nom, source));
    tr.commit();
  }
  att.clearStatementCache();
  OublierColonnesDeTout();
}
