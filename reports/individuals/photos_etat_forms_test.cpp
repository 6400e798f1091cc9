// "Photos" run as the user runs it, on the school with a photo database
// beside it: MARTIN Léa, DUPONT Chloé and DUPONT Nathan have a photo.
#include "reports/individuals/photos_etat_forms.h"
#include "foundation/data/parameters.h"
#include "foundation/ui/dataset_list_box.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_radio_group.h"
#include "individuals/photos/data_mod_photos.h"
#include "individuals/photos/image_zyl.h"
#include "individuals/photos/photos_test_support.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/db/schema_runner.h"
#include "platform/report/prepared_report.h"
#include "platform/testing/recording_user_interaction.h"
#include "reports/informations/formes_informations_test_support.h"
#include <QtCore/QBuffer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>

namespace P = EtatPhotos;

namespace {
class PhotosEtatTest : public FormesInformationsTest {
protected:
  // The base fixture runs first because tmp and ini come from it. The photo database is then
  // created, filled and committed before the data module opens its own connection, which could not
  // see uncommitted rows.
  void SetUp() override {
    FormesInformationsTest::SetUp();
    ini->SetInstallPath(tmp.path());  // the regime colours go to the test's folder
    const QString chemin = tmp.path() + U("/photos.gdb");
    // The connection that creates the database is detached at once; the rows go in through a fresh
    // attachment.
    Schema::createPhotosDatabase(TestDb::optionsFor(chemin))->detach();
    auto att = Attachment::attach(TestDb::optionsFor(chemin));
    Transaction tr(*att);
    // Raised by 90 before each insert, so the three pictures get hues 90, 180 and 270 and can be
    // told apart in the rendered reports.
    int teinte = 0;
    for (int individu : {1, 3, 4})
      executeSql(tr, U("insert into PHOTO (INDIVIDU, PHOTO) values (?, ?)"),
                 {individu, TImageZyl::VersBitmap(ImageDeTest(90, 120, QColor::fromHsv(teinte += 90, 160, 220)))});
    tr.commit();
    SetDataModPhotos(new TDataModPhotos(nullptr, true, TestDb::optionsFor(chemin)));
  }
  // The module is deleted before the global pointer is cleared, since DataModPhotos() is the only
  // handle on it. The base fixture is torn down last, mirroring SetUp.
  void TearDown() override {
    delete DataModPhotos();
    SetDataModPhotos(nullptr);
    FormesInformationsTest::TearDown();
  }
  // Walks the whole dataset and leaves it at the end, so a caller that reads a field afterwards
  // must call First() again. Empty cards come out as empty strings.
  static QStringList noms(ClientDataSet& cartes) {
    QStringList out;
    for (cartes.First(); !cartes.Eof(); cartes.Next()) out << cartes.FieldByName(U("nomprenom")).AsString();
    return out;
  }
  // Unticks everything before ticking id 1, so the result does not depend on what the window
  // ticked when it opened.
  static void seulementEtab(TFEtatGeneralPhotos& f) {
    f.ListBox1->UnCheckAll();
    f.ListBox1->CheckID(1);
  }
};
}  // namespace

