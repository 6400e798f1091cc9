// The export of the stored photos into a temporary folder and the purge of
// photos without individual, on the school and a photo database.
#include "terminals/gestion_photo.h"
#include "foundation/common/user_settings.h"
#include "individuals/photos/photos_test_support.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageReader>
#include <gtest/gtest.h>

namespace {

// Starts each test from four photos, three of known individuals and one without, with the export
// settings blanked. The tests then run TgestionPhoto on real folders and real databases and check
// the files, the messages and the remaining rows.
class GestionPhotoTest : public PhotosDbTest {
protected:
  void SetUp() override {
    PhotosDbTest::SetUp();
    // Exporter saves its settings at the end, so without this a test would start from the folder
    // and type of the one before.
    for (const char* cle : {"exportPhoto_Dir", "exportPhoto_trieDivision", "exportPhoto_NomFichierPhotoType",
                            "exportPhoto_separNomPrenom"})
      EcrireRegistreProgramme(true, QString::fromLatin1(cle), QString());
    // Léa MARTIN (2NDE A, matricule), Hugo MARTIN (6EME 1, matricule),
    // Chloé DUPONT (1ERE B, no matricule) and a photo of no individual.
    int i = 0;
    // The ids are 1, 2, 3 and 999, as the expected file names show. The counter i varies only the
    // colour of the test picture.
    for (int id : {Ecole::Individu::MartinLea, Ecole::Individu::MartinHugo, Ecole::Individu::DupontChloe, 999}) {
      module().EnregistrerPhoto(ImageDeTest(120, 160, QColor(40 * i++, 90, 160)), id);
      // Fixes the photo date so type 0 names can be predicted: the minute is the last digit of the
      // id, giving 08:01 for individual 1 and 08:09 for 999.
      photosExec(QStringLiteral("update PHOTO set DATE_HEURE = ? where INDIVIDU = ?"),
                 {QStringLiteral("2025-01-14 08:0%1:00").arg(id % 10), id});
    }
  }

