#pragma once
// Files' modes in tests: the usual umask (022, under which a file others can
// read is what a writer gets unless it says otherwise) while a scope lives,
// and the permission bits of a file.
//
//   const UmaskUsuel umask;
//   ... write ...
//   EXPECT_EQ(ModeFichier(chemin), mode_t(0600));
#include <QtCore/QFile>
#include <QtCore/QString>
#include <sys/stat.h>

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
