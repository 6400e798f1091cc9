/*
 * Plays the pupil import wizard as a user would, on a small CSV file written to a temporary
 * folder. The helpers of the fixture walk the window to a given step; the tests then look at three
 * places: the widgets, the summary, and the database after a step or a run. Covered are the
 * refusals and pictures of the steps, the keys the code box accepts, the saving of the regimes,
 * the filters of the run and the creation of an establishment. The database copy and the log
 * window are replaced by callbacks.
 */
#include "exchange/import_sconet_form.h"
#include "exchange/siecle_test_support.h"
#include "foundation/common/messages.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "individuals/selection/selection_frames.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/screenshot.h"
#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>
#include <set>

namespace S = Ecole::Siecle;

namespace {
// The four pupils are chosen to differ: DP4 twice, EXT once, and GAMMA with no regime; ALPHA and
// BETA share a division while the others have one each. ALPHA alone has a responsible person.
const char* const kEntete = "INE;nom;Prénom 1;Division;Régime;Nom resp.;Prénom resp.";
const char* const kLignes[] = {"090000000AA;ALPHA;Ana;5EME 1;DP4;ALPHA;Eve", "090000001AA;BETA;Bob;5EME 1;EXT;;",
                               "090000002AA;GAMMA;Cy;4EME 2;;;", "090000003AA;DELTA;Dan;3EME 3;DP4;;"};
}  // namespace

class ImportSconetFormTest : public SiecleTest {
protected:
  void SetUp() override {
    SiecleTest::SetUp();
    QStringList lignes{U(kEntete)};
    for (const char* l : kLignes) lignes << U(l);
    chemin = ecrire(U("eleves.csv"), lignes);
    // The designation is read from the database instead of being written here, because the grid
    // and the summary show it as it is stored.
    forfait4 = scalar(U("select DESIGNATION from REGIME where ID = ?"), {Ecole::Regime::Forfait4}).toString();
  }
  // Builds a window that is ready but not yet shown. The mode and the installation path must be
  // set at this point, since the first show makes the working folders from them; the path leads to
  // the temporary folder. CopieBase answers true without copying anything.
  std::unique_ptr<TImportSconetForm> fenetre() {
    auto f = std::make_unique<TImportSconetForm>(nullptr, &sql);
    f->SetMode(U("siecle"));
    f->CheminInstallation = tmp.path();
    f->Execution().CopieBase = [](const QString&, QString&) { return true; };
    f->AfficherLog = [this](const QStringList& l) { logAffiche = l; };
    return f;
  }
  // Steps 1 and 2 passed: the file read, the establishment of code S.
  void jusquEtape3(TImportSconetForm& f) {
    // An ASSERT in a helper ends only the helper: the calling test goes on. The last message shown
    // is added to the failure, as it usually tells why the step was refused.
    f.EditFichier->setText(chemin);
    f.ButtonSuivant->click();
    ASSERT_EQ(f.Etape(), 1) << ui.lastText().toStdString();
    f.CodeEtablissement->setText(U("S"));
    f.ButtonSuivant->click();
    ASSERT_EQ(f.Etape(), 2) << ui.lastText().toStdString();
  }
  // The regime DP4 mapped to the 4-day flat rate.
  void mapper(TImportSconetForm& f, const QString& code, const QString& designation) {
    for (int i = 0; i < f.DBGridSconetVRK->rowCount(); ++i)
      if (f.DBGridSconetVRK->item(i, 1)->text() == code) {
        // ComboRegimeVRKChange is not told a row, so the row has to be made current before it is
        // called.
        f.DBGridSconetVRK->setCurrentCell(i, 1);
        f.ComboRegimeVRKChange(designation);
      }
  }
  void importer(TImportSconetForm& f, const QString& code, bool importe) {
    for (int i = 0; i < f.DBGridSconetVRK->rowCount(); ++i)
      if (f.DBGridSconetVRK->item(i, 1)->text() == code) {
        f.DBGridSconetVRK->setCurrentCell(i, 1);
        // The click toggles the box, it does not set it. The check that follows catches a call
        // made on a row that was already in the wanted state.
        f.CheckBoxImport->click();
        ASSERT_EQ(f.CheckBoxImport->isChecked(), importe);
      }
  }
  void jusquEtape6(TImportSconetForm& f) {
    // Three clicks, from index 2 to index 5; the indexes start at 0, so this is the sixth step.
    for (int e = 2; e < 5; ++e) f.ButtonSuivant->click();
    ASSERT_EQ(f.Etape(), 5);
  }
  // The names of the lines the run imported.
  std::set<QString> importes(TImportSconetForm& f) {
    // A line counts as imported once the run has given it an individual's id, whether the pupil
    // was created or updated. A set is used because the order of the lines does not matter.
    std::set<QString> r;
    for (int i = 0; i < int(f.Fichier().SconetCDS().size()); ++i)
      if (f.Fichier().SconetCDS()[size_t(i)].idIndividu > 0) r.insert(f.Fichier().Valeur(i, U("nom")));
    return r;
  }
  SkinProgramme skin;
  RecordingUserInteraction ui;
  QString chemin;
  QString forfait4;
  QStringList logAffiche;
};

