// The outputs of a prepared report: the prepared format kept in the archive
// and in ".rpp" files, PDF files and page pictures, all drawn from the
// prepared pages of one sample grouped list.
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/data/client_dataset.h"
#include "platform/report/report.h"
#include "platform/report/report_renderer.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/test_support.h"
#include <QtCore/QCborArray>
#include <QtCore/QCborMap>
#include <QtCore/QCborValue>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontInfo>
#include <QtGui/QImage>
#include <gtest/gtest.h>

namespace {
const QString kSources = QStringLiteral(VARNOKE_REPORT_SOURCE_DIR);

QByteArray readAll(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
}

void addRow(ClientDataSet& ds, const QVariantList& values) {
  ds.Append();
  for (int i = 0; i < values.size(); ++i) ds.Fields(i).SetValue(values[i]);
  ds.Post();
}

// The sample grouped list: four divisions, accented names, a name holding
// ';' and '"', scholarship holders ticked, the establishment's logo on each page.
PreparedReport prepareSample(const QString& templatePath, int rows = 96) {
  ClientDataSet ds;
  ds.FieldDefs().Add("BADGE", FieldType::String, 10);
  ds.FieldDefs().Add("NOM", FieldType::String, 40);
  ds.FieldDefs().Add("PRENOM", FieldType::String, 40);
  ds.FieldDefs().Add("DIVISION", FieldType::String, 10);
  ds.FieldDefs().Add("REGIME", FieldType::String, 20);
  ds.FieldDefs().Add("BOURSIER", FieldType::Boolean);
  ds.FieldDefs().Add("MONTANT", FieldType::Money, 4);
  ds.CreateDataSet();
  const QStringList noms{U("Lefèvre"), U("Durand"), U("Müller"), U("Benoît"), U("Çelik"), U("Martin")};
  const QStringList prenoms{U("Élodie"), U("Jérôme"), U("Anaïs"), U("Loïc"), U("Noémie"), U("Hélène"), U("François")};
  const QStringList divisions{U("6e A"), U("5e B"), U("4e Ç"), U("3e D")};
  const QStringList regimes{U("Demi-pension"), U("Externe"), U("Interne")};
  for (int i = 0; i < rows; ++i) {
    const QString nom = i == 5 ? U("Dupont; \"Jo\"") : noms[i % noms.size()];
    addRow(ds, {QStringLiteral("%1").arg(10001 + i), nom, prenoms[i % prenoms.size()], divisions[i * divisions.size() / rows],
                regimes[i % regimes.size()], i % 4 == 1, QVariant::fromValue(Money::fromScaled(1250 + 75 * i, 2))});
  }
  Report report = Report::load(templatePath);
  report.setVariable(QStringLiteral("Selections"), U("Établissement : Collège Jean Moulin ; année 2025"));
  report.bindDataset(QStringLiteral("main"), &ds);
  QImage logo(48, 24, QImage::Format_RGB32);
  logo.fill(QColor(0, 128, 0));
  for (int x = 0; x < 24; ++x) logo.setPixelColor(x, 12, Qt::white);
  report.findObject(QStringLiteral("Logo"))->setPicture(logo);
  return report.prepare();
}

const QString kSampleTemplate = kSources + QStringLiteral("/samples/grouped_list.rpt.xml");

class ReportOutput : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(QFontInfo(QFont(QStringLiteral("Liberation Sans"))).family(), QStringLiteral("Liberation Sans"))
        << "the font Liberation Sans is missing: install fonts-liberation2 (scripts/install-deps.sh)";
    PdfTool(QStringLiteral("pdftotext"));
    ASSERT_TRUE(dir.isValid());
  }
  QString pdfTextOf(const PreparedReport& r, const QString& name) {
    const QString pdf = dir.filePath(name);
    ReportRenderer::writePdf(r, pdf);
    return PdfText(pdf);
  }
  LocaleScope locale;
  QTemporaryDir dir;
};

// The picture table of the bytes, read the way the format lays it out.
QCborArray pictureTable(const QByteArray& bytes) {
  const QCborValue root = QCborValue::fromCbor(qUncompress(bytes.mid(8)));
  return root.toMap().value(QStringLiteral("images")).toArray();
}

