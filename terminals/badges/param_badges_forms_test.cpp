// The badge settings' frame and dialogs under offscreen Qt: the missing
// model, the immediate saves and their refusal, the technical badges'
// defaults, the options present, the card-table tool, and their pictures.
#include "terminals/badges/param_badges_forms.h"
#include "foundation/common/messages.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/testing/school_cartes.h"
#include "platform/testing/screenshot.h"
#include "terminals/badges/badges_test_support.h"
#include <QtCore/QFile>
#include <QtWidgets/QHeaderView>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

namespace {

// Tests drive the windows through their own widgets, clicking and typing, then check two outcomes:
// the message last shown and what the database tables hold. Each test begins with cards loaded and
// both password checks accepting, so the technical badges and options dialogs open unless a test
// installs its own checks. Most tests prepare their rows first, because a window reads the tables
// when it is loaded: the frame in Charger, the technical badges dialog already in its constructor.
class ParamBadgesFormsTest : public BadgesTest {
protected:
  void SetUp() override {
    BadgesTest::SetUp();
    Ecole::Cartes::Ajouter(*db);
    TFrameParamBadges::SetMotsDePasse([] { return true; }, [] { return true; });
  }
  void TearDown() override {
    // The checks are static and would outlast the test. One test installs lambdas holding
    // references to its local variables, so they must be dropped here. Unset checks refuse.
    TFrameParamBadges::SetMotsDePasse(nullptr, nullptr);
    BadgesTest::TearDown();
  }
  // A null MODULO comes back as the text 'null', which keeps "not defined" distinct from a stored
  // 0. The cast is there so that both arguments of coalesce are text.
  QString modulo() { return scalar(U("select coalesce(cast(MODULO as varchar(5)), 'null') from PARAM_BADGES")).toString(); }
};

}  // namespace

TEST_F(ParamBadgesFormsTest, AMissingModelWarnsAndDisablesTheComboAndSavesKeepIt) {
  // No model 77 exists, so loading must warn without losing the number.
  exec(U("update PARAM_BADGES set MODELE_BADGE = 77"));
  TFrameParamBadges f;
  f.Charger();
  ASSERT_FALSE(ui.shown.isEmpty());
  EXPECT_EQ(ui.shown.last().text, U("Attention , Modele badge = 77 non existant dans table MODELEBADGE"));
  EXPECT_EQ(ui.shown.last().timeoutMs, 4000);
  EXPECT_EQ(Tag(f.ComboModeleBadge), 2);
  EXPECT_FALSE(f.ComboModeleBadge->isEnabled());
  EXPECT_EQ(f.ComboModeleBadge->count(), 1);
  EXPECT_EQ(f.ComboModeleBadge->currentText(), U("Modele badge = 77 non existant dans table MODELEBADGE"));
  // The combo is disabled, so the handler is called directly. Neither it nor the full save after
  // it may replace 77 with the combo's only entry, which is the warning text.
  f.ModeleClick();
  EXPECT_TRUE(f.Enregistrer());
  EXPECT_EQ(scalar(U("select MODELE_BADGE from PARAM_BADGES")).toInt(), 77);
}

TEST_F(ParamBadgesFormsTest, ModuloIsSavedOnClickAndNonDefiniIsNull) {
  exec(U("update PARAM_BADGES set MODULO = 2"));
  TFrameParamBadges f;
  f.Charger();
  EXPECT_TRUE(f.BoutonsModulo->button(2)->isChecked());
  // Button ids are the MODULO values themselves, except 0, which is saved as null. No Enregistrer
  // follows: the click alone writes to the database.
  f.BoutonsModulo->button(4)->click();
  EXPECT_EQ(modulo(), U("4"));
  f.BoutonsModulo->button(0)->click();
  EXPECT_EQ(modulo(), U("null"));
}

TEST_F(ParamBadgesFormsTest, ARefusedImmediateSaveIsShownAndTheChoiceGoesBack) {
  // Only an update setting MODULO to 3 is refused, so loading the frame and the other choices are
  // unaffected.
  refuserSur(U("PARAM_BADGES"), U("before update"), U("new.MODULO = 3"));
  TFrameParamBadges f;
  f.Charger();
  f.BoutonsModulo->button(3)->click();
  EXPECT_TRUE(ui.lastText().contains(U("refus du test"))) << ui.lastText().toStdString();
  EXPECT_EQ(modulo(), U("null"));
  // MODULO was null before the click, so going back means button 0 is checked again. The screen
  // and the database must agree after a refusal.
  EXPECT_TRUE(f.BoutonsModulo->button(0)->isChecked());
  // setChecked emits no clicked signal, so the immediate save does not run and 3 stays selected.
  // Enregistrer then meets the same refusal itself and must return false.
  f.BoutonsModulo->button(3)->setChecked(true);
  EXPECT_FALSE(f.Enregistrer());
  EXPECT_TRUE(ui.lastText().contains(U("refus du test")));
}

