#pragma once
// The deletion and repair tools' tests: the school with the tools' rows
// (Ecole::Outils), the modules the start-up creates, and a user interaction
// that answers the plain questions (answers), the oui/non ones (ouiNon) and
// the typed "OUI" (ouis) in one journal.
#include "app/data/cdm_test_support.h"
#include "foundation/common/messages.h"
#include "foundation/data/zyl_client_dataset.h"
#include "individuals/fiche/fiche_suppression.h"
#include "platform/base/program_state.h"
#include "platform/testing/journal_user_interaction.h"
#include "platform/testing/school_outils.h"
#include "platform/testing/test_support.h"
#include <deque>
#include <memory>

namespace O = Ecole::Outils;

class ReponsesOutils : public JournalUserInteraction, public IQuestionOuiNon, public IConfirmationParOUI {
public:
  std::deque<bool> ouiNon, ouis;
  bool questionOuiNon(const QString& text, bool oui, const QString&) override {
    journal << QStringLiteral("oui/non (%1): ").arg(oui ? QStringLiteral("oui") : QStringLiteral("non")) + text;
    return Suivante(ouiNon, "oui/non");
  }
  bool confirmerParOUI(const QString& text) override {
    journal << QStringLiteral("OUI: ") + text;
    return Suivante(ouis, "OUI");
  }
};

class OutilsTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    if (HasFatalFailure()) return;
    ResetProgramState();
    O::Ajouter(*db);
    preparer();
    demarrer();
    BindToGlobalConnection(requete);
    portee = std::make_unique<ScopedUserInteraction>(&reponses);
  }
  void TearDown() override {
    portee.reset();
    requete.Close();
    CdmTest::TearDown();
  }
  // Changes of the copy made before the modules open (DDL of a test).
  virtual void preparer() {}
  int nombre(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toInt(); }
  bool existe(const char* table, int id) {
    return nombre(QStringLiteral("select count(*) from %1 where ID = %2").arg(QLatin1String(table)).arg(id)) == 1;
  }

  ReponsesOutils reponses;
  std::unique_ptr<ScopedUserInteraction> portee;
  TZylClientDataSet requete;
};
