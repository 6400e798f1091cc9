// The favourites on a small menu of their own: edit modes, bars, pop-up
// mirror and the favourites file.
#include "app/favoris.h"
#include "foundation/common/user_settings.h"
#include "foundation/ui/control_tag.h"
#include "platform/base/errors.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolBar>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test gets its own menu bar, with two menus of source entries and the favourites menu, plus
// a tool bar, a pop-up and a temporary folder. Tests click by passing an action or a button to
// TraiterClic, then compare object names and button texts.
class FavorisTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The remembered visibility outlives a TFavoris and one test writes "0" there, so every test
    // starts again from "1", the value the hidden-buttons test expects to find unchanged.
    EcrireRegistreProgramme(true, "favorisButtons", "1");
    gestion = barre.addMenu("Gestion");
    regimes = ajouter(gestion, "Rgimes1", U("Régimes"));
    divisions = ajouter(gestion, "Division1", "Divisions");
    QMenu* etats = barre.addMenu("Etats");
    foyer = ajouter(etats, "MenuFoyerBilanprsences1", U("Bilan présences"));
    // A non-zero Tag on one source only, so that finding 9 on its favourite proves the Tag was
    // carried over.
    SetTag(foyer, 9);
    menu = barre.addMenu("Favoris");
    menu->setObjectName("MenuFavorisAutres");
    // The five fixed entries.
    menu->addSeparator()->setObjectName("NFavoris1");
    ajouter(menu, "MenuFavorisModeAjout", "Mode ajout de favoris");
    ajouter(menu, "MenuFavorisModeSuppession", "Mode suppression de favoris");
    menu->addSeparator()->setObjectName("NFavoris2");
    ajouter(menu, "MenuFavorisMasquerBoutons", "Masquer / afficher les boutons");
    favoris = creer();
  }
  // Kept apart from SetUp so that a test can drop the favourites and build them again over the
  // same menu and folder. No owner is given, so the unique_ptr alone destroys the object.
  std::unique_ptr<TFavoris> creer() {
    auto f = std::make_unique<TFavoris>(&barre, menu, nullptr);
    f->DossierFichiers = dossier.path();
    f->SetBarres(&outils, nullptr);
    f->SetPopup(&popup);
    // Records the sender and the source name instead of running a command; an empty list therefore
    // shows that a click ran nothing.
    f->Executer = [this](QObject* e, const QString& source) { executes << qMakePair(e, source); };
    return f;
  }
  static QAction* ajouter(QMenu* m, const char* nom, const QString& texte) {
    QAction* a = m->addAction(texte);
    a->setObjectName(nom);
    return a;
  }
  QStringList noms(const QWidget* w) const {
    QStringList l;
    for (const QAction* a : w->actions()) l << a->objectName();
    return l;
  }
  // Walks the actions on the bar rather than its child widgets, which gives the displayed order
  // and leaves out a button that is off the bar but not yet destroyed.
  QStringList boutons() const {
    QStringList l;
    for (QAction* a : outils.actions())
      if (auto* b = qobject_cast<TFavoriToolButton*>(outils.widgetForAction(a))) l << b->text();
    return l;
  }
  void ajoutUnCoup(QAction* a) {
    favoris->SetModeAjout(menu, true);
    EXPECT_TRUE(favoris->TraiterClic(a));
  }
  QAction* entree(const QString& nom) const { return menu->findChild<QAction*>(nom); }

  RecordingUserInteraction ui;
  QTemporaryDir dossier;
  QMenuBar barre;
  QMenu* gestion = nullptr;
  QMenu* menu = nullptr;
  QAction *regimes = nullptr, *divisions = nullptr, *foyer = nullptr;
  QToolBar outils;
  QMenu popup;
  // Declared after the folder, the bars and the menus, so it is destroyed before them: its
  // destructor may still write the favourites file and needs the folder to exist.
  std::unique_ptr<TFavoris> favoris;
  QList<QPair<QObject*, QString>> executes;
};

}  // namespace

