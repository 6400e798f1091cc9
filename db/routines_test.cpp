// The procedures and triggers of the database, on the school fixture.
#include "foundation/data/sans_triggers.h"
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/school_db.h"
#include <gtest/gtest.h>
#include <ostream>

using namespace Ecole;

namespace {

// Gives each value the one spelling the expected strings use. DateTime and Money are the program's
// own types, so they are matched by type id and formatted here: a Money of 50 becomes "50.00", a
// date "08/01/2025 11:00:00". The rest goes through toString(), which turns a boolean into "true"
// or "false".
QString text(const QVariant& v) {
  // toString() on an invalid variant would give an empty string, so the word keeps a missing value
  // apart from an empty text in the joined lines.
  if (!v.isValid()) return QStringLiteral("null");
  if (v.canConvert<DateTime>() && v.userType() == qMetaTypeId<DateTime>())
    return v.value<DateTime>().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
  if (v.userType() == qMetaTypeId<Money>()) return v.value<Money>().toFixed(2);
  return v.toString();
}

// Every row of a select as "a|b|c" lines.
QStringList rows(Attachment& att, const QString& sql, const QVariantList& params = {}) {
  QStringList out;
  // This transaction is separate from the caller's and sees only committed work, so a test that
  // writes through a Transaction of its own has to commit before it reads back with rows().
  Transaction tr(att, Isolation::ReadCommitted);
  Statement s(tr, sql);
  // Parameters are numbered from 0, in the order of the question marks in the SQL.
  for (int i = 0; i < params.size(); ++i) s.setParam(i, params[i]);
  s.open();
  while (s.next()) {
    QStringList row;
    for (int i = 0; i < s.columnCount(); ++i) row << text(s.value(i));
    // Values are not escaped, so a text that itself holds "|" would look like two columns to a
    // caller that splits the line.
    out << row.join(QLatin1Char('|'));
  }
  tr.commit();
  return out;
}

}  // namespace

// Gives these tests a suite name of their own over the school fixture. Many expectations are
// absolute (first version number 1, empty history tables, fixed ids), so they hold only from the
// fixture's initial data and not after another test's writes.
class RoutinesTest : public SchoolDbTest {};

// In SQL, joining a null to a text makes the whole result null. NVL turns the null into an empty
// text, so an individual without a message still gives "MARTIN " with its trailing space instead
// of losing the name.
TEST_F(RoutinesTest, NvlGivesTheTextOrAnEmptyOne) {
  EXPECT_EQ(scalar(QStringLiteral("select R from NVL('Léa')")).toString(), QStringLiteral("Léa"));
  EXPECT_EQ(scalar(QStringLiteral("select R from NVL(null)")).toString(), QString());
  // The comparison above can't tell null from empty, since a null QString equals an empty one.
  // This check proves that the procedure returns a real empty text.
  EXPECT_FALSE(scalar(QStringLiteral("select R from NVL(null)")).isNull());
  // As the passage lists use it, inside a select over individuals.
  EXPECT_EQ(rows(*db, QStringLiteral("select i.NOM || ' ' || (select R from NVL(i.MESSAGES)) from INDIVIDU i "
                                     "where i.ID in (1, 12) order by i.ID")),
            (QStringList{QStringLiteral("MARTIN "), QStringLiteral("LEFÈVRE Allergie : arachides")}));
}

