// The menu sets as built, and the commands they run, through a recording
// window-class registry.
#include "admin/form_suppression.h"
#include "app/fenetre_refusant_test_support.h"
#include "app/favoris.h"
#include "app/gestion_form.h"
#include "program/menu_commandes.h"
#include "foundation/data/logger.h"
#include "app/session/installation_settings.h"
#include "app/session/mot_passe_memoire.h"
#include "app/session/password_hash.h"
#include "platform/base/clock.h"
#include "foundation/common/constants.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/etat_affichage_module.h"
#include "foundation/ui/modal_script.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "foundation/ui/result_table.h"
#include "terminals/devices/lecteur_etat_form.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolBar>
#include <gtest/gtest.h>
#include <memory>

namespace {

// What a fake window saw while it was shown.
struct Vu {
  QString Classe;
  bool Modal = false;
  // Holds just what the command set on the window by name: the class name that the fake gives
  // itself is left out of the copy.
  QVariantMap Proprietes;
  QString Titre;
  bool ReferenceGlobale = false;
  bool SuppressionEnCours = false;
};

// Stands in for every dialog class of the registry. Its exec enters no event loop: it notes the
// state of the moment and returns the result fixed at registration, so a command that shows it
// runs to its end inside the click and the test can check `vus` straight afterwards.
class FauxDialogue : public QDialog {
public:
  // `vus` is kept by reference, so the list must outlive the dialog. Here it is a member of the
  // fixture.
  FauxDialogue(QString classe, QList<Vu>& vus, int resultat, bool lever)
      : classe_(std::move(classe)), vus_(vus), resultat_(resultat), lever_(lever) {
    TgestionForm::SetNomClasse(this, classe_);
  }
  int exec() override {
    Vu v;
    v.Classe = classe_;
    v.Modal = true;
    // The fake declares no Qt property of its own, so the values a command gives, such as Service
    // or Mode, become dynamic properties and are listed here. The value is read now because the
    // command deletes the window once exec has returned.
    for (const QByteArray& n : dynamicPropertyNames())
      if (n != "nomClasse") v.Proprietes.insert(QString::fromLatin1(n), property(n.constData()));
    v.Titre = windowTitle();
    // True only when the reference is this very object, not another window of the same class, and
    // only while the dialog is being shown. The tests check separately that the reference is null
    // afterwards.
    v.ReferenceGlobale = ReferenceGlobale(classe_) == this;
    v.SuppressionEnCours = SuppressionEnCours;
    // The record is added before the possible throw, so a window that raises still leaves its
    // trace in `vus`.
    vus_ << v;
    if (lever_) throw Error("la fenêtre a levé");
    return resultat_;
  }

private:
  QString classe_;
  QList<Vu>& vus_;
  int resultat_;
  bool lever_;
};

// Installs the commands with recording services and gives the window classes fakes, so that a test
// clicks an entry and reads what happened from `vus` (dialogs shown), `creees` (editors created),
// `faits` (services called) and `ui` (messages). A test that needs another service calls
// InstallerCommandesMenus again before making its window, and one that needs another window result
// registers the class again.
class CommandesTest : public ::testing::Test {
protected:
  void SetUp() override {
    ServicesCommandes s;
    // The services capture the fixture and read its members when they are called, so a test can
    // change `trimestre` or `motPasse` between two clicks without installing the commands again.
    s.TrimestreCourant = [this] { return trimestre; };
    s.TerminerApplication = [this] { faits << "terminer"; };
    // The two prompts leave different words in `faits`, which is how a test tells whether a
    // command asked the plain or the remembered administrator code.
    s.DemanderMotPasseAdministrateur = [this] {
      faits << "mot de passe";
      return motPasse;
    };
    s.DemanderMotPasseMemorise = [this] {
      faits << "mot de passe memorise";
      return motPasse;
    };
    // Behaves as a cancelled connection dialog, which raises instead of returning an empty string.
    // The command is then expected to show this text to the user.
    s.ConnexionBase = []() -> QString { throw Error(U("Paramètres non renseignés")); };
    InstallerCommandesMenus(s);
    // Every window class of the commands answers with a recording fake.
    QSet<QString> classes;
    for (const DefinitionCommande& d : CommandesFenetres()) classes.insert(d.Classe);
    // Names added by hand to those of the command table, so that they answer with a fake as well.
    // A class present in both places is registered once, since the set drops duplicates.
    for (const char* c : {"TFClotureT", "TFClotureAnnu", "TFOutils", "TFormBadge2", "TFRestauration", "TFSauvegarde",
                          "TFRecherche", "TFParamGeneraux", "TFStopProgrammes", "TFormGetRIB", "TFTestAcces", "TFormSelectSQL"})
      classes.insert(c);
    for (const QString& c : classes) enregistrer(c);
  }
  // The command table and the class registry are shared by the whole process. Both are emptied so
  // that no later test runs a service or a creator that points into this destroyed fixture.
  void TearDown() override {
    TFClientMain::OublierCommandes();
    OublierClassesFenetres();
  }
  // Takes the kind from the command table, and Dialogue for a class the table does not name.
  // Registering a class again replaces its fake, which lets a test change the result or make the
  // window raise after SetUp. For an editor, `resultat` and `lever` have no effect.
  void enregistrer(const QString& classe, int resultat = QDialog::Rejected, bool lever = false) {
    GenreFenetre genre = GenreFenetre::Dialogue;
    for (const DefinitionCommande& d : CommandesFenetres())
      if (classe == d.Classe) genre = d.Genre;
    if (genre == GenreFenetre::Editeur) {
      // The class is noted at creation, not at each click, so a second click that only brings the
      // editor forward adds nothing to `creees`.
      EnregistrerClasseFenetre(classe, {genre, [this, classe](int, int) -> QWidget* {
                                          creees << classe;
                                          return CreerFenetreAttente(classe, classe, GenreFenetre::Editeur);
                                        }});
      return;
    }
    // The creator runs long after this function has returned, so it copies the class, the result
    // and the flag. Only the fixture is reached through its pointer.
    EnregistrerClasseFenetre(classe, {genre, [this, classe, resultat, lever](int, int) -> QWidget* {
                                        auto* d = new FauxDialogue(classe, vus, resultat, lever);
                                        ouverts << d;
                                        return d;
                                      }});
  }
  // Builds the main window for a context. An empty service set is filled with seven services so
  // that entries tied to a service are available; a test about services must therefore name at
  // least one. Version3 is forced on whatever the caller asked. Favourites and other files go to
  // the temporary folder, which disappears with the test.
  std::unique_ptr<TFClientMain> fenetre(ContexteMenus c = {}) {
    if (c.ServicesActifs.empty()) c.ServicesActifs = {1, 2, 3, 4, 5, 7, 9};
    c.Version3 = true;
    auto f = std::make_unique<TFClientMain>(c, dossier.path(), dossier.path());
    f->FavorisFenetre()->DossierFichiers = dossier.path();
    return f;
  }
  // Runs the entry with its own action as sender, which is how the command learns the Tag, name
  // and caption of the click. The entry is run directly, whether or not the menu currently shows
  // it. A missing entry is reported, but the ASSERT leaves only this helper and the calling test
  // goes on.
  void clic(TFClientMain& f, const QString& nom) {
    QAction* a = f.Action(nom);
    ASSERT_NE(a, nullptr) << qPrintable(nom);
    f.ExecuterMenu(nom, a);
  }
  // A QPointer becomes null when its widget is destroyed, so one that is still set means a dialog
  // was not deleted. With no dialog created the answer is also true, so it is worth checking `vus`
  // first.
  bool tousLibres() const {
    for (const QPointer<QWidget>& w : ouverts)
      if (w) return false;
    return true;
  }

