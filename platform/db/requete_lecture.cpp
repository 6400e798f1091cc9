/*
 * Decides whether a typed query may run as a reading one, by two checks that
 * VerifierRequeteLecture chains: the words of its text, then the rights of the connected account.
 * Both rely on one list of names that write or move a generator, which RoutinesQuiEcrivent draws
 * from the sources stored in the database. The two Refus functions return the French reason, or an
 * empty string when they find nothing to refuse. The rest attaches with the reading account and
 * words the failures.
 */
#include "platform/db/requete_lecture.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/db/attachment.h"
#include "platform/db/db_error.h"
#include "platform/db/schema_runner.h"
#include "platform/db/sql_text.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QVariant>

// Returns the words in the order of the text, repeats included: plain ones upper-cased, quoted
// identifiers as written, nothing for literals, comments and punctuation. For example select
// "a""b", 'update' from t gives SELECT, a"b, FROM, T.
QStringList MotsSql(const QString& sql) {
  // Strings and comments are read by the one SQL reader of the program
  // (q'{…}' literals included), so that nothing is taken for a word here
  // that the engine reads as text, nor the reverse.
  QStringList mots;
  const int n = int(sql.size());
  for (int i = 0; i < n;) {
    const QChar c = sql[i];
    // An unchanged position means that no literal, quoted name or comment starts here.
    const int apres = SqlText::skipQuotedOrComment(sql, i);
    if (apres != i) {
      if (c == QLatin1Char('"')) {
        // A quoted identifier: its name as written, "" for one quote.
        const bool ferme = apres - i >= 2 && sql[apres - 1] == QLatin1Char('"');
        // For "ab" at i = 0, apres is 4 and mid(1, 2) gives ab. Without a closing quote, all that
        // follows the opening one is taken; the length test above keeps a lone quote from passing
        // for its own end.
        mots << sql.mid(i + 1, (ferme ? apres - 1 : apres) - i - 1).replace(S("\"\""), S("\""));
      }
      i = apres;
    } else if (SqlText::isIdentChar(c)) {
      const int debut = i;
      while (i < n && SqlText::isIdentChar(sql[i])) ++i;
      mots << sql.mid(debut, i - debut).toUpper();
    } else {
      ++i;
    }
  }
  return mots;
}

namespace {
// The words that write or move a generator, wherever they appear.
const char* const MotsInterdits[] = {"EXECUTE", "GEN_ID", "INSERT", "UPDATE", "DELETE", "MERGE", "AUTONOMOUS"};

// Returns the first forbidden word in the order of the table, not of the text, or an empty string.
// A quoted identifier spelled UPDATE counts like the keyword, since the list no longer tells them
// apart.
QString motInterdit(const QStringList& mots) {
  for (const char* m : MotsInterdits)
    if (mots.contains(S(m))) return S(m);
  // NEXT and VALUE are each harmless alone, so only the two side by side count; a comment between
  // them does not hide the pair, MotsSql having dropped it.
  for (int i = 0; i + 1 < mots.size(); ++i)
    if (mots[i] == S("NEXT") && mots[i + 1] == S("VALUE")) return S("NEXT VALUE FOR");
  return QString();
}
}  // namespace