TEST_F(RoutinesTest, TheFinanceCopyWritesAVersionWithItsTextsAndLines) {
  // Phase 0 before a change, 1 after it: two versions, the texts of the day.
  EXPECT_EQ(scalar(QStringLiteral("select ID from H_COPY_FINANCE(?, 0)"), {Finances::EspecesDupont}).toInt(), 1);
  // Renaming the mode between the two copies shows that a version stores the text and not a link
  // to the row: version 1 keeps "Espèces" while version 2 takes "Numéraire".
  exec(QStringLiteral("update MODE_REGLEMENT set DESIGNATION = 'Numéraire' where ID = ?"), {Mode::Especes});
  // The value returned is the version number within the movement (ID_MODIF), here 2 for the second
  // copy. The second argument is stored as TYPE_MODIF.
  EXPECT_EQ(scalar(QStringLiteral("select ID from H_COPY_FINANCE(?, 1)"), {Finances::EspecesDupont}).toInt(), 2);

  // DATE_MODIF depends on the clock, so only its presence is compared, as the final "true". The
  // first line reads as movement 2, version 1, phase 0; its 50.00 is the sum of the two lines
  // checked next, 30.00 and 20.00.
  EXPECT_EQ(rows(*db, QStringLiteral("select ID, ID_MODIF, TYPE_MODIF, TYPE_FINANCE, MODE, ORGANISME, COMPENSATION, "
                                     "MONTANT, USER_LOGIN, DATE_ENCAISSEMENT, DATE_MODIF is not null from H_FINANCE "
                                     "where ID = ? order by ID_MODIF"),
                 {Finances::EspecesDupont}),
            (QStringList{QStringLiteral("2|1|0|Règlement|Espèces|null|null|50.00|admin|08/01/2025 11:00:00|true"),
                         QStringLiteral("2|2|1|Règlement|Numéraire|null|null|50.00|admin|08/01/2025 11:00:00|true")}));
  // Its lines, over the two wallets, with the wallets' service names.
  EXPECT_EQ(rows(*db, QStringLiteral("select H_FINANCE_MODIF, COMPTE, SERVICE, SERVICE_VENTILE, MONTANT "
                                     "from H_VENTILATION where H_FINANCE = ? order by H_FINANCE_MODIF, MONTANT desc"),
                 {Finances::EspecesDupont}),
            (QStringList{QStringLiteral("1|2|Restauration|Restauration - Ticket - T2 2024-2025|30.00"),
                         QStringLiteral("1|3|Produits|Produits - Carte de self|20.00"),
                         QStringLiteral("2|2|Restauration|Restauration - Ticket - T2 2024-2025|30.00"),
                         QStringLiteral("2|3|Produits|Produits - Carte de self|20.00")}));
  // The individual's copy is the one the history points to.
  EXPECT_EQ(rows(*db, QStringLiteral("select distinct h.NOM, h.PRENOM, h.DIVISION, h.REGIME from H_VENTILATION v "
                                     "join H_INDIVIDU h on h.ID = v.H_INDIVIDU where v.H_FINANCE = ?"),
                 {Finances::EspecesDupont}),
            QStringList{QStringLiteral("DUPONT|Chloé|1ERE B|TICKET")});
}

// The third argument overrides the login kept in the movement. Version 1 is recorded under "cpe"
// as given; version 2 is given null and falls back to "intendant", the login that the deletion
// test also finds for this movement.
TEST_F(RoutinesTest, TheLoginCopyRecordsTheLoginGivenElseTheRows) {
  EXPECT_EQ(scalar(QStringLiteral("select ID from H_COPY_FINANCE_LOGIN(?, 0, 'cpe')"), {Finances::ChequeMartin}).toInt(), 1);
  EXPECT_EQ(scalar(QStringLiteral("select ID from H_COPY_FINANCE_LOGIN(?, 1, null)"), {Finances::ChequeMartin}).toInt(), 2);
  EXPECT_EQ(rows(*db, QStringLiteral("select ID_MODIF, USER_LOGIN, MODE, ORGANISME, COMPENSATION, NUM_FQE "
                                     "from H_FINANCE where ID = ? order by ID_MODIF"),
                 {Finances::ChequeMartin}),
            (QStringList{QStringLiteral("1|cpe|Chèque|LA BANQUE POSTALE|PARIS|1"),
                         QStringLiteral("2|intendant|Chèque|LA BANQUE POSTALE|PARIS|1")}));
}

