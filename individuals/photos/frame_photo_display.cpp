/*
 * Shows an individual's photo through one of two widgets in the same layout, one hidden while the
 * other is visible: DBImage1, bound to the PHOTO field of a photo row, or a label holding a scaled
 * QImage. The row is either created and owned here, or lent by another frame, and partagee_
 * decides who may load it and who deletes it. Afficher and Vider go back to the row, while
 * AfficherImage switches to the label. An owned row also follows the module's PhotoEnregistree
 * signal. The stretch setting is read from the photo module and applied to DBImage1.
 */
#include "individuals/photos/frame_photo_display.h"
#include "app/session/droits_actions.h"
#include "foundation/common/messages.h"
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
  ActionChangerFormat = PopupMenu->addAction(TexteChangerFormat, this, [this] { ChangerFormat(); });
  try {
    // An exception here must not stop the host window from being built. As long as ligne_ is null,
    // Connecter and Afficher try the binding again.
    if (DataModPhotos() != nullptr) lier();
  } catch (const std::exception&) {
  }
}

TFramePhotoDisplay::~TFramePhotoDisplay() {
  // A lent row belongs to the frame that gave it. The QPointer is null if the row has already
  // gone, and deleting null does nothing.
  if (!partagee_) delete ligne_.data();
}

void TFramePhotoDisplay::lier() {
  TDataModPhotos* m = DataModPhotos();
  if (m == nullptr) return;
  if (!ligne_) {
    partagee_ = false;
    ligne_ = m->NouvelleLigne();
    // A store elsewhere on the individual shown is shown at once.
    connect(m, &TDataModPhotos::PhotoEnregistree, this, [this](int individu, TLignePhoto* par) {
      // A lent row is reloaded by its owner, and a store made through this very row needs no
      // reload. Zero is refused because IdIndividu is also 0 after Vider and would match.
      if (partagee_ || !ligne_ || par == ligne_ || individu == 0 || individu != IdIndividu) return;
      try {
        PhotoPresente = ligne_->Charger(individu);
      } catch (const std::exception&) {
      }
    });
  }
  DBImage1->SetDataSet(ligne_->CDS());
  DBImage1->SetDataField(QStringLiteral("PHOTO"));
  DBImage1->SetStretch(m->AjusterAuCadre());
}

void TFramePhotoDisplay::SetLigne(TLignePhoto* ligne) {
  // Without this return, passing the row already owned would delete it on the next line and then
  // keep it.
  if (ligne_ == ligne) return;
  if (!partagee_) delete ligne_.data();
  ligne_ = ligne;
  partagee_ = ligne != nullptr;
  if (ligne_) {
    DBImage1->SetDataSet(ligne_->CDS());
    DBImage1->SetDataField(QStringLiteral("PHOTO"));
  }
}

bool TFramePhotoDisplay::Connecter() {
  const bool connecte = DataModPhotosConnecte();
  if (connecte && !ligne_) lier();
  return connecte;
}

void TFramePhotoDisplay::montrerBase() {
  // image_ is dropped along with the label's pixmap, since the next resize would otherwise draw
  // the file's picture again.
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
  // Before the layout has given a size there is nothing to scale to; resizeEvent calls again
  // later. Scaling starts from image_ each time, so repeated resizes lose no quality: a 400 x 300
  // picture in a 200 x 300 space is drawn at 200 x 150.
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
  // A lent row is left alone, because emptying it would discard the other frame's pending paste or
  // delete.
  if (ligne_ && !partagee_ && DataModPhotos() != nullptr && DataModPhotos()->Connecte) ligne_->Charger(0);
}

void TFramePhotoDisplay::Afficher(int id) {
  montrerBase();
  IdIndividu = id;
  PhotoPresente = false;
  TDataModPhotos* m = DataModPhotos();
  if (m == nullptr || !m->Connecte) return;
  if (!ligne_) lier();
  if (!ligne_) return;
  // Another frame's row is read as it stands: loading here would drop what
  // that frame holds.
  if (partagee_) PhotoPresente = ligne_->Individu() == id && ligne_->AvecPhoto();
  else PhotoPresente = ligne_->Charger(id);
}

void TFramePhotoDisplay::AppliquerFormat() {
  if (DataModPhotos() != nullptr) DBImage1->SetStretch(DataModPhotos()->AjusterAuCadre());
}

void TFramePhotoDisplay::ChangerFormat() {
  TDataModPhotos* m = DataModPhotos();
  if (m == nullptr) return;
  // The format is stored in the photo database, for every workstation.
  if (!DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier)) {
    AfficheMessage(MessageDroitRefuse(ActionDroit::Modifier));
    return;
  }
  m->SetAjusterAuCadre(!m->AjusterAuCadre());
  AppliquerFormat();
}

void TFramePhotoDisplay::contextMenuEvent(QContextMenuEvent* event) {
  // The right is read at each opening, so the entry follows the login of the moment.
  ActionChangerFormat->setEnabled(DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier));
  PopupMenu->popup(event->globalPos());
}
