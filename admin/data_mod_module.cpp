#include "admin/data_mod_module.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/interbase_utils.h"
#include "platform/base/errors.h"

namespace {
TDataModModule* g_dataModModule = nullptr;
}

TDataModModule* DataModModule() { return g_dataModModule; }

TDataModModule::TDataModModule(QObject* owner) : QObject(owner) { g_dataModModule = this; }

TDataModModule::~TDataModModule() {
  if (g_dataModModule == this) g_dataModModule = nullptr;
}

// Switching the trigger is a schema change every attached workstation would
// race for: it is only read here.
bool TDataModModule::TriggerSuppressionPassagesActif() const {
  Attachment* connection = GetGlobalConnection();
  if (!connection) throw Error(QStringLiteral("Aucune connexion à la base de données"));
  return TIBTriggers::IsTriggerActive(QStringLiteral("DELETE_PASSAGE_SAVE"), *connection);
}
