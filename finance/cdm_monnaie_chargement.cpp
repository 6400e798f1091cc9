// Loading an individual's wallets: the rows of the current period, the
// tariffs of his regime, the regime periods of the quarter and the
// remittance orders; and the calculated fields of the wallet rows.
#include "finance/cdm_monnaie.h"
#include "finance/cdm_monnaie_champs.h"
#include "aids/quotient_familial_aide.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/data/logger.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include <QtCore/QStringList>
#include <algorithm>
#include <utility>

using namespace monnaie_champs;

namespace {
// Builds an individual's wallet objects and feeds their figures back to the displayed rows. The
// separate loaders replace the wallet, price it, open its row and copy the row in; the calculated
// fields then read the wallet, not the row. ChargerRestoQuotient instead reads the rows first and
// prices afterwards. Flat rate comes before ticket where both are loaded, because the flat-rate
// read can leave the ticket rows and the scholarships on no service in members marked with the
// individual's number, 0 meaning none. The two helper datasets, selectCds_ and select2Cds_, are
// shared between methods, so their uses must not be nested.
constexpr int ServiceRestauration = 1;
constexpr int ServiceProduits = 2;
// ChargerRestoSansJeux writes these values as literals in its SQL (SERVICE = 1, SOUS_SERVICE in
// (1, 2)), so a change here has to be made there too.
constexpr int SousServiceForfait = 1;
constexpr int SousServiceTicket = 2;


// Only the value 1 counts as set; a column holding 2, for instance, reads as false.
bool drapeau(const DataSet& ds, const char* nom) { return entier(ds, nom) == 1; }

// MONTANT<n> of the row counts when its integer part is not 0 (0.40 does not).
bool partieEntiereNonNulle(Money m) { return m.raw() / Money::Scale != 0; }
}  // namespace

// ---------------------------------------------------------------- calculated fields

void TCDMMonnaie::declarerChampsCalcules() {
  const auto ajouter = [](TZylClientDataSet& ds, std::initializer_list<const char*> noms) {
    for (const char* nom : noms) ds.AddField(S(nom), FieldType::Money, 0, FieldKind::Calculated);
  };
  ajouter(PorteMonnaieForfaitCDS, {"montant", "Solde", "BoursesCalcul", "AidesCalcul"});
  PorteMonnaieForfaitCDS.AddField(S("finDroits"), FieldType::Date, 0, FieldKind::Calculated).DisplayFormat =
      QStringLiteral("dd/mm/yy");
  ajouter(PorteMonnaieTicketCDS, {"montant", "Solde", "BoursesCalcul", "AidesCalcul"});
  PorteMonnaieTicketCDS.AddField(S("creditRepas"), FieldType::Integer, 0, FieldKind::Calculated);
  for (TZylClientDataSet* ds : {&PorteMonnaieForfaitCDS, &PorteMonnaieTicketCDS}) {
    ds->AddField(S("IsPrepaiement"), FieldType::Boolean, 0, FieldKind::Calculated);
    ds->AddField(S("PrepaiementRegime"), FieldType::Boolean, 0, FieldKind::Calculated);
  }
  ajouter(PMFraisCDS, {"montant", "Solde", "BoursesCalcul", "NonAffecte"});
  // The names are the union of what the three datasets declare, hence the test on FindField:
  // AidesCalcul, for one, is not declared above for PMFraisCDS.
  for (TZylClientDataSet* ds : {&PorteMonnaieForfaitCDS, &PorteMonnaieTicketCDS, &PMFraisCDS})
    for (const char* nom : {"montant", "Solde", "BoursesCalcul", "AidesCalcul", "NonAffecte"})
      if (Field* f = ds->FindField(S(nom))) f->DisplayFormat = QStringLiteral("#,##0.00");
  ajouter(ReconstatationCDS, {"montant1", "montant2", "montant3", "montant_total", "MONTANT_RP_POSSIBLE"});

  // The handlers capture this and dereference the wallet pointer at each call, so they follow the
  // wallet when a loader replaces it. The price is that a wallet must exist whenever its dataset
  // calculates, which is why the loaders create it before opening the rows. The last argument must
  // match the wallet's real type.
  PorteMonnaieForfaitCDS.OnCalcFields = [this](DataSet& ds) { calculerChampsResto(ds, *PMForfait, false); };
  PorteMonnaieTicketCDS.OnCalcFields = [this](DataSet& ds) { calculerChampsResto(ds, *PMTicket, true); };
  PMFraisCDS.OnCalcFields = [this](DataSet& ds) {
    ds.FieldByName(S("montant")).SetAsMoney(PMFrais->GetMontant());
    ds.FieldByName(S("Solde")).SetAsMoney(PMFrais->GetSolde());
    ds.FieldByName(S("BoursesCalcul")).SetAsMoney(PMFrais->GetBoursesTotal());
    ds.FieldByName(S("NonAffecte")).SetAsMoney(PMFrais->PayeNonAffecte);
  };
  ReconstatationCDS.OnCalcFields = [this](DataSet& ds) { calculerReconstatation(ds); };
}

// The row's figures are the wallet object's: the wallet is what was read
// from this very row.
void TCDMMonnaie::calculerChampsResto(DataSet& ds, const TPorteMonnaieResto& w, bool ticket) {
  ds.FieldByName(S("BoursesCalcul")).SetAsMoney(w.GetBoursesTotal());
  ds.FieldByName(S("AidesCalcul")).SetAsMoney(w.GetAidesTotal());
  ds.FieldByName(S("Solde")).SetAsMoney(w.GetSolde());
  ds.FieldByName(S("IsPrepaiement")).SetAsBoolean(w.IsPrepaiement());
  ds.FieldByName(S("PrepaiementRegime")).SetAsBoolean(w.PrepaiementRegime);
  if (!ticket) {
    // This cast is not checked at run time: it relies on the ticket flag, which is fixed for each
    // dataset in the handlers and found by dynamic_cast in MajChampsCalcules.
    const auto& f = static_cast<const TPorteMonnaieForfait&>(w);
    ds.FieldByName(S("montant")).SetAsMoney(f.GetMontant());
    // A date whose day number is 0 or less stands for no end of rights, and the field is cleared
    // so that no date is shown for it.
    const DateTime fin = f.GetFinDroits(TrimestreInfo);
    Field& finDroits = ds.FieldByName(S("finDroits"));
    if (fin.dayNumber() > 0)
      finDroits.SetAsDateTime(fin);
    else
      finDroits.Clear();
    return;
  }
  const auto& t = static_cast<const TPorteMonnaieTicket&>(w);
  Field& prix = ds.FieldByName(S("montant"));
  Field& credit = ds.FieldByName(S("creditRepas"));
  // Several prices: neither one price nor a number of meals means anything.
  if (t.TarifMultiple) {
    prix.Clear();
    credit.Clear();
  } else {
    prix.SetAsMoney(t.PrixRepas);
    credit.SetAsInteger(t.GetCreditRepas());
  }
}

