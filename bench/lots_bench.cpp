// The runs over a selection of individuals on schools of 500 and 2,000
// generated individuals (the regime without tariff, a flat rate of 25.00
// paid and, one in two, a ticket 20.00 short; a products wallet of 30.00
// for one in two): automatic transfers (simulation, real run, the second
// run that finds nothing), a product and a scholarship given to everyone,
// and the products wallets' check. Prints the time and the statements (the
// attachment's counter) in all and per individual.
//   lots_bench [individuals...]      (default: 500 2000)
#include "admin/data_mod_module.h"
#include "aids/bourse_dm.h"
#include "aids/quotient_familial_params.h"
#include "app/data/cdm.h"
#include "finance/attribution_collective.h"
#include "finance/cdm_monnaie.h"
#include "finance/produits_maj_pm.h"
#include "finance/virement_auto.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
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

// The generated individuals (badges from 100000) on the regime without
// tariff, with their wallets of the quarter.
void ajouterPorteMonnaiesLots(const QString& path) {
  ConnectionOptions options;
  options.database = path;
  std::unique_ptr<Attachment> att = Attachment::attach(options);
  {
    Transaction tr(*att);
    Statement regime(tr, QStringLiteral("update INDIVIDU set REGIME = 6 where BADGE >= 100000"));
    regime.execute();
    QList<int> ids;
    {
      Statement sel(tr, QStringLiteral("select ID from INDIVIDU where BADGE >= 100000 order by ID"));
      sel.open();
      while (sel.next()) ids << sel.value(0).toInt();
    }
    Statement pm(tr, QStringLiteral("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, "
                                    "SOLDE_ANTERIEUR, PAYE, CONSOMME, PREPAIEMENT, RESPECT_REGIME) values "
                                    "(gen_id(PORTE_MONNAIE, 1), ?, ?, ?, ?, 2024, 0, ?, ?, 1, 1)"));
    auto porteMonnaie = [&](int individu, int service, QVariant sousService, int trimestre, double paye,
                            double consomme) {
      pm.setParam(0, individu);
      pm.setParam(1, service);
      pm.setParam(2, sousService);
      pm.setParam(3, trimestre);
      pm.setParam(4, paye);
      pm.setParam(5, consomme);
      pm.execute();
    };
    for (int n = 0; n < ids.size(); ++n) {
      porteMonnaie(ids[n], 1, 1, 2, 25.0, 0);
      porteMonnaie(ids[n], 1, 2, 2, 0, n % 2 ? 0.0 : 20.0);
      porteMonnaie(ids[n], 2, QVariant(), 0, n % 2 ? 30.0 : 0.0, 0);
    }
    tr.commit();
  }
  att->detach();
}

void mesurer(int nombre) {
  RecordingUserInteraction ui;
  EcoleGeneree ecole;
  if (!ecole.Preparer(nombre)) return;
  ajouterPorteMonnaiesLots(ecole.Chemin);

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

  TVirementAuto virement;
  virement.ChoixParDefaut();
  virement.AfficherLignes = [](const QStringList&, const QString&, const QString&) {};
  virement.Choix.Simulation = true;
  ui.answers = {MsgButton::Non};
  tour("transfers, simulation", [&] { virement.Executer(generes, false); });
  virement.Choix.Simulation = false;
  tour("transfers, real run", [&] { virement.Executer(generes, false); });
  const int ecrits = virement.NombreVirements();
  tour("transfers, second run (nothing)", [&] { virement.Executer(generes, false); });

  // Before the attribution, which gives everyone something due.
  TProduitsMAJPorteMonnaie verification;
  verification.AfficherLignes = [](const QStringList&, const QString&, const QString&) {};
  tour("products wallets' check", [&] { verification.Executer(); });
  SelectionIndividus selection;
  selection.Charger();
  selection.ClauseSQL = generes;
  TProduitCollectif produit;
  produit.AfficherLignes = [](const QStringList&, const QString&, const QString&) {};
  produit.Produit = 1;
  produit.Designation = QStringLiteral("Carte de self");
  produit.Montant = Money::fromInt(5);
  // The lists restrict nothing: "nothing selected", then the confirmation.
  ui.answers = {MsgButton::Oui, MsgButton::Oui};
  tour("product to a selection", [&] { produit.Executer(&selection); });

  TBoursesCollectives bourse;
  bourse.AfficherLignes = [](const QStringList&, const QString&, const QString&) {};
  bourse.Bourse = 13;
  bourse.Designation = QStringLiteral("Aide");
  bourse.Montant = Money::fromInt(10);
  bourse.BoursiersSeulement = false;
  ui.answers = {MsgButton::Oui, MsgButton::Oui};
  tour("scholarship to a selection", [&] { bourse.Executer(selection); });

  std::printf("%5d  transfers written %d, product rows %d, scholarship rows %d, wallets listed %d, messages %d\n",
              nombre, ecrits, produit.Lignes().RecordCount(), bourse.Lignes().RecordCount(),
              verification.NombreListes(), int(ui.shown.size()));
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
