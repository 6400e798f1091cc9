// The readers editor on the school, offscreen: the settings shown for each
// service, the touch panel told to reload, the zones.
#include "admin/editeurs_reference.h"
#include "admin/gestion_lecteur.h"
#include "access/gestion_prestation_form.h"
#include "app/data/list_frame.h"
#include "app/window_classes.h"
#include "app/data/cdm.h"
#include "app/data/cdm2_test_support.h"
#include "app/data/nav_frame.h"
#include "app/data/record_form_test_support.h"
#include "foundation/ui/skin_test_support.h"
#include "platform/testing/school_db.h"
#include "platform/testing/school_editeurs.h"
#include "platform/testing/screenshot.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_edit.h"
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>

namespace {
namespace E = Ecole::Editeurs;

// Fixture for the readers editor, created directly by its class without a main window. The base
// SetUp comes first, then the modules, and each test calls ouvrir for the form, which TearDown
// destroys before the base cleans up.
class LecteursTest : public Cdm2Test {
protected:
  SkinProgramme skin;
  void prepare() override {
    E::Ajouter(*db);
    // Turns the drinks option on; without it the service 1 case below could not expect
    // CheckBoisson to be visible.
    exec(U("update PARAM_APPLI set BOISSONADD = 1"));
    for (const QString& s : reglages) exec(s);
  }
  void SetUp() override {
    Cdm2Test::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it is tested again
    // here before the modules are used.
    if (HasFatalFailure()) return;
    module();
    centraux = creerModulesCentraux();
  }
  void TearDown() override {
    // The form goes before the base teardown. The QPointer is null if the form is already gone,
    // and deleting null does nothing.
    delete form.data();
    Cdm2Test::TearDown();
  }
  TFGestionLecteur* ouvrir() {
    form = TFrmModele::CreateAvecId<TFGestionLecteur>(0, 0);
    form->show();
    // EXPECT and not ASSERT, because ASSERT macros can only be used in functions that return void.
    // The tests read isVisible, which needs the window to be shown.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.data()));
    return form.data();
  }
  void aller(int id) {
    // A failed ASSERT ends only this helper; the calling test goes on.
    ASSERT_TRUE(form->Donnees()->Locate(U("ID"), id)) << id;
    QCoreApplication::processEvents();
  }
  void choisirService(int service) {
    const int i = form->ComboService->findData(service);
    ASSERT_GE(i, 0) << service;
    form->ComboService->setCurrentIndex(i);
    // In Qt, setCurrentIndex does not emit activated, which stands for a choice made by the user,
    // so the signal is sent by hand.
    emit form->ComboService->activated(i);
  }
  int nombre(const QString& sql) { return scalar(sql).toInt(); }
  QStringList reglages;
  QPointer<TFGestionLecteur> form;
};

TEST_F(LecteursTest, SettingsShownForEachService) {
  auto* f = ouvrir();
  EXPECT_EQ(f->windowTitle(), U("Lecteurs"));
  EXPECT_EQ(f->ComboService->findData(2), -1) << "the products service has no reader";
  aller(E::LecteurSansPanneau);
  f->NavFrame1->Modifier->click();
  struct Cas {
    int Service;
    bool Acces, Reservation, Prestation, Boisson;
  };
  // One row for each service: 4 shows two groups at once, 5 the prestation alone, 7 nothing. All
  // run in the same edit, so each choice must also hide what the previous one showed.
  for (const Cas& c : {Cas{1, false, false, false, true}, Cas{3, true, false, false, false},
                       Cas{4, false, true, true, false}, Cas{5, false, false, true, false},
                       Cas{7, false, false, false, false}}) {
    // Adds the service number to any failure message raised inside the loop.
    SCOPED_TRACE(c.Service);
    choisirService(c.Service);
    EXPECT_EQ(f->GroupAcces->isVisible(), c.Acces);
    EXPECT_EQ(f->GroupReservation->isVisible(), c.Reservation);
    EXPECT_EQ(f->GroupPrestation->isVisible(), c.Prestation);
    EXPECT_EQ(f->CheckBoisson->isVisible(), c.Boisson);
    if (c.Acces) {
      EXPECT_TRUE(f->CheckNoRecord->isVisible());
      EXPECT_TRUE(f->ComboZone->isVisible());
      EXPECT_TRUE(f->EditAntiPass->isVisible());
    }
  }
  f->NavFrame1->Annuler->click();
  // A move to another reader shows its own service's settings.
  aller(E::LecteurPanneau);
  // Service 7 had just hidden every group, so this one can only be visible again through the move
  // to the other reader.
  EXPECT_TRUE(f->GroupReservation->isVisible());
  EXPECT_FALSE(f->GroupAcces->isVisible());
}

TEST_F(LecteursTest, SavingAsksTheTouchPanelToReloadAndAReaderWithoutPanelStillSaves) {
  auto* f = ouvrir();
  aller(E::LecteurPanneau);
  f->NavFrame1->Modifier->click();
  f->EditDesignation->selectAll();
  QTest::keyClicks(f->EditDesignation, U("Borne du hall"));
  f->NavFrame1->Valider->click();
  EXPECT_EQ(f->NavFrame1->Etat, 0);
  EXPECT_EQ(scalar(U("select DESIGNATION from LECTEUR where ID = 800000")).toString(), U("Borne du hall"));
  EXPECT_EQ(nombre(U("select DO_MAJ_CONFIG from LECTEUR_TOUCHPANEL where ID = 800000")), 1);
  // Reader 3 was not saved: its flag must stay 0, which shows that the update is limited to the
  // saved reader.
  EXPECT_EQ(nombre(U("select DO_MAJ_CONFIG from LECTEUR_TOUCHPANEL where ID = 3")), 0);

  aller(E::LecteurSansPanneau);
  f->NavFrame1->Modifier->click();
  choisirService(3);
  // Takes the second button of the group, which the check below expects to store ENTREE as 0.
  f->RadioEntree->findChildren<QAbstractButton*>().value(1)->click();  // "Sortie"
  f->CheckNoRecord->setChecked(true);
  f->NavFrame1->Valider->click();
  EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.texts().join(U("|")).toStdString();
  // Read as ENTREE 0, NO_RECORD_PASSAGE 1 from the checked box, and zone 800000, which the test
  // does not pick. In SQL a null in the concatenation would make the whole text null, so the three
  // columns must all be filled.
  EXPECT_EQ(scalar(U("select ENTREE || '/' || NO_RECORD_PASSAGE || '/' || ZONE from LECTEUR where ID = 800001")).toString(),
            U("0/1/800000"));
}

TEST_F(LecteursTest, NewReaderNumberedByItsGenerator) {
  auto* f = ouvrir();
  f->NavFrame1->Ajouter->click();
  // Read before Valider: the number is already in the new row as soon as Ajouter has run.
  const int id = f->Donnees()->FieldByName(U("ID")).AsInteger();
  EXPECT_GT(id, E::LecteurSansPanneau);
  QTest::keyClicks(f->EditDesignation, U("Portail du gymnase"));
  choisirService(3);
  f->NavFrame1->Valider->click();
  // The no-record box is left alone, and the row must still hold 0 in that column, since a null
  // would not match the condition.
  EXPECT_EQ(nombre(U("select count(*) from LECTEUR where ID = ") + QString::number(id) +
                   U(" and SERVICE = 3 and NO_RECORD_PASSAGE = 0")),
            1);
}

TEST_F(LecteursTest, ZonesEditorOpensModallyFromTheReader) {
  auto* f = ouvrir();
  aller(E::LecteurSansPanneau);
  f->NavFrame1->Modifier->click();
  bool vu = false;
  // The answer is set up before the click, because the click does not return until the modal
  // window is closed.
  RepondreFenetreModale([&](QWidget* w) {
    vu = w->windowTitle() == U("Zones");
    w->close();
  });
  f->BoutonZones->click();
  EXPECT_TRUE(vu);
  f->NavFrame1->Annuler->click();
}

class LecteursSansZonesTest : public LecteursTest {
protected:
  // The ordinary data is added first, then the ZONE column and table are removed, all before any
  // form is created on that schema.
  void prepare() override {
    LecteursTest::prepare();
    exec(U("alter table LECTEUR drop ZONE"));
    exec(U("drop table ZONE"));
  }
};

TEST_F(LecteursSansZonesTest, NoZoneSettingWithoutTheZones) {
  auto* f = ouvrir();
  aller(E::LecteurSansPanneau);
  // The access group itself stays visible; only the zone controls inside it disappear.
  EXPECT_TRUE(f->GroupAcces->isVisible());
  EXPECT_FALSE(f->ComboZone->isVisible());
  EXPECT_FALSE(f->BoutonZones->isVisible());
  f->NavFrame1->Modifier->click();
  // Saving without any change must still end the edit (Etat back to 0) although LECTEUR has no
  // ZONE column.
  f->NavFrame1->Valider->click();
  EXPECT_EQ(f->NavFrame1->Etat, 0);
}

// The prestation editor's readers "..." opens this editor (modally, freed after).
TEST_F(LecteursTest, ThePrestationEditorsReaderButtonOpensTheEditor) {
  // The button finds the editor through the window class registry, so the classes are registered
  // before the click.
  EnregistrerEditeursReference();
  std::unique_ptr<TFGestionPrestation> prestations(TFrmModele::CreateAvecId<TFGestionPrestation>(0, 0));
  prestations->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(prestations.get()));
  QString classe;
  RepondreFenetreModale([&](QWidget* w) {
    // The class name is copied while the window exists, since the window is freed after it closes.
    classe = QString::fromLatin1(w->metaObject()->className());
    w->close();
  });
  prestations->CadreList1->Button1->click();
  EXPECT_EQ(classe, U("TFGestionLecteur"));
  // The form is destroyed before the registry is emptied, which keeps the registered classes from
  // reaching other tests.
  prestations.reset();
  OublierClassesFenetres();
}

TEST_F(LecteursTest, Screenshots) {
  auto* f = ouvrir();
  aller(E::LecteurSansPanneau);
  ASSERT_TRUE(SaveScreenshot(*f, U("gestion_lecteur_browse.png")));
  f->NavFrame1->Modifier->click();
  for (const auto& [service, nom] : {std::pair{1, "restauration"}, std::pair{3, "acces"}, std::pair{4, "reservation"},
                                     std::pair{5, "cafeteria"}}) {
    choisirService(service);
    ASSERT_TRUE(SaveScreenshot(*f, U("gestion_lecteur_edit_") + QString::fromLatin1(nom) + U(".png")));
  }
  f->NavFrame1->Annuler->click();
}

}  // namespace
