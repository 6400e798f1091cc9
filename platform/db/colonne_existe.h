#pragma once
// Whether a table has a column, as older databases lack some of them. The
// columns of a table are read from the catalogue once per attachment and
// kept for it: a second question on the same table costs no statement. The
// answers are forgotten when a DDL statement runs on the attachment (its
// clearStatementCache), when a schema upgrade ends on it, and when it ends;
// a column another attachment adds is seen after clearStatementCache().
// Names are compared without regard to case.
//
//   if (ColonneExiste(tr, QStringLiteral("INDIVIDU"), QStringLiteral("MAIL"))) ...
#include <QtCore/QString>

class Attachment;
class Transaction;

bool ColonneExiste(Transaction& tr, const QString& table, const QString& colonne);
// The same in a read-only transaction of its own, opened only when the
// table's columns are not known yet.
bool ColonneExiste(Attachment& att, const QString& table, const QString& colonne);

// Forgets what is known of the attachment's tables (Attachment calls it).
void OublierColonnes(const Attachment& att);
// Forgets them for every attachment: a test that changes the schema on its
// own attachment stands for a database that was so from the start.
void OublierColonnesDeTout();
