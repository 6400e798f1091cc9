// The general list of individuals' statements on the school: every variant
// accepted by the server, and the rows its conditions keep.
#include "reports/individuals/liste_individus.h"
#include "app/data/listes_references.h"
#include "platform/base/texte_utf8.h"
#include "platform/db/statement.h"
#include "platform/testing/preparer_requetes.h"
#include "platform/testing/school_db.h"
#include "platform/testing/school_liste_individus.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
namespace LI = ListeIndividus;

class ListeIndividusTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    Ecole::ListeIndividus::Ajouter(*db);
  }
  // Returns the first column of every row, read in a transaction of its own. The statement is
  // closed before the commit, and the values are copied out, so the result outlives both.
  QList<QVariant> column(const QString& sql) {
    Transaction tr(*db, Isolation::ReadCommitted);
    Statement st(tr, sql);
    st.open();
    QList<QVariant> out;
    while (st.next()) out << st.value(0);
    st.close();
    tr.commit();
    return out;
  }
  // The badges the list gives, in its order.
  QStringList badges(const LI::TVariante& v, const QStringList& conditions, const QString& tri = S("1")) {
    QStringList out;
    // The list is wrapped as a derived table to pick out BDG, its own order by included. The
    // default sort "1" is the first column, the badge, which is why the expected lists below are
    // in badge order.
    const QString sql = LI::Requete(v, LI::Where(conditions), tri);
    for (const QVariant& b : column(S("select BDG from (") + sql + S(")"))) out << b.toString();
    return out;
  }
};
}  // namespace

TEST_F(ListeIndividusTest, EveryVariantIsAStatementTheServerAccepts) {
  // Preparing a statement fails when a table it names does not exist, so this one is created
  // before any statement is prepared.
  exec(S("create table MORPHO_USERS (BADGE integer)"));
  QStringList requetes;
  const QStringList conditions = {S("INDIVIDU.ETABLISSEMENT in (1)"), S("INDIVIDU.QUOTIENT_FAMILIAL in (1)"),
                                  S("INDIVIDU.GROUPE in (2)"), LI::ConditionLogin(true, false),
                                  LI::ConditionPreleves(2024, 2), S("INDIVIDU.date_create >= '2024-09-01'")};
  // Eight switches, one per bit, give 256 combinations. The two readers exclude each other: with
  // bits = 48 both 16 and 32 are set, and only AvecMorpho comes out true.
  for (int bits = 0; bits < 256; ++bits) {
    LI::TVariante v;
    v.Supprimes = bits & 1;
    v.AvecLogin = bits & 2;
    v.AvecRUM = bits & 4;
    v.ExcedentBourse = bits & 8;
    v.AvecHandKey = (bits & 16) && !(bits & 32);
    v.AvecMorpho = bits & 32;
    v.Tranches = bits & 64;
    v.Groupe = bits & 128;
    // Multiples of 3 meet each switch both on and off (0 has none set, 129 has the highest), so
    // the echelon condition is crossed with each of them without doubling the number of
    // statements.
    if (bits % 3 == 0) v.ConditionEchelon = S("BI.ECHELON>0 ");
    // The second box is always checked, and "with" wins over it: odd values of bits test the
    // "enrolled" condition, even ones "not enrolled". Without a reader the condition is empty and
    // Where drops it.
    const QStringList c = conditions + QStringList{LI::ConditionEmpreinte(v, bits & 1, true)};
    // The "Tranche" sort names QF.designation, so it is asked for only when the statement covers
    // the tranches, which it does not for deleted records.
    for (const auto& [libelle, tri] : LI::Tris(v.Supprimes, v.Tranches && !v.Supprimes)) {
      requetes << LI::Requete(v, LI::Where(c), tri) << LI::Requete(v, LI::Where({}), tri);
      // The badge windows take no variant, so one pass over the sorts is enough for them.
      if (bits == 0) requetes << LI::RequeteBadgeTempo(LI::Where(c), tri) << LI::RequeteTableBadge(LI::Where({}), tri);
    }
  }
  requetes << RequeteListeTranchesQuotient() << LI::RequeteGroupes() << LI::kCompteBadgesTempo << LI::kCompteTableBadge
           << LI::kCompteGroupes;
  EXPECT_EQ(PreparerRequetes(*db, requetes), QStringList());
}