// Lists, upper-cased and sorted, the procedures, functions, views and tables with computed columns
// that may write or move a generator, directly or through what they name. If P contains INSERT,
// view V selects from P and function F reads V, then P is marked by its own words, V by P and F by
// V.
QStringList RoutinesQuiEcrivent(Transaction& tr) {
  // Each object with the words of its source; an external routine has none.
  struct Objet {
    QString nom, paquet;
    QStringList mots;
    bool externe = false;
  };
  QList<Objet> objets;
  // Each query must return name, source and package in that order. With sansSourceExterne, an
  // object whose source is missing or blank is marked from the start, since its words cannot be
  // judged.
  const auto lire = [&](const QString& sql, bool sansSourceExterne) {
    Statement st(tr, sql);
    st.open();
    while (st.next()) {
      Objet o;
      o.nom = st.value(0).toString().trimmed();
      o.paquet = st.value(2).toString().trimmed();
      const QVariant source = st.value(1);
      o.externe = sansSourceExterne && (source.isNull() || source.toString().trimmed().isEmpty());
      o.mots = MotsSql(source.toString());
      objets << o;
    }
  };
  lire(S("select rdb$procedure_name, rdb$procedure_source, rdb$package_name from rdb$procedures "
         "where coalesce(rdb$system_flag, 0) = 0"),
       true);
  lire(S("select rdb$function_name, rdb$function_source, rdb$package_name from rdb$functions "
         "where coalesce(rdb$system_flag, 0) = 0"),
       true);
  // Only views have a rdb$view_blr, so plain tables stay out; the null cast fills the package
  // column that the reader expects.
  lire(S("select rdb$relation_name, rdb$view_source, cast(null as varchar(63)) from rdb$relations "
         "where rdb$view_blr is not null and coalesce(rdb$system_flag, 0) = 0"),
       false);
  // A computed column is entered under its table's name, so an expression that calls a refused
  // routine makes the whole table refused.
  lire(S("select rf.rdb$relation_name, f.rdb$computed_source, cast(null as varchar(63)) from rdb$relation_fields rf "
         "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
         "where f.rdb$computed_source is not null and coalesce(rf.rdb$system_flag, 0) = 0"),
       false);
  QSet<QString> interdits;
  // The package is marked along with its routine, so one writing routine is enough to refuse any
  // mention of its package.
  const auto marquer = [&](const Objet& o) {
    interdits.insert(o.nom.toUpper());
    if (!o.paquet.isEmpty()) interdits.insert(o.paquet.toUpper());
  };
  for (const Objet& o : objets)
    if (o.externe || !motInterdit(o.mots).isEmpty()) marquer(o);
  // What calls a refused name is refused in turn.
  for (bool encore = true; encore;) {
    encore = false;
    for (const Objet& o : objets) {
      if (interdits.contains(o.nom.toUpper())) continue;
      for (const QString& m : o.mots)
        if (interdits.contains(m)) {
          marquer(o);
          encore = true;
          break;
        }
    }
  }
  QStringList l(interdits.begin(), interdits.end());
  l.sort();
  return l;
}

// Judges the text alone, forbidden words before names. It is stricter than the write guard:
// gen_id(G, 0) and "for update" are refused here for their words, though they write nothing.
QString RefusRequeteLecture(const QString& sql, const QStringList& interdits) {
  const QString debut = S("Seule une requête de sélection qui n'écrit rien et n'avance aucun générateur peut être exécutée : ");
  const QStringList mots = MotsSql(sql);
  const QString mot = motInterdit(mots);
  if (!mot.isEmpty()) return debut + S("« ") + mot + S(" » est refusé.");
  for (const QString& m : mots)
    if (interdits.contains(m, Qt::CaseInsensitive))
      return debut + S("« ") + m + S(" » peut écrire ou avancer un générateur.");
  return QString();
}

