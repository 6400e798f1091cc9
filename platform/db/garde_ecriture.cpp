#include "platform/db/garde_ecriture.h"
#include "platform/db/sql_text.h"
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QStringList>
#include <array>

namespace {

struct Jeton {
  enum class Genre : quint8 { Mot, NomCite, Nombre, Symbole, Autre };
  Genre genre;
  QString texte;  // a word upper-cased, a quoted name as its content, a symbol
};

// The statement as the engine reads it: words, quoted names, numbers and
// symbols; literals and comments become one neutral token.
QList<Jeton> jetons(const QString& sql) {
  using namespace SqlText;
  QList<Jeton> out;
  const int n = int(sql.size());
  int i = 0;
  while (i < n) {
    const QChar c = sql[i];
    if (c.isSpace()) {
      ++i;
      continue;
    }
    if (c == QLatin1Char('"')) {
      QString nom;
      int j = i + 1;
      while (j < n) {
        if (sql[j] == QLatin1Char('"')) {
          if (j + 1 < n && sql[j + 1] == QLatin1Char('"')) {
            nom += QLatin1Char('"');
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        nom += sql[j++];
      }
      out.append({Jeton::Genre::NomCite, nom});
      i = j;
      continue;
    }
    const int saute = skipQuotedOrComment(sql, i);
    if (saute != i) {
      // A comment separates; a literal is a value.
      if (c == QLatin1Char('\'') || c == QLatin1Char('q') || c == QLatin1Char('Q')) out.append({Jeton::Genre::Autre, {}});
      i = saute;
      continue;
    }
    if (isIdentStart(c)) {
      int j = i;
      while (j < n && isIdentChar(sql[j])) ++j;
      out.append({Jeton::Genre::Mot, sql.mid(i, j - i).toUpper()});
      i = j;
      continue;
    }
    if (c.isDigit()) {
      int j = i;
      while (j < n && (sql[j].isDigit() || sql[j] == QLatin1Char('.'))) ++j;
      out.append({Jeton::Genre::Nombre, sql.mid(i, j - i)});
      i = j;
      continue;
    }
    out.append({Jeton::Genre::Symbole, QString(c)});
    ++i;
  }
  return out;
}

bool estMot(const QList<Jeton>& t, qsizetype k, const char* mot) {
  return k >= 0 && k < t.size() && t[k].genre == Jeton::Genre::Mot && t[k].texte == QLatin1String(mot);
}

bool estSymbole(const QList<Jeton>& t, qsizetype k, char symbole) {
  return k >= 0 && k < t.size() && t[k].genre == Jeton::Genre::Symbole && t[k].texte[0] == QLatin1Char(symbole);
}

// The name at k (a word or a quoted name), empty otherwise.
QString nomEn(const QList<Jeton>& t, qsizetype k) {
  if (k < 0 || k >= t.size()) return {};
  if (t[k].genre == Jeton::Genre::Mot || t[k].genre == Jeton::Genre::NomCite) return t[k].texte;
  return {};
}

void ajouter(EcrituresSql& e, CibleEcriture::Genre genre, const QString& nom) {
  if (nom.isEmpty()) return;
  const CibleEcriture c{genre, nom};
  if (!e.cibles.contains(c)) e.cibles.append(c);
}

// gen_id(G, increment) at k (the word GEN_ID): whether the increment is
// anything but the literal 0 (a read of the generator).
bool incrementNonNul(const QList<Jeton>& t, qsizetype k) {
  // GEN_ID ( G , …
  qsizetype j = k + 4;
  if (!estSymbole(t, k + 3, ',')) return true;
  int profondeur = 0;
  bool zero = true;
  bool vu = false;
  for (; j < t.size(); ++j) {
    if (estSymbole(t, j, '(')) ++profondeur;
    if (estSymbole(t, j, ')')) {
      if (profondeur == 0) break;
      --profondeur;
    }
    if (t[j].genre == Jeton::Genre::Nombre && !vu) {
      bool ok = false;
      zero = t[j].texte.toDouble(&ok) == 0 && ok;
      vu = true;
      continue;
    }
    zero = false;
  }
  return !(vu && zero);
}

EcrituresSql lire(const QString& sql) {
  using G = CibleEcriture::Genre;
  EcrituresSql e;
  const QList<Jeton> t = jetons(sql);
  if (t.isEmpty()) return e;
  // Schema statements write no records; a generator set by one moves.
  if (estMot(t, 0, "SET") && estMot(t, 1, "GENERATOR")) {
    ajouter(e, G::Generateur, nomEn(t, 2));
    return e;
  }
  if (estMot(t, 0, "ALTER") && (estMot(t, 1, "SEQUENCE") || estMot(t, 1, "GENERATOR"))) {
    ajouter(e, G::Generateur, nomEn(t, 2));
    return e;
  }
  // A schema change writes no records but can change what every write
  // does (a trigger) or who may make it (a grant): shown as itself, named
  // by its first words ("CREATE TRIGGER", "CREATE OR ALTER PROCEDURE").
  static const std::array<const char*, 8> schema = {"CREATE", "ALTER",   "RECREATE", "DROP",
                                                    "DECLARE", "COMMENT", "GRANT",    "REVOKE"};
  for (const char* mot : schema)
    if (estMot(t, 0, mot)) {
      QStringList mots;
      for (qsizetype k = 0; k < t.size() && mots.size() < 4 && t[k].genre == Jeton::Genre::Mot; ++k) {
        mots << t[k].texte;
        if (k > 0 && t[k].texte != QLatin1String("OR") && t[k].texte != QLatin1String("ALTER")) break;
      }
      ajouter(e, G::Schema, mots.join(QLatin1Char(' ')));
      return e;
    }
  if (estMot(t, 0, "SET") && estMot(t, 1, "STATISTICS")) {
    ajouter(e, G::Schema, QStringLiteral("SET STATISTICS"));
    return e;
  }
  // The rest of what starts with these writes nothing (SET TRANSACTION,
  // COMMIT, a savepoint released).
  static const std::array<const char*, 5> autres = {"SET", "COMMIT", "ROLLBACK", "RELEASE", "SAVEPOINT"};
  for (const char* mot : autres)
    if (estMot(t, 0, mot)) return e;
  for (qsizetype k = 0; k < t.size(); ++k) {
    if (t[k].genre != Jeton::Genre::Mot) continue;
    const QString& mot = t[k].texte;
    if (mot == QLatin1String("INSERT") && estMot(t, k + 1, "INTO")) {
      ajouter(e, G::Ajout, nomEn(t, k + 2));
    } else if (mot == QLatin1String("UPDATE")) {
      if (estMot(t, k + 1, "OR") && estMot(t, k + 2, "INSERT") && estMot(t, k + 3, "INTO")) {
        ajouter(e, G::Modification, nomEn(t, k + 4));
        k += 4;
      } else if (!estMot(t, k - 1, "FOR") && !estMot(t, k - 1, "ON") && !estMot(t, k - 1, "OR")) {
        ajouter(e, G::Modification, nomEn(t, k + 1));
      }
    } else if (mot == QLatin1String("MERGE") && estMot(t, k + 1, "INTO")) {
      ajouter(e, G::Modification, nomEn(t, k + 2));
    } else if (mot == QLatin1String("DELETE") && estMot(t, k + 1, "FROM")) {
      ajouter(e, G::Suppression, nomEn(t, k + 2));
      k += 2;
    } else if (mot == QLatin1String("EXECUTE") && estMot(t, k + 1, "PROCEDURE")) {
      ajouter(e, G::Procedure, nomEn(t, k + 2));
    } else if (mot == QLatin1String("EXECUTE") && estMot(t, k + 1, "STATEMENT")) {
      ajouter(e, G::Instruction, QStringLiteral("EXECUTE STATEMENT"));
    } else if ((mot == QLatin1String("FROM") || mot == QLatin1String("JOIN")) && estSymbole(t, k + 2, '(')) {
      ajouter(e, G::Procedure, nomEn(t, k + 1));
    } else if (mot == QLatin1String("GEN_ID") && estSymbole(t, k + 1, '(')) {
      if (incrementNonNul(t, k)) ajouter(e, G::Generateur, nomEn(t, k + 2));
    } else if (mot == QLatin1String("NEXT") && estMot(t, k + 1, "VALUE") && estMot(t, k + 2, "FOR")) {
      ajouter(e, G::Generateur, nomEn(t, k + 3));
    }
  }
  return e;
}

thread_local GardeEcriture* t_garde = nullptr;
thread_local std::array<int, std::size_t(MotifHorsEnregistrement::Nombre_)> t_motifs{};
// The record actions open on this thread, innermost last.
thread_local QList<std::pair<quint8, GenreAction>> t_actions;

}  // namespace

// The statements come back with the same few texts (datasets reopen, the
// same updates run per row): the result is kept per text, a full table
// simply dropped; never destroyed, as the parameters' table beside.
EcrituresSql LireEcrituresSql(const QString& sql) {
  struct Memo {
    QMutex verrou;
    QHash<QString, EcrituresSql> vus;
  };
  static Memo* const memo = new Memo;
  {
    QMutexLocker garde(&memo->verrou);
    if (const auto it = memo->vus.constFind(sql); it != memo->vus.cend()) return *it;
  }
  EcrituresSql e = lire(sql);
  QMutexLocker garde(&memo->verrou);
  if (memo->vus.size() >= 4096) memo->vus.clear();
  memo->vus.insert(sql, e);
  return e;
}

EcritureHorsEnregistrement::EcritureHorsEnregistrement(MotifHorsEnregistrement motif) : motif_(motif) {
  ++t_motifs[std::size_t(motif_)];
}

EcritureHorsEnregistrement::~EcritureHorsEnregistrement() { --t_motifs[std::size_t(motif_)]; }

bool EcritureHorsEnregistrement::Active(MotifHorsEnregistrement motif) { return t_motifs[std::size_t(motif)] > 0; }

ActionEnregistrement::ActionEnregistrement(quint8 domaine, GenreAction action) : domaine_(domaine) {
  t_actions.append({domaine, action});
}

ActionEnregistrement::~ActionEnregistrement() {
  for (qsizetype i = t_actions.size() - 1; i >= 0; --i)
    if (t_actions[i].first == domaine_) {
      t_actions.removeAt(i);
      return;
    }
}

std::optional<GenreAction> ActionEnregistrement::Active(quint8 domaine) {
  for (qsizetype i = t_actions.size() - 1; i >= 0; --i)
    if (t_actions[i].first == domaine) return t_actions[i].second;
  return std::nullopt;
}

void InstallerGardeEcriture(GardeEcriture* garde) { t_garde = garde; }

GardeEcriture* GardeEcritureCourante() { return t_garde; }

void VerifierEcriture(const Attachment& base, const QString& sql) {
  GardeEcriture* garde = t_garde;
  if (!garde) return;
  const EcrituresSql e = LireEcrituresSql(sql);
  if (e.vide()) return;
  garde->Verifier(base, e);
}
