#include "banking/responsables_prelevement_fiche.h"
#include "app/data/cdm2.h"
#include "foundation/common/bank_settings.h"
#include "foundation/common/bic.h"
#include "foundation/common/constants.h"
#include "foundation/common/iban.h"
#include "foundation/common/rib_iban.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/bank_edits.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/zyl_db_edit.h"
#include "individuals/responsables/donnees_responsable.h"
#include "individuals/responsables/frame_responsable.h"
#include "individuals/responsables/frame_responsable_list.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include <QtWidgets/QGroupBox>
#include <algorithm>

namespace {
const QString ColonneTaux = QStringLiteral("prelevement_taux_pourcent");

QString texteChamp(const DataSet& ds, const char* colonne) {
  const Field* f = ds.Active() && (ds.IsEditing() || !ds.IsEmpty()) ? ds.FindField(QString::fromLatin1(colonne)) : nullptr;
  return f ? f->AsString() : QString();
}

// A row with a guardian to write: not the empty row of ID 0.
bool ligneResponsable(const DataSet& ds) {
  if (!ds.Active() || (!ds.IsEditing() && ds.IsEmpty())) return false;
  const Field* id = ds.FindField(QStringLiteral("ID"));
  return id && !id->IsNull() && id->AsInteger() != 0;
}

bool aEnregistrer(TZylClientDataSet& ds) { return ds.Active() && (ds.IsEditing() || ds.ChangeCount() > 0); }
}  // namespace

TResponsablesPrelevementFiche::TResponsablesPrelevementFiche(std::optional<ReglagesResponsables> reglages)
    : reglages_(reglages) {}

ReglagesResponsables TResponsablesPrelevementFiche::reglages() const {
  return reglages_ ? *reglages_ : ReglagesResponsablesCentraux();
}

bool TResponsablesPrelevementFiche::Actif() const { return CDM2() && reglages().DeuxPrelevements; }

TZylClientDataSet* TResponsablesPrelevementFiche::Dataset(int payeur) const {
  TCDM2* m = CDM2();
  return m ? m->GetResponsableCDS(QString::fromLatin1(payeurs_[payeur == 2 ? 1 : 0].Colonne)) : nullptr;
}

TFrameResponsable* TResponsablesPrelevementFiche::frame(const Payeur& p) const {
  TFrameResponsableList* liste = FrameResponsableList();
  TFrameResponsable* f = liste ? liste->ParType(p.Type) : nullptr;
  return f && f->Dataset() == Dataset(p.Type == 4 ? 2 : 1) ? f : nullptr;
}

// The identifier of a row without frame: as stored, without separators.
QString TResponsablesPrelevementFiche::ribASauver(const Payeur& p) const {
  TZylClientDataSet* ds = Dataset(p.Type == 4 ? 2 : 1);
  return ds ? TIBAN::Nettoyer(texteChamp(*ds, "RIB")) : QString();
}

void TResponsablesPrelevementFiche::Annuler() {
  if (!Actif()) return;
  for (int n : {1, 2}) AnnulerResponsable(*Dataset(n));
}

void TResponsablesPrelevementFiche::Charger() {
  if (!Actif()) return;
  DataSet& individu = CDM2()->IndividuCDS;
  const bool iban = ::ModeIBAN();
  for (Payeur& p : payeurs_) {
    TZylClientDataSet& ds = *Dataset(p.Type == 4 ? 2 : 1);
    // A row with a frame was opened and shown by it.
    if (!frame(p)) ChargerResponsable(ds, individu, QString::fromLatin1(p.Colonne));
    const QString rib = texteChamp(ds, "RIB");
    p.BIC.Memoriser(iban ? texteChamp(ds, "BIC") : QString(), iban ? rib : QString());
  }
}

void TResponsablesPrelevementFiche::EditerOuCreer(bool forcerNouveau) {
  if (!Actif()) return;
  TCDM2& m = *CDM2();
  TServeurRDM* serveur = ServeurRDM();
  TZylClientDataSet& scratch = serveur && serveur->GetIDCDS() ? *serveur->GetIDCDS() : m.SelectCDS;
  bool nouveaux[2] = {false, false};
  for (int n = 0; n < 2; ++n) {
    const Payeur& p = payeurs_[n];
    TZylClientDataSet& ds = *Dataset(n + 1);
    // A row with a frame was put in edit or made by it already.
    nouveaux[n] = ds.Active() && ds.State() == DataSetState::Insert;
    if (!frame(p) && (!ds.Active() || !ds.IsEditing()))
      nouveaux[n] = EditerOuCreerResponsable(ds, m.IndividuCDS, QString::fromLatin1(p.Colonne), forcerNouveau, scratch);
    if (nouveaux[n])
      if (Field* f = ds.FindField(QStringLiteral("NoPrintCourrier"))) f->SetAsInteger(1);
  }
  // The two shares always make 100: a new row takes the complement of the
  // other payer's share; of two new rows the first payer gets it all.
  for (int n = 0; n < 2; ++n) {
    Field* taux = nouveaux[n] ? Dataset(n + 1)->FindField(ColonneTaux) : nullptr;
    if (!taux) continue;
    const TZylClientDataSet& autre = *Dataset(2 - n);
    const Field* tauxAutre = autre.FindField(ColonneTaux);
    if (tauxAutre && !tauxAutre->IsNull() && (nouveaux[1 - n] ? n == 1 : ligneResponsable(autre)))
      taux->SetAsInteger(100 - std::clamp(tauxAutre->AsInteger(), 0, 100));
    else
      taux->SetAsInteger(n == 0 ? 100 : 0);
  }
}

