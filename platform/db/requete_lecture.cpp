#include "platform/db/requete_lecture.h"
#include "platform/base/texte_utf8.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QSet>
#include <QtCore/QVariant>

QStringList MotsSql(const QString& sql) {
  QStringList mots;
  const int n = int(sql.size());
  const auto ident = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); };
  for (int i = 0; i < n;) {
    const QChar c = sql[i];
    if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
      while (i < n && sql[i] != QLatin1Char('\n')) ++i;
    } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
      const int fin = int(sql.indexOf(S("*/"), i + 2));
      i = fin < 0 ? n : fin + 2;
    } else if (c == QLatin1Char('\'')) {
      // A literal, '' inside it.
      for (++i; i < n; ++i) {
        if (sql[i] != QLatin1Char('\'')) continue;
        if (i + 1 < n && sql[i + 1] == QLatin1Char('\'')) {
          ++i;
          continue;
        }
        ++i;
        break;
      }
    } else if (c == QLatin1Char('"')) {
      QString nom;
      for (++i; i < n; ++i) {
        if (sql[i] == QLatin1Char('"')) {
          if (i + 1 < n && sql[i + 1] == QLatin1Char('"')) {
            nom += QLatin1Char('"');
            ++i;
            continue;
          }
          ++i;
          break;
        }
        nom += sql[i];
      }
      mots << nom;
    } else if (ident(c)) {
      const int debut = i;
      while (i < n && ident(sql[i])) ++i;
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

QString motInterdit(const QStringList& mots) {
  for (const char* m : MotsInterdits)
    if (mots.contains(S(m))) return S(m);
  for (int i = 0; i + 1 < mots.size(); ++i)
    if (mots[i] == S("NEXT") && mots[i + 1] == S("VALUE")) return S("NEXT VALUE FOR");
  return QString();
}
}  // namespace

QStringList RoutinesQuiEcrivent(Transaction& tr) {
  // Each object with the words of its source; an external routine has none.
  struct Objet {
    QString nom, paquet;
    QStringList mots;
    bool externe = false;
  };
  QList<Objet> objets;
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
  lire(S("select rdb$relation_name, rdb$view_source, cast(null as varchar(63)) from rdb$relations "
         "where rdb$view_blr is not null and coalesce(rdb$system_flag, 0) = 0"),
       false);
  lire(S("select rf.rdb$relation_name, f.rdb$computed_source, cast(null as varchar(63)) from rdb$relation_fields rf "
         "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
         "where f.rdb$computed_source is not null and coalesce(rf.rdb$system_flag, 0) = 0"),
       false);
  QSet<QString> interdits;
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
