/*
 * Loads one individual's scholarships and aids from the database, computes the quarter's lines and
 * totals, and writes them back. ChargerIndividu drives a read: settings first, then the
 * scholarship record with its stored lines, the computed lines, the aids and the cycle. The
 * pricing rules sit in ReglesBourse; the code here feeds them rows and settings and keeps their
 * results in the module's fields. Settings are read in groups, each behind its own "already read"
 * state, so a module can defer what it does not need. Most queries share executeCds_, so a result
 * must be read and closed before another method runs a query on it. The Maj... methods adjust
 * computed lines between loading and EnregistrerBourses, and each ends by recomputing the totals.
 */
#include "aids/bourse_dm.h"
#include "aids/bourse_regles.h"
#include "aids/quotient_familial_params.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/common/sql_helpers.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/identifiers.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/field_value.h"
#include "platform/data/params.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/db/colonne_existe.h"
#include <algorithm>
#include <utility>

namespace {
// The module BourseDM() hands out. It is null until a module built with duProgramme true registers
// itself, and again once that module is destroyed, so callers must expect null.
TBourseDM* g_bourseDM = nullptr;
// Copied into differe_ by the constructor: changing it afterwards has no effect on modules that
// already exist.
bool g_parametresDifferes = false;

// Binds a value: Money as an amount, an invalid variant as null.
void poser(Param& p, const QVariant& v) {
  // The null test comes first because the last branch ends in toInt(), which would turn an invalid
  // variant into 0 instead of null. A kind of value not listed here is reduced to an integer, so a
  // new kind needs its own branch.
  if (!v.isValid() || v.isNull()) p.Clear();
  else if (v.metaType() == QMetaType::fromType<Money>()) p.SetAsMoney(v.value<Money>());
  else if (v.metaType() == QMetaType::fromType<DateTime>()) p.SetAsDateTime(v.value<DateTime>());
  else if (v.typeId() == QMetaType::QString) p.SetAsString(v.toString());
  else if (v.typeId() == QMetaType::Bool) p.SetAsInteger(v.toBool() ? 1 : 0);
  else p.SetAsInteger(v.toInt());
}

// One parameter name with its value. The name is a bare pointer that is not copied, which suits
// the string literals passed in the calls here.
struct Lien {
  const char* nom;
  QVariant valeur;
};

// Closing comes first because the dataset may still hold the previous query, and the text is set
// before the values because the parameters are looked up by name in that text.
void preparer(TZylClientDataSet& ds, const QString& sql, std::initializer_list<Lien> liens) {
  ds.Close();
  ds.SetText(sql);
  for (const Lien& l : liens) poser(ds.Params().ParamByName(QString::fromLatin1(l.nom)), l.valeur);
}

// The dataset stays open on return: the caller reads the rows and closes it before running
// anything else on the same dataset.
void ouvrir(TZylClientDataSet& ds, const QString& sql, std::initializer_list<Lien> liens) {
  preparer(ds, sql, liens);
  ds.Open();
}

void executer(TZylClientDataSet& ds, const QString& sql, std::initializer_list<Lien> liens) {
  preparer(ds, sql, liens);
  ds.Execute();
}

// Keeps the Money type inside the variant, which is how poser recognises an amount and avoids the
// integer branch.
QVariant argent(Money m) { return QVariant::fromValue(m); }

// A missing column reads as 0, just like a null one. Reads made with "select *" therefore work on
// a table lacking an optional column, but callers that must tell null from 0 have to look at the
// field themselves.
int entier(const DataSet& ds, const QString& colonne) {
  const Field* f = ds.FindField(colonne);
  return f && !f->IsNull() ? f->AsInteger() : 0;
}
Money montant(const DataSet& ds, const QString& colonne) {
  const Field* f = ds.FindField(colonne);
  return f && !f->IsNull() ? f->AsMoney() : Money();
}
QString texte(const DataSet& ds, const QString& colonne) {
  const Field* f = ds.FindField(colonne);
  return f && !f->IsNull() ? f->AsString() : QString();
}

// A scalar read with bound values; nullopt without a row.
std::optional<QVariant> scalaire(TZylClientDataSet& ds, const QString& sql, std::initializer_list<Lien> liens) {
  ouvrir(ds, sql, liens);
  std::optional<QVariant> v;
  // A null first column also leaves the result empty, so the value_or(0) used by callers covers
  // both "no row" and "null".
  if (!ds.IsEmpty() && !ds.Fields(0).IsNull()) v = ds.Fields(0).Value();
  ds.Close();
  return v;
}

// An amount read with bound values; 0 without a row or when null.
Money scalaireMontant(TZylClientDataSet& ds, const QString& sql, std::initializer_list<Lien> liens) {
  ouvrir(ds, sql, liens);
  const Money m = !ds.IsEmpty() && !ds.Fields(0).IsNull() ? ds.Fields(0).AsMoney() : Money();
  ds.Close();
  return m;
}

// The quarter the aid checks are asked for must be closed.
void verifierTrimestreClos(TZylClientDataSet& ds, int annee, int trimestre) {
  ouvrir(ds, S("select TRIMESTRECOURANT, ANNEECOURANTE from PARAMETRES_GENERAUX"), {});
  // Quarter and year must both match for a refusal: with quarter 2 of 2024 as the current one,
  // asking for quarter 2 of 2023 passes. An empty settings table refuses nothing.
  const bool courant = !ds.IsEmpty() && entier(ds, S("TRIMESTRECOURANT")) == trimestre &&
                       entier(ds, S("ANNEECOURANTE")) == annee;
  // Closed before the throw, so the caller gets its dataset back closed in both cases.
  ds.Close();
  if (courant) throw Error(S("Cette opération n'est pas valide pour le trimestre courant"));
}
}  // namespace

TBourseDM* BourseDM() { return g_bourseDM; }

void TBourseDM::SetParametresDifferes(bool differes) { g_parametresDifferes = differes; }

TBourseDM::TBourseDM(QObject* owner, QObject* connection, bool duProgramme)
    : QObject(owner),
      executeCds_(std::make_unique<TZylClientDataSet>()),
      bourseEtLignesCds_(std::make_unique<TZylClientDataSet>()),
      aidesIndivCds_(std::make_unique<TZylClientDataSet>()),
      reductionCds_(std::make_unique<TZylClientDataSet>()),
      duProgramme_(duProgramme) {
  // aidesIndivCds_ is not bound here: it is a memory table that creerAidesIndiv builds and
  // ChargerAides fills by hand.
  BindToConnectionOrGlobal(*executeCds_, connection);
  BindToConnectionOrGlobal(*bourseEtLignesCds_, connection);
  BindToConnectionOrGlobal(*reductionCds_, connection);
  // Starting values of a new reduction row. AUTRE_BOURSE at 0 keeps it out of AutresBourses when
  // ChargerDefinitions reads it back, and REAFFECT_AUTO starts switched on.
  reductionCds_->AfterInsert = [](DataSet& ds) {
    ds.FieldByName(S("REDUCTION")).SetAsInteger(0);
    ds.FieldByName(S("PAYE")).SetAsInteger(0);
    ds.FieldByName(S("AUTRE_BOURSE")).SetAsInteger(0);
    ds.FieldByName(S("REAFFECT_AUTO")).SetAsInteger(1);
    ds.FieldByName(S("TRIMESTRIELLE")).SetAsInteger(0);
  };
  // Fills the AFFICHAGE column that OuvrirReductions adds, in the same form as
  // TReduction::Affichage: a designation "Fratrie" at 20 shows the name, a space, the amount and
  // "%". While the percentage is still null, the number is left out.
  reductionCds_->OnCalcFields = [](DataSet& ds) {
    const Field& r = ds.FieldByName(S("REDUCTION"));
    ds.FieldByName(S("AFFICHAGE"))
        .SetAsString(ds.FieldByName(S("DESIGNATION")).AsString() + S(" ") + (r.IsNull() ? QString() : r.AsMoney().toString()) +
                     S("%"));
  };
  // The settings belong to the application, not to this module: they
  // outlive it when it goes.
  TQuotientfamilialParams::Initialiser(owner, executeCds_.get());
  // Must come before any individual is loaded, since viderIndividu walks and empties this table.
  creerAidesIndiv();
  // The program's module reads its settings now, unless the workstation
  // views another database's reports (then at the first GetTrimestre or
  // GetAnnee). A private module (a balances engine's own, made for one
  // access decision or one batch) reads each group at its first use: only
  // what pricing its individuals needs.
  differe_ = g_parametresDifferes;
  // A failed read does not stop the construction. trimestre_ stays 0 or paramOuvert_ stays false
  // for what was not reached, so GetTrimestre and verifierParametres try again at their next call.
  if (duProgramme_ && !differe_) {
    try {
      ChargerParametres();
    } catch (const std::exception&) {
    }
  }
  // The last program module built replaces an earlier one as the shared instance.
  if (duProgramme_) g_bourseDM = this;
}

TBourseDM::~TBourseDM() {
  // The test matters when a newer module has taken the place: destroying the older one must not
  // clear the pointer to the newer.
  if (g_bourseDM == this) g_bourseDM = nullptr;
}

// Names the first of the two reading datasets that is bound to another connection than the given
// one; an empty string means both are on it. The reductions editor's dataset is not part of the
// check.
QString TBourseDM::JeuHorsConnexion(const SqlConnection* connexion) const {
  if (executeCds_->BoundSQLConnection() != connexion) return QStringLiteral("ExecuteCDS");
  if (bourseEtLignesCds_->BoundSQLConnection() != connexion) return QStringLiteral("BourseEtLignesCDS");
  return QString();
}

// ---------------------------------------------------------------- settings

void TBourseDM::DetecterPrimeInternat() {
  // The flag below is set after the query, so a failure leaves it unset and goes to the caller,
  // unlike in assurerPrimeInternat.
  PrimeInternatExiste = executeCds_->GetSQLInteger(S("select count(*) from REGIME where PRIMEINTERNAT=1")) > 0;
  primeInternatLue_ = true;
}

void TBourseDM::assurerPrimeInternat() {
  if (primeInternatLue_) return;
  try {
    DetecterPrimeInternat();
  } catch (const std::exception&) {
    // Marked as read after a failure too: PrimeInternatExiste keeps the value it had and the query
    // is not repeated at every call.
    primeInternatLue_ = true;
  }
}

