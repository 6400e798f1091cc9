// The guardians' portal accounts: logins drawn, registration one by one or
// all at once, the pupils of an account, and the login mail received by the
// tests' SMTP server.
#include "exchange/responsables_web.h"
#include "letters/mail_test_support.h"
#include "letters/send_mail.h"
#include "platform/base/errors.h"
#include "platform/testing/school_fiches.h"
#include "platform/testing/test_support.h"
#include <QtCore/QJsonArray>
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

namespace F = Ecole::Fiches;

namespace {

class ResponsablesWebTest : public MailTest {
protected:
  void SetUp() override {
    MailTest::SetUp();
    F::Ajouter(*db);
  }
  int compte(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toInt(); }
  QString texte(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toString(); }
};

TEST_F(ResponsablesWebTest, LoginsAreDrawnAgainOnAClashAndWidenAfterAHundredDraws) {
  TResponsablesWeb web;
  QList<int> tirages{5, 5, 7};
  QList<std::pair<int, int>> plages;
  web.Tirage = [&](int lo, int hi) {
    plages << std::pair{lo, hi};
    return tirages.isEmpty() ? (hi == 100 ? 5 : 4242) : tirages.takeFirst();
  };
  // Letters only, ten at most, lower case.
  EXPECT_EQ(web.GenererLogin(U("DOUBLON-Marc é")), U("doublonmar5"));
  exec("insert into RESPONSABLEWEB (ID, LOGIN, MAIL, ACTIF, PASS_WORD) values (?, 'doublonmar5', null, 1, 'x')", {F::RespMarc});
  // The first draw clashes: a second is drawn.
  EXPECT_EQ(web.GenererLogin(U("DOUBLON Marc")), U("doublonmar7"));
  // Every draw in 1-100 clashes: after a hundred the number widens.
  plages.clear();
  EXPECT_EQ(web.GenererLogin(U("DOUBLON Marc")), U("doublonmar4242"));
  ASSERT_EQ(plages.size(), 101);
  EXPECT_EQ(plages[99], (std::pair{1, 100}));
  EXPECT_EQ(plages[100], (std::pair{1, 9999}));
  // Passwords: six characters of the portal's alphabet, in lower case.
  const QString p = TResponsablesWeb::GenererMotPasse();
  EXPECT_TRUE(QRegularExpression(U("^[a-np-z1-9]{6}$")).match(p).hasMatch()) << p.toStdString();
}

// The portal's guardian logins are one whatever the case and the spaces
// around them (its own registration compares them in lower case): a login
// held as "DoublonMar5" or " doublonmar5 " is taken for a draw, and a login
// typed in the accounts grid that another account holds so is refused.
TEST_F(ResponsablesWebTest, ALoginHeldInAnotherCaseOrWithSpacesIsTaken) {
  TResponsablesWeb web;
  int vus = 0;
  for (const char* tenu : {"DoublonMar5", " doublonmar5", "DOUBLONMAR5  "}) {
    SCOPED_TRACE(tenu);
    exec("delete from RESPONSABLEWEB");
    exec("insert into RESPONSABLEWEB (ID, LOGIN, MAIL, ACTIF, PASS_WORD) values (?, ?, null, 1, 'x')", {F::RespMarc, U(tenu)});
    QList<int> tirages{5, 7};
    web.Tirage = [&](int, int) { return tirages.isEmpty() ? 9 : tirages.takeFirst(); };
    EXPECT_EQ(web.GenererLogin(U("DOUBLON Marc")), U("doublonmar7"));
    exec("insert into RESPONSABLEWEB (ID, LOGIN, MAIL, ACTIF, PASS_WORD) values (?, 'autre1', null, 1, 'y')", {F::RespMarc2});
    try {
      web.Enregistrer(TResponsablesWeb::Compte{F::RespMarc2, U("DOUBLON Marc"), U(" doublonMAR5"), QString(), U("y"), 1});
      ADD_FAILURE() << "saved";
    } catch (const Error& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), U("Ce login existe déjà : \" doublonMAR5\""));
    }
    EXPECT_EQ(texte(U("select LOGIN from RESPONSABLEWEB where ID = ?"), {F::RespMarc2}), U("autre1"));
    // His own login, in another case, is his.
    web.Enregistrer(TResponsablesWeb::Compte{F::RespMarc, U("DOUBLON Marc"), U("doublonmar5"), QString(), U("x"), 1});
    EXPECT_EQ(texte(U("select LOGIN from RESPONSABLEWEB where ID = ?"), {F::RespMarc}), U("doublonmar5"));
    ++vus;
  }
  EXPECT_EQ(vus, 3);
}

