// The rounding rules and the IBAN mode of an installation: the first workstation to start on a
// database writes its own settings into PARAMETERS, every workstation then
// counts the same cents as the database's ARRONDI_MONTANT, whatever its own
// settings file says.
#include "foundation/data/regles_arrondi.h"
#include "foundation/common/bank_settings.h"
#include "foundation/data/parameters.h"
#include "foundation/data/reglage_iban.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/data/varnoke_ini.h"
#include "parameters_test_support.h"
#include "platform/base/program_state.h"
#include <QtCore/QDir>
#include <QtCore/QFile>

namespace {
class ReglesArrondiTest : public ParametersDbTest {
protected:
  void SetUp() override {
    ParametersDbTest::SetUp();
    ResetProgramState();
  }
  void TearDown() override {
    ResetProgramState();
    ParametersDbTest::TearDown();
  }
  // One workstation: its settings file in a folder of its own, then the
  // start-up step on its own attachment to the shared database.
  void demarrer(const char* nom, const char* arrondiVrai, const char* arrondiRemisePrincipe,
                bool consultation = false) {
    const QString dossier = tmp.path() + QLatin1Char('/') + QString::fromLatin1(nom);
    QDir().mkpath(dossier);
    QFile f(dossier + QLatin1Char('/') + TVarnokeCSv2Ini::IniFileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("[General]\r\n") + (arrondiVrai ? QByteArray("ArrondiVrai=") + arrondiVrai + "\r\n" : "") +
            (arrondiRemisePrincipe ? QByteArray("ArrondiVraiRemisePrincipe=") + arrondiRemisePrincipe + "\r\n" : ""));
    f.close();
    TVarnokeCSv2Ini ini(nullptr, dossier, true);
    ini.ConsultationSeule = consultation;
    auto attachement = attachAgain();
    SqlConnection connexion;
    connexion.UseAttachment(attachement.get());
    SetGlobalConnection(&connexion);
    {
      TParameters parametres(nullptr);
      ChargerReglesArrondi(parametres, ini);
    }
    SetGlobalConnection(&sql);
    connexion.Close();
  }
  QString arrondiBase(const char* montant) {
    return scalar(QStringLiteral("select ARRONDI_MONTANT(%1) from RDB$DATABASE").arg(QLatin1String(montant)))
        .value<Money>()
        .toFixed(2);
  }
};
}  // namespace

TEST_F(ReglesArrondiTest, TheFirstStartWritesTheRulesAndEveryWorkstationKeepsThem) {
  struct Case {
    const char* premier;       // first workstation's ArrondiVrai (nullptr: not in its file)
    const char* premierRP;     // and ArrondiVraiRemisePrincipe
    const char* second;        // a later workstation's, or the same one's changed file
    const char* secondRP;
    const char* regle;         // the row written
    const char* regleRP;
    const char* attendu;       // 10.006 to the cent, on both and in the database
  };
  const Case cases[] = {
      {"1", "0", "0", "1", "1", "0", "10.01"},
      {"0", "1", "1", "0", "0", "1", "10.00"},
      {nullptr, nullptr, "1", "1", "0", "0", "10.00"},
  };
  for (const Case& c : cases) {
    exec(QStringLiteral("delete from PARAMETERS where SECTION = 'general' and NAME starting with 'ArrondiVrai'"));
    demarrer("premier", c.premier, c.premierRP);
    EXPECT_EQ(content("general", "ArrondiVrai", global).toString(), QString::fromLatin1(c.regle));
    EXPECT_EQ(content("general", "ArrondiVraiRemisePrincipe", global).toString(), QString::fromLatin1(c.regleRP));
    EXPECT_EQ(stored("general", "ArrondiVrai", global).first(),
              QStringLiteral("Arrondi des montants au centime le plus proche (1) ou inférieur (0)"));
    const Money premier = ArrondiMontant(Money::fromString(u"10.006"));
    const bool premierRP = RegleArrondiVraiRemisePrincipe();

    ResetProgramState();
    demarrer("second", c.second, c.secondRP);
    EXPECT_EQ(content("general", "ArrondiVrai", global).toString(), QString::fromLatin1(c.regle)) << "kept";
    EXPECT_EQ(content("general", "ArrondiVraiRemisePrincipe", global).toString(), QString::fromLatin1(c.regleRP));
    const Money second = ArrondiMontant(Money::fromString(u"10.006"));
    EXPECT_EQ(premier, Money::fromString(QString::fromLatin1(c.attendu)));
    EXPECT_EQ(second, premier) << "two workstations, one rule";
    EXPECT_EQ(RegleArrondiVraiRemisePrincipe(), premierRP);
    EXPECT_EQ(RegleArrondiVraiRemisePrincipe(), QByteArray(c.regleRP) == "1");
    EXPECT_EQ(arrondiBase("10.006"), QString::fromLatin1(c.attendu)) << "the database counts the same";
  }
}

