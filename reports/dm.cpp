/*
 * Serves the reports from two data modules, each reachable through a global pointer set by its
 * constructor. TDM works on the global connection: it prepares the reference lists, loads the
 * establishment printed as header, creates the report parameter table and answers questions about
 * settings. Its constructor fixes the SQL texts first and then runs the start-up queries, whose
 * failures are logged or replaced by defaults. TDataModEtat has a connection of its own to the
 * reports database, opened by ConnecterBaseEtats, and stores, numbers, reloads and deletes
 * archived reports there. Archiving runs in one transaction per attempt and is tried again when
 * another workstation is in the way.
 */
#include "reports/dm.h"
#include "app/session/etab_selected.h"
#include "foundation/common/messages.h"
#include "foundation/common/rib_iban.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/parameters.h"
#include "foundation/common/workstation.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/report/prepared_report.h"
#include "platform/db/garde_ecriture.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <algorithm>

namespace {
// Both pointers follow the instance created last. A destructor clears its pointer when it still
// designates that instance, so destroying an older module does not disconnect a newer one.
TDM* g_dm = nullptr;
TDataModEtat* g_dataModEtat = nullptr;

// The first column of the first row of a one-value query, 0 without a row.
int valeurEntiere(TZylClientDataSet& ds, const QString& sql) {
  ds.OpenSQL(sql);
  // A null counts as 0 just like a missing row, so a flag compared with 1 by the callers is off in
  // both cases.
  const int v = ds.RecordCount() > 0 && !ds.Fields(0).IsNull() ? ds.Fields(0).AsInteger() : 0;
  ds.Close();
  return v;
}
}  // namespace

TDM* DM() { return g_dm; }
TDataModEtat* DataModEtat() { return g_dataModEtat; }

namespace {
// Stands where an establishment id is expected, so it can be appended after "id = " in place of a
// number.
const QString kPrincipal = QStringLiteral(" (select main_etablissement from parametres_generaux) ");
// The numbered establishments other than the main one.
const QString kAutres =
    QStringLiteral(" id <> (select main_etablissement from parametres_generaux) and numero is not null and numero<>''");

// An empty result means no restriction. Callers have to test for it before writing "where" or
// "and" in front, or the SQL would be incomplete.
QString filtreEtab(const QString& champ) { return EtabSelected ? EtabSelected->GetFiltreEtab(champ) : QString(); }
}  // namespace

