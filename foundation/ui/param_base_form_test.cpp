/*
 * Drives the connection dialog through its named child widgets and checks what it returns, what it
 * leaves in "dbnames.txt" and how its edits follow one another. Tests of the edits build a form,
 * Fill it and show it without blocking; tests of validation and cancelling go through
 * AskConnection, which blocks, so their clicks are queued beforehand in a ModalScript. Each test
 * works in its own temporary folder, passed as the program folder, so that no list of databases
 * carries over from one test to the next.
 */
#include "platform/testing/screenshot.h"
#include "foundation/ui/param_base_form.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/workstation_paths.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/param_base_rules.h"
#include "platform/base/errors.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {
QLineEdit* edit(QWidget* w, const char* name) { return child<QLineEdit>(w, name); }

// A missing file gives a marker line rather than an empty list, so that a test can tell "never
// written" from "written with no lines". A non-empty file must end with CR LF, the last line
// included.
QStringList fileLines(const QString& folder) {
  QFile f(QDir(folder).filePath(U("dbnames.txt")));
  if (!f.open(QIODevice::ReadOnly)) return {U("(pas de fichier)")};
  const QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.isEmpty() || bytes.endsWith("\r\n"));
  return QString::fromLatin1(bytes).split(U("\r\n"), Qt::SkipEmptyParts);
}

// Validates the dialog with this connection string typed in.
Tbaseconnection validateWith(const QString& folder, const QString& connection) {
  // The step has to be queued before AskConnection is called: that call returns only once the
  // dialog has closed. The old string "ancienne" is replaced by the step, so the result shows what
  // was typed and not what was passed in.
  ModalScript script;
  script.then("TFParamBase", [&](QWidget* w) {
    edit(w, "EditdbConnect")->setText(connection);
    child<QPushButton>(w, "Valider")->click();
  });
  return TFParamBase::AskConnection(U("SYSDBA"), U("x"), U("ancienne"), QString(), folder);
}

// A connection string typed in, with the server and file expected in the two other edits.
struct SplitCase {
  const char* text;
  const char* server;
  const char* file;
};

// GoogleTest finds this overload by argument-dependent lookup and names a failing case by its
// connection string instead of dumping the bytes of the struct.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.text; }

class ParamBaseSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ParamBaseSplit, TheConnectionStringFillsServerAndFile) {
  QTemporaryDir folder;
  TFParamBase form(nullptr, folder.path());
  // The copy path is passed empty on purpose: the last check expects it to have become
  // "/avant.fdb", the file part of this first string, and to stay so when the string changes.
  form.Fill(U("SYSDBA"), U("x"), U("srv:/avant.fdb"), QString());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  edit(&form, "EditdbConnect")->setText(U(GetParam().text));
  EXPECT_EQ(edit(&form, "EditBaseServeur")->text(), U(GetParam().server));
  EXPECT_EQ(edit(&form, "EditBaseName")->text(), U(GetParam().file));
  // The copy path took the file as it was before.
  EXPECT_EQ(edit(&form, "editDBCopy")->text(), U("/avant.fdb"));
}

// The cases surround the rule of the first colon. "C:\..." has it at index 1, a drive, so there is
// no server; "ab:x.fdb" has it at index 2, the shortest server accepted. In
// "srv/3051:D:\base\data.gdb" the split is at index 8 and the drive's own colon stays in the file.
INSTANTIATE_TEST_SUITE_P(Cases, ParamBaseSplit,
                         ::testing::Values(SplitCase{"/var/base/data.fdb", "", "/var/base/data.fdb"},
                                           SplitCase{"serveur:/var/base/data.fdb", "serveur", "/var/base/data.fdb"},
                                           SplitCase{"srv/3051:D:\\base\\data.gdb", "srv/3051", "D:\\base\\data.gdb"},
                                           SplitCase{"C:\\VarnokeCSv2\\database\\data.gdb", "", "C:\\VarnokeCSv2\\database\\data.gdb"},
                                           SplitCase{"ab:x.fdb", "ab", "x.fdb"}));

