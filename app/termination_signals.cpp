/*
 * Turns three stop signals into a callback on the Qt event loop. The handler only writes one byte
 * into a pipe; a notifier on the read end calls readPipe, which drains the pipe and runs the
 * callback. The pipe, the replaced handlers and the installed flag are globals because a signal
 * handler receives no object, hence the limit of one instance at a time.
 */
#include "app/termination_signals.h"
#include "platform/base/errors.h"
#include <QtCore/QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {
constexpr int Handled[] = {SIGTERM, SIGINT, SIGHUP};

int g_pipe[2] = {-1, -1};
struct sigaction g_previous[std::size(Handled)];
bool g_installed = false;

sigset_t handledSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : Handled) sigaddset(&set, s);
  return set;
}

extern "C" void writeToPipe(int signal) {
  // write() may change errno, which the interrupted code may be about to read.
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  // A full pipe already holds a request to stop: losing this one is fine.
  [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
  errno = saved;
}
}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
  if (g_installed) throw Error(QStringLiteral("Les signaux d'arrêt sont déjà pris en charge"));
  // Non-blocking at both ends: the handler cannot stall on a full pipe, and the loop in readPipe
  // stops once the pipe is empty instead of waiting.
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
    throw Error(QStringLiteral("Impossible de préparer l'arrêt sur signal : ") + QString::fromLocal8Bit(strerror(errno)));
  notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readPipe(); });

  struct sigaction action {};
  action.sa_handler = writeToPipe;
  sigemptyset(&action.sa_mask);
  for (int s : Handled) sigaddset(&action.sa_mask, s);
  action.sa_flags = SA_RESTART;
  // Done after the pipe is open, so the handler never starts with descriptor -1. The previous
  // actions are kept for the destructor.
  for (std::size_t i = 0; i < std::size(Handled); ++i) sigaction(Handled[i], &action, &g_previous[i]);
  g_installed = true;
  // A signal held back since the start is delivered here, to the handler
  // just installed; the loop sees it as soon as it runs.
  const sigset_t set = handledSet();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void TerminationSignals::HoldUntilInstalled() {
  const sigset_t set = handledSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignals::~TerminationSignals() {
  // The old handlers return before the pipe closes, so a signal arriving later does not write to a
  // closed descriptor.
  for (std::size_t i = 0; i < std::size(Handled); ++i) sigaction(Handled[i], &g_previous[i], nullptr);
  g_installed = false;
  notifier_.reset();
  ::close(g_pipe[0]);
  ::close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

bool TerminationSignals::Installed() {
  for (int s : Handled) {
    struct sigaction current {};
    if (sigaction(s, nullptr, &current) != 0 || current.sa_handler != writeToPipe) return false;
  }
  return true;
}

void TerminationSignals::readPipe() {
  // Signals waiting together give a single call with the last number: SIGINT then SIGTERM leaves
  // bytes 2 and 15, and onSignal_ receives 15.
  unsigned char bytes[16];
  ssize_t n = 0;
  int last = 0;
  while ((n = ::read(g_pipe[0], bytes, sizeof bytes)) > 0) last = bytes[n - 1];
  if (last != 0 && onSignal_) onSignal_(last);
}
