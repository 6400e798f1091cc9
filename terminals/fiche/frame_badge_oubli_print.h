#pragma once
// The forgotten-badge ticket picture of the individual's file: a click
// prints a ticket for the individual shown, on the ticket printer of the
// workstation (registry printerTicket, asked on first use). Shown only
// when the registry value BadgeOubliPrintTicket is "1".
#include "terminals/badges/badge_oubli.h"
#include <QtWidgets/QFrame>

class QToolButton;

class TFrameBadgeOubliPrint : public QFrame {
  Q_OBJECT
public:
  explicit TFrameBadgeOubliPrint(QWidget* parent = nullptr);
  ~TFrameBadgeOubliPrint() override;

  // The registry values of the workstation's user.
  static bool ImpressionTicketActive();
  static void EcrireImpressionTicket(bool active);
  static QString LirePrinterTicket();
  static void EcrirePrinterTicket(const QString& nom);

  // ImpressionTicketActive when the frame was made.
  bool Active = false;
  void SetIndividu(int id) { individu_ = id; }
  void ChargerIndividu(int id) { SetIndividu(id); }
  int Individu() const { return individu_; }
  QString Imprimante;

  // The ticket printing (the ticket printer's by default; tests give theirs).
  IImpressionTicket* Impression = nullptr;

  QToolButton* ImageTicket;          // the picture
  QToolButton* ButtonImprimante;     // "Sélectionner une imprimante"

  // The click on the picture.
  void Imprimer();
  // The printer button: another printer chosen.
  void ChoisirImprimante();

private:
  bool demanderImprimante(const QString& question);
  int individu_ = 0;
};
