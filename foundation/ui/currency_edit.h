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

  // The amount typed, to the cent by the installation's rule (MontantSaisi),
  // as every amount typed is read; nullopt when the text is blank or not an
  // amount. The edit shows that amount once left. Without AuCentime (an
  // edit that is no amount of money to the cent) every digit typed is kept.
  std::optional<Money> Valeur() const;
  void SetAuCentime(bool auCentime);
  bool AuCentime() const { return auCentime_; }
  // Shown with two decimals in the user's locale.
  void SetValeur(Money amount);

private:
  bool auCentime_ = true;
};
