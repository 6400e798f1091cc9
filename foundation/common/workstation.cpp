/*
 * Asks the system for the host name, user, address and debugger state, and takes the program
 * version from a build-time macro. Each function stands alone and keeps no state. Most failures
 * come back as an empty text or false, so callers need no error handling.
 */
#include "foundation/common/workstation.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSysInfo>
#include <QtCore/QtDebug>
#include <arpa/inet.h>
#include <netdb.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#ifndef VARNOKE_VERSION
#error "VARNOKE_VERSION must be defined by the build"
#endif

QString GetNomOrdinateur() {
  QString name = QSysInfo::machineHostName();
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  // "poste-12.site.local" becomes "poste-12"; a dot in first place is left alone, since cutting
  // there would empty the name.
  if (dot > 0) name.truncate(dot);
  return name.toUpper();
}

QString GetNomUtilisateurWindows() {
  // Uses the effective user id; the USER variable serves only when the account has no entry.
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) return QString::fromLocal8Bit(pw->pw_name);
  return qEnvironmentVariable("USER");
}

QString GetAdresseIPLocale() {
  char host[256] = {};
  // The zeroed buffer and the byte held back keep the name terminated even if it is cut.
  if (gethostname(host, sizeof host - 1) != 0) return QString();
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return QString();
  char text[INET_ADDRSTRLEN] = {};
  const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  // `in` points into the list, so the address must be turned into text before freeaddrinfo.
  const bool ok = inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr;
  freeaddrinfo(found);
  return ok ? QString::fromLatin1(text) : QString();
}

QString GetVersionFichier(const QString& fileName) {
  if (!QFile::exists(fileName)) return QStringLiteral("File not found");
  const QString self = QCoreApplication::applicationFilePath();
  // Canonical paths make a symbolic link to the executable match too.
  if (!self.isEmpty() && QFileInfo(fileName).canonicalFilePath() == QFileInfo(self).canonicalFilePath())
    return QStringLiteral(VARNOKE_VERSION);
  return QString();
}

QString GetVersionProgramme() { return QStringLiteral(VARNOKE_VERSION); }

bool IsDebogueurActif() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return false;
  // The kernel reports 0 when no process is tracing this one.
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("TracerPid:")) return line.mid(10).trimmed().toLongLong() != 0;
  return false;
}

bool TraceDebug(const QString& text) {
  qDebug().noquote() << text;
  return true;
}
