/*
 * Reads and writes the guardians' web accounts in SQL, on the connection that cx() resolves at the
 * time of the call. Methods that change data open a WriteGuard, run their statements in its
 * transaction and commit last, so an exception on the way leaves before the commit. Registration
 * draws a login through GenererLogin, which asks LoginPris until a free one comes up; saving from
 * the grid goes through that same comparison. The login mail is put together from VRKWEB's
 * settings and the account passed in, with no change to the tables.
 */
#include "exchange/responsables_web.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/common/text_routines.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/interbase_utils.h"
#include "individuals/logins/session_logins.h"
#include "letters/send_mail.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_query.h"
#include "platform/data/write_guard.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/statement.h"
#include <QtCore/QRandomGenerator>

TResponsablesWeb::TResponsablesWeb(SqlConnection* connexion) : connexion_(connexion) {
  // bounded(n) yields 0 to n-1, so the +1 makes hi reachable: for 1 and 100 it draws 0 to 99, then
  // adds 1. hi must not be below lo.
  Tirage = [](int lo, int hi) { return lo + int(QRandomGenerator::system()->bounded(hi - lo + 1)); };
}

SqlConnection& TResponsablesWeb::cx() {
  SqlConnection* c = connexion_ ? connexion_ : GlobalSQLConnection();
  // Callers receive a reference, so a missing connection has to stop here with a readable error.
  if (!c) throw Error(S("Aucune connexion à la base de données"));
  return *c;
}

void TResponsablesWeb::OuvrirResponsablesEleves(TZylClientDataSet& ds) {
  // The inner join leaves out guardians whom no individu row names as responsable.
  ds.SetText(S("select r.id, r.responsable as designation from responsable r join individu i on i.responsable=r.id "
               "where r.responsable is not null order by r.responsable"));
  ds.Open();
}

QList<TResponsablesWeb::Compte> TResponsablesWeb::Comptes() {
  QList<Compte> l;
  SqlQuery q;
  q.SetConnection(&cx());
  // Columns are read by position below, so the select list and the Compte fields must keep the
  // same order. The ID in the sort gives guardians of the same name a fixed order.
  q.Fetch(S("select web.ID, r.RESPONSABLE as NOM_PRENOM, web.LOGIN, web.MAIL, web.PASS_WORD, web.ACTIF "
            "from RESPONSABLEWEB web join RESPONSABLE r on web.id = r.id order by r.RESPONSABLE, web.ID"),
          {}, [&](Statement& st) {
            while (st.next())
              l << Compte{st.value(0).toInt(), st.value(1).toString(), st.value(2).toString(), st.value(3).toString(),
                          st.value(4).toString(), st.value(5).toInt()};
          });
  return l;
}

QList<TResponsablesWeb::Eleve> TResponsablesWeb::Eleves(int compte) {
  QList<Eleve> l;
  WriteGuard g(cx());
  // In SQL, joining a null to a string gives null; without coalesce a pupil with no first name
  // would lose the whole name.
  Statement st(g.transaction(), S("select re.IDELEVE, (i.nom || ' ' || coalesce(i.prenom, '')) as NOM_PRENOM, i.BADGE "
                                  "from RESPONSABLE_ELEVE re join INDIVIDU i on re.IDELEVE = i.id "
                                  "where re.IDRESPONSABLE = ? order by i.NOM, i.PRENOM"));
  st.setParam(0, compte);
  st.open();
  while (st.next())
    l << Eleve{st.value(0).toInt(), st.value(1).toString(), st.value(2).isNull() ? QString() : st.value(2).toString()};
  return l;
}

int TResponsablesWeb::IdWeb() {
  WriteGuard g(cx());
  return selectValue(g.transaction(), S("select first 1 IDWEB from VRKWEB")).toInt();
}

QString TResponsablesWeb::MailContact() {
  WriteGuard g(cx());
  return selectValue(g.transaction(), S("select first 1 MAIL_CONTACT from VRKWEB")).toString();
}