TEST(EtatPhotosRules, WidthVariationAndLogo) {
  // Ten per cent of 200 is 20: the width falls to 180 and x moves right by half of that, from 100
  // to 110. The top and the height stay as they are.
  EXPECT_EQ(P::AjusterLargeur(QRect(100, 5, 200, 50), -10), QRect(110, 5, 180, 50));
  // Widening works the same way round: 15 % adds 30, and x goes back by 15 to 85.
  EXPECT_EQ(P::AjusterLargeur(QRect(100, 5, 200, 50), 15), QRect(85, 5, 230, 50));
  EXPECT_EQ(P::AjusterLargeur(QRect(0, 0, 30, 40), 5), QRect(-1, 0, 32, 40)) << "1.5 rounds to 2, half of 2 is 1";
  // A wide logo is halved on both sides, which keeps its 4:1 shape, while one of 150 by 150
  // already fits and is not enlarged.
  EXPECT_EQ(P::PreparerLogo(ImageDeTest(400, 100)).size(), QSize(200, 50));
  EXPECT_EQ(P::PreparerLogo(ImageDeTest(150, 150)).size(), QSize(150, 150));
  P::TCouleurs c;
  c.Eleves = U("bleu");
  c.Commensaux = U("vert");
  // The second argument is the regime and the third the status. By default only the status counts:
  // 1 takes the pupils' colour, 2 the commensals' and another value, here 7, gives white.
  EXPECT_EQ(P::CouleurFond(c, 3, 1), U("bleu"));
  EXPECT_EQ(P::CouleurFond(c, 3, 2), U("vert"));
  EXPECT_EQ(P::CouleurFond(c, 3, 7), U("blanc"));
  // From here the regime decides and the status is ignored. Regime 4 has no entry in the map, so
  // the result is an empty string, not white.
  c.Type = P::CouleurRegime;
  c.Regimes.insert(3, U("rouge"));
  EXPECT_EQ(P::CouleurFond(c, 3, 1), U("rouge"));
  EXPECT_EQ(P::CouleurFond(c, 4, 1), QString());
}

// A name of 50 characters and a first name of 100, as long as their columns:
// the card carries them whole, alone and together.
TEST(EtatPhotosRules, TheLongestNamesAreKeptWholeOnTheCard) {
  const QString nom = U("DE LA ROCHEFOUCAULD-D'ARGENSON-SAINTE-HÉLÈNE-ÉTIEN");
  // The pattern is 39 characters long, so three copies make 117 and the cut at 100 falls inside a
  // word. The value therefore does not end in a space that trimming could remove unnoticed.
  const QString prenom = U("Marie-Élisabeth Anne-Sophie Ève-Noëlle ").repeated(3).left(100);
  ASSERT_EQ(nom.size(), 50);
  ASSERT_EQ(prenom.size(), 100);
  ClientDataSet individus, cartes;
  for (const char* c : {"NOM", "PRENOM", "DIVISION"}) individus.FieldDefs().Add(U(c), FieldType::String, 100);
  for (const char* c : {"INDIVIDU", "BDG", "REGIMEID", "STATUTID"}) individus.FieldDefs().Add(U(c), FieldType::Integer);
  individus.CreateDataSet();
  individus.Append();
  individus.FieldByName(U("INDIVIDU")).SetAsInteger(1);
  individus.FieldByName(U("NOM")).SetAsString(nom);
  individus.FieldByName(U("PRENOM")).SetAsString(prenom);
  individus.FieldByName(U("STATUTID")).SetAsInteger(1);
  individus.Post();
  P::TOptionsCartes o;
  // The photo lookup below finds nothing, so with this option left on the only individual would be
  // skipped and no card would exist to check.
  o.SeulementAvecPhoto = false;
  EXPECT_EQ(P::RemplirCartes(cartes, individus, o, [](int) { return std::optional<QByteArray>(); }), 1);
  EXPECT_EQ(cartes.FieldByName(U("nom")).AsString(), nom);
  EXPECT_EQ(cartes.FieldByName(U("prenom")).AsString(), prenom);
  // The joined field must hold 50 + 1 + 100 = 151 characters, more than either name column alone.
  EXPECT_EQ(cartes.FieldByName(U("nomprenom")).AsString(), nom + U(" ") + prenom);
}

