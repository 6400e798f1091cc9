/*
 * Puts typed values through the access decision engine and turns the outcome into a sentence. The
 * checks differ in the settings they pass as a lambda; decider builds the engine, applies them,
 * decides and frees it. DataSet serves both the engine and the small lookups made here, so each
 * lookup copies its values out and closes before the dataset is used again.
 */
#include "terminals/passages/test_acces.h"
#include "access/allow_acces.h"
#include "access/reservation.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "terminals/badge.h"
#include <memory>

namespace {
// Joins the day of one value to the time of the other: 12 March at 00:00 and any day at 12:30 give
// 12 March at 12:30.
DateTime moment(DateTime date, DateTime heure) { return date.datePart().addMs(heure.msOfDay()); }
}  // namespace

QString TTestAcces::Verdict(const TAllowAcces& a) {
  return a.Autorise ? S("Acces autorisé") : S("Acces non autorisé : ") + a.Message;
}

namespace {
// One engine per check, freed with its verdict; the main scratch dataset
// left without filter.
template <class F>
QString decider(const TTestAcces& t, TCalculSoldes* calcul, F&& regler) {
  auto a = std::make_unique<TClientAllowAcces>();
  a->DataSet = t.DataSet;
  a->DataSetAux = t.DataSetAux;
  // ControleReservation passes null here, which leaves the engine without the balances engine.
  if (calcul) a->SetCalculSoldes(calcul);
  regler(*a);
  a->Decider();
  // The verdict is built as a string of its own because the engine holding the message is freed on
  // return.
  const QString verdict = TTestAcces::Verdict(*a);
  if (t.DataSet) {
    t.DataSet->SetFilter(QString());
    t.DataSet->SetFiltered(false);
  }
  return verdict;
}
}  // namespace

QString TTestAcces::ControleBadge(int badge, int lecteur, DateTime date, DateTime heure, bool jetable) const {
  return decider(*this, CalculSoldes, [&](TAllowAcces& a) {
    a.Badge->Numero = badge;
    a.SetLecteur(lecteur);
    a.SetDateHeure(moment(date, heure));
    a.Badge->TypeBadge = jetable ? BadgeJetable : BadgeClient;
  });
}

QString TTestAcces::ControleIndividu(int individu, int jour, int prestation) const {
  // The engine refuses a decision without service ("Service non
  // renseigné"): the prestation's is taken.
  TZylClientDataSet& q = *DataSet;
  q.Close();
  q.SetText(S("select SERVICE from PRESTATION where ID = :ID"));
  q.Params().ParamByName(S("ID")).SetAsInteger(prestation);
  q.Open();
  // An unknown prestation or a null SERVICE gives 0; SetService is then not called and the refusal
  // is left to the engine.
  const int service = q.IsEmpty() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
  // decider hands this same dataset to the engine, so the lookup has to be finished first.
  q.Close();
  return decider(*this, CalculSoldes, [&](TAllowAcces& a) {
    if (service > 0) a.SetService(service);
    // The rights are tested on the moment's day: the week day asked is the
    // next such day from now (now itself for 0 or today's).
    if (jour >= 1 && jour <= 7) {
      const DateTime maintenant = DateTime::now();
      // Adding 7 before the modulo keeps the offset between 0 and 6. On a Wednesday (3), asking
      // for Monday (1) gives (1 - 3 + 7) % 7 = 5 days ahead, and asking for 3 gives 0.
      a.SetDateHeure(maintenant.addDays((jour - maintenant.isoDayOfWeek() + 7) % 7));
    }
    a.SansHoraire = true;
    a.SetIndividu(individu);
    a.JourSemaine = jour;
    a.Prestation = prestation;
  });
}

QString TTestAcces::ControleReservation(int badge, int lecteur, DateTime date, DateTime heure) const {
  return decider(*this, nullptr, [&](TAllowAcces& a) {
    a.Badge->Numero = badge;
    a.SetLecteur(lecteur);
    a.SetDateHeure(moment(date, heure));
    a.Badge->TypeBadge = BadgeClient;
  });
}

QString TTestAcces::JourReservation(int repas, int badge, DateTime date, DateTime heure) const {
  TZylClientDataSet& q = *DataSet;
  q.Close();
  q.SetText(S("select regime from INDIVIDU where badge = :BADGE"));
  q.Params().ParamByName(S("BADGE")).SetAsInteger(badge);
  q.Open();
  const int regime = q.IsEmpty() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
  q.Close();
  TTestReservation r(nullptr, 0);
  int prestation = 0;
  // The regime is already in a local, so the closed q can be passed on as a working dataset. The
  // prestation argument is not read afterwards.
  const DateTime jour = r.CalculJourRepas(repas, regime, 0, prestation, *DataSetAux, q, moment(date, heure));
  return S("Repas réservé pour le ") + jour.toString(S("dd/MM/yyyy"));
}

QList<std::pair<int, QString>> TTestAcces::Repas() const {
  TZylClientDataSet& q = *DataSet;
  // The meals are copied into the list, so the caller can keep them after the dataset is closed
  // and reused.
  q.OpenSQL(S("select * from REPAS order by ID"));
  QList<std::pair<int, QString>> repas;
  for (q.First(); !q.Eof(); q.Next())
    repas.append({q.FieldByName(S("ID")).AsInteger(), q.FieldByName(S("DESIGNATION")).AsString()});
  q.Close();
  return repas;
}
