#pragma once
// The school's scholarship payees and payments (ids 24 000 to 24 999),
// added after the scholarship block by the payment tests
// (fixtures/ecole_paiement_bourses.sql, copied into the build's testdata
// folder): the other tests count the school's individuals, guardians and
// wallets without them.
//
//   class MonTest : public SchoolDbTest {
//     void SetUp() override {
//       SchoolDbTest::SetUp();
//       Ecole::Bourses::Ajouter(*db);
//       Ecole::PaiementBourses::Ajouter(*db);
//     }
//   };
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::PaiementBourses {
constexpr int BourseDepartementale = 24000;  // other scholarship, paid
constexpr int AideCommunale = 24001;         // other scholarship, deducted

namespace Payeur {
constexpr int Iban = 24000;      // mode <PRELEVEMENT>, IBAN (typed with spaces), BIC, PARIS, LA BANQUE POSTALE
constexpr int SansBic = 24001;   // mode <PRELEVEMENT>, IBAN, no BIC
constexpr int Rib = 24002;       // mode Chèque, RIB, domiciliation LYON, no organisation
constexpr int Especes = 24003;   // mode Espèces (cash), payee name empty
constexpr int SansMode = 24004;  // no mode
}  // namespace Payeur

namespace Individu {
constexpr int Iban = 24000;      // 100.00 paid (payee Iban), holder without national scholarship
constexpr int Centime = 24001;   // 0.01 paid (payee SansBic)
constexpr int Deduite = 24002;   // 20.00 deducted, no payee, holder
constexpr int Rib = 24003;       // 50.00 paid (payee Rib)
constexpr int Especes = 24004;   // 30.00 paid (payee Especes)
constexpr int Dettes = 24005;    // 40.00 paid (payee Iban); closed debts, owing fees
constexpr int SansMode = 24006;  // 10.00 paid (payee SansMode)
}  // namespace Individu

namespace Ligne {
constexpr int Iban = 24000, Centime = 24001, Deduite = 24002, Rib = 24003, Especes = 24004, SansMode = 24005,
              Dettes = 24006;
}

// PAIE Dettes's wallets and fee lines.
constexpr int ForfaitT3_2023 = 24000;   // closed at -30.00
constexpr int ForfaitT1_2024 = 24001;   // closed at -50.00
constexpr int Produits = 24002;         // products wallet of 2024
constexpr int FraisLien30 = 24000;      // 30.00 owed, detail row 24000
constexpr int FraisLien20 = 24001;      // 20.00 owed, no detail row
constexpr int Detail30 = 24000;

// Scholarship payments (TYPE_ENREG 5) already made.
constexpr int PaiementCheque = 24000;   // PAIE Rib, 20/11/2024, 50.00 by cheque
constexpr int PaiementEspeces = 24001;  // PAIE Sansmode, 15/01/2025, 10.00 in cash

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_paiement_bourses.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_paiement_bourses.sql"));
}
}  // namespace Ecole::PaiementBourses
