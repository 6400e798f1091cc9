#pragma once
// One ACCES row as the rule evaluation and the effective-access computation
// read it: one entry per rule and reader (the left join on ACCES_LECTEURS),
// times of day in milliseconds, a null reader read as 0 (every reader).
#include <QtCore/QList>
#include <QtCore/QtGlobal>
#include <array>

class DataSet;
class Statement;

struct TRegleAcces {
  int Id = 0;
  int TypeAcces = 0;
  int Regroupement = 0;
  int Valeur = 0;
  int Prestation = 0;
  std::array<bool, 7> Jours{};  // Monday first
  qint64 Debut = 0;             // ms of the day; 0 also for a null column
  qint64 Fin = 0;               // 0 is 00:00: with a start, the end of the day
  bool DebutNul = false;
  bool FinNul = false;
  int Lecteur = 0;

  // Day 1 (Monday) to 7.
  bool Jour(int jour) const { return jour >= 1 && jour <= 7 && Jours[std::size_t(jour - 1)]; }
  // Both ends at 00:00: the whole day.
  bool JourneeEntiere() const { return !DebutNul && !FinNul && Debut == 0 && Fin == 0; }
};

// Every row of an open dataset of "select a.*, al.LECTEUR from ACCES a left
// join ACCES_LECTEURS al ...", in its order; the dataset stays where it was
// opened, at its last row.
QList<TRegleAcces> LireReglesAcces(DataSet& q);
// The same over the remaining rows of an opened statement of that select.
QList<TRegleAcces> LireReglesAcces(Statement& st);
