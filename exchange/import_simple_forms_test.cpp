/*
 * Drives the three import and export windows through their own widgets, against the database of
 * the fixture and a temporary folder. A test fills the fields, queues the answers to the
 * questions, clicks Valider, then reads the last message, the dialog result, the files written and
 * the rows saved. The report window is replaced by a callback that stores what it receives in the
 * fixture, so capturer must run before the click that imports. The input checks are met one at a
 * time, in the order the windows make them, each click going one check further than the last.
 */
#include "exchange/import_simple_forms.h"
#include "exchange/import_simple_test_support.h"
#include "app/window_classes.h"
#include "exchange/import_sconet_form.h"
#include "foundation/common/messages.h"
#include "foundation/ui/result_table.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_combo_box.h"
#include "platform/testing/screenshot.h"
#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <gtest/gtest.h>

namespace I = Ecole::ImportSimple;

class ImportSimpleFormsTest : public ImportSimpleTest {
protected:
  // The report window's table and log, as the window handed them.
  void capturer(TFormImportSimpleBase& f) {
    // The logs go to the temporary folder, where logs() looks for them, and not to the user's
    // install folder.
    f.Dossier = tmp.path();
    f.AfficherRapport = [this](const ResultTable& t, const QString& titre, const QString& message, QStringList* log) {
      rapportLignes = t.rowCount();
      rapportTitre = titre;
      rapportMessage = message;
      // The added line must turn up in the saved file, which proves that the log is written after
      // the report window returns.
      log->append(U("Ajouté dans la fenêtre"));
    };
  }
  QStringList logs(const QString& motif) {
    return QDir(tmp.path()).entryList({motif}, QDir::Files);
  }
  // Answers are queued before the click that asks for them; the messages shown are read back
  // afterwards.
  RecordingUserInteraction ui;
  // Stays at -1 until the callback runs, so a report never opened differs from an empty one, which
  // gives 0.
  int rapportLignes = -1;
  QString rapportTitre, rapportMessage;
};

// The menu's class names open the real windows, shown here with the skin.
TEST_F(ImportSimpleFormsTest, TheMenuClassesOpenTheRealWindows) {
  OublierClassesFenetres();
  EnregistrerFenetresEchanges();
  SkinProgramme skin;
  struct Cas {
    const char* classe;
    const char* titre;
    const char* png;
  };
  for (const Cas& c : {Cas{"TFImportIndividusTexte", "Importation individus", "import_individus_texte.png"},
                       Cas{"TFExportIndividusTexte", "Extraction individus", "export_individus_texte.png"},
                       Cas{"TFormImportYPareo", "Importation Yparéo", "import_ypareo.png"}}) {
    const FabriqueFenetre* fabrique = TrouverClasseFenetre(U(c.classe));
    ASSERT_TRUE(fabrique) << c.classe;
    EXPECT_EQ(fabrique->Genre, GenreFenetre::Dialogue);
    std::unique_ptr<QWidget> w(fabrique->Creer(0, -1));
    EXPECT_EQ(w->windowTitle(), U(c.titre));
    EXPECT_TRUE(dynamic_cast<TFormModale*>(w.get()));
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    RenderScreenshot(*w, U(c.png));
  }
  OublierClassesFenetres();
}

// Each click asks the backup question again, hence one Oui queued before each attempt, even those
// stopped later by a missing file or establishment.
TEST_F(ImportSimpleFormsTest, TheTextImportChecksItsInputThenImportsAndSavesTheLog) {
  TFImportIndividusTexte f(nullptr, &sql);
  capturer(f);
  EXPECT_TRUE(f.MemoFormat->toPlainText().startsWith(U("Format fichier : Badge;Nom;prenom;division;régime\n\nRègles :")));
  // "Non" to the backup question stops at once.
  ui.answers.push_back(MsgButton::Non);
  f.Valider->click();
  // The count of 1 is the question itself: after Non no other message follows.
  EXPECT_EQ(ui.shown.size(), 1);
  ui.answers.push_back(MsgButton::Oui);
  f.Valider->click();
  EXPECT_EQ(ui.lastText(), U("Vous devez sélectionner un fichier"));
  // Both lines carry badge 830700: Un takes it and Deux is created without one, which gives the
  // badge line in the log. BTS B exists only in establishment B, so A gets its own.
  f.EditFichier->setText(ecrire(U("individus.txt"), {U("830700;NOUVEAU;Un;BTS B;"), U("830700;NOUVEAU;Deux;;")}));
  ui.answers.push_back(MsgButton::Oui);
  f.Valider->click();
  EXPECT_EQ(ui.lastText(), U("Choisissez l'établissement dans lequel affecter les individus"));
  ASSERT_TRUE(f.ComboEtablissement->SelectID(QString::number(I::EtabA)));
  ui.answers.push_back(MsgButton::Oui);
  f.Valider->click();
  EXPECT_EQ(f.result(), ModalResult::mrOk);
  EXPECT_EQ(rapportLignes, 2);
  EXPECT_EQ(rapportTitre, U("Individus non importés"));
  const QStringList fichiers = logs(U("Log.Importation.*.txt"));
  ASSERT_EQ(fichiers.size(), 1);
  EXPECT_EQ(rapportMessage, U("Le résultat sera sauvé dans le fichier ") + tmp.path() + U("/") + fichiers[0]);
  // The lines as left in the report window, CR LF, Windows-1252.
  EXPECT_EQ(QString::fromLatin1(LireFichierOctets(tmp.path() + U("/") + fichiers[0])),
            U("Début importation\r\n-Ajout de la division BTS B\r\n"
              "-NOUVEAU Deux: badge 830700 non renseigné car déjà existant. \r\nFin importation\r\n"
              "Ajouté dans la fenêtre\r\n"));
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where NOM = 'NOUVEAU' and ETABLISSEMENT = ?"), {I::EtabA}), 2);
}