TDM::TDM(QObject* owner) : QObject(owner) {
  g_dm = this;
  // The reference lists receive a connection and, for most, their text here, but none is opened by
  // the constructor; that is left to whoever displays them.
  for (TZylClientDataSet* ds : ListesReference()) BindToGlobalConnection(*ds);
  for (TZylClientDataSet* ds : {&CDSCoordEtab, &CDSEtabHeader, &CDSParamGeneraux, &CDSGeneralBourse, &CDSPresenceResto,
                                &CDSSelect, &CDSBaseInfos, &CDSExec, &CDS})
    BindToGlobalConnection(*ds);

  CDSOngletRegime.SetCommandText(QStringLiteral("SELECT designation, id FROM REGIME order by designation"));
  CDSOngletStatut.SetCommandText(QStringLiteral("SELECT designation,id FROM STATUT order by designation"));
  CDSOngletDiversService.SetCommandText(QStringLiteral("select designation,id from SERVICE order by id"));
  for (TZylClientDataSet* ds : {&CDSOngletOrganismeBancaire, &CDSOngletOrganismes})
    ds->SetCommandText(QStringLiteral("SELECT designation,id FROM ORGANISME_BANCAIRE order by designation"));
  for (TZylClientDataSet* ds : {&CDSOngletCompensation, &CDSOngletDomiciliations})
    ds->SetCommandText(QStringLiteral("SELECT designation,id FROM VILLE order by designation"));
  CDSOngletFrais.SetCommandText(QStringLiteral("SELECT designation,id FROM FRAIS order by designation"));
  CDSOngletAutresBourses.SetCommandText(
      QStringLiteral("SELECT designation,id FROM BOURSES_DEF where autre_bourse=1 order by designation"));
  CDSOngletAides.SetCommandText(QStringLiteral("SELECT designation,id FROM AIDES"));
  CDSOngletModes.SetCommandText(QStringLiteral("SELECT designation,id FROM MODE_REGLEMENT order by designation"));
  CDSOngletPrestations.SetCommandText(QStringLiteral("SELECT designation,id FROM PRESTATION order by designation"));
  CDSOngletDiversRepas.SetCommandText(QStringLiteral("select * from REPAS order by designation"));
  CDSOngletDiversLecteur.SetCommandText(
      QStringLiteral("SELECT id,designation from lecteur where id > 0 order by designation"));
  // The account number, a blank and the designation (empty when null).
  CDSOngletCompte.SetCommandText(
      QStringLiteral("Select ID,(numero||' '||coalesce(designation,'')) as designation from COMPTE order by 2"));
  CDSOngletDiversAnnee.SetCommandText(QStringLiteral("select distinct annee from PORTE_MONNAIE"));
  CDSOngletDiversTrimestre.SetCommandText(QStringLiteral("select id as trimestre from trimestre where id >0 and id < 4"));
  CDSParamGeneraux.SetCommandText(QStringLiteral("select * from PARAMETRES_GENERAUX"));
  // The inner join drops scholarship rows without an individual, while the left joins keep
  // individuals lacking an establishment, division or regime. Someone with two qualifying
  // BOURSE_INDIV rows is listed twice.
  CDSGeneralBourse.SetCommandText(QStringLiteral(
      "select INDIVIDU.ID, INDIVIDU.BADGE, INDIVIDU.NOM, INDIVIDU.PRENOM, ETABLISSEMENT.CODE as ETAB, "
      "DIVISION.DESIGNATION as DIVISION, REGIME.DESIGNATION as REGIME from BOURSE_INDIV "
      "join INDIVIDU on INDIVIDU.ID = BOURSE_INDIV.INDIVIDU "
      "left join ETABLISSEMENT on ETABLISSEMENT.ID = INDIVIDU.ETABLISSEMENT "
      "left join DIVISION on DIVISION.ID = INDIVIDU.DIVISION left join REGIME on REGIME.ID = INDIVIDU.REGIME "
      "where BOURSE_INDIV.TAUX > 0 or BOURSE_INDIV.PART > 0 or BOURSE_INDIV.REMISE_PRINCIPE > 0 "
      "order by INDIVIDU.NOM, INDIVIDU.PRENOM"));
  CDSPresenceResto.SetCommandText(RequetePresenceResto(QStringLiteral("PASSAGE.SERVICE = 1")));

  // The calculated fields are declared before the first opening because the handlers write them
  // through FieldByName and count on finding them.
  CDSCoordEtab.AddField(QStringLiteral("RIB_IBAN"), FieldType::String, 50, FieldKind::Calculated);
  CDSCoordEtab.AddField(QStringLiteral("RIB_IBAN2"), FieldType::String, 50, FieldKind::Calculated);
  CDSCoordEtab.OnCalcFields = [this](DataSet& ds) { calculerCoordEtab(ds); };
  CDSPresenceResto.AddField(QStringLiteral("M_S_LECTEUR"), FieldType::String, 50, FieldKind::Calculated);
  for (const char* total : {"totaldivision", "totalregime", "totalrepas"})
    CDSPresenceResto.AddField(QString::fromLatin1(total), FieldType::String, 50, FieldKind::Calculated);
  CDSPresenceResto.OnCalcFields = [this](DataSet& ds) { calculerPresenceResto(ds); };
  // In these Delphi-style patterns nn is the minutes and mm the month. FindField lets a query
  // without one of the two columns open normally.
  CDSPresenceResto.AfterOpen = [](DataSet& ds) {
    if (Field* f = ds.FindField(QStringLiteral("HEURE"))) f->DisplayFormat = QStringLiteral("hh:nn");
    if (Field* f = ds.FindField(QStringLiteral("DATE_PASSAGE"))) f->DisplayFormat = QStringLiteral("dd/mm/yyyy");
  };
  CDSOngletEtablissements.OnReconcileError = [](ClientDataSet& ds, const UpdateError& error) {
    // With the debug setting the choice is handed to DemanderReconcile; otherwise the user gets a
    // message and the update is cancelled.
    if (GlobalIni() != nullptr && GlobalIni()->debug) return DemanderReconcile(error);
    (void)ds;
    AfficheMessage(MessageReconcileEtablissements(error.message));
    return ReconcileAction::Cancel;
  };

  // Without a provider no start-up query is run, and the two establishment lists and the division
  // list get no text from the constructor.
  if (!CDSExec.HasInternalProvider()) return;
  // Errors are logged and not passed on: a constructor left by an exception runs no destructor, so
  // g_dm would keep pointing at an object that no longer exists.
  try {
    chargerCoordEtab(GetIdEtabEnTete());
  } catch (const std::exception& e) {
    LogError(QStringLiteral("En-tête des états"), e);
  }
  // This has to come before the lists are built, since the division query is written according to
  // the flag read here.
  LireSansDivisionsTempo();
  construireListesEtablissements();
  try {
    DesignationEtabPrincipal =
        CDSExec.GetSQLString(QStringLiteral("select designation from ETABLISSEMENT  where ETABLISSEMENT.id = ") + kPrincipal);
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Etablissement principal"), e);
  }
  try {
    CDSParamGeneraux.Open();
    UtiliserQuotientFamilial =
        valeurEntiere(CDSExec, QStringLiteral("select USE_QUOTIENT_FAMILIAL from PARAMETRES_GENERAUX")) == 1;
  } catch (const std::exception&) {
    UtiliserQuotientFamilial = false;
  }
}

TDM::~TDM() {
  if (g_dm == this) g_dm = nullptr;
}

QList<TZylClientDataSet*> TDM::ListesReference() {
  // The constructor binds the datasets by walking this list, so a new reference list must be added
  // here to get its connection. The pointers designate members and are valid as long as the TDM
  // is.
  return {&CDSOngletEtablissements, &CDSOngletDivision, &CDSOngletRegime, &CDSOngletStatut, &CDSOngletDiversService,
          &CDSOngletOrganismeBancaire, &CDSOngletOrganismes, &CDSOngletCompensation, &CDSOngletDomiciliations,
          &CDSOngletFrais, &CDSOngletAutresBourses, &CDSOngletAides, &CDSOngletModes, &CDSOngletPrestations,
          &CDSOngletDiversRepas, &CDSOngletDiversLecteur, &CDSOngletCompte, &CDSOngletDiversAnnee,
          &CDSOngletDiversTrimestre, &CDSEtabHeader};
}

