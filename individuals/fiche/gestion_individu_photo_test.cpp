// The photo in the individual's file: its frame on "Informations", the
// thumbnail beside the banner, and the pending changes of an edit.
#include "individuals/fiche/gestion_individu_form.h"
#include "individuals/fiche/gestion_individu_test_support.h"
#include "app/data/nav_frame.h"
#include "individuals/photos/frame_photo.h"
#include "individuals/photos/frame_photo_display.h"
#include "individuals/photos/image_zyl.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/data/field.h"
#include "platform/testing/screenshot.h"
#include "platform/ui/db_image.h"
#include <QtCore/QFileInfo>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <gtest/gtest.h>

namespace {
namespace Ind = Ecole::Individu;
QString U(const char* s) { return QString::fromUtf8(s); }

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
  EXPECT_EQ(f.IdentitePanel->width(), 589);
  EXPECT_EQ(f.NavFrame1->width(), 589);
  EXPECT_GE(f.FramePhotoDisplay1->geometry().left(), f.IdentitePanel->geometry().right())
      << "the thumbnail beside the banner";
  RenderScreenshot(f, U("individuals_fiche_photo_fichier.png"));
  f.InformationTPC->setCurrentWidget(f.Informations);
  disposer(f);
  EXPECT_TRUE(f.FramePhoto1->isVisibleTo(&f));
  RenderScreenshot(f, U("individuals_fiche_photo_informations.png"));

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
  EXPECT_GT(f.IdentitePanel->width(), 589);

  // Back on Chloé, then a new record: no photo any more.
  f.AfficherIndividu(Ind::DupontChloe);
  disposer(f);
  EXPECT_EQ(f.IdentitePanel->width(), 589);
  f.NavFrame1AjouterClick();
  EXPECT_EQ(f.FramePhoto1->IdIndividu, 0);
  EXPECT_FALSE(f.FramePhoto1->PhotoPresente);
  EXPECT_TRUE(f.FramePhotoDisplay1->isHidden());
  f.NavFrame1AnnulerClick();
  EXPECT_EQ(f.FramePhoto1->IdIndividu, f.Fiche()->IdCourant());
  EXPECT_EQ(!f.FramePhotoDisplay1->isHidden(), f.Fiche()->IdCourant() == Ind::DupontChloe) << f.Fiche()->IdCourant();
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
    DataModPhotos()->AnnulerModifications();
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
    EXPECT_EQ(f.IdentitePanel->width() == 589, c.photoAvant);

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

}  // namespace
