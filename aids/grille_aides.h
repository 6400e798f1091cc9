#pragma once
// The grid of one individual's aids and its row of editors, as both
// "Aides attribuées" windows (the file's, TFAideIndiv, and the products
// pages', TFAideIndivProduit) lay them out: a panel "PanelGrille" holding the
// grid "AideGrid" (whole rows selected, one at a time, no editing in the
// cells, no row numbers, rows 20 pixels high, the last column stretched)
// over the panel "PanelEditeurs", whose row starts with the date
// ("DateEdit", today) and the designation ("DesignationSelect", stretched).
// Each window names its columns and adds its other editors after these.
#include <QtCore/QList>
#include <QtCore/QStringList>
#include <utility>

class QComboBox;
class QHBoxLayout;
class QObject;
class QTableWidget;
class QWidget;
class TZyldateEdit;

struct ColonnesGrilleAides {
  int lignes = 0;                       // the rows shown at least
  QStringList titres;                   // every column's header, in order
  QList<int> cachees;                   // the columns hidden (ids the window reads back)
  QList<std::pair<int, int>> largeurs;  // a column and its width in pixels
  int largeurDesignation = 0;           // the designation editor's least width
};

struct GrilleAides {
  QWidget* panel = nullptr;
  QTableWidget* grille = nullptr;
  QWidget* panelEditeurs = nullptr;
  QHBoxLayout* editeurs = nullptr;  // the row, the date and the designation in it
  TZyldateEdit* date = nullptr;
  QComboBox* designation = nullptr;
};

// `filtre` watches the grid's keys (the window's Delete).
GrilleAides CreerGrilleAides(QWidget* fenetre, QObject* filtre, const ColonnesGrilleAides& colonnes);
