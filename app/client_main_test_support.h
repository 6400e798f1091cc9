#pragma once
// The main window the editors' tests open their windows in: services 1 to
// 5, every right and function, no file on disk, its folders in a temporary
// folder of the test. The test makes and shows it in its SetUp; TearDown
// closes it and forgets the window classes the test registered.
#include "app/client_main.h"
#include "app/session/dm_login.h"
#include "app/window_classes.h"
#include <QtCore/QSize>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

inline ContexteMenus ContexteMenusComplet() {
  ContexteMenus c;
  c.ServicesActifs = {1, 2, 3, 4, 5};
  c.FichierExiste = [](const QString&) { return false; };
  c.Droits.fill(TDMLogin::DecoderDroits(1111));
  c.Fonctions.fill(true);
  return c;
}

template <class Base>
class FenetrePrincipaleTest : public Base {
protected:
  void TearDown() override {
    principale.reset();
    OublierClassesFenetres();
    Base::TearDown();
  }
  void creerPrincipale(ServicesFenetrePrincipale services = {}) {
    principale = std::make_unique<TFClientMain>(ContexteMenusComplet(), dossier.path(), dossier.path(), std::move(services));
  }
  // Shown (made first when it is not), resized to `taille` when given.
  void montrerPrincipale(QSize taille = QSize()) {
    if (!principale) creerPrincipale();
    if (taille.isValid()) principale->resize(taille);
    principale->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(principale.get()));
  }

  QTemporaryDir dossier;
  std::unique_ptr<TFClientMain> principale;
};
