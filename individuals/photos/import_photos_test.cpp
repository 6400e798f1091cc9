// The import's match, case by case over a list in memory, and one import of
// a folder into the photo database.
#include "individuals/photos/import_photos.h"
#include "individuals/photos/photos_test_support.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds an individual in the upper-cased form the match expects: "Bernard" and "Hélène" become
// "BERNARD", "HÉLÈNE" and "BERNARD HÉLÈNE". The registration number is kept as given.
IndividuPhoto ind(int id, const char* nom, const char* prenom, const char* matricule = "") {
  const QString n = U(nom).toUpper();
  const QString p = U(prenom).toUpper();
  return IndividuPhoto{id, U(matricule), n, p, n + " " + p};
}

// End of the journal line expected when several individuals fit; the cases put "~" in front of it
// for the path.
const QString Plusieurs = U(" - Photo non importés : Plusieurs individus correspondent au Nom-Prenom de la photo : ");

// One row of the match table. nom becomes the suffix of the test's name, so it must be unique and
// made of letters, digits or underscores; attendu is the expected Id, 0 for nobody.
struct CasMatch {
  const char* nom;
  QList<IndividuPhoto> individus;
  const char* fichier;
  TImportPhotos::Mode mode;
  const char* separateur;
  int attendu;
  QStringList journal;  // "~" stands for the file's path
};

class Match : public ::testing::TestWithParam<CasMatch> {};

// The file name is put under a folder so that each case also checks that folder and extension are
// dropped: "/photos/classe/dupont_jean.jpg" has to be matched as "DUPONT_JEAN".
TEST_P(Match, FileNameToIndividual) {
  const CasMatch& c = GetParam();
  const QString fichier = U("/photos/classe/") + U(c.fichier);
  const CorrespondancePhoto r = TImportPhotos::Chercher(c.individus, fichier, c.mode, U(c.separateur));
  EXPECT_EQ(r.Id, c.attendu);
  QStringList journal;
  // The loop takes each line by value because replace changes the string in place and the case
  // itself is const.
  for (QString l : c.journal) journal << l.replace("~", fichier);
  EXPECT_EQ(r.Journal, journal);
}

// The list holds near misses on purpose: LE GOFF beside LEGOFF, to tell a name of two words from
// one glued together, and three BERNARD, so that the name alone cannot decide between them.
const QList<IndividuPhoto> Classe{ind(1, "DUPONT", "Jean", "070123456AA"), ind(2, "MARTIN", "Paul", "070123457BB"),
                                  ind(3, "LE GOFF", "Anne"), ind(4, "LEGOFF", "Yann"), ind(5, "Bernard", "Hélène"),
                                  ind(6, "BERNARD", "Jean-Pierre"), ind(7, "BERNARD", "Lucie")};

// Two cases traced. "LE GOFF YANN" equals no full name and nobody is named LE, so the first two of
// its three pieces give LEGOFF, and YANN picks 4. "BERNARD-JEAN" splits into BERNARD and JEAN; of
// the three BERNARD, the one whose first name starts with the word JEAN is 6, JEAN-PIERRE.
INSTANTIATE_TEST_SUITE_P(
    Cases, Match,
    ::testing::Values(
        CasMatch{"UnderscoreSeparator", Classe, "dupont_jean.jpg", TImportPhotos::NomPrenom, "_", 1, {U("DUPONT JEAN")}},
        CasMatch{"NameOfTwoWords", Classe, "LE GOFF ANNE.jpg", TImportPhotos::NomPrenom, " ", 3, {U("LE GOFF ANNE")}},
        // No individual named LE: the first two pieces make the name.
        CasMatch{"NameGluedFromTwoPieces", Classe, "LE GOFF YANN.jpg", TImportPhotos::NomPrenom, " ", 4,
                 {U("LEGOFF YANN")}},
        CasMatch{"TwoOfTheSameName", {ind(1, "DUPONT", "Jean"), ind(8, "DUPONT", "Jean")}, "DUPONT JEAN.jpg",
                 TImportPhotos::NomPrenom, " ", 0, {U("~") + Plusieurs}},
        // The only DUPONT is not PAUL: a file naming a first name needs it.
        CasMatch{"OnlyBearerOfTheNameButAnotherFirstName", {ind(1, "DUPONT", "Jean")}, "DUPONT_PAUL.jpg",
                 TImportPhotos::NomPrenom, "_", 0, {}},
        CasMatch{"OnlyBearerOfTheNameAndNoFirstName", {ind(1, "DUPONT", "Jean"), ind(2, "MARTIN", "Paul")},
                 "DUPONT.jpg", TImportPhotos::NomPrenom, "_", 1, {U("DUPONT JEAN")}},
        CasMatch{"AccentsIgnored", Classe, "bernard helene.JPG", TImportPhotos::NomPrenom, " ", 5,
                 {U("BERNARD HÉLÈNE")}},
        CasMatch{"FirstWordOfTheFirstName", Classe, "BERNARD-JEAN.jpg", TImportPhotos::NomPrenom, "-", 6,
                 {U("BERNARD JEAN-PIERRE")}},
        CasMatch{"NobodyOfThatName", Classe, "DURAND_LEO.jpg", TImportPhotos::NomPrenom, "_", 0, {}},
        // Only a one-character separator splits.
        CasMatch{"LongSeparatorLeavesOnePiece", Classe, "DUPONT--JEAN.jpg", TImportPhotos::NomPrenom, "--", 0, {}},
        CasMatch{"RegistrationNumberAnyCase", Classe, "070123457bb.jpeg", TImportPhotos::Matricule, " ", 2, {}},
        CasMatch{"UnknownRegistrationNumber", Classe, "070999999ZZ.jpg", TImportPhotos::Matricule, " ", 0, {}}),
    [](const ::testing::TestParamInfo<CasMatch>& info) { return std::string(info.param.nom); });