// The check goes through rows() because it shows that no row came back at all, which is different
// from one row holding null. The two counts cover the whole tables, so they also rely on the
// history being empty at the start.
TEST_F(RoutinesTest, CopiesOfAnUnknownMovementGiveNoRowAndWriteNothing) {
  EXPECT_TRUE(rows(*db, QStringLiteral("select ID from H_COPY_FINANCE(999, 0)")).isEmpty());
  EXPECT_TRUE(rows(*db, QStringLiteral("select ID from H_COPY_FINANCE_LOGIN(999, 0, 'admin')")).isEmpty());
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from H_FINANCE")).toLongLong(), 0);
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from H_VENTILATION")).toLongLong(), 0);
}

// No copy is asked for here: the delete alone writes the history. It is the movement's first
// version, hence ID_MODIF 1, and its TYPE_MODIF is 2, next to the 0 and 1 that stand for before
// and after a change.
TEST_F(RoutinesTest, DeletingAMovementRecordsItsDeletionWithItsLogin) {
  exec(QStringLiteral("delete from FINANCES where ID = ?"), {Finances::ChequeMartin});
  EXPECT_EQ(rows(*db, QStringLiteral("select ID_MODIF, TYPE_MODIF, USER_LOGIN, MONTANT from H_FINANCE where ID = ?"),
                 {Finances::ChequeMartin}),
            QStringList{QStringLiteral("1|2|intendant|170.40")});
  // The history holds the movement's line although VENTILATION has none left afterwards, so the
  // copy has to read the lines before they are removed. Reversing that order would leave this
  // count at 0.
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from H_VENTILATION where H_FINANCE = ?"), {Finances::ChequeMartin})
                .toLongLong(),
            1);
  // Its lines went with it.
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from VENTILATION where ENCAISSEMENT = ?"), {Finances::ChequeMartin})
                .toLongLong(),
            0);
}

TEST_F(RoutinesTest, InsertPassageDeletedCopiesEveryColumn) {
  // A passage with every column set.
  exec(QStringLiteral("insert into PASSAGE (ID, JOUR, HEURE, BADGE, SERVICE, PRESTATION, MONTANT, MESSAGES, INDIVIDU, "
                      "REFUS, IDREPAS, TYPEBADGE, TYPE_PASSAGE, FORCED, DATE_REPAS_RESA, PASSAGE, LECTEUR, "
                      "PORTE_MONNAIE, FCT_BADGE, REGIME, RESERVATION, BADGE_OUBLI, BOISSONADD, REMISE_POSSIBLE, "
                      "BADGE12, NOMBRE, NON_MODIFIABLE, QUOTIENT_FAMILIAL, AIDE, DATE_DE_RESERVATION) values "
                      "(50, '2025-01-20', '1899-12-30 12:01:02', 1003, 1, 1, 4.20, 'Forcé', 3, 0, 2, 1, 2, 1, "
                      "'2025-01-21', 9, 2, 4, 5, 3, 8, 1, 1, 1, '000000001003', 3, 1, 10, 1.25, "
                      "'2025-01-19 18:00:00')"));
  // Read before the procedure runs; its size, checked at the end, confirms that the insert
  // produced exactly one passage.
  const QStringList before = rows(*db, QStringLiteral("select * from PASSAGE where ID = 50"));
  exec(QStringLiteral("execute procedure INSERT_PASSAGE_DELETED(50)"));
  // No passage has this number, so the call must add nothing. The last copy.next() below proves it
  // by finding no second row.
  exec(QStringLiteral("execute procedure INSERT_PASSAGE_DELETED(9999)"));

  Transaction tr(*db);
  Statement passage(tr, QStringLiteral("select * from PASSAGE where ID = 50"));
  Statement copy(tr, QStringLiteral("select * from PASSAGE_DELETED"));
  passage.open();
  copy.open();
  // These are assertions and not expectations because the loop below reads the current row of both
  // statements and means nothing without one.
  ASSERT_TRUE(passage.next());
  ASSERT_TRUE(copy.next());
  // The loop follows the columns that PASSAGE really has, not a list written here. A column added
  // to the table later is therefore covered, and fails the null check until the insert above sets
  // it.
  for (int i = 0; i < passage.columnCount(); ++i) {
    const QString name = passage.columns()[i].alias;
    // A null in the source would equal a null in the copy, so a column the procedure forgot would
    // pass unnoticed. That is why the insert has to fill every column.
    EXPECT_FALSE(passage.isNull(i)) << name.toStdString() << " is not set by the test";
    // Matched by name because PASSAGE_DELETED has a column more than PASSAGE, so positions need
    // not agree.
    EXPECT_EQ(text(copy.value(name)), text(passage.value(i))) << name.toStdString();
  }
  // The deletion time has no counterpart in the passage, so the procedure has to supply it itself.
  EXPECT_FALSE(copy.isNull(copy.columnIndex(QStringLiteral("JOUR_HEURE_DELETE"))));
  EXPECT_FALSE(copy.next()) << "an unknown passage was recorded";
  EXPECT_EQ(before.size(), 1);
}

