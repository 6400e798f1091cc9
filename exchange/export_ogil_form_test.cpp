#include "exchange/export_ogil_form.h"
#include "exchange/ogil_transfert_test_support.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_ogil_export.h"
#include "platform/testing/screenshot.h"
#include <QtCore/QDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

namespace {

class OgilExportFormTest : public OgilTransfertTest {
protected:
  void SetUp() override {
    OgilTransfertTest::SetUp();
    Ecole::OgilExport::Ajouter(*db);
    QFile f(dossier.filePath(TVarnokeCSv2Ini::IniFileName));
    if (f.open(QIODevice::WriteOnly)) f.write("[General]\r\ndebug=0\r\n");
    f.close();
    ini = std::make_unique<TVarnokeCSv2Ini>(nullptr, dossier.path(), true);
    ini->NoSave = true;
    ini->SetInstallPath(dossier.filePath(U("install")));
    SetGlobalIni(ini.get());
  }
  void TearDown() override {
    SetGlobalIni(nullptr);
    ini.reset();
    OgilTransfertTest::TearDown();
  }
  std::unique_ptr<TVarnokeCSv2Ini> ini;
  SkinProgramme skin;
  RecordingUserInteraction ui;
};

// The opening: its log in the install folder's OGIL/log is the application
// log while the window lives, echoed in the memo; the period's defaults;
// the labels follow their boxes and the two methods exclude each other.
// The buttons export with the boxes' options; the history shows the rows.
TEST_F(OgilExportFormTest, OpeningOptionsExportsAndHistory) {
  TLogger* avant = ApplicationLog();
  {
    TFormOGILExport f;
    f.AssurerCreation();
    EXPECT_EQ(f.windowTitle(), U("Exportations OGIL"));
    EXPECT_TRUE(f.FichierLog().startsWith(dossier.filePath(U("install/OGIL/log/OGILEXPORT_"))));
    EXPECT_NE(ApplicationLog(), avant);
    EXPECT_TRUE(f.MemoLog->toPlainText().contains(U("Version application : ")));
    EXPECT_EQ(f.Periode->EditFin()->date(), QDate::currentDate().addDays(1));
    EXPECT_EQ(f.Periode->EditDebut()->date(), TExportOGIL::DebutParDefaut(QDate::currentDate()));
    EXPECT_EQ(f.Export().Uai, U("0750001A"));
    EXPECT_FALSE(f.ButtonConfigFTP->isVisibleTo(&f)) << "debug only";

    f.CheckNePasEnvoyer->setChecked(true);
    f.CheckMethodeORT->setChecked(true);
    EXPECT_TRUE(f.LabelNePasEnvoyer->isVisibleTo(&f));
    EXPECT_TRUE(f.LabelMethodeORT->isVisibleTo(&f));
    f.CheckAncienneMethode->setChecked(true);
    EXPECT_FALSE(f.CheckMethodeORT->isChecked());
    EXPECT_TRUE(f.LabelAncienneMethode->isVisibleTo(&f));
    EXPECT_FALSE(f.LabelMethodeORT->isVisibleTo(&f));
    EXPECT_FALSE(f.CheckRepas->isVisibleTo(&f)) << "\"Tout exporter\" hides the boxes";
    f.CheckToutExporter->setChecked(false);
    EXPECT_TRUE(f.CheckRepas->isVisibleTo(&f));

    f.Periode->EditDebut()->setDate(QDate(2026, 3, 2));
    f.Periode->EditFin()->setDate(QDate(2026, 3, 3));
    f.ButtonExporterEleves->click();
    f.ButtonExportPassBorne->click();
    const QString dateFichier = QDate::currentDate().toString(U("yyyyMMdd"));
    EXPECT_TRUE(QFile::exists(dossier.filePath(U("install/OGIL/ELEVES/DOS_ELEVE_0750001A_") + dateFichier + U("_1.csv"))));
    EXPECT_TRUE(QFile::exists(dossier.filePath(U("install/OGIL/PASS_BORNE/REC_PASSBORNE_0750001A_") + dateFichier + U("_1.csv"))));
    EXPECT_TRUE(f.MemoLog->toPlainText().contains(U("Fichier non envoyé par FTP suite configuration")));
    EXPECT_EQ(f.Historique().RecordCount(), 2);

    // Clearing "Ne pas envoyer" while its label shows warns.
    ui.shown.clear();
    f.CheckNePasEnvoyer->setChecked(false);
    EXPECT_EQ(ui.lastText(), U("Attention, les fichiers seront envoyés aux sites ou notActif = 0"));
    f.CheckNePasEnvoyer->setChecked(true);

    f.resize(1000, 760);
    SaveScreenshot(f, U("exchange_ogil_export.png"));
    f.PageControl->setCurrentWidget(f.TabHistorique);
    SaveScreenshot(f, U("exchange_ogil_export_historique.png"));
  }
  EXPECT_EQ(ApplicationLog(), avant) << "the previous log is given back";
}

}  // namespace
