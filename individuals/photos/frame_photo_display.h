#pragma once
// TFramePhotoDisplay: the read-only photo of the current individual (the
// individual's file, the manual passage window), from a photo row of its own
// or, in the file, from the editable frame's (SetLigne): the photo being
// edited shows here too.
#include "individuals/photos/data_mod_photos.h"
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QFrame>

class DBImage;
class QAction;
class QLabel;
class QMenu;

class TFramePhotoDisplay : public QFrame {
  Q_OBJECT

public:
  explicit TFramePhotoDisplay(QWidget* parent = nullptr);
  ~TFramePhotoDisplay() override;

  // Shows another frame's row: this frame then never loads an individual
  // into it, it reads what that frame loaded.
  void SetLigne(TLignePhoto* ligne);

  // Creates the photo module when needed; its Connecte.
  bool Connecter();
  void Vider();
  void Afficher(int id);
  // Without the photo database: the picture of the editable frame's file.
  void AfficherImage(const QImage& image);
  // Toggles "adapter au cadre" / "taille d'origine" and applies it; the
  // setting is shared by every workstation: refused without the change right.
  void ChangerFormat();
  void AppliquerFormat();

  int IdIndividu = 0;
  bool PhotoPresente = false;

  DBImage* DBImage1;
  QLabel* Photo;  // the file's picture
  QMenu* PopupMenu;
  QAction* ActionChangerFormat;

protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void lier();
  void montrerBase();
  void majImage();
  QImage image_;
  QPointer<TLignePhoto> ligne_;
  bool partagee_ = false;
};

// The entry of both frames' menus.
extern const QString TexteChangerFormat;
