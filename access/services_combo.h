#pragma once
// The service choice of the access lists and the individual's histories: a
// filter combo of service numbers under their built-in names (never
// SERVICE.DESIGNATION), its condition on the given SQL field, and the
// optional no-choice entry "Tous services " that sets no condition.
//
//   RemplirComboServices(combo, {1, 5}, "ps.service", true);
//   ServiceChoisi(combo);          // 0 on "Tous services ", else 1 or 5
//   GetServiceCombo(combo);        // 6 on "Tous services "
//   combo->GetSQLCondition(false); // "ps.service=5"
#include "foundation/common/constants.h"
#include <QtCore/QList>
#include <QtCore/QString>

class TZylComboBox;

// The no-choice entry's caption.
extern const QString TexteTousServices;

// Sets the condition field, no "Aucun" entry, the no-choice entry by
// `tousServices`, then fills the list (RemplirListeServices). An empty list
// means every service.
void RemplirComboServices(TZylComboBox* combo, const QList<int>& services, const QString& champSQL,
                          bool tousServices);
// Empties the combo, then the no-choice entry (with the flag) and every
// service of the list but 6 ("Tous services" is the no-choice entry), in
// the list's order; the first entry is selected.
void RemplirListeServices(TZylComboBox* combo, const QList<int>& services, bool tousServices);
void AjouterServiceCombo(TZylComboBox* combo, int service);
// The chosen service: 6 on the no-choice entry, 0 when nothing is chosen.
int GetServiceCombo(const TZylComboBox* combo);
// The chosen service for a filter: 0 when nothing or the no-choice entry is
// chosen (the histories of the individual's file).
int ServiceChoisi(const TZylComboBox* combo);
