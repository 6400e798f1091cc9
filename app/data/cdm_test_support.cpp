/*
 * Builds and frees the modules around the central one. SetUp() writes settings naming the test's
 * database copy and counts end requests in finsDemandees; creer() runs demarrer(), then constructs
 * the module. demarrer() does nothing while a server module exists, so arreter() must come between
 * two runs.
 */
#include "app/data/cdm_test_support.h"
#include "admin/data_mod_module.h"
#include "aids/bourse_dm.h"
#include "aids/quotient_familial_params.h"
#include "finance/cdm_monnaie.h"
#include "foundation/data/server_module_fixture.h"
#include "reports/dm.h"

CdmTest::CdmTest() = default;
// Defined here because the header only forward-declares some types that the unique_ptr members
// delete.
CdmTest::~CdmTest() = default;

void CdmTest::SetUp() {
  SchoolDbTest::SetUp();
  server_module_test::writeSettings(tmp.path(), "BaseName=" + QFile::encodeName(dbPath) +
                                                    "\r\nUserName=SYSDBA\r\nPassword=masterkey\r\n");
  ini = std::make_unique<TVarnokeCSv2Ini>(nullptr, tmp.path(), true);
  ini->NoSave = true;
  SetGlobalIni(ini.get());
  Tcdm::SetDemandeFin([this] { ++finsDemandees; });
}

void CdmTest::TearDown() {
  // Comes first, while the settings that etab was built with still exist.
  arreter();
  Tcdm::SetDemandeFin({});
  Tcdm::SetListeSecondModule({});
  SetGlobalIni(nullptr);
  ini.reset();
  SchoolDbTest::TearDown();
}

void CdmTest::arreter() {
  // The central module goes before the modules it was built on, and the server module last.
  module.reset();
  etab.reset();
  EtabSelected = nullptr;
  monnaie.reset();
  bourses.reset();
  dm.reset();
  modules.reset();
  if (TQuotientfamilialParams::Existe()) TQuotientfamilialParams::Liberer();
  serveur.reset();
}

void CdmTest::demarrer() {
  if (serveur) return;
  modules = std::make_unique<TDataModModule>();
  serveur = std::make_unique<TServeurRDM>();
  monnaie = std::make_unique<TCDMMonnaie>();
  bourses = std::make_unique<TBourseDM>();
  dm = std::make_unique<TDM>();
}

void CdmTest::selectionner(const QString& nonSelectionnes, bool commensaux) {
  demarrer();
  auto* ds = new TZylClientDataSet;
  BindToGlobalConnection(*ds);
  etab = std::make_unique<TEtabSelected>(nullptr, ds, ini.get());
  etab->SetNonSelectionnes(nonSelectionnes);
  etab->AfficheCommensaux = commensaux;
  // The global does not own the object; arreter() clears it with etab.
  EtabSelected = etab.get();
}

Tcdm& CdmTest::creer() {
  demarrer();
  module = std::make_unique<Tcdm>();
  return *module;
}

int CdmTest::appelsCoordEtab() const { return dm ? dm->AppelsOuvrirCoordEtabEnTete() : 0; }

bool CdmTest::primeInternat() const { return bourses && bourses->PrimeInternatExiste; }
