#pragma once
// The fixture of the report forms' tests of the reference reports and the
// finance lists: the school with their rows, the templates of the source
// tree, each report previewed and compared with its golden text and fixture.
#include "app/window_classes.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "platform/report/report.h"
#include "platform/report/report_renderer.h"
#include "platform/report_ui/report_preview.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/school_informations.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/framework/etats_test_support.h"
#include "reports/framework/fixture_etat_test_support.h"
#include "reports/informations/etats_informations_forms.h"
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

inline const QString kModeles = QStringLiteral(VARNOKE_REPORT_TEMPLATES);

class FormesInformationsTest : public EtatsTest {
protected:
  void SetUp() override {
    EtatsTest::SetUp();
    Ecole::Informations::Ajouter(*db);
    demarrer();
    ini->debug = true;
    ini->DebugEtatPath = kModeles;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    connecter();
    selectionner(QString(), true);
  }
  void TearDown() override {
    TFormModelEtatIndividus::AvantAffichage = {};
    OublierClassesFenetres();
    EtatsTest::TearDown();
  }
  void montrer(QWidget& f, const QString& png) {
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QApplication::processEvents();
    ASSERT_TRUE(SaveScreenshot(f, png));
  }
  // "Visualiser" clicked: the pages the preview shows, and the template's
  // fixture written from what the form bound while the preview is open.
  PreparedReport visualiser(TFModelEtat& f, QPushButton* bouton) {
    PreparedReport montre;
    ModalScript script;
    script.then("ReportPreview", [&](QWidget* w) {
      auto* apercu = static_cast<ReportPreview*>(w);
      montre = apercu->prepared();
      if (f.Rapport() != nullptr) fixture_ = QString::fromUtf8(FixtureDe(*f.Rapport()));
      apercu->close();
    });
    bouton->click();
    EXPECT_EQ(script.pending(), 0);
    return montre;
  }
  // The preview's text is the template's golden text, the form's fixture the template's.
  void verifier(TFModelEtat& f, const PreparedReport& pages, const QString& modele) {
    ASSERT_NE(f.Rapport(), nullptr);
    VerifierModele(pages, fixture_, kModeles, modele);
  }
  static void seulement(TZylDatasetCheckListBox* l, std::initializer_list<int> ids) {
    l->UnCheckAll();
    for (int id : ids) l->CheckID(id);
  }
  static void periode(TZylDateBetweenPanel* p, QDate debut, QDate fin) {
    p->EditDebut()->SetDate(DateTime::fromQDate(debut));
    p->EditFin()->SetDate(DateTime::fromQDate(fin));
  }
  SkinProgramme skin;
  QString fixture_;
};
