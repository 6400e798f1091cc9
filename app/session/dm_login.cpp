/*
 * Decides who may use the program and what they may do in it. The settings are read once when the
 * module is made; a successful login then loads one profile row into CDSUser, and questions about
 * rights are answered from that row, its numbers being decoded digit by digit into TDroits. Checks
 * elsewhere go through free functions that consult the global DMLogin and grant everything while
 * it is null. The opening of a session takes a new series number, so a change of identity can be
 * noticed.
 */
#include "app/session/dm_login.h"
#include "app/session/droits_actions.h"
#include "app/session/droits_tables.h"
#include "app/session/password_hash.h"
#include "app/session/zyl_password.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/db/garde_ecriture.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <array>
#include <atomic>

// The constructor does not set it; whoever makes the module does. The destructor clears it only
// when it still points to that object, so a newer module is left in place.
TDMLogin* DMLogin = nullptr;

namespace {

// Made on first use, so a dialog can be registered at any moment, even while other static objects
// are being built.
TDMLogin::LoginDialog& loginDialog() {
  static TDMLogin::LoginDialog dialog;
  return dialog;
}

// The position is the domain number, from 0 for TOUT to 10 for BADGES. Reordering would move
// rights from one domain to another, and adding an entry also means changing the limit in
// GetDroitsDomaine.
constexpr std::array<const char*, 11> DomainColumns = {
    "TOUT", "ENCAISSEMENT", "RO", "FICHE_INDIV", "DIVISION", "REGIME",
    "BOURSES", "BADGES_JETABLES", "GROUPE", "ACCESPORTES", "BADGES"};
// Here too the position is the function number; 6 is the manual passages, which GetDroitFonction
// treats apart.
constexpr std::array<const char*, 7> FunctionColumns = {
    "SAUVEGARDE", "RESTAURATION", "CLOTURE", "OUTILS", "PARAM_GENERAUX", "IMPORT", "PASSAGESMANUELS"};

// Filled by position, so it depends on the order in which TDroits declares its fields.
TDroits tousLesDroits() { return TDroits{true, true, true, true, true, false}; }

// Tout and Aucun are worked out from the four rights and must be computed again after any of them
// changes. View alone gives neither.
TDroits completer(TDroits d) {
  d.Tout = d.Visualiser && d.Ajouter && d.Supprimer && d.Modifier;
  d.Aucun = !d.Visualiser && !d.Ajouter && !d.Supprimer && !d.Modifier;
  return d;
}

// Starts with a space because it is glued to the end of a select list. The inner join leaves out
// users without a profile, so they are answered as an unknown login.
const char* const UsersOfLogin =
    " from USERS u join PROFIL p on u.PROFIL = p.ID where u.LOGIN = :LOGIN";

}  // namespace

TDMLogin::TDMLogin(QObject* owner) : QObject(owner) {
  // The data layer's guard answers from the module of the program, on the
  // thread that made it (the interface's).
  InstallerGardeEcriture(&GardeDroitsSession::Instance());
  DataModuleCreate();
}

// The counter is shared by all modules of the program and only goes up, so a number kept from an
// earlier session or module does not come back.
void TDMLogin::nouvelleSerie() {
  static std::atomic<quint64> suivante{0};
  serie_ = ++suivante;
}

TDMLogin::~TDMLogin() {
  if (DMLogin == this) DMLogin = nullptr;
}

void TDMLogin::SetLoginDialog(LoginDialog dialog) { loginDialog() = std::move(dialog); }

QString TDMLogin::MessageParametresIllisibles() {
  return QStringLiteral("Paramètres de connexion illisibles : identification obligatoire");
}

