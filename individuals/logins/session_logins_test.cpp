/*
 * Runs TSessionLogins against a test database and checks both what its Liste dataset shows and
 * what the tables hold afterwards. A test first prepares rows with exec, then opens the object
 * through ouvrir, because the list and the settings are read at that moment. It then positions the
 * list or supplies a selection condition, queues replies in ui.answers for the questions to come,
 * runs a command and reads the result back with scalar. Mails end in the recording transport,
 * except in one test that talks to a local SMTP sink.
 */
#include "individuals/logins/session_logins.h"
#include "app/session/login_vrk.h"
#include "foundation/common/constants.h"
#include "foundation/common/text_files.h"
#include "foundation/data/global_connection.h"
#include "foundation/common/workstation.h"
#include "letters/send_mail.h"
#include "platform/testing/smtp_sink.h"
#include <QtCore/QJsonArray>
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/recording_user_interaction.h"
#include "app/session/logins_test_support.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

namespace {

using namespace Ecole;

// The object under test lives in s, so the helpers below work on whatever the last call of ouvrir
// created and must not be used before it.
class SessionLoginsTest : public LoginsTest {
protected:
  void TearDown() override {
    // Members of the fixture are destroyed only after TearDown has finished, so the object is
    // dropped by hand here, while what the base class set up still exists.
    s.reset();
    LoginsTest::TearDown();
  }
  // Each call replaces the previous object, and a reference kept from an earlier call is then
  // dangling. Dossier is set before Ouvrir so that the mail template is looked for in the test's
  // temporary directory.
  TSessionLogins& ouvrir() {
    s = std::make_unique<TSessionLogins>();
    s->Dossier = tmp.path();
    s->Ouvrir();
    return *s;
  }
  // Gives the ids in the list's current order and through its current filter. The walk leaves the
  // cursor at the end, so a test that needs a current row has to position the list again
  // afterwards.
  QList<int> ids() {
    QList<int> r;
    for (s->Liste.First(); !s->Liste.Eof(); s->Liste.Next()) r << s->Liste.FieldByName("ID").AsInteger();
    return r;
  }
  // A null column comes back as an empty string here and in passe. Where a test must tell null
  // from empty it calls scalar itself and asks isNull.
  QString session(int id) { return scalar("select \"SESSION\" from INDIVIDU where ID = ?", {id}).toString(); }
  QString passe(int id) { return scalar("select MOT_PASSE from INDIVIDU where ID = ?", {id}).toString(); }
  // Takes the place of the selection dialog: the condition is handed over as if the user had
  // confirmed it. An empty optional, set directly by a test, stands for a cancelled dialog.
  void selection(const QString& condition) { s->ChoisirSelection = [condition] { return std::optional<QString>(condition); }; }

  std::unique_ptr<TSessionLogins> s;
  // The messages handed to the mail module's transport.
  TransportMailEnregistreur transport;
};

// Six characters, without the letter O and the digit 0. K7P2QX matches and a1b2c3 does not, since
// lower case is refused; the passwords of CreerMotPasseIndividu can therefore not be checked with
// it.
const QRegularExpression motPasse(QStringLiteral("^[A-NP-Z1-9]{6}$"));

}  // namespace

// ---------------------------------------------------------------- list

TEST_F(SessionLoginsTest, ListTakesTheSelectionConditionAndLoginsOnly) {
  TSessionLogins& l = ouvrir();
  // Before any selection the list holds every individual.
  EXPECT_EQ(l.Liste.RecordCount(), scalar(U("select count(*) from INDIVIDU")).toInt());
  EXPECT_TRUE(l.AvecInactif);
  EXPECT_TRUE(l.AvecDejaConnecte);
  // The selection dialog's conditions name INDIVIDU's columns.
  l.ChargerListe(U(" INDIVIDU.id in (1, 2, 19)"), false);
  // The order is that of the query, last name then first name, not that of the ids in the
  // condition: FOURNIER (19), MARTIN Hugo (2), MARTIN Léa (1).
  EXPECT_EQ(ids(), (QList<int>{Individu::FournierJules, Individu::MartinHugo, Individu::MartinLea}));
  // The second argument keeps only individuals with a login, so Hugo drops out and the order of
  // the others stays.
  l.ChargerListe(U(" INDIVIDU.id in (1, 2, 19)"), true);
  EXPECT_EQ(ids(), (QList<int>{Individu::FournierJules, Individu::MartinLea}));
  // The text is compared blank for blank. Starting the where clause with 1 = 1 lets each further
  // part be added with its own "and", whether or not another precedes it.
  EXPECT_TRUE(TSessionLogins::RequeteListe(U(" INDIVIDU.division = 1"), true, true, true)
                  .contains(U(" from INDIVIDU left join RESPONSABLE r on r.id = INDIVIDU.responsable left join DIVISION d "
                              "on d.id = INDIVIDU.division where 1 = 1  and  INDIVIDU.division = 1 and INDIVIDU.session "
                              "is not null  order by INDIVIDU.nom, INDIVIDU.prenom ")));
  l.Liste.Locate("ID", Individu::MartinLea);
  // The address belongs to the guardian: it comes through the join on RESPONSABLE, not from
  // INDIVIDU.
  EXPECT_EQ(l.Liste.FieldByName("MAIL").AsString(), U("sophie.martin@example.fr"));
  EXPECT_EQ(l.Liste.FieldByName("DIVISION").AsString().isEmpty(), false);
}

