/*
 * Keeps, per database connection, the rows that access decisions read, and reuses them until the
 * database says they changed. Valider compares the generation number stored in DECISION_GENERATION
 * and a mark written in the connection's session with those the cache holds, and empties the cache
 * when either differs. DejaValide and Confirme do the same check without a query of their own, on
 * values the caller has already read. The reading methods fill the cache on first use and don't
 * check freshness, so a validation must come before them. The registry of caches is shared between
 * threads under a mutex.
 */
#include "access/cache_decision.h"
#include "access/acces_exception.h"
#include "access/decision_sql.h"
#include "access/ligne_lue.h"
#include "platform/base/program_state.h"
#include "platform/base/texte_utf8.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QMutex>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {
// NULL reads as 0, so a caller that must tell NULL from a real 0 tests isNull itself, as the
// sansLecteur fields do.
int entier(const Statement& st, int i) { return st.isNull(i) ? 0 : st.value(i).toInt(); }
std::optional<DateTime> heure(const Statement& st, int i) {
  if (st.isNull(i)) return std::nullopt;
  return st.value(i).value<DateTime>();
}

// Values are bound by position from 0, in the order of the question marks in the text. The
// callback gets the statement on the current row and returns false to stop, which is how
// single-row readings avoid fetching the rest.
void lignes(Transaction& tr, const QString& sql, const QVariantList& valeurs,
            const std::function<bool(Statement&)>& lire) {
  Statement st(tr, sql);
  for (int i = 0; i < valeurs.size(); ++i) st.setParam(i, valeurs[i]);
  st.open();
  while (st.next())
    if (!lire(st)) break;
  st.close();
}

// Gives the first column of the first row. With no row the QVariant stays invalid, so callers test
// isValid as well as isNull.
QVariant valeur(Transaction& tr, const QString& sql) {
  QVariant v;
  lignes(tr, sql, {}, [&](Statement& st) {
    v = st.value(0);
    return false;
  });
  return v;
}

// Each connection's cache; a decision may run in a thread of its own (on
// its own connection): the registry is shared under a lock.
QHash<const Attachment*, std::shared_ptr<CacheDecision>>& caches() {
  // A static inside the function is built at first use, so it exists whatever the order in which
  // globals of the program are initialised.
  static QHash<const Attachment*, std::shared_ptr<CacheDecision>> c;
  return c;
}
QMutex& verrouCaches() {
  static QMutex m;
  return m;
}
// Registered during static initialisation. The reset takes the same lock as the lookups, since it
// changes the same map.
const bool g_reset = RegisterProgramStateReset([] {
  QMutexLocker l(&verrouCaches());
  caches().clear();
});

// Tells this process's connections apart from any other the same address
// held before: each cache writes its own mark in its connection's session.
std::atomic<qint64> g_jetons = 0;
// Shared by all caches, so two emptyings in the process never get the same epoch, even on
// different connections.
std::atomic<qint64> g_epoques = 0;
}  // namespace

// The new epoch lets whoever noted the previous one see that the contents were dropped.
// ouverturesLues_ must be cleared together with ouvertures_: a service still marked as read would
// no longer be queried and would seem to have no opening.
void CacheDecision::vider() {
  epoque_ = ++g_epoques;
  lecteurs_.clear();
  prestations_.clear();
  repas_.reset();
  trimestre_.reset();
  ouvertures_.clear();
  ouverturesLues_.clear();
  reglesTarif_.clear();
  reglesAcces_.clear();
}

// The registry owns the caches, so pointers and references obtained from DejaValide or Valider
// must not be used after this.
void CacheDecision::Oublier() {
  QMutexLocker l(&verrouCaches());
  caches().clear();
}

