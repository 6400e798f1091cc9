#include "aids/bourse_dm.h"
#include "aids/quotient_familial_params.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"

namespace {
TBourseDM* g_bourseDM = nullptr;
}

TBourseDM* BourseDM() { return g_bourseDM; }

TBourseDM::TBourseDM(QObject* owner, QObject* connection)
    : QObject(owner), executeCds_(std::make_unique<TZylClientDataSet>()) {
  if (connection)
    executeCds_->SetConnection(connection);
  else
    BindToGlobalConnection(*executeCds_);
  // The settings belong to the application, not to this module: they
  // outlive it when it goes.
  TQuotientfamilialParams::Initialiser(owner, executeCds_.get());
  try {
    RecompterPrimeInternat();
  } catch (const std::exception&) {
  }
  g_bourseDM = this;
}

TBourseDM::~TBourseDM() {
  if (g_bourseDM == this) g_bourseDM = nullptr;
}

Money TBourseDM::TotalBourses() const { return Money(); }

void TBourseDM::ChangerDivision(int) {}

void TBourseDM::RecompterPrimeInternat() {
  PrimeInternatExiste = executeCds_->GetSQLInteger(QStringLiteral("select count(*) from REGIME where PRIMEINTERNAT=1")) > 0;
}
