/*
 * Checks the workstation facts and the busy-state handler of Sablier. Host, user and address vary
 * by machine, so those tests check form rather than fixed values. The version tests cover the
 * program itself, a missing file and an unrelated file.
 */
#include "foundation/common/hourglass.h"
#include "foundation/common/workstation.h"
#include "platform/base/errors.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <QtCore/QSysInfo>
#include <QtCore/QTemporaryFile>
#include "platform/testing/qt_printers.h"
#include <gtest/gtest.h>

namespace {
TEST(Workstation, ComputerNameIsTheShortHostNameUpperCased) {
  const QString name = GetNomOrdinateur();
  ASSERT_FALSE(name.isEmpty());
  EXPECT_FALSE(name.contains(QLatin1Char('.')));
  EXPECT_EQ(name, name.toUpper());
  EXPECT_TRUE(QSysInfo::machineHostName().toUpper().startsWith(name));
}

TEST(Workstation, Facts) {
  EXPECT_FALSE(GetNomUtilisateurWindows().isEmpty());
  const QString ip = GetAdresseIPLocale();
  // A machine whose host name does not resolve gives an empty address, which is accepted.
  if (!ip.isEmpty()) {
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(ip).hasMatch()) << qPrintable(ip);
  }
  EXPECT_TRUE(TraceDebug(QStringLiteral("trace")));
}

TEST(Workstation, VersionComesFromTheBuild) {
  const QString version = GetVersionProgramme();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(version).hasMatch()) << qPrintable(version);
  EXPECT_EQ(GetVersionFichier(QCoreApplication::applicationFilePath()), version);
  EXPECT_EQ(GetVersionFichier(QStringLiteral("/nonexistent/VarnokeCSv2")), QStringLiteral("File not found"));
  QTemporaryFile other;
  ASSERT_TRUE(other.open());
  EXPECT_EQ(GetVersionFichier(other.fileName()), QString());
}

TEST(Hourglass, TellsTheHandlerOncePerChange) {
  QList<bool> calls;
  Sablier::setHandler([&](bool busy) { calls.append(busy); });
  SablierOn();
  SablierOn();
  EXPECT_TRUE(Sablier::actif());
  // A single off ends two ons, so calls are not counted as nested.
  SablierOff();
  EXPECT_EQ(calls, (QList<bool>{true, false}));
  // The scope object must switch the state off while the exception unwinds.
  try {
    SablierScope scope;
    throw Error(QStringLiteral("échec"));
  } catch (const Error&) {
  }
  EXPECT_FALSE(Sablier::actif());
  EXPECT_EQ(calls, (QList<bool>{true, false, true, false}));
  // The handler holds a reference to the local `calls`, so it must be removed before the test
  // returns.
  Sablier::setHandler(nullptr);
}
}  // namespace
