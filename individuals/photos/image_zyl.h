#pragma once
// TImageZyl: the picture conversions and the proportional resize every photo
// path goes through. A stored photo is a Windows bitmap file (24 bits): the
// installation's other programs read PHOTO as such, so whatever is read here
// (JPEG, GIF, TIFF, PNG...) is written back in that one format.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>

class TImageZyl {
public:
  TImageZyl() = delete;

  // The picture as JPEG file data (for exports and kiosks).
  static QByteArray BitmapVersJpeg(const QImage& bitmap);
  // The picture as the bitmap file data PHOTO holds: 24 bits, no alpha.
  static QByteArray VersBitmap(const QImage& image);
  // Any picture data Qt can decode (the stored bitmap, or what an older
  // program left there); a null image when it cannot.
  static QImage DepuisDonnees(const QByteArray& donnees);

  // The file read with that decoder only; a null image when it fails.
  static QImage ChargerJpeg(const QString& fichier);
  static QImage ChargerGif(const QString& fichier);
  static QImage ChargerBitmap(const QString& fichier);
  // The decoder chosen by the lower-cased name: ".jpg"/".jpeg" JPEG, ".bmp"
  // bitmap, "gif" GIF, anything else by the file's content (the drop folder
  // brings TIFF pictures). A null image when the file cannot be read.
  static QImage ChargerFichierImage(const QString& fichier);

  // A new picture whose larger side is `taille`, the aspect kept: R = height
  // / width; width = taille when R <= 1, else round(taille / R); height =
  // round(R * width), halves to even. Enlarges as well as reduces. Null when
  // the picture is empty or taille < 1.
  static QImage Redimensionner(const QImage& image, int taille);
  // Only a picture with a side larger than `taille` is replaced by its
  // resize; smaller ones stay as they are.
  static void Reduire(QImage& image, int taille);
};
