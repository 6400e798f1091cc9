/*
 * Works out what one individual owes for meals in a quarter and how much aid his quotient tranche
 * brings, then keeps the stored aid rows in step. The computation runs from the individual's
 * tranche and regimes to the tranche amounts, then prices the tariff lines of each regime, merges
 * them by prestation and, outside period mode, may write the aids. The readers at the end answer
 * from the results left in the object, so a computation must come first, with the year and quarter
 * already set. Two datasets are shared by nearly all the queries, and opening one query discards
 * the rows of the previous one on the same dataset. For that reason rows are copied into local
 * lists before any nested work.
 */
#include "aids/quotient_familial_aide.h"
#include "aids/quotient/connexion_quotient.h"
#include "aids/quotient_familial_params.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/identifiers.h"
#include "foundation/data/logger.h"
#include "foundation/data/named_lock.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/field.h"
#include "platform/base/program_state.h"
#include "platform/data/params.h"
#include "platform/db/garde_ecriture.h"
#include <QtCore/QVariant>
#include <algorithm>

namespace {
std::unique_ptr<TZylClientDataSet> lie() { return ConnexionQuotient::Lie(QStringLiteral("Quotient familial")); }

// Opens `sql` with its named values bound.
void ouvrir(TZylClientDataSet& ds, const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> valeurs) {
  // Closing first lets one dataset serve query after query; whatever the caller still needs from
  // the earlier rows must have been copied by then.
  ds.Close();
  ds.SetText(sql);
  for (const auto& [nom, v] : valeurs) {
    Param& p = ds.Params().ParamByName(QLatin1String(nom));
    // Money and DateTime are not built-in QVariant types, so they are recognised by their metatype
    // id and sent to their own setters. A DateTime is bound here as a date, which suits the day
    // bounds of the period queries.
    if (v.typeId() == QMetaType::fromType<Money>().id())
      p.SetAsMoney(v.value<Money>());
    else if (v.typeId() == QMetaType::fromType<DateTime>().id())
      p.SetAsDate(v.value<DateTime>());
    else
      p.SetValue(v);
  }
  ds.Open();
}

// The counterpart of ouvrir for statements that return no rows. A DateTime is bound with
// SetAsDateTime here, not SetAsDate as in ouvrir.
void executer(TZylClientDataSet& ds, const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> valeurs) {
  ds.Close();
  ds.SetText(sql);
  for (const auto& [nom, v] : valeurs) {
    Param& p = ds.Params().ParamByName(QLatin1String(nom));
    if (v.typeId() == QMetaType::fromType<Money>().id())
      p.SetAsMoney(v.value<Money>());
    else if (v.typeId() == QMetaType::fromType<DateTime>().id())
      p.SetAsDateTime(v.value<DateTime>());
    else
      p.SetValue(v);
  }
  ds.Execute();
}

// A column absent from the query and a null value both read as 0, so a caller that must tell them
// apart has to look at the field itself.
int entier(const DataSet& ds, const char* nom) {
  const Field* f = ds.FindField(QLatin1String(nom));
  return f && !f->IsNull() ? f->AsInteger() : 0;
}
Money somme(const DataSet& ds, const char* nom) {
  const Field* f = ds.FindField(QLatin1String(nom));
  return f && !f->IsNull() ? f->AsMoney() : Money();
}
// A money value taken as a whole number (the days a tariff column holds).
int partieEntiere(Money m) { return int(m.raw() / Money::Scale); }

QVariant M(Money m) { return QVariant::fromValue(m); }
QVariant D(DateTime d) { return QVariant::fromValue(d); }

// Registered below as a program state reset, so that a reset turns the writing of aids off until
// it is explicitly enabled again.
void arreterEcriture() { TQuotientFamilialAide::SetEcrireAidesIndiv(false); }

// Whether the session may write the individuals' aids (the rows and their
// counter): a profile that may not, a consult-only one opening a file or a
// report, gets the aids computed without them being written, instead of the
// data layer's refusal stopping what it reads.
bool aidesInscriptibles(const TZylClientDataSet& ds) {
  // A new aid row needs both the insert and a number from its counter, so both are checked; an
  // Error raised by either one turns the answer to false.
  try {
    const Attachment& base = BoundAttachment(ds);
    VerifierEcriture(base, QStringLiteral("insert into AIDE_INDIV (ID) values (0)"));
    VerifierEcriture(base, QStringLiteral("select gen_id(AIDE_INDIV, 1) from RDB$DATABASE"));
    return true;
  } catch (const Error&) {
    return false;
  }
}
// The constant exists only for its initialisation, which registers the reset when the program
// starts; nothing reads its value.
[[maybe_unused]] const bool ecritureResetRegistered = RegisterProgramStateReset(&arreterEcriture);
}  // namespace

// ---------------------------------------------------------------- passages of one prestation

TQuotientFromPassage::~TQuotientFromPassage() { qDeleteAll(Liste); }

