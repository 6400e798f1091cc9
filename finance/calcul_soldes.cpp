/*
 * Computes an individual's balances by loading wallets, applying scholarship and aid rules, then
 * spreading the results over the meal plan, ticket and fees wallets. CalculSoldeIndividu drives
 * the full path: ChargerPorteMonnaies reads and prepares, Recalculer passes the scholarship totals
 * to Ventiler, and the money module's datasets are refreshed last. The wallets live in the money
 * module and the scholarship lines in the scholarship module, so the methods here work on that
 * shared state. The regime and division methods reuse what is already loaded, so a computation for
 * the individual has to come first.
 */
#include "finance/calcul_soldes.h"
#include "aids/bourse_dm.h"
#include "aids/quotient_familial_params.h"
#include "foundation/common/amount_routines.h"
#include "foundation/data/zyl_client_dataset.h"
#include "finance/cdm_monnaie.h"
#include "finance/porte_monnaie.h"
#include "platform/base/program_state.h"
#include "platform/data/field.h"
#include "platform/data/write_guard.h"
#include <optional>

namespace {
// A function-local static exists from its first use, whatever the order in which files are
// initialised. QPointer does not own the engine and turns null when the engine is destroyed.
QPointer<TCalculSoldes>& engine() {
  static QPointer<TCalculSoldes> e;
  return e;
}
// Runs once at program start, so that a program state reset also drops the current engine.
const bool reinitialisation = [] {
  RegisterProgramStateReset([] { engine() = nullptr; });
  return true;
}();
}  // namespace

TCalculSoldes* CalculSoldes() { return engine(); }

void SetCalculSoldes(TCalculSoldes* e) {
  (void)reinitialisation;
  engine() = e;
}

// ---------------------------------------------------------------- balances engine

namespace {
// The figures a wallet row gives its wallet (TCDMMonnaie::RemplirPorteMonnaieResto).
void copierValeursLigne(const TPorteMonnaieResto& source, TPorteMonnaieResto& cible) {
  // Copies what the row holds, not its price nor the results of a distribution. RecalculerRegime
  // relies on this list: a row figure missing here would fall back to its default when the regime
  // changes.
  cible.Existe = source.Existe;
  cible.Id = source.Id;
  cible.Individu = source.Individu;
  cible.Service = source.Service;
  cible.Annee = source.Annee;
  cible.Trimestre = source.Trimestre;
  cible.RemiseOrdre = source.RemiseOrdre;
  cible.Paye = source.Paye;
  cible.Aides = source.Aides;
  cible.Bourses = source.Bourses;
  cible.Prelevement = source.Prelevement;
  cible.MontantCloture = source.MontantCloture;
  cible.RepasConsommes = source.RepasConsommes;
  cible.SoldeAnterieur = source.SoldeAnterieur;
  cible.Prepaiement = source.Prepaiement;
  cible.RespectRegime = source.RespectRegime;
  cible.Courant = source.Courant;
  cible.Consomme = source.Consomme;
  cible.Decouvert = source.Decouvert;
}

// A missing column and a null both count as not set, so a dataset without this flag can be passed.
bool drapeauUn(const DataSet& ds, const char* colonne) {
  const Field* f = ds.FindField(QString::fromLatin1(colonne));
  return f && !f->IsNull() && f->AsInteger() == 1;
}
}  // namespace

TCalculSoldes::TCalculSoldes(QObject* owner) : QObject(owner) {}

TCalculSoldes::~TCalculSoldes() = default;

// Creates a module only when none is set, so one already in place is kept and repeated calls cost
// nothing. The public methods that need the modules call this first.
void TCalculSoldes::CreerModules() {
  if (!monnaie_) {
    propreMonnaie_ = std::make_unique<TCDMMonnaie>(nullptr, nullptr, nullptr, false);
    monnaie_ = propreMonnaie_.get();
  }
  if (!bourse_) {
    propreBourse_ = std::make_unique<TBourseDM>(nullptr, nullptr, false);
    // Reading balances writes nothing: no scholarship record is created.
    propreBourse_->CreerBourseIndivManquante = false;
    bourse_ = propreBourse_.get();
  }
}

