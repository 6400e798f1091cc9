/*
 * Keeps a view's current row and its dataset's current record together in both directions. A row
 * change in the view moves the dataset, and a row change signalled by the model moves the view.
 * Each side does nothing when the row is already right, which ends the exchange.
 */
#include "foundation/ui/ligne_courante.h"
#include "foundation/ui/exception_boundary.h"
#include "platform/data/dataset.h"
#include "platform/ui/dataset_model.h"
#include <QtCore/QItemSelectionModel>
#include <QtCore/QPointer>
#include <QtWidgets/QAbstractItemView>

void AllerALaLigne(DataSet& ds, const DataSetModel& modele, int ligne) {
  int enregistrement = modele.DataSetRow(ligne);
  if (enregistrement < 0) return;  // the record being inserted
  if (ds.State() == DataSetState::Insert) {
    const int avant = ds.RecordCount();
    ds.CheckBrowseMode();
    // A larger count means the inserted record was posted and now has an index of its own, so view
    // row and record index agree again. With three records and an insert at row 1, view row 3 was
    // record 2 and becomes record 3.
    if (ds.RecordCount() > avant) enregistrement = ligne;
  }
  if (ds.CurrentRow() != enregistrement) ds.SetRecNo(enregistrement + 1);
}

namespace {
// The dataset's current row made current in the view (none: left as it is).
void montrerLigne(QAbstractItemView& vue, const DataSetModel& modele, int ligne) {
  if (ligne < 0 || ligne >= modele.rowCount()) return;
  const QModelIndex courant = vue.currentIndex();
  if (courant.isValid() && courant.row() == ligne) return;
  // The current column is kept, so following the dataset does not shift the cell sideways.
  vue.setCurrentIndex(modele.index(ligne, courant.isValid() ? courant.column() : 0));
}
}  // namespace

void SuivreLigneCourante(QAbstractItemView& vue, DataSetModel& modele) {
  QItemSelectionModel* selection = vue.selectionModel();
  if (!selection || vue.model() != &modele) return;
  // The selection model can outlive the data model, hence the guarded pointer.
  const QPointer<DataSetModel> suivi(&modele);
  QObject::connect(selection, &QItemSelectionModel::currentRowChanged, &vue, [&vue, suivi](const QModelIndex& courant) {
    if (!courant.isValid() || !suivi || vue.model() != suivi) return;
    DataSet* ds = suivi->GetDataSet();
    if (!ds || !ds->Active() || suivi->CurrentRow() == courant.row()) return;
    try {
      AllerALaLigne(*ds, *suivi, courant.row());
    } catch (...) {
      ExceptionBoundary::afficher(std::current_exception());
      // The record being typed stays current: so does its row.
      montrerLigne(vue, *suivi, suivi->CurrentRow());
    }
  });
  QObject::connect(&modele, &DataSetModel::currentRowChanged, &vue, [&vue, &modele](int ligne) {
    if (vue.model() == &modele) montrerLigne(vue, modele, ligne);
  });
  montrerLigne(vue, modele, modele.CurrentRow());
}
