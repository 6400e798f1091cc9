/*
 * Reads the family-quotient switches from the database into one shared object and builds the
 * tranche labels, regime conditions and passage counts that go with them. Instance and Recreer
 * both go through creerCharge, which fills a fresh object with Charger and then
 * ChargerDernieresTranches, and publier, which makes it the object in use. Two file-level
 * variables hold the state: the object in use, and its ownership when no QObject parent has it.
 * UseAideParPassage and IsRegimeInterneOGIL go through Instance, so a first call to either may
 * query the database.
 */
#include "aids/quotient_familial_params.h"
#include "aids/quotient/connexion_quotient.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/params_table.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/program_state.h"
#include "platform/base/sql_quote.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/base/date_time.h"
#include "platform/db/colonne_existe.h"
#include <QtCore/QDate>
#include <QtCore/QThread>
#include <memory>

namespace {
// The object in use; owned by g_sansProprietaire when it has no owner,
// else by its owner (its destructor then clears the reference).
TQuotientfamilialParams* g_instance = nullptr;
std::unique_ptr<TQuotientfamilialParams> g_sansProprietaire;

// The same two spellings feed the comparison in memory and the SQL condition, so both tests stay
// in step when one is edited here.
const QString Interne = QStringLiteral("INTERNE");
const QString InterneExterne = QStringLiteral("INT-EXTERN");

// The column holds 1 (a missing column or a Null is not 1).
bool vautUn(const DataSet& ds, const QString& champ) {
  const Field* f = ds.FindField(champ);
  return f && !f->IsNull() && f->AsInteger() == 1;
}

// A dataset on the program's connection for the loads that get none.
std::unique_ptr<TZylClientDataSet> datasetTemporaire() {
  auto ds = std::make_unique<TZylClientDataSet>();
  BindToGlobalConnection(*ds);
  // Charger swallows query errors, so without this check a missing connection would look like a
  // database with its switches off.
  if (!ds->HasInternalProvider())
    throw Error(QStringLiteral("Paramètres du quotient familial : aucune connexion à la base de données"));
  return ds;
}

// Loads a new object; nothing is published when loading raises.
std::unique_ptr<TQuotientfamilialParams> creerCharge(IZylDataset* dataSet) {
  auto p = std::make_unique<TQuotientfamilialParams>(nullptr);
  std::unique_ptr<TZylClientDataSet> temporaire;
  // One temporary dataset serves both loads; given nullptr, they would each build their own. It is
  // declared outside the block because it must outlive both calls.
  if (!dataSet) {
    temporaire = datasetTemporaire();
    dataSet = temporaire.get();
  }
  p->Charger(dataSet);
  p->ChargerDernieresTranches(dataSet);
  return p;
}

// Ownership goes to one place: the QObject parent when there is one, else g_sansProprietaire. No
// object may be in use at this point: Instance tests for it and Recreer frees it first.
void publier(std::unique_ptr<TQuotientfamilialParams> p, QObject* owner) {
  g_instance = p.get();
  if (owner)
    p.release()->setParent(owner);
  else
    g_sansProprietaire = std::move(p);
}
}  // namespace

TQuotientfamilialParams::TQuotientfamilialParams(QObject* owner) : QObject(owner) {}

TQuotientfamilialParams::~TQuotientfamilialParams() {
  // The test matters because an object that was never published, such as one whose loading raised,
  // is destroyed here too and must not clear the reference to the one in use.
  if (g_instance == this) g_instance = nullptr;
}

// The start-up creates the wallet module (which asks for the object) before
// the scholarship module (which would have read the highest tranche ids):
// the object made here reads them as well, else they would stay 0 all run.
TQuotientfamilialParams& TQuotientfamilialParams::Instance() {
  if (!g_instance) publier(creerCharge(nullptr), nullptr);
  return *g_instance;
}

// When an object exists both arguments are ignored: it keeps its present owner and its settings.
void TQuotientfamilialParams::Initialiser(QObject* owner, IZylDataset* dataSet) {
  if (!g_instance) Recreer(owner, dataSet);
}

void TQuotientfamilialParams::Recreer(QObject* owner, IZylDataset* dataSet) {
  // Freed before the new load, so references taken earlier from Instance are no longer valid. If
  // loading then raises, no object is left and the next Instance call tries again.
  Liberer();
  publier(creerCharge(dataSet), owner);
}

bool TQuotientfamilialParams::Existe() { return g_instance != nullptr; }

namespace {
// A run starts without settings: each test case loads its own database's.
[[maybe_unused]] const bool parametresResetRegistered = RegisterProgramStateReset(&TQuotientfamilialParams::Liberer);
}  // namespace

