/*
 * Runs one parameterised query on the caller's dataset and returns a single id, replacing the
 * statement the dataset held and leaving it closed.
 */
#include "access/prestation_dejeuner.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/field.h"
#include "platform/base/date_time.h"
#include "platform/data/params.h"

int PrestationDejeuner(TZylClientDataSet& ds, QTime debutMin, QTime debutMax, QTime finMin, QTime finMax) {
  ds.Close();
  ds.SetText(QStringLiteral(
      "select p.id from prestation p   join acces a on p.id = a.valeur and a.regroupement=1  join  heure_acces ha on "
      "ha.acces = a.id  where  p.service=1  and cast(ha.heure_debut as time) between :DEBUT_MIN and :DEBUT_MAX and "
      "cast(ha.heure_fin as time) between :FIN_MIN and :FIN_MAX order by p.id"));
  // BETWEEN includes both bounds, so with the defaults a 9:30 to 12:00 rule matches. A minimum
  // later than its maximum matches nothing.
  ds.Params().ParamByName(QStringLiteral("DEBUT_MIN")).SetAsDateTime(DateTime::fromQTime(debutMin));
  ds.Params().ParamByName(QStringLiteral("DEBUT_MAX")).SetAsDateTime(DateTime::fromQTime(debutMax));
  ds.Params().ParamByName(QStringLiteral("FIN_MIN")).SetAsDateTime(DateTime::fromQTime(finMin));
  ds.Params().ParamByName(QStringLiteral("FIN_MAX")).SetAsDateTime(DateTime::fromQTime(finMax));
  ds.Open();
  // Rows come sorted by id, so this is the smallest match.
  const int id = ds.IsEmpty() ? 0 : ds.Fields(0).AsInteger();
  ds.Close();
  return id;
}
