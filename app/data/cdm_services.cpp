// The module's small services: statements, queries, values, labels, the
// family-quotient texts and the answers other subsystems ask.
#include "app/data/cdm.h"
#include "app/data/listes_references.h"
#include "app/data/cdm_modules.h"
#include "app/session/dm_login.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/common/input_helpers.h"
#include "foundation/common/messages.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/logger.h"
#include "foundation/data/parameters.h"
#include "foundation/data/server_rdm.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/money.h"
#include "platform/base/sql_quote.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QTime>

namespace {
// Text of the Error thrown by ChoisirService when no usable choice comes back: callers get an
// exception, not a sentinel id.
const QString SaisieAnnulee = QStringLiteral("Saisie annulée");
}

// ---------------------------------------------------------------- reading

// A value read with bound parameters, inside the statement connection's
// transaction when one is running (so that a caller's own writes are seen).
QVariant Tcdm::valeurSQL(const QString& sql, const QVariantList& params) {
  // The server module's connection is preferred; the global SQL connection serves only while that
  // module does not exist.
  SqlConnection* connection = ServeurRDM() ? ServeurRDM()->Database() : GlobalSQLConnection();
  // Inside a running transaction the value is read there and nothing is committed: ending that
  // transaction remains the job of whoever started it.
  if (connection && connection->InTransaction()) return selectValue(*connection->ActiveTransaction(), sql, params);
  // A null or closed connection falls back to the global attachment, so the error below is raised
  // only when that one is missing too.
  Attachment* attachment = connection && connection->Connected() ? &connection->attachment() : GetGlobalConnection();
  if (!attachment) throw Error(QStringLiteral("Connexion à la base de données fermée"));
  // With no transaction running, the read gets a short one of its own, committed once the value
  // has been copied out.
  Transaction tr(*attachment, Isolation::ReadCommitted);
  const QVariant value = selectValue(tr, sql, params);
  tr.commit();
  return value;
}

// Errors from the query pass straight through, so callers that want a failure to mean "no" must
// catch it themselves, as valeurEgaleUn and HandKeyActif do.
int Tcdm::entierSQL(const QString& sql, const QVariantList& params) {
  return ZylVariantToInteger(valeurSQL(sql, params));
}

// A query that fails counts as "no", exactly like a value other than 1; a missing table or column
// therefore never reaches the caller as an exception.
bool Tcdm::valeurEgaleUn(const QString& sql) {
  try {
    return entierSQL(sql) == 1;
  } catch (const std::exception&) {
    return false;
  }
}

// The dataset is opened on first need and left open, so later calls read the row already loaded.
int Tcdm::GetAnneeCourante() {
  if (!ParamGenerauxCDS.Active()) ParamGenerauxCDS.Open();
  return ParamGenerauxCDS.FieldByName(QStringLiteral("ANNEECOURANTE")).AsInteger();
}

int Tcdm::GetTrimestreCourant() {
  if (!ParamGenerauxCDS.Active()) ParamGenerauxCDS.Open();
  return ParamGenerauxCDS.FieldByName(QStringLiteral("TRIMESTRECOURANT")).AsInteger();
}

// A missing server module raises whatever the flag says; only a failure of the statement itself
// can be logged instead.
void Tcdm::ExecuterSQL(const QString& sql, bool journaliser) {
  TServeurRDM* serveur = ServeurRDM();
  if (!serveur) throw Error(QStringLiteral("Module serveur non créé"));
  // The unique_ptr owns the dataset, so it is released both on success and when ExecSQL throws.
  std::unique_ptr<TZylSimpleDataSet> ds(serveur->NewSimpleDataSet(nullptr));
  try {
    ds->ExecSQL(sql);
  } catch (const std::exception& e) {
    // Swallowing the error takes both the flag and an application log. Without a log the exception
    // is rethrown, so the failure is not lost.
    if (!journaliser || !ApplicationLog()) throw;
    ApplicationLog()->LogWithDate(MessageException(e), 0);
  }
}

