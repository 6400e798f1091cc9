// The wallet module's tariffs: kinds of tariff, a regime's tariff of a
// prestation, the flat rate of a quarter and of a number of days, and the
// account (COMPTE) that receives a wallet's money.
#include "aids/quotient/quotient_familial_periode.h"
#include "aids/quotient_familial_params.h"
#include "finance/cdm_monnaie.h"
#include "finance/cdm_monnaie_champs.h"
#include "finance/trimestre_an.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/data/field.h"
#include <algorithm>
#include <optional>
#include <vector>

using namespace monnaie_champs;

namespace {

// The kinds seen among FORFAIT_TICKET values, as bits: 1 flat rate, 2 ticket.
int typesDesLignes(TZylClientDataSet& ds) {
  // Rows of both kinds give 3, no row gives 0, and other FORFAIT_TICKET values leave the result
  // unchanged.
  int types = 0;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    const int genre = entier(ds, "FORFAIT_TICKET");
    if (genre == 1) types |= 1;
    if (genre == 2) types |= 2;
  }
  ds.Close();
  return types;
}

// Quarters outside 1 to 3 have no price column.
void verifierTrimestre(int trimestre) {
  // The quarter is pasted into column names such as TARIF2, which cannot be SQL parameters. The
  // check therefore has to run before the text is built, and after a quarter of 0 has been
  // replaced by the current one.
  if (trimestre < 1 || trimestre > 3) throw Error(QStringLiteral("Trimestre %1 incorrect").arg(trimestre));
}
}  // namespace

// A tariff row copied out of the dataset, so that the whole set can be counted and priced after
// the query is closed.
struct TCDMMonnaie::LigneTarifForfait {
  Money tarif;
  int jour = 0;
  int regime = 0;
  // A family-quotient row: its price column holds its number of days.
  bool quotient = false;
};

void TCDMMonnaie::preparerDatasetsTarifs() {
  // The setup runs once, since repeating it would declare the calculated fields a second time.
  // SelectCDS must already have its connection at the first call: the other two datasets copy it
  // then and do not follow a later change.
  if (datasetsTarifsPrets_) return;
  datasetsTarifsPrets_ = true;
  for (TZylClientDataSet* ds : {&Select2CDS(), &SommePorteMonnaieCDS}) {
    if (SqlConnection* c = SelectCDS().BoundSQLConnection())
      ds->BindSQLConnection(c);
    else if (IBDatabase* d = SelectCDS().BoundIBDatabase())
      ds->BindIBDatabase(d);
    else
      BindToGlobalConnection(*ds);
  }
  // These names must match those written by SommePorteMonnaieCDSCalcFields, which looks the fields
  // up by name.
  for (const char* nom : {"montant", "BoursesCalcul", "AidesCalcul", "solde"})
    SommePorteMonnaieCDS.AddField(QString::fromLatin1(nom), FieldType::Money, 0, FieldKind::Calculated);
  SommePorteMonnaieCDS.OnCalcFields = [this](DataSet& ds) { SommePorteMonnaieCDSCalcFields(ds); };
}

// ---------------------------------------------------------------- the current period

int TCDMMonnaie::GetAnneeCourante() {
  // A nonzero TrimestreInfo.Annee means a period has been chosen, and it takes precedence over the
  // general parameters. Otherwise the parameters are opened once and left open for later calls.
  if (TrimestreInfo.Annee != 0) return TrimestreInfo.Annee;
  if (!ParamGenerauxCDS.Active()) ParamGenerauxCDS.OpenSQL(QStringLiteral("select * from PARAMETRES_GENERAUX"));
  return entier(ParamGenerauxCDS, "ANNEECOURANTE");
}

int TCDMMonnaie::GetTrimestreCourant() {
  // The test is on the year, not the quarter, so that year and quarter always come from the same
  // source.
  if (TrimestreInfo.Annee != 0) return TrimestreInfo.Trimestre;
  if (!ParamGenerauxCDS.Active()) ParamGenerauxCDS.OpenSQL(QStringLiteral("select * from PARAMETRES_GENERAUX"));
  return entier(ParamGenerauxCDS, "TRIMESTRECOURANT");
}

