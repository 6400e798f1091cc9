// The access decision as the recording callers run it, on the balances
// benchmark's school: 2,000 generated individuals over 20 regimes, the
// school's rules of every owner kind, prestations of services 1, 3, 4 and 5
// with their slots and readers, tariffs, wallets, and 1,000,000 passages
// over the 180 days before the decisions (reservations, refused and forced
// rows), index statistics recomputed. That school is built once beside the
// benchmark (bench/access_bench.fdb, again when the school database is newer)
// and each run works on a copy, embedded, on one SqlConnection:
//   (a) the floor: one row of INDIVIDU by id through one prepared statement,
//       inside an open transaction, then the same through a client dataset;
//   (b) the whole decision 2,000 times as the recording callers run it,
//       Decider then ValiderPassage inside one write guard (one commit per
//       passage): the reference case (a ticket badge at the lunch reader,
//       authorised and recorded) and a mix (a canteen's day: tickets, flat
//       rates, cafeteria, booked meals, by hand, a few refusals) with the
//       share it authorises;
// with forced writes off, then on: p50 and p99 of each, the statements per
// decision, and the p50 of each statement text of the reference case;
//   (d) eight workstations recording 200 lunches each at once through a
//       Firebird server on loopback: p50 and p99 of a passage under that load
//       (VARNOKE_BENCH_SANS_CHARGE=1 skips it).
//   access_bench [decisions]
#include "bench/bench_ecole.h"
#include "bench/lignes_par_table.h"
#include "access/allow_acces.h"
#include "aids/bourse_dm.h"
#include "aids/quotient_familial_params.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/test_firebird_server.h"
#include "foundation/data/sans_triggers.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/program_state.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/db/firebird.h"
#include "platform/db/statement_timing.h"
#include "platform/testing/recording_user_interaction.h"
#include "terminals/badge.h"
#include "tools/passages_postes.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

// The decisions start on Monday 3 February 2025; the passages end the day before.
DateTime jourOuvre(int n, int premierLundi) {
  // n-th working day from that Monday (day of the month in February 2025).
  const DateTime lundi = DateTime::fromDateTime(2025, 2, premierLundi, 0, 0, 0);
  return lundi.addDays(n / 5 * 7 + n % 5);
}

// ---------------------------------------------------------------- the school

int valeurEntiere(Transaction& tr, const char* sql, const QVariantList& valeurs = {}) {
  return selectValue(tr, QString::fromUtf8(sql), valeurs).toInt();
}