// Finds a cache without touching the database or creating one. The result is only a candidate: its
// rows may be out of date until Confirme accepts the two values of ColonnesVerification.
CacheDecision* CacheDecision::DejaValide(Transaction& tr) {
  (void)g_reset;
  CacheDecision* c = nullptr;
  {
    QMutexLocker l(&verrouCaches());
    const auto it = caches().constFind(&tr.attachment());
    if (it == caches().cend()) return nullptr;
    c = it->get();
  }
  // The registry is keyed by the address of the attachment, which can stay the same while the
  // connection behind it changes; the handle noted by Valider reveals that.
  if (!c->disponible_ || c->handle_ != static_cast<const void*>(tr.attachment().handle())) return nullptr;
  return c;
}

// Two select-list columns to add to a query the caller runs anyway. Their order, generation then
// mark, is that of Confirme's parameters.
const char* CacheDecision::ColonnesVerification() {
  return "(select GENERATION from DECISION_GENERATION where ID = 1),"
         " rdb$get_context('USER_SESSION', 'VARNOKE_CACHE_DECISION')";
}

// Changes nothing in the cache: on false the caller has to go through Valider, which empties and
// marks again. For example, with generation_ 41 and jeton_ "3", the pair 41 and "3" is accepted,
// while 42 and "3" or 41 and NULL are refused.
bool CacheDecision::Confirme(const QVariant& generation, const QVariant& jeton, Transaction& tr) const {
  if (!disponible_ || handle_ != static_cast<const void*>(tr.attachment().handle())) return false;
  if (!generation.isValid() || generation.isNull() || !jeton.isValid() || jeton.isNull()) return false;
  const QString marque = jeton.toString();
  return generation.toLongLong() == generation_ && !marque.isEmpty() && marque == jeton_;
}

// Creates the connection's cache if needed and brings it to a usable state, at the cost of one
// query. The lock covers only the registry lookup; the cache itself is then used without it, so a
// connection's cache belongs to one thread at a time. change, when given, tells whether the
// contents were dropped.
CacheDecision& CacheDecision::Valider(Transaction& tr, bool* change) {
  CacheDecision* cache = nullptr;
  {
    QMutexLocker l(&verrouCaches());
    std::shared_ptr<CacheDecision>& p = caches()[&tr.attachment()];
    if (!p) p = std::make_shared<CacheDecision>();
    cache = p.get();
  }
  CacheDecision& c = *cache;
  bool vide = false;
  try {
    qint64 generation = -1;
    QString jeton;
    bool trouve = false;
    Statement st(tr, S("select GENERATION, rdb$get_context('USER_SESSION', 'VARNOKE_CACHE_DECISION')"
                       " from DECISION_GENERATION where ID = 1"));
    st.open();
    if (st.next()) {
      trouve = true;
      generation = st.isNull(0) ? -1 : st.value(0).toLongLong();
      jeton = st.isNull(1) ? QString() : st.value(1).toString();
    }
    st.close();
    if (!trouve) throw std::runtime_error("DECISION_GENERATION vide");
    // A new session has no mark and reads as empty. A mark that differs from jeton_ means that the
    // rows held here were not read under this session's present mark.
    if (jeton.isEmpty() || jeton != c.jeton_) {
      // A connection this cache was not filled on: marked as its own.
      jeton = QString::number(++g_jetons);
      Statement marque(tr, S("select rdb$set_context('USER_SESSION', 'VARNOKE_CACHE_DECISION', ?) from RDB$DATABASE"));
      marque.setParam(0, jeton);
      marque.execute();
      c.jeton_ = jeton;
      vide = true;
    }
    // Any difference counts, not only an increase: rows read at generation 41 are dropped at 42
    // and would be at 40 too.
    if (generation != c.generation_) vide = true;
    c.generation_ = generation;
    c.handle_ = tr.attachment().handle();
    c.disponible_ = true;
  } catch (const std::exception&) {
    // Nothing tells when the rows change: read again at each passage.
    c.disponible_ = false;
    // With the mark cleared, the next successful call can't match the session's mark, so it writes
    // a new one and starts from an empty cache.
    c.generation_ = -1;
    c.jeton_.clear();
    vide = true;
  }
  if (vide) c.vider();
  if (change) *change = vide;
  return c;
}

