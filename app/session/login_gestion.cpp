#include "app/session/login_gestion.h"
#include "app/session/dm_login.h"
#include "app/session/password_hash.h"
#include "db/schema/references.h"
#include "foundation/data/dataset_attachment.h"
#include "platform/db/colonne_existe.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/data/field.h"

namespace {

// A flag set for the length of a scope.
class Drapeau {
public:
  explicit Drapeau(bool& b) : b_(b), avant_(b) { b_ = true; }
  ~Drapeau() { b_ = avant_; }

private:
  bool& b_;
  bool avant_;
};

}  // namespace

const QList<TLoginGestion::Domaine>& TLoginGestion::Domaines() {
  static const QList<Domaine> d{
      {QStringLiteral("TOUT"), QStringLiteral("Tout"), false},
      {QStringLiteral("ENCAISSEMENT"), QStringLiteral("Encaissements"), false},
      {QStringLiteral("FICHE_INDIV"), QStringLiteral("Fiches individuelles"), false},
      {QStringLiteral("RO"), QStringLiteral("Remises d'ordres"), false},
      {QStringLiteral("BOURSES"), QStringLiteral("Bourses"), false},
      {QStringLiteral("DIVISION"), QStringLiteral("Divisions"), false},
      {QStringLiteral("REGIME"), QStringLiteral("Régimes"), false},
      {QStringLiteral("BADGES_JETABLES"), QStringLiteral("Badges jetables"), false},
      {QStringLiteral("GROUPE"), QStringLiteral("Groupes"), true},
      {QStringLiteral("ACCESPORTES"), QStringLiteral("Accès portes"), true},
      {QStringLiteral("BADGES"), QStringLiteral("Badges"), true},
  };
  return d;
}

const QList<TLoginGestion::Domaine>& TLoginGestion::Fonctions() {
  static const QList<Domaine> f{
      {QStringLiteral("SAUVEGARDE"), QStringLiteral("sauvegarde"), false},
      {QStringLiteral("RESTAURATION"), QStringLiteral("Restauration"), false},
      {QStringLiteral("CLOTURE"), QStringLiteral("Clôtures"), false},
      {QStringLiteral("OUTILS"), QStringLiteral("Menu Utilitaires"), false},
      {QStringLiteral("PARAM_GENERAUX"), QStringLiteral("Paramètres généraux / établissements / prestations ..."), false},
      {QStringLiteral("IMPORT"), QStringLiteral("Importations passages / individus"), false},
      {QStringLiteral("PASSAGESMANUELS"), QStringLiteral("PassagesManuels"), true},
  };
  return f;
}

QString TLoginGestion::RequeteImpression() {
  // The password column stays out of every list.
  return QStringLiteral("select u.LOGIN, p.DESIGNATION from users u join PROFIL p on p.ID = u.PROFIL order by u.LOGIN ");
}

QString TLoginGestion::UtilisationProfil(int id, const QString& designation) {
  TZylClientDataSet requete;
  BindToGlobalConnection(requete);
  // The schema's list of the columns that name a profile.
  for (const Schema::Reference& r : Schema::References) {
    if (QLatin1String(r.Cible) != QLatin1String("PROFIL")) continue;
    const QString table = QString::fromLatin1(r.Table);
    const QString colonne = QString::fromLatin1(r.Colonne);
    if (!ColonneExiste(BoundAttachment(requete), table, colonne)) continue;
    requete.Close();
    requete.SetText(QStringLiteral("select count(*) from %1 where %2 = :ID").arg(table, colonne));
    requete.Params().ParamByName(QStringLiteral("ID")).SetAsInteger(id);
    requete.Open();
    const int n = requete.IsEmpty() ? 0 : requete.Fields(0).AsInteger();
    requete.Close();
    if (n > 0)
      return QStringLiteral("Suppression impossible : ") + designation + QStringLiteral(" est utilisé par ") +
             QString::number(n) + QStringLiteral(" enregistrement(s) de ") + table;
  }
  return QString();
}

