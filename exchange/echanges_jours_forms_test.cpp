// The windows of the attendance days, Pronote, passages, cafeteria and
// departmental aid exports: opened by their menu classes with the skin,
// and each one's button run on the exchanges' block.
#include "exchange/echanges_jours_forms.h"
#include "app/window_classes.h"
#include "exchange/fichiers_passages.h"
#include "exchange/import_sconet_form.h"
#include "foundation/common/table_dbf.h"
#include "foundation/common/text_files.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "platform/base/win1252.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_echanges_jours.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <gtest/gtest.h>

namespace EJ = Ecole::EchangesJours;

// Drives the windows the way a user would: a test fills the fields, clicks the buttons, then
// checks the messages recorded by ui, the rows of the database and the files written in the
// temporary folder. Questions a window asks are answered from ui.answers, which must be filled
// before the click that asks them. The class registry outlives a window, so the tests that
// register classes empty it before and after.
class EchangesJoursFormsTest : public EcoleConnecteeTest {
protected:
  void SetUp() override {
    // The base set-up comes first, because Ajouter works on the db that the base class provides.
    EcoleConnecteeTest::SetUp();
    EJ::Ajouter(*db);
    // A fatal failure here keeps the test body from running, so no test goes on to write its files
    // without a folder.
    ASSERT_TRUE(dossier.isValid());
  }
  QTemporaryDir dossier;
  RecordingUserInteraction ui;
};

// The six menu classes open the real windows, pictured with the skin.
TEST_F(EchangesJoursFormsTest, TheMenuClassesOpenTheRealWindows) {
  // Start from an empty registry, so that the classes found below are those
  // EnregistrerFenetresEchanges has just registered.
  OublierClassesFenetres();
  EnregistrerFenetresEchanges();
  SkinProgramme skin;
  struct Cas {
    const char* classe;
    const char* titre;
    const char* png;
  };
  for (const Cas& c : {Cas{"TImportSIECLEJoursForm", "Importation SIECLE : Jours de présences", "siecle_jours.png"},
                       Cas{"TPronote", "Pronote", "pronote.png"},
                       Cas{"TFormExportPassages", "Exportations des passages", "export_passages.png"},
                       Cas{"TFExportConsoCafet", "Extraction consommé cafétéria", "export_conso_cafet.png"},
                       Cas{"TExportTauxBoursesCollegeForm", "Exportation aides départemental", "export_aides_dep.png"},
                       Cas{"TCollege34ExportForm", "Export collège 34", "export_college34.png"}}) {
    SCOPED_TRACE(c.classe);
    const FabriqueFenetre* fabrique = TrouverClasseFenetre(U(c.classe));
    // Fatal rather than EXPECT, since the pointer is dereferenced on the next line.
    ASSERT_TRUE(fabrique);
    EXPECT_EQ(fabrique->Genre, GenreFenetre::Dialogue);
    // Creer hands over a bare pointer; the unique_ptr destroys the window at the end of the pass,
    // before the next one is made.
    std::unique_ptr<QWidget> w(fabrique->Creer(0, -1));
    EXPECT_EQ(w->windowTitle(), U(c.titre));
    RenderScreenshot(*w, U(c.png));
  }
  OublierClassesFenetres();
}

