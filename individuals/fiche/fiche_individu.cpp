/*
 * Takes one individual's record through its edit cycle. Modifier locks the rows and enters edit,
 * Valider checks and writes everything in one transaction, and Annuler drops it all; a refused
 * check leaves the record in edit and still locked. Ajouter stores a real row first and keeps its
 * id in JustCreatedId, so that Annuler can delete it. A badge taken from somebody else during an
 * edit is only noted, and Valider clears it. The helpers share requete_, so a result must be
 * copied out before another helper runs.
 */
#include "individuals/fiche/fiche_individu.h"
#include "app/session/droits_actions.h"
#include "app/session/login_vrk.h"
#include "foundation/common/constants.h"
#include "foundation/common/input_helpers.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/identifiers.h"
#include "foundation/data/named_lock.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "terminals/badge.h"
#include "terminals/badges/unicite_badges.h"

namespace {
// Null, empty and only blanks all count as not filled.
bool vide(const Field& f) { return f.IsNull() || f.AsString().trimmed().isEmpty(); }
}  // namespace

TFicheIndividu::TFicheIndividu(TZylClientDataSet& individu, SqlConnection* connection, TCDMMonnaie* monnaie,
                               TVarnokeCSv2Ini* ini, QObject* owner)
    : QObject(owner),
      individu_(individu),
      connection_(connection),
      monnaie_(monnaie),
      ini_(ini),
      requete_(std::make_unique<TZylClientDataSet>()),
      lock_(std::make_unique<TLock>(QStringLiteral("FicheIndividu"), connection)) {
  // The connection must be set before LireParametres, which reads through this dataset.
  requete_->SetConnection(connection);
  LireParametres();
}

TFicheIndividu::~TFicheIndividu() = default;

// Runs a query that gives one number. The values are bound by position, the first to :P0, the
// second to :P1, and so on. Text is bound as text and anything else as a whole number, so a date
// or a decimal must not be passed. No row or a null gives 0.
int TFicheIndividu::compter(const QString& sql, const QVariantList& valeurs) {
  TZylClientDataSet& q = *requete_;
  q.Close();
  q.SetText(sql);
  for (int i = 0; i < valeurs.size(); ++i) {
    Param& p = q.Params().ParamByName(QStringLiteral("P%1").arg(i));
    const QVariant& v = valeurs[i];
    if (v.typeId() == QMetaType::QString) p.SetAsString(v.toString());
    else p.SetAsLargeInt(v.toLongLong());
  }
  q.Open();
  const int n = q.IsEmpty() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
  q.Close();
  return n;
}

void TFicheIndividu::LireParametres() {
  // Each setting is read on its own: a missing column turns that one into 0, which is off for the
  // flags, and leaves the others as stored.
  const auto lire = [&](const char* sql) {
    try {
      return requete_->GetSQLInteger(QString::fromLatin1(sql));
    } catch (const std::exception&) {
      return 0;
    }
  };
  BadgeTempoActif = lire("select BADGE_TEMPO_ACTIF from PARAM_APPLI") == 1;
  BadgeTempoEtBadge1 = lire("select BADGE_TEMPO_AND_BADGE1 from PARAM_APPLI") == 1;
  GestionDecouvert = lire("select GESTION_DECOUVERT from PARAM_APPLI") == 1;
  // Read once and kept: the regime change test and the OGIL year use this copy until
  // LireParametres runs again.
  AnneeCourante = lire("select ANNEECOURANTE from PARAMETRES_GENERAUX");
  requete_->Close();
}

// 0 stands for no current row.
int TFicheIndividu::IdCourant() const {
  if (!individu_.Active() || individu_.IsEmpty()) return 0;
  return individu_.FieldByName(QStringLiteral("ID")).AsInteger();
}

// Closes and reopens the dataset, so an edit in progress does not survive it. False means that no
// individual has this id.
bool TFicheIndividu::LireIndividu(int id) {
  individu_.Close();
  individu_.SetText(QStringLiteral("select * from INDIVIDU where ID = :ID"));
  individu_.Params().ParamByName(QStringLiteral("ID")).SetAsInteger(id);
  individu_.Open();
  return !individu_.IsEmpty();
}

// ---------------------------------------------------------------- suspensions

QStringList TFicheIndividu::GetSuspendedServices(int individu, DateTime jour) {
  TZylClientDataSet& q = *requete_;
  q.Close();
  // A suspension reaches the individual through his division (2), his regime (3) or himself (5),
  // unless SUSPENSION_INACTIF exempts him. A null bound leaves the period open on that side: with
  // no start and an end on 10 March, 4 March is inside, and with neither bound every day is. A
  // null service is returned as 6.
  q.SetText(QStringLiteral(
      "select distinct coalesce(s.SERVICE, 6) from SUSPENSION s join INDIVIDU i on i.ID = :ID"
      " where ((s.REGROUPEMENT = 2 and s.VALEUR = i.DIVISION) or (s.REGROUPEMENT = 3 and s.VALEUR = i.REGIME)"
      " or (s.REGROUPEMENT = 5 and s.VALEUR = i.ID))"
      " and ((:J1 between s.DEBUT and s.FIN) or (s.DEBUT is null and s.FIN >= :J2)"
      " or (s.FIN is null and s.DEBUT <= :J3) or (s.DEBUT is null and s.FIN is null))"
      " and not exists (select 1 from SUSPENSION_INACTIF si where si.SUSPENSION = s.ID and si.INDIVIDU = i.ID)"));
  q.Params().ParamByName(QStringLiteral("ID")).SetAsInteger(individu);
  // The day is needed at three places in the text, each with its own parameter.
  for (const char* j : {"J1", "J2", "J3"}) q.Params().ParamByName(QString::fromLatin1(j)).SetAsDate(jour);
  q.Open();
  QStringList services;
  for (q.First(); !q.Eof(); q.Next()) services << q.Fields(0).AsString();
  q.Close();
  return services;
}

