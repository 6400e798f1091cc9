#include "admin/fenetre_outils_regles.h"
#include "app/data/cdm.h"
#include "banking/cloture.h"
#include "foundation/common/run_process.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/data/zyl_simple_dataset.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QSet>

namespace {

QStringList noms(const QString& sql) {
  Tcdm* module = cdm();
  if (!module) throw Error(S("Module central non créé"));
  TZylSimpleDataSet& ds = module->OuvrirSQL(sql);
  QStringList l;
  try {
    for (ds.First(); !ds.Eof(); ds.Next()) l << ds.Fields(0).AsString().trimmed();
  } catch (...) {
    ds.Close();
    throw;
  }
  ds.Close();
  return l;
}

void verifierSeul() {
  GlobalIniRequise().CheckOtherConnections(ConnexionsPropres());
}

void activer(const QStringList& liste, QString (*instruction)(const QString&, bool)) {
  if (liste.isEmpty()) return;
  verifierSeul();
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  for (const QString& nom : liste) {
    try {
      ds.ExecSQL(instruction(nom, true));
    } catch (const Error& e) {
      throw Error(S("Activation impossible de ") + nom + S(" : ") + e.message());
    }
  }
}

}  // namespace

QStringList TriggersInactifs() { return noms(GetInactiveTriggersSQL()); }

QStringList IndexInactifs(bool debug) { return noms(debug ? GetInactiveUniqueIndicesSQL() : GetInactiveIndicesSQL()); }

int ConnexionsPropres() { return ServeurRDM() ? ServeurRDM()->ConnectedCount() : 1; }

void ActiverTriggers(const QStringList& liste) { activer(liste, &GetSetTriggerActiveSQL); }

void ActiverIndex(const QStringList& liste) { activer(liste, &GetSetIndexActiveSQL); }

QString ProgrammeReindexation(const TVarnokeCSv2Ini& ini) {
  return ini.ReadString(S("Outils"), S("ReIndexation"), S("ReIndexation_VarnokeCSv2"));
}

void LancerReindexationExterne(TVarnokeCSv2Ini& ini, int connexionsPropres, const std::function<void()>& terminer) {
  if (!ini.ReadString(S("General"), S("BaseServer"), QString()).trimmed().isEmpty())
    throw Error(S("Ce programme ne peut être executer que sur le serveur"));
  ini.CheckOtherConnections(connexionsPropres);
  const QString programme = ProgrammeReindexation(ini);
  if (!LanceProgramme(programme, {S("-auto")}))
    throw Error(S("Impossible de lancer le process ") + programme + S(" -auto"));
  if (terminer) terminer();
}

void ReporterSoldesCloturesRestauration() {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.InWriteTransaction([&] { TCloture::ReporterSoldesClotures(ds, true); });
}

QString ExplicationSauvegardeSimple() {
  return S("Ne lancez une sauvegarde simple que si vous ne parvenez pas à faire une sauvegarde normale.\n\n"
           "La sauvegarde simple compresse le fichier de la base de données dans un fichier zip (disque dur) "
           "ou dans un fichier de sauvegarde sur la disquette.\n\n"
           "La sauvegarde normale demande au serveur de base de données d'écrire un fichier de sauvegarde à "
           "côté de la base, fichier qui est ensuite compressé.\n\n"
           "La sauvegarde normale peut être lancée pendant que des programmes écrivent dans la base ; la "
           "sauvegarde simple ne doit pas l'être : le programme d'acquisition des lecteurs ou un poste client "
           "peuvent être ouverts, mais ils ne doivent rien enregistrer pendant la sauvegarde.");
}

// ------------------------------------------------------------ the select window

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
