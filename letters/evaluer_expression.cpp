#include "letters/evaluer_expression.h"
#include "foundation/common/amount_routines.h"
#include "platform/base/errors.h"
#include <QtCore/QList>
#include <charconv>
#include <cmath>
#include <optional>

namespace {
const QChar kSigne(0x00B1);  // '±': the sign of a number inside an expression

bool estOperateur(QChar c) {
  return c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char('*') ||
         c == QLatin1Char('^');
}

// Every significant digit, never an exponent, ',' as decimal separator; a
// negative number starts with '±'.
QString ecrireNombre(double v) {
  if (v == 0) v = 0;  // no "-0"
  char tampon[400];
  const auto r = std::to_chars(tampon, tampon + sizeof tampon, v, std::chars_format::fixed);
  QString s = QString::fromLatin1(tampon, int(r.ptr - tampon));
  s.replace(QLatin1Char('.'), QLatin1Char(','));
  if (s.startsWith(QLatin1Char('-'))) s[0] = kSigne;
  return s;
}

// Digits and '-' kept, ',' and '.' read as the decimal separator, the rest
// dropped; 0 when nothing readable is left.
double lireNombre(const QString& texte) {
  QByteArray s;
  for (QChar c : texte) {
    if (c.isDigit() && c.unicode() < 128) s += char(c.unicode());
    else if (c == QLatin1Char('-')) s += '-';
    else if (c == QLatin1Char(',') || c == QLatin1Char('.')) s += '.';
  }
  double v = 0;
  const auto r = std::from_chars(s.constData(), s.constData() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.constData() + s.size()) return 0;
  return v;
}

// The value with 15 significant digits, written out with '.' and without
// an exponent: the decimal number a computed double stands for.
QString quinzeChiffres(double v) {
  char tampon[400];
  auto r = std::to_chars(tampon, tampon + sizeof tampon, v, std::chars_format::scientific, 14);
  double arrondi = 0;
  std::from_chars(tampon, r.ptr, arrondi);
  if (arrondi == 0) arrondi = 0;  // no "-0"
  r = std::to_chars(tampon, tampon + sizeof tampon, arrondi, std::chars_format::fixed);
  return QString::fromLatin1(tampon, int(r.ptr - tampon));
}

// A base raised to an exponent, as the letters have always computed it;
// e^(a × ln b) through pow, which keeps the last digit (2^3 is 8, not
// 7,999999999999998).
double puissance(double base, double exposant) {
  if (exposant == 0) return 1;
  if (exposant < 0) {
    const double n = std::fabs(exposant);
    if (n == std::trunc(n)) return 1 / std::pow(base, n);
    return base > 0 ? 1 / std::pow(base, n) : std::nan("");
  }
  if (base < 0) return std::pow(base, std::nearbyint(exposant));
  if (base == 0) return 0;
  return std::pow(base, exposant);
}

struct Evaluation {
  bool erreurIntervalle = false;

  static QString operande(QString s) {
    if (s.startsWith(kSigne)) s[0] = QLatin1Char('-');
    return s;
  }

  static double valeurOperande(const QString& s) {
    const bool negatif = s.startsWith(QLatin1Char('-'));
    QString corps = negatif ? s.mid(1) : s;
    if (corps == QLatin1String("pi")) corps = QStringLiteral("3,1415926535897932385");
    else if (corps == QLatin1String("e")) corps = QStringLiteral("2,7182818284590452354");
    else if (corps == QLatin1String("x")) corps.clear();
    return lireNombre(negatif ? QLatin1Char('-') + corps : corps);
  }

  // One operation: a left operand, an operator, a right operand.
  static QString operation(const QString& texte) {
    int k = -1;
    for (int i = 0; i < texte.size(); ++i)
      if (estOperateur(texte[i])) {
        k = i;
        break;
      }
    const QString gauche = operande(texte.left(k)), droite = operande(texte.mid(k + 1));
    if (gauche == ErreurIntervalle() || droite == ErreurIntervalle()) return ErreurIntervalle();
    const double a = valeurOperande(gauche), b = valeurOperande(droite);
    double r = 0;
    switch (texte[k].unicode()) {
      case '*': r = a * b; break;
      case '+': r = a + b; break;
      case '-': r = a - b; break;
      case '/':
        if (b == 0) return ErreurIntervalle();
        r = a / b;
        break;
      default: r = puissance(a, b); break;
    }
    if (!std::isfinite(r)) return ErreurIntervalle();
    return ecrireNombre(r);
  }

