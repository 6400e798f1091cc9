#pragma once
// The register of the payment files: one FICHIER_PAIEMENT row a file
// written, and the mark of the receipts it sends (FINANCES.FICHIER_PAIEMENT),
// which keeps them out of the next file unless the user asks. Both runs (the
// fixed-length records of TDisquetteBanque and the SEPA files of
// TSEPAVirement) write them in their own transaction, so that the file, its
// row and its marks stand or fall together:
//   Transaction tr(db);
//   TFichierPaiementRegistre f{...};
//   const int id = EnregistrerFichierPaiement(tr, f);
//   ... tr.commit();
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>

#include "foundation/common/constants.h"
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include "platform/base/texte_utf8.h"

class Transaction;

struct TFichierPaiementRegistre {
  DateTime Date;
  TTypeDisquette Type = TTypeDisquette::FinancesVirements;
  QString Format;     // "BDF", "160" or "SEPA"
  QVariant Sequence;  // "FRST" or "RCUR" for a SEPA debit file, null otherwise
  int Numero = 0;     // the file's number in the day
  QVariant MsgId;     // the SEPA message identifier, null otherwise
  QString Chemin;     // kept to its first 500 characters
  int Nombre = 0;
  Money Total;
  QVariant Etablissement;  // null: the file is not an establishment's own
  QList<int> Mouvements;   // FINANCES.ID of the receipts the file sends
};

// Writes the row (its ID from the FICHIER_PAIEMENT generator) and marks the
// receipts, 500 a statement; returns the row's ID.
int EnregistrerFichierPaiement(Transaction &tr, const TFichierPaiementRegistre &f);

// The rows a registered file already sent (their Fichier set) go into the
// new file only when the user answers yes to the question that lists them.
template <class Ligne>
void RetirerDejaEnvoyes(QList<Ligne> &lignes, const std::function<bool(const QString &)> &question) {
  QStringList deja;
  for (const Ligne &l : lignes)
    if (l.Fichier)
      deja << S("Mouvement num : ") + QString::number(l.Fid) + S(" - ") + l.Tire + S(" : ") + l.Montant.toFixed(2);
  if (deja.isEmpty()) return;
  const bool inclure = question && question(S("Ces mouvements figurent déjà dans un fichier de paiement :\r") +
                                            deja.join(S("\r")) + S("\r\rLes inclure de nouveau ?"));
  if (!inclure) lignes.removeIf([](const Ligne &l) { return l.Fichier.has_value(); });
}