// An unknown reader is kept as an empty optional, so asking for the same id again costs no query.
// The reference points into the cache and doesn't outlive vider().
const std::optional<TLecteur>& CacheDecision::Lecteur(int id, Transaction& tr) {
  const auto it = lecteurs_.constFind(id);
  if (it != lecteurs_.cend()) return *it;
  std::optional<TLecteur> l;
  try {
    TLecteur lu;
    lu.Charger(id, tr);
    l = lu;
  } catch (const EAccesException&) {
    // No such reader.
  }
  return *lecteurs_.insert(id, l);
}

const std::optional<CacheDecision::Prestation>& CacheDecision::PrestationParId(int id, Transaction& tr) {
  const auto it = prestations_.constFind(id);
  if (it != prestations_.cend()) return *it;
  // Stays empty when no row has this id, and that absence is cached as well.
  std::optional<Prestation> p;
  lignes(tr, 
      S("select ID, SERVICE, NB_PLACE, CONTROLE_PARITE, ARCHIVAGE_PASSAGE, REMISE_PRINCIPE from PRESTATION where ID = ?"),
      {id}, [&](Statement& st) {
        Prestation v;
        v.ID = entier(st, 0);
        v.SERVICE = entier(st, 1);
        v.NB_PLACE = entier(st, 2);
        // Only the value 1 counts as true; NULL and any other number give false.
        v.CONTROLE_PARITE = entier(st, 3) == 1;
        v.ARCHIVAGE_PASSAGE = entier(st, 4) == 1;
        v.REMISE_PRINCIPE = entier(st, 5) == 1;
        p = v;
        return false;
      });
  return *prestations_.insert(id, p);
}

const std::vector<CacheDecision::Repas>& CacheDecision::LesRepas(Transaction& tr) {
  // The optional tells "not read yet" from "read and found empty", so an empty table is queried
  // only once.
  if (repas_) return *repas_;
  std::vector<Repas> r;
  lignes(tr, S("select ID, HEURE_DEBUT, HEURE_FIN, RESA_POSSIBLE from REPAS order by ID"), {},
                                [&](Statement& st) {
                                  r.push_back(Repas{entier(st, 0), heure(st, 1), heure(st, 2), entier(st, 3)});
                                  return true;
                                });
  repas_ = std::move(r);
  return *repas_;
}

int CacheDecision::Trimestre(Transaction& tr) {
  if (!trimestre_) {
    const QVariant v = valeur(tr, S("select first 1 TRIMESTRECOURANT from PARAMETRES_GENERAUX"));
    // -1 stands for a missing row or a NULL, and is kept like a real value.
    trimestre_ = v.isValid() && !v.isNull() ? v.toInt() : -1;
  }
  return *trimestre_;
}