void TBourseDM::assurerOptions() {
  if (optionsLues_) return;
  // Set before the reads, so a failure is not retried. The three reads have separate try blocks:
  // one missing table does not cost the other two options.
  optionsLues_ = true;
  try {
    VersionBase = scalaire(*executeCds_, S("select version from INFOSBASE"), {}).value_or(0).toInt();
  } catch (const std::exception&) {
  }
  try {
    // The column is looked for first, because selecting one the table lacks would raise an error.
    // The && stops there, and the option is then simply off.
    RappelAutoT1 = ColonneExiste(BoundAttachment(*executeCds_), S("MODULE_OPTIONS"), S("BOURSESRAPPELAUTOT1")) &&
                   scalaire(*executeCds_, S("select BOURSESRAPPELAUTOT1 from MODULE_OPTIONS"), {}).value_or(0).toInt() == 1;
  } catch (const std::exception&) {
    RappelAutoT1 = false;
  }
  try {
    // The stored flag is a negative: scholarships are inactive when it is 1, and active for 0,
    // null, no row or a failed read.
    BoursesActives = scalaire(*executeCds_, S("select bourse_not_actif from PARAM_APPLI"), {}).value_or(0).toInt() != 1;
  } catch (const std::exception&) {
    BoursesActives = true;
  }
}

void TBourseDM::assurerDefinitions() {
  if (definitionsLues_) return;
  try {
    ChargerDefinitions();
  } catch (const std::exception&) {
    // After a failure the lists stay as far as they were filled. Call ChargerDefinitions directly
    // to force a new read.
    definitionsLues_ = true;
  }
}

void TBourseDM::assurerEchelons() {
  if (echelonsLus_) return;
  // Set at once, so a failed read is not repeated at each call; ChargerParametres clears the flag
  // when it wants the scale again.
  echelonsLus_ = true;
  // The scale: merit and boarding amounts only where the table has them.
  TZylClientDataSet& ds = *executeCds_;
  Echelons.clear();
  EchelonLisible = false;
  try {
    ouvrir(ds, S("select * from BOURSE_ECHELON order by ID"), {});
    for (ds.First(); !ds.Eof(); ds.Next())
      Echelons.insert(entier(ds, S("ID")),
                      TEchelon{montant(ds, S("MONTANT")), montant(ds, S("MERITE")), montant(ds, S("INTERNAT"))});
    ds.Close();
    // Reached after the last row: a read that breaks halfway leaves EchelonLisible false, and
    // EchelonDisponible then reports no scale even though some rows may be in the map.
    EchelonLisible = true;
  } catch (const std::exception&) {
    // The dataset is shared, so it is closed on this path as well.
    ds.Close();
    EchelonLisible = false;
  }
}

// Reads what is still lacking and leaves the groups already read alone. Failures on PARAM_BOURSES
// or on the current quarter reach the caller; the four groups after them absorb their own.
void TBourseDM::AssurerParametres() {
  verifierParametres();
  if (trimestre_ == 0) chargerTrimestre();
  assurerPrimeInternat();
  assurerDefinitions();
  assurerEchelons();
  assurerOptions();
}

void TBourseDM::chargerTrimestre() {
  TZylClientDataSet& ds = *executeCds_;
  ouvrir(ds, S("select TrimestreCourant, anneecourante from PARAMETRES_GENERAUX"), {});
  // Without a row both values stay as they were. At 0 they count as unread, so the next
  // GetTrimestre or GetAnnee queries again.
  if (!ds.IsEmpty()) {
    trimestre_ = entier(ds, S("TRIMESTRECOURANT"));
    annee_ = entier(ds, S("ANNEECOURANTE"));
  }
  ds.Close();
}

// Reads everything again, whatever was read before. The quarter, the boarding bonus, the
// definitions and the settings let their errors through, and an error in one leaves those after it
// unread.
void TBourseDM::ChargerParametres() {
  chargerTrimestre();
  DetecterPrimeInternat();
  ChargerDefinitions();
  chargerReglages();
  // assurerEchelons and assurerOptions return at once when their flag is set, so the flags are
  // cleared to force a fresh read.
  echelonsLus_ = false;
  assurerEchelons();
  optionsLues_ = false;
  assurerOptions();
}

void TBourseDM::chargerReglages() {
  TZylClientDataSet& ds = *executeCds_;
  param_.Valeurs.clear();
  // Cleared before the query and set again once it has opened: if PARAM_BOURSES cannot be read,
  // verifierParametres will try again.
  paramOuvert_ = false;
  colonneEchelon_ = false;
  ouvrir(ds, S("select * from PARAM_BOURSES"), {});
  paramOuvert_ = true;
  for (int i = 0; i < ds.FieldCount(); ++i) {
    const QString nom = ds.Fields(i).FieldName().toUpper();
    // Notes that the column exists, whatever it holds. EchelonDisponible needs this apart from the
    // flag's value, which UseEchelon reads.
    if (nom == QLatin1String("ECHELON")) colonneEchelon_ = true;
    // With an empty table the column names are still stored, with an invalid value. The contains()
    // test below thus tells whether a column exists, while the flags read as off. Names are stored
    // in upper case, and the lookups here use upper case too.
    param_.Valeurs.insert(nom, ds.IsEmpty() ? QVariant() : ds.Fields(i).Value());
  }
  ds.Close();
  // Reads from param_.Valeurs, so these assignments have to follow the loop that fills it.
  const auto drapeau = [this](const char* c) { return DrapeauParam(QString::fromLatin1(c)); };
  UseQuotientBourse = drapeau("USE_QUOTIENT_BOURSE");
  UseAidesPourcent = drapeau("USE_AIDES_POURCENT");
  UseAideTicketRepas = drapeau("USE_AIDE_TICKET_REPAS");
  QuotientBeforeVentil = drapeau("QUOTIENT_BEFORE_VENTIL");
  ForcerDeductionQuotient = drapeau("FORCERDEDUCTIONQUOTIENT");
  UseReductionBourses = drapeau("USE_REDUCTION");
  FraisPaye = drapeau("FRAISPAYE");
  RemisePrincipePaye = drapeau("REMISEPRINCIPEPAYE");
  // Kept apart from the flag below, so that "the column is missing" can be told from "the option
  // is off".
  AidesDeduitApresBoursesExiste = param_.Valeurs.contains(S("AIDES_DEDUIT_APRES_BOURSES"));
  AidesDeduitApresBourses = drapeau("AIDES_DEDUIT_APRES_BOURSES");
  // An absent or null identifier becomes 0.
  ExonerationId = param_.Valeurs.value(S("EXONERATION_ID")).toInt();
  ExonerationFullId = param_.Valeurs.value(S("EXONERATION_FULL_ID")).toInt();
}

void TBourseDM::ChargerDefinitions() {
  TZylClientDataSet& ds = *executeCds_;
  // Set before the query, so when the read fails assurerDefinitions does not try again. The three
  // lists are emptied and rebuilt together.
  definitionsLues_ = true;
  DesignationsDef.clear();
  AutresBourses.clear();
  Reductions.clear();
  ouvrir(ds, S("select * from BOURSES_DEF order by ID"), {});
  for (ds.First(); !ds.Eof(); ds.Next()) {
    const int id = entier(ds, S("ID"));
    DesignationsDef.insert(id, texte(ds, S("DESIGNATION")));
    // This test and the one on REDUCTION are independent: a row with AUTRE_BOURSE at 1 and a
    // percentage goes into both lists.
    if (entier(ds, S("AUTRE_BOURSE")) == 1)
      AutresBourses << TAutreBourse{id, texte(ds, S("DESIGNATION")), montant(ds, S("MONTANT")), entier(ds, S("PAYE")) == 1};
    // A null REDUCTION means the row is not a reduction, whereas 0 is kept as a reduction of 0%.
    // This is why the field is examined directly rather than through montant(), which returns 0
    // for both.
    const Field* r = ds.FindField(S("REDUCTION"));
    if (r && !r->IsNull())
      Reductions << TReduction{id, r->AsMoney(), texte(ds, S("DESIGNATION")), entier(ds, S("PAYE")) == 1,
                               entier(ds, S("REAFFECT_AUTO")) == 1};
  }
  ds.Close();
  // Stable, so equal percentages keep the ID order of the query: IDs 20 (50%), 21 (25%) and 22
  // (50%) come out as 21, 20, 22.
  std::stable_sort(Reductions.begin(), Reductions.end(),
                   [](const TReduction& a, const TReduction& b) { return a.Reduction < b.Reduction; });
}

// To be called before relying on the setting flags: it reads PARAM_BOURSES unless a read has
// already succeeded.
void TBourseDM::verifierParametres() {
  if (!paramOuvert_) chargerReglages();
}

int TBourseDM::GetTrimestre() {
  // 0 stands for "not read yet". In deferred mode the first request loads the whole set of
  // settings, otherwise just the quarter and year. This may run a query on executeCds_, so do not
  // call it while a result is open there.
  if (trimestre_ == 0) differe_ ? ChargerParametres() : chargerTrimestre();
  return trimestre_;
}

int TBourseDM::GetAnnee() {
  // chargerTrimestre sets year and quarter together, so after a successful GetTrimestre this
  // normally costs no query.
  if (annee_ == 0) differe_ ? ChargerParametres() : chargerTrimestre();
  return annee_;
}

Money TBourseDM::MontantParam(const QString& colonne) const { return param_.Montant(colonne); }

bool TBourseDM::DrapeauParam(const QString& colonne) const { return param_.Drapeau(colonne); }

// The quotient takes precedence: with both options set, reductions are off. UseReductionBourses
// holds the raw flag and can be true while this returns false.
bool TBourseDM::UseReduction() const {
  return DrapeauParam(S("USE_REDUCTION")) && !DrapeauParam(S("USE_QUOTIENT_BOURSE"));
}

bool TBourseDM::EchelonDisponible() const {
  // Does not load the settings itself: until PARAM_BOURSES has been read, the scale counts as
  // unavailable.
  if (!paramOuvert_ || !colonneEchelon_) return false;
  // The scale is read at first need, which changes members; the cast allows that from a const
  // method.
  const_cast<TBourseDM*>(this)->assurerEchelons();
  return EchelonLisible;
}

bool TBourseDM::UseEchelon() const { return EchelonDisponible() && DrapeauParam(S("ECHELON")); }

Money TBourseDM::GetMontantEchelon(int echelon) const {
  const_cast<TBourseDM*>(this)->assurerEchelons();
  // A step missing from the scale gives the amount of a default TEchelon, not an error. Callers
  // that must tell "no scale" from an amount test EchelonDisponible first.
  return Echelons.value(echelon).Montant;
}

