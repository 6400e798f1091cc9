// The import and export windows under offscreen Qt, on the school and a
// photo database made from its script.
#include "individuals/photos/export_photo_form.h"
#include "individuals/photos/import_photos_form.h"
#include "app/window_classes.h"
#include "individuals/photos/photo_windows.h"
#include "individuals/photos/scanner_photo.h"
#include "individuals/photos/webcam_control.h"
#include "app/data/cdm_test_support.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/user_settings.h"
#include "foundation/ui/chooser_scope.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/zyl_edit.h"
#include "individuals/photos/data_mod_photos.h"
#include "individuals/photos/photos_test_support.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/errors.h"
#include "platform/testing/screenshot.h"
#include "app/session/dm_login.h"
#include "platform/testing/school_droits.h"
#include "platform/testing/test_support.h"
#include "terminals/adb_test_support.h"
#include "terminals/gestion_photo.h"
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageReader>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextEdit>
#include <gtest/gtest.h>

namespace {

// Each test gets its own photo database, created under the fixture's temporary folder and
// installed as the global DataModPhotos(). The windows work through that global, while
// photosScalar reads the same database by its path, so a test can check what was really stored.
class PhotoTransferFormsTest : public CdmTest {
protected:
  // The base fixture runs first because the photo database is placed in its temporary folder. The
  // stored settings are blanked because the windows read them when they open: a value left by an
  // earlier test would otherwise choose the tab, the file name type or the separator.
  void SetUp() override {
    CdmTest::SetUp();
    creer();
    photosPath = tmp.path() + "/photos.gdb";
    // The attachment that created the database is detached at once; TDataModPhotos is then given
    // the same path and connects by itself.
    Schema::createPhotosDatabase(TestDb::optionsFor(photosPath))->detach();
    SetDataModPhotos(new TDataModPhotos(nullptr, true, TestDb::optionsFor(photosPath)));
    for (const char* cle : {"exportPhoto_Dir", "exportPhoto_trieDivision", "exportPhoto_NomFichierPhotoType",
                            "exportPhoto_separNomPrenom", "photo_separateur_nom_prenom"})
      EcrireRegistreProgramme(true, QString::fromLatin1(cle), QString());
  }
  // The photo module is deleted before the base teardown. DemanderDossier is a static hook, so it
  // is reset here or it would outlive the test.
  void TearDown() override {
    delete DataModPhotos();
    TgestionPhoto::DemanderDossier = nullptr;
    CdmTest::TearDown();
  }
  QVariant photosScalar(const QString& sqlText, const QVariantList& params = {}) {
    return ValeurBasePhotos(photosPath, sqlText, params);
  }
  QString photosPath;
};

// The module is replaced by one whose path lies in a folder that was never created. Making the
// module does not throw; the refusal has to come from the window's constructor, with a message fit
// for the user.
TEST_F(PhotoTransferFormsTest, ImportWindowNeedsThePhotoDatabase) {
  delete DataModPhotos();
  SetDataModPhotos(new TDataModPhotos(nullptr, true, TestDb::optionsFor(tmp.path() + "/absent/photos.gdb")));
  try {
    TFormImportPhotos form;
    ADD_FAILURE() << "opened without photo database";
  } catch (const Error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), U("Impossible de se connecter à la base des photos"));
  }
}

// Each class name must lead to a dialog factory, and the widget made must report that same name
// through its meta object, so a factory registered under the wrong name is caught.
TEST_F(PhotoTransferFormsTest, TheMenuOpensBothWindowsThroughTheRegistry) {
  InstallerFenetresPhotos();
  for (const char* classe : {"TFormImportPhotos", "TExportPhotoForm"}) {
    const FabriqueFenetre* f = TrouverClasseFenetre(QString::fromLatin1(classe));
    ASSERT_NE(f, nullptr) << classe;
    EXPECT_EQ(f->Genre, GenreFenetre::Dialogue);
    // The factory hands over a bare pointer, so the test takes ownership and deletes the window at
    // the end of each turn.
    std::unique_ptr<QWidget> w(f->Creer(0, -1));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(QString::fromLatin1(w->metaObject()->className()), QString::fromLatin1(classe));
  }
  // The class registry and the hooks below are static. They are cleared so that later tests in the
  // same process do not start with them installed.
  OublierClassesFenetres();
  TScannerPhoto::DemanderDossier = nullptr;
  TScannerPhoto::Apercu = nullptr;
  TWebCamControl::MontrerFenetreWebcam = nullptr;
  TDataModPhotos::SaisirTailleMax = nullptr;
}