  RecordingUserInteraction ui;
  QTemporaryDir dossier;
  QList<Vu> vus;
  QStringList creees, faits;
  QList<QPointer<QWidget>> ouverts;
  int trimestre = 1;
  bool motPasse = true;
};

struct Ligne {
  QString Set, Name, Caption, Handler;
  int Depth = 0, Tag = 0;
  bool Hidden = false;
};

// Reads the expected menus, one tab-separated entry per line, in the column order set, depth,
// name, caption, Tag, visibility, handler. Lines starting with # and empty lines are skipped.
// Every other line needs all seven columns, the last one being left empty for an entry without
// command, because they are indexed without a check.
QList<Ligne> listing() {
  QList<Ligne> l;
  QFile f(QStringLiteral(APP_TESTDATA "/menu_layout.txt"));
  // EXPECT rather than ASSERT, since ASSERT can only be used in a function that returns nothing.
  EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
  QTextStream in(&f);
  while (!in.atEnd()) {
    const QString ligne = in.readLine();
    if (ligne.startsWith('#') || ligne.isEmpty()) continue;
    const QStringList c = ligne.split('\t');
    l << Ligne{c[0], c[2], c[3], c[6], c[1].toInt(), c[4].toInt(), c[5] == "hidden"};
  }
  return l;
}

}  // namespace

// Every set as built: the names, captions, Tags, design visibility and
// nesting of the listing, every handler bound to a command.
TEST_F(CommandesTest, TheBuiltSetsFollowTheListingAndEveryHandlerResolves) {
  // The model as designed, with no context rules applied: it is compared with the listing, while
  // the window `f` is used to check the objects built from it.
  const MenuModel design;
  auto f = fenetre();
  const QList<Ligne> attendu = listing();
  // Stops the test on a difference, because the loop below reads both lists with the same index.
  ASSERT_EQ(attendu.size(), design.Items().size());
  QHash<QString, QSet<QString>> parJeu;
  for (int i = 0; i < attendu.size(); ++i) {
    const Ligne& l = attendu[i];
    const MenuItem& m = design.Items()[i];
    SCOPED_TRACE(qPrintable(l.Name));
    EXPECT_EQ(m.Set, l.Set);
    EXPECT_EQ(m.Name, l.Name);
    if (!l.Handler.startsWith("action:")) {
      EXPECT_EQ(m.Caption, l.Caption);
    }
    EXPECT_EQ(m.Tag, l.Tag);
    EXPECT_EQ(m.Visible, !l.Hidden);
    EXPECT_EQ(m.Handler, l.Handler);
    int profondeur = 0;
    // Parent is the index of the enclosing item, negative at the top level. An entry inside a
    // submenu of a top-level menu climbs twice before reaching a negative index, which gives depth
    // 2.
    for (int p = m.Parent; p >= 0; p = design.Items()[p].Parent) ++profondeur;
    EXPECT_EQ(profondeur, l.Depth);
    EXPECT_FALSE(parJeu[l.Set].contains(l.Name)) << "names unique per set";
    parJeu[l.Set].insert(l.Name);
    // The built object.
    QAction* a = f->Action(l.Name);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->objectName(), l.Name);
    EXPECT_EQ(Tag(a), l.Tag);
    // An entry with sub-items exists as two objects, the menu and the action that opens it. Both
    // must carry the name and the Tag, since code may look up either one.
    if (QMenu* sous = a->menu()) {
      EXPECT_EQ(sous->objectName(), l.Name);
      EXPECT_EQ(Tag(sous), l.Tag);
    }
    if (!l.Handler.isEmpty() && !l.Handler.startsWith("action:"))
      EXPECT_TRUE(TFClientMain::CommandeEnregistree(l.Handler)) << qPrintable(l.Handler);
  }
  // Handlers that window controls bind.
  for (const char* h : {"FavorisImageClick", "ImageMouvementSearchClick", "Sortirdumodeditiondefavoris1Click",
                        "ButtonTestClick", "Excelltocsv1Click", "Excelltvrkv1Click"})
    EXPECT_TRUE(TFClientMain::CommandeEnregistree(h)) << h;
  // The top-level entries with a command and no sub-items are plain actions of the bar.
  QMenuBar* principal = f->Barre("MainMenu1");
  for (const char* n : {"menuWebCam", "MenuPorvexAdmin", "MenuTopPreEncaissement", "menuLireChequeUSB"}) {
    QAction* a = f->Action(n);
    EXPECT_TRUE(principal->actions().contains(a)) << n;
    EXPECT_EQ(a->menu(), nullptr) << n;
  }
  QAction* individus = f->Action("VRKPrintIndividus1");
  EXPECT_TRUE(f->Barre("MainMenuVRKPrintMonitor")->actions().contains(individus));
  EXPECT_EQ(individus->menu(), nullptr);
  // Separators follow the entries the rules show and hide with them.
  for (const char* n : {"Choisirunindividu1", "MenuHandkey", "MenuPronote"}) {
    // A separator is found by the name of its entry followed by "Separateur". It is a separate
    // action, so nothing in Qt hides it along with the entry; the comparison below fails if a rule
    // changes only one of the two.
    QAction* s = f->findChild<QAction*>(QString(n) + "Separateur");
    ASSERT_NE(s, nullptr) << n;
    EXPECT_TRUE(s->isSeparator());
    EXPECT_EQ(s->isVisible(), f->Action(n)->isVisible()) << n;
  }
}

TEST_F(CommandesTest, TheFiveBarsLiveWhileTheWorkstationSwitches) {
  auto f = fenetre();
  QList<QPointer<QMenuBar>> barres;
  // The bars are noted as guarded pointers before the first switch, so a bar deleted by any of the
  // switches shows up as null at the end.
  for (const QString& jeu : TFClientMain::JeuxMenus) barres << f->Barre(jeu);
  EXPECT_EQ(f->menuBar(), f->Barre("MainMenu1"));
  ContexteMenus c = f->Contexte();
  // In the third case both the printing and the access flags are on and the access bar is
  // expected, so access wins over printing. The last case returns to the main set, which proves
  // that a bar already replaced once can be used again.
  for (const auto& [cafeteria, impression, acces, jeu] :
       {std::tuple{true, false, false, "MainMenuCafeteria"}, std::tuple{false, true, false, "MainMenuVRKPrintMonitor"},
        std::tuple{false, true, true, "MainMenuAcces"}, std::tuple{false, false, false, "MainMenu1"}}) {
    c.CafeteriaMode = cafeteria;
    c.VRKPrintVersion = impression;
    c.AccesSeul = acces;
    f->Reappliquer(c);
    // Runs the pending deletions at once. Without this, a replaced bar handed to deleteLater would
    // still exist at the final check and its loss would go unnoticed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(f->menuBar()->objectName(), jeu);
  }
  for (const auto& b : barres) EXPECT_FALSE(b.isNull()) << "a replaced bar is kept";
}

