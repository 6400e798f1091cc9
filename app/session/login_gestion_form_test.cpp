/*
 * Works the profile and login window through its own widgets, then reads the tables back with SQL
 * to see what was really stored. The first test needs only a bare rights frame; the others build
 * on the LoginsTest fixture, whose database, SQL helpers and recorded messages they share. The
 * usual path is to prepare rows, open the window, move its datasets with Locate, click or type,
 * then save or leave the row and query. Rows are prepared before the window is built, because it
 * loads its data and probes for optional columns while opening.
 */
#include "app/session/frame_allows.h"
#include "app/session/login_gestion_form.h"
#include "app/session/password_hash.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/help.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "foundation/ui/zyl_db_edit.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/recording_user_interaction.h"
#include "app/session/logins_test_support.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace Ecole;

// Adds nothing to LoginsTest; the separate type only gives these tests a GoogleTest suite of their
// own.
class LoginGestionFormTest : public LoginsTest {
protected:
};

}  // namespace

// A rights value is a decimal number used as four switches: 1 for Visu, 10 for Ajout, 100 for
// Modif and 1000 for Delete. The test goes both ways, from number to boxes and from boxes to
// number.
TEST(FrameAllowsTest, DigitsAndButtons) {
  TFrameAllows f;
  // 1101 is 1000 + 100 + 1, so Delete, Modif and Visu are ticked and Ajout is not.
  f.AfficherDroits(1101, U("Bourses"));
  EXPECT_EQ(f.LabelDesignation->text(), U("Bourses"));
  EXPECT_TRUE(f.CheckBoxVisu->isChecked());
  EXPECT_FALSE(f.CheckBoxAjout->isChecked());
  EXPECT_TRUE(f.CheckBoxModif->isChecked());
  EXPECT_TRUE(f.CheckBoxDelete->isChecked());
  EXPECT_EQ(f.LireDroits(), 1101);
  EXPECT_FALSE(f.TousCoches());
  // 11 is 10 + 1, Ajout and Visu. The two upper digits are absent and count as 0, so the boxes
  // ticked by 1101 have to be cleared.
  f.AfficherDroits(11);  // the label stays
  EXPECT_EQ(f.LabelDesignation->text(), U("Bourses"));
  EXPECT_EQ(f.LireDroits(), 11);
  f.BtnTous->click();
  EXPECT_TRUE(f.TousCoches());
  EXPECT_EQ(f.LireDroits(), 1111);
  f.BtnAucun->click();
  EXPECT_EQ(f.LireDroits(), 0);
}

// The domain and function groups are shown or hidden by what the Tout frame holds at the moment,
// not by what is stored. Hiding them must not lose the values of the frames inside.
TEST_F(LoginGestionFormTest, ToutUntickedShowsTheRightsTickedHidesThem) {
  exec("update PROFIL set TOUT = 11, BADGES_JETABLES = 1 where ID = ?", {Profil::Intendance});
  TLoginGestionForm f;
  EXPECT_EQ(f.windowTitle(), U("Gestion des profils et des logins"));
  EXPECT_EQ(HelpContext(&f), 128);
  // Moving the dataset is enough: the frames and the groups follow the current row without another
  // call.
  f.Donnees().CDSProfils.Locate("ID", Profil::Intendance);
  EXPECT_EQ(f.FrameTout->LireDroits(), 11);
  // isHidden reads the widget's own hidden flag, so it can be checked before show(). isVisible
  // would be false for every child of a window not yet on screen.
  EXPECT_FALSE(f.GroupDomaines->isHidden());
  EXPECT_FALSE(f.LabelNote->isHidden());
  EXPECT_EQ(f.Cadre("BADGES_JETABLES")->LireDroits(), 1);
  EXPECT_EQ(f.Cadre("BADGES_JETABLES")->LabelDesignation->text(), U("Badges jetables"));
  f.show();
  RenderScreenshot(f, U("login_gestion_form.png"));

  // 11 becomes 1111, the one value that makes the other rights redundant.
  f.FrameTout->BtnTous->click();
  EXPECT_TRUE(f.GroupDomaines->isHidden());
  EXPECT_TRUE(f.GroupFonctions->isHidden());
  EXPECT_TRUE(f.LabelNote->isHidden());
  RenderScreenshot(f, U("login_gestion_form_tout.png"));

  // 1111 less 1000 leaves 111. Three rights out of four are not "Tout", so the detailed rights
  // come back.
  f.FrameTout->CheckBoxDelete->setChecked(false);
  EXPECT_FALSE(f.GroupDomaines->isHidden());
  EXPECT_EQ(f.Cadre("BADGES_JETABLES")->LireDroits(), 1);  // the stored values again
  EXPECT_EQ(f.Cadre("ENCAISSEMENT")->LireDroits(), scalar("select ENCAISSEMENT from PROFIL where ID = ?", {Profil::Intendance}).toInt());
}

