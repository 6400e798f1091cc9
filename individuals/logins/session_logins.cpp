#include "individuals/logins/session_logins.h"
#include "app/session/droits_actions.h"
#include "app/session/login_vrk.h"
#include "foundation/common/constants.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/input_helpers.h"
#include "foundation/common/messages.h"
#include "foundation/common/text_files.h"
#include "foundation/common/text_routines.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/logger.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/workstation_paths.h"
#include "letters/send_mail.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/db/colonne_existe.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

const QString TSessionLogins::AdressePortail = QStringLiteral("https://web.varnoke.fr/");
const QString TSessionLogins::AncienneAdressePortail = QStringLiteral("http://www.varnoke.fr/vrkweb");
const QString TSessionLogins::NomFichierModele = QStringLiteral("mail_service_web.txt");
const QString TSessionLogins::ValeurSujet = QStringLiteral("mail_service_web_sujet");

namespace {

const QString Annule = QStringLiteral("Traitement annulé");
const QString Termine = QStringLiteral("Traitement terminé");

// Runs a statement with bound values (":NAME" parameters, in order).
void executer(const QString& sql, const QList<std::pair<QString, QVariant>>& valeurs) {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.SetText(sql);
  for (const auto& [nom, valeur] : valeurs) ds.Params().ParamByName(nom).SetValue(valeur);
  ds.Execute();
}

int compter(const QString& sql, const QList<std::pair<QString, QVariant>>& valeurs) {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.SetText(sql);
  for (const auto& [nom, valeur] : valeurs) ds.Params().ParamByName(nom).SetValue(valeur);
  ds.Open();
  return ds.IsEmpty() ? 0 : ds.Fields(0).AsInteger();
}

QString lettresChiffres(const QString& text) { return AlphaNumOuCar(SansEspaces(text), QChar(0)); }

}  // namespace

QString TSessionLogins::AncienJeton() { return QLatin1Char('[') + AncienneAdressePortail + QStringLiteral("/nometablissement]"); }

QString TSessionLogins::SujetParDefaut() {
  return QStringLiteral("Inscription au service WEB pour la restauration scolaire");
}

QStringList TSessionLogins::ModeleParDefaut() {
  const QString deux = QStringLiteral("  ");
  const QString vide = QStringLiteral("        ");
  return {QStringLiteral("Bonjour") + deux,
          QStringLiteral("Veuillez trouver ci après le login qui vous permettra de vous connecter au site WEB pour "
                         "la restauration scolaire.") + deux,
          QStringLiteral("Ce service vous permettra notamment d''effectuer le paiement en ligne de la restauration "
                         "scolaire") + deux,
          QStringLiteral("Vous pouvez changer votre login et votre mot de passe depuis le site, rubrique \"Mon "
                         "compte\"") + deux,
          QStringLiteral("Le site WEB est accessible à l''adresse : [adresse_site_web]"),
          QStringLiteral("Veuillez ajouter ce lien à vos favoris") + deux,
          vide,
          QStringLiteral("      Login        : [login]"),
          QStringLiteral("      Mot de passe : [passe]"),
          vide,
          QStringLiteral("Le service Intendance") + deux,
          QString(),
          QString()};
}

QString TSessionLogins::DossierReglages() {
  if (TVarnokeCSv2Ini* ini = GlobalIni(); ini && !ini->IniFilePath().isEmpty())
    return QFileInfo(ini->IniFilePath()).absolutePath();
  return QFileInfo(WorkstationPaths::FindIniFile(QString(), GetDossierProgramme(), WorkstationPaths::DefaultInstallFolder(),
                                               TVarnokeCSv2Ini::IniFileName))
      .absolutePath();
}

TSessionLogins::TSessionLogins() {
  BindToGlobalConnection(Liste);
  Liste.SetIdKeyOnly(true);
}

// ---------------------------------------------------------------- list

