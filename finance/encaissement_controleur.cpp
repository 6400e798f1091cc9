/*
 * Carries a movement of FINANCES and its VENTILATION lines from entry to storage, and also deletes
 * movements, marks direct debits as rejected and charges cards. Ajouter or Modifier opens an entry
 * and sets Saisie to 1 or 2; Valider stores it or Annuler drops it, and both then put Saisie back
 * to 0. In between, ChargerPayeur fills the record from an individual, while the split stays
 * behind the ventilation_ interface until Valider has it stored. A card payment is recorded apart
 * from the receipt and kept in PaiementCarteEnAttente, so a save that failed can be repeated
 * without charging again. Many reads share cdm2_.SelectCDS, so each one must take its values
 * before the next statement replaces them.
 */
#include "finance/encaissement_controleur.h"
#include "app/data/cdm2.h"
#include "app/session/droits_actions.h"
#include "finance/mouvements.h"
#include "finance/paiement_carte_attente.h"
#include "finance/pre_encaissement_dm.h"
#include "finance/validation_mouvement.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/bic.h"
#include "foundation/common/constants.h"
#include "foundation/common/iban.h"
#include "foundation/common/input_helpers.h"
#include "foundation/common/messages.h"
#include "foundation/common/rib_iban.h"
#include "foundation/data/logger.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/dataset_provider.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_query.h"
#include "platform/data/write_guard.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QSysInfo>
#include <optional>

namespace {
// Serves twice: as the DESIGNATION that identifies the card mode and as the REFERENCE written on a
// receipt paid by card. Both are compared exactly, brackets included.
const QString CarteBancaire = QStringLiteral("<CARTE BANCAIRE>");
const QString Prelevement = QStringLiteral("<PRELEVEMENT>");
// The widths of the columns the payer's texts go into.
constexpr int LongueurTire = 30;
// Texts are cut to these widths when the payer is loaded and again in Valider, since they can be
// retyped in between.
constexpr int LongueurNomPrenom = 60;

// Tries the dataset's own connection, then the one behind its provider's query. The result is
// nullptr when neither exists or the query's connection is of another class, so callers must test
// it.
SqlConnection* connexionDe(TZylClientDataSet& ds) {
  if (SqlConnection* c = ds.BoundSQLConnection()) return c;
  if (DataSetProvider* p = ds.Provider())
    if (SqlQuery* q = p->Query()) return dynamic_cast<SqlConnection*>(q->Connection());
  return nullptr;
}

// A missing column, a Null and a stored 0 all give 0, which the callers read as "none".
int entier(const Field* f) { return f && !f->IsNull() ? f->AsInteger() : 0; }
// The way back: 0 becomes Null, so that a column holding a reference does not store an ID of 0.
QVariant entierOuNull(int v) { return v == 0 ? QVariant() : QVariant(v); }

// A statement with named parameters on the module's scratch dataset.
class Requete {
public:
  // Closes the dataset first, so rows still open from an earlier Requete on it are lost. The
  // dataset is borrowed, not owned.
  explicit Requete(TZylClientDataSet& ds, const char* sql) : ds_(ds) {
    ds_.Close();
    ds_.SetText(S(sql));
  }
  // Returns the object itself so that bindings can be chained; the name must be one used in the
  // statement.
  Requete& lier(const char* nom, const QVariant& valeur) {
    ds_.Params().ParamByName(S(nom)).SetValue(valeur);
    return *this;
  }
  // The rows stay open after the Requete is gone, and the caller closes the dataset.
  TZylClientDataSet& ouvrir() {
    ds_.Open();
    return ds_;
  }
  int executer() { return ds_.Execute(); }

private:
  TZylClientDataSet& ds_;
};
}  // namespace

QString TEncaissementControleur::MessageTransactionAnnulee() {
  return QStringLiteral("Transaction annulée ! \r\rVeuillez recommencer, changer de mode de paiement ou annuler "
                        "l'encaissement ");
}

QString TEncaissementControleur::MessageRejetInconnu() {
  return QStringLiteral("Impossible d'annuler le rejet : la répartition du prélèvement sur ses lignes n'est pas "
                        "connue");
}

QString TEncaissementControleur::MessageValidationEnCours() {
  return QStringLiteral("Une validation de l'encaissement est déjà en cours.");
}

QString TEncaissementControleur::MessagePaiementEnAttente(Money montant) {
  return QStringLiteral("Un paiement par carte de ") + MontantToStr(montant) +
         QStringLiteral(" est en attente : il restera dans la liste des paiements sans encaissement.");
}

QString TEncaissementControleur::MessageMontantPaye(Money montant) {
  return QStringLiteral("Le montant ne peut plus être modifié : ") + MontantToStr(montant) +
         QStringLiteral(" a été payé par carte.");
}

QString TEncaissementControleur::MessageIndividuPaye(Money montant) {
  return QStringLiteral("L'individu ne peut plus être modifié : ") + MontantToStr(montant) +
         QStringLiteral(" a été payé par carte.");
}

QString TEncaissementControleur::MessageModePaye(Money montant) {
  return QStringLiteral("Le mode de paiement ne peut plus être modifié : ") + MontantToStr(montant) +
         QStringLiteral(" a été payé par carte.");
}

namespace {
// Validations running in the receipts windows (a card dialog's loop is one).
int validationsEnCours = 0;

// Holds the "validation running" state for the length of a scope: the controller's own flag, which
// bars a second entry, and the count shared by all controllers.
class ValidationUnique {
public:
  // Throws before touching anything. The destructor of an object whose constructor threw does not
  // run, so the flag and the count of the running validation stay right.
  explicit ValidationUnique(bool& enCours) : enCours_(enCours) {
    if (enCours_) throw Error(TEncaissementControleur::MessageValidationEnCours());
    enCours_ = true;
    ++validationsEnCours;
  }
  // Runs on each way out of Valider, exceptions and refused questions included; otherwise the
  // controller would stay locked.
  ~ValidationUnique() {
    enCours_ = false;
    --validationsEnCours;
  }
  // A copy would lower the count twice for one validation.
  ValidationUnique(const ValidationUnique&) = delete;
  ValidationUnique& operator=(const ValidationUnique&) = delete;

private:
  bool& enCours_;
};
}  // namespace