TEST_F(ListeIndividusTest, TheConditionsOfTheOptions) {
  EXPECT_EQ(LI::Where({}), S(" where 1 = 1 "));
  // Empty and blank conditions are dropped and a leading "and" is removed, so callers may pass
  // fragments in either form. When nothing is left, the neutral "1 = 1" above lets text be
  // appended safely to the clause.
  EXPECT_EQ(LI::Where({QString(), S(" and REGIME.ID in (1) "), S(" ")}), S(" where REGIME.ID in (1)"));
  LI::TVariante mains;
  mains.AvecHandKey = true;
  LI::TVariante morpho;
  morpho.AvecMorpho = true;
  struct Cas {
    const LI::TVariante* v;
    bool avec, sans;
    const char* attendu;
  } cas[] = {{&mains, true, false, " HK.id is not null "},  {&mains, false, true, " HK.id is null "},
             {&mains, true, true, " HK.id is not null "},   {&morpho, false, true, " HK.badge is null "},
             {&morpho, true, false, " HK.badge is not null "}, {&mains, false, false, ""},
             {new LI::TVariante, true, false, ""}};
  for (const Cas& c : cas) EXPECT_EQ(LI::ConditionEmpreinte(*c.v, c.avec, c.sans), S(c.attendu)) << c.attendu;
  // Only the last case is allocated; the others point to the locals above. The index must follow
  // if a case is inserted before it.
  delete cas[6].v;

  // Logins: MARTIN Léa and FOURNIER Jules have one; "Avec login" wins when
  // both boxes are checked.
  const QStringList avecLogin = {S("1001"), S("1019")};
  EXPECT_EQ(badges({}, {LI::ConditionLogin(true, true)}), avecLogin);
  // An empty string is not null on the server, so a bare "is not null" would list this individual
  // among those with a login.
  exec(S("update INDIVIDU set \"SESSION\" = '' where ID = 2"));
  EXPECT_EQ(badges({}, {LI::ConditionLogin(true, false)}), avecLogin) << "an empty login is none";
  EXPECT_TRUE(badges({}, {LI::ConditionLogin(false, true)}).contains(S("1002")));
  EXPECT_FALSE(badges({}, {LI::ConditionLogin(false, true)}).contains(S("1001")));
}

TEST_F(ListeIndividusTest, EnrolledBadgesAreMarked) {
  LI::TVariante v;
  v.AvecHandKey = true;
  const QString sql = LI::Requete(v, LI::Where({S("INDIVIDU.ID in (3, 4)")}), S("1"));
  const QList<QVariant> hk = column(S("select HK from (") + sql + S(")"));
  // Stops the test before hk[0] and hk[1] are read from a shorter list. Sorting on the badge makes
  // them 1003 and 1004, in that order.
  ASSERT_EQ(hk.size(), 2);
  EXPECT_EQ(LI::BadgeAffiche(S("1003"), hk[0].toLongLong(), true), S("1003 #"));
  // HK is null for an individual who is not enrolled, and toLongLong turns that into 0, which
  // gives no mark. A value other than 0 gives " #" only when the last argument says a reader is in
  // use.
  EXPECT_EQ(LI::BadgeAffiche(S("1004"), hk[1].toLongLong(), true), S("1004"));
  EXPECT_EQ(LI::BadgeAffiche(S("1003"), 1003, false), S("1003")) << "no reader in use";
  EXPECT_EQ(badges(v, {LI::ConditionEmpreinte(v, true, false)}), (QStringList{S("1003"), S("1005"), S("1009")}));
}

TEST_F(ListeIndividusTest, DeletedRecordsComeFromTheirCopies) {
  LI::TVariante v;
  v.Supprimes = true;
  v.Tranches = true;  // never with deleted records
  const QString sql = LI::Requete(v, LI::Where({S("INDIVIDU.date_deleted >= '2026-09-01'")}), S("8,2,3,1"));
  EXPECT_EQ(scalar(S("select count(*) from (") + sql + S(")")).toInt(), 1);
  EXPECT_EQ(scalar(S("select NOM || ' ' || DATE_CREATE from (") + sql + S(")")).toString(),
            S("EFFACE 2026-11-20 10:00:00.0000"));
  // Tranches was set to true above, yet its column is absent: Supprimes takes precedence inside
  // Requete.
  EXPECT_FALSE(sql.contains(S("QUOTIENT_FAMILIAL_DISPLAY")));
  EXPECT_EQ(LI::Tris(true, false).at(5).first, S("Date suppression"));
  EXPECT_EQ(LI::Tris(false, true).last(), (std::pair<QString, QString>{S("Tranche"), S("QF.designation")}));
}

// Holders whose scholarship excess is deducted: a row without part, rate,
// echelon nor reduction is no scholarship, and stays out even when the
// school has no echelons (the module's condition is then " 1 = 1 ").
TEST_F(ListeIndividusTest, ScholarshipExcessDeductedListsOnlyHolders) {
  LI::TVariante v;
  v.ExcedentBourse = true;
  // MARTIN Hugo's and BERNARD Emma's excess is paid, like ROBERT Jade's.
  EXPECT_EQ(badges(v, {}), QStringList{S("4400")});
  v.ConditionEchelon = S("BI.ECHELON>0 ");
  EXPECT_EQ(badges(v, {}), QStringList{S("4400")});
  // With an echelon of 2 the record satisfies "BI.ECHELON>0" and counts as a scholarship, so its
  // holder, badge 1004, joins the list. Nothing else changes between the two calls.
  exec(S("update BOURSE_INDIV set ECHELON = 2 where ID = 950010"));
  EXPECT_EQ(badges(v, {}), (QStringList{S("1004"), S("4400")}));
}

