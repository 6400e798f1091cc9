/*
 * Works out when an individual may use a prestation, from rule sets read in the database to merged
 * intervals in a data set. ComputeIndividualAccess loads the sets one after the other through a
 * single query object, then hands them to Intervalles, Lecteurs and Fusionner, which do not touch
 * the database. The order inside Intervalles carries the meaning: narrowing first, then group
 * additions and cuts, then his own allowed rules. An end of 0 means midnight throughout, so ends
 * are compared through the helpers here, except in the final merge.
 */
#include "access/acces_individu.h"
#include "access/acces_class.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/date_time.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include <algorithm>

namespace AccesIndividuel {

namespace {
// Replaces an end of 0 while intervals are cut, so that plain comparisons work; it is turned back
// into 0 before a rule is built.
constexpr qint64 FinDeJournee = DateTime::MsPerDay;

// An end of 00:00 is midnight, the end of the day: any start is before it.
bool valide(qint64 debut, qint64 fin) { return debut < fin || fin == 0; }

// Readers 0 (every reader) meet every reader.
bool lecteursCompatibles(int a, int b) { return a == 0 || b == 0 || a == b; }

// `jour` runs from 1 to 7 and is stored at index jour - 1; 0 would fall outside the array.
TRegleAcces intervalle(int jour, qint64 debut, qint64 fin, int lecteur, int prestation) {
  TRegleAcces r;
  r.Jours[std::size_t(jour - 1)] = true;
  r.Debut = debut;
  r.Fin = fin;
  r.Lecteur = lecteur;
  r.Prestation = prestation;
  return r;
}

// Each interval of `a` narrowed by each rule of `b` that shares its day and
// reader; the reader of the result is b's unless b holds for every reader.
QList<TRegleAcces> intersection(const QList<TRegleAcces>& a, const QList<TRegleAcces>& b) {
  QList<TRegleAcces> out;
  for (const TRegleAcces& x : a)
    for (int d = 1; d <= 7; ++d) {
      if (!x.Jour(d)) continue;
      for (const TRegleAcces& y : b) {
        if (!y.Jour(d) || !lecteursCompatibles(x.Lecteur, y.Lecteur)) continue;
        // 08:00-12:00 with 10:00-14:00 gives 10:00-12:00. Intervals that only touch, such as
        // 08:00-10:00 and 10:00-12:00, give an empty one that valide drops.
        const qint64 debut = std::max(x.Debut, y.Debut);
        // A plain minimum would take 00:00 over 12:00 and open the interval until midnight.
        const qint64 fin = EarlierEnd(y.Fin, x.Fin);
        if (valide(debut, fin)) out << intervalle(d, debut, fin, y.Lecteur != 0 ? y.Lecteur : x.Lecteur, x.Prestation);
      }
    }
  return out;
}

qint64 finReelle(qint64 fin) { return fin == 0 ? FinDeJournee : fin; }

// Each forbidden interval of a day is taken out of every allowed interval of
// that day, the pieces before and after it kept.
QList<TRegleAcces> sansInterdits(const QList<TRegleAcces>& permis, const QList<TRegleAcces>& interdits) {
  QList<TRegleAcces> out;
  for (int d = 1; d <= 7; ++d)
    for (const TRegleAcces& r : permis) {
      if (!r.Jour(d)) continue;
      struct Morceau {
        qint64 debut, fin;  // fin: FinDeJournee for the end of the day
        int lecteur;
        bool coupe;
      };
      // Starts as one whole piece; each forbidden interval then works on what the previous ones
      // left.
      QList<Morceau> morceaux{{r.Debut, finReelle(r.Fin), r.Lecteur, false}};
      for (const TRegleAcces& f : interdits) {
        if (!f.Jour(d)) continue;
        const qint64 fd = f.Debut, ff = finReelle(f.Fin);
        if (fd >= ff) continue;
        QList<Morceau> restes;
        for (const Morceau& m : morceaux) {
          // No overlap, touching included: 12:00-13:00 leaves 08:00-12:00 uncut and with its own
          // reader.
          if (ff <= m.debut || fd >= m.fin) {
            restes << m;
            continue;
          }
          // Both remaining pieces take the forbidden rule's reader if it names one: 12:00-13:00 at
          // reader 2 turns 08:00-14:00 into 08:00-12:00 and 13:00-14:00, both at reader 2.
          const int lecteur = f.Lecteur >= 1 ? f.Lecteur : m.lecteur;
          if (m.debut < fd) restes << Morceau{m.debut, fd, lecteur, true};
          if (ff < m.fin) restes << Morceau{ff, m.fin, lecteur, true};
        }
        morceaux = restes;
      }
      for (const Morceau& m : morceaux) {
        const qint64 fin = m.fin == FinDeJournee ? 0 : m.fin;
        if (m.coupe)
          out << intervalle(d, m.debut, fin, m.lecteur, r.Prestation);
        else
          out << intervalle(d, r.Debut, r.Fin, r.Lecteur, r.Prestation);
      }
    }
  return out;
}
}  // namespace

// Two ends of 0 give 0.
qint64 EarlierEnd(qint64 a, qint64 b) {
  if (a == 0) return b;
  if (b == 0) return a;
  return std::min(a, b);
}

qint64 LaterEnd(qint64 a, qint64 b) { return a == 0 || b == 0 ? 0 : std::max(a, b); }

// With inheritance off, any exclusive rule takes the first branch, so the second one meets
// exclusive rules only when they are meant to narrow.
QList<TRegleAcces> Intervalles(const Ensembles& e, Options options) {
  QList<TRegleAcces> r;
  if (!e.Exclusif.isEmpty() && !options.AvecHeritage) {
    // His exclusive rules replace everything inherited, group rules included.
    r = e.Exclusif;
  } else {
    // Without a regime rule nothing is inherited, whatever the division allows.
    if (!e.Regime.isEmpty()) r = e.Exclusif.isEmpty() ? e.Regime : intersection(e.Regime, e.Exclusif);
    // An empty division set leaves the intervals as they are; a filled one removes the days it
    // does not cover.
    if (!r.isEmpty() && !e.Division.isEmpty()) r = intersection(r, e.Division);
    if (options.EtapeGroupe) {
      // Added after the division's narrowing, so the division does not limit them, but before the
      // cut, so the group's forbidden hours do.
      r += e.GroupeAutorise;
      if (!r.isEmpty() && !e.GroupeInterdit.isEmpty()) r = sansInterdits(r, e.GroupeInterdit);
    }
  }
  // Last, so that neither narrowing nor cutting reaches them: a whole day forbidden to the group
  // leaves his own 12:00-12:30.
  r += e.IndividuAutorise;
  return r;
}

QStringList Lecteurs(const QList<TRegleAcces>& intervalles) {
  QStringList lecteurs;
  for (const TRegleAcces& r : intervalles) {
    const QString l = QString::number(r.Lecteur);
    if (!lecteurs.contains(l)) lecteurs << l;
  }
  return lecteurs;
}

void Fusionner(const QList<TRegleAcces>& intervalles, const QStringList& lecteurs, int prestation,
               ClientDataSet& cumul) {
  if (!cumul.Active()) {
    cumul.FieldDefs().Clear();
    cumul.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    cumul.FieldDefs().Add(QStringLiteral("JOUR"), FieldType::Integer);
    cumul.FieldDefs().Add(QStringLiteral("PRESTATION"), FieldType::Integer);
    cumul.FieldDefs().Add(QStringLiteral("DEBUT"), FieldType::DateTime);
    cumul.FieldDefs().Add(QStringLiteral("FIN"), FieldType::DateTime);
    cumul.FieldDefs().Add(QStringLiteral("LECTEUR"), FieldType::Integer);
    cumul.FieldDefs().Add(QStringLiteral("TARIF"), FieldType::Integer);
    cumul.CreateDataSet();
  }
  // Hidden rows would be missed by the search for the largest id, and their ids given out twice.
  cumul.SetFiltered(false);
  int prochain = 0;
  for (cumul.First(); !cumul.Eof(); cumul.Next())
    prochain = std::max(prochain, cumul.FieldByName(QStringLiteral("ID")).AsInteger());
  ++prochain;

  // The merge below looks back at the open interval only, so it needs the starts in rising order.
  QList<TRegleAcces> tries = intervalles;
  std::stable_sort(tries.begin(), tries.end(),
                   [](const TRegleAcces& a, const TRegleAcces& b) { return a.Debut < b.Debut; });
  // Times are stored as moments of this one day; an end of midnight is therefore stored as its
  // very beginning.
  const DateTime origine = DateTime::fromDate(1899, 12, 30);
  const auto ajouter = [&](int jour, qint64 debut, qint64 fin, int lecteur) {
    cumul.Append();
    cumul.FieldByName(QStringLiteral("ID")).SetAsInteger(prochain++);
    cumul.FieldByName(QStringLiteral("JOUR")).SetAsInteger(jour);
    cumul.FieldByName(QStringLiteral("PRESTATION")).SetAsInteger(prestation);
    cumul.FieldByName(QStringLiteral("DEBUT")).SetAsDateTime(origine.addMs(debut));
    cumul.FieldByName(QStringLiteral("FIN")).SetAsDateTime(origine.addMs(fin));
    cumul.FieldByName(QStringLiteral("LECTEUR")).SetAsInteger(lecteur);
    cumul.Post();
  };
  for (const QString& texte : lecteurs) {
    const int lecteur = texte.toInt();
    for (int jour = 1; jour <= 7; ++jour) {
      bool ouvert = false;
      qint64 debut = 0, fin = 0;
      for (const TRegleAcces& r : tries) {
        // Reader 0 takes the every-reader rows only; another reader takes them too.
        if (!r.Jour(jour) || (r.Lecteur != 0 && r.Lecteur != lecteur)) continue;
        // The raw times are compared: an open end (00:00) does not reach
        // over a later start.
        if (ouvert && r.Debut <= fin && r.Fin >= debut) {
          // 10:00-11:00 then 10:30-12:00 becomes 10:00-12:00. LaterEnd keeps an open end:
          // 00:00-00:00 followed by 00:00-10:00 still runs to midnight.
          debut = std::min(debut, r.Debut);
          fin = LaterEnd(fin, r.Fin);
          continue;
        }
        if (ouvert) ajouter(jour, debut, fin, lecteur);
        ouvert = true;
        debut = r.Debut;
        fin = r.Fin;
      }
      // The last interval of the day has no successor to close it.
      if (ouvert) ajouter(jour, debut, fin, lecteur);
    }
  }
  cumul.SetFilter(QString());
  cumul.SetFiltered(false);
}

}  // namespace AccesIndividuel

