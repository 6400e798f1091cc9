// The outputs of a prepared report: the prepared format kept in the archive
// and in ".rpp" files, PDF files and page pictures, all drawn from the
// prepared pages of one sample grouped list.
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/data/client_dataset.h"
#include "platform/report/report.h"
#include "platform/report/report_export.h"
#include "platform/report/report_renderer.h"
#include "platform/base/win1252.h"
#include "platform/testing/mode_fichier.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/test_support.h"
#include <QtCore/QBuffer>
#include <QtCore/QCborArray>
#include <QtCore/QCborMap>
#include <QtCore/QCborValue>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>
#include <QtGui/QFontInfo>
#include <QtGui/QImage>
#include <cstdio>
#include <gtest/gtest.h>

namespace {
// Defined before kSampleTemplate, which is built from it: within one file, globals are initialized
// in order.
const QString kSources = QStringLiteral(VARNOKE_REPORT_SOURCE_DIR);

QByteArray readAll(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return f.readAll();
}

// ASSERT_TRUE leaves only this function, so a failed opening marks the test as failed while the
// caller carries on.
void writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
}

// Values go to the fields by position, so each list must follow the order in which the fields were
// defined; Post then ends the row begun by Append.
void addRow(ClientDataSet& ds, const QVariantList& values) {
  ds.Append();
  for (int i = 0; i < values.size(); ++i) ds.Fields(i).SetValue(values[i]);
  ds.Post();
}

// The sample grouped list: four divisions, accented names, a name holding
// ';' and '"', scholarship holders ticked, the establishment's logo on each page.
struct SampleRow {
  QString badge, nom, prenom, division, regime;
  bool boursier;
  int cents;
};

// Every value follows from the row's index, so a test can work out what a report must show.
// Integer division cuts the rows into four consecutive runs: with 96 rows, i * 4 / 96 gives 0 for
// rows 0 to 23 and 3 for rows 72 to 95. Amounts run from 12,50 for row 0 to 83,75 for row 95.
std::vector<SampleRow> sampleRows(int rows = 96) {
  const QStringList noms{U("Lefèvre"), U("Durand"), U("Müller"), U("Benoît"), U("Çelik"), U("Martin")};
  const QStringList prenoms{U("Élodie"), U("Jérôme"), U("Anaïs"), U("Loïc"), U("Noémie"), U("Hélène"), U("François")};
  const QStringList divisions{U("6e A"), U("5e B"), U("4e Ç"), U("3e D")};
  const QStringList regimes{U("Demi-pension"), U("Externe"), U("Interne")};
  std::vector<SampleRow> out;
  for (int i = 0; i < rows; ++i)
    out.push_back({QString::number(10001 + i), i == 5 ? U("Dupont; \"Jo\"") : noms[i % noms.size()], prenoms[i % prenoms.size()],
                   divisions[i * divisions.size() / rows], regimes[i % regimes.size()], i % 4 == 1, 1250 + 75 * i});
  return out;
}

// The dataset lives only for this call and is bound by address, so the pages are prepared before
// it goes out of scope and only the PreparedReport leaves. The template must hold an object named
// Logo, as the result of findObject is used at once.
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
  for (const SampleRow& row : sampleRows(rows))
    addRow(ds, {row.badge, row.nom, row.prenom, row.division, row.regime, row.boursier, QVariant::fromValue(Money::fromScaled(row.cents, 2))});
  Report report = Report::load(templatePath);
  report.setVariable(QStringLiteral("Selections"), U("Établissement : Collège Jean Moulin ; année 2025"));
  report.bindDataset(QStringLiteral("main"), &ds);
  // The white half line makes the left and right of the logo differ, so a plain green rectangle or
  // a mirrored picture would not be equal to it.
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
    // QFontInfo names the font really used, which is a substitute when the family is missing.
    // Other letter widths could move line and page breaks and make the expected texts differ for a
    // reason foreign to the code.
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
  // Eight bytes come before the compressed part: six letters and a version on two bytes. An
  // unreadable root or a missing key ends in an empty array, which the callers' size checks catch.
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

QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, 90);
  return bytes;
}

// Four rows hold three distinct pictures, the JPEG being used twice, and the table must list them
// in the order of first use. JPEG loses detail when it is encoded, so equal bytes show that the
// photo was kept and not encoded again.
TEST_F(ReportOutput, PhotosAreKeptAsReadOnceEach) {
  const QString xml = QStringLiteral(
      "<report version=\"1\" title=\"Photos\" font=\"Liberation Sans,9\">\n"
      "  <dataset name=\"main\"><field name=\"NOM\"/><field name=\"PHOTO\" type=\"image\"/></dataset>\n"
      "  <data name=\"MasterData1\" dataset=\"main\">\n"
      "    <row name=\"Ligne\" height=\"22\">\n"
      "      <image name=\"MemoPhoto\" x=\"0\" y=\"0\" w=\"15\" h=\"20\" field=\"PHOTO\"/>\n"
      "      <text x=\"20\" y=\"0\" w=\"60\" h=\"5\">[NOM]</text>\n"
      "    </row>\n"
      "  </data>\n"
      "</report>\n");
  const QString path = dir.filePath(QStringLiteral("Photos.rpt.xml"));
  writeAll(path, xml.toUtf8());
  QImage photo(60, 80, QImage::Format_RGB32);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 60; ++x) photo.setPixelColor(x, y, QColor(x * 4, y * 3, 128));
  const QByteArray jpeg = encoded(photo, "JPEG");
  QImage other(30, 40, QImage::Format_RGB32);
  other.fill(Qt::darkBlue);
  const QByteArray png = encoded(other, "PNG");
  const QByteArray bmp = encoded(other.scaled(20, 20), "BMP");
  ClientDataSet ds;
  ds.FieldDefs().Add("NOM", FieldType::String, 40);
  ds.FieldDefs().Add("PHOTO", FieldType::Blob);
  ds.CreateDataSet();
  addRow(ds, {U("Élodie"), jpeg});
  addRow(ds, {U("Jérôme"), png});
  addRow(ds, {U("Anaïs"), jpeg});
  addRow(ds, {U("Loïc"), bmp});
  Report report = Report::load(path);
  report.bindDataset(QStringLiteral("main"), &ds);
  const PreparedReport r = report.prepare();
  const QByteArray bytes = r.toBytes();
  const QCborArray pictures = pictureTable(bytes);
  ASSERT_EQ(pictures.size(), 3);
  EXPECT_EQ(pictures[0].toByteArray(), jpeg);
  EXPECT_EQ(pictures[1].toByteArray(), png);
  EXPECT_TRUE(pictures[2].toByteArray().startsWith("\x89PNG"));  // the BMP, as PNG
  const PreparedReport back = PreparedReport::fromBytes(bytes);
  EXPECT_EQ(back.dump(), r.dump());
  ASSERT_EQ(back.images.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(back.images[i], r.images[i]) << i;
  // Writing the reopened report again gives the same bytes, so the pictures' original encoding
  // survives a round trip.
  EXPECT_EQ(back.toBytes(), bytes);
}

TEST_F(ReportOutput, TheCommittedVersionOneFileOpensAndRenders) {
  const PreparedReport v1 = PreparedReport::loadFromFile(kSources + QStringLiteral("/testdata/grouped_list_v1.rpp"));
  EXPECT_EQ(v1.formatVersion, 1);
  // The file names the template where it was prepared, in another checkout.
  EXPECT_TRUE(v1.templateFile.endsWith(QStringLiteral("/platform/report/samples/grouped_list.rpt.xml"))) << v1.templateFile.toStdString();
  PreparedReport fresh = prepareSample(kSampleTemplate);
  // The dump includes the template's path, which depends on the checkout, so the archived one is
  // copied before comparing.
  fresh.templateFile = v1.templateFile;
  // The same items; only the version the dump names differs.
  fresh.formatVersion = v1.formatVersion;
  EXPECT_EQ(v1.dump(), fresh.dump());
  ExpectGoldenText(pdfTextOf(v1, QStringLiteral("v1.pdf")), kSources + QStringLiteral("/testdata/grouped_list.pdf.txt"));
  const QImage page = ReportRenderer::renderImage(v1, 1, 100);
  // A4 is 21000 by 29700 units of 1/100 mm: at 100 dots per inch, 21000 * 100 / 2540 rounds to 827
  // and 29700 * 100 / 2540 to 1169.
  EXPECT_EQ(page.size(), QSize(827, 1169));
}

