// Collective aids and endowments on schools of 500 and 2,000 generated
// individuals: an amount aid of the quarter to everyone, the same again
// (the question of those who have it, answered "skip"), a product aid on a
// new product for everyone, and a products endowment (wallet and
// unassigned line made for each). Prints the time and the statements (the
// attachment's counter) in all and per individual.
//   aides_bench [individuals...]      (default: 500 2000)
#include "admin/data_mod_module.h"
#include "aids/aides_collectives.h"
#include "aids/bourse_dm.h"
#include "aids/dotation.h"
#include "aids/quotient_familial_params.h"
#include "app/data/cdm.h"
#include "finance/cdm_monnaie.h"
#include "foundation/data/server_rdm.h"
#include "individuals/selection/selection_individus.h"
#include "platform/data/sql_connection.h"
#include "platform/db/attachment.h"
#include "platform/db/firebird.h"
#include "platform/testing/recording_user_interaction.h"
#include "reports/dm.h"
#include "bench/bench_ecole.h"
#include <QtCore/QCoreApplication>
#include <cstdio>

namespace {

void mesurer(int nombre) {
  RecordingUserInteraction ui;
  EcoleGeneree ecole;
  if (!ecole.Preparer(nombre)) return;

  TDataModModule modules;
  TServeurRDM serveur;
  TCDMMonnaie monnaie;
  TBourseDM bourses;
  TDM dm;
  Tcdm central;
  Attachment& att = serveur.Database()->attachment();
  const QString generes = QStringLiteral("INDIVIDU.BADGE >= 100000");
  const int individus = std::max(1, nombre);

  auto tour = [&](const char* nom, const std::function<void()>& travail) {
    QElapsedTimer t;
    t.start();
    const std::uint64_t avant = att.statementCount();
    travail();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const double instructions = double(att.statementCount() - avant) / individus;
    std::printf("%5d  %-34s %9.1f ms  %7.3f ms/individual  %6.2f statements/individual\n", nombre, nom, ms,
                ms / individus, instructions);
  };
  const auto rien = [](const QStringList&, const QString&, const QString&) {};

  SelectionIndividus selection;
  selection.Charger();
  selection.ClauseSQL = generes;
  TAidesCollectives aide(1);
  aide.AfficherLignes = rien;
  aide.Aide = 1;
  aide.Montant = Money::fromInt(10);
  aide.Trimestre = 2;
  // "Nothing selected" (the lists restrict nothing), then the confirmation.
  ui.answers = {MsgButton::Oui, MsgButton::Oui};
  tour("aid of the quarter", [&] { aide.Executer(selection); });
  ui.answers = {MsgButton::Oui, MsgButton::Oui, MsgButton::Oui};
  tour("aid again (all skipped)", [&] { aide.Executer(selection); });

  TAidesCollectives produit(2);
  produit.AfficherLignes = rien;
  produit.Aide = 1;
  produit.Montant = Money::fromInt(5);
  produit.Produit = 1;
  produit.NouveauProduit = true;
  ui.answers = {MsgButton::Oui, MsgButton::Oui};
  tour("product aid, new product", [&] { produit.Executer(selection); });

  TDotation dotation;
  dotation.AfficherLignes = rien;
  dotation.ConditionSelection = generes;
  dotation.Eleve = dotation.Commensal = true;
  dotation.Service = 2;
  dotation.Montant = Money::fromInt(10);
  ui.answers = {MsgButton::Oui};
  tour("products endowment", [&] { dotation.Executer(); });

  std::printf("%5d  endowments %d, messages %d\n", nombre, dotation.Generees(), int(ui.shown.size()));
  if (TQuotientfamilialParams::Existe()) TQuotientfamilialParams::Liberer();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  QList<int> tailles;
  for (int i = 1; i < argc; ++i) tailles << QString::fromLocal8Bit(argv[i]).toInt();
  if (tailles.isEmpty()) tailles = {500, 2000};
  for (int n : tailles) mesurer(n);
  return 0;
}
