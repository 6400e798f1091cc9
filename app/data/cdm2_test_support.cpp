#include "app/data/cdm2_test_support.h"
#include "finance/cdm_monnaie.h"

std::unique_ptr<QObject> creerModuleMonnaie() { return std::make_unique<TCDMMonnaie>(); }
