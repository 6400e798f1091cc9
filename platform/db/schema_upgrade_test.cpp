/*
 * Upgrades databases of several ages and compares them with new ones, down to columns, sources and
 * grants. The helpers turn a database into lines of text (catalogue, startRows, photoRows) so that
 * two states can be compared as lists, and writeScript makes extra scripts numbered just above the
 * built-in ones to provoke failures, disorder and refusals. The tests that need a database already
 * at the latest version take it from the fixture; the others build their own in a temporary
 * folder. The school calendar, the default rows and the photo, reports and letters databases are
 * covered in the second half.
 */
#include "platform/base/date_time.h"
#include "platform/db/db_error.h"
#include "platform/db/garde_ecriture.h"
#include "platform/db/schema_defaults.h"
#include "platform/db/schema_runner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/db_fixture.h"
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// Every object of the database as lines of text: tables and their columns
// (type, width, nullability, default), indexes and their keys, constraints,
// generators, procedures and functions with their sources, triggers with
// their table, kind, position, state and source.
QStringList catalogue(Attachment& att) {
  QStringList out;
  Transaction tr(att, Isolation::ReadOnly);
  // Runs one query and adds one line per row, the columns joined by "|" behind a prefix saying the
  // kind of object. Values are trimmed because the system tables pad names with blanks, and a null
  // becomes an empty field, so the number of fields stays the same.
  auto dump = [&](const QString& prefix, const QString& sql) {
    Statement s(tr, sql);
    s.open();
    while (s.next()) {
      QStringList row;
      for (int i = 0; i < s.columnCount(); ++i) row << s.value(i).toString().trimmed();
      out << prefix + row.join(QLatin1Char('|'));
    }
  };
  // Nullability and default are looked for on the column first and then on its domain, so a column
  // gives the same line whichever of the two carries them. The position is part of the line: a
  // column added at another place by an upgrade shows up as a difference.
  dump(QStringLiteral("column "),
       QStringLiteral("select rf.rdb$relation_name, rf.rdb$field_name, rf.rdb$field_position, f.rdb$field_type, "
                      "f.rdb$field_sub_type, f.rdb$character_length, f.rdb$field_precision, f.rdb$field_scale, "
                      "coalesce(rf.rdb$null_flag, f.rdb$null_flag, 0), "
                      "cast(coalesce(rf.rdb$default_source, f.rdb$default_source) as varchar(200)) "
                      "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                      "join rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name "
                      "where coalesce(r.rdb$system_flag, 0) = 0 order by 1, 2"));
  // System-named indexes (RDB$…) carry a counter that depends on the order
  // of creation: they are named by their table and keys instead.
  dump(QStringLiteral("index "),
       QStringLiteral("select i.rdb$relation_name, iif(i.rdb$index_name starting with 'RDB$', '', i.rdb$index_name), "
                      "coalesce(i.rdb$unique_flag, 0), coalesce(i.rdb$index_type, 0), "
                      "coalesce(i.rdb$index_inactive, 0), cast(i.rdb$expression_source as varchar(1000)), "
                      "(select list(trim(s.rdb$field_name), ',') from rdb$index_segments s "
                      "  where s.rdb$index_name = i.rdb$index_name) "
                      "from rdb$indices i where coalesce(i.rdb$system_flag, 0) = 0 order by 1, 2, 7"));
  // NOT NULL constraints are left out, as the column lines already tell nullability. Names
  // starting with INTEG_ are given by the engine from a counter, so they are blanked for the same
  // reason as the RDB$ index names.
  dump(QStringLiteral("constraint "),
       QStringLiteral("select c.rdb$relation_name, iif(c.rdb$constraint_name starting with 'INTEG_', '', "
                      "c.rdb$constraint_name), c.rdb$constraint_type, "
                      "coalesce(rc.rdb$update_rule, ''), coalesce(rc.rdb$delete_rule, '') "
                      "from rdb$relation_constraints c "
                      "left join rdb$ref_constraints rc on rc.rdb$constraint_name = c.rdb$constraint_name "
                      "where c.rdb$constraint_type <> 'NOT NULL' order by 1, 2, 3"));
  dump(QStringLiteral("generator "),
       QStringLiteral("select rdb$generator_name from rdb$generators where coalesce(rdb$system_flag, 0) = 0 order by 1"));
  dump(QStringLiteral("procedure "),
       QStringLiteral("select rdb$procedure_name, cast(rdb$procedure_source as varchar(8000)) from rdb$procedures "
                      "where coalesce(rdb$system_flag, 0) = 0 order by 1"));
  dump(QStringLiteral("function "),
       QStringLiteral("select rdb$function_name, cast(rdb$function_source as varchar(8000)) from rdb$functions "
                      "where coalesce(rdb$system_flag, 0) = 0 order by 1"));
  dump(QStringLiteral("trigger "),
       QStringLiteral("select rdb$trigger_name, rdb$relation_name, rdb$trigger_type, rdb$trigger_sequence, "
                      "coalesce(rdb$trigger_inactive, 0), cast(rdb$trigger_source as varchar(8000)) "
                      "from rdb$triggers where coalesce(rdb$system_flag, 0) = 0 order by 1"));
  // Every account's rights: PUBLIC's, the program's, the reading one's.
  dump(QStringLiteral("grant "),
       QStringLiteral("select rdb$user, rdb$relation_name, rdb$privilege, rdb$object_type, rdb$field_name "
                      "from rdb$user_privileges order by 1, 2, 3, 5"));
  tr.commit();
  return out;
}

// The rows a database starts with, apart from the dates of its making.
QStringList startRows(Attachment& att) {
  QStringList out;
  Transaction tr(att, Isolation::ReadOnly);
  // "select *" gives the values in the order of the columns, so these lines depend on the column
  // order too. INFOSBASE is not among the tables because it carries the date of the last update.
  for (const QString& table : {QStringLiteral("PARAMETRES_GENERAUX"), QStringLiteral("PARAM_APPLI")}) {
    Statement s(tr, QStringLiteral("select * from ") + table);
    s.open();
    while (s.next()) {
      QStringList row;
      for (int i = 0; i < s.columnCount(); ++i) row << s.value(i).toString();
      out << table + QLatin1Char(' ') + row.join(QLatin1Char('|'));
    }
  }
  tr.commit();
  return out;
}