QString TBourseDM::TReduction::Affichage() const {
  return Designation + QStringLiteral(" ") + Reduction.toString() + QStringLiteral("%");
}

// Searches the list ChargerDefinitions built, so the definitions must have been read. The result
// is a copy and survives a reload of the list.
std::optional<TBourseDM::TReduction> TBourseDM::TrouverReduction(int id) const {
  for (const TReduction& r : Reductions)
    if (r.Id == id) return r;
  return std::nullopt;
}

int TBourseDM::GetNouvelId(const QString& table) {
  // The identifier is drawn through the shared dataset, so a result still open on it is lost here.
  executeCds_->Close();
  return Identifiers::GetNewId(*executeCds_, table.toUpper()).toInt();
}

// ---------------------------------------------------------------- the reduction rows' editor

void TBourseDM::OuvrirReductions() {
  TZylClientDataSet& ds = *reductionCds_;
  ds.Close();
  // Added while the dataset is closed, and once: the field is found again on later openings. Its
  // content comes from the OnCalcFields handler set in the constructor.
  if (!ds.FindField(S("AFFICHAGE"))) ds.AddField(S("AFFICHAGE"), FieldType::String, 60, FieldKind::Calculated);
  ds.SetText(S("select * from BOURSES_DEF where REDUCTION is not null order by REDUCTION"));
  ds.Open();
}

void TBourseDM::NumeroterReduction() {
  TZylClientDataSet& ds = *reductionCds_;
  Field& id = ds.FieldByName(S("ID"));
  // A row that already has a number keeps it, so calling this again for the same row draws no
  // second identifier.
  if (id.IsNull() || id.AsInteger() == 0) id.SetAsInteger(GetNouvelId(S("BOURSES_DEF")));
}

// Counts the other rows with the same percentage. The row's own id is excluded, so editing a
// reduction without changing its percentage does not report itself as a duplicate.
int TBourseDM::CompterReductionsPourcentage(Money pourcentage, int id) {
  return scalaire(*executeCds_, S("select count(*) as N from BOURSES_DEF where REDUCTION = :REDUCTION and id <> :ID"),
                  {{"REDUCTION", argent(pourcentage)}, {"ID", id}})
      .value_or(0)
      .toInt();
}

void TBourseDM::EnregistrerReductions() {
  TZylClientDataSet& ds = *reductionCds_;
  // ApplyUpdates returns the number of rows refused. If there is one, the server's message is
  // thrown and the lists in memory are not reloaded, since the changes are still pending.
  if (ds.ChangeCount() > 0 && ds.ApplyUpdates(0) > 0) throw Error(ds.LastReconcileError());
  // DesignationsDef, AutresBourses and Reductions are copies, so they are rebuilt from what has
  // just been stored.
  ChargerDefinitions();
}

// ---------------------------------------------------------------- the individual

void TBourseDM::creerAidesIndiv() {
  TZylClientDataSet& ds = *aidesIndivCds_;
  ds.AddField(S("ID"), FieldType::Integer);
  ds.AddField(S("MONTANT"), FieldType::Money);
  ds.AddField(S("PORTE_MONNAIE"), FieldType::Integer);
  ds.AddField(S("POURCENT"), FieldType::Money);
  ds.AddField(S("DATE_ATTRIBUTION"), FieldType::DateTime);
  ds.AddField(S("TRIMESTRE"), FieldType::Integer);
  ds.AddField(S("ANNEE"), FieldType::Integer);
  ds.AddField(S("TICKET_REPAS"), FieldType::Integer);
  ds.AddField(S("MONTANT_TICKET_REPAS"), FieldType::Money);
  ds.AddField(S("NREPAS"), FieldType::Integer);
  ds.AddField(S("MONTANT_MAX"), FieldType::Money);
  ds.CreateDataSet();
  // Rows are walked by grant date, then ID, which decides the order in which percentage aids build
  // on one another. The calculations change MONTANT and NREPAS but neither indexed column, so
  // posting a row during a walk does not move it.
  ds.SetIndexFieldNames(S("DATE_ATTRIBUTION;ID"));
}

// Returns the state to "nobody loaded" before a new read, so no amount of the previous individual
// remains. Individu and Cycle are not touched: ChargerIndividu sets them.
void TBourseDM::viderIndividu() {
  BoursesPayees = BoursesNonPayees = BoursesDeductionForcee = BoursesRemisePrincipe = Money();
  TotalTraite = TotalActif = Money();
  TotalAidesMontant = TotalAidesPourcent = AidesPlafonnees = AidesTicketRepas = Money();
  NbRepasTicket = 0;
  BourseIndiv = TBourseIndivValeurs();
  LignesStockees.clear();
  stockeesLues_ = false;
  LignesCalculees.clear();
  LignesOuvertes = false;
  codesTraites_.clear();
  TZylClientDataSet& aides = *aidesIndivCds_;
  // Pending edits are dropped first, then the rows are deleted.
  aides.CancelUpdates();
  aides.First();
  while (!aides.IsEmpty()) aides.Delete();
  // Without this the deletions would stay in the change log and ChangeCount, which
  // enregistrerAides tests, would report changes to save.
  aides.MergeChangeLog();
}

void TBourseDM::ChargerIndividu(int individu) {
  Individu = individu;
  viderIndividu();
  verifierParametres();
  // False means the joined query failed, not that the individual has no record. The same data is
  // then read in two separate queries.
  if (!chargerBourseIndivEtLignes(individu)) {
    ChargerBourseIndiv(individu);
    // Without a scholarship record there is no line to compute nor cycle to show.
    if (BourseIndiv.Existe) chargerLignesStockees();
  }
  // Comes after the record and the stored lines, which it combines, and before the aids.
  calculerLignes();
  // The reduction step looks the individual's reduction up.
  if (UseReduction()) assurerDefinitions();
  // Uses up the aid count that the joined read left in aidesComptees_, which can spare the aids
  // query.
  ChargerAides(individu);
  // A balances read leaves the cycle, which only the scholarship page shows, to CycleAffiche.
  if (!BourseIndiv.Existe) Cycle = -1;
  else if (LectureSansEcriture) Cycle = CycleNonLu;
  else ChargerCycleIndividu(individu);
}

// Completes a load made with LectureSansEcriture: the first call runs the query that
// ChargerIndividu put off, and later calls return the value found.
int TBourseDM::CycleAffiche() {
  if (Cycle == CycleNonLu) {
    if (Individu != 0) ChargerCycleIndividu(Individu);
    else Cycle = -1;
  }
  return Cycle;
}

// Serves two queries: the plain read of BOURSES with an empty prefix, and the joined read where
// the same columns are named LB_ID, LB_BOURSE and so on. The designation is left to the caller.
TBourseDM::TLigne TBourseDM::ligneStockee(DataSet& ds, const QString& prefixe) const {
  TLigne l;
  l.Id = entier(ds, prefixe + S("ID"));
  l.Individu = entier(ds, prefixe + S("INDIVIDU"));
  l.Bourse = entier(ds, prefixe + S("BOURSE"));
  l.AutreBourse = entier(ds, prefixe + S("AUTRE_BOURSE")) == 1;
  l.Actif = entier(ds, prefixe + S("ACTIF")) == 1;
  l.Paye = entier(ds, prefixe + S("PAYE")) == 1;
  l.Montant = montant(ds, prefixe + S("MONTANT"));
  l.Traiter = entier(ds, prefixe + S("TRAITER")) == 1;
  // Unlike the columns read through entier and montant, this one is fetched with FieldByName, so
  // both queries have to supply it. The raw value is kept so that a null date stays null.
  l.DateTraitement = ds.FieldByName(prefixe + S("DATE_TRAITEMENT")).Value();
  // ParamMontant and ParamPaye are the values EnregistrerBourses writes; they start equal to the
  // stored ones.
  l.ParamMontant = l.Montant;
  l.ParamPaye = l.Paye;
  return l;
}

void TBourseDM::chargerLignesStockees() {
  LignesStockees.clear();
  // Set even when there turn out to be no rows, so that calculerLignes can tell "no line stored"
  // from "not read yet".
  stockeesLues_ = true;
  // Must precede the query: it may itself run one on executeCds_ and would close the lines'
  // result.
  assurerDefinitions();
  TZylClientDataSet& ds = *executeCds_;
  ouvrir(ds, S("Select * from BOURSES where INDIVIDU = :INDIVIDU order by BOURSE, ID"), {{"INDIVIDU", Individu}});
  for (ds.First(); !ds.Eof(); ds.Next()) {
    TLigne l = ligneStockee(ds, QString());
    l.Designation = DesignationsDef.value(l.Bourse);
    LignesStockees << l;
  }
  ds.Close();
}

// The record's columns, from a dataset over BOURSE_INDIV (its lines' LB_
// columns left out): listed again only when the dataset or its text is not
// the one they were listed from (a balances read opens the same at every
// passage).
void TBourseDM::lireColonnesBourseIndiv(const DataSet& ds) {
  // A dataset of another class has no text to compare, so its columns are listed again each time.
  const auto* client = dynamic_cast<const ClientDataSet*>(&ds);
  const QString texte = client ? client->CommandText() : QString();
  // The dataset's address is not enough, since executeCds_ serves many queries: the text and the
  // number of columns must match as well.
  if (client && colonnesDe_ == &ds && colonnesTexte_ == texte && colonnesNombre_ == ds.FieldCount()) return;
  ColonnesBourseIndiv.clear();
  for (int i = 0; i < ds.FieldCount(); ++i) {
    const QString nom = ds.Fields(i).FieldName().toUpper();
    // Names are stored in upper case, which is how EnregistrerBourseIndiv and AUneBourseNationale
    // look them up.
    if (!nom.startsWith(QLatin1String("LB_"))) ColonnesBourseIndiv.insert(nom);
  }
  colonnesDe_ = &ds;
  colonnesTexte_ = texte;
  colonnesNombre_ = ds.FieldCount();
}