// The attendance-day window: the file checked, the regimes, the run with
// its log in the memos; the pictures of its second and third pages.
TEST_F(EchangesJoursFormsTest, SiecleJoursWindowRunsTheImport) {
  SkinProgramme skin;
  TImportSIECLEJoursForm f;
  f.ButtonFormatFileInfo->click();
  EXPECT_TRUE(f.MemoFormat->toPlainText().startsWith(U("Format du fichier SIECLE\n---")));
  RenderScreenshot(f, U("siecle_jours_format.png"));
  f.ButtonCloseInfos->click();
  // A path with no file behind it: the window must report it and stay on its first page, index 0.
  f.EditFichier->setText(dossier.filePath(U("absent.csv")));
  f.ButtonNext1->click();
  EXPECT_EQ(f.Pages->currentIndex(), 0);
  EXPECT_TRUE(ui.texts().join(U("\n")).contains(U("Le fichier n'existe pas")));

  const QString chemin = dossier.filePath(U("jours.csv"));
  // Eleven columns come before the days, then two runs of seven day columns, L to D. Both pupils
  // have O on L, M, J and V of the first run and N elsewhere. Anne's line carries her INE; the
  // second has an empty one and an unknown name, so one run exercises both the imported and the
  // rejected outcome.
  EcrireLignesFichier(chemin, {U("a;b;ine;nom;prenom;f;g;h;i;j;k;L;M;M;J;V;S;D;L;M;M;J;V;S;D"),
                               U("x;x;631000INE1A;SIECLE;Anne;x;x;x;x;x;x;O;O;N;O;O;N;N;N;N;N;N;N;N;N"),
                               U("x;x;;INCONNU;Zoé;x;x;x;x;x;x;O;O;N;O;O;N;N;N;N;N;N;N;N;N")});
  f.EditFichier->setText(chemin);
  f.ButtonNext1->click();
  ASSERT_EQ(f.Pages->currentIndex(), 1);
  f.ButtonAllClick();
  // "Aucun" is the first entry of the regimes list itself, so ticking the whole list must tick it
  // too.
  EXPECT_EQ(f.ListeRegimes->item(0)->text(), U("Aucun"));
  EXPECT_EQ(f.ListeRegimes->item(0)->checkState(), Qt::Checked);
  // The window is really shown and exposed before this picture is taken, and it stays open for the
  // picture of the result page.
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  ASSERT_TRUE(SaveScreenshot(f, U("siecle_jours_regimes.png")));
  f.ButtonNext2->click();
  ASSERT_EQ(f.Pages->currentIndex(), 2);
  // Replaces the choice window, which would otherwise wait for a user. The value returned is a
  // position in the list, not an id: if the service with id 1 is third, the answer is 2. With no
  // such service it is -1.
  f.Choisir = [](const QString&, const QList<PrestationJoursSiecle>& l) {
    for (int k = 0; k < l.size(); ++k)
      if (l[k].id == 1) return k;
    return -1;
  };
  QStringList log;
  // Set before the run, so that the log comes here instead of opening the result window.
  f.AfficherLog = [&log](const QStringList& l) { log = l; };
  f.ButtonExec->click();
  // Names are reported in capitals without accents: Zoé in the file becomes ZOE in the second
  // memo.
  EXPECT_EQ(f.MemoImportes->toPlainText(), U("Accès midi : SIECLE ANNE"));
  EXPECT_EQ(f.MemoNonImportes->toPlainText(), U("Non trouvé : INCONNU ZOE"));
  EXPECT_TRUE(log.contains(U("************** ERREUR *****************")));
  // Anne's four O days must give exactly one row with these values, not one row a day.
  EXPECT_EQ(scalar(U("select count(*) from ACCES where TYPE_ACCES = 3 and REGROUPEMENT = 5 and VALEUR = ?"), {EJ::Anne})
                .toInt(),
            1);
  ASSERT_TRUE(SaveScreenshot(f, U("siecle_jours_resultat.png")));
}