void TQuotientfamilialParams::Liberer() {
  if (g_sansProprietaire) {
    g_sansProprietaire.reset();
  } else if (g_instance) {
    // An owned object may be deleted directly: the QObject destructor removes it from its parent's
    // children, so the parent will not delete it again.
    delete g_instance;
  }
  g_instance = nullptr;
}

// The queries sit in separate try blocks so that one failing does not stop the following ones. A
// setting whose query raises keeps the value it had, which is the class default on the fresh
// object creerCharge passes.
void TQuotientfamilialParams::Charger(IZylDataset* dataSet) {
  std::unique_ptr<TZylClientDataSet> temporaire;
  if (!dataSet) {
    temporaire = datasetTemporaire();
    dataSet = temporaire.get();
  }
  IZylDataset& ds = *dataSet;
  // An older schema lacks some columns; without a connection none is read.
  Attachment* base = GetGlobalConnection();
  // Columns are looked up on the global connection even when the caller supplies the dataset, so
  // both must reach the same database.
  auto colonne = [base](const QString& table, const QString& nom) { return base && ColonneExiste(*base, table, nom); };

  // The aid designation: its presence is the aid mode.
  try {
    if (colonne(QStringLiteral("PARAM_APPLI"), QStringLiteral("QF_AIDE_DESIGNATION"))) {
      const QVariant v = ds.GetSQLValue(QStringLiteral("select QF_AIDE_DESIGNATION from PARAM_APPLI"));
      AideDesignation = v.isNull() ? QString() : v.toString();
    }
  } catch (const std::exception&) {
  }
  // Computed outside the try so that it agrees with AideDesignation even after a failed read. A
  // null or empty designation gives false.
  ModeAide = !AideDesignation.isEmpty();

  ColonneOgilAnnee = colonne(QStringLiteral("INDIVIDU"), QStringLiteral("OGIL_ANNEE"));

  try {
    ds.OpenSQL(QStringLiteral("select * from PARAMETRES_GENERAUX"));
    DataSet& pg = ds.GetDataSet();
    if (!pg.IsEmpty()) {
      QuotientDate = vautUn(pg, QStringLiteral("QUOTIENT_FAMILIAL_DATE"));
      UseQuotientFamilial = vautUn(pg, QStringLiteral("USE_QUOTIENT_FAMILIAL"));
      UseOGIL = vautUn(pg, QStringLiteral("USE_QUOTIENT_FAMILIAL_OGIL"));
      // vautUn would not do here: a null must give 2 (set but off), while a missing column leaves
      // 0.
      if (const Field* college = pg.FindField(QStringLiteral("OGIL_USE_COLLEGE")))
        OgilUseCollege = (!college->IsNull() && college->AsInteger() == 1) ? 1 : 2;
      UseQuotientFamilialMois = vautUn(pg, QStringLiteral("USE_QUOTIENT_FAMILIAL_MOIS"));
      InterneLimited = vautUn(pg, QStringLiteral("OGIL_INTERNELIMITED"));
      NewCalculResa = vautUn(pg, QStringLiteral("OGIL_NEWCALCULRESA"));
      Ogil2019 = vautUn(pg, QStringLiteral("OGIL_2019"));
      InterneTarifLastYear = vautUn(pg, QStringLiteral("INTERNETARIFLASTYEAR"));
      try {
        // The same dataset is reopened, so reads of PARAMETRES_GENERAUX must come before this
        // line.
        ds.OpenSQL(QStringLiteral("select * from QUOTIENT_FAMILIAL_PARAMS"));
        DataSet& qp = ds.GetDataSet();
        const Field* cap = qp.FindField(QStringLiteral("MT_MAX_INTERNE_TRANCHEJ"));
        if (cap && !qp.IsEmpty() && !cap->IsNull()) MtMaxInterneTrancheJ = cap->AsMoney();
      } catch (const std::exception&) {
      }
    }
  } catch (const std::exception&) {
  }

  // Another workstation may be changing PARAM_APPLI: a short pause, then on.
  try {
    if (colonne(QStringLiteral("PARAM_APPLI"), QStringLiteral("DUZUDARIDUR93")))
      TarifBaseCollege93 = ds.GetSQLInteger(QStringLiteral("select DUZUDARIDUR93 from PARAM_APPLI")) == 1;
  } catch (const std::exception&) {
    QThread::msleep(10);
  }

  ColonneAidePassage = colonne(QStringLiteral("PASSAGE"), QStringLiteral("AIDE"));

  try {
    RegimesInternesOGIL.clear();
    if (colonne(QStringLiteral("REGIME"), QStringLiteral("REGIME_OGIL"))) {
      ds.OpenSQL(QStringLiteral("select id from REGIME where ") + TQuotientFamilialOGIL::GetConditionRegimeInterne());
      DataSet& r = ds.GetDataSet();
      for (r.First(); !r.Eof(); r.Next()) RegimesInternesOGIL.append(r.FieldByName(QStringLiteral("ID")).AsInteger());
    }
  } catch (const std::exception&) {
    // The list is filled row by row; a failure midway would leave some boarding regimes in and
    // others out, so it is emptied instead.
    RegimesInternesOGIL.clear();
  }

  // Must follow the reading of the three switches. With USE_QUOTIENT_FAMILIAL at 0 and
  // USE_QUOTIENT_FAMILIAL_MOIS at 1, the result is true.
  if (UseQuotientFamilialMois || UseOGIL) UseQuotientFamilial = true;
}

