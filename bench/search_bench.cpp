// One keystroke of the individual search on the central list of a school of
// 2,000 generated individuals (joins, calculated NomPrenom): best of several
// runs for the combo filter on and off, the partial name locate for prefixes
// of 1 to 6 letters, the exact badge locate, the first-letter sort toggle and
// a mail filter of 40 ids. Each timing ends on the first row, so that a
// filter is applied, not only asked for. The generated names all start
// with "NOM": short prefixes find the first row at once.
//   search_bench [individuals]
#include "individuals/recherche/recherche_individu.h"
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
#include "bench/bench_ecole.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <cstdio>
#include <functional>


int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int nombre = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  RecordingUserInteraction ui;
  EcoleGeneree ecole;
  if (!ecole.Preparer(nombre)) return 1;

  TDataModModule modules;
  TServeurRDM serveur;
  TCDMMonnaie monnaie;
  TBourseDM bourses;
  TDM dm;

  Tcdm module;
  DataSet& liste = module.ListIndividuCDS;
  if (!liste.Active()) liste.Open();
  RechercheIndividu r(GenreRecherche::Recherche);
  r.SetListe(&liste);
  r.Montrer();
  const int runs = 20;
  const int lignes = liste.RecordCount();

  const double filtreOn = bestOf(runs, [&] {
    r.AppliquerFiltre({QStringLiteral("division=2"), {}, {}, QStringLiteral("regime=3")});
    liste.First();
  },
                                 [&] { r.AppliquerFiltre({}); });
  r.AppliquerFiltre({QStringLiteral("division=2"), {}, {}, {}});
  const double filtreOff = bestOf(runs, [&] {
    r.AppliquerFiltre({});
    liste.First();
  },
                                  [&] { r.AppliquerFiltre({QStringLiteral("division=2"), {}, {}, {}}); });
  r.AppliquerFiltre({});
  std::printf("individuals in the list       %d (%d generated)\n", lignes, nombre);
  std::printf("combo filter on               %8.3f ms\n", filtreOn);
  std::printf("combo filter off              %8.3f ms\n", filtreOff);
  const QString nom = QStringLiteral("NOM1234 ");
  for (int n = 2; n <= 6; ++n) {
    // The first letter toggles the sort: typed once untimed, the prefix is what is measured.
    const QString prefixe = nom.left(n);
    const double t = bestOf(runs, [&] { r.NomChange(prefixe); }, [&] { liste.First(); });
    std::printf("name locate, %d letters        %8.3f ms\n", n, t);
  }
  const double tri = bestOf(runs, [&] { r.NomChange(QStringLiteral("N")); });
  std::printf("first-letter sort toggle      %8.3f ms\n", tri);
  const double nom1 = bestOf(runs, [&] { r.NomChange(QStringLiteral("N")); });
  std::printf("name locate, 1 letter (sort)  %8.3f ms\n", nom1);
  liste.IndexDefs().Clear();
  liste.SetIndexName(QString());
  const double badge =
      bestOf(runs, [&] { r.BadgeChange(0, QString::number(100000 + nombre - 7)); }, [&] { liste.First(); });
  std::printf("exact badge locate            %8.3f ms  found %d\n", badge, int(r.BadgeTrouve));
  QList<int> ids;
  for (liste.First(); !liste.Eof() && ids.size() < 40; liste.Next())
    if (liste.RecNo() % 37 == 0) ids << liste.FieldByName(QStringLiteral("ID")).AsInteger();
  while (ids.size() < 40) ids << ids.size() + 1;
  const QString filtreMail = RechercheIndividu::FiltreMail(ids);
  const double mail = bestOf(runs, [&] {
    liste.SetFiltered(false);
    liste.SetFilter(filtreMail);
    liste.SetFiltered(true);
    liste.First();
  }, [&] { liste.SetFiltered(false); });
  std::printf("40-id mail filter             %8.3f ms\n", mail);
  std::printf("messages shown                %d\n", int(ui.shown.size()));
  if (TQuotientfamilialParams::Existe()) TQuotientfamilialParams::Liberer();
  SetGlobalIni(nullptr);
  return 0;
}
