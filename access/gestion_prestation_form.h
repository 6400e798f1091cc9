#pragma once
// TFGestionPrestation ("Prestations"): the record window of the
// prestations. It browses a list of its own (the prestations of the services
// in use; the central module's list, which other windows read, is only read
// again after a save or a deletion) and shows
// the current one with its opening days, its three daily slots, its readers
// and the page of its service (restaurant, access, the cafeteria's articles,
// photocopier). Add and modify open the access group and the readers; the
// checks, the saving and the deletion are GestionPrestation's, each save
// and each deletion one transaction.
#include "access/acces_class.h"
#include "access/gestion_prestation.h"
#include "app/data/modele_form.h"
#include "foundation/data/zyl_client_dataset.h"
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class TCadreList;
class TCafeteriaFrame;
class TNavFrame;

class TFGestionPrestation : public TFrmModele {
  Q_OBJECT
public:
  explicit TFGestionPrestation(const Creation& creation);
  ~TFGestionPrestation() override;

  TNavFrame* NavFrame1;
  QWidget* PanelDesignation;
  QLabel* LabelDesignation;
  QLineEdit* DBEdit1;
  QLabel* LabelService;
  QComboBox* ComboService;

  QGroupBox* GroupBoxAcces;
  QGroupBox* GroupBoxJours;
  std::array<QCheckBox*, 7> CheckJours{};
  QCheckBox* CheckFerie;
  QGroupBox* GroupBoxHeures;
  std::array<QLineEdit*, 3> Hdeb{};
  std::array<QLineEdit*, 3> Hfin{};

  QGroupBox* GroupBoxLecteurs;
  TCadreList* CadreList1;

  // Page 0 is blank until a service chooses; 1 restaurant, 2 access,
  // 3 cafeteria and common room, 4 photocopier.
  QStackedWidget* Notebook1;
  QCheckBox* CheckRemise;
  QLineEdit* EditNbReservationResto;
  QLabel* LabelNbPlaceResto;
  QLineEdit* EditNbPlaceResto;
  QLineEdit* EditNbPlaceAcces;
  QLineEdit* EditNbReservationAcces;
  QCheckBox* CheckControleParite;
  QCheckBox* CheckArchivage;
  QCheckBox* CheckNoControl;
  TCafeteriaFrame* CafeteriaFrame1;
  QPushButton* ButtonShowClavierCafet;

  // ------------------------------------------------------------ state
  // The window's list: the prestations of the services in use, by name.
  TZylClientDataSet PrestationsCDS;
  bool Pret = false;
  TAcces Acces;

  void FormCreate() override;
  void FormShow() override;
  void FormClose(bool& fermer) override;
  void MasterCDSChange(DataSet& dataSet) override;
  void ActiverControles(bool actif) override;
  void AppliquerSkin() override;

  void ComboServiceClick();
  void HeureChange();
  void Hdeb1Exit(QLineEdit* edit);
  void NavFrame1AjouterClick();
  void NavFrame1ModifierClick();
  void NavFrame1ValiderClick() override;
  void NavFrame1AnnulerClick() override;
  void NavFrame1SupprimerClick();
  void ButtonShowClavierCafetClick();
  void VerifierSaisie();

  // The prestation shown, as the controls hold it now.
  TFichePrestation Fiche() const;
  int ServiceChoisi() const;

private:
  void charger();
  // The window's list read again on the current services in use, at `id`.
  void relireListe(int id);
  // The central list read again after a save or a deletion, its query,
  // filter and row kept.
  void relireListeCentrale();
  int idCourant() const;
  void afficher(const TFichePrestation& f);
  void ouvrirSaisie(bool actif);
  void retourNavigation();
  void choisirService(int service);
  void remplirServices();
  QLineEdit* editHeure(QWidget* parent, const char* nom, int x, int y);

  TFichePrestation fiche_;
  bool ferieVisible_ = false;
  bool maxPassagesResto_ = false;
};