TEST_F(CommandesTest, EditItemsActOnTheFocusedControl) {
  auto f = fenetre();
  f->show();
  auto* edit = new QLineEdit("ticket", f->MdiArea()->viewport());
  edit->show();
  edit->activateWindow();
  edit->setFocus();
  // The focus is requested again after the window is activated, since a widget gets the
  // application's focus only in the active window. Some platforms never grant it, hence the skip
  // below.
  QApplication::setActiveWindow(f.get());
  edit->setFocus();
  if (QApplication::focusWidget() != edit) GTEST_SKIP() << "no focus on this platform";
  f->Action("outslectionner1")->trigger();
  EXPECT_EQ(edit->selectedText(), "ticket");
}

// The values each window command gives, and how its window is shown.
TEST_F(CommandesTest, WindowCommandsGiveTheirValuesAndFreeTheirWindow) {
  auto f = fenetre();
  struct Cas {
    const char* entree;
    const char* classe;
    // Only the properties listed here are compared, so a command may give more of them without
    // failing. A case with an empty map checks the class and the modal display only.
    QVariantMap proprietes;
    const char* titre = nullptr;
  };
  const Cas cas[] = {
      {"MenuFoyerBilanprsences1", "TFEtatPassagesBilanPresences", {{"Service", 9}}},
      {"MenuFoyerListedetail", "TFEtatPassagesCafeteriaListeDetail_Lecteur", {{"Service", 9}}},
      {"EtatPassagesRestaurationBilanPresencesQuotientRegime", "TFEtatPassagesBilanPresences",
       {{"Service", 1}, {"Mode", "quotientRegime"}}},
      {"EtatGeneralListeGenerale", "TFEtatGeneralIndividus", {{"DateBetweenEnabled", false}}, "Liste générale"},
      {"EtatGeneralSoldesDebiteurs", "TFEtatGeneralSoldes", {{"ModeSoldes", 1}}},
      {"Importationdespassages1", "TFRattrapageStylo", {{"Source", 3}}},
      {"MenuImportPassageHandkey", "TFRattrapageStylo", {{"Source", 4}}},
      {"MenuAideAutoProduits", "TAidesCollectivesForm", {{"TypeAide", 2}}},
      {"MenuFichierFCAREG", "TFEtatGeneralSoldes", {{"ModeSoldes", 1}, {"Mode", "fichierCreances"}}},
      {"EtatPassagesRestaurationBilanPresencesQuotient", "TFEtatPassagesBilanPresences",
       {{"Service", 1}, {"Mode", "quotient"}}},
      {"EtatPassagesTousLesPassages", "TFEtatPassages", {}},
      {"Soldesessai1", "TFEtatGeneralSoldesEssai2", {}},
      {"MenuEtatSoldesEssai2", "TFEtatGeneralSoldesEssai2", {}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.entree);
    // Cleared for each entry so that the size of 1 below means one window for this click, neither
    // none nor two.
    vus.clear();
    clic(*f, c.entree);
    ASSERT_EQ(vus.size(), 1);
    EXPECT_EQ(vus[0].Classe, c.classe);
    EXPECT_TRUE(vus[0].Modal);
    for (auto it = c.proprietes.begin(); it != c.proprietes.end(); ++it)
      EXPECT_EQ(vus[0].Proprietes.value(it.key()), it.value()) << qPrintable(it.key());
    if (c.titre) EXPECT_EQ(vus[0].Titre, U(c.titre));
    EXPECT_TRUE(tousLibres()) << "freed whatever its result";
  }
  // The cafeteria set's "Liste détail" has no Tag: service 5.
  const MenuModel& m = f->Menus();
  QString listeDetail;
  // The entry is looked up by set and caption and then clicked by the name found, so the test does
  // not depend on how that name is written.
  for (const MenuItem& i : m.Items())
    if (i.Set == "MainMenuCafeteria" && i.Caption == U("Liste détail")) listeDetail = i.Name;
  vus.clear();
  clic(*f, listeDetail);
  ASSERT_EQ(vus.size(), 1);
  EXPECT_EQ(vus[0].Proprietes.value("Service"), 5);
  // Entries that the layout does not carry, told apart by their name or caption.
  const DefinitionCommande* supprimes = nullptr;
  const DefinitionCommande* bourses = nullptr;
  for (const DefinitionCommande& d : CommandesFenetres()) {
    if (QString(d.Handler) == "MenuPassagesDeletedRestoClick") supprimes = &d;
    if (QString(d.Handler) == "EtatBoursesGeneraleClick") bourses = &d;
  }
  ASSERT_TRUE(supprimes && bourses);
  // Returns the first value given under a name, or an invalid QVariant when the command gives
  // none.
  const auto valeur = [](const QList<QPair<QByteArray, QVariant>>& v, const char* n) {
    for (const auto& p : v)
      if (p.first == n) return p.second;
    return QVariant();
  };
  // These clicks have no sender and a Tag of 0, so the answer can come only from the name or the
  // caption: the first gives service 4, the second service 1. In the two "Totaux" checks the name
  // is the same "x", which leaves the caption alone to decide.
  EXPECT_EQ(valeur(ValeursCommande(*supprimes, Clic{nullptr, "menuResasDeleted", U("Réservation supprimées"), 0}), "Service"), 4);
  EXPECT_EQ(valeur(ValeursCommande(*supprimes, Clic{nullptr, "MenuPassagesDeletedResto", U("Passages supprimés"), 0}), "Service"), 1);
  EXPECT_EQ(valeur(ValeursCommande(*bourses, Clic{nullptr, "x", "Total bourses", 0}), "Totaux"), true);
  EXPECT_EQ(valeur(ValeursCommande(*bourses, Clic{nullptr, "x", "Bourses", 0}), "Totaux"), false);
}

// A window of a command that refuses to close (a record still being typed)
// stays shown and modal, so that the user finishes the record; once it
// closes, the command ends and frees it.
TEST_F(CommandesTest, AWindowThatRefusesToCloseStaysShownUntilItCloses) {
  auto f = fenetre();
  VerifierFenetreQuiRefuseDeFermer(
      [&] { OuvrirFenetreCommande(*f, U("TFRefuse"), GenreFenetre::Dialogue, U("Refuse")); }, "the command");
}

