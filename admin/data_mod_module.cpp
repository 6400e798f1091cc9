/*
 * Keeps the option row and one trigger's state behind a single module object, working on the
 * program's global connection. Both directions of the option traffic follow the same static column
 * list: reading turns the dataset's fields into a hash of booleans, writing turns such a hash into
 * one insert or update and then reloads the dataset. The trigger methods bypass the dataset and go
 * straight to the connection.
 */
#include "admin/data_mod_module.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/data/write_guard.h"
#include "platform/db/statement.h"

namespace {
TDataModModule* g_dataModModule = nullptr;

// Looked up at every call, so a connection replaced or removed in the meantime is noticed;
// throwing here lets callers use the reference without testing it.
Attachment& connexion() {
  Attachment* connection = GetGlobalConnection();
  if (!connection) throw Error(QStringLiteral("Aucune connexion à la base de données"));
  return *connection;
}
}  // namespace

TDataModModule* DataModModule() { return g_dataModModule; }

TDataModModule::TDataModModule(QObject* owner) : QObject(owner) {
  g_dataModModule = this;
  ModuleOptionsCDS.setObjectName(QStringLiteral("ModuleOptionsCDS"));
}

TDataModModule::~TDataModModule() {
  // A module built later takes over the global pointer. If A is built, then B, destroying A must
  // leave the pointer on B.
  if (g_dataModModule == this) g_dataModModule = nullptr;
}

const QStringList& TDataModModule::ColonnesOptions() {
  // These names are joined into the SQL text as they stand, so they must be plain column names of
  // MODULE_OPTIONS.
  static const QStringList colonnes{
      QStringLiteral("REMBOURSEMENTMOTIF"),          QStringLiteral("ETATAJOUTERDATE"),
      QStringLiteral("ETATRECONSTATETOTAUXREGIME"),  QStringLiteral("ETATSOLDETICKETDATE"),
      QStringLiteral("BOURSESRAPPELAUTOT1"),         QStringLiteral("PRIMEINTERNATRECONSTATATION"),
      QStringLiteral("DEDUCTIONTOTALEBOURSE"),       QStringLiteral("REGIMEDIVISIONSURBANDEAU"),
      QStringLiteral("REGIMESRECONSTATEAFFICHER"),   QStringLiteral("HISTOMOUVEMENTINFOCOMP"),
      QStringLiteral("DIVISIONANNEEPRECEDENTE")};
  return colonnes;
}

void TDataModModule::ouvrirOptions() {
  // An open dataset is closed so that the select runs again, and bound anew to follow the
  // connection of the moment.
  if (ModuleOptionsCDS.Active()) ModuleOptionsCDS.Close();
  BindToGlobalConnection(ModuleOptionsCDS);
  ModuleOptionsCDS.OpenSQL(QStringLiteral("select * from MODULE_OPTIONS"));
}

QHash<QString, bool> TDataModModule::LireOptions() {
  ouvrirOptions();
  QHash<QString, bool> options;
  for (const QString& c : ColonnesOptions()) {
    const Field* f = ModuleOptionsCDS.FindField(c);
    // A column the table lacks gets no key at all, so a hash read here and saved again never names
    // it in the SQL.
    if (!f) continue;
    // An empty table, a null or a number other than 1 all read as unticked: 2 gives false, and
    // saving the hash again writes 0.
    options.insert(c, !ModuleOptionsCDS.IsEmpty() && !f->IsNull() && f->AsInteger() == 1);
  }
  return options;
}

void TDataModModule::EnregistrerOptions(const QHash<QString, bool>& options) {
  QStringList colonnes;
  QVariantList valeurs;
  // Walking the fixed list instead of the hash ignores unknown keys and keeps names and values in
  // the same order for the parameters.
  for (const QString& c : ColonnesOptions())
    if (options.contains(c)) {
      colonnes << c;
      valeurs << (options.value(c) ? 1 : 0);
    }
  if (colonnes.isEmpty()) return;
  WriteGuard guard(connexion());
  Transaction& tr = guard.transaction();
  // The table has one row and no key: every row is that row.
  if (selectValue(tr, QStringLiteral("select count(*) from MODULE_OPTIONS")).toInt() == 0) {
    executeSql(tr,
               QStringLiteral("insert into MODULE_OPTIONS (") + colonnes.join(QStringLiteral(", ")) +
                   QStringLiteral(") values (") + QStringList(colonnes.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                   QLatin1Char(')'),
               valeurs);
  } else {
    QStringList affectations;
    for (const QString& c : colonnes) affectations << c + QStringLiteral(" = ?");
    // For two columns A and B the text ends in "set A = ?, B = ?", the values bound in that order.
    executeSql(tr, QStringLiteral("update MODULE_OPTIONS set ") + affectations.join(QStringLiteral(", ")), valeurs);
  }
  guard.commit();
  // Reloaded only after the commit, so that the dataset shows the saved row.
  ouvrirOptions();
}

// Switching the trigger is a schema change every attached workstation would
// race for: the passage deletion only reads it.
bool TDataModModule::TriggerSuppressionPassagesActif() const {
  return TIBTriggers::IsTriggerActive(QStringLiteral("DELETE_PASSAGE_SAVE"), connexion());
}

void TDataModModule::ActiverTriggerDeletePassageSave(bool actif) {
  // The attachments of this process are not other workstations.
  if (TVarnokeCSv2Ini* ini = GlobalIni()) ini->CheckOtherConnections(ServeurRDM() ? ServeurRDM()->ConnectedCount() : 1);
  // The check above comes first, so a refusal leaves before the write begins.
  WriteGuard guard(connexion());
  executeSql(guard.transaction(), QStringLiteral("alter trigger DELETE_PASSAGE_SAVE ") +
                                      (actif ? QStringLiteral("active") : QStringLiteral("inactive")) +
                                      QStringLiteral(" before delete position 1"));
  guard.commit();
}