// For a row at rest, w serves only to find the kind: the figures come from the handler, so from
// PMForfait or PMTicket. Callers must therefore pass the wallet that the dataset's handler reads,
// or the two branches would give different figures. A closed dataset is skipped, and so is an
// empty one unless a row is being edited in it.
void TCDMMonnaie::MajChampsCalcules(TZylClientDataSet& ds, const TPorteMonnaieResto& w) {
  if (!ds.Active() || (!ds.IsEditing() && ds.IsEmpty())) return;
  const bool ticket = dynamic_cast<const TPorteMonnaieTicket*>(&w) != nullptr;
  // A row being edited takes the figures in its edit buffer; a row at rest
  // gets them through its calculation, which leaves the change log alone.
  if (ds.IsEditing())
    calculerChampsResto(ds, w, ticket);
  else
    ds.RefreshCalcFields();
}

// Both wallets are dereferenced before the datasets are tested, so both must have been created,
// even if one dataset is closed.
void TCDMMonnaie::UpdateSoldesCDS() {
  MajChampsCalcules(PorteMonnaieForfaitCDS, *PMForfait);
  MajChampsCalcules(PorteMonnaieTicketCDS, *PMTicket);
}

// ---------------------------------------------------------------- filling the wallets

void TCDMMonnaie::RemplirPorteMonnaieResto(const DataSet& ds, TPorteMonnaieResto& w) {
  // Copies what the row holds and leaves alone what comes from the tariffs (amount, TarifExiste,
  // TarifMultiple, PrepaiementRegime), so pricing may come before or after it. The row may come
  // from a wallet dataset or from the shorter select of ChargerRestoSansJeux: a column read here
  // must be added to that select as well.
  w.Existe = true;
  w.Id = entier(ds, "ID");
  w.Individu = entier(ds, "INDIVIDU");
  w.Service = entier(ds, "SERVICE");
  w.Annee = entier(ds, "ANNEE");
  w.Trimestre = entier(ds, "TRIMESTRE");
  w.RemiseOrdre = montant(ds, "REMISE_ORDRE");
  w.Paye = montant(ds, "PAYE");
  w.Aides = montant(ds, "AIDES");
  w.Bourses = montant(ds, "BOURSES");
  w.Prelevement = drapeau(ds, "PRELEVEMENT");
  w.MontantCloture = montant(ds, "MONTANT_CLOTURE");
  w.RepasConsommes = entier(ds, "REPAS_CONSOMMES");
  w.SoldeAnterieur = montant(ds, "SOLDE_ANTERIEUR");
  w.Prepaiement = drapeau(ds, "PREPAIEMENT");
  w.RespectRegime = drapeau(ds, "RESPECT_REGIME");
  w.Courant = EstPeriodeCourante(ds);
  // The consumption amounts belong to the ticket wallet alone; the dynamic_cast lets one method
  // fill both kinds through the base class.
  if (auto* t = dynamic_cast<TPorteMonnaieTicket*>(&w)) {
    t->Consomme = montant(ds, "CONSOMME");
    t->ConsommeRemisePrincipe = montant(ds, "CONSOMME_REMISEPRINCIPE");
  }
  // Without overdraft handling the wallet keeps the value it was created with, whatever the column
  // holds.
  if (GestionDecouvert) w.Decouvert = montant(ds, "DECOUVERT");
}

void TCDMMonnaie::RemplirPorteMonnaieFrais(const DataSet& ds, TPorteMonnaieFrais& w) {
  w.Existe = true;
  w.Id = entier(ds, "ID");
  w.Individu = entier(ds, "INDIVIDU");
  w.Service = entier(ds, "SERVICE");
  w.Annee = entier(ds, "ANNEE");
  w.Paye = montant(ds, "PAYE");
  w.Aides = montant(ds, "AIDES");
  w.Bourses = montant(ds, "BOURSES");
  w.MontantCloture = montant(ds, "MONTANT_CLOTURE");
  w.SoldeAnterieur = montant(ds, "SOLDE_ANTERIEUR");
  w.Prepaiement = drapeau(ds, "PREPAIEMENT");
  w.Prelevement = drapeau(ds, "PRELEVEMENT");
  // This wallet is followed by the year: no quarter is read, so the year alone decides whether it
  // is current.
  w.Courant = w.Annee == TrimestreInfo.Annee;
}

// ---------------------------------------------------------------- loaders

namespace {
template <class W>
std::unique_ptr<W> neuf(int individu, bool avecSoldeAnterieur) {
  // A new object for each load means that no amount, period or order of the previous individual
  // can remain. The number is set at once because the tariff reads take it from the wallet, before
  // any row has been found.
  auto w = std::make_unique<W>();
  w->AvecSoldeAnterieur = avecSoldeAnterieur;
  w->Individu = individu;
  return w;
}
}  // namespace

void TCDMMonnaie::ChargerForfait(int individu) {
  IndividuCourant = individu;
  ouvrirParamGeneraux();
  PMForfait = neuf<TPorteMonnaieForfait>(individu, AvecSoldeAnterieur);
  // The tariff is read before the row so that an individual without a wallet row still leaves with
  // a priced wallet: the return on an empty dataset below only skips the row's own figures. This
  // call also puts aside the ticket rows that ChargerTicket can use next.
  ChargerTarifForfait(*PMForfait);
  OuvrirPorteMonnaie(individu, ServiceRestauration, PorteMonnaieForfaitCDS, 0, 0, SousServiceForfait);
  if (PorteMonnaieForfaitCDS.IsEmpty()) return;
  RemplirPorteMonnaieResto(PorteMonnaieForfaitCDS, *PMForfait);
  MajChampsCalcules(PorteMonnaieForfaitCDS, *PMForfait);
}

void TCDMMonnaie::ChargerTicket(int individu) {
  IndividuCourant = individu;
  ouvrirParamGeneraux();
  // PMTicket must be replaced before GetPrixTicket is called: that method takes the individual
  // from it, and lirePrixTicket writes TarifExiste into it.
  PMTicket = neuf<TPorteMonnaieTicket>(individu, AvecSoldeAnterieur);
  bool plusieurs = false;
  PMTicket->SetMontant(GetPrixTicket(plusieurs));  // a ticket's amount is its meal price
  PMTicket->TarifMultiple = plusieurs;
  if (!tarifsTicket_.empty()) {
    PMTicket->PrepaiementRegime = tarifsTicket_.front().prepaiement;
    PMTicket->TarifExiste = true;
  }
  OuvrirPorteMonnaie(individu, ServiceRestauration, PorteMonnaieTicketCDS, 0, 0, SousServiceTicket);
  if (PorteMonnaieTicketCDS.IsEmpty()) return;
  RemplirPorteMonnaieResto(PorteMonnaieTicketCDS, *PMTicket);
  MajChampsCalcules(PorteMonnaieTicketCDS, *PMTicket);
}

