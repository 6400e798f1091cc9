// The touch panels' rows on a copy of the school: the common settings and
// their selection, the panels' properties, the command queue and its history.
#include "terminals/devices/touch_panels.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

namespace B = Ecole::Bornes;

// Each test gets a new fixture object, so `ui` starts with no recorded messages and no queued
// answers. An answer has to be pushed before the call that asks the question, and `ui.shown` keeps
// the messages in the order they appeared.
class TouchPanelsTest : public EcoleConnecteeTest {
protected:
  // A null or non-numeric result also comes back as 0, because `QVariant::toInt` does so. Tests
  // that must tell null from zero call `scalar(...).isNull()` instead.
  int entier(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toInt(); }
  RecordingUserInteraction ui;
};

TEST_F(TouchPanelsTest, AMissingSettingsTableIsNamedWithTheServersError) {
  exec(U("drop table TOUCHPANEL_PARAMS"));
  // The table goes before the object is made, so opening meets the server's error. `Ouvrir`
  // reports it by returning false and keeping the text in `Erreur`, and `TexteTableAbsente` sets
  // that text between the opening words and a closing bracket.
  TTouchPanelParams p;
  EXPECT_FALSE(p.Ouvrir());
  EXPECT_FALSE(p.Erreur().isEmpty());
  const QString texte = TTouchPanelParams::TexteTableAbsente(p.Erreur());
  EXPECT_TRUE(texte.startsWith(U("La table TOUCHPANEL_PARAMS n'existe pas(")));
  EXPECT_TRUE(texte.endsWith(U(")")));
  EXPECT_TRUE(texte.contains(p.Erreur()));
}

TEST_F(TouchPanelsTest, OptionalColumnsOfOlderDatabasesAreProbed) {
  {
    // The block ends this first object before the columns are dropped, so the second one below
    // probes the changed table from scratch.
    TTouchPanelParams p;
    ASSERT_TRUE(p.Ouvrir());
    EXPECT_TRUE(p.AvecTempo());
    EXPECT_TRUE(p.AvecAlarme());
    EXPECT_TRUE(p.AvecCondition());
  }
  for (const char* c : {"LIST_INDIVIDU_ADD_TEMPO", "ALARM_CREDITREPAS", "LIST_INDIVIDU_WHERE"})
    exec(U("alter table TOUCHPANEL_PARAMS drop %1").arg(QLatin1String(c)));
  // Opening must still succeed with the three columns gone. Each probe then answers false, and the
  // selection reads as an empty string because there is no column to take it from.
  TTouchPanelParams p;
  ASSERT_TRUE(p.Ouvrir());
  EXPECT_FALSE(p.AvecTempo());
  EXPECT_FALSE(p.AvecAlarme());
  EXPECT_FALSE(p.AvecCondition());
  EXPECT_EQ(p.Condition(), QString());
}

