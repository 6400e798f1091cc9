/*
 * Finds, creates and reads the wallet rows of PORTE_MONNAIE, identified by individual and,
 * depending on the service, by service, sub-service, year and quarter. A missing wallet is
 * searched, inserted, then searched again, so a row that another workstation made in between is
 * taken as the wallet. The current period sits in TrimestreInfo, which is reloaded whenever
 * ParamGenerauxCDS opens and stands in for a year or quarter given as 0. Many methods borrow the
 * same private datasets: searches run on selectCds_ and inserts mostly on cds_, so a result must
 * be read out before the next call reuses its dataset.
 */
#include "finance/cdm_monnaie.h"
#include <utility>
#include "finance/cdm_monnaie_champs.h"
#include "aids/quotient_familial_params.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/identifiers.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/sql_quote.h"
#include "platform/data/field.h"
#include "platform/db/db_error.h"
#include "platform/db/garde_ecriture.h"
#include <QtCore/QStringList>

using namespace monnaie_champs;

namespace {
// These numbers are stored in PORTE_MONNAIE.SERVICE. Several SQL texts below write 1 and 2
// literally, so a change here must be carried into them.
constexpr int ServiceRestauration = 1;
constexpr int ServiceProduits = 2;
// Not an owner: the constructor sets it only when duProgramme is true, and the destructor of that
// same object resets it.
TCDMMonnaie* g_monnaie = nullptr;

}  // namespace

// Null until an instance built with duProgramme has finished its constructor, and null again once
// that instance is destroyed.
TCDMMonnaie* CDMMonnaie() { return g_monnaie; }

// The order of the body matters. The datasets are bound to their connection first, because loading
// the quarter, the services and the switches already queries through them.
TCDMMonnaie::TCDMMonnaie(QObject* owner, QObject* connection, TVarnokeCSv2Ini* ini, bool duProgramme)
    : QObject(owner),
      ini_(ini),
      selectCds_(std::make_unique<TZylClientDataSet>()),
      select2Cds_(std::make_unique<TZylClientDataSet>()),
      getIdCds_(std::make_unique<TZylClientDataSet>()),
      cds_(std::make_unique<TZylClientDataSet>()),
      trimestreCds_(std::make_unique<TZylClientDataSet>()) {
  // Two ways to handle a refused update: the datasets of the second loop report it to the user,
  // while the private work datasets cancel in silence and leave the method using them to test the
  // result of ApplyUpdates.
  const auto surRefus = [this](ClientDataSet& ds, const UpdateError& e) { return ReconcileError(ds, e); };
  const auto refusTravail = [this](ClientDataSet& ds, const UpdateError& e) { return SelectCDSReconcileError(ds, e); };
  for (TZylClientDataSet* ds : {selectCds_.get(), select2Cds_.get(), getIdCds_.get(), cds_.get(), trimestreCds_.get()}) {
    lier(*ds, connection);
    ds->SetIdKeyOnly(true);
    ds->OnReconcileError = refusTravail;
  }
  for (TZylClientDataSet* ds : {&PorteMonnaieForfaitCDS, &PorteMonnaieTicketCDS, &PMFraisCDS, &ParamGenerauxCDS,
                                &ListPMClotureCDS, &ListPMOneServiceCDS, &MontantForfaitCDS, &MontantTicketCDS,
                                &ReconstatationCDS, &PassageCDS}) {
    lier(*ds, connection);
    ds->SetIdKeyOnly(true);
    ds->OnReconcileError = surRefus;
  }
  // The quarter follows PARAMETRES_GENERAUX each time its dataset is read again.
  ParamGenerauxCDS.AfterOpen = [this](DataSet&) { TrimestreInfo.Load(*trimestreCds_); };
  declarerChampsCalcules();
  PMForfait = std::make_unique<TPorteMonnaieForfait>();
  PMTicket = std::make_unique<TPorteMonnaieTicket>();
  PMFrais = std::make_unique<TPorteMonnaieFrais>();
  PMCafeteria = std::make_unique<TPorteMonnaieCafet>();
  PMFoyer = std::make_unique<TPorteMonnaieCafet>();
  PMPhotocopie = std::make_unique<TPorteMonnaiePhotocopie>();
  // Loaded directly once, because the AfterOpen handler above runs only when ParamGenerauxCDS is
  // opened, which has not happened yet.
  TrimestreInfo.Load(*trimestreCds_);
  ChargerServicesUtilises();
  TQuotientfamilialParams::Instance();
  lireSwitches();
  // Not created when the family quotient is off, so code using QuotientAide must test it first.
  if (UseQuotientFamilial()) QuotientAide = std::make_unique<TQuotientFamilialAide>();
  // Done last, so that CDMMonnaie() does not hand out an object that is still loading. If a step
  // above throws, the global pointer keeps its former value.
  if (duProgramme) g_monnaie = this;
}

TCDMMonnaie::~TCDMMonnaie() {
  // The test keeps a secondary instance from clearing the pointer to the program's own one when it
  // is destroyed.
  if (g_monnaie == this) g_monnaie = nullptr;
}

// The ini given to the constructor wins over the global one. The result may be null, so callers
// test it before reading a setting.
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
  // One account tied to a service is enough: a count of 0 gives false, 1 or 12 gives true. A
  // failed read returns 0 and so gives false too.
  ComptesParService = lire("select count(*) from COMPTE where service is not null") > 0;
  ds.Close();
}

