/*
 * Shows a dataset in a read-only grid and lets the user pick one row. AfficherDataset saves the
 * dataset's sort order, attaches the dataset and shows the window; Valider and a double click both
 * lead to Choisir, which keeps the row's ID and ends with mrOk. The destructor gives the dataset
 * its order back, so the dataset must outlive the window.
 */
#include "foundation/ui/recherche_grid_form.h"
#include "foundation/common/messages.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/ui/grid_search_support.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/base/errors.h"
#include "platform/data/client_dataset.h"
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

const QColor TFRechercheGrid::CouleurRecherche(255, 251, 240);

TFRechercheGrid::TFRechercheGrid(QWidget* parent) : TFormGrilleRecherche(parent, CouleurRecherche) {
  setObjectName(QStringLiteral("FRechercheGrid"));
  DBGrid1->SetReadOnly(true);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  Valider->setDefault(true);

  connect(Valider, &QPushButton::clicked, this, [this] { Choisir(); });
  connect(Annuler, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  // The grid follows the dataset on the first click, which may rebuild its
  // rows before the double click: the window reads the click itself.
  DBGrid1->viewport()->installEventFilter(this);
}

TFRechercheGrid::~TFRechercheGrid() {
  // The grid lets go first, so it does not follow the dataset while the order is put back.
  DBGrid1->SetDataSet(nullptr);
  restaurerTri();
}

void TFRechercheGrid::restaurerTri() {
  DataSet* dataset = Dataset();
  if (!dataset) return;
  // The caller's own index definitions come back with its order.
  dataset->IndexDefs() = indexDefs_;
  // The definitions come back first because the index name refers to one of them. A saved name
  // wins over a field list.
  if (!indexName_.isEmpty())
    dataset->SetIndexName(indexName_);
  else
    dataset->SetIndexFieldNames(indexFieldNames_);
}

int TFRechercheGrid::AfficherDataset(ClientDataSet* dataset, bool modal) {
  if (dataset && !dataset->Active()) dataset->Open();
  if (dataset) {
    // Saved before AttacherDataset, so that the caller's order is the one kept, whatever the
    // window does later.
    indexDefs_ = dataset->IndexDefs();
    indexName_ = dataset->IndexName();
    indexFieldNames_ = dataset->IndexFieldNames();
  }
  const int total = AttacherDataset(dataset);
  resize(qMax(minimumWidth(), total + 50), height());
  if (modal) return exec();
  show();
  return ModalResult::mrNone;
}

void TFRechercheGrid::Choisir() {
  DataSet* dataset = Dataset();
  // Without a row or an ID the window stays open and idChoisi_ keeps its value.
  if (!dataset || !dataset->Active() || dataset->IsEmpty()) return;
  const Field* id = dataset->FindField(QStringLiteral("ID"));
  if (!id || id->IsNull()) return;
  idChoisi_ = id->AsInteger();
  SetModalResult(ModalResult::mrOk);
}

bool TFRechercheGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // The event was sent to the viewport, so its position is already in the coordinates indexAt
    // expects; off the rows the index is invalid and the base class takes over.
    const QModelIndex index = DBGrid1->indexAt(mouse->position().toPoint());
    if (index.isValid()) {
      // The row double-clicked is the one chosen.
      DBGrid1->setCurrentIndex(index);
      Choisir();
      return true;
    }
  }
  return TFormGrilleRecherche::eventFilter(watched, event);
}

void TFRechercheGrid::showEvent(QShowEvent* event) {
  // Covers a dataset that was closed after AfficherDataset had attached it.
  if (DataSet* dataset = Dataset(); dataset && !dataset->Active()) dataset->Open();
  TFormGrilleRecherche::showEvent(event);
}

void TFRechercheGrid::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Pause && event->modifiers().testFlag(Qt::ControlModifier)) {
    SetModalResult(ModalResult::mrCancel);
    return;
  }
  TFormGrilleRecherche::keyPressEvent(event);
}
