#pragma once
// The rows a select returns, each as its values joined by "|", in the
// select's order: a test of a statement the program builds asserts what the
// statement reads rather than how it is written.
//
//   EXPECT_EQ(LignesRequete(*db, f.RequeteListe()), (QStringList{U("2|Dîner")}));
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

inline QStringList LignesRequete(Attachment& att, const QString& sql, const QVariantList& params = {}) {
  Transaction tr(att, Isolation::ReadOnly);
  Statement st(tr, sql);
  for (int i = 0; i < params.size(); ++i) st.setParam(i, params[i]);
  st.open();
  QStringList lignes;
  while (st.next()) {
    QStringList valeurs;
    for (int i = 0; i < st.columnCount(); ++i) valeurs << st.value(i).toString();
    lignes << valeurs.join(QStringLiteral("|"));
  }
  return lignes;
}
