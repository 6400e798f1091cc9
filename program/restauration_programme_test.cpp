// The restore as the administrator runs it in the program: logged in, the
// menu's "Restauration", the typed confirmation, the file picked in the
// file dialog, then the end message in the program's own message window.
// A wrong archive, a newer database and another school's are refused with
// the school's database kept; another school's, accepted, replaces it.
#include "admin/restauration_form.h"
#include "admin/sauvegarde.h"
#include "admin/sauvegarde_test_support.h"
#include "app/client_main.h"
#include "app/session/login_form.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/qt_user_interaction.h"
#include "foundation/ui/show_message_form.h"
#include "foundation/ui/valid_sup_form.h"
#include "platform/db/schema_runner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_db.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "program/lancement.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// A restore reads the archive's database before it asks or ends: slow on
// a loaded machine.
constexpr int Attente = 40000;

// What a restore keeps or replaces: the main establishment, the version,
// and a row written after the backups were made.
QStringList etat(const QString& base) {
  QStringList lignes;
  auto att = Attachment::attach(TestDb::optionsFor(base));
  {
    Transaction tr(*att, Isolation::ReadOnly);
    Statement st(tr, U("select e.NUMERO, e.DESIGNATION from ETABLISSEMENT e join PARAMETRES_GENERAUX pm "
                       "on pm.MAIN_ETABLISSEMENT = e.ID"));
    st.open();
    while (st.next()) lignes << U("établissement ") + st.value(0).toString() + U(" ") + st.value(1).toString();
    lignes << U("version ") + selectValue(tr, U("select VERSION from INFOSBASE")).toString();
    lignes << U("établissements ") + selectValue(tr, U("select count(*) from ETABLISSEMENT")).toString();
  }
  att->detach();
  return lignes;
}

class RestaurationProgrammeTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    if (HasFatalFailure()) return;
    home = tmp.path() + "/home";
    QDir().mkpath(home);
    qputenv("VARNOKE_HOME", QFile::encodeName(home));
    options.DossierVerrou = tmp.path() + "/verrou";
    QFile ini(home + "/" + TVarnokeCSv2Ini::IniFileName);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // As an installation writes it: the database file, which the backups
    // and restores act on.
    ini.write(("[General]\r\nBaseName=" + dbPath + "\r\n").toUtf8());
  }
  void TearDown() override {
    qunsetenv("VARNOKE_HOME");
    SchoolDbTest::TearDown();
  }
  // The administrator's login typed in the login dialog when it shows.
  void repondreLogin() {
    auto* essai = new QTimer(qApp);
    QObject::connect(essai, &QTimer::timeout, [essai] {
      auto* form = qobject_cast<TLoginForm*>(QApplication::activeModalWidget());
      if (!form) return;
      essai->stop();
      essai->deleteLater();
      form->EditLogin->setText(U(Ecole::User::Admin));
      form->EditPass->setText(U("admin"));
      form->Valider();
    });
    essai->start(20);
  }

  QString home;
  OptionsLancement options;
  RecordingUserInteraction ui;
};

