/*
 * Compares each order of the period with days times the individual's daily amount and rewrites
 * those that differ. The public entry points build a query and hand it to traiter, which walks the
 * rows and filters them; traiterLigne then turns success or failure into a line of one of the two
 * lists, and reprixer does the writing. The amount fields carry the current row's values between
 * these steps, so GetLigneInfo makes sense only while the query stands on that row.
 */
#include "aids/quotient_familial_ro.h"
#include "aids/quotient_familial_aide.h"
#include "aids/quotient_familial_params.h"
#include "aids/requete_aides.h"
#include "app/data/cdm2.h"
#include "finance/mouvements.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/date_routines.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include <vector>

namespace {
// A missing column and a Null both read as 0. The "> 0" tests in traiter therefore take an order
// with no sheet number and no lock flag as modifiable.
int entier(const DataSet& ds, const char* nom) {
  const Field* f = ds.FindField(S(nom));
  return f && !f->IsNull() ? f->AsInteger() : 0;
}
Money montant(const DataSet& ds, const char* nom) {
  const Field* f = ds.FindField(S(nom));
  return f && !f->IsNull() ? f->AsMoney() : Money();
}

// The text stops inside the where clause so that TraiterIndividu can slip its condition in before
// Periode, which ends with the order by.
const char* const Colonnes =
    "select f.id, f.badge, f.NOM_PRENOM, f.DATE_ENCAISSEMENT, f.montant, f.nb_jours, f.MONTANT_THEO, f.REGIME, "
    "f.individu, f.NUM_FQE, f.NON_MODIFIABLE  from FINANCES f   where  f.TYPE_ENREG = 2 ";
// The sort by individual is needed, not cosmetic: traiter computes the daily amount only when the
// individual changes from one row to the next.
const char* const Periode =
    " and f.trimestre = (select trimestrecourant from parametres_generaux) and f.annee = (select anneecourante "
    "from parametres_generaux)  and f.nb_jours > 0  order by f.individu, f.DATE_ENCAISSEMENT ";
}  // namespace

// Two datasets, because remises_ stays open on the list of orders while maj_ runs the updates and
// reads the lines of one order.
TQuotientFamilialRO::TQuotientFamilialRO(QObject* owner, TCDM2* cdm2)
    : QObject(owner),
      cdm2_(cdm2),
      remises_(std::make_unique<TZylClientDataSet>()),
      maj_(std::make_unique<TZylClientDataSet>()) {
  BindToGlobalConnection(*remises_);
  BindToGlobalConnection(*maj_);
}

TQuotientFamilialRO::~TQuotientFamilialRO() = default;

Money TQuotientFamilialRO::GetMontantJour(int individu) {
  if (!aide_) aide_ = std::make_unique<TQuotientFamilialAide>();
  aide_->CalculerIndividu(individu);
  const TQuotientfamilialParams& params = TQuotientfamilialParams::Instance();
  if (!params.ModeAide || aide_->Collegien) {
    MontantJour = aide_->GetMontantTrancheIndividu(individu, TQuotientFamilialBase::Forfait);
  } else {
    const Money base = aide_->GetMontantTrancheZero(TQuotientFamilialBase::Forfait);
    MontantJour = params.InterneLimited
                      ? base
                      : std::max(aide_->GetMontantTrancheIndividu(individu, TQuotientFamilialBase::Forfait), base);
  }
  return MontantJour;
}

QString TQuotientFamilialRO::GetLigneInfo() const {
  const DataSet& r = *remises_;
  const Field* date = r.FindField(S("DATE_ENCAISSEMENT"));
  return S("id:") + QString::number(entier(r, "ID")) + S(" -nomprenom:") +
         r.FieldByName(S("NOM_PRENOM")).AsString() + S(" -badge:") + r.FieldByName(S("BADGE")).AsString() +
         S(" -date:") + (date && !date->IsNull() ? DateToStrVide(date->AsDateTime()) : QString()) +
         S(" -NJours:") + QString::number(entier(r, "NB_JOURS")) + S(" -ancien montant: ") +
         MontantToStr(AncienMontant) + S(" -nouveau montant: ") + MontantToStr(NouveauMontant);
}

void TQuotientFamilialRO::TraiterTous() { traiter(S(Colonnes) + S(Periode), 0); }

void TQuotientFamilialRO::TraiterIndividu(int individu) {
  traiter(S(Colonnes) + S(" and f.INDIVIDU = :INDIVIDU ") + S(Periode), individu);
}

