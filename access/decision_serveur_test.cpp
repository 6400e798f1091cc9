// Eight workstations recording passages at once through a Firebird server of
// the test's own (loopback), each a program of its own on its own
// connection, as a canteen's readers and manual-passage windows do: the
// totals of every wallet stay those of its passages, one lunch a day stays
// one lunch, and no workstation is told the server's own text.
#include "access/allow_acces.h"
#include "access/code_refus.h"
#include "access/decision_test_support.h"
#include "foundation/data/test_firebird_server.h"
#include "platform/base/money.h"
#include "platform/db/statement.h"
#include "platform/testing/test_support.h"
#include "tools/passages_postes.h"
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <algorithm>
#include <cstdio>
#include <random>
#include <gtest/gtest.h>

namespace {

constexpr int Postes = 8;
constexpr int Jours = 8;
// SELF Anna (12200) and 24 others of her regime, badge = id.
QList<int> Individus() {
  QList<int> out{12200};
  for (int i = 12210; i < 12234; ++i) out << i;
  return out;
}
// The eight school days from Monday 3 February 2025.
DateTime Jour(int n) { return DateTime::fromDateTime(2025, 2, 3, 0, 0, 0).addDays(n / 5 * 7 + n % 5); }

// The wallets' totals.
struct Totaux {
  QString consomme;
  int repas = 0;
  bool operator==(const Totaux&) const = default;
};

class ChargeServeurTest : public ::testing::Test {
protected:
  void SetUp() override {
    serveur = std::make_unique<TestFirebirdServer>();
    if (!serveur->missing().isEmpty()) GTEST_SKIP() << serveur->missing().toStdString();
    ASSERT_TRUE(serveur->failure().isEmpty()) << serveur->failure().toStdString();
    const QString chemin = TestDb::copyDatabase(TestDb::schoolPath(), serveur->folder(), U("ecole.fdb"));
    options.database = serveur->connectionString(chemin);
    options.user = TestFirebirdServer::AdminUser;
    options.password = TestFirebirdServer::AdminPassword;
    admin = Attachment::attach(options);
  }
  void TearDown() override {
    if (admin) admin->detach();
    admin.reset();
    serveur.reset();
  }
  void exec(const QString& sql, const QVariantList& valeurs = {}) {
    Transaction tr(*admin);
    executeSql(tr, sql, valeurs);
    tr.commit();
  }
  QVariant scalar(const QString& sql, const QVariantList& valeurs = {}) {
    Transaction tr(*admin);
    const QVariant v = selectValue(tr, sql, valeurs);
    tr.commit();
    return v;
  }
  // Per wallet, CONSOMME and REPAS_CONSOMMES as the triggers keep them, or
  // as the passages after `depuis` add them to `base`.
  QHash<int, Totaux> totaux() {
    QHash<int, Totaux> out;
    Transaction tr(*admin);
    Statement st(tr, U("select ID, coalesce(CONSOMME, 0), coalesce(REPAS_CONSOMMES, 0) from PORTE_MONNAIE"));
    st.open();
    while (st.next()) out[st.value(0).toInt()] = Totaux{st.value(1).value<Money>().toString(), st.value(2).toInt()};
    tr.commit();
    return out;
  }
  QHash<int, Totaux> recompte(QHash<int, Totaux> base, int depuis) {
    Transaction tr(*admin);
    Statement st(tr, U("select PORTE_MONNAIE, sum(coalesce(MONTANT, 0)), sum(PASSAGE_REPAS_COMPTE(IDREPAS, RESERVATION))"
                       " from PASSAGE where ID > ? and PORTE_MONNAIE is not null"
                       " and (coalesce(REFUS, 0) = 0 or FORCED = 1) group by PORTE_MONNAIE"));
    st.setParam(0, depuis);
    st.open();
    while (st.next()) {
      Totaux& t = base[st.value(0).toInt()];
      t.consomme = (Money::fromString(t.consomme) + st.value(1).value<Money>()).toString();
      t.repas += st.value(2).toInt();
    }
    tr.commit();
    return base;
  }