TEST_F(ReportOutput, PreparedBytesGiveBackTheSameReportWithEachPictureOnce) {
  const PreparedReport r = prepareSample(kSampleTemplate);
  ASSERT_EQ(r.pageCount(), 3);
  const QByteArray bytes = r.toBytes();
  EXPECT_TRUE(bytes.startsWith("VRKRPT\x00\x01"));
  const PreparedReport back = PreparedReport::fromBytes(bytes);
  EXPECT_EQ(back.dump(), r.dump());
  EXPECT_EQ(back.title, r.title);
  EXPECT_EQ(back.fileName, r.fileName);
  EXPECT_EQ(back.createdAt, r.createdAt);
  ASSERT_EQ(back.images.size(), r.images.size());
  for (std::size_t i = 0; i < r.images.size(); ++i) EXPECT_EQ(back.images[i], r.images[i]);
  // The logo is on every page and stored once.
  int logos = 0;
  for (const PreparedPage& page : back.pages)
    for (const PreparedItem& it : page.items) logos += it.kind == PreparedItem::Kind::Image;
  EXPECT_EQ(logos, 3);
  EXPECT_EQ(pictureTable(bytes).size(), 1);
  const QString text = pdfTextOf(r, QStringLiteral("prepared.pdf"));
  EXPECT_FALSE(text.isEmpty());
  EXPECT_EQ(pdfTextOf(back, QStringLiteral("reopened.pdf")), text);

  const QString rpp = dir.filePath(QStringLiteral("liste.rpp"));
  r.saveToFile(rpp);
  EXPECT_EQ(readAll(rpp), bytes);
  EXPECT_EQ(PreparedReport::loadFromFile(rpp).dump(), r.dump());
  EXPECT_TRUE(MessageErreur([&] { PreparedReport::loadFromFile(dir.filePath(QStringLiteral("absent.rpp"))); })
                  .startsWith(U("Impossible d'ouvrir l'état préparé « ")));
  // What the committed version-1 file is made from.
  writeAll(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/grouped_list_v1.rpp"), bytes);
}

TEST_F(ReportOutput, TheCommittedVersionOneFileOpensAndRenders) {
  const PreparedReport v1 = PreparedReport::loadFromFile(kSources + QStringLiteral("/testdata/grouped_list_v1.rpp"));
  EXPECT_EQ(v1.formatVersion, 1);
  EXPECT_EQ(v1.dump(), prepareSample(kSampleTemplate).dump());
  ExpectGoldenText(pdfTextOf(v1, QStringLiteral("v1.pdf")), kSources + QStringLiteral("/testdata/grouped_list.pdf.txt"));
  const QImage page = ReportRenderer::renderImage(v1, 1, 100);
  EXPECT_EQ(page.size(), QSize(827, 1169));
}

TEST_F(ReportOutput, ForeignNewerAndDamagedBytesAreRefusedWithTheirMessage) {
  const QString foreign = U("Format d'état archivé non pris en charge");
  const QString newer = U("Cet état a été préparé par une version plus récente du programme");
  const QString damaged = U("État préparé illisible");
  const QByteArray valid = prepareSample(kSampleTemplate).toBytes();

  QByteArray random(4000, '\0');
  QRandomGenerator gen(56);
  for (char& c : random) c = char(gen.bounded(256));
  QByteArray version2 = valid;
  version2[7] = 2;
  const struct { QByteArray bytes; QString message; } cases[] = {
      {QByteArray(), foreign},
      {random, foreign},
      {QByteArrayLiteral("FRF2\x00\x01\x02\x03 old prepared pages"), foreign},
      {QByteArrayLiteral("PK\x03\x04"), foreign},
      {version2, newer},
      {QByteArrayLiteral("VRKRPT\x01\x00"), newer},
      {QByteArrayLiteral("VRKRPT\x00\x00") + valid.mid(8), damaged},
      {QByteArrayLiteral("VRKRPT\x00\x01") + random, damaged},
      {QByteArrayLiteral("VRKRPT\x00\x01") + qCompress(QByteArrayLiteral("\xa1\x65pages\x81\xa1\x61w\x19\x52\x08")), damaged},
      {QByteArrayLiteral("VRKRPT\x00\x01") + qCompress(QByteArrayLiteral("not cbor at all")), damaged},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageErreur([&] { PreparedReport::fromBytes(c.bytes); }), c.message) << c.bytes.left(20).toHex().toStdString();

  // Every truncation, and single bytes changed at random: one of the three
  // messages, or a report that reads back whole.
  const auto check = [&](const QByteArray& bytes, const std::string& what) {
    try {
      const PreparedReport r = PreparedReport::fromBytes(bytes);
      for (int p = 1; p <= r.pageCount(); ++p) (void)r.texts(p);
    } catch (const Error& e) {
      EXPECT_TRUE(e.message() == foreign || e.message() == newer || e.message() == damaged) << what << ": " << e.message().toStdString();
    }
  };
  for (qsizetype n = 0; n < valid.size(); ++n) check(valid.left(n), "truncated to " + std::to_string(n));
  QRandomGenerator changes(2025);
  for (int i = 0; i < 1000; ++i) {
    QByteArray changed = valid;
    const qsizetype at = qsizetype(changes.bounded(quint32(valid.size())));
    changed[at] = char(changed[at] ^ char(1 + changes.bounded(255)));
    check(changed, "byte " + std::to_string(at) + " changed");
  }
}

TEST_F(ReportOutput, PdfHasTheSampleTextItsTitleAndEachPageOrientation) {
  const PreparedReport r = prepareSample(kSampleTemplate);
  const QString pdf = dir.filePath(QStringLiteral("liste.pdf"));
  ReportRenderer::writePdf(r, pdf);
  ExpectGoldenText(PdfText(pdf), kSources + QStringLiteral("/testdata/grouped_list.pdf.txt"));
  const QString info = RunPdfTool(QStringLiteral("pdfinfo"), {pdf});
  EXPECT_TRUE(info.contains(QRegularExpression(U("Title: +Liste des élèves par division\n")))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Creator: +VarnokeCS\n")))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages: +3\n")))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size: +595(\\.\\d+)? x 84[12](\\.\\d+)? pts")))) << info.toStdString();
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("liste.pdf")});

  // A landscape template gives landscape pages.
  QString xml = QString::fromUtf8(readAll(kSampleTemplate));
  xml.replace(QStringLiteral("orientation=\"portrait\""), QStringLiteral("orientation=\"landscape\""));
  const QString landscapeTemplate = dir.filePath(QStringLiteral("paysage.rpt.xml"));
  writeAll(landscapeTemplate, xml.toUtf8());
  const PreparedReport landscape = prepareSample(landscapeTemplate);
  const QString wide = dir.filePath(QStringLiteral("paysage.pdf"));
  ReportRenderer::writePdf(landscape, wide);
  const QString wideInfo = RunPdfTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QString::number(landscape.pageCount()), wide});
  EXPECT_EQ(wideInfo.count(QRegularExpression(QStringLiteral("Page +\\d+ size: +84[12](\\.\\d+)? x 595(\\.\\d+)? pts"))), landscape.pageCount()) << wideInfo.toStdString();
  EXPECT_EQ(PdfText(wide, 1, 1).count(U("Liste des élèves par division")), 1);

  // A folder that cannot be written: an error and no file.
  writeAll(dir.filePath(QStringLiteral("fichier")), "x");
  const QString impossible = dir.filePath(QStringLiteral("fichier/liste.pdf"));
  EXPECT_TRUE(MessageErreur([&] { ReportRenderer::writePdf(r, impossible); }).startsWith(U("Impossible d'écrire le fichier « ")));
  EXPECT_FALSE(QFile::exists(impossible));
}

