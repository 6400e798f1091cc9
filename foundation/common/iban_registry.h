#pragma once
// IBAN lengths of the SWIFT IBAN registry, by country code.
#include <QtCore/QStringView>

// The registry length of a country's IBANs, or 0 for a country the table
// does not hold (its IBANs are then checked by their check digits only).
int IbanRegistryLength(QStringView countryCode);
// True for a country code ISO 3166-1 assigns, or a member of the registry
// (Kosovo's XK): an IBAN of any other two letters names no country.
bool IsAssignedCountryCode(QStringView countryCode);