// The year is the AnneeCourante already read, so only the individual and the quarter are given.
bool TFicheIndividu::ChangementRegimeTrimestre(int individu, int trimestre) {
  return compter(S("select count(*) from RECONSTATATION where individu = :P0 and TRIMESTRE = :P1 and ANNEE = :P2"),
                 {individu, trimestre, AnneeCourante}) > 0;
}

// ---------------------------------------------------------------- checks

// The rules every path giving a badge applies (TUniciteBadges).
void TFicheIndividu::CheckBadgeUnique(qint64 badge, int modele) {
  const int id = IdCourant();
  requete_->Close();
  TUniciteBadges unicite(*requete_, BadgeTempoEtBadge1);
  // An outright refusal comes first. Only a number repeated within its own model is left to the
  // operator, and his no is raised as an input error too, so callers have one kind of failure to
  // handle.
  if (const auto refus = unicite.RefusBadge(id, badge, modele)) throw TSaisieException(S("BadgeE"), refus->Message);
  if (unicite.RepeteDansSonModele(id, badge, modele) &&
      !Confirmer(S("Ce numéro de badge \"carte à puce\" ou \"HandKey\" existe déjà, souhaitez vous continuer ?")))
    throw TSaisieException(S("BadgeE"), S("Badge déjà existant"));
}

void TFicheIndividu::CheckBadgeTempoUnique(qint64 badge) {
  requete_->Close();
  if (const auto refus = TUniciteBadges(*requete_, BadgeTempoEtBadge1).RefusBadgeTempo(IdCourant(), badge))
    throw TSaisieException(refus->Message);
}

// Stops at the first failure by raising TSaisieException, so the order of the steps decides which
// message is seen. Some steps ask the operator a question. Valider calls it inside its
// transaction, and an exception leaving here rolls that back.
void TFicheIndividu::CheckIndividu(const TVerificationsFiche& v) {
  const auto champ = [&](const char* nom) -> Field* { return individu_.FindField(QString::fromLatin1(nom)); };
  // 1. The name.
  if (vide(*champ("NOM"))) throw TSaisieException(S("Nom"), S("Saisie du nom obligatoire"));
  // 2. The badge.
  const Field& badge = *champ("BADGE");
  // An empty badge is allowed. A model that is null or not in the dataset counts as 0.
  if (!vide(badge)) {
    const Field* modele = champ("MODELEBADGE");
    CheckBadgeUnique(badge.AsLargeInt(), modele && !modele->IsNull() ? modele->AsInteger() : 0);
  }
  // 3. The temporary badge.
  if (BadgeTempoActif) {
    // FindField gives null for a column that is not there, hence the test of the pointer. A stored
    // 0 means no temporary badge.
    const Field* tempo = champ("BADGE_TEMPO");
    if (tempo && !tempo->IsNull() && tempo->AsLargeInt() > 0) CheckBadgeTempoUnique(tempo->AsLargeInt());
  }
  // 4. The portal login, unique whatever the case and the spaces around it
  // (as the logins the program makes are: TLoginVRK::LoginPris).
  const Field* session = champ("SESSION");
  // The column and the typed login are reduced by the matching pair CleLoginSql and CleLogin, so
  // both must change together. The individual's own row is left out, or saving an unchanged login
  // would be refused.
  if (session && !vide(*session) &&
      compter(S("SELECT count(*) as N FROM INDIVIDU WHERE ") + TLoginVRK::CleLoginSql + S(" = :P0 AND ID <> :P1"),
              {TLoginVRK::CleLogin(session->AsString()), IdCourant()}) > 0)
    throw TSaisieException(S("DBEditSession"), S("Login déjà attribué à une autre fiche"));
  // 5. The guardians.
  if (v.VerifierResponsables) v.VerifierResponsables();
  if (v.VerifierSuspensions) v.VerifierSuspensions();
  // 6. The same names: one question per row whose first name matches.
  {
    TZylClientDataSet& q = *requete_;
    q.Close();
    // SQL filters on the surname only; the first names are compared below by NomsIdentiques.
    q.SetText(S("select prenom,nom from INDIVIDU where upper(NOM) = :NOM AND ID <> :ID"));
    q.Params().ParamByName(S("NOM")).SetAsString(champ("NOM")->AsString().toUpper());
    q.Params().ParamByName(S("ID")).SetAsInteger(IdCourant());
    q.Open();
    // The rows are copied and the query closed before any question, so no result stays open while
    // the operator thinks.
    QList<QPair<QString, QString>> homonymes;
    for (q.First(); !q.Eof(); q.Next())
      homonymes.append({q.FieldByName(S("NOM")).AsString(), q.FieldByName(S("PRENOM")).AsString()});
    q.Close();
    const QString prenom = champ("PRENOM")->AsString();
    for (const auto& [nom, autrePrenom] : homonymes) {
      // Three people with the same surname, one of them with the same first name, give one
      // question. One refusal is enough to stop the validation.
      if (!NomsIdentiques(autrePrenom, prenom)) continue;
      if (!Confirmer(S("Un individu a déjà les mêmes nom et prénom : \r") + nom + S(" ") + autrePrenom +
                     S("\r\rSouhaitez vous continuer ?")))
        throw TSaisieException(S("Nom"), S("Nom et prénom déjà existant, veuillez annuler ou modifier le nom/prénom "));
    }
  }
  // 7. The scholarships.
  if (v.VerifierBourses) v.VerifierBourses();
  // 8 and 9. A debited wallet needs its debit kind.
  const auto montrer = [&](const char* page) {
    // "Situation" holds the wallet pages, so it is shown first and the wallet's own page next,
    // before the error is raised.
    if (v.MontrerPage) {
      v.MontrerPage(S("Situation"));
      v.MontrerPage(S(page));
    }
  };
  // A negative kind means that no choice was made. It matters only when the debit is ticked.
  if (v.Ticket.Prelevement && v.Ticket.TypePrelevement < 0) {
    montrer("PageTicket");
    throw TSaisieException(S("DBRadioGroupPrelevTicket"),
                           S("Pour le porte monnaie ticket, veuillez choisir entre \"Prélèvement du consommé\", "
                             "\"Prélèvement d'un montant fixe\" et \"Prélèvement du solde\""));
  }
  if (v.Forfait.Prelevement && v.Forfait.TypePrelevement < 0) {
    montrer("PageForfait");
    throw TSaisieException(S("DBRadioGroupPrelevForfait"),
                           S("Pour le porte monnaie forfait, veuillez choisir entre \"Prélèvement montant fixe\" et "
                             "\"Prélèvement solde\""));
  }
}

