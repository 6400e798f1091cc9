// The badge settings, the technical badges and the card-table tool on the
// school's PARAM_BADGES (model 5, MODULO null), BADGES_TECH (the eight
// defaults) and cards.
#include "terminals/badges/param_badges.h"
#include "terminals/badge.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/testing/school_cartes.h"
#include "terminals/badges/badges_test_support.h"
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs on the BadgesTest database with the school's cards added. The checks mostly read the stored
// rows back with SQL, so a value that was changed in the object but not written is caught.
class ParamBadgesTest : public BadgesTest {
protected:
  // The base set-up goes first: the cards are added to db, which is dereferenced right after it.
  void SetUp() override {
    BadgesTest::SetUp();
    Ecole::Cartes::Ajouter(*db);
  }
  // Reads one column of PARAM_BADGES as text. A null comes back as the word "null", so a test can
  // tell it from a stored 0, and a table without a row gives "<aucune ligne>" instead.
  QString param(const char* colonne) {
    return colonne_(U("select coalesce(cast(%1 as varchar(10)), 'null') from PARAM_BADGES").arg(QLatin1String(colonne)));
  }
  // Joins the rows with commas, so a second row in PARAM_BADGES would show up as "3,3" and fail a
  // comparison with "3".
  QString colonne_(const QString& select) {
    const QStringList l = colonne(select);
    return l.isEmpty() ? U("<aucune ligne>") : l.join(U(","));
  }
  // Writes to one fixed name, so a second call in the same test replaces the first file. The QFile
  // closes as it leaves scope, which puts the content on disk before the caller opens the path.
  QString fichier(const QByteArray& contenu) {
    const QString chemin = dir.filePath(U("badges.csv"));
    QFile f(chemin);
    f.open(QIODevice::WriteOnly);
    f.write(contenu);
    return chemin;
  }
  // The directory and the file in it are removed when the fixture is destroyed.
  QTemporaryDir dir;
};

// ---------------------------------------------------------------- PARAM_BADGES and SITES

TEST_F(ParamBadgesTest, LoadingReadsModuloModelSitesAndOptions) {
  // The modulo and the first option are moved away from null so that the values read below must
  // come from the row.
  exec(U("update PARAM_BADGES set MODULO = 3, NOCHECKBADGEVALIDONTOUCHPANEL = 1"));
  exec(U("insert into SITES (ID) values ('12')"));
  TParamBadges p;
  p.Charger();
  EXPECT_EQ(p.Modulo(), 3);
  EXPECT_EQ(p.ModeleBadge(), 5);
  EXPECT_FALSE(p.ModeleManquant());
  EXPECT_EQ(p.Sites(), QStringList{U("12")});
  ASSERT_EQ(p.Options().size(), 5);
  // The options keep a fixed order: the column that holds 1 comes first and shows as true.
  EXPECT_EQ(p.Options()[0], (QPair<QString, bool>{U("NOCHECKBADGEVALIDONTOUCHPANEL"), true}));
  EXPECT_FALSE(p.Options()[4].second);
}

TEST_F(ParamBadgesTest, AMissingModelIsNeverOverwritten) {
  // 77 is the number of no row in MODELEBADGE, while 5, tried below, does exist.
  exec(U("update PARAM_BADGES set MODELE_BADGE = 77"));
  TParamBadges p;
  p.Charger();
  EXPECT_TRUE(p.ModeleManquant());
  EXPECT_EQ(p.AvertissementModele(), U("Attention , Modele badge = 77 non existant dans table MODELEBADGE"));
  EXPECT_EQ(p.LibelleModeleManquant(), U("Modele badge = 77 non existant dans table MODELEBADGE"));
  // Both ways of saving are tried with a valid model, and 77 must survive both.
  p.SauverModele(5);
  EXPECT_EQ(param("MODELE_BADGE"), U("77"));
  p.Enregistrer(2, 5);
  EXPECT_EQ(param("MODELE_BADGE"), U("77"));
  // The model alone is held back: the modulo given in the same call is written.
  EXPECT_EQ(param("MODULO"), U("2"));
}

