#pragma once
// The two program-wide bank settings every bank identifier rule reads.
//
// They live here, beside the rules, rather than in the workstation
// configuration: they are properties of the database the program runs on,
// not of the workstation, and the rules must be callable from any core code
// (engines, imports, reports) without a configuration object at hand.
// Start-up sets them once from the database settings (the country from
// PARAM_APPLI.IBAN_CODEPAYS when it holds two letters); the RIB-to-IBAN
// conversion dialog may change the default country later. The mode is
// the installation's (foundation/data/reglage_iban.h): the general
// parameters switch it for every workstation, this one at once.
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

// The presets of the conversion window ("TRIBToIBANForm" created with one
// of them as its mode) when the mode is switched: on, the guardians' RIB
// turned into IBAN at once; off, the page of IBAN back to RIB. Either
// dialog closes itself after its run.
constexpr int kConversionRIBVersIBAN = 1;
constexpr int kConversionIBANVersRIB = 2;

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