// ---------------------------------------------------------------- new record

void TFicheIndividu::ecrireFiltre() {
  // An id of 0 means that the filter is not set on that column, which then keeps its value.
  const std::pair<const char*, int> ids[] = {{"DIVISION", PendingFilter.Division},
                                             {"REGIME", PendingFilter.Regime},
                                             {"STATUT", PendingFilter.Statut},
                                             {"ETABLISSEMENT", PendingFilter.Etablissement}};
  for (const auto& [champ, id] : ids)
    if (id) individu_.FieldByName(QString::fromLatin1(champ)).SetAsInteger(id);
}

// Inserts the row at once under a provisional name, its own id, then goes back into edit with the
// name emptied. For id 512 the database holds NOM "512" until the validation, which therefore
// changes a stored row instead of inserting one.
void TFicheIndividu::CreateIndividu() {
  individu_.DisableControls();
  try {
    // Opens the dataset for its columns, so that a row can be appended.
    if (!individu_.Active()) LireIndividu(0);
    const int id = Identifiers::GetNewId(*requete_, S("INDIVIDU")).toInt();
    individu_.Append();
    individu_.FieldByName(S("ID")).SetAsInteger(id);
    individu_.FieldByName(S("NOM")).SetAsString(QString::number(id));
    individu_.FieldByName(S("DATE_CREATE")).SetAsDateTime(DateTime::today());
    individu_.Post();
    if (individu_.ApplyUpdates(0) > 0) {
      // Without this the refused row would stay pending and go out again with the next
      // ApplyUpdates.
      individu_.CancelUpdates();
      throw Error(S("Impossible de créer l'individu"));
    }
    // Set only once the row is stored, so Annuler has a row to delete, and before the steps below,
    // which may still fail.
    JustCreatedId = id;
    individu_.Edit();
    // The provisional name must not be validated by mistake: empty, it is refused by the first
    // check.
    individu_.FieldByName(S("NOM")).SetAsString(QString());
    const TVarnokeCSv2Ini* ini = ini_ ? ini_ : GlobalIni();
    // When chip cards come first, the badge stays empty with model 1, to be filled from the card.
    // Otherwise the next free number is proposed with model 0.
    if (ini && ini->BadgeCartePuce && ini->BadgeCartePucePrioritaire) {
      individu_.FieldByName(S("MODELEBADGE")).SetAsInteger(1);
      individu_.FieldByName(S("BADGE")).Clear();
    } else {
      individu_.FieldByName(S("BADGE")).SetAsInteger(Identifiers::GetNextBadgeNumber(*requete_));
      individu_.FieldByName(S("MODELEBADGE")).SetAsInteger(0);
    }
    ecrireFiltre();
    // Without a division the status is 2, with one it is 1. This overwrites the status the filter
    // has just set, which is why Ajouter applies the filter again.
    individu_.FieldByName(S("STATUT")).SetAsInteger(individu_.FieldByName(S("DIVISION")).IsNull() ? 2 : 1);
  } catch (...) {
    // The controls must come back on this path too, or the window would stay frozen on the old
    // row.
    individu_.EnableControls();
    throw;
  }
  individu_.EnableControls();
}

