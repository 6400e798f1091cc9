// The selection blocks of the letters: criteria lines between "[SEL]" and
// "[FSEL]", each comparing two operands (token values, quoted texts,
// numbers); the first criterion that does not hold ends the merge with
// false.
#include "letters/lettre_builder.h"
#include "aids/bourse_dm.h"
#include "finance/calcul_soldes.h"
#include "finance/porte_monnaie.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include <QtCore/QDate>
#include <cmath>

namespace {
// Plain ASCII only, here and in estLettre: an accented letter or a digit of another script ends a
// name or number in lireOperande.
bool estChiffre(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool estLettre(QChar c) {
  return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}
bool dans(int code, int de, int a) { return code >= de && code <= a; }
}  // namespace

// Sorts a token code by the kind of value it can be compared as. lireOperande refuses a name whose
// code falls in no group, except 115 to 119, and ligneSelection uses the groups to check that both
// operands match. A new token code must be added here before a criterion can use it.
int TDMLettreBuilder::GenreToken(int code) {
  // Text.
  if (code == 2 || dans(code, 9, 13) || code == 16 || dans(code, 34, 46) || dans(code, 60, 66) ||
      dans(code, 69, 72) || code == 83 || code == 85 || code == 87 || code == 89 || code == 91 || code == 93 ||
      dans(code, 103, 113) || code == 141 || code == 142 || dans(code, 152, 157))
    return GenreTexte;
  if (code == 15) return GenreEntier;
  if (code == 3 || code == 6 || code == 8 || code == 14 || code == 17 || code == 18 || dans(code, 20, 33) ||
      dans(code, 73, 82) || code == 84 || code == 86 || code == 88 || code == 90 || code == 92 ||
      dans(code, 94, 102) || dans(code, 120, 133) || dans(code, 135, 140) || dans(code, 143, 150))
    return GenreNombre;
  return GenreInutilisable;
}

void TDMLettreBuilder::erreurSelection(const QString& fin) {
  // ligne_ counts from zero, the message from one.
  erreurs_ << QStringLiteral("Erreur dans la sélection : Ligne ") + QString::number(ligne_ + 1) + fin;
}

// One operand from the position: its code, the literal kept in litteral_ /
// nombre_ and the name in nomOperande_. A letter's criteria lines are RTF:
// its control words, groups and line ends are passed over like blanks.
int TDMLettreBuilder::lireOperande(int& p, bool& erreurAnnoncee) {
  // Returns 0 when nothing readable is found, 1 for an illegal operand, otherwise the operand's
  // code. erreurAnnoncee tells the caller that the message is already in erreurs_, so it is not
  // added twice. marque_ follows p past what has been consumed.
  erreurAnnoncee = false;
  const QString& l = Lignes[ligne_];
  nomOperande_.clear();
  // A quarter token that opens the line ("[T1 2025]"): the selection period
  // takes it and the line goes on after it.
  if (p == 0 && l.size() > 5 && l[1].toUpper() == QLatin1Char('T') && l[2] >= QLatin1Char('1') &&
      l[2] <= QLatin1Char('3')) {
    jetons_.Selection.Trimestre = l[2].unicode() - '0';
    jetons_.Selection.Annee = EntierOuErreur(l.mid(4, 4));
    // "[T1 2025]" is 9 characters long: the quarter is at index 2, the year at 4 to 7, and reading
    // resumes at 9. The minimum keeps p inside a shorter line.
    p = std::min(int(l.size()), 9);
    marque_ = p;
    return CodesJeton::Trimestre;
  }
  // A small state machine: Debut skips filler until a character decides the kind of operand, then
  // the other states extend it until a character that does not belong. Leaving the loop, by break
  // or at the line's end, leads to the switch below, which builds the result.
  enum { Debut, Nom, Texte, Nombre } etat = Debut;
  int debut = p;
  QChar guillemet;
  while (p < l.size()) {
    const QChar c = l[p];
    if (etat == Debut) {
      if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n') ||
          c == QLatin1Char('{') || c == QLatin1Char('}')) {
        ++p;
        marque_ = p;
        continue;
      }
      if (c == QLatin1Char('\\')) {
        // An RTF control word ("\par", "\fs24 ") or symbol ("\'e9").
        ++p;
        if (p < l.size() && estLettre(l[p])) {
          while (p < l.size() && estLettre(l[p])) ++p;
          // The control word's numeric parameter, which may be negative. In "\fs24 " the letters
          // "fs", the digits "24" and the one space that closes the word are all consumed.
          if (p < l.size() && (l[p] == QLatin1Char('-') || estChiffre(l[p]))) {
            ++p;
            while (p < l.size() && estChiffre(l[p])) ++p;
          }
          if (p < l.size() && l[p] == QLatin1Char(' ')) ++p;
        } else if (p < l.size()) {
          // The escape "\'e9" takes the quote and two hex digits, hence 3; another symbol takes
          // one character. A line cut inside the escape would put p past its end, so p is clamped
          // just after.
          p += l[p] == QLatin1Char('\'') ? 3 : 1;
        }
        p = std::min(p, int(l.size()));
        marque_ = p;
        continue;
      }
      if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
        guillemet = c;
        litteral_.clear();
        etat = Texte;
        ++p;
        continue;
      }
      if (c == QLatin1Char(',')) {
        ++p;
        marque_ = p;
        // GenreToken puts 134 in no group, so a comma set against a text or a number is refused by
        // ligneSelection as an incompatible type.
        return 134;
      }
      if (c == QLatin1Char('-') || estChiffre(c)) {
        debut = p;
        etat = Nombre;
        ++p;
        continue;
      }
      if (estLettre(c)) {
        debut = p;
        etat = Nom;
        ++p;
        continue;
      }
      if (c == QLatin1Char('[')) {
        // The name starts after the bracket, while a bare name starts at its first letter, so NOM
        // and [NOM] read the same.
        debut = p + 1;
        etat = Nom;
        ++p;
        continue;
      }
      // p stays on the unknown character; when this was the first operand, ligneSelection steps
      // over it.
      return 0;
    }
    if (etat == Nom) {
      if (estLettre(c) || estChiffre(c) || c == QLatin1Char('_')) {
        ++p;
        continue;
      }
      break;
    }
    if (etat == Texte) {
      if (c == guillemet) {
        // A doubled quote stands for one quote inside the text: "a""b" gives a"b. The other kind
        // of quote needs no doubling.
        if (p + 1 < l.size() && l[p + 1] == guillemet) {
          if (litteral_.size() < 80) litteral_ += c;
          p += 2;
          continue;
        }
        ++p;  // the closing quote
        marque_ = p;
        return CodesJeton::Texte;
      }
      // Past 80 characters the text is cut, but reading goes on to the closing quote so that the
      // operator after it is still found.
      if (litteral_.size() < 80) litteral_ += c;
      ++p;
      continue;
    }
    if (etat == Nombre) {
      // '.' or ',' for the decimals: "-0.1" and "-0,1" are the same amount.
      const bool virguleDecimale = c == QLatin1Char(',') && p + 1 < l.size() && estChiffre(l[p + 1]);
      // A comma counts as decimal only before a digit: "1,5" is one number, while "1, 5" stops
      // after the 1. Misplaced signs or points are let through here and left to Money::parse.
      if (c == QLatin1Char('-') || c == QLatin1Char('.') || virguleDecimale || estChiffre(c)) {
        ++p;
        continue;
      }
      break;
    }
  }
  switch (etat) {
    case Debut: return 0;
    case Texte: marque_ = p; return CodesJeton::Texte;  // a text the line ends
    case Nombre: {
      // '.' or ',' whatever the workstation's separator.
      const std::optional<Money> n = Money::parse(QStringView(l).mid(debut, p - debut));
      nombre_ = n.value_or(Money());
      marque_ = p;
      // A number that does not parse leaves nombre_ at zero and gives the illegal code 1; no
      // message has been added yet, so the caller adds it.
      return n ? CodesJeton::Nombre : 1;
    }
    case Nom: {
      const QString nom = l.mid(debut, p - debut).trimmed();
      nomOperande_ = nom;
      const int code = CodeToken(nom, true);
      // Codes 115 to 119 have no comparable value but are commands of the block (its end and the
      // period choices), so they are let through despite their group.
      if (dans(code, 115, 119) || GenreToken(code) != GenreInutilisable) {
        if (p < l.size() && l[p] == QLatin1Char(']')) ++p;
        marque_ = p;
        return code;
      }
      erreurSelection(QStringLiteral(" - Champ illégal"));
      erreurAnnoncee = true;
      marque_ = p;
      return 1;
    }
  }
  return 0;
}

