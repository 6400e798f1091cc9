/*
 * Exercises the badge parse, the validation tables and the scrambled card table against a
 * database. A test prepares its rows first and then loads the global tValidBadge, because the
 * tables are read once and later changes go unseen until a renewal. A parameter table covers
 * single readings, where analyser turns a refusal's exception into a value to compare; the tests
 * after it cover what takes several steps, such as renewing the tables or reusing a badge. Both
 * global caches are dropped before and after a test so that it inherits no other test's tables.
 */
#include "foundation/data/global_connection.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/test_support.h"
#include "terminals/badge.h"
#include "terminals/badge_cryptage.h"
#include <QtCore/QFile>
#include <gtest/gtest.h>

// The badge parse on a copy of the template database, with the rows of each
// case in PARAM_BADGES, SITES, BADGES_TECH, BADGE and BADGE_INTERDIT. A new
// database has one PARAM_BADGES row (model 5, no check digit, no range), no
// site, the built-in technical mapping in BADGES_TECH, no card and no banned
// range.
class BadgeDbTest : public DbTest {
protected:
  // Globals left by an earlier test would still hold that test's tables, so they go before the new
  // connection is installed.
  void SetUp() override {
    DbTest::SetUp();
    oublier();
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
  }
  // The order matters: the caches with their datasets go first, then the settings pointer before
  // the object behind it, then the global connection before sql is closed, and the database last.
  void TearDown() override {
    oublier();
    SetGlobalIni(nullptr);
    ini.reset();
    SetGlobalConnection(nullptr);
    sql.Close();
    DbTest::TearDown();
  }
  // Both caches must go together; dropping just one would keep, say, the plain or scrambled state
  // found in the previous database.
  static void oublier() {
    tValidBadge::LibererGlobal();
    TDataModBadgeCryptage::LibererGlobal();
  }
  // Options/Prox_Badge5_chiffres of the workstation.
  void prox5(int valeur) {
    // The file goes in the test's own temporary directory, which the settings object is then told
    // to read. An ASSERT that fails here leaves this helper but not the calling test, which
    // carries on without the setting.
    QFile f(tmp.path() + U("/") + TVarnokeCSv2Ini::IniFileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("[Options]\nProx_Badge5_chiffres=") + QByteArray::number(valeur) + "\n");
    f.close();
    ini = std::make_unique<TVarnokeCSv2Ini>(nullptr, tmp.path(), true);
    ASSERT_EQ(ini->Prox_Badge5_chiffres, valeur);
    SetGlobalIni(ini.get());
  }
  void charger() { tValidBadge::InitGlobal(&sql, false); }

  SqlConnection sql;
  std::unique_ptr<TVarnokeCSv2Ini> ini;
};

// How a parse ended: the class of the exception matters to the callers (the
// access engine takes the code, the file shows the message).
enum class Fin { Lu, Invalide, Inactif, Acces };

struct Resultat {
  Fin fin = Fin::Lu;
  int code = -1;
  QString message;
};

// The handlers run from derived to base: with EAccesException first, the specific classes would be
// swallowed and fin could no longer tell them apart. Exceptions of other types pass through and
// fail the test.
static Resultat analyser(tBadge& b, const QString& texte) {
  Resultat r;
  try {
    b.SetTexte(texte);
  } catch (const EInvalidValue& e) {
    r = {Fin::Invalide, e.Code(), e.message()};
  } catch (const EBadgeInactif& e) {
    r = {Fin::Inactif, e.Code(), e.message()};
  } catch (const EBadgeException& e) {
    ADD_FAILURE() << "unexpected class " << e.what();
  } catch (const EAccesException& e) {
    r = {Fin::Acces, e.Code(), e.message()};
  }
  return r;
}

// One reading with its expected outcome. GoogleTest needs name to be unique and free of blanks and
// punctuation, as it becomes part of the test's name.
struct ParseCase {
  const char* name;
  std::vector<const char*> lignes;  // run before the tables are loaded
  bool global;                      // tValidBadge::InitGlobal before the parse
  int prox5;                        // -1: no workstation settings
  const char* texte;
  Fin fin;
  int site, numero, type, fonction, format;  // when read
};

