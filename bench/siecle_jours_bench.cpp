// The SIECLE attendance-day import on a school of generated pupils: an
// attendance file of 3,000 pupils (lunch four days, one in four a dinner),
// matched by name (no INE) and written in one transaction, run twice (the
// second run replaces the rules of the first). Prints the wall time and
// the statements per line; the goal is 10 s at most.
//   siecle_jours_bench [pupils]
#include "bench/bench_ecole.h"
#include "exchange/siecle_jours.h"
#include "foundation/data/global_connection.h"
#include "platform/data/sql_connection.h"
#include "platform/db/firebird.h"
#include "platform/testing/recording_user_interaction.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  const int eleves = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3000;
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  RecordingUserInteraction ui;
  EcoleGeneree ecole;
  // Names unique per pupil: the generated school repeats its names, so the
  // pupils of the file are added here.
  if (!ecole.Preparer(0)) return 1;
  ConnectionOptions options;
  options.database = ecole.Chemin;
  std::unique_ptr<Attachment> att = Attachment::attach(options);
  {
    Transaction tr(*att);
    Statement st(tr, QStringLiteral("insert into INDIVIDU (ID, NOM, PRENOM, BADGE, DIVISION, REGIME, STATUT, "
                                    "ETABLISSEMENT, SEXE) values (gen_id(INDIVIDU, 1), ?, ?, ?, 1, 1, 1, 1, 1)"));
    for (int n = 0; n < eleves; ++n) {
      st.setParam(0, QStringLiteral("JOURS%1").arg(n));
      st.setParam(1, QStringLiteral("Élève-%1").arg(n % 50));
      st.setParam(2, 700000 + n);
      st.execute();
    }
    // A dinner prestation open in the evening.
    Statement(tr, QStringLiteral("insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, "
                                 "MERCREDI, JEUDI, VENDREDI, SAMEDI, DIMANCHE) values (990000, 1, 2, 1, 2, 1, 1, 1, 1, "
                                 "1, 0, 0)"))
        .execute();
    Statement(tr, QStringLiteral("insert into HEURE_ACCES (ID, ACCES, HEURE_DEBUT, HEURE_FIN) values (990000, 990000, "
                                 "'1899-12-30 18:30:00', '1899-12-30 20:00:00')"))
        .execute();
    tr.commit();
  }
  SqlConnection sql;
  sql.UseAttachment(att.get());
  SetGlobalConnection(&sql);

  QStringList lignes{QStringLiteral("a;b;ine;nom;prenom;f;g;h;i;j;k;L;M;M;J;V;S;D;L;M;M;J;V;S;D")};
  for (int n = 0; n < eleves; ++n)
    lignes << QStringLiteral("2025;ETAB;;JOURS%1;Élève;F;01/01/2013;6A;x;x;x;O;O;N;O;O;N;N;%2;N;N;N;N;N;N")
                  .arg(n)
                  .arg(n % 4 == 0 ? QStringLiteral("O") : QStringLiteral("N"));

  for (const char* tour : {"(a) first import", "(b) same file again"}) {
    TImportSIECLEJours imp;
    const std::uint64_t avant = att->statementCount();
    bool fait = false;
    const double ms = bestOf(1, [&] {
      imp.ChargerLignes(lignes);
      fait = imp.Executer();
    });
    const double parLigne = double(att->statementCount() - avant) / std::max(1, eleves);
    std::printf("%s: %d lines, %.0f ms (%.2f ms per line), %.1f statements per line, %lld accesses written, "
                "%lld errors, %s\n",
                tour, eleves, ms, ms / std::max(1, eleves), parLigne, qlonglong(imp.Importes().size()),
                qlonglong(imp.Erreurs().size()), fait ? "done" : "stopped");
  }
  SetGlobalConnection(nullptr);
  sql.Close();
  att->detach();
  return 0;
}
