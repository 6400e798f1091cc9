/*
 * Reads and writes two OGIL links: the code held by a regime and the status held by a division. A
 * regime code is edited in the client dataset and applied at once. A division status goes to the
 * database as a direct UPDATE that bypasses the dataset, so the list has to be queried again
 * afterwards. Both classes accept an optional connection and otherwise use the global one.
 */
#include "exchange/ogil_liens_dm.h"
#include "foundation/data/global_connection.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/update_delta.h"
#include "platform/data/write_guard.h"
#include "platform/db/statement.h"

namespace {
// No refused row is tolerated, and the first refusal's message becomes the exception. The handler
// refers to the local `message`, so it is removed before the throw. Cancelling the refused changes
// keeps them from staying pending in the dataset.
void appliquer(TZylClientDataSet& ds) {
  if (ds.IsEditing()) ds.Post();
  QString message;
  ds.OnReconcileError = [&message](ClientDataSet&, const UpdateError& e) {
    if (message.isEmpty()) message = e.message;
    return ReconcileAction::Abort;
  };
  const int refuses = ds.ApplyUpdates(0);
  ds.OnReconcileError = nullptr;
  if (refuses > 0) {
    ds.CancelUpdates();
    throw Error(message);
  }
}
}  // namespace

TOgilRegimesDM::TOgilRegimesDM(QObject* connexion) {
  BindToConnectionOrGlobal(regimes_, connexion);
  regimes_.SetIdKeyOnly(true);
  regimes_.OpenSQL(QStringLiteral("select id, designation, REGIME_OGIL from REGIME order by designation "));
  BindToConnectionOrGlobal(codes_, connexion);
  codes_.OpenSQL(QStringLiteral("select CODE as id, code as designation from OGIL_REGIME_ELEVE order by code "));
}

void TOgilRegimesDM::EcrireRegimeOgil(const QString& code) {
  if (regimes_.IsEmpty()) return;
  if (!regimes_.IsEditing()) regimes_.Edit();
  Field& f = regimes_.FieldByName(QStringLiteral("REGIME_OGIL"));
  if (code.isEmpty())
    f.Clear();
  else
    f.SetAsString(code);
  appliquer(regimes_);
}

TOgilDivisionStatutDM::TOgilDivisionStatutDM(QObject* connexion) : connexion_(connexion) {
  BindToConnectionOrGlobal(statuts_, connexion);
  statuts_.OpenSQL(QStringLiteral("select STATUT as ID, STATUT as designation from OGIL_STATUT"));
  BindToConnectionOrGlobal(divisions_, connexion);
  RelireDivisions();
}

void TOgilDivisionStatutDM::RelireDivisions() {
  // Without coalesce, a null status would make the whole concatenated label null.
  divisions_.OpenSQL(QStringLiteral(
      "select d.id, d.designation || '  ' || coalesce(d.OGIL_STATUT, '') as designation, d.OGIL_STATUT from division d "
      "where d.designation not like 'TEMPO%' order by d.OGIL_STATUT, d.DESIGNATION"));
}

void TOgilDivisionStatutDM::AppliquerStatut(const QString& statut, const QStringList& ids) {
  if (ids.isEmpty()) throw Error(QStringLiteral("Aucune division sélectionnée"));
  SqlConnection* connexion = dynamic_cast<SqlConnection*>(connexion_);
  if (!connexion) connexion = GlobalSQLConnection();
  if (!connexion) throw Error(QStringLiteral("Aucune connexion à la base de données"));
  QStringList marques;
  // The status comes first because its placeholder does. Ids that are not numbers are skipped
  // without adding a mark: "12", "x", "14" give "?,?" and the values status, 12, 14.
  QVariantList valeurs{statut};
  for (const QString& id : ids) {
    bool ok = false;
    const int n = id.toInt(&ok);
    if (!ok) continue;
    marques << QStringLiteral("?");
    valeurs << n;
  }
  // When no id was a number, the list would be an invalid "in ()".
  if (marques.isEmpty()) throw Error(QStringLiteral("Aucune division sélectionnée"));
  WriteGuard guard(*connexion);
  executeSql(guard.transaction(),
             QStringLiteral("update DIVISION set OGIL_STATUT = ? where ID in (") + marques.join(QLatin1Char(',')) +
                 QStringLiteral(") and DESIGNATION not like 'TEMPO%'"),
             valeurs);
  guard.commit();
  RelireDivisions();
}