void TDM::construireListesEtablissements() {
  // With a filter, the tab list takes it alone and the header list joins it with kAutres by "and".
  // Without one, the tab list has no "where" at all, while the header list still excludes the main
  // establishment and those without a number.
  const QString f = filtreEtab(QStringLiteral("id"));
  if (!f.isEmpty()) {
    CDSOngletEtablissements.SetCommandText(QStringLiteral(" SELECT designation,id FROM ETABLISSEMENT where ") + f +
                                           QStringLiteral(" order by designation"));
    CDSEtabHeader.SetCommandText(QStringLiteral("SELECT designation,id FROM ETABLISSEMENT where ") + f +
                                 QStringLiteral(" and ") + kAutres + QStringLiteral(" order by designation"));
  } else {
    CDSOngletEtablissements.SetCommandText(QStringLiteral(" SELECT designation,id FROM ETABLISSEMENT order by designation"));
    CDSEtabHeader.SetCommandText(QStringLiteral(" SELECT designation,id FROM ETABLISSEMENT where ") + kAutres +
                                 QStringLiteral(" order by designation "));
  }
  // The flag says "without" and the parameter says "with", hence the negation.
  CDSOngletDivision.SetCommandText(RequeteDivisions(filtreEtab(QStringLiteral("DIVISION.etablissement")), !sansDivisionsTempo_));
}

QString TDM::RequetePresenceResto(const QString& condition) {
  // The condition is inserted as it stands right after "where", so it must not be empty. As just
  // the "order by" follows, an "or" inside it needs no parentheses. The regime is joined on the
  // passage, whereas division and establishment are those of the individual, so a later change of
  // the individual's regime does not alter the listed passages.
  return QStringLiteral(
             "select PASSAGE.BADGE, INDIVIDU.NOM, INDIVIDU.PRENOM, ETABLISSEMENT.CODE as ETAB, "
             "DIVISION.DESIGNATION as DIVISION, REGIME.DESIGNATION as REGIME, PASSAGE.HEURE, REPAS.DESIGNATION as REPAS, "
             "PASSAGE.JOUR as DATE_PASSAGE, PASSAGE.TYPE_PASSAGE, LECTEUR.DESIGNATION as LECTEUR, PASSAGE.MESSAGES "
             "from PASSAGE left join INDIVIDU on INDIVIDU.ID = PASSAGE.INDIVIDU "
             "left join ETABLISSEMENT on ETABLISSEMENT.ID = INDIVIDU.ETABLISSEMENT "
             "left join DIVISION on DIVISION.ID = INDIVIDU.DIVISION left join REGIME on REGIME.ID = PASSAGE.REGIME "
             "left join REPAS on REPAS.ID = PASSAGE.IDREPAS left join LECTEUR on LECTEUR.ID = PASSAGE.LECTEUR where ") +
         condition + QStringLiteral(" order by PASSAGE.JOUR, PASSAGE.HEURE");
}

QString TDM::MessageReconcileEtablissements(const QString& erreur) {
  return QStringLiteral("Impossible d'effectuer l'opération demandée. Fermer la fenêtre et réessayer. \rErreur : ") + erreur;
}

// Can be called again: the old table is closed and its definitions cleared first, otherwise the
// fields would be added a second time. The result is an empty table, to be filled by the caller.
void TDM::CreerParamReport() {
  CDSParamReport.Close();
  CDSParamReport.FieldDefs().Clear();
  auto& d = CDSParamReport.FieldDefs();
  d.Add(QStringLiteral("NBRENREG"), FieldType::Integer);
  d.Add(QStringLiteral("NBRENREG2"), FieldType::Integer);
  for (const char* n : {"TRI", "ETABLISSEMENT", "DIVISION", "REGIME", "STATUT", "SERVICE"})
    d.Add(QString::fromLatin1(n), FieldType::String, 100);
  for (const char* n : {"ANNEE", "TRIMESTRE", "TYPE_RESTAURATION", "SOLD_DEB_CRED", "ENCADRE_SOLDE"})
    d.Add(QString::fromLatin1(n), FieldType::String, 50);
  for (const char* n : {"DATE_SUSPENSION", "DATE_ENCAISSEMENT", "MODE_REGLMT", "ORGAN_BANC", "COMPENSATION"})
    d.Add(QString::fromLatin1(n), FieldType::String, 100);
  d.Add(QStringLiteral("DATE_PASSAGE"), FieldType::String, 50);
  for (const char* n : {"HEURE_DEBUT", "HEURE_FIN", "REPAS"}) d.Add(QString::fromLatin1(n), FieldType::String, 40);
  for (const char* n : {"LECTEUR", "PRIX_UNITAIRE", "DATE_DIVERS"}) d.Add(QString::fromLatin1(n), FieldType::String, 35);
  d.Add(QStringLiteral("FRAIS"), FieldType::String, 100);
  d.Add(QStringLiteral("DIVERS"), FieldType::String, 255);
  d.Add(QStringLiteral("PRESTATION"), FieldType::String, 100);
  for (const char* n : {"SOLDES_NULS", "SOLDEANT", "OUVRE", "JETABLE"}) d.Add(QString::fromLatin1(n), FieldType::Boolean);
  for (const char* n : {"SOLDEFORFAIT", "SOLDETICKET", "RESTFORFCOUR", "RESTFORFSUIV", "RESTFORFANT", "RESTELEVETICKET",
                        "RESTCOMMENSAUX"})
    d.Add(QString::fromLatin1(n), FieldType::Money, 4);
  CDSParamReport.CreateDataSet();
}

void TDM::OuvrirCoordEtabEnTete() {
  // Counted before the attempt, so a call whose loading fails is included.
  ++appelsCoordEtab_;
  OuvrirCoordEtab(GetIdEtabEnTete());
}

void TDM::OuvrirCoordEtab(int id) {
  try {
    chargerCoordEtab(id);
  } catch (const std::exception& e) {
    // A report then prints without its header rather than not at all.
    CDSCoordEtab.Close();
    LogError(QStringLiteral("En-tête des états"), e);
  }
}

