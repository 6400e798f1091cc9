#pragma once
// "Fichier de paiement": the window that turns the receipts of one kind
// (scholarship transfers, refund transfers, direct debits) into a bank file
// of fixed-length records, "Banque de france" (240 characters) or "Autre
// (160 caractères)". The main window sets its TypeDisquette
// ("BoursesVirements", "FinancesVirements", "FinancesPrelevements" or 0..2)
// before showing it. The run is TDisquetteBanque
// (banking/bankfile/disquette_banque.h); the cover sheet is previewed.
#include "banking/bankfile/disquette_banque.h"
#include "banking/fichier_paiement_form.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class TFrameSelect;
class TZyldateEdit;

class TFDisquetteBanque : public TFFichierPaiement {
  Q_OBJECT
public:
  explicit TFDisquetteBanque(QWidget* parent = nullptr);
  ~TFDisquetteBanque() override;

  TFrameSelect* FSelectDivision;
  QLabel* LabelPeriode;
  TZyldateEdit* DateTimePickerBegin;
  TZyldateEdit* DateTimePickerEnd;
  TZyldateEdit* DateTimePickerReglement;
  QLineEdit* EditNomRemettant;
  QLineEdit* EditCodeGuichet;
  QLineEdit* EditIdentifiantClient;
  QLineEdit* EditNumeroEtablissement;
  QComboBox* ComboTypeDisquette;
  QGroupBox* PanelParametersPrelevements;
  TZyldateEdit* DateTimePickerSeance;
  TZyldateEdit* DateTimePickerEchange;
  QLineEdit* EditNumeroNationalEmetteur;

  // FormShow's part that depends on the kind: captions, dates, the panel.
  void SetTypeDisquette(TTypeDisquette type) override;
  void ChoisirEtablissement(int id);
  QString GetConditionsSQL() const override;
  QString GetSelections() const;
  TSaisieDisquette Saisie() const;
  void ValiderClick() override;

  // The run's windows: the default ones unless a test sets them.
  ServicesDisquette Services;
  void AfficherCouverture(const TCouvertureDisquette& c);

protected:
  void ChargerEtablissement(int id) override { ChoisirEtablissement(id); }
};

// The window in the window-class registry.
void EnregistrerFenetresDisquetteBanque();