// In debug mode the choice is left to DemanderReconcile; otherwise the user sees the database's
// message and the refused change is cancelled.
ReconcileAction TCDMMonnaie::ReconcileError(ClientDataSet&, const UpdateError& error) {
  if (IsDebugMode()) return DemanderReconcile(error);
  AfficheMessage(QStringLiteral("Impossible d'effectuer l'opération demandée. Fermer la fenêtre et réessayer. \rErreur : ") +
                 error.message);
  return ReconcileAction::Cancel;
}

// The refusal is not lost: ApplyUpdates still returns an error count above 0, which
// CreerPorteMonnaieFrais and GetIDPMFraisDetail use to look for the row made elsewhere.
ReconcileAction TCDMMonnaie::SelectCDSReconcileError(ClientDataSet&, const UpdateError&) {
  return ReconcileAction::Cancel;
}

// ---------------------------------------------------------------- services in use

void TCDMMonnaie::ChargerServicesUtilises() {
  // Two ini settings impose the list without asking the database. VRKPrintVersion is tested first,
  // so it wins when both are set.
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
    // Filled apart and copied to Services only after the last row, so a failure halfway through
    // does not leave a partial list.
    TNumerosServices lus;
    selectCds_->OpenSQL(QStringLiteral("select id from service where actif=1"));
    for (selectCds_->First(); !selectCds_->Eof(); selectCds_->Next())
      lus.append(selectCds_->FieldByName(QStringLiteral("ID")).AsInteger());
    selectCds_->Close();
    Services = lus;
  } catch (const std::exception&) {
    // Reached only when the read fails, and then services 1 to 9 count as used. A table without
    // active services is no failure: it gives an empty list.
    Services = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  }
}

bool TCDMMonnaie::IsServiceUtilise(int service) const { return Services.contains(service); }

// Keeps the order of the given list and drops the services not in use. highIndex is the last index
// looked at, itself included: with {1,2,3}, highIndex 1 and Services {2,3}, only 1 and 2 are
// examined and the result is {2}.
TNumerosServices TCDMMonnaie::FiltrerServicesUtilises(const TNumerosServices& services, int highIndex) const {
  // -1 is a special value meaning "no filter": the given list is ignored and all services in use
  // are returned.
  if (highIndex == -1) return Services;
  TNumerosServices filtres;
  // An index past the end is brought back to the last element: 9 on a list of three becomes 2. An
  // empty list gives -1 here, so the loop does not run.
  const int dernier = std::min(highIndex, int(services.size()) - 1);
  for (int i = 0; i <= dernier; ++i)
    if (IsServiceUtilise(services[i])) filtres.append(services[i]);
  return filtres;
}

TNumerosServices TCDMMonnaie::FiltrerServicesUtilises(const TNumerosServices& services) const {
  // Without this test an empty list would pass 0 - 1 = -1 to the other overload, which would
  // return every service in use instead of none.
  if (services.isEmpty()) return {};
  return FiltrerServicesUtilises(services, int(services.size()) - 1);
}

namespace {
// Builds the right-hand side of an SQL "in": {3,7} gives (3,7). Empty parentheses would be a
// syntax error, so an empty list becomes (0), which matches only rows whose service is 0.
QString enListeSQL(const TNumerosServices& services) {
  if (services.isEmpty()) return QStringLiteral("(0)");
  QStringList nombres;
  for (int s : services) nombres << QString::number(s);
  return QLatin1Char('(') + nombres.join(QLatin1Char(',')) + QLatin1Char(')');
}
}  // namespace

// Passing highIndex -1 gives all of Services, whatever the list holds.
QString TCDMMonnaie::GetServicesUtilisesSQL(const TNumerosServices& services, int highIndex) const {
  return enListeSQL(FiltrerServicesUtilises(services, highIndex));
}

QString TCDMMonnaie::GetServicesUtilisesSQL(const TNumerosServices& services) const {
  return enListeSQL(FiltrerServicesUtilises(services));
}