// The pool keeps ownership of the dataset it returns. Being open is the only mark of being in use,
// so a caller gives it back by closing it, and must not use the reference after that. The pool
// holds pointers, so its growth leaves earlier references valid.
TZylSimpleDataSet& Tcdm::OuvrirSQL(const QString& sql) {
  TZylSimpleDataSet* ds = nullptr;
  // The search runs from the end: with two free datasets the later created one is taken first,
  // then the older.
  for (auto it = PoolRequetes.rbegin(); it != PoolRequetes.rend(); ++it)
    if (!(*it)->Active()) {
      ds = it->get();
      break;
    }
  if (!ds) {
    TServeurRDM* serveur = ServeurRDM();
    if (!serveur) throw Error(QStringLiteral("Module serveur non créé"));
    PoolRequetes.emplace_back(serveur->NewSimpleDataSet(nullptr));
    ds = PoolRequetes.back().get();
  }
  // The previous user's settings, such as a filter, must go before the new query opens, or they
  // would hide rows from the next caller.
  ds->Reset();
  ds->OpenSQL(sql);
  return *ds;
}

// An invalid QVariant stands for no row, no column or a failed query alike, so callers cannot tell
// an error from an absence. SelectCDS stays open on the result and is shared with ChoisirService:
// the next use of either replaces its content.
QVariant Tcdm::GetValeurSQL(const QString& sql) {
  try {
    SelectCDS.Close();
    SelectCDS.OpenSQL(sql);
    if (SelectCDS.IsEmpty() || SelectCDS.FieldCount() == 0) return QVariant();
    return SelectCDS.Fields(0).Value();
  } catch (const std::exception&) {
    return QVariant();
  }
}

int Tcdm::NouvelId(const QString& table) {
  TServeurRDM* serveur = ServeurRDM();
  if (!serveur) throw Error(QStringLiteral("Module serveur non créé"));
  return ZylVariantToInteger(serveur->GetNewId(table));
}

// Both section and designation are matched without regard to case. A hit moves the cursor of
// ParamsSDS, which stays open; a miss gives a null string.
QString Tcdm::GetParam(const QString& section, const QString& designation) {
  if (!ParamsSDS.Active()) ParamsSDS.Open();
  if (!ParamsSDS.Locate(QStringLiteral("SECTION;DESIGNATION"), QVariantList{section, designation},
                        LocateOption::CaseInsensitive))
    return QString();
  return ParamsSDS.FieldByName(QStringLiteral("VALEUR")).AsString();
}

// ---------------------------------------------------------------- labels

QString Tcdm::GetLibelleService(int service) {
  // The single-service setting takes precedence over the designation stored for restauration, but
  // leaves the other services alone.
  if (service == C_Restauration && FinanceServiceUnique) return QStringLiteral("Service unique");
  // Service 0 and a closed service list skip the lookup, as does an id without a row in effect:
  // all end with the built-in name below.
  if (service != 0 && ServiceCDS.Active()) {
    const QVariant designation = ServiceCDS.Lookup(QStringLiteral("ID"), service, QStringLiteral("DESIGNATION"));
    if (designation.isValid()) return designation.toString();
  }
  return GetServiceDesignation(static_cast<TServices>(service));
}

// Only restauration gets the details. Sub-service 1, term 2 and year 2024 give, after the service
// name, " - Forfait - T2 2024-2025": the year passed in is the one in which the school year
// starts.
QString Tcdm::GetLibellePorteMonnaie(int service, int sousService, int trimestre, int annee) {
  QString libelle = GetLibelleService(service);
  if (service != C_Restauration) return libelle;
  // An index outside the list gives an empty name instead of an out-of-range read; the separators
  // around it remain.
  const QString sous = sousService >= 0 && sousService < int(DesignationsSousServices.size())
                           ? DesignationsSousServices[std::size_t(sousService)]
                           : QString();
  return libelle + QStringLiteral(" - ") + sous + QStringLiteral(" - T") + QString::number(trimestre) +
         QLatin1Char(' ') + QString::number(annee) + QLatin1Char('-') + QString::number(annee + 1);
}

