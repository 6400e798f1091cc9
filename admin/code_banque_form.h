#pragma once
// TCodeBanqueForm ("Trouver un code banque ?"): the bank codes (table
// CODE_BANQUE) in a grid, searched by the beginning of the bank's name or
// of its code, sorted by a click on a column title; "Valider" or a double
// click returns the current row's code. Opened by the bank organisations
// editor and by the main window's menu entry "Code banque".
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/modele_form_modal.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TZyldbGrid;

class TCodeBanqueForm : public TModeleFormModal {
  Q_OBJECT
public:
  explicit TCodeBanqueForm(QWidget* parent = nullptr);
  ~TCodeBanqueForm() override;

  QPlainTextEdit* Memo;
  QLineEdit* EditNom;
  QLineEdit* EditCode;
  TZyldbGrid* Grille;
  QPushButton* BoutonValider;
  QPushButton* BoutonAnnuler;
  QPushButton* BoutonFermer;
  QPushButton* BoutonImprimer;
  TZylClientDataSet Codes;

  // The code of the current row (0 when none).
  int CodeCourant() const;
  void EditNomChange(const QString& texte);
  void EditCodeChange(const QString& texte);
  void TitreClick(int colonne);
  void ImprimerClick();

private:
  bool synchro_ = false;
};

// Opens the lookup searching `recherche` by name; the code chosen, 0 when
// the dialog is not validated.
int ChercherCodeBanque(const QString& recherche);
