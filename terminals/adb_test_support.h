#pragma once
// A fake "adb" for tests: a shell script put first on the PATH that appends its
// arguments, each between brackets, one call a line, to a journal, answers
// "devices" with the text the test gives, and answers "pull" by copying the
// file the test gives (PullDonne) to the pull's target; without one the pull
// brings nothing.
#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

class FakeAdb {
public:
  // Without `installe`, the PATH holds only an empty folder: no tool.
  explicit FakeAdb(bool installe = true) : ancienPath_(qgetenv("PATH")) {
    journal_ = dir_.filePath(QStringLiteral("journal.txt"));
    devices_ = dir_.filePath(QStringLiteral("devices.txt"));
    pull_ = dir_.filePath(QStringLiteral("pull.txt"));
    const QString outils = dir_.filePath(QStringLiteral("bin"));
    QDir().mkpath(outils);
    if (installe) {
      QFile script(outils + QStringLiteral("/adb"));
      script.open(QIODevice::WriteOnly);
      script.write("#!/bin/sh\n"
                   "for a in \"$@\"; do printf '[%s]' \"$a\" >> \"$FAKE_ADB_JOURNAL\"; done\n"
                   "printf '\\n' >> \"$FAKE_ADB_JOURNAL\"\n"
                   "if [ \"$1\" = devices ] && [ -f \"$FAKE_ADB_DEVICES\" ]; then\n"
                   "  while IFS= read -r l; do printf '%s\\n' \"$l\"; done < \"$FAKE_ADB_DEVICES\"\n"
                   "fi\n"
                   "if [ \"$1\" = pull ] && [ -f \"$FAKE_ADB_PULL\" ]; then cp \"$FAKE_ADB_PULL\" \"$3\"; fi\n"
                   "exit 0\n");
      script.close();
      script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Without the tool, nothing else is on the PATH either: no adb of the
    // machine is found.
    qputenv("PATH", installe ? QFile::encodeName(outils) + ":" + ancienPath_ : QFile::encodeName(outils));
    qputenv("FAKE_ADB_JOURNAL", QFile::encodeName(journal_));
    qputenv("FAKE_ADB_DEVICES", QFile::encodeName(devices_));
    qputenv("FAKE_ADB_PULL", QFile::encodeName(pull_));
  }
  ~FakeAdb() {
    qputenv("PATH", ancienPath_);
    qunsetenv("FAKE_ADB_JOURNAL");
    qunsetenv("FAKE_ADB_DEVICES");
    qunsetenv("FAKE_ADB_PULL");
  }
  FakeAdb(const FakeAdb&) = delete;
  FakeAdb& operator=(const FakeAdb&) = delete;

  // The "adb devices" answer.
  void Devices(const QByteArray& texte) {
    QFile f(devices_);
    f.open(QIODevice::WriteOnly);
    f.write(texte);
  }
  // What the next pulls bring.
  void PullDonne(const QByteArray& contenu) {
    QFile f(pull_);
    f.open(QIODevice::WriteOnly);
    f.write(contenu);
  }
  // One line per call: "[arg1][arg2]...".
  QStringList Appels() const {
    QFile f(journal_);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

private:
  QTemporaryDir dir_;
  QByteArray ancienPath_;
  QString journal_;
  QString devices_;
  QString pull_;
};
