/*
 * Creates and prepares the datasets the program shares, then derives its activation flags from
 * them. Creation attaches the handlers, binds the datasets to the server's providers or to a
 * database connection, and goes on in numbered steps where later ones use flags and query texts
 * set by earlier ones. A failed binding ends the program, while most later read failures are
 * logged or leave a flag at a default. SelectCDS serves as the shared scratch dataset for probing
 * columns and reading parameters. After creation, dataset events carry the work: they compute
 * display fields, give new rows their identifiers and send some changes to the database as soon as
 * they are posted.
 */
#include "app/data/cdm.h"
#include "app/data/cdm_modules.h"
#include "app/session/etab_selected.h"
#include "foundation/common/bank_settings.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/sql_quote.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/update_delta.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/garde_ecriture.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

namespace {
// Set by the constructor and cleared by the destructor; cdm() returns null outside that span.
Tcdm* g_cdm = nullptr;
// Both hooks are static state, independent of any Tcdm, so they can be set before the module is
// created, which is when they are first used.
Tcdm::DemandeFin g_demandeFin;
Tcdm::ListeSecondModule g_listeSecondModule;

// The text of the error is appended to this prefix.
const QString ServeurIntrouvable =
    QStringLiteral("Serveur introuvable, l'application va être arrétée. Erreur : ");

// The columns of PARAMETRES_GENERAUX that older databases may lack: their
// fields stay calculated and empty there.
const char* const ColonnesOptionnellesParamGeneraux[] = {
    "RESPONSABLE_PRELEV", "RESPONSABLE_PRELEV2", "BLOQUER_DEBITEUR_FORFAIT", "NUM_FQE_USE_AN",
    "NUM_FQE_ETAB",       "ORT_VALIDER",         "POSTPAIEMENT_IF_PRELEV",   "QUOTIENT_FAMILIAL_DATE",
    "USE_FERIE_ON_ACCES"};

const char* const ChampsFormatBourses[] = {"TAUX1",        "TAUX2",        "TAUX3",        "PARTCYCLE1",
                                           "PARTCYCLE2",   "PRIMEENTREE2", "PRIMEENTREE1", "PRIMEENTREET",
                                           "BOURSEMERITE", "PRIMEINTERNAT", "PRIMEQUALIF", "PRIMEEQUIP"};

const char* const ChampsHeureRepas[] = {"HEURE_DEBUT", "HEURE_FIN", "HDEB_RESA", "HFIN_RESA"};

// Reads a flag from the current row: true for the integer 1 alone, so 0, 2 and null give false, as
// do a closed or empty dataset and an unknown field. Callers can therefore use it after a failed
// open or on an older database without testing anything first.
bool champEgalUn(const DataSet& ds, const char* name) {
  if (!ds.Active() || ds.IsEmpty()) return false;
  const Field* f = ds.FindField(QString::fromLatin1(name));
  // IsStored rejects fields that were declared without a column behind them; they exist in the
  // dataset but carry no database value.
  return f && f->IsStored() && !f->IsNull() && f->AsInteger() == 1;
}

// A hook, when set, replaces the default stop entirely.
void demanderFin() {
  if (g_demandeFin) {
    g_demandeFin();
    return;
  }
  // Creation may run before the event loop has started, when a direct quit would have no effect.
  // The queued call is kept and takes effect once the loop runs.
  if (QCoreApplication::instance())
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}
}  // namespace

Tcdm* cdm() { return g_cdm; }

// Giving an empty function restores the default stop of demanderFin.
void Tcdm::SetDemandeFin(DemandeFin hook) { g_demandeFin = std::move(hook); }
void Tcdm::SetListeSecondModule(ListeSecondModule source) { g_listeSecondModule = std::move(source); }

// The global pointer is set before the creation steps so that code called from them can already
// reach this module through cdm(). That code sees a module still being prepared.
Tcdm::Tcdm(QObject* owner) : QObject(owner) {
  g_cdm = this;
  DataModuleCreate();
}

Tcdm::~Tcdm() {
  DataModuleDestroy();
  // The test keeps the pointer intact if another instance has taken it over in the meantime.
  if (g_cdm == this) g_cdm = nullptr;
}

// Runs from the destructor's body, so the pooled queries are released while the module's own
// datasets still exist.
void Tcdm::DataModuleDestroy() { PoolRequetes.clear(); }