// True if any controller is validating, whereas validationEnCours_ speaks for one controller only.
bool TEncaissementControleur::UneValidationEnCours() { return validationsEnCours > 0; }

// The data module and the split are kept by reference and must outlive the controller. The service
// callbacks may be left empty: each is tested before it is called.
TEncaissementControleur::TEncaissementControleur(TCDM2& cdm2, IVentilationEncaissement& ventilation,
                                                 ServicesEncaissement services)
    : cdm2_(cdm2), ventilation_(ventilation), services_(std::move(services)) {}

TEncaissementControleur::~TEncaissementControleur() = default;

TZylClientDataSet& TEncaissementControleur::Finances() const { return cdm2_.FinancesCDS; }
TZylClientDataSet& TEncaissementControleur::Lignes() const { return cdm2_.VentilationCDS; }

// Gives an empty text for no mode or an unknown one, which matches neither the card nor the direct
// debit designation. The table of modes is opened on first use.
QString TEncaissementControleur::designationMode(int mode) const {
  if (mode <= 0) return QString();
  TZylClientDataSet& modes = cdm2_.ModeReglementCDS;
  if (!modes.Active()) modes.Open();
  return modes.Lookup(S("ID"), mode, S("DESIGNATION")).toString();
}

// ------------------------------------------------------------------ entry

void TEncaissementControleur::OuvrirLignes(int finance) {
  // Replaces the lines on display by those of one movement. For an ID just drawn the result is
  // empty, but its columns are ready to receive the split.
  TZylClientDataSet& lignes = Lignes();
  lignes.Close();
  lignes.SetText(S(" select * from VENTILATION where ENCAISSEMENT = :ENCAISSEMENT"));
  lignes.Params().ParamByName(S("ENCAISSEMENT")).SetAsInteger(finance);
  lignes.Open();
}

// An entry still open is validated first, and an exception from that validation stops the new one
// before it starts.
void TEncaissementControleur::Ajouter() {
  Copie = false;
  if (Saisie != 0) Valider();
  // A new entry charges again: a payment left pending stays in the list of
  // payments without a receipt.
  PaiementCarteEnAttente.reset();
  TZylClientDataSet& finances = Finances();
  if (!finances.Active()) finances.Open();
  // Tested before Append, so that a missing server module leaves no half-made record.
  TServeurRDM* serveur = ServeurRDM();
  if (!serveur) throw Error(QStringLiteral("Module serveur non créé"));
  finances.Append();
  // The ID is drawn when the entry starts, not when it is saved: the lines are opened by it, and a
  // pending card payment is tied to its entry through it.
  const int id = serveur->GetNewId(S("FINANCES")).toInt();
  finances.FieldByName(S("ID")).SetAsInteger(id);
  OuvrirLignes(id);
  ventilation_.Vider();
  rejetEnAttente_.reset();
  // Set last, when the record, its ID and its lines are all ready.
  Saisie = 1;
}

// Starts a new entry and copies the amount and split of the current movement into it. On false the
// new entry is still open, only empty: there was no current record, or it is not of TYPE_ENREG 1.
bool TEncaissementControleur::AjouterIdentique() {
  // Read before Ajouter, whose Append moves the dataset to the new record.
  const int source = Finances().Active() && !Finances().IsEmpty() ? Finances().FieldByName(S("ID")).AsInteger() : 0;
  Ajouter();
  if (source <= 0) return false;
  TZylClientDataSet& lu = cdm2_.SelectCDS;
  Requete(lu, "select id,montant from FINANCES where TYPE_ENREG=1 and id= :ID").lier("ID", source).ouvrir();
  const bool trouve = !lu.IsEmpty();
  const Money montant = trouve ? lu.FieldByName(S("MONTANT")).AsMoney() : Money();
  // The amount was taken out first; the shared dataset is then free for CopierDetail.
  lu.Close();
  if (!trouve) return false;
  // Has to follow Ajouter, which resets it. While it is true, loading a payer keeps the copied
  // amount and split instead of clearing them.
  Copie = true;
  Finances().FieldByName(S("MONTANT")).SetAsMoney(montant);
  ventilation_.CopierDetail(source);
  return true;
}

// A false means nothing was opened: no current record, or the change was not authorised. Saisie
// then keeps its value.
bool TEncaissementControleur::Modifier() {
  TZylClientDataSet& finances = Finances();
  if (!finances.Active() || finances.IsEmpty()) return false;
  // The argument tells a change (false) from a deletion (true, as in Supprimer).
  if (!cdm2_.AutoriserModifFinance(false)) return false;
  Copie = false;
  const int id = finances.FieldByName(S("ID")).AsInteger();
  OuvrirLignes(id);
  finances.Edit();
  // A rejection box ticked during an earlier entry must not be applied to this one.
  rejetEnAttente_.reset();
  Saisie = 2;
  return true;
}

// Drops the entry and its unsaved changes. It returns false, with everything left as it was, when
// the user prefers to keep an entry whose card payment has already been taken.
bool TEncaissementControleur::Annuler() {
  // The card dialog runs its own event loop inside Valider, so a cancel can arrive while the
  // record is being saved; it would pull the record from under that save.
  if (validationEnCours_) throw Error(MessageValidationEnCours());
  if (PaiementCarteEnAttente && !ConfirmerMessage(MessagePaiementEnAttente(PaiementCarteEnAttente->Montant)))
    return false;
  if (PaiementCarteEnAttente)
    LogMessage(QStringLiteral("Paiement carte bancaire %1 laissé sans reçu (encaissement annulé)")
                   .arg(PaiementCarteEnAttente->Id),
               true, 1);
  // Forgets the payment in memory only. Its row in PAIEMENT_CB_ATTENTE is not touched here.
  PaiementCarteEnAttente.reset();
  Copie = false;
  ventilation_.Vider();
  TZylClientDataSet& finances = Finances();
  // First the edit in progress, then the changes posted but not yet applied: Cancel alone would
  // leave the latter waiting for the next save.
  if (finances.IsEditing()) finances.Cancel();
  if (finances.ChangeCount() > 0) finances.CancelUpdates();
  if (Lignes().Active() && Lignes().ChangeCount() > 0) Lignes().CancelUpdates();
  rejetEnAttente_.reset();
  Saisie = 0;
  return true;
}

