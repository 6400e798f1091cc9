// The records import under faults: a filesystem that fills during the run
// (the import in a process of its own, varnoke_fiches_tool, on a tmpfs of a
// mount namespace or under a limit of file size), and the index entries a
// workstation killed mid-write leaves past the generators.
#include "exchange/fiches.h"
#include "foundation/common/text_files.h"
#include "platform/data/sql_connection.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/poste_tue.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

using namespace Fiches;

namespace {

// A file of `nombre` new pupils named prefix + number, without division.
QString fichierNouveaux(const QString& chemin, const QString& prefixe, int nombre) {
  QStringList l{U("BADGE;NOM;PRENOM;DIVISION;ETABLISSEMENT;REGIME;GROUPE;STATUT;DATE_NAISSANCE")};
  for (int n = 0; n < nombre; ++n) l << U(";%1%2;Paul;;;;;;").arg(prefixe).arg(n, 5, 10, QLatin1Char('0'));
  EcrireLignesFichier(chemin, l, EncodageFichier::Windows1252);
  return chemin;
}

QVariant valeur(Attachment& att, const QString& sql, const QVariantList& p = {}) {
  Transaction tr(att, Isolation::ReadCommitted);
  const QVariant v = selectValue(tr, sql, p);
  tr.commit();
  return v;
}

// The wallets of the school's current period an individual named by the
// prefix lacks: both of them for an individual that has none.
const char* SansPorteMonnaies =
    "select count(*) from INDIVIDU i where i.NOM starting with ? and (select count(*) from PORTE_MONNAIE p where "
    "p.INDIVIDU = i.ID and p.SERVICE = 1 and p.SOUS_SERVICE in (1, 2) and p.ANNEE = 2024 and p.TRIMESTRE = 2) <> 2";

class FichesPannesTest : public SchoolDbTest {};

// ================================================================== a full disk

struct CasDisque {
  const char* nom;
  bool tmpfs;  // else a limit of file size
  const char* erreur;  // the system's text the engine passes on
};

void PrintTo(const CasDisque& c, std::ostream* os) { *os << c.nom; }

class FichesDisquePleinTest : public FichesPannesTest, public ::testing::WithParamInterface<CasDisque> {};

TEST_P(FichesDisquePleinTest, AFullDiskStopsTheImportAndKeepsEveryWrittenPupilWithHisWallets) {
  const CasDisque& c = GetParam();
  const int lignes = 4000;
  const QString fichier = fichierNouveaux(tmp.path() + U("/fiches.csv"), U("PLEIN"), lignes);
  const QString base = TestDb::copyDatabase(TestDb::schoolPath(), tmp.path(), U("base.fdb"));
  // About 1 MB left once the database is in: a few hundred pupils fit.
  const qint64 place = (QFileInfo(base).size() / 8192 + 128) * 8192;
  // The child's engine has lock files of its own, outside the small filesystem.
  const QString verrous = tmp.path() + U("/verrous");
  ASSERT_TRUE(QDir().mkpath(verrous));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(U("FIREBIRD_LOCK"), verrous);
  QProcess outil;
  outil.setProcessEnvironment(env);
  QString resultat = base;
  if (c.tmpfs) {
    // A user and mount namespace of its own: unprivileged where the kernel allows it.
    const QString montage = tmp.path() + U("/petit");
    ASSERT_TRUE(QDir().mkpath(montage));
    resultat = tmp.path() + U("/resultat.fdb");
    const QString script = U("mount -t tmpfs -o size=%1k tmpfs \"$1\" || exit 90; cp \"$2\" \"$1/base.fdb\" || exit 91; "
                             "\"$3\" --database \"$1/base.fdb\" --file \"$4\"; code=$?; cp \"$1/base.fdb\" \"$5\" || exit 92; "
                             "exit $code")
                               .arg(place / 1024);
    outil.start(U("unshare"), {U("-rm"), U("sh"), U("-c"), script, U("sh"), montage, base, U(VARNOKE_FICHES_TOOL), fichier,
                               resultat});
  } else {
    outil.start(U(VARNOKE_FICHES_TOOL),
                {U("--database"), base, U("--file"), fichier, U("--file-size-limit"), QString::number(place)});
  }
  ASSERT_TRUE(outil.waitForStarted(10000));
  ASSERT_TRUE(outil.waitForFinished(300000));
  const QString sortie = QString::fromUtf8(outil.readAllStandardOutput());
  const QString erreurs = QString::fromUtf8(outil.readAllStandardError());
  if (c.tmpfs && (outil.exitCode() == 90 || (outil.exitCode() == 1 && erreurs.contains(U("unshare")))))
    GTEST_SKIP() << "the kernel refuses an unprivileged mount namespace with a tmpfs (unshare -rm): "
                 << erreurs.toStdString();
  SCOPED_TRACE((sortie + erreurs).toStdString());
  ASSERT_EQ(outil.exitCode(), 0);
  QStringList journal = sortie.split(QLatin1Char('\n'));
  while (!journal.isEmpty() && journal.last().isEmpty()) journal.removeLast();
  ASSERT_FALSE(journal.isEmpty());
  EXPECT_EQ(journal.last(), U("END"));

  // The run stopped at the first pupil the disk refused, and says so at its
  // end (the engine's text on several lines) with the lines written and not
  // written.
  const int arret = int(journal.indexOf(QRegularExpression(U("^\\*+ Importation arrêtée sur une erreur : .*"))));
  ASSERT_GE(arret, 0);
  const int bilan = int(journal.indexOf(QRegularExpression(U("^Lignes enregistrées : .*"))));
  ASSERT_GT(bilan, arret);
  EXPECT_TRUE(journal.mid(arret, bilan - arret).join(U("\n")).contains(U(c.erreur)));
  const QRegularExpressionMatch m =
      QRegularExpression(U("^Lignes enregistrées : (\\d+) - Lignes non enregistrées : (\\d+)$")).match(journal.value(bilan));
  ASSERT_TRUE(m.hasMatch()) << journal.value(bilan).toStdString();
  const int ecrites = m.captured(1).toInt(), refusees = m.captured(2).toInt();
  EXPECT_GT(ecrites, 0);
  EXPECT_GT(refusees, 0);
  EXPECT_EQ(ecrites + refusees, lignes);
  EXPECT_EQ(journal.filter(U("Erreur individu : PLEIN")).size(), 1) << "one pupil refused, then the run stops";
  EXPECT_FALSE(journal.contains(U("Création des portes monnaies de restauration")));
  EXPECT_TRUE(journal.contains(U("******** Fin de l'importation *************")));
  EXPECT_EQ(int(journal.filter(QRegularExpression(U("^-Création de l'individu : PLEIN"))).size()), ecrites);

  // The pupils told written are in the base, each with his two wallets.
  ConnectionOptions o = TestDb::optionsFor(resultat);
  std::unique_ptr<Attachment> att = Attachment::attach(o);
  EXPECT_EQ(valeur(*att, U("select count(*) from INDIVIDU where NOM starting with 'PLEIN'")).toInt(), ecrites);
  EXPECT_EQ(valeur(*att, U(SansPorteMonnaies), {U("PLEIN")}).toInt(), 0);
  att->detach();
}

INSTANTIATE_TEST_SUITE_P(Cas, FichesDisquePleinTest,
                         ::testing::Values(CasDisque{"TmpfsFull", true, "No space left on device"},
                                           CasDisque{"FileSizeLimit", false, "File too large"}),
                         [](const auto& info) { return std::string(info.param.nom); });

// ================================================================== a killed workstation

// The rows a workstation was writing when it was killed: `nombre`
// individuals with their two wallets at the ids right past the generators,
// never drawn from them (platform/testing/poste_tue.h).
QString TuerEnPleineEcriture(const QString& base, int nombre) {
  return TuerPosteEnEcriture(base, U("set term ^;\n"
                                     "execute block as\n"
                                     "  declare i integer = 1; declare g integer; declare pm integer;\n"
                                     "begin\n"
                                     "  select gen_id(INDIVIDU, 0), gen_id(PORTE_MONNAIE, 0) from RDB$DATABASE into :g, :pm;\n"
                                     "  while (i <= %1) do begin\n"
                                     "    insert into INDIVIDU (ID, NOM, PRENOM, STATUT) values (:g + :i, 'TUE' || :i, 'X', 2);\n"
                                     "    insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE)\n"
                                     "      values (:pm + 2 * :i - 1, :g + :i, 1, 1, 2, 2024);\n"
                                     "    insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE)\n"
                                     "      values (:pm + 2 * :i, :g + :i, 1, 2, 2, 2024);\n"
                                     "    i = i + 1;\n"
                                     "  end\n"
                                     "end^\n"
                                     "set term ;^")
                                       .arg(nombre));
}

struct Import {
  qint64 pages = 0;  // fetched by the run
  QStringList log;
};

// The records import of `fichier` on `base`, on an attachment of its own;
// the pages it fetched.
Import importer(const QString& base, const QString& fichier) {
  std::unique_ptr<Attachment> att = Attachment::attach(TestDb::optionsFor(base));
  SqlConnection sql;
  sql.UseAttachment(att.get());
  TImportFiches imp(&sql);
  imp.CreerPorteMonnaies = nullptr;
  const qint64 avant = PagesLues(*att);
  imp.Importer(fichier, OptionsFiches{});
  Import r{PagesLues(*att) - avant, imp.Log};
  sql.Close();
  att->detach();
  return r;
}

// The pages one look past the generator fetches.
qint64 pagesSonde(const QString& base, const char* table) {
  std::unique_ptr<Attachment> att = Attachment::attach(TestDb::optionsFor(base));
  const qint64 g = valeur(*att, U("select gen_id(%1, 0) from RDB$DATABASE").arg(U(table))).toLongLong();
  const qint64 avant = PagesLues(*att);
  EXPECT_FALSE(valeur(*att, U("select first 1 1 from %1 where ID > ?").arg(U(table)), {g}).isValid()) << table;
  const qint64 pages = PagesLues(*att) - avant;
  att->detach();
  return pages;
}

TEST_F(FichesPannesTest, AKilledWorkstationsLeftoversCostTheNextImportNothingPerLine) {
  const int morts = 3000, lignes = 200;
  const QString fichier = fichierNouveaux(tmp.path() + U("/fiches.csv"), U("NOUVEAU"), lignes);
  const QString propre = TestDb::copyDatabase(TestDb::schoolPath(), tmp.path(), U("propre.fdb"));
  const QString tuee = TestDb::copyDatabase(TestDb::schoolPath(), tmp.path(), U("tuee.fdb"));
  qint64 individu0 = 0, porteMonnaie0 = 0;
  {
    std::unique_ptr<Attachment> att = Attachment::attach(TestDb::optionsFor(tuee));
    individu0 = valeur(*att, U("select gen_id(INDIVIDU, 0) from RDB$DATABASE")).toLongLong();
    porteMonnaie0 = valeur(*att, U("select gen_id(PORTE_MONNAIE, 0) from RDB$DATABASE")).toLongLong();
    att->detach();
  }
  ASSERT_EQ(TuerEnPleineEcriture(tuee, morts), QString());

  // What the killed workstation left: nothing visible, but a look past the
  // generator walks thousands of entries.
  const qint64 sondeIndividu = pagesSonde(tuee, "INDIVIDU");
  const qint64 sondePorteMonnaie = pagesSonde(tuee, "PORTE_MONNAIE");
  ASSERT_GT(sondeIndividu, morts / 2) << "the killed workstation left no entry past the generator";
  ASSERT_GT(sondePorteMonnaie, morts) << "the killed workstation left no entry past the generator";

  const Import avecMorts = importer(tuee, fichier);
  const Import sansMorts = importer(propre, fichier);
  SCOPED_TRACE(avecMorts.log.join(U("\n")).toStdString());
  const qint64 enPlus = avecMorts.pages - sansMorts.pages;
  std::printf("pages per line: %.1f without the killed workstation's entries, %.1f with them (%lld and %lld entries "
              "walked by one look past the generators)\n",
              double(sansMorts.pages) / lignes, double(avecMorts.pages) / lignes, static_cast<long long>(sondeIndividu),
              static_cast<long long>(sondePorteMonnaie));
  // The entries are walked at most once per table and run, never once per line.
  EXPECT_LT(enPlus, 2 * (sondeIndividu + sondePorteMonnaie))
      << avecMorts.pages << " pages against " << sansMorts.pages << " on the clean copy";

  // The ids: the generators' next values, the dead ones taken again.
  std::unique_ptr<Attachment> att = Attachment::attach(TestDb::optionsFor(tuee));
  EXPECT_EQ(valeur(*att, U("select count(*) from INDIVIDU where NOM starting with 'NOUVEAU'")).toInt(), lignes);
  EXPECT_EQ(valeur(*att, U("select count(*) from INDIVIDU where NOM starting with 'TUE'")).toInt(), 0);
  EXPECT_EQ(valeur(*att, U("select min(ID) from INDIVIDU where NOM starting with 'NOUVEAU'")).toLongLong(), individu0 + 1);
  EXPECT_EQ(valeur(*att, U("select max(ID) from INDIVIDU where NOM starting with 'NOUVEAU'")).toLongLong(), individu0 + lignes);
  EXPECT_EQ(valeur(*att, U("select gen_id(INDIVIDU, 0) from RDB$DATABASE")).toLongLong(), individu0 + lignes);
  EXPECT_EQ(valeur(*att, U(SansPorteMonnaies), {U("NOUVEAU")}).toInt(), 0);
  EXPECT_EQ(valeur(*att, U("select count(distinct ID) from PORTE_MONNAIE where ID > ?"), {porteMonnaie0}).toInt(), 2 * lignes);
  EXPECT_EQ(valeur(*att, U("select gen_id(PORTE_MONNAIE, 0) from RDB$DATABASE")).toLongLong(), porteMonnaie0 + 2 * lignes);
  att->detach();
}

}  // namespace