// Adds up the individual's passages of one prestation, one list entry per tranche. The first half
// of the union takes passages that carry their own tranche, the second those without one, which
// fall back on the individual's present tranche. The second half demands a null tranche and the
// first joins on it, so no passage is counted twice.
void TQuotientFromPassage::Charger(TZylClientDataSet& ds, int individu, int prestation) {
  // The %1 marker becomes 1 or 2 according to the half of the union, giving each half its own
  // parameter names (:I1 and :I2, and so on); the binding list below must supply both sets.
  static const QString commun = QStringLiteral(
      " from PASSAGE p join PORTE_MONNAIE pm on pm.ID = p.PORTE_MONNAIE and pm.SERVICE = 1 and pm.SOUS_SERVICE = 2"
      " and pm.INDIVIDU = :I%1 and pm.ANNEE = :A%1 and pm.TRIMESTRE = :T%1");
  // Only passages with a positive amount count, and a refused one counts only if it was forced.
  static const QString conditions =
      QStringLiteral(" where p.MONTANT > 0 and (p.REFUS = 0 or p.FORCED = 1) and p.PRESTATION = :P%1");
  const QString sql =
      QStringLiteral("select p.QUOTIENT_FAMILIAL as QFP, 0 as QFI, sum(p.MONTANT) as MONTANT,"
                     " sum(qf.MONTANT_TICKET) as MONTANT_TICKET, count(p.ID) as N") +
      commun.arg(1) + QStringLiteral(" join QUOTIENT_FAMILIAL qf on qf.ID = p.QUOTIENT_FAMILIAL and qf.ANNEE = :A1") +
      conditions.arg(1) + QStringLiteral(" group by p.QUOTIENT_FAMILIAL union all ") +
      QStringLiteral("select p.QUOTIENT_FAMILIAL as QFP, i.QUOTIENT_FAMILIAL as QFI, sum(p.MONTANT),"
                     " sum(qf.MONTANT_TICKET), count(p.ID)") +
      commun.arg(2) +
      QStringLiteral(" join INDIVIDU i on i.ID = pm.INDIVIDU"
                     " join QUOTIENT_FAMILIAL qf on qf.ID = i.QUOTIENT_FAMILIAL and qf.ANNEE = :A2") +
      conditions.arg(2) + QStringLiteral(" and p.QUOTIENT_FAMILIAL is null group by p.QUOTIENT_FAMILIAL, i.QUOTIENT_FAMILIAL");
  ouvrir(ds, sql,
         {{"I1", individu}, {"A1", Annee}, {"T1", Trimestre}, {"P1", prestation},
          {"I2", individu}, {"A2", Annee}, {"T2", Trimestre}, {"P2", prestation}});
  // The list owns its entries, so they are deleted before the pointers are dropped; reusing the
  // object for another prestation would leak them otherwise.
  qDeleteAll(Liste);
  Liste.clear();
  Aide = Montant = MontantTranche = Money();
  Nombre = 0;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    auto* c = new TQuotientFamilialConsomme;
    const int qfp = entier(ds, "QFP");
    // In the second half of the union QFP is null and reads as 0, which sends the choice to the
    // individual's own tranche in QFI.
    c->Tranche = qfp >= 1 ? qfp : entier(ds, "QFI");
    c->Montant = somme(ds, "MONTANT");
    c->MontantTranche = somme(ds, "MONTANT_TICKET");
    c->Nombre = entier(ds, "N");
    // The aid is settled group by group. Four passages charged 20.00 in all, against 14.00 at the
    // tranche price, bring 6.00; a group charged less than its tranche price brings nothing and
    // does not reduce the aid of the others.
    if (c->Montant > c->MontantTranche) Aide += c->Montant - c->MontantTranche;
    Montant += c->Montant;
    MontantTranche += c->MontantTranche;
    Nombre += c->Nombre;
    Liste << c;
  }
  ds.Close();
}

// ---------------------------------------------------------------- the computation

TQuotientFamilialAide::TQuotientFamilialAide(QObject* owner) : TQuotientFamilialBase(owner), ds_(lie()), ds2_(lie()) {}

TQuotientFamilialAide::~TQuotientFamilialAide() = default;

QString TQuotientFamilialAide::NomAideCatalogue(const QString& designationAide, const QString& prestation, int genre) {
  // AIDES.DESIGNATION keeps 100 characters: the aid designation gives way
  // to the prestation and the kind, which tell the aids apart.
  const QString suite = QStringLiteral(" - ") + prestation + (genre == 1 ? QStringLiteral(" - Forfait") : QStringLiteral(" - Ticket"));
  // With the suffix " - Repas - Ticket", 17 characters long, the designation keeps its first 83.
  // The floor at 0 matters because QString::left returns the whole string for a negative length,
  // and the outer cut handles a suffix that alone exceeds 100.
  return (designationAide.left(std::max<qsizetype>(0, 100 - suite.size())) + suite).left(100);
}

bool TQuotientFamilialAide::AideDifferente(Money stockee, Money calculee) {
  // The gap must exceed half a cent: 12.5000 against 12.5050 counts as equal, 12.5051 does not.
  // This spares an update when the stored amount differs only by rounding.
  return (stockee - calculee).abs() > Money::fromRaw(50);  // 0.005
}

// All of the last individual's state; what is the same for every
// individual (the period's tranches) stays.
void TQuotientFamilialAide::Reinitialiser() {
  // Annee, Trimestre and Collegien are not touched here. Both callers set Collegien right after
  // this call and before Calculer, which depends on it.
  IndividuCalcule = 0;
  AnneeSuivanteSeule = false;
  TrancheForfait = TrancheTicket = Regime = 0;
  DateDebutTicketOGIL = DateTime();
  MontantTrancheJour = PrixTrancheTicket = MontantBaseJour = PrixBaseTicket = Money();
  montantForfait_ = aideForfait_ = montantTicket_ = aideTicket_ = Money();
  MontantRemisePrincipe = Money();
  TarifsForfait = TDrapeauxTarif();
  TarifsTicket = TDrapeauxTarif();
  PlusieursLignes = false;
  MontantsForfait.clear();
  Prestations.clear();
  PrestationsRegroupees.clear();
  // These two hold the cached answers of GetNbJoursForfait and GetPrixTicket; left in place, they
  // would give the next individual the figures of the previous one.
  nbJoursForfait_.reset();
  prixTicket_.reset();
  periode_ = dateTicketOGIL_ = interneAnneePrecedente_ = false;
  avertissements_.clear();
}

bool TQuotientFamilialAide::lireCollegien(int individu) {
  // With the option off nobody is treated as a collège pupil and no query is made. With it on, an
  // individual without a matching establishment yields no row and is also treated as ordinary.
  if (TQuotientfamilialParams::Instance().OgilUseCollege != 1) return false;
  ouvrir(*ds2_,
         QStringLiteral("select e.OGIL_LYCEE0_COLLEGE1 from INDIVIDU i join ETABLISSEMENT e on e.ID = i.ETABLISSEMENT"
                        " where i.ID = :ID"),
         {{"ID", individu}});
  const bool college = !ds2_->IsEmpty() && entier(*ds2_, "OGIL_LYCEE0_COLLEGE1") == 1;
  ds2_->Close();
  return college;
}

