#pragma once
// TFormParametresROZa3 ("Configuration VarnokeCSv3"): the step-by-step
// configuration of the installation, on three datasets of its own (the
// services, PARAM_APPLI, PARAMETRES_GENERAUX), in five pages:
//   1 the services in use ("Actif"), 2 "Fonctions gérées" (scholarships,
//   aids, suspensions: 0 stored when ticked), 3 "Etats", 4 "Restrictions"
//   (read-only), 5 "Valider les modifications".
// "    Valider" applies the services, then PARAM_APPLI, then
// PARAMETRES_GENERAUX, for a profile with the parameters' right (function
// 4; disabled and refused without it); "     Annuler" applies nothing.
//
// TFormOptionsComplementaires: the further application options, the single
// row of MODULE_OPTIONS (TDataModModule), shown by EditerOptionsComplementaires.
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/form_modale.h"
#include <QtCore/QHash>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class TSkinEngine;
class TZylDBCheckBox;
class TZyldbGrid;

class TFormParametresROZa3 : public TFormModale {
  Q_OBJECT
public:
  explicit TFormParametresROZa3(QWidget* parent = nullptr);
  ~TFormParametresROZa3() override;

  TZylClientDataSet ServiceCDS;       // "select * from SERVICE order by id"
  TZylClientDataSet ParamAppliCDS;    // "select * from PARAM_APPLI"
  TZylClientDataSet ParamGenerauxCDS; // "select * from PARAMETRES_GENERAUX"

  QStackedWidget* Pages;
  TZyldbGrid* GrilleServices;
  TZylDBCheckBox *CheckBourses, *CheckAides, *CheckSuspensions, *CheckTempo;
  QList<TZylDBCheckBox*> Restrictions;
  QPushButton *Precedent, *Suivant, *Valider, *Annuler;

  void SuivantClick();
  void PrecedentClick();
  // The services, then PARAM_APPLI, then PARAMETRES_GENERAUX; a failure
  // shows its message; closes in both cases.
  void ValiderClick();
  void AnnulerClick();

protected:
  void FormCreate() override;

private:
  void majNavigation();
  TSkinEngine* skin_ = nullptr;
};

class TFormOptionsComplementaires : public TFormModale {
  Q_OBJECT
public:
  explicit TFormOptionsComplementaires(QWidget* parent = nullptr);
  ~TFormOptionsComplementaires() override;

  // The box of each option column (the hidden ones included).
  QHash<QString, QCheckBox*> Cases;
  QPushButton *Valider, *Annuler, *Aide;

  void Afficher(const QHash<QString, bool>& options);
  QHash<QString, bool> Options() const;
};

// Shows TFormOptionsComplementaires; OK writes the options into
// MODULE_OPTIONS, otherwise nothing is written and the row is read again.
void EditerOptionsComplementaires();

// Registers "TFormParametresROZa3".
void EnregistrerConfigurationAppli();
