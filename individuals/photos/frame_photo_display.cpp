#include "individuals/photos/frame_photo_display.h"
#include "foundation/data/zyl_client_dataset.h"
#include "individuals/photos/data_mod_photos.h"
#include "individuals/photos/image_zyl.h"
#include "platform/data/field.h"
#include "platform/ui/db_image.h"
#include <QtGui/QContextMenuEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

const QString TexteChangerFormat = QStringLiteral("Changer format (\"adapter au cadre\" ou \"taille d'origine\")");

TFramePhotoDisplay::TFramePhotoDisplay(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("FramePhotoDisplay"));
  setFrameShape(QFrame::StyledPanel);
  DBImage1 = new DBImage(this);
  DBImage1->setObjectName(QStringLiteral("DBImage1"));
  DBImage1->SetReadOnly(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(DBImage1);
  Photo = new QLabel(this);
  Photo->setObjectName(QStringLiteral("Photo"));
  Photo->setAlignment(Qt::AlignCenter);
  Photo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  Photo->hide();
  layout->addWidget(Photo);
  PopupMenu = new QMenu(this);
  PopupMenu->addAction(TexteChangerFormat, this, [this] { ChangerFormat(); });
  try {
    if (DataModPhotos() != nullptr) lier();
  } catch (const std::exception&) {
  }
}

void TFramePhotoDisplay::lier() {
  TDataModPhotos* m = DataModPhotos();
  if (m == nullptr) return;
  DBImage1->SetDataSet(m->CDS());
  DBImage1->SetDataField(QStringLiteral("PHOTO"));
  DBImage1->SetStretch(m->AjusterAuCadre());
}

bool TFramePhotoDisplay::Connecter() {
  const bool connecte = DataModPhotosConnecte();
  if (connecte) lier();
  return connecte;
}

void TFramePhotoDisplay::montrerBase() {
  image_ = QImage();
  Photo->clear();
  Photo->hide();
  DBImage1->show();
}

void TFramePhotoDisplay::AfficherImage(const QImage& image) {
  DBImage1->hide();
  Photo->show();
  PhotoPresente = !image.isNull();
  image_ = image;
  majImage();
}

void TFramePhotoDisplay::majImage() {
  if (image_.isNull()) {
    Photo->clear();
    return;
  }
  // The picture fills the frame whatever size the host gives it.
  const QSize taille = contentsRect().marginsRemoved(QMargins(2, 2, 2, 2)).size();
  if (taille.isEmpty()) return;
  Photo->setPixmap(QPixmap::fromImage(image_.scaled(taille, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TFramePhotoDisplay::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  majImage();
}

void TFramePhotoDisplay::Vider() {
  montrerBase();
  IdIndividu = 0;
  PhotoPresente = false;
  if (DataModPhotos() != nullptr && DataModPhotos()->Connecte) DataModPhotos()->RechargerIndividu(0);
}

void TFramePhotoDisplay::Afficher(int id) {
  montrerBase();
  IdIndividu = id;
  PhotoPresente = false;
  TDataModPhotos* m = DataModPhotos();
  if (m == nullptr || !m->Connecte) return;
  if (m->ChargerIndividu(id)) {
    const Field* photo = m->CDS()->FindField(QStringLiteral("PHOTO"));
    PhotoPresente = photo != nullptr && !photo->IsNull();
  }
}

void TFramePhotoDisplay::AppliquerFormat() {
  if (DataModPhotos() != nullptr) DBImage1->SetStretch(DataModPhotos()->AjusterAuCadre());
}

void TFramePhotoDisplay::ChangerFormat() {
  TDataModPhotos* m = DataModPhotos();
  if (m == nullptr) return;
  m->SetAjusterAuCadre(!m->AjusterAuCadre());
  AppliquerFormat();
}

void TFramePhotoDisplay::contextMenuEvent(QContextMenuEvent* event) { PopupMenu->popup(event->globalPos()); }
