// The cheque remittance slip's rules on the school with the slip's receipts
// (platform/testing/school_bordereau.h): the rows each state of the form
// selects, its conditions, the number kept in PARAM_APPLI, the title and the
// grouping of the rows, and every variant prepared by the server.
#include "reports/finance/bordereau_remise.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/preparer_requetes.h"
#include "platform/testing/school_bordereau.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>
#include <functional>

namespace {

using namespace Bordereau;
namespace EB = Ecole::Bordereau;

// Gives each test a school database with the slip's receipts added, and a dataset bound to it
// through the global connection.
class BordereauTest : public SchoolDbTest {
protected:
  // The order matters: the base class provides the database, the receipts go into it, and the
  // connection must be attached and made global before the dataset is bound to it.
  void SetUp() override {
    SchoolDbTest::SetUp();
    EB::Ajouter(*db);
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
    BindToGlobalConnection(ds);
  }
  // Undone in reverse: the dataset closes while its connection still works, the global pointer is
  // cleared before the connection closes, and the database goes last.
  void TearDown() override {
    ds.Close();
    SetGlobalConnection(nullptr);
    sql.Close();
    SchoolDbTest::TearDown();
  }
  // The form as it opens on the slip's day: every list all checked.
  static Choix choixDuJour() {
    // With every list fully checked, no list condition is written, so a test that narrows one list
    // sees the effect of that list alone. Both ends of the period are the same day, which covers
    // that whole day.
    Choix c;
    c.periode = {EB::Jour, EB::Jour};
    c.modes.tous = {1, 2, 3, 4};
    c.modes.coches = c.modes.tous;
    c.organismes.tous = {1, 2};
    c.organismes.coches = c.organismes.tous;
    c.compensations.tous = {1, 2};
    c.compensations.coches = c.compensations.tous;
    c.comptes.tous = {1, 2, 3, 4};
    c.comptes.coches = c.comptes.tous;
    return c;
  }
  // "PIECE letype" of every row, in the statement's order.
  QStringList lignes(const Choix& c, const QString& champ = S("PIECE")) {
    // Applies the statement and its bound values, reads all rows and closes the dataset so that it
    // can serve again.
    RequeteBordereau(c).Appliquer(ds);
    ds.Open();
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next()) {
      QString t = ds.FieldByName(champ).AsString();
      // LETYPE is null on a receipt, so a receipt reads "720000" and a badge sale with the same id
      // reads "720000 BJ".
      if (!ds.FieldByName(S("LETYPE")).IsNull()) t += S(" ") + ds.FieldByName(S("LETYPE")).AsString();
      out << t;
    }
    ds.Close();
    return out;
  }
  SqlConnection sql;
  TZylClientDataSet ds;
};

struct CasBordereau {
  const char* nom;
  // Applied to a fresh choixDuJour, so a case states only what differs from the form at opening.
  std::function<void(Choix&)> changer;
  QStringList pieces;     // PIECE (and " BJ" for a badge sale) in the slip's order
  QStringList morceaux;   // pieces of the statement
  QStringList absents;    // pieces it must not hold
};

class CasBordereauTest : public BordereauTest, public ::testing::WithParamInterface<CasBordereau> {};

// Checks the statement's text first, then runs it. The row lists are compared whole, so a wrong
// order fails as well as a wrong row. The full statement is printed when a fragment is missing or
// unwanted.
TEST_P(CasBordereauTest, RowsAndConditions) {
  const CasBordereau& cas = GetParam();
  Choix c = choixDuJour();
  cas.changer(c);
  const QString sqlTexte = RequeteBordereau(c).sql;
  for (const QString& m : cas.morceaux) EXPECT_TRUE(sqlTexte.contains(m)) << m.toStdString() << "\n" << sqlTexte.toStdString();
  for (const QString& m : cas.absents) EXPECT_FALSE(sqlTexte.contains(m)) << m.toStdString() << "\n" << sqlTexte.toStdString();
  EXPECT_EQ(lignes(c), cas.pieces);
}

