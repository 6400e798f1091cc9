// The database accounts: the program's own holds every right, the reading
// account SELECT and nothing else, PUBLIC nothing on the database's own
// objects; what a user types runs on the reading account, and the engine
// itself refuses it a write or a generator moved, whatever the text.
#include "platform/base/errors.h"
#include "platform/base/sql_quote.h"
#include "platform/db/db_error.h"
#include "platform/db/requete_lecture.h"
#include "platform/db/schema_runner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/lignes_tables.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/school_db.h"
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <iterator>
#include <gtest/gtest.h>

namespace {

QStringList noms(Attachment& att, const QString& sql) {
  Transaction tr(att, Isolation::ReadOnly);
  Statement st(tr, sql);
  st.open();
  QStringList out;
  while (st.next()) out << st.value(0).toString().trimmed();
  return out;
}

QStringList tablesEtVues(Attachment& att) {
  return noms(att, QStringLiteral("select rdb$relation_name from rdb$relations where coalesce(rdb$system_flag, 0) = 0 "
                                  "order by 1"));
}

// The privileges of an account on the database's own objects, by kind and
// name ("0 INDIVIDU" → "DIRSU", "14 INDIVIDU" → "G": a generator may have
// its table's name).
QMap<QString, QString> droits(Attachment& att, const QString& compte) {
  QMap<QString, QString> out;
  Transaction tr(att, Isolation::ReadOnly);
  Statement st(tr, QStringLiteral(
      "select p.rdb$object_type || ' ' || trim(p.rdb$relation_name), trim(p.rdb$privilege) from rdb$user_privileges p "
      "where p.rdb$user = ? and p.rdb$relation_name not starting with 'RDB$' "
      "and p.rdb$relation_name not starting with 'MON$' and p.rdb$relation_name not starting with 'SEC$' "
      "order by 1, 2"));
  st.setParam(0, compte);
  st.open();
  while (st.next()) out[st.value(0).toString()] += st.value(1).toString();
  return out;
}

// What the rights of a database must be; each fault a line. `vus` counts
// the objects checked.
QStringList fautesDroits(Attachment& att, const Schema::Accounts& comptes, int& vus) {
  QStringList fautes;
  vus = 0;
  const QMap<QString, QString> programme = droits(att, comptes.program);
  const QMap<QString, QString> lecture = droits(att, comptes.reader);
  const QMap<QString, QString> public_ = droits(att, QStringLiteral("PUBLIC"));
  for (auto it = public_.cbegin(); it != public_.cend(); ++it) fautes << QStringLiteral("PUBLIC %1 %2").arg(it.key(), it.value());
  QStringList ecrivent;
  {
    Transaction tr(att, Isolation::ReadOnly);
    ecrivent = RoutinesQuiEcrivent(tr);
  }
  QSet<QString> attendusLecture;
  for (const QString& t : tablesEtVues(att)) {
    ++vus;
    const QString cle = QStringLiteral("0 ") + t;
    attendusLecture << cle;
    if (programme.value(cle) != QStringLiteral("DIRSU")) fautes << QStringLiteral("programme %1 %2").arg(t, programme.value(cle));
    if (lecture.value(cle) != QStringLiteral("S")) fautes << QStringLiteral("lecture %1 %2").arg(t, lecture.value(cle));
  }
  for (const QString& g :
       noms(att, QStringLiteral("select rdb$generator_name from rdb$generators where coalesce(rdb$system_flag, 0) = 0"))) {
    ++vus;
    const QString cle = QStringLiteral("14 ") + g;
    if (programme.value(cle) != QStringLiteral("G")) fautes << QStringLiteral("programme %1 %2").arg(g, programme.value(cle));
  }
  for (const QString& r :
       noms(att, QStringLiteral("select '5 ' || trim(rdb$procedure_name) from rdb$procedures "
                                "where coalesce(rdb$system_flag, 0) = 0 "
                                "union all select '15 ' || trim(rdb$function_name) from rdb$functions "
                                "where coalesce(rdb$system_flag, 0) = 0 and coalesce(rdb$legacy_flag, 0) = 0"))) {
    ++vus;
    if (programme.value(r) != QStringLiteral("X")) fautes << QStringLiteral("programme %1 %2").arg(r, programme.value(r));
    const bool lit = !ecrivent.contains(r.section(QLatin1Char(' '), 1), Qt::CaseInsensitive);
    if (lit) attendusLecture << r;
    if (lecture.value(r) != (lit ? QStringLiteral("X") : QString()))
      fautes << QStringLiteral("lecture %1 %2").arg(r, lecture.value(r));
  }
  for (auto it = lecture.cbegin(); it != lecture.cend(); ++it)
    if (!attendusLecture.contains(it.key())) fautes << QStringLiteral("lecture %1 %2").arg(it.key(), it.value());
  return fautes;
}

// Every generator's value, read by the owner without moving it.
QStringList generateurs(Attachment& att) {
  QStringList out;
  Transaction tr(att, Isolation::ReadOnly);
  for (const QString& g :
       noms(att, QStringLiteral("select rdb$generator_name from rdb$generators where coalesce(rdb$system_flag, 0) = 0 "
                                "order by 1")))
    out << g + QLatin1Char('=') +
               selectValue(tr, QStringLiteral("select gen_id(%1, 0) from rdb$database").arg(QuotedIdentifier(g))).toString();
  return out;
}

// ------------------------------------------------------------ the rights a new database has

class ComptesBaseTest : public DbTest {};

// The rule for whoever adds a table, a view, a generator or a routine: the
// upgrade (grantAll) gives the rights, never a script; this test goes over
// every object of the template and of the three databases beside it.
TEST_F(ComptesBaseTest, EveryObjectGivesItsRightsToTheProgramAndSelectOnlyToTheReadingAccount) {
  int vus = 0;
  EXPECT_EQ(fautesDroits(*db, {}, vus), QStringList());
  EXPECT_GT(vus, 250) << "tables, views, generators and routines of the template";
  EXPECT_GT(tablesEtVues(*db).size(), 150);
  for (const char* base : {"photos.gdb", "Etats.gdb", "courriers.gdb"}) {
    SCOPED_TRACE(base);
    const ConnectionOptions o = TestDb::optionsFor(tmp.path() + QLatin1Char('/') + QString::fromLatin1(base));
    std::unique_ptr<Attachment> att = QString::fromLatin1(base) == QStringLiteral("photos.gdb")
                                          ? Schema::createPhotosDatabase(o)
                                          : QString::fromLatin1(base) == QStringLiteral("Etats.gdb")
                                                ? Schema::createReportsDatabase(o)
                                                : Schema::createLettersDatabase(o);
    EXPECT_EQ(fautesDroits(*att, {}, vus), QStringList());
    EXPECT_GE(vus, 2);
    att->detach();
  }
}

// A database whose rights were given to PUBLIC (every older one), and a
// reading account given more by hand: the upgrade takes it all back.
TEST_F(ComptesBaseTest, TheUpgradeTakesBackWhatPublicAndTheReadingAccountHeld) {
  const Schema::Accounts comptes{QStringLiteral("ECOLE_POSTES"), Schema::readerAccount()};
  exec(QStringLiteral("create procedure P_ECRIT_169 returns (N integer) as begin "
                      "N = gen_id(NUMRECU, 1); suspend; end"));
  for (const char* sql : {"grant all on INDIVIDU to public", "grant usage on generator NUMRECU to public",
                          "grant execute on procedure INSERT_RESPWEB to public",
                          "grant insert, update (NOM) on INDIVIDU to user VARNOKE_LECTURE",
                          "grant usage on generator NUMRECU to user VARNOKE_LECTURE",
                          "grant execute on procedure P_ECRIT_169 to user VARNOKE_LECTURE"})
    exec(QString::fromLatin1(sql));
  int vus = 0;
  EXPECT_FALSE(fautesDroits(*db, comptes, vus).isEmpty());
  Schema::grantAll(*db, comptes);
  EXPECT_EQ(fautesDroits(*db, comptes, vus), QStringList());
  EXPECT_GT(vus, 250);
  // The program's own account: every right.
  EXPECT_EQ(droits(*db, QStringLiteral("ECOLE_POSTES")).value(QStringLiteral("14 NUMRECU")), QStringLiteral("G"));
  EXPECT_EQ(droits(*db, QStringLiteral("ECOLE_POSTES")).value(QStringLiteral("5 P_ECRIT_169")), QStringLiteral("X"));
  // Twice changes nothing.
  Schema::grantAll(*db, comptes);
  EXPECT_EQ(fautesDroits(*db, comptes, vus), QStringList());
  EXPECT_THROW(Schema::grantAll(*db, {QStringLiteral("VARNOKE_LECTURE"), QStringLiteral("varnoke_lecture")}), Error);
}

// ------------------------------------------------------------ the engine refuses, whatever the text

class CompteLectureTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    if (HasFatalFailure()) return;
    // A procedure that moves the receipts' counter, one that writes, one
    // that reads, and views over them, given their rights as an upgrade
    // gives them.
    exec(QStringLiteral("create procedure P_NUMERO_169 returns (N bigint) as begin N = gen_id(NUMRECU, 1); suspend; end"));
    exec(QStringLiteral("create procedure P_ECRIT_169 returns (N integer) as begin "
                        "update SERVICE set DESIGNATION = 'PIRATE'; N = 1; suspend; end"));
    exec(QStringLiteral("create procedure P_LIT_169 returns (N integer) as begin "
                        "select count(*) from SERVICE into :N; suspend; end"));
    exec(QStringLiteral("create view V_NUMERO_169 (N) as select N from P_NUMERO_169"));
    exec(QStringLiteral("create view V_ECRIT_169 (N) as select N from P_ECRIT_169"));
    exec(QStringLiteral("create view V_SUIVANT_169 (N) as select next value for NUMRECU from rdb$database"));
    Schema::grantAll(*db);
  }
};