TEST_F(SessionLoginsTest, WithoutTheOptionalColumnsTheirPartsGo) {
  // Both columns have to go before ouvrir, since the two flags and the list's fields describe the
  // table as it was found on opening.
  exec("alter table INDIVIDU drop VRKWEB_INACTIF");
  exec("alter table INDIVIDU drop LAST_VRKWEB_CONNECT");
  TSessionLogins& l = ouvrir();
  EXPECT_FALSE(l.AvecInactif);
  EXPECT_FALSE(l.AvecDejaConnecte);
  EXPECT_EQ(l.Liste.FindField("VRKWEB_INACTIF"), nullptr);
  EXPECT_EQ(l.Liste.FindField("LAST_VRKWEB_CONNECT"), nullptr);
  TSessionLogins::Filtre f;
  f.DejaConnecteSeul = true;
  f.Activite = TSessionLogins::Filtre::ActifsSeul;
  // Both parts asked for rest on a column that is gone. Leaving them out gives an empty filter
  // text, where keeping them would name fields the list does not have; the whole list then stays
  // visible.
  EXPECT_TRUE(l.TexteFiltre(f).isEmpty());
  l.AppliquerFiltre(f);
  EXPECT_EQ(l.Liste.RecordCount(), scalar(U("select count(*) from INDIVIDU")).toInt());
}

// nom becomes the suffix of the test's name, so it must be unique and made of characters
// googletest accepts. attendus is written in ascending order because the test sorts the ids before
// comparing.
struct CasFiltre {
  const char* nom;
  TSessionLogins::Filtre filtre;
  QList<int> attendus;
};

// Joins the database fixture with the parameter, so each case starts with its own SetUp and
// TearDown.
class FiltreSessionTest : public SessionLoginsTest, public ::testing::WithParamInterface<CasFiltre> {};

TEST_P(FiltreSessionTest, FilterShowsTheRowsOfItsParts) {
  // Léa: login, active, connected; Jules: login, deactivated; Hugo: no
  // login; Arthur: no login, TEMPO division.
  exec("update INDIVIDU set LAST_VRKWEB_CONNECT = '2025-01-10 18:00:00' where ID = ?", {Individu::MartinLea});
  // Set explicitly so that Léa is the active login of the four, against Jules who is deactivated.
  exec("update INDIVIDU set VRKWEB_INACTIF = 0 where ID = ?", {Individu::MartinLea});
  TSessionLogins& l = ouvrir();
  l.ChargerListe(U(" INDIVIDU.id in (1, 2, 13, 19)"), false);
  l.AppliquerFiltre(GetParam().filtre);
  QList<int> vus = ids();
  // The list comes sorted by name; only which rows are visible matters here, not their order.
  std::sort(vus.begin(), vus.end());
  EXPECT_EQ(vus, GetParam().attendus) << l.TexteFiltre(GetParam().filtre).toStdString();
}

namespace {
// The four booleans are positional and easy to swap: rows without login, rows with login, only
// those already connected, TEMPO division shown.
TSessionLogins::Filtre filtre(bool sans, bool avec, bool connecte, bool tempo, TSessionLogins::Filtre::Actifs a) {
  TSessionLogins::Filtre f;
  f.SansLogin = sans;
  f.AvecLogin = avec;
  f.DejaConnecteSeul = connecte;
  f.AfficherTempo = tempo;
  f.Activite = a;
  return f;
}
constexpr auto Tous = TSessionLogins::Filtre::ActifEtInactif;
constexpr auto Actifs = TSessionLogins::Filtre::ActifsSeul;
constexpr auto Inactifs = TSessionLogins::Filtre::InactifsSeul;
}  // namespace

