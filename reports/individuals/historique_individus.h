#pragma once
// The badge transfers ("Transfert badges") and the deleted individuals
// ("Suppression fiches"): their statements, without widgets. Both read the
// history, never write.
#include <QtCore/QList>
#include <QtCore/QString>
#include <utility>

namespace HistoriqueIndividus {
// The distinct texts of `colonne` (ETABLISSEMENT, DIVISION, REGIME, STATUT)
// in `source`, each identified by itself (the lists' identifiers are texts).
QString RequeteListe(const QString& source, const QString& colonne);

// Badge changes of the individuals (R_MODIFICATION_INDIVIDU, FIELD 'BADGE').
// The lists are read from the view itself: its establishment is a code and
// the deleted individuals' history holds designations, so lists taken from
// the latter never matched.
inline const QString kSourceTransferts = QStringLiteral("R_MODIFICATION_INDIVIDU");
// The conditions (each with its leading " and ") after one blank.
QString WhereTransferts(const QString& conditions);
QString RequeteTransferts(const QString& where, const QString& orderBy);
const QList<std::pair<QString, QString>>& TrisTransferts();

// Deleted individuals with their balances at deletion (H_INDIVIDU).
inline const QString kSourceSuppressions = QStringLiteral("H_INDIVIDU");
// The conditions (each with its leading " and ") joined, " where " before.
QString WhereSuppressions(const QString& conditions);
QString RequeteSuppressions(const QString& where, const QString& orderBy);
const QList<std::pair<QString, QString>>& TrisSuppressions();
}  // namespace HistoriqueIndividus
