/*
 * Runs outside programs through QProcess. RunProcess takes one of two paths: with neither waiting
 * nor capture it hands over to LanceProgramme and forgets the program; otherwise StartProcess
 * starts it and a loop alternates between waiting, draining the pipe and running pending events.
 * LignesSortie then turns the captured bytes into lines.
 */
#include "foundation/common/run_process.h"
#include "foundation/common/event_loops.h"
#include "foundation/common/files_folders.h"
#include "platform/base/errors.h"
#include "platform/base/win1252.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>

namespace {
[[noreturn]] void cannotStart(const QString& commandLine) {
  throw Error(QStringLiteral("Impossible de lancer le process ") + commandLine);
}
}  // namespace

int RunProcess(const QString& commandLine, QStringList* output, bool wait, bool shown, const QString& workingFolder) {
  Q_UNUSED(shown);
  QStringList args = QProcess::splitCommand(commandLine);
  // A blank command line splits into nothing, and takeFirst needs at least one element.
  if (args.isEmpty()) cannotStart(commandLine);
  const QString program = args.takeFirst();

  if (!wait && !output) {
    if (!LanceProgramme(program, args, workingFolder)) cannotStart(commandLine);
    return 0;
  }

  // Each capture reads its own pipes: a shared output file let two captures
  // running at once read each other's lines.
  QProcess process;
  if (!StartProcess(process, commandLine, workingFolder, output != nullptr)) cannotStart(commandLine);

  QByteArray captured;
  // A handler run by the events may call RunProcess again; this wait then resumes only when the
  // inner one returns. The process and its buffer are locals, so the two don't mix.
  while (process.state() != QProcess::NotRunning) {
    process.waitForFinished(200);
    if (output) captured += process.readAll();
    // The screen keeps painting; clicks and keys wait for the program to end.
    RunPendingEvents(NestedEvents::WithoutUserInput);
  }
  // The program may end while events run, which leaves the loop before its last output is read.
  if (output) captured += process.readAll();

  // A program that crashed reports -1 (written unsigned after "Exit Code =").
  const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  // After a crash the line reads "Exit Code =4294967295", while the caller gets -1.
  if (output) output->append(LignesSortie(captured, static_cast<quint32>(code)));
  return code;
}

bool LanceProgramme(const QString& program, const QStringList& arguments, const QString& workingFolder) {
  if (program.isEmpty()) return false;
  return QProcess::startDetached(program, arguments, workingFolder);
}

bool StartProcess(QProcess& process, const QString& commandLine, const QString& workingFolder, bool capture) {
  QStringList args = QProcess::splitCommand(commandLine);
  if (args.isEmpty()) return false;
  process.setProgram(args.takeFirst());
  process.setArguments(args);
  if (!workingFolder.isEmpty()) process.setWorkingDirectory(workingFolder);
  // Channels and folder must be set before start() to take effect.
  if (capture) {
    process.setProcessChannelMode(QProcess::MergedChannels);
  } else {
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
  }
  process.start();
  if (!process.waitForStarted(-1)) return false;
  process.closeWriteChannel();  // the program gets no input
  return true;
}

QStringList LignesSortie(const QByteArray& captured, quint32 exitCode) {
  QStringList lines;
  // Each line is decoded by itself, so one in Windows-1252 doesn't alter its UTF-8 neighbours.
  for (const QByteArray& line : DecoupeLignes(captured)) lines.append(Win1252::decodeUtf8OrWin1252(line));
  lines.append(QStringLiteral("Exit Code =") + QString::number(exitCode));
  return lines;
}

int ExecuteEtAttend(const QString& commandLine, QStringList& output) {
  return RunProcess(commandLine, &output, true, true, QString());
}
