/*
 * Turns a youth-card file into rows of an in-memory dataset walked in name order. Lire settles the
 * path (a workbook becomes a CSV), then hands it to the reader of the chosen Format, which empties
 * the report and rebuilds the dataset before looking at the lines. The title layouts share
 * lireTitres, which takes separator and column positions from the header; the old layout has its
 * own loop on fixed positions. An Error raised on a data line becomes a report line and the
 * reading goes on, while one about the header leaves Lire. The settings must be in place before
 * Lire is called.
 */
#include "exchange/carte_jeune_fichier.h"
#include "exchange/correspondance_colonne.h"
#include "foundation/common/classeur.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/text_routines.h"
#include "foundation/common/valeur_trop_longue.h"
#include "platform/base/errors.h"
#include "platform/base/user_interaction.h"
#include "platform/base/win1252.h"
#include "platform/data/field.h"
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <algorithm>

namespace {

const QString formatIncorrect = QStringLiteral("Format du fichier incorrect");

// Tells a totals line from a person in the Occitanie layouts: "TOTAL 2019" in the name column
// holds a digit, so the row is dropped.
bool aChiffre(const QString& s) {
  return std::any_of(s.begin(), s.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// Expects a line passed through NormaliserLigne. "PRENOM" holds "NOM" too, so a header without a
// name column can pass here; the column check in lireTitres then refuses it.
bool enteteTrouvee(const QString& normalisee) {
  return normalisee.contains(QLatin1String("CARTE")) && normalisee.contains(QLatin1String("NOM"));
}

// The pieces of a header at ';', else ','; else (Auvergne-Rhône-Alpes) TAB.
// Fewer than 4 pieces with every separator: false.
bool separer(const QString& entete, bool tab, QChar* separateur, QStringList* pieces) {
  // The order decides: the first sign giving 4 pieces wins, so a header cut by ';' keeps ';' even
  // when its titles hold commas. "CARTE;NOM;PRENOM" gives 3 pieces and is refused.
  QList<QChar> essais = {QLatin1Char(';'), QLatin1Char(',')};
  if (tab) essais.append(QLatin1Char('\t'));
  for (QChar s : essais) {
    *pieces = entete.split(s);
    if (pieces->size() >= 4) {
      *separateur = s;
      return true;
    }
  }
  return false;
}

// An absent column has index -1 and reads as an empty string, so callers need no test of their
// own.
QString piece(const QStringList& pieces, int i) { return i >= 0 && i < pieces.size() ? pieces.at(i) : QString(); }

}  // namespace

// The highest index a data row must reach. With badge 0, nom 1, prenom 2 and dossier 3 it is 3, so
// a row needs at least 4 pieces.
int TFichierCarteJeune::Colonnes::Max() const { return std::max({badge, nom, prenom, dossier, uid, opposition}); }

TFichierCarteJeune::TFichierCarteJeune() { creerCDS(); }

void TFichierCarteJeune::creerCDS() {
  // Closed and emptied of its definitions first, since each reading on the same object comes
  // through here again. The widths 12 and 50 below must stay equal to the limits in
  // ajusterTailles.
  cds_.Close();
  cds_.FieldDefs().Clear();
  cds_.FieldDefs().Add(QStringLiteral("badge"), FieldType::String, 12);
  cds_.FieldDefs().Add(QStringLiteral("nom"), FieldType::String, 50);
  cds_.FieldDefs().Add(QStringLiteral("prenom"), FieldType::String, 50);
  cds_.FieldDefs().Add(QStringLiteral("etablissement"), FieldType::String, 30);
  cds_.FieldDefs().Add(QStringLiteral("NFind"), FieldType::Integer);
  cds_.FieldDefs().Add(QStringLiteral("dossier"), FieldType::Integer);
  cds_.FieldDefs().Add(QStringLiteral("statut"), FieldType::Integer);
  cds_.FieldDefs().Add(QStringLiteral("individu"), FieldType::Integer);
  cds_.FieldDefs().Add(QStringLiteral("UID"), FieldType::String, 20);
  cds_.FieldDefs().Add(QStringLiteral("opposition"), FieldType::Boolean);
  cds_.IndexDefs().Clear();
  cds_.IndexDefs().Add(QStringLiteral("CDSIndexNom"), QStringLiteral("nom"));
  cds_.CreateDataSet();
  cds_.SetIndexName(QStringLiteral("CDSIndexNom"));
}

QString TFichierCarteJeune::FichierAImporter(const QString& fichier) {
  if (QFileInfo(fichier).suffix().toLower().contains(QLatin1String("xls"))) return ExcelToCsv(fichier);
  return fichier;
}

void TFichierCarteJeune::Lire(const QString& fichier) {
  const QString csv = FichierAImporter(fichier);
  // Set before the switch because LireFichierRhonesAlpes picks its decoding from it.
  csvDuClasseur_ = csv != fichier;
  switch (Format) {
    case FormatCarteJeune::OccitanieAncien: LireAncienFormat(csv); break;
    case FormatCarteJeune::Occitanie2016:
    case FormatCarteJeune::Occitanie2017: LireNouveauFormat(csv); break;
    case FormatCarteJeune::RhonesAlpes: LireFichierRhonesAlpes(csv); break;
  }
}

QString TFichierCarteJeune::NormaliserLigne(const QString& ligne) {
  // Trimmed last, so that blanks uncovered by the removed signs go too. Only the ends of the line
  // are trimmed: pieces split from it later keep their own blanks.
  return SansAccent(SupprimeCaracteres(ligne, u"\"+=")).toUpper().trimmed();
}

// The result stays text so that leading zeros survive: "1 234 567" gives "1234567" and "00042" is
// unchanged. The Error is caught by the line loops, which report the line and go on.
QString TFichierCarteJeune::NumeroCarte(const QString& valeur) {
  // Blanks are thousands separators; any other sign (a decimal comma, a
  // letter) makes another number of what is left: the row is refused.
  for (QChar c : valeur)
    if (!c.isDigit() && !c.isSpace()) throw Error(QStringLiteral("Numéro de carte incorrect : ") + valeur);
  return ChiffresSeuls(valeur);
}

QString TFichierCarteJeune::PremierPrenomCarte(const QString& prenom) {
  // Trimmed before the search: a leading blank would otherwise be found at 0 and leave an empty
  // name.
  const QString s = MajusculeSansAccent(prenom.trimmed());
  qsizetype fin = s.size();
  // The nearer of the two signs wins: in "ANNE MARIE-LOU" the blank is at 4 and the hyphen at 10,
  // so "ANNE" is kept.
  for (QChar c : {QLatin1Char(' '), QLatin1Char('-')}) {
    const qsizetype i = s.indexOf(c);
    if (i >= 0) fin = std::min(fin, i);
  }
  return s.left(fin);
}

QString TFichierCarteJeune::ExtraireUID(const QString& valeur) const {
  // A setting of zero or less means no cut. With 10, the 14 characters "04A1B2C3D4E5F6" become
  // "B2C3D4E5F6".
  if (NbCaracteresUID <= 0 || valeur.size() <= NbCaracteresUID) return valeur;
  return valeur.right(NbCaracteresUID);
}

// A bad file number does not refuse the row: "1 234" gives 1234, while "abc", an empty cell or a
// number too large for an int gives an invalid QVariant and the field is left unset.
QVariant TFichierCarteJeune::dossier(const QString& valeur) {
  QString s;
  for (QChar c : valeur)
    if (!c.isSpace()) s += c;
  bool ok = false;
  const int n = s.toInt(&ok);
  return ok ? QVariant(n) : QVariant();
}

// Titles must match exactly, so "NUMERO DE CARTE" is not the card column here. When a title is
// repeated the last one wins.
TFichierCarteJeune::Colonnes TFichierCarteJeune::ColonnesFormat2016(const QStringList& titres) {
  Colonnes c;
  for (int i = 0; i < titres.size(); ++i) {
    const QString& t = titres.at(i);
    if (t == QLatin1String("CARTE")) c.badge = i;
    else if (t == QLatin1String("NOM")) c.nom = i;
    else if (t == QLatin1String("PRENOM")) c.prenom = i;
  }
  return c;
}

TFichierCarteJeune::Colonnes TFichierCarteJeune::ColonnesFormat2017(const QStringList& titres) {
  // A UTF-8 "PRÉNOM" read as Windows-1252 and folded: "PRA©NOM".
  const QString prenomAnsi = QStringLiteral("PRA") + QChar(169) + QStringLiteral("NOM");
  Colonnes c;
  for (int i = 0; i < titres.size(); ++i) {
    const QString& t = titres.at(i);
    // "RO DE CARTE" avoids the accented letter, so the title also matches when UTF-8 was read as
    // Windows-1252 ("NUMA©RO DE CARTE"). The name is compared whole because "PRENOM DU JEUNE"
    // contains "NOM DU JEUNE".
    if (t.contains(QLatin1String("RO DE CARTE"))) c.badge = i;
    else if (t == QLatin1String("NOM DU JEUNE")) c.nom = i;
    else if (t.contains(QLatin1String("PRENOM")) || t.contains(prenomAnsi)) c.prenom = i;
    else if (t.contains(QLatin1String("DOSSIER"))) c.dossier = i;
  }
  // A missing file number alone does not start the look-up, as that column is optional. Below,
  // only columns still at -1 are looked up, so a title recognised above is never replaced.
  if (c.nom >= 0 && c.prenom >= 0 && c.badge >= 0) return c;
  const QString type = QStringLiteral("CJ2017");
  try {
    if (c.nom < 0) c.nom = TCorrespondanceColonneDM::IndexColonne(titres, type, QStringLiteral("nom"));
    if (c.prenom < 0) c.prenom = TCorrespondanceColonneDM::IndexColonne(titres, type, QStringLiteral("prenom"));
    if (c.badge < 0) c.badge = TCorrespondanceColonneDM::IndexColonne(titres, type, QStringLiteral("badge"));
    if (c.dossier < 0) c.dossier = TCorrespondanceColonneDM::IndexColonne(titres, type, QStringLiteral("dossier"));
  } catch (const Error&) {
    // The titles of the file alone decide.
  }
  return c;
}

TFichierCarteJeune::Colonnes TFichierCarteJeune::ColonnesRhonesAlpes(const QStringList& titres) {
  Colonnes c;
  for (int i = 0; i < titres.size(); ++i) {
    const QString t = titres.at(i).toUpper();
    // The name is tested by equality because "PRENOM" contains "NOM". A title holding several of
    // these words goes to the first test that accepts it.
    if (t.contains(QLatin1String("NUMERO CARTE"))) c.badge = i;
    else if (t == QLatin1String("NOM")) c.nom = i;
    else if (t.contains(QLatin1String("PRENOM"))) c.prenom = i;
    else if (t.contains(QLatin1String("DOSSIER"))) c.dossier = i;
    else if (t.contains(QLatin1String("UID"))) c.uid = i;
    else if (t.contains(QLatin1String("OPPOSITION"))) c.opposition = i;
  }
  return c;
}

QStringList TFichierCarteJeune::lignesUtf8(const QString& fichier) const {
  if (!QFileInfo(fichier).isFile()) throw Error(QStringLiteral("Impossible de lire le fichier ") + fichier);
  return ChargeFichierTexteUtf8(fichier);
}

void TFichierCarteJeune::rapporter(const QString& ligne) { dire(QStringLiteral("Erreur : Ligne non importée : ") + ligne); }

void TFichierCarteJeune::dire(const QString& texte) {
  Rapport.append(texte);
  // Journal may be left unset, and calling an empty std::function would throw, hence the test.
  if (Format == FormatCarteJeune::RhonesAlpes && Journal) Journal(texte);
}

// The card is checked before the names, so a refused line leaves a single report line and no
// message about cuts in a row that is not stored.
bool TFichierCarteJeune::ajusterTailles(int ligne, QString& nom, QString& prenom, const QString& badge) {
  // The CDS's widths, those of INDIVIDU.NOM and of the histories' NOM and
  // PRENOM: a name is still the row's once cut, a card number is not.
  if (badge.size() > 12) {
    dire(QStringLiteral("Erreur : ") + LigneRefusee({ligne, QStringLiteral("carte"), badge, 12}));
    return false;
  }
  QStringList coupes;
  nom = CouperEtDire(ligne, QStringLiteral("nom"), nom, 50, coupes);
  prenom = CouperEtDire(ligne, QStringLiteral("prénom"), prenom, 50, coupes);
  for (const QString& c : coupes) dire(c);
  return true;
}

void TFichierCarteJeune::progression(int ligne) const {
  // `ligne` counts from 0: index 9 reports 10, index 19 reports 20. Without a registered
  // interaction the reading goes on without progress.
  if ((ligne + 1) % 10 == 0 && UserInteraction::isRegistered()) UserInteraction::get().progressStep(ligne + 1, QString());
}

void TFichierCarteJeune::lireTitres(const QStringList& lignes, bool rhonesAlpes) {
  const bool occitanie = !rhonesAlpes;
  int entete = -1;
  QChar sep;
  Colonnes col;
  for (int i = 0; i < lignes.size(); ++i) {
    const QString& lue = lignes.at(i);
    // The whole line is normalised before it is split, so stored names are in capitals without
    // accents; the report quotes the line as it was read.
    const QString n = NormaliserLigne(lue);
    if (entete < 0) {
      if (!enteteTrouvee(n)) continue;
      entete = i;
      QStringList titres;
      // Outside the try below, so a header that cannot be split ends the reading; no later line is
      // tried as header.
      if (!separer(n, rhonesAlpes, &sep, &titres))
        throw Error(rhonesAlpes ? QStringLiteral("Format du fichier incorrect. Pas de colonnes") : formatIncorrect);
      switch (Format) {
        case FormatCarteJeune::Occitanie2016: col = ColonnesFormat2016(titres); break;
        case FormatCarteJeune::RhonesAlpes: col = ColonnesRhonesAlpes(titres); break;
        default: col = ColonnesFormat2017(titres); break;
      }
      // File number and opposition may be missing; the UID is compulsory for Auvergne-Rhône-Alpes
      // only.
      if (col.badge < 0 || col.nom < 0 || col.prenom < 0 || (rhonesAlpes && col.uid < 0)) throw Error(formatIncorrect);
      continue;
    }
    progression(i);
    try {
      const QStringList p = n.split(sep);
      if (p.size() <= col.Max()) {
        // A row cut short (the file's end lost) is reported, not passed over.
        if (!n.isEmpty() && !QString(n).remove(sep).trimmed().isEmpty()) throw Error(QString());
        // Blank lines and lines made only of separators pass without a report line.
        continue;
      }
      if (piece(p, col.badge).isEmpty() || piece(p, col.nom).isEmpty() || piece(p, col.prenom).isEmpty()) continue;
      if (rhonesAlpes && piece(p, col.uid).isEmpty()) continue;
      // Not applied to Auvergne-Rhône-Alpes, where a name with a digit is kept.
      if (occitanie && aChiffre(piece(p, col.nom))) continue;
      const QString badge = NumeroCarte(piece(p, col.badge));
      QString nom = piece(p, col.nom), prenom = PremierPrenomCarte(piece(p, col.prenom));
      // ajusterTailles has already reported the refusal; throwing here would report the line
      // twice.
      if (!ajusterTailles(i + 1, nom, prenom, badge)) continue;
      cds_.Append();
      cds_.FieldByName(QStringLiteral("badge")).SetAsString(badge);
      cds_.FieldByName(QStringLiteral("nom")).SetAsString(nom);
      cds_.FieldByName(QStringLiteral("prenom")).SetAsString(prenom);
      if (col.dossier >= 0) {
        const QVariant d = dossier(piece(p, col.dossier));
        if (d.isValid()) cds_.FieldByName(QStringLiteral("dossier")).SetAsInteger(d.toInt());
      }
      if (rhonesAlpes) {
        cds_.FieldByName(QStringLiteral("UID")).SetAsString(ExtraireUID(piece(p, col.uid)));
        if (col.opposition >= 0)
          cds_.FieldByName(QStringLiteral("opposition"))
              .SetAsBoolean(piece(p, col.opposition).toUpper().contains(QLatin1String("OPPOSITION")));
      }
      cds_.Post();
    } catch (const Error&) {
      // The Error may come before Append (a bad card number) or after it. Only then is a row being
      // edited, and Cancel drops it so that no half-filled row stays.
      if (cds_.IsEditing()) cds_.Cancel();
      rapporter(lue);
    }
  }
  if (entete < 0) throw Error(formatIncorrect);
}

void TFichierCarteJeune::commencer() {
  // A reading reports its own lines: those of the window's earlier files are
  // not this file's.
  Rapport.clear();
  // Done before the file is opened, so a reading refused for its path or header leaves an empty
  // dataset, not the rows of the previous file.
  creerCDS();
}

void TFichierCarteJeune::LireNouveauFormat(const QString& fichierCsv) {
  commencer();
  lireTitres(lignesUtf8(fichierCsv), false);
  cds_.First();
}

void TFichierCarteJeune::LireFichierRhonesAlpes(const QString& fichierCsv) {
  commencer();
  // Taken as bytes and cut into lines before decoding, because the encoding depends on the
  // settings; the Occitanie readers go through lignesUtf8 instead.
  QFile f(fichierCsv);
  if (!f.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("Impossible de lire le fichier ") + fichierCsv);
  QStringList lignes;
  // The lines as stored (Windows-1252), or UTF-8 when the box says so or
  // when the program wrote the CSV from a workbook.
  for (const QByteArray& l : DecoupeLignes(f.readAll()))
    lignes.append(Utf8ToAnsi || csvDuClasseur_ ? Win1252::decodeUtf8OrWin1252(l) : Win1252::decode(l));
  lireTitres(lignes, true);
  cds_.First();
}

void TFichierCarteJeune::LireAncienFormat(const QString& fichierCsv) {
  commencer();
  const QStringList lignes = lignesUtf8(fichierCsv);
  int entete = -1;
  QChar sep;
  // The first line is a title, never the header.
  for (int i = 1; i < lignes.size(); ++i) {
    const QString& lue = lignes.at(i);
    if (entete < 0) {
      if (!enteteTrouvee(NormaliserLigne(lue))) continue;
      QStringList titres;
      // Unlike lireTitres, a line that looks like the header but has too few pieces, such as
      // "CARTE NOM", is reported and the search goes on.
      if (!separer(NormaliserLigne(lue), false, &sep, &titres)) {
        rapporter(lue);
        continue;
      }
      entete = i;
      continue;
    }
    progression(i);
    try {
      // Split from the line as read, so the name keeps its case and accents ("Renée"); only the
      // first name is folded, by PremierPrenomCarte.
      const QStringList p = lue.split(sep);
      // Index 12 is the last one read, so 13 pieces are needed. Shorter lines are skipped without
      // a report.
      if (p.size() < 13) continue;
      // Piece 1 must be filled although it is not stored; piece 4 is the card and piece 8 the
      // name. An empty first name does not exclude the row.
      if (p.at(1).isEmpty() || p.at(4).isEmpty() || p.at(8).isEmpty() || aChiffre(p.at(8))) continue;
      const QString badge = NumeroCarte(p.at(4));
      QString nom = p.at(8), prenom = PremierPrenomCarte(p.at(12));
      if (!ajusterTailles(i + 1, nom, prenom, badge)) continue;
      cds_.Append();
      cds_.FieldByName(QStringLiteral("badge")).SetAsString(badge);
      cds_.FieldByName(QStringLiteral("nom")).SetAsString(nom);
      cds_.FieldByName(QStringLiteral("prenom")).SetAsString(prenom);
      cds_.Post();
    } catch (const Error&) {
      if (cds_.IsEditing()) cds_.Cancel();
      rapporter(lue);
    }
  }
  if (entete < 0) throw Error(formatIncorrect);
  cds_.First();
}
