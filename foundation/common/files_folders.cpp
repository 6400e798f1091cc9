/*
 * Builds paths, looks up the user's folders, and copies, creates, reads, searches, deletes and
 * opens files. A folder kind goes through the table in GetDossierSysteme to GetDossierSpecial,
 * which mostly asks QStandardPaths. CopieFichier runs CopyFileSafely, which checks the source and
 * hands it, open, to CopyDeviceToFile; CopieFichierPrive goes through CopierFichierPrive instead.
 * A search starts with an empty set of visited folders, shares it down the recursion and adds to
 * the caller's list. Nothing is remembered between calls. The readers answer a file they cannot
 * open with 0 or an empty list, while the copying and writing routines that return nothing raise
 * Error.
 */
#include "foundation/common/files_folders.h"
#include "foundation/common/run_process.h"
#include "platform/base/errors.h"
#include "platform/base/fichier_prive.h"
#include "platform/base/win1252.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QSet>
#include <QtCore/QStandardPaths>
#include <sys/stat.h>

namespace {
// Both separators count, so a folder ending in '\' does not get a '/' added after it.
bool endsWithSeparator(const QString& path) {
  return path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'));
}

QString writable(QStandardPaths::StandardLocation kind) { return QStandardPaths::writableLocation(kind); }

QString autostartFolder() {
  const QString config = writable(QStandardPaths::GenericConfigLocation);
  // An empty answer is passed on as it is; with the suffix added it would become "/autostart", a
  // folder at the root.
  return config.isEmpty() ? QString() : config + QStringLiteral("/autostart");
}

// The first system-wide data folder (the shared "application data").
QString commonDataFolder() {
  // Qt lists the user's own writable folder first, so the first system-wide one is at index 1.
  // With a single entry there is none to give.
  const QStringList all = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
  return all.size() > 1 ? all[1] : QString();
}

QString openTarget(const QString& target) {
  // The desktop's handler takes files, folders and addresses alike. A
  // desktop without one opens nothing, as a double click would.
  if (target.isEmpty()) return QString();
  LanceProgramme(QStringLiteral("xdg-open"), {target});
  return target;
}

// A folder the search has not been in yet, whatever way leads to it: a
// symbolic link back to a folder above would otherwise be walked again and
// again.
bool firstVisit(const QString& folder, QSet<QString>& seen) {
  // canonicalFilePath resolves links and "..", so two routes to one folder give the same key. It
  // is empty for a path that does not exist, which ends the search there without an error.
  const QString real = QFileInfo(folder).canonicalFilePath();
  if (real.isEmpty()) return false;
  if (seen.contains(real)) return false;
  seen.insert(real);
  return true;
}

// Depth-first walk, with `seen` shared by the whole recursion. The mask filters folders as well as
// files: with "*.txt", a folder "data" is not listed and so not entered, while a folder
// "notes.txt" is entered but not itself added to the list.
void searchMask(const QString& folder, QStringList& list, const QString& mask, bool recursive, QSet<QString>& seen) {
  if (!firstVisit(folder, seen)) return;
  const QDir dir(folder);
  // Hidden brings in names that start with a dot, and System brings in FIFOs, sockets and device
  // files. The sort ignores case, so "a.txt" comes before "B.TXT".
  const QFileInfoList entries = dir.entryInfoList({mask}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                                  QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& fi : entries) {
    if (fi.isDir()) {
      if (recursive) searchMask(fi.filePath(), list, mask, recursive, seen);
    } else {
      list.append(fi.filePath());
    }
  }
}

// Expects extensions already in lower case and with their dot; ChercheFichiersExtensions lowers
// them before the first call.
void searchExtensions(const QString& folder, QStringList& list, const QStringList& lowerExtensions, bool recursive,
                      QSet<QString>& seen) {
  if (!firstVisit(folder, seen)) return;
  const QDir dir(folder);
  // No name filter here, unlike searchMask: folders must come back whatever their name for the
  // recursion to reach them. The extension is tested below, on files alone.
  const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                                  QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& fi : entries) {
    if (fi.isDir()) {
      if (recursive) searchExtensions(fi.filePath(), list, lowerExtensions, recursive, seen);
      continue;
    }
    const QString name = fi.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The extension runs from the last dot, dot included: "B.TXT" gives ".txt" and "a.tar.gz"
    // gives ".gz". A name without a dot gives an empty text, which matches when the list is empty
    // or itself holds an empty entry.
    const QString extension = dot < 0 ? QString() : name.mid(dot).toLower();
    if (lowerExtensions.isEmpty() || lowerExtensions.contains(extension)) list.append(fi.filePath());
  }
}
}  // namespace

