/*
 * Keeps two process-wide values in function-local statics, so they exist from the first call, even
 * one made while other globals are still being built.
 */
#include "foundation/common/bank_settings.h"

#include "foundation/common/bank_chars.h"

namespace {
QString& codePays() {
  static QString code = QStringLiteral("FR");
  return code;
}
bool& modeIBAN() {
  static bool on = false;
  return on;
}
}  // namespace

QString CodePaysDefaut() { return codePays(); }

bool SetCodePaysDefaut(const QString& code) {
  const QString upper = BankChars::upper(code.trimmed());
  if (upper.size() != 2 || !BankChars::isCapital(upper[0]) || !BankChars::isCapital(upper[1])) return false;
  codePays() = upper;
  return true;
}

bool ModeIBAN() { return modeIBAN(); }
void SetModeIBAN(bool on) { modeIBAN() = on; }

ScopedBankSettings::ScopedBankSettings(bool mode, const QString& code)
    : previousMode_(ModeIBAN()), previousCode_(CodePaysDefaut()) {
  SetModeIBAN(mode);
  // A refused code leaves the current country in place, while the mode is switched all the same.
  SetCodePaysDefaut(code);
}

ScopedBankSettings::~ScopedBankSettings() {
  SetModeIBAN(previousMode_);
  // Put back directly: the saved code has already passed the setter's check.
  codePays() = previousCode_;
}
