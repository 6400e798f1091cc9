#pragma once
// The guard of the free selects a user types ("Etats › Requête", the
// individuals' text export): a text that could write or move a generator is
// refused before it runs; the read-only transaction it then runs in refuses
// the rest.
//
//   Transaction tr(att, Isolation::ReadOnly);
//   const QString refus = RefusRequeteLecture(sql, RoutinesQuiEcrivent(tr));
//   if (!refus.isEmpty()) throw Error(refus);
#include <QtCore/QString>
#include <QtCore/QStringList>

class Transaction;
// The words of an SQL text, upper-cased, outside its strings and comments;
// a quoted identifier gives its name as written, "NEXT VALUE FOR" its
// three words.
QStringList MotsSql(const QString& sql);
// The names of what a select could call and that can write or move a
// generator: the procedures and functions whose source has GEN_ID, NEXT
// VALUE FOR, INSERT, UPDATE, DELETE, MERGE, EXECUTE (a statement, another
// procedure run that way) or AUTONOMOUS, that have no source (external),
// or that call such a name; the views and the tables of computed columns
// that do; the packages holding any of them.
QStringList RoutinesQuiEcrivent(Transaction& tr);
// Why "Etats › Requête" refuses a text before it runs, empty when it may
// run: a generator moved (GEN_ID, NEXT VALUE FOR), EXECUTE (a block, a
// procedure, a statement), a writing word, or a name of `interdits`. The
// read-only transaction the text then runs in refuses the rest.
QString RefusRequeteLecture(const QString& sql, const QStringList& interdits);
