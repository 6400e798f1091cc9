#pragma once
// The rules of the window "Login des individus": the list of individuals
// with their portal logins, its filters and searches, the commands on one
// individual and on a selection, the mails of logins to the guardians and
// the saving of what was typed in the grid. No widget: the window gives the
// two dialogs it owns (the selection of individuals, a typed value).
//   TSessionLogins s;
//   s.Ouvrir();                       // columns probed, list, portal settings, mail template
//   s.AppliquerFiltre(filtre);
//   s.CreerLoginIndividu();           // written at once
#include "foundation/data/zyl_client_dataset.h"
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <optional>

class TSessionLogins {
public:
  // The family web portal: the address used when VRKWEB.URL is empty
  // (followed by "index.php?etab=" and the establishment's number), and the
  // former address that old mail templates still name.
  static const QString AdressePortail;
  static const QString AncienneAdressePortail;
  // "[" + the former address + "/nometablissement]", replaced in mails by the portal's address.
  static QString AncienJeton();
  static const QString NomFichierModele;  // "mail_service_web.txt"
  static const QString ValeurSujet;       // "mail_service_web_sujet"
  static QString SujetParDefaut();
  static QStringList ModeleParDefaut();
  // Where the settings file is kept (the program folder when writable, else
  // the install folder): the template lives beside it.
  static QString DossierReglages();

  TSessionLogins();

  // ------------------------------------------------------------ dialogs
  // The selection dialog: its condition on INDIVIDU, nullopt when not validated.
  std::function<std::optional<QString>()> ChoisirSelection;
  // A typed value (caption, label); empty when abandoned.
  std::function<QString(const QString&, const QString&)> SaisirValeur;

  // ------------------------------------------------------------ list
  TZylClientDataSet Liste;
  bool AvecInactif = true;        // INDIVIDU.VRKWEB_INACTIF exists
  bool AvecDejaConnecte = true;   // INDIVIDU.last_VRKWEB_connect exists
  static QString RequeteListe(const QString& condition, bool avecLoginSeul, bool avecInactif, bool avecDejaConnecte);
  void ChargerListe(const QString& condition, bool avecLoginSeul);
  // Columns probed, list without condition, portal settings, mail template.
  void Ouvrir();
  void PositionnerIndividu(int id);
  int IndividuCourant() const;

  struct Filtre {
    bool SansLogin = true;
    bool AvecLogin = true;
    bool DejaConnecteSeul = false;
    bool AfficherTempo = true;
    enum Actifs { ActifsSeul, InactifsSeul, ActifEtInactif } Activite = ActifEtInactif;
  };
  QString TexteFiltre(const Filtre& filtre) const;
  void AppliquerFiltre(const Filtre& filtre);
  // Sorted on the column first, then the first row holding the badge /
  // whose name starts with the text (any case).
  bool ChercherBadge(const QString& texte);
  bool ChercherNom(const QString& texte);

  // ------------------------------------------------------------ portal settings
  int IdWeb = 0;
  QString MailContact;
  QString AdresseSite;
  void LireVRKWEB();

  // ------------------------------------------------------------ one individual
  void CreerLoginIndividu();
  void CreerMotPasseIndividu();
  void SupprimerLoginIndividu();
  void EnvoyerIndividuSite();

  // ------------------------------------------------------------ a selection
  // The dialog, then the question; false (and "Traitement annulé") when
  // either is refused; else the list holds the selection.
  bool SelectionnerIndividus(const QString& question, bool avecLoginSeul);
  enum class ModeCreation { LoginEtMotPasse, MotPasse };
  void CreerLogins(ModeCreation mode);
  // The option "login = 1ierPrenom.nom  (30 caractères maxi)".
  bool LoginPrenomNom = false;
  // Every individual's login, read before a run (id -> login).
  QHash<int, QString> Instantane;
  void LireInstantane();
  // The login of the current row in a run, clashes checked against the
  // snapshot (any case); the row is written and the snapshot updated.
  QString CreerLoginLigne();
  static QString LoginPrenomNomDe(const QString& nom, const QString& prenom);
  void ActiverSelection(bool activer);
  void ActiverInactifs();
  // Every login and password removed (the window asks for the administrator code first).
  void SupprimerTousLogins();

  // ------------------------------------------------------------ mails
  QStringList ModeleMail;
  QString SujetMail;
  void ChargerModele();
  void EnregistrerModele(const QStringList& lignes, const QString& sujet);
  QString CheminModele() const;
  QString Dossier;  // empty: DossierReglages()
  QStringList CorpsMail(const QString& login, const QString& passe) const;
  void EnvoyerMailLogin();
  // The log of the run ("Mail envoyé à : ..." / "ECHEC encoi mail à : ..."),
  // empty when the run stopped before sending.
  QStringList EnvoyerMailTous();
  // The grid's mail column: the guardian's address written at once.
  void MajMailResponsable(int responsable, const QString& mail);

  // ------------------------------------------------------------ saving
  // Posts and applies what was typed; a refused change is cancelled and
  // reported ("Ce login existe déjà" when the database names a unique key).
  void Valider();
  void Rafraichir();
  void Fermer();
  static QString MessageRefus(const QString& erreurBase);

private:
  void appliquer();
  // The rows whose login was changed to one another individual holds
  // (TLoginVRK::CleLogin: letter case and surrounding spaces aside), in the
  // database or in a row changed before them, go back to what the database
  // holds; true when one did.
  bool refuserLoginsPris();
  void envoyer(const QString& adresse, const QString& login, const QString& passe);
  template <typename F> void surChaqueLigne(F&& f);
  void verifierMailEtablissement() const;
  QString condition_;
  // The establishment's contact mail as read: stored again on closing only when changed.
  QString mailContactLu_;
  bool avecLoginSeul_ = false;
  bool majMailEnCours_ = false;
};