// One query per service fills all seven days, under keys such as "12/3" for service 12, day 3.
// Rows keep the query's order within a day, latest start first.
const std::vector<CacheDecision::Ouverture>& CacheDecision::Ouvertures(int service, int jour, Transaction& tr) {
  (void)ColonneJour(jour);  // raises outside 1 to 7, as the day's text would
  const QString cle = QStringLiteral("%1/%2").arg(service).arg(jour);
  const auto it = ouvertures_.constFind(cle);
  if (it != ouvertures_.cend()) return *it;
  if (!ouverturesLues_.contains(service)) {
    // The service's rows of the whole week in one reading, each with its days.
    std::vector<Ouverture> semaine;
    std::vector<int> joursDe;
    lignes(tr,
           S("select distinct h.HEURE_DEBUT, h.HEURE_FIN, p.ID as PRESTATION, pl.LECTEUR as LECTEUR,"
             " a.LUNDI, a.MARDI, a.MERCREDI, a.JEUDI, a.VENDREDI, a.SAMEDI, a.DIMANCHE from ACCES a"
             " left join HEURE_ACCES h on h.ACCES = a.ID left join PRESTATION p on a.PRESTATION = p.ID"
             " left join PRESTATION_LECTEUR pl on pl.PRESTATION = p.ID"
             " where a.REGROUPEMENT = 1 and p.SERVICE = ? order by h.HEURE_DEBUT desc, p.ID"),
           {service}, [&](Statement& st) {
             Ouverture o;
             o.debut = heure(st, 0);
             o.fin = heure(st, 1);
             o.prestation = entier(st, 2);
             o.sansLecteur = st.isNull(3);
             o.lecteur = entier(st, 3);
             int jours = 0;
             // Bit 0 is LUNDI and bit 6 DIMANCHE. A row open on LUNDI and MERCREDI gives 1 + 4 =
             // 5; day 3 later tests 1 << 2 = 4 and finds it.
             for (int j = 0; j < 7; ++j)
               if (entier(st, 4 + j) == 1) jours |= 1 << j;
             semaine.push_back(o);
             joursDe.push_back(jours);
             return true;
           });
    for (int j = 1; j <= 7; ++j) {
      // The day's rows in the week's order, each once (as a reading of that day alone gives them).
      std::vector<Ouverture> duJour;
      for (std::size_t i = 0; i < semaine.size(); ++i) {
        if (!(joursDe[i] & (1 << (j - 1)))) continue;
        const Ouverture& o = semaine[i];
        // The query's distinct also compares the day columns, so two rows with the same hours, one
        // for LUNDI only and one for LUNDI and MARDI, both come back. Without this test LUNDI
        // would list that opening twice.
        const bool deja = std::any_of(duJour.begin(), duJour.end(), [&](const Ouverture& x) {
          return x.debut == o.debut && x.fin == o.fin && x.prestation == o.prestation && x.sansLecteur == o.sansLecteur &&
                 x.lecteur == o.lecteur;
        });
        if (!deja) duJour.push_back(o);
      }
      // Days without openings are stored too, as empty lists, so a later call for them stops at
      // the first lookup.
      ouvertures_.insert(QStringLiteral("%1/%2").arg(service).arg(j), std::move(duJour));
    }
    ouverturesLues_.insert(service);
  }
  return ouvertures_[cle];
}

