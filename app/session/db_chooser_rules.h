#pragma once
// The rules of the database chooser, apart from its window: the texts it
// shows, the names it makes and whether a chosen file must first go to the
// server.
//
// Paths come in two kinds: drive paths written by Windows workstations
// ("D:\VarnokeCSv2\cloture\T1_2023\data.gdb") and Linux paths
// ("/srv/varnoke/cloture/T1_2023/data.gdb"); a connection string that
// names a server ("srv:D:\base\data.gdb") is neither a file of this
// workstation.
#include <QtCore/QString>
#include <functional>

namespace DbChooserRules {

// The description of a BASE_SAVED row: its comment, else for a closing
// (type 1) "Cloture T<quarter> <year>", else empty.
QString Description(const QString& comment, int baseSavedType, int trimestre, int an);

// "Cloture " + the name of the folder that holds the file.
QString ClosingLabel(const QString& path);

// The part of the path from "cloture" (any case) on, as it is written; empty
// when the path holds no "cloture".
QString FromClosingPart(const QString& path);

// The name a chosen file takes on the server: its part from "cloture" on
// with every separator made ".", else its file name.
QString CopyName(const QString& path);

// The configured connection string pointing at another file of the same
// folder: "data.gdb" (any case) is replaced by `relative`, written with the
// separators of the server's path ('/' after a Linux path, '\' after a
// drive path). When the string holds no "data.gdb" its file name is
// replaced, so that the result never points back at the live database.
QString Substitute(const QString& connectionString, const QString& relative);

// A path that names no server: a drive path or a Linux path.
bool IsWorkstationFile(const QString& path);

// Whether the chosen path must first be copied to the server: a server is
// configured that is not this workstation by its text ("localhost",
// "127.0.0.1"), the path is a file of this workstation and does not hold the
// server's host name.
bool NeedsCopy(const QString& baseServer, const QString& path);

// `name`, or when `exists` says it is taken, the same name with "_2", "_3"…
// before its ".gdb" (at its end when it has none).
QString FinalName(const QString& name, const std::function<bool(const QString&)>& exists);

// A BASE_SAVED file name as a path to open: a file of the server's own
// disk, reached through the server when one is configured.
QString BaseSavedPath(const QString& fileName, const QString& baseServer);

}  // namespace DbChooserRules
