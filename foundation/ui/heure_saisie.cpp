/*
 * Corrects, completes, reads and writes a time typed as "hh:mm". The two correcting functions
 * first bring the text to five positions, so they can index it freely. LireHeure doesn't, and
 * judges the text as it comes.
 */
#include "foundation/ui/heure_saisie.h"
#include <QtCore/QStringList>

namespace {
constexpr QChar kBlanc = QLatin1Char(' ');
const QString kVide = QStringLiteral("  :  ");

// Cuts or pads to five characters and forces the colon: "08:5" becomes "08:5 ", and an empty text
// the blank one.
QString positions(const QString& affiche) {
  QString t = affiche.left(5);
  while (t.size() < 5) t += kBlanc;
  t[2] = QLatin1Char(':');
  return t;
}

bool chiffre(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool entre(QChar c, char a, char b) { return c >= QLatin1Char(a) && c <= QLatin1Char(b); }
}  // namespace

HeureCorrigee CorrigerFrappeHeure(const QString& affiche) {
  HeureCorrigee r{positions(affiche), -1};
  QString& t = r.texte;
  auto blanchir = [&](int pos) {
    t[pos] = kBlanc;
    r.dernierBlanc = pos;
  };
  if (t[0] != kBlanc && !entre(t[0], '0', '2')) blanchir(0);
  // Has to follow the check of the tens, whose blank it relies on: in "35:70" the 3 goes first,
  // then the 5 for want of tens.
  if (t[1] != kBlanc && (t[0] == kBlanc || (t[0] == QLatin1Char('2') && t[1] > QLatin1Char('3')))) blanchir(1);
  if (t[3] != kBlanc && t[3] > QLatin1Char('5')) blanchir(3);
  return r;
}

QString NormaliserHeure(const QString& affiche) {
  const QString t = positions(affiche);
  QChar h1 = entre(t[0], '0', '2') ? t[0] : kBlanc;
  QChar h2 = chiffre(t[1]) ? t[1] : kBlanc;
  if (h1 == kBlanc && h2 != kBlanc) h1 = QLatin1Char('0');
  else if (h1 != kBlanc && h2 == kBlanc) h2 = QLatin1Char('0');
  // The hour digits are now both set or both blank, so one test is enough.
  if (h1 == kBlanc) return kVide;
  const QChar m1 = entre(t[3], '0', '5') ? t[3] : QLatin1Char('0');
  const QChar m2 = chiffre(t[4]) ? t[4] : QLatin1Char('0');
  return QString(h1) + h2 + QLatin1Char(':') + m1 + m2;
}

std::optional<DateTime> LireHeure(const QString& texte) {
  const QStringList parts = texte.trimmed().split(QLatin1Char(':'));
  if (parts.size() != 2) return std::nullopt;
  bool okH = false, okM = false;
  const int h = parts[0].trimmed().toInt(&okH);
  const int m = parts[1].trimmed().toInt(&okM);
  if (!okH || !okM || h < 0 || h > 23 || m < 0 || m > 59) return std::nullopt;
  return DateTime::fromTime(h, m);
}

QString TexteHeure(std::optional<DateTime> heure) {
  if (!heure || heure->ms() < 0) return kVide;
  return heure->timePart().toString(QStringLiteral("hh:mm"));
}