// Each setting is read in its own try, so one that cannot be read falls back alone and the others
// are still used.
void TDMLogin::DataModuleCreate() {
  nouvelleSerie();
  try {
    BindToGlobalConnection(query_);
    BindToGlobalConnection(CDSUser);
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Connexion du module des logins"), e);
  }
  // An error here is not a "no": it may hide settings that enforce logins,
  // so the program then asks for an identification rather than open
  // everything (an answer of 0, Null or no row still turns logins off).
  try {
    loginsActifs_ = query_.GetSQLInteger(QStringLiteral("select USE_LOGIN from PARAMETRES_GENERAUX")) == 1;
    // With no user holding a profile nobody could log in, so the setting is then ignored and
    // logins stay off.
    if (loginsActifs_)
      loginsActifs_ = query_.GetSQLInteger(QStringLiteral("select count(*) as n from USERS where profil is not null")) > 0;
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Lecture des paramètres de connexion"), e);
    loginsActifs_ = true;
    parametresIllisibles_ = true;
  }
  // The profile is of no use once the unlogged mode is off because of an error, so its query is
  // skipped.
  bool lireProfil = true;
  try {
    modeNonLoggeAutorise_ =
        query_.GetSQLInteger(QStringLiteral("select LOGIN_UNLOGGED_ALLOWED from PARAMETRES_GENERAUX")) == 1;
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Lecture du mode non loggé"), e);
    modeNonLoggeAutorise_ = false;
    lireProfil = false;
  }
  if (lireProfil) {
    try {
      // The join returns the number only if that profile still exists; a deleted one reads as 0,
      // which VerifierLogin does not accept.
      profilNonLogge_ = query_.GetSQLInteger(QStringLiteral(
          "select LOGIN_UNLOGGED_PROFIL from PARAMETRES_GENERAUX pa join PROFIL pr on pr.id = pa.LOGIN_UNLOGGED_PROFIL "));
    } catch (const std::exception& e) {
      LogError(QStringLiteral("Lecture du profil non loggé"), e);
      profilNonLogge_ = 0;
      modeNonLoggeAutorise_ = false;
    }
  }
  try {
    afficherListeLogins_ = query_.GetSQLInteger(QStringLiteral("select LOGIN_DISPLAY_COMBO from PARAMETRES_GENERAUX")) == 1;
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Lecture de l'affichage des logins"), e);
    afficherListeLogins_ = false;
  }
  try {
    gererAccesPortes_ = query_.GetSQLInteger(QStringLiteral("select LOGIN_ACCESPORTES from PARAMETRES_GENERAUX")) == 1;
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Lecture de la gestion des accès portes"), e);
    gererAccesPortes_ = false;
  }
}

// With logins off nothing is asked. With logins on, a missing dialog is an error and not a yes, so
// the identification cannot be skipped because no window was registered.
bool TDMLogin::Identifier() {
  if (!loginsActifs_) return true;
  if (!loginDialog()) throw Error(QStringLiteral("Aucune fenêtre d'identification n'est disponible"));
  return loginDialog()(*this);
}

void TDMLogin::VerifierLogin(const QString& login, const QString& motPasse) {
  // The unlogged profile is used only for an empty login, with the mode allowed and a profile
  // number above 0. If one of these is missing, an empty login is looked up in USERS like any
  // other.
  if (!login.isEmpty() || !modeNonLoggeAutorise_ || profilNonLogge_ <= 0) {
    query_.Close();
    query_.SetText(QStringLiteral("select u.PASS as PASS") + UsersOfLogin);
    query_.Params().ParamByName(QStringLiteral("LOGIN")).SetAsString(login);
    query_.Open();
    if (query_.IsEmpty()) {
      query_.Close();
      throw Error(QStringLiteral("Login incorrect"));
    }
    const QString stocke = query_.FieldByName(QStringLiteral("PASS")).AsString();  // Null reads as empty
    query_.Close();
    // The column may hold a hash or an older clear text. The form found decides how the password
    // is compared, and a clear text is replaced only once it has been accepted.
    const bool empreinte = PasswordHash::IsHash(stocke);
    const bool accepte = empreinte ? PasswordHash::Verify(stocke, motPasse) : stocke == motPasse;
    if (!accepte) throw Error(QStringLiteral("Mot de passe incorrect"));
    if (!empreinte) remplacerParEmpreinte(login, motPasse);
    // The profile row only: the stored password never stays in memory.
    CDSUser.Close();
    // The cast gives the null a type, so the dataset keeps a PASS column of the usual name without
    // its content.
    CDSUser.SetText(QStringLiteral("select cast(null as varchar(128)) as PASS, p.*") + UsersOfLogin);
    CDSUser.Params().ParamByName(QStringLiteral("LOGIN")).SetAsString(login);
    CDSUser.Open();
  } else {
    CDSUser.Close();
    CDSUser.SetText(QStringLiteral("select cast(null as varchar(128)) as PASS, p.* from PROFIL p where p.ID = :ID"));
    CDSUser.Params().ParamByName(QStringLiteral("ID")).SetAsInteger(profilNonLogge_);
    CDSUser.Open();
    // The profile was checked when the module was made and may have been deleted since.
    if (CDSUser.IsEmpty()) {
      CDSUser.Close();
      throw Error(QStringLiteral("Login incorrect"));
    }
  }
  // Reached only when nothing above has thrown, so a refused attempt changes neither the current
  // login nor the series.
  loginCourant_ = login;
  nouvelleSerie();
}