  // Creates the parent folders as needed. The default content is one byte, which the export test
  // uses to tell these files from real JPEGs.
  void fichier(const QString& chemin, const QByteArray& contenu = "x") {
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenu);
  }
  // Every file under the folder, relative, sorted.
  QStringList contenu(const QString& dossier) {
    // Goes one level down, which is as deep as an export writes.
    QStringList noms;
    const QDir d(dossier);
    for (const QString& sous : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
      for (const QString& f : QDir(d.filePath(sous)).entryList(QDir::Files)) noms << sous + "/" + f;
    noms << d.entryList(QDir::Files);
    noms.sort();
    return noms;
  }

  // Records the messages so that tests can read them back through shown and lastText.
  RecordingUserInteraction ui;
};

// One export and the complete folder listing expected after it, so a file wrongly kept and a file
// wrongly removed both fail the case.
struct CasExport {
  const char* nom;
  int type;
  bool division;
  QStringList attendus;  // the folder afterwards
  QStringList erreurs;
};

class ExportTypes : public GestionPhotoTest, public ::testing::WithParamInterface<CasExport> {};

TEST_P(ExportTypes, NamesFoldersJpegsAndWhatStays) {
  const CasExport& c = GetParam();
  QTemporaryDir sortie;
  const QString dossier = sortie.path();
  // Files of someone else, and files an earlier export of each kind left.
  fichier(dossier + "/notes.txt");
  // A .jpg whose name fits neither pattern: the extension alone must not get a file removed.
  fichier(dossier + "/photo classe.jpg");
  fichier(dossier + "/2NDE A/autre.jpg");
  // An earlier type 0 file of individual 1. Its date differs from today's export name, so it would
  // stay beside the new file if it were not removed first.
  fichier(dossier + "/1.01-01-2020-10h00.jpg");
  fichier(dossier + "/2NDE A/1.01-01-2020-10h00.jpg");
  // No individual 7 is exported, so this file can disappear only through the type 3 pattern, not
  // by being overwritten.
  fichier(dossier + "/7.jpg");
  fichier(dossier + "/2NDE A/1.jpg");

  TgestionPhoto g;
  // Supplies the "." separator that the type 1 names and the last check below rely on.
  g.Charger();
  g.Dossier = dossier;
  g.TypeNomFichier = c.type;
  g.TrierParDivision = c.division;
  g.Exporter();

  EXPECT_EQ(contenu(dossier), c.attendus);
  EXPECT_EQ(g.Erreurs, c.erreurs);
  // Every file this export wrote is a JPEG, whatever PHOTO holds.
  for (const QString& nom : c.attendus) {
    const QString chemin = dossier + "/" + nom;
    // The one-byte files are not pictures and would fail the format check.
    if (QFileInfo(chemin).size() <= 1) continue;  // the files laid down above
    QImageReader lecteur(chemin);
    EXPECT_EQ(lecteur.format(), QByteArray("jpeg")) << nom.toStdString();
    // The size of the stored picture comes through the conversion unchanged.
    EXPECT_EQ(lecteur.read().size(), QSize(120, 160)) << nom.toStdString();
  }
  // The settings are kept for the next export.
  EXPECT_EQ(LireRegistreProgramme(true, "exportPhoto_Dir", QString()), dossier);
  // Exporter saves by itself; the test makes no call to Enregistrer.
  EXPECT_EQ(LireRegistreProgramme(true, "exportPhoto_NomFichierPhotoType", QString()), QString::number(c.type));
  EXPECT_EQ(LireRegistreProgramme(true, "exportPhoto_trieDivision", QString()), c.division ? "1" : "0");
  EXPECT_EQ(LireRegistreProgramme(true, "exportPhoto_separNomPrenom", QString()), ".");
}

// The files that must outlive every type of export; avec adds them to each expected list.
const QStringList Etrangers{U("2NDE A/autre.jpg"), U("notes.txt"), U("photo classe.jpg")};
QStringList avec(QStringList noms) {
  noms << Etrangers;
  // Sorted as contenu sorts, so the cases can list their names in any order.
  noms.sort();
  return noms;
}

// The photo of 999 appears in no case, neither as a file nor as an error. In the
// RegistrationNumber case Chloé has no number, so three individuals give two files and one error
// line. In the Tablet case "2NDE A/1.jpg" goes although the new files land in the main folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportTypes,
    ::testing::Values(
        // Type 0 replaces its own earlier files, in the division folders too.
        CasExport{"TouchPanel", 0, false,
                  avec({U("1.14-01-2025-08h01.jpg"), U("2.14-01-2025-08h02.jpg"), U("3.14-01-2025-08h03.jpg"),
                        U("7.jpg"), U("2NDE A/1.jpg")}),
                  {}},
        CasExport{"TouchPanelByDivision", 0, true,
                  avec({U("2NDE A/1.14-01-2025-08h01.jpg"), U("6EME 1/2.14-01-2025-08h02.jpg"),
                        U("1ERE B/3.14-01-2025-08h03.jpg"), U("7.jpg"), U("2NDE A/1.jpg")}),
                  {}},
        // Types 1 and 2 replace only what they write.
        CasExport{"NameAndFirstName", 1, false,
                  avec({U("MARTIN.Léa.jpg"), U("MARTIN.Hugo.jpg"), U("DUPONT.Chloé.jpg"), U("7.jpg"),
                        U("2NDE A/1.jpg"), U("1.01-01-2020-10h00.jpg"), U("2NDE A/1.01-01-2020-10h00.jpg")}),
                  {}},
        CasExport{"RegistrationNumber", 2, true,
                  avec({U("2NDE A/070123456AA.jpg"), U("6EME 1/070123457BB.jpg"), U("7.jpg"), U("2NDE A/1.jpg"),
                        U("1.01-01-2020-10h00.jpg"), U("2NDE A/1.01-01-2020-10h00.jpg")}),
                  {U("Erreur export DUPONT Chloé (3) : pas de matricule, photo non exportée")}},
        // Type 3 (the tablet) replaces its own "<id>.jpg" files.
        CasExport{"Tablet", 3, false,
                  avec({U("1.jpg"), U("2.jpg"), U("3.jpg"), U("1.01-01-2020-10h00.jpg"),
                        U("2NDE A/1.01-01-2020-10h00.jpg")}),
                  {}}),
    [](const ::testing::TestParamInfo<CasExport>& info) { return std::string(info.param.nom); });

