#pragma once
// A family-quotient computation that outlives a change of the current
// period (the wallet module's, while the settings window or the closing
// moves the quarter) follows the period its caller works on: the year and
// quarter of its computations, and on a change of year that year's
// tranches read again. No statement when nothing moves.
//
//   if (SuivrePeriodeQuotient(qf, TrimestreInfo.Annee, TrimestreInfo.Trimestre)) qf.Reinitialiser();
class TQuotientFamilialBase;

// True when the period moved (the last computation is then of another period).
bool SuivrePeriodeQuotient(TQuotientFamilialBase& qf, int annee, int trimestre);
