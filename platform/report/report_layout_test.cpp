// The band layout on memory datasets: page breaks with repeated titles,
// groups on their own pages with exact totals, page numbers, stretched
// texts, bands hidden by code, label sheets, details, events and the
// repeatability of a preparation.
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/data/client_dataset.h"
#include "platform/report/report.h"
#include "platform/report/report_painter.h"
#include "platform/testing/test_support.h"
#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <gtest/gtest.h>

namespace {
// Lays out banded reports over in-memory datasets and checks the prepared pages item by item. A
// test writes its XML template into a temporary folder, loads it as a Report, sets variables,
// binds datasets by name and calls prepare(), whose PreparedReport is then read through itemsOf
// and textOf. Template sizes are in millimetres while prepared positions are in hundredths of a
// millimetre, so an A4 page is 29700 high. The fixture writes the shared page header and footer
// template that the list and division reports include, and sets the French locale the expected
// amounts depend on. Several tests also save page images for viewing.
QString writeTemplate(const QTemporaryDir& dir, const QString& name, const QString& xml) {
  const QString path = dir.filePath(name);
  // Template names carry a subfolder, such as General/Liste.rpt.xml, which has to exist before the
  // file can be opened for writing.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this function
  // returns a QString.
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(xml.toUtf8());
  // The file is closed, and so flushed, when f goes out of scope here; callers can load the path
  // as soon as they have it. Writing the same name again replaces the earlier content, which the
  // tests of broken templates rely on.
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

// Values go to fields by position, so the list must follow the order of the FieldDefs calls and be
// no longer than the number of fields. The row is appended and posted in one go, which leaves the
// dataset on the new row.
void addRow(ClientDataSet& ds, const QVariantList& values) {
  ds.Append();
  for (int i = 0; i < values.size(); ++i) ds.Fields(i).SetValue(values[i]);
  ds.Post();
}

// Items of a page (1-based) of a band kind, in the order laid out.
std::vector<const PreparedItem*> itemsOf(const PreparedReport& r, int page, BandKind kind, PreparedItem::Kind itemKind = PreparedItem::Kind::Text) {
  // The pointers point into r.pages: the report must outlive the vector. The page must lie between
  // 1 and pageCount(), as the index is not checked. Only texts are returned unless another item
  // kind is asked for, so frames and lines of the same band do not disturb the counts.
  std::vector<const PreparedItem*> out;
  for (const PreparedItem& it : r.pages[std::size_t(page - 1)].items)
    if (it.bandKind == kind && it.kind == itemKind) out.push_back(&it);
  return out;
}

// A text is prepared as a list of lines; they are joined with a plain line feed whatever line ends
// the source had. A null item gives an empty string.
QString textOf(const PreparedItem* it) { return it ? it->lines.join(QLatin1Char('\n')) : QString(); }

// Writes the first three pages at most, named name-p1.png and so on, under the folder given by
// VARNOKE_BINARY_DIR. The variable should be set, since an empty value would leave the path
// starting at the root. A fatal assertion here ends this helper but not the test that called it.
void savePages(const PreparedReport& r, const QString& name) {
  const QString folder = qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/screenshots");
  QDir().mkpath(folder);
  for (int p = 1; p <= std::min(r.pageCount(), 3); ++p) {
    const QImage image = ReportPainter::renderPage(r, p, 100);
    ASSERT_FALSE(image.isNull());
    ASSERT_TRUE(image.save(QStringLiteral("%1/%2-p%3.png").arg(folder, name).arg(p)));
  }
}

// googletest builds a new fixture for each test, so each one gets its own temporary folder and has
// to write the shared header again.
class ReportLayout : public ::testing::Test {
protected:
  void SetUp() override {
    // The default locale holds for the whole process and decides how amounts are printed: the
    // expected texts have a decimal comma, as in 7260,00, where the formats are written with a
    // point.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // The path must match the include element of the templates. Those lie in sibling folders such
    // as General, yet name this file from the common root.
    writeTemplate(dir, QStringLiteral("Communs/EnTete.rpt.xml"), kEnTete);
  }
  QTemporaryDir dir;
};

// The four margins are left, top, right and bottom, which leaves 190 mm of width for the columns.
// The format of MemoTotal applies to both bracketed values of its text and has no thousands
// separator, hence 7260,00 in the expected total.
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

// Three pages are needed to see a first page, a full page in the middle and a last one with the
// total: 120 rows at 50 to a page give 50, 50 and 20.
TEST_F(ReportLayout, LongListsContinueOnNewPagesUnderTheirColumnTitles) {
  ClientDataSet ds;
  ds.FieldDefs().Add("NOM", FieldType::String, 40);
  ds.FieldDefs().Add("MONTANT", FieldType::Money, 2);
  ds.CreateDataSet();
  // The amounts 1 to 120 add up to 120 x 121 / 2 = 7260, and their average is 60.5.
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
    // The total is already right on page 1, although the number of pages is known only once the
    // last row has been placed.
    EXPECT_EQ(textOf(footer[0]), QStringLiteral("Page %1/3").arg(p));
    // The footer band starts at 29700 less the bottom margin of 1000 and its own height of 800,
    // which is 27900; the text sits 1 mm lower, at 28000.
    EXPECT_EQ(footer[0]->rect.top(), 29700 - 1000 - 800 + 100);
  }
  const auto& page2 = r.pages[1].items;
  // Page 2: the page header, the repeated column titles, then row 51.
  std::vector<const PreparedItem*> texts;
  for (const PreparedItem& it : page2)
    if (it.kind == PreparedItem::Kind::Text) texts.push_back(&it);
  // Index 3 is read below, so a shorter list must stop the test here. The order is the page title,
  // the two column titles, then the first text of the first row.
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(texts[0]->bandKind, BandKind::PageHeader);
  EXPECT_EQ(textOf(texts[0]), QStringLiteral("Liste des élèves"));
  EXPECT_EQ(texts[1]->bandKind, BandKind::DataHeader);
  EXPECT_EQ(textOf(texts[1]), QStringLiteral("Nom"));
  EXPECT_EQ(texts[1]->rect.top(), 1000 + 1000);
  EXPECT_EQ(texts[3]->bandKind, BandKind::Row);
  EXPECT_EQ(textOf(texts[3]), QStringLiteral("Élève 51"));
  // The top margin, the page header of 10 mm and the repeated titles of 6 mm put the first row at
  // 2600.
  EXPECT_EQ(texts[3]->rect.top(), 1000 + 1000 + 600);
  // A row holds two texts, the name and the amount, so 50 rows give 100 items, and the 20 rows of
  // page 3 give 40.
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
  // Ten thousand cents must make exactly 100,00, where a sum in binary floating point could drift.
  // In the second case 0.31 / 3 is 0.10333..., shown as 0,1033 with four decimals.
  const std::vector<const char*> cents(10000, "0.01");
  for (const Case& c : {Case{cents, "Total 100,00 moyenne 0,01"}, Case{{"0.10", "0.10", "0.11"}, "Total 0,31 moyenne 0,1033"}}) {
    ClientDataSet ds;
    ds.FieldDefs().Add("NOM", FieldType::String, 40);
    ds.FieldDefs().Add("MONTANT", FieldType::Money, 4);
    ds.CreateDataSet();
    for (const char* a : c.amounts) addRow(ds, {QStringLiteral("x"), QVariant::fromValue(Money::fromString(QString::fromUtf8(a)))});
    QString xml = kListe;
    // The format of the whole text would cut the average to two decimals. It is removed and
    // applied to the sum alone, inside the expression. The searched string must stay identical to
    // the one in kListe, otherwise replace changes nothing and the second case fails.
    xml.replace(QStringLiteral("format=\"0.00\">Total [SUM(MONTANT)] moyenne [AVG(MONTANT)]"),
                QStringLiteral(">Total [FORMAT('0.00', SUM(MONTANT))] moyenne [AVG(MONTANT)]"));
    Report report = Report::load(writeTemplate(dir, QStringLiteral("General/Somme.rpt.xml"), xml));
    report.bindDataset(QStringLiteral("main"), &ds);
    const PreparedReport r = report.prepare();
    // The total follows the last row, so it is looked for on the last page; the first case runs
    // over many pages, the second fits on one.
    const auto total = itemsOf(r, r.pageCount(), BandKind::DataFooter);
    ASSERT_EQ(total.size(), 1u);
    EXPECT_EQ(textOf(total[0]), QString::fromUtf8(c.expected));
  }
}

struct Pupil {
  const char* division;
  const char* nom;
  const char* montant;
};
// Rows of one division stand together, so that each division forms a single group of three, two or
// one rows. The group totals 19,85, 7,05 and 100,01 and the grand total 126,91 in the tests come
// from these amounts.
const Pupil kPupils[] = {
    {"3A", "Durand", "12.50"}, {"3A", "Martin", "7.25"},  {"3A", "Petit", "0.10"},
    {"4B", "Bernard", "3.00"}, {"4B", "Dubois", "4.05"},
    {"5C", "Moreau", "100.01"},
};

// Defines the fields as well as the rows, so it expects a dataset that has not been created yet.
// Amounts pass as text through Money::fromString and never through a double.
void makePupils(ClientDataSet& ds) {
  ds.FieldDefs().Add("DIVISION", FieldType::String, 20);
  ds.FieldDefs().Add("NOM", FieldType::String, 40);
  ds.FieldDefs().Add("MONTANT", FieldType::Money, 2);
  ds.CreateDataSet();
  for (const Pupil& p : kPupils)
    addRow(ds, {QString::fromUtf8(p.division), QString::fromUtf8(p.nom), QVariant::fromValue(Money::fromString(QString::fromUtf8(p.montant)))});
}

// Expected messages further down quote line numbers of this template: 13 for the group and 16 for
// the text with [LINE]. Adding or removing a line above them changes those messages. In the title
// band MemoApres lies under MemoSelections while MemoDroite lies beside it, which is what the
// stretching test compares. The bottom margin is 12 mm, not 10 as in the list.
const QString kDivisions = QStringLiteral(
    "<report version=\"1\" title=\"Divisions\" font=\"DejaVu Sans,9\">\n"
    "  <include file=\"Communs/EnTete.rpt.xml\"/>\n"
    "  <page paper=\"A4\" orientation=\"portrait\" margins=\"10 10 10 12\"/>\n"
    "  <variable name=\"SautDePage\" type=\"bool\" default=\"false\"/>\n"
    "  <variable name=\"Selections\" type=\"text\"/>\n"
    "  <dataset name=\"main\"><field name=\"DIVISION\"/><field name=\"NOM\"/><field name=\"MONTANT\" type=\"money\"/></dataset>\n"
    "  <title name=\"Titre\" height=\"12\">\n"
    "    <text name=\"MemoSelections\" x=\"0\" y=\"0\" w=\"120\" h=\"5\" stretch=\"true\" frame=\"all\">[Selections]</text>\n"
    "    <text name=\"MemoApres\" x=\"0\" y=\"6\" w=\"120\" h=\"5\">Sous les sélections</text>\n"
    "    <text name=\"MemoDroite\" x=\"130\" y=\"0\" w=\"60\" h=\"5\">A droite</text>\n"
    "  </title>\n"
    "  <data name=\"MasterData1\" dataset=\"main\">\n"
    "    <group name=\"GroupHeaderDivision\" by=\"main.DIVISION\" newPage=\"=SautDePage\">\n"
    "      <header height=\"6\"><text x=\"0\" y=\"0\" w=\"190\" h=\"6\" font=\",9,bold\">[main.DIVISION]</text></header>\n"
    "      <row name=\"Ligne\" height=\"5\">\n"
    "        <text x=\"0\" y=\"0\" w=\"60\" h=\"5\">[LINE]. [NOM]</text>\n"
    "        <text x=\"160\" y=\"0\" w=\"30\" h=\"5\" align=\"right\" format=\"#,##0.00\">[MONTANT]</text>\n"
    "      </row>\n"
    "      <footer height=\"6\"><text x=\"100\" y=\"0\" w=\"90\" h=\"6\" align=\"right\">Total [DIVISION] : [FORMAT('#,##0.00', SUM(MONTANT))] ([COUNT()])</text></footer>\n"
    "    </group>\n"
    "    <footer name=\"TotalGeneral\" height=\"6\"><text x=\"100\" y=\"0\" w=\"90\" h=\"6\" align=\"right\" format=\"#,##0.00\">Total : [SUM(MONTANT)]</text></footer>\n"
    "  </data>\n"
    "  <summary name=\"Resume\" height=\"6\"><text x=\"0\" y=\"0\" w=\"190\" h=\"6\">[COUNT(MasterData1)] élèves</text></summary>\n"
    "</report>\n");

TEST_F(ReportLayout, DivisionsOnTheirOwnPagesWithExactTotals) {
  ClientDataSet ds;
  makePupils(ds);
  Report report = Report::load(writeTemplate(dir, QStringLiteral("Informations/Division.rpt.xml"), kDivisions));
  // The group reads this variable through newPage="=SautDePage", so one template serves both
  // layouts without being loaded again.
  report.setVariable(QStringLiteral("SautDePage"), true);
  report.setVariable(QStringLiteral("Title"), QStringLiteral("Divisions"));
  report.bindDataset(QStringLiteral("main"), &ds);
  const PreparedReport r = report.prepare();
  // Three divisions make three pages and not four: the break asked for by the first group does not
  // leave an empty page before it.
  ASSERT_EQ(r.pageCount(), 3);
  const QString nbsp = QLocale().groupSeparator();
  const QStringList headers = {QStringLiteral("3A"), QStringLiteral("4B"), QStringLiteral("5C")};
  const QStringList totals = {QStringLiteral("Total 3A : 19,85 (3)"), QStringLiteral("Total 4B : 7,05 (2)"), QStringLiteral("Total 5C : 100,01 (1)")};
  for (int p = 1; p <= 3; ++p) {
    const auto header = itemsOf(r, p, BandKind::GroupHeader);
    ASSERT_EQ(header.size(), 1u) << p;
    EXPECT_EQ(textOf(header[0]), headers[p - 1]);
    const auto footer = itemsOf(r, p, BandKind::GroupFooter);
    ASSERT_EQ(footer.size(), 1u) << p;
    EXPECT_EQ(textOf(footer[0]), totals[p - 1]);
    EXPECT_EQ(textOf(itemsOf(r, p, BandKind::PageFooter).at(0)), QStringLiteral("Page %1/3").arg(p));
  }
  // LINE counts on through the groups: division 3A used 1 to 3, so the first pupil of 4B is number
  // 4, although the group totals start afresh.
  EXPECT_EQ(textOf(itemsOf(r, 2, BandKind::Row).at(0)), QStringLiteral("4. Bernard"));
  // The band footer adds up all groups, 19.85 + 7.05 + 100.01 = 126.91, and comes after the last
  // group footer.
  EXPECT_EQ(textOf(itemsOf(r, 3, BandKind::DataFooter).at(0)), QStringLiteral("Total : 126,91"));
  EXPECT_EQ(textOf(itemsOf(r, 3, BandKind::Summary).at(0)), QStringLiteral("6 élèves"));

  // Without the page break the three divisions share the first page.
  report.setVariable(QStringLiteral("SautDePage"), false);
  // The same report and dataset are prepared a second time, so a preparation has to start again
  // from the first row with fresh totals.
  EXPECT_EQ(report.prepare().pageCount(), 1);
}

TEST_F(ReportLayout, AStretchedTextGrowsItsBandAndPushesWhatLiesBelow) {
  ClientDataSet ds;
  makePupils(ds);
  Report report = Report::load(writeTemplate(dir, QStringLiteral("Informations/Division.rpt.xml"), kDivisions));
  report.bindDataset(QStringLiteral("main"), &ds);
  // Six lines separated by carriage return and line feed, in a box drawn 5 mm high with stretch
  // set. The separators must not show up in the prepared lines.
  report.setVariable(QStringLiteral("Selections"),
                     QStringLiteral("Sélections\r\nEtablissements : Tous\r\nDivisions : 3A, 4B\r\nRégimes : Tous\r\nStatuts : Tous\r\nPériode : du 01/09/2025 au 31/12/2025"));
  const PreparedReport r = report.prepare();
  const PreparedItem* selections = nullptr;
  const PreparedItem* after = nullptr;
  const PreparedItem* right = nullptr;
  const PreparedItem* frame = nullptr;
  // A framed text gives two items under one object name, the text and its rectangle, so the kind
  // is needed to tell them apart.
  for (const PreparedItem& it : r.pages[0].items) {
    if (it.object == QLatin1String("MemoSelections") && it.kind == PreparedItem::Kind::Text) selections = &it;
    if (it.object == QLatin1String("MemoSelections") && it.kind == PreparedItem::Kind::Rect) frame = &it;
    if (it.object == QLatin1String("MemoApres")) after = &it;
    if (it.object == QLatin1String("MemoDroite")) right = &it;
  }
  ASSERT_TRUE(selections && after && right && frame);
  ASSERT_EQ(selections->lines.size(), 6);
  EXPECT_EQ(selections->lines[5], QStringLiteral("Période : du 01/09/2025 au 31/12/2025"));
  // The height wanted is the number of lines times the line height, computed from the prepared
  // item because the line height depends on the font. If a line were 400 high, the text would grow
  // to 2400.
  const int grown = int(selections->lines.size()) * selections->lineHeight;
  EXPECT_EQ(selections->rect.height(), grown);
  EXPECT_EQ(frame->rect.height(), grown);
  const int top = 1000 + 1000;  // below the page header
  EXPECT_EQ(selections->rect.top(), top);
  // MemoApres is designed 6 mm into the band and moves down by the growth, the new height less the
  // 5 mm of the design. With a grown height of 2400 that is 2000 + 600 + 1900 = 4500.
  EXPECT_EQ(after->rect.top(), top + 600 + (grown - 500));
  // MemoDroite starts at the same height as the stretched text, not below it, and so keeps its
  // place.
  EXPECT_EQ(right->rect.top(), top);
  // The first division header comes after the grown title band.
  const auto header = itemsOf(r, 1, BandKind::GroupHeader);
  ASSERT_FALSE(header.empty());
  // The band itself, 12 mm by design, grows by the same amount, which moves everything that
  // follows it.
  EXPECT_EQ(header[0]->rect.top(), top + 1200 + (grown - 500));
  savePages(r, QStringLiteral("report-divisions"));

  // A bottom border stays under the grown text.
  report.findObject(QStringLiteral("MemoSelections"))->attrs.insert(QStringLiteral("frame"), QStringLiteral("bottom"));
  const PreparedReport underlined = report.prepare();
  const auto border = std::find_if(underlined.pages[0].items.begin(), underlined.pages[0].items.end(), [](const PreparedItem& it) {
    return it.object == QLatin1String("MemoSelections") && it.kind == PreparedItem::Kind::Line;
  });
  ASSERT_NE(border, underlined.pages[0].items.end());
  // A bottom frame comes out as one line item, placed at the end of the grown height and not at
  // the 5 mm of the design.
  EXPECT_EQ(border->rect.top(), top + grown);
}

TEST_F(ReportLayout, BandsHiddenOrWithoutDatasetPrintAndCountNothing) {
  ClientDataSet ds;
  makePupils(ds);
  QString xml = kDivisions;
  // Adds a second data band on the same dataset, placed just before the summary so that its count
  // is complete when the summary is printed.
  xml.replace(QStringLiteral("  <summary"), QStringLiteral(
      "  <data name=\"band10\" dataset=\"main\"><row name=\"Ligne10\" height=\"5\"><text x=\"0\" y=\"0\" w=\"60\" h=\"5\">[NOM]</text></row></data>\n"
      "  <summary"));
  xml.replace(QStringLiteral("[COUNT(MasterData1)] élèves"), QStringLiteral("[COUNT(MasterData1)] élèves, [COUNT(band10)] en plus"));
  Report report = Report::load(writeTemplate(dir, QStringLiteral("Informations/Division.rpt.xml"), xml));
  report.bindDataset(QStringLiteral("main"), &ds);
  // The dataset is walked twice in one preparation, once for each band, and each count reaches 6.
  EXPECT_EQ(textOf(itemsOf(report.prepare(), 1, BandKind::Summary).at(0)), QStringLiteral("6 élèves, 6 en plus"));

  // A data band given another dataset by code walks and reads that one.
  ClientDataSet others;
  makePupils(others);
  others.SetFilter(QStringLiteral("DIVISION = '4B'"));
  others.SetFiltered(true);
  // The band's own dataset takes the place of the one bound under the name main, for this band
  // alone: MasterData1 still counts 6 while band10 sees the two rows of the filter. [NOM] is read
  // from the new dataset too.
  report.findBand(QStringLiteral("band10"))->setDataset(&others);
  const PreparedReport withOthers = report.prepare();
  EXPECT_EQ(textOf(itemsOf(withOthers, 1, BandKind::Summary).at(0)), QStringLiteral("6 élèves, 2 en plus"));
  QStringList band10;
  for (const PreparedItem& it : withOthers.pages[0].items)
    if (it.band == QLatin1String("Ligne10")) band10 << textOf(&it);
  EXPECT_EQ(band10, (QStringList{QStringLiteral("Bernard"), QStringLiteral("Dubois")}));

  // Hiding the group removes its header and footer but keeps the rows inside it: 6 rows of 2 texts
  // give the 12 items expected below.
  report.findBand(QStringLiteral("GroupHeaderDivision"))->setVisible(false);
  // A null dataset is accepted when set by code: the band prints nothing and its count is 0. A
  // dataset that was not bound is an error instead, as the test of the faults shows.
  report.findBand(QStringLiteral("band10"))->setDataset(nullptr);
  const PreparedReport r = report.prepare();
  EXPECT_TRUE(itemsOf(r, 1, BandKind::GroupHeader).empty());
  EXPECT_TRUE(itemsOf(r, 1, BandKind::GroupFooter).empty());
  for (const PreparedItem& it : r.pages[0].items) EXPECT_NE(it.band, QStringLiteral("Ligne10"));
  EXPECT_EQ(itemsOf(r, 1, BandKind::Row).size(), 12u);
  EXPECT_EQ(textOf(itemsOf(r, 1, BandKind::Summary).at(0)), QStringLiteral("6 élèves, 0 en plus"));

  // Hiding the whole data band also stops its counting, so the summary falls to 0 although the
  // dataset still has six rows.
  report.findBand(QStringLiteral("MasterData1"))->setVisible(false);
  const PreparedReport none = report.prepare();
  EXPECT_TRUE(itemsOf(none, 1, BandKind::Row).empty());
  EXPECT_EQ(textOf(itemsOf(none, 1, BandKind::Summary).at(0)), QStringLiteral("0 élèves, 0 en plus"));
}

// Margins, columns, lines, font size and first label all come from variables, so the cell size is
// known only at preparation.
TEST_F(ReportLayout, ALabelSheetFollowsItsVariables) {
  // The label forms hand their sheet as text, as read from the parameters.
  const QString xml = QStringLiteral(
      "<report version=\"1\" title=\"Etiquettes\" font=\"DejaVu Sans,9\">\n"
      "  <variable name=\"PageMarginLeft\" type=\"money\"/><variable name=\"PageMarginRight\" type=\"money\"/>\n"
      "  <variable name=\"PageMarginTop\" type=\"money\"/><variable name=\"PageMarginBottom\" type=\"money\"/>\n"
      "  <variable name=\"MarginLeft\" type=\"money\"/><variable name=\"MarginRight\" type=\"money\"/>\n"
      "  <variable name=\"MarginTop\" type=\"money\"/><variable name=\"MarginBottom\" type=\"money\"/>\n"
      "  <variable name=\"Columns\" type=\"int\"/><variable name=\"Rows\" type=\"int\"/><variable name=\"FontSize\" type=\"int\"/>\n"
      "  <variable name=\"Debut\" type=\"int\" default=\"1\"/>\n"
      "  <page paper=\"A4\" marginLeft=\"=PageMarginLeft * 10\" marginRight=\"=PageMarginRight * 10\"\n"
      "        marginTop=\"=PageMarginTop * 10\" marginBottom=\"=PageMarginBottom * 10\"/>\n"
      "  <dataset name=\"DataSDS\"><field name=\"TextToprint\"/><field name=\"division\"/></dataset>\n"
      "  <data name=\"MasterData1\" dataset=\"DataSDS\" columns=\"=Columns\" lines=\"=Rows\" order=\"across\" start=\"=Debut\">\n"
      "    <row name=\"Etiquette\" height=\"1\">\n"
      "      <text name=\"MemoEtiquette\" x=\"=MarginLeft * 10\" y=\"=MarginTop * 10\" w=\"=CELLW - (MarginLeft + MarginRight) * 10\"\n"
      "            h=\"=CELLH - (MarginTop + MarginBottom) * 10\" font=\",=FontSize\">[TextToprint]</text>\n"
      "    </row>\n"
      "  </data>\n"
      "</report>\n");
  ClientDataSet ds;
  ds.FieldDefs().Add("TextToprint", FieldType::String, 300);
  ds.FieldDefs().Add("division", FieldType::String, 50);
  ds.CreateDataSet();
  // arg replaces every occurrence of the same marker, so the number appears in both lines of the
  // label: 1 gives "Badge n°1" and "NOM1 Prénom".
  for (int i = 1; i <= 30; ++i) addRow(ds, {QStringLiteral("Badge n°%1\r\nNOM%1 Prénom").arg(i), QStringLiteral("3A")});
  Report report = Report::load(writeTemplate(dir, QStringLiteral("Communs/Etiquettes.rpt.xml"), xml));
  // The values are in centimetres and the template multiplies them by 10. One is written with a
  // comma and its neighbour with a point on purpose: both must be read as 5 mm.
  const QList<std::pair<const char*, const char*>> sheet = {
      {"PageMarginLeft", "0,5"}, {"PageMarginRight", "0.5"}, {"PageMarginTop", "1"}, {"PageMarginBottom", "1"},
      {"MarginLeft", "0.2"},     {"MarginRight", "0"},      {"MarginTop", "0.1"},   {"MarginBottom", "0.1"},
      {"Columns", "3"},          {"Rows", "8"},             {"FontSize", "10"}};
  for (const auto& [name, value] : sheet) report.setVariable(QString::fromUtf8(name), QString::fromUtf8(value));
  // Starts at the fourth cell, leaving the first line of three labels empty. Of the 3 x 8 = 24
  // cells, 21 remain on page 1, and the other 9 of the 30 labels go to page 2.
  report.setVariable(QStringLiteral("Debut"), 4);
  report.bindDataset(QStringLiteral("DataSDS"), &ds);
  const PreparedReport r = report.prepare();
  ASSERT_EQ(r.pageCount(), 2);
  const auto p1 = itemsOf(r, 1, BandKind::Row);
  const auto p2 = itemsOf(r, 2, BandKind::Row);
  ASSERT_EQ(p1.size(), 21u);
  ASSERT_EQ(p2.size(), 9u);
  // Cells of 200 x 277 mm / (3 x 8): 66.66 x 34.62 mm; the first label on line 2, column 1.
  const int cellW = 20000 / 3, cellH = 27700 / 8;
  EXPECT_EQ(textOf(p1[0]), QStringLiteral("Badge n°1\nNOM1 Prénom"));
  // Page margin, one skipped line, then the inner margins of 2 mm and 1 mm: 500 + 200 = 700 across
  // and 1000 + 3462 + 100 = 4562 down.
  EXPECT_EQ(p1[0]->rect.topLeft(), QPoint(500 + 200, 1000 + cellH + 100));
  EXPECT_EQ(p1[0]->rect.width(), cellW - 200);
  // The font size is kept in tenths of the size given in the template, so 10 becomes 100.
  EXPECT_EQ(p1[0]->fontSize, 100);
  EXPECT_EQ(p1[2]->rect.topLeft(), QPoint(500 + 2 * cellW + 200, 1000 + cellH + 100));
  EXPECT_EQ(p1[20]->rect.topLeft(), QPoint(500 + 2 * cellW + 200, 1000 + 7 * cellH + 100));
  EXPECT_EQ(textOf(p2[0]), QStringLiteral("Badge n°22\nNOM22 Prénom"));
  // The start offset holds for the first page alone: label 22 goes into the first cell of page 2.
  EXPECT_EQ(p2[0]->rect.topLeft(), QPoint(500 + 200, 1000 + 100));
  savePages(r, QStringLiteral("report-etiquettes"));
}

TEST_F(ReportLayout, ADetailBandFollowsEachMasterRow) {
  ClientDataSet divisions;
  divisions.FieldDefs().Add("DIVISION", FieldType::String, 20);
  divisions.CreateDataSet();
  for (const char* d : {"3A", "4B", "5C"}) addRow(divisions, {QString::fromUtf8(d)});
  ClientDataSet pupils;
  makePupils(pupils);
  // The form keeps the detail on its master's rows, as a master link does.
  divisions.AfterScroll = [&](DataSet& m) {
    pupils.SetFilter(QStringLiteral("DIVISION = '%1'").arg(m.FieldByName(QStringLiteral("DIVISION")).AsString()));
    pupils.SetFiltered(true);
  };
  const QString xml = QStringLiteral(
      "<report version=\"1\" font=\"DejaVu Sans,9\">\n"
      "  <dataset name=\"divisions\"><field name=\"DIVISION\"/></dataset>\n"
      "  <dataset name=\"eleves\"><field name=\"NOM\"/><field name=\"MONTANT\" type=\"money\"/></dataset>\n"
      "  <data name=\"Maitre\" dataset=\"divisions\">\n"
      "    <row name=\"Division\" height=\"6\"><text x=\"0\" y=\"0\" w=\"60\" h=\"6\">[DIVISION]</text></row>\n"
      "    <data name=\"Detail\" dataset=\"eleves\">\n"
      "      <row name=\"Eleve\" height=\"5\"><text x=\"10\" y=\"0\" w=\"60\" h=\"5\">[divisions.DIVISION] [LINE] [NOM]</text></row>\n"
      "      <footer name=\"SousTotal\" height=\"5\"><text x=\"10\" y=\"0\" w=\"60\" h=\"5\">[SUM(MONTANT)]</text></footer>\n"
      "    </data>\n"
      "  </data>\n"
      "</report>\n");
  Report report = Report::load(writeTemplate(dir, QStringLiteral("General/Detail.rpt.xml"), xml));
  report.bindDataset(QStringLiteral("divisions"), &divisions);
  report.bindDataset(QStringLiteral("eleves"), &pupils);
  const PreparedReport r = report.prepare();
  EXPECT_EQ(r.texts(1), (QStringList{QStringLiteral("3A"), QStringLiteral("3A 1 Durand"), QStringLiteral("3A 2 Martin"),
                                     QStringLiteral("3A 3 Petit"), QStringLiteral("19,85"), QStringLiteral("4B"),
                                     QStringLiteral("4B 1 Bernard"), QStringLiteral("4B 2 Dubois"), QStringLiteral("7,05"),
                                     QStringLiteral("5C"), QStringLiteral("5C 1 Moreau"), QStringLiteral("100,01")}));
  // Zero stands for "no item yet": the first item must be at the top margin, 1000, and each
  // following one right where the band before it ended. Division rows are 6 mm high, the detail
  // rows and subtotals 5 mm.
  int previousBottom = 0;
  for (const PreparedItem& it : r.pages[0].items) {
    EXPECT_EQ(it.rect.top(), previousBottom == 0 ? 1000 : previousBottom);
    previousBottom = it.rect.top() + (it.bandKind == BandKind::Row && it.band == QLatin1String("Division") ? 600 : 500);
  }
}

TEST_F(ReportLayout, DocumentEventsAndACancelledRun) {
  ClientDataSet ds;
  ds.FieldDefs().Add("NOM", FieldType::String, 40);
  ds.FieldDefs().Add("MONTANT", FieldType::Money, 2);
  ds.CreateDataSet();
  // At 50 rows a page, 590 rows need 12 pages, the last with 40 rows and the total.
  for (int i = 1; i <= 590; ++i) addRow(ds, {QStringLiteral("Élève %1").arg(i), QVariant::fromValue(Money::fromInt(1))});
  Report report = Report::load(writeTemplate(dir, QStringLiteral("General/Liste.rpt.xml"), kListe));
  report.bindDataset(QStringLiteral("main"), &ds);
  report.onBeginDoc = [](Report& r) {
    // The date is a constant in the expression, so the text does not depend on the day of the run
    // and the comparison of two preparations below holds.
    r.findBand(QStringLiteral("PageFooter1"))->addTemplateText(QRectF(0, 1, 80, 5), QStringLiteral("Imprimé le [FORMAT('dd/mm/yyyy', DATE(2025, 3, 14))]"));
  };
  // Taken before any preparation, to check afterwards that the band is still the same object and
  // did not keep the text added by the handler.
  const Band* footerBand = report.findBand(QStringLiteral("PageFooter1"));
  int endPages = 0;
  report.onEndDoc = [&](const PreparedReport& p) { endPages = p.pageCount(); };
  // The progress window follows the run row by row and its cancel button raises.
  int scrolled = 0;
  ds.AfterScroll = [&](DataSet& d) {
    EXPECT_TRUE(d.ControlsDisabled());
    // Throws from inside the run at the 500th move. The error must reach the caller unchanged,
    // without the end event, and the dataset's controls must be enabled again although the run was
    // cut short.
    if (++scrolled == 500) throw Error(QStringLiteral("Opération annulée"));
  };
  EXPECT_EQ(MessageErreur([&] { report.prepare(); }), QStringLiteral("Opération annulée"));
  EXPECT_EQ(endPages, 0);
  EXPECT_FALSE(ds.ControlsDisabled());
  EXPECT_EQ(scrolled, 500);

  // Each row is reached once, before it is printed.
  QList<int> reached;
  ds.AfterScroll = [&](DataSet& d) {
    // The move past the last row is left out, so that the list holds real record numbers, 1 to
    // 590, each once.
    if (!d.Eof()) reached << d.RecNo();
  };
  const PreparedReport r = report.prepare();
  ASSERT_EQ(reached.size(), 590);
  EXPECT_EQ(reached.front(), 1);
  EXPECT_EQ(reached.back(), 590);
  ASSERT_EQ(r.pageCount(), 12);
  EXPECT_EQ(endPages, 12);
  for (int p = 1; p <= r.pageCount(); ++p) {
    const auto footer = itemsOf(r, p, BandKind::PageFooter);
    // Two texts: the page number from the template and the one added by the handler, which comes
    // after it. The cancelled run had called the handler as well, so a text left over from it
    // would make three.
    ASSERT_EQ(footer.size(), 2u) << p;  // the begin-document text once, on every page, never piled up
    EXPECT_EQ(textOf(footer[1]), QStringLiteral("Imprimé le 14/03/2025"));
  }
  EXPECT_EQ(textOf(itemsOf(r, 12, BandKind::DataFooter).at(0)), QStringLiteral("Total 590,00 moyenne 1,00"));
  // The handler's text lived for the preparation only; the band found before stays the report's.
  EXPECT_EQ(footerBand, report.findBand(QStringLiteral("PageFooter1")));
  // The line and the page number of the shared template, as before the handlers ran.
  EXPECT_EQ(footerBand->objects.size(), 2u);
  // Two preparations of the same data give the same pages.
  EXPECT_EQ(report.prepare().dump(), r.dump());
}

TEST_F(ReportLayout, FaultsAreNamedBeforeAnyPageOrWithTheirExpression) {
  Report report = Report::load(writeTemplate(dir, QStringLiteral("Informations/Division.rpt.xml"), kDivisions));
  // MessageErreur gives back the message of the error thrown by the lambda, so each comparison
  // checks both that the call fails and what it says.
  EXPECT_EQ(MessageErreur([&] { report.setVariable(QStringLiteral("Tri"), QStringLiteral("Nom")); }),
            QStringLiteral("La variable « Tri » n'est pas déclarée dans l'état Division.rpt.xml"));
  // The lenient form passes over an undeclared name without raising and without declaring it.
  report.setVariableIfDeclared(QStringLiteral("Tri"), QStringLiteral("Nom"));
  EXPECT_FALSE(report.hasVariable(QStringLiteral("Tri")));
  // Names of variables are found whatever their case.
  EXPECT_TRUE(report.hasVariable(QStringLiteral("sautdepage")));
  // The value is checked against the declared type when it is set, not when the report is
  // prepared.
  EXPECT_EQ(MessageErreur([&] { report.setVariable(QStringLiteral("SautDePage"), QStringLiteral("peut-être")); }),
            QStringLiteral("Variable « SautDePage » de l'état Division.rpt.xml : « peut-être » n'est pas un booléen"));
  // Variables print as given: no quoting, no evaluation.
  report.setVariable(QStringLiteral("Title"), QStringLiteral("O'Neil [Tri]"));
  EXPECT_EQ(report.variable(QStringLiteral("Title")), QVariant(QStringLiteral("O'Neil [Tri]")));

  EXPECT_EQ(MessageErreur([&] { report.prepare(); }),
            QStringLiteral("L'état Division.rpt.xml ne peut être préparé : jeu de données « main » non fourni (bande MasterData1)"));
  ClientDataSet partial;
  partial.FieldDefs().Add("DIVISION", FieldType::String, 20);
  partial.FieldDefs().Add("NOM", FieldType::String, 40);
  partial.CreateDataSet();
  // Binding the same name again replaces the dataset. This one has no rows, yet the absent field
  // is reported, because fields are checked before anything is read.
  report.bindDataset(QStringLiteral("main"), &partial);
  EXPECT_EQ(MessageErreur([&] { report.prepare(); }),
            QStringLiteral("L'état Division.rpt.xml ne peut être préparé : champ « MONTANT » absent du jeu de données « main »"));

  ClientDataSet ds;
  makePupils(ds);
  report.bindDataset(QStringLiteral("main"), &ds);
  // COPY is given a text where it needs an integer. The expression itself is well formed, so the
  // fault comes out at preparation, with the object and the expression named.
  report.findObject(QStringLiteral("MemoApres"))->setTemplateText(QStringLiteral("[COPY(Title, 'deux', 1)]"));
  EXPECT_EQ(MessageErreur([&] { report.prepare(); }),
            QStringLiteral("État Division.rpt.xml, objet MemoApres, expression « COPY(Title, 'deux', 1) » : « deux » n'est pas un entier"));
  // Puts the page total into the title band, which is laid out before the number of pages is
  // known. The title still holds [Tri], an undeclared name, and is printed without being
  // evaluated.
  report.findObject(QStringLiteral("MemoApres"))->setTemplateText(QStringLiteral("[Title] [TOTALPAGES]"));
  EXPECT_EQ(report.prepare().pageCount(), 1);

  // A template is checked whole when loaded.
  QString broken = kDivisions;
  // PRENOM is neither a variable nor a field of main. Loading alone reports it, with no dataset
  // bound, and gives the line of the template file itself, which the included header does not
  // shift.
  broken.replace(QStringLiteral("[LINE]. [NOM]"), QStringLiteral("[LINE]. [PRENOM]"));
  EXPECT_EQ(MessageErreur([&] { Report::load(writeTemplate(dir, QStringLiteral("Informations/Casse.rpt.xml"), broken)); }),
            QStringLiteral("Casse.rpt.xml:16: nom inconnu « PRENOM » (ni variable ni champ de « main ») dans « PRENOM »"));
  broken = kDivisions;
  // Attributes that hold an expression are checked at loading just like the texts.
  broken.replace(QStringLiteral("newPage=\"=SautDePage\""), QStringLiteral("newPage=\"=SAUT(1)\""));
  EXPECT_EQ(MessageErreur([&] { Report::load(writeTemplate(dir, QStringLiteral("Informations/Casse.rpt.xml"), broken)); }),
            QStringLiteral("Casse.rpt.xml:13: fonction inconnue « SAUT » dans « SAUT(1) »"));
}

TEST_F(ReportLayout, ABandTallerThanAPageSplitsBetweenTheLinesOfItsStretchedText) {
  ClientDataSet ds;
  makePupils(ds);
  Report report = Report::load(writeTemplate(dir, QStringLiteral("Informations/Division.rpt.xml"), kDivisions));
  report.bindDataset(QStringLiteral("main"), &ds);
  QStringList lines;
  // One hundred and fifty lines cannot fit on one A4 page, so the title band has to be split.
  for (int i = 1; i <= 150; ++i) lines << QStringLiteral("Critère %1").arg(i);
  report.setVariable(QStringLiteral("Selections"), lines.join(QStringLiteral("\r\n")));
  const PreparedReport r = report.prepare();
  ASSERT_GE(r.pageCount(), 2);
  QStringList printed;
  for (int p = 1; p <= r.pageCount(); ++p)
    for (const PreparedItem& it : r.pages[std::size_t(p - 1)].items)
      if (it.object == QLatin1String("MemoSelections") && it.kind == PreparedItem::Kind::Text) {
        printed << it.lines;
        // The footer starts at 29700 - 1200 - 800 = 27700, and no part of the text may end lower.
        EXPECT_LE(it.rect.top() + it.rect.height(), 29700 - 1200 - 800) << p;
      }
  // The parts read one after the other must give the original lines: none lost at a break, none
  // repeated and none cut in two.
  EXPECT_EQ(printed, lines);
  // Nothing runs over the page footer, the frame of the text included.
  for (int p = 1; p <= r.pageCount(); ++p) {
    for (const PreparedItem& it : r.pages[std::size_t(p - 1)].items) {
      if (it.bandKind != BandKind::PageFooter) {
        EXPECT_LE(it.rect.top() + it.rect.height(), 29700 - 1200 - 800) << p << " " << it.object.toStdString();
      }
    }
  }
  // What lay below the text comes after its last line, on the last part's page.
  int lastPage = 0, lastBottom = 0, afterPage = 0, afterTop = 0;
  for (int p = 1; p <= r.pageCount(); ++p)
    for (const PreparedItem& it : r.pages[std::size_t(p - 1)].items) {
      if (it.object == QLatin1String("MemoSelections") && it.kind == PreparedItem::Kind::Text)
        lastPage = p, lastBottom = it.rect.top() + it.rect.height();
      if (it.object == QLatin1String("MemoApres")) afterPage = p, afterTop = it.rect.top();
    }
  EXPECT_EQ(afterPage, lastPage);
  EXPECT_GE(afterTop, lastBottom);
  savePages(r, QStringLiteral("report-coupure"));
}

// The group header is designed 5 mm high, yet on a label sheet it takes a full line of cells, so
// the labels below stay aligned with the sheet.
TEST_F(ReportLayout, ADivisionHeaderTakesALineOfLabels) {
  const QString xml = QStringLiteral(
      "<report version=\"1\" font=\"DejaVu Sans,9\">\n"
      "  <page paper=\"A4\" margins=\"5 10 5 10\"/>\n"
      "  <dataset name=\"DataSDS\"><field name=\"TextToprint\"/><field name=\"division\"/></dataset>\n"
      "  <data name=\"MasterData1\" dataset=\"DataSDS\" columns=\"3\" lines=\"10\">\n"
      "    <group name=\"GroupHeaderDivision\" by=\"division\">\n"
      "      <header height=\"5\"><text name=\"MemoDivisionTitre\" x=\"0\" y=\"0\" w=\"100\" h=\"5\">Division [division]</text></header>\n"
      "      <row height=\"1\"><text x=\"0\" y=\"0\" w=\"=CELLW\" h=\"=CELLH\">[TextToprint]</text></row>\n"
      "    </group>\n"
      "  </data>\n"
      "</report>\n");
  ClientDataSet ds;
  ds.FieldDefs().Add("TextToprint", FieldType::String, 300);
  ds.FieldDefs().Add("division", FieldType::String, 50);
  ds.CreateDataSet();
  // The record count is read before the row is appended, so the pupils are numbered 1 to 6.
  for (const char* d : {"3A", "3A", "3A", "3A", "4B", "4B"}) addRow(ds, {QStringLiteral("Élève %1").arg(ds.RecordCount() + 1), QString::fromUtf8(d)});
  Report report = Report::load(writeTemplate(dir, QStringLiteral("Communs/Etiquettes.rpt.xml"), xml));
  report.bindDataset(QStringLiteral("DataSDS"), &ds);
  const PreparedReport r = report.prepare();
  // Ten lines share 277 mm, which makes cells 2770 high; the width is cut to 6666.
  const int cellW = 20000 / 3, cellH = 27700 / 10;
  std::vector<std::pair<QString, QPoint>> laid;
  for (const PreparedItem& it : r.pages[0].items) laid.emplace_back(it.lines.join(QLatin1Char('\n')), it.rect.topLeft());
  // Pupil 4 stands alone on the third line. The two cells after it stay empty, because the next
  // header opens a new line: 1000 + 3 x 2770 = 9310. The comparison takes in all items of the
  // page, so an extra or misplaced one also fails.
  const std::vector<std::pair<QString, QPoint>> expected = {
      {QStringLiteral("Division 3A"), {500, 1000}},
      {QStringLiteral("Élève 1"), {500, 1000 + cellH}},
      {QStringLiteral("Élève 2"), {500 + cellW, 1000 + cellH}},
      {QStringLiteral("Élève 3"), {500 + 2 * cellW, 1000 + cellH}},
      {QStringLiteral("Élève 4"), {500, 1000 + 2 * cellH}},
      {QStringLiteral("Division 4B"), {500, 1000 + 3 * cellH}},
      {QStringLiteral("Élève 5"), {500, 1000 + 4 * cellH}},
      {QStringLiteral("Élève 6"), {500 + cellW, 1000 + 4 * cellH}},
  };
  EXPECT_EQ(laid, expected);
}

// Encodes a plain picture in memory. The buffer writes straight into bytes and must be open before
// the image is saved to it.
QByteArray png(const QColor& color, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Covers a picture set by code, pictures read from a field, and the archive that carries them.
TEST_F(ReportLayout, PicturesAreKeptOnceAndFitTheirBox) {
  const QString xml = QStringLiteral(
      "<report version=\"1\" font=\"DejaVu Sans,9\">\n"
      "  <dataset name=\"main\"><field name=\"NOM\"/><field name=\"PHOTO\" type=\"image\"/></dataset>\n"
      "  <data name=\"Liste\" dataset=\"main\">\n"
      "    <row height=\"12\">\n"
      "      <image name=\"MemoPhotoEtab\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>\n"
      "      <image name=\"MemoPhoto\" x=\"20\" y=\"0\" w=\"10\" h=\"10\" field=\"PHOTO\" keepAspect=\"true\" center=\"true\"/>\n"
      "      <checkbox x=\"40\" y=\"0\" w=\"4\" h=\"4\" checked=\"=NOT ISNULL(PHOTO)\"/>\n"
      "      <text x=\"50\" y=\"0\" w=\"60\" h=\"5\">[NOM]</text>\n"
      "    </row>\n"
      "  </data>\n"
      "</report>\n");
  ClientDataSet ds;
  ds.FieldDefs().Add("NOM", FieldType::String, 40);
  ds.FieldDefs().Add("PHOTO", FieldType::Blob);
  ds.CreateDataSet();
  addRow(ds, {QStringLiteral("Durand"), png(Qt::red, 20, 10)});
  // Encoded apart from Durand's picture but equal to it, which lets the test see that equal
  // pictures are stored once.
  addRow(ds, {QStringLiteral("Martin"), png(Qt::red, 20, 10)});
  addRow(ds, {QStringLiteral("Petit"), png(Qt::blue, 20, 10)});
  // A null photo produces no image item and leaves the box unchecked.
  addRow(ds, {QStringLiteral("Sans photo"), QVariant()});
  Report report = Report::load(writeTemplate(dir, QStringLiteral("Etiquettes/Cartes.rpt.xml"), xml));
  report.bindDataset(QStringLiteral("main"), &ds);
  QImage logo(40, 10, QImage::Format_RGB32);
  logo.fill(Qt::darkGreen);
  report.findObject(QStringLiteral("MemoPhotoEtab"))->setPicture(logo);
  const PreparedReport r = report.prepare();
  ASSERT_EQ(r.images.size(), 3u);  // the logo, the red and the blue photo
  std::vector<const PreparedItem*> photos, logos, checks;
  for (const PreparedItem& it : r.pages[0].items) {
    if (it.object == QLatin1String("MemoPhoto") && it.kind == PreparedItem::Kind::Image) photos.push_back(&it);
    if (it.object == QLatin1String("MemoPhotoEtab")) logos.push_back(&it);
    if (it.bandKind == BandKind::Row && it.kind == PreparedItem::Kind::Line) checks.push_back(&it);
  }
  ASSERT_EQ(logos.size(), 4u);
  // The logo is printed on four rows, but the items share one stored picture through its number.
  for (const PreparedItem* it : logos) EXPECT_EQ(it->imageId, logos[0]->imageId);
  ASSERT_EQ(photos.size(), 3u);
  EXPECT_EQ(photos[0]->imageId, photos[1]->imageId);
  EXPECT_NE(photos[0]->imageId, photos[2]->imageId);
  // 20 x 10 pixels in a 10 mm square: 10 x 5 mm, centred.
  EXPECT_EQ(photos[0]->rect, QRect(1000 + 2000, 1000 + 250, 1000, 500));
  // A checked box is drawn as two crossing lines, so three photos give six line items; the row
  // without a photo adds none.
  EXPECT_EQ(checks.size(), 6u);  // crossed for the three rows with a photo
  savePages(r, QStringLiteral("report-photos"));

  // Kept in the archive and read back, the report is the one prepared.
  const QByteArray archived = r.toBytes();
  const PreparedReport back = PreparedReport::fromBytes(archived);
  EXPECT_EQ(back.dump(), r.dump());
  EXPECT_EQ(back.createdAt, r.createdAt);
  ASSERT_EQ(back.images.size(), r.images.size());
  // Compares the stored pictures one by one, in the same order, since the items refer to them by
  // number.
  for (std::size_t i = 0; i < r.images.size(); ++i) EXPECT_EQ(back.images[i], r.images[i]);
  // Half of the archive must be refused with a message and not read as a shorter report.
  EXPECT_EQ(MessageErreur([&] { PreparedReport::fromBytes(archived.left(archived.size() / 2)); }),
            QStringLiteral("État préparé illisible"));
}
}  // namespace
