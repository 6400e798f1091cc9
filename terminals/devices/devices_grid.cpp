/*
 * Shows a dataset as a table that selects single whole rows and sorts on a click on a column
 * title. The constructor sets up the model, the delegate and the header once; Afficher then
 * attaches a dataset with its columns and decides whether cells can be edited. The header click
 * reads the dataset kept by Afficher, so it does nothing before that call.
 */
#include "terminals/devices/devices_grid.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/ligne_courante.h"
#include "platform/ui/dataset_delegate.h"
#include "platform/ui/dataset_model.h"
#include <QtWidgets/QHeaderView>

TGrilleDevices::TGrilleDevices(QWidget* parent) : QTableView(parent), modele_(new DataSetModel(this)) {
  setModel(modele_);
  // A text typed no longer than its field.
  setItemDelegate(new DataSetDelegate(this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  verticalHeader()->setDefaultSectionSize(20);
  verticalHeader()->hide();
  horizontalHeader()->setSectionsClickable(true);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, GuardedSlot([this](int section) {
            if (!dataset_ || !dataset_->Active() || section < 0 || section >= modele_->columnCount()) return;
            dataset_->ToggleSort(modele_->ColumnAt(section).fieldName);
          }));
  // The reader or user the window's buttons act on is the highlighted one,
  // reached by a key as by a click.
  SuivreLigneCourante(*this, *modele_);
}

void TGrilleDevices::Afficher(TZylClientDataSet* dataset, const QList<QPair<QString, QString>>& colonnes,
                              const QStringList& modifiables) {
  // Kept without ownership and used again by later header clicks, so the dataset must stay alive
  // while it is shown here.
  dataset_ = dataset;
  modele_->SetDataSet(dataset);
  QList<DataSetModel::Column> c;
  for (const auto& [champ, titre] : colonnes) {
    DataSetModel::Column col;
    col.fieldName = champ;
    col.title = titre;
    col.readOnly = !modifiables.contains(champ);
    c << col;
  }
  modele_->SetColumns(c);
  // With no field to type in, editing is switched off for the whole grid; otherwise the readOnly
  // flag of each column decides.
  setEditTriggers(modifiables.isEmpty() ? QAbstractItemView::NoEditTriggers
                                        : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                              QAbstractItemView::AnyKeyPressed);
  for (int i = 0; i < modele_->columnCount(); ++i) {
    const int largeur = modele_->ColumnWidth(i);
    // From characters to pixels, held between 50 and 150: at 7 pixels a character, 10 characters
    // give 82 and 30 give 222, cut to 150.
    setColumnWidth(i, qBound(50, largeur * fontMetrics().averageCharWidth() + 12, 150));
  }
}
