/*
 * Copies the row the settings query opens on into the structure, emptied beforehand so that
 * nothing of an earlier load remains, and keeps the defaults where no value is found.
 */
#include "finance/trimestre_info.h"
#include "foundation/data/zyl_dataset.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"

namespace {
// Null for an absent column and for a null value alike, so callers test once.
const Field* champ(const DataSet& ds, const QString& nom) {
  const Field* f = ds.FindField(nom);
  return f && !f->IsNull() ? f : nullptr;
}
}  // namespace

void TTrimestreInfo::Load(IZylDataset& dataset) {
  dataset.OpenSQL(QStringLiteral(" select * from PARAMETRES_GENERAUX "));
  const DataSet& ds = dataset.GetDataSet();
  *this = TTrimestreInfo();
  if (!ds.IsEmpty()) {
    if (const Field* f = champ(ds, QStringLiteral("TRIMESTRECOURANT"))) Trimestre = f->AsInteger();
    if (const Field* f = champ(ds, QStringLiteral("ANNEECOURANTE"))) Annee = f->AsInteger();
    if (Trimestre != 0) {
      // The number ends the column names: quarter 2 reads NJOURST2, DEBUTT2 and FINT2.
      const QString n = QString::number(Trimestre);
      if (const Field* f = champ(ds, QStringLiteral("NJOURST") + n)) NbJours = f->AsInteger();
      if (const Field* f = champ(ds, QStringLiteral("DEBUTT") + n)) DebutT = f->AsDateTime();
      if (const Field* f = champ(ds, QStringLiteral("FINT") + n)) FinT = f->AsDateTime();
    }
  }
  dataset.GetDataSet().Close();
}
