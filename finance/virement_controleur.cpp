/*
 * Keeps three holders of a transfer in step while it is entered, stored, dropped or deleted: the
 * current row of FinancesCDS, the credit lines behind an interface, and the debit lines object.
 * Ajouter or Modifier opens an entry by setting Saisie. The individual and the amount are then
 * pushed to all three holders, until Valider or Annuler sets Saisie back to 0. The datasets belong
 * to the shared cdm2_, so both ways into an entry first reopen the two line datasets on the
 * transfer's id.
 */
#include "finance/virement_controleur.h"
#include "foundation/common/constants.h"
#include "app/data/cdm2.h"
#include "finance/validation_mouvement.h"
#include "foundation/common/input_helpers.h"
#include "foundation/common/messages.h"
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

namespace {
// The widths of the columns the guardian's texts go into.
constexpr int LongueurTire = 30;
constexpr int LongueurNomPrenom = 60;

// Tries the dataset's own connection first, then the one behind its provider's query. The result
// is null when neither exists or the query's connection is not an SqlConnection, so the caller has
// to test it.
SqlConnection* connexionDe(TZylClientDataSet& ds) {
  if (SqlConnection* c = ds.BoundSQLConnection()) return c;
  if (DataSetProvider* p = ds.Provider())
    if (SqlQuery* q = p->Query()) return dynamic_cast<SqlConnection*>(q->Connection());
  return nullptr;
}

// A missing field and a null one both read as 0, which the callers take as "no id".
int entier(const Field* f) { return f && !f->IsNull() ? f->AsInteger() : 0; }
}  // namespace

TVirementControleur::TVirementControleur(TCDM2& cdm2, IVentilationVirement& credits, int anneeCourante,
                                         int trimestreCourant)
    : cdm2_(cdm2), credits_(credits), prelevements_(anneeCourante, trimestreCourant) {
  prelevements_.Initialiser(&cdm2_.Ventilation2CDS);
}

TVirementControleur::~TVirementControleur() = default;

TZylClientDataSet& TVirementControleur::Finances() const { return cdm2_.FinancesCDS; }

void TVirementControleur::ouvrirLignes(int finance) {
  // The direction comes only from the two calls below, 0 for credit lines and 1 for debit lines,
  // so it is joined to the text; the transfer's id goes in as a parameter.
  auto ouvrir = [finance](TZylClientDataSet& ds, int sens) {
    ds.Close();
    ds.SetText(S(" select * from VENTILATION where ENCAISSEMENT = :ID and  Suppression = 0  and PRELEVEMENT = ") +
               QString::number(sens));
    ds.Params().ParamByName(S("ID")).SetAsInteger(finance);
    ds.Open();
  };
  ouvrir(cdm2_.VentilationCDS, 0);
  ouvrir(cdm2_.Ventilation2CDS, 1);
}

void TVirementControleur::SetMontant(std::optional<Money> montant) {
  // To the cent as it will be stored, whoever gives it.
  if (montant) montant = ArrondiMontant(*montant);
  montant_ = montant;
  // Outside an entry only montant_ changes; the row and both sets of lines are left alone.
  if (Saisie == 0) return;
  TZylClientDataSet& finances = Finances();
  if (!finances.IsEditing()) finances.Edit();
  if (montant) finances.FieldByName(S("MONTANT")).SetAsMoney(*montant);
  else finances.FieldByName(S("MONTANT")).Clear();
  // With no amount, the credit lines receive zero but the debit lines receive the empty value, so
  // they can still tell "nothing typed" from 0.00.
  credits_.SetMontant(montant.value_or(Money()));
  prelevements_.SetMontantVirement(montant);
}

void TVirementControleur::Ajouter() {
  TZylClientDataSet& finances = Finances();
  if (!finances.Active()) finances.Open();
  // Tested before anything is emptied or appended, so a missing server module leaves the current
  // lines and row as they were.
  TServeurRDM* serveur = ServeurRDM();
  if (!serveur) throw Error(QStringLiteral("Module serveur non créé"));
  credits_.Vider();
  prelevements_.Vider();
  montant_.reset();
  finances.Append();
  // The id is needed at once because the line queries opened below filter on it.
  const int id = serveur->GetNewId(S("FINANCES")).toInt();
  finances.FieldByName(S("ID")).SetAsInteger(id);
  finances.FieldByName(S("TYPE_ENREG")).SetAsInteger(4);
  ouvrirLignes(id);
  Saisie = 1;
  prelevements_.SetEdition(true);
}

