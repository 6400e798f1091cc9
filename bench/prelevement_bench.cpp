// Automatic direct debits over a school of generated individuals, each with
// a flat-rate wallet of the quarter on debit in "Solde" mode and a mandate:
// the payers' check as a simulation runs it, then the debit run (balances,
// receipts by the movement rules, one transaction each), then a second run
// that finds nothing owed. Prints the time in all and per individual and
// the statements each costs.
//   prelevement_bench [individuals]
#include "admin/data_mod_module.h"
#include "aids/bourse_dm.h"
#include "aids/quotient_familial_params.h"
#include "app/data/cdm.h"
#include "app/data/cdm2.h"
#include "banking/prelevement_auto.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/bank_settings.h"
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
// Every generated pupil on debit: a valid account, a mandate, a flat rate owing 90.00.
void ajouterPrelevements(const QString& path) {
  ConnectionOptions options;
  options.database = path;
  std::unique_ptr<Attachment> att = Attachment::attach(options);
  {
    Transaction tr(*att);
    Statement(tr, QStringLiteral("update RESPONSABLE set RIB = 'FR7630006000011234567890189', BIC = 'PSSTFRPPPAR' "
                                 "where ID = 1")).execute();
    Statement(tr, QStringLiteral("update INDIVIDU set RESPONSABLE = 1, RUM = 'RUM-' || ID, DATE_RUM = '2024-09-02' "
                                 "where BADGE >= 100000")).execute();
    Statement(tr, QStringLiteral("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, "
                                 "SOLDE_ANTERIEUR, PAYE, CONSOMME, RESPECT_REGIME, PREPAIEMENT, PRELEVEMENT, "
                                 "PRELEV_MT_FIXE, ISCLOTURER) select gen_id(PORTE_MONNAIE, 1), ID, 1, 1, 2, 2024, -90, "
                                 "0, 0, 1, 1, 1, 1, 0 from INDIVIDU where BADGE >= 100000")).execute();
    tr.commit();
  }
  att->detach();
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int nombre = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  RecordingUserInteraction ui;
  ScopedBankSettings banque(true);
  EcoleGeneree ecole;
  if (!ecole.Preparer(nombre)) return 1;
  ajouterPrelevements(ecole.Chemin);

  TDataModModule modules;
  TServeurRDM serveur;
  TCDMMonnaie monnaie;
  TBourseDM bourses;
  TDM dm;
  TCDM2 central2(nullptr, &serveur);
  Tcdm central;
  Attachment& att = serveur.Database()->attachment();

  TChoixPrelevement choix;
  choix.Forfait = true;
  choix.NumPrelevForfait = 2;
  choix.Condition = QStringLiteral("INDIVIDU.BADGE >= 100000");
  ServicesPrelevement services;
  int resultats = 0;
  services.AfficherLignes = [&](const QString& caption, const QString&, const QStringList& l) {
    if (caption == QStringLiteral("Résultat")) resultats = int(l.size());
  };
  TPrelevementAuto run(services);
  run.Initialiser();
  auto tour = [&](const char* nom, const TChoixPrelevement& c) {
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
  tour("simulation (payers' check)", choix);
  std::printf("anomaly lines                      %d\n", int(run.Anomalies.size()));
  choix.Simulation = false;
  tour("debits", choix);
  std::printf("receipts                           %d (%d result lines)\n", run.NombreRecus, resultats);
  tour("second run, nothing owed", choix);
  std::printf("receipts                           %d\n", run.NombreRecus);
  ui.answers.clear();
  if (TQuotientfamilialParams::Existe()) TQuotientfamilialParams::Liberer();
  return 0;
}