// The order matters: the reset wipes IndividuCalcule, and Calculer reads both it and Collegien.
// The two empty dates ask for the whole quarter, the only mode in which the aids may be written.
void TQuotientFamilialAide::CalculerIndividu(int individu) {
  Reinitialiser();
  IndividuCalcule = individu;
  Collegien = lireCollegien(individu);
  Calculer(DateTime(), DateTime());
}

void TQuotientFamilialAide::avertir(const QString& texte) {
  // The same tranche can be looked up for several tariff lines, so each text is kept and logged
  // once per individual; the list is emptied by Reinitialiser.
  if (avertissements_.contains(texte)) return;
  avertissements_ << texte;
  if (TLogger* log = ApplicationLog()) log->LogWithDate(QStringLiteral("Quotient familial : ") + texte);
}

// Scans the year's rows for the tranche, row 0 being the base, and moves the cursor of that shared
// dataset. An empty result means the row or the dataset is not there, which is different from a
// tranche whose amount is zero.
std::optional<Money> TQuotientFamilialAide::montantTranche(int tranche, int genre, bool anneePrecedente) const {
  TZylClientDataSet* t = anneePrecedente ? TranchesAnneePrecedente() : &Tranches();
  if (!t || !t->Active()) return std::nullopt;
  for (t->First(); !t->Eof(); t->Next())
    if (entier(*t, "ID") == tranche) return somme(*t, genre == Ticket ? "MONTANT_TICKET" : "MONTANT");
  return std::nullopt;
}

// A tranche missing in the year is priced at the base, without aid: taking
// it as 0 would turn the whole base amount into aid.
Money TQuotientFamilialAide::montantTrancheOuBase(int tranche, int genre, Money base) {
  if (const auto m = montantTranche(tranche, genre, false)) return *m;
  if (tranche > 0) {
    avertir(QStringLiteral("Tranche %1 absente de l'année %2").arg(tranche).arg(Annee));
    return base;
  }
  // Reached when no tranche is set and the base row is missing too. When row 0 does exist, the
  // lookup above has already returned the base amount, so an individual without a tranche shows no
  // gap and gets no aid.
  return Money();
}

// Replaces the tranches Calculer took from the individual, and may give the forfait and the
// tickets different ones. When the procedure returns no row both go to 0; the individual's own
// tranche is not kept as a fallback.
void TQuotientFamilialAide::ChargerTrancheOGIL() {
  ouvrir(*ds2_, QStringLiteral("select * from GET_TRANCHE_OGILINDIVIDU(:ID)"), {{"ID", IndividuCalcule}});
  if (!ds2_->IsEmpty()) {
    TrancheForfait = entier(*ds2_, "QFID_FORFAIT");
    TrancheTicket = entier(*ds2_, "QFID_TICKET");
    const Field* d = ds2_->FindField(QStringLiteral("DATE_DEBUT_TICKET"));
    DateDebutTicketOGIL = d && !d->IsNull() ? d->AsDateTime() : DateTime();
  } else {
    TrancheForfait = TrancheTicket = 0;
    DateDebutTicketOGIL = DateTime();
  }
  ds2_->Close();
  // Collège tranches are numbered from 100, so the value is moved into that range: 7 becomes 107,
  // 103 stays as it is, and 0 becomes the last tranche of the settings.
  if (Collegien) {
    const int derniere = TQuotientfamilialParams::Instance().DerniereTranche;
    for (int* t : {&TrancheForfait, &TrancheTicket}) {
      if (*t == 0)
        *t = derniere;
      else if (*t < 100)
        *t += 100;
    }
  }
}