TEST_F(RestaurationProgrammeTest, TheEndMessagesOfAWrongArchiveANewerDatabaseAndAnotherSchools) {
  // The archives, made from the school as it was at each moment.
  const QString archives = tmp.path() + U("/archives");
  const QString mauvaise = archives + U("/VRKV2_DATA.zip");
  const QString entreeBase = QFileInfo(dbPath).completeBaseName() + U(".gbk");
  SauvegardeTest::ArchiveTexte(mauvaise, entreeBase);
  const QString version = scalar(U("select VERSION from INFOSBASE")).toString();
  exec(U("update INFOSBASE set VERSION = 999"));
  const QString recente = archives + U("/recente.gbz");
  SauvegardeTest::SauvegarderGbz(dbPath, recente);
  exec(U("update INFOSBASE set VERSION = ") + version);
  exec(U("update ETABLISSEMENT set NUMERO = '0690002B', DESIGNATION = 'Collège voisin' where ID = 1"));
  const QString voisine = archives + U("/voisine.gbz");
  SauvegardeTest::SauvegarderGbz(dbPath, voisine);
  const QStringList autreEcole = etat(dbPath);
  exec(U("update ETABLISSEMENT set NUMERO = '0750001A', DESIGNATION = 'Lycée Jean Moulin' where ID = 1"));
  // Written after every backup: gone only when a backup replaced the database.
  exec(U("insert into ETABLISSEMENT (ID, DESIGNATION, CODE) values (616001, 'Annexe ouverte après', 'A')"));
  db.reset();
  const QStringList ecole = etat(dbPath);
  ASSERT_TRUE(ecole.contains(U("établissement 0750001A Lycée Jean Moulin"))) << ecole.join(U(" / ")).toStdString();
  ASSERT_NE(ecole, autreEcole);

  const QString question = U("La base restaurée est celle de l'établissement « Collège voisin » (RNE 0690002B).\r"
                             "La base actuelle est celle de l'établissement « Lycée Jean Moulin » (RNE 0750001A).\r\r"
                             "Remplacer la base actuelle par la base de cet autre établissement ?");
  const QString succes = U("La restauration s'est correctement terminée.\n\rL'application doit maintenant s'arrêter.");
  const struct {
    const char* nom;  // also the picture's name
    QString entree, archive;
    int reponse;  // to the question about another school; 0: no question
    QString fin;
    bool remplacee;
  } cas[] = {
      {"restauration_programme_archive_erronee", TRestaurationBase::EntreeArchive, mauvaise, 0,
       TRestaurationBase::MessageSauvegardeNonRestauree(QFileInfo(dbPath).fileName(), true, U("*")), false},
      {"restauration_programme_base_plus_recente", TRestaurationBase::EntreeGbz, recente, 0,
       TRestaurationBase::MessageBasePlusRecente(999, Schema::latestVersion()), false},
      {"restauration_programme_autre_etablissement_non", TRestaurationBase::EntreeGbz, voisine, MsgButton::Non,
       TRestaurationBase::MessageAutreEtablissementRefuse, false},
      {"restauration_programme_autre_etablissement_oui", TRestaurationBase::EntreeGbz, voisine, MsgButton::Oui, succes,
       true},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    QString vue, fin;
    bool ouverte = false;
    QtUserInteraction qt;
    options.FenetreOuverte = [&](TFClientMain& f) {
      ouverte = true;
      ScopedUserInteraction vraie(&qt);
      ModalScript script(Attente);
      script.then("TFRestauration", [&](QWidget* w) {
        auto* r = static_cast<TFRestauration*>(w);
        r->ComboBoxPath->setCurrentIndex(r->ComboBoxPath->findText(c.entree));
        EXPECT_EQ(r->ComboBoxPath->currentText(), c.entree);
        r->Valider->click();
      });
      script.then("TFormValidSup", [](QWidget* w) {
        auto* v = static_cast<TFormValidSup*>(w);
        v->EditOUI->setText(U("OUI"));
        v->Valider->click();
      });
      script.then("QFileDialog", [&](QWidget* w) {
        // The archive's full path typed in the file name box, then "Open".
        auto* nom = w->findChild<QLineEdit*>(U("fileNameEdit"));
        ASSERT_NE(nom, nullptr);
        nom->setText(c.archive);
        static_cast<QDialog*>(w)->accept();  // the dialog's own accept: the file must exist
      });
      if (c.reponse != 0)
        script.then("TShowMessageForm", [&](QWidget* w) {
          auto* m = static_cast<TShowMessageForm*>(w);
          vue = m->Message();
          EXPECT_TRUE(SaveScreenshot(*m, U("restauration_programme_question_autre_etablissement.png")));
          // "non" is preselected: "Valider" as it comes (Enter) keeps the
          // school's database; replacing it takes "oui" chosen first.
          auto* oui = m->findChild<QRadioButton*>(U("RadioOui"));
          auto* non = m->findChild<QRadioButton*>(U("RadioNon"));
          ASSERT_TRUE(oui && non);
          EXPECT_TRUE(non->isChecked());
          if (c.reponse == MsgButton::Oui) oui->click();
          m->Valider->click();
        });
      script.then("TShowMessageForm", [&](QWidget* w) {
        auto* m = static_cast<TShowMessageForm*>(w);
        fin = m->Message();
        EXPECT_TRUE(SaveScreenshot(*m, U(c.nom) + U(".png")));
        m->Valider->click();
      });
      QAction* menu = f.Action(U("Restauration1"));
      ASSERT_NE(menu, nullptr);
      EXPECT_EQ(menu->text(), U("Restauration"));
      menu->trigger();
      EXPECT_EQ(script.pending(), 0);
      f.close();
      QCoreApplication::quit();
    };
    repondreLogin();
    EXPECT_EQ(LancerProgramme(*qApp, {"VarnokeCSv2"}, options), 0);
    EXPECT_TRUE(ouverte);
    if (c.fin.contains(U("(*)"))) {
      // The server's own text between the parentheses.
      const QString avant = c.fin.section(U("(*)"), 0, 0), apres = c.fin.section(U("(*)"), 1);
      EXPECT_TRUE(fin.startsWith(avant + U("(")) && fin.endsWith(U(")") + apres) &&
                  fin.size() > avant.size() + apres.size() + 2)
          << fin.toStdString();
    } else {
      EXPECT_EQ(fin, c.fin);
    }
    if (c.reponse != 0) EXPECT_EQ(vue, question);
    EXPECT_EQ(etat(dbPath), c.remplacee ? autreEcole : ecole);
    EXPECT_FALSE(QFileInfo::exists(dbPath + U(".Restored.gdb")));
  }
}

}  // namespace
