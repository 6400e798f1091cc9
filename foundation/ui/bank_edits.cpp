/*
 * Moves values between the text state shared by the bank edits and the RIB or IBAN objects that
 * callers use. Each class sets its kind through the flags it passes to the base constructor.
 */
#include "foundation/ui/bank_edits.h"

#include "platform/base/errors.h"

TZylRIBEdit::TZylRIBEdit(QWidget* parent) : TZylBankIdEdit(false, false, parent) {
  setObjectName(QStringLiteral("ZylRIBEdit"));
}

void TZylRIBEdit::AfficherRIB(const TRIB* rib) {
  if (rib) {
    try {
      // A RIB that raises here is replaced by an empty one, so the edit empties instead of showing
      // the former account.
      rib_.SetRIB(rib->GetRIB(true));
    } catch (const Error&) {
      rib_ = TRIB();
    }
  }
  Charger(rib_.Banque().isEmpty() ? QString() : rib_.GetRIB(true));
}

TZylIBANEdit::TZylIBANEdit(QWidget* parent) : TZylBankIdEdit(true, true, parent) {
  setObjectName(QStringLiteral("ZylIBANEdit"));
}

const TIBAN& TZylIBANEdit::GetIBAN() {
  // The member is parsed again at each call, so a reference returned earlier changes with it.
  iban_.SetIBAN(etat_.Texte());
  return iban_;
}

TZyl_IBAN_RIB_Edit::TZyl_IBAN_RIB_Edit(QWidget* parent) : TZylBankIdEdit(false, true, parent) {
  setObjectName(QStringLiteral("Zyl_IBAN_RIB_Edit"));
}

QString TZyl_IBAN_RIB_Edit::GetIBAN() {
  // Grouped first, as the user will see it; a refused value is left as it is.
  if (!etat_.EstInvalide()) SetTexteFormate(etat_.Texte());
  return etat_.GetIBAN();
}

void TZyl_IBAN_RIB_Edit::ConvertirEnIBAN() { ConvertirEnIBAN(etat_.Texte()); }

// The conversion runs before montrer is entered, so a refused RIB raises with the edit still
// unchanged.
void TZyl_IBAN_RIB_Edit::ConvertirEnIBAN(const QString& rib) { montrer(BankIdEditState::ConvertirEnIBAN(rib)); }
