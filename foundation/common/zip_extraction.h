#pragma once
// ExtraireZip: every entry of a zip archive written under a folder (folders
// created, files replaced).
//
//   ExtraireZip(QStringLiteral("/tmp/gep.zip"), dossierTravail);   // raises Error
//
// The archive is refused whole, before anything is written, when one of its
// entries has an absolute path or climbs out of the folder ("../x", "/x",
// "C:\x"). Any failure (unreadable archive, entry, folder or file that
// cannot be written, an archive past the ceilings of zip_limites.h) raises
// Error with the archive's path, and leaves nothing of the extraction: each
// entry is written owner-only (0600) to a temporary file beside its target,
// hidden and ending in SuffixeExtractionZip, and the targets are replaced
// only once every entry is whole.
#include <QtCore/QString>
#include <QtCore/QStringList>

// How an entry's path is kept: whole (its folders created under the
// folder), or its file name alone (folder entries skipped; the later of
// two entries of the same name wins), for archives whose files sit in a
// folder of the archive that means nothing here.
enum class CheminsZip { Complets, NomDeFichier };

// The entries written (their paths under the folder).
QStringList ExtraireZip(const QString& archive, const QString& dossier, CheminsZip chemins = CheminsZip::Complets);

// The end of the temporary files of an extraction (".<name>.XXXXXX.extraction").
inline constexpr const char* SuffixeExtractionZip = ".extraction";
// Removes from `dossier` (not its sub-folders) the temporary files an
// extraction killed midway left.
void NettoyerExtractionsInterrompues(const QString& dossier);
