/*
 * Keeps the SQL console's saved queries and its history, and turns edited lines into statement
 * text. Each query is a ".sql" file in the "sql" subfolder, while the history is one text file
 * holding one query per line in comma-text form. Charger fills the lists in memory; changes made
 * there reach the disk through the two Enregistrer methods, except that SupprimerRequete deletes
 * the file at once. EstSelect asks the database what kind of statement a text is.
 */
#include "admin/console_sql.h"
#include "foundation/common/files_folders.h"
#include "platform/base/errors.h"
#include "platform/base/fichier_prive.h"
#include "platform/base/texte_utf8.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QTextStream>

namespace {

// A file that cannot be opened gives an empty list, and only `ok` tells it from an empty file.
// Charger passes no `ok`, so a missing history simply loads as empty.
QStringList lire(const QString& fichier, bool* ok = nullptr) {
  QFile f(fichier);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
    if (ok) *ok = false;
    return {};
  }
  if (ok) *ok = true;
  QString texte = QString::fromUtf8(f.readAll());
  // Drops the line feed that ecrire puts after the last line; otherwise each load would add an
  // empty line at the end.
  if (texte.endsWith(QLatin1Char('\n'))) texte.chop(1);
  if (texte.isEmpty()) return {};
  return texte.split(QLatin1Char('\n'));
}

void ecrire(const QString& fichier, const QStringList& lignes) {
  // QSaveFile replaces the destination only at commit, so a failed write leaves the previous file
  // in place.
  QSaveFile f(fichier);
  QByteArray octets;
  for (const QString& l : lignes) octets += l.toUtf8() + '\n';
  // Queries may name individuals: the owner's alone.
  if (!OuvrirFichierPrive(f) || f.write(octets) != octets.size() || !f.commit())
    throw Error(S("Impossible d'écrire le fichier ") + fichier);
}

bool aQuoter(const QString& s) {
  // Unquoted, an empty line would leave nothing between its commas; as "" it is explicit, even
  // when it is the only line.
  if (s.isEmpty()) return true;
  for (QChar c : s)
    if (c.unicode() <= ' ' || c == QLatin1Char(',') || c == QLatin1Char('"')) return true;
  return false;
}

}  // namespace

// The lines "select *", "" and "from T" become "select *","","from T". A quote inside a line is
// doubled, which DepuisCommaText undoes.
QString CommaText(const QStringList& lignes) {
  QStringList items;
  for (const QString& l : lignes) {
    if (!aQuoter(l)) {
      items << l;
      continue;
    }
    QString q = l;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    items << QLatin1Char('"') + q + QLatin1Char('"');
  }
  return items.join(QLatin1Char(','));
}