TEST_F(ResponsablesWebTest, TwoGuardiansOfOneNameGetTwoAccountsAndAGuardianOnlyOne) {
  TResponsablesWeb web;
  const QString l1 = web.Enregistrer(F::RespMarc);
  const QString l2 = web.Enregistrer(F::RespMarc2);
  EXPECT_NE(l1, l2);
  EXPECT_TRUE(l1.startsWith(U("doublonmar")));
  EXPECT_EQ(texte(U("select MAIL from RESPONSABLEWEB where ID = ?"), {F::RespMarc2}), U("marc2@fiches.example"));
  EXPECT_EQ(compte(U("select ACTIF from RESPONSABLEWEB where ID = ?"), {F::RespMarc2}), 1);
  EXPECT_EQ(texte(U("select PASS_WORD from RESPONSABLEWEB where ID = ?"), {F::RespMarc2}).size(), 6);
  try {
    web.Enregistrer(F::RespMarc);
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), U("Ce responsable est déjà enregistré"));
  }
  const QList<TResponsablesWeb::Compte> comptes = web.Comptes();
  int marcs = 0;
  for (const auto& c : comptes) marcs += c.nomPrenom == U("DOUBLON Marc");
  EXPECT_EQ(marcs, 2);
}

// A guardian's mail as long as its column (200) is the portal account's
// mail, whole, whether the guardian is registered alone or with everyone.
TEST_F(ResponsablesWebTest, TheAccountKeepsTheWholeMailOfItsGuardian) {
  const QString domaine = U("@fiches.example");
  const QString mail = QString(200 - domaine.size(), QLatin1Char('m')) + domaine;
  exec("update RESPONSABLE set MAIL = ? where ID in (?, ?)", {mail, F::RespMarc2, F::RespPaul});
  TResponsablesWeb web;
  web.Enregistrer(F::RespMarc2);
  web.InscrireTous();
  for (const int responsable : {F::RespMarc2, F::RespPaul})
    EXPECT_EQ(texte(U("select MAIL from RESPONSABLEWEB where ID = ?"), {responsable}), mail) << responsable;
}

TEST_F(ResponsablesWebTest, PupilsAreAddedOnceAndGoWithTheirAccount) {
  TResponsablesWeb web;
  web.Enregistrer(F::RespMarc);
  EXPECT_TRUE(web.AjouterEleves(F::RespMarc, {F::Hugo, F::Emma}).isEmpty());
  EXPECT_EQ(web.AjouterEleves(F::RespMarc, {F::Hugo, F::Tom}), QList<int>{F::Hugo});
  QStringList noms;
  for (const auto& e : web.Eleves(F::RespMarc)) noms << e.nomPrenom;
  EXPECT_EQ(noms, (QStringList{U("DOUBLON Emma"), U("DOUBLON Hugo"), U("SEUL Tom")}));
  web.SupprimerEleve(F::RespMarc, F::Tom);
  EXPECT_EQ(web.Eleves(F::RespMarc).size(), 2);
  web.Desinscrire(F::RespMarc);
  EXPECT_EQ(compte(U("select count(*) from RESPONSABLE_ELEVE where IDRESPONSABLE = ?"), {F::RespMarc}), 0);
}

TEST_F(ResponsablesWebTest, RegisteringEveryoneTakesGuardiansOfPupilsWithAMailOnce) {
  TResponsablesWeb web;
  web.InscrireTous();
  // Paul (legal guardian of a pupil, a mail), Marc 2 (a pupil, a mail); not Anne
  // (her ward is a commensal), not Marc (no mail).
  EXPECT_EQ(compte(U("select count(*) from RESPONSABLEWEB where ID in (?, ?)"), {F::RespPaul, F::RespMarc2}), 2);
  EXPECT_EQ(compte(U("select count(*) from RESPONSABLEWEB where ID in (?, ?)"), {F::RespAnne, F::RespMarc}), 0);
  EXPECT_EQ(texte(U("select MAIL from RESPONSABLEWEB where ID = ?"), {F::RespPaul}), U("paul@fiches.example"));
  EXPECT_EQ(compte(U("select count(*) from RESPONSABLEWEB where ACTIF <> 1 or LOGIN is null or char_length(PASS_WORD) <> 6")), 0);
  EXPECT_EQ(compte(U("select count(*) from (select lower(LOGIN) as L from RESPONSABLEWEB group by 1 having count(*) > 1)")), 0);
  const int n = compte(U("select count(*) from RESPONSABLEWEB"));
  web.InscrireTous();
  EXPECT_EQ(compte(U("select count(*) from RESPONSABLEWEB")), n);
}

