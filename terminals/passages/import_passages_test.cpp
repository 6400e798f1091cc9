// The catch-up import on the school's copy, through the real decision and
// balances engines: the file formats, the badge forms, the prestation
// search, the duplicates, the report, the archive and the device fetches.
// Rows added here take ids 14500 to 14599.
#include "terminals/passages/import_passages.h"
#include "access/decision_test_support.h"
#include "finance/calcul_soldes.h"
#include "foundation/common/constants.h"
#include "foundation/common/date_routines.h"
#include "foundation/common/montant_saisi.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/recording_user_interaction.h"
#include "terminals/adb_synchro.h"
#include "terminals/adb_test_support.h"
#include "terminals/badge.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

Money M(const char* t) { return Money::fromString(QString::fromLatin1(t)); }

// Thursday 20 March 2025, the school's second quarter.
const DateTime Jeudi20 = DateTime::fromDateTime(2025, 3, 20, 10, 0);
const QString DossierTests = QStringLiteral(VARNOKE_IMPORT_TESTDATA);

QByteArray lireFichier(const QString& chemin) {
  QFile f(chemin);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void ecrire(const QString& chemin, const QByteArray& contenu) {
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << chemin.toStdString();
  f.write(contenu);
}

// ------------------------------------------------------------ formats

struct CasLigne {
  int mode;
  const char* ligne;
  int modulo;
  const char* badge;
  int individu;
  DateTime moment;
  const char* montant;
  bool force;
  int service;
};

TEST(terminals_import_Lignes, EachFormatReadsItsFields) {
  const CasLigne cas[] = {
      {Secours, "12:05 14/03 1004", 0, "1004", 0, DateTime::fromDateTime(2025, 3, 14, 12, 5), "0", false, 0},
      {Secours, "12:05 14/03 5-USERID", 0, "", 5, DateTime::fromDateTime(2025, 3, 14, 12, 5), "0", false, 0},
      {Secours, "12:05 14/03 1004-serv=4", 0, "1004", 0, DateTime::fromDateTime(2025, 3, 14, 12, 5), "0", false, 4},
      {Secours, "12:05 14/03 5-USERID-serv=3", 0, "", 5, DateTime::fromDateTime(2025, 3, 14, 12, 5), "0", false, 3},
      {Secours, "18:40 14/03 1004-serv=7", 0, "1004", 0, DateTime::fromDateTime(2025, 3, 14, 18, 40), "0", false, 1},
      {Secours, "  12:05 14/03 PROX0A12  ", 0, "PROX0A12", 0, DateTime::fromDateTime(2025, 3, 14, 12, 5), "0", false, 0},
      {Handkey, "\"7\",\"1\",\"A\",\"2024-03-14 12:05:00\",\"x\",\"y\",\"z\",\"u\",\"v\",\"1234\"", 0, "000000012340", 0,
       DateTime::fromDateTime(2024, 3, 14, 12, 5), "0", false, 0},
      {Handkey, "7,1,A,2024-03-14 12:05:09,x,y,z,u,v,1234,w", 3, "000000012344", 0,
       DateTime::fromDateTime(2024, 3, 14, 12, 5, 9), "0", false, 0},
      {PDA_ANDROID, "Déjeuner;1004;14/03/2025 12:05:30;1,50;1", 0, "000000010040", 0,
       DateTime::fromDateTime(2025, 3, 14, 12, 5, 30), "1.50", true, 0},
      {ExportFromVRKv2, "\"Déjeuner\";\"1004\";\"14/03/2025 12:05:30\";\"-2.5\";\"0\"", 2, "000000010044", 0,
       DateTime::fromDateTime(2025, 3, 14, 12, 5, 30), "-2.50", false, 0},
      {PDA_ANDROID, ";1004;14/03/2025 12:05:30", 0, "000000010040", 0, DateTime::fromDateTime(2025, 3, 14, 12, 5, 30),
       "0", false, 0},
  };
  for (const CasLigne& c : cas) {
    SCOPED_TRACE(c.ligne);
    const TLigneImport l = TImportPassages::LireLigne(c.mode, QString::fromUtf8(c.ligne), Jeudi20, c.modulo);
    EXPECT_EQ(l.Badge, QString::fromUtf8(c.badge));
    EXPECT_EQ(l.Individu, c.individu);
    EXPECT_EQ(l.Moment, c.moment) << l.Moment.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")).toStdString();
    EXPECT_EQ(l.Montant, M(c.montant));
    EXPECT_EQ(l.Force, c.force);
    EXPECT_EQ(l.ChangementService, c.service);
  }
  for (const auto& [mode, ligne] : std::initializer_list<std::pair<int, const char*>>{
           {Secours, "12:05"}, {Secours, "12h05 14/03 1004"}, {Secours, "12:05 31/02 1004"},
           {Handkey, "1,2,3"}, {PDA_ANDROID, "x;1004"}, {PDA_ANDROID, "x;1004;14-03-2025 12:05:00"},
           // An amount that is not one is the line's error, not a passage at 0 (the tariff's).
           {PDA_ANDROID, "x;1004;14/03/2025 12:05:00;1,5O"}, {ExportFromVRKv2, "x;1004;14/03/2025 12:05:00;2,50 EUR"}}) {
    SCOPED_TRACE(ligne);
    EXPECT_THROW(TImportPassages::LireLigne(mode, QString::fromUtf8(ligne), Jeudi20), std::exception);
  }
}

// A third decimal is read once, at the cent as the passage will hold it.
TEST(terminals_import_Lignes, AnAmountIsReadAtTheCent) {
  const TLigneImport l =
      TImportPassages::LireLigne(PDA_ANDROID, QStringLiteral("Déjeuner;1004;14/03/2025 12:05:30;1,255;0"), Jeudi20);
  EXPECT_EQ(l.Montant, MontantSaisi(QStringLiteral("1,255")));
  EXPECT_EQ(l.Montant, ArrondiMontant(l.Montant));
}

// A backup reader's "dd/mm" is this year's, or last year's when that day
// would come after today: December imported in January.
TEST(terminals_import_Lignes, BackupReaderDayTakesTheYearBeforeToday) {
  const struct {
    DateTime aujourdhui;
    const char* jour;
    DateTime attendu;
  } cas[] = {
      {Jeudi20, "14/03", DateTime::fromDateTime(2025, 3, 14, 12, 5)},
      {Jeudi20, "20/03", DateTime::fromDateTime(2025, 3, 20, 12, 5)},
      {DateTime::fromDateTime(2025, 1, 10, 9, 0), "20/12", DateTime::fromDateTime(2024, 12, 20, 12, 5)},
      {DateTime::fromDateTime(2025, 1, 10, 9, 0), "10/01", DateTime::fromDateTime(2025, 1, 10, 12, 5)},
      {DateTime::fromDateTime(2025, 1, 10, 9, 0), "11/01", DateTime::fromDateTime(2024, 1, 11, 12, 5)},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.jour);
    EXPECT_EQ(TImportPassages::DateSecours(QString::fromLatin1(c.jour), QStringLiteral("12:05"), c.aujourdhui),
              c.attendu);
  }
}

