#pragma once
// The rules behind the connection dialog ("Paramètres base"): how a
// connection string splits into server and database file, and the list of
// databases already used, kept in "dbnames.txt" in the program folder (one
// connection string per line, the most recently validated first).
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace ParamBase {
struct ServerAndFile {
  QString server;
  QString file;
};
// "srv:/base/data.fdb" -> "srv" and "/base/data.fdb". A ':' before the third
// character is a drive ("C:\base\data.gdb"): no server, the whole text is the file.
ServerAndFile SplitConnectionString(const QString& text);
// server + ":" + file; the file alone without a server (a leading ':' would
// make the text unusable).
QString JoinConnectionString(const QString& server, const QString& file);

inline const QString KnownDatabasesFileName = QStringLiteral("dbnames.txt");
// The lines of the folder's "dbnames.txt", empty lines left out; a missing
// file gives none.
QStringList LoadKnownDatabases(const QString& folder);
// Replaces the file; raises Error when it cannot be written.
void SaveKnownDatabases(const QString& folder, const QStringList& lines);
// The line first, any older identical line removed.
QStringList MoveToTop(QStringList lines, const QString& line);
}  // namespace ParamBase