// The beginning of a mode filter, parenthesis included, so that the mode column's use in the joins
// is not taken for one.
const QString kModes = S("FINANCES.MODE in (");
// Each case's name becomes the end of its test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Bordereau, CasBordereauTest,
    ::testing::Values(
        // Every receipt of the day, by date; never the refund nor the next day.
        CasBordereau{"TheDaysReceipts", [](Choix&) {}, {S("720000"), S("720001"), S("720002"), S("720003")},
                     {S("FINANCES.TYPE_ENREG = 1"), S("order by 8,15")}, {kModes, S("BADGE_JETABLE")}},
        CasBordereau{"ChequesOnly", [](Choix& c) { c.modes.coches = {1}; }, {S("720000"), S("720001")},
                     {S(" and FINANCES.MODE in (1) ")}, {}},
        // The preset modes: every mode checked is listed all the same.
        CasBordereau{"PresetModesAllChecked", [](Choix& c) { c.modesBordereau = S("1,2"); },
                     {S("720000"), S("720001"), S("720002"), S("720003")}, {S(" and FINANCES.MODE in (1,2,3,4) ")}, {}},
        CasBordereau{"PresetModesTwoChecked", [](Choix& c) { c.modesBordereau = S("1,2"); c.modes.coches = {1, 2}; },
                     {S("720000"), S("720001"), S("720002")}, {S(" and FINANCES.MODE in (1,2) ")}, {}},
        CasBordereau{"PresetModesNoneChecked", [](Choix& c) { c.modesBordereau = S("1,2"); c.modes.coches = {}; },
                     {S("720000"), S("720001"), S("720002"), S("720003")}, {}, {kModes}},
        // The account names VENTILATION's alias; a receipt over two accounts is one row.
        CasBordereau{"OneAccount", [](Choix& c) { c.comptes.coches = {3}; }, {S("720000")}, {S(" and v.COMPTE in (3) ")},
                     {S("VENTILATION.COMPTE")}},
        CasBordereau{"TwoAccounts", [](Choix& c) { c.comptes.coches = {1, 3}; }, {S("720000")}, {}, {}},
        CasBordereau{"OneBank", [](Choix& c) { c.organismes.coches = {2}; }, {S("720001")},
                     {S(" and FINANCES.ORGANISME in (2) ")}, {}},
        CasBordereau{"OneTown", [](Choix& c) { c.compensations.coches = {1}; }, {S("720000")},
                     {S(" and FINANCES.COMPENSATION in (1) ")}, {}},
        CasBordereau{"TheIndividualsLists",
                     [](Choix& c) { c.conditionsIndividu = {S(" and INDIVIDU.ETABLISSEMENT in (2)")}; }, {S("720001")},
                     {}, {}},
        CasBordereau{"TheLogins", [](Choix& c) { c.conditionLogins = S(" and FINANCES.USER_LOGIN in ('caisse')"); },
                     {S("720001"), S("720003")}, {}, {}},
        CasBordereau{"NoPeriod",
                     [](Choix& c) {
                       // With no period, neither end is bound and other days come in: 720005 joins
                       // the four receipts of the day. The condition on the id keeps the school's
                       // other receipts out of the expected list.
                       c.periode = {};
                       c.conditionsIndividu = {S(" and FINANCES.ID >= 720000")};
                     },
                     {S("720000"), S("720001"), S("720002"), S("720003"), S("720005")}, {}, {S(":DEBUT")}},
        // With the badge sales: the badges' own conditions, never the individual's ones.
        CasBordereau{"WithBadges", [](Choix& c) { c.badges = true; },
                     {S("720000"), S("720001"), S("720002"), S("720003"), S("720000 BJ"), S("720001 BJ")},
                     {S(" UNION ALL "), S("left join individu i on i.id = 0 "), S("DIVISION.id = i.division"),
                      S("BADGE_JETABLE.DATE_ENC >= :BJ_DEBUT")},
                     {}},
        CasBordereau{"ChequesWithBadges",
                     [](Choix& c) {
                       // The mode applies to both halves, the establishment to the receipts alone:
                       // cheque 720001, of establishment 2, goes, while badge sale 720000 stays
                       // although it has no establishment.
                       c.badges = true;
                       c.modes.coches = {1};
                       c.conditionsIndividu = {S(" and INDIVIDU.ETABLISSEMENT in (1)")};
                     },
                     {S("720000"), S("720000 BJ")}, {S(" and BADGE_JETABLE.MODE in (1) ")}, {}},
        CasBordereau{"AccountWithBadges",
                     [](Choix& c) {
                       // One account list filters two columns, v.COMPTE for the receipts and
                       // BADGE_JETABLE.COMPTE for the badges, so one row of each kind is expected.
                       c.badges = true;
                       c.comptes.coches = {4};
                     },
                     {S("720003"), S("720000 BJ")}, {S(" and BADGE_JETABLE.COMPTE in (4) ")}, {}},
        CasBordereau{"BankAndTownWithBadges",
                     [](Choix& c) {
                       // The bank and the town must both match, in each half of the union.
                       c.badges = true;
                       c.organismes.coches = {2};
                       c.compensations.coches = {2};
                     },
                     {S("720001"), S("720000 BJ")}, {}, {}},
        CasBordereau{"SortedByDrawer", [](Choix& c) { c.tri = 0; c.badges = true; c.modes.coches = {1}; },
                     {S("720000 BJ"), S("720000"), S("720001")}, {S("order by 13,8")}, {}}),
    [](const ::testing::TestParamInfo<CasBordereau>& i) { return std::string(i.param.nom); });

