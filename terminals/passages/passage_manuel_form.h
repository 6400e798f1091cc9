#pragma once
// "Régularisation passage": the window of TPassageManuel. It shows the
// entry, hands what is typed to the rules and shows what they decided.
#include "app/data/modele_form.h"
#include "terminals/passages/passage_manuel.h"
#include <memory>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TFrameMultiDatePassage;
class TFramePhotoDisplay;
class TFRecherchePassage;
class TZylClientDataSet;
struct TJeuxDecision;

class TFPassageManuel : public TFrmModele {
  Q_OBJECT
public:
  // The program's modules unless the context names them (tests).
  explicit TFPassageManuel(const Creation& creation, TContextePassageManuel contexte = {});
  ~TFPassageManuel() override;

  TPassageManuel& Regles() { return *regles_; }

  // Buttons.
  QFrame* PanelBoutons;
  QPushButton *BtnAjouter, *BtnRechercher, *BtnSupprimer, *BtnValider, *BtnAnnuler;
  QPushButton *BtnCheckAcces, *ButtonNdays, *ButtonPrintRecu;
  // The entry.
  QFrame* PanelSaisie;
  QGroupBox* TypeBadgeRG;
  QButtonGroup* TypeBadgeGroupe;
  QLineEdit* BadgeDB;
  QComboBox* DBLNom;
  QLineEdit* EditNom;
  QComboBox *DBLService, *DBLPrestation, *DBLRepas;
  QLabel *LabelRepas, *LabelDate, *LabelHeure, *LabelMontant, *LabelHT, *LabelTVA;
  QSpinBox* EditNombre;
  QDateEdit *EditJour, *EditDateRepasResa;
  QLineEdit* DBHeure;
  QLineEdit *EditMontant, *EditMontantHT;
  QGroupBox* GroupAdmission;
  QLineEdit* EditForfaitAdmission;
  QLineEdit* DBEditMessage;
  QLineEdit* EditNPassage;
  QGroupBox* TypePassageRG;
  QRadioButton* TypesPassage[3];
  QLineEdit* EditMessageControle;
  QFrame* PanelSolde;
  QLabel *LabelSolde, *LabelFinDroits;
  QLineEdit *EditSolde, *FinDroits;
  // The individual's photo, shown when the photo database is there.
  TFramePhotoDisplay* FramePhotoDisplay1;
  TFrameMultiDatePassage* FrameMultiDate;

  // The operations of the buttons.
  void AjouterClick();
  void ValiderClick();
  void AnnulerClick();
  void SupprimerClick();
  void CheckAccesClick();
  void PlusieursJoursClick();
  void RechercherClick();
  void ImprimerClick();

  void SetIdEnregistrement(int id) override;
  void FormShow() override;
  void FormClose(bool& fermer) override;
  void AppliquerSkin() override;
  // The touch-screen mode (INI Options/utiliserClavierVirtuel).
  void ActiverClavierVirtuel();
  // What the rules hold, shown again.
  void Afficher();
  // The text the passage lists show for the loaded passage ("Passage forcé"…).
  QString LibellePassageEntree(const TEntreePassage& e) const;

  // The passage list of "&Rechercher", modal; the tests answer in its place.
  std::function<int(QDate jour)> ChoisirPassage;

protected:
  bool ToucheFiche(int key) override;

private:
  // With exigerMontants, an amount that is not one is refused (before a check or a save).
  void lireSaisie(bool exigerMontants = false);
  void remplirCombo(QComboBox* c, const TPassageManuel::Liste& l, int courant);
  void selectionner(QComboBox* c, int id);
  int idDe(QComboBox* c) const;
  void setEdition(bool edition);

  std::unique_ptr<TJeuxDecision> jeux_;
  std::unique_ptr<TPassageManuel> regles_;
  QList<TPassageManuel::LigneIndividu> individus_;
  int idOuverture_ = 0;
  bool affichage_ = false;
  bool clavierVirtuel_ = false;
  bool photos_ = false;
};