// Pronote: the settings shown, the export run from the window, the absence
// report opened through the class registry with the option and the period.
TEST_F(EchangesJoursFormsTest, PronoteWindowExportsAndOpensTheReport) {
  // The settings row has to exist before TPronote is built, since the fields are checked straight
  // after construction. Service 1 shows as Déjeuner, while 0 leaves the evening combo empty.
  exec(U("insert into PRONOTE_PARAMS (ID, FILENAME_TOEXPORT, PRESTATION_MIDI, PRESTATION_SOIR, DATE_HEURE_LAST_EXPORT) "
         "values (1, ?, 1, 0, '2025-05-01')"),
       {dossier.filePath(U("AES_MVT.dbf"))});
  // A table with its columns but no record: the export adds to this file, so the single record
  // counted afterwards comes from the run.
  EcritureTableDbf t({{U("ID_MVT"), 'N', 10, 0}, {U("DATE_MVT"), 'D', 8, 0}, {U("HEURE_MVT"), 'C', 5, 0},
                      {U("ID_ELEVE"), 'N', 10, 0}, {U("TYPE"), 'C', 1, 0}, {U("TRAITE"), 'N', 1, 0}});
  t.Enregistrer(dossier.filePath(U("AES_MVT.dbf")));
  SkinProgramme skin;
  TPronote f;
  EXPECT_EQ(f.ComboMidi->currentText(), U("Déjeuner"));
  EXPECT_EQ(f.ComboSoir->currentText(), QString());
  EXPECT_EQ(f.EditDerniereExportation->text(), U("01.05.2025"));
  f.PageControl->setCurrentIndex(1);
  f.Periode->EditDebut()->setDate(EJ::Jour());
  f.Periode->EditFin()->setDate(EJ::Jour());
  RenderScreenshot(f, U("pronote_export.png"));
  f.ButtonExporter->click();
  // Here contains looks for a whole message equal to this text, not for a fragment, so the count
  // of 1 is checked exactly.
  EXPECT_TRUE(ui.texts().contains(U("Traitement terminé : 1 absences exportées"))) << ui.texts().join(U("\n")).toStdString();
  EXPECT_EQ(TableDbf(dossier.filePath(U("AES_MVT.dbf"))).NombreEnregistrements(), 1);

  // The report's class, registered by the test: the window is made, given
  // the option and the period, and shown modally.
  OublierClassesFenetres();
  QWidget* ouverte = nullptr;
  FabriqueFenetre fabrique;
  fabrique.Genre = GenreFenetre::Editeur;
  // Keeps the pointer of the window made, so that the test can read what it was given after the
  // click, and delete it.
  fabrique.Creer = [&ouverte](int, int) -> QWidget* {
    ouverte = new QWidget;
    return ouverte;
  };
  EnregistrerClasseFenetre(U("TFEtatPassagesAbsences2"), fabrique);
  f.ButtonEtatAbsences->click();
  ASSERT_NE(ouverte, nullptr);
  // A plain QWidget has none of these properties; reading one that was not set would give false or
  // a null date, so the checks fail if the option or the period is not passed on.
  EXPECT_TRUE(ouverte->property("Pronote").toBool());
  EXPECT_EQ(ouverte->property("DateDebut").toDate(), EJ::Jour());
  EXPECT_EQ(ouverte->property("DateFin").toDate(), EJ::Jour());
  delete ouverte;
  // The registered factory refers to the local variable ouverte, so it must leave the registry
  // before this test returns.
  OublierClassesFenetres();
}

// The three file windows write their files; the empty inputs are refused.
TEST_F(EchangesJoursFormsTest, FileWindowsWriteTheirFiles) {
  {
    TFExportConsoCafet f;
    // Empties the field, whatever the window may have proposed, to reach the refusal of a missing
    // file name.
    f.EditFichier->clear();
    f.ButtonExecuter->click();
    EXPECT_TRUE(ui.texts().join(U("\n")).contains(U("Vous devez renseigner un nom de fichier")));
    const QString chemin = dossier.filePath(U("cafet.txt"));
    f.EditFichier->setText(chemin);
    f.Periode->EditDebut()->setDate(EJ::Jour());
    f.Periode->EditFin()->setDate(EJ::Jour());
    f.ButtonExecuter->click();
    EXPECT_EQ(ui.lastText(), U("Traitement terminé"));
    EXPECT_TRUE(LireFichierTexte(chemin).texte.contains(U("       4400006A  C120525I872")));
  }
  {
    TFormExportPassages f;
    EXPECT_EQ(f.ComboService->currentText(), U("Restauration"));
    const QString chemin = dossier.filePath(U("passages.txt"));
    f.EditFichier->setText(chemin);
    f.Periode->EditDebut()->setDate(EJ::Jour());
    f.Periode->EditFin()->setDate(EJ::Jour());
    f.ButtonExporter->click();
    EXPECT_TRUE(ui.lastText().contains(U(" passages ont été exportés vers ") + chemin)) << ui.lastText().toStdString();
    EXPECT_TRUE(LireFichierTexte(chemin).texte.contains(U("Déjeuner;631006;12/05/2025 12:40:00;-3.20;0")));
    // Again into the same file: replaced only on yes.
    const QByteArray premier = LireFichierTexte(chemin).texte.toUtf8();
    // A period more than a year earlier holds no passage, so a replaced file would be empty and
    // easy to tell from the first one.
    f.Periode->EditDebut()->setDate(EJ::Jour().addDays(-400));
    f.Periode->EditFin()->setDate(EJ::Jour().addDays(-399));
    ui.answers.push_back(MsgButton::Non);
    f.ButtonExporter->click();
    // After a no, the question is still the last message: no result follows it and the file keeps
    // its content.
    EXPECT_EQ(ui.lastText(), U("Le fichier ") + chemin + U(" existe déjà. Le remplacer ?"));
    EXPECT_EQ(LireFichierTexte(chemin).texte.toUtf8(), premier);
    ui.answers.push_back(MsgButton::Oui);
    f.ButtonExporter->click();
    EXPECT_TRUE(ui.lastText().startsWith(U("0 passages ont été exportés vers "))) << ui.lastText().toStdString();
    // An export of 0 passages still replaces the file, leaving it empty.
    EXPECT_TRUE(LireFichierTexte(chemin).texte.isEmpty());
  }
  {
    TExportTauxBoursesCollegeForm f;
    f.EditCodeEtablissement->clear();
    f.ButtonExporter->click();
    EXPECT_TRUE(ui.lastText().contains(U("renseignez le \"Code établissement\"")));
    // The code typed is padded to three digits in the file: 34 becomes 034. The folder alone is
    // given below; CheminFichier supplies the full path.
    f.EditCodeEtablissement->setText(U("34"));
    f.EditDossier->setText(dossier.path());
    f.ButtonExporter->click();
    EXPECT_EQ(ui.lastText(), U("Traitement terminé"));
    EXPECT_TRUE(QFileInfo::exists(f.CheminFichier())) << f.CheminFichier().toStdString();
    EXPECT_TRUE(LireFichierTexte(f.CheminFichier()).texte.contains(U("etab_uaj_id=\"034\"")));
  }
  {
    TCollege34ExportForm f;
    f.EditDu->setDate(EJ::Jour());
    f.EditAu->setDate(EJ::Jour().addDays(1));
    // Starts at -1 so that the final check also fails if the result window is not called at all.
    int lignes = -1;
    QString titre;
    f.AfficherResultat = [&](DataSet& ds, const QString& caption, const QString&) {
      lignes = ds.RecordCount();
      titre = caption;
    };
    f.ButtonExporter->click();
    EXPECT_EQ(titre, U("Gestion financière des élèves dans Varnoke"));
    EXPECT_GE(lignes, 3);
  }
}

