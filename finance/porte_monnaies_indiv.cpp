/*
 * Works out one individual's wallets for a quarter and spreads scholarships and aids over them.
 * Calculer rebuilds the wallets, loads them from their rows and from stored procedures, then
 * gathers scholarships, aids, remise and quotient into amounts to deduct and amounts to pay out.
 * Tventilation splits those between the wallets and the family, and the shares go back into the
 * wallets. The module supplies the quarter, the settings and the row IDs, while a single working
 * dataset runs the queries of the computation in turn, so each result must be read before the next
 * query opens.
 */
#include "finance/porte_monnaies_indiv.h"
#include "finance/cdm_monnaie_champs.h"
#include "finance/porte_monnaies_indiv_calcul.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/identifiers.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/db/db_error.h"
#include <QtCore/QStringList>
#include <algorithm>
#include <initializer_list>
#include <utility>

using namespace monnaie_champs;

namespace {
constexpr int ServiceRestauration = 1;
constexpr int ServiceProduits = 2;


Money arrondiRemise(const MontantExact& x) {
  return RegleArrondiVraiRemisePrincipe() ? ArrondiMonetaire(x) : ArrondiMontant(x);
}

// amount × percentage / 100, kept exact until its one rounding.
Money pourcentage(Money montant, Money taux) {
  // Both raw values carry Money::Scale, hence its square in the divisor beside the 100 of the
  // percentage. Widening before the multiplication keeps the product from overflowing. 213.00 at
  // 20 gives 42.60.
  return arrondiRemise(MontantExact::fraction(__int128(montant.raw()) * taux.raw(),
                                              __int128(100) * Money::Scale * Money::Scale));
}
}  // namespace

// ---------------------------------------------------------------- module of the report

TPorteMonnaieDM::TPorteMonnaieDM(QObject* owner, QObject* connection) : QObject(owner) {
  for (TZylClientDataSet* ds : {&CDS, &CDSGetID}) {
    lier(*ds, connection);
    ds->SetIdKeyOnly(true);
  }
  // Load works through CDS, so it must follow the loop that binds the dataset to the connection.
  TrimestreInfo.Load(CDS);
  ChargerParamBourses(ParamBourses, connection);
  ChargerParamCalculPM(ParamCalculPM, connection);
}

TPorteMonnaieDM::~TPorteMonnaieDM() = default;

int TPorteMonnaieDM::GetID(const QString& nom) { return Identifiers::GetNewId(CDSGetID, nom).toInt(); }

// Looks a wallet up by the columns that identify it for this service. On success CDS stays open on
// the row, from which the caller reads ID.
bool TPorteMonnaieDM::trouver(int individu, int service, int annee, int trimestre, int sousService) {
  const TIdentitePorteMonnaie identite = IdentitePorteMonnaie(service);
  QStringList conditions;
  for (const QString& c : identite.colonnes) conditions << c + QStringLiteral(" = :") + c;
  // In SQL an equality never matches NULL, so a wallet without service needs its own condition.
  if (identite.genre == TIdentitePorteMonnaie::SansService) conditions << QStringLiteral("SERVICE is null");
  CDS.Close();
  // Should several rows match, the lowest ID is the one used.
  CDS.SetText(QStringLiteral("select * from PORTE_MONNAIE where ") + conditions.join(QStringLiteral(" and ")) +
              QStringLiteral(" order by ID"));
  const std::pair<const char*, int> valeurs[] = {{"INDIVIDU", individu}, {"SERVICE", service},
                                                 {"SOUS_SERVICE", sousService}, {"TRIMESTRE", trimestre},
                                                 {"ANNEE", annee}};
  // All five values are offered, but a column outside the service's identity has no parameter in
  // the text and is skipped. That is how a products wallet is found whichever quarter is asked.
  for (const auto& [nom, valeur] : valeurs)
    if (Param* p = CDS.Params().FindParam(QString::fromLatin1(nom))) p->SetAsInteger(valeur);
  CDS.Open();
  if (CDS.IsEmpty()) return false;
  CDS.First();
  return true;
}

// False when another workstation inserted the same wallet first: the
// identity index refused this one, and the caller reads that row.
bool TPorteMonnaieDM::inserer(int individu, int service, int annee, int trimestre, int sousService) {
  return insererPorteMonnaie(
      CDS, [this] { return GetID(QStringLiteral("PORTE_MONNAIE")); }, individu, service, annee, trimestre, sousService);
}