// The second load uses the same object, which shows that Charger replaces all four fields rather
// than filling in missing ones.
TEST_F(GestionPhotoTest, SettingsReadWithTheirDefaults) {
  TgestionPhoto g;
  g.Charger();
  EXPECT_EQ(g.Dossier, QString());
  EXPECT_EQ(g.TypeNomFichier, 0);
  EXPECT_FALSE(g.TrierParDivision);
  EXPECT_EQ(g.Separateur, ".");
  EcrireRegistreProgramme(true, "exportPhoto_trieDivision", "1");
  EcrireRegistreProgramme(true, "exportPhoto_NomFichierPhotoType", "2");
  EcrireRegistreProgramme(true, "exportPhoto_separNomPrenom", "_");
  EcrireRegistreProgramme(true, "exportPhoto_Dir", "/srv/photos");
  g.Charger();
  EXPECT_EQ(g.Dossier, "/srv/photos");
  EXPECT_EQ(g.TypeNomFichier, 2);
  EXPECT_TRUE(g.TrierParDivision);
  EXPECT_EQ(g.Separateur, "_");
}

// Charger is not called here, so the fields not set below keep the defaults of the class.
TEST_F(GestionPhotoTest, OnlyTheSelectionWithItsSeparator) {
  QTemporaryDir sortie;
  TgestionPhoto g;
  g.Dossier = sortie.path();
  g.TypeNomFichier = TgestionPhoto::NomPrenom;
  g.Separateur = "_";
  // Of the individuals with a photo, only Léa is in division 1. The others are left out without
  // becoming errors.
  g.Condition = "INDIVIDU.DIVISION = 1";
  g.Exporter();
  EXPECT_EQ(QDir(sortie.path()).entryList(QDir::Files), QStringList{U("MARTIN_Léa.jpg")});
  EXPECT_EQ(g.Exportees, 1);
}

// Runs two exports: one whose folder choice is cancelled, and one whose chosen folder is used.
TEST_F(GestionPhotoTest, AMissingFolderIsAskedAfterTheMessage) {
  QTemporaryDir sortie;
  QString depart;
  // Returning an empty string is how the dialog reports a cancel. The captured start folder shows
  // that the dialog opens on the configured path, even though it does not exist.
  TgestionPhoto::DemanderDossier = [&](const QString& d) {
    depart = d;
    return QString();
  };
  TgestionPhoto g;
  g.Dossier = sortie.path() + "/absent";
  g.TypeNomFichier = TgestionPhoto::TouchPanel;
  g.Exporter();
  EXPECT_EQ(depart, sortie.path() + "/absent");
  // One message in all: the cancelled export says nothing more after the question.
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ui.lastText(), TgestionPhoto::MessageChoixDossier(0));
  EXPECT_TRUE(ui.lastText().contains(U("les autres fichiers sont conservés")));
  EXPECT_EQ(g.Exportees, 0) << "cancelled: nothing exported";
  EXPECT_FALSE(QDir(sortie.path() + "/absent").exists());

  TgestionPhoto::DemanderDossier = [&](const QString&) { return sortie.path(); };
  // A type that removes no earlier files, so the message expected below is the short one, without
  // the warning.
  g.TypeNomFichier = TgestionPhoto::Matricule;
  g.Dossier.clear();
  g.Exporter();
  EXPECT_EQ(ui.lastText(), U("Choisissez le dossier ou les photos seront exportées"));
  EXPECT_EQ(g.Dossier, sortie.path());
  // Léa and Hugo have a registration number; Chloé's photo is left out.
  EXPECT_EQ(g.Exportees, 2);
  // The callback refers to local variables of this test and must not outlive it.
  TgestionPhoto::DemanderDossier = nullptr;
}

// With 998 added to the four photos of SetUp there are five, two of them without individual: the
// message says 2 out of 5, and three rows stay.
TEST_F(GestionPhotoTest, ThePurgeRemovesPhotosOfIndividualsGone) {
  module().EnregistrerPhoto(ImageDeTest(50, 50), 998);
  TgestionPhoto g;
  g.SupprimerPhotosOrphelines();
  EXPECT_EQ(ui.lastText(), U("2 photos supprimées sur 5 photos"));
  EXPECT_EQ(photosScalar("select count(*) from PHOTO").toInt(), 3);
  EXPECT_EQ(photosScalar("select count(*) from PHOTO where INDIVIDU in (998, 999)").toInt(), 0);
}

}  // namespace
