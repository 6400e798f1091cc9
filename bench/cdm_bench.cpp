// Creation of the central data module on a school of a few thousand
// individuals: every reference list read at start-up, the individual list
// the largest of them. Prints the best of several creations, the time of
// the individual list alone and the statements the creation runs.
//   cdm_bench [individuals]
#include "admin/data_mod_module.h"
#include "aids/bourse_dm.h"
#include "aids/quotient_familial_params.h"
#include "app/data/cdm.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/data/sql_connection.h"
#include "platform/db/attachment.h"
#include "platform/db/firebird.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/recording_user_interaction.h"
#include "reports/dm.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {
double bestOf(int runs, const std::function<void()>& work, const std::function<void()>& after = {}) {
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
void ajouterIndividus(const QString& path, int nombre) {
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
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int nombre = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3000;
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  RecordingUserInteraction ui;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("data.fdb"));
  if (!QFile::copy(QStringLiteral(VARNOKE_SCHOOL_DB), path)) {
    std::fprintf(stderr, "cannot copy the school database %s\n", VARNOKE_SCHOOL_DB);
    return 1;
  }
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  ajouterIndividus(path, nombre);

  qputenv("VARNOKE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("home"))));
  EcrireRegistreStr(RacineRegistre::CurrentUser, CleVarnokeCSv2, QStringLiteral("InstallPath"),
                    dir.filePath(QStringLiteral("home")));
  QFile ini(dir.filePath(QStringLiteral("VarnokeCSv2.ini")));
  ini.open(QIODevice::WriteOnly);
  ini.write("[General]\r\nBaseName=" + QFile::encodeName(path) + "\r\nUserName=SYSDBA\r\nPassword=masterkey\r\n");
  ini.close();
  TVarnokeCSv2Ini settings(nullptr, dir.path(), true);
  settings.NoSave = true;
  SetGlobalIni(&settings);

  TDataModModule modules;
  TServeurRDM serveur;
  TCDMMonnaie monnaie;
  TBourseDM bourses;
  TDM dm;
  Attachment& att = serveur.Database()->attachment();

  int lignes = 0;
  std::uint64_t instructions = 0;
  std::unique_ptr<Tcdm> module;
  const double creation = bestOf(
      5,
      [&] {
        const std::uint64_t avant = att.statementCount();
        module = std::make_unique<Tcdm>();
        instructions = att.statementCount() - avant;
        lignes = module->ListIndividuCDS.RecordCount();
      },
      [&] { module.reset(); });

  module = std::make_unique<Tcdm>();
  module->ListIndividuCDS.Close();
  const double liste = bestOf(5, [&] { module->ListIndividuCDS.Open(); }, [&] { module->ListIndividuCDS.Close(); });
  module.reset();

  std::printf("individuals                 %d (%d generated)\n", lignes, nombre);
  std::printf("Tcdm creation (best of 5)   %8.1f ms  %llu statements on the statement connection\n", creation,
              static_cast<unsigned long long>(instructions));
  std::printf("ListIndividuCDS open alone  %8.1f ms  %6.2f us/row\n", liste, liste * 1000.0 / std::max(1, lignes));
  std::printf("messages shown              %d\n", int(ui.shown.size()));
  if (TQuotientfamilialParams::Existe()) TQuotientfamilialParams::Liberer();
  SetGlobalIni(nullptr);
  return 0;
}
