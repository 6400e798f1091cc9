#pragma once
// TFGestionLecteur ("Lecteurs"): the badge readers and kiosks (LECTEUR).
// Each reader belongs to a service, and its other settings show for that
// service only: entrance or exit, no-record, zone and anti-pass-back for
// door access (3), meal and closed-reservation service for reservation
// kiosks (4), prestation for reservation and cafeteria readers (4, 5),
// drinks ticket for restaurant readers (1) when the option is on. Saving a
// reader asks its touch panel to reload its configuration.
#include "admin/editeur_reference.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class TDBLookupCombo;
class TDBRadioGroup;

class TFGestionLecteur : public TFEditeurReference {
  Q_OBJECT
public:
  explicit TFGestionLecteur(const Creation& creation);
  ~TFGestionLecteur() override;

  TDBLookupCombo* ComboService;
  TDBEdit* EditId;
  QLabel* LabelIp;
  TDBEdit* EditIp;
  QGroupBox* GroupAcces;
  TDBRadioGroup* RadioEntree;
  QCheckBox* CheckNoRecord;
  QLabel* LabelZone;
  TDBLookupCombo* ComboZone;
  QPushButton* BoutonZones;
  QLabel* LabelAntiPass;
  TDBEdit* EditAntiPass;
  QGroupBox* GroupReservation;
  TDBLookupCombo* ComboRepas;
  QLabel* LabelHorsResa;
  TDBLookupCombo* ComboHorsResa;
  QGroupBox* GroupPrestation;
  TDBLookupCombo* ComboPrestation;
  QCheckBox* CheckBoisson;

  bool ZonesActives = false;
  bool BoissonActif = false;

  void FormCreate() override;
  void FormClose(bool& fermer) override;
  // Shows the groups of the service now chosen.
  void ServiceChange();
  // "...": the zones editor, modally.
  void BoutonZonesClick();

protected:
  void ApresAjout() override;
  void EcrireControles() override;
  void Valider() override;
  void AfficherCourant() override;

private:
  bool aColonne(const char* nom) const;
  int serviceCourant() const;
  TZylClientDataSet services_, repas_, prestations_;
};

// Registers "TFGestionLecteur" for the openers.
void EnregistrerFGestionLecteur();
