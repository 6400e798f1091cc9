// reporttool as its users run it: a process, its output and its exit code.
#include "platform/report/prepared_report.h"
#include "platform/report/report.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Both paths are compiled in as string literals: the build must define VARNOKE_REPORTTOOL as the
// executable to run and VARNOKE_SOURCE_DIR as the source root. The tests therefore do not depend
// on the current folder.
const QString kTool = QStringLiteral(VARNOKE_REPORTTOOL);
const QString kSamples = QStringLiteral(VARNOKE_SOURCE_DIR) + QStringLiteral("/platform/report/samples");

struct ToolRun {
  // -1 stands for a run that did not exit normally, so a crash can match neither the 0 nor the 1
  // that the tests expect.
  int code = -1;
  QString output;
};

// Runs the tool and blocks until it ends, for at most 120000 ms, two minutes. A tool that cannot
// start or overruns makes waitForFinished return false. That is recorded with EXPECT rather than
// ASSERT, because ASSERT cannot be used in a function that returns a value; the caller goes on
// with whatever was read.
ToolRun reporttool(const QStringList& args) {
  QProcess p;
  // Standard output and standard error end up in one string, so a test finds a message whichever
  // stream carried it.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(kTool, args);
  EXPECT_TRUE(p.waitForFinished(120000)) << args.join(QLatin1Char(' ')).toStdString();
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// Creates the missing parent folders and replaces any earlier content. The file is closed when f
// goes out of scope, so the text is on disk before the next tool run. A failed ASSERT leaves only
// this helper: the calling test continues.
void writeFile(const QString& path, const QString& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(text.toUtf8());
}

// A file that cannot be opened records a failure and gives an empty string, so a comparison in the
// caller may fail as well.
QString readFile(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return QString::fromUtf8(f.readAll());
}

// The unknown attribute couleur sits on the third line of this text, and the check tests look for
// ":3:". A line added above it changes the number they must expect.
const QString kBroken = QStringLiteral(
    "<report version=\"1\" title=\"Cassé\">\n"
    "  <dataset name=\"main\"><field name=\"NOM\"/></dataset>\n"
    "  <title height=\"10\" couleur=\"rouge\"/>\n"
    "</report>\n");

// Googletest builds a new fixture for each test, so every test has its own temporary folder.
// QTemporaryDir deletes it with its content when the fixture is destroyed.
class ReportTool : public ::testing::Test {
protected:
  // A fatal failure here keeps the test body from running with paths into a folder that does not
  // exist.
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  // Only builds the name: writeFile, QDir::mkpath or the tool itself must create what it points
  // to.
  QString path(const QString& name) const { return dir.filePath(name); }
  QTemporaryDir dir;
};

TEST_F(ReportTool, CheckPassesTheSamplesAndNamesTheLineOfABrokenTemplate) {
  const ToolRun samples = reporttool({QStringLiteral("check"), kSamples});
  EXPECT_EQ(samples.code, 0) << samples.output.toStdString();

  writeFile(path(QStringLiteral("Casse.rpt.xml")), kBroken);
  // A single file is given this time, where the run above was given a folder; check takes both.
  // The message must start with the path as it was passed.
  const ToolRun broken = reporttool({QStringLiteral("check"), path(QStringLiteral("Casse.rpt.xml"))});
  EXPECT_EQ(broken.code, 1);
  EXPECT_TRUE(broken.output.contains(path(QStringLiteral("Casse.rpt.xml")) + U(":3: attribut inconnu « couleur »"))) << broken.output.toStdString();

  // One broken template among good ones, two folders down, fails the tree.
  const QDir tree(path(QStringLiteral("arbre")));
  // The tree must pass before the broken template is added, so that the later exit code 1 can only
  // come from that file.
  writeFile(tree.filePath(QStringLiteral("Communs/EnTete.rpt.xml")), readFile(kSamples + QStringLiteral("/Communs/EnTete.rpt.xml")));
  writeFile(tree.filePath(QStringLiteral("Listes/Liste.rpt.xml")), readFile(kSamples + QStringLiteral("/grouped_list.rpt.xml")));
  EXPECT_EQ(reporttool({QStringLiteral("check"), tree.path()}).code, 0);
  writeFile(tree.filePath(QStringLiteral("Listes/Divers/Casse.rpt.xml")), kBroken);
  const ToolRun failing = reporttool({QStringLiteral("check"), tree.path()});
  EXPECT_EQ(failing.code, 1);
  EXPECT_TRUE(failing.output.contains(QStringLiteral("Divers/Casse.rpt.xml:3:"))) << failing.output.toStdString();
  // A build folder inside the tree holds copies: it is not read.
  writeFile(tree.filePath(QStringLiteral("build-x/CMakeCache.txt")), QString());
  // This copy is as broken as the other one. Once the one under Listes/Divers is removed below, it
  // is the only bad template left, so exit code 0 proves that build-x was skipped.
  writeFile(tree.filePath(QStringLiteral("build-x/Casse.rpt.xml")), kBroken);
  QFile::remove(tree.filePath(QStringLiteral("Listes/Divers/Casse.rpt.xml")));
  EXPECT_EQ(reporttool({QStringLiteral("check"), tree.path()}).code, 0);
}

// One run writes every kind of output, and the checks compare the outputs with each other as well
// as with the stored text. The reopened .rpp serves as the reference for the number of pictures
// and for the dump.
TEST_F(ReportTool, RenderGivesTheExpectedTextPicturesAPreparedFileAndTheItems) {
  const QString tpl = kSamples + QStringLiteral("/grouped_list.rpt.xml");
  const QString fixture = kSamples + QStringLiteral("/grouped_list.fixture.json");
  const ToolRun run = reporttool({QStringLiteral("render"), tpl, QStringLiteral("--data"), fixture, QStringLiteral("--pdf"), path(QStringLiteral("l.pdf")),
                              QStringLiteral("--png"), path(QStringLiteral("pages")), QStringLiteral("--rpp"), path(QStringLiteral("l.rpp")),
                              QStringLiteral("--csv"), path(QStringLiteral("l.csv")), QStringLiteral("--dump")});
  // Fatal, since everything below reads files that only a successful run leaves behind.
  ASSERT_EQ(run.code, 0) << run.output.toStdString();
  EXPECT_EQ(PdfText(path(QStringLiteral("l.pdf"))), readFile(kSamples + QStringLiteral("/grouped_list.expected.txt")));
  const PreparedReport reopened = PreparedReport::loadFromFile(path(QStringLiteral("l.rpp")));
  // With a single page, the picture count below could not tell one picture per page from one
  // picture per report.
  ASSERT_GE(reopened.pageCount(), 2);
  EXPECT_EQ(QDir(path(QStringLiteral("pages"))).entryList({QStringLiteral("*.png")}, QDir::Files).size(), reopened.pageCount());
  // The dump of the reloaded file must occur word for word in what the tool printed, so saving and
  // loading may not lose anything that dump() shows.
  EXPECT_TRUE(run.output.contains(reopened.dump())) << run.output.toStdString();
  EXPECT_TRUE(readFile(path(QStringLiteral("l.csv"))).contains(QStringLiteral("Durand")));
}

// AGE is in the fixture but not in the template. The run must fail, name the field and leave no
// PDF, rather than print a report that silently lacks the value.
TEST_F(ReportTool, RenderRefusesAFixtureFieldTheTemplateDoesNotDeclare) {
  writeFile(path(QStringLiteral("f.json")),
            QStringLiteral("{\"datasets\": {\"main\": [{\"NOM\": \"Durand\", \"DIVISION\": \"6e A\", \"AGE\": \"12\"}]}}"));
  const ToolRun run = reporttool({QStringLiteral("render"), kSamples + QStringLiteral("/grouped_list.rpt.xml"), QStringLiteral("--data"), path(QStringLiteral("f.json")),
                              QStringLiteral("--pdf"), path(QStringLiteral("x.pdf"))});
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(run.output.contains(U("champ « AGE »"))) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains(U("non déclaré"))) << run.output.toStdString();
  EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("x.pdf"))));
  // An amount written as a JSON number would have passed through a double.
  writeFile(path(QStringLiteral("g.json")), QStringLiteral("{\"datasets\": {\"main\": [{\"MONTANT\": 12.5}]}}"));
  // No output option is needed for this refusal: reading the fixture is enough to give exit code
  // 1. Elsewhere in these tests amounts are quoted, as in "12.50".
  EXPECT_EQ(reporttool({QStringLiteral("render"), kSamples + QStringLiteral("/grouped_list.rpt.xml"), QStringLiteral("--data"), path(QStringLiteral("g.json"))}).code, 1);
}