TEST(terminals_import_Lignes, FileServiceFromItsDesignation) {
  const std::pair<const char*, int> cas[] = {{"PHOTOCOPIE", 7}, {"CAFETERIA", 5}, {"PRESSING", 5},
                                             {"Service unique", 1}, {"Inconnu du tout", 1}, {"", 1},
                                             {"Déjeuner;1004;14/03/2025 12:05:30", 1}};
  for (const auto& [designation, service] : cas)
    EXPECT_EQ(TImportPassages::ServiceDeDesignation(QString::fromUtf8(designation)), service) << designation;
}

// The check digit of each MODULO: the form a short number must take to be
// accepted by the badge check.
TEST(terminals_import_Lignes, NumberFormCarriesTheModuloCheckDigit) {
  const struct {
    qint32 numero;
    int modulo;
    const char* texte;
  } cas[] = {{1234, 0, "000000012340"}, {1234, 1, "000000012340"}, {1234, 3, "000000012344"},
             {1234, 4, "000000012344"}, {1234, 2, "000000012346"}, {1004, 2, "000000010044"}};
  for (const auto& c : cas) {
    const QString t = tBadge::NumeroVersTexteControle(c.numero, c.modulo);
    EXPECT_EQ(t, QString::fromLatin1(c.texte)) << c.numero << " modulo " << c.modulo;
    tBadge b;
    b.Texte = t;
    if (c.modulo == 3 || c.modulo == 4) {
      EXPECT_TRUE(b.ModuloIBMValide());
    }
    if (c.modulo == 2) {
      EXPECT_TRUE(b.ModuloZylValide());
    }
  }
  EXPECT_EQ(tBadge::NumeroVersTexte(1234), QStringLiteral("000000012340"));
}

// ------------------------------------------------------------ runs on the school

class ImportPassagesTest : public DecisionTest {
protected:
  void SetUp() override {
    DecisionTest::SetUp();
    tValidBadge::LibererGlobal();
    ancien = QDir::currentPath();
    QDir::setCurrent(courant.path());
    exec(U(RepasPayes));
    dernier = compte(U("select coalesce(max(ID), 0) from PASSAGE"));
    contexte.CalculSoldes = &calcul;
    contexte.DataSet = &q;
    contexte.DataSetAux = &aux;
    contexte.DossierInstallation = programme.path();
    contexte.Maintenant = [this] { return maintenant; };
    contexte.ChoisirPrestation = [this](int service, DateTime moment, const QList<QPair<int, QString>>& liste) {
      choix.append({service, moment, liste});
      return choixDonne;
    };
  }
  void TearDown() override {
    QDir::setCurrent(ancien);
    tValidBadge::LibererGlobal();
    DecisionTest::TearDown();
  }
  QString fichier(const QByteArray& contenu, const QString& nom = QStringLiteral("styl01.dat")) {
    const QString chemin = source.filePath(nom);
    ecrire(chemin, contenu);
    return chemin;
  }
  TImportPassages& importer(int mode, const QString& chemin) {
    imp = std::make_unique<TImportPassages>(contexte, mode);
    imp->Importer(chemin);
    return *imp;
  }
  int compte(const QString& sql, const QVariantList& v = {}) { return scalar(sql, v).toInt(); }
  // The passages written since the test began.
  int importes() { return compte(U("select count(*) from PASSAGE where ID > ?"), {dernier}); }
  // The report, time stamps and the temporary folders masked.
  QString rapportMasque() const {
    QString t = imp->Rapport.join(QLatin1Char('\n'));
    t.replace(source.path(), U("<source>"));
    t.replace(programme.path(), U("<programme>"));
    t.replace(courant.path(), U("<courant>"));
    t.replace(QRegularExpression(U("\\d\\d\\.\\d\\d\\.\\d\\d \\d\\d\\.\\d\\d(\\.\\d\\d)?(_\\d+)?")), U("<maintenant>"));
    return t + QLatin1Char('\n');
  }
  void comparerGolden(const char* nom) {
    const QString chemin = DossierTests + U("/") + U(nom);
    const QString obtenu = rapportMasque();
    if (qEnvironmentVariableIsSet("VARNOKE_UPDATE_GOLDEN")) ecrire(chemin, obtenu.toUtf8());
    EXPECT_EQ(obtenu, QString::fromUtf8(lireFichier(chemin))) << nom;
  }