// ------------------------------------------------------------------ payer

bool TEncaissementControleur::ChargerPayeur(int individu) { return charger(S("i.id"), individu); }

// Surrounding blanks are ignored, so " 123 " looks for badge 123. "12a" is passed on as Null,
// which clears the payer's fields like an unknown badge.
bool TEncaissementControleur::ChargerPayeurBadge(const QString& badge) {
  bool nombre = false;
  const qlonglong valeur = badge.trimmed().toLongLong(&nombre);
  // Typed text never reaches the statement: what is not a number is nobody.
  return charger(S("i.badge"), nombre ? QVariant(valeur) : QVariant());
}

// Shared by both searches. The column name goes into the text and must stay a constant given by
// the callers; the value is bound. When nobody is found the payer's fields are emptied and the
// result is false, but the amount and split are kept.
bool TEncaissementControleur::charger(const QString& colonne, const QVariant& valeur) {
  TZylClientDataSet& finances = Finances();
  if (!finances.IsEditing()) finances.Edit();
  TZylClientDataSet& lu = cdm2_.SelectCDS;
  bool trouve = false;
  // An absent value skips the query and counts as not found.
  if (valeur.isValid() && !valeur.isNull()) {
    lu.Close();
    lu.SetText(QStringLiteral("select r.mode, r.organisme, r.compensation, r.responsable, r.RIB, r.BIC, "
                              "r.TIRE_BENEFICIAIRE, i.id, i.badge, i.nom, i.prenom  from INDIVIDU i left join "
                              "RESPONSABLE r on i.responsable = r.id where ") +
               colonne + QStringLiteral(" = :VALEUR"));
    lu.Params().ParamByName(S("VALEUR")).SetValue(valeur);
    lu.Open();
    trouve = !lu.IsEmpty();
  }
  // Columns the dataset does not have are passed over silently, so the same code serves datasets
  // with fewer fields.
  auto ecrire = [&finances](const char* nom, const QVariant& v) {
    if (Field* f = finances.FindField(S(nom))) f->SetValue(v);
  };
  if (!trouve) {
    lu.Close();
    for (const char* nom : {"INDIVIDU", "BADGE", "NOM_PRENOM", "MODE", "ORGANISME", "COMPENSATION", "TIRE"})
      ecrire(nom, QVariant());
    return false;
  }
  // A new payer makes the typed amount and split meaningless, except in a copied entry, where they
  // are the very thing to keep.
  if (!Copie) {
    ventilation_.Vider();
    ecrire("MONTANT", QVariant());
  }
  // Emptied before being filled: MODE and COMPENSATION are written below only under a condition,
  // and the previous payer's values would otherwise remain.
  for (const char* nom : {"MODE", "ORGANISME", "COMPENSATION", "TIRE", "RECU"}) ecrire(nom, QVariant());
  const int individu = lu.FieldByName(S("ID")).AsInteger();
  ecrire("INDIVIDU", individu);
  ecrire("BADGE", lu.FieldByName(S("BADGE")).Value());
  const int mode = entier(lu.FindField(S("MODE")));
  TZylClientDataSet& modes = cdm2_.ModeReglementCDS;
  if (!modes.Active()) modes.Open();
  // A mode missing from the table of modes is not taken over, so the field stays empty rather than
  // pointing to nothing.
  if (mode != 0 && modes.Lookup(S("ID"), mode, S("ID")).isValid() &&
      !modes.Lookup(S("ID"), mode, S("ID")).isNull())
    ecrire("MODE", mode);
  ecrire("ORGANISME", entierOuNull(entier(lu.FindField(S("ORGANISME")))));
  const int ville = entier(lu.FindField(S("COMPENSATION")));
  TZylClientDataSet& villes = cdm2_.Ville1CDS;
  if (!villes.Active()) villes.Open();
  // The same precaution for the town; ORGANISME above is taken without a lookup.
  if (ville != 0 && !villes.Lookup(S("ID"), ville, S("ID")).isNull()) ecrire("COMPENSATION", ville);
  const QString beneficiaire = lu.FieldByName(S("TIRE_BENEFICIAIRE")).AsString();
  // The beneficiary wins; when it is empty or blank, the RESPONSABLE text of the guardian's row is
  // used.
  const QString tire = beneficiaire.trimmed().isEmpty() ? lu.FieldByName(S("RESPONSABLE")).AsString() : beneficiaire;
  // Cut after upper-casing, not before, because capitals can be longer: "ß" becomes "SS".
  ecrire("TIRE", tire.toUpper().left(LongueurTire));
  finances.FieldByName(S("DATE_ENCAISSEMENT")).SetAsDateTime(DateTime::today());
  ecrire("NOM_PRENOM", (lu.FieldByName(S("NOM")).AsString() + QLatin1Char(' ') +
                        lu.FieldByName(S("PRENOM")).AsString())
                           .left(LongueurNomPrenom));
  // Only this type of movement takes over the guardian's bank details; for the others RIB and BIC
  // are left as they are.
  if (TypeEnreg == 3) {
    ecrire("RIB", lu.FieldByName(S("RIB")).Value());
    ecrire("BIC", lu.FieldByName(S("BIC")).Value());
  }
  lu.Close();
  ventilation_.SetIndividu(individu);
  // The last validated amount is offered only where no amount stands, so a copied one is not
  // overwritten.
  if (ProposerDernierMontant && !DernierMontant.isZero() &&
      finances.FieldByName(S("MONTANT")).AsMoney().isZero()) {
    finances.FieldByName(S("MONTANT")).SetAsMoney(DernierMontant);
    try {
      // A split that refuses the amount does not undo the payer's loading: the amount stays in the
      // field and the error is dropped.
      ventilation_.SetMontant(DernierMontant);
    } catch (const std::exception&) {
    }
  }
  return true;
}

// ------------------------------------------------------------------ validation