TEST_F(CommandesTest, EditorsOpenOncePerClassAndTheBalancesCloseTheFileFirst) {
  auto f = fenetre();
  // Two clicks for one creation: the second must find the open editor through the window manager
  // instead of calling the creator again.
  clic(*f, "Rgimes1");
  clic(*f, "Rgimes1");
  EXPECT_EQ(creees, QStringList({"TFGestionRegime"}));
  EXPECT_EQ(f->MdiArea()->subWindowList().size(), 1) << "a child window";
  f->OpenMdiForm("TFGestionIndividu", "Fiches Individuelles");
  ASSERT_TRUE(f->Gestion().EstOuverte("TFGestionIndividu"));
  // The individual's file must be closed before the balances dialog is shown. The dialog itself is
  // modal and already gone when the click returns, so only the closing of the file is left to see,
  // along with the record in `vus`.
  clic(*f, "EtatGeneralSoldes");
  EXPECT_FALSE(f->Gestion().EstOuverte("TFGestionIndividu"));
  ASSERT_EQ(vus.size(), 1);
  EXPECT_EQ(vus[0].Proprietes.value("ModeSoldes"), 0);
  // "Fiches Individuelles" closes the regimes and divisions windows.
  clic(*f, "Division1");
  // Run while both the regimes and the divisions editors are open, so that one click has to close
  // the two of them before it opens the file.
  clic(*f, "FicheIndividuelle1");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(f->Gestion().EstOuverte("TFGestionRegime"));
  EXPECT_FALSE(f->Gestion().EstOuverte("TFGestionDivision"));
  EXPECT_TRUE(f->Gestion().EstOuverte("TFGestionIndividu"));
}

// A registered editor that refuses to close, as a record still being typed does.
class FenetreEnSaisie : public QWidget {
public:
  explicit FenetreEnSaisie(const QString& classe) {
    // The object name is the class name without its first letter: "TFGestionIndividu" becomes
    // "FGestionIndividu".
    setObjectName(classe.mid(1));
    setWindowTitle(classe);
    TgestionForm::SetNomClasse(this, classe);
    // The window enters itself in the manager of open windows and leaves it in its destructor. The
    // manager is tested for null both times, because such a window may be created or destroyed
    // when there is none.
    if (GestionForm()) GestionForm()->Ajouter(this);
  }
  ~FenetreEnSaisie() override {
    if (GestionForm()) GestionForm()->Retirer(this);
  }
  bool refuser = true;

protected:
  // While `refuser` is set the event is ignored, which makes close() fail and tells the command to
  // stop. Once accepted, the surrounding MDI frame is closed as well, since it is a separate
  // widget that would otherwise stay in the area without its content.
  void closeEvent(QCloseEvent* e) override {
    if (refuser) {
      e->ignore();
      return;
    }
    e->accept();
    if (auto* cadre = qobject_cast<QMdiSubWindow*>(parentWidget())) cadre->close();
  }
};

// The commands that close a window first (the balances the individual's
// file, the file the regimes, the deletions the files they delete from, the
// receipts the transfers) do nothing more while that window stays open on a
// record being typed: it said why, and nothing opens over what it holds.
struct CasFermeture {
  const char* menu;
  const char* enSaisie;
  const char* ouvre;  // the window the command opens
};
// Found by GoogleTest through its name and used to print the case in messages. Without it the
// parameter would appear as raw bytes.
void PrintTo(const CasFermeture& c, std::ostream* os) { *os << c.menu << " / " << c.enSaisie; }
// Each case runs as a test of its own, with a fresh fixture, so a window left open by one case
// cannot affect the next.
class FermetureDAbordTest : public CommandesTest, public ::testing::WithParamInterface<CasFermeture> {};

TEST_P(FermetureDAbordTest, TheCommandStopsWhileTheWindowStaysBeingTyped) {
  const QString classe = QString::fromLatin1(GetParam().enSaisie);
  const QString menu = QString::fromLatin1(GetParam().menu);
  const QString cible = QString::fromLatin1(GetParam().ouvre);
  enregistrer("TFormSuppression");
  QPointer<FenetreEnSaisie> ouverte;
  // Replaces the fake that SetUp may have registered for the class. The creator uses `classe` and
  // `ouverte` by reference, so both are declared before the main window and outlive it.
  EnregistrerClasseFenetre(classe, {GenreFenetre::Editeur, [&](int, int) -> QWidget* {
                                      ouverte = new FenetreEnSaisie(classe);
                                      return ouverte;
                                    }});
  auto f = fenetre();
  // Counts the target window in both forms it can take, an editor known to the manager or a dialog
  // recorded in `vus`, so the same check serves every case. This local name hides the fixture's
  // list of the same name.
  const auto ouverts = [&] {
    int n = f->Gestion().EstOuverte(cible) ? 1 : 0;
    for (const Vu& v : vus) n += v.Classe == cible ? 1 : 0;
    return n;
  };
  f->OpenMdiForm(classe, classe);
  ASSERT_TRUE(ouverte);
  clic(*f, menu);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(ouverte && f->Gestion().EstOuverte(classe));
  EXPECT_EQ(ouverts(), 0) << "opened over the window being typed";
  // For "MenuSuppression" this also fixes the order of the steps: the windows close first and the
  // administrator code is asked afterwards. Asked earlier, it would have left "mot de passe
  // memorise" in `faits`.
  EXPECT_TRUE(faits.isEmpty()) << faits.join(", ").toStdString();
  // Validated: the same command goes on.
  ouverte->refuser = false;
  clic(*f, menu);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(ouverte) << "closed";
  EXPECT_EQ(ouverts(), 1);
}

// "MenuSuppression" appears twice because it closes several windows: a refusal by either one must
// be enough to stop it.
INSTANTIATE_TEST_SUITE_P(Commandes, FermetureDAbordTest,
                         ::testing::Values(CasFermeture{"EtatGeneralSoldes", "TFGestionIndividu", "TFEtatGeneralSoldes"},
                                           CasFermeture{"FicheIndividuelle1", "TFGestionRegime", "TFGestionIndividu"},
                                           CasFermeture{"MenuSuppression", "TFEncaissement", "TFormSuppression"},
                                           CasFermeture{"MenuSuppression", "TFGestionIndividu", "TFormSuppression"},
                                           CasFermeture{"Encaissement1", "TFVirement", "TFEncaissement"}));

TEST_F(CommandesTest, TheGlobalReferenceLivesWhileShownAndIgnoredErrorsStaySilent) {
  auto f = fenetre();
  clic(*f, "EtatGeneralResponsables");
  ASSERT_EQ(vus.size(), 1);
  EXPECT_TRUE(vus[0].ReferenceGlobale);
  // The dialog has been deleted by now, so a reference that was not cleared would point to freed
  // memory.
  EXPECT_EQ(ReferenceGlobale("TFEtatGeneralResponsables"), nullptr);
  // A window that raises: the reference is cleared and the error shown…
  enregistrer("TFEtatGeneralResponsables", QDialog::Rejected, true);
  ui.shown.clear();
  clic(*f, "EtatGeneralResponsables");
  EXPECT_EQ(ReferenceGlobale("TFEtatGeneralResponsables"), nullptr);
  EXPECT_EQ(ui.lastText(), U("la fenêtre a levé"));
  // The window must be freed on the path of the exception too, not only after a normal return.
  EXPECT_TRUE(tousLibres());
  // …unless the command ignores its window's errors.
  enregistrer("TFEtatFinancesRemisesOrdre", QDialog::Rejected, true);
  ui.shown.clear();
  // The same raising window as above, but under a command whose definition ignores errors: nothing
  // is displayed and the window is still deleted.
  clic(*f, "EtatFinancesRemisesOrdre");
  EXPECT_TRUE(ui.shown.isEmpty());
  EXPECT_TRUE(tousLibres());
}

