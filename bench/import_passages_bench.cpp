// The catch-up import of a pocket terminal's file (format 3) of 5,000 lines
// on a copy of the access benchmark's school (bench/access_bench.fdb: 2,000
// individuals, 1,000,000 passages; run access_bench once to build it, else
// a school of 2,000 generated individuals without passages is used): lines
// per second and statements per line, the duplicate check included. Every
// line is one generated individual's lunch on a working day of February or
// March 2025, none twice.
//   import_passages_bench [lines]
#include "bench/bench_ecole.h"
#include "bench/par_texte.h"
#include "aids/bourse_dm.h"
#include "aids/quotient_familial_params.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/constants.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/program_state.h"
#include "platform/data/sql_connection.h"
#include "platform/db/firebird.h"
#include "platform/testing/recording_user_interaction.h"
#include "terminals/badge.h"
#include "terminals/passages/import_passages.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <cstdio>

// The run builds a school and a file first, then times a single call to Importer. Everything that
// uses the connection lives in the inner block, so it is gone before the attachment is detached
// and the process-wide objects are released.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int nombre = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  RecordingUserInteraction ui;
  EcoleGeneree ecole;
  const QString modele = QStringLiteral(VARNOKE_ACCESS_BENCH_DB);
  const bool avecPassages = QFileInfo::exists(modele);
  // Either branch must succeed, else the program ends with code 1 before a connection is opened.
  if (avecPassages ? !ecole.PreparerDepuis(modele) : !ecole.Preparer(2000)) return 1;
  std::printf("school: %s\n", avecPassages ? "access_bench (1,000,000 passages)"
                                           : "2,000 generated individuals, no passages (access_bench not built)");

  ConnectionOptions options;
  options.database = ecole.Chemin;
  std::unique_ptr<Attachment> att = Attachment::attach(options);
  {
    // sql only borrows the attachment: att keeps ownership and must outlive this block.
    SqlConnection sql;
    sql.UseAttachment(att.get());
    SetGlobalConnection(&sql);
    TZylClientDataSet q, aux;
    q.SetConnection(&sql);
    aux.SetConnection(&sql);
    auto monnaie = std::make_unique<TCDMMonnaie>(nullptr, &sql, nullptr, false);
    auto bourse = std::make_unique<TBourseDM>(nullptr, &sql, false);
    TCalculSoldes calcul;
    calcul.SetCDMMonnaie(monnaie.get());
    calcul.SetBourseDM(bourse.get());

    // The generated individuals' badges.
    QList<int> badges;
    {
      Transaction tr(*att);
      // The order by ID fixes which badge each line gets, so two runs on the same school write the
      // same file.
      Statement st(tr, QStringLiteral("select BADGE from INDIVIDU where BADGE >= 100000 order by ID"));
      st.open();
      while (st.next()) badges << st.value(0).toInt();
    }
    // Working days from Monday 3 February 2025; one line per badge and day.
    QByteArray lignes;
    int jour = 0;
    for (int n = 0; n < nombre; ++n) {
      if (n > 0 && n % badges.size() == 0) ++jour;
      // Five working days make a calendar week: jour 4 adds 4 days (Friday 7 February), jour 5
      // adds 7 (Monday 10 February).
      const DateTime d = DateTime::fromDateTime(2025, 2, 3, 11, 30).addDays(jour / 5 * 7 + jour % 5);
      // Passages are 3 seconds apart and wrap after 2,400 badges, which keeps them between
      // 11:30:00 and 13:29:57.
      const DateTime moment = d.addSecs((n % badges.size()) * 3 % 7200);
      lignes += "Déjeuner;" + QByteArray::number(badges[n % badges.size()]) + ";" +
                moment.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")).toUtf8() + ";;0\n";
    }
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(QStringLiteral("passages.txt"));
    QFile f(fichier);
    f.open(QIODevice::WriteOnly);
    f.write(lignes);
    // Closing flushes the buffered lines, so the import reads a complete file.
    f.close();

    TContexteImport contexte;
    contexte.CalculSoldes = &calcul;
    contexte.DataSet = &q;
    contexte.DataSetAux = &aux;
    contexte.DossierInstallation = dossier.path();
    int choix = 0;
    // Stands in for the user's choice: takes the first entry offered, or 0 when the list is empty,
    // and counts the calls for the printout.
    contexte.ChoisirPrestation = [&](int, DateTime, const QList<QPair<int, QString>>& l) {
      ++choix;
      return l.isEmpty() ? 0 : l.first().first;
    };
    TImportPassages imp(contexte, ExportFromVRKv2);
    // Read after all the preparation, so only the import's own statements are counted.
    const std::uint64_t avant = att->statementCount();
    ParTexte parTexte;
    QElapsedTimer t;
    t.start();
    imp.Importer(fichier);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    parTexte.Arreter();
    // Taken before the check query below, which would otherwise add to the count.
    const std::uint64_t instructions = att->statementCount() - avant;
    int ecrits = 0;
    {
      Transaction tr(*att);
      // Counts the rows that really reached the table, independently of what the import reports.
      ecrits = selectValue(tr, QStringLiteral("select count(*) from PASSAGE where TYPE_PASSAGE = 0 and MESSAGES ="
                                              " 'Déjeuner - Passage importé'"))
                   .toInt();
    }
    std::printf("lines %d, recorded %d, report errors %d, chooser %d\n", nombre, ecrits, int(imp.Erreurs.size()) / 2,
                choix);
    std::printf("import %.0f ms: %.1f lines/s, %.1f statements/line\n", ms, nombre * 1000.0 / ms,
                double(instructions) / nombre);
    std::printf("    goal >= 500 lines/s: %s\n", nombre * 1000.0 / ms >= 500 ? "met" : "NOT met");
    parTexte.Imprimer(nombre, "line", 20);
    // These two were given the address of sql, so they go while it is still open.
    monnaie.reset();
    bourse.reset();
    // Cleared before sql closes and leaves scope, so the global pointer never outlives its object.
    SetGlobalConnection(nullptr);
    sql.Close();
  }
  att->detach();
  tValidBadge::LibererGlobal();
  TQuotientfamilialParams::Liberer();
  SetGlobalIni(nullptr);
  FirebirdEnv::shutdown();
  return 0;
}