QString TSessionLogins::RequeteListe(const QString& condition, bool avecLoginSeul, bool avecInactif,
                                     bool avecDejaConnecte) {
  // INDIVIDU keeps its name: the selection's conditions name INDIVIDU.<column>.
  QString sql = QStringLiteral(
      "select INDIVIDU.id, INDIVIDU.nom, INDIVIDU.prenom, INDIVIDU.badge, INDIVIDU.session, INDIVIDU.MOT_PASSE, "
      "INDIVIDU.responsable, r.mail, d.designation division ");
  if (avecInactif) sql += QStringLiteral(",INDIVIDU.VRKWEB_INACTIF ");
  if (avecDejaConnecte) sql += QStringLiteral(",INDIVIDU.last_VRKWEB_connect ");
  sql += QStringLiteral(
      " from INDIVIDU left join RESPONSABLE r on r.id = INDIVIDU.responsable "
      "left join DIVISION d on d.id = INDIVIDU.division where 1 = 1 ");
  if (!condition.trimmed().isEmpty()) sql += QStringLiteral(" and ") + condition;
  if (avecLoginSeul) sql += QStringLiteral(" and INDIVIDU.session is not null ");
  sql += QStringLiteral(" order by INDIVIDU.nom, INDIVIDU.prenom ");
  return sql;
}

void TSessionLogins::ChargerListe(const QString& condition, bool avecLoginSeul) {
  condition_ = condition;
  avecLoginSeul_ = avecLoginSeul;
  const QString filtre = Liste.Filter();
  const bool filtre_actif = Liste.Filtered();
  const QString tri = Liste.IndexFieldNames();
  Liste.Close();
  Liste.SetText(RequeteListe(condition, avecLoginSeul, AvecInactif, AvecDejaConnecte));
  Liste.Open();
  if (!tri.isEmpty()) Liste.SetIndexFieldNames(tri);
  Liste.SetFilter(filtre);
  Liste.SetFiltered(filtre_actif && !filtre.isEmpty());
  Liste.FieldByName(QStringLiteral("MAIL")).OnChange = [this](Field& f) {
    if (majMailEnCours_) return;
    try {
      MajMailResponsable(Liste.FieldByName(QStringLiteral("RESPONSABLE")).AsInteger(), f.AsString());
    } catch (const std::exception& e) {
      AfficheMessageErreur(MessageException(e));
    }
  };
  Liste.First();
}

void TSessionLogins::Ouvrir() {
  ChargerModele();
  Attachment* base = GetGlobalConnection();
  if (!base) throw Error(QStringLiteral("Connexion à la base de données fermée"));
  AvecInactif = ColonneExiste(*base, QStringLiteral("INDIVIDU"), QStringLiteral("VRKWEB_INACTIF"));
  AvecDejaConnecte = ColonneExiste(*base, QStringLiteral("INDIVIDU"), QStringLiteral("LAST_VRKWEB_CONNECT"));
  ChargerListe(QString(), false);
  try {
    LireVRKWEB();
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Lecture de VRKWEB"), e);
  }
}

void TSessionLogins::LireVRKWEB() {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(QStringLiteral("select * from VRKWEB"));
  IdWeb = ds.IsEmpty() ? 0 : ds.FieldByName(QStringLiteral("IDWEB")).AsInteger();
  MailContact = ds.IsEmpty() ? QString() : ds.FieldByName(QStringLiteral("MAIL_CONTACT")).AsString();
  mailContactLu_ = MailContact;
  const Field* url = ds.FindField(QStringLiteral("URL"));
  const QString adresse = url && !ds.IsEmpty() ? url->AsString().trimmed() : QString();
  AdresseSite = adresse.isEmpty() ? AdressePortail + QStringLiteral("index.php?etab=") + QString::number(IdWeb) : adresse;
}

void TSessionLogins::PositionnerIndividu(int id) { Liste.Locate(QStringLiteral("ID"), id); }

int TSessionLogins::IndividuCourant() const {
  return Liste.Active() && !Liste.IsEmpty() ? Liste.FieldByName(QStringLiteral("ID")).AsInteger() : 0;
}

