#pragma once
// The current quarter as PARAMETRES_GENERAUX holds it: school year, quarter
// (1 to 3, 0 when not set) and, for a set quarter, its number of days and
// its first and last days. The wallets' end of rights is reckoned over it.
//
//   TTrimestreInfo info;
//   info.Load(dataset);          // " select * from PARAMETRES_GENERAUX "
//   info.FinT - info.DebutT;     // the quarter's calendar span
#include "platform/base/date_time.h"

class IZylDataset;

class TTrimestreInfo {
public:
  int Annee = 0;
  int Trimestre = 0;
  int NbJours = 0;
  DateTime DebutT;
  DateTime FinT;

  // Reads the row on `dataset` and closes it. A quarter of 0 leaves the
  // days and dates empty; so does a quarter whose columns the row lacks.
  void Load(IZylDataset& dataset);
};