void TBourseDM::lireBourseIndiv(DataSet& ds) {
  lireColonnesBourseIndiv(ds);
  TBourseIndivValeurs& b = BourseIndiv;
  b.Existe = true;
  b.Id = entier(ds, S("ID"));
  b.Part = entier(ds, S("PART"));
  b.Taux = entier(ds, S("TAUX"));
  b.Echelon = entier(ds, S("ECHELON"));
  b.RemisePrincipe = entier(ds, S("REMISE_PRINCIPE"));
  b.BourseMerite = entier(ds, S("BOURSE_MERITE")) == 1;
  const Field* jours = ds.FindField(S("JOURS"));
  // Null or missing days count as 90, the same number creerBourseIndiv stores in a new record; a
  // stored 0 remains 0.
  b.Jours = jours && !jours->IsNull() ? jours->AsInteger() : 90;
  b.JoursInternat = entier(ds, S("JOURS_INTERNAT"));
  b.Redoublant = entier(ds, S("REDOUBLANT")) == 1;
  b.DeductionType = entier(ds, S("DEDUCTION_TYPE"));
  const Field* dm = ds.FindField(S("DEDUCTION_MONTANT"));
  // Remembers that the amount was null, which montant() below turns into 0. EnregistrerBourseIndiv
  // relies on it to write null back rather than 0.
  b.DeductionMontantVide = !dm || dm->IsNull();
  b.DeductionMontant = montant(ds, S("DEDUCTION_MONTANT"));
  const Field* pe = ds.FindField(S("PAYE_EXCEDANT"));
  // Null or missing reads as false here, whereas a record made from defaults starts with true.
  b.PayeExcedant = !pe || pe->IsNull() ? false : pe->AsInteger() == 1;
  b.ReductionBoursesDef = entier(ds, S("REDUCTION_BOURSES_DEF"));
  // Without the column, reminders are off.
  b.RappelT1 = entier(ds, S("RAPPEL_T1")) == 1;
  b.RappelDone = entier(ds, S("RAPPEL_DONE")) == 1;
  b.Quotient1 = montant(ds, S("QUOTIENT1"));
  b.Quotient2 = montant(ds, S("QUOTIENT2"));
  b.Quotient3 = montant(ds, S("QUOTIENT3"));
  b.Quotient4 = montant(ds, S("QUOTIENT4"));
}

void TBourseDM::completerBourseIndiv(int individu) {
  // Leaves BourseIndiv without a record when there is no individual, or when the caller has not
  // asked for missing records to be made up.
  if (individu == 0 || !CreerBourseIndivManquante) return;
  // The defaults of a new record; a balances read keeps them in memory
  // (id 0) and EnregistrerBourseIndiv stores them when they are saved.
  const int id = LectureSansEcriture ? 0 : creerBourseIndiv(individu);
  BourseIndiv = TBourseIndivValeurs();
  BourseIndiv.Existe = true;
  BourseIndiv.Id = id;
  // Matches the PAYE_EXCEDANT of 1 that creerBourseIndiv inserts, so the values in memory agree
  // with the new row.
  BourseIndiv.PayeExcedant = true;
}

void TBourseDM::ChargerBourseIndiv(int individu) {
  BourseIndiv = TBourseIndivValeurs();
  try {
    TZylClientDataSet& ds = *executeCds_;
    ouvrir(ds, S("select * from BOURSE_INDIV where individu = :INDIVIDU order by ID"), {{"INDIVIDU", individu}});
    // Remembered before the close, because completerBourseIndiv may reuse this dataset to look for
    // or insert the record.
    const bool vide = ds.IsEmpty();
    if (vide) {
      // An empty result still describes its columns, and a later save needs them to know which
      // ones the table has.
      lireColonnesBourseIndiv(ds);
    } else {
      lireBourseIndiv(ds);
    }
    ds.Close();
    if (vide) completerBourseIndiv(individu);
  } catch (const std::exception&) {
    // The individual stands without scholarship record.
  }
}

bool TBourseDM::chargerBourseIndivEtLignes(int individu) {
  BourseIndiv = TBourseIndivValeurs();
  QList<TLigne> lignes;
  bool vide = true;
  TZylClientDataSet& ds = *bourseEtLignesCds_;
  // The count belongs to one read: a leftover must not make ChargerAides skip somebody else's
  // aids.
  aidesComptees_ = AidesComptees{};
  // Taken and cleared in one step, so the knowledge that an individual has nothing stored serves
  // for one load and is not reused after something may have been saved.
  const SansBourse sans = std::exchange(sansBourse_, SansBourse{});
  // The shortcut needs the column list of an earlier read, as it opens no query that could supply
  // it. Here vide stays true, so the record's defaults are filled in below.
  if (sans.individu != 0 && sans.individu == individu && !ColonnesBourseIndiv.isEmpty()) {
    // Nothing of his to read: his record's defaults, no line; and no aid
    // when the quarter is the one the wallets were read for. The record's
    // columns stay those of the last read.
    if (sans.trimestre == GetTrimestre() && sans.annee == GetAnnee())
      aidesComptees_ = AidesComptees{individu, sans.trimestre, sans.annee, 0};
  } else try {
    // One row at least (RDB$DATABASE): his record, if any, beside each of
    // his stored lines, if any; the first record by ID alone when he has
    // several. The count of his aids of the quarter comes with it: most
    // have none, and their read is then left out.
    const int trimestre = GetTrimestre(), annee = GetAnnee();
    // The individual is bound under three names, one per place in the text. Ordering by bi.ID
    // first puts the lowest-numbered record on the first row, which is the one read as his record.
    ouvrir(ds,
           S("select bi.*, b.ID as LB_ID, b.INDIVIDU as LB_INDIVIDU, b.BOURSE as LB_BOURSE,"
             " b.AUTRE_BOURSE as LB_AUTRE_BOURSE, b.ACTIF as LB_ACTIF, b.PAYE as LB_PAYE, b.MONTANT as LB_MONTANT,"
             " b.TRAITER as LB_TRAITER, b.DATE_TRAITEMENT as LB_DATE_TRAITEMENT,"
             " (select count(*) from AIDE_INDIV ai where ai.INDIVIDU = :INDIVIDU_AIDES and ai.TRIMESTRE = :TRIMESTRE"
             " and ai.ANNEE = :ANNEE) as LB_AIDES"
             " from RDB$DATABASE d left join BOURSE_INDIV bi on bi.INDIVIDU = :INDIVIDU"
             " left join BOURSES b on b.INDIVIDU = :INDIVIDU_LIGNES order by bi.ID, b.BOURSE, b.ID"),
           {{"INDIVIDU_AIDES", individu},
            {"TRIMESTRE", trimestre},
            {"ANNEE", annee},
            {"INDIVIDU", individu},
            {"INDIVIDU_LIGNES", individu}});
    ds.First();
    // The count is the same on each row, so it is taken from the first. Quarter and year are
    // stored with it because ChargerAides accepts it for that same period alone.
    aidesComptees_ = AidesComptees{individu, trimestre, annee, entier(ds, S("LB_AIDES"))};
    const Field& id = ds.FieldByName(S("ID"));
    // The left join gives a null ID when he has no record, though his stored lines may still be
    // there.
    vide = id.IsNull();
    const int premier = vide ? 0 : id.AsInteger();
    if (!vide) lireBourseIndiv(ds);
    else lireColonnesBourseIndiv(ds);
    for (; !ds.Eof(); ds.Next()) {
      // This row carries a record without a line beside it.
      if (ds.FieldByName(S("LB_ID")).IsNull()) continue;
      // Several records multiply the lines: 2 records and 3 lines make 6 rows. Keeping the rows of
      // the first record gives back the 3 lines, once each.
      if (!vide && ds.FieldByName(S("ID")).AsInteger() != premier) continue;
      lignes << ligneStockee(ds, S("LB_"));
    }
    ds.Close();
  } catch (const std::exception&) {
    ds.Close();
    // Undoes a partly read record, since the fallback in ChargerIndividu starts again from
    // nothing.
    BourseIndiv = TBourseIndivValeurs();
    return false;
  }
  if (vide) {
    try {
      completerBourseIndiv(individu);
    } catch (const std::exception&) {
      // The individual stands without scholarship record.
    }
  }
  // Without a scholarship record there is no line to compute nor cycle to show.
  if (BourseIndiv.Existe) {
    // Stored lines replace the previous ones once a record exists, read or made from defaults;
    // otherwise the list stays empty as viderIndividu left it.
    LignesStockees.clear();
    stockeesLues_ = true;
    assurerDefinitions();
    for (TLigne& l : lignes) {
      l.Designation = DesignationsDef.value(l.Bourse);
      LignesStockees << l;
    }
  }
  return true;
}

// One record per individual: a record another window or workstation made
// since his defaults were read is his, and is the one kept.
int TBourseDM::creerBourseIndiv(int individu) {
  TZylClientDataSet& ds = *executeCds_;
  SqlConnection* c = executeCds_->BoundSQLConnection();
  const auto creer = [&] {
    // The search and the insert run in the same closure, so under WriteGuard they belong to the
    // same guarded write. An existing record's ID is returned and nothing is inserted.
    if (const auto id = scalaire(ds, S("select first 1 ID from BOURSE_INDIV where INDIVIDU = :INDIVIDU order by ID"),
                                 {{"INDIVIDU", individu}}))
      return id->toInt();
    const int id = GetNouvelId(S("BOURSE_INDIV"));
    executer(ds,
             S("insert into BOURSE_INDIV (ID, INDIVIDU, PART, TAUX, ECHELON, REMISE_PRINCIPE, BOURSE_MERITE, JOURS,"
               " REDOUBLANT, PAYE_EXCEDANT, DEDUCTION, MONTANT, DEDUCTION_TYPE)"
               " values (:ID, :INDIVIDU, 0, 0, 0, 0, 0, 90, 0, 1, 0, 0, 0)"),
             {{"ID", id}, {"INDIVIDU", individu}});
    return id;
  };
  return c ? WriteGuard::run(*c, creer) : creer();
}

