#pragma once
// TFormDBGrid: shows a dataset's rows in a grid to look at (and possibly
// edit), with a prefix search on one column and, for a client dataset,
// sorting by a click on a column title. OK writes the edits; when the
// database refuses them the window stays open with the edits and the message.
//   ShowFormDBGrid(&cdsAnomalies, "Anomalies du prélèvement");
#include "foundation/ui/grid_search_form.h"
#include <QtCore/QList>
#include <QtCore/QStringList>

class DataSet;
class QLabel;

class TFormDBGrid : public TFormGrilleRecherche {
  Q_OBJECT
public:
  explicit TFormDBGrid(QWidget* parent = nullptr);
  ~TFormDBGrid() override;

  // Attaches the dataset (columns capped at 120 pixels, the window as wide
  // as the columns + 50, the first column searched; the sorting note for a
  // client dataset) and shows the window, modal (returns its result) or not.
  int AfficherDataset(DataSet* dataset, bool modal);
  // With field names: one column per name, in order, its title and
  // read-only flag from the parallel lists (missing entries: the field's
  // title, editable); then AfficherDataset.
  int AfficherColonnes(DataSet* dataset, const QStringList& fieldNames, bool modal,
                       const QList<bool>& readOnly = {}, const QStringList& titles = {});

  // Posts a pending edit and writes a client dataset's changes; closes with
  // OK when all went through, else shows the error and stays open.
  void ValiderClick();

  QLabel* PanelTrier;

  static const QColor CouleurRecherche;
};

// The window captioned `caption` (else "Recherche d'un enregistrement")
// shows the dataset modally.
void ShowFormDBGrid(DataSet* dataset, const QString& caption = QString());
void AfficheDataSetGrille(DataSet* dataset, const QString& caption = QString());