TEST_F(CommandesTest, Closings) {
  auto f = fenetre();
  // Third quarter: refused.
  trimestre = 3;
  clic(*f, "Clturetrimestrielle1");
  EXPECT_TRUE(vus.isEmpty());
  EXPECT_EQ(ui.lastText(), U("Le trimestre est le dernier trimestre de l'année, veuillez effectuer la clôture annuelle"));
  // The dialog opens at once: the other programs are its own business, the
  // menu shows no notice of its own.
  trimestre = 1;
  // The refusal above has already left a message, so the count is compared before and after the
  // click instead of being expected to be zero.
  const auto montres = ui.shown.size();
  clic(*f, "Clturetrimestrielle1");
  EXPECT_TRUE(faits.isEmpty());
  EXPECT_EQ(ui.shown.size(), montres);
  ASSERT_EQ(vus.size(), 1);
  EXPECT_EQ(vus[0].Classe, "TFClotureT");
  EXPECT_TRUE(vus[0].ReferenceGlobale);
  // Relaunched without sender.
  f->ExecuterCommande("Clturetrimestrielle1Click", nullptr);
  // One record from the click and one from the direct call: the closing must not need a sender,
  // whose pointer is null here.
  EXPECT_EQ(vus.size(), 2);
  // Annual closing accepted: the window closes.
  enregistrer("TFClotureAnnu", QDialog::Accepted);
  // The window is shown first, otherwise isVisible would be false from the start and the check
  // after the closing would prove nothing.
  f->show();
  clic(*f, "Clotreannuelle1");
  EXPECT_EQ(vus.last().Classe, "TFClotureAnnu");
  EXPECT_FALSE(f->isVisible());
  // Restoration accepted ends the application.
  enregistrer("TFRestauration", QDialog::Accepted);
  clic(*f, "Restauration1");
  EXPECT_EQ(faits.last(), "terminer");
}

TEST_F(CommandesTest, PasswordGuardedCommands) {
  auto f = fenetre();
  // "Outils", the SQL console "Requête" and the select window "Etats ›
  // Requête": the prompt, in debug mode too (the window's General/debug).
  enregistrer("TFormSQL");
  for (const auto& [menu, classe] : {std::pair{"MenuOutils", "TFOutils"}, std::pair{"MenuRequete", "TFormSQL"},
                                     std::pair{"menuRequeteSelect", "TFormSelectSQL"}})
    for (const bool enDebug : {false, true}) {
      ContexteMenus contexte = f->Contexte();
      contexte.Debug = enDebug;
      f->Reappliquer(contexte);
      motPasse = false;
      faits.clear();
      clic(*f, menu);
      // The exact list shows two things: the code was asked once, and it was the plain prompt, not
      // the remembered one.
      EXPECT_EQ(faits, QStringList({"mot de passe"})) << menu << " debug " << enDebug;
      EXPECT_TRUE(vus.isEmpty()) << menu << " debug " << enDebug;
      motPasse = true;
      faits.clear();
      clic(*f, menu);
      EXPECT_EQ(faits, QStringList({"mot de passe"})) << menu << " debug " << enDebug;
      ASSERT_EQ(vus.size(), 1);
      EXPECT_EQ(vus[0].Classe, classe);
      // Emptied so that the next round, with debug switched or another menu, starts from zero and
      // can expect exactly one window.
      vus.clear();
    }
  // "Vider les tables historiques": the prompt, debug or not.
  enregistrer("TFViderTableHistorique", QDialog::Accepted);
  for (const bool enDebug : {false, true}) {
    ContexteMenus contexte = f->Contexte();
    contexte.Debug = enDebug;
    f->Reappliquer(contexte);
    motPasse = false;
    faits.clear();
    clic(*f, "MenuDeleteHAcces");
    EXPECT_EQ(faits, QStringList({"mot de passe"})) << "debug " << enDebug;
    EXPECT_TRUE(vus.isEmpty()) << "debug " << enDebug;
    motPasse = true;
    faits.clear();
    clic(*f, "MenuDeleteHAcces");
    EXPECT_EQ(faits, QStringList({"mot de passe"})) << "debug " << enDebug;
    ASSERT_EQ(vus.size(), 1);
    EXPECT_EQ(vus[0].Classe, "TFViderTableHistorique");
    vus.clear();
  }
  {
    ContexteMenus contexte = f->Contexte();
    contexte.Debug = false;
    f->Reappliquer(contexte);
  }
  motPasse = false;
  faits.clear();
  // "Badge porte clé" refused opens nothing.
  vus.clear();
  clic(*f, "MenuBadge2");
  EXPECT_EQ(faits, QStringList({"mot de passe memorise"}));
  EXPECT_TRUE(vus.isEmpty());
  // "Suppressions": its four windows close first, then the tool with deletions on.
  OublierClassesFenetres();
  // The real deletion tool is used here rather than a fake, because the test reads the deletion
  // flag during and after its life.
  EnregistrerFormSuppression();
  for (const char* c : {"TFGestionIndividu", "TFGestionRegime", "TFGestionDivision", "TFEncaissement"})
    f->OpenMdiForm(c, c);
  motPasse = true;
  faits.clear();
  bool pendant = false;
  // The click blocks in the modal loop of the tool, so the check has to be queued beforehand. The
  // timer fires inside that loop, reads the flag while the tool is alive and accepts the dialog;
  // without the accept the click would never return.
  QTimer::singleShot(0, [&] {
    pendant = SuppressionEnCours;
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->accept();
  });
  clic(*f, "MenuSuppression");
  EXPECT_EQ(faits, QStringList({"mot de passe memorise"}));
  EXPECT_TRUE(f->Gestion().Fenetres().isEmpty());
  EXPECT_TRUE(pendant) << "deletions go through the tool while it lives";
  // The flag is global. Left on, it would keep deletions enabled in the rest of the program after
  // the tool has closed.
  EXPECT_FALSE(SuppressionEnCours);
}

// "Suppressions" behind the remembered prompt as the program binds it: once
// accepted, the administrator code is not asked again for 7 minutes; its
// four windows close at each click, the tool shows each time.
// The developer's "Test" menu: each entry needs the administrator code
// before its own command runs; the same commands elsewhere do not.
TEST_F(CommandesTest, TestMenuEntriesNeedTheAdministratorCode) {
  auto f = fenetre();
  // "StopAll1" and "MenuStopProgrammes" open the same class, but only the first asks for the code.
  // The protection thus belongs to the entry of the "Test" menu, not to the window.
  const struct {
    const char* entree;
    const char* classe;
    bool code;
  } cas[] = {{"MenuGetIBANTest", "TFormGetRIB", true},     {"StopAll1", "TFStopProgrammes", true},
             {"testAcces1", "TFTestAcces", true},          {"MenuStopProgrammes", "TFStopProgrammes", false}};
  for (const auto& c : cas) {
    for (const bool tape : {false, true}) {
      SCOPED_TRACE(std::string(c.entree) + (tape ? " code typed" : " code refused"));
      motPasse = tape;
      faits.clear();
      vus.clear();
      clic(*f, c.entree);
      EXPECT_EQ(faits, c.code ? QStringList{"mot de passe memorise"} : QStringList());
      // The window is expected when the entry needs no code, whatever the value of `tape`, or when
      // the code was accepted.
      const bool ouvert = !c.code || tape;
      ASSERT_EQ(vus.size(), ouvert ? 1 : 0);
      if (ouvert) {
        EXPECT_EQ(vus[0].Classe, c.classe);
      }
    }
  }
}

