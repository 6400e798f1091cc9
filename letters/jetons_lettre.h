#pragma once
// The vocabulary of the letter models: the names that stand between square
// brackets in a model, their codes, their families and the longer names the
// Word models may use for the same tokens.
//
//   PeriodesJetons p;                       // owned by a letter builder
//   int code = p.CodeToken("t1 2025", false);    // 119, p.Lettre = {1, 2025}
//   TTokenTranformer::CodeWord("EMAIL");         // 155
//   FamilleToken(30);                            // FamilleJeton::Numerique
//
// Codes: 4 to 166 are the names of TokenNames (index + 4); 167 is a name
// outside the vocabulary; 2 and 3 are the literals of a selection line (a
// quoted text, a number); 1 is a Word quarter token whose year is not a
// number (it has no value).
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <span>

namespace CodesJeton {
constexpr int TrimestreIllisible = 1;  // Word quarter token whose year does not read
constexpr int Texte = 2;            // a quoted text in a selection line
constexpr int Nombre = 3;           // a number in a selection line
constexpr int Premier = 4;
constexpr int Trimestre = 119;      // "T" and every quarter token
constexpr int Photo = 151;          // "PHOTO_I"
constexpr int Inconnu = 167;        // not a token
}  // namespace CodesJeton

// The 163 names; TokenNames()[i] has the code i + 4.
const QStringList& TokenNames();
// The name of a code (empty outside 4..166).
QString NomToken(int code);

// How a letter treats the value of a token.
enum class FamilleJeton {
  Numerique,   // ValeurNombre, formatted; usable in a formula
  Texte,       // ValeurTexte
  Videe,       // replaced by an empty text (the Word builder puts the photo)
  Speciale,    // a rule of its own (page break, period, selection block, details)
  SansValeur,  // the bracketed text stays in the letter
};
FamilleJeton FamilleToken(int code);

struct LigneJetonWord {
  const char16_t* Chemin;     // label path of the editor's tree, dot-separated; empty for none
  const char16_t* Canonique;  // the name of TokenNames
  const char16_t* NomWord;    // the name a Word template may use (trailing blanks kept)
};
// The 157 rows of the Word names.
std::span<const LigneJetonWord> WordTokenNames();

// A letter period as the quarter tokens set it.
struct PeriodeLettre {
  int Trimestre = 0;
  int Annee = 0;
};

// The periods a letter builder keeps: the letter's and the selection's.
struct PeriodesJetons {
  PeriodeLettre Lettre;
  PeriodeLettre Selection;
  QString NomEcrit;  // the last name as written in the model (code 119 searches for it)

  // The code of a name written in a rich-text model (any case). A quarter
  // token ("T12025", "T1 2025", "T1-2025") stores its quarter and year in
  // the letter period, or the selection period when `pourSelection`, and
  // gives 119; its year not being a number raises the integer conversion
  // error.
  int CodeToken(const QString& nom, bool pourSelection);
  // The code of a token written in a Word template; a quarter token stores
  // its period as CodeToken does, and gives 1 when its year is not a number.
  int CodeTokenWord(const QString& texte, bool pourSelection);
};

// The quarter token's parts ("T1 2025": quarter 1, year text "2025"); false
// when the upper-cased name is not a quarter token.
bool LireJetonTrimestre(const QString& nomMajuscule, int& trimestre, QString& annee);
// The integer of a text as the integer parsing reads it; raises its
// conversion error ("'abcd' n'est pas une valeur entière correcte").
int EntierOuErreur(const QString& texte);

class TTokenTranformer {
public:
  // The code of a canonical name, storing nothing: a quarter token gives 119.
  static int CodeCanonique(const QString& nom);
  // The code of a token written in a Word template: "EMAIL", "email" and
  // "MAIL" give 155; "PHOTO" alone or followed by digits gives 151.
  static int CodeWord(const QString& texte);
  // The canonical name of a Word token (steps 1 to 4 of CodeWord).
  static QString NomCanonique(const QString& texte);
};