QString TSessionLogins::TexteFiltre(const Filtre& f) const {
  QStringList parties;
  if (!f.SansLogin) parties << QStringLiteral(" session is not null ");
  if (!f.AvecLogin) parties << QStringLiteral(" session is null ");
  if (f.DejaConnecteSeul && AvecDejaConnecte) parties << QStringLiteral(" last_VRKWEB_connect is not null ");
  if (!f.AfficherTempo) parties << QStringLiteral(" not division like 'TEMPO%'");
  if (AvecInactif) {
    if (f.Activite == Filtre::ActifsSeul) parties << QStringLiteral(" (VRKWEB_INACTIF = 0 or VRKWEB_INACTIF is null) ");
    if (f.Activite == Filtre::InactifsSeul) parties << QStringLiteral(" (VRKWEB_INACTIF = 1) ");
  }
  return parties.join(QStringLiteral(" and "));
}

void TSessionLogins::AppliquerFiltre(const Filtre& filtre) {
  const QString texte = TexteFiltre(filtre);
  Liste.SetFilter(texte);
  Liste.SetFiltered(!texte.isEmpty());
}

bool TSessionLogins::ChercherBadge(const QString& texte) {
  if (Liste.IndexFieldNames().compare(QStringLiteral("BADGE"), Qt::CaseInsensitive) != 0)
    Liste.SetIndexFieldNames(QStringLiteral("BADGE"));
  bool ok = false;
  const qint64 badge = texte.trimmed().toLongLong(&ok);
  return ok && Liste.Locate(QStringLiteral("BADGE"), badge);
}

bool TSessionLogins::ChercherNom(const QString& texte) {
  if (Liste.IndexFieldNames().compare(QStringLiteral("NOM"), Qt::CaseInsensitive) != 0)
    Liste.SetIndexFieldNames(QStringLiteral("NOM"));
  if (texte.isEmpty()) return false;
  return Liste.Locate(QStringLiteral("NOM"), texte, LocateOption::CaseInsensitive | LocateOption::PartialKey);
}

// ---------------------------------------------------------------- one individual

namespace {
// The logins are the individual's file: its change right, checked before
// any question, selection or write.
}  // namespace

void TSessionLogins::CreerLoginIndividu() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  const int id = IndividuCourant();
  if (id == 0) return;
  QString login, passe;
  TLoginVRK::GenererLoginIndividu(id, login, passe);
  Liste.Edit();
  Liste.FieldByName(QStringLiteral("SESSION")).SetAsString(login);
  Liste.FieldByName(QStringLiteral("MOT_PASSE")).SetAsString(passe);
  Liste.Post();
  appliquer();
}

void TSessionLogins::CreerMotPasseIndividu() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  if (IndividuCourant() == 0) return;
  Liste.Edit();
  Liste.FieldByName(QStringLiteral("MOT_PASSE")).SetAsString(TLoginVRK::CodeAleatoire(6));
  Liste.Post();
  appliquer();
}

void TSessionLogins::SupprimerLoginIndividu() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  if (IndividuCourant() == 0) return;
  Liste.Edit();
  Liste.FieldByName(QStringLiteral("SESSION")).Clear();
  Liste.FieldByName(QStringLiteral("MOT_PASSE")).Clear();
  Liste.Post();
  appliquer();
}

void TSessionLogins::EnvoyerIndividuSite() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  const int id = IndividuCourant();
  if (id == 0) return;
  const QList<std::pair<QString, QVariant>> valeurs{{QStringLiteral("ID"), id}};
  if (compter(QStringLiteral("select count(*) from VRKWEB_LOAD_INDIVIDU where individu = :ID"), valeurs) != 0)
    executer(QStringLiteral("update VRKWEB_LOAD_INDIVIDU set date_change = current_timestamp where individu = :ID"),
             valeurs);
  else
    executer(QStringLiteral("insert into VRKWEB_LOAD_INDIVIDU values (:ID, current_timestamp)"), valeurs);
  AfficheMessageTempo(QStringLiteral("La demande d'envoi a été faite"), 650);
}

// ---------------------------------------------------------------- a selection