int TPorteMonnaieDM::TrouverOuCreerPorteMonnaie(int individu, int service, int annee, int trimestre,
                                                int sousService) {
  // Checked before any query, so a refused service neither reads nor inserts a row.
  switch (service) {
    case 0: case 1: case 2: case 4: case 5: case 7: case 8: break;
    default: throw Error(QStringLiteral("Service ") + QString::number(service) + QStringLiteral(" non traité"));
  }
  if (trouver(individu, service, annee, trimestre, sousService)) return entier(CDS, "ID");
  if (individu <= 0 || !CreerManquants) return 0;
  // The result is ignored on purpose: the second look-up settles the matter, finding either this
  // row or the one another workstation inserted first. Only when neither exists is the error
  // raised.
  inserer(individu, service, annee, trimestre, sousService);
  if (!trouver(individu, service, annee, trimestre, sousService))
    throw Error(QStringLiteral("Impossible de créer le porte monnaie"));
  return entier(CDS, "ID");
}

// ---------------------------------------------------------------- one individual's wallets

TPorteMonnaiesIndiv::TPorteMonnaiesIndiv(QObject* owner, TPorteMonnaieDM* module, TZylClientDataSet* travail)
    : QObject(owner),
      module_(module),
      travail_(travail),
      forfait_(std::make_unique<TPorteMonnaieForfait>()),
      ticket_(std::make_unique<TPorteMonnaieTicket>()) {
  if (module_->ParamCalculPM.AvecFrais) frais_ = std::make_unique<TPorteMonnaieFrais>();
}

TPorteMonnaiesIndiv::~TPorteMonnaiesIndiv() = default;

// Uses individu_, so it answers for the individual last given to Calculer. No matching tariff
// means false. It reopens and closes the working dataset, so it must not run while a result there
// is still being read.
bool TPorteMonnaiesIndiv::PrepaiementRegimeForfait() {
  ouvrir(*travail_,
         "select prepaiement from TARIF where prestation in ( select id from PRESTATION where service=1) and "
         "regime=(select regime from INDIVIDU where id=:I) and FORFAIT_TICKET= 1",
         {{"I", individu_}});
  const bool prepaye = !travail_->IsEmpty() && entier(*travail_, "PREPAIEMENT") == 1;
  travail_->Close();
  return prepaye;
}

void TPorteMonnaiesIndiv::chargerForfait() {
  const TTrimestreInfo& t = module_->TrimestreInfo;
  TPorteMonnaieForfait& f = *forfait_;
  f.Id = module_->TrouverOuCreerPorteMonnaie(individu_, ServiceRestauration, t.Annee, t.Trimestre, 1);
  TZylClientDataSet& ds = *travail_;
  ouvrir(ds, "select * from GETMONTANTFORFAIT(:I, :Q, :Y)", {{"I", individu_}, {"Q", t.Trimestre}, {"Y", t.Annee}});
  if (!ds.IsEmpty()) {
    // The procedure's columns are read by position: the amount due, then the part that bears the
    // remise de principe. NULL counts as zero.
    f.SetMontant(ds.Fields(0).IsNull() ? Money() : ds.Fields(0).AsMoney());
    f.MontantRemisePrincipe = ds.Fields(1).IsNull() ? Money() : ds.Fields(1).AsMoney();
  }
  ouvrir(ds,
         "select RESPECT_REGIME,PREPAIEMENT,paye,bourses,AIDES,Solde_Anterieur,Remise_Ordre from PORTE_MONNAIE "
         "where ID=:ID",
         {{"ID", f.Id}});
  f.Prepaiement = entier(ds, "PREPAIEMENT") == 1;
  f.RespectRegime = entier(ds, "RESPECT_REGIME") == 1;
  f.Paye = montant(ds, "PAYE");
  f.RemiseOrdre = montant(ds, "REMISE_ORDRE");
  f.Bourses = montant(ds, "BOURSES");
  f.Aides = montant(ds, "AIDES");
  f.SoldeAnterieur = montant(ds, "SOLDE_ANTERIEUR");
  // Has to be read before Close. It stays false when no row carries the ID, as with the 0 returned
  // when creation is switched off.
  f.Existe = !ds.IsEmpty();
  ds.Close();
  f.Courant = true;
  // Comes after Close because the tariff query takes over the same dataset.
  if (module_->ParamCalculPM.FinanceOneService) {
    try {
      f.PrepaiementRegime = PrepaiementRegimeForfait();
    } catch (const std::exception&) {
      // The wallet keeps its own rule.
    }
  }
}