// Expects IndividuCalcule and Collegien to be set and the previous results cleared. It settles the
// tranches, then their amounts, then prices each regime, since every step reads what the one
// before left in the object. Period mode needs both dates; with only one of them the whole quarter
// is computed.
void TQuotientFamilialAide::Calculer(DateTime du, DateTime au) {
  const TQuotientfamilialParams& params = TQuotientfamilialParams::Instance();
  periode_ = du.ticks() > 0 && au.ticks() > 0;
  const int individu = IndividuCalcule;
  TZylClientDataSet& q = *ds_;

  // The individual: in dated mode his most recent dated row.
  const bool ogilAnnee = params.ColonneOgilAnnee;
  // Both queries return the tranche and the regime under the same column names, so the code below
  // need not know which one ran. In dated mode only the first row of the sorted result is read.
  if (params.QuotientDate)
    ouvrir(q,
           QStringLiteral("select qfi.QUOTIENT as QUOTIENT_FAMILIAL, qfi.REGIME%1 from QUOTIENT_FAMILIAL_INDIVIDU qfi"
                          " join INDIVIDU i on i.ID = qfi.INDIVIDU where i.ID = :ID order by qfi.OGIL_ANNEE desc nulls last")
               .arg(ogilAnnee ? QStringLiteral(", qfi.OGIL_ANNEE") : QString()),
           {{"ID", individu}});
  else
    ouvrir(q,
           QStringLiteral("select i.QUOTIENT_FAMILIAL, i.REGIME%1, r.REGIME_OGIL from INDIVIDU i"
                          " left join REGIME r on i.REGIME = r.ID where i.ID = :ID")
               .arg(ogilAnnee ? QStringLiteral(", i.OGIL_ANNEE") : QString()),
           {{"ID", individu}});
  // An unknown individual leaves the cleared results in place, and his stored aid rows are not
  // touched.
  if (q.IsEmpty()) {
    q.Close();
    return;
  }
  q.First();
  const Field* regimeOgil = q.FindField(QStringLiteral("REGIME_OGIL"));
  // The dated query does not select REGIME_OGIL, so the previous year's amounts can only apply
  // when the individual's own row was read.
  interneAnneePrecedente_ = params.InterneTarifLastYear && regimeOgil &&
                            TQuotientFamilialOGIL::IsRegimeOgilInterne(regimeOgil->AsString());
  TrancheForfait = TrancheTicket = entier(q, "QUOTIENT_FAMILIAL");
  Regime = entier(q, "REGIME");
  // An OGIL year later than the computed one keeps the lines, quantities and unit prices but
  // brings every amount and aid to zero in tarifierRegime.
  if (ogilAnnee) AnneeSuivanteSeule = entier(q, "OGIL_ANNEE") > Annee;
  q.Close();

  // Must come before any amount is looked up, because it can change both tranches and set the date
  // tested on the next line.
  if (params.UseOGIL) ChargerTrancheOGIL();
  dateTicketOGIL_ = DateDebutTicketOGIL.ticks() > 0;

  // The amounts of his tranches and of the base row.
  const auto base = montantTranche(0, Forfait, false);
  MontantBaseJour = base.value_or(Money());
  PrixBaseTicket = montantTranche(0, Ticket, false).value_or(Money());
  std::optional<Money> jour;
  // Only the daily amounts come from the previous year; ticket prices stay those of the current
  // one. The tranche and the base fall back separately, so if last year's tranche is missing the
  // current year's amount is used for it.
  if (interneAnneePrecedente_) {
    jour = montantTranche(TrancheForfait, Forfait, true);
    if (const auto b = montantTranche(0, Forfait, true)) MontantBaseJour = *b;
  }
  MontantTrancheJour = jour ? *jour : montantTrancheOuBase(TrancheForfait, Forfait, MontantBaseJour);
  PrixTrancheTicket = montantTrancheOuBase(TrancheTicket, Ticket, PrixBaseTicket);

  // Each regime of the quarter with its days, or his own regime.
  Prestations.clear();
  ouvrir(q,
         QStringLiteral("select * from RECONSTATATION where ANNEE = :ANNEE and TRIMESTRE = :TRIMESTRE"
                        " and INDIVIDU = :ID order by ID"),
         {{"ANNEE", Annee}, {"TRIMESTRE", Trimestre}, {"ID", individu}});
  // The regimes are collected first because tarifierRegime reopens the same dataset, which would
  // wipe the row being read.
  QList<std::pair<int, int>> regimes;
  if (q.IsEmpty()) {
    // Zero days means none are imposed: the tariff line then supplies its own number of days.
    regimes << std::pair{Regime, 0};
  } else {
    q.First();
    // The row holds up to three regimes side by side, REGIME1 with JOUR1 and so on; a regime of 0
    // is an unused slot. Once a row exists, only its regimes are priced and the individual's own
    // is no longer added.
    for (int n = 1; n <= 3; ++n) {
      const int r = entier(q, QStringLiteral("REGIME%1").arg(n).toLatin1().constData());
      if (r != 0) regimes << std::pair{r, entier(q, QStringLiteral("JOUR%1").arg(n).toLatin1().constData())};
    }
  }
  q.Close();
  for (const auto& [r, jours] : regimes) tarifierRegime(r, jours, du, au);

  MontantsForfait.clear();
  for (const TQFPrestation& p : Prestations)
    if (p.Genre == 1) MontantsForfait << TMontantPrestation{p.Prestation, p.Regime, p.Montant};
  // Has to precede the writing, which works from the grouped list and not from the individual
  // lines.
  RegrouperParPrestation();
  // A period covers only part of the quarter, so writing its figures would replace the quarter's
  // aid with a partial one.
  if (params.ModeAide && GetEcrireAidesIndiv() && !periode_) EcrireAidesIndiv();
}

// The price charged is the higher of tranche and base, the aid making up the difference
// afterwards. With a base of 4.00, a tranche at 3.00 is charged 4.00 and can bring 1.00 of aid,
// while a tranche at 4.50 is charged 4.50 without aid. A boarder under the cap pays 4.00 in both
// cases.
Money TQuotientFamilialAide::prixUnitaireTicket(bool interne) {
  const TQuotientfamilialParams& params = TQuotientfamilialParams::Instance();
  PrixTrancheTicket = montantTrancheOuBase(TrancheTicket, Ticket, PrixBaseTicket);
  if (interne && params.InterneLimited) return PrixBaseTicket;
  return std::max(PrixTrancheTicket, PrixBaseTicket);
}