// The raw VERSION column, to be told apart from Schema::databaseVersion, which answers 2 where the
// column of a first release database still says 0.
int infosVersion(Attachment& att) {
  Transaction tr(att, Isolation::ReadOnly);
  const int v = selectValue(tr, QStringLiteral("select VERSION from INFOSBASE")).toInt();
  tr.commit();
  return v;
}

// Reads a script through its resource path or an ordinary one. A file that cannot be opened gives
// an empty text.
QString readResource(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

// A database as the first release made it: the first two scripts, VERSION 0.
std::unique_ptr<Attachment> makeWaveOneDatabase(const QString& path) {
  // The scripts are applied directly and not through upgradeDatabase, which would write their
  // numbers into VERSION and give the rights of today.
  auto att = Attachment::create(TestDb::optionsFor(path));
  for (const QString& script : Schema::builtinScripts()) {
    // Leaving the loop at the first number above 2 relies on builtinScripts being in numeric
    // order.
    if (Schema::scriptNumber(script) > 2) break;
    Schema::applyScript(*att, readResource(script), QFileInfo(script).fileName());
  }
  // Its rights as the releases before the reading account gave them: all
  // to PUBLIC.
  {
    Transaction tr(*att);
    // The statements are gathered while the system tables are read and run only afterwards, so no
    // grant changes the catalogue while it is being walked through.
    QStringList grants;
    Statement st(tr, QStringLiteral("select trim(rdb$relation_name) from rdb$relations where coalesce(rdb$system_flag, 0) = 0"));
    st.open();
    while (st.next()) grants << QStringLiteral("grant all on %1 to public").arg(st.value(0).toString());
    Statement g(tr, QStringLiteral("select trim(rdb$generator_name) from rdb$generators where coalesce(rdb$system_flag, 0) = 0"));
    g.open();
    while (g.next()) grants << QStringLiteral("grant usage on generator %1 to public").arg(g.value(0).toString());
    for (const QString& sql : grants) executeSql(tr, sql);
    tr.commit();
  }
  return att;
}

// Returns the full path, which is the form UpgradeOptions::scripts takes. Writing under a name
// already used replaces the file's content, and the mended script below depends on that.
QString writeScript(const QString& folder, const QString& name, const QString& text) {
  const QString path = folder + QLatin1Char('/') + name;
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(text.toUtf8());
  return path;
}

}  // namespace

// The names lie on both sides of each limit: one digit and four digits are refused, two and three
// are taken, and a missing "_" or another extension gives -1. Only the file name counts, so the
// folders before it do not matter.
TEST(SchemaVersionTest, ScriptNumbersComeFromTwoOrThreeDigitsAndAnUnderscore) {
  EXPECT_EQ(Schema::scriptNumber(QStringLiteral(":/schema/03_reference.sql")), 3);
  EXPECT_EQ(Schema::scriptNumber(QStringLiteral("/tmp/x/12_essai.sql")), 12);
  EXPECT_EQ(Schema::scriptNumber(QStringLiteral("/tmp/x/100_essai.sql")), 100);
  EXPECT_EQ(Schema::scriptNumber(QStringLiteral("999_essai.sql")), 999);
  EXPECT_EQ(Schema::scriptNumber(QStringLiteral("1000_essai.sql")), -1);
  EXPECT_EQ(Schema::scriptNumber(QStringLiteral("100_version2.sql")), -1);
  EXPECT_EQ(Schema::scriptNumber(QStringLiteral("3_reference.sql")), -1);
  EXPECT_EQ(Schema::scriptNumber(QStringLiteral("03reference.sql")), -1);
  // A second number in the name would make the order ambiguous.
  EXPECT_EQ(Schema::scriptNumber(QStringLiteral("03_version2.sql")), -1);
  EXPECT_EQ(Schema::scriptNumber(QStringLiteral("03_reference.txt")), -1);
  // A latest version above 2 guarantees that a first release database has at least one script to
  // receive in the upgrade tests below.
  EXPECT_GT(Schema::latestVersion(), 2);
}

TEST(SchemaVersionTest, EveryBuiltInScriptIsNumberedOnce) {
  QList<int> numbers;
  for (const QString& s : Schema::builtinScripts()) {
    // A misnamed script would give -1 and fail the first check. The repetition is also tested
    // apart from the order, so that the failure says which of the two rules was broken.
    const int n = Schema::scriptNumber(s);
    EXPECT_GT(n, 0) << s.toStdString();
    EXPECT_FALSE(numbers.contains(n)) << s.toStdString();
    // Listed in the order of their numbers.
    if (!numbers.isEmpty()) EXPECT_GT(n, numbers.last()) << s.toStdString();
    numbers << n;
  }
}

TEST(SchemaUpgradeTest, AnUpgradedFirstReleaseDatabaseEqualsANewOne) {
  QTemporaryDir tmp;
  // The empty script list stands for the built-in ones. The day is fixed and the same for both
  // databases, because the default school year is taken from it: 15 January 2025 gives the year
  // 2024, second quarter. With today's date the start rows could depend on when the test runs.
  auto created = Schema::createDatabase(TestDb::optionsFor(tmp.path() + QStringLiteral("/neuve.fdb")),
                                        {{}, QDate(2025, 1, 15)});
  auto old = makeWaveOneDatabase(tmp.path() + QStringLiteral("/ancienne.fdb"));
  EXPECT_EQ(Schema::databaseVersion(*old), 2);

  // The old database comes in with all its rights given to PUBLIC. As the catalogue includes the
  // grants, the comparison below also requires that the upgrade has revoked them and given the
  // rights a new database has.
  EXPECT_EQ(Schema::upgradeDatabase(*old, {{}, QDate(2025, 1, 15)}), Schema::latestVersion());
  EXPECT_EQ(infosVersion(*old), Schema::latestVersion());
  EXPECT_EQ(infosVersion(*created), Schema::latestVersion());

  const QStringList a = catalogue(*created);
  const QStringList b = catalogue(*old);
  // Guards the comparison itself: two catalogues left almost empty by a query that finds nothing
  // would agree with each other and prove nothing.
  EXPECT_GT(a.size(), 500);
  // The lists are compared in both directions, line by line, so that a failure names each object
  // that differs and the side it is on, instead of printing two long lists.
  for (const QString& line : a)
    if (!b.contains(line)) ADD_FAILURE() << "only in the new database: " << line.toStdString();
  for (const QString& line : b)
    if (!a.contains(line)) ADD_FAILURE() << "only in the upgraded database: " << line.toStdString();
  EXPECT_EQ(startRows(*created), startRows(*old));
  old->detach();
  created->detach();
}