// The accepted range is 100 to 400, bounds included. 99 and 401 fall just outside it and 100 is
// the lowest accepted value. The spin box itself holds the refused values, so the check under test
// is the one made on the click.
TEST_F(PhotoTransferFormsTest, ImportRefusesASizeOutOfRangeAndACancelledFolder) {
  TFormImportPhotos form;
  EXPECT_EQ(form.windowTitle(), U("Importer les photos"));
  EXPECT_EQ(form.SpinTaille->value(), 200) << "the photo database's size";
  EXPECT_EQ(form.EditSeparateur->text(), " ");
  EXPECT_TRUE(form.RadioNomPrenom->isChecked());
  // With no answer prepared, a folder request is recorded and then treated as cancelled.
  ChooserScope dossiers({});
  for (int taille : {99, 401}) {
    form.SpinTaille->setValue(taille);
    form.BtnExecuter->click();
    EXPECT_EQ(ui.lastText(), U("La valeur \"taille photo\" doit être comprise entre 100 et 400")) << taille;
    EXPECT_TRUE(form.BtnExecuter->isEnabled());
  }
  EXPECT_TRUE(dossiers.requests.isEmpty()) << "no folder asked for a refused size";
  EXPECT_EQ(DataModPhotos()->TailleMax(), 200);
  form.SpinTaille->setValue(100);
  form.BtnExecuter->click();
  ASSERT_EQ(dossiers.requests.size(), 1);
  EXPECT_EQ(dossiers.requests.first().caption, U("Choisissez le dossier contenant les photos"));
  EXPECT_TRUE(form.BtnExecuter->isEnabled()) << "a cancelled folder leaves Executer";
  EXPECT_FALSE(form.BtnRevoir->isVisible());
  // The size is stored before the folder is asked for, so it stays at 100 although the import was
  // cancelled.
  EXPECT_EQ(DataModPhotos()->TailleMax(), 100);
}

