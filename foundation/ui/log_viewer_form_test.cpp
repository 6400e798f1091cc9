/*
 * Runs the log window, the logging settings frame and the log table's SQL against a test database
 * holding four rows around 5 March 2024. The window tests set the filter panels, call the form's
 * methods or move the focus, then compare the messages read from its dataset or the rows left in
 * the table. Modal dialogs are answered by scripts queued before the call that opens them, because
 * that call returns only once the dialog is closed. The settings tests add their own level and
 * workstation rows first.
 */
#include "platform/testing/screenshot.h"
#include "platform/testing/wait.h"
#include "foundation/data/logger_table.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/log_viewer_form.h"
#include "foundation/ui/logger_params_frame.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_mask_edit.h"
#include "platform/data/sql_connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <gtest/gtest.h>

namespace {
// The SqlConnection borrows the fixture's database, so the forms under test and the direct queries
// work on the same data. Each test starts from the same four log rows.
class foundation_progress_LogViewer : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    // The times sit on the boundaries: the last second of the 4th, the first of the 5th, midday,
    // and exactly 08:00 on the 6th. The messages name the rows, so an expected list reads without
    // the dates.
    const char* rows[] = {
        "1, '2024-03-04 23:59:59', 'veille', 1, 2, 'VRKServeur', 'POSTE-1'",
        "2, '2024-03-05 00:00:00', 'minuit', 1, 2, 'VRKServeur', 'POSTE-1'",
        "3, '2024-03-05 12:30:00', 'midi', 2, 6, 'Scanning', 'POSTE-2'",
        "4, '2024-03-06 08:00:00', 'lendemain', 2, 6, 'Scanning', 'POSTE-2'",
    };
    for (const char* r : rows)
      exec(U("insert into LOGGER (ID, DATE_HEURE, MSG, LECTEUR, LOG_LEVEL, PROGRAMME, COMPUTER_NAME) values (") + U(r) + U(")"));
    sql.UseAttachment(db.get());
  }
  void TearDown() override {
    // The borrowed connection is closed before the base class takes down the database it uses.
    sql.Close();
    DbTest::TearDown();
  }
  int rows() { return scalar(U("select count(*) from LOGGER")).toInt(); }
  // Sets both days directly, in March 2024, without passing through the focus; the order check is
  // therefore not triggered here.
  static void period(TdataModLogForm& form, int firstDay, int lastDay) {
    form.PanelDates->EditDebut()->SetDate(DateTime::fromDate(2024, 3, firstDay));
    form.PanelDates->EditFin()->SetDate(DateTime::fromDate(2024, 3, lastDay));
  }
  static QStringList messages(TdataModLogForm& form) {
    QStringList out;
    // Walks the form's dataset from the first record, so the list is in the order of the query.
    for (form.DataSet().First(); !form.DataSet().Eof(); form.DataSet().Next())
      out << form.DataSet().FieldByName(U("MSG")).AsString();
    return out;
  }
  SqlConnection sql;
};
}  // namespace