// ---------------------------------------------------------------- loading

namespace {
// `condition` goes into the SQL as text, so callers pass fixed fragments and send values as
// parameters. The left join keeps rules without a reader row and repeats a rule for each of its
// readers.
QList<TRegleAcces> ensemble(TZylClientDataSet& q, int prestation, const QString& condition,
                            const QList<std::pair<QString, int>>& valeurs) {
  q.Close();
  q.SetText(S("select a.*, al.LECTEUR from ACCES a left join ACCES_LECTEURS al on al.ACCES = a.ID"
              " where a.PRESTATION = :PRESTATION and ") +
            condition + S(" order by a.ID, al.LECTEUR"));
  q.Params().ParamByName(S("PRESTATION")).SetAsInteger(prestation);
  for (const auto& [nom, valeur] : valeurs) q.Params().ParamByName(nom).SetAsInteger(valeur);
  q.Open();
  QList<TRegleAcces> regles = LireReglesAcces(q);
  q.Close();
  return regles;
}
}  // namespace

void TAccesIndividuel::ComputeIndividualAccess(TZylClientDataSet& q, int individu, int prestation,
                                               ClientDataSet& cumul, QStringList& lecteurs, bool etapeGroupe,
                                               bool groupHasRules) {
  using namespace AccesIndividuel;
  // With the setting off, the query does not name the GROUPE column and the group is 0.
  const bool parGroupe = TParamControleAcces::Instance().ACCESS_ON_GROUPE;
  q.Close();
  q.SetText(S("select DIVISION, REGIME, ") + (parGroupe ? S("GROUPE") : S("0 as GROUPE")) +
            S(" from INDIVIDU where ID = :ID"));
  q.Params().ParamByName(S("ID")).SetAsInteger(individu);
  q.Open();
  // An unknown individual or a null column counts as 0.
  const auto entier = [&](const char* nom) {
    const Field& f = q.FieldByName(S(nom));
    return q.IsEmpty() || f.IsNull() ? 0 : f.AsInteger();
  };
  // Copied out before q is closed and reused for the next query.
  const int division = entier("DIVISION"), regime = entier("REGIME"), groupe = entier("GROUPE");
  q.Close();

  Options options;
  try {
    q.OpenSQL(S("select ACCESEXCLUSIF_WITHHERITED from PARAMETRES_GENERAUX"));
    options.AvecHeritage = !q.IsEmpty() && !q.Fields(0).IsNull() && q.Fields(0).AsInteger() == 1;
  } catch (const std::exception&) {
    options.AvecHeritage = false;
  }
  q.Close();
  options.EtapeGroupe = etapeGroupe && groupHasRules;

  // The owner's kind and number: 5 with the individual, 4 with the group, 3 with the regime, 2
  // with the division.
  const QString proprietaire = S("(a.REGROUPEMENT = :REGROUPEMENT and a.VALEUR = :VALEUR)");
  const auto de = [&](int regroupement, int valeur) {
    return QList<std::pair<QString, int>>{{S("REGROUPEMENT"), regroupement}, {S("VALEUR"), valeur}};
  };
  Ensembles e;
  e.Exclusif = ensemble(q, prestation, S("a.TYPE_ACCES = 3 and ") + proprietaire, de(5, individu));
  e.Regime = ensemble(q, prestation, proprietaire, de(3, regime));
  e.Division = ensemble(q, prestation, proprietaire, de(2, division));
  // When skipped, both group sets stay empty and two queries are saved.
  if (options.EtapeGroupe) {
    e.GroupeAutorise = ensemble(q, prestation, S("a.TYPE_ACCES = 2 and ") + proprietaire, de(4, groupe));
    e.GroupeInterdit = ensemble(q, prestation, S("a.TYPE_ACCES = 3 and ") + proprietaire, de(4, groupe));
  }
  e.IndividuAutorise = ensemble(q, prestation, S("a.TYPE_ACCES = 2 and ") + proprietaire, de(5, individu));

  const QList<TRegleAcces> r = Intervalles(e, options);
  // The readers replace the caller's list, whereas `cumul` keeps its earlier rows.
  lecteurs = Lecteurs(r);
  Fusionner(r, lecteurs, prestation, cumul);
}
