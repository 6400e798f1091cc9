#pragma once
// TScannerPhotoForm ("Photo"): the preview of a picture found in the drop
// folder; "Enregistrer la photo" gives it to the photo frame.
#include <QtWidgets/QDialog>

class QLabel;
class QPushButton;

class TScannerPhotoForm : public QDialog {
public:
  explicit TScannerPhotoForm(QWidget* parent = nullptr);
  // Shows the file's picture.
  void Afficher(const QString& fichier);
  // Modal; true for "Enregistrer la photo".
  static bool Montrer(const QString& fichier);

  QLabel* Image;
  QPushButton* BtnOk;
  QPushButton* BtnAnnuler;
  QPushButton* BtnDossier;

  static const QString QuestionChangerDossier;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void majImage();
  QImage image_;
};