// "Passages supprimés" reports on the first service in use among 1, 3, 5,
// 9 and 7, in that order.
TEST_F(CommandesTest, DeletedPassagesReportOnTheFirstServiceInUse) {
  // The order is that of preference, not of number: with 2, 7 and 9 in use the answer is 9, and 7
  // comes only when 9 is absent. Service 2 is never chosen. When none of the five is in use, as
  // with 2 and 4, the report falls back on service 1.
  const struct {
    std::set<int> actifs;
    int service;
  } cas[] = {{{1, 2, 3, 5, 7, 9}, 1}, {{2, 3, 5}, 3}, {{7, 9, 5}, 5}, {{2, 7, 9}, 9}, {{2, 7}, 7}, {{2, 4}, 1}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.service);
    ContexteMenus contexte;
    contexte.ServicesActifs = c.actifs;
    auto f = fenetre(contexte);
    vus.clear();
    clic(*f, "MenuPassagesDeleted");
    ASSERT_EQ(vus.size(), 1);
    EXPECT_EQ(vus[0].Classe, "TFEtatPassagesListePresences");
    EXPECT_EQ(vus[0].Proprietes.value("Mode"), "passagesSupprimes");
    EXPECT_EQ(vus[0].Proprietes.value("Service"), c.service);
  }
}

TEST_F(CommandesTest, SuppressionsRemembersTheAdministratorCodeForSevenMinutes) {
  ReglagesInstallation r;
  r.CodeAdministrateur = PasswordHash::Hash("ADMIN-7");
  InjecterReglagesInstallation(r);
  DateTime maintenant = DateTime::fromDateTime(2025, 1, 15, 10, 0, 0);
  MotPasse::ReinitialiserEtat(maintenant);
  // The clock reads the local variable at each call, so the test moves time forward by changing
  // `maintenant`. It has to be put back before the function ends, or it would keep a reference to
  // a variable that no longer exists.
  SetClock([&] { return maintenant; });
  int demandes = 0;
  ServicesCommandes s;
  s.DemanderMotPasseMemorise = [&] {
    return MotPasse::DemanderMotPasseMemorise(QString(), [&](const QString& attendu) {
      // Counts the prompts really shown. While the code is remembered this callback is not called
      // at all, so `demandes` stays still even though the command asks its service at every click.
      ++demandes;
      return MotPasse::Valider(MotPasse::Attendu(attendu), false, QString(), "admin-7") == MotPasse::Resultat::Accepte;
    });
  };
  InstallerCommandesMenus(s);
  enregistrer("TFormSuppression");
  auto f = fenetre();
  // The delay runs from the last accepted use, not from the moment the code was typed: the third
  // click comes 60 + 419 = 479 seconds after the prompt, beyond 420, and still asks nothing. The
  // fourth comes exactly 420 seconds after the third and does ask, so the limit itself counts as
  // expired.
  const struct {
    int secondes;  // since the previous click
    int demandes;  // prompts shown so far
  } clics[] = {{0, 1}, {60, 1}, {6 * 60 + 59, 1}, {7 * 60, 2}, {10, 2}};
  int montres = 0;
  for (const auto& c : clics) {
    SCOPED_TRACE(c.secondes);
    maintenant = maintenant.addMs(c.secondes * 1000LL);
    // Opened again before each click, because the previous one closed it. This shows that the
    // windows are closed even when no code is asked.
    f->OpenMdiForm("TFGestionIndividu", "Fiches Individuelles");
    clic(*f, "MenuSuppression");
    EXPECT_EQ(demandes, c.demandes);
    EXPECT_EQ(vus.size(), ++montres);
    EXPECT_FALSE(f->Gestion().EstOuverte("TFGestionIndividu"));
  }
  // Clock, settings and remembered code are shared by the whole process, so each is reset here for
  // the tests that follow.
  SetClock(nullptr);
  InjecterReglagesInstallation(std::nullopt);
  MotPasse::ReinitialiserEtat(DateTime::now());
}

// "Etats des lecteurs": one modeless window for the main window, shown again
// by the next click, gone with the main window.
TEST_F(CommandesTest, TheReadersStatesOpenOnceFromTheMenu) {
  auto f = fenetre();
  // Searches the application's top-level widgets, because this window floats on its own and is not
  // one of the children of the MDI area.
  const auto fenetres = [] {
    QList<TLecteurEtatForm*> l;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* e = qobject_cast<TLecteurEtatForm*>(w)) l << e;
    return l;
  };
  ASSERT_TRUE(fenetres().isEmpty());
  clic(*f, "MenuEtatsLecteurs");
  ASSERT_EQ(fenetres().size(), 1);
  QPointer<TLecteurEtatForm> e = fenetres().first();
  EXPECT_EQ(e->windowTitle(), U("Etats des lecteurs"));
  EXPECT_TRUE(e->isVisible());
  EXPECT_FALSE(e->isModal());
  // Hidden, not destroyed: the next click has to show this same object again, which the count of 1
  // and the visibility of `e` prove together.
  e->hide();
  clic(*f, "MenuEtatsLecteurs");
  EXPECT_EQ(fenetres().size(), 1);
  EXPECT_TRUE(e->isVisible());
  // Destroys the main window first and then runs the pending deletions, so that the readers'
  // window is gone in both cases, whether deleted at once or later.
  f.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(e);
  EXPECT_EQ(TLecteurEtatFormShow::Global(), nullptr);
}

TEST_F(CommandesTest, TheLogViewerStaysBesideTheMainWindow) {
  auto f = fenetre();
  QPointer<QWidget> vue;
  // Registered as a dialog, but the creator returns a plain QWidget with no exec to run. The
  // command has to show it without blocking, and the click returns while it is still open.
  FabriqueFenetre fab;
  fab.Genre = GenreFenetre::Dialogue;
  fab.Creer = [&](int, int) -> QWidget* {
    vue = new QWidget;
    vue->setObjectName(U("FLogger"));
    return vue;
  };
  EnregistrerClasseFenetre(U("TFLogger"), std::move(fab));
  // The log of the process is set aside and replaced by null, so that the command has to create
  // one before the viewer opens. It is put back at the end for the other tests.
  TLogger* avant = DiagnosticLog();
  SetDiagnosticLog(nullptr);
  clic(*f, "Voirlog1");
  ASSERT_NE(DiagnosticLog(), nullptr) << "created first";
  ASSERT_TRUE(vue);
  EXPECT_TRUE(vue->isVisible()) << "shown, the command returned";
  EXPECT_FALSE(vue->isModal());
  EXPECT_EQ(vue->parentWidget(), f.get());
  vue->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(vue) << "freed when closed";
  SetDiagnosticLog(avant);
}

TEST_F(CommandesTest, CommandsThatOnlySpeak) {
  auto f = fenetre();
  ui.shown.clear();
  // Called by handler name with no sender.
  f->ExecuterCommande("Enregistrementbadgeprox1Click", nullptr);
  EXPECT_EQ(ui.lastText(), "Cette fonction n'existe plus. Veuillez contacter Zyl Zidovove");
  clic(*f, "Connectionbase1");
  EXPECT_EQ(ui.lastText(), U("Paramètres non renseignés"));
  // An entry without command does nothing.
  const int avant = f->MdiArea()->subWindowList().size();
  clic(*f, "calculBourse1");
  EXPECT_EQ(f->MdiArea()->subWindowList().size(), avant);
}

