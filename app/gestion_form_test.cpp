/*
 * Drives the window registry with real widgets, then the placeholder windows and the table of
 * window classes. The test window adds itself in its constructor and removes itself in its
 * destructor, so creating, closing and deleting widgets is what moves the list and the menu.
 * Expectations compare the class lookup, the object names and the menu items, which must stay in
 * step. Each test builds its own registry; only the placeholder test installs one for the whole
 * program.
 */
#include "app/gestion_form.h"
#include "platform/testing/test_support.h"
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A child window that registers itself as record forms do.
class FenetreEssai : public QWidget, public IFenetreEnregistrement {
public:
  FenetreEssai(TgestionForm& registre, const QString& classe, const QString& nom, const QString& titre)
      : registre_(registre) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(nom);
    setWindowTitle(titre);
    TgestionForm::SetNomClasse(this, classe);
    // Last in the constructor, because Ajouter copies the object name and the title as they stand;
    // names given later would not reach the menu item.
    registre_.Ajouter(this);
  }
  // Runs while the QWidget part is still whole, so the registry can still read the object name it
  // needs to find the menu item.
  ~FenetreEssai() override { registre_.Retirer(this); }
  void SetIdEnregistrement(int id) override { Id = id; }
  void SetEtatFenetre(Qt::WindowStates etat) override {
    // Counted so that a test can tell a restore made through the interface from one made directly
    // on the widget.
    ++Restaurations;
    setWindowState(etat);
  }
  int Id = -1;
  int Restaurations = 0;

private:
  TgestionForm& registre_;
};

QStringList items(QMenu& menu) {
  QStringList l;
  for (QAction* a : menu.actions()) l << a->objectName() + "=" + a->text();
  return l;
}

}  // namespace

TEST(GestionFormTest, OneWindowPerClassAndTheMenuFollowsThem) {
  QMenu menu;
  TgestionForm registre(&menu);
  auto* individu = new FenetreEssai(registre, "TFGestionIndividu", "FGestionIndividu", "Individus");
  auto* regime = new FenetreEssai(registre, "TFRegime", "FRegime", U("Régimes"));
  auto* division = new FenetreEssai(registre, "TFDivision", "FDivision", "Divisions");
  EXPECT_EQ(items(menu), QStringList({"menuFGestionIndividu=Individus", U("menuFRegime=Régimes"), "menuFDivision=Divisions"}));
  EXPECT_TRUE(registre.EstOuverte("TFRegime"));
  EXPECT_FALSE(registre.EstOuverte("tfregime")) << "class names compare exactly";
  EXPECT_EQ(registre.GetFenetre("TFDivision"), division);
  EXPECT_EQ(registre.GetFenetre("TFEncaissement"), nullptr);

  // Activating an open record form gives it the record and restores it.
  individu->show();
  individu->showMinimized();
  registre.Activer("TFGestionIndividu", false, 42);
  EXPECT_EQ(individu->Id, 42);
  EXPECT_EQ(individu->Restaurations, 1);
  EXPECT_FALSE(individu->isMinimized());
  registre.Activer("TFGestionIndividu");
  EXPECT_EQ(individu->Id, 42) << "no record given: the id stays";
  registre.Activer("TFInconnue", false, 7);  // nothing registered: nothing happens

  // A closed window leaves the list and the menu.
  regime->close();
  // Closing only schedules the deletion, as the window deletes itself on close; the destructor,
  // and with it Retirer, runs here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(items(menu), QStringList({"menuFGestionIndividu=Individus", "menuFDivision=Divisions"}));
  EXPECT_EQ(registre.Noms(), QStringList({"FGestionIndividu", "FDivision"}));
  EXPECT_FALSE(registre.EstOuverte("TFRegime"));

  registre.FermerAutresFenetres("FDivision");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(registre.Fenetres(), QList<QWidget*>({division}));
  EXPECT_EQ(items(menu), QStringList({"menuFDivision=Divisions"}));
  // A direct delete runs the destructor at once, with no event to send.
  delete division;
  EXPECT_TRUE(registre.Fenetres().isEmpty());
  EXPECT_TRUE(menu.actions().isEmpty());
}

TEST(GestionFormTest, AWindowWithoutInterfaceIsShownAndRestoredItself) {
  TgestionForm registre;
  QWidget simple;
  simple.setObjectName("FSimple");
  registre.Ajouter(&simple);
  EXPECT_EQ(TgestionForm::NomClasse(&simple), "QWidget");
  simple.showMinimized();
  // The window has neither a "nomClasse" nor the record interface: it is found under QWidget, the
  // 3 is dropped and the minimised state is cleared on the window itself.
  registre.Activer("QWidget", false, 3);
  EXPECT_FALSE(simple.isMinimized());
  EXPECT_TRUE(simple.isVisible());
  // A plain QWidget does not leave the registry by itself.
  registre.Retirer(&simple);
  EXPECT_FALSE(registre.EstOuverte("QWidget"));
}

#include "app/window_classes.h"
#include "platform/testing/screenshot.h"
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>

TEST(WindowClassesTest, PlaceholdersStandForTheirClass) {
  TgestionForm registre;
  // The placeholder registers itself with the program's registry, so the local one has to be
  // installed before it is created.
  SetGestionForm(&registre);
  QWidget* editeur = CreerFenetreAttente("TFRegime", U("Régimes"), GenreFenetre::Editeur);
  EXPECT_EQ(editeur->objectName(), "FRegime");
  EXPECT_EQ(editeur->windowTitle(), U("Régimes"));
  EXPECT_EQ(editeur->findChild<QLabel*>("LabelAttente")->text(), U("Cette fonction n'est pas encore disponible."));
  EXPECT_TRUE(registre.EstOuverte("TFRegime"));
  RenderScreenshot(*editeur, U("fenetre_attente.png"));
  delete editeur;
  EXPECT_FALSE(registre.EstOuverte("TFRegime"));

  std::unique_ptr<QWidget> dialogue(CreerFenetreAttente("TFParamGeneraux", U("Paramètres généraux"), GenreFenetre::Dialogue));
  EXPECT_NE(qobject_cast<QDialog*>(dialogue.get()), nullptr);
  EXPECT_EQ(TgestionForm::NomClasse(dialogue.get()), "TFParamGeneraux");
  EXPECT_FALSE(registre.EstOuverte("TFParamGeneraux")) << "dialogs are modal, never registered";
  SetGestionForm(nullptr);

  int appels = 0;
  EnregistrerClasseFenetre("TFDivision", {GenreFenetre::Editeur, [&](int mode, int id) {
                                            ++appels;
                                            EXPECT_EQ(mode, 1);
                                            EXPECT_EQ(id, -1);
                                            return nullptr;
                                          }});
  ASSERT_NE(TrouverClasseFenetre("TFDivision"), nullptr);
  // The null result is the function's own return value, not a failed lookup: the counter shows
  // that it was called, once.
  EXPECT_EQ(TrouverClasseFenetre("TFDivision")->Creer(1, -1), nullptr);
  EXPECT_EQ(appels, 1);
  EXPECT_EQ(TrouverClasseFenetre("TFRegime"), nullptr);
  // The table is program-wide and its function holds a reference to a local of this test, so it is
  // emptied before the test ends.
  OublierClassesFenetres();
  EXPECT_EQ(TrouverClasseFenetre("TFDivision"), nullptr);
}