// Three files are offered and two have a matching pupil. The first window runs without a separator
// and imports nothing; the second runs with "-" and imports two. The result window, the log, the
// saved separator and the stored picture are then checked.
TEST_F(PhotoTransferFormsTest, ImportRunShowsItsLogAndResult) {
  QTemporaryDir photos;
  ASSERT_TRUE(ImageDeTest(400, 300).save(photos.filePath("martin-lea.jpg"), "JPEG"));
  ASSERT_TRUE(ImageDeTest(300, 400).save(photos.filePath("petit-lucas.jpg"), "JPEG"));
  ASSERT_TRUE(ImageDeTest(300, 400).save(photos.filePath("inconnu-x.jpg"), "JPEG"));
  TFormImportPhotos form;
  form.show();
  form.EditSeparateur->clear();
  form.SpinTaille->setValue(120);
  // No separator: asked whether a blank separates them; "Non" keeps none,
  // so the files are read whole and only their names are tried.
  ui.answers.push_back(MsgButton::Non);
  ChooserScope dossiers({photos.path()});
  // The dialog is modal, so the click on Executer returns only once the scripted handler has
  // rejected it. A pending count of 0 afterwards proves that the window did open.
  ModalScript script;
  QString resultat, titre;
  script.then("TFRichEditInfo", [&](QWidget* w) {
    titre = w->windowTitle();
    resultat = child<QTextEdit>(w, "editor")->toPlainText();
    static_cast<QDialog*>(w)->reject();
  });
  form.BtnExecuter->click();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_TRUE(ui.texts().first().startsWith(U("Aucun caractère de séparation entre le nom et le prénom n'est défini.")));
  // Without a separator "MARTIN-LEA" stays in one piece, which is neither a full name nor a family
  // name of the school, so no file finds its individual.
  EXPECT_EQ(form.Import().Importees, 0);

  // A second window: the blank question answered yes, then "-" typed.
  TFormImportPhotos suivante;
  suivante.show();
  // The file "martin-lea" now splits into MARTIN and LEA. The joined "MARTIN LEA" is not equal to
  // "MARTIN LÉA", so this match goes through the comparison of first names, which accepts the
  // missing accent.
  suivante.EditSeparateur->setText("-");
  suivante.SpinTaille->setValue(120);
  ChooserScope encore({photos.path()});
  QString message;
  script.then("TFRichEditInfo", [&](QWidget* w) {
    titre = w->windowTitle();
    message = child<QLabel>(w, "LabelMessage")->text();
    resultat = child<QTextEdit>(w, "editor")->toPlainText();
    RenderScreenshot(*w, U("individuals_import_photos_resultat.png"));
    static_cast<QDialog*>(w)->reject();
  });
  suivante.BtnExecuter->click();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(titre, U("Résultat de l'importation"));
  // The third file, "inconnu-x.jpg", counts among the files read but not among the imports; it
  // gives the "aucun individu correspondant" line checked next.
  EXPECT_EQ(message, U("2 photos importées sur 3 fichiers"));
  EXPECT_TRUE(resultat.contains(U("aucun individu correspondant")));
  EXPECT_FALSE(suivante.BtnExecuter->isEnabled()) << "one import per opening";
  EXPECT_TRUE(suivante.BtnRevoir->isVisible());
  EXPECT_FALSE(suivante.ProgressBar->isVisible());
  EXPECT_EQ(suivante.ProgressBar->maximum(), 3);
  EXPECT_TRUE(suivante.MemoLog->toPlainText().contains(U("Photo enregistrée : MARTIN LÉA")));
  // The separator typed for this run is kept as the setting that later windows open with.
  EXPECT_EQ(LireRegistreProgramme(true, "photo_separateur_nom_prenom", QString()), "-");
  // The 300 x 400 source is reduced to a limit of 120 on its larger side: the height becomes 120
  // and the width 300 * 120 / 400 = 90.
  EXPECT_EQ(ImageDepuisBlob(photosScalar("select PHOTO from PHOTO where INDIVIDU = ?", {Ecole::Individu::PetitLucas}))
                .size(),
            QSize(90, 120));
  RenderScreenshot(suivante, U("individuals_import_photos.png"));

  script.then("TFRichEditInfo", [&](QWidget* w) {
    titre = w->windowTitle();
    static_cast<QDialog*>(w)->reject();
  });
  // Cleared first because the import's own result window left the same title here; without this
  // the last check would pass even if Revoir opened nothing.
  titre.clear();
  suivante.BtnRevoir->click();
  EXPECT_EQ(titre, U("Résultat de l'importation"));
}

