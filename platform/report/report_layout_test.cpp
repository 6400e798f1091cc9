// The band layout on memory datasets: page breaks with repeated titles,
// groups on their own pages with exact totals, page numbers, stretched
// texts, bands hidden by code, label sheets, details, events and the
// repeatability of a preparation.
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/data/client_dataset.h"
#include "platform/report/report.h"
#include "platform/report/report_painter.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <gtest/gtest.h>

namespace {
QString writeTemplate(const QTemporaryDir& dir, const QString& name, const QString& xml) {
  const QString path = dir.filePath(name);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(xml.toUtf8());
  return path;
}

// The header every report shares: the title on each page, "Page n/m" in the footer.
const QString kEnTete = QStringLiteral(
    "<report version=\"1\">\n"
    "  <variable name=\"Title\" type=\"text\"/>\n"
    "  <pageHeader name=\"PageHeader1\" height=\"10\">\n"
    "    <text name=\"MemoTitre\" x=\"0\" y=\"0\" w=\"190\" h=\"8\" font=\",12,bold\" align=\"center\">[Title]</text>\n"
    "  </pageHeader>\n"
    "  <pageFooter name=\"PageFooter1\" height=\"8\">\n"
    "    <line x=\"0\" y=\"0\" w=\"190\" h=\"0\"/>\n"
    "    <text name=\"MemoPage\" x=\"150\" y=\"1\" w=\"40\" h=\"5\" align=\"right\">Page [PAGE]/[TOTALPAGES]</text>\n"
    "  </pageFooter>\n"
    "</report>\n");

void addRow(ClientDataSet& ds, const QVariantList& values) {
  ds.Append();
  for (int i = 0; i < values.size(); ++i) ds.Fields(i).SetValue(values[i]);
  ds.Post();
}

// Items of a page (1-based) of a band kind, in the order laid out.
std::vector<const PreparedItem*> itemsOf(const PreparedReport& r, int page, BandKind kind, PreparedItem::Kind itemKind = PreparedItem::Kind::Text) {
  std::vector<const PreparedItem*> out;
  for (const PreparedItem& it : r.pages[std::size_t(page - 1)].items)
    if (it.bandKind == kind && it.kind == itemKind) out.push_back(&it);
  return out;
}

QString textOf(const PreparedItem* it) { return it ? it->lines.join(QLatin1Char('\n')) : QString(); }

void savePages(const PreparedReport& r, const QString& name) {
  const QString folder = qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/screenshots");
  QDir().mkpath(folder);
  for (int p = 1; p <= std::min(r.pageCount(), 3); ++p) {
    const QImage image = ReportPainter::renderPage(r, p, 100);
    ASSERT_FALSE(image.isNull());
    ASSERT_TRUE(image.save(QStringLiteral("%1/%2-p%3.png").arg(folder, name).arg(p)));
  }
}

class ReportLayout : public ::testing::Test {
protected:
  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    writeTemplate(dir, QStringLiteral("Communs/EnTete.rpt.xml"), kEnTete);
  }
  QTemporaryDir dir;
};

const QString kListe = QStringLiteral(
    "<report version=\"1\" title=\"Liste\" font=\"DejaVu Sans,9\">\n"
    "  <include file=\"Communs/EnTete.rpt.xml\"/>\n"
    "  <page paper=\"A4\" orientation=\"portrait\" margins=\"10 10 10 10\"/>\n"
    "  <dataset name=\"main\"><field name=\"NOM\"/><field name=\"MONTANT\" type=\"money\"/></dataset>\n"
    "  <data name=\"MasterData1\" dataset=\"main\">\n"
    "    <header name=\"Titres\" height=\"6\" repeat=\"true\">\n"
    "      <text x=\"0\" y=\"0\" w=\"60\" h=\"6\" font=\",9,bold\" frame=\"bottom\">Nom</text>\n"
    "      <text x=\"160\" y=\"0\" w=\"30\" h=\"6\" font=\",9,bold\" align=\"right\">Montant</text>\n"
    "    </header>\n"
    "    <row name=\"Ligne\" height=\"5\">\n"
    "      <text x=\"0\" y=\"0\" w=\"60\" h=\"5\">[NOM]</text>\n"
    "      <text x=\"160\" y=\"0\" w=\"30\" h=\"5\" align=\"right\" format=\"#,##0.00\">[MONTANT]</text>\n"
    "    </row>\n"
    "    <footer name=\"Total\" height=\"6\">\n"
    "      <text name=\"MemoTotal\" x=\"100\" y=\"0\" w=\"90\" h=\"6\" align=\"right\" format=\"0.00\">Total [SUM(MONTANT)] moyenne [AVG(MONTANT)]</text>\n"
    "    </footer>\n"
    "  </data>\n"
    "</report>\n");

