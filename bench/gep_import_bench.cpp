// The GEP import run on a generated export of 3,000 pupils (F_ELE, f_gfe,
// F_ERE and F_RCB written by the tests' GEP writer) in 40 divisions and the
// eight GEP regimes, each with his guardian and, for two pupils in three, a
// bank record, on a school of 2,000 generated individuals: (a) every pupil
// new, (b) the same files again (every pupil found by matricule, every
// switch of "Modification des rubriques" on: guardians, banks and
// scholarship rows rewritten). Prints
// the wall time and the statements per pupil of each run; the database
// copy made first is timed apart. The wallets of the central module are
// not part of the run here (no central module in the bench).
//   gep_import_bench [pupils]
#include "bench/bench_ecole.h"
#include "exchange/gep_fichiers_test_support.h"
#include "exchange/import_gep.h"
#include "foundation/data/global_connection.h"
#include "platform/data/sql_connection.h"
#include "platform/db/firebird.h"
#include "platform/testing/recording_user_interaction.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QLocale>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  const int eleves = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3000;
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  RecordingUserInteraction ui;
  EcoleGeneree ecole;
  if (!ecole.Preparer(2000)) return 1;
  QTemporaryDir dossier;
  const QString source = dossier.filePath(QStringLiteral("gep"));
  {
    std::vector<EleveFichierGep> liste;
    std::vector<GfeFichierGep> gfe;
    std::vector<ResponsableFichierGep> responsables;
    std::vector<BanqueFichierGep> banques;
    const char* const domiciliations[] = {"BQ POPULAIRE LYON", "CREDIT AGRICOLE DE PARIS", "CCM LILLE", "S G MARSEILLE",
                                          "LA POSTE NANTES",   "B.N.P. PARIS 9",           "XYZ",       "CAISSE D EPARGNE NIMES"};
    const char* const types[] = {"0", "3", "25", "8", "0"};
    const char* const ribs[] = {"30004000010001234567830", "10278080000002020202079", "20041010050500013M02606"};
    for (int n = 0; n < eleves; ++n) {
      EleveFichierGep e;
      e.divcod = QStringLiteral("D%1").arg(n % 40, 2, 10, QLatin1Char('0'));
      e.nom = QStringLiteral("GÉPÈLE%1").arg(n);
      e.prenom = QStringLiteral("Prénom%1").arg(n % 97);
      e.matricule = QStringLiteral("%1GE").arg(800000000 + n);
      e.reg = QString::number(n % 8);
      e.noet = QStringLiteral("N%1").arg(n);
      e.sexe = n % 2 ? QStringLiteral("M") : QStringLiteral("F");
      e.naissance = QStringLiteral("%1/%2/2010").arg(1 + n % 28, 2, 10, QLatin1Char('0')).arg(1 + n % 12, 2, 10, QLatin1Char('0'));
      e.lieu = QStringLiteral("BÉZIERS");
      e.nat = n % 10 ? QStringLiteral("100") : QStringLiteral("352");
      e.nbpr = QString::number(n % 7);
      e.ereno = QStringLiteral("R%1").arg(n);
      liste.push_back(e);
      responsables.push_back({e.ereno, QStringLiteral("PARENT%1").arg(n), QStringLiteral("Prénom"),
                              QStringLiteral("%1 rue de la Gare").arg(1 + n % 90), QString(), QStringLiteral("34500"),
                              QStringLiteral("BÉZIERS"), QStringLiteral("0467000000")});
      if (n % 3)
        banques.push_back({e.ereno, QString::fromLatin1(ribs[n % 3]), QString::fromLatin1(domiciliations[n % 8]),
                           QString::fromLatin1(types[n % 5]), n % 4 ? QString() : QStringLiteral("TITULAIRE %1").arg(n)});
      if (n % 2) gfe.push_back({e.noet, QString::number(1 + n % 3), QStringLiteral("0%1").arg(n % 5)});
    }
    EcrireFichiersGep(source, liste, gfe);
    EcrireResponsablesGep(source, responsables, banques);
  }

  ConnectionOptions options;
  options.database = ecole.Chemin;
  std::unique_ptr<Attachment> att = Attachment::attach(options);
  SqlConnection sql;
  sql.UseAttachment(att.get());
  SetGlobalConnection(&sql);

  const QString copie = dossier.filePath(QStringLiteral("copie.fdb"));
  bool copieFaite = false;
  const double msCopie = bestOf(1, [&] { copieFaite = ecole.Reglages->CopyDatabaseTo(copie, false); });
  std::printf("database copy: %.0f ms (%s)\n", msCopie, copieFaite ? "made" : "failed");

  auto tour = [&](const char* nom) {
    TImportGep run(&sql);
    run.PreparerDossiers(dossier.path());
    run.OuvrirLog(dossier.path());
    run.CopieBase = [](const QString&, QString&) { return true; };
    run.CreerPortesMonnaie = nullptr;
    QStringList messages;
    run.Message = [&](const QString& t) { messages << t; };
    run.MessageErreur = [&](const QString& t) { messages << t; };
    run.Question = [](const QString&) { return true; };
    run.AfficherAvertissements = [](const QStringList&, const QString&, const QString&) {};
    OptionsImportGep o;
    o.code = QStringLiteral("B");
    o.premierBadge = 500000;
    o.majDivision = o.majRegime = true;
    o.majCiviles = o.majFinancieres = o.majBourses = o.majRemisePrincipe = true;
    if (run.PrepareGEPfiles(source + QStringLiteral("/F_ELE.DBF"))) return;
    const std::uint64_t avant = att->statementCount();
    ResultatImportGep r;
    const double ms = bestOf(1, [&] { r = run.LancerImport(o); });
    const double parEleve = double(att->statementCount() - avant) / std::max(1, eleves);
    std::printf("%s: run %.0f ms (%.2f ms per pupil), %.1f statements per pupil, created %d, modified %d, "
                "batches %lld, warnings %lld\n",
                nom, ms, ms / std::max(1, eleves), parEleve, r.crees, r.modifies, qint64(r.lots.size()),
                qint64(run.Avertissements().size()));
  };
  tour("(a) all new");
  tour("(b) same files again");
  SetGlobalConnection(nullptr);
  sql.Close();
  att->detach();
  return 0;
}