// The stored number gives both the tab and the choice inside it: 0 is the touch panel, 1 name and
// first name, 2 the registration number, 3 Android. TypeExport works the other way, from the
// current tab and, on TabExport, from the checked radio button.
TEST_F(PhotoTransferFormsTest, ExportWindowOpensOnTheStoredSettings) {
  EcrireRegistreProgramme(true, "exportPhoto_NomFichierPhotoType", "0");
  EcrireRegistreProgramme(true, "exportPhoto_Dir", "/media/usb/photos");
  {
    TExportPhotoForm form;
    EXPECT_EQ(form.windowTitle(), U("Exporter les photos"));
    ASSERT_EQ(form.PageControl->count(), 4);
    EXPECT_EQ(form.PageControl->currentWidget(), form.TabTouchPanel);
    EXPECT_EQ(form.EditDossier->text(), "/media/usb/photos");
    EXPECT_EQ(form.TypeExport(), 0);
    form.PageControl->setCurrentWidget(form.TabAndroid);
    EXPECT_EQ(form.TypeExport(), 3);
  }
  EcrireRegistreProgramme(true, "exportPhoto_NomFichierPhotoType", "2");
  EcrireRegistreProgramme(true, "exportPhoto_separNomPrenom", "_");
  EcrireRegistreProgramme(true, "exportPhoto_trieDivision", "1");
  // A second window is needed to see the new values, as the settings are read when the window is
  // built.
  TExportPhotoForm form;
  EXPECT_EQ(form.PageControl->currentWidget(), form.TabExport);
  EXPECT_TRUE(form.RadioMatricule->isChecked());
  EXPECT_EQ(form.EditSeparateur->text(), "_");
  EXPECT_TRUE(form.CheckDivision->isChecked());
  EXPECT_EQ(form.TypeExport(), 2);
  form.RadioNomPrenom->setChecked(true);
  EXPECT_EQ(form.TypeExport(), 1);
  form.show();
  RenderScreenshot(form, U("individuals_export_photos.png"));
}

// Léa has a registration number and Chloé has none. Chloé's photo becomes an error line while
// Léa's file is still written, and the run ends with the usual closing message.
TEST_F(PhotoTransferFormsTest, ExportByRegistrationNumberWithItsErrors) {
  for (int id : {Ecole::Individu::MartinLea, Ecole::Individu::DupontChloe})
    DataModPhotos()->EnregistrerPhoto(ImageDeTest(100, 120), id);
  QTemporaryDir sortie;
  TExportPhotoForm form;
  form.PageControl->setCurrentWidget(form.TabExport);
  form.RadioMatricule->setChecked(true);
  form.CheckDivision->setChecked(false);
  form.EditDossier->setText(sortie.path());
  ModalScript script;
  QString erreurs;
  script.then("TFRichEditInfo", [&](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), U("Erreur d'exportation"));
    erreurs = child<QTextEdit>(w, "editor")->toPlainText();
    static_cast<QDialog*>(w)->reject();
  });
  form.BtnExporter->click();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(ui.lastText(), U("Exportation terminée"));
  EXPECT_TRUE(erreurs.contains(U("Erreur export DUPONT Chloé (3) : pas de matricule"))) << erreurs.toStdString();
  EXPECT_EQ(QDir(sortie.path()).entryList(QDir::Files), QStringList{"070123456AA.jpg"});
  EXPECT_EQ(QImageReader(sortie.filePath("070123456AA.jpg")).format(), QByteArray("jpeg"));
  // The choice made in the window is stored by the export, so the next window opens on it.
  EXPECT_EQ(LireRegistreProgramme(true, "exportPhoto_NomFichierPhotoType", QString()), "2");
}

// The export fills a folder of its own, whatever EditDossier held, with files named after the
// individual's id: Léa is 1, hence "1.jpg". The expected calls also fix their order: the tablet's
// folder is emptied, the new one is pushed, and the adb server is stopped last.
TEST_F(PhotoTransferFormsTest, ExportToTheTablet) {
  DataModPhotos()->EnregistrerPhoto(ImageDeTest(100, 120), Ecole::Individu::MartinLea);
  const QString dossier = TExportPhotoForm::DossierAndroid();
  {
    FakeAdb fake;
    TExportPhotoForm form;
    form.PageControl->setCurrentWidget(form.TabAndroid);
    form.BtnExporter->click();
    EXPECT_EQ(form.EditDossier->text(), dossier);
    EXPECT_TRUE(QFile::exists(dossier + "/1.jpg"));
    EXPECT_EQ(fake.Appels(), (QStringList{"[shell][rm][-r][/sdcard/VRKPocket/photos/*]",
                                          "[push][" + dossier + "][/sdcard/VRKPocket/photos]", "[kill-server]"}));
    EXPECT_EQ(ui.lastText(), U("Exportation terminée"));
  }
  {
    // Here the adb tool is absent. Called directly, the handler throws to its caller; through the
    // button, the same error ends as a message to the user. No adb command may have been run in
    // either case.
    FakeAdb sansOutil(false);
    TExportPhotoForm form;
    form.PageControl->setCurrentWidget(form.TabAndroid);
    EXPECT_THROW(form.ExporterClick(), Error);
    EXPECT_TRUE(sansOutil.Appels().isEmpty());
    form.BtnExporter->click();
    EXPECT_EQ(ui.lastText(), U("le programme \"adb\" n'existe pas dans le dossier de l'apllication"));
  }
  // This folder's path comes from the export and not from the test, so the test removes it itself.
  SupprimeDossier(dossier);
}