// Loads the flat-rate and ticket wallets from a single select, without filling the displayed
// datasets. It succeeds only when both rows exist. On false the two wallets are still those of
// before, though IndividuCourant has already changed, so the caller has to load them another way.
// On true the scholarships on no service are known as well, a missing row counting as zero.
bool TCDMMonnaie::ChargerRestoSansJeux(int individu) {
  IndividuCourant = individu;
  // Cleared before the read, so that a return on false or an exception leaves no mark from an
  // earlier passage.
  boursesLuesPour_ = 0;
  sansBourseNiAidesPour_ = 0;
  ouvrirParamGeneraux();
  TZylClientDataSet& ds = *selectCds_;
  ds.Close();
  // The first row of each kind by ID, as the loaders take them; the columns
  // RemplirPorteMonnaieResto reads (the other half of the row was fetched
  // and stored for nothing at every passage).
  ds.SetText(QStringLiteral("select ID, INDIVIDU, SERVICE, SOUS_SERVICE, ANNEE, TRIMESTRE, REMISE_ORDRE, PAYE, AIDES,"
                            " BOURSES, PRELEVEMENT, MONTANT_CLOTURE, REPAS_CONSOMMES, SOLDE_ANTERIEUR, PREPAIEMENT,"
                            " RESPECT_REGIME, CONSOMME, CONSOMME_REMISEPRINCIPE, DECOUVERT,"
                            // Whether he has regime periods this quarter, and a scholarship
                            // record, lines or aids of the quarter: most have none, and their
                            // reads are then left out.
                            " (select count(*) from RECONSTATATION r where r.INDIVIDU = :INDIVIDU_R"
                            " and r.ANNEE = :ANNEE_R and r.TRIMESTRE = :TRIMESTRE_R) as PERIODES_REGIME,"
                            " (select count(*) from BOURSE_INDIV bi where bi.INDIVIDU = :INDIVIDU_B)"
                            " + (select count(*) from BOURSES b where b.INDIVIDU = :INDIVIDU_L)"
                            " + (select count(*) from AIDE_INDIV ai where ai.INDIVIDU = :INDIVIDU_A"
                            " and ai.ANNEE = :ANNEE_A and ai.TRIMESTRE = :TRIMESTRE_A) as BOURSES_AIDES"
                            " from PORTE_MONNAIE where INDIVIDU = :INDIVIDU and ANNEE = :ANNEE"
                            " and TRIMESTRE = :TRIMESTRE and (SERVICE = 1 and SOUS_SERVICE in (1, 2) or SERVICE is null)"
                            " order by ID + 0"));
  // Each place in the statement has a parameter name of its own, so the same value is bound
  // several times. A placeholder added to the SQL has to be added to one of these lists.
  for (const char* nom : {"INDIVIDU", "INDIVIDU_R", "INDIVIDU_B", "INDIVIDU_L", "INDIVIDU_A"})
    parametre(ds, nom, individu);
  for (const char* nom : {"ANNEE", "ANNEE_R", "ANNEE_A"}) parametre(ds, nom, TrimestreInfo.Annee);
  for (const char* nom : {"TRIMESTRE", "TRIMESTRE_R", "TRIMESTRE_A"}) parametre(ds, nom, TrimestreInfo.Trimestre);
  ds.Open();
  // 0 the scholarships on no service, 1 the flat rate, 2 the ticket.
  const auto genre = [&] {
    // The null service is tested first because such a row is accepted whatever its SOUS_SERVICE.
    // For the others the where clause lets through only 1 and 2, so what is not the flat rate is
    // the ticket.
    if (ds.FieldByName(S("SERVICE")).IsNull()) return 0;
    return entier(ds, "SOUS_SERVICE") == SousServiceForfait ? 1 : 2;
  };
  // A first pass only notes which kinds are there, so that the method can give up before it
  // touches the wallets. The row on no service (index 0) is optional.
  bool vus[3] = {false, false, false};
  for (ds.First(); !ds.Eof(); ds.Next()) vus[genre()] = true;
  if (!vus[1] || !vus[2]) {
    ds.Close();
    return false;
  }
  // The tariffs, as the loaders read them (on datasets of their own).
  ds.First();
  // The two counts do not depend on the wallet row, so they are the same on each row and the first
  // is enough. They must be stored before ChargerTarifForfait, which uses sansPeriodesPour_ to
  // leave out its read of the regime periods and then sets it back to 0.
  sansPeriodesPour_ = entier(ds, "PERIODES_REGIME") == 0 ? individu : 0;
  sansBourseNiAidesPour_ = entier(ds, "BOURSES_AIDES") == 0 ? individu : 0;
  PMForfait = neuf<TPorteMonnaieForfait>(individu, AvecSoldeAnterieur);
  ChargerTarifForfait(*PMForfait);
  PMTicket = neuf<TPorteMonnaieTicket>(individu, AvecSoldeAnterieur);
  bool plusieurs = false;
  // Comes after the flat rate on purpose: when ChargerTarifForfait has put this individual's
  // ticket rows aside, the price is taken from them without another query.
  PMTicket->SetMontant(GetPrixTicket(plusieurs));
  PMTicket->TarifMultiple = plusieurs;
  if (!tarifsTicket_.empty()) {
    PMTicket->PrepaiementRegime = tarifsTicket_.front().prepaiement;
    PMTicket->TarifExiste = true;
  }
  // Rows come in ascending ID and the first of each kind wins. With flat-rate rows 10 and 14 and
  // ticket row 12, row 10 fills PMForfait, row 12 fills PMTicket and row 14 is passed over.
  bool pris[3] = {false, false, false};
  boursesLues_ = Money();
  for (ds.First(); !ds.Eof(); ds.Next()) {
    const int g = genre();
    if (pris[g]) continue;
    pris[g] = true;
    if (g == 0) boursesLues_ = montant(ds, "BOURSES");
    else RemplirPorteMonnaieResto(ds, g == 1 ? static_cast<TPorteMonnaieResto&>(*PMForfait) : *PMTicket);
  }
  ds.Close();
  // Set last because ChargerTarifForfait puts this mark back to 0 and may fill boursesLues_
  // itself; set before that call, it would be lost. From here boursesLues_ is this individual's
  // value, be it zero.
  boursesLuesPour_ = individu;
  // Shown by no window here: the datasets hold no other individual's rows.
  PorteMonnaieForfaitCDS.Close();
  PorteMonnaieTicketCDS.Close();
  return true;
}

