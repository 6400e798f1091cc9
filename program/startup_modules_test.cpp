// The modules of the other subsystems that the start-up creates: each owned by
// the application object and answering as the start-up expects.
#include "access/calendrier_acces.h"
#include "admin/lancer_vrk.h"
#include "aids/quotient_familial_aide.h"
#include "finance/calcul_soldes.h"
#include "reports/script_sql.h"
#include "terminals/devices/morpho_users.h"
#include <gtest/gtest.h>
#include <memory>

TEST(StartupModulesTest, AnswerAsTheStartUpExpects) {
  QObject application;
  auto* calendrier = new TDataModCalendrierAcces(&application);
  auto* scripts = new TDateModuleScriptSQL(&application);
  EXPECT_EQ(calendrier->parent(), &application);
  EXPECT_EQ(scripts->parent(), &application);

  {
    // Closing this block destroys fenetre, which deletes soldes as its child; the null check after
    // the block depends on that, and also covers the pointer given to SetCalculSoldes.
    QObject fenetre;
    auto* soldes = new TCalculSoldes(&fenetre);
    SetCalculSoldes(soldes);
    // Made-up addresses, told apart by value only: the test compares the pointers and must never
    // dereference them.
    auto* bourse = reinterpret_cast<TBourseDM*>(0x10);
    auto* monnaie = reinterpret_cast<TCDMMonnaie*>(0x20);
    soldes->SetBourseDM(bourse);
    soldes->SetCDMMonnaie(monnaie);
    EXPECT_EQ(CalculSoldes()->BourseDM(), bourse);
    EXPECT_EQ(CalculSoldes()->CDMMonnaie(), monnaie);
  }
  EXPECT_EQ(CalculSoldes(), nullptr) << "freed with the main window";

  EXPECT_FALSE(TPreEncaissementDM::IsActif());
  EXPECT_FALSE(TMorphoUsers::IsActif());
  EXPECT_EQ(TLancerVRKv2::GetActionRelance(), relance_noAction);
  // The setting is static and outlives this test, so it is set to false again at the end for tests
  // run later in the same process.
  TQuotientFamilialAide::SetEcrireAidesIndiv(true);
  EXPECT_TRUE(TQuotientFamilialAide::GetEcrireAidesIndiv());
  TQuotientFamilialAide::SetEcrireAidesIndiv(false);
}