  struct Choix {
    int service;
    DateTime moment;
    QList<QPair<int, QString>> liste;
  };
  RecordingUserInteraction ui;
  TCalculSoldes calcul;
  TContexteImport contexte;
  DateTime maintenant = Jeudi20;
  int choixDonne = 0;
  int dernier = 0;
  QList<Choix> choix;
  QTemporaryDir source, programme, courant;
  QString ancien;
  std::unique_ptr<TImportPassages> imp;
};

// A backup reader's file: a recorded passage, one 30 s later (a duplicate),
// one 40 s later (the second lunch of the day: refused by the quota, so
// recorded forced), a badge nobody has, a line by individual id, a blank
// line and an unreadable one.
TEST_F(ImportPassagesTest, BackupReaderRunReportsAndRecords) {
  const QString chemin = fichier(
      "Lecteur 1\r\nService unique\r\n"
      "12:05 14/03 1004\r\n"
      "\r\n"
      "12:05 14/03 1004\r\n"
      "12:20 17/03 3-USERID\r\n"
      "12:30 14/03 000000099990\r\n"
      "12h40 14/03 1004\r\n");
  TImportPassages& r = importer(Secours, chemin);
  comparerGolden("import_secours.txt");
  // DUPONT Nathan's lunch by his short badge, then DUPONT Chloé by her id.
  EXPECT_EQ(compte(U("select count(*) from PASSAGE where INDIVIDU = 4 and JOUR = '2025-03-14' and TYPE_PASSAGE = 2"
                     " and FORCED = 0 and BADGE = 1004 and MESSAGES = 'Déjeuner - Passage lecteur secours'")),
            1);
  EXPECT_EQ(compte(U("select count(*) from PASSAGE where INDIVIDU = 3 and JOUR = '2025-03-17' and TYPE_PASSAGE = 2")),
            1);
  // The unknown badge is refused: the run says some lines were not recorded.
  EXPECT_TRUE(r.Refus);
  EXPECT_TRUE(r.Erreurs.join(U("\n")).contains(U("12h40 14/03 1004"))) << r.Erreurs.join(U("\n")).toStdString();
  // Kept under the install folder, the log appended, the source deleted.
  EXPECT_EQ(QFileInfo(r.Archive).fileName(), U("ImportPassages.Secours.20.03.25 10.00.00.txt"));
  EXPECT_TRUE(QFile::exists(r.Archive));
  EXPECT_FALSE(QFile::exists(chemin));
  const QByteArray log = lireFichier(programme.filePath(U("Import.Passages/LogImport.txt")));
  EXPECT_TRUE(log.contains("Importation terminée.")) << log.constData();
  EXPECT_EQ(ui.texts(), (QStringList{U("Importation terminée"),
                                     U("Certains passages ont provoqué des erreurs et n'ont pas été enregistrés, "
                                       "veuillez consulter la fin du compte-rendu d'importation.")}));
}

// Lines that never reach the engine (a date that cannot be read, a badge
// text that is no badge) are not recorded either: the run says so as for a
// refusal, never "Importation terminée" alone.
TEST_F(ImportPassagesTest, UnreadableLinesAreSaidLikeRefusals) {
  const QString chemin = fichier(
      "Lecteur 1\r\nService unique\r\n"
      "12:20 31/02 1004\r\n"
      "12:05 14/03 99999999\r\n");
  TImportPassages& r = importer(Secours, chemin);
  EXPECT_FALSE(r.Refus) << "no line reached the engine";
  EXPECT_EQ(r.Erreurs.size(), 3) << r.Erreurs.join(U("\n")).toStdString();
  EXPECT_EQ(compte(U("select count(*) from PASSAGE where TYPE_PASSAGE = 2")), 0);
  EXPECT_EQ(ui.texts(), (QStringList{U("Importation terminée"),
                                     U("Certains passages ont provoqué des erreurs et n'ont pas été enregistrés, "
                                       "veuillez consulter la fin du compte-rendu d'importation.")}));
}