// The select has no condition, so a passage recorded twice, or another one recorded with it, would
// add a line and fail the comparison.
TEST_F(RoutinesTest, ADeletedPassageIsRecordedOnceByTheDatabase) {
  exec(QStringLiteral("delete from PASSAGE where ID = 3"));
  EXPECT_EQ(rows(*db, QStringLiteral("select ID, INDIVIDU, MONTANT, PORTE_MONNAIE from PASSAGE_DELETED")),
            QStringList{QStringLiteral("3|4|4.20|7")});
  // An unknown badge's passage (no individual) is recorded too.
  exec(QStringLiteral("delete from PASSAGE where ID = 10"));
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from PASSAGE_DELETED where ID = 10")).toLongLong(), 1);
}

TEST_F(RoutinesTest, ABypassedDeletionRecordsNoPassage) {
  Transaction tr(*db);
  {
    // The inner block sets how long the bypass lasts: it ends at the closing brace, before the
    // second delete. Without the block passage 2 would go unrecorded as well.
    SansTriggers bypass(tr);
    executeSql(tr, QStringLiteral("delete from PASSAGE where ID = 3"));
  }
  // Lifted in the same transaction: the next deletion is recorded.
  executeSql(tr, QStringLiteral("delete from PASSAGE where ID = 2"));
  // rows() reads in another transaction, so the deletions and the record of passage 2 must be
  // committed first.
  tr.commit();
  EXPECT_EQ(rows(*db, QStringLiteral("select ID from PASSAGE_DELETED")), QStringList{QStringLiteral("2")});
}

// The bypassing transaction stays open while a second attachment deletes and commits. If the
// bypass reached beyond its own transaction, that deletion would leave no record and the count
// would be 0 instead of 1.
TEST_F(RoutinesTest, TheBypassHoldsOnlyInItsOwnTransaction) {
  Transaction bypassed(*db);
  SansTriggers bypass(bypassed);
  auto other = attachAgain();
  {
    Transaction tr(*other);
    executeSql(tr, QStringLiteral("delete from PASSAGE where ID = 3"));
    tr.commit();
  }
  other->detach();
  bypassed.commit();
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from PASSAGE_DELETED where ID = 3")).toLongLong(), 1);
}