// Three messages tell the failures apart: no known signature, a version above the current one, or
// a body that cannot be read. The fixed cases pin which message goes with which bytes; the loops
// after them accept any of the three, or a usable report.
TEST_F(ReportOutput, ForeignNewerAndDamagedBytesAreRefusedWithTheirMessage) {
  // Damaged compressed bytes make zlib warn thousands of times below.
  struct QuietZlib {
    // The handler is installed when the object is built and put back by its destructor, so an
    // ASSERT that leaves the test early restores it too. The lambda captures nothing, as a plain
    // function pointer is needed.
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
      if (!m.startsWith(QLatin1String("qUncompress"))) std::fprintf(stderr, "%s\n", qUtf8Printable(m));
    });
    ~QuietZlib() { qInstallMessageHandler(previous); }
  } quiet;
  const QString foreign = U("Format d'état archivé non pris en charge");
  const QString newer = U("Cet état a été préparé par une version plus récente du programme");
  const QString damaged = U("État préparé illisible");
  const QByteArray valid = prepareSample(kSampleTemplate).toBytes();

  QByteArray random(4000, '\0');
  QRandomGenerator gen(56);
  for (char& c : random) c = char(gen.bounded(256));
  QByteArray newerVersion = valid;
  newerVersion[7] = char(PreparedReport::FormatVersion + 1);
  // QByteArrayLiteral keeps the zero bytes, at which a plain C string would end. Version bytes 01
  // 00 read as 256, hence newer; 00 00 is below the first version, hence damaged even with a valid
  // body. The short CBOR case decodes to one page holding just the number 21000 and is still
  // refused: decoding is not enough.
  const struct { QByteArray bytes; QString message; } cases[] = {
      {QByteArray(), foreign},
      {random, foreign},
      {QByteArrayLiteral("FRF2\x00\x01\x02\x03 old prepared pages"), foreign},
      {QByteArrayLiteral("PK\x03\x04"), foreign},
      {newerVersion, newer},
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
      // Asking for the texts of each page takes the check through the items as well. An exception
      // of another type is not caught and fails the test.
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
    // The XOR value runs from 1 to 255, never 0, so the byte really changes.
    changed[at] = char(changed[at] ^ char(1 + changes.bounded(255)));
    check(changed, "byte " + std::to_string(at) + " changed");
  }
  // The compression's checksum catches most of those: the same changes made
  // to the CBOR inside, compressed again, reach the reading of the pages.
  const QByteArray cbor = qUncompress(valid.mid(8));
  ASSERT_FALSE(cbor.isEmpty());
  for (int i = 0; i < 1000; ++i) {
    QByteArray changed = cbor;
    const qsizetype at = qsizetype(changes.bounded(quint32(cbor.size())));
    changed[at] = char(changed[at] ^ char(1 + changes.bounded(255)));
    // The header is kept and compressing anew gives a matching checksum, so the damage gets past
    // decompression.
    check(valid.left(8) + qCompress(changed), "CBOR byte " + std::to_string(at) + " changed");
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
  // The PDF is the only file in the folder: nothing temporary stays behind after the save.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("liste.pdf")});

  // A landscape template gives landscape pages.
  QString xml = QString::fromUtf8(readAll(kSampleTemplate));
  xml.replace(QStringLiteral("orientation=\"portrait\""), QStringLiteral("orientation=\"landscape\""));
  const QString landscapeTemplate = dir.filePath(QStringLiteral("paysage.rpt.xml"));
  writeAll(landscapeTemplate, xml.toUtf8());
  const PreparedReport landscape = prepareSample(landscapeTemplate);
  const QString wide = dir.filePath(QStringLiteral("paysage.pdf"));
  ReportRenderer::writePdf(landscape, wide);
  // With -f and -l, pdfinfo prints a size line for each page, so the count shows that every page
  // is landscape and not just the first.
  const QString wideInfo = RunPdfTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QString::number(landscape.pageCount()), wide});
  EXPECT_EQ(wideInfo.count(QRegularExpression(QStringLiteral("Page +\\d+ size: +84[12](\\.\\d+)? x 595(\\.\\d+)? pts"))), landscape.pageCount()) << wideInfo.toStdString();
  EXPECT_EQ(PdfText(wide, 1, 1).count(U("Liste des élèves par division")), 1);

  // A folder that cannot be written: an error and no file.
  writeAll(dir.filePath(QStringLiteral("fichier")), "x");
  // The path goes through an ordinary file used as a folder, which fails whatever rights the user
  // has.
  const QString impossible = dir.filePath(QStringLiteral("fichier/liste.pdf"));
  EXPECT_EQ(MessageErreur([&] { ReportRenderer::writePdf(r, impossible); }).toStdString(),
            (U("Impossible d'écrire le fichier « ") + impossible + U(" » : le dossier indiqué est un fichier")).toStdString());
  EXPECT_FALSE(QFile::exists(impossible));
  // A folder without the right to write: said in French.
  const DossierRefuse refuse;
  const QString refusee = refuse.fichier(QStringLiteral("liste.pdf"));
  EXPECT_EQ(MessageErreur([&] { ReportRenderer::writePdf(r, refusee); }).toStdString(),
            (U("Impossible d'écrire le fichier « ") + refusee +
             U(" » : accès refusé : pas de droit d'écriture sur le dossier ou le fichier")).toStdString());
  EXPECT_FALSE(QFile::exists(refusee));
}