// The edge cases of the duplicate window and the quota, line by line.
TEST_F(ImportPassagesTest, DuplicateWindowAndForcedQuota) {
  const struct {
    const char* ligne;
    const char* rapport;  // the report's last passage line starts so
    int forced;           // -1: nothing written
  } cas[] = {
      {"x;1004;14/03/2025 12:05:00", "-Badge 1004 -DUPONT Nathan  - 14/03/2025 12:05:00 - Déjeuner - Passage importé", 0},
      {"x;1004;14/03/2025 12:05:30", "-Passage déjà enregistré - badge=1004 - 14/03/2025 12:05:30", -1},
      {"x;1004;14/03/2025 12:04:30", "-Passage déjà enregistré - badge=1004 - 14/03/2025 12:04:30", -1},
      {"x;1004;14/03/2025 12:05:40", "-Badge 1004 -DUPONT Nathan  - 14/03/2025 12:05:40 - Déjeuner - Passage importé", 1},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.ligne);
    const int avant = importes();
    TImportPassages& r = importer(ExportFromVRKv2, fichier(QByteArray(c.ligne) + "\n", U("passages.txt")));
    const QString rapport = r.Rapport.join(U("\n"));
    EXPECT_TRUE(rapport.contains(U(c.rapport))) << rapport.toStdString();
    EXPECT_EQ(importes(), avant + (c.forced < 0 ? 0 : 1));
    if (c.forced >= 0) {
      EXPECT_EQ(compte(U("select FORCED from PASSAGE where ID = (select max(ID) from PASSAGE)")), c.forced);
    }
  }
  comparerGolden("import_export.txt");
  // The forced one keeps the quota's refusal code.
  EXPECT_NE(compte(U("select REFUS from PASSAGE where ID = (select max(ID) from PASSAGE)")), 0);
}

// A passage at 23:59:50 and one recorded at 00:00:10 the next day are 20 s
// apart: the same passage.
TEST_F(ImportPassagesTest, DuplicateAcrossMidnight) {
  exec(U("insert into PASSAGE (ID, JOUR, HEURE, BADGE, SERVICE, PRESTATION, INDIVIDU, REFUS, TYPE_PASSAGE, FORCED)"
         " values (14500, '2025-03-15', '1899-12-30 00:00:10', 1004, 1, 1, 4, 0, 0, 0)"));
  TImportPassages imp(contexte, ExportFromVRKv2);
  const struct {
    DateTime moment;
    bool doublon;
  } cas[] = {{DateTime::fromDateTime(2025, 3, 14, 23, 59, 50), true},
             {DateTime::fromDateTime(2025, 3, 15, 0, 0, 40), true},
             {DateTime::fromDateTime(2025, 3, 14, 23, 59, 30), false},
             {DateTime::fromDateTime(2025, 3, 15, 0, 0, 50), false},
             {DateTime::fromDateTime(2025, 3, 16, 0, 0, 10), false}};
  for (const auto& c : cas) {
    EXPECT_EQ(imp.EstDoublon(0, 1004, 1, c.moment), c.doublon) << c.moment.toString(U("dd/MM hh:mm:ss")).toStdString();
    EXPECT_EQ(imp.EstDoublon(4, 0, 1, c.moment), c.doublon);
  }
  EXPECT_FALSE(imp.EstDoublon(0, 1004, 2, DateTime::fromDateTime(2025, 3, 14, 23, 59, 50)));
}

// Imported twice, a file records nothing the second time.
TEST_F(ImportPassagesTest, SameFileTwiceIsAllDuplicates) {
  const QByteArray contenu =
      "Lecteur\nService unique\n12:05 14/03 1004\n12:10 14/03 3-USERID\n12:15 14/03 1001\n";
  importer(Secours, fichier(contenu));
  const int premiers = importes();
  EXPECT_EQ(premiers, 3);
  TImportPassages& r = importer(Secours, fichier(contenu));
  EXPECT_EQ(importes(), premiers);
  EXPECT_EQ(r.Rapport.filter(U("-Passage déjà enregistré - badge=")).size(), 2) << r.Rapport.join(U("\n")).toStdString();
  EXPECT_EQ(r.Rapport.filter(U("-Passage déjà enregistré - individu=3 - 14/03/2025 12:10:00")).size(), 1);
}

// With MODULO 3 a short badge number read from a file takes the IBM check
// digit and is accepted.
TEST_F(ImportPassagesTest, ModuloCheckDigitOfFileNumbers) {
  exec(U("update PARAM_BADGES set MODULO = 3"));
  exec(U("update INDIVIDU set BADGE = 1234 where ID = 4"));
  TImportPassages& r = importer(PDA_ANDROID, fichier("x;1234;14/03/2025 12:05:00\n", U("poche.out")));
  EXPECT_TRUE(r.Erreurs.isEmpty()) << r.Erreurs.join(U("\n")).toStdString();
  EXPECT_EQ(compte(U("select count(*) from PASSAGE where INDIVIDU = 4 and BADGE = 1234 and TYPE_PASSAGE = 3"
                     " and MESSAGES = 'Déjeuner - Passage lecteur PDA'")),
            1);
  // Mode 3 keeps its copy in its own folder.
  EXPECT_TRUE(QFile::exists(programme.filePath(U("VarnokeCSv2Pocket/VarnokeCSv2Pocket.Importé.le.20.03.25 10.00.00.out"))));
}

