/*
 * Drives the real login window against a test database, mostly through its own widgets, and checks
 * the outcome in the database, in the grid's data set and in the messages recorded by ui. The
 * fixture prepares the school's web settings and a private settings folder, then puts the
 * process-wide state back after each case. Modal dialogs are answered by a ModalScript, which must
 * be set up before the click that opens them, since the click returns only once the dialog is
 * closed.
 */
#include "individuals/logins/session_form.h"
#include "app/session/form_pass.h"
#include "app/session/installation_settings.h"
#include "app/session/mot_passe_memoire.h"
#include "app/session/password_hash.h"
#include "app/window_classes.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/zyl_db_grid.h"
#include "foundation/ui/zyl_radio_group.h"
#include "individuals/selection/selection_frames.h"
#include "letters/send_mail.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/recording_user_interaction.h"
#include "app/session/logins_test_support.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtGui/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

using namespace Ecole;

// Adds to the logins fixture what the window reads beyond the individuals: the settings folder,
// the web row and one known connection date.
class SessionFormTest : public LoginsTest {
protected:
  void SetUp() override {
    LoginsTest::SetUp();
    // The settings folder of this run: the install folder of a fresh user.
    ancienHome_ = qgetenv("VARNOKE_HOME");
    // The environment belongs to the whole process, so the former value is kept and TearDown
    // restores it. The mail template is written to this folder, which lets a case save one without
    // touching another's.
    qputenv("VARNOKE_HOME", tmp.path().toUtf8());
    // These values reappear in the first case: 412 at the end of the site link, and the address in
    // the mail field.
    exec("update VRKWEB set IDWEB = 412, MAIL_CONTACT = 'intendance@lycee.fr', URL = null");
    // Gives the filter on individuals already connected at least one row to find.
    exec("update INDIVIDU set LAST_VRKWEB_CONNECT = '2025-01-10 18:00:00' where ID = ?", {Individu::MartinLea});
  }
  // The injected settings and the password state outlive a case. Without this reset the
  // administrator code set in one case would still hold in the next.
  void TearDown() override {
    InjecterReglagesInstallation(std::nullopt);
    MotPasse::ReinitialiserEtat(DateTime::now());
    qputenv("VARNOKE_HOME", ancienHome_);
    LoginsTest::TearDown();
  }
  // Titles in the order of the grid's columns, so a comparison checks both presence and place.
  static QStringList titres(const TZyldbGrid* grille) {
    QStringList t;
    for (const TColonneGrille& c : grille->Colonnes()) t << c.Title;
    return t;
  }
  int avecLogin() { return scalar("select count(*) from INDIVIDU where \"SESSION\" is not null").toInt(); }

  QByteArray ancienHome_;
};

}  // namespace

TEST_F(SessionFormTest, WindowWithItsRowsThenItsMailPanel) {
  TSessionForm f;
  EXPECT_EQ(f.windowTitle(), U("Login des individus"));
  EXPECT_EQ(f.Donnees().Liste.RecordCount(), scalar(U("select count(*) from INDIVIDU")).toInt());
  EXPECT_EQ(titres(f.DBGrid1), (QStringList{U("Badge"), U("Nom"), U("Prénom"), U("Division"), U("Login"),
                                            U("Mot passe"), U("Mail"), U("Actif"), U("Déjà connecté")}));
  EXPECT_EQ(f.EditMailEtab->text(), U("intendance@lycee.fr"));
  EXPECT_TRUE(f.LabelSite->text().contains(U("index.php?etab=412")));
  EXPECT_TRUE(f.PanelMail->isHidden());
  f.show();
  RenderScreenshot(f, U("session_form.png"));

  f.BtnMessageMail->click();
  EXPECT_FALSE(f.PanelMail->isHidden());
  EXPECT_EQ(f.EditSujet->text(), U("Inscription au service WEB pour la restauration scolaire"));
  EXPECT_TRUE(f.MemoMail->toPlainText().startsWith(U("Bonjour  \nVeuillez trouver ci après")));
  RenderScreenshot(f, U("session_form_mail.png"));
  f.MemoMail->setPlainText(U("Bonjour,\nVotre login : [login]"));
  f.EditSujet->setText(U("Cantine"));
  f.BtnValiderMail->click();
  EXPECT_TRUE(f.PanelMail->isHidden());
  EXPECT_TRUE(QFile::exists(QDir(tmp.path()).filePath(U("mail_service_web.txt"))));
  // A second window has a TSessionLogins of its own, so finding the new text there shows that it
  // was saved and not merely kept in the first window's memory.
  TSessionForm autre;
  EXPECT_EQ(autre.Donnees().ModeleMail, (QStringList{U("Bonjour,"), U("Votre login : [login]")}));
  EXPECT_EQ(autre.Donnees().SujetMail, U("Cantine"));
}

