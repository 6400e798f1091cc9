/*
 * Answers two questions about a country code from constant tables: how long its IBANs are, and
 * whether the code is assigned at all. IsAssignedCountryCode asks IbanRegistryLength first and
 * falls back on the wider list of codes. Comparisons are exact, so codes must come in capitals.
 */
#include "foundation/common/iban_registry.h"

namespace {
// One row of the table. The length counts the whole IBAN, country and check digits included: 27
// for FR is 4 plus the 23 characters of a RIB.
struct Longueur {
  const char16_t* pays;
  int longueur;
};

// Every SEPA country and the other members of the registry, by code.
constexpr Longueur Longueurs[] = {
    {u"AD", 24}, {u"AE", 23}, {u"AL", 28}, {u"AT", 20}, {u"AZ", 28}, {u"BA", 20}, {u"BE", 16}, {u"BG", 22},
    {u"BH", 22}, {u"BI", 27}, {u"BR", 29}, {u"BY", 28}, {u"CH", 21}, {u"CR", 22}, {u"CY", 28}, {u"CZ", 24},
    {u"DE", 22}, {u"DJ", 27}, {u"DK", 18}, {u"DO", 28}, {u"EE", 20}, {u"EG", 29}, {u"ES", 24}, {u"FI", 18},
    {u"FO", 18}, {u"FR", 27}, {u"GB", 22}, {u"GE", 22}, {u"GI", 23}, {u"GL", 18}, {u"GR", 27}, {u"GT", 28},
    {u"HR", 21}, {u"HU", 28}, {u"IE", 22}, {u"IL", 23}, {u"IQ", 23}, {u"IS", 26}, {u"IT", 27}, {u"JO", 30},
    {u"KW", 30}, {u"KZ", 20}, {u"LB", 28}, {u"LC", 32}, {u"LI", 21}, {u"LT", 20}, {u"LU", 20}, {u"LV", 21},
    {u"LY", 25}, {u"MC", 27}, {u"MD", 24}, {u"ME", 22}, {u"MK", 19}, {u"MR", 27}, {u"MT", 31}, {u"MU", 30},
    {u"NL", 18}, {u"NO", 15}, {u"PK", 24}, {u"PL", 28}, {u"PS", 29}, {u"PT", 25}, {u"QA", 29}, {u"RO", 24},
    {u"RS", 22}, {u"RU", 33}, {u"SA", 24}, {u"SC", 31}, {u"SD", 18}, {u"SE", 24}, {u"SI", 19}, {u"SK", 24},
    {u"SM", 27}, {u"ST", 25}, {u"SV", 28}, {u"TL", 23}, {u"TN", 24}, {u"TR", 26}, {u"UA", 29}, {u"VA", 22},
    {u"VG", 24}, {u"XK", 20},
};

// The country codes ISO 3166-1 assigns (officially assigned alpha-2), blank
// separated, in order.
constexpr QStringView Attribues =
    u"AD AE AF AG AI AL AM AO AQ AR AS AT AU AW AX AZ "
    "BA BB BD BE BF BG BH BI BJ BL BM BN BO BQ BR BS "
    "BT BV BW BY BZ CA CC CD CF CG CH CI CK CL CM CN "
    "CO CR CU CV CW CX CY CZ DE DJ DK DM DO DZ EC EE "
    "EG EH ER ES ET FI FJ FK FM FO FR GA GB GD GE GF "
    "GG GH GI GL GM GN GP GQ GR GS GT GU GW GY HK HM "
    "HN HR HT HU ID IE IL IM IN IO IQ IR IS IT JE JM "
    "JO JP KE KG KH KI KM KN KP KR KW KY KZ LA LB LC "
    "LI LK LR LS LT LU LV LY MA MC MD ME MF MG MH MK "
    "ML MM MN MO MP MQ MR MS MT MU MV MW MX MY MZ NA "
    "NC NE NF NG NI NL NO NP NR NU NZ OM PA PE PF PG "
    "PH PK PL PM PN PR PS PT PW PY QA RE RO RS RU RW "
    "SA SB SC SD SE SG SH SI SJ SK SL SM SN SO SR SS "
    "ST SV SX SY SZ TC TD TF TG TH TJ TK TL TM TN TO "
    "TR TT TV TW TZ UA UG UM US UY UZ VA VC VE VG VI "
    "VN VU WF WS YE YT ZA ZM ZW ";
}  // namespace

bool IsAssignedCountryCode(QStringView code) {
  if (code.size() != 2) return false;
  if (IbanRegistryLength(code) != 0) return true;  // the registry's own members (XK)
  // A code and its blank take three characters, so the scan steps by 3 and compares whole codes. A
  // line of the list that lost its closing blank would put the codes after it out of step, and
  // they would no longer be found.
  for (qsizetype i = 0; i + 1 < Attribues.size(); i += 3)
    if (Attribues.mid(i, 2) == code) return true;
  return false;
}

int IbanRegistryLength(QStringView code) {
  // A plain scan, so the order of the rows does not matter for the result. No row holds 0, which
  // leaves that value free to mean an unknown country.
  for (const Longueur& l : Longueurs)
    if (code == QStringView(l.pays)) return l.longueur;
  return 0;
}
