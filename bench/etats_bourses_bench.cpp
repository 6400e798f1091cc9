// The scholarship general list on schools of 500 and 2,000 generated
// individuals (one in four a holder with a national line and a remise
// rate, wallets of the quarter): its computation, one private balances
// engine over every holder. Prints the time and the statements (the
// attachment's counter) in all and per individual listed.
//   etats_bourses_bench [individuals...]      (default: 500 2000)
#include "admin/data_mod_module.h"
#include "aids/bourse_dm.h"
#include "aids/etats_bourses.h"
#include "aids/quotient_familial_params.h"
#include "app/data/cdm.h"
#include "finance/cdm_monnaie.h"
#include "foundation/data/server_rdm.h"
#include "platform/data/sql_connection.h"
#include "platform/db/attachment.h"
#include "platform/db/firebird.h"
#include "platform/testing/recording_user_interaction.h"
#include "reports/dm.h"
#include "bench/bench_ecole.h"
#include <QtCore/QCoreApplication>
#include <cstdio>

namespace {

void mesurer(int nombre) {
  RecordingUserInteraction ui;
  ScopedUserInteraction portee(&ui);
  EcoleGeneree ecole;
  if (!ecole.Preparer(nombre)) return;
  ajouterPorteMonnaiesBourses(ecole.Chemin);

  TDataModModule modules;
  TServeurRDM serveur;
  TCDMMonnaie monnaie;
  TBourseDM bourses;
  TDM dm;
  Tcdm central;
  Attachment& att = serveur.Database()->attachment();

  TEtatBoursesGenerale etat;
  QElapsedTimer t;
  t.start();
  const std::uint64_t avant = att.statementCount();
  etat.Calculer(QStringLiteral("INDIVIDU.BADGE >= 100000"), QString());
  const double ms = double(t.nsecsElapsed()) / 1e6;
  const int lignes = std::max<int>(1, int(etat.Lignes.size()));
  const double instructions = double(att.statementCount() - avant) / lignes;
  std::printf("%5d individuals  %5d listed  %9.1f ms  %7.3f ms/individual  %6.2f statements/individual\n", nombre,
              int(etat.Lignes.size()), ms, ms / lignes, instructions);
  if (TQuotientfamilialParams::Existe()) TQuotientfamilialParams::Liberer();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  QList<int> tailles;
  for (int i = 1; i < argc; ++i) tailles << QString::fromLocal8Bit(argv[i]).toInt();
  if (tailles.isEmpty()) tailles = {500, 2000};
  for (int n : tailles) mesurer(n);
  return 0;
}
