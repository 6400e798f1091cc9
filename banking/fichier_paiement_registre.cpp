/*
 * Records a written payment file inside the caller's transaction: it draws an ID, inserts the
 * register row under it, then stamps that ID on the receipts sent. Nothing is committed here, so
 * the caller can still roll back the row and the marks together.
 */
#include "banking/fichier_paiement_registre.h"

#include <QtCore/QStringList>

#include "platform/base/texte_utf8.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

int EnregistrerFichierPaiement(Transaction &tr, const TFichierPaiementRegistre &f) {
  int id = 0;
  {
    // A Firebird generator works outside transactions: two users cannot draw the same ID, and a
    // rollback leaves a gap in the numbering.
    Statement g(tr, S("select gen_id(FICHIER_PAIEMENT, 1) from rdb$database"));
    g.open();
    g.next();
    id = g.value(0).toInt();
    g.close();
  }
  Statement r(tr, S("insert into FICHIER_PAIEMENT (ID, DATE_FICHIER, "
                    "TYPE_DISQUETTE, FORMAT, SEQUENCE, NUMERO, MSGID, "
                    "CHEMIN, NB, TOTAL, ETABLISSEMENT) values (?, ?, ?, ?, ?, "
                    "?, ?, ?, ?, ?, ?)"));
  r.setParam(0, id);
  r.setParam(1, QVariant::fromValue(f.Date));
  r.setParam(2, int(f.Type));
  r.setParam(3, f.Format);
  r.setParam(4, f.Sequence);
  r.setParam(5, f.Numero);
  r.setParam(6, f.MsgId);
  r.setParam(7, f.Chemin.left(500));
  r.setParam(8, f.Nombre);
  r.setParam(9, QVariant::fromValue(f.Total));
  r.setParam(10, f.Etablissement);
  r.execute();
  // Firebird limits the length of an IN list, hence the slices: 1200 receipts give updates of 500,
  // 500 and 200, and an empty list gives none.
  for (qsizetype debut = 0; debut < f.Mouvements.size(); debut += 500) {
    QStringList ids;
    for (int m : f.Mouvements.mid(debut, 500)) ids << QString::number(m);
    Statement u(tr, S("update FINANCES set FICHIER_PAIEMENT = ? where ID in (") + ids.join(QLatin1Char(',')) + S(")"));
    u.setParam(0, id);
    u.execute();
  }
  return id;
}
