#pragma once
// "Télecollecte": what the payment kiosks recorded (telecollections,
// tickets, recordings, coin levels), by day or over a range of dates
// (rules and queries: TTelecollecteLog).
#include "foundation/ui/form_modale.h"
#include "terminals/devices/bornes.h"

class QLabel;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QTimer;
class QWidget;
class TZylDateBetweenPanel;
class TZyldateEdit;
class TZyldbGrid;

class TFormTelecollecteLog : public TFormModale {
  Q_OBJECT
public:
  explicit TFormTelecollecteLog(QWidget* parent = nullptr);
  ~TFormTelecollecteLog() override;

  // The start the one-shot timer runs: yesterday, tickets over 30 days.
  void Demarrer();
  VueBorne VueChoisie() const;
  void ChoisirVue(VueBorne vue);
  // "Afficher >" of the day, and of the range.
  void AfficherJour();
  void AfficherPlage();
  // The lines of a ticket file recorded as a telecollection of the day
  // asked; false when a choice is cancelled.
  bool EnregistrerTicket(const QString& fichier);
  void SupprimerSelection();
  // Saves the text pane as "temp.txt" and prints it.
  void Imprimer(QPrinter& printer);
  void EcrireListe();

  TTelecollecteLog& Log() { return log_; }

  QLabel* PanelAttente;
  QTimer* TimerDemarrage;
  QRadioButton* RadioVues[4];
  QLabel* LabelJour;
  TZyldateEdit* EditJour;
  QPushButton* BtnAfficherJour;
  TZylDateBetweenPanel* PanelPlage;
  QPushButton* BtnAfficherPlage;
  QLabel* LabelTitre;
  TZyldbGrid* Grille;
  QPlainTextEdit* MemoMsg;
  QPushButton* BtnImprimer;
  QPushButton* Button1;
  QPushButton* BtnFermer;
  QMenu* MenuGrille;

protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

private:
  void afficher(const QString& condition, const QString& suite);
  void vueChangee();
  TTelecollecteLog log_;
  bool demarre_ = false;
};
