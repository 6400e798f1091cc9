/*
 * Ties a dataset to one connection and makes a refused row stop the apply by throwing from the
 * reconcile handler.
 */
#include "foundation/data/liaison_dataset.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"

void LierDataset(TZylClientDataSet& dataSet, QObject* connection) {
  if (connection) {
    dataSet.SetConnection(connection);
  } else {
    BindToGlobalConnection(dataSet);
  }
  dataSet.OnReconcileError = [](ClientDataSet&, const UpdateError& e) -> ReconcileAction { throw Error(e.message); };
}
