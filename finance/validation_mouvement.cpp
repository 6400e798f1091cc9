/*
 * Writes a movement and its lines in one transaction and puts the datasets back into the state
 * they came in. ValiderMouvement first refuses datasets on different connections, then posts
 * pending edits and lifts the lines' filters, rounds the amounts, checks and prepares, and only
 * then opens the transaction; the order inside it is old history copy, movement, lines, deletions,
 * new history copy. Withdrawn lines leave the datasets once the commit is certain, at once or at
 * the end of the caller's transaction. Deleting a movement and labelling a line stand apart from
 * that path.
 */
#include "finance/validation_mouvement.h"
#include <optional>
#include "app/data/cdm.h"
#include "app/data/cdm2.h"
#include "finance/mouvements.h"
#include "finance/trimestre_an.h"
#include "foundation/common/constants.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/common/messages.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/dataset_provider.h"
#include "platform/data/field.h"
#include "platform/data/field_value.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_query.h"
#include "platform/data/transaction_end.h"
#include "platform/data/write_guard.h"
#include <QtCore/QPointer>
#include <memory>
#include <vector>

namespace {

// The connection bound to the dataset itself, else the one behind its provider's query; null when
// neither leads to an SqlConnection.
SqlConnection* connexionDe(TZylClientDataSet& ds) {
  if (SqlConnection* c = ds.BoundSQLConnection()) return c;
  if (DataSetProvider* p = ds.Provider())
    if (SqlQuery* q = p->Query()) return dynamic_cast<SqlConnection*>(q->Connection());
  return nullptr;
}

// What a dataset was when given: its pending edit is posted for the
// validation and taken up again when the validation fails; its filter is
// lifted so that every loaded line counts, and comes back either way.
class EtatDonne {
public:
  // The initialisers note the editing state before Post ends it. The ID is read after the post,
  // and an empty dataset leaves it invalid, which makes revenir do nothing.
  EtatDonne(TZylClientDataSet& ds, bool toutesLesLignes)
      : ds_(ds), edition_(ds.IsEditing()), filtre_(toutesLesLignes && ds.Filtered()) {
    if (edition_) ds_.Post();
    if (!ds_.IsEmpty()) courant_ = ds_.FieldByName(S("ID")).Value();
    if (filtre_) {
      ds_.SetFiltered(false);
      revenir();
    }
  }
  // The filter comes back before the return to the row, and Edit comes last, so that editing
  // resumes on the row that was current. Clearing both flags makes a second call do nothing.
  void remettre(bool echec) {
    if (filtre_) {
      ds_.SetFiltered(true);
      revenir();
    }
    filtre_ = false;
    if (echec && edition_ && !ds_.IsEmpty()) ds_.Edit();
    edition_ = false;
  }

private:
  void revenir() {
    if (courant_.isValid() && !courant_.isNull()) ds_.Locate(S("ID"), courant_);
  }
  TZylClientDataSet& ds_;
  bool edition_;
  bool filtre_;
  QVariant courant_;
};

// Refusals are raised with the server's text instead of being shown by the
// dataset's own handler; the refused rows stay in the change log.
class RefusCaptures {
public:
  // The handler keeps `this`, so the object must stay at one address; ValiderMouvement holds those
  // of the lines through unique_ptr, which lets the vector grow without moving them.
  explicit RefusCaptures(TZylClientDataSet& ds) : ds_(ds), avant_(ds.OnReconcileError) {
    ds_.OnReconcileError = [this](ClientDataSet&, const UpdateError& e) {
      if (!refus) refus = e;
      return ReconcileAction::Skip;
    };
  }
  ~RefusCaptures() { ds_.OnReconcileError = avant_; }
  void appliquer() {
    // No error is tolerated. A count without a recorded refusal still raises, with an empty
    // UpdateError.
    if (ds_.ApplyUpdates(0) > 0) throw ERefusEcriture(refus.value_or(UpdateError{}));
  }
  std::optional<UpdateError> refus;

private:
  TZylClientDataSet& ds_;
  ClientDataSet::ReconcileErrorEvent avant_;
};

// The withdrawn lines are gone from the database once the transaction
// commits: they leave the dataset then, without a trace in its changes.
void oublierLignes(TZylClientDataSet& lignes, const QList<int>& ids) {
  const bool filtre = lignes.Filtered();
  const QVariant courant = lignes.IsEmpty() ? QVariant() : lignes.FieldByName(S("ID")).Value();
  // The filter may hide the very lines to remove, and Locate would then miss them.
  if (filtre) lignes.SetFiltered(false);
  const bool journal = lignes.LogChanges;
  // With the log on, each Delete would be pending and the next apply would ask the database to
  // delete a row already gone.
  lignes.LogChanges = false;
  for (int id : ids)
    if (lignes.Locate(S("ID"), id)) lignes.Delete();
  lignes.LogChanges = journal;
  if (filtre) lignes.SetFiltered(true);
  if (courant.isValid() && !ids.contains(courant.toInt())) lignes.Locate(S("ID"), courant);
}

// The amounts and directions of the lines a dataset shows, the withdrawn
// ones left out.
QList<TLigneMontant> MontantsLignes(const TZylClientDataSet& lignes) {
  QList<TLigneMontant> out;
  const Field& m = lignes.FieldByName(S("MONTANT"));
  const Field* prelevement = lignes.FindField(S("PRELEVEMENT"));
  const Field* suppression = lignes.FindField(S("SUPPRESSION"));
  auto entier = [](const QVariant& v) { return v.isValid() && !v.isNull() ? v.toInt() : 0; };
  for (int i = 0; i < lignes.RecordCount(); ++i) {
    if (suppression && entier(lignes.ValueAt(i, *suppression)) != 0) continue;
    const QVariant v = lignes.ValueAt(i, m);
    out << TLigneMontant{FieldValue::toMoney(v),
                         prelevement && entier(lignes.ValueAt(i, *prelevement)) == 1};
  }
  return out;
}

// Amounts below the cent taken to the cent by the installation's rule
// before anything is checked, so that what the check adds is what the
// columns of two decimals receive (the binding never rounds). The datasets
// stand in browse mode; the current row is kept.
void arrondirMontants(TZylClientDataSet& ds, bool toutesLesLignes) {
  if (ds.IsEmpty()) return;
  Field* montant = ds.FindField(S("MONTANT"));
  if (!montant) return;
  // Writes only when rounding changes the amount: a needless Edit and Post could count as a
  // change, and ValiderMouvement decides on history copies from ChangeCount.
  auto arrondir = [&ds, montant] {
    if (montant->IsNull()) return;
    const Money m = montant->AsMoney();
    const Money stocke = ArrondiMontant(m);
    if (stocke == m) return;
    ds.Edit();
    montant->SetAsMoney(stocke);
    ds.Post();
  };
  if (!toutesLesLignes) {
    arrondir();
    return;
  }
  const Field* suppression = ds.FindField(S("SUPPRESSION"));
  const QVariant courant = ds.FieldByName(S("ID")).Value();
  bool deplace = false;
  for (int i = 0; i < ds.RecordCount(); ++i) {
    const QVariant v = ds.ValueAt(i, *montant);
    if (!v.isValid() || v.isNull()) continue;
    if (suppression) {
      const QVariant s = ds.ValueAt(i, *suppression);
      if (s.isValid() && !s.isNull() && s.toInt() != 0) continue;
    }
    const Money m = FieldValue::toMoney(v);
    if (ArrondiMontant(m) == m) continue;
    ds.SetRecNo(i + 1);
    deplace = true;
    arrondir();
  }
  if (deplace && courant.isValid() && !courant.isNull()) ds.Locate(S("ID"), courant);
}

}  // namespace

