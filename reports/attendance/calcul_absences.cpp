/*
 * Works out who was absent from meals, day by day, and turns the result into rows for the report
 * datasets. Calculer walks the days, the meals and the prestations found for each, asks decision()
 * about people without a passage, and gathers those allowed either as rows in lignes_ or as runs
 * in a Courses object copied there at the end. Decisions come from stored rows first, and new ones
 * are saved per day and prestation, so a later run asks the engine less. The Remplir methods only
 * read lignes_, so Calculer must run before them.
 */
#include "reports/attendance/calcul_absences.h"
#include "access/allow_acces.h"
#include "app/data/listes_references.h"
#include "foundation/data/named_lock.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QSet>

using namespace Absences;

namespace {
// Runs a select in a read-only transaction of its own; `f` gets each row.
template <class F>
void Parcourir(Attachment& att, const Requete& r, F f) {
  // Each call has its own transaction, so two selects in a row may see different committed data.
  // It stays open while `f` handles the rows.
  Transaction tr(att, Isolation::ReadOnly);
  Statement st(tr, r.sql);
  for (const auto& [nom, valeur] : r.valeurs) st.setParam(nom, valeur);
  st.open();
  while (st.next()) f(st);
  st.close();
  tr.commit();
}

QString Texte(const Statement& st, const char* colonne) { return st.value(S(colonne)).toString(); }
}  // namespace

TCalculAbsences::TCalculAbsences(SqlConnection& connexion)
    : connexion_(connexion),
      q_(std::make_unique<TZylClientDataSet>()),
      aux_(std::make_unique<TZylClientDataSet>()),
      passages_(std::make_unique<TZylClientDataSet>()) {
  // The datasets outlive the engines and are reused by every decision, so one connection here is
  // enough.
  for (TZylClientDataSet* ds : {q_.get(), aux_.get(), passages_.get()}) ds->SetConnection(&connexion_);
  // The engine is made and freed for every decision, the day given without
  // a time of day.
  Decider = [this](int individu, int prestation, const QDate& jour) {
    TClientAllowAcces moteur;
    moteur.DataSet = q_.get();
    moteur.DataSetAux = aux_.get();
    moteur.PassageDataSet = passages_.get();
    return moteur.DeciderAccesRestauration(individu, prestation, *q_, DateTime::fromQDate(jour));
  };
}

TCalculAbsences::~TCalculAbsences() = default;

// Columns are read by name, so both the absents select and the individuals select must return all
// of these.
QList<TCalculAbsences::Absent> TCalculAbsences::lire(const Requete& r) const {
  QList<Absent> l;
  Parcourir(connexion_.attachment(), r, [&](Statement& st) {
    Absent a;
    a.individu = st.value(S("INDIVIDU")).toInt();
    a.identite.badge = st.value(S("BADGE")).toInt();
    a.identite.nom = Texte(st, "NOM");
    a.identite.prenom = Texte(st, "PRENOM");
    a.identite.etablissement = Texte(st, "ETABLISSEMENT");
    a.identite.division = Texte(st, "DIVISION");
    a.identite.regime = Texte(st, "REGIME");
    a.identite.statut = Texte(st, "STATUT");
    l << a;
  });
  return l;
}

// Maps individual to stored state for one day and prestation. If an individual came back twice,
// the later row would win.
QHash<int, int> TCalculAbsences::decisions(const QDate& jour, int prestation) const {
  QHash<int, int> h;
  Parcourir(connexion_.attachment(), RequeteDecisions(jour, prestation),
            [&](Statement& st) { h.insert(st.value(0).toInt(), st.value(1).toInt()); });
  return h;
}

QList<QPair<int, QString>> TCalculAbsences::candidates(int service, int repas, int jourSemaine,
                                                      int prestation) const {
  QList<QPair<int, QString>> l;
  Requete r;
  r.sql = RequeteCandidates(service, repas, jourSemaine, prestation);
  Parcourir(connexion_.attachment(), r,
            [&](Statement& st) { l << qMakePair(st.value(0).toInt(), st.value(1).toString()); });
  return l;
}

