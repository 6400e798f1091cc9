// What the scripts must give every database: the backup twins, the keys that
// refuse duplicates, the tables that must have none, the trigger guard and
// the rows the program needs at its first start.
#include "platform/base/money.h"
#include "platform/db/db_error.h"
#include "platform/db/schema_runner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/db_fixture.h"
#include <QtCore/QFile>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// Column name → "type/subtype/length/precision/scale" of a table.
QMap<QString, QString> columnTypes(Attachment& att, const QString& table) {
  QMap<QString, QString> out;
  Transaction tr(att, Isolation::ReadOnly);
  // Firebird pads the names in its system tables with blanks, hence the trim: without it no key
  // would equal a plain column name. Character length is null for columns that are not text, and
  // the byte length then takes its place. The other nullable attributes become 0, so that two
  // columns defined alike give the same string.
  Statement s(tr, QStringLiteral("select trim(rf.rdb$field_name), f.rdb$field_type, coalesce(f.rdb$field_sub_type, 0), "
                                 "coalesce(f.rdb$character_length, f.rdb$field_length), "
                                 "coalesce(f.rdb$field_precision, 0), coalesce(f.rdb$field_scale, 0) "
                                 "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                                 "where rf.rdb$relation_name = ?"));
  // The comparison is exact, so the name has to be in upper case, the way Firebird stores unquoted
  // identifiers. An unknown table gives an empty map and no error.
  s.setParam(0, table);
  s.open();
  // In a dialect 3 database a VARCHAR(50) reads "37/0/50/0/0" and a NUMERIC(15,2) "16/1/8/15/-2",
  // the scale being negative for decimals. Nullability and defaults are not part of the string, so
  // two columns that differ only there count as equal.
  while (s.next())
    out.insert(s.value(0).toString(), QStringLiteral("%1/%2/%3/%4/%5")
                                          .arg(s.value(1).toInt())
                                          .arg(s.value(2).toInt())
                                          .arg(s.value(3).toInt())
                                          .arg(s.value(4).toInt())
                                          .arg(s.value(5).toInt()));
  tr.commit();
  return out;
}

struct TwinCase {
  const char* twin;
  const char* source;
  QStringList extras;  // the twin's own columns
};
void PrintTo(const TwinCase& c, std::ostream* os) { *os << c.twin; }

}  // namespace

class SchemaTwinTest : public DbTest, public ::testing::WithParamInterface<TwinCase> {};

// Checks the pair both ways: each source column must be in the twin with an equal type string, and
// whatever the twin has beyond them must be exactly the extras of the case. A column added to the
// source alone therefore fails here, and so does an unlisted one added to the twin.
TEST_P(SchemaTwinTest, HasEverySourceColumnWithItsType) {
  const TwinCase& c = GetParam();
  const auto source = columnTypes(*db, QString::fromLatin1(c.source));
  const auto twin = columnTypes(*db, QString::fromLatin1(c.twin));
  // Stops a wrong source name here; otherwise the loop would compare nothing and every twin column
  // would be reported as an extra.
  ASSERT_FALSE(source.isEmpty());
  for (auto it = source.cbegin(); it != source.cend(); ++it) {
    ASSERT_TRUE(twin.contains(it.key())) << c.twin << " lacks " << it.key().toStdString();
    EXPECT_EQ(twin.value(it.key()), it.value()) << c.twin << "." << it.key().toStdString();
  }
  QStringList own;
  for (auto it = twin.cbegin(); it != twin.cend(); ++it)
    if (!source.contains(it.key())) own << it.key();
  own.sort();
  QStringList extras = c.extras;
  // Lists compare by position, so both are sorted and the order used in the case table does not
  // matter.
  extras.sort();
  EXPECT_EQ(own, extras);
}

// An empty third member means that the twin may have no column of its own. PASSAGE is the source
// of two twins, SUP_PASSAGE and PASSAGE_DELETED. SUP_RECONSTATATION is left out because it keeps
// only part of its source's columns and would fail the rule; it has its own test below. The twin's
// name becomes the test's name, which works because GoogleTest takes only letters, digits and
// underscores there and no twin is listed twice.
INSTANTIATE_TEST_SUITE_P(
    Twins, SchemaTwinTest,
    ::testing::Values(
        TwinCase{"SUP_INDIVIDU", "INDIVIDU", {"ANNEE", "TRIMESTRE", "DATE_DELETED"}},
        TwinCase{"SUP_RESPONSABLE", "RESPONSABLE", {}}, TwinCase{"SUP_FINANCES", "FINANCES", {"NEW_ID"}},
        TwinCase{"SUP_VENTILATION", "VENTILATION", {}},
        TwinCase{"SUP_PORTE_MONNAIE", "PORTE_MONNAIE", {"BOURSES_CALCUL", "AIDES_CALCUL", "MONTANT_CLOTURE_PM"}},
        TwinCase{"SUP_PM_FRAIS_DETAIL", "PM_FRAIS_DETAIL", {}}, TwinCase{"SUP_FRAIS_LIEN", "FRAIS_LIEN", {}},
        TwinCase{"SUP_ACCES", "ACCES", {}}, TwinCase{"SUP_AIDE_INDIV", "AIDE_INDIV", {}},
        TwinCase{"SUP_AIDE_INDIV_PRODUIT", "AIDE_INDIV_PRODUIT", {}}, TwinCase{"SUP_BOURSES", "BOURSES", {}},
        TwinCase{"SUP_BOURSE_INDIV", "BOURSE_INDIV", {}}, TwinCase{"SUP_CFDETAIL", "CFDETAIL", {}},
        TwinCase{"SUP_PASSAGE", "PASSAGE", {}}, TwinCase{"SUP_PASSAGE_PHOTOCOPIE", "PASSAGE_PHOTOCOPIE", {}},
        TwinCase{"SUP_PHOTOCOPIEUR_INDIV", "PHOTOCOPIEUR_INDIV", {}},
        TwinCase{"SUP_SUSPENSION", "SUSPENSION", {}}, TwinCase{"SUP_SUSPENSION_INACTIF", "SUSPENSION_INACTIF", {}},
        TwinCase{"SUP_CALENDRIER_ACCES", "CALENDRIER_ACCES", {}}, TwinCase{"SUP_RETARD", "RETARD", {}},
        TwinCase{"SUP_TICKET_RETARD", "TICKET_RETARD", {}}, TwinCase{"SUP_OGIL_INDIVIDU", "OGIL_INDIVIDU", {}},
        TwinCase{"PASSAGE_DELETED", "PASSAGE", {"JOUR_HEURE_DELETE"}}),
    [](const auto& info) { return std::string(info.param.twin); });

class SchemaContentTest : public DbTest {};

TEST_F(SchemaContentTest, TheReconstatationBackupKeepsItsTenColumns) {
  const auto source = columnTypes(*db, QStringLiteral("RECONSTATATION"));
  const auto twin = columnTypes(*db, QStringLiteral("SUP_RECONSTATATION"));
  const QStringList kept = {QStringLiteral("ID"),      QStringLiteral("INDIVIDU"), QStringLiteral("ANNEE"),
                            QStringLiteral("TRIMESTRE"), QStringLiteral("REGIME1"), QStringLiteral("JOUR1"),
                            QStringLiteral("REGIME2"), QStringLiteral("JOUR2"),    QStringLiteral("REGIME3"),
                            QStringLiteral("JOUR3")};
  // The loop looks only at the ten names, so the size is what catches an eleventh column in the
  // backup.
  EXPECT_EQ(twin.size(), kept.size());
  for (const QString& c : kept) EXPECT_EQ(twin.value(c), source.value(c)) << c.toStdString();
}

TEST_F(SchemaContentTest, EveryTwentyThreeBackupTableIsThere) {
  // The 23 are the 22 SUP_ tables of the twin cases plus SUP_RECONSTATATION; PASSAGE_DELETED does
  // not match the prefix. A new backup table needs a twin case as well as a higher number here.
  // STARTING WITH takes the underscore literally, where LIKE would read it as a wildcard.
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name starting with 'SUP_' "
                                  "and coalesce(rdb$system_flag, 0) = 0"))
                .toLongLong(),
            23);
}

