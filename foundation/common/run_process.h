#pragma once
// Running an outside program from a command line.
#include <QtCore/QString>
#include <QtCore/QStringList>

class QProcess;

// Starts the command line ("program" arg "arg with blanks") in workingFolder
// (the current folder when empty). When waiting, returns the exit code and
// keeps the interface alive meanwhile (pending events run, so the caller's
// own handlers may run too). With `output`, the program's standard output and
// error are appended to it line by line, then "Exit Code =<code>"; capturing
// always waits. Without waiting the program runs on alone and 0 is returned.
// Raises "Impossible de lancer le process <command line>" when it cannot start.
// `shown` has no effect here: a program shows its own windows.
int RunProcess(const QString& commandLine, QStringList* output = nullptr, bool wait = true, bool shown = true,
               const QString& workingFolder = QString());
// Starts `program` with its arguments as they are (not split, no shell: a
// file name with blanks or quotes is one argument) and lets it run on alone.
// False when it cannot start. Every outside program started without waiting
// goes through here.
bool LanceProgramme(const QString& program, const QStringList& arguments, const QString& workingFolder = QString());
// Starts the command line (split without a shell) in workingFolder, its
// output and errors merged into the process's pipe when capturing, thrown away
// otherwise; the program gets no input. False when it cannot start.
bool StartProcess(QProcess& process, const QString& commandLine, const QString& workingFolder, bool capture);
// A capture as the callers read it: the output line by line (UTF-8 when
// valid, else Windows-1252), then "Exit Code =<code>".
QStringList LignesSortie(const QByteArray& captured, quint32 exitCode);
// Shown, waiting, in the current folder, with the output captured.
int ExecuteEtAttend(const QString& commandLine, QStringList& output);