// Looks at the columns themselves on one badge row and one receipt row, then on the same receipt
// with the logins off.
TEST_F(BordereauTest, ABadgeRowHasNoIndividualAndTheLoginColumn) {
  Choix c = choixDuJour();
  c.badges = true;
  c.logins = true;
  c.modes.coches = {1};
  RequeteBordereau(c).Appliquer(ds);
  ds.Open();
  // Locate moves the dataset to the badge sale, and the checks that follow read that row. ASSERT
  // stops the test here if the row is absent, as they would otherwise read another one.
  ASSERT_TRUE(ds.Locate(S("LETYPE"), S("BJ")));
  // The first seven are null because no individual is joined to a badge sale; LOGIN is null there
  // even with the logins on.
  for (const char* vide : {"BADGE", "NOM", "PRENOM", "ETABLISSEMENT", "DIVISION", "REGIME", "STATUT", "LOGIN"})
    EXPECT_TRUE(ds.FieldByName(S(vide)).IsNull()) << vide;
  EXPECT_EQ(ds.FieldByName(S("TIRE")).AsString(), S("LEROY ANNE"));
  EXPECT_EQ(ds.FieldByName(S("ORGANISME")).AsString(), S("CREDIT AGRICOLE"));
  EXPECT_EQ(ds.FieldByName(S("COMPENSATION")).AsString(), S("LYON"));
  EXPECT_EQ(ds.FieldByName(S("REFERENCE")).AsString(), S("0007701"));
  EXPECT_EQ(ds.FieldByName(S("MONTANT")).AsMoney(), Money::fromString(S("21")));
  // The id alone is enough here: with cheques only, a single badge sale remains, and it bears
  // another receipt's id.
  ASSERT_TRUE(ds.Locate(S("PIECE"), EB::ChequeHugo));
  EXPECT_EQ(ds.FieldByName(S("LOGIN")).AsString(), S("caisse"));
  EXPECT_EQ(ds.FieldByName(S("ETABLISSEMENT")).AsString(), S("C"));
  EXPECT_EQ(ds.FieldByName(S("MODE")).AsString(), S("Chèque"));
  EXPECT_EQ(ds.FieldByName(S("MONTANT")).AsMoney(), Money::fromString(S("30")));
  ds.Close();
  // Without logins the column is there, empty.
  c.logins = false;
  // The badges are still on, so this goes through the union again, with its null LOGIN in both
  // halves.
  RequeteBordereau(c).Appliquer(ds);
  ds.Open();
  ASSERT_TRUE(ds.Locate(S("PIECE"), EB::ChequeHugo));
  EXPECT_TRUE(ds.FieldByName(S("LOGIN")).IsNull());
  ds.Close();
}

