// The write guard's reading of statements, and its place in Statement: a
// refused write never reaches the engine and its transaction cannot commit.
#include "platform/db/garde_ecriture.h"
#include "platform/base/errors.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/db_fixture.h"
#include <QtCore/QThread>
#include <gtest/gtest.h>

namespace {

using G = CibleEcriture::Genre;

// Flattens the targets into one line, a sign for the kind followed by the name, so that one
// literal checks kinds, names, order and number of targets together. For example {Modification,
// "FINANCES"} then {Ajout, "LOGGER"} gives "~FINANCES +LOGGER", and a statement without targets
// gives an empty string.
QString texte(const EcrituresSql& e) {
  QStringList l;
  for (const CibleEcriture& c : e.cibles) {
    // Generateur has no test of its own: it is what remains after the others, so a kind added to
    // Genre without a branch here would print as "G".
    const char* g = c.genre == G::Ajout          ? "+"
                    : c.genre == G::Modification ? "~"
                    : c.genre == G::Suppression  ? "-"
                    : c.genre == G::Procedure    ? "P"
                    : c.genre == G::Instruction  ? "X"
                    : c.genre == G::Schema       ? "D"
                                                 : "G";
    l << QString::fromLatin1(g) + c.nom;
  }
  return l.join(QLatin1Char(' '));
}

// What each statement writes: "+T" added to, "~T" changed, "-T" deleted
// from, "PX" a procedure run, "GX" a generator moved, "XEXECUTE STATEMENT"
// a statement built while a block runs, "DCREATE …" a schema change.
TEST(LireEcrituresSqlTest, ReadsTheTargetsAsTheEngineDoes) {
  struct Cas {
    const char* sql;
    const char* cibles;
  };
  // Many cases are near misses of one another: "for update" in a select is no write, gen_id with a
  // literal 0 or 0.0 moves nothing while "?" or "0 + 1" counts as a move, and a block lists its
  // inner writes where "create procedure" gives the schema change alone. The last case shows that
  // a target met twice is kept once.
  const Cas cas[] = {
      {"select * from INDIVIDU where NOM = 'update INDIVIDU'", ""},
      {"insert into FINANCES (ID) values (?)", "+FINANCES"},
      {"INSERT   INTO\n\"Mixte\" (ID) values (1)", "+Mixte"},
      {"update individu set DATE_RUM = current_date where ID in (1, 2)", "~INDIVIDU"},
      {"update or insert into PARAMETERS (NAME) values ('x') matching (NAME)", "~PARAMETERS"},
      {"merge into BADGE b using rdb$database on 1 = 0 when not matched then insert (ID) values (1)", "~BADGE"},
      {"delete from PASSAGE where ID = :ID", "-PASSAGE"},
      {"/* update FINANCES */ delete -- from INDIVIDU\n from LOCK", "-LOCK"},
      {"select ID from FINANCES for update with lock", ""},
      {"select ID from FINANCES for update of MONTANT", ""},
      {"execute procedure INSERT_PASSAGE_DELETED(?)", "PINSERT_PASSAGE_DELETED"},
      {"select QFID from UPDATE_TRANCHE_INDIVIDU(:ID)", "PUPDATE_TRANCHE_INDIVIDU"},
      {"select r from NVL(i.PRENOM) join ADDVAL (1, 2) on 1 = 1", "PNVL PADDVAL"},
      {"select * from (select ID from INDIVIDU) x", ""},
      {"select gen_id(NUMRECU, 1) from rdb$database", "GNUMRECU"},
      {"select gen_id(NUMRECU, 0) from rdb$database", ""},
      {"select GEN_ID( \"PORTE_MONNAIE\" , 0.0 ) from rdb$database", ""},
      {"select gen_id(NUMRECU, ?) from rdb$database", "GNUMRECU"},
      {"select gen_id(NUMRECU, 0 + 1) from rdb$database", "GNUMRECU"},
      {"select next value for PASSAGE from rdb$database", "GPASSAGE"},
      {"set generator FINANCES to 10", "GFINANCES"},
      {"alter sequence PORTE_MONNAIE restart with 4", "GPORTE_MONNAIE"},
      {"select q'{x'}' as A, gen_id(NUMRECU, 1000) as G from rdb$database", "GNUMRECU"},
      {"select 'gen_id(NUMRECU, 1)' from rdb$database", ""},
      {"execute block as begin update FINANCES set RECU = 1; insert into LOGGER (ID) values (1); end",
       "~FINANCES +LOGGER"},
      {"create procedure X as begin delete from INDIVIDU; end", "DCREATE PROCEDURE"},
      {"alter table INDIVIDU add DOSSIER integer", "DALTER TABLE"},
      {"alter trigger DELETE_PASSAGE_SAVE inactive", "DALTER TRIGGER"},
      {"/* x */ create or alter trigger T for INDIVIDU before update as begin end", "DCREATE OR ALTER TRIGGER"},
      {"Recreate Table X (ID integer)", "DRECREATE TABLE"},
      {"drop index IX", "DDROP INDEX"},
      {"grant all on INDIVIDU to public", "DGRANT ALL"},
      {"revoke all on INDIVIDU from public", "DREVOKE ALL"},
      {"comment on table INDIVIDU is 'x'", "DCOMMENT ON"},
      {"declare external function F returns integer entry_point 'f' module_name 'm'", "DDECLARE EXTERNAL"},
      {"set statistics index IX", "DSET STATISTICS"},
      {"set transaction read committed", ""},
      {"commit", ""},
      {"release savepoint S", ""},
      {"execute block as begin execute statement 'delete from INDIVIDU'; end", "XEXECUTE STATEMENT"},
      {"execute block as begin delete from LOCK; execute statement ('update ' || 'INDIVIDU set NOM = 1'); end",
       "-LOCK XEXECUTE STATEMENT"},
      {"execute block returns (N integer) as begin for execute statement 'select 1 from rdb$database' into :N do "
       "suspend; end",
       "XEXECUTE STATEMENT"},
      {"select 'execute statement' from rdb$database", ""},
      {"update FINANCES set RECU = 1; update FINANCES set RECU = 2", "~FINANCES"},
  };
  for (const Cas& c : cas) {
    // The loop has a single EXPECT line, so the trace is what tells which statement failed; the
    // cases after it still run.
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(texte(LireEcrituresSql(QString::fromUtf8(c.sql))), QString::fromUtf8(c.cibles));
  }
}

// A guard that refuses every write to one table and counts what it saw.
class GardeRefusant : public GardeEcriture {
public:
  // The name is compared exactly, so it must be given as LireEcrituresSql returns it: upper-cased
  // for a name written without quotes.
  explicit GardeRefusant(QString table) : table_(std::move(table)) {}
  void Verifier(const Attachment&, const EcrituresSql& e) override {
    // Counted before any refusal, so that a refused call counts as well.
    ++appels;
    // The kind is not looked at: an insert, an update and a delete on the table are refused alike,
    // at the first target that matches.
    for (const CibleEcriture& c : e.cibles)
      if (c.nom == table_) throw Error(QStringLiteral("Votre profil ne permet pas de modifier la table ") + table_);
  }
  int appels = 0;

private:
  QString table_;
};

// Gives each test two tables: ESSAI, which the tests have their guard refuse, with one row of
// value 10, and LIBRE, empty and open to writes.
class GardeEcritureTest : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    // These statements run before a test installs its guard; under a guard refusing ESSAI, the
    // insert below would be refused.
    exec("create table ESSAI (ID integer, VALEUR integer)");
    exec("create table LIBRE (ID integer)");
    exec("insert into ESSAI (ID, VALEUR) values (1, 10)");
  }
  void TearDown() override {
    // The guard is a local of the test body and is already destroyed here, so the thread must let
    // go of it before the base class does its own work. This also covers a test that left without
    // removing it.
    InstallerGardeEcriture(nullptr);
    DbTest::TearDown();
  }
  qint64 valeur() { return scalar("select VALEUR from ESSAI where ID = 1").toLongLong(); }
  qint64 libres() { return scalar("select count(*) from LIBRE").toLongLong(); }
};

