// Creation of the central data module on a school of a few thousand
// individuals: every reference list read at start-up, the individual list
// the largest of them. Prints the best of several creations, the time of
// the individual list alone and the statements the creation runs.
//   cdm_bench [individuals]
#include "admin/data_mod_module.h"
#include "aids/bourse_dm.h"
#include "aids/quotient_familial_params.h"
#include "app/data/cdm.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/data/sql_connection.h"
#include "platform/db/attachment.h"
#include "platform/db/firebird.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/recording_user_interaction.h"
#include "reports/dm.h"
#include "bench/bench_ecole.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <cstdio>
#include <functional>


// Times the construction of a Tcdm, then the opening of its ListIndividuCDS, and prints both with
// a cost per row. The school is prepared first, and a failure there ends the program with code 1.
// The five modules declared before the timing stay alive throughout, so their own creation is in
// no figure.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int nombre = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3000;
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  RecordingUserInteraction ui;
  EcoleGeneree ecole;
  if (!ecole.Preparer(nombre)) return 1;

  TDataModModule modules;
  TServeurRDM serveur;
  TCDMMonnaie monnaie;
  TBourseDM bourses;
  TDM dm;
  Attachment& att = serveur.Database()->attachment();

  int lignes = 0;
  std::uint64_t instructions = 0;
  std::unique_ptr<Tcdm> module;
  const double creation = bestOf(
      5,
      [&] {
        // Each pass overwrites the statement and row counts, so the printed ones come from the
        // last pass, not from the fastest.
        const std::uint64_t avant = att.statementCount();
        module = std::make_unique<Tcdm>();
        instructions = att.statementCount() - avant;
        // Destroying the old module apart matters: make_unique builds the new Tcdm before the
        // assignment frees the old one, so two would otherwise exist at once.
        lignes = module->ListIndividuCDS.RecordCount();
      },
      [&] { module.reset(); });

  module = std::make_unique<Tcdm>();
  // The list is closed first so that the timed Open starts from a closed dataset.
  module->ListIndividuCDS.Close();
  const double liste = bestOf(5, [&] { module->ListIndividuCDS.Open(); }, [&] { module->ListIndividuCDS.Close(); });
  module.reset();

  std::printf("individuals                 %d (%d generated)\n", lignes, nombre);
  std::printf("Tcdm creation (best of 5)   %8.1f ms  %llu statements on the statement connection\n", creation,
              static_cast<unsigned long long>(instructions));
  // Milliseconds times 1000 give microseconds: 60 ms over 3,000 rows is 20 us/row. The floor of 1
  // covers an empty list.
  std::printf("ListIndividuCDS open alone  %8.1f ms  %6.2f us/row\n", liste, liste * 1000.0 / std::max(1, lignes));
  std::printf("messages shown              %d\n", int(ui.shown.size()));
  if (TQuotientfamilialParams::Existe()) TQuotientfamilialParams::Liberer();
  SetGlobalIni(nullptr);
  return 0;
}
