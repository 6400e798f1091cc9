#pragma once
// "Imprimer un ticket": the forgotten-badge ticket printed from the report
// template "codebarre\codebarre" (codebarre/codebarre.rpt.xml) of the
// program's folder, else of the report templates folder, straight to the
// ticket printer without preview. The dialog itself prints a test ticket.
#include "foundation/ui/form_modale.h"
#include "terminals/badges/badge_oubli.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class Report;

// The printer lookup of the ticket printing.
struct TZylPrinterUSB {
  // The index of the name among the system's printers, -1 when absent.
  static int IndexImprimante(const QString& nom);
};

class TFormCodeBarre : public TFormModale {
  Q_OBJECT
public:
  explicit TFormCodeBarre(QWidget* parent = nullptr);

  QComboBox* ComboImprimante;
  QLineEdit *EditCodeBarre, *EditIndividu;
  QPushButton* ButtonImprimer;  // "Imprimer un code barre"

  // The template's file: the program's folder first, then the report
  // templates folder; neither raises "Impossible de charger le fichier
  // état : codebarre.frf".
  static QString CheminModele();
  // The folder looked at first; the program's own unless a test moves it.
  static QString& DossierProgramme();
  // The ticket's report, its four variables set.
  static Report Ticket(const QString& codeBarre, const QString& titre, const QString& individu);
  // Prints one ticket on the printer named (an unknown one raises
  // "Imprimante introuvable : " and its name, never another printer).
  static void ImprimerTicket(const QString& imprimante, const QString& codeBarre, const QString& titre,
                             const QString& individu);
  // The test ticket of the dialog's edits on the printer chosen.
  void ImprimerCodeBarre();
};

// The ticket printing of the forgotten-badge rules.
struct TImpressionTicketCodeBarre : IImpressionTicket {
  void ImprimerTicket(const QString& imprimante, const QString& codeBarre, const QString& titre,
                      const QString& individu) override {
    TFormCodeBarre::ImprimerTicket(imprimante, codeBarre, titre, individu);
  }
};