QString ConcatChemin(const QString& folder, const QString& name) {
  // An empty part returns the other one untouched; otherwise an empty folder would turn a relative
  // name into one at the root.
  if (folder.isEmpty()) return name;
  if (name.isEmpty()) return folder;
  return endsWithSeparator(folder) ? folder + name : folder + QLatin1Char('/') + name;
}

QString GetDossierProgramme() { return QCoreApplication::applicationDirPath() + QLatin1Char('/'); }

QString GetNomProgramme(bool withoutExtension) {
  const QFileInfo fi(QCoreApplication::applicationFilePath());
  // completeBaseName cuts at the last dot: "client.v2.exe" gives "client.v2".
  return withoutExtension ? fi.completeBaseName() : fi.fileName();
}

QString CheminProgramme(const QString& subPath) { return ConcatChemin(GetDossierProgramme(), subPath); }

// The user's and the common variants of a kind mostly share one folder here: both desktops, both
// document folders, the menu folders and the start-up folders. CommonAppData is the exception,
// with a system-wide folder of its own.
QString GetDossierSpecial(int csidl) {
  using QSP = QStandardPaths;
  switch (csidl) {
    case Csidl::Desktop:
    case Csidl::DesktopDirectory:
    case Csidl::CommonDesktopDirectory: return writable(QSP::DesktopLocation);
    case Csidl::Personal:
    case Csidl::CommonDocuments: return writable(QSP::DocumentsLocation);
    case Csidl::AppData:
    case Csidl::LocalAppData: return writable(QSP::GenericDataLocation);
    case Csidl::CommonAppData: return commonDataFolder();
    case Csidl::Programs:
    case Csidl::StartMenu:
    case Csidl::CommonStartMenu:
    case Csidl::CommonPrograms: return writable(QSP::ApplicationsLocation);
    case Csidl::Startup:
    case Csidl::CommonStartup: return autostartFolder();
    case Csidl::Fonts: return writable(QSP::FontsLocation);
    case Csidl::Templates: return writable(QSP::TemplatesLocation);
    case Csidl::InternetCache:
    case Csidl::Cookies: return writable(QSP::GenericCacheLocation);
    case Csidl::ProgramFiles: return QStringLiteral("/opt");
    default: return QString();
  }
}

QString GetDossierSysteme(int kind) {
  // The position in this table is the kind, so an entry inserted or moved changes the meaning of
  // the numbers that follow. Kinds 14 and 22 both lead to Personal.
  static const int kinds[27] = {Csidl::AppData,         Csidl::CommonFavorites,  Csidl::CommonStartMenu,
                                Csidl::CommonPrograms,  Csidl::CommonStartup,    Csidl::CommonDesktopDirectory,
                                Csidl::Cookies,         Csidl::Desktop,          Csidl::DesktopDirectory,
                                Csidl::Favorites,       Csidl::Fonts,            Csidl::History,
                                Csidl::InternetCache,   Csidl::NetHood,          Csidl::Personal,
                                Csidl::PrintHood,       Csidl::Programs,         Csidl::Recent,
                                Csidl::SendTo,          Csidl::StartMenu,        Csidl::Startup,
                                Csidl::Templates,       Csidl::Personal,         Csidl::CommonAppData,
                                Csidl::LocalAppData,    Csidl::ProgramFiles,     Csidl::CommonDocuments};
  // The bounds must match the 27 entries. A negative kind falls back to the desktop just as one
  // above 26 does.
  return GetDossierSpecial(kind >= 0 && kind <= 26 ? kinds[kind] : Csidl::Desktop);
}

QString CheminAppData(const QString& fileName, const QString& subFolder, bool create) {
  // Kind 0 is AppData. Without a sub-folder the program's name, less its extension, keeps its
  // files apart from those of other programs.
  const QString folder = GetDossierSysteme(0) + QLatin1Char('/') + (subFolder.isEmpty() ? GetNomProgramme(true) : subFolder);
  if (create) QDir().mkpath(folder);
  return folder + QLatin1Char('/') + fileName;
}

QString NomFichierValide(const QString& text) {
  QString out;
  out.reserve(text.size());
  // Characters are dropped, not replaced: "a/b?c" becomes "abc". Two texts can therefore give the
  // same name, and a text made of these characters alone gives an empty one.
  for (QChar c : text)
    if (!QStringView(u"\"/<>?\\|").contains(c)) out += c;
  return out;
}

