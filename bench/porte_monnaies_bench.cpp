// The batch wallets of the balance reports and the next quarter's wallets
// over every generated individual of the school, at two sizes so that the
// time per individual shows whether they stay linear: first run (the batch
// computation creates no row here, the rows exist) and second run, total
// and per individual, and the statements each individual costs.
//   porte_monnaies_bench [individuals...]   (default 500 2000)
#include "bench/bench_ecole.h"
#include "aids/quotient_familial_params.h"
#include "finance/porte_monnaies_indiv.h"
#include "finance/porte_monnaies_suivant.h"
#include "foundation/data/global_connection.h"
#include "platform/data/sql_connection.h"
#include "platform/db/firebird.h"
#include "platform/testing/recording_user_interaction.h"
#include <QtCore/QCoreApplication>
#include <cstdio>
#include <vector>

namespace {

struct Mesure {
  double ms = 0;
  double instructions = 0;
};

Mesure mesurer(Attachment& att, const QList<int>& ids, const std::function<void(int)>& calcul) {
  const std::uint64_t avant = att.statementCount();
  QElapsedTimer t;
  t.start();
  for (int id : ids) calcul(id);
  Mesure m;
  m.ms = double(t.nsecsElapsed()) / 1e6;
  m.instructions = double(att.statementCount() - avant) / std::max<qsizetype>(1, ids.size());
  return m;
}

void imprimer(const char* quoi, int nombre, const char* passe, const Mesure& m) {
  std::printf("%-26s %5d  %-6s %9.1f ms  %7.3f ms/individual  %5.1f statements/individual\n", quoi, nombre, passe,
              m.ms, m.ms / std::max(1, nombre), m.instructions);
}

int mesurerEcole(int nombre) {
  RecordingUserInteraction ui;
  EcoleGeneree ecole;
  if (!ecole.Preparer(nombre)) return 1;
  ajouterPorteMonnaiesBourses(ecole.Chemin);
  ConnectionOptions options;
  options.database = ecole.Chemin;
  std::unique_ptr<Attachment> att = Attachment::attach(options);
  {
    SqlConnection sql;
    sql.UseAttachment(att.get());
    SetGlobalConnection(&sql);
    QList<int> ids;
    {
      TZylClientDataSet ds;
      BindToGlobalConnection(ds);
      ds.OpenSQL(QStringLiteral("select ID from INDIVIDU where BADGE between 100000 and 999999 order by ID"));
      for (ds.First(); !ds.Eof(); ds.Next()) ids << ds.FieldByName(QStringLiteral("ID")).AsInteger();
    }

    // One report: the module once, one work dataset, one object per row.
    TPorteMonnaieDM module;
    TZylClientDataSet travail;
    BindToGlobalConnection(travail);
    const auto lot = [&](int id) {
      TPorteMonnaiesIndiv pm(nullptr, &module, &travail);
      pm.Calculer(id, true);
    };
    imprimer("TPorteMonnaiesIndiv", int(ids.size()), "first", mesurer(*att, ids, lot));
    imprimer("TPorteMonnaiesIndiv", int(ids.size()), "second", mesurer(*att, ids, lot));

    TPorteMonnaiesSuivant suivant(nullptr, nullptr);
    const auto prochain = [&](int id) { suivant.Calculer(id, false, Money(), Money::fromInt(3), Money::fromInt(-10)); };
    imprimer("TPorteMonnaiesSuivant", int(ids.size()), "first", mesurer(*att, ids, prochain));
    imprimer("TPorteMonnaiesSuivant", int(ids.size()), "second", mesurer(*att, ids, prochain));
    SetGlobalConnection(nullptr);
  }
  att->detach();
  if (TQuotientfamilialParams::Existe()) TQuotientfamilialParams::Liberer();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  std::vector<int> tailles;
  for (int i = 1; i < argc; ++i) tailles.push_back(QString::fromLocal8Bit(argv[i]).toInt());
  if (tailles.empty()) tailles = {500, 2000};
  for (int n : tailles)
    if (int r = mesurerEcole(n)) return r;
  return 0;
}