class ImportPhotosTest : public PhotosDbTest {
protected:
  // The folder is created first because QImage::save does not make missing folders. ASSERT_TRUE
  // requires a void function, and a failure leaves this helper alone: the calling test goes on.
  void fichierImage(const QString& chemin, int l, int h, const char* format) {
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    ASSERT_TRUE(ImageDeTest(l, h).save(chemin, format));
  }
  RecordingUserInteraction ui;
};

// Six files are laid out and five counted, since the .png is passed over. Three are stored;
// DUPONT.bmp fits two individuals and PETIT_LUCAS.jpg cannot be read, and neither stops the rest.
TEST_F(ImportPhotosTest, AFolderAndItsSubFoldersImported) {
  QTemporaryDir dossier;
  const QString d = dossier.path();
  fichierImage(d + "/2NDE A/MARTIN_LEA.jpg", 600, 400, "JPEG");  // two MARTIN: the first name decides
  fichierImage(d + "/dupont_nathan.JPEG", 300, 600, "JPEG");
  // The only RICHARD; a GIF of one red pixel (Qt reads GIF but does not write it).
  QFile gif(d + "/RICHARD.gif");
  ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
  gif.write(QByteArray::fromHex("474946383961010001008000" "00ff0000000000" "2c00000000010001000002024401003b"));
  // Closed before the import so that the bytes still buffered by QFile are on the disk when the
  // file is read.
  gif.close();
  fichierImage(d + "/DUPONT.bmp", 80, 80, "BMP");    // two DUPONT, no first name
  fichierImage(d + "/notes.png", 80, 80, "PNG");     // not an import extension
  // The name does match an individual, so the failure comes from reading the picture and not from
  // the match.
  QFile casse(d + "/PETIT_LUCAS.jpg");
  ASSERT_TRUE(casse.open(QIODevice::WriteOnly));
  casse.write("pas une image");
  casse.close();
  module();

  TImportPhotos import;
  QList<int> avances;
  EXPECT_EQ(import.Importer(d, TImportPhotos::NomPrenom, "_", 150, [&](int n) { avances << n; }), 5);
  // Progress counts the files dealt with, not the photos stored: the two failures advance it as
  // well.
  EXPECT_EQ(avances, (QList<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(import.Importees, 3);
  EXPECT_EQ(import.MessageResultat(), U("3 photos importées sur 5 fichiers"));
  const QStringList attendu{
      U("Répertoire des photos : ") + d,
      U("MARTIN LÉA"),
      d + U("/2NDE A/MARTIN_LEA.jpg - Photo enregistrée : MARTIN LÉA"),
      U("Fichier ") + d + U("/DUPONT.bmp : aucun individu correspondant"),
      U("PETIT LUCAS"),
      U("Fichier ") + d + U("/PETIT_LUCAS.jpg : image illisible"),
      U("RICHARD LOUIS"),
      d + U("/RICHARD.gif - Photo enregistrée : RICHARD LOUIS"),
      U("DUPONT NATHAN"),
      d + U("/dupont_nathan.JPEG - Photo enregistrée : DUPONT NATHAN"),
  };
  // The comparison covers order as well as text. A matched file gives two lines, the individual
  // and then the outcome; an unmatched one gives a single line. With the folder's line that makes
  // 1 + 2 + 1 + 2 + 2 + 2 = 10.
  EXPECT_EQ(import.Journal, attendu);
  // Stored as bitmaps reduced to the size asked.
  EXPECT_EQ(ImageDepuisBlob(photosScalar("select PHOTO from PHOTO where INDIVIDU = ?", {Ecole::Individu::MartinLea}))
                .size(),
            QSize(150, 100));
  // The longer side is brought to 150 and the proportions kept: 300 x 600 divided by 4 gives 75 x
  // 150, as 600 x 400 gave 150 x 100 above.
  EXPECT_EQ(ImageDepuisBlob(photosScalar("select PHOTO from PHOTO where INDIVIDU = ?", {Ecole::Individu::DupontNathan}))
                .size(),
            QSize(75, 150));
  EXPECT_EQ(photosScalar("select count(*) from PHOTO where INDIVIDU = ?", {Ecole::Individu::RichardLouis}).toInt(), 1);
  // A BMP file starts with the letters BM, so this shows that the GIF was converted and not stored
  // as it came.
  EXPECT_TRUE(photosScalar("select PHOTO from PHOTO where INDIVIDU = ?", {Ecole::Individu::RichardLouis})
                  .toByteArray()
                  .startsWith("BM"));

  // The import settings' separator.
  TImportPhotos::EnregistrerSeparateur("_");
  EXPECT_EQ(TImportPhotos::LireSeparateur(), "_");
  TImportPhotos::EnregistrerSeparateur("");
  EXPECT_EQ(TImportPhotos::LireSeparateur(), " ") << "a blank by default";
}

}  // namespace
