#pragma once
// What the wallet module's files share to read a row: a missing or null
// column reads as 0 (wallet rows of older databases lack some columns), and
// the message of an error to log or show. Included by the module's .cpp
// files only.
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/data/field.h"
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <exception>
#include <functional>
#include <initializer_list>
#include <utility>

namespace monnaie_champs {

inline Money montant(const DataSet& ds, const QString& nom) {
  const Field* f = ds.FindField(nom);
  return f && !f->IsNull() ? f->AsMoney() : Money();
}
inline Money montant(const DataSet& ds, const char* nom) { return montant(ds, QString::fromLatin1(nom)); }
inline int entier(const DataSet& ds, const QString& nom) {
  const Field* f = ds.FindField(nom);
  return f && !f->IsNull() ? f->AsInteger() : 0;
}
inline int entier(const DataSet& ds, const char* nom) { return entier(ds, QString::fromLatin1(nom)); }
inline QVariant valeur(const DataSet& ds, const char* nom) {
  const Field* f = ds.FindField(QString::fromLatin1(nom));
  return f && !f->IsNull() ? f->Value() : QVariant();
}
inline void parametre(TZylClientDataSet& ds, const char* nom, int valeurParametre) {
  ds.Params().ParamByName(QString::fromLatin1(nom)).SetAsInteger(valeurParametre);
}

// A dataset on the given connection, else on the program's.
void lier(TZylClientDataSet& ds, QObject* connection);

// Opens a constant text with its integer values bound: the text stays the
// same from one individual to the next, so the attachment prepares it once.
using Valeurs = std::initializer_list<std::pair<const char*, int>>;
void ouvrir(TZylClientDataSet& ds, const char* sql, Valeurs valeurs);

// The identity index refusing a second row of one wallet.
bool violationUnicite(const std::exception& e);

// Inserts the wallet row of that identity on `ds` (the id from `nouvelId`),
// in its own write transaction or the caller's. False when another
// workstation inserted the same wallet first: the caller reads that row.
// Any other failure raises "Impossible de créer le porte monnaie".
bool insererPorteMonnaie(TZylClientDataSet& ds, const std::function<int()>& nouvelId, int individu, int service,
                         int annee, int trimestre, int sousService);

}  // namespace monnaie_champs
