/*
 * Counts one person's passages for a week in a grouped query, spreads them over day and meal
 * counters, then adds the week's totals. SetIndividu stores the filter, sets the week through
 * SetSemaine and runs Calculer; SetSemaine alone clears the counters without counting. When
 * expected presence is on, Calculer finally asks Test about the meals still at zero. The default
 * test works on the same datasets as the count, so the counting query must be finished and closed
 * first.
 */
#include "access/pass_semaine.h"
#include "access/allow_acces.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include <QtCore/QDate>

namespace {
// Accepted or forced passages only; the texts stay constant so that each is
// prepared once.
const char* kSelect =
    "select count(*) as NPASSAGES, JOUR, IDREPAS from PASSAGE where INDIVIDU = :INDIVIDU"
    " and JOUR >= :DEBUT and JOUR < :FIN and (REFUS = 0 or FORCED = 1)";
const char* kService = " and SERVICE = :SERVICE";
const char* kGroupe = " group by JOUR, IDREPAS order by JOUR, IDREPAS ";
}  // namespace

// Returns a reference, so Calculer can both add to the counter and mark it.
int& TJourPassages::Repas(int idRepas) {
  switch (idRepas) {
    case 1: return Matin;
    case 2: return Midi;
    case 4: return Soir;
    default: return Autre;
  }
}

TPassSemaine::TPassSemaine(QObject* owner)
    : QObject(owner),
      q_(std::make_unique<TZylClientDataSet>()),
      aux_(std::make_unique<TZylClientDataSet>()),
      passages_(std::make_unique<TZylClientDataSet>()) {
  for (TZylClientDataSet* ds : {q_.get(), aux_.get(), passages_.get()}) BindToGlobalConnection(*ds);
  // One engine per test: each answers from the rules as they stand, with
  // nothing of an earlier test left in it.
  Test = [this](int individu, int repas, DateTime moment) {
    TClientAllowAcces moteur;
    moteur.DataSet = q_.get();
    moteur.DataSetAux = aux_.get();
    moteur.PassageDataSet = passages_.get();
    return moteur.TestAccesRepas(individu, repas, *q_, moment);
  };
}

TPassSemaine::~TPassSemaine() = default;

void TPassSemaine::SetIndividu(int individu, int service, DateTime date) {
  individu_ = individu;
  service_ = service;
  SetSemaine(date);
  Calculer();
}

void TPassSemaine::SetSemaine(DateTime date) {
  numeroSemaine_ = date.toQDate().weekNumber();
  // Wednesday is ISO day 3, so it goes back 2 days: Wednesday 5 gives Monday 3.
  lundi_ = date.addDays(-(date.isoDayOfWeek() - 1));
  // Record 8 gets a date as well, the following Monday, but serves for the totals; index 0 is
  // unused.
  for (int j = 1; j <= 8; ++j) {
    jours_[std::size_t(j)] = TJourPassages();
    jours_[std::size_t(j)].Date = lundi_.addDays(j - 1);
  }
}

const TJourPassages& TPassSemaine::Jour(int jour) const {
  if (jour < 1 || jour > 8) throw Error(S("mauvaise colonne"));
  return jours_[std::size_t(jour)];
}

QString TPassSemaine::GetEntete(int colonne) const {
  static const char* jours[] = {"Lun", "Mar", "Mer", "Jeu", "Ven", "Sam", "Dim"};
  if (colonne >= 1 && colonne <= 7)
    return QString::fromLatin1(jours[colonne - 1]) + S(" ") + QString::number(lundi_.addDays(colonne - 1).day());
  if (colonne == 8) return S("Cumul");
  return QString();
}

void TPassSemaine::Calculer() {
  // Record 8 is cleared with the days, so calling again neither doubles the totals nor keeps old
  // -1 marks.
  for (int j = 1; j <= 8; ++j) {
    TJourPassages& d = jours_[std::size_t(j)];
    d.Matin = d.Midi = d.Soir = d.Autre = 0;
  }
  const bool tous = service_ == 0 || service_ == 6;
  TZylClientDataSet& q = *q_;
  q.Close();
  q.SetText(QString::fromLatin1(kSelect) + (tous ? QString() : QString::fromLatin1(kService)) +
            QString::fromLatin1(kGroupe));
  q.Params().ParamByName(S("INDIVIDU")).SetAsInteger(individu_);
  q.Params().ParamByName(S("DEBUT")).SetAsDate(lundi_.datePart());
  // The end is exclusive: a week starting Monday 3 stops before Monday 10.
  q.Params().ParamByName(S("FIN")).SetAsDate(lundi_.datePart().addDays(7));
  if (!tous) q.Params().ParamByName(S("SERVICE")).SetAsInteger(service_);
  q.Open();
  const std::int64_t lundi = lundi_.dayNumber();
  for (q.First(); !q.Eof(); q.Next()) {
    // Day number within the week: a Thursday 6 in the week of Monday 3 gives 3 + 1 = 4.
    const int jour = int(q.FieldByName(S("JOUR")).AsDateTime().dayNumber() - lundi) + 1;
    if (jour < 1 || jour > 7) continue;
    const int n = q.FieldByName(S("NPASSAGES")).AsInteger();
    const Field& repas = q.FieldByName(S("IDREPAS"));
    // Adds rather than assigns, because several groups can fall in one counter: a null meal and
    // kind 3 both go to Autre.
    jours_[std::size_t(jour)].Repas(repas.IsNull() ? 0 : repas.AsInteger()) += n;
  }
  q.Close();
  TJourPassages& total = jours_[8];
  for (int j = 1; j <= 7; ++j) {
    const TJourPassages& d = jours_[std::size_t(j)];
    total.Matin += d.Matin;
    total.Midi += d.Midi;
    total.Soir += d.Soir;
    total.Autre += d.Autre;
  }
  if (!PresencePrevue || !Test) return;
  // The marks come after the totals, which they leave as counted.
  for (int j = 1; j <= 7; ++j)
    for (int repas : {1, 2, 4}) {
      int& compteur = jours_[std::size_t(j)].Repas(repas);
      // A counted meal is not tested. Each day's Date carries the time of day of the date given to
      // SetSemaine, and that is the moment tested.
      if (compteur == 0 && Test(individu_, repas, jours_[std::size_t(j)].Date)) compteur = -1;
    }
}