// With no resolution given, the pictures come out at 150 dots per inch: 21000 * 150 / 2540 rounds
// to 1240 and 29700 * 150 / 2540 to 1754. Files are numbered from 1, before the suffix.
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
// Writes an amount of zero or more as the report does. Separators go in from the right, so the
// positions still to come do not shift: 462000 gives units 4620, a no-break space at 1, and 4
// 620,00. The hundredths are padded to two digits, 5 giving 05.
QString amount(qint64 cents) {
  QString units = QString::number(cents / 100);
  for (qsizetype at = units.size() - 3; at > 0; at -= 3) units.insert(at, QChar(0x00A0));
  return QStringLiteral("%1,%2").arg(units).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

TEST_F(ReportOutput, CsvHasOneLinePerBandWithTitlesOnceInWindows1252) {
  const PreparedReport r = prepareSample(kSampleTemplate);
  const QString path = dir.filePath(QStringLiteral("x.csv"));
  ReportExport::exportReport(r, path, ReportExport::Kind::Csv);
  const QByteArray bytes = readAll(path);
  // Each accented letter is one byte here, E9 for é and E8 for è, where UTF-8 would take two.
  EXPECT_TRUE(bytes.contains("Liste des \xe9l\xe8ves par division"));
  EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));
  EXPECT_TRUE(bytes.endsWith("\r\n"));

  // What the rows give, worked out from the data. The logo and the check
  // box keep their columns (an empty cell, "1" or "0").
  QStringList expected{U(";Liste des élèves par division;\"Établissement : Collège Jean Moulin ; année 2025\""),
                       U("Badge;Nom;Prénom;Régime;Bours.;Montant")};
  const std::vector<SampleRow> rows = sampleRows();
  qint64 total = 0, divisionTotal = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const SampleRow& row = rows[i];
    if (i == 0 || rows[i - 1].division != row.division) expected << U("Division ") + row.division;
    // A cell with a semicolon is put in quotes and its own quotes are doubled; just row 5 has one,
    // so its result is written out.
    const QString nom = row.nom.contains(QLatin1Char(';')) ? U("\"Dupont; \"\"Jo\"\"\"") : row.nom;
    expected << QStringList{row.badge, nom, row.prenom, row.regime, row.boursier ? QStringLiteral("1") : QStringLiteral("0"), amount(row.cents)}
                    .join(QLatin1Char(';'));
    // Row 44 is the last of the 45 rows on page 1, so this index changes with the template's
    // heights or the headings above it.
    if (i == 44) expected << QStringLiteral("Page 1/3");  // the footer of the first page, once
    divisionTotal += row.cents, total += row.cents;
    // Looking at the next row tells when a division ends; its subtotal is then reset while the
    // grand total runs on. The first division adds up to 507,00 and the whole list to 4 620,00.
    if (i + 1 == rows.size() || rows[i + 1].division != row.division) {
      expected << QStringLiteral("Total %1 : %2").arg(row.division, amount(divisionTotal));
      divisionTotal = 0;
    }
  }
  expected << U("Total général : ") + amount(total);
  QStringList actual = Win1252::decode(bytes).split(QStringLiteral("\r\n"));
  ASSERT_EQ(actual.takeLast(), QString());
  EXPECT_EQ(actual, expected);
}

