/*
 * Turns an Excel workbook into CSV files beside it. LireClasseur picks a reader from the file's
 * signature and converts its failures into Error; the readers' cells are gathered by Grille and
 * formatted by the ClasseurCellules rules. ExcelToCsv and ExcelToCsvMulti read the whole workbook
 * first, then replace the CSV files, so a workbook that cannot be read leaves earlier exports
 * untouched.
 */
#include "foundation/common/classeur.h"
#include "foundation/common/classeur_lecteurs.h"
#include "foundation/common/text_files.h"
#include "platform/base/errors.h"
#include "platform/base/user_interaction.h"
#include <QtCore/QDate>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <cmath>

namespace {

enum class Genre { Inconnu, Xlsx, Xls };

// The package's or the compound file's signature, else the extension.
Genre genreClasseur(const QString& path) {
  QFile f(path);
  if (f.open(QIODevice::ReadOnly)) {
    const QByteArray debut = f.read(8);
    if (debut.startsWith("PK\x03\x04")) return Genre::Xlsx;
    if (debut.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1"))) return Genre::Xls;
  }
  // Reached when the file cannot be opened or bears neither signature. A text file named .xls
  // therefore still goes to the BIFF reader, whose reason ends up in the message.
  const QString ext = QFileInfo(path).suffix().toLower();
  if (ext == QLatin1String("xls")) return Genre::Xls;
  if (ext.startsWith(QLatin1String("xls"))) return Genre::Xlsx;
  return Genre::Inconnu;
}

// Drops the last suffix alone: deux.feuilles.xlsx gives deux.feuilles.
QString sansExtension(const QString& path) {
  const QFileInfo fi(path);
  return fi.path() + QLatin1Char('/') + fi.completeBaseName();
}

}  // namespace

namespace ClasseurLecteurs {

// Empty values are turned away before the grid grows, so blank cells at the end add no row or
// column. Placing a value at (3, 0) in an empty grid creates rows 0 to 3, the first three without
// cells until Lignes pads them.
void Grille::Poser(int ligne, int colonne, const QString& valeur) {
  if (valeur.isEmpty() || ligne < 0 || colonne < 0) return;
  while (lignes_.size() <= ligne) lignes_.append(QStringList());
  QStringList& l = lignes_[ligne];
  while (l.size() <= colonne) l.append(QString());
  l[colonne] = valeur;
}

QList<QStringList> Grille::Lignes() const {
  qsizetype largeur = 0;
  for (const QStringList& l : lignes_) largeur = std::max(largeur, l.size());
  QList<QStringList> out = lignes_;
  for (QStringList& l : out)
    while (l.size() < largeur) l.append(QString());
  return out;
}

}  // namespace ClasseurLecteurs

namespace ClasseurCellules {

// Whole values under 1e15 in size are printed as integers. The rest take the shortest decimal
// form: 3.5 gives "3.5", then "3,5". 1e20 goes that way too and comes out as plain digits, since
// the 'f' format uses no exponent.
QString Nombre(double valeur) {
  if (std::isfinite(valeur) && valeur == std::floor(valeur) && std::fabs(valeur) < 1e15)
    return QString::number(static_cast<qint64>(valeur));
  QString s = QString::number(valeur, 'f', QLocale::FloatingPointShortest);
  return s.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString DateSerie(double serie, bool avecHeure, bool base1904) {
  // Excel counts a 29/02/1900 that never was: before it, day 1 is 01/01/1900.
  QDate base = base1904 ? QDate(1904, 1, 1) : (serie < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30));
  auto jours = static_cast<qint64>(std::floor(serie));
  // The time is rounded to the minute: 40242.99999 leaves 1439.9856 minutes, rounded to 1440,
  // which would show as 24:00. The carry makes it 00:00 of the next day, and it applies even when
  // the time is not shown.
  auto minutes = static_cast<qint64>(std::llround((serie - std::floor(serie)) * 1440.0));
  if (minutes >= 1440) {
    ++jours;
    minutes -= 1440;
  }
  const QDate d = base.addDays(jours);
  QString s = d.toString(QStringLiteral("dd/MM/yyyy"));
  if (avecHeure)
    s += QStringLiteral(" %1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
  return s;
}

bool FormatDate(int numFmtId, const QString& code, bool* avecHeure) {
  *avecHeure = false;
  // Among these built-in formats, 14 to 17 show a date alone and 18 to 22 a time.
  if (numFmtId >= 14 && numFmtId <= 22) {
    *avecHeure = numFmtId >= 18;
    return true;
  }
  if (numFmtId < 164 || code.isEmpty()) return false;
  // Only the first section counts; quoted texts, escaped characters and
  // bracketed parts ([$-40C], [Red]) are no placeholders.
  QString c;
  bool guillemets = false;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar ch = code.at(i);
    if (guillemets) {
      if (ch == QLatin1Char('"')) guillemets = false;
      continue;
    }
    if (ch == QLatin1Char('"')) guillemets = true;
    else if (ch == QLatin1Char('\\') || ch == QLatin1Char('_') || ch == QLatin1Char('*')) ++i;
    else if (ch == QLatin1Char(';')) break;
    else if (ch == QLatin1Char('[')) {
      // The whole bracket is jumped, so the C of [$-40C] is not read as a letter. An unclosed one
      // ends the scan, and what was collected before it is still judged.
      const qsizetype fin = code.indexOf(QLatin1Char(']'), i);
      if (fin < 0) break;
      i = fin;
    } else c += ch.toLower();
  }
  // Left in, the a and p would count as unknown letters and refuse the format.
  c.remove(QStringLiteral("am/pm"));
  c.remove(QStringLiteral("a/p"));
  bool date = false, heure = false;
  for (const QChar ch : c) {
    switch (ch.unicode()) {
      // An m may be a month or a minute, so it settles nothing: dd/mm is a date through its d,
      // hh:mm a time through its h, and mm alone is refused.
      case 'd': case 'y': case 'e': case 'm': date = date || ch != QLatin1Char('m'); break;
      case 'h': case 's': heure = true; break;
      case '0': case '#': case '?': case '@': return false;
      default:
        if (ch.isLetter()) return false;
    }
  }
  // A pure time format such as hh:mm answers true as well, with *avecHeure set.
  if (!date && !heure) return false;
  *avecHeure = heure;
  return true;
}

}  // namespace ClasseurCellules

QList<FeuilleClasseur> LireClasseur(const QString& path) {
  try {
    if (!QFileInfo(path).isFile()) throw ClasseurIllisible{QStringLiteral("fichier introuvable")};
    switch (genreClasseur(path)) {
      case Genre::Xlsx: return ClasseurLecteurs::LireXlsx(path);
      case Genre::Xls: return ClasseurLecteurs::LireXls(path);
      case Genre::Inconnu: break;
    }
    throw ClasseurIllisible{QStringLiteral("ce n'est pas un classeur Excel")};
  } catch (const ClasseurIllisible& e) {
    throw Error(QStringLiteral("Impossible de lire le classeur ") + path + QStringLiteral(" : ") + e.raison);
  }
}

QString LigneCsvClasseur(const QStringList& valeurs) {
  QStringList out;
  out.reserve(valeurs.size());
  for (const QString& v : valeurs) {
    if (v.contains(QLatin1Char(',')) || v.contains(QLatin1Char('"')) || v.contains(QLatin1Char('\n')) ||
        v.contains(QLatin1Char('\r'))) {
      QString q = v;
      // Inner quotes are doubled before the outer pair is added: dit "oui" becomes "dit ""oui""".
      q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
      out.append(QLatin1Char('"') + q + QLatin1Char('"'));
    } else {
      out.append(v);
    }
  }
  return out.join(QLatin1Char(','));
}

void EcrireFeuilleCsv(const FeuilleClasseur& feuille, const QString& path) {
  QStringList lignes;
  lignes.reserve(feuille.lignes.size());
  for (const QStringList& l : feuille.lignes) lignes.append(LigneCsvClasseur(l));
  // A sheet of an import (pupils, families): the owner's alone.
  EcrireLignesFichier(path, lignes, EncodageFichier::Utf8, AccesFichier::ProprietaireSeul);
}

QString ExcelToCsv(const QString& classeur) {
  if (classeur.isEmpty() || !QFileInfo(classeur).isFile()) return QString();
  const QList<FeuilleClasseur> feuilles = LireClasseur(classeur);
  // A missing file gives an empty path, but a workbook without sheets is an error; ExcelToCsvMulti
  // returns an empty list for it.
  if (feuilles.isEmpty())
    throw Error(QStringLiteral("Impossible de lire le classeur ") + classeur + QStringLiteral(" : aucune feuille"));
  const QString cible = sansExtension(classeur) + QStringLiteral(".csv");
  QFile::remove(cible);
  if (feuilles.size() > 1)
    UserInteraction::get().systemMessage(
        QStringLiteral("Attention il y a plusieurs classeurs dans le fichier. Seule le premier classeur sera exporté"),
        QString(), MessageKind::Warning);
  EcrireFeuilleCsv(feuilles.first(), cible);
  return cible;
}

QStringList ExcelToCsvMulti(const QString& classeur) {
  QStringList out;
  if (classeur.isEmpty() || !QFileInfo(classeur).isFile()) return out;
  const QList<FeuilleClasseur> feuilles = LireClasseur(classeur);
  const QString base = sansExtension(classeur);
  for (qsizetype i = 0; i < feuilles.size(); ++i) {
    // Numbered from 1, so cartes.xls gives cartes.1.csv, even when it has a single sheet.
    const QString cible = base + QLatin1Char('.') + QString::number(i + 1) + QStringLiteral(".csv");
    out.append(cible);
    QFile::remove(cible);
    EcrireFeuilleCsv(feuilles.at(i), cible);
  }
  return out;
}