void TCDMMonnaie::ChargerFrais(int individu) {
  IndividuCourant = individu;
  ouvrirParamGeneraux();
  PMFrais = neuf<TPorteMonnaieFrais>(individu, AvecSoldeAnterieur);
  // Given here as well as from the row, so that a wallet without a row still carries the year it
  // was loaded for.
  PMFrais->Annee = TrimestreInfo.Annee;
  PMFrais->SetMontant(MontantFrais(individu));
  OuvrirPorteMonnaie(individu, ServiceProduits, PMFraisCDS);
  if (PMFraisCDS.IsEmpty()) return;
  // This amount is looked up by the wallet row's ID, hence after the test for an empty dataset. It
  // has to be in place before RefreshCalcFields, whose handler shows it as NonAffecte.
  PMFrais->PayeNonAffecte = GetPayeNonAffecte(entier(PMFraisCDS, "ID"));
  RemplirPorteMonnaieFrais(PMFraisCDS, *PMFrais);
  PMFraisCDS.RefreshCalcFields();
}

// Loads both restaurant wallets when prices depend on the family quotient. Rows and regime periods
// are read first, the computation object then supplies the amounts, and the calculated fields are
// refreshed at the very end. Neither ChargerTarifForfait nor GetPrixTicket is called, so the kept
// tariff rows are neither used nor renewed.
void TCDMMonnaie::ChargerRestoQuotient(int individu) {
  IndividuCourant = individu;
  ouvrirParamGeneraux();
  // One computation object for every individual: it keeps the period's
  // tranches, follows the period the wallets are loaded for and forgets
  // the previous individual before computing this one.
  TQuotientFamilialAide& qf = quotientAide();
  qf.Reinitialiser();
  PMTicket = neuf<TPorteMonnaieTicket>(individu, AvecSoldeAnterieur);
  PMForfait = neuf<TPorteMonnaieForfait>(individu, AvecSoldeAnterieur);
  TPorteMonnaieForfait& f = *PMForfait;
  TPorteMonnaieTicket& t = *PMTicket;

  OuvrirPorteMonnaie(individu, ServiceRestauration, PorteMonnaieForfaitCDS, 0, 0, SousServiceForfait);
  if (!PorteMonnaieForfaitCDS.IsEmpty()) RemplirPorteMonnaieResto(PorteMonnaieForfaitCDS, f);
  OuvrirPorteMonnaie(individu, ServiceRestauration, PorteMonnaieTicketCDS, 0, 0, SousServiceTicket);
  if (!PorteMonnaieTicketCDS.IsEmpty()) RemplirPorteMonnaieResto(PorteMonnaieTicketCDS, t);

  // The regime periods keep their regime and days; their amounts are the
  // family quotient's, below.
  OuvrirReconstatation(individu);
  // Asking GetPeriode with false does not create the period: one that exists is blanked when its
  // regime is 0 or there is no row, and one that does not stays absent. Only a period with a
  // regime is created, by passing true.
  for (int n = 1; n <= 3; ++n) {
    const int regime = ReconstatationCDS.IsEmpty() ? 0 : entier(ReconstatationCDS, QStringLiteral("REGIME%1").arg(n));
    if (regime == 0) {
      if (TReconstatation* p = f.Reconstatations.GetPeriode(n, false)) *p = TReconstatation();
      continue;
    }
    TReconstatation& p = *f.Reconstatations.GetPeriode(n, true);
    p.Regime = regime;
    p.Jours = entier(ReconstatationCDS, QStringLiteral("JOUR%1").arg(n));
    p.Montant = Money();
  }

  // Everything read from qf below is the result of this call, so no figure may be taken from it
  // earlier.
  qf.CalculerIndividu(individu);
  f.SetMontant(ArrondiMontant(qf.GetMontantForfait()));
  f.MontantRemisePrincipe = ArrondiMontant(qf.GetMontantRemisePrincipe());
  f.TarifQuotient = qf.TarifsForfait.TarifQuotient;
  f.TarifExiste = qf.TarifsForfait.TarifExiste;
  f.PrepaiementRegime = qf.TarifsForfait.PrepaiementRegime;
  f.TarifMultiple = qf.TarifsForfait.TarifMultiple;
  t.AideQuotientTicket = qf.GetAideTicket();
  t.AideQuotientRepas = qf.GetAideParRepas();
  t.TarifQuotient = qf.TarifsTicket.TarifQuotient;
  t.TarifExiste = qf.TarifsTicket.TarifExiste;
  t.PrepaiementRegime = qf.TarifsTicket.PrepaiementRegime;
  t.TarifMultiple = qf.TarifsTicket.TarifMultiple;
  // Must follow the assignment of TarifExiste just above, which it tests: without a tariff the
  // meal price is zero, whatever the computation holds.
  t.SetMontant(t.TarifExiste ? qf.GetPrixTicket() : Money());

  // Amounts are matched by regime, not by position, and rounded once on their sum. If the
  // computation gives 30.00 and 12.50 for regime 7, the period on regime 7 gets 42.50 passed
  // through ArrondiMontant. A period whose regime has no amount gets zero.
  for (int n = 1; n <= 3; ++n) {
    TReconstatation* p = f.Reconstatations.GetPeriode(n, false);
    if (!p || p->Regime == 0) continue;
    Money somme;
    for (const auto& m : qf.MontantsForfait)
      if (m.Regime == p->Regime) somme += m.Montant;
    p->Montant = ArrondiMontant(somme);
  }

  // The datasets were opened before the amounts were known, so their calculated fields are brought
  // up to date only now.
  MajChampsCalcules(PorteMonnaieForfaitCDS, f);
  MajChampsCalcules(PorteMonnaieTicketCDS, t);
}

// ---------------------------------------------------------------- regime periods

void TCDMMonnaie::OuvrirReconstatation(int individu) {
  TZylClientDataSet& ds = ReconstatationCDS;
  // "id + 0", as for the wallets: the individual's rows sorted, not the
  // primary key of every regime period walked.
  ds.Close();
  // The stored amounts come back under other names (mt1, mttotal and so on) because montant1,
  // montant_total and MONTANT_RP_POSSIBLE are the calculated fields of this dataset.
  // calculerReconstatation fills those, and the rest of the code reads only them, so it need not
  // know which pricing applies.
  ds.SetText(QStringLiteral(
      "select id, individu, annee, trimestre, regime1, regime2, regime3, jour1, jour2, jour3, montant1 as mt1,"
      " montant2 as mt2,montant3 as mt3, montant_total as mttotal, MONTANT_RP_POSSIBLE as mttotalRP  from"
      " reconstatation where ANNEE = :ANNEE and TRIMESTRE = :TRIMESTRE and Individu = :INDIVIDU order by id + 0"));
  parametre(ds, "ANNEE", TrimestreInfo.Annee);
  parametre(ds, "TRIMESTRE", TrimestreInfo.Trimestre);
  parametre(ds, "INDIVIDU", individu);
  ds.Open();
}

