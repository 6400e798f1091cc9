#pragma once
// The report forms' tests: a copy of the school with the reports' modules
// (EtatsTest), the report templates of the source tree (the test program's
// VARNOKE_REPORT_TEMPLATES), and what a test does with a form: show it and
// take its picture, click "Visualiser" and read the preview, compare the
// preview and what the form bound with the template's golden text and
// fixture, tick lists, set a period.
#include "app/session/dm_login.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "platform/report/report.h"
#include "platform/report_ui/report_preview.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/framework/etats_test_support.h"
#include "reports/framework/fixture_etat_test_support.h"
#include "reports/framework/modele_etat_form.h"
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <functional>
#include <initializer_list>
#include <optional>

inline const QString kModeles = QStringLiteral(VARNOKE_REPORT_TEMPLATES);

class FormesEtatsTest : public EtatsTest {
protected:
  void TearDown() override {
    if (login) {
      DMLogin = nullptr;
      login.reset();
    }
    EtatsTest::TearDown();
  }
  // The workstation reads the templates of the source tree.
  void modelesSources() {
    ini->debug = true;
    ini->DebugEtatPath = kModeles;
  }
  // The templates of the source tree, the modules the start-up makes, every
  // establishment shown; no reports database.
  void demarrerModeles() {
    modelesSources();
    demarrer();
    selectionner(QString(), true);
  }
  // The modules the start-up makes, the templates of the source tree, the
  // reports database connected.
  void demarrerConnecte() {
    demarrer();
    modelesSources();
    connecter();
  }
  // The same with amounts and dates as the French workstations show them
  // (reporttool's too) and every establishment shown.
  void demarrerFormes() {
    demarrerConnecte();
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    selectionner(QString(), true);
  }
  // The school enforces logins (the page "Utilisateurs" and the LOGIN
  // column), its administrator logged in: every right, as the forms' tests
  // expect, the data layer's guard included.
  void connecterLogins() {
    login = std::make_unique<TDMLogin>();
    login->DataModuleCreate();
    login->VerifierLogin(QStringLiteral("admin"), QStringLiteral("admin"));
    DMLogin = login.get();
  }

  // The form shown, on screen.
  static void montrer(QWidget& f) {
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  }
  // Its picture `png` as it stands.
  static void photographier(QWidget& f, const QString& png) {
    QApplication::processEvents();
    ASSERT_TRUE(SaveScreenshot(f, png));
  }
  static void montrer(QWidget& f, const QString& png) {
    montrer(f);
    if (!HasFatalFailure()) photographier(f, png);
  }

  // `bouton` clicked: the pages the preview shows, and the template's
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
  // "Visualiser" clicked while the previews are watched: the pages of the
  // one shown (none when none opened) and the fixture of what the form
  // bound; `avantFixture` runs as the preview shows, before the fixture.
  std::optional<PreparedReport> visualiserGuette(TFModelEtat& f, const std::function<void()>& avantFixture = {}) {
    std::optional<PreparedReport> montre;
    QTimer guetteur;
    guetteur.setInterval(20);
    QObject::connect(&guetteur, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* apercu = qobject_cast<ReportPreview*>(w); apercu != nullptr && apercu->isVisible()) {
          montre = apercu->prepared();
          if (avantFixture) avantFixture();
          fixture_ = QString::fromUtf8(FixtureDe(*f.Rapport()));
          apercu->close();
        }
    });
    guetteur.start();
    f.findChild<QPushButton*>(QStringLiteral("Visualiser"))->click();
    return montre;
  }
  // The preview's text is the template's golden text, the form's fixture the template's.
  void verifier(const PreparedReport& pages, const QString& modele) { VerifierModele(pages, fixture_, kModeles, modele); }
  void verifier(TFModelEtat& f, const PreparedReport& pages, const QString& modele) {
    ASSERT_NE(f.Rapport(), nullptr);
    verifier(pages, modele);
  }

  static void seulement(TZylDatasetCheckListBox* l, std::initializer_list<int> ids) {
    l->UnCheckAll();
    for (int id : ids) l->CheckID(id);
  }
  static void seulement(TZylDatasetCheckListBox* l, int id) { seulement(l, {id}); }
  static void periode(TZylDateBetweenPanel* p, QDate debut, QDate fin) {
    p->EditDebut()->SetDate(DateTime::fromQDate(debut));
    p->EditFin()->SetDate(DateTime::fromQDate(fin));
  }
  // The captions of the visible pages.
  static QStringList onglets(QTabWidget* pages) {
    QStringList r;
    for (int i = 0; i < pages->count(); ++i)
      if (pages->isTabVisible(i)) r << pages->tabText(i);
    return r;
  }

  QString fixture_;
  std::unique_ptr<TDMLogin> login;
};
