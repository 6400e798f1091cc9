#pragma once
// Lets GoogleTest print Qt values as text in failure messages.
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << '[';
  for (qsizetype i = 0; i < l.size(); ++i) *os << (i ? ", " : "") << '"' << l[i].toStdString() << '"';
  *os << ']';
}
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << "b\"" << b.toStdString() << '"'; }
// NULL for an invalid value; money and dates as the system writes them.
inline void PrintTo(const QVariant& v, std::ostream* os) {
  QString text;
  if (!v.isValid()) text = QStringLiteral("NULL");
  else if (v.typeId() == qMetaTypeId<Money>()) text = v.value<Money>().toString();
  else if (v.typeId() == qMetaTypeId<DateTime>()) text = v.value<DateTime>().debugString();
  else if (v.typeId() == QMetaType::QByteArray) text = QString::fromLatin1(v.toByteArray().left(40).toHex());
  else text = v.toString().left(80);
  *os << (v.isValid() ? v.metaType().name() : "invalid") << "(" << text.toStdString() << ")";
}