// The order is a contract with the `noms` table of lierDatasets, which pairs the two lists by
// position. A dataset added or moved here needs the same change there, otherwise it and the ones
// after it get wrong names, or the table is read past its end.
QList<TZylClientDataSet*> Tcdm::clientDatasets() {
  return {&ServiceCDS,      &ServicesPrestationCDS, &ServicePassageCDS, &Sous_ServiceCDS,  &PrestationCDS,
          &RegimeCDS,       &DivisionCDS,           &EtablissementCDS,  &AccesCDS,         &HeureCDS,
          &TarifCDS,        &LecteurPrestCDS,       &Prest_lecteurCDS,  &AllLecteursCDS,   &RepasCDS,
          &ListIndividuCDS, &ParamGenerauxCDS,      &ParamBoursesCDS,   &InfosbaseCDS,     &PrestationOfRegimeCDS,
          &SelectCDS,       &SelectCDS2,            &ExecCDS,           &GroupeCDS,        &ParamAppliSDS,
          &CDSQuotientFamilial, &CDSBaseInfos,      &CDSPARAM_RESA};
}

// ---------------------------------------------------------------- creation

void Tcdm::DataModuleCreate() {
  // 1. Every dataset bound; without the server the program cannot go on.
  declarerEvenements();
  // The handlers are attached before this point because the datasets start opening from here on,
  // and an open must find its AfterOpen and OnCalcFields in place.
  try {
    lierDatasets();
  } catch (const std::exception& e) {
    // Creation stops here: the message is shown, the end is requested and none of the later steps
    // runs, so their flags keep their initial values.
    erreurCreation_ = true;
    AfficheMessage(ServeurIntrouvable + MessageException(e));
    demanderFin();
    return;
  }
  // 2.
  lireParamAppli();
  // 3.
  construireRequetesEtab();
  // 4.
  construireListeReferences();
  // 5.
  lireParametresGeneraux();
  // 6. The service lists (step 9) are needed by the lists opened here.
  construireRequetesServices();
  // Without global settings the program counts as a full workstation and opens the shared lists.
  const bool etatsSeuls = GlobalIni() && GlobalIni()->ReportsOnly;
  if (!etatsSeuls) OpenSharedDatasetLists(*this);
  // 7. The unique constraint of BIC_CODE_BANQUE is not dropped here: the
  // schema has none, and DDL at each start would race the other workstations.
  declarerChamps(AccesCDS, QStringLiteral("select first 0 * from ACCES"),
                 {{QStringLiteral("FERIE"), FieldType::SmallInt, 0}});
  // 8.
  lireActivations();
  // 9. The service and prestation queries were set before step 6 (the
  // lists opened there read them); the prestations are open from now on.
  if (!etatsSeuls && !PrestationCDS.Active()) {
    // PrestationCDS is in the list opened at step 6, so this is a second attempt for when that one
    // failed. A new failure is logged and creation goes on.
    try {
      PrestationCDS.Open();
    } catch (const std::exception& e) {
      LogError(QStringLiteral("Ouverture des prestations"), e);
    }
  }
  // 10.
  lireVersionProduit();
  // OGIL's status of a division means something only with the OGIL link.
  try {
    // An error while asking about the link counts as no link.
    lienOgil_ = CdmModules::LienOGIL();
  } catch (const std::exception&) {
    lienOgil_ = false;
  }
  // Without the link the field is declared Calculated, so it stays empty even where the column
  // exists and holds old values.
  declarerChamps(DivisionCDS, QStringLiteral("select first 0 * from DIVISION"),
                 {{QStringLiteral("OGIL_STATUT"), FieldType::String, 10,
                   lienOgil_ ? FieldKind::Data : FieldKind::Calculated}});
  declarerChamps(CDSQuotientFamilial, QStringLiteral("select first 0 * from QUOTIENT_FAMILIAL"),
                 {{QStringLiteral("TRANCHE"), FieldType::String, 30},
                  {QStringLiteral("MONTANT_TICKET"), FieldType::Money, 2},
                  {QStringLiteral("VALEUR_QF"), FieldType::Money, 2}},
                 {{QStringLiteral("display"), FieldType::String, 100},
                  {QStringLiteral("display_ticket"), FieldType::String, 100},
                  {QStringLiteral("tranchedes"), FieldType::String, 100}});
  // The && matters: the count names ANTI_PASS_BACK_SEC, so it is sent only once the column is
  // known to exist. With the column present, one reader with a value above 0 is enough to give
  // true. An error on either query gives false.
  try {
    AntiPassBackActif =
        ColonneExiste(BoundAttachment(CDSBaseInfos), QStringLiteral("LECTEUR"), QStringLiteral("ANTI_PASS_BACK_SEC")) &&
                        entierSQL(QStringLiteral("select count(*) from LECTEUR where ANTI_PASS_BACK_SEC  > 0")) > 0;
  } catch (const std::exception&) {
    AntiPassBackActif = false;
  }
}

