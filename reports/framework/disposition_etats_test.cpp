// Every report window the menu opens, shown as the user sees it (the
// workstation in debug mode, so with its execution-time field): no two
// visible controls of one parent overlap and each lies whole inside its
// parent, so inside the window. The base's own controls (archive frame,
// CSV button, execution time) sit where the form left room for them.
#include "app/window_classes.h"
#include "foundation/ui/skin_test_support.h"
#include "individuals/photos/data_mod_photos.h"
#include "platform/db/schema_runner.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/framework/fenetres_etats.h"
#include "reports/framework/formes_etats_test_support.h"
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QTabBar>
#include <iostream>
#include <memory>

namespace {

// "name (class)" of a control and its named parents up to the window.
QString Nom(const QWidget* w, const QWidget* fenetre) {
  QStringList noms;
  for (const QWidget* p = w; p != nullptr && p != fenetre; p = p->parentWidget())
    if (!p->objectName().isEmpty()) noms.prepend(p->objectName());
  return noms.join(QLatin1Char('/')) + QStringLiteral(" (") + QString::fromLatin1(w->metaObject()->className()) +
         QLatin1Char(')');
}

// A control drawn as one piece: its own children are its parts.
bool Compose(const QWidget* w) {
  return qobject_cast<const QAbstractScrollArea*>(w) != nullptr || qobject_cast<const QComboBox*>(w) != nullptr ||
         qobject_cast<const QAbstractSpinBox*>(w) != nullptr || qobject_cast<const QTabBar*>(w) != nullptr;
}

// The faults under `parent`: two visible children that overlap, a child
// not whole inside its parent; `controles` counts the children looked at.
void Verifier(const QWidget* parent, const QWidget* fenetre, QStringList& fautes, int& controles) {
  QList<const QWidget*> enfants;
  for (const QObject* o : parent->children()) {
    const auto* w = qobject_cast<const QWidget*>(o);
    if (w == nullptr || w->isWindow() || !w->isVisible() || w->objectName().startsWith(QLatin1String("qt_")))
      continue;
    enfants << w;
  }
  const QRect dedans = parent->rect();
  for (int i = 0; i < enfants.size(); ++i) {
    const QWidget* a = enfants[i];
    ++controles;
    if (!dedans.contains(a->geometry()))
      fautes << Nom(a, fenetre) + QStringLiteral(" hors de son parent");
    for (int j = i + 1; j < enfants.size(); ++j)
      if (a->geometry().intersects(enfants[j]->geometry()))
        fautes << Nom(a, fenetre) + QStringLiteral(" sur ") + Nom(enfants[j], fenetre);
    if (!Compose(a)) Verifier(a, fenetre, fautes, controles);
  }
}

class DispositionEtatsTest : public FormesEtatsTest {
protected:
  void SetUp() override {
    FormesEtatsTest::SetUp();
    demarrerFormes();
    // The photo reports open only with their database.
    const QString photos = tmp.path() + QStringLiteral("/photos.gdb");
    Schema::createPhotosDatabase(TestDb::optionsFor(photos))->detach();
    SetDataModPhotos(new TDataModPhotos(nullptr, true, TestDb::optionsFor(photos)));
  }
  void TearDown() override {
    delete DataModPhotos();
    SetDataModPhotos(nullptr);
    FormesEtatsTest::TearDown();
  }
  SkinProgramme skin;
};

TEST_F(DispositionEtatsTest, NoControlOfAReportFormOverlapsAnotherOrLeavesTheWindow) {
  OublierClassesFenetres();
  EnregistrerFenetresEtats();
  const QStringList classes = ClassesFenetresEnregistrees();
  int formes = 0, modeles = 0;
  for (const QString& classe : classes) {
    std::unique_ptr<QWidget> f(TrouverClasseFenetre(classe)->Creer(0, -1));
    ++formes;
    if (qobject_cast<TFModelEtat*>(f.get()) != nullptr) ++modeles;
    montrer(*f);
    QApplication::processEvents();
    QStringList fautes;
    int controles = 0;
    Verifier(f.get(), f.get(), fautes, controles);
    EXPECT_GT(controles, 2) << classe.toStdString();
    EXPECT_TRUE(fautes.isEmpty()) << classe.toStdString() << " (" << f->width() << "x" << f->height() << "):\n  "
                                  << fautes.join(QStringLiteral("\n  ")).toStdString();
    f->close();
  }
  // Every registered class, the report forms' base under all but two (the
  // selection test window, the individual's situation sheet).
  EXPECT_EQ(formes, classes.size());
  EXPECT_EQ(modeles, formes - 2);
  EXPECT_GE(modeles, 81);
  std::cout << formes << " report windows checked, " << modeles << " report forms\n";
}

}  // namespace