QString TLoginGestion::QuestionSuppression(const QString& designation) {
  return QStringLiteral("Confirmer la suppression du profil ") + designation;
}

bool TLoginGestion::DroitGestion() { return !DMLogin || !DMLogin->LoginActif() || DMLogin->PeutGererLogins(); }

TLoginGestion::TLoginGestion() {
  if (!DroitGestion()) throw Error(QStringLiteral("Vous n'avez pas accés à cette fonction"));
  for (TZylClientDataSet* ds : {&CDSProfils, &CDSLogins, &CDSParamGen, &CDS}) BindToGlobalConnection(*ds);
}

void TLoginGestion::appliquer(TZylClientDataSet& ds) {
  if (ds.ChangeCount() == 0) return;
  // A row the database refuses goes back to what it holds, and the
  // refusal is shown by the caller's handler.
  ds.SetReconcileErrorMode(4);
  if (ds.ApplyUpdates(-1) > 0) throw Error(ds.LastReconcileError());
}

void TLoginGestion::installer(TZylClientDataSet& ds) {
  // A refused profile goes back to what the database holds (a new one goes
  // away) and the list then stands on another row without a scroll: the
  // frames are loaded from that row at once, or the next save would write
  // the refused rights into it.
  auto appliquerIci = [this, &ds] {
    try {
      appliquer(ds);
    } catch (...) {
      if (&ds == &CDSProfils) ChargerCadres();
      throw;
    }
  };
  ds.AfterPost = [appliquerIci](DataSet&) { appliquerIci(); };
  ds.AfterDelete = [appliquerIci](DataSet&) { appliquerIci(); };
}

bool TLoginGestion::ColonneProfil(const QString& colonne) const {
  return CDSProfils.Active() && CDSProfils.FindField(colonne) != nullptr;
}

void TLoginGestion::Ouvrir() {
  {
    Drapeau d(chargement_);
    CDSLogins.SetText(QStringLiteral("select * from USERS order by login"));
    CDSLogins.Open();
    CDSProfils.SetText(QStringLiteral("select * from PROFIL order by designation"));
    CDSProfils.Open();
  }
  if (Field* pass = CDSLogins.FindField(QStringLiteral("PASS"))) pass->Visible = false;
  installer(CDSProfils);
  installer(CDSLogins);
  installer(CDSParamGen);
  CDSProfils.BeforeScroll = [this](DataSet&) {
    if (!chargement_) EnregistrerCadres();
  };
  CDSProfils.AfterScroll = [this](DataSet&) {
    if (!chargement_) ChargerCadres();
  };
  CDSProfils.BeforePost = [this](DataSet& ds) {
    if (!Cadres) return;
    for (const Domaine& d : Domaines())
      if (Field* f = ds.FindField(d.Colonne)) f->SetAsInteger(Cadres->LireDroits(d.Colonne));
  };
  CDSLogins.BeforePost = [this](DataSet& ds) {
    if (passe_.isEmpty()) return;
    ds.FieldByName(QStringLiteral("PASS")).SetAsString(PasswordHash::Hash(passe_));
    passe_.clear();
  };
  CDSLogins.AfterScroll = [this](DataSet&) { passe_.clear(); };
  CDSLogins.AfterCancel = [this](DataSet&) { passe_.clear(); };

  // Data, not schema: the two switches read as off when they were never set.
  try {
    TZylClientDataSet maj;
    BindToGlobalConnection(maj);
    maj.ExecSQL(QStringLiteral("update PARAMETRES_GENERAUX set USE_LOGIN = 0 where USE_LOGIN is null"));
    maj.ExecSQL(QStringLiteral(
        "update PARAMETRES_GENERAUX set LOGIN_UNLOGGED_ALLOWED = 0 where LOGIN_UNLOGGED_ALLOWED is null"));
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Mise à jour des réglages de connexion"), e);
    NonLoggeVisible = false;
  }
  CDSParamGen.SetText(QStringLiteral("select * from PARAMETRES_GENERAUX"));
  CDSParamGen.Open();
  AvecLoginDisplayCombo = CDSParamGen.FindField(QStringLiteral("LOGIN_DISPLAY_COMBO")) != nullptr;
  AvecLoginAccesPortes = CDSParamGen.FindField(QStringLiteral("LOGIN_ACCESPORTES")) != nullptr;
  if (!CDSParamGen.FindField(QStringLiteral("LOGIN_UNLOGGED_ALLOWED"))) NonLoggeVisible = false;

  // The frames show the profile the list opened on before the first login's
  // profile is sought: leaving it writes what they show into it.
  ChargerCadres();
  CDSLogins.First();
  SuivreLogin();
  ChargerCadres();
}