  std::unique_ptr<TestFirebirdServer> serveur;
  ConnectionOptions options;
  std::unique_ptr<Attachment> admin;
};

// Each workstation passes every individual's lunch on each of eight days
// (200 passages), day after day, the 25 of a day in an order of its own
// drawn anew each day: the eight move through the same day together and
// often present the same badge at the same moment. His regime allows one
// lunch a day: of the eight attempts at one lunch, exactly one is authorised
// and charged, the others refused as already passed.
TEST_F(ChargeServeurTest, EightWorkstationsTwoHundredPassagesEachKeepTheWalletsAndOneLunchADay) {
  for (const char* l : DeuxDejeuners) exec(U(l));
  for (int id : Individus())
    if (id != 12200)
      exec(U("insert into INDIVIDU (ID, NOM, PRENOM, BADGE, MODELEBADGE, REGIME, STATUT, ETABLISSEMENT)"
             " values (?, 'SELF', ?, ?, 0, 12200, 1, 1)"),
           {id, U("Élève %1").arg(id), id});
  exec(U(RepasPayes));
  exec(U("update REGIME set NPASSAGERESTO = 1 where ID = 12200"));
  const int premier = scalar(U("select gen_id(PASSAGE, 0) from RDB$DATABASE")).toInt();
  const QHash<int, Totaux> avant = totaux();

  const QList<int> individus = Individus();
  std::vector<QStringList> listes(Postes);
  for (int poste = 0; poste < Postes; ++poste)
    for (int jour = 0; jour < Jours; ++jour) {
      QList<int> ordre = individus;
      std::mt19937 hasard(std::uint32_t(100 * poste + jour));
      std::shuffle(ordre.begin(), ordre.end(), hasard);
      for (int k = 0; k < ordre.size(); ++k) {
        const int individu = ordre[k];
        const DateTime moment = Jour(jour).addSecs(12 * 3600 + k * 60 + poste);
        listes[std::size_t(poste)] << U("%1 12204 %2").arg(individu).arg(moment.toString(U("yyyy-MM-ddTHH:mm:ss")));
      }
    }
  const std::vector<PostePassages> postes =
      PasserEnsemble(U(VARNOKE_PASSAGES_TOOL), options, listes);

  // Every workstation finished its 200 passages; each was authorised,
  // refused as already passed, or refused with the program's message.
  int autorises = 0, autrePoste = 0;
  QList<int> ids;
  std::vector<double> ms;
  for (int poste = 0; poste < Postes; ++poste) {
    const PostePassages& r = postes[std::size_t(poste)];
    ASSERT_TRUE(r.termine) << "workstation " << poste << ": " << r.incident.toStdString();
    ASSERT_EQ(r.passages.size(), std::size_t(listes[std::size_t(poste)].size()));
    for (const PostePassages::Passage& p : r.passages) {
      ms.push_back(double(p.ns) / 1e6);
      if (p.erreur) {
        EXPECT_EQ(p.message, TAllowAcces::TexteAutrePoste);
        ++autrePoste;
        continue;
      }
      if (p.code == CR_DataBaseError) {
        EXPECT_EQ(p.message, TAllowAcces::TexteAutrePoste);
        ++autrePoste;
      }
      else EXPECT_TRUE(p.code == CR_None || p.code == CR_BadgeDejaPasse) << p.code << " " << p.message.toStdString();
      for (const char* brut : {"conflict", "concurrent", "deadlock", "lock time", "At trigger", "At procedure"})
        EXPECT_FALSE(p.message.contains(U(brut), Qt::CaseInsensitive)) << p.message.toStdString();
      if (p.code == CR_None) ++autorises;
      if (p.id != 0) ids << p.id;
    }
  }

  // No passage recorded twice: every row reported is there once, nothing else.
  EXPECT_EQ(QSet<int>(ids.begin(), ids.end()).size(), ids.size());
  EXPECT_EQ(scalar(U("select count(*) from PASSAGE where ID > ?"), {premier}).toInt(), ids.size());
  // One lunch a day for each individual, charged once.
  EXPECT_EQ(autorises, individus.size() * Jours);
  EXPECT_EQ(scalar(U("select count(*) from (select INDIVIDU, JOUR from PASSAGE where ID > ? and REFUS = 0"
                     " group by INDIVIDU, JOUR having count(*) = 1)"),
                   {premier})
                .toInt(),
            individus.size() * Jours);
  EXPECT_EQ(scalar(U("select count(*) from PASSAGE where ID > ? and REFUS = 0"), {premier}).toInt(),
            individus.size() * Jours);
  // Every wallet's totals are its passages'.
  const QHash<int, Totaux> apres = totaux();
  const QHash<int, Totaux> attendu = recompte(avant, premier);
  int differents = 0;
  for (auto it = attendu.begin(); it != attendu.end(); ++it)
    if (!(apres.value(it.key()) == it.value())) {
      ++differents;
      ADD_FAILURE() << "wallet " << it.key() << ": " << apres.value(it.key()).consomme.toStdString() << " / "
                    << apres.value(it.key()).repas << ", recount " << it.value().consomme.toStdString() << " / "
                    << it.value().repas;
    }
  EXPECT_EQ(differents, 0);
  EXPECT_EQ(scalar(U("select count(*) from PORTE_MONNAIE pm where pm.INDIVIDU between 12200 and 12233"
                     " and pm.SERVICE = 1 and pm.SOUS_SERVICE = 2 and pm.TRIMESTRE = 2 and pm.ANNEE = 2024"
                     " and pm.CONSOMME = 24 and pm.REPAS_CONSOMMES = 8")),
            individus.size())
      << "eight lunches at 3.00 on each ticket wallet";

  // Each workstation's passages last a few milliseconds: a lock is waited
  // for a moment, never past the time that gives up.
  EXPECT_EQ(autrePoste, 0) << "passages given up to another workstation";
  std::sort(ms.begin(), ms.end());
  std::printf("%d passages, %d authorised, %d given up; p50 %.1f ms, p99 %.1f ms, max %.1f ms\n", int(ms.size()),
              autorises, autrePoste, ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back());
}

}  // namespace
