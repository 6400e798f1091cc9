// The balances engine over a school of generated individuals with their
// wallets of this and a closed quarter, receipts and scholarships:
// CalculSoldeIndividu for every one, fees loaded and skipped, a first run
// (statements prepared, wallet rows read for the first time) and a second.
// Prints the time in all and per individual and the statements each costs,
// each statement in a transaction of its own and then all in one.
//   calcul_bench [individuals]
#include "admin/data_mod_module.h"
#include "aids/bourse_dm.h"
#include "aids/quotient_familial_params.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/data/sql_connection.h"
#include "platform/db/attachment.h"
#include "platform/db/firebird.h"
#include "platform/testing/recording_user_interaction.h"
#include "bench/bench_ecole.h"
#include "bench/lignes_par_table.h"
#include "bench/par_texte.h"
#include <QtCore/QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int nombre = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  RecordingUserInteraction ui;
  EcoleGeneree ecole;
  if (!ecole.Preparer(nombre)) return 1;
  ajouterFinances(ecole.Chemin);

  TDataModModule modules;
  TServeurRDM serveur;
  TCDMMonnaie monnaie;
  TBourseDM bourses;
  TCalculSoldes calcul;
  calcul.SetCDMMonnaie(&monnaie);
  calcul.SetBourseDM(&bourses);
  Attachment& att = serveur.Database()->attachment();

  QList<int> ids;
  {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    ds.OpenSQL(QStringLiteral("select ID from INDIVIDU order by ID"));
    for (ds.First(); !ds.Eof(); ds.Next()) ids << ds.FieldByName(QStringLiteral("ID")).AsInteger();
  }

  double ms = 0, instructions = 0;
  auto tour = [&](const char* nom, bool sansFrais) {
    QElapsedTimer t;
    t.start();
    const std::uint64_t avant = att.statementCount();
    for (int id : ids) calcul.CalculSoldeIndividu(id, sansFrais);
    ms = double(t.nsecsElapsed()) / 1e6;
    instructions = double(att.statementCount() - avant) / std::max<qsizetype>(1, ids.size());
    std::printf("%-28s %9.1f ms  %7.3f ms/individual  %6.2f statements/individual\n", nom, ms,
                ms / std::max<qsizetype>(1, ids.size()), instructions);
  };
  std::printf("individuals                  %d (%d generated)\n", int(ids.size()), nombre);
  // A balances read writes nothing but the wallets it makes when missing.
  const QStringList sauf{QStringLiteral("PORTE_MONNAIE")};
  const std::map<QString, qint64> avantLignes = lignesParTable(att, sauf);
  bool objectifs = true;
  {
    ParTexte parTexte;
    tour("with fees, first run", false);
    parTexte.Arreter();
    objectifs &= ms <= 1000.0 && instructions <= 10.0;
    std::printf("    goals first run <= 1 s and <= 10 statements per individual: %s\n",
                ms <= 1000.0 && instructions <= 10.0 ? "met" : "NOT met");
    parTexte.Imprimer(int(ids.size()), "individual", 15);
  }
  {
    ParTexte parTexte;
    tour("with fees, second run", false);
    parTexte.Arreter();
    parTexte.Imprimer(int(ids.size()), "individual", 15);
  }
  objectifs &= rienEcritAilleurs("the balances reads", avantLignes, lignesParTable(att, sauf));
  tour("skip fees, first run", true);
  tour("skip fees, second run", true);
  // A batch caller (a report, a closing) holds one transaction: every
  // statement joins it instead of starting and committing its own.
  serveur.Database()->StartTransaction();
  tour("with fees, one transaction", false);
  tour("skip fees, one transaction", true);
  serveur.Database()->Commit();
  std::printf("messages shown               %d\n", int(ui.shown.size()));
  std::printf("%s\n", objectifs ? "all goals met" : "FAILED: a goal is not met (see above)");
  if (TQuotientfamilialParams::Existe()) TQuotientfamilialParams::Liberer();
  SetGlobalIni(nullptr);
  return objectifs ? 0 : 1;
}