class BadgeParseTest : public BadgeDbTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(BadgeParseTest, Parse) {
  const ParseCase& c = GetParam();
  // Rows and workstation settings come before charger, which takes one snapshot of the tables.
  for (const char* l : c.lignes) exec(QString::fromUtf8(l));
  if (c.prox5 >= 0) prox5(c.prox5);
  if (c.global) charger();
  tBadge b;
  const Resultat r = analyser(b, QString::fromUtf8(c.texte));
  // Stops on a wrong outcome, since the fields of a refused badge hold whatever the parse had
  // reached.
  ASSERT_EQ(int(r.fin), int(c.fin)) << r.message.toStdString();
  switch (c.fin) {
    case Fin::Lu:
      EXPECT_EQ(b.Site, c.site);
      EXPECT_EQ(b.Numero, c.numero);
      EXPECT_EQ(int(b.TypeBadge), c.type);
      EXPECT_EQ(int(b.Fonction), c.fonction);
      EXPECT_EQ(int(b.FormatLecteur), c.format);
      break;
    case Fin::Invalide:
      // Whatever the reason ("Badge hors plage", a bad digit...), no text.
      EXPECT_EQ(r.code, 6);
      EXPECT_EQ(r.message, QString());
      break;
    case Fin::Inactif:
      EXPECT_EQ(r.code, 40);
      EXPECT_EQ(r.message, U("Badge inactif. "));
      break;
    case Fin::Acces:
      EXPECT_EQ(r.code, c.numero);  // the expected code stands in `numero`
      EXPECT_EQ(r.message, TexteCodeRefus(c.numero) + U(". "));
      break;
  }
}

namespace {
constexpr int C = BadgeClient, J = BadgeJetable, T = BadgeTechnique;
const char* const Sites12et345[] = {"insert into SITES (ID) values ('12')", "insert into SITES (ID) values ('345')"};
ParseCase lu(const char* name, std::vector<const char*> lignes, bool global, const char* texte, int site, int numero,
             int type, int fonction, int format, int prox5 = -1) {
  return ParseCase{name, std::move(lignes), global, prox5, texte, Fin::Lu, site, numero, type, fonction, format};
}
// A case that must be refused. The code travels in numero and is compared for Fin::Acces alone;
// for Invalide and Inactif the test expects 6 and 40 whatever is passed.
ParseCase refus(const char* name, std::vector<const char*> lignes, bool global, const char* texte, Fin fin,
                int code = 6, int prox5 = -1) {
  return ParseCase{name, std::move(lignes), global, prox5, texte, fin, 0, code, 0, 0, 0};
}
}  // namespace

