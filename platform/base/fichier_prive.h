#pragma once
// Files that hold individuals' data (names, cards, bank details, photos,
// absences): the exports, the reports saved as files, the saved results,
// the letters, the photos written out, the imports' logs. Each is its
// owner's alone (0600) from its creation, whatever the umask and whatever
// the mode of a file it replaces. Every such file of the program is opened
// here.
//
//   QSaveFile f(chemin);
//   if (!OuvrirFichierPrive(f) || f.write(octets) != octets.size() || !f.commit()) ...
#include "platform/base/date_time.h"
#include <QtCore/QFileDevice>
#include <QtCore/QString>

class QFile;
class QSaveFile;

constexpr QFileDevice::Permissions PermissionsFichierPrive = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Opens for writing the temporary file that becomes the file on commit,
// owner-only before its first byte. False when either fails.
bool OuvrirFichierPrive(QSaveFile& fichier);
// Opens the file with `mode` (a write mode: WriteOnly, with Truncate or
// Append): created owner-only; an existing file becomes so before anything
// is written. False when either fails.
bool OuvrirFichierPrive(QFile& fichier, QIODevice::OpenMode mode);
// Copies the file whole (the copy replaces `cible`), owner-only from its
// creation whatever the source's mode. False when it cannot be read or
// written, `raison` (when given) then saying why (RaisonEchecFichier's
// words); a copy that fails leaves `cible` as it was.
bool CopierFichierPrive(const QString& source, const QString& cible, QString* raison = nullptr);

// Files named from the clock never replace one another: the name carries
// the moment to the second and, when a file already holds it, a counter.
// Every name the program takes from the clock for a file it writes is
// made here.
//
//   const QString cible = NomFichierHorodate(dossier, S("ImportPassages.Secours."), maintenant, S(".txt"));
//   // ".../ImportPassages.Secours.17.12.26 12.35.07.txt", else "...12.35.07_2.txt", "..._3.txt"...
//
// The moment as the names write it ("17.12.26 12.35.07" with the default
// layout); `format` is a DateTime layout that must carry the seconds.
inline const QString FormatHorodatage = QStringLiteral("dd.MM.yy hh.mm.ss");
// The path in `dossier` of `debut` + the moment + `fin` that no file holds:
// the moment's name, else that name with "_2", "_3"... before `fin`.
QString NomFichierHorodate(const QString& dossier, const QString& debut, DateTime moment, const QString& fin,
                           const QString& format = FormatHorodatage);
// Copies `source` whole into `cible` as a new file, owner-only, never
// replacing one (false when `cible` exists), then reads the copy back: true
// only when it holds every byte of the source; a copy that does not is
// removed. A source is deleted only after this said true.
bool ArchiverFichierPrive(const QString& source, const QString& cible);

// Why the file could not be opened or written, in French, for the message
// the user reads: no right on the folder or the file, a read-only or full
// disk, a missing folder; another cause as the system words it.
//   throw Error(S("Impossible d'écrire le fichier ") + chemin + S(" : ") + RaisonEchecFichier(f));
QString RaisonEchecFichier(const QFileDevice& fichier);
// The same words for an error the system worded in English (Qt's or the C
// library's strerror).
QString RaisonEchecSysteme(const QString& texte);
