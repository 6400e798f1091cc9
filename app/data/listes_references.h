#pragma once
// The reference lists the windows choose from (divisions, regimes,
// establishments, statuses, frais, modes of payment...): the ID and the
// DESIGNATION of a table's rows.
//   regimes.OpenSQL(RequeteListeReference(QStringLiteral("REGIME")));
//   for (const TElementReference& e : ListeReference(ds, QStringLiteral("AIDES"))) ...
#include "foundation/data/listes_annee.h"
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

// The lists the selection frames, check lists and combos of several windows
// share. A window sets them on its dataset and never writes them:
//   regimes.SetCommandText(RequeteListeRegimes());
//   FSelectRegime->Initialiser(regimes, "INDIVIDU.REGIME", "Régime");
QString RequeteListeRegimes();
// The whole list; TDM::GetSQLDivisions narrows it to the user's divisions.
QString RequeteListeDivisions();
QString RequeteListeEtablissements();
// The establishments with a number (those a bank file is made for), the
// designation as NOM.
QString RequeteListeEtablissementsNumerotes();
// The family-quotient tranches and the meals: foundation/data/listes_annee.h
// (below every subsystem's core, so that theirs use them too).
