#pragma once
// In-memory tables filled from lists of rows (the totals and lines the
// reports print): the columns declared once (name, type, size), then one
// posted record per row whose values a function gives in the columns' order.
// An invalid QVariant leaves its field null.
//
//   RemplirTable(Totaux, {{"bourse", FieldType::String, 50}, {"montant", FieldType::Money}}, totaux,
//                [](const TTotal& t) { return QVariantList{t.Bourse, QVariant::fromValue(t.Montant)}; });
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/field_types.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

struct ColonneTable {
  QString nom;
  FieldType type;
  int taille = 0;
};

// Closes the table, declares `colonnes` in place of its fields and opens it empty.
inline void DefinirTable(ClientDataSet& table, const QList<ColonneTable>& colonnes) {
  table.Close();
  table.FieldDefs().Clear();
  for (const ColonneTable& c : colonnes) table.FieldDefs().Add(c.nom, c.type, c.taille);
  table.CreateDataSet();
}

// Appends a record per row, `valeurs(row)` giving the values of `champs` in
// that order, each posted; then back on the first record.
template <class Lignes, class Valeurs>
void AjouterLignes(ClientDataSet& table, const QStringList& champs, const Lignes& lignes, Valeurs valeurs) {
  for (const auto& ligne : lignes) {
    const QVariantList v = valeurs(ligne);
    table.Append();
    for (int i = 0; i < champs.size() && i < v.size(); ++i)
      if (v[i].isValid()) table.FieldByName(champs[i]).SetValue(v[i]);
    table.Post();
  }
  table.First();
}

// DefinirTable, then AjouterLignes over every column.
template <class Lignes, class Valeurs>
void RemplirTable(ClientDataSet& table, const QList<ColonneTable>& colonnes, const Lignes& lignes, Valeurs valeurs) {
  DefinirTable(table, colonnes);
  QStringList champs;
  for (const ColonneTable& c : colonnes) champs << c.nom;
  AjouterLignes(table, champs, lignes, valeurs);
}
