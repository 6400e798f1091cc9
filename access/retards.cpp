/*
 * Keeps one individual's late arrivals for one quarter and year in an editable client dataset and
 * writes them back on request. The switch is read once, at construction; while it is off the
 * dataset stays closed and loading, adding and saving return at once. Charger and Reload store the
 * selection, then both go through ouvrir, so the insert handler, which reads the same three
 * fields, stamps a new row with the period on display.
 */
#include "access/retards.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/parameters.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"

// CDS is declared before cds_, so the reference is bound to the new dataset first and cds_ then
// takes ownership of that same object. The order of the two declarations must stay.
TRetards::TRetards(QObject* owner) : QObject(owner), CDS(*new TZylClientDataSet()), cds_(&CDS) {
  BindToGlobalConnection(CDS);
  // A refused row goes to the reconcile prompt; the save then still fails.
  CDS.SetReconcileErrorMode(2);
  actif_ = LireActif();
  if (!actif_) return;
  // A failed read is not fatal: the value not yet read keeps its 0, so a failure on the year alone
  // still leaves the quarter.
  try {
    trimestreCourant_ = CDS.GetSQLInteger(S("select TRIMESTRECOURANT from PARAMETRES_GENERAUX where ID = 1"));
    anneeCourante_ = CDS.GetSQLInteger(S("select ANNEECOURANTE from PARAMETRES_GENERAUX where ID = 1"));
  } catch (const std::exception&) {
  }
  // A new row comes last, with the list's individual and period, today and now.
  CDS.BeforeInsert = [](DataSet& ds) { ds.Last(); };
  CDS.AfterInsert = [this](DataSet& ds) {
    // One reading of the clock serves both fields, so a row made around midnight can't pair one
    // day with the other's hour.
    const DateTime maintenant = DateTime::now();
    ds.FieldByName(S("INDIVIDU")).SetAsInteger(individu_);
    ds.FieldByName(S("TRIMESTRE")).SetAsInteger(trimestre_);
    ds.FieldByName(S("ANNEE")).SetAsInteger(annee_);
    ds.FieldByName(S("JOUR")).SetAsDateTime(maintenant.datePart());
    ds.FieldByName(S("HEURE")).SetAsDateTime(maintenant.timePart());
  };
}

TRetards::~TRetards() = default;

bool TRetards::LireActif() {
  try {
    return EnsureParameters().GetGlobalValue(S("general"), S("retard"), true).trimmed() == QLatin1String("1");
  } catch (const std::exception&) {
    // An unreadable switch counts as off.
    return false;
  }
}

QList<QPair<int, QString>> TRetards::AnneesScolaires(int anneeCourante) {
  QList<QPair<int, QString>> annees;
  // The bound never drops below 2003: a current year of 0 still gives the single entry 2003/2004,
  // while 2024 gives 2003 to 2025.
  for (int a = 2003; a <= std::max(anneeCourante + 1, 2003); ++a)
    annees << qMakePair(a, QString::number(a) + S("/") + QString::number(a + 1));
  return annees;
}

void TRetards::ouvrir() {
  CDS.Close();
  CDS.SetText(S("select * from RETARD where INDIVIDU = :INDIVIDU and TRIMESTRE = :TRIMESTRE and ANNEE = :ANNEE "
                "order by JOUR, HEURE"));
  CDS.Params().ParamByName(S("INDIVIDU")).SetAsInteger(individu_);
  CDS.Params().ParamByName(S("TRIMESTRE")).SetAsInteger(trimestre_);
  CDS.Params().ParamByName(S("ANNEE")).SetAsInteger(annee_);
  CDS.Open();
}

void TRetards::Charger(int individu, int trimestre, int annee) {
  if (!actif_) return;
  individu_ = individu;
  trimestre_ = trimestre;
  annee_ = annee;
  ouvrir();
}

void TRetards::Reload(int trimestre, int annee) {
  if (!actif_) return;
  trimestre_ = trimestre;
  annee_ = annee;
  ouvrir();
}

void TRetards::Nouveau() {
  if (!actif_ || !CDS.Active()) return;
  CDS.Append();
}

bool TRetards::ModificationsEnCours() const {
  return actif_ && CDS.Active() && (CDS.IsEditing() || CDS.ChangeCount() > 0);
}

void TRetards::Enregistrer() {
  if (!actif_ || !CDS.Active()) return;
  // The row being typed is posted first, so that the count and the update below take it in.
  if (CDS.IsEditing()) CDS.Post();
  // 0 is the number of errors tolerated: the first refused row stops the update, and a result
  // above 0 raises.
  if (CDS.ChangeCount() > 0 && CDS.ApplyUpdates(0) > 0)
    throw Error(S("Les retards n'ont pas été enregistrés : ") + CDS.LastReconcileError());
}