// Each step's refusal, a picture of each step, and the summary as the
// user reads it before the run.
TEST_F(ImportSconetFormTest, SixStepsTheirMessagesPicturesAndSummary) {
  auto f = fenetre();
  EXPECT_EQ(f->windowTitle(), U("Importation SIECLE"));
  EXPECT_EQ(f->LabelFichier->text(), U("Fichier SIECLE à importer"));
  EXPECT_EQ(f->DBGridSconetVRK->horizontalHeaderItem(1)->text(), U("Fichier SIECLE"));
  RenderScreenshot(*f, U("import_siecle_etape1.png"));
  // The folder bears the mode's name. That no SCONET folder exists shows that the mode was settled
  // before the folders were made.
  EXPECT_TRUE(QDir(tmp.path() + U("/Database/SIECLE/copy")).exists());
  EXPECT_FALSE(QDir(tmp.path() + U("/Database/SCONET")).exists());

  // Nothing has been chosen yet: the step refuses with its message and the window stays where it
  // is.
  f->ButtonSuivant->click();
  EXPECT_EQ(ui.lastText(), U("Vous devez choisir un fichier à importer"));
  EXPECT_EQ(f->Etape(), 0);
  f->EditFichier->setText(chemin);
  f->ButtonSuivant->click();
  ASSERT_EQ(f->Etape(), 1);

  f->CodeEtablissement->clear();
  f->ListeEtablissement->setCurrentIndex(-1);
  f->ButtonSuivant->click();
  EXPECT_EQ(ui.lastText(), U("Vous devez renseigner un code établissement"));
  // The list is cleared after the code is typed, because typing a known code selects its
  // establishment. This order is what leaves a code without an establishment.
  f->CodeEtablissement->setText(U("S"));
  f->ListeEtablissement->setCurrentIndex(-1);
  f->ButtonSuivant->click();
  EXPECT_EQ(ui.lastText(), U("Vous devez renseigner un établissement"));
  EXPECT_EQ(f->Etape(), 1);
  // The box already held "S"; the small letter makes it a real change of text, and it also shows
  // that the establishment is found whatever the case.
  f->CodeEtablissement->setText(U("s"));
  EXPECT_EQ(f->ListeEtablissement->currentText(), U("Collège Pasteur"));
  EXPECT_TRUE(f->RadioCollege->isChecked());
  RenderScreenshot(*f, U("import_siecle_etape2.png"));
  f->ButtonSuivant->click();
  ASSERT_EQ(f->Etape(), 2);

  mapper(*f, U("DP4"), forfait4);
  importer(*f, U("EXT"), false);
  RenderScreenshot(*f, U("import_siecle_etape3.png"));
  f->ButtonSuivant->click();
  f->EditBadge->setValue(800000);
  RenderScreenshot(*f, U("import_siecle_etape4.png"));
  f->ButtonSuivant->click();
  // "All" then "none" shows both buttons at work; the two boxes ticked afterwards are the only
  // ones the summary may list.
  f->ButtonAllRubriques->click();
  EXPECT_TRUE(f->CheckFinancieres->isChecked());
  f->ButtonNoRubriques->click();
  EXPECT_FALSE(f->CheckDivision->isChecked());
  f->CheckDivision->setChecked(true);
  f->CheckRegime->setChecked(true);
  RenderScreenshot(*f, U("import_siecle_etape5.png"));
  f->ButtonSuivant->click();
  ASSERT_EQ(f->Etape(), 5);
  EXPECT_EQ(f->ButtonPrecedent->text(), U("<- Précédent"));
  RenderScreenshot(*f, U("import_siecle_etape6.png"));

  // The count of 5 is the header plus the four pupils. Empty strings separate the blocks, and each
  // block comes from one step, so the order follows the wizard.
  const QStringList attendu{U("-Fichier SIECLE : "),
                            chemin,
                            U("-N lignes : 5"),
                            U("-N lignes chargées : 4"),
                            U(""),
                            U("-Etablissement : Collège Pasteur"),
                            U("-Code établissement : S"),
                            U("-Type établissement : Collège"),
                            U(""),
                            U("-Régimes SIECLE importés vers :"),
                            U("DP4 importé vers ") + forfait4,
                            U("EXT NON importé"),
                            U(""),
                            U("-Affecter les badges à partir de :800000"),
                            U("-Badges non affectés aux externes"),
                            U(""),
                            U("-Données à modifier :"),
                            U("  - Division"),
                            U("  - Régime")};
  EXPECT_EQ(f->Resume(), attendu);
  EXPECT_EQ(f->MemoResume->toPlainText(), attendu.join(U("\n")));
  // Back one step, the fifth block leaves the summary.
  f->ButtonPrecedent->click();
  EXPECT_EQ(f->Etape(), 4);
  // The full list has 19 entries. The first 15 end with the badge block; the four left out are the
  // blank line, the heading and the two groups of data.
  EXPECT_EQ(f->Resume(), attendu.mid(0, 15));
}