// Fifteen ticket regimes more (20 in all for the generated individuals),
// each with its lunch tariff and its rule; a reservation terminal; the
// passages; the statistics of every index.
void ajouterAcces(const QString& chemin) {
  ConnectionOptions options;
  options.database = chemin;
  std::unique_ptr<Attachment> att = Attachment::attach(options);
  {
    Transaction tr(*att);
    // Enough paid on the ticket wallets for the lunches decided here.
    executeSql(tr, QStringLiteral("update PORTE_MONNAIE set PAYE = 200 where SERVICE = 1 and SOUS_SERVICE = 2"
                                  " and INDIVIDU in (select ID from INDIVIDU where BADGE >= 100000)"));
    executeSql(tr, QStringLiteral("update SERVICE set ACTIF = 1 where ID = 4"));
    executeSql(tr, QStringLiteral("update REPAS set RESA_POSSIBLE = 1 where ID = 2"));
    executeSql(tr, QStringLiteral("insert into LECTEUR (ID, DESIGNATION, SERVICE, ENTREE, REPAS) values "
                                  "(5000, 'Borne réservation', 4, 1, 2)"));
    for (int k = 0; k < 15; ++k) {
      const int regime = valeurEntiere(tr, "select gen_id(REGIME, 1) from RDB$DATABASE");
      const int tarif = valeurEntiere(tr, "select gen_id(TARIF, 1) from RDB$DATABASE");
      const int acces = valeurEntiere(tr, "select gen_id(ACCES, 1) from RDB$DATABASE");
      executeSql(tr, QStringLiteral("insert into REGIME (ID, DESIGNATION, GEP, NPASSAGERESTO, NPASSAGESCAFETERIA,"
                                    " NPASSAGESACCES, NPASSAGESPHOTOCOPIE, NPASSAGESBOISSONS, DROITCONSTATE,"
                                    " PRIMEINTERNAT, FORFAIT, TICKET, LIMITE_CONSO, ALARM_CREDITREPAS)"
                                    " values (?, ?, 'B', 1, 1, 100, 1, 1, 1, 0, 0, 1, 0, 0)"),
                 {regime, QStringLiteral("TICKET %1").arg(k + 1)});
      const double prix = 3.0 + k * 0.1;
      executeSql(tr, QStringLiteral("insert into TARIF (ID, PRESTATION, REGIME, TARIF1, TARIF2, TARIF3, FORFAIT_TICKET,"
                                    " PREPAIEMENT, NB_JOUR_SEM, ANNEE) values (?, 1, ?, ?, ?, ?, 2, 1, 0, 2024)"),
                 {tarif, regime, prix, prix, prix});
      executeSql(tr, QStringLiteral("insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI,"
                                    " MERCREDI, JEUDI, VENDREDI, SAMEDI, DIMANCHE, DEBUT, FIN, TARIF) values (?, 1, 1,"
                                    " 3, ?, 1, 1, 1, 1, 1, 0, 0, '1899-12-30 11:00:00', '1899-12-30 14:00:00', ?)"),
                 {acces, regime, tarif});
      executeSql(tr, QStringLiteral("update INDIVIDU set REGIME = ? where BADGE >= 100000 and mod(BADGE, 40) = ?"),
                 {regime, 20 + k});
    }
    tr.commit();
  }
  {
    // The history: lunches, cafeteria, reservations, refusals and forced
    // passages, written past the triggers (the wallets' totals are the
    // generated ones).
    Transaction tr(*att);
    SansTriggers sans(tr);
    executeSql(tr, QStringLiteral(
                       "execute block (parIndividu integer = ?, jour0 date = ?) as"
                       " declare n integer = 0; declare m integer; declare k integer; declare j date;"
                       " declare h timestamp; declare ind integer; declare badge integer;"
                       " begin"
                       "  for select ID, BADGE from INDIVIDU where BADGE >= 100000 order by ID into :ind, :badge do"
                       "  begin"
                       "   m = 0;"
                       "   while (m < parIndividu) do begin"
                       "    k = mod(n, 10); j = dateadd(-1 - mod(n * 7, 180) day to jour0);"
                       "    h = dateadd(41400 + mod(n * 13, 7200) second to timestamp '1899-12-30 00:00:00');"
                       "    if (k = 7) then"
                       "     insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, BADGE, SERVICE, PRESTATION, MONTANT, REFUS,"
                       "      FORCED, IDREPAS, TYPEBADGE, TYPE_PASSAGE, DATE_REPAS_RESA) values (gen_id(PASSAGE, 1), :j,"
                       "      dateadd(-3 hour to :h), :ind, :badge, 4, 901, 0, 0, 0, 2, 0, 0, dateadd(1 day to :j));"
                       "    else if (k = 6) then"
                       "     insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, BADGE, SERVICE, PRESTATION, MONTANT, REFUS,"
                       "      FORCED, TYPEBADGE, TYPE_PASSAGE, LECTEUR) values (gen_id(PASSAGE, 1), :j,"
                       "      dateadd(-2 hour to :h), :ind, :badge, 5, 3, 1.50, 0, 0, 0, 0, 3);"
                       "    else"
                       "     insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, BADGE, SERVICE, PRESTATION, MONTANT, REFUS,"
                       "      FORCED, IDREPAS, TYPEBADGE, TYPE_PASSAGE, LECTEUR) values (gen_id(PASSAGE, 1), :j, :h,"
                       "      :ind, :badge, 1, 1, iif(:k = 8, 0, 4.20), iif(:k = 8, 4, iif(:k = 9, 10, 0)),"
                       "      iif(:k = 9, 1, 0), 2, 0, 0, 1);"
                       "    n = n + 1; m = m + 1;"
                       "   end"
                       "  end"
                       " end"),
               {1000000 / std::max(1, valeurEntiere(tr, "select count(*) from INDIVIDU where BADGE >= 100000")),
                QVariant::fromValue(DateTime::fromDateTime(2025, 2, 3, 0, 0, 0))});
    tr.commit();
  }
  {
    Transaction tr(*att);
    QStringList index;
    Statement st(tr, QStringLiteral("select trim(RDB$INDEX_NAME) from RDB$INDICES where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
    st.open();
    while (st.next()) index << st.value(0).toString();
    st.close();
    for (const QString& nom : index) executeSql(tr, QStringLiteral("set statistics index \"%1\"").arg(nom));
    tr.commit();
  }
  att->detach();
}

// The benchmark's school, built when missing or older than the school.
bool preparerModele(const QString& modele) {
  const QFileInfo info(modele);
  if (info.exists() && info.lastModified() >= QFileInfo(QStringLiteral(VARNOKE_SCHOOL_DB)).lastModified()) return true;
  std::printf("building %s (once)...\n", qPrintable(modele));
  std::fflush(stdout);
  QElapsedTimer t;
  t.start();
  EcoleGeneree ecole;
  if (!ecole.Preparer(2000)) return false;
  ajouterFinances(ecole.Chemin);
  ajouterAcces(ecole.Chemin);
  QDir().mkpath(info.absolutePath());
  const QString provisoire = modele + QStringLiteral(".tmp");
  QFile::remove(provisoire);
  if (!QFile::copy(ecole.Chemin, provisoire)) return false;
  QFile::remove(modele);
  if (!QFile::rename(provisoire, modele)) return false;
  std::printf("built in %.0f s\n", double(t.elapsed()) / 1000.0);
  return true;
}

// ---------------------------------------------------------------- figures

struct Serie {
  std::vector<double> us;
  void ajouter(qint64 ns) { us.push_back(double(ns) / 1000.0); }
  double centile(double p) {
    if (us.empty()) return 0;
    std::sort(us.begin(), us.end());
    return us[std::min(us.size() - 1, std::size_t(double(us.size()) * p))];
  }
};

// This thread's processor time: the embedded engine works in the caller's
// thread, so under a loaded machine it shows the decision's own cost.
qint64 cpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The times of each text, looked up by the address of the prepared
// statement's text (hashing a text of several hundred characters at every
// statement weighed on the reference's own figure); the copy kept beside it
// holds that address for the run, so that no other text can come to it.
std::unordered_map<const QChar*, std::pair<QString, Serie>>* g_parAdresse = nullptr;
void chronometrer(const QString& sql, qint64 ns) {
  if (!g_parAdresse) return;
  auto it = g_parAdresse->find(sql.constData());
  if (it == g_parAdresse->end()) {
    it = g_parAdresse->emplace(sql.constData(), std::make_pair(sql, Serie())).first;
    it->second.second.us.reserve(4096);
  }
  it->second.second.ajouter(ns);
}

struct Individu {
  int id = 0;
  int badge = 0;
};

QList<Individu> individus(Transaction& tr, const char* condition) {
  QList<Individu> out;
  Statement st(tr, QStringLiteral("select i.ID, i.BADGE from INDIVIDU i join REGIME r on r.ID = i.REGIME"
                                  " where i.BADGE >= 100000 and coalesce(i.MODELEBADGE, 0) <> 1"
                                  " and coalesce(i.BADGE_TEMPO_ACTIF, 0) = 0 and ") +
                       QString::fromUtf8(condition) + QStringLiteral(" order by i.ID"));
  st.open();
  while (st.next()) out << Individu{st.value(0).toInt(), st.value(1).toInt()};
  st.close();
  return out;
}

// One passage as a recording caller runs it: decided and recorded in one
// transaction, one commit.
struct Passage {
  int badge = 0;
  int individu = 0;  // manual passage by id when set
  int lecteur = 0;
  int service = 0;
  DateTime moment;
};

class Banc {
public:
  Banc(SqlConnection& sql, Attachment& att) : sql_(sql), att_(att) {
    for (TZylClientDataSet* ds : {&q_, &aux_, &passages_}) ds->SetConnection(&sql);
    monnaie_ = std::make_unique<TCDMMonnaie>(nullptr, &sql, nullptr, false);
    bourse_ = std::make_unique<TBourseDM>(nullptr, &sql, false);
    calcul_.SetCDMMonnaie(monnaie_.get());
    calcul_.SetBourseDM(bourse_.get());
  }

  // The parts of the last passage: deciding, recording, committing (ns),
  // and the statements of the decision alone.
  qint64 DecisionNs = 0, EnregistrementNs = 0, CommitNs = 0, CpuNs = 0;
  int InstructionsDecision = 0;

  // Returns the result code; `ns` the time, `instructions` the statements.
  int Decider(const Passage& p, qint64& ns, int& instructions) {
    const std::uint64_t avant = att_.statementCount();
    const qint64 cpu = cpuNs();
    QElapsedTimer t;
    t.start();
    TClientAllowAcces a;
    a.DataSet = &q_;
    a.DataSetAux = &aux_;
    a.PassageDataSet = &passages_;
    a.SetCalculSoldes(&calcul_);
    WriteGuard garde(sql_);
    if (p.individu != 0) {
      a.SetIndividu(p.individu);
      a.TypePassage = 1;
    } else {
      a.Badge->Numero = p.badge;
    }
    if (p.lecteur != 0) a.SetLecteur(p.lecteur);
    if (p.service != 0) a.SetService(p.service);
    a.SetDateHeure(p.moment);
    a.Decider();
    DecisionNs = t.nsecsElapsed();
    InstructionsDecision = int(att_.statementCount() - avant);
    if (a.Autorise || a.RefusEnregistrable) a.ValiderPassage();
    EnregistrementNs = t.nsecsElapsed() - DecisionNs;
    garde.commit();
    ns = t.nsecsElapsed();
    CpuNs = cpuNs() - cpu;
    CommitNs = ns - DecisionNs - EnregistrementNs;
    instructions = int(att_.statementCount() - avant);
    return int(a.CodeRefus);
  }

private:
  SqlConnection& sql_;
  Attachment& att_;
  TZylClientDataSet q_, aux_, passages_;
  std::unique_ptr<TCDMMonnaie> monnaie_;
  std::unique_ptr<TBourseDM> bourse_;
  TCalculSoldes calcul_;
};

DateTime aMidi(int jour, int premierLundi, std::mt19937& rng) {
  // Between 12:00 and 12:59:59: open to every division's rule.
  return jourOuvre(jour, premierLundi).addSecs(12 * 3600 + int(rng() % 3600));
}

bool phase(const QString& modele, bool forcedWrites, int nombre) {
  EcoleGeneree ecole;
  if (!ecole.PreparerDepuis(modele)) return false;
  bool objectifs = true;
  ConnectionOptions options;
  options.database = ecole.Chemin;
  options.forcedWrites = forcedWrites;
  std::unique_ptr<Attachment> att = Attachment::attach(options);
  SqlConnection sql;
  sql.UseAttachment(att.get());
  SetGlobalConnection(&sql);
  std::mt19937 rng(45);
  std::printf("\n== forced writes %s ==\n", forcedWrites ? "on" : "off");

  QList<Individu> tous, tickets, forfaits, commensaux;
  {
    Transaction tr(*att);
    tous = individus(tr, "1 = 1");
    tickets = individus(tr, "r.TICKET = 1 and r.FORFAIT = 0 and i.REGIME <> 5");
    forfaits = individus(tr, "r.FORFAIT = 1");
    commensaux = individus(tr, "i.REGIME = 5");
    tr.commit();
  }
  std::printf("individuals %d: %d on tickets, %d on flat rates, %d commensals\n", int(tous.size()),
              int(tickets.size()), int(forfaits.size()), int(commensaux.size()));

  // (a) the floor.
  const QString reference = QStringLiteral("select ID, NOM, PRENOM, BADGE, REGIME, DIVISION from INDIVIDU where ID = ?");
  Serie brut, jeu, brutCpu;
  qint64 somme = 0;
  {
    Transaction tr(*att);
    Statement st(tr, reference);
    for (int i = 0; i < 20000 + 500; ++i) {
      const qint64 cpu = cpuNs();
      QElapsedTimer t;
      t.start();
      st.setParam(0, tous[int(rng() % tous.size())].id);
      st.execute();
      for (int c = 0; c < 6; ++c) somme += st.value(c).isValid();
      if (i >= 500) {
        brut.ajouter(t.nsecsElapsed());
        brutCpu.ajouter(cpuNs() - cpu);
      }
    }
    tr.commit();
  }
  {
    sql.StartTransaction();
    TZylClientDataSet ds;
    ds.SetConnection(&sql);
    for (int i = 0; i < 5000 + 100; ++i) {
      QElapsedTimer t;
      t.start();
      ds.Close();
      ds.SetText(QStringLiteral("select ID, NOM, PRENOM, BADGE, REGIME, DIVISION from INDIVIDU where ID = :ID"));
      ds.Params().ParamByName(QStringLiteral("ID")).SetAsInteger(tous[int(rng() % tous.size())].id);
      ds.Open();
      somme += ds.FieldByName(QStringLiteral("NOM")).AsString().size() + ds.Fields(4).AsInteger();
      if (i >= 100) jeu.ajouter(t.nsecsElapsed());
    }
    ds.Close();
    sql.Commit();
  }
  const double plancher = brut.centile(0.5);
  std::printf("(a) prepared statement        p50 %8.1f us  p99 %8.1f us  (processor time p50 %.1f us)\n", plancher,
              brut.centile(0.99), brutCpu.centile(0.5));
  std::printf("    client dataset (for info) p50 %8.1f us  p99 %8.1f us  (%.1f x)\n", jeu.centile(0.5),
              jeu.centile(0.99), jeu.centile(0.5) / std::max(0.001, plancher));

  Banc banc(sql, *att);
  qint64 ns = 0;
  int instructions = 0;
  // Every kind once, on a later week, so that the statements are prepared
  // and the settings read before the timing.
  const Passage chauffe[] = {Passage{tickets[0].badge, 0, 1, 0, aMidi(30, 3, rng)},
                           Passage{forfaits[0].badge, 0, 1, 0, aMidi(30, 3, rng)},
                           Passage{commensaux[0].badge, 0, 3, 0, jourOuvre(30, 3).addSecs(10 * 3600)},
                           Passage{0, tickets[1].id, 0, 1, aMidi(30, 3, rng)},
                           Passage{tickets[2].badge, 0, 5000, 0, jourOuvre(30, 3).addSecs(9 * 3600)},
                           Passage{99999999, 0, 1, 0, aMidi(30, 3, rng)}};
  for (const Passage& p : chauffe) banc.Decider(p, ns, instructions);

  qint64 premierPassage = 0;
  {
    Transaction tr(*att);
    premierPassage = selectValue(tr, QStringLiteral("select gen_id(PASSAGE, 0) from RDB$DATABASE")).toLongLong();
    tr.commit();
  }

  // (b) the reference case: each ticket individual once a day, at lunch.
  // A decision writes PASSAGE (and what its triggers write), PASSAGE_VERROU
  // and a quarter's wallet when it is missing: nothing else.
  const QStringList sauf{QStringLiteral("PASSAGE"), QStringLiteral("PASSAGE_VERROU"), QStringLiteral("PORTE_MONNAIE")};
  const std::map<QString, qint64> avantReference = lignesParTable(*att, sauf);
  const std::size_t preparesAvant = std::size_t(att->cachedStatementCount());
  Serie decision, decider, enregistrer, valider, processeur;
  std::vector<int> instrDecider;
  std::map<int, int> codes;
  std::vector<int> instr;
  QHash<QString, Serie> parTexte;
  std::unordered_map<const QChar*, std::pair<QString, Serie>> parAdresse;
  g_parAdresse = forcedWrites ? nullptr : &parAdresse;
  SetStatementTimer(chronometrer);
  std::vector<int> ordre(std::size_t(tickets.size()));
  for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = int(i);
  std::shuffle(ordre.begin(), ordre.end(), rng);
  for (int i = 0; i < nombre; ++i) {
    const Individu& ind = tickets[ordre[std::size_t(i) % ordre.size()]];
    const int code = banc.Decider(Passage{ind.badge, 0, 1, 0, aMidi(i / int(ordre.size()), 17, rng)}, ns, instructions);
    decision.ajouter(ns);
    decider.ajouter(banc.DecisionNs);
    enregistrer.ajouter(banc.EnregistrementNs);
    valider.ajouter(banc.CommitNs);
    processeur.ajouter(banc.CpuNs);
    instrDecider.push_back(banc.InstructionsDecision);
    ++codes[code];
    instr.push_back(instructions);
  }
  SetStatementTimer(nullptr);
  g_parAdresse = nullptr;
  for (auto& [adresse, texteEtSerie] : parAdresse) {
    std::vector<double>& us = parTexte[texteEtSerie.first].us;
    us.insert(us.end(), texteEtSerie.second.us.begin(), texteEtSerie.second.us.end());
  }
  const int preparesReference = att->cachedStatementCount() - int(preparesAvant);
  const double p50 = decision.centile(0.5);
  const double p99 = decision.centile(0.99);
  const int maxInstructions = *std::max_element(instr.begin(), instr.end());
  std::printf("(b) reference decision x%d    p50 %8.1f us  p99 %8.1f us  = %.1f x (a)\n", nombre, p50, p99,
              p50 / std::max(0.001, plancher));
  std::printf("    parts (p50)               Decider %.1f us  ValiderPassage %.1f us  commit %.1f us\n",
              decider.centile(0.5), enregistrer.centile(0.5), valider.centile(0.5));
  std::printf("    processor time (p50)      %.1f us of this thread\n", processeur.centile(0.5));
  std::printf("    statements per passage    min %d  max %d  (Decider alone: min %d  max %d)\n",
              *std::min_element(instr.begin(), instr.end()), *std::max_element(instr.begin(), instr.end()),
              *std::min_element(instrDecider.begin(), instrDecider.end()),
              *std::max_element(instrDecider.begin(), instrDecider.end()));
  std::printf("    result codes ");
  for (const auto& [code, n] : codes) std::printf(" %d:%d", code, n);
  std::printf("\n");
  std::printf("    statements prepared anew  %d during the %d passages\n", preparesReference, nombre);
  objectifs &= rienEcritAilleurs("the reference decisions", avantReference, lignesParTable(*att, sauf));
  if (!parTexte.isEmpty()) {
    // A text met once in the whole run was made for one call.
    QStringList uneFois;
    for (auto it = parTexte.cbegin(); it != parTexte.cend(); ++it)
      if (it->us.size() == 1) uneFois << it.key().simplified().left(150);
    std::sort(uneFois.begin(), uneFois.end());
    std::printf("    statement texts seen once %d\n", int(uneFois.size()));
    for (int k = 0; k < uneFois.size() && k < 10; ++k) std::printf("      %s\n", qPrintable(uneFois[k]));
    if (uneFois.size() > 10) std::printf("      ... and %d more\n", int(uneFois.size()) - 10);
    if (!uneFois.isEmpty()) objectifs = false;
    double total = 0;
    for (const Serie& serie : parTexte)
      for (double us : serie.us) total += us;
    std::printf("    time in statements        %.1f us per passage on average\n", total / nombre);
    std::printf("    p50 per statement text (runs per passage):\n");
    QList<QString> textes = parTexte.keys();
    std::sort(textes.begin(), textes.end(), [&](const QString& x, const QString& y) {
      return parTexte[x].centile(0.5) > parTexte[y].centile(0.5);
    });
    for (const QString& texte : textes) {
      Serie& s = parTexte[texte];
      if (s.us.size() == 1) continue;  // listed above
      std::printf("    %8.1f us  %5.2f  %s\n", s.centile(0.5), double(s.us.size()) / nombre,
                  qPrintable(texte.simplified().left(150)));
    }
  }

  // (b) the mix: a canteen's day, two weeks of it from 24 February, 200
  // passages a day in blocks of 20: nine ticket lunches at the self's
  // reader, five flat-rate lunches, two cafeteria purchases, a meal booked at
  // the terminal in the morning and eaten at lunch, a manual passage by id,
  // and one refusal (an unknown badge or a ticket badge after closing). No
  // individual passes twice a day but for his booked meal.
  // What such a day needs of the school: the flat rates paid for the
  // quarter, the cafeteria open at its till from 10:00 to 16:00 on school
  // days (the commensals' rule, paid after, as most cafeterias are), and the
  // five-day flat rates, who come every day.
  {
    Transaction tr(*att);
    executeSql(tr, QStringLiteral("update PORTE_MONNAIE set PAYE = 2000 where SERVICE = 1 and SOUS_SERVICE = 1"
                                  " and TRIMESTRE = 2 and ANNEE = 2024"
                                  " and INDIVIDU in (select ID from INDIVIDU where BADGE >= 100000)"));
    const int ouverture = valeurEntiere(tr, "select gen_id(ACCES, 1) from RDB$DATABASE");
    const int regle = valeurEntiere(tr, "select gen_id(ACCES, 1) from RDB$DATABASE");
    executeSql(tr, QStringLiteral("insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI,"
                                  " MERCREDI, JEUDI, VENDREDI, SAMEDI, DIMANCHE, DEBUT, FIN) values (?, 1, 3, 1, 3,"
                                  " 1, 1, 1, 1, 1, 0, 0, '1899-12-30 10:00:00', '1899-12-30 16:00:00')"),
               {ouverture});
    executeSql(tr, QStringLiteral("insert into HEURE_ACCES (ID, ACCES, HEURE_DEBUT, HEURE_FIN) values"
                                  " (gen_id(HEURE_ACCES, 1), ?, '1899-12-30 10:00:00', '1899-12-30 16:00:00')"),
               {ouverture});
    executeSql(tr, QStringLiteral("insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI,"
                                  " MERCREDI, JEUDI, VENDREDI, SAMEDI, DIMANCHE, DEBUT, FIN, TARIF) values (?, 1, 3,"
                                  " 3, 5, 1, 1, 1, 1, 1, 0, 0, '1899-12-30 10:00:00', '1899-12-30 16:00:00', 7)"),
               {regle});
    executeSql(tr, QStringLiteral("update TARIF set PREPAIEMENT = 0 where ID = 7"));
    forfaits = individus(tr, "i.REGIME = 2");
    tr.commit();
  }
  const char* const genres[] = {"ticket",     "flat rate",  "cafeteria",     "booking",
                                "booked meal", "manual by id", "unknown badge", "too late"};
  const std::map<QString, qint64> avantMelange = lignesParTable(*att, sauf);
  Serie melange;
  std::vector<int> instrMelange;
  std::map<int, std::map<int, int>> parGenre;
  int autorisesMelange = 0;
  std::vector<int> ordreTickets(std::size_t(tickets.size())), ordreForfaits(std::size_t(forfaits.size()));
  for (std::size_t i = 0; i < ordreTickets.size(); ++i) ordreTickets[i] = int(i);
  for (std::size_t i = 0; i < ordreForfaits.size(); ++i) ordreForfaits[i] = int(i);
  std::shuffle(ordreTickets.begin(), ordreTickets.end(), rng);
  std::shuffle(ordreForfaits.begin(), ordreForfaits.end(), rng);
  int dernierJour = -1, ticketDuJour = 0, forfaitDuJour = 0, cafetDuJour = 0;
  Individu reserve;
  // The weeks of 10 and 24 February: the reference case lunched on the 17th
  // and 18th, and March has the ticket regime's night suspension.
  const auto jourMelange = [](int jour) { return jour < 5 ? jourOuvre(jour, 10) : jourOuvre(jour - 5, 24); };
  for (int i = 0; i < nombre; ++i) {
    const int jour = (i / 200) % 10;
    if (jour != dernierJour) {
      dernierJour = jour;
      ticketDuJour = jour * 150;
      forfaitDuJour = jour * 60;
      cafetDuJour = jour * 20;
    }
    const auto ticket = [&] { return tickets[ordreTickets[std::size_t(ticketDuJour++) % ordreTickets.size()]]; };
    const auto midi = [&] { return jourMelange(jour).addSecs(12 * 3600 + int(rng() % 3600)); };
    const int rang = i % 20;
    int genre = 0;
    Passage p;
    if (rang < 9) {
      p = Passage{ticket().badge, 0, 1, 0, midi()};
    } else if (rang < 14) {
      genre = 1;
      p = Passage{forfaits[ordreForfaits[std::size_t(forfaitDuJour++) % ordreForfaits.size()]].badge, 0, 1, 0, midi()};
    } else if (rang < 16) {
      genre = 2;
      p = Passage{commensaux[(cafetDuJour++) % int(commensaux.size())].badge, 0, 3, 0,
                  jourMelange(jour).addSecs(10 * 3600 + int(rng() % 1800))};
    } else if (rang == 16) {
      genre = 3;
      reserve = ticket();
      p = Passage{reserve.badge, 0, 5000, 0, jourMelange(jour).addSecs(8 * 3600 + int(rng() % 3600))};
    } else if (rang == 17) {
      genre = 4;
      p = Passage{reserve.badge, 0, 1, 0, midi()};
    } else if (rang == 18) {
      genre = 5;
      p = Passage{0, ticket().id, 0, 1, midi()};
    } else if (i / 20 % 2 == 0) {
      genre = 6;
      p = Passage{90000000 + int(rng() % 1000000), 0, 1, 0, midi()};
    } else {
      genre = 7;
      p = Passage{ticket().badge, 0, 1, 0, jourMelange(jour).addSecs(15 * 3600 + int(rng() % 3600))};
    }
    const int code = banc.Decider(p, ns, instructions);
    melange.ajouter(ns);
    instrMelange.push_back(instructions);
    ++parGenre[genre][code];
    if (code == 0) ++autorisesMelange;
  }
  objectifs &= rienEcritAilleurs("the mix's decisions", avantMelange, lignesParTable(*att, sauf));
  double moyenne = 0;
  for (int n : instrMelange) moyenne += n;
  moyenne /= std::max<std::size_t>(1, instrMelange.size());
  std::printf("(b) mix x%d                   p50 %8.1f us  p99 %8.1f us  authorised %d of %d (%.0f %%)\n", nombre,
              melange.centile(0.5), melange.centile(0.99), autorisesMelange, nombre,
              100.0 * autorisesMelange / std::max(1, nombre));
  std::printf("    statements per passage    mean %.2f  max %d\n", moyenne,
              *std::max_element(instrMelange.begin(), instrMelange.end()));
  for (const auto& [genre, parCode] : parGenre) {
    std::printf("    %-14s", genres[genre]);
    for (const auto& [code, n] : parCode) std::printf(" %d:%d", code, n);
    std::printf("\n");
  }

  // (c) the write alone: the reference case's own rows inserted again, each
  // in a transaction of its own (start, insert with its triggers and keys,
  // commit). No decision can record a passage for less.
  {
    QList<QVariantList> lignes;
    QStringList colonnes;
    {
      Transaction tr(*att);
      Statement st(tr, QStringLiteral("select * from PASSAGE where ID > ? and ID <= ? order by ID"));
      st.setParam(0, premierPassage);
      st.setParam(1, premierPassage + nombre);
      st.open();
      for (const ColumnInfo& c : st.columns())
        if (c.name != QLatin1String("ID")) colonnes << c.name;
      while (st.next()) {
        QVariantList v;
        for (int c = 0; c < st.columnCount(); ++c)
          if (st.columns()[c].name != QLatin1String("ID")) v << st.value(c);
        lignes << v;
      }
      st.close();
      tr.commit();
    }
    QStringList marques;
    for (int i = 0; i < colonnes.size(); ++i) marques << QStringLiteral("?");
    const QString insertion = QStringLiteral("insert into PASSAGE (ID, ") + colonnes.join(QStringLiteral(", ")) +
                              QStringLiteral(") values (gen_id(PASSAGE, 1), ") + marques.join(QStringLiteral(", ")) +
                              QStringLiteral(")");
    Serie ecriture;
    for (const QVariantList& v : lignes) {
      QElapsedTimer t;
      t.start();
      Transaction tr(*att);
      Statement st(tr, insertion);
      for (int c = 0; c < v.size(); ++c) st.setParam(c, v[c]);
      st.execute();
      tr.commit();
      ecriture.ajouter(t.nsecsElapsed());
    }
    if (!lignes.isEmpty()) {
      const double seule = ecriture.centile(0.5);
      std::printf("(c) the write alone x%d       p50 %8.1f us  p99 %8.1f us  = %.1f x (a)\n", int(lignes.size()), seule,
                  ecriture.centile(0.99), seule / std::max(0.001, plancher));
      // The goals, against the write alone of this same run.
      const auto but = [&](const char* quoi, bool tenu) {
        std::printf("    goal %-58s %s\n", quoi, tenu ? "met" : "NOT met");
        objectifs &= tenu;
      };
      std::printf("goals (forced writes %s): reference p50 = %.2f x the write alone, p99 = %.2f x its p50,"
                  " mix p50 = %.2f x the write alone\n",
                  forcedWrites ? "on" : "off", p50 / std::max(0.001, seule), p99 / std::max(0.001, p50),
                  melange.centile(0.5) / std::max(0.001, seule));
      if (!forcedWrites) {
        but("reference p50 <= 2.5 x the write alone", p50 <= 2.5 * seule);
        but("reference p99 <= 3 x its p50", p99 <= 3 * p50);
        but("mix p50 <= 3 x the write alone", melange.centile(0.5) <= 3 * seule);
        but("<= 15 statements per reference passage", maxInstructions <= 15);
      }
    }
  }
  std::printf("(checksum %lld)\n", static_cast<long long>(somme));
  SetGlobalConnection(nullptr);
  sql.Close();
  att->detach();
  return objectifs;
}

// (d) under load: eight workstations at once, each a program of its own
// (varnoke_passages_tool) on its own connection to a Firebird server started
// here on loopback, 200 ticket lunches each on 17 February; each workstation's
// individuals overlap the next one's by a quarter (a badge passed twice at
// two readers). The time of each passage is its decision and its recording,
// commit included, as the workstation measured it.
void charge(const QString& modele, int parPoste) {
  constexpr int Postes = 8;
  std::printf("\n== %d workstations x %d passages through a server on loopback, forced writes on ==\n", Postes, parPoste);
  TestFirebirdServer serveur;
  if (!serveur.failure().isEmpty()) {
    std::printf("(d) not run: %s\n", qPrintable(serveur.failure()));
    return;
  }
  const QString chemin = serveur.folder() + QStringLiteral("/charge.fdb");
  if (!QFile::copy(modele, chemin)) {
    std::printf("(d) not run: cannot copy %s\n", qPrintable(modele));
    return;
  }
  QFile::setPermissions(chemin, QFile::ReadOwner | QFile::WriteOwner);
  ConnectionOptions options;
  options.database = serveur.connectionString(chemin);
  options.user = TestFirebirdServer::AdminUser;
  options.password = TestFirebirdServer::AdminPassword;
  QList<Individu> tickets;
  {
    // Forced writes on, as on a school's server.
    ConnectionOptions proprietaire = options;
    proprietaire.forcedWrites = true;
    std::unique_ptr<Attachment> att = Attachment::attach(proprietaire);
    Transaction tr(*att);
    tickets = individus(tr, "r.TICKET = 1 and r.FORFAIT = 0 and i.REGIME <> 5");
    tr.commit();
    att->detach();
  }
  std::mt19937 rng(79);
  std::vector<QStringList> listes(Postes);
  const int pas = parPoste * 3 / 4;
  for (int poste = 0; poste < Postes; ++poste)
    for (int k = 0; k < parPoste; ++k) {
      const Individu& ind = tickets[(poste * pas + k) % int(tickets.size())];
      const DateTime moment = jourOuvre(0, 17).addSecs(12 * 3600 + int(rng() % 3600));
      listes[std::size_t(poste)] << QStringLiteral("%1 1 %2").arg(ind.badge).arg(moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    }
  QElapsedTimer t;
  t.start();
  const std::vector<PostePassages> postes = PasserEnsemble(QStringLiteral(VARNOKE_PASSAGES_TOOL), options, listes);
  const double secondes = double(t.nsecsElapsed()) / 1e9;
  Serie passages;
  std::map<int, int> codes;
  int erreurs = 0, autorises = 0, termines = 0;
  for (const PostePassages& r : postes) {
    termines += r.termine;
    if (!r.termine) std::printf("    a workstation did not finish: %s\n", qPrintable(r.incident));
    for (const PostePassages::Passage& p : r.passages) {
      passages.ajouter(p.ns);
      if (p.erreur) {
        ++erreurs;
        continue;
      }
      ++codes[p.code];
      autorises += p.code == 0;
    }
  }
  std::printf("(d) decision + recording     p50 %8.1f us  p99 %8.1f us  max %8.1f us  (%d passages, %d of %d"
              " workstations finished, %.1f s in all)\n",
              passages.centile(0.5), passages.centile(0.99), passages.centile(1.0), int(passages.us.size()), termines,
              Postes, secondes);
  std::printf("    authorised %d, errors %d, result codes", autorises, erreurs);
  for (const auto& [code, n] : codes) std::printf(" %d:%d", code, n);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int nombre = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  RecordingUserInteraction ui;
  const QString modele = QStringLiteral(VARNOKE_ACCESS_BENCH_DB);
  if (!preparerModele(modele)) {
    std::fprintf(stderr, "cannot build %s\n", qPrintable(modele));
    return 1;
  }
  bool objectifs = true;
  for (bool forcedWrites : {false, true}) {
    if (forcedWrites && qEnvironmentVariableIsSet("VARNOKE_BENCH_SANS_FW")) continue;
    ResetProgramState();
    objectifs &= phase(modele, forcedWrites, nombre);
    TQuotientfamilialParams::Liberer();
  }
  if (!qEnvironmentVariableIsSet("VARNOKE_BENCH_SANS_CHARGE")) charge(modele, 200);
  std::printf("messages shown %d\n", int(ui.shown.size()));
  std::printf("%s\n", objectifs ? "all goals met" : "FAILED: a goal is not met (see above)");
  SetGlobalIni(nullptr);
  FirebirdEnv::shutdown();
  return objectifs ? 0 : 1;
}