// Prices each tariff line of one regime, appends it to Prestations and adds it to the running
// totals, so calling it for several regimes accumulates. A non-zero joursImposes takes the place
// of the line's own number of days in forfaits.
void TQuotientFamilialAide::tarifierRegime(int regime, int joursImposes, DateTime du, DateTime au) {
  const TQuotientfamilialParams& params = TQuotientfamilialParams::Instance();
  const int individu = IndividuCalcule;
  const int trimestre = Trimestre;
  TZylClientDataSet& t = *ds_;
  const bool ogil = params.UseOGIL;
  ouvrir(t,
         QStringLiteral("select T.TARIF%1 as TARIF, T.JOUR%1 as JOUR, P.REMISE_PRINCIPE, P.ID as PRESTATIONID,%2"
                        " T.DEBIT_RESA, P.DESIGNATION as PRESTATIONDES, T.FORFAIT_TICKET, T.REGIME,"
                        " T.USE_QUOTIENT_FAMILIAL, T.PREPAIEMENT from TARIF T join REGIME r on r.ID = T.REGIME"
                        " join PRESTATION P on P.ID = T.PRESTATION"
                        " where P.SERVICE = 1 and T.REGIME = :REGIME and T.ANNEE = :ANNEE order by T.ID")
             .arg(trimestre)
             .arg(ogil ? QStringLiteral(" upper(r.REGIME_OGIL) as REGIME_OGIL,") : QString()),
         {{"REGIME", regime}, {"ANNEE", Annee}});

  struct Ligne {
    Money tarif;
    int jour, remisePrincipe, prestation, debitResa, genre, quotient, prepaiement;
    QString designation, regimeOgil;
  };
  // All lines are read before any is priced, because the flags below depend on counts over the
  // whole regime.
  QList<Ligne> lignes;
  for (t.First(); !t.Eof(); t.Next()) {
    const Field* ro = t.FindField(QStringLiteral("REGIME_OGIL"));
    lignes << Ligne{somme(t, "TARIF"),
                    entier(t, "JOUR"),
                    entier(t, "REMISE_PRINCIPE"),
                    entier(t, "PRESTATIONID"),
                    entier(t, "DEBIT_RESA"),
                    entier(t, "FORFAIT_TICKET"),
                    entier(t, "USE_QUOTIENT_FAMILIAL"),
                    entier(t, "PREPAIEMENT"),
                    t.FieldByName(QStringLiteral("PRESTATIONDES")).AsString(),
                    ro && !ro->IsNull() ? ro->AsString() : QString()};
  }
  t.Close();

  // The flags, overwritten by each regime priced.
  const bool sonRegime = regime == Regime;
  // Follows the regime being priced, whereas TarifMultiple is set only for the individual's own
  // regime; the choice of ticket source further down needs the former.
  bool plusieursTickets = false;
  // A regime without tariff lines leaves the flags of the previously priced regime as they were.
  if (!lignes.isEmpty()) {
    const auto compter = [&](int genre, bool quotient) {
      return int(std::count_if(lignes.begin(), lignes.end(), [&](const Ligne& l) {
        return l.genre == genre && (!quotient || l.quotient == 1);
      }));
    };
    if (sonRegime) PlusieursLignes = lignes.size() > 1;
    const int tickets = compter(2, false), forfaits = compter(1, false);
    TarifsTicket.TarifExiste = tickets > 0;
    plusieursTickets = tickets > 1;
    if (sonRegime) TarifsTicket.TarifMultiple = tickets > 1;
    TarifsTicket.TarifQuotient = compter(2, true) > 0;
    TarifsForfait.TarifExiste = forfaits > 0;
    if (sonRegime) TarifsForfait.TarifMultiple = forfaits > 1;
    TarifsForfait.TarifQuotient = compter(1, true) > 0;
  }

  // Filled by the first forfait line that needs it and reused for the other lines of this regime,
  // so the query runs at most once per call.
  std::optional<int> joursRemiseOrdre;
  for (const Ligne& l : lignes) {
    if (sonRegime && l.prepaiement == 1) {
      if (l.genre == 1) TarifsForfait.PrepaiementRegime = true;
      if (l.genre == 2) TarifsTicket.PrepaiementRegime = true;
    }
    if (!joursRemiseOrdre && params.ModeAide && !Collegien && l.genre == 1 && TarifsForfait.TarifQuotient) {
      // Each order once, however many of its lines reach his wallets of the
      // quarter; a line taken off its order (SUPPRESSION) and an order
      // marked deleted refund nothing.
      ouvrir(*ds2_,
             QStringLiteral("select sum(f.NB_JOURS) as NJOURS from (select distinct v.ENCAISSEMENT from PORTE_MONNAIE pm"
                            " join VENTILATION v on v.PORTE_MONNAIE = pm.ID and coalesce(v.SUPPRESSION, 0) = 0"
                            " where pm.ANNEE = :ANNEE and pm.TRIMESTRE = :TRIMESTRE and pm.INDIVIDU = :ID) o"
                            " join FINANCES f on f.ID = o.ENCAISSEMENT"
                            " where f.TYPE_ENREG = 2 and f.NB_JOURS > 0 and f.REGIME = :REGIME"
                            " and coalesce(f.SUPPRESSION, 0) = 0"),
             {{"ANNEE", Annee}, {"TRIMESTRE", trimestre}, {"ID", individu}, {"REGIME", regime}});
      joursRemiseOrdre = entier(*ds2_, "NJOURS");
      ds2_->Close();
    }
    TQFPrestation p;
    p.Regime = regime;
    p.Prestation = l.prestation;
    p.Designation = l.designation;
    p.RemisePrincipe = l.remisePrincipe == 1;
    p.Genre = l.genre;
    p.QuotientApplique = l.quotient == 1;
    p.Prepaiement = l.prepaiement == 1;
    const bool interne = TQuotientFamilialOGIL::IsRegimeOgilInterne(l.regimeOgil);

    if (l.genre == 1) {
      p.PrixUnitaire = MontantBaseJour;
      if (p.QuotientApplique) {
        // For a quotient forfait the tariff column holds a number of days, not a price: 45.00
        // means 45 days, and the daily amount comes from the tranche.
        p.Quantite = joursImposes != 0 ? joursImposes : partieEntiere(l.tarif);
        p.JoursRemiseOrdre = joursRemiseOrdre.value_or(0);
        // Without the aid mode, and for collège pupils, the tranche price is charged directly and
        // no aid appears: 45 days at 3.00 make 135.00.
        if (!params.ModeAide || Collegien) {
          p.Montant = MontantTrancheJour * p.Quantite;
        } else {
          // In aid mode the full price is charged and the aid is shown apart. A capped boarder is
          // held to the base even when his tranche is dearer.
          p.PrixUnitaire = interne && params.InterneLimited ? MontantBaseJour : std::max(MontantTrancheJour, MontantBaseJour);
          // For a boarder in the last ordinary tranche, a maximum set in the parameters overrides
          // the price just chosen; zero means no such maximum.
          if (interne && TrancheForfait == params.DerniereTrancheOrdinaire && params.MtMaxInterneTrancheJ > Money())
            p.PrixUnitaire = params.MtMaxInterneTrancheJ;
          p.Montant = p.PrixUnitaire * p.Quantite;
          if (p.PrixUnitaire > MontantTrancheJour) {
            // Days refunded by order bring no aid. With a price of 4.00, a tranche at 3.00, 45
            // days and 5 of them refunded, the amount is 180.00 and the aid 1.00 x 40 = 40.00.
            p.Aide = (p.PrixUnitaire - MontantTrancheJour) * (p.Quantite - p.JoursRemiseOrdre);
            p.AideFixee = true;
          }
        }
      } else {
        p.Quantite = joursImposes != 0 ? joursImposes : l.jour;
        // The tariff is prorated by days: 120.00 for 60 days with 45 imposed gives 90.00. The
        // product is kept exact and rounded once, and a line with 0 days is skipped to avoid
        // dividing by zero.
        if (l.jour != 0) p.Montant = ArrondiMontant(MontantExact::produit(l.tarif, p.Quantite, l.jour));
      }
      // Done before the totals are increased, so that neither the line nor the sums carry an
      // amount.
      if (AnneeSuivanteSeule) p.Montant = p.Aide = Money();
      aideForfait_ += p.Aide;
      montantForfait_ += p.Montant;
      if (p.RemisePrincipe) MontantRemisePrincipe += p.Montant;
    } else if (l.quotient == 0) {
      // Only the price is recorded for a ticket outside the quotient; its meals are not counted
      // and it adds nothing to the ticket totals.
      p.PrixUnitaire = l.tarif;
      p.QuotientApplique = false;
      // A line of any kind other than 1 is filed as a ticket here, since the readers look for kind
      // 2.
      p.Genre = 2;
    } else {
      p.PrixUnitaire = prixUnitaireTicket(interne);
      // The wallet gives one total for the quarter, with no split by prestation or by day. It can
      // therefore stand for this line only if the regime has a single ticket tariff, no period is
      // asked for, no OGIL date applies and reservations are not debited. Otherwise the passages
      // themselves are read.
      if (!TarifsTicket.TarifQuotient ||
          (!plusieursTickets && !periode_ && !dateTicketOGIL_ && l.debitResa == 0)) {
        // What his ticket wallet consumed.
        ouvrir(*ds2_,
               QStringLiteral("select REPAS_CONSOMMES, CONSOMME from PORTE_MONNAIE where TRIMESTRE = :TRIMESTRE"
                              " and ANNEE = :ANNEE and SERVICE = 1 and SOUS_SERVICE = 2 and INDIVIDU = :ID"),
               {{"TRIMESTRE", trimestre}, {"ANNEE", Annee}, {"ID", individu}});
        if (!ds2_->IsEmpty()) {
          p.Montant = somme(*ds2_, "CONSOMME");
          p.Quantite = entier(*ds2_, "REPAS_CONSOMMES");
        }
        ds2_->Close();
      } else if (dateTicketOGIL_ || TQuotientfamilialParams::UseAideParPassage()) {
        // His passages, each at the tranche it was taken with.
        if (!passages_) passages_ = std::make_unique<TQuotientFromPassage>();
        // The helper is kept from one line to the next; its year and quarter have to be set before
        // Charger, which binds them in its query.
        passages_->Annee = Annee;
        passages_->Trimestre = trimestre;
        passages_->Charger(*ds2_, individu, l.prestation);
        p.Quantite = passages_->Nombre;
        p.Montant = passages_->Montant;
        p.Aide = passages_->Aide;
        // Set even when the aid found is zero, so that the general rule below does not compute
        // another one from the present tranche.
        p.AideFixee = true;
      } else {
        // His paid passages counted.
        QString sql = QStringLiteral(
            "select count(*) as N from PASSAGE p join PORTE_MONNAIE pm on p.PORTE_MONNAIE = pm.ID"
            " where pm.TRIMESTRE = :TRIMESTRE and pm.ANNEE = :ANNEE and p.MONTANT > 0 and (p.REFUS = 0 or p.FORCED = 1)"
            " and pm.SERVICE = 1 and pm.SOUS_SERVICE = 2 and pm.INDIVIDU = :ID and p.PRESTATION = :PRESTATION");
        if (periode_) {
          // Both days are included. A period from 1 to 31 March is read as from 1 March up to but
          // not including 1 April, which keeps passages at any hour of the 31st.
          sql += QStringLiteral(" and p.JOUR >= :DU and p.JOUR < :AU");
          ouvrir(*ds2_, sql,
                 {{"TRIMESTRE", trimestre}, {"ANNEE", Annee}, {"ID", individu}, {"PRESTATION", l.prestation},
                  {"DU", D(du.datePart())}, {"AU", D(au.datePart().addDays(1))}});
        } else {
          ouvrir(*ds2_, sql,
                 {{"TRIMESTRE", trimestre}, {"ANNEE", Annee}, {"ID", individu}, {"PRESTATION", l.prestation}});
        }
        p.Quantite = entier(*ds2_, "N");
        ds2_->Close();
        p.Montant = p.PrixUnitaire * p.Quantite;
      }
      // Covers the wallet and counted cases, where no aid has been set yet. A price of 4.00
      // against a tranche at 3.20 over 20 meals gives 16.00; an individual without a ticket
      // tranche gets none.
      if (!p.AideFixee && TarifsTicket.TarifQuotient && !Collegien && params.ModeAide && TrancheTicket > 0 &&
          p.PrixUnitaire > PrixTrancheTicket) {
        p.Aide = (p.PrixUnitaire - PrixTrancheTicket) * p.Quantite;
        p.AideFixee = true;
      }
      if (AnneeSuivanteSeule) p.Montant = p.Aide = Money();
      montantTicket_ += p.Montant;
      aideTicket_ += p.Aide;
    }
    Prestations << p;
  }
}