// One case: the item handed to the save, and the text param must then read from MODULO.
struct CasModulo {
  int item;
  const char* stocke;
};
class ModuloSauve : public ParamBadgesTest, public ::testing::WithParamInterface<CasModulo> {};

TEST_P(ModuloSauve, AtOnceAndOnSaveNonDefiniIsNull) {
  // Starts from 4, a value none of the cases expects, so a save that writes nothing fails.
  exec(U("update PARAM_BADGES set MODULO = 4"));
  TParamBadges p;
  p.Charger();
  p.SauverModulo(GetParam().item);
  EXPECT_EQ(param("MODULO"), U(GetParam().stocke));
  // The column goes back to 4 behind the object's back, otherwise Enregistrer could pass on what
  // SauverModulo had just written. For item 0 the column goes 4, null, 4, null.
  exec(U("update PARAM_BADGES set MODULO = 4"));
  p.Enregistrer(GetParam().item, 5);
  EXPECT_EQ(param("MODULO"), U(GetParam().stocke));
}
// 0 is the item stored as null; 1, 3 and 5 are stored as they are.
INSTANTIATE_TEST_SUITE_P(Cas, ModuloSauve,
                         ::testing::Values(CasModulo{0, "null"}, CasModulo{1, "1"}, CasModulo{3, "3"}, CasModulo{5, "5"}));

TEST_F(ParamBadgesTest, AnEmptyTableGetsItsRow) {
  exec(U("delete from PARAM_BADGES"));
  TParamBadges p;
  p.Charger();
  // Without a row the modulo reads as 0, the same as a null one.
  EXPECT_EQ(p.Modulo(), 0);
  EXPECT_TRUE(p.ModeleManquant()) << "no model stored: 0 is none of the models";
  // A row has to exist again by the end of this save: an update alone would match nothing, and
  // param would answer "<aucune ligne>".
  p.SauverModulo(2);
  EXPECT_EQ(param("MODULO"), U("2"));
}

TEST_F(ParamBadgesTest, SavingWritesTheModelTheOptionsAndReplacesTheSites) {
  exec(U("insert into MODELEBADGE (ID, DESIGNATION) values (6, 'Carte prox')"));
  exec(U("insert into SITES (ID) values ('01')"));
  exec(U("insert into SITES (ID) values ('02')"));
  TParamBadges p;
  p.Charger();
  // The school's own model and the one inserted above, so 5 and 6 can both be chosen.
  EXPECT_EQ(p.Modeles().size(), 2);
  p.SauverModele(6);
  EXPECT_EQ(param("MODELE_BADGE"), U("6"));
  // 01 and 02 are stored. The new list drops 01, keeps 02 without doubling it, and adds 07.
  p.SetSites({U("02"), U("07"), U("  ")});
  p.SetOption(U("CONTROLER_MODULO"), true);
  // The model passed here wins over the 6 that SauverModele stored just before.
  p.Enregistrer(1, 5);
  EXPECT_EQ(param("MODELE_BADGE"), U("5"));
  EXPECT_EQ(param("CONTROLER_MODULO"), U("1"));
  // This option was not touched, yet it is written as 0 along with the one that changed.
  EXPECT_EQ(param("AUTORISER_SITE_0"), U("0"));
  EXPECT_EQ(colonne(U("select coalesce(ID, 'null') from SITES order by ID")), (QStringList{U("02"), U("07")}))
      << "a blank row of the grid is no site";
}