// The two login flags add up: both set give all four rows, one alone gives its half, neither gives
// nothing. The other parts then narrow the result. In the last case "with login" leaves 1 and 19,
// and "active only" removes 19. Individuals without a login count as active, which is why Actifs
// still shows 2 and 13.
INSTANTIATE_TEST_SUITE_P(
    Cas, FiltreSessionTest,
    ::testing::Values(CasFiltre{"Tout", filtre(true, true, false, true, Tous), {1, 2, 13, 19}},
                      CasFiltre{"AvecLoginSeul", filtre(false, true, false, true, Tous), {1, 19}},
                      CasFiltre{"SansLoginSeul", filtre(true, false, false, true, Tous), {2, 13}},
                      CasFiltre{"Rien", filtre(false, false, false, true, Tous), {}},
                      CasFiltre{"DejaConnecte", filtre(true, true, true, true, Tous), {1}},
                      CasFiltre{"SansTempo", filtre(true, true, false, false, Tous), {1, 2, 19}},
                      CasFiltre{"Actifs", filtre(true, true, false, true, Actifs), {1, 2, 13}},
                      CasFiltre{"Inactifs", filtre(true, true, false, true, Inactifs), {19}},
                      CasFiltre{"ActifsAvecLoginSansTempo", filtre(false, true, false, false, Actifs), {1}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(SessionLoginsTest, SearchByBadgeAndByNameSortsFirst) {
  TSessionLogins& l = ouvrir();
  // Searching has a side effect: the list is left sorted on the searched field, BADGE here and NOM
  // below.
  EXPECT_TRUE(l.ChercherBadge("1007"));
  EXPECT_EQ(l.IndividuCourant(), Individu::RobertJade);
  EXPECT_EQ(l.Liste.IndexFieldNames(), "BADGE");
  EXPECT_FALSE(l.ChercherBadge("999999"));
  // The start of a name is enough and case does not count: "dup" stops on DUPONT.
  EXPECT_TRUE(l.ChercherNom("dup"));
  EXPECT_EQ(l.Liste.IndexFieldNames(), "NOM");
  EXPECT_EQ(l.Liste.FieldByName("NOM").AsString(), "DUPONT");
  // An apostrophe in the searched text must be taken as part of the name and not end a quoted
  // value.
  EXPECT_TRUE(l.ChercherNom("d'al"));
  EXPECT_EQ(l.IndividuCourant(), Individu::DAlembertZoe);
  l.PositionnerIndividu(Individu::GirardLina);
  EXPECT_EQ(l.IndividuCourant(), Individu::GirardLina);
}

// ---------------------------------------------------------------- one individual

TEST_F(SessionLoginsTest, EachCommandOnTheIndividualIsWrittenAtOnce) {
  TSessionLogins& l = ouvrir();
  l.PositionnerIndividu(Individu::DupontChloe);
  l.CreerLoginIndividu();
  // The login is the last name followed by the first two letters of the first name, in capitals:
  // DUPONT and CH.
  EXPECT_EQ(session(Individu::DupontChloe), "DUPONTCH");
  EXPECT_TRUE(motPasse.match(passe(Individu::DupontChloe)).hasMatch());
  // Nothing is left pending in the list: the command has written to the database without waiting
  // for Valider.
  EXPECT_EQ(l.Liste.ChangeCount(), 0);

  // The single password is drawn as drawn; over a few draws a lower-case letter comes.
  bool minuscule = false;
  // One draw may contain no lower-case letter by chance, so up to twenty are made, stopping at the
  // first that has one. The length is checked on each draw.
  for (int i = 0; i < 20 && !minuscule; ++i) {
    l.CreerMotPasseIndividu();
    const QString p = passe(Individu::DupontChloe);
    ASSERT_EQ(p.size(), 6);
    minuscule = p != p.toUpper();
  }
  EXPECT_TRUE(minuscule);
  // Drawing a new password leaves the login alone.
  EXPECT_EQ(session(Individu::DupontChloe), "DUPONTCH");

  l.SupprimerLoginIndividu();
  // Both columns go back to null, not to an empty string, so scalar is asked directly.
  EXPECT_TRUE(scalar("select \"SESSION\" from INDIVIDU where ID = ?", {Individu::DupontChloe}).isNull());
  EXPECT_TRUE(scalar("select MOT_PASSE from INDIVIDU where ID = ?", {Individu::DupontChloe}).isNull());
}

TEST_F(SessionLoginsTest, ReloadRequestInsertedThenDatedAgain) {
  TSessionLogins& l = ouvrir();
  l.PositionnerIndividu(Individu::RobertJade);
  l.EnvoyerIndividuSite();
  EXPECT_EQ(scalar("select count(*) from VRKWEB_LOAD_INDIVIDU where INDIVIDU = ?", {Individu::RobertJade}).toInt(), 1);
  // Stops the test here if no message was shown, since last() on an empty list is undefined.
  ASSERT_FALSE(ui.shown.isEmpty());
  EXPECT_EQ(ui.shown.last().text, U("La demande d'envoi a été faite"));
  EXPECT_EQ(ui.shown.last().timeoutMs, 650);
  // The request is aged by hand, so that the year read below can only be later than 2020 if the
  // second call dated it again.
  exec("update VRKWEB_LOAD_INDIVIDU set DATE_CHANGE = '2020-01-01 00:00:00'");
  l.EnvoyerIndividuSite();
  // The count covers the whole table: the second request reused the row of the first instead of
  // adding one.
  EXPECT_EQ(scalar("select count(*) from VRKWEB_LOAD_INDIVIDU").toInt(), 1);
  EXPECT_GT(scalar("select extract(year from DATE_CHANGE) from VRKWEB_LOAD_INDIVIDU").toInt(), 2020);
}

// ---------------------------------------------------------------- a selection

TEST_F(SessionLoginsTest, BulkCommandsStopWhenTheDialogOrTheQuestionIsRefused) {
  TSessionLogins& l = ouvrir();
  // An empty optional is a cancelled dialog. No reply is queued, as the command must end before
  // asking its question.
  l.ChoisirSelection = [] { return std::optional<QString>(); };
  l.CreerLogins(TSessionLogins::ModeCreation::LoginEtMotPasse);
  EXPECT_EQ(ui.lastText(), U("Traitement annulé"));
  selection(U(" INDIVIDU.id in (2, 3)"));
  ui.answers = {MsgButton::Non};
  l.CreerLogins(TSessionLogins::ModeCreation::LoginEtMotPasse);
  // The confirmation question is the last but one text, because the cancellation message follows
  // it.
  EXPECT_EQ(ui.shown[ui.shown.size() - 2].text,
            U("Confirmer la création de login / passe  pour les individus sélectionnés qui n'ont pas de login"));
  EXPECT_EQ(ui.lastText(), U("Traitement annulé"));
  EXPECT_TRUE(session(Individu::MartinHugo).isEmpty());
}

TEST_F(SessionLoginsTest, LoginModeFillsOnlyRowsWithoutLoginWhateverTheFilter) {
  // Hugues and Hugo share last name and first two letters, so both lead to the candidate MARTINHU.
  exec("insert into INDIVIDU (ID, NOM, PRENOM) values (100, 'MARTIN', 'Hugues')");
  TSessionLogins& l = ouvrir();
  TSessionLogins::Filtre f;
  f.SansLogin = false;  // shows only those with a login
  // The filter hides exactly the rows the command has to fill, which shows that it works from the
  // selection and not from what is visible.
  l.AppliquerFiltre(f);
  selection(U(" INDIVIDU.id in (1, 2, 100)"));
  ui.answers = {MsgButton::Oui};
  l.CreerLogins(TSessionLogins::ModeCreation::LoginEtMotPasse);
  EXPECT_EQ(ui.lastText(), U("Traitement terminé"));
  EXPECT_EQ(session(Individu::MartinLea), "lea.martin");  // kept
  EXPECT_EQ(passe(Individu::MartinLea), "a1b2c3");
  EXPECT_EQ(session(Individu::MartinHugo), "MARTINHU");
  // Same first two letters: the login Hugo was just given is taken.
  EXPECT_TRUE(session(100).startsWith("MARTINHU")) << session(100).toStdString();
  EXPECT_NE(session(100), "MARTINHU");
  EXPECT_TRUE(motPasse.match(passe(100)).hasMatch());
}

TEST_F(SessionLoginsTest, PasswordModeOnlyForRowsWithALoginAndNoPassword) {
  // The three selected rows cover the three situations: Léa has a login and a password, Hugo now
  // has a login only, and Chloé has neither. Only Hugo's row may change.
  exec("update INDIVIDU set \"SESSION\" = 'HUGO.M' where ID = ?", {Individu::MartinHugo});
  TSessionLogins& l = ouvrir();
  selection(U(" INDIVIDU.id in (1, 2, 3)"));
  ui.answers = {MsgButton::Oui};
  l.CreerLogins(TSessionLogins::ModeCreation::MotPasse);
  EXPECT_EQ(ui.shown[ui.shown.size() - 2].text,
            U("Confirmer la création de  mot de passe pour les individus sélectionnés qui ont un login et pas de mot "
              "de passe"));
  EXPECT_EQ(passe(Individu::MartinLea), "a1b2c3");
  EXPECT_TRUE(motPasse.match(passe(Individu::MartinHugo)).hasMatch());
  EXPECT_TRUE(passe(Individu::DupontChloe).isEmpty());
  EXPECT_TRUE(session(Individu::DupontChloe).isEmpty());
}

TEST_F(SessionLoginsTest, CreerLoginLigneCountsOnFromTheCandidate) {
  exec("insert into INDIVIDU (ID, NOM, PRENOM) values (100, 'Morel', 'Anne-Sophie')");
  TSessionLogins& l = ouvrir();
  l.PositionnerIndividu(100);
  // The snapshot alone decides (any case); the individual's own row is no clash.
  l.Instantane = {{100, "MORELAN"}, {101, "morelan"}, {102, "MORELAN1"}};
  // The number is added to the candidate that just failed, not to the original one. MORELAN is
  // held by 101, then MORELAN1 by 102, so 2 is appended to MORELAN1 and gives MORELAN12.
  EXPECT_EQ(l.CreerLoginLigne(), "MORELAN12");
  EXPECT_EQ(session(100), "MORELAN12");
  // The new login is entered in the snapshot too, so that the next row handled with the same
  // snapshot finds it taken.
  EXPECT_EQ(l.Instantane.value(100), "MORELAN12");
  l.Instantane = {{101, "MORELAN"}};
  EXPECT_EQ(l.CreerLoginLigne(), "MORELAN1");

  // The other form is first name, dot, last name in lower case. Only the first part of a compound
  // first name is used: Anne-Sophie gives anne.
  l.LoginPrenomNom = true;
  l.Instantane = {};
  EXPECT_EQ(l.CreerLoginLigne(), "anne.morel");
  l.Instantane = {{101, "ANNE.MOREL"}, {102, "anne.morel1"}, {103, "Anne.Morel12"}};
  // The same counting over three clashes: anne.morel, anne.morel1 and anne.morel12 are taken
  // whatever their case, so 3 is appended to the last one.
  EXPECT_EQ(l.CreerLoginLigne(), "anne.morel123");
}

TEST_F(SessionLoginsTest, CreerLoginLigneKeepsThirtyCharacters) {
  exec("insert into INDIVIDU (ID, NOM, PRENOM) values (100, 'Abcdefghijklmnopqrstuvwxyz-Dé', 'Émilie')");
  TSessionLogins& l = ouvrir();
  l.PositionnerIndividu(100);
  l.LoginPrenomNom = true;
  // Accents are removed and the text is cut at 30 characters: "emilie." takes 7, which leaves room
  // for the 23 letters from a to w.
  EXPECT_EQ(TSessionLogins::LoginPrenomNomDe("Abcdefghijklmnopqrstuvwxyz-Dé", U("Émilie")),
            "emilie.abcdefghijklmnopqrstuvw");
  // Both entries are exactly 30 characters long. The plain candidate is taken, then the one where
  // 1 replaced the final w; 2 in the same place is the first free one.
  l.Instantane = {{101, "emilie.abcdefghijklmnopqrstuvw"}, {102, "emilie.abcdefghijklmnopqrstuv1"}};
  const QString login = l.CreerLoginLigne();
  // At the limit each number takes the place of the last character.
  EXPECT_EQ(login, "emilie.abcdefghijklmnopqrstuv2");
  EXPECT_EQ(session(100), login);
}

TEST_F(SessionLoginsTest, ActivationOfASelectionThenOfEveryDeactivatedLogin) {
  TSessionLogins& l = ouvrir();
  selection(U(" INDIVIDU.id in (1, 2)"));
  ui.answers = {MsgButton::Oui};
  // The argument false deactivates the selection.
  l.ActiverSelection(false);
  EXPECT_EQ(ui.lastText(), U("Traitement terminé"));
  // Léa and Hugo have just been deactivated, and Jules already was, which makes three.
  EXPECT_EQ(scalar("select count(*) from INDIVIDU where VRKWEB_INACTIF = 1").toInt(), 3);
  ui.answers = {MsgButton::Oui};
  l.ActiverInactifs();
  // The question is still the last text shown, so this command ends without a closing message.
  EXPECT_EQ(ui.lastText(), U("Confirmer l'activation du login des individus désactivés"));
  EXPECT_EQ(scalar("select count(*) from INDIVIDU where VRKWEB_INACTIF = 1").toInt(), 0);
  l.PositionnerIndividu(Individu::FournierJules);
  EXPECT_EQ(l.Liste.FieldByName("VRKWEB_INACTIF").AsInteger(), 0);  // refreshed
}

// ---------------------------------------------------------------- mails

TEST_F(SessionLoginsTest, MailChecksComeInOrder) {
  // Every check is made to fail at first. The test then repairs one cause at a time, so each call
  // reaches the next check and shows their order.
  exec("update VRKWEB set IDWEB = 0, MAIL_CONTACT = null");
  TSessionLogins& l = ouvrir();
  l.PositionnerIndividu(Individu::MartinHugo);  // no login either
  EXPECT_EQ(MessageErreur([&] { l.EnvoyerMailLogin(); }),
            U("Vous devez enregistrer votre établissement auprès du service WEB"));
  // Set on the open object: the number is read from there when the mail is prepared, without
  // loading VRKWEB again.
  l.IdWeb = 412;
  EXPECT_EQ(MessageErreur([&] { l.EnvoyerMailLogin(); }),
            U("Le login et le mot de passe du responsable doivent être renseignés"));
  l.PositionnerIndividu(Individu::MartinLea);
  // Caught by hand because the exception's control name, which tells the window where the faulty
  // input is, has to be checked along with the message.
  try {
    l.EnvoyerMailLogin();
    FAIL();
  } catch (const TSaisieException& e) {
    EXPECT_EQ(e.message(), U("Vous devez renseigner un mail pour l'établissement"));
    EXPECT_EQ(e.NomControle(), "EditMailEtab");
  }
  // None of the refused attempts reached the transport.
  EXPECT_TRUE(transport.Journal.isEmpty());
}

TEST_F(SessionLoginsTest, EmptyGuardianAddressIsAskedStoredThenTheMailGoes) {
  exec("update VRKWEB set IDWEB = 412, MAIL_CONTACT = 'intendance@lycee.fr', URL = null");
  exec("insert into INDIVIDU (ID, NOM, PRENOM, RESPONSABLE, \"SESSION\", MOT_PASSE) values "
       "(100, 'ROUX', 'Alice', 9, 'ROUXAL', 'K7P2QX')");
  TSessionLogins& l = ouvrir();
  // With no URL stored, the site's address is built from the portal's address and the
  // establishment number, 412.
  EXPECT_EQ(l.AdresseSite, TSessionLogins::AdressePortail + "index.php?etab=412");
  // The tokens are written in mixed and upper case on purpose: they are replaced whatever their
  // case. The third line carries the older token for the site's address.
  l.ModeleMail = {U("Login : [LOGIN] / [Passe]"), U("Site : [Adresse_Site_Web]"),
                  U("Ancien : ") + TSessionLogins::AncienJeton().toUpper(), U("")};
  l.SujetMail = U("Vos accès");
  QStringList demandes;
  // Takes the place of the input box and notes its caption and label. The apostrophe in the
  // address it returns shows that the value is stored unchanged.
  l.SaisirValeur = [&](const QString& caption, const QString& label) {
    demandes << caption + "|" + label;
    return U("o'brien@example.fr");
  };
  l.PositionnerIndividu(100);
  ui.answers = {MsgButton::Oui};
  l.EnvoyerMailLogin();
  EXPECT_EQ(ui.shown[0].text, U("Le mail du responsable est vide. Voulez vous le renseigner ?"));
  EXPECT_EQ(demandes, QStringList{U("Envoyer un mail à|Renseigner un autre mail")});
  EXPECT_EQ(scalar("select MAIL from RESPONSABLE where ID = 9").toString(), U("o'brien@example.fr"));
  // The typed address goes to the guardian's record and also to the current row, so the list need
  // not be reloaded to show it.
  EXPECT_EQ(l.Liste.FieldByName("MAIL").AsString(), U("o'brien@example.fr"));
  ASSERT_EQ(transport.Journal.size(), 1);
  const MessageMail& m = transport.Journal[0].Message;
  EXPECT_EQ(m.From, U("intendance@lycee.fr"));
  EXPECT_EQ(m.AdressTo, QStringList{U("o'brien@example.fr")});
  EXPECT_EQ(m.Subject, U("Vos accès"));
  EXPECT_TRUE(m.Files.isEmpty());
  const QString site = TSessionLogins::AdressePortail + "index.php?etab=412";
  // The old and the current address token give the same text, and the empty last line of the
  // template is kept.
  EXPECT_EQ(m.Msg, (QStringList{U("Login : ROUXAL / K7P2QX"), U("Site : ") + site, U("Ancien : ") + site, U("")}));
  EXPECT_EQ(ui.lastText(), U("Le mail a été envoyé"));
}

TEST_F(SessionLoginsTest, AFailedSendReachesTheUserAndIsNotToldSent) {
  exec("update VRKWEB set IDWEB = 412, MAIL_CONTACT = 'intendance@lycee.fr', URL = 'https://cantine.example.fr/'");
  TSessionLogins& l = ouvrir();
  // A stored URL is used as it is and takes precedence over the address built from the
  // establishment number.
  EXPECT_EQ(l.AdresseSite, U("https://cantine.example.fr/"));
  l.PositionnerIndividu(Individu::MartinLea);
  // From here on the transport answers each send with this failure.
  transport.TexteEchec = U("Échec de l'envoi du mail : serveur injoignable");
  EXPECT_EQ(MessageErreur([&] { l.EnvoyerMailLogin(); }), transport.TexteEchec);
  EXPECT_FALSE(ui.texts().contains(U("Le mail a été envoyé")));
  // The transport notes a message even when it then fails it, so the journal counts attempts, not
  // deliveries.
  ASSERT_EQ(transport.Journal.size(), 1);
  EXPECT_TRUE(transport.Journal[0].Message.Msg.join("\n").contains("lea.martin"));
}

TEST_F(SessionLoginsTest, LoginMailReachesTheSmtpServer) {
  if (!SmtpSink::Disponible()) GTEST_SKIP() << SmtpSink::RaisonIndisponible().toStdString();
  // Takes the recording transport out, so the mail module sends through its own SMTP code.
  InstallerTransportMail(nullptr);
  SmtpSink sink(SmtpSink::Mode::Plain);
  // The settings are stored per computer, so the row must carry this machine's name to be found.
  // The default recipient is there only to show below that it is not used.
  exec("insert into PARAM_MAIL (COMPUTER_NAME, \"host\", PORT, SSLTYPE, AUTHENTICATIONTYPE, \"user\", \"pass\", ADRESSTO) "
       "values (?, '127.0.0.1', ?, 0, 1, ?, ?, 'defaut@ecole.example')",
       {GetNomOrdinateur(), sink.Port(), SmtpSink::Utilisateur, SmtpSink::MotDePasse});
  exec("update VRKWEB set IDWEB = 412, MAIL_CONTACT = 'intendance@lycee.fr', URL = 'https://cantine.example.fr/'");
  TSessionLogins& l = ouvrir();
  l.SujetMail = U("Vos accès au portail");
  l.PositionnerIndividu(Individu::MartinLea);
  l.EnvoyerMailLogin();
  EXPECT_EQ(ui.lastText(), U("Le mail a été envoyé"));
  ASSERT_EQ(sink.Messages().size(), 1);
  const QJsonObject recu = sink.Messages()[0];
  EXPECT_EQ(recu["subject"].toString(), U("Vos accès au portail"));
  EXPECT_EQ(recu["mail_from"].toString(), U("intendance@lycee.fr"));
  // Only the guardian: the settings' default recipient is not added.
  EXPECT_EQ(recu["rcpt_tos"].toArray().toVariantList(), QVariantList{U("sophie.martin@example.fr")});
  EXPECT_TRUE(recu["body"].toString().contains(U("lea.martin")));
  EXPECT_EQ(recu["auth_user"].toString(), SmtpSink::Utilisateur);
}

TEST_F(SessionLoginsTest, MailToAllLogsEachRowWithTheFailureText) {
  exec("update VRKWEB set IDWEB = 412, MAIL_CONTACT = 'intendance@lycee.fr'");
  exec("update INDIVIDU set \"SESSION\" = 'HUGO.M', MOT_PASSE = 'ABC123' where ID = ?", {Individu::MartinHugo});
  TSessionLogins& l = ouvrir();
  selection(U(" INDIVIDU.id in (1, 2, 3, 19)"));  // Chloé has no login, Jules's guardian no address
  transport.TexteEchec = U("Serveur SMTP injoignable");
  // Two questions are asked before the first mail, and each needs its reply.
  ui.answers = {MsgButton::Oui, MsgButton::Oui};
  const QStringList journal = l.EnvoyerMailTous();
  EXPECT_EQ(ui.shown[0].text,
            U("Confirmez vous l'envoi de mail pour tous les individus qui ont : un mail, un login et un mot de passe ?"));
  EXPECT_EQ(ui.shown[1].text, U("Confirmer l'envoi d'un mail au responsable dont le mail est renseigné"));
  const QString echec = U(" : ") + transport.TexteEchec;
  // The lines follow the list's order, Hugo before Léa. Both have the same guardian, hence the
  // same address, and the failure for Hugo does not stop the walk.
  EXPECT_EQ(journal, (QStringList{U("ECHEC encoi mail à : MARTIN Hugo - mail : sophie.martin@example.fr") + echec,
                                  U("ECHEC encoi mail à : MARTIN Léa - mail : sophie.martin@example.fr") + echec}));
  // An empty failure text makes the transport succeed again.
  transport.TexteEchec.clear();
  ui.answers = {MsgButton::Oui, MsgButton::Oui};
  EXPECT_EQ(l.EnvoyerMailTous().first(), U("Mail envoyé à : MARTIN Hugo - mail : sophie.martin@example.fr"));
  // Two failed attempts and two successful ones: the journal was not emptied between the runs.
  EXPECT_EQ(transport.Journal.size(), 4);
}

TEST_F(SessionLoginsTest, TemplateAndSubjectSavedAndReadBack) {
  TSessionLogins& l = ouvrir();
  const QStringList defaut = TSessionLogins::ModeleParDefaut();
  // The temporary directory holds no template yet, so the default one is used.
  EXPECT_EQ(l.ModeleMail, defaut);
  ASSERT_EQ(defaut.size(), 13);
  EXPECT_EQ(defaut[0], U("Bonjour  "));
  EXPECT_EQ(defaut[2], U("Ce service vous permettra notamment d''effectuer le paiement en ligne de la restauration scolaire  "));
  EXPECT_EQ(defaut[6], U("        "));
  EXPECT_EQ(defaut[4], U("Le site WEB est accessible à l''adresse : [adresse_site_web]"));
  EXPECT_EQ(l.SujetMail, U("Inscription au service WEB pour la restauration scolaire"));
  l.EnregistrerModele({U("Bonjour Mme, M."), U("Accès : [login]")}, U("Cantine : vos accès"));
  EXPECT_TRUE(QFile::exists(QDir(tmp.path()).filePath("mail_service_web.txt")));
  // A second object that is never opened and only loads the template: what it holds can come from
  // nothing but the saved files.
  TSessionLogins autre;
  autre.Dossier = tmp.path();
  autre.ChargerModele();
  EXPECT_EQ(autre.ModeleMail, (QStringList{U("Bonjour Mme, M."), U("Accès : [login]")}));
  EXPECT_EQ(autre.SujetMail, U("Cantine : vos accès"));
}

// ---------------------------------------------------------------- saving

TEST_F(SessionLoginsTest, DuplicateLoginTypedIsRefusedAndCancelled) {
  TSessionLogins& l = ouvrir();
  l.PositionnerIndividu(Individu::DupontChloe);
  l.Liste.Edit();
  // The edit is left unposted; Valider has to take it into account by itself.
  l.Liste.FieldByName("SESSION").SetAsString("lea.martin");
  EXPECT_EQ(MessageErreur([&] { l.Valider(); }), U("Ce login existe déjà"));
  // The refusal also withdraws the change, so the row shows the stored value and the next save
  // does not meet the same error again.
  EXPECT_EQ(l.Liste.ChangeCount(), 0);
  EXPECT_TRUE(l.Liste.FieldByName("SESSION").AsString().isEmpty());
  EXPECT_TRUE(session(Individu::DupontChloe).isEmpty());
  // The translation looks at the database's text, so a clash found only during the write gives the
  // user the same sentence as one found beforehand.
  EXPECT_EQ(TSessionLogins::MessageRefus("violation of PRIMARY or UNIQUE KEY constraint"), U("Ce login existe déjà"));
}

// The portal takes "lea.martin", "LEA.MARTIN" and " Lea.Martin " for one
// login: typed for another individual, each is refused with the window's
// message, nothing written, the row back to what the database holds.
TEST_F(SessionLoginsTest, ALoginTypedInAnotherCaseOrWithSpacesIsRefusedAsTheSame) {
  struct Cas {
    const char* tape;
    bool refuse;
  };
  const Cas cas[] = {{"lea.martin", true},   {"LEA.MARTIN", true},       {"Lea.Martin", true},
                     {"  lea.martin ", true}, {"JULES.Fournier", true},   {"lea.martin2", false}};
  int vus = 0;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.tape);
    // Opened afresh for each case, so nothing typed in the previous round can influence this one.
    TSessionLogins& l = ouvrir();
    l.PositionnerIndividu(Individu::DupontChloe);
    l.Liste.Edit();
    l.Liste.FieldByName("SESSION").SetAsString(U(c.tape));
    if (c.refuse) {
      EXPECT_EQ(MessageErreur([&] { l.Valider(); }), U("Ce login existe déjà"));
      EXPECT_TRUE(session(Individu::DupontChloe).isEmpty());
      EXPECT_TRUE(l.Liste.FieldByName("SESSION").AsString().isEmpty());
    } else {
      l.Valider();
      EXPECT_EQ(session(Individu::DupontChloe), U(c.tape));
      // Takes the accepted login away again, so that any case added after it starts with Chloé
      // having none.
      exec("update INDIVIDU set \"SESSION\" = null where ID = ?", {Individu::DupontChloe});
    }
    EXPECT_EQ(l.Liste.ChangeCount(), 0);
    // Neither a save nor a refusal moves the user to another row.
    EXPECT_EQ(l.IndividuCourant(), Individu::DupontChloe);
    ++vus;
  }
  // Guards against a loop that ends early: all six cases must have run to their end.
  EXPECT_EQ(vus, 6);
  EXPECT_EQ(session(Individu::MartinLea), U("lea.martin"));
}

// Two rows typed with one login in two cases before a single save: the first
// is saved, the second refused; the other changes of the save are kept.
TEST_F(SessionLoginsTest, TwoRowsTypedWithOneLoginInTwoCasesKeepTheFirst) {
  TSessionLogins& l = ouvrir();
  l.PositionnerIndividu(Individu::DupontChloe);
  l.Liste.Edit();
  l.Liste.FieldByName("SESSION").SetAsString("chloe.d");
  // Posting keeps the change in the list without writing it, so both rows wait for the one Valider
  // below.
  l.Liste.Post();
  l.PositionnerIndividu(Individu::RobertJade);
  l.Liste.Edit();
  l.Liste.FieldByName("SESSION").SetAsString("CHLOE.D");
  l.Liste.FieldByName("MOT_PASSE").SetAsString("QWERTY");
  l.Liste.Post();
  EXPECT_EQ(MessageErreur([&] { l.Valider(); }), U("Ce login existe déjà"));
  EXPECT_EQ(session(Individu::DupontChloe), U("chloe.d"));
  EXPECT_TRUE(session(Individu::RobertJade).isEmpty());
  EXPECT_EQ(l.Liste.ChangeCount(), 0);
}

// Where the database holds no index on the login's case (one that already held
// two such logins when it was upgraded), the window's own check refuses a new
// one, and a change of another column of those rows is still saved.
TEST_F(SessionLoginsTest, WithoutTheDatabasesIndexTheWindowStillRefusesALoginInAnotherCase) {
  // The index has to go first, because it would refuse the next update, which gives Jade Léa's
  // login in capitals.
  exec("drop index UNQ_INDIVIDU_SESSION_CASSE");
  exec("update INDIVIDU set \"SESSION\" = 'LEA.MARTIN' where ID = ?", {Individu::RobertJade});
  TSessionLogins& l = ouvrir();
  l.PositionnerIndividu(Individu::DupontChloe);
  l.Liste.Edit();
  l.Liste.FieldByName("SESSION").SetAsString("Lea.Martin");
  EXPECT_EQ(MessageErreur([&] { l.Valider(); }), U("Ce login existe déjà"));
  EXPECT_TRUE(session(Individu::DupontChloe).isEmpty());
  l.PositionnerIndividu(Individu::RobertJade);
  // Jade's login already clashes with Léa's, but only the password is changed. The check must look
  // at changed logins alone, or these rows could no longer be saved at all.
  l.Liste.Edit();
  l.Liste.FieldByName("MOT_PASSE").SetAsString("AZERTY");
  l.Valider();
  EXPECT_EQ(passe(Individu::RobertJade), U("AZERTY"));
  EXPECT_EQ(session(Individu::RobertJade), U("LEA.MARTIN"));
}

// The database refuses it too, whatever writes it: two workstations saving
// at once cannot both pass a check made before their save.
TEST_F(SessionLoginsTest, TheDatabaseRefusesALoginAnotherHoldsInAnotherCase) {
  // The updates go straight to the database, past the window's check. Leading and trailing blanks
  // count as little as case.
  for (const char* login : {"LEA.MARTIN", " Lea.martin", "lea.martin  "}) {
    SCOPED_TRACE(login);
    try {
      exec("update INDIVIDU set \"SESSION\" = ? where ID = ?", {U(login), Individu::DupontChloe});
      // Records the failure without leaving the loop, so the other spellings are still tried.
      ADD_FAILURE() << "saved";
    } catch (const std::exception& e) {
      // The refusal must be about uniqueness; an update failing for another reason would not prove
      // the rule.
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(U("unique"), Qt::CaseInsensitive)) << e.what();
    }
  }
  EXPECT_TRUE(session(Individu::DupontChloe).isEmpty());
}

