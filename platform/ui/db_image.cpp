/*
 * Keeps a decoded copy of a blob field in picture_ and paints from that copy. Data comes in when
 * the link reports a change and load() decodes the bytes. It goes out through SetPicture, also
 * used for pasting, where the link's UpdateRecord calls OnUpdateData to encode picture_ into the
 * field.
 */
#include "platform/ui/db_image.h"
#include "platform/data/field.h"
#include <QtCore/QBuffer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>

DBImage::DBImage(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::StyledPanel);
  setMinimumSize(32, 32);
  link_.OnDataChange = [this] { load(); };
  link_.OnUpdateData = [this] {
    Field* f = link_.GetField();
    if (f == nullptr) return;
    if (picture_.isNull()) {
      f->Clear();
      return;
    }
    if (Encoder) {
      f->SetAsBytes(Encoder(picture_));
      return;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture_.save(&buffer, "PNG");
    f->SetAsBytes(bytes);
  };
}

void DBImage::SetDataSet(DataSet* dataSet) { link_.SetDataSet(dataSet); }

void DBImage::SetDataField(const QString& fieldName) {
  link_.SetFieldName(fieldName);
  load();
}

void DBImage::SetStretch(bool stretch) {
  stretch_ = stretch;
  update();
}

void DBImage::load() {
  const Field* f = link_.GetField();
  // Bytes that cannot be decoded also give a null image, which paintEvent leaves undrawn.
  picture_ = (f == nullptr || f->IsNull()) ? QImage() : QImage::fromData(f->AsBytes());
  update();
}

bool DBImage::SetPicture(const QImage& picture) {
  if (readOnly_ || !link_.Edit()) return false;
  picture_ = picture;
  // UpdateRecord does nothing unless the link is marked modified, so this call comes first;
  // picture_ is already set because OnUpdateData encodes it.
  link_.Modified();
  link_.UpdateRecord();
  update();
  return true;
}

bool DBImage::PasteFromClipboard() {
  const QImage image = QGuiApplication::clipboard()->image();
  if (image.isNull()) return false;
  return SetPicture(image);
}

void DBImage::CopyToClipboard() const {
  if (!picture_.isNull()) QGuiApplication::clipboard()->setImage(picture_);
}

void DBImage::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  if (picture_.isNull()) return;
  QPainter p(this);
  const QRect zone = contentsRect();
  QSize taille = picture_.size();
  // A 20x10 picture in a 100x100 zone is drawn at 100x50.
  if (stretch_) taille.scale(zone.size(), Qt::KeepAspectRatio);
  QRect cible(QPoint(0, 0), taille);
  cible.moveCenter(zone.center());
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(cible, picture_);
}
