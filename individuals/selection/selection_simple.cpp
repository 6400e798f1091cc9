/*
 * Remembers the marks of a check list while its dialog is open, restores them on cancel, and
 * builds the establishment condition and list query for this workstation. Ouvrir must come before
 * Fermer(false), which otherwise has no marks to put back.
 */
#include "individuals/selection/selection_simple.h"
#include "app/data/listes_references.h"
#include "app/session/etab_selected.h"
#include "foundation/ui/dataset_check_list.h"

void SelectionSimple::Ouvrir() {
  aOuverture_.clear();
  const CheckListItems& items = liste_.Items();
  for (int i = 0; i < items.Count(); ++i) aOuverture_ << items.At(i);
}

void SelectionSimple::Fermer(bool valide) {
  CheckListItems& items = liste_.Items();
  if (!valide) {
    for (const CheckListItems::Item& item : aOuverture_) {
      // Marks are matched by identifier, not by row, and an item no longer in the list is skipped.
      const int row = items.IndexOfID(item.id);
      if (row >= 0) items.SetChecked(row, item.checked);
    }
  }
  if (items.IsNoneChecked()) items.CheckAll();
}

bool SelectionSimple::EtatTous() const { return liste_.Items().IsAllChecked(); }

void SelectionSimple::AjouterCondition(QString& where, const QString& condition) {
  if (condition.isEmpty()) return;
  if (!where.isEmpty()) where += QStringLiteral(" AND ");
  where += condition;
}

namespace {
bool selectionPoste() { return EtabSelected && EtabSelected->FiltreActif(); }
}  // namespace

QString ConditionEtablissementsIndividu(const DatasetCheckList& liste) {
  const QString condition = liste.GetSQLCondition(false);
  // The workstation's filter steps in only when the list itself restricts nothing.
  if (!condition.isEmpty() || !selectionPoste()) return condition;
  return EtabSelected->GetFiltreEtabCommensaux(QStringLiteral("INDIVIDU.ETABLISSEMENT"));
}

QString RequeteEtablissementsIndividu() {
  const QString filtre = selectionPoste() ? EtabSelected->GetFiltreEtab(QStringLiteral("ETABLISSEMENT.ID")) : QString();
  return RequeteListeReference(QStringLiteral("ETABLISSEMENT"), filtre);
}