// A database of the release before the kept wallet totals (scripts up to 10)
// with money in it: the upgrade gives it a new database's catalogue, recounts
// nothing, and unassigns the product lines whose product is gone.
TEST(SchemaUpgradeTest, ADatabaseBeforeTheKeptTotalsKeepsItsFiguresAndLosesItsDanglingLinks) {
  QTemporaryDir tmp;
  auto created = Schema::createDatabase(TestDb::optionsFor(tmp.path() + QStringLiteral("/neuve.fdb")),
                                        {{}, QDate(2025, 1, 15)});
  auto old = Attachment::create(TestDb::optionsFor(tmp.path() + QStringLiteral("/ancienne.fdb")));
  // Handing upgradeDatabase a shortened list stops it at version 10 with VERSION set accordingly,
  // so the second upgrade starts from there just as it would on a database of that release.
  QStringList upTo10;
  for (const QString& script : Schema::builtinScripts())
    if (Schema::scriptNumber(script) <= 10) upTo10 << script;
  ASSERT_EQ(Schema::upgradeDatabase(*old, {upTo10, QDate(2025, 1, 15)}), 10);
  // Wallet 2 has two product lines: the first points to the FRAIS_LIEN row inserted just above,
  // the second to number 77, which no row has. The payment, its allocation and the meal are source
  // rows from which totals could be recounted; if the upgrade did so, the figures read afterwards
  // would no longer be those typed here.
  const char* rows[] = {
      "insert into INDIVIDU (ID, NOM) values (1, 'A')",
      // Totals typed by hand over the years: they match no source row.
      "insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, PAYE, CONSOMME, "
      "REPAS_CONSOMMES, NON_AFFECTE) values (1, 1, 1, 2, 2, 2024, 30, 12.60, 3, 0)",
      "insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, ANNEE, PAYE, NON_AFFECTE, SOLDECLOTURER) "
      "values (2, 1, 2, 2024, 20, 4, 0)",
      "insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, ANNEE, PAYE, CONSOMME, SOLDECLOTURER) "
      "values (3, 1, 5, 2024, 9, 1, 5)",
      "insert into FRAIS_LIEN (ID, REGROUPEMENT, VALEUR, FRAIS, MONTANT) values (1, 5, 1, 1, 5)",
      "insert into PM_FRAIS_DETAIL (ID, PORTE_MONNAIE, FRAIS_LIEN, PAYE, ACTIF) values (1, 2, 1, 5, 1)",
      "insert into PM_FRAIS_DETAIL (ID, PORTE_MONNAIE, FRAIS_LIEN, PAYE, ACTIF) values (2, 2, 77, 15, 1)",
      "insert into FINANCES (ID, INDIVIDU, MONTANT) values (1, 1, 20)",
      "insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, PM_FRAIS_DETAIL) values (1, 1, 2, 20, 1)",
      "insert into PASSAGE (ID, JOUR, INDIVIDU, SERVICE, MONTANT, REFUS, IDREPAS, PORTE_MONNAIE) "
      "values (1, '2025-01-13', 1, 1, 4.20, 0, 2, 1)",
  };
  {
    Transaction tr(*old);
    for (const char* sql : rows) executeSql(tr, QString::fromLatin1(sql));
    tr.commit();
  }
  // Reads the three wallets and then the two product lines as text, each group by ID. With "||" a
  // single null makes the whole line null, so only FRAIS_LIEN, which is expected to become null,
  // is replaced by 0.
  auto figures = [&] {
    QStringList out;
    Transaction tr(*old, Isolation::ReadOnly);
    Statement s(tr, QStringLiteral("select ID || '|' || PAYE || '|' || CONSOMME || '|' || REPAS_CONSOMMES || '|' || "
                                   "NON_AFFECTE || '|' || SOLDECLOTURER from PORTE_MONNAIE order by ID"));
    s.open();
    while (s.next()) out << s.value(0).toString();
    Statement d(tr, QStringLiteral("select ID || '|' || coalesce(FRAIS_LIEN, 0) || '|' || PAYE from PM_FRAIS_DETAIL "
                                   "order by ID"));
    d.open();
    while (d.next()) out << d.value(0).toString();
    tr.commit();
    return out;
  };
  QStringList expected = figures();
  expected.replace(4, QStringLiteral("2|0|15.00"));  // the line of a deleted product, unassigned

  EXPECT_EQ(Schema::upgradeDatabase(*old, {{}, QDate(2025, 1, 15)}), Schema::latestVersion());
  EXPECT_EQ(figures(), expected);
  const QStringList a = catalogue(*created);
  const QStringList b = catalogue(*old);
  for (const QString& line : a)
    if (!b.contains(line)) ADD_FAILURE() << "only in the new database: " << line.toStdString();
  for (const QString& line : b)
    if (!a.contains(line)) ADD_FAILURE() << "only in the upgraded database: " << line.toStdString();
  // A second run changes nothing.
  EXPECT_EQ(Schema::upgradeDatabase(*old, {{}, QDate(2025, 1, 15)}), Schema::latestVersion());
  EXPECT_EQ(figures(), expected);
  // The catalogue after the second run is compared as a whole list, order included, with the one
  // taken after the first.
  EXPECT_EQ(catalogue(*old), b);
  old->detach();
  created->detach();
}