// Gives the first name found, prefixed with its module, and asks the money module first. An empty
// result means that neither module reported a dataset.
QString TCalculSoldes::JeuHorsConnexion(const SqlConnection* connexion) {
  CreerModules();
  const QString monnaie = monnaie_->JeuHorsConnexion(connexion);
  if (!monnaie.isEmpty()) return QStringLiteral("CDMMonnaie.") + monnaie;
  const QString bourse = bourse_->JeuHorsConnexion(connexion);
  if (!bourse.isEmpty()) return QStringLiteral("BourseDM.") + bourse;
  return QString();
}

// Needs the modules to exist. Fresh wallets replace the old ones, so pointers obtained earlier
// from the getters no longer point to anything.
void TCalculSoldes::viderPorteMonnaies(int individu) {
  TCDMMonnaie& m = *monnaie_;
  m.IndividuCourant = individu;
  m.PMForfait = std::make_unique<TPorteMonnaieForfait>();
  m.PMTicket = std::make_unique<TPorteMonnaieTicket>();
  m.PMFrais = std::make_unique<TPorteMonnaieFrais>();
  m.PMCafeteria = std::make_unique<TPorteMonnaieCafet>();
  m.PMFoyer = std::make_unique<TPorteMonnaieCafet>();
  m.PMPhotocopie = std::make_unique<TPorteMonnaiePhotocopie>();
  m.PMOneService.reset();
  for (TPorteMonnaie* w : {static_cast<TPorteMonnaie*>(m.PMForfait.get()), static_cast<TPorteMonnaie*>(m.PMTicket.get()),
                           static_cast<TPorteMonnaie*>(m.PMFrais.get())}) {
    w->Individu = individu;
    w->AvecSoldeAnterieur = m.AvecSoldeAnterieur;
  }
}

// Leaves the individual and the fees choice in members, which the later steps and recalculations
// read. With sansFrais the fees wallet ends up empty rather than keeping its previous content.
void TCalculSoldes::CalculSoldeIndividu(int individu, bool sansFrais) {
  CreerModules();
  sansFrais_ = sansFrais;
  individu_ = individu;
  // Zero means nobody: wallets are emptied, datasets closed and earlier results dropped, so that
  // nothing of the previous individual can still be shown.
  if (individu == 0) {
    TCDMMonnaie& m = *monnaie_;
    viderPorteMonnaies(0);
    m.PorteMonnaieForfaitCDS.Close();
    m.PorteMonnaieTicketCDS.Close();
    m.PMFraisCDS.Close();
    ventilation_ = bourse_->CreerVentilation();
    remisePrincipe_.reset();
    quotientBourses_.reset();
    reductionBourses_.reset();
    return;
  }
  // One transaction for the whole reading (joined when the caller runs
  // one): the rows are read at one moment, and the statements do not each
  // start and commit their own. Not where the family quotient gives aids:
  // its computation writes the individual's aids in a locked transaction
  // of its own, only when none is running.
  std::optional<WriteGuard> garde;
  if (!TQuotientfamilialParams::Instance().ModeAide)
    if (SqlConnection* c = monnaie_->SelectCDS().BoundSQLConnection()) garde.emplace(*c);
  {
    // Marks the load and the distribution as one computation, so that ChargerPorteMonnaies keeps
    // the scholarships already read for Ventiler. The destructor clears the mark and forgets them,
    // even when an exception leaves the block.
    struct DansCalcul {
      TCalculSoldes& c;
      explicit DansCalcul(TCalculSoldes& calcul) : c(calcul) { c.dansCalcul_ = true; }
      ~DansCalcul() {
        c.dansCalcul_ = false;
        c.monnaie_->OublierBoursesLues();
      }
    } dansCalcul(*this);
    ChargerPorteMonnaies(individu);
    Recalculer();
  }
  TCDMMonnaie& m = *monnaie_;
  if (m.FinanceOneService) m.CalculerPorteMonnaieOneService(individu);
  // Comes after the distribution because the datasets are to show its results.
  m.UpdateSoldesCDS();
  // Reached only when the whole computation went through; an exception skips it. Without a guard
  // there is nothing to commit here.
  if (garde) garde->commit();
}

