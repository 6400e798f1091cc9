/*
 * Cuts delimited text into trimmed fields in one left-to-right pass. Enregistrement relies on
 * Decouper's open-quote signal to decide whether following lines belong to the same record, and
 * cuts the joined text again from its start.
 */
#include "exchange/ligne_csv.h"

namespace LigneCsv {

QStringList Decouper(const QString& ligne, QChar separateur, bool* guillemetOuvert) {
  QStringList champs;
  if (guillemetOuvert) *guillemetOuvert = false;
  const qsizetype n = ligne.size();
  qsizetype i = 0;
  while (true) {
    QString champ;
    // Blanks before the field do not hide its opening quote or formula.
    qsizetype debut = i;
    while (debut < n && ligne[debut].isSpace() && ligne[debut] != separateur) ++debut;
    bool formule = false;
    if (debut < n && ligne[debut] == QLatin1Char('=')) {
      formule = true;
      ++debut;
    }
    if (debut < n && ligne[debut] == QLatin1Char('"')) {
      i = debut + 1;
      bool ferme = false;
      while (i < n) {
        if (ligne[i] == QLatin1Char('"')) {
          if (i + 1 < n && ligne[i + 1] == QLatin1Char('"')) {
            champ += QLatin1Char('"');
            i += 2;
            continue;
          }
          ++i;
          ferme = true;
          break;
        }
        champ += ligne[i++];
      }
      if (!ferme && guillemetOuvert) *guillemetOuvert = true;
      // Whatever follows the closing quote up to the separator belongs to the field.
      while (i < n && ligne[i] != separateur) champ += ligne[i++];
    } else {
      i = formule ? debut : i;
      while (i < n && ligne[i] != separateur) champ += ligne[i++];
    }
    champs << champ.trimmed();
    // A line ending with the separator goes round once more and gives an empty last field; an
    // empty line gives one empty field.
    if (i >= n) break;
    ++i;  // the separator
  }
  return champs;
}

QStringList Enregistrement(const QStringList& lignes, int& n, QChar separateur, qsizetype largeur, QString* texte) {
  QString brute = lignes.value(n);
  bool ouvert = false;
  QStringList champs = Decouper(brute, separateur, &ouvert);
  for (int k = 1; ouvert && k <= 3 && n + k < lignes.size(); ++k) {
    const QString suite = brute + QLatin1Char(' ') + lignes.mid(n + 1, k).join(QLatin1Char(' '));
    bool encore = false;
    QStringList joints = Decouper(suite, separateur, &encore);
    // The quote is still open, so one more line is tried, up to three.
    if (encore) continue;
    // Too many fields means the quote closed inside a later record. The first line then stands
    // alone and n does not move, so the following lines are read as records of their own.
    if (joints.size() > largeur) break;
    brute = suite;
    champs = joints;
    n += k;
    break;
  }
  if (texte) *texte = brute;
  return champs;
}

}  // namespace LigneCsv
