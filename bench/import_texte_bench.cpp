// The simple imports of individuals on a school of 2,000 generated
// individuals plus 1,000 of a known name: (a) the text file import of 3,000
// lines (2,000 new individuals, 1,000 changed: badge, division, regime) and
// (b) the YPareo import of 3,000 lines (2,000 new, 1,000 found, with their
// guardians) and (c) the Faste import of 3,000 lines (2,000 new, 1,000
// found, with their guardians, bank organisations and towns), each on a
// fresh copy. Prints the wall time of the run (reading
// the file, walking the rows, the save) and the statements per line
// (Attachment::statementCount). Goal: 10 s each.
//   import_texte_bench [lines]
#include "bench/bench_ecole.h"
#include "exchange/import_apb.h"
#include "exchange/import_ypareo.h"
#include "exchange/individus_texte.h"
#include "foundation/common/text_files.h"
#include "foundation/data/global_connection.h"
#include "platform/data/sql_connection.h"
#include "platform/db/firebird.h"
#include "platform/testing/recording_user_interaction.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>
#include <cstdio>

namespace {
// 1,000 individuals of establishment 1 the files find again.
void ajouterExistants(Attachment& att, int nombre) {
  Transaction tr(att);
  // Prepared once and executed for each person. The names must stay those the files below rebuild
  // from the same numbers, or the imports would no longer find these people. No badge is set here,
  // so the text import has one to give.
  Statement st(tr, QStringLiteral("insert into INDIVIDU (ID, NOM, PRENOM, DIVISION, REGIME, STATUT, ETABLISSEMENT) "
                                  "values (gen_id(INDIVIDU, 1), ?, ?, 1, 1, 1, 1)"));
  for (int n = 0; n < nombre; ++n) {
    st.setParam(0, QStringLiteral("EXISTANT%1").arg(n));
    st.setParam(1, QStringLiteral("Prenom%1").arg(n));
    st.execute();
  }
  // Without the commit, the imports' own transactions would not see these rows.
  tr.commit();
}

// Writes the lines as Windows-1252, where accented letters such as those of the YPareo headings
// take one byte each, and returns the full path for LireFichier.
QString ecrire(const QString& dossier, const QString& nom, const QStringList& lignes) {
  const QString chemin = dossier + QLatin1Char('/') + nom;
  EcrireLignesFichier(chemin, lignes, EncodageFichier::Windows1252);
  return chemin;
}

// One school with its open connection, made anew for each measure so that no import sees what the
// previous one wrote. preparer must return true before att is used. The member order matters: sql
// is destroyed before the attachment it borrows, and the school goes last.
struct Banc {
  EcoleGeneree ecole;
  std::unique_ptr<Attachment> att;
  SqlConnection sql;
  bool preparer(int existants) {
    // Leaves att null on failure, which the destructor allows for.
    if (!ecole.Preparer(2000)) return false;
    ConnectionOptions options;
    options.database = ecole.Chemin;
    att = Attachment::attach(options);
    ajouterExistants(*att, existants);
    sql.UseAttachment(att.get());
    SetGlobalConnection(&sql);
    return true;
  }
  // The global pointer is cleared first, then the connection closed, then the attachment detached:
  // each step lets go of what the next one ends.
  ~Banc() {
    SetGlobalConnection(nullptr);
    sql.Close();
    if (att) att->detach();
  }
};
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Set before any import, so code relying on the default QLocale reads and writes numbers the
  // French way.
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  const int lignes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3000;
  // The known people get the rounded-down third and the new ones the rest, so the sum stays exact:
  // 3,000 gives 1,000 and 2,000, 100 gives 33 and 67.
  const int existants = lignes / 3, nouveaux = lignes - existants;
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  RecordingUserInteraction ui;
  QTemporaryDir dossier;