TEST_F(SessionFormTest, WithoutTheOptionalColumnsTheirControlsGo) {
  // The columns must go before the window is made, since it chooses its controls once, in its
  // constructor.
  exec("alter table INDIVIDU drop VRKWEB_INACTIF");
  exec("alter table INDIVIDU drop LAST_VRKWEB_CONNECT");
  TSessionForm f;
  EXPECT_FALSE(titres(f.DBGrid1).contains(U("Actif")));
  EXPECT_FALSE(titres(f.DBGrid1).contains(U("Déjà connecté")));
  // This window is not shown, so isVisible() would be false for its child widgets in any case.
  // isHidden() tells whether the constructor hid them.
  EXPECT_TRUE(f.CheckDejaConnecte->isHidden());
  EXPECT_TRUE(f.RadioGroupActifs->isHidden());
  EXPECT_FALSE(f.ActionActiver->isVisible());
  EXPECT_EQ(f.Donnees().Liste.RecordCount(), scalar(U("select count(*) from INDIVIDU")).toInt());
}

TEST_F(SessionFormTest, BoxesFilterAndTheSearchFieldsFind) {
  TSessionForm f;
  // Each control is put back before the next is tried, so every count measures one filter alone.
  f.CheckSansLogin->setChecked(false);
  EXPECT_EQ(f.Donnees().Liste.RecordCount(), 2);
  f.CheckSansLogin->setChecked(true);
  f.CheckTempo->setChecked(false);
  EXPECT_EQ(f.Donnees().Liste.RecordCount(),
            scalar(U("select count(*) from INDIVIDU where DIVISION is distinct from %1").arg(Ecole::Division::Tempo)).toInt());
  f.CheckTempo->setChecked(true);
  f.RadioGroupActifs->SetItemIndex(1);
  EXPECT_EQ(f.Donnees().Liste.RecordCount(), 1);
  f.RadioGroupActifs->SetItemIndex(2);
  f.CheckDejaConnecte->setChecked(true);
  EXPECT_EQ(f.Donnees().Liste.RecordCount(),
            scalar(U("select count(*) from INDIVIDU where LAST_VRKWEB_CONNECT is not null")).toInt());
  f.CheckDejaConnecte->setChecked(false);

  // A title sorts by its column, a second click reverses.
  emit f.DBGrid1->horizontalHeader()->sectionClicked(2);  // Prénom
  // The case reads the first row of the new order, so the cursor is moved there after each sort.
  f.Donnees().Liste.First();
  EXPECT_EQ(f.Donnees().Liste.FieldByName("PRENOM").AsString(), U("Alice"));
  emit f.DBGrid1->horizontalHeader()->sectionClicked(2);
  f.Donnees().Liste.First();
  EXPECT_EQ(f.Donnees().Liste.FieldByName("PRENOM").AsString(), U("Zoé"));

  // Key events are needed here: the searches listen to textEdited, which setText does not emit.
  QTest::keyClicks(f.EditNom, U("ric"));
  EXPECT_EQ(f.EditNom->text(), U("RIC"));
  EXPECT_EQ(f.Donnees().IndividuCourant(), Individu::RichardLouis);
  QTest::keyClicks(f.EditBadge, U("1017"));
  EXPECT_TRUE(f.EditNom->text().isEmpty());
  EXPECT_EQ(f.Donnees().IndividuCourant(), Individu::GarciaNoah);
}

TEST_F(SessionFormTest, CommandsOnTheIndividualAndTheRealSelectionDialog) {
  TSessionForm f;
  f.PositionnerIndividu(Individu::PetitLucas);
  f.BtnCreerLogin->click();
  EXPECT_EQ(scalar("select \"SESSION\" from INDIVIDU where ID = ?", {Individu::PetitLucas}).toString(), U("PETITLU"));
  f.BtnEnvoyerSite->click();
  EXPECT_EQ(scalar("select count(*) from VRKWEB_LOAD_INDIVIDU where INDIVIDU = ?", {Individu::PetitLucas}).toInt(), 1);
  EXPECT_EQ(ui.lastText(), U("La demande d'envoi a été faite"));

  ModalScript script;
  QString titre;
  script.then("TFormSelectIndivEtabDivRegime", [&](QWidget* w) {
    // The title is read inside the script because the dialog is a local object of the window's
    // callback and is gone when the click returns.
    titre = w->windowTitle();
    static_cast<TFormSelectIndivEtabDivRegime*>(w)->BtnAnnuler->click();
  });
  f.BtnCreerLogins->click();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(titre, U("Sélectionner les individus"));
  EXPECT_EQ(ui.lastText(), U("Traitement annulé"));
}

