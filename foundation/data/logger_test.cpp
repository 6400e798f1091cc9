/*
 * Exercises the text log, its process-wide entry points, the deferred messages, the file helpers,
 * the rotating trace file and the component list. The log tests share a fixture that gives each
 * log a temporary folder and a clock the test moves by hand, so stamps and delays can be compared
 * exactly. Most then read the file back, or look at the lines still waiting in memory. Tests that
 * register a global log must leave none behind, because that state is shared by the whole process.
 */
#include "foundation/data/journal_differe.h"
#include "foundation/data/logger.h"
#include "foundation/data/qx_list_components.h"
#include "foundation/data/qx_text_file.h"
#include "foundation/data/zyl_tools.h"
#include "platform/base/errors.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Splitting at CRLF leaves an empty last element when the file ends with a line break:
// "a\r\nb\r\n" gives "a", "b", "". An unreadable file gives an empty list.
QStringList fileLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll()).split(U("\r\n"));
}

const DateTime At = DateTime::fromDateTime(2024, 3, 5, 14, 7, 9, 120);

class foundation_settings_Logger : public ::testing::Test {
protected:
  // The log asks for the time through this lambda, so assigning clock changes the stamp of the
  // next line. The lambda holds the fixture's address: a log must not outlive its test.
  std::unique_ptr<TLogger> make(const QString& name, int level = 6) {
    auto log = std::make_unique<TLogger>(nullptr, tmp.path() + U("/") + name, level);
    log->Now = [this] { return clock; };
    return log;
  }
  QTemporaryDir tmp;
  DateTime clock = At;
};
}  // namespace

// Level 7 is above the log's 6 and is dropped. Each flush starts with an empty line, hence the ""
// between messages. The first elapsed line has no predecessor and counts from midnight:
// 14:07:09.370 is 50829370 ms. The next comes 1250 - 250 = 1000 ms later. WriteLines puts the date
// and the delay on lines of their own, then its lines as they are, all in one flush.
TEST_F(foundation_settings_Logger, LevelsAndPrefixes) {
  auto log = make(U("LogClient.txt"));
  log->FlushEachLine();
  log->Write(U("sept"), 7);
  log->Write(U("six"), 6);
  log->DateMode = true;
  log->Write(U("daté"));
  log->ElapsedMode = true;
  clock = At.addMs(250);
  log->Write(U("les deux"));
  clock = At.addMs(1250);
  log->DateMode = false;
  log->Write(U("écart"));
  log->DateMode = true;
  log->WriteLines({U("a"), U("b")});
  log->Flush();
  EXPECT_EQ(fileLines(log->FileName()),
            (QStringList{U(""), U("six"), U(""), U("05/03/2024 14:07:09 - daté"), U(""),
                         U("14.07.09.370. Delta ms : 50829370 - 05/03/2024 14:07:09 - les deux"), U(""),
                         U("14.07.10.370. Delta ms : 1000 - écart"), U(""), U("05/03/2024 14:07:10"),
                         U("14.07.10.370. Delta ms : 0"), U("a"), U("b"), U("")}));
}

// With a threshold of 3, two lines wait in memory and the file does not even exist. The third
// writes them together, so a single empty line precedes the batch. The HTML extension is matched
// by case.
TEST_F(foundation_settings_Logger, HtmlLinesAndBatches) {
  auto log = make(U("journal.html"));
  EXPECT_TRUE(log->Html());
  log->SetFlushThreshold(3);
  log->Write(U("un"));
  log->Write(U("deux"));
  EXPECT_FALSE(QFile::exists(log->FileName()));
  log->Write(U("trois"));  // the threshold's line writes the batch
  EXPECT_EQ(fileLines(log->FileName()), (QStringList{U(""), U("un<br>"), U("deux<br>"), U("trois<br>"), U("")}));
  EXPECT_TRUE(log->GetLines().isEmpty());
  EXPECT_FALSE(make(U("Log.HTML"))->Html());
}

TEST_F(foundation_settings_Logger, StopLineAndCopy) {
  const QString name = tmp.path() + U("/LogClient.txt");
  {
    auto log = make(U("LogClient.txt"));
    log->Write(U("ligne"));
    EXPECT_EQ(log->CopyLogFile(), tmp.path() + U("/LogClient.copy..txt"));
    // Compared while the log is still alive: its destruction adds the stop line to the original
    // alone.
    EXPECT_EQ(fileLines(tmp.path() + U("/LogClient.copy..txt")), fileLines(name));
  }
  // The last element is the empty one after the final line break, so the stop line is the one
  // before it.
  EXPECT_EQ(fileLines(name).last(2).first(), U(" - Arrêt du log - 05/03/2024 14:07:09"));
}

