/*
 * Drives the import windows as a user would, filling their fields and clicking Valider, on a
 * database to which SetUp adds the import pupils. Messages and answers go through ui, and capturer
 * diverts the report and the log folder, so a run needs nobody at the screen. Results are then
 * checked in three places: the texts shown, the rows in the database and the log files. Where
 * little or nothing may be written, dumps taken before and after are compared.
 */
#include "exchange/import_apb_forms.h"
#include "exchange/import_simple_test_support.h"
#include "app/window_classes.h"
#include "exchange/import_sconet_form.h"
#include "foundation/common/messages.h"
#include "foundation/ui/result_table.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_combo_box.h"
#include "platform/testing/school_import_apb.h"
#include "platform/testing/screenshot.h"
#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <gtest/gtest.h>

namespace A = Ecole::ImportAPB;

class ImportElevesFormsTest : public ImportSimpleTest {
protected:
  void SetUp() override {
    ImportSimpleTest::SetUp();
    // The base SetUp comes first because these rows are added to the database it prepares.
    A::Ajouter(*db);
  }
  // Call it before the click on Valider: terminer reads Dossier and shows the report during that
  // click.
  void capturer(TFormImportSimpleBase& f) {
    f.Dossier = tmp.path();
    f.AfficherRapport = [this](const ResultTable& t, const QString& titre, const QString& message, QStringList*) {
      rapportLignes = t.rowCount();
      rapportTitre = titre;
      rapportMessage = message;
    };
  }
  // Names only, without the folder, which is why the expected message below puts tmp.path() in
  // front.
  QStringList logs(const QString& motif) { return QDir(tmp.path()).entryList({motif}, QDir::Files); }
  RecordingUserInteraction ui;
  // -1 means that no report was shown, which differs from a report with 0 rows.
  int rapportLignes = -1;
  QString rapportTitre, rapportMessage;
};

// The menu's classes (and the Aplon wizard's TFImportAPB) open the real
// windows, shown here with the skin and some values in them.
TEST_F(ImportElevesFormsTest, TheClassesOpenTheRealWindows) {
  // The registered classes are shared by the whole program, so the test clears them first and
  // again at the end to leave nothing to the tests that follow.
  OublierClassesFenetres();
  EnregistrerFenetresEchanges();
  SkinProgramme skin;
  struct Cas {
    const char* classe;
    const char* titre;
    const char* png;
  };
  for (const Cas& c : {Cas{"TFImportAPB", "Importation Aplon", "import_apb.png"},
                       Cas{"TFImportLibellule", "Importation Libellule", "import_libellule.png"},
                       Cas{"TFImportFaste", "Importation Faste", "import_faste.png"}}) {
    const FabriqueFenetre* fabrique = TrouverClasseFenetre(U(c.classe));
    ASSERT_TRUE(fabrique) << c.classe;
    EXPECT_EQ(fabrique->Genre, GenreFenetre::Dialogue);
    std::unique_ptr<QWidget> w(fabrique->Creer(0, -1));
    EXPECT_EQ(w->windowTitle(), U(c.titre));
    auto* f = dynamic_cast<TFormImportElevesBase*>(w.get());
    ASSERT_TRUE(f) << c.classe;
    EXPECT_EQ(f->ComboEtablissement->GetSelectedCaption(), U("Nouvel établissement"));
    EXPECT_EQ(f->EditFirstBadge->value(), compte(U("select max(BADGE) + 1 from INDIVIDU")));
    EXPECT_EQ(f->RegimeRG->currentText(), U("Non"));
    EXPECT_EQ(f->Valider->text(), U("   Executer"));
    // The file the Aplon wizard hands over.
    w->setProperty("Fichier", U("/tmp/eleves.txt"));
    // Only TFImportAPB declares the property Fichier. On the other windows setProperty merely
    // stores a dynamic property and leaves the file field alone, so they are given their path
    // directly.
    if (QString::fromUtf8(c.classe) == U("TFImportAPB")) EXPECT_EQ(f->EditFichier->text(), U("/tmp/eleves.txt"));
    else f->EditFichier->setText(U("/tmp/eleves.csv"));
    w->show();
    // The picture is taken only once the window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    RenderScreenshot(*w, U(c.png));
  }
  OublierClassesFenetres();
}

