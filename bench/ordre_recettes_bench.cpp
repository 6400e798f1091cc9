// A meal-ticket revenue order over schools of 500 and 2,000 generated
// individuals, with scholarships and aids: the normal mode (the procedure),
// the separate-reservation mode (the queries), then the validation writing
// every line in one transaction. Prints the time and the statements (the
// attachment's counter) in all and per individual.
//   ordre_recettes_bench [individuals...]      (default: 500 2000)
#include "admin/data_mod_module.h"
#include "aids/bourse_dm.h"
#include "app/data/cdm.h"
#include "banking/ordre_recettes_valider.h"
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
#include <cstdio>

namespace {

// Measures one school size. Each pass rebuilds the shared ordre, and the validation at the end
// writes the one left by the last pass. When the school cannot be prepared, nothing is printed for
// that size.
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
  SqlConnection& connexion = *serveur.Database();
  Attachment& att = connexion.attachment();
  QList<int> ids;
  {
    Transaction tr(att, Isolation::ReadOnly);
    Statement s(tr, QStringLiteral("select i.ID from INDIVIDU i where i.BADGE >= 100000"));
    s.open();
    while (s.next()) ids << s.value(0).toInt();
    tr.commit();
  }
  // The averages divide by the individuals really found, held to at least 1 for an empty school.
  const int individus = std::max(1, int(ids.size()));
  ORT::Ordre ordre;
  // Computes the whole order in one mode, with one line per individual and a single read-only
  // transaction for them all.
  auto tour = [&](const char* nom, bool separe) {
    ORT::Options o;
    o.debut = QDate(2025, 1, 6);
    o.fin = QDate(2025, 2, 28);
    o.boursesAides = true;
    o.separeResa = separe;
    ORT::TCalculORT calcul(o);
    // Starts from an empty order; otherwise the lines of the earlier passes, warm-up included,
    // would pile up and be validated too.
    ordre = ORT::Ordre();
    ordre.numero = 1;
    ordre.debut = o.debut;
    ordre.fin = o.fin;
    ordre.separeResa = separe;
    QElapsedTimer t;
    t.start();
    // Read before PreparerRequetes, so the cost of preparing the queries is part of the figures.
    const std::uint64_t avant = att.statementCount();
    Transaction tr(att, Isolation::ReadOnly);
    calcul.PreparerRequetes(tr);
    for (int id : ids) ordre.lignes << calcul.Calculer(tr, id);
    tr.commit();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const double instructions = double(att.statementCount() - avant) / individus;
    std::printf("%5d  %-34s %9.1f ms  %7.3f ms/individual  %6.2f statements/individual\n", nombre, nom, ms,
                ms / individus, instructions);
  };
  // A first pass fills the engine's caches (tariffs, settings): not timed.
  tour("warm-up, normal mode", false);
  tour("order, normal mode", false);
  // Must stay the last pass for the validation below to work on an order with separate
  // reservations.
  tour("order, separate reservations", true);
  QElapsedTimer t;
  t.start();
  const std::uint64_t avant = att.statementCount();
  CopieValidee copie;
  // Both callbacks do nothing, the first just returning 0, so the time measured is that of the
  // validation itself.
  copie.reserver = [] { return 0; };
  copie.archiver = [](int, int) {};
  ORT::Valider(connexion, ordre, copie);
  const double ms = double(t.nsecsElapsed()) / 1e6;
  std::printf("%5d  %-34s %9.1f ms  %7.3f ms/individual  %6.2f statements/individual\n", nombre,
              "validation (one transaction)", ms, ms / individus, double(att.statementCount() - avant) / individus);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  QList<int> tailles;
  for (int i = 1; i < argc; ++i) tailles << QString::fromLocal8Bit(argv[i]).toInt();
  // Sizes given on the command line replace both defaults rather than adding to them.
  if (tailles.isEmpty()) tailles = {500, 2000};
  // Each call builds and drops its own school, so the rows validated for one size never reach the
  // next.
  for (int n : tailles) mesurer(n);
  return 0;
}