TEST(ParamBase, TypingServerOrFileRewritesTheConnectionString) {
  QTemporaryDir folder;
  TFParamBase form(nullptr, folder.path());
  form.Fill(U("SYSDBA"), U("x"), U("/var/base/data.fdb"), QString());
  form.show();
  // The edits follow each other according to which one has the focus, and setFocus only takes
  // effect in an active window, hence the activation and the wait before typing.
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QLineEdit* server = edit(&form, "EditBaseServeur");
  server->setFocus();
  // Starting from no server and "/var/base/data.fdb", typing puts "ecole:" in front of the file,
  // which itself stays as it was.
  QTest::keyClicks(server, U("ecole"));
  EXPECT_EQ(edit(&form, "EditdbConnect")->text(), U("ecole:/var/base/data.fdb"));
  QLineEdit* file = edit(&form, "EditBaseName");
  file->setFocus();
  file->clear();
  QTest::keyClicks(file, U("/srv/data.fdb"));
  EXPECT_EQ(edit(&form, "EditdbConnect")->text(), U("ecole:/srv/data.fdb"));
  server->setFocus();
  server->clear();  // no server: the file alone, not ":/srv/data.fdb"
  EXPECT_EQ(edit(&form, "EditdbConnect")->text(), U("/srv/data.fdb"));

  // Moving the focus away first makes the next setText a change by program, which must leave the
  // connection string alone.
  child<QPushButton>(&form, "Valider")->setFocus();
  edit(&form, "EditBaseServeur")->setText(U("autre"));  // not typed there: nothing follows
  EXPECT_EQ(edit(&form, "EditdbConnect")->text(), U("/srv/data.fdb"));
  // The default path replaces the file only. The string is then rebuilt with the server edit as it
  // stands, so "autre", ignored a moment ago, now appears in it.
  child<QPushButton>(&form, "Button1")->click();  // "Défaut"
  EXPECT_EQ(edit(&form, "EditBaseName")->text(), WorkstationPaths::DefaultDatabasePath());
  EXPECT_EQ(edit(&form, "EditdbConnect")->text(), U("autre:") + WorkstationPaths::DefaultDatabasePath());
}

TEST(ParamBase, KnownDatabasesKeepOneLineEachNewestFirst) {
  RecordingUserInteraction ui;
  QTemporaryDir folder;
  EXPECT_EQ(validateWith(folder.path(), U("  srv:/a.fdb ")).connectionString, U("srv:/a.fdb"));
  // Validating a, then b, then a again gives the lists [a], [b, a] and [a, b]: the repeated string
  // moves to the top instead of being added twice.
  validateWith(folder.path(), U("srv:/b.fdb"));
  const Tbaseconnection last = validateWith(folder.path(), U("srv:/a.fdb"));
  EXPECT_EQ(fileLines(folder.path()), (QStringList{U("srv:/a.fdb"), U("srv:/b.fdb")}));
  EXPECT_EQ(last.user, U("SYSDBA"));
  EXPECT_EQ(last.password, U("x"));
  EXPECT_FALSE(last.save);

  // The list is offered; picking a line fills the connection string; "-"
  // removes the selected one, "- -" all of them once confirmed.
  ModalScript script;
  script.then("TFParamBase", [&](QWidget* w) {
    auto* combo = child<QComboBox>(w, "comboDBConnect");
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), U("srv:/a.fdb"));
    EXPECT_EQ(combo->maxVisibleItems(), 15);
    combo->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand to stand for picking the line.
    emit combo->activated(1);
    EXPECT_EQ(edit(w, "EditdbConnect")->text(), U("srv:/b.fdb"));
    child<QPushButton>(w, "ButtondeleteBase")->click();
    EXPECT_EQ(combo->count(), 1);
    // The answer must be waiting before the click, because the question is asked while the click
    // is handled. "Non" leaves the one remaining line in place.
    ui.answers.push_back(MsgButton::Non);
    child<QPushButton>(w, "ButtonDelAll")->click();
    EXPECT_EQ(combo->count(), 1);
    ui.answers.push_back(MsgButton::Oui);
    child<QPushButton>(w, "ButtonDelAll")->click();
    EXPECT_EQ(combo->count(), 0);
    child<QPushButton>(w, "ButtonSave")->click();
    child<QPushButton>(w, "Valider")->click();
  });
  // "srv:/c.fdb" is only the starting value. Picking the second line put "srv:/b.fdb" in the edit,
  // and neither deletion changed it, so that is what gets validated. As the list was emptied
  // before, the file ends with this one line.
  const Tbaseconnection saved = TFParamBase::AskConnection(U("SYSDBA"), U("x"), U("srv:/c.fdb"), QString(), folder.path());
  EXPECT_TRUE(saved.save);
  // Two questions for three deletions: removing a single line asks nothing.
  EXPECT_EQ(ui.texts(), (QStringList{U("Attention, confirmez la suppression de toutes les lignes ?"),
                                     U("Attention, confirmez la suppression de toutes les lignes ?")}));
  EXPECT_EQ(fileLines(folder.path()), QStringList{U("srv:/b.fdb")});
}

