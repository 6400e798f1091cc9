#pragma once
// The typing rules of a time-of-day edit "hh:mm". Texts are the five
// positions as shown (hours 0-1, the colon 2, minutes 3-4), blanks as ' '.
#include "platform/base/date_time.h"
#include <QtCore/QString>
#include <optional>

struct HeureCorrigee {
  QString texte;
  // The last position blanked; -1 when the text was kept.
  int dernierBlanc = -1;
};

// After a keystroke: an hour tens other than 0-2 is blanked; an hour units
// with no tens, or above 3 after a 2, is blanked; a minute tens above 5 is
// blanked.
HeureCorrigee CorrigerFrappeHeure(const QString& affiche);
// On leaving the edit: a lone hour digit is completed ("1 " -> "10",
// " 7" -> "07"), wrong minute digits become 0, blank minutes "00"; blank
// hours blank the whole text.
QString NormaliserHeure(const QString& affiche);
// The time of "hh:mm"; nullopt when blank or not a time of day.
std::optional<DateTime> LireHeure(const QString& texte);
// "hh:mm", or the blank text "  :  ".
QString TexteHeure(std::optional<DateTime> heure);
