#pragma once
// A typed amount as it will be stored: read as StrToFloatSouple and
// StrToFloatSoupleVerifie read it (amount_routines.h), every digit typed
// kept, then taken to the cent by the installation's rule (ArrondiMontant),
// so that what an editor shows, what the checks add and what is written are
// one amount ("5,005" -> 5.00 under the cent below).
#include "platform/base/money.h"
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <optional>

class QObject;

Money MontantSaisi(const QString& text);
// nullopt when the text is blank or holds anything but an amount.
std::optional<Money> MontantSaisiVerifie(const QString& text);
// The amount typed in a control, as MontantSaisiVerifie reads it; blank: 0.
// Anything but an amount is refused, never read as 0: a TSaisieException on
// the control, "Montant invalide : <text>".
Money MontantSaisiControle(QObject* controle, const QString& text);
// What an amount edit bound to a field (TDBEdit::TextToValue) writes: null
// for a blank text, the amount to the cent, or the text itself when it is no
// amount (the field then refuses it as before).
QVariant ValeurChampMontant(const QString& text);
