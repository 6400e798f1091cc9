#pragma once
// "Tickets de retard": the page of the individual's file listing his late
// arrivals (TICKET_RETARD), adding one now or at a day and hour, deleting
// them, asking the scanning program for a late ticket and opening the
// late-ticket report. Active only with service 10 in use: otherwise it
// loads, saves and enables nothing.
#include <QtWidgets/QFrame>
#include <memory>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TTicketsRetard;

class TFrameTicketRetard : public QFrame {
  Q_OBJECT
public:
  // `actif`: service 10 in use (the file asks TCDMMonnaie::IsServiceUtilise).
  explicit TFrameTicketRetard(QWidget* parent, bool actif);
  explicit TFrameTicketRetard(QWidget* parent);
  ~TFrameTicketRetard() override;

  bool Actif() const;
  TTicketsRetard& Donnees() { return *donnees_; }

  void ChargerIndividu(int id);
  // Nothing waits: every addition and deletion is written at once.
  void Enregistrer() {}
  // Enables the controls by their tags, the grid always.
  void Activer(bool enabled);

  QTableWidget* Grille;
  QLineEdit* DBEditNombre;
  QCheckBox* CheckBoxPrintTicket;
  QPushButton *ButtonAddNow, *Buttonadd, *ButtonDelete, *ButtonPrint, *ButtonEtatTicketRetard;
  QDateEdit* RetardDateEdit;
  QLineEdit* RetardHeureEdit;
  QGroupBox* GroupSuppression;
  QCheckBox* CheckBoxbefore;
  QDateEdit* DateEdit;
  QPushButton *ButtonDeleteIndividu, *ButtonDeleteTous;

  // The actions of the buttons.
  void AjouterMaintenant();
  void AjouterA();
  void SupprimerCourant();
  void SupprimerPourIndividu();
  void SupprimerPourTous();
  // The ticket of the current row, after the question.
  void Imprimer();
  void OuvrirEtat();

private:
  void construire();
  void afficher();
  std::unique_ptr<TTicketsRetard> donnees_;
};
