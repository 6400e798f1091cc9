// The quarterly and the annual closing over schools of 500 and 2,000
// generated individuals with their wallets, scholarships and aids
// (bench_ecole.h): the time and the statements (the attachment's counter)
// in all and per individual. Each closing runs on a fresh copy.
//   cloture_bench [individuals...]      (default: 500 2000)
#include "admin/data_mod_module.h"
#include "aids/bourse_dm.h"
#include "aids/quotient_familial_params.h"
#include "app/data/cdm.h"
#include "app/data/cdm2.h"
#include "banking/cloture_annuelle.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "foundation/data/server_rdm.h"
#include "platform/data/sql_connection.h"
#include "platform/db/firebird.h"
#include "platform/testing/recording_user_interaction.h"
#include "reports/dm.h"
#include "bench/bench_ecole.h"
#include <QtCore/QCoreApplication>
#include <cstdio>

namespace {
// Builds a school, adds wallets and scholarships, wires a balances engine to the modules and times
// one Execute of the chosen closing. Main calls it twice per size, quarterly then annual, and each
// call prepares its own school, so the second closing does not work on data changed by the first.
// A school that cannot be prepared is skipped without a result line.
void mesurer(int nombre, bool annuelle) {
  RecordingUserInteraction ui;
  EcoleGeneree ecole;
  if (!ecole.Preparer(nombre)) return;
  ajouterPorteMonnaiesBourses(ecole.Chemin);
  {
    // This block destroys its objects in reverse order: the closing goes before the engine it was
    // given, and the engine before the monnaie and bourses modules whose addresses it received.
    // Keep the declarations in this order.
    TDataModModule modules;
    TServeurRDM serveur;
    TCDMMonnaie monnaie;
    TBourseDM bourses;
    TDM dm;
    Tcdm central;
    TCDM2 central2;
    TCalculSoldes calcul;
    calcul.SetCDMMonnaie(&monnaie);
    calcul.SetBourseDM(&bourses);
    Attachment& att = serveur.Database()->attachment();
    std::unique_ptr<TCloture> cloture;
    if (annuelle) cloture = std::make_unique<TClotureAnnuelle>();
    else cloture = std::make_unique<TClotureTrimestrielle>();
    cloture->SetCalculSoldes(&calcul);
    QElapsedTimer t;
    t.start();
    const std::uint64_t avant = att.statementCount();
    cloture->Execute();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    // Total is read after Execute. The floor of 1 serves only the divisions; the line still prints
    // the real Total, even 0.
    const int individus = std::max(1, cloture->Total);
    std::printf("%5d  %-20s %9.1f ms  %7.3f ms/individual  %6.2f statements/individual  (%d individuals)\n", nombre,
                annuelle ? "annual closing" : "quarterly closing", ms, ms / individus,
                double(att.statementCount() - avant) / individus, cloture->Total);
  }
  // Reached through static calls, these parameters are not tied to the block above, so they are
  // released here before the next school is measured.
  if (TQuotientfamilialParams::Existe()) TQuotientfamilialParams::Liberer();
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  QList<int> tailles;
  for (int i = 1; i < argc; ++i) tailles << QString::fromLocal8Bit(argv[i]).toInt();
  // Sizes given as arguments replace the whole default list: with 1000 alone, only 1000 is
  // measured.
  if (tailles.isEmpty()) tailles = {500, 2000};
  for (int n : tailles) {
    mesurer(n, false);
    mesurer(n, true);
  }
  return 0;
}
