/*
 * Fills a combo with service numbers under their built-in names and reads the choice back. Filling
 * sets the no-choice flag, which decides what index 0 means: the no-choice entry when allowed, an
 * ordinary service otherwise. The two readers differ only on that entry, which GetServiceCombo
 * turns into 6 and ServiceChoisi into 0.
 */
#include "access/services_combo.h"
#include "foundation/ui/zyl_combo_box.h"

const QString TexteTousServices = QStringLiteral("Tous services ");

void RemplirComboServices(TZylComboBox* combo, const QList<int>& services, const QString& champSQL,
                          bool tousServices) {
  if (!combo) return;
  combo->SetFieldname(champSQL);
  combo->SetWithNoneSelection(false);
  RemplirListeServices(combo, services, tousServices);
}

void RemplirListeServices(TZylComboBox* combo, const QList<int>& services, bool tousServices) {
  if (!combo) return;
  combo->SetNoChoiceDesignation(TexteTousServices);
  combo->SetNoChoiceAllowed(tousServices);
  combo->Clear();
  QList<int> liste = services;
  // The end constant is excluded, and 6 falls out in the loop below.
  if (liste.isEmpty())
    for (int s = C_Restauration; s < c_serviceEnd; ++s) liste << s;
  for (int s : liste)
    if (s != C_TousServices) AjouterServiceCombo(combo, s);
}

void AjouterServiceCombo(TZylComboBox* combo, int service) {
  // A number outside the name table is dropped silently, as is 0, so the lookup below stays within
  // bounds.
  if (!combo || service <= 0 || service >= int(DesignationsServices.size())) return;
  combo->AjouterItem(QString::number(service), DesignationsServices[size_t(service)]);
}

int GetServiceCombo(const TZylComboBox* combo) {
  if (!combo || combo->currentIndex() < 0) return 0;
  // The no-choice entry stands for service 6, "every service", to the plans
  // that keep it as a number.
  if (combo->NoChoiceAllowed() && combo->currentIndex() == 0) return C_TousServices;
  return ServiceChoisi(combo);
}

int ServiceChoisi(const TZylComboBox* combo) {
  if (!combo) return 0;
  const int id = combo->GetSelectedIntID();
  return id > 0 ? id : 0;
}
