#include "exchange/export_resa.h"
#include "foundation/common/text_files.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/win1252.h"
#include "platform/testing/school_ogil_export.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

namespace OE = Ecole::OgilExport;

class ExportResaTest : public EcoleConnecteeTest {
protected:
  void SetUp() override {
    EcoleConnecteeTest::SetUp();
    OE::Ajouter(*db);
    ASSERT_TRUE(dossier.isValid());
    // Anne's flat-rate wallet of the current quarter, and her reservation
    // for today on it; a comment holding ';'.
    exec(U("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE) values (860000, ?, 1, 1, 2, 2024)"),
         {OE::Anne});
    exec(U("update INDIVIDU set MESSAGES = 'allergie; sans porc;' where ID = ?"), {OE::Anne});
  }
  void reserverAujourdhui() {
    exec(U("insert into PASSAGE (ID, JOUR, HEURE, SERVICE, INDIVIDU, REFUS, IDREPAS, PORTE_MONNAIE, DATE_REPAS_RESA) "
           "values (860200, current_date - 2, current_timestamp, 4, ?, 0, 2, 860000, current_date)"),
         {OE::Anne});
  }
  TExportResaManager executer() {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    TExportResaManager m(nullptr, QString(), dossier.path());
    m.DataSet = &ds;
    m.Executer();
    return m;
  }
  QString fichier(const QString& nom) {
    QFile f(dossier.filePath(nom));
    return f.open(QIODevice::ReadOnly) ? Win1252::decode(f.readAll()) : QString();
  }
  QTemporaryDir dossier;
};

const char* const LigneAnne = "860000;860000;OGILA Anne;860000;OGIL SECONDE;860000;OGIL FORFAIT;1;1;allergie sans porc;\r\n";

// Today's reservation and, listed in the configuration (case ignored), her
// regime: two lines, the comment without its ';'. The default
// configuration is made and exports only the reservations.
TEST_F(ExportResaTest, ReservationAndListedRegimeGiveTwoLines) {
  reserverAujourdhui();
  TExportResaManager m = executer();
  EXPECT_EQ(m.Erreur, QString());
  EXPECT_EQ(fichier(U("CONFIG_REGIME_TO_ADD.txt")), U("NomRegime1\r\nNomRegime2\r\nNomRegime3\r\n"));
  EXPECT_EQ(fichier(U("RESA_EXPORT.txt")), U(LigneAnne));

  EcrireLignesFichier(dossier.filePath(U("CONFIG_REGIME_TO_ADD.txt")), {U("ogil forfait")});
  m = executer();
  EXPECT_EQ(m.Erreur, QString());
  EXPECT_EQ(fichier(U("RESA_EXPORT.txt")), U(LigneAnne) + U(LigneAnne));
}

// A comment typed on several lines in the individual's file stays on his
// one line: the reader takes a line per individual, ten fields each.
TEST_F(ExportResaTest, ACommentOnSeveralLinesKeepsOneLinePerIndividual) {
  exec(U("update INDIVIDU set MESSAGES = ? where ID = ?"), {U("allergie;\r\nsans porc\npas de poisson\r"), OE::Anne});
  reserverAujourdhui();
  TExportResaManager m = executer();
  EXPECT_EQ(m.Erreur, QString());
  const QString texte = fichier(U("RESA_EXPORT.txt"));
  const QStringList lignes = texte.split(U("\r\n"));
  ASSERT_EQ(lignes.size(), 2) << texte.toStdString();
  EXPECT_EQ(lignes.at(1), QString());
  EXPECT_EQ(lignes.at(0).count(QLatin1Char(';')), 10);
  EXPECT_FALSE(lignes.at(0).contains(QLatin1Char('\n')) || lignes.at(0).contains(QLatin1Char('\r')));
  EXPECT_TRUE(lignes.at(0).endsWith(U(";allergie sans porc pas de poisson;"))) << lignes.at(0).toStdString();
}

// A line whose name, division or regime holds the separator or a line break
// would reach the reader cut wrong: it is left out and the individual named.
TEST_F(ExportResaTest, ALineTheReaderWouldCutWrongIsLeftOutNamingTheIndividual) {
  reserverAujourdhui();
  struct Cas {
    const char* sql;
    const char* refus;  // "" when the line is written
  };
  for (const Cas& c : {Cas{"update INDIVIDU set NOM = 'OGILA' where ID = 860000", ""},
                       Cas{"update INDIVIDU set NOM = 'OGIL;A' where ID = 860000",
                           "OGIL;A Anne (n° 860000) : nom « OGIL;A Anne » contenant « ; », le séparateur du fichier"},
                       Cas{"update DIVISION set DESIGNATION = 'OGIL' || ascii_char(10) || 'SECONDE' where ID = 860000",
                           "OGILA Anne (n° 860000) : division contenant un retour à la ligne"},
                       Cas{"update REGIME set DESIGNATION = 'FORFAIT;DP' where ID = 860000",
                           "OGILA Anne (n° 860000) : régime « FORFAIT;DP » contenant « ; », le séparateur du fichier"}}) {
    exec(U("update INDIVIDU set NOM = 'OGILA' where ID = 860000"));
    exec(U("update DIVISION set DESIGNATION = 'OGIL SECONDE' where ID = 860000"));
    exec(U("update REGIME set DESIGNATION = 'OGIL FORFAIT' where ID = 860000"));
    exec(U(c.sql));
    TExportResaManager m = executer();
    EXPECT_EQ(m.Erreur, QString()) << c.sql;
    if (*c.refus) {
      EXPECT_EQ(m.Refus, QStringList{U(c.refus)}) << c.sql;
      EXPECT_EQ(fichier(U("RESA_EXPORT.txt")), QString()) << c.sql;
    } else {
      EXPECT_EQ(m.Refus, QStringList()) << c.sql;
      EXPECT_EQ(fichier(U("RESA_EXPORT.txt")), U(LigneAnne)) << c.sql;
    }
  }
}

// Nothing for today: the information, no file; an empty configuration keeps
// the three default designations.
TEST_F(ExportResaTest, NothingFoundAndEmptyConfiguration) {
  EcrireFichierOctets(dossier.filePath(U("CONFIG_REGIME_TO_ADD.txt")), QByteArray());
  TExportResaManager m = executer();
  EXPECT_EQ(m.Erreur, QString());
  EXPECT_EQ(m.Information, U("Aucune réservation trouvé."));
  EXPECT_EQ(m.RegimesAAjouter, QStringList({U("NomRegime1"), U("NomRegime2"), U("NomRegime3")}));
  EXPECT_FALSE(QFile::exists(dossier.filePath(U("RESA_EXPORT.txt"))));
}

// A previous file that cannot be deleted stops the run before the query
// (no dataset is given: a query would add its own error).
TEST_F(ExportResaTest, UndeletablePreviousFileStopsBeforeTheQuery) {
  ASSERT_TRUE(QDir(dossier.path()).mkpath(U("RESA_EXPORT.txt/bloque")));
  TExportResaManager m(nullptr, QString(), dossier.path());
  m.Executer();
  EXPECT_EQ(m.Erreur, U("Le fichier d'exportation précéedent n'a pas pu être supprimer automatiquement. Exportation "
                        "annuler. Veuillez supprimer le fichier d'export RESA_EXPORT.txt dans le répertoire ") +
                          m.Dossier);
  EXPECT_TRUE(m.Dossier.endsWith(QDir::separator()));
  EXPECT_FALSE(QFile::exists(dossier.filePath(U("CONFIG_REGIME_TO_ADD.txt"))));
}

}  // namespace