// Rows are first added to tables that refer to the individual, so that the zero counts after the
// deletion show rows being removed and not tables that were empty anyway.
TEST_F(RoutinesTest, DeletingAnIndividualTakesHisRowsAndKeepsHisHistory) {
  const int id = Individu::DupontChloe;
  // With REGROUPEMENT 5, VALEUR holds an individual's id. The owner is thus named by a pair of
  // columns, and a cleanup that looked only for an INDIVIDU column would miss these rows.
  exec(QStringLiteral("insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, DEBUT, FIN) "
                      "values (100, 2, 1, 5, ?, 1, '1899-12-30 12:00:00', '1899-12-30 13:00:00')"),
       {id});
  exec(QStringLiteral("insert into SUSPENSION (ID, REGROUPEMENT, VALEUR, SERVICE, CAUSE) values (100, 5, ?, 1, 'x')"),
       {id});
  exec(QStringLiteral("insert into PHOTOCOPIEUR_INDIV (ID, INDIVIDU, PRESTATION, GRATUITES) values (1, ?, 1, 10)"), {id});
  exec(QStringLiteral("insert into VRKWEB_LOAD_INDIVIDU values (?, current_timestamp)"), {id});
  // This row names passage 9 and not the individual, so it can only go as a consequence of that
  // passage's deletion.
  exec(QStringLiteral("insert into PASSAGE_PHOTOCOPIE values (1, 9, 1, 1, 0, 0)"));
  exec(QStringLiteral("delete from INDIVIDU where ID = ?"), {id});

  // Every query is run with the same single parameter. Those that search by wallet or passage
  // don't need the id, so they take it in "? > 0", which is true for any positive id. Wallets 4
  // and 5 are written as numbers because a join through PORTE_MONNAIE would find nothing once the
  // wallets are deleted.
  for (const char* sql :
       {"select count(*) from PORTE_MONNAIE where INDIVIDU = ?", "select count(*) from PASSAGE where INDIVIDU = ?",
        "select count(*) from AIDE_INDIV where INDIVIDU = ?", "select count(*) from AIDE_INDIV_PRODUIT where INDIVIDU = ?",
        "select count(*) from PHOTOCOPIEUR_INDIV where INDIVIDU = ?",
        "select count(*) from VRKWEB_LOAD_INDIVIDU where INDIVIDU = ?",
        "select count(*) from ACCES where REGROUPEMENT = 5 and VALEUR = ?",
        "select count(*) from FRAIS_LIEN where REGROUPEMENT = 5 and VALEUR = ?",
        "select count(*) from SUSPENSION where REGROUPEMENT = 5 and VALEUR = ?",
        "select count(*) from VENTILATION v where v.PORTE_MONNAIE in (4, 5) and ? > 0",
        "select count(*) from PM_FRAIS_DETAIL where PORTE_MONNAIE in (4, 5) and ? > 0",
        "select count(*) from PASSAGE_PHOTOCOPIE where PASSAGE = 9 and ? > 0"})
    EXPECT_EQ(scalar(QString::fromLatin1(sql), {id}).toLongLong(), 0) << sql;
  // Receipts stay, without their individual; the other individuals' rows stay.
  EXPECT_EQ(rows(*db, QStringLiteral("select ID, INDIVIDU from FINANCES where ID = ?"), {Finances::EspecesDupont}),
            QStringList{QStringLiteral("2|null")});
  // Guards against a deletion that is too wide: another individual's two passages must still be
  // there.
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from PASSAGE where INDIVIDU = ?"), {Individu::DupontNathan}).toLongLong(), 2);
  // His passages went with him, unrecorded: his backup keeps them.
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from PASSAGE_DELETED")).toLongLong(), 0);
  // The history row is found by its INDIVIDU column, which still holds the old id after the
  // individual is gone. It keeps the name and badge and gains a deletion date.
  EXPECT_EQ(rows(*db, QStringLiteral("select NOM, PRENOM, BADGE, DATE_DELETE is not null from H_INDIVIDU "
                                     "where INDIVIDU = ?"),
                 {id}),
            QStringList{QStringLiteral("DUPONT|Chloé|1003|true")});
}