// How to read the texts: in 000000001234 the first five characters are site 0, the next six are
// number 123 and the last is the check digit. In 000009999055 the number part is 999905, technical
// index 5. PROX000120001 splits into site part 00012 and number 0001, reported as site 500 + 12 =
// 512, while the five-digit setting takes 20001 as the number. In the short layout, 1234567890
// gives site 12345 and number 6789. The final lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Textes, BadgeParseTest,
    ::testing::Values(
        refus("Vide", {}, true, "", Fin::Invalide),
        refus("VideSansTables", {}, false, "", Fin::Invalide),
        // 12 characters: site, six digits, check digit.
        lu("DouzeSite0", {}, true, "000000001234", 0, 123, C, 1, 0),
        lu("DouzeSansTables", {}, false, "123450001234", 12345, 123, C, 1, 0),
        // Site 12345 with no SITES row: refused, its unscrambled form too.
        refus("SiteInconnu", {}, true, "123450001234", Fin::Acces),
        lu("Site345", {Sites12et345[0], Sites12et345[1]}, true, "003450001234", 345, 123, C, 1, 0),
        lu("Site12", {Sites12et345[0], Sites12et345[1]}, true, "000120001234", 12, 123, C, 1, 0),
        refus("Site346", {Sites12et345[0], Sites12et345[1]}, true, "003460001234", Fin::Acces),
        // An empty entry ends the scan of the allowed sites.
        refus("SiteApresVide", {"insert into SITES (ID) values ('')", "insert into SITES (ID) values ('345')"}, true,
              "003450001234", Fin::Acces),
        // Check digits by PARAM_BADGES.MODULO: "...18" is IBM, "...19" Zyl.
        lu("Modulo0Ibm", {"update PARAM_BADGES set MODULO = 0"}, true, "000000000018", 0, 1, C, 1, 0),
        lu("Modulo1Zyl", {"update PARAM_BADGES set MODULO = 1"}, true, "000000000019", 0, 1, C, 1, 0),
        refus("Modulo2Ibm", {"update PARAM_BADGES set MODULO = 2"}, true, "000000000018", Fin::Invalide),
        lu("Modulo2Zyl", {"update PARAM_BADGES set MODULO = 2"}, true, "000000000019", 0, 1, C, 1, 0),
        lu("Modulo3Ibm", {"update PARAM_BADGES set MODULO = 3"}, true, "000000000018", 0, 1, C, 1, 0),
        refus("Modulo3Zyl", {"update PARAM_BADGES set MODULO = 3"}, true, "000000000019", Fin::Invalide),
        lu("Modulo4Ibm", {"update PARAM_BADGES set MODULO = 4"}, true, "000000000018", 0, 1, C, 1, 0),
        lu("Modulo4Zyl", {"update PARAM_BADGES set MODULO = 4"}, true, "000000000019", 0, 1, C, 1, 0),
        refus("Modulo4Aucun", {"update PARAM_BADGES set MODULO = 4"}, true, "000000000017", Fin::Invalide),
        lu("Modulo5Aucun", {"update PARAM_BADGES set MODULO = 5"}, true, "000000000017", 0, 1, C, 1, 0),
        // The check digit rules need the tables.
        lu("ModuloSansTables", {"update PARAM_BADGES set MODULO = 3"}, false, "000000000017", 0, 1, C, 1, 0),
        // Ranges 100-200: "Badge hors plage" reaches nobody.
        lu("Plage150", {"update PARAM_BADGES set DEB1 = 100, FIN1 = 200, DEB2 = 0, FIN2 = 0, DEB3 = 0, FIN3 = 0"},
           true, "000000001500", 0, 150, C, 1, 0),
        refus("Plage250", {"update PARAM_BADGES set DEB1 = 100, FIN1 = 200, DEB2 = 0, FIN2 = 0, DEB3 = 0, FIN3 = 0"},
              true, "000000002500", Fin::Invalide),
        lu("Plage0", {"update PARAM_BADGES set DEB1 = 100, FIN1 = 200, DEB2 = 0, FIN2 = 0, DEB3 = 0, FIN3 = 0"}, true,
           "000000000000", 0, 0, C, 1, 0),
        // Ranges apply to individuals' badges only.
        lu("PlageJetable", {"update PARAM_BADGES set DEB1 = 100, FIN1 = 200"}, true, "000009123457", 0, 12345, J, 1, 0),
        // Disposable band: characters 7 to 11 are the number.
        lu("Jetable", {}, true, "000009123457", 0, 12345, J, 1, 0),
        // Technical band 999900 + n: BADGES_TECH row n, else the built-in mapping.
        lu("TechniqueTable", {"update BADGES_TECH set FONCTION = 8 where NUM = 5"}, true, "000009999055", 0, 999905, T,
           8, 0),
        lu("TechniqueSansTables", {"update BADGES_TECH set FONCTION = 8 where NUM = 5"}, false, "000009999055", 0,
           999905, T, 6, 0),
        lu("TechniqueLigneAbsente", {"delete from BADGES_TECH where NUM = 5"}, true, "000009999055", 0, 999905, T, 0, 0),
        lu("TechniqueDizaine", {}, true, "000009999925", 0, 999992, T, 3, 0),
        refus("TechniqueInactif", {"update BADGES_TECH set ACTIF = 0 where NUM = 5"}, true, "000009999055", Fin::Inactif,
              40),
        // A negative reading lies beyond every band.
        lu("Negatif", {}, false, "00000-123450", 0, -12345, T, 0, 0),
        // Short layout and the model setting.
        lu("Court", {}, false, "1234567890", 12345, 6789, C, 1, 0),
        lu("CourtJetable", {}, false, "5000012345", 50000, 1234, J, 1, 0),
        lu("Modele8", {"update PARAM_BADGES set MODELE_BADGE = 8"}, true, "000000001234", 0, 1, C, 1, 0),
        refus("Modele9", {"update PARAM_BADGES set MODELE_BADGE = 9"}, true, "0000012345", Fin::Invalide),
        refus("TroisChiffresSansTables", {}, false, "123", Fin::Invalide),
        // The site rule needs a numeric number part: refused as a site.
        refus("TroisChiffres", {}, true, "123", Fin::Acces),
        // Proximity readers.
        lu("Prox0", {}, true, "PROX000000001", 500, 1, C, 1, 4, 0),
        lu("Prox12SansSite", {}, false, "PROX000120001", 512, 1, C, 1, 4, 0),
        lu("Prox12", {Sites12et345[0]}, true, "PROX000120001", 512, 1, C, 1, 4, 0),
        refus("Prox12SiteInconnu", {}, true, "PROX000120001", Fin::Acces, 6, 0),
        lu("Prox5Chiffres", {}, true, "PROX000120001", 0, 20001, C, 1, 4, 1),
        lu("ProxTechnique", {}, false, "PROX000099905", 509, 9905, T, 6, 4, 0),
        lu("ProxTechnique5Chiffres", {}, false, "PROX000099905", 509, 9905, C, 1, 4, 1),
        lu("ProxDizaine", {}, false, "PROX000019992", 501, 9992, T, 3, 4, 0),
        lu("Prox0A", {}, false, "0A00123456", 501, 2345, C, 1, 4),
        // Prefixed readers.
        lu("ID", {}, true, "ID0000001234", 0, 1234, C, 1, 1),
        lu("HD", {}, true, "HD12345678", 0, 345678, C, 1, 2),
        // Shorter than six: the whole text, prefix included, is not a number.
        refus("HDCourt", {}, true, "HD123", Fin::Invalide),
        refus("HDLettres", {}, true, "HDxyz", Fin::Invalide),
        lu("DCN", {}, true, "DCN0000000000000000000432100", 0, 4321, C, 1, 3),
        refus("DCN27", {}, true, "DCN000000000000000000043210", Fin::Invalide),
        lu("MP", {}, true, "MP42", 0, 42, C, 1, 13),
        lu("NUM", {}, true, "NUM77", 0, 77, C, 1, 16),
        refus("NUMLettres", {}, true, "NUMX", Fin::Invalide),
        lu("BI", {}, true, "BI_000000001", 500, 1, C, 1, 4),
        refus("Myfare", {}, true, "MYFARE12", Fin::Acces),
        lu("BICarte", {"insert into BADGE (BADGE, BADGE_NUM) values (77, 'ABCDEF')"}, true, "BI_ABCDEF", 0, 77, C, 1,
           11),
        // Model 7: eight characters beginning "412".
        lu("Modele7", {"update PARAM_BADGES set MODELE_BADGE = 7"}, true, "41212345", 0, 1234, C, 1, 0),
        refus("Modele7Refus", {"update PARAM_BADGES set MODELE_BADGE = 7"}, true, "41312345", Fin::Acces),
        lu("Modele7Douze", {"update PARAM_BADGES set MODELE_BADGE = 7"}, true, "000000001234", 0, 123, C, 1, 0),
        // The card table answers before any prefix rule.
        lu("CarteExacte", {"insert into BADGE (BADGE, BADGE_NUM) values (4321, 'HD999999')"}, true, "HD999999", 0, 4321,
           C, 1, 0),
        lu("Carte0A00", {"insert into BADGE (BADGE, BADGE_NUM) values (4321, '0A00001234')"}, true, "1234", 0, 4321, C,
           1, 0),
        lu("CarteZeros", {"insert into BADGE (BADGE, BADGE_NUM) values (4321, '00001234')"}, true, "0001234", 0, 4321, C,
           1, 0),
        lu("CarteProx", {"insert into BADGE (BADGE, BADGE_NUM) values (55, 'PROX000000001')"}, true, "xyPROX000000001",
           0, 55, C, 1, 0),
        lu("CarteTechnique", {"insert into BADGE (BADGE, BADGE_NUM, TYPE_BADGE) values (9, 'T9', 2)"}, true, "T9", 0, 9,
           T, 1, 0),
        lu("CarteFonction",
           {"insert into BADGE (BADGE, BADGE_NUM, TYPE_BADGE, FONCTION_BADGES_TECH) values (9, 'T9', 2, 5)"}, true,
           "T9", 0, 9, T, 5, 0),
        lu("CarteJetable", {"insert into BADGE (BADGE, BADGE_NUM, TYPE_BADGE, FONCTION_BADGES_TECH) values (9, 'T9', 1, 5)"},
           true, "T9", 0, 9, J, 1, 0),
        // Without the tables the card table is not read.
        refus("CarteSansTables", {"insert into BADGE (BADGE, BADGE_NUM) values (4321, 'T9')"}, false, "T9", Fin::Invalide),
        // Banned ranges, unless the card was created.
        refus("Interdit", {"insert into BADGE_INTERDIT (DEBUT, FIN) values (100, 200)"}, true, "000000001500", Fin::Acces,
              40),
        lu("InterditCarteCreee",
           {"insert into BADGE_INTERDIT (DEBUT, FIN) values (100, 200)",
            "insert into BADGE (BADGE, BADGE_NUM, DATE_CREATE) values (150, 'X', current_timestamp)"},
           true, "000000001500", 0, 150, C, 1, 0),
        refus("InterditCarteNonCreee",
              {"insert into BADGE_INTERDIT (DEBUT, FIN) values (100, 200)",
               "insert into BADGE (BADGE, BADGE_NUM) values (150, 'X')"},
              true, "X", Fin::Acces, 40),
        lu("InterditSansTable", {"drop table BADGE_INTERDIT"}, true, "000000001500", 0, 150, C, 1, 0),
        lu("InterditSansTables", {"insert into BADGE_INTERDIT (DEBUT, FIN) values (100, 200)"}, false, "000000001500", 0,
           150, C, 1, 0)),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- beyond the table