void TPorteMonnaiesIndiv::chargerTicket() {
  const TTrimestreInfo& t = module_->TrimestreInfo;
  TPorteMonnaieTicket& w = *ticket_;
  w.Id = module_->TrouverOuCreerPorteMonnaie(individu_, ServiceRestauration, t.Annee, t.Trimestre, 2);
  TZylClientDataSet& ds = *travail_;
  ouvrir(ds,
         "select RESPECT_REGIME,PREPAIEMENT,paye,bourses,AIDES,Solde_Anterieur,CONSOMME_REMISEPRINCIPE,CONSOMME "
         "from PORTE_MONNAIE where ID=:ID",
         {{"ID", w.Id}});
  w.Prepaiement = entier(ds, "PREPAIEMENT") == 1;
  w.RespectRegime = entier(ds, "RESPECT_REGIME") == 1;
  w.Paye = montant(ds, "PAYE");
  w.Bourses = montant(ds, "BOURSES");
  w.Aides = montant(ds, "AIDES");
  w.SoldeAnterieur = montant(ds, "SOLDE_ANTERIEUR");
  // Ticket consumption comes from the row itself, whereas the flat rate's amount is asked of a
  // procedure.
  w.Consomme = montant(ds, "CONSOMME");
  w.ConsommeRemisePrincipe = montant(ds, "CONSOMME_REMISEPRINCIPE");
  w.Existe = !ds.IsEmpty();
  ds.Close();
  w.Courant = true;
}

void TPorteMonnaiesIndiv::chargerFrais() {
  const TTrimestreInfo& t = module_->TrimestreInfo;
  TPorteMonnaieFrais& w = *frais_;
  w.Id = module_->TrouverOuCreerPorteMonnaie(individu_, ServiceProduits, t.Annee, t.Trimestre);
  TZylClientDataSet& ds = *travail_;
  ouvrir(ds, "select paye,bourses,AIDES,Solde_Anterieur from PORTE_MONNAIE where ID=:ID", {{"ID", w.Id}});
  w.Paye = montant(ds, "PAYE");
  w.Bourses = montant(ds, "BOURSES");
  w.SoldeAnterieur = montant(ds, "SOLDE_ANTERIEUR");
  // Taken before the next query replaces the wallet row in the dataset.
  w.Existe = !ds.IsEmpty();
  ouvrir(ds, "select mt from CalculMontantFrais(:I)", {{"I", individu_}});
  w.SetMontant(montant(ds, "MT"));
  ds.Close();
}