TEST_F(foundation_progress_LogViewer, ShowsTheDaysAndHoursChosen) {
  TdataModLogForm form(nullptr, &sql);
  EXPECT_EQ(form.windowTitle(), U("Log"));
  EXPECT_TRUE(form.LabelHint->isVisibleTo(&form));
  // The defaults before any choice: today in the date panel and no hour limit.
  EXPECT_EQ(form.PanelDates->EditDebut()->Date(), DateTime::today());
  EXPECT_FALSE(form.PanelHeures->HeureDebut().has_value());
  period(form, 5, 5);
  form.Afficher();
  EXPECT_FALSE(form.LabelHint->isVisibleTo(&form));
  // Both edges of a single day: 00:00:00 on the 5th is in, 23:59:59 on the 4th is out.
  EXPECT_EQ(messages(form), (QStringList{U("minuit"), U("midi")}));
  QAbstractItemModel* model = form.Grid->model();
  QStringList titles;
  for (int c = 0; c < model->columnCount(); ++c) titles << model->headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(titles, (QStringList{U("Date Heure"), U("Message"), U("Lecteur"), U("Niveau de Log"), U("Nom du PC"),
                                 U("Nom du programme")}));
  // At least, not exactly: the column may be widened for its title.
  EXPECT_GE(form.Grid->columnWidth(1), 407);

  period(form, 4, 6);
  form.PanelHeures->SetHeureDebut(DateTime::fromTime(12, 0));
  form.PanelHeures->SetHeureFin(DateTime::fromTime(13, 0));
  form.Afficher();
  // The hours apply to each day of the period separately, and only 12:30 on the 5th lies between
  // 12:00 and 13:00.
  EXPECT_EQ(messages(form), QStringList{U("midi")});
  // Only the end: strictly before it, whatever the day.
  form.PanelHeures->SetHeureDebut(std::nullopt);
  form.PanelHeures->SetHeureFin(DateTime::fromTime(8, 0));
  form.Afficher();
  // The row of the 6th at exactly 08:00 is left out, which shows that the end hour is excluded;
  // 23:59:59 and 12:30 are too late.
  EXPECT_EQ(messages(form), QStringList{U("minuit")});
}

// The panels' own checks: the end of the period is put back on its start,
// an hour out of order is emptied.
TEST_F(foundation_progress_LogViewer, OrderChecks) {
  RecordingUserInteraction ui;
  TdataModLogForm form(nullptr, &sql);
  form.show();
  form.activateWindow();
  // The checks run when a field loses the focus, which needs an active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

  period(form, 6, 4);
  form.PanelDates->EditFin()->setFocus();
  form.ButtonAfficher->setFocus();
  // The message does not have to come within the focus change itself, so the test waits for it.
  ASSERT_TRUE(WaitUntil([&] { return !ui.shown.empty(); }));
  ASSERT_EQ(ui.texts(), QStringList{U("La date de fin doit être supérieure ou égale à la date de début")});
  EXPECT_EQ(ui.shown[0].kind, "system");
  // The end, set to the 4th, has been brought back to the start, the 6th, and the focus returned
  // to it for correction.
  EXPECT_EQ(form.PanelDates->EditFin()->Date(), DateTime::fromDate(2024, 3, 6));
  EXPECT_TRUE(form.PanelDates->EditFin()->hasFocus());

  form.PanelHeures->SetHeureDebut(DateTime::fromTime(12, 0));
  TZylHeureEdit* fin = form.PanelHeures->EditFin();
  fin->setFocus();
  fin->setCursorPosition(0);
  // Typed key by key from the first position, as a user would, giving 11:30, which is before the
  // 12:00 start.
  QTest::keyClicks(fin, "1130");
  form.ButtonAfficher->setFocus();
  ASSERT_TRUE(WaitUntil([&] { return ui.shown.size() >= 2; }));
  // The wait accepts two or more messages; this makes sure that the check did not speak twice.
  ASSERT_EQ(ui.shown.size(), 2);
  EXPECT_EQ(ui.shown[1].text, U("L'heure de début doit être inférieure à l'heure de fin"));
  EXPECT_FALSE(form.PanelHeures->HeureFin().has_value());
  EXPECT_TRUE(fin->hasFocus());

  // Corrected, the rows shown follow: the 6th from 12:00 on.
  form.Afficher();
  // The period is now the 6th alone, from 12:00 with no end, and that day's only row is at 08:00.
  EXPECT_EQ(messages(form), QStringList());
  period(form, 5, 6);
  form.Afficher();
  EXPECT_EQ(messages(form), QStringList{U("midi")});
}

