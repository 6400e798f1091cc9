#pragma once
// The reference lists the windows choose from (divisions, regimes,
// establishments, statuses, frais, modes of payment...): the ID and the
// DESIGNATION of a table's rows.
//   regimes.OpenSQL(RequeteListeReference(QStringLiteral("REGIME")));
//   for (const TElementReference& e : ListeReference(ds, QStringLiteral("AIDES"))) ...
#include <QtCore/QList>
#include <QtCore/QString>

class IZylDataset;

struct TElementReference {
  int Id = 0;
  QString Designation;
};

// "select ID, DESIGNATION from <table>[ where <filtre>] order by <ordre>".
// The table must be a plain name (Error otherwise); the filter and the
// order are SQL written by the caller.
QString RequeteListeReference(const QString& table, const QString& filtre = QString(),
                              const QString& ordre = QStringLiteral("DESIGNATION"));
// That list, read through the dataset (closed afterwards).
QList<TElementReference> ListeReference(IZylDataset& ds, const QString& table, const QString& filtre = QString(),
                                        const QString& ordre = QStringLiteral("DESIGNATION"));