// Three ways are tried in order: a password valid for the present date and time, the answer to the
// code on display, then the ordinary login. The first two return without loading a profile.
void TDMLogin::ValiderConnexion(const QString& login, const QString& motPasse) {
  if (TZylPassworddateTime::Verifier(motPasse)) {
    OuvrirSessionDerogatoire();
    return;
  }
  // Only the code shown in this dialog, while it is fresh, and only once: a
  // code never shown could be one whose pass is known without the support.
  bool numerique = false;
  const int code = login.toInt(&numerique);
  const DateTime maintenant = DateTime::now();
  // Zero means that no code is on display. The lower bound also refuses a code when the clock has
  // been set back to before it was shown.
  const bool codeFrais = numerique && codeMontre_ != 0 && code == codeMontre_ && maintenant >= codeMontreA_ &&
                         maintenant <= codeMontreA_.addSecs(60 * MinutesValiditeDefi);
  if (codeFrais && TZylPassword::Verifier(motPasse, code)) {
    codeMontre_ = 0;
    OuvrirSessionDerogatoire();
    return;
  }
  VerifierLogin(login, motPasse);
}

// A new code replaces the previous one and restarts its delay, so only the last one shown can be
// answered.
int TDMLogin::MontrerCodeDefi() {
  codeMontreA_ = DateTime::now();
  codeMontre_ = TZylPassword::CodeDefi(codeMontreA_);
  return codeMontre_;
}

// Works through the shared query_, so any result still open in it is lost.
QStringList TDMLogin::ListeLogins() {
  QStringList logins;
  query_.Close();
  query_.SetText(QStringLiteral("select LOGIN as ID, LOGIN as DESIGNATION from USERS order by LOGIN"));
  query_.Open();
  for (query_.First(); !query_.Eof(); query_.Next()) logins << query_.FieldByName(QStringLiteral("ID")).AsString();
  query_.Close();
  return logins;
}

// A clear-text password is replaced by its hash at its first successful
// use. The login goes on when the column is too narrow for a hash (a
// database not yet upgraded): the error is logged and the next login tries
// again.
void TDMLogin::remplacerParEmpreinte(const QString& login, const QString& motPasse) {
  try {
    const QString hash = PasswordHash::Hash(motPasse);
    // A dataset of its own, so that query_ and CDSUser are not disturbed in the middle of a login.
    TZylClientDataSet update;
    BindToGlobalConnection(update);
    // Whoever logs in: no profile is loaded yet.
    const EcritureHorsEnregistrement connexion(MotifHorsEnregistrement::MotDePasseConnexion);
    update.InWriteTransaction([&] {
      update.SetText(QStringLiteral("update USERS set PASS = :PASS where LOGIN = :LOGIN"));
      update.Params().ParamByName(QStringLiteral("PASS")).SetAsString(hash);
      update.Params().ParamByName(QStringLiteral("LOGIN")).SetAsString(login);
      update.Execute();
    });
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Remplacement du mot de passe en clair de ") + login, e);
  }
}

