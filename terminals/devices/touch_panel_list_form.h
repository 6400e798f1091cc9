#pragma once
// "Propriétés lecteur TouchPanel": the properties each panel wrote when it
// connected, for a technician to change and have the panels take back
// (TTouchPanelListe).
#include "foundation/ui/form_modale.h"
#include "terminals/devices/touch_panels.h"

class QLabel;
class QPushButton;
class TDBEdit;
class TZyldbGrid;
class TZylDBCheckBox;

class TTouchPanelListForm : public TFormModale {
  Q_OBJECT
public:
  explicit TTouchPanelListForm(QWidget* parent = nullptr);
  ~TTouchPanelListForm() override;

  void Valider();
  void Annuler();
  // "Fermer": what was typed and not written is saved when the user says
  // so ("Enregistrer les modifications ?"), else dropped; the window stays
  // open when the saving is refused or fails.
  void Fermer();
  void Aide();
  // The texts under the grid follow the current panel.
  void AfficherCourant();

  TTouchPanelListe& Liste() { return liste_; }

  TZyldbGrid* Grille;
  QLabel* LabelModele;
  TDBEdit* EditModele;
  QLabel* LabelMiseAJour;
  QPushButton* BtnValider;
  QPushButton* BtnAnnuler;
  QPushButton* BtnAide;
  QPushButton* BtnAide2;
  QPushButton* BtnFermer;
  QList<TDBEdit*> Editeurs;
  QList<TZylDBCheckBox*> Cases;

private:
  TTouchPanelListe liste_;
};
