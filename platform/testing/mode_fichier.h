#pragma once
// Files' modes in tests: the usual umask (022, under which a file others can
// read is what a writer gets unless it says otherwise) while a scope lives,
// and the permission bits of a file.
//
//   const UmaskUsuel umask;
//   ... write ...
//   EXPECT_EQ(ModeFichier(chemin), mode_t(0600));
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class UmaskUsuel {
public:
  UmaskUsuel() : avant_(::umask(022)) {}
  ~UmaskUsuel() { ::umask(avant_); }
  UmaskUsuel(const UmaskUsuel&) = delete;
  UmaskUsuel& operator=(const UmaskUsuel&) = delete;

private:
  mode_t avant_;
};

// The permission bits (0 when the file is missing).
inline mode_t ModeFichier(const QString& chemin) {
  struct stat st {};
  return ::stat(QFile::encodeName(chemin).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A folder that exists and refuses any new file, whoever runs the test: a
// folder of its own without the write right, or, for an account the modes
// do not stop (root), the kernel's /sys.
class DossierRefuse {
public:
  DossierRefuse() {
    const QByteArray d = QFile::encodeName(dossier_.path());
    ::chmod(d.constData(), 0500);
    const QByteArray essai = d + "/essai";
    const int fd = ::open(essai.constData(), O_WRONLY | O_CREAT, 0600);
    if (fd >= 0) {
      ::close(fd);
      ::unlink(essai.constData());
      chemin_ = QStringLiteral("/sys");
    } else {
      chemin_ = dossier_.path();
    }
  }
  ~DossierRefuse() { ::chmod(QFile::encodeName(dossier_.path()).constData(), 0700); }
  DossierRefuse(const DossierRefuse&) = delete;
  DossierRefuse& operator=(const DossierRefuse&) = delete;
  const QString& chemin() const { return chemin_; }
  QString fichier(const QString& nom) const { return QDir(chemin_).filePath(nom); }

private:
  QTemporaryDir dossier_;
  QString chemin_;
};
