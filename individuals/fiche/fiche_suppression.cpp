/*
 * Deletes an individual with the traces that depend on him, and guards the deletion of a single
 * passage. For an individual, Executer drives the path: confirmations, backup, final balances,
 * then one write transaction for the history, the row and the orphaned receipts, and last the
 * biometric database. These steps share one query object, requete_, so each result must be read
 * and closed before the next statement is prepared. For a passage, Supprimer checks owner,
 * modifiability and consent, then hands the deletion to the callback received at construction.
 */
#include "individuals/fiche/fiche_suppression.h"
#include "app/session/droits_actions.h"
#include "app/session/verification_zyl_password.h"
#include "finance/calcul_soldes.h"
#include "finance/porte_monnaie.h"
#include "foundation/common/messages.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/logger.h"
#include "foundation/data/zyl_client_dataset.h"
#include "individuals/fiche/fiche_individu.h"
#include "individuals/suppression/delete_individu.h"
#include "individuals/suppression/soldes_resto.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/base/user_interaction.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/data/sql_connection.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/garde_ecriture.h"
#include "terminals/devices/morpho_mysql.h"
#include "terminals/devices/morpho_users.h"
#include <optional>

namespace {

// Fallback for the typed confirmation, used when the registered UserInteraction does not implement
// the interface itself. Held as a bare pointer and never freed here, so the object must outlive
// its registration.
IConfirmationParOUI* confirmationEnregistree = nullptr;

// Values are bound by position, so their order must follow the placeholders in the SQL. The loop
// stops at the shorter of the two lists: a surplus value is ignored and a missing one leaves its
// parameter unset, without an error.
void preparer(TZylClientDataSet& ds, const QString& sql, const QVariantList& valeurs) {
  ds.Close();
  ds.SetText(sql);
  for (int i = 0; i < valeurs.size() && i < ds.Params().Count(); ++i) {
    // Money travels inside the QVariant as a custom type, so it is recognised by its metatype and
    // unwrapped before binding.
    if (valeurs[i].metaType() == QMetaType::fromType<Money>()) ds.Params()[i].SetAsMoney(valeurs[i].value<Money>());
    else ds.Params()[i].SetValue(valeurs[i]);
  }
}

// Reads the first column of the first row. No row and NULL both give 0, so a caller cannot tell
// them from a stored 0; Modifiable relies on this.
int entier(TZylClientDataSet& ds, const QString& sql, const QVariantList& valeurs) {
  preparer(ds, sql, valeurs);
  ds.Open();
  const int n = ds.IsEmpty() || ds.Fields(0).IsNull() ? 0 : ds.Fields(0).AsInteger();
  ds.Close();
  return n;
}

void executer(TZylClientDataSet& ds, const QString& sql, const QVariantList& valeurs) {
  preparer(ds, sql, valeurs);
  ds.Execute();
}

}  // namespace

// Hands back the previous registration so that a caller can restore it afterwards; passing null
// unregisters.
IConfirmationParOUI* SetConfirmationParOUI(IConfirmationParOUI* confirmation) {
  IConfirmationParOUI* precedente = confirmationEnregistree;
  confirmationEnregistree = confirmation;
  return precedente;
}

bool DemanderConfirmationParOUI(const QString& message) {
  if (UserInteraction::isRegistered())
    if (auto* c = dynamic_cast<IConfirmationParOUI*>(&UserInteraction::get())) return c->confirmerParOUI(message);
  // With nobody able to ask, this throws rather than answering false. Executer confirms before its
  // try block, so the exception reaches its caller and nothing has been changed yet.
  if (!confirmationEnregistree) throw Error(S("Aucune confirmation par OUI n'est disponible"));
  return confirmationEnregistree->confirmerParOUI(message);
}

// ---------------------------------------------------------------- individual

TSuppressionIndividu::TSuppressionIndividu(TFicheIndividu& fiche, SqlConnection* connection, DataSet* liste,
                                           TCalculSoldes* soldes)
    : fiche_(fiche), connection_(connection), liste_(liste), soldes_(soldes),
      requete_(std::make_unique<TZylClientDataSet>()) {
  requete_->SetConnection(connection);
  // Both hooks are replaceable members; Executer tests them before use, so an empty one simply
  // skips the biometric step.
  MorphoActif = [] { return IsMorphoActif(); };
  SupprimerMorpho = [](int individu) { SupprimerUtilisateurMorpho(individu); };
}

TSuppressionIndividu::~TSuppressionIndividu() = default;

