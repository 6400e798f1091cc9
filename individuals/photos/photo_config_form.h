#pragma once
// TPhotoConfigForm ("Photos configuration"): how photos come in on this
// installation: no device, a webcam driven directly, or a drop folder.
#include "individuals/photos/webcam_control.h"
#include <QtWidgets/QDialog>

class QGroupBox;
class QPushButton;
class QRadioButton;

class TPhotoConfigForm : public QDialog {
public:
  explicit TPhotoConfigForm(QWidget* parent = nullptr);

  QGroupBox* RadioGroupWebcam;
  QRadioButton* ChoixAucun;
  QRadioButton* ChoixWebcam;
  QRadioButton* ChoixRepertoire;
  QPushButton* BtnRepertoire;
  QPushButton* BtnValider;

  ChoixPhotos Choix() const;
  void Valider();

private:
  void majBoutons();
  ChoixPhotos initial_;
};
