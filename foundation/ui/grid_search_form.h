#pragma once
// The base of the two grid windows (record pick and dataset grid): the grid,
// the bottom bar with the search edit, "OK" and "Annuler", the search column
// shown in the window's own colour, the prefix search as the user types and
// the click on a column title (sorts a client dataset on that column and
// searches in it).
#include "foundation/ui/form_modale.h"
#include <QtCore/QPointer>
#include <QtGui/QColor>

class DataSet;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;
class TZyldbGrid;

class TFormGrilleRecherche : public TFormModale {
  Q_OBJECT
public:
  ~TFormGrilleRecherche() override;

  // The column searched as the user types, coloured and named in the bar.
  void SetColonneRecherche(int column);
  int ColonneRecherche() const { return colonneRecherche_; }

  TZyldbGrid* DBGrid1;
  QWidget* PanelBas;
  QLabel* SkinLabel1;
  QLineEdit* Edit1;
  QPushButton* Valider;
  QPushButton* Annuler;

protected:
  // The search column and the search edit take `couleurRecherche`.
  TFormGrilleRecherche(QWidget* parent, const QColor& couleurRecherche);

  // Shows the dataset (opened when closed), its columns capped in width, the
  // first column searched; returns the columns' total width.
  int AttacherDataset(DataSet* dataset);
  DataSet* Dataset() const;
  void TitreClick(int column);
  void showEvent(QShowEvent* event) override;

  QVBoxLayout* Disposition;

private:
  QPointer<DataSet> dataset_;
  int colonneRecherche_ = -1;
  QColor couleurRecherche_;
};
