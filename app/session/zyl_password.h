#pragma once
// The maintenance pass the support gives over the telephone: computed, never
// stored, from a challenge code the program shows or from the date and
// time, with the installation's constants (installation_settings.h); or the
// installation's permanent pass. No constants: nothing is accepted.
#include "platform/base/date_time.h"
#include <QtCore/QString>

class TZylPass {
public:
  // The argon2id hash of the permanent pass; empty when there is none.
  static QString LirePassPermanent();
  static bool EstPassPermanent(const QString& texte);
  // True when the constants of the scheme are set on this workstation.
  static bool Configure();
};

class TZylPassword : public TZylPass {
public:
  // A new challenge code from now; 0 when the scheme is not configured.
  // An instant whose code is not usable gives the code of the first usable
  // second after it.
  static int CodeDefi();
  static int CodeDefi(const DateTime& instant);
  // False for a code whose pass does not depend on the installation's
  // factor (no digit below the threshold, or a pass of 0): anyone could
  // guess it, so such a code is never drawn nor accepted.
  static bool CodeUtilisable(int code);
  static QString Calculer(int code);
  static bool Verifier(const QString& texte, int code);
};

class TZylPassworddateTime : public TZylPass {
public:
  // An Instant of 0 means now.
  static QString Calculer(int fenetre, const DateTime& instant = DateTime());
  static QString Calculer2(const DateTime& instant = DateTime()) { return Calculer(2, instant); }
  static QString Calculer30(const DateTime& instant = DateTime()) { return Calculer(30, instant); }
  static bool Verifier(const QString& texte, const DateTime& instant = DateTime());
};
