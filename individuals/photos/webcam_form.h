#pragma once
// TWebCamFormU ("Webcam"): a live preview, a still, and its storage as the
// photo of the individual chosen in the window's list.
#include "individuals/photos/capture.h"
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>

class DataSet;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

class TWebCamFormU : public QWidget {
  Q_OBJECT

public:
  explicit TWebCamFormU(QWidget* parent = nullptr);
  ~TWebCamFormU() override;

  // The individuals list the window offers (fields ID, NOMPRENOM, BADGE),
  // read again at each showing and activation: the program's list, which
  // InstallerFenetresPhotos registers.
  static std::function<DataSet*()> ListeIndividus;
  // Fills the list from `liste` and selects its current individual.
  void ChargerIndividus(DataSet* liste);
  int IndividuChoisi() const;

  QComboBox* ComboIndividu;
  QWidget* Videosource;
  QLabel* ImageFixe;
  QPushButton* BtnDemarrer;
  QPushButton* BtnCapturer;
  QPushButton* BtnEnregistrer;
  QPushButton* BtnVideo;
  QPushButton* BtnFermer;
  QPushButton* BtnTaille;
  QPushButton* BtnSauverFichier;
  QWidget* PanelTaille;
  QSpinBox* EditLargeur;
  QSpinBox* EditHauteur;
  QPushButton* BtnTailleOk;

  void Demarrer();
  void Capturer();
  void Enregistrer();
  void ModeVideo();
  void AppliquerTaille();
  // Sizes the video panel (the window follows).
  void Dimensionner(int largeur, int hauteur);
  const QImage& Image() const { return image_; }

protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void modeImage();
  std::unique_ptr<ISourceCapture> source_;
  QImage image_;
};

// Shows the program's webcam window, creating it when there is none (what
// TWebCamControl::AfficherWebcam calls).
void MontrerFenetreWebcam();
TWebCamFormU* FenetreWebcam();
