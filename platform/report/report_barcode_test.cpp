// Barcodes: encoded when the report is prepared and lowered into bars and
// texts, so that a picture of the page scans back to the data and an
// archived ticket reopens with the same symbol.
#include "platform/base/errors.h"
#include "platform/report/report.h"
#include "platform/report/report_barcode.h"
#include "platform/report/report_renderer.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/test_support.h"
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The ticket: a title band holding the barcode 20 mm from the left margin.
QString ticketXml(const QString& type, int widthMm = 40) {
  // QString::arg fills the lowest-numbered marker first, so the first call sets the type although
  // %2 stands earlier in the text. objectRect repeats this layout: 10 mm of margin plus x=20 and
  // y=25 give 3000 and 3500, so a change to margins or position must be made in both.
  return QStringLiteral(
             "<report version=\"1\" title=\"Oubli de badge\" font=\"Liberation Sans,9\">\n"
             "  <page paper=\"A5\" margins=\"10 10 10 10\"/>\n"
             "  <variable name=\"Code\" type=\"text\"/>\n"
             "  <variable name=\"Individu\" type=\"text\"/>\n"
             "  <variable name=\"Jour\" type=\"date\"/>\n"
             "  <title name=\"Ticket\" height=\"60\">\n"
             "    <text name=\"MemoTitre\" x=\"0\" y=\"0\" w=\"100\" h=\"8\" font=\",14,bold\">Oubli de badge</text>\n"
             "    <text name=\"MemoIndividu\" x=\"0\" y=\"10\" w=\"100\" h=\"6\">[Individu]</text>\n"
             "    <text name=\"MemoJour\" x=\"0\" y=\"16\" w=\"100\" h=\"6\" format=\"dd/mm/yyyy\">[Jour]</text>\n"
             "    <barcode name=\"Bar1\" x=\"20\" y=\"25\" w=\"%2\" h=\"20\" type=\"%1\" data=\"=Code\" text=\"true\" font=\",8\"/>\n"
             "  </title>\n"
             "</report>\n")
      .arg(type)
      .arg(widthMm);
}
// The object on the page, in 1/100 mm.
QRect objectRect(int widthMm = 40) { return QRect(3000, 3500, widthMm * 100, 2000); }