// Template, fixture and expected text share the stem grouped_list and lie side by side. Working on
// copies lets the test spoil the expected text without touching the samples.
TEST_F(ReportTool, TestComparesEachRenderedTemplateWithItsExpectedText) {
  const QDir tree(path(QStringLiteral("arbre")));
  for (const char* file : {"/grouped_list.rpt.xml", "/grouped_list.fixture.json", "/grouped_list.expected.txt"})
    writeFile(tree.path() + QLatin1String(file), readFile(kSamples + QLatin1String(file)));
  const ToolRun passing = reporttool({QStringLiteral("test"), tree.path()});
  EXPECT_EQ(passing.code, 0) << passing.output.toStdString();
  // Only the expected text changes, so the failing run must report Dupont from that file and
  // Durand from the page just rendered.
  writeFile(tree.filePath(QStringLiteral("grouped_list.expected.txt")),
            readFile(kSamples + QStringLiteral("/grouped_list.expected.txt")).replace(QStringLiteral("Durand"), QStringLiteral("Dupont")));
  const ToolRun failing = reporttool({QStringLiteral("test"), tree.path()});
  EXPECT_EQ(failing.code, 1);
  EXPECT_TRUE(failing.output.contains(QStringLiteral("Dupont"))) << failing.output.toStdString();
  EXPECT_TRUE(failing.output.contains(QStringLiteral("Durand"))) << failing.output.toStdString();
}

