#pragma once
// For tests: a pseudo-terminal whose slave stands for the serial device's
// path, and whose master plays the device from a thread of its own (the
// program under test runs its event loop meanwhile). 7-bit ASCII: the line
// settings the program asks for change nothing between the two ends.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <thread>
#include <unistd.h>

class PtyPeer {
public:
  PtyPeer() {
    char nom[256] = {};
    if (::openpty(&maitre_, &esclave_, nom, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
    chemin_ = QString::fromLocal8Bit(nom);
    termios t{};
    ::tcgetattr(esclave_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(esclave_, TCSANOW, &t);
  }
  ~PtyPeer() {
    Attendre();
    FermerMaitre();
    if (esclave_ >= 0) ::close(esclave_);
  }
  PtyPeer(const PtyPeer&) = delete;
  PtyPeer& operator=(const PtyPeer&) = delete;

  // The device's path for the program.
  const QString& Chemin() const { return chemin_; }

  // Runs the device's script on its own thread.
  void Jouer(std::function<void(PtyPeer&)> script) {
    fil_ = std::thread([this, script = std::move(script)] { script(*this); });
  }
  void Attendre() {
    if (fil_.joinable()) fil_.join();
  }

  // What the device sends.
  void Ecrire(const QByteArray& octets) {
    const char* p = octets.constData();
    qsizetype reste = octets.size();
    while (reste > 0) {
      const ssize_t n = ::write(maitre_, p, static_cast<size_t>(reste));
      if (n <= 0) return;
      p += n;
      reste -= n;
    }
  }
  // Up to `n` bytes the program sent, waiting at most `ms` in all.
  QByteArray Lire(int n, int ms = 3000) {
    QByteArray lu;
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (lu.size() < n) {
      const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now());
      if (reste.count() <= 0) break;
      pollfd p{maitre_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(reste.count())) <= 0) break;
      char tampon[256];
      const ssize_t k = ::read(maitre_, tampon, static_cast<size_t>(std::min<qsizetype>(n - lu.size(), 256)));
      if (k <= 0) break;
      lu.append(tampon, k);
    }
    std::lock_guard verrou(mutex_);
    recu_ += lu;
    return lu;
  }
  // Everything the program sent that Lire took.
  QByteArray Recu() const {
    std::lock_guard verrou(mutex_);
    return recu_;
  }
  // The device goes away: the program's reads fail.
  void FermerMaitre() {
    if (maitre_ >= 0) ::close(maitre_);
    maitre_ = -1;
  }
  void FermerEsclave() {
    if (esclave_ >= 0) ::close(esclave_);
    esclave_ = -1;
  }

private:
  int maitre_ = -1;
  int esclave_ = -1;
  QString chemin_;
  std::thread fil_;
  mutable std::mutex mutex_;
  QByteArray recu_;
};