// The database's run for everyone compares the logins as the program does,
// spaces around them left out: a login held with spaces is taken.
TEST_F(ResponsablesWebTest, RegisteringEveryoneTakesALoginHeldWithSpacesAsTaken) {
  exec("insert into RESPONSABLEWEB (ID, LOGIN, MAIL, ACTIF, PASS_WORD) values (?, ' FicheurPau632000 ', null, 1, 'x')",
       {F::RespMarc});
  TResponsablesWeb web;
  web.InscrireTous();
  EXPECT_EQ(texte(U("select LOGIN from RESPONSABLEWEB where ID = ?"), {F::RespPaul}), U("ficheurpau632000_632000"));
  EXPECT_EQ(compte(U("select count(*) from (select lower(trim(LOGIN)) as L from RESPONSABLEWEB group by 1 "
                     "having count(*) > 1)")),
            0);
}

TEST_F(ResponsablesWebTest, TheLoginMailReachesTheGuardianWithThePortalAddress) {
  SKIP_SANS_SERVEUR_SMTP();
  SmtpSink sink(SmtpSink::Mode::Plain);
  rangeeVers(sink, 0, 0);
  exec("update VRKWEB set URL = null");
  TResponsablesWeb web;
  TResponsablesWeb::Compte c{F::RespPaul, U("FICHEUR Paul"), U("ficheurpau12"), U("paul@fiches.example"), U("abcdef"), 1};
  TSendMail mail;
  web.EnvoyerMailLogin(c, mail);
  ASSERT_EQ(sink.Messages().size(), 1);
  const QJsonObject recu = sink.Messages()[0];
  EXPECT_EQ(recu["subject"].toString(), U("Inscription au service WEB pour la restauration scolaire"));
  EXPECT_EQ(recu["mail_from"].toString(), U("intendance@fiches.example"));
  EXPECT_EQ(recu["rcpt_tos"].toArray(), QJsonArray{U("paul@fiches.example")});
  const QString corps = recu["body"].toString().replace(U("\r\n"), U("\n"));
  for (const QString& ligne : {U("Bonjour"), U("Le site WEB est accessible à l'adresse : https://web.varnoke.fr/index.php?etab=6320"),
                               U("Login        : ficheurpau12"), U("Mot de passe : abcdef"), U("Le service Intendance")})
    EXPECT_TRUE(corps.contains(ligne)) << corps.toStdString();

  // The portal of VRKWEB.URL when it is given.
  exec("update VRKWEB set URL = 'https://portail.example/ecole'");
  EXPECT_TRUE(web.CorpsMail(U("l"), U("p"))[4].endsWith(U("https://portail.example/ecole/index.php?etab=6320")));

  // No mail (the user declined to give one): the sender's error; nothing received.
  c.mail.clear();
  EXPECT_THROW(web.EnvoyerMailLogin(c, mail), Error);
  EXPECT_EQ(sink.Messages().size(), 1);
}

TEST_F(ResponsablesWebTest, TheLoginMailIsRefusedWithoutRegistrationOrLogin) {
  TransportMailEnregistreur enregistreur;
  TResponsablesWeb web;
  TSendMail mail;
  TResponsablesWeb::Compte c{F::RespPaul, U("FICHEUR Paul"), QString(), U("paul@fiches.example"), U("abcdef"), 1};
  struct Cas {
    int idWeb;
    QString login;
    QString message;
  };
  for (const Cas& k : {Cas{6320, QString(), U("le login et le mot de passe du responsable doivent être renseignés")},
                       Cas{0, U("ficheur1"), U("Vous devez enregistrer votre établissement auprès du service WEB")}}) {
    exec("update VRKWEB set IDWEB = ?", {k.idWeb});
    c.login = k.login;
    try {
      web.EnvoyerMailLogin(c, mail);
      ADD_FAILURE();
    } catch (const Error& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), k.message);
    }
  }
  EXPECT_TRUE(enregistreur.Journal.isEmpty());
}

}  // namespace