// A file that cannot be written for a while keeps its lines for the next flush.
TEST_F(foundation_settings_Logger, NothingLostWhileTheFileCannotBeWritten) {
  auto log = make(U("sous/LogClient.txt"));
  log->FlushEachLine();
  QDir(tmp.path() + U("/sous")).removeRecursively();
  // With a plain file under the folder's name, the folder can be neither opened nor created again,
  // which makes each flush fail.
  QFile blocker(tmp.path() + U("/sous"));  // a file where the folder should be
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  log->Write(U("un"));
  log->Write(U("deux"));
  EXPECT_EQ(log->GetLines(), (QStringList{U("un"), U("deux")}));
  QFile::remove(tmp.path() + U("/sous"));
  QDir().mkpath(tmp.path() + U("/sous"));
  log->Write(U("trois"));
  // One empty line before the three messages shows that the kept lines left in a single flush, in
  // their order.
  EXPECT_EQ(fileLines(log->FileName()), (QStringList{U(""), U("un"), U("deux"), U("trois"), U("")}));
}

// The size is looked at on a flush count, not at each line, so a file already over the limit still
// takes 21 more flushes.
TEST_F(foundation_settings_Logger, RotationAboveTheLimit) {
  const QString name = tmp.path() + U("/LogClient.txt");
  auto fill = [&] {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(TLogger::SizeLimit + 1, 'x'));
  };
  fill();
  auto log = make(U("LogClient.txt"));
  log->FlushEachLine();
  for (int i = 1; i <= 21; ++i) log->Write(U("ligne %1").arg(i));
  // Each flush adds 4 bytes of line breaks, one CRLF before and one after the text. "ligne 1" to
  // "ligne 9" are 7 bytes long, "ligne 10" to "ligne 21" are 8.
  EXPECT_EQ(GetFileSize64(name), TLogger::SizeLimit + 1 + 21 * 4 + 9 * 7 + 12 * 8);
  log->Write(U("ligne 22"));  // the 22nd flush checks the size
  const QString moved = name + U("_2024.03.05_14H07.log");
  EXPECT_EQ(fileLines(name), (QStringList{U("Log, maxlines atteind le fichier est sauvegardé : ") + moved, U("ligne 22"), U("")}));
  EXPECT_EQ(fileLines(moved).last(2).first(), U("ligne 21"));

  // Again in the same minute: the first file moved aside stays.
  fill();
  // Twenty-two more flushes bring the next size check. The clock has not moved, so the name by the
  // minute is taken and the new file gets "_2".
  for (int i = 1; i <= 22; ++i) log->Write(U("encore"));
  EXPECT_TRUE(QFile::exists(name + U("_2024.03.05_14H07_2.log")));
  EXPECT_EQ(GetFileSize64(moved) > TLogger::SizeLimit, true);
}

// Without a registered log the routines do nothing. Once registered, a message that asks for a
// date is still dated once when the log's DateMode is on too, and the diagnostic log separates
// date and text with " : " instead of " - ".
TEST_F(foundation_settings_Logger, GlobalRoutinesNeverFail) {
  LogMessage(U("sans journal"));
  LogDiagnostic(U("sans journal"));
  LogAux(U("jamais"));
  auto app = make(U("LogClient.txt"));
  auto diag = make(U("debuglog.txt"));
  SetApplicationLog(app.get());
  SetDiagnosticLog(diag.get());
  app->DateMode = true;
  LogMessage(U("niveau 7"), false, 7);
  LogMessage(U("daté par le journal"), true);
  LogLines({U("l1"), U("l2")});
  LogDiagnostic(U("diag"), true);
  EXPECT_EQ(app->GetLines(), (QStringList{U("05/03/2024 14:07:09 - daté par le journal"), U("05/03/2024 14:07:09"), U("l1"), U("l2")}));
  EXPECT_EQ(diag->GetLines(), QStringList{U("05/03/2024 14:07:09 : diag")});
  app.reset();  // the global reference does not outlive its log
  EXPECT_EQ(ApplicationLog(), nullptr);
  LogMessage(U("après"));
  SetDiagnosticLog(nullptr);
}

