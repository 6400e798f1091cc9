#pragma once
// A stored movement opened, or deleted, in the window of its kind
// (FINANCES.TYPE_ENREG): receipts, remittance orders, refunds (the receipts
// window on the id) and transfers. The windows are reached through the
// window registry and the main window's openers, never directly.
class QWidget;

// 1 receipt, 2 remittance order, 3 refund, 4 transfer; nullptr for any
// other kind or when no main window opens it.
QWidget* OuvrirMouvementParType(int typeEnreg, int id);
// Shows the movement modally so that it can be deleted; true when it was.
// Kinds 5 to 9 are refused with a message; other kinds delete nothing.
bool SupprimerMouvementParType(int typeEnreg, int id);