void TBourseDM::EnregistrerBourseIndiv() {
  if (!BourseIndiv.Existe) return;
  // With neither a record ID nor an individual there is no row to update and nobody to create one
  // for.
  if (BourseIndiv.Id == 0 && Individu == 0) return;
  // The stored columns of a record's values, in their order.
  const auto colonnesDe = [this](const TBourseIndivValeurs& b) {
    QList<QPair<QString, QVariant>> valeurs;
    const auto mettre = [&](const char* colonne, const QVariant& v) {
      const QString c = QString::fromLatin1(colonne);
      // Columns the table lacks are left out, so the update does not name them. An empty list
      // means the columns were not read, and then none is filtered.
      if (!ColonnesBourseIndiv.isEmpty() && !ColonnesBourseIndiv.contains(c)) return;
      valeurs << qMakePair(c, v);
    };
    mettre("PART", b.Part);
    mettre("TAUX", b.Taux);
    // A step of 0 is stored as null, as are the boarding days and the reduction below. For the
    // reduction this matters to GetConditionBoursier, which tests the column for null.
    mettre("ECHELON", b.Echelon != 0 ? QVariant(b.Echelon) : QVariant());
    mettre("REMISE_PRINCIPE", b.RemisePrincipe);
    mettre("BOURSE_MERITE", b.BourseMerite);
    mettre("JOURS", b.Jours);
    mettre("JOURS_INTERNAT", b.JoursInternat != 0 ? QVariant(b.JoursInternat) : QVariant());
    mettre("REDOUBLANT", b.Redoublant);
    mettre("PAYE_EXCEDANT", b.PayeExcedant);
    mettre("DEDUCTION_TYPE", b.DeductionType);
    mettre("DEDUCTION_MONTANT", b.DeductionMontantVide ? QVariant() : argent(b.DeductionMontant));
    mettre("REDUCTION_BOURSES_DEF", b.ReductionBoursesDef != 0 ? QVariant(b.ReductionBoursesDef) : QVariant());
    mettre("RAPPEL_T1", b.RappelT1);
    mettre("QUOTIENT1", argent(b.Quotient1));
    mettre("QUOTIENT2", argent(b.Quotient2));
    mettre("QUOTIENT3", argent(b.Quotient3));
    mettre("QUOTIENT4", argent(b.Quotient4));
    return valeurs;
  };
  const QList<QPair<QString, QVariant>> valeurs = colonnesDe(BourseIndiv);
  // A record missing when read (its defaults in memory) and saved with a
  // new record's values is not made: nothing of his was typed.
  if (BourseIndiv.Id == 0) {
    // A record with a new record's values, turned into columns by the same function. Both lists
    // pass the same filter, so they have the same length and order and can be compared index by
    // index.
    TBourseIndivValeurs neuf;
    neuf.Existe = true;
    neuf.PayeExcedant = true;
    const QList<QPair<QString, QVariant>> defauts = colonnesDe(neuf);
    bool pareil = true;
    for (qsizetype i = 0; pareil && i < valeurs.size(); ++i)
      pareil = FieldValue::same(valeurs[i].second, defauts[i].second);
    // Leaves Id at 0: a later save with real changes still creates the record.
    if (pareil) return;
  }
  QStringList colonnes;
  // The parameter bears the column's name, giving for example "PART = :PART", so the loop that
  // binds the values can use the same string.
  for (const auto& [c, v] : valeurs) colonnes << c + QStringLiteral(" = :") + c;
  TZylClientDataSet& ds = *executeCds_;
  const auto modifier = [&](int id) {
    ds.Close();
    ds.SetText(S("update BOURSE_INDIV set ") + colonnes.join(S(", ")) + S(" where ID = :ID_"));
    for (const auto& [c, v] : valeurs) poser(ds.Params().ParamByName(c), v);
    ds.Params().ParamByName(S("ID_")).SetAsInteger(id);
    // The number of rows updated, from which the caller sees whether the record still exists.
    return ds.Execute();
  };
  // The defaults a balances read took in memory are made a record now; a
  // record whose making went with a validation rolled back is made again.
  const auto enregistrer = [&] {
    int id = BourseIndiv.Id != 0 ? BourseIndiv.Id : creerBourseIndiv(Individu);
    // Zero rows means the ID held in memory is no longer in the table. A record is found or
    // created for the individual, and the same values are then written to it.
    if (modifier(id) == 0 && Individu != 0) {
      id = creerBourseIndiv(Individu);
      modifier(id);
    }
    return id;
  };
  SqlConnection* c = ds.BoundSQLConnection();
  // Assigned once the write has returned: if it throws, the record in memory keeps its former ID
  // and the save can be repeated.
  BourseIndiv.Id = c ? WriteGuard::run(*c, enregistrer) : enregistrer();
}

bool TBourseDM::AUneBourseNationale() const {
  // The second argument says whether the table has the ECHELON column; it counts as present when
  // the columns have not been read.
  return ReglesBourse::AUneBourseNationale(BourseIndiv, ColonnesBourseIndiv.isEmpty() ||
                                                            ColonnesBourseIndiv.contains(S("ECHELON")));
}

Money TBourseDM::GetTauxRemisePrincipe() const { return ReglesBourse::TauxRemisePrincipe(BourseIndiv); }

TBourseDM::TMontantPrime TBourseDM::GetMontantBourseNationale() {
  return ReglesBourse::MontantNational(param_, BourseIndiv, [this](int echelon) -> std::optional<Money> {
    // An empty result tells the rules that there is no usable scale, which an amount of 0 would
    // not.
    if (!EchelonDisponible()) return std::nullopt;
    return GetMontantEchelon(echelon);
  });
}

TBourseDM::TMontantPrime TBourseDM::GetMontantPrime(int kind) {
  if (kind == BourseNationale) return GetMontantBourseNationale();
  return ReglesBourse::Prime(kind, param_, BourseIndiv);
}

// Recomputes after BourseIndiv has been changed in memory, without reading the individual again.
void TBourseDM::CalculerBoursesIndividu() { calculerLignes(); }

void TBourseDM::calculerLignes() {
  verifierParametres();
  LignesCalculees.clear();
  LignesOuvertes = true;
  // No record: the line list is open but empty, and the totals come out of that empty list.
  if (!BourseIndiv.Existe) {
    CalculerTotaux();
    return;
  }
  assurerDefinitions();
  // Covers a call made before the stored lines were read; after ChargerIndividu they normally are.
  if (!stockeesLues_ && Individu != 0) chargerLignesStockees();
  // Rebuilt from the stored lines marked as processed; this is what IsBourseTraitee answers from.
  codesTraites_.clear();
  for (const TLigne& l : LignesStockees)
    if (l.Traiter) codesTraites_.insert(l.Bourse);

  TBourseIndivValeurs& b = BourseIndiv;
  // These values are derived from the regime and the division. They are reset so that a second
  // calculation does not keep bonuses from the first, notably when no division is found.
  b.IsPrimeInternat = b.IsPrimeQualif = b.IsPrimeEquip = false;
  b.Cycle = 0;
  b.PrimeEntree = 0;
  b.MontantPart = b.MontantTaux = Money();
  if (AUneBourseNationale()) calculerLignesNationales();
  // Runs outside the national scholarship test, so stored lines are handed to the rules for an
  // individual without one too.
  ReglesBourse::ReprendreLignes(LignesCalculees, LignesStockees, DesignationsDef);
  CalculerTotaux();
}

void TBourseDM::calculerLignesNationales() {
  TBourseIndivValeurs& b = BourseIndiv;
  TZylClientDataSet& ds = *executeCds_;
  // Read before the division query is opened: GetTrimestre may query executeCds_ itself and would
  // close the row being used.
  const int t = GetTrimestre();
  // While a form is open, the regime chosen there counts, even if not saved yet; otherwise the
  // stored one does. The division below follows the same rule.
  if (FicheOuverte)
    b.IsPrimeInternat = scalaire(ds, S("select PRIMEINTERNAT from REGIME where ID = :REGIME"), {{"REGIME", RegimeFiche}})
                            .value_or(0)
                            .toInt() == 1;
  else
    b.IsPrimeInternat = scalaire(ds, S("Select PRIMEINTERNAT from REGIME r, INDIVIDU i where  r.id = i.regime and i.id = :ID"),
                                 {{"ID", Individu}})
                            .value_or(0)
                            .toInt() == 1;
  if (FicheOuverte)
    ouvrir(ds, S(" select d.* from DIVISION d where id = :DIVISION"), {{"DIVISION", DivisionFiche}});
  else
    ouvrir(ds, S(" select d.* from DIVISION d join INDIVIDU i on i.DIVISION = d.ID where i.ID = :ID"), {{"ID", Individu}});
  // Without a division row, the bonus flags, entry bonus and cycle keep the zero values
  // calculerLignes gave them.
  if (!ds.IsEmpty())
    ReglesBourse::AppliquerDivision(b,
                                    {entier(ds, S("PRIMEENTREE")), entier(ds, S("PRIMEEQUIP")) == 1,
                                     entier(ds, S("PRIMEQUALIF")) == 1, entier(ds, S("CYCLE"))},
                                    t);
  ds.Close();
  // The automatic reminders' option only matters to a holder whose reminders are asked.
  if (b.RappelerBourse()) assurerOptions();
  ReglesBourse::Calcul calcul;
  calcul.Param = &param_;
  calcul.Individu = Individu;
  calcul.Trimestre = t;
  calcul.RappelAuto = RappelAutoT1;
  // Tells "no scale" from an amount, as in GetMontantBourseNationale.
  calcul.MontantEchelon = [this](int echelon) -> std::optional<Money> {
    if (!EchelonDisponible()) return std::nullopt;
    return GetMontantEchelon(echelon);
  };
  // Hands over the whole scale row, merit and boarding amounts included. An unknown step gives a
  // default row.
  calcul.LigneEchelon = [this](int echelon) {
    assurerEchelons();
    return Echelons.value(echelon);
  };
  LignesCalculees = ReglesBourse::LignesDuTrimestre(b, calcul);
}

TBourseDM::TLigne* TBourseDM::TrouverLigne(int code) { return ReglesBourse::TrouverLigne(LignesCalculees, code); }

const TBourseDM::TLigne* TBourseDM::TrouverLigneStockee(int code) const {
  return ReglesBourse::TrouverLigne(LignesStockees, code);
}

// Adds the individual and the stored line of the same code, if there is one, so the rules can take
// it into account when filling the computed line.
void TBourseDM::ecrireLigneCalculee(TLigne& l, int code, Money montant, const QString& designation, bool paye,
                                    bool forcer) {
  ReglesBourse::EcrireLigneCalculee(l, Individu, code, montant, designation, paye, forcer, TrouverLigneStockee(code));
}

void TBourseDM::MajLigneRemisePrincipe(bool paye, Money montantRemise) {
  // An individual with a step of 1 or more has no such line handled here; his lines and totals are
  // left as they are.
  if (!LignesOuvertes || !BourseIndiv.Existe || BourseIndiv.Echelon >= 1) return;
  TLigne* l = TrouverLigne(RemisePrincipe);
  if (l) {
    if (GetTauxRemisePrincipe().isZero()) {
      LignesCalculees.removeIf([](const TLigne& x) { return x.Bourse == RemisePrincipe; });
      // The removal may have freed or moved the element pointed to, so the pointer is cleared and
      // the write below is skipped.
      l = nullptr;
    }
  } else if (!GetTauxRemisePrincipe().isZero() || TrouverLigneStockee(RemisePrincipe)) {
    // Without a rate nor a stored line there is no remise to write.
    LignesCalculees << TLigne();
    // The address is taken after the append, since adding an element can move the list's storage.
    l = &LignesCalculees.last();
  }
  if (l) {
    assurerDefinitions();
    ecrireLigneCalculee(*l, RemisePrincipe, montantRemise, DesignationsDef.value(RemisePrincipe), paye, false);
    // Sorting comes after the write because it moves elements: l must not be used past this point.
    ReglesBourse::Trier(LignesCalculees);
  }
  CalculerTotaux();
}

