/*
 * Moves one guardian row through its life: opened from the individual's role column, edited or
 * created, then saved, dropped or cancelled. Creation writes the new id into the individual as
 * well, so abandoning a blank row has to undo both sides. Saving posts and applies in one step,
 * and refuses a row whose ID is null or 0. The BIC functions look up a proposal through the
 * program's BIC module and treat a failed lookup as no proposal.
 */
#include "individuals/responsables/donnees_responsable.h"
#include "banking/bic_data_module.h"
#include "foundation/data/identifiers.h"
#include "foundation/data/zyl_client_dataset.h"
#include "individuals/responsables/roles_responsables.h"
#include "platform/data/field.h"
#include "platform/data/field_value.h"

namespace {
const QString ColonneNoPrint = QStringLiteral("NoPrintCourrier");

// Empty for a missing column as well as a null one. A stored 0 gives "0", which callers take as a
// link.
QString idLie(const DataSet& individu, const QString& colonne) {
  const Field* f = individu.FindField(colonne);
  if (!f || f->IsNull()) return QString();
  return QString::number(f->AsInteger());
}
}  // namespace

void ChargerResponsable(TZylClientDataSet& responsable, const DataSet& individu, const QString& colonne) {
  const QString id = idLie(individu, colonne);
  // ID 0 still opens the dataset, with its columns but no row, so fields can be looked up and a
  // row appended.
  responsable.OpenSQL(QStringLiteral("SELECT * FROM RESPONSABLE WHERE ID = ") + (id.isEmpty() ? QStringLiteral("0") : id));
}

void OuvrirResponsableVide(TZylClientDataSet& responsable) {
  responsable.OpenSQL(QStringLiteral("select * from RESPONSABLE where id=0"));
}

bool EditerOuCreerResponsable(TZylClientDataSet& responsable, DataSet& individu, const QString& colonne, bool force,
                              TZylClientDataSet& scratch) {
  if (!force && !idLie(individu, colonne).isEmpty()) {
    if (!responsable.Active()) ChargerResponsable(responsable, individu, colonne);
    // When the link leads to no row, control falls through and a new guardian replaces that link.
    if (!responsable.IsEmpty()) {
      responsable.Edit();
      return false;
    }
  }
  // A dataset already open is reused as it is; the new row is appended to it.
  if (!responsable.Active()) OuvrirResponsableVide(responsable);
  const int id = Identifiers::GetNewId(scratch, QStringLiteral("Responsable")).toInt();
  responsable.Append();
  responsable.FieldByName(QStringLiteral("ID")).SetAsInteger(id);
  individu.FieldByName(colonne).SetAsInteger(id);
  if (Field* f = responsable.FindField(ColonneNoPrint)) f->SetAsInteger(TypeResponsable(colonne) == 1 ? 1 : 0);
  return true;
}

bool AbandonnerResponsableVide(TZylClientDataSet& responsable, DataSet& individu, const QString& colonne,
                               const QString& rib) {
  if (responsable.State() != DataSetState::Insert || !rib.trimmed().isEmpty()) return false;
  for (int i = 0; i < responsable.FieldCount(); ++i) {
    const Field& f = responsable.Fields(i);
    // ID and NoPrintCourrier are filled at creation, so their values do not show that the user
    // typed something.
    if (!f.IsStored() || f.FieldName().compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0 ||
        f.FieldName().compare(ColonneNoPrint, Qt::CaseInsensitive) == 0)
      continue;
    if (!f.IsNull() && !f.AsString().trimmed().isEmpty()) return false;
  }
  responsable.Cancel();
  // The link goes back to its old value only while the individual is still being edited; otherwise
  // it is left alone.
  if (Field* lien = individu.FindField(colonne); lien && individu.IsEditing()) lien->SetValue(lien->OldValue());
  return true;
}