TEST_F(ImportElevesFormsTest, ApbChecksItsInputThenImportsAndSavesTheLog) {
  TFImportAPB f(nullptr, &sql);
  capturer(f);
  EXPECT_EQ(f.Memo1->toPlainText().split(QLatin1Char('\n')), TImportAPB::TexteFormat());
  EXPECT_FALSE(f.CheckBoxAccess->isEnabled());
  EXPECT_EQ(f.CheckBoxAccess->toolTip(), U("Lecture de la base APB non disponible sur ce poste"));
  EXPECT_EQ(f.ComboRegime->currentText(), U("TOUS"));
  // The provisional establishment has no code yet, so this first click stops at the code; the
  // second, with N typed, gets as far as the missing file.
  f.Valider->click();
  EXPECT_EQ(ui.lastText(), U("Vous devez saisir un code pour l'établissement !"));
  f.EditCodeEtab->setText(U("N"));
  f.Valider->click();
  EXPECT_EQ(ui.lastText(), U("Vous devez sélectionner un fichier"));
  // X1 belongs to neither DUPONT Marie, so that row is left and reported, while NOUVEL matches
  // nobody and is created. One file thus covers both outcomes.
  f.SetFichier(ecrire(U("apb.txt"), {U("X1;DUPONT;Marie;TSTI;P"), U("M2;NOUVEL;Eleve;2NDE Z;E")}));
  f.Valider->click();
  EXPECT_TRUE(ui.texts().contains(U("Importation terminée")));
  // The new establishment saved with the import, under its code.
  const int id = f.EtablissementProvisoire();
  // The id was read after the click, because terminer replaces the provisional id with the saved
  // one.
  EXPECT_EQ(col("ETABLISSEMENT", id, "DESIGNATION").toString(), U("Etablissement N"));
  EXPECT_EQ(f.ComboEtablissement->GetSelectedCaption(), U("Etablissement N"));
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where NOM = 'NOUVEL' and ETABLISSEMENT = ?"), {id}), 1);
  // The two DUPONT Marie without the file's matricule: reported, logged.
  EXPECT_EQ(rapportLignes, 1);
  EXPECT_EQ(rapportTitre, U("Individus non importés"));
  const QStringList fichiers = logs(U("Log.Importation.APB.*.txt"));
  ASSERT_EQ(fichiers.size(), 1);
  EXPECT_EQ(rapportMessage, U("Le résultat sera sauvé dans le fichier ") + tmp.path() + U("/") + fichiers[0]);
  // The window proposes a badge again after the run, ready for another import.
  EXPECT_EQ(f.EditFirstBadge->value(), compte(U("select max(BADGE) + 1 from INDIVIDU")));
}

// A refused save: the window shows the import's message; no individual is
// written, the division made for the line stays.
TEST_F(ImportElevesFormsTest, FasteShowsARefusedSave) {
  refuserIndividu("REFUS");
  const QStringList avant = dump();
  TFImportFaste f(nullptr, &sql);
  capturer(f);
  // Selecting by program also fires the change signal, which fills in the code checked on the next
  // line.
  ASSERT_TRUE(f.ComboEtablissement->SelectID(QString::number(A::EtabL)));
  EXPECT_EQ(f.EditCodeEtab->text(), U("L"));
  // Eight pieces, the fewest accepted. The division is built from pieces 5, 3, 2 and 4 counted
  // from 0: D, B, A and C give the DBAC looked up below.
  f.EditFichier->setText(ecrire(U("faste.txt"), {U("REFUS;Un;A;B;C;D;;1")}));
  // The answer must be queued before the click, since the refused save asks its question while the
  // click is being handled.
  ui.reconcileAnswers.push_back(ReconcileAction::Skip);
  f.Valider->click();
  EXPECT_TRUE(ui.texts().contains(U("Echec de l'importation :Impossible d'enregistrer les individus")));
  EXPECT_FALSE(ui.texts().contains(U("Importation terminée")));
  // compte serves here to read an id; 0 would mean that the division was not found.
  const int division = compte(U("select ID from DIVISION where DESIGNATION = 'DBAC' and ETABLISSEMENT = ?"), {A::EtabL});
  ASSERT_NE(division, 0);
  EXPECT_EQ(changements(avant), QStringList{U("+DIVISION|%1").arg(division)});
  // A short line: its message, nothing read nor written.
  const QStringList apresRefus = dump();
  // Three pieces are fewer than the eight required, so reading raises before Importer is reached.
  f.EditFichier->setText(ecrire(U("court.txt"), {U("A;B;C")}));
  f.Valider->click();
  EXPECT_EQ(ui.lastText(), U("Le format du fichier semble incorrecte"));
  EXPECT_EQ(dump(), apresRefus);
}
