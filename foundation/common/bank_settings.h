#pragma once
// The two program-wide bank settings every bank identifier rule reads.
//
// They live here, beside the rules, rather than in the workstation
// configuration: they are properties of the database the program runs on,
// not of the workstation, and the rules must be callable from any core code
// (engines, imports, reports) without a configuration object at hand.
// Start-up sets them once from the database settings (the country from
// PARAM_APPLI.IBAN_CODEPAYS when it holds two letters); the RIB-to-IBAN
// conversion dialog may change the default country later, and the mode
// stays fixed while the program runs.
// Both are read and written on the interface thread only.
#include <QtCore/QString>

// Country code given to a RIB turned into an IBAN when no country is named;
// "FR" until start-up says otherwise.
QString CodePaysDefaut();
// Takes the code when it is two letters (upper-cased); anything else is
// refused and the current code kept, so that a damaged PARAM_APPLI row
// cannot make every conversion produce an invalid IBAN.
bool SetCodePaysDefaut(const QString& code);

// True when bank details are entered, checked, labelled and shown as IBAN;
// false (the start-up value) for RIB.
bool ModeIBAN();
void SetModeIBAN(bool on);

// Sets both for a scope and puts the previous values back (tests, and the
// conversion dialog's trial runs).
class ScopedBankSettings {
public:
  ScopedBankSettings(bool modeIBAN, const QString& codePays = QStringLiteral("FR"));
  ~ScopedBankSettings();
  ScopedBankSettings(const ScopedBankSettings&) = delete;
  ScopedBankSettings& operator=(const ScopedBankSettings&) = delete;

private:
  bool previousMode_;
  QString previousCode_;
};