// No individual of the school has the id 4242, so that photo is an orphan. The purge removes it
// and keeps Léa's: 1 out of 2.
TEST_F(PhotoTransferFormsTest, PurgeButton) {
  DataModPhotos()->EnregistrerPhoto(ImageDeTest(40, 40), Ecole::Individu::MartinLea);
  DataModPhotos()->EnregistrerPhoto(ImageDeTest(40, 40), 4242);
  TExportPhotoForm form;
  form.PageControl->setCurrentWidget(form.TabSupprimer);
  form.BtnSupprimer->click();
  EXPECT_EQ(ui.lastText(), U("1 photos supprimées sur 2 photos"));
}

// The photos are the individuals' files: a login that may only consult
// them neither imports nor purges any, by the buttons or their handlers,
// and nothing is asked or written before the refusal.
TEST_F(PhotoTransferFormsTest, AConsultOnlyLoginNeitherImportsNorPurgesPhotos) {
  // An orphan photo is stored so that a purge which went through would show, since it would delete
  // this row.
  DataModPhotos()->EnregistrerPhoto(ImageDeTest(40, 40), 4242);
  QTemporaryDir photos;
  ASSERT_TRUE(ImageDeTest(400, 300).save(photos.filePath("martin-lea.jpg"), "JPEG"));
  Ecole::Droits::AjouterConsultation(*db);
  TDMLogin login;
  login.VerifierLogin(U(Ecole::Droits::Login), U(Ecole::Droits::MotPasse));
  DMLogin = &login;
  // DMLogin points to a local object. This guard is declared after login and so is destroyed
  // before it, which resets the global pointer while its target still exists, even when the test
  // leaves early.
  struct Remise {
    ~Remise() { DMLogin = nullptr; }
  } remise;
  ChooserScope dossiers({photos.path()});

  TFormImportPhotos import;
  import.SpinTaille->setValue(120);
  EXPECT_FALSE(import.BtnExecuter->isEnabled());
  // A disabled button ignores click(), so the handler is called directly to show that it checks
  // the right itself.
  EXPECT_THROW(import.ExecuterClick(), std::exception);
  EXPECT_TRUE(dossiers.requests.isEmpty());
  // The window asked for 120, but the right is checked before the size is stored, so the database
  // keeps 200.
  EXPECT_EQ(DataModPhotos()->TailleMax(), 200);

  TExportPhotoForm exportation;
  EXPECT_FALSE(exportation.BtnSupprimer->isEnabled());
  EXPECT_THROW(exportation.SupprimerClick(), std::exception);
  // One id in the list proves both halves: the orphan was not purged and Léa's photo was not
  // imported.
  EXPECT_EQ(photosScalar(U("select list(INDIVIDU) from PHOTO")).toString(), U("4242"));
}