void TEncaissementControleur::verifier() {
  // Each refusal is thrown as a TSaisieException that names the input concerned along with the
  // message. The order of the tests decides which one the user sees first.
  TZylClientDataSet& finances = Finances();
  if (entier(finances.FindField(S("INDIVIDU"))) == 0)
    throw TSaisieException(S("NomPrenomLCB"), QStringLiteral("Individu non sélectionné"));
  // Only a missing amount is refused. Zero passes, and a negative amount is left to questions().
  if (finances.FieldByName(S("MONTANT")).IsNull())
    throw TSaisieException(S("EditMontant"), QStringLiteral("Montant non mentionné "));
  // Checked only when the field is shown, since the user could not correct one that is hidden.
  if (const Field* rib = finances.FindField(S("RIB")); rib && RibVisible) {
    try {
      // Exceptions that already name an input pass unchanged; other errors are wrapped below so
      // that they point to the RIB field.
      VerifieRIBIBAN(rib->AsString());
    } catch (const TSaisieException&) {
      throw;
    } catch (const std::exception& e) {
      throw TSaisieException(S("DBEditRIB"), MessageException(e));
    }
  }
  // Unlike the RIB, an empty or blank BIC is not even submitted to the check.
  if (const Field* bic = finances.FindField(S("BIC")); bic && BicVisible && !bic->AsString().trimmed().isEmpty()) {
    try {
      TBIC::Verifier(bic->AsString());
    } catch (const TSaisieException&) {
      throw;
    } catch (const std::exception& e) {
      throw TSaisieException(S("DBEditBIC"), MessageException(e));
    }
  }
  ventilation_.Verifier();
}

// Asks the doubtful points one after another; the first refusal ends the list and the save. It
// runs after verifier(), so the user is not questioned about an entry that would be rejected
// anyway.
bool TEncaissementControleur::questions() {
  TZylClientDataSet& finances = Finances();
  if (entier(finances.FindField(S("MODE"))) == 0 &&
      !ConfirmerMessage(QStringLiteral("Absence de mode. Souhaitez-vous valider le mouvement ?")))
    return false;
  if (finances.FieldByName(S("MONTANT")).AsMoney() < Money() &&
      !ConfirmerMessage(QStringLiteral("Montant saisi négatif. Souhaitez-vous valider le mouvement ?")))
    return false;
  bool avertir = false;
  try {
    TZylClientDataSet& lu = cdm2_.SelectCDS;
    // The warning needs both the option and at least one account, because without accounts nobody
    // could fill one in. If either read fails, the warning is skipped and the save goes on.
    avertir = lu.GetSQLInteger(S("select WARNING_NO_COMPTE from PARAM_APPLI")) == 1 &&
              lu.GetSQLInteger(S("select count(*) from COMPTE")) > 0;
  } catch (const std::exception&) {
    avertir = false;
  }
  if (avertir && !ventilation_.ComptesRenseignes(true) &&
      !ConfirmerMessage(QStringLiteral("Compte non renseigné. Souhaitez vous valider le mouvement ?")))
    return false;
  if (Saisie == 2 &&
      !ConfirmerMessage(QStringLiteral("Modification d'un ") + DesignationTypeEnreg(TypeEnreg) +
                        QStringLiteral(" du ") +
                        finances.FieldByName(S("DATE_ENCAISSEMENT")).AsDateTime().toString(S("dd/MM/yyyy")) +
                        QStringLiteral(". Souhaitez vous valider ces modifications ?")))
    return false;
  return true;
}

// Returns the ID of the row in PAIEMENT_CB_ATTENTE, which Valider links to the receipt once that
// is written.
int TEncaissementControleur::enregistrerPaiementCarte(Money montant) {
  SqlConnection* connexion = connexionDe(Finances());
  if (!connexion) throw Error(QStringLiteral("aucune connexion"));
  // Committed alone, whatever becomes of the receipt: the money was taken.
  return EnregistrerPaiementCarteAttente(*connexion, montant, entierOuNull(entier(Finances().FindField(S("INDIVIDU")))));
}

