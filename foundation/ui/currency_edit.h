#pragma once
// The amount edit of the value dialogs: typed leniently ("12,50 €"), read
// as exact money.
#include "platform/base/money.h"
#include <QtWidgets/QLineEdit>
#include <optional>

class TZylCurrencyEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TZylCurrencyEdit(QWidget* parent = nullptr);
  ~TZylCurrencyEdit() override;

  // The amount typed; nullopt when the text is blank or not an amount.
  std::optional<Money> Valeur() const;
  // Shown with two decimals in the user's locale.
  void SetValeur(Money amount);
};