void TFicheIndividu::Ajouter() {
  // Cleared first: if the creation fails, the id of an earlier add must not be left for Annuler to
  // delete.
  JustCreatedId = 0;
  CreateIndividu();
  ecrireFiltre();  // the filter's status wins over the default
  // With a single establishment there is nothing to choose, so it is filled in.
  if (requete_->GetSQLInteger(S("select count(*) from ETABLISSEMENT")) == 1)
    individu_.FieldByName(S("ETABLISSEMENT")).SetAsInteger(requete_->GetSQLInteger(S("select ID from ETABLISSEMENT")));
  requete_->Close();
}

// Brings the establishment and the status in line with the division. With a division the status
// becomes 1; without one, only a null or 0 status becomes 2 and a status already set stays. The
// row must be in edit.
void TFicheIndividu::DivisionChoisie() {
  const Field& division = individu_.FieldByName(S("DIVISION"));
  Field& statut = individu_.FieldByName(S("STATUT"));
  if (division.IsNull()) {
    if (statut.IsNull() || statut.AsInteger() == 0) statut.SetAsInteger(2);
    return;
  }
  TZylClientDataSet& q = *requete_;
  q.Close();
  q.SetText(S("SELECT D.ETABLISSEMENT FROM DIVISION D WHERE D.ID = :ID"));
  q.Params().ParamByName(S("ID")).SetAsInteger(division.AsInteger());
  q.Open();
  QVariant etablissement;
  // A division with no establishment leaves the individual's own as it was.
  if (q.RecordCount() == 1 && !q.Fields(0).IsNull()) etablissement = q.Fields(0).AsInteger();
  q.Close();
  if (etablissement.isValid()) individu_.FieldByName(S("ETABLISSEMENT")).SetAsInteger(etablissement.toInt());
  statut.SetAsInteger(1);
}

// ---------------------------------------------------------------- badges

// Browsing, both rows are written at once in one transaction. Editing, the
// number goes into the field and the other individual is noted with it: the
// validation clears his badge, before its checks, only when the record still
// holds that number (another badge given or typed since leaves him his), and
// "Annuler" leaves him as he is.
bool TFicheIndividu::AssignBadge(qint64 badge) {
  const Field& courant = individu_.FieldByName(S("BADGE"));
  // False means that nothing was given: he already has this number, or the operator answered no.
  if (!courant.IsNull() && courant.AsLargeInt() == badge) return false;
  // Another right may let the profile write the individual: the badges'
  // own is the one that gives a badge.
  const ActionEnCours action(DomaineBadges, ActionDroit::Modifier);
  TZylClientDataSet& q = *requete_;
  q.Close();
  q.SetText(S("select id,nom,prenom,badge from INDIVIDU where badge=:BADGE"));
  q.Params().ParamByName(S("BADGE")).SetAsLargeInt(badge);
  q.Open();
  int autre = 0;
  if (!q.IsEmpty()) {
    autre = q.FieldByName(S("ID")).AsInteger();
    // Composed before the query is closed, since it reads the other individual's name from it.
    const QString texte = S("Un autre individu (") + q.FieldByName(S("NOM")).AsString() + S(" ") +
                          q.FieldByName(S("PRENOM")).AsString() + S(" ) ") + S(" a déjà le badge ") +
                          QString::number(badge) + S(", Souhaitez-vous lui enlever ?");
    q.Close();
    if (!DemandeOuiNon(texte, true)) return false;
  }
  q.Close();
  const int id = IdCourant();
  if (individu_.IsEditing()) {
    // The holder found may be this individual himself, in which case there is nobody to clear.
    if (autre && autre != id) {
      BadgeARetirer = autre;
      BadgeRetire = badge;
    }
    individu_.FieldByName(S("BADGE")).SetAsLargeInt(badge);
    return true;
  }
  WriteGuard::run(*connection_, [&] {
    // The former holder is cleared before the number is given, so at no point do two rows share
    // it. An error in either update undoes both.
    if (autre && autre != id) {
      q.SetText(S("update INDIVIDU set BADGE = null where ID = :ID"));
      q.Params().ParamByName(S("ID")).SetAsInteger(autre);
      q.Execute();
    }
    q.SetText(S("update INDIVIDU set BADGE = :BADGE where ID = :ID"));
    q.Params().ParamByName(S("BADGE")).SetAsLargeInt(badge);
    q.Params().ParamByName(S("ID")).SetAsInteger(id);
    q.Execute();
  });
  // The updates went straight to the database, so the dataset is read again to show the new
  // number.
  LireIndividu(id);
  return true;
}

