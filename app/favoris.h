#pragma once
// The user's favourites: copies of main-menu entries in the "Favoris" menu,
// shown also as buttons of a tool bar and mirrored in a pop-up. A favourite
// runs exactly like its source entry. While the add mode is on, a menu click
// becomes "add this entry"; while the remove mode is on, a click on a
// favourite removes it. The main window offers every menu click to
// TraiterClic first.
//
//   TFavoris favoris(barreMenu, menuFavoris, nullptr, fenetre);
//   favoris.SetBarres(barreFavoris, nullptr);
//   favoris.ChargerFavoris();
//   if (favoris.TraiterClic(sender)) return;  // an edit action, nothing else
//
// The favourites files ("favoris1.txt", "favoris2.txt": one component name
// a line, in menu order) live in the user's configuration folder; a
// "favoris1.txt" of the current folder is read when the user has none yet.
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <functional>

// Marks an entry as a favourite (or a pop-up copy of one).
class TFavoriMenuItem : public QAction {
  Q_OBJECT
public:
  using QAction::QAction;
};

// Marks a tool-bar button as a favourite's; it is the sender of its clicks.
class TFavoriToolButton : public QToolButton {
  Q_OBJECT
public:
  using QToolButton::QToolButton;
};

class TFavoris : public QObject {
  Q_OBJECT
public:
  // `menuPrincipal`: the menu bar (or menu) where sources are looked up by name.
  TFavoris(QWidget* menuPrincipal, QMenu* menu1, QMenu* menu2, QObject* owner = nullptr);
  ~TFavoris() override;

  // True when the click was an edit action (add or remove); raises the
  // edit errors ("Le favori existe déjà", …) with nothing changed.
  bool TraiterClic(QObject* sender);
  void SetModeAjout(QMenu* menu, bool unCoup);
  void SetModeSuppression(QMenu* menu, bool unCoup);
  void QuitterModes();
  bool EnModeAjout() const { return MenuAjout != nullptr; }
  bool EnModeSuppression() const { return MenuSuppression != nullptr; }

  void ChargerFavoris();
  void EnregistrerFavoris();
  void SetBarres(QToolBar* barre1, QToolBar* barre2);
  // With `memoriser`, the visibility is remembered (and written as
  // "favorisButtons"); without, the bars only change for now.
  void AfficherBoutons(bool visibles, bool memoriser);
  void SetPopup(QMenu* popup);
  bool FavoriExiste(const QString& nom) const;
  // A stored line: its last four characters cut, the entry of that name
  // (depth first) in the main menu; null when none.
  QAction* TrouverMenuParNom(const QString& ligne) const;
  void AjouterFavori(QAction* entree, bool leverErreur);
  void SupprimerFavori(QAction* entree);

  // The component name of the entry a favourite, a pop-up copy or a button
  // stands for ("X" of "X_new", "X_new_popup"); the name itself otherwise.
  static QString NomSource(const QString& nom);
  // The entry that a click came from: a button's favourite, else the sender.
  static QAction* EntreeDe(QObject* emetteur);

  // Hides each favourite and its button while its source is hidden.
  void SuivreVisibilite(const std::function<bool(const QString& source)>& visible);

  // Runs a favourite's source command, the favourite (or button) as sender.
  std::function<void(QObject* emetteur, const QString& source)> Executer;
  // The favourites files' folder; empty: the user's configuration folder.
  QString DossierFichiers;

  QWidget* MenuPrincipal = nullptr;
  QPointer<QMenu> MenuFavoris1, MenuFavoris2, PopupFavoris;
  QPointer<QToolBar> Barre1, Barre2;
  QPointer<QMenu> MenuAjout, MenuSuppression;
  bool Modifie = false;
  bool BoutonsVisibles = true;
  bool UnCoup = true;

private:
  QString fichier(int numero) const;
  void chargerMenu(QMenu* menu, int numero);
  void reconstruireBarre(QToolBar* barre, QMenu* menu);
  void reconstruireBarres();
  void remplirPopup();
  TFavoriMenuItem* creerFavori(QAction* source, const QString& nom, QObject* parent);
  std::function<bool(const QString&)> visible_;
};

// The program's favourites (null until the main window creates them).
TFavoris* Favoris();
