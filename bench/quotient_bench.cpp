// The family-quotient computation of every individual of a school of
// generated individuals (tranches 1 to 4, the restaurant tariffs priced by
// the family quotient, aid mode on): CalculerIndividu for each, with the
// OGIL link off and on, the aid rows written (first run) and then found
// unchanged (second run). Prints the time per individual and the
// statements each costs.
//   quotient_bench [individuals]
#include "admin/data_mod_module.h"
#include "aids/quotient_familial_aide.h"
#include "aids/quotient_familial_params.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/sql_connection.h"
#include "platform/db/attachment.h"
#include "platform/db/firebird.h"
#include "platform/testing/recording_user_interaction.h"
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

  TDataModModule modules;
  TServeurRDM serveur;
  Attachment& att = serveur.Database()->attachment();
  QList<int> ids;
  {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    ds.ExecSQL(QStringLiteral("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL = 1"));
    ds.ExecSQL(QStringLiteral("update PARAM_APPLI set QF_AIDE_DESIGNATION = 'Aide QF'"));
    ds.ExecSQL(QStringLiteral("update TARIF set USE_QUOTIENT_FAMILIAL = 1 where PRESTATION in (1, 2)"));
    ds.ExecSQL(QStringLiteral("update INDIVIDU set QUOTIENT_FAMILIAL = mod(ID, 4) + 1"));
    ds.OpenSQL(QStringLiteral("select ID from INDIVIDU order by ID"));
    for (ds.First(); !ds.Eof(); ds.Next()) ids << ds.FieldByName(QStringLiteral("ID")).AsInteger();
  }
  std::printf("individuals                  %d (%d generated)\n", int(ids.size()), nombre);
  TQuotientFamilialAide::SetEcrireAidesIndiv(true);
  for (bool ogil : {false, true}) {
    TQuotientfamilialParams::Recreer(nullptr, nullptr);
    TQuotientfamilialParams::Instance().UseOGIL = ogil;
    TQuotientFamilialAide qf;
    for (const char* tour : {"first run (aids written)", "second run"}) {
      QElapsedTimer t;
      t.start();
      const std::uint64_t avant = att.statementCount();
      for (int id : ids) qf.CalculerIndividu(id);
      const double ms = double(t.nsecsElapsed()) / 1e6;
      const double instructions = double(att.statementCount() - avant) / std::max<qsizetype>(1, ids.size());
      std::printf("OGIL %-3s %-26s %9.1f ms  %7.3f ms/individual  %6.2f statements/individual\n", ogil ? "on" : "off",
                  tour, ms, ms / std::max<qsizetype>(1, ids.size()), instructions);
    }
  }
  std::printf("messages shown               %d\n", int(ui.shown.size()));
  TQuotientfamilialParams::Liberer();
  SetGlobalIni(nullptr);
  return 0;
}