  // The function of a parenthesis applied to the value of its content.
  QString appliquer(const QString& valeur, const QString& fonction) {
    double x = 0;
    if (valeur == ErreurIntervalle()) erreurIntervalle = true;
    else x = lireNombre(operande(valeur));
    if (erreurIntervalle) {
      erreurIntervalle = false;
      return ErreurIntervalle();
    }
    std::optional<double> y;
    if (fonction.isEmpty()) y = x;
    else if (fonction == QLatin1String("abs")) y = std::fabs(x);
    else if (fonction == QLatin1String("dec")) y = x - std::trunc(x);
    else if (fonction == QLatin1String("exp")) y = std::exp(x);
    else if (fonction == QLatin1String("int") || fonction == QLatin1String("trunc")) y = std::trunc(x);
    else if (fonction == QLatin1String("ln")) y = x > 0 ? std::optional(std::log(x)) : std::nullopt;
    else if (fonction == QLatin1String("log")) y = x > 0 ? std::optional(std::log(x) * 0.4342944819033) : std::nullopt;
    else if (fonction == QLatin1String("round")) y = std::nearbyint(x);
    else if (fonction == QLatin1String("sqr")) y = x * x;
    else if (fonction == QLatin1String("sqrt")) y = x >= 0 ? std::optional(std::sqrt(x)) : std::nullopt;
    else if (fonction == QLatin1String("rcb")) y = puissance(x, 1.0 / 3.0);
    else if (fonction == QLatin1String("sin")) y = std::sin(x);
    else if (fonction == QLatin1String("cos")) y = std::cos(x);
    else if (fonction == QLatin1String("tan")) y = std::cos(x) != 0 ? std::optional(std::sin(x) / std::cos(x)) : std::nullopt;
    else throw Error(QStringLiteral("Fonction inconnue : \"%1\"").arg(fonction));
    // No value: x stays, and the next operation gives "erreur d'intervalle".
    if (!y || !std::isfinite(*y)) {
      erreurIntervalle = true;
      y = x;
    }
    return ecrireNombre(*y);
  }

  // A text without parentheses: '^' first (left to right), then '*' and
  // '/', then '+' and '-', each level left to right.
  QString aplat(QString texte, const QString& fonction) {
    for (;;) {
      QList<int> ops;
      for (int i = 0; i < texte.size(); ++i)
        if (estOperateur(texte[i])) ops << i;
      if (ops.isEmpty()) return appliquer(operation(texte + QStringLiteral("+0")), fonction);
      if (ops.size() == 1) return appliquer(operation(texte), fonction);
      int choisi = -1;
      for (int j = 0; j < ops.size() && choisi < 0; ++j)
        if (texte[ops[j]] == QLatin1Char('^')) choisi = j;
      for (int j = 0; j < ops.size() && choisi < 0; ++j)
        if (texte[ops[j]] == QLatin1Char('*') || texte[ops[j]] == QLatin1Char('/')) choisi = j;
      if (choisi < 0) choisi = 0;
      const int debut = choisi > 0 ? ops[choisi - 1] + 1 : 0;
      const int fin = choisi + 1 < ops.size() ? ops[choisi + 1] : int(texte.size());
      texte.replace(debut, fin - debut, operation(texte.mid(debut, fin - debut)));
    }
  }
};

QString normaliser(const QString& expression) {
  QString s;
  for (QChar c : expression) {
    switch (c.unicode()) {
      case '.': s += QLatin1Char(','); break;
      case ' ':
      case '\t': break;
      case '[':
      case '{': s += QLatin1Char('('); break;
      case ']':
      case '}': s += QLatin1Char(')'); break;
      case 0x00B2: s += QStringLiteral("^2"); break;
      case 0x00B3: s += QStringLiteral("^3"); break;
      case 0x00B7:
      case 0x00D7: s += QLatin1Char('*'); break;
      case 0x00F7: s += QLatin1Char('/'); break;
      default: s += c.toLower();
    }
  }
  return s;
}

bool lettreDeFonction(QChar c) { return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('!'); }
}  // namespace