TEST_F(CommandesTest, ExcellToCsvShowsTheSheetsThenTheFirstSheet) {
  // The conversion writes its files beside the workbook, so it works on a copy in the temporary
  // folder and leaves the test data unchanged.
  const QString classeur = dossier.filePath("cartes.xls");
  ASSERT_TRUE(QFile::copy(VARNOKE_CLASSEURS_TESTDATA "/cartes.xls", classeur));
  ServicesCommandes s;
  s.DemanderMotPasseMemorise = [] { return true; };  // an entry of the "Test" menu
  int choix = 0;
  // Gives the workbook the first time and an empty string the second time, which stands for a file
  // dialog that was cancelled.
  s.ChoisirClasseur = [&] {
    ++choix;
    return choix == 1 ? classeur : QString();
  };
  InstallerCommandesMenus(s);
  auto f = fenetre();
  ui.shown.clear();
  clic(*f, "Excelltvrkv1");
  EXPECT_EQ(choix, 1);
  const QString base = dossier.filePath("cartes");
  ASSERT_GE(ui.shown.size(), 2);
  // The two sheets, then the first one alone (with the warning of the others).
  EXPECT_EQ(ui.shown[0].text, "XLStoCSV_allWorksheets : \r" + base + ".1.csv\r\n" + base + ".2.csv");
  // All the sheets are written as numbered files, ".1.csv" and ".2.csv", and the first sheet is
  // then exported once more as ".csv" with no number.
  EXPECT_EQ(ui.shown.last().text, "xlstocsv : \r" + base + ".csv");
  EXPECT_TRUE(ui.texts().contains(
      U("Attention il y a plusieurs classeurs dans le fichier. Seule le premier classeur sera exporté")));
  EXPECT_TRUE(QFile::exists(base + ".2.csv"));
  EXPECT_TRUE(QFile::exists(base + ".csv"));
  // The retired name runs it too; no workbook chosen: nothing.
  ui.shown.clear();
  f->ExecuterCommande("Excelltocsv1Click", nullptr);
  EXPECT_EQ(choix, 2);
  EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(CommandesTest, MenuConfigurationModeRecordsInsteadOfRunning) {
  // The module lives on the stack and is reached through a global pointer, which must therefore be
  // cleared before the function returns.
  TDMEtatAffichage module;
  DMEtatAffichage = &module;
  auto f = fenetre();
  // The same entry switches the mode on and off, and its caption always names the other state.
  // While the mode is on, a click marks the entry as frequent in the module instead of running its
  // command.
  clic(*f, "Configuration2");
  EXPECT_EQ(f->Action("Configuration2")->text(), "Revenir au menu normal");
  clic(*f, "EtatGeneralResponsables");
  EXPECT_TRUE(vus.isEmpty()) << "nothing runs";
  ASSERT_TRUE(module.TrouverLigne("EtatGeneralResponsables", false));
  EXPECT_EQ(module.CDS->FieldByName("show_frequent").AsInteger(), 1);
  clic(*f, "Configuration2");
  EXPECT_EQ(f->Action("Configuration2")->text(), "Configurer les menus");
  clic(*f, "EtatGeneralResponsables");
  EXPECT_EQ(vus.size(), 1) << "the commands come back at once";
  DMEtatAffichage = nullptr;
}

TEST_F(CommandesTest, FavouritesThroughTheWindow) {
  auto f = fenetre();
  // The window has to be shown: isVisible is true for the panel only when its parents are visible
  // as well.
  f->show();
  clic(*f, "MenuFavorisModeAjout");
  EXPECT_TRUE(f->PanelFavorisMode()->isVisible());
  EXPECT_EQ(f->LabelFavorisTitre()->text(), "Mode ajout de FAVORIS");
  clic(*f, "MenuFoyerBilanprsences1");
  clic(*f, "EtatGeneralResponsables");
  EXPECT_TRUE(vus.isEmpty()) << "captured, not run";
  // Never captured: "Quitter", "Restauration", the closings.
  clic(*f, "Clturetrimestrielle1");
  // The quarter is 1 here, so the closing is not refused and its dialog is the one record
  // expected, although the mode that captures entries is still on.
  EXPECT_EQ(vus.size(), 1);
  RenderScreenshot(*f, U("client_main_favoris_ajout.png"));
  f->ExecuterCommande("Sortirdumodeditiondefavoris1Click", nullptr);
  EXPECT_FALSE(f->PanelFavorisMode()->isVisible());
  // Leaving the mode writes the favourites to the folder that fenetre() set, so the user's own
  // file is not touched.
  EXPECT_TRUE(QFile::exists(dossier.filePath("favoris1.txt")));
  // The favourite runs like its source, with the source's Tag.
  QAction* favori = f->Menu("MenuFavorisAutres")->findChild<QAction*>("MenuFoyerBilanprsences1_new");
  ASSERT_NE(favori, nullptr);
  vus.clear();
  // Triggers the action itself, as a user would, which also checks that the favourite is
  // connected. Its name is that of the source followed by "_new", and service 9 comes from the Tag
  // copied from the source.
  favori->trigger();
  ASSERT_EQ(vus.size(), 1);
  EXPECT_EQ(vus[0].Classe, "TFEtatPassagesBilanPresences");
  EXPECT_EQ(vus[0].Proprietes.value("Service"), 9);
  // Hidden with its source.
  ContexteMenus c = f->Contexte();
  // The default services without 9, the one that the source entry depends on. The rule has to hide
  // the favourite along with it.
  c.ServicesActifs = {1, 2, 3, 4, 5, 7};
  f->Reappliquer(c);
  EXPECT_FALSE(favori->isVisible());
  // Remove mode: the bar hides without remembering, the panel in red.
  clic(*f, "MenuFavorisModeSuppession");
  EXPECT_EQ(f->LabelFavorisTitre()->text(), "Mode suppression de FAVORIS");
  EXPECT_FALSE(f->BarreFavoris()->isVisible());
  // The remembered choice stays on while the bar is hidden, and this is what lets the bar come
  // back when the mode is left.
  EXPECT_TRUE(f->FavorisFenetre()->BoutonsVisibles);
  // In this mode a click on a favourite removes it instead of running it. The action may only be
  // marked for later deletion, so the pending deletions are run before looking for it again.
  f->ExecuterMenu("EtatGeneralResponsables_new", f->Menu("MenuFavorisAutres")->findChild<QAction*>("EtatGeneralResponsables_new"));
  f->ExecuterCommande("Sortirdumodeditiondefavoris1Click", nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(f->Menu("MenuFavorisAutres")->findChild<QAction*>("EtatGeneralResponsables_new"));
  EXPECT_FALSE(f->BarreFavoris()->isHidden()) << "shown again on leaving";
}

// Pictures of the five sets and of the open reports menu.
TEST_F(CommandesTest, Pictures) {
  auto f = fenetre();
  // A fixed size keeps the pictures comparable from one run to the next.
  f->resize(1102, 777);
  f->show();
  ContexteMenus c = f->Contexte();
  const struct {
    bool cafeteria, special, impression, acces;
    const char* fichier;
  } jeux[] = {{false, false, false, false, "menus_principal.png"},
              {true, false, false, false, "menus_cafeteria.png"},
              {false, true, false, false, "menus_version_speciale.png"},
              {false, false, true, false, "menus_impression.png"},
              {false, false, true, true, "menus_acces.png"}};
  for (const auto& j : jeux) {
    c.CafeteriaMode = j.cafeteria;
    c.VersionSpecial1 = j.special;
    c.VRKPrintVersion = j.impression;
    c.AccesSeul = j.acces;
    f->Reappliquer(c);
    RenderScreenshot(*f, U(j.fichier));
  }
  c = f->Contexte();
  c.CafeteriaMode = c.VersionSpecial1 = c.VRKPrintVersion = c.AccesSeul = false;
  f->Reappliquer(c);
  QMenu* etats = f->Menu("MenuEtats");
  // popup returns at once, whereas exec would wait for a choice. The events are then processed so
  // that the menu is laid out and painted before the picture is taken.
  etats->popup(f->mapToGlobal(QPoint(200, 30)));
  QCoreApplication::processEvents();
  RenderScreenshot(*etats, U("menu_etats.png"));
  etats->hide();
}

// The web payment search binds the ticket number, and quotes the column
// named DATE that dialect 3 reserves.
class PaiementWebTest : public DbTest {};

TEST_F(PaiementWebTest, ReadsThePaymentsOfATicket) {
  exec("insert into FINANCE (NOMPRENOM, \"DATE\", MONTANT, REF_WEB) values ('MARTIN Léa', '2026-03-02 10:00', 12.50, '4711')");
  exec("insert into FINANCE (NOMPRENOM, \"DATE\", MONTANT, REF_WEB) values ('DURAND Paul', '2026-03-02 11:00', 8, '4712')");
  // Two payments with different tickets are stored, so a single row shows that the filter works
  // and not merely that the table can be read.
  const ResultTable t = PaiementsWeb(*db, "4711");
  ASSERT_EQ(t.rowCount(), 1);
  EXPECT_EQ(t.columnCount(), 3);
  // Pasted into the SQL text, this value would make the condition true for both rows. Bound, it is
  // compared as one string and matches no ticket.
  EXPECT_EQ(PaiementsWeb(*db, "4711' or '1'='1").rowCount(), 0) << "the ticket is a bound value";
}

TEST_F(CommandesTest, AccountAccessNeedsTheInstallationsCode) {
  {
    // This inner block destroys the first window before the services are replaced, so each half of
    // the test runs with a window made under its own services.
    auto f = fenetre();
    clic(*f, "Accsgestion1");
    EXPECT_EQ(ui.lastText(), U("Le code d'accès aux comptes n'est pas configuré sur ce poste."));
    EXPECT_TRUE(vus.isEmpty());
  }
  ServicesCommandes s;
  bool accepte = false;
  s.DemanderCodeAccesComptes = [&](QString& login) {
    // The login is filled in even when the code is refused, so the test shows that the command
    // decides on the returned value and not on whether a login is present.
    login = "intendant";
    return accepte;
  };
  InstallerCommandesMenus(s);
  enregistrer("TFModifPorteMonnaies");
  auto f = fenetre();
  clic(*f, "Accsgestion1");
  EXPECT_TRUE(vus.isEmpty()) << "refused: nothing shown";
  EXPECT_TRUE(tousLibres());
  accepte = true;
  clic(*f, "Accsgestion1");
  ASSERT_EQ(vus.size(), 1);
  EXPECT_EQ(vus[0].Classe, "TFModifPorteMonnaies");
  EXPECT_EQ(vus[0].Proprietes.value("Login"), "intendant");
  EXPECT_TRUE(tousLibres());
}

TEST_F(CommandesTest, RefundsOpenTheReceiptsWindowInRefundModeThenBringItForward) {
  // The fakes are dropped so that this class can be registered with a creator that notes the mode
  // and the id it receives.
  OublierClassesFenetres();
  QList<QPair<int, int>> creations;
  EnregistrerClasseFenetre("TFEncaissement", {GenreFenetre::Editeur, [&](int mode, int id) -> QWidget* {
                                                creations << qMakePair(mode, id);
                                                return CreerFenetreAttente("TFEncaissement", "Encaissements",
                                                                           GenreFenetre::Editeur);
                                              }});
  auto f = fenetre();
  clic(*f, "Remboursement1");
  ASSERT_EQ(creations.size(), 1);
  EXPECT_EQ(creations[0], qMakePair(3, 0)) << "kind 3, no value";
  QWidget* w = f->Gestion().GetFenetre("TFEncaissement");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->property("Drapeau").toInt(), 0);
  // Open already: brought forward, never made twice.
  EXPECT_EQ(f->OuvrirEncaissement(1, 1, 42), w);
  EXPECT_EQ(creations.size(), 1);
}

// "Rechercher un mouvement": the kind chosen in the one-value chooser goes
// to the search as "TypeMouvement" (règlement 1, virement 4, remboursement
// 3, remise d'ordre 2); a chooser left without OK opens nothing.
TEST_F(CommandesTest, TheMovementSearchGetsTheKindChosen) {
  enregistrer("TFSearchFinances");
  auto f = fenetre();
  // Indexed by the row of the chooser, not by the kind: the second row, "virement", gives 4, and
  // the last one, "remise d'ordre", gives 2. Sending the row number plus one would be wrong for
  // these two.
  const int types[] = {1, 4, 3, 2};
  for (int choix = 0; choix < 4; ++choix) {
    SCOPED_TRACE(choix);
    vus.clear();
    // The answer is prepared before the click, since the chooser is modal and the click does not
    // return until it has closed.
    ModalScript script;
    script.then("TFSelectOneValue", [choix](QWidget* w) {
      EXPECT_EQ(child<QLabel>(w, "LabelFieldLabel")->text(), U("Sélectionner un type de mouvement"));
      auto* combo = child<QComboBox>(w, "combo");
      ASSERT_NE(combo, nullptr);
      EXPECT_EQ(combo->count(), 4);
      EXPECT_EQ(combo->itemText(2), U("Remboursement"));
      combo->setCurrentIndex(choix);
      child<QPushButton>(w, "Valider")->click();
    });
    clic(*f, "menuSearchMouvement");
    // Nothing left in the script proves that the chooser really appeared and was answered.
    EXPECT_EQ(script.pending(), 0);
    ASSERT_EQ(vus.size(), 1);
    EXPECT_EQ(vus[0].Classe, U("TFSearchFinances"));
    EXPECT_TRUE(vus[0].Modal);
    EXPECT_EQ(vus[0].Proprietes.value("TypeMouvement").toInt(), types[choix]);
  }
  vus.clear();
  ModalScript script;
  // Escape rejects a Qt dialog, so this follows the path where no kind was chosen and the search
  // must not open.
  script.then("TFSelectOneValue", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  clic(*f, "menuSearchMouvement");
  EXPECT_EQ(script.pending(), 0);
  EXPECT_TRUE(vus.isEmpty());
}