void TCDMMonnaie::calculerReconstatation(DataSet& ds) {
  const char* const calcules[] = {"montant1", "montant2", "montant3", "montant_total", "MONTANT_RP_POSSIBLE"};
  if (!UseQuotientFamilial()) {
    // Paired by index with the list above, so both must keep the same order and length. A null
    // stored amount leaves its calculated field null instead of turning it into zero.
    const char* const lus[] = {"MT1", "MT2", "MT3", "MTTOTAL", "MTTOTALRP"};
    for (int i = 0; i < 5; ++i) {
      const Field* lu = ds.FindField(S(lus[i]));
      Field& f = ds.FieldByName(S(calcules[i]));
      if (lu && !lu->IsNull())
        f.SetAsMoney(lu->AsMoney());
      else
        f.Clear();
    }
    return;
  }
  // The family quotient prices each period at its own tranche amount.
  TZylClientDataSet& q = *select2Cds_;
  q.Close();
  q.SetText(QStringLiteral("select * from GET_MT_RECONST_QUOTIENT(:INDIVIDU,:TRIMESTRE,:ANNEE)"));
  parametre(q, "INDIVIDU", entier(ds, "INDIVIDU"));
  parametre(q, "TRIMESTRE", entier(ds, "TRIMESTRE"));
  parametre(q, "ANNEE", entier(ds, "ANNEE"));
  q.Open();
  ds.FieldByName(S("montant1")).SetAsMoney(montant(q, "MT1"));
  ds.FieldByName(S("montant2")).SetAsMoney(montant(q, "MT2"));
  ds.FieldByName(S("montant3")).SetAsMoney(montant(q, "MT3"));
  ds.FieldByName(S("montant_total")).SetAsMoney(montant(q, "MT"));
  ds.FieldByName(S("MONTANT_RP_POSSIBLE")).SetAsMoney(ArrondiInferieur(montant(q, "MTRP")));
  q.Close();
}

// Goes from the last period back to the first and returns the regime of the first one met whose
// amount has a non-zero integer part. With 40.00, 25.00 and 0.40, the third is passed over and
// REGIME2 is returned. The result is 0 when the dataset is closed or empty, or when no period
// qualifies.
int TCDMMonnaie::GetDernierRegimeReconstatation() {
  const DataSet& ds = ReconstatationCDS;
  if (!ds.Active() || ds.IsEmpty()) return 0;
  for (int n = 3; n >= 1; --n)
    if (partieEntiereNonNulle(montant(ds, QStringLiteral("montant%1").arg(n))))
      return entier(ds, QStringLiteral("REGIME%1").arg(n));
  return 0;
}

// ---------------------------------------------------------------- remittance orders

void TCDMMonnaie::ajouterRemisesOrdre(const QString& condition, const QList<QPair<QString, int>>& valeurs,
                                      const std::function<void(std::unique_ptr<TRemiseOrdre>)>& ajouter) {
  // Appends one order to the caller's list for each line found, handing over its ownership. The
  // condition is glued directly after "and", so it has to start with a space, and it brings its
  // own order by. The names in valeurs must be those of its placeholders.
  TZylClientDataSet& ds = *select2Cds_;
  ds.Close();
  // A line taken off its order (SUPPRESSION) refunds nothing.
  ds.SetText(QStringLiteral("select f.nb_jours as jours , v.montant , f.REFERENCE as motif, f.regime, r.designation"
                            " regimeDes  from VENTILATION v  left join FINANCES f on v.ENCAISSEMENT = f.id  left join"
                            " REGIME r on f.regime = r.id  where coalesce(v.SUPPRESSION, 0) = 0 and") +
             condition);
  for (const auto& [nom, valeur] : valeurs) ds.Params().ParamByName(nom).SetAsInteger(valeur);
  ds.Open();
  for (ds.First(); !ds.Eof(); ds.Next()) {
    auto o = std::make_unique<TRemiseOrdre>();
    o->Jours = entier(ds, "JOURS");
    o->Montant = montant(ds, "MONTANT");
    // FINANCES and REGIME are left joined, so a line without its receipt or regime still comes
    // through with these texts null; the order then keeps the text it was created with.
    if (const Field* f = ds.FindField(S("MOTIF")); f && !f->IsNull()) o->Motif = f->AsString();
    o->Regime = entier(ds, "REGIME");
    if (const Field* f = ds.FindField(S("REGIMEDES")); f && !f->IsNull()) o->RegimeDesignation = f->AsString();
    ajouter(std::move(o));
  }
  ds.Close();
}

// Without regime periods, the orders with a positive amount go into one list on the wallet. With
// periods, they are shared out by regime, and what matches no period goes to
// RemisesOrdreSansPeriode. The wallet must already have its Id, which selects the lines. Orders
// are added to the lists without emptying them, so this is meant for a freshly loaded wallet.
void TCDMMonnaie::LoadRemisesOrdreForfait(TPorteMonnaieForfait& w) {
  const QPair<QString, int> pm{QStringLiteral("PM"), w.Id};
  if (!w.HasReconstatation()) {
    if (!w.RemisesOrdre) w.RemisesOrdre = std::make_unique<TListeRemisesOrdre>();
    ajouterRemisesOrdre(QStringLiteral(" v.montant > 0 and PORTE_MONNAIE = :PM and VENTIL_ON = 1 order by v.id"), {pm},
                        [&](std::unique_ptr<TRemiseOrdre> o) { w.RemisesOrdre->push_back(std::move(o)); });
    return;
  }
  QList<QPair<QString, int>> traites;
  QStringList liste;
  for (int n = 1; n <= 3; ++n) {
    TReconstatation* p = w.Reconstatations.GetPeriode(n, false);
    if (!p || p->Regime == 0) continue;
    // Two periods may have the same regime; its orders then go to the first one only, or they
    // would be counted twice. With regimes 4, 4 and 9, period 1 gets the orders of 4, period 2
    // none, period 3 those of 9, and the list of names becomes :R1,:R3.
    if (std::any_of(traites.begin(), traites.end(), [&](const auto& t) { return t.second == p->Regime; })) continue;
    const QPair<QString, int> regime{QStringLiteral("R%1").arg(n), p->Regime};
    traites << regime;
    liste << QLatin1Char(':') + regime.first;
    ajouterRemisesOrdre(QStringLiteral(" PORTE_MONNAIE = :PM and VENTIL_ON = 1 and f.REGIME = :%1 order by v.id")
                            .arg(regime.first),
                        {pm, regime}, [&](std::unique_ptr<TRemiseOrdre> o) { p->RemisesOrdre.push_back(std::move(o)); });
  }
  QString condition = QStringLiteral(" PORTE_MONNAIE = :PM and VENTIL_ON = 1");
  // The clause is left out when the list is empty, since "in ()" is not valid SQL. The null regime
  // is tested apart because a comparison with null is never true, which would drop orders without
  // a regime.
  if (!liste.isEmpty())
    condition += QStringLiteral(" and (f.REGIME is null  or not (f.regime in (") + liste.join(QLatin1Char(',')) +
                 QStringLiteral(")))");
  condition += QStringLiteral(" order by f.regime, v.id");
  // Added only now because the loop above compares regimes with each value in traites: a wallet Id
  // equal to a regime number would make that regime look already handled.
  traites.prepend(pm);
  ajouterRemisesOrdre(condition, traites, [&](std::unique_ptr<TRemiseOrdre> o) {
    w.Reconstatations.RemisesOrdreSansPeriode.push_back(std::move(o));
  });
}

