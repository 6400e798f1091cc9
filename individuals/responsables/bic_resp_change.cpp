/*
 * Keeps the BIC and bank identifier given to Memoriser, then compares them with those given on
 * saving to decide whether the BIC table gets a row.
 */
#include "individuals/responsables/bic_resp_change.h"
#include "banking/bic_data_module.h"
#include "foundation/common/bic.h"

void TBICRespChange::Memoriser(const QString& bic, const QString& rib) {
  bic_ = bic;
  rib_ = rib;
}

bool TBICRespChange::EnregistrerBIC(const QString& nouveauBIC, const QString& nouveauRIB) {
  if (nouveauBIC == bic_) return false;
  const bool nouveauValide = TBIC::IsBICValide(nouveauBIC);
  // With no BIC loaded, a non-empty identifier is enough; it need not match rib_.
  const bool premier = bic_.isEmpty() && !nouveauRIB.isEmpty() && nouveauValide;
  const bool correction = nouveauRIB == rib_ && !nouveauRIB.isEmpty() && TBIC::IsBICValide(bic_) && nouveauValide;
  if (!premier && !correction) return false;
  TBIC_DataModule* module = module_ ? module_ : BIC_DataModule();
  return module && module->AjouterBICIBAN(nouveauBIC, nouveauRIB, 3);
}