// Adds up lines of the same prestation and kind across regimes, the level at which aids are
// stored. Thirty days under one regime and fifteen under another become one entry of 45 days.
// Fields that are not summed, such as the unit price, keep the value of the first line.
void TQuotientFamilialAide::RegrouperParPrestation() {
  PrestationsRegroupees.clear();
  for (const TQFPrestation& p : Prestations) {
    if (p.Prestation == 0) continue;
    auto it = std::find_if(PrestationsRegroupees.begin(), PrestationsRegroupees.end(), [&](const TQFPrestation& g) {
      return g.Prestation == p.Prestation && g.Genre == p.Genre;
    });
    if (it == PrestationsRegroupees.end()) {
      TQFPrestation g = p;
      // The entry may now cover several regimes, so it no longer names one.
      g.Regime = 0;
      PrestationsRegroupees << g;
    } else {
      it->Quantite += p.Quantite;
      it->Montant += p.Montant;
      it->Aide += p.Aide;
    }
  }
}

// ---------------------------------------------------------------- the aid rows

// Written only outside any transaction of the connection (never inside a
// decision, a run or a closing, whose rollback would otherwise carry or
// lose them), as a short transaction of its own, under a lock on the
// individual's aids: a workstation finding it taken leaves the writing to
// the holder, which writes the same figures.
void TQuotientFamilialAide::EcrireAidesIndiv() {
  SqlConnection* connexion = GlobalSQLConnection();
  // Each of these cases ends quietly with the computed figures still available in memory; only the
  // stored rows are left as they were.
  if (!connexion || connexion->InTransaction() || !aidesInscriptibles(*ds2_)) return;
  TLock verrou(QStringLiteral("QuotientFamilialAides"), connexion);
  // The lock is keyed on the individual alone, so writings for two different quarters of the same
  // person also wait on one another's lock.
  verrou.AddLockRow(QStringLiteral("QF_AIDES"), QString::number(IndividuCalcule));
  if (!verrou.Acquire()) return;
  try {
    ConnexionQuotient::EnUneTransaction([&] { ecrireAides(*ds2_); });
  } catch (...) {
    // The lock is given back on failure too, and the exception goes on to the caller.
    verrou.Release();
    throw;
  }
  verrou.Release();
}