// A database of the release that cut two texts short (scripts up to 106):
// once upgraded, an account's allocation holds every designation joined, and
// the portal account made for a guardian holds the whole of his mail.
TEST(SchemaUpgradeTest, AnUpgradedDatabaseKeepsTheWholeAllocationAndTheWholePortalMail) {
  QTemporaryDir tmp;
  auto old = Attachment::create(TestDb::optionsFor(tmp.path() + QStringLiteral("/ancienne.fdb")));
  // The same way of stopping at an older release as above, this time at 106, so that the rows
  // below are stored under the old definitions.
  QStringList upTo106;
  for (const QString& script : Schema::builtinScripts())
    if (Schema::scriptNumber(script) <= 106) upTo106 << script;
  ASSERT_EQ(Schema::upgradeDatabase(*old, {upTo106, QDate(2025, 1, 15)}), 106);
  // Each designation as wide as its column.
  auto largeur = [](const QString& debut, int n) {
    QString t = debut;
    while (t.size() < n) t += QStringLiteral(" d'Ân-Éloïse");
    return t.left(n);
  };
  const QString service = largeur(QStringLiteral("Restauration"), 30);
  const QString sousService = largeur(QStringLiteral("Forfait"), 50);
  const QString frais = largeur(QStringLiteral("Carte"), 50);
  const QString etablissement = largeur(QStringLiteral("Lycée"), 50);
  const QString regime = largeur(QStringLiteral("Demi-pension"), 50);
  QString mail = QStringLiteral("@example.fr");
  // 189 times "m" and the 11 characters of "@example.fr" make 200 characters. The distinctive end
  // would be the first part lost if the text were cut.
  mail = QString(200 - mail.size(), QLatin1Char('m')) + mail;
  {
    // Everything is entered before the upgrade, under the number 90, so that the rows read later
    // have been through it.
    Transaction tr(*old);
    executeSql(tr, QStringLiteral("insert into SERVICE (ID, DESIGNATION) values (90, ?)"), {service});
    executeSql(tr, QStringLiteral("insert into SOUS_SERVICE (ID, DESIGNATION) values (90, ?)"), {sousService});
    executeSql(tr, QStringLiteral("insert into FRAIS (ID, DESIGNATION) values (90, ?)"), {frais});
    executeSql(tr, QStringLiteral("insert into ETABLISSEMENT (ID, DESIGNATION) values (90, ?)"), {etablissement});
    executeSql(tr, QStringLiteral("insert into REGIME (ID, DESIGNATION) values (90, ?)"), {regime});
    executeSql(tr, QStringLiteral("insert into COMPTE (ID, NUMERO, DESIGNATION, SERVICE, SOUS_SERVICE, FRAIS, "
                                  "ETABLISSEMENT, REGIME) values (90, '706', 'VENTES', 90, 90, 90, 90, 90)"));
    executeSql(tr, QStringLiteral("insert into RESPONSABLE (ID, RESPONSABLE, MAIL) values (90, 'LONGUET Anne', ?)"),
               {mail});
    executeSql(tr, QStringLiteral("insert into INDIVIDU (ID, NOM, STATUT, RESPONSABLE) values (90, 'LONGUET', 1, 90)"));
    tr.commit();
  }

  EXPECT_EQ(Schema::upgradeDatabase(*old, {{}, QDate(2025, 1, 15)}), Schema::latestVersion());
  {
    // The procedure is run after the upgrade, so the portal account is made by the upgraded
    // definition. Its transaction is committed before the reading one starts, which could not see
    // the row otherwise.
    Transaction tr(*old);
    executeSql(tr, QStringLiteral("execute procedure INSERT_RESPWEB"));
    tr.commit();
  }
  {
    Transaction tr(*old, Isolation::ReadOnly);
    // The five designations are expected in this order with " - " between them: 30 + 4 × 50
    // characters of text and 4 × 3 of separators, 242 in all. Both sides are turned into
    // std::string so that a failure prints them readably.
    EXPECT_EQ(selectValue(tr, QStringLiteral("select AFFECTATION from COMPTES_INFOS where ID = 90")).toString().toStdString(),
              QStringList({service, sousService, frais, etablissement, regime}).join(QStringLiteral(" - ")).toStdString());
    EXPECT_EQ(selectValue(tr, QStringLiteral("select MAIL from RESPONSABLEWEB where ID = 90")).toString().toStdString(),
              mail.toStdString());
    tr.commit();
  }
  old->detach();
}

// Adds nothing to DbTest but a suite name. The tests count on starting from a database at the
// latest version, which the first of them checks.
class SchemaUpgradeDbTest : public DbTest {};

TEST_F(SchemaUpgradeDbTest, ASecondUpgradeChangesNothing) {
  const int latest = Schema::latestVersion();
  EXPECT_EQ(Schema::databaseVersion(*db), latest);
  const QStringList before = catalogue(*db);
  const QStringList rowsBefore = startRows(*db);
  // DATEMAJ is written after an applied script. An unchanged stamp therefore shows that the second
  // upgrade applied none, which the version number alone would not tell.
  const QVariant stamp = scalar(QStringLiteral("select DATEMAJ from INFOSBASE"));

  EXPECT_EQ(Schema::upgradeDatabase(*db), latest);
  EXPECT_EQ(catalogue(*db), before);
  EXPECT_EQ(startRows(*db), rowsBefore);
  EXPECT_EQ(scalar(QStringLiteral("select DATEMAJ from INFOSBASE")), stamp);
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from INFOSBASE")).toLongLong(), 1);
}

TEST_F(SchemaUpgradeDbTest, AFailingScriptLeavesTheVersionOfTheLastCompleteOne) {
  const int latest = Schema::latestVersion();
  QTemporaryDir scripts;
  // Builds "NN_rest.sql" with the number filled up with zeros to two digits, as scriptNumber asks
  // for at least two. A number of three digits is left as it is.
  auto name = [](int n, const char* rest) { return QStringLiteral("%1_%2.sql").arg(n, 2, 10, QLatin1Char('0')).arg(QLatin1String(rest)); };
  // The built-in scripts stay in the list although the database has them already: those numbered
  // at or below its version are passed over, and the extra ones come after them.
  QStringList all = Schema::builtinScripts();
  all << writeScript(scripts.path(), name(latest + 1, "bon"), QStringLiteral("create table ESSAI_UN (ID integer);\n"))
      << writeScript(scripts.path(), name(latest + 2, "mauvais"),
                     QStringLiteral("create table ESSAI_DEUX (ID integer);\ncreate table ESSAI_DEUX (ID integer);\n"))
      << writeScript(scripts.path(), name(latest + 3, "suivant"), QStringLiteral("create table ESSAI_TROIS (ID integer);\n"));

  // The second script fails on its second statement, after its first has been committed. The
  // version stays at latest + 1 all the same, because a number is recorded only when its script is
  // complete, and the third script is not reached.
  EXPECT_THROW(Schema::upgradeDatabase(*db, {all, {}}), DbError);
  EXPECT_EQ(infosVersion(*db), latest + 1);
  EXPECT_EQ(Schema::databaseVersion(*db), latest + 1);
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'ESSAI_UN'")).toLongLong(), 1);
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'ESSAI_TROIS'")).toLongLong(), 0);

  // Mended, the script goes through from where the database stopped.
  all[all.size() - 2] = writeScript(scripts.path(), name(latest + 2, "mauvais"), QStringLiteral("create table ESSAI_DEUX_BIS (ID integer);\n"));
  // The mended script makes a table of another name, since ESSAI_DEUX is still there from the
  // failed run. The first script is not applied again: its "create table" would fail on the
  // existing ESSAI_UN.
  EXPECT_EQ(Schema::upgradeDatabase(*db, {all, {}}), latest + 3);
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'ESSAI_TROIS'")).toLongLong(), 1);
}