TEST_F(foundation_progress_LogViewer, DeletesBeforeTheDay) {
  TdataModLogForm form(nullptr, &sql);
  form.DateSuppression->setDate(QDate(2024, 3, 5));
  form.SupprimerAvant();
  // Only the row of the 4th is gone; the one at 00:00:00 on the 5th, the first instant of the
  // chosen day, remains.
  EXPECT_EQ(rows(), 3);
  EXPECT_EQ(scalar(U("select min(MSG) from LOGGER where ID = 2")).toString(), U("minuit"));
}

// Every workstation's log goes: only the word typed out, as typed, deletes it.
TEST_F(foundation_progress_LogViewer, DeleteAllAsksForOUI) {
  RecordingUserInteraction ui;
  TdataModLogForm form(nullptr, &sql);
  // Clears the field first, so one answer does not add to the one before, then confirms with
  // Return.
  auto type = [](QWidget* w, const char* text) {
    auto* edit = child<QLineEdit>(w, "EditOUI");
    edit->clear();
    QTest::keyClicks(edit, QString::fromLatin1(text));
    QTest::keyClick(edit, Qt::Key_Return);
  };
  ModalScript refused;
  refused.then("TFormValidSup", [&](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), U("Supprimer tout le log"));
    // Empty, a space on either side, another word: each is refused and the dialog stays open for a
    // new try.
    for (const char* answer : {"", "OUI ", " OUI", "NON"}) {
      type(w, answer);
      EXPECT_TRUE(w->isVisible()) << answer;
    }
    child<QPushButton>(w, "Annuler")->click();
  });
  form.SupprimerTout();
  // Nothing pending proves that the dialog really opened and the script ran; otherwise the checks
  // inside it would have been skipped unnoticed.
  EXPECT_EQ(refused.pending(), 0);
  EXPECT_EQ(rows(), 4);
  // One message for each of the four refused answers, and none for the cancellation.
  EXPECT_EQ(ui.shown.size(), 4);

  ModalScript accepted;
  // Lower case is accepted, while the surrounding spaces above were not.
  accepted.then("TFormValidSup", [&](QWidget* w) { type(w, "oui"); });
  form.SupprimerTout();
  EXPECT_EQ(accepted.pending(), 0);
  EXPECT_EQ(rows(), 0);
}

// The frame opens on the stored level and table setting; saving writes the new pair to both rows,
// the shared one and that of POSTE-2.
TEST_F(foundation_progress_LogViewer, SettingsFrame) {
  exec(U("insert into LOG_LEVEL values (0, 'Aucun')"));
  exec(U("insert into LOG_LEVEL values (6, 'Détaillé')"));
  exec(U("insert into VRKV2INI values ('DEFAUT', 6, 1)"));
  exec(U("insert into VRKV2INI values ('POSTE-2', 6, 1)"));
  TLoggerParamsFrame frame(nullptr, &sql);
  EXPECT_EQ(frame.ComboNiveau->count(), 2);
  EXPECT_EQ(frame.ComboNiveau->currentText(), U("Détaillé"));
  EXPECT_TRUE(frame.CheckTableLog->isChecked());
  frame.ComboNiveau->setCurrentIndex(0);
  frame.CheckTableLog->setChecked(false);
  frame.Enregistrer();
  EXPECT_EQ(scalar(U("select count(*) from VRKV2INI where LOGLEVEL = 0 and LOGINDATABASE = 0")).toInt(), 2);
}

