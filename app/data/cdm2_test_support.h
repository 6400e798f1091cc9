#pragma once
// The second central data module on a copy of the school: the server module
// connected to it, the wallet module, and prompts answered by a recording
// user interaction that also answers the maintenance pass.
#include "aids/quotient_familial_params.h"
#include "app/data/cdm2.h"
#include "app/session/verification_zyl_password.h"
#include "foundation/data/server_module_fixture.h"
#include "foundation/data/server_rdm.h"
#include "platform/testing/school_db.h"
#include <deque>
#include <vector>
#include <memory>

// Answers questions from `answers` (MsgButton bits) and the pass from
// `passes`; counts the passes asked.
class PromptAnswers : public RecordingUserInteraction, public IVerificationZylPassword {
public:
  std::deque<bool> passes;
  int passesDemandes = 0;
  bool verifierZylPassword() override {
    ++passesDemandes;
    if (passes.empty()) {
      ADD_FAILURE() << "maintenance pass asked with no answer queued";
      return false;
    }
    const bool ok = passes.front();
    passes.pop_front();
    return ok;
  }
  QStringList questions() const {
    QStringList out;
    for (const Shown& s : shown)
      if (s.kind == QLatin1String("ask")) out << s.text;
    return out;
  }
};

// The wallet module (made in a file of its own: its header and the
// constants unit both name a list of services).
std::unique_ptr<QObject> creerModuleMonnaie();
// The modules the start-up creates after this one, the first central module last.
std::vector<std::unique_ptr<QObject>> creerModulesCentraux();

class Cdm2Test : public server_module_test::ServerModule {
protected:
  QString sourceDatabase() const override { return TestDb::schoolPath(); }
  void SetUp() override {
    ServerModule::SetUp();
    if (HasFatalFailure()) return;
    prepare();
    serveur = std::make_unique<TServeurRDM>(nullptr, connector());
    monnaie = creerModuleMonnaie();
  }
  void TearDown() override {
    while (!centraux.empty()) centraux.pop_back();  // the central module first
    cdm2.reset();
    monnaie.reset();
    TQuotientfamilialParams::Liberer();
    serveur.reset();
    ServerModule::TearDown();
  }
  // Changes to the copy before any module attaches.
  virtual void prepare() {}
  TCDM2& module() {
    cdm2 = std::make_unique<TCDM2>(nullptr, serveur.get());
    return *cdm2;
  }

  PromptAnswers prompts;
  std::unique_ptr<TServeurRDM> serveur;
  std::unique_ptr<QObject> monnaie;
  std::unique_ptr<TCDM2> cdm2;
  std::vector<std::unique_ptr<QObject>> centraux;
};
