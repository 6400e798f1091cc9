#pragma once
// "Pré-encaissement à valider": the pending pre-receipts of the module's
// list, from which the staff turn each into a receipt (through the receipts
// window, or all at once), delete them or print their list; and
// "Pré-encaissement seuil", the number of passages in exhausted rights one
// pending pre-receipt allows, per regime. The rows and their writing are
// TPreEncaissementDM's; these windows only show and call.
#include "app/data/modele_form.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/form_modale.h"
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TPreEncaissementDM;
class TZyldateEdit;
class TZyldbGrid;

class TPreEncaissementForm : public TFrmModele {
  Q_OBJECT
public:
  explicit TPreEncaissementForm(const Creation& creation);
  ~TPreEncaissementForm() override;

  // The administrator's prompt before the threshold dialog (the memorised
  // password prompt by default; tests give their own).
  static std::function<bool()> DemanderMotPasse;

  QLabel* LabelDate;
  TZyldateEdit* DateDebut;
  QCheckBox* CheckBoxValides;
  TZyldbGrid* Grille;
  QLabel* LabelTotal;
  QPushButton* BtnValider;
  QPushButton* BtnValiderTout;
  QPushButton* BtnSupprimer;
  QPushButton* BtnSupprimerSelection;
  QPushButton* BtnRafraichir;
  QPushButton* BtnImprimer;
  QPushButton* BtnConfiguration;
  QPushButton* BtnFermer;

  void FormCreate() override;
  void FormShow() override;
  void AppliquerSkin() override;
  // F5 and "Rafraichir (F5)".
  void RafraichirMaster() override;

  // The selected row: its receipt, or the receipts window in pre-receipt mode.
  void ValiderSelection();
  void ValiderTout();
  void SupprimerSelection();
  // "Supprimer les pré-encaissements sélectionnés": the grid's selected rows.
  void SupprimerLignesSelectionnees();
  void DateDebutChange();
  // The box: every row of the list, or the pending ones only.
  void AppliquerFiltre();
  void ImprimerListe();
  void Configuration();
  void MajCaption();
  // "Pré-encaissement à valider : " and the number pending.
  static QString Caption(int nombre);

  TPreEncaissementDM& Module() const { return *dm_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TPreEncaissementDM* dm_;
  // Whoever listened to the module before the window (the main window's
  // indicator of pending pre-receipts): still told, and listening alone
  // again once the window is gone.
  std::function<void()> ecouteAvant_;
};

class TPreEncaissementNPassagesForm : public TFormModale {
  Q_OBJECT
public:
  explicit TPreEncaissementNPassagesForm(QWidget* parent = nullptr);
  ~TPreEncaissementNPassagesForm() override;

  TZylClientDataSet CDS;
  TZyldbGrid* Grille;
  QLabel* LabelNote;
  QSpinBox* SpinNombre;
  QPushButton* BtnTous;
  QPushButton* BtnValider;
  QPushButton* BtnAnnuler;

  // "->": the number into every regime (pending until "Valider").
  void AppliquerATous();
  // "Valider": the pending numbers written; a refusal is raised.
  void Valider();
  void Annuler();
  // Closing applies what is pending.
  void done(int result) override;
};

// Registers "TPreEncaissementForm".
void EnregistrerPreEncaissementForm();
