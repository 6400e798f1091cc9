#pragma once
// TCustomAllowAcces: the class routines of the access decision that other
// subsystems call without an engine, and the base of the decision engine.
// AccesOK tells from the ACCES rules whether an individual may use a
// prestation at a moment and a reader, raising the refusal (EDateTimeAcces
// with its code: 3 day, 4 hour, 30 reader, 67 group, 8 no prestation).
// EstSuspendu tells whether a suspension
// covers an individual for a service at a moment: his own suspensions
// (owner 5), his division's (2) and his regime's (3), less those switched
// off for him (SUSPENSION_INACTIF); a suspension of "all services" (6)
// covers every service, and so does one whose service was left empty; a
// reservation (4) is tested as the restaurant (1).
//   TZylClientDataSet q;
//   BindToGlobalConnection(q);
//   if (TCustomAllowAcces::EstSuspendu(id, q, true, 1, DateTime::now())) ...
#include "access/regle_acces.h"
#include "platform/base/date_time.h"
#include <QtCore/QString>
#include <QtCore/QVariant>

class Transaction;
class TZylClientDataSet;

class TCustomAllowAcces {
public:
  // `avecHeure`: the hours of the suspension are tested against the time of
  // `moment` too; otherwise only its first and last days. The dataset is
  // left closed. Database errors reach the caller.
  static bool EstSuspendu(int individu, TZylClientDataSet& dataSet, bool avecHeure, int service, DateTime moment);
  // The same for an individual whose division and regime are known already
  // (0: none).
  static bool EstSuspendu(int individu, int division, int regime, TZylClientDataSet& dataSet, bool avecHeure,
                          int service, DateTime moment);
  // The same through a prepared statement in the transaction (the access
  // decision's way); the time is tested to the second.
  static bool EstSuspendu(int individu, int division, int regime, Transaction& tr, bool avecHeure, int service,
                          DateTime moment);

  // Returns when access is granted, raises EDateTimeAcces otherwise. Reader
  // 0: no reader to test. `sansHoraire` tests the days only (the group rules
  // keep their hours). Two statements on the dataset, which is left closed.
  //   individual rules that match grant at once; exclusive rules refuse with
  //   their own code; an allowing group grants; the division's rules, when it
  //   has some, must match; then the regime's (no rule: 8); a forbidding
  //   group refuses last (67).
  static void AccesOK(int individu, int prestation, int lecteur, DateTime moment, bool sansHoraire,
                      TZylClientDataSet& dataSet);
  // The same for an individual whose division, regime and group are known
  // already (`sansGroupe`: he has none): one statement.
  static void AccesOK(int individu, int division, int regime, int groupe, bool sansGroupe, int prestation,
                      int lecteur, DateTime moment, bool sansHoraire, TZylClientDataSet& dataSet);
  // The same through one prepared statement in the transaction.
  static void AccesOK(int individu, int division, int regime, int groupe, bool sansGroupe, int prestation,
                      int lecteur, DateTime moment, bool sansHoraire, Transaction& tr);
  // EstSuspendu's count as a column of a select over INDIVIDU i: the
  // individual, his division and regime taken from i (a null one as 0), the
  // service, the day twice and, `avecHeure`, the time twice left as
  // positional parameters, in that order.
  static QString ColonneSuspensions(bool avecHeure);
  // Its parameters, as EstSuspendu binds them.
  static QVariantList ParametresColonneSuspensions(bool avecHeure, int service, DateTime moment);
  // The same over the owners' rules already read (CacheDecision::ReglesDesProprietaires).
  static void AccesOK(const QList<TRegleAcces>& reglesDesProprietaires, int individu, int division, int regime,
                      int groupe, bool sansGroupe, int lecteur, DateTime moment, bool sansHoraire);
};
