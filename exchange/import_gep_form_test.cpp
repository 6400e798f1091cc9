/*
 * Drives the GEP import window as a user would, against the test school's database, and checks
 * both what the window shows and what ends up in the tables. Most tests write GEP files under the
 * temporary folder, build the window through the fixture, fill its controls and click "OK". The
 * results are then read from the recorded messages, from whether the window closed, and from SQL
 * queries. The temporary folder doubles as the installation folder, so the run's working files
 * land in its Database/GEP, apart from the source files in gep.
 */
#include "exchange/import_gep_form.h"
#include "exchange/gep_fichiers_test_support.h"
#include "foundation/common/messages.h"
#include "platform/base/errors.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/ui/skin_test_support.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_gep.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <gtest/gtest.h>

namespace G = Ecole::Gep;

class ImportGepFormTest : public EcoleConnecteeTest {
protected:
  void SetUp() override {
    EcoleConnecteeTest::SetUp();
    G::Ajouter(*db);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  }
  // Builds the window without showing it, so a test can still change the import's hooks. The hooks
  // set here replace the database copy and the warnings window, and switch the wallets off. One of
  // them captures the fixture, which outlives the window because each test holds the window in a
  // local variable.
  std::unique_ptr<TFImportGep> fenetre() {
    auto f = std::make_unique<TFImportGep>(nullptr, &sql, tmp.path());
    // Reporting success without writing anything lets "OK" go on to the files; a false here would
    // bring up the question whether to continue without a copy.
    f->Import().CopieBase = [](const QString&, QString&) { return true; };
    f->Import().CreerPortesMonnaie = nullptr;
    f->Import().AfficherAvertissements = [this](const QStringList& l, const QString&, const QString&) { avertis << l; };
    return f;
  }
  // findText gives -1 for a missing text, and selecting -1 leaves the list without a choice.
  int indexDe(QComboBox* c, const QString& texte) { return c->findText(texte); }
  SkinProgramme skin;
  RecordingUserInteraction ui;
  QStringList avertis;
};