// An older database may hold two scholarship records for one pupil: he is
// listed once, by his first record.
TEST_F(ListeIndividusTest, AHolderWithTwoScholarshipRecordsIsListedOnce) {
  // The second record has a part and an unpaid excess, so it would qualify by itself: a plain join
  // on BOURSE_INDIV would list badge 4400 twice.
  exec(S("insert into BOURSE_INDIV (ID, INDIVIDU, PART, TAUX, JOURS, PAYE_EXCEDANT) values (401, 400, 2, 0, 90, 0)"));
  LI::TVariante v;
  v.ExcedentBourse = true;
  EXPECT_EQ(badges(v, {}), QStringList{S("4400")});
}

// Only individuals with a direct-debited wallet of the current quarter, once
// each even with several such wallets.
TEST_F(ListeIndividusTest, DirectDebitedRecordsAreListedOnce) {
  exec(S("update PORTE_MONNAIE set PRELEVEMENT = 0"));
  exec(S("update PORTE_MONNAIE set PRELEVEMENT = 1 where INDIVIDU = 400 and ANNEE = 2024 and TRIMESTRE = 2"));
  // Makes sure that two wallets really match; with a single one, the check for duplicates below
  // would prove nothing.
  ASSERT_EQ(scalar(S("select count(*) from PORTE_MONNAIE where PRELEVEMENT = 1")).toInt(), 2);
  LI::TVariante v;
  v.AvecRUM = true;
  v.Preleves = true;
  EXPECT_EQ(badges(v, {LI::ConditionPreleves(2024, 2)}), QStringList{S("4400")});
  EXPECT_EQ(badges(v, {LI::ConditionPreleves(2024, 3)}), QStringList());
}

TEST_F(ListeIndividusTest, BadgeWindowsSortOnTheColumnsTheSortNames) {
  // The badge windows select other columns than the list, so a sort by position cannot be passed
  // on. Each number is replaced by the column it stands for in the list: 8 the creation date, 2
  // the name, 3 the first name, 1 the badge. A sort on QF has no counterpart there and gives no
  // order at all.
  EXPECT_EQ(LI::TriBadges(S("8,2,3,1")), S("INDIVIDU.date_create,INDIVIDU.nom,INDIVIDU.prenom,INDIVIDU.badge"));
  EXPECT_EQ(LI::TriBadges(S("QF.designation")), QString());
  const QString tempo = LI::RequeteBadgeTempo(LI::Where({}), S("8,2,3,1"));
  EXPECT_EQ(scalar(S("select count(*) from (") + tempo + S(")")).toInt(), 3);
  EXPECT_EQ(scalar(S("select badge2 from (") + tempo + S(") where badge1 = 1003")).toInt(), 30001);
  const QString table = LI::RequeteTableBadge(LI::Where({S("INDIVIDU.ID = 6")}), S("8,2,3,1"));
  EXPECT_EQ(scalar(S("select badge1_num from (") + table + S(")")).toString(), S("0A0004A1B2C3D4"));
}

// The badge windows name the individual in full: a name of 50 characters
// and a first name of 48 are shown as typed, not cut at 50.
TEST_F(ListeIndividusTest, BadgeWindowsShowLongNamesWhole) {
  const QString nom = S("DE LA TOUR-SAINT-HILAIRE D'ARGENSON-LÉVÊQUE ÉLOÏSE");  // 50
  const QString prenom = S("Marie-Thérèse Anne-Sophie Éléonore d'Aubigné-Zoé");    // 48
  // Checks the literal before it is used: size() counts UTF-16 units, so an accented letter typed
  // as two characters would change the length. The full name expected below is 50 + 1 + 48 = 99
  // characters.
  ASSERT_EQ(nom.size(), 50);
  exec(S("update INDIVIDU set NOM = ?, PRENOM = ? where ID = 6"), {nom, prenom});
  const QString table = LI::RequeteTableBadge(LI::Where({S("INDIVIDU.ID = 6")}), S("2,3,1"));
  EXPECT_EQ(scalar(S("select nomprenom from (") + table + S(")")).toString(), nom + S(" ") + prenom);
  // The temporary badge window lists holders of such a badge, so individual 6 is given one before
  // the statement is run on him.
  exec(S("update INDIVIDU set BADGE_TEMPO = 31906 where ID = 6"));
  const QString tempo = LI::RequeteBadgeTempo(LI::Where({S("INDIVIDU.ID = 6")}), S("2,3,1"));
  EXPECT_EQ(scalar(S("select nomprenom from (") + tempo + S(")")).toString(), nom + S(" ") + prenom);
}