void TBourseDM::MajLignesQuotient(TQuotientBourses& q) {
  if (!LignesOuvertes) return;
  static const char* noms[] = {"Quotient_Bourses1", "Quotient_Bourses2", "Quotient_Bourses3", "quotient_bourses4"};
  const Money quotients[] = {BourseIndiv.Quotient1, BourseIndiv.Quotient2, BourseIndiv.Quotient3, BourseIndiv.Quotient4};
  for (int i = 1; i <= 4; ++i) {
    // Quotients 1 to 4 have the codes 8 to 11. EnregistrerBourses depends on this numbering when
    // it makes 9, 10 and 11 follow the payment of 8.
    const int code = 7 + i;
    TLigne* l = TrouverLigne(code);
    // A percentage of 0 has no line (a processed one stays).
    if (quotients[i - 1].isZero()) {
      // Whether or not a processed line remains, the loop moves on without rewriting it, so its
      // amount is kept.
      LignesCalculees.removeIf([code](const TLigne& x) { return x.Bourse == code && !x.Traiter; });
      continue;
    }
    if (!l) {
      LignesCalculees << TLigne();
      l = &LignesCalculees.last();
    }
    ecrireLigneCalculee(*l, code, q.GetDeduction(i), QString::fromLatin1(noms[i - 1]), q.Paye, ForcerDeductionQuotient);
  }
  ReglesBourse::Trier(LignesCalculees);
  CalculerTotaux();
}

void TBourseDM::MajLigneReduction(TReductionBourses& r) {
  if (!LignesOuvertes) return;
  const int code = r.IdReduction;
  TLigne* l = code != 0 ? TrouverLigne(code) : nullptr;
  if (code == 0) {
    // The reduction given up: its unprocessed line goes.
    LignesCalculees.removeIf([this](const TLigne& x) {
      // Recognises a reduction line by its code being in the Reductions list, so the definitions
      // must have been read; ChargerIndividu sees to that when reductions are in use. Lines of
      // other scholarships and processed lines stay.
      return !x.AutreBourse && TrouverReduction(x.Bourse).has_value() && !x.Traiter;
    });
  } else {
    if (!l) {
      LignesCalculees << TLigne();
      l = &LignesCalculees.last();
    }
    // The designation carries the percentage, in the form "name : 25%", so the line shows the rate
    // it was computed with.
    ecrireLigneCalculee(*l, code, r.GetMontantReduction(),
                        r.Designation + S(" : ") + MontantToStr(r.Pourcentage) + S("%"), r.Paye, ForcerDeductionQuotient);
  }
  ReglesBourse::Trier(LignesCalculees);
  CalculerTotaux();
}

void TBourseDM::CalculerTotaux() {
  BoursesPayees = BoursesNonPayees = BoursesDeductionForcee = TotalTraite = TotalActif = BoursesRemisePrincipe = Money();
  // With no lines open the totals stay at zero, which also clears those of an earlier calculation.
  if (!LignesOuvertes) return;
  const ReglesBourse::Totaux t = ReglesBourse::CalculerTotaux(LignesCalculees, BourseIndiv.ReductionBoursesDef);
  BoursesPayees = t.Payees;
  BoursesNonPayees = t.NonPayees;
  BoursesDeductionForcee = t.DeductionForcee;
  TotalTraite = t.Traite;
  TotalActif = t.Actif;
  BoursesRemisePrincipe = t.BaseRemise;
}

void TBourseDM::AppliquerExoneration(Money solde) {
  if (!LignesOuvertes) return;
  // Changes the computed lines in place, hence the new totals right after. An exemption identifier
  // that is not set arrives as 0.
  ReglesBourse::AppliquerExoneration(LignesCalculees, solde, ExonerationId, ExonerationFullId);
  CalculerTotaux();
}

// ---------------------------------------------------------------- aids

void TBourseDM::ChargerAides(int individu) {
  TZylClientDataSet& aides = *aidesIndivCds_;
  // Empties the table here as well as in viderIndividu, because this method can be called by
  // itself for another individual.
  aides.CancelUpdates();
  aides.First();
  while (!aides.IsEmpty()) aides.Delete();
  aides.MergeChangeLog();
  // The two totals built up by the loop below. The percentage and meal-ticket totals belong to
  // their own calculations, which run later.
  TotalAidesMontant = AidesPlafonnees = Money();
  if (individu == 0) return;
  // Taken and cleared, so the count serves once: a later reload queries the aids again.
  const AidesComptees comptees = std::exchange(aidesComptees_, AidesComptees{});
  if (comptees.nombre == 0 && comptees.individu == individu && comptees.trimestre == GetTrimestre() &&
      comptees.annee == GetAnnee())
    return;  // none this quarter, as his scholarship's read just found
  TZylClientDataSet& ds = *executeCds_;
  // Whether any aid is capped: read once for the module.
  if (aidesPlafonnees_ < 0)
    aidesPlafonnees_ = ds.GetSQLInteger(S("select count(*) as n from AIDES where montant_max > 0")) > 0 ? 1 : 0;
  // When no aid has a cap, the query replaces montant_max with a constant 0, as it does for the
  // columns of options that are off. The reading code finds the same column names in each case.
  const bool plafonnees = aidesPlafonnees_ == 1;
  QString sql = S(" select ai.MONTANT,  ai.PORTE_MONNAIE, ") +
                (UseAidesPourcent ? S("a.POURCENT,") : S("0 as POURCENT,")) +
                S("ai.DATE_ATTRIBUTION, ai.ID, ai.trimestre, ai.annee ") +
                (UseAideTicketRepas ? S(",a.TICKET_REPAS, a.MONTANT_TICKET_REPAS, 0 as NREPAS ")
                                    : S(",0 as TICKET_REPAS, 0.00 as MONTANT_TICKET_REPAS, 0 as NREPAS ")) +
                (plafonnees ? S(", a.montant_max montant_max ") : S(" , 0 as montant_max")) +
                S(" from AIDE_INDIV ai  join AIDES a on ai.AIDE=a.id  where  ai.trimestre = :TRIMESTRE and ai.annee = :ANNEE"
                  " and ai.individu = :INDIVIDU") +
                (TQuotientfamilialParams::Existe() && TQuotientfamilialParams::Instance().ModeAide
                     ? S(" and a.PRESTATION_QUOTIENT_F is null ")
                     : QString()) +
                S(" order by ai.DATE_ATTRIBUTION, ai.id ");
  ouvrir(ds, sql, {{"TRIMESTRE", GetTrimestre()}, {"ANNEE", GetAnnee()}, {"INDIVIDU", individu}});
  for (ds.First(); !ds.Eof(); ds.Next()) {
    const Money max = montant(ds, S("MONTANT_MAX"));
    const Money pourcent = montant(ds, S("POURCENT"));
    const int ticket = entier(ds, S("TICKET_REPAS"));
    const int pm = entier(ds, S("PORTE_MONNAIE"));
    // The rules decide the amount kept, the part cut off by a cap and whether the aid counts as a
    // fixed amount.
    const ReglesBourse::Aide aide = ReglesBourse::RetenirAide(montant(ds, S("MONTANT")), max, pourcent, ticket, pm);
    const Money m = aide.Montant;
    AidesPlafonnees += aide.Plafonnee;
    // Aids not counted here are left for the percentage and meal-ticket calculations to add up.
    if (aide.AuMontant) TotalAidesMontant += m;
    aides.Append();
    aides.FieldByName(S("ID")).SetAsInteger(entier(ds, S("ID")));
    aides.FieldByName(S("MONTANT")).SetAsMoney(m);
    aides.FieldByName(S("PORTE_MONNAIE")).SetAsInteger(pm);
    aides.FieldByName(S("POURCENT")).SetAsMoney(pourcent);
    // Copied as a raw value, so a missing date stays null instead of becoming a real one.
    aides.FieldByName(S("DATE_ATTRIBUTION")).SetValue(ds.FieldByName(S("DATE_ATTRIBUTION")).Value());
    aides.FieldByName(S("TRIMESTRE")).SetAsInteger(entier(ds, S("TRIMESTRE")));
    aides.FieldByName(S("ANNEE")).SetAsInteger(entier(ds, S("ANNEE")));
    aides.FieldByName(S("TICKET_REPAS")).SetAsInteger(ticket);
    aides.FieldByName(S("MONTANT_TICKET_REPAS")).SetAsMoney(montant(ds, S("MONTANT_TICKET_REPAS")));
    aides.FieldByName(S("NREPAS")).SetAsInteger(0);
    aides.FieldByName(S("MONTANT_MAX")).SetAsMoney(max);
    aides.Post();
  }
  ds.Close();
  // The rows just loaded become the starting state, with a ChangeCount of 0. Whatever is counted
  // afterwards comes from the calculations, which is what enregistrerAides looks for.
  aides.MergeChangeLog();
}

void TBourseDM::CalculerAidesPourcent(Money base) {
  TotalAidesPourcent = Money();
  // The total was zeroed first, so with the option off no former amount remains in it.
  if (!UseAidesPourcent) return;
  TZylClientDataSet& aides = *aidesIndivCds_;
  for (aides.First(); !aides.Eof(); aides.Next()) {
    const Money pourcent = aides.FieldByName(S("POURCENT")).AsMoney();
    if (pourcent.isZero()) continue;
    // Each percentage aid is given what has been granted before it. With 20.00 of fixed aids and a
    // first percentage aid of 15.00, the second is computed knowing that 35.00 is already granted.
    // TotalAidesMontant must therefore be complete, which ChargerAides ensures.
    const Money m = ReglesBourse::MontantAidePourcent(base, TotalAidesMontant + TotalAidesPourcent, pourcent);
    aides.Edit();
    aides.FieldByName(S("MONTANT")).SetAsMoney(m);
    aides.Post();
    TotalAidesPourcent += m;
  }
}

