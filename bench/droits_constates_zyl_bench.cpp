// The receivables statement per workstation ("Droits constatés Zyl") on a
// school of generated individuals with their wallets, a tenth of them with
// a regime change this quarter: the run (rows written and all-zero ones
// deleted, statements per individual), the balances engine alone over the
// same individuals for comparison, the totals, the report's statement, and
// the reconstatation comparison against as many saved rows.
//   droits_constates_zyl_bench [individuals]
#include "bench/bench_ecole.h"
#include "finance/calcul_soldes.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/sql_connection.h"
#include "platform/db/attachment.h"
#include "platform/db/firebird.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/recording_user_interaction.h"
#include "reports/finance/droits_constates_zyl.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int nombre = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  RecordingUserInteraction ui;
  EcoleGeneree ecole;
  if (!ecole.Preparer(nombre)) return 1;
  ajouterFinances(ecole.Chemin);
  TServeurRDM serveur;
  Attachment& att = serveur.Database()->attachment();
  {
    // A tenth of the generated individuals change from four to five days.
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    ds.ExecSQL(QStringLiteral("insert into RECONSTATATION (ID, INDIVIDU, ANNEE, TRIMESTRE, REGIME1, JOUR1, REGIME2, JOUR2)"
                              " select 900000 + ID, ID, 2024, 2, 1, 20, 2, 36 from INDIVIDU"
                              " where BADGE >= 100000 and mod(ID, 10) = 0"));
  }
  TDroitsConstatesZyl dc(att, QStringLiteral("BENCH"));
  TSelectionDroitsConstates sel;
  QElapsedTimer t;
  t.start();
  std::uint64_t avant = att.statementCount();
  const int n = dc.Calculer(sel);
  const double runMs = double(t.nsecsElapsed()) / 1e6;
  std::printf("run                          %9.1f ms  %d rows  %6.2f statements/individual\n", runMs, n,
              double(att.statementCount() - avant) / std::max(1, n));

  QList<int> ids;
  {
    Transaction tr(att, Isolation::ReadOnly);
    Statement s(tr, QStringLiteral("select INDIVIDU from R_DROITS_CONSTATES_NEW where COMPUTER = 'BENCH'"));
    s.open();
    while (s.next()) ids << s.value(0).toInt();
    tr.commit();
  }
  TCalculSoldes calcul;
  calcul.CreerModules();
  t.restart();
  for (int id : ids) calcul.CalculSoldeIndividu(id, false);
  const double moteurMs = double(t.nsecsElapsed()) / 1e6;
  std::printf("engine alone                 %9.1f ms  run / engine %.2f\n", moteurMs, runMs / std::max(1.0, moteurMs));

  const auto lire = [&](const QString& sql) {
    return bestOf(3, [&] {
      Transaction tr(att, Isolation::ReadOnly);
      Statement s(tr, sql);
      if (sql.contains(QStringLiteral(":POSTE"))) s.setParam(QStringLiteral("POSTE"), dc.Poste);
      s.open();
      int lignes = 0;
      while (s.next()) ++lignes;
      tr.commit();
    });
  };
  std::printf("totals                       %9.1f ms\n", lire(dc.RequeteTotaux(dc.WhereNouveauxTotaux(sel, true))));
  std::printf("report rows                  %9.1f ms\n", lire(dc.RequeteEtat(sel, false, 0)));
  t.restart();
  dc.Valider();
  std::printf("validation                   %9.1f ms\n", double(t.nsecsElapsed()) / 1e6);
  {
    // One saved row in ten differs from the next run.
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    ds.ExecSQL(QStringLiteral("update R_DROITS_CONSTATES_NEW set AIDES = 1 where mod(INDIVIDU, 10) = 1"));
  }
  dc.Calculer(sel);
  std::printf("comparison with %d saved rows %8.1f ms\n", n, lire(dc.RequeteEtat(sel, true, 0)));
  return 0;
}