// Skips spaces and tabs only, then reads one or two characters; 0 means no operator. Both orders
// of a pair are accepted: "=<" equals "<=", "=>" equals ">=" and "><" equals "<>".
int TDMLettreBuilder::lireOperateur(int& p) {
  const QString& l = Lignes[ligne_];
  while (p < l.size() && (l[p] == QLatin1Char(' ') || l[p] == QLatin1Char('\t'))) ++p;
  if (p >= l.size()) return 0;
  const QChar c = l[p];
  const QChar n = p + 1 < l.size() ? l[p + 1] : QChar();
  int op = 0, longueur = 1;
  if (c == QLatin1Char('<')) {
    op = OperateurInferieur;
    if (n == QLatin1Char('=')) op = OperateurInferieurEgal, longueur = 2;
    else if (n == QLatin1Char('>')) op = OperateurDifferent, longueur = 2;
  } else if (c == QLatin1Char('=')) {
    op = OperateurEgal;
    if (n == QLatin1Char('<')) op = OperateurInferieurEgal, longueur = 2;
    else if (n == QLatin1Char('>')) op = OperateurSuperieurEgal, longueur = 2;
  } else if (c == QLatin1Char('>')) {
    op = OperateurSuperieur;
    if (n == QLatin1Char('<')) op = OperateurDifferent, longueur = 2;
    else if (n == QLatin1Char('=')) op = OperateurSuperieurEgal, longueur = 2;
  } else {
    return 0;
  }
  p += longueur;
  marque_ = p;
  return op;
}

