/*
 * Turns the rows of an access-rule query into TRegleAcces values, from a dataset or from a
 * statement. Both readers build one LigneLue on their source and call lireRegle for each row as
 * the cursor moves.
 */
#include "access/regle_acces.h"
#include "access/ligne_lue.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/data/dataset.h"
#include "platform/db/statement.h"
#include <array>

namespace {
// The day columns by ISO week day.
constexpr std::array<const char*, 7> Jours = {"LUNDI", "MARDI", "MERCREDI", "JEUDI", "VENDREDI", "SAMEDI", "DIMANCHE"};

// DEBUT and FIN are required up front, because a query without them could not yield a time window.
TRegleAcces lireRegle(const LigneLue& l) {
  if (!l.Existe("DEBUT") || !l.Existe("FIN"))
    throw Error(QStringLiteral("Les règles d'accès lues n'ont pas de colonnes DEBUT et FIN"));
  TRegleAcces r;
  r.Id = l.Entier("ID");
  r.TypeAcces = l.Entier("TYPE_ACCES");
  r.Regroupement = l.Entier("REGROUPEMENT");
  r.Valeur = l.Entier("VALEUR");
  r.Prestation = l.Entier("PRESTATION");
  for (std::size_t j = 0; j < Jours.size(); ++j) r.Jours[j] = l.Vaut1(Jours[j]);
  // The null flags are kept since a null time is stored as 0, the same as 00:00; JourneeEntiere
  // needs the difference.
  r.DebutNul = l.EstNul("DEBUT");
  r.FinNul = l.EstNul("FIN");
  r.Debut = r.DebutNul ? 0 : l.Moment("DEBUT").msOfDay();
  r.Fin = r.FinNul ? 0 : l.Moment("FIN").msOfDay();
  r.Lecteur = l.Entier("LECTEUR");
  return r;
}
}  // namespace

QList<TRegleAcces> LireReglesAcces(DataSet& q) {
  QList<TRegleAcces> regles;
  const LigneLue l(q);
  // Goes back to the first row, so the dataset's position on entry does not matter.
  for (q.First(); !q.Eof(); q.Next()) regles << lireRegle(l);
  return regles;
}

QList<TRegleAcces> LireReglesAcces(Statement& st) {
  QList<TRegleAcces> regles;
  const LigneLue l(st);
  while (st.next()) regles << lireRegle(l);
  return regles;
}