// While "+" adds a profile, the list shows it on a row of its own: the
// profiles already there keep theirs.
TEST_F(LoginGestionFormTest, TheProfileBeingAddedHasARowOfItsOwnInTheList) {
  TLoginGestionForm f;
  f.show();
  // The test reads the grid's model, which is what the user sees, and not the dataset behind it.
  const QAbstractItemModel* liste = f.DBGridProfils->model();
  // Reads the first column of each row afresh at every call, so the lists before and during the
  // insertion can be compared.
  auto noms = [&] {
    QStringList n;
    for (int r = 0; r < liste->rowCount(); ++r) n << liste->index(r, 0).data().toString();
    return n;
  };
  const QStringList avant = noms();
  ASSERT_EQ(avant, (QStringList{U("Administrateur"), U("Intendance"), U("Vie scolaire")}));
  f.BtnAjoutProfil->click();
  // The name is typed while the row is still being inserted; nothing has been saved when the list
  // is read below.
  QTest::keyClicks(f.EditDesignation, U("Cuisine"));
  ASSERT_EQ(liste->rowCount(), avant.size() + 1);
  EXPECT_EQ(noms().mid(0, avant.size()), avant);
  // Rows count from 0: with three profiles before, the new one is at index 3, which is the old
  // size.
  EXPECT_EQ(f.DBGridProfils->currentIndex().row(), avant.size()) << "the new profile is the one selected";
  RenderScreenshot(f, U("login_gestion_form_ajout.png"));
}

// Leaving a row is a save in itself: no button of the window is clicked between the changes and
// the SQL check.
TEST_F(LoginGestionFormTest, ScrollingWritesTheFramesOfTheProfileLeft) {
  TLoginGestionForm f;
  f.Donnees().CDSProfils.Locate("ID", Profil::Intendance);
  // Tout must hold fewer than four rights here, otherwise the domain frames would be hidden and
  // the next click would reach a control the user cannot see.
  f.FrameTout->BtnAucun->click();
  f.Cadre("BADGES_JETABLES")->BtnTous->click();
  // This move first writes the frames into Intendance, then loads Vie scolaire into them. In the
  // other order Vie scolaire's rights would land in Intendance.
  f.Donnees().CDSProfils.Locate("ID", Profil::VieScolaire);
  EXPECT_EQ(scalar("select BADGES_JETABLES from PROFIL where ID = ?", {Profil::Intendance}).toInt(), 1111);
  EXPECT_EQ(scalar("select TOUT from PROFIL where ID = ?", {Profil::Intendance}).toInt(), 0);
  EXPECT_EQ(f.Cadre("BADGES_JETABLES")->LireDroits(),
            scalar("select BADGES_JETABLES from PROFIL where ID = ?", {Profil::VieScolaire}).toInt());
}

