// The restaurant's revenue order report ("Ordre de recettes", service 1) and
// its "Consommés" with the scholarships and aids, over a school of 2,000
// generated individuals: the individuals' query, then for each individual
// the totals of the procedure from the period's start and the balance of
// the wallets' engine (with the scholarships for "Consommés"), as the report
// reaches each row. Prints the time and the statements (the attachment's
// counter) in all and per individual.
//   ordres_recettes_etats_bench [individuals]      (default: 2000)
#include "admin/data_mod_module.h"
#include "aids/bourse_dm.h"
#include "aids/quotient_familial_aide.h"
#include "app/data/cdm.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "foundation/data/server_rdm.h"
#include "platform/data/sql_connection.h"
#include "platform/db/attachment.h"
#include "platform/db/firebird.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/recording_user_interaction.h"
#include "reports/dm.h"
#include "reports/finance/ordres_recettes_etats.h"
#include "bench/bench_ecole.h"
#include <QtCore/QCoreApplication>
#include <cstdio>

namespace OR = OrdresRecettesEtats;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  const int nombre = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
  RecordingUserInteraction ui;
  EcoleGeneree ecole;
  if (!ecole.Preparer(nombre)) return 1;

  TDataModModule modules;
  TServeurRDM serveur;
  TCDMMonnaie monnaie;
  TBourseDM bourses;
  TDM dm;
  Tcdm central;
  Attachment& att = serveur.Database()->attachment();
  const QDate debut(2025, 1, 6), fin(2025, 3, 31);
  QList<int> ids;
  {
    Transaction tr(att, Isolation::ReadOnly);
    Statement s(tr, OR::RequeteIndividus(1, false, 2024, QString(), QStringLiteral("NOM")));
    s.open();
    const int colonne = s.columnIndex(QStringLiteral("INDIVIDU"));
    while (s.next()) ids << s.value(colonne).toInt();
    tr.commit();
  }
  const int individus = std::max(1, int(ids.size()));
  TCalculSoldes moteur;
  moteur.CreerModules();
  TQuotientFamilialAide quotient;
  auto tour = [&](const char* nom, bool avecBourses) {
    QElapsedTimer t;
    t.start();
    const std::uint64_t avant = att.statementCount();
    OR::TTotauxOrdreRecettes totaux(1, false, false);
    Transaction tr(att, Isolation::ReadOnly);
    totaux.PreparerRequetes(tr);
    Money total;
    for (int id : ids) {
      total += totaux.Calculer(tr, id, debut).emis;
      total += OR::SoldesOrdreRecettes(moteur, quotient, id, 1, avecBourses, false, debut, fin).soldeCourant;
    }
    tr.commit();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    std::printf("%5d  %-36s %9.1f ms  %7.3f ms/individual  %6.2f statements/individual  (sum %s)\n", individus, nom, ms,
                ms / individus, double(att.statementCount() - avant) / individus, qPrintable(total.toFixed(2)));
  };
  // A first pass fills the engine's caches (tariffs, settings): not timed.
  tour("warm-up", false);
  tour("Ordre de recettes, service 1", false);
  tour("Consommés with scholarships and aids", true);
  return 0;
}