// The inner block destroys the first window before the second one opens, so the query found there
// can only come from the file in the folder.
TEST_F(ImportSimpleFormsTest, TheExportRunsTheSelectionAndKeepsTheFreeQuery) {
  {
    TFExportIndividusTexte f(nullptr, &sql);
    f.SetDossier(tmp.path());
    EXPECT_EQ(f.MemoRequete->toPlainText(), U("select badge,nom,prenom from INDIVIDU"));
    EXPECT_TRUE(f.CheckEleve->isChecked());
    EXPECT_TRUE(f.CheckCommensal->isChecked());
    // The free query: a delete is refused, nothing deleted; the window stays.
    const int avant = compte(U("select count(*) from INDIVIDU"));
    // Valider runs the query of the current tab; tab 1 holds the free query.
    f.PageControl->setCurrentIndex(1);
    f.MemoRequete->setPlainText(U("delete from INDIVIDU"));
    f.EditFichier->setText(tmp.path() + U("/libre.txt"));
    f.Valider->click();
    EXPECT_EQ(ui.lastText(), U("Seule une requête de sélection peut être exécutée"));
    EXPECT_EQ(compte(U("select count(*) from INDIVIDU")), avant);
    f.MemoRequete->setPlainText(U("select badge, nom, prenom, 1, 2 from INDIVIDU where ID = 830002"));
    f.Fermer->click();  // closed without running: the query is kept all the same
  }
  TFExportIndividusTexte f(nullptr, &sql);
  f.SetDossier(tmp.path());
  EXPECT_EQ(f.MemoRequete->toPlainText(), U("select badge, nom, prenom, 1, 2 from INDIVIDU where ID = 830002"));
  f.EditFichier->clear();
  f.Valider->click();
  EXPECT_EQ(ui.lastText(), U("Vous devez renseigner un nom de fichier"));
  // The selection: establishment B, commensals only.
  ASSERT_TRUE(f.ComboEtablissement->SelectID(QString::number(I::EtabB)));
  // Only one box stays checked, since unchecking both would filter nothing and export every
  // status.
  f.CheckEleve->setChecked(false);
  const QString chemin = tmp.path() + U("/Export.txt");
  f.EditFichier->setText(chemin);
  f.Valider->click();
  EXPECT_EQ(ui.lastText(), U("Traitement terminé - 1 individus exportés"));
  EXPECT_EQ(f.result(), ModalResult::mrOk);
  // Bob has neither badge nor division, so the first and fourth of the five fields are empty,
  // their separators kept.
  EXPECT_EQ(QString::fromLatin1(LireFichierOctets(chemin)), U(";NOMIMP;Bob;;EXTERNE IMP\r\n"));
}

TEST_F(ImportSimpleFormsTest, YPareoSavesTheNewEstablishmentAndStaysOpen) {
  TFormImportYPareo f(nullptr, &sql);
  capturer(f);
  EXPECT_EQ(f.ComboEtablissement->GetSelectedCaption(), U("Nouvel établissement"));
  EXPECT_EQ(f.EditCode->text(), QString());
  // The proposed first badge is one above the highest in INDIVIDU.
  EXPECT_EQ(f.EditBadge->value(), compte(U("select max(BADGE) + 1 from INDIVIDU")));
  EXPECT_EQ(f.ComboRegime->currentText(), U("Non"));
  // The code is checked before the file, so with both empty the message is about the code.
  f.Valider->click();
  EXPECT_EQ(ui.lastText(), U("Vous devez saisir un code pour l'établissement !"));
  f.EditCode->setText(U("Y"));
  f.Valider->click();
  EXPECT_EQ(ui.lastText(), U("Vous devez sélectionner un fichier"));
  // The first line is skipped as a heading. Each learner needs at least 12 pieces, hence the run
  // of semicolons; NOUVDIV is the twelfth, the division.
  f.EditFichier->setText(ecrire(U("y.csv"), {U("entête"), U("JUMEAU;Léo;;;;;;;;;;"), U("NOUVEL;Ami;;;;;;;;;;NOUVDIV")}));
  f.Valider->click();
  EXPECT_TRUE(ui.texts().contains(U("Importation terminée")));
  // The window is never shown here, so the result still at 0 is what tells that the import did not
  // close it.
  EXPECT_TRUE(f.isVisible() || f.result() == 0);
  // Read after the run, because the provisional id gives way to the saved one.
  const int id = f.EtablissementProvisoire();
  EXPECT_EQ(col("ETABLISSEMENT", id, "DESIGNATION").toString(), U("Etablissement Y"));
  EXPECT_EQ(f.ComboEtablissement->GetSelectedCaption(), U("Etablissement Y"));
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where NOM = 'NOUVEL' and ETABLISSEMENT = ?"), {id}), 1);
  // JUMEAU Léo without matricule: a namesake row in the report, the log saved as Faste's.
  EXPECT_EQ(rapportLignes, 1);
  EXPECT_EQ(logs(U("Log.Importation.Faste.*.txt")).size(), 1);
}
