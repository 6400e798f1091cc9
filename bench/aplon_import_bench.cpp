// The Aplon import of 3,000 pupils with their guardians and IBANs on a
// school of 2,000 generated individuals: (a) every pupil new, (b) the same
// file again (every pupil found, nothing to change). The file is a
// converted two-sheet workbook ("aplon.1.csv", "aplon.2.csv"), so the
// times leave the conversion apart. Prints the wall time of the reading and
// of the run (one transaction, the wallets included) and the statements per
// line (Attachment::statementCount). Goal: 10 s each.
//   aplon_import_bench [pupils]
#include "bench/bench_ecole.h"
#include "exchange/fichier_aplon.h"
#include "exchange/import_aplon.h"
#include "foundation/common/text_files.h"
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
  QTemporaryDir dossier;

  QStringList lignes{QStringLiteral("Code,Nom,Prénom,Classe,Code appellation,Libellé,Nom 1,Prénom 1,Rue,"
                                    "Complément rue,Code postal,Commune,Banque,Domiciliation,Iban,Bic")};
  for (int n = 0; n < eleves; ++n)
    lignes << QStringLiteral("%1,APLON%1,Prenom%1,DIV%2,%3,,PARENT%1,Anne,%4 rue des Ecoles,,69001,Lyon,BANQUE%5,"
                             "VILLE%5,FR14 2004 1010 0505 0001 3M02 606,PSSTFRPPLYO")
                  .arg(n)
                  .arg(n % 60)
                  .arg(n % 3 == 0 ? QStringLiteral("EXT") : QStringLiteral("DP"))
                  .arg(1 + n % 200)
                  .arg(n % 20);
  const QString base = dossier.path() + QStringLiteral("/aplon");
  EcrireLignesFichier(base + QStringLiteral(".1.csv"), lignes, EncodageFichier::Utf8);
  EcrireLignesFichier(base + QStringLiteral(".2.csv"), {QStringLiteral("Code,Montant")}, EncodageFichier::Utf8);

  EcoleGeneree ecole;
  if (!ecole.Preparer(2000)) return 1;
  ConnectionOptions options;
  options.database = ecole.Chemin;
  auto att = Attachment::attach(options);
  SqlConnection sql;
  sql.UseAttachment(att.get());
  SetGlobalConnection(&sql);
  {
    TFichierAplon fichier(&sql);
    fichier.ConserverCsv = true;
    fichier.NomFichier = base + QStringLiteral(".xlsx");
    const double lecture = bestOf(1, [&] { fichier.ChargerFichier(); });
    for (auto& r : fichier.RegimeSconetVRK()) r.rdes = r.ident == QLatin1String("EXT") ? QStringLiteral("EXTERNE") : QString();
    fichier.EnregistrerRegimes();
    std::printf("reading %d lines: %.0f ms\n", eleves, lecture);
    for (const char* passe : {"(a) all new", "(b) the same again"}) {
      TImportAplon import(fichier, &sql);
      OptionsImportAplon o;
      o.etablissement = 1;
      o.premierBadge = 500000;
      ResultatImportAplon r;
      const std::uint64_t avant = att->statementCount();
      const double ms = bestOf(1, [&] { r = import.Importer(o); });
      std::printf("%s: %.0f ms, %.1f statements per line, created %d, modified %d, identical %d, wallets %d\n", passe, ms,
                  double(att->statementCount() - avant) / std::max(1, eleves), r.crees, r.modifies, r.identiques,
                  r.portesMonnaie);
    }
  }
  SetGlobalConnection(nullptr);
  sql.Close();
  att->detach();
  return 0;
}
