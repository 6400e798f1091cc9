#pragma once
// The maintenance pass asked from rules code: the pass dialog is a window,
// which core code cannot open. The user interaction in place answers when it
// also implements IVerificationZylPassword (a test's fake does); otherwise
// the implementation the window layer registered at start-up does. With
// neither, asking is an error, never a silent refusal.
class IVerificationZylPassword {
public:
  virtual ~IVerificationZylPassword() = default;
  // True when the pass was accepted.
  virtual bool verifierZylPassword() = 0;
};

// Registers the window layer's implementation (nullptr removes it);
// returns the previous one.
IVerificationZylPassword* SetVerificationZylPassword(IVerificationZylPassword* verification);
bool DemanderZylPassword();
