#pragma once
// Test support: the real program started on a copy of the school under the
// consult-only login (Ecole::Droits::AjouterConsultation), as the window
// sweep and the rights table start it. SetUp makes a home folder whose
// workstation file names the database, gives the database to `preparer`
// before the program attaches it, and injects the installation's two codes;
// repondreLogin types the consult-only login when the login dialog shows
// (QuandLoginMontre, RepondreLogin: any answer, for any program's test).
//
//   class MonTest : public ProgrammeConsultationTest {
//   protected:
//     MonTest() { codeAdministrateur = codeComptes = U("CODE"); }
//     void preparer() override { exec("insert into ..."); }
//   };
//   TEST_F(MonTest, Cas) {
//     repondreLogin();
//     options.FenetreOuverte = [&](TFClientMain& f) { …; f.close(); QCoreApplication::quit(); };
//     EXPECT_EQ(LancerProgramme(*qApp, {"VarnokeCSv2"}, options), 0);
//   }
#include "app/session/installation_settings.h"
#include "app/session/login_form.h"
#include "app/session/mot_passe_memoire.h"
#include "app/session/password_hash.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/base/date_time.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_db.h"
#include "platform/testing/school_droits.h"
#include "platform/testing/test_support.h"
#include "program/lancement.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <functional>
#include <gtest/gtest.h>

// `repondre` given the login dialog once, when it shows.
inline void QuandLoginMontre(std::function<void(TLoginForm&)> repondre) {
  auto* essai = new QTimer(qApp);
  QObject::connect(essai, &QTimer::timeout, [essai, repondre = std::move(repondre)] {
    auto* form = qobject_cast<TLoginForm*>(QApplication::activeModalWidget());
    if (!form) return;
    essai->stop();
    essai->deleteLater();
    repondre(*form);
  });
  essai->start(20);
}

// `login` and `pass` typed in the login dialog when it shows.
inline void RepondreLogin(const QString& login, const QString& pass) {
  QuandLoginMontre([login, pass](TLoginForm& form) {
    form.EditLogin->setText(login);
    form.EditPass->setText(pass);
    form.Valider();
  });
}

class ProgrammeConsultationTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    if (HasFatalFailure()) return;
    home = tmp.path() + "/home";
    QDir().mkpath(home);
    qputenv("VARNOKE_HOME", QFile::encodeName(home));
    options.DossierVerrou = tmp.path() + "/verrou";
    Ecole::Droits::AjouterConsultation(*db);
    preparer();
    if (HasFatalFailure()) return;
    ReglagesInstallation codes;
    codes.CodeAdministrateur = PasswordHash::Hash(codeAdministrateur);
    codes.CodeAccesComptes = PasswordHash::Hash(codeComptes);
    InjecterReglagesInstallation(codes);
    MotPasse::ReinitialiserEtat(DateTime::now());
    db.reset();
    QFile ini(home + "/" + TVarnokeCSv2Ini::IniFileName);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(("[General]\r\nDBConnect=" + dbPath + "\r\n" + reglagesGeneraux).toUtf8());
  }
  void TearDown() override {
    qunsetenv("VARNOKE_HOME");
    InjecterReglagesInstallation(std::nullopt);
    MotPasse::ReinitialiserEtat(DateTime::now());
    SchoolDbTest::TearDown();
  }
  // The test's rows and files, on `db` (the school with the consult-only
  // profile), before the program starts.
  virtual void preparer() {}

  // The consult-only login typed in the login dialog when it shows.
  void repondreLogin() { RepondreLogin(U(Ecole::Droits::Login), U(Ecole::Droits::MotPasse)); }

  // The installation's administrator and accounts codes.
  QString codeAdministrateur, codeComptes;
  // More lines of the workstation file's [General] section, each ending "\r\n".
  QString reglagesGeneraux;
  QString home;
  OptionsLancement options;
  RecordingUserInteraction ui;
};
