#include "individuals/photos/image_zyl.h"
#include "individuals/photos/photos_test_support.h"
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageReader>
#include <gtest/gtest.h>

namespace {

struct TailleCase {
  const char* name;
  int largeur, hauteur, taille;
  int redimLargeur, redimHauteur;  // Redimensionner
  int reduitLargeur, reduitHauteur;  // Reduire
};

class ImageZylTaille : public ::testing::TestWithParam<TailleCase> {};

TEST_P(ImageZylTaille, TheLargerSideBecomesTheLimitOnlyWhenOver) {
  const TailleCase& c = GetParam();
  const QImage source = ImageDeTest(c.largeur, c.hauteur);
  const QImage r = TImageZyl::Redimensionner(source, c.taille);
  EXPECT_EQ(r.size(), QSize(c.redimLargeur, c.redimHauteur));
  QImage reduite = source;
  TImageZyl::Reduire(reduite, c.taille);
  EXPECT_EQ(reduite.size(), QSize(c.reduitLargeur, c.reduitHauteur));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageZylTaille,
    ::testing::Values(TailleCase{"Landscape", 1000, 500, 200, 200, 100, 200, 100},
                      TailleCase{"Portrait", 300, 600, 200, 100, 200, 100, 200},
                      // Smaller than the limit: kept by Reduire, enlarged by Redimensionner.
                      TailleCase{"Smaller", 150, 120, 200, 200, 160, 150, 120},
                      TailleCase{"Square", 400, 400, 200, 200, 200, 200, 200},
                      // 0.5 * 201 = 100.5 -> 100 (halves to even)
                      TailleCase{"HalfToEven", 402, 201, 201, 201, 100, 201, 100},
                      // 200 / 1.5 = 133.33 -> 133; 1.5 * 133 = 199.5 -> 200
                      TailleCase{"PortraitRounded", 200, 300, 200, 133, 200, 133, 200},
                      TailleCase{"OneSideOver", 250, 100, 200, 200, 80, 200, 80}),
    [](const ::testing::TestParamInfo<TailleCase>& info) { return std::string(info.param.name); });

TEST(ImageZyl, EmptyPictureOrNoSizeGivesNothing) {
  EXPECT_TRUE(TImageZyl::Redimensionner(QImage(), 200).isNull());
  EXPECT_TRUE(TImageZyl::Redimensionner(ImageDeTest(10, 10), 0).isNull());
}

TEST(ImageZyl, TheStoredFormatIsA24BitBitmap) {
  const QByteArray bmp = TImageZyl::VersBitmap(ImageDeTest(30, 20));
  ASSERT_GE(bmp.size(), 30);
  EXPECT_EQ(bmp.left(2), QByteArray("BM"));
  // BITMAPINFOHEADER.biBitCount at offset 28.
  EXPECT_EQ(quint8(bmp[28]) | (quint8(bmp[29]) << 8), 24);
  EXPECT_EQ(TImageZyl::DepuisDonnees(bmp).size(), QSize(30, 20));
  const QByteArray jpeg = TImageZyl::BitmapVersJpeg(ImageDeTest(30, 20));
  EXPECT_EQ(jpeg.left(3), QByteArray("\xFF\xD8\xFF"));
}

// The decoder follows the lower-cased name: a ".JPG" JPEG reads; a PNG
// named ".jpg" does not (no guessing from the content), while a name the
// list does not know is read by its content (the drop folder's TIFF).
TEST(ImageZyl, TheDecoderFollowsTheLowerCasedExtension) {
  QTemporaryDir dir;
  const QImage image = ImageDeTest(64, 48);
  const QString jpg = dir.filePath(QStringLiteral("PHOTO.JPG"));
  ASSERT_TRUE(image.save(jpg, "JPEG"));
  EXPECT_EQ(TImageZyl::ChargerFichierImage(jpg).size(), QSize(64, 48));

  const QString pngNamedJpg = dir.filePath(QStringLiteral("faux.jpg"));
  ASSERT_TRUE(image.save(pngNamedJpg, "PNG"));
  EXPECT_TRUE(TImageZyl::ChargerFichierImage(pngNamedJpg).isNull());

  const QString gif = dir.filePath(QStringLiteral("x.GIF"));
  if (image.save(gif, "GIF")) {
    EXPECT_EQ(TImageZyl::ChargerFichierImage(gif).size(), QSize(64, 48));
  }
  const QString bmp = dir.filePath(QStringLiteral("x.Bmp"));
  ASSERT_TRUE(image.save(bmp, "BMP"));
  EXPECT_EQ(TImageZyl::ChargerFichierImage(bmp).size(), QSize(64, 48));

  const QString tif = dir.filePath(QStringLiteral("scan.tif"));
  ASSERT_TRUE(image.save(tif, "TIFF")) << "the image formats plugins (TIFF) are missing";
  EXPECT_EQ(TImageZyl::ChargerFichierImage(tif).size(), QSize(64, 48));

  const QString texte = dir.filePath(QStringLiteral("notes.jpg"));
  QFile f(texte);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("pas une image");
  f.close();
  EXPECT_TRUE(TImageZyl::ChargerFichierImage(texte).isNull());
}

// A camera's picture larger than what the decoders may allocate (Qt's
// reader limit, lowered here so that a 2000 x 1500 picture is over it) is
// read at a size under that limit, its proportions kept, instead of being
// taken for a missing or unreadable file; it is then reduced as any other.
TEST(ImageZyl, APictureOverTheDecodersLimitIsReadSmallerNotRefused) {
  struct Limite {
    int avant;
    Limite() : avant(QImageReader::allocationLimit()) { QImageReader::setAllocationLimit(8); }
    ~Limite() { QImageReader::setAllocationLimit(avant); }
  } limite;
  QTemporaryDir dir;
  QImage grande(2000, 1500, QImage::Format_RGB32);
  grande.fill(Qt::darkCyan);
  const struct {
    const char* fichier;
    const char* format;
  } cas[] = {{"photo élève.JPG", "JPEG"}, {"scan.bmp", "BMP"}, {"appareil.png", "PNG"}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.fichier);
    const QString chemin = dir.filePath(QString::fromUtf8(c.fichier));
    ASSERT_TRUE(grande.save(chemin, c.format));
    QImage lue = TImageZyl::ChargerFichierImage(chemin);
    ASSERT_FALSE(lue.isNull());
    EXPECT_LE(qint64(lue.sizeInBytes()), qint64(8) * 1024 * 1024);
    EXPECT_NEAR(double(lue.width()) / lue.height(), 4.0 / 3.0, 0.01);
    TImageZyl::Reduire(lue, 200);
    EXPECT_EQ(lue.size(), QSize(200, 150));
  }
}

}  // namespace