// Gives the number read from a card. False means that it was not positive, was unchanged or was
// refused, in which case the reason has been shown. While the record is being edited the number
// waits for the validation, otherwise it is stored at once.
bool TFicheIndividu::EnregistrerNumeroCarte(qint64 numero) {
  Field& badge = individu_.FieldByName(S("BADGE"));
  // Kept now, because `badge` refers to the live field and will hold the new number after the
  // write.
  const qint64 ancien = badge.IsNull() ? 0 : badge.AsLargeInt();
  if (numero <= 0 || numero == ancien) return false;
  const Field* modele = individu_.FindField(S("MODELEBADGE"));
  try {
    CheckBadgeUnique(numero, modele && !modele->IsNull() ? modele->AsInteger() : 0);
  } catch (const TSaisieException& e) {
    AfficheMessage(e.message());
    return false;
  }
  bool copier = false;
  if (BadgeTempoActif && Confirmer(S("Voulez vous copier le badge existant dans le champ \"badge temporaire\""))) {
    try {
      // With old badge 4512 and new card 4600, BADGE becomes 4600 and BADGE_TEMPO 4512. If 4512 is
      // refused as a temporary badge, only the copy is given up and 4600 is still written.
      CheckBadgeTempoUnique(ancien);
      copier = ancien > 0;
    } catch (const TSaisieException&) {
      AfficheMessage(S("Le badge tempo est déjà attribué. Il ne sera pas enregistré pour cet individu"));
    }
  }
  const bool edition = individu_.IsEditing();
  if (!edition) individu_.Edit();
  badge.SetAsLargeInt(numero);
  if (copier) individu_.FieldByName(S("BADGE_TEMPO")).SetAsLargeInt(ancien);
  if (!edition) {
    individu_.Post();
    if (individu_.ApplyUpdates(0) > 0) {
      // The reason is taken before the pending change is dropped, then passed on in the message.
      const QString erreur = individu_.LastReconcileError();
      individu_.CancelUpdates();
      throw Error(S("Impossible d'enregistrer le badge : ") + erreur);
    }
  }
  return true;
}

bool TFicheIndividu::BadgeStocke(qint64 badge) {
  return compter(S("select count(*) from individu where badge = :P0"), {badge}) > 0;
}

bool TFicheIndividu::BadgeHandKey(qint64 badge) {
  // 0 means no badge and is answered without a query.
  return badge != 0 && compter(S("select count(*) as N from HANDKEY_USERS where ID=:P0"), {badge}) > 0;
}

bool TFicheIndividu::BadgeEnrole(qint64 badge) {
  TZylClientDataSet& q = *requete_;
  q.Close();
  q.SetText(S("select badge from BADGE where badge = :BADGE"));
  q.Params().ParamByName(S("BADGE")).SetAsLargeInt(badge);
  q.Open();
  const bool enrole = !q.IsEmpty();
  q.Close();
  return enrole;
}

qint32 TFicheIndividu::ParseBadgeText(const QString& texte) { return tBadge::LireNumeroConnexion(texte, connection_); }

// Gives -1 when the text cannot be read as a badge, the id of the individual found when searching,
// and 0 in all other cases, even when the badge has just been assigned.
int TFicheIndividu::BadgeTape(const QString& texte, DataSet* liste, bool rechercher) {
  qint32 numero = 0;
  try {
    numero = ParseBadgeText(texte);
  } catch (const std::exception& e) {
    AfficheMessageTempo(MessageException(e), 1500);
    return -1;
  }
  if (rechercher) {
    // Locate also moves the list to the row found, and the id is read from there.
    if (liste && liste->Active() && liste->Locate(S("BADGE"), numero))
      return liste->FieldByName(S("ID")).AsInteger();
    return 0;
  }
  // Said before the question: without the right nothing would be given.
  if (!DroitAccorde(DomaineBadges, ActionDroit::Modifier)) {
    AfficheMessage(MessageDroitRefuse(ActionDroit::Modifier));
    return 0;
  }
  if (DemandeOuiNon(S("Voulez vous affecter le numéro de badge ") + QString::number(numero) + S(" à cet individu ?"),
                    true))
    AssignBadge(numero);
  return 0;
}

// ---------------------------------------------------------------- wallet settings

namespace {
// The data columns of the current row.
QVariantList valeursLigne(const DataSet& ds) {
  // Calculated and other non-data columns are left out, so two snapshots differ only when the
  // row's own data do.
  QVariantList valeurs;
  for (int i = 0; i < ds.FieldCount(); ++i)
    if (ds.Fields(i).Kind() == FieldKind::Data) valeurs << ds.Fields(i).Value();
  return valeurs;
}

// The payment columns as SaveTypePaiement writes them: an empty flag is 0,
// an empty debit kind that of no choice (`sansType`), an empty overdraft 0.
struct TColonnesPaiement {
  // The comparison covers the overdraft too, so both sides must be built with the same `decouvert`
  // flag: when overdrafts are not managed, both hold zero.
  int RespectRegime = 0, Prepaiement = 0, Prelevement = 0, Type = 0;
  Money Decouvert;
  bool operator==(const TColonnesPaiement&) const = default;
};

Money decouvertEcrit(Money m) { return m.abs() < Money::fromRaw(1) ? Money() : m; }

// What the window asks for, in the form the table stores. With no kind chosen (-1), the forfait
// wallet gets 0 and the ticket wallet -1.
TColonnesPaiement colonnesVoulues(const TTypePaiement& t, int sansType, bool decouvert) {
  return {t.RespectRegime ? 1 : 0, t.Prepaiement ? 1 : 0, t.Prelevement ? 1 : 0,
          t.TypePrelevement < 0 ? sansType : t.TypePrelevement, decouvert ? decouvertEcrit(t.Decouvert) : Money()};
}

// Reads the stored row by the same conventions as colonnesVoulues: a null flag equals an unticked
// box and a null kind equals no choice, so neither looks like a change.
TColonnesPaiement colonnesLues(DataSet& ds, int sansType, bool decouvert) {
  const auto drapeau = [&](const char* c) { return ds.FieldByName(S(c)).AsInteger() == 1 ? 1 : 0; };
  const Field& k = ds.FieldByName(S("PRELEV_MT_FIXE"));
  return {drapeau("RESPECT_REGIME"), drapeau("PREPAIEMENT"), drapeau("PRELEVEMENT"),
          k.IsNull() ? sansType : k.AsInteger(),
          decouvert ? decouvertEcrit(ds.FieldByName(S("DECOUVERT")).AsMoney()) : Money()};
}

// The debit kind without a choice, of the forfait (0) and ticket (1) wallets.
constexpr int SansType[2] = {0, -1};
}  // namespace