// ---------------------------------------------------------------- kinds of tariff

int TCDMMonnaie::TypesTarifIndividu(int individu) {
  const int annee = GetAnneeCourante();
  TZylClientDataSet& ds = SelectCDS();
  ds.Close();
  // A tariff without a year is valid for every year. An individual whose regime is null joins no
  // tariff, and the result is then 0.
  ds.SetText(QStringLiteral("SELECT t.forfait_ticket from TARIF t  join prestation p on t.PRESTATION = p.id"
                            "  and p.service = 1  join INDIVIDU i on  t.regime = i.regime where i.id = :INDIVIDU"
                            " and (t.annee = :ANNEE or t.annee is null)"));
  ds.Params().ParamByName(QStringLiteral("INDIVIDU")).SetAsInteger(individu);
  ds.Params().ParamByName(QStringLiteral("ANNEE")).SetAsInteger(annee);
  ds.Open();
  return typesDesLignes(ds);
}

// Same result as TypesTarifIndividu, but for a regime given directly, so no individual has to
// exist.
int TCDMMonnaie::TypesTarifRegime(int regime) {
  const int annee = GetAnneeCourante();
  TZylClientDataSet& ds = SelectCDS();
  ds.Close();
  ds.SetText(QStringLiteral("SELECT t.forfait_ticket from TARIF t  join prestation p on t.PRESTATION = p.id"
                            "  and p.service = 1 where t.regime = :REGIME and (t.annee = :ANNEE or t.annee is null)"));
  ds.Params().ParamByName(QStringLiteral("REGIME")).SetAsInteger(regime);
  ds.Params().ParamByName(QStringLiteral("ANNEE")).SetAsInteger(annee);
  ds.Open();
  return typesDesLignes(ds);
}

int TCDMMonnaie::GetTypesTarifRegime(int regime) { return TypesTarifRegime(regime); }

// ---------------------------------------------------------------- tariffs

std::unique_ptr<TTarif> TCDMMonnaie::GetTarif(int regime, int prestation, int service) {
  // Select2CDS gets its connection here, so this must precede the loading. The caller owns the
  // returned tariff.
  preparerDatasetsTarifs();
  auto tarif = std::make_unique<TTarif>();
  tarif->Charger(GetTrimestreCourant(), regime, service, Select2CDS(), prestation);
  Select2CDS().Close();
  return tarif;
}

// Fills two separate figures: the amount given by the database procedure and the sum of the tariff
// rows. Montant is added to and Jours is kept if already set, so the caller must pass a tariff
// with both at zero.
void TCDMMonnaie::ChargerTarifForfaitTrimestre(int individu, int regime, TtarifForfait& tarif, int annee,
                                               int trimestre) {
  if (annee == 0) annee = GetAnneeCourante();
  if (trimestre == 0) trimestre = GetTrimestreCourant();
  verifierTrimestre(trimestre);
  tarif.Individu = individu;
  TZylClientDataSet& ds = SelectCDS();
  ds.Close();
  ds.SetText(QStringLiteral("select mt from GET_TARIF_FORFAIT(:REGIME, :INDIVIDU, :TRIMESTRE, :ANNEE)"));
  ds.Params().ParamByName(QStringLiteral("REGIME")).SetAsInteger(regime);
  ds.Params().ParamByName(QStringLiteral("INDIVIDU")).SetAsInteger(individu);
  ds.Params().ParamByName(QStringLiteral("TRIMESTRE")).SetAsInteger(trimestre);
  ds.Params().ParamByName(QStringLiteral("ANNEE")).SetAsInteger(annee);
  ds.Open();
  tarif.MontantProcedure = montant(ds, "MT");
  ds.Close();

  // The prices added up are those the database's amount counts: the
  // restaurant's, not a cafeteria tariff of the regime marked flat rate.
  ds.SetText(QStringLiteral("select t.TARIF%1 as tarif, t.JOUR%1 as jour from TARIF t join PRESTATION p"
                            " on p.ID = t.PRESTATION and p.SERVICE = 1 where t.regime = :REGIME"
                            " and t.forfait_ticket = 1 and (t.annee = :ANNEE or t.annee is null) order by t.ID")
                 .arg(trimestre));
  ds.Params().ParamByName(QStringLiteral("REGIME")).SetAsInteger(regime);
  ds.Params().ParamByName(QStringLiteral("ANNEE")).SetAsInteger(annee);
  ds.Open();
  // Prices add up, but the days come from the first row that has any. Rows of 100 for 50 days and
  // 40 for 20 days give Montant 140 and Jours 50.
  for (ds.First(); !ds.Eof(); ds.Next()) {
    tarif.Montant += montant(ds, "TARIF");
    if (tarif.Jours == 0) tarif.Jours = entier(ds, "JOUR");
  }
  tarif.TarifMultiple = ds.RecordCount() > 1;
  ds.Close();
}

