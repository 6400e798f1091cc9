/*
 * Decides which finance rows the dataset shows, through a query and a separate type filter.
 * Charger() queries one individual, or else the period, narrowed by establishment when a filter
 * exists; Recharger() first forgets the individual. LocaliserId() and LocaliserRecu() may replace
 * that query with a single row or receipt, remembered so that RetablirSelection() knows to reload.
 */
#include "app/data/finances_selection.h"
#include "app/session/etab_selected.h"
#include "foundation/common/sql_helpers.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"

namespace {
}

TFinancesSelection::TFinancesSelection(QObject* owner, TZylClientDataSet* dataSet) : QObject(owner), DataSet(dataSet) {
  DataSet->SetFiltered(true);
  AppliquerFiltreType(1);
  PeriodeParDefaut();
}

void TFinancesSelection::PeriodeParDefaut() {
  const DateTime maintenant = DateTime::now();
  DateFin = maintenant.addDays(90);
  DateDebut = maintenant.addDays(-360);
}

void TFinancesSelection::AppliquerFiltreType(quint8 type) {
  TypeEnregFiltre = type;
  // Type 2 gives "TYPE_ENREG = 2"; type 0 gives an empty filter, which shows each type. The loaded
  // rows are filtered without a new query.
  DataSet->SetFilter(type == 0 ? QString() : S("TYPE_ENREG = ") + QString::number(type));
  DataSet->SetFiltered(true);
}

void TFinancesSelection::Charger() {
  IdSelectionne = 0;
  RecuSelectionne = 0;
  const QString periode = SQLDateBetween(S("DATE_ENCAISSEMENT"), DateDebut, DateFin);
  const QString filtreEtab = EtabSelected ? EtabSelected->GetFiltreEtabCommensaux(S("i.etablissement")) : QString();
  // The individual takes precedence: neither the period nor the establishments restrict these
  // rows.
  if (IndividuFiltre != 0) {
    DataSet->OpenSQL(S(" select * from FINANCES where  INDIVIDU=") + QString::number(IndividuFiltre) +
                     S(" order by DATE_ENCAISSEMENT"));
  } else if (!filtreEtab.isEmpty()) {
    DataSet->OpenSQL(S(" select f.* from FINANCES f  left join INDIVIDU i on i.id=f.individu  where ") +
                     filtreEtab + S(" and ") + periode + S(" order by NOM_PRENOM"));
  } else {
    DataSet->OpenSQL(S(" select * from FINANCES where ") + periode + S(" order by NOM_PRENOM"));
  }
  AppliquerFiltreType(TypeEnregFiltre);
}

void TFinancesSelection::Recharger() {
  IdSelectionne = 0;
  RecuSelectionne = 0;
  IndividuFiltre = 0;
  Charger();
}

void TFinancesSelection::Reinitialiser() {
  PeriodeParDefaut();
  Recharger();
}

void TFinancesSelection::SetPeriode(DateTime debut, DateTime fin) {
  DateDebut = debut;
  DateFin = fin;
  Recharger();
}

void TFinancesSelection::SetTypeEnreg(quint8 type) {
  // With the usual selection loaded, changing the filter is enough. After a single row or receipt
  // was loaded, the other rows are not in the dataset, so they must be queried again.
  if (IdSelectionne == 0 && RecuSelectionne == 0 && DataSet->Active()) {
    AppliquerFiltreType(type);
    return;
  }
  AppliquerFiltreType(type);
  PeriodeParDefaut();
  Recharger();
}

bool TFinancesSelection::montre() const { return DataSet->Active() && !DataSet->IsEmpty(); }

bool TFinancesSelection::ChargerId(int id) {
  DataSet->OpenSQL(S(" select f.* from FINANCES f  where ID = ") + QString::number(id));
  return montre();
}

bool TFinancesSelection::LocaliserId(int id) {
  if (!DataSet->Active()) Recharger();
  if (DataSet->Locate(S("ID"), id)) return true;
  // Stays set even when the type filter hides the row: id 5 of type 2 under filter 1 returns
  // false, and RetablirSelection() still reloads.
  IdSelectionne = id;
  DataSet->OpenSQL(S("select * from FINANCES where id=") + QString::number(id));
  AppliquerFiltreType(TypeEnregFiltre);
  return montre();
}

bool TFinancesSelection::LocaliserRecu(int recu) {
  if (!DataSet->Active()) Recharger();
  if (DataSet->Locate(S("RECU"), recu)) return true;
  RecuSelectionne = recu;
  DataSet->OpenSQL(S("select * from FINANCES where RECU=") + QString::number(recu));
  AppliquerFiltreType(TypeEnregFiltre);
  return montre();
}

void TFinancesSelection::RetablirSelection() {
  if (IdSelectionne != 0 || RecuSelectionne != 0 || IndividuFiltre != 0 || !DataSet->Active()) Recharger();
}

int TFinancesSelection::IdCourant() const {
  // Returns 0 when the dataset is closed or shows no row.
  return montre() ? DataSet->FieldByName(S("ID")).AsInteger() : 0;
}
