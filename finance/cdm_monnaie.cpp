#include "finance/cdm_monnaie.h"
#include "aids/quotient_familial_params.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/sql_quote.h"
#include "platform/data/field.h"
#include "platform/db/db_error.h"
#include <QtCore/QStringList>

namespace {
TCDMMonnaie* g_monnaie = nullptr;

constexpr int ServiceProduits = 2;

QString messageDe(const std::exception& e) {
  if (const auto* err = dynamic_cast<const Error*>(&e)) return err->message();
  return QString::fromUtf8(e.what());
}

bool violationUnicite(const std::exception& e) {
  const auto* db = dynamic_cast<const DbError*>(&e);
  return db && db->is(DbError::Kind::UniqueViolation);
}

// The columns that tell one wallet from another, by service.
enum class Identite { SansService, ParTrimestre, ParAnnee };

Identite identiteDe(int service) {
  switch (service) {
    case 0: return Identite::SansService;
    case 1:
    case 4: return Identite::ParTrimestre;
    case 2:
    case 5:
    case 7:
    case 8:
    case 9: return Identite::ParAnnee;
    default: throw Error(QStringLiteral("Service ") + QString::number(service) + QStringLiteral(" non traité"));
  }
}

void lierDataset(TZylClientDataSet& ds, QObject* connection) {
  if (connection)
    ds.SetConnection(connection);
  else
    BindToGlobalConnection(ds);
}
}  // namespace

TCDMMonnaie* CDMMonnaie() { return g_monnaie; }

TCDMMonnaie::TCDMMonnaie(QObject* owner, QObject* connection, TVarnokeCSv2Ini* ini)
    : QObject(owner),
      ini_(ini),
      selectCds_(std::make_unique<TZylClientDataSet>()),
      getIdCds_(std::make_unique<TZylClientDataSet>()) {
  lierDataset(*selectCds_, connection);
  lierDataset(*getIdCds_, connection);
  ChargerServicesUtilises();
  TQuotientfamilialParams::Instance();
  lireSwitches();
  g_monnaie = this;
}

TCDMMonnaie::~TCDMMonnaie() {
  if (g_monnaie == this) g_monnaie = nullptr;
}

TVarnokeCSv2Ini* TCDMMonnaie::ini() const { return ini_ ? ini_ : GlobalIni(); }

// Each switch on its own: a column an older database lacks leaves it off.
void TCDMMonnaie::lireSwitches() {
  TZylClientDataSet& ds = *selectCds_;
  const auto lire = [&](const char* sql) {
    try {
      return ds.GetSQLInteger(QString::fromLatin1(sql));
    } catch (const std::exception&) {
      return 0;
    }
  };
  LimiteConsoActive = lire("select LIMITE_CONSO from PARAM_APPLI") == 1;
  GestionDecouvert = lire("select gestion_decouvert from PARAM_APPLI") == 1;
  FinanceOneService = lire("select FINANCE_ONE_SERVICE from PARAMETRES_GENERAUX") == 1;
  ComptesParService = lire("select count(*) from COMPTE where service is not null") > 0;
  ds.Close();
}

// ---------------------------------------------------------------- services in use

void TCDMMonnaie::ChargerServicesUtilises() {
  const TVarnokeCSv2Ini* settings = ini();
  if (settings && settings->VRKPrintVersion) {
    Services = {7, 6};
    return;
  }
  if (settings && settings->sAs) {
    Services = {3};
    return;
  }
  try {
    TArrayOfServices lus;
    selectCds_->OpenSQL(QStringLiteral("select id from service where actif=1"));
    for (selectCds_->First(); !selectCds_->Eof(); selectCds_->Next())
      lus.append(selectCds_->FieldByName(QStringLiteral("ID")).AsInteger());
    selectCds_->Close();
    Services = lus;
  } catch (const std::exception&) {
    Services = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  }
}

bool TCDMMonnaie::IsServiceUtilise(int service) const { return Services.contains(service); }

TArrayOfServices TCDMMonnaie::FiltrerServicesUtilises(const TArrayOfServices& services, int highIndex) const {
  if (highIndex == -1) return Services;
  TArrayOfServices filtres;
  const int dernier = std::min(highIndex, int(services.size()) - 1);
  for (int i = 0; i <= dernier; ++i)
    if (IsServiceUtilise(services[i])) filtres.append(services[i]);
  return filtres;
}