// Saved as read, the options never set stay unset, and a value other than 1
// stays; one option changed, all are written as they show.
TEST_F(ParamBadgesTest, OptionsSavedAsReadKeepWhatIsStored) {
  // Puts in the two states a check box cannot show: unset, and a number that is neither 0 nor 1.
  exec(U("update PARAM_BADGES set NOCHECKBADGEVALIDONTOUCHPANEL = null, CONTROLER_MODULO = 2, AUTORISER_SITE_0 = null"));
  TParamBadges p;
  p.Charger();
  // Hands back exactly what was loaded, so the three columns must come out unchanged.
  p.Enregistrer(p.Modulo(), p.ModeleBadge());
  EXPECT_EQ(param("NOCHECKBADGEVALIDONTOUCHPANEL") + param("CONTROLER_MODULO") + param("AUTORISER_SITE_0"),
            U("null2null"));
  // One change is enough for the set to be written as displayed: the null becomes 0, the 2, which
  // shows as off, becomes 0 too, and the changed option becomes 1.
  p.SetOption(U("AUTORISER_SITE_0"), true);
  p.Enregistrer(p.Modulo(), p.ModeleBadge());
  EXPECT_EQ(param("NOCHECKBADGEVALIDONTOUCHPANEL") + param("CONTROLER_MODULO") + param("AUTORISER_SITE_0"), U("001"));
}

// A row left blank between two sites of the grid: the badge rules read the
// sites up to the first blank one, so a blank row written before site 345
// would have refused every badge of that site.
TEST_F(ParamBadgesTest, ABlankSiteRowDoesNotHideTheSitesAfterIt) {
  TParamBadges p;
  p.Charger();
  p.SetSites({U("01"), U(""), U(" "), U("345")});
  p.Enregistrer(0, 5);
  // The global rules are released and built again after the save, so that they answer from the
  // sites just written.
  tValidBadge::LibererGlobal();
  tValidBadge::InitGlobal(&sql, false);
  ASSERT_NE(tValidBadge::Global(), nullptr);
  // The three badges differ in their first five digits: 00345 matches site 345 and 00001 matches
  // site 01, leading zeros aside, while 00346 matches no site of the list.
  EXPECT_TRUE(tValidBadge::Global()->SiteValide(U("003451234567")));
  EXPECT_TRUE(tValidBadge::Global()->SiteValide(U("000011234567")));
  EXPECT_FALSE(tValidBadge::Global()->SiteValide(U("003461234567")));
  // The global was given the address of sql, so it is released before the test ends and does not
  // carry over to the next one.
  tValidBadge::LibererGlobal();
}

TEST_F(ParamBadgesTest, ARefusedSaveRaisesAndKeepsWhatWasSavedBefore) {
  exec(U("insert into SITES (ID) values ('01')"));
  // The refusal is tied to MODULO becoming 2, so both saves below fail inside the database after
  // the object has accepted the value.
  refuserSur(U("PARAM_BADGES"), U("before update"), U("new.MODULO = 2"));
  TParamBadges p;
  p.Charger();
  EXPECT_THROW(p.SauverModulo(2), Error);
  EXPECT_EQ(param("MODULO"), U("null"));
  // The object also keeps the old value, so it still agrees with the table after the failure.
  EXPECT_EQ(p.Modulo(), 0);
  p.SetSites({U("09")});
  // Site 09 is part of this failed save. Finding 01 afterwards shows that the replacement of the
  // sites was undone with the rest.
  EXPECT_THROW(p.Enregistrer(2, 5), Error);
  EXPECT_EQ(colonne(U("select ID from SITES")), QStringList{U("01")}) << "the sites go with the settings";
}

TEST_F(ParamBadgesTest, TheOptionsPresentAreThoseWhoseColumnExists) {
  // Two of the five option columns are dropped; the remaining three must keep their order.
  exec(U("alter table PARAM_BADGES drop PROXCRYPTED_ONLY"));
  exec(U("alter table PARAM_BADGES drop AUTORISER_SITE_0"));
  TParamBadges p;
  p.Charger();
  QStringList colonnes;
  for (const auto& o : p.Options()) colonnes << o.first;
  EXPECT_EQ(colonnes, (QStringList{U("NOCHECKBADGEVALIDONTOUCHPANEL"), U("CODEBARRECRYPTED_ONLY"), U("CONTROLER_MODULO")}));
  p.SetOption(U("CONTROLER_MODULO"), true);
  // The save has to leave the dropped columns out of its statement, or the database would reject
  // it.
  p.Enregistrer(0, 5);
  EXPECT_EQ(param("CONTROLER_MODULO"), U("1"));
}

