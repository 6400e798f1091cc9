#pragma once
// The start-up step that settles the rounding rules of the installation.
// Amounts rounded to the cent must come out the same on every workstation
// and in the database's own ARRONDI_MONTANT, so the rules live in PARAMETERS
// (section "general", computer "<GLOBAL>"): ArrondiVrai and
// ArrondiVraiRemisePrincipe, "1" the nearest cent, "0" the cent below. The
// first workstation to start on a database without them writes its own INI
// values there; every later start, whatever its INI says, takes the rows.
class TParameters;
class TVarnokeCSv2Ini;

// Reads the two rows (writing the missing ones from `ini`, except while an
// archive is only consulted) and publishes them to ArrondiMontant and
// RegleArrondiVraiRemisePrincipe (foundation/common/amount_routines.h). A
// row that cannot be written leaves this run on the workstation's value,
// logged; an unreadable PARAMETERS reaches the caller.
void ChargerReglesArrondi(TParameters& parametres, const TVarnokeCSv2Ini& ini);