TArrayOfServices TCDMMonnaie::FiltrerServicesUtilises(const TArrayOfServices& services) const {
  if (services.isEmpty()) return {};
  return FiltrerServicesUtilises(services, int(services.size()) - 1);
}

namespace {
QString enListeSQL(const TArrayOfServices& services) {
  if (services.isEmpty()) return QStringLiteral("(0)");
  QStringList nombres;
  for (int s : services) nombres << QString::number(s);
  return QLatin1Char('(') + nombres.join(QLatin1Char(',')) + QLatin1Char(')');
}
}  // namespace

QString TCDMMonnaie::GetServicesUtilisesSQL(const TArrayOfServices& services, int highIndex) const {
  return enListeSQL(FiltrerServicesUtilises(services, highIndex));
}

QString TCDMMonnaie::GetServicesUtilisesSQL(const TArrayOfServices& services) const {
  return enListeSQL(FiltrerServicesUtilises(services));
}

QString TCDMMonnaie::GetTousServicesUtilisesSQL() const {
  TArrayOfServices tous;
  for (int s = 0; s <= 11; ++s) tous.append(s);
  return GetServicesUtilisesSQL(tous);
}

bool TCDMMonnaie::UseQuotientFamilial() const { return TQuotientfamilialParams::Instance().UseQuotientFamilial; }

bool TCDMMonnaie::UseQuotientFamilialMois() const {
  return TQuotientfamilialParams::Instance().UseQuotientFamilialMois;
}

// ---------------------------------------------------------------- ids and wallets

// The name is the program's own (a generator or a table), checked all the
// same: it is spliced into the text.
int TCDMMonnaie::GetID(const QString& nom) {
  const QString n = CheckSqlIdentifier(nom);
  try {
    return getIdCds_->GetSQLInteger(QStringLiteral("select GEN_ID(") + n + QStringLiteral(",1) as ID from rdb$database"));
  } catch (const std::exception&) {
    return getIdCds_->GetSQLInteger(QStringLiteral("select coalesce(max(id), 0)+1 as id from ") + n.toUpper());
  }
}

int TCDMMonnaie::trouverPorteMonnaie(int individu, int service, int annee, int trimestre, int sousService) {
  TZylClientDataSet& ds = *selectCds_;
  QString sql = QStringLiteral("select ID from PORTE_MONNAIE where INDIVIDU = :INDIVIDU and ANNEE = :ANNEE");
  switch (identiteDe(service)) {
    case Identite::SansService: sql += QStringLiteral(" and SERVICE is null and TRIMESTRE = :TRIMESTRE"); break;
    case Identite::ParTrimestre:
      sql += QStringLiteral(" and SERVICE = :SERVICE and SOUS_SERVICE = :SOUS_SERVICE and TRIMESTRE = :TRIMESTRE");
      break;
    case Identite::ParAnnee: sql += QStringLiteral(" and SERVICE = :SERVICE"); break;
  }
  sql += QStringLiteral(" order by ID");
  ds.Close();
  ds.SetText(sql);
  ds.Params().ParamByName(QStringLiteral("INDIVIDU")).SetAsInteger(individu);
  ds.Params().ParamByName(QStringLiteral("ANNEE")).SetAsInteger(annee);
  if (Param* p = ds.Params().FindParam(QStringLiteral("TRIMESTRE"))) p->SetAsInteger(trimestre);
  if (Param* p = ds.Params().FindParam(QStringLiteral("SERVICE"))) p->SetAsInteger(service);
  if (Param* p = ds.Params().FindParam(QStringLiteral("SOUS_SERVICE"))) p->SetAsInteger(sousService);
  ds.Open();
  const int id = ds.IsEmpty() ? 0 : ds.FieldByName(QStringLiteral("ID")).AsInteger();
  ds.Close();
  return id;
}

