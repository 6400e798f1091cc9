// Every report template: a text printing a value of the database on one line
// (wrap="false") cuts it at its box without a word when the value is longer
// than the box (a name of 60 characters, a long division or establishment).
// Such a text stretches (stretch="true": it wraps and its band grows) unless
// every value it prints is of a fixed short kind: an amount, a number, a
// date, a time, a badge number or a short code (the template's declared
// types, and the short texts of kCourts with their reason). A card's text,
// whose box is fixed, measures its value instead: printed at its size when
// LENGTH(STR(value)) fits, else in a font that fits it (visible and font
// reading that length).
#include "platform/report/template_loader.h"
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <gtest/gtest.h>

namespace {

const QString kModeles = QStringLiteral(VARNOKE_REPORT_TEMPLATES);

// The texts declared as text whose values are short by their kind, whatever
// the template (upper-cased names).
const QHash<QString, const char*>& kCourts() {
  static const QHash<QString, const char*> courts{
      {QStringLiteral("BADGE"), "badge number, digits"},
      {QStringLiteral("JOUR"), "a date"},
      {QStringLiteral("HEURE"), "a time"},
      {QStringLiteral("HEURE_DEBUT"), "a time"},
      {QStringLiteral("HEURE_FIN"), "a time"},
      {QStringLiteral("DATE_PASSAGE"), "a date"},
      {QStringLiteral("CODE_POSTAL"), "5 characters"},
      {QStringLiteral("CODE"), "establishment code, one letter"},
      {QStringLiteral("ETAB"), "establishment code, one letter"},
      {QStringLiteral("TRIMESTRE"), "1 to 3"},
      {QStringLiteral("NUM"), "a copy's number"},
  };
  return courts;
}

// Words of the expressions that name nothing declared.
bool motDuLangage(const QString& upper) {
  static const QSet<QString> mots{QStringLiteral("AND"),  QStringLiteral("OR"),         QStringLiteral("NOT"),
                                  QStringLiteral("TRUE"), QStringLiteral("FALSE"),      QStringLiteral("NULL"),
                                  QStringLiteral("MOD"),  QStringLiteral("DIV"),        QStringLiteral("PAGE"),
                                  QStringLiteral("LINE"), QStringLiteral("TOTALPAGES"), QStringLiteral("CELLW"),
                                  QStringLiteral("CELLH")};
  return mots.contains(upper);
}

// The names a text's placeholders read (not the functions they call, nor the
// quoted constants); "header.VILLE" gives "header.VILLE".
QStringList nomsLus(const QString& texte) {
  QStringList noms;
  QString t = texte;
  t.replace(QStringLiteral("[["), QString());
  static const QRegularExpression place(QStringLiteral("\\[([^\\[\\]]*)\\]"));
  static const QRegularExpression quote(QStringLiteral("'[^']*'"));
  static const QRegularExpression nom(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*(?:\\.[A-Za-z_][A-Za-z0-9_]*)?)\\s*(\\()?"));
  for (auto m = place.globalMatch(t); m.hasNext();) {
    const QString expression = m.next().captured(1).replace(quote, QStringLiteral("''"));
    for (auto n = nom.globalMatch(expression); n.hasNext();) {
      const auto mn = n.next();
      if (!mn.captured(2).isEmpty() || motDuLangage(mn.captured(1).toUpper())) continue;
      noms << mn.captured(1);
    }
  }
  return noms;
}

// Whether a declared name holds a text: a field of a dataset (qualified or
// not) or a variable; a name declared twice counts as a text when either
// declaration is one.
bool estTexte(const ReportTemplate& tpl, const QString& nom) {
  const int point = nom.indexOf(QLatin1Char('.'));
  const QString champ = point < 0 ? nom : nom.mid(point + 1);
  bool trouve = false, texte = false;
  for (const DatasetDecl& d : tpl.datasets) {
    if (point >= 0 && d.name.compare(nom.left(point), Qt::CaseInsensitive) != 0) continue;
    for (const FieldDecl& f : d.fields)
      if (f.name.compare(champ, Qt::CaseInsensitive) == 0) {
        trouve = true;
        texte = texte || f.type == ValueType::Text;
      }
  }
  if (point < 0)
    for (const VariableDecl& v : tpl.variables)
      if (v.name.compare(champ, Qt::CaseInsensitive) == 0) {
        trouve = true;
        texte = texte || v.type == ValueType::Text;
      }
  return !trouve || texte;
}

struct Balayage {
  int modeles = 0;
  int textes = 0;       // the texts with a placeholder, in their own file
  int uneLigne = 0;     // of which printed on one line, not stretched
  int noms = 0;         // the names read by those
  int mesures = 0;      // of which measured by a card's text (its size fits its value)
  QStringList coupes;   // "file:line [NAME]"
};

Balayage Balayer() {
  Balayage b;
  QStringList fichiers;
  for (QDirIterator it(kModeles, {QStringLiteral("*.rpt.xml")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
    fichiers << it.next();
  fichiers.sort();
  for (const QString& fichier : fichiers) {
    const ReportTemplate tpl = TemplateLoader::load(fichier);
    ++b.modeles;
    const QString relatif = QDir(kModeles).relativeFilePath(fichier);
    tpl.forEachBandConst([&](const Band& band) {
      for (const ReportObject& o : band.objects) {
        if (o.kind != ReportObject::Kind::Text) continue;
        // An included object is read in its own file.
        if (QFileInfo(o.where.file).fileName() != QFileInfo(fichier).fileName()) continue;
        const QStringList noms = nomsLus(o.text);
        if (noms.isEmpty()) continue;
        ++b.textes;
        if (o.attr(QStringLiteral("wrap"), QStringLiteral("true")) != QLatin1String("false") ||
            o.attr(QStringLiteral("stretch")) == QLatin1String("true"))
          continue;
        ++b.uneLigne;
        for (const QString& nom : noms) {
          ++b.noms;
          const QString champ = nom.mid(nom.indexOf(QLatin1Char('.')) + 1).toUpper();
          if (!estTexte(tpl, nom) || kCourts().contains(champ)) continue;
          // A card's text of a fixed box measures its value: shown at its
          // size when it fits, else in the font that fits it.
          const QString mesure = QStringLiteral("LENGTH(STR(%1))").arg(nom);
          if (o.attr(QStringLiteral("visible")).contains(mesure, Qt::CaseInsensitive) ||
              o.attr(QStringLiteral("font")).contains(mesure, Qt::CaseInsensitive)) {
            ++b.mesures;
            continue;
          }
          b.coupes << QStringLiteral("%1:%2 [%3]").arg(relatif).arg(o.where.line).arg(nom);
        }
      }
    });
  }
  b.coupes.removeDuplicates();
  return b;
}

TEST(ModelesTextesLongs, NoTemplatePrintsATextOfTheDatabaseOnOneLineCut) {
  const Balayage b = Balayer();
  // Every template of the folder read, every text with a value counted.
  EXPECT_EQ(b.modeles, 143);
  EXPECT_EQ(b.textes, 1899);
  EXPECT_EQ(b.uneLigne, 495);   // amounts, numbers, dates, badges, codes
  EXPECT_EQ(b.noms, 589);
  EXPECT_EQ(b.mesures, 30);
  EXPECT_EQ(b.coupes.size(), 0) << b.coupes.join(QLatin1Char('\n')).toStdString();
}

TEST(ModelesTextesLongs, TheNamesReadAreThoseOfThePlaceholders) {
  struct Cas {
    const char* texte;
    const char* noms;
  } cas[] = {
      {"[NOM] [PRENOM]", "NOM,PRENOM"},
      {"N° [[x] [header.VILLE]", "header.VILLE"},
      {"[IIF(ISNULL(badge), '', STR(badge))]", "badge,badge"},
      {"[FORMAT('#,##0.00', SUM(MONTANT))] total", "MONTANT"},
      {"[IIF(PAYE = 1 and not ACTIF, 'Oui NOM', 'Non')]", "PAYE,ACTIF"},
      {"Page [PAGE]/[TOTALPAGES]", ""},
      {"sans valeur", ""},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(nomsLus(QString::fromUtf8(c.texte)).join(QLatin1Char(',')), QString::fromUtf8(c.noms)) << c.texte;
}

}  // namespace