void TCalculAbsences::enregistrer(const QDate& jour, int prestation, const QList<QPair<int, int>>& nouvelles) {
  // Without new decisions there is neither a transaction nor a progress step.
  if (nouvelles.isEmpty()) return;
  if (Etape) Etape(kInsertion, 0);
  // One transaction for the day and prestation: all the rows or none.
  Transaction tr(connexion_.attachment());
  try {
    // Prepared once and executed for each row; being local to the try block, it is destroyed
    // before the rollback below.
    Statement st(tr, InsertionDecision());
    for (const auto& [individu, etat] : nouvelles) {
      st.setParam(S("INDIVIDU"), individu);
      st.setParam(S("JOUR"), QDateTime(jour, QTime(0, 0)));
      st.setParam(S("ETAT"), etat);
      st.setParam(S("PRESTATION"), prestation);
      st.execute();
    }
    tr.commit();
  } catch (...) {
    tr.rollback();
    throw;
  }
}

// Returns 1 for allowed, 0 for refused and -1 when the engine threw. A stored state is returned
// without calling the engine; a fresh one is also added to `nouvelles`, which the caller must pass
// to enregistrer.
int TCalculAbsences::decision(int individu, int prestation, const QDate& jour, const QHash<int, int>& cache,
                              QList<QPair<int, int>>& nouvelles) {
  const auto it = cache.constFind(individu);
  if (it != cache.constEnd()) return *it;
  // Counted before the call, so failed calls are included.
  ++AppelsMoteur;
  try {
    const int etat = Decider(individu, prestation, jour) ? 1 : 0;
    nouvelles.append({individu, etat});
    return etat;
  } catch (const std::exception& e) {
    // Not a decision: nothing kept, so that the next preview asks again.
    if (Echecs++ == 0) {
      PremierEchec = MessageException(e);
    }
    return -1;
  }
}

// With cumulSeul there is one row per individual and meal: absences on 3, 4 and 6 March at meal 2
// give a single row with nombre 3 and jour 3 March, the first day met. Otherwise each absence gets
// its own row with nombre 1.
void TCalculAbsences::ajouterAbsence(const Absent& a, int repas, const QDate& jour, bool cumulSeul) {
  const QPair<int, int> cle(a.individu, repas);
  if (cumulSeul) {
    const auto it = cumul_.constFind(cle);
    if (it != cumul_.constEnd()) {
      ++lignes_[*it].nombre;
      return;
    }
  }
  Ligne l;
  l.individu = a.individu;
  l.identite = a.identite;
  l.idRepas = repas;
  l.repas = nomsRepas_.value(repas);
  l.jour = jour;
  l.nombre = 1;
  // The size before the append is the index the new row will have. An index stays valid when the
  // list grows, which a pointer might not.
  if (cumulSeul) cumul_.insert(cle, int(lignes_.size()));
  lignes_ << l;
}