// Takes a generated template through the whole chain: scaffold, check, render. The columns add up
// to 18 + 45 + 20 + 25 = 108 mm, below the 190 mm of a portrait page, hence the orientation
// expected below.
TEST_F(ReportTool, AScaffoldedListWithAGroupAndATotalChecksAndRenders) {
  const QString tpl = path(QStringLiteral("Liste.rpt.xml"));
  const ToolRun made = reporttool({QStringLiteral("scaffold"), QStringLiteral("--title"), QStringLiteral("Montants par division"), QStringLiteral("--dataset"),
                               QStringLiteral("main"), QStringLiteral("--columns"),
                               QStringLiteral("BADGE:Badge:18,NOM:Nom:45,DIVISION:Division:20,MONTANT:Montant:25:money"), QStringLiteral("--group"),
                               QStringLiteral("DIVISION"), QStringLiteral("--totals"), QStringLiteral("MONTANT"), QStringLiteral("--out"), tpl});
  ASSERT_EQ(made.code, 0) << made.output.toStdString();
  const ToolRun checked = reporttool({QStringLiteral("check"), tpl});
  ASSERT_EQ(checked.code, 0) << checked.output.toStdString() << readFile(tpl).toStdString();
  EXPECT_TRUE(readFile(tpl).contains(QStringLiteral("orientation=\"portrait\"")));
  // Two rows in 6A and one in 5B, with rows of the same division next to each other. The sums are
  // 12.50 + 1000.25 = 1012.75 for 6A, 3.00 for 5B and 1015.75 for the report.
  writeFile(path(QStringLiteral("f.json")), QStringLiteral(
      "{\"datasets\": {\"main\": [{\"BADGE\": \"101\", \"NOM\": \"Durand\", \"DIVISION\": \"6A\", \"MONTANT\": \"12.50\"},"
      "{\"BADGE\": \"102\", \"NOM\": \"Martin\", \"DIVISION\": \"6A\", \"MONTANT\": \"1000.25\"},"
      "{\"BADGE\": \"103\", \"NOM\": \"Petit\", \"DIVISION\": \"5B\", \"MONTANT\": \"3\"}]}}"));
  const ToolRun rendered = reporttool({QStringLiteral("render"), tpl, QStringLiteral("--data"), path(QStringLiteral("f.json")), QStringLiteral("--pdf"), path(QStringLiteral("l.pdf"))});
  ASSERT_EQ(rendered.code, 0) << rendered.output.toStdString();
  const QString text = PdfText(path(QStringLiteral("l.pdf")));
  // The thousands separator may come out of the PDF as a narrow or an ordinary no-break space.
  // Both are turned into plain spaces before the search, so "1 012,75" matches either way.
  for (const QString& expected : {QStringLiteral("Badge"), QStringLiteral("Montant"), QStringLiteral("Division : 6A"), QStringLiteral("Division : 5B"),
                                  QStringLiteral("Total 6A"), QStringLiteral("1 012,75"), QStringLiteral("Total 5B"), QStringLiteral("3,00"),
                                  U("Total général"), QStringLiteral("1 015,75"), QStringLiteral("Montants par division")})
    EXPECT_TRUE(QString(text).replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0xA0), QLatin1Char(' ')).contains(expected))
        << expected.toStdString() << "\n" << text.toStdString();
}