// Two barriers in a row: a Yes/No box, then the typed OUI. Refusing the first returns silently,
// while failing the second also shows the cancellation notice.
bool ConfirmerSuppressionIndividu(const QString& nom) {
  if (AfficheMessageDlg(S("Confirmation de la suppression de l'individu ") + nom, MessageKind::Warning,
                        MsgButton::Oui | MsgButton::Non) != ModalResult::mrYes)
    return false;
  if (!DemanderConfirmationParOUI(
          S("Les historiques des passages et des mouvements financiers de cet individu seront également supprimés. ") +
          QLatin1Char('\r') + S("Pour confirmer la suppression de l'individu ") + nom + S(" taper OUI puis valider"))) {
    AfficheMessageTempo(S("La suppresion est annulée"), 650);
    return false;
  }
  return true;
}

// Within the class this name hides the free function preparer, which is why other members write
// ::preparer. The log line is written before the deletion starts, so it records a confirmed
// request, not a success.
bool TSuppressionIndividu::preparer(int id, const QString& nom, const TEcranSuppression&) {
  // 1 and 2. The question and the typed confirmation.
  if (!ConfirmerSuppressionIndividu(nom)) return false;
  // 3. The log.
  (void)id;
  LogMessage(S("-Suppression de l'individu ") + nom + S(" par l'utilisateur."), true, 0);
  return true;
}

// True means the deletion may go on, not that a backup exists: it is also returned when the SUP_
// tables are absent or when the operator accepts a faulty or failed backup. On false, removal of
// what was saved has been attempted.
bool TSuppressionIndividu::sauvegarder(int id, const TEcranSuppression& ecran) {
  // Declared outside the try so that the handler can see whether construction succeeded: if it
  // did, the module removes its own backup, otherwise a direct delete is issued.
  std::optional<TDeleteIndividuDataMod> dm;
  try {
    dm.emplace(nullptr, connection_);
    if (!TDeleteIndividuDataMod::TablesSupPresentes()) return true;  // no backup: the deletion goes on
    dm->SauvegarderIndividu(id, false);
    if (!dm->ErreurSauvegarde()) return true;
    if (Debug) {
      if (ecran.AfficherErreurs) ecran.AfficherErreurs(dm->GetErreurs(), S("Erreur"), S("Liste des erreurs"));
      else LogLines(dm->GetErreurs(), 0);
    }
    if (Confirmer(S("Il ya eu des erreurs lors de la sauvegarde de l'individu avant suppression, Confirmez-vous la "
                    "suppression de l'individu ?")))
      return true;
    dm->SupprimerSauvegarde(id);
    return false;
  } catch (const std::exception& e) {
    // He is not deleted without his backup unless the operator says so.
    if (DemandeOuiNon(S("Impossible de sauvegarder l'individu supprimé : ") + MessageException(e) +
                          S("\r\rSupprimer l'individu sans sauvegarde ?"),
                      false))
      return true;
    // A failed cleanup is only logged, so the operator's refusal still comes back as false instead
    // of being replaced by an exception.
    try {
      if (dm) dm->SupprimerSauvegarde(id);
      else executer(*requete_, S("delete from SUP_INDIVIDU where id=:ID"), {id});
    } catch (const std::exception& suppression) {
      LogError(S("Suppression de la sauvegarde de l'individu ") + QString::number(id), suppression);
    }
    return false;
  }
}

// Must run before the transaction, which recalculates the same calculator for individual 0 and
// deletes the row. The balances are copied into the result; without a calculator the structure
// keeps its default values.
TSoldesSuppression TSuppressionIndividu::SoldesFinaux(int individu) {
  TSoldesSuppression s;
  if (!soldes_) return s;
  soldes_->CalculSoldeIndividu(individu, false);
  const TPorteMonnaieTicket* ticket = soldes_->GetPorteMonnaieTicket();
  const TPorteMonnaieForfait* forfait = soldes_->GetPorteMonnaieForfait();
  // The ticket and forfait wallets are added into one figure, for example 12.50 and 3.00 give
  // 15.50. An absent wallet contributes a default Money.
  s.Restauration = (ticket ? ticket->GetSolde() : Money()) + (forfait ? forfait->GetSolde() : Money());
  s.Frais = soldes_->GetSoldeService(2);
  s.Cafeteria = soldes_->GetSoldeService(5);
  s.Photocopie = soldes_->GetSoldeService(7);
  s.Foyer = soldes_->GetSoldeService(9);
  return s;
}

// Gathers receipts in his name plus those with a line on one of his wallets; the union removes
// duplicates. The id is passed twice because each placeholder takes its own position.
QList<int> TSuppressionIndividu::FinancesConcernees(int individu) {
  TZylClientDataSet& q = *requete_;
  ::preparer(q,
             S("select ID from FINANCES where INDIVIDU = :ID union select v.ENCAISSEMENT from VENTILATION v join "
               "PORTE_MONNAIE pm on pm.ID = v.PORTE_MONNAIE where pm.INDIVIDU = :ID2"),
             {individu, individu});
  q.Open();
  QList<int> ids;
  for (q.First(); !q.Eof(); q.Next()) ids << q.Fields(0).AsInteger();
  q.Close();
  return ids;
}

