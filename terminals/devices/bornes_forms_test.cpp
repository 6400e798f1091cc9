// The kiosk windows under offscreen Qt on a copy of the school: the log in
// its four views and the prohibitions, with their pictures.
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "terminals/devices/borne_interdit_form.h"
#include "terminals/devices/telecollecte_log_form.h"
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <gtest/gtest.h>

namespace {

// Adds to the school copy a recorder for message boxes: answers are queued in ui.answers before
// the call that asks, and what was displayed is read back from ui.shown.
class BornesFormsTest : public EcoleConnecteeTest {
protected:
  // A null result becomes 0 through toInt, so a test that must tell null from 0 asks for "is null"
  // in its SQL or reads the scalar itself.
  int entier(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toInt(); }
  RecordingUserInteraction ui;
};

TEST_F(BornesFormsTest, TheLogStartsOnYesterdayAfterItsWaitingPanel) {
  TFormTelecollecteLog f;
  f.show();
  // isHidden reads the widget's own hidden flag, not what is on screen, so the same check also
  // works in the tests below that never show the window.
  EXPECT_FALSE(f.PanelAttente->isHidden());
  EXPECT_TRUE(f.TimerDemarrage->isActive());
  EXPECT_EQ(f.TimerDemarrage->interval(), 1500);
  EXPECT_TRUE(f.TimerDemarrage->isSingleShot());
  EXPECT_TRUE(f.Button1->isHidden());
  // The tests drive the timer.
  f.TimerDemarrage->stop();
  // Called by hand once the timer is stopped, so the start runs exactly once and the test does not
  // depend on 1.5 seconds passing.
  f.Demarrer();
  EXPECT_TRUE(f.PanelAttente->isHidden());
  // Yesterday's telecollection window closes this morning at 06:30, so yesterday is the latest day
  // whose night can be complete. The range starts 30 days back.
  EXPECT_EQ(f.EditJour->Date(), DateTime::today().addDays(-1));
  EXPECT_EQ(f.PanelPlage->EditDebut()->Date(), DateTime::today().addDays(-30));
  EXPECT_TRUE(f.Log().Liste().Active());
}

// The coin machine's levels are a table its own program makes: without it
// the "Niveaux Cash" view is not offered (choosing it showed the engine's
// "Table unknown"); with it, it is.
TEST_F(BornesFormsTest, TheCoinLevelsViewIsOfferedOnlyWhereTheCoinMachineKeepsThem) {
  {
    // This window is closed before the table is created, and a second one is built afterwards: the
    // choice of views is made from what the database holds when a window starts.
    TFormTelecollecteLog f;
    f.TimerDemarrage->stop();
    f.Demarrer();
    EXPECT_TRUE(f.RadioVues[3]->isHidden()) << "offered without the coin machine's table";
    EXPECT_FALSE(f.RadioVues[2]->isHidden());
  }
  exec(U("create table CASH_NIVEAUX (JOUR_HEURE timestamp, PIECES_050 integer, PIECES_1E integer, PIECES_2E integer)"));
  TFormTelecollecteLog f;
  f.TimerDemarrage->stop();
  f.Demarrer();
  EXPECT_FALSE(f.RadioVues[3]->isHidden());
}

// One view and what the window must show for it on 4 March 2025. The view is an int cast to
// VueBorne, so 0 to 3 follow the order of that enum. The name ends up in both the test's name and
// the picture's file name, so it keeps to letters, digits and underscores.
struct CasVue {
  const char* nom;
  int vue;
  const char* libelle;
  const char* titre;
  int lignes;
  const char* message;  // of the first row
};
class VuesFenetre : public BornesFormsTest, public ::testing::WithParamInterface<CasVue> {};

TEST_P(VuesFenetre, EachViewWithItsLabelsAndText) {
  const CasVue& c = GetParam();
  // Every case gets the coin table, though only the last one reads it, and gets it before the
  // window starts, so that all four views are on offer.
  exec(U("create table CASH_NIVEAUX (JOUR_HEURE timestamp, PIECES_050 integer, PIECES_1E integer, PIECES_2E integer)"));
  exec(U("insert into CASH_NIVEAUX values ('2025-03-05 07:55:00', 40, 18, 9)"));
  TFormTelecollecteLog f;
  f.TimerDemarrage->stop();
  f.Demarrer();
  // The day goes in first and no AfficherJour follows: these two calls alone must bring the rows
  // of 4 March.
  f.EditJour->SetDate(DateTime::fromDate(2025, 3, 4));
  f.ChoisirVue(static_cast<VueBorne>(c.vue));
  EXPECT_EQ(f.LabelJour->text(), QString::fromUtf8(c.libelle));
  EXPECT_EQ(f.LabelTitre->text(), QString::fromUtf8(c.titre));
  EXPECT_EQ(f.Grille->model()->rowCount(), c.lignes);
  // The column keeps its lines apart with CR LF, but toPlainText gives back a single LF for each
  // line end, hence the plain \n in the expected texts.
  EXPECT_EQ(f.MemoMsg->toPlainText(), QString::fromUtf8(c.message));
  RenderScreenshot(f, U("telecollecte_log_%1.png").arg(QLatin1String(c.nom)));
}

// The first three titles carry the day, with two spaces before "du". The coin levels ignore it:
// their reading is of 5 March, yet it is listed while the day is 4 March, and the title has no
// date.
INSTANTIATE_TEST_SUITE_P(
    Bornes, VuesFenetre,
    ::testing::Values(CasVue{"telecollectes", 0, "Telecollectes du : ", "Telecollecte  du 04/03/2025", 1,
                             "TELECOLLECTE 04/03\nTOTAL 152,40"},
                      CasVue{"tickets", 1, "Tickets du : ", "Tickets  du 04/03/2025", 1, "RECHARGEMENT 20,00"},
                      CasVue{"enregistrements", 2, "Tickets du : ", "Tickets  du 04/03/2025", 1, "ACCEPTE"},
                      CasVue{"niveaux_cash", 3, "Niveaux courant du monnayeur du : ", "Niveaux courant du monnayeur",
                             1, ""}),
    [](const auto& info) { return std::string(info.param.nom); });

// No view is chosen, so the button reads the telecollections the window starts on. All three of
// the school copy fall in March 2025. Only the start of the title is checked, the words of the
// range being left free.
TEST_F(BornesFormsTest, TheRangeButtonReadsTheRangesDates) {
  TFormTelecollecteLog f;
  f.TimerDemarrage->stop();
  f.Demarrer();
  f.PanelPlage->EditDebut()->SetDate(DateTime::fromDate(2025, 3, 1));
  f.PanelPlage->EditFin()->SetDate(DateTime::fromDate(2025, 3, 31));
  f.BtnAfficherPlage->click();
  EXPECT_EQ(f.Grille->model()->rowCount(), 3);
  EXPECT_TRUE(f.LabelTitre->text().startsWith(U("Telecollecte ")));
}

// The kiosk number comes from the workstation's settings, here Options/NumeroBorne = 6, and the
// instant from a dialog. Accepting the dialog records the file, cancelling it must leave the table
// as it was.
TEST_F(BornesFormsTest, ATicketFileIsRecordedForThisWorkstationsKiosk) {
  SetLecteurReglagePoste([](const QString& section, const QString& cle) {
    return section == U("Options") && cle == U("NumeroBorne") ? U("6") : QString();
  });
  QTemporaryDir dossier;
  const QString fichier = dossier.filePath(U("ticket.txt"));
  {
    // The inner block closes the file, so its bytes are on disk before the window reads them.
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The byte E9 is "é" in Windows-1252, but followed by "m" it is not valid UTF-8: a reader that
    // took the file for UTF-8 would fail the comparison of MSG below. The escape ends at "m",
    // which is no hexadecimal digit.
    f.write("TELECOLLECTE BORNE 6\r\nR\xe9mise 12\r\nTOTAL 12,00\r\n");  // Windows-1252
  }
  TFormTelecollecteLog f;
  f.TimerDemarrage->stop();
  f.Demarrer();
  ModalScript script;
  // The handler is queued before the call because the dialog is modal: EnregistrerTicket does not
  // return until something closes it.
  script.then("TGetValeurForm", [](QWidget* w) {
    child<TZyldateEdit>(w, "DateEdit")->SetDate(DateTime::fromDate(2025, 3, 6));
    qobject_cast<QDialog*>(w)->done(ModalResult::mrOk);
  });
  EXPECT_TRUE(f.EnregistrerTicket(fichier));
  // The settings reader is not tied to the window, so it is taken out before the next tests. The
  // second call is cancelled and needs no kiosk number.
  SetLecteurReglagePoste(nullptr);
  EXPECT_EQ(entier(U("select ID_BORNE from BORNE_TELECOLLECTE where DATEHEURE = '2025-03-06 00:00:00'")), 6);
  // The lines are joined again with CR LF, and the line end that closed the file is not kept.
  EXPECT_EQ(scalar(U("select MSG from BORNE_TELECOLLECTE where DATEHEURE = '2025-03-06 00:00:00'")).toString(),
            U("TELECOLLECTE BORNE 6\r\nRémise 12\r\nTOTAL 12,00"));
  script.then("TGetValeurForm", [](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  EXPECT_FALSE(f.EnregistrerTicket(fichier));
  EXPECT_EQ(script.pending(), 0);
  // Three telecollections at the start and one recorded make 4; the cancelled call added none.
  // With no handler left pending, the dialog is known to have opened both times.
  EXPECT_EQ(entier(U("select count(*) from BORNE_TELECOLLECTE")), 4);
}

TEST_F(BornesFormsTest, DeletingOutsideDebugIsRefused) {
  TFormTelecollecteLog f;
  f.TimerDemarrage->stop();
  f.Demarrer();
  // A day with a row is displayed first, so the refusal comes from the missing debug setting and
  // not from an empty list.
  f.EditJour->SetDate(DateTime::fromDate(2025, 3, 4));
  f.AfficherJour();
  EXPECT_THROW(f.SupprimerSelection(), Error);
  EXPECT_EQ(entier(U("select count(*) from BORNE_TELECOLLECTE")), 3);
}

TEST_F(BornesFormsTest, TheProhibitionsByNameAddedWithKioskZeroAsEveryKiosk) {
  TFormBorneInterdit f;
  TFrameBorneInterdit& b = *f.Frame;
  EXPECT_TRUE(ui.shown.isEmpty());
  EXPECT_EQ(b.LabelBorne->text(), QString());
  ASSERT_EQ(b.Grille->model()->rowCount(), 2);
  EXPECT_EQ(b.Grille->model()->index(0, 1).data().toString(), U("Collège Les Tilleuls"));
  EXPECT_EQ(b.ComboFonction->count(), 2);
  // A 7 is typed first so that the box can be seen to replace it: ticking it leaves 0, which the
  // insertion then stores as null.
  b.EditBorne->setText(U("7"));
  b.CheckCetteBorne->setChecked(true);
  EXPECT_EQ(b.EditBorne->text(), U("0"));
  b.ComboRegime->setCurrentIndex(b.ComboRegime->findText(U("TICKET")));
  // The answer must be waiting before the click, since the question is asked during it.
  ui.answers.push_back(MsgButton::Oui);
  b.BtnAjouterRegime->click();
  // Counted with "is null" because entier would turn a null kiosk into 0. The grid then goes from
  // 2 rows to 3 without being reloaded by the test.
  EXPECT_EQ(entier(U("select count(*) from BORNE_REGIME_INTERDIT where REGIME = ? and ID_BORNE is null"),
                   {Ecole::Regime::Ticket}),
            1);
  EXPECT_EQ(b.Grille->model()->rowCount(), 3);
  RenderScreenshot(f, U("borne_interdit_form.png"));
}

// The table is dropped before the window is built. The constructor must survive the failed loading
// and report it as a message, the first one shown, instead of letting the error out.
TEST_F(BornesFormsTest, WithoutTheFunctionsTableTheFrameSaysSo) {
  exec(U("drop table BORNE_FONCTION"));
  TFormBorneInterdit f;
  ASSERT_FALSE(ui.shown.isEmpty());
  EXPECT_EQ(ui.shown.first().text, U("Erreur dans l'affichage des interdictions"));
}

}  // namespace