// The short number of an individual's BADGE takes the 12-character form;
// a forced line is forced whatever the engine says; the amount is kept.
TEST_F(ImportPassagesTest, ShortBadgeForcedLineAndAmount) {
  importer(PDA_ANDROID, fichier("x;1004;14/03/2025 12:05:00;1,50;1\n", U("poche.out")));
  EXPECT_EQ(compte(U("select count(*) from PASSAGE where INDIVIDU = 4 and MONTANT = 1.50 and TYPE_PASSAGE = 3"
                     " and MESSAGES = 'Déjeuner - Passage forcer lecteur PDA'")),
            1);
  TImportPassages imp(contexte, Secours);
  EXPECT_EQ(imp.CompleterBadge(U("1004")), U("000000010040"));
  EXPECT_EQ(imp.CompleterBadge(U("9999")), U("9999"));   // nobody's badge
  EXPECT_EQ(imp.CompleterBadge(U("100400")), U("100400"));  // not short
}

// Another workstation holds DUPONT Nathan's lock for the whole import: his
// line waits the decision's tries, is listed with the engine's message, and
// the next line is recorded.
TEST_F(ImportPassagesTest, LockHeldElsewhereIsOneLineOfTheReport) {
  exec(U("update or insert into PASSAGE_VERROU (INDIVIDU, MOMENT) values (4, current_timestamp) matching (INDIVIDU)"));
  std::unique_ptr<Attachment> seconde = attachAgain();
  {
    Transaction tenu(*seconde);
    executeSql(tenu, U("update PASSAGE_VERROU set MOMENT = current_timestamp where INDIVIDU = 4"));
    TImportPassages& r =
        importer(ExportFromVRKv2, fichier("x;1004;14/03/2025 12:05:00\nx;1001;14/03/2025 12:06:00\n", U("p.txt")));
    const QString erreurs = r.Erreurs.join(U("\n"));
    EXPECT_TRUE(erreurs.contains(TAllowAcces::TexteAutrePoste)) << erreurs.toStdString();
    EXPECT_TRUE(erreurs.contains(U("Ligne : x;1004;14/03/2025 12:05:00")));
    EXPECT_EQ(importes(), 1);
    EXPECT_EQ(compte(U("select count(*) from PASSAGE where ID > ? and INDIVIDU = 1"), {dernier}), 1);
    tenu.rollback();
  }
  seconde->detach();
}

// Badge model 6, the pocket readers': "PROX" dropped, a CRIC reading turned
// into its number plus 90 on 12 digits, a "999" reading kept as PROX.
TEST_F(ImportPassagesTest, PocketReaderBadgeModel) {
  exec(U("update PARAM_BADGES set MODELE_BADGE = 6"));
  TImportPassages imp(contexte, PDA_ANDROID);
  imp.ChargerReglagesBadges();
  const std::pair<const char*, const char*> cas[] = {
      {"12346000FF", "000000002640"},      // hexadecimal 000FF: 255, "2550", + 90
      {"PROX12346000FF", "000000002640"},
      {"12345999AB", "PROX12345999AB"},
      {"1004", "000000000144"},            // read as a PROX reading: "005" + "4", + 90
  };
  for (const auto& [lu, attendu] : cas) EXPECT_EQ(imp.ConvertirBadge(U(lu)), U(attendu)) << lu;
}

// Two backup readers' files, then a third, imported within the same second:
// each keeps an archive of its own holding every one of its lines (the
// refused ones too), and each source is deleted only once its archive holds
// it. The log keeps the three reports.
TEST_F(ImportPassagesTest, FilesImportedWithinOneSecondKeepEachItsArchive) {
  const QByteArray contenus[] = {
      "Lecteur 1\nService unique\n12:05 14/03 1004\n12h40 14/03 1004\n12:30 14/03 000000099990\n",
      "Lecteur 2\nService unique\n12:10 14/03 3-USERID\n",
      "Lecteur 3\nService unique\n12:15 14/03 1001\n"};
  QStringList archives;
  for (const QByteArray& contenu : contenus) {
    const QString chemin = fichier(contenu);
    TImportPassages& r = importer(Secours, chemin);
    ASSERT_FALSE(r.Archive.isEmpty()) << r.Rapport.join(U("\n")).toStdString();
    EXPECT_FALSE(QFile::exists(chemin));
    archives << r.Archive;
  }
  EXPECT_EQ(QFileInfo(archives[0]).fileName(), U("ImportPassages.Secours.20.03.25 10.00.00.txt"));
  EXPECT_EQ(QFileInfo(archives[1]).fileName(), U("ImportPassages.Secours.20.03.25 10.00.00_2.txt"));
  EXPECT_EQ(QFileInfo(archives[2]).fileName(), U("ImportPassages.Secours.20.03.25 10.00.00_3.txt"));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lireFichier(archives[i]), contenus[i]) << archives[i].toStdString();
  EXPECT_EQ(QDir(QFileInfo(archives[0]).path()).entryList({U("ImportPassages.*")}, QDir::Files).size(), 3);
  const QByteArray log = lireFichier(QFileInfo(archives[0]).dir().filePath(U("LogImport.txt")));
  EXPECT_EQ(log.count("Importation terminée."), 3) << log.constData();
}