// A program step runs after its script, under the schema's scope, before
// VERSION says its number: one that fails leaves the version before, and
// runs again, after its script, at the next upgrade; an upgrade with
// nothing due runs none.
TEST_F(SchemaUpgradeDbTest, AProgramStepRunsAfterItsScriptAndBeforeItsVersion) {
  const int latest = Schema::latestVersion();
  QTemporaryDir scripts;
  QStringList all = Schema::builtinScripts();
  // "recreate table" and not "create table": the script runs a second time after the failed step,
  // when its table is already there. A script followed by a step that can fail has to bear being
  // repeated.
  all << writeScript(scripts.path(), QStringLiteral("%1_etape.sql").arg(latest + 1),
                     QStringLiteral("recreate table ESSAI_ETAPE (ID integer);\n"));
  // The empty date is invalid and so stands for today; nothing in this test depends on the day.
  Schema::UpgradeOptions options{all, {}};
  QStringList vus;
  bool echouer = true;
  // The step notes what it sees at the moment it runs: the version recorded, whether the script's
  // table exists, and whether the schema's write scope is active. The variables are captured by
  // reference, so "echouer" can be changed between two upgrades without registering the step
  // again.
  options.steps[latest + 1] = [&](Attachment& att) {
    Transaction tr(att, Isolation::ReadOnly);
    const qint64 table =
        selectValue(tr, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'ESSAI_ETAPE'")).toLongLong();
    vus << QStringLiteral("%1 %2 %3")
               .arg(infosVersion(att))
               .arg(table)
               .arg(EcritureHorsEnregistrement::Active(MotifHorsEnregistrement::Schema));
    // Thrown after the note is taken, so the failed run counts among those recorded. The exception
    // is expected to reach the caller of upgradeDatabase unchanged in type.
    if (echouer) throw Error(QStringLiteral("étape"));
  };
  EXPECT_THROW(Schema::upgradeDatabase(*db, options), Error);
  EXPECT_EQ(infosVersion(*db), latest);
  echouer = false;
  EXPECT_EQ(Schema::upgradeDatabase(*db, options), latest + 1);
  EXPECT_EQ(infosVersion(*db), latest + 1);
  // A third call with the same options finds the database at latest + 1 already, so it must not
  // run the step.
  EXPECT_EQ(Schema::upgradeDatabase(*db, options), latest + 1);
  // Two identical notes for three upgrades: one from the failed run and one from the repeated run.
  // Each reads "latest 1 1", meaning that the version was still the one before, the table was
  // there and the scope was active.
  EXPECT_EQ(vus, QStringList(2, QStringLiteral("%1 1 1").arg(latest)));
}

TEST_F(SchemaUpgradeDbTest, AnotherAttachmentStopsTheUpgradeWithTheMessage) {
  const int latest = Schema::latestVersion();
  QTemporaryDir scripts;
  QStringList all = Schema::builtinScripts();
  all << writeScript(scripts.path(), QStringLiteral("%1_essai.sql").arg(latest + 1, 2, 10, QLatin1Char('0')),
                     QStringLiteral("create table ESSAI_UN (ID integer);\n"));
  // A second attachment to the same database plays the part of another workstation. It stays open
  // until the detach further down, so both upgrades in between run with it present.
  auto other = attachAgain();
  try {
    Schema::upgradeDatabase(*db, {all, {}});
    ADD_FAILURE() << "upgraded while another workstation was attached";
  } catch (const Error& e) {
    // The whole sentence is compared because it is shown to the user, and both numbers matter: the
    // version the database has and the one it would reach.
    EXPECT_EQ(e.message(), QStringLiteral("La base de données doit être mise à jour (version %1 vers %2) : fermez "
                                          "VarnokeCS sur les autres postes puis relancez-le.")
                               .arg(latest)
                               .arg(latest + 1));
  }
  // The refusal comes before any script runs, hence neither a new version nor the table of the
  // script that was due.
  EXPECT_EQ(infosVersion(*db), latest);
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'ESSAI_UN'")).toLongLong(), 0);
  // Nothing due: the other workstation is no obstacle.
  EXPECT_EQ(Schema::upgradeDatabase(*db), latest);
  other->detach();
  // The same list that was refused goes through once the other attachment is gone, which shows
  // that the attachment was the only obstacle.
  EXPECT_EQ(Schema::upgradeDatabase(*db, {all, {}}), latest + 1);
}

TEST_F(SchemaUpgradeDbTest, TheNextScriptsApplyInTheOrderOfTheirNumbersWhateverTheirListOrder) {
  const int latest = Schema::latestVersion();
  // Script numbers have three digits at most, so two more must still fit below 1000 for the names
  // made here to be accepted.
  ASSERT_LT(latest + 2, 1000);
  const int premier = latest + 1, second = latest + 2;
  QTemporaryDir scripts;
  // Listed the other way round, as a folder lists "100_…" before "99_…":
  // the second needs the table the first makes.
  QStringList all = Schema::builtinScripts();
  // The script with the higher number is put first in the list and inserts into a table that only
  // the lower one creates. Applied in the order of the list, it would fail at once.
  all << writeScript(scripts.path(), QStringLiteral("%1_suivant.sql").arg(second),
                     QStringLiteral("insert into ESSAI_ORDRE (ETAPE) values (%1);\n").arg(second))
      << writeScript(scripts.path(), QStringLiteral("%1_avant.sql").arg(premier),
                     QStringLiteral("create table ESSAI_ORDRE (ETAPE integer);\n"
                                    "insert into ESSAI_ORDRE (ETAPE) values (%1);\n")
                         .arg(premier));

  EXPECT_EQ(Schema::upgradeDatabase(*db, {all, {}}), second);
  EXPECT_EQ(infosVersion(*db), second);
  EXPECT_EQ(Schema::databaseVersion(*db), second);
  // One row per script, holding that script's number: the lowest and the highest value together
  // show that both ran.
  EXPECT_EQ(scalar(QStringLiteral("select cast(min(ETAPE) as varchar(5)) || ',' || cast(max(ETAPE) as varchar(5)) "
                                  "from ESSAI_ORDRE"))
                .toString(),
            QStringLiteral("%1,%2").arg(premier).arg(second));
  // Applied once: the next start finds nothing due.
  EXPECT_EQ(Schema::upgradeDatabase(*db, {all, {}}), second);
  // Still two rows after the repeated upgrade. A second application would have failed on "create
  // table" or added rows.
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from ESSAI_ORDRE")).toLongLong(), 2);
}

TEST_F(SchemaUpgradeDbTest, AScriptWithADigitAfterItsNumberIsRefusedBeforeAnythingIsApplied) {
  const int latest = Schema::latestVersion();
  QTemporaryDir scripts;
  // The misnamed script is given the higher number and the well named one the lower. If names were
  // checked only as each script's turn came, ESSAI_BON would exist by the time the error was
  // raised.
  const QString mal = writeScript(scripts.path(), QStringLiteral("%1_version2.sql").arg(latest + 2),
                                  QStringLiteral("create table ESSAI_MAL (ID integer);\n"));
  QStringList all = Schema::builtinScripts();
  all << writeScript(scripts.path(), QStringLiteral("%1_bon.sql").arg(latest + 1),
                     QStringLiteral("create table ESSAI_BON (ID integer);\n"))
      << mal;
  try {
    Schema::upgradeDatabase(*db, {all, {}});
    ADD_FAILURE() << "a misnamed script was accepted";
  } catch (const Error& e) {
    // The message quotes the script as it was given in the list, with its folder, and not only its
    // file name.
    EXPECT_EQ(e.message(), QStringLiteral("Script « %1 » mal nommé : deux ou trois chiffres puis « _ » attendus.").arg(mal));
  }
  EXPECT_EQ(infosVersion(*db), latest);
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name in ('ESSAI_BON', "
                                  "'ESSAI_MAL')"))
                .toLongLong(),
            0);
}

