#pragma once
// What another local account does, for the tests of per-user files: the
// tests run as root, and a forked child that becomes "nobody" acts for that
// other user. The child makes only system calls (its paths are prepared
// before the fork), as a child of a threaded program must.
#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <csignal>
#include <grp.h>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace autre_compte {

constexpr uid_t Uid = 65534;  // nobody
constexpr gid_t Gid = 65534;

// In the child: become the other account, or end at once.
inline void devenir() {
  if (::setgroups(0, nullptr) != 0 || ::setgid(Gid) != 0 || ::setuid(Uid) != 0) ::_exit(100);
}

inline bool attendre(pid_t pid) {
  int statut = 0;
  if (pid < 0 || ::waitpid(pid, &statut, 0) != pid) return false;
  return WIFEXITED(statut) && WEXITSTATUS(statut) == 0;
}

// A folder the other account owns, with `mode`.
inline bool CreerDossier(const QString& chemin, mode_t mode) {
  const QByteArray c = QFile::encodeName(chemin);
  const pid_t pid = ::fork();
  if (pid == 0) {
    devenir();
    ::_exit(::mkdir(c.constData(), mode) == 0 && ::chmod(c.constData(), mode) == 0 ? 0 : 1);
  }
  return attendre(pid);
}

// A symbolic link the other account owns, at `lien`, to `cible`.
inline bool CreerLien(const QString& cible, const QString& lien) {
  const QByteArray c = QFile::encodeName(cible);
  const QByteArray l = QFile::encodeName(lien);
  const pid_t pid = ::fork();
  if (pid == 0) {
    devenir();
    ::_exit(::symlink(c.constData(), l.constData()) == 0 ? 0 : 1);
  }
  return attendre(pid);
}

// A program of the other account listening on a local socket at `chemin`
// (the socket file is his) until the object dies.
class Ecouteur {
public:
  explicit Ecouteur(const QString& chemin) {
    const QByteArray c = QFile::encodeName(chemin);
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    if (size_t(c.size()) >= sizeof(adresse.sun_path)) return;
    std::memcpy(adresse.sun_path, c.constData(), size_t(c.size()));
    int tube[2];
    if (::pipe(tube) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(tube[0]);
      devenir();
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof(adresse)) == 0 &&
                      ::chmod(c.constData(), 0777) == 0 && ::listen(fd, 16) == 0;
      const char r = ok ? 'o' : 'n';
      (void)!::write(tube[1], &r, 1);
      ::close(tube[1]);
      if (!ok) ::_exit(1);
      for (;;) {
        const int client = ::accept(fd, nullptr, nullptr);
        if (client >= 0) ::close(client);
      }
    }
    ::close(tube[1]);
    char r = 'n';
    pret_ = pid_ > 0 && ::read(tube[0], &r, 1) == 1 && r == 'o';
    ::close(tube[0]);
  }
  ~Ecouteur() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  Ecouteur(const Ecouteur&) = delete;
  Ecouteur& operator=(const Ecouteur&) = delete;
  bool Pret() const { return pret_; }

private:
  pid_t pid_ = -1;
  bool pret_ = false;
};

}  // namespace autre_compte