// Without a folder given, the archives and the log go with the school's
// data, into the install folder, not beside the program.
TEST_F(ImportPassagesTest, ArchivesAndLogGoToTheInstallFolder) {
  QTemporaryDir reglages, installation;
  ecrire(reglages.filePath(U("VarnokeCSv2.ini")), "[General]\r\n");
  TVarnokeCSv2Ini* avant = GlobalIni();
  TVarnokeCSv2Ini ini(nullptr, reglages.path(), true);
  ini.NoSave = true;
  ini.SetInstallPath(installation.path());
  SetGlobalIni(&ini);
  contexte.DossierInstallation.clear();
  const QString chemin = fichier("Lecteur\nService unique\n12:05 14/03 1004\n");
  TImportPassages& r = importer(Secours, chemin);
  SetGlobalIni(avant);
  EXPECT_EQ(r.Archive, installation.filePath(U("Import.Passages/ImportPassages.Secours.20.03.25 10.00.00.txt")));
  EXPECT_TRUE(lireFichier(installation.filePath(U("Import.Passages/LogImport.txt"))).contains("Importation terminée."));
}

// An archive name that some file holds is never written over: the run
// takes the next one.
TEST_F(ImportPassagesTest, AnArchiveOfTheSameSecondIsNotReplaced) {
  QDir().mkpath(programme.filePath(U("Import.Passages")));
  const QString ancien = programme.filePath(U("Import.Passages/ImportPassages.Secours.20.03.25 10.00.00.txt"));
  ecrire(ancien, "ANCIEN");
  const QString chemin = fichier("Lecteur\nService unique\n12:05 14/03 1004\n");
  TImportPassages& r = importer(Secours, chemin);
  EXPECT_EQ(lireFichier(ancien), QByteArray("ANCIEN"));
  EXPECT_EQ(QFileInfo(r.Archive).fileName(), U("ImportPassages.Secours.20.03.25 10.00.00_2.txt"));
  EXPECT_EQ(lireFichier(r.Archive), QByteArray("Lecteur\nService unique\n12:05 14/03 1004\n"));
}

// An archive folder that cannot be written: the imported file stays and the
// report says so.
TEST_F(ImportPassagesTest, UnwritableArchiveKeepsTheSource) {
  ecrire(programme.filePath(U("Import.Passages")), "un fichier, pas un dossier");
  const QString chemin = fichier("Lecteur\nService unique\n12:05 14/03 1004\n");
  TImportPassages& r = importer(Secours, chemin);
  EXPECT_TRUE(QFile::exists(chemin));
  EXPECT_TRUE(r.Archive.isEmpty());
  EXPECT_EQ(r.Rapport.last(), U("Le fichier importé n'a pas pu être sauvegardé : il n'est pas supprimé"));
  EXPECT_EQ(importes(), 1);
}

// "-serv=4" makes this line and the following ones reservations.
TEST_F(ImportPassagesTest, ServiceFourSuffixMakesReservations) {
  semer({"update SERVICE set ACTIF = 1 where ID = 4", "update REPAS set RESA_POSSIBLE = 1 where ID = 2"});
  TImportPassages& r =
      importer(Secours, fichier("Lecteur\nService unique\n10:05 14/03 1004-serv=4\n10:10 14/03 1001\n"));
  EXPECT_EQ(r.Service, 4);
  EXPECT_EQ(compte(U("select count(*) from PASSAGE where SERVICE = 4 and INDIVIDU in (1, 4) and TYPE_PASSAGE = 2")),
            2) << r.Rapport.join(U("\n")).toStdString() << r.Erreurs.join(U("\n")).toStdString();
  EXPECT_EQ(r.Rapport.filter(U(" - Réservation pour le : ")).size(), 2);
}

// The file's service is line 2's; ticked, the user confirms or changes it.
TEST_F(ImportPassagesTest, FileServiceConfirmedByTheUser) {
  QList<QPair<int, QString>> demandes;
  contexte.ConfirmerService = [&](int service, const QString& message) -> std::optional<int> {
    demandes.append({service, message});
    return 1;
  };
  TImportPassages& r = importer(Secours, fichier("Lecteur\nPHOTOCOPIE\n12:05 14/03 1004\n"));
  ASSERT_EQ(demandes.size(), 1);
  EXPECT_EQ(demandes[0].first, 7);
  EXPECT_EQ(demandes[0].second,
            U("Si le service est ") + scalar(U("select DESIGNATION from SERVICE where ID = 7")).toString() +
                U(" ,validez, \r sinon veuillez sélectionner un autre service et valider."));
  EXPECT_EQ(r.Service, 1);
  EXPECT_TRUE(r.Rapport.contains(U("Service : ") + scalar(U("select DESIGNATION from SERVICE where ID = 1")).toString()));
  EXPECT_EQ(importes(), 1);
}

