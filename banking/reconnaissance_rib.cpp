/*
 * Recognises a RIB or an IBAN in text that arrives one key at a time, then judges the whole entry
 * on request. Frappe decides the fate of each key and locks itself after an extraction, while
 * Valider changes no state. Both rely on Extraire and EstValide, which pick the rules of the
 * current mode.
 */
#include "banking/reconnaissance_rib.h"
#include "foundation/common/bank_settings.h"
#include "foundation/common/iban.h"
#include "foundation/common/rib.h"

namespace {
bool lettreOuChiffre(QChar c) {
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
         (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}
}  // namespace

QString TReconnaissanceRIB::Extraire(const QString& texte) const {
  return modeIBAN_ ? TIBAN::ExtraireIBAN(texte, true) : TRIB::ExtraireRIB(texte);
}

bool TReconnaissanceRIB::EstValide(const QString& texte) const {
  return modeIBAN_ ? TIBAN::IsIBANValide(texte) : TRIB::IsRIBValide(texte);
}

TFrappe TReconnaissanceRIB::Frappe(const QString& texte, QChar c) {
  TFrappe f;
  if (verrouille_) {
    f.Avaler = true;
    return f;
  }
  const ushort code = c.unicode();
  // Only printable ASCII is filtered: control characters such as backspace (8), the null character
  // and anything above 126 go on to the edit.
  if (code >= 32 && code <= 126 && !lettreOuChiffre(c)) {
    f.Avaler = true;
    return f;
  }
  f.Candidat = texte + (c.isNull() ? QString() : QString(c));
  // The edit upper-cases letters as they land: the rules see what it will hold.
  const QString candidat = f.Candidat.toUpper();
  // Both modes count letters and digits: an IBAN edit adds its own blanks.
  if (TIBAN::Nettoyer(candidat).size() <= (modeIBAN_ ? 26 : 22)) return f;
  // Reached from 23 letters and digits for a RIB, 27 for an IBAN. Text valid as it stands lets the
  // key land and does not lock the entry.
  if (EstValide(candidat)) {
    f.Armer = true;
    return f;
  }
  const QString extrait = Extraire(candidat);
  if (!extrait.isEmpty() && EstValide(extrait)) {
    // The extracted text already counts the typed character, so the key must be swallowed or it
    // would land a second time.
    f.Avaler = true;
    f.Remplacer = true;
    f.Texte = extrait;
    f.Armer = true;
    verrouille_ = true;
  }
  return f;
}

TValidation TReconnaissanceRIB::Valider(const QString& texte) const {
  TValidation v;
  if (texte.trimmed().isEmpty()) return v;
  const QString extrait = Extraire(texte);
  if (!extrait.isEmpty() && EstValide(extrait)) {
    v.issue = TValidation::Acceptee;
    // An IBAN is handed back in the groups of four people read it in.
    v.Texte = modeIBAN_ ? TIBAN::Grouper(TIBAN::Normaliser(extrait)) : extrait;
    return v;
  }
  if (!modeIBAN_) {
    v.issue = TValidation::Invalide;
    v.Message = TRIB::MessageInvalide();
    return v;
  }
  // A RIB that passes the check but cannot be converted falls through to the invalid IBAN answer.
  if (TRIB::IsRIBValide(texte)) {
    try {
      v.Texte = TIBAN::RIBToIBAN(texte, true, CodePaysDefaut());
      v.issue = TValidation::ConvertieEnIBAN;
      return v;
    } catch (const std::exception&) {
    }
  }
  v.issue = TValidation::Invalide;
  v.Message = TIBAN::MessageInvalide();
  return v;
}