// A site is a number of at most five digits (the first five characters of
// a badge): anything else is said in French and nothing is saved, rather
// than the engine's truncation text or a site no badge can match.
TEST_F(ParamBadgesFormsTest, ASiteThatIsNotANumberOfFiveDigitsIsRefused) {
  exec(U("insert into SITES (ID) values ('01')"));
  TFrameParamBadges f;
  f.Charger();
  f.ButtonPlus->click();
  // One case for each way to fail: six digits, a letter among the digits, a sign. The new site is
  // in row 1, below the existing 01, which must still be the only one stored after each refusal.
  for (const char* saisie : {"123456", "12a", "-7"}) {
    f.GrilleSites->item(1, 0)->setText(U(saisie));
    EXPECT_FALSE(f.Enregistrer()) << saisie;
    EXPECT_EQ(ui.lastText(), U("Site invalide : \"%1\" (un numéro de 5 chiffres au plus)").arg(U(saisie)));
    EXPECT_EQ(colonne(U("select ID from SITES")), QStringList{U("01")}) << saisie;
  }
  // Surrounding spaces are trimmed before the length is checked, leaving the five characters
  // 00345. The leading zeros are kept because a site is stored as text, which is also why 00345
  // sorts before 01.
  f.GrilleSites->item(1, 0)->setText(U(" 00345 "));
  EXPECT_TRUE(f.Enregistrer());
  EXPECT_EQ(colonne(U("select ID from SITES order by ID")), (QStringList{U("00345"), U("01")}));
}

TEST_F(ParamBadgesFormsTest, SitesAreAddedAndRemovedAndSavedWithTheSettings) {
  exec(U("insert into SITES (ID) values ('01')"));
  TFrameParamBadges f;
  f.Charger();
  ASSERT_EQ(f.GrilleSites->rowCount(), 1);
  f.ButtonPlus->click();
  f.GrilleSites->item(1, 0)->setText(U("07"));
  // The minus button removes the current row, so 01 is made current first. Only the added 07 is
  // left to save.
  f.GrilleSites->setCurrentCell(0, 0);
  f.ButtonMoins->click();
  EXPECT_TRUE(f.Enregistrer());
  EXPECT_EQ(colonne(U("select ID from SITES")), QStringList{U("07")});
}

TEST_F(ParamBadgesFormsTest, TechnicalBadgesDefaultsReplaceTenRowsOnValider) {
  exec(U("insert into BADGES_TECH (NUM, FONCTION, ACTIF) values (8, 2, 0)"));
  exec(U("insert into BADGES_TECH (NUM, FONCTION, ACTIF) values (9, 3, 1)"));
  exec(U("insert into FONCTION_BADGES_TECH (ID, DESIGNATION) values (2, 'Passage')"));
  TFormBadgesTech f;
  ASSERT_EQ(f.Grille->rowCount(), 10);
  // Rows run from the highest number down: 9 comes first, then 8, whose ACTIF of 0 reads "Non".
  EXPECT_EQ(f.Grille->item(0, 0)->text(), U("9"));
  EXPECT_EQ(f.Grille->item(1, 2)->text(), U("Non"));
  // The cell rewrites what is typed to its standard spelling, whatever the case.
  f.Grille->item(1, 2)->setText(U("OUI"));
  EXPECT_EQ(f.Grille->item(1, 2)->text(), U("Oui"));
  // A new row goes to the top with the highest number plus one, here 9 + 1 = 10, and starts
  // active.
  f.ButtonInserer->click();
  EXPECT_EQ(f.Grille->item(0, 0)->text(), U("10"));
  EXPECT_EQ(f.Grille->item(0, 2)->text(), U("Oui"));
  // The defaults replace the eleven rows of the grid with eight. The table keeps its ten until
  // Valider, which then replaces them all, so 8 and 9 disappear.
  f.ButtonDefaut->click();
  EXPECT_EQ(f.Grille->rowCount(), 8);
  EXPECT_EQ(f.Grille->item(0, 1)->text(), U("Passage"));
  EXPECT_EQ(scalar(U("select count(*) from BADGES_TECH")).toInt(), 10) << "not before Valider";
  f.ButtonValider->click();
  EXPECT_EQ(ui.lastText(),
            U("Nota : Si Scanning est lancé, vous devez le relancer pour que la modification soit prise en compte"));
  EXPECT_EQ(colonne(U("select NUM || ':' || FONCTION from BADGES_TECH order by NUM")),
            (QStringList{U("0:2"), U("1:7"), U("2:3"), U("3:4"), U("4:5"), U("5:6"), U("6:9"), U("7:10")}));
}

