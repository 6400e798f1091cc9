#pragma once
// The text of a PDF as `pdftotext -layout` gives it, and its comparison with
// a golden file kept beside the test. Dates and times are masked so that a
// print date does not change the text. On a difference the actual text is
// written into the build folder (golden/<name>) and the lines that differ
// are shown: copy that file over the golden one once it is checked.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <gtest/gtest.h>

// Fails, naming the package, when the PDF tools are missing: the report
// tests never skip.
inline QString PdfTool(const QString& name) {
  const QString path = QStandardPaths::findExecutable(name);
  EXPECT_FALSE(path.isEmpty()) << name.toStdString() << " is missing: install poppler-utils (scripts/install-deps.sh)";
  return path;
}

inline QString RunPdfTool(const QString& tool, const QStringList& args) {
  QProcess p;
  p.start(PdfTool(tool), args);
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    ADD_FAILURE() << tool.toStdString() << " failed: " << p.readAllStandardError().toStdString();
    return QString();
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

// pdftotext -layout of pages `first` to `last` (0: every page).
inline QString PdfText(const QString& pdf, int first = 0, int last = 0) {
  QStringList args{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
  if (first > 0) args << QStringLiteral("-f") << QString::number(first);
  if (last > 0) args << QStringLiteral("-l") << QString::number(last);
  args << pdf << QStringLiteral("-");
  QString text = RunPdfTool(QStringLiteral("pdftotext"), args);
  text.replace(QRegularExpression(QStringLiteral("\\d{2}/\\d{2}/\\d{4}")), QStringLiteral("JJ/MM/AAAA"));
  text.replace(QRegularExpression(QStringLiteral("\\d{2}:\\d{2}(:\\d{2})?")), QStringLiteral("HH:MM"));
  return text;
}

inline void ExpectGoldenText(const QString& actual, const QString& goldenPath) {
  QFile golden(goldenPath);
  const QString expected = golden.open(QIODevice::ReadOnly) ? QString::fromUtf8(golden.readAll()) : QString();
  if (actual == expected) return;
  const QString folder = qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/golden");
  QDir().mkpath(folder);
  const QString actualPath = folder + QLatin1Char('/') + QFileInfo(goldenPath).fileName();
  QFile out(actualPath);
  if (out.open(QIODevice::WriteOnly)) out.write(actual.toUtf8());
  const QStringList a = actual.split(QLatin1Char('\n')), e = expected.split(QLatin1Char('\n'));
  std::string diff;
  for (qsizetype i = 0, shown = 0; i < std::max(a.size(), e.size()) && shown < 20; ++i) {
    const QString x = i < e.size() ? e[i] : QStringLiteral("<none>"), y = i < a.size() ? a[i] : QStringLiteral("<none>");
    if (x == y) continue;
    ++shown;
    diff += "line " + std::to_string(i + 1) + "\n  expected: " + x.toStdString() + "\n  actual:   " + y.toStdString() + "\n";
  }
  ADD_FAILURE() << "text differs from " << goldenPath.toStdString() << " (actual text in " << actualPath.toStdString() << ")\n" << diff;
}