// A database without the optional columns must still open and save. The columns are dropped before
// the window is built, since it decides then which controls to hide.
TEST_F(LoginGestionFormTest, MissingColumnsHideTheirControlsAndAddNothing) {
  for (const char* c : {"PASSAGESMANUELS", "GROUPE", "ACCESPORTES", "BADGES"})
    exec(QStringLiteral("alter table PROFIL drop %1").arg(QLatin1String(c)));
  exec("alter table PARAMETRES_GENERAUX drop LOGIN_ACCESPORTES");
  TLoginGestionForm f;
  // Cadre still returns a frame for a column that is not there: the control exists and is merely
  // hidden, so code that looks it up needs no null check for these names.
  for (const char* c : {"GROUPE", "ACCESPORTES", "BADGES"}) EXPECT_TRUE(f.Cadre(c)->isHidden()) << c;
  EXPECT_FALSE(f.Cadre("BADGES_JETABLES")->isHidden());
  EXPECT_TRUE(f.CasesFonctions.value("PASSAGESMANUELS")->isHidden());
  EXPECT_FALSE(f.CasesFonctions.value("SAUVEGARDE")->isHidden());
  EXPECT_TRUE(f.CheckAccesPortes->isHidden());
  EXPECT_FALSE(f.CheckDisplayCombo->isHidden());
  f.BtnValider->click();
  // rdb$relation_fields is Firebird's own list of columns. It keeps unquoted names in capitals,
  // hence the spelling of the names searched for.
  EXPECT_EQ(scalar("select count(*) from rdb$relation_fields where rdb$relation_name = 'PROFIL' and "
                   "rdb$field_name in ('PASSAGESMANUELS', 'GROUPE', 'ACCESPORTES', 'BADGES')")
                .toInt(),
            0);
}

// The password edit is only for typing: it is empty when a login is shown, and empties again once
// the password is saved. What was typed reaches the table as a hash.
TEST_F(LoginGestionFormTest, TypedPasswordIsHashedAndTheEditNeverShowsOne) {
  TLoginGestionForm f;
  // Moving to a login also moves the profile list and the profile dataset to that login's profile,
  // as the two checks on Intendance show.
  f.Donnees().CDSLogins.Locate("LOGIN", "intendant");
  EXPECT_TRUE(f.EditPasse->text().isEmpty());
  EXPECT_EQ(f.ComboProfil->currentText(), U("Intendance"));
  EXPECT_EQ(f.Donnees().CDSProfils.FieldByName("ID").AsInteger(), Profil::Intendance);
  QTest::keyClicks(f.EditPasse, U("Cantine-2025"));
  f.BtnValider->click();
  // The column holds a hash, so it cannot be compared with the typed text; Verify tells whether
  // the two match.
  const QString stocke = scalar("select PASS from USERS where LOGIN = 'intendant'").toString();
  EXPECT_TRUE(PasswordHash::Verify(stocke, U("Cantine-2025")));
  EXPECT_TRUE(f.EditPasse->text().isEmpty());
  // Going to another login and back loads the row again. The stored hash must not turn up in the
  // edit on that path either.
  f.Donnees().CDSLogins.Locate("LOGIN", "admin");
  f.Donnees().CDSLogins.Locate("LOGIN", "intendant");
  EXPECT_TRUE(f.EditPasse->text().isEmpty());
  // The size is asserted first because the next line reads element 0. LOGIN being the only column,
  // the grid has none for the hash.
  ASSERT_EQ(f.DBGridLogins->Colonnes().size(), 1);
  EXPECT_EQ(f.DBGridLogins->Colonnes()[0].FieldName, U("LOGIN"));

  // The profile list stores the login's profile.
  f.ComboProfil->setCurrentIndex(f.ComboProfil->findText(U("Vie scolaire")));
  // Qt emits activated only when the user picks an entry, not when setCurrentIndex is called by
  // code, so the test emits it to play the user's choice.
  emit f.ComboProfil->activated(f.ComboProfil->currentIndex());
  f.BtnValider->click();
  EXPECT_EQ(scalar("select PROFIL from USERS where LOGIN = 'intendant'").toInt(), Profil::VieScolaire);
}

