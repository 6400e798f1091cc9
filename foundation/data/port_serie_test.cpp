/*
 * Checks the device path found for a port number, with and without workstation settings. Each case
 * writes a settings file in a temporary directory, makes it the global one for a single call and
 * compares the path. The last test needs no global settings at all, so each case must clear them.
 */
#include "foundation/data/port_serie.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/testing/test_support.h"
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct CasPort {
  const char* nom;
  QByteArray section;  // the workstation file's [PortsSerie]
  int numero;
  QString chemin;
};

class CheminPort : public ::testing::TestWithParam<CasPort> {};

TEST_P(CheminPort, TheWorkstationNamesTheDeviceElseTheFirstSerialPorts) {
  const CasPort& c = GetParam();
  QTemporaryDir dossier;
  QFile f(dossier.path() + "/" + TVarnokeCSv2Ini::IniFileName);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[General]\r\n" + c.section);
  f.close();
  TVarnokeCSv2Ini ini(nullptr, dossier.path(), true);
  SetGlobalIni(&ini);
  const QString chemin = CheminPortSerie(c.numero);
  // Cleared before the check, because ini is local and the global pointer must not outlive it.
  SetGlobalIni(nullptr);
  EXPECT_EQ(chemin, c.chemin);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, CheminPort,
    ::testing::Values(CasPort{"ParDefautCom1", "", 1, "/dev/ttyS0"},
                      CasPort{"ParDefautCom4", "[PortsSerie]\r\nCOM1=/dev/ttyUSB0\r\n", 4, "/dev/ttyS3"},
                      CasPort{"Nomme", "[PortsSerie]\r\nCOM1=/dev/ttyUSB0\r\nCOM4=/dev/ttyACM1\r\n", 4, "/dev/ttyACM1"},
                      CasPort{"VideDonneLeDefaut", "[PortsSerie]\r\nCOM2=\r\n", 2, "/dev/ttyS1"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(CheminPortSansReglages, TheFirstSerialPorts) {
  // Holds only while no earlier test of the same process has left its settings in place.
  ASSERT_EQ(GlobalIni(), nullptr);
  EXPECT_EQ(CheminPortSerie(2), "/dev/ttyS1");
}

}  // namespace