TEST(ParamBase, CancellingEndsTheProgram) {
  QTemporaryDir folder;
  ModalScript script;
  script.then("TFParamBase", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  QString raised;
  // Asked from the program's running event loop, which the cancel ends.
  QTimer::singleShot(0, [&] {
    // The error is caught inside the timer's callback, since an exception must not travel through
    // Qt's event loop. It is kept in `raised` and checked once the loop has ended.
    try {
      TFParamBase::AskConnection(U("SYSDBA"), U("x"), U("srv:/a.fdb"), QString(), folder.path());
    } catch (const Error& e) {
      raised = e.message();
    }
  });
  // Should the cancel fail to end the loop, the guard ends it after 10 seconds with code 1, so the
  // test fails on the expected 0 instead of hanging.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  guard.start(10000);
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_EQ(raised, U("Paramètres non renseignés"));
  EXPECT_EQ(fileLines(folder.path()), QStringList());  // written, empty
}

TEST(ParamBase, NewpassIsWrittenAtOnceWhenItChanges) {
  QTemporaryDir folder;
  qputenv("VARNOKE_HOME", QFile::encodeName(folder.path() + U("/home")));
  EcrireRegistreStr(RacineRegistre::CurrentUser, CleVarnokeCSv2, U("InstallPath"), folder.path() + U("/home"));
  {
    // The inner block closes the file, and so flushes it, before the settings object below reads
    // the folder.
    QFile f(folder.path() + U("/VarnokeCSv2.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[General]\r\nnewpass=0\r\n");
  }
  TFParamBase hidden(nullptr, folder.path());
  hidden.show();
  EXPECT_TRUE(child<QCheckBox>(&hidden, "CheckBoxNewPass")->isHidden());  // no settings loaded
  hidden.hide();

  TVarnokeCSv2Ini ini(nullptr, folder.path(), true);
  ini.NoSave = true;
  // The settings must be in place before the next dialog is built, since their presence decides
  // whether the box is shown.
  SetGlobalIni(&ini);
  {
    // The dialog is confined to this block so that it is gone before the global settings pointer
    // is cleared.
    TFParamBase form(nullptr, folder.path());
    form.show();
    auto* box = child<QCheckBox>(&form, "CheckBoxNewPass");
    ASSERT_FALSE(box->isHidden());
    EXPECT_FALSE(box->isChecked());
    // "Valider" is not pressed: the click alone must change both the field in memory and the
    // stored value.
    box->click();
    EXPECT_TRUE(ini.newpass);
    EXPECT_EQ(ini.ReadString(U("General"), U("newpass"), QString()), U("1"));
  }
  // `ini` is a local object, so the global pointer is reset before it goes out of scope; later
  // tests would otherwise reach a destroyed object.
  SetGlobalIni(nullptr);
}

TEST(ParamBase, Screenshot) {
  QTemporaryDir folder;
  // The list is written before the dialog is built, so that it is there whenever the dialog reads
  // it.
  ParamBase::SaveKnownDatabases(folder.path(), {U("serveur:/var/lib/varnoke/data.fdb"), U("/home/cantine/data.fdb")});
  TFParamBase form(nullptr, folder.path());
  form.Fill(U("VRK_USER"), U("secret"), U("serveur:/var/lib/varnoke/data.fdb"), U("/mnt/serveur/VarnokeCSv2/database/data.fdb"));
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_TRUE(SaveScreenshot(form, U("param_base.png")));
}
}  // namespace