TEST_F(TouchPanelsTest, APostedChangeIsWrittenAtOnce) {
  TTouchPanelParams p;
  ASSERT_TRUE(p.Ouvrir());
  p.Params().Edit();
  p.Params().FieldByName(U("DISPLAY_PHOTOS")).SetAsInteger(0);
  // `Post` alone is enough to reach the database: no save call follows, and the query reads the
  // value straight from the table. The write is also silent, since no message was shown.
  p.Params().Post();
  EXPECT_EQ(entier(U("select DISPLAY_PHOTOS from TOUCHPANEL_PARAMS")), 0);
  EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(TouchPanelsTest, TheSelectionIsStoredAndNullWhenItRestrictsNothing) {
  const QString condition = U(" INDIVIDU.REGIME in (4) ");
  {
    TTouchPanelParams p;
    ASSERT_TRUE(p.Ouvrir());
    // Stored by an object that is destroyed at the end of the block, so the condition read further
    // down by the second object can come only from the database.
    p.SetCondition(condition);
  }
  EXPECT_EQ(scalar(U("select LIST_INDIVIDU_WHERE from TOUCHPANEL_PARAMS")).toString(), condition);
  TTouchPanelParams p;
  ASSERT_TRUE(p.Ouvrir());
  EXPECT_EQ(p.Condition(), condition);
  EXPECT_EQ(TTouchPanelParams::LibelleSelections(p.Condition()), U(" : des sélections ont été faites"));
  // An empty condition means that nothing is restricted. It is stored as null rather than as empty
  // text, and the label that announces selections becomes empty again.
  p.SetCondition(QString());
  EXPECT_TRUE(scalar(U("select LIST_INDIVIDU_WHERE from TOUCHPANEL_PARAMS")).isNull());
  EXPECT_EQ(TTouchPanelParams::LibelleSelections(p.Condition()), QString());
}

TEST_F(TouchPanelsTest, PanelsShowTheirReadersNamesButRowZeroNone) {
  TTouchPanelListe l;
  l.Ouvrir();
  EXPECT_TRUE(l.AvecModele());
  TZylClientDataSet& ds = l.Liste();
  // Three rows: row zero, the till and the self-service entrance. Row zero belongs to no reader,
  // so its name is empty while the others take theirs from the reader.
  ASSERT_EQ(ds.RecordCount(), 3);
  ASSERT_TRUE(ds.Locate(U("ID"), 0));
  EXPECT_EQ(ds.FieldByName(U("DESIGNATION")).AsString(), QString());
  ASSERT_TRUE(ds.Locate(U("ID"), Ecole::Lecteur::Caisse));
  EXPECT_EQ(ds.FieldByName(U("DESIGNATION")).AsString(), U("Caisse cafétéria"));
  EXPECT_EQ(ds.FieldByName(U("MODELE")).AsString(), U("TP-7"));
  // `TexteMiseAJour` speaks for the dataset's current row, so each call depends on the `Locate`
  // before it: nothing is pending for the till, while the entrance panel still waits for its next
  // start.
  EXPECT_EQ(l.TexteMiseAJour(), QString());
  ASSERT_TRUE(ds.Locate(U("ID"), Ecole::Lecteur::SelfEntree));
  EXPECT_EQ(l.TexteMiseAJour(), U("Les propriétés seront appliquées au prochain démarrage du TouchPanel"));
}

TEST_F(TouchPanelsTest, WithoutTheModelColumnTheModelIsEmpty) {
  // The column has to be dropped before `Ouvrir`, which probes for it. The dataset keeps a
  // `MODELE` field all the same, so code that reads it by name works on both kinds of database and
  // gets an empty string.
  exec(U("alter table LECTEUR_TOUCHPANEL drop MODELE"));
  TTouchPanelListe l;
  l.Ouvrir();
  EXPECT_FALSE(l.AvecModele());
  ASSERT_TRUE(l.Liste().Locate(U("ID"), Ecole::Lecteur::Caisse));
  EXPECT_EQ(l.Liste().FieldByName(U("MODELE")).AsString(), QString());
}

TEST_F(TouchPanelsTest, ValidatingMarksEveryPanelAndCancellingDropsTheChanges) {
  TTouchPanelListe l;
  l.Ouvrir();
  TZylClientDataSet& ds = l.Liste();
  ASSERT_TRUE(ds.Locate(U("ID"), Ecole::Lecteur::Caisse));
  ds.Edit();
  ds.FieldByName(U("OPENRELAYDELAY_MS")).SetAsInteger(1200);
  ds.Post();
  // Answering no leaves the database at 800 but keeps the posted 1200 in the client dataset. That
  // is why the second `Valider`, answered yes, writes 1200 without a new edit.
  ui.answers.push_back(MsgButton::Non);
  EXPECT_FALSE(l.Valider());
  EXPECT_EQ(entier(U("select OPENRELAYDELAY_MS from LECTEUR_TOUCHPANEL where ID = 3")), 800);
  ui.answers.push_back(MsgButton::Oui);
  EXPECT_TRUE(l.Valider());
  EXPECT_EQ(ui.shown.last().text, TTouchPanelListe::QuestionValider);
  EXPECT_EQ(entier(U("select OPENRELAYDELAY_MS from LECTEUR_TOUCHPANEL where ID = 3")), 1200);
  // One row was changed, yet all three carry the mark: validating flags every panel to reload its
  // configuration.
  EXPECT_EQ(entier(U("select count(*) from LECTEUR_TOUCHPANEL where DO_MAJ_CONFIG = 1")), 3);

  ASSERT_TRUE(ds.Locate(U("ID"), Ecole::Lecteur::Caisse));
  ds.Edit();
  // 60 lies inside the accepted range, so `Post` takes it and only `Annuler` can make it
  // disappear. The database keeps the 1200 validated earlier, the three marks return to 0 and the
  // cursor is still on the till's row.
  ds.FieldByName(U("OPENRELAYDELAY_MS")).SetAsInteger(60);
  ds.Post();
  l.Annuler();
  EXPECT_EQ(entier(U("select OPENRELAYDELAY_MS from LECTEUR_TOUCHPANEL where ID = 3")), 1200);
  EXPECT_EQ(entier(U("select count(*) from LECTEUR_TOUCHPANEL where DO_MAJ_CONFIG = 0")), 3);
  EXPECT_EQ(ds.FieldByName(U("ID")).AsInteger(), Ecole::Lecteur::Caisse);
}

// "Annuler les modifications" drops what is being typed, even a value out
// of its range, which "Valider" has just refused: the user is not held to
// correct a value he gives up.
TEST_F(TouchPanelsTest, CancellingDropsAnEditOutOfRange) {
  TTouchPanelListe l;
  l.Ouvrir();
  TZylClientDataSet& ds = l.Liste();
  ASSERT_TRUE(ds.Locate(U("ID"), Ecole::Lecteur::SelfEntree));
  // Read from the database before the edit, so that the dataset and the table can both be compared
  // with the same starting value afterwards.
  const int avant = entier(U("select OPENRELAYDELAY_MS from LECTEUR_TOUCHPANEL where ID = ?"), {Ecole::Lecteur::SelfEntree});
  ds.Edit();
  ds.FieldByName(U("OPENRELAYDELAY_MS")).SetAsInteger(10);
  ui.answers.push_back(MsgButton::Oui);
  // No `Post` was called, so the edit is still open when `Valider` runs and the range check fails
  // inside it: 10 is below the lowest accepted delay, 50. The exception leaves the edit for
  // `Annuler` to drop.
  EXPECT_THROW(l.Valider(), Error);
  EXPECT_NO_THROW(l.Annuler());
  EXPECT_EQ(ds.FieldByName(U("OPENRELAYDELAY_MS")).AsInteger(), avant);
  EXPECT_EQ(entier(U("select OPENRELAYDELAY_MS from LECTEUR_TOUCHPANEL where ID = ?"), {Ecole::Lecteur::SelfEntree}), avant);
  // A refused validation must not leave a panel marked for an update, so no row may differ from 0
  // here.
  EXPECT_EQ(entier(U("select count(*) from LECTEUR_TOUCHPANEL where DO_MAJ_CONFIG <> 0")), 0);
  EXPECT_EQ(ds.FieldByName(U("ID")).AsInteger(), Ecole::Lecteur::SelfEntree);
}

// One value tried on one column, with the verdict expected from `Post`.
struct CasPlage {
  const char* champ;
  int valeur;
  bool accepte;
};
// Joins the school database of the fixture with a parameter, so each case runs on its own fixture
// object.
class PlagesProprietes : public TouchPanelsTest, public ::testing::WithParamInterface<CasPlage> {};

TEST_P(PlagesProprietes, ChangedValuesStayInTheirRanges) {
  const CasPlage& c = GetParam();
  TTouchPanelListe l;
  l.Ouvrir();
  TZylClientDataSet& ds = l.Liste();
  ASSERT_TRUE(ds.Locate(U("ID"), Ecole::Lecteur::SelfEntree));
  ds.Edit();
  // Setting the field is outside the expectations on purpose: a value out of range is accepted
  // here and refused only by `Post`.
  ds.FieldByName(QLatin1String(c.champ)).SetAsInteger(c.valeur);
  if (c.accepte) {
    EXPECT_NO_THROW(ds.Post());
  } else {
    EXPECT_THROW(ds.Post(), Error);
    // The refused edit is given up, so the dataset does not reach its destruction with an edit
    // still open.
    ds.Cancel();
  }
}

// The cases sit on the edges of the ranges. For `OPENRELAYDELAY_MS`, 49 and 5001 fail while 50 and
// 5000 pass, so both limits are included. For `TIMEOUT_CHECKACCES_MS`, 0 is a valid value.
INSTANTIATE_TEST_SUITE_P(Bornes, PlagesProprietes,
                         ::testing::Values(CasPlage{"OPENRELAYDELAY_MS", 49, false},
                                           CasPlage{"OPENRELAYDELAY_MS", 50, true},
                                           CasPlage{"OPENRELAYDELAY_MS", 5000, true},
                                           CasPlage{"OPENRELAYDELAY_MS", 5001, false},
                                           CasPlage{"DISPLAYMSGACCESDELAY_MS", 1999, false},
                                           CasPlage{"DISPLAYMSGACCESDELAY_MS", 15000, true},
                                           CasPlage{"TIMEOUT_CHECKACCES_MS", 0, true},
                                           CasPlage{"TIMEOUT_CHECKACCES_MS", 20001, false}));

TEST_F(TouchPanelsTest, TheOfferedTypesAndPanels) {
  TTouchPanelCommandes c;
  QStringList types;
  for (const auto& t : c.Types()) types << QString::number(t.Id) + U(" ") + t.Designation;
  EXPECT_EQ(types, (QStringList{U("5 Forcer ouverture"), U("6 Forcer fermeture"), U("7 Contrôler l'accès")}));
  QStringList panneaux;
  for (const auto& p : c.Panneaux()) panneaux << p.Designation;
  // Two panels are offered although the property list has three rows: row zero, which has no
  // reader name, cannot be chosen. The comparison also fixes the order of both lists.
  EXPECT_EQ(panneaux, (QStringList{U("Caisse cafétéria"), U("Self entrée")}));
}

TEST_F(TouchPanelsTest, EveryPanelGetsOneRowForAllThatShowsUndoneUntilAPanelDidIt) {
  TTouchPanelCommandes c;
  c.OuvrirHistorique();
  EXPECT_EQ(c.Historique().RecordCount(), 0);  // the fixture's commands are older than five days
  // The last argument means all panels. The listed readers are then not used for the rows: a
  // single row is written with a null `LECTEUR`, instead of one for each of readers 1 and 3.
  c.Commander(7, {1, 3}, true);
  EXPECT_EQ(ui.shown.last().text, U("Commande enregistrée"));
  EXPECT_EQ(ui.shown.last().timeoutMs, 650);
  // The condition on `ID` keeps the fixture's own commands out of the count.
  EXPECT_EQ(entier(U("select count(*) from TOUCHPANEL_ACTION where ID > ?"), {B::CommandeEnAttente}), 1);
  EXPECT_TRUE(scalar(U("select LECTEUR from TOUCHPANEL_ACTION where ID > ?"), {B::CommandeEnAttente}).isNull());
  TZylClientDataSet& h = c.Historique();
  // `Commander` has refreshed the history itself, so the new row is there without another call to
  // `OuvrirHistorique`.
  ASSERT_EQ(h.RecordCount(), 1);
  EXPECT_EQ(h.FieldByName(U("Action")).AsString(), U("Contrôler l'accès"));
  EXPECT_TRUE(h.FieldByName(U("Pour lecteur")).IsNull());
  EXPECT_TRUE(h.FieldByName(U("Fait à")).IsNull());
  const int id = h.FieldByName(U("ID")).AsInteger();
  // Plays the part of panel 3 reporting the command done. The row is written behind the dataset's
  // back, so the history must be reopened before the done time and reader show.
  exec(U("insert into TOUCHPANEL_ACTION_DONE (ID, \"dateheure\", LECTEUR) values (?, current_timestamp, 3)"), {id});
  c.OuvrirHistorique();
  EXPECT_FALSE(h.FieldByName(U("Fait à")).IsNull());
  EXPECT_EQ(h.FieldByName(U("Fait lecteur")).AsInteger(), 3);
}

TEST_F(TouchPanelsTest, SomePanelsGetARowEachAndNoneGetsNothing) {
  TTouchPanelCommandes c;
  c.Commander(5, {1, 3}, false);
  EXPECT_EQ(entier(U("select count(*) from TOUCHPANEL_ACTION where ID > ? and \"ACTION\" = 5 and LECTEUR in (1, 3)"),
                   {B::CommandeEnAttente}),
            2);
  // Earlier messages are cleared so that the size check below counts only what the empty selection
  // produces: one message and no row.
  ui.shown.clear();
  c.Commander(6, {}, false);
  EXPECT_EQ(entier(U("select count(*) from TOUCHPANEL_ACTION where \"ACTION\" = 6 and ID > ?"), {B::CommandeEnAttente}),
            0);
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ui.shown.last().text, U("Aucun TouchPanel sélectionné"));
}