// Has to run before any dataset is opened. The handlers capture this module, which is valid
// because the datasets are its own members and go away with it.
void Tcdm::declarerEvenements() {
  ParamGenerauxCDS.OnCalcFields = [this](DataSet& ds) { ParamGenerauxCDSCalcFields(ds); };
  ListIndividuCDS.OnCalcFields = [this](DataSet& ds) { ListIndividuCDSCalcFields(ds); };
  CDSQuotientFamilial.OnCalcFields = [this](DataSet& ds) { CDSQuotientFamilialCalcFields(ds); };
  CDSQuotientFamilial.AfterOpen = [](DataSet& ds) {
    // Amounts the table lacks are skipped: FindField gives null for them. The format changes the
    // display and not the stored value.
    for (const char* name : {"MONTANT", "MONTANT_TICKET"})
      if (Field* f = ds.FindField(QString::fromLatin1(name))) f->DisplayFormat = QStringLiteral("#,##0.00 €");
  };
  RepasCDS.AfterOpen = [](DataSet& ds) {
    for (const char* name : ChampsHeureRepas)
      if (Field* f = ds.FindField(QString::fromLatin1(name))) f->DisplayFormat = QStringLiteral("hh:mm");
  };
  // This handler can insert the missing settings row, so opening ParamAppliSDS may write to the
  // database.
  ParamAppliSDS.AfterOpen = [this](DataSet& ds) { ParamAppliSDSAfterOpen(ds); };
  ParamBoursesCDS.AfterOpen = [this](DataSet& ds) { ParamBoursesCDSAfterOpen(ds); };

  // Services are the one table here with both an insert and a post handler: the new row gets its
  // ID on insert and is sent to the database on post. Regimes, divisions and groups get an ID but
  // no post handler.
  ServiceCDS.AfterInsert = [this](DataSet& ds) { ServiceCDSAfterInsert(ds); };
  ServiceCDS.AfterPost = [this](DataSet& ds) { ServiceCDSAfterPost(ds); };
  RegimeCDS.AfterInsert = [this](DataSet& ds) { RegimeCDSAfterInsert(ds); };
  RegimeCDS.AfterApplyUpdates = [this](DataSet& ds) { RegimeCDSAfterApplyUpdates(ds); };
  DivisionCDS.AfterInsert = [this](DataSet& ds) { DivisionCDSAfterInsert(ds); };
  GroupeCDS.AfterInsert = [this](DataSet& ds) { GroupeCDSAfterInsert(ds); };
  CDSPARAM_RESA.AfterPost = [this](DataSet& ds) { CDSPARAM_RESAAfterPost(ds); };
  // Posting and deleting share one handler, so a removed parameter is written as promptly as a
  // changed one.
  ParamsSDS.AfterPost = [this](DataSet& ds) { ParamsSDSApplyUpdates(ds); };
  ParamsSDS.AfterDelete = [this](DataSet& ds) { ParamsSDSApplyUpdates(ds); };
}