void TFicheIndividu::SaveTypePaiement(int forfaitId, const TTypePaiement& forfait, int ticketId,
                                      const TTypePaiement& ticket) {
  const auto ecrire = [&](int id, const TTypePaiement& t, int n) {
    // An id of 0 marks a wallet that was not stored, for instance one Valider left alone.
    if (id <= 0) return;
    const TColonnesPaiement voulues = colonnesVoulues(t, SansType[n], GestionDecouvert);
    TZylClientDataSet& q = *requete_;
    q.Close();
    q.SetText(S("select RESPECT_REGIME, PREPAIEMENT, PRELEVEMENT, PRELEV_MT_FIXE, DECOUVERT from PORTE_MONNAIE"
                " where ID=:ID"));
    q.Params().ParamByName(S("ID")).SetAsInteger(id);
    q.Open();
    // A row that already says the same is not updated, even if it says so with nulls.
    const bool memes = !q.IsEmpty() && colonnesLues(q, SansType[n], GestionDecouvert) == voulues;
    q.Close();
    if (memes) return;
    QString sql = S("update PORTE_MONNAIE set RESPECT_REGIME=:R,PREPAIEMENT=:P,PRELEVEMENT=:D,PRELEV_MT_FIXE=:K");
    // When overdrafts are not managed the column stays out of the update, so a stored amount is
    // kept. The :M parameter is bound below under the same condition.
    if (GestionDecouvert) sql += S(",DECOUVERT=:M");
    sql += S(" where ID=:ID");
    q.SetText(sql);
    q.Params().ParamByName(S("R")).SetAsInteger(voulues.RespectRegime);
    q.Params().ParamByName(S("P")).SetAsInteger(voulues.Prepaiement);
    q.Params().ParamByName(S("D")).SetAsInteger(voulues.Prelevement);
    q.Params().ParamByName(S("K")).SetAsInteger(voulues.Type);
    if (GestionDecouvert) q.Params().ParamByName(S("M")).SetAsMoney(voulues.Decouvert);
    q.Params().ParamByName(S("ID")).SetAsInteger(id);
    q.Execute();
  };
  ecrire(forfaitId, forfait, 0);
  ecrire(ticketId, ticket, 1);
}

// ---------------------------------------------------------------- edit cycle

bool TFicheIndividu::Verrouiller(int id) {
  // The lock object serves one record after another, so the rows of the previous one must go
  // first. The individual is locked together with his rows in SUSPENSION_INACTIF.
  lock_->ClearLockRows();
  lock_->AddLockRow(S("INDIVIDU"), QString::number(id));
  lock_->AddLockRowsFromSelect(S("SUSPENSION_INACTIF"), S("ID"), S("individu=") + QString::number(id));
  return lock_->Acquire();
}

void TFicheIndividu::Deverrouiller() { lock_->Release(); }

// False means that the lock was refused and nothing has changed. An error after the lock undoes
// the edits, frees the lock and is raised again, so the caller never has to unlock after a failure
// here.
bool TFicheIndividu::Modifier(int id, bool restaurant, const std::function<void()>& entrerEdition) {
  if (!Verrouiller(id)) {
    AfficheMessage(S("Données verrouillées"));
    return false;
  }
  // What an earlier edit noted must not reach this one: Valider would treat the record as an add,
  // or clear the badge of somebody who has nothing to do with it.
  JustCreatedId = 0;
  BadgeARetirer = 0;
  BadgeRetire = 0;
  try {
    individu_.Edit();
    if (restaurant && monnaie_) {
      const auto editer = [&](TZylClientDataSet& ds, int sousService) {
        // A wallet already open on this individual is simply put into edit. One that is closed,
        // empty or still on another individual goes through EditPorteMonnaieResto, with 1 for the
        // forfait and 2 for the ticket.
        if (ds.Active() && !ds.IsEmpty() &&
            ds.FieldByName(S("INDIVIDU")).AsInteger() == id)
          ds.Edit();
        else
          monnaie_->EditPorteMonnaieResto(id, sousService, ds, true);
      };
      editer(monnaie_->PorteMonnaieForfaitCDS, 1);
      editer(monnaie_->PorteMonnaieTicketCDS, 2);
    }
    if (entrerEdition) entrerEdition();
    int n = 0;
    for (TZylClientDataSet* ds : {monnaie_ ? &monnaie_->PorteMonnaieForfaitCDS : nullptr,
                                  monnaie_ ? &monnaie_->PorteMonnaieTicketCDS : nullptr}) {
      // Taken after entrerEdition, so values filled in on entering count as the starting point and
      // not as the operator's input. Valider compares with this to tell whether a new wallet was
      // touched.
      TPorteMonnaieEntree& e = entree_[n++];
      e.Nouveau = restaurant && ds && ds->Active() && ds->State() == DataSetState::Insert;
      e.Valeurs = e.Nouveau ? valeursLigne(*ds) : QVariantList();
    }
  } catch (...) {
    // Entering edit failed: the lock goes, the caller shows the error.
    if (individu_.IsEditing()) individu_.Cancel();
    if (monnaie_) {
      for (TZylClientDataSet* ds : {&monnaie_->PorteMonnaieForfaitCDS, &monnaie_->PorteMonnaieTicketCDS})
        if (ds->Active()) {
          ds->Cancel();
          ds->CancelUpdates();
        }
    }
    Deverrouiller();
    throw;
  }
  return true;
}