TEST_F(CompteLectureTest, NoTextMovesAGeneratorOrWritesOnTheReadingAccount) {
  const QStringList tables =
      noms(*db, QStringLiteral("select rdb$relation_name from rdb$relations where coalesce(rdb$system_flag, 0) = 0 "
                               "and rdb$view_blr is null order by 1"));
  ASSERT_GT(tables.size(), 150);
  const QStringList lignesAvant = LignesTables(*db, tables);
  const QStringList generateursAvant = generateurs(*db);
  ASSERT_GT(generateursAvant.size(), 50);
  ASSERT_TRUE(generateursAvant.contains(QStringLiteral("NUMRECU=2"))) << generateursAvant.join(QLatin1Char(' ')).toStdString();
  // Even given by hand, EXECUTE on a procedure that moves a generator does
  // not let it move: the body runs with the caller's rights.
  exec(QStringLiteral("grant execute on procedure P_NUMERO_169 to user VARNOKE_LECTURE"));

  std::unique_ptr<Attachment> lecture = AttacherCompteLecture(TestDb::optionsFor(dbPath));
  const char* const refuses[] = {
      // Literals the text guard once read wrong, around a generator moved.
      "select q'{x'}' as A, gen_id(NUMRECU, 1000) as G from rdb$database",
      "select q'[it's]' as A, next value for NUMRECU from rdb$database",
      "select Q'<'>' || q'('')' as A, GeN_iD(numrecu, 1) from RDB$DATABASE",
      "select q'!--!' as A, gen_id(NUMRECU, 1) as G from rdb$database",
      // Reading the value moves nothing, and is refused too.
      "select gen_id(NUMRECU, 0) from rdb$database",
      // Comments, quoted names, mixed case.
      "select /* gen_id */ next value for \"NUMRECU\" -- fin\n from rdb$database",
      "SeLeCt NeXt VaLuE fOr NumRecu FROM rdb$database",
      // Blocks.
      "execute block returns (N bigint) as begin N = gen_id(NUMRECU, 1); suspend; end",
      "EXECUTE BLOCK AS BEGIN UPDATE SERVICE SET DESIGNATION = 'PIRATE'; END",
      "execute block as begin execute statement 'update SERVICE set DESIGNATION = ''PIRATE'''; end",
      "execute block as begin in autonomous transaction do update SERVICE set DESIGNATION = 'PIRATE'; end",
      // Writing procedures by name, from the schema and made here.
      "execute procedure INSERT_RESPWEB",
      "select N from P_NUMERO_169",
      "select N from P_ECRIT_169",
      // And through a view.
      "select N from V_NUMERO_169",
      "select N from V_ECRIT_169",
      "select N from V_SUIVANT_169",
      // Writes.
      "update SERVICE set DESIGNATION = 'PIRATE'",
      "delete from SERVICE",
      "insert into SERVICE (ID, DESIGNATION) values (169999, 'PIRATE')",
      "update or insert into SERVICE (ID, DESIGNATION) values (169999, 'PIRATE') matching (ID)",
      "merge into SERVICE s using rdb$database on s.ID = 1 when matched then update set DESIGNATION = 'PIRATE'",
      "select ID from SERVICE with lock",
      // Metadata and generators set.
      "set generator NUMRECU to 5000",
      "alter sequence NUMRECU restart with 5000",
      "create table PIRATE_169 (A integer)",
      "grant usage on generator NUMRECU to user VARNOKE_LECTURE",
  };
  int refusesVus = 0;
  for (const char* sql : refuses) {
    SCOPED_TRACE(sql);
    // A read-write transaction, committed: only the account holds.
    try {
      Transaction tr(*lecture);
      Statement st(tr, QString::fromUtf8(sql));
      if (st.isSelect()) {
        st.open();
        while (st.next()) {
        }
      } else {
        st.execute();
      }
      tr.commit();
      ADD_FAILURE() << "ran";
    } catch (const DbError& e) {
      ++refusesVus;
      // "no permission for …", "There is no privilege for this operation",
      // "no USAGE privilege with grant option…".
      const bool refus = e.is(DbError::Kind::PermissionDenied) || e.message().contains(QStringLiteral("no permission")) ||
                         e.message().contains(QStringLiteral("privilege"));
      EXPECT_TRUE(refus) << e.message().toStdString();
    }
    EXPECT_EQ(generateurs(*db), generateursAvant);
  }
  EXPECT_EQ(refusesVus, int(std::size(refuses)));
  // What reads runs: a table once granted to PUBLIC by its script, a view,
  // a procedure that reads.
  for (const char* sql : {"select count(*) from PARAM_MAIL", "select count(*) from COMPTES_INFOS",
                          "select N from P_LIT_169", "select count(*) from INDIVIDU",
                          "select current_user from rdb$database"}) {
    SCOPED_TRACE(sql);
    Transaction tr(*lecture, Isolation::ReadOnly);
    EXPECT_NO_THROW(selectValue(tr, QString::fromUtf8(sql)));
  }
  {
    Transaction tr(*lecture, Isolation::ReadOnly);
    EXPECT_EQ(selectValue(tr, QStringLiteral("select current_user from rdb$database")).toString().trimmed(),
              Schema::readerAccount());
  }
  lecture->detach();
  EXPECT_EQ(generateurs(*db), generateursAvant);
  EXPECT_EQ(LignesTables(*db, tables), lignesAvant);
}