// The window as it opens: the folders made, the defaults of each control;
// the three checks in their order; "Nouvel Etablissement" frees the code,
// whose small letters become capitals; an empty badge number.
TEST_F(ImportGepFormTest, DefaultsChecksAndPicture) {
  auto f = fenetre();
  f->show();
  EXPECT_TRUE(QDir(tmp.path() + U("/Database/GEP/copy")).exists());
  EXPECT_EQ(f->windowTitle(), U("Importation GEP"));
  EXPECT_EQ(TFImportGep::FiltreFichier(), U("Fichier GEP|*.dbf;*.zip"));
  // "TOUS" is item 0, the eight regimes are items 1 to 8 and "INDETERMINÉ" is item 9; the import's
  // filter takes these same numbers.
  EXPECT_EQ(f->ID_CATSELECT->count(), 10);
  EXPECT_EQ(f->ID_CATSELECT->currentText(), U("TOUS"));
  EXPECT_EQ(f->ID_CATSELECT->itemText(9), U("INDETERMINÉ"));
  EXPECT_EQ(f->TypeEtablissement->currentText(), U("Lycée"));
  EXPECT_EQ(f->NoBadge->text().toInt(), scalar(U("select max(BADGE) + 1 from INDIVIDU")).toInt());
  EXPECT_FALSE(f->CodeEtablissement->isEnabled());
  EXPECT_FALSE(f->Jauge->isVisible());
  EXPECT_FALSE(f->ID_EXTBADGE->isChecked());
  for (TOuiNonGep* s : {f->DivisionRG, f->RegimeRG, f->boursesRG, f->RpRG, f->CcRG, f->CfRG}) EXPECT_FALSE(s->Oui());
  EXPECT_EQ(f->ListeEtablissement->itemText(f->ListeEtablissement->count() - 1), U("Nouvel Etablissement"));
  RenderScreenshot(*f, U("import_gep.png"));

  // Each click stops at the first check that fails, so the test fills in one answer at a time and
  // expects the next message: file, then establishment, then code.
  f->OKBtn->click();
  EXPECT_EQ(ui.lastText(), U("Vous devez sélectionner un fichier GEP"));
  // This test writes no file there: the name alone is enough to move on to the establishment
  // check.
  f->FilenameEditGEP->setText(tmp.path() + U("/gep/F_ELE.DBF"));
  f->OKBtn->click();
  EXPECT_EQ(ui.lastText(), U("Choix d'établissement obligatoire"));
  f->ListeEtablissement->setCurrentIndex(f->ListeEtablissement->count() - 1);
  // Setting the index from code does not emit the combo box's activated signal, so the handler is
  // called directly, here and in the other tests.
  f->ListeEtablissementClick();
  EXPECT_TRUE(f->CodeEtablissement->isEnabled());
  f->OKBtn->click();
  EXPECT_EQ(ui.lastText(), U("Code établissement non saisi"));
  EXPECT_EQ(f->result(), 0);
  EXPECT_FALSE(f->Ferme());

  // The x becomes a capital while the é comes back unchanged.
  EXPECT_EQ(TFImportGep::CodeEtablissementKeyPress(U("xé")), U("Xé"));
  f->ListeEtablissement->setCurrentIndex(indexDe(f->ListeEtablissement, U("Lycée Gepetto")));
  f->ListeEtablissementClick();
  EXPECT_EQ(f->CodeEtablissement->text(), U("G"));
  f->NoBadge->clear();
  EXPECT_FALSE(f->NoBadgeExit());
  EXPECT_EQ(ui.lastText(), U("Numéro de badge non renseigné"));
  // The run stops there too.
  ui.shown.clear();
  f->OKBtn->click();
  // The whole list is compared, not just the last text, to prove that the click showed this one
  // message and nothing after it.
  EXPECT_EQ(ui.texts(), QStringList{U("Numéro de badge non renseigné")});
  EXPECT_FALSE(f->Ferme());
  f->NoBadge->setText(U("12a"));
  // Unlike an empty number, which returns false with a message, a text that is not a number
  // raises.
  EXPECT_THROW(f->NoBadgeExit(), Error);
}

// A run from the window: the switches and filters reach the import, the
// end message, the INI-free run closes the window; the log of the run.
TEST_F(ImportGepFormTest, RunImportsAndCloses) {
  EleveFichierGep e;
  e.divcod = U("2A");
  e.nom = U("FENETRE");
  e.prenom = U("Élise");
  e.reg = U("2");
  EleveFichierGep nu;
  nu.divcod = U("2B");
  nu.nom = U("NU");
  nu.prenom = U("Sans");
  nu.reg = U("3");
  // This matricule belongs to an individual already in the school, so the record would update him
  // rather than create a pupil.
  nu.matricule = U("082000009AA");
  EleveFichierGep ext;
  ext.divcod = U("2A");
  ext.nom = U("EXTERNE");
  ext.prenom = U("Ext");
  ext.reg = U("0");
  EcrireFichiersGep(tmp.path() + U("/gep"), {e, nu, ext});
  auto f = fenetre();
  f->show();
  f->FilenameEditGEP->setText(tmp.path() + U("/gep/F_ELE.DBF"));
  f->ListeEtablissement->setCurrentIndex(indexDe(f->ListeEtablissement, U("Lycée Gepetto")));
  f->ListeEtablissementClick();
  f->ID_CATSELECT->setCurrentIndex(3);  // DEMI-PENSION: 2, 8, 9
  // With this switch on, an update would write the regime. NU's regime staying null below is
  // therefore due to the filter, which rejects his code 3.
  f->RegimeRG->SetOui(true);
  f->NoBadge->setText(U("820700"));
  f->OKBtn->click();
  EXPECT_TRUE(f->Ferme());
  EXPECT_EQ(f->result(), ModalResult::mrOk);
  EXPECT_EQ(ui.lastText(), U("Importation terminée"));
  EXPECT_EQ(scalar(U("select BADGE from INDIVIDU where NOM = 'FENETRE'")).toInt(), 820700);
  EXPECT_EQ(scalar(U("select PRENOM from INDIVIDU where NOM = 'FENETRE'")).toString(), U("Élise"));
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where NOM = 'EXTERNE'")).toInt(), 0);
  EXPECT_TRUE(scalar(U("select REGIME from INDIVIDU where ID = ?"), {G::Nu}).isNull());
  EXPECT_TRUE(avertis.isEmpty());
  // Choosing the .dbf in gep brings the folder's files into the working folder, where the run
  // reads them.
  EXPECT_TRUE(QFile::exists(tmp.path() + U("/Database/GEP/F_ELE.DBF")));
}