TEST_F(FavorisTest, AddingPutsTheEntryAboveTheFixedOnesWithItsButtonAndPopupCopy) {
  ajoutUnCoup(regimes);
  EXPECT_FALSE(favoris->EnModeAjout()) << "one shot";
  ajoutUnCoup(divisions);
  EXPECT_EQ(noms(menu), QStringList({"Rgimes1_new", "Division1_new", "NFavoris1", "MenuFavorisModeAjout",
                                     "MenuFavorisModeSuppession", "NFavoris2", "MenuFavorisMasquerBoutons"}));
  EXPECT_EQ(boutons(), QStringList({U("Régimes"), "Divisions"}));
  // Every entry of the menu has its copy, separators included, and the suffixes pile up: Rgimes1
  // becomes Rgimes1_new in the menu and Rgimes1_new_popup here.
  EXPECT_EQ(noms(&popup), QStringList({"Rgimes1_new_popup", "Division1_new_popup", "NFavoris1_popup",
                                       "MenuFavorisModeAjout_popup", "MenuFavorisModeSuppession_popup",
                                       "NFavoris2_popup", "MenuFavorisMasquerBoutons_popup"}));
  EXPECT_TRUE(favoris->Modifie);
  ASSERT_FALSE(ui.shown.isEmpty());
  EXPECT_EQ(ui.lastText(), U("Le favori a été créé"));
  EXPECT_TRUE(executes.isEmpty()) << "an edit click runs nothing";
}

TEST_F(FavorisTest, EditErrorsChangeNothing) {
  struct Cas {
    const char* nom;
    std::function<void()> preparer;
    std::function<QObject*()> clic;
    const char* message;
  };
  ajoutUnCoup(regimes);
  const Cas cas[] = {
      {"same entry twice", [&] { favoris->SetModeAjout(menu, false); }, [&] { return regimes; }, "Le favori existe déjà"},
      {"a favourite in add mode", [&] { favoris->SetModeAjout(menu, false); }, [&] { return entree("Rgimes1_new"); },
       "Ce menu est déjà un favori"},
      {"a button in remove mode", [&] { favoris->SetModeSuppression(menu, false); },
       [&] { return outils.findChildren<TFavoriToolButton*>().value(0); }, "Supprimez les favoris depuis le menu favoris"},
      {"a plain entry in remove mode", [&] { favoris->SetModeSuppression(menu, false); }, [&] { return divisions; },
       "Ce menu n'est pas un favori"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    c.preparer();
    QObject* cible = c.clic();
    ASSERT_NE(cible, nullptr);
    try {
      favoris->TraiterClic(cible);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), U(c.message));
    }
    EXPECT_EQ(noms(menu).first(), "Rgimes1_new");
    // The five fixed entries plus the one favourite added before the loop; a refused edit leaves
    // this count as it was.
    EXPECT_EQ(menu->actions().size(), 6);
    // These modes are not one-shot, so the mode is ended by hand and the next case starts from
    // none.
    favoris->QuitterModes();
  }
}

TEST_F(FavorisTest, RemovingThroughThePopupCopyTakesTheMenuEntry) {
  ajoutUnCoup(regimes);
  ajoutUnCoup(divisions);
  favoris->SetModeSuppression(menu, true);
  QAction* copie = popup.findChild<QAction*>("Rgimes1_new_popup");
  ASSERT_NE(copie, nullptr);
  EXPECT_TRUE(favoris->TraiterClic(copie));
  // No event loop runs in the test, so objects released with deleteLater go only when their
  // deletion events are sent here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(noms(menu).first(), "Division1_new");
  EXPECT_EQ(boutons(), QStringList({"Divisions"}));
  EXPECT_FALSE(popup.findChild<QAction*>("Rgimes1_new_popup"));
  EXPECT_FALSE(favoris->EnModeSuppression());
  EXPECT_EQ(ui.lastText(), U("Le favori a été supprimé"));
}