TEST_F(BadgeDbTest, ScrambledSiteIsUnscrambled) {
  // 345 is the one site listed. Normaliser tries the text as it stands first and unscrambles it
  // when that site is refused.
  exec(U("insert into SITES (ID) values ('345')"));
  charger();
  tBadge b;
  b.SetTexte(tBadge::BrouillerChiffres(U("003450001234")));
  EXPECT_EQ(b.Site, 345);
  EXPECT_EQ(b.Numero, 123);
  // The parse keeps the normal form, so code using Texte afterwards sees the clear digits, not
  // what was scanned.
  EXPECT_EQ(b.Texte, U("003450001234"));
}

TEST_F(BadgeDbTest, ScrambledCardTable) {
  // The columns are added before anything asks CryptageActif, whose first answer is kept for the
  // run.
  exec(U("alter table BADGE add LU_CRP varchar(30)"));
  exec(U("alter table BADGE add NUM_CRP varchar(14)"));
  // BADGE and BADGE_NUM stay unset, so a hit can come through the scrambled columns alone. The
  // lengths fit: the ten-character text with an A takes 2 x 10 + 4 = 24 digits of 30, and 4321
  // takes 4 + 4 = 8 of 14.
  exec(U("insert into BADGE (LU_CRP, NUM_CRP, TYPE_BADGE) values (?, ?, 0)"),
       {TCryptageTableBadge::Encoder(U("0A00001234")), TCryptageTableBadge::Encoder(U("4321"))});
  charger();
  tBadge b;
  b.SetTexte(U("1234"));
  EXPECT_EQ(b.Numero, 4321);
  EXPECT_TRUE(TDataModBadgeCryptage::CryptageActif(false));
  // The plain column is not what a scrambled table is searched by.
  exec(U("insert into BADGE (BADGE, BADGE_NUM) values (99, 'PLAIN')"));
  // The PLAIN row has no LU_CRP to match, so the lookup finds nothing and the parse refuses the
  // text.
  EXPECT_THROW(b.SetTexte(U("PLAIN")), EAccesException);
}

