#pragma once
// Whole text files. Every text file the program writes whole for people or
// other programs goes through EcrireFichierEncode: CR LF line ends,
// Windows-1252 unless told otherwise, and the file replaced whole or not at
// all (a full disk or a crash leaves the previous file, never half of the
// new one).
// Reading takes each line as UTF-8 when it is, else as Windows-1252 (a file
// pieced together by two programs mixes them).
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

enum class EncodageFichier {
  Windows1252,  // a character it lacks is written '?'
  Utf8,
  Utf8AvecBom,  // UTF-8 behind its byte-order mark, as Windows programs recognise it
};

struct FichierTexte {
  QString texte;
  bool utf8 = false;  // the file was UTF-8 (a byte-order mark, or a non-ASCII line in UTF-8)
};

// Raises Error("Impossible de lire le fichier …").
FichierTexte LireFichierTexte(const QString& fileName);
QByteArray LireFichierOctets(const QString& fileName);

// Who may read the file written: as the umask leaves it, or its owner
// alone (0600, whatever the umask and the mode of the file replaced) for
// the exports that hold individuals' data (names, cards, bank details).
enum class AccesFichier { Usuel, ProprietaireSeul };

// Replaces the file with the bytes, whole or not at all; raises
// Error("Impossible d'écrire le fichier <name> : <reason>"). Owner-only,
// the file is so from its creation, before any byte is written.
void EcrireFichierOctets(const QString& fileName, const QByteArray& bytes, AccesFichier acces = AccesFichier::Usuel);
// The text as it is (its line ends already CR LF), encoded, then
// EcrireFichierOctets.
void EcrireFichierEncode(const QString& fileName, const QString& text, EncodageFichier encodage,
                         AccesFichier acces = AccesFichier::Usuel);
// The text with every line end (LF, CR LF or CR) written CR LF, encoded, then
// EcrireFichierOctets.
void EcrireFichierCrLf(const QString& fileName, const QString& text, EncodageFichier encodage,
                       AccesFichier acces = AccesFichier::Usuel);
// Each line followed by CR LF (the last one too), then EcrireFichierEncode.
// A line break inside a line (a quoted field's) is left as it is.
void EcrireLignesFichier(const QString& fileName, const QStringList& lines,
                         EncodageFichier encodage = EncodageFichier::Windows1252,
                         AccesFichier acces = AccesFichier::Usuel);
// The memo and result windows' rule: Windows-1252 unless the text came from
// a UTF-8 file or holds characters Windows-1252 lacks (then UTF-8 with its
// byte-order mark, so that nothing typed is lost).
void EcrireFichierTexte(const QString& fileName, const QString& text, bool utf8 = false,
                        AccesFichier acces = AccesFichier::Usuel);