// Order matters here: the wallets are loaded first because the remise and quotient bases come from
// them, and the distribution runs last because it needs every amount.
void TPorteMonnaiesIndiv::Calculer(int individu, bool avecFrais) {
  namespace simple = porte_monnaies_indiv;
  const TTrimestreInfo& t = module_->TrimestreInfo;
  const TParamBourses& params = module_->ParamBourses;
  individu_ = individu;
  BoursesVersees = Money();
  // New objects keep the previous individual's figures from leaking into this one. Pointers
  // obtained earlier from the getters are invalid from here on.
  forfait_ = std::make_unique<TPorteMonnaieForfait>();
  ticket_ = std::make_unique<TPorteMonnaieTicket>();
  const bool fraisPresents = avecFrais || module_->ParamCalculPM.AvecFrais;
  if (fraisPresents)
    frais_ = std::make_unique<TPorteMonnaieFrais>();
  else
    frais_.reset();
  for (TPorteMonnaieResto* w : {static_cast<TPorteMonnaieResto*>(forfait_.get()),
                                static_cast<TPorteMonnaieResto*>(ticket_.get())}) {
    w->Individu = individu;
    w->Service = ServiceRestauration;
    w->Annee = t.Annee;
    w->Trimestre = t.Trimestre;
  }

  chargerForfait();
  chargerTicket();
  if (frais_) {
    frais_->Individu = individu;
    frais_->Service = ServiceProduits;
    frais_->Annee = t.Annee;
    chargerFrais();
  }

  TZylClientDataSet& ds = *travail_;
  // Scholarships not yet processed: paid to the family or to deduct; S
  // the kinds that bear on the remise de principe.
  Money paye, nonPaye, s;
  ouvrir(ds, "select paye, montant, TYPE_BOURSE  from MONTANT_BOURSES_ONE_INDIV(:I,0) where actif=1 and traiter=0",
         {{"I", individu}});
  for (ds.First(); !ds.Eof(); ds.Next()) {
    const Money m = montant(ds, "MONTANT");
    if (entier(ds, "PAYE") != 0)
      paye += m;
    else
      nonPaye += m;
    // Paid and unpaid scholarships alike count towards s when their kind is listed.
    switch (entier(ds, "TYPE_BOURSE")) {
      case 1: case 3: case 5: case 6: case 7: s += m; break;
      default: break;
    }
  }
  ouvrir(ds, " select sum(MONTANT) as SumMontant from AIDE_INDIV  where  trimestre = :Q and annee = :Y and individu = :I",
         {{"Q", t.Trimestre}, {"Y", t.Annee}, {"I", individu}});
  const Money aides = montant(ds, "SUMMONTANT");

  Money taux;
  bool payeExcedant = false;
  // If this query fails, the rate falls back to zero and the computation goes on without a remise.
  // With several records, the one with the lowest ID counts.
  try {
    ouvrir(ds, "select REMISE_PRINCIPE,PAYE_EXCEDANT,DEDUCTION_TYPE,DEDUCTION_MONTANT from BOURSE_INDIV where individu=:I"
               " order by ID",
           {{"I", individu}});
    taux = montant(ds, "REMISE_PRINCIPE");
    payeExcedant = entier(ds, "PAYE_EXCEDANT") == 1;
  } catch (const std::exception&) {
    taux = Money();
  }

  // A BOURSES line of that code not processed (an individual without the
  // line reads as not processed, as the report always has).
  const auto traiter = [&](int code, bool& ligne) {
    ouvrir(ds, "select TRAITER from BOURSES where individu=:I and BOURSE=:B", {{"I", individu}, {"B", code}});
    ligne = !ds.IsEmpty();
    const int valeur = entier(ds, "TRAITER");
    ds.Close();
    return valeur;
  };

  Money remise;
  bool remiseCalculee = false;
  bool ligne = false;
  if (taux.sign() > 0 && traiter(2, ligne) == 0) {
    // The scholarships in s reduce the base, which may turn negative: nothing due and 30 of
    // scholarship give -30, hence no remise.
    const Money base = forfait_->GetRemisePrincipeRestante() + ticket_->ConsommeRemisePrincipe - s;
    remise = simple::TRemisePrincipe::GetMontantRemise(base, taux);
    remiseCalculee = true;
    if (params.RemisePrincipePaye)
      paye += remise;
    else
      nonPaye += remise;
  }

  bool quotient = true;
  // Without this setting the quotient always applies. With it, the individual needs a line of code
  // 8 whose TRAITER is 0.
  if (params.UseQuotientBourse) {
    const int valeur = traiter(8, ligne);
    quotient = !(!ligne || valeur != 0);
  }
  if (quotient) {
    const Money deductionBase = s + (remiseCalculee ? remise : Money());
    Money reste = forfait_->GetRemisePrincipeRestante() + ticket_->ConsommeRemisePrincipe;
    // Unless the quotient comes before the distribution, it bears only on what s and the remise
    // leave: 213.00 less a remise of 42.60 leaves 170.40.
    if (!params.QuotientBeforeVentil) reste -= deductionBase;
    simple::TQuotientBourses q;
    ouvrir(ds, "select Quotient1,Quotient2,Quotient3,Quotient4 from BOURSE_INDIV where individu=:I order by ID",
           {{"I", individu}});
    const char* noms[] = {"QUOTIENT1", "QUOTIENT2", "QUOTIENT3", "QUOTIENT4"};
    for (int k = 0; k < 4; ++k) q.Quotients[k] = montant(ds, noms[k]);
    ds.Close();
    // The quotient is always deducted, even when the settings have the remise paid out.
    nonPaye += q.Calculer(reste);
  }

  simple::Tventilation v;
  v.SoldeForfait = forfait_->GetSolde();
  v.SoldeTicket = ticket_->GetSolde();
  v.SoldeFrais = frais_ ? frais_->GetSolde() : Money();
  v.ForfaitUtilise = forfait_->EstUtiliseForfait();
  v.TicketUtilise = ticket_->EstUtilise();
  v.FraisUtilise = frais_ && frais_->EstUtilise();
  // With no wallet in use the aids would be placed nowhere and the scholarships paid out, so the
  // ticket is made to receive both.
  if (!v.ForfaitUtilise && !v.TicketUtilise && !v.FraisUtilise) v.TicketUtilise = true;
  v.BoursesADeduire = nonPaye;
  v.BoursesPayees = paye;
  v.Aides = aides;
  v.FraisPaye = params.FraisPaye;
  v.AidesDeduitApresBourses = params.AidesDeduitApresBourses;
  v.PayeExcedant = payeExcedant;
  v.Ventiler();

  forfait_->BoursesCalcul = v.BoursesForfait;
  forfait_->AidesCalcul = v.AidesForfait;
  ticket_->BoursesCalcul = v.BoursesTicket;
  ticket_->AidesCalcul = v.AidesTicket;
  if (frais_) frais_->BoursesCalcul = v.BoursesFrais;
  BoursesVersees = v.BoursesVersees;
}