// A day and the school year and quarter expected for it. The year is named by the calendar year in
// which it begins, so January 2026 belongs to 2025.
struct CalendarCase {
  const char* name;
  QDate day;
  int annee;
  int trimestre;
};
void PrintTo(const CalendarCase& c, std::ostream* os) { *os << c.name; }

class SchoolCalendarTest : public ::testing::TestWithParam<CalendarCase> {};

TEST_P(SchoolCalendarTest, GivesTheSchoolYearAndQuarterOfADay) {
  const auto& c = GetParam();
  const Schema::SchoolCalendar cal = Schema::schoolCalendarOf(c.day);
  EXPECT_EQ(cal.annee, c.annee);
  EXPECT_EQ(cal.trimestre, c.trimestre);
  // The periods follow from the year alone, whatever the day asked about: the first quarter lies
  // in the starting calendar year, the two others in the next. The third ends on 5 July, yet a
  // later summer day still belongs to it, as the case of 31 August shows.
  EXPECT_EQ(cal.debut[0], QDate(c.annee, 9, 1));
  EXPECT_EQ(cal.fin[0], QDate(c.annee, 12, 31));
  EXPECT_EQ(cal.debut[1], QDate(c.annee + 1, 1, 1));
  EXPECT_EQ(cal.fin[1], QDate(c.annee + 1, 3, 31));
  EXPECT_EQ(cal.debut[2], QDate(c.annee + 1, 4, 1));
  EXPECT_EQ(cal.fin[2], QDate(c.annee + 1, 7, 5));
}

