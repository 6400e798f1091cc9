#pragma once
// The card payments the terminal accepted, kept in PAIEMENT_CB_ATTENTE
// until what they paid is stored: a receipt (FINANCES) or a sale of
// disposable badges (BADGE_JETABLE). The payment is committed alone, at
// once: the money was taken, whatever becomes of what it pays.
#include "platform/base/money.h"
#include <QtCore/QVariant>

class SqlConnection;

// The row's id; `individu` null when the payment is nobody's.
int EnregistrerPaiementCarteAttente(SqlConnection& connexion, Money montant, const QVariant& individu);
// The payments neither a receipt nor a sale recorded (the condition of a
// where clause on PAIEMENT_CB_ATTENTE).
QString ConditionPaiementsCarteNonEnregistres();
