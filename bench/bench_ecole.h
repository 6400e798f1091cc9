#pragma once
// What the benchmarks share: the best time of several runs, and the school
// database filled with generated individuals.
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QElapsedTimer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <algorithm>
#include <functional>
#include <memory>

// The best of `runs` runs of `work`, in milliseconds; `after` runs between
// them, untimed.
inline double bestOf(int runs, const std::function<void()>& work, const std::function<void()>& after = {}) {
  if (runs <= 0) return 0;
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    work();
    best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    if (after) after();
  }
  return best;
}

// Individuals spread over the school's divisions, regimes and both
// establishments, one in twenty a commensal.
inline void ajouterIndividus(const QString& path, int nombre) {
  ConnectionOptions options;
  options.database = path;
  std::unique_ptr<Attachment> att = Attachment::attach(options);
  {
  Transaction tr(*att);
  Statement st(tr, QStringLiteral("insert into INDIVIDU (ID, NOM, PRENOM, BADGE, DIVISION, REGIME, STATUT, "
                                  "ETABLISSEMENT, SEXE) values (gen_id(INDIVIDU, 1), ?, ?, ?, ?, ?, ?, ?, ?)"));
  for (int n = 0; n < nombre; ++n) {
    const bool commensal = n % 20 == 0;
    const int division = 1 + n % 5;
    st.setParam(0, QStringLiteral("NOM%1").arg(n % 1499));
    st.setParam(1, QStringLiteral("Prénom %1").arg(n % 211));
    st.setParam(2, 100000 + n);
    st.setParam(3, commensal ? QVariant() : QVariant(division));
    st.setParam(4, commensal ? 5 : 1 + n % 4);
    st.setParam(5, commensal ? 2 : 1);
    st.setParam(6, division <= 3 ? 1 : 2);
    st.setParam(7, 1 + n % 2);
    st.execute();
  }
  tr.commit();
  }
  att->detach();
}