void TCalculAbsences::Calculer(const Parametres& p) {
  // Everything from an earlier run is cleared, as cumul_ holds indexes into lignes_ and the two
  // must be emptied together.
  lignes_.clear();
  cumul_.clear();
  Calcules.clear();
  AppelsMoteur = Echecs = 0;
  PremierEchec.clear();
  nomsRepas_.clear();
  Parcourir(connexion_.attachment(), Requete{RequeteListeRepas(), {}},
            [&](Statement& st) { nomsRepas_.insert(st.value(0).toInt(), st.value(1).toString()); });

  QList<int> repas = p.repas.isEmpty() ? QList<int>{1, 2, 3, 4} : p.repas;
  if (p.prestation > 0) {
    // A chosen prestation is computed once a day, under the meal that holds
    // its first slot: with "Tous" it was computed four times a day.
    int r = 0;
    Parcourir(connexion_.attachment(), Requete{RequeteRepasPrestation(p.prestation), {}},
              [&](Statement& st) { r = st.value(0).toInt(); });
    // Falls back to the first requested meal when the select gives no meal; the list cannot be
    // empty here because an empty choice was replaced by the four meals.
    repas = {r > 0 ? r : repas.first()};
  }
  const bool longues = p.mode == Mode::Longues;
  Courses courses(p.minimum);
  QList<Absent> individus;
  // Read once for the whole period: long absences need every selected person each day, since a
  // passage matters as much as an absence.
  if (longues) individus = lire(Requete{RequeteIndividus(WhereIndividus(p.selection)), {}});

  bool sansPrestation = true;
  // An invalid start or an end before the start runs no day, and so finishes with the "no
  // prestation" error below.
  for (QDate jour = p.debut; jour.isValid() && jour <= p.fin; jour = jour.addDays(1)) {
    const int w = JourSemaineIso(jour);
    for (int m : repas) {
      for (const auto& [prestation, designation] : candidates(p.service, m, w, p.prestation)) {
        sansPrestation = false;
        Calcules << Calcul{jour, m, prestation};
        const QHash<int, int> cache = decisions(jour, prestation);
        QList<QPair<int, int>> nouvelles;
        const QString etape = S("Calcul : ") + jour.toString(S("dd/MM/yyyy")) + S(" ") + designation;
        if (!longues) {
          // This select already leaves out people with a passage, so only the access decision
          // remains to be made.
          const QList<Absent> absents =
              lire(RequeteAbsents(jour, p.service, prestation, WhereAbsents(p.selection)));
          if (Etape) Etape(etape, int(absents.size()));
          int n = 0;
          for (const Absent& a : absents) {
            // Cancelling skips enregistrer for the current prestation, so its new decisions are
            // lost, while those of earlier ones are already committed.
            if (Pas && !Pas(++n)) throw Error(kTraitementAnnule);
            if (decision(a.individu, prestation, jour, cache, nouvelles) == 1)
              ajouterAbsence(a, m, jour, p.cumulSeul);
          }
        } else {
          QSet<int> valides;
          Parcourir(connexion_.attachment(), RequeteValides(jour, p.service, prestation),
                    [&](Statement& st) { valides.insert(st.value(0).toInt()); });
          if (Etape) Etape(etape, int(individus.size()));
          int n = 0;
          for (const Absent& a : individus) {
            if (Pas && !Pas(++n)) throw Error(kTraitementAnnule);
            // A passage ends the run without asking the engine. A refusal or a failed decision
            // does neither, so the run continues across it: five absences, two days not expected,
            // then five more make one run of 10 over 12 days.
            if (valides.contains(a.individu)) courses.TerminerAbsence(a.individu, m);
            else if (decision(a.individu, prestation, jour, cache, nouvelles) == 1)
              courses.AjouterAbsence(a.individu, m, nomsRepas_.value(m), jour, a.identite);
          }
        }
        enregistrer(jour, prestation, nouvelles);
      }
    }
  }
  if (sansPrestation) throw Error(MessageAucunePrestation(p.prestation > 0));
  if (longues) {
    // Retenues has already dropped runs shorter than the minimum. Runs still open at the end of
    // the period are kept, with terminee false.
    for (const Course& c : courses.Retenues()) {
      Ligne l;
      l.individu = c.individu;
      l.identite = c.identite;
      l.idRepas = c.repas;
      l.repas = c.repasNom;
      l.nombre = c.nombre;
      l.debut = c.debut;
      l.fin = c.fin;
      l.terminee = c.terminee;
      lignes_ << l;
    }
  }
}

// ================================================================== the report datasets

namespace {
// Clears the definitions first, so callers must add their own fields afterwards.
void ChampsCommuns(ClientDataSet& ds) {
  auto& d = ds.FieldDefs();
  d.Clear();
  d.Add(S("regime"), FieldType::String, 30);
  d.Add(S("division"), FieldType::String, 30);
  d.Add(S("statut"), FieldType::String, 15);
  d.Add(S("repas"), FieldType::String, 20);
  d.Add(S("nom"), FieldType::String, 30);
  d.Add(S("prenom"), FieldType::String, 30);
  d.Add(S("ETABLISSEMENT"), FieldType::String, 10);
  d.Add(S("badge"), FieldType::Integer);
  d.Add(S("nombre"), FieldType::Integer);
  d.Add(S("individu"), FieldType::Integer);
}
// Must be called between Append and Post, as it writes into the current record.
void EcrireIdentite(ClientDataSet& ds, const TCalculAbsences::Ligne& l) {
  ds.FieldByName(S("regime")).SetValue(l.identite.regime);
  ds.FieldByName(S("division")).SetValue(l.identite.division);
  ds.FieldByName(S("statut")).SetValue(l.identite.statut);
  ds.FieldByName(S("repas")).SetValue(l.repas);
  ds.FieldByName(S("nom")).SetValue(l.identite.nom);
  ds.FieldByName(S("prenom")).SetValue(l.identite.prenom);
  ds.FieldByName(S("ETABLISSEMENT")).SetValue(l.identite.etablissement);
  ds.FieldByName(S("badge")).SetValue(l.identite.badge);
  ds.FieldByName(S("nombre")).SetValue(l.nombre);
  ds.FieldByName(S("individu")).SetValue(l.individu);
}
}  // namespace