void TDM::chargerCoordEtab(int id) {
  // Closing comes before the provider test, so that without a provider the dataset is left closed
  // and does not keep the previous establishment.
  CDSCoordEtab.Close();
  if (!CDSCoordEtab.HasInternalProvider()) return;
  // Zero or a negative id stands for the main establishment: 7 gives "id = 7", 0 gives "id =
  // (select main_etablissement ...)". A failed GetIdEtabEnTete, which returns 0, thus still leads
  // to a header.
  const QString etab = id > 0 ? QString::number(id) : kPrincipal;
  // Older databases lack BIC2: BIC and BIC2 are then both empty.
  if (ColonneExiste(BoundAttachment(CDSBaseInfos), QStringLiteral("ETABLISSEMENT"), QStringLiteral("BIC2"))) {
    CDSCoordEtab.OpenSQL(QStringLiteral("select * from ETABLISSEMENT  where ETABLISSEMENT.id = ") + etab);
    return;
  }
  QStringList colonnes;
  {
    // Lists the real columns from the Firebird system table, whose names are padded with blanks,
    // hence the trim. BIC is left out because it is added again below; selecting it twice would
    // give two columns of that name.
    CDSBaseInfos.OpenSQL(QStringLiteral("select trim(rdb$field_name) from rdb$relation_fields where "
                                        "rdb$relation_name = 'ETABLISSEMENT' and rdb$field_name <> 'BIC' "
                                        "order by rdb$field_position"));
    for (CDSBaseInfos.First(); !CDSBaseInfos.Eof(); CDSBaseInfos.Next())
      colonnes << QStringLiteral("ETABLISSEMENT.") + CDSBaseInfos.Fields(0).AsString();
    CDSBaseInfos.Close();
  }
  // Typed nulls give the result the same two fields as a newer database. With columns ID, BIC and
  // NOM the select becomes ETABLISSEMENT.ID, ETABLISSEMENT.NOM, then a null BIC and a null BIC2.
  colonnes << QStringLiteral("cast(null as varchar(11)) as BIC") << QStringLiteral("cast(null as varchar(11)) as BIC2");
  CDSCoordEtab.OpenSQL(QStringLiteral("select ") + colonnes.join(QStringLiteral(", ")) +
                       QStringLiteral(" from ETABLISSEMENT  where ETABLISSEMENT.id = ") + etab);
}

void TDM::calculerCoordEtab(DataSet& ds) {
  // Formats the bank key for display and adds " - " and the bank code when that code is not blank.
  // A missing field is treated like a null one, so the function does not depend on the exact
  // column list.
  auto rib = [&ds](const char* cle, const char* bic) {
    const Field* c = ds.FindField(QString::fromLatin1(cle));
    const Field* b = ds.FindField(QString::fromLatin1(bic));
    QString texte = c && !c->IsNull() ? TRIB_IBAN::FormatAffichage(c->AsString()) : QString();
    if (b && !b->IsNull() && !b->AsString().trimmed().isEmpty()) texte += QStringLiteral(" - ") + b->AsString();
    return texte;
  };
  ds.FieldByName(QStringLiteral("RIB_IBAN")).SetValue(rib("CLE_RIB", "BIC"));
  ds.FieldByName(QStringLiteral("RIB_IBAN2")).SetValue(rib("CLE_RIB2", "BIC2"));
}

// Runs for each row of the passages. The reader's designation wins; without one, TYPE_PASSAGE 1
// gives "R", 2 gives "S", and anything else leaves the text empty.
void TDM::calculerPresenceResto(DataSet& ds) {
  QString lecteur;
  const Field* l = ds.FindField(QStringLiteral("LECTEUR"));
  const Field* t = ds.FindField(QStringLiteral("TYPE_PASSAGE"));
  if (l && !l->IsNull()) lecteur = l->AsString();
  else if (t && !t->IsNull() && t->AsInteger() == 1) lecteur = QStringLiteral("R");
  else if (t && !t->IsNull() && t->AsInteger() == 2) lecteur = QStringLiteral("S");
  ds.FieldByName(QStringLiteral("M_S_LECTEUR")).SetValue(lecteur);
  struct Total {
    const char* total;
    const char* champ;
    const char* defaut;
  };
  // Each group title copies its column or falls back to a caption, so the subtotal of rows without
  // a division is headed "<Aucune>". The caption agrees in gender with the French noun.
  for (const Total& x : {Total{"totaldivision", "DIVISION", "<Aucune>"}, Total{"totalregime", "REGIME", "<Aucun>"},
                         Total{"totalrepas", "REPAS", "<Aucun>"}}) {
    QString texte;
    TitreSousTotal(ds, QString::fromLatin1(x.champ), texte, QString::fromLatin1(x.defaut));
    ds.FieldByName(QString::fromLatin1(x.total)).SetValue(texte);
  }
}

void TDM::TitreSousTotal(const DataSet& dataSet, const QString& champ, QString& texte, const QString& defaut) {
  // The default replaces an absent column or a null, but not a value that is an empty string.
  const Field* f = dataSet.FindField(champ);
  texte = f == nullptr || f->IsNull() ? defaut : f->AsString();
}