void TQuotientFamilialRO::traiter(const QString& sql, int individu) {
  TZylClientDataSet& r = *remises_;
  if (individu > 0) RequeteAides::Ouvrir(r, sql, {{"INDIVIDU", individu}});
  else RequeteAides::Ouvrir(r, sql);
  int precedent = 0;
  bool sansTranche = false;
  for (r.First(); !r.Eof(); r.Next()) {
    const int ind = entier(r, "INDIVIDU");
    // The second test makes rows without an individual, read as 0, be computed afresh, the first
    // row included.
    if (ind != precedent || precedent == 0) {
      precedent = ind;
      GetMontantJour(ind);
      // Outside aid mode, no tranche gives a day of 0: the orders would be wiped.
      sansTranche = MontantJour.isZero() && !TQuotientfamilialParams::Instance().ModeAide;
    }
    AncienMontant = montant(r, "MONTANT");
    NouveauMontant = MontantJour * entier(r, "NB_JOURS");
    // Comes before the refusals on purpose: a locked order whose amount is already right is no
    // error and is not listed.
    if (NouveauMontant == AncienMontant) continue;
    if (sansTranche) {
      Erreurs << S("ERREUR : ") + GetLigneInfo() + S(" : individu sans tranche de quotient familial");
      continue;
    }
    if (entier(r, "NUM_FQE") > 0 || entier(r, "NON_MODIFIABLE") > 0) {
      Erreurs << S("ERREUR : ") + GetLigneInfo() + S(" : remise d'ordre non modifiable");
      continue;
    }
    traiterLigne();
  }
  r.Close();
}

// Stops the failure of one order here, so the loop goes on with the next. The line enters
// Modifiees only after reprixer has returned, hence after its commit.
void TQuotientFamilialRO::traiterLigne() {
  const int finance = entier(*remises_, "ID");
  try {
    reprixer(finance);
    Modifiees << GetLigneInfo();
  } catch (const std::exception& e) {
    Erreurs << S("ERREUR : ") + GetLigneInfo() + S(" : ") + MessageException(e);
  }
}

void TQuotientFamilialRO::reprixer(int finance) {
  SqlConnection* connexion = GlobalSQLConnection();
  if (!connexion) throw Error(S("la base n'est pas connectée"));
  TCDM2* cdm2 = cdm2_ ? cdm2_ : CDM2();
  TZylClientDataSet& ds = *maj_;
  // Leaving without commit, by an exception for instance, undoes the order, its lines and its
  // history copies together. The copy "before" must precede the first update, and the copy "after"
  // must follow the last line.
  WriteGuard guard(*connexion);
  if (cdm2) cdm2->HistoriserFinanceAvant(finance);
  RequeteAides::Executer(ds, S("update FINANCES set MONTANT = :MONTANT where ID = :ID"),
                         {{"MONTANT", QVariant::fromValue(NouveauMontant)}, {"ID", finance}});
  // Lines over several wallets keep their shares; the last takes the rest of
  // the rounding. A line taken off the order (SUPPRESSION) moves no money:
  // it keeps its amount and takes no share.
  struct Ligne {
    int id;
    Money montant;
  };
  std::vector<Ligne> lignes;
  RequeteAides::Ouvrir(ds, S("select ID, MONTANT from VENTILATION where ENCAISSEMENT = :ID"
                         " and coalesce(SUPPRESSION, 0) = 0 order by ID"),
                       {{"ID", finance}});
  QList<Money> montants;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    lignes.push_back({entier(ds, "ID"), montant(ds, "MONTANT")});
    montants << lignes.back().montant;
  }
  ds.Close();
  // Shares follow the old amounts: lines of 6.00 and 4.00 with a new total of 12.40 become 7.44
  // and 4.96. The result is matched to the lines by position, so both lists keep the query's
  // order.
  const QList<Money> parts = RepartirSelonParts(montants, NouveauMontant);
  for (std::size_t i = 0; i < lignes.size(); ++i)
    RequeteAides::Executer(ds, S("update VENTILATION set MONTANT = :MONTANT where ID = :ID"),
                           {{"MONTANT", QVariant::fromValue(parts[qsizetype(i)])}, {"ID", lignes[i].id}});
  if (cdm2) cdm2->HistoriserFinanceApres(finance);
  guard.commit();
}

// Orders that were refused or failed do not count: if nothing else changed, the result is false.
bool TQuotientFamilialRO::MajRemisesOrdreIndividu(int individu, TCDM2* cdm2) {
  TQuotientFamilialRO ro(nullptr, cdm2);
  ro.TraiterIndividu(individu);
  return !ro.Modifiees.isEmpty();
}