// Returns false when there is nothing to save or a question was refused, and throws when a check
// or the writing fails; in those cases Saisie is kept. The order matters: rounding, checks,
// questions, then the card charge, then the writing, so that money is taken as late as possible.
bool TEncaissementControleur::Valider() {
  ValidationUnique unique(validationEnCours_);
  Copie = false;
  TZylClientDataSet& finances = Finances();
  finances.CheckActive();
  // A record put in edit outside an entry, as ChargerPayeur can do, still goes through with Saisie
  // at 0 and is treated as a modification.
  if (!finances.IsEditing() && Saisie == 0) return false;
  // A receipt added updates the wallets and the individual: all of it is the add.
  const ActionEnregistrement action(DomaineEncaissements, Saisie == 1 ? GenreAction::Ajout : GenreAction::Modification);
  const int id = finances.FieldByName(S("ID")).AsInteger();
  // Checked, charged and stored as the installation rounds it.
  if (Field& montant = finances.FieldByName(S("MONTANT")); !montant.IsNull()) {
    const Money auCentime = ArrondiMontant(montant.AsMoney());
    // Written back only when rounding changes something, so an exact amount does not put the
    // record in edit for nothing.
    if (auCentime != montant.AsMoney()) {
      if (!finances.IsEditing()) finances.Edit();
      montant.SetAsMoney(auCentime);
    }
  }
  // A payment charged for another entry is never this one's.
  if (PaiementCarteEnAttente && (Saisie != 1 || PaiementCarteEnAttente->Mouvement != id))
    PaiementCarteEnAttente.reset();
  // A retry after the card was charged: the amount, the individual and the mode must still be
  // those that were paid. With 50 charged, a retry at 60 is refused on the amount, and going back
  // to 50 lets it through without a new charge.
  if (PaiementCarteEnAttente) {
    const PaiementCarteNonRecu& p = *PaiementCarteEnAttente;
    const Field& montant = finances.FieldByName(S("MONTANT"));
    if (montant.IsNull() || montant.AsMoney() != p.Montant)
      throw TSaisieException(S("EditMontant"), MessageMontantPaye(p.Montant));
    if (entier(finances.FindField(S("INDIVIDU"))) != p.Individu)
      throw TSaisieException(S("NomPrenomLCB"), MessageIndividuPaye(p.Montant));
    if (designationMode(entier(finances.FindField(S("MODE")))) != CarteBancaire)
      throw TSaisieException(S("Mode"), MessageModePaye(p.Montant));
  }
  verifier();
  if (!questions()) return false;

  const bool nouveau = Saisie == 1;
  // Kept in a local before the card dialog can run its loop, so that the whole save works with one
  // value.
  const int saisie = Saisie;
  const int mode = entier(finances.FindField(S("MODE")));
  // Charges only a new receipt of type 1 in the card mode, with the service active and no payment
  // pending. The last condition is what stops a retry from charging a second time.
  const bool carte = nouveau && TypeEnreg == 1 && !PaiementCarteEnAttente && mode > 0 && services_.CarteActivee &&
                     services_.CarteActivee() && designationMode(mode) == CarteBancaire;
  SqlConnection* connexion = connexionDe(finances);
  if (!connexion) throw Error(QStringLiteral("aucune connexion"));
  // On a retry this is the payment already taken; it is linked to the receipt below just like a
  // new one.
  int paiement = PaiementCarteEnAttente ? PaiementCarteEnAttente->Id : 0;
  try {
    // The split, the movement, the payment's link and the pre-receipt mark are committed together
    // or not at all.
    WriteGuard guard(*connexion);
    // Must come first: the lines have to hold the split before rejeterLignes goes through them and
    // ValiderMouvement writes them.
    ventilation_.Enregistrer();
    if (!finances.IsEditing()) finances.Edit();
    // A 0 in these fields means "none chosen" and is stored as Null.
    for (const char* nom : {"MODE", "ORGANISME", "COMPENSATION"})
      if (Field* f = finances.FindField(S(nom)); f && !f->IsNull() && f->AsInteger() == 0) f->Clear();
    finances.FieldByName(S("TYPE_ENREG")).SetAsInteger(TypeEnreg);
    if (Field* rib = finances.FindField(S("RIB"))) {
      const QString reference = finances.FieldByName(S("REFERENCE")).AsString();
      // A valid account number typed as the reference also fills an empty RIB. Any other reference
      // leaves the RIB alone, apart from its clean-up.
      if (TRIB_IBAN::IsValide(reference) && rib->AsString().trimmed().isEmpty())
        rib->SetAsString(TIBAN::Nettoyer(reference));
      else
        rib->SetAsString(TIBAN::Nettoyer(rib->AsString()));
    }
    // Covers texts typed after the payer was loaded: a TIRE of 34 characters keeps its first 30.
    for (auto [nom, longueur] : {std::pair{"TIRE", LongueurTire}, std::pair{"NOM_PRENOM", LongueurNomPrenom}})
      if (Field* f = finances.FindField(S(nom)); f && f->AsString().size() > longueur)
        f->SetAsString(f->AsString().left(longueur));
    // The box ticked during the entry takes effect only here, on the final amounts and within the
    // transaction.
    if (rejetEnAttente_) rejeterLignes(*rejetEnAttente_);
    if (carte) {
      // The last thing before the writing: every check passed and every
      // question was answered.
      const Money montant = finances.FieldByName(S("MONTANT")).AsMoney();
      // A missing payment service counts as a refusal. The exception leaves before any payment is
      // recorded, so the next attempt will charge.
      if (!services_.PayerParCarte || !services_.PayerParCarte(montant)) throw Error(MessageTransactionAnnulee());
      paiement = enregistrerPaiementCarte(montant);
      // Remembered before anything else can fail: from here on, an error leads to a retry that
      // reuses this payment.
      PaiementCarteEnAttente = PaiementCarteNonRecu{paiement, id, entier(finances.FindField(S("INDIVIDU"))), montant};
      // PaiementCarte looks for this mark to warn before charging the same receipt again.
      finances.FieldByName(S("REFERENCE")).SetAsString(CarteBancaire);
      LogMessage(QStringLiteral("Paiement carte bancaire accepté (%1) pour le mouvement %2").arg(paiement).arg(id),
                 true, 1);
    }
    // The last two arguments tell a change from an addition; both are false for a record edited
    // outside an entry.
    ValiderMouvement(finances, Lignes(), saisie == 2, nouveau);
    if (paiement > 0) {
      // Belongs to the receipt's transaction: if the save is rolled back the link goes too, and
      // the payment remains one without a receipt.
      Statement lien(guard.transaction(), S("update PAIEMENT_CB_ATTENTE set FINANCES = ? where ID = ?"));
      lien.setParam(0, id);
      lien.setParam(1, paiement);
      lien.execute();
    }
    if (ModePreEncaissement) GetPreEncaissementDM()->MarquerValide(id);
    guard.commit();
  } catch (const std::exception& e) {
    // The entry stays as typed; the rows' changes are still to be written.
    // The guard has rolled back the transaction it started; one it joined
    // belongs to its owner.
    if (PaiementCarteEnAttente)
      LogMessage(QStringLiteral("Paiement carte bancaire %1 sans reçu : %2").arg(PaiementCarteEnAttente->Id).arg(MessageException(e)),
                 true, 1);
    // The record may have been posted before the error. It is put back in edit so that the user
    // can correct it and validate again.
    if (!finances.IsEditing() && finances.Active() && !finances.IsEmpty()) finances.Edit();
    throw;
  }
  // Only after the commit: cleared earlier, a failed save would forget the payment and charge
  // again.
  PaiementCarteEnAttente.reset();
  rejetEnAttente_.reset();
  // Offered by charger for the next payer. A movement saved as rejected has an amount of zero,
  // which is not offered.
  DernierMontant = finances.FieldByName(S("MONTANT")).AsMoney();

  if (services_.ModeIBAN && services_.ModeIBAN() && services_.AjouterBICIBAN) {
    const QString bic = finances.FindField(S("BIC")) ? finances.FieldByName(S("BIC")).AsString() : QString();
    const QString rib = finances.FieldByName(S("RIB")).AsString();
    // Both are needed to record the pair. The receipt is already committed, so an error in
    // recording them is ignored.
    if (!bic.trimmed().isEmpty() && !rib.trimmed().isEmpty()) {
      try {
        services_.AjouterBICIBAN(bic, rib);
      } catch (const std::exception&) {
      }
    }
  }
  // Offered for new movements with a mode only. A printing error is logged and shown but does not
  // make the save fail.
  if (nouveau && mode > 0 && services_.DemanderImpression && services_.DemanderImpression(mode)) {
    try {
      if (services_.ImprimerRecu) services_.ImprimerRecu(id);
    } catch (const std::exception& e) {
      LogMessage(QStringLiteral("Impossible d'imprimer un reçu : ") + MessageException(e), true, 1);
      AfficheMessage(QStringLiteral("Impossible d'imprimer un reçu"));
    }
  }
  // Runs after the commit and in a guard of its own, so an error here is shown without touching
  // the stored receipt.
  if (PayeurModifie) {
    try {
      enregistrerPayeurResponsable(entier(finances.FindField(S("INDIVIDU"))));
    } catch (const std::exception& e) {
      AfficheMessage(MessageException(e));
    }
  }
  Saisie = 0;
  return true;
}