void TLoginGestion::ChargerCadres() {
  if (!Cadres || !CDSProfils.Active()) return;
  for (const Domaine& d : Domaines()) {
    const Field* f = CDSProfils.FindField(d.Colonne);
    Cadres->AfficherDroits(d.Colonne, f && !CDSProfils.IsEmpty() ? f->AsInteger() : 0);
  }
}

// A frame reads otherwise than its column shows.
bool TLoginGestion::cadresModifies() const {
  for (const Domaine& d : Domaines())
    if (const Field* f = CDSProfils.FindField(d.Colonne);
        f && Cadres->LireDroits(d.Colonne) != TDMLogin::CoderDroits(TDMLogin::DecoderDroits(f->AsInteger())))
      return true;
  return false;
}

void TLoginGestion::EnregistrerCadres() {
  if (!Cadres || !CDSProfils.Active() || CDSProfils.IsEmpty()) return;
  // A profile left as it shows keeps what it holds (a right never set, a
  // digit the frames cannot show): it is written when one of its frames,
  // or the profile itself, was changed, and then as the frames show it.
  if (!CDSProfils.IsEditing() && !cadresModifies()) return;
  const bool editionIci = !CDSProfils.IsEditing();
  if (editionIci) CDSProfils.Edit();
  for (const Domaine& d : Domaines())
    if (Field* f = CDSProfils.FindField(d.Colonne)) f->SetAsInteger(Cadres->LireDroits(d.Colonne));
  if (editionIci) CDSProfils.Post();
}

bool TLoginGestion::ToutAccorde() const { return Cadres && Cadres->LireDroits(QStringLiteral("TOUT")) == 1111; }

void TLoginGestion::NouveauProfil() {
  EnregistrerCadres();
  int id = 0;
  if (DMLogin) {
    id = DMLogin->NouvelIdProfil();
  } else {
    TDMLogin module;
    id = module.NouvelIdProfil();
  }
  {
    Drapeau d(chargement_);
    CDSProfils.Append();
  }
  struct Valeur {
    const char* colonne;
    int valeur;
  };
  // Wide rights: an administrator narrows them.
  static const Valeur valeurs[] = {
      {"MAJ_LOGIN", 0},   {"TOUT", 1111},          {"USERS", 1111},      {"ENCAISSEMENT", 1111}, {"RO", 1111},
      {"FICHE_INDIV", 1111}, {"BADGES", 1111},     {"DIVISION", 1111},   {"REGIME", 1111},       {"PASSAGES", 1111},
      {"BOURSES", 1111},  {"BADGES_JETABLES", 1},  {"GROUPE", 1},        {"ACCESPORTES", 0},     {"PARAM_GENERAUX", 0},
      {"RESTAURATION", 0}, {"CLOTURE", 0},         {"OUTILS", 0},        {"SAUVEGARDE", 1},      {"IMPORT", 1},
      {"PASSAGESMANUELS", 1}};
  CDSProfils.FieldByName(QStringLiteral("ID")).SetAsInteger(id);
  for (const Valeur& v : valeurs)
    if (Field* f = CDSProfils.FindField(QLatin1String(v.colonne))) f->SetAsInteger(v.valeur);
  ChargerCadres();
}