bool Tcdm::DemanderImpressionRecu(int modeReglement, bool venteBadge) {
  if (modeReglement == 0) return false;
  // The column name is one of two literals, so joining it into the statement brings in no outside
  // text; the id itself is bound.
  const QString colonne = venteBadge ? QStringLiteral("RECU_BADGE") : QStringLiteral("RECU");
  const int recu = entierSQL(QStringLiteral("select ") + colonne + QStringLiteral(" from MODE_REGLEMENT where ID=?"),
                             {modeReglement});
  // 0 prints without asking, 1 asks the user, and other values mean no receipt.
  if (recu == 0) return true;
  if (recu == 1)
    return AfficheMessageDlg(QStringLiteral("Voulez vous imprimer un reçu ?"), MessageKind::Question,
                             MsgButton::Oui | MsgButton::Non) == ModalResult::mrYes;
  return false;
}

// ---------------------------------------------------------------- family quotient

QString Tcdm::LibelleTranche(const QString& tranche) {
  // The test avoids a double prefix: "A" becomes "TRANCHE_A" while "TRANCHE_B" stays as it is.
  return tranche.contains(QStringLiteral("TRANCHE")) ? tranche : QStringLiteral("TRANCHE_") + tranche;
}

void Tcdm::OuvrirQuotientsFamiliaux(bool reouvrir) {
  // An open dataset is kept unless reouvrir is set, so brackets added since then stay unseen until
  // a caller asks for the reopening.
  const bool fermee = !CDSQuotientFamilial.Active();
  if (fermee || reouvrir)
    CDSQuotientFamilial.OpenSQL(RequeteListeTranchesAnnee(QStringLiteral("*")));
}

void Tcdm::CDSQuotientFamilialCalcFields(DataSet& ds) {
  const QString tranche = ds.FieldByName(QStringLiteral("TRANCHE")).AsString();
  const QString designation = ds.FieldByName(QStringLiteral("DESIGNATION")).AsString();
  const QString montant = MontantToStr(ds.FieldByName(QStringLiteral("MONTANT")).AsMoney()) + QStringLiteral(" €");
  const QString montantTicket =
      MontantToStr(ds.FieldByName(QStringLiteral("MONTANT_TICKET")).AsMoney()) + QStringLiteral(" €");
  Field& display = ds.FieldByName(QStringLiteral("display"));
  Field& displayTicket = ds.FieldByName(QStringLiteral("display_ticket"));
  // Row 0 stands for "no bracket": its ticket text carries no amount, unlike its ordinary one.
  if (ds.FieldByName(QStringLiteral("ID")).AsInteger() == 0) {
    display.SetAsString(QStringLiteral(" Aucun - ") + montant);
    displayTicket.SetAsString(QStringLiteral(" Aucun "));
  } else if (!lienOgil_ && tranche != designation) {
    // Without the Ogil link a designation that differs from the bracket is shown too: SAN_JUS with
    // bracket 10 starts with "SAN_JUS - 10 - ". When both are equal, the branch below names the
    // bracket once.
    const QString debut = designation + QStringLiteral(" - ") + tranche + QStringLiteral(" - ");
    display.SetAsString(debut + montant);
    displayTicket.SetAsString(debut + montantTicket);
  } else {
    display.SetAsString(LibelleTranche(tranche) + QStringLiteral(" - ") + montant);
    displayTicket.SetAsString(LibelleTranche(tranche) + QStringLiteral(" - ") + montantTicket);
  }
  // Filled for every row, row 0 included, which gives "TRANCHE_0" for bracket 0.
  ds.FieldByName(QStringLiteral("tranchedes")).SetAsString(LibelleTranche(tranche));
}

