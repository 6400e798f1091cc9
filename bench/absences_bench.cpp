// "Absences" computed by the access decision engine over 20 school days
// (4 weeks from Monday 3 March 2025), meal "Tous", every individual of a
// school of generated individuals, half of them lunching every weekday:
// the first preview (every decision asked and kept) and the second (every
// decision read from ABSENCES): milliseconds, engine calls, statements.
//   absences_bench [individuals]
#include "bench/bench_ecole.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/server_rdm.h"
#include "platform/data/sql_connection.h"
#include "platform/db/attachment.h"
#include "platform/db/firebird.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/recording_user_interaction.h"
#include "reports/attendance/calcul_absences.h"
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
  TServeurRDM serveur;
  Attachment& att = serveur.Database()->attachment();
  const QDate debut(2025, 3, 3), fin(2025, 3, 30);
  {
    // Every other generated individual lunches each weekday.
    Transaction tr(att);
    Statement st(tr, QStringLiteral("insert into PASSAGE (ID, JOUR, HEURE, BADGE, SERVICE, PRESTATION, MONTANT, INDIVIDU,"
                                    " REFUS, IDREPAS, TYPEBADGE, TYPE_PASSAGE, FORCED) select gen_id(PASSAGE, 1), ?,"
                                    " '1899-12-30 12:10:00', BADGE, 1, 1, 0, ID, 0, 2, 0, 0, 0 from INDIVIDU"
                                    " where BADGE >= 100000 and mod(ID, 2) = 0"));
    for (QDate d = debut; d <= fin; d = d.addDays(1))
      if (d.dayOfWeek() <= 5) {
        st.setParam(0, d);
        st.execute();
      }
    tr.commit();
  }
  TCalculAbsences::Parametres p;
  p.debut = debut;
  p.fin = fin;
  p.repas = {1, 2, 3, 4};
  for (int passe = 1; passe <= 2; ++passe) {
    TCalculAbsences calcul(*GlobalSQLConnection());
    QElapsedTimer t;
    t.start();
    const std::uint64_t avant = att.statementCount();
    calcul.Calculer(p);
    std::printf("%s preview   %9.1f ms  %6d engine calls  %8llu statements  %d absences  %d failed\n",
                passe == 1 ? "first " : "second", double(t.nsecsElapsed()) / 1e6, calcul.AppelsMoteur,
                static_cast<unsigned long long>(att.statementCount() - avant), int(calcul.Lignes().size()),
                calcul.Echecs);
  }
  return 0;
}
