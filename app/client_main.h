#pragma once
// The main window: the menus of the workstation's set, the MDI area that
// parents every record window over the background picture, the quick-access
// controls and the status bar. What it shows comes from the menu rules
// (menu_rules.h), applied to a context the start-up gathers.
#include "app/menu_rules.h"
#include <QtWidgets/QMainWindow>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenuBar;
class QToolButton;
class TFavoris;
class TSkinData;
class TSkinEngine;
class QMdiArea;
class QMenu;
class QPushButton;
class QToolBar;
class QTimer;
class QKeyEvent;
class TgestionForm;

// What the window's timers and keys run that belongs to other modules; the
// start-up fills it, tests give their own.
struct ServicesFenetrePrincipale {
  std::function<void()> EnregistrerVersion;    // errors are ignored
  std::function<QString()> MotPasseDemarrage;  // general/pass; empty: none
  std::function<bool(const QString&)> DemanderMotPasse;
  std::function<void()> VerifierParametres;    // raises with its message
  // The database connection is open (a restore closes it for a while).
  std::function<bool()> Connecte;
  std::function<void()> CompleterValeursNulles;
  std::function<void()> Quitter;
  std::function<void(const QString&)> AfficherMessage;
  std::function<void(int id)> Aide;            // F1
  std::function<void(QChar)> ChiffreBadge;     // digits typed (badge readers)
  std::function<void()> CommandeTest;          // F11
  std::function<void()> MiseAJourSEPA;         // each time the window is shown
  // Refreshes the open individual lists of the central modules.
  std::function<void()> RafraichirIndividus;
  // Alt+F10: the program's debug setting follows the window's.
  std::function<void(bool debug)> ChangerDebug;
  // The pending task after a restart: "Clotreannuelle1", "Clturetrimestrielle1"
  // or "Paiementdesbourses1"; empty for none.
  QString MenuRelance;
};

// A click given to a command: the clicked object (a menu action, a
// favourite, a favourite's button, a window control; null from a timer),
// and the menu entry it stands for (a favourite's source entry).
struct Clic {
  QObject* Emetteur = nullptr;
  QString Nom;      // component name of the entry; empty for a window control
  QString Libelle;  // its caption
  int Tag = 0;
};

class TFClientMain : public QMainWindow {
  Q_OBJECT
public:
  // A menu command, by the handler name the menu design gives. A command
  // offered to the favourites is first handed to TFavoris::TraiterClic.
  using Commande = std::function<void(TFClientMain&, const Clic&)>;
  static void EnregistrerCommande(const QString& handler, Commande commande, bool offertAuxFavoris = true);
  static bool CommandeEnregistree(const QString& handler);
  static QStringList HandlersEnregistres();
  static void OublierCommandes();

  // The menu sets, in the order the workstation may use them.
  static const QStringList JeuxMenus;    // the five menu bars
  static const QStringList MenusPopup;   // the three pop-ups

  // `dossierProgramme` holds "fonds/" and the skins; the application log
  // "LogClient.txt" goes into `dossierReglages`, beside the settings file.
  TFClientMain(const ContexteMenus& contexte, const QString& dossierProgramme, const QString& dossierReglages,
               ServicesFenetrePrincipale services = {}, QWidget* parent = nullptr);
  ~TFClientMain() override;

  // Runs the command of a menu item (the placeholder when none is
  // registered); a favourite ("X_new", "X_new_popup") runs its source's.
  // Errors go to the message window.
  void ExecuterMenu(const QString& nom, QObject* emetteur = nullptr);
  // Runs a handler bound to a window control (not to a menu entry).
  void ExecuterCommande(const QString& handler, QObject* emetteur);
  // Opens the window of a class once: an open one is brought forward.
  QWidget* OpenMdiForm(const QString& classe, const QString& libelle);
  // The same for a record window, on a record (-1: none) in a mode.
  QWidget* OpenMdiFormOnRecord(const QString& classe, const QString& libelle, int mode, int id);
  // The receipts window: an open one is brought forward; a new one gets
  // the kind as its mode, the value as its record and the flag as its
  // "Drapeau" property ("Remboursements": kind 3, flag 0, no value).
  QWidget* OuvrirEncaissement(int genre, int drapeau, int valeur);
  // The individual lists of the central modules read again when open
  // (after a change made in the individual's file).
  void RafraichirIndividus();

