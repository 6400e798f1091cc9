#pragma once
// Whole units paid from a balance, counted on exact amounts.
#include "platform/base/money.h"

// The whole units a balance pays at a unit price (the photocopies left on an
// account): the balance taken to the cent, divided and truncated, 0 unless
// both are above 0 (2.99 at 0.15 -> 19, never 19.93).
int UnitesPayables(Money solde, Money prixUnitaire);