// The hand reader's run and its report; an older database gets its kind.
TEST_F(ImportPassagesTest, HandReaderRun) {
  exec(U("delete from TYPE_PASSAGE where ID = 4"));
  TImportPassages& r = importer(
      Handkey, fichier("Handkey\nService unique\n"
                       "1,1,A,\"2025-03-14 12:05:00\",x,y,z,u,v,\"1004\"\n"
                       "1,1,A,\"2025-03-14 12:07:00\",x,y,z,u,v,\"1001\"\n",
                       U("handkey.txt")));
  comparerGolden("import_handkey.txt");
  EXPECT_EQ(compte(U("select count(*) from PASSAGE where TYPE_PASSAGE = 4 and MESSAGES = 'Déjeuner - Passage lecteur "
                     "handkey'")),
            2);
  EXPECT_EQ(QFileInfo(r.Archive).fileName(), U("ImportPassages.Handkey.20.03.25 10.00.00.txt"));
  EXPECT_EQ(scalar(U("select DESIGNATION from TYPE_PASSAGE where ID = 4")).toString(), U("Handkey"));
}

// The prestation of a line: service 4's morning-to-afternoon slots narrowed
// by the reservation readers, the week day and the time, the chooser.
TEST_F(ImportPassagesTest, PrestationSearch) {
  TImportPassages imp(contexte, Secours);
  QString nom;
  // Friday 12:05: the lunch only.
  EXPECT_EQ(imp.ChercherPrestation(1, DateTime::fromDateTime(2025, 3, 14, 12, 5), nom), 1);
  EXPECT_EQ(nom, U("Déjeuner"));
  EXPECT_TRUE(choix.isEmpty());
  // Service 4: the one restaurant slot within 09:50-16:05.
  EXPECT_EQ(imp.PrestationsReservation(), (QList<QPair<int, QString>>{{1, U("Déjeuner")}}));
  // A second slot: both, until a reservation reader names one.
  semer({"insert into PRESTATION (ID, DESIGNATION, SERVICE, NB_PLACE, NB_RESERVATION) values (14500, 'Self 2', 1, 0, 0)",
         "insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI, VENDREDI,"
         " SAMEDI, DIMANCHE) values (14500, 1, 14500, 1, 14500, 1, 1, 1, 1, 1, 0, 0)",
         "insert into HEURE_ACCES (ID, ACCES, HEURE_DEBUT, HEURE_FIN) values (14500, 14500, '1899-12-30 12:00:00',"
         " '1899-12-30 13:00:00')"});
  EXPECT_EQ(imp.PrestationsReservation().size(), 2);
  exec(U("insert into LECTEUR (ID, DESIGNATION, SERVICE, ENTREE, PRESTATION) values (14500, 'Borne résa', 4, 1, 14500)"));
  EXPECT_EQ(imp.PrestationsReservation(), (QList<QPair<int, QString>>{{14500, U("Self 2")}}));
  // Friday 12:30: two open; the chooser gets the line's moment and the
  // service's prestations.
  choixDonne = 14500;
  const DateTime midi = DateTime::fromDateTime(2025, 3, 14, 12, 30);
  EXPECT_EQ(imp.ChercherPrestation(1, midi, nom), 14500);
  EXPECT_EQ(nom, U("Self 2"));
  ASSERT_EQ(choix.size(), 1);
  EXPECT_EQ(choix[0].moment, midi);
  EXPECT_EQ(choix[0].service, 1);
  EXPECT_EQ(choix[0].liste.size(), compte(U("select count(*) from PRESTATION where SERVICE = 1")));
  // Saturday 12:30: the second is closed, the lunch alone.
  EXPECT_EQ(imp.ChercherPrestation(1, DateTime::fromDateTime(2025, 3, 15, 12, 30), nom), 1);
  // 15:00: none open; a chooser closed without choice gives none.
  choixDonne = 0;
  EXPECT_EQ(imp.ChercherPrestation(1, DateTime::fromDateTime(2025, 3, 14, 15, 0), nom), 0);
  EXPECT_EQ(choix.size(), 2);
}

// ------------------------------------------------------------ device fetches

TEST_F(ImportPassagesTest, AndroidStatesOtherThanOneStopBeforeReading) {
  const std::pair<const char*, const char*> cas[] = {
      {"List of devices attached\n", "Erreur : Aucune tablette connectée"},
      {"List of devices attached\nR58M\toffline\n", "Erreur : La tablette est \"offline\""},
      {"List of devices attached\nR58M\tdevice\nR59N\tdevice\n", "Erreur : Plusieurs tablettes sont connectées"}};
  for (const auto& [devices, message] : cas) {
    SCOPED_TRACE(message);
    FakeAdb adb;
    adb.Devices(devices);
    adb.PullDonne("x;1004;14/03/2025 12:05:00\n");
    ui.shown.clear();
    TImportPassages& r = importer(PDA_ANDROID, QString());
    EXPECT_EQ(ui.texts(), QStringList{U(message)});
    EXPECT_TRUE(r.Rapport.filter(U("Service :")).isEmpty());
    EXPECT_EQ(adb.Appels(), (QStringList{U("[devices]"), U("[kill-server]")}));
    EXPECT_EQ(importes(), 0);
  }
}

