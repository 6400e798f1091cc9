#pragma once
// The right a payment file's run needs: it marks the receipts it sends
// (FINANCES.FICHIER_PAIEMENT), registers the file and keeps the school's
// bank details and the remitter's fields. Scholarship payments belong to
// the scholarships (domain 6), refunds and direct debits to the receipts
// (domain 1); both need the change right, as the runs of their menus do,
// and the run is named to the data layer as that change (it also adds the
// file's row):
//   const ActionEnCours action(DomaineFichierPaiement(s.Type), ActionDroit::Modifier);  // before any question or write
#include "app/session/droits_actions.h"
#include "foundation/common/constants.h"

inline quint8 DomaineFichierPaiement(TTypeDisquette t) {
  return t == TTypeDisquette::BoursesVirements ? DomaineBourses : DomaineEncaissements;
}
inline bool DroitFichierPaiement(TTypeDisquette t) {
  return DroitAccorde(DomaineFichierPaiement(t), ActionDroit::Modifier);
}
