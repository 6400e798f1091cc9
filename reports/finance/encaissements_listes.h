#pragma once
// The statements of the receipt lists, without widgets: "Ventilations des
// encaissements" (and of the refunds), "Encaissements" (and "Prélèvements
// rejetés", "Liste des reçus"), "Bilan d'encaissements"; the totals per
// family-quotient bracket, the payer's name column and the templates' names.
//
// `where` is always the lists' text of the form (each condition with its
// leading " and "); `periode` the period's condition on
// FINANCES.DATE_ENCAISSEMENT without "and" (empty: no period).
#include <QtCore/QString>

class DataSet;
class ClientDataSet;

namespace EncaissementsListes {

// ------------------------------------------------ "Ventilations des encaissements"
struct OptionsVentilations {
  bool remboursements = false;  // FINANCES.TYPE_ENREG 3 instead of 1
  bool quotient = false;        // family-quotient pricing: the bracket column
  bool bornes = false;          // the kiosk filter is shown: the kiosk column
  QString champLogin;           // TFrameEtatSelectuserLogin::GetChampLogin's text
};
QString RequeteVentilations(const OptionsVentilations& o, const QString& periode, const QString& where,
                            const QString& orderBy);
// The totals per wallet service (`frDBDataSet2`).
QString RequeteTotauxServices(bool remboursements, const QString& periode, const QString& where);
// The kiosks: how many distinct ids, and the list of the combo.
QString RequeteNombreBornes();
QString RequeteBornes();
// The lists of the pages "Comptes", "Services" and "Années/trimestres"
// ("Modes", "Organismes" and "Compensations" are the report module's).
QString RequeteComptes();
QString RequeteServices();
QString RequeteAnneesTrimestres();

// ------------------------------------------------ "Encaissements"
struct OptionsEncaissements {
  bool prelevementsRejetes = false;  // "Prélèvements rejetés": the rejected amount
  bool listeRecus = false;           // "Liste des reçus": numbered receipts only
  bool quotient = false;
  bool avecColonneRejet = true;      // FINANCES.MONTANT_PRELEV_REJETER exists
  QString champLogin;
};
// The rejected debits' condition (with its leading " and"), or the
// opposite one outside "Prélèvements rejetés"; nothing without the column.
QString ConditionRejet(const OptionsEncaissements& o);
QString RequeteEncaissements(const OptionsEncaissements& o, const QString& where, const QString& orderBy);
// "Finances\recu" for the receipts' list, else "Finances\Encaissements"
// followed by "Portrait" or "Paysage" and, for the simple list, "Simple".
QString ModeleEncaissements(bool listeRecus, bool paysage, bool simple);

// ------------------------------------------------ "Bilan d'encaissements"
// The summary of one service (1, 5, 7, 2) per establishment, mode and
// service; `produitsParService`: the products' totals per service alone.
// `where`: the establishments', services' and period's conditions joined
// with " and " (not empty: the form always has a period).
QString RequeteBilan(int service, const QString& where, bool produitsParService = false);

// ------------------------------------------------ shared
// The brackets' totals of `detail` (fields TRANCHE and MONTANT) in
// `tranches` (TRANCHE string of 50, NOMBRE integer, MONTANT money), one row
// per bracket found, sorted on TRANCHE; the empty bracket is named "sans".
void RemplirTranches(DataSet& detail, ClientDataSet& tranches);
// The same dataset, empty (no family-quotient pricing: the band prints nothing).
void ViderTranches(ClientDataSet& tranches);
// The name typed on the receipt when it is neither "NOM PRENOM" nor "NOM":
// the name of a payer other than the individual; else empty.
QString Origine(const QString& nomPrenom, const QString& nom, const QString& prenom);

}  // namespace EncaissementsListes