// Shows that the state is a snapshot. No validation tables are loaded: CryptageActif makes its
// module on its own, on the global connection of SetUp.
TEST_F(BadgeDbTest, PlainTableStaysPlainForTheRun) {
  EXPECT_FALSE(TDataModBadgeCryptage::CryptageActif(false));
  exec(U("alter table BADGE add NUM_CRP varchar(14)"));
  // The new column goes unnoticed because the first answer is cached; force asks the database
  // again.
  EXPECT_FALSE(TDataModBadgeCryptage::CryptageActif(false));
  EXPECT_TRUE(TDataModBadgeCryptage::CryptageActif(true));
}

// One badge object can serve several readings, so a parse must start from reader format 0; a path
// that sets no format would otherwise report the previous reader's.
TEST_F(BadgeDbTest, ReusedBadgeForgetsTheLastReader) {
  exec(U("insert into BADGE (BADGE, BADGE_NUM) values (4321, 'CARTE')"));
  charger();
  tBadge b;
  b.SetTexte(U("ID0000001234"));
  EXPECT_EQ(b.FormatLecteur, 1);
  // The card table answers this one before any prefix rule, so the 1 left by the ID reading must
  // have been cleared.
  b.SetTexte(U("CARTE"));
  EXPECT_EQ(b.Numero, 4321);
  EXPECT_EQ(b.FormatLecteur, 0);
  b.SetTexte(U("HD123456"));
  exec(U("update PARAM_BADGES set MODELE_BADGE = 7"));
  // Renewal is needed for the new model to count: the loaded instance still holds 5.
  tValidBadge::InitGlobal(&sql, true);
  b.SetTexte(U("41212345"));
  EXPECT_EQ(b.FormatLecteur, 0);
}

