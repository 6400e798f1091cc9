#pragma once
// "Empreintes biométriques": the HandKey templates with their individuals:
// filter, edit, copy, delete, export and import.
#include "foundation/ui/form_modale.h"
#include "terminals/devices/handkey.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class TFormSelectIndivEtabDivRegime;
class TGrilleDevices;

class THandKeyUsersForm : public TFormModale {
  Q_OBJECT
public:
  explicit THandKeyUsersForm(QWidget* parent = nullptr);
  ~THandKeyUsersForm() override;

  THandKeyUsers& Donnees() { return donnees_; }
  TGrilleDevices* Grille;
  QLineEdit *EditNom, *EditNumero;
  QCheckBox *CheckAdmin, *CheckSansIndividu;
  QPushButton *ButtonRafraichir, *ButtonSelection, *ButtonPlus, *ButtonMoins, *ButtonCopier, *ButtonValider,
      *ButtonSupprimerSansIndividu, *ButtonSupprimerAffichees, *ButtonSupprimerSelection, *ButtonSauvegarder,
      *ButtonCharger, *ButtonScore, *ButtonImprimer;
  // The selection dialog: made on first use, freed with the form.
  TFormSelectIndivEtabDivRegime* Selection() const { return selection_; }

  void Rafraichir();
  void OuvrirSelection();
  void ChargerSelection();
  void Plus();
  void Moins();
  void Copier();
  void Valider();
  void SupprimerSansIndividu();
  void SupprimerAffichees();
  void SupprimerSelection();
  void Sauvegarder();
  void Charger();
  void Score();
  void Imprimer();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void afficher();
  // Before a reload: the changes not written yet are written or given up, as the user answers.
  void garderModifications();
  THandKeyUsers donnees_;
  TFormSelectIndivEtabDivRegime* selection_ = nullptr;
  bool charge_ = false;
};