void ValiderMouvement(TZylClientDataSet& mouvement, TZylClientDataSet& lignes, bool dejaEnregistre,
                      bool numeroRecu) {
  ValiderMouvement(mouvement, QList<TZylClientDataSet*>{&lignes}, dejaEnregistre, numeroRecu);
}

void ValiderMouvement(TZylClientDataSet& mouvement, const QList<TZylClientDataSet*>& lignes, bool dejaEnregistre,
                      bool numeroRecu) {
  mouvement.CheckActive();
  SqlConnection* connexion = connexionDe(mouvement);
  for (TZylClientDataSet* ds : lignes) {
    ds->CheckActive();
    if (!connexion || connexion != connexionDe(*ds))
      throw Error(QStringLiteral("Le mouvement et ses lignes doivent être enregistrés sur la même connexion"));
  }
  if (!connexion)
    throw Error(QStringLiteral("Le mouvement et ses lignes doivent être enregistrés sur la même connexion"));

  EtatDonne etatMouvement(mouvement, false);
  std::vector<std::unique_ptr<EtatDonne>> etatsLignes;
  for (TZylClientDataSet* ds : lignes) etatsLignes.push_back(std::make_unique<EtatDonne>(*ds, true));
  auto remettre = [&](bool echec) {
    for (auto& e : etatsLignes) e->remettre(echec);
    etatMouvement.remettre(echec);
  };
  bool termine = false;
  // One list per dataset in the order of `lignes`, empty ones included, so that both share an
  // index after the commit.
  QList<QList<int>> retirees;
  bool proprietaire = false;
  try {
    arrondirMontants(mouvement, false);
    for (TZylClientDataSet* ds : lignes) arrondirMontants(*ds, true);
    QList<TLigneMontant> montants;
    for (TZylClientDataSet* ds : lignes) montants << MontantsLignes(*ds);
    VerifierVentilation(mouvement.FieldByName(S("MONTANT")).AsMoney(), montants);
    PreparerMouvement(mouvement, numeroRecu);

    bool lignesChangees = false;
    for (TZylClientDataSet* ds : lignes) {
      QList<int> ids;
      const Field& idLigne = ds->FieldByName(S("ID"));
      const Field* suppression = ds->FindField(S("SUPPRESSION"));
      // A line marked withdrawn counts as a change even when it was stored so earlier and its
      // dataset has no pending change, since it is about to be deleted.
      for (int i = 0; suppression && i < ds->RecordCount(); ++i) {
        const QVariant s = ds->ValueAt(i, *suppression);
        if (s.isValid() && !s.isNull() && s.toInt() != 0) ids << ds->ValueAt(i, idLigne).toInt();
      }
      retirees << ids;
      lignesChangees = lignesChangees || ds->ChangeCount() > 0 || !ids.isEmpty();
    }
    const int id = mouvement.FieldByName(S("ID")).AsInteger();
    // A new movement has no earlier version to copy; a stored one validated without a change, with
    // ChangeCount 0 everywhere and no withdrawn line, gets no history either.
    const bool modification = dejaEnregistre && (mouvement.ChangeCount() > 0 || lignesChangees);
    TCDM2* historique = CDM2();
    if (modification && !historique) throw Error(QStringLiteral("Module central non créé"));

    RefusCaptures refusMouvement(mouvement);
    std::vector<std::unique_ptr<RefusCaptures>> refusLignes;
    for (TZylClientDataSet* ds : lignes) refusLignes.push_back(std::make_unique<RefusCaptures>(*ds));
    // Declared after the captures and so destroyed before them: on an error the guard ends while
    // the handlers are still in place.
    WriteGuard guard(*connexion);
    proprietaire = guard.ownsTransaction();
    // Must precede the applies, which overwrite the version it copies.
    if (modification) historique->HistoriserFinanceAvant(id);
    refusMouvement.appliquer();
    for (auto& r : refusLignes) r->appliquer();
    // Lines stored withdrawn, or withdrawn now and written so by the apply,
    // leave the movement (their wallets were given back by the change).
    TZylClientDataSet suppressions;
    suppressions.SetConnection(connexion);
    suppressions.SetText(S("delete from VENTILATION where ID = :ID and ENCAISSEMENT = :ENCAISSEMENT"));
    for (const QList<int>& ids : std::as_const(retirees))
      for (int ligne : ids) {
        suppressions.Params().ParamByName(S("ID")).SetAsInteger(ligne);
        suppressions.Params().ParamByName(S("ENCAISSEMENT")).SetAsInteger(id);
        suppressions.Execute();
      }
    if (modification) historique->HistoriserFinanceApres(id);
    guard.commit();
    termine = true;
  } catch (...) {
    // Unwinding has already destroyed the guard and the captures here; what is left is to restore
    // filters and reopen edits.
    remettre(true);
    throw;
  }
  remettre(!termine);
  for (int i = 0; i < lignes.size(); ++i) {
    const QList<int>& ids = retirees.value(i);
    if (ids.isEmpty()) continue;
    if (proprietaire) {
      oublierLignes(*lignes[i], ids);
      continue;
    }
    // The caller's transaction may still roll back, and the dataset may be destroyed before it
    // ends: the lines leave only on a commit, and the QPointer turns null if the dataset is gone.
    // The IDs are copied because `retirees` does not live that long.
    QPointer<TZylClientDataSet> suivies(lignes[i]);
    AtTransactionEnd(*connexion, [suivies, ids](bool valide) {
      if (valide && suivies && suivies->Active()) oublierLignes(*suivies, ids);
    });
  }
}