// ---------------------------------------------------------------- the simplified figures

namespace porte_monnaies_indiv {

// The rounding rule shows on 170.40 at 7, exactly 11.928: nearest cent gives 11.93, the cent below
// 11.92.
Money TRemisePrincipe::GetMontantRemise(Money base, Money taux) {
  if (base.sign() <= 0 || taux.sign() <= 0) return Money();
  // Never more than the base, whatever the rate stored.
  return std::min(pourcentage(base, taux), base);
}

// Each deduction is rounded before the next percentage applies. To the nearest cent, 100.07 at 10
// then 50 gives 10.01, leaves 90.06, then gives 45.03, in total 55.04.
Money TQuotientBourses::Calculer(Money reste) {
  Money total;
  for (int k = 0; k < 4; ++k) {
    Deductions[k] = Money();
    // Skips rather than stops, so the remaining Deductions are still cleared when the object is
    // used again.
    if (reste.sign() <= 0 || Quotients[k].sign() <= 0) continue;
    Deductions[k] = std::min(pourcentage(reste, Quotients[k]), reste);
    reste -= Deductions[k];
    total += Deductions[k];
  }
  return total;
}

// Fills the debts of the flat rate, the ticket, then the fees, and places whatever is left. The
// results accumulate, so each distribution needs a fresh object.
void Tventilation::VentilerBourses() {
  Money r = BoursesADeduire;
  // A debt is a negative balance, and a share never exceeds it. The balance itself is not moved,
  // so aids distributed afterwards still see the whole debt.
  const auto prendre = [&](bool utilise, Money solde, Money& part) {
    if (!utilise || solde.sign() >= 0 || r.sign() <= 0) return;
    part = std::min(r, -solde);
    r -= part;
  };
  prendre(ForfaitUtilise, SoldeForfait, BoursesForfait);
  prendre(TicketUtilise, SoldeTicket, BoursesTicket);
  // Fees take no share when FraisPaye is set.
  prendre(FraisUtilise && !FraisPaye, SoldeFrais, BoursesFrais);
  // With 30 to deduct and a ticket at -10, 10 clears the debt. The other 20 goes to the family
  // under PayeExcedant, otherwise to the ticket, which then holds 30.
  if (r.sign() > 0) {
    if (PayeExcedant)
      BoursesVersees += r;
    else if (TicketUtilise)
      BoursesTicket += r;
    else if (ForfaitUtilise)
      BoursesForfait += r;
    else
      BoursesVersees += r;
  }
  BoursesVersees += BoursesPayees;
}

void Tventilation::VentilerAides() {
  Money a = Aides;
  Money restant = Aides;
  if (a.sign() > 0 && ForfaitUtilise) {
    // The flat rate is held to its debt only if a ticket can take the rest. At -35 with aids of
    // 50, it gets 35 and the ticket 15; without a ticket it gets all 50.
    if (TicketUtilise) a = SoldeForfait.sign() >= 0 ? Money() : std::min(a, -SoldeForfait);
    AidesForfait = ArrondiMontant(a);
    restant = Aides - a;
    // Moving the balance matters when the aids go first: scholarships then find only the debt that
    // remains.
    SoldeForfait += AidesForfait;
  }
  if (restant.sign() > 0 && TicketUtilise) {
    AidesTicket += restant;
    SoldeTicket += restant;
  }
}

// The order changes the shares. Take a flat rate at -35, a ticket at 5, aids of 50 and 20 of
// scholarship without PayeExcedant. Aids first clear the flat rate, so the 20 goes to the ticket;
// scholarships first put the 20 on the flat rate. The aids split 35 and 15 either way.
void Tventilation::Ventiler() {
  if (AidesDeduitApresBourses) {
    VentilerBourses();
    VentilerAides();
  } else {
    VentilerAides();
    VentilerBourses();
  }
}

}  // namespace porte_monnaies_indiv
