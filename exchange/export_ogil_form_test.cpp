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
#include <QtCore/QDirIterator>
#include <QtCore/QProcess>
#include <QtTest/QTest>
#include "foundation/common/files_folders.h"
#include "foundation/ui/file_dialogs.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTextEdit>
#include "foundation/ui/modal_script.h"
#include "platform/data/field.h"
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

    // A click on a column title sorts on it, a second one reverses.
    f.GridHistorique->horizontalHeader()->sectionClicked(3);
    f.Historique().First();
    EXPECT_EQ(f.Historique().FieldByName(U("FILENAME")).AsString(), U("DOS_ELEVE_0750001A_") + dateFichier + U("_1.csv"));
    f.GridHistorique->horizontalHeader()->sectionClicked(3);
    f.Historique().First();
    EXPECT_EQ(f.Historique().FieldByName(U("FILENAME")).AsString(), U("DOS_ELEVE_0750002B_") + dateFichier + U("_1.csv"));

    // "Test": the time-slot count of the current establishment (the last
    // one exported) in the result window, no file.
    QString titre, texte;
    ModalScript script;
    script.then("TFRichEditInfo", [&](QWidget* w) {
      titre = w->windowTitle();
      texte = w->findChild<QTextEdit*>()->toPlainText();
      static_cast<QDialog*>(w)->reject();
    });
    f.ButtonTest->click();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(titre, U("Export repas"));
    EXPECT_TRUE(texte.contains(U("Export repas etablissement 0750002B"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(U("12:10"))) << texte.toStdString();
    EXPECT_EQ(QDir(dossier.filePath(U("install/OGIL/PASS_BORNE"))).entryList(QDir::Files).size(), 2);

    // "Afficher le résultat": each establishment's rows before its file.
    QStringList resultats;
    ModalScript suite;
    for (int k = 0; k < 2; ++k)
      suite.then("TFRichEditInfo", [&](QWidget* w) {
        resultats << w->findChild<QTextEdit*>()->toPlainText();
        static_cast<QDialog*>(w)->reject();
      });
    f.CheckAfficherResultat->setChecked(true);
    f.ButtonExportRepasConvives->click();
    f.CheckAfficherResultat->setChecked(false);
    EXPECT_EQ(suite.pending(), 0);
    ASSERT_EQ(resultats.size(), 2);
    EXPECT_TRUE(resultats[0].startsWith(U("Export repas etablissement 0750001A\nTotal repas : 3"))) << resultats[0].toStdString();
    EXPECT_TRUE(resultats[0].contains(U("8_INT_HEB")));

    f.resize(1000, 760);
    SaveScreenshot(f, U("exchange_ogil_export.png"));
    f.PageControl->setCurrentWidget(f.TabHistorique);
    SaveScreenshot(f, U("exchange_ogil_export_historique.png"));
  }
  EXPECT_EQ(ApplicationLog(), avant) << "the previous log is given back";
}

// "repas": once shown, the configured meal files are made and sent with
// the window's options, then the log, and the window closes by itself
// (exit code 0). The pupils are not exported.
TEST_F(OgilExportFormTest, AutomaticMealsRunSendsFilesAndLogThenCloses) {
  TransferServer serveur(TransferServer::Protocole::Ftp);
  ajouterConfig(U("0750001A"), serveur, {.zyl = 1});
  TFormOGILExport f;
  f.Repas = true;
  f.AssurerCreation();
  f.CheckNePasEnvoyer->setChecked(false);
  f.CheckToutExporter->setChecked(false);
  f.CheckRepasRes->setChecked(false);
  EXPECT_FALSE(f.PageControl->isVisibleTo(&f)) << "the panel and the memo only";
  EXPECT_TRUE(f.PanelEnCours->isVisibleTo(&f));
  f.resize(700, 400);
  SaveScreenshot(f, U("exchange_ogil_export_automatique.png"));
  f.show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !f.isVisible(); }, 20000));
  EXPECT_EQ(f.CodeSortie(), 0);
  QStringList recus;
  for (QDirIterator it(serveur.Racine(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
    recus << QDir(serveur.Racine()).relativeFilePath(it.next());
  recus.sort();
  const QString jour = QDate::currentDate().toString(U("yyyyMMdd"));
  for (const QString& attendu : {U("0750001A/Repas/in/REC_REPASPRIS_0750001A_") + jour + U("_1.csv"),
                                 U("0750001A/conv/a/b/REC_AUT_CONVIVES_0750002B_") + jour + U("_1.csv"),
                                 U("0750001A/borne/x/REC_PASSBORNE_0750001A_") + jour + U("_1.csv")})
    EXPECT_TRUE(recus.contains(attendu)) << attendu.toStdString() << " in " << recus.join(U(", ")).toStdString();
  EXPECT_FALSE(recus.join(U(",")).contains(U("REC_REPASRES"))) << "its box is not ticked";
  EXPECT_FALSE(recus.join(U(",")).contains(U("DOS_ELEVE")));
  // Under the current UAI code: the last establishment exported.
  EXPECT_EQ(recus.filter(U("0750001A/LOG/in/0750002B.OGILEXPORT_")).size(), 1) << recus.join(U(", ")).toStdString();
  QFile log(f.FichierLog());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString texte = QString::fromUtf8(log.readAll());
  EXPECT_TRUE(texte.contains(U("Fichier log envoyé par FTP")));
  EXPECT_FALSE(texte.contains(U("Exportation terminée"))) << "not logged in automatic mode";
  EXPECT_TRUE(ui.shown.isEmpty()) << "no dialog in automatic mode";
}

// A set-up that fails: "Export avorté", nothing exported, the window closes
// by itself with exit code 1.
TEST_F(OgilExportFormTest, AutomaticRunAfterAFailedSetUpClosesWithCode1) {
  exec(U("drop table OGIL_TRANSFERT_FTP"));
  TFormOGILExport f;
  f.Repas = true;
  f.AssurerCreation();
  f.show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !f.isVisible(); }, 20000));
  EXPECT_EQ(f.CodeSortie(), 1);
  EXPECT_TRUE(f.MemoLog->toPlainText().contains(U("Export avorté : ")));
  EXPECT_FALSE(QDir(TFormOGILExport::DossierExport()).exists(U("REPAS")));
}

