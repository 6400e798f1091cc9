#pragma once
// Every percentage the program stores (a reduction, an aid, a quotient, a
// VAT rate, a debit share) lies from 0 to 100, as the database's checks
// hold it (db/schema/116_pourcentages_bornes.sql): above 100 a deduction
// would pay the family, below 0 it would add to the bill.
//
//   const Money p = PourcentageSaisiControle(edit, edit->text());  // refused on the edit when outside
#include "platform/base/money.h"
#include <QtCore/QString>

class QObject;

bool PourcentageValide(Money pourcentage);
// "Le pourcentage doit être compris entre 0 et 100 % : <text>".
QString MessagePourcentageHorsLimites(const QString& text);
// The percentage typed in a control, read as MontantSaisiVerifie reads an
// amount (the two decimals stored); blank: 0. A TSaisieException on the
// control refuses anything but a number ("Pourcentage invalide : <text>")
// and a number outside 0 to 100 (MessagePourcentageHorsLimites).
Money PourcentageSaisiControle(QObject* controle, const QString& text);
