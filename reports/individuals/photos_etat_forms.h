/*
 * Declares the window that chooses, previews and prints the photo reports. The kind set in
 * RadioGroupType decides which options count. A click on Visualiser fills dataSDS for the list, or
 * CDSPhotos for labels, boards and cards, and the report is then shown from that dataset. Cards
 * also draw on Logo, the page colours and the colour given to each regime.
 */
#pragma once
// "Photos" (TFEtatGeneralPhotos): photo labels, class boards, cards with
// photo and the list of individuals with or without photo. Rules in
// photos_etat.h.
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/client_dataset.h"
#include "reports/framework/modele_etat_form.h"
#include "reports/individuals/photos_etat.h"
#include <QtGui/QImage>
#include <functional>
#include <memory>

class DatasetListBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QWidget;
class TFrameListBox_Division;
class TSelectMultipleIndividuFrame;
class TZylDatasetCheckListBox;
class TZylRadioGroup;

class TFEtatGeneralPhotos : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatGeneralPhotos(QWidget* parent = nullptr);
  // Declared here and defined out of line because Individus is a unique_ptr to a type that is only
  // forward-declared: deleting it needs the complete DatasetListBox.
  ~TFEtatGeneralPhotos() override;

  TZylRadioGroup* RadioGroupType;
  QTabWidget* PageControl;
  TZylDatasetCheckListBox *ListBox1, *ListBox3, *ListBox4;
  TFrameListBox_Division* ListBox2;
  std::unique_ptr<DatasetListBox> Individus;
  TSelectMultipleIndividuFrame* SelectMultipleIndividuFrame1;
  QWidget *PageLogo, *PageCouleur;
  QLabel* logoEtab;
  QPushButton* ButtonLoadLogoEtab;
  QCheckBox* CheckBoxTextHautCarte;
  QLineEdit* EditTextHautCarte;
  TZylRadioGroup* RadioGroupPhotoKeepAspect;
  QComboBox* ComboBoxPhotoWidthPourcent;
  TZylRadioGroup* RadioCouleurType;
  QGroupBox *GroupBoxCouleurStatut, *GroupBoxCouleurRegime;
  QComboBox *ComboCouleurEleve, *ComboCouleurCommensaux;
  QTableWidget* GridCouleurRegime;

  QWidget* PanelEtiquette;
  QSpinBox* EditNumEtiquette;
  QCheckBox *CheckBoxPrintBadge, *CheckBoxPrintNom, *CheckBoxOnlyBadge;
  TZylRadioGroup* RadioGroupFull;
  QGroupBox* GroupBoxMiseEnPage;
  QCheckBox* CheckBoxPaysage;
  QPushButton *ButtonPageSetup, *ButtonDefautParams;
  QCheckBox* CheckboxDivision;
  QWidget* PanelPhoto;
  QCheckBox *CheckBoxOnlyWithPhoto, *CheckBoxOnlyWithoutPhoto;
  QCheckBox* CheckBoxTrombinoscope;
  TZylRadioGroup* RadioGroupTri;
  QPushButton *ButtonHelp, *Visualiser;

  // Rows of the list with or without photo; its BADGE text ends in " #" for an individual who has
  // a photo.
  TZylClientDataSet dataSDS;
  // One row per label or card, including the empty ones placed before the first name when
  // EditNumEtiquette is above 1.
  ClientDataSet CDSPhotos;
  ClientDataSet CDSCouleurRegime;
  QImage Logo;
  // Hook that receives the report once the rows are ready, so a caller can read dataSDS from
  // inside it.
  std::function<void(Report&)> MontrerEtat;

  void FormShow() override;
  void FormClose();
  QString GetRequestWhere();
  void OuvrirIndividus();
  void VisualiserClick() override;
  void EditerListePhotos();
  void EditerPhotos();
  void RadioGroupTypeClick();
  void RadioCouleurTypeClick();
  void CheckBoxTrombinoscopeClick();
  void CheckBoxOnlyWithPhotoClick();
  void CheckBoxOnlyWithoutPhotoClick();
  void ButtonPageSetupClick();
  void ButtonDefautParamsClick();
  void ButtonLoadLogoEtabClick();
  void ChargerLogo(const QString& fichier);
  QString GetSectionPhotos() const;
  EtatPhotos::TCouleurs Couleurs() const;
  // The file of the regime colours, in the user's install folder.
  static QString FichierCouleursRegime();

protected:
  void done(int result) override;

private:
  void lireReglagesCartes();
  void afficherCouleursRegime();
  void lireGrilleCouleurs();
  void montrer(Report& etat, DataSet& donnees);
  void AjusterLargeurPhoto(Report& etat);
  void AffecterLogo(Report& etat);
  bool fermee_ = false;
};

void EnregistrerFenetresPhotos();