bool EnregistrerResponsable(TZylClientDataSet& responsable, const QString& rib) {
  if (!responsable.Active()) return false;
  const Field* idField = responsable.FindField(QStringLiteral("ID"));
  // A row being inserted counts here even if the dataset held none before.
  const bool ligne = responsable.IsEditing() || !responsable.IsEmpty();
  if (!idField || !ligne || idField->IsNull() || idField->AsInteger() == 0) {
    if (responsable.IsEditing()) responsable.Cancel();
    return false;
  }
  if (!responsable.IsEditing()) responsable.Edit();
  Field& tire = responsable.FieldByName(QStringLiteral("TIRE_BENEFICIAIRE"));
  if (tire.AsString().isEmpty()) tire.SetAsString(responsable.FieldByName(QStringLiteral("RESPONSABLE")).AsString());
  responsable.FieldByName(QStringLiteral("RIB")).SetAsString(rib);
  responsable.Post();
  responsable.ApplyUpdates(-1);
  return true;
}

bool ReprendreModifications(const DataSet& source, TZylClientDataSet& cible) {
  bool pris = false;
  for (int i = 0; i < source.FieldCount(); ++i) {
    const Field& f = source.Fields(i);
    if (!f.IsStored() || f.FieldName().compare(QStringLiteral("RIB"), Qt::CaseInsensitive) == 0) continue;
    // Old and current values differ for a pending edit and for a posted change not yet applied, so
    // both are picked up.
    if (FieldValue::same(f.OldValue(), f.Value())) continue;
    Field* c = cible.FindField(f.FieldName());
    if (!c || !c->IsStored() || !FieldValue::same(c->OldValue(), c->Value())) continue;
    // Edit waits for the first field really taken; with nothing to take, a browsed target stays
    // browsed.
    if (!cible.IsEditing()) cible.Edit();
    c->SetValue(f.Value());
    pris = true;
  }
  return pris;
}

void AnnulerResponsable(TZylClientDataSet& responsable) {
  if (!responsable.Active()) return;
  if (responsable.IsEditing()) responsable.Cancel();
  responsable.CancelUpdates();
}

void AppliquerRIBResponsable(TZylClientDataSet& responsable, const QString& texte) {
  // Read before Edit changes the state, since it decides at the end whether to post and apply.
  const bool parcouru = !responsable.IsEditing();
  if (parcouru) responsable.Edit();
  responsable.FieldByName(QStringLiteral("RIB")).SetAsString(texte);
  // Without a module the present BIC is kept. With one, an empty proposal clears it.
  if (BIC_DataModule()) {
    if (Field* f = responsable.FindField(QStringLiteral("BIC"))) f->SetAsString(BICPropose(texte));
  }
  if (parcouru) {
    responsable.Post();
    responsable.ApplyUpdates(-1);
  }
}

QString MessageIdentifiantInvalide(const QString& libelle) {
  return libelle + QStringLiteral(" du responsable est invalide");
}

QString QuestionModifierIdentifiant(const QString& message) {
  return message + QLatin1Char('\n') + QStringLiteral("Voulez vous le modifier ?");
}

QString BICPropose(const QString& texte) {
  TBIC_DataModule* module = BIC_DataModule();
  if (!module || texte.trimmed().isEmpty()) return QString();
  try {
    return module->GetBIC(texte);
  } catch (const std::exception&) {
    return QString();
  }
}

bool ProposerBIC(DataSet& responsable, const QString& texte, bool ecraser) {
  Field* bic = responsable.FindField(QStringLiteral("BIC"));
  if (!bic) return false;
  const QString propose = BICPropose(texte);
  // Without ecraser, a BIC already present stops here, and so does a non-empty identifier with no
  // proposal.
  if (!ecraser && (!bic->AsString().isEmpty() || (propose.isEmpty() && !texte.trimmed().isEmpty()))) return false;
  // An equal value returns before Edit, so the row is not put in edit for nothing.
  if (bic->AsString() == propose) return false;
  if (!responsable.IsEditing()) responsable.Edit();
  bic->SetAsString(propose);
  return true;
}