void TBourseDM::CalculerAidesTicketRepas() {
  AidesTicketRepas = Money();
  NbRepasTicket = 0;
  if (!UseAideTicketRepas) return;
  TZylClientDataSet& aides = *aidesIndivCds_;
  for (aides.First(); !aides.Eof(); aides.Next()) {
    const Money parRepas = aides.FieldByName(S("MONTANT_TICKET_REPAS")).AsMoney();
    // No amount per meal means this is not a meal-ticket aid.
    if (parRepas.isZero()) continue;
    // An amount already present is kept and not priced again. This also makes a second call
    // harmless: rows filled by the first call are just added up again.
    if (aides.FieldByName(S("MONTANT")).AsMoney().isZero()) {
      const int t = aides.FieldByName(S("TRIMESTRE")).AsInteger();
      const int a = aides.FieldByName(S("ANNEE")).AsInteger();
      // The meal count comes through executeCds_, a different dataset from the one being walked,
      // so the walk is not disturbed.
      const int n = scalaire(*executeCds_,
                             S("select REPAS_CONSOMMES from PORTE_MONNAIE where TRIMESTRE= :TRIMESTRE and ANNEE= :ANNEE"
                               " and service=1 and sous_service=2 and individu= :INDIVIDU"),
                             {{"TRIMESTRE", t != 0 ? t : GetTrimestre()}, {"ANNEE", a != 0 ? a : GetAnnee()},
                              {"INDIVIDU", Individu}})
                        .value_or(0)
                        .toInt();
      // With no meals taken the row is not edited, so it does not show up as a change to save.
      if (n != 0) {
        aides.Edit();
        // 1.50 a meal and 40 meals taken give 60.00.
        aides.FieldByName(S("MONTANT")).SetAsMoney(parRepas * n);
        aides.FieldByName(S("NREPAS")).SetAsInteger(n);
        aides.Post();
      }
    }
    AidesTicketRepas += aides.FieldByName(S("MONTANT")).AsMoney();
    // NREPAS starts at 0, so an aid whose amount was already stored adds its amount to the total
    // but no meals to the count.
    NbRepasTicket += aides.FieldByName(S("NREPAS")).AsInteger();
  }
}

namespace {
void enregistrerAides(TZylClientDataSet& aides, TZylClientDataSet& ds, const char* colonne, bool pourcent) {
  // Nothing was recalculated since the load, so nothing is written.
  if (aides.ChangeCount() == 0) return;
  // The rows are collected before any write, so the guarded part does not depend on the position
  // in the aids table. When one row has changed, all the rows retained are written, not just that
  // one.
  QList<QPair<int, Money>> lignes;
  for (aides.First(); !aides.Eof(); aides.Next()) {
    // The column's type decides the test: a percentage is an amount above zero, while the
    // meal-ticket marker is an integer.
    const bool retenue = pourcent ? aides.FieldByName(QString::fromLatin1(colonne)).AsMoney() > Money()
                                  : aides.FieldByName(QString::fromLatin1(colonne)).AsInteger() > 0;
    if (retenue) lignes << qMakePair(aides.FieldByName(S("ID")).AsInteger(), aides.FieldByName(S("MONTANT")).AsMoney());
  }
  const auto ecrire = [&] {
    for (const auto& [id, m] : lignes)
      executer(ds, S("update AIDE_INDIV set montant= :MONTANT where id= :ID"), {{"MONTANT", argent(m)}, {"ID", id}});
  };
  if (SqlConnection* c = ds.BoundSQLConnection()) WriteGuard::run(*c, ecrire);
  else ecrire();
}
}  // namespace

void TBourseDM::EnregistrerAidesPourcent() {
  if (UseAidesPourcent) enregistrerAides(*aidesIndivCds_, *executeCds_, "POURCENT", true);
}

void TBourseDM::EnregistrerAidesTicketRepas() {
  if (UseAideTicketRepas) enregistrerAides(*aidesIndivCds_, *executeCds_, "TICKET_REPAS", false);
}

// A quarter or year of 0 stands for the current one. No wallet row or an unknown aid gives 0,
// because either factor of the product is then 0.
Money TBourseDM::GetAideTicketRepasTrimestre(int individu, int aide, int annee, int trimestre) {
  TZylClientDataSet& ds = *executeCds_;
  const int n = scalaire(ds,
                         S("select REPAS_CONSOMMES from PORTE_MONNAIE where TRIMESTRE= :TRIMESTRE and ANNEE= :ANNEE"
                           " and service=1 and sous_service=2 and individu= :INDIVIDU"),
                         {{"TRIMESTRE", trimestre != 0 ? trimestre : GetTrimestre()},
                          {"ANNEE", annee != 0 ? annee : GetAnnee()}, {"INDIVIDU", individu}})
                    .value_or(0)
                    .toInt();
  const Money parRepas = scalaireMontant(ds, S("select MONTANT_TICKET_REPAS from AIDES where id= :ID"), {{"ID", aide}});
  return parRepas * n;
}

Money TBourseDM::GetAideTicketRepasPeriode(int individu, const QDate& du, const QDate& au) {
  TZylClientDataSet& ds = *executeCds_;
  const Money parRepas =
      scalaireMontant(ds,
               S(" select a.MONTANT_TICKET_REPAS from AIDE_INDIV ai  join  AIDES a on ai.AIDE = a.ID  where "
                 " ai.TRIMESTRE= :TRIMESTRE and ai.ANNEE= :ANNEE and ai.INDIVIDU= :INDIVIDU and a.TICKET_REPAS = 1"
                 " and a.MONTANT_TICKET_REPAS > 0"),
               {{"TRIMESTRE", GetTrimestre()}, {"ANNEE", GetAnnee()}, {"INDIVIDU", individu}});
  // Without a meal-ticket aid this quarter the passages need not be counted. The aid is looked up
  // in the current quarter, whatever dates are asked for.
  if (parRepas.isZero()) return Money();
  // The end is exclusive and moved one day on, so passages at any hour of the last day count: from
  // 1 to 31 March becomes jour >= 1 March and jour < 1 April.
  const int n = scalaire(ds,
                         S("select count(*) from PASSAGE where jour >= :DU and jour < :AU"
                           " and montant > 0 and individu = :INDIVIDU and service=1"),
                         {{"DU", QVariant::fromValue(DateTime::fromQDate(du))},
                          {"AU", QVariant::fromValue(DateTime::fromQDate(au.addDays(1)))},
                          {"INDIVIDU", individu}})
                    .value_or(0)
                    .toInt();
  return parRepas * n;
}

// ---------------------------------------------------------------- saving the lines

QString TBourseDM::TexteReconcileError(const QString& erreurServeur) {
  return S("Impossible d'effectuer l'opération demandée. Fermer la fenêtre et réessayer. \rErreur : ") + erreurServeur;
}

void TBourseDM::EnregistrerBourses() {
  if (!LignesOuvertes) return;
  // A line without a base amount stores null, not 0.
  const auto base = [](const TLigne& l) { return l.Base ? argent(*l.Base) : QVariant(); };
  // What the frame left in the stored lines is its copy: the rows stored now count.
  chargerLignesStockees();
  TZylClientDataSet& ds = *executeCds_;
  // Matches the computed lines with the rows as stored now, and returns the codes found to be
  // processed meanwhile. Those join codesTraites_, and the totals are redone because the lines may
  // have changed.
  const QList<int> traites = ReglesBourse::RattacherLignesEnregistrees(LignesCalculees, LignesStockees);
  for (int code : traites) codesTraites_.insert(code);
  if (!traites.isEmpty()) CalculerTotaux();
  const auto ecrire = [&] {
    // Deletions come before updates and inserts. They are part of the same closure, so they go
    // through the same guarded write.
    for (int id : ReglesBourse::LignesASupprimer(LignesCalculees, LignesStockees))
      executer(ds, S("delete from BOURSES where ID = :ID"), {{"ID", id}});
    for (TLigne& l : LignesCalculees) {
      const ReglesBourse::Ecriture e = ReglesBourse::EcritureLigne(l, LignesStockees);
      if (e == ReglesBourse::Ecriture::Aucune) continue;
      if (e == ReglesBourse::Ecriture::Modification) {
        // The line's code, its processing mark and its processing date are not updated, so they
        // stay as stored.
        executer(ds,
                 S("update BOURSES set PAYE = :PAYE, MONTANT = :MONTANT, MONTANT_BASE = :BASE, ACTIF = :ACTIF"
                   " where ID = :ID"),
                 {{"PAYE", l.ParamPaye}, {"MONTANT", argent(l.ParamMontant)}, {"BASE", base(l)}, {"ACTIF", l.Actif},
                  {"ID", l.Id}});
      } else {
        // A number is drawn for a line that has none. The catch below sets it back to 0 if the
        // write fails, so the next attempt draws another.
        if (l.Id == 0) l.Id = GetNouvelId(S("BOURSES"));
        executer(ds,
                 S("insert into BOURSES (ID, INDIVIDU, BOURSE, AUTRE_BOURSE, ACTIF, PAYE, MONTANT, MONTANT_BASE, TRAITER,"
                   " DATE_TRAITEMENT) values (:ID, :INDIVIDU, :BOURSE, :AUTRE, :ACTIF, :PAYE, :MONTANT, :BASE, :TRAITER,"
                   " :DATE_TRAITEMENT)"),
                 {{"ID", l.Id}, {"INDIVIDU", l.Individu}, {"BOURSE", l.Bourse}, {"AUTRE", l.AutreBourse},
                  {"ACTIF", l.Actif}, {"PAYE", l.ParamPaye}, {"MONTANT", argent(l.ParamMontant)}, {"BASE", base(l)},
                  {"TRAITER", l.Traiter}, {"DATE_TRAITEMENT", l.DateTraitement}});
      }
    }
    // Lines 9-11 follow line 8's payment, with the save: all of it or nothing.
    if (UseQuotientBourse)
      executer(ds,
               S("update BOURSES set PAYE = (select first 1 b8.PAYE from BOURSES b8 where b8.INDIVIDU = :I8"
                 " and b8.BOURSE = 8) where INDIVIDU = :INDIVIDU and BOURSE in (9, 10, 11)"
                 " and exists (select 1 from BOURSES b8 where b8.INDIVIDU = :E8 and b8.BOURSE = 8)"),
               {{"I8", Individu}, {"INDIVIDU", Individu}, {"E8", Individu}});
  };
  try {
    if (SqlConnection* c = ds.BoundSQLConnection()) WriteGuard::run(*c, ecrire);
    else ecrire();
  } catch (const std::exception&) {
    // Ids drawn for rows that were not kept go back to 0: a new try inserts them again.
    for (TLigne& l : LignesCalculees)
      if (!std::any_of(LignesStockees.begin(), LignesStockees.end(), [&](const TLigne& s) { return s.Id == l.Id; }))
        l.Id = 0;
    // The cause is replaced by one general message, and the lines in memory stay as they were for
    // a new attempt.
    throw Error(S("Impossible de mettre à jour la table BOURSES"));
  }
  // Brings LignesStockees in line with what has just been written, so the next calculation or save
  // compares with the true rows.
  chargerLignesStockees();
}

