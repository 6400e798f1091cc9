/*
 * Checks the per-computer menu rows through their dataset: how a row is found or added, which
 * flags each display type leaves, and whether a second module built on the same file reads them
 * back. Each test builds its own modules, so rows pass from one module to another only through the
 * temporary file. The last test also writes the global pointer and expects it to be null again
 * once the module is destroyed.
 */
#include "foundation/ui/etat_affichage_module.h"
#include "foundation/common/workstation.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/testing/qt_printers.h"
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QString value(TDMEtatAffichage& dm, const char* field) { return dm.CDS->FieldByName(QLatin1String(field)).AsString(); }

TEST(EtatAffichage, FindsTheRowOfThisComputerIgnoringCaseAndInsertsInLowerCase) {
  TDMEtatAffichage dm;
  ASSERT_TRUE(dm.Disponible);
  EXPECT_FALSE(dm.TrouverLigne(QStringLiteral("MenuEtatsPassages"), true));
  EXPECT_EQ(value(dm, "nom"), "menuetatspassages");
  EXPECT_EQ(value(dm, "computer"), GetNomOrdinateur().toLower());
  // The failed search left the new row in insert mode; once posted it counts as a record, which
  // the next search must find instead of adding a second one.
  dm.CDS->Post();
  EXPECT_TRUE(dm.TrouverLigne(QStringLiteral("MENUETATSPASSAGES"), true));
  EXPECT_EQ(dm.CDS->RecordCount(), 1);
  // A row of another computer is not this computer's.
  dm.CDS->Append();
  dm.CDS->FieldByName(QStringLiteral("nom")).SetAsString(QStringLiteral("menuaide"));
  dm.CDS->FieldByName(QStringLiteral("computer")).SetAsString(QStringLiteral("autre-poste"));
  dm.CDS->Post();
  // The name exists, but for another computer, and with false as second argument the miss must add
  // nothing: the count stays at 2.
  EXPECT_FALSE(dm.TrouverLigne(QStringLiteral("MenuAide"), false));
  EXPECT_EQ(dm.CDS->RecordCount(), 2);
}

TEST(EtatAffichage, SetsTheFlagsOfEachTypeAndKeepsThemInItsFile) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("menus.cds"));
  struct Case {
    int type;
    const char* hide;
    const char* frequent;
  };
  {
    TDMEtatAffichage dm(nullptr, file);
    // The cases run in order on one row, so each starts from the flags of the one before. Type 7
    // follows type 1 and must still read 1 and 0, which shows that an unknown type changes neither
    // flag.
    for (const Case& c : {Case{2, "0", "1"}, Case{1, "1", "0"}, Case{7, "1", "0"}, Case{0, "0", "0"}, Case{2, "0", "1"}}) {
      dm.SetAffichage(QStringLiteral("MenuCantine"), c.type);
      EXPECT_EQ(dm.CDS->State(), DataSetState::Browse);
      EXPECT_TRUE(dm.TrouverLigne(QStringLiteral("menucantine"), false));
      EXPECT_EQ(value(dm, "HIDE"), c.hide) << c.type;
      EXPECT_EQ(value(dm, "show_frequent"), c.frequent) << c.type;
    }
    dm.SetAffichage(QStringLiteral("MenuBourses"), 1);
    EXPECT_EQ(dm.CDS->RecordCount(), 2);
  }
  TDMEtatAffichage reloaded(nullptr, file);
  ASSERT_TRUE(reloaded.TrouverLigne(QStringLiteral("MenuCantine"), false));
  EXPECT_EQ(value(reloaded, "show_frequent"), "1");
  ASSERT_TRUE(reloaded.TrouverLigne(QStringLiteral("MenuBourses"), false));
  EXPECT_EQ(value(reloaded, "HIDE"), "1");
}

TEST(EtatAffichage, NothingHappensWithoutAPublishedModule) {
  ASSERT_EQ(DMEtatAffichage, nullptr);
  SetAffichageMenu(QStringLiteral("MenuCantine"), 2);  // no module: no effect, no error
  {
    TDMEtatAffichage dm;
    // Published by hand. dm dies at the end of this block, and a pointer left behind would dangle
    // for later callers.
    DMEtatAffichage = &dm;
    SetAffichageMenu(QStringLiteral("MenuCantine"), 2);
    EXPECT_EQ(dm.CDS->RecordCount(), 1);
  }
  EXPECT_EQ(DMEtatAffichage, nullptr);  // the module withdrew itself
}
}  // namespace