TEST_F(PhotosEtatTest, DefaultGeometryAndRegimeColours) {
  TFEtatGeneralPhotos f;
  montrer(f, U("etat_photos.png"));
  // Showing the window is enough to write the default page settings; the test changes none of them
  // before reading the table.
  EXPECT_EQ(scalar(U("select CONTENT from PARAMETERS where SECTION = 'Etiquettes photos portrait' and NAME = 'MarginLeft' "
                     "and COMPUTER = '<GLOBAL>'"))
                .toString(),
            U("7"));
  EXPECT_EQ(EnsureParameters().GetGlobalValue(P::Section(false), U("PhotoWidthPourcent")), U("85"));
  EXPECT_EQ(EnsureParameters().GetGlobalValue(P::Section(true), U("PhotoWidthPourcent")), U("100"));

  // A colour given to a regime survives its renaming.
  ASSERT_GT(f.GridCouleurRegime->rowCount(), 0);
  // The regime id travels in the item's user data, as the visible text is the designation that is
  // about to change.
  const int regime = f.GridCouleurRegime->item(0, 0)->data(Qt::UserRole).toInt();
  static_cast<QComboBox*>(f.GridCouleurRegime->cellWidget(0, 1))->setCurrentText(U("jaune"));
  // Closed before the second window is built, so that the second one finds the colour where the
  // first one left it and not in shared widgets.
  f.close();
  // The AAA prefix keeps the renamed regime in row 0, where the assertions below look for it.
  exec(U("update REGIME set DESIGNATION = 'AAA RENOMME' where ID = ?"), {regime});
  TFEtatGeneralPhotos g;
  ASSERT_EQ(g.GridCouleurRegime->item(0, 0)->text(), U("AAA RENOMME"));
  EXPECT_EQ(static_cast<QComboBox*>(g.GridCouleurRegime->cellWidget(0, 1))->currentText(), U("jaune"));
}

TEST_F(PhotosEtatTest, ListWithOrWithoutPhoto) {
  TFEtatGeneralPhotos f;
  montrer(f, U("etat_photos_liste.png"));
  f.RadioGroupType->SetItemIndex(P::ListeAvecSansPhoto);
  f.RadioGroupTypeClick();
  // With this box unticked the list takes in both groups, so a badge with the mark and one without
  // can be expected together.
  f.CheckBoxOnlyWithPhoto->setChecked(false);
  seulementEtab(f);
  QStringList premier, second;
  // Replaces the preview. The first run fills premier, and the next goes to second because premier
  // is no longer empty; clearing premier later sends the third run back to it.
  f.MontrerEtat = [&](Report&) {
    QStringList& b = premier.isEmpty() ? premier : second;
    for (f.dataSDS.First(); !f.dataSDS.Eof(); f.dataSDS.Next()) b << f.dataSDS.FieldByName(U("BADGE")).AsString();
  };
  f.Visualiser->click();
  f.Visualiser->click();
  EXPECT_TRUE(premier.contains(U("1003 #")));
  EXPECT_TRUE(premier.contains(U("1009")));
  // Guards against the mark being added again to rows that already carry it when the same window
  // is run twice.
  EXPECT_EQ(premier, second) << "the same badges the second time";
  // click() is used rather than setChecked() because it also emits clicked, as a user's action
  // does.
  f.CheckBoxOnlyWithoutPhoto->click();
  premier.clear();
  f.Visualiser->click();
  EXPECT_FALSE(premier.contains(U("1003 #")));
  EXPECT_TRUE(premier.contains(U("1009")));
}

// Kind 0 leaves out individuals without photo while the box stays ticked,
// hidden as it is; starting at label 4 gives three empty cards first.
TEST_F(PhotosEtatTest, PhotoLabelsAndBoards) {
  TFEtatGeneralPhotos f;
  montrer(f, U("etat_photos_etiquettes.png"));
  EXPECT_TRUE(f.PanelPhoto->isHidden());
  seulementEtab(f);
  f.EditNumEtiquette->setValue(4);
  f.CheckBoxPrintBadge->setChecked(true);
  verifier(f, visualiser(f, f.Visualiser), U("Etiquettes/photos.full"));
  // Label 4 means 4 - 1 = 3 empty cards, followed by the three individuals with a photo in name
  // order.
  EXPECT_EQ(noms(f.CDSPhotos), (QStringList{QString(), QString(), QString(), U("DUPONT Chloé"), U("DUPONT Nathan"),
                                            U("MARTIN Léa")}));
  // Back to the first label, so the following reports have no empty cards in front.
  f.EditNumEtiquette->setValue(1);
  f.RadioGroupFull->SetItemIndex(0);
  verifier(f, visualiser(f, f.Visualiser), U("Etiquettes/photos"));
  f.CheckBoxPaysage->setChecked(true);
  verifier(f, visualiser(f, f.Visualiser), U("Etiquettes/PhotosPaysage"));
  f.RadioGroupFull->SetItemIndex(1);
  verifier(f, visualiser(f, f.Visualiser), U("Etiquettes/PhotosPaysage.full"));
  // The click runs the handler, which forces the sort to Division and hides the choice: a class
  // board only makes sense grouped by class.
  f.CheckBoxTrombinoscope->click();
  EXPECT_EQ(f.RadioGroupTri->GetSelectedCaption(), U("Division"));
  EXPECT_TRUE(f.RadioGroupTri->isHidden());
  verifier(f, visualiser(f, f.Visualiser), U("Etiquettes/Trombinoscope.full"));
  f.RadioGroupFull->SetItemIndex(0);
  verifier(f, visualiser(f, f.Visualiser), U("Etiquettes/Trombinoscope"));
}

