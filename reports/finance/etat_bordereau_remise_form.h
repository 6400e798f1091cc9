#pragma once
// "Bordereau remise de chèques" (numbered, PARAM_APPLI.NUM_BORDEREAU_CHEQUE)
// and its variant "Bordereau de remise" (menu: Mode=bordereauRemise, no
// number) on the report forms' base. The statement, the number, the title
// and the groups of receipts are the rules of bordereau_remise.h; the form
// collects its controls into a Bordereau::Choix.
#include "foundation/data/zyl_client_dataset.h"
#include "reports/finance/bordereau_remise.h"
#include "reports/framework/modele_etat_form.h"
#include "reports/framework/onglets_individus.h"
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TZylDateBetweenPanel;
class TZylDatasetCheckListBox;
class TZylRadioGroup;

class TFEtatFinancesBordereauRemiseCheques : public TFModelEtat {
  Q_OBJECT
  Q_PROPERTY(QString Mode READ Mode WRITE SetMode)
public:
  explicit TFEtatFinancesBordereauRemiseCheques(QWidget* parent = nullptr);
  ~TFEtatFinancesBordereauRemiseCheques() override;

  // "bordereauRemise": the unnumbered variant.
  QString Mode() const;
  void SetMode(const QString& mode);

  TOngletsIndividus Onglets;
  TZylDatasetCheckListBox* ListBox5 = nullptr;  // "Modes" (FINANCES.MODE)
  TZylDatasetCheckListBox* ListBox6 = nullptr;  // "Organismes" (FINANCES.ORGANISME)
  TZylDatasetCheckListBox* ListBox7 = nullptr;  // "Compensations" (FINANCES.COMPENSATION)
  TZylDatasetCheckListBox* ListBox8 = nullptr;  // "Comptes" (VENTILATION.COMPTE)
  TZylDateBetweenPanel* DateBetweenPanel = nullptr;
  QLabel* labelNum = nullptr;
  QSpinBox* EditNum = nullptr;
  TZylRadioGroup* RadioGroupTri = nullptr;     // "Tri d'impression"
  TZylRadioGroup* RadioGroupFormat = nullptr;  // "Format"
  QCheckBox* CheckBoxBJ = nullptr;             // "Avec badges jetables"
  QPushButton* Visualiser = nullptr;

  bool BordereauRemise = false;
  int MaxEncaissementsParGroupe = 0;
  QString ModesBordereau;
  // The slip's rows of the last run.
  TZylClientDataSet DataSDS;
  // The number the last slip was stored under (none when nothing was stored).
  std::optional<int> DernierNumero;

  void FormShow() override;
  void VisualiserClick() override;
  // The controls as the rules take them.
  Bordereau::Choix GetChoix() const;
  QString GetTitre() const;
  // "Sélections" and every list's, the period's and the logins' texts.
  QString GetSelections() const;
  // "ReportNumber" for the current row when receipts are grouped.
  void dataSDSAfterScroll();

  static const QString MessageEchecNumero;

private:
  void ChargerModes();
  void proposerNumero();
  void afficherNumero(bool visible);
  // The number shown, unless the user typed another one since.
  int numeroPropose_ = 0;
};