// An XML reader is stricter than a browser: an unclosed tag ends the reading with an error. Texts
// are gathered per page element and compared with those of the prepared report.
TEST_F(ReportOutput, HtmlIsWellFormedWithEveryTextOnItsPageAndTheLogoEmbedded) {
  const PreparedReport r = prepareSample(kSampleTemplate);
  const QString path = dir.filePath(QStringLiteral("x.html"));
  ReportExport::exportReport(r, path, ReportExport::Kind::Html);
  QXmlStreamReader xml(readAll(path));
  std::vector<QStringList> pages;
  QStringList images;
  QString text;
  // 0 outside a text, 1 in the element that holds it, and one more for each element nested inside.
  // For a text with a line break it goes 1, 2 at br, 1 at its end and 0 at the end of the text,
  // when the text is stored.
  int depthInText = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const QString cls = xml.attributes().value(QStringLiteral("class")).toString();
      if (cls == QLatin1String("page")) {
        pages.emplace_back();
        EXPECT_EQ(xml.attributes().value(QStringLiteral("style")), QStringLiteral("width: 210.00mm; height: 297.00mm;"));
      }
      if (depthInText > 0) ++depthInText;
      if (cls == QLatin1String("t")) depthInText = 1, text.clear();
      if (depthInText > 1 && xml.name() == QLatin1String("br")) text += QLatin1Char('\n');
      if (xml.name() == QLatin1String("img")) images << xml.attributes().value(QStringLiteral("src")).toString();
    } else if (xml.isCharacters() && depthInText > 0) {
      text += xml.text();
    } else if (xml.isEndElement() && depthInText > 0) {
      if (--depthInText == 0) pages.back() << text;
    }
  }
  // The loop also ends on an error, so this has to be checked before the counts mean anything.
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " line " << xml.lineNumber();
  ASSERT_EQ(pages.size(), 3u);
  for (int p = 1; p <= 3; ++p) {
    QStringList want = r.texts(p), got = pages[std::size_t(p - 1)];
    // Sorting leaves the order free but still catches a text that is missing, repeated or on
    // another page.
    want.sort(), got.sort();
    EXPECT_EQ(got, want) << p;
  }
  ASSERT_EQ(images.size(), 3);
  const QString prefix = QStringLiteral("data:image/png;base64,");
  ASSERT_TRUE(images[0].startsWith(prefix));
  const QImage logo = QImage::fromData(QByteArray::fromBase64(images[0].mid(prefix.size()).toLatin1()), "PNG");
  // Equality of pictures includes their pixel format, and the PNG reader chooses its own, so the
  // logo is converted first.
  EXPECT_EQ(logo.convertToFormat(QImage::Format_ARGB32), r.images[0]);
}

// What a word processor reads of an RTF file: the paragraphs' texts, the
// font, colour and information tables left aside.
struct RtfRead {
  bool balanced = true;
  // Counts page breaks, not pages: a report of three pages gives 2.
  int pages = 0;
  QStringList paragraphs;
};