// Only foreign and primary keys are ruled out. The type filter is needed because Firebird also
// lists NOT NULL and UNIQUE constraints in the same table, and uniqueness is still wanted on some
// backups: further down, a second SUP_INDIVIDU row with the same ID has to be refused.
TEST_F(SchemaContentTest, BackupTablesAndDeletedPassagesHaveNoKeyNorReference) {
  // A backup of an individual writes whatever is left of him, in any order.
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from rdb$relation_constraints where "
                                  "(rdb$relation_name starting with 'SUP_' or rdb$relation_name = 'PASSAGE_DELETED') "
                                  "and rdb$constraint_type in ('FOREIGN KEY', 'PRIMARY KEY')"))
                .toLongLong(),
            0);
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from rdb$triggers where coalesce(rdb$system_flag, 0) = 0 and "
                                  "(rdb$relation_name starting with 'SUP_' or rdb$relation_name = 'PASSAGE_DELETED')"))
                .toLongLong(),
            0);
}

TEST_F(SchemaContentTest, BankCodesHaveNoUniqueKeySoNoStartUpDropsOne) {
  // Looks for declared constraints only. A unique index made with CREATE UNIQUE INDEX is not
  // listed in this table, so the two equal inserts below are the check that would catch one.
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from rdb$relation_constraints where rdb$relation_name = "
                                  "'BIC_CODE_BANQUE' and rdb$constraint_type in ('UNIQUE', 'PRIMARY KEY')"))
                .toLongLong(),
            0);
  exec(QStringLiteral("insert into BIC_CODE_BANQUE (CODE_BANQUE, CODE_GUICHET, BIC) values (20041, 0, 'PSSTFRPPPAR')"));
  exec(QStringLiteral("insert into BIC_CODE_BANQUE (CODE_BANQUE, CODE_GUICHET, BIC) values (20041, 0, 'PSSTFRPPPAR')"));
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from BIC_CODE_BANQUE")).toLongLong(), 2);
}

