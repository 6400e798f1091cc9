#pragma once
// SIGTERM (a desktop logout, `kill`), SIGINT (Ctrl+C in a terminal) and
// SIGHUP (the terminal closed) end the program through its normal exit:
// the windows are closed as the user would close them, the settings are
// written back and the database is detached.
//
// A signal handler may do almost nothing: it writes the signal's number
// into a pipe, and a QSocketNotifier on the pipe's other end hands it to the
// event loop, where `onSignal` runs like any other event.
//
// Create it once the database is attached: the embedded engine installs its
// own handlers for these signals when it starts, and the last handler
// installed is the one that runs. Installed() asks the system.
//
// A signal that comes before (while the database opens, while the main
// window appears) must not reach the engine's handler nor end the program
// without its exit: main() blocks the three signals first thing, before any
// thread starts (threads inherit the mask), and the object unblocks them
// once its handler is in place; a signal held meanwhile arrives then.
//
//   TerminationSignals stop([&](int) { window.close(); app.quit(); });
#include <QtCore/QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

class TerminationSignals : public QObject {
public:
  // One object at a time in the process; it restores the handlers it
  // replaced when destroyed.
  explicit TerminationSignals(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
  ~TerminationSignals() override;
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // Whether SIGTERM, SIGINT and SIGHUP all reach this object now.
  static bool Installed();
  // Holds the three signals back until an object is created: call it in
  // main() before anything else.
  static void HoldUntilInstalled();

private:
  void readPipe();

  std::function<void(int)> onSignal_;
  std::unique_ptr<QSocketNotifier> notifier_;
};