int TDM::GetEtabEnTeteParametre() {
  try {
    bool ok = false;
    // The setting is stored as text. A blank or non-numeric value and a failed read all come back
    // as 0, which GetIdEtabEnTete takes as "not set".
    const int id = EnsureParameters().GetLocalValue(QStringLiteral("Etats"), QStringLiteral("EtabEnTete")).trimmed().toInt(&ok);
    return ok ? id : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

void TDM::SetEtabEnTeteParametre(int id) {
  EnsureParameters().SetLocalValue(QStringLiteral("Etats"), QStringLiteral("EtabEnTete"), QString::number(id));
}

// Chooses the header establishment in three steps: the workstation's setting if that establishment
// still exists, else the single numbered one, else the main one. For example, a setting of 12
// whose row is gone becomes 0, and with three numbered establishments the main one is taken.
int TDM::GetIdEtabEnTete() {
  int id = 0;
  try {
    id = GetEtabEnTeteParametre();
    if (id != 0 && CDSExec.GetSQLInteger(QStringLiteral("select count(*) from ETABLISSEMENT where id=") + QString::number(id)) == 0)
      id = 0;
  } catch (const std::exception&) {
    id = 0;
  }
  // A separate try, so that a failure while reading the setting still leaves the two fallbacks to
  // be tried.
  try {
    // Fewer than two includes none: the query then finds no row, id stays 0 and the next step
    // takes the main establishment.
    if (id == 0 &&
        CDSExec.GetSQLInteger(QStringLiteral("select count(*) from ETABLISSEMENT where numero is not null ")) < 2)
      id = valeurEntiere(CDSExec, QStringLiteral("select id from ETABLISSEMENT where numero is not null "));
    if (id == 0) id = valeurEntiere(CDSExec, QStringLiteral("select main_etablissement from parametres_generaux"));
  } catch (const std::exception&) {
    id = 0;
  }
  return id;
}

void TDM::LireSansDivisionsTempo() {
  // Starting from false means that the TEMPO divisions are shown when there is no provider or a
  // query fails.
  sansDivisionsTempo_ = false;
  if (!CDSExec.HasInternalProvider()) return;
  try {
    // Both columns must be 1 to hide them. The second query is skipped when the first already
    // decides.
    sansDivisionsTempo_ = valeurEntiere(CDSExec, QStringLiteral("select ROZA3 from PARAM_APPLI")) == 1 &&
                          valeurEntiere(CDSExec, QStringLiteral("select ETAT_NO_DISPLAY_TEMPO from PARAM_APPLI")) == 1;
  } catch (const std::exception&) {
    sansDivisionsTempo_ = false;
  }
}

QString TDM::GetAnneeCourante() {
  // Opened on demand, since the opening in the constructor may have failed or been skipped. The
  // dataset stays open, so later calls read the row already loaded.
  if (!CDSParamGeneraux.Active()) CDSParamGeneraux.Open();
  return CDSParamGeneraux.FieldByName(QStringLiteral("ANNEECOURANTE")).AsString();
}

QString TDM::GetTrimestreCourant() {
  if (!CDSParamGeneraux.Active()) CDSParamGeneraux.Open();
  return CDSParamGeneraux.FieldByName(QStringLiteral("TRIMESTRECOURANT")).AsString();
}

void TDM::GetSQLDivisions(QString& sql) const {
  const QString f = filtreEtab(QStringLiteral("DIVISION.etablissement"));
  // The condition 1 = 1 keeps the "where" valid without an establishment filter, so the TEMPO
  // condition can be appended with "and" in either case.
  sql = QStringLiteral(" SELECT DIVISION.id, DIVISION.designation FROM DIVISION  where ") +
        (f.isEmpty() ? QStringLiteral(" 1 = 1 ") : f) +
        (sansDivisionsTempo_ ? QStringLiteral(" and DIVISION.designation not like 'TEMPO%'") : QString()) +
        QStringLiteral(" order by DIVISION.designation");
}

void TDM::GetConditionSansTempo(const QString& champ, QString& condition) {
  // The null test is needed because "null not in (...)" is not true in SQL, and rows without a
  // division would vanish. The outer parentheses let the caller combine the condition with others.
  condition = QStringLiteral(" ((") + champ + QStringLiteral(" is null) or (") + champ +
              QStringLiteral(" not in (select id from DIVISION where designation like 'TEMPO%')))");
}

bool TDM::EtatAjouterDate() {
  // CDSBaseInfos is shared with SignaturesActives and chargerCoordEtab, so it is closed before its
  // text is changed and again after reading. A count gives one row even when nothing matches,
  // which makes Fields(0) readable.
  CDSBaseInfos.Close();
  CDSBaseInfos.SetCommandText(QStringLiteral("select count(*) as N from MODULE_OPTIONS where ETATAJOUTERDATE = 1"));
  CDSBaseInfos.Open();
  const bool oui = CDSBaseInfos.Fields(0).AsInteger() > 0;
  CDSBaseInfos.Close();
  return oui;
}

bool TDM::SignaturesActives() {
  CDSBaseInfos.Close();
  CDSBaseInfos.SetCommandText(QStringLiteral(
      "select count(*) as N from PARAMS where upper(\"SECTION\") = :S and upper(designation) = :D and valeur = :V"));
  // The bound section and name are in capitals because the query upper-cases the columns, so
  // "Etats" and "Signatures" match as well. The value must be exactly "1".
  CDSBaseInfos.Params().ParamByName(QStringLiteral("S")).SetAsString(QStringLiteral("ETATS"));
  CDSBaseInfos.Params().ParamByName(QStringLiteral("D")).SetAsString(QStringLiteral("SIGNATURES"));
  CDSBaseInfos.Params().ParamByName(QStringLiteral("V")).SetAsString(QStringLiteral("1"));
  CDSBaseInfos.Open();
  const bool oui = CDSBaseInfos.Fields(0).AsInteger() > 0;
  CDSBaseInfos.Close();
  return oui;
}

// Gathers the conditions in a list so that "where" appears when there is at least one and AND when
// there are two. With the TEMPO condition a division whose designation is null is left out too, as
// "not like" on null is not true.
QString TDM::RequeteDivisions(const QString& filtreEtab, bool avecTempo) {
  QStringList conditions;
  if (!filtreEtab.isEmpty()) conditions << filtreEtab;
  if (!avecTempo) conditions << QStringLiteral(" DIVISION.designation not like 'TEMPO%'");
  return QStringLiteral(
             " SELECT DIVISION.id, DIVISION.designation, ETABLISSEMENT.designation, DIVISION.cycle,  "
             "DIVISION.primeentree, DIVISION.primequalif, DIVISION.primeequip FROM DIVISION  left join ETABLISSEMENT on "
             "DIVISION.etablissement = ETABLISSEMENT.id ") +
         (conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(QStringLiteral(" AND "))) +
         QStringLiteral(" order by DIVISION.designation");
}

TZylClientDataSet& TDM::GetDataSetDivisions(bool avecTempo) {
  const QString filtre = EtabSelected ? EtabSelected->GetFiltreEtab(QStringLiteral("DIVISION.etablissement")) : QString();
  // Returns the shared tab list closed and with a new text, so the caller has to open it. The
  // parameter decides about TEMPO here, whatever the saved display choice says.
  CDSOngletDivision.Close();
  CDSOngletDivision.SetCommandText(RequeteDivisions(filtre, avecTempo));
  return CDSOngletDivision;
}

bool TDM::ChoisirAffichageDivisionsTempo(const QObject* fenetre) {
  // The window may be destroyed while the dialog is open, and the QPointer then becomes null. The
  // function returns false in that case although the choice has been saved, so true tells the
  // caller that the window can still be used; a null argument skips that check.
  const QPointer<const QObject> vivante(fenetre);
  // The last argument is the index of the present choice, 1 when the TEMPO divisions are hidden.
  const int choix = ChoixParmiListe(QStringLiteral("Choisir d'afficher ou non les divisions TEMPO dans tous les états"),
                                    {QStringLiteral("AFFICHER les divisions TEMPO dans tous les états"),
                                     QStringLiteral("NE PAS AFFICHER les divisions TEMPO dans tous les états"),
                                     QStringLiteral("Annuler")},
                                    sansDivisionsTempo_ ? 1 : 0);
  // Cancelling, like any answer other than the first two, leaves both the database and the flag
  // untouched.
  if (choix != 0 && choix != 1) return false;
  SetSansDivisionsTempo(choix == 1);
  return !fenetre || vivante;
}

void TDM::SetSansDivisionsTempo(bool sans) {
  // A display choice any profile may make (docs/sessions.md).
  const EcritureHorsEnregistrement affichage(MotifHorsEnregistrement::AffichageTempo);
  CDSExec.ExecSQL(QStringLiteral("update PARAM_APPLI set ETAT_NO_DISPLAY_TEMPO = ") +
                  (sans ? QStringLiteral("1") : QStringLiteral("0")));
  // Set after the update, so if the statement throws, the flag keeps agreeing with what was stored
  // before.
  sansDivisionsTempo_ = sans;
}

const QStringList& DesignationsDocumentsValides() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. PurgerArchives spares these designations.
  static const QStringList liste{kDesignationFQE, kDesignationORTValide};
  return liste;
}

const QString TDataModEtat::MessageBaseInaccessible = QStringLiteral(
    "Impossible d'ouvrir la base de sauvegarde des états , les états ne pourront pas être sauvegardés. \r\r"
    "Vérifier que la base \"Etats.gdb\" existe dans le répertoire \"database\"");
const QString TDataModEtat::MessageArchiveAbsente = QStringLiteral("L'archive de cet état n'existe pas");

namespace {
// The key of a designation: every statement on ETATS compares upper-cased
// designations, so that "Passages" and "PASSAGES" are one report.
const QString kCle = QStringLiteral(" upper(DESIGNATION) = upper(cast(? as varchar(60))) ");

// How many times a copy is tried again when another workstation holds the
// designation's key (lock conflict, or the same key inserted at once).
constexpr int kEssaisArchivage = 20;

// These are the two errors that trying again can cure: the other workstation releases its lock, or
// the row it inserted is found by the next attempt. Other errors go straight to the caller.
bool conflit(const DbError& e) { return e.is(DbError::Kind::LockConflict) || e.is(DbError::Kind::UniqueViolation); }
}  // namespace

TDataModEtat::TDataModEtat(QObject* owner) : QObject(owner) { init(); }

// Options given here take the place of the workstation's configuration in ConnecterBaseEtats.
// Neither constructor opens the connection.
TDataModEtat::TDataModEtat(QObject* owner, const ConnectionOptions& options) : QObject(owner), options_(options) {
  init();
}

void TDataModEtat::init() {
  g_dataModEtat = this;
  DatabaseEtats = new SqlConnection(this);
  for (TZylClientDataSet* ds : {&CDSSave, &CDSEtats, &CDSgetID}) ds->SetConnection(DatabaseEtats);
}

TDataModEtat::~TDataModEtat() {
  if (g_dataModEtat == this) g_dataModEtat = nullptr;
  // The datasets are closed before the connection they depend on.
  for (TZylClientDataSet* ds : {&CDSSave, &CDSEtats, &CDSgetID}) ds->Close();
  DatabaseEtats->Close();
}

ConnectionOptions TDataModEtat::OptionsBaseEtats(const TVarnokeCSv2Ini& ini) {
  // Starts from the options of the program's own connection and replaces the database and password
  // by those for the reports.
  ConnectionOptions o = ini.GetConnectionOptions();
  o.database = ini.GetReportsDatabase();
  o.password = ini.GetDBPassword();
  return o;
}

Attachment& TDataModEtat::attachment() const { return DatabaseEtats->attachment(); }

// Closes whatever is open in both cases and, when connecter is false, stops there. Errors are not
// thrown to the caller: they are logged, shown on request and reflected in connectee_.
void TDataModEtat::ConnecterBaseEtats(bool connecter, bool afficherErreur) {
  try {
    for (TZylClientDataSet* ds : {&CDSSave, &CDSEtats, &CDSgetID}) ds->Close();
    DatabaseEtats->Close();
  } catch (const std::exception&) {
    // A connection that cannot even close is opened again below.
  }
  connectee_ = false;
  if (!connecter) return;
  try {
    // Thrown inside the try so that an unloaded configuration takes the same route as a failed
    // connection: log, optional message, connectee_ false.
    if (!options_ && GlobalIni() == nullptr) throw Error(QStringLiteral("La configuration du poste n'est pas chargée"));
    DatabaseEtats->Open(options_ ? *options_ : OptionsBaseEtats(*GlobalIni()));
    try {
      CDSEtats.OpenSQL(QStringLiteral("select * from ETATS order by designation"));
    } catch (const std::exception& e) {
      // The archive still works without the list.
      if (IsDebogueurActif())
        AfficheMessage(QStringLiteral("Impossible d'ouvrir la base des états \r") + MessageException(e));
    }
    // The id=0 condition opens the table with its columns without fetching the stored documents.
    // Unlike the list above, a failure here means the module is not connected.
    CDSSave.OpenSQL(QStringLiteral("select * from ARCHIVE_ETATS where id=0"));
    connectee_ = true;
  } catch (const std::exception& e) {
    connectee_ = false;
    LogError(QStringLiteral("Base des états"), e);
    if (afficherErreur) AfficheMessage(MessageBaseInaccessible);
  }
}

// Stores one report and returns its id and number. Without num it takes the next number of the
// designation, and without id a new one from the generator. All public archiving methods end here,
// so they share the locking, the numbering and the retries.
TDataModEtat::Archive TDataModEtat::archiver(const QString& designation, const PreparedReport& etat,
                                             std::optional<int> num, std::optional<int> id) {
  try {
    // Serialised once, ahead of the loop: retries reuse the bytes, and a report that cannot be
    // serialised fails before a transaction is started.
    const QByteArray octets = etat.toBytes();
    for (int essai = 1;; ++essai) {
      try {
        // A new transaction for each attempt, so that LASTNUM is read again after a conflict.
        Transaction tr(attachment(), Isolation::ReadCommitted);
        bool trouve = false;
        int dernier = 0;
        {
          // The lock is held until the transaction ends, so two workstations archiving the same
          // designation get their numbers one after the other and not the same one.
          Statement cle(tr, QStringLiteral("select LASTNUM from ETATS where") + kCle + QStringLiteral("with lock"));
          cle.setParam(0, designation);
          cle.open();
          // Several rows can match once upper-cased, so the highest number counts: "Passages" at 4
          // and "PASSAGES" at 7 make 8 the next one. A null LASTNUM counts as 0.
          while (cle.next()) {
            trouve = true;
            if (!cle.isNull(0)) dernier = std::max(dernier, cle.value(0).toInt());
          }
        }
        // A new designation starts with LASTNUM 0 and the update below raises it to the number
        // given, 1 when none was asked for.
        if (!trouve)
          executeSql(tr, QStringLiteral("insert into ETATS (DESIGNATION, IS_ARCHIVE, LASTNUM) values (?, 1, 0)"),
                     {designation});
        Archive a;
        a.num = num ? *num : dernier + 1;
        // The maximum keeps the counter from going back. With 9 as last number, archiving under 4
        // leaves it at 9, and archiving under 12 moves it to 12, so the next automatic number is
        // 13.
        executeSql(tr, QStringLiteral("update ETATS set IS_ARCHIVE = 1, LASTNUM = ? where") + kCle,
                   {std::max(dernier, a.num), designation});
        // A generator is not rolled back with the transaction, so a failed attempt can leave a gap
        // in the ids but does not lead to the same one being drawn again.
        a.id = id ? *id : selectValue(tr, QStringLiteral("select gen_id(ARCHIVE_ETATS,1) from rdb$database")).toInt();
        executeSql(tr, QStringLiteral("insert into ARCHIVE_ETATS (ID, DESIGNATION, JOUR, NUM, ETAT) values (?, ?, ?, ?, ?)"),
                   {a.id, designation, QVariant::fromValue(DateTime::now()), a.num, octets});
        // The counter and the document become visible together; a failure before this point leaves
        // neither behind.
        tr.commit();
        return a;
      } catch (const DbError& e) {
        // Gives up after kEssaisArchivage attempts. The rethrown error is then logged once by the
        // outer catch and reaches the caller.
        if (!conflit(e) || essai >= kEssaisArchivage) throw;
      }
    }
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Archivage de l'état ") + designation, e);
    throw;
  }
}

int TDataModEtat::ArchiverEtat(const QString& designation, const PreparedReport& etat, int num) {
  return archiver(designation, etat, num).id;
}

TDataModEtat::Archive TDataModEtat::ArchiverEtatSuivant(const QString& designation, const PreparedReport& etat) {
  return archiver(designation, etat, std::nullopt);
}

// Draws an id ahead of the document, for a caller that must know it before ArchiverEtatSous stores
// the report. An id that is never used is simply skipped.
int TDataModEtat::ReserverIdArchive() {
  Transaction tr(attachment(), Isolation::ReadCommitted);
  const int id = selectValue(tr, QStringLiteral("select gen_id(ARCHIVE_ETATS,1) from rdb$database")).toInt();
  tr.commit();
  return id;
}

void TDataModEtat::ArchiverEtatSous(int id, const QString& designation, const PreparedReport& etat, int num) {
  archiver(designation, etat, num, id);
}

PreparedReport TDataModEtat::ChargerArchive(int id) {
  QVariant octets;
  bool existe = false;
  {
    Transaction tr(attachment(), Isolation::ReadOnly);
    Statement s(tr, QStringLiteral("select ETAT from ARCHIVE_ETATS where ID = ?"));
    s.setParam(0, id);
    s.open();
    // The flag separates a missing row, reported as an absent archive, from a row whose document
    // is null, which goes on to fromBytes as empty bytes.
    if (s.next()) {
      existe = true;
      octets = s.value(0);
    }
    tr.commit();
  }
  // Thrown, like the decoding below, once the transaction is over, so neither keeps it open.
  if (!existe) throw Error(MessageArchiveAbsente);
  return PreparedReport::fromBytes(octets.toByteArray());
}

int TDataModEtat::GetDernierNumero(const QString& designation) {
  Transaction tr(attachment(), Isolation::ReadOnly);
  // The maximum covers designations that differ in case and gives null when no row matches, which
  // comes out as 0, "nothing archived yet".
  const QVariant v = selectValue(tr, QStringLiteral("select max(LASTNUM) from ETATS where") + kCle, {designation});
  tr.commit();
  return v.isValid() ? v.toInt() : 0;
}

bool TDataModEtat::EstArchive(const QString& designation) {
  Transaction tr(attachment(), Isolation::ReadOnly);
  // With max, one matching row with the mark is enough; an unknown designation counts as not
  // archived.
  const QVariant v = selectValue(tr, QStringLiteral("select max(IS_ARCHIVE) from ETATS where") + kCle, {designation});
  tr.commit();
  return v.isValid() && v.toInt() == 1;
}

void TDataModEtat::SetArchive(const QString& designation, bool archive) {
  try {
    for (int essai = 1;; ++essai) {
      try {
        Transaction tr(attachment(), Isolation::ReadCommitted);
        // Updates first and inserts when no row was touched. If another workstation inserts the
        // same designation in between, the unique key stops this one and the next attempt finds
        // the row to update. An existing LASTNUM is left alone.
        if (executeSql(tr, QStringLiteral("update ETATS set IS_ARCHIVE = ? where") + kCle, {archive ? 1 : 0, designation}) <= 0)
          executeSql(tr, QStringLiteral("insert into ETATS (DESIGNATION, IS_ARCHIVE, LASTNUM) values (?, ?, 0)"),
                     {designation, archive ? 1 : 0});
        tr.commit();
        return;
      } catch (const DbError& e) {
        if (!conflit(e) || essai >= kEssaisArchivage) throw;
      }
    }
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Archivage de l'état ") + designation, e);
    throw;
  }
}

int TDataModEtat::PurgerArchives(const QDate& date) {
  QString sql = QStringLiteral("delete from ARCHIVE_ETATS where JOUR < ?");
  QVariantList valeurs{QVariant::fromValue(DateTime::fromQDate(date))};
  // Adds one condition and one value per spared designation, in step, because the values are bound
  // by position: the date first, then the two designations, three in all.
  for (const QString& d : DesignationsDocumentsValides()) {
    sql += QStringLiteral(" and upper(DESIGNATION) <> upper(cast(? as varchar(60)))");
    valeurs << d;
  }
  Transaction tr(attachment());
  const qint64 n = executeSql(tr, sql, valeurs);
  tr.commit();
  return int(n);
}

void TDataModEtat::SupprimerArchive(const QString& designation, int num) {
  // Numbers drawn by archiver start at 1, so zero or less designates no archive and no transaction
  // is opened. Deleting does not touch LASTNUM, so a removed number is not handed out again by
  // automatic numbering.
  if (num <= 0) return;
  Transaction tr(attachment());
  executeSql(tr, QStringLiteral("delete from ARCHIVE_ETATS where DESIGNATION = ? and NUM = ?"), {designation, num});
  tr.commit();
}

void TDataModEtat::SupprimerArchiveId(int id) {
  Transaction tr(attachment());
  executeSql(tr, QStringLiteral("delete from ARCHIVE_ETATS where ID = ?"), {id});
  tr.commit();
}

void TDataModEtat::SupprimerArchivesIds(const QList<int>& ids) {
  // One transaction for the whole list: if one deletion fails, none is committed. An id that does
  // not exist deletes nothing and is no error.
  Transaction tr(attachment());
  SupprimerArchivesIds(tr, ids);
  tr.commit();
}

// Leaves the commit to the caller, so the deletions can succeed or fail together with the caller's
// other changes in the same transaction.
void TDataModEtat::SupprimerArchivesIds(Transaction& tr, const QList<int>& ids) {
  for (int id : ids) executeSql(tr, QStringLiteral("delete from ARCHIVE_ETATS where ID = ?"), {id});
}

TDataModEtat& AssurerDataModEtat() {
  // The result of new is not kept because the constructor itself sets g_dataModEtat. The
  // application object becomes the owner. The module is returned unconnected when created here, so
  // ConnecterBaseEtats must be called before archives are used.
  if (g_dataModEtat == nullptr) new TDataModEtat(qApp);
  return *g_dataModEtat;
}
