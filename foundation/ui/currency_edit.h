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
  // With AuCentime, to the cent by the installation's rule (MontantSaisi),
  // and the edit shows that amount once left.
  std::optional<Money> Valeur() const;
  void SetAuCentime(bool auCentime);
  bool AuCentime() const { return auCentime_; }
  // Shown with two decimals in the user's locale.
  void SetValeur(Money amount);

private:
  bool auCentime_ = false;
};