// The refused statement never runs, its message reaches the caller, and the
// transaction it was in cannot commit what ran before it: rolled back.
TEST_F(GardeEcritureTest, ARefusedWriteLeavesItsWholeTransactionUnwritten) {
  GardeRefusant garde(QStringLiteral("ESSAI"));
  InstallerGardeEcriture(&garde);
  // Declared after the guard, hence destroyed before it: the guard outlives the transaction that
  // ran under it.
  Transaction tr(*db);
  // An allowed write placed before the refused one: its row must vanish too, which is what shows
  // that the whole transaction is lost.
  executeSql(tr, QStringLiteral("insert into LIBRE (ID) values (1)"));
  try {
    executeSql(tr, QStringLiteral("update ESSAI set VALEUR = 20 where ID = 1"));
    ADD_FAILURE() << "the update ran";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Votre profil ne permet pas de modifier la table ESSAI"));
  }
  // A caller that swallows the refusal and commits is refused in turn.
  try {
    // The commit raises the same text as the refused update, so the transaction has kept the
    // refusal and not merely a failed state.
    tr.commit();
    ADD_FAILURE() << "the commit went through";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Votre profil ne permet pas de modifier la table ESSAI"));
  }
  // The refused commit also ends the transaction, which lets start() be called on the same object
  // further down.
  EXPECT_FALSE(tr.isActive());
  InstallerGardeEcriture(nullptr);
  // 10 is the value from SetUp, and LIBRE has no row although its insert had run without error.
  EXPECT_EQ(valeur(), 10);
  EXPECT_EQ(libres(), 0);
  // Started again, the transaction writes what it is allowed to.
  InstallerGardeEcriture(&garde);
  // A new start forgets the earlier refusal, with the same guard in place. The count of 1 below is
  // the row of ID 2 alone; it would be 2 had the first insert survived.
  tr.start();
  executeSql(tr, QStringLiteral("insert into LIBRE (ID) values (2)"));
  tr.commit();
  InstallerGardeEcriture(nullptr);
  EXPECT_EQ(libres(), 1);
}