// A technical badge's number typed as anything but a number is refused
// before anything is written, instead of read as 0 (the index of another
// technical badge).
TEST_F(ParamBadgesFormsTest, ATechnicalBadgeNumberThatIsNotANumberIsRefused) {
  const QStringList avant = colonne(U("select NUM || ':' || FONCTION || ':' || ACTIF from BADGES_TECH order by NUM"));
  TFormBadgesTech f;
  ASSERT_GT(f.Grille->rowCount(), 1);
  const QString num = f.Grille->item(1, 0)->text();
  // A number with a trailing letter, an empty cell and a negative number are all refused. The
  // dialog must not end with mrOk, and the rows must match the copy taken at the start.
  for (const char* saisie : {"6b", "", "-3"}) {
    f.Grille->item(1, 0)->setText(U(saisie));
    f.ButtonValider->click();
    EXPECT_EQ(ui.lastText(), U("Num du badge technique invalide : \"%1\" (un nombre entier positif ou nul)").arg(U(saisie)));
    EXPECT_NE(f.result(), ModalResult::mrOk) << saisie;
    EXPECT_EQ(colonne(U("select NUM || ':' || FONCTION || ':' || ACTIF from BADGES_TECH order by NUM")), avant) << saisie;
  }
  f.Grille->item(1, 0)->setText(num);
  f.ButtonValider->click();
  EXPECT_EQ(f.result(), ModalResult::mrOk);
  EXPECT_EQ(colonne(U("select NUM || ':' || FONCTION || ':' || ACTIF from BADGES_TECH order by NUM")), avant);
}

// Two rows of one number: the readers would take either row's function.
// Refused naming the number, nothing written, the window stays.
TEST_F(ParamBadgesFormsTest, ATechnicalBadgeNumberTwiceIsRefused) {
  const QStringList avant = colonne(U("select NUM || ':' || FONCTION || ':' || ACTIF from BADGES_TECH order by NUM"));
  TFormBadgesTech f;
  ASSERT_GT(f.Grille->rowCount(), 2);
  const QString num = f.Grille->item(1, 0)->text();
  const QString autre = f.Grille->item(2, 0)->text();
  // The added space makes the two texts differ while the number is the same, so the comparison has
  // to ignore it. The message gives the number without the space.
  f.Grille->item(1, 0)->setText(U(" ") + autre);
  f.ButtonValider->click();
  EXPECT_EQ(ui.lastText(), U("Num du badge technique en double : %1").arg(autre));
  EXPECT_NE(f.result(), ModalResult::mrOk);
  EXPECT_EQ(colonne(U("select NUM || ':' || FONCTION || ':' || ACTIF from BADGES_TECH order by NUM")), avant);
  f.Grille->item(1, 0)->setText(num);
  f.ButtonValider->click();
  EXPECT_EQ(f.result(), ModalResult::mrOk);
}

TEST_F(ParamBadgesFormsTest, TheOptionBoxesShowOnlyWithTheirColumnAndAreSaved) {
  // The column is dropped before loading. Its box still exists, so Cases keeps five entries, but
  // it is hidden.
  exec(U("alter table PARAM_BADGES drop CODEBARRECRYPTED_ONLY"));
  TFrameParamBadges f;
  f.Charger();
  TParamBadgesOptionsForm o(&f, f.Regles());
  ASSERT_EQ(o.Cases.size(), 5);
  QStringList visibles;
  for (QCheckBox* c : o.Cases)
    if (c->isVisibleTo(&o)) visibles << c->objectName();
  EXPECT_EQ(visibles, (QStringList{U("DBCheckBox1"), U("DBCheckBox2"), U("DBCheckBoxProxCrypted_only"),
                                   U("DBCheckBoxcontroler_modulo")}));
  EXPECT_EQ(o.Cases[1]->text(), U("Autoriser les sites 0"));
  // The dialog works on a reference to the frame's rules, so the tick reaches the database through
  // the frame's Enregistrer.
  o.Cases[1]->setChecked(true);
  o.ButtonFermer->click();
  EXPECT_EQ(o.result(), ModalResult::mrOk);
  EXPECT_TRUE(f.Enregistrer());
  EXPECT_EQ(scalar(U("select AUTORISER_SITE_0 from PARAM_BADGES")).toInt(), 1);
}

