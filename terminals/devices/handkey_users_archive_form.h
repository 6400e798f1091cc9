/*
 * Ties one THandKeyArchive to a grid, its filter fields and its action buttons. The public methods
 * are what the buttons call, and they can be called directly as well.
 */
#pragma once
// "Empreintes Handkey archivées": archived templates by day, number and
// reader; archiving the current ones and putting archived ones back.
#include "foundation/ui/form_modale.h"
#include "terminals/devices/handkey.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;
class QSpinBox;
class TFormSelectIndivEtabDivRegime;
class TGrilleDevices;

class THandKeyUsersArchiveForm : public TFormModale {
  Q_OBJECT
public:
  explicit THandKeyUsersArchiveForm(QWidget* parent = nullptr);
  ~THandKeyUsersArchiveForm() override;

  THandKeyArchive& Donnees() { return donnees_; }
  QComboBox* ComboLecteur;
  QDateEdit* EditDate;
  QSpinBox* EditNumero;
  QCheckBox* CheckArchiver;
  QPushButton *ButtonAfficher, *ButtonAfficherDate, *ButtonSelection, *ButtonArchiver, *ButtonRemplacerAffichees,
      *ButtonRemplacerSelectionnee, *ButtonSansControle, *ButtonImprimer, *ButtonFermer;
  TGrilleDevices* Grille;
  // Null until OuvrirSelection has run once.
  TFormSelectIndivEtabDivRegime* Selection() const { return selection_; }

  // The reader chosen, 0 for "Tous ".
  int Lecteur() const;
  void Afficher();
  void OuvrirSelection();
  void AfficherSelection();
  void Archiver();
  void RemplacerAffichees();
  void RemplacerSelectionnee();
  void SansControle();
  void Imprimer();

private:
  // To be called after each load of donnees_, to show the new rows in the grid.
  void colonnes();
  THandKeyArchive donnees_;
  // Kept from one opening to the next; the form owns it as its Qt parent.
  TFormSelectIndivEtabDivRegime* selection_ = nullptr;
};
