// What report authors and report forms rely on beyond the plain layout:
// variables set while the data is walked, texts given by code, page numbers
// of bands that move to the next page, totals printed above their rows,
// bands kept together, page numbers per group, carried totals, attributes
// driven by variables, page footers that grow, and the CSV export's lines
// and columns.
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/base/win1252.h"
#include "platform/data/client_dataset.h"
#include "platform/report/report.h"
#include "platform/report/report_export.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <gtest/gtest.h>

namespace {

// Creates the missing folders of a name such as "Communs/EnTete.rpt.xml" and returns the full path
// for Report::load(). An existing file is overwritten, which lets a loop of cases reuse one name.
// The file is closed when f goes out of scope, so the text is on disk before the caller loads it.
QString writeTemplate(const QTemporaryDir& dir, const QString& name, const QString& xml) {
  const QString path = dir.filePath(name);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(xml.toUtf8());
  return path;
}

// An A5 page without page bands unless the body brings some: 190 mm of body.
QString templateOf(const QString& body, const QString& declarations = {}, const QString& margins = QStringLiteral("10 10 10 10")) {
  return QStringLiteral(
             "<report version=\"1\" title=\"Essai\" font=\"DejaVu Sans,9\">\n"
             "  <page paper=\"A5\" margins=\"%1\"/>\n"
             "  <dataset name=\"main\"><field name=\"NOM\"/><field name=\"DIVISION\"/><field name=\"MONTANT\" type=\"money\"/></dataset>\n"
             "%2\n%3\n"
             "</report>\n")
      .arg(margins, declarations, body);
}

// addRow() fills the fields by position, so their order here must stay NOM, DIVISION, MONTANT.
void makeDataSet(ClientDataSet& ds) {
  ds.FieldDefs().Add("NOM", FieldType::String, 40);
  ds.FieldDefs().Add("DIVISION", FieldType::String, 10);
  ds.FieldDefs().Add("MONTANT", FieldType::Money, 2);
  ds.CreateDataSet();
}

// The amount is in whole units: 3 prints as 3,00 under the format 0.00.
void addRow(ClientDataSet& ds, const QString& nom, const QString& division, int montant) {
  ds.Append();
  ds.Fields(0).SetValue(nom);
  ds.Fields(1).SetValue(division);
  ds.Fields(2).SetValue(QVariant::fromValue(Money::fromInt(montant)));
  ds.Post();
}

// Division A with rows A1..An, then division B with B1..Bm; amounts 1, 2, 3…
void fill(ClientDataSet& ds, int inA, int inB = 0) {
  makeDataSet(ds);
  // One counter runs through both divisions, so B's amounts go on from A's: after fill(ds, 2, 1),
  // A1 is worth 1, A2 2 and B1 3. The amounts of n rows therefore always add up to n(n + 1) / 2,
  // which several expected totals rely on.
  int amount = 0;
  for (int i = 1; i <= inA; ++i) addRow(ds, QStringLiteral("A%1").arg(i), QStringLiteral("A"), ++amount);
  for (int i = 1; i <= inB; ++i) addRow(ds, QStringLiteral("B%1").arg(i), QStringLiteral("B"), ++amount);
}

// The texts of the whole report, page after page, each page in the order it was laid out. Page
// headers and footers are included when the template has them.
QStringList allTexts(const PreparedReport& r) {
  QStringList out;
  for (int p = 1; p <= r.pageCount(); ++p) out << r.texts(p);
  return out;
}

// Finds the first item of that object and kind on a page counted from 1, or nullptr when there is
// none. The page must exist, since the vector access is not checked. The pointer leads into r and
// lasts no longer than it does.
const PreparedItem* itemOf(const PreparedReport& r, int page, const QString& object, PreparedItem::Kind kind = PreparedItem::Kind::Text) {
  for (const PreparedItem& it : r.pages[std::size_t(page - 1)].items)
    if (it.object == object && it.kind == kind) return &it;
  return nullptr;
}

// Exports to a file in the test's directory and reads it back as lines. The name is fixed, so a
// second call in the same test replaces the first export.
QStringList csvLines(const PreparedReport& r, const QTemporaryDir& dir) {
  const QString path = dir.filePath(QStringLiteral("export.csv"));
  ReportExport::exportReport(r, path, ReportExport::Kind::Csv);
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  QStringList lines = Win1252::decode(f.readAll()).split(QStringLiteral("\r\n"));
  // The last line ends with "\r\n" too, so the split leaves one empty text after it: "a\r\nb\r\n"
  // gives "a", "b" and "". takeLast() removes that text while the check confirms that it was
  // empty.
  EXPECT_EQ(lines.takeLast(), QString());
  return lines;
}

class ReportAuthoring : public ::testing::Test {
protected:
  LocaleScope locale;
  // GoogleTest builds a new fixture for each test, so templates and exports of one test are not
  // seen by another. The directory is deleted with the fixture.
  QTemporaryDir dir;
};

// Report forms set variables from the dataset's AfterScroll, holding the
// report they prepare: per row, per group, to hide a row, to start a group.
TEST_F(ReportAuthoring, VariablesSetWhileTheDataIsWalkedPrintInTheBandsThatFollow) {
  using Hook = std::function<void(Report&, DataSet&)>;
  // The running balance after amounts 1, 2 and 3. The footer then sums the balances printed, 1 + 3
  // + 6 = 10, and not the amounts, whose sum is 6: that tells whether SUM() read the variable's
  // value row by row.
  const std::vector<Money> running = {Money::fromInt(1), Money::fromInt(3), Money::fromInt(6)};
  // Each case brings a template body, the variable it declares and the code that sets this
  // variable on each row. The expected list holds all the texts of the report in order, so a value
  // that arrives one row late or one row early shows as a difference.
  const struct {
    const char* name;
    QString declarations, body;
    Hook hook;
    QStringList expected;
  } cases[] = {
      {"per row",
       QStringLiteral("<variable name=\"Solde\" type=\"money\"/>"),
       QStringLiteral("<data dataset=\"main\">\n"
                      "  <row height=\"5\"><text x=\"0\" y=\"0\" w=\"60\" h=\"5\" format=\"0.00\">[NOM] [Solde]</text></row>\n"
                      "  <footer height=\"5\"><text x=\"0\" y=\"0\" w=\"60\" h=\"5\" format=\"0.00\">[SUM(Solde)]</text></footer>\n"
                      "</data>"),
       [&](Report& r, DataSet& d) { r.setVariable(QStringLiteral("Solde"), QVariant::fromValue(running[std::size_t(d.RecNo() - 1)])); },
       {QStringLiteral("A1 1,00"), QStringLiteral("A2 3,00"), QStringLiteral("B1 6,00"), QStringLiteral("10,00")}},
      {"hidden row",
       QStringLiteral("<variable name=\"Hide\" type=\"bool\" default=\"false\"/>"),
       QStringLiteral("<data dataset=\"main\">\n"
                      "  <row height=\"5\" visible=\"=not Hide\"><text x=\"0\" y=\"0\" w=\"60\" h=\"5\">[NOM]</text></row>\n"
                      "</data>"),
       [](Report& r, DataSet& d) { r.setVariable(QStringLiteral("Hide"), d.FieldByName(QStringLiteral("NOM")).AsString() == QLatin1String("A2")); },
       {QStringLiteral("A1"), QStringLiteral("B1")}},
      {"per group",
       QStringLiteral("<variable name=\"Designation_Bourse\"/>"),
       QStringLiteral("<data dataset=\"main\">\n"
                      "  <group by=\"DIVISION\">\n"
                      "    <header height=\"5\"><text x=\"0\" y=\"0\" w=\"60\" h=\"5\">[Designation_Bourse]</text></header>\n"
                      "    <row height=\"5\"><text x=\"0\" y=\"0\" w=\"60\" h=\"5\">[NOM]</text></row>\n"
                      "  </group>\n"
                      "</data>"),
       [](Report& r, DataSet& d) {
         // Set again on each row, so the variable already names the new division when that group's
         // header is laid out. B's header would print A's name if the header were evaluated before
         // the scroll to B1.
         r.setVariable(QStringLiteral("Designation_Bourse"), U("Bourse de la division ") + d.FieldByName(QStringLiteral("DIVISION")).AsString());
       },
       {U("Bourse de la division A"), QStringLiteral("A1"), QStringLiteral("A2"), U("Bourse de la division B"), QStringLiteral("B1")}},
      {"group on a variable",
       QStringLiteral("<variable name=\"ReportNumber\" type=\"int\"/>"),
       QStringLiteral("<data dataset=\"main\">\n"
                      "  <group by=\"ReportNumber\">\n"
                      "    <header height=\"5\"><text x=\"0\" y=\"0\" w=\"60\" h=\"5\">Bordereau [ReportNumber]</text></header>\n"
                      "    <row height=\"5\"><text x=\"0\" y=\"0\" w=\"60\" h=\"5\">[NOM]</text></row>\n"
                      "    <footer height=\"5\"><text x=\"0\" y=\"0\" w=\"60\" h=\"5\">[COUNT()] reçus</text></footer>\n"
                      "  </group>\n"
                      "</data>"),
       // A new receipts slip every two receipts.
       [](Report& r, DataSet& d) { r.setVariable(QStringLiteral("ReportNumber"), (d.RecNo() - 1) / 2 + 1); },
       {QStringLiteral("Bordereau 1"), QStringLiteral("A1"), QStringLiteral("A2"), U("2 reçus"), QStringLiteral("Bordereau 2"),
        QStringLiteral("B1"), U("1 reçus")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClientDataSet ds;
    // Three rows: A1 and A2, then B1. In the last case the slip number (RecNo() - 1) / 2 + 1 is an
    // integer division and gives 1, 1 and 2, so the third row closes the first slip with two
    // receipts and opens a second one with a single receipt.
    fill(ds, 2, 1);
    Report report = Report::load(writeTemplate(dir, QStringLiteral("Variables.rpt.xml"), templateOf(c.body, c.declarations)));
    report.bindDataset(QStringLiteral("main"), &ds);
    // Assigned after fill(), so the appended rows do not call it. The hook writes to the report
    // the test holds, not to the copy being prepared; setVariable() passes the value on while
    // prepare() runs. At the end of the data there is no current row, so RecNo() and the fields
    // are not read.
    ds.AfterScroll = [&](DataSet& d) {
      if (!d.Eof()) c.hook(report, d);
    };
    PreparedReport r;
    // The result leaves the lambda through r. Comparing the message with an empty text, rather
    // than just expecting no throw, puts the engine's own words in the failure.
    ASSERT_EQ(MessageErreur([&] { r = report.prepare(); }), QString());
    EXPECT_EQ(allTexts(r), c.expected);
    // The same run again gives the same pages: nothing set during the first lingers.
    EXPECT_EQ(report.prepare().dump(), r.dump());
  }
}

// What code puts into an object prints as typed; template text is asked for by name.
TEST_F(ReportAuthoring, TextsGivenByCodePrintAsTyped) {
  // The objects start empty, and the code below fills each through a different call. MemoSignature
  // has stretch so that it can grow to more than one line.
  const QString body = QStringLiteral(
      "<title name=\"Titre\" height=\"30\">\n"
      "  <text name=\"MemoSignature\" x=\"0\" y=\"0\" w=\"120\" h=\"5\" stretch=\"true\"></text>\n"
      "  <text name=\"MemoLitteral\" x=\"0\" y=\"10\" w=\"120\" h=\"5\"></text>\n"
      "  <text name=\"MemoModele\" x=\"0\" y=\"15\" w=\"120\" h=\"5\"></text>\n"
      "</title>");
  Report report = Report::load(writeTemplate(dir, QStringLiteral("Textes.rpt.xml"), templateOf(body, QStringLiteral("<variable name=\"Title\"/>"))));
  report.setVariable(QStringLiteral("Title"), QStringLiteral("Liste"));
  // Two calls give two lines of the same item, which texts() joins with "\n". The brackets around
  // "proviseur" and around "Title" both stay, although Title is a declared variable with a value.
  report.findObject(QStringLiteral("MemoSignature"))->appendText(U("Le chef d'établissement : M. Dupont [proviseur]"));
  report.findObject(QStringLiteral("MemoSignature"))->appendText(QStringLiteral("[Title]"));
  // A variable name in brackets, doubled brackets and a lone closing bracket all come out
  // unchanged, because setText() does not read its argument as a template.
  report.findObject(QStringLiteral("MemoLitteral"))->setText(QStringLiteral("[Title] 100 % [[x]] ]"));
  // The same [Title] given as template text is evaluated and prints Liste.
  report.findObject(QStringLiteral("MemoModele"))->setTemplateText(QStringLiteral("Titre : [Title]"));
  // No dataset is bound in this test. The expression prints as its own characters, whereas the one
  // given to addTemplateText() just below is evaluated to LISTE.
  report.findBand(QStringLiteral("Titre"))->addText(QRectF(0, 20, 120, 5), QStringLiteral("[SUM(MONTANT)]"));
  report.findBand(QStringLiteral("Titre"))->addTemplateText(QRectF(0, 25, 120, 5), QStringLiteral("[UPPER(Title)]"));
  PreparedReport r;
  ASSERT_EQ(MessageErreur([&] { r = report.prepare(); }), QString());
  // The order is that of the objects down the band, from y = 0 to y = 25, with the two added by
  // code at the end.
  EXPECT_EQ(r.texts(1), (QStringList{U("Le chef d'établissement : M. Dupont [proviseur]\n[Title]"), QStringLiteral("[Title] 100 % [[x]] ]"),
                                     QStringLiteral("Titre : Liste"), QStringLiteral("[SUM(MONTANT)]"), QStringLiteral("LISTE")}));
}

// A band that does not fit goes to the next page and is laid out there:
// PAGE, and what reads it (visible, geometry), are that page's.
TEST_F(ReportAuthoring, ABandMovedToTheNextPageReadsThatPagesNumber) {
  // PAGE is read in three ways here: in a text, in the condition of visible and in a position. All
  // three must be evaluated after the band has found its page; a header evaluated first and moved
  // afterwards would carry the values of page 1 to page 2.
  const QString body = QStringLiteral(
      "<data dataset=\"main\">\n"
      "  <group by=\"DIVISION\">\n"
      "    <header height=\"15\">\n"
      "      <text x=\"0\" y=\"0\" w=\"80\" h=\"5\">Groupe [DIVISION] p.[PAGE]</text>\n"
      "      <text x=\"0\" y=\"5\" w=\"80\" h=\"5\" visible=\"=PAGE = 2\">suite en page 2</text>\n"
      "      <text name=\"Decale\" x=\"=PAGE * 10\" y=\"10\" w=\"40\" h=\"5\">décalé</text>\n"
      "    </header>\n"
      "    <row height=\"10\"><text x=\"0\" y=\"0\" w=\"80\" h=\"5\">[NOM]</text></row>\n"
      "  </group>\n"
      "</data>");
  ClientDataSet ds;
  fill(ds, 17, 1);  // 15 + 170 mm on page 1: the second header (15 mm) does not fit
  Report report = Report::load(writeTemplate(dir, QStringLiteral("Page.rpt.xml"), templateOf(body)));
  report.bindDataset(QStringLiteral("main"), &ds);
  const PreparedReport r = report.prepare();
  // The checks below read page 2, so the test stops here if there is none.
  ASSERT_EQ(r.pageCount(), 2);
  EXPECT_EQ(r.texts(1).front(), QStringLiteral("Groupe A p.1"));
  EXPECT_EQ(r.texts(1).back(), QStringLiteral("A17"));
  // The text shown only when PAGE = 2 appears here. It would come second on page 1 if visible were
  // not read there.
  EXPECT_EQ(r.texts(2), (QStringList{QStringLiteral("Groupe B p.2"), QStringLiteral("suite en page 2"), U("décalé"), QStringLiteral("B1")}));
  // The left margin of 10 mm is 1000, and x = PAGE * 10 mm adds 1000 on page 1 and 2000 on page 2.
  EXPECT_EQ(itemOf(r, 1, QStringLiteral("Decale"))->rect.x(), 1000 + 1000);
  EXPECT_EQ(itemOf(r, 2, QStringLiteral("Decale"))->rect.x(), 1000 + 2000);
}

// The example of the authors' documentation, whose header, rows and footers
// have no name: one CSV line per band instance, in order.
TEST_F(ReportAuthoring, CsvLinesFollowTheBandsEvenUnnamed) {
  // Must exist before the main template is loaded, which includes it. The include names it from
  // the test's root directory, not from Informations/, the folder where the main template is
  // written.
  writeTemplate(dir, QStringLiteral("Communs/EnTete.rpt.xml"),
                QStringLiteral("<report version=\"1\">\n"
                               "  <variable name=\"Title\" type=\"text\"/>\n"
                               "  <pageHeader name=\"PageHeader1\" height=\"10\">\n"
                               "    <text name=\"MemoTitre\" x=\"0\" y=\"0\" w=\"190\" h=\"8\" font=\",12,bold\" align=\"center\">[Title]</text>\n"
                               "  </pageHeader>\n"
                               "  <pageFooter name=\"PageFooter1\" height=\"8\">\n"
                               "    <line x=\"0\" y=\"0\" w=\"190\" h=\"0\"/>\n"
                               "    <text name=\"MemoPage\" x=\"150\" y=\"1\" w=\"40\" h=\"5\" align=\"right\">Page [PAGE]/[TOTALPAGES]</text>\n"
                               "  </pageFooter>\n"
                               "</report>\n"));
  // Not built by templateOf(), because this template has its own page, font, include and fields.
  // SautDePage keeps its default of false, so both divisions stay on one page and the page footer
  // prints 1/1.
  const QString xml = U(
      "<report version=\"1\" title=\"Divisions\" font=\"Liberation Sans,9\">\n"
      "  <include file=\"Communs/EnTete.rpt.xml\"/>\n"
      "  <page paper=\"A4\" orientation=\"portrait\" margins=\"10 10 10 12\"/>\n"
      "  <variable name=\"SautDePage\" type=\"bool\" default=\"false\"/>\n"
      "  <variable name=\"Selections\" type=\"text\"/>\n"
      "  <dataset name=\"main\"><field name=\"DIVISION\"/><field name=\"NOM\"/><field name=\"MONTANT\" type=\"money\"/></dataset>\n"
      "  <title name=\"Titre\" height=\"12\">\n"
      "    <text name=\"MemoSelections\" x=\"0\" y=\"0\" w=\"120\" h=\"5\" stretch=\"true\" frame=\"all\">[Selections]</text>\n"
      "  </title>\n"
      "  <data name=\"MasterData1\" dataset=\"main\">\n"
      "    <header height=\"6\" repeat=\"true\">\n"
      "      <text x=\"0\" y=\"0\" w=\"60\" h=\"6\" font=\",9,bold\">Nom</text>\n"
      "      <text x=\"160\" y=\"0\" w=\"30\" h=\"6\" font=\",9,bold\" align=\"right\">Montant</text>\n"
      "    </header>\n"
      "    <group name=\"GroupHeaderDivision\" by=\"main.DIVISION\" newPage=\"=SautDePage\">\n"
      "      <header height=\"6\"><text x=\"0\" y=\"0\" w=\"190\" h=\"6\" font=\",9,bold\">[main.DIVISION]</text></header>\n"
      "      <row height=\"5\">\n"
      "        <text x=\"0\" y=\"0\" w=\"60\" h=\"5\">[NOM]</text>\n"
      "        <text x=\"160\" y=\"0\" w=\"30\" h=\"5\" align=\"right\" format=\"#,##0.00\">[MONTANT]</text>\n"
      "      </row>\n"
      "      <footer height=\"6\"><text x=\"160\" y=\"0\" w=\"30\" h=\"6\" align=\"right\" format=\"#,##0.00\">[SUM(MONTANT)]</text></footer>\n"
      "    </group>\n"
      "    <footer height=\"6\"><text x=\"100\" y=\"0\" w=\"90\" h=\"6\" align=\"right\">Total : [FORMAT('#,##0.00', SUM(MONTANT))]</text></footer>\n"
      "  </data>\n"
      "  <summary height=\"6\"><text x=\"0\" y=\"0\" w=\"190\" h=\"6\">[COUNT(MasterData1)] élèves</text></summary>\n"
      "</report>\n");
  ClientDataSet ds;
  // DIVISION comes before NOM here, the reverse of makeDataSet(), so the rows are filled below
  // without addRow().
  ds.FieldDefs().Add("DIVISION", FieldType::String, 10);
  ds.FieldDefs().Add("NOM", FieldType::String, 40);
  ds.FieldDefs().Add("MONTANT", FieldType::Money, 2);
  ds.CreateDataSet();
  const struct { const char* division; const char* nom; qint64 cents; } rows[] = {{"3A", "Durand", 1250}, {"3A", "Martin", 550}, {"4B", "Petit", 500}};
  for (const auto& row : rows) {
    ds.Append();
    ds.Fields(0).SetValue(QString::fromUtf8(row.division));
    ds.Fields(1).SetValue(QString::fromUtf8(row.nom));
    // The amount is given in hundredths: 1250 with a scale of 2 is 12.50.
    ds.Fields(2).SetValue(QVariant::fromValue(Money::fromScaled(row.cents, 2)));
    ds.Post();
  }
  Report report = Report::load(writeTemplate(dir, QStringLiteral("Informations/Division.rpt.xml"), xml));
  report.setVariable(QStringLiteral("Title"), QStringLiteral("Divisions"));
  report.setVariable(QStringLiteral("Selections"), QStringLiteral("Toutes les divisions"));
  report.bindDataset(QStringLiteral("main"), &ds);
  const PreparedReport r = report.prepare();
  // Texts of one band instance share a line, separated by ";". Division 3A totals 12.50 + 5.50 =
  // 18.00, 4B totals 5.00 and the whole 23.00. The rule drawn in the page footer and the frame
  // around the selections add no cell, so the last line is just the page number.
  const QStringList expected{QStringLiteral("Divisions"), QStringLiteral("Toutes les divisions"), QStringLiteral("Nom;Montant"),
                             QStringLiteral("3A"),        QStringLiteral("Durand;12,50"),        QStringLiteral("Martin;5,50"),
                             QStringLiteral("18,00"),     QStringLiteral("4B"),                  QStringLiteral("Petit;5,00"),
                             QStringLiteral("5,00"),      QStringLiteral("Total : 23,00"),       U("3 élèves"),
                             QStringLiteral("Page 1/1")};
  EXPECT_EQ(csvLines(r, dir), expected);
  // An archived copy exports the same lines.
  EXPECT_EQ(csvLines(PreparedReport::fromBytes(r.toBytes()), dir), expected);
}

// Check boxes and pictures keep their columns: every row has its titles' cells.
TEST_F(ReportAuthoring, CsvRowsKeepTheColumnsOfCheckBoxesAndPictures) {
  // Saved in the folder the template is written to, where the relative name "logo.png" leads.
  QImage logo(20, 10, QImage::Format_RGB32);
  logo.fill(Qt::darkGreen);
  ASSERT_TRUE(logo.save(dir.filePath(QStringLiteral("logo.png"))));
  // The row mixes texts with a loaded picture, a picture object that is given no image and a check
  // box. The column titles stand at the same x as the objects below them: 0, 40, 60, 80 and 100
  // mm.
  const QString body = QStringLiteral(
      "<data dataset=\"main\">\n"
      "  <header height=\"6\">\n"
      "    <text x=\"0\" y=\"0\" w=\"40\" h=\"6\">Nom</text>\n"
      "    <text x=\"40\" y=\"0\" w=\"20\" h=\"6\">Logo</text>\n"
      "    <text x=\"60\" y=\"0\" w=\"20\" h=\"6\">Photo</text>\n"
      "    <text x=\"80\" y=\"0\" w=\"20\" h=\"6\">Boursier</text>\n"
      "    <text x=\"100\" y=\"0\" w=\"30\" h=\"6\">Montant</text>\n"
      "  </header>\n"
      "  <row height=\"6\">\n"
      "    <text x=\"0\" y=\"0\" w=\"40\" h=\"6\">[NOM]</text>\n"
      "    <image x=\"40\" y=\"0\" w=\"10\" h=\"6\" file=\"logo.png\"/>\n"
      "    <image name=\"Photo\" x=\"60\" y=\"0\" w=\"10\" h=\"6\"/>\n"
      "    <checkbox x=\"80\" y=\"1\" w=\"4\" h=\"4\" checked=\"=MONTANT &gt; 2\"/>\n"
      "    <text x=\"100\" y=\"0\" w=\"30\" h=\"6\" format=\"0.00\">[MONTANT]</text>\n"
      "  </row>\n"
      "</data>");
  ClientDataSet ds;
  fill(ds, 2, 1);
  Report report = Report::load(writeTemplate(dir, QStringLiteral("Colonnes.rpt.xml"), templateOf(body)));
  report.bindDataset(QStringLiteral("main"), &ds);
  const PreparedReport r = report.prepare();
  // The logo and the empty Photo each leave an empty cell, so two separators follow the one after
  // the name. The box is ticked when the amount is above 2: amounts 1 and 2 give 0, and B1's
  // amount 3 gives 1. Without the cells of pictures and boxes, the amount would slide under the
  // title Logo.
  const QStringList expected{QStringLiteral("Nom;Logo;Photo;Boursier;Montant"), QStringLiteral("A1;;;0;1,00"), QStringLiteral("A2;;;0;2,00"),
                             QStringLiteral("B1;;;1;3,00")};
  EXPECT_EQ(csvLines(r, dir), expected);
  // Here the cells come from the stored form of the report, so they must survive toBytes() and
  // fromBytes() as well as the texts do.
  EXPECT_EQ(csvLines(PreparedReport::fromBytes(r.toBytes()), dir), expected);
}

// Counts and totals above the rows they count: the title, group headers.
TEST_F(ReportAuthoring, TotalsPrintedAboveTheirRowsAreTheFinalOnes) {
  // The same functions are used at three levels: in the title for the whole dataset, in the data
  // header, and in the group header for that group alone. None of these values is known when its
  // band is laid out in a single walk, because the rows come later.
  const QString body = U(
      "<title height=\"6\"><text x=\"0\" y=\"0\" w=\"120\" h=\"6\">[COUNT()] élèves, total [FORMAT('0.00', SUM(main.MONTANT))]</text></title>\n"
      "<data name=\"Liste\" dataset=\"main\">\n"
      "  <header height=\"6\"><text x=\"0\" y=\"0\" w=\"120\" h=\"6\">[MAX(NOM)] en dernier</text></header>\n"
      "  <group by=\"DIVISION\">\n"
      "    <header height=\"6\"><text x=\"0\" y=\"0\" w=\"120\" h=\"6\">Division [DIVISION] : [COUNT()] élèves, [FORMAT('0.00', SUM(MONTANT))]</text></header>\n"
      "    <row height=\"6\"><text x=\"0\" y=\"0\" w=\"60\" h=\"6\">[NOM]</text></row>\n"
      "    <footer height=\"6\"><text x=\"0\" y=\"0\" w=\"60\" h=\"6\" format=\"0.00\">[SUM(MONTANT)]</text></footer>\n"
      "  </group>\n"
      "</data>\n"
      "<summary height=\"6\"><text x=\"0\" y=\"0\" w=\"60\" h=\"6\">[COUNT(Liste)]</text></summary>");
  ClientDataSet ds;
  fill(ds, 2, 1);
  Report report = Report::load(writeTemplate(dir, QStringLiteral("Totaux.rpt.xml"), templateOf(body)));
  report.bindDataset(QStringLiteral("main"), &ds);
  int scrolled = 0;
  // Set after fill(), so that only the rows visited by prepare() are counted. The stop at the end
  // of each walk is left out, which makes the count a plain multiple of the number of rows.
  ds.AfterScroll = [&](DataSet& d) {
    if (!d.Eof()) ++scrolled;
  };
  const PreparedReport r = report.prepare();
  // Amounts 1, 2 and 3 give 6,00 for the report. Both divisions show 3,00, A from 1 + 2 and B from
  // its single row of 3, so it is the counts 2 and 1 that tell the groups apart. MAX(NOM) compares
  // texts, and B1 comes after A2.
  EXPECT_EQ(allTexts(r), (QStringList{U("3 élèves, total 6,00"), QStringLiteral("B1 en dernier"), U("Division A : 2 élèves, 3,00"),
                                      QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("3,00"),
                                      U("Division B : 1 élèves, 3,00"), QStringLiteral("B1"), QStringLiteral("3,00"), QStringLiteral("3")}));
  // The data is walked twice: once for the totals, once for the pages.
  EXPECT_EQ(scrolled, 6);

  // A page total in a page header is always zero: refused at load, with its line.
  const QString header = QStringLiteral(
      "<pageHeader height=\"6\">\n"
      "  <text x=\"0\" y=\"0\" w=\"60\" h=\"6\">[SUM(main.MONTANT)]</text>\n"
      "</pageHeader>\n"
      "<data dataset=\"main\"><row height=\"6\"><text x=\"0\" y=\"0\" w=\"60\" h=\"6\">[NOM]</text></row></data>");
  const QString message = MessageErreur([&] { Report::load(writeTemplate(dir, QStringLiteral("EnTetePage.rpt.xml"), templateOf(header))); });
  EXPECT_EQ(message, U("EnTetePage.rpt.xml:6: un agrégat de la page dans un en-tête de page vaut toujours zéro "
                       "(carry=\"true\" y reporte le total des pages précédentes)"));
}

// Pages that break at each spot where a band must not be left alone.
TEST_F(ReportAuthoring, BandsKeptTogetherMoveToTheNextPageTogether) {
  // The five attribute and band texts fill %1 to %5 of the body below. In the third case page 1
  // would take 10 + 5 + 160 + 8 = 183 mm up to the end of A's footer, and the report total of 8 mm
  // would reach 191 of the 190 available. The total pulls the footer with it, and the footer pulls
  // A16, so the chain of two keepWithPrevious moves three bands.
  const struct {
    const char* name;
    QString dataHeader, groupAttrs, headerAttrs, footerAttrs, dataFooter;
    int inA, inB;
    QString lastOfPage1;
    QStringList page2Starts;
  } cases[] = {
      // 5 + 170 + 8 mm of division A, then B's header fits (188 mm) but not its first row.
      {"group header with its first row", {}, {}, QStringLiteral("keepWithNext=\"true\""), {}, {}, 17, 2,
       QStringLiteral("Total A"), {QStringLiteral("Groupe B"), QStringLiteral("B1")}},
      // 5 + 180 mm: the footer of A does not fit; its last row goes with it.
      {"group footer with its last row", {}, {}, {}, QStringLiteral("keepWithPrevious=\"true\""), {}, 18, 1,
       QStringLiteral("A17"), {QStringLiteral("A18"), QStringLiteral("Total A"), QStringLiteral("Groupe B")}},
      // The report total under the repeated column titles, never alone.
      {"report total under repeated titles",
       QStringLiteral("<header height=\"10\" repeat=\"true\"><text x=\"0\" y=\"0\" w=\"60\" h=\"5\">Nom</text></header>"), {}, {},
       QStringLiteral("keepWithPrevious=\"true\""),
       QStringLiteral("<footer height=\"8\" keepWithPrevious=\"true\"><text x=\"0\" y=\"0\" w=\"60\" h=\"5\">Total général</text></footer>"), 16,
       0, QStringLiteral("A15"), {QStringLiteral("Nom"), QStringLiteral("A16"), QStringLiteral("Total A"), U("Total général")}},
      // Division B (93 mm) does not fit under A (133 mm) and fits on a page.
      {"group kept together", {}, QStringLiteral("keepTogether=\"true\""), {}, {}, {}, 12, 8, QStringLiteral("Total A"),
       {QStringLiteral("Groupe B"), QStringLiteral("B1")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString body = QStringLiteral(
                             "<data dataset=\"main\">\n%1\n"
                             "  <group by=\"DIVISION\" %2>\n"
                             "    <header height=\"5\" %3><text x=\"0\" y=\"0\" w=\"60\" h=\"5\">Groupe [DIVISION]</text></header>\n"
                             "    <row height=\"10\"><text x=\"0\" y=\"0\" w=\"60\" h=\"5\">[NOM]</text></row>\n"
                             "    <footer height=\"8\" %4><text x=\"0\" y=\"0\" w=\"60\" h=\"5\">Total [DIVISION]</text></footer>\n"
                             "  </group>\n%5\n"
                             "</data>")
                             .arg(c.dataHeader, c.groupAttrs, c.headerAttrs, c.footerAttrs, c.dataFooter);
    ClientDataSet ds;
    fill(ds, c.inA, c.inB);
    PreparedReport r;
    // Loading and preparing share one lambda, so an error raised by either shows its message under
    // the name of the case.
    ASSERT_EQ(MessageErreur([&] {
                Report report = Report::load(writeTemplate(dir, QStringLiteral("Ensemble.rpt.xml"), templateOf(body)));
                report.bindDataset(QStringLiteral("main"), &ds);
                r = report.prepare();
              }),
              QString());
    ASSERT_EQ(r.pageCount(), 2);
    EXPECT_EQ(r.texts(1).back(), c.lastOfPage1);
    // Only the beginning of page 2 is compared; the rest of it is covered by the counts below.
    EXPECT_EQ(r.texts(2).mid(0, c.page2Starts.size()), c.page2Starts);
    // Nothing lost, nothing printed twice but the repeated titles.
    QStringList all = allTexts(r);
    // The column titles are printed on both pages in the third case, the one text allowed to
    // appear twice.
    all.removeAll(QStringLiteral("Nom"));
    // A set drops duplicates, so the two sizes are equal only if no text was printed twice. On a
    // failure the message lists all the texts in order.
    EXPECT_EQ(all.size(), QSet<QString>(all.begin(), all.end()).size()) << all.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(all.count(QStringLiteral("Total A")), 1);
    // The anchors keep only rows such as A17 and leave out "Groupe A" and "Total A". Together with
    // the check for duplicates, the right number of rows means that none was lost in the move.
    EXPECT_EQ(int(all.filter(QRegularExpression(QStringLiteral("^[AB]\\d+$"))).size()), c.inA + c.inB);
    // Moved bands sit right under what the new page starts with.
    const auto& items = r.pages[1].items;
    // Items come in the order they were laid out, so their tops must not go back up the page. A
    // band moved with its old position, or placed over the repeated titles, would break this.
    // Items of one band may share the same top, hence GE and not GT.
    for (std::size_t i = 1; i < items.size(); ++i) EXPECT_GE(items[i].rect.top(), items[i - 1].rect.top()) << i;
  }
}

// Per-individual sheets: each group on its pages numbered from 1.
TEST_F(ReportAuthoring, PagesAreNumberedPerGroupWithResetPage) {
  // The footer takes 8 mm and leaves 182 mm of body. Division A needs 5 mm for its header and 250
  // mm for its 25 rows: 17 rows fit on its first page and 8 go to the second. B starts on a third
  // page.
  const QString body = QStringLiteral(
      "<pageFooter height=\"8\"><text name=\"MemoPage\" x=\"0\" y=\"0\" w=\"60\" h=\"5\">Page [PAGE]/[TOTALPAGES]</text></pageFooter>\n"
      "<data dataset=\"main\">\n"
      "  <group by=\"DIVISION\" newPage=\"true\" resetPage=\"true\">\n"
      "    <header height=\"5\"><text x=\"0\" y=\"0\" w=\"60\" h=\"5\">[DIVISION] p.[PAGE]</text></header>\n"
      "    <row height=\"10\"><text x=\"0\" y=\"0\" w=\"60\" h=\"5\">[NOM]</text></row>\n"
      "  </group>\n"
      "</data>");
  ClientDataSet ds;
  fill(ds, 25, 3);
  Report report = Report::load(writeTemplate(dir, QStringLiteral("Fiches.rpt.xml"), templateOf(body)));
  report.bindDataset(QStringLiteral("main"), &ds);
  const PreparedReport r = report.prepare();
  // Three pages also means that newPage adds no blank page before the first group.
  ASSERT_EQ(r.pageCount(), 3);
  EXPECT_EQ(itemOf(r, 1, QStringLiteral("MemoPage"))->lines.join(QString()), QStringLiteral("Page 1/2"));
  EXPECT_EQ(itemOf(r, 2, QStringLiteral("MemoPage"))->lines.join(QString()), QStringLiteral("Page 2/2"));
  // Both numbers restart with the group: PAGE is 1 on the third sheet, and TOTALPAGES counts B's
  // single page, not the three of the report.
  EXPECT_EQ(itemOf(r, 3, QStringLiteral("MemoPage"))->lines.join(QString()), QStringLiteral("Page 1/1"));
  EXPECT_EQ(r.texts(3).front(), QStringLiteral("B p.1"));
  EXPECT_EQ(MessageErreur([&] {
              QString noBreak = body;
              noBreak.replace(QStringLiteral("newPage=\"true\" "), QString());
              Report::load(writeTemplate(dir, QStringLiteral("Fiches2.rpt.xml"), templateOf(noBreak)));
            }),
            U("Fiches2.rpt.xml:7: « resetPage » numérote les pages de chaque groupe : il demande « newPage »"));
}

// "À reporter" at the foot of a page, "Report" at the top of the next.
TEST_F(ReportAuthoring, CarriedTotalsContinueFromPageToPage) {
  // The same SUM() stands in three bands and differs only by the band it is in: the total before
  // the page in a carrying header, the total up to the end of the page in a carrying footer, and
  // the page's own total in a plain footer. The bands take 6 + 6 + 6 mm of the 190 mm.
  const QString body = U(
      "<pageHeader height=\"6\" carry=\"true\"><text name=\"MemoReport\" x=\"0\" y=\"0\" w=\"60\" h=\"5\" format=\"0.00\">Report : [SUM(main.MONTANT)]</text></pageHeader>\n"
      "<pageFooter height=\"6\" carry=\"true\"><text name=\"MemoAReporter\" x=\"0\" y=\"0\" w=\"60\" h=\"5\" format=\"0.00\">À reporter : [SUM(main.MONTANT)]</text></pageFooter>\n"
      "<pageFooter height=\"6\"><text name=\"MemoPage\" x=\"0\" y=\"0\" w=\"60\" h=\"5\" format=\"0.00\">Page : [SUM(main.MONTANT)]</text></pageFooter>\n"
      "<data dataset=\"main\"><row height=\"10\"><text x=\"0\" y=\"0\" w=\"60\" h=\"5\">[NOM]</text></row></data>");
  ClientDataSet ds;
  fill(ds, 20);  // 172 mm of body: 17 rows on page 1 (1 + … + 17 = 153), 3 on page 2 (57)
  Report report = Report::load(writeTemplate(dir, QStringLiteral("Report.rpt.xml"), templateOf(body)));
  report.bindDataset(QStringLiteral("main"), &ds);
  const PreparedReport r = report.prepare();
  ASSERT_EQ(r.pageCount(), 2);
  // An object that is not on the page gives an empty text, so the comparison fails with a message
  // instead of reading through a null pointer.
  auto text = [&](int page, const char* object) {
    const PreparedItem* it = itemOf(r, page, QLatin1String(object));
    return it ? it->lines.join(QString()) : QString();
  };
  // Nothing comes before the first page, yet the carrying header still prints there, with zero.
  EXPECT_EQ(text(1, "MemoReport"), QStringLiteral("Report : 0,00"));
  EXPECT_EQ(text(1, "MemoAReporter"), U("À reporter : 153,00"));
  EXPECT_EQ(text(1, "MemoPage"), QStringLiteral("Page : 153,00"));
  EXPECT_EQ(text(2, "MemoReport"), QStringLiteral("Report : 153,00"));
  // Page 2 holds rows 18, 19 and 20, worth 57, and 153 + 57 = 210.
  EXPECT_EQ(text(2, "MemoAReporter"), U("À reporter : 210,00"));
  EXPECT_EQ(text(2, "MemoPage"), QStringLiteral("Page : 57,00"));
}

// A page total counts the rows printed on its page: rows that a band kept
// with them (a group footer kept with its last row, a group kept together)
// takes to the next page count there, in the page total and in the totals
// carried from page to page, whatever the row counts around the break.
TEST_F(ReportAuthoring, PageTotalsCountTheRowsPrintedOnTheirPage) {
  struct Cas {
    const char* name;
    QString groupAttrs, footerAttrs;
    int inA, inB;
  };
  // The first range of row counts passes over the break at 172 mm. With 16 rows, A takes 5 + 160 =
  // 165 mm and its footer would reach 173, so the footer moves and takes A16 along: page 1 must
  // then total 120, for A1 to A15, and not 136. With 17 rows the last row does not fit by itself.
  QList<Cas> cases;
  // 172 mm of body: a group of n rows takes 5 + 10 n + 8 mm.
  for (int n = 14; n <= 18; ++n) cases.append({"footer kept with its last row", {}, QStringLiteral("keepWithPrevious=\"true\""), n, 3});
  // A takes 5 + 80 + 8 = 93 mm and leaves 79. B needs 83 mm with 7 rows and 113 with 10, so in
  // each of these cases it does not fit under A but does fit on a page, and it moves whole.
  for (int n = 7; n <= 10; ++n) cases.append({"group kept together", QStringLiteral("keepTogether=\"true\""), {}, 8, n});
  // The same break without any keeping, for comparison: with 16 rows the footer goes to page 2
  // alone, A16 stays and page 1 totals 136.
  for (int n = 14; n <= 17; ++n) cases.append({"nothing kept", {}, {}, n, 3});
  for (const Cas& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1, %2 + %3 rows").arg(QLatin1String(c.name)).arg(c.inA).arg(c.inB).toStdString());
    const QString body = U(
        "<pageHeader height=\"6\" carry=\"true\"><text name=\"MemoReport\" x=\"0\" y=\"0\" w=\"60\" h=\"5\" format=\"0.00\">Report : [SUM(main.MONTANT)]</text></pageHeader>\n"
        "<pageFooter height=\"6\" carry=\"true\"><text name=\"MemoAReporter\" x=\"0\" y=\"0\" w=\"60\" h=\"5\" format=\"0.00\">À reporter : [SUM(main.MONTANT)]</text></pageFooter>\n"
        "<pageFooter height=\"6\"><text name=\"MemoPage\" x=\"0\" y=\"0\" w=\"60\" h=\"5\" format=\"0.00\">Total page : [SUM(main.MONTANT)]</text></pageFooter>\n"
        "<data dataset=\"main\">\n"
        "  <group by=\"DIVISION\" %1>\n"
        "    <header height=\"5\"><text x=\"0\" y=\"0\" w=\"60\" h=\"5\">Groupe [DIVISION]</text></header>\n"
        "    <row height=\"10\"><text x=\"0\" y=\"0\" w=\"60\" h=\"5\">[NOM]</text></row>\n"
        "    <footer height=\"8\" %2><text x=\"0\" y=\"0\" w=\"60\" h=\"5\">Total [DIVISION]</text></footer>\n"
        "  </group>\n"
        "</data>")
                             .arg(c.groupAttrs, c.footerAttrs);
    ClientDataSet ds;
    fill(ds, c.inA, c.inB);
    PreparedReport r;
    ASSERT_EQ(MessageErreur([&] {
                Report report = Report::load(writeTemplate(dir, QStringLiteral("Totaux.rpt.xml"), templateOf(body)));
                report.bindDataset(QStringLiteral("main"), &ds);
                r = report.prepare();
              }),
              QString());
    ASSERT_GE(r.pageCount(), 2);
    auto text = [&](int page, const char* object) {
      const PreparedItem* it = itemOf(r, page, QLatin1String(object));
      return it ? it->lines.join(QString()) : QString();
    };
    // Picks out the rows among the page's texts and captures the division and the number. "Groupe
    // A", "Total A" and the totals themselves do not match.
    const QRegularExpression row(QStringLiteral("^([AB])(\\d+)$"));
    // The expected totals are worked out from the rows really found on each page, not written down
    // for each case. The test therefore holds wherever the break falls, and checks only that
    // totals and rows agree.
    int before = 0, rows = 0;
    for (int p = 1; p <= r.pageCount(); ++p) {
      int onPage = 0;
      for (const QString& t : r.texts(p))
        if (const auto m = row.match(t); m.hasMatch()) {
          // The amount is rebuilt from the row's name. A's rows are worth their number, while B's
          // go on from A's last one: with 16 rows in A, B2 is worth 18.
          onPage += m.captured(2).toInt() + (m.captured(1) == QStringLiteral("B") ? c.inA : 0);
          ++rows;
        }
      // before does not yet include this page, which is what a carrying header must show.
      EXPECT_EQ(text(p, "MemoReport").toStdString(), QStringLiteral("Report : %1,00").arg(before).toStdString()) << "page " << p;
      EXPECT_EQ(text(p, "MemoPage").toStdString(), QStringLiteral("Total page : %1,00").arg(onPage).toStdString()) << "page " << p;
      // The page is added between the two checks on purpose: the carrying footer prints the total
      // with this page included, and the next page's header must show the same amount.
      before += onPage;
      EXPECT_EQ(text(p, "MemoAReporter").toStdString(), U("À reporter : %1,00").arg(before).toStdString()) << "page " << p;
    }
    EXPECT_EQ(rows, c.inA + c.inB);
    // Over all pages the amounts must add up to those of fill(): 16 + 3 rows give 19 * 20 / 2 =
    // 190. With the count of rows just above, this shows that no row was skipped or read twice.
    EXPECT_EQ(before, (c.inA + c.inB) * (c.inA + c.inB + 1) / 2);
  }
}

// keepAspect, wrap and stretch read a variable the report form sets.
TEST_F(ReportAuthoring, KeepAspectWrapAndStretchFollowTheirExpressions) {
  // The box of the picture is four times as wide as it is high, and the text is too long for its
  // 20 mm, so each of the three attributes changes the result visibly. Plier drives both wrap and
  // stretch.
  const QString body = QStringLiteral(
      "<title height=\"20\">\n"
      "  <image name=\"Photo\" x=\"0\" y=\"0\" w=\"40\" h=\"10\" keepAspect=\"=keepaspect\"/>\n"
      "  <text name=\"Memo\" x=\"50\" y=\"0\" w=\"20\" h=\"5\" wrap=\"=Plier\" stretch=\"=Plier\">un deux trois quatre cinq six sept</text>\n"
      "</title>");
  const QString declarations = QStringLiteral("<variable name=\"keepaspect\" type=\"bool\"/><variable name=\"Plier\" type=\"bool\"/>");
  Report report = Report::load(writeTemplate(dir, QStringLiteral("Photo.rpt.xml"), templateOf(body, declarations)));
  QImage square(100, 100, QImage::Format_RGB32);
  square.fill(Qt::blue);
  // Set once, before the loop: a picture given by code belongs to the report and serves both
  // preparations.
  report.findObject(QStringLiteral("Photo"))->setPicture(square);
  // True comes first on purpose: the second run uses the same report, so a box that grew or a text
  // that was folded in the first would show in the second.
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on);
    report.setVariable(QStringLiteral("keepaspect"), on);
    report.setVariable(QStringLiteral("Plier"), on);
    const PreparedReport r = report.prepare();
    const PreparedItem* photo = itemOf(r, 1, QStringLiteral("Photo"), PreparedItem::Kind::Image);
    ASSERT_NE(photo, nullptr);
    // The picture is square and the box 40 x 10 mm. Keeping its shape limits it to the height, 10
    // x 10 mm; otherwise it is stretched over the whole box.
    EXPECT_EQ(photo->rect.size(), on ? QSize(1000, 1000) : QSize(4000, 1000));
    const PreparedItem* memo = itemOf(r, 1, QStringLiteral("Memo"));
    ASSERT_NE(memo, nullptr);
    if (on) {
      // How many lines there are depends on the font installed, so only a lower bound is checked.
      // The height is then compared with the lines actually made.
      EXPECT_GT(memo->lines.size(), 2);
      EXPECT_EQ(memo->rect.height(), memo->lines.size() * memo->lineHeight);
    } else {
      EXPECT_EQ(memo->lines, QStringList{QStringLiteral("un deux trois quatre cinq six sept")});
      // The height declared in the template, 5 mm: nothing grows without stretch, although the
      // single line is wider than the box.
      EXPECT_EQ(memo->rect.height(), 500);
    }
  }
}

// A page footer grows into the bottom margin as its text needs, and says
// so clearly when the text would go past the paper.
TEST_F(ReportAuthoring, APageFooterGrowsIntoTheBottomMargin) {
  // MemoPage is placed at y = 6, just under the 5 mm declared for MemoSignature. Once the
  // signature has grown, the page number has to move down with it or the two would overlap.
  const QString body = QStringLiteral(
      "<pageFooter name=\"PiedDePage\" height=\"12\">\n"
      "  <text name=\"MemoSignature\" x=\"0\" y=\"1\" w=\"128\" h=\"5\" stretch=\"true\"></text>\n"
      "  <text name=\"MemoPage\" x=\"100\" y=\"6\" w=\"28\" h=\"5\" align=\"right\">Page [PAGE]</text>\n"
      "</pageFooter>\n"
      "<data dataset=\"main\"><row height=\"10\"><text x=\"0\" y=\"0\" w=\"60\" h=\"5\">[NOM]</text></row></data>");
  ClientDataSet ds;
  // The body runs from 10 mm to 178 mm, where the footer starts, so 16 rows fit on page 1 and 14
  // go to page 2. The footer is thus checked on a full page and on one partly filled.
  fill(ds, 30);
  Report report = Report::load(writeTemplate(dir, QStringLiteral("Pied.rpt.xml"), templateOf(body, {}, QStringLiteral("10 10 10 20"))));
  report.bindDataset(QStringLiteral("main"), &ds);
  report.findObject(QStringLiteral("MemoSignature"))->appendText(U("Le chef d'établissement : M. Dupont"));
  report.findObject(QStringLiteral("MemoSignature"))->appendText(U("L'agent comptable : Mme Martin"));
  report.findObject(QStringLiteral("MemoSignature"))->appendText(U("Le gestionnaire : M. Durand"));
  const PreparedReport r = report.prepare();
  ASSERT_GE(r.pageCount(), 2);
  for (int p = 1; p <= r.pageCount(); ++p) {
    const PreparedItem* memo = itemOf(r, p, QStringLiteral("MemoSignature"));
    const PreparedItem* page = itemOf(r, p, QStringLiteral("MemoPage"));
    ASSERT_TRUE(memo && page);
    EXPECT_EQ(memo->lines.size(), 3);
    // Sheet height less the bottom margin of 20 mm and the footer's declared 12 mm, plus the
    // text's own y of 1 mm: 17900. The footer keeps this start however much its text grows, so the
    // extra height goes downwards.
    EXPECT_EQ(memo->rect.top(), 21000 - 2000 - 1200 + 100);
    // QRect::bottom() is top + height - 1, so an item placed exactly under the signature passes.
    EXPECT_GE(page->rect.top(), memo->rect.bottom());
    // The end of the item is computed as top + height, not with bottom(), which would be one unit
    // short. The footer may use the margin but not go past the sheet's 210 mm.
    EXPECT_LE(page->rect.top() + page->rect.height(), 21000);
    // The rows keep above the footer's own height.
    for (const PreparedItem& it : r.pages[std::size_t(p - 1)].items)
      if (it.bandKind == BandKind::Row) EXPECT_LE(it.rect.top() + 1000, 21000 - 2000 - 1200);
  }
  // The lines add to the three given before, since changes made by code stay in the report from
  // one preparation to the next. Fifteen lines of 9 point text need more than 45 mm, and only 31
  // mm are left between the top of the text and the edge of the sheet.
  for (int i = 0; i < 12; ++i) report.findObject(QStringLiteral("MemoSignature"))->appendText(QStringLiteral("Ligne %1").arg(i));
  const QString message = MessageErreur([&] { report.prepare(); });
  // Only the beginning is compared, because the overflow stated after it depends on the font's
  // line height. The message must name both the template and the band, so that an author finds the
  // footer concerned.
  EXPECT_TRUE(message.startsWith(U("État Pied.rpt.xml, bande PiedDePage : le pied de page dépasse le bas de la feuille de "))) << message.toStdString();
}

}  // namespace
