#pragma once
// The editors of the school's small reference tables, each a child window
// of the main window on TFEditeurReference:
//   TFGestionVille ("Domiciliations"), TFgestionOrgaBanque ("Organismes
//   bancaires"), TFGestionGroupe ("Groupes"), TFGestionRegroupement
//   ("Regroupement"), TFGestionTypeAcces ("Type d'acces"), TFGestionFrais
//   ("Produits annexes"), TFAutreBourse ("Autres bourses"), TFModeReglement
//   ("Modes de règlement") and TFormZones ("Zones", modal from the readers
//   editor).
#include "admin/editeur_reference.h"
#include "platform/base/money.h"
#include <memory>

class QCheckBox;
class QPushButton;
class TDBRadioGroup;
class TFPlanningAcces;
class TPlanningAccesOrFerie;

class TFGestionVille : public TFEditeurReference {
  Q_OBJECT
public:
  explicit TFGestionVille(const Creation& creation);
};

class TFgestionOrgaBanque : public TFEditeurReference {
  Q_OBJECT
public:
  explicit TFgestionOrgaBanque(const Creation& creation);
  TDBEdit* EditCodeBanque;
  QPushButton* BoutonCodeBanque;
  // "...": the bank-code lookup on the designation's first 3 characters.
  void BoutonCodeBanqueClick();
  // The lookup (ChercherCodeBanque), replaceable by tests.
  std::function<int(const QString&)> Chercher;
};

class TFGestionGroupe : public TFEditeurReference {
  Q_OBJECT
public:
  explicit TFGestionGroupe(const Creation& creation);
  ~TFGestionGroupe() override;
  TFPlanningAcces* PlanningAcces;
  // A school-life workstation whose PARAM_VIE_SCOLAIRE.NOT_ACCES is 1.
  bool AccesInterdit = false;
  void FormCreate() override;

protected:
  void ApresAjout() override;
  void ApresModification() override;
  void Valider() override;
  void ApresAnnulation() override;
  void AfficherCourant() override;

private:
  void chargerPlan(bool edition);
  std::unique_ptr<TPlanningAccesOrFerie> plan_;
};

// The owner kinds (codes 1 to 5 fixed throughout the program): only their
// designations change, written at validation.
class TFGestionRegroupement : public TFEditeurReference {
  Q_OBJECT
public:
  explicit TFGestionRegroupement(const Creation& creation);
  TDBEdit* EditId;
  void FormCreate() override;
};

class TFGestionTypeAcces : public TFEditeurReference {
  Q_OBJECT
public:
  explicit TFGestionTypeAcces(const Creation& creation);
  TDBEdit* EditId;
};

class TFGestionFrais : public TFEditeurReference {
  Q_OBJECT
public:
  explicit TFGestionFrais(const Creation& creation);
  TDBEdit* EditMontant;
  Money MontantMemorise;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void ApresModification() override;
  void Verifier() override;
  void Valider() override;
};

class TFAutreBourse : public TFEditeurReference {
  Q_OBJECT
public:
  explicit TFAutreBourse(const Creation& creation);
  ~TFAutreBourse() override;
  TDBEdit* EditMontant;
  QCheckBox* CheckReaffect;
  QCheckBox* CheckDeductible;
  // The dataset of other scholarships the editor works on.
  TZylClientDataSet Bourses;

protected:
  void ApresAjout() override;
  void EcrireControles() override;
  void Valider() override;
  void ApresAnnulation() override;
  void Supprimer() override;
  void AfficherCourant() override;

private:
  void relireListes(int id);
};

class TFModeReglement : public TFEditeurReference {
  Q_OBJECT
public:
  explicit TFModeReglement(const Creation& creation);
  TDBRadioGroup* RadioRecu;
  TDBRadioGroup* RadioRecuBadge;
  TDBRadioGroup* RadioType;
  void FormCreate() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void ApresAjout() override;
  void ApresModification() override;
  bool SuppressionPermise() override;

private:
  void designationChangee(const QString& texte);
};

// The zones of the door readers (table ZONE): new rows numbered by the
// generator ZONE.
class TFormZones : public TFEditeurReference {
  Q_OBJECT
public:
  explicit TFormZones(const Creation& creation);

protected:
  void ApresAjout() override;
};

// Registers every class above for the openers.
void EnregistrerEditeursReference();
