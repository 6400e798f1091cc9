#pragma once
// The datasets of a window that runs access decisions itself: the work, the
// auxiliary and the passages dataset, on the program's connection, which the
// shared balances engine's modules use too. The decision reads and writes on
// one connection; the central module's scratch datasets go through the
// server module and have none of their own, so they cannot serve.
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"

struct TJeuxDecision {
  TJeuxDecision() {
    for (TZylClientDataSet* ds : {&DataSet, &DataSetAux, &PassageDataSet}) BindToGlobalConnection(*ds);
  }
  TZylClientDataSet DataSet, DataSetAux, PassageDataSet;
};