void TCalculAbsences::CreerDataSetAbsences(ClientDataSet& ds) {
  ds.Close();
  ds.SetFiltered(false);
  // A filter or index left from an earlier fill could hide new rows or name a field that the new
  // structure lacks.
  ds.SetFilter(QString());
  ds.SetIndexFieldNames(QString());
  ChampsCommuns(ds);
  ds.FieldDefs().Add(S("jour"), FieldType::DateTime);
  ds.FieldDefs().Add(S("idRepas"), FieldType::Integer);
  ds.CreateDataSet();
}

void TCalculAbsences::CreerDataSetAbsencesLongues(ClientDataSet& ds) {
  ds.Close();
  ds.SetFiltered(false);
  ds.SetFilter(QString());
  ds.SetIndexFieldNames(QString());
  ChampsCommuns(ds);
  // The meal id is called repasID here but idRepas in the other dataset, so the two layouts are
  // not interchangeable.
  ds.FieldDefs().Add(S("repasID"), FieldType::Integer);
  ds.FieldDefs().Add(S("debut"), FieldType::DateTime);
  ds.FieldDefs().Add(S("fin"), FieldType::DateTime);
  ds.FieldDefs().Add(S("ended"), FieldType::Integer);
  ds.CreateDataSet();
}

void TCalculAbsences::RemplirAbsences(ClientDataSet& ds, int minimum, const QString& index) const {
  CreerDataSetAbsences(ds);
  for (const Ligne& l : lignes_) {
    ds.Append();
    EcrireIdentite(ds, l);
    ds.FieldByName(S("jour")).SetValue(QDateTime(l.jour, QTime(0, 0)));
    ds.FieldByName(S("idRepas")).SetValue(l.idRepas);
    ds.Post();
  }
  if (minimum > 0) {
    // Cumulated only: the rows below the minimum are left out by the filter.
    ds.SetFilter(S(" nombre>=") + QString::number(minimum));
    ds.SetFiltered(true);
  }
  ds.SetIndexFieldNames(index);
  ds.First();
}

// Takes no minimum, because the runs were already selected by length in Calculer.
void TCalculAbsences::RemplirAbsencesLongues(ClientDataSet& ds, const QString& index) const {
  CreerDataSetAbsencesLongues(ds);
  for (const Ligne& l : lignes_) {
    ds.Append();
    EcrireIdentite(ds, l);
    ds.FieldByName(S("repasID")).SetValue(l.idRepas);
    ds.FieldByName(S("debut")).SetValue(QDateTime(l.debut, QTime(0, 0)));
    ds.FieldByName(S("fin")).SetValue(QDateTime(l.fin, QTime(0, 0)));
    ds.FieldByName(S("ended")).SetValue(l.terminee ? 1 : 0);
    ds.Post();
  }
  ds.SetIndexFieldNames(index);
  ds.First();
}

// ================================================================== the purge

bool TCalculAbsences::PurgerDecisions(SqlConnection& connexion, const QString& nomVerrou) {
  // Under the computing forms' lock: another workstation's run keeps its
  // decisions, and the rows already sent to Pronote stay (sent once only).
  TLock verrou(nomVerrou, &connexion);
  verrou.AddLockRow(kVerrouAbsences, S("0"));
  // False means the lock was not obtained and nothing was deleted.
  if (!verrou.Acquire()) return false;
  try {
    Transaction tr(connexion.attachment());
    executeSql(tr, PurgeDecisions());
    tr.commit();
  } catch (...) {
    // The lock is given back on failure too, before the error goes on to the caller.
    verrou.Release();
    throw;
  }
  // Released only after the commit, so the next holder of the lock finds the purge finished.
  verrou.Release();
  return true;
}
