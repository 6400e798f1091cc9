#pragma once
// The lines of an individual's movement history: every ventilation line on
// his wallets, newest movement first, with what the history grid shows of
// it (nature and direction, wallet or product, account, amount, movement
// number and kind, additional information). Read from the program's
// connection; the labels come from the first central module.
//
//   for (const LigneHistoriqueMouvement& l : ChargerHistoriqueMouvement(individu, C_TousServices)) ...
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QString>

struct LigneHistoriqueMouvement {
  DateTime Date;         // FINANCES.DATE_ENCAISSEMENT; null for a line without movement
  QString Nature;        // the kind's name and the direction of the line
  QString Service;       // wallet label, or service and product
  QString Compte;        // COMPTE.numero
  Money Montant;
  int Piece = 0;         // FINANCES.ID (0 when the line has no movement)
  int TypeEnreg = 0;
  QString Information;   // reason, payment mode, drawer
};

// Service 6 (all services) and 0 (no choice) list every wallet; another
// only that service's wallets.
QList<LigneHistoriqueMouvement> ChargerHistoriqueMouvement(int individu, int service);

// The kind's name with the direction of the line: receipts, remittance
// orders and scholarship transfers are received; refunds given; a transfer
// gives from its debit line (PRELEVEMENT 1) and receives on the others.
QString NatureHistoriqueMouvement(int typeEnreg, int prelevement);
// "Motif : …" for remittance orders and refunds with a reason, then
// " - Mode : …" and "  - Tiré : …" when the movement has them.
QString InformationHistoriqueMouvement(int typeEnreg, const QString& reference, const QString& mode,
                                       const QString& tire);
// MODULE_OPTIONS.HISTOMOUVEMENTINFOCOMP = 1: the history offers its
// information panel. False on any error.
bool HistoriqueInformationsComplementaires();
