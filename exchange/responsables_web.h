#pragma once
// The guardians' accounts on the parents' portal (RESPONSABLEWEB) and the
// pupils each covers (RESPONSABLE_ELEVE): the rules of the window "Responsable
// WEB" — logins and passwords drawn for an account, registration of one
// guardian or of all, the pupils of an account, and the mail that sends a
// guardian the portal's address with the login and password.
//
// Refusals are raised as Error with the text the user reads.
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class SqlConnection;
class TSendMail;
class Transaction;
class TZylClientDataSet;

class TResponsablesWeb {
public:
  explicit TResponsablesWeb(SqlConnection* connexion = nullptr);

  // What RESPONSABLEWEB's columns hold (script 93).
  static constexpr int LongueurLogin = 100;
  static constexpr int LongueurMail = 150;
  static constexpr int LongueurMotPasse = 10;

  struct Compte {
    int id = 0;
    QString nomPrenom, login, mail, motPasse;
    int actif = 0;
  };
  struct Eleve {
    int id = 0;
    QString nomPrenom;
    QString badge;
  };
  // The accounts in guardian name order, the pupils of one account.
  QList<Compte> Comptes();
  QList<Eleve> Eleves(int compte);
  // IDWEB (0: the establishment is not registered at the portal) and the sender.
  int IdWeb();
  QString MailContact();
  // The portal: VRKWEB.URL, else the family portal's address; ends with '/'.
  QString AdresseSite();

  // A random number from lo to hi; the system's generator by default.
  std::function<int(int lo, int hi)> Tirage;
  // The letters of the name (at most 10) and a number from 1 to 100, in
  // lower case; drawn again while an account holds it. After 100 draws the
  // number widens to 1-9999.
  QString GenererLogin(const QString& nom);
  // Six characters of the portal's alphabet, in lower case.
  static QString GenererMotPasse();

  // The guardians of the pupils (id, designation: his name) the registration
  // offers, by name, on the dataset's connection.
  static void OuvrirResponsablesEleves(TZylClientDataSet& ds);
  // Registers the guardian: "Ce responsable est déjà enregistré" when he has
  // an account. Returns the new login.
  QString Enregistrer(int responsable);
  void Desinscrire(int compte);
  void ChangerMotPasse(int compte, const QString& motPasse);
  void ChangerMail(int compte, const QString& mail);
  // Saves the fields typed in the accounts grid; a login another account
  // holds (LoginPris) is refused: "Ce login existe déjà : "login"".
  void Enregistrer(const Compte& compte);
  // True when an account other than `compte` holds `login`, compared as the
  // portal compares them: in lower case, the spaces around it aside.
  static bool LoginPris(Transaction& tr, int compte, const QString& login);
  // Raises "Ce login existe déjà : "login"" when another account holds it.
  void VerifierLogin(const Compte& compte);
  // Adds the pupils; returns those already on the account (refused by the key).
  QList<int> AjouterEleves(int compte, const QList<int>& eleves);
  void SupprimerEleve(int compte, int eleve);
  // "execute procedure INSERT_RESPWEB".
  void InscrireTous();

  // The body of the login mail.
  QStringList CorpsMail(const QString& login, const QString& motPasse);
  static QString SujetMail() { return QStringLiteral("Inscription au service WEB pour la restauration scolaire"); }
  // Checks the registration and the login, then sends the mail from
  // MAIL_CONTACT to the account's mail (none: the sender's error).
  void EnvoyerMailLogin(const Compte& compte, TSendMail& mail);

private:
  void verifierLogin(Transaction& tr, const Compte& compte);
  SqlConnection& cx();
  SqlConnection* connexion_;
};
