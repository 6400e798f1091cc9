#pragma once
// Folders that hold one user's working files (the engine's lock data, the
// single-instance lock, the message sockets). Under a folder every user may
// write to (/tmp), a name can be taken first by someone else, as a folder of
// his or as a symbolic link to his files: such a folder is never used.
#include <QtCore/QString>
#include <functional>

// Why `chemin` may not hold this user's files; empty when it is a real
// folder (not a symbolic link) owned by the effective user and open to no
// one else.
QString DefautDossierPrive(const QString& chemin);

// `chemin`, created with mode 0700 when missing, when it qualifies. A folder
// of the user that others may read but not write (an older version made it
// so) is closed to them first. Anything else is left alone: a fresh private
// folder is made beside it (mkdtemp, kept for the rest of the run) and the
// log says why. Empty only when not even that can be made.
QString DossierPrive(const QString& chemin);

// The user's private runtime folder: XDG_RUNTIME_DIR when it qualifies,
// else DossierPrive("<temporary folder>/varnoke-<uid>").
QString DossierExecutionUtilisateur();

// Where the notes about refused folders go. Until a log is given they are
// kept (and written on the warning channel), then handed to it in order.
void SetJournalDossiersPrives(std::function<void(const QString&)> journal);