// Two badge states, two login states and ten sorts give forty statements. They are prepared
// without being run, which is enough for the server to reject a wrong column, a union whose halves
// disagree or a sort position out of range.
TEST_F(BordereauTest, EveryVariantIsPreparedByTheServer) {
  QStringList requetes;
  for (bool badges : {false, true})
    for (bool logins : {false, true})
      for (int tri = 0; tri < Tris().size(); ++tri) {
        // Every list is partly checked and each free condition is filled, so that all the optional
        // fragments appear in the prepared text.
        Choix c = choixDuJour();
        c.badges = badges;
        c.logins = logins;
        c.tri = tri;
        c.modesBordereau = S("1");
        c.modes.coches = {1, 3};
        c.organismes.coches = {1};
        c.compensations.coches = {2};
        c.comptes.coches = {1, 4};
        c.conditionsIndividu = {S(" and INDIVIDU.REGIME in (1,2)")};
        c.conditionLogins = S(" and FINANCES.USER_LOGIN in ('admin')");
        requetes << RequeteBordereau(c).sql;
      }
  // An empty list means that no statement was refused.
  EXPECT_EQ(PreparerRequetes(*db, requetes), QStringList());
  EXPECT_EQ(Tris().size(), 10);
  // Holds TriParDefaut to the caption it stands for, should the sorts be reordered.
  EXPECT_EQ(Tris().at(TriParDefaut()).first, S("Date"));
}

// Follows the number through its life: null gives 1, storing 1 gives 2, storing 50 gives 51, and
// -1 gives no number.
TEST_F(BordereauTest, TheNumberTheSettingsAndTheAccountingOfficer) {
  // The blanks around "1,2" are there for the trimming checked further down.
  exec(S("update PARAM_APPLI set NUM_BORDEREAU_CHEQUE = null, BORDEREAU_MODES = ' 1,2 '"));
  exec(S("update PARAMETRES_GENERAUX set ETAT_MAXNBRENCAISS = 10"));
  EXPECT_EQ(ProchainNumero(*db), 1);
  EnregistrerNumero(*db, 1);
  EXPECT_EQ(ProchainNumero(*db), 2);
  EnregistrerNumero(*db, 50);
  // Read straight from the table, so that the stored value is checked apart from ProchainNumero.
  EXPECT_EQ(scalar(S("select NUM_BORDEREAU_CHEQUE from PARAM_APPLI")).toInt(), 50);
  EXPECT_EQ(ProchainNumero(*db), 51);
  exec(S("update PARAM_APPLI set NUM_BORDEREAU_CHEQUE = -1"));
  EXPECT_EQ(ProchainNumero(*db), std::nullopt) << "a negative number: unnumbered";
  EXPECT_EQ(ModesBordereau(*db), S("1,2"));
  EXPECT_EQ(MaxEncaissementsParGroupe(*db), 10);
  EXPECT_EQ(AgentComptable(*db), S("M. Agent"));
  exec(S("update PARAMETRES_GENERAUX set ETAT_MAXNBRENCAISS = null"));
  EXPECT_EQ(MaxEncaissementsParGroupe(*db), 0);
}

// These rules need no database, hence a plain TEST without the school.
TEST(BordereauRegles, TitleTemplateAndGroups) {
  EXPECT_EQ(Titre(false, {S("Chèque")}), S("Bordereau de remise de chèques"));
  EXPECT_EQ(Titre(true, {S("Espèces")}), S("Bordereau de remise : Espèces"));
  EXPECT_EQ(Titre(true, {S("Espèces"), S("Chèque")}), S("Bordereau de remise"));
  EXPECT_EQ(Titre(true, {}), S("Bordereau de remise"));
  EXPECT_EQ(CheminModele(0), S("Finances\\BordereauRemiseChequesPortrait"));
  EXPECT_EQ(CheminModele(1), S("Finances\\BordereauRemiseChequesPaysage"));
  // 25 receipts by ten: 0 for 1 to 10, 1 for 11 to 20, 2 for 21 to 25.
  QList<int> groupes;
  // A row without a group would show as -1 and upset the counts, which add up to the 25 rows.
  for (int row = 1; row <= 25; ++row) groupes << NumeroGroupe(row, 10).value_or(-1);
  EXPECT_EQ(groupes.count(0), 10);
  EXPECT_EQ(groupes.count(1), 10);
  EXPECT_EQ(groupes.count(2), 5);
  EXPECT_EQ(groupes.first(), 0);
  // Index 10 is row 11, the first row of the second group.
  EXPECT_EQ(groupes.at(10), 1);
  EXPECT_EQ(groupes.last(), 2);
  // Zero and negative sizes give no group, whatever the row.
  EXPECT_EQ(NumeroGroupe(1, 0), std::nullopt);
  EXPECT_EQ(NumeroGroupe(7, -3), std::nullopt);
}

}  // namespace
