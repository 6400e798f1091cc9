/*
 * Drives the column-title editor on a test database that holds the three SIECLE titles. The first
 * test goes through the grid: captions, cell texts, sorting by a header click, then a row added
 * through the data set and written by "Valider". The second closes the window with and without
 * changes, with scripted answers to its question. The table itself is read back after a close, so
 * that what the window shows is not taken for what was stored.
 */
#include "exchange/import_sconet_col_title_form.h"
#include "foundation/common/messages.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/data/field.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_siecle.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

class ColTitleFormTest : public EcoleConnecteeTest {
protected:
  void SetUp() override {
    EcoleConnecteeTest::SetUp();
    Ecole::Siecle::Ajouter(*db);
    // One title is marked as found so that column 2 has both texts to show, "oui" for NOM and
    // "non" for the row after it.
    exec(U("update SCONET_FILE set IS_THE_COL = 1 where COL_TITLE = 'NOM'"));
  }
  QString cellule(TZyldbGrid* g, int ligne, int colonne) { return g->model()->index(ligne, colonne).data().toString(); }
  // Counts in the table, not in the grid: an edit still pending in the window does not show here.
  int lignes(const char* titre) {
    return scalar(U("select count(*) from SCONET_FILE where COL_TITLE = ?"), {U(titre)}).toInt();
  }
  SkinProgramme skin;
  RecordingUserInteraction ui;
};

// The titles with their field and "oui"/"non"; a title click sorts, a
// second one reverses; a line added is written by "Valider".
TEST_F(ColTitleFormTest, ShowsSortsAndWritesTheTitles) {
  TImportSconetFormColTitle f;
  EXPECT_EQ(f.windowTitle(), U("Fichier importé"));
  TZyldbGrid* g = f.Grille;
  ASSERT_EQ(g->model()->rowCount(), 3);
  EXPECT_EQ(g->model()->headerData(0, Qt::Horizontal).toString(), U("Titre de colonne possible pour le fichier importé"));
  EXPECT_EQ(g->model()->headerData(1, Qt::Horizontal).toString(), U("Champ base VarnokeCSv2"));
  EXPECT_EQ(g->model()->headerData(2, Qt::Horizontal).toString(), U("Trouvé"));
  EXPECT_EQ(cellule(g, 0, 0), U("NOM"));
  EXPECT_EQ(cellule(g, 0, 2), U("oui"));
  EXPECT_EQ(cellule(g, 1, 2), U("non"));

  // The signal is emitted by hand in place of a mouse click. Ascending order gives Classe, NOM,
  // Prénom, so the first row is Classe, then Prénom once reversed.
  g->horizontalHeader()->sectionClicked(0);
  EXPECT_EQ(cellule(g, 0, 0), U("Classe"));
  g->horizontalHeader()->sectionClicked(0);
  EXPECT_EQ(cellule(g, 0, 0), U("Prénom"));

  f.BtnInserer->click();
  DataSet& ds = f.Donnees().Titres();
  ds.FieldByName(U("FIELDNAME")).SetAsString(U("INE"));
  ds.FieldByName(U("COL_TITLE")).SetAsString(U("Identifiant national"));
  ds.Post();
  EXPECT_EQ(g->model()->rowCount(), 4);
  RenderScreenshot(f, U("import_sconet_col_title_form.png"));
  f.BtnValider->click();
  EXPECT_EQ(f.result(), ModalResult::mrOk);
  EXPECT_EQ(lignes("Identifiant national"), 1);
}

// "Fermer" with changes asks whether to save them: "Non" leaves the table
// as it was, "Oui" writes.
TEST_F(ColTitleFormTest, CloseAsksBeforeSaving) {
  // "Non" has to come first: the row written by "Oui" stays in the table, and a later "Non" would
  // then count 1 instead of 0.
  for (const int reponse : {MsgButton::Non, MsgButton::Oui}) {
    SCOPED_TRACE(reponse);
    TImportSconetFormColTitle f;
    f.BtnInserer->click();
    f.Donnees().Titres().FieldByName(U("FIELDNAME")).SetAsString(U("Sexe"));
    f.Donnees().Titres().FieldByName(U("COL_TITLE")).SetAsString(U("Genre"));
    // The answer is queued before the click, because the question is asked while the click is
    // being handled.
    ui.answers.push_back(reponse);
    f.BtnFermer->click();
    EXPECT_EQ(ui.lastText(), U("Voulez vous sauvegarder les modifications ?"));
    EXPECT_EQ(lignes("Genre"), reponse == MsgButton::Oui ? 1 : 0);
  }
  // Nothing changed: no question.
  TImportSconetFormColTitle f;
  // The questions of the loop above are still recorded; without this the check for an empty list
  // would fail.
  ui.shown.clear();
  f.BtnFermer->click();
  EXPECT_TRUE(ui.shown.isEmpty());
  EXPECT_EQ(f.result(), ModalResult::mrCancel);
}

}  // namespace
