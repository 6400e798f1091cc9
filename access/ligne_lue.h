#pragma once
// One row read by its column names: the current record of a dataset (the
// windows' way) or the current row of an open prepared statement (the
// decision's way). The rule objects read both through it, so that a loaded
// tariff, reader or rule is the same whichever way it came.
//   Statement st(tr, u"select * from LECTEUR where ID = ?"_s);  ... st.next();
//   LigneLue l(st);
//   int service = l.Entier("SERVICE");   // 0 when null or missing
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariant>

class DataSet;
class Statement;

class LigneLue {
public:
  explicit LigneLue(const DataSet& q) : q_(&q) {}
  explicit LigneLue(const Statement& st) : st_(&st) {}

  // The select has the column (older databases lack some).
  bool Existe(const char* colonne) const;
  // True for a missing column too.
  bool EstNul(const char* colonne) const;
  int Entier(const char* colonne) const;
  bool Vaut1(const char* colonne) const { return Entier(colonne) == 1; }
  Money Montant(const char* colonne) const;
  DateTime Moment(const char* colonne) const;
  QString Texte(const char* colonne) const;

private:
  // The statement's column index (looked up once per name), -1 when absent.
  int indice(const char* colonne) const;

  const DataSet* q_ = nullptr;
  const Statement* st_ = nullptr;
  mutable QHash<const char*, int> indices_;
};