// A folder that leads back into itself through a symbolic link: each file
// is read once; a link to a folder not seen yet is still followed.
TEST_F(PhotoTransferFormsTest, ImportReadsEachFolderOnceWhateverTheLinks) {
  QTemporaryDir photos, ailleurs;
  ASSERT_TRUE(ImageDeTest(120, 160).save(photos.filePath("martin-lea.jpg"), "JPEG"));
  ASSERT_TRUE(ImageDeTest(160, 120).save(ailleurs.filePath("petit-lucas.jpg"), "JPEG"));
  // "boucle" leads back to the folder being read, and "ailleurs" to a separate one that holds the
  // second photo. Counting 2 files shows that the first link added nothing and the second was
  // followed.
  ASSERT_TRUE(QFile::link(photos.path(), photos.filePath("boucle")));
  ASSERT_TRUE(QFile::link(ailleurs.path(), photos.filePath("ailleurs")));
  TFormImportPhotos form;
  form.show();
  form.EditSeparateur->setText("-");
  ChooserScope dossiers({photos.path()});
  ModalScript script;
  QString message;
  script.then("TFRichEditInfo", [&](QWidget* w) {
    message = child<QLabel>(w, "LabelMessage")->text();
    static_cast<QDialog*>(w)->reject();
  });
  form.BtnExecuter->click();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(message, U("2 photos importées sur 2 fichiers"));
  // The window was left at its size of 200, and 160 x 120 is under it, so the picture is stored
  // without being resized.
  EXPECT_EQ(ImageDepuisBlob(photosScalar("select PHOTO from PHOTO where INDIVIDU = ?", {Ecole::Individu::PetitLucas}))
                .size(),
            QSize(160, 120));
}

// The export's file names and division folders: a name already written by
// this export is an error line, never an overwrite; a division whose name
// would leave the chosen folder is refused, and nothing outside that folder
// is written or removed.
struct CasExportNoms {
  const char* nom;
  bool touchPanel;       // else "Export photo", nom.prenom
  bool parDivision;
  const char* division;  // 2NDE A renamed so; nullptr: unchanged
  // Paths are relative to the chosen folder and listed in sorted order, because they are compared
  // with the exact sorted list of files found there.
  QStringList fichiers;  // under the chosen folder
  // The number of entries counts too: the window must hold as many "Erreur export" lines as this
  // list.
  QStringList erreurs;   // each found in the error window
};

// The fixture already derives from the gtest base class, so the parameter comes through
// WithParamInterface; TestWithParam would bring in that base a second time.
class ExportNomsTest : public PhotoTransferFormsTest, public ::testing::WithParamInterface<CasExportNoms> {};

