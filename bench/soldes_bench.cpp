// The general balances report ("Soldes", service 1, the current quarter) on
// a school of generated individuals with their wallets, a third of them
// without this quarter's wallets: the missing wallets made, the lines
// computed (statements per individual), then, for comparison, the balances
// engine alone over the same individuals, the report prepared and its PDF
// (best of 3).
//   soldes_bench [individuals]
#include "bench/bench_ecole.h"
#include "finance/calcul_soldes.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/client_dataset.h"
#include "platform/data/sql_connection.h"
#include "platform/db/attachment.h"
#include "platform/db/firebird.h"
#include "platform/report/report.h"
#include "platform/report/report_renderer.h"
#include "platform/testing/recording_user_interaction.h"
#include "reports/finance/soldes_generaux.h"
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const int nombre = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  RecordingUserInteraction ui;
  EcoleGeneree ecole;
  if (!ecole.Preparer(nombre)) return 1;
  // The wallets are added to the file before the server object is created, so the report's
  // connection starts on complete data.
  ajouterFinances(ecole.Chemin);
  TServeurRDM serveur;
  // A reference into the server's own connection; its statement counter gives the cost per line
  // below, so serveur must live as long as it is read.
  Attachment& att = serveur.Database()->attachment();
  {
    // A third of the generated individuals without this quarter's wallets.
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    // The year and quarter are literals, whereas the selection below takes the report's current
    // ones. The two must name the same quarter, or the deleted wallets are not those the report
    // finds missing.
    ds.ExecSQL(QStringLiteral("delete from PORTE_MONNAIE where ANNEE = 2024 and TRIMESTRE = 2 and INDIVIDU in"
                              " (select ID from INDIVIDU where BADGE >= 100000 and mod(ID, 3) = 0)"));
  }
  TSoldesGeneraux soldes;
  TSelectionSoldes sel;
  sel.Service = 1;
  sel.Annee = soldes.AnneeCourante;
  sel.Trimestre = soldes.TrimestreCourant;
  sel.Affichage = FormuleAffichage(QStringLiteral("TRUE"), true);
  // Counts what the selection matches, which need not equal the number of generated individuals,
  // so both are printed.
  const int individus = soldes.Compter(sel);
  std::printf("individuals                  %d (%d generated)\n", individus, nombre);

  QElapsedTimer t;
  t.start();
  // Runs before Remplir and with its own timing, so the creation of wallets does not weigh on the
  // time of the lines.
  const int crees = soldes.CreerPorteMonnaiesManquants(sel, false, {});
  std::printf("missing wallets              %9.1f ms  %d created\n", double(t.nsecsElapsed()) / 1e6, crees);

  ClientDataSet lignes;
  t.restart();
  // Read after the wallets are made, so that only the statements of Remplir are divided by the
  // lines.
  std::uint64_t avant = att.statementCount();
  const int n = soldes.Remplir(sel, lignes, {});
  const double lignesMs = double(t.nsecsElapsed()) / 1e6;
  std::printf("lines                        %9.1f ms  %d lines  %6.2f statements/line\n", lignesMs, n,
              double(att.statementCount() - avant) / std::max(1, n));

  // The engine alone over the same individuals.
  QList<int> ids;
  // The ids are copied out before the clock restarts: walking the dataset is not charged to the
  // engine.
  for (lignes.First(); !lignes.Eof(); lignes.Next()) ids << lignes.FieldByName(QStringLiteral("INDIVIDU")).AsInteger();
  TCalculSoldes calcul;
  t.restart();
  for (int id : ids) calcul.CalculSoldeIndividu(id, false);
  const double moteurMs = double(t.nsecsElapsed()) / 1e6;
  // The ratio shows what the report adds around the engine: 600 ms of lines over 400 ms of engine
  // prints 1.50. An engine time under 1 ms counts as 1 ms, which avoids dividing by almost
  // nothing.
  std::printf("engine alone                 %9.1f ms  lines / engine %.2f\n", moteurMs, lignesMs / std::max(1.0, moteurMs));

  // The macro must expand to a string literal, as it is joined to the path at compile time.
  Report report = Report::load(QStringLiteral(VARNOKE_REPORT_TEMPLATES "/General/Soldes.rpt.xml"));
  ClientDataSet entete;
  for (const char* c : {"DESIGNATION", "ADRESSE1", "ADRESSE2", "CODE_POSTAL", "VILLE"})
    entete.FieldDefs().Add(QString::fromLatin1(c), FieldType::String, 50);
  // The header dataset has its five fields but no row: the template finds the columns it is bound
  // to, with no establishment data behind them.
  entete.CreateDataSet();
  // Both datasets are passed by address and must stay alive while the report is prepared.
  report.bindDataset(QStringLiteral("header"), &entete);
  report.bindDataset(QStringLiteral("main"), &lignes);
  PreparedReport prepared;
  // Each round drops the previous pages first, so none starts from an already filled result;
  // releasing them is part of the measured time.
  const double prepareMs = bestOf(3, [&] { prepared = PreparedReport(); prepared = report.prepare(); });
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("soldes.pdf"));
  const double pdfMs = bestOf(3, [&] { ReportRenderer::writePdf(prepared, pdf); });
  std::printf("preparation (best of 3)      %9.1f ms  %d page(s)\n", prepareMs, int(prepared.pages.size()));
  std::printf("PDF (best of 3)              %9.1f ms\n", pdfMs);
  std::printf("messages shown               %d\n", int(ui.shown.size()));
  return 0;
}
