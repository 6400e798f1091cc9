/*
 * Reads finance settings from the database into plain parameter objects through a short-lived
 * local dataset. Both loaders bind that dataset to the caller's connection or the global one
 * before any query.
 */
#include "finance/param_finance.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/field.h"

namespace {
// A missing column, a null and any value other than 1 all give false, so callers need no check of
// their own.
bool drapeau(const DataSet& ds, const char* nom) {
  const Field* f = ds.FindField(QString::fromLatin1(nom));
  return f && !f->IsNull() && f->AsInteger() == 1;
}
}  // namespace

void ChargerParamBourses(TParamBourses& params, QObject* connection) {
  TZylClientDataSet ds;
  BindToConnectionOrGlobal(ds, connection);
  ds.OpenSQL(QStringLiteral("select * from PARAM_BOURSES"));
  // Resetting first means an empty table yields the defaults, not values left from an earlier
  // load.
  params = TParamBourses();
  if (!ds.IsEmpty()) {
    params.FraisPaye = drapeau(ds, "FRAISPAYE");
    params.RemisePrincipePaye = drapeau(ds, "REMISEPRINCIPEPAYE");
    params.UseQuotientBourse = drapeau(ds, "USE_QUOTIENT_BOURSE");
    params.QuotientBeforeVentil = drapeau(ds, "QUOTIENT_BEFORE_VENTIL");
    params.ForcerDeductionQuotient = drapeau(ds, "FORCERDEDUCTIONQUOTIENT");
    params.AidesDeduitApresBourses = drapeau(ds, "AIDES_DEDUIT_APRES_BOURSES");
  }
  ds.Close();
}

void ChargerParamCalculPM(TParamCalculPM& params, QObject* connection) {
  TZylClientDataSet ds;
  BindToConnectionOrGlobal(ds, connection);
  params.AvecFrais = ds.GetSQLInteger(QStringLiteral("select count(*) as N from FRAIS")) > 0;
  ds.Close();
  // Set before the try, so a failed query leaves false and not the caller's old value.
  params.FinanceOneService = false;
  try {
    params.FinanceOneService = ds.GetSQLInteger(QStringLiteral("select FINANCE_ONE_SERVICE from PARAMETRES_GENERAUX")) == 1;
  } catch (const std::exception&) {
    // An older database without the column runs one account per service.
  }
  ds.Close();
}
