/*
 * Drives the settings frame against the school database and a settings file in a temporary
 * directory. Each test stores its keys first if it needs them, then calls make(), because the
 * selection reads the settings in its constructor. The ticks are then compared as text, or changed
 * and passed through Valider to check both the file and the resulting condition.
 */
#include "app/session/etab_frame.h"
#include "app/session/etab_selected.h"
#include "foundation/common/ini_file.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/school_db.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtCore/QFile>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

namespace {
class EtabFrameTest : public SchoolDbTest {
protected:
  // The base SetUp runs first because the paths and the attachment used below depend on it.
  void SetUp() override {
    SchoolDbTest::SetUp();
    qputenv("VARNOKE_HOME", QFile::encodeName(tmp.path() + U("/home")));
    EcrireRegistreStr(RacineRegistre::CurrentUser, CleVarnokeCSv2, U("InstallPath"), tmp.path() + U("/home"));
    iniPath = tmp.path() + U("/") + TVarnokeCSv2Ini::IniFileName;
    // Opening for writing leaves an empty file, so both keys start absent and the defaults apply:
    // nothing excluded, commensals shown.
    QFile f(iniPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ini = std::make_unique<TVarnokeCSv2Ini>(nullptr, tmp.path(), true);
    sql.UseAttachment(db.get());
  }
  // Tear-down runs against the order of creation: the selection goes before the connection and the
  // settings it points to.
  void TearDown() override {
    etab.reset();
    sql.Close();
    ini.reset();
    SchoolDbTest::TearDown();
  }
  void store(const char* key, const QString& value) { IniFile(iniPath).writeString(U("Options"), U(key), value); }
  QString stored(const char* key) { return IniFile(iniPath).readString(U("Options"), U(key), U("<absent>")); }
  // The selection takes ownership of the data set, so nothing here deletes it. The fixture keeps
  // the selection alive for the frame, which holds only a reference.
  TEtabSelected& make() {
    auto* ds = new TZylClientDataSet;
    ds->SetConnection(&sql);
    etab = std::make_unique<TEtabSelected>(nullptr, ds, ini.get());
    return *etab;
  }
  // Caption -> ticked, in the list's order.
  static QStringList ticks(const TFrameSelectEtab& frame) {
    QStringList out;
    const CheckListItems& items = frame.ListBoxEtablissements->Items();
    for (int row = 0; row < items.Count(); ++row)
      out << items.Caption(row) + (items.IsChecked(row) ? U(" [x]") : U(" [ ]"));
    return out;
  }

  QString iniPath;
  std::unique_ptr<TVarnokeCSv2Ini> ini;
  SqlConnection sql;
  std::unique_ptr<TEtabSelected> etab;
};

// Excluding "-1" and "1" unticks "Aucun" and the lycée, whose identifier is 1; only the collège,
// 2, stays ticked.
TEST_F(EtabFrameTest, TicksReflectTheStoredChoice) {
  store("ListEtabNotSelected", U("\"-1\", \"1\""));
  store("AfficheCommensaux", U("0"));
  TFrameSelectEtab frame(make());
  // "Aucun" first, then by designation.
  EXPECT_EQ(ticks(frame), (QStringList{U("Aucun [ ]"), U("Collège Les Tilleuls [x]"), U("Lycée Jean Moulin [ ]")}));
  EXPECT_FALSE(frame.CheckBoxCommensaux->isChecked());
  EXPECT_EQ(frame.CheckBoxCommensaux->text(), U("Commensaux de tous les établissements"));
}

TEST_F(EtabFrameTest, ValiderWritesBothKeysAndRebuildsTheSelection) {
  TFrameSelectEtab frame(make());
  EXPECT_EQ(ticks(frame), (QStringList{U("Aucun [x]"), U("Collège Les Tilleuls [x]"), U("Lycée Jean Moulin [x]")}));
  EXPECT_TRUE(frame.CheckBoxCommensaux->isChecked());
  CheckListItems& items = frame.ListBoxEtablissements->Items();
  items.SetChecked(items.IndexOfID(U("-1")), false);
  items.SetChecked(items.IndexOfID(QString::number(Ecole::Etablissement::Lycee)), false);
  frame.CheckBoxCommensaux->setChecked(false);
  frame.Valider();
  EXPECT_EQ(EtabCommaTextToList(stored("ListEtabNotSelected")), (QStringList{U("-1"), U("1")}));
  EXPECT_EQ(stored("AfficheCommensaux"), U("0"));
  // The in-memory selection must follow the file: with -1 and 1 excluded only 2 is left, and with
  // the option off no STATUT part is added.
  EXPECT_EQ(etab->GetFiltreEtabCommensaux(U("INDIVIDU.ETABLISSEMENT")), U("((INDIVIDU.ETABLISSEMENT in (2)))"));
}

TEST_F(EtabFrameTest, Screenshot) {
  store("ListEtabNotSelected", U("1"));
  QWidget host;
  host.setWindowTitle(U("Etablissements"));
  auto* layout = new QVBoxLayout(&host);
  // The host owns the frame through its parent, and is destroyed at the end of the test, before
  // TearDown releases the selection.
  layout->addWidget(new TFrameSelectEtab(make(), &host));
  host.resize(360, 260);
  RenderScreenshot(host, U("etab_frame.png"));
}
}  // namespace