// ---------------------------------------------------------------- sums and texts

Money TBourseDM::GetMontantBourse(int code, bool decoderRappels) const {
  // RappelAutoT1 has no meaning until the options are read, so they are loaded first; without
  // reminders to decode, that read is spared.
  if (decoderRappels) const_cast<TBourseDM*>(this)->assurerOptions();
  return ReglesBourse::MontantBourse(LignesCalculees, code, decoderRappels && RappelAutoT1);
}

namespace {
Money autresBourses(const TBourseDM& m, bool avecRappels, bool paye) {
  // The individual's reduction is passed as 0 when reductions are not in use, even if his record
  // still names one.
  const int reduction = m.UseReduction() ? m.BourseIndiv.ReductionBoursesDef : 0;
  return ReglesBourse::MontantAutresBourses(m.LignesCalculees, avecRappels && m.RappelAutoT1, reduction, paye);
}
}  // namespace

Money TBourseDM::GetMontantAutresBoursesAPayer(bool avecRappels) const {
  // Loaded here because autresBourses reads RappelAutoT1 from a const reference and cannot trigger
  // the read.
  if (avecRappels) const_cast<TBourseDM*>(this)->assurerOptions();
  return autresBourses(*this, avecRappels, false);
}

Money TBourseDM::GetMontantAutresBoursesPayees(bool avecRappels) const {
  if (avecRappels) const_cast<TBourseDM*>(this)->assurerOptions();
  return autresBourses(*this, avecRappels, true);
}

// Answers from the processed lines seen at the last calculation, plus those found when saving; it
// does not query the table.
bool TBourseDM::IsBourseTraitee(int code) const { return codesTraites_.contains(code); }

bool TBourseDM::IsInterne(int individu) {
  assurerPrimeInternat();
  // With no regime carrying the boarding bonus the answer is known without a query.
  if (!PrimeInternatExiste) return false;
  // True through his own regime or any of the three regimes in RECONSTATATION. The joins can count
  // him more than once, which does not matter as the test is "more than 0".
  return scalaire(*executeCds_,
                  S(" select count(*) from INDIVIDU i  left join REGIME r1 on i.regime = r1.id "
                    " left join RECONSTATATION RC on RC.INDIVIDU = i.id "
                    " left join REGIME r on (r.id = RC.regime1 or r.id = RC.regime2 or r.id = RC.regime3) "
                    " where (r.PRIMEINTERNAT = 1 or r1.PRIMEINTERNAT = 1)  and i.id= :ID"),
                  {{"ID", individu}})
             .value_or(0)
             .toInt() > 0;
}

bool TBourseDM::JoursInternatSaisis(int individu) {
  try {
    // An absent column means the option does not exist here, and asking for it would raise an
    // error. Any failure in this method also ends in false.
    if (!ColonneExiste(BoundAttachment(*executeCds_), S("MODULE_OPTIONS"), S("PRIMEINTERNATRECONSTATATION")))
      return false;
    const bool option =
        scalaire(*executeCds_, S("select PRIMEINTERNATRECONSTATATION from MODULE_OPTIONS"), {}).value_or(0).toInt() == 1;
    assurerPrimeInternat();
    return option && PrimeInternatExiste && IsInterne(individu);
  } catch (const std::exception&) {
    return false;
  }
}

QString TBourseDM::GetConditionEchelon(const QString& alias) const {
  // A condition that is always true, so the caller can join it with "and" whether or not there is
  // a scale.
  if (!EchelonDisponible()) return S(" 1 = 1 ");
  // An alias "bi" gives "bi.ECHELON>0 "; without one the column is named alone, so it must be
  // unambiguous in the caller's query.
  return alias.isEmpty() ? S(" ECHELON>0") : alias + S(".ECHELON>0 ");
}

// Read at each call: the settings may have changed since the module loaded
// them. The callers join BOURSE_INDIV alone: the reduction term reaches
// BOURSES_DEF through a subquery of its own.
QString TBourseDM::GetConditionBoursier() {
  TZylClientDataSet& ds = *executeCds_;
  // Must precede the settings query, as it may use the same dataset. EchelonLisible, tested below,
  // is its result.
  assurerEchelons();
  ouvrir(ds, S("select * from PARAM_BOURSES"), {});
  const auto drapeau = [&](const char* c) {
    const Field* f = ds.FindField(QString::fromLatin1(c));
    return !ds.IsEmpty() && f && !f->IsNull() && f->AsInteger() == 1;
  };
  const bool quotient = drapeau("USE_QUOTIENT_BOURSE");
  const bool reduction = drapeau("USE_REDUCTION") && !quotient;
  const bool echelon = drapeau("ECHELON") && EchelonLisible;
  ds.Close();
  // The second argument is false because the reduction term is added here, in a form that needs no
  // join to BOURSES_DEF.
  QString c = SQLConditionBoursier(quotient, false, echelon);
  if (reduction) {
    // Removes the closing parenthesis of the condition so the "or" goes inside it; the added text
    // ends with one parenthesis more to close it again. This requires the text from
    // SQLConditionBoursier to end exactly with ")".
    c.chop(1);
    c += S(" or (BOURSE_INDIV.REDUCTION_BOURSES_DEF is not null and exists (select 1 from BOURSES_DEF BD"
           " where BD.ID = BOURSE_INDIV.REDUCTION_BOURSES_DEF and BD.REDUCTION > 0)))");
  }
  return c;
}

QString TBourseDM::GetWhereBoursier(bool jointure) {
  // Uses the settings held in memory, unlike GetConditionBoursier, so they must have been read
  // beforehand. The reduction term is requested when the caller's query has the join for it.
  return SQLWhereBoursier(UseQuotientBourse, jointure && UseReduction(), UseEchelon());
}

void TBourseDM::ChargerCycleIndividu(int individu) {
  TZylClientDataSet& ds = *executeCds_;
  ouvrir(ds, S("select d.cycle, i.division from division d join individu i on i.DIVISION = d.ID where i.id = :ID"),
         {{"ID", individu}});
  // -1 means no cycle, and stays when the individual has no division.
  Cycle = -1;
  if (!ds.IsEmpty() && entier(ds, S("DIVISION")) > 0) Cycle = entier(ds, S("CYCLE"));
  ds.Close();
}

void TBourseDM::ChargerCycleDivision(int division) {
  Cycle = -1;
  if (division == 0) return;
  // A division that is not found, or whose cycle is null, also gives -1.
  Cycle = scalaire(*executeCds_, S("select d.cycle from division d where d.id = :ID"), {{"ID", division}})
              .value_or(-1)
              .toInt();
}

// ---------------------------------------------------------------- aid checks

int TBourseDM::ControleAidesTrimestre(TZylClientDataSet& ds, int annee, int trimestre) {
  verifierTrimestreClos(ds, annee, trimestre);
  // With no aid defined there is nothing to compare, so the larger query is skipped.
  if (ds.GetSQLInteger(S("select count(*) from AIDES")) == 0) return 0;
  // Counts individuals whose wallet total differs from the sum of their aids for the quarter:
  // 30.00 in the wallet against aids of 20.00 and 15.00 is counted. When the quarter has no aid
  // the sum is null, the comparison is not true and the individual is left out.
  return scalaire(ds,
                  S("select count(distinct i.id) as n from INDIVIDU i  join porte_monnaie pm on pm.individu = i.id "
                    " join AIDE_INDIV ai on ai.INDIVIDU = i.id   where  pm.service=1 and pm.annee = :ANNEE"
                    " and pm.trimestre= :TRIMESTRE and pm.aides >= 0   and pm.aides <> (select sum(montant) from AIDE_INDIV ai "
                    " where ai.individu = pm.individu   and ai.trimestre=pm.trimestre and ai.annee=pm.annee)"),
                  {{"ANNEE", annee}, {"TRIMESTRE", trimestre}})
      .value_or(0)
      .toInt();
}

void TBourseDM::ListeAidesAMettreAJour(TZylClientDataSet& ds, int annee, int trimestre) {
  verifierTrimestreClos(ds, annee, trimestre);
  // The dataset is left open on the list for the caller to read. The quarter comes before the year
  // in the procedure's arguments, the reverse of this method's own order.
  ouvrir(ds,
         S("select distinct i.id, i.badge, i.nom, i.prenom from AIDES_INDIV_MAJ(:TRIMESTRE, :ANNEE) ai"
           " join INDIVIDU i on ai.INDIV = i.id "),
         {{"TRIMESTRE", trimestre}, {"ANNEE", annee}});
}

int TBourseDM::ControleAidesDoubles(TZylClientDataSet& ds, int annee, int trimestre) {
  verifierTrimestreClos(ds, annee, trimestre);
  // Finds individuals with aids on two different sub-services of service 1 in the same quarter.
  // The self-join meets such a pair in both directions, hence the distinct count.
  return scalaire(ds,
                  S(" select count(distinct pm1.INDIVIDU) as N   from porte_monnaie pm1  join porte_monnaie pm2 on"
                    " pm2.individu = pm1.INDIVIDU and pm2.SERVICE = 1 and pm2.SOUS_SERVICE <> pm1.SOUS_SERVICE and"
                    " pm2.annee = pm1.ANNEE and pm2.trimestre= pm1.TRIMESTRE and pm2.AIDES > 0  WHERE pm1.SERVICE = 1 "
                    " and pm1.annee = :ANNEE and pm1.trimestre= :TRIMESTRE and pm1.AIDES > 0 "),
                  {{"ANNEE", annee}, {"TRIMESTRE", trimestre}})
      .value_or(0)
      .toInt();
}

// ---------------------------------------------------------------- factory

std::unique_ptr<Tventilation> TBourseDM::CreerVentilation() { return std::make_unique<Tventilation>(); }

// Like the other factory methods here, returns a new object at each call and hands its ownership
// to the caller; the module keeps no reference to it.
std::unique_ptr<TRemisePrincipe> TBourseDM::CreerRemisePrincipe() { return std::make_unique<TRemisePrincipe>(); }

std::unique_ptr<TQuotientBourses> TBourseDM::CreerQuotientBourses() { return std::make_unique<TQuotientBourses>(); }

std::unique_ptr<TReductionBourses> TBourseDM::CreerReductionBourses() {
  return std::make_unique<TReductionBourses>();
}