void TResponsablesPrelevementFiche::Verifier() {
  if (!Actif()) return;
  for (const Payeur& p : payeurs_) {
    TZylClientDataSet& ds = *Dataset(p.Type == 4 ? 2 : 1);
    // A row with a frame is checked by it, on its bank edit.
    if (frame(p) || !ds.Active() || !ds.IsEditing()) continue;
    const QString nom = QString::fromLatin1(p.Colonne);
    const QString rib = TIBAN::Nettoyer(texteChamp(ds, "RIB"));
    if (!rib.isEmpty() && !TRIB_IBAN::IsValide(rib))
      // Named as the bank edits name it, by the program's mode.
      throw TSaisieException(nom, MessageIdentifiantInvalide(::ModeIBAN() ? QStringLiteral("l'IBAN")
                                                                           : QStringLiteral("le RIB")));
    const QString bic = texteChamp(ds, "BIC");
    if (::ModeIBAN() && !bic.isEmpty()) {
      const QString erreur = TBIC::Erreur(bic);
      if (!erreur.isEmpty()) throw TSaisieException(nom, erreur);
    }
  }
  verifierParts();
}

// Two payers share each debit by their rates, which the file shows as they
// are: they must make 100 (the rate button sets both), or the debit run
// would split by their proportions what the file shows otherwise. Neither
// rate set gives everything to the first payer, as the run does.
void TResponsablesPrelevementFiche::verifierParts() {
  TZylClientDataSet& premier = *Dataset(1);
  TZylClientDataSet& second = *Dataset(2);
  if (!ligneResponsable(premier) || !ligneResponsable(second)) return;
  if (!aEnregistrer(premier) && !aEnregistrer(second)) return;
  const Field* taux1 = premier.FindField(ColonneTaux);
  const Field* taux2 = second.FindField(ColonneTaux);
  if (!taux1 || !taux2) return;
  const int p1 = taux1->AsInteger(), p2 = taux2->AsInteger();
  if (p1 + p2 == 100 || (p1 == 0 && p2 == 0)) return;
  const QString message =
      QStringLiteral("Les parts des deux responsables des prélèvements doivent faire 100 % : %1 %2 % et %3 %4 % font "
                     "%5 %. Corrigez le taux de l'un d'eux.")
          .arg(texteChamp(premier, "RESPONSABLE").trimmed())
          .arg(p1)
          .arg(texteChamp(second, "RESPONSABLE").trimmed())
          .arg(p2)
          .arg(p1 + p2);
  // The first payer's rate button, shown by his frame, sets both shares.
  if (TFrameResponsable* f = frame(payeurs_[0])) throw TSaisieException(f->ButtonTaux, message);
  throw TSaisieException(QString::fromLatin1(payeurs_[0].Colonne), message);
}

void TResponsablesPrelevementFiche::Enregistrer() {
  if (!Actif()) return;
  TZylClientDataSet& premier = *Dataset(1);
  TZylClientDataSet& second = *Dataset(2);
  // A row with a frame was written by it (inside the file's transaction,
  // where an applied row stays in the change log until the commit: applying
  // it again would write it twice). The others are written here, together.
  const bool ecrire[2] = {!frame(payeurs_[0]) && aEnregistrer(premier), !frame(payeurs_[1]) && aEnregistrer(second)};
  if (!ecrire[0] && !ecrire[1]) return;
  QString erreur;
  int refus = 0;
  const ClientDataSet::ReconcileErrorEvent anciens[2] = {premier.OnReconcileError, second.OnReconcileError};
  for (TZylClientDataSet* ds : {&premier, &second})
    ds->OnReconcileError = [&refus, &erreur](ClientDataSet&, const UpdateError& e) {
      ++refus;
      erreur = e.message;
      return ReconcileAction::Skip;
    };
  const auto remettre = [&] {
    premier.OnReconcileError = anciens[0];
    second.OnReconcileError = anciens[1];
  };
  bool ecrit[2] = {false, false};
  try {
    premier.InWriteTransaction([&] {
      for (int i = 0; i < 2; ++i) {
        if (ecrire[i]) ecrit[i] = EnregistrerResponsable(i == 0 ? premier : second, ribASauver(payeurs_[i]));
      }
      if (refus)
        throw Error(QStringLiteral("Impossible d'enregistrer les responsables des prélèvements : ") + erreur);
    });
  } catch (...) {
    remettre();
    throw;
  }
  remettre();
  if (!::ModeIBAN()) return;
  for (int i = 0; i < 2; ++i) {
    if (!ecrit[i]) continue;
    TZylClientDataSet& ds = i == 0 ? premier : second;
    const QString bic = texteChamp(ds, "BIC"), rib = texteChamp(ds, "RIB");
    payeurs_[i].BIC.EnregistrerBIC(bic, rib);
    payeurs_[i].BIC.Memoriser(bic, rib);
  }
}

void TResponsablesPrelevementFiche::ActiverSaisie(bool modeVieScolaire, bool modeConsultation) {
  if (!Actif()) return;
  const EtatGroupeResponsable etat = EtatGroupe(modeVieScolaire, modeConsultation, reglages().VerrouFinances);
  for (const Payeur& p : payeurs_)
    if (TFrameResponsable* f = frame(p)) {
      f->GroupBoxFinances->setEnabled(etat.Actif);
      SetTag(f->GroupBoxFinances, etat.Tag);
    }
}

void TResponsablesPrelevementFiche::ActiverFinances() {
  if (!Actif()) return;
  for (const Payeur& p : payeurs_)
    if (TFrameResponsable* f = frame(p)) f->GroupBoxFinances->setEnabled(true);
}

void InstallerResponsablesPrelevement() {
  static TResponsablesPrelevementFiche objet;
  EnregistrerResponsablesPrelevement(&objet);
}
