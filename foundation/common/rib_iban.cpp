/*
 * Sends bank details to the RIB or the IBAN code by one of two criteria. The shape of the text
 * decides for validation, display, conversion and CreateRIB; the program-wide mode decides for
 * labels, masks and Formater. Keys are checked by TRIB and TIBAN, whose errors pass through to the
 * caller except in FormatAffichage.
 */
#include "foundation/common/rib_iban.h"

#include "foundation/common/bank_chars.h"
#include "foundation/common/bank_settings.h"
#include "foundation/common/iban.h"
#include "platform/base/errors.h"

using BankChars::isCapital;
using BankChars::isDigit;

bool TRIB_IBAN::IsIBAN(const QString& text) {
  // The length is tested first, which keeps the indexing within the text.
  return text.size() > 13 && isCapital(text[0]) && isCapital(text[1]) && isDigit(text[2]);
}

bool TRIB_IBAN::IsRIB(const QString& text) {
  return text.size() > 22 && isDigit(text[0]) && isDigit(text[1]) && isDigit(text[2]) && isDigit(text[3]);
}

bool TRIB_IBAN::IsValide(const QString& text) {
  return IsIBAN(text) ? TIBAN::IsIBANValide(text) : TRIB::IsRIBValide(text);
}

QString TRIB_IBAN::Erreur(const QString& text) {
  // Validity follows the shape but the label follows the mode: in IBAN mode a good RIB passes, and
  // a bad one reads "IBAN incorrect".
  return IsValide(text) ? QString() : Libelle() + QStringLiteral(" incorrect");
}

void TRIB_IBAN::Verifier(const QString& text) {
  const QString erreur = Erreur(text);
  if (!erreur.isEmpty()) throw Error(erreur);
}

QString TRIB_IBAN::Libelle() { return ModeIBAN() ? QStringLiteral("IBAN") : LibelleRIB(); }

QString TRIB_IBAN::EditMask() { return ModeIBAN() ? EditMaskIBAN() : EditMaskRIB(); }

QString TRIB_IBAN::EditMaskIBAN() {
  // The places a, 0 and n are optional in Qt masks, so shorter IBANs fit too; '>' turns input into
  // capitals.
  return QStringLiteral(">aa00.nnnn.nnnn.nnnn.nnnn.nnnn.nnnn.nnnn.nn;_");
}

QString TRIB_IBAN::EditMaskChamp() {
  return ModeIBAN() ? QStringLiteral(">ll99.aaaa.aaaa.aaaa.aaaa.aaaa.aaaa.aaaa.aa;0;_")
                    : QStringLiteral(">99999.99999.aaaaaaaaaaa.99;0;_");
}

QString TRIB_IBAN::EditMaskRIB() { return QStringLiteral(">00000.00000.nnnnnnnnnnn.00;_"); }

QString TRIB_IBAN::Formater(const QString& text, bool grouped) {
  return ModeIBAN() ? TIBAN::FormatIBAN(text, grouped) : TRIB::FormatRIB(text, grouped, false);
}

QString TRIB_IBAN::FormatAffichage(const QString& text) {
  // 23 is the length of a bare RIB.
  if (text.size() < 23) return text;
  try {
    return IsIBAN(text) ? TIBAN::FormatIBAN(text, true) : TRIB::FormatRIB(text, true, false);
  } catch (const Error&) {
    return text;
  }
}

QString TRIB_IBAN::Convertir(const QString& text, bool formatted) {
  if (text.isEmpty()) return QString();
  return IsIBAN(text) ? TIBAN::IBANToRIB(text, formatted) : TIBAN::RIBToIBAN(text, formatted, CodePaysDefaut());
}

TRIB TRIB_IBAN::CreateRIB(const QString& text) {
  if (!IsIBAN(text)) return TRIB::CreateFromRIB(text);
  if (!TIBAN::IsIBANFrancais(text)) throw Error(TRIB::MessageInvalide());
  // Parsing the extracted RIB again also checks its own key.
  return TRIB::CreateFromRIB(TIBAN::IBANToRIB(text, false));
}