TEST_F(BadgeDbTest, QuoteInATextIsHarmless) {
  exec(U("insert into BADGE (BADGE, BADGE_NUM) values (7, 'A''B')"));
  charger();
  EXPECT_EQ(tBadge::LireNumero(U("A'B")), 7);
  // Pasted into the SQL text, this condition would match card 7 and return it; taken as a value it
  // matches no card and the parse refuses it.
  EXPECT_THROW(tBadge::LireNumero(U("x' or '1'='1")), EAccesException);
}

TEST_F(BadgeDbTest, LireNumeroConnexionLoadsTheTablesOnce) {
  exec(U("insert into SITES (ID) values ('345')"));
  EXPECT_EQ(tBadge::LireNumeroConnexion(U("003450001234"), &sql), 123);
  ASSERT_NE(tValidBadge::Global(), nullptr);
  // Not renewed: a site added during the run counts at the next start.
  exec(U("delete from SITES"));
  // The site list is the one read at the first call, so the deleted row still counts. After the
  // renewal below the list is empty and 345 is refused.
  EXPECT_EQ(tBadge::LireNumeroConnexion(U("003450001234"), &sql), 123);
  tValidBadge::InitGlobal(&sql, true);
  EXPECT_THROW(tBadge::LireNumero(U("003450001234")), EAccesException);
}

// ---------------------------------------------------------------- the tables

TEST_F(BadgeDbTest, NoSettingsRow) {
  // Without a row the defaults stay: no check digit rule, model 5 and three ranges at 0/0, which
  // together mean no limit, hence the extreme numbers. BadgeInterditActif depends on the
  // BADGE_INTERDIT table being there, not on this row.
  exec(U("delete from PARAM_BADGES"));
  charger();
  tValidBadge& v = *tValidBadge::Global();
  EXPECT_EQ(v.Modulo, 0);
  EXPECT_EQ(v.ModeleBadge, 5);
  EXPECT_TRUE(v.DansPlages(-5));
  EXPECT_TRUE(v.DansPlages(2147483647));
  EXPECT_TRUE(v.BadgeInterditActif);
}

