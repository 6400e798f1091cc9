#include "finance/limite_conso_affichage.h"
#include "foundation/common/montant_saisi.h"
#include "finance/limite_conso.h"
#include "foundation/common/amount_routines.h"

TLimiteConsoTextes TextesLimiteConso(const TLimiteConso& l) {
  TLimiteConsoTextes t;
  t.Regime = l.FormaterMontant(l.LimiteRegime);
  t.Division = l.FormaterMontant(l.LimiteDivision);
  t.Consomme = l.FormaterMontant(l.ConsommeAnnee);
  t.Reste = l.FormaterMontant(l.GetReste());
  t.Limite = l.FormaterMontant(l.GetLimite());
  return t;
}

QString NormaliserSaisieVariation(const QString& texte) {
  QString t = texte;
  t.replace(QLatin1Char('.'), QLatin1Char(','));
  return t;
}

bool AppliquerVariationSaisie(TLimiteConso& limite, const QString& texte) {
  // An emptied edit is no variation at all.
  if (texte.trimmed().isEmpty()) {
    limite.LimiteIndividu = Money();
    return true;
  }
  // To the cent by the installation's rule, as the record stores it.
  const std::optional<Money> v = MontantSaisiVerifie(texte);
  if (!v) return false;
  limite.LimiteIndividu = *v;
  return true;
}
