#pragma once
// Edit masks as the forms have always written them ("!99:99;1;_") turned
// into Qt input masks. The two languages differ: the classic 0 is a required
// digit and 9 an optional one, Qt the other way round; the classic
// alphanumeric A/a is Qt's N/n, its letter L/l Qt's A/a, its any-character
// C/c Qt's X/x; "<>" (no case change) is Qt's "!"; the classic "!" (optional
// positions shown as leading blanks) has no Qt counterpart and is dropped.
// Every masked edit of the client takes its mask through here.
//
// QLineEdit::text() leaves the blank positions out; code that reads the
// positions reads displayText(), where they show as the blank character.
#include <QtCore/QChar>
#include <QtCore/QString>

struct QtEditMask {
  QString inputMask;   // for QLineEdit::setInputMask; empty: no mask
  QChar blank = QLatin1Char('_');
  bool saveLiterals = true;  // the classic second field; Qt's text() always keeps them
};

// "mask;save;blank" with the classic defaults (literals saved, blank "_").
QtEditMask QtInputMaskFromEditMask(const QString& editMask);

// The value a masked edit gives its field: the text as shown (positions,
// blanks as `blank`) without blanks and, when the mask does not save its
// literals, without them either ("12345.67890.___" -> "1234567890").
QString ValeurMasquee(const QtEditMask& mask, const QString& positions);
