/*
 * Checks the finance module object against the school database: which services are in use, how its
 * switches are read, how ids are drawn and how an individual's wallet is found or made. A test
 * that needs a particular state writes it before calling creer(), because the object loads its
 * services and switches when it is made and does not follow the tables afterwards. A later change
 * is seen only after a reload or through a new object. The wallet tests compare the ids returned
 * with the rows of PORTE_MONNAIE, so that a wallet made twice, or made when it should not be,
 * shows up as a wrong count.
 */
#include "finance/cdm_monnaie.h"
#include "finance/monnaie_test_support.h"
#include "aids/quotient_familial_params.h"
#include "foundation/common/ini_file.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/base/errors.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include <QtCore/QFile>
#include <gtest/gtest.h>

// ---------------------------------------------------------------- services in use

struct ServicesCase {
  const char* name;
  const char* vrkPrint;  // General/VRKPrintVersion (nullptr: not written)
  const char* sAs;       // General/sAs
  const char* actifs;    // SERVICE ids set active, the others inactive (nullptr: the school's)
  bool queryFails;
  // Compared with the Services field as it stands just after creation, with no reload in between.
  TNumerosServices expected;
};

class MonnaieServicesTest : public MonnaieTest, public ::testing::WithParamInterface<ServicesCase> {};

// The settings and the table must be changed before creer(), which loads the list. Moved after it,
// the changes would go unseen and every case would get the list of the untouched school.
TEST_P(MonnaieServicesTest, ServicesInUse) {
  const ServicesCase& c = GetParam();
  if (c.vrkPrint) general("VRKPrintVersion", c.vrkPrint);
  if (c.sAs) general("sAs", c.sAs);
  if (c.actifs) {
    // All the rows are switched off first, so that the ids of the case are the only active ones.
    // With "3, 9, 7" the list becomes {3, 7, 9}; with "0" no service matches and the list stays
    // empty.
    exec(QStringLiteral("update SERVICE set ACTIF = 0"));
    exec(QStringLiteral("update SERVICE set ACTIF = 1 where ID in (") + QString::fromLatin1(c.actifs) + QLatin1Char(')'));
  }
  // Dropping the column makes the query on ACTIF fail. Creation must survive that and take
  // services 1 to 9, unless the print setting has already decided the list.
  if (c.queryFails) exec(QStringLiteral("alter table SERVICE drop ACTIF"));
  EXPECT_EQ(creer().Services, c.expected);
}

