#include "finance/validation_mouvement.h"
#include "app/data/cdm.h"
#include "app/data/cdm2.h"
#include "finance/mouvements.h"
#include "finance/trimestre_an.h"
#include "foundation/common/constants.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/data/dataset_provider.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_query.h"
#include "platform/data/transaction_end.h"
#include "platform/data/write_guard.h"
#include <QtCore/QPointer>

namespace {
QString champ(const char* nom) { return QString::fromLatin1(nom); }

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
  EtatDonne(TZylClientDataSet& ds, bool toutesLesLignes)
      : ds_(ds), edition_(ds.IsEditing()), filtre_(toutesLesLignes && ds.Filtered()) {
    if (edition_) ds_.Post();
    if (!ds_.IsEmpty()) courant_ = ds_.FieldByName(champ("ID")).Value();
    if (filtre_) {
      ds_.SetFiltered(false);
      revenir();
    }
  }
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
    if (courant_.isValid() && !courant_.isNull()) ds_.Locate(champ("ID"), courant_);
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
  explicit RefusCaptures(TZylClientDataSet& ds) : ds_(ds), avant_(ds.OnReconcileError) {
    ds_.OnReconcileError = [this](ClientDataSet&, const UpdateError& e) {
      if (message.isEmpty()) message = e.message;
      return ReconcileAction::Skip;
    };
  }
  ~RefusCaptures() { ds_.OnReconcileError = avant_; }
  void appliquer() {
    if (ds_.ApplyUpdates(0) > 0) throw Error(message);
  }
  QString message;

private:
  TZylClientDataSet& ds_;
  ClientDataSet::ReconcileErrorEvent avant_;
};

// The withdrawn lines are gone from the database once the transaction
// commits: they leave the dataset then, without a trace in its changes.
void oublierLignes(TZylClientDataSet& lignes, const QList<int>& ids) {
  const bool filtre = lignes.Filtered();
  const QVariant courant = lignes.IsEmpty() ? QVariant() : lignes.FieldByName(champ("ID")).Value();
  if (filtre) lignes.SetFiltered(false);
  const bool journal = lignes.LogChanges;
  lignes.LogChanges = false;
  for (int id : ids)
    if (lignes.Locate(champ("ID"), id)) lignes.Delete();
  lignes.LogChanges = journal;
  if (filtre) lignes.SetFiltered(true);
  if (courant.isValid() && !ids.contains(courant.toInt())) lignes.Locate(champ("ID"), courant);
}

}  // namespace

void ValiderMouvement(TZylClientDataSet& mouvement, TZylClientDataSet& lignes, bool dejaEnregistre,
                      bool numeroRecu) {
  mouvement.CheckActive();
  lignes.CheckActive();
  SqlConnection* connexion = connexionDe(mouvement);
  if (!connexion || connexion != connexionDe(lignes))
    throw Error(QStringLiteral("Le mouvement et ses lignes doivent être enregistrés sur la même connexion"));

  EtatDonne etatMouvement(mouvement, false);
  EtatDonne etatLignes(lignes, true);
  bool termine = false;
  QList<int> retirees;
  bool proprietaire = false;
  try {
    VerifierVentilation(mouvement.FieldByName(champ("MONTANT")).AsMoney(), lignes);
    PreparerMouvement(mouvement, numeroRecu);

    const Field& idLigne = lignes.FieldByName(champ("ID"));
    const Field* suppression = lignes.FindField(champ("SUPPRESSION"));
    for (int i = 0; suppression && i < lignes.RecordCount(); ++i) {
      const QVariant s = lignes.ValueAt(i, *suppression);
      if (s.isValid() && !s.isNull() && s.toInt() != 0) retirees << lignes.ValueAt(i, idLigne).toInt();
    }
    const int id = mouvement.FieldByName(champ("ID")).AsInteger();
    const bool modification =
        dejaEnregistre && (mouvement.ChangeCount() > 0 || lignes.ChangeCount() > 0 || !retirees.isEmpty());
    TCDM2* historique = CDM2();
    if (modification && !historique) throw Error(QStringLiteral("Module central non créé"));

    RefusCaptures refusMouvement(mouvement);
    RefusCaptures refusLignes(lignes);
    WriteGuard guard(*connexion);
    proprietaire = guard.ownsTransaction();
    if (modification) historique->HistoriserFinanceAvant(id);
    refusMouvement.appliquer();
    refusLignes.appliquer();
    // Lines stored withdrawn, or withdrawn now and written so by the apply,
    // leave the movement (their wallets were given back by the change).
    if (!retirees.isEmpty()) {
      TZylClientDataSet suppressions;
      suppressions.SetConnection(connexion);
      suppressions.SetText(champ("delete from VENTILATION where ID = :ID and ENCAISSEMENT = :ENCAISSEMENT"));
      for (int ligne : retirees) {
        suppressions.Params().ParamByName(champ("ID")).SetAsInteger(ligne);
        suppressions.Params().ParamByName(champ("ENCAISSEMENT")).SetAsInteger(id);
        suppressions.Execute();
      }
    }
    if (modification) historique->HistoriserFinanceApres(id);
    guard.commit();
    termine = true;
  } catch (...) {
    etatLignes.remettre(true);
    etatMouvement.remettre(true);
    throw;
  }
  etatLignes.remettre(!termine);
  etatMouvement.remettre(!termine);
  if (retirees.isEmpty()) return;
  if (proprietaire) {
    oublierLignes(lignes, retirees);
    return;
  }
  QPointer<TZylClientDataSet> suivies(&lignes);
  AtTransactionEnd(*connexion, [suivies, retirees](bool valide) {
    if (valide && suivies && suivies->Active()) oublierLignes(*suivies, retirees);
  });
}

QString LibelleServiceVentile(int service, int sousService, int trimestre, int annee, const QString& produit) {
  Tcdm* central = cdm();
  const QString libelle = central ? central->GetLibelleService(service)
                                  : (service >= 0 && service < c_serviceEnd
                                         ? GetServiceDesignation(static_cast<TServices>(service))
                                         : QString());
  QStringList parties{libelle};
  if (service == C_Restauration) {
    const bool serviceUnique = central && central->FinanceServiceUnique;
    if (!serviceUnique && (sousService == 1 || sousService == 2))
      parties << DesignationsSousServices[std::size_t(sousService)];
    parties << TTrimestreAn::TrimestreAnneeToStr(trimestre, annee);
  } else if (service == C_Frais) {
    parties << (produit.isEmpty() ? QStringLiteral("<Non ventilé>") : produit);
  }
  return parties.join(QStringLiteral(" - "));
}
