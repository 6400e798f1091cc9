/*
 * Caps an individual's ticket consumption over a year and prices a demand for photocopies. The
 * constructor of TLimiteConso runs two queries in turn on the caller's dataset and keeps the
 * figures. The limit, the rest and the granted amount are computed from these fields at each call,
 * so a changed field counts at once. The photocopy side reads no data and works on the numbers its
 * caller sets.
 */
#include "finance/limite_conso.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/data/logger.h"
#include "foundation/data/zyl_dataset.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include <algorithm>

namespace {
// Opens `sql` on the dataset with the given integers bound in order.
DataSet& ouvrir(IZylDataset& dataset, const QString& sql, std::initializer_list<std::pair<const char*, int>> valeurs) {
  auto& ds = dynamic_cast<ClientDataSet&>(dataset.GetDataSet());
  dataset.SetText(sql);
  for (const auto& [nom, valeur] : valeurs) ds.Params().ParamByName(QString::fromLatin1(nom)).SetAsInteger(valeur);
  ds.Open();
  return ds;
}

Money montant(const DataSet& ds, const char* nom) {
  const Field* f = ds.FindField(QString::fromLatin1(nom));
  return f && !f->IsNull() ? f->AsMoney() : Money();
}
}  // namespace

TLimiteConso::TLimiteConso(int annee, int individu, IZylDataset& dataset) {
  try {
    // Left joins keep the individual's row when he has no division or no regime; the limit then
    // missing counts as 0.
    DataSet& limites = ouvrir(dataset,
                              QStringLiteral("select d.LIMITE_CONSO as LimiteDivision, r.Limite_conso as limiteregime,"
                                             "  i.limite_conso from individu i left join DIVISION d on i.division=d.id"
                                             "  left join REGIME r on i.regime=r.id  where i.id = :INDIVIDU"),
                              {{"INDIVIDU", individu}});
    if (!limites.IsEmpty()) {
      LimiteDivision = montant(limites, "LIMITEDIVISION");
      LimiteRegime = montant(limites, "LIMITEREGIME");
      LimiteIndividu = montant(limites, "LIMITE_CONSO");
    }
    // Both queries share one dataset, so the limits are copied out before it is closed and
    // reopened.
    limites.Close();
    DataSet& conso = ouvrir(dataset,
                            QStringLiteral("select sum(consomme) as sumConsomme from PORTE_MONNAIE where service=1"
                                           " and sous_service=2  and annee = :ANNEE and individu = :INDIVIDU"),
                            {{"ANNEE", annee}, {"INDIVIDU", individu}});
    // A sum over no wallet is one row holding Null, not an empty result; montant makes it 0.
    if (!conso.IsEmpty()) ConsommeAnnee = montant(conso, "SUMCONSOMME");
    conso.Close();
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Limite de consommation de l'individu %1").arg(individu), e);
    if (IsDebugMode()) throw;
  }
}

Money TLimiteConso::GetLimite() const { return ArrondiMontant(LimiteRegime + LimiteDivision + LimiteIndividu); }

Money TLimiteConso::GetReste() const { return ArrondiMontant(GetLimite() - ConsommeAnnee); }

Money TLimiteConso::GetMontantAutorise(Money montant) const {
  // With a limit of 95 and 90 eaten, a demand of 8 gets the 5 left; with 100 eaten, -5 is left and
  // it gets 0.
  const Money reste = GetReste();
  if (reste.sign() < 0) return Money();
  return montant <= reste ? montant : reste;
}

QString TLimiteConso::FormaterMontant(Money montant) const { return MontantToStr2(montant); }

int TPhotocopiePassage::GetNbGratuits() const {
  // A negative allowance must not inflate the paid copies: 5 asked with -2 left are 0 free and 5
  // paid, not 7.
  if (GratuitRestant <= 0) return 0;
  return std::min(NbDemandees, GratuitRestant);
}

int TPhotocopiePassage::GetNbPayants() const { return NbDemandees - GetNbGratuits(); }

Money TPhotocopiePassage::GetMontant() const { return TarifUnitaire * GetNbPayants(); }

int TPhotocopiePassage::GetNbPossibles(bool net) const {
  if (!Controle) return -1;
  const int possibles = GratuitRestant + NbPayables;
  return net ? possibles - NbDemandees : possibles;
}
