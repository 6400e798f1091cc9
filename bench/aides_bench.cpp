// Collective aids and endowments on schools of 500 and 2,000 generated
// individuals: an amount aid of the quarter to everyone, the same again
// (the question of those who have it, answered "skip"), a product aid on a
// new product for everyone, and a products endowment (wallet and
// unassigned line made for each). Prints the time and the statements (the
// attachment's counter) in all and per individual.
//   aides_bench [individuals...]      (default: 500 2000)
// With --apres-tue: the aid "FONDS SOCIAL", 10 EUR, to everyone of a school
// of generated individuals, on a clean copy (twice), then on copies where a
// workstation was killed while it granted it, 1.8 s and 1.0 s after
// "Valider" (TuerPosteEnEcriture, platform/testing/poste_tue.h: the rows the
// clean run writes in that time at its mean rate, at the ids past
// AIDE_INDIV's generator). Prints the time and the pages fetched
// (MON$IO_STATS) of each run.
//   aides_bench --apres-tue [individuals]      (default: 20000)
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
#include "platform/testing/poste_tue.h"
#include "platform/testing/recording_user_interaction.h"
#include "reports/dm.h"
#include "bench/bench_ecole.h"
#include <QtCore/QCoreApplication>
#include <cstdio>

namespace {

// The modules the start-up creates, on the database of the published settings.
struct Demarrage {
  TDataModModule modules;
  TServeurRDM serveur;
  TCDMMonnaie monnaie;
  TBourseDM bourses;
  TDM dm;
  Tcdm central;
};

void mesurer(int nombre) {
  RecordingUserInteraction ui;
  EcoleGeneree ecole;
  if (!ecole.Preparer(nombre)) return;

  Demarrage demarrage;
  Attachment& att = demarrage.serveur.Database()->attachment();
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

struct Passage {
  double ms = 0;
  qint64 pages = 0;
  int aides = 0;
};

// "FONDS SOCIAL" (aid 1), 10 EUR, the quarter's, to every generated
// individual of `ecole`, as the window does: the modules of the start-up,
// the selection, the aid's run.
Passage fondsSocial(RecordingUserInteraction& ui) {
  Demarrage demarrage;
  Attachment& att = demarrage.serveur.Database()->attachment();
  SelectionIndividus selection;
  selection.Charger();
  selection.ClauseSQL = QStringLiteral("INDIVIDU.BADGE >= 100000");
  TAidesCollectives aide(1);
  aide.AfficherLignes = [](const QStringList&, const QString&, const QString&) {};
  aide.Aide = 1;
  aide.Montant = Money::fromInt(10);
  ui.answers = {MsgButton::Oui, MsgButton::Oui};
  Passage p;
  const qint64 pages = PagesLues(att);
  QElapsedTimer t;
  t.start();
  aide.Executer(selection);
  p.ms = double(t.nsecsElapsed()) / 1e6;
  p.pages = PagesLues(att) - pages;
  {
    Transaction tr(att, Isolation::ReadCommitted);
    p.aides = selectValue(tr, QStringLiteral("select count(*) from AIDE_INDIV where AIDE = 1 and MONTANT = 10 and "
                                             "TRIMESTRE = ?"),
                          {aide.Trimestre})
                  .toInt();
    tr.commit();
  }
  if (TQuotientfamilialParams::Existe()) TQuotientfamilialParams::Liberer();
  return p;
}

void apresTue(int nombre) {
  RecordingUserInteraction ui;
  QTemporaryDir dossier;
  const QString modele = dossier.filePath(QStringLiteral("modele.fdb"));
  {
    EcoleGeneree ecole;
    if (!ecole.Preparer(nombre) || !QFile::copy(ecole.Chemin, modele)) return;
  }
  auto tour = [&](const char* nom, int morts) {
    EcoleGeneree ecole;
    if (!ecole.PreparerDepuis(modele)) return Passage{};
    if (morts > 0) {
      const QString erreur = TuerPosteEnEcriture(
          ecole.Chemin,
          LignesApresGenerateur(QStringLiteral("AIDE_INDIV"), morts,
                                QStringLiteral("insert into AIDE_INDIV (ID, AIDE, INDIVIDU, MONTANT, TRIMESTRE, ANNEE) "
                                               "values (:g + :i, 1, :p + mod(:i, %1), 10, 2, 2024);")
                                    .arg(nombre),
                                {QStringLiteral("p")},
                                QStringLiteral("select min(ID) from INDIVIDU where BADGE between 100000 and %1 into :p;")
                                    .arg(100000 + nombre - 1)));
      if (!erreur.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(erreur));
        return Passage{};
      }
    }
    const Passage p = fondsSocial(ui);
    std::printf("%5d  %-40s %6d dead rows  %9.1f ms  %9lld pages  %6.1f pages/individual  %d aids\n", nombre, nom, morts,
                p.ms, static_cast<long long>(p.pages), double(p.pages) / std::max(1, nombre), p.aides);
    std::fflush(stdout);
    return p;
  };
  const Passage propre = tour("clean copy", 0);
  tour("clean copy again", 0);
  for (const double secondes : {1.8, 1.0}) {
    const int morts = std::min(nombre, int(nombre * secondes * 1000 / std::max(1.0, propre.ms)));
    tour(secondes > 1.5 ? "after a run killed 1.8 s after Valider" : "after a run killed 1.0 s after Valider", morts);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  if (argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--apres-tue")) {
    apresTue(argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 20000);
    return 0;
  }
  QList<int> tailles;
  for (int i = 1; i < argc; ++i) tailles << QString::fromLocal8Bit(argv[i]).toInt();
  if (tailles.isEmpty()) tailles = {500, 2000};
  for (int n : tailles) mesurer(n);
  return 0;
}
