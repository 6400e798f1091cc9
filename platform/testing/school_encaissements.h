#pragma once
// The receipts of the receipt lists' tests (ids 518 000 to 518 999), added by
// a test to its copy of the school (fixtures/ecole_encaissements.sql, copied
// into the build's testdata folder): the other tests count the school's
// receipts without them.
//
//   void SetUp() override { EtatsTest::SetUp(); Ecole::Encaissements::Ajouter(*db); }
#include "platform/db/schema_runner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QDate>
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::Encaissements {
inline const QDate Debut(2025, 5, 19);
inline const QDate Fin(2025, 5, 21);
constexpr int ChequeLea = 518000;       // 60,00, receipt 41, two lines without label (T2 24/25 and T3 09/10)
constexpr int EspecesHugo = 518001;     // 25,50, receipt 42, kiosk 3, paid by "DURAND Paul"
constexpr int CarteChloe = 518002;      // 5,00, no receipt number, kiosk 7, a product line of "Carte de self"
constexpr int PrelevementRejete = 518003;  // 30,00 rejected, SIMON Camille (no bracket)
constexpr int EspecesCamille = 518004;  // 12,00, receipt 43
constexpr int RemboursementLea = 518005;   // refund, 10,00
constexpr int PorteMonnaie2009 = 518000;   // ticket wallet of Léa, 2009 quarter 3

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_encaissements.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_encaissements.sql"));
}

// The same receipts moved to the last days (Fin becomes yesterday, each
// keeps its hour and its distance to the others): a window that shows the
// receipts of a period ending today, as the receipts window does, shows
// them, among them one without a receipt number and a debit.
inline void AjouterCesJours(Attachment& att) {
  Ajouter(att);
  Transaction tr(att);
  executeSql(tr, QStringLiteral("update FINANCES set DATE_ENCAISSEMENT = dateadd(day, datediff(day, date '%1', "
                                "current_date) - 1, DATE_ENCAISSEMENT) where ID between 518000 and 518999")
                     .arg(Fin.toString(Qt::ISODate)));
  tr.commit();
}
}  // namespace Ecole::Encaissements