TEST_F(SessionLoginsTest, AnotherRefusalShowsTheDatabaseMessage) {
  // The constraint has a name of its own so that it can be recognised in the message. It is no
  // uniqueness rule, so the database's text must come through instead of the sentence about an
  // existing login.
  exec("alter table INDIVIDU add constraint CHK_TEST_PASSE check (MOT_PASSE <> 'ZZZZZZ')");
  TSessionLogins& l = ouvrir();
  l.PositionnerIndividu(Individu::DupontChloe);
  l.Liste.Edit();
  l.Liste.FieldByName("MOT_PASSE").SetAsString("ZZZZZZ");
  const QString message = MessageErreur([&] { l.Valider(); });
  EXPECT_TRUE(message.contains("CHK_TEST_PASSE")) << message.toStdString();
  EXPECT_EQ(l.Liste.ChangeCount(), 0);
}

TEST_F(SessionLoginsTest, GridMailIsWrittenAtOnceAndClosingSavesTheEstablishmentAddress) {
  TSessionLogins& l = ouvrir();
  l.PositionnerIndividu(Individu::RobertJade);
  l.Liste.Edit();
  l.Liste.FieldByName("MAIL").SetAsString("alain.robert@example.org");
  // Read before any Post or Valider: assigning the field is enough to write the guardian's
  // address.
  EXPECT_EQ(scalar("select MAIL from RESPONSABLE where ID = ?", {Responsable::RobertAlain}).toString(),
            "alain.robert@example.org");
  l.Liste.Edit();
  l.Liste.FieldByName("SESSION").SetAsString("JADE.R");
  l.MailContact = "cantine@college.fr";
  // The login is still being edited and the contact address is set only on the object; closing has
  // to save both.
  l.Fermer();
  EXPECT_EQ(scalar("select MAIL_CONTACT from VRKWEB").toString(), "cantine@college.fr");
  EXPECT_EQ(session(Individu::RobertJade), "JADE.R");
}
