#pragma once
// Errors carry the French text a handler shows to the user.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <exception>

class Error : public std::exception {
public:
  explicit Error(QString message);
  const QString& message() const { return message_; }
  const char* what() const noexcept override { return utf8_.constData(); }

private:
  QString message_;
  QByteArray utf8_;
};

// A silent stop: handlers show nothing (the classic Abort).
class AbortError : public Error {
public:
  AbortError() : Error(QStringLiteral("Opération abandonnée")) {}
};
