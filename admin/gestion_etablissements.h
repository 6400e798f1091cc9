#pragma once
// TFGestionEtablissements ("Etablissements"): the establishments that
// share the installation, with their two bank accounts (the treasury
// account and the DFT account keeper), each as a RIB, or in IBAN mode as an
// IBAN with a RIB display beside it and its BIC. The first establishment
// saved becomes the main one.
#include "admin/editeur_reference.h"
#include <memory>

class QGroupBox;
class QLineEdit;
class TBIC_DataModule;
class TDBRadioGroup;
class TFrameHelpBIC;
class TZyl_IBAN_RIB_Edit;

class TFGestionEtablissements : public TFEditeurReference {
  Q_OBJECT
public:
  explicit TFGestionEtablissements(const Creation& creation);
  ~TFGestionEtablissements() override;

  // One bank account: its identifier edit (RIB, or IBAN in IBAN mode), the
  // RIB display beside it (IBAN mode), its BIC.
  struct Compte {
    QLabel* LabelIdentifiant = nullptr;
    TZyl_IBAN_RIB_Edit* Identifiant = nullptr;
    QLineEdit* AffichageRIB = nullptr;
    QLabel* LabelBIC = nullptr;
    TDBEdit* EditBIC = nullptr;
    TFrameHelpBIC* AideBIC = nullptr;
    QString ChampIdentifiant;  // CLE_RIB or CLE_RIB2
    QString ChampBIC;          // BIC or BIC2
  };
  QGroupBox* GroupTresor;
  QGroupBox* GroupDft;
  Compte Tresor, Dft;
  TDBEdit* EditCode;
  TDBEdit* EditCodePostal;
  QGroupBox* GroupGrille;
  TDBRadioGroup* RadioGrille;

  void FormCreate() override;
  void FormClose(bool& fermer) override;
  // Leaving an account's identifier edit, or its RIB display (IBAN mode).
  void IdentifiantExit(Compte& compte);
  void AffichageRIBExit(Compte& compte);
  void CodePostalChange(const QString& texte);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void Verifier() override;
  void EcrireControles() override;
  void Valider() override;
  void AfficherCourant() override;
  void ApresAjout() override;

private:
  void construireCompte(Compte& compte, QGroupBox* groupe, int y, const QString& champId, const QString& champBic);
  void verifierIdentifiant(Compte& compte);
  void proposerBIC(Compte& compte);
  std::unique_ptr<TBIC_DataModule> bic_;
};

void EnregistrerFGestionEtablissements();
