/*
 * Checks the memo window through its static entries, while a ModalScript plays the user from the
 * event loop. The steps are queued before the entry is called, because that call blocks in exec
 * until a step ends the window. Covered are the write back to a loaded file, the result codes, the
 * close box and Escape, and the skin elements.
 */
#include "foundation/ui/memo_info_form.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_engine.h"
#include "foundation/ui/skin_unit.h"
#include "foundation/common/text_files.h"
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

TEST(MemoInfo, SavingAFileWritesItBackAndAnswersTwo) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("journal.txt"));
  EcrireFichierTexte(name, QStringLiteral("ligne 1\nélève"));
  ModalScript script;
  script.then("TFMemoInfo", [](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("journal.txt"));
    auto* memo = child<QPlainTextEdit>(w, "MemoInfos");
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("ligne 1\nélève"));
    // appendPlainText starts a new paragraph, which is why the bytes expected below have a CR LF
    // before "ajout".
    memo->appendPlainText(QStringLiteral("ajout"));
    child<QPushButton>(w, "ButtonSavetoFile")->click();
  });
  EXPECT_EQ(TFMemoInfo::ShowMemoInfoFile(name, QStringLiteral("Journal")), TFMemoInfo::Enregistre);
  // Windows-1252 and CR LF, as the file was.
  EXPECT_EQ(LireFichierOctets(name), QByteArray("ligne 1\r\n\xE9l\xE8ve\r\najout"));
}

TEST(MemoInfo, ResultCodes) {
  ModalScript script;
  // Steps are taken in the order they were added: the first answers ShowMemoInfo, the second
  // ShowMemoInfoLines.
  script.then("TFMemoInfo", [](QWidget* w) { child<QPushButton>(w, "Annuler")->click(); })
      .then("TFMemoInfo", [](QWidget* w) { child<QPushButton>(w, "Button1")->click(); });
  EXPECT_EQ(TFMemoInfo::ShowMemoInfo(QStringLiteral("texte"), QStringLiteral("Aides")), TFMemoInfo::Annule);
  EXPECT_EQ(TFMemoInfo::ShowMemoInfoLines({QStringLiteral("a")}, QStringLiteral("message")), TFMemoInfo::Ferme);
}

// Only "Annuler" cancels: the close box and Escape close as "Fermer" does.
TEST(MemoInfo, TheCloseBoxAnswersZero) {
  ModalScript script;
  // Both ways end in QDialog::reject, which leaves the window's result code at its initial Ferme,
  // or 0.
  script.then("TFMemoInfo", [](QWidget* w) { w->close(); })
      .then("TFMemoInfo", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  EXPECT_EQ(TFMemoInfo::ShowMemoInfo(QStringLiteral("texte"), QStringLiteral("Aides")), TFMemoInfo::Ferme);
  EXPECT_EQ(TFMemoInfo::ShowMemoInfo(QStringLiteral("texte"), QStringLiteral("Aides")), TFMemoInfo::Ferme);
  EXPECT_EQ(script.pending(), 0);
}

TEST(MemoInfo, TakesItsSkin) {
  // The skin state is shared by the whole process, so it is cleared before this test loads its own
  // and again at the end.
  ResetSkins();
  TSkinEngine engine;
  InitSkinFile(&engine, QStringLiteral(VARNOKE_SKINS_DIR "/VarnokeCSv2.skn"));
  ASSERT_TRUE(SkinningOn());
  ModalScript script;
  script.then("TFMemoInfo", [](QWidget* w) {
    // The script acts on a window once it is visible, so showEvent has already applied the skin
    // here.
    EXPECT_EQ(SkinElementOf(w), QStringLiteral("formEnfant"));
    EXPECT_EQ(SkinElementOf(child<QWidget>(w, "PanelHaut")), QStringLiteral("BackGroundFormEnfant"));
    child<QPushButton>(w, "Button1")->click();
  });
  TFMemoInfo::ShowMemoInfo(QStringLiteral("texte"), QStringLiteral("Aides"));
  EXPECT_EQ(script.pending(), 0);
  ResetSkins();
}