bool TVirementControleur::Modifier() {
  TZylClientDataSet& finances = Finances();
  if (!finances.Active() || finances.IsEmpty()) return false;
  if (!cdm2_.AutoriserModifFinance(false)) return false;
  const int id = finances.FieldByName(S("ID")).AsInteger();
  // Only the line datasets and the amount are read again here; this method does not ask the credit
  // and debit objects to reload what Afficher gave them.
  ouvrirLignes(id);
  const Field& montant = finances.FieldByName(S("MONTANT"));
  montant_ = montant.IsNull() ? std::nullopt : std::optional<Money>(montant.AsMoney());
  finances.Edit();
  Saisie = 2;
  prelevements_.SetEdition(true);
  return true;
}

void TVirementControleur::Afficher() {
  TZylClientDataSet& finances = Finances();
  const bool vide = !finances.Active() || finances.IsEmpty();
  // With no current row the id is 0, and the debit lines are still called with it so that they do
  // not keep the previous transfer's lines.
  const int id = vide ? 0 : finances.FieldByName(S("ID")).AsInteger();
  if (vide) {
    credits_.Vider();
    montant_.reset();
  } else {
    const Field& montant = finances.FieldByName(S("MONTANT"));
    montant_ = montant.IsNull() ? std::nullopt : std::optional<Money>(montant.AsMoney());
    credits_.AfficheDetail(id);
    credits_.SetMontant(montant_.value_or(Money()));
  }
  prelevements_.AfficherPrelevements(id);
}

bool TVirementControleur::ChargerIndividu(int individu) {
  // An id of 0 or less becomes an invalid value, which charger treats as nobody without running a
  // query.
  return charger(S("i.id"), individu > 0 ? QVariant(individu) : QVariant());
}

bool TVirementControleur::ChargerIndividuBadge(const QString& badge) {
  bool nombre = false;
  // " 123 " gives 123, while "12a" or an empty text leaves nombre false.
  const qlonglong valeur = badge.trimmed().toLongLong(&nombre);
  // Typed text never reaches the statement: what is not a number is nobody.
  return charger(S("i.badge"), nombre ? QVariant(valeur) : QVariant());
}

// Clears the previous individual and amount first and searches afterwards, so a failed search
// leaves the entry with neither. The column name is joined to the statement and must stay one of
// the callers' literals; the value is bound as a parameter.
bool TVirementControleur::charger(const QString& colonne, const QVariant& valeur) {
  TZylClientDataSet& finances = Finances();
  credits_.Vider();
  prelevements_.SetIndividu(0);
  auto ecrire = [&finances](const char* nom, const QVariant& v) {
    if (Field* f = finances.FindField(S(nom))) f->SetValue(v);
  };
  if (finances.IsEditing()) {
    ecrire("INDIVIDU", QVariant());
    ecrire("MONTANT", QVariant());
  }
  montant_.reset();
  prelevements_.SetMontantVirement(std::nullopt);
  TZylClientDataSet& lu = cdm2_.SelectCDS;
  bool trouve = false;
  if (valeur.isValid() && !valeur.isNull()) {
    lu.Close();
    // The left join keeps an individual who has no guardian; the guardian's columns are then null,
    // and the ids taken from them are stored as null.
    lu.SetText(S("select r.mode, r.organisme, r.compensation, r.responsable, i.id, i.badge, i.nom, i.prenom  from "
                     "INDIVIDU i left join RESPONSABLE r on i.responsable = r.id where ") +
               colonne + S(" = :VALEUR"));
    lu.Params().ParamByName(S("VALEUR")).SetValue(valeur);
    lu.Open();
    trouve = !lu.IsEmpty();
  }
  if (!trouve) {
    lu.Close();
    return false;
  }
  if (!finances.IsEditing()) finances.Edit();
  const int individu = lu.FieldByName(S("ID")).AsInteger();
  ecrire("INDIVIDU", individu);
  ecrire("BADGE", lu.FieldByName(S("BADGE")).Value());
  auto id = [&lu](const char* nom) {
    const int v = entier(lu.FindField(S(nom)));
    // An id of 0 is written as null, so the row never points to a record 0.
    return v == 0 ? QVariant() : QVariant(v);
  };
  ecrire("MODE", id("MODE"));
  ecrire("ORGANISME", id("ORGANISME"));
  ecrire("COMPENSATION", id("COMPENSATION"));
  ecrire("TIRE", lu.FieldByName(S("RESPONSABLE")).AsString().left(LongueurTire));
  finances.FieldByName(S("DATE_ENCAISSEMENT")).SetAsDateTime(DateTime::today());
  // Cut after joining: a name of 40 characters and a first name of 30 make 71 with the space, of
  // which 60 are kept.
  ecrire("NOM_PRENOM", (lu.FieldByName(S("NOM")).AsString() + QLatin1Char(' ') +
                        lu.FieldByName(S("PRENOM")).AsString())
                           .left(LongueurNomPrenom));
  lu.Close();
  credits_.SetIndividu(individu);
  prelevements_.SetIndividu(individu);
  return true;
}