void TDMLettreBuilder::ValeurOperande(int code, Money& nombre, QString& texte) {
  valeurOperande(code, litteral_, nombre_, nomOperande_, nombre, texte);
}

// The literals and the name come as parameters because the first operand's are saved copies, while
// the second's are still in the reading members. Only one of nombre and texte is filled; the other
// stays zero or empty.
void TDMLettreBuilder::valeurOperande(int code, const QString& litteral, Money nombreLitteral, const QString& nom,
                                      Money& nombre, QString& texte) {
  nombre = Money();
  texte.clear();
  if (code == CodesJeton::Texte) {
    texte = litteral;
    return;
  }
  if (code == CodesJeton::Nombre) {
    nombre = nombreLitteral;
    return;
  }
  if (FamilleToken(code) == FamilleJeton::Numerique) {
    // A load or calculation that fails counts as zero here, so the criterion is still evaluated.
    // The text branch below has no such guard and lets the exception out.
    try {
      chargerDonnees(code, true);
      nombre = ValeurNombre(code, selection_.Mode, true);
    } catch (const std::exception&) {
      nombre = Money();
    }
    return;
  }
  if (FamilleToken(code) == FamilleJeton::Texte) {
    chargerDonnees(code, true);
    texte = ValeurTexte(code);
    return;
  }
  switch (code) {
    case 8: nombre = Money::fromInt(CourriersCDS->FieldByName(QStringLiteral("BADGE")).AsString().toLongLong()); return;
    case 81: {
      chargerDonnees(code, true);
      const auto& v = CalculSoldes().BourseDM()->BourseIndiv;
      // A positive Part wins. Otherwise a positive Taux gives Taux - 10 (30 gives 20) and a
      // negative one gives 0.
      if (v.Part > 0) nombre = Money::fromInt(v.Part);
      else if (v.Taux != 0) nombre = Money::fromInt(v.Taux > 0 ? v.Taux - 10 : 0);
      else nombre = Money::fromInt(v.Part);
      return;
    }
    // These four codes change the selection period and leave the value at zero.
    case 116: ChoisirPeriodeSelection(ModePeriode::Suivant); return;
    case 117: ChoisirPeriodeSelection(ModePeriode::Precedent); return;
    case 118: ChoisirPeriodeSelection(ModePeriode::Courant); return;
    case 119: ChoisirPeriodeSelection(ModePeriode::Donne); return;
    case 143:
    case 144: {
      chargerDonnees(code, true);
      TPorteMonnaieResto* w = code == 143
                                  ? static_cast<TPorteMonnaieResto*>(CalculSoldes().GetPorteMonnaieForfait())
                                  : static_cast<TPorteMonnaieResto*>(CalculSoldes().GetPorteMonnaieTicket());
      nombre = Money::fromInt(w && w->Prelevement ? 1 : 0);
      return;
    }
    default: break;
  }
  if (code == 6) {
    // Days since 30 December 1899, the zero of Delphi and OLE dates: 1 January 2000 is 36526.
    nombre = Money::fromInt(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
    return;
  }
  throw Error(QStringLiteral("Fonction \"Get Selection\" : Token non référencé (") +
              (nom.isEmpty() ? NomToken(code) : nom) + QLatin1Char(')'));
}

bool TDMLettreBuilder::evaluerCondition() {
  Money n1, n2;
  QString t1, t2;
  valeurOperande(op1_, litteral1_, nombre1_, nomOperande1_, n1, t1);
  valeurOperande(op2_, litteral_, nombre_, nomOperande_, n2, t2);
  // The first operand alone picks the kind of comparison; ligneSelection has already checked that
  // the second one agrees.
  if (GenreToken(op1_) == GenreTexte) {
    // UTF-8 bytes are compared, so case and accents count: "Z" comes before "a", and "É" after
    // "z".
    const QByteArray a = t1.toUtf8(), b = t2.toUtf8();
    switch (operateur_) {
      case OperateurEgal: return a == b;
      case OperateurInferieur: return a < b;
      case OperateurInferieurEgal: return a <= b;
      case OperateurSuperieurEgal: return !(a < b);
      case OperateurSuperieur: return a > b;
      case OperateurDifferent: return a != b;
      default: return false;
    }
  }
  // Exact amounts, with a cent of tolerance: a cent apart is not equal.
  const Money d = n1 - n2;
  const Money centime = Money::fromRaw(Money::Scale / 100);
  // The bounds fit together so that exactly one of equal, less and greater holds. For 10.01
  // against 10.00 the difference is one cent: greater and different, not equal.
  switch (operateur_) {
    case OperateurEgal: return d.abs() < centime;
    case OperateurInferieur: return d <= -centime;
    case OperateurInferieurEgal: return d < centime;
    case OperateurSuperieurEgal: return d > -centime;
    case OperateurSuperieur: return d >= centime;
    case OperateurDifferent: return d.abs() >= centime;
    default: return false;
  }
}

// One step of a criteria line at the position. `fin`: the merge ends, with
// `resultat`.
bool TDMLettreBuilder::ligneSelection(int& p, bool& fin, bool& resultat) {
  // Reads a criterion as operand, operator, operand. Blank matter, a period choice or the block's
  // end returns early with fin untouched, so the merge goes on.
  const QString& l = Lignes[ligne_];
  bool annoncee = false;
  const int op1 = lireOperande(p, annoncee);
  if (op1 == 0) {
    // Always moves on, so an unreadable character cannot hold the reading in place; at the line's
    // end p becomes one more than its size.
    ++p;
    marque_ = p;
    return true;
  }
  if (dans(op1, 116, 119)) {
    ChoisirPeriodeSelection(op1 == 116 ? ModePeriode::Suivant
                            : op1 == 117 ? ModePeriode::Precedent
                            : op1 == 118 ? ModePeriode::Courant
                                         : ModePeriode::Donne);
    return true;
  }
  if (op1 == 115) {
    etat_ = 3;
    p = int(l.size());
    // The letter goes on after the block's end: its tokens are searched from
    // there, not in the criteria lines, which stay as written.
    int debut = 0, fin = 0;
    // The bracketed form is tried first so that curseur_ lands after the "]". This fin is a local
    // position hiding the parameter, so the merge is not ended here.
    if (trouver(QLatin1Char('[') + nomOperande_ + QLatin1Char(']'), curseur_, debut, fin) ||
        trouver(nomOperande_, curseur_, debut, fin))
      curseur_ = fin;
    return true;
  }
  // Failure is set in advance: each return below, up to the evaluated condition, ends the merge
  // with false.
  fin = true;
  resultat = false;
  if (op1 == 1) {
    if (!annoncee) erreurSelection(QStringLiteral(" - Champ illégal"));
    return true;
  }
  // Kept aside because reading the second operand clears nomOperande_ and may overwrite litteral_
  // or nombre_.
  op1_ = op1;
  litteral1_ = litteral_;
  nombre1_ = nombre_;
  nomOperande1_ = nomOperande_;
  operateur_ = lireOperateur(p);
  if (operateur_ == 0) {
    erreurSelection(QStringLiteral(" - Opérateur manquant"));
    return true;
  }
  const int op2 = lireOperande(p, annoncee);
  if (op2 == 1 || op2 == 0) {
    if (!annoncee) erreurSelection(QStringLiteral(" - Champ illégal"));
    return true;
  }
  op2_ = op2;
  const int g1 = GenreToken(op1), g2 = GenreToken(op2);
  // Integers and amounts may be mixed, as both are compared as Money.
  const bool nombres = (g1 == GenreNombre || g1 == GenreEntier) && (g2 == GenreNombre || g2 == GenreEntier);
  if (g1 != g2 && !nombres) {
    erreurSelection(QStringLiteral(" - Types de champs incompatibles"));
    return true;
  }
  // Two literals, as in 1 = 1, would give the same answer for every letter.
  if ((op1 == CodesJeton::Nombre && op2 == CodesJeton::Nombre) ||
      (op1 == CodesJeton::Texte && op2 == CodesJeton::Texte)) {
    erreurSelection(QStringLiteral(" - Comparaison sans intérêt"));
    return true;
  }
  // A criterion that does not hold is a normal outcome: the merge ends without a message in
  // erreurs_.
  if (!evaluerCondition()) return true;
  fin = false;
  resultat = true;
  // One criterion per line: whatever follows it, such as a closing "\par", is not read.
  p = int(l.size());
  return true;
}
