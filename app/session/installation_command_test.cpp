/*
 * Runs the installation option against a scripted console and a file in a temporary folder, then
 * reads the file back with the production reader. Answers are taken from a queue in the order of
 * the prompts, while prompts, output and errors are collected for checking. The tests cover what
 * is written, what a later run keeps, and that refusals change nothing. The last one leaves the
 * command aside and checks the drawing of constants directly.
 */
#include "app/session/installation_command.h"
#include "app/session/installation_settings.h"
#include "app/session/maintenance_test_support.h"
#include "app/session/password_hash.h"
#include "app/session/zyl_password.h"
#include "platform/testing/test_support.h"
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <deque>
#include <unistd.h>

namespace {

class ReglagesCommandeTest : public ::testing::Test {
protected:
  ConsoleReglages console(bool root = true) {
    ConsoleReglages c;
    c.estRoot = [root] { return root; };
    c.lireSecret = [this](const QString& invite) -> std::optional<QString> {
      invites << invite;
      // An exhausted queue stands for the end of input, so giving too few answers tests that path.
      if (reponses.empty()) return std::nullopt;
      QString r = reponses.front();
      reponses.pop_front();
      return r;
    };
    c.ecrire = [this](const QString& t) { sortie += t + "\n"; };
    c.erreur = [this](const QString& t) { erreurs += t + "\n"; };
    c.chemin = chemin;
    return c;
  }
  // The reader expects a given owner; the test's own user wrote the file, so its id is passed
  // instead of root's.
  std::optional<ReglagesInstallation> relire() { return LireFichierInstallation(chemin, geteuid()); }
  QByteArray contenu() {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir tmp;
  // Initialised from `tmp`, which must therefore stay declared above it. The subfolders do not
  // exist yet, so the command has to create them.
  QString chemin = tmp.filePath("etc/VarnokeCS/installation.ini");
  std::deque<QString> reponses;
  QStringList invites;
  QString sortie, erreurs;
};

}  // namespace

TEST_F(ReglagesCommandeTest, RecognisesItsOption) {
  EXPECT_TRUE(EstOptionReglagesInstallation({"VarnokeCSv2", "--reglages-installation"}));
  EXPECT_FALSE(EstOptionReglagesInstallation({"VarnokeCSv2", "debug"}));
}

TEST_F(ReglagesCommandeTest, RefusesToRunAsAnOrdinaryUser) {
  // Valid answers are queued so that only the root check can be the cause of the refusal.
  reponses = {"code-admin", "code-admin", "", "", "", ""};
  EXPECT_EQ(ExecuterReglagesInstallation({"--reglages-installation"}, console(false)), 1);
  EXPECT_EQ(erreurs, U("Cette option doit être lancée par root (sudo).\n"));
  EXPECT_TRUE(invites.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(chemin));
}

TEST_F(ReglagesCommandeTest, WritesHashesNeverTheCodesAndDrawsConstants) {
  // Three pairs in prompt order: administrator code, permanent password, account access code.
  reponses = {"Admin-7-Lycee", "Admin-7-Lycee", "Perm!anent", "Perm!anent", "Comptes-9", "Comptes-9"};
  ASSERT_EQ(ExecuterReglagesInstallation({"--reglages-installation"}, console()), 0) << erreurs.toStdString();
  EXPECT_EQ(invites.size(), 6);
  EXPECT_FALSE(contenu().contains("Comptes-9"));
  const QByteArray texte = contenu();
  EXPECT_FALSE(texte.contains("Admin-7-Lycee"));
  EXPECT_FALSE(texte.contains("ADMIN-7-LYCEE"));
  EXPECT_FALSE(texte.contains("Perm!anent"));
  // Mode 0644. Qt also reports the rights of the current user, here the owner, which is why the
  // User flags appear.
  EXPECT_EQ(QFile::permissions(chemin),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser |
                QFileDevice::ReadGroup | QFileDevice::ReadOther);

  const auto lus = relire();
  ASSERT_TRUE(lus.has_value());
  // The code is kept upper-cased (a-z), as the prompt compares it.
  EXPECT_TRUE(PasswordHash::Verify(lus->CodeAdministrateur, "ADMIN-7-LYCEE"));
  EXPECT_TRUE(PasswordHash::Verify(lus->CodeAccesComptes, "COMPTES-9"));
  // The mixed-case spelling fails against the stored hash: callers must raise the letters before
  // verifying.
  EXPECT_FALSE(PasswordHash::Verify(lus->CodeAdministrateur, "Admin-7-Lycee"));
  EXPECT_TRUE(PasswordHash::Verify(lus->PassPermanent, "Perm!anent"));
  ASSERT_TRUE(lus->Constantes.has_value());
  EXPECT_TRUE(lus->Constantes->Valides());

  // The drawn constants are printed for the support's tool, exactly as stored.
  ASSERT_TRUE(sortie.contains("[Maintenance]"));
  QTemporaryDir autre;
  QFile imprime(autre.filePath("support.ini"));
  ASSERT_TRUE(imprime.open(QIODevice::WriteOnly));
  // Cuts off the confirmation and heading printed before the section, leaving just what an
  // administrator would copy for support.
  imprime.write(sortie.mid(sortie.indexOf("[Maintenance]")).toUtf8());
  imprime.close();
  const auto support = LireFichierConstantes(imprime.fileName());
  ASSERT_TRUE(support.has_value());
  // Exact equality, doubles included, which holds only if the printed text keeps their full
  // precision.
  EXPECT_EQ(*support, *lus->Constantes);
}

TEST_F(ReglagesCommandeTest, ConstantsRoundTripAndAreKeptByTheNextRun) {
  QTemporaryDir autre;
  const QString source = autre.filePath("constantes.ini");
  {
    ReglagesInstallation r;
    r.Constantes = constantesEssai();
    // A complete installation file serves as the source, showing that the constants can be read
    // from one.
    EcrireFichierInstallation(source, r);
  }
  reponses = {"code-admin", "code-admin", "", "", "", ""};
  ASSERT_EQ(ExecuterReglagesInstallation({"--reglages-installation", "--constantes", source}, console()), 0)
      << erreurs.toStdString();
  ASSERT_TRUE(relire().has_value());
  EXPECT_EQ(relire()->Constantes, constantesEssai());
  EXPECT_TRUE(relire()->PassPermanent.isEmpty()) << "an empty answer sets no permanent pass";
  EXPECT_FALSE(sortie.contains("[Maintenance]")) << "constants given are not printed";

  // A new code later keeps the constants the support already has, and the
  // override of validated receipts the administrator set in the file.
  {
    // Plays the administrator editing the file by hand: the command itself has no question for
    // this setting.
    ReglagesInstallation r = *relire();
    r.EncaissementMajToujoursOk = true;
    EcrireFichierInstallation(chemin, r);
  }
  // No --constantes this time, so the constants can only come from the existing file.
  reponses = {"autre-code", "autre-code", "", "", "", ""};
  ASSERT_EQ(ExecuterReglagesInstallation({"--reglages-installation"}, console()), 0);
  EXPECT_EQ(relire()->Constantes, constantesEssai());
  EXPECT_TRUE(relire()->EncaissementMajToujoursOk);
  EXPECT_TRUE(PasswordHash::Verify(relire()->CodeAdministrateur, "AUTRE-CODE"));
}

TEST_F(ReglagesCommandeTest, RefusalsLeaveTheFileAsItWas) {
  reponses = {"code-admin", "code-admin", "", "", "", ""};
  ASSERT_EQ(ExecuterReglagesInstallation({"--reglages-installation"}, console()), 0);
  // The reference copy is taken after a successful run, so each refusal below meets a valid file
  // it could damage.
  const QByteArray avant = contenu();

  struct Cas {
    QStringList arguments;
    std::deque<QString> reponses;
    const char* message;
  };
  QTemporaryDir autre;
  const QString invalide = autre.filePath("invalide.ini");
  QFile f(invalide);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[Maintenance]\nPoidsAnnee=0\n");
  f.close();
  // "Sept-7c" has 7 characters, one below the minimum. The case with "p" and "q" passes the first
  // pair and fails on the second, showing that an accepted code alone writes nothing. The single
  // answer "a" makes input end at the confirmation.
  const Cas cas[] = {
      {{"--reglages-installation"}, {"a", "b"}, "Les deux saisies diffèrent : rien n'a été modifié."},
      {{"--reglages-installation"}, {"", ""}, "Le code administrateur ne peut être vide : rien n'a été modifié."},
      {{"--reglages-installation"}, {"Sept-7c", "Sept-7c"},
       "Le code administrateur doit compter au moins 8 caractères : rien n'a été modifié."},
      {{"--reglages-installation"}, {"codeadmin", "codeadmin", "p", "q"}, "Les deux saisies diffèrent : rien n'a été modifié."},
      {{"--reglages-installation"}, {"a"}, ""},
      {{"--reglages-installation", "--constantes"}, {}, "--constantes attend le chemin d'un fichier."},
      {{"--reglages-installation", "--constantes", invalide}, {}, "Constantes refusées : section [Maintenance] incomplète dans "},
  };
  for (const Cas& c : cas) {
    erreurs.clear();
    reponses = c.reponses;
    EXPECT_EQ(ExecuterReglagesInstallation(c.arguments, console()), 1) << c.message;
    // Only the beginning is compared, because the refusal of a constants file goes on with its
    // path. The empty expected text accepts any message.
    EXPECT_TRUE(erreurs.startsWith(U(c.message))) << erreurs.toStdString();
    EXPECT_EQ(contenu(), avant);
  }
}

// However the constants fall, no challenge code the program draws with them
// has a pass that can be known without them: the pass changes with the
// factor, and it is never "0". (The option itself draws them so: see
// WritesHashesNeverTheCodesAndDrawsConstants.)
TEST_F(ReglagesCommandeTest, DrawnConstantsNeverGiveAGuessablePass) {
  for (int tirage = 0; tirage < 200; ++tirage) {
    ReglagesInstallation r;
    r.Constantes = TirerConstantesMaintenance();
    ASSERT_TRUE(r.Constantes->Valides());
    ReglagesInstallation autreFacteur = r;
    // Adding 2 keeps the factor odd, like every drawn one, so the two settings differ in nothing
    // but its value.
    autreFacteur.Constantes->Facteur += 2;
    // Steps of 1,529,881 seconds, or 17 days 16 h 58 min 1 s, carry 100 instants over about 4.8
    // years. Each draw shifts them by 7 more seconds, so 200 draws check 20,000 different
    // instants.
    for (int i = 0; i < 100; ++i) {
      // Instants spread over several years, at every hour and second.
      const DateTime t = DateTime::fromDateTime(2026, 1, 1, 0, 0).addSecs(qint64(i) * 1529881 + tirage * 7);
      // The password classes read the injected settings, so these must be in place before the code
      // is drawn and its password computed.
      InjecterReglagesInstallation(r);
      const int code = TZylPassword::CodeDefi(t);
      ASSERT_GT(code, 0);
      const QString pass = TZylPassword::Calculer(code);
      EXPECT_FALSE(TZylPassword::Verifier(QStringLiteral("0"), code)) << "code " << code << ", Seuil " << r.Constantes->Seuil;
      InjecterReglagesInstallation(autreFacteur);
      // The same code under the other factor must give another password; an equal one would mean
      // the factor played no part in it.
      EXPECT_NE(TZylPassword::Calculer(code), pass) << "code " << code << ", Seuil " << r.Constantes->Seuil;
    }
  }
  // This fixture has no TearDown, so the injected settings are removed here.
  InjecterReglagesInstallation(std::nullopt);
}
