#include "aids/bourse_dm.h"
#include "aids/quotient_familial_params.h"
#include "foundation/common/sql_helpers.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/field.h"

namespace {
TBourseDM* g_bourseDM = nullptr;

bool drapeau(const DataSet& ds, const char* colonne) {
  const Field* f = ds.FindField(QString::fromLatin1(colonne));
  return f && !f->IsNull() && f->AsInteger() == 1;
}

int entier(const DataSet& ds, const char* colonne) {
  const Field* f = ds.FindField(QString::fromLatin1(colonne));
  return f && !f->IsNull() ? f->AsInteger() : 0;
}
}  // namespace

TBourseDM* BourseDM() { return g_bourseDM; }

TBourseDM::TBourseDM(QObject* owner, QObject* connection, bool duProgramme)
    : QObject(owner),
      executeCds_(std::make_unique<TZylClientDataSet>()),
      aidesIndivCds_(std::make_unique<TZylClientDataSet>()),
      duProgramme_(duProgramme) {
  BindToConnectionOrGlobal(*executeCds_, connection);
  // The settings belong to the application, not to this module: they
  // outlive it when it goes.
  TQuotientfamilialParams::Initialiser(owner, executeCds_.get());
  try {
    RecompterPrimeInternat();
  } catch (const std::exception&) {
  }
  try {
    ChargerParametres();
  } catch (const std::exception&) {
  }
  creerAidesIndiv();
  if (duProgramme_) g_bourseDM = this;
}

TBourseDM::~TBourseDM() {
  if (g_bourseDM == this) g_bourseDM = nullptr;
}

QString TBourseDM::JeuHorsConnexion(const SqlConnection* connexion) const {
  return executeCds_->BoundSQLConnection() == connexion ? QString() : QStringLiteral("ExecuteCDS");
}

Money TBourseDM::TotalBourses() const { return Money(); }

void TBourseDM::ChangerDivision(int) {}

void TBourseDM::RecompterPrimeInternat() {
  PrimeInternatExiste = executeCds_->GetSQLInteger(QStringLiteral("select count(*) from REGIME where PRIMEINTERNAT=1")) > 0;
}

void TBourseDM::ChargerParametres() {
  TZylClientDataSet& ds = *executeCds_;
  ds.Close();
  ds.OpenSQL(QStringLiteral("select * from PARAM_BOURSES"));
  UseQuotientBourse = drapeau(ds, "USE_QUOTIENT_BOURSE");
  UseAidesPourcent = drapeau(ds, "USE_AIDES_POURCENT");
  UseAideTicketRepas = drapeau(ds, "USE_AIDE_TICKET_REPAS");
  QuotientBeforeVentil = drapeau(ds, "QUOTIENT_BEFORE_VENTIL");
  ForcerDeductionQuotient = drapeau(ds, "FORCERDEDUCTIONQUOTIENT");
  UseReductionBourses = drapeau(ds, "USE_REDUCTION");
  FraisPaye = drapeau(ds, "FRAISPAYE");
  RemisePrincipePaye = drapeau(ds, "REMISEPRINCIPEPAYE");
  AidesDeduitApresBoursesExiste = ds.FindField(QStringLiteral("AIDES_DEDUIT_APRES_BOURSES")) != nullptr;
  AidesDeduitApresBourses = drapeau(ds, "AIDES_DEDUIT_APRES_BOURSES");
  ExonerationId = entier(ds, "EXONERATION_ID");
  ExonerationFullId = entier(ds, "EXONERATION_FULL_ID");
  ds.Close();
}

QString TBourseDM::GetConditionBoursier() {
  // Read at each call: the settings may have changed since the module loaded them.
  const bool quotient =
      executeCds_->GetSQLInteger(QStringLiteral("select count(*) from PARAM_BOURSES where USE_QUOTIENT_BOURSE = 1")) > 0;
  return SQLConditionBoursier(quotient, false, false);
}

std::optional<TBourseDM::TReduction> TBourseDM::TrouverReduction(int id) const {
  for (const TReduction& r : Reductions)
    if (r.Id == id) return r;
  return std::nullopt;
}

void TBourseDM::creerAidesIndiv() {
  TZylClientDataSet& ds = *aidesIndivCds_;
  ds.AddField(QStringLiteral("ID"), FieldType::Integer);
  ds.AddField(QStringLiteral("DATE_ATTRIBUTION"), FieldType::DateTime);
  ds.AddField(QStringLiteral("MONTANT"), FieldType::Money);
  ds.AddField(QStringLiteral("MONTANT_MAX"), FieldType::Money);
  ds.CreateDataSet();
  ds.SetIndexFieldNames(QStringLiteral("DATE_ATTRIBUTION;ID"));
}

void TBourseDM::viderIndividu() {
  BoursesPayees = BoursesNonPayees = BoursesDeductionForcee = BoursesRemisePrincipe = Money();
  AidesPlafonnees = AidesTicketRepas = Money();
  BourseIndiv = TBourseIndivValeurs();
  TZylClientDataSet& aides = *aidesIndivCds_;
  aides.CancelUpdates();
  aides.First();
  while (!aides.IsEmpty()) aides.Delete();
  aides.MergeChangeLog();
}

// The lines of the individual are the scholarships subsystem's: until it
// comes, an individual has none, so nothing is read and the totals are 0.
void TBourseDM::ChargerIndividu(int individu) {
  Individu = individu;
  viderIndividu();
}

void TBourseDM::MajLigneRemisePrincipe(bool, Money) {}

void TBourseDM::CalculerAidesPourcent(Money) {}

void TBourseDM::CalculerAidesTicketRepas() {}

void TBourseDM::EcrireQuotientBourses(TQuotientBourses&) {}

bool TBourseDM::UseReduction() const { return UseReductionBourses; }

void TBourseDM::EcrireReductionBourse(TReductionBourses&) {}

bool TBourseDM::AvecExoneration() const { return ExonerationId != 0 || ExonerationFullId != 0; }

void TBourseDM::AppliquerExoneration(Money) {}

bool TBourseDM::IsBourseTraitee(int) const { return false; }

bool TBourseDM::EstReductionTraitee(int) const { return false; }

Money TBourseDM::GetTotalAides() const { return Money(); }

void TBourseDM::CalculerBoursesIndividu() {}

std::unique_ptr<Tventilation> TBourseDM::CreerVentilation() { return std::make_unique<Tventilation>(); }

std::unique_ptr<TRemisePrincipe> TBourseDM::CreerRemisePrincipe() { return std::make_unique<TRemisePrincipe>(); }

std::unique_ptr<TQuotientBourses> TBourseDM::CreerQuotientBourses() { return std::make_unique<TQuotientBourses>(); }

std::unique_ptr<TReductionBourses> TBourseDM::CreerReductionBourses() {
  return std::make_unique<TReductionBourses>();
}
