/*
 * Checks that an installation file written by EcrireFichierInstallation reads back the same, and
 * that unfit files or constants are refused. The fixture writes a valid file in a temporary folder
 * before each test; the tests then read it as it is, or after changing its mode, the expected
 * owner or the constants. The reads expect the current user's id as owner, or the next id for a
 * refusal, so no root rights are needed.
 */
#include "app/session/installation_settings.h"
#include "app/session/password_hash.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

ConstantesMaintenance constantes() {
  ConstantesMaintenance c;
  c.PoidsAnnee = 977;
  c.PoidsMois = 40111;
  c.PoidsJour = 1303;
  c.PoidsHeure = 61;
  c.PoidsMinute = 3;
  c.PoidsSeconde = 1;
  c.Seuil = 6;
  // Above INT_MAX (2147483647) but within quint32, so a signed 32-bit conversion on the way would
  // show.
  c.Facteur = 4000000007u;
  c.FacteurR = 0.1;  // a double that needs all its digits to come back
  c.DiviseurAnnee = 3.25;
  c.FacteurJour = 1e-3;
  c.Facteur1 = 123.456;
  c.Facteur2 = 7;
  return c;
}

class InstallationFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    dossier = tmp.filePath("VarnokeCS");
    // mkpath leaves the mode to the umask; the chmod after it makes sure the folder passes the
    // check on group and other write bits.
    ASSERT_TRUE(QDir().mkpath(dossier));
    ::chmod(QFile::encodeName(dossier).constData(), 0755);
    chemin = dossier + "/installation.ini";
    reglages.CodeAdministrateur = PasswordHash::Hash("CODE-ADMIN");
    reglages.PassPermanent = PasswordHash::Hash("permanent");
    reglages.Constantes = constantes();
    reglages.EncaissementMajToujoursOk = true;
    EcrireFichierInstallation(chemin, reglages);
  }
  int mode(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // Drops the file type bits, leaving the permissions to compare with 0644.
    return st.st_mode & 07777;
  }
  QTemporaryDir tmp;
  QString dossier, chemin;
  ReglagesInstallation reglages;
};

}  // namespace

TEST_F(InstallationFileTest, RoundTripsHashesAndConstants) {
  EXPECT_EQ(mode(chemin), 0644);
  QString raison;
  const auto lus = LireFichierInstallation(chemin, ::getuid(), &raison);
  ASSERT_TRUE(lus) << raison.toStdString();
  EXPECT_EQ(lus->CodeAdministrateur, reglages.CodeAdministrateur);
  EXPECT_EQ(lus->PassPermanent, reglages.PassPermanent);
  ASSERT_TRUE(lus->Constantes);
  EXPECT_TRUE(*lus->Constantes == constantes());
  EXPECT_TRUE(lus->EncaissementMajToujoursOk);
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray texte = f.readAll();
  EXPECT_FALSE(texte.contains("CODE-ADMIN"));
  // The key permanentPass contains the same word, so the newline limits the search to a plain text
  // value at the end of a line.
  EXPECT_FALSE(texte.contains("permanent\n"));
  EXPECT_TRUE(texte.contains("[Options]\nencaissement_maj_toujours_ok=1")) << "the key an administrator writes";
}

// autreProprietaire changes the uid the read expects and not the file's real owner, as giving a
// file away takes privileges.
struct Refus {
  const char* nom;
  int modeDossier, modeFichier;
  bool autreProprietaire;
};

class InstallationFileRefusedTest : public InstallationFileTest, public ::testing::WithParamInterface<Refus> {};

TEST_P(InstallationFileRefusedTest, IsIgnoredWithItsReason) {
  const Refus& r = GetParam();
  ::chmod(QFile::encodeName(chemin).constData(), static_cast<mode_t>(r.modeFichier));
  ::chmod(QFile::encodeName(dossier).constData(), static_cast<mode_t>(r.modeDossier));
  QString raison;
  EXPECT_FALSE(LireFichierInstallation(chemin, r.autreProprietaire ? ::getuid() + 1 : ::getuid(), &raison));
  EXPECT_FALSE(raison.isEmpty());
  ::chmod(QFile::encodeName(dossier).constData(), 0755);
}

INSTANTIATE_TEST_SUITE_P(Cases, InstallationFileRefusedTest,
                         ::testing::Values(Refus{"FileWritableByOthers", 0755, 0646, false},
                                           Refus{"FileWritableByGroup", 0755, 0664, false},
                                           Refus{"FolderWritableByOthers", 0777, 0644, false},
                                           Refus{"AnotherOwner", 0755, 0644, true}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(InstallationFileTest, MissingOrInvalidConstantsLeaveTheSchemeOff) {
  QString raison;
  // The folder passes its check, so it is the missing file that ends the read.
  EXPECT_FALSE(LireFichierInstallation(dossier + "/absent.ini", ::getuid(), &raison));
  ReglagesInstallation mauvais = reglages;
  // A zero divisor fails Valides; the file still reads, with the administrator hash and without
  // constants.
  mauvais.Constantes->DiviseurAnnee = 0;
  EcrireFichierInstallation(chemin, mauvais);
  const auto lus = LireFichierInstallation(chemin, ::getuid(), &raison);
  ASSERT_TRUE(lus);
  EXPECT_FALSE(lus->Constantes);
  EXPECT_EQ(lus->CodeAdministrateur, reglages.CodeAdministrateur);
  ReglagesInstallation sans = reglages;
  // The writer then leaves out the Maintenance section, which the reader takes as no constants and
  // not as a failure.
  sans.Constantes.reset();
  EcrireFichierInstallation(chemin, sans);
  EXPECT_FALSE(LireFichierInstallation(chemin, ::getuid())->Constantes);
}