bool TSessionLogins::SelectionnerIndividus(const QString& question, bool avecLoginSeul) {
  const std::optional<QString> condition = ChoisirSelection ? ChoisirSelection() : std::optional<QString>();
  if (!condition || !DemandeOuiNon(question, true)) {
    AfficheMessage(Annule);
    return false;
  }
  ChargerListe(*condition, avecLoginSeul);
  return true;
}

template <typename F> void TSessionLogins::surChaqueLigne(F&& f) {
  // Every row of the selection, whatever the filter shows.
  const bool filtre = Liste.Filtered();
  Liste.SetFiltered(false);
  try {
    Liste.First();
    while (!Liste.Eof()) {
      f();
      Liste.Next();
    }
  } catch (...) {
    Liste.SetFiltered(filtre);
    throw;
  }
  Liste.SetFiltered(filtre);
}

void TSessionLogins::LireInstantane() {
  Instantane.clear();
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(QStringLiteral("select individu.id, individu.session from individu "));
  for (ds.First(); !ds.Eof(); ds.Next())
    Instantane.insert(ds.Fields(0).AsInteger(), ds.Fields(1).AsString());
}

QString TSessionLogins::LoginPrenomNomDe(const QString& nom, const QString& prenom) {
  const QString texte = lettresChiffres(PremierPrenom(prenom)) + QLatin1Char('.') +
                        lettresChiffres(MajusculeSansAccent(nom));
  return SansEspaces(texte).toLower().left(TLoginVRK::LongueurLogin);
}

QString TSessionLogins::CreerLoginLigne() {
  const int id = Liste.FieldByName(QStringLiteral("ID")).AsInteger();
  const QString nom = Liste.FieldByName(QStringLiteral("NOM")).AsString();
  const QString prenom = Liste.FieldByName(QStringLiteral("PRENOM")).AsString();
  QString candidat = LoginPrenomNom ? LoginPrenomNomDe(nom, prenom)
                                    : TLoginVRK::GenererLogin(id, MajusculeSansAccent(nom), MajusculeSansAccent(prenom));
  auto pris = [&](const QString& login) {
    const QString cle = TLoginVRK::CleLogin(login);
    for (auto it = Instantane.constBegin(); it != Instantane.constEnd(); ++it)
      if (it.key() != id && TLoginVRK::CleLogin(it.value()) == cle) return true;
    return false;
  };
  // X, X1, X12, X123 ... each number added to the candidate before it,
  // the candidate cut from its end to stay within the column.
  for (int compteur = 1; pris(candidat); ++compteur)
    candidat = TLoginVRK::AvecSuffixe(candidat, QString::number(compteur));
  Liste.Edit();
  Liste.FieldByName(QStringLiteral("SESSION")).SetAsString(candidat);
  Liste.FieldByName(QStringLiteral("MOT_PASSE")).SetAsString(TLoginVRK::NouveauMotPasse());
  Liste.Post();
  appliquer();
  Instantane.insert(id, candidat);
  return candidat;
}

void TSessionLogins::CreerLogins(ModeCreation mode) {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  const QString question =
      QStringLiteral("Confirmer la création de ") +
      (mode == ModeCreation::MotPasse
           ? QStringLiteral(" mot de passe pour les individus sélectionnés qui ont un login et pas de mot de passe")
           : QStringLiteral("login / passe  pour les individus sélectionnés qui n'ont pas de login"));
  if (!SelectionnerIndividus(question, false)) return;
  LireInstantane();
  surChaqueLigne([&] {
    const bool avecLogin = !Liste.FieldByName(QStringLiteral("SESSION")).AsString().isEmpty();
    const bool avecPasse = !Liste.FieldByName(QStringLiteral("MOT_PASSE")).AsString().isEmpty();
    if (mode == ModeCreation::MotPasse) {
      if (avecLogin && !avecPasse) {
        Liste.Edit();
        Liste.FieldByName(QStringLiteral("MOT_PASSE")).SetAsString(TLoginVRK::NouveauMotPasse());
        Liste.Post();
        appliquer();
      }
    } else if (!avecLogin) {
      CreerLoginLigne();
    }
  });
  AfficheMessage(Termine);
}