// The days are chosen at the edges. 31 August 2025 is still the third quarter of 2024 and the next
// day opens 2025; 31 December and 31 March are the last days of the first and second quarters.
INSTANTIATE_TEST_SUITE_P(
    Days, SchoolCalendarTest,
    ::testing::Values(CalendarCase{"LastDayOfSummer", QDate(2025, 8, 31), 2024, 3},
                      CalendarCase{"FirstDayOfTheYear", QDate(2025, 9, 1), 2025, 1},
                      CalendarCase{"January", QDate(2026, 1, 15), 2025, 2},
                      CalendarCase{"April", QDate(2026, 4, 15), 2025, 3},
                      CalendarCase{"LastDayOfDecember", QDate(2025, 12, 31), 2025, 1},
                      CalendarCase{"LastDayOfMarch", QDate(2026, 3, 31), 2025, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Weekends are left out and public holidays are not. For 2024 the first quarter has 21 + 23 + 21 +
// 22 = 87 days from September to December, the second 23 + 20 + 21 = 64, and the third 22 + 22 +
// 21 + 4 = 69, the last four being 1 to 4 July.
TEST(SchoolCalendarDaysTest, CountsMondayToFridayDaysOfEachQuarter) {
  EXPECT_EQ(Schema::schoolCalendarOf(QDate(2024, 10, 1)).jours, (std::array<int, 3>{87, 64, 69}));
  EXPECT_EQ(Schema::schoolCalendarOf(QDate(2025, 10, 1)).jours, (std::array<int, 3>{88, 64, 68}));
}

TEST_F(SchemaUpgradeDbTest, AYearStillZeroGetsTheCalendarOfTheDayAndASetYearStays) {
  // Puts the settings row in the state of a database whose year was never set. Zeros and nulls are
  // mixed on purpose, so that both are seen to be filled.
  exec(QStringLiteral("update PARAMETRES_GENERAUX set ANNEECOURANTE = 0, TRIMESTRECOURANT = 1, DEBUTT1 = null, "
                      "FINT1 = null, DEBUTT2 = null, FINT2 = null, DEBUTT3 = null, FINT3 = null, NJOURST1 = 0, "
                      "NJOURST2 = null, NJOURST3 = null, CAFET_LIEE = null"));
  Schema::fillDefaultRows(*db, QDate(2026, 1, 15));
  Transaction tr(*db);
  Statement s(tr, QStringLiteral("select ANNEECOURANTE, TRIMESTRECOURANT, DEBUTT1, FINT1, DEBUTT2, FINT2, DEBUTT3, "
                                 "FINT3, NJOURST1, NJOURST2, NJOURST3, CAFET_LIEE from PARAMETRES_GENERAUX"));
  s.open();
  ASSERT_TRUE(s.next());
  // 15 January 2026 falls in the second quarter of the school year 2025. The quarter was 1 before
  // the call, so finding 2 shows that it is replaced along with the year and not kept as a value
  // already set.
  EXPECT_EQ(s.value(0).toInt(), 2025);
  EXPECT_EQ(s.value(1).toInt(), 2);
  EXPECT_EQ(s.value(2).value<DateTime>().toQDate(), QDate(2025, 9, 1));
  EXPECT_EQ(s.value(3).value<DateTime>().toQDate(), QDate(2025, 12, 31));
  EXPECT_EQ(s.value(4).value<DateTime>().toQDate(), QDate(2026, 1, 1));
  EXPECT_EQ(s.value(5).value<DateTime>().toQDate(), QDate(2026, 3, 31));
  EXPECT_EQ(s.value(6).value<DateTime>().toQDate(), QDate(2026, 4, 1));
  EXPECT_EQ(s.value(7).value<DateTime>().toQDate(), QDate(2026, 7, 5));
  EXPECT_EQ(s.value(8).toInt(), 88);
  EXPECT_EQ(s.value(9).toInt(), 64);
  EXPECT_EQ(s.value(10).toInt(), 68);
  EXPECT_EQ(s.value(11).toInt(), 0);
  // The cursor is closed and the transaction committed before the row is updated again, so this
  // reading does not stay open across the change.
  s.close();
  tr.commit();

  // A school that set its year keeps it, and its own periods, whatever the day.
  exec(QStringLiteral("update PARAMETRES_GENERAUX set ANNEECOURANTE = 2030, TRIMESTRECOURANT = 3, "
                      "DEBUTT1 = '2030-09-02', NJOURST1 = 80"));
  // The same day as before, with the year now at 2030. The quarter, the start date and the 80 days
  // must all stay, so it is the year that decides whether the calendar is filled in.
  Schema::fillDefaultRows(*db, QDate(2026, 1, 15));
  EXPECT_EQ(scalar(QStringLiteral("select ANNEECOURANTE from PARAMETRES_GENERAUX")).toInt(), 2030);
  EXPECT_EQ(scalar(QStringLiteral("select TRIMESTRECOURANT from PARAMETRES_GENERAUX")).toInt(), 3);
  EXPECT_EQ(scalar(QStringLiteral("select DEBUTT1 from PARAMETRES_GENERAUX")).value<DateTime>().toQDate(), QDate(2030, 9, 2));
  EXPECT_EQ(scalar(QStringLiteral("select NJOURST1 from PARAMETRES_GENERAUX")).toInt(), 80);
}

namespace {
QStringList photoRows(Attachment& att) {
  QStringList out;
  Transaction tr(att, Isolation::ReadOnly);
  // DATE_HEURE is reduced to whether it is set, as the upgrade puts the current time there and an
  // exact value could not be compared.
  Statement s(tr, QStringLiteral("select INDIVIDU, PHOTO, DATE_HEURE is not null from PHOTO order by INDIVIDU"));
  s.open();
  while (s.next())
    out << QStringLiteral("%1|%2|%3").arg(s.value(0).toInt()).arg(QString::fromLatin1(s.value(1).toByteArray())).arg(s.value(2).toString());
  Statement p(tr, QStringLiteral("select MAX_WIDTH_PIXEL, STRECHPHOTO from PARAMS"));
  p.open();
  while (p.next()) out << QStringLiteral("params %1|%2").arg(p.value(0).toInt()).arg(p.value(1).toInt());
  tr.commit();
  return out;
}
}  // namespace

TEST(PhotosSchemaTest, ANewLocalDatabaseGetsItsPhotoDatabaseBeside) {
  QTemporaryDir tmp;
  auto att = Schema::createDatabase(TestDb::optionsFor(tmp.path() + QStringLiteral("/data.gdb")));
  att->detach();
  const QString photos = Schema::photosPathBeside(tmp.path() + QStringLiteral("/data.gdb"));
  EXPECT_EQ(photos, tmp.path() + QStringLiteral("/photos.gdb"));
  ASSERT_TRUE(QFileInfo::exists(photos));
  auto p = Attachment::attach(TestDb::optionsFor(photos));
  // A new photo database has no photo and a single settings row, 200 pixels and no stretching. The
  // list therefore also shows that creation does not leave two settings rows.
  EXPECT_EQ(photoRows(*p), QStringList{QStringLiteral("params 200|0")});
  // Already at the layout: nothing to do.
  Schema::upgradePhotosDatabase(*p);
  EXPECT_EQ(photoRows(*p), QStringList{QStringLiteral("params 200|0")});
  p->detach();
}

TEST(PhotosSchemaTest, AnOldLayoutIsUpgradedKeepingItsPhotosAndTwiceIsHarmless) {
  QTemporaryDir tmp;
  auto p = Attachment::create(TestDb::optionsFor(tmp.path() + QStringLiteral("/photos.gdb")));
  // The old layout is built by hand: no DATE_HEURE, no STRECHPHOTO and an empty PARAMS. One row
  // has a picture and the other a null one, as both must get a date.
  Schema::applyScript(*p,
                      QStringLiteral("create table PHOTO (INDIVIDU integer not null primary key, PHOTO blob sub_type binary);\n"
                                     "create table PARAMS (MAX_WIDTH_PIXEL integer);\n"
                                     "insert into PHOTO (INDIVIDU, PHOTO) values (7, 'BM-sept');\n"
                                     "insert into PHOTO (INDIVIDU, PHOTO) values (9, null);\n"),
                      QStringLiteral("ancienne.sql"));
  Schema::upgradePhotosDatabase(*p);
  const QStringList once = photoRows(*p);
  // The empty field between the bars of "9||true" is the null picture, left null. The last line is
  // the settings row the upgrade has added to the empty table.
  EXPECT_EQ(once, (QStringList{QStringLiteral("7|BM-sept|true"), QStringLiteral("9||true"),
                               QStringLiteral("params 200|0")}));
  Schema::upgradePhotosDatabase(*p);
  EXPECT_EQ(photoRows(*p), once);

  // A settings row of its own is kept as it is.
  Transaction tr(*p);
  // Both values differ from the defaults of 200 and 0, so an upgrade writing its defaults again
  // would be noticed. photoRows puts the settings after the photos, hence the last line is the one
  // compared.
  executeSql(tr, QStringLiteral("update PARAMS set MAX_WIDTH_PIXEL = 640, STRECHPHOTO = 1"));
  tr.commit();
  Schema::upgradePhotosDatabase(*p);
  EXPECT_EQ(photoRows(*p).last(), QStringLiteral("params 640|1"));
  p->detach();
}

TEST(ReportsSchemaTest, ANewLocalDatabaseGetsItsReportsDatabaseWithOneKeyPerDesignation) {
  QTemporaryDir tmp;
  Schema::createDatabase(TestDb::optionsFor(tmp.path() + QStringLiteral("/data.gdb")))->detach();
  const QString etats = Schema::reportsPathBeside(tmp.path() + QStringLiteral("/data.gdb"));
  EXPECT_EQ(etats, tmp.path() + QStringLiteral("/Etats.gdb"));
  ASSERT_TRUE(QFileInfo::exists(etats));
  auto e = Attachment::attach(TestDb::optionsFor(etats));
  {
    Transaction tr(*e);
    EXPECT_EQ(selectValue(tr, QStringLiteral("select gen_id(ARCHIVE_ETATS, 1) from rdb$database")).toLongLong(), 1);
    // The first row of the pair that must clash further down. It is committed with its block, so
    // the second insertion meets a stored row.
    executeSql(tr, QStringLiteral("insert into ETATS (DESIGNATION, IS_ARCHIVE, LASTNUM) values ('Passages', 1, 3)"));
    // The size is given because the bytes contain a zero: six letters, the zero and one more byte
    // make 8. Built from the text alone, the array would stop after the letters.
    executeSql(tr, QStringLiteral("insert into ARCHIVE_ETATS (ID, DESIGNATION, JOUR, NUM, ETAT) values "
                                  "(1, 'Passages', current_timestamp, 3, ?)"),
               {QByteArray("VRKRPT\0\2", 8)});
    tr.commit();
  }
  // The key is the designation whatever its case.
  Transaction tr(*e);
  try {
    executeSql(tr, QStringLiteral("insert into ETATS (DESIGNATION, IS_ARCHIVE, LASTNUM) values ('PASSAGES', 0, 0)"));
    ADD_FAILURE() << "a second row for the same designation";
  } catch (const DbError& err) {
    EXPECT_TRUE(err.is(DbError::Kind::UniqueViolation)) << err.what();
  }
  // The refused insertion leaves its transaction open; it is ended here, before the attachment is
  // detached.
  tr.rollback();
  e->detach();

  // A database made for the tests' template gets none.
  QTemporaryDir autre;
  Schema::UpgradeOptions sans;
  sans.photosBeside = false;
  sans.reportsBeside = false;
  sans.lettersBeside = false;
  Schema::createDatabase(TestDb::optionsFor(autre.path() + QStringLiteral("/data.gdb")), sans)->detach();
  EXPECT_FALSE(QFileInfo::exists(autre.path() + QStringLiteral("/Etats.gdb")));
  EXPECT_FALSE(QFileInfo::exists(autre.path() + QStringLiteral("/courriers.gdb")));
}

TEST(LettersSchemaTest, ANewLocalDatabaseGetsItsLettersDatabaseAndAnOldMailColumnIsWidened) {
  QTemporaryDir tmp;
  Schema::createDatabase(TestDb::optionsFor(tmp.path() + QStringLiteral("/data.gdb")))->detach();
  const QString courriers = Schema::lettersPathBeside(tmp.path() + QStringLiteral("/data.gdb"));
  EXPECT_EQ(courriers, tmp.path() + QStringLiteral("/courriers.gdb"));
  ASSERT_TRUE(QFileInfo::exists(courriers));
  auto c = Attachment::attach(TestDb::optionsFor(courriers));
  {
    Transaction tr(*c);
    // The first number drawn is 1, so the generator exists and starts from zero in a new file.
    EXPECT_EQ(selectValue(tr, QStringLiteral("select gen_id(ARCHIVE_COURRIER, 1) from rdb$database")).toLongLong(), 1);
    // "Erreur envoi à " and a long address fit.
    executeSql(tr, QStringLiteral("insert into ARCHIVE_COURRIER (ID, INDIVIDU, NOM, MAIL, WORDFILE, ISWORDFILE) "
                                  "values (1, 7, 'A', ?, ?, 2)"),
               {QStringLiteral("Erreur envoi à ") + QString(150, QLatin1Char('x')), QByteArray("%PDF-1.4", 8)});
    tr.commit();
  }
  // The column already holds 200 characters in a new file, so there is nothing to widen and the
  // answer is still true: it tells the state reached, not whether something was changed.
  EXPECT_TRUE(Schema::upgradeLettersDatabase(*c));
  c->detach();

  // A file of the older layout: MAIL of 50 characters is widened, data kept;
  // one without MAIL is left as it is.
  const QString ancien = tmp.path() + QStringLiteral("/ancien.gdb");
  auto a = Attachment::create(TestDb::optionsFor(ancien));
  {
    // The table is created and committed in a transaction of its own, since Firebird lets rows be
    // inserted into a new table only once its creation is committed.
    Transaction tr(*a);
    executeSql(tr, QStringLiteral("create table ARCHIVE_COURRIER (ID integer not null primary key, INDIVIDU integer, "
                                  "PRENOM varchar(50), MAIL varchar(50))"));
    tr.commit();
  }
  {
    Transaction tr(*a);
    executeSql(tr, QStringLiteral("insert into ARCHIVE_COURRIER (ID, INDIVIDU, MAIL) values (1, 2, 'a@b.fr')"));
    tr.commit();
  }
  // The first call widens the columns and the second finds them wide enough; both answer true.
  EXPECT_TRUE(Schema::upgradeLettersDatabase(*a));
  EXPECT_TRUE(Schema::upgradeLettersDatabase(*a));
  {
    Transaction tr(*a);
    EXPECT_EQ(selectValue(tr, QStringLiteral("select MAIL from ARCHIVE_COURRIER")).toString(), QStringLiteral("a@b.fr"));
    // The first name widened too: the 100 characters of INDIVIDU.PRENOM fit.
    executeSql(tr, QStringLiteral("update ARCHIVE_COURRIER set PRENOM = ?"), {QString(100, QChar(0xE9))});
    // Dropping MAIL turns the same file into one without that column. The upgrade must then answer
    // false and raise nothing.
    executeSql(tr, QStringLiteral("alter table ARCHIVE_COURRIER drop MAIL"));
    tr.commit();
  }
  EXPECT_FALSE(Schema::upgradeLettersDatabase(*a));
  // Deletes the database through the attachment that is still open on it, which also ends that
  // attachment.
  a->dropDatabase();
}
