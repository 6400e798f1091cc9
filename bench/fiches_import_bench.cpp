// The records window's imports on a school of 2,000 generated individuals
// plus 1,000 of a known name, each on a fresh copy: (a) the records import of
// 3,000 lines (2,000 new individuals with their two wallets, 1,000 changed:
// badge, division, regime), (b) the logins import of 3,000 lines (the 1,000
// known individuals and 2,000 unknown ones), (c) the records import of (a)
// after a workstation was killed while it wrote the same new individuals
// and their wallets (platform/testing/poste_tue.h: index entries past the
// generators that no record answers). Prints the wall time of the run
// (reading, matching, writing, one transaction), the statements per line
// (Attachment::statementCount) and, for (a) and (c), the pages fetched per
// line (MON$IO_STATS). Goal: 10 s each, (c) within twice (a).
//   fiches_import_bench [lines]
#include "bench/bench_ecole.h"
#include "exchange/fiches.h"
#include "foundation/common/text_files.h"
#include "foundation/data/global_connection.h"
#include "platform/data/sql_connection.h"
#include "platform/db/firebird.h"
#include "platform/testing/poste_tue.h"
#include "platform/testing/recording_user_interaction.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>
#include <cstdio>

namespace {
void ajouterExistants(Attachment& att, int nombre) {
  Transaction tr(att);
  Statement st(tr, QStringLiteral("insert into INDIVIDU (ID, NOM, PRENOM, DIVISION, REGIME, STATUT, ETABLISSEMENT) "
                                  "values (gen_id(INDIVIDU, 1), ?, ?, 1, 1, 1, 1)"));
  for (int n = 0; n < nombre; ++n) {
    st.setParam(0, QStringLiteral("EXISTANT%1").arg(n));
    st.setParam(1, QStringLiteral("Prenom%1").arg(n));
    st.execute();
  }
  tr.commit();
}

QString ecrire(const QString& dossier, const QString& nom, const QStringList& lignes) {
  const QString chemin = dossier + QLatin1Char('/') + nom;
  EcrireLignesFichier(chemin, lignes, EncodageFichier::Windows1252);
  return chemin;
}

struct Banc {
  EcoleGeneree ecole;
  std::unique_ptr<Attachment> att;
  SqlConnection sql;
  // `tues`: the new individuals a killed workstation was writing, with
  // their wallets, at the ids past the generators.
  bool preparer(int existants, int tues = 0) {
    if (!ecole.Preparer(2000)) return false;
    ConnectionOptions options;
    options.database = ecole.Chemin;
    att = Attachment::attach(options);
    ajouterExistants(*att, existants);
    if (tues > 0) {
      att->detach();
      const QString erreur = TuerPosteEnEcriture(
          ecole.Chemin,
          QStringLiteral("set term ^;\nexecute block as declare i integer = 1; declare g integer; declare pm integer; begin\n"
                         "  select gen_id(INDIVIDU, 0), gen_id(PORTE_MONNAIE, 0) from RDB$DATABASE into :g, :pm;\n"
                         "  while (i <= %1) do begin\n"
                         "    insert into INDIVIDU (ID, NOM, PRENOM, STATUT) values (:g + :i, 'NOUVEAU' || :i, 'PRENOM', 1);\n"
                         "    insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE)\n"
                         "      values (:pm + 2 * :i - 1, :g + :i, 1, 1, 2, 2024);\n"
                         "    insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE)\n"
                         "      values (:pm + 2 * :i, :g + :i, 1, 2, 2, 2024);\n"
                         "    i = i + 1;\n"
                         "  end\nend^\nset term ;^")
              .arg(tues));
      if (!erreur.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(erreur));
        return false;
      }
      att = Attachment::attach(options);
    }
    sql.UseAttachment(att.get());
    SetGlobalConnection(&sql);
    return true;
  }
  ~Banc() {
    SetGlobalConnection(nullptr);
    sql.Close();
    if (att) att->detach();
  }
};
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  const int lignes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3000;
  const int existants = lignes / 3, nouveaux = lignes - existants;
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  RecordingUserInteraction ui;
  QTemporaryDir dossier;
  // The records file: the new individuals first, then the known ones.
  QStringList fiches{QStringLiteral("BADGE;NOM;PRENOM;DIVISION;ETABLISSEMENT;REGIME;GROUPE;STATUT;DATE_NAISSANCE")};
  {
    const QString etab;  // no establishment named: the current one
    for (int n = 0; n < nouveaux; ++n)
      fiches << QStringLiteral("%1;NOUVEAU%2;Prenom%2;DIV%3;%4;REGIME%5;;;01/09/2010").arg(700000 + n).arg(n).arg(n % 60).arg(etab).arg(n % 5);
    for (int n = 0; n < existants; ++n)
      fiches << QStringLiteral("%1;EXISTANT%2;Prenom%2;DIV%3;%4;REGIME%5;;;").arg(800000 + n).arg(n).arg(n % 60).arg(etab).arg(n % 5);
  }
  const QString fichierFiches = ecrire(dossier.path(), QStringLiteral("fiches.csv"), fiches);
  // The records import on a fresh school; `tues`: after a killed workstation.
  auto importerFiches = [&](const char* nom, int tues) -> double {
    Banc b;
    if (!b.preparer(existants, tues)) return -1;
    Fiches::TImportFiches import(&b.sql);
    Fiches::OptionsFiches o;
    o.memeEtablissement = false;
    o.etablissementCourant = 1;
    const std::uint64_t avant = b.att->statementCount();
    const qint64 pagesAvant = PagesLues(*b.att);
    const double ms = bestOf(1, [&] { import.Importer(fichierFiches, o); });
    const qint64 pages = PagesLues(*b.att) - pagesAvant;
    int crees = 0, modifies = 0;
    for (const QString& x : import.Log) {
      crees += x.startsWith(QStringLiteral("-Création de l'individu"));
      modifies += x.startsWith(QStringLiteral("-Modification de l'individu"));
    }
    std::printf("%s records import of %d lines: %.0f ms, %.1f statements per line, %.1f pages per line, created %d, "
                "modified %d\n",
                nom, lignes, ms, double(b.att->statementCount() - avant) / std::max(1, lignes),
                double(pages) / std::max(1, lignes), crees, modifies);
    return ms;
  };
  const double propre = importerFiches("(a)", 0);
  if (propre < 0) return 1;
  {
    Banc b;
    if (!b.preparer(existants)) return 1;
    QStringList l;
    for (int n = 0; n < lignes; ++n) {
      const bool connu = n < existants;
      l << QStringLiteral("%1%2;Prenom%2;login%2;pass%3").arg(connu ? QStringLiteral("EXISTANT") : QStringLiteral("INCONNU")).arg(n).arg(n % 1000);
    }
    const QString fichier = ecrire(dossier.path(), QStringLiteral("logins.csv"), l);
    Fiches::TImportDonneesIndividus import(&b.sql);
    const std::uint64_t avant = b.att->statementCount();
    const double ms = bestOf(1, [&] { import.Importer(Fiches::ModeDonnees::Logins, fichier, {}); });
    int modifies = 0;
    for (const QString& x : import.Log) modifies += x.startsWith(QStringLiteral("- Modification : "));
    std::printf("(b) logins import of %d lines: %.0f ms, %.1f statements per line, modified %d\n", lignes, ms,
                double(b.att->statementCount() - avant) / std::max(1, lignes), modifies);
  }
  const double apresTue = importerFiches("(c) after a killed workstation,", nouveaux);
  if (apresTue < 0) return 1;
  std::printf("(c) / (a): %.2f (goal: at most 2)\n", apresTue / std::max(1.0, propre));
  return 0;
}
