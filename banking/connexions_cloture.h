#pragma once
// The other programs attached to the database, as the closing dialogs name
// them before they refuse to start: one line per attachment, "host -
// program - user", read from MON$ATTACHMENTS.
#include <QtCore/QString>
#include <QtCore/QStringList>

class TVarnokeCSv2Ini;

// Empty when no more than `autorisees` other attachments exist (this
// program's own connections); otherwise one line per attachment of another
// process, or the count alone when all of them belong to this one. Raises
// when the database cannot be reached.
QStringList ListerAutresConnexions(const TVarnokeCSv2Ini& ini, int autorisees);
// The lines of the attachments of processes other than this one.
QStringList DecrireAutresConnexions(const QString& connectionString, const QString& user, const QString& password);