// The guardians' choices of the window reach the run: "Collège" with
// "Bourses" gives the rate; "Coordonnées civiles" creates the guardians of
// an existing pupil who had none; a new pupil gets his guardian of F_ERE
// with the bank of F_RCB.
TEST_F(ImportGepFormTest, GuardiansAndScholarshipChoicesReachTheRun) {
  EleveFichierGep e;
  e.divcod = U("2A");
  e.nom = U("FENETRE");
  e.prenom = U("Élise");
  e.reg = U("2");
  // R1 is the key that ties the pupil to his guardian and bank rows below; R2 has a guardian but
  // no bank row.
  e.ereno = U("R1");
  e.nbpr = U("82");
  EleveFichierGep nu;
  nu.divcod = U("2B");
  nu.nom = U("NU");
  nu.prenom = U("Sans");
  nu.reg = U("3");
  nu.matricule = U("082000009AA");
  nu.ereno = U("R2");
  nu.nbpr = U("83");
  EcrireFichiersGep(tmp.path() + U("/gep"), {e, nu});
  EcrireResponsablesGep(tmp.path() + U("/gep"),
                        {{U("R1"), U("FENETRE"), U("Père"), U("1 place Haute"), U(""), U("34000"), U("MONTPELLIER"), U("")},
                         {U("R2"), U("NU"), U("Mère"), U("2 place Basse"), U(""), U("34000"), U("MONTPELLIER"), U("")}},
                        {{U("R1"), U("30004000010001234567830"), U("CRCAM NIMES"), U("0"), U("")}});
  auto f = fenetre();
  f->show();
  f->FilenameEditGEP->setText(tmp.path() + U("/gep/F_ELE.DBF"));
  f->ListeEtablissement->setCurrentIndex(indexDe(f->ListeEtablissement, U("Lycée Gepetto")));
  f->ListeEtablissementClick();
  // The list opens on "Lycée", so the type has to be changed for this case.
  f->TypeEtablissement->setCurrentIndex(1);  // "Collège"
  f->boursesRG->SetOui(true);
  f->CcRG->SetOui(true);
  f->NoBadge->setText(U("820700"));
  f->OKBtn->click();
  EXPECT_EQ(ui.lastText(), U("Importation terminée"));
  EXPECT_TRUE(avertis.isEmpty()) << avertis.join(U("\n")).toStdString();
  // The bank text "CRCAM NIMES" is split into the bank CRCA and the town NIMES. The inner joins
  // return no row if the guardian, the bank or the town is missing, so the comparison covers all
  // three links.
  EXPECT_EQ(scalar(U("select r.RESPONSABLE || '/' || r.RIB || '/' || o.DESIGNATION || '/' || v.DESIGNATION "
                     "from INDIVIDU i join RESPONSABLE r on r.ID = i.RESPONSABLE "
                     "join ORGANISME_BANCAIRE o on o.ID = r.ORGANISME join VILLE v on v.ID = r.DOMICILIATION "
                     "where i.NOM = 'FENETRE'"))
                .toString(),
            U("FENETRE Père/30004000010001234567830/CRCA/NIMES"));
  // The pupil's 82 in the file ends as part 0 and rate 2; NU's 83 likewise gives 0 and 3.
  EXPECT_EQ(scalar(U("select PART || '/' || TAUX from BOURSE_INDIV b join INDIVIDU i on i.ID = b.INDIVIDU "
                     "where i.NOM = 'FENETRE'"))
                .toString(),
            U("0/2"));
  // NU is reached through RESPONSABLE_BOURSE, the scholarship's guardian, not through RESPONSABLE
  // as above.
  EXPECT_EQ(scalar(U("select r.RESPONSABLE || '/' || r.ADRESSE1 from INDIVIDU i join RESPONSABLE r on "
                     "r.ID = i.RESPONSABLE_BOURSE where i.ID = ?"),
                   {G::Nu})
                .toString(),
            U("NU Mère/2 place Basse"));
  EXPECT_EQ(scalar(U("select PART || '/' || TAUX from BOURSE_INDIV where INDIVIDU = ?"), {G::Nu}).toString(), U("0/3"));
}