// Reads the whole list first and lets the statement end before updating the same table. Everything
// is in one transaction, so an error on one user leaves before the commit. Rows already hashed or
// null are passed over, and the result is the number of passwords replaced.
int HacherMotsDePasseEnClair(Attachment& base) {
  Transaction tr(base);
  QList<std::pair<QString, QString>> enClair;
  {
    Statement st(tr, QStringLiteral("select LOGIN, PASS from USERS where PASS is not null"));
    st.open();
    while (st.next())
      if (!PasswordHash::IsHash(st.value(1).toString())) enClair.append({st.value(0).toString(), st.value(1).toString()});
  }
  for (const auto& [login, passe] : enClair)
    executeSql(tr, QStringLiteral("update USERS set PASS = ? where LOGIN = ?"), {PasswordHash::Hash(passe), login});
  tr.commit();
  return int(enClair.size());
}

// Leaves CDSUser as it is and empties the current login: such a session belongs to no user.
void TDMLogin::OuvrirSessionDerogatoire() {
  sessionDerogatoire_ = true;
  loginCourant_.clear();
  nouvelleSerie();
}

bool TDMLogin::profilCharge() const { return CDSUser.Active() && !CDSUser.IsEmpty(); }

TDroits TDMLogin::droitsTout() const {
  const Field* tout = CDSUser.FindField(QStringLiteral("TOUT"));
  // A profile without the column counts as 0, which grants nothing.
  return DecoderDroits(tout ? tout->AsInteger() : 0);
}

// A right is held when either the domain's column or TOUT grants it. With TOUT at 1 and the column
// at 110, view comes from the first and add and modify from the second; delete is refused. A
// missing column leaves TOUT alone to decide. Numbers above 10 are not restricted.
TDroits TDMLogin::GetDroitsDomaine(quint8 domaine) const {
  if (!LoginActif() || domaine > 10) return tousLesDroits();
  // Logins enforced and nobody identified: nothing is granted.
  if (!profilCharge()) return TDroits{};
  const TDroits t = droitsTout();
  const Field* colonne = CDSUser.FindField(ColonneDomaine(domaine));
  if (!colonne) return t;
  const TDroits v = DecoderDroits(colonne->AsInteger());
  TDroits d;
  d.Visualiser = v.Visualiser || t.Visualiser;
  d.Ajouter = v.Ajouter || t.Ajouter;
  d.Supprimer = v.Supprimer || t.Supprimer;
  d.Modifier = v.Modifier || t.Modifier;
  // Done last because the two sources may complete each other: TOUT at 11 with a column at 1100
  // makes all four rights, so Tout becomes true.
  return completer(d);
}

bool TDMLogin::GetDroitFonction(quint8 fonction) const {
  if (!LoginActif() || fonction > 6) return true;
  if (!profilCharge()) return false;
  // "Tout" grants the functions only with its four rights, as the profiles'
  // window shows it: it then hides their boxes, and shows them (to be ticked
  // one by one) for any other "Tout". A "Tout" of view alone granting the
  // restore or the closings would be a right the window says is withdrawn.
  if (droitsTout().Tout) return true;
  const Field* colonne = CDSUser.FindField(ColonneFonction(fonction));
  if (!colonne) return fonction == 6;  // older profiles had no manual passages right: everyone had it
  // A plain yes or no, where any positive number grants, unlike the digits of a domain.
  return colonne->AsInteger() > 0;
}

bool TDMLogin::AucunDroitDomaine(quint8 domaine) const { return LoginActif() && GetDroitsDomaine(domaine).Aucun; }

void TDMLogin::ExigerDroitDomaine(quint8 domaine) const {
  if (AucunDroitDomaine(domaine)) throw Error(QStringLiteral("Vous n'avez pas accés à cette fonction"));
}

// Looks at domains 0 to 7 only; GROUPE, ACCESPORTES and BADGES are left out. One domain with the
// delete right is enough for a no, and that is also the answer when logins are off.
bool TDMLogin::AucunDroitSuppression() const {
  for (quint8 d = 0; d <= 7; ++d)
    if (GetDroitsDomaine(d).Supprimer) return false;
  return true;
}

// Does not look at whether logins are on: without a loaded profile the answer is no. Only the
// exact value 1 grants.
bool TDMLogin::PeutGererLogins() const {
  if (!CDSUser.Active()) return false;
  const Field* maj = CDSUser.FindField(QStringLiteral("MAJ_LOGIN"));
  return maj && !CDSUser.IsEmpty() && maj->AsInteger() == 1;
}