// Goes from the text built in CDSQuotientFamilialCalcFields back to its id. The match is exact and
// the first row wins if two share a text. 0 covers a closed dataset and an unknown text, and is
// also the id of the " Aucun" row.
int Tcdm::getQuotientFamilialID(const QString& display) {
  if (!CDSQuotientFamilial.Active()) return 0;
  const Field& d = CDSQuotientFamilial.FieldByName(QStringLiteral("display"));
  const Field& id = CDSQuotientFamilial.FieldByName(QStringLiteral("ID"));
  for (int row = 0; row < CDSQuotientFamilial.RecordCount(); ++row)
    if (CDSQuotientFamilial.ValueAt(row, d).toString() == display)
      return ZylVariantToInteger(CDSQuotientFamilial.ValueAt(row, id));
  return 0;
}

// ---------------------------------------------------------------- meal times

void Tcdm::RepasCDSHHeureSetText(Field& field, const QString& text) {
  // Outside an edit the typed text is dropped without an error.
  if (!field.Dataset().IsEditing()) return;
  const QString saisi = text.trimmed();
  // An untouched input mask means "no time" and is stored as Null, not as midnight.
  if (saisi == QLatin1String(":") || saisi == QLatin1String("__:__")) {
    field.Clear();
    return;
  }
  // Partly filled masks are completed here, before the strict "hh:mm" parse: "_9:__" ends as
  // 09:00. "29:10" is no valid QTime and raises before the field is touched.
  const QString normalise = NormaliseHeure(text);
  const QTime heure = QTime::fromString(normalise, QStringLiteral("hh:mm"));
  if (!heure.isValid()) throw Error(QLatin1Char('\'') + text + QStringLiteral("' n'est pas une heure correcte"));
  field.SetAsDateTime(DateTime::fromTime(heure.hour(), heure.minute()));
}

// ---------------------------------------------------------------- small answers

bool Tcdm::DisplayLoginModifFinances() {
  try {
    // The column is looked up first because && then skips the select on a database that lacks it.
    return ColonneExiste(BoundAttachment(CDSBaseInfos), QStringLiteral("PARAM_APPLI"),
                         QStringLiteral("DISPLAY_LOGIN_MODIF_FINANCES")) &&
           entierSQL(QStringLiteral("select DISPLAY_LOGIN_MODIF_FINANCES from PARAM_APPLI")) == 1;
  } catch (const std::exception&) {
    return false;
  }
}

bool Tcdm::AfficherLoginModifFinances() {
  // The setting, an existing login module and the right are tested in that order, so DMLogin is
  // dereferenced only when it is set.
  return DisplayLoginModifFinances() && DMLogin && DMLogin->PeutGererLogins();
}

bool Tcdm::GROUPES_ACTIF() {
  const QString affichage = EnsureParameters().GetGlobalValue(QStringLiteral("options"),
                                                              QStringLiteral("display_groupe"), true);
  try {
    if (affichage == QLatin1String("1"))
      return ColonneExiste(BoundAttachment(CDSBaseInfos), QStringLiteral("INDIVIDU"), QStringLiteral("GROUPE"));
    // Unless the setting is "1", at least one group must be loaded as well; the column check comes
    // last and is skipped when there is none.
    return GroupeCDS.Active() && !GroupeCDS.IsEmpty() &&
           ColonneExiste(BoundAttachment(CDSBaseInfos), QStringLiteral("INDIVIDU"), QStringLiteral("GROUPE"));
  } catch (const std::exception&) {
    return false;
  }
}

bool Tcdm::BoissonAddActif() {
  // boissonAdd_ holds 0 for not yet asked, 1 for yes and 2 for no. The database is asked once, so
  // a later change of the setting is not seen, and a failed query is remembered as no.
  if (boissonAdd_ == 0)
    boissonAdd_ = valeurEgaleUn(QStringLiteral("select boissonAdd from param_appli")) ? 1 : 2;
  return boissonAdd_ == 1;
}