// Always starts from new wallets, so an individual of 0 gets empty ones. The numbers passed are
// the service codes under which each wallet is stored.
void TCalculSoldes::ChargerPorteMonnaiesAnnuels(int individu) {
  CreerModules();
  TCDMMonnaie& m = *monnaie_;
  m.PMCafeteria = std::make_unique<TPorteMonnaieCafet>();
  m.PMFoyer = std::make_unique<TPorteMonnaieCafet>();
  m.PMPhotocopie = std::make_unique<TPorteMonnaiePhotocopie>();
  if (individu == 0) return;
  m.chargerAnnuel(*m.PMCafeteria, individu, 5);
  m.chargerAnnuel(*m.PMFoyer, individu, 9);
  m.chargerAnnuel(*m.PMPhotocopie, individu, 7);
}

void TCalculSoldes::ChargerPorteMonnaies(int individu) {
  CreerModules();
  individu_ = individu;
  TCDMMonnaie& m = *monnaie_;
  // Becomes true only when the reading without datasets was attempted and succeeded. When the
  // option is off, the single-service mode is on or the attempt fails, the two ordinary loads run
  // instead.
  bool sansJeux = false;
  if (m.UseQuotientFamilial()) {
    m.ChargerRestoQuotient(individu);
  } else if (!(sansJeux = SansJeux && !m.FinanceOneService && m.ChargerRestoSansJeux(individu))) {
    m.ChargerForfait(individu);
    m.ChargerTicket(individu);
  }
  if (!sansFrais_) {
    m.ChargerFrais(individu);
  } else {
    // Whatever fees were loaded before are someone else's, or stale.
    m.PMFrais = std::make_unique<TPorteMonnaieFrais>();
    m.PMFrais->Individu = individu;
    m.PMFrais->AvecSoldeAnterieur = m.AvecSoldeAnterieur;
    m.PMFraisCDS.Close();
  }
  {
    // Reading balances writes no scholarship record: a missing one is read
    // as its defaults.
    struct SansEcriture {
      // The previous setting is restored rather than simply cleared, so a caller that had already
      // turned it on keeps it.
      TBourseDM& b;
      bool avant;
      explicit SansEcriture(TBourseDM& m) : b(m), avant(m.LectureSansEcriture) { b.LectureSansEcriture = true; }
      ~SansEcriture() { b.LectureSansEcriture = avant; }
    } sansEcriture(*bourse_);
    // What the wallets' read found: nothing of his to read there.
    struct SansBourse {
      TBourseDM& b;
      // The shortcut is announced only if the quick read found nothing for this very individual.
      // The quarter and year are passed as well, since the finding is valid for that period.
      SansBourse(TBourseDM& m, bool rien, int individu, const TTrimestreInfo& t) : b(m) {
        if (rien) b.SansBourseNiAides(individu, t.Trimestre, t.Annee);
      }
      // Withdrawn in each case, so the finding cannot be applied to the next individual.
      ~SansBourse() { b.SansBourseNiAides(0, 0, 0); }
    } sansBourse(*bourse_, sansJeux && m.SansBourseNiAidesPour() == individu, individu, m.TrimestreInfo);
    // Must stay inside this block: both settings above are undone at its end, before the
    // scholarship steps run.
    bourse_->ChargerIndividu(individu);
  }
  etapesBourses();
  // Called alone, the distribution may come after the wallets changed.
  if (!dansCalcul_) m.OublierBoursesLues();
}

