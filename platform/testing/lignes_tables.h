#pragma once
// Every row of some tables as text, to compare a database before and after a
// run: "TABLE|value|value|…", the rows of each table in ID order.
//
//   const QStringList avant = LignesTables(*db, {"INDIVIDU", "DIVISION"});
//   … a run that must write nothing …
//   EXPECT_EQ(LignesTables(*db, {"INDIVIDU", "DIVISION"}), avant);
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QStringList>
#include <initializer_list>

inline QStringList LignesTables(Attachment& att, std::initializer_list<const char*> tables) {
  QStringList lignes;
  for (const char* table : tables) {
    Transaction tr(att);
    Statement st(tr, QStringLiteral("select * from %1 order by ID").arg(QString::fromUtf8(table)));
    st.open();
    while (st.next()) {
      QStringList valeurs{QString::fromUtf8(table)};
      for (int i = 0; i < st.columnCount(); ++i) valeurs << st.value(i).toString();
      lignes << valeurs.join(QStringLiteral("|"));
    }
  }
  return lignes;
}