// A database whose workstations have no log row yet: "Enregistrer" gives
// them all the row they share ("DEFAUT"); with no level to choose, nothing
// is written and the user is told why.
TEST_F(foundation_progress_LogViewer, SettingsFrameWithoutRowsSavesTheSharedRow) {
  exec(U("insert into LOG_LEVEL values (0, 'Aucun')"));
  exec(U("insert into LOG_LEVEL values (6, 'Détaillé')"));
  RecordingUserInteraction ui;
  TLoggerParamsFrame frame(nullptr, &sql);
  // Chosen by its text, so the test does not depend on the order of the levels in the list.
  frame.ComboNiveau->setCurrentIndex(frame.ComboNiveau->findText(U("Détaillé")));
  frame.CheckTableLog->setChecked(true);
  frame.Enregistrer();
  EXPECT_EQ(scalar(U("select count(*) from VRKV2INI")).toInt(), 1);
  // Level and table flag are joined into one text, so a single comparison covers both columns.
  EXPECT_EQ(scalar(U("select LOGLEVEL || '/' || LOGINDATABASE from VRKV2INI where COMPUTER_NAME = 'DEFAUT'")),
            QVariant(U("6/1")));
  // Saved again: the same row, not a second one.
  frame.CheckTableLog->setChecked(false);
  frame.Enregistrer();
  EXPECT_EQ(scalar(U("select count(*) from VRKV2INI")).toInt(), 1);
  EXPECT_EQ(scalar(U("select LOGLEVEL || '/' || LOGINDATABASE from VRKV2INI")), QVariant(U("6/0")));
  EXPECT_TRUE(ui.shown.isEmpty());

  // Without levels the list is empty and nothing can be chosen; the frame must then leave the
  // table empty as well.
  exec(U("delete from VRKV2INI"));
  exec(U("delete from LOG_LEVEL"));
  TLoggerParamsFrame vide(nullptr, &sql);
  EXPECT_EQ(vide.ComboNiveau->count(), 0);
  vide.Enregistrer();
  EXPECT_EQ(ui.texts(), QStringList{U("Choisissez un niveau de log")});
  EXPECT_EQ(scalar(U("select count(*) from VRKV2INI")).toInt(), 0);
}

// The log table's statements on the four rows: what each reads or deletes.
TEST_F(foundation_progress_LogViewer, TheTableStatementsReadAndDeleteTheDaysGiven) {
  // Runs a statement directly in a read-only transaction and collects the messages, so the SQL is
  // checked apart from the form.
  const auto lus = [&](const QString& requete) {
    QStringList out;
    Transaction tr(*db, Isolation::ReadOnly);
    Statement st(tr, requete);
    st.open();
    while (st.next()) out << st.value(U("MSG")).toString();
    return out;
  };
  // Two empty conditions mean no filter: the four rows come back from the earliest to the latest.
  EXPECT_EQ(lus(LoggerTable::SelectSQL(QString(), QString())),
            (QStringList{U("veille"), U("minuit"), U("midi"), U("lendemain")}));
  const DateTime d = DateTime::fromDate(2024, 3, 5);
  // The panels are used without a form, with the same field expressions as the window gives them.
  TZylDateBetweenPanel dates;
  dates.Fieldname = U("cast(date_heure as date)");
  dates.EditDebut()->SetDate(d);
  dates.EditFin()->SetDate(d);
  TZylTimeBetweenPanel heures;
  heures.Fieldname = U("cast(date_heure as time)");
  heures.SetHeureFin(DateTime::fromTime(8, 30));
  EXPECT_EQ(lus(LoggerTable::SelectSQL(dates.GetSQLCondition(false), heures.GetSQLCondition(false))),
            QStringList{U("minuit")})
      << "5 March, the whole day, before 08:30";
  exec(LoggerTable::DeleteBeforeSQL(d));
  EXPECT_EQ(lus(LoggerTable::SelectSQL(QString(), QString())), (QStringList{U("minuit"), U("midi"), U("lendemain")}))
      << "the days before the 5th go";
}

// The hours run from 00:00 to 23:00, so the picture shows three of the four rows: the one at
// 23:59:59 falls outside.
TEST_F(foundation_progress_LogViewer, Screenshot) {
  TdataModLogForm form(nullptr, &sql);
  period(form, 4, 6);
  form.PanelHeures->SetHeureDebut(DateTime::fromTime(0, 0));
  form.PanelHeures->SetHeureFin(DateTime::fromTime(23, 0));
  form.Afficher();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_TRUE(SaveScreenshot(form, U("log_viewer.png")));
}