// Writes the template to a temporary directory, loads it back and prepares it, so the tests go
// through the real file path. The file name matters: the refusal tests look for it in the message.
// Each test gets its own fixture object, hence its own directory.
class ReportBarcode : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  PreparedReport prepare(const QString& type, const QString& code, int widthMm = 40) {
    const QString path = dir.filePath(QStringLiteral("Ticket.rpt.xml"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(ticketXml(type, widthMm).toUtf8());
    f.close();
    Report report = Report::load(path);
    report.setVariable(QStringLiteral("Code"), code);
    report.setVariable(QStringLiteral("Individu"), U("DURAND Élodie (5e B)"));
    report.setVariable(QStringLiteral("Jour"), QVariant::fromValue(DateTime::fromDate(2025, 3, 14)));
    return report.prepare();
  }
  // Keeps the first page's items that come from Bar1, since the title band's other texts are on
  // the same page. Sorting by left edge is what lets callers use front and back as the symbol's
  // ends.
  static std::vector<PreparedItem> items(const PreparedReport& r, PreparedItem::Kind kind) {
    std::vector<PreparedItem> out;
    for (const PreparedItem& it : r.pages.at(0).items)
      if (it.object == QLatin1String("Bar1") && it.kind == kind) out.push_back(it);
    std::sort(out.begin(), out.end(), [](const PreparedItem& a, const PreparedItem& b) { return a.rect.x() < b.rect.x(); });
    return out;
  }
  // Relies on the left-to-right order from items: a number drawn in several pieces joins back in
  // reading order.
  static QString readableText(const PreparedReport& r) {
    QString s;
    for (const PreparedItem& t : items(r, PreparedItem::Kind::Text)) s += t.lines.join(QString());
    return s;
  }
  LocaleScope locale;
  QTemporaryDir dir;
};

// A small EAN-13 reader: the widths of the 59 runs from the first bar, in
// modules, decoded digit by digit (left digits L or G, their parities
// giving the first digit; right digits R).
std::optional<QString> decodeEan13(const std::vector<bool>& dark) {
  // An edge is the index of the first pixel of a new colour, so 60 edges bound 59 runs.
  std::vector<int> edges;
  for (std::size_t i = 1; i < dark.size(); ++i)
    if (dark[i] != dark[i - 1]) edges.push_back(int(i));
  // The first edge must go from light to dark, otherwise the runs would start on a space. The size
  // test comes first because edges[0] needs an element.
  if (edges.size() < 60 || dark[edges[0]] != true) return std::nullopt;
  edges.resize(60);  // 59 runs: guard 3, 6 x 4, middle 5, 6 x 4, guard 3
  // The guards and digits add up to 3 + 42 + 5 + 42 + 3 = 95 modules.
  const double module = double(edges[59] - edges[0]) / 95.0;
  std::vector<int> widths;
  int previous = 0;
  for (int i = 1; i < 60; ++i) {
    // Each edge is rounded from the first one and widths are taken as differences, so pixel
    // rounding doesn't build up across the symbol. With 4.13 pixels to a module, an edge 8 pixels
    // in is 1.94, read as 2.
    const int at = int(std::lround((edges[i] - edges[0]) / module));
    widths.push_back(at - previous);
    previous = at;
  }
  // One table serves the three sets: R has the widths of L with bars and spaces swapped, and G is
  // R mirrored, so it is L read backwards. No entry reversed equals another entry, so L and G
  // can't be confused.
  static const char* const lCodes[10] = {"3211", "2221", "2122", "1411", "1132", "1231", "1114", "1312", "1213", "3112"};
  static const char* const parities[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG", "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
  // Matches the four runs starting at first against the table; widths outside 1 to 4 match no
  // entry. The comma expression stores the digit, then returns true.
  auto digit = [&](int first, bool reversed, char& out) {
    QByteArray w;
    for (int k = 0; k < 4; ++k) w += char('0' + widths[first + (reversed ? 3 - k : k)]);
    for (int d = 0; d < 10; ++d)
      if (w == lCodes[d]) return out = char('0' + d), true;
    return false;
  };
  // Runs 0 to 2 are the left guard, 27 to 31 the middle and 56 to 58 the right one, each a single
  // module wide.
  for (int i : {0, 1, 2, 27, 28, 29, 30, 31, 56, 57, 58})
    if (widths[i] != 1) return std::nullopt;  // guards
  QByteArray left, parity, right;
  for (int d = 0; d < 6; ++d) {
    char c = 0;
    if (digit(3 + 4 * d, false, c)) parity += 'L';
    else if (digit(3 + 4 * d, true, c)) parity += 'G';
    else return std::nullopt;
    left += c;
  }
  // Right digits start at run 32, after the middle guard, and have no mirrored form.
  for (int d = 0; d < 6; ++d) {
    char c = 0;
    if (!digit(32 + 4 * d, false, c)) return std::nullopt;
    right += c;
  }
  // The first digit has no bars of its own: LGLGLG on the left, for example, stands for 7.
  for (int d = 0; d < 10; ++d)
    if (parity == parities[d]) return QString::fromLatin1(char('0' + d) + left + right);
  return std::nullopt;
}

// The check digit of 771234567890: the digits in odd places add up to 32, those in even places to
// 27, and 32 + 3 x 27 = 113 needs 7 to reach 120.
TEST_F(ReportBarcode, Ean13OfTwelveDigitsReadsAndScansWithItsCheckDigit) {
  const PreparedReport r = prepare(QStringLiteral("ean13"), QStringLiteral("771234567890"));
  EXPECT_EQ(readableText(r), QStringLiteral("7712345678907"));
  const std::vector<PreparedItem> bars = items(r, PreparedItem::Kind::Rect);
  ASSERT_EQ(bars.size(), 30u);  // EAN-13 has 30 bars: 3 guards of 2 or 3 and two per digit
  int barsBottom = 0;
  for (const PreparedItem& bar : bars) {
    EXPECT_TRUE(objectRect().contains(bar.rect)) << bar.rect.x() << "," << bar.rect.y();
    barsBottom = std::max(barsBottom, bar.rect.bottom());
  }
  for (const PreparedItem& t : items(r, PreparedItem::Kind::Text)) EXPECT_GT(t.rect.top(), barsBottom);
  // The symbol with its quiet zones (11 and 7 modules) is centred.
  const int module = bars[0].rect.width();  // the first guard bar is one module wide
  // Both right() values are one less than the true edge, which cancels out. The tolerance of 1 is
  // for an odd remainder: 113 modules of 35 units leave 45 of 4000, which can't be halved evenly.
  const int quietLeft = bars.front().rect.left() - objectRect().left(), quietRight = objectRect().right() - bars.back().rect.right();
  EXPECT_LE(std::abs((quietLeft - 11 * module) - (quietRight - 7 * module)), 1);

  const QImage page = ReportRenderer::renderImage(r, 1, 300);
  // Half-way up the first bar, converted from 1/100 mm to pixels at 300 dpi (2540 units to the
  // inch). The other texts end above the barcode, so this row crosses nothing else.
  const int y = qRound((bars[0].rect.top() + bars[0].rect.height() / 2) * 300.0 / 2540.0);
  std::vector<bool> line;
  for (int x = 0; x < page.width(); ++x) line.push_back(qGray(page.pixel(x, y)) < 128);
  const std::optional<QString> read = decodeEan13(line);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, QStringLiteral("7712345678907"));
}

TEST_F(ReportBarcode, TheVerifiedThirteenthDigitGivesTheSameSymbol) {
  // Both calls write the same file, which prepare truncates. Equal dumps mean nothing in them may
  // depend on which form was given.
  EXPECT_EQ(prepare(QStringLiteral("ean13"), QStringLiteral("7712345678907")).dump(),
            prepare(QStringLiteral("ean13"), QStringLiteral("771234567890")).dump());
}

struct RefusedCase {
  const char* type;
  const char* value;
  const char* reason;  // part of the reason given
};
class ReportBarcodeRefused : public ReportBarcode, public ::testing::WithParamInterface<RefusedCase> {};

// The message must name the file, the object, the value and the reason. For an empty value the
// quoted part is a pair of guillemets around two spaces.
TEST_P(ReportBarcodeRefused, DataTheSymbologyRefusesStopsThePreparation) {
  const RefusedCase& c = GetParam();
  const QString message = MessageErreur([&] { prepare(QLatin1String(c.type), QString::fromUtf8(c.value)); });
  EXPECT_TRUE(message.contains(QStringLiteral("Ticket.rpt.xml"))) << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("objet Bar1"))) << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("« %1 »").arg(QString::fromUtf8(c.value)))) << message.toStdString();
  EXPECT_TRUE(message.contains(QString::fromUtf8(c.reason))) << message.toStdString();
}
// Each value gets past the checks before the one it targets: 77123456789A has a valid length, and
// 7712345678900 fails only in zint, whose own text is expected, because its last digit should be
// 7.
INSTANTIATE_TEST_SUITE_P(Values, ReportBarcodeRefused,
                         ::testing::Values(RefusedCase{"ean13", "77123456789A", "que des chiffres"},
                                           RefusedCase{"ean13", "12345", "12 ou 13 chiffres"},
                                           RefusedCase{"ean13", "", "valeur vide"},
                                           RefusedCase{"ean13", "7712345678900", "Invalid check digit"},
                                           RefusedCase{"code128", "", "valeur vide"},
                                           RefusedCase{"code128", "Prix 5 €", "Latin-1"}));