// The scholarship module's steps, in this order: each one reads what the
// previous one wrote into its lines.
void TCalculSoldes::etapesBourses() {
  TCDMMonnaie& m = *monnaie_;
  TBourseDM& b = *bourse_;
  CalculRemisePrincipe();
  // The percentage applies to the meal plan price less the remittance order: 300.00 with an order
  // of 50.00 gives a base of 250.00.
  if (b.UseAidesPourcent) b.CalculerAidesPourcent(m.PMForfait->GetMontant() - m.PMForfait->RemiseOrdre);
  if (b.UseAideTicketRepas) b.CalculerAidesTicketRepas();

  const TBourseDM::TBourseIndivValeurs& bi = b.BourseIndiv;
  // Inputs common to the quotient and the reduction. The amount already deducted includes the
  // principle remittance computed just before, so CalculRemisePrincipe has to come first.
  auto bases = [&](TQuotientBourse_custom& q) {
    q.Deduit = remisePrincipe_ ? remisePrincipe_->GetMontantRemise() + b.BoursesRemisePrincipe
                               : b.BoursesRemisePrincipe;
    q.MontantTicket = m.PMTicket->ConsommeRemisePrincipe;
    q.Montant = m.PMForfait->GetRemisePrincipeRestante();
    q.AvantVentilation = b.QuotientBeforeVentil;
  };
  // The quotient and the reduction exclude each other, and the quotient wins if both are enabled.
  // Each branch drops the other's object so that no earlier result survives.
  if (b.UseQuotientBourse) {
    quotientBourses_ = b.CreerQuotientBourses();
    reductionBourses_.reset();
    TQuotientBourses& q = *quotientBourses_;
    // A scholarship already processed is not computed again, but its line is still written from
    // the new object below.
    if (!b.IsBourseTraitee(Quotient_Bourses1)) {
      bases(q);
      q.Quotient1 = bi.Quotient1;
      q.Quotient2 = bi.Quotient2;
      q.Quotient3 = bi.Quotient3;
      q.Quotient4 = bi.Quotient4;
      q.ForcerDeduction = b.ForcerDeductionQuotient;
      q.Calculer();
    }
    b.EcrireQuotientBourses(q);
  } else if (b.UseReduction()) {
    reductionBourses_ = b.CreerReductionBourses();
    quotientBourses_.reset();
    TReductionBourses& r = *reductionBourses_;
    r.IdReduction = bi.ReductionBoursesDef;
    r.ForcerDeduction = b.ForcerDeductionQuotient;
    if (const auto reduction = b.TrouverReduction(r.IdReduction)) {
      r.Pourcentage = reduction->Reduction;
      r.Designation = reduction->Designation;
      // For a reduction already processed, the rate and the name are filled in for display while
      // the amount is left uncomputed.
      if (!b.EstReductionTraitee(r.IdReduction)) {
        r.Paye = reduction->Paye;
        bases(r);
        r.Calculer();
      }
    }
    // An individual without a reduction gets no line.
    if (bi.ReductionBoursesDef != 0) b.EcrireReductionBourse(r);
  } else {
    quotientBourses_.reset();
    reductionBourses_.reset();
  }

  // Uses the meal plan and ticket balances together, after the steps above have updated the lines.
  if (b.AvecExoneration()) {
    try {
      b.AppliquerExoneration(m.PMForfait->GetSolde() + m.PMTicket->GetSolde());
    } catch (const std::exception&) {
      // The balances stand without the exemption's capping.
    }
  }
}

void TCalculSoldes::CalculRemisePrincipe() {
  CreerModules();
  TCDMMonnaie& m = *monnaie_;
  TBourseDM& b = *bourse_;
  remisePrincipe_ = b.CreerRemisePrincipe();
  TRemisePrincipe& r = *remisePrincipe_;
  // When the remittance has already been processed the object keeps its initial values, and those
  // are what the line receives.
  if (!b.IsBourseTraitee(::RemisePrincipe)) {
    r.Paye = b.RemisePrincipePaye;
    r.Deduit = b.BoursesRemisePrincipe;
    r.MontantTicket = m.PMTicket->ConsommeRemisePrincipe;
    r.Montant = m.PMForfait->GetRemisePrincipeRestante();
    r.Taux = b.BourseIndiv.RemisePrincipe;
  }
  b.MajLigneRemisePrincipe(r.Paye, r.GetMontantRemise());
}

void TCalculSoldes::Recalculer() {
  CreerModules();
  const TBourseDM& b = *bourse_;
  // The three totals are given by position and must follow the member order of TTotauxBourses:
  // paid, forced, unpaid.
  Ventiler({b.BoursesPayees, b.BoursesDeductionForcee, b.BoursesNonPayees});
}