// ---------------------------------------------------------------- tariffs of the loaded individual

// The price and day columns of the current quarter.
int TCDMMonnaie::trimestreTarif() const {
  // Anything outside 1 to 3 falls back to 1, because the number becomes part of a column name and
  // only these three are expected to exist; it also has to fit in two bits for the key in
  // tarifsDuRegime.
  const int n = TrimestreInfo.Trimestre;
  return n >= 1 && n <= 3 ? n : 1;
}

// Every read of the tariffs takes the rows of the current school year and
// the undated ones: a regime not saved again since the year changed keeps
// last year's rows, which count nowhere (the database's GET_TARIF_FORFAIT,
// CalculTarifForfait and the kinds of tariff read them so).
const QString AnneeTarif = QStringLiteral(" and (t.ANNEE = :ANNEE_TARIF or t.ANNEE is null)");

// Gives the start of a select, up to but not including the from, for the tariff reads to complete.
// For quarter 2 it begins "select t.tarif2 as tarif, t.jour2 as jour". The caller must name TARIF
// t and PRESTATION p and, when it adds AnneeTarif, bind ANNEE_TARIF.
QString TCDMMonnaie::debutRequeteTarif() const {
  const QString n = QString::number(trimestreTarif());
  QString sql = QStringLiteral("select t.tarif") + n + QStringLiteral(" as tarif, t.jour") + n +
                QStringLiteral(" as jour, t.PREPAIEMENT , t.REGIME, p.REMISE_PRINCIPE ");
  if (UseQuotientFamilial()) sql += QStringLiteral(" , t.USE_QUOTIENT_FAMILIAL ");
  return sql;
}

// The regime of the record being edited when it is this individual's; -1
// otherwise. A record of another individual (the shared module loading a
// receipt's individual while a file is open) never prices him.
int TCDMMonnaie::regimeDuDossier(int individu) const {
  if (!IndividuDataSet || !IndividuDataSet->Active() || IndividuDataSet->IsEmpty()) return -1;
  const Field* regime = IndividuDataSet->FindField(QStringLiteral("regime"));
  if (!regime) return -1;
  // Only an ID that is present and different rules the record out. A record whose ID is still null
  // is taken as the individual's.
  if (const Field* id = IndividuDataSet->FindField(QStringLiteral("ID")); id && !id->IsNull() && id->AsInteger() != individu)
    return -1;
  // A null regime gives 0, not -1: callers test for 0 or more, so a record with its regime left
  // blank is priced as regime 0 instead of by the regime stored in the database.
  return regime->IsNull() ? 0 : regime->AsInteger();
}

// Turns the rows into plain lines that outlive the dataset. When the query returns GENRE_TARIF,
// only the requested kind is kept, a null kind counting as 0; without that column the query has
// already chosen the kind and each row is kept. A row with a null price still gives a line, so it
// counts as a tariff that exists. The dataset is put back on its first row for the next read.
std::vector<TCDMMonnaie::LigneTarif> TCDMMonnaie::lignesTarif(DataSet& ds, int genre) {
  std::vector<LigneTarif> lignes;
  if (!ds.Active()) return lignes;
  const Field* colonneGenre = ds.FindField(S("GENRE_TARIF"));
  for (ds.First(); !ds.Eof(); ds.Next()) {
    if (colonneGenre && (colonneGenre->IsNull() ? 0 : colonneGenre->AsInteger()) != genre) continue;
    LigneTarif l;
    const Field* tarif = ds.FindField(S("TARIF"));
    l.tarifNul = !tarif || tarif->IsNull();
    if (!l.tarifNul) l.tarif = tarif->AsMoney();
    l.prepaiement = drapeau(ds, "PREPAIEMENT");
    l.remisePrincipe = drapeau(ds, "REMISE_PRINCIPE");
    lignes.push_back(l);
  }
  ds.First();
  return lignes;
}

// The wallet's amount, its remise-de-principe part and whether it has a
// tariff, from the flat-rate tariff rows.
void TCDMMonnaie::lireTarifsForfait(TPorteMonnaieForfait& w, const std::vector<LigneTarif>& lignes) {
  // Three outcomes: no line means no tariff and leaves the amounts as they were; lines with only
  // null prices mean a tariff exists, again without touching the amounts; otherwise the non-null
  // prices are summed, then rounded. Lines of 120.00, null and 30.00 flagged remisePrincipe give
  // an amount of 150.00, of which 30.00 is the remise part.
  w.TarifExiste = !lignes.empty();
  if (lignes.empty()) return;
  bool tarifNul = true;
  Money somme, sommeRemise;
  for (const LigneTarif& l : lignes) {
    if (l.tarifNul) continue;
    tarifNul = false;
    somme += l.tarif;
    if (l.remisePrincipe) sommeRemise += l.tarif;
  }
  if (!tarifNul) {
    w.SetMontant(ArrondiMontant(somme));
    w.MontantRemisePrincipe = ArrondiMontant(sommeRemise);
  }
}

