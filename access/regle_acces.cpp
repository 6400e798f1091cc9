#include "access/regle_acces.h"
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
  static const char* const jours[7] = {"LUNDI", "MARDI", "MERCREDI", "JEUDI", "VENDREDI", "SAMEDI", "DIMANCHE"};
  QList<TRegleAcces> regles;
  for (q.First(); !q.Eof(); q.Next()) {
    TRegleAcces r;
    r.Id = entier(q, "ID");
    r.TypeAcces = entier(q, "TYPE_ACCES");
    r.Regroupement = entier(q, "REGROUPEMENT");
    r.Valeur = entier(q, "VALEUR");
    r.Prestation = entier(q, "PRESTATION");
    for (int j = 0; j < 7; ++j) r.Jours[std::size_t(j)] = entier(q, jours[j]) == 1;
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
