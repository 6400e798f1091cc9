#pragma once
// TFRechercheGrid: picks one record of a dataset in a grid, with a prefix
// search on one column and sorting by a click on a column title. The sort
// chosen in the window does not stay on the caller's dataset.
//   TFRechercheGrid form;
//   if (form.AfficherDataset(&cdsIndividus, true) == ModalResult::mrOk) ouvrir(*form.IdChoisi());
#include "foundation/ui/grid_search_form.h"
#include "platform/data/index_def.h"
#include <optional>

class ClientDataSet;

class TFRechercheGrid : public TFormGrilleRecherche {
  Q_OBJECT
public:
  explicit TFRechercheGrid(QWidget* parent = nullptr);
  // Puts the caller's sort back on the dataset.
  ~TFRechercheGrid() override;

  // Attaches the dataset (opened when closed): columns capped at 120 pixels,
  // the window as wide as the columns + 50, the first column searched; then
  // shows the window, modal (returns its result) or not (returns mrNone).
  int AfficherDataset(ClientDataSet* dataset, bool modal);
  // The "ID" of the record chosen with OK; nullopt otherwise.
  std::optional<int> IdChoisi() const { return idChoisi_; }

  // The current record's "ID" becomes the result and the window closes;
  // nothing without a current record.
  void Choisir();

  static const QColor CouleurRecherche;

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void restaurerTri();

  // The caller's sort, put back on closing.
  IndexDefList indexDefs_;
  QString indexName_;
  QString indexFieldNames_;
  std::optional<int> idChoisi_;
};
