/*
 * Gives the selected rows of INDIVIDU a new RUM, computed by a function the caller supplies.
 * Executer checks the right and the main establishment's ICS, reads the rows, computes every
 * reference in memory, then writes the changed ones in a single transaction.
 */
#include "banking/sepa/rum_auto.h"
#include "app/session/droits_actions.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QList>
#include <utility>

QString TRUMAuto::Requete(const QString& jointures, const QString& condition, bool seulementVides) {
  // The condition may come with or without its leading "and", in either case; an empty one leaves
  // just "where 1=1".
  QString c = condition.trimmed();
  if (!c.isEmpty() && !c.startsWith(S("and "), Qt::CaseInsensitive)) c = S("and ") + c;
  // The selection's joins and conditions name the table INDIVIDU: the
  // server refuses them once the table has an alias.
  return S("select INDIVIDU.id, INDIVIDU.RUM from INDIVIDU ") + jointures + S(" where 1=1 ") + c +
         (seulementVides ? S(" and INDIVIDU.RUM is null ") : QString()) + S(" order by INDIVIDU.id");
}

int TRUMAuto::Executer(Attachment& db, const QString& jointures, const QString& condition, bool seulementVides,
                       const std::function<QString(int)>& reference, const std::function<void(int, int)>& progression) {
  ExigerDroitFonction(FonctionOutils);
  {
    Transaction tr(db, Isolation::ReadOnly);
    Statement st(tr, S("select e.ICS from etablissement e join PARAMETRES_GENERAUX p on p.MAIN_ETABLISSEMENT = e.id"));
    st.open();
    // No row, a null and a blank ICS all end as an empty string, which stops the run.
    const QString ics = st.next() && !st.isNull(0) ? st.value(0).toString().trimmed() : QString();
    st.close();
    tr.commit();
    if (ics.isEmpty()) throw Error(S("Vous devez renseigner l'ICS de l'établissement principal"));
  }
  // The rows are copied to memory and the transaction ended, so reference and progression are
  // called with no transaction of this method open.
  QList<std::pair<int, QString>> lignes;
  {
    Transaction tr(db, Isolation::ReadOnly);
    Statement st(tr, Requete(jointures, condition, seulementVides));
    st.open();
    while (st.next()) lignes << std::pair{st.value(0).toInt(), st.isNull(1) ? QString() : st.value(1).toString()};
    st.close();
    tr.commit();
  }
  // Every reference first: a clash stops the run before any write.
  QList<std::pair<int, QString>> nouvelles;
  int rang = 0;
  for (const auto& [id, rum] : lignes) {
    const QString r = reference(id);
    // Rows whose RUM is already right are not written or counted: if 3 of 10 differ, progression
    // is called 10 times and the result is 3.
    if (r != rum) nouvelles << std::pair{id, r};
    if (progression) progression(++rang, int(lignes.size()));
  }
  Transaction tr(db);
  {
    Statement st(tr, S("update INDIVIDU set RUM = ? where id = ?"));
    for (const auto& [id, r] : nouvelles) {
      st.setParam(0, r);
      st.setParam(1, id);
      st.execute();
    }
  }
  // Reached only after the last update, so an update that throws leaves the whole batch
  // uncommitted.
  tr.commit();
  return int(nouvelles.size());
}
