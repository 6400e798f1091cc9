// The photo in the individual's file: its frame on "Informations", the
// thumbnail beside the banner, and the pending changes of an edit.
#include "individuals/fiche/gestion_individu_form.h"
#include "individuals/fiche/gestion_individu_test_support.h"
#include "app/data/nav_frame.h"
#include "foundation/common/user_settings.h"
#include "foundation/ui/chooser_scope.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/zyl_edit.h"
#include "individuals/photos/capture.h"
#include "individuals/photos/frame_photo.h"
#include "individuals/photos/frame_photo_display.h"
#include "individuals/photos/image_zyl.h"
#include "individuals/photos/import_photos_form.h"
#include "individuals/photos/photo_windows.h"
#include "individuals/photos/scanner_photo.h"
#include "individuals/photos/scanner_photo_form.h"
#include "individuals/photos/webcam_control.h"
#include "individuals/photos/webcam_form.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/data/field.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "platform/ui/db_image.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QTabWidget>
#include <gtest/gtest.h>

namespace {
namespace Ind = Ecole::Individu;

QImage Image(int largeur, int hauteur, QColor couleur) {
  QImage image(largeur, hauteur, QImage::Format_RGB32);
  image.fill(couleur);
  QPainter p(&image);
  p.setPen(QPen(Qt::black, 3));
  p.drawLine(0, 0, largeur, hauteur);
  return image;
}

class FichePhotoTest : public FicheFormTest {
protected:
  // The layout settled, as shown.
  void disposer(TFGestionIndividu& f) {
    f.resize(1000, 700);
    f.layout()->activate();
    QCoreApplication::processEvents();
  }
  // The photo stored for an individual (empty when none), from its database.
  QImage stockee(int id) {
    auto att = Attachment::attach(TestDb::optionsFor(photosPath));
    Transaction tr(*att);
    const QVariant v = selectValue(tr, U("select PHOTO from PHOTO where INDIVIDU = ?"), {id});
    tr.commit();
    return QImage::fromData(v.toByteArray());
  }
};

// File mode: the path in PHOTO_FILENAME is shown by the frame and the
// thumbnail, and the navigator and the banner leave the thumbnail its place.
TEST_F(FichePhotoTest, APhotoFileShowsInTheFrameAndTheThumbnailAndNarrowsTheBanner) {
  const QString chemin = tmp.path() + U("/chloe.jpg");
  ASSERT_TRUE(Image(240, 320, QColor(40, 120, 200)).save(chemin, "JPEG"));
  exec(U("update INDIVIDU set PHOTO_FILENAME = ? where ID = ?"), {chemin, Ind::DupontChloe});

  TFGestionIndividu& f = ouvrir(Ind::DupontChloe);
  disposer(f);
  ASSERT_FALSE(f.FramePhoto1->ModeBase());
  EXPECT_EQ(f.FramePhoto1->parentWidget(), f.Informations);
  EXPECT_TRUE(f.FramePhoto1->PhotoPresente);
  EXPECT_EQ(f.FramePhoto1->ImageFichier().size(), QSize(240, 320));
  EXPECT_TRUE(f.FramePhotoDisplay1->isVisible());
  EXPECT_TRUE(f.FramePhotoDisplay1->PhotoPresente);
  EXPECT_GT(f.FramePhotoDisplay1->Photo->pixmap().height(), 60) << "the picture fills the thumbnail";
  EXPECT_EQ(f.IdentitePanel->width(), 629);
  EXPECT_EQ(f.NavFrame1->width(), 629);
  EXPECT_GE(f.FramePhotoDisplay1->geometry().left(), f.IdentitePanel->geometry().right())
      << "the thumbnail beside the banner";
  RenderScreenshot(f, U("individuals_fiche_photo_fichier.png"));
  f.InformationTPC->setCurrentWidget(f.Informations);
  disposer(f);
  EXPECT_TRUE(f.FramePhoto1->isVisibleTo(&f));
  RenderScreenshot(f, U("individuals_fiche_photo_informations.png"));
  // Beside the thumbnail, every control of the navigator and of the banner
  // ends within them (Annuler, the combo, division and regime whole).
  for (QWidget* cadre : {static_cast<QWidget*>(f.NavFrame1), static_cast<QWidget*>(f.IdentitePanel)})
    for (QWidget* w : cadre->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (w->isVisibleTo(cadre) && w->width() > 1)
        EXPECT_LE(w->geometry().right(), cadre->width() - 1) << w->objectName().toStdString();

  // A click on the thumbnail opens the frame's menu.
  QTest::mousePress(f.FramePhotoDisplay1, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_TRUE(f.FramePhoto1->PopupMenu->isVisible());
  f.FramePhoto1->PopupMenu->hide();

  // Without a photo: no thumbnail, the banner as wide as the pages.
  f.AfficherIndividu(Ind::MartinLea);
  disposer(f);
  EXPECT_FALSE(f.FramePhoto1->PhotoPresente);
  EXPECT_TRUE(f.FramePhoto1->ImageFichier().isNull());
  EXPECT_TRUE(f.FramePhotoDisplay1->isHidden());
  EXPECT_EQ(f.IdentitePanel->width(), f.InformationTPC->width());
  EXPECT_GT(f.IdentitePanel->width(), 629);

  // Back on Chloé, then a new record: no photo any more.
  f.AfficherIndividu(Ind::DupontChloe);
  disposer(f);
  EXPECT_EQ(f.IdentitePanel->width(), 629);
  f.NavFrame1AjouterClick();
  EXPECT_EQ(f.FramePhoto1->IdIndividu, 0);
  EXPECT_FALSE(f.FramePhoto1->PhotoPresente);
  EXPECT_TRUE(f.FramePhotoDisplay1->isHidden());
  f.NavFrame1AnnulerClick();
  EXPECT_EQ(f.FramePhoto1->IdIndividu, f.Fiche()->IdCourant());
  EXPECT_EQ(!f.FramePhotoDisplay1->isHidden(), f.Fiche()->IdCourant() == Ind::DupontChloe) << f.Fiche()->IdCourant();
}

// A right click on the photo frame shows the frame's own menu, not the
// file's Copier/Coller menu over it (the frame opens its menu on the press,
// the context-menu event that follows reaches the file).
TEST_F(FichePhotoTest, ARightClickOnThePhotoShowsTheFramesOwnMenu) {
  TFGestionIndividu& f = ouvrir(Ind::DupontChloe);
  disposer(f);
  f.InformationTPC->setCurrentWidget(f.Informations);
  disposer(f);
  ASSERT_TRUE(f.FramePhoto1->isVisible());
  const QPoint ici(10, 10);
  QTest::mousePress(f.FramePhoto1, Qt::RightButton, {}, ici);
  QContextMenuEvent menu(QContextMenuEvent::Mouse, ici, f.FramePhoto1->mapToGlobal(ici));
  QCoreApplication::sendEvent(f.FramePhoto1, &menu);
  QTest::mouseRelease(f.FramePhoto1, Qt::RightButton, {}, ici);
  EXPECT_TRUE(f.FramePhoto1->PopupMenu->isVisible());
  EXPECT_FALSE(f.PopupMenu1->isVisible()) << "the file's Copier/Coller menu covers the photo's";
  EXPECT_EQ(QApplication::activePopupWidget(), f.FramePhoto1->PopupMenu);
  QStringList entrees;
  for (QAction* a : f.FramePhoto1->PopupMenu->actions()) entrees << a->text();
  EXPECT_TRUE(entrees.contains(U("Charger une photo depuis un fichier"))) << entrees.join(U(" | ")).toStdString();
  while (QWidget* p = QApplication::activePopupWidget()) p->close();

  // Elsewhere on the file, its own Copier/Coller menu still opens.
  QContextMenuEvent ailleurs(QContextMenuEvent::Mouse, QPoint(5, 5), f.mapToGlobal(QPoint(5, 5)));
  QCoreApplication::sendEvent(&f, &ailleurs);
  EXPECT_TRUE(f.PopupMenu1->isVisible());
  f.PopupMenu1->hide();
}

// File mode: the deletion while editing clears the path with the record:
// dropped by "Annuler", stored by "Valider" (the file itself kept when asked so).
TEST_F(FichePhotoTest, AFileModeDeletionFollowsTheRecord) {
  const QString chemin = tmp.path() + U("/chloe.jpg");
  ASSERT_TRUE(Image(120, 160, Qt::red).save(chemin, "JPEG"));
  exec(U("update INDIVIDU set PHOTO_FILENAME = ? where ID = ?"), {chemin, Ind::DupontChloe});
  TFGestionIndividu& f = ouvrir(Ind::DupontChloe);
  const auto chemin_stocke = [&] {
    return scalar(U("select coalesce(PHOTO_FILENAME, '') from INDIVIDU where ID = ?"), {Ind::DupontChloe}).toString();
  };
  for (const bool valider : {false, true}) {
    SCOPED_TRACE(valider ? "Valider" : "Annuler");
    f.NavFrame1ModifierClick();
    ASSERT_FALSE(f.BrowseMode);
    ui.answers = {MsgButton::Oui, MsgButton::Non};  // delete, keep the file
    f.FramePhoto1->SupprimerPhoto();
    EXPECT_FALSE(f.FramePhoto1->PhotoPresente);
    EXPECT_EQ(chemin_stocke(), chemin) << "nothing stored while editing";
    if (valider) f.NavFrame1ValiderClick();
    else f.NavFrame1AnnulerClick();
    EXPECT_TRUE(f.BrowseMode);
    EXPECT_EQ(chemin_stocke(), valider ? QString() : chemin);
    EXPECT_EQ(f.FramePhoto1->PhotoPresente, !valider);
    EXPECT_EQ(!f.FramePhotoDisplay1->isHidden(), !valider);
    EXPECT_TRUE(QFileInfo::exists(chemin));
  }
}

// Database mode: a paste or a deletion while editing waits for the record:
// "Valider" stores it once the record is committed, "Annuler" drops it.
TEST_F(FichePhotoTest, APhotoChangedWhileEditingIsStoredByValiderAndDroppedByAnnuler) {
  struct Cas {
    const char* nom;
    bool photoAvant;
    bool coller;  // else delete
    bool valider;
  };
  const Cas cas[] = {
      {"paste on none, Valider", false, true, true},
      {"paste on none, Annuler", false, true, false},
      {"paste over one, Valider", true, true, true},
      {"delete, Annuler", true, false, false},
      {"delete, Valider", true, false, true},
  };
  basePhotos();
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  ASSERT_TRUE(f.FramePhoto1->ModeBase());
  EXPECT_FALSE(f.FramePhoto1->PanelEdit->isVisibleTo(f.FramePhoto1)) << "browsing";
  // The menu's format entry, forwarded by the file, reaches the thumbnail too.
  const bool ajuste = DataModPhotos()->AjusterAuCadre();
  f.FramePhoto1Changerformatadapteraucadretailleoriginal1Click();
  EXPECT_EQ(DataModPhotos()->AjusterAuCadre(), !ajuste);
  EXPECT_EQ(f.FramePhoto1->DBImage1->Stretch(), !ajuste);
  EXPECT_EQ(f.FramePhotoDisplay1->DBImage1->Stretch(), !ajuste);
  const QImage rouge = Image(160, 120, Qt::red);
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    f.FramePhoto1->AnnulerPhoto();
    {
      auto att = Attachment::attach(TestDb::optionsFor(photosPath));
      Transaction tr(*att);
      executeSql(tr, U("delete from PHOTO"));
      tr.commit();
    }
    if (c.photoAvant) DataModPhotos()->EnregistrerPhoto(rouge, Ind::MartinLea);
    f.AfficherIndividu(Ind::MartinLea);
    disposer(f);
    ASSERT_EQ(f.FramePhoto1->PhotoPresente, c.photoAvant);
    EXPECT_EQ(!f.FramePhotoDisplay1->isHidden(), c.photoAvant);
    EXPECT_EQ(f.IdentitePanel->width() == 629, c.photoAvant);

    f.NavFrame1ModifierClick();
    ASSERT_FALSE(f.BrowseMode);
    EXPECT_TRUE(f.FramePhoto1->PanelEdit->isVisibleTo(f.FramePhoto1));
    EXPECT_TRUE(f.FramePhoto1->ButtonDeletePhoto->isEnabled());
    if (c.coller) {
      QGuiApplication::clipboard()->setImage(Image(100, 200, Qt::green));
      ui.answers = {MsgButton::Oui};  // "Une photo existe déjà…" when there is one
      f.FramePhoto1->Coller();
      EXPECT_TRUE(f.FramePhoto1->PhotoPresente);
    } else {
      ui.answers = {MsgButton::Oui};
      f.FramePhoto1->SupprimerPhoto();
      EXPECT_FALSE(f.FramePhoto1->PhotoPresente);
    }
    // Another page while editing keeps the pending change.
    f.InformationTPC->setCurrentWidget(f.Situation);
    f.InformationTPC->setCurrentWidget(f.Informations);
    EXPECT_EQ(stockee(Ind::MartinLea).isNull(), !c.photoAvant) << "nothing stored while editing";

    if (c.valider) f.NavFrame1ValiderClick();
    else f.NavFrame1AnnulerClick();
    ASSERT_TRUE(f.BrowseMode);
    EXPECT_FALSE(f.FramePhoto1->PanelEdit->isVisibleTo(f.FramePhoto1));
    const QImage apres = stockee(Ind::MartinLea);
    const bool attendue = c.valider ? c.coller : c.photoAvant;
    const QSize taille = c.valider ? QSize(100, 200) : QSize(160, 120);
    EXPECT_EQ(!apres.isNull(), attendue);
    if (attendue) {
      EXPECT_EQ(apres.size(), taille);
      EXPECT_EQ(f.FramePhoto1->DBImage1->Picture().size(), taille);
    }
    EXPECT_EQ(f.FramePhoto1->PhotoPresente, attendue);
    EXPECT_EQ(!f.FramePhotoDisplay1->isHidden(), attendue);
    if (c.valider) EXPECT_TRUE(f.Fiche()->EtapesJouees.contains(U("Photo")));
  }
}

// The other windows that store a photo, as a user stores one there for an
// individual: the webcam window's "Enregistrer" (the individual picked in
// its list) and "Importer les photos" (a folder with the individual's file).
struct AutreFenetre {
  const char* nom;
  std::function<void(int id, QSize& taille)> enregistrer;  // the size stored
};

class FichePhotoAutresFenetresTest : public FichePhotoTest, public ::testing::WithParamInterface<const char*> {
protected:
  void TearDown() override {
    SetFabriqueSourceCapture(nullptr);
    TWebCamFormU::ListeIndividus = nullptr;
    FichePhotoTest::TearDown();
  }
  // The webcam window: started, a still captured, the individual chosen in
  // its list, "Enregistrer".
  QSize parWebcam(int id) {
    SetFabriqueSourceCapture([] { return std::make_unique<SourceCaptureFactice>(); });
    TWebCamFormU::ListeIndividus = [] { return static_cast<DataSet*>(&cdm()->ListIndividuCDS); };
    TWebCamFormU webcam;
    webcam.show();
    webcam.BtnDemarrer->click();
    webcam.BtnCapturer->click();
    webcam.ComboIndividu->setCurrentIndex(webcam.ComboIndividu->findData(id));
    EXPECT_EQ(webcam.IndividuChoisi(), id);
    webcam.BtnEnregistrer->click();
    return QSize(200, 151);
  }
  // "Importer les photos" on a folder holding the individual's file
  // ("nom-prenom.jpg", separator "-").
  QSize parImport(int id) {
    const QString nom = id == Ind::MartinLea ? U("martin-lea.jpg") : U("dupont-chloe.jpg");
    QTemporaryDir dossier;
    const QSize taille = ++imports % 2 ? QSize(120, 160) : QSize(160, 90);
    EXPECT_TRUE(Image(taille.width(), taille.height(), QColor(200, 160, 40)).save(dossier.filePath(nom), "JPEG"));
    TFormImportPhotos import;
    import.show();
    import.EditSeparateur->setText(U("-"));
    ChooserScope choix({dossier.path()});
    ModalScript script;
    script.then("TFRichEditInfo", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    import.BtnExecuter->click();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(import.Import().Importees, 1);
    return taille;
  }
  QSize enregistrer(int id) { return QString::fromLatin1(GetParam()) == U("webcam") ? parWebcam(id) : parImport(id); }
  int imports = 0;
};

// Another window stores photos while the file shows Léa: the file keeps
// Léa's photo row, its deletion never reaches another's photo, a pending
// paste survives; a store on Léa herself shows at once while browsing, and
// after the pending change is decided while editing.
TEST_P(FichePhotoAutresFenetresTest, AStoreElsewhereNeverTakesTheFilesPhotoRow) {
  basePhotos();
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  f.InformationTPC->setCurrentWidget(f.Informations);
  disposer(f);
  ASSERT_TRUE(f.FramePhoto1->ModeBase());

  // Chloé's photo stored elsewhere: Léa's frame still shows none.
  QSize chloe = enregistrer(Ind::DupontChloe);
  ASSERT_EQ(stockee(Ind::DupontChloe).size(), chloe);
  EXPECT_EQ(f.FramePhoto1->IdIndividu, Ind::MartinLea);
  EXPECT_FALSE(f.FramePhoto1->PhotoPresente);
  EXPECT_TRUE(f.FramePhoto1->DBImage1->Picture().isNull()) << "another individual's photo under Léa's banner";
  EXPECT_TRUE(f.FramePhotoDisplay1->isHidden());
  // "Supprimer la photo" on Léa's file deletes no one's photo.
  f.NavFrame1ModifierClick();
  ui.answers = {MsgButton::Oui};
  f.FramePhoto1->SupprimerPhoto();
  f.NavFrame1ValiderClick();
  EXPECT_EQ(stockee(Ind::DupontChloe).size(), chloe) << "Chloé's photo deleted from Léa's file";

  // A paste waiting for "Valider" while Chloé's photo is stored again.
  f.NavFrame1ModifierClick();
  QGuiApplication::clipboard()->setImage(Image(100, 200, Qt::green));
  f.FramePhoto1->Coller();
  chloe = enregistrer(Ind::DupontChloe);
  EXPECT_EQ(f.FramePhoto1->DBImage1->Picture().size(), QSize(100, 200));
  f.NavFrame1ValiderClick();
  EXPECT_EQ(stockee(Ind::MartinLea).size(), QSize(100, 200)) << "the paste was dropped";
  EXPECT_EQ(f.FramePhoto1->DBImage1->Picture().size(), QSize(100, 200));

  // Léa's photo stored elsewhere while browsing: shown at once, thumbnail too.
  const QSize lea = enregistrer(Ind::MartinLea);
  EXPECT_EQ(stockee(Ind::MartinLea).size(), lea);
  EXPECT_EQ(f.FramePhoto1->DBImage1->Picture().size(), lea);
  EXPECT_EQ(f.FramePhotoDisplay1->DBImage1->Picture().size(), lea);
  EXPECT_FALSE(f.FramePhotoDisplay1->isHidden());

  // While a deletion waits: kept until "Annuler", which then shows the
  // photo stored meanwhile.
  f.NavFrame1ModifierClick();
  ui.answers = {MsgButton::Oui};
  f.FramePhoto1->SupprimerPhoto();
  const QSize encore = enregistrer(Ind::MartinLea);
  EXPECT_FALSE(f.FramePhoto1->PhotoPresente) << "the pending deletion stays the user's to decide";
  f.NavFrame1AnnulerClick();
  EXPECT_EQ(stockee(Ind::MartinLea).size(), encore);
  EXPECT_TRUE(f.FramePhoto1->PhotoPresente);
  EXPECT_EQ(f.FramePhoto1->DBImage1->Picture().size(), encore);
  EXPECT_FALSE(f.FramePhotoDisplay1->isHidden());
  EXPECT_EQ(stockee(Ind::DupontChloe).size(), chloe);
  disposer(f);
  RenderScreenshot(f, QStringLiteral("individuals_fiche_photo_autre_fenetre_%1.png").arg(QString::fromLatin1(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Fenetres, FichePhotoAutresFenetresTest, ::testing::Values("webcam", "import"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// "Activer Scanner / WebCam" with a direct webcam: the window offers the
// program's individuals on the one the file shows, each time it is brought
// back, not only the first time.
TEST_F(FichePhotoTest, TheWebcamWindowTakesTheFilesIndividualEachTimeItIsActivated) {
  basePhotos();
  InstallerFenetresPhotos();
  TWebCamControl::SetWebcamDirect(true);
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  ASSERT_TRUE(f.FramePhoto1->ModeWebcam);
  const std::pair<int, const char*> individus[] = {
      {Ind::MartinLea, "MARTIN Léa  (1001)"}, {Ind::DupontChloe, "DUPONT Chloé  (1003)"}, {Ind::MartinLea, "MARTIN Léa  (1001)"}};
  for (const auto& [id, texte] : individus) {
    SCOPED_TRACE(id);
    f.AfficherIndividu(id);
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.FramePhoto1MenuShowWebcamClick();
    TWebCamFormU* webcam = FenetreWebcam();
    ASSERT_NE(webcam, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(webcam));
    EXPECT_EQ(webcam->IndividuChoisi(), id);
    EXPECT_EQ(webcam->ComboIndividu->currentText(), U(texte));
    EXPECT_GT(webcam->ComboIndividu->count(), 10);
  }
  RenderScreenshot(*FenetreWebcam(), U("individuals_webcam_form_individu_fiche.png"));
  delete FenetreWebcam();
  TWebCamControl::MenuWebcamVisible = nullptr;
  TWebCamControl::MontrerFenetreWebcam = nullptr;
  TWebCamFormU::ListeIndividus = nullptr;
  TDataModPhotos::SaisirTailleMax = nullptr;
  TScannerPhoto::DemanderDossier = nullptr;
  TScannerPhoto::Apercu = nullptr;
}

// Without the photo database, a photo taken from the drop folder is stored
// as a path: that path must still lead to the picture once the watch has
// moved the dropped file aside, or nothing is stored and the user told why.
TEST_F(FichePhotoTest, AScannedPhotoStoredAsAPathOutlivesTheDropFolder) {
  struct Cas {
    const char* nom;
    bool copiePossible;
  };
  TScannerPhoto::Apercu = [](const QString& fichier) { return TScannerPhotoForm::Montrer(fichier); };
  TFGestionIndividu& f = ouvrir(Ind::DupontChloe);
  ASSERT_FALSE(f.FramePhoto1->ModeBase());
  f.InformationTPC->setCurrentWidget(f.Informations);
  const auto chemin = [&] {
    return scalar(U("select coalesce(PHOTO_FILENAME, '') from INDIVIDU where ID = ?"), {Ind::DupontChloe}).toString();
  };
  for (const Cas& c : {Cas{"no place for the copy", false}, Cas{"kept copy", true}}) {
    SCOPED_TRACE(c.nom);
    QTemporaryDir depot;
    if (!c.copiePossible) {
      QFile bouchon(depot.filePath(TScannerPhoto::SousDossierConservees));
      ASSERT_TRUE(bouchon.open(QIODevice::WriteOnly));
    }
    EcrireRegistreProgramme(true, U("scanner_path"), depot.path());
    ui.shown.clear();
    f.FramePhoto1MenuShowWebcamClick();  // "Activer Scanner / WebCam": the watch starts
    ASSERT_NE(ScannerPhoto(), nullptr);
    ScannerPhoto()->Timer()->stop();
    const QString depose = depot.filePath(U("scan.jpg"));
    ASSERT_TRUE(Image(240, 320, QColor(60, 160, 90)).save(depose, "JPEG"));
    ModalScript script;
    script.then("QDialog", [](QWidget* w) { child<QPushButton>(w, "BtnOk")->click(); },
                [](QWidget* w) { return w->windowTitle() == U("Photo"); });
    ScannerPhoto()->Tick();
    ScannerPhoto()->Tick();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_FALSE(QFileInfo::exists(depose)) << "the watch moved the dropped file";
    if (c.copiePossible) {
      EXPECT_TRUE(chemin().startsWith(depot.filePath(TScannerPhoto::SousDossierConservees) + U("/"))) << chemin().toStdString();
      // Another individual and back: the stored path still shows the picture.
      f.AfficherIndividu(Ind::MartinLea);
      f.AfficherIndividu(Ind::DupontChloe);
      disposer(f);
      EXPECT_TRUE(f.FramePhoto1->PhotoPresente) << f.FramePhoto1->MemoPhotoFileName->text().toStdString();
      EXPECT_FALSE(f.FramePhoto1->MemoPhotoFileName->isVisibleTo(f.FramePhoto1));
      EXPECT_EQ(f.FramePhoto1->ImageFichier().size(), QSize(240, 320));
      EXPECT_FALSE(f.FramePhotoDisplay1->isHidden());
      RenderScreenshot(f, U("individuals_fiche_photo_scanner_fichier.png"));
      // The kept copy is never taken for a new scan.
      ScannerPhoto()->Tick();
      ScannerPhoto()->Tick();
      EXPECT_EQ(QDir(depot.filePath(TScannerPhoto::SousDossierConservees)).entryList(QDir::Files).size(), 1);
    } else {
      EXPECT_EQ(chemin(), QString()) << "nothing stored";
      ASSERT_EQ(ui.shown.size(), 2);
      EXPECT_TRUE(ui.lastText().startsWith(U("Impossible de conserver la photo scannée"))) << ui.lastText().toStdString();
    }
    f.FramePhoto1MenuShowWebcamClick();  // the watch stops
    EXPECT_EQ(ScannerPhoto(), nullptr);
  }
  TScannerPhoto::Apercu = nullptr;
}

}  // namespace