TEST_F(ReportOutput, PicturesHaveOneFilePerPageAtTheirResolution) {
  const PreparedReport r = prepareSample(kSampleTemplate);
  const QStringList png = ReportRenderer::writeImages(r, dir.filePath(QStringLiteral("x.png")), "PNG");
  ASSERT_EQ(png, (QStringList{dir.filePath(QStringLiteral("x_1.png")), dir.filePath(QStringLiteral("x_2.png")), dir.filePath(QStringLiteral("x_3.png"))}));
  const QString shots = qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/screenshots");
  QDir().mkpath(shots);
  for (int p = 1; p <= 3; ++p) {
    const QImage image(png[p - 1]);
    ASSERT_EQ(image.size(), QSize(1240, 1754));
    // Inside the navy band under the page header (10 + 15 to 16.5 mm from
    // the top): its own colour, no blending with the white around it.
    EXPECT_EQ(image.pixelColor(590, 152), QColor(0, 0, 128)) << p;
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white)) << p;
    QFile::copy(png[p - 1], QStringLiteral("%1/report-output-p%2.png").arg(shots).arg(p));
  }
  for (const char* format : {"JPEG", "BMP"}) {
    const QStringList files = ReportRenderer::writeImages(r, dir.filePath(QStringLiteral("y.") + QString::fromLatin1(format).toLower()), format, 100);
    ASSERT_EQ(files.size(), 3);
    const QImage image(files[0], format);
    EXPECT_EQ(image.size(), QSize(827, 1169)) << format;
  }
}
}  // namespace
