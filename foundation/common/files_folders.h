#pragma once
// Files and folders of the program and of the user. Paths use '/'; a
// folder given with a trailing '\' (a setting written by a Windows peer)
// is accepted where a folder is joined to a name.
#include <QtCore/QFileDevice>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>

class QIODevice;

// folder + '/' + name, the separator added only when missing.
QString ConcatChemin(const QString& folder, const QString& name);
// The executable's folder, with its trailing '/'.
QString GetDossierProgramme();
QString GetNomProgramme(bool withoutExtension = false);
QString CheminProgramme(const QString& subPath);

// Windows special folder numbers (CSIDL_*) the client asks for.
namespace Csidl {
constexpr int Desktop = 0x0000, Programs = 0x0002, Personal = 0x0005, Favorites = 0x0006, Startup = 0x0007,
              Recent = 0x0008, SendTo = 0x0009, StartMenu = 0x000b, DesktopDirectory = 0x0010, NetHood = 0x0013,
              Fonts = 0x0014, Templates = 0x0015, CommonStartMenu = 0x0016, CommonPrograms = 0x0017,
              CommonStartup = 0x0018, CommonDesktopDirectory = 0x0019, AppData = 0x001a, PrintHood = 0x001b,
              LocalAppData = 0x001c, CommonFavorites = 0x001f, InternetCache = 0x0020, Cookies = 0x0021,
              History = 0x0022, CommonAppData = 0x0023, ProgramFiles = 0x0026, CommonDocuments = 0x002e;
}
// The folder this platform keeps for that kind (QStandardPaths), without a
// trailing '/'; empty for the kinds it has no folder for (favourites, send
// to, network and printer neighbourhoods, recent items, history).
QString GetDossierSpecial(int csidl);
// Folder kinds 0-26 of the family's settings (see the kind table); above 26: the desktop.
QString GetDossierSysteme(int kind);
// <application data>/<subFolder or program name>/<fileName>; with `create` the folder is made.
QString CheminAppData(const QString& fileName, const QString& subFolder = QString(), bool create = false);
// Removes " / < > ? \ and |; ':' and '*' stay.
QString NomFichierValide(const QString& text);
// How a copy ended, for the routines that word their own errors.
enum class CopyOutcome { Copied, SameFile, TargetExists, Failed };
struct CopyResult {
  CopyOutcome outcome = CopyOutcome::Failed;
  QString error;  // the system's text when Failed
};
// The one copy every file routine goes through. The destination is never
// lost: the bytes go to a temporary file beside it, which replaces it in one
// rename once complete and flushed. A missing or unreadable source, or one
// that fails while read, leaves the destination as it was. A file is never
// copied onto itself, whatever names or links lead to it (SameFile).
CopyResult CopyFileSafely(const QString& source, const QString& destination, bool overwrite);
// The same from a source already open for reading (the file's permissions
// are given for a new destination; an existing one keeps its own).
CopyResult CopyDeviceToFile(QIODevice& source, const QString& destination, bool overwrite,
                            QFileDevice::Permissions newFilePermissions);
// Copies, creating the target's folder; an existing target is replaced only
// with `overwrite`, and never by itself. Raises "Impossible de copier le
// fichier …" on failure, the target then as it was.
void CopieFichier(const QString& source, const QString& target, bool overwrite);
// The same, replacing the target, the copy its owner's alone (0600) from its
// first byte whatever the modes of the source and of the file it replaces:
// a copy of individuals' data (platform/base/fichier_prive.h). A copy that
// fails raises, saying why ("… : le disque est plein"), the target as it was.
void CopieFichierPrive(const QString& source, const QString& target);
// An empty file, its owner's alone.
void CreerFichierVide(const QString& fileName);
// 0 when the name is empty or the file cannot be read.
std::int64_t TailleFichier(const QString& fileName);
// Appends each line with CR LF, in Windows-1252, flushed line by line; a
// new file is its owner's alone.
void AjouteLignesFichier(const QString& fileName, const QStringList& lines);
// One entry per line; a line that is not valid UTF-8 is read as Windows-1252.
QStringList ChargeFichierTexteUtf8(const QString& fileName);
// Files matching the mask (case-insensitive); recursive descends only into
// sub-folders whose name matches the mask too.
void ChercheFichiersMasque(const QString& folder, QStringList& list, const QString& mask, bool recursive);
// Files whose extension (".txt") is one of `extensions` (any case), every
// file when the list is empty; recursive descends into every sub-folder.
void ChercheFichiersExtensions(const QString& folder, QStringList& list, const QStringList& extensions, bool recursive);
QStringList ListeFichiersMasque(const QString& folder, const QString& mask, bool recursive);
QStringList ListeFichiersExtensions(const QString& folder, const QStringList& extensions, bool recursive);
// Deletes what ListeFichiersMasque finds; a file that cannot go stays.
void SupprimeFichiersMasque(const QString& folder, bool recursive, const QString& mask);
// A file, or a folder with all its contents (not to a bin); true on success.
bool SupprimeDossier(const QString& path);
// Opens a file, a program or an address with the desktop's handler.
void OuvrirFichier(const QString& target);
void OuvrirDocument(const QString& target);
// Shows the folder in the desktop's file manager; nothing for an empty text.
void ExplorerDossier(const QString& folder);

// Lines of a text as the family's programs split them: at CR LF, LF or CR;
// a final line break gives no empty last line.
QList<QByteArray> DecoupeLignes(const QByteArray& bytes);