// Stores the final balances on his history line. Having no such line is accepted and changes
// nothing.
void TSuppressionIndividu::ecrireHistorique(int id, const TSoldesSuppression& s) {
  TZylClientDataSet& q = *requete_;
  try {
    ::preparer(q, S("select * from H_INDIVIDU where INDIVIDU = :ID"), {id});
    q.Open();
    if (q.IsEmpty()) {
      q.Close();
      return;
    }
    // Only the first line returned is updated, by its own ID. That ID and the column test are
    // copied out here because q is closed and reused for the update.
    const int ligne = q.FieldByName(S("ID")).AsInteger();
    // SOLDE_FOYER may be missing from the table; the "select *" lets its presence be tested
    // without a second query.
    const bool foyer = q.FindField(S("SOLDE_FOYER")) != nullptr;
    q.Close();
    QString sql = S("update H_INDIVIDU set SOLDE_RESTAURATION = :R, SOLDE_FRAIS = :F, SOLDE_CAFETERIA = :C, "
                    "SOLDE_PHOTOCOPIE = :P");
    const auto m = [](Money v) { return QVariant::fromValue(v); };
    QVariantList valeurs{m(s.Restauration), m(s.Frais), m(s.Cafeteria), m(s.Photocopie)};
    // SQL and values grow together to keep positions aligned: with the column, six values ending
    // in the foyer balance and the line ID; without it, five.
    if (foyer) {
      sql += S(", SOLDE_FOYER = :FOYER");
      valeurs << m(s.Foyer);
    }
    sql += S(" where ID = :ID");
    valeurs << ligne;
    executer(q, sql, valeurs);
  } catch (const std::exception& e) {
    q.Close();
    LogMessage(S("Impossible de sauvegarder les infos de suppression d'un individu :") + MessageException(e), true, 0);
    // Normally a history failure is logged and the deletion continues. In Debug the rethrow leaves
    // the transaction body, so the whole deletion fails.
    if (Debug) throw;
  }
}

void TSuppressionIndividu::supprimer(int id) { executer(*requete_, S("delete from INDIVIDU where Id = :ID"), {id}); }

bool TSuppressionIndividu::existe(int id) {
  return entier(*requete_, S("select count(*) from INDIVIDU where ID = :ID"), {id}) > 0;
}

// Used after a failed deletion, when his line may already have been removed from the open list.
// Rereading brings the list back in step with the database; a failure here is only logged.
void TSuppressionIndividu::reouvrirListe(int id) {
  if (!liste_) return;
  try {
    liste_->Close();
    liste_->Open();
    liste_->Locate(S("ID"), id);
  } catch (const std::exception& e) {
    LogError(S("Réouverture de la liste des individus"), e);
  }
}

