/*
 * Checks how a restored database is named for a connection, first through the free function with a
 * table of servers and files, then through the interface, which takes the server from the global
 * settings. The second part swaps the published settings between calls on one window.
 */
#include "admin/restauration.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/testing/test_support.h"
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct BaseCase {
  const char* serveur;
  const char* fichier;
  const char* attendu;
};

class BaseRestaureeTest : public ::testing::TestWithParam<BaseCase> {};

TEST_P(BaseRestaureeTest, ServerPrefixOnlyWhenOneIsConfigured) {
  const BaseCase& c = GetParam();
  EXPECT_EQ(BaseRestauree(U(c.serveur), U(c.fichier)), U(c.attendu));
}

// Three blanks are trimmed to nothing and give the file alone, like an empty server. A Windows
// path keeps the colon of its drive, so the result then holds two colons.
INSTANTIATE_TEST_SUITE_P(
    Cases, BaseRestaureeTest,
    ::testing::Values(BaseCase{"", "/var/lib/varnoke/Restauration/Restaure.gdb",
                               "/var/lib/varnoke/Restauration/Restaure.gdb"},
                      BaseCase{"   ", "C:\\VarnokeCS\\Restauration\\Restaure.gdb",
                               "C:\\VarnokeCS\\Restauration\\Restaure.gdb"},
                      BaseCase{"srv-cantine", "/srv/firebird/Restauration/Restaure.gdb",
                               "srv-cantine:/srv/firebird/Restauration/Restaure.gdb"},
                      BaseCase{"192.168.1.20", "D:\\Bases\\Restauration\\Restaure.gdb",
                               "192.168.1.20:D:\\Bases\\Restauration\\Restaure.gdb"},
                      BaseCase{"localhost", "/tmp/Restaure.gdb", "localhost:/tmp/Restaure.gdb"}));

// A window that never shows: the interface's own report is under test.
class FenetreMuette : public IRestauration {
public:
  int ShowModal() override { return 0; }
};

class RestaurationInterfaceTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Stops here when there is no temporary folder, as every later step writes under it.
    ASSERT_TRUE(tmp.isValid());
    qputenv("VARNOKE_HOME", QFile::encodeName(tmp.path() + U("/home")));
    // An empty settings file is enough: the test sets BaseServer itself.
    QFile f(tmp.path() + U("/") + TVarnokeCSv2Ini::IniFileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ini = std::make_unique<TVarnokeCSv2Ini>(nullptr, tmp.path(), true);
  }
  void TearDown() override {
    // The global pointer is cleared before the object goes, so that GlobalIni does not return a
    // destroyed one to the next test.
    SetGlobalIni(nullptr);
    ini.reset();
  }
  QTemporaryDir tmp;
  std::unique_ptr<TVarnokeCSv2Ini> ini;
};

TEST_F(RestaurationInterfaceTest, ReportsTheDestinationThroughTheWorkstationsServer) {
  FenetreMuette fenetre;
  EXPECT_FALSE(fenetre.ModeChooser());
  fenetre.SetModeChooser(true);
  fenetre.SetDestination(U("/data/Restauration/Restaure.gdb"));
  EXPECT_TRUE(fenetre.ModeChooser());
  EXPECT_EQ(fenetre.Destination(), U("/data/Restauration/Restaure.gdb"));

  // No settings published: nothing says a server is configured.
  SetGlobalIni(nullptr);
  EXPECT_EQ(fenetre.BaseRestauree(), U("/data/Restauration/Restaure.gdb"));

  SetGlobalIni(ini.get());
  ini->BaseServer.clear();
  EXPECT_EQ(fenetre.BaseRestauree(), U("/data/Restauration/Restaure.gdb"));
  // The name is worked out at each call, so the same window follows the change of server without
  // being told.
  ini->BaseServer = U("srv-cantine");
  EXPECT_EQ(fenetre.BaseRestauree(), U("srv-cantine:/data/Restauration/Restaure.gdb"));
}
}  // namespace
