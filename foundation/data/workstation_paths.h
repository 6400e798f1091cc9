#pragma once
// Where a Linux workstation finds what the Windows installations keep under
// C:\VarnokeCSv2, and how the paths written in a workstation's settings are
// read here.
//
// - The install folder is the per-user InstallPath when set, else
//   $VARNOKE_HOME, else ~/VarnokeCSv2.
// - A connection string that names a server ("srv:D:\base\data.gdb",
//   "srv/3051:/var/db/data.gdb") goes to that server unchanged: its path is
//   the server's.
// - A path of a local file is mapped: "X:\VarnokeCSv2\rest" (any drive, any
//   case) is the install folder + "/rest"; any other "X:\a\b" is "/a/b";
//   backslashes become slashes. A path that already is a Linux path stays.
// - The share "\\server\VarnokeCSv2" of a database server is where this
//   workstation mounts it: $VARNOKE_SHARES (default /mnt) + "/server/VarnokeCSv2"
//   (the host alone, without a port). A server that is this workstation
//   ("localhost", "127.0.0.1", its own name or address, with or without a
//   port) has no share: its install and database folders are this
//   workstation's own (the install folder, the folder of BaseName).
// - The folder of the server's programs (General/ServerExePath) defaults to
//   /usr/bin, where the distribution installs gbak, gfix and isql-fb.
// - The settings file is looked for in the folder given, the program folder,
//   then the install folder. A file in the program folder that this user
//   cannot write (a program installed under /usr or /opt) is copied once into
//   the install folder, and that copy is the one used from then on.
#include <QtCore/QString>
#include <functional>

namespace WorkstationPaths {
QString DefaultInstallFolder();
// The install folder's "database/data.gdb".
QString DefaultDatabasePath();
QString SharesRoot();
// The mount point of a server's "VarnokeCSv2" share; empty without a host.
QString ServerShareFolder(const QString& baseServer);
// The path of a local file as written by a Windows workstation, read here.
QString LocalPath(const QString& path, const QString& installFolder);

// The settings file `name` as searched (see above): the given folder's,
// the program folder's, else the install folder's (which may not exist).
// `canWrite` tells whether a file can be rewritten in place (by default: the
// file and its folder are writable).
QString FindIniFile(const QString& givenFolder, const QString& programFolder, const QString& installFolder,
                    const QString& name, const std::function<bool(const QString&)>& canWrite = {});

// The host of a server text: "srv" of "srv/3051" or of "srv\x".
QString ServerHost(const QString& server);
// Folder of a path, with its last separator ('\' or '/'): "D:\base\" of
// "D:\base\data.gdb"; empty when there is none.
QString FolderOf(const QString& path);
// Everything after the last separator.
QString FileNameOf(const QString& path);
}

// Connection strings: "server:path" or "server/port:path" go to a server; a
// plain path (a drive path "C:\..." or a Linux path "/...") opens the file
// with the embedded engine.
namespace ConnectionString {
// "srv/3051" of "srv/3051:D:\base\data.gdb"; empty when it names no server
// (the first ':' before the third character, or a text beginning with a separator).
QString ServerPart(const QString& text);
// The path after the server part; the whole text when there is none.
QString PathPart(const QString& text);
bool NamesServer(const QString& text);
}