// ---------------------------------------------------------------- technical badges

TEST_F(ParamBadgesTest, DefaultsOnTenRowsLeaveTheEightDefaultsOnlyOnceValidated) {
  exec(U("insert into BADGES_TECH (NUM, FONCTION, ACTIF) values (8, 2, 0)"));
  exec(U("insert into BADGES_TECH (NUM, FONCTION, ACTIF) values (9, 3, 1)"));
  // Besides the two extra rows, a default row is altered, so the defaults must repair rows as well
  // as remove some.
  exec(U("update BADGES_TECH set FONCTION = 4 where NUM = 0"));
  TBadgesTech t;
  t.Charger();
  ASSERT_EQ(t.Lignes.size(), 10);
  EXPECT_EQ(t.Lignes.first().Num, 9) << "by NUM descending";
  // Changes the rows in memory; the table keeps its ten rows until Valider.
  t.ValeursParDefaut();
  EXPECT_EQ(entier(U("select count(*) from BADGES_TECH")), 10) << "not applied before Valider";
  t.Valider();
  // Each text is NUM:FONCTION:ACTIF. Row 0 is back from function 4 to 2, and rows 8 and 9 are
  // gone.
  EXPECT_EQ(colonne(U("select NUM || ':' || FONCTION || ':' || ACTIF from BADGES_TECH order by NUM")),
            (QStringList{U("0:2:1"), U("1:7:1"), U("2:3:1"), U("3:4:1"), U("4:5:1"), U("5:6:1"), U("6:9:1"),
                         U("7:10:1")}));
}

TEST_F(ParamBadgesTest, InsertingNumbersAfterTheLargestAndIsActive) {
  TBadgesTech t;
  t.Charger();
  // The list runs from the largest number down, so the new row goes to index 0. With 0 to 7 stored
  // it gets 7 + 1 = 8.
  EXPECT_EQ(t.Inserer(), 0);
  EXPECT_EQ(t.Lignes.first().Num, 8);
  EXPECT_EQ(t.Lignes.first().Actif, 1);
  exec(U("delete from BADGES_TECH"));
  t.Charger();
  t.Inserer();
  EXPECT_EQ(t.Lignes.first().Num, 0) << "0 on an empty table";
}

TEST(BadgesTech, ActifReadsOuiNonAndOuiInAnyCaseIsOne) {
  EXPECT_EQ(TBadgesTech::TexteActif(1), U("Oui"));
  EXPECT_EQ(TBadgesTech::TexteActif(0), U("Non"));
  // 1 is the one value shown as active; a stored 2 reads as "Non".
  EXPECT_EQ(TBadgesTech::TexteActif(2), U("Non"));
  // Case and surrounding spaces are ignored, but the whole word is required: "o" and "1" below
  // give 0.
  for (const char* t : {"oui", "OUI", "Oui", " oUi "}) EXPECT_EQ(TBadgesTech::ActifDeTexte(U(t)), 1) << t;
  for (const char* t : {"non", "o", "yes", "", "1"}) EXPECT_EQ(TBadgesTech::ActifDeTexte(U(t)), 0) << t;
}

// ---------------------------------------------------------------- the card-table tool

TEST_F(ParamBadgesTest, AProximityFileUpdatesTheExistingBadgesWithoutDuplicates) {
  TTableBadges t;
  t.ChargerTable();
  // Loading the table is not enough to save: a file must have been loaded too.
  EXPECT_THROW(t.Enregistrer(true), Error);
  t.ChargerFichier(fichier("2005;820050\r\n2006;820060\r\n"), false);
  // With true the proximity prefix 0A00 is put before the card: 820050 is stored as 0A00820050.
  t.Enregistrer(true);
  EXPECT_EQ(colonne(U("select BADGE || '=' || BADGE_NUM from BADGE where BADGE in (2005, 2006) order by BADGE")),
            (QStringList{U("2005=0A00820050"), U("2006=0A00820060")}));
}

