/*
 * Shows an amount right-aligned and, once the edit is left, rewrites the text as the amount read
 * from it.
 */
#include "foundation/ui/currency_edit.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/montant_saisi.h"

TZylCurrencyEdit::TZylCurrencyEdit(QWidget* parent) : QLineEdit(parent) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  connect(this, &QLineEdit::editingFinished, this, [this] {
    if (!auCentime_) return;
    const std::optional<Money> m = Valeur();
    // Text already in final form is not set again; blank or unreadable text gives nullopt and
    // stays as typed.
    if (m && text() != m->toLocaleString(2, false)) SetValeur(*m);
  });
}

TZylCurrencyEdit::~TZylCurrencyEdit() = default;

std::optional<Money> TZylCurrencyEdit::Valeur() const {
  return auCentime_ ? MontantSaisiVerifie(text()) : StrToFloatSoupleVerifie(text());
}

void TZylCurrencyEdit::SetAuCentime(bool auCentime) { auCentime_ = auCentime; }

void TZylCurrencyEdit::SetValeur(Money amount) { setText(amount.toLocaleString(2, false)); }
