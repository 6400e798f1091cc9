/*
 * Drives the OGIL and Occitanie windows through their own widgets, then checks what reached the
 * database, the FTP test server and the recorded messages. The fixture adds the OGIL link's rows
 * to the school copy before each test and resets the process-wide hooks afterwards. Answers to
 * questions are queued in `ui` before the click that asks them, because the question is put and
 * answered inside that click. Stored values are read back by SQL rather than from the window's
 * dataset, so a test sees what was written and not only what is shown.
 */
#include "exchange/config_occitanie_form.h"
#include "exchange/ogil_transfert_forms.h"
#include "exchange/ogil_transfert_test_support.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/data/field.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_ogil_liens.h"
#include "platform/testing/screenshot.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/db_edit.h"
#include <QtCore/QFileInfo>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtTest/QTest>

namespace {

namespace L = Ecole::OgilLiens;
using Protocole = TransferServer::Protocole;

class OgilFormsTest : public OgilTransfertTest {
protected:
  // The base goes first: it prepares the connection `db` that the OGIL rows are then added to.
  void SetUp() override {
    OgilTransfertTest::SetUp();
    L::Ajouter(*db);
  }
  // The file chooser and the workstation setting reader outlive a test, and a chooser may refer to
  // the test's local variables, so both are reset before the base is torn down.
  void TearDown() override {
    FileDialogs::setChooser(nullptr);
    SetLecteurReglagePoste(nullptr);
    OgilTransfertTest::TearDown();
  }
  QVariant regimeOgil(int id) { return scalar(U("select REGIME_OGIL from REGIME where ID = ?"), {id}); }
  QVariant statut(int id) { return scalar(U("select OGIL_STATUT from DIVISION where ID = ?"), {id}); }
  SkinProgramme skin;
  RecordingUserInteraction ui;
};

// An empty table starts a row "etab1"; the password is masked; "Enregistrer"
// writes the row. "Essai envoi" sends the chosen file as a meal file,
// "Envoi log" the log with the opener's UAI code.
TEST_F(OgilFormsTest, FtpConfigurationDialog) {
  // Started before the dialog because its port goes into the configuration row.
  TransferServer serveur(Protocole::Ftp);
  {
    // This first dialog lives in a block of its own, so the one opened after it has to read the
    // saved row from the table.
    TFormOGILFTPConfig f(nullptr, U("0340001A"));
    EXPECT_EQ(f.windowTitle(), U("Configuration FTP"));
    TZylClientDataSet& c = f.Donnees().Config();
    // The test inserted no row: the one counted here was started by the dialog itself.
    ASSERT_EQ(c.RecordCount(), 1);
    EXPECT_EQ(c.FieldByName(U("UAIETAB")).AsString(), U("etab1"));
    EXPECT_EQ(f.EditPass->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f.CheckSFTP->text(), U("Serveur SFTP"));
    c.Edit();
    // The values go in through the dataset, not the edits, so the checks on EditPass and EditHost
    // below also prove that the edits follow the record.
    for (auto [champ, texte] : {std::pair{"HOST", "127.0.0.1"}, std::pair{"USER", "ogil.depot"},
                                std::pair{"PASS", "Depot-Secret-2024"}, std::pair{"REMOTEDIRREPAS", "ogil/Repas/in"},
                                std::pair{"REMOTEDIRELEVES", "ogil/eleves"}})
      c.FieldByName(U(champ)).SetAsString(U(texte));
    c.FieldByName(U("PORT")).SetAsInteger(serveur.Port());
    c.FieldByName(U("ZYL")).SetAsInteger(1);
    // The row must be active, as "Essai envoi" passes over inactive ones, and SFTP stays 0 to
    // match the plain FTP server.
    c.FieldByName(U("NOTACTIF")).SetAsInteger(0);
    c.FieldByName(U("SFTP")).SetAsInteger(0);
    EXPECT_EQ(f.EditPass->text(), U("Depot-Secret-2024"));
    EXPECT_EQ(f.EditHost->text(), U("127.0.0.1"));
    RenderScreenshot(f, U("ogil_ftp_config.png"));
    f.ButtonEnregistrer->click();
    // In SQL a null operand makes the whole concatenation null, so this one comparison fails if
    // any of the five columns was left unwritten.
    EXPECT_EQ(scalar(U("select HOST || '|' || \"USER\" || '|' || PASS || '|' || PORT || '|' || UAIETAB from OGIL_FTP_CONFIG"))
                  .toString(),
              QStringLiteral("127.0.0.1|ogil.depot|Depot-Secret-2024|%1|etab1").arg(serveur.Port()));
  }
  TFormOGILFTPConfig f(nullptr, U("0340001A"));
  // Still one row: opening the dialog on a filled table starts no second "etab1".
  EXPECT_EQ(f.Donnees().Config().RecordCount(), 1);
  const QString local = fichier(U("essai.txt"), "essai");
  // Stands in for the file dialog, so the click goes on without waiting for a user.
  FileDialogs::setChooser([&](QWidget*, const FileDialogs::Request&) { return local; });
  f.ButtonEssaiEnvoi->click();
  // The remote path is the row's REMOTEDIRREPAS, "ogil/Repas/in", followed by the local file's
  // name.
  EXPECT_EQ(serveur.Contenu(U("ogil/Repas/in/essai.txt")), "essai");
  f.ButtonEnvoiLog->click();
  // The log goes to "ogil/LOG/in", not to the meal folder, and its name starts with the UAI code
  // given to the constructor.
  EXPECT_TRUE(QFileInfo::exists(serveur.Chemin(U("ogil/LOG/in/0340001A.LogClient.copy..txt.log"))));
  // Neither sending shows a message when it succeeds, so a recorded text here is a failure and is
  // printed.
  EXPECT_TRUE(ui.shown.isEmpty()) << ui.lastText().toStdString();
}

// The regime's code in the combo (blank first item; none for a code not in
// the list); a code chosen is written at once, the blank writes null.
TEST_F(OgilFormsTest, RegimesWindow) {
  TFormOGILRegimes f;
  EXPECT_EQ(f.windowTitle(), U("OGIl régimes"));
  TFrameOGILRegime& r = *f.FrameOGILRegime;
  ASSERT_EQ(r.ComboRegimeOGIL->count(), 4);
  EXPECT_EQ(r.ComboRegimeOGIL->itemText(0), U(" "));
  EXPECT_EQ(r.ComboRegimeOGIL->itemText(1), U("DP4"));
  DataSet& regimes = r.Donnees().Regimes();
  // The expected item for each case: DP4 is item 1, a code missing from the list selects nothing
  // (-1), and no code selects the blank, item 0.
  const struct {
    int regime;
    int index;
  } affichage[] = {{L::RegimeAvecCode, 1}, {L::RegimeCodeInconnu, -1}, {L::RegimeSansCode, 0}};
  for (const auto& a : affichage) {
    ASSERT_TRUE(regimes.Locate(U("ID"), a.regime));
    // Called by hand here; the next test checks that the combo follows the current row without
    // this call.
    r.AfficherCodeRegime();
    EXPECT_EQ(r.ComboRegimeOGIL->currentIndex(), a.index) << a.regime;
  }
  EXPECT_TRUE(regimeOgil(L::RegimeSansCode).isNull());  // showing writes nothing

  ASSERT_TRUE(regimes.Locate(U("ID"), L::RegimeSansCode));
  r.AfficherCodeRegime();
  // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is sent by
  // hand to set off the write.
  r.ComboRegimeOGIL->setCurrentIndex(3);
  r.ComboRegimeOGIL->activated(3);
  EXPECT_EQ(regimeOgil(L::RegimeSansCode).toString(), U("INT"));
  ASSERT_TRUE(regimes.Locate(U("ID"), L::RegimeAvecCode));
  r.AfficherCodeRegime();
  r.ComboRegimeOGIL->setCurrentIndex(0);
  r.ComboRegimeOGIL->activated(0);
  EXPECT_TRUE(regimeOgil(L::RegimeAvecCode).isNull());
  RenderScreenshot(f, U("ogil_regimes.png"));
}

// The combo shows the code of the highlighted regime however its row was
// reached: a click, the arrow keys, the program.
TEST_F(OgilFormsTest, RegimesComboFollowsTheRowReachedByKeysAsByClicks) {
  TFormOGILRegimes f;
  // Clicks and keys are aimed at real positions, so the grid must be laid out and on screen first.
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  TFrameOGILRegime& r = *f.FrameOGILRegime;
  TZyldbGrid& grille = *r.DBGridOgil;
  DataSet& regimes = r.Donnees().Regimes();
  // The item of the current regime's code: the blank for none, no item for a code not in the list.
  const auto attendu = [&] {
    const QString code = regimes.FieldByName(U("REGIME_OGIL")).AsString().trimmed();
    return code.isEmpty() ? 0 : r.ComboRegimeOGIL->findText(code);
  };
  ASSERT_TRUE(regimes.Locate(U("ID"), L::RegimeAvecCode));
  // The row number is noted while the dataset stands on the DP4 regime, to aim the click at it
  // later.
  const int ligneDP4 = regimes.CurrentRow();
  ASSERT_GE(regimes.RecordCount(), 3);
  // Leaves the DP4 row so that the click has to bring it back, unless that row is itself the
  // first.
  regimes.First();
  // A row scrolled out of view has no clickable rectangle inside the viewport.
  grille.scrollTo(grille.Modele()->index(ligneDP4, 0));
  QTest::mouseClick(grille.viewport(), Qt::LeftButton, {}, grille.visualRect(grille.Modele()->index(ligneDP4, 0)).center());
  ASSERT_EQ(regimes.FieldByName(U("ID")).AsInteger(), L::RegimeAvecCode);
  EXPECT_EQ(r.ComboRegimeOGIL->currentText(), U("DP4"));
  // Down needs a row below, otherwise Up is used, so the first key changes the row: with 3 rows
  // and DP4 on row 2, 2 + 1 < 3 is false and Up is pressed.
  for (const Qt::Key touche : {ligneDP4 + 1 < regimes.RecordCount() ? Qt::Key_Down : Qt::Key_Up, Qt::Key_Home, Qt::Key_End}) {
    QTest::keyClick(&grille, touche);
    // The highlighted row and the dataset's current row must agree, or the combo would describe
    // another regime than the one the user sees.
    EXPECT_EQ(grille.currentIndex().row(), regimes.CurrentRow()) << touche;
    EXPECT_EQ(r.ComboRegimeOGIL->currentIndex(), attendu())
        << "key " << touche << ": " << regimes.FieldByName(U("DESIGNATION")).AsString().toStdString() << " highlighted, the combo shows "
        << r.ComboRegimeOGIL->currentText().toStdString();
  }
  // Now the dataset is moved by the program, with no mouse or key event reaching the grid.
  for (const int regime : {L::RegimeSansCode, L::RegimeAvecCode, L::RegimeCodeInconnu}) {
    ASSERT_TRUE(regimes.Locate(U("ID"), regime));
    EXPECT_EQ(r.ComboRegimeOGIL->currentIndex(), attendu()) << regime;
  }
  EXPECT_TRUE(regimeOgil(L::RegimeSansCode).isNull());  // showing writes nothing
  EXPECT_EQ(regimeOgil(L::RegimeAvecCode).toString(), U("DP4"));
}

// ">" with no division ticked says so and writes nothing; a status goes to
// the ticked divisions after the question; "Aucun" writes ''; TEMPO
// divisions are not listed.
TEST_F(OgilFormsTest, DivisionStatusWindow) {
  TFormOgilDivisionStatut2 f;
  EXPECT_EQ(f.windowTitle(), U("Statut des divisions"));
  EXPECT_EQ(f.ComboStatut->itemText(0), U("Aucun"));
  // Nothing is ticked yet, so the unchecked items are the whole list.
  const QString captions = f.ListDivisions->Items().GetUncheckedItems().join(U("|"));
  EXPECT_FALSE(captions.contains(U("TEMPO"))) << captions.toStdString();
  EXPECT_TRUE(captions.contains(U("OGIL CAP  APPR")));

  f.ButtonApplyStatut->click();
  EXPECT_EQ(ui.lastText(), U("Aucune division sélectionnée"));
  // The count is the same as before the click: with no division ticked the status is not written
  // anywhere.
  EXPECT_EQ(scalar(U("select count(*) from DIVISION where OGIL_STATUT = 'SCOL'")).toInt(), 2);

  f.ComboStatut->SelectID(U("SCOL"));
  f.ListDivisions->CheckID(L::DivisionSansStatut);
  f.ListDivisions->CheckID(L::DivisionAppr);
  RenderScreenshot(f, U("ogil_division_statut.png"));
  // Answering no must leave the APPR status as it was.
  ui.answers.push_back(MsgButton::Non);
  f.ButtonApplyStatut->click();
  EXPECT_EQ(ui.lastText(), U("Confirmer l'affectation du statut SCOL aux divisions sélectionnées ? "));
  EXPECT_EQ(statut(L::DivisionAppr).toString(), U("APPR"));
  // The ticks survive a refusal, so the second click acts on the same two divisions without
  // ticking them again.
  ui.answers.push_back(MsgButton::Oui);
  f.ButtonApplyStatut->click();
  EXPECT_EQ(statut(L::DivisionAppr).toString(), U("SCOL"));
  EXPECT_EQ(statut(L::DivisionSansStatut).toString(), U("SCOL"));
  // A division that was listed but not ticked keeps its null status.
  EXPECT_TRUE(statut(Ecole::Division::SecondeA).isNull());
  EXPECT_TRUE(f.ListDivisions->IsNoneChecked());  // the list is read again

  f.ComboStatut->setCurrentIndex(0);
  f.ListDivisions->CheckID(L::DivisionScol);
  ui.answers.push_back(MsgButton::Oui);
  f.ButtonApplyStatut->click();
  EXPECT_EQ(statut(L::DivisionScol), QVariant(QString()));
  // The TEMPO division keeps its status through both applications, as the list never offered it.
  EXPECT_EQ(statut(L::DivisionTempo).toString(), U("SCOL"));
}

// "Enregistrer" stores the row and the INI's mode; the FTP group shows
// after a save only in debug mode.
TEST_F(OgilFormsTest, OccitanieConfiguration) {
  // Shared by both passes, so the second one saves over the row stored by the first.
  TDMConfig config(nullptr, dossier.filePath(U("installation")));
  for (const char* debug : {"0", "1"}) {
    SCOPED_TRACE(debug);
    // Only General/debug gets a value; any other setting reads as empty, whatever the workstation
    // holds.
    SetLecteurReglagePoste([debug](const QString& s, const QString& k) {
      return s == U("General") && k == U("debug") ? U(debug) : QString();
    });
    TFormConfig f(config);
    EXPECT_EQ(f.windowTitle(), U("Configuration"));
    TFrameConfig& c = *f.FrameConfig;
    // Hidden on opening in both modes; only the save further down may reveal it.
    EXPECT_TRUE(c.GroupFTP->isHidden());
    EXPECT_TRUE(c.CheckDebug->isHidden());
    EXPECT_TRUE(c.CheckMajIndivStatut->isHidden());
    EXPECT_EQ(c.EditPass->echoMode(), QLineEdit::Password);
    c.EditHeureImport->setFocus();
    c.EditHeureImport->setText(U("06:30"));
    // setText does not emit textEdited, which Qt keeps for typing, so it is emitted by hand.
    c.EditHeureImport->textEdited(c.EditHeureImport->text());
    c.CheckCreerIndividus->click();
    c.BoutonsMode->button(1)->click();
    if (QByteArray(debug) == "0") RenderScreenshot(f, U("occitanie_configuration.png"));
    c.ButtonEnregistrer->click();
    EXPECT_EQ(c.GroupFTP->isHidden(), QByteArray(debug) == "0");
    if (QByteArray(debug) == "1") RenderScreenshot(f, U("occitanie_configuration_debug.png"));
  }
  // Two saves, one row: the second updated the first.
  EXPECT_EQ(scalar(U("select count(*) from CARTE_JEUNE_OCC_FTP")).toInt(), 1);
  EXPECT_EQ(scalar(U("select HEURE_IMPORT from CARTE_JEUNE_OCC_FTP where ID = 1")).toString(), U("06:30"));
  // A fresh object on the same folder shows that the mode was stored and not merely kept in
  // memory.
  TDMConfig relu(nullptr, dossier.filePath(U("installation")));
  EXPECT_EQ(relu.Mode(), 1);
}

// "Get files" by FTP ("2017 "): the file of the establishment arrives, the
// message names it, the log lines fill the memo.
TEST_F(OgilFormsTest, OccitanieFetchWindow) {
  TransferServer s(Protocole::Ftp);
  s.Deposer(U("0340001A_carte.csv"), "NOM;PRENOM\r\n");
  // A file without the establishment's number in its name, which must not be fetched.
  s.Deposer(U("autre.csv"), "x");
  // The row has to exist before the window is opened on it.
  exec(U("insert into CARTE_JEUNE_OCC_FTP (ID, HOST, \"USER\", PASS, PORT, DEBUG_MODE) values (1, '127.0.0.1', ?, ?, ?, '0')"),
       {TransferServer::Utilisateur, TransferServer::MotDePasse, s.Port()});
  TDMConfig config(nullptr, dossier.filePath(U("installation")));
  TCarteJeuneOccitanieFTPForm f(config);
  EXPECT_EQ(f.windowTitle(), U("FTP carte jeune Occitanie"));
  QStringList ouverts;
  // Takes the place of opening the received file and records its path.
  f.OuvrirFichierRecu = [&](const QString& chemin) { ouverts << chemin; };
  f.EditNumEtab->setText(U("0340001A"));
  f.BoutonsType->button(2)->click();
  EXPECT_EQ(f.TypeChoisi(), TypeRecuperation::Ftp);
  f.ButtonGetFiles->click();
  const QString local = config.DossierImport() + U("/0340001A_carte.csv");
  // Exactly one path: autre.csv was not opened.
  EXPECT_EQ(ouverts, QStringList{local});
  EXPECT_EQ(ui.lastText(), U("Traiter le nouveau fichier ") + local);
  EXPECT_TRUE(f.MemoLog->toPlainText().contains(U("Fichier supprimé 0340001A_carte.csv")));
  RenderScreenshot(f, U("occitanie_ftp_test.png"));
}

}  // namespace
