#pragma once
// The aids' statements with their values bound, on a client dataset of
// the program's connection (inside the transaction a caller has open).
//
//   RequeteAides::Ouvrir(ds, "select * from AIDE_INDIV where INDIVIDU = :I", {{"I", individu}});
//   RequeteAides::Executer(ds, "delete from AIDE_INDIV where ID = :ID", {{"ID", id}});
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/params.h"
#include <QtCore/QVariant>
#include <initializer_list>
#include <utility>

namespace RequeteAides {
using Valeurs = std::initializer_list<std::pair<const char*, QVariant>>;

inline void Preparer(TZylClientDataSet& ds, const QString& sql, Valeurs valeurs) {
  ds.Close();
  ds.SetText(sql);
  for (const auto& [nom, valeur] : valeurs) ds.Params().ParamByName(QString::fromLatin1(nom)).SetValue(valeur);
}
inline void Ouvrir(TZylClientDataSet& ds, const QString& sql, Valeurs valeurs = {}) {
  Preparer(ds, sql, valeurs);
  ds.Open();
}
inline void Executer(TZylClientDataSet& ds, const QString& sql, Valeurs valeurs = {}) {
  Preparer(ds, sql, valeurs);
  ds.Execute();
  ds.Close();
}
// The first column of the first row; an invalid QVariant without row.
inline QVariant Valeur(TZylClientDataSet& ds, const QString& sql, Valeurs valeurs = {}) {
  Ouvrir(ds, sql, valeurs);
  const QVariant v = ds.IsEmpty() ? QVariant() : ds.Fields(0).Value();
  ds.Close();
  return v;
}
}  // namespace RequeteAides
