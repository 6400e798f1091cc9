/*
 * Forwards the central module's requests to the modules that can answer them, through global
 * accessors looked up again on each call. A missing wallet module is an error, a missing
 * scholarship or report module turns the call into a no-op, and a missing options module falls
 * back to reading the trigger's state over the global connection.
 */
#include "app/data/cdm_modules.h"
#include "admin/data_mod_module.h"
#include "aids/bourse_dm.h"
#include "aids/quotient_familial_params.h"
#include "finance/cdm_monnaie.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/interbase_utils.h"
#include "platform/base/errors.h"
#include "reports/dm.h"

namespace {
TCDMMonnaie& monnaie() {
  // The start-up creates the wallet module first: the service lists come from it.
  if (!CDMMonnaie()) throw Error(QStringLiteral("Le module des porte-monnaie doit être créé avant le module central"));
  return *CDMMonnaie();
}
}  // namespace

namespace CdmModules {

QString ServicesUtilisesSQL(const QList<int>& services) { return monnaie().GetServicesUtilisesSQL(services); }

QString TousServicesUtilisesSQL() { return monnaie().GetTousServicesUtilisesSQL(); }

void RecompterPrimeInternat() {
  if (BourseDM()) BourseDM()->RecompterPrimeInternat();
}

void OuvrirCoordEtabEnTete() {
  if (DM()) DM()->OuvrirCoordEtabEnTete();
}

bool TriggerSuppressionPassagesActif() {
  if (DataModModule()) return DataModModule()->TriggerSuppressionPassagesActif();
  Attachment* connection = GetGlobalConnection();
  // SupprimerPassage catches this, logs it and then records the passage itself.
  if (!connection) throw Error(QStringLiteral("Connexion à la base de données fermée"));
  return TIBTriggers::IsTriggerActive(QStringLiteral("DELETE_PASSAGE_SAVE"), *connection);
}

bool LienOGIL() { return TQuotientfamilialParams::Instance().UseOGIL; }

}  // namespace CdmModules