// The code is one digit or capital letter; a second character is refused.
TEST_F(ImportSconetFormTest, CodeEditTakesOneDigitOrCapital) {
  struct Cas {
    const char* actuel;
    const char* touche;
    bool accepte;
    const char* resultat;
  };
  for (const Cas& c : {Cas{"", "7", true, "7"}, Cas{"", "z", true, "Z"}, Cas{"", "-", false, "-"},
                       Cas{"A", "b", false, "b"}, Cas{"A", "1", false, "1"}}) {
    SCOPED_TRACE(c.touche);
    // The key is passed by reference and may be rewritten: "z" comes back as "Z". In the two cases
    // where the box already holds "A" the key is refused and comes back unchanged, so "b" stays
    // small.
    QString touche = U(c.touche);
    EXPECT_EQ(TImportSconetForm::CodeEtablissementKeyPress(U(c.actuel), touche), c.accepte);
    EXPECT_EQ(touche, U(c.resultat));
  }
  auto f = fenetre();
  // Nothing remembered on this workstation: neither a code nor an
  // establishment is proposed.
  EXPECT_EQ(f->CodeEtablissement->text(), U(""));
  EXPECT_EQ(f->ListeEtablissement->currentIndex(), -1);
  f->CodeEtablissement->clear();
  // Real key presses this time: "s" is accepted as "S", then "x" is refused because the box is
  // full.
  QTest::keyClicks(f->CodeEtablissement, U("sx"));
  EXPECT_EQ(f->CodeEtablissement->text(), U("S"));
  EXPECT_EQ(f->ListeEtablissement->currentText(), U("Collège Pasteur"));
}

// Step 3's correspondence is written when leaving it: REGIME_SCONET
// cleared first, the mapped regime takes the code, an unmapped code makes
// its own regime; the rows' rid follow.
TEST_F(ImportSconetFormTest, RegimeCorrespondenceWrittenLeavingStep3) {
  // An old code on a regime that the file does not mention: it must be gone afterwards, which
  // shows that the whole column is cleared and not just the codes in use.
  exec(U("update REGIME set REGIME_SCONET = 'ANCIEN' where ID = ?"), {Ecole::Regime::Ticket});
  auto f = fenetre();
  jusquEtape3(*f);
  mapper(*f, U("DP4"), forfait4);
  // A blank designation stands for "not mapped"; leaving the step then makes a regime named after
  // the code.
  mapper(*f, U("EXT"), U(" "));
  f->ButtonSuivant->click();
  ASSERT_EQ(f->Etape(), 3);
  EXPECT_TRUE(scalar(U("select REGIME_SCONET from REGIME where ID = ?"), {Ecole::Regime::Ticket}).isNull());
  EXPECT_EQ(scalar(U("select REGIME_SCONET from REGIME where ID = ?"), {Ecole::Regime::Forfait4}).toString(), U("DP4"));
  // A query that finds nothing gives 0 here, so the check that follows fails clearly instead of
  // comparing with a wrong id.
  const int ext = scalar(U("select ID from REGIME where DESIGNATION = 'EXT' and REGIME_SCONET = 'EXT'")).toInt();
  ASSERT_GT(ext, 0);
  for (const auto& r : f->Fichier().RegimeSconetVRK()) {
    if (r.ident == U("DP4")) {
      EXPECT_EQ(r.rid, Ecole::Regime::Forfait4);
    }
    if (r.ident == U("EXT")) {
      EXPECT_EQ(r.rid, ext);
    }
  }
  // A second pass finds the regime made from the code: none more.
  f->ButtonPrecedent->click();
  f->ButtonSuivant->click();
  EXPECT_EQ(scalar(U("select count(*) from REGIME where DESIGNATION = 'EXT'")).toInt(), 1);
}