// Gathers balances, totals and limits in a new Tventilation, lets it distribute, then copies the
// shares back to the wallets. The totals are a parameter, so a distribution can be run with
// figures other than those of the scholarship module.
void TCalculSoldes::Ventiler(const TTotauxBourses& totaux) {
  CreerModules();
  TCDMMonnaie& m = *monnaie_;
  TBourseDM& b = *bourse_;
  TPorteMonnaieForfait& f = *m.PMForfait;
  TPorteMonnaieTicket& t = *m.PMTicket;
  TPorteMonnaieFrais& fr = *m.PMFrais;
  ventilation_ = b.CreerVentilation();
  Tventilation& v = *ventilation_;

  v.SoldeForfait = f.GetSolde();
  v.SoldeTicket = t.GetSolde();
  v.SoldeFrais = fr.GetSolde();
  v.ForfaitUtilise = f.EstUtiliseForfait();
  v.TicketUtilise = t.EstUtilise();
  v.FraisUtilise = fr.EstUtilise();
  // With no wallet in use, the ticket wallet is taken so that the distribution has somewhere to
  // go.
  if (!v.ForfaitUtilise && !v.TicketUtilise && !v.FraisUtilise) v.TicketUtilise = true;
  v.RestaurationUtilisee = m.IsServiceUtilise(1);

  // Unpaid scholarships are those to deduct from what is owed; paid ones go to the family.
  v.BoursesADeduire = totaux.NonPayees;
  v.DeductionForcee = totaux.Forcees;
  v.BoursesAVerser = totaux.Payees;
  v.DejaDeduit = f.Bourses + t.Bourses + fr.Bourses;
  v.DejaVerse = individu_ != 0 ? m.GetBoursesSansService(individu_) : Money();
  const TBourseDM::TBourseIndivValeurs& bi = b.BourseIndiv;
  if (bi.Existe) {
    // Type 1 makes the amount an upper limit and type 2 an imposed figure. Any other type sets
    // neither.
    if (bi.DeductionType == 1) v.PlafondLimite = bi.DeductionMontant;
    else if (bi.DeductionType == 2) v.PlafondImpose = bi.DeductionMontant;
    v.VerserExcedent = bi.PayeExcedant;
  }
  v.FraisExclus = b.FraisPaye;
  v.Aides = b.GetTotalAides();
  v.AidesPlafonnees = b.AidesPlafonnees;
  v.AidesTicketRepas = b.AidesTicketRepas;
  v.AidesApresBourses = b.AidesDeduitApresBoursesExiste && b.AidesDeduitApresBourses;

  // Kept in one place because it runs either before or after the scholarships. The family
  // quotient's aid is taken only when it has a designation and has been computed, and must be set
  // before VentilerAides.
  auto aides = [&] {
    if (!TQuotientfamilialParams::Instance().AideDesignation.isEmpty() && m.QuotientAide) {
      v.AideQFForfait = m.QuotientAide->GetAideForfait();
      v.AideQFTicket = m.QuotientAide->GetAideTicket();
    }
    v.VentilerAides();
  };
  // The order is part of the rule: both calls work on the same object, so the one that runs second
  // starts from what the first left.
  if (v.AidesApresBourses) {
    v.VentilerBourses();
    aides();
  } else {
    aides();
    v.VentilerBourses();
  }
  // Needs the capped aids total that VentilerAides has just produced. Null selects the scholarship
  // module's own dataset.
  RepartirAidesPlafonnees(nullptr);

  f.BoursesCalcul = v.BoursesForfait;
  t.BoursesCalcul = v.BoursesTicket;
  fr.BoursesCalcul = v.BoursesFrais;
  f.AidesCalcul = v.GetAidesForfait();
  t.AidesCalcul = v.GetAidesTicket();
  t.AidesTicketRepas = v.AidesTicketRepas;
}

void TCalculSoldes::RepartirAidesPlafonnees(DataSet* aides) {
  CreerModules();
  if (!ventilation_) return;
  Money a = ventilation_->AidesPlafonneesVentilees;
  // With nothing distributed the rows keep their amounts; they are not set to zero.
  if (a.isZero()) return;
  DataSet& ds = aides ? *aides : bourse_->AidesIndivCDS();
  if (!ds.Active()) return;
  const QString montant = QStringLiteral("MONTANT");
  const QString montantMax = QStringLiteral("MONTANT_MAX");
  // What the distribution deducted is the computed quarter's: a row of
  // another quarter or year keeps what it holds.
  const Field* trimestre = ds.FindField(QStringLiteral("TRIMESTRE"));
  // The filter applies only where the column exists, so a dataset without quarter or year is taken
  // whole. A null in a row also counts as matching.
  const Field* annee = ds.FindField(QStringLiteral("ANNEE"));
  const int trimestreCalcule = trimestre ? bourse_->GetTrimestre() : 0;
  const int anneeCalculee = annee ? bourse_->GetAnnee() : 0;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    const Money max = ds.FieldByName(montantMax).AsMoney();
    // A row without a positive maximum is not a capped aid and is left alone.
    if (max <= Money()) continue;
    if (trimestre && !trimestre->IsNull() && trimestre->AsInteger() != trimestreCalcule) continue;
    if (annee && !annee->IsNull() && annee->AsInteger() != anneeCalculee) continue;
    ds.Edit();
    // The row that can absorb the rest ends the sharing, but the loop goes on: later rows are
    // written with zero, which clears any amount from an earlier distribution.
    if (max > a) {
      ds.FieldByName(montant).SetAsMoney(a);
      a = Money();
    } else {
      ds.FieldByName(montant).SetAsMoney(max);
      a -= max;
    }
    ds.Post();
  }
}