TEST_F(RoutinesTest, TheIndividualsCopyFollowsHisChanges) {
  exec(QStringLiteral("update INDIVIDU set BADGE = 4444, DIVISION = ?, REGIME = ? where ID = ?"),
       {Division::TermC, Regime::Interne, Individu::MartinLea});
  // The update sets ids, but the copy holds texts: the division reads "TERM C" and the regime
  // "INTERNE". DATE_DELETE stays null as long as the individual exists.
  EXPECT_EQ(rows(*db, QStringLiteral("select BADGE, NOM, PRENOM, ETABLISSEMENT, DIVISION, REGIME, STATUT, DATE_DELETE "
                                     "from H_INDIVIDU where INDIVIDU = ?"),
                 {Individu::MartinLea}),
            QStringList{QStringLiteral("4444|MARTIN|Léa|Lycée Jean Moulin|TERM C|INTERNE|Elèves|null")});
  // Only the status is given. The copy has to be made even when division, regime and establishment
  // are left out of the insert.
  exec(QStringLiteral("insert into INDIVIDU (ID, NOM, PRENOM, STATUT) values (21, 'NOUVEAU', 'Né', 2)"));
  EXPECT_EQ(rows(*db, QStringLiteral("select NOM, STATUT from H_INDIVIDU where INDIVIDU = 21")),
            QStringList{QStringLiteral("NOUVEAU|Commensaux")});
  // One copy per individual.
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from H_INDIVIDU")).toLongLong(),
            scalar(QStringLiteral("select count(*) from INDIVIDU")).toLongLong());
}

// Wallet 100 is inserted with ISCLOTURER at 1 and read back as 0, so the trigger changes the value
// without rejecting the row. Wallet 101 goes in under the bypass and keeps its 1.
TEST_F(RoutinesTest, AWalletInsertedClosedComesOutOpenUnlessBypassed) {
  exec(QStringLiteral("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, ISCLOTURER) "
                      "values (100, ?, 1, 1, 1, 2024, 1)"),
       {Individu::MartinHugo});
  EXPECT_EQ(scalar(QStringLiteral("select ISCLOTURER from PORTE_MONNAIE where ID = 100")).toInt(), 0);
  {
    // A restore keeps the saved state.
    Transaction tr(*db);
    // The bypass is tied to a transaction, so the insert has to run in this same one.
    SansTriggers bypass(tr);
    executeSql(tr, QStringLiteral("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, "
                                  "ISCLOTURER) values (101, ?, 1, 1, 3, 2023, 1)"),
               {Individu::MartinHugo});
    tr.commit();
  }
  EXPECT_EQ(scalar(QStringLiteral("select ISCLOTURER from PORTE_MONNAIE where ID = 101")).toInt(), 1);
  // Closing is an update, which the trigger leaves alone.
  exec(QStringLiteral("update PORTE_MONNAIE set ISCLOTURER = 1 where ID = 100"));
  EXPECT_EQ(scalar(QStringLiteral("select ISCLOTURER from PORTE_MONNAIE where ID = 100")).toInt(), 1);
}

// Checks the source text of the triggers as the database stores it, so a new trigger written
// without the guard fails here even if no other test fires it.
TEST_F(RoutinesTest, EveryUserTriggerStartsWithTheBypassGuard) {
  Transaction tr(*db, Isolation::ReadOnly);
  // The system flag can be null for a user's own trigger, and coalesce counts that as 0 so that
  // such triggers are not skipped.
  Statement s(tr, QStringLiteral("select trim(rdb$trigger_name), rdb$trigger_source from rdb$triggers "
                                 "where coalesce(rdb$system_flag, 0) = 0"));
  s.open();
  int n = 0;
  while (s.next()) {
    ++n;
    // Runs of spaces and line breaks become one space and case is dropped, so a guard spread over
    // several lines still matches. Apart from that the wording must be exact, including the space
    // after "if".
    QString body = s.value(1).toString().simplified().toLower();
    // The first "begin" skips the header and the variable declarations. The word must not occur
    // earlier, even in a comment or a variable name, or the comparison would start at the wrong
    // place.
    const int begin = body.indexOf(QStringLiteral("begin"));
    ASSERT_GE(begin, 0) << s.value(0).toString().toStdString();
    EXPECT_TRUE(body.mid(begin).startsWith(QStringLiteral("begin if (not triggers_actifs()) then exit;")))
        << s.value(0).toString().toStdString();
  }
  // The loop would pass without checking anything if the query found no trigger, so a minimum
  // number is required.
  EXPECT_GE(n, 5);
}