// The generator moves on at each call and is not brought back by a rollback, so unused numbers
// leave gaps.
int TDMLogin::NouvelIdProfil() { return query_.GetSQLInteger(QStringLiteral("select gen_id(profil,1) from rdb$database")); }

// Each right is one decimal digit: units for view, tens for add, hundreds for modify, thousands
// for delete. 1011 gives view, add and delete but not modify. Only a digit of 1 grants.
TDroits TDMLogin::DecoderDroits(int valeur) {
  auto chiffre = [valeur](int poids) { return (valeur / poids) % 10 == 1; };
  TDroits d;
  d.Visualiser = chiffre(1);
  d.Ajouter = chiffre(10);
  d.Modifier = chiffre(100);
  d.Supprimer = chiffre(1000);
  return completer(d);
}

// The reverse of DecoderDroits: view, add and delete give 1 + 10 + 1000 = 1011. Tout and Aucun are
// not stored, since decoding works them out again.
int TDMLogin::CoderDroits(const TDroits& droits) {
  return (droits.Visualiser ? 1 : 0) + (droits.Ajouter ? 10 : 0) + (droits.Modifier ? 100 : 0) +
         (droits.Supprimer ? 1000 : 0);
}

QString TDMLogin::ColonneDomaine(quint8 domaine) {
  // An unknown number gives an empty name instead of reading past the table.
  return domaine < DomainColumns.size() ? QString::fromLatin1(DomainColumns[domaine]) : QString();
}

QString TDMLogin::ColonneFonction(quint8 fonction) {
  return fonction < FunctionColumns.size() ? QString::fromLatin1(FunctionColumns[fonction]) : QString();
}

bool DroitAccorde(quint8 domaine, ActionDroit action) {
  if (!DMLogin || !DMLogin->LoginActif()) return true;
  const TDroits d = DMLogin->GetDroitsDomaine(domaine);
  switch (action) {
    case ActionDroit::Ajouter: return d.Ajouter;
    case ActionDroit::Modifier: return d.Modifier;
    case ActionDroit::Supprimer: return d.Supprimer;
  }
  // Reached only by a value outside the enumeration, which is refused.
  return false;
}

QString MessageDroitRefuse(ActionDroit action) {
  switch (action) {
    case ActionDroit::Ajouter: return QStringLiteral("Votre profil ne permet pas d'ajouter");
    case ActionDroit::Modifier: return QStringLiteral("Votre profil ne permet pas de modifier");
    case ActionDroit::Supprimer: return QStringLiteral("Votre profil ne permet pas de supprimer");
  }
  return QString();
}

void ExigerDroit(quint8 domaine, ActionDroit action) {
  if (!DroitAccorde(domaine, action)) throw Error(MessageDroitRefuse(action));
}

GenreAction ActionEnCours::Genre(ActionDroit action) {
  switch (action) {
    case ActionDroit::Ajouter: return GenreAction::Ajout;
    case ActionDroit::Modifier: return GenreAction::Modification;
    case ActionDroit::Supprimer: return GenreAction::Suppression;
  }
  return GenreAction::Modification;
}

ActionEnCours::ActionEnCours(quint8 domaine, ActionDroit action)
    : portee_((ExigerDroit(domaine, action), domaine), Genre(action)) {}

bool FonctionAccordee(quint8 fonction) { return !DMLogin || DMLogin->GetDroitFonction(fonction); }

QString MessageFonctionRefusee(quint8 fonction) {
  return fonction == FonctionPassagesManuels
             ? QStringLiteral("Vous n'avez pas l'autorisation d'accéder aux passages manuels")
             : QStringLiteral("Vous n'avez pas accés à cette fonction");
}

void ExigerDroitFonction(quint8 fonction) {
  if (!FonctionAccordee(fonction)) throw Error(MessageFonctionRefusee(fonction));
}

// The window carries its domain number as a dynamic property. Without the property, with one that
// is not a number, or with a negative one, the window is not subject to rights and nothing is
// checked.
void ExigerDroitFenetre(const QObject& fenetre, ActionDroit action) {
  bool ok = false;
  const int domaine = fenetre.property("domaineDroits").toInt(&ok);
  if (ok && domaine >= 0) ExigerDroit(quint8(domaine), action);
}
