/*
 * Looks up help entries by number in one dataset that a shared module opens when first needed. The
 * constructor swallows a failure to open and leaves a flag false; lookups test it and return an
 * empty result.
 */
#include "foundation/data/data_mod_help.h"

#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/field.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

namespace {
// Becomes null when the module is deleted, by Liberer or by its application parent, so the next
// Instance call builds a new one.
QPointer<TDataModHelp> g_dataModHelp;
}

TDataModHelp::TDataModHelp(QObject* owner) : QObject(owner), cds_(std::make_unique<TZylClientDataSet>()) {
  try {
    BindToGlobalConnection(*cds_);
    cds_->OpenSQL(QStringLiteral("select id,filename,titre,help_section,FileExt from HELP"));
    disponible_ = true;
  } catch (const std::exception&) {
    cds_->Close();
  }
}

TDataModHelp::~TDataModHelp() = default;

TDataModHelp& TDataModHelp::Instance() {
  if (!g_dataModHelp) g_dataModHelp = new TDataModHelp(QCoreApplication::instance());
  return *g_dataModHelp;
}

void TDataModHelp::Liberer() { delete g_dataModHelp.data(); }

THelpInfo TDataModHelp::GetHelpInfoID(int id) {
  TDataModHelp& module = Instance();
  if (!module.disponible_ || !module.cds_->Locate(QStringLiteral("ID"), id)) return {};
  THelpInfo info;
  info.fileName = module.cds_->FieldByName(QStringLiteral("FILENAME")).AsString();
  info.titre = module.cds_->FieldByName(QStringLiteral("TITRE")).AsString();
  if (info.titre.isEmpty()) info.titre = info.fileName;
  return info;
}
