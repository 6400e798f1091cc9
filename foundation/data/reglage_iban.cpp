/*
 * Keeps one global PARAMETERS value and the program's IBAN flag in step: loading copies the row to
 * the flag, saving writes the row and then the flag.
 */
#include "foundation/data/reglage_iban.h"
#include "foundation/common/bank_settings.h"
#include "foundation/data/parameters.h"

namespace {
const QString kSection = QStringLiteral("general");
const QString kNom = QStringLiteral("mode_iban");
}  // namespace

bool ModeIBANEnregistre(TParameters& parametres) {
  // Only "1" counts, spaces around it ignored: " 1 " gives true, while an empty value or "true"
  // gives false.
  return parametres.GetGlobalValue(kSection, kNom).trimmed() == QLatin1String("1");
}

bool ChargerModeIBAN(TParameters& parametres) {
  const bool iban = ModeIBANEnregistre(parametres);
  SetModeIBAN(iban);
  return iban;
}

void EnregistrerModeIBAN(TParameters& parametres, bool iban) {
  parametres.SetGlobalValue(kSection, kNom, iban ? QStringLiteral("1") : QStringLiteral("0"),
                            QStringLiteral("Coordonnées bancaires en IBAN (1) ou en RIB (0)"));
  SetModeIBAN(iban);
}