// ---------------------------------------------------------------- flat rate of a number of days

TQuotientFamilialAide& TCDMMonnaie::quotientAide() {
  // The object is created on first use and kept, so its last computed individual can be reused by
  // the next call within the same period.
  if (!QuotientAide) QuotientAide = std::make_unique<TQuotientFamilialAide>();
  // The last computation was of the period left: none is kept.
  if (SuivrePeriodeQuotient(*QuotientAide, TrimestreInfo.Annee, TrimestreInfo.Trimestre)) QuotientAide->Reinitialiser();
  return *QuotientAide;
}

// The day's amount of the individual's tranche for CTFRegime.
Money TCDMMonnaie::montantJourQuotient(int individu, int quotientFamilial) {
  // The result depends on CTFRegime as well as on the arguments, so CalculTarifForfait has to
  // settle that field before asking for a day's amount.
  const TQuotientfamilialParams& params = TQuotientfamilialParams::Instance();
  TQuotientFamilialAide& aide = quotientAide();
  // The collège flag and the tranches are the individual's only once he is
  // the one computed: another's would price him.
  if (aide.IndividuCalcule != individu) aide.CalculerIndividu(individu);
  const bool interne = TQuotientfamilialParams::IsRegimeInterneOGIL(CTFRegime);
  Money q;
  // Outside aid mode, or for a collégien, the tranche's amount is taken as it is, without the zero
  // tranche as a floor.
  if (!params.ModeAide || aide.Collegien) {
    q = aide.GetMontantTrancheIndividu(individu, 1);
  } else {
    q = params.InterneTarifLastYear && interne ? aide.GetMontantTrancheIndividuAnneePrecedente(individu, 1)
                                                : aide.GetMontantTrancheIndividu(individu, 1);
    const Money zero = aide.GetMontantTrancheZero(1);
    // The zero tranche is normally a minimum: 3.10 against a zero tranche of 3.50 gives 3.50,
    // while 5.00 stays 5.00. With InterneLimited, an internal regime gets 3.50 in both cases.
    q = params.InterneLimited && interne ? zero : std::max(q, zero);
  }
  // This amount replaces the result outright for the last ordinary tranche and is not compared
  // with it, so it can raise the price as well as lower it. A setting of zero turns the rule off.
  if (params.MtMaxInterneTrancheJ > Money() && interne && quotientFamilial == params.DerniereTrancheOrdinaire)
    q = params.MtMaxInterneTrancheJ;
  return q;
}

