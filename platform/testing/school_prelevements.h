#pragma once
// The direct-debit pupils (ids 16 000 to 16 999), added by a test to its copy
// of the school (fixtures/ecole_prelevements.sql, copied into the build's
// testdata folder): the other tests count the school's individuals,
// guardians and wallets without them. The debit payer and the second payer
// are switched on (PARAMETRES_GENERAUX.RESPONSABLE_PRELEV and _PRELEV2).
//
//   class MonTest : public SchoolDbTest {
//     void SetUp() override { SchoolDbTest::SetUp(); Ecole::Prelevements::Ajouter(*db); }
//   };
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::Prelevements {
constexpr int RegimeForfait = 16000;  // flat rate 100.00 a quarter, PRELEVEMENT1-3 150.00
constexpr int RegimeTicket = 16001;   // tickets 4.00, PRELEVEMENT1-3 45.00
constexpr int FraisTheatre = 16000;   // "Sortie théâtre"
constexpr int FraisCahier = 16001;    // "Cahier TP"
constexpr int CompteTicketEleves = 16000;  // service 1, ticket, status 1, quarter code 0

namespace Responsable {
constexpr int Alain = 16000;     // main guardian of most pupils, IBAN 1
constexpr int Brigitte = 16001;  // IBAN 2, 60 %
constexpr int Bernard = 16002;   // IBAN 3, 40 %
constexpr int Carole = 16003;    // IBAN 2, 60 %
constexpr int Claude = 16004;    // IBAN 3, 30 %
constexpr int Denis = 16005;     // 0 %
constexpr int Delphine = 16006;  // 0 %
constexpr int Eric = 16007;      // IBAN 1, 50 %
constexpr int Elise = 16008;     // IBAN 1 typed with spaces and lower case, 50 %
constexpr int Fabrice = 16009;   // no BIC
constexpr int Gilles = 16010;    // IBAN 1, no organisation nor domiciliation
constexpr int Helene = 16011;    // no account
}  // namespace Responsable

namespace Individu {
constexpr int Anna = 16000;    // flat rate "Solde" -100.00, one payer
constexpr int Basile = 16001;  // ticket "Solde" -100.01, payers 60/40 on two accounts, last debit 2024-12-05
constexpr int Cyril = 16002;   // ticket "Solde" -100.00, payers 60/30
constexpr int Diane = 16003;   // ticket "Solde" -100.00, payers 0/0
constexpr int Emile = 16004;   // ticket "Solde" -100.00, payers 50/50 on one account
constexpr int Fanny = 16005;   // no RUM; ticket -20.00 and cafeteria -6.00
constexpr int Gaston = 16006;  // no DATE_RUM; ticket -20.00
constexpr int Hector = 16007;  // payer without BIC; ticket -20.00
constexpr int Ines = 16008;    // ticket "Consommés": 15.05 from 13 to 31 January 2025
constexpr int Jules = 16009;   // ticket at the regime's amount (45.00)
constexpr int Karl = 16010;    // flat rate at the regime's amount (150.00), balance -90.00
constexpr int Leon = 16011;    // flat rate "Solde" -100.00 carried in -70.00; closed -30.00 and -70.00
constexpr int Maud = 16012;    // 1ERE B; products 30.00 and 20.00 owing, 15.00 given to no product
constexpr int Noe = 16013;     // cafeteria -12.50, photocopier -3.20
constexpr int Olga = 16014;    // debit payer Hélène without account: Gilles, the main guardian, pays; flat rate -100.00
constexpr int Pablo = 16015;   // ticket "Solde" -15.35 carried in -10.00; closed -10.00
}  // namespace Individu

namespace PorteMonnaie {
constexpr int ForfaitAnna = 16000;
constexpr int TicketBasile = 16001;
constexpr int TicketCyril = 16002;
constexpr int TicketDiane = 16003;
constexpr int TicketEmile = 16004;
constexpr int TicketInes = 16009;
constexpr int TicketJules = 16010;
constexpr int ForfaitKarl = 16011;
constexpr int ForfaitLeonT3 = 16012;  // 2023 T3, closed -30.00
constexpr int ForfaitLeonT1 = 16013;  // 2024 T1, closed -70.00
constexpr int ForfaitLeon = 16014;
constexpr int ProduitsMaud = 16015;
constexpr int CafetNoe = 16016;
constexpr int PhotocopieNoe = 16017;
constexpr int ForfaitOlga = 16018;
constexpr int TicketPabloT1 = 16019;  // closed -10.00
constexpr int TicketPablo = 16020;
}  // namespace PorteMonnaie

namespace PMFraisDetail {
constexpr int Theatre = 16000;
constexpr int Cahier = 16001;
constexpr int NonAffecte = 16002;  // 15.00 by the receipt 16000
}  // namespace PMFraisDetail

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_prelevements.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_prelevements.sql"));
}
}  // namespace Ecole::Prelevements