// An archive that cannot be extracted: the internal error's message, and
// the window closes as after a run; nothing imported.
TEST_F(ImportGepFormTest, UnreadableArchiveShowsTheInternalError) {
  const QString zip = tmp.path() + U("/export.zip");
  {
    // The inner block closes the file, and so flushes it, before the import opens it.
    QFile f(zip);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("pas une archive");
  }
  auto f = fenetre();
  f->show();
  f->FilenameEditGEP->setText(zip);
  f->ListeEtablissement->setCurrentIndex(indexDe(f->ListeEtablissement, U("Lycée Gepetto")));
  f->ListeEtablissementClick();
  const int avant = scalar(U("select count(*) from INDIVIDU")).toInt();
  f->OKBtn->click();
  EXPECT_EQ(ui.lastText(), U("Erreur interne : Impossible d'effectuer l'importation. Erreur :Impossible de dézipper le fichier ") + zip);
  EXPECT_TRUE(f->Ferme());
  EXPECT_FALSE(f->Jauge->isVisible());
  // The window is closed by now, so isVisible would be false whatever the button's state;
  // isVisibleTo tells whether it would show along with its window.
  EXPECT_TRUE(f->OKBtn->isVisibleTo(f.get()));
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU")).toInt(), avant);
}

// A file name typed without its folder is read in the installation folder,
// whatever folder the program was started from; a folder without GEP files
// says which one it is.
TEST_F(ImportGepFormTest, AFileNameTypedAloneIsReadInTheInstallationFolder) {
  EleveFichierGep e;
  e.divcod = U("2A");
  e.nom = U("RELATIF");
  e.prenom = U("Noé");
  e.reg = U("2");
  EcrireFichiersGep(tmp.path() + U("/gep"), {e});
  // If the program ran from the installation folder, a relative name would resolve there anyway
  // and the test would prove nothing.
  ASSERT_NE(QDir::currentPath(), tmp.path());
  auto f = fenetre();
  f->show();
  f->ListeEtablissement->setCurrentIndex(indexDe(f->ListeEtablissement, U("Lycée Gepetto")));
  f->ListeEtablissementClick();
  // Having no .zip ending, the name stands for a folder of tables, here the installation folder
  // itself, which holds no f_* file at its top level.
  f->FilenameEditGEP->setText(U("42"));
  f->OKBtn->click();
  EXPECT_EQ(ui.lastText(), U("Erreur numero 2 sur le fichier Fichier GEP non présent dans : ") + tmp.path());
  // A failed preparation leaves the window open, unlike the unreadable archive, so the same window
  // can be given another file and run again.
  EXPECT_FALSE(f->Ferme());
  f->FilenameEditGEP->setText(U("gep/F_ELE.DBF"));
  f->OKBtn->click();
  EXPECT_EQ(ui.lastText(), U("Importation terminée"));
  EXPECT_TRUE(f->Ferme());
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where NOM = 'RELATIF'")).toInt(), 1);
}
