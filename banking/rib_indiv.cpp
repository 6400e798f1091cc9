/*
 * Supplies the queries listing individuals and their guardians' bank details, and the handling of
 * an account identifier in RIB or IBAN mode. EstValide tests a typed text, Stocker gives the form
 * to store and Afficher the form to show; the caller passes the mode each time.
 */
#include "banking/rib_indiv.h"
#include "foundation/common/iban.h"
#include "foundation/common/rib.h"
#include "foundation/common/rib_iban.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"

namespace RIBIndiv {

QString RequeteIndividus() {
  return S("select id,badge,nom||' '||prenom as nomprenom,responsable,responsable_bourse from individu order by nom ");
}

QString RequeteResponsablesBourse() {
  return S("select id,responsable, TIRE_BENEFICIAIRE, RIB from RESPONSABLE  where id in (select responsable_bourse "
           "from INDIVIDU) ");
}

QString RequeteResponsables() {
  return S("select id,responsable, TIRE_BENEFICIAIRE, RIB from RESPONSABLE  where id in (select responsable from "
           "INDIVIDU) ");
}

QString MessageInvalide(bool modeIBAN) { return modeIBAN ? TIBAN::MessageInvalide() : S("RIB Invalide"); }

bool EstValide(const QString& texte, bool modeIBAN) {
  if (texte.trimmed().isEmpty()) return true;
  // A plain RIB passes in IBAN mode too, since Stocker converts it to an IBAN.
  if (modeIBAN) return TIBAN::IsIBANValide(TIBAN::Normaliser(texte)) || TRIB::IsRIBValide(texte);
  return TRIB::IsRIBValide(texte);
}

QString Stocker(const QString& texte, bool modeIBAN) {
  if (texte.trimmed().isEmpty()) return QString();
  try {
    if (!modeIBAN) return TRIB::FormatRIB(texte, false);
    const QString iban = TIBAN::Normaliser(texte);
    if (TIBAN::IsIBANValide(iban)) return iban;
    return TIBAN::RIBToIBAN(TRIB::FormatRIB(texte, false), false);
  } catch (const std::exception&) {
    // Whatever exception the formatting or conversion raised, the caller gets one Error with the
    // mode's message.
    throw Error(MessageInvalide(modeIBAN));
  }
}

QString Afficher(const QString& stocke, bool modeIBAN) {
  if (stocke.isEmpty()) return stocke;
  if (!modeIBAN) {
    try {
      return TRIB::FormatRIB(stocke, true);
    } catch (const std::exception&) {
    }
  }
  // Also reached in RIB mode when FormatRIB throws, so such a stored value doesn't stop the
  // display there.
  return TRIB_IBAN::FormatAffichage(stocke);
}

}  // namespace RIBIndiv
