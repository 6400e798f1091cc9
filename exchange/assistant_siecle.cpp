/*
 * Serves the import wizard's database needs: the establishments to offer, the first badge to
 * propose, and the pairing of the file's regime codes with REGIME rows. Each operation opens its
 * own write guard on the caller's connection, or on the global one when none is given, and commits
 * before it returns. The two reads let a failure through as an exception, while saving the regimes
 * turns it into a message and a false result. Nothing is kept between calls.
 */
#include "exchange/assistant_siecle.h"
#include "exchange/references_import.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/interbase_utils.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/statement.h"

namespace {
SqlConnection& connexionDe(SqlConnection* c) {
  SqlConnection* r = c ? c : GlobalSQLConnection();
  if (!r) throw Error(QStringLiteral("Aucune connexion à la base de données"));
  return *r;
}
}  // namespace

QString AssistantSiecle::NouvelEtablissement() { return QStringLiteral("Nouvel établissement"); }

// The provisional entry is appended after the stored rows, so the list holds at least one entry
// even when the table is empty.
std::vector<EtablissementSiecle> AssistantSiecle::Etablissements(SqlConnection* connexion) {
  std::vector<EtablissementSiecle> r;
  WriteGuard guard(connexionDe(connexion));
  Transaction& tr = guard.transaction();
  // A database without this column is still read: the query leaves it out and each entry keeps its
  // default type.
  const bool avecType =
      ColonneExiste(tr, QStringLiteral("ETABLISSEMENT"), QStringLiteral("Type_Etablissement"));
  {
    Statement st(tr, avecType ? QStringLiteral("select ID, DESIGNATION, CODE, TYPE_ETABLISSEMENT from ETABLISSEMENT "
                                               "order by ID")
                              : QStringLiteral("select ID, DESIGNATION, CODE from ETABLISSEMENT order by ID"));
    st.open();
    while (st.next()) {
      EtablissementSiecle e;
      e.id = st.value(0).toInt();
      e.designation = st.value(1).toString();
      e.code = st.value(2).toString();
      if (avecType) e.type = st.value(3).toInt();
      r.push_back(e);
    }
  }
  // No id yet: the run creates the row, and takes its id then (opening the
  // window moves no generator).
  EtablissementSiecle nouveau;
  nouveau.designation = NouvelEtablissement();
  nouveau.provisoire = true;
  r.push_back(nouveau);
  guard.commit();
  return r;
}

int AssistantSiecle::PremierBadge(SqlConnection* connexion) {
  WriteGuard guard(connexionDe(connexion));
  // One above the highest badge, so gaps are not reused: a maximum of 412 gives 413. With no badge
  // at all, max is null, reads as 0 and gives 1.
  const int r = selectValue(guard.transaction(), QStringLiteral("select max(badge) from individu ")).toInt() + 1;
  guard.commit();
  return r;
}

bool AssistantSiecle::EnregistrerRegimes(TFichierSiecle& fichier, QString& erreur, SqlConnection* connexion) {
  return EnregistrerRegimes(fichier.RegimeSconetVRK(), fichier.RegimesEnregistrables(), QStringLiteral("REGIME_SCONET"),
                            erreur, connexion);
}

bool AssistantSiecle::EnregistrerRegimes(std::vector<TFichierSiecle::RegimeSconet>& lignes, bool enregistrables,
                                         const QString& colonne, QString& erreur, SqlConnection* connexion) {
  struct Regime {
    int id;
    QString designation;
  };
  // The pairs wait here until the commit, so a failure leaves the caller's lines as they were.
  std::vector<std::pair<int, QString>> rids(lignes.size());
  try {
    WriteGuard guard(connexionDe(connexion));
    Transaction& tr = guard.transaction();
    // Old codes are cleared first, otherwise a regime no longer paired would keep its former code.
    if (enregistrables)
      executeSql(tr, QStringLiteral("update REGIME set %1 = null where %1 is not null").arg(colonne));
    std::vector<Regime> regimes;
    {
      Statement st(tr, QStringLiteral("select ID, DESIGNATION from REGIME"));
      st.open();
      while (st.next()) regimes.push_back({st.value(0).toInt(), st.value(1).toString()});
    }
    // Ignores case and the blanks around the searched text; a blank text matches nothing. The
    // pointer aims into `regimes`, so it must not be used after a push_back.
    auto chercher = [&](const QString& designation) -> const Regime* {
      for (const Regime& r : regimes)
        if (!designation.trimmed().isEmpty() && r.designation.compare(designation.trimmed(), Qt::CaseInsensitive) == 0)
          return &r;
      return nullptr;
    };
    for (size_t i = 0; i < lignes.size(); ++i) {
      const auto& l = lignes[i];
      // The chosen designation comes first, then a regime named like the code, then a new one. A
      // line with code "DP" and no designation takes the regime "dp" if it exists, otherwise "DP"
      // is created.
      if (const Regime* r = chercher(l.rdes)) {
        executeSql(tr, QStringLiteral("update REGIME set %1 = ? where ID = ?").arg(colonne), {l.ident, r->id});
        rids[i] = {r->id, r->designation};
      } else if (const Regime* meme = chercher(l.ident)) {
        rids[i] = {meme->id, meme->designation};
      } else {
        ReferenceNommee r;
        r.table = QStringLiteral("REGIME");
        r.designation = l.ident;
        if (enregistrables) r.autres = {{colonne, l.ident}};
        const int id = ReferenceTrouveeOuCreee(tr.attachment(), r);
        // Added to the list so that a later line with the same code finds this regime.
        regimes.push_back({id, l.ident});
        rids[i] = {id, l.ident};
      }
    }
    guard.commit();
  } catch (const std::exception& e) {
    erreur = MessageException(e);
    return false;
  }
  for (size_t i = 0; i < lignes.size(); ++i) {
    lignes[i].rid = rids[i].first;
    lignes[i].rdes = rids[i].second;
  }
  return true;
}
