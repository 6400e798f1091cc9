#pragma once
// What the central module asks of the modules of other subsystems (wallets,
// scholarships, family quotient, reports, module options), in one place.
#include <QtCore/QList>
#include <QtCore/QString>

namespace CdmModules {
// "(1,3)": the given services that are in use; "(0)" when none.
QString ServicesUtilisesSQL(const QList<int>& services);
// Every service in use among 0 to 11.
QString TousServicesUtilisesSQL();
// The scholarship module recounts the regimes with the boarding premium.
void RecompterPrimeInternat();
// The report module loads its header establishment.
void OuvrirCoordEtabEnTete();
// The database trigger DELETE_PASSAGE_SAVE records deleted passages itself.
bool TriggerSuppressionPassagesActif();
// The family quotient comes from OGIL (PARAMETRES_GENERAUX.USE_QUOTIENT_FAMILIAL_OGIL = 1).
bool LienOGIL();
}  // namespace CdmModules
