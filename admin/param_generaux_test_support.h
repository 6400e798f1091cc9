#pragma once
// The general parameters window on a copy of the school, for the window's
// tests: opened on a page with the administrator password answered by the
// test, its pages reached and its controls found by name.
#include "admin/param_generaux_form.h"
#include "app/data/cdm_test_support.h"
#include <QtTest/QTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTabWidget>
#include <memory>

class ParamGenerauxFenetreTest : public CdmTest {
protected:
  void TearDown() override {
    f.reset();
    CdmTest::TearDown();
  }
  // The window on the visible tab `page`, the central module made first when missing.
  TFParamGeneraux& ouvrirFenetre(int page) {
    if (!module) creer();
    f.reset(TFParamGeneraux::CreateAvecPage(page));
    f->DemanderMotPasseAdmin = [this] { return motPasseAccepte; };
    f->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    return *f;
  }
  void allerA(QWidget* page) {
    for (int i = 0; i < f->ParamGenTPC->count(); ++i)
      if (static_cast<QScrollArea*>(f->ParamGenTPC->widget(i))->widget() == page) f->ParamGenTPC->setCurrentIndex(i);
  }
  template <class T>
  T* controle(const char* nom) {
    T* c = f->findChild<T*>(QString::fromLatin1(nom));
    EXPECT_TRUE(c) << nom;
    return c;
  }
  // The texts shown as messages, in order.
  QStringList messages() const {
    QStringList out;
    for (const auto& s : ui.shown)
      if (s.kind == QLatin1String("message")) out << s.text;
    return out;
  }

  std::unique_ptr<TFParamGeneraux> f;
  bool motPasseAccepte = true;
};