// Leaves its results in the CTF fields, which the next call overwrites, and returns whether a
// tariff row was found. A regime of 0 means the individual's own. The rows are read first, then
// one row, several rows or none decide how the price and the amount for `jours` days are formed.
bool TCDMMonnaie::CalculTarifForfait(int individu, int trimestre, bool arrondiExact, int jours, int regime) {
  CTFTarif = CTFTarifQuotient = CTFMontant = Money();
  CTFJours = CTFJoursCommun = 0;
  CTFTrouve = CTFMultiple = CTFUnique = false;
  // Nothing of the previous call's regime survives: each individual is
  // priced by the regime given or by his own.
  CTFRegime = regime;
  preparerDatasetsTarifs();
  if (trimestre == 0) trimestre = GetTrimestreCourant();
  verifierTrimestre(trimestre);
  const bool quotient = UseQuotientFamilial();

  // Tariffs of other years would be added to this year's.
  QString sql = QStringLiteral("select t.tarif%1 as tarif, t.jour%1 as jour, t.regime").arg(trimestre);
  // The column is requested only when the family quotient is in use. The row reading below tests
  // the same flag first, so it never looks for a column the query did not ask for.
  if (quotient) sql += QStringLiteral(", t.USE_QUOTIENT_FAMILIAL");
  if (regime != 0)
    sql += QStringLiteral(" from TARIF t, PRESTATION p where t.regime = :REGIME and t.forfait_ticket = 1"
                          " and t.prestation = p.id and p.service = 1");
  else
    sql += QStringLiteral(" from INDIVIDU i, TARIF t, PRESTATION p where i.id = :INDIVIDU and i.regime = t.regime"
                          " and t.forfait_ticket = 1 and t.prestation = p.id and p.service = 1");
  sql += QStringLiteral(" and (t.ANNEE = :ANNEE or t.ANNEE is null) order by t.ID");
  TZylClientDataSet& ds = SelectCDS();
  ds.Close();
  ds.SetText(sql);
  // The SQL contains either REGIME or INDIVIDU, depending on the branch taken above, so each is
  // set only if present.
  if (Param* p = ds.Params().FindParam(QStringLiteral("REGIME"))) p->SetAsInteger(regime);
  if (Param* p = ds.Params().FindParam(QStringLiteral("INDIVIDU"))) p->SetAsInteger(individu);
  ds.Params().ParamByName(QStringLiteral("ANNEE")).SetAsInteger(GetAnneeCourante());
  ds.Open();
  std::vector<LigneTarifForfait> lignes;
  for (ds.First(); !ds.Eof(); ds.Next())
    lignes.push_back({montant(ds, "TARIF"), entier(ds, "JOUR"), entier(ds, "REGIME"),
                      quotient && entier(ds, "USE_QUOTIENT_FAMILIAL") == 1});
  ds.Close();

  // The individual's regime and tranche, read once and only when needed.
  std::optional<std::pair<int, int>> fiche;
  const auto lireFiche = [&] {
    if (!fiche) {
      Select2CDS().Close();
      Select2CDS().SetText(QStringLiteral("select regime, quotient_familial from individu where id = :ID"));
      Select2CDS().Params().ParamByName(QStringLiteral("ID")).SetAsInteger(individu);
      Select2CDS().Open();
      fiche = std::make_pair(entier(Select2CDS(), "REGIME"), entier(Select2CDS(), "QUOTIENT_FAMILIAL"));
      Select2CDS().Close();
    }
    return *fiche;
  };
  // The regime given comes first, then that of the first tariff row, and the individual's record
  // only when there is no row. CTFRegime is thus filled even if no tariff is found.
  if (CTFRegime == 0) CTFRegime = lignes.empty() ? lireFiche().first : lignes.front().regime;
  CTFTrouve = !lignes.empty();

  std::optional<Money> jourQuotient;
  // The day's amount is computed at the first quotient row and reused for the others. Plain
  // tariffs never start that computation.
  const auto q = [&] {
    if (!jourQuotient) {
      // The individual's tranche matters only for the internal maximum. When none is set, 0 is
      // passed and the extra query is avoided.
      const bool plafond = TQuotientfamilialParams::Instance().MtMaxInterneTrancheJ > Money();
      jourQuotient = montantJourQuotient(individu, plafond ? lireFiche().second : 0);
    }
    return *jourQuotient;
  };
  // jours x price / days kept exact until its one rounding.
  const auto part = [&](Money tarif, int jour) {
    // For 2 days of a 100.00 price covering 30 days, the exact value is 200/30 = 6.666..., whereas
    // a day price rounded first to 3.33 would give 6.66. `jour` is the divisor, so callers must
    // rule out 0.
    const MontantExact exact = MontantExact::produit(tarif, jours, jour);
    return arrondiExact ? ArrondiMonetaire(exact) : ArrondiMontant(exact);
  };

  if (lignes.size() == 1) {
    const LigneTarifForfait& l = lignes.front();
    CTFRegime = l.regime;
    if (l.quotient) {
      // On a quotient row a price column of 60.00 means 60 days. With a day's amount of 4.50,
      // CTFTarif is 270.00 and 10 days cost 45.00, with no division involved.
      CTFJours = int(l.tarif.truncToInt());
      CTFTarif = q() * CTFJours;
      CTFJoursCommun = CTFJours;
      if (jours > 0) CTFMontant = q() * jours;
    } else {
      CTFJours = l.jour;
      CTFTarif = l.tarif;
      CTFJoursCommun = CTFJours;
      // A tariff with no number of days keeps its price in CTFTarif, but CTFMontant stays at zero
      // because nothing can be prorated.
      if (jours > 0 && l.jour != 0) CTFMontant = part(l.tarif, l.jour);
    }
  } else if (lignes.size() > 1) {
    CTFMultiple = true;
    CTFRegime = lignes.front().regime;
    for (const LigneTarifForfait& l : lignes) {
      if (l.quotient) {
        CTFMontant += q() * jours;
        CTFJours = CTFJoursCommun = int(l.tarif.truncToInt());
        CTFTarif += q() * CTFJours;
      } else {
        CTFJours = l.jour;
        // Plain rows of 60 and 60 days leave 60 here, while 60 and 50 give -1, meaning no common
        // number. CTFJours, by contrast, simply keeps the last row's days.
        if (CTFJoursCommun == 0)
          CTFJoursCommun = l.jour;
        else if (CTFJoursCommun != l.jour)
          CTFJoursCommun = -1;
        CTFTarif += l.tarif;
        // Each row's share is rounded before it is added, so the total is the sum of rounded
        // shares, which can differ by a cent from rounding the total once.
        if (l.jour != 0) CTFMontant += part(l.tarif, l.jour);
      }
    }
  }
  CTFTarifQuotient = CTFTarif;
  CTFUnique = CTFTrouve && !CTFMultiple;
  return CTFTrouve;
}

