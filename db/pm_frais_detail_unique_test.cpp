// The upgrade that makes one line per product of a wallet: on a copy of the
// school given duplicated product lines the way two workstations made them
// before the unique index (through the triggers, payments and aids on each),
// it merges them into the line of the smallest id with every wallet and
// every product keeping its figures, the backups of deleted individuals too,
// then refuses a second line; run again it changes nothing, and stopped by a
// failure it leaves every line as it was.
#include "platform/db/db_error.h"
#include "platform/db/schema_runner.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/school_db.h"
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>
#include <string>

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// The built-in script that merges the lines and makes the index.
QString scriptLignesUniques() {
  for (const QString& s : Schema::builtinScripts())
    if (s.endsWith(QStringLiteral("_pm_frais_detail_unique.sql"))) return s;
  return {};
}

class LignesProduitUniquesTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    script_ = scriptLignesUniques();
    ASSERT_FALSE(script_.isEmpty());
    // The database as it was before the index, duplicates made through the
    // triggers as the workstations made them.
    exec(U("drop index UNQ_PM_FRAIS_DETAIL_LIGNE"));
    for (const char* sql : {
             // DUPONT Chloé's card (wallet 5, product 2): line 1 and two more.
             "insert into PM_FRAIS_DETAIL (ID, PORTE_MONNAIE, FRAIS_LIEN, ACTIF) values (7001, 5, 2, 1)",
             "insert into PM_FRAIS_DETAIL (ID, PORTE_MONNAIE, FRAIS_LIEN, ACTIF) values (7002, 5, 2, 0)",
             "insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, PRELEVEMENT, SUPPRESSION, VENTIL_ON, "
             "PM_FRAIS_DETAIL) values (7101, 2, 5, 12.50, 0, 0, 0, 7001)",
             "insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, PRELEVEMENT, SUPPRESSION, VENTIL_ON, "
             "PM_FRAIS_DETAIL) values (7102, 2, 5, 4.00, 1, 0, 0, 7002)",
             "insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, PRELEVEMENT, SUPPRESSION, VENTIL_ON, "
             "PM_FRAIS_DETAIL) values (7103, 2, 5, 9.99, 0, 1, 0, 7002)",
             "insert into AIDE_INDIV_PRODUIT (ID, AIDE, INDIVIDU, MONTANT, PM_FRAIS_DETAIL, PORTE_MONNAIE) "
             "values (7201, 1, 3, 3.25, 7001, 5)",
             // An amount carried on the line itself, no payment behind it.
             "update PM_FRAIS_DETAIL set PAYE = PAYE + 0.75 where ID = 7002",
             // Wallet 902's trip (product 900), aided on line 900: a second line aided too.
             "insert into PM_FRAIS_DETAIL (ID, PORTE_MONNAIE, FRAIS_LIEN, ACTIF) values (7003, 902, 900, 1)",
             "insert into AIDE_INDIV_PRODUIT (ID, AIDE, INDIVIDU, MONTANT, PM_FRAIS_DETAIL, PORTE_MONNAIE) "
             "values (7202, 902, 900, 1.50, 7003, 902)",
             // A second unassigned line of wallet 902, paid: unassigned lines are several by nature.
             "insert into PM_FRAIS_DETAIL (ID, PORTE_MONNAIE, FRAIS_LIEN, ACTIF) values (7004, 902, null, 1)",
             "insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, PRELEVEMENT, SUPPRESSION, VENTIL_ON, "
             "PM_FRAIS_DETAIL) values (7104, 2, 902, 6.00, 0, 0, 0, 7004)",
             // A deleted individual's backup holding two lines of one product.
             "insert into SUP_PM_FRAIS_DETAIL (ID, PORTE_MONNAIE, FRAIS_LIEN, PAYE, ACTIF, AIDES) "
             "values (8001, 8100, 8200, 3.00, 1, 0.50)",
             "insert into SUP_PM_FRAIS_DETAIL (ID, PORTE_MONNAIE, FRAIS_LIEN, PAYE, ACTIF, AIDES) "
             "values (8002, 8100, 8200, 4.00, 0, 1.00)",
             "insert into SUP_VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, PM_FRAIS_DETAIL) "
             "values (8301, 8400, 8100, 4.00, 8002)",
             "insert into SUP_AIDE_INDIV_PRODUIT (ID, AIDE, INDIVIDU, MONTANT, PM_FRAIS_DETAIL, PORTE_MONNAIE) "
             "values (8501, 1, 8600, 1.00, 8002, 8100)",
         })
      exec(U(sql));
    ASSERT_EQ(doublons(), 4);
  }

  void appliquer() { Schema::applyScript(*db, lire(script_), QFileInfo(script_).fileName()); }

  static QString lire(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  // Lines beyond the first of one wallet's product, live and backed up.
  int doublons() {
    return scalar(U("select (select count(*) - count(distinct PORTE_MONNAIE || '/' || FRAIS_LIEN) from PM_FRAIS_DETAIL "
                    "where FRAIS_LIEN is not null) + (select count(*) - count(distinct PORTE_MONNAIE || '/' || "
                    "FRAIS_LIEN) from SUP_PM_FRAIS_DETAIL where FRAIS_LIEN is not null) from rdb$database"))
        .toInt();
  }

  // Every wallet's row whole, and every product's figures of every wallet
  // (the unassigned lines one by one).
  std::string chiffres() { return chiffresParLigne().join(QLatin1Char('\n')).toStdString(); }
  QStringList chiffresParLigne() {
    QStringList out;
    out << scalar(U("select count(*) from PORTE_MONNAIE")).toString();
    for (const char* sql :
         {"select list(ID || ':' || coalesce(PAYE || '', 'n') || ':' || coalesce(REMISE_ORDRE || '', 'n') || ':' || "
          "coalesce(BOURSES || '', 'n') || ':' || coalesce(AIDES || '', 'n') || ':' || coalesce(CONSOMME || '', 'n') || ':' || "
          "coalesce(NON_AFFECTE || '', 'n') || ':' || coalesce(SOLDECLOTURER || '', 'n') || ':' || coalesce(SOLDE_ANTERIEUR || '', 'n'), "
          "' ') from (select * from PORTE_MONNAIE order by ID)",
          "select list(P, ' ') from (select PORTE_MONNAIE || '/' || FRAIS_LIEN || ':' || sum(coalesce(PAYE, 0)) || ':' || "
          "sum(coalesce(AIDES, 0)) || ':' || min(coalesce(ACTIF, 1)) as P from PM_FRAIS_DETAIL where FRAIS_LIEN is not "
          "null group by PORTE_MONNAIE, FRAIS_LIEN order by PORTE_MONNAIE, FRAIS_LIEN)",
          "select list(ID || ':' || PORTE_MONNAIE || ':' || coalesce(PAYE, 0), ' ') from (select * from PM_FRAIS_DETAIL "
          "where FRAIS_LIEN is null order by ID)",
          "select list(P, ' ') from (select PORTE_MONNAIE || '/' || FRAIS_LIEN || ':' || sum(PAYE) || ':' || sum(AIDES) "
          "|| ':' || min(ACTIF) as P from SUP_PM_FRAIS_DETAIL group by PORTE_MONNAIE, FRAIS_LIEN order by 1)",
          "select sum(MONTANT) || ':' || count(*) from VENTILATION",
          "select sum(MONTANT) || ':' || count(*) from AIDE_INDIV_PRODUIT"})
      out << scalar(U(sql)).toString();
    return out;
  }

  // Where each payment and aid of the products wallets points.
  QString renvois() {
    return scalar(U("select (select list(ID || '>' || PM_FRAIS_DETAIL, ' ') from (select * from VENTILATION where "
                    "ID in (3, 7101, 7102, 7103, 7104) order by ID)) || ' | ' || (select list(ID || '>' || PM_FRAIS_DETAIL, "
                    "' ') from (select * from AIDE_INDIV_PRODUIT where ID in (1, 900, 7201, 7202) order by ID)) || ' | "
                    "' || (select list(ID || '>' || PM_FRAIS_DETAIL, ' ') from SUP_VENTILATION where ID = 8301) || ' "
                    "| ' || (select list(ID || '>' || PM_FRAIS_DETAIL, ' ') from SUP_AIDE_INDIV_PRODUIT where ID = "
                    "8501) from rdb$database"))
        .toString();
  }

  QString script_;
};

}  // namespace