TEST_F(ReportTool, ElevenWideColumnsComeOutLandscape) {
  QStringList columns;
  // Both %1 markers take the same number, giving "C1:Colonne 1:22" and so on. Eleven times 22 mm
  // is 242 mm, too wide for portrait's 190 but within landscape's 277.
  for (int i = 1; i <= 11; ++i) columns << QStringLiteral("C%1:Colonne %1:22").arg(i);
  const QString tpl = path(QStringLiteral("Large.rpt.xml"));
  ASSERT_EQ(reporttool({QStringLiteral("scaffold"), QStringLiteral("--title"), QStringLiteral("Large"), QStringLiteral("--dataset"), QStringLiteral("main"),
                        QStringLiteral("--columns"), columns.join(QLatin1Char(',')), QStringLiteral("--out"), tpl}).code, 0);
  EXPECT_TRUE(readFile(tpl).contains(QStringLiteral("orientation=\"landscape\"")));
  EXPECT_EQ(reporttool({QStringLiteral("check"), tpl}).code, 0);
}

TEST_F(ReportTool, TheSharedHeaderChecksAndNamesWhatReportFormsFillIn) {
  const QString tpl = path(QStringLiteral("EnTete.rpt.xml"));
  ASSERT_EQ(reporttool({QStringLiteral("scaffold"), QStringLiteral("--shared-header"), QStringLiteral("--out"), tpl}).code, 0);
  EXPECT_EQ(reporttool({QStringLiteral("check"), tpl}).code, 0);
  const QString xml = readFile(tpl);
  // The names are searched as literal XML, quotes included, so renaming one of these objects in
  // the shared header fails here.
  for (const char* name : {"name=\"PageFooter1\"", "name=\"MemoSignature\"", "Page [PAGE]/[TOTALPAGES]", "name=\"Title\"",
                           "name=\"Selections\"", "name=\"Tri\"", "name=\"header\""})
    EXPECT_TRUE(xml.contains(QLatin1String(name))) << name;
  // The sample is what the tool writes.
  EXPECT_EQ(xml, readFile(kSamples + QStringLiteral("/Communs/EnTete.rpt.xml")));
  // The signatures line report forms add prints once, whole, across the
  // page; the page number moves down under it.
  Report header = Report::load(tpl);
  // Long enough to need more than one line across the page. The square brackets matter too:
  // template text uses them for expressions, and here they must print as they are.
  const QString signatures = U("Le chef d'établissement : M. Jean-Baptiste Dupont-Laurencin [proviseur]   -    "
                               "L'agent comptable : Mme Marie-Hélène de La Tour d'Auvergne-Lauraguais, "
                               "gestionnaire du groupement comptable des collèges du bassin");
  // This changes the loaded report in memory only. The file at tpl keeps its empty MemoSignature
  // and is copied as it stands further down.
  header.findObject(QStringLiteral("MemoSignature"))->appendText(signatures);
  EXPECT_EQ(header.findObject(QStringLiteral("MemoSignature1")), nullptr);
  const PreparedReport page = header.prepare();
  QStringList printed;
  const PreparedItem* memo = nullptr;
  const PreparedItem* number = nullptr;
  // memo and number point into the items of page, so page must outlive them. printed collects the
  // text items that contain the name, whatever their object, which would reveal a second copy or a
  // split line.
  for (const PreparedItem& it : page.pages[0].items) {
    if (it.kind != PreparedItem::Kind::Text) continue;
    if (it.object == QLatin1String("MemoSignature")) memo = &it;
    if (it.object == QLatin1String("MemoPage")) number = &it;
    if (it.lines.join(QLatin1Char(' ')).contains(QStringLiteral("Dupont"))) printed << it.lines.join(QLatin1Char(' '));
  }
  ASSERT_TRUE(memo && number);
  ASSERT_EQ(printed.size(), 1);
  // Wrapping replaces spaces by line ends, and joining the lines puts single ones back. Spaces are
  // therefore left out on both sides, while every other character has to match.
  EXPECT_EQ(QString(printed.front()).remove(QLatin1Char(' ')), QString(signatures).remove(QLatin1Char(' ')));
  EXPECT_GE(memo->lines.size(), 2);
  // The template gives the memo w="190" in millimetres; prepared items count in hundredths of a
  // millimetre, hence 19000.
  EXPECT_EQ(memo->rect.width(), 19000);
  // Unstretched, the memo ends at 1 + 5 = 6 mm, just where the page number starts. With two lines
  // or more it holds only if the number was pushed down.
  EXPECT_GE(number->rect.top(), memo->rect.top() + memo->rect.height());
  // A list including it passes too.
  const QString list = path(QStringLiteral("Listes/Liste.rpt.xml"));
  // QFile::copy does not create folders, so this one must exist first. The header goes beside the
  // list, where the relative path given to --include leads.
  QDir().mkpath(path(QStringLiteral("Listes/Communs")));
  QFile::copy(tpl, path(QStringLiteral("Listes/Communs/EnTete.rpt.xml")));
  ASSERT_EQ(reporttool({QStringLiteral("scaffold"), QStringLiteral("--title"), QStringLiteral("Liste"), QStringLiteral("--columns"),
                        QStringLiteral("NOM:Nom:45,JOUR:Jour:20:date"), QStringLiteral("--include"), QStringLiteral("Communs/EnTete.rpt.xml"),
                        QStringLiteral("--out"), list}).code, 0);
  const ToolRun checked = reporttool({QStringLiteral("check"), list});
  EXPECT_EQ(checked.code, 0) << checked.output.toStdString();
}

