#pragma once
// The scanning stations (TScanningControl) in a frame refreshed every five
// seconds, with their commands, and the window "Contrôle de Scanning" that
// gathers it with the readers' states and the log settings.
#include "terminals/devices/etats_lecteurs.h"
#include <QtWidgets/QDialog>
#include <QtWidgets/QFrame>

class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;
class TFormShowClass;
class TLecteurEtatFrame;
class TLoggerParamsFrame;
class TZyldbGrid;

class TScanningControlFrame : public QFrame {
  Q_OBJECT
public:
  explicit TScanningControlFrame(QWidget* parent = nullptr);
  ~TScanningControlFrame() override;

  // One refresh: stays on the station; an error leaves the timer stopped.
  void Tick();
  void Commander(int action);
  void ControleEtat();

  TScanningControl& Postes() { return postes_; }
  TZyldbGrid* Grille;
  QLabel* LabelAide;
  QLabel* LabelNota;
  QPushButton* BtnDemarrer;
  QPushButton* BtnArreter;
  QPushButton* BtnRedemarrer;
  QPushButton* BtnControleEtat;
  QTimer* Timer;

private:
  TScanningControl postes_;
};

class TScanningControlInterfaceForm : public QDialog {
  Q_OBJECT
public:
  explicit TScanningControlInterfaceForm(QWidget* parent = nullptr);
  ~TScanningControlInterfaceForm() override;

  QTabWidget* Pages;
  TLecteurEtatFrame* FrameEtats;
  TScanningControlFrame* FrameScanning;
  TLoggerParamsFrame* FrameLog;
  QPushButton* BtnOuvrirLog;
  TFormShowClass* Log;
};

// The main window's one window "Contrôle de Scanning": made on first use,
// brought back to the front after.
void ShowScanningControl(QWidget* mainWindow);