TEST_F(TouchPanelsTest, TheHistoryKeepsFiveDaysNewestFirstOnTheSameCommand) {
  // Firebird counts days when a number is taken from a timestamp, so the commands are 6, 4 and 1
  // days old. The first falls outside the five days, leaving two, and the 1-day-old one comes
  // first.
  exec(U("insert into TOUCHPANEL_ACTION values (gen_id(TOUCHPANEL_ACTION,1), 5, current_timestamp - 6, null)"));
  exec(U("insert into TOUCHPANEL_ACTION values (gen_id(TOUCHPANEL_ACTION,1), 6, current_timestamp - 4, 1)"));
  exec(U("insert into TOUCHPANEL_ACTION values (gen_id(TOUCHPANEL_ACTION,1), 7, current_timestamp - 1, 3)"));
  TTouchPanelCommandes c;
  c.OuvrirHistorique();
  TZylClientDataSet& h = c.Historique();
  ASSERT_EQ(h.RecordCount(), 2);
  EXPECT_EQ(h.FieldByName(U("Action")).AsString(), U("Contrôler l'accès"));
  h.Last();
  EXPECT_EQ(h.FieldByName(U("Action")).AsString(), U("Forcer fermeture"));
  const int id = h.FieldByName(U("ID")).AsInteger();
  // The cursor stands on the oldest row when a newer command joins the list. The history is
  // reloaded with three rows, and the cursor must return to the same `ID`, not to the same
  // position.
  c.Enregistrer(5, {1}, false);
  EXPECT_EQ(h.RecordCount(), 3);
  EXPECT_EQ(h.FieldByName(U("ID")).AsInteger(), id);
}

}  // namespace
