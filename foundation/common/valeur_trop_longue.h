#pragma once
// A value of a file longer than the column it goes to. No reader cuts one in
// silence: it leaves the line out, where the value cut would be wrong (a
// card, a code, an identifier, a mail, a number), or keeps the line with the
// value cut, where a cut text is still the line's (a name, an address, a
// designation); either way its log names the line in these words.
#include <QtCore/QString>
#include <QtCore/QStringList>

struct ValeurTropLongue {
  int ligne = 0;    // in the file, 1 the first line; 0: a value read alone (a device's reading)
  QString champ;    // what the value is, as the log names it ("carte", "nom")
  QString valeur;   // whole
  int largeur = 0;  // the most characters its column holds
  int colonne = -1; // its place in the line, 0 the first; -1: not a delimited line
};

// "Ligne 2 refusée : carte « ABC…567 » de 36 caractères, 30 au plus"
// ("Lecture refusée : …" for a value read alone).
QString LigneRefusee(const ValeurTropLongue& v);
// "Ligne 2 : nom « … » de 60 caractères, seuls les 50 premiers sont gardés"
QString ValeurCoupee(const ValeurTropLongue& v);
// The value's first `largeur` characters, when `v` is longer: its words
// (ValeurCoupee) go to `journal`.
QString CouperEtDire(int ligne, const QString& champ, const QString& valeur, int largeur, QStringList& journal);
