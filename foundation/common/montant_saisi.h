#pragma once
// A typed amount as it will be stored: read as StrToFloatSouple and
// StrToFloatSoupleVerifie read it (amount_routines.h), every digit typed
// kept, then taken to the cent by the installation's rule (ArrondiMontant),
// so that what an editor shows, what the checks add and what is written are
// one amount ("5,005" -> 5.00 under the cent below).
#include "platform/base/money.h"
#include <QtCore/QString>
#include <optional>

Money MontantSaisi(const QString& text);
// nullopt when the text is blank or holds anything but an amount.
std::optional<Money> MontantSaisiVerifie(const QString& text);