// A line of the start-up logged before the application log exists (the
// schema upgrade's) is written, dated, once the log is set, and only once.
TEST_F(foundation_settings_Logger, ADeferredLineWaitsForTheApplicationLog) {
  // The deferred queue needs a start without a global log, so this fails if an earlier test left
  // one registered.
  ASSERT_EQ(ApplicationLog(), nullptr);
  LogMessageDiffere(U("avant le journal"));
  auto app = make(U("LogClient.txt"));
  app->DateMode = true;
  EXPECT_TRUE(app->GetLines().isEmpty());
  // Registering the log hands over the waiting line; creating it was not enough. From then on a
  // deferred message goes straight through.
  SetApplicationLog(app.get());
  LogMessageDiffere(U("après"));
  EXPECT_EQ(app->GetLines(), (QStringList{U("05/03/2024 14:07:09 - avant le journal"), U("05/03/2024 14:07:09 - après")}));
  SetApplicationLog(nullptr);
  // Registering the same log again must not replay the queue.
  SetApplicationLog(app.get());
  EXPECT_EQ(app->GetLines().size(), 2) << "written once";
  SetApplicationLog(nullptr);
}

TEST_F(foundation_settings_Logger, EchoToAMemo) {
  auto log = make(U("import.txt"));
  QObject memo;
  QStringList shown;
  // The echo is given as an owner object and three callbacks: append a line, count the lines,
  // clear them.
  log->SetEcho({&memo, [&](const QString& l) { shown << l; }, [&] { return int(shown.size()); }, [&] { shown.clear(); }});
  log->Write(U("un"));
  log->ElapsedMode = true;
  log->Write(U("deux"));
  // In elapsed mode a message takes two memo lines, so 1 + 2 = 3.
  EXPECT_EQ(shown.size(), 3);
  EXPECT_EQ(shown[0], U("un"));
  EXPECT_TRUE(shown[2].endsWith(U(" - deux")));
  for (int i = 0; i < 600; ++i) log->Write(U("x"));
  // From 3, 499 messages of two lines reach 1001, the first count above 1000. The memo is emptied
  // and the other 101 messages leave 202 lines.
  EXPECT_EQ(shown.size(), 3 + 2 * 600 - 1001);  // cleared once past 1000 lines
  // A memo that fails is dropped, the log goes on.
  log->SetEcho({&memo, [&](const QString&) {}, []() -> int { throw std::runtime_error("memo"); }, [] {}});
  EXPECT_NO_THROW(log->Write(U("encore")));
}

// PathCombine keeps the separator style of the folder and never doubles it. CopyFileChecked
// refuses an existing destination unless its last argument is true, but copying a path onto itself
// is accepted and does nothing.
TEST(foundation_settings_ZylTools, FileRoutines) {
  EXPECT_EQ(PathCombine(QString(), U("a.txt")), U("a.txt"));
  EXPECT_EQ(PathCombine(U("C:\\log"), U("a.txt")), U("C:\\log\\a.txt"));
  EXPECT_EQ(PathCombine(U("C:\\log\\"), U("a.txt")), U("C:\\log\\a.txt"));
  EXPECT_EQ(PathCombine(U("/var/log"), U("a.txt")), U("/var/log/a.txt"));
  EXPECT_EQ(PathCombine(U("/var/log/"), U("/a.txt")), U("/var/log/a.txt"));
  EXPECT_EQ(RemoveFileExtension(U("LogClient.log.txt")), U("LogClient.log"));
  EXPECT_EQ(RemoveFileExtension(U("sans")), U("sans"));
  EXPECT_EQ(GetFileSize64(U("/nulle/part")), 0);
  QTemporaryDir tmp;
  const QString a = tmp.path() + U("/a.txt"), b = tmp.path() + U("/b.txt");
  QFile f(a);
  f.open(QIODevice::WriteOnly);
  f.write("abc");
  f.close();
  EXPECT_NO_THROW(CopyFileChecked(a, a, false));
  CopyFileChecked(a, b, false);
  EXPECT_EQ(GetFileSize64(b), 3);
  EXPECT_THROW(CopyFileChecked(a, b, false), Error);
  EXPECT_NO_THROW(CopyFileChecked(a, b, true));
  // A missing source leaves the destination whole; the same file under
  // another name is refused, not emptied.
  EXPECT_THROW(CopyFileChecked(tmp.path() + U("/absent.txt"), b, true), Error);
  EXPECT_EQ(GetFileSize64(b), 3);
  EXPECT_THROW(CopyFileChecked(a, tmp.path() + U("/./a.txt"), true), Error);
  EXPECT_EQ(GetFileSize64(a), 3);
}