TEST_F(SchemaContentTest, LongTextsOfTheMendedWidthsAreKept) {
  const QString prenom = QStringLiteral("Marie-Élisabeth Anne-Sophie Éléonore Philippine de la Tour du Pin");
  const QString iban = QStringLiteral("MT84MALT011000012345MTLCAST001S");
  // The first name has 65 characters, or 68 bytes in UTF-8 with its three accents. Firebird raises
  // an error for a text longer than its column and does not cut it, so a width that is too small
  // already fails at the insert. The reads at the end check that the accents come back unchanged.
  exec(QStringLiteral("insert into INDIVIDU (ID, NOM, PRENOM) values (1, 'DURAND', ?)"), {prenom});
  exec(QStringLiteral("insert into FINANCES (ID, INDIVIDU, MONTANT, TYPE_ENREG, REFERENCE) values (1, 1, 10, 9, ?)"),
       {iban});
  exec(QStringLiteral("insert into H_FINANCE (ID, ID_MODIF, TYPE_FINANCE) values (1, 1, 'Virement produit non affecté')"));
  exec(QStringLiteral("insert into H_INDIVIDU (ID, INDIVIDU, PRENOM) values (99, 99, ?)"), {prenom});
  EXPECT_EQ(scalar(QStringLiteral("select REFERENCE from FINANCES where ID = 1")).toString(), iban);
  EXPECT_EQ(scalar(QStringLiteral("select TYPE_FINANCE from H_FINANCE where ID = 1")).toString(),
            QStringLiteral("Virement produit non affecté"));
  EXPECT_EQ(scalar(QStringLiteral("select PRENOM from H_INDIVIDU where ID = 99")).toString(), prenom);
}

struct DuplicateCase {
  const char* name;
  QStringList setup;
  QString duplicate;
};
void PrintTo(const DuplicateCase& c, std::ostream* os) { *os << c.name; }

