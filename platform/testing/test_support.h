#pragma once
// What test files share: UTF-8 literals as QString, readable Qt values in
// failure messages, and a default locale and a clock that go back when the
// case ends.
#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/testing/qt_printers.h"
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <functional>

// Test sources are UTF-8: U("élève") is the QString of those letters.
inline QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The text of the Error the call raises; empty when it raises none.
inline QString MessageErreur(const std::function<void()>& call) {
  try {
    call();
  } catch (const Error& e) {
    return e.message();
  }
  return QString();
}

// Sets the default locale for its lifetime and puts the previous one back,
// also when an assertion leaves the case early. Without an argument it is
// the workstations' French locale (comma decimals, "dd/MM/yyyy").
class LocaleScope {
public:
  explicit LocaleScope(const QLocale& locale = QLocale(QLocale::French, QLocale::France)) { QLocale::setDefault(locale); }
  ~LocaleScope() { QLocale::setDefault(previous_); }
  LocaleScope(const LocaleScope&) = delete;
  LocaleScope& operator=(const LocaleScope&) = delete;

private:
  QLocale previous_;
};

// Stops the clock at one instant for its lifetime: DateTime::now() and
// today() give it, so a case about "today" does not depend on the day (or
// the midnight) it runs on.
class ClockScope {
public:
  explicit ClockScope(DateTime instant) { SetClock([instant] { return instant; }); }
  ~ClockScope() { SetClock(nullptr); }
  ClockScope(const ClockScope&) = delete;
  ClockScope& operator=(const ClockScope&) = delete;
};
