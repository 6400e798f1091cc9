#pragma once
// The lunch prestation: the restaurant prestation (service 1) whose opening
// hours of a group rule start between `debutMin` and `debutMax` and end
// between `finMin` and `finMax` (by default the letters' window: from 9:30
// to 13:00, until 12:00 to 16:00). The first id, 0 without one.
//
//   int p = PrestationDejeuner(ds);   // then Tcdm::JoursAccesPrestation(p, individu)
#include <QtCore/QTime>

class TZylClientDataSet;

int PrestationDejeuner(TZylClientDataSet& ds, QTime debutMin = QTime(9, 30), QTime debutMax = QTime(13, 0),
                       QTime finMin = QTime(12, 0), QTime finMax = QTime(16, 0));
