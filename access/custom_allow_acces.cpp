#include "access/custom_allow_acces.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/params.h"

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }

int entier(TZylClientDataSet& q, const char* champ) {
  const Field& f = q.FieldByName(S(champ));
  return f.IsNull() ? 0 : f.AsInteger();
}
}  // namespace

bool TCustomAllowAcces::EstSuspendu(int individu, TZylClientDataSet& q, bool avecHeure, int service, DateTime moment) {
  // An individual that does not exist is tested with division and regime 0.
  q.Close();
  q.SetText(S("select DIVISION, REGIME from INDIVIDU where ID = :ID"));
  q.Params().ParamByName(S("ID")).SetAsInteger(individu);
  q.Open();
  const int division = q.IsEmpty() ? 0 : entier(q, "DIVISION");
  const int regime = q.IsEmpty() ? 0 : entier(q, "REGIME");
  q.Close();

  QString sql = S(
      "select count(s.ID) from SUSPENSION s"
      " where ((s.REGROUPEMENT = 2 and s.VALEUR = :DIVISION) or (s.REGROUPEMENT = 3 and s.VALEUR = :REGIME)"
      " or (s.REGROUPEMENT = 5 and s.VALEUR = :INDIVIDU))"
      " and not exists (select 1 from SUSPENSION_INACTIF si where si.SUSPENSION = s.ID and si.INDIVIDU = :INACTIF)"
      " and s.SERVICE in (:SERVICE, 6)"
      " and (s.DEBUT <= :JOUR1 or s.DEBUT is null) and (s.FIN >= :JOUR2 or s.FIN is null)");
  // An end before the start wraps over midnight: 22:00-02:00 holds from 22:00 to the end of the day.
  if (avecHeure)
    sql += S(" and (s.HEURE_DEBUT is null or (s.HEURE_DEBUT <= :HEURE1"
             " and (s.HEURE_FIN >= :HEURE2 or s.HEURE_FIN is null or s.HEURE_FIN < s.HEURE_DEBUT)))");
  q.SetText(sql);
  ParamList& p = q.Params();
  p.ParamByName(S("DIVISION")).SetAsInteger(division);
  p.ParamByName(S("REGIME")).SetAsInteger(regime);
  p.ParamByName(S("INDIVIDU")).SetAsInteger(individu);
  p.ParamByName(S("INACTIF")).SetAsInteger(individu);
  p.ParamByName(S("SERVICE")).SetAsInteger(service == 4 ? 1 : service);
  p.ParamByName(S("JOUR1")).SetAsDate(moment.datePart());
  p.ParamByName(S("JOUR2")).SetAsDate(moment.datePart());
  if (avecHeure) {
    p.ParamByName(S("HEURE1")).SetAsDateTime(moment.timePart());
    p.ParamByName(S("HEURE2")).SetAsDateTime(moment.timePart());
  }
  q.Open();
  const int nombre = q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
  q.Close();
  return nombre > 0;
}