TEST_F(ReportLayout, LongListsContinueOnNewPagesUnderTheirColumnTitles) {
  ClientDataSet ds;
  ds.FieldDefs().Add("NOM", FieldType::String, 40);
  ds.FieldDefs().Add("MONTANT", FieldType::Money, 2);
  ds.CreateDataSet();
  for (int i = 1; i <= 120; ++i) addRow(ds, {QStringLiteral("Élève %1").arg(i), QVariant::fromValue(Money::fromInt(i))});
  Report report = Report::load(writeTemplate(dir, QStringLiteral("General/Liste.rpt.xml"), kListe));
  report.setVariable(QStringLiteral("Title"), QStringLiteral("Liste des élèves"));
  report.bindDataset(QStringLiteral("main"), &ds);
  const PreparedReport r = report.prepare();

  // 277 mm of body, 10 for the page header and 8 for the footer: 6 for the
  // titles and 50 rows of 5 mm on a page.
  ASSERT_EQ(r.pageCount(), 3);
  for (int p = 1; p <= 3; ++p) {
    const auto footer = itemsOf(r, p, BandKind::PageFooter);
    ASSERT_EQ(footer.size(), 1u);
    EXPECT_EQ(textOf(footer[0]), QStringLiteral("Page %1/3").arg(p));
    EXPECT_EQ(footer[0]->rect.top(), 29700 - 1000 - 800 + 100);
  }
  const auto& page2 = r.pages[1].items;
  // Page 2: the page header, the repeated column titles, then row 51.
  std::vector<const PreparedItem*> texts;
  for (const PreparedItem& it : page2)
    if (it.kind == PreparedItem::Kind::Text) texts.push_back(&it);
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(texts[0]->bandKind, BandKind::PageHeader);
  EXPECT_EQ(textOf(texts[0]), QStringLiteral("Liste des élèves"));
  EXPECT_EQ(texts[1]->bandKind, BandKind::DataHeader);
  EXPECT_EQ(textOf(texts[1]), QStringLiteral("Nom"));
  EXPECT_EQ(texts[1]->rect.top(), 1000 + 1000);
  EXPECT_EQ(texts[3]->bandKind, BandKind::Row);
  EXPECT_EQ(textOf(texts[3]), QStringLiteral("Élève 51"));
  EXPECT_EQ(texts[3]->rect.top(), 1000 + 1000 + 600);
  EXPECT_EQ(itemsOf(r, 1, BandKind::Row).size(), 100u);
  EXPECT_EQ(itemsOf(r, 3, BandKind::Row).size(), 40u);
  const auto total = itemsOf(r, 3, BandKind::DataFooter);
  ASSERT_EQ(total.size(), 1u);
  EXPECT_EQ(textOf(total[0]), QStringLiteral("Total 7260,00 moyenne 60,50"));
  savePages(r, QStringLiteral("report-liste"));
}

TEST_F(ReportLayout, AmountsSumExactly) {
  struct Case {
    std::vector<const char*> amounts;
    const char* expected;
  };
  const std::vector<const char*> cents(10000, "0.01");
  for (const Case& c : {Case{cents, "Total 100,00 moyenne 0,01"}, Case{{"0.10", "0.10", "0.11"}, "Total 0,31 moyenne 0,1033"}}) {
    ClientDataSet ds;
    ds.FieldDefs().Add("NOM", FieldType::String, 40);
    ds.FieldDefs().Add("MONTANT", FieldType::Money, 4);
    ds.CreateDataSet();
    for (const char* a : c.amounts) addRow(ds, {QStringLiteral("x"), QVariant::fromValue(Money::fromString(QString::fromUtf8(a)))});
    QString xml = kListe;
    xml.replace(QStringLiteral("format=\"0.00\">Total [SUM(MONTANT)] moyenne [AVG(MONTANT)]"),
                QStringLiteral(">Total [FORMAT('0.00', SUM(MONTANT))] moyenne [AVG(MONTANT)]"));
    Report report = Report::load(writeTemplate(dir, QStringLiteral("General/Somme.rpt.xml"), xml));
    report.bindDataset(QStringLiteral("main"), &ds);
    const PreparedReport r = report.prepare();
    const auto total = itemsOf(r, r.pageCount(), BandKind::DataFooter);
    ASSERT_EQ(total.size(), 1u);
    EXPECT_EQ(textOf(total[0]), QString::fromUtf8(c.expected));
  }
}
}  // namespace