// Puts the datasets back to browsing after a failed validation and reads the individual again, so
// the window shows what is stored.
void TFicheIndividu::retourNavigation(int id) {
  if (individu_.Active()) {
    individu_.Cancel();
    individu_.CancelUpdates();
  }
  if (monnaie_)
    for (TZylClientDataSet* ds : {&monnaie_->PorteMonnaieForfaitCDS, &monnaie_->PorteMonnaieTicketCDS}) {
      if (!ds->Active()) continue;
      ds->Cancel();
      ds->CancelUpdates();
    }
  try {
    LireIndividu(id);
  } catch (const std::exception&) {
    // The error being reported is the first one.
  }
}

// Settles the wallets, then checks and writes in one transaction, then plays the steps that follow
// the commit. An input error from the checks leaves the edit and the lock in place for a
// correction. Any later failure goes back to browsing, frees the lock and is raised again.
bool TFicheIndividu::Valider(const TValidationFiche& v) {
  // The new individual's row, inserted by Ajouter, is completed by the add;
  // a stored one is changed. The data layer judges every write of the
  // individuals' files below by that right.
  const ActionEnregistrement action(DomaineFicheIndiv, JustCreatedId ? GenreAction::Ajout : GenreAction::Modification);
  EtapesJouees.clear();
  // What an edit still focused holds (the file closed with "Oui") is checked and stored too.
  individu_.UpdateRecord();
  // Kept for the reloads below, when the dataset may no longer be on this row.
  const int id = IdCourant();
  // Separates a refusal by the checks, after which the operator can go on typing, from the same
  // exception raised by a later step.
  bool verifie = false;
  try {
    // A wallet made on entering edit and left as it was is not written (the
    // first save that gives it something makes it); one written takes its id now.
    bool laisses[2] = {false, false};
    if (!v.AccesSeul && monnaie_) {
      const TTypePaiement* paiements[2] = {&v.Verifications.Forfait, &v.Verifications.Ticket};
      int n = 0;
      for (TZylClientDataSet* ds : {&monnaie_->PorteMonnaieForfaitCDS, &monnaie_->PorteMonnaieTicketCDS}) {
        // All of these must hold for the wallet to be dropped. Ticking only prepayment leaves the
        // row's values as they were, but the wanted columns then hold 1 against 0, so the wallet
        // is written.
        laisses[n] = ds->Active() && entree_[n].Nouveau && ds->State() == DataSetState::Insert &&
                     valeursLigne(*ds) == entree_[n].Valeurs &&
                     colonnesVoulues(*paiements[n], SansType[n], GestionDecouvert) ==
                         colonnesLues(*ds, SansType[n], GestionDecouvert);
        // Only a new wallet without an id takes one, before the transaction opens.
        if (!laisses[n] && ds->Active() && ds->State() == DataSetState::Insert &&
            ds->FieldByName(S("ID")).AsInteger() == 0)
          ds->FieldByName(S("ID")).SetAsInteger(monnaie_->GetID(S("PORTE_MONNAIE")));
        ++n;
      }
    }
    // Left by an exception, the guard rolls back before the handlers below run.
    WriteGuard guard(*connection_);
    // The badge an edit took from another individual goes first: the checks count without it.
    const Field& badge = individu_.FieldByName(S("BADGE"));
    // The number is compared again because the edit may have moved to another badge since. The
    // update repeats it, so the other individual keeps a different number received in the
    // meantime. If the checks then refuse, the rollback gives him his badge back.
    if (BadgeARetirer && !badge.IsNull() && badge.AsLargeInt() == BadgeRetire) {
      TZylClientDataSet& q = *requete_;
      q.Close();
      q.SetText(S("update INDIVIDU set BADGE = null where ID = :ID and BADGE = :BADGE"));
      q.Params().ParamByName(S("ID")).SetAsInteger(BadgeARetirer);
      q.Params().ParamByName(S("BADGE")).SetAsLargeInt(BadgeRetire);
      q.Execute();
    }
    CheckIndividu(v.Verifications);
    verifie = true;
    const auto jouer = [&](const QList<TEtapeValidation>& etapes) {
      for (const TEtapeValidation& e : etapes) {
        // Noted before the action runs, so after a failure the last name in the list is the step
        // that failed.
        EtapesJouees << e.Nom;
        if (e.Action) e.Action();
      }
    };
    jouer(v.AvantIndividu);
    // The OGIL year is written when "next year" is not what the stored year
    // shows (a year stored null or past reads as this one, and stays).
    if (v.OgilVisible) {
      // The stored year is compared, not the edited one. With a current year of 2024 and 2025
      // stored, ticked writes nothing and unticked writes 2024. With 2022 stored, unticked leaves
      // 2022.
      Field& ogil = individu_.FieldByName(S("OGIL_ANNEE"));
      const QVariant stockee = ogil.OldValue();
      const bool suivante = !stockee.isNull() && stockee.toInt() > AnneeCourante;
      if (individu_.State() == DataSetState::Insert || v.InscriptionAnneeSuivante != suivante)
        ogil.SetAsInteger(AnneeCourante + (v.InscriptionAnneeSuivante ? 1 : 0));
    }
    EtapesJouees << S("Individu");
    individu_.Post();
    // ApplyUpdates(0) gives a count of refused rows, which must be raised here or the transaction
    // would be committed without them.
    if (individu_.ChangeCount() > 0 && individu_.ApplyUpdates(0) > 0)
      throw Error(S("Impossible d'enregistrer l'individu : ") + individu_.LastReconcileError());
    if (!v.AccesSeul && monnaie_) {
      EtapesJouees << S("PorteMonnaie");
      // The ids stay 0 for wallets dropped or not open, which makes SaveTypePaiement skip them.
      int ids[2] = {0, 0};
      int n = 0;
      for (TZylClientDataSet* ds : {&monnaie_->PorteMonnaieForfaitCDS, &monnaie_->PorteMonnaieTicketCDS}) {
        if (laisses[n]) {
          ds->Cancel();
          ds->CancelUpdates();
          ++n;
          continue;
        }
        if (ds->Active()) {
          ds->Post();
          if (ds->ChangeCount() > 0 && ds->ApplyUpdates(0) > 0)
            throw Error(S("Impossible d'enregistrer le porte monnaie : ") + ds->LastReconcileError());
          if (!ds->IsEmpty()) ids[n] = ds->FieldByName(S("ID")).AsInteger();
        }
        ++n;
      }
      // Comes after the wallets are applied, because it updates their rows by id and a new one
      // must already exist.
      SaveTypePaiement(ids[0], v.Verifications.Forfait, ids[1], v.Verifications.Ticket);
    }
    jouer(v.ApresIndividu);
    // The steps of ApresIndividu are still inside the transaction: an error in one of them undoes
    // the individual and the wallets as well.
    guard.commit();
  } catch (const TSaisieException&) {
    if (!verifie) throw;  // an input error: still editing, nothing written
    // The guard has already rolled back, so the reload reads the state from before the validation.
    retourNavigation(id);
    Deverrouiller();
    throw;
  } catch (...) {
    retourNavigation(id);
    Deverrouiller();
    throw;
  }
  // Cleared only after the commit: after a refused check the next attempt still needs them.
  BadgeARetirer = 0;
  BadgeRetire = 0;
  JustCreatedId = 0;
  try {
    // The record is now stored for good. A step failing here is reported, but the reload and the
    // unlocking take place all the same.
    for (const TEtapeValidation& e : v.ApresCommit) {
      EtapesJouees << e.Nom;
      if (e.Action) e.Action();
    }
  } catch (...) {
    LireIndividu(id);
    Deverrouiller();
    throw;
  }
  // Read again before the lock is freed, so no other station's change can slip in between.
  LireIndividu(id);
  Deverrouiller();
  return true;
}

