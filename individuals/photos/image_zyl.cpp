#include "individuals/photos/image_zyl.h"
#include <QtCore/QBuffer>
#include <QtGui/QImageReader>
#include <cmath>

namespace {
QImage lire(const QString& fichier, const char* format) {
  QImageReader reader(fichier, format);
  // An explicit decoder must not fall back on another one: ".JPG" that is not
  // a JPEG is a file that cannot be read.
  reader.setAutoDetectImageFormat(format == nullptr);
  reader.setAutoTransform(true);
  // A picture larger than the decoders may allocate (a camera's 100
  // megapixels) is decoded smaller, its proportions kept: refused whole, it
  // would pass for a missing or unreadable file. Every photo is reduced far
  // below that afterwards. JPEG decodes straight at a half, quarter… of its
  // size; the other decoders read the whole picture first, which is allowed
  // for this one read, up to a ceiling.
  const QSize taille = reader.size();
  const qint64 limite = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
  const qint64 octets = taille.isValid() ? qint64(taille.width()) * taille.height() * 4 : 0;  // 32-bit pixels
  if (limite > 0 && octets > limite) {
    int d = 2;
    while (d < 64 && octets / (qint64(d) * d) > limite) d *= 2;
    reader.setScaledSize(QSize(std::max(1, taille.width() / d), std::max(1, taille.height() / d)));
    constexpr qint64 PlafondMo = 1024;
    const struct LimiteLevee {
      int avant = QImageReader::allocationLimit();
      explicit LimiteLevee(int mo) { QImageReader::setAllocationLimit(mo); }
      ~LimiteLevee() { QImageReader::setAllocationLimit(avant); }
    } levee(int(std::min(octets / (1024 * 1024) + 1, PlafondMo)));
    return reader.read();
  }
  return reader.read();
}

int arrondiPair(double v) { return int(std::nearbyint(v)); }
}  // namespace

QByteArray TImageZyl::BitmapVersJpeg(const QImage& bitmap) {
  QByteArray out;
  if (bitmap.isNull()) return out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  bitmap.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 90);
  return out;
}

QByteArray TImageZyl::VersBitmap(const QImage& image) {
  QByteArray out;
  if (image.isNull()) return out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  // RGB888 is what the bitmap writer stores as 24 bits per pixel.
  image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
  return out;
}

QImage TImageZyl::DepuisDonnees(const QByteArray& donnees) {
  if (donnees.isEmpty()) return {};
  return QImage::fromData(donnees);
}

QImage TImageZyl::ChargerJpeg(const QString& fichier) { return lire(fichier, "jpeg"); }
QImage TImageZyl::ChargerGif(const QString& fichier) { return lire(fichier, "gif"); }
QImage TImageZyl::ChargerBitmap(const QString& fichier) { return lire(fichier, "bmp"); }

QImage TImageZyl::ChargerFichierImage(const QString& fichier) {
  const QString nom = fichier.toLower();
  if (nom.contains(QLatin1String(".jpg")) || nom.contains(QLatin1String(".jpeg"))) return ChargerJpeg(fichier);
  if (nom.contains(QLatin1String(".bmp"))) return ChargerBitmap(fichier);
  if (nom.contains(QLatin1String("gif"))) return ChargerGif(fichier);
  return lire(fichier, nullptr);
}

QImage TImageZyl::Redimensionner(const QImage& image, int taille) {
  if (image.isNull() || image.width() < 1 || image.height() < 1 || taille < 1) return {};
  const double r = double(image.height()) / double(image.width());
  const int largeur = r <= 1.0 ? taille : arrondiPair(double(taille) / r);
  const int hauteur = arrondiPair(r * double(largeur));
  return image.scaled(std::max(largeur, 1), std::max(hauteur, 1), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void TImageZyl::Reduire(QImage& image, int taille) {
  if (image.width() > taille || image.height() > taille) {
    QImage r = Redimensionner(image, taille);
    if (!r.isNull()) image = std::move(r);
  }
}