// Scans the bytes once and sorts them into groups, escapes, control words and plain text; current
// gathers the text until par closes a paragraph. Each branch leaves i on the last byte it used,
// since the loop adds one.
RtfRead readRtf(const QByteArray& rtf) {
  RtfRead out;
  // skipFrom is -1 while text is read, else the depth of the group being left aside. For a fonttbl
  // group at depth 2, closing an inner group brings the depth back to 2 and skipping goes on; its
  // own brace brings it to 1, and reading resumes.
  int depth = 0, skipFrom = -1;
  QString current;
  for (qsizetype i = 0; i < rtf.size(); ++i) {
    const char c = rtf[i];
    if (c == '{') { ++depth; continue; }
    if (c == '}') {
      if (--depth < 0) out.balanced = false;
      if (skipFrom >= 0 && depth < skipFrom) skipFrom = -1;
      continue;
    }
    if (c == '\n' || c == '\r') continue;
    if (c != '\\') {
      if (skipFrom < 0) current += QLatin1Char(c);
      continue;
    }
    const char n = i + 1 < rtf.size() ? rtf[i + 1] : '\0';
    if (n == '\\' || n == '{' || n == '}') { if (skipFrom < 0) current += QLatin1Char(n); ++i; continue; }
    // A byte in hexadecimal, such as \'e9 for é: three more bytes to pass after the backslash.
    if (n == '\'') {
      if (skipFrom < 0) current += Win1252::decode(QByteArray::fromHex(rtf.mid(i + 2, 2)));
      i += 3;
      continue;
    }
    qsizetype j = i + 1;
    while (j < rtf.size() && std::isalpha(uchar(rtf[j]))) ++j;
    const QByteArray word = rtf.mid(i + 1, j - i - 1);
    qsizetype k = j;
    if (k < rtf.size() && (rtf[k] == '-' || std::isdigit(uchar(rtf[k])))) ++k;
    while (k < rtf.size() && std::isdigit(uchar(rtf[k]))) ++k;
    const QByteArray number = rtf.mid(j, k - j);
    if (k < rtf.size() && rtf[k] == ' ') ++k;
    i = k - 1;
    if (word == "fonttbl" || word == "colortbl" || word == "info") skipFrom = depth;
    if (skipFrom >= 0) continue;
    if (word == "u") {
      // RTF writes the code as a signed 16-bit number, so codes above 32767 come negative; the
      // cast wraps them back, -10179 becoming 55357.
      current += QChar(char16_t(number.toInt()));
      // The question mark is what a reader without Unicode would show instead, so it is passed
      // over.
      if (i + 1 < rtf.size() && rtf[i + 1] == '?') ++i;
    } else if (word == "line") current += QLatin1Char('\n');
    else if (word == "par") out.paragraphs << current, current.clear();
    else if (word == "page") ++out.pages;
  }
  if (depth != 0) out.balanced = false;
  return out;
}

TEST_F(ReportOutput, RtfHasEveryTextInBalancedGroupsAndAPageBreakBetweenPages) {
  PreparedReport r = prepareSample(kSampleTemplate);
  const QString path = dir.filePath(QStringLiteral("x.rtf"));
  ReportExport::exportReport(r, path, ReportExport::Kind::Rtf);
  const RtfRead read = readRtf(readAll(path));
  EXPECT_TRUE(read.balanced);
  EXPECT_EQ(read.pages, 2);
  QStringList want;
  for (int p = 1; p <= 3; ++p) want << r.texts(p);
  QStringList got = read.paragraphs;
  // The thousands separator has no Windows-1252 code of its own.
  for (QString& t : want) t.replace(QChar(0x202F), QChar(0x00A0));
  // Replaced on both sides, so the comparison holds whichever of the two spaces the file carries.
  for (QString& t : got) t.replace(QChar(0x202F), QChar(0x00A0));
  want.sort(), got.sort();
  EXPECT_EQ(got, want);
}
}  // namespace