// In an .htm file the "<br>" comes before the text, and a false second argument leaves it out. The
// trace goes past its limit of 10 lines: 31 lines end up in the save, and the next write starts a
// new file.
TEST(foundation_settings_QXTextFile, WritesDatesHtmlAndRotates) {
  QTemporaryDir tmp;
  QXTextFile f;
  f.SetpathFileName(tmp.path() + U("/trace.htm"));
  f.WriteText(U("un"));
  f.WriteText(U("deux"), false);
  QXTextFile t;
  t.KeepOpen = false;
  t.SetpathFileName(tmp.path() + U("/trace.txt"));
  t.SetMaxLines(10);
  for (int i = 0; i < 31; ++i) t.WriteText(U("ligne"));
  t.WriteText(U("après"));
  QFile html(tmp.path() + U("/trace.htm"));
  html.open(QIODevice::ReadOnly);
  EXPECT_EQ(html.readAll(), QByteArray("<br>undeux"));
  const QStringList saved = QDir(tmp.path()).entryList({U("Save_*_trace.txt")});
  ASSERT_EQ(saved.size(), 1);
  // "ligne" and its CRLF take 7 bytes.
  EXPECT_EQ(GetFileSize64(tmp.path() + U("/") + saved.first()), 31 * 7);
  EXPECT_EQ(GetFileSize64(tmp.path() + U("/trace.txt")), QByteArray("après\r\n").size());
}

// Rotations within the same second: each keeps its own save, and every
// line written is in a save or in the file.
TEST(foundation_settings_QXTextFile, RotationsOfTheSameSecondKeepEachSave) {
  QTemporaryDir tmp;
  const ClockScope horloge(DateTime::fromDateTime(2026, 12, 17, 12, 35, 7));
  QXTextFile t;
  t.KeepOpen = false;
  t.SetpathFileName(tmp.path() + U("/trace.txt"));
  t.SetMaxLines(10);
  // Enough writes for two rotations at 31 lines each, with two lines left in the current file.
  for (int i = 0; i < 64; ++i) t.WriteText(U("ligne"));
  const QStringList saved = QDir(tmp.path()).entryList({U("Save_*_trace.txt")}, QDir::Files, QDir::Name);
  // Sorted by name, "_2_trace" comes before "_trace", so the second save is listed first.
  EXPECT_EQ(saved, (QStringList{U("Save_171226_12H35m07s_2_trace.txt"), U("Save_171226_12H35m07s_trace.txt")}));
  std::int64_t total = GetFileSize64(tmp.path() + U("/trace.txt"));
  for (const QString& s : saved) total += GetFileSize64(tmp.path() + U("/") + s);
  EXPECT_EQ(total, 64 * 7);
}

// A trace file that cannot be written says so, and why, in French.
TEST(foundation_settings_QXTextFile, SaysWhyItCannotWrite) {
  QTemporaryDir tmp;
  const QString chemin = tmp.path() + U("/absent/trace.txt");
  QXTextFile f;
  f.SetpathFileName(chemin);
  try {
    f.WriteText(U("ligne"));
    // Without this a write that raised nothing would let the test pass.
    FAIL() << "no exception";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Impossible d'écrire le fichier ") + chemin + U(" : le dossier n'existe pas"));
  }
}

TEST(foundation_settings_QXListComponents, OwnsItsComponentsOnlyWhenAsked) {
  QPointer<QObject> kept;
  QPointer<QObject> owned;
  QObject form;
  {
    QXListComponents borrowed;
    kept = new QObject(&form);
    // Add returns the index of the new entry.
    EXPECT_EQ(borrowed.Add(kept), 0);
    EXPECT_EQ(borrowed.Add(new QObject(&form)), 1);
    EXPECT_EQ(borrowed.property("count").toInt(), 2);
    EXPECT_EQ(borrowed.Items(0), kept.data());
    EXPECT_EQ(borrowed.IndexOf(kept), 0);
    EXPECT_THROW(borrowed.Items(2), Error);
  }
  EXPECT_FALSE(kept.isNull());  // a list that does not own leaves its components to their form

  auto* list = new QXListComponents(&form);
  ASSERT_TRUE(list->setProperty("OwnsObject", true));
  // Has no parent, so the list alone can delete it; the QPointer turns null when that happens.
  owned = new QObject;
  auto* destroyedFirst = new QObject(&form);
  list->Add(owned);
  list->Add(destroyedFirst);
  list->Add(kept);
  delete destroyedFirst;  // its place stays, empty
  EXPECT_EQ(list->count(), 3);
  EXPECT_EQ(list->Items(1), nullptr);
  // An empty place holds null, yet a search for null does not find it.
  EXPECT_EQ(list->IndexOf(nullptr), -1);
  // An owning list also deletes components that have a parent, here kept, which Qt then takes off
  // the form's children. The list was a child of the form itself, so it leaves too.
  delete list;
  EXPECT_TRUE(owned.isNull());
  EXPECT_TRUE(kept.isNull());
  EXPECT_EQ(form.children().size(), 1);  // the second borrowed one
}
