#pragma once
// A read-only table widget filled with a dataset's rows.
#include <QtCore/QStringList>

class DataSet;
class QTableWidget;

// The fields named (in that order) under the titles given.
void RemplirGrille(QTableWidget& grille, DataSet& ds, const QStringList& champs, const QStringList& titres);
