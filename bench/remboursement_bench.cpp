// Automatic refunds over a school of generated individuals with their
// wallets in credit: the anomaly check (payee, balances, rolled back) as a
// simulation runs it, then the real refunds in a mode chosen (balances,
// one movement and its lines each, one transaction). Prints the time in
// all and per individual and the statements each costs.
//   remboursement_bench [individuals]
#include "admin/data_mod_module.h"
#include "aids/bourse_dm.h"
#include "aids/quotient_familial_params.h"
#include "app/data/cdm.h"
#include "finance/cdm_monnaie.h"
#include "finance/remboursement_auto.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/data/sql_connection.h"
#include "platform/db/attachment.h"
#include "platform/db/firebird.h"
#include "platform/testing/recording_user_interaction.h"
#include "reports/dm.h"
#include "bench/bench_ecole.h"
#include <QtCore/QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int nombre = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  RecordingUserInteraction ui;
  EcoleGeneree ecole;
  if (!ecole.Preparer(nombre)) return 1;
  ajouterPorteMonnaiesBourses(ecole.Chemin);

  TDataModModule modules;
  TServeurRDM serveur;
  TCDMMonnaie monnaie;
  TBourseDM bourses;
  TDM dm;
  Tcdm central;
  Attachment& att = serveur.Database()->attachment();

  TChoixRemboursement choix;
  choix.ConditionListes = QStringLiteral("INDIVIDU.BADGE between 100000 and 999999");
  choix.Eleve = choix.Commensal = true;
  choix.Services.fill(true);
  ServicesRemboursement services;
  int anomalies = 0, resultats = 0;
  services.AfficherListe = [&](const QString&, const QString&, const QStringList& l) { anomalies = int(l.size()); };
  services.AfficherResultat = [&](const QStringList& l, const QString&, const QString&) { resultats = int(l.size()); };

  auto tour = [&](const char* nom, const TChoixRemboursement& c) {
    TRemboursementAuto run(services);
    ui.answers.push_back(MsgButton::Oui);
    QElapsedTimer t;
    t.start();
    const std::uint64_t avant = att.statementCount();
    run.Executer(c);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const double instructions = double(att.statementCount() - avant) / std::max(1, nombre);
    std::printf("%-34s %9.1f ms  %7.3f ms/individual  %6.2f statements/individual\n", nom, ms, ms / std::max(1, nombre),
                instructions);
  };
  std::printf("individuals                        %d\n", nombre);
  choix.Simulation = true;
  tour("simulation, guardian (check)", choix);
  std::printf("anomaly lines                      %d\n", anomalies);
  choix.Simulation = false;
  choix.Mode = 2;
  tour("refunds, mode chosen", choix);
  std::printf("individuals refunded               %d\n", resultats);
  tour("second run, nothing left", choix);
  ui.answers.clear();
  if (TQuotientfamilialParams::Existe()) TQuotientfamilialParams::Liberer();
  return 0;
}