// prix is the name of the TARIF column to read as TARIF_TRIMESTRE. It is part of the key because
// the same rules carry another price under another column. When it is empty, no tariff columns are
// read and tarif stays unset.
const std::vector<CacheDecision::RegleTarif>& CacheDecision::ReglesTarif(int prestation, int regime, int jour,
                                                                         const QString& prix, Transaction& tr) {
  (void)ColonneJour(jour);
  const QString cle = QStringLiteral("%1/%2/%3/%4").arg(prestation).arg(regime).arg(jour).arg(prix);
  const auto it = reglesTarif_.constFind(cle);
  if (it != reglesTarif_.cend()) return *it;
  // The regime's rules of the whole week in one reading, each with its days.
  const QString colonnes = prix.isEmpty() ? QString() : S(", t.*, t.") + prix + S(" as TARIF_TRIMESTRE");
  // The eleven fixed columns come first so that positions 0 to 10 hold whether or not the tariff's
  // columns follow. Those are read by name instead.
  std::vector<RegleTarif> semaine;
  std::vector<int> joursDe;
  lignes(tr,
         S("select a.TARIF as TARIF_ACCES, a.DEBUT as DEBUT_ACCES, a.FIN as FIN_ACCES, al.LECTEUR as LECTEUR_ACCES,"
           " a.LUNDI as LUNDI_ACCES, a.MARDI as MARDI_ACCES, a.MERCREDI as MERCREDI_ACCES, a.JEUDI as JEUDI_ACCES,"
           " a.VENDREDI as VENDREDI_ACCES, a.SAMEDI as SAMEDI_ACCES, a.DIMANCHE as DIMANCHE_ACCES") +
             colonnes +
             S(" from ACCES a left join ACCES_LECTEURS al on al.ACCES = a.ID left join TARIF t on t.ID = a.TARIF"
               " where a.PRESTATION = ? and a.REGROUPEMENT = 3 and a.VALEUR = ? and a.TARIF is not null"
               " order by a.TARIF"),
         {prestation, regime}, [&](Statement& st) {
           RegleTarif r;
           r.tarifAcces = entier(st, 0);
           r.debut = heure(st, 1);
           r.fin = heure(st, 2);
           r.sansLecteur = st.isNull(3);
           r.lecteur = entier(st, 3);
           int jours = 0;
           for (int j = 0; j < 7; ++j)
             if (entier(st, 4 + j) == 1) jours |= 1 << j;
           // A rule naming a tariff that no longer exists brings no row.
           if (!prix.isEmpty() && !LigneLue(st).EstNul("ID")) {
             TTarif t;
             t.Lire(st);
             r.tarif = t;
           }
           semaine.push_back(r);
           joursDe.push_back(jours);
           return true;
         });
  for (int j = 1; j <= 7; ++j) {
    std::vector<RegleTarif> duJour;
    // Unlike the openings, identical rules are all kept here.
    for (std::size_t i = 0; i < semaine.size(); ++i)
      if (joursDe[i] & (1 << (j - 1))) duJour.push_back(semaine[i]);
    reglesTarif_.insert(QStringLiteral("%1/%2/%3/%4").arg(prestation).arg(regime).arg(j).arg(prix), std::move(duJour));
  }
  return reglesTarif_[cle];
}

namespace {
// The owner type fills the high 32 bits and its value the low 32: type 3 with value 7 gives 3 *
// 4294967296 + 7 = 12884901895. Going through quint32 keeps a negative value from spreading its
// sign into the high half.
quint64 cleProprietaire(int regroupement, int valeur) { return (quint64(quint32(regroupement)) << 32) | quint32(valeur); }
}  // namespace

// The first call for a prestation reads the rules of all its owners and groups them by owner;
// later calls, for whatever person, only pick from memory. The result is a separate list that the
// caller may change without affecting the cache.
QList<TRegleAcces> CacheDecision::ReglesDesProprietaires(int prestation, int individu, int division, int regime,
                                                         std::optional<int> groupe, Transaction& tr) {
  auto it = reglesAcces_.constFind(prestation);
  if (it == reglesAcces_.cend()) {
    // The owners' conditions of the decision's text are equalities: a rule
    // without owner is never one of them.
    QHash<quint64, QList<TRegleAcces>> parProprietaire;
    Statement st(tr, S("select a.*, al.LECTEUR from ACCES a left join ACCES_LECTEURS al on al.ACCES = a.ID"
                       " where a.PRESTATION = ? and a.REGROUPEMENT in (2, 3, 4, 5) and a.VALEUR is not null"
                       " order by a.ID, al.LECTEUR"));
    st.setParam(0, prestation);
    st.open();
    const QList<TRegleAcces> regles = LireReglesAcces(st);
    st.close();
    for (const TRegleAcces& r : regles) parProprietaire[cleProprietaire(r.Regroupement, r.Valeur)] << r;
    it = reglesAcces_.insert(prestation, std::move(parProprietaire));
  }
  QList<TRegleAcces> out;
  const auto ajouter = [&](int regroupement, int valeur) {
    const auto r = it->constFind(cleProprietaire(regroupement, valeur));
    if (r != it->cend()) out << *r;
  };
  // The order of these calls is the order of the result: individu, division, regime, then groupe.
  // An owner without rules adds nothing, and without a groupe type 4 is not looked up at all.
  ajouter(5, individu);
  ajouter(2, division);
  ajouter(3, regime);
  if (groupe) ajouter(4, *groupe);
  return out;
}