// Returns true only once the transaction has succeeded. False covers no current individual, a
// refusal or an error.
bool TSuppressionIndividu::Executer(const TEcranSuppression& ecran) {
  const int id = fiche_.IdCourant();
  if (!id) return false;
  // Its backup in the SUP_ tables and its history are written by the
  // deletion: the data layer judges them by the delete right.
  const ActionEnregistrement action(DomaineFicheIndiv, GenreAction::Suppression);
  const Field* champNom = fiche_.Individu().FindField(S("NOM"));
  const QString nom = champNom ? champNom->AsString() : QString();
  if (!preparer(id, nom, ecran)) return false;

  // Tells the handler whether there is a SUP_INDIVIDU table to clean. It stays false if the
  // failure comes before the backup step has finished.
  bool sauvegarde = false;
  try {
    // 4.
    fiche_.JustCreatedId = 0;
    if (ecran.ViderSuspensions) ecran.ViderSuspensions();
    // 5. The backup.
    if (!sauvegarder(id, ecran)) return false;
    sauvegarde = TDeleteIndividuDataMod::TablesSupPresentes();
    const TSoldesSuppression soldes = SoldesFinaux(id);
    // 6, 8 and 10 together: his final balances, his row and the receipts
    // his deletion leaves without owner nor line (only those that were his
    // or on his wallets).
    requete_->InWriteTransaction([&] {
      ecrireHistorique(id, soldes);
      // 7.
      try {
        // Locate ensures that the deleted line is his. Errors are ignored because the SQL delete
        // below does the work and existe checks the outcome.
        if (liste_ && liste_->Active() && liste_->Locate(S("ID"), id)) liste_->Delete();
      } catch (const std::exception&) {
      }
      fiche_.Individu().Close();
      if (soldes_) soldes_->CalculSoldeIndividu(0, false);
      // Must be read before his row goes, as the purge targets receipts whose INDIVIDU is null,
      // which his id can no longer find. If receipts 10 and 11 are listed and 10 still has a line
      // in VENTILATION, only 11 can be deleted.
      const QList<int> finances = FinancesConcernees(id);
      // 8.
      supprimer(id);
      // A delete that matches or removes nothing raises no error by itself, so the row is counted
      // again; throwing here abandons the transaction.
      if (existe(id)) throw Error(S("L'individu est toujours présent dans la base"));
      // 10.
      for (int finance : finances)
        executer(*requete_,
                 S("delete from FINANCES F where F.ID = :ID and F.INDIVIDU is null and not exists(select V.ID from "
                   "VENTILATION V where V.ENCAISSEMENT = F.ID)"),
                 {finance});
    });
  } catch (const std::exception& e) {
    AfficheMessage(S("Impossible de supprimer l'individu : ") + MessageException(e));
    // He stays: his backup would list him among the deleted.
    if (sauvegarde) {
      // His presence is checked again before the backup is dropped, so it is kept if he is in fact
      // gone. The separate try lets the list reopening and Annuler run even if this fails.
      try {
        if (existe(id)) executer(*requete_, S("delete from SUP_INDIVIDU where id=:ID"), {id});
      } catch (const std::exception& suppression) {
        LogError(S("Suppression de la sauvegarde de l'individu ") + QString::number(id), suppression);
      }
    }
    reouvrirListe(id);
    if (ecran.Annuler) ecran.Annuler();
    return false;
  }
  // 9. After the commit: the biometric database.
  if (MorphoActif && MorphoActif() && SupprimerMorpho) {
    // The deletion is already committed, so a biometric error is shown but does not change the
    // result, which remains true.
    try {
      SupprimerMorpho(id);
    } catch (const std::exception& e) {
      AfficheMessage(S("Erreur de suppression de l'individu dans Morphowave ") + MessageException(e));
    }
  }
  // 11, 12.
  if (ecran.AfficherCourant) ecran.AfficherCourant();
  AfficheMessageTempo(S("La suppresion est terminée"), 650);
  return true;
}

// ---------------------------------------------------------------- passages

TSuppressionPassage::TSuppressionPassage(const TContexteFiche& contexte, std::function<void(int)> supprimer,
                                         TZylClientDataSet& requete)
    : contexte_(contexte), supprimer_(std::move(supprimer)), requete_(requete) {}

bool TSuppressionPassage::PopupOuvert() const {
  return PlanFiche(contexte_).PopupPassages && AppliquerDroits(contexte_).PopupPassages;
}

// Matches lower-cased fragments anywhere in the service name: "CAFETERIA" contains "caf" and opens
// DetailCafet, while "Self" falls through to PassageManuel. Without the manual passage right, the
// name is not even examined.
TSuppressionPassage::Ouverture TSuppressionPassage::DoubleClic(const QString& service) const {
  if (!contexte_.DroitPassagesManuels) return Ouverture::Rien;
  const QString s = service.toLower();
  if (s.contains(S("caf")) || s.contains(S("pressing")) || s.contains(S("foyer"))) return Ouverture::DetailCafet;
  return Ouverture::PassageManuel;
}

// A database without the NON_MODIFIABLE column treats each passage as modifiable. With the column,
// NULL counts as 0 and therefore as modifiable too.
bool TSuppressionPassage::Modifiable(int passage) {
  if (!ColonneExiste(BoundAttachment(requete_), S("PASSAGE"), S("NON_MODIFIABLE")))
    return true;
  return entier(requete_, S("select NON_MODIFIABLE from PASSAGE where ID = :ID"), {passage}) == 0;
}

// AutreIndividu is reset on entry and set only on an ownership mismatch, so the caller can tell
// that false from a refusal or a missing right.
bool TSuppressionPassage::Supprimer(int passage, const QString& date, int individu, const QString& nom) {
  AutreIndividu = false;
  if (!PopupOuvert() || passage <= 0) return false;
  // The count is also 0 when the passage no longer exists, so a stale list ends here as well.
  if (entier(requete_, S("select count(*) from PASSAGE where ID = :ID and INDIVIDU = :INDIVIDU"), {passage, individu}) == 0) {
    AutreIndividu = true;
    AfficheMessage(S("Ce passage n'est pas un passage de ") + nom + S(" : la liste des passages est relue."));
    return false;
  }
  if (Modifiable(passage)) {
    if (!Confirmer(S("Confirmer la suppression du passage du ") + date + S(" de ") + nom + S(" ?"))) return false;
  } else {
    if (!Confirmer(S("Ce passage de ") + nom + S(" est non modifiable.\r\rVoulez vous tout de même le supprimer ?")))
      return false;
    // A non-modifiable passage needs both the explicit confirmation and the password; failing
    // either leaves it in place.
    if (!DemanderZylPassword()) return false;
  }
  supprimer_(passage);
  return true;
}