TEST_F(ReportTool, TheLabelSampleFillsThirtySixLabelsBeforeTheSecondPage) {
  const ToolRun run = reporttool({QStringLiteral("render"), kSamples + QStringLiteral("/labels.rpt.xml"), QStringLiteral("--data"),
                              kSamples + QStringLiteral("/labels.fixture.json"), QStringLiteral("--rpp"), path(QStringLiteral("e.rpp"))});
  ASSERT_EQ(run.code, 0) << run.output.toStdString();
  const PreparedReport r = PreparedReport::loadFromFile(path(QStringLiteral("e.rpp")));
  ASSERT_EQ(r.pageCount(), 2);
  // Picks the label texts of one page by object name and joins the lines of each with a bar, so
  // that one string shows where the lines break.
  auto labels = [&](int page) {
    QStringList out;
    for (const PreparedItem& it : r.pages[page].items)
      if (it.object == QLatin1String("MemoEtiquette")) out << it.lines.join(QLatin1Char('|'));
    return out;
  };
  EXPECT_EQ(labels(0).size(), 36);
  // The fixture's last label stands alone on the second page: 36 + 1 = 37. Comparing the whole
  // list also rules out an empty or repeated label after it.
  EXPECT_EQ(labels(1), QStringList{U("Élève 37|Badge 10037")});
}

}  // namespace