class SchemaUniqueTest : public DbTest, public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(SchemaUniqueTest, RefusesTheDuplicate) {
  const DuplicateCase& c = GetParam();
  // Kept outside the try block, so that an error while preparing the rows fails the test and is
  // not taken for the refusal it waits for.
  for (const QString& sql : c.setup) exec(sql);
  try {
    exec(c.duplicate);
    ADD_FAILURE() << "the duplicate went in";
  } catch (const DbError& e) {
    // The kind matters: a foreign key, a missing value or a mistake in the SQL could raise a
    // DbError too, and would prove nothing about the key.
    EXPECT_TRUE(e.is(DbError::Kind::UniqueViolation)) << e.what();
  }
}

// The portal logins use INDIVIDU 1 and 2, the wallets PORTE_MONNAIE 1 and 2, and the deleted
// movements ID 7 and 8, so the refusal comes from the key under test and not from the ID. The
// yearly wallet case shows that for service 5 a null quarter and quarter 0 are the same wallet.
// The last case shows that without a service the SOUS_SERVICE is ignored, since null and 3
// collide.
INSTANTIATE_TEST_SUITE_P(
    Keys, SchemaUniqueTest,
    ::testing::Values(
        DuplicateCase{"PortalLogin",
                      {QStringLiteral("insert into INDIVIDU (ID, NOM, \"SESSION\") values (1, 'A', 'lea.martin')")},
                      QStringLiteral("insert into INDIVIDU (ID, NOM, \"SESSION\") values (2, 'B', 'lea.martin')")},
        // The portal takes a login in another case, or with spaces around it, for the same.
        DuplicateCase{"PortalLoginInAnotherCase",
                      {QStringLiteral("insert into INDIVIDU (ID, NOM, \"SESSION\") values (1, 'A', 'lea.martin')")},
                      QStringLiteral("insert into INDIVIDU (ID, NOM, \"SESSION\") values (2, 'B', 'Lea.MARTIN')")},
        DuplicateCase{"PortalLoginWithSpacesAround",
                      {QStringLiteral("insert into INDIVIDU (ID, NOM, \"SESSION\") values (1, 'A', ' LEA.MARTIN')")},
                      QStringLiteral("insert into INDIVIDU (ID, NOM, \"SESSION\") values (2, 'B', 'lea.martin')")},
        DuplicateCase{"KeyRingBadge", {QStringLiteral("insert into INDIVIDU (ID, NOM, BADGE2) values (1, 'A', 9002)")},
                      QStringLiteral("insert into INDIVIDU (ID, NOM, BADGE2) values (2, 'B', 9002)")},
        DuplicateCase{"UserLogin", {QStringLiteral("insert into USERS (LOGIN, PASS) values ('admin', 'x')")},
                      QStringLiteral("insert into USERS (LOGIN, PASS) values ('admin', 'y')")},
        DuplicateCase{"FinanceVersion", {QStringLiteral("insert into H_FINANCE (ID, ID_MODIF) values (7, 1)")},
                      QStringLiteral("insert into H_FINANCE (ID, ID_MODIF) values (7, 1)")},
        DuplicateCase{"DeletedIndividual", {QStringLiteral("insert into SUP_INDIVIDU (ID, NOM) values (7, 'A')")},
                      QStringLiteral("insert into SUP_INDIVIDU (ID, NOM) values (7, 'A')")},
        DuplicateCase{"DeletedMovement", {QStringLiteral("insert into SUP_FINANCES (ID, NEW_ID) values (7, 1)")},
                      QStringLiteral("insert into SUP_FINANCES (ID, NEW_ID) values (8, 1)")},
        // Two workstations creating the same missing wallet: the second fails.
        DuplicateCase{"QuarterWallet",
                      {QStringLiteral("insert into INDIVIDU (ID, NOM) values (1, 'A')"),
                       QStringLiteral("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, "
                                      "ANNEE) values (1, 1, 1, 2, 2, 2024)")},
                      QStringLiteral("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, "
                                     "ANNEE) values (2, 1, 1, 2, 2, 2024)")},
        // A yearly wallet is the same whatever quarter a writer puts in it.
        DuplicateCase{"YearlyWallet",
                      {QStringLiteral("insert into INDIVIDU (ID, NOM) values (1, 'A')"),
                       QStringLiteral("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, TRIMESTRE, ANNEE) "
                                      "values (1, 1, 5, null, 2024)")},
                      QStringLiteral("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, TRIMESTRE, ANNEE) "
                                     "values (2, 1, 5, 0, 2024)")},
        DuplicateCase{"WalletWithoutService",
                      {QStringLiteral("insert into INDIVIDU (ID, NOM) values (1, 'A')"),
                       QStringLiteral("insert into PORTE_MONNAIE (ID, INDIVIDU, TRIMESTRE, ANNEE) values (1, 1, 2, 2024)")},
                      QStringLiteral("insert into PORTE_MONNAIE (ID, INDIVIDU, SOUS_SERVICE, TRIMESTRE, ANNEE) "
                                     "values (2, 1, 3, 2, 2024)")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SchemaContentTest, WalletsDifferingInTheirIdentityAreAllowed) {
  exec(QStringLiteral("insert into INDIVIDU (ID, NOM) values (1, 'A')"));
  int id = 0;
  // The order is SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE. The first tuple is the base and each of
  // the others changes one value of it: SOUS_SERVICE 2, quarter 3, year 2025, service 4. All four
  // values therefore belong to the key.
  for (const char* values : {"1, 1, 2, 2024", "1, 2, 2, 2024", "1, 1, 3, 2024", "1, 1, 2, 2025", "4, 1, 2, 2024"})
    exec(QStringLiteral("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE) "
                        "values (%1, 1, %2)")
             .arg(++id)
             .arg(QLatin1String(values)));
  exec(QStringLiteral("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, ANNEE) values (%1, 1, 5, 2024)").arg(++id));
  exec(QStringLiteral("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, ANNEE) values (%1, 1, 7, 2024)").arg(++id));
  exec(QStringLiteral("insert into PORTE_MONNAIE (ID, INDIVIDU, TRIMESTRE, ANNEE) values (%1, 1, 2, 2024)").arg(++id));
  // id was raised before each insert, so it now holds the number of rows written: five from the
  // loop and three after it, 8.
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from PORTE_MONNAIE")).toLongLong(), id);
}

TEST_F(SchemaContentTest, ANewWalletStartsAtZeroPrepaidAndOpen) {
  exec(QStringLiteral("insert into INDIVIDU (ID, NOM) values (1, 'A')"));
  exec(QStringLiteral("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE) "
                      "values (1, 1, 1, 1, 2, 2024)"));
  Transaction tr(*db);
  Statement s(tr, QStringLiteral("select SOLDE_ANTERIEUR, PAYE, REMISE_ORDRE, AIDES, BOURSES, CONSOMME, "
                                 "CONSOMME_REMISEPRINCIPE, NON_AFFECTE, SOLDECLOTURER, PREPAIEMENT, ISCLOTURER "
                                 "from PORTE_MONNAIE"));
  s.open();
  ASSERT_TRUE(s.next());
  // Columns 0 to 8 are the amounts, from SOLDE_ANTERIEUR to SOLDECLOTURER. The null check is
  // needed because a QVariant without a usable value converts to a default Money, so a null column
  // could pass the comparison with zero.
  for (int i = 0; i < 9; ++i) {
    EXPECT_FALSE(s.isNull(i)) << s.columns()[i].alias.toStdString();
    EXPECT_EQ(s.value(i).value<Money>(), Money()) << s.columns()[i].alias.toStdString();
  }
  EXPECT_EQ(s.value(9).toInt(), 1);
  EXPECT_EQ(s.value(10).toInt(), 0);
}

TEST_F(SchemaContentTest, ANewPaymentModeNeverPrintsAndIsOfKindOther) {
  // Neither the receipt columns nor the kind are given, so the values 2, 2 and 3 come from the
  // database itself.
  exec(QStringLiteral("insert into MODE_REGLEMENT (ID, DESIGNATION) values (10, 'Chèque')"));
  EXPECT_EQ(scalar(QStringLiteral("select RECU from MODE_REGLEMENT where ID = 10")).toInt(), 2);
  EXPECT_EQ(scalar(QStringLiteral("select RECU_BADGE from MODE_REGLEMENT where ID = 10")).toInt(), 2);
  EXPECT_EQ(scalar(QStringLiteral("select TYPE_REGT from MODE_REGLEMENT where ID = 10")).toInt(), 3);
}

// The four checks the main window makes at start-up, on the rows a new
// database is given (the routine itself belongs to the central data module).
TEST_F(SchemaContentTest, ANewDatabasePassesTheStartUpChecks) {
  EXPECT_EQ(scalar(QStringLiteral("select IB5 from INFOSBASE")).toInt(), 1);
  // 1. A school year and a quarter.
  EXPECT_GT(scalar(QStringLiteral("select ANNEECOURANTE from PARAMETRES_GENERAUX")).toInt(), 0);
  // A null would become 0 in toInt, so asking for more than 0 refuses a missing quarter as well as
  // quarter 0.
  EXPECT_GT(scalar(QStringLiteral("select TRIMESTRECOURANT from PARAMETRES_GENERAUX")).toInt(), 0);
  // 2. Each quarter lasts at least a day.
  for (int t = 1; t <= 3; ++t)
    EXPECT_GE(scalar(QStringLiteral("select datediff(day from DEBUTT%1 to FINT%1) from PARAMETRES_GENERAUX").arg(t))
                  .toInt(),
              1)
        << t;
  // 3. Days in each quarter.
  for (int t = 1; t <= 3; ++t)
    EXPECT_GT(scalar(QStringLiteral("select NJOURST%1 from PARAMETRES_GENERAUX").arg(t)).toInt(), 0) << t;
  // 4. A meal with both hours set.
  EXPECT_GT(scalar(QStringLiteral("select count(*) from REPAS where cast(HEURE_DEBUT as time) <> '00:00' "
                                  "and cast(HEURE_FIN as time) <> '00:00'"))
                .toLongLong(),
            0);
  EXPECT_EQ(scalar(QStringLiteral("select CAFET_LIEE from PARAMETRES_GENERAUX")).toInt(), 0);
}

TEST_F(SchemaContentTest, ANewDatabaseHasItsReferenceAndSettingsRows) {
  auto count = [&](const char* table) {
    return scalar(QStringLiteral("select count(*) from ") + QLatin1String(table)).toLongLong();
  };
  EXPECT_EQ(count("REPAS"), 4);
  EXPECT_EQ(count("SERVICE"), 10);
  // LIST gives no order of its own, so the rows are sorted in an inner select first. Of the ten
  // services only 1 and 2 are active at the start.
  EXPECT_EQ(scalar(QStringLiteral("select list(ID, ',') from (select ID from SERVICE where ACTIF = 1 order by ID)")).toString(),
            QStringLiteral("1,2"));
  EXPECT_EQ(scalar(QStringLiteral("select DESIGNATION from SERVICE where ID = 7")).toString(), QStringLiteral("Photocopieur"));
  EXPECT_EQ(scalar(QStringLiteral("select list(DESIGNATION, ',') from (select DESIGNATION from SOUS_SERVICE order by ID)")).toString(),
            QStringLiteral("Forfait,Ticket"));
  EXPECT_EQ(count("STATUT"), 2);
  EXPECT_EQ(count("REGROUPEMENT"), 5);
  EXPECT_EQ(count("TYPE_ACCES"), 3);
  EXPECT_EQ(count("TRIMESTRE"), 5);
  EXPECT_EQ(count("TYPE_REGT"), 4);
  EXPECT_EQ(count("TYPE_FINANCE"), 10);
  EXPECT_EQ(scalar(QStringLiteral("select DESIGNATION from TYPE_FINANCE where ID = 9")).toString(),
            QStringLiteral("Virement produit non affecté"));
  EXPECT_EQ(count("TYPE_PASSAGE"), 7);
  // PARAM_BADGES names model 5 in its MODELE_BADGE, checked below, so that model has to exist.
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from MODELEBADGE where ID = 5")).toLongLong(), 1);
  EXPECT_EQ(scalar(QStringLiteral("select DESIGNATION from BASE_SAVED_TYPE where ID = 2")).toString(),
            QStringLiteral("Cloture mensuel"));
  EXPECT_EQ(scalar(QStringLiteral("select DESIGNATION from LECTEUR where ID = 0")).toString(), QStringLiteral("lecteur défaut"));
  EXPECT_EQ(scalar(QStringLiteral("select ID from PARAM_BOURSES")).toInt(), 1);
  // In SQL a null on either side would make the whole text null, so this also shows that both
  // numbers are set.
  EXPECT_EQ(scalar(QStringLiteral("select N_JOURS_APRES || '/' || N_JOURS_AVANT from PARAM_RESA")).toString(), QStringLiteral("21/0"));
  EXPECT_EQ(count("PARAM_VIE_SCOLAIRE"), 1);
  EXPECT_EQ(count("MODULE_OPTIONS"), 1);
  EXPECT_EQ(count("VRKWEB"), 1);
  EXPECT_EQ(scalar(QStringLiteral("select MODELE_BADGE from PARAM_BADGES")).toInt(), 5);
  EXPECT_EQ(count("PARAM_BADGES"), 1);
}

// Script 111: the portal logins are unique whatever their case and the
// spaces around them, by an index the upgrade adds where the logins the
// database holds allow it; one that holds two such logins is upgraded all
// the same, without the index (the program's checks stand alone there).
TEST_F(SchemaContentTest, TheLoginsIndexIsAddedWhereTheLoginsHeldAllowIt) {
  // Gives 1 or 0. The unique flag is part of the condition, so an index of that name that is not
  // unique counts as absent.
  auto index = [&] {
    return scalar(QStringLiteral("select count(*) from RDB$INDICES where RDB$INDEX_NAME = 'UNQ_INDIVIDU_SESSION_CASSE' "
                                 "and RDB$UNIQUE_FLAG = 1"))
        .toInt();
  };
  ASSERT_EQ(index(), 1);
  QFile script(QStringLiteral(":/schema/111_individu_login_casse.sql"));
  ASSERT_TRUE(script.open(QIODevice::ReadOnly));
  const QString texte = QString::fromUtf8(script.readAll());
  // The index has to go first, or the two logins below that differ only by case and a leading
  // space could not be inserted.
  exec(QStringLiteral("drop index UNQ_INDIVIDU_SESSION_CASSE"));
  exec(QStringLiteral("insert into INDIVIDU (ID, NOM, \"SESSION\") values (901, 'UN', 'Dupont')"));
  exec(QStringLiteral("insert into INDIVIDU (ID, NOM, \"SESSION\") values (902, 'DEUX', ' DUPONT')"));
  exec(QStringLiteral("insert into INDIVIDU (ID, NOM, \"SESSION\") values (903, 'TROIS', null)"));
  exec(QStringLiteral("insert into INDIVIDU (ID, NOM, \"SESSION\") values (904, 'QUATRE', null)"));
  // 'Dupont' and ' DUPONT' are one login once case and spaces are set aside. The script has to end
  // without an exception and without the index.
  Schema::applyScript(*db, texte, QStringLiteral("111"));
  EXPECT_EQ(index(), 0) << "two logins that are one: no index";
  exec(QStringLiteral("update INDIVIDU set \"SESSION\" = 'dupont2' where ID = 902"));
  Schema::applyScript(*db, texte, QStringLiteral("111"));
  EXPECT_EQ(index(), 1);
  // Run again, it changes nothing; individuals without a login are many.
  Schema::applyScript(*db, texte, QStringLiteral("111"));
  EXPECT_EQ(index(), 1);
  // In another case and with a trailing space this is still the login of 902, so the index refuses
  // it. Row 903 keeps its null.
  EXPECT_THROW(exec(QStringLiteral("update INDIVIDU set \"SESSION\" = 'DUPONT2 ' where ID = 903")), DbError);
  // A login nobody else has is accepted, which leaves 903 as the one row of the four without a
  // login.
  exec(QStringLiteral("update INDIVIDU set \"SESSION\" = 'dupont3' where ID = 904"));
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from INDIVIDU where ID between 901 and 904 and \"SESSION\" is null")).toInt(),
            1);
}