// Drops the pending changes of the wallets, the fees wallet included, and of the individual. After
// an add it also deletes the row that was stored in advance.
void TFicheIndividu::Annuler(bool insertion) {
  if (monnaie_)
    for (TZylClientDataSet* ds :
         {&monnaie_->PorteMonnaieForfaitCDS, &monnaie_->PorteMonnaieTicketCDS, &monnaie_->PMFraisCDS}) {
      if (!ds->Active()) continue;
      ds->Cancel();
      ds->CancelUpdates();
    }
  if (individu_.Active()) {
    individu_.Cancel();
    individu_.CancelUpdates();
  }
  // Both are needed: cancelling the change of an existing individual must not delete anything.
  if (insertion && JustCreatedId) {
    // The row the add inserted goes with it: still the add.
    const ActionEnregistrement ajout(DomaineFicheIndiv, GenreAction::Ajout);
    TZylClientDataSet& q = *requete_;
    q.Close();
    q.SetText(S("delete from INDIVIDU where ID = :ID"));
    q.Params().ParamByName(S("ID")).SetAsInteger(JustCreatedId);
    q.Execute();
  }
  JustCreatedId = 0;
  // Forgetting the noted badge is enough to leave it to the other individual, since nothing had
  // been written for him.
  BadgeARetirer = 0;
  BadgeRetire = 0;
  Deverrouiller();
}

// ---------------------------------------------------------------- typed badge

TSaisieBadge::Action TSaisieBadge::Touche(QChar c, QString* complet) {
  // isDigit also accepts the digits of other scripts, so the second test keeps 0 to 9 only. Any
  // other key is ignored and leaves the digits already typed.
  if (!c.isDigit() || c.unicode() > '9') return Action::Rien;
  Texte += c;
  // The first seven digits answer Rien, the eighth to the eleventh Focus, and the twelfth Badge.
  // The twelve digits are then handed over and the text emptied, so the next key starts a new
  // badge.
  if (Texte.size() >= 12) {
    if (complet) *complet = Texte;
    Texte.clear();
    return Action::Badge;
  }
  return Texte.size() >= 8 ? Action::Focus : Action::Rien;
}