bool Tcdm::DossiersIndividusActifs() {
  // Same three states as boissonAdd_: the count runs once, and its failure is kept as no.
  if (dossiersIndividus_ == 0) {
    bool oui = false;
    try {
      oui = entierSQL(QStringLiteral("select count(*) from individu where dossier is not null ")) > 0;
    } catch (const std::exception&) {
      oui = false;
    }
    dossiersIndividus_ = oui ? 1 : 2;
  }
  return dossiersIndividus_ == 1;
}

bool Tcdm::HandKeyActif() {
  try {
    // The count itself is ignored: the query serves to throw when the table is missing, which the
    // handler turns into false.
    entierSQL(QStringLiteral("select count(*) from HANDKEY_USERS"));
    const QString table = QStringLiteral("PARAMETRES_GENERAUX");
    // Without the column nothing can switch the readers off, so the table alone is enough.
    if (!ColonneExiste(BoundAttachment(CDSBaseInfos), table, QStringLiteral("NOT_USE_HANDKEY"))) return true;
    return entierSQL(QStringLiteral("select NOT_USE_HANDKEY from parametres_generaux")) == 0;
  } catch (const std::exception&) {
    return false;
  }
}

bool Tcdm::AccesGroupeIndividu(int individu) {
  if (!AccesParGroupe) return false;
  // A person without a group matches nothing, since comparing with a null subquery result is not
  // true in SQL.
  return entierSQL(QStringLiteral("select count(*) from acces where regroupement = 4 and valeur =  (select groupe from "
                                  "individu where id = ?)"),
                   {individu}) > 0;
}

QSet<int> Tcdm::JoursAccesPrestation(int prestation, int individu) {
  QSet<int> jours;
  // One query per day, seven for each call; a day enters the set when the procedure returns at
  // least one row for the prestation.
  for (int jour = 1; jour <= 7; ++jour)
    if (entierSQL(QStringLiteral("select count(*) as n from R_ACCES_TABLEAU_INDIV(1,?,?) where prestation=?"),
                  {jour, individu, prestation}) > 0)
      jours.insert(jour);
  return jours;
}

int Tcdm::ChoisirService(const QList<int>& services) {
  SelectCDS.OpenSQL(QStringLiteral("select id,designation from SERVICE where id in ") +
                    CdmModules::ServicesUtilisesSQL(services) + QStringLiteral(" order by ID"));
  QStringList choix;
  QList<int> ids;
  int courant = -1;
  for (SelectCDS.First(); !SelectCDS.Eof(); SelectCDS.Next()) {
    const int id = SelectCDS.FieldByName(QStringLiteral("ID")).AsInteger();
    // The size is read before the id is appended, so it is this row's index: with rows 1, 3 and 5,
    // service 1 preselects 0. If it is not offered, courant stays -1.
    if (id == C_Restauration) courant = int(ids.size());
    ids << id;
    choix << SelectCDS.FieldByName(QStringLiteral("DESIGNATION")).AsString();
  }
  const QString titre = QStringLiteral("Sélectionner un service");
  const int index = UserInteraction::get().choose(titre, titre, choix, courant);
  // ids and choix are filled in step, so the chosen index is valid for both; a cancelled or
  // out-of-range answer raises instead of returning an id.
  if (index < 0 || index >= ids.size()) throw Error(SaisieAnnulee);
  return ids[index];
}

int Tcdm::GetVersionBase() {
  // Closing first forces a fresh read, where a dataset left open would give the version loaded
  // earlier.
  InfosbaseCDS.Close();
  InfosbaseCDS.Open();
  return InfosbaseCDS.FieldByName(QStringLiteral("VERSION")).AsInteger();
}
