#pragma once
// What the two grid windows (record pick and dataset grid) share: the
// columns capped in width, the search column's colour, the prefix search.
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>

class DataSet;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TZyldbGrid;

namespace GridSearch {
inline constexpr int LargeurMaxColonne = 120;
// The columns the grid shows now, none wider than LargeurMaxColonne;
// returns the sum of their widths.
int LimiterColonnes(TZyldbGrid& grid);
// The search column in `highlight`, the others in the window colour.
void ColorerColonneRecherche(TZyldbGrid& grid, int column, const QColor& highlight);
// The field name of a grid column; empty when out of range.
QString ChampDeColonne(const TZyldbGrid& grid, int column);
// Moves to the first row whose field starts with the text, in any case;
// an empty text, a missing field or a failed search leave the row.
void ChercherPrefixe(DataSet& dataset, const QString& field, const QString& text);

// The bottom bar of both windows: a label, the search edit, "OK" and "Annuler"
// on the blue panel, laid out; the caller adds PanelBas to its own layout.
struct BarreRecherche {
  QWidget* PanelBas;
  QLabel* SkinLabel1;
  QLineEdit* Edit1;
  QPushButton* Valider;
  QPushButton* Annuler;
};
BarreRecherche CreerBarreRecherche(QWidget* parent);
}  // namespace GridSearch
