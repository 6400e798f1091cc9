#pragma once
// "Touch Panel": the settings every panel shares (TTouchPanelParams), the
// default reader's balance options, and the doors to the panels'
// properties, their commands, the meal-credit alarm and the photo export
// for the panels that read their photos from a USB key.
#include "foundation/ui/form_modale.h"
#include "terminals/devices/touch_panels.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDBEdit;
class TFrameLecteurDefaut;
class TZylDBCheckBox;

class TTouchPanelForm : public TFormModale {
  Q_OBJECT
public:
  explicit TTouchPanelForm(QWidget* parent = nullptr);
  ~TTouchPanelForm() override;

  // A setting changed: stored at once. The settings, the selection and the
  // default reader are changed by the profiles the "Utilitaires" menu is
  // shown to (function 3): without it the controls are disabled and these
  // actions refused, and closing writes nothing.
  void Enregistrer();
  // "-->": the individual selection, stored as LIST_INDIVIDU_WHERE.
  void ChoisirSelection();
  // Stores the condition of a validated selection (NULL when it restricts nothing).
  void AppliquerSelection(const QString& condition, bool restreint);
  void OuvrirProprietes();
  void OuvrirCommandes();
  void OuvrirAlarme();
  // Exports the photos (type 0) into the folder of the editor.
  void ExporterPhotos();
  // The pending edit and the default reader written (the window closes).
  void Fermer();

  TTouchPanelParams& Params() { return params_; }

  QGroupBox* GroupCommun;
  QLabel* PanelErreur;
  TZylDBCheckBox* CheckMessages;
  TZylDBCheckBox* CheckPhotos;
  QGroupBox* GroupIndividus;
  TZylDBCheckBox* CheckSansBadge;
  TZylDBCheckBox* CheckCommensaux;
  TZylDBCheckBox* CheckTempo;
  QLabel* LabelAutresSelections;
  QPushButton* BtnSelection;
  QLabel* LabelSelections;
  TDBEdit* EditAlarme;
  TFrameLecteurDefaut* FrameLecteurDefaut;
  QPushButton* BtnAlarme;
  QPushButton* BtnProprietes;
  QPushButton* BtnCommandes;
  QLineEdit* EditDossier;
  QPushButton* BtnChoisirDossier;
  QPushButton* BtnExporter;
  QPushButton* BtnFermer;
  QString DossierInitial;

protected:
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;

private:
  void lier();
  TTouchPanelParams params_;
  bool ferme_ = false;
};