QString TResponsablesWeb::AdresseSite() {
  WriteGuard g(cx());
  QString url;
  // Naming a column the table lacks would make the select fail, so its existence is tested first.
  // A missing column, a null and a blank URL all lead to the fallback address.
  if (ColonneExiste(g.transaction(), S("VRKWEB"), S("URL")))
    url = selectValue(g.transaction(), S("select first 1 URL from VRKWEB")).toString().trimmed();
  if (url.isEmpty()) url = TSessionLogins::AdressePortail;
  if (!url.endsWith(QLatin1Char('/'))) url += QLatin1Char('/');
  return url;
}

QString TResponsablesWeb::GenererLogin(const QString& nom) {
  const QString base = LettresOuCar(nom, QChar()).left(10);
  WriteGuard g(cx());
  // The first 100 tries draw from 1-100, the other 19,900 from 1-9999, and then the search gives
  // up with an error. "DOUBLON Marc" gives the base "DOUBLONMar"; a draw of 5 makes "doublonmar5".
  for (int essai = 0; essai < 20000; ++essai) {
    // The hundred numbers of a name may all be taken: the range then widens.
    const QString login = (base + QString::number(essai < 100 ? Tirage(1, 100) : Tirage(1, 9999))).toLower();
    // No account is being edited here, so 0 is passed as the id to leave out of the comparison.
    if (!LoginPris(g.transaction(), 0, login))
      return login;
  }
  throw Error(S("Aucun login libre pour ") + nom);
}

QString TResponsablesWeb::GenererMotPasse() { return CodeAleatoire(6).toLower(); }

QString TResponsablesWeb::Enregistrer(int responsable) {
  WriteGuard g(cx());
  Transaction& tr = g.transaction();
  if (selectValue(tr, S("select count(*) from RESPONSABLEWEB where ID = ?"), {responsable}).toInt() > 0)
    throw Error(S("Ce responsable est déjà enregistré"));
  Statement st(tr, S("select r.responsable, r.mail as mail from responsable r where id = ?"));
  st.setParam(0, responsable);
  st.open();
  if (!st.next()) throw Error(S("Responsable introuvable"));
  const QString nom = st.value(0).toString();
  // Kept as a QVariant so that a null mail is inserted as null rather than as an empty string.
  const QVariant mail = st.value(1);
  st.close();
  const QString login = GenererLogin(nom);
  executeSql(tr, S("insert into RESPONSABLEWEB (ID,LOGIN,MAIL,ACTIF,PASS_WORD) values (?,?,?,1,?)"),
             {responsable, login, mail.isNull() ? QVariant() : QVariant(mail.toString()), GenererMotPasse()});
  g.commit();
  return login;
}

void TResponsablesWeb::Desinscrire(int compte) {
  WriteGuard g(cx());
  // Only the account row is named here. The tests expect its RESPONSABLE_ELEVE rows to vanish with
  // it, which therefore rests on the database.
  executeSql(g.transaction(), S("delete from RESPONSABLEWEB where ID = ?"), {compte});
  g.commit();
}

void TResponsablesWeb::ChangerMotPasse(int compte, const QString& motPasse) {
  WriteGuard g(cx());
  executeSql(g.transaction(), S("update RESPONSABLEWEB set PASS_WORD = ? where ID = ?"), {motPasse, compte});
  g.commit();
}

void TResponsablesWeb::ChangerMail(int compte, const QString& mail) {
  WriteGuard g(cx());
  executeSql(g.transaction(), S("update RESPONSABLEWEB set MAIL = ? where ID = ?"), {mail, compte});
  g.commit();
}

bool TResponsablesWeb::LoginPris(Transaction& tr, int compte, const QString& login) {
  // Both sides are trimmed and lowered, so " DoublonMar5 " clashes with "doublonmar5". The ID test
  // lets an account keep its own login, even retyped in another case.
  return selectValue(tr, S("select count(*) from RESPONSABLEWEB where lower(trim(LOGIN)) = ? and ID <> ?"),
                     {login.trimmed().toLower(), compte})
             .toInt() > 0;
}