bool TLoginGestion::SupprimerProfil() {
  if (!CDSProfils.Active() || CDSProfils.IsEmpty()) return false;
  if (CDSProfils.State() == DataSetState::Insert) {
    CDSProfils.Cancel();
    ChargerCadres();
    return true;
  }
  const QString designation = CDSProfils.FieldByName(QStringLiteral("DESIGNATION")).AsString();
  // A profile still given (a login, the not-logged mode) stays: its users
  // could no longer log in, nor be given another profile without the one
  // that manages logins. Said before the question.
  const QString utilise = UtilisationProfil(CDSProfils.FieldByName(QStringLiteral("ID")).AsInteger(), designation);
  if (!utilise.isEmpty()) {
    AfficheMessage(utilise);
    return false;
  }
  if (!DemandeOuiNon(QuestionSuppression(designation), true)) return false;
  {
    Drapeau d(chargement_);
    CDSProfils.Delete();
  }
  ChargerCadres();
  return true;
}

void TLoginGestion::NouveauLogin() {
  passe_.clear();
  CDSLogins.Append();
}

void TLoginGestion::SupprimerLogin() {
  if (CDSLogins.Active() && !CDSLogins.IsEmpty()) CDSLogins.Delete();
}

void TLoginGestion::SuivreLogin() {
  if (!CDSLogins.Active() || CDSLogins.IsEmpty() || !CDSProfils.Active()) return;
  const Field& profil = CDSLogins.FieldByName(QStringLiteral("PROFIL"));
  if (profil.IsNull()) return;
  if (CDSProfils.FieldByName(QStringLiteral("ID")).AsInteger() == profil.AsInteger()) return;
  if (CDSProfils.IsEditing()) CDSProfils.Post();
  CDSProfils.Locate(QStringLiteral("ID"), profil.AsInteger());
}

void TLoginGestion::SaisirPasse(const QString& texte) {
  if (!CDSLogins.Active()) return;
  if (!CDSLogins.IsEditing()) {
    if (texte.isEmpty()) return;
    CDSLogins.Edit();
  }
  passe_ = texte;
  // The stored hash is replaced only when something was typed; the row is
  // marked changed so that its post reaches BeforePost.
  Field& pass = CDSLogins.FieldByName(QStringLiteral("PASS"));
  pass.SetValue(pass.Value());
}

DataSet& TLoginGestion::OuvrirImpression() {
  CDS.OpenSQL(RequeteImpression());
  return CDS;
}

QList<std::pair<int, QString>> TLoginGestion::ListeProfils() {
  QList<std::pair<int, QString>> liste;
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(QStringLiteral("select ID, DESIGNATION from PROFIL order by DESIGNATION"));
  for (ds.First(); !ds.Eof(); ds.Next()) liste.append({ds.Fields(0).AsInteger(), ds.Fields(1).AsString()});
  return liste;
}

void TLoginGestion::PosterProfil() {
  // A profile being typed (a new one, or one whose designation or function
  // boxes were changed) is posted with its frames; otherwise the frames are
  // written into the current profile.
  if (CDSProfils.IsEditing()) CDSProfils.Post();
  else EnregistrerCadres();
}

void TLoginGestion::Valider() {
  if (CDSParamGen.IsEditing()) CDSParamGen.Post();
  appliquer(CDSParamGen);
  PosterProfil();
  try {
    appliquer(CDSProfils);
  } catch (...) {
    ChargerCadres();
    throw;
  }
  if (CDSLogins.IsEditing()) CDSLogins.Post();
  appliquer(CDSLogins);
}

void TLoginGestion::Fermer() {
  QStringList erreurs;
  auto essayer = [&](const std::function<void()>& f) {
    try {
      f();
    } catch (const std::exception& e) {
      erreurs << MessageException(e);
    }
  };
  essayer([&] {
    if (CDSLogins.IsEditing()) CDSLogins.Post();
  });
  essayer([&] { PosterProfil(); });
  essayer([&] {
    if (CDSParamGen.IsEditing()) CDSParamGen.Post();
  });
  if (!erreurs.isEmpty()) throw Error(erreurs.join(QLatin1Char('\n')));
}