// Two cards on one badge (a school card and a Korrigo card): a line of the
// file changes one card, the first, and leaves the other as it was; the
// same badge twice in the file ends with the later line's card.
TEST_F(ParamBadgesTest, AFileLineChangesOneCardOfItsBadge) {
  exec(U("insert into BADGE (BADGE, BADGE_NUM, INACTIF) values (2005, 'KORRIGO-2005', 0)"));
  TTableBadges t;
  t.ChargerTable();
  t.ChargerFichier(fichier("2005;820050\r\n2007;820070\r\n2007;820071\r\n"), false);
  // With false the cards are stored as the file gives them, without the prefix.
  t.Enregistrer(false);
  EXPECT_EQ(colonne(U("select BADGE || '=' || BADGE_NUM from BADGE where BADGE in (2005, 2007) order by BADGE, BADGE_NUM")),
            (QStringList{U("2005=820050"), U("2005=KORRIGO-2005"), U("2007=820071")}));
}

// A card of 34 characters is not cut to the column's 30 (another card):
// its line is refused and named, the others are written; with the
// proximity box a card the prefix takes past 30 is refused the same way,
// never the engine's own words. The script leaves them as comments.
TEST_F(ParamBadgesTest, ACardTooLongForTheColumnIsRefusedNamingItsLine) {
  // The lengths surround the limit of 30: 26 letters and 8 digits make 34, 26 and 2 make 28, and
  // 26 stays within it even with the four characters of the prefix.
  const QString carte34 = U("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567");
  const QString carte28 = U("ABCDEFGHIJKLMNOPQRSTUVWXYZ01");
  const QString carte26 = U("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  // Kept to prove later that a refused line leaves the badge's card as it was.
  const QString avant2005 = colonne(U("select BADGE_NUM from BADGE where BADGE = 2005")).value(0);
  TTableBadges t;
  t.ChargerTable();
  const QStringList refusChargement =
      t.ChargerFichier(fichier(("2005;" + carte34 + "\r\n2006;820066\r\n").toUtf8()), false);
  // Without a heading the field is named num1 in the refusal.
  const QString refus34 = U("Ligne 1 refusée : num1 « ") + carte34 + U(" » de 34 caractères, 30 au plus");
  EXPECT_EQ(refusChargement, QStringList{refus34});
  // The refusal is reported again by the save, which still writes the good line for 2006.
  EXPECT_EQ(t.Enregistrer(false), QStringList{refus34});
  EXPECT_EQ(colonne(U("select BADGE || '=' || coalesce(BADGE_NUM, '') from BADGE where BADGE in (2005, 2006) order by BADGE")),
            (QStringList{U("2005=") + avant2005, U("2006=820066")}));
  // The refused line appears as an SQL comment, so the script can be run as it is and still shows
  // what was left out.
  EXPECT_EQ(t.ScriptFichier(false), (QStringList{U("-- ") + refus34, U("delete from BADGE where BADGE=2006;"),
                                                 U("insert into BADGE (BADGE,BADGE_NUM) values (2006,'820066');")}));

  // Proximity: "0A00" and 28 characters make 32, 26 make 30.
  EXPECT_TRUE(t.ChargerFichier(fichier(("BADGE;CARTE\r\n2005;" + carte28 + "\r\n2006;" + carte26 + "\r\n").toUtf8()), true)
                  .isEmpty());
  const QString refus28 =
      U("Ligne 2 refusée : carte (avec le préfixe de proximité 0A00) « 0A00") + carte28 + U(" » de 32 caractères, 30 au plus");
  EXPECT_EQ(t.Enregistrer(true), QStringList{refus28});
  EXPECT_EQ(colonne(U("select BADGE || '=' || coalesce(BADGE_NUM, '') from BADGE where BADGE in (2005, 2006) order by BADGE")),
            (QStringList{U("2005=") + avant2005, U("2006=0A00") + carte26}));
  EXPECT_EQ(t.ScriptFichier(true).first(), U("-- ") + refus28);
}

TEST_F(ParamBadgesTest, WithoutAFileTheToolAsksForOne) {
  TTableBadges t;
  // A save and a script are both tried on an object that has loaded nothing.
  for (const auto& etape : std::initializer_list<std::function<void()>>{[&] { t.Enregistrer(false); },
                                                                          [&] { t.ScriptFichier(false); }}) {
    try {
      // If the step raises nothing, FAIL() ends the test at once.
      etape();
      FAIL();
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), U("Vous devez charger un fichier badge"));
    }
  }
}

