#pragma once
// A family-quotient computation that outlives a change of the current
// period (the wallet module's, while the settings window or the closing
// moves the quarter) follows the period its caller works on: the year and
// quarter of its computations, and on a change of year that year's
// tranches read again; so are they when they were saved meanwhile. No
// statement when nothing moves.
//
//   if (SuivrePeriodeQuotient(qf, TrimestreInfo.Annee, TrimestreInfo.Trimestre)) qf.Reinitialiser();
class TQuotientFamilialBase;

// True when the period moved or the tranches were saved since qf read them
// (the last computation is then of another period or other tranches).
bool SuivrePeriodeQuotient(TQuotientFamilialBase& qf, int annee, int trimestre);

// The tranches and tariffs saved ("Quotient familial", the copy of a year's
// tranches): every computation that outlives the save reads its tranches
// again before its next individual (SuivrePeriodeQuotient).
void SignalerTranchesQuotientModifiees();
// How many saves so far; a computation keeps the count it read its tranches at.
int VersionTranchesQuotient();