void TQuotientfamilialParams::ChargerDernieresTranches(IZylDataset* dataSet) {
  std::unique_ptr<TZylClientDataSet> temporaire;
  if (!dataSet) {
    temporaire = datasetTemporaire();
    dataSet = temporaire.get();
  }
  try {
    // With ids 0 to 12 and 100 to 108, this gives 12 and the next query 108. Without rows from 100
    // up, both give the same id.
    DerniereTrancheOrdinaire =
        dataSet->GetSQLInteger(QStringLiteral("select max(id) as N from quotient_familial where id < 100"));
    DerniereTranche = dataSet->GetSQLInteger(QStringLiteral("select max(id) as N from quotient_familial"));
  } catch (const std::exception&) {
  }
}

bool TQuotientfamilialParams::UseAideParPassage() {
  const TQuotientfamilialParams& p = Instance();
  // The column test comes on top of the switches: a schema without PASSAGE.AIDE answers false
  // whatever they say.
  return p.ColonneAidePassage && p.NewCalculResa && p.UseOGIL && p.ModeAide;
}

bool TQuotientfamilialParams::IsRegimeInterneOGIL(int regime) {
  return Instance().RegimesInternesOGIL.contains(regime);
}

QString TQuotientfamilialParams::LibelleTranche(int tranche, bool prefixe) {
  if (tranche == 0) return QString();
  // 64 is the code just before 'A', so tranche 3 gives 67, 'C'. Letters come out for 1 to 26 only.
  const QString lettre = QString(QChar(64 + tranche));
  return prefixe ? QStringLiteral("TRANCHE ") + lettre : lettre;
}

bool TQuotientFamilialOGIL::IsRegimeOgilInterne(const QString& texte) {
  return texte == Interne || texte == InterneExterne;
}

QString TQuotientFamilialOGIL::GetConditionRegimeInterne() {
  // The parentheses keep the "or" together when the text is joined to other conditions, and the
  // outer spaces let it be appended directly.
  return QStringLiteral(" (REGIME_OGIL = ") + QuotedStr(Interne) + QStringLiteral(" or REGIME_OGIL = ") +
         QuotedStr(InterneExterne) + QStringLiteral(") ");
}

void TQuotientfamilialParams::DesignationsParDefaut(IZylDataset* dataSet) {
  std::unique_ptr<TZylClientDataSet> temporaire;
  if (!dataSet) {
    temporaire = datasetTemporaire();
    dataSet = temporaire.get();
  }
  IZylDataset& ds = *dataSet;
  const auto ecrire = [&] {
    ds.ExecSQL(QStringLiteral("update QUOTIENT_FAMILIAL set TRANCHE = '' where ID = 0"));
    for (int n = 1; n <= 14; ++n)
      ds.ExecSQL(QStringLiteral("update QUOTIENT_FAMILIAL set TRANCHE = %1 where ID = %2")
                     .arg(QuotedStr(QString(QChar(u'A' + n - 1))))
                     .arg(n));
    ds.ExecSQL(QStringLiteral("update QUOTIENT_FAMILIAL set TRANCHE = cast(ID - 100 as varchar(30)) where ID >= 100"));
    // Runs last because it copies the TRANCHE values just written: id 3 gives TRANCHE_C, id 112
    // gives TRANCHE_12. Ids 15 to 99 keep their TRANCHE, and coalesce stops a null there from
    // making the whole designation null.
    ds.ExecSQL(QStringLiteral(
        "update QUOTIENT_FAMILIAL set DESIGNATION = 'TRANCHE_' || coalesce(TRANCHE, '') where ID <> 0 and ID <> 100"));
  };
  ConnexionQuotient::EnUneTransaction(ecrire);
}

bool TQuotientFamilialOGIL::IsInscriptionAnneeSuivante(int anneeScolaire) {
  const QDate aujourdhui = DateTime::today().toQDate();
  // On 15 May 2024, school year 2023 gives true and 2024 gives false; from January to April the
  // answer is false for any year.
  return aujourdhui.month() >= 5 && anneeScolaire < aujourdhui.year();
}

