#pragma once
// TFramePhoto: the individual's photo on the identity page of the file,
// where it is loaded, pasted, captured, copied or deleted.
//
// Database mode (the photo database is connected): DBImage1 shows PHOTO of
// the photo module's row. A picture loaded from a file is stored at once;
// a paste or a delete waits for ValiderPhoto (the file's validation) or is
// dropped by AnnulerPhoto (its cancellation).
// File mode (it is not): the picture is the file named by PHOTO_FILENAME of
// the individual's row, which the host gives with SetIndividus.
#include "individuals/photos/data_mod_photos.h"
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QFrame>
#include <functional>

class DataSet;
class QAction;
class DBImage;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class TFramePhotoDisplay;

class TFramePhoto : public QFrame {
  Q_OBJECT

public:
  explicit TFramePhoto(QWidget* parent = nullptr);
  ~TFramePhoto() override;

  // The individual's dataset (INDIVIDU, field PHOTO_FILENAME) of file mode.
  void SetIndividus(DataSet* individus) { individus_ = individus; }
  // The display frame that follows the format changes and shows this
  // frame's photo row.
  void SetFrameDisplay(TFramePhotoDisplay* display);
  // Database mode: the frame's own photo row, on IdIndividu. A store by
  // another window on IdIndividu reloads it, once a pending change of its
  // own is stored or dropped.
  TLignePhoto* Ligne() const { return ligne_; }

  bool ModeBase() const { return modeBase_; }
  void Vider();
  void ChargerIndividu(int id);
  void ValiderPhoto();
  void AnnulerPhoto();
  void ModeEdition(bool visible);
  void AjouterPhotoDepuisFichier(const QString& fichier);

  // The commands of the buttons and of the menu.
  void ChargerDepuisFichier();
  void Coller();
  void CopierVersPressePapier();
  void SupprimerPhoto();
  void ActiverScanner();
  void Configuration();
  void ChangerFormat();

  int IdIndividu = 0;
  bool PhotoPresente = false;
  bool ModeWebcam = false;
  std::function<void()> OnPhotoEnregistree;

  QGroupBox* GroupBoxPhoto;
  DBImage* DBImage1;
  QLabel* Photo;
  QLabel* MemoPhotoFileName;
  QWidget* PanelEdit;
  QPushButton* ButtonPaste;
  QPushButton* ButtonDeletePhoto;
  QPushButton* ButtonLoadPhoto;
  QMenu* PopupMenu;
  // The menu's entries that write the photo, enabled by the file's change right.
  QList<QAction*> ActionsEcriture;

  // The picture shown in file mode.
  const QImage& ImageFichier() const { return imageFichier_; }

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool chargerFichierBase(const QString& fichier);
  void afficherFichier(const QString& chemin);
  void stockerChemin(const QString& chemin);
  void majPhotoPresente();
  void majImageFichier();
  void photoEnregistreeAilleurs(int individu, TLignePhoto* par);
  void recharger();

  bool modeBase_ = false;
  DataSet* individus_ = nullptr;
  TFramePhotoDisplay* display_ = nullptr;
  QImage imageFichier_;
  QPointer<TLignePhoto> ligne_;
  bool rechargerApresDecision_ = false;
};