void TResponsablesWeb::verifierLogin(Transaction& tr, const Compte& c) {
  // A blank login is not compared, so several accounts may be without one.
  if (!c.login.trimmed().isEmpty() && LoginPris(tr, c.id, c.login))
    throw Error(S("Ce login existe déjà : \"") + c.login + S("\""));
}

void TResponsablesWeb::VerifierLogin(const Compte& c) {
  WriteGuard g(cx());
  verifierLogin(g.transaction(), c);
}

void TResponsablesWeb::Enregistrer(const Compte& c) {
  WriteGuard g(cx());
  verifierLogin(g.transaction(), c);
  // The login is stored as typed; case and spaces are evened out only when LoginPris compares.
  executeSql(g.transaction(), S("update RESPONSABLEWEB set LOGIN = ?, MAIL = ?, PASS_WORD = ?, ACTIF = ? where ID = ?"),
             {c.login, c.mail, c.motPasse, c.actif, c.id});
  g.commit();
}

QList<int> TResponsablesWeb::AjouterEleves(int compte, const QList<int>& eleves) {
  QList<int> refuses;
  WriteGuard g(cx());
  SqlQuery unite;
  unite.SetConnection(&cx());
  for (int eleve : eleves) {
    try {
      // Each insert is its own unit, so one refusal does not undo the others: with Hugo already
      // linked, adding Hugo and Tom returns Hugo and still links Tom.
      unite.RunAsUnit([&](Transaction& t) {
        executeSql(t, S("insert into RESPONSABLE_ELEVE (IDRESPONSABLE,IDELEVE) values (?,?)"), {compte, eleve});
        return true;
      });
    } catch (const std::exception&) {
      refuses << eleve;
    }
  }
  g.commit();
  return refuses;
}

void TResponsablesWeb::SupprimerEleve(int compte, int eleve) {
  WriteGuard g(cx());
  executeSql(g.transaction(), S("delete from RESPONSABLE_ELEVE where IDRESPONSABLE = ? and IDELEVE = ?"), {compte, eleve});
  g.commit();
}

void TResponsablesWeb::InscrireTous() {
  WriteGuard g(cx());
  // Choosing the guardians and making their logins happens inside the stored procedure, not
  // through GenererLogin. The tests expect a second run to add no account.
  executeSql(g.transaction(), S("execute procedure INSERT_RESPWEB"));
  g.commit();
}

QStringList TResponsablesWeb::CorpsMail(const QString& login, const QString& motPasse) {
  return {S("Bonjour"),
          S("Veuillez trouver ci après le login qui vous permetta de vous connecter au site WEB pour la restauration scolaire."),
          S("Ce service vous permettra notamment d'effecture l epaiment en ligne de la restauration scolaire"),
          S("Vous pouvez changer votre login et votre mot de passe depuis le site, rubrique \"Mon compte\""),
          S("Le site WEB est accessible à l'adresse : ") + AdresseSite() + S("index.php?etab=") + QString::number(IdWeb()),
          S("Veuillez ajouter ce lien à vos favoris"),
          S("Login        : ") + login,
          S("Mot de passe : ") + motPasse,
          QString(),
          S("Le service Intendance")};
}

void TResponsablesWeb::EnvoyerMailLogin(const Compte& c, TSendMail& mail) {
  // Both checks come before the mail object is touched, so a refusal leaves it as the caller had
  // it.
  if (IdWeb() == 0) throw Error(S("Vous devez enregistrer votre établissement auprès du service WEB"));
  if (c.login.trimmed().isEmpty() || c.motPasse.trimmed().isEmpty())
    throw Error(S("le login et le mot de passe du responsable doivent être renseignés"));
  mail.From = MailContact();
  // A blank address becomes an empty list, not a list holding an empty string, and Envoyer() then
  // raises the error.
  mail.AdressTo = c.mail.trimmed().isEmpty() ? QStringList() : QStringList{c.mail.trimmed()};
  mail.Subject = SujetMail();
  mail.Msg = CorpsMail(c.login, c.motPasse);
  // The mail object belongs to the caller and may have served before; files left in it would go
  // out with this message.
  mail.Files.clear();
  mail.Envoyer();
}