int TCDMMonnaie::GetIDPorteMonnaie(int individu, int service, int annee, int trimestre, int sousService) {
  const Identite identite = identiteDe(service);
  if (annee == 0 || trimestre == 0) {
    selectCds_->OpenSQL(QStringLiteral("select ANNEECOURANTE, TRIMESTRECOURANT from PARAMETRES_GENERAUX"));
    if (annee == 0) annee = selectCds_->FieldByName(QStringLiteral("ANNEECOURANTE")).AsInteger();
    if (trimestre == 0) trimestre = selectCds_->FieldByName(QStringLiteral("TRIMESTRECOURANT")).AsInteger();
    selectCds_->Close();
  }
  int id = trouverPorteMonnaie(individu, service, annee, trimestre, sousService);
  if (id != 0 || individu == 0) return id;

  QStringList colonnes{QStringLiteral("ID"), QStringLiteral("INDIVIDU"), QStringLiteral("ANNEE"),
                       QStringLiteral("PREPAIEMENT")};
  if (identite != Identite::SansService) colonnes << QStringLiteral("SERVICE");
  if (identite == Identite::ParTrimestre) colonnes << QStringLiteral("SOUS_SERVICE");
  if (identite != Identite::ParAnnee) colonnes << QStringLiteral("TRIMESTRE");
  if (service != ServiceProduits) colonnes << QStringLiteral("RESPECT_REGIME");
  QStringList valeurs;
  for (const QString& c : colonnes) valeurs << QLatin1Char(':') + c;
  const QString insert = QStringLiteral("insert into PORTE_MONNAIE (") + colonnes.join(QLatin1Char(',')) +
                         QStringLiteral(") values (") + valeurs.join(QLatin1Char(',')) + QLatin1Char(')');
  try {
    const int nouveau = GetID(QStringLiteral("PORTE_MONNAIE"));
    TZylClientDataSet& ds = *selectCds_;
    ds.InWriteTransaction([&] {
      ds.Close();
      ds.SetText(insert);
      ds.Params().ParamByName(QStringLiteral("ID")).SetAsInteger(nouveau);
      ds.Params().ParamByName(QStringLiteral("INDIVIDU")).SetAsInteger(individu);
      ds.Params().ParamByName(QStringLiteral("ANNEE")).SetAsInteger(annee);
      ds.Params().ParamByName(QStringLiteral("PREPAIEMENT")).SetAsInteger(1);
      if (Param* p = ds.Params().FindParam(QStringLiteral("SERVICE"))) p->SetAsInteger(service);
      if (Param* p = ds.Params().FindParam(QStringLiteral("SOUS_SERVICE"))) p->SetAsInteger(sousService);
      if (Param* p = ds.Params().FindParam(QStringLiteral("TRIMESTRE"))) p->SetAsInteger(trimestre);
      if (Param* p = ds.Params().FindParam(QStringLiteral("RESPECT_REGIME"))) p->SetAsInteger(1);
      ds.Execute();
    });
    return nouveau;
  } catch (const std::exception& e) {
    // Another workstation made the same wallet meanwhile: it is the one.
    if (!violationUnicite(e)) throw;
    id = trouverPorteMonnaie(individu, service, annee, trimestre, sousService);
    if (id == 0) throw;
    return id;
  }
}

int TCDMMonnaie::GetIDPorteMonnaieFrais(int individu) { return GetIDPorteMonnaie(individu, ServiceProduits); }

int TCDMMonnaie::GetIDPorteMonnaieProduits(int individu) { return GetIDPorteMonnaie(individu, ServiceProduits); }

void TCDMMonnaie::CreerPorteMonnaieResto(int individu, int sousService) {
  TZylClientDataSet& ds = *selectCds_;
  try {
    ds.InWriteTransaction([&] {
      ds.Close();
      ds.SetText(QStringLiteral(
          " insert into PORTE_MONNAIE (ID,individu,service,sous_service,trimestre,annee,  "
          "respect_regime,consomme,IsCloturer,repas_consommes,PRELEVEMENT) values (gen_id(PORTE_MONNAIE,1),"
          ":INDIVIDU,1,:SOUS_SERVICE,(select trimestrecourant from parametres_generaux),"
          " (select anneecourante from parametres_generaux),1,0,0,0,0)"));
      ds.Params().ParamByName(QStringLiteral("INDIVIDU")).SetAsInteger(individu);
      ds.Params().ParamByName(QStringLiteral("SOUS_SERVICE")).SetAsInteger(sousService);
      ds.Execute();
    });
  } catch (const std::exception& e) {
    throw Error(QStringLiteral("Impossible de créer le Porte monnaies sous service ") + QString::number(sousService) +
                QStringLiteral(" individu ID : ") + QString::number(individu) + QStringLiteral(" : ") + messageDe(e));
  }
}
