#pragma once
// The shape rules of a BIC (bank identifier code).
#include <QtCore/QString>

class TBIC {
public:
  TBIC() = delete;

  // The first rule the text breaks, checked in this order: length 8 or 11,
  // six letters, then letters or digits; empty when none.
  static QString Erreur(const QString& text);
  // Raises Erreur unless it is empty.
  static void Verifier(const QString& text);
  static bool IsBICValide(const QString& text) { return Erreur(text).isEmpty(); }
};