// Builds new meal plan and ticket wallets, prices them for the given regime and recomputes,
// without reading the quarter's rows again. It works on the individual loaded last, not on one
// given by the caller.
void TCalculSoldes::RecalculerRegime(int regime, int division) {
  CreerModules();
  TCDMMonnaie& m = *monnaie_;
  auto forfait = std::make_unique<TPorteMonnaieForfait>();
  auto ticket = std::make_unique<TPorteMonnaieTicket>();
  forfait->Individu = ticket->Individu = individu_;
  forfait->AvecSoldeAnterieur = ticket->AvecSoldeAnterieur = m.AvecSoldeAnterieur;
  // Only the prices change with the regime: what the quarter's rows hold
  // (paid, scholarships, remittance orders, the balance brought forward,
  // what was consumed) is still his.
  if (m.PMForfait && m.PMForfait->Individu == individu_) copierValeursLigne(*m.PMForfait, *forfait);
  if (m.PMTicket && m.PMTicket->Individu == individu_) {
    copierValeursLigne(*m.PMTicket, *ticket);
    // Copied separately because this figure exists on the ticket wallet alone, and the principle
    // remittance is computed from it.
    ticket->ConsommeRemisePrincipe = m.PMTicket->ConsommeRemisePrincipe;
  }
  // The references below are taken after the move, so that they designate the new wallets rather
  // than those just replaced.
  m.PMForfait = std::move(forfait);
  m.PMTicket = std::move(ticket);
  TPorteMonnaieForfait& f = *m.PMForfait;
  TPorteMonnaieTicket& t = *m.PMTicket;

  m.TarifForfaitRegime(regime, f);
  f.MontantRemisePrincipe = Money();
  // The first price row gives the prepayment flag. Two or more rows mean that several prices
  // apply, which TarifMultiple records.
  if (m.MontantForfaitCDS.Active() && !m.MontantForfaitCDS.IsEmpty()) {
    m.MontantForfaitCDS.First();
    f.PrepaiementRegime = drapeauUn(m.MontantForfaitCDS, "PREPAIEMENT");
    f.TarifMultiple = m.MontantForfaitCDS.RecordCount() > 1;
  }
  bool plusieurs = false;
  t.SetMontant(m.PrixTicketRegime(regime, plusieurs));
  t.TarifMultiple = plusieurs;
  if (m.MontantTicketCDS.Active() && !m.MontantTicketCDS.IsEmpty()) {
    m.MontantTicketCDS.First();
    t.PrepaiementRegime = drapeauUn(m.MontantTicketCDS, "PREPAIEMENT");
  }
  m.PMFrais->SetMontant(m.MontantFraisIndiv(individu_, regime, division));
  // The quotient's aid is refreshed before the distribution, which reads it.
  if (m.UseQuotientFamilial() && m.QuotientAide) m.QuotientAide->CalculerIndividu(individu_);
  recalculerApresTarifs();
}

// The division affects only the fees, so the meal wallets stay as they are. The parameters come in
// the opposite order from RecalculerRegime and both are integers, so a swapped call would still
// compile.
void TCalculSoldes::RecalculerDivision(int division, int regime) {
  CreerModules();
  TCDMMonnaie& m = *monnaie_;
  m.PMFrais->SetMontant(m.MontantFraisIndiv(individu_, regime, division));
  recalculerApresTarifs();
}

// The common end of the two recalculations: scholarships first, then the principle remittance that
// uses their totals, then the distribution and the datasets. The percentage aids, quotient and
// reduction steps are not run again.
void TCalculSoldes::recalculerApresTarifs() {
  TCDMMonnaie& m = *monnaie_;
  TBourseDM& b = *bourse_;
  b.CalculerBoursesIndividu();
  remisePrincipe_ = b.CreerRemisePrincipe();
  TRemisePrincipe& r = *remisePrincipe_;
  r.Paye = b.RemisePrincipePaye;
  r.Deduit = b.BoursesRemisePrincipe;
  r.MontantTicket = m.PMTicket->ConsommeRemisePrincipe;
  r.Montant = m.PMForfait->GetRemisePrincipeRestante();
  r.Taux = b.BourseIndiv.RemisePrincipe;
  // A rate of zero leaves the existing line untouched.
  if (r.Taux > 0) b.MajLigneRemisePrincipe(r.Paye, r.GetMontantRemise());
  Recalculer();
  m.UpdateSoldesCDS();
}

