/*
 * Builds the column list of a grid from the visible fields of a dataset, taking each width from
 * the title, the field type and the metrics of the given font.
 */
#include "terminals/devices/colonnes_grille.h"
#include "platform/data/dataset.h"
#include <QtGui/QFontMetrics>
#include <algorithm>

QList<TColonneGrille> ColonnesAjustees(const DataSet& ds, const QFont& police) {
  QList<TColonneGrille> colonnes;
  const QFontMetrics fm(police);
  for (int i = 0; i < ds.FieldCount(); ++i) {
    const Field& f = ds.Fields(i);
    if (!f.Visible) continue;
    // A floor for every type: the rules below can only widen it. Text fields ask for 200 pixels at
    // most, so only a longer title goes beyond that.
    int largeur = std::max(fm.horizontalAdvance(f.Title()) + 20, 60);
    if (f.DataType() == FieldType::DateTime || f.DataType() == FieldType::Date)
      largeur = std::max(largeur, fm.horizontalAdvance(QStringLiteral("00/00/0000 00:00:00")) + 16);
    else if (f.DataType() == FieldType::String)
      largeur = std::max(largeur, std::min(200, f.Size() * fm.averageCharWidth()));
    colonnes.append({f.FieldName(), f.Title(), largeur});
  }
  return colonnes;
}
