#pragma once
// Statements prepared, never run, on the school's database: a report's
// statement is built from many pieces (its columns, its joins, the
// conditions of each selection page) and only the server tells whether the
// whole is one it accepts. Each failure is listed as the statement, a line
// break and the server's text; an empty list means all were prepared.
//
//   EXPECT_EQ(PreparerRequetes(*db, {sqlAvecDivisions, sqlSansDivisions}), QStringList());
//   EXPECT_EQ(PreparerRequetes({sql}), QStringList());   // on a copy of its own
#include "platform/base/errors.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/db_fixture.h"
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <exception>

inline QStringList PreparerRequetes(Attachment& att, const QStringList& requetes) {
  QStringList echecs;
  Transaction tr(att, Isolation::ReadOnly);
  for (const QString& sql : requetes) {
    try {
      Statement s(tr, sql);
    } catch (const Error& e) {
      echecs << sql + QLatin1Char('\n') + e.message();
    } catch (const std::exception& e) {
      echecs << sql + QLatin1Char('\n') + QString::fromLocal8Bit(e.what());
    }
  }
  tr.rollback();
  return echecs;
}

// The same on a copy of the school made for the call (the build's template
// itself is never attached: other tests copy it meanwhile).
inline QStringList PreparerRequetes(const QStringList& requetes) {
  QTemporaryDir dossier;
  auto att = Attachment::attach(TestDb::optionsFor(TestDb::copyDatabase(TestDb::schoolPath(), dossier.path())));
  return PreparerRequetes(*att, requetes);
}