// Prices the flat-rate wallet from the first source that applies: regime periods with a non-zero
// total, then the regime of the record being edited, then the regime announced by RegimeConnu,
// then a query on the individual. The last two also put his ticket rows aside for GetPrixTicket.
// Marks left by an earlier individual are cleared first, so they can only describe this one.
void TCDMMonnaie::ChargerTarifForfait(TPorteMonnaieForfait& w) {
  const int individu = w.Individu ? w.Individu : IndividuCourant;
  MontantForfaitCDS.Close();
  tarifsForfait_.clear();
  ticketsLus_.clear();
  ticketsLusPour_ = 0;
  boursesLuesPour_ = 0;
  bool gardes = false;
  // The mark saves one query. Closing the dataset removes the previous individual's periods, and
  // the test below relies on a closed dataset reporting itself as empty. The mark holds for one
  // call: it is reset just after, so that the next load reads the periods again.
  if (sansPeriodesPour_ != 0 && sansPeriodesPour_ == individu) ReconstatationCDS.Close();  // known to have none
  else OuvrirReconstatation(individu);
  sansPeriodesPour_ = 0;
  try {
    const DataSet& r = ReconstatationCDS;
    if (!r.IsEmpty() && !montant(r, "montant_total").isZero()) {
      for (int n = 1; n <= 3; ++n) {
        const Money m = montant(r, QStringLiteral("montant%1").arg(n));
        if (m.isZero()) continue;
        TReconstatation& p = *w.Reconstatations.GetPeriode(n, true);
        p.Regime = entier(r, QStringLiteral("REGIME%1").arg(n));
        p.Jours = entier(r, QStringLiteral("JOUR%1").arg(n));
        p.Montant = ArrondiMontant(m);
      }
      // Here the amounts come from the periods, and the tariff rows read next, for the last regime
      // with an amount, only tell whether a tariff exists, whether it is prepaid and whether there
      // are several.
      w.SetMontant(ArrondiMontant(montant(r, "montant_total")));
      w.MontantRemisePrincipe = ArrondiMontant(montant(r, "MONTANT_RP_POSSIBLE"));
      // Restaurant prestations only, as the other flat-rate reads.
      MontantForfaitCDS.SetText(debutRequeteTarif() +
                                QStringLiteral(" from TARIF t, PRESTATION p  where regime = :REGIME and t.prestation"
                                               " = p.id  and forfait_ticket = 1 and p.service = 1") + AnneeTarif +
                                             QStringLiteral(" order by t.id"));
      parametre(MontantForfaitCDS, "REGIME", GetDernierRegimeReconstatation());
      parametre(MontantForfaitCDS, "ANNEE_TARIF", GetAnneeCourante());
      MontantForfaitCDS.Open();
      tarifsForfait_ = lignesTarif(MontantForfaitCDS, 1);
      w.TarifExiste = !tarifsForfait_.empty();
    } else if (const int regime = regimeDuDossier(individu); regime >= 0) {
      TarifForfaitRegime(regime, w);
    } else if (regimeConnuPour_ != 0 && regimeConnuPour_ == individu) {
      // His regime's rows, kept: the ticket rows wait for his ticket wallet
      // as below; the scholarships on no service come with the wallets.
      const TarifsRegime& t = tarifsDuRegime(regimeConnu_);
      tarifsForfait_ = t.forfait;
      ticketsLus_ = t.ticket;
      ticketsLusPour_ = individu;
      lireTarifsForfait(w, tarifsForfait_);
      // This path leaves MontantForfaitCDS closed, so the flag stands in for Active() in the test
      // at the end; without it PrepaiementRegime and TarifMultiple would not be set.
      gardes = true;
    } else {
      // The flat-rate and the ticket tariffs of his regime in one read: the
      // ticket rows wait for his ticket wallet, loaded next. The row of
      // RDB$DATABASE, there with or without tariff, brings the scholarships
      // paid on no service of the quarter, for the distribution.
      MontantForfaitCDS.SetText(debutRequeteTarif() +
                                QStringLiteral(", t.FORFAIT_TICKET as GENRE_TARIF, (select first 1 s.BOURSES from"
                                               " PORTE_MONNAIE s where s.SERVICE is null and s.INDIVIDU ="
                                               " :INDIVIDU_BOURSES and s.ANNEE = :ANNEE and s.TRIMESTRE = :TRIMESTRE)"
                                               " as BOURSES_SANS_SERVICE from RDB$DATABASE d left join (TARIF t join"
                                               " INDIVIDU i on i.regime = t.regime join PRESTATION p on t.prestation ="
                                               " p.id) on p.service = 1 and t.forfait_ticket in (1, 2)"
                                               " and i.id = :INDIVIDU") + AnneeTarif +
                                             QStringLiteral(" order by t.id"));
      // The statement has no where: the year condition extends the "on" of the left join. With no
      // tariff one row therefore remains, its kind null, which neither call of lignesTarif keeps
      // but which still carries the scholarships.
      parametre(MontantForfaitCDS, "INDIVIDU", individu);
      parametre(MontantForfaitCDS, "INDIVIDU_BOURSES", individu);
      parametre(MontantForfaitCDS, "ANNEE", TrimestreInfo.Annee);
      parametre(MontantForfaitCDS, "TRIMESTRE", TrimestreInfo.Trimestre);
      parametre(MontantForfaitCDS, "ANNEE_TARIF", GetAnneeCourante());
      MontantForfaitCDS.Open();
      tarifsForfait_ = lignesTarif(MontantForfaitCDS, 1);
      ticketsLus_ = lignesTarif(MontantForfaitCDS, 2);
      // Marked only after both kinds have been read: if the query fails, the mark stays at 0 and
      // GetPrixTicket makes its own read.
      ticketsLusPour_ = individu;
      MontantForfaitCDS.First();
      boursesLues_ = montant(MontantForfaitCDS, "BOURSES_SANS_SERVICE");
      boursesLuesPour_ = individu;
      lireTarifsForfait(w, tarifsForfait_);
    }
  } catch (const std::exception& e) {
    // The wallet keeps what was read: a tariff that cannot be read prices nothing.
    LogError(QStringLiteral("Tarif forfait de l'individu ") + QString::number(individu), e);
  }
  if ((MontantForfaitCDS.Active() || gardes) && !tarifsForfait_.empty()) {
    w.PrepaiementRegime = tarifsForfait_.front().prepaiement;
    w.TarifMultiple = tarifsForfait_.size() > 1;
  }
}

// Announces an individual's regime so that ChargerTarifForfait can use the tariffs kept by regime.
// They are kept as long as marque stays the same; another value empties them. An individual of 0
// withdraws the announcement and leaves the kept tariffs and their mark alone.
void TCDMMonnaie::RegimeConnu(int individu, int regime, qint64 marque) {
  regimeConnuPour_ = individu;
  regimeConnu_ = regime;
  if (individu == 0) return;
  if (marque != marqueTarifs_) tarifsParRegime_.clear();
  marqueTarifs_ = marque;
}