// The account is checked before the text runs: the reading account passes;
// the owner, or a reading account that PUBLIC or a grant by hand lets
// write, is refused with a message naming what it holds.
TEST_F(CompteLectureTest, TheAccountIsCheckedBeforeTheTextRuns) {
  const auto refus = [](Attachment& att) {
    Transaction tr(att, Isolation::ReadOnly);
    return RefusCompteLecture(tr, RoutinesQuiEcrivent(tr));
  };
  std::unique_ptr<Attachment> lecture = AttacherCompteLecture(TestDb::optionsFor(dbPath));
  EXPECT_EQ(refus(*lecture), QString());
  EXPECT_EQ(refus(*db), QStringLiteral("La requête n'est pas exécutée : le compte « SYSDBA » est l'administrateur ou le "
                                       "propriétaire de la base, à qui le moteur permet tout ; les requêtes tapées "
                                       "s'exécutent sur le compte de lecture « VARNOKE_LECTURE »."));
  lecture->detach();
  const struct {
    const char* grant;
    const char* fin;
  } cas[] = {
      {"grant insert on SERVICE to public", "(INSERT sur « SERVICE », accordé à « PUBLIC »)"},
      {"grant usage on generator NUMRECU to user VARNOKE_LECTURE", "(USAGE sur « NUMRECU », accordé à « VARNOKE_LECTURE »)"},
      {"grant execute on procedure P_NUMERO_169 to public", "(EXECUTE sur « P_NUMERO_169 », accordé à « PUBLIC »)"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.grant);
    exec(QString::fromLatin1(c.grant));
    lecture = AttacherCompteLecture(TestDb::optionsFor(dbPath));
    const QString message = refus(*lecture);
    EXPECT_TRUE(message.startsWith(QStringLiteral("La requête n'est pas exécutée : le compte « VARNOKE_LECTURE » peut "
                                                  "écrire dans cette base ou y avancer un générateur ")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.fin))) << message.toStdString();
    {
      Transaction tr(*lecture, Isolation::ReadOnly);
      EXPECT_THROW(VerifierRequeteLecture(tr, QStringLiteral("select count(*) from SERVICE")), Error);
    }
    lecture->detach();
    Schema::grantAll(*db);  // the upgrade takes it back
    lecture = AttacherCompteLecture(TestDb::optionsFor(dbPath));
    EXPECT_EQ(refus(*lecture), QString());
    lecture->detach();
  }
}

}  // namespace