QString TEvalueExpression::Evaluer(const QString& expression) {
  if (expression.count(QLatin1Char('(')) != expression.count(QLatin1Char(')')))
    throw Error(QStringLiteral("Erreur de parenthèses"));
  QString texte = normaliser(expression);
  Evaluation e;
  while (texte.contains(QLatin1Char('('))) {
    const int fermante = texte.indexOf(QLatin1Char(')'));
    const int ouvrante = fermante < 0 ? -1 : texte.lastIndexOf(QLatin1Char('('), fermante);
    if (ouvrante < 0) throw Error(QStringLiteral("Erreur de parenthèses"));  // ")(": closed before opened
    int debutNom = ouvrante;
    while (debutNom > 0 && lettreDeFonction(texte[debutNom - 1])) --debutNom;
    const QString fonction = texte.mid(debutNom, ouvrante - debutNom);
    const QString valeur = e.aplat(texte.mid(ouvrante + 1, fermante - ouvrante - 1), fonction);
    texte.replace(debutNom, fermante - debutNom + 1, valeur);
  }
  QString resultat = e.aplat(texte, QString());
  if (resultat.startsWith(kSigne)) resultat[0] = QLatin1Char('-');
  return resultat;
}

void TCalcul::AjouterCaractere(QChar c, bool calcul) {
  try {
    texteEcrit_ += c;
    if (!calcul) return;
    if (c == QLatin1Char('-')) {
      // A minus after a number or a closing parenthesis is a subtraction,
      // blanks between them or not ("(1+2)-3" read as "(1+2)±3" gave 33).
      int fin = int(expression_.size());
      while (fin > 0 && expression_[fin - 1].isSpace()) --fin;
      if (fin > 0 && (expression_[fin - 1].isDigit() || expression_[fin - 1] == QLatin1Char(')')))
        expression_ += QLatin1Char('-');
      else if (expression_.endsWith(QLatin1Char('+'))) expression_.back() = QLatin1Char('-');
      else if (expression_.endsWith(QLatin1Char('-')) || expression_.endsWith(kSigne)) expression_.back() = QLatin1Char('+');
      else expression_ += kSigne;
    } else if (c != QLatin1Char('[') && c != QLatin1Char(']')) {
      expression_ += c;
    }
  } catch (...) {
    erreur_ = true;
  }
}

void TCalcul::AjouterNombre(Money valeur) {
  try {
    const bool finitParChiffre = !expression_.isEmpty() && expression_.back().isDigit();
    if (valeur.raw() >= 0 || finitParChiffre) {
      expression_ += valeur.toString(2);
      return;
    }
    const QString a = Money::fromRaw(-valeur.raw()).toString(2);
    if (expression_.isEmpty()) {
      expression_ = kSigne + a;
    } else if (expression_.endsWith(QLatin1Char('+'))) {
      expression_.back() = QLatin1Char('-');
      expression_ += a;
    } else if (expression_.endsWith(QLatin1Char('-')) || expression_.endsWith(kSigne)) {
      if (expression_.size() == 1) {
        expression_ = a;
      } else {
        const QChar avant = expression_[expression_.size() - 2];
        if (avant == QLatin1Char(')') || avant.isDigit()) {
          expression_.back() = QLatin1Char('+');
        } else {
          expression_.chop(1);
        }
        expression_ += a;
      }
    } else {
      expression_ += kSigne + a;
    }
  } catch (...) {
    erreur_ = true;
  }
}

QString TCalcul::Resultat() const {
  if (erreur_) return expression_;
  const QString erreur = QStringLiteral("Erreur calcul : ") + expression_;
  try {
    const QString r = TEvalueExpression::Evaluer(expression_);
    if (r == ErreurIntervalle()) return erreur;
    // Rounded once, half up to the cent, from the value's own digits: the
    // third decimal decides, so the digits after it are left out before
    // the amount is read (read whole, it would be rounded to four decimals
    // first, and 0,124951 would show 0,13). The value is first written with
    // its 15 significant digits, the decimal value the binary one stands
    // for (10 × 1,255 computes 12,549999999999999, which is 12,55). A value
    // beyond the amounts has no amount to show either.
    QString chiffres = quinzeChiffres(lireNombre(r));
    if (const qsizetype point = chiffres.indexOf(QLatin1Char('.')); point >= 0) chiffres.truncate(point + 4);
    const std::optional<Money> m = Money::parse(chiffres);
    if (!m) return erreur;
    return MontantToStr(*m);
  } catch (const std::exception&) {
    return erreur;
  }
}