namespace {
// Same device and inode: one file, whatever the names, links or "./" lead to it.
bool sameFile(const QString& a, const QString& b) {
  struct stat sa {}, sb {};
  // stat follows links, so a link compares equal to its target. A destination that does not exist
  // yet fails here and counts as a different file, which lets a first copy go ahead.
  if (::stat(QFile::encodeName(a).constData(), &sa) != 0) return false;
  if (::stat(QFile::encodeName(b).constData(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

CopyResult failed(const QString& error) { return {CopyOutcome::Failed, error}; }
}  // namespace

// Reads the source in blocks into a QSaveFile, whose temporary file takes the destination's place
// at commit. The source must already be open for reading, and it is read from its current
// position.
CopyResult CopyDeviceToFile(QIODevice& source, const QString& destination, bool overwrite,
                            QFileDevice::Permissions newFilePermissions) {
  const bool existed = QFileInfo::exists(destination);
  if (existed && !overwrite) return {CopyOutcome::TargetExists, {}};
  QSaveFile out(destination);
  // Without a rename over (a folder that forbids it), Qt would write in
  // place: the destination would be lost again on failure.
  out.setDirectWriteFallback(false);
  if (!out.open(QIODevice::WriteOnly)) return failed(RaisonEchecFichier(out) + QStringLiteral(" : ") + destination);
  // QSaveFile takes over the mode of a file it replaces when it opens, so the caller's permissions
  // are set for a new file alone.
  if (!existed) out.setPermissions(newFilePermissions);
  // Left uninitialized because the loop writes just the first n bytes, those the read has filled.
  QByteArray block(256 * 1024, Qt::Uninitialized);
  for (;;) {
    const qint64 n = source.read(block.data(), block.size());
    if (n < 0) {
      out.cancelWriting();
      const QString why = source.errorString();
      return failed((why.isEmpty() ? QStringLiteral("Erreur de lecture") : why) + QStringLiteral(" : ") +
                    destination);
    }
    // Zero bytes with the source at its end is the normal way out. The second test is needed
    // because a sequential device can also return zero when nothing has arrived yet.
    if (n == 0 && source.atEnd()) break;
    if (n == 0 && !source.waitForReadyRead(30000)) break;
    if (n > 0 && out.write(block.constData(), n) != n) {
      // The reason must be taken before cancelWriting, which puts its own "cancelled" error in
      // place of the real one.
      const QString why = RaisonEchecFichier(out);
      out.cancelWriting();
      return failed(why + QStringLiteral(" : ") + destination);
    }
  }
  // The destination changes here and not before. An error that shows up only at the final flush or
  // rename is still reported as Failed.
  if (!out.commit()) return failed(RaisonEchecFichier(out) + QStringLiteral(" : ") + destination);
  return {CopyOutcome::Copied, {}};
}

// The same-file test comes before the overwrite test, so copying a file onto itself gives SameFile
// even when `overwrite` is false. It also comes before anything is opened for writing.
CopyResult CopyFileSafely(const QString& source, const QString& destination, bool overwrite) {
  const QFileInfo info(source);
  if (!info.exists()) return failed(QStringLiteral("Fichier introuvable : ") + source);
  if (info.isDir()) return failed(QStringLiteral("Le fichier est un dossier : ") + source);
  if (sameFile(source, destination)) return {CopyOutcome::SameFile, {}};
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return failed(in.errorString() + QStringLiteral(" : ") + source);
  return CopyDeviceToFile(in, destination, overwrite, in.permissions());
}

void CopieFichier(const QString& source, const QString& target, bool overwrite) {
  QDir().mkpath(QFileInfo(target).absolutePath());
  // TargetExists and SameFile raise just as Failed does, with one message for the three; a caller
  // who must tell them apart uses CopyFileSafely.
  if (CopyFileSafely(source, target, overwrite).outcome != CopyOutcome::Copied)
    throw Error(QStringLiteral("Impossible de copier le fichier ") + source + QStringLiteral(" vers ") + target);
}

void CopieFichierPrive(const QString& source, const QString& target) {
  QDir().mkpath(QFileInfo(target).absolutePath());
  const QString message = QStringLiteral("Impossible de copier le fichier ") + source + QStringLiteral(" vers ") + target;
  // isFile refuses a missing source and a folder alike. These cases raise the plain message, while
  // a copy that fails later adds its reason.
  if (!QFileInfo(source).isFile() || sameFile(source, target)) throw Error(message);
  if (QString raison; !CopierFichierPrive(source, target, &raison)) throw Error(message + QStringLiteral(" : ") + raison);
}

void CreerFichierVide(const QString& fileName) {
  QFile f(fileName);
  // Truncate empties a file that is already there, so its old contents are lost.
  if (!OuvrirFichierPrive(f, QIODevice::WriteOnly | QIODevice::Truncate))
    throw Error(QStringLiteral("Impossible de créer le fichier ") + fileName + QStringLiteral(" : ") + RaisonEchecFichier(f));
}

std::int64_t TailleFichier(const QString& fileName) {
  if (fileName.isEmpty()) return 0;
  QFile f(fileName);
  // The file is opened, not just looked up, so one the user may not read gives 0 even though it
  // has a size.
  if (!f.open(QIODevice::ReadOnly)) return 0;
  return f.size();
}

void AjouteLignesFichier(const QString& fileName, const QStringList& lines) {
  // Comes before the open, which would create the file: no lines, no file.
  if (lines.isEmpty()) return;
  QFile f(fileName);
  if (!OuvrirFichierPrive(f, QIODevice::WriteOnly | QIODevice::Append))
    throw Error(QStringLiteral("Impossible d'ouvrir le fichier ") + fileName + QStringLiteral(" : ") + RaisonEchecFichier(f));
  for (const QString& line : lines) {
    // Each line is flushed to the system before the next is written, so when one fails the lines
    // before it are already in the file.
    if (f.write(Win1252::encode(line) + "\r\n") < 0 || !f.flush())
      throw Error(QStringLiteral("Impossible d'écrire dans le fichier ") + fileName + QStringLiteral(" : ") + RaisonEchecFichier(f));
  }
}

QList<QByteArray> DecoupeLignes(const QByteArray& bytes) {
  QList<QByteArray> lines;
  qsizetype start = 0;
  const qsizetype n = bytes.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') continue;
    lines.append(bytes.mid(start, i - start));
    // Takes CR LF as one break. Without the extra step, "a\r\nb" would give "a", an empty line and
    // "b".
    if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Keeps a last line that has no break. After "a\n", start equals n and nothing is added; two
  // breaks in a row do give an empty line between them.
  if (start < n) lines.append(bytes.mid(start));
  return lines;
}

QStringList ChargeFichierTexteUtf8(const QString& fileName) {
  QStringList out;
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return out;
  // The bytes are split before they are decoded, so each line finds its own encoding and one file
  // may mix the two.
  for (const QByteArray& line : DecoupeLignes(f.readAll())) out.append(Win1252::decodeUtf8OrWin1252(line));
  return out;
}

void ChercheFichiersMasque(const QString& folder, QStringList& list, const QString& mask, bool recursive) {
  // A fresh set for each search: a folder visited by an earlier call is searched again. Results
  // are added after whatever the list already holds.
  QSet<QString> seen;
  searchMask(folder, list, mask, recursive, seen);
}

void ChercheFichiersExtensions(const QString& folder, QStringList& list, const QStringList& extensions, bool recursive) {
  QStringList lower;
  for (const QString& e : extensions) lower.append(e.toLower());
  QSet<QString> seen;
  searchExtensions(folder, list, lower, recursive, seen);
}

QStringList ListeFichiersMasque(const QString& folder, const QString& mask, bool recursive) {
  QStringList list;
  ChercheFichiersMasque(folder, list, mask, recursive);
  return list;
}

QStringList ListeFichiersExtensions(const QString& folder, const QStringList& extensions, bool recursive) {
  QStringList list;
  ChercheFichiersExtensions(folder, list, extensions, recursive);
  return list;
}

void SupprimeFichiersMasque(const QString& folder, bool recursive, const QString& mask) {
  // The whole list is gathered before the first removal, so the walk does not run over folders
  // that are changing. Folders stay, even those whose name matches the mask.
  for (const QString& file : ListeFichiersMasque(folder, mask, recursive)) QFile::remove(file);
}

bool SupprimeDossier(const QString& path) {
  const QFileInfo fi(path);
  // isDir follows links, so a link to a folder must be ruled out here; it goes to QFile::remove
  // below, which takes away the link and leaves the folder's contents.
  if (fi.isDir() && !fi.isSymLink()) return QDir(path).removeRecursively();
  // exists is false for a link whose target is gone; isSymLink lets such a link be removed too.
  if (fi.exists() || fi.isSymLink()) return QFile::remove(path);
  return false;
}

void OuvrirFichier(const QString& target) { openTarget(target); }
void OuvrirDocument(const QString& target) { OuvrirFichier(target); }

void ExplorerDossier(const QString& folder) {
  if (folder.isEmpty()) return;
  QString f = folder;
  // Takes off one trailing '\' from a folder written the Windows way: "C:\x\" becomes "C:\x". A
  // trailing '/' is left.
  if (f.endsWith(QLatin1Char('\\'))) f.chop(1);
  openTarget(f);
}