// Keeps the entry's payment details as the guardian's defaults, creating the guardian if the
// individual has none. What is already there wins: a guardian with mode 3 and no RIB, given an
// entry with mode 5 and a RIB, keeps mode 3 and receives the RIB.
void TEncaissementControleur::enregistrerPayeurResponsable(int individu) {
  if (individu <= 0) return;
  TZylClientDataSet& finances = Finances();
  SqlConnection* connexion = connexionDe(finances);
  if (!connexion) return;
  TServeurRDM* serveur = ServeurRDM();
  TZylClientDataSet& lu = cdm2_.SelectCDS;
  // One transaction for the new guardian, the link from the individual and the details, so that a
  // failure leaves no guardian to whom nobody refers.
  WriteGuard::run(*connexion, [&] {
    Requete(lu, "select RESPONSABLE from INDIVIDU where ID = :ID").lier("ID", individu).ouvrir();
    // Leaves the lambda only: an individual not found ends the work without an error.
    if (lu.IsEmpty()) return;
    int responsable = entier(lu.FindField(S("RESPONSABLE")));
    lu.Close();
    if (responsable == 0) {
      if (!serveur) throw Error(QStringLiteral("Module serveur non créé"));
      responsable = serveur->GetNewId(S("RESPONSABLE")).toInt();
      // The row starts with its ID alone. All its other details are then filled by the common
      // update below, which finds them empty.
      Requete(lu, "insert into RESPONSABLE (ID) values (:ID)").lier("ID", responsable).executer();
      Requete(lu, "update INDIVIDU set RESPONSABLE = :RESPONSABLE where ID = :ID")
          .lier("RESPONSABLE", responsable)
          .lier("ID", individu)
          .executer();
    }
    // Zero becomes Null, and in the update a Null given to coalesce leaves the column as it was.
    auto valeur = [&finances](const char* nom) {
      const Field* f = finances.FindField(S(nom));
      return f && !f->IsNull() && f->AsInteger() != 0 ? QVariant(f->AsInteger()) : QVariant();
    };
    // Goes into two columns under two rules: RESPONSABLE when it is Null, TIRE_BENEFICIAIRE when
    // it is Null or empty. It is bound under two names for that.
    const QString tire = finances.FieldByName(S("TIRE")).AsString().trimmed();
    // Bank details are taken only from fields that are shown; what the user could not see is not
    // copied to the guardian.
    const QString rib = RibVisible ? finances.FieldByName(S("RIB")).AsString().trimmed() : QString();
    const QString bic = BicVisible && finances.FindField(S("BIC")) ? finances.FieldByName(S("BIC")).AsString().trimmed()
                                                                       : QString();
    // Only what the guardian lacks is filled.
    Requete(lu,
            "update RESPONSABLE set MODE = coalesce(MODE, :MODE), ORGANISME = coalesce(ORGANISME, :ORGANISME), "
            "COMPENSATION = coalesce(COMPENSATION, :COMPENSATION), RESPONSABLE = coalesce(RESPONSABLE, :TIRE), "
            "TIRE_BENEFICIAIRE = case when coalesce(TIRE_BENEFICIAIRE, '') = '' then :TIRE2 else TIRE_BENEFICIAIRE "
            "end, RIB = case when coalesce(RIB, '') = '' then :RIB else RIB end, "
            "BIC = case when coalesce(BIC, '') = '' then :BIC else BIC end where ID = :ID")
        .lier("MODE", valeur("MODE"))
        .lier("ORGANISME", valeur("ORGANISME"))
        .lier("COMPENSATION", valeur("COMPENSATION"))
        .lier("TIRE", tire.isEmpty() ? QVariant() : QVariant(tire))
        .lier("TIRE2", tire.isEmpty() ? QVariant() : QVariant(tire))
        .lier("RIB", rib.isEmpty() ? QVariant() : QVariant(rib))
        .lier("BIC", bic.isEmpty() ? QVariant() : QVariant(bic))
        .lier("ID", responsable)
        .executer();
  });
}

// ------------------------------------------------------------------ deletion

