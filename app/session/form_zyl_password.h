#pragma once
// The maintenance pass check: shows a fresh challenge code; the support
// answers with the password of that code, or the date-time password.
#include "app/session/verification_zyl_password.h"
#include "foundation/ui/form_modale.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TFormZylPassword : public TFormModale {
  Q_OBJECT
public:
  explicit TFormZylPassword(QWidget* parent = nullptr);
  ~TFormZylPassword() override;

  // "Vérifier": closes with OK when the password is accepted.
  void Verifier();

  QLabel* LabelMessage;
  QLineEdit* EditCode;
  QLineEdit* EditPass;
  QPushButton* BtnVerifier;
  QPushButton* BtnFermer;

private:
  int code_ = 0;
};

// True when the check dialog closed with OK.
bool VerifierZylPassword();

// The dialog as rules code reaches it (verification_zyl_password.h); the
// start-up registers one.
class TVerificationZylPasswordDialogue : public IVerificationZylPassword {
public:
  bool verifierZylPassword() override { return VerifierZylPassword(); }
};
