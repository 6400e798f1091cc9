#include "platform/base/dossier_prive.h"
#include "platform/testing/autre_compte.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <sys/stat.h>

namespace {

mode_t modeDe(const QString& chemin) {
  struct stat st {};
  return ::lstat(QFile::encodeName(chemin).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// What is found under the name before the program asks for it.
enum class Avant { Rien, DossierAutreCompte, LienAutreCompte, DossierOuvert0777, DossierOuvert0770, DossierLu0755,
                   Fichier, DossierPrive0700 };

struct CasDossier {
  const char* nom;
  Avant avant;
  bool utilise;  // the name itself is used (else a fresh private folder)
};

class DossierPriveTest : public ::testing::TestWithParam<CasDossier> {
protected:
  void SetUp() override {
    // Like /tmp: anyone may create names there, only the owner removes them.
    ASSERT_EQ(::chmod(QFile::encodeName(partage.path()).constData(), 01777), 0);
    // Notes of the program's own start (its lock folder) are not this case's.
    SetJournalDossiersPrives([](const QString&) {});
    SetJournalDossiersPrives([this](const QString& note) { notes << note; });
  }
  void TearDown() override { SetJournalDossiersPrives(nullptr); }

  QTemporaryDir partage;
  QStringList notes;
};

}  // namespace

TEST_P(DossierPriveTest, OnlyAFolderOfTheUserClosedToOthersIsUsed) {
  const CasDossier& c = GetParam();
  const QString chemin = partage.filePath(QStringLiteral("varnoke-essai"));
  // The victim's own files elsewhere, where a link would send the lock data.
  const QString cible = partage.filePath(QStringLiteral("fichiers-de-la-victime"));
  ASSERT_TRUE(QDir().mkdir(cible));
  switch (c.avant) {
    case Avant::Rien: break;
    case Avant::DossierAutreCompte: ASSERT_TRUE(autre_compte::CreerDossier(chemin, 0700)); break;
    case Avant::LienAutreCompte: ASSERT_TRUE(autre_compte::CreerLien(cible, chemin)); break;
    case Avant::Fichier: {
      QFile f(chemin);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      break;
    }
    default: {
      const mode_t mode = c.avant == Avant::DossierOuvert0777   ? 0777
                          : c.avant == Avant::DossierOuvert0770 ? 0770
                          : c.avant == Avant::DossierLu0755     ? 0755
                                                                : 0700;
      ASSERT_TRUE(QDir().mkdir(chemin));
      ASSERT_EQ(::chmod(QFile::encodeName(chemin).constData(), mode), 0);
    }
  }
  const mode_t modeCible = modeDe(cible);

  const QString dossier = DossierPrive(chemin);
  ASSERT_FALSE(dossier.isEmpty());
  EXPECT_EQ(DefautDossierPrive(dossier), QString()) << dossier.toStdString();
  EXPECT_EQ(modeDe(dossier), 0700u);
  EXPECT_FALSE(QFileInfo(dossier).isSymLink());
  if (c.utilise) {
    EXPECT_EQ(dossier, chemin);
    EXPECT_TRUE(notes.isEmpty()) << notes.join('\n').toStdString();
  } else {
    EXPECT_NE(dossier, chemin);
    EXPECT_FALSE(dossier.startsWith(cible));
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].startsWith(U("Dossier %1 refusé (").arg(chemin))) << notes[0].toStdString();
    EXPECT_TRUE(notes[0].endsWith(U(" : le dossier privé %1 le remplace.").arg(dossier))) << notes[0].toStdString();
    // Asked again in the same run: the same private folder.
    EXPECT_EQ(DossierPrive(chemin), dossier);
    EXPECT_EQ(notes.size(), 1);
  }
  // Nothing reached through a link was changed.
  EXPECT_EQ(modeDe(cible), modeCible);
  EXPECT_TRUE(QDir(cible).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cas, DossierPriveTest,
    ::testing::Values(CasDossier{"Absent", Avant::Rien, true}, CasDossier{"Private", Avant::DossierPrive0700, true},
                      // Readable by others but changed by nobody else: its contents are the user's own.
                      CasDossier{"ReadableByOthers", Avant::DossierLu0755, true},
                      CasDossier{"OwnedByAnotherAccount", Avant::DossierAutreCompte, false},
                      CasDossier{"SymbolicLink", Avant::LienAutreCompte, false},
                      CasDossier{"WritableByAll", Avant::DossierOuvert0777, false},
                      CasDossier{"WritableByTheGroup", Avant::DossierOuvert0770, false},
                      CasDossier{"AFile", Avant::Fichier, false}),
    [](const auto& info) { return std::string(info.param.nom); });

// The runtime folder the session gives is used only when it qualifies too.
TEST(DossierExecutionTest, TheRuntimeFolderOfAnotherAccountIsNotUsed) {
  QTemporaryDir partage;
  ASSERT_EQ(::chmod(QFile::encodeName(partage.path()).constData(), 01777), 0);
  const QByteArray ancienXdg = qgetenv("XDG_RUNTIME_DIR");
  const QByteArray ancienTmp = qgetenv("TMPDIR");
  const QString xdg = partage.filePath(QStringLiteral("run"));
  ASSERT_TRUE(autre_compte::CreerDossier(xdg, 0700));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(xdg));
  qputenv("TMPDIR", QFile::encodeName(partage.path()));
  const QString dossier = DossierExecutionUtilisateur();
  EXPECT_EQ(dossier, partage.filePath(QStringLiteral("varnoke-%1").arg(::getuid())));
  EXPECT_EQ(DefautDossierPrive(dossier), QString());
  // One of the user's own is.
  const QString propre = partage.filePath(QStringLiteral("run-propre"));
  ASSERT_TRUE(QDir().mkdir(propre));
  ASSERT_EQ(::chmod(QFile::encodeName(propre).constData(), 0700), 0);
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(propre));
  EXPECT_EQ(DossierExecutionUtilisateur(), propre);
  ancienXdg.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", ancienXdg);
  ancienTmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", ancienTmp);
}