// Judges the account of the connection that tr belongs to, whatever the query says.
QString RefusCompteLecture(Transaction& tr, const QStringList& interdits) {
  const QString debut = S("La requête n'est pas exécutée : ");
  QString compte, proprietaire, role;
  {
    Statement st(tr, S("select trim(current_user), trim(current_role), trim(m.mon$owner) from mon$database m"));
    st.open();
    if (st.next()) {
      compte = st.value(0).toString();
      role = st.value(1).toString();
      proprietaire = st.value(2).toString();
    }
  }
  // No row read leaves the name empty, and an account that cannot be identified is refused.
  if (compte.isEmpty()) return debut + S("le compte connecté à la base est inconnu.");
  // These accounts pass over the grants, so the rights read below would not show what they can do.
  if (compte.compare(S("SYSDBA"), Qt::CaseInsensitive) == 0 || compte.compare(proprietaire, Qt::CaseInsensitive) == 0 ||
      role.compare(S("RDB$ADMIN"), Qt::CaseInsensitive) == 0)
    return debut + S("le compte « ") + compte +
           S(" » est l'administrateur ou le propriétaire de la base, à qui le moteur permet tout ; les requêtes "
             "tapées s'exécutent sur le compte de lecture « ") +
           Schema::readerAccount() + S(" ».");
  // Every right of the account, its role's and PUBLIC's, but the reading
  // ones: SELECT, REFERENCES, USAGE of what cannot change anything, EXECUTE
  // of a routine that neither writes nor moves a generator, a role held.
  Statement st(tr, S("select trim(rdb$user), trim(rdb$privilege), trim(rdb$relation_name), rdb$object_type "
                     "from rdb$user_privileges where (rdb$user = current_user or rdb$user = current_role "
                     "or rdb$user = 'PUBLIC') and rdb$privilege not in ('S', 'R', 'M') "
                     "and not (rdb$privilege = 'G' and rdb$object_type in (7, 9, 11, 17)) "
                     "order by 1, 3, 2"));
  st.open();
  while (st.next()) {
    const QString droit = st.value(1).toString();
    const QString objet = st.value(2).toString();
    // EXECUTE is let through unless the routine is in the list; any other right the query returns
    // is refused at the first row met.
    if (droit == S("X") && !interdits.contains(objet, Qt::CaseInsensitive)) continue;
    static const QHash<QString, QString> mots{{S("I"), S("INSERT")},   {S("U"), S("UPDATE")}, {S("D"), S("DELETE")},
                                             {S("X"), S("EXECUTE")},  {S("G"), S("USAGE")},  {S("C"), S("CREATE")},
                                             {S("L"), S("ALTER ANY")}, {S("O"), S("DROP ANY")}};
    // A code absent from the table above is shown as it stands.
    return debut + S("le compte « ") + compte + S(" » peut écrire dans cette base ou y avancer un générateur (") +
           mots.value(droit, droit) + S(" sur « ") + objet + S(" », accordé à « ") + st.value(0).toString() +
           S(" »). La mise à jour des droits de la base le lui retire (voir la documentation d'installation).");
  }
  return QString();
}

// The list is computed anew at each call, so a routine changed since the last query is judged by
// the source this transaction sees. The account's rights are read only once the text has passed.
void VerifierRequeteLecture(Transaction& tr, const QString& sql) {
  const QStringList interdits = RoutinesQuiEcrivent(tr);
  QString refus = RefusRequeteLecture(sql, interdits);
  if (refus.isEmpty()) refus = RefusCompteLecture(tr, interdits);
  if (!refus.isEmpty()) throw Error(refus);
}

QString MessageCompteLectureRefuse(const QString& base, const QString& detail) {
  return S("Le compte de lecture « ") + Schema::readerAccount() + S(" » n'a pas pu se connecter à la base « ") + base +
         S(" » : sur un serveur, l'administrateur le crée une fois, avec le mot de passe du compte des postes "
           "(voir la documentation d'installation).\n") +
         detail;
}

QString MessageRequeteRefuseeParLaBase(const QString& reponseMoteur) {
  return S("La requête n'a pas été exécutée : la base de données l'a refusée.\n") + reponseMoteur;
}

// Connects with the program's own options, the user and role aside, on a copy that leaves the
// caller's untouched.
std::unique_ptr<Attachment> AttacherCompteLecture(const ConnectionOptions& programme) {
  ConnectionOptions o = programme;
  o.user = Schema::readerAccount();
  o.role.clear();
  o.forcedWrites.reset();
  try {
    return Attachment::attach(o);
  } catch (const DbError& e) {
    // Only a refused login gets the message about creating the account; other failures go up
    // unchanged, as that advice would mislead.
    if (!e.is(DbError::Kind::LoginFailed)) throw;
    throw Error(MessageCompteLectureRefuse(o.database, e.message()));
  }
}