void TSessionLogins::ActiverSelection(bool activer) {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  if (!AvecInactif) return;
  const QString question = activer ? QStringLiteral("Confirmer l'activation du login des individus sélectionnés")
                                   : QStringLiteral("Confirmer la désactivation du login des individus sélectionnés");
  if (!SelectionnerIndividus(question, false)) return;
  surChaqueLigne([&] {
    Liste.Edit();
    Liste.FieldByName(QStringLiteral("VRKWEB_INACTIF")).SetAsInteger(activer ? 0 : 1);
    Liste.Post();
  });
  appliquer();
  AfficheMessage(Termine);
  Rafraichir();
}

void TSessionLogins::ActiverInactifs() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  if (!AvecInactif) return;
  if (!DemandeOuiNon(QStringLiteral("Confirmer l'activation du login des individus désactivés"), true)) return;
  executer(QStringLiteral("update INDIVIDU set VRKWEB_INACTIF = 0 "), {});
  Rafraichir();
}

void TSessionLogins::SupprimerTousLogins() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  TLoginVRK::SupprimerTousLogins();
  ChargerListe(condition_, avecLoginSeul_);
}

// ---------------------------------------------------------------- mails

QString TSessionLogins::CheminModele() const {
  return QDir(Dossier.isEmpty() ? DossierReglages() : Dossier).filePath(NomFichierModele);
}

void TSessionLogins::ChargerModele() {
  ModeleMail = ModeleParDefaut();
  const QString chemin = CheminModele();
  if (QFileInfo::exists(chemin)) {
    try {
      QString texte = LireFichierTexte(chemin).texte;
      texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      if (texte.endsWith(QLatin1Char('\n'))) texte.chop(1);
      ModeleMail = texte.split(QLatin1Char('\n'));
    } catch (const std::exception& e) {
      LogError(QStringLiteral("Lecture de ") + chemin, e);
    }
  }
  SujetMail = LireRegistreProgramme(true, ValeurSujet, SujetParDefaut());
}

void TSessionLogins::EnregistrerModele(const QStringList& lignes, const QString& sujet) {
  EcrireLignesFichier(CheminModele(), lignes);
  EcrireRegistreProgramme(true, ValeurSujet, sujet);
  ModeleMail = lignes;
  SujetMail = sujet;
}

QStringList TSessionLogins::CorpsMail(const QString& login, const QString& passe) const {
  QStringList lignes;
  const int drapeaux = TString::ReplaceAll | TString::IgnoreCase;
  for (QString ligne : ModeleMail) {
    ligne = TString::Remplace(ligne, QStringLiteral("[login]"), login, drapeaux);
    ligne = TString::Remplace(ligne, QStringLiteral("[passe]"), passe, drapeaux);
    ligne = TString::Remplace(ligne, QStringLiteral("[adresse_site_web]"), AdresseSite, drapeaux);
    ligne = TString::Remplace(ligne, AncienJeton(), AdresseSite, drapeaux);
    lignes << ligne;
  }
  return lignes;
}

void TSessionLogins::verifierMailEtablissement() const {
  if (MailContact.trimmed().isEmpty())
    throw TSaisieException(QStringLiteral("EditMailEtab"), QStringLiteral("Vous devez renseigner un mail pour l'établissement"));
}

void TSessionLogins::envoyer(const QString& adresse, const QString& login, const QString& passe) {
  // The message replaces the defaults of the settings: no other recipient
  // nor file goes with it.
  TSendMail mail;
  mail.AdressTo = QStringList{adresse};
  mail.Msg = CorpsMail(login, passe);
  mail.From = MailContact;
  mail.Subject = SujetMail;
  mail.Files.clear();
  mail.Envoyer();
}

void TSessionLogins::MajMailResponsable(int responsable, const QString& mail) {
  executer(QStringLiteral("update RESPONSABLE set MAIL = :MAIL where ID = :ID"),
           {{QStringLiteral("MAIL"), mail.isEmpty() ? QVariant() : QVariant(mail)}, {QStringLiteral("ID"), responsable}});
}

