// A collective remittance order on schools of 500 and 2,000 generated
// individuals: 2 days to every flat-rate one, then the same with the
// Wednesday filter (the access rules of each individual read). Prints the
// time and the statements (the attachment's counter) in all and per individual.
//   remises_ordre_bench [individuals...]      (default: 500 2000)
#include "admin/data_mod_module.h"
#include "aids/bourse_dm.h"
#include "app/data/cdm.h"
#include "banking/remise_ordre_collective.h"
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
  EcoleGeneree ecole;
  if (!ecole.Preparer(nombre)) return;

  TDataModModule modules;
  TServeurRDM serveur;
  TCDMMonnaie monnaie;
  TBourseDM bourses;
  TDM dm;
  Tcdm central;
  Attachment& att = serveur.Database()->attachment();
  const int individus = std::max(1, nombre);

  auto tour = [&](const char* nom, int jour, const char* motif) {
    TRemiseOrdreCollective r(monnaie);
    r.Condition = QStringLiteral(" and INDIVIDU.BADGE >= 100000");
    r.NbJoursTexte = QStringLiteral("2");
    r.Motif = QString::fromLatin1(motif);
    r.Jour = jour;
    ui.answers = {MsgButton::Oui, MsgButton::Oui};
    QElapsedTimer t;
    t.start();
    const std::uint64_t avant = att.statementCount();
    r.Executer();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const double instructions = double(att.statementCount() - avant) / individus;
    std::printf("%5d  %-30s %6d orders %9.1f ms  %7.3f ms/individual  %6.2f statements/individual\n", nombre, nom,
                int(r.Resultat.size()), ms, ms / individus, instructions);
  };
  tour("collective order", 0, "BENCH");
  tour("collective order, Wednesday", 3, "BENCH MERCREDI");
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
