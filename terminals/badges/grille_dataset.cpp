/*
 * Copies a dataset's rows into a table as read-only text, replacing what the table held. The
 * dataset is walked from first row to last and left at its end, so a caller that needs a current
 * row must reposition it.
 */
#include "terminals/badges/grille_dataset.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableWidget>

void RemplirGrille(QTableWidget& grille, DataSet& ds, const QStringList& champs, const QStringList& titres) {
  // With sorting on, setItem could move a row whose cells are still being filled.
  grille.setSortingEnabled(false);
  grille.clear();
  grille.setColumnCount(int(champs.size()));
  grille.setHorizontalHeaderLabels(titres);
  grille.setRowCount(ds.RecordCount());
  int ligne = 0;
  for (ds.First(); !ds.Eof(); ds.Next(), ++ligne)
    for (int c = 0; c < champs.size(); ++c) {
      const Field& f = ds.FieldByName(champs[c]);
      auto* item = new QTableWidgetItem(f.IsNull() ? QString() : f.AsString());
      item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      grille.setItem(ligne, c, item);
    }
  grille.resizeColumnsToContents();
}