TEST_P(ExportNomsTest, TheExportStaysInsideItsFolderAndOverwritesNoOne) {
  const CasExportNoms& c = GetParam();
  // Jade ROBERT renamed Léa MARTIN: two pupils of the same name.
  exec("update INDIVIDU set NOM = 'MARTIN', PRENOM = ? where ID = ?", {U("Léa"), Ecole::Individu::RobertJade});
  if (c.division) exec("update DIVISION set DESIGNATION = ? where ID = ?", {U(c.division), Ecole::Division::SecondeA});
  // The two pictures differ in their proportions, 100 x 120 for Léa and 120 x 100 for Jade, so the
  // size of the one exported file tells whose photo it holds.
  DataModPhotos()->EnregistrerPhoto(ImageDeTest(100, 120), Ecole::Individu::MartinLea);
  DataModPhotos()->EnregistrerPhoto(ImageDeTest(120, 100, Qt::red), Ecole::Individu::RobertJade);
  {
    auto att = Attachment::attach(TestDb::optionsFor(photosPath));
    Transaction tr(*att);
    // Touch-panel file names carry the photo's date and time, so a fixed value makes them
    // predictable: 2025-01-14 08:07 gives "7.14-01-2025-08h07.jpg" for individual 7. The change is
    // committed before the window is opened.
    executeSql(tr, "update PHOTO set DATE_HEURE = '2025-01-14 08:07:00'");
    tr.commit();
  }
  QTemporaryDir sortie;
  // The chosen folder sits one level below the temporary one. A division named ".." would
  // therefore lead into sortie, where the test can see whether anything was added or removed.
  const QString choisi = sortie.filePath("choisi");
  ASSERT_TRUE(QDir().mkpath(choisi));
  // An earlier touch-panel export's file beside the chosen folder.
  QFile ancien(sortie.filePath("1.01-01-2020-10h00.jpg"));
  ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
  ancien.close();

  TExportPhotoForm form;
  form.PageControl->setCurrentWidget(c.touchPanel ? form.TabTouchPanel : form.TabExport);
  form.RadioNomPrenom->setChecked(true);
  form.EditSeparateur->setText(".");
  form.CheckDivision->setChecked(c.parDivision);
  form.EditDossier->setText(choisi);
  // The error window shows only when there are errors.
  ModalScript script;
  QString erreurs;
  if (!c.erreurs.isEmpty())
    script.then("TFRichEditInfo", [&](QWidget* w) {
      erreurs = child<QTextEdit>(w, "editor")->toPlainText();
      static_cast<QDialog*>(w)->reject();
    });
  form.BtnExporter->click();
  EXPECT_EQ(ui.lastText(), U("Exportation terminée"));
  EXPECT_EQ(script.pending(), 0);
  for (const QString& e : c.erreurs) EXPECT_TRUE(erreurs.contains(e)) << erreurs.toStdString() << " / " << e.toStdString();
  // Counting the lines catches an unexpected extra error, which the search for each expected text
  // would let through.
  EXPECT_EQ(erreurs.count(U("Erreur export")), c.erreurs.size()) << erreurs.toStdString();

  QStringList ecrits;
  QDirIterator it(choisi, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) ecrits << QDir(choisi).relativeFilePath(it.next());
  // The directory iterator promises no order, so the list is sorted before the comparison.
  ecrits.sort();
  EXPECT_EQ(ecrits, c.fichiers);
  EXPECT_EQ(QDir(sortie.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            (QStringList{"1.01-01-2020-10h00.jpg", "choisi"}))
      << "nothing written or removed beside the chosen folder";
  // The one name.prenom file is Léa's own photo, not Jade's over it.
  if (!c.touchPanel && c.fichiers.contains(U("MARTIN.Léa.jpg")))
    EXPECT_EQ(QImageReader(choisi + U("/MARTIN.Léa.jpg")).size(), QSize(100, 120));
}

// Individual 7 is Jade under her new name. Léa, individual 1, is exported first and keeps the file
// name, so the refusal falls on 7.
const QString DejaPris = U("Erreur export MARTIN Léa (7) : le fichier MARTIN.Léa.jpg est déjà celui d'un autre individu");
// The refused division is 2NDE A renamed, which is Léa's, so the line names individual 1. Jade is
// in 3EME 2 and is still exported in those cases.
QString divisionRefusee(const char* division) {
  return U("Erreur export MARTIN Léa (1) : la division « ") + U(division) +
         U(" » ne peut pas nommer un sous dossier, photo non exportée");
}

// Without division folders the two namesakes collide and one is refused. With them each file has
// its own folder and both are written. The remaining cases give the division a name that is a path
// rather than a plain folder name, in both kinds of export.
INSTANTIATE_TEST_SUITE_P(
    Cas, ExportNomsTest,
    ::testing::Values(
        CasExportNoms{"SameName", false, false, nullptr, {U("MARTIN.Léa.jpg")}, {DejaPris}},
        CasExportNoms{"SameNameOtherDivisions", false, true, nullptr,
                      {U("2NDE A/MARTIN.Léa.jpg"), U("3EME 2/MARTIN.Léa.jpg")}, {}},
        CasExportNoms{"DivisionDotDot", false, true, "..", {U("3EME 2/MARTIN.Léa.jpg")}, {divisionRefusee("..")}},
        CasExportNoms{"DivisionSlash", false, true, "/", {U("3EME 2/MARTIN.Léa.jpg")}, {divisionRefusee("/")}},
        CasExportNoms{"DivisionPath", false, true, "../../tmp", {U("3EME 2/MARTIN.Léa.jpg")},
                      {divisionRefusee("../../tmp")}},
        CasExportNoms{"TouchPanelDivisionDotDot", true, true, "..", {U("3EME 2/7.14-01-2025-08h07.jpg")},
                      {divisionRefusee("..")}}),
    [](const ::testing::TestParamInfo<CasExportNoms>& info) { return std::string(info.param.nom); });

}  // namespace
