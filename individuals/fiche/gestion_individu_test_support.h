#pragma once
// The individual's file opened on the school's central modules, under
// offscreen Qt: the fixture of the file's window tests.
#include "individuals/fiche/gestion_individu_form.h"
#include "app/data/cdm2.h"
#include "app/data/cdm_test_support.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "terminals/badge.h"
#include <QtCore/QPointer>
#include <memory>

class FicheFormTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    demarrer();
  }
  void TearDown() override {
    tValidBadge::LibererGlobal();  // bound to this case's connection
    delete fiche;
    SetCalculSoldes(nullptr);
    calcul.reset();
    module.reset();
    cdm2.reset();
    CdmTest::TearDown();
  }
  // The central modules and the balances engine the file works on.
  void preparer() {
    cdm2 = std::make_unique<TCDM2>(nullptr, serveur.get());
    creer();
    calcul = std::make_unique<TCalculSoldes>();
    calcul->SetCDMMonnaie(monnaie.get());
    SetCalculSoldes(calcul.get());
  }
  TFGestionIndividu& ouvrir(int id, quint8 mode = 0) {
    preparer();
    fiche = TFrmModele::CreateAvecId<TFGestionIndividu>(mode, id);
    fiche->show();
    return *fiche;
  }
  int lignes(const QString& sql) { return scalar(sql).toInt(); }

  std::unique_ptr<TCDM2> cdm2;
  std::unique_ptr<TCalculSoldes> calcul;
  QPointer<TFGestionIndividu> fiche;
};