TEST_F(ImportPassagesTest, AndroidFetchPullsCopiesAndMoves) {
  FakeAdb adb;
  adb.Devices("List of devices attached\nR58M\tdevice\n");
  adb.PullDonne("x;1004;14/03/2025 12:05:00\n");
  QStringList attentes;
  contexte.Attente = [&](const QString& t) { attentes << t; };
  TImportPassages& r = importer(PDA_ANDROID, QString());
  const QString h = U("2025.03.20_10H00m00s");
  EXPECT_EQ(adb.Appels(), (QStringList{U("[devices]"), U("[pull][/sdcard/VRKPocket/vrk_out.txt][VarnokeCSv2Pocket.out]"),
                                        U("[shell][mkdir][/sdcard/VRKPocket/save]"),
                                        U("[shell][mv][/sdcard/VRKPocket/vrk_out.txt][/sdcard/VRKPocket/save/vrk_out.") +
                                            h + U(".txt]"),
                                        U("[kill-server]")}));
  EXPECT_EQ(attentes, (QStringList{U("Chargement des données depuis la tablette en cours ..."), QString()}));
  EXPECT_TRUE(QFile::exists(programme.filePath(U("VarnokeCSv2Pocket_Out/VarnokeCSv2Pocket.") + h + U(".out"))));
  EXPECT_TRUE(r.Rapport.contains(U("La tablette est connectée")));
  EXPECT_EQ(importes(), 1);
  comparerGolden("import_android.txt");
  // The fetched file is archived, then removed from the current folder.
  EXPECT_FALSE(QFile::exists(courant.filePath(U("VarnokeCSv2Pocket.out"))));
}

TEST_F(ImportPassagesTest, AndroidPullThatBringsNothing) {
  FakeAdb adb;
  adb.Devices("List of devices attached\nR58M\tdevice\n");
  TImportPassages& r = importer(PDA_ANDROID, QString());
  EXPECT_EQ(ui.texts(), QStringList{U("Aucun fichier n'a été importé")});
  EXPECT_EQ(adb.Appels().last(), U("[kill-server]"));
  EXPECT_EQ(adb.Appels().size(), 3);
  EXPECT_TRUE(r.Rapport.filter(U("Service :")).isEmpty());
}

TEST_F(ImportPassagesTest, AndroidWithoutTheTool) {
  FakeAdb adb(false);
  importer(PDA_ANDROID, QString());
  EXPECT_EQ(ui.texts(), QStringList{U("le programme \"adb\" n'existe pas dans le dossier de l'apllication")});
}

// A fake cecopy on the PATH: "dev:<path>" is that path under a folder.
class FakeCecopy {
public:
  explicit FakeCecopy(int code = 0) : ancienPath_(qgetenv("PATH")) {
    const QString bin = dir_.filePath(U("bin"));
    QDir().mkpath(bin);
    QDir().mkpath(dir_.filePath(U("dev/Program Files/VarnokeCSv2Pocket")));
    ecrire(bin + U("/cecopy"),
           QByteArray("#!/bin/sh\n"
                      "for a in \"$@\"; do printf '[%s]' \"$a\" >> \"") + QFile::encodeName(dir_.filePath(U("journal"))) +
               "\"; done\nprintf '\\n' >> \"" + QFile::encodeName(dir_.filePath(U("journal"))) + "\"\n" +
               "[ " + QByteArray::number(code) + " -ne 0 ] && exit " + QByteArray::number(code) + "\n" +
               "dev() { printf '%s' \"" + QFile::encodeName(dir_.filePath(U("dev"))) +
               "/$(printf '%s' \"${1#dev:}\" | tr '\\\\\\\\' '/')\"; }\n"
               "case \"$1\" in dev:*) cp \"$(dev \"$1\")\" \"$2\";; *) cp \"$1\" \"$(dev \"$2\")\";; esac\n");
    QFile(bin + U("/cecopy")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", QFile::encodeName(bin) + ":" + ancienPath_);
  }
  ~FakeCecopy() { qputenv("PATH", ancienPath_); }
  QString Appareil() const { return dir_.filePath(U("dev/Program Files/VarnokeCSv2Pocket/VarnokeCSv2Pocket.out")); }
  QStringList Appels() const {
    return QString::fromUtf8(lireFichier(dir_.filePath(U("journal")))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

private:
  QTemporaryDir dir_;
  QByteArray ancienPath_;
};

TEST_F(ImportPassagesTest, PdaFetchThenEmptied) {
  FakeCecopy cecopy;
  ecrire(cecopy.Appareil(), "x;1004;14/03/2025 12:05:00\n");
  contexte.TypeTablette = 0;
  importer(PDA_ANDROID, QString());
  EXPECT_EQ(cecopy.Appels(),
            (QStringList{U("[dev:\\Program Files\\VarnokeCSv2Pocket\\VarnokeCSv2Pocket.out][VarnokeCSv2Pocket.out]"),
                         U("[empty][dev:\\Program Files\\VarnokeCSv2Pocket\\VarnokeCSv2Pocket.out]")}));
  EXPECT_EQ(importes(), 1);
  EXPECT_TRUE(lireFichier(cecopy.Appareil()).isEmpty());
}

TEST_F(ImportPassagesTest, PdaCopyThatFails) {
  FakeCecopy cecopy(2);
  contexte.TypeTablette = 0;
  TImportPassages& r = importer(PDA_ANDROID, QString());
  EXPECT_EQ(ui.texts(), QStringList{U("Impossible de récupérer le fichier depuis le PDA")});
  EXPECT_EQ(cecopy.Appels().size(), 1);
  EXPECT_TRUE(r.Rapport.filter(U("Service :")).isEmpty());
}

}  // namespace