bool TEncaissementControleur::Supprimer() {
  // The products to remove are chosen before the movement is deleted, because the query finds them
  // through its lines, and removed only after the deletion has succeeded.
  TZylClientDataSet& finances = Finances();
  if (!finances.Active() || finances.IsEmpty()) return false;
  if (!cdm2_.AutoriserModifFinance(true)) return false;
  const int id = finances.FieldByName(S("ID")).AsInteger();
  if (id <= 0 || !ConfirmerSuppression()) return false;
  // The wallets and products it paid are updated by the deletion.
  const ActionEnregistrement action(DomaineEncaissements, GenreAction::Suppression);

  QList<int> produits;
  try {
    TZylClientDataSet& lu = cdm2_.SelectCDS;
    // Proposes only products that a line paid in full: a line of 20 on a product of 20 is listed,
    // a line of 10 on it is not. Lines already marked as suppressed are left out.
    Requete(lu,
            "select PMF.FRAIS_LIEN, F.designation as frais,FL.montant_reel  from  VENTILATION v join PM_FRAIS_DETAIL "
            "PMF on v.PM_FRAIS_DETAIL=PMF.id  join FRAIS_LIEN FL on PMF.FRAIS_LIEN=FL.id  join FRAIS F on FL.FRAIS=F.id  "
            "where v.PM_FRAIS_DETAIL is not null and v.encaissement= :ID and coalesce(v.SUPPRESSION, 0) = 0 and "
            "v.montant=FL.montant_reel and "
            "FL.regroupement=5")
        .lier("ID", id)
        .ouvrir();
    // The questions are prepared and the shared dataset closed before the first one is asked, so
    // no dialog opens over a half-read result.
    QList<std::pair<int, QString>> proposes;
    for (lu.First(); !lu.Eof(); lu.Next())
      proposes << std::pair{lu.FieldByName(S("FRAIS_LIEN")).AsInteger(),
                            QStringLiteral("Voulez vous supprimer le produit ") + lu.FieldByName(S("FRAIS")).AsString() +
                                QStringLiteral(" d'un montant de ") +
                                lu.FieldByName(S("MONTANT_REEL")).AsMoney().toString() +
                                QStringLiteral(" euros associé au mouvement supprimé ?")};
    lu.Close();
    for (const auto& [lien, question] : proposes)
      if (ConfirmerMessage(question)) produits << lien;
  } catch (const std::exception&) {
  }

  // When the movement was not deleted, its products and the split on display stay as they are.
  if (!SupprimerMouvement(finances, id)) return false;

  if (!produits.isEmpty()) {
    QStringList ids;
    // The list is built from integers, giving for example "12,15", so it can go into the text of
    // the statement.
    for (int p : produits) ids << QString::number(p);
    try {
      TZylClientDataSet& ecriture = cdm2_.ExecuteCDS;
      ecriture.ExecSQL(QStringLiteral("delete from FRAIS_LIEN where ID in (") + ids.join(QLatin1Char(',')) +
                       QLatin1Char(')'));
    } catch (const std::exception& e) {
      // The movement is already gone at this point. The user is told to remove the product by
      // hand, and the result is still true.
      const QString debut = QStringLiteral("Impossible de supprimer le frais associé au mouvement ");
      AfficheMessage(debut + MessageException(e) + QStringLiteral(". Supprimez le depuis l'onglet FRAIS de l'individu"));
      LogMessage(debut + MessageException(e), false, 1);
    }
  }
  ventilation_.Vider();
  return true;
}

// ------------------------------------------------------------------ rejected direct debits

bool TEncaissementControleur::PrelevementRejeteVisible() const {
  // Needs the option, a current record and the direct debit mode; the mode is recognised by its
  // exact designation.
  TZylClientDataSet& finances = Finances();
  if (!cdm2_.PrelevRejeteActif || !finances.Active() || finances.IsEmpty()) return false;
  return designationMode(entier(finances.FindField(S("MODE")))) == Prelevement;
}

// During an entry the box as last ticked wins over what is stored, because it reaches the record
// only at validation.
bool TEncaissementControleur::PrelevementRejete() const {
  if (rejetEnAttente_) return *rejetEnAttente_;
  const Field* rejete = Finances().Active() ? Finances().FindField(S("MONTANT_PRELEV_REJETER")) : nullptr;
  return rejete && !rejete->IsNull() && rejete->AsMoney() > Money();
}

// Moves the amounts between MONTANT and MONTANT_PRELEV_REJETER, on the movement and on each line.
// With 50 split into 30 and 20, ticking leaves zeros and keeps 50, 30 and 20 as rejected;
// unticking puts them back. It changes the datasets only, and the caller writes them.
void TEncaissementControleur::rejeterLignes(bool coche) {
  TZylClientDataSet& finances = Finances();
  TZylClientDataSet& lignes = Lignes();
  Field& montant = finances.FieldByName(S("MONTANT"));
  Field& rejete = finances.FieldByName(S("MONTANT_PRELEV_REJETER"));
  const Money dejaRejete = rejete.IsNull() ? Money() : rejete.AsMoney();
  auto parLigne = [&](auto&& faire) {
    for (lignes.First(); !lignes.Eof(); lignes.Next()) {
      lignes.Edit();
      faire();
      lignes.Post();
    }
  };
  // Acts only when nothing is rejected yet. A second tick would otherwise replace the amounts kept
  // with zeros.
  if (coche && dejaRejete.isZero()) {
    if (!finances.IsEditing()) finances.Edit();
    // Kept before MONTANT is zeroed on the next line, as for each line below; the other order
    // would lose the amount.
    rejete.SetAsMoney(montant.AsMoney());
    montant.SetAsMoney(Money());
    parLigne([&] {
      Field& m = lignes.FieldByName(S("MONTANT"));
      lignes.FieldByName(S("MONTANT_PRELEV_REJETER")).SetAsMoney(m.AsMoney());
      m.SetAsMoney(Money());
    });
  } else if (!coche && !dejaRejete.isZero()) {
    // Lines rejected before each kept its own amount: the whole amount goes
    // back to a single line; a split over several is not known.
    bool connues = false;
    // Reads the rows by index, without moving the current line or editing anything.
    for (int i = 0; i < lignes.RecordCount(); ++i) {
      const QVariant v = lignes.ValueAt(i, lignes.FieldByName(S("MONTANT_PRELEV_REJETER")));
      if (v.isValid() && !v.isNull() && !v.value<Money>().isZero()) connues = true;
    }
    // Thrown before the first change, so the movement and its lines are still intact.
    if (!connues && lignes.RecordCount() > 1) throw Error(MessageRejetInconnu());
    if (!finances.IsEditing()) finances.Edit();
    montant.SetAsMoney(dejaRejete);
    rejete.SetAsMoney(Money());
    parLigne([&] {
      Field& r = lignes.FieldByName(S("MONTANT_PRELEV_REJETER"));
      // With known amounts each line takes back its own, a Null counting as zero. Otherwise there
      // is at most one line, and it receives the whole amount.
      lignes.FieldByName(S("MONTANT")).SetAsMoney(connues ? (r.IsNull() ? Money() : r.AsMoney()) : dejaRejete);
      r.SetAsMoney(Money());
    });
  }
}

