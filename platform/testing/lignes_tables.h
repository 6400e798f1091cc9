#pragma once
// Every row of some tables as text, to compare a database before and after a
// run: "TABLE|value|value|…", the rows of each table in ID order (in the
// order of their columns for a table without ID, such as BADGE).
//
//   const QStringList avant = LignesTables(*db, {"INDIVIDU", "DIVISION"});
//   … a run that must write nothing …
//   EXPECT_EQ(LignesTables(*db, {"INDIVIDU", "DIVISION"}), avant);
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QStringList>
#include <algorithm>
#include <initializer_list>

inline QStringList LignesTables(Attachment& att, const QStringList& tables) {
  QStringList lignes;
  for (const QString& nomTable : tables) {
    const QByteArray nom = nomTable.toUtf8();
    const char* table = nom.constData();
    Transaction tr(att);
    bool avecId = false;
    {
      Statement id(tr, QStringLiteral("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = ? and "
                                      "trim(RDB$FIELD_NAME) = 'ID'"));
      id.setParam(0, QString::fromUtf8(table).toUpper());
      id.open();
      avecId = id.next() && id.value(0).toInt() > 0;
    }
    QString ordre = QStringLiteral("ID");
    if (!avecId) {
      Statement n(tr, QStringLiteral("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = ?"));
      n.setParam(0, QString::fromUtf8(table).toUpper());
      n.open();
      const int colonnes = n.next() ? n.value(0).toInt() : 1;
      QStringList positions;
      for (int i = 1; i <= std::max(colonnes, 1); ++i) positions << QString::number(i);
      ordre = positions.join(QStringLiteral(", "));
    }
    Statement st(tr, QStringLiteral("select * from %1 order by %2").arg(QString::fromUtf8(table), ordre));
    st.open();
    while (st.next()) {
      QStringList valeurs{QString::fromUtf8(table)};
      for (int i = 0; i < st.columnCount(); ++i) valeurs << st.value(i).toString();
      lignes << valeurs.join(QStringLiteral("|"));
    }
  }
  return lignes;
}

inline QStringList LignesTables(Attachment& att, std::initializer_list<const char*> tables) {
  QStringList noms;
  for (const char* table : tables) noms << QString::fromUtf8(table);
  return LignesTables(att, noms);
}

// The rows but those holding one of `gardees`: what a run that failed or
// was stopped keeps on purpose (a reference it made, committed at once for
// the other workstations), the rest compared with the rows before the run.
inline QStringList LignesSauf(QStringList lignes, const QStringList& gardees) {
  lignes.removeIf([&](const QString& ligne) {
    return std::any_of(gardees.begin(), gardees.end(), [&](const QString& g) { return ligne.contains(g); });
  });
  return lignes;
}