TEST_F(FavorisTest, HiddenButtonsAreRebuiltWhenShownAndRemoveModeRemembersNothing) {
  favoris->AfficherBoutons(false, false);  // the remove mode hides them this way
  EXPECT_EQ(LireRegistreProgramme(true, "favorisButtons", "?"), "1") << "nothing written without remembering";
  EXPECT_TRUE(favoris->BoutonsVisibles);
  favoris->AfficherBoutons(false, true);
  EXPECT_EQ(LireRegistreProgramme(true, "favorisButtons", "?"), "0");
  ajoutUnCoup(regimes);
  EXPECT_TRUE(boutons().isEmpty()) << "no button while hidden";
  // Régimes was added while no button was shown, so its button can only come from rebuilding the
  // bar out of the menu.
  favoris->AfficherBoutons(true, true);
  EXPECT_EQ(boutons(), QStringList({U("Régimes")}));
  EXPECT_TRUE(outils.isVisible() || !outils.isHidden());
}

TEST_F(FavorisTest, AFavouriteRunsLikeItsSourceAndHidesWithIt) {
  ajoutUnCoup(foyer);
  QAction* favori = entree("MenuFoyerBilanprsences1_new");
  ASSERT_NE(favori, nullptr);
  EXPECT_EQ(Tag(favori), 9) << "the source's Tag";
  favori->trigger();
  auto* bouton = outils.findChildren<TFavoriToolButton*>().value(0);
  ASSERT_NE(bouton, nullptr);
  bouton->click();
  ASSERT_EQ(executes.size(), 2);
  // The command receives the source's name, with "_new" cut, while the sender stays the favourite
  // itself.
  EXPECT_EQ(executes[0], qMakePair(static_cast<QObject*>(favori), QString("MenuFoyerBilanprsences1")));
  EXPECT_EQ(executes[1].first, bouton) << "the button is the sender";
  EXPECT_EQ(TFavoris::EntreeDe(bouton), favori);
  favoris->SuivreVisibilite([](const QString& source) { return source != "MenuFoyerBilanprsences1"; });
  EXPECT_FALSE(favori->isVisible());
  EXPECT_FALSE(popup.findChild<QAction*>("MenuFoyerBilanprsences1_new_popup")->isVisible());
  EXPECT_TRUE(boutons().isEmpty() || !outils.actions().last()->isVisible());
}

TEST_F(FavorisTest, TheFileRoundTripSkipsEntriesThatNoLongerExist) {
  ajoutUnCoup(regimes);
  ajoutUnCoup(foyer);
  favoris->EnregistrerFavoris();
  QFile f(dossier.filePath("favoris1.txt"));
  ASSERT_TRUE(f.open(QIODevice::Append));
  f.write("MenuDisparu1_new\n");
  f.close();
  favoris.reset();
  // The entries belong to the menu and can outlast the favourites object; left there, they would
  // let the check below pass without any loading. actions() returns a copy of the list, so
  // deleting inside the loop does not disturb it.
  for (QAction* a : menu->actions())
    if (qobject_cast<TFavoriMenuItem*>(a)) delete a;
  favoris = creer();
  favoris->ChargerFavoris();
  EXPECT_EQ(noms(menu).mid(0, 3), QStringList({"Rgimes1_new", "MenuFoyerBilanprsences1_new", "NFavoris1"}));
  EXPECT_FALSE(favoris->EnModeAjout());
  EXPECT_FALSE(favoris->Modifie);
}

TEST_F(FavorisTest, AUserWithoutFileTakesTheCurrentFoldersOne) {
  QTemporaryDir courant;
  // The current folder is shared by the whole process: it is put back right after the loading,
  // before the temporary folder is removed.
  const QString avant = QDir::currentPath();
  QDir::setCurrent(courant.path());
  {
    // The inner block closes the file, which writes its contents out before ChargerFavoris reads
    // it.
    QFile f("favoris1.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Division1_new\nNFavoris1\n");
  }
  favoris->ChargerFavoris();
  QDir::setCurrent(avant);
  EXPECT_EQ(noms(menu).first(), "Division1_new");
  // Leaving saves into the user's own folder, not the shared one.
  favoris->Modifie = true;
  favoris.reset();
  EXPECT_TRUE(QFile::exists(dossier.filePath("favoris1.txt")));
}