// Reads are not shown to the guard; the same text is read once.
TEST_F(GardeEcritureTest, OnlyWritesAreShownToTheGuard) {
  GardeRefusant garde(QStringLiteral("ESSAI"));
  InstallerGardeEcriture(&garde);
  Transaction tr(*db);
  // The table read is the very one the guard refuses, so a read shown to it would throw as well as
  // count.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(selectValue(tr, QStringLiteral("select VALEUR from ESSAI")).toInt(), 10);
  EXPECT_EQ(garde.appels, 0);
  executeSql(tr, QStringLiteral("insert into LIBRE (ID) values (3)"));
  EXPECT_EQ(garde.appels, 1);
  tr.commit();
}

// Another thread (the access decisions', the terminals') is not guarded.
TEST_F(GardeEcritureTest, OnlyTheThreadThatInstalledTheGuardIsGuarded) {
  GardeRefusant garde(QStringLiteral("ESSAI"));
  InstallerGardeEcriture(&garde);
  bool ecrit = false;
  std::unique_ptr<QThread> autre(QThread::create([&] {
    // The thread opens its own attachment and transaction instead of sharing the fixture's.
    auto att = attachAgain();
    Transaction tr(*att);
    // The same update that is refused on the installing thread; here it must pass.
    executeSql(tr, QStringLiteral("update ESSAI set VALEUR = 30 where ID = 1"));
    tr.commit();
    ecrit = true;
  }));
  autre->start();
  autre->wait();
  EXPECT_TRUE(ecrit);
  // Zero calls shows that the guard was not asked at all, rather than asked and willing.
  EXPECT_EQ(garde.appels, 0);
  InstallerGardeEcriture(nullptr);
  EXPECT_EQ(valeur(), 30);
}

// A scope of a reason is seen on its thread only while it lives.
TEST(EcritureHorsEnregistrementTest, AScopeIsActiveWhileItLives) {
  EXPECT_FALSE(EcritureHorsEnregistrement::Active(MotifHorsEnregistrement::PorteMonnaieVide));
  {
    EcritureHorsEnregistrement portee(MotifHorsEnregistrement::PorteMonnaieVide);
    {
      // A second scope of the same reason closes while the first is still open. Its end must not
      // end the outer one, as it would if each reason were a plain flag cleared by the destructor.
      EcritureHorsEnregistrement imbriquee(MotifHorsEnregistrement::PorteMonnaieVide);
    }
    EXPECT_TRUE(EcritureHorsEnregistrement::Active(MotifHorsEnregistrement::PorteMonnaieVide));
    // An open scope answers for its own reason only.
    EXPECT_FALSE(EcritureHorsEnregistrement::Active(MotifHorsEnregistrement::Schema));
    // Starts at true so that the false expected below can only come from the other thread.
    bool ailleurs = true;
    std::unique_ptr<QThread> autre(QThread::create(
        [&] { ailleurs = EcritureHorsEnregistrement::Active(MotifHorsEnregistrement::PorteMonnaieVide); }));
    autre->start();
    autre->wait();
    EXPECT_FALSE(ailleurs);
  }
  EXPECT_FALSE(EcritureHorsEnregistrement::Active(MotifHorsEnregistrement::PorteMonnaieVide));
}

}  // namespace
