#pragma once
// The fixture of the report forms' tests of the reference reports and the
// finance lists: the school with their rows, the templates of the source
// tree, each report previewed and compared with its golden text and fixture.
#include "app/window_classes.h"
#include "foundation/ui/skin_test_support.h"
#include "platform/testing/school_informations.h"
#include "reports/framework/formes_etats_test_support.h"
#include "reports/informations/etats_informations_forms.h"

class FormesInformationsTest : public FormesEtatsTest {
protected:
  void SetUp() override {
    FormesEtatsTest::SetUp();
    Ecole::Informations::Ajouter(*db);
    demarrerFormes();
  }
  void TearDown() override {
    TFormModelEtatIndividus::AvantAffichage = {};
    OublierClassesFenetres();
    FormesEtatsTest::TearDown();
  }
  SkinProgramme skin;
};
