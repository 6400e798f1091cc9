#pragma once
// The fixture of the central module's tests: a copy of the school, the
// workstation settings that name it, and the modules the start-up creates
// before the central one (server module, wallet, scholarship, report and
// module-options stand-ins). A test alters its copy first (exec), then
// creates the module.
#include "app/data/cdm.h"
#include "app/session/etab_selected.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_db.h"
#include <memory>

class TBourseDM;
class TCDMMonnaie;
class TDataModModule;
class TDM;

class CdmTest : public SchoolDbTest {
protected:
  CdmTest();
  ~CdmTest() override;
  void SetUp() override;
  void TearDown() override;

  // The modules created before the central one, in the start-up's order.
  void demarrer();
  // Frees every module, the central one included (a new run follows).
  void arreter();
  // This workstation shows the establishments given (their ids), commensals or not.
  void selectionner(const QString& nonSelectionnes, bool commensaux);
  Tcdm& creer();
  // The calls the report module received for its header establishment.
  int appelsCoordEtab() const;
  // The scholarship module's boarding-premium flag.
  bool primeInternat() const;

  RecordingUserInteraction ui;
  std::unique_ptr<TVarnokeCSv2Ini> ini;
  std::unique_ptr<TDataModModule> modules;
  std::unique_ptr<TServeurRDM> serveur;
  std::unique_ptr<TCDMMonnaie> monnaie;
  std::unique_ptr<TBourseDM> bourses;
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TEtabSelected> etab;
  std::unique_ptr<Tcdm> module;
  int finsDemandees = 0;
};
