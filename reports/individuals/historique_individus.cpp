/*
 * Builds the SQL text for two history lists, badge changes and deleted individuals, and runs none
 * of it. For either list, conditions that start with " and " pass through a Where function, and
 * the result goes with a sort into the matching Requete function. The sorts are column positions,
 * so changing the order of the select columns silently changes what they sort on. RequeteListe
 * supplies the values from which such conditions can be chosen.
 */
#include "reports/individuals/historique_individus.h"
#include "platform/base/texte_utf8.h"
#include "reports/framework/modele_etat_regles.h"

namespace {
// An empty sort gives no clause, since ORDER BY with nothing after it is a syntax error.
QString orderBy(const QString& champs) { return champs.isEmpty() ? QString() : S(" ORDER BY ") + champs; }
}  // namespace

namespace HistoriqueIndividus {

// Both names are pasted in as identifiers, so they must exist in the schema. The sort on position
// 2 is on DESIGNATION.
QString RequeteListe(const QString& source, const QString& colonne) {
  return S("select distinct ") + colonne + S(" ID, ") + colonne + S(" DESIGNATION from ") + source + S(" where ") +
         colonne + S(" is not null order by 2");
}

// No keyword is added: RequeteTransferts already opens a where on FIELD, which the conditions
// simply extend.
QString WhereTransferts(const QString& conditions) { return S(" ") + conditions; }

QString RequeteTransferts(const QString& where, const QString& tri) {
  return S("SELECT BADGE, NOM, PRENOM, ETABLISSEMENT, DIVISION, REGIME, STATUT, DATE_MODIF, OLD_VALUE, NEW_VALUE "
           "FROM R_MODIFICATION_INDIVIDU where FIELD='BADGE'") +
         where + S(" ") + orderBy(tri);
}

// Positions count the columns of RequeteTransferts: "5,2,3,1,8" is DIVISION, NOM, PRENOM, BADGE,
// DATE_MODIF.
const QList<std::pair<QString, QString>>& TrisTransferts() {
  static const QList<std::pair<QString, QString>> tris = {{S("Nom/Prénom"), S("2,3,1,8")},
                                                          {S("Badge"), S("1,2,3,8")},
                                                          {S("Division"), S("5,2,3,1,8")},
                                                          {S("Régime"), S("6,2,3,1,8")},
                                                          {S("Date"), S("8,2,3,1")}};
  return tris;
}

// Without conditions the result is empty, and the statement then reads the whole table.
QString WhereSuppressions(const QString& conditions) { return ModeleEtat::ClauseWhere({conditions}, {}); }

QString RequeteSuppressions(const QString& where, const QString& tri) {
  return S("SELECT H_INDIVIDU.badge BADGE, H_INDIVIDU.nom NOM, H_INDIVIDU.prenom PRENOM, H_INDIVIDU.etablissement "
           "ETABLISSEMENT, H_INDIVIDU.division DIVISION, H_INDIVIDU.regime REGIME, H_INDIVIDU.statut STATUT, "
           "H_INDIVIDU.date_delete DATE_DELETE, H_INDIVIDU.solde_restauration SOLDE_RESTAURATION, "
           "H_INDIVIDU.solde_cafeteria SOLDE_CAFETERIA, H_INDIVIDU.solde_photocopie SOLDE_PHOTOCOPIE, "
           "H_INDIVIDU.solde_boisson SOLDE_BOISSON, H_INDIVIDU.solde_frais SOLDE_FRAIS FROM H_INDIVIDU ") +
         where + orderBy(tri);
}

// Here position 8 is DATE_DELETE, and "5,6,2,3,1" sorts on DIVISION, REGIME, NOM, PRENOM, BADGE.
const QList<std::pair<QString, QString>>& TrisSuppressions() {
  static const QList<std::pair<QString, QString>> tris = {{S("Nom/Prénom"), S("2,3,1")},
                                                          {S("Badge"), S("1,2,3")},
                                                          {S("Division"), S("5,2,3,1")},
                                                          {S("Régime"), S("6,2,3,1")},
                                                          {S("Division/Régime"), S("5,6,2,3,1")},
                                                          {S("Date suppression"), S("8,2,3,1")}};
  return tris;
}

}  // namespace HistoriqueIndividus
