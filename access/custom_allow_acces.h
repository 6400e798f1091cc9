#pragma once
// TCustomAllowAcces: the class routines of the access decision that other
// subsystems call without an engine. EstSuspendu tells whether a suspension
// covers an individual for a service at a moment: his own suspensions
// (owner 5), his division's (2) and his regime's (3), less those switched
// off for him (SUSPENSION_INACTIF); a suspension of "all services" (6)
// covers every service, and a reservation (4) is tested as the restaurant (1).
//   TZylClientDataSet q;
//   BindToGlobalConnection(q);
//   if (TCustomAllowAcces::EstSuspendu(id, q, true, 1, DateTime::now())) ...
#include "platform/base/date_time.h"

class TZylClientDataSet;

class TCustomAllowAcces {
public:
  // `avecHeure`: the hours of the suspension are tested against the time of
  // `moment` too; otherwise only its first and last days. The dataset is
  // left closed. Database errors reach the caller.
  static bool EstSuspendu(int individu, TZylClientDataSet& dataSet, bool avecHeure, int service, DateTime moment);
};
