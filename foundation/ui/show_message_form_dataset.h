#pragma once
// The message window's choice of one row of a dataset (fields "designation"
// and "ID"): the rows in a check list, exactly one to check.
#include <QtCore/QString>

class DataSet;

// The identifier of the row chosen; -1 when cancelled.
int ShowMessageFormChoixDataset(const QString& message, DataSet& dataset);
