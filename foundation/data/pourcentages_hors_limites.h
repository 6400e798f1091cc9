#pragma once
// The stored percentages outside 0 to 100 that the database's checks
// (db/schema/116_pourcentages_bornes.sql) left in place on an upgrade: each
// later write of such a row is refused until its percentage is corrected in
// its editor (a deleted pupil's quotients, kept in SUP_BOURSE_INDIV, stop
// his restore). The program lists them in its log after each upgrade.
//
//   JournaliserPourcentagesHorsLimites(attachment);   // nothing when none
#include <QtCore/QStringList>

class Attachment;

// The percentage columns of a table that the database checks (upper case;
// none for a table without).
QStringList ColonnesPourcentage(const QString& table);
// One line per row: "BOURSES_DEF.REDUCTION = 1000.00 (ID 23501, DOUBLON QUART)",
// by table, column and id; a column the database lacks is skipped.
QStringList PourcentagesHorsLimites(Attachment& att);
// Those lines in the application log under a heading saying what they mean;
// a failure to read them is logged, never raised.
void JournaliserPourcentagesHorsLimites(Attachment& att);
