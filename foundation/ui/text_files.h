#pragma once
// Whole text files as the result and memo windows load and save them: read
// as UTF-8 when they are, else Windows-1252; written with CR LF, in
// Windows-1252 unless they were UTF-8 or hold characters it lacks.
#include <QtCore/QByteArray>
#include <QtCore/QString>

struct FichierTexte {
  QString texte;
  bool utf8 = false;  // the file was UTF-8 (with a byte-order mark or non-ASCII text)
};

// Raises Error("Impossible de lire le fichier …").
FichierTexte LireFichierTexte(const QString& fileName);
QByteArray LireFichierOctets(const QString& fileName);
// Replaces the file; raises Error("Impossible d'écrire le fichier …").
void EcrireFichierTexte(const QString& fileName, const QString& text, bool utf8 = false);
void EcrireFichierOctets(const QString& fileName, const QByteArray& bytes);
