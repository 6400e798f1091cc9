// The Occitanie youth-card import of 3,000 card lines on a school of 3,000
// generated individuals plus 2,000 card holders: a third of the lines found
// by file number (under another name), a third by name, a third new (created).
// Prints the wall time of the run (read, match, write: one transaction) and
// the statements per line (Attachment::statementCount). Goal: 10 s.
//   carte_jeune_bench [lines]
#include "bench/bench_ecole.h"
#include "exchange/cartes_jeunes_import.h"
#include "foundation/common/text_files.h"
#include "foundation/data/global_connection.h"
#include "platform/data/sql_connection.h"
#include "platform/db/firebird.h"
#include "platform/db/schema_runner.h"
#include "platform/testing/recording_user_interaction.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>
#include <cstdio>

namespace {
// A name of letters only, different for each number: its name key is its own.
QString lettres(int n) {
  QString s;
  do {
    s.prepend(QChar('A' + n % 26));
    n /= 26;
  } while (n > 0);
  return QStringLiteral("CARTE") + s;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  const int lignes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3000;
  const int tiers = lignes / 3;
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  RecordingUserInteraction ui;
  QTemporaryDir dossier;

  EcoleGeneree ecole;
  if (!ecole.Preparer(3000)) return 1;
  ConnectionOptions options;
  options.database = ecole.Chemin;
  auto att = Attachment::attach(options);
  {
    QFile f(QStringLiteral(VARNOKE_OCCITANIE_SQL));
    if (!f.open(QIODevice::ReadOnly)) return 1;
    Schema::applyScript(*att, QString::fromUtf8(f.readAll()), QStringLiteral("carte_jeune_occitanie.sql"));
    Transaction tr(*att);
    Statement st(tr, QStringLiteral("insert into INDIVIDU (ID, NOM, PRENOM, STATUT, ETABLISSEMENT, DOSSIER) "
                                    "values (gen_id(INDIVIDU, 1), ?, 'Anne', 1, 1, ?)"));
    // The first third known by file number, the second by name.
    for (int n = 0; n < 2 * tiers; ++n) {
      st.setParam(0, lettres(n));
      st.setParam(1, n < tiers ? QVariant(700000 + n) : QVariant());
      st.execute();
    }
    tr.commit();
  }
  QStringList texte{QStringLiteral("Numéro de carte;Nom du jeune;Prénom du jeune;Dossier")};
  for (int n = 0; n < lignes; ++n) {
    const QString nom = n < tiers ? QStringLiteral("AUTRE") + lettres(n) : lettres(n);
    texte << QStringLiteral("%1;%2;Anne;%3").arg(800000 + n).arg(nom).arg(n < tiers ? QString::number(700000 + n) : QString());
  }
  const QString fichier = dossier.path() + QStringLiteral("/cartes.csv");
  EcrireLignesFichier(fichier, texte, EncodageFichier::Utf8);

  SqlConnection sql;
  sql.UseAttachment(att.get());
  SetGlobalConnection(&sql);
  {
    TImportCarteJeuneOccitanie run(&sql);
    run.CreerIndividus = true;
    run.Etablissement = 1;
    const std::uint64_t avant = att->statementCount();
    const double ms = bestOf(1, [&] { run.Importer(fichier); });
    int statuts[7] = {0, 0, 0, 0, 0, 0, 0};
    ClientDataSet& cds = run.Fichier.CDS();
    for (cds.First(); !cds.Eof(); cds.Next()) ++statuts[qBound(0, cds.FieldByName(QStringLiteral("statut")).AsInteger(), 6)];
    std::printf("%d lines: %.0f ms, %.1f statements per line; changed %d, equal %d, not created %d, created %d, "
                "namesakes %d, errors %d\n",
                lignes, ms, double(att->statementCount() - avant) / std::max(1, lignes), statuts[1], statuts[2], statuts[3],
                statuts[4], statuts[5], statuts[6]);
  }
  SetGlobalConnection(nullptr);
  sql.Close();
  att->detach();
  return 0;
}