TEST_F(ParamBadgesFormsTest, TheCardToolSavesTheFileAndWritesBothScripts) {
  QTemporaryDir dir;
  const QString csv = dir.filePath(U("badges.csv"));
  QFile fc(csv);
  ASSERT_TRUE(fc.open(QIODevice::WriteOnly));
  // The apostrophe in the second number checks quoting: it is stored as it stands in the table and
  // doubled in the SQL script.
  fc.write("2005;820050\r\n2006;82'0060\r\n");
  fc.close();
  TBadgeTableForm f;
  EXPECT_EQ(f.windowTitle(), U("Table badge"));
  f.ButtonEnregistrer->click();
  EXPECT_EQ(ui.lastText(), U("Vous devez charger un fichier badge"));
  QString defaut;
  const QString sql = dir.filePath(U("insertion.badge.sql"));
  f.ChoisirFichier = [&] { return csv; };
  f.ChoisirFichierSql = [&](const QString& d) {
    defaut = d;
    return sql;
  };
  // With this box ticked, 0A00 is put before each number: 820050 becomes 0A00820050, both in the
  // table and in the script.
  f.CheckBoxProx->setChecked(true);
  f.ButtonCharger->click();
  f.ButtonEnregistrer->click();
  EXPECT_EQ(colonne(U("select BADGE || '=' || BADGE_NUM from BADGE where BADGE in (2005, 2006) order by BADGE")),
            (QStringList{U("2005=0A00820050"), U("2006=0A0082'0060")}));
  f.ButtonSqlFichier->click();
  EXPECT_EQ(defaut, U("insertion.badge.sql"));
  QFile lu(sql);
  ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
  // Each insert follows a delete of the same card, so the script can run on a table that already
  // holds it.
  EXPECT_EQ(QString::fromUtf8(lu.readAll()),
            U("delete from BADGE where BADGE=2005;\r\ninsert into BADGE (BADGE,BADGE_NUM) values (2005,'0A00820050');\r\n"
              "delete from BADGE where BADGE=2006;\r\ninsert into BADGE (BADGE,BADGE_NUM) values (2006,'0A0082''0060');\r\n"));
  EXPECT_TRUE(f.MemoSql->toPlainText().startsWith(U("delete from BADGE where BADGE=2005;")));
}

TEST_F(ParamBadgesFormsTest, TheFramesDialogsNeedTheirPasswords) {
  bool admin = false;
  bool maintenance = false;
  // The lambdas read the two flags by reference, so changing them later in the test changes the
  // answers without installing new checks.
  TFrameParamBadges::SetMotsDePasse([&] { return admin; }, [&] { return maintenance; });
  TFrameParamBadges f;
  f.Charger();
  QStringList ouverts;
  f.AvantDialogue = [&](QDialog& d) {
    ouverts << d.objectName();
    // The hook runs before exec, so the reject is queued for the dialog's own event loop. Called
    // directly it would come too early, and exec would then wait for an answer that never arrives.
    QMetaObject::invokeMethod(&d, [&d] { d.reject(); }, Qt::QueuedConnection);
  };
  f.ButtonBadgesTech->click();
  f.ButtonOptions->click();
  EXPECT_TRUE(ouverts.isEmpty());
  admin = maintenance = true;
  f.ButtonBadgesTech->click();
  f.ButtonOptions->click();
  EXPECT_EQ(ouverts, (QStringList{U("FormBadgesTech"), U("ParamBadgesOptionsForm")}));
}

TEST_F(ParamBadgesFormsTest, Pictures) {
  SkinProgramme skin;
  exec(U("insert into SITES (ID) values ('01')"));
  exec(U("insert into SITES (ID) values ('12')"));
  exec(U("update PARAM_BADGES set MODULO = 2"));
  exec(U("insert into FONCTION_BADGES_TECH (ID, DESIGNATION) values (2, 'Passage')"));
  exec(U("insert into FONCTION_BADGES_TECH (ID, DESIGNATION) values (7, 'Sortie')"));
  TFrameParamBadges f;
  f.Charger();
  f.resize(760, 230);
  RenderScreenshot(SkinProgramme::Habiller(f), U("terminals_param_badges_frame.png"));
  TFormBadgesTech t;
  RenderScreenshot(t, U("terminals_badges_tech.png"));
  TParamBadgesOptionsForm o(nullptr, f.Regles());
  RenderScreenshot(o, U("terminals_param_badges_options.png"));
  QTemporaryDir dir;
  const QString csv = dir.filePath(U("badges.csv"));
  QFile fc(csv);
  ASSERT_TRUE(fc.open(QIODevice::WriteOnly));
  fc.write("2005;820050\r\n2006;820060\r\n");
  fc.close();
  TBadgeTableForm b;
  b.ChargerFichier(csv);
  b.MemoSql->setPlainText(b.Regles().ScriptFichier(true).join(QLatin1Char('\n')));
  b.CheckBoxProx->setChecked(true);
  b.show();
  // Column and viewport widths are reliable only once the window is laid out and on screen, so the
  // width check waits for that.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
  // The file's two columns are seen whole, without scrolling.
  EXPECT_LE(b.GrilleFichier->horizontalHeader()->length(), b.GrilleFichier->viewport()->width());
  RenderScreenshot(b, U("terminals_badge_table.png"));
}
