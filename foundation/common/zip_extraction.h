#pragma once
// ExtraireZip: every entry of a zip archive written under a folder (folders
// created, files replaced).
//
//   ExtraireZip(QStringLiteral("/tmp/gep.zip"), dossierTravail);   // raises Error
//
// The archive is refused whole, before anything is written, when one of its
// entries has an absolute path or climbs out of the folder ("../x", "/x",
// "C:\x"). Any failure (unreadable archive, entry, folder or file that
// cannot be written) raises Error with the archive's path.
#include <QtCore/QString>
#include <QtCore/QStringList>

// How an entry's path is kept: whole (its folders created under the
// folder), or its file name alone (folder entries skipped; the later of
// two entries of the same name wins), for archives whose files sit in a
// folder of the archive that means nothing here.
enum class CheminsZip { Complets, NomDeFichier };

// The entries written (their paths under the folder).
QStringList ExtraireZip(const QString& archive, const QString& dossier, CheminsZip chemins = CheminsZip::Complets);
