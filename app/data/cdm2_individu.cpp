// The family-quotient default of a pupil posted without a bracket. Kept
// apart from cdm2.cpp: the wallet module's header and the constants unit
// both name a list of services.
#include "aids/quotient_familial_params.h"
#include "app/data/cdm2.h"
#include "finance/cdm_monnaie.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"

namespace {
int entier(const QVariant& v) { return v.isValid() && !v.isNull() ? ZylVariantToInteger(v) : 0; }
}  // namespace

void TCDM2::IndividuCDSBeforePost(DataSet& ds) {
  TCDMMonnaie* monnaie = CDMMonnaie();
  if (!monnaie || !monnaie->UseQuotientFamilial()) return;
  Field& qf = ds.FieldByName(S("QUOTIENT_FAMILIAL"));
  if (!qf.IsStored() || entier(qf.Value()) != 0) return;
  if (ds.FieldByName(S("STATUT")).AsInteger() != 1) return;
  const TQuotientfamilialParams& params = TQuotientfamilialParams::Instance();
  // The collège switch of the individual's own establishment; the current
  // row of the establishment list only for an individual without one (a
  // school with a collège and a lycée gets the brackets of each).
  bool college = false;
  if (params.OgilUseCollege == 1) {
    const QVariant etab = ds.FieldByName(S("ETABLISSEMENT")).Value();
    QVariant valeur;
    if (!etab.isNull() && etab.isValid()) {
      if (!EtablissementsAllCDS.Active()) EtablissementsAllCDS.Open();
      if (EtablissementsAllCDS.FindField(S("OGIL_LYCEE0_COLLEGE1")))
        valeur = EtablissementsAllCDS.Lookup(S("ID"), etab, S("OGIL_LYCEE0_COLLEGE1"));
    } else if (EtablissementCDS.Active() && !EtablissementCDS.IsEmpty()) {
      valeur = EtablissementCDS.FieldByName(S("OGIL_LYCEE0_COLLEGE1")).Value();
    }
    college = entier(valeur) == 1;
  }
  qf.SetAsInteger(college ? params.DerniereTranche : params.DerniereTrancheOrdinaire);
}