// The fields of a dataset are fixed once, from the columns the database has
// now (read by `sonde`, a select that returns no row): an optional column it
// lacks is declared too and, having no column, stays a calculated field that
// is always empty. An optional field declared Calculated stays so even when
// the column exists. When the probe fails the fields follow the columns at
// each open, the calculated fields still declared.
void Tcdm::declarerChamps(DataSet& ds, const QString& sonde, const QList<ChampDeclare>& optionnels,
                          const QList<ChampDeclare>& calcules) {
  // Finds the optional declaration of a column. Case is ignored because the names in the lists are
  // written in mixed case, such as "display", while the database may report them otherwise.
  auto optionnel = [&](const QString& nom) -> const ChampDeclare* {
    for (const ChampDeclare& c : optionnels)
      if (c.nom.compare(nom, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
  };
  // Starts from nothing, so fields declared on the dataset beforehand are lost. Callers must add
  // lookup fields after this call.
  ds.ClearDeclaredFields();
  try {
    SelectCDS.OpenSQL(sonde);
    // The definitions are copied before the close, since SelectCDS is shared and the next probe
    // replaces them.
    QList<FieldDef> colonnes = SelectCDS.FieldDefs().Items();
    SelectCDS.Close();
    for (const FieldDef& d : colonnes) {
      const ChampDeclare* o = optionnel(d.name);
      // An existing column whose optional entry is not of kind Data is skipped here and added
      // below with its own kind. For OGIL_STATUT without the link, the column is passed over in
      // this loop and then declared Calculated.
      if (o && o->kind != FieldKind::Data) continue;
      ds.AddField(d.name, d.type, d.size);
    }
    // Columns already added are left alone. With NO_CONTROL present in PRESTATION the field comes
    // from the loop above; with it missing, FindField gives null and the field is declared here.
    for (const ChampDeclare& c : optionnels)
      if (!ds.FindField(c.nom)) ds.AddField(c.nom, c.type, c.taille, c.kind);
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Lecture des colonnes (") + sonde + QLatin1Char(')'), e);
    // Removes what was added before the error: a partial list would hide the remaining columns,
    // whereas no list lets them follow the query.
    ds.ClearDeclaredFields();
  }
  // Placed after the try so that the calculated fields, which the OnCalcFields handlers write to
  // by name, exist even when the probe failed.
  for (const ChampDeclare& c : calcules) ds.AddField(c.nom, c.type, c.taille, FieldKind::Calculated);
}

// Each condition that prevents binding throws with its own text, and the message ends up in the
// one shown by DataModuleCreate. The server module is tested before its connection, and the
// connection before the provider is looked up.
void Tcdm::lierProvider(TZylClientDataSet& ds, const char* provider, const QString& sql) {
  TServeurRDM* serveur = ServeurRDM();
  if (!serveur) throw Error(QStringLiteral("Module serveur non créé"));
  if (!serveur->Connected()) throw Error(QStringLiteral("Connexion à la base de données fermée"));
  DataSetProvider* p = serveur->Provider(QString::fromLatin1(provider));
  if (!p) throw Error(QStringLiteral("Fournisseur inconnu : ") + QString::fromLatin1(provider));
  ds.AttachProvider(p);
  ds.SetCommandText(sql);
}

void Tcdm::lierConnexionGlobale(TZylClientDataSet& ds) {
  // The binding returns no result to this function, so its success is judged afterwards by the
  // provider it should have installed.
  BindToGlobalConnection(ds);
  if (!ds.HasInternalProvider() || !GetGlobalConnection())
    throw Error(QStringLiteral("Connexion à la base de données fermée"));
}

// Tests that the server module exists but not that it is connected; in lierDatasets the provider
// bindings come first and have already thrown if the connection is closed.
void Tcdm::lierDbExpress(TZylSimpleDataSet& ds, const QString& sql) {
  TServeurRDM* serveur = ServeurRDM();
  if (!serveur) throw Error(QStringLiteral("Module serveur non créé"));
  ds.SetConnection(serveur->Database());
  ds.SetCommandText(sql);
}

void Tcdm::lierDatasets() {
  // Named as the forms and the logs know them.
  const char* const noms[] = {"ServiceCDS",      "ServicesPrestationCDS", "ServicePassageCDS", "Sous_ServiceCDS",
                              "PrestationCDS",   "RegimeCDS",             "DivisionCDS",       "EtablissementCDS",
                              "AccesCDS",        "HeureCDS",              "TarifCDS",          "LecteurPrestCDS",
                              "Prest_lecteurCDS", "AllLecteursCDS",       "RepasCDS",          "ListIndividuCDS",
                              "ParamGenerauxCDS", "ParamBoursesCDS",      "InfosbaseCDS",      "PrestationOfRegimeCDS",
                              "SelectCDS",       "SelectCDS2",            "ExecCDS",           "GroupeCDS",
                              "ParamAppliSDS",   "CDSQuotientFamilial",   "CDSBaseInfos",      "CDSPARAM_RESA"};
  // Each dataset takes the name at its own position in the table above, so the two lists must keep
  // the same length and order.
  const QList<TZylClientDataSet*> clients = clientDatasets();
  for (int i = 0; i < clients.size(); ++i) clients[i]->setObjectName(QString::fromLatin1(noms[i]));
  VieScolaireSDS.setObjectName(QStringLiteral("VieScolaireSDS"));
  ParamsSDS.setObjectName(QStringLiteral("ParamsSDS"));
  ExecuteCDS.setObjectName(QStringLiteral("ExecuteCDS"));
  SelectSDS.setObjectName(QStringLiteral("SelectSDS"));
  // All datasets share one reconcile handler, so a refused update is reported in the same way
  // whichever table it concerns.
  for (TZylClientDataSet* ds : clients)
    ds->OnReconcileError = [this](ClientDataSet& d, const UpdateError& e) { return Reconcile(d, e); };
  // These four are not in the list returned by clientDatasets, so they need their own loop,
  // through their common base class.
  for (ClientDataSet* ds : std::initializer_list<ClientDataSet*>{&VieScolaireSDS, &ParamsSDS, &ExecuteCDS, &SelectSDS})
    ds->OnReconcileError = [this](ClientDataSet& d, const UpdateError& e) { return Reconcile(d, e); };

  lierProvider(ServiceCDS, "ServiceProvider", QStringLiteral("select * from SERVICE order by ID"));
  // Bound without a query: the text depends on the services in use and is set by
  // construireRequetesServices before the lists are opened.
  lierProvider(ServicesPrestationCDS, "ServiceProvider");
  // Differs from ServiceCDS by leaving out the service with id 2.
  lierProvider(ServicePassageCDS, "ServiceProvider", QStringLiteral("select * from SERVICE where id <> 2 order by ID"));
  lierProvider(Sous_ServiceCDS, "SousServiceProvider");
  lierProvider(PrestationCDS, "PrestationProvider");
  lierProvider(RegimeCDS, "RegimeProvider", QStringLiteral("select * from REGIME order by designation"));
  lierProvider(DivisionCDS, "DivisionProvider", QStringLiteral("select * from DIVISION order by designation "));
  lierProvider(EtablissementCDS, "EtablissementProvider",
               QStringLiteral("select * from ETABLISSEMENT order by designation "));
  lierProvider(AccesCDS, "AccesProvider");
  lierProvider(HeureCDS, "HeureAccesProvider", QStringLiteral("select * from HEURE_ACCES"));
  lierProvider(TarifCDS, "TarifProvider");
  lierProvider(LecteurPrestCDS, "LecteurPrestProvider");
  // Shares its provider with LecteurPrestCDS but has its own text; the :ID parameter restricts the
  // rows to one prestation.
  lierProvider(Prest_lecteurCDS, "LecteurPrestProvider",
               QStringLiteral("select * from prestation_lecteur where prestation =:ID"));
  lierProvider(AllLecteursCDS, "LecteurProvider");
  lierProvider(RepasCDS, "repasProvider");
  lierProvider(ListIndividuCDS, "ListIndividuProvider");
  lierProvider(ParamGenerauxCDS, "ParamGenerauxProvider");
  lierProvider(ParamBoursesCDS, "ParamBourseProvider", QStringLiteral("select * from PARAM_BOURSES where ID = 1"));
  lierProvider(InfosbaseCDS, "QueryProvider", QStringLiteral("select * from INFOSBASE"));
  // Joins through TARIF, so a prestation appears for a regime when a tariff links the two, and
  // more than once if several tariffs do.
  lierProvider(PrestationOfRegimeCDS, "QueryProvider",
               QStringLiteral("select prestation, p.designation from prestation p, tarif t where p.ID = t.prestation "
                              "and  regime=:IDRegime "));
  // SelectCDS has no fixed text: declarerChamps and lireParametresGeneraux open it with their own
  // queries and close it again.
  lierProvider(SelectCDS, "QueryProvider");
  lierProvider(SelectCDS2, "QueryProvider");
  lierProvider(ExecCDS, "ExecuteProvider");

  for (TZylClientDataSet* ds : {&GroupeCDS, &ParamAppliSDS, &CDSQuotientFamilial, &CDSBaseInfos, &CDSPARAM_RESA})
    lierConnexionGlobale(*ds);
  // Opened during the binding, inside the try of DataModuleCreate. A failure to read GROUPE
  // therefore ends creation just like a failed binding.
  GroupeCDS.OpenSQL(QStringLiteral("select * from GROUPE order by designation"));
  ParamAppliSDS.SetCommandText(QStringLiteral("select * from PARAM_APPLI"));
  CDSPARAM_RESA.SetCommandText(QStringLiteral("select * from PARAM_RESA"));

  lierDbExpress(VieScolaireSDS, QStringLiteral("select * from PARAM_VIE_SCOLAIRE"));
  lierDbExpress(ParamsSDS, QStringLiteral("select * from PARAMS"));
  lierDbExpress(ExecuteCDS, QString());
  lierDbExpress(SelectSDS, QString());
}

// Must come before the steps that read ParamAppliSDS or the badge flags. The open also runs
// ParamAppliSDSAfterOpen, which can create the missing row, so the flags below are read after that
// has happened.
void Tcdm::lireParamAppli() {
  try {
    ParamAppliSDS.Open();
  } catch (const std::exception&) {
    // An unreadable PARAM_APPLI leaves every flag it gives at its default.
  }
  BadgeTempoActif = champEgalUn(ParamAppliSDS, "BADGE_TEMPO_ACTIF");
  BadgeTempoEtBadge1 = champEgalUn(ParamAppliSDS, "BADGE_TEMPO_AND_BADGE1");
}

// Runs after lireParamAppli because BadgeTempoActif decides whether BADGE_TEMPO is in the query.
// It replaces the texts of the establishment and division lists only when a filter is in force.
void Tcdm::construireRequetesEtab() {
  const TEtabSelected* etab = EtabSelected;
  // The filter text is tested as well as the active flag: an empty condition would leave a "where"
  // with nothing behind it.
  const bool selection = etab && etab->FiltreActif() && !etab->GetFiltreEtab(QStringLiteral("e.id")).isEmpty();
  // Left joins keep individuals who have no division, regime or establishment. The text must go on
  // starting with "select ", exactly seven characters, because the probe at the end of this method
  // drops that many and puts "select first 0 " in their place.
  const QString debut =
      QStringLiteral("select i.id, nom, prenom, badge, statut, regime, division, r.designation as dlregime, ") +
      (BadgeTempoActif ? QStringLiteral(" BADGE_TEMPO,") : QString()) +
      QStringLiteral("d.designation as dldivision, i.etablissement, e.designation as dlEtab ") +
      QStringLiteral("from INDIVIDU i left join DIVISION d on i.division = d.id ") +
      QStringLiteral("left join REGIME r on i.regime = r.id ") +
      QStringLiteral("left join ETABLISSEMENT e on i.etablissement=e.id ");
  // Without a selection the division and establishment lists keep the unfiltered texts given in
  // lierDatasets.
  if (!selection) {
    ListIndividuCDS.SetCommandText(debut + QStringLiteral("order by nom, prenom"));
  } else {
    // The same filter is asked for with the column name each query knows: ETABLISSEMENT.id here,
    // DIVISION.etablissement for the divisions and the alias e.id in the individual list.
    EtablissementCDS.SetCommandText(QStringLiteral("select * from ETABLISSEMENT where ") +
                                    etab->GetFiltreEtab(QStringLiteral("ETABLISSEMENT.id")) +
                                    QStringLiteral(" order by designation "));
    DivisionCDS.SetCommandText(QStringLiteral("select * from DIVISION where ") +
                               etab->GetFiltreEtab(QStringLiteral("DIVISION.etablissement")) +
                               QStringLiteral(" order by designation "));
    // The list is filtered on the establishment's alias, while the status is
    // the individual's: the commensals are kept with "i.STATUT".
    QString condition = etab->GetFiltreEtab(QStringLiteral("e.id"));
    // A filter such as e.id = 4 becomes (e.id = 4 or (i.STATUT=2)). The outer parentheses keep the
    // alternative together if another condition is added to the query.
    if (etab->AfficheCommensaux) condition = QLatin1Char('(') + condition + QStringLiteral(" or (i.STATUT=2))");
    ListIndividuCDS.SetCommandText(debut + QStringLiteral("where ") + condition +
                                   QStringLiteral(" order by nom, prenom"));
  }
  // The temporary badge is a field even when the list does not read it.
  declarerChamps(ListIndividuCDS, QStringLiteral("select first 0 ") + ListIndividuCDS.CommandText().mid(7),
                 {{QStringLiteral("BADGE_TEMPO"), FieldType::Integer, 0}},
                 {{QStringLiteral("NomPrenom"), FieldType::String, 100}});
}

void Tcdm::construireListeReferences() {
  // The order is the order of opening. ServicesPrestationCDS stands before PrestationCDS, whose
  // DLService field looks its values up in it.
  for (DataSet* ds : std::initializer_list<DataSet*>{
           &ParamGenerauxCDS, &ParamBoursesCDS, &ServiceCDS, &Sous_ServiceCDS, &AllLecteursCDS, &RepasCDS,
           &ListIndividuCDS, &InfosbaseCDS, &ServicesPrestationCDS, &ServicePassageCDS, &PrestationCDS,
           &ParamAppliSDS, &ParamsSDS})
    ListeReferences.Add(ds);
}

// Declares the fields of the general parameters and the prestations, then reads the flags from the
// table itself. It must run before the shared lists are opened, since it fixes the fields of two
// of them.
void Tcdm::lireParametresGeneraux() {
  declarerChamps(ParamGenerauxCDS, QStringLiteral("select first 0 * from PARAMETRES_GENERAUX"),
                 [] {
                   // Builds the declarations from the table of names: small integers, all of the
                   // default kind.
                   QList<ChampDeclare> out;
                   for (const char* name : ColonnesOptionnellesParamGeneraux)
                     out.append({QString::fromLatin1(name), FieldType::SmallInt, 0});
                   return out;
                 }(),
                 {{QStringLiteral("AnneeScolaire"), FieldType::String, 9}});
  declarerChamps(PrestationCDS, QStringLiteral("select first 0 * from PRESTATION"),
                 {{QStringLiteral("NO_CONTROL"), FieldType::SmallInt, 0}});
  // Added after declarerChamps, which clears the declared fields. For each prestation, SERVICE is
  // matched with ID in ServicesPrestationCDS and DESIGNATION is shown.
  PrestationCDS.AddLookupField(QStringLiteral("DLService"), FieldType::String, 30, QStringLiteral("SERVICE"),
                               &ServicesPrestationCDS, QStringLiteral("ID"), QStringLiteral("DESIGNATION"));
  try {
    // Read through SelectCDS rather than ParamGenerauxCDS, where the optional fields are declared
    // even without a column: FindField on the plain query tells whether the database really has
    // them.
    SelectCDS.OpenSQL(QStringLiteral("select * from PARAMETRES_GENERAUX"));
    // The presence of a column and its value are kept apart: a false ResponsablePrelev may mean a
    // 0 or an older database, and this flag tells which.
    ColonneResponsablePrelev = SelectCDS.FindField(QStringLiteral("RESPONSABLE_PRELEV")) != nullptr;
    ColonneResponsablePrelev2 = SelectCDS.FindField(QStringLiteral("RESPONSABLE_PRELEV2")) != nullptr;
    ResponsablePrelev = champEgalUn(SelectCDS, "RESPONSABLE_PRELEV");
    ResponsablePrelev2 = champEgalUn(SelectCDS, "RESPONSABLE_PRELEV2");
    AccesParGroupe = champEgalUn(SelectCDS, "ACCESS_ON_GROUPE");
    FraisInactifs = champEgalUn(SelectCDS, "FRAISINACTIFS_USE");
    SelectCDS.Close();
  } catch (const std::exception& e) {
    // Flags not yet assigned when the error occurred keep their earlier values.
    LogError(QStringLiteral("Lecture de PARAMETRES_GENERAUX"), e);
  }
  try {
    KorrigoActif = ColonneExiste(BoundAttachment(CDSBaseInfos), QStringLiteral("BADGE"), QStringLiteral("korrigo"));
  } catch (const std::exception&) {
    KorrigoActif = false;
  }
}

// Opens the module's shared lists in order, then those of the second module when a source has been
// set and returns one.
void OpenSharedDatasetLists(Tcdm& cdm) {
  // One list that cannot open does not keep the others closed.
  for (int i = 0; i < cdm.ListeReferences.Count(); ++i) {
    DataSet* ds = cdm.ListeReferences[i];
    if (!ds) continue;
    try {
      ds->Open();
    } catch (const std::exception& e) {
      LogError(QStringLiteral("Ouverture de ") + ds->objectName(), e);
    }
  }
  if (g_listeSecondModule) {
    if (TDatasetList* second = g_listeSecondModule()) second->OpenAll();
  }
}

// The first two columns are negative flags, so the features are active by default: with
// BOURSE_NOT_ACTIF at 0, null or missing the result is true, and only a 1 turns it off. The same
// holds if PARAM_APPLI could not be opened.
void Tcdm::lireActivations() {
  BoursesActives = !champEgalUn(ParamAppliSDS, "BOURSE_NOT_ACTIF");
  AidesActives = !champEgalUn(ParamAppliSDS, "AIDES_NOT_ACTIF");
  try {
    // One matching row is enough: a count of 1 or more gives true, and a failing query gives
    // false.
    MailsResponsables = entierSQL(QStringLiteral("select count(*) as N from responsable where mail is not null  and "
                                                 "mail<>") +
                                  QuotedStr(QString())) > 0;
  } catch (const std::exception&) {
    MailsResponsables = false;
  }
  FinanceServiceUnique = valeurEgaleUn(QStringLiteral("select FINANCE_ONE_SERVICE from PARAMETRES_GENERAUX"));
}

// Completes the two datasets that lierDatasets bound without a text, so it has to precede their
// first opening in step 6.
void Tcdm::construireRequetesServices() {
  ServicesPrestationCDS.SetCommandText(QStringLiteral("select * from SERVICE where id in ") +
                                       CdmModules::ServicesUtilisesSQL({1, 3, 5, 9, 7}) + QStringLiteral(" order by ID"));
  // The two queries use different service conditions. A prestation whose service is not among the
  // rows of ServicesPrestationCDS is still listed, but its DLService lookup finds nothing.
  PrestationCDS.SetCommandText(QStringLiteral("select * from PRESTATION where service in ") +
                               CdmModules::TousServicesUtilisesSQL() + QStringLiteral(" order by designation"));
}

// Depends on ParamAppliSDS still being open; if it is closed both flags are false and
// VersionProduit gives 2.
void Tcdm::lireVersionProduit() {
  ROZA3 = champEgalUn(ParamAppliSDS, "ROZA3");
  VRKV4 = champEgalUn(ParamAppliSDS, "VRKV4");
}

// The higher version wins: with both flags set the result is 4, with ROZA3 alone 3, with neither
// 2.
int Tcdm::VersionProduit() const { return VRKV4 ? 4 : ROZA3 ? 3 : 2; }

// ---------------------------------------------------------------- handlers

ReconcileAction Tcdm::Reconcile(ClientDataSet& dataSet, const UpdateError& error) {
  AfficheMessage(QStringLiteral("Impossible d'effectuer l'opération demandée.  \rErreur : ") + error.message);
  // Kept after the message so that the code which applied the updates can still find out why one
  // was refused.
  DerniereErreurReconcile = error.message;
  // Outside debug mode the answer is fixed and the user just sees the message; in debug mode
  // DemanderReconcile decides.
  if (!IsDebugMode()) return ReconcileAction::Cancel;
  return DemanderReconcile(error);
}

void Tcdm::ParamAppliSDSAfterOpen(DataSet& ds) {
  try {
    // An empty table gets its row, and the dataset is then reopened to see it. The guard declared
    // below lives until the end of this block and so covers the insert. Open runs this handler
    // again, now with a row, and that inner call does the country code part.
    if (ds.IsEmpty()) {
      // The settings row the program needs, made by whoever opens first.
      const EcritureHorsEnregistrement defaut(MotifHorsEnregistrement::ReglagesParDefaut);
      ExecuterSQL(QStringLiteral("insert into PARAM_APPLI (id) values (1)"));
      ds.Close();
      ds.Open();
      return;  // the reopening ran this handler on the new row
    }
    if (const Field* f = ds.FindField(QStringLiteral("IBAN_CODEPAYS")); f && f->IsStored()) {
      // A code is accepted when two characters remain after trimming: "FR " gives "FR", while an
      // empty or three-letter value leaves the default unchanged.
      const QString code = f->AsString().trimmed();
      if (code.size() == 2) SetCodePaysDefaut(code);
    }
  } catch (const std::exception& e) {
    // Errors stop here instead of passing into the Open that triggered the handler.
    AfficheMessage(QStringLiteral("Impossible d'enregistrer PARAM_APPLI : ") + MessageException(e));
  }
}

void Tcdm::ParamBoursesCDSAfterOpen(DataSet& ds) {
  for (const char* name : ChampsFormatBourses)
    if (Field* f = ds.FindField(QString::fromLatin1(name))) f->DisplayFormat = QStringLiteral("#,##0.00");
}

// Gives the school year as text: an ANNEECOURANTE of 2023 yields "2023/2024", the nine characters
// the field was declared with. A missing or null year leaves the field empty.
void Tcdm::ParamGenerauxCDSCalcFields(DataSet& ds) {
  const Field* annee = ds.FindField(QStringLiteral("ANNEECOURANTE"));
  if (!annee || annee->IsNull()) return;
  const int a = annee->AsInteger();
  ds.FieldByName(QStringLiteral("AnneeScolaire")).SetAsString(QString::number(a) + QLatin1Char('/') + QString::number(a + 1));
}

// Joins the two names with a space; an empty PRENOM leaves that space at the end. Both columns
// must stay in the query built by construireRequetesEtab, since they are read by name.
void Tcdm::ListIndividuCDSCalcFields(DataSet& ds) {
  ds.FieldByName(QStringLiteral("NomPrenom"))
      .SetAsString(ds.FieldByName(QStringLiteral("NOM")).AsString() + QLatin1Char(' ') +
                   ds.FieldByName(QStringLiteral("PRENOM")).AsString());
}

// Posting a reservation parameter sends it to the database at once, so no separate save is needed.
void Tcdm::CDSPARAM_RESAAfterPost(DataSet&) { CDSPARAM_RESA.ApplyUpdates(0); }

void Tcdm::ParamsSDSApplyUpdates(DataSet&) { ParamsSDS.ApplyUpdates(0); }

// Runs after regime changes have been applied, so the recount sees the new rows. An error in it
// does not turn the finished update into a failure.
void Tcdm::RegimeCDSAfterApplyUpdates(DataSet&) {
  try {
    CdmModules::RecompterPrimeInternat();
  } catch (const std::exception&) {
    // The premium flag is recounted on the next apply.
  }
}

// The identifier is drawn on insert, so the row has its key while it is still being filled in. A
// row that is then cancelled has already used its number.
void Tcdm::ServiceCDSAfterInsert(DataSet& ds) {
  ds.FieldByName(QStringLiteral("ID")).SetAsInteger(NouvelId(QStringLiteral("Service")));
}

// A posted service goes to the database at once, under the ID drawn on insert.
void Tcdm::ServiceCDSAfterPost(DataSet&) { ServiceCDS.ApplyUpdates(-1); }

void Tcdm::RegimeCDSAfterInsert(DataSet& ds) {
  ds.FieldByName(QStringLiteral("ID")).SetAsInteger(NouvelId(QStringLiteral("REGIME")));
}

void Tcdm::DivisionCDSAfterInsert(DataSet& ds) {
  ds.FieldByName(QStringLiteral("ID")).SetAsInteger(NouvelId(QStringLiteral("Division")));
}

// Works as for the other tables: the name passed to NouvelId selects the table numbered, so a
// handler copied for a new table needs its own.
void Tcdm::GroupeCDSAfterInsert(DataSet& ds) {
  ds.FieldByName(QStringLiteral("ID")).SetAsInteger(NouvelId(QStringLiteral("GROUPE")));
}
