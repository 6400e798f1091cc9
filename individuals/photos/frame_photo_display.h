#pragma once
// TFramePhotoDisplay: the read-only photo of the current individual (the
// individual's file, the manual passage window). It shows the photo module's
// row, so loading an individual in the editable frame shows it here too.
#include <QtGui/QImage>
#include <QtWidgets/QFrame>

class DBImage;
class QLabel;
class QMenu;

class TFramePhotoDisplay : public QFrame {
public:
  explicit TFramePhotoDisplay(QWidget* parent = nullptr);

  // Creates the photo module when needed; its Connecte.
  bool Connecter();
  void Vider();
  void Afficher(int id);
  // Without the photo database: the picture of the editable frame's file.
  void AfficherImage(const QImage& image);
  // Toggles "adapter au cadre" / "taille d'origine" and applies it.
  void ChangerFormat();
  void AppliquerFormat();

  int IdIndividu = 0;
  bool PhotoPresente = false;

  DBImage* DBImage1;
  QLabel* Photo;  // the file's picture
  QMenu* PopupMenu;

protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void lier();
  void montrerBase();
  void majImage();
  QImage image_;
};

// The entry of both frames' menus.
extern const QString TexteChangerFormat;