// What the run imports: every regime "oui", lines without regime too; one
// "non", those lines are left; divisions unticked, their lines are left.
TEST_F(ImportSconetFormTest, RegimeAndDivisionChoicesFilterTheRun) {
  struct Cas {
    const char* nom;
    bool extNon;
    bool sans4eme;
    std::set<QString> attendus;
  };
  // With EXT refused, the list of accepted regimes is no longer empty and a line must name one of
  // them: BETA is left out, and so is GAMMA, whose regime is blank. With "4EME 2" unticked only
  // GAMMA goes.
  const Cas cas[] = {
      {"every regime imported", false, false, {U("ALPHA"), U("BETA"), U("GAMMA"), U("DELTA")}},
      {"EXT not imported", true, false, {U("ALPHA"), U("DELTA")}},
      {"4EME 2 not ticked", false, true, {U("ALPHA"), U("BETA"), U("DELTA")}},
  };
  // The three cases share one database, so the later ones meet pupils the first has created. The
  // sets still hold, because an updated pupil receives an id just like a new one.
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    auto f = fenetre();
    jusquEtape3(*f);
    mapper(*f, U("DP4"), forfait4);
    if (c.extNon) importer(*f, U("EXT"), false);
    if (c.sans4eme) {
      // Stands in for the selection dialog: it unticks one division in the dialog's own list and
      // answers as if OK had been pressed.
      f->ChoisirDivisions = [](TFormSelection& s) {
        TZylDatasetCheckListBox* l = s.GetCheckListBox();
        for (int i = 0; i < l->Count(); ++i)
          if (l->Items().Caption(i) == U("4EME 2")) l->Items().SetChecked(i, false);
        return int(ModalResult::mrOk);
      };
      f->ButtonChoixDivision->click();
      EXPECT_EQ(f->LabelDivisions->text(), U("Des divisions ont été sélectionnées"));
    }
    jusquEtape6(*f);
    f->ButtonImport->click();
    EXPECT_EQ(ui.lastText(), U("Importation terminée"));
    EXPECT_EQ(f->ButtonPrecedent->text(), U("Fermer"));
    EXPECT_EQ(importes(*f), c.attendus);
  }
}

// "Nouvel établissement" with the code Z: nothing written before the run,
// "Etablissement Z" with its type at the run, the pupils in it.
TEST_F(ImportSconetFormTest, NewEstablishmentIsCreatedAtTheRunOnly) {
  auto f = fenetre();
  f->EditFichier->setText(chemin);
  f->ButtonSuivant->click();
  f->CodeEtablissement->setText(U("Z"));
  EXPECT_EQ(f->ListeEtablissement->currentText(), U("Nouvel établissement"));
  f->RadioLycee->setChecked(true);
  f->ButtonSuivant->click();
  ASSERT_EQ(f->Etape(), 2);
  jusquEtape6(*f);
  // Five steps have been passed with the new establishment chosen, and still no row exists; the
  // same query after the run would find one.
  EXPECT_EQ(scalar(U("select count(*) from ETABLISSEMENT where DESIGNATION = 'Etablissement Z'")).toInt(), 0);
  f->ButtonImport->click();
  // The code, the name and the type are all in the condition: type 2 is what the "Lycée" button
  // chosen above gives.
  const int id = scalar(U("select ID from ETABLISSEMENT where DESIGNATION = 'Etablissement Z' and CODE = 'Z' and "
                          "TYPE_ETABLISSEMENT = 2"))
                     .toInt();
  ASSERT_GT(id, 0);
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where ETABLISSEMENT = ? and NOM = 'ALPHA'"), {id}).toInt(), 1);
  // The log of the run in the SIECLE folder.
  const QStringList logs = QDir(tmp.path() + U("/Database/SIECLE")).entryList({U("*.Log.Import.SIECLE.txt")});
  EXPECT_EQ(logs.size(), 1);
}