// ---------------------------------------------------------------- accounts

namespace {
// Sets a local filter; an empty text removes it.
void filtrer(DataSet& ds, const QString& filtre) {
  ds.SetFilter(filtre);
  ds.SetFiltered(!filtre.isEmpty());
}
QString etFiltre(const QString& filtre, const QString& condition) {
  // The parentheses matter because GetCompte can set a filter containing "or". As "and" binds
  // tighter, the condition would otherwise apply only to its last part.
  return filtre.isEmpty() ? condition : QLatin1Char('(') + filtre + QStringLiteral(") and ") + condition;
}
}  // namespace

// The tries of the account lookup, in their order, on the rows `filtre` keeps.
int TCDMMonnaie::chercherCompte(DataSet& comptes, int service, int sousService, const QVariant& statut, int produit,
                                int codeTrimestre, bool exerciceAnterieur) {
  const QVariant nul;
  // Returns the ID of the first row that matches, or 0, which is what lets each later try run only
  // if the earlier ones failed.
  const auto essayer = [&](const char* champs, const QVariantList& valeurs) {
    return comptes.Locate(QString::fromLatin1(champs), valeurs) ? comptes.FieldByName(QStringLiteral("ID")).AsInteger()
                                                                : 0;
  };
  int id = 0;
  if (service == 1) {
    if (comptes.FindField(QStringLiteral("TRIMESTRE_COMPTE"))) {
      const QString filtre = comptes.Filtered() ? comptes.Filter() : QString();
      const char* cles = "service;sous_service;statut;trimestre_compte";
      filtrer(comptes, etFiltre(filtre, QStringLiteral("trimestre_compte is not null")));
      // For an earlier financial year, quarter 3 is tried before the computed code. The quarter
      // outranks the status: an account with the right quarter and no status is chosen before one
      // with the right status and no quarter.
      if (exerciceAnterieur) id = essayer(cles, {1, sousService, statut, 3});
      if (!id) id = essayer(cles, {1, sousService, statut, codeTrimestre});
      if (!id && exerciceAnterieur) id = essayer(cles, {1, sousService, nul, 3});
      if (!id) id = essayer(cles, {1, sousService, nul, codeTrimestre});
      // The caller's filter must be back before the last two tries, since the narrowed one hides
      // the very rows without a quarter that they look for.
      filtrer(comptes, filtre);
      if (!id) id = essayer(cles, {1, sousService, statut, nul});
      if (!id) id = essayer(cles, {1, sousService, nul, nul});
    } else {
      id = essayer("service;sous_service;statut", {1, sousService, statut});
      if (!id) id = essayer("service;sous_service;statut", {1, sousService, nul});
    }
  } else if (service == 2) {
    // A product below 1 searches for accounts with null `frais`. When a product is given, only the
    // status is relaxed, never the product.
    const QVariant frais = produit >= 1 ? QVariant(produit) : nul;
    id = essayer("service;frais;statut", {2, frais, statut});
    if (!id) id = essayer("service;frais;statut", {2, frais, nul});
  } else {
    id = essayer("service;statut", {service, statut});
    if (!id) id = essayer("service;statut", {service, nul});
  }
  return id;
}