// "Valider" and "Fermer" each save what was typed in the profile: a new
// profile and a function ticked on an existing one, whoever started the edit.
TEST_F(LoginGestionFormTest, ValiderAndFermerSaveTheProfileBeingTyped) {
  struct Cas {
    const char* bouton;
    // A pointer to member names the button before any window exists; the same case is then applied
    // to two windows in turn.
    QPushButton* TLoginGestionForm::*membre;
  };
  for (const Cas& cas : {Cas{"Valider", &TLoginGestionForm::BtnValider}, Cas{"Fermer", &TLoginGestionForm::BtnFermer}}) {
    SCOPED_TRACE(cas.bouton);
    // Both passes share one database: without these two resets the second would find the profile
    // and the tick left by the first, and prove nothing.
    exec("delete from PROFIL where DESIGNATION = 'Cuisine'");
    exec("update PROFIL set RESTAURATION = 0 where ID = ?", {Profil::Intendance});
    {
      TLoginGestionForm f;
      f.show();
      f.BtnAjoutProfil->click();
      QTest::keyClicks(f.EditDesignation, U("Cuisine"));
      (f.*cas.membre)->click();
      // Queried while the window is still alive, so the save has to come from the click and not
      // from the destructor.
      EXPECT_EQ(scalar("select count(*) from PROFIL where DESIGNATION = 'Cuisine'").toInt(), 1);
    }
    {
      TLoginGestionForm f;
      f.show();
      // Second case: an existing row, where the click on the box is the only thing that can start
      // the edit.
      f.Donnees().CDSProfils.Locate("ID", Profil::Intendance);
      f.CasesFonctions.value("RESTAURATION")->click();
      (f.*cas.membre)->click();
      EXPECT_EQ(scalar("select RESTAURATION from PROFIL where ID = ?", {Profil::Intendance}).toInt(), 1);
    }
  }
}

