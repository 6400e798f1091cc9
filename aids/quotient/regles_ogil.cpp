/*
 * Works only on its arguments and keeps no state, so calls may come in any order. The tranche
 * search depends on the order of the list it is given, and the registration choice walks its list
 * once before a next-quarter entry overrides the result.
 */
#include "aids/quotient/regles_ogil.h"

namespace ReglesOgil {
EtatPosition Position(int p) {
  EtatPosition e;
  if (p >= 1 && p <= 3) {
    e.ValeurActive = true;
    e.ValeurRequise = true;
    e.Tranche = ModeTranche::Calculee;
  } else if (p >= 7) {
    // The value as it is, the default tranche.
    e.ValeurActive = false;
  } else {
    e.ValeurVidee = true;
    if (p == 5) e.Tranche = ModeTranche::Manuelle;
    if (p == 6) e.Tranche = ModeTranche::DefautModifiable;
  }
  e.TrancheActive = p == 5 || p == 6;
  return e;
}

int TrancheDeValeur(const QList<TrancheQF>& tranches, Money valeur, bool collegien, int defaut) {
  // Rounding precedes both tests: 800.4 becomes 800 and fits a bound of 800, 800.6 becomes 801 and
  // does not, and 0.4 gives the default.
  const Money entiere = valeur.round(0, RoundingMode::HalfUp);
  if (entiere <= Money()) return defaut;
  for (const TrancheQF& t : tranches) {
    if (t.Id == 0 || (t.Id >= 100) != collegien) continue;
    if (t.ValeurQf && *t.ValeurQf >= entiere) return t.Id;
  }
  return defaut;
}

ChoixInscription ChoisirInscription(const QList<Inscription>& inscriptions, int trimestreCourant) {
  ChoixInscription c;
  int suivante = -1;
  for (int i = 0; i < inscriptions.size(); ++i) {
    const Inscription& r = inscriptions[i];
    const bool sansDate = r.DateDebutTicket.isNull();
    bool choisie = false;
    // The negative index test stands first, so the id comparison never reads the list at -1.
    if (c.Index < 0 || r.DateDebutTicket > c.Date ||
        (sansDate && r.Id > inscriptions[c.Index].Id)) {
      c.Index = i;
      c.Date = r.DateDebutTicket;
      choisie = true;
    }
    if (r.Trimestre == trimestreCourant && (choisie || c.TrancheTrimestreCourant < 0))
      c.TrancheTrimestreCourant = r.Tranche;
    if (r.Trimestre == trimestreCourant + 1) suivante = i;
  }
  if (suivante >= 0) {
    c.Index = suivante;
    c.Date = inscriptions[suivante].DateDebutTicket;
    c.TrancheTrimestreSuivant = inscriptions[suivante].Tranche;
  }
  if (c.Index >= 0) c.TrancheChoisie = inscriptions[c.Index].Tranche;
  if (c.TrancheTrimestreCourant < 0) c.TrancheTrimestreCourant = c.TrancheChoisie;
  return c;
}
}  // namespace ReglesOgil