// "Transfert automatique ": the program beside this one is started with
// "-show"; already running, the message first; absent (and no file
// chosen), its message.
TEST_F(OgilExportFormTest, TransferProgramStartedRunningOrAbsent) {
  const QString beside = QDir(GetDossierProgramme()).filePath(TFormOGILExport::ProgrammeTransfert());
  const QString trace = dossier.filePath(U("trace.txt"));
  qputenv("OGIL_TRACE", trace.toLocal8Bit());
  {
    QFile script(beside);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho \"$@\" > \"$OGIL_TRACE\"\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
  }
  struct Menage {
    QString f;
    ~Menage() { QFile::remove(f); }
  } menage{beside};
  TFormOGILExport f;
  f.AssurerCreation();
  ui.shown.clear();
  f.ButtonSheduler->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(trace); }, 10000));
  QFile t(trace);
  ASSERT_TRUE(t.open(QIODevice::ReadOnly));
  EXPECT_EQ(t.readAll().trimmed(), QByteArray("-show"));
  EXPECT_TRUE(ui.shown.isEmpty());

  // A copy of sleep named as the program runs; the beside file is gone and
  // the open dialog is cancelled.
  QFile::remove(beside);
  const QString copie = dossier.filePath(TFormOGILExport::ProgrammeTransfert());
  ASSERT_TRUE(QFile::copy(U("/bin/sleep"), copie));
  QProcess enCours;
  enCours.start(copie, {U("30")});
  ASSERT_TRUE(enCours.waitForStarted());
  FileDialogs::setChooser([](QWidget*, const FileDialogs::Request&) { return QString(); });
  f.ButtonSheduler->click();
  FileDialogs::setChooser(nullptr);
  enCours.kill();
  enCours.waitForFinished();
  ASSERT_EQ(ui.shown.size(), 2);
  EXPECT_EQ(ui.texts().at(0), U("Le programme d'envoi OGIL est déjà lancé, veuillez ouvrir son interface depuis "
                                "l'icone à côté de la date"));
  EXPECT_EQ(ui.texts().at(1), U("Le lanceur des transferts automatiques OGIL n'existe pas : OgilTransfert"));
}

}  // namespace

namespace {

// The old method left for the ORT method: after a count of kind 1 the
// window opens again with the ORT method alone.
TEST_F(OgilExportFormTest, TheOldMethodLeftForOrtStaysLeft) {
  {
    TFormOGILExport f;
    f.AssurerCreation();
    f.CheckNePasEnvoyer->setChecked(true);
    f.CheckAncienneMethode->setChecked(true);
    f.Periode->EditDebut()->setDate(QDate(2026, 3, 2));
    f.Periode->EditFin()->setDate(QDate(2026, 3, 3));
    f.ButtonExportRepas->click();
    f.CheckMethodeORT->setChecked(true);
    EXPECT_FALSE(f.CheckAncienneMethode->isChecked());
    f.ButtonExportRepas->click();
    f.close();
  }
  TFormOGILExport g;
  g.AssurerCreation();
  EXPECT_FALSE(g.CheckAncienneMethode->isChecked());
  EXPECT_TRUE(g.CheckMethodeORT->isChecked());
  EXPECT_FALSE(g.LabelAncienneMethode->isVisibleTo(&g));
}

}  // namespace