// The passages export's proposed file is named from the clock of each
// export: a second export in the same window writes its own file and the
// first stays whole. A name the user typed is kept.
TEST_F(EchangesJoursFormsTest, EachPassagesExportOfAWindowNamesItsOwnFile) {
  // Written before the window is made, so that the proposed file falls in the temporary folder
  // without the test filling the field.
  EcrireRegistreProgramme(true, U("ExportPassagesDir"), dossier.path());
  TFormExportPassages f;
  f.Periode->EditDebut()->setDate(EJ::Jour());
  f.Periode->EditFin()->setDate(EJ::Jour());
  const QDate jour(2026, 3, 9);
  // Set once the window is already built: a file named for 10:05 shows that the name is taken at
  // the export, not at the opening.
  f.Maintenant = [&] { return QDateTime(jour, QTime(10, 5)); };
  f.ButtonExporter->click();
  const QString premier = dossier.filePath(TExportPassages::NomParDefaut(QDateTime(jour, QTime(10, 5))));
  ASSERT_TRUE(QFileInfo::exists(premier)) << ui.texts().join(U("\n")).toStdString();
  const QByteArray contenu = LireFichierTexte(premier).texte.toUtf8();
  EXPECT_TRUE(contenu.contains("631006")) << contenu.toStdString();
  f.Maintenant = [&] { return QDateTime(jour, QTime(10, 7)); };
  // Another day is exported, so that a second run landing in the first file would show as a change
  // in its content.
  f.Periode->EditDebut()->setDate(EJ::Jour().addDays(1));
  f.Periode->EditFin()->setDate(EJ::Jour().addDays(1));
  f.ButtonExporter->click();
  const QString second = dossier.filePath(TExportPassages::NomParDefaut(QDateTime(jour, QTime(10, 7))));
  EXPECT_TRUE(QFileInfo::exists(second)) << ui.texts().join(U("\n")).toStdString();
  EXPECT_EQ(LireFichierTexte(premier).texte.toUtf8(), contenu) << "the first export's file";
  // A proposed path is shown with the platform's separators, hence the conversion; filePath
  // returns forward slashes.
  EXPECT_TRUE(ui.lastText().endsWith(QDir::toNativeSeparators(second))) << ui.lastText().toStdString();
  // A name typed is the user's.
  const QString choisi = dossier.filePath(U("mes_passages.txt"));
  // The clock still says 10:07, yet the field must keep this text after the export and the file
  // must bear that name.
  f.EditFichier->setText(choisi);
  f.ButtonExporter->click();
  EXPECT_EQ(f.EditFichier->text(), choisi);
  EXPECT_TRUE(QFileInfo::exists(choisi));
}
