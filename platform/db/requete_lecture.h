#pragma once
// The free selects a user types ("Etats › Requête", the individuals' text
// export) run on the reading account (Schema::readerAccount()), which holds
// SELECT and nothing else: the engine itself refuses a write, a generator
// moved (GEN_ID, NEXT VALUE FOR) or a routine that does either, whatever
// the text. Before that, the text guard refuses what it recognises with a
// message that names it, and the account is checked to be what it must
// (neither SYSDBA nor the owner, no right to write given to it or to
// PUBLIC): a database whose rights were not brought up to date is refused
// rather than trusted.
//
//   auto lecture = AttacherCompteLecture(programme.attachment().options());
//   Transaction tr(*lecture, Isolation::ReadOnly);
//   VerifierRequeteLecture(tr, sql);   // raises Error with the refusal
//   Statement st(tr, sql); …
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

class Attachment;
struct ConnectionOptions;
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
// Why the account of the transaction's attachment may not run a typed
// select, empty when it may: it is SYSDBA or the owner (or holds
// RDB$ADMIN), or it or PUBLIC holds on this database a right other than
// SELECT, REFERENCES and EXECUTE on a routine outside `interdits`.
QString RefusCompteLecture(Transaction& tr, const QStringList& interdits);
// Both refusals, the text's first; raises Error with the first found.
void VerifierRequeteLecture(Transaction& tr, const QString& sql);
// The reading account's attachment to the database of `programme` (the
// program's own options: same database, password and character set).
// A refusal of the engine (on a server, an account not created) raises
// Error saying what the administrator does.
std::unique_ptr<Attachment> AttacherCompteLecture(const ConnectionOptions& programme);
// The message of a reading account the engine refused, with its text.
QString MessageCompteLectureRefuse(const QString& base, const QString& detail);
// The message of a request the user typed (or loaded) that the engine
// refused: said in French, then the engine's answer (the line, the column,
// the name it does not know), which is what the user corrects.
QString MessageRequeteRefuseeParLaBase(const QString& reponseMoteur);
