/*
 * Works out which controls of the regime editor are shown, and deletes a regime with its dependent
 * rows. The visibility is pure computation on the context received, without any query. The
 * deletion sends its statements through the caller's dataset in one write transaction, dependants
 * before the regime itself, so a failure part way undoes the earlier steps. The log line is only
 * built here; writing it is left to the caller.
 */
#include "access/gestion_regime_regles.h"
#include "foundation/common/sql_values.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/texte_utf8.h"

TVisibiliteRegime VisibiliteRegime(const TContexteRegime& c) {
  const auto utilise = [&](int s) { return c.ServicesUtilises.contains(s); };
  TVisibiliteRegime v;
  const bool resto = utilise(1);
  v.DroitsConstates = resto;
  v.PrimeInternat = resto;
  v.ResaMultiple = resto && utilise(4);
  v.PassagesResto = resto;
  v.BoiteQuotient = resto && c.QuotientFamilial;
  v.CheckQuotientFamilial = c.QuotientFamilial;
  v.QuotientAffiche = c.QuotientFamilial && c.ColonneQuotientAffiche;
  v.ComboForfait = resto;
  // One of the three services is enough: {5} shows it, {2, 3} does not.
  v.ComboTypePaiement = resto || utilise(5) || utilise(7);
  v.BoissonAdd = resto && c.BoissonAdd;
  v.PassagesCafeteria = utilise(5);
  v.PassagesPhotocopie = utilise(7);
  v.PassagesAcces = utilise(3);
  v.PageProduits = utilise(2);
  v.DebitResa = utilise(4);
  v.ResaBloquant = utilise(4);
  v.PageSuspensions = !c.SuspensionNotActif;
  v.NPassagesSemaine = c.CompteurMidiSoir;
  v.LimiteConso = c.LimiteConso;
  v.AntiPassBack = c.AntiPassBack;

  // The code lookup: the OGIL regime when OGIL prices, else the imported
  // code of the school information system; the GEP code otherwise.
  if (c.QuotientFamilialOgil) {
    // This branch comes first, so OGIL wins even when Isc and TableSconet are also set.
    v.LookupCode = resto;
    v.LabelCode = S("Régime OGIL");
  } else if (c.Isc && c.TableSconet) {
    v.LookupCode = resto;
    v.LabelCode = S("Code importation régime");
  } else {
    v.LookupCode = false;
    v.LabelCode = S("Code GEP");
  }
  // Not simply the opposite of LookupCode: with imported codes but no service 1, both are false
  // and neither control is shown.
  v.EditGep = !v.LookupCode && !c.QuotientFamilialOgil && !(c.Isc && c.TableSconet);

  v.ComboTva = c.TauxTva;
  v.LabelTva = c.TauxTva ? S("TVA (Cafétéria)") : QString();
  v.LabelTarifCafet = c.TauxTva ? S("Tarif forfaitaire HT") : S("Tarif forfaitaire");
  return v;
}

QString LigneJournalSuppressionRegime(const QString& designation) {
  return S("-Suppression du régime ") + designation + S(" et des individus associés par l'utilisateur.");
}

void SupprimerRegime(TZylClientDataSet& requete, int regime) {
  const QString id = IntToSQL(regime);
  requete.InWriteTransaction([&] {
    // Must precede the next delete, because the subquery finds these rows through SUSPENSION.
    requete.ExecuteSQL(S("delete from SUSPENSION_INACTIF where SUSPENSION in (select ID from SUSPENSION where "
                         "REGROUPEMENT = 3 and VALEUR = ") +
                       id + S(")"));
    requete.ExecuteSQL(S("delete from SUSPENSION where REGROUPEMENT = 3 and VALEUR = ") + id);
    requete.ExecuteSQL(S("delete from FRAIS_LIEN where REGROUPEMENT = 3 and VALEUR = ") + id);
    requete.ExecuteSQL(S(" delete from INDIVIDU where regime = ") + id);
    // Nothing stays naming the regime: its access rules with their hours and
    // readers, and its tariffs (their month counts follow by the foreign key),
    // as a deleted prestation's go.
    const QString regles = S("(select ID from ACCES where REGROUPEMENT = 3 and VALEUR = ") + id + S(")");
    requete.ExecuteSQL(S("delete from ACCES_LECTEURS where ACCES in ") + regles);
    requete.ExecuteSQL(S("delete from HEURE_ACCES where ACCES in ") + regles);
    requete.ExecuteSQL(S("delete from ACCES where REGROUPEMENT = 3 and VALEUR = ") + id);
    requete.ExecuteSQL(S("delete from TARIF where REGIME = ") + id);
    requete.ExecuteSQL(S("delete from REGIME where ID = ") + id);
  });
}