TEST_F(ReportBarcode, AnObjectNarrowerThanOneUnitPerModuleIsRefused) {
  // 1 mm is 100 units, while ABC-123 takes 112 modules before quiet zones: nine characters of 11
  // with start and checksum, and a stop of 13. The module would round down to 0.
  const QString message = MessageErreur([&] { prepare(QStringLiteral("code128"), QStringLiteral("ABC-123"), 1); });
  EXPECT_TRUE(message.contains(QStringLiteral("trop étroit"))) << message.toStdString();
}

class ReportBarcodeCode128 : public ReportBarcode, public ::testing::WithParamInterface<const char*> {};

TEST_P(ReportBarcodeCode128, BarsSitOnWholeModulesAndTheTextReadsTheData) {
  const QString value = QString::fromUtf8(GetParam());
  const PreparedReport r = prepare(QStringLiteral("code128"), value);
  EXPECT_EQ(readableText(r), value);
  const std::vector<PreparedItem> bars = items(r, PreparedItem::Kind::Rect);
  ASSERT_GT(bars.size(), 10u);
  // Code 128's start character opens with a one-module bar.
  int module = bars[0].rect.width();
  // The narrowest bar is taken as the module, so the checks below don't hang on the first bar
  // alone.
  for (const PreparedItem& bar : bars) module = std::min(module, bar.rect.width());
  ASSERT_GT(module, 0);
  const BarcodeSymbol symbol = Barcode::encode(QStringLiteral("code128"), value);
  // The module is the object's width over the symbol's, rounded down to 1/100 mm.
  EXPECT_LE(module * symbol.modules, objectRect().width());
  // Together with the line above this pins the module to the rounded-down quotient: one unit more
  // would overflow the object.
  EXPECT_GT((module + 1) * symbol.modules, objectRect().width());
  const int first = bars.front().rect.left();
  for (const PreparedItem& bar : bars) {
    EXPECT_EQ((bar.rect.left() - first) % module, 0);
    EXPECT_EQ(bar.rect.width() % module, 0);
    EXPECT_TRUE(objectRect().contains(bar.rect));
  }
  // The symbol begins and ends with a bar, so the span from first to last must equal the width
  // without quiet zones.
  EXPECT_EQ((bars.back().rect.left() + bars.back().rect.width() - first) / module, symbol.symbolModules);
}
// Accented Latin-1 letters are encoded too (zint switches code set for them).
INSTANTIATE_TEST_SUITE_P(Values, ReportBarcodeCode128, ::testing::Values("ABC-123", "771234567890", "Élève Noël"));

// The PDF is written from the reopened report, not the first one, so its content can only come
// from the archived bytes.
TEST_F(ReportBarcode, AnArchivedTicketReopensWithTheSameBarsAndText) {
  const PreparedReport r = prepare(QStringLiteral("ean13"), QStringLiteral("771234567890"));
  const PreparedReport back = PreparedReport::fromBytes(r.toBytes());
  EXPECT_EQ(back.dump(), r.dump());
  const QString pdf = dir.filePath(QStringLiteral("ticket.pdf"));
  ReportRenderer::writePdf(back, pdf);
  const QString text = PdfText(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("Oubli de badge")));
  EXPECT_TRUE(text.contains(U("DURAND Élodie (5e B)")));
  EXPECT_TRUE(back.texts(1).contains(QStringLiteral("14/03/2025")));
  EXPECT_TRUE(text.contains(QStringLiteral("JJ/MM/AAAA")));  // the date, as the PDF text helper masks it
  // Whitespace is removed because text extraction may split the number where its groups are drawn
  // apart.
  EXPECT_TRUE(QString(text).remove(QRegularExpression(QStringLiteral("\\s"))).contains(QStringLiteral("7712345678907"))) << text.toStdString();
}

}  // namespace
