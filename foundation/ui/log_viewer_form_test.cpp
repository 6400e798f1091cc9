#include "platform/testing/screenshot.h"
#include "foundation/data/logger_table.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/log_viewer_form.h"
#include "foundation/ui/logger_params_frame.h"
#include "foundation/ui/modal_script.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTimeEdit>
#include <gtest/gtest.h>

namespace {
class foundation_progress_LogViewer : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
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
    sql.Close();
    DbTest::TearDown();
  }
  int rows() { return scalar(U("select count(*) from LOGGER")).toInt(); }
  SqlConnection sql;
};
}  // namespace

TEST_F(foundation_progress_LogViewer, ShowsTheDaysAndHoursChosen) {
  TdataModLogForm form(nullptr, &sql);
  EXPECT_EQ(form.windowTitle(), U("Log"));
  EXPECT_TRUE(form.LabelHint->isVisibleTo(&form));
  form.DateDebut->setDate(QDate(2024, 3, 5));
  form.DateFin->setDate(QDate(2024, 3, 5));
  form.Afficher();
  EXPECT_FALSE(form.LabelHint->isVisibleTo(&form));
  EXPECT_EQ(form.DataSet().RecordCount(), 2);
  QAbstractItemModel* model = form.Grid->model();
  QStringList titles;
  for (int c = 0; c < model->columnCount(); ++c) titles << model->headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(titles, (QStringList{U("Date Heure"), U("Message"), U("Lecteur"), U("Niveau de Log"), U("Nom du PC"),
                                 U("Nom du programme")}));
  EXPECT_GE(form.Grid->columnWidth(1), 407);

  form.CheckHeure->setChecked(true);
  form.HeureDebut->setTime(QTime(12, 0));
  form.HeureFin->setTime(QTime(13, 0));
  form.DateFin->setDate(QDate(2024, 3, 6));
  form.Afficher();
  ASSERT_EQ(form.DataSet().RecordCount(), 1);
  EXPECT_EQ(form.DataSet().FieldByName(U("MSG")).AsString(), U("midi"));
}

TEST_F(foundation_progress_LogViewer, DeletesBeforeTheDay) {
  TdataModLogForm form(nullptr, &sql);
  form.DateSuppression->setDate(QDate(2024, 3, 5));
  form.SupprimerAvant();
  EXPECT_EQ(rows(), 3);
  EXPECT_EQ(scalar(U("select min(MSG) from LOGGER where ID = 2")).toString(), U("minuit"));
}

// Every workstation's log goes: only the word typed out deletes it.
TEST_F(foundation_progress_LogViewer, DeleteAllAsksForOUI) {
  TdataModLogForm form(nullptr, &sql);
  for (const char* answer : {"", "oui", "OUI"}) {
    ModalScript script;
    script.then("QInputDialog", [answer](QWidget* w) {
      auto* dialog = static_cast<QInputDialog*>(w);
      dialog->setTextValue(U(answer));
      dialog->accept();
    });
    form.SupprimerTout();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(rows(), QByteArray(answer) == "OUI" ? 0 : 4) << answer;
  }
  ModalScript script;
  script.then("QInputDialog", [](QWidget* w) { static_cast<QInputDialog*>(w)->reject(); });
  exec(U("insert into LOGGER (ID, MSG) values (9, 'x')"));
  form.SupprimerTout();
  EXPECT_EQ(rows(), 1);
}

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

TEST(foundation_progress_LoggerTable, Conditions) {
  const DateTime d = DateTime::fromDate(2024, 3, 5);
  EXPECT_EQ(LoggerTable::DeleteBeforeSQL(d), U("delete from LOGGER where DATE_heure < '03-05-2024'"));
  EXPECT_EQ(LoggerTable::SelectSQL(QString(), QString()), U("select * from LOGGER order by date_heure"));
  EXPECT_EQ(LoggerTable::SelectSQL(LoggerTable::DateCondition(d, std::nullopt),
                                   LoggerTable::TimeCondition(std::nullopt, DateTime::fromTime(8, 30))),
            U("select * from LOGGER where cast(date_heure as date) >= '03-05-2024' and cast(date_heure as time) <= "
              "'08:30:00' order by date_heure"));
}

TEST_F(foundation_progress_LogViewer, Screenshot) {
  TdataModLogForm form(nullptr, &sql);
  form.DateDebut->setDate(QDate(2024, 3, 4));
  form.DateFin->setDate(QDate(2024, 3, 6));
  form.Afficher();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_TRUE(SaveScreenshot(form, U("log_viewer.png")));
}