// During an entry the choice is only remembered for Valider; otherwise it is written at once.
// Without the option it does nothing.
void TEncaissementControleur::AppliquerPrelevementRejete(bool coche) {
  if (!cdm2_.PrelevRejeteActif) return;
  if (Saisie != 0) {
    // Written with the entry: checked now so that the box can be put back.
    if (!coche && PrelevementRejete()) {
      // A rejection ticked during this same entry is not stored yet, so unticking it has nothing
      // to restore and needs no check.
      const bool stocke = !Finances().FieldByName(S("MONTANT_PRELEV_REJETER")).IsNull() &&
                          !Finances().FieldByName(S("MONTANT_PRELEV_REJETER")).AsMoney().isZero();
      // The same rule as in rejeterLignes, tried here without changing anything: a single line can
      // always take the whole amount back, several need their own amounts.
      if (stocke && Lignes().RecordCount() > 1) {
        bool connues = false;
        for (int i = 0; i < Lignes().RecordCount(); ++i) {
          const QVariant v = Lignes().ValueAt(i, Lignes().FieldByName(S("MONTANT_PRELEV_REJETER")));
          if (v.isValid() && !v.isNull() && !v.value<Money>().isZero()) connues = true;
        }
        if (!connues) throw Error(MessageRejetInconnu());
      }
    }
    rejetEnAttente_ = coche;
    return;
  }
  TZylClientDataSet& finances = Finances();
  finances.CheckActive();
  const int id = finances.FieldByName(S("ID")).AsInteger();
  // Read again so that the lines are those of the current movement, whatever was open before.
  OuvrirLignes(id);
  try {
    rejeterLignes(coche);
    // The box already matched the stored state, so there is nothing to write.
    if (finances.ChangeCount() == 0 && !finances.IsEditing() && Lignes().ChangeCount() == 0) return;
    ValiderMouvement(finances, Lignes(), true);
  } catch (...) {
    // Outside an entry no edit may stay open: both datasets go back to what was read, and the
    // error is passed on to the caller.
    if (finances.IsEditing()) finances.Cancel();
    if (finances.ChangeCount() > 0) finances.CancelUpdates();
    if (Lignes().ChangeCount() > 0) Lignes().CancelUpdates();
    throw;
  }
}

// ------------------------------------------------------------------ card

bool TEncaissementControleur::CarteVisible() const {
  try {
    TZylClientDataSet& finances = Finances();
    // Hidden during an entry, because Valider does the charging there.
    if (Saisie != 0 || TypeEnreg != 1 || !finances.Active() || finances.IsEmpty()) return false;
    if (!services_.CarteActivee || !services_.CarteActivee()) return false;
    return designationMode(entier(finances.FindField(S("MODE")))) == CarteBancaire;
  } catch (const std::exception&) {
    // An error while reading the mode counts as "not visible" rather than reaching the window.
    return false;
  }
}

// Charges a receipt outside of Valider. It returns false if the user declines and throws if the
// payment does not go through; in both cases the receipt is unchanged.
bool TEncaissementControleur::PaiementCarte() {
  if (TypeEnreg != 1) return false;
  TZylClientDataSet& finances = Finances();
  finances.CheckActive();
  // The mark left by an earlier charge does not forbid a new one, it only changes the question.
  const bool deja = finances.FieldByName(S("REFERENCE")).AsString() == CarteBancaire;
  const QString question =
      deja ? QStringLiteral("Une transaction par carte bancaire semble avoir déjà été faite pour cet encaissement\r "
                            "Confirmer une nouvelle transaction par carte bancaire ? ")
           : QStringLiteral("Confirmer l'encaissement par carte bancaire ? ");
  if (!ConfirmerMessage(question)) return false;
  if (!services_.PayerParCarte || !services_.PayerParCarte(finances.FieldByName(S("MONTANT")).AsMoney()))
    throw Error(QStringLiteral("Transaction annulée ! "));
  // Within an edit already open the reference is left to be saved with the rest. Otherwise it is
  // posted and applied here at once.
  const bool enSaisie = finances.IsEditing();
  if (!enSaisie) finances.Edit();
  finances.FieldByName(S("REFERENCE")).SetAsString(CarteBancaire);
  if (!enSaisie) {
    finances.Post();
    // ApplyUpdates returns the number of errors. On failure the local change is cancelled, so the
    // dataset does not show a reference that the database lacks.
    if (finances.ApplyUpdates(0) > 0) {
      finances.CancelUpdates();
      throw Error(QStringLiteral("Impossible d'enregistrer la référence du paiement par carte bancaire"));
    }
  }
  return true;
}

// One readable line per payment, oldest ID first. A failed read raises nothing: the list then
// holds what was read before the error, possibly nothing.
QStringList TEncaissementControleur::PaiementsCarteSansRecu() const {
  QStringList out;
  try {
    TZylClientDataSet& lu = cdm2_.SelectCDS;
    // Neither a receipt nor a sale of disposable badges recorded them.
    lu.OpenSQL(QStringLiteral("select ID, DATE_HEURE, MONTANT, INDIVIDU from PAIEMENT_CB_ATTENTE where ") +
               ConditionPaiementsCarteNonEnregistres() + QStringLiteral(" order by ID"));
    for (lu.First(); !lu.Eof(); lu.Next())
      out << QStringLiteral("%1 : %2 € le %3 (individu %4)")
                 .arg(lu.FieldByName(S("ID")).AsString(), lu.FieldByName(S("MONTANT")).AsMoney().toString(2),
                      lu.FieldByName(S("DATE_HEURE")).AsDateTime().toString(S("dd/MM/yyyy hh:mm")),
                      lu.FieldByName(S("INDIVIDU")).AsString());
    lu.Close();
  } catch (const std::exception&) {
  }
  return out;
}

// Uses the dataset lent by the caller, whose former content should not be counted on afterwards.
// Only the value 1 means yes.
bool TEncaissementControleur::MotifRemboursementDemande(TZylClientDataSet& lu) {
  return lu.GetSQLInteger(S("select REMBOURSEMENTMOTIF from MODULE_OPTIONS")) == 1;
}

// The ID is an integer, so joining it to the text can add nothing but a number.
int TEncaissementControleur::TypeEnregMouvement(TZylClientDataSet& lu, int id) {
  return lu.GetSQLInteger(S("select TYPE_ENREG from FINANCES where ID = ") + QString::number(id));
}