// R_ACCES_TABLEAU_INDIV(service, weekday, individual) on the school's rules.
struct AccessCase {
  // Also used as the test's name, so it must be unique in the list and made of letters, digits and
  // underscores.
  const char* name;
  int individu;
  int jour;  // 1 Monday .. 7 Sunday
  // Written to ACCESEXCLUSIF_WITHHERITED before the call: false lets an exclusive rule replace the
  // inherited access, true makes it narrow that access.
  bool withHerited;
  // In the order the procedure returns them; an empty list means no access that day.
  QStringList expected;  // "prestation|debut|fin|lecteur"
};
// GoogleTest finds this by its argument type and prints the case's name on failure instead of the
// raw bytes of the struct.
void PrintTo(const AccessCase& c, std::ostream* os) { *os << c.name; }

// SchoolDbTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class AccessTableTest : public SchoolDbTest, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(AccessTableTest, GivesTheEffectiveAccessOfTheDay) {
  const AccessCase& c = GetParam();
  // Set in every case, false included, so that no result depends on the fixture's own value.
  exec(QStringLiteral("update PARAMETRES_GENERAUX set ACCESEXCLUSIF_WITHHERITED = ?"), {c.withHerited ? 1 : 0});
  QStringList got;
  // The service is fixed at 1. The select has no "order by" and the lists are compared in order,
  // so the order in which the procedure gives its rows is part of what is tested.
  for (const QString& row :
       rows(*db, QStringLiteral("select INDIVIDU, PRESTATION, DEBUT, FIN, LECTEUR from R_ACCES_TABLEAU_INDIV(1, ?, ?)"),
            {c.jour, c.individu})) {
    const QStringList f = row.split(QLatin1Char('|'));
    EXPECT_EQ(f[0].toInt(), c.individu);
    // Times of day on 30/12/1899, comparable with the meal hours.
    EXPECT_TRUE(f[2].startsWith(QStringLiteral("30/12/1899"))) << f[2].toStdString();
    // In "30/12/1899 12:00:00" the hour starts at position 11, so five characters from there give
    // "12:00". The offsets depend on the date format in text(); changing it there would break this
    // cut.
    got << QStringList{f[1], f[2].mid(11, 5), f[3].mid(11, 5), f[4]}.join(QLatin1Char('|'));
  }
  EXPECT_EQ(got, c.expected);
}