// A round trip through the window: a new profile and a new login, one field
// of each kind changed (text, function box, rights frame, profile list,
// password, setting box), saved as the user does ("Valider", or "Fermer"
// alone), then the window opened again shows what was typed.
TEST_F(LoginGestionFormTest, EveryKindOfFieldComesBackAfterSavingAndReopening) {
  // One row of the table below: how to enter a field, how to read it back, and the text expected.
  // Values of different kinds are compared as strings so that one loop can check them all.
  struct Champ {
    const char* nom;
    std::function<void(TLoginGestionForm&)> saisir;
    std::function<QString(TLoginGestionForm&)> lire;  // in the window opened again
    QString attendu;
  };
  const auto coche = [](QAbstractButton* b) { return b->isChecked() ? U("1") : U("0"); };
  // The starting value of this setting is not assumed: the expected result is its opposite,
  // whatever it was.
  const bool listeAvant = scalar("select LOGIN_DISPLAY_COMBO from PARAMETRES_GENERAUX").toInt() == 1;
  // The order of the rows matters. The first adds the profile that the next ones fill, and "Login"
  // adds the login that the password and profile rows complete. Reading back depends on it too:
  // going to the login moves the window to Intendance, so the fields of Cuisine have to be read
  // before that.
  const QList<Champ> champs{
      {"Désignation", [](TLoginGestionForm& f) { f.BtnAjoutProfil->click(); QTest::keyClicks(f.EditDesignation, U("Cuisine")); },
       [](TLoginGestionForm& f) { return f.EditDesignation->text(); }, U("Cuisine")},
      {"Tout", [](TLoginGestionForm& f) { f.FrameTout->BtnAucun->click(); },
       [](TLoginGestionForm& f) { return QString::number(f.FrameTout->LireDroits()); }, U("0")},
      {"Encaissements", [](TLoginGestionForm& f) {
         // Clearing first makes the result independent of the rights a new profile starts with: 0,
         // then Modif alone, gives 100.
         f.Cadre("ENCAISSEMENT")->BtnAucun->click();
         f.Cadre("ENCAISSEMENT")->CheckBoxModif->click();
       },
       [](TLoginGestionForm& f) { return QString::number(f.Cadre("ENCAISSEMENT")->LireDroits()); }, U("100")},
      {"Restauration", [](TLoginGestionForm& f) { f.CasesFonctions.value("RESTAURATION")->click(); },
       [coche](TLoginGestionForm& f) { return coche(f.CasesFonctions.value("RESTAURATION")); }, U("1")},
      {"Gérer les logins", [](TLoginGestionForm& f) { f.CheckMajLogin->click(); },
       [coche](TLoginGestionForm& f) { return coche(f.CheckMajLogin); }, U("1")},
      {"Login", [](TLoginGestionForm& f) { f.BtnAjoutLogin->click(); QTest::keyClicks(f.EditLogin, U("cuisinier")); },
       [](TLoginGestionForm& f) {
         // Places the window on the new login; the profile list read two rows further down relies
         // on this move.
         f.Donnees().CDSLogins.Locate("LOGIN", U("cuisinier"));
         return f.EditLogin->text();
       },
       U("cuisinier")},
      {"Passe", [](TLoginGestionForm& f) { QTest::keyClicks(f.EditPasse, U("Chef-2025")); },
       [this](TLoginGestionForm&) {
         // The window never shows a password, so this field alone is checked in the table, against
         // its hash.
         return PasswordHash::Verify(scalar("select PASS from USERS where LOGIN = 'cuisinier'").toString(),
                                     U("Chef-2025"))
                    ? U("vérifié")
                    : U("autre");
       },
       U("vérifié")},
      {"Profil du login", [](TLoginGestionForm& f) {
         f.ComboProfil->setCurrentIndex(f.ComboProfil->findText(U("Intendance")));
         emit f.ComboProfil->activated(f.ComboProfil->currentIndex());
       },
       [](TLoginGestionForm& f) { return f.ComboProfil->currentText(); }, U("Intendance")},
      {"Liste des logins", [](TLoginGestionForm& f) { f.CheckDisplayCombo->click(); },
       [coche](TLoginGestionForm& f) { return coche(f.CheckDisplayCombo); }, listeAvant ? U("0") : U("1")},
  };
  for (QPushButton* TLoginGestionForm::*bouton : {&TLoginGestionForm::BtnValider, &TLoginGestionForm::BtnFermer}) {
    SCOPED_TRACE(bouton == &TLoginGestionForm::BtnValider ? "Valider" : "Fermer");
    // Logins are unique in USERS, so the cuisinier saved by the first pass has to go before the
    // second adds it again.
    exec("delete from USERS where LOGIN = 'cuisinier'");
    exec("delete from PROFIL where DESIGNATION = 'Cuisine'");
    // The box is changed by a click, which reverses it. Without putting the setting back, the
    // second pass would reverse the first pass's result and end on the starting value.
    exec("update PARAMETRES_GENERAUX set LOGIN_DISPLAY_COMBO = ?", {listeAvant ? 1 : 0});
    {
      TLoginGestionForm f;
      f.show();
      // Everything is entered before the single click, so one save has to store all the fields
      // together. The block then destroys this window before the next one opens, which leaves the
      // database as the only source of what is read.
      for (const Champ& c : champs) c.saisir(f);
      (f.*bouton)->click();
    }
    TLoginGestionForm g;
    g.show();
    // The window need not open on the new profile, so it is placed there before the profile fields
    // are read.
    ASSERT_TRUE(g.Donnees().CDSProfils.Locate("DESIGNATION", U("Cuisine")));
    for (const Champ& c : champs) EXPECT_EQ(c.lire(g), c.attendu) << c.nom;
  }
}