TEST_F(ParamBadgesTest, TheFileScriptQuotesTheCards) {
  TTableBadges t;
  // ChargerTable is not called: this script is built from the file alone.
  t.ChargerFichier(fichier("BADGE;BADGE_NUM\r\n2005;82'0050\r\n83110;820060\r\n"), true);
  // Each badge is deleted before it is inserted, so running the script twice leaves one row per
  // badge. The quote in 82'0050 is doubled, as an SQL literal needs.
  EXPECT_EQ(t.ScriptFichier(true), (QStringList{
                                       U("delete from BADGE where BADGE=2005;"),
                                       U("insert into BADGE (BADGE,BADGE_NUM) values (2005,'0A0082''0050');"),
                                       U("delete from BADGE where BADGE=83110;"),
                                       U("insert into BADGE (BADGE,BADGE_NUM) values (83110,'0A00820060');"),
                                   }));
}

TEST_F(ParamBadgesTest, TheFileScriptRefusesABadgeThatIsNotANumber) {
  TTableBadges t;
  // The badge goes unquoted into the delete condition, where other text would change which rows
  // are deleted. The whole script is refused, including the valid line for 2005.
  t.ChargerFichier(fichier("BADGE;BADGE_NUM\r\n2005;820050\r\n0 or 1=1;820060\r\n"), true);
  try {
    t.ScriptFichier(true);
    FAIL() << "a script was written";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("'0 or 1=1' n'est pas un numéro de badge"));
  }
}

TEST_F(ParamBadgesTest, TheTableScriptWritesZeroTypeAndFunctionAsNull) {
  // Two badges are left so that the expected script can be written out in full.
  exec(U("delete from BADGE where BADGE not in (2005, 83101)"));
  exec(U("update BADGE set BADGE_NUM = 'O''Neil', TYPE_BADGE = 2, FONCTION_BADGES_TECH = 7 where BADGE = 2005"));
  exec(U("update BADGE set TYPE_BADGE = 0 where BADGE = 83101"));
  TTableBadges t;
  // The first badge shows the quote doubled and its type and function as numbers. The second shows
  // the type 0 set above turned into null.
  EXPECT_EQ(t.ScriptTable(),
            (QStringList{
                U("delete from BADGE where BADGE=2005;"),
                U("insert into BADGE (BADGE,BADGE_NUM,TYPE_BADGE,FONCTION_BADGES_TECH)  values (2005,'O''Neil',2,7);"),
                U("delete from BADGE where BADGE=83101;"),
                U("insert into BADGE (BADGE,BADGE_NUM,TYPE_BADGE,FONCTION_BADGES_TECH)  values "
                  "(83101,'0A00831019',null,null);"),
            }));
}

TEST_F(ParamBadgesTest, APendingEditOfTheTableIsAppliedOnClose) {
  TTableBadges t;
  t.ChargerTable();
  ASSERT_TRUE(t.Badges().Locate(U("BADGE"), 2006));
  t.Badges().Edit();
  // The edit is left open without a Post, so AppliquerTable has to complete it before it writes.
  t.Badges().FieldByName(U("BADGE_NUM")).SetAsString(U("NOUVELLE"));
  t.AppliquerTable();
  EXPECT_EQ(colonne(U("select BADGE_NUM from BADGE where BADGE = 2006")), QStringList{U("NOUVELLE")});
}

}  // namespace
