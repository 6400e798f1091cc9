/*
 * Runs or opens a statement on the caller's dataset, once lier has set its text and bound its
 * named values.
 */
#include "terminals/badges/requetes_liees.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/data/params.h"

namespace {

void lier(TZylClientDataSet& ds, const QString& sql, const ValeursLiees& valeurs) {
  // Closes any earlier result first; the names are then looked up in the new text.
  ds.Close();
  ds.SetText(sql);
  for (const auto& [nom, valeur] : valeurs) ds.Params().ParamByName(nom).SetValue(valeur);
}

}  // namespace

void ExecuterLie(TZylClientDataSet& ds, const QString& sql, const ValeursLiees& valeurs) {
  lier(ds, sql, valeurs);
  ds.Execute();
}

void OuvrirLie(TZylClientDataSet& ds, const QString& sql, const ValeursLiees& valeurs) {
  lier(ds, sql, valeurs);
  ds.Open();
}

