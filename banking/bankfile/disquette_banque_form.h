#pragma once
// "Fichier de paiement": the window that turns the receipts of one kind
// (scholarship transfers, refund transfers, direct debits) into a bank file
// of fixed-length records, "Banque de france" (240 characters) or "Autre
// (160 caractères)". The main window sets its TypeDisquette
// ("BoursesVirements", "FinancesVirements", "FinancesPrelevements" or 0..2)
// before showing it. The run is TDisquetteBanque
// (banking/bankfile/disquette_banque.h); the cover sheet is previewed.
#include "banking/bankfile/disquette_banque.h"
#include "foundation/ui/form_modale.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TFrameSelect;
class TZylDatasetCheckListBox;
class TZyldateEdit;

class TFDisquetteBanque : public TFormModale {
  Q_OBJECT
  Q_PROPERTY(QString TypeDisquette READ TypeDisquetteTexte WRITE SetTypeDisquetteTexte)
public:
  explicit TFDisquetteBanque(QWidget* parent = nullptr);
  ~TFDisquetteBanque() override;

  TFrameSelect* FSelectEtablissement;
  TFrameSelect* FSelectDivision;
  TFrameSelect* FSelectRegime;
  QGroupBox* PanelChoixEtab;
  TZylDatasetCheckListBox* CheckListBoxEtab;
  QComboBox* ComboBoxEtab;
  QLabel* LabelPeriode;
  TZyldateEdit* DateTimePickerBegin;
  TZyldateEdit* DateTimePickerEnd;
  TZyldateEdit* DateTimePickerReglement;
  QLineEdit* EditNomRemettant;
  QLineEdit* EditCodeGuichet;
  QLineEdit* EditIdentifiantClient;
  QLineEdit* EditNumeroEtablissement;
  QComboBox* ComboTypeDisquette;
  QLineEdit* DirectoryEdit;
  QPushButton* BoutonDossier;
  QGroupBox* PanelParametersPrelevements;
  TZyldateEdit* DateTimePickerSeance;
  TZyldateEdit* DateTimePickerEchange;
  QLineEdit* EditNumeroNationalEmetteur;
  QPushButton* Valider;
  QPushButton* Annuler;
  QPushButton* Test;

  TTypeDisquette GetTypeDisquette() const { return type_; }
  // FormShow's part that depends on the kind: captions, dates, the panel.
  void SetTypeDisquette(TTypeDisquette type);
  QString TypeDisquetteTexte() const;
  void SetTypeDisquetteTexte(const QString& texte);

  int GetEtablissementCourant() const;
  void ChoisirEtablissement(int id);
  void ComboBoxEtabClick();
  void CheckListBoxEtabClickCheck();
  // "and " + establishments, divisions, regimes and the period.
  QString GetConditionsSQL() const;
  QString GetSelections() const;
  TSaisieDisquette Saisie() const;
  void ValiderClick();
  void TestClick();

  // The run's windows: the default ones unless a test sets them.
  ServicesDisquette Services;
  void AfficherCouverture(const TCouvertureDisquette& c);

protected:
  void done(int result) override;

private:
  TTypeDisquette type_ = TTypeDisquette::FinancesVirements;
  int principal_ = 0;
};

// The window in the window-class registry.
void EnregistrerFenetresDisquetteBanque();
