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
// The family-quotient tranches as the lists show them (ID, DESIGNATION of
// QUOTIENT_FAMILIAL_DISPLAY, in tranche order). Inline: the report and
// service tiers below this one use them too, as they do the two below.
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