TEST_F(BadgeDbTest, SettingsRead) {
  // The null bounds leave the second range at 0/0 and the null model leaves 5. Once another range
  // is set, 0/0 no longer means no limit but holds just the number 0, so 250 is out while 0 is in.
  // 1001 checks that the end of a range belongs to it.
  exec(U("update PARAM_BADGES set MODULO = 3, DEB1 = 100, FIN1 = 200, DEB2 = null, FIN2 = null, DEB3 = 1000, "
         "FIN3 = 1001, MODELE_BADGE = null"));
  // The missing table must turn the banned-range rule off rather than make the load fail.
  exec(U("drop table BADGE_INTERDIT"));
  charger();
  tValidBadge& v = *tValidBadge::Global();
  EXPECT_EQ(v.Modulo, 3);
  EXPECT_EQ(v.ModeleBadge, 5);
  EXPECT_FALSE(v.BadgeInterditActif);
  EXPECT_TRUE(v.DansPlages(150));
  EXPECT_FALSE(v.DansPlages(250));
  EXPECT_TRUE(v.DansPlages(0));  // the range left at 0/0
  EXPECT_TRUE(v.DansPlages(1001));
}

TEST_F(BadgeDbTest, ModelColumnMayBeMissing) {
  // With 9 stored first, the 5 found after loading is the default and not the row's value.
  exec(U("update PARAM_BADGES set MODELE_BADGE = 9"));
  exec(U("alter table PARAM_BADGES drop MODELE_BADGE"));
  charger();
  EXPECT_EQ(tValidBadge::Global()->ModeleBadge, 5);
}

TEST_F(BadgeDbTest, SixteenSitesAtMost) {
  // The sites run from 10 to 170 and Sites has 16 places, so 160 takes the last one and 170 is
  // left out. In 001600001234 the first five characters, 00160, are the site.
  for (int i = 1; i <= 17; ++i) exec(U("insert into SITES (ID) values (?)"), {QString::number(i * 10)});
  charger();
  tValidBadge& v = *tValidBadge::Global();
  EXPECT_TRUE(v.SiteValide(U("001600001234")));
  EXPECT_FALSE(v.SiteValide(U("001700001234")));
  EXPECT_TRUE(v.SiteConnu(160));
  EXPECT_FALSE(v.SiteConnu(170));
}

TEST_F(BadgeDbTest, SiteRules) {
  // The order of the rows matters: SiteValide skips the entry that is no number, accepts 12, and
  // stops at the empty one before reaching 345.
  exec(U("insert into SITES (ID) values ('x')"));
  exec(U("insert into SITES (ID) values ('12')"));
  exec(U("insert into SITES (ID) values ('')"));
  exec(U("insert into SITES (ID) values ('345')"));
  charger();
  tValidBadge& v = *tValidBadge::Global();
  EXPECT_TRUE(v.SiteValide(U("ID")));
  EXPECT_FALSE(v.SiteValide(U("")));
  EXPECT_TRUE(v.SiteValide(U("000120001234")));   // "x" skipped
  EXPECT_FALSE(v.SiteValide(U("003450001234")));  // after the empty entry
  EXPECT_TRUE(v.SiteConnu(345));                  // all sixteen looked at
  EXPECT_TRUE(v.SiteValide(U("000005678")));      // site 0, short number part
  EXPECT_FALSE(v.SiteValide(U("00000")));         // no number part
  // Site 12 is allowed, but the part after it is not a number.
  EXPECT_FALSE(v.SiteValide(U("00012ABCD")));
  try {
    // Neither 99999 nor the site of the unscrambled form is listed, so both attempts fail.
    v.Normaliser(U("999990001234"));
    FAIL();
  } catch (const EAccesException& e) {
    EXPECT_EQ(e.Code(), CR_BadgeInvalide);
    EXPECT_EQ(e.message(), U("Badge invalide. "));
  }
}

TEST_F(BadgeDbTest, WithoutConnectionNothingIsLoaded) {
  // The argument decides, not the global connection of SetUp, so the instance exists but stays
  // empty.
  tValidBadge::InitGlobal(nullptr, false);
  ASSERT_NE(tValidBadge::Global(), nullptr);
  EXPECT_FALSE(tValidBadge::Global()->ADesDonnees());
  tBadge b;
  b.SetTexte(U("000009999055"));
  // Number 999905 is technical index 5; with no BADGES_TECH loaded, the built-in mapping gives 6.
  EXPECT_EQ(b.Fonction, 6);
  // Without the tables the lookup reports no card instead of raising.
  EXPECT_FALSE(b.ChercherCarte(U("T9")));
}