// A new profile the database refuses (its designation longer than the
// column) loses nothing of what was typed and is never written over another
// profile: the designation is held to the column's width as it is typed,
// and a refused save leaves the rights frames on the profile they show.
TEST_F(LoginGestionFormTest, ARefusedNewProfileIsNeverWrittenOverAnother) {
  // The width is read from Firebird's system tables, through the field definition behind the
  // column. RDB$CHARACTER_LENGTH counts characters and not bytes, which matters for a text with
  // accents.
  const int largeur = scalar("select RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS rf join RDB$FIELDS f "
                             "on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE where rf.RDB$RELATION_NAME = 'PROFIL' "
                             "and rf.RDB$FIELD_NAME = 'DESIGNATION'")
                          .toInt();
  ASSERT_GT(largeur, 0);
  const QString longue = U("Surveillant d'internat – Éloïse-Hélène Dûpont-Château (test)");
  // Makes sure the text really is too long: were the column widened, the test would stop here
  // instead of passing without testing anything.
  ASSERT_GT(longue.size(), largeur);
  // Joins four rights of the administrator into one string, so a single comparison covers them. It
  // queries again at each call.
  auto droitsAdmin = [&] {
    return scalar("select TOUT || '/' || ENCAISSEMENT || '/' || FICHE_INDIV || '/' || RESTAURATION from PROFIL "
                  "where ID = ?", {Profil::Administrateur}).toString();
  };
  const QString avant = droitsAdmin();
  const int profils = scalar("select count(*) from PROFIL").toInt();
  {
    TLoginGestionForm f;
    f.show();
    f.BtnAjoutProfil->click();
    // Typed key by key, accents included.
    for (const QChar c : longue) {
      // The event carries the character as its text, with no key code. QLineEdit inserts that
      // text, so accents and the long dash go in by the same path as typed keys.
      QKeyEvent appui(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(f.EditDesignation, &appui);
    }
    EXPECT_EQ(f.EditDesignation->text(), longue.left(largeur)) << "held to the column's width as typed";
    // The new profile ends with Tout at 1 and Encaissement at 0; these values belong to the new
    // row alone.
    f.FrameTout->BtnAucun->click();
    f.FrameTout->CheckBoxVisu->click();
    f.Cadre("ENCAISSEMENT")->BtnAucun->click();
    f.BtnValider->click();
    // If the count is wrong, the failure prints the messages the window showed, which tell why the
    // save was refused.
    EXPECT_EQ(scalar("select count(*) from PROFIL").toInt(), profils + 1) << qPrintable(ui.texts().join(U(" | ")));
    EXPECT_EQ(scalar("select count(*) from PROFIL where DESIGNATION = ?", {longue.left(largeur)}).toInt(), 1);
    EXPECT_EQ(droitsAdmin(), avant);
  }
  // Checked again once the window is destroyed, in case closing it wrote something more.
  EXPECT_EQ(droitsAdmin(), avant);
}

// Whatever refuses a profile's save (here a trigger), the frames go back to
// the profile the list shows: saving again writes no refused rights into it.
TEST_F(LoginGestionFormTest, AfterARefusedSaveTheFramesShowTheCurrentProfile) {
  // The exception is created first because the trigger names it. The trigger refuses only the
  // designation 'Refusé', so the refusal comes from the server on a name that fits the column.
  execSchema("create exception E_PROFIL_REFUSE 'Profil refusé'", *GetGlobalConnection());
  execSchema("create trigger T_PROFIL_REFUSE for PROFIL before insert as begin "
             "if (new.DESIGNATION = 'Refusé') then exception E_PROFIL_REFUSE; end",
             *GetGlobalConnection());
  auto droitsAdmin = [&] {
    return scalar("select TOUT || '/' || ENCAISSEMENT || '/' || FICHE_INDIV || '/' || RESTAURATION from PROFIL "
                  "where ID = ?", {Profil::Administrateur}).toString();
  };
  const QString avant = droitsAdmin();
  {
    TLoginGestionForm f;
    f.show();
    f.BtnAjoutProfil->click();
    QTest::keyClicks(f.EditDesignation, U("Refus"));
    // insert() puts the accented letter in without a key event and completes the exact name the
    // trigger looks for.
    f.EditDesignation->insert(U("é"));
    f.FrameTout->BtnAucun->click();
    f.FrameTout->CheckBoxVisu->click();
    f.Cadre("ENCAISSEMENT")->BtnAucun->click();
    f.BtnValider->click();
    ASSERT_FALSE(ui.shown.isEmpty()) << "the refusal is told";
    EXPECT_TRUE(ui.lastText().contains(U("Profil refusé"))) << qPrintable(ui.lastText());
    // The test does not fix where the window stands after the refusal: the list may be empty, on
    // an existing profile, or still on the row being added.
    const int courant = f.Donnees().CDSProfils.IsEmpty() ? 0 : f.Donnees().CDSProfils.FieldByName("ID").AsInteger();
    // Only a row that exists in the table can be compared with it; one still being inserted has no
    // stored rights to read.
    if (courant > 0 && f.Donnees().CDSProfils.State() != DataSetState::Insert) {
      EXPECT_EQ(f.FrameTout->LireDroits(),
                scalar("select TOUT from PROFIL where ID = ?", {courant}).toInt())
          << "the frames show the profile the list shows";
      EXPECT_EQ(f.Cadre("ENCAISSEMENT")->LireDroits(),
                scalar("select ENCAISSEMENT from PROFIL where ID = ?", {courant}).toInt());
    }
    // This second click is what matters: frames still holding the refused rights, with the list
    // back on another profile, would be written into that profile now.
    f.BtnValider->click();
    EXPECT_EQ(droitsAdmin(), avant);
  }
  EXPECT_EQ(droitsAdmin(), avant);
}

// A new login shows no profile until one is chosen: the list showing the
// previous login's profile would say a profile is given when none is stored.
TEST_F(LoginGestionFormTest, ANewLoginShowsTheProfileItIsGiven) {
  TLoginGestionForm f;
  f.show();
  // Starts on a login that has a profile, so a list left unrefreshed by the addition would still
  // show "Administrateur" and be noticed.
  f.Donnees().CDSLogins.Locate("LOGIN", QString::fromLatin1(User::Admin));
  ASSERT_EQ(f.ComboProfil->currentText(), U("Administrateur"));
  f.BtnAjoutLogin->click();
  QTest::keyClicks(f.EditLogin, U("cuisinier"));
  // In a QComboBox, index -1 means that nothing is selected.
  EXPECT_EQ(f.ComboProfil->currentIndex(), -1) << qPrintable(f.ComboProfil->currentText());
  f.BtnValider->click();
  // isNull and not toInt: a null converts to 0, which would not tell "no profile" from a stored 0.
  EXPECT_TRUE(scalar("select PROFIL from USERS where LOGIN = 'cuisinier'").isNull());
  EXPECT_EQ(f.ComboProfil->currentIndex(), -1);
  f.ComboProfil->setFocus();
  const int intendance = f.ComboProfil->findText(U("Intendance"));
  // findText returns -1 when the entry is missing, and setCurrentIndex would take that as a
  // request to clear the selection.
  ASSERT_GE(intendance, 0);
  f.ComboProfil->setCurrentIndex(intendance);
  emit f.ComboProfil->activated(intendance);
  f.BtnValider->click();
  EXPECT_EQ(scalar("select PROFIL from USERS where LOGIN = 'cuisinier'").toInt(), Profil::Intendance);
  EXPECT_EQ(f.ComboProfil->currentText(), U("Intendance"));
}

// Profiles saved as they show, by "Valider" or by closing, after going
// through every one of them in the list: each keeps what it holds, the
// rights the frames cannot show included (a right never set, an "Ajout"
// without "Visualiser", a digit other than 0 or 1), until a frame of it is
// changed: it is then written as the frames show it.
TEST_F(LoginGestionFormTest, ProfilesSavedAsTheyShowKeepWhatTheyHold) {
  // First in the list, and not the first login's profile: the window opens
  // on it, then goes to the login's.
  exec("update PROFIL set DESIGNATION = 'A vie scolaire', TOUT = null, ENCAISSEMENT = 110, RO = 2, "
       "BADGES_JETABLES = null, GROUPE = 12 where ID = ?",
       {Profil::VieScolaire});
  // ACCESPORTES is a right never set. BADGES at 1011 is 1000 + 10 + 1, Delete, Ajout and Visu
  // without Modif, which the frames can show exactly.
  exec("update PROFIL set ACCESPORTES = null, BADGES = 1011 where ID = ?", {Profil::Administrateur});
  // One string for the whole table, in the order of the IDs. coalesce writes '-' for a null, which
  // keeps it distinct from 0; without it, a single null would make the whole row's text null.
  const auto profils = [this] {
    return scalar(
               "select list(ID || '/' || coalesce(TOUT, '-') || '/' || coalesce(ENCAISSEMENT, '-') || '/' || "
               "coalesce(RO, '-') || '/' || coalesce(FICHE_INDIV, '-') || '/' || coalesce(DIVISION, '-') || '/' || "
               "coalesce(REGIME, '-') || '/' || coalesce(BOURSES, '-') || '/' || coalesce(BADGES_JETABLES, '-') || "
               "'/' || coalesce(GROUPE, '-') || '/' || coalesce(ACCESPORTES, '-') || '/' || coalesce(BADGES, '-'), "
               "' ; ') from (select * from PROFIL order by ID)")
        .toString();
  };
  const QString avant = profils();
  for (QPushButton* TLoginGestionForm::*bouton : {&TLoginGestionForm::BtnValider, &TLoginGestionForm::BtnFermer}) {
    SCOPED_TRACE(bouton == &TLoginGestionForm::BtnValider ? "Valider" : "Fermer");
    {
      TLoginGestionForm f;
      f.show();
      // Home goes to the first row and Down to each next one, so every profile is shown and left
      // by the keyboard. Each departure is a chance to write frames that nobody changed.
      for (int r = 0; r < f.DBGridProfils->model()->rowCount(); ++r) {
        f.DBGridProfils->setFocus();
        QTest::keyClick(f.DBGridProfils, r == 0 ? Qt::Key_Home : Qt::Key_Down);
      }
      // Saved here in both passes, then the button of the pass is clicked: the first saves twice
      // in a row, the second saves and then closes.
      f.BtnValider->click();
      (f.*bouton)->click();
    }
    EXPECT_EQ(profils(), avant);
  }
  // A frame changed: the profile is written as the frames show it.
  {
    TLoginGestionForm f;
    f.show();
    f.Donnees().CDSProfils.Locate("ID", Profil::VieScolaire);
    // ENCAISSEMENT holds 110, Modif and Ajout. Adding Delete gives 1110, and Visu stays off.
    f.Cadre("ENCAISSEMENT")->CheckBoxDelete->click();
    f.BtnValider->click();
  }
  // One changed frame gets the whole profile written: RO goes from 2 to 0 and TOUT from null to 0,
  // the values their frames read. The result is therefore 1110/0/0; a TOUT still null would have
  // made the whole text null.
  EXPECT_EQ(scalar("select ENCAISSEMENT || '/' || RO || '/' || TOUT from PROFIL where ID = ?", {Profil::VieScolaire})
                .toString(),
            U("1110/0/0"));
}