// The duplicates merge into the line of the smallest id: each wallet and
// each product keeps its figures (payments, refunds, a withdrawn line, aids,
// an amount carried on the line, the product switched off on one of them);
// the payments and aids point at the kept line; the unassigned lines stay
// two; then a second line of one product is refused, a second unassigned
// line is not. Run again, nothing moves.
TEST_F(LignesProduitUniquesTest, DuplicatesMergeKeepingEveryFigureAndASecondLineIsRefused) {
  const QStringList avant = chiffresParLigne();
  ASSERT_EQ(avant.size(), 7);
  // The figures compared hold the merged products and the unassigned lines.
  ASSERT_TRUE(avant[2].contains(U("5/2:")) && avant[2].contains(U("902/900:"))) << avant[2].toStdString();
  ASSERT_TRUE(avant[3].contains(U("7004:902:6")) && avant[4].contains(U("8100/8200:7.00:1.50:0")))
      << avant[3].toStdString() << avant[4].toStdString();
  const int lignes = scalar(U("select count(*) from PM_FRAIS_DETAIL")).toInt();

  appliquer();

  EXPECT_EQ(chiffres(), avant.join(QLatin1Char('\n')).toStdString());
  EXPECT_EQ(doublons(), 0);
  EXPECT_EQ(scalar(U("select count(*) from PM_FRAIS_DETAIL")).toInt(), lignes - 3);
  EXPECT_EQ(scalar(U("select list(ID, ' ') from (select ID from PM_FRAIS_DETAIL where ID in (1, 900, 7001, 7002, 7003, "
                     "7004) order by ID)"))
                .toString(),
            U("1 900 7004"));
  EXPECT_EQ(scalar(U("select ACTIF from PM_FRAIS_DETAIL where ID = 1")).toInt(), 0) << "switched off on 7002";
  EXPECT_EQ(renvois().toStdString(), std::string("3>1 7101>1 7102>1 7103>1 7104>7004 | 1>1 900>900 7201>1 7202>900 | 8301>8001 | 8501>8001"));
  EXPECT_EQ(scalar(U("select PAYE || ':' || AIDES || ':' || ACTIF from SUP_PM_FRAIS_DETAIL where ID = 8001")).toString(),
            U("7.00:1.50:0"));

  // The index: a second line of one product refused, unassigned ones not.
  try {
    exec(U("insert into PM_FRAIS_DETAIL (ID, PORTE_MONNAIE, FRAIS_LIEN, ACTIF) values (7005, 5, 2, 1)"));
    ADD_FAILURE() << "a second line of product 2 on wallet 5 was accepted";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.is(DbError::Kind::UniqueViolation)) << e.message().toStdString();
  }
  exec(U("insert into PM_FRAIS_DETAIL (ID, PORTE_MONNAIE, FRAIS_LIEN, ACTIF) values (7006, 902, null, 1)"));
  exec(U("insert into PM_FRAIS_DETAIL (ID, PORTE_MONNAIE, FRAIS_LIEN, ACTIF) values (7007, 5, 900, 1)"));

  // An upgrade run again finds nothing to merge and keeps its index.
  const std::string apres = chiffres();
  const QString renvoisApres = renvois();
  appliquer();
  EXPECT_EQ(chiffres(), apres);
  EXPECT_EQ(renvois(), renvoisApres);
  EXPECT_EQ(scalar(U("select count(*) from RDB$INDICES where RDB$INDEX_NAME = 'UNQ_PM_FRAIS_DETAIL_LIGNE' "
                     "and RDB$UNIQUE_FLAG = 1")).toInt(), 1);
}

