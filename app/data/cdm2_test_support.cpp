/*
 * Builds the wallet module and the later modules for the test fixture, handing each over as a
 * plain QObject owner.
 */
#include "app/data/cdm2_test_support.h"
#include "admin/data_mod_module.h"
#include "aids/bourse_dm.h"
#include "app/data/cdm.h"
#include "finance/cdm_monnaie.h"
#include "reports/dm.h"

std::unique_ptr<QObject> creerModuleMonnaie() { return std::make_unique<TCDMMonnaie>(); }

std::vector<std::unique_ptr<QObject>> creerModulesCentraux() {
  std::vector<std::unique_ptr<QObject>> modules;
  modules.push_back(std::make_unique<TDataModModule>());
  modules.push_back(std::make_unique<TBourseDM>());
  modules.push_back(std::make_unique<TDM>());
  // Last in the list because TearDown pops from the back.
  modules.push_back(std::make_unique<Tcdm>());
  return modules;
}