// Brings the stored rows in line with the grouped aids: matching rows are kept and corrected,
// missing ones inserted, and the remainder deleted at the end. It opens no transaction itself and
// relies on the caller for that and for the lock.
void TQuotientFamilialAide::ecrireAides(TZylClientDataSet& ds) {
  const TQuotientfamilialParams& params = TQuotientfamilialParams::Instance();
  struct Existante {
    int id, aide, prestation, genre;
    Money montant;
  };
  QList<Existante> existantes;
  // Restricted to rows bearing both a quotient prestation and a kind. This filter also bounds the
  // final deletion: an aid row without them is never loaded and so never removed.
  ouvrir(ds,
         QStringLiteral("select ID, AIDE, MONTANT, PRESTATION_QUOTIENT_F, QF_SOUS_SERVICE from AIDE_INDIV"
                        " where ANNEE = :ANNEE and TRIMESTRE = :TRIMESTRE and INDIVIDU = :ID"
                        " and PRESTATION_QUOTIENT_F is not null and QF_SOUS_SERVICE is not null order by ID"),
         {{"ANNEE", Annee}, {"TRIMESTRE", Trimestre}, {"ID", IndividuCalcule}});
  for (ds.First(); !ds.Eof(); ds.Next())
    existantes << Existante{entier(ds, "ID"), entier(ds, "AIDE"), entier(ds, "PRESTATION_QUOTIENT_F"),
                            entier(ds, "QF_SOUS_SERVICE"), somme(ds, "MONTANT")};
  ds.Close();

  QList<int> gardees;
  if (!Collegien) {
    for (const TQFPrestation& g : PrestationsRegroupees) {
      // A grouped entry without aid claims no row, so one stored earlier for it is deleted by the
      // last loop.
      if (g.Aide == Money()) continue;
      // The catalogue aid of the prestation and kind, created when missing.
      ouvrir(ds,
             QStringLiteral("select first 1 ID from AIDES where PRESTATION_QUOTIENT_F = :P and SOUS_SERVICE_QUOTIENT_F = :G"
                            " order by ID"),
             {{"P", g.Prestation}, {"G", g.Genre}});
      int aide = ds.IsEmpty() ? 0 : entier(ds, "ID");
      ds.Close();
      if (aide == 0) {
        aide = Identifiers::GetNewId(ds, QStringLiteral("AIDES")).toInt();
        executer(ds,
                 QStringLiteral("insert into AIDES (ID, DESIGNATION, PRESTATION_QUOTIENT_F, SOUS_SERVICE_QUOTIENT_F)"
                                " values (:ID, :DESIGNATION, :P, :G)"),
                 {{"ID", aide},
                  {"DESIGNATION", NomAideCatalogue(params.AideDesignation, g.Designation, g.Genre)},
                  {"P", g.Prestation},
                  {"G", g.Genre}});
      }
      // Rows are matched by their catalogue aid, lowest ID first because of the query's order. A
      // row already claimed is passed over so that two entries cannot share it.
      const auto it = std::find_if(existantes.begin(), existantes.end(), [&](const Existante& e) {
        return e.aide == aide && !gardees.contains(e.id);
      });
      if (it != existantes.end()) {
        // Marked as kept before the amounts are compared; an unchanged row would otherwise be
        // deleted below. An update changes only the amount, leaving the attribution date.
        gardees << it->id;
        if (AideDifferente(it->montant, g.Aide))
          executer(ds, QStringLiteral("update AIDE_INDIV set MONTANT = :M where ID = :ID"), {{"M", M(g.Aide)}, {"ID", it->id}});
      } else {
        const int id = Identifiers::GetNewId(ds, QStringLiteral("AIDE_INDIV")).toInt();
        gardees << id;
        executer(ds,
                 QStringLiteral("insert into AIDE_INDIV (ID, AIDE, INDIVIDU, TRIMESTRE, ANNEE, DATE_ATTRIBUTION, MONTANT,"
                                " PRESTATION_QUOTIENT_F, QF_SOUS_SERVICE) values (:ID, :AIDE, :INDIVIDU, :TRIMESTRE, :ANNEE,"
                                " :DATE, :M, :P, :G)"),
                 {{"ID", id},
                  {"AIDE", aide},
                  {"INDIVIDU", IndividuCalcule},
                  {"TRIMESTRE", Trimestre},
                  {"ANNEE", Annee},
                  {"DATE", D(DateTime::now())},
                  {"M", M(g.Aide)},
                  {"P", g.Prestation},
                  {"G", g.Genre}});
      }
    }
  }
  // The rows no grouped aid keeps (every one for a collège pupil), and a
  // second row of one aid: one row per aid.
  for (const Existante& e : existantes)
    if (!gardees.contains(e.id))
      executer(ds, QStringLiteral("delete from AIDE_INDIV where ID = :ID"), {{"ID", e.id}});
}

// ---------------------------------------------------------------- readers

