#pragma once
// The rules every writer of a movement keeps: a FINANCES row (the movement)
// and its VENTILATION rows (its lines), whoever writes them — the receipt
// form, transfers, validated pre-receipts, automatic refunds.
//
//   PreparerMouvement(FinancesCDS, true);              // before it is stored
//   VerifierVentilation(montant, VentilationCDS);      // raises on a mismatch
//   RetirerLigne(VentilationCDS);                      // the frame's withdrawal
//
// Storing the movement and its lines in one transaction is
// ValiderMouvement (finance/validation_mouvement.h), which needs the
// central data module's history copies.
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QString>

class DataSet;
class TZylClientDataSet;

// The text shown when the lines of a movement do not add up to it.
QString MessageMontantsDifferents();

// One line as the check sees it: its amount and its direction
// (VENTILATION.PRELEVEMENT: false puts money on the wallet, true takes it).
struct TLigneMontant {
  Money Montant;
  bool Prelevement = false;
};

// Each amount counts as it will be stored, to the cent by ArrondiMontant:
// for each direction the lines hold, the sum of the rounded lines must
// equal the rounded amount; a movement without any line must be of 0 (a
// rejected direct debit keeps lines of 0). Raises
// "Montants encaissé et ventilé différents" otherwise.
void VerifierVentilation(Money montant, const QList<TLigneMontant>& lignes);
// The same over the rows a lines dataset shows, the withdrawn ones
// (SUPPRESSION not 0) left out; the dataset is not moved.
void VerifierVentilation(Money montant, const DataSet& lignes);

// An amount spread over a movement's lines in the shares of their present
// amounts (a movement split over several wallets keeps its split when its
// amount changes): each share rounded by ArrondiMontant, the last line
// taking the rest so that the lines add up to `montant`; when the present
// amounts give no share (all 0), the last line takes everything.
QList<Money> RepartirSelonParts(const QList<Money>& parts, Money montant);

// The current row of a FINANCES dataset about to be stored: MODE, ORGANISME
// and COMPENSATION of 0 become Null, TIRE and REFERENCE upper case, RIB
// letters and digits only, texts cut to their columns. With numeroRecu, a
// new movement (being inserted, or inserted and not yet stored) without a
// receipt number whose mode prints a receipt always (MODE_REGLEMENT.RECU 0)
// takes the next number of the database. The row is left in the state it
// was found (posted when it was not being edited).
void PreparerMouvement(DataSet& mouvement, bool numeroRecu = false);

// Withdraws the current line from its movement: it is deleted when the
// movement is validated.
void RetirerLigne(DataSet& lignes);

// The name of a kind of movement (FINANCES.TYPE_ENREG); "Type Inconnu" for
// a code outside the table.
QString DesignationTypeEnreg(int typeEnreg);

// Opens in `ds` (bound by the caller) the movement `id`, every FINANCES
// column: a row the caller may delete and apply.
void OuvrirMouvement(TZylClientDataSet& ds, int id);