// A merge stopped midway (the deletion of the second duplicate of wallet 5
// refused) leaves every line, payment and aid as it was, and no index.
TEST_F(LignesProduitUniquesTest, AMergeStoppedMidwayLeavesEverythingAsItWas) {
  exec(U("create exception ESSAI_REFUS 'refus'"));
  exec(U("create trigger ESSAI_REFUS_7002 for PM_FRAIS_DETAIL active before delete position 0 as "
         "begin if (old.ID = 7002) then exception ESSAI_REFUS; end"));
  const std::string avant = chiffres();
  const QString renvoisAvant = renvois();
  const QString lignes = scalar(U("select list(ID || ':' || coalesce(PAYE, 0) || ':' || coalesce(AIDES, 0), ' ') from "
                                  "(select * from PM_FRAIS_DETAIL order by ID)")).toString();

  EXPECT_THROW(appliquer(), DbError);

  EXPECT_EQ(chiffres(), avant);
  EXPECT_EQ(renvois(), renvoisAvant);
  EXPECT_EQ(scalar(U("select list(ID || ':' || coalesce(PAYE, 0) || ':' || coalesce(AIDES, 0), ' ') from "
                     "(select * from PM_FRAIS_DETAIL order by ID)")).toString(),
            lignes);
  EXPECT_EQ(doublons(), 4);
  EXPECT_EQ(scalar(U("select count(*) from RDB$INDICES where RDB$INDEX_NAME = 'UNQ_PM_FRAIS_DETAIL_LIGNE'")).toInt(), 0);
}
