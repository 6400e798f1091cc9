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
class QLabel;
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
  std::function<void()> CompleterValeursNulles;
  std::function<void()> Quitter;
  std::function<void(const QString&)> AfficherMessage;
  std::function<void(int id)> Aide;            // F1
  std::function<void(QChar)> ChiffreBadge;     // digits typed (badge readers)
  std::function<void()> CommandeTest;          // F11
  // The pending task after a restart: "Clotreannuelle1", "Clturetrimestrielle1"
  // or "Paiementdesbourses1"; empty for none.
  QString MenuRelance;
};

class TFClientMain : public QMainWindow {
  Q_OBJECT
public:
  // A menu command, by the handler name the menu design gives.
  using Commande = std::function<void(TFClientMain&, const QString& libelle)>;
  static void EnregistrerCommande(const QString& handler, Commande commande);
  static void OublierCommandes();

  // `dossierProgramme` holds "fonds/" and the skins; the application log
  // "LogClient.txt" goes into `dossierReglages`, beside the settings file.
  TFClientMain(const ContexteMenus& contexte, const QString& dossierProgramme, const QString& dossierReglages,
               ServicesFenetrePrincipale services = {}, QWidget* parent = nullptr);
  ~TFClientMain() override;

  // Runs the command of a menu item (the placeholder when none is registered).
  void ExecuterMenu(const QString& nom);
  // Opens the window of a class once: an open one is brought forward.
  QWidget* OpenMdiForm(const QString& classe, const QString& libelle);
  // The same for a record window, on a record (-1: none) in a mode.
  QWidget* OpenMdiFormOnRecord(const QString& classe, const QString& libelle, int mode, int id);

  QMdiArea* MdiArea() const { return mdi_; }
  TgestionForm& Gestion() const { return *gestion_; }
  const MenuModel& Menus() const { return menus_; }
  const ChoixFenetre& Choix() const { return choix_; }
  QAction* Action(const QString& nom) const;
  QLabel* Panneau(int i) const;

  // Re-applies the rules (Alt+F10 toggles debug and runs them again).
  void Reappliquer(const ContexteMenus& contexte);
  const ContexteMenus& Contexte() const { return contexte_; }

  // 200 ms after creation: version, start password, parameters check.
  void TimerStart();
  // After a restart for a pending task.
  void TimerRelance();
  QTimer* MinuterieDemarrage() const { return timerStart_; }
  QTimer* MinuterieRelance() const { return timerRelance_; }

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void construireMenus();
  void appliquerChoix();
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
  std::unique_ptr<TgestionForm> gestion_;
  QLabel* labelConsultation_ = nullptr;
  QLabel* panelDebug_ = nullptr;
  QToolBar* barreAccesRapide_ = nullptr;
  QPushButton* buttonNothing_ = nullptr;
  QVector<QLabel*> panneaux_;
  QVector<QWidget*> imagesAcces_;
};
