#pragma once
// The reference lists of the school year every tier reads, subsystems' cores
// included (app/data/listes_references.h gives them with the others):
//   tranches.OpenSQL(RequeteListeTranchesAnnee(QStringLiteral("*")));
#include <QtCore/QString>

// The family-quotient tranches as the lists show them (ID, DESIGNATION of
// QUOTIENT_FAMILIAL_DISPLAY, in tranche order).
inline QString RequeteListeTranchesQuotient() {
  return QStringLiteral("select ID, DESIGNATION from QUOTIENT_FAMILIAL_DISPLAY order by ID");
}
// The tranches of a year in QUOTIENT_FAMILIAL, in tranche order: their ID
// and DESIGNATION, or the columns given ("*", "ID, VALEUR_QF"); the current
// year, or the year given as SQL (":ANNEE", a parameter the caller sets).
inline const QString kAnneeCourante = QStringLiteral("(select ANNEECOURANTE from PARAMETRES_GENERAUX)");
inline QString RequeteListeTranchesAnnee(const QString& colonnes = QStringLiteral("ID, DESIGNATION"),
                                         const QString& annee = kAnneeCourante) {
  return QStringLiteral("select ") + colonnes + QStringLiteral(" from QUOTIENT_FAMILIAL where ANNEE = ") + annee +
         QStringLiteral(" order by ID");
}
// The meals (REPAS) in their order, those the filter keeps when one is given
// ("ID > 0").
inline QString RequeteListeRepas(const QString& filtre = QString()) {
  return QStringLiteral("select ID, DESIGNATION from REPAS") +
         (filtre.isEmpty() ? QString() : QStringLiteral(" where ") + filtre) + QStringLiteral(" order by ID");
}

