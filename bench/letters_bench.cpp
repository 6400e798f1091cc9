// The merge engine of rich-text letters over a school of generated
// individuals: a model of 30 tokens (identity, guardians, wallets of this
// and the next quarter, scholarships, a formula) merged for every letter of
// the school, beside the balances engine alone for every individual, in
// the same run. Prints ms and statements per letter and per individual, and
// the ratio (goal: the merge at most 3 times the balances engine).
//   letters_bench [individuals]
#include "admin/data_mod_module.h"
#include "aids/bourse_dm.h"
#include "aids/quotient_familial_params.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "letters/lettre_builder.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/db/attachment.h"
#include "platform/db/firebird.h"
#include "platform/testing/recording_user_interaction.h"
#include "bench/bench_ecole.h"
#include <QtGui/QGuiApplication>
#include <QtGui/QTextDocument>
#include <cstdio>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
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
  Attachment& att = serveur.Database()->attachment();

  // The balances engine alone, every individual.
  QList<int> ids;
  {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    ds.OpenSQL(QStringLiteral("select ID from INDIVIDU order by ID"));
    for (ds.First(); !ds.Eof(); ds.Next()) ids << ds.FieldByName(QStringLiteral("ID")).AsInteger();
  }
  double msCalcul = 0, instrCalcul = 0;
  {
    TCalculSoldes calcul;
    calcul.SetCDMMonnaie(&monnaie);
    calcul.SetBourseDM(&bourses);
    for (int id : ids) calcul.CalculSoldeIndividu(id);  // statements prepared
    QElapsedTimer t;
    t.start();
    const std::uint64_t avant = att.statementCount();
    for (int id : ids) calcul.CalculSoldeIndividu(id);
    msCalcul = double(t.nsecsElapsed()) / 1e6 / double(std::max<qsizetype>(1, ids.size()));
    instrCalcul = double(att.statementCount() - avant) / double(std::max<qsizetype>(1, ids.size()));
  }

  // The 30-token model.
  const QStringList modele = {
      QStringLiteral("[RSP]"), QStringLiteral("[AD1] [AD2]"), QStringLiteral("[CP] [VIL]"),
      QStringLiteral("[DTJ]"), QStringLiteral("[NOM] [PNOM] [CLA] [ETA] [CAT] [BADGE]"),
      QStringLiteral("[MT] [RMO] [MTR] [PAYE] [BDO] [SLDA] [SLD] [ABSLD] [AIDESF]"),
      QStringLiteral("[SLDT] [PAYET] [CONS] [NREPAS]"), QStringLiteral("[FMT] [FSLD]"),
      QStringLiteral("[BNPAR] [BVAL] [BTOT]"), QStringLiteral("#[SLD]-[AIDESF]#"),
      QStringLiteral("[TS][SLD] [TC]")};
  TDMLettreBuilder builder;
  builder.Lignes = modele;
  QTextDocument document;
  builder.Cible = &document;
  builder.OuvrirCourriers(QString(), QStringLiteral(" order by 1"));
  int lettres = 0;
  auto tour = [&] {
    lettres = 0;
    for (builder.CourriersCDS->First(); !builder.CourriersCDS->Eof(); builder.CourriersCDS->Next()) {
      document.setPlainText(modele.join(QLatin1Char('\n')));
      builder.Fusionner();
      ++lettres;
    }
  };
  tour();  // statements prepared
  QElapsedTimer t;
  t.start();
  const std::uint64_t avant = att.statementCount();
  const int calculsAvant = builder.NombreCalculsSoldes;
  tour();
  const double ms = double(t.nsecsElapsed()) / 1e6;
  const double parLettre = ms / double(std::max(1, lettres));
  std::printf("individuals                  %d (%d generated), letters %d\n", int(ids.size()), nombre, lettres);
  std::printf("balances engine              %7.3f ms/individual  %6.2f statements/individual\n", msCalcul, instrCalcul);
  std::printf("merge, 30 tokens             %7.3f ms/letter      %6.2f statements/letter  (%d computations)\n",
              parLettre, double(att.statementCount() - avant) / double(std::max(1, lettres)),
              builder.NombreCalculsSoldes - calculsAvant);
  std::printf("merge / balances engine      %7.2f (goal <= 3)\n", parLettre / std::max(1e-9, msCalcul));
  std::printf("messages shown               %d\n", int(ui.shown.size()));
  if (TQuotientfamilialParams::Existe()) TQuotientfamilialParams::Liberer();
  SetGlobalIni(nullptr);
  return 0;
}