void TSessionLogins::EnvoyerMailLogin() {
  if (IndividuCourant() == 0) return;
  if (IdWeb == 0) throw Error(QStringLiteral("Vous devez enregistrer votre établissement auprès du service WEB"));
  const QString login = Liste.FieldByName(QStringLiteral("SESSION")).AsString();
  const QString passe = Liste.FieldByName(QStringLiteral("MOT_PASSE")).AsString();
  if (login.isEmpty() || passe.isEmpty())
    throw Error(QStringLiteral("Le login et le mot de passe du responsable doivent être renseignés"));
  verifierMailEtablissement();
  QString adresse = Liste.FieldByName(QStringLiteral("MAIL")).AsString().trimmed();
  if (adresse.isEmpty()) {
    // Typed here, the address is stored on the guardian.
    const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
    if (!DemandeOuiNon(QStringLiteral("Le mail du responsable est vide. Voulez vous le renseigner ?"), true)) return;
    adresse = SaisirValeur ? SaisirValeur(QStringLiteral("Envoyer un mail à"), QStringLiteral("Renseigner un autre mail"))
                           : QString();
    adresse = adresse.trimmed();
    // Nothing typed: no address to send to.
    if (adresse.isEmpty()) return;
    majMailEnCours_ = true;
    try {
      Liste.Edit();
      Liste.FieldByName(QStringLiteral("MAIL")).SetAsString(adresse);
      Liste.Post();
    } catch (...) {
      majMailEnCours_ = false;
      throw;
    }
    majMailEnCours_ = false;
    try {
      MajMailResponsable(Liste.FieldByName(QStringLiteral("RESPONSABLE")).AsInteger(), adresse);
    } catch (const std::exception& e) {
      LogError(QStringLiteral("Mise à jour du mail du responsable"), e);
      throw Error(QStringLiteral("Erreur de mise à jour du mail du responsable"));
    }
  }
  envoyer(adresse, login, passe);
  AfficheMessage(QStringLiteral("Le mail a été envoyé"));
}

QStringList TSessionLogins::EnvoyerMailTous() {
  QStringList journal;
  if (!DemandeOuiNon(QStringLiteral("Confirmez vous l'envoi de mail pour tous les individus qui ont : un mail, un "
                                    "login et un mot de passe ?"),
                     true))
    return journal;
  verifierMailEtablissement();
  if (!SelectionnerIndividus(QStringLiteral("Confirmer l'envoi d'un mail au responsable dont le mail est renseigné"),
                             false))
    return journal;
  const QString filtre = Liste.Filter();
  const bool filtre_actif = Liste.Filtered();
  Liste.SetFilter(QStringLiteral(" mail is not null and session is not null and MOT_PASSE is not null  and mail <> '' "
                                 "and session <> '' and MOT_PASSE <> '' "));
  Liste.SetFiltered(true);
  for (Liste.First(); !Liste.Eof(); Liste.Next()) {
    const QString nom = Liste.FieldByName(QStringLiteral("NOM")).AsString();
    const QString prenom = Liste.FieldByName(QStringLiteral("PRENOM")).AsString();
    const QString adresse = Liste.FieldByName(QStringLiteral("MAIL")).AsString();
    const QString qui = nom + QLatin1Char(' ') + prenom + QStringLiteral(" - mail : ") + adresse;
    try {
      envoyer(adresse, Liste.FieldByName(QStringLiteral("SESSION")).AsString(),
              Liste.FieldByName(QStringLiteral("MOT_PASSE")).AsString());
      journal << QStringLiteral("Mail envoyé à : ") + qui;
    } catch (const std::exception& e) {
      journal << QStringLiteral("ECHEC encoi mail à : ") + qui + QStringLiteral(" : ") + MessageException(e);
    }
  }
  Liste.SetFilter(filtre);
  Liste.SetFiltered(filtre_actif && !filtre.isEmpty());
  return journal;
}

// ---------------------------------------------------------------- saving

QString TSessionLogins::MessageRefus(const QString& erreurBase) {
  if (erreurBase.contains(QStringLiteral("unique"), Qt::CaseInsensitive)) return QStringLiteral("Ce login existe déjà");
  return erreurBase;
}