// The school's database already holds its rule: no workstation changes it.
TEST_F(ReglesArrondiTest, AnEmptyRowTakesTheFirstWorkstationsValue) {
  exec(QStringLiteral("delete from PARAMETERS where SECTION = 'general' and NAME starting with 'ArrondiVrai'"));
  row("general", "ArrondiVrai", global, QStringLiteral("Arrondi"), QStringLiteral("Boolean"), QString());
  demarrer("poste", "1", nullptr);
  EXPECT_EQ(content("general", "ArrondiVrai", global).toString(), QStringLiteral("1"));
  EXPECT_EQ(count("general", "ArrondiVrai", global), 1);
  EXPECT_TRUE(RegleArrondiVrai());
  EXPECT_EQ(arrondiBase("10.006"), QStringLiteral("10.01"));
}

// An archive consulted is read as it is: without the rows, the run rounds
// by the workstation's settings and writes nothing.
TEST_F(ReglesArrondiTest, AConsultedArchiveIsNotWritten) {
  exec(QStringLiteral("delete from PARAMETERS where SECTION = 'general' and NAME starting with 'ArrondiVrai'"));
  demarrer("consultation", "1", "1", true);
  EXPECT_EQ(count("general", "ArrondiVrai", global), 0);
  EXPECT_EQ(count("general", "ArrondiVraiRemisePrincipe", global), 0);
  EXPECT_TRUE(RegleArrondiVrai());
  EXPECT_TRUE(RegleArrondiVraiRemisePrincipe());
  row("general", "ArrondiVrai", global, QStringLiteral("Arrondi"), QStringLiteral("Boolean"), QStringLiteral("0"));
  demarrer("consultation", "1", "1", true);
  EXPECT_FALSE(RegleArrondiVrai()) << "the archive's own rule";
}

// The IBAN mode: RIB on a database without its row, then what the settings
// stored, for every workstation started afterwards.
TEST_F(ReglesArrondiTest, TheIbanModeIsTheInstallationsStoredOne) {
  const ScopedBankSettings remis(true, QStringLiteral("FR"));
  {
    TParameters parametres(nullptr);
    EXPECT_FALSE(ChargerModeIBAN(parametres));
    EXPECT_FALSE(ModeIBAN());
    EXPECT_EQ(count("general", "mode_iban", global), 0) << "reading writes nothing";
    EnregistrerModeIBAN(parametres, true);
    EXPECT_TRUE(ModeIBAN());
  }
  EXPECT_EQ(content("general", "mode_iban", global).toString(), QStringLiteral("1"));
  SetModeIBAN(false);
  {
    TParameters ailleurs(nullptr);
    EXPECT_TRUE(ChargerModeIBAN(ailleurs)) << "another workstation's start";
    EXPECT_TRUE(ModeIBAN());
    EnregistrerModeIBAN(ailleurs, false);
  }
  EXPECT_EQ(content("general", "mode_iban", global).toString(), QStringLiteral("0"));
  EXPECT_FALSE(ModeIBAN());
}
