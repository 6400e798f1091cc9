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
// Why the file could not be opened or written, in French, for the message
// the user reads: no right on the folder or the file, a read-only or full
// disk, a missing folder; another cause as the system words it.
//   throw Error(S("Impossible d'écrire le fichier ") + chemin + S(" : ") + RaisonEchecFichier(f));
QString RaisonEchecFichier(const QFileDevice& fichier);
// The same words for an error the system worded in English (Qt's or the C
// library's strerror).
QString RaisonEchecSysteme(const QString& texte);
