#pragma once
// "Commandes": queues remote commands for the touch panels and shows what
// the panels did with those of the last five days (TTouchPanelCommandes).
#include "foundation/ui/form_modale.h"
#include "terminals/devices/touch_panels.h"

class QComboBox;
class QListWidget;
class QPushButton;
class QTabWidget;
class TZyldbGrid;

class TFormTouchPanelCommandes : public TFormModale {
  Q_OBJECT
public:
  explicit TFormTouchPanelCommandes(QWidget* parent = nullptr);
  ~TFormTouchPanelCommandes() override;

  // The panels checked, and whether every one is.
  QList<int> PanneauxCoches() const;
  bool TousCoches() const;
  void Cocher(bool coche);
  void Commander(int type);
  void Ajouter();

  TTouchPanelCommandes& Commandes() { return commandes_; }

  QTabWidget* Pages;
  QComboBox* ComboTypes;
  QListWidget* ListePanneaux;
  QPushButton* BtnTous;
  QPushButton* BtnAucun;
  QPushButton* BtnOuvrir;
  QPushButton* BtnFermer;
  QPushButton* BtnControler;
  QPushButton* BtnAjouter;
  QPushButton* BtnRafraichir;
  TZyldbGrid* Historique;

private:
  TTouchPanelCommandes commandes_;
};