TEST_F(SessionFormTest, BulkLoginsWithTheFirstNameOption) {
  TSessionForm f;
  // Replaces the callback set by the constructor, so no dialog opens. The text is an SQL
  // condition, the kind of value the dialog would return, and the run is confirmed by the answer
  // given below.
  f.Donnees().ChoisirSelection = [] { return std::optional<QString>(U(" INDIVIDU.id in (3, 4)")); };
  f.ActionPrenomNom->setChecked(true);
  ui.answers = {MsgButton::Oui};
  f.BtnCreerLogins->click();
  EXPECT_EQ(ui.lastText(), U("Traitement terminé"));
  EXPECT_EQ(scalar("select \"SESSION\" from INDIVIDU where ID = ?", {Individu::DupontChloe}).toString(), U("chloe.dupont"));
  EXPECT_EQ(scalar("select \"SESSION\" from INDIVIDU where ID = ?", {Individu::DupontNathan}).toString(), U("nathan.dupont"));
  // The list holds the selection.
  EXPECT_EQ(f.Donnees().Liste.RecordCount(), 2);
}

TEST_F(SessionFormTest, DeletingEveryLoginNeedsTheAdministratorCode) {
  MotPasse::ReinitialiserEtat(DateTime::now());
  TSessionForm f;
  auto f_supprimer = [&] { f.BtnSupprimerTous->click(); };
  {
    // No code configured on this workstation: the prompt cannot validate.
    ModalScript script;
    script.then("TFormMotPasse", [](QWidget* w) { static_cast<TFormMotPasse*>(w)->BtnAnnuler->click(); });
    f_supprimer();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(avecLogin(), 2);
  }
  ReglagesInstallation r;
  // Only a hash of the code is configured. The script then types "admin-7" against "ADMIN-7" and
  // is accepted, so case does not count.
  r.CodeAdministrateur = PasswordHash::Hash(U("ADMIN-7"));
  InjecterReglagesInstallation(r);
  {
    ModalScript script;
    QString message;
    script.then("TFormMotPasse", [&](QWidget* w) {
      auto* p = static_cast<TFormMotPasse*>(w);
      message = p->labelMsg->text();
      p->EditPasse->setText(U("admin-7"));
      p->BtnValider->click();
    });
    f_supprimer();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(message, U("Renseigner le mot de passe administrateur pour confirmer la suppression"));
    EXPECT_EQ(avecLogin(), 0);
  }
}

TEST_F(SessionFormTest, RefusedChangesAreShownAndClosingSavesTheAddress) {
  // Made with new because close() deletes it; on the stack it would be destroyed twice.
  auto* f = new TSessionForm;
  f->PositionnerIndividu(Individu::DupontChloe);
  f->Donnees().Liste.Edit();
  // This login belongs to another individual, so validating must refuse it. The field is empty
  // afterwards, as it was before the edit.
  f->Donnees().Liste.FieldByName("SESSION").SetAsString("jules.fournier");
  f->BtnValider->click();
  EXPECT_TRUE(ui.texts().contains(U("Ce login existe déjà")));
  EXPECT_TRUE(f->Donnees().Liste.FieldByName("SESSION").AsString().isEmpty());
  f->EditMailEtab->setText(U("cantine@lycee.fr"));
  // closeEvent runs although the window was never shown. It copies the address typed above, which
  // no button has saved, and the next line finds it in the database.
  f->close();  // deletes itself
  EXPECT_EQ(scalar("select MAIL_CONTACT from VRKWEB").toString(), U("cantine@lycee.fr"));
}

TEST_F(SessionFormTest, TheMenuOpensItThroughTheRegistryOnAnIndividual) {
  EnregistrerFenetresLogins();
  const FabriqueFenetre* fabrique = TrouverClasseFenetre(U("TSessionForm"));
  ASSERT_NE(fabrique, nullptr);
  EXPECT_EQ(fabrique->Genre, GenreFenetre::Editeur);
  // Calls the factory as an opener would, with an id above 0 so that the window places itself on
  // that individual. The pointer may own the window because this case does not close it.
  std::unique_ptr<QWidget> w(fabrique->Creer(0, Individu::RobertJade));
  auto* f = dynamic_cast<TSessionForm*>(w.get());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Donnees().IndividuCourant(), Individu::RobertJade);
  EXPECT_EQ(TgestionForm::NomClasse(f), U("TSessionForm"));
  ASSERT_NE(TrouverClasseFenetre(U("TLoginGestionForm")), nullptr);
  EXPECT_EQ(TrouverClasseFenetre(U("TLoginGestionForm"))->Genre, GenreFenetre::Dialogue);
}
