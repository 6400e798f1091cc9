#include "finance/cdm_monnaie.h"
#include "aids/quotient_familial_params.h"
#include "foundation/common/constants.h"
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

// The values of the identifying columns the text names.
void lierIdentite(TZylClientDataSet& ds, int individu, int service, int annee, int trimestre, int sousService) {
  const std::pair<const char*, int> valeurs[] = {{"INDIVIDU", individu}, {"SERVICE", service},
                                                 {"SOUS_SERVICE", sousService}, {"TRIMESTRE", trimestre},
                                                 {"ANNEE", annee}};
  for (const auto& [nom, valeur] : valeurs)
    if (Param* p = ds.Params().FindParam(QString::fromLatin1(nom))) p->SetAsInteger(valeur);
}

QString champ(const char* nom) { return QString::fromLatin1(nom); }

void lierDataset(TZylClientDataSet& ds, QObject* connection) {
  if (connection)
    ds.SetConnection(connection);
  else
    BindToGlobalConnection(ds);
}
}  // namespace

TCDMMonnaie* CDMMonnaie() { return g_monnaie; }

TCDMMonnaie::TCDMMonnaie(QObject* owner, QObject* connection, TVarnokeCSv2Ini* ini, bool duProgramme)
    : QObject(owner),
      ini_(ini),
      selectCds_(std::make_unique<TZylClientDataSet>()),
      getIdCds_(std::make_unique<TZylClientDataSet>()) {
  lierDataset(*selectCds_, connection);
  lierDataset(*getIdCds_, connection);
  for (TZylClientDataSet* ds : {&PorteMonnaieForfaitCDS, &PorteMonnaieTicketCDS, &PMFraisCDS, &ParamGenerauxCDS,
                                &ListPMClotureCDS, &ListPMOneServiceCDS}) {
    lierDataset(*ds, connection);
    ds->SetIdKeyOnly(true);
  }
  declarerChampsCalcules();
  PMForfait = std::make_unique<TPorteMonnaieForfait>();
  PMTicket = std::make_unique<TPorteMonnaieTicket>();
  PMFrais = std::make_unique<TPorteMonnaieFrais>();
  PMCafeteria = std::make_unique<TPorteMonnaieCafet>();
  PMFoyer = std::make_unique<TPorteMonnaieCafet>();
  PMPhotocopie = std::make_unique<TPorteMonnaiePhotocopie>();
  ChargerServicesUtilises();
  TQuotientfamilialParams::Instance();
  lireSwitches();
  if (duProgramme) g_monnaie = this;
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
    TNumerosServices lus;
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

TNumerosServices TCDMMonnaie::FiltrerServicesUtilises(const TNumerosServices& services, int highIndex) const {
  if (highIndex == -1) return Services;
  TNumerosServices filtres;
  const int dernier = std::min(highIndex, int(services.size()) - 1);
  for (int i = 0; i <= dernier; ++i)
    if (IsServiceUtilise(services[i])) filtres.append(services[i]);
  return filtres;
}

TNumerosServices TCDMMonnaie::FiltrerServicesUtilises(const TNumerosServices& services) const {
  if (services.isEmpty()) return {};
  return FiltrerServicesUtilises(services, int(services.size()) - 1);
}

namespace {
QString enListeSQL(const TNumerosServices& services) {
  if (services.isEmpty()) return QStringLiteral("(0)");
  QStringList nombres;
  for (int s : services) nombres << QString::number(s);
  return QLatin1Char('(') + nombres.join(QLatin1Char(',')) + QLatin1Char(')');
}
}  // namespace

QString TCDMMonnaie::GetServicesUtilisesSQL(const TNumerosServices& services, int highIndex) const {
  return enListeSQL(FiltrerServicesUtilises(services, highIndex));
}

QString TCDMMonnaie::GetServicesUtilisesSQL(const TNumerosServices& services) const {
  return enListeSQL(FiltrerServicesUtilises(services));
}

QString TCDMMonnaie::GetTousServicesUtilisesSQL() const {
  TNumerosServices tous;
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
  const TIdentitePorteMonnaie identite = IdentitePorteMonnaie(service);
  QStringList conditions;
  for (const QString& c : identite.colonnes) conditions << c + QStringLiteral(" = :") + c;
  if (identite.genre == TIdentitePorteMonnaie::SansService) conditions << QStringLiteral("SERVICE is null");
  ds.Close();
  ds.SetText(QStringLiteral("select ID from PORTE_MONNAIE where ") + conditions.join(QStringLiteral(" and ")) +
             QStringLiteral(" order by ID"));
  lierIdentite(ds, individu, service, annee, trimestre, sousService);
  ds.Open();
  const int id = ds.IsEmpty() ? 0 : ds.FieldByName(QStringLiteral("ID")).AsInteger();
  ds.Close();
  return id;
}

int TCDMMonnaie::GetIDPorteMonnaie(int individu, int service, int annee, int trimestre, int sousService) {
  const TIdentitePorteMonnaie identite = IdentitePorteMonnaie(service);
  if (annee == 0 || trimestre == 0) {
    selectCds_->OpenSQL(QStringLiteral("select ANNEECOURANTE, TRIMESTRECOURANT from PARAMETRES_GENERAUX"));
    if (annee == 0) annee = selectCds_->FieldByName(QStringLiteral("ANNEECOURANTE")).AsInteger();
    if (trimestre == 0) trimestre = selectCds_->FieldByName(QStringLiteral("TRIMESTRECOURANT")).AsInteger();
    selectCds_->Close();
  }
  int id = trouverPorteMonnaie(individu, service, annee, trimestre, sousService);
  if (id != 0 || individu == 0) return id;

  QStringList colonnes{QStringLiteral("ID"), QStringLiteral("PREPAIEMENT")};
  colonnes << identite.colonnes;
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
      ds.Params().ParamByName(QStringLiteral("PREPAIEMENT")).SetAsInteger(1);
      lierIdentite(ds, individu, service, annee, trimestre, sousService);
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

// ---------------------------------------------------------------- the individual's wallets

namespace {
constexpr int ServiceRestauration = 1;
constexpr int SousServiceForfait = 1;
constexpr int SousServiceTicket = 2;

Money montant(const DataSet& ds, const char* nom) {
  const Field* f = ds.FindField(QString::fromLatin1(nom));
  return f && !f->IsNull() ? f->AsMoney() : Money();
}
int entier(const DataSet& ds, const char* nom) {
  const Field* f = ds.FindField(QString::fromLatin1(nom));
  return f && !f->IsNull() ? f->AsInteger() : 0;
}
bool drapeau(const DataSet& ds, const char* nom) { return entier(ds, nom) == 1; }
}  // namespace

void TCDMMonnaie::declarerChampsCalcules() {
  const auto ajouter = [](TZylClientDataSet& ds, std::initializer_list<const char*> noms) {
    for (const char* nom : noms) ds.AddField(champ(nom), FieldType::Money, 0, FieldKind::Calculated);
  };
  ajouter(PorteMonnaieForfaitCDS, {"montant", "Solde", "BoursesCalcul", "AidesCalcul"});
  PorteMonnaieForfaitCDS.AddField(champ("finDroits"), FieldType::Date, 0, FieldKind::Calculated);
  ajouter(PorteMonnaieTicketCDS, {"montant", "Solde", "BoursesCalcul", "AidesCalcul"});
  PorteMonnaieTicketCDS.AddField(champ("creditRepas"), FieldType::Integer, 0, FieldKind::Calculated);
  for (TZylClientDataSet* ds : {&PorteMonnaieForfaitCDS, &PorteMonnaieTicketCDS}) {
    ds->AddField(champ("IsPrepaiement"), FieldType::Boolean, 0, FieldKind::Calculated);
    ds->AddField(champ("PrepaiementRegime"), FieldType::Boolean, 0, FieldKind::Calculated);
  }
  ajouter(PMFraisCDS, {"montant", "Solde", "BoursesCalcul", "NonAffecte"});

  PorteMonnaieForfaitCDS.OnCalcFields = [this](DataSet& ds) { calculerChampsResto(ds, *PMForfait, false); };
  PorteMonnaieTicketCDS.OnCalcFields = [this](DataSet& ds) { calculerChampsResto(ds, *PMTicket, true); };
  PMFraisCDS.OnCalcFields = [this](DataSet& ds) {
    ds.FieldByName(champ("montant")).SetAsMoney(PMFrais->GetMontant());
    ds.FieldByName(champ("Solde")).SetAsMoney(PMFrais->GetSolde());
    ds.FieldByName(champ("BoursesCalcul")).SetAsMoney(PMFrais->GetBoursesTotal());
    ds.FieldByName(champ("NonAffecte")).SetAsMoney(PMFrais->PayeNonAffecte);
  };
}

// The row's figures are the wallet object's: the wallet is what was read
// from this very row.
void TCDMMonnaie::calculerChampsResto(DataSet& ds, const TPorteMonnaieResto& w, bool ticket) {
  ds.FieldByName(champ("BoursesCalcul")).SetAsMoney(w.GetBoursesTotal());
  ds.FieldByName(champ("AidesCalcul")).SetAsMoney(w.GetAidesTotal());
  ds.FieldByName(champ("Solde")).SetAsMoney(w.GetSolde());
  ds.FieldByName(champ("IsPrepaiement")).SetAsBoolean(w.IsPrepaiement());
  ds.FieldByName(champ("PrepaiementRegime")).SetAsBoolean(w.PrepaiementRegime);
  if (!ticket) {
    ds.FieldByName(champ("montant")).SetAsMoney(w.GetMontant());
    return;  // finDroits stays null: no end of rights without the tariff reckoning
  }
  const auto& t = static_cast<const TPorteMonnaieTicket&>(w);
  if (!t.TarifMultiple) {
    ds.FieldByName(champ("montant")).SetAsMoney(t.PrixRepas);
    ds.FieldByName(champ("creditRepas")).SetAsInteger(t.GetCreditRepas());
  }
}

void TCDMMonnaie::LireParamGeneraux() {
  ParamGenerauxCDS.OpenSQL(QStringLiteral("select * from PARAMETRES_GENERAUX"));
  annee_ = entier(ParamGenerauxCDS, "ANNEECOURANTE");
  trimestre_ = entier(ParamGenerauxCDS, "TRIMESTRECOURANT");
}

int TCDMMonnaie::RegimeIndividu(int individu) {
  if (IndividuDataSet && IndividuDataSet->Active() && !IndividuDataSet->IsEmpty()) {
    const Field* id = IndividuDataSet->FindField(QStringLiteral("ID"));
    const Field* regime = IndividuDataSet->FindField(QStringLiteral("REGIME"));
    if (id && regime && id->AsInteger() == individu) return regime->IsNull() ? 0 : regime->AsInteger();
  }
  TZylClientDataSet& ds = *selectCds_;
  ds.Close();
  ds.SetText(QStringLiteral("select REGIME from INDIVIDU where ID = :ID"));
  ds.Params().ParamByName(QStringLiteral("ID")).SetAsInteger(individu);
  ds.Open();
  const int regime = entier(ds, "REGIME");
  ds.Close();
  return regime;
}

void TCDMMonnaie::ouvrirPorteMonnaie(TZylClientDataSet& ds, int individu, int service, int sousService) {
  QString sql = QStringLiteral("select * from PORTE_MONNAIE where INDIVIDU = :INDIVIDU and SERVICE = :SERVICE"
                               " and ANNEE = :ANNEE");
  if (service == ServiceRestauration)
    sql += QStringLiteral(" and SOUS_SERVICE = :SOUS_SERVICE and TRIMESTRE = :TRIMESTRE");
  sql += QStringLiteral(" order by ID");
  ds.Close();
  ds.SetText(sql);
  ds.Params().ParamByName(QStringLiteral("INDIVIDU")).SetAsInteger(individu);
  ds.Params().ParamByName(QStringLiteral("SERVICE")).SetAsInteger(service);
  ds.Params().ParamByName(QStringLiteral("ANNEE")).SetAsInteger(annee_);
  if (Param* p = ds.Params().FindParam(QStringLiteral("SOUS_SERVICE"))) p->SetAsInteger(sousService);
  if (Param* p = ds.Params().FindParam(QStringLiteral("TRIMESTRE"))) p->SetAsInteger(trimestre_);
  ds.Open();
  for (const QString& nom : ds.FieldNames()) {
    Field& f = ds.FieldByName(nom);
    if (f.DataType() == FieldType::Money) f.DisplayFormat = QStringLiteral("#,##0.00");
  }
}

namespace {
// The columns every wallet reads from its row.
void remplirBase(TPorteMonnaie& w, const DataSet& ds, bool decouvert, int annee, int trimestre) {
  w.Existe = true;
  w.Id = entier(ds, "ID");
  w.Individu = entier(ds, "INDIVIDU");
  w.Service = entier(ds, "SERVICE");
  w.Annee = entier(ds, "ANNEE");
  w.SoldeAnterieur = montant(ds, "SOLDE_ANTERIEUR");
  w.RemiseOrdre = montant(ds, "REMISE_ORDRE");
  w.Paye = montant(ds, "PAYE");
  w.Bourses = montant(ds, "BOURSES");
  w.MontantCloture = montant(ds, "MONTANT_CLOTURE");
  w.Prepaiement = drapeau(ds, "PREPAIEMENT");
  w.Prelevement = drapeau(ds, "PRELEVEMENT");
  if (decouvert) w.Decouvert = montant(ds, "DECOUVERT");
  const int service = w.Service;
  w.Courant = w.Annee == annee && (service != 1 || entier(ds, "TRIMESTRE") == trimestre);
}

void remplirResto(TPorteMonnaieResto& w, const DataSet& ds, bool decouvert, int annee, int trimestre) {
  remplirBase(w, ds, decouvert, annee, trimestre);
  w.Trimestre = entier(ds, "TRIMESTRE");
  w.Aides = montant(ds, "AIDES");
  w.RepasConsommes = entier(ds, "REPAS_CONSOMMES");
  w.RespectRegime = drapeau(ds, "RESPECT_REGIME");
}
}  // namespace

void TCDMMonnaie::chargerAnnuel(TPorteMonnaie& w, int individu, int service) {
  TZylClientDataSet& ds = *selectCds_;
  ouvrirPorteMonnaie(ds, individu, service, 0);
  if (!ds.IsEmpty()) {
    remplirBase(w, ds, GestionDecouvert, annee_, trimestre_);
    w.Consomme = montant(ds, "CONSOMME");
    w.Montant = ArrondiMontant(w.MontantCloture);
  }
  ds.Close();
}

void TCDMMonnaie::ChargerPorteMonnaies(int individu, int regime) {
  IndividuCourant = individu;
  PMForfait = std::make_unique<TPorteMonnaieForfait>();
  PMTicket = std::make_unique<TPorteMonnaieTicket>();
  PMFrais = std::make_unique<TPorteMonnaieFrais>();
  PMCafeteria = std::make_unique<TPorteMonnaieCafet>();
  PMFoyer = std::make_unique<TPorteMonnaieCafet>();
  PMPhotocopie = std::make_unique<TPorteMonnaiePhotocopie>();
  PMOneService.reset();
  LireParamGeneraux();
  for (TPorteMonnaie* w : std::initializer_list<TPorteMonnaie*>{PMForfait.get(), PMTicket.get(), PMFrais.get(),
                                                                 PMCafeteria.get(), PMFoyer.get(), PMPhotocopie.get()}) {
    w->Individu = individu;
    w->Annee = annee_;
  }
  if (individu == 0) {
    PorteMonnaieForfaitCDS.Close();
    PorteMonnaieTicketCDS.Close();
    PMFraisCDS.Close();
    return;
  }

  // The rows are read before the calculated fields mean anything: the
  // wallets are filled from them first, then the fields computed again.
  ouvrirPorteMonnaie(PorteMonnaieForfaitCDS, individu, ServiceRestauration, SousServiceForfait);
  if (!PorteMonnaieForfaitCDS.IsEmpty()) {
    remplirResto(*PMForfait, PorteMonnaieForfaitCDS, GestionDecouvert, annee_, trimestre_);
    PMForfait->SetMontant(PMForfait->MontantCloture);  // no tariff reckoning here
  }
  ouvrirPorteMonnaie(PorteMonnaieTicketCDS, individu, ServiceRestauration, SousServiceTicket);
  if (!PorteMonnaieTicketCDS.IsEmpty()) {
    remplirResto(*PMTicket, PorteMonnaieTicketCDS, GestionDecouvert, annee_, trimestre_);
    PMTicket->Consomme = montant(PorteMonnaieTicketCDS, "CONSOMME");
    PMTicket->ConsommeRemisePrincipe = montant(PorteMonnaieTicketCDS, "CONSOMME_REMISEPRINCIPE");
  }
  ouvrirPorteMonnaie(PMFraisCDS, individu, ServiceProduits, 0);
  if (!PMFraisCDS.IsEmpty()) {
    remplirBase(*PMFrais, PMFraisCDS, GestionDecouvert, annee_, trimestre_);
    PMFrais->Aides = montant(PMFraisCDS, "AIDES");
    PMFrais->SetMontant(PMFrais->MontantCloture);
    TZylClientDataSet& ds = *selectCds_;
    ds.Close();
    ds.SetText(QStringLiteral("select sum(PAYE) as PAYE from PM_FRAIS_DETAIL where PORTE_MONNAIE = :PM"
                              " and FRAIS_LIEN is null"));
    ds.Params().ParamByName(QStringLiteral("PM")).SetAsInteger(PMFrais->Id);
    ds.Open();
    PMFrais->PayeNonAffecte = montant(ds, "PAYE");
    ds.Close();
  }
  chargerAnnuel(*PMCafeteria, individu, 5);
  chargerAnnuel(*PMFoyer, individu, 9);
  chargerAnnuel(*PMPhotocopie, individu, 7);

  AppliquerTarifs(regime >= 0 ? regime : RegimeIndividu(individu));
  if (FinanceOneService) construireOneService(individu);
  UpdateSoldesCDS();
  PMFraisCDS.RefreshCalcFields();
}

void TCDMMonnaie::AppliquerTarifs(int regime) {
  TPorteMonnaieForfait& f = *PMForfait;
  TPorteMonnaieTicket& t = *PMTicket;
  f.TarifExiste = f.TarifMultiple = t.TarifExiste = t.TarifMultiple = false;
  f.PrepaiementRegime = t.PrepaiementRegime = true;
  t.PrixRepas = Money();
  if (annee_ == 0) LireParamGeneraux();
  const int quart = trimestre_ >= 1 && trimestre_ <= 3 ? trimestre_ : 1;
  TZylClientDataSet& ds = *selectCds_;
  ds.Close();
  ds.SetText(QStringLiteral("select t.FORFAIT_TICKET, t.PREPAIEMENT, t.TARIF%1 as PRIX from TARIF t"
                            " join PRESTATION p on p.ID = t.PRESTATION"
                            " where t.REGIME = :REGIME and t.ANNEE = :ANNEE and p.SERVICE = 1 order by t.ID")
                 .arg(quart));
  ds.Params().ParamByName(QStringLiteral("REGIME")).SetAsInteger(regime);
  ds.Params().ParamByName(QStringLiteral("ANNEE")).SetAsInteger(annee_);
  ds.Open();
  int forfaits = 0;
  QList<Money> prix;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    const int genre = entier(ds, "FORFAIT_TICKET");
    if (genre == 1) {
      if (forfaits++ == 0) f.PrepaiementRegime = drapeau(ds, "PREPAIEMENT");
    } else if (genre == 2) {
      if (prix.isEmpty()) {
        t.PrepaiementRegime = drapeau(ds, "PREPAIEMENT");
        t.SetMontant(montant(ds, "PRIX"));
      }
      const Money p = montant(ds, "PRIX");
      if (!prix.contains(p)) prix.append(p);
      t.TarifExiste = true;
    }
  }
  ds.Close();
  f.TarifExiste = forfaits > 0;
  f.TarifMultiple = forfaits > 1;
  t.TarifMultiple = prix.size() > 1;
}

void TCDMMonnaie::UpdateSoldesCDS() {
  const auto majChamps = [this](TZylClientDataSet& ds, const TPorteMonnaieResto& w, bool ticket) {
    if (!ds.Active()) return;
    // A row being edited takes the figures in its edit buffer.
    if (ds.IsEditing())
      calculerChampsResto(ds, w, ticket);
    else
      ds.RefreshCalcFields();
  };
  majChamps(PorteMonnaieForfaitCDS, *PMForfait, false);
  majChamps(PorteMonnaieTicketCDS, *PMTicket, true);
}

void TCDMMonnaie::EditPorteMonnaieResto(int individu, int sousService, TZylClientDataSet& ds) {
  if (annee_ == 0) LireParamGeneraux();
  ds.Close();
  ds.SetText(QStringLiteral(" Select * from PORTE_MONNAIE  where INDIVIDU = :INDIVIDU and ANNEE = :ANNEE"
                            " and TRIMESTRE = :TRIMESTRE and SERVICE = 1 and SOUS_SERVICE = :SOUS_SERVICE"));
  ds.Params().ParamByName(QStringLiteral("INDIVIDU")).SetAsInteger(individu);
  ds.Params().ParamByName(QStringLiteral("ANNEE")).SetAsInteger(annee_);
  ds.Params().ParamByName(QStringLiteral("TRIMESTRE")).SetAsInteger(trimestre_);
  ds.Params().ParamByName(QStringLiteral("SOUS_SERVICE")).SetAsInteger(sousService);
  ds.Open();
  const bool nouveau = ds.IsEmpty();
  if (nouveau) {
    const int id = GetID(QStringLiteral("PORTE_MONNAIE"));
    ds.Append();
    ds.FieldByName(QStringLiteral("ID")).SetAsInteger(id);
  } else {
    ds.First();
    ds.Edit();
  }
  ds.FieldByName(QStringLiteral("INDIVIDU")).SetAsInteger(individu);
  ds.FieldByName(QStringLiteral("SOUS_SERVICE")).SetAsInteger(sousService);
  ds.FieldByName(QStringLiteral("SERVICE")).SetAsInteger(ServiceRestauration);
  ds.FieldByName(QStringLiteral("ANNEE")).SetAsInteger(annee_);
  ds.FieldByName(QStringLiteral("TRIMESTRE")).SetAsInteger(trimestre_);
  ds.FieldByName(QStringLiteral("RESPECT_REGIME")).SetAsInteger(1);
  ds.FieldByName(QStringLiteral("ISCLOTURER")).SetAsInteger(0);
  if (nouveau) {
    ds.FieldByName(QStringLiteral("CONSOMME")).SetAsInteger(0);
    ds.FieldByName(QStringLiteral("REPAS_CONSOMMES")).SetAsInteger(0);
  }
}

void TCDMMonnaie::ListerTrimestresClotures(int individu, int annee, int sousService) {
  if (annee_ == 0) LireParamGeneraux();
  TZylClientDataSet& ds = ListPMClotureCDS;
  QString sql = QStringLiteral("select * from PORTE_MONNAIE  where INDIVIDU = :INDIVIDU and SERVICE = 1"
                               " and SOUS_SERVICE = :SOUS_SERVICE and ANNEE = :ANNEE");
  if (annee == annee_) sql += QStringLiteral(" and trimestre <> :TRIMESTRE");
  sql += QStringLiteral(" order by TRIMESTRE");
  ds.Close();
  ds.SetText(sql);
  ds.Params().ParamByName(QStringLiteral("INDIVIDU")).SetAsInteger(individu);
  ds.Params().ParamByName(QStringLiteral("SOUS_SERVICE")).SetAsInteger(sousService);
  ds.Params().ParamByName(QStringLiteral("ANNEE")).SetAsInteger(annee);
  if (Param* p = ds.Params().FindParam(QStringLiteral("TRIMESTRE"))) p->SetAsInteger(trimestre_);
  ds.Open();
}
