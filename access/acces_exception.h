#pragma once
// The refusals of the access subsystem travel as exceptions that carry their
// result code up to whoever stores it (PASSAGE.REFUS) or shows it. The
// message is the code's text, ". " and an extra text naming what was refused
// (a blank and a badge number, a date...): "Tarif indisponible. " when there
// is nothing to name.
#include "access/code_refus.h"
#include "platform/base/errors.h"

class EAccesException : public Error {
public:
  EAccesException(tCodeRefus code, const QString& extra);
  tCodeRefus Code() const { return code_; }

protected:
  // A message of the caller's own instead of the code's text.
  struct MessageBrut {};
  EAccesException(tCodeRefus code, const QString& message, MessageBrut);

private:
  tCodeRefus code_;
};

// Money refusals (balance too low, no tariff).
class EFinanceException : public EAccesException {
public:
  using EAccesException::EAccesException;
};

// Rules, calendars and opening hours.
class EDateTimeAcces : public EAccesException {
public:
  using EAccesException::EAccesException;
};

// An outcome that ends a decision as authorised (presence recorded).
class EAccesOK : public EAccesException {
public:
  using EAccesException::EAccesException;
};

// Badge refusals of the badge parser.
class EBadgeException : public EAccesException {
public:
  using EAccesException::EAccesException;
};