  QMdiArea* MdiArea() const { return mdi_; }
  TgestionForm& Gestion() const { return *gestion_; }
  const MenuModel& Menus() const { return menus_; }
  const ChoixFenetre& Choix() const { return choix_; }
  QAction* Action(const QString& nom) const;
  QMenu* Menu(const QString& nom) const;
  QMenuBar* Barre(const QString& jeu) const;
  QLabel* Panneau(int i) const;
  TFavoris* FavorisFenetre() const { return favoris_; }
  QToolBar* BarreFavoris() const { return barreFavoris_; }
  QFrame* PanelFavorisMode() const { return panelFavorisMode_; }
  QLabel* LabelFavorisTitre() const { return labelFavorisTitre_; }
  QLabel* LabelFavorisInfos() const { return labelFavorisInfos_; }
  QLineEdit* EditTest() const { return editTest_; }

  // The menu configuration mode: a click on an entry records it as a
  // frequent one instead of running it.
  void SetModeConfigurationMenus(bool actif);
  bool ModeConfigurationMenus() const { return configurationMenus_; }

  // Re-applies the rules (Alt+F10 toggles debug and runs them again).
  void Reappliquer(const ContexteMenus& contexte);
  const ContexteMenus& Contexte() const { return contexte_; }

  // 200 ms after creation: version, start password, parameters check.
  void TimerStart();
  // After a restart for a pending task.
  void TimerRelance();
  QTimer* MinuterieDemarrage() const { return timerStart_; }
  QTimer* MinuterieRelance() const { return timerRelance_; }

  // Closing the window ends the program: each child window is asked first,
  // and one that refuses (a record still being typed) keeps the program
  // open. A stop of the whole program (a signal, the annual closing) sets
  // this and closes without asking.
  bool FermetureForcee = false;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void construireMenus();
  void construireEntree(int i, QWidget* parent);
  void appliquerMenus();
  void choisirBarre(const QString& jeu);
  void appliquerChoix();
  void installerFavoris();
  void lancer(const QString& handler, const Clic& clic);
  void afficherErreur(const QString& message);
  QWidget* ajouterFenetre(QWidget* fenetre, bool editeur);

  ContexteMenus contexte_;
  ServicesFenetrePrincipale services_;
  QTimer* timerStart_ = nullptr;
  QTimer* timerRelance_ = nullptr;
  QString dossierProgramme_;
  MenuModel menus_;
  ChoixFenetre choix_;
  QMdiArea* mdi_ = nullptr;
  QMenu* menuFenetres_ = nullptr;
  QHash<QString, QAction*> actions_;
  QHash<QString, QMenu*> sousMenus_;
  QHash<QString, QMenuBar*> barres_;
  QHash<QString, QAction*> separateurs_;  // the separator following an entry
  bool configurationMenus_ = false;
  TFavoris* favoris_ = nullptr;
  QToolBar* barreFavoris_ = nullptr;
  QFrame* panelFavorisMode_ = nullptr;
  QLabel* labelFavorisTitre_ = nullptr;
  QLabel* labelFavorisInfos_ = nullptr;
  QWidget* controlesDeveloppeur_ = nullptr;
  QLineEdit* editTest_ = nullptr;
  TSkinEngine* skin1_ = nullptr;
  TSkinData* skinDataVCL_ = nullptr;
  std::unique_ptr<TgestionForm> gestion_;
  QLabel* labelConsultation_ = nullptr;
  QLabel* panelDebug_ = nullptr;
  QToolBar* barreAccesRapide_ = nullptr;
  QPushButton* buttonNothing_ = nullptr;
  QVector<QLabel*> panneaux_;
  QHash<QString, QToolButton*> images_;  // the quick-access images
};
