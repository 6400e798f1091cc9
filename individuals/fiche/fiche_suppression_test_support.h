#pragma once
// The rows of the deletion tests of the individual's file (ids 600 to 649),
// inserted into the test's copy of the school before the modules start
// (the shared fixture's receipt, passage and wallet lists stay as other
// tests know them).
//
// EFFACE Marius, on the MIXTE regime of the school, with a wallet of every
// service this year and quarter; EFFACE Lou beside him. The receipts: 600
// his, over his flat rate; 601 his, over nothing; 602 Lou's, over Marius's
// tickets and Lou's products; 603 nobody's and over nothing (another
// individual's orphan of before); 604 his, over Lou's products only. Lou's
// passages: 600 may be changed, 601 may not.
#include "foundation/data/sans_triggers.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

namespace Effacement {
constexpr int Marius = 600;       // regime MIXTE; wallets 600 forfait, 601 ticket, 602 products, 603 cafeteria,
                                  // 604 photocopier, 605 "Foyer" (this year and quarter); passage 602
constexpr int Lou = 601;          // products wallet 606; passages 600 and 601
constexpr int FinanceForfait = 600;    // Marius's, over his flat rate: goes with him
constexpr int FinanceSansLigne = 601;  // Marius's, over nothing: goes with him
constexpr int FinanceLou = 602;        // Lou's, over Marius's tickets and Lou's products: stays
constexpr int FinanceOrpheline = 603;  // nobody's, over nothing, from before: stays
constexpr int FinanceSurLou = 604;     // Marius's, over Lou's products only: stays, without owner
constexpr int PassageModifiable = 600;     // Lou, 14/01/2025
constexpr int PassageNonModifiable = 601;  // Lou, 15/01/2025, NON_MODIFIABLE 1

inline QStringList Lignes() {
  return {
      QString::fromUtf8(R"(insert into INDIVIDU (ID, NOM, PRENOM, BADGE, MODELEBADGE, DIVISION, REGIME, STATUT, ETABLISSEMENT, DATE_CREATE, SEXE) values (600, 'EFFACE', 'Marius', 1600, 0, 2, 250, 1, 1, '2024-09-02 10:00:00', 1))"),
      QString::fromUtf8(R"(insert into INDIVIDU (ID, NOM, PRENOM, BADGE, MODELEBADGE, DIVISION, REGIME, STATUT, ETABLISSEMENT, DATE_CREATE, SEXE) values (601, 'EFFACE', 'Lou', 1601, 0, 2, 3, 1, 1, '2024-09-02 10:05:00', 2))"),
      QString::fromUtf8(R"(insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, SOLDE_ANTERIEUR, PAYE, AIDES, REMISE_ORDRE, CONSOMME, MONTANT_CLOTURE, RESPECT_REGIME, PREPAIEMENT, PRELEVEMENT) values (600, 600, 1, 1, 2, 2024, 4.00, 120.00, 0, 0, 0, 140.00, 1, 1, 0))"),
      QString::fromUtf8(R"(insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, SOLDE_ANTERIEUR, PAYE, CONSOMME, REPAS_CONSOMMES, RESPECT_REGIME, PREPAIEMENT, PRELEVEMENT) values (601, 600, 1, 2, 2, 2024, 0, 25.00, 8.00, 2, 1, 0, 0))"),
      QString::fromUtf8(R"(insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, TRIMESTRE, ANNEE, PAYE, CONSOMME, RESPECT_REGIME, PREPAIEMENT) values (602, 600, 2, 0, 2024, 12.00, 3.50, 0, 1))"),
      QString::fromUtf8(R"(insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, TRIMESTRE, ANNEE, PAYE, CONSOMME, RESPECT_REGIME, PREPAIEMENT) values (603, 600, 5, 0, 2024, 6.00, 1.20, 0, 1))"),
      QString::fromUtf8(R"(insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, TRIMESTRE, ANNEE, PAYE, CONSOMME, RESPECT_REGIME, PREPAIEMENT) values (604, 600, 7, 0, 2024, 2.00, 2.60, 0, 1))"),
      QString::fromUtf8(R"(insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, TRIMESTRE, ANNEE, PAYE, CONSOMME, RESPECT_REGIME, PREPAIEMENT) values (605, 600, 9, 0, 2024, 9.00, 1.75, 0, 1))"),
      QString::fromUtf8(R"(insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, TRIMESTRE, ANNEE, PAYE, CONSOMME, RESPECT_REGIME, PREPAIEMENT) values (606, 601, 2, 0, 2024, 30.00, 0, 0, 1))"),
      QString::fromUtf8(R"(insert into FINANCES (ID, INDIVIDU, MONTANT, TIRE, DATE_ENCAISSEMENT, MODE, RECU, NOM_PRENOM, TYPE_ENREG, TRIMESTRE, ANNEE, SUPPRESSION, NON_MODIFIABLE, USER_LOGIN) values (600, 600, 120.00, 'EFFACE', '2025-01-10 09:00:00', 1, 0, 'EFFACE Marius', 1, 2, 2024, 0, 0, 'admin'))"),
      QString::fromUtf8(R"(insert into FINANCES (ID, INDIVIDU, MONTANT, TIRE, DATE_ENCAISSEMENT, MODE, RECU, NOM_PRENOM, TYPE_ENREG, TRIMESTRE, ANNEE, SUPPRESSION, NON_MODIFIABLE, USER_LOGIN) values (601, 600, 5.00, 'EFFACE', '2025-01-10 09:05:00', 2, 1, 'EFFACE Marius', 1, 2, 2024, 0, 0, 'admin'))"),
      QString::fromUtf8(R"(insert into FINANCES (ID, INDIVIDU, MONTANT, TIRE, DATE_ENCAISSEMENT, MODE, RECU, NOM_PRENOM, TYPE_ENREG, TRIMESTRE, ANNEE, SUPPRESSION, NON_MODIFIABLE, USER_LOGIN) values (602, 601, 55.00, 'EFFACE', '2025-01-10 09:10:00', 1, 0, 'EFFACE Lou', 1, 2, 2024, 0, 0, 'admin'))"),
      QString::fromUtf8(R"(insert into FINANCES (ID, INDIVIDU, MONTANT, TIRE, DATE_ENCAISSEMENT, MODE, RECU, NOM_PRENOM, TYPE_ENREG, TRIMESTRE, ANNEE, SUPPRESSION, NON_MODIFIABLE, USER_LOGIN) values (603, null, 7.00, 'ANCIEN', '2024-12-02 10:00:00', 2, 1, 'ANCIEN Elève', 1, 1, 2024, 0, 0, 'admin'))"),
      QString::fromUtf8(R"(insert into FINANCES (ID, INDIVIDU, MONTANT, TIRE, DATE_ENCAISSEMENT, MODE, RECU, NOM_PRENOM, TYPE_ENREG, TRIMESTRE, ANNEE, SUPPRESSION, NON_MODIFIABLE, USER_LOGIN) values (604, 600, 10.00, 'EFFACE', '2025-01-10 09:15:00', 2, 1, 'EFFACE Marius', 1, 2, 2024, 0, 0, 'admin'))"),
      QString::fromUtf8(R"(insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, COMPTE, PRELEVEMENT, SUPPRESSION, VENTIL_ON, SERVICE_VENTILE) values (600, 600, 600, 120.00, 1, 0, 0, 0, 'Restauration - Forfait - T2 2024-2025'))"),
      QString::fromUtf8(R"(insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, COMPTE, PRELEVEMENT, SUPPRESSION, VENTIL_ON, SERVICE_VENTILE) values (601, 602, 601, 25.00, 1, 0, 0, 0, 'Restauration - Ticket - T2 2024-2025'))"),
      QString::fromUtf8(R"(insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, COMPTE, PRELEVEMENT, SUPPRESSION, VENTIL_ON, SERVICE_VENTILE) values (602, 602, 606, 30.00, 3, 0, 0, 0, 'Produits'))"),
      QString::fromUtf8(R"(insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, COMPTE, PRELEVEMENT, SUPPRESSION, VENTIL_ON, SERVICE_VENTILE) values (603, 604, 606, 10.00, 3, 0, 0, 0, 'Produits'))"),
      QString::fromUtf8(R"(insert into PASSAGE (ID, JOUR, HEURE, BADGE, SERVICE, PRESTATION, MONTANT, INDIVIDU, REFUS, IDREPAS, TYPEBADGE, TYPE_PASSAGE, FORCED, LECTEUR, PORTE_MONNAIE, REGIME, REMISE_POSSIBLE, NON_MODIFIABLE) values (600, '2025-01-14', '1899-12-30 12:15:00', 1601, 1, 1, 4.20, 601, 0, 2, 0, 0, 0, 1, null, 3, 1, 0))"),
      QString::fromUtf8(R"(insert into PASSAGE (ID, JOUR, HEURE, BADGE, SERVICE, PRESTATION, MONTANT, INDIVIDU, REFUS, IDREPAS, TYPEBADGE, TYPE_PASSAGE, FORCED, LECTEUR, PORTE_MONNAIE, REGIME, REMISE_POSSIBLE, NON_MODIFIABLE) values (601, '2025-01-15', '1899-12-30 12:20:00', 1601, 1, 1, 4.20, 601, 0, 2, 0, 0, 0, 1, null, 3, 1, 1))"),
      QString::fromUtf8(R"(insert into PASSAGE (ID, JOUR, HEURE, BADGE, SERVICE, PRESTATION, MONTANT, INDIVIDU, REFUS, IDREPAS, TYPEBADGE, TYPE_PASSAGE, FORCED, LECTEUR, PORTE_MONNAIE, REGIME, REMISE_POSSIBLE) values (602, '2025-01-14', '1899-12-30 12:25:00', 1600, 1, 1, 0, 600, 0, 2, 0, 0, 0, 1, 600, 250, 1))"),
  };
}

// The wallets' totals above are the figures the tests read: the lines of the
// movements and the passages go in past the triggers that would add them to
// the wallets again (the individuals' own triggers still run), in one
// transaction.
inline void Inserer(Attachment& db) {
  Transaction tr(db);
  for (const QString& ligne : Lignes()) {
    const bool mouvementPorteMonnaie =
        ligne.startsWith(QLatin1String("insert into VENTILATION")) || ligne.startsWith(QLatin1String("insert into PASSAGE"));
    std::unique_ptr<SansTriggers> sans;
    if (mouvementPorteMonnaie) sans = std::make_unique<SansTriggers>(tr);
    executeSql(tr, ligne);
  }
  tr.commit();
}
}  // namespace Effacement