const TCDMMonnaie::TarifsRegime& TCDMMonnaie::tarifsDuRegime(int regime) {
  const int annee = GetAnneeCourante();
  // Regime in the upper 32 bits, then the year, then the quarter in the lowest two bits. For
  // regime 5, year 2024 and quarter 2 the lower half is 2024 * 4 + 2 = 8098. The parts stay apart
  // as long as the year fits in 30 bits.
  const quint64 cle = (quint64(quint32(regime)) << 32) | (quint64(quint32(annee)) << 2) | quint64(trimestreTarif());
  if (const auto it = tarifsParRegime_.constFind(cle); it != tarifsParRegime_.cend()) return *it;
  // The rows of the individual's read above, by his regime.
  TZylClientDataSet& ds = MontantForfaitCDS;
  ds.Close();
  ds.SetText(debutRequeteTarif() +
             QStringLiteral(", t.FORFAIT_TICKET as GENRE_TARIF from TARIF t join PRESTATION p on t.prestation = p.id"
                            " where t.regime = :REGIME and p.service = 1 and t.forfait_ticket in (1, 2)") +
             AnneeTarif + QStringLiteral(" order by t.id"));
  parametre(ds, "REGIME", regime);
  parametre(ds, "ANNEE_TARIF", annee);
  ds.Open();
  TarifsRegime t;
  t.forfait = lignesTarif(ds, 1);
  t.ticket = lignesTarif(ds, 2);
  ds.Close();
  // Stored only once both lists are complete, so a query that throws leaves nothing in the cache
  // and is tried again next time. The returned reference holds until the next insertion or
  // clearing.
  return *tarifsParRegime_.insert(cle, std::move(t));
}

// Amounts are set to zero first because lireTarifsForfait leaves them alone when there is no
// price: a regime without tariffs, or a failed read, then gives zero and not the previous regime's
// amount. The dataset stays open afterwards, which ChargerTarifForfait tests before setting the
// prepayment.
void TCDMMonnaie::TarifForfaitRegime(int regime, TPorteMonnaieForfait& w) {
  w.SetMontant(Money());
  w.MontantRemisePrincipe = Money();
  tarifsForfait_.clear();
  try {
    MontantForfaitCDS.Close();
    // Restaurant prestations only: a regime being edited is not priced by
    // its cafeteria or reservation flat rates.
    MontantForfaitCDS.SetText(debutRequeteTarif() +
                              QStringLiteral(" from TARIF t, PRESTATION p  where regime = :REGIME and forfait_ticket"
                                             " = 1 and t.prestation = p.id  and p.service = 1") + AnneeTarif +
                                             QStringLiteral(" order by t.id"));
    parametre(MontantForfaitCDS, "REGIME", regime);
    parametre(MontantForfaitCDS, "ANNEE_TARIF", GetAnneeCourante());
    MontantForfaitCDS.Open();
    tarifsForfait_ = lignesTarif(MontantForfaitCDS, 1);
    lireTarifsForfait(w, tarifsForfait_);
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Tarif forfait du régime ") + QString::number(regime), e);
  }
}

// The ticket tariff rows: the first one's price, and several prices as
// soon as one differs from the last non-zero price before it (a free meal
// does not make several prices).
Money TCDMMonnaie::lirePrixTicket(const std::vector<LigneTarif>& lignes, bool& plusieursPrix) {
  // Keeps the lines in tarifsTicket_, where the loaders look up the prepayment, and writes
  // TarifExiste into PMTicket, which must exist. Prices 3.50, 0 and 3.50 count as one price; 3.50,
  // 0 and 4.10 set plusieursPrix. In both cases the price returned is the first line's, 3.50.
  plusieursPrix = false;
  tarifsTicket_ = lignes;
  PMTicket->TarifExiste = !lignes.empty();
  if (lignes.empty()) return Money();
  Money precedent;
  for (const LigneTarif& l : lignes) {
    const Money prix = l.tarif;
    if (prix.isZero()) continue;
    if (!precedent.isZero() && prix != precedent) {
      plusieursPrix = true;
      break;
    }
    precedent = prix;
  }
  return lignes.front().tarif;
}

// The regime of the record being edited comes first, so a change of regime not yet saved is priced
// at once; then the rows put aside by ChargerTarifForfait; then a query. tarifsTicket_ is emptied
// at the start so that, after a failed read, the callers do not find another individual's
// prepayment in it.
Money TCDMMonnaie::GetPrixTicket(bool& plusieursPrix) {
  plusieursPrix = false;
  tarifsTicket_.clear();
  const int individu = PMTicket->Individu ? PMTicket->Individu : IndividuCourant;
  if (const int regime = regimeDuDossier(individu); regime >= 0) return PrixTicketRegime(regime, plusieursPrix);
  if (ticketsLusPour_ != 0 && ticketsLusPour_ == individu) {
    // Read with his flat rate's, just before.
    ticketsLusPour_ = 0;
    // The rows are moved out and their mark cleared, so they serve once: a second call for the
    // same individual queries the database again.
    return lirePrixTicket(std::exchange(ticketsLus_, {}), plusieursPrix);
  }
  try {
    MontantTicketCDS.Close();
    MontantTicketCDS.SetText(debutRequeteTarif() +
                             QStringLiteral(" from TARIF t, INDIVIDU i, PRESTATION p  where i.regime = t.regime  "
                                            " and t.prestation = p.id and p.service = 1  and forfait_ticket = 2"
                                            " and i.id = :INDIVIDU") + AnneeTarif +
                                             QStringLiteral(" order by t.id"));
    parametre(MontantTicketCDS, "INDIVIDU", individu);
    parametre(MontantTicketCDS, "ANNEE_TARIF", GetAnneeCourante());
    MontantTicketCDS.Open();
    return lirePrixTicket(lignesTarif(MontantTicketCDS, 2), plusieursPrix);
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Prix du ticket de l'individu ") + QString::number(individu), e);
    return Money();
  }
}

// Same reading as GetPrixTicket, but for a given regime, whatever regime is stored for the
// individual. The resets are repeated so that it gives the same result when called directly. It
// too needs PMTicket, through lirePrixTicket, and returns zero when the read fails.
Money TCDMMonnaie::PrixTicketRegime(int regime, bool& plusieursPrix) {
  plusieursPrix = false;
  tarifsTicket_.clear();
  try {
    MontantTicketCDS.Close();
    MontantTicketCDS.SetText(debutRequeteTarif() +
                             QStringLiteral(" from TARIF t, PRESTATION p  where regime = :REGIME and forfait_ticket"
                                            " = 2 and t.prestation = p.id and p.service =1") + AnneeTarif +
                                             QStringLiteral(" order by t.id"));
    parametre(MontantTicketCDS, "REGIME", regime);
    parametre(MontantTicketCDS, "ANNEE_TARIF", GetAnneeCourante());
    MontantTicketCDS.Open();
    return lirePrixTicket(lignesTarif(MontantTicketCDS, 2), plusieursPrix);
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Prix du ticket du régime ") + QString::number(regime), e);
    return Money();
  }
}