int TQuotientFamilialAide::GetNbJoursForfait() const {
  // The answer is cached until the next reset. Zero stands both for no forfait and for lines that
  // disagree.
  if (nbJoursForfait_) return *nbJoursForfait_;
  int jours = 0;
  // With a single grouped prestation the days of all its regimes are added, for example 30 + 15 =
  // 45. Otherwise only forfaits of his own regime are compared: 45 and 45 give 45, while 45 and 30
  // give 0.
  if (PrestationsRegroupees.size() == 1 && !Prestations.isEmpty() && Prestations.first().Genre == 1) {
    jours = PrestationsRegroupees.first().Quantite;
  } else {
    bool premier = true;
    for (const TQFPrestation& p : Prestations) {
      if (p.Genre != 1 || p.Regime != Regime) continue;
      if (premier) {
        jours = p.Quantite;
        premier = false;
      } else if (p.Quantite != jours) {
        jours = 0;
        break;
      }
    }
  }
  nbJoursForfait_ = jours;
  return jours;
}

Money TQuotientFamilialAide::GetPrixTicket() const {
  if (prixTicket_) return *prixTicket_;
  Money prix;
  // A collège pupil under a quotient tariff pays the tranche price itself; for the others it is
  // the price charged on the first ticket line of their own regime, before aid.
  if (Collegien && TarifsTicket.TarifQuotient) {
    prix = PrixTrancheTicket;
  } else {
    for (const TQFPrestation& p : Prestations)
      if (p.Genre == 2 && p.Regime == Regime) {
        prix = p.PrixUnitaire;
        break;
      }
  }
  prixTicket_ = prix;
  return prix;
}

// The price once aid is taken off, across the ticket lines of his own regime. If two lines lead to
// different prices no single answer exists and zero is returned.
Money TQuotientFamilialAide::GetPrixTicketRegime() const {
  std::optional<Money> prix;
  for (const TQFPrestation& p : Prestations) {
    if (p.Genre != 2 || p.Regime != Regime) continue;
    const Money m = p.QuotientApplique && TrancheTicket > 0 ? PrixTrancheTicket : p.PrixUnitaire;
    if (prix && *prix != m) return Money();
    prix = m;
  }
  return prix.value_or(Money());
}

Money TQuotientFamilialAide::GetAideParRepas() const {
  // Zero from either reader means no price or no single price, and then no aid is shown. With 4.00
  // charged and 3.20 after aid, the result is 0.80.
  const Money prix = GetPrixTicket(), regime = GetPrixTicketRegime();
  if (prix != Money() && regime != Money() && regime < prix) return prix - regime;
  return Money();
}

Money TQuotientFamilialAide::GetPrixTicketPrestation(int prestation) const {
  Money prix;
  // There is no early exit, so the last matching line decides. Taking the minimum keeps a capped
  // boarder at the base when his tranche is dearer.
  for (const TQFPrestation& p : Prestations)
    if (p.Genre == 2 && p.Regime == Regime && p.Prestation == prestation)
      prix = p.QuotientApplique && TrancheTicket > 0 ? std::min(PrixTrancheTicket, p.PrixUnitaire) : p.PrixUnitaire;
  return prix;
}

Money TQuotientFamilialAide::GetMontantTrancheZero(int genre) const {
  // For tickets the price actually found for the individual comes first, and the base row serves
  // only when there is none. A forfait goes straight to the base row of the current year.
  if (genre == Ticket) {
    const Money prix = GetPrixTicket();
    if (prix != Money()) return prix;
  }
  return montantTranche(0, genre == Ticket ? Ticket : Forfait, false).value_or(Money());
}

// Zero for the regime or the kind means no filter on it. The same tests guard the added clauses
// and their parameters, because a parameter exists only if its clause is in the text.
bool TQuotientFamilialAide::RegimeTarifQuotientExiste(int regime, int genre) {
  QString sql = QStringLiteral(
                    "select first 1 T.TARIF%1 as TARIF from TARIF T join PRESTATION P on P.ID = T.PRESTATION"
                    " where P.SERVICE = 1 and T.ANNEE = :ANNEE and T.USE_QUOTIENT_FAMILIAL = 1")
                    .arg(Trimestre);
  if (regime != 0) sql += QStringLiteral(" and T.REGIME = :REGIME");
  if (genre != 0) sql += QStringLiteral(" and T.FORFAIT_TICKET = :GENRE");
  sql += QStringLiteral(" order by T.ID");
  TZylClientDataSet& ds = *ds2_;
  ds.Close();
  ds.SetText(sql);
  ds.Params().ParamByName(QStringLiteral("ANNEE")).SetAsInteger(Annee);
  if (regime != 0) ds.Params().ParamByName(QStringLiteral("REGIME")).SetAsInteger(regime);
  if (genre != 0) ds.Params().ParamByName(QStringLiteral("GENRE")).SetAsInteger(genre);
  ds.Open();
  // Only the first line by ID is looked at, and its tariff must amount to at least one whole unit:
  // 0.50 reads as 0 and answers false.
  const bool existe = !ds.IsEmpty() && partieEntiere(somme(ds, "TARIF")) >= 1;
  ds.Close();
  return existe;
}

bool TQuotientFamilialAide::TarifQuotientTrimestreExiste() { return RegimeTarifQuotientExiste(0, 0); }

Money TQuotientFamilialAide::GetAideTicketPeriode(int individu, DateTime du, DateTime au) {
  // With aid kept per passage, the stored amounts are simply summed and the results held in the
  // object stay intact. The other path recomputes, which replaces those results with the period's
  // figures for this individual.
  if (TQuotientfamilialParams::UseAideParPassage()) return GetSommeAidePassages(individu, du, au);
  Reinitialiser();
  IndividuCalcule = individu;
  // The period's individual's own flag, not the one of the last computed.
  Collegien = lireCollegien(individu);
  Calculer(du, au);
  return aideTicket_;
}

// Sums the aid recorded on the passages themselves, both end days included. A sum over no rows is
// null in SQL and comes back as zero.
Money TQuotientFamilialAide::GetSommeAidePassages(int individu, DateTime du, DateTime au) {
  ouvrir(*ds2_,
         QStringLiteral("select sum(p.AIDE) as S from PASSAGE p where p.INDIVIDU = :ID and p.SERVICE = 1"
                        " and p.AIDE is not null and p.JOUR >= :DU and p.JOUR < :AU"),
         {{"ID", individu}, {"DU", D(du.datePart())}, {"AU", D(au.datePart().addDays(1))}});
  const Money s = somme(*ds2_, "S");
  ds2_->Close();
  return s;
}