void TVirementControleur::Verifier() {
  TZylClientDataSet& finances = Finances();
  // The debit lines are checked first and are handed the credit total, since they have no access
  // of their own to the credit lines.
  prelevements_.Verifier(montant_, entier(finances.FindField(S("INDIVIDU"))), credits_.TotalVentile());
  credits_.Verifier();
}

void TVirementControleur::Valider() {
  TZylClientDataSet& finances = Finances();
  finances.CheckActive();
  if (Saisie == 0) return;
  // Checked before the transaction starts, so an input error has nothing to roll back.
  Verifier();
  SqlConnection* connexion = connexionDe(finances);
  if (!connexion) throw Error(QStringLiteral("aucune connexion"));
  const int id = finances.FieldByName(S("ID")).AsInteger();
  const int individu = entier(finances.FindField(S("INDIVIDU")));
  try {
    // The guard lives inside the try block and is already destroyed when the handler runs, so the
    // handler asks whether a transaction is still open before it rolls back.
    WriteGuard guard(*connexion);
    credits_.Enregistrer();
    prelevements_.EnregistrerPrelevements(id, individu);
    if (!finances.IsEditing()) finances.Edit();
    finances.FieldByName(S("TYPE_ENREG")).SetAsInteger(4);
    // A stored transfer has no payment mode.
    finances.FieldByName(S("MODE")).Clear();
    for (auto [nom, longueur] : {std::pair{"TIRE", LongueurTire}, std::pair{"NOM_PRENOM", LongueurNomPrenom}})
      if (Field* f = finances.FindField(S(nom)); f && f->AsString().size() > longueur)
        f->SetAsString(f->AsString().left(longueur));
    // The row and both line datasets go together; the last argument is true when a stored transfer
    // is being changed.
    ValiderMouvement(finances, QList<TZylClientDataSet*>{&cdm2_.VentilationCDS, &cdm2_.Ventilation2CDS}, Saisie == 2);
    guard.commit();
  } catch (...) {
    // The entry stays as typed; the next attempt writes the lines again
    // from the grids.
    if (connexion->InTransaction()) connexion->Rollback();
    // Puts the row back in edit if the failed attempt had already posted it. Saisie still holds
    // its value, so Valider can simply be called again.
    if (!finances.IsEditing() && finances.Active() && !finances.IsEmpty()) finances.Edit();
    throw;
  }
  Saisie = 0;
  prelevements_.SetEdition(false);
}

void TVirementControleur::Annuler() {
  credits_.Vider();
  TZylClientDataSet& finances = Finances();
  // Cancel drops the row being typed; CancelUpdates then drops changes already posted to the
  // dataset but not yet applied to the database.
  if (finances.IsEditing()) finances.Cancel();
  if (finances.ChangeCount() > 0) finances.CancelUpdates();
  for (TZylClientDataSet* ds : {&cdm2_.VentilationCDS, &cdm2_.Ventilation2CDS})
    if (ds->Active() && ds->ChangeCount() > 0) ds->CancelUpdates();
  Saisie = 0;
  prelevements_.Vider();
  prelevements_.SetEdition(false);
}

bool TVirementControleur::Supprimer() {
  TZylClientDataSet& finances = Finances();
  if (!finances.Active() || finances.IsEmpty()) return false;
  if (!cdm2_.AutoriserModifFinance(true)) return false;
  const int id = finances.FieldByName(S("ID")).AsInteger();
  // An id of 0 or less is refused before the user is asked anything.
  if (id <= 0 || !ConfirmerSuppression()) return false;
  // The lines go with the row (the database's cascade moves their wallets back).
  if (!SupprimerMouvement(finances, id)) return false;
  // The lines are emptied only after the deletion went through; a refusal or a failure leaves them
  // displayed.
  credits_.Vider();
  prelevements_.Vider();
  return true;
}
