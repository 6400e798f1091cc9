// The backup window's work on schools of 2,000 and 10,000 generated
// individuals (bench_ecole.h): the server's backup, the zip of the ".gbk"
// (deflate level 9), its unzip and the restore, in seconds each, with the
// sizes.
//   backup_bench [individuals...]      (default: 2000 10000)
#include "admin/archives_sauvegarde.h"
#include "admin/save_restore.h"
#include "platform/db/firebird.h"
#include "platform/testing/recording_user_interaction.h"
#include "bench/bench_ecole.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <cstdio>

namespace {
// Counts in millions of bytes, not 1,048,576; a file that does not exist gives 0, as
// QFileInfo::size does.
double megaoctets(const QString& fichier) { return double(QFileInfo(fichier).size()) / 1e6; }

// Each step works on the file the step before it produced, so their order is fixed. All the files
// sit beside the copied base, in the temporary folder that goes when `ecole` is destroyed.
void mesurer(int nombre) {
  RecordingUserInteraction ui;
  EcoleGeneree ecole;
  if (!ecole.Preparer(nombre)) return;
  const QString dossier = QFileInfo(ecole.Chemin).absolutePath();
  const QString gbk = dossier + QStringLiteral("/data.gbk");
  const QString gbz = dossier + QStringLiteral("/data.gbz");
  const QString retour = dossier + QStringLiteral("/retour.gbk");
  TsaveRestore s;
  s.ChargerIni(*ecole.Reglages);
  s.BackupFile = gbk;
  // With a single run, bestOf returns that run's own time in milliseconds; the printf divides by
  // 1000, so 2500 shows as 2.50 s.
  const double sauvegarde = bestOf(1, [&] { s.Sauvegarder(); });
  const double zip = bestOf(1, [&] { Zip(gbk, gbz); });
  const double unzip = bestOf(1, [&] { UnZip(gbz, retour); });
  s.BackupFile = retour;
  // A new name beside the base keeps the restore off `ecole.Chemin`, whose size is still read
  // below.
  s.DatabaseName = dossier + QStringLiteral("/restauree.fdb");
  const double restauration = bestOf(1, [&] { s.Restaurer(); });
  std::printf("%6d individus  base %7.1f Mo  gbk %7.1f Mo  gbz %6.1f Mo | sauvegarde %6.2f s  zip %6.2f s  "
              "dézip %6.2f s  restauration %6.2f s\n",
              nombre, megaoctets(ecole.Chemin), megaoctets(gbk), megaoctets(gbz), sauvegarde / 1000, zip / 1000,
              unzip / 1000, restauration / 1000);
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  QList<int> tailles;
  // An argument that is not a number becomes 0: the school is then measured with no generated
  // individuals added.
  for (int i = 1; i < argc; ++i) tailles << QString::fromLocal8Bit(argv[i]).toInt();
  if (tailles.isEmpty()) tailles = {2000, 10000};
  for (int n : tailles) mesurer(n);
  return 0;
}
