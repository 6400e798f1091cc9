#pragma once
// The individual's file opened on the school's central modules, under
// offscreen Qt: the fixture of the file's window tests.
#include "individuals/fiche/gestion_individu_form.h"
#include "access/calendrier_frame.h"
#include "app/data/cdm2.h"
#include "app/data/cdm_test_support.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "individuals/photos/data_mod_photos.h"
#include "platform/db/schema_runner.h"
#include "terminals/badge.h"
#include <QtCore/QPointer>
#include <memory>

class FicheFormTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    avantDemarrage();
    demarrer();
    // No photo database by default: the photo frame works on picture files.
    SetDataModPhotos(new TDataModPhotos(nullptr, true, TestDb::optionsFor(tmp.path() + QStringLiteral("/absent/photos.gdb"))));
  }
  void TearDown() override {
    tValidBadge::LibererGlobal();  // bound to this case's connection
    delete fiche;
    delete DataModPhotos();
    SetDataModPhotos(nullptr);
    SetCalculSoldes(nullptr);
    calcul.reset();
    module.reset();
    cdm2.reset();
    CdmTest::TearDown();
  }
  // Rows a fixture adds to the school before the modules start.
  virtual void avantDemarrage() {}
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
  // The calendar shown gets a change that the database will refuse: the
  // file's validation fails at its "Calendrier" step.
  void calendrierRefuse(TFGestionIndividu& f) {
    exec(QStringLiteral("create exception E_CALENDRIER 'calendrier refusé'"));
    exec(QStringLiteral("create trigger T_CALENDRIER for CALENDRIER_ACCES before insert or update as begin "
                        "exception E_CALENDRIER; end"));
    f.FrameCalendrier->Modele().Basculer(2, 1);
  }
  // A photo database made beside the school's, the program's from here on
  // (before the file opens: its photo frame chooses its mode when made).
  TDataModPhotos& basePhotos() {
    delete DataModPhotos();
    photosPath = tmp.path() + QStringLiteral("/photos.gdb");
    Schema::createPhotosDatabase(TestDb::optionsFor(photosPath))->detach();
    SetDataModPhotos(new TDataModPhotos(nullptr, true, TestDb::optionsFor(photosPath)));
    return *DataModPhotos();
  }

  std::unique_ptr<TCDM2> cdm2;
  std::unique_ptr<TCalculSoldes> calcul;
  QPointer<TFGestionIndividu> fiche;
  QString photosPath;
};