// Services 1, 2 and 6 run a full computation, which replaces the loaded wallets; other services
// read a closed balance directly. For service 1, genreResto selects both wallets (0), the meal
// plan (1) or the tickets (2): balances of 40.00 and -5.00 give 35.00 for 0.
Money TCalculSoldes::CalculSoldeService(int individu, int service, int genreResto) {
  CreerModules();
  TCDMMonnaie& m = *monnaie_;
  switch (service) {
    case 6:
      // Fees are skipped here as for service 1, so the fees wallet is empty afterwards and its
      // balance must not be read from this computation.
      CalculSoldeIndividu(individu, true);
      return m.PMOneService ? m.PMOneService->GetSolde(false) : Money();
    case 1:
      CalculSoldeIndividu(individu, true);
      switch (genreResto) {
        case 0: return m.PMForfait->GetSolde() + m.PMTicket->GetSolde();
        case 1: return m.PMForfait->GetSolde();
        case 2: return m.PMTicket->GetSolde();
        default: return Money();
      }
    case 2:
      CalculSoldeIndividu(individu, false);
      return m.PMFrais->GetSolde();
    default:
      return m.GetSoldeCloturer(individu, service);
  }
}

// Reads what the last computation left instead of starting one, so the wallets must already be
// loaded. Fees are meaningful only if that computation included them.
Money TCalculSoldes::GetSoldeService(int service) {
  CreerModules();
  TCDMMonnaie& m = *monnaie_;
  switch (service) {
    case 1: return m.PMForfait->GetSolde() + m.PMTicket->GetSolde();
    case 2: return m.PMFrais->GetSolde();
    default: return m.GetSoldeCloturer(individu_, service);
  }
}

Money TCalculSoldes::GetSoldeGlobal(int individu) {
  CreerModules();
  TCDMMonnaie& m = *monnaie_;
  TZylClientDataSet& ds = m.SelectCDS();
  // The query dataset is shared within the money module, so it is closed before use and again
  // before the computation below, which may need it.
  ds.Close();
  ds.SetText(QStringLiteral("select sum(soldecloturer) as S from PORTE_MONNAIE where individu= :INDIVIDU"
                            " and service in (7,5,8,9) and annee=(select anneecourante from parametres_generaux)"));
  ds.Params().ParamByName(QStringLiteral("INDIVIDU")).SetAsInteger(individu);
  ds.Open();
  const Money annuels = ds.IsEmpty() ? Money() : ds.FieldByName(QStringLiteral("S")).AsMoney();
  ds.Close();
  CalculSoldeIndividu(individu, false);
  const Money d = m.PMForfait->GetSolde() + annuels + m.PMTicket->GetSolde() + m.PMFrais->GetSolde();
  // A difference below 50 raw units in either direction counts as settled: 49 gives zero, while 50
  // goes on to be rounded.
  if (d.abs() < Money::fromRaw(50)) return Money();
  return ArrondiMonetaire(d);
}

// Null until the modules exist. The wallet belongs to the money module and is replaced by the next
// load, so callers should fetch it again rather than keep the pointer.
TPorteMonnaieForfait* TCalculSoldes::GetPorteMonnaieForfait() { return monnaie_ ? monnaie_->PMForfait.get() : nullptr; }

TPorteMonnaieTicket* TCalculSoldes::GetPorteMonnaieTicket() { return monnaie_ ? monnaie_->PMTicket.get() : nullptr; }

TPorteMonnaieFrais* TCalculSoldes::GetPorteMonnaieFrais() { return monnaie_ ? monnaie_->PMFrais.get() : nullptr; }

// Can be null even with the modules in place, since emptying the wallets removes this one without
// creating another.
TPorteMonnaieOneServiceFinance* TCalculSoldes::GetPorteMonnaieOneService() {
  return monnaie_ ? monnaie_->PMOneService.get() : nullptr;
}