bool TSessionLogins::refuserLoginsPris() {
  Field& session = Liste.FieldByName(QStringLiteral("SESSION"));
  const int courant = IndividuCourant();
  const bool filtre = Liste.Filtered();
  Liste.SetFiltered(false);
  // The logins changed, in the list's order: (id, key).
  QList<std::pair<int, QString>> changes;
  QHash<int, QString> cleDe;
  for (Liste.First(); !Liste.Eof(); Liste.Next()) {
    if (Liste.GetUpdateStatus() != UpdateStatus::Modified && Liste.GetUpdateStatus() != UpdateStatus::Inserted) continue;
    const int id = Liste.FieldByName(QStringLiteral("ID")).AsInteger();
    const QString cle = TLoginVRK::CleLogin(session.AsString());
    cleDe.insert(id, cle);
    if (session.AsString() != session.OldValue().toString()) changes.append({id, cle});
  }
  QSet<QString> gardees;
  QList<int> refusees;
  for (const auto& [id, cle] : changes) {
    if (cle.isEmpty()) continue;
    bool pris = gardees.contains(cle);
    // Its holders in the database, unless their own row changes it here.
    TZylClientDataSet tenants;
    BindToGlobalConnection(tenants);
    tenants.SetText(QStringLiteral("select ID from INDIVIDU where ") + TLoginVRK::CleLoginSql + QStringLiteral(" = :CLE"));
    tenants.Params().ParamByName(QStringLiteral("CLE")).SetAsString(cle);
    tenants.Open();
    for (tenants.First(); !pris && !tenants.Eof(); tenants.Next()) {
      const int autre = tenants.Fields(0).AsInteger();
      pris = autre != id && (!cleDe.contains(autre) || cleDe.value(autre) == cle);
    }
    if (pris) refusees << id;
    else gardees.insert(cle);
  }
  for (int id : refusees)
    if (Liste.Locate(QStringLiteral("ID"), id)) Liste.RevertRecord();
  Liste.SetFiltered(filtre);
  if (courant != 0) PositionnerIndividu(courant);
  return !refusees.isEmpty();
}

void TSessionLogins::appliquer() {
  if (Liste.ChangeCount() == 0) return;
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  // A login another individual holds in another case is refused here as
  // the database refuses an identical one (and, where it holds the index
  // of script 111, refuses this one too when two workstations save at once).
  const bool refus = refuserLoginsPris();
  // A refused change goes back to what the database holds.
  Liste.SetReconcileErrorMode(4);
  const int erreurs = Liste.ChangeCount() > 0 ? Liste.ApplyUpdates(-1) : 0;
  if (erreurs > 0) throw Error(MessageRefus(Liste.LastReconcileError()));
  if (refus) throw Error(MessageRefus(QStringLiteral("unique")));
}

void TSessionLogins::Valider() {
  try {
    if (Liste.IsEditing()) Liste.Post();
  } catch (const Error& e) {
    throw Error(QStringLiteral("erreur : ") + e.message());
  }
  appliquer();
}

void TSessionLogins::Rafraichir() {
  Valider();
  const int id = IndividuCourant();
  ChargerListe(condition_, avecLoginSeul_);
  if (id != 0) PositionnerIndividu(id);
}

void TSessionLogins::Fermer() {
  QStringList erreurs;
  try {
    if (MailContact.trimmed() != mailContactLu_.trimmed()) {
      const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
      executer(QStringLiteral("update VRKWEB set MAIL_CONTACT = :MAIL"),
               {{QStringLiteral("MAIL"), MailContact.isEmpty() ? QVariant() : QVariant(MailContact)}});
      mailContactLu_ = MailContact;
    }
  } catch (const std::exception& e) {
    erreurs << MessageException(e);
  }
  try {
    Valider();
  } catch (const std::exception& e) {
    erreurs << MessageException(e);
  }
  if (!erreurs.isEmpty()) throw Error(erreurs.join(QLatin1Char('\n')));
}
