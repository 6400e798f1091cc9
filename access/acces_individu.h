#pragma once
// The effective access of one individual to one prestation, day by day and
// reader by reader, as the weekly plans draw it ("Cumul seul"): the rules of
// his regime narrowed by his division's (an exclusive rule of his own
// replaces or narrows them), the group rules when asked, his own allowed
// rules on top, merged into intervals. Nothing is written to the database.
//   ClientDataSet cumul;   QStringList lecteurs;
//   TAccesIndividuel::ComputeIndividualAccess(q, individu, prestation, cumul, lecteurs, {});
//   // cumul: ID, JOUR (1 Monday), PRESTATION, DEBUT, FIN (30/12/1899), LECTEUR (0 every reader), TARIF
//
// Times of day are milliseconds; an end of 00:00 is the end of the day.
#include "access/regle_acces.h"
#include <QtCore/QStringList>

class ClientDataSet;
class TZylClientDataSet;

namespace AccesIndividuel {

// The owners' rule sets of one prestation for one individual.
struct Ensembles {
  QList<TRegleAcces> Exclusif;          // his own, type 3
  QList<TRegleAcces> Regime;
  QList<TRegleAcces> Division;
  QList<TRegleAcces> GroupeAutorise;    // his group, type 2
  QList<TRegleAcces> GroupeInterdit;    // his group, type 3
  QList<TRegleAcces> IndividuAutorise;  // his own, type 2
};

struct Options {
  // AccesExclusif_WithHerited: an exclusive rule narrows what he inherits
  // instead of replacing it.
  bool AvecHeritage = false;
  // The group rules take part (the individual's own plan, when his group has
  // rules).
  bool EtapeGroupe = false;
};

// The earlier of two ends, 00:00 being the end of the day.
qint64 EarlierEnd(qint64 a, qint64 b);
// The later of two ends: 00:00 when either is.
qint64 LaterEnd(qint64 a, qint64 b);

// The allowed intervals before merging: rows copied whole from a set keep
// all their days; computed ones hold one day.
QList<TRegleAcces> Intervalles(const Ensembles& e, Options options);
// The readers of the intervals in first-seen order, as text ("0": every reader).
QStringList Lecteurs(const QList<TRegleAcces>& intervalles);
// Appends the merged intervals of each reader of the list to `cumul`
// (created when not open; ids continue from its largest) and leaves it
// without filter.
void Fusionner(const QList<TRegleAcces>& intervalles, const QStringList& lecteurs, int prestation,
               ClientDataSet& cumul);

}  // namespace AccesIndividuel

class TAccesIndividuel {
public:
  // Reads the individual, AccesExclusif_WithHerited (false when unreadable)
  // and the rule sets through `q` (left closed), then computes, lists the
  // readers into `lecteurs` and appends to `cumul`. The group step runs when
  // the caller asks for it (`etapeGroupe`: the individual's own plan) and
  // his group has rules (`groupHasRules`).
  static void ComputeIndividualAccess(TZylClientDataSet& q, int individu, int prestation, ClientDataSet& cumul,
                                      QStringList& lecteurs, bool etapeGroupe, bool groupHasRules);
};
