#pragma once
// What test files share: UTF-8 literals as QString, readable Qt values in
// failure messages, and a default locale that goes back when the case ends.
#include "platform/testing/qt_printers.h"
#include <QtCore/QLocale>
#include <QtCore/QString>

// Test sources are UTF-8: U("élève") is the QString of those letters.
inline QString U(const char* utf8) { return QString::fromUtf8(utf8); }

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