bool SupprimerMouvement(TZylClientDataSet& mouvement, int id) {
  QString refus;
  auto avant = mouvement.OnReconcileError;
  // Holds a reference to the local `refus`, so the former handler is put back before the function
  // returns. The first refusal's text is the one kept.
  mouvement.OnReconcileError = [&refus](ClientDataSet&, const UpdateError& e) {
    if (refus.isEmpty()) refus = e.message;
    return ReconcileAction::Skip;
  };
  bool applique = false;
  try {
    mouvement.Delete();
    applique = mouvement.ApplyUpdates(0) == 0;
  } catch (const std::exception& e) {
    refus = MessageException(e);
  }
  mouvement.OnReconcileError = avant;
  if (applique) return true;
  // Cancels every pending change of the dataset, not just this deletion; the row is back but not
  // necessarily current, hence the Locate.
  if (mouvement.ChangeCount() > 0) mouvement.CancelUpdates();
  mouvement.Locate(QStringLiteral("ID"), id);
  AfficheMessage(refus.isEmpty() ? QStringLiteral("Suppression impossible") : refus);
  return false;
}

QString LibelleServiceVentile(int service, int sousService, int trimestre, int annee, const QString& produit) {
  // Without the central module the built-in designation serves, and a number out of range gives an
  // empty first part.
  Tcdm* central = cdm();
  const QString libelle = central ? central->GetLibelleService(service)
                                  : (service >= 0 && service < c_serviceEnd
                                         ? GetServiceDesignation(static_cast<TServices>(service))
                                         : QString());
  QStringList parties{libelle};
  if (service == C_Restauration) {
    const bool serviceUnique = central && central->FinanceServiceUnique;
    // Any other sub-service adds no part: 1 gives the service, its designation and "T2 24/25",
    // while 0 goes from the service straight to "T2 24/25".
    if (!serviceUnique && (sousService == 1 || sousService == 2))
      parties << DesignationsSousServices[std::size_t(sousService)];
    parties << TTrimestreAn::TrimestreAnneeToStr(trimestre, annee);
  } else if (service == C_Frais) {
    parties << (produit.isEmpty() ? QStringLiteral("<Non ventilé>") : produit);
  }
  return parties.join(QStringLiteral(" - "));
}