// The settings come before the table, and print before access: "1" for VRKPrintVersion gives {7,
// 6} even when sAs is "1" too or the query fails, and sAs alone gives {3}. A setting at "0" counts
// as off, so SwitchesOff falls through to the table and finds the one active row, 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, MonnaieServicesTest,
    ::testing::Values(ServicesCase{"School", nullptr, nullptr, nullptr, false, {1, 2, 5}},
                      ServicesCase{"ActiveRows", nullptr, nullptr, "3, 9, 7", false, {3, 7, 9}},
                      ServicesCase{"NoneActive", nullptr, nullptr, "0", false, {}},
                      ServicesCase{"PrintWorkstation", "1", nullptr, nullptr, false, {7, 6}},
                      ServicesCase{"PrintWinsOverAccess", "1", "1", nullptr, false, {7, 6}},
                      ServicesCase{"AccessOnly", "0", "1", nullptr, false, {3}},
                      ServicesCase{"SwitchesOff", "0", "0", "4", false, {4}},
                      ServicesCase{"QueryError", nullptr, nullptr, nullptr, true, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                      ServicesCase{"QueryErrorOnPrintWorkstation", "1", nullptr, nullptr, true, {7, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

// The first active service among 1, 3, 5, 9, 7 (the deleted-passages report)
// and every service and prestation query build their lists this way.
struct SqlListCase {
  const char* name;
  // Written straight into Services, so the case does not depend on the SERVICE table.
  TNumerosServices inUse;
  const char* expected;
};

class MonnaieSqlListTest : public MonnaieTest, public ::testing::WithParamInterface<SqlListCase> {};

TEST_P(MonnaieSqlListTest, ListOfOneThreeFiveNineSeven) {
  TCDMMonnaie& m = creer();
  // Replaces the list loaded at creation; GetServicesUtilisesSQL works from this field and does
  // not go back to the table.
  m.Services = GetParam().inUse;
  EXPECT_EQ(m.GetServicesUtilisesSQL({1, 3, 5, 9, 7}), QString::fromLatin1(GetParam().expected));
  // The second argument is the index of the last entry to consider. 4 is the last of the five
  // entries, so the result must equal the one obtained without an index.
  EXPECT_EQ(m.GetServicesUtilisesSQL({1, 3, 5, 9, 7}, 4), QString::fromLatin1(GetParam().expected));
}

// The list follows the order asked for, not the order of Services: {9, 7, 5, 3, 1} in use still
// gives "(1,3,5,9,7)". When nothing is left the result is "(0)", because an empty pair of
// parentheses after "in" would not parse.
INSTANTIATE_TEST_SUITE_P(Cases, MonnaieSqlListTest,
                         ::testing::Values(SqlListCase{"School", {1, 2, 5}, "(1,5)"},
                                           SqlListCase{"AllInTheAskedOrder", {9, 7, 5, 3, 1}, "(1,3,5,9,7)"},
                                           SqlListCase{"NoneOfThem", {2, 4}, "(0)"},
                                           SqlListCase{"NothingInUse", {}, "(0)"},
                                           SqlListCase{"OnlyTheLast", {7}, "(7)"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MonnaieTest, HighIndexBoundsTheListAndMinusOneTakesEveryServiceInUse) {
  TCDMMonnaie& m = creer();  // 1, 2, 5
  // Index 1 keeps the entries 1 and 3, of which only 1 is in use.
  EXPECT_EQ(m.GetServicesUtilisesSQL({1, 3, 5, 9, 7}, 1), U("(1)"));
  // An index past the end stops at the last entry instead of reading beyond it.
  EXPECT_EQ(m.GetServicesUtilisesSQL({1, 3, 5, 9, 7}, 99), U("(1,5)"));
  // With -1 the list passed is ignored: neither 3 nor 9 is in use, yet all of 1, 2 and 5 come
  // back.
  EXPECT_EQ(m.GetServicesUtilisesSQL({3, 9}, -1), U("(1,2,5)"));
  // The filter keeps the order of its argument, 5 before 2, and drops 4, which is not in use.
  EXPECT_EQ(m.FiltrerServicesUtilises({5, 4, 2}), (TNumerosServices{5, 2}));
  EXPECT_EQ(m.GetServicesUtilisesSQL({}), U("(0)"));
  EXPECT_EQ(m.GetTousServicesUtilisesSQL(), U("(1,2,5)"));
  EXPECT_TRUE(m.IsServiceUtilise(5));
  EXPECT_FALSE(m.IsServiceUtilise(3));
}

// The settings window changes SERVICE.ACTIF and asks for the list again.
TEST_F(MonnaieTest, ReloadFollowsTheTable) {
  // The object is made before the update on purpose: service 9 must stay unknown until
  // ChargerServicesUtilises reads the table again.
  TCDMMonnaie& m = creer();
  exec(QStringLiteral("update SERVICE set ACTIF = 1 where ID = 9"));
  EXPECT_FALSE(m.IsServiceUtilise(9));
  m.ChargerServicesUtilises();
  // The reload replaces the list rather than adding to it, so 1, 2 and 5 appear once each beside
  // the new 9.
  EXPECT_EQ(m.Services, (TNumerosServices{1, 2, 5, 9}));
}

// ---------------------------------------------------------------- switches

struct SwitchCase {
  const char* name;
  // A whole SQL statement, run before the object is made.
  const char* setup;  // nullptr: none
  bool expected;
};

class MonnaieDecouvertTest : public MonnaieTest, public ::testing::WithParamInterface<SwitchCase> {};

// Only the value 1 turns the overdraft on. Zero, 2 and null leave it off, and a base without the
// column must give false instead of making the creation fail.
TEST_P(MonnaieDecouvertTest, OverdraftManagement) {
  if (GetParam().setup) exec(QString::fromLatin1(GetParam().setup));
  EXPECT_EQ(creer().GestionDecouvert, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MonnaieDecouvertTest,
                         ::testing::Values(SwitchCase{"Null", nullptr, false},
                                           SwitchCase{"One", "update PARAM_APPLI set GESTION_DECOUVERT = 1", true},
                                           SwitchCase{"Zero", "update PARAM_APPLI set GESTION_DECOUVERT = 0", false},
                                           SwitchCase{"Two", "update PARAM_APPLI set GESTION_DECOUVERT = 2", false},
                                           SwitchCase{"Missing", "alter table PARAM_APPLI drop GESTION_DECOUVERT", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MonnaieTest, CreationLoadsTheFamilyQuotientSettingsWithTheirHighestTranches) {
  // Only the monthly switch is set. Both UseQuotientFamilial and UseQuotientFamilialMois must
  // still answer true, so the monthly one is enough to turn the family quotient on.
  exec(QStringLiteral("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL = 0, USE_QUOTIENT_FAMILIAL_MOIS = 1"));
  TCDMMonnaie& m = creer();
  // CDMMonnaie() gives access to the current object: it returns this one once it is made, and
  // nullptr after it is destroyed, so no caller is left with a pointer to a dead object.
  EXPECT_EQ(CDMMonnaie(), &m);
  ASSERT_TRUE(TQuotientfamilialParams::Existe());
  EXPECT_TRUE(m.UseQuotientFamilial());
  EXPECT_TRUE(m.UseQuotientFamilialMois());
  EXPECT_EQ(TQuotientfamilialParams::Instance().DerniereTrancheOrdinaire, 10);
  EXPECT_EQ(TQuotientfamilialParams::Instance().DerniereTranche, 100);
  monnaie.reset();
  EXPECT_EQ(CDMMonnaie(), nullptr);
}

TEST_F(MonnaieTest, OtherSwitches) {
  exec(QStringLiteral("update PARAM_APPLI set LIMITE_CONSO = 1"));
  TCDMMonnaie& m = creer();
  EXPECT_TRUE(m.LimiteConsoActive);
  EXPECT_FALSE(m.FinanceOneService);
  // The first object has already read its switches, so the change is checked on a second one made
  // by another creer().
  exec(QStringLiteral("update PARAMETRES_GENERAUX set FINANCE_ONE_SERVICE = 1"));
  EXPECT_TRUE(creer().FinanceOneService);
}

// ---------------------------------------------------------------- ids and wallets

TEST_F(MonnaieTest, IdsFromTheGeneratorElseFromTheTable) {
  TCDMMonnaie& m = creer();
  // Two calls in a row must give consecutive ids, which shows that each call advances the
  // generator even though no row is inserted.
  const int a = m.GetID(U("PORTE_MONNAIE"));
  EXPECT_EQ(m.GetID(U("PORTE_MONNAIE")), a + 1);
  EXPECT_EQ(m.GetID(U("SOUS_SERVICE")), 3);  // no generator: max(ID) + 1
  // The argument ends up naming a generator or a table, so text that is more than a plain name
  // must raise an Error and not return an id.
  EXPECT_THROW(m.GetID(U("PORTE_MONNAIE,1) from rdb$database; --")), Error);
}

struct WalletCase {
  const char* name;
  // The arguments of GetIDPorteMonnaie. A year or quarter of 0 asks for the current one of the
  // school.
  int service, annee, trimestre, sousService;
  // The row expected afterwards.
  QVariant service_, sousService_, trimestre_, respect;
};

class MonnaieWalletTest : public MonnaieTest, public ::testing::WithParamInterface<WalletCase> {};

// Girard Lina has no wallet at all: the first call makes it, the second
// finds the same row.
TEST_P(MonnaieWalletTest, TwiceGivesOneRow) {
  const WalletCase& c = GetParam();
  TCDMMonnaie& m = creer();
  const int individu = Ecole::Individu::GirardLina;
  // The first call inserts and the second must find that row from the same arguments. This holds
  // only if the look-up uses the values as they were stored, with the zeros already replaced and
  // the unused columns null.
  const int id = m.GetIDPorteMonnaie(individu, c.service, c.annee, c.trimestre, c.sousService);
  ASSERT_GT(id, 0);
  EXPECT_EQ(m.GetIDPorteMonnaie(individu, c.service, c.annee, c.trimestre, c.sousService), id);
  EXPECT_EQ(nombre(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ?"), {individu}), 1);
  EXPECT_EQ(scalar(U("select SERVICE from PORTE_MONNAIE where ID = ?"), {id}), c.service_);
  EXPECT_EQ(scalar(U("select SOUS_SERVICE from PORTE_MONNAIE where ID = ?"), {id}), c.sousService_);
  EXPECT_EQ(scalar(U("select TRIMESTRE from PORTE_MONNAIE where ID = ?"), {id}), c.trimestre_);
  // A year of 0 is stored as the school's current year, never as 0.
  EXPECT_EQ(scalar(U("select ANNEE from PORTE_MONNAIE where ID = ?"), {id}).toInt(), c.annee ? c.annee : Ecole::Annee);
  EXPECT_EQ(scalar(U("select PREPAIEMENT from PORTE_MONNAIE where ID = ?"), {id}).toInt(), 1);
  EXPECT_EQ(scalar(U("select RESPECT_REGIME from PORTE_MONNAIE where ID = ?"), {id}), c.respect);
  // Find-or-create says whether it made the row, and leaves it current.
  EXPECT_FALSE(m.TrouverOuCreerPorteMonnaie(individu, c.service, m.CDS(), c.annee, c.trimestre, c.sousService));
  // The dataset passed in is left on the wallet, so the caller can read its fields without another
  // query.
  EXPECT_EQ(m.CDS().FieldByName(U("ID")).AsInteger(), id);
  // Another individual is needed here, since Girard Lina has her wallet by now and the answer true
  // is given only when a row is made.
  EXPECT_TRUE(m.TrouverOuCreerPorteMonnaie(Ecole::FinanceAcces::GrisMalo, c.service, m.CDS(), c.annee, c.trimestre,
                                           c.sousService));
  EXPECT_EQ(m.CDS().FieldByName(U("INDIVIDU")).AsInteger(), Ecole::FinanceAcces::GrisMalo);
}

// The service decides which arguments are kept. Services 1 and 4 store both quarter and
// sub-service, and service 0 is stored as null but keeps the quarter. The others leave both null:
// CommonRoomOtherYear asks for quarter 2 of 2023 and gets a row with the year only. Products is
// the one case where RESPECT_REGIME stays null.
INSTANTIATE_TEST_SUITE_P(
    Cases, MonnaieWalletTest,
    ::testing::Values(
        WalletCase{"RestaurantCurrentQuarter", 1, 0, 0, 2, QVariant(1), QVariant(2), QVariant(Ecole::Trimestre), QVariant(1)},
        WalletCase{"RestaurantOtherQuarter", 1, 2023, 3, 1, QVariant(1), QVariant(1), QVariant(3), QVariant(1)},
        WalletCase{"Reservation", 4, 0, 1, 1, QVariant(4), QVariant(1), QVariant(1), QVariant(1)},
        WalletCase{"Cafeteria", 5, 0, 0, 0, QVariant(5), QVariant(), QVariant(), QVariant(1)},
        WalletCase{"WithoutService", 0, 0, 0, 0, QVariant(), QVariant(), QVariant(Ecole::Trimestre), QVariant(1)},
        WalletCase{"Products", 2, 0, 0, 0, QVariant(2), QVariant(), QVariant(), QVariant()},
        WalletCase{"Photocopier", 7, 0, 0, 0, QVariant(7), QVariant(), QVariant(), QVariant(1)},
        WalletCase{"Drinks", 8, 0, 0, 0, QVariant(8), QVariant(), QVariant(), QVariant(1)},
        WalletCase{"CommonRoomOtherYear", 9, 2023, 2, 0, QVariant(9), QVariant(), QVariant(), QVariant(1)}),
    [](const auto& info) { return std::string(info.param.name); });

// The products wallet is one for the year: asking from any quarter finds it.
TEST_F(MonnaieTest, ProductsWalletIsKeyedByYear) {
  TCDMMonnaie& m = creer();
  const int individu = Ecole::Individu::GirardLina;
  // Quarter 1 here and quarter 3 on the next line must lead to the same row, as the quarter takes
  // no part in the look-up for service 2.
  const int id = m.GetIDPorteMonnaie(individu, 2, Ecole::Annee, 1);
  EXPECT_EQ(m.GetIDPorteMonnaie(individu, 2, Ecole::Annee, 3), id);
  EXPECT_EQ(m.GetIDPorteMonnaieFrais(individu), id);
  EXPECT_EQ(m.GetIDPorteMonnaieProduits(individu), id);
  // The previous year is another key, so this call makes a second wallet, which the final count of
  // 2 confirms.
  EXPECT_NE(m.GetIDPorteMonnaie(individu, 2, Ecole::Annee - 1), id);
  EXPECT_EQ(nombre(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ? and SERVICE = 2"), {individu}), 2);
}

TEST_F(MonnaieTest, ExistingWalletIsFound) {
  // nombre is used here to read an id, not a count.
  const int attendu = nombre(U("select ID from PORTE_MONNAIE where INDIVIDU = ? and SERVICE = 1 and SOUS_SERVICE = 1 "
                               "and ANNEE = 2024 and TRIMESTRE = 2"),
                             {Ecole::Individu::MartinLea});
  ASSERT_GT(attendu, 0);
  const int avant = nombre(U("select count(*) from PORTE_MONNAIE"));
  // Year and quarter are passed as 0 and must resolve to 2024 and 2 for the existing row to be
  // found. The unchanged count then shows that nothing was inserted.
  EXPECT_EQ(creer().GetIDPorteMonnaie(Ecole::Individu::MartinLea, 1, 0, 0, 1), attendu);
  EXPECT_EQ(nombre(U("select count(*) from PORTE_MONNAIE")), avant);
}

TEST_F(MonnaieTest, ServicesWithoutWalletAreRefused) {
  TCDMMonnaie& m = creer();
  // 3 and 6 belong to the services 1 to 9 but have no wallet, while 10 and 11 lie outside that
  // range. All four must raise the same message with their number in it.
  for (int service : {3, 6, 10, 11}) {
    try {
      m.GetIDPorteMonnaie(Ecole::Individu::GirardLina, service);
      ADD_FAILURE() << service;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Service %1 non traité").arg(service));
    }
  }
  // The refusal must come before the insert, so none of the four attempts leaves a row.
  EXPECT_EQ(nombre(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ?"), {Ecole::Individu::GirardLina}), 0);
}

// No wallet is made, and no id taken, for an individual that is not one (a
// window opened without its individual asks for -1), nor by a loader told
// to make none (a computation whose writes are rolled back).
TEST_F(MonnaieTest, NoIndividualNoWallet) {
  TCDMMonnaie& m = creer();
  // Joins the number of wallets and the generator's value in one text. gen_id with a step of 0
  // reads the generator without advancing it, and since a rollback does not give generator values
  // back, an id taken for nothing would show here.
  const auto etat = [this] {
    return scalar(U("select (select count(*) from PORTE_MONNAIE) || '/' || gen_id(PORTE_MONNAIE, 0) from RDB$DATABASE"))
        .toString();
  };
  const QString avant = etat();
  for (int individu : {0, -1}) EXPECT_EQ(m.GetIDPorteMonnaie(individu, 1, 0, 0, 1), 0) << individu;
  EXPECT_EQ(nombre(U("select count(*) from PORTE_MONNAIE where INDIVIDU is null or INDIVIDU <= 0")), 0);
  // With CreerManquants off, opening a wallet that does not exist leaves the dataset empty instead
  // of making the row.
  m.CreerManquants = false;
  m.OuvrirPorteMonnaie(Ecole::Individu::GirardLina, 1, m.CDS(), 0, 0, 1);
  EXPECT_TRUE(m.CDS().IsEmpty());
  EXPECT_EQ(etat(), avant);
}

// Another workstation makes the same wallet between this one's look-up and
// its insert (played here by a trigger that inserts it first, in a
// transaction of its own): the refused insert gives way to the other row.
TEST_F(MonnaieTest, WalletMadeMeanwhileByAnotherWorkstationIsTaken) {
  // The autonomous transaction commits row 5000 before the outer insert goes on. Its own insert
  // fires this trigger again, so the flag is set first: the nested call finds it in the same
  // transaction and stops there, where it would otherwise recurse.
  exec(U("create trigger AUTRE_POSTE for PORTE_MONNAIE active before insert position 10 as "
         "begin "
         "  if (new.INDIVIDU = 20 and rdb$get_context('USER_TRANSACTION', 'AUTRE_POSTE') is null) then "
         "    in autonomous transaction do "
         "    begin "
         "      rdb$set_context('USER_TRANSACTION', 'AUTRE_POSTE', '1'); "
         "      insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, ANNEE, PREPAIEMENT) "
         "        values (5000, new.INDIVIDU, new.SERVICE, new.ANNEE, 0); "
         "    end "
         "end"));
  TCDMMonnaie& m = creer();
  // The id returned must be that of the other row, 5000, and not the one drawn for the refused
  // insert.
  EXPECT_EQ(m.GetIDPorteMonnaie(Ecole::Individu::GirardLina, 5), 5000);
  EXPECT_EQ(nombre(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ?"), {Ecole::Individu::GirardLina}), 1);
}

TEST_F(MonnaieTest, RestaurantWalletCreation) {
  TCDMMonnaie& m = creer();
  const int individu = Ecole::Individu::GirardLina;
  // Only the individual and the sub-service are given; the year 2024, quarter 2 and the two flags
  // checked below are filled in by the method.
  m.CreerPorteMonnaieResto(individu, 1);
  EXPECT_EQ(nombre(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ? and SERVICE = 1 and SOUS_SERVICE = 1 and "
                     "ANNEE = 2024 and TRIMESTRE = 2 and RESPECT_REGIME = 1 and PRELEVEMENT = 0"),
                   {individu}),
            1);
  // The same wallet again (a copy made twice): nothing more is inserted.
  m.CreerPorteMonnaieResto(individu, 1);
  EXPECT_EQ(nombre(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ?"), {individu}), 1);
  // A refused insert names the wallet, then the server's message.
  try {
    // This individual does not exist, so the insert fails for another reason than a duplicate and
    // must be reported, not passed over like the repeated copy above.
    m.CreerPorteMonnaieResto(999999, 1);
    ADD_FAILURE() << "wallet of nobody made";
  } catch (const Error& e) {
    EXPECT_TRUE(e.message().startsWith(U("Impossible de créer le Porte monnaies sous service 1 individu ID : 999999 : ")))
        << e.message().toStdString();
    EXPECT_GT(e.message().size(), 75);  // the server's message follows
  }
  // The sub-service is part of the wallet's key, so sub-service 2 adds a second row for the same
  // individual.
  m.CreerPorteMonnaieResto(individu, 2);
  EXPECT_EQ(nombre(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ?"), {individu}), 2);
}
