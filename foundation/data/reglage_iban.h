#pragma once
// The IBAN mode of the installation (ModeIBAN, foundation/common/bank_settings.h):
// one row of PARAMETERS (section "general", name "mode_iban", computer
// "<GLOBAL>"), "1" when bank details are entered, checked and shown as
// IBAN, anything else as RIB (a database without the row included). Read
// by a start-up step; the general parameters' "Finances" page switches it.
//
//   ChargerModeIBAN(EnsureParameters());            // at start-up
//   EnregistrerModeIBAN(EnsureParameters(), true);  // every workstation, from its next start; this one at once
class TParameters;

// The stored mode, as the row holds it. Writes nothing.
bool ModeIBANEnregistre(TParameters& parametres);
// The stored mode, published to ModeIBAN. Writes nothing.
bool ChargerModeIBAN(TParameters& parametres);
// Stores the mode for every workstation and publishes it to this one; an
// error reaches the caller and leaves the mode as it was.
void EnregistrerModeIBAN(TParameters& parametres, bool iban);
