// Writes the blank claims templates into the folder given (the build's
// program/FichiersCreances).
#include "reports/finance/fichier_creances.h"
#include "platform/base/errors.h"
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  try {
    TFichierCreances::EcrireFichiersVierges(QString::fromLocal8Bit(argv[1]));
  } catch (const Error& e) {
    std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
