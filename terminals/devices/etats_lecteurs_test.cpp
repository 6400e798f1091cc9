// The readers' states and the scanning stations on a copy of the school;
// SCANNING_CONTROL is the control program's table, made here as it makes it.
#include "terminals/devices/etats_lecteurs.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

// Fixture for the classes behind the windows, tested without any form. Its three stations differ
// in delay and all start with a null action, so a written command is easy to tell from an
// untouched row.
class EtatsLecteursTest : public EcoleConnecteeTest {
protected:
  void SetUp() override {
    // The base class goes first, since exec needs the database it prepares.
    EcoleConnecteeTest::SetUp();
    exec(U("create table SCANNING_CONTROL (COMPUTER_NAME varchar(50), SCANNING_ACTION smallint, "
           "CONTROLE_ETAT_SECONDE integer, VERSION_SCANNING varchar(20))"));
    exec(U("insert into SCANNING_CONTROL values ('PC-SELF', null, 20, '5.1')"));
    exec(U("insert into SCANNING_CONTROL values ('PC-CDI', null, 0, '5.0')"));
    // The doubled quote is SQL's way to write one apostrophe: the stored name is PC-L'INTERNAT. It
    // shows whether commands cope with a quote in the station's name.
    exec(U("insert into SCANNING_CONTROL values ('PC-L''INTERNAT', null, 30, '5.1')"));
  }
  // A column name cannot be a query parameter, so it is put into the text, while the station is
  // bound to the question mark and needs no quote doubling.
  QVariant valeur(const char* colonne, const QString& poste) {
    return scalar(U("select %1 from SCANNING_CONTROL where COMPUTER_NAME = ?").arg(QLatin1String(colonne)), {poste});
  }
  RecordingUserInteraction ui;
};

TEST_F(EtatsLecteursTest, InactiveReadersFirstThenByName) {
  TLecteurEtat e;
  e.Ouvrir();
  QStringList lignes;
  for (e.Etats().First(); !e.Etats().Eof(); e.Etats().Next())
    lignes << e.Etats().FieldByName(U("LECTEUR")).AsString() + U(" : ") + e.Etats().FieldByName(U("ETAT")).AsString();
  // Self sortie would come last by name alone; it leads because it is the inactive one. The two
  // active readers then follow alphabetically.
  EXPECT_EQ(lignes, (QStringList{U("Self sortie : Déconnecté"), U("Caisse cafétéria : En service"),
                                 U("Self entrée : En service")}));
}

TEST_F(EtatsLecteursTest, ARefreshKeepsTheSelectedStation) {
  TScanningControl s;
  s.Ouvrir();
  ASSERT_TRUE(s.Postes().Locate(U("COMPUTER_NAME"), U("PC-CDI")));
  // A name that sorts before PC-CDI, so keeping the row number instead of the name could select
  // the wrong station.
  exec(U("insert into SCANNING_CONTROL values ('PC-ACCUEIL', null, 20, '5.1')"));
  s.Rafraichir();
  EXPECT_EQ(s.Postes().RecordCount(), 4);
  EXPECT_EQ(s.PosteCourant(), U("PC-CDI"));
}

// One command: the action asked for, the button pressed at the confirmation, and whether the
// action must reach the table. The last is also what Commander must return.
struct CasCommande {
  int action;
  int reponse;
  bool ecrit;
};
class Commandes : public EtatsLecteursTest, public ::testing::WithParamInterface<CasCommande> {};

TEST_P(Commandes, AnsweredOuiTheCommandIsWrittenWithItsNote) {
  const CasCommande& c = GetParam();
  TScanningControl s;
  s.Ouvrir();
  ASSERT_TRUE(s.Postes().Locate(U("COMPUTER_NAME"), U("PC-L'INTERNAT")));
  ui.answers.push_back(c.reponse);
  EXPECT_EQ(s.Commander(c.action), c.ecrit);
  // The confirmation is the first message and, after Oui, the note is the last. After Non the
  // confirmation stays the only one.
  EXPECT_EQ(ui.shown.first().text, U("Confirmer l'action pour le scanning du PC PC-L'INTERNAT"));
  if (c.ecrit) {
    EXPECT_EQ(valeur("SCANNING_ACTION", U("PC-L'INTERNAT")).toInt(), c.action);
    EXPECT_EQ(ui.shown.last().text, TScanningControl::NoteAction);
    EXPECT_EQ(s.PosteCourant(), U("PC-L'INTERNAT"));
  } else {
    EXPECT_TRUE(valeur("SCANNING_ACTION", U("PC-L'INTERNAT")).isNull());
    EXPECT_EQ(ui.shown.size(), 1);
  }
  // The other stations are left alone.
  EXPECT_TRUE(valeur("SCANNING_ACTION", U("PC-SELF")).isNull());
}

// Each action is tried with Oui; one refusal is enough to cover the path that writes nothing.
INSTANTIATE_TEST_SUITE_P(Scanning, Commandes,
                         ::testing::Values(CasCommande{TScanningControl::Demarrer, MsgButton::Oui, true},
                                           CasCommande{TScanningControl::Arreter, MsgButton::Oui, true},
                                           CasCommande{TScanningControl::Redemarrer, MsgButton::Oui, true},
                                           CasCommande{TScanningControl::Redemarrer, MsgButton::Non, false}));

struct CasDelai {
  int secondes;
  const char* message;  // null: refused
};
class Delais : public EtatsLecteursTest, public ::testing::WithParamInterface<CasDelai> {};

TEST_P(Delais, ZeroOrTenToThreeHundredSeconds) {
  const CasDelai& c = GetParam();
  TScanningControl s;
  s.Ouvrir();
  ASSERT_TRUE(s.Postes().Locate(U("COMPUTER_NAME"), U("PC-SELF")));
  if (!c.message) {
    // A try block instead of EXPECT_THROW, because the text of the error is checked too.
    try {
      s.SetControleEtat(c.secondes);
      FAIL() << "accepted " << c.secondes;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), U("Le délai doit être compris entre 10 et 300 sec"));
    }
    // A refused delay leaves the 20 inserted by SetUp.
    EXPECT_EQ(valeur("CONTROLE_ETAT_SECONDE", U("PC-SELF")).toInt(), 20);
    return;
  }
  s.SetControleEtat(c.secondes);
  EXPECT_EQ(valeur("CONTROLE_ETAT_SECONDE", U("PC-SELF")).toInt(), c.secondes);
  EXPECT_EQ(ui.lastText(), QString::fromUtf8(c.message));
  // Read back through the class, which shows that its own data follows the write and not just the
  // table.
  EXPECT_EQ(s.ControleEtat(), c.secondes);
}

// Both sides of each bound: 9 is refused and 10 accepted, 300 accepted and 301 refused. Zero lies
// outside the range but is accepted as switching the control off, with its own message; -5 is not.
INSTANTIATE_TEST_SUITE_P(
    Scanning, Delais,
    ::testing::Values(CasDelai{9, nullptr}, CasDelai{301, nullptr}, CasDelai{-5, nullptr},
                      CasDelai{10, "Le contrôle sera activé au redémarrage de ScanningControle"},
                      CasDelai{300, "Le contrôle sera activé au redémarrage de ScanningControle"},
                      CasDelai{0, "Le contrôle sera désactivé au redémarrage de ScanningControle"}));

}  // namespace