// Returns 0 when accounts by service are off, when none matches and when the lookup fails, so
// callers must treat 0 as no account. A dataset passed in is searched in place: its filter is put
// back at the end, but its current row may have moved.
int TCDMMonnaie::GetCompte(int individu, int service, DataSet* comptes, int produit, int annee, int trimestre,
                           int sousService) {
  if (!ComptesParService) return 0;
  DataSet* ds = comptes ? comptes : &SelectCDS();
  // The caller's filter, or none on SelectCDS: its next query must not meet the establishment's.
  const QString filtreAvant = comptes ? comptes->Filter() : QString();
  const bool filtreActif = comptes && comptes->Filtered();
  int id = 0;
  try {
    preparerDatasetsTarifs();
    const int anneeCourante = GetAnneeCourante();
    const int trimestreCourant = GetTrimestreCourant();
    TTrimestreAn periode(nullptr, anneeCourante, trimestreCourant);
    // The period is built on the current year and quarter, then moved to the requested ones. Both
    // must be set before Comparer and EstExerciceAnterieur are called.
    periode.Annee = annee == 0 ? anneeCourante : annee;
    periode.Trimestre = trimestre == 0 ? trimestreCourant : trimestre;
    const int code = periode.Comparer();
    const bool anterieur = periode.EstExerciceAnterieur();

    // SelectCDS has to stay open on the accounts throughout the search, which is why the
    // individual is read through Select2CDS.
    if (!comptes) SelectCDS().OpenSQL(QStringLiteral("select * from compte"));
    Select2CDS().Close();
    Select2CDS().SetText(QStringLiteral("select statut, etablissement from individu where id = :ID"));
    Select2CDS().Params().ParamByName(QStringLiteral("ID")).SetAsInteger(individu);
    Select2CDS().Open();
    const QVariant statut = valeur(Select2CDS(), "STATUT");
    const QVariant etablissement = valeur(Select2CDS(), "ETABLISSEMENT");
    Select2CDS().Close();

    // Each pass replaces the dataset's filter, so the one the caller had does not restrict the
    // search.
    const auto chercher = [&](const QString& filtre) {
      filtrer(*ds, filtre);
      return chercherCompte(*ds, service, sousService, statut, produit, code, anterieur);
    };
    if (!ds->FindField(QStringLiteral("ETABLISSEMENT"))) {
      id = chercher(QString());
    } else if (etablissement.isNull()) {
      // An individual of no establishment takes the accounts of none.
      id = chercher(QStringLiteral("etablissement is null"));
    } else {
      const QString n = QString::number(etablissement.toInt());
      // Every try is made on the establishment's own accounts before those of none are admitted.
      // For establishment 3, its account without a status wins over a shared account with the
      // exact status.
      id = chercher(QStringLiteral("etablissement = ") + n);
      if (!id) id = chercher(QStringLiteral("etablissement is null or etablissement = ") + n);
    }
  } catch (const std::exception& e) {
    // A failure is logged and shown only in debug mode. The caller just receives 0.
    LogError(QStringLiteral("GetCompte"), e);
    if (IsDebugMode()) AfficheMessage(MessageException(e));
    id = 0;
  }
  // Placed after the catch so that the filter is restored on success and failure alike.
  ds->SetFilter(filtreAvant);
  ds->SetFiltered(filtreActif);
  if (!comptes) SelectCDS().Close();
  return id;
}
