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
class TgestionForm;

class TFClientMain : public QMainWindow {
  Q_OBJECT
public:
  // A menu command, by the handler name the menu design gives.
  using Commande = std::function<void(TFClientMain&, const QString& libelle)>;
  static void EnregistrerCommande(const QString& handler, Commande commande);
  static void OublierCommandes();

  // `dossierProgramme` holds "fonds/" and the skins.
  TFClientMain(const ContexteMenus& contexte, const QString& dossierProgramme, QWidget* parent = nullptr);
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

protected:
  void showEvent(QShowEvent* event) override;

private:
  void construireMenus();
  void appliquerChoix();
  QWidget* ajouterFenetre(QWidget* fenetre, bool editeur);

  ContexteMenus contexte_;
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
