#pragma once
// The readers' states (TLecteurEtat) in a frame refreshed on demand or
// every 15 seconds, and the window "Etats des lecteurs" holding it, opened
// once through TLecteurEtatFormShow.
#include "foundation/ui/form_modale.h"
#include "terminals/devices/etats_lecteurs.h"
#include <QtCore/QPointer>
#include <QtWidgets/QFrame>

class QCheckBox;
class QPushButton;
class QTimer;
class TZyldbGrid;

class TLecteurEtatFrame : public QFrame {
  Q_OBJECT
public:
  explicit TLecteurEtatFrame(QWidget* parent = nullptr);
  ~TLecteurEtatFrame() override;

  void Rafraichir();
  // One tick of the automatic refresh; a failure switches it off.
  void Tick();

  TLecteurEtat& Etats() { return etats_; }
  TZyldbGrid* Grille;
  QPushButton* BtnRafraichir;
  QCheckBox* CheckAuto;
  QTimer* Timer;

private:
  void automatique(bool actif);
  TLecteurEtat etats_;
};

class TLecteurEtatForm : public TFormModale {
  Q_OBJECT
public:
  explicit TLecteurEtatForm(QWidget* parent = nullptr);
  TLecteurEtatFrame* Frame;
  QPushButton* BtnFermer;
};

// Owned by the main window: the window is made on first use and shown again
// after (modeless); its reference is cleared when it is destroyed.
class TLecteurEtatFormShow : public QObject {
  Q_OBJECT
public:
  explicit TLecteurEtatFormShow(QObject* owner = nullptr);
  ~TLecteurEtatFormShow() override;
  void Afficher();
  TLecteurEtatForm* Form() const { return form_; }
  // The one the main window keeps.
  static TLecteurEtatFormShow* Global();
  static void SetGlobal(TLecteurEtatFormShow* show);

private:
  QPointer<TLecteurEtatForm> form_;
};
