#include "reports/dm.h"

namespace {
TDM* g_dm = nullptr;
TDataModEtat* g_dataModEtat = nullptr;
}  // namespace

TDM* DM() { return g_dm; }
TDataModEtat* DataModEtat() { return g_dataModEtat; }

TDM::TDM(QObject* owner) : QObject(owner) { g_dm = this; }

TDM::~TDM() {
  if (g_dm == this) g_dm = nullptr;
}

void TDM::OuvrirCoordEtabEnTete() { ++appelsCoordEtab_; }

TDataModEtat::TDataModEtat(QObject* owner) : QObject(owner) { g_dataModEtat = this; }

TDataModEtat::~TDataModEtat() {
  if (g_dataModEtat == this) g_dataModEtat = nullptr;
}

void TDataModEtat::ConnecterBaseEtats(bool, bool) {}
