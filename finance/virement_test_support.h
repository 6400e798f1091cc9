#pragma once
// DUPONT Chloé's stored transfer (ids 13700 to 13702), added to their copy of
// the school by the transfer tests: 6.00 off her tickets of the quarter
// (wallet 4, account 7067) and 4.00 off her unassigned products (wallet 5,
// PM_FRAIS_DETAIL 2), 10.00 onto MARTIN Léa's flat rate (wallet 2). Written
// with the wallet triggers, so the wallets' totals follow.
#include <QtCore/QString>
#include <functional>

namespace VirementEcole {
constexpr int VirementDupont = 13700;
constexpr int DebitTicket = 13700;
constexpr int DebitProduits = 13701;
constexpr int CreditForfait = 13702;
constexpr int ForfaitLea = 2;     // MARTIN Léa's flat rate of the quarter, paid 170.40
constexpr int TicketChloe = 4;    // DUPONT Chloé's tickets of the quarter, paid 30.00
constexpr int ProduitsChloe = 5;  // her products, paid 20.00, 15.00 of them unassigned

inline void Inserer(const std::function<void(const QString&)>& exec) {
  exec(QStringLiteral("insert into FINANCES (ID, INDIVIDU, BADGE, MONTANT, DATE_ENCAISSEMENT, NOM_PRENOM, TYPE_ENREG, "
                      "SUPPRESSION, NON_MODIFIABLE, USER_LOGIN) values (13700, 3, 1003, 10.00, current_timestamp - 1, "
                      "'DUPONT Chloé', 4, 0, 0, 'admin')"));
  exec(QStringLiteral("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, COMPTE, PRELEVEMENT, "
                      "SUPPRESSION, VENTIL_ON, SERVICE_VENTILE) values (13700, 13700, 4, 6.00, 2, 1, 0, 0, "
                      "'Restauration - Ticket - T2 24/25')"));
  exec(QStringLiteral("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, PRELEVEMENT, SUPPRESSION, "
                      "VENTIL_ON, PM_FRAIS_DETAIL, SERVICE_VENTILE) values (13701, 13700, 5, 4.00, 1, 0, 0, 2, "
                      "'Produits - <Non ventilé>')"));
  exec(QStringLiteral("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, COMPTE, PRELEVEMENT, "
                      "SUPPRESSION, VENTIL_ON, SERVICE_VENTILE) values (13702, 13700, 2, 10.00, 1, 0, 0, 0, "
                      "'Restauration - Forfait - T2 24/25')"));
  exec(QStringLiteral("set generator FINANCES to 13700"));
  exec(QStringLiteral("set generator VENTILATION to 13702"));
}
}  // namespace VirementEcole