// Start and end are worked out separately: 11:30-13:30 with 12:00-13:00 takes the later start,
// 12:00, and the earlier end, 13:00. An end of 00:00 needs care, since compared as a plain time it
// comes before 08:00 and the slot would look empty.
INSTANTIATE_TEST_SUITE_P(
    Individuals, AccessTableTest,
    ::testing::Values(
        // Regime 11:30-13:30 and division 12:00-13:00: the intersection.
        AccessCase{"Intersection", Individu::MartinLea, 1, false, {QStringLiteral("1|12:00|13:00|0")}},
        // The four-day regime has no Wednesday.
        AccessCase{"DayOutsideTheRegime", Individu::MartinLea, 3, false, {}},
        // A whole-day division leaves the regime's hours.
        AccessCase{"WholeDayDivision", Individu::DupontNathan, 2, false, {QStringLiteral("1|11:00|14:00|0")}},
        // Regime 08:00-00:00 within a whole-day division: 00:00 is the end of
        // the day, so the slot runs from 08:00 to midnight.
        AccessCase{"EndOfDaySlotWithinAWholeDayDivision", Individu::BernardEmma, 1, false,
                   {QStringLiteral("1|08:00|00:00|0"), QStringLiteral("2|18:30|20:00|0")}},
        // Without division rules the regime's rows are taken whole, end of day included.
        AccessCase{"RegimeAlone", Individu::DupontChloe, 5, false, {QStringLiteral("1|11:00|14:00|0")}},
        // An exclusive rule replaces everything inherited...
        AccessCase{"ExclusiveWithoutInheritance", Individu::RichardLouis, 3, false,
                   {QStringLiteral("1|12:00|12:30|0"), QStringLiteral("2|18:30|20:00|0")}},
        // ...on every day, even those it does not open.
        AccessCase{"ExclusiveOtherDay", Individu::RichardLouis, 1, false, {QStringLiteral("2|18:30|20:00|0")}},
        // With inheritance it narrows regime and division instead.
        AccessCase{"ExclusiveWithInheritance", Individu::RichardLouis, 3, true,
                   {QStringLiteral("1|12:00|12:30|0"), QStringLiteral("2|18:30|20:00|0")}},
        AccessCase{"ExclusiveWithInheritanceOtherDay", Individu::RichardLouis, 1, true,
                   {QStringLiteral("2|18:30|20:00|0")}},
        // The individual's own allowed rules come on top.
        AccessCase{"IndividualAllowed", Individu::DurandManon, 6, false, {QStringLiteral("1|12:00|13:00|0")}},
        AccessCase{"IndividualAllowedWeekday", Individu::DurandManon, 1, false, {QStringLiteral("1|11:30|13:30|0")}},
        // No regime rule: nothing is inherited, whatever the division allows.
        AccessCase{"NoRegimeRule", Individu::LefevreEloise, 1, false, {}},
        // The commensals' rule holds for the entrance reader only.
        AccessCase{"Reader", Individu::SimonCamille, 4, false, {QStringLiteral("1|11:00|14:00|1")}},
        // Group rules are not part of this plan.
        AccessCase{"NoGroupRules", Individu::BernardEmma, 6, false, {}},
        AccessCase{"Sunday", Individu::DupontNathan, 7, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutinesTest, AccessTableOfAnUnknownIndividualOrServiceIsEmpty) {
  EXPECT_TRUE(rows(*db, QStringLiteral("select * from R_ACCES_TABLEAU_INDIV(1, 1, 999)")).isEmpty());
  // Individual 1 exists in the fixture, so here it is the service that has to leave the result
  // empty.
  EXPECT_TRUE(rows(*db, QStringLiteral("select * from R_ACCES_TABLEAU_INDIV(3, 1, 1)")).isEmpty());
}

TEST_F(RoutinesTest, ExclusiveRuleNarrowedByAReaderSpecificRegimeRule) {
  // A regime rule for reader 2 and an exclusive rule for every reader meet on reader 2.
  exec(QStringLiteral("update PARAMETRES_GENERAUX set ACCESEXCLUSIF_WITHHERITED = 1"));
  // Ties access rule 5 to reader 2; the same individual and day gave reader 0 for prestation 1 in
  // the "ExclusiveWithInheritance" case.
  exec(QStringLiteral("insert into ACCES_LECTEURS (ID, ACCES, LECTEUR) values (50, 5, 2)"));
  // Reader 0 stands for every reader, so meeting reader 2 leaves 2. Prestation 2 is not touched by
  // the new row and stays at 0.
  EXPECT_EQ(rows(*db, QStringLiteral("select PRESTATION, LECTEUR from R_ACCES_TABLEAU_INDIV(1, 3, ?)"),
                 {Individu::RichardLouis}),
            (QStringList{QStringLiteral("1|2"), QStringLiteral("2|0")}));
}