  {
    // The block ends this bench before the next one sets the global connection. The import objects
    // are declared after it, so they are destroyed while it still stands.
    Banc b;
    if (!b.preparer(existants)) return 1;
    QStringList l;
    for (int n = 0; n < nouveaux; ++n)
      l << QStringLiteral("%1;NOUVEAU%2;Prenom%2;DIV%3;REGIME%4").arg(700000 + n).arg(n).arg(n % 60).arg(n % 5);
    // Badges start at 800000 here and at 700000 for the new people, so the two ranges stay apart
    // up to 100,000 new lines.
    for (int n = 0; n < existants; ++n)
      l << QStringLiteral("%1;EXISTANT%2;Prenom%2;DIV%3;REGIME%4").arg(800000 + n).arg(n).arg(n % 60).arg(n % 5);
    const QString fichier = ecrire(dossier.path(), QStringLiteral("individus.txt"), l);
    TDataModuleImport dm(nullptr, &b.sql);
    TImportIndividusTexte import(dm);
    const std::uint64_t avant = b.att->statementCount();
    // A single pass, because the import changes the database: a second one would find the new
    // people already there.
    const double ms = bestOf(1, [&] {
      import.LireFichier(fichier);
      import.Importer(1);
    });
    // The divisor is held to at least 1, so asking for 0 lines does not divide by zero.
    std::printf("(a) text import of %d lines: %.0f ms, %.1f statements per line, created %d, modified %d\n", lignes, ms,
                double(b.att->statementCount() - avant) / std::max(1, lignes), import.Crees, import.Modifies);
  }
  {
    Banc b;
    if (!b.preparer(existants)) return 1;
    // The heading comes on top of the data, so the file holds one line more than the count used
    // for the averages.
    QStringList l{QStringLiteral("Nom;Prénom;Matricule;Nom resp;Prénom resp;Adr1;Adr2;CP;Ville;Tél;Régime;Division;IBAN")};
    for (int n = 0; n < lignes; ++n) {
      const bool nouveau = n < nouveaux;
      // Numbering restarts at 0 for the known people: with 3,000 lines, n = 2000 gives k = 0,
      // hence EXISTANT0. For k = 205 the address is number 6 and the division DIV25.
      const int k = nouveau ? n : n - nouveaux;
      l << QStringLiteral("%1%2;Prenom%2;M%2;PARENT%2;Anne;%3 rue des Ecoles;;69001;Lyon;612345678;DEMI-PENSION;DIV%4;"
                          "FR1420041010050500013M02606")
               .arg(nouveau ? QStringLiteral("NOUVEAU") : QStringLiteral("EXISTANT"))
               .arg(k)
               .arg(1 + k % 200)
               .arg(k % 60);
    }
    const QString fichier = ecrire(dossier.path(), QStringLiteral("ypareo.csv"), l);
    TDataModuleImport dm(nullptr, &b.sql);
    TImportYPareo import(dm);
    OptionsYPareo o;
    o.etablissement = 1;
    o.code = QStringLiteral("L");
    // The file has no badge column, so the starting number comes from the options.
    o.premierBadge = 500000;
    o.modifierRegime = o.modifierDivision = o.modifierResponsable = true;
    const std::uint64_t avant = b.att->statementCount();
    const double ms = bestOf(1, [&] {
      import.LireFichier(fichier);
      import.Importer(o);
    });
    std::printf("(b) YPareo import of %d lines: %.0f ms, %.1f statements per line, log lines %lld\n", lignes, ms,
                double(b.att->statementCount() - avant) / std::max(1, lignes), qlonglong(import.Log.size()));
  }
  {
    Banc b;
    if (!b.preparer(existants)) return 1;
    QStringList l;
    for (int n = 0; n < lignes; ++n) {
      const bool nouveau = n < nouveaux;
      // Same split as for YPareo. The remainders below make values recur: k % 20 names only 20
      // banks over the whole file, so most lines repeat a bank already met.
      const int k = nouveau ? n : n - nouveaux;
      // Name, first name, division pieces 2-5, regime piece 6-7, guardian,
      // phone, address, town, holder, bank, RIB, nationality, birth, number.
      l << QStringLiteral("%1%2;Prenom%2;%3;NDE;A;2;;2;PARENT%2;Anne;612345678;%4 rue des Ecoles;;69001;Lyon;"
                          "PARENT%2 Anne;BANQUE%5 Villeurbanne;30004;12;12345678;;100;05/06/2008;Lyon;F%2;;59")
               .arg(nouveau ? QStringLiteral("NOUVEAU") : QStringLiteral("EXISTANT"))
               .arg(k)
               .arg(k % 60)
               .arg(1 + k % 200)
               .arg(k % 20);
    }
    const QString fichier = ecrire(dossier.path(), QStringLiteral("faste.txt"), l);
    TDataModuleImport dm(nullptr, &b.sql);
    TImportFaste import(dm);
    OptionsImportEleves o;
    o.etablissement = 1;
    o.code = QStringLiteral("L");
    o.premierBadge = 500000;
    o.modifierRegime = o.modifierDivision = true;
    const std::uint64_t avant = b.att->statementCount();
    const double ms = bestOf(1, [&] {
      import.LireFichier(fichier);
      import.Importer(o);
    });
    // The cast matches %lld, since the width of Qt's size type depends on the platform.
    std::printf("(c) Faste import of %d lines: %.0f ms, %.1f statements per line, log lines %lld\n", lignes, ms,
                double(b.att->statementCount() - avant) / std::max(1, lignes), qlonglong(import.Log.size()));
  }
  return 0;
}
