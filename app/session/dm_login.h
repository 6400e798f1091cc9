#pragma once
// TDMLogin: the login settings, the check of a login and password, the
// current profile and every rights question of the program. One module per
// process, reached through DMLogin, created right after the database
// connection.
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/date_time.h"
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class Attachment;

// The rights of one domain, in the order callers have always read them.
struct TDroits {
  bool Visualiser = false;
  bool Ajouter = false;
  bool Supprimer = false;
  bool Modifier = false;
  bool Tout = false;   // the four above
  bool Aucun = true;   // none of the four
  bool operator==(const TDroits&) const = default;
};

class TDMLogin : public QObject {
public:
  // Shown by Identifier when logins are enforced; the window layer
  // registers the login dialog. Answers true when it closed with OK.
  using LoginDialog = std::function<bool(TDMLogin&)>;

  // Reads the settings at once (DataModuleCreate).
  explicit TDMLogin(QObject* owner = nullptr);
  ~TDMLogin() override;

  void DataModuleCreate();
  bool Identifier();
  // Raises Error("Login incorrect" / "Mot de passe incorrect"); on success
  // loads the profile into CDSUser and sets LoginCourant.
  void VerifierLogin(const QString& login, const QString& motPasse);
  bool LoginActif() const { return loginsActifs_ && !sessionDerogatoire_; }
  // The login dialog's "Valider": the date-time maintenance pass, then the
  // challenge pass when the login is the challenge code shown by
  // MontrerCodeDefi, then VerifierLogin. A maintenance pass opens an
  // override run. Raises with the message the dialog shows.
  void ValiderConnexion(const QString& login, const QString& motPasse);
  // Draws the challenge code the login dialog shows. Typed as the login
  // with its pass, it opens an override run once, within
  // MinutesValiditeDefi minutes; a code the program did not show opens
  // nothing. 0 when the scheme is not configured.
  int MontrerCodeDefi();
  static constexpr int MinutesValiditeDefi = 5;
  // The logins the dialog's list offers, in order.
  QStringList ListeLogins();

  TDroits GetDroitsDomaine(quint8 domaine) const;
  bool GetDroitFonction(quint8 fonction) const;
  bool AucunDroitDomaine(quint8 domaine) const;
  void ExigerDroitDomaine(quint8 domaine) const;
  bool AucunDroitSuppression() const;
  bool PeutGererLogins() const;
  int NouvelIdProfil();

  static TDroits DecoderDroits(int valeur);
  static int CoderDroits(const TDroits& droits);
  // The PROFIL column of a domain (0 to 10) and of a function (0 to 6).
  static QString ColonneDomaine(quint8 domaine);
  static QString ColonneFonction(quint8 fonction);

  bool LoginsActifs() const { return loginsActifs_; }
  bool ModeNonLoggeAutorise() const { return modeNonLoggeAutorise_; }
  int ProfilNonLogge() const { return profilNonLogge_; }
  bool AfficherListeLogins() const { return afficherListeLogins_; }
  bool GererAccesPortes() const { return gererAccesPortes_; }
  bool SessionDerogatoire() const { return sessionDerogatoire_; }
  // Once set, the run stays an override run to its end.
  void OuvrirSessionDerogatoire();
  const QString& LoginCourant() const { return loginCourant_; }
  // Changes whenever the profile or the login settings are read again (a
  // login, an override run): the data layer's guard keeps the rights it
  // read until it changes (app/session/droits_tables.h). Unique in the
  // process, whatever the module.
  quint64 SerieProfil() const { return serie_; }
  // True when the login settings could not be read: logins are then
  // enforced and the dialog says so.
  bool ParametresIllisibles() const { return parametresIllisibles_; }
  static QString MessageParametresIllisibles();

  // The current profile: the column PASS (always Null) and every column of
  // the user's PROFIL row.
  TZylClientDataSet CDSUser;

  static void SetLoginDialog(LoginDialog dialog);

private:
  bool profilCharge() const;
  TDroits droitsTout() const;
  void remplacerParEmpreinte(const QString& login, const QString& motPasse);

  TZylClientDataSet query_;
  bool loginsActifs_ = false;
  bool modeNonLoggeAutorise_ = false;
  int profilNonLogge_ = 0;
  bool afficherListeLogins_ = false;
  bool gererAccesPortes_ = false;
  bool sessionDerogatoire_ = false;
  bool parametresIllisibles_ = false;
  QString loginCourant_;
  int codeMontre_ = 0;
  DateTime codeMontreA_;
  quint64 serie_ = 0;
  void nouvelleSerie();
};

// The program's module (nullptr until start-up creates it).
extern TDMLogin* DMLogin;

// The schema version whose upgrade hashes the passwords still in clear
// (db/schema/119_mots_de_passe_haches.sql; the step below, which the
// program gives the upgrade as Schema::UpgradeOptions::steps).
constexpr int VersionMotsDePasseHaches = 119;
// Every USERS.PASS still in clear replaced by its hash, in one transaction;
// a NULL (the empty password) stays NULL, a hash stays as it is. Returns
// how many were hashed.
int HacherMotsDePasseEnClair(Attachment& base);