bool TQuotientFamilialOGIL::GetAncienneMethodeRegimeIndiv() {
  return TParamsTable::GetBool(QStringLiteral("OGIL"), QStringLiteral("AncienneMethodeRegimeIndiv"));
}

void TQuotientFamilialOGIL::SetAncienneMethodeRegimeIndiv(bool ancienne) {
  TParamsTable::SetBool(QStringLiteral("OGIL"), QStringLiteral("AncienneMethodeRegimeIndiv"), ancienne);
}

QString TQuotientFamilialOGIL::GetTrancheFromLibelle(const QString& libelle) {
  const int debut = libelle.indexOf(QStringLiteral("TRANCHE"));
  if (debut < 0) return libelle;
  // 8 is the seven letters of TRANCHE plus one separator, so "TRANCHE C" from LibelleTranche gives
  // "C" as well. Text before the word is dropped, and nothing after it gives an empty string.
  return libelle.mid(debut + 8);
}

QString TQuotientFamilialOGIL::GetSQLPassagesParTranche(const QString& colonnes, const QString& groupePar,
                                                        bool joindreRepas, const QString& condition) {
  struct Partie {
    const char* type;
    const char* tranche;
    const char* regime;
    const char* conditions;
  };
  // The parts do not overlap, so UNION ALL counts no passage twice. The inner joins on qf and r
  // drop null ids: the first part needs both on the passage, the second neither, the third a
  // tranche without a regime. A passage with a regime but no tranche falls in none.
  static const Partie parties[] = {
      {"PtrancheOui_PRegOui", "passage.QUOTIENT_FAMILIAL", "passage.REGIME", ""},
      {"PtrancheNon_PRegNon", "individu.QUOTIENT_FAMILIAL", "individu.REGIME",
       " and passage.QUOTIENT_FAMILIAL is null and passage.REGIME is null"},
      {"PtrancheOui_PRegNon", "passage.QUOTIENT_FAMILIAL", "individu.REGIME", " and passage.REGIME is null"},
  };
  const QString anneeCourante = QStringLiteral("(select anneecourante from parametres_generaux)");
  // The regime priced by the family quotient: the one counted, or the
  // individual's own with the former method.
  const QString regimeTarife = GetAncienneMethodeRegimeIndiv() ? QStringLiteral("individu.REGIME")
                                                               : QStringLiteral("r.ID");
  QStringList selects;
  for (const Partie& p : parties) {
    // The count makes this an aggregate query, so plain columns in colonnes must also appear in
    // groupePar. Grouping happens within a part: one tranche and regime can come back as up to
    // three rows, to be added up by the caller. The join on qf takes the year too, since a tranche
    // id can recur in several years and would multiply the count.
    QString sql = QStringLiteral("select ") + (colonnes.trimmed().isEmpty() ? QString() : colonnes + QStringLiteral(", ")) +
                  QStringLiteral("count(passage.id) NOMBRE, ") +
                  QuotedStr(QString::fromLatin1(p.type)) + QStringLiteral(" letype from PASSAGE passage") +
                  QStringLiteral(" join INDIVIDU individu on individu.ID = passage.INDIVIDU") +
                  QStringLiteral(" join QUOTIENT_FAMILIAL qf on qf.ID = %1 and qf.ANNEE = %2").arg(QLatin1String(p.tranche), anneeCourante) +
                  QStringLiteral(" left join ETABLISSEMENT etablissement on etablissement.ID = individu.ETABLISSEMENT");
    if (joindreRepas) sql += QStringLiteral(" left join REPAS repas on repas.ID = passage.IDREPAS");
    sql += QStringLiteral(" join REGIME r on r.ID = %1").arg(QLatin1String(p.regime));
    sql += QStringLiteral(" where passage.SERVICE = 1 and passage.TYPEBADGE not in (1, 2)"
                          " and (passage.REFUS = 0 or passage.FORCED = 1) and r.REGIME_OGIL is not null"
                          " and passage.IDREPAS in (2, 4)");
    sql += QLatin1String(p.conditions);
    // The parentheses stop an "or" in the caller's condition from bypassing the filters before it.
    // The text goes in as it is, so it must be valid SQL using the aliases above.
    if (!condition.trimmed().isEmpty()) sql += QStringLiteral(" and (") + condition + QStringLiteral(")");
    // An exists rather than a join: a regime with three matching tariff rows would otherwise count
    // its passages three times.
    sql += QStringLiteral(" and exists (select 1 from TARIF t where t.REGIME = %1 and t.USE_QUOTIENT_FAMILIAL = 1"
                          " and t.ANNEE = %2)")
               .arg(regimeTarife, anneeCourante);
    if (!groupePar.trimmed().isEmpty()) sql += QStringLiteral(" group by ") + groupePar;
    selects << sql;
  }
  return selects.join(QStringLiteral(" UNION ALL "));
}
