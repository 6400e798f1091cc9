#include "foundation/ui/currency_edit.h"
#include "foundation/common/amount_routines.h"

TZylCurrencyEdit::TZylCurrencyEdit(QWidget* parent) : QLineEdit(parent) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

TZylCurrencyEdit::~TZylCurrencyEdit() = default;

std::optional<Money> TZylCurrencyEdit::Valeur() const { return StrToFloatSoupleVerifie(text()); }

void TZylCurrencyEdit::SetValeur(Money amount) { setText(amount.toLocaleString(2, false)); }