QStringList DepuisCommaText(const QString& texte) {
  QStringList items;
  int i = 0;
  const int n = int(texte.size());
  auto blancs = [&] {
    while (i < n && texte[i].unicode() <= ' ') ++i;
  };
  blancs();
  while (i < n) {
    QString item;
    // Inside quotes, blanks and commas belong to the item and a doubled quote stands for one; a
    // single quote closes it. A missing closing quote lets the item run to the end of the text.
    if (texte[i] == QLatin1Char('"')) {
      ++i;
      while (i < n) {
        if (texte[i] == QLatin1Char('"')) {
          if (i + 1 < n && texte[i + 1] == QLatin1Char('"')) {
            item += QLatin1Char('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += texte[i++];
      }
    } else {
      while (i < n && texte[i].unicode() > ' ' && texte[i] != QLatin1Char(',')) item += texte[i++];
    }
    items << item;
    blancs();
    if (i < n && texte[i] == QLatin1Char(',')) {
      ++i;
      blancs();
      // A final comma announces one more, empty item: "a," gives "a" and "".
      if (i == n) items << QString();
    }
  }
  return items;
}

TConsoleSQL::TConsoleSQL(const QString& dossier) : dossier_(dossier) {}

QString TConsoleSQL::DossierRequetes() const { return dossier_ + S("/sql"); }

QString TConsoleSQL::FichierHistorique() const { return dossier_ + S("/sql_utils.txt"); }

QString TConsoleSQL::FichierRequete(const QString& designation) const {
  const QString nom = NomFichierValide(designation).trimmed();
  // An empty path means that the name yields no usable file name; callers test for it and leave
  // the disk alone.
  if (nom.isEmpty()) return QString();
  return DossierRequetes() + QLatin1Char('/') + nom + S(".sql");
}

void TConsoleSQL::Charger() {
  Requetes.clear();
  const QFileInfoList fichiers =
      QDir(DossierRequetes()).entryInfoList({S("*.sql")}, QDir::Files, QDir::Name);
  // completeBaseName removes the last suffix only, so "stats.2.sql" is loaded as "stats.2".
  for (const QFileInfo& fi : fichiers) DefinirRequete(fi.completeBaseName(), lire(fi.absoluteFilePath()));
  Historique = lire(FichierHistorique());
}

int TConsoleSQL::IndexRequete(const QString& designation) const {
  for (int i = 0; i < Requetes.size(); ++i)
    if (Requetes[i].Designation == designation) return i;
  return -1;
}

void TConsoleSQL::DefinirRequete(const QString& designation, const QStringList& lignes) {
  // Names are compared exactly, case included; an existing query keeps its place in the list and
  // only its lines change.
  const int i = IndexRequete(designation);
  if (i >= 0) Requetes[i].Lignes = lignes;
  else Requetes.append({designation, lignes});
}

void TConsoleSQL::SupprimerRequete(const QString& designation) {
  const QString fichier = FichierRequete(designation);
  // The file goes first: if it cannot be removed, the exception leaves the query in the list. A
  // query that was never saved has no file and only leaves the list.
  if (!fichier.isEmpty() && QFileInfo::exists(fichier) && !QFile::remove(fichier))
    throw Error(S("Impossible de supprimer le fichier ") + fichier);
  const int i = IndexRequete(designation);
  if (i >= 0) Requetes.removeAt(i);
}

void TConsoleSQL::EnregistrerRequetes() const {
  if (!QDir().mkpath(DossierRequetes())) throw Error(S("Impossible de créer le dossier ") + DossierRequetes());
  // Writes the queries in the list and deletes nothing.
  for (const TRequeteSQL& r : Requetes) {
    const QString fichier = FichierRequete(r.Designation);
    if (!fichier.isEmpty()) ecrire(fichier, r.Lignes);
  }
}

QString TConsoleSQL::AjouterHistorique(const QStringList& lignes) {
  const QString item = CommaText(lignes);
  // Removing earlier copies before the insertion moves a repeated query to the top instead of
  // listing it twice.
  Historique.removeAll(item);
  Historique.prepend(item);
  return item;
}

void TConsoleSQL::EnregistrerHistorique() const {
  QDir().mkpath(dossier_);
  ecrire(FichierHistorique(), Historique);
}

QString TConsoleSQL::Instruction(const QStringList& lignes) {
  QString sql;
  for (const QString& l : lignes)
    if (!l.isEmpty()) sql += l + QLatin1Char(' ');
  return sql;
}

bool TConsoleSQL::EstSelect(Attachment& base, const QString& instruction) {
  // The transaction is declared before the statement, so it outlives it. The statement is not
  // executed here.
  Transaction tr(base, Isolation::ReadOnly);
  const Statement st(tr, instruction);
  return st.isSelect();
}

// Unlike Instruction, drops lines made only of blanks and puts the space before each line: "select
// *" and "from T" give " select * from T", where Instruction gives "select * from T ".
QString TConsoleSQL::InstructionSelection(const QStringList& lignes) {
  QString sql;
  for (const QString& l : lignes)
    if (!l.trimmed().isEmpty()) sql += QLatin1Char(' ') + l;
  return sql;
}
