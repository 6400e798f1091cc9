// A receivables run for the school accounting over schools of 500 and 2,000
// generated individuals with scholarships and aids: the whole run (the
// individuals read, every one computed, the rows written in one
// transaction), then its validation. Prints the time and the statements
// (the attachment's counter) in all and per individual.
//   droits_constates_bench [individuals...]      (default: 500 2000)
#include "admin/data_mod_module.h"
#include "aids/bourse_dm.h"
#include "app/data/cdm.h"
#include "banking/droits_constates.h"
#include "finance/cdm_monnaie.h"
#include "foundation/data/server_rdm.h"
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
#include <cstdio>

namespace {

void ligne(int nombre, const char* nom, double ms, int individus, double instructions) {
  std::printf("%5d  %-34s %9.1f ms  %7.3f ms/individual  %6.2f statements/individual\n", nombre, nom, ms,
              ms / individus, instructions / individus);
}

void mesurer(int nombre) {
  RecordingUserInteraction ui;
  EcoleGeneree ecole;
  if (!ecole.Preparer(nombre)) return;

  TDataModModule modules;
  TServeurRDM serveur;
  TCDMMonnaie monnaie;
  TBourseDM bourses;
  TDM dm;
  Tcdm central;
  Attachment& att = serveur.Database()->attachment();
  DroitsConstates::Options o;
  o.poste = QStringLiteral("BENCH");
  o.detailAides = true;
  DroitsConstates::TCalculDroitsConstates run(o);
  run.DetecterColonnes(att);
  // A first run fills the engine's caches (tariffs, settings): not timed.
  run.Calculer(att);
  const int individus = std::max(1, int(run.Individus.size()));
  QElapsedTimer t;
  t.start();
  std::uint64_t avant = att.statementCount();
  run.Calculer(att);
  ligne(nombre, "run (computed and written)", double(t.nsecsElapsed()) / 1e6, individus,
        double(att.statementCount() - avant));
  std::printf("%5d  %d individuals, %d rows\n", nombre, int(run.Individus.size()), int(run.Lignes.size()));
  t.restart();
  avant = att.statementCount();
  run.Valider(att);
  ligne(nombre, "validation", double(t.nsecsElapsed()) / 1e6, individus, double(att.statementCount() - avant));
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