TEST_F(PhotosEtatTest, CardsWithPhoto) {
  TFEtatGeneralPhotos f;
  montrer(f, U("etat_photos_cartes.png"));
  // The lambda is called on the spot: it writes a 400 by 100 picture to the test's folder and
  // hands its path to ChargerLogo.
  f.ChargerLogo([&] {
    const QString fichier = tmp.path() + U("/logo.png");
    ImageDeTest(400, 100, Qt::darkGreen).save(fichier);
    return fichier;
  }());
  EXPECT_EQ(f.Logo.size(), QSize(200, 50));
  seulementEtab(f);
  f.ComboCouleurEleve->setCurrentText(U("bleu"));
  f.RadioGroupType->SetItemIndex(P::Carte3Colonnes);
  // The handler is called directly after the index is set, so that the options for the new kind
  // are shown before they are checked.
  f.RadioGroupTypeClick();
  EXPECT_FALSE(f.CheckboxDivision->isHidden());
  f.CheckBoxPrintBadge->setChecked(true);
  verifier(f, visualiser(f, f.Visualiser), U("Etiquettes/carte_photo"));
  // The field is read from the current row, so the dataset is put back on its first card after the
  // report has run.
  f.CDSPhotos.First();
  EXPECT_EQ(f.CDSPhotos.FieldByName(U("couleur")).AsString(), U("bleu"));
  EXPECT_TRUE(f.Rapport()->findObject(U("MemoPhotoEtab"))->hasPicture);
  f.CheckboxDivision->setChecked(true);
  verifier(f, visualiser(f, f.Visualiser), U("Etiquettes/carte_photo_division"));

  f.RadioGroupType->SetItemIndex(P::Carte2Colonnes);
  f.RadioGroupTypeClick();
  f.CheckBoxTextHautCarte->setChecked(true);
  f.EditTextHautCarte->setText(U("Lycée Jean Moulin 2026"));
  f.ComboBoxPhotoWidthPourcent->setCurrentText(U("-10"));
  verifier(f, visualiser(f, f.Visualiser), U("Etiquettes/carte_2col_texte"));
  const ReportObject* cadre = f.Rapport()->findObject(U("MemoPhoto"));
  // Fatal on purpose, since the next lines dereference the pointer.
  ASSERT_NE(cadre, nullptr);
  EXPECT_EQ(cadre->attr(U("w")).toDouble(), 27.0) << "30 less 10 %";
  EXPECT_EQ(cadre->attr(U("x")).toDouble(), 57.0) << "kept centred: half of -3 is -1.5, rounded to even -2";
}

TEST_F(PhotosEtatTest, WithoutThePhotoDatabase) {
  // The module made by SetUp is deleted before being replaced by one that points to a missing
  // file; TearDown will then delete the replacement.
  delete DataModPhotos();
  SetDataModPhotos(new TDataModPhotos(nullptr, true, TestDb::optionsFor(tmp.path() + U("/absente.gdb"))));
  // Created before the window so that it is in place to record the message raised while the window
  // is shown.
  RecordingUserInteraction ui;
  TFEtatGeneralPhotos f;
  f.show();
  QApplication::processEvents();
  EXPECT_EQ(ui.lastText(), U("Impossible de se connecter à la base des photos"));
}
