#pragma once
// TFinancesSelection: which finance rows FinancesCDS shows to the receipt,
// transfer and remittance forms and to the receipt search: one kind of
// operation (TYPE_ENREG; 0 for all), the rows of a period, of one
// individual, or the one row or receipt asked for. The period follows the
// program's clock (DateTime::now).
#include "platform/base/date_time.h"
#include <QtCore/QObject>
#include <QtCore/QtGlobal>

class TZylClientDataSet;

class TFinancesSelection : public QObject {
public:
  // Filters the dataset on receipts (type 1) over the default period.
  TFinancesSelection(QObject* owner, TZylClientDataSet* dataSet);

  quint8 TypeEnregFiltre = 0;
  TZylClientDataSet* DataSet;
  int IdSelectionne = 0;
  int RecuSelectionne = 0;
  int IndividuFiltre = 0;
  DateTime DateDebut;
  DateTime DateFin;

  // From 360 days ago to 90 days ahead.
  void PeriodeParDefaut();
  void AppliquerFiltreType(quint8 type);
  // The rows of the individual, or of the period (and of the establishments
  // this workstation shows).
  void Charger();
  void Recharger();
  void Reinitialiser();
  void SetPeriode(DateTime debut, DateTime fin);
  void SetTypeEnreg(quint8 type);
  bool ChargerId(int id);
  // Moves to the row when the selection holds it, else shows that row alone;
  // false when it does not show (unknown, or of another kind).
  bool LocaliserId(int id);
  bool LocaliserRecu(int recu);
  void RetablirSelection();
  int IdCourant() const;

private:
  bool montre() const;
};
