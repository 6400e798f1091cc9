#include "access/regle_acces.h"
#include "foundation/common/constants.h"
#include "platform/base/date_time.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"

namespace {
int entier(const DataSet& q, const char* nom) {
  const Field* f = q.FindField(QString::fromLatin1(nom));
  return f && !f->IsNull() ? f->AsInteger() : 0;
}
}  // namespace

QList<TRegleAcces> LireReglesAcces(DataSet& q) {
  QList<TRegleAcces> regles;
  for (q.First(); !q.Eof(); q.Next()) {
    TRegleAcces r;
    r.Id = entier(q, "ID");
    r.TypeAcces = entier(q, "TYPE_ACCES");
    r.Regroupement = entier(q, "REGROUPEMENT");
    r.Valeur = entier(q, "VALEUR");
    r.Prestation = entier(q, "PRESTATION");
    // The day columns are named by the ISO week day: 1 "lundi" ... 7 "dimanche".
    for (int j = 1; j <= 7; ++j) {
      const Field* jour = q.FindField(TJoursConvert::JourToString(j));
      r.Jours[std::size_t(j - 1)] = jour && !jour->IsNull() && jour->AsInteger() == 1;
    }
    const Field& debut = q.FieldByName(QStringLiteral("DEBUT"));
    const Field& fin = q.FieldByName(QStringLiteral("FIN"));
    r.DebutNul = debut.IsNull();
    r.FinNul = fin.IsNull();
    r.Debut = r.DebutNul ? 0 : debut.AsDateTime().msOfDay();
    r.Fin = r.FinNul ? 0 : fin.AsDateTime().msOfDay();
    r.Lecteur = entier(q, "LECTEUR");
    regles << r;
  }
  return regles;
}