QString TCDMMonnaie::GetTousServicesUtilisesSQL() const {
  TNumerosServices tous;
  // Intersects 0 to 11 with Services, so a service numbered 12 or more is left out even when
  // active: Services {1,2,12} gives (1,2).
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
int TCDMMonnaie::GetID(const QString& nom) { return Identifiers::GetNewId(*getIdCds_, nom).toInt(); }

// Does nothing when the dataset is already open, so it does not refresh TrimestreInfo either;
// LireParamGeneraux forces the new read.
void TCDMMonnaie::ouvrirParamGeneraux() {
  if (!ParamGenerauxCDS.Active()) ParamGenerauxCDS.OpenSQL(QStringLiteral("select * from PARAMETRES_GENERAUX"));
}

void TCDMMonnaie::LireParamGeneraux() {
  // Closing first is what makes the next call really read again. The opening then fires AfterOpen,
  // which reloads the current quarter.
  ParamGenerauxCDS.Close();
  ouvrirParamGeneraux();
}

// Both columns are compared because quarter numbers come back every year: quarter 2 of last year
// is not the current quarter 2.
bool TCDMMonnaie::EstPeriodeCourante(const DataSet& ds) const {
  return entier(ds, "ANNEE") == TrimestreInfo.Annee && entier(ds, "TRIMESTRE") == TrimestreInfo.Trimestre;
}

// The values of the identifying columns the text names.
void TCDMMonnaie::lierIdentite(TZylClientDataSet& ds, int individu, int service, int annee, int trimestre,
                               int sousService) {
  // One table serves every kind of wallet: FindParam returns null for a column the SQL does not
  // name, and that value is skipped. A new identifying column must be added here and in the
  // similar table of monnaie_champs::insererPorteMonnaie.
  const std::pair<const char*, int> valeurs[] = {{"INDIVIDU", individu}, {"SERVICE", service},
                                                 {"SOUS_SERVICE", sousService}, {"TRIMESTRE", trimestre},
                                                 {"ANNEE", annee}};
  for (const auto& [nom, valeur] : valeurs)
    if (Param* p = ds.Params().FindParam(QString::fromLatin1(nom))) p->SetAsInteger(valeur);
}

// Leaves ds open in both cases: on the first matching row when it returns true, empty when it
// returns false. Year and quarter are used as given, so a caller that accepts 0 for "current" must
// replace it beforehand.
bool TCDMMonnaie::trouverPorteMonnaie(TZylClientDataSet& ds, int individu, int service, int annee, int trimestre,
                                      int sousService) {
  // The service decides which columns identify its wallet. With INDIVIDU and ANNEE, for instance,
  // the conditions become "INDIVIDU = :INDIVIDU and ANNEE = :ANNEE".
  const TIdentitePorteMonnaie identite = IdentitePorteMonnaie(service);
  QStringList conditions;
  for (const QString& c : identite.colonnes) conditions << c + QStringLiteral(" = :") + c;
  // In SQL "SERVICE = :SERVICE" is never true for a null, so a wallet without service needs its
  // own condition.
  if (identite.genre == TIdentitePorteMonnaie::SansService) conditions << QStringLiteral("SERVICE is null");
  ds.Close();
  // "ID + 0": ordered by ID the server walks the whole primary key in order
  // (every wallet of the school) to keep the one or two rows of the
  // individual's index; sorting those rows is the same order at a fraction.
  ds.SetText(QStringLiteral(" select * from PORTE_MONNAIE where ") + conditions.join(QStringLiteral(" and ")) +
             QStringLiteral(" order by ID + 0"));
  lierIdentite(ds, individu, service, annee, trimestre, sousService);
  ds.Open();
  const QString formatMontant = QStringLiteral("#,##0.00");
  // Runs before the empty test, so the money columns are formatted even when no wallet was found.
  // Going by field type covers whatever columns "select *" brings.
  for (int i = 0, n = ds.FieldCount(); i < n; ++i) {
    Field& f = ds.Fields(i);
    if (f.DataType() == FieldType::Money) f.DisplayFormat = formatMontant;
  }
  if (ds.IsEmpty()) return false;
  // The rows are sorted by ID, so if several match, the one with the lowest ID is the wallet used.
  ds.First();
  return true;
}

// Inserts through cds_, because the caller's search dataset may be selectCds_. The ID is passed as
// a function so that it is drawn inside the helper's try block, where a failure becomes the same
// error as a failed insert.
bool TCDMMonnaie::insererPorteMonnaie(int individu, int service, int annee, int trimestre, int sousService) {
  return monnaie_champs::insererPorteMonnaie(
      *cds_, [this] { return GetID(QStringLiteral("PORTE_MONNAIE")); }, individu, service, annee, trimestre, sousService);
}

// Returns true only when this call inserted the row. False covers a wallet already there, an
// individual of 0 or less without a wallet, and an insert that another workstation won. Apart from
// exceptions, ds is left open on the result.
bool TCDMMonnaie::TrouverOuCreerPorteMonnaie(int individu, int service, TZylClientDataSet& ds, int annee,
                                             int trimestre, int sousService) {
  if (annee == 0) annee = TrimestreInfo.Annee;
  if (trimestre == 0) trimestre = TrimestreInfo.Trimestre;
  // The search stands on the left of the "or" so that it runs even for an invalid individual: ds
  // is then open and empty rather than still showing an earlier wallet.
  if (trouverPorteMonnaie(ds, individu, service, annee, trimestre, sousService) || individu <= 0) return false;
  const bool cree = insererPorteMonnaie(individu, service, annee, trimestre, sousService);
  // Searching again loads the new row into ds, whether it was inserted here or by the workstation
  // that came first. Finding nothing at this point is a real failure.
  if (!trouverPorteMonnaie(ds, individu, service, annee, trimestre, sousService))
    throw Error(QStringLiteral("Impossible de créer le porte monnaie"));
  return cree;
}

void TCDMMonnaie::OuvrirPorteMonnaie(int individu, int service, TZylClientDataSet& ds, int annee, int trimestre,
                                     int sousService) {
  // A read-only workstation writes nothing: a missing wallet stays missing
  // and its loader computes it empty.
  const TVarnokeCSv2Ini* i = ini();
  if (!CreerManquants || (i != nullptr && i->ConsultationSeule)) {
    // trouverPorteMonnaie takes the period literally, so 0 is replaced here just as
    // TrouverOuCreerPorteMonnaie does on the other path.
    trouverPorteMonnaie(ds, individu, service, annee != 0 ? annee : TrimestreInfo.Annee,
                        trimestre != 0 ? trimestre : TrimestreInfo.Trimestre, sousService);
    return;
  }
  TrouverOuCreerPorteMonnaie(individu, service, ds, annee, trimestre, sousService);
}

// Creates the wallet when it is missing, without looking at CreerManquants; TrouverIDPorteMonnaie
// is the variant that only reads. The result is 0 only for an individual of 0 or less who has no
// wallet.
int TCDMMonnaie::GetIDPorteMonnaie(int individu, int service, int annee, int trimestre, int sousService) {
  TZylClientDataSet& ds = *selectCds_;
  TrouverOuCreerPorteMonnaie(individu, service, ds, annee, trimestre, sousService);
  const int id = ds.IsEmpty() ? 0 : entier(ds, "ID");
  ds.Close();
  return id;
}

// Writes nothing: 0 means that there is no such wallet. As elsewhere, a year or quarter of 0 means
// the current one.
int TCDMMonnaie::TrouverIDPorteMonnaie(int individu, int service, int annee, int trimestre, int sousService) {
  TZylClientDataSet& ds = *selectCds_;
  const bool trouve = trouverPorteMonnaie(ds, individu, service, annee != 0 ? annee : TrimestreInfo.Annee,
                                          trimestre != 0 ? trimestre : TrimestreInfo.Trimestre, sousService);
  const int id = trouve ? entier(ds, "ID") : 0;
  ds.Close();
  return id;
}

int TCDMMonnaie::GetIDPorteMonnaieFrais(int individu) { return GetIDPorteMonnaie(individu, ServiceProduits); }

// Fees and products share the wallet of service 2, so both methods return the same ID.
int TCDMMonnaie::GetIDPorteMonnaieProduits(int individu) { return GetIDPorteMonnaieFrais(individu); }

// Looks only in the current quarter and does not create. CreerPorteMonnaieResto calls it before
// its insert and again after a refused one.
int TCDMMonnaie::idPorteMonnaieResto(int individu, int sousService) {
  TZylClientDataSet& ds = *selectCds_;
  const bool trouve = trouverPorteMonnaie(ds, individu, ServiceRestauration, TrimestreInfo.Annee,
                                          TrimestreInfo.Trimestre, sousService);
  const int id = trouve ? entier(ds, "ID") : 0;
  ds.Close();
  return id;
}

// A wallet already there is left as it is: copying an individual twice, or
// two workstations at once, never makes a second one.
void TCDMMonnaie::CreerPorteMonnaieResto(int individu, int sousService) {
  const auto echec = [&](const QString& message) {
    return Error(QStringLiteral("Impossible de créer le Porte monnaies sous service ") + QString::number(sousService) +
                 QStringLiteral(" individu ID : ") + QString::number(individu) + QStringLiteral(" : ") + message);
  };
  TZylClientDataSet& ds = *cds_;
  try {
    if (idPorteMonnaieResto(individu, sousService) != 0) return;
    const int id = GetID(QStringLiteral("PORTE_MONNAIE"));
    ds.InWriteTransaction([&] {
      ds.Close();
      // The server fills in year and quarter from PARAMETRES_GENERAUX, whereas idPorteMonnaieResto
      // searches with TrimestreInfo, so TrimestreInfo must be up to date when this runs.
      ds.SetText(QStringLiteral(
          " insert into PORTE_MONNAIE (ID,individu,service,sous_service,trimestre,annee,  "
          "respect_regime,consomme,IsCloturer,repas_consommes,PRELEVEMENT) values (:ID,"
          ":INDIVIDU,1,:SOUS_SERVICE,(select trimestrecourant from parametres_generaux),"
          " (select anneecourante from parametres_generaux),1,0,0,0,0)"));
      parametre(ds, "ID", id);
      parametre(ds, "INDIVIDU", individu);
      parametre(ds, "SOUS_SERVICE", sousService);
      ds.Execute();
    });
  } catch (const std::exception& e) {
    // A uniqueness error counts as success only if the wallet can now be found. Otherwise it is
    // reported like any other failure, with the sub-service and the individual in the message.
    if (violationUnicite(e) && idPorteMonnaieResto(individu, sousService) != 0) return;
    throw echec(MessageException(e));
  }
}

// Prepares the row but saves nothing: ds is left in insert or edit state, and the caller must post
// and apply it.
void TCDMMonnaie::EditPorteMonnaieResto(int individu, int sousService, TZylClientDataSet& ds, bool sansId) {
  ds.Close();
  ds.SetText(QStringLiteral(" Select * from PORTE_MONNAIE  where INDIVIDU = :INDIVIDU and ANNEE = :ANNEE"
                            " and TRIMESTRE = :TRIMESTRE and SERVICE = 1 and SOUS_SERVICE = :SOUS_SERVICE"));
  parametre(ds, "INDIVIDU", individu);
  parametre(ds, "ANNEE", TrimestreInfo.Annee);
  parametre(ds, "TRIMESTRE", TrimestreInfo.Trimestre);
  parametre(ds, "SOUS_SERVICE", sousService);
  ds.Open();
  const bool nouveau = ds.IsEmpty();
  if (nouveau) {
    // With sansId the new row carries ID 0 and no number is drawn. An existing row keeps its own
    // ID in either case.
    const int id = sansId ? 0 : GetID(QStringLiteral("PORTE_MONNAIE"));
    ds.Append();
    ds.FieldByName(QStringLiteral("ID")).SetAsInteger(id);
  } else {
    ds.First();
    ds.Edit();
  }
  // Written for an existing wallet too, so posting the edit sets ISCLOTURER back to 0 and
  // RESPECT_REGIME back to 1.
  ds.FieldByName(QStringLiteral("INDIVIDU")).SetAsInteger(individu);
  ds.FieldByName(QStringLiteral("SOUS_SERVICE")).SetAsInteger(sousService);
  ds.FieldByName(QStringLiteral("SERVICE")).SetAsInteger(ServiceRestauration);
  ds.FieldByName(QStringLiteral("ANNEE")).SetAsInteger(TrimestreInfo.Annee);
  ds.FieldByName(QStringLiteral("TRIMESTRE")).SetAsInteger(TrimestreInfo.Trimestre);
  ds.FieldByName(QStringLiteral("RESPECT_REGIME")).SetAsInteger(1);
  ds.FieldByName(QStringLiteral("ISCLOTURER")).SetAsInteger(0);
  // The consumption counters are zeroed only on a new row; doing it on an existing one would wipe
  // out the meals already counted.
  if (nouveau) {
    ds.FieldByName(QStringLiteral("CONSOMME")).SetAsInteger(0);
    ds.FieldByName(QStringLiteral("REPAS_CONSOMMES")).SetAsInteger(0);
  }
}

// The fee wallet is yearly: neither the search nor the new row names a quarter. As with the
// restaurant wallet, ds is left in insert or edit state for the caller to post.
void TCDMMonnaie::EditPorteMonnaieFrais(int individu, int annee, TZylClientDataSet& ds, int id) {
  if (annee == 0) annee = TrimestreInfo.Annee;
  ds.Close();
  ds.SetText(QStringLiteral(" Select * from PORTE_MONNAIE  where INDIVIDU = :INDIVIDU and  service = 2 and "
                            " ANNEE = :ANNEE order by ID"));
  parametre(ds, "INDIVIDU", individu);
  parametre(ds, "ANNEE", annee);
  ds.Open();
  if (ds.IsEmpty()) {
    // The caller's id serves only for a new row, and 0 means draw one. When the wallet already
    // exists, id is ignored.
    const int nouveau = id != 0 ? id : GetID(QStringLiteral("PORTE_MONNAIE"));
    ds.Append();
    ds.FieldByName(QStringLiteral("ID")).SetAsInteger(nouveau);
  } else {
    ds.First();
    ds.Edit();
  }
  ds.FieldByName(QStringLiteral("INDIVIDU")).SetAsInteger(individu);
  ds.FieldByName(QStringLiteral("SERVICE")).SetAsInteger(ServiceProduits);
  ds.FieldByName(QStringLiteral("ANNEE")).SetAsInteger(annee);
  ds.FieldByName(QStringLiteral("ISCLOTURER")).SetAsInteger(0);
}

int TCDMMonnaie::CreerPorteMonnaieFrais(int individu, int id) {
  TZylClientDataSet& ds = *selectCds_;
  // Year 0 means the current year. If the wallet already exists this edits it, and the ID returned
  // at the end is that of the existing row, not the id passed in.
  EditPorteMonnaieFrais(individu, 0, ds, id);
  ds.Post();
  // A wallet of the year another workstation made meanwhile is refused by
  // the identity index (and cancelled silently): that one is the wallet.
  if (ds.ApplyUpdates(0) > 0) {
    // This search runs on the same selectCds_, so it replaces the refused row with the wallet
    // really stored.
    const int existant = GetIDPorteMonnaie(individu, ServiceProduits);
    if (existant == 0) throw Error(QStringLiteral("Impossible de créer le porte monnaie"));
    return existant;
  }
  const int cree = entier(ds, "ID");
  ds.Close();
  return cree;
}

// ---------------------------------------------------------------- balances of other periods and services

Money TCDMMonnaie::GetSoldeCloturer(int individu, int service) {
  // Services 1 and 2 are turned away because their balance has to be calculated. For the others
  // the stored closing balance of the current year is enough, and no row counts as zero.
  if (service == 1 || service == 2) throw Error(QStringLiteral("Appeler Calculator.calculSoldeIndividu"));
  TZylClientDataSet& ds = *selectCds_;
  ds.Close();
  ds.SetText(QStringLiteral("select soldecloturer from PORTE_MONNAIE where individu= :INDIVIDU and service= :SERVICE"
                            " and annee= :ANNEE"));
  parametre(ds, "INDIVIDU", individu);
  parametre(ds, "SERVICE", service);
  parametre(ds, "ANNEE", TrimestreInfo.Annee);
  ds.Open();
  const Money solde = ds.IsEmpty() ? Money() : ArrondiMontant(montant(ds, "SOLDECLOTURER"));
  ds.Close();
  return solde;
}

Money TCDMMonnaie::getSoldeRestoCloturer(int individu, int service, int annee, int trimestre, int sousService) {
  // A closing balance makes sense only for a period that is over, so asking for the current
  // quarter is treated as a programming error.
  if (annee == TrimestreInfo.Annee && trimestre == TrimestreInfo.Trimestre)
    throw Error(QStringLiteral(
        "Cette fonction \"getSoldeRestoCloturer\" ne peut pas être appelée pour le trimestre courant"));
  TZylClientDataSet& ds = *selectCds_;
  // This may insert the wallet of the past period when it is missing, so a call that looks like a
  // plain read can write.
  TrouverOuCreerPorteMonnaie(individu, service, ds, annee, trimestre, sousService);
  const Money solde = montant(ds, "SOLDECLOTURER");
  ds.Close();
  return solde;
}

Money TCDMMonnaie::GetBoursesSansService(int individu) {
  // Grants read ahead serve for one call only. With boursesLuesPour_ at 42, a first call for 42
  // returns the stored amount without a query and the next one queries. A first call for 7 also
  // drops the stored amount, then queries for 7. 0 means nothing was read ahead.
  if (boursesLuesPour_ != 0) {
    const bool lues = boursesLuesPour_ == individu;
    boursesLuesPour_ = 0;
    if (lues) return std::exchange(boursesLues_, Money());
  }
  TZylClientDataSet& ds = *selectCds_;
  ds.Close();
  ds.SetText(QStringLiteral("select BOURSES from porte_monnaie where service is null  and individu= :INDIVIDU"
                            " and annee= :ANNEE and trimestre= :TRIMESTRE"));
  parametre(ds, "INDIVIDU", individu);
  parametre(ds, "ANNEE", TrimestreInfo.Annee);
  parametre(ds, "TRIMESTRE", TrimestreInfo.Trimestre);
  ds.Open();
  const Money bourses = montant(ds, "BOURSES");
  ds.Close();
  return bourses;
}

Money TCDMMonnaie::GetPayeNonAffecte(int idPorteMonnaie) {
  TZylClientDataSet& ds = *selectCds_;
  ds.Close();
  // A line with a null FRAIS_LIEN belongs to no product; it is the one GetIDPMFraisDetail finds or
  // creates for fraisLien 0. The sum always yields exactly one row, even when no line matches.
  ds.SetText(QStringLiteral(" select sum(paye) as PAYE from PM_FRAIS_DETAIL where  PORTE_MONNAIE = :PM and"
                            " FRAIS_LIEN is null"));
  parametre(ds, "PM", idPorteMonnaie);
  ds.Open();
  const Money paye = montant(ds, "PAYE");
  ds.Close();
  return paye;
}

Money TCDMMonnaie::MontantFrais(int individu) {
  TZylClientDataSet& ds = *selectCds_;
  ds.Close();
  // The amount is computed by a stored procedure, so the fee rules behind it live in the database
  // and not here.
  ds.SetText(QStringLiteral("select mt from CalculMontantFrais(:INDIVIDU)"));
  parametre(ds, "INDIVIDU", individu);
  ds.Open();
  const Money mt = montant(ds, "MT");
  ds.Close();
  return mt;
}

// Also computed in the database, but with the regime and division supplied by the caller.
Money TCDMMonnaie::MontantFraisIndiv(int individu, int regime, int division) {
  TZylClientDataSet& ds = *selectCds_;
  ds.Close();
  ds.SetText(QStringLiteral("select mt from MtFraisIndiv(:INDIVIDU,:REGIME,:DIVISION)"));
  parametre(ds, "INDIVIDU", individu);
  parametre(ds, "REGIME", regime);
  parametre(ds, "DIVISION", division);
  ds.Open();
  const Money mt = montant(ds, "MT");
  ds.Close();
  return mt;
}

// Leaves the result open in ListPMClotureCDS. The rows are chosen by period alone; ISCLOTURER is
// not tested.
void TCDMMonnaie::OuvrirListePMCloture(int individu, int sousService, int annee) {
  TZylClientDataSet& ds = ListPMClotureCDS;
  QString sql = QStringLiteral("select * from PORTE_MONNAIE  where INDIVIDU = :INDIVIDU and SERVICE =  1"
                               " and SOUS_SERVICE = :SOUS_SERVICE and ANNEE = :ANNEE");
  // Only the current year has a quarter to leave out: if quarter 2 is current, quarters 1 and 3 of
  // this year are listed but 2 is not. For another year all its quarters are.
  if (annee == TrimestreInfo.Annee) sql += QStringLiteral(" and trimestre <> :TRIMESTRE");
  sql += QStringLiteral(" order by TRIMESTRE");
  ds.Close();
  ds.SetText(sql);
  parametre(ds, "INDIVIDU", individu);
  parametre(ds, "SOUS_SERVICE", sousService);
  parametre(ds, "ANNEE", annee);
  // The parameter exists only when the condition above was added, hence the search for it instead
  // of direct access.
  if (Param* p = ds.Params().FindParam(QStringLiteral("TRIMESTRE"))) p->SetAsInteger(TrimestreInfo.Trimestre);
  ds.Open();
}

// Takes the year before the sub-service, the reverse of OuvrirListePMCloture. All are int, so the
// compiler will not catch a swap.
void TCDMMonnaie::ListerTrimestresClotures(int individu, int annee, int sousService) {
  OuvrirListePMCloture(individu, sousService, annee);
}

// ---------------------------------------------------------------- fees and photocopier rows

int TCDMMonnaie::GetIDPMFraisDetail(int fraisLien, int idPorteMonnaie) {
  TZylClientDataSet& ds = *selectCds_;
  // Used for the first search and again after a refused insert. A fraisLien of 0 stands for the
  // line without product, which has to be searched with "is null".
  const auto ouvrir = [&] {
    ds.Close();
    ds.SetText(QStringLiteral(" select * from PM_FRAIS_DETAIL where PORTE_MONNAIE = :PM and ") +
               (fraisLien != 0 ? QStringLiteral("(FRAIS_LIEN = :LIEN)") : QStringLiteral("(FRAIS_LIEN is null)")) +
               QStringLiteral(" order by ID"));
    parametre(ds, "PM", idPorteMonnaie);
    if (Param* p = ds.Params().FindParam(QStringLiteral("LIEN"))) p->SetAsInteger(fraisLien);
    ds.Open();
  };
  ouvrir();
  if (ds.IsEmpty()) {
    const int id = GetID(QStringLiteral("PM_FRAIS_DETAIL"));
    ds.Append();
    ds.FieldByName(QStringLiteral("ID")).SetAsInteger(id);
    ds.FieldByName(QStringLiteral("PORTE_MONNAIE")).SetAsInteger(idPorteMonnaie);
    // Left null for 0, so that the "is null" search above finds this line next time.
    if (fraisLien != 0) ds.FieldByName(QStringLiteral("FRAIS_LIEN")).SetAsInteger(fraisLien);
    ds.FieldByName(QStringLiteral("ACTIF")).SetAsInteger(1);
    ds.Post();
    // A line another workstation made meanwhile is refused by the unique
    // index of a wallet's product (and cancelled): that one is the line.
    if (ds.ApplyUpdates(0) > 0) {
      ouvrir();
      if (ds.IsEmpty()) throw Error(QStringLiteral("Impossible de créer le porte monnaie"));
    }
  }
  // Reached with an existing line, the one just inserted or the one made elsewhere. If there are
  // several, the lowest ID is taken.
  ds.First();
  const int id = entier(ds, "ID");
  ds.Close();
  return id;
}

// Adds a product for one individual and the matching line in the wallet. The result is the ID of
// the PM_FRAIS_DETAIL line, not that of FRAIS_LIEN.
int TCDMMonnaie::AjouterFraisIndividu(int individu, int idPorteMonnaie, Money montantFrais, int produit) {
  TZylClientDataSet& ds = *cds_;
  int detail = 0;
  // Both inserts share one transaction, so a failure of the second does not leave a FRAIS_LIEN row
  // without its wallet line. FRAIS_LIEN comes first because the line refers to its ID.
  ds.InWriteTransaction([&] {
    const int lien = GetID(QStringLiteral("FRAIS_LIEN"));
    detail = GetID(QStringLiteral("PM_FRAIS_DETAIL"));
    ds.Close();
    ds.SetText(QStringLiteral("insert into FRAIS_LIEN (ID, REGROUPEMENT, VALEUR, FRAIS, DATE_FRAIS, MONTANT)"
                              " values (:ID, 5, :VALEUR, :FRAIS, :DATE_FRAIS, :MONTANT)"));
    parametre(ds, "ID", lien);
    parametre(ds, "VALEUR", individu);
    parametre(ds, "FRAIS", produit);
    ds.Params().ParamByName(QStringLiteral("DATE_FRAIS")).SetAsDateTime(DateTime::today());
    ds.Params().ParamByName(QStringLiteral("MONTANT")).SetAsMoney(montantFrais);
    ds.Execute();
    ds.Close();
    ds.SetText(QStringLiteral("insert into PM_FRAIS_DETAIL (ID, PORTE_MONNAIE, FRAIS_LIEN, ACTIF)"
                              " values (:ID, :PM, :LIEN, 1)"));
    parametre(ds, "ID", detail);
    parametre(ds, "PM", idPorteMonnaie);
    parametre(ds, "LIEN", lien);
    ds.Execute();
  });
  return detail;
}

int TCDMMonnaie::GetIDPhotocopieurIndiv(int individu, int prestation) {
  TZylClientDataSet& ds = *selectCds_;
  // Returns 0 when there is no counter, which both callers below test as false. It closes
  // selectCds_ each time and can therefore run again after a refused insert.
  const auto lire = [&] {
    ds.Close();
    ds.SetText(QStringLiteral("select id from PHOTOCOPIEUR_INDIV where INDIVIDU= :INDIVIDU and prestation= :PRESTATION"));
    parametre(ds, "INDIVIDU", individu);
    parametre(ds, "PRESTATION", prestation);
    ds.Open();
    const int id = entier(ds, "ID");
    ds.Close();
    return id;
  };
  if (const int id = lire()) return id;
  // Made on reading, empty: whoever looks (docs/sessions.md).
  const EcritureHorsEnregistrement vide(MotifHorsEnregistrement::PorteMonnaieVide);
  const int id = GetID(QStringLiteral("PHOTOCOPIEUR_INDIV"));
  // The insert goes through cds_, apart from the selectCds_ that the lookup uses.
  TZylClientDataSet& ins = *cds_;
  try {
    ins.InWriteTransaction([&] {
      ins.Close();
      ins.SetText(QStringLiteral("insert into PHOTOCOPIEUR_INDIV (id,individu,prestation) values (:ID,:INDIVIDU,:PRESTATION)"));
      parametre(ins, "ID", id);
      parametre(ins, "INDIVIDU", individu);
      parametre(ins, "PRESTATION", prestation);
      ins.Execute();
    });
  } catch (const std::exception& e) {
    // Another workstation made the counter meanwhile: it is the one.
    if (!violationUnicite(e)) throw;
    // If the counter still cannot be found, the uniqueness error came from something else and the
    // original exception goes on to the caller.
    if (const int existant = lire()) return existant;
    throw;
  }
  return id;
}

// ---------------------------------------------------------------- the balances engine's yearly wallets

// A yearly wallet read as it stands, never created.
void TCDMMonnaie::chargerAnnuel(TPorteMonnaie& w, int individu, int service) {
  TZylClientDataSet& ds = *selectCds_;
  // Starting from a fresh object keeps amounts of a previously loaded individual from surviving
  // when this one has no wallet. Existe and Service are then not set here, and the amounts keep
  // their defaults.
  w = TPorteMonnaie();
  w.Individu = individu;
  w.Annee = TrimestreInfo.Annee;
  w.AvecSoldeAnterieur = AvecSoldeAnterieur;
  // Quarter and sub-service are passed as 0, so this suits only services whose wallet is not
  // identified by them.
  if (trouverPorteMonnaie(ds, individu, service, TrimestreInfo.Annee, 0, 0)) {
    w.Existe = true;
    w.Id = entier(ds, "ID");
    w.Service = service;
    w.SoldeAnterieur = montant(ds, "SOLDE_ANTERIEUR");
    w.RemiseOrdre = montant(ds, "REMISE_ORDRE");
    w.Paye = montant(ds, "PAYE");
    w.Bourses = montant(ds, "BOURSES");
    w.MontantCloture = montant(ds, "MONTANT_CLOTURE");
    w.Prepaiement = entier(ds, "PREPAIEMENT") == 1;
    w.Prelevement = entier(ds, "PRELEVEMENT") == 1;
    // Read only when the overdraft switch is on, so lireSwitches must have run before. Otherwise
    // Decouvert keeps its default.
    if (GestionDecouvert) w.Decouvert = montant(ds, "DECOUVERT");
    w.Consomme = montant(ds, "CONSOMME");
    // Montant starts from the rounded closing amount, while MontantCloture keeps the value as
    // read.
    w.Montant = ArrondiMontant(w.MontantCloture);
  }
  ds.Close();
}

QString TCDMMonnaie::JeuHorsConnexion(const SqlConnection* connexion) const {
  // SommePorteMonnaieCDS is bound later, to SelectCDS's connection.
  const std::pair<const char*, const TZylClientDataSet*> jeux[] = {
      {"SelectCDS", selectCds_.get()},
      {"Select2CDS", select2Cds_.get()},
      {"GetIDCDS", getIdCds_.get()},
      {"CDS", cds_.get()},
      {"TrimestreCDS", trimestreCds_.get()},
      {"PorteMonnaieForfaitCDS", &PorteMonnaieForfaitCDS},
      {"PorteMonnaieTicketCDS", &PorteMonnaieTicketCDS},
      {"PMFraisCDS", &PMFraisCDS},
      {"ParamGenerauxCDS", &ParamGenerauxCDS},
      {"ListPMClotureCDS", &ListPMClotureCDS},
      {"ListPMOneServiceCDS", &ListPMOneServiceCDS},
      {"MontantForfaitCDS", &MontantForfaitCDS},
      {"MontantTicketCDS", &MontantTicketCDS},
      {"ReconstatationCDS", &ReconstatationCDS},
      {"PassageCDS", &PassageCDS},
  };
  // Stops at the first dataset bound to another connection and returns its name; a null string
  // means that all of them match. A dataset added to the constructor must be added to the table
  // above, or it goes unchecked.
  for (const auto& [nom, ds] : jeux)
    if (ds->BoundSQLConnection() != connexion) return QString::fromLatin1(nom);
  return QString();
}

// ------------------------------------------------------------ shared row helpers

namespace monnaie_champs {

void lier(TZylClientDataSet& ds, QObject* connection) { BindToConnectionOrGlobal(ds, connection); }

// Leaves the dataset open on the result, so closing it is up to the caller. The text is read as
// Latin-1, so accented characters from a UTF-8 source would be garbled.
void ouvrir(TZylClientDataSet& ds, const char* sql, Valeurs valeurs) {
  ds.Close();
  ds.SetText(QString::fromLatin1(sql));
  for (const auto& [nom, valeur] : valeurs) parametre(ds, nom, valeur);
  ds.Open();
}

// The pointer form of dynamic_cast gives null for an exception that is not a DbError, so any
// exception can be passed and simply yields false.
bool violationUnicite(const std::exception& e) {
  const auto* db = dynamic_cast<const DbError*>(&e);
  return db && db->is(DbError::Kind::UniqueViolation);
}

// Returns false only when the unique index refuses the row, which tells the caller to search
// again. Every other standard exception becomes the general creation error, and its own message is
// dropped.
bool insererPorteMonnaie(TZylClientDataSet& ds, const std::function<int()>& nouvelId, int individu, int service,
                         int annee, int trimestre, int sousService) {
  const TIdentitePorteMonnaie identite = IdentitePorteMonnaie(service);
  QStringList colonnes{QStringLiteral("ID"), QStringLiteral("PREPAIEMENT")};
  colonnes << identite.colonnes;
  // The wallet of service 2 is inserted without RESPECT_REGIME, so that column is left to the
  // database's default.
  if (service != ServiceProduits) colonnes << QStringLiteral("RESPECT_REGIME");
  QStringList valeurs;
  // Derived from the column list to keep both in the same order: ID and PREPAIEMENT give :ID and
  // :PREPAIEMENT.
  for (const QString& c : colonnes) valeurs << QLatin1Char(':') + c;
  // An empty wallet made on reading, whoever looks (docs/sessions.md).
  const EcritureHorsEnregistrement vide(MotifHorsEnregistrement::PorteMonnaieVide);
  try {
    const int id = nouvelId();
    ds.InWriteTransaction([&] {
      ds.Close();
      ds.SetText(QStringLiteral("insert into PORTE_MONNAIE (") + colonnes.join(QLatin1Char(',')) +
                 QStringLiteral(") values (") + valeurs.join(QLatin1Char(',')) + QLatin1Char(')'));
      // Holds a value for each column that may occur. Those absent from this service's insert have
      // no parameter and are skipped, as RESPECT_REGIME is for service 2.
      const std::pair<const char*, int> donnees[] = {
          {"ID", id},           {"PREPAIEMENT", 1},          {"RESPECT_REGIME", 1}, {"INDIVIDU", individu},
          {"SERVICE", service}, {"SOUS_SERVICE", sousService}, {"TRIMESTRE", trimestre}, {"ANNEE", annee}};
      for (const auto& [nom, valeur] : donnees)
        if (Param* p = ds.Params().FindParam(QString::fromLatin1(nom))) p->SetAsInteger(valeur);
      ds.Execute();
    });
    return true;
  } catch (const std::exception& e) {
    if (violationUnicite(e)) return false;
    throw Error(QStringLiteral("Impossible de créer le porte monnaie"));
  }
}

}  // namespace monnaie_champs
