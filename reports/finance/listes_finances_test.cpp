// The guardians', direct debits', refunds' and transfers' statements on the
// school with the reference reports' rows (platform/testing/school_informations.h),
// and the bank details' clean-up.
#include "reports/finance/listes_finances.h"
#include "app/data/listes_references.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/preparer_requetes.h"
#include "platform/testing/school_db.h"
#include "platform/testing/school_informations.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
namespace LF = ListesFinances;
namespace In = Ecole::Informations;

// Checks the SQL that ListesFinances builds, and its rules for labels and hidden rows, against
// known results. The fixture adds the report rows to the school database, publishes its connection
// as the global one and binds a dataset to it. Tests then build a statement from options and
// conditions, run it through lignes and compare the rows as text. The rule tests at the start need
// no database, and the last test changes the stored bank details themselves.
class ListesFinancesTest : public SchoolDbTest {
protected:
  // The order matters: the global connection must be set before the dataset is bound to it.
  void SetUp() override {
    SchoolDbTest::SetUp();
    In::Ajouter(*db);
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
    BindToGlobalConnection(ds);
  }
  // Undoes SetUp in reverse. The global pointer is cleared because it refers to a member of this
  // fixture, which is destroyed after the test.
  void TearDown() override {
    ds.Close();
    SetGlobalConnection(nullptr);
    sql.Close();
    SchoolDbTest::TearDown();
  }
  // Returns one string per row, the fields joined by "|", in the order the server gives them, so a
  // comparison also checks the sort. Closing first lets one test run several statements on the
  // same dataset.
  QStringList lignes(const QString& requete, std::initializer_list<const char*> champs) {
    ds.Close();
    ds.OpenSQL(requete);
    QStringList l;
    for (ds.First(); !ds.Eof(); ds.Next()) {
      QStringList v;
      for (const char* c : champs) v << ds.FieldByName(S(c)).AsString();
      l << v.join(S("|"));
    }
    return l;
  }
  QString rib(int id) { return scalar(S("select RIB from RESPONSABLE where ID = ?"), {id}).toString(); }
  SqlConnection sql;
  TZylClientDataSet ds;
};
}  // namespace

TEST(ListesFinancesRegles, SubServiceConditionAndLabels) {
  // Each list of ids is followed by a flag saying the whole list is ticked. With both flags true
  // no condition is needed, and "1 = 1" keeps the where clause valid.
  LF::TypesPrelevement tout{{0, 1}, true, {0, 1, 2}, true};
  EXPECT_EQ(LF::ConditionSousService(tout), QString());
  EXPECT_EQ(LF::WherePrelevements(QString(), tout), S(" where 1 = 1 "));
  // Only "Restauration Ticket - Solde": the condition right after " where ".
  const LF::TypesPrelevement ticketSolde{{}, false, {2}, false};
  EXPECT_TRUE(LF::WherePrelevements(QString(), ticketSolde)
                  .startsWith(S(" where ( (PORTE_MONNAIE.sous_service = 2  and PORTE_MONNAIE.PRELEV_MT_FIXE in (2)) ")));
  // Conditions arrive with a leading " and ", which must go when they come first: " and
  // INDIVIDU.regime in (1)" becomes " where INDIVIDU.regime in (1)".
  EXPECT_TRUE(LF::WherePrelevements(S(" and INDIVIDU.regime in (1)"), ticketSolde)
                  .startsWith(S(" where INDIVIDU.regime in (1) and ( (PORTE_MONNAIE.sous_service = 2")));
  // With no type ticked on either side, sub-services 1 and 2 are excluded and the other wallets
  // remain.
  EXPECT_EQ(LF::ConditionSousService({{}, false, {}, false}), S(" PORTE_MONNAIE.sous_service not in (1,2) "));
  EXPECT_EQ(LF::ConditionSousService({{1}, false, {}, false}),
            S(" (PORTE_MONNAIE.sous_service = 1  and PORTE_MONNAIE.PRELEV_MT_FIXE in (1)) "));
  struct Cas {
    int sousService, prelev;
    const char* attendu;
  };
  // The same debit code reads differently per sub-service: 1 is "Solde" for the flat rate but "Mt
  // fixe" for tickets. Sub-service 0 takes the service name passed in.
  for (const Cas& c : {Cas{1, 0, "Rest. Forfait Mt fixe"}, Cas{1, 1, "Rest. Forfait Solde"}, Cas{2, 0, "Rest. Ticket Conso"},
                       Cas{2, 1, "Rest. Ticket Mt fixe"}, Cas{2, 2, "Rest. Ticket Solde"}, Cas{0, 0, "Produits"}})
    EXPECT_EQ(LF::ServicePrelev(c.sousService, c.prelev, S("Produits")), S(c.attendu));
}

// The result has three values: 1 hides the row, 0 keeps it, and -1 means that no choice was made.
TEST(ListesFinancesRegles, HiddenRowsPerKindAndFilter) {
  const Money dix = Money::fromInt(10), zero;
  LF::OptionsResponsables general, bourses;
  bourses.bourses = true;
  struct Cas {
    const LF::OptionsResponsables* o;
    bool filtre;
    LF::SoldesLigne s;
    int attendu;
  };
  // The scholarship rows look at the first two amounts, the general ones at the balances after
  // them. With the filter on, 10 and -4 leave 6 and the row stays, while 10 and -10 leave 0 and it
  // is hidden.
  const QList<Cas> cas = {
      {&bourses, true, {dix, dix, zero, zero, zero}, 0},   // scholarships paid
      {&bourses, true, {zero, dix, zero, zero, zero}, 1},  // awarded, none paid
      {&bourses, false, {zero, dix, zero, zero, zero}, 0},
      {&bourses, false, {zero, zero, zero, zero, zero}, 1},
      {&general, true, {zero, zero, dix, -Money::fromInt(4), zero}, 0},  // in credit overall
      {&general, true, {zero, zero, dix, -dix, zero}, 1},
      {&general, false, {zero, zero, -dix, zero, zero}, -1},  // no filter: "Hide" not set
  };
  for (const Cas& c : cas) EXPECT_EQ(LF::Cacher(*c.o, c.filtre, c.s), c.attendu);
}

// Four options give 16 combinations, each with and without list conditions, so 32 guardian
// statements. The others bring the total to 44. They are only prepared, and the list returned must
// be empty.
TEST_F(ListesFinancesTest, EveryVariantIsAStatementTheServerAccepts) {
  QStringList requetes;
  const QString listes = S(" and INDIVIDU.ETABLISSEMENT in (1) and INDIVIDU.regime in (1,3)");
  for (bool bourses : {false, true})
    for (bool payeur : {false, true})
      for (bool preleve : {false, true})
        for (bool mail : {false, true}) {
          LF::OptionsResponsables o;
          o.bourses = bourses;
          o.responsablePrelevement = payeur;
          o.onlyPreleve = preleve;
          o.avecMail = mail;
          // Tied to the mail option rather than given a loop of its own, which would double the
          // variants.
          o.ribEnPlusIban = mail;
          for (const QString& l : {QString(), listes})
            requetes << LF::RequeteResponsables(o, LF::WhereResponsables(l, o, 2024, 2), S("6,7,2,3,1"));
        }
  const LF::TypesPrelevement types{{1}, false, {0, 2}, false};
  for (bool payeur : {false, true})
    for (const QString& l : {QString(), listes})
      requetes << LF::RequetePrelevements(LF::WherePrelevements(l, types), payeur, S("10,12,13,2,3"));
  // Both forms of the login text name a LOGIN column, so the result has the same columns whether
  // logins are in use or not.
  for (const QString& login : {S(", FINANCES.USER_LOGIN as LOGIN "), S(" , null as LOGIN ")}) {
    requetes << LF::RequeteRemboursements(login, listes + S(" and FINANCES.USER_LOGIN in ('admin')"), S("2,3"));
    requetes << LF::RequeteVirements(login, listes, S("20,2,3"));
  }
  requetes << RequeteListeTranchesQuotient() << LF::RequeteResponsablePrelev() << LF::RequeteNombreMails()
           << LF::RequeteServicesPrelevement();
  EXPECT_EQ(PreparerRequetes(*db, requetes), QStringList());
}

TEST_F(ListesFinancesTest, PayerVariantShowsTheGuardianWhenThePayerHasNoRib) {
  LF::OptionsResponsables o;
  o.responsablePrelevement = true;
  // The three individuals cover both outcomes: one line shows the payer, who has bank details, and
  // two show the guardian.
  const QString sql = LF::RequeteResponsables(o, LF::WhereResponsables(S(" and INDIVIDU.id in (5,7,9)"), o, 2024, 2), S("2,3"));
  EXPECT_EQ(lignes(sql, {"NOM", "PRENOM", "RESPONSABLE"}),
            (QStringList{S("BERNARD|Emma|BERNARD Claire"), S("DURAND|Manon|PAYEUR Avec RIB"), S("ROBERT|Jade|ROBERT Alain")}));
}

TEST_F(ListesFinancesTest, RefundsAndTransfersFilteredOnTheDebitedSide) {
  EXPECT_EQ(lignes(LF::RequeteRemboursements(S(" , null as LOGIN "), S(" and INDIVIDU.id in (3)"), S("2,3")),
                   {"NOM", "MONTANT", "RIB"}),
            QStringList{S("DUPONT|12.5|18206.00001.09876543210.98")});
  const QString vers = LF::RequeteVirements(S(", FINANCES.USER_LOGIN as LOGIN "), S(" and INDIVIDU.id in (3)"), S("2,3"));
  // One transfer of 5 from Chloé (3) to Nathan (4) gives a single line carrying both names.
  // Filtering on 4 just below finds nothing.
  EXPECT_EQ(lignes(vers, {"PRENOM", "PRENOM2", "MONTANT", "LOGIN"}), QStringList{S("Chloé|Nathan|5|admin")});
  EXPECT_EQ(lignes(LF::RequeteVirements(S(" , null as LOGIN "), S(" and INDIVIDU.id in (4)"), S("2,3")), {"NOM"}),
            QStringList()) << "Nathan was credited, not debited";
}

// A line taken off a transfer in the movement's editor stays marked
// withdrawn and moves no money: the list shows the transfer as it stands.
TEST_F(ListesFinancesTest, ALineTakenOffATransferIsNotListed) {
  const QString vers = LF::RequeteVirements(S(" , null as LOGIN "), S(" and INDIVIDU.id in (3)"), S("2,3"));
  // Copies the debit line of individual 3's transfer with an amount of 2.00 and SUPPRESSION set to
  // 1. A statement that ignored the mark would show an extra line or another amount.
  exec(S("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, PRELEVEMENT, SUPPRESSION, VENTIL_ON) "
         "select gen_id(VENTILATION, 1), v.ENCAISSEMENT, v.PORTE_MONNAIE, 2.00, v.PRELEVEMENT, 1, v.VENTIL_ON "
         "from VENTILATION v join FINANCES f on f.ID = v.ENCAISSEMENT join PORTE_MONNAIE pm on pm.ID = v.PORTE_MONNAIE "
         "where f.TYPE_ENREG = 4 and pm.INDIVIDU = 3 and v.PRELEVEMENT = 1"));
  // Makes sure the copy found exactly one line; had it inserted nothing, the last check would
  // prove nothing.
  ASSERT_EQ(scalar(S("select count(*) from VENTILATION where SUPPRESSION = 1 and MONTANT = 2.00")).toInt(), 1);
  EXPECT_EQ(lignes(vers, {"PRENOM", "PRENOM2", "MONTANT", "MONTANT2"}), QStringList{S("Chloé|Nathan|5|5")});
}

TEST_F(ListesFinancesTest, BankDetailsLoseTheirDotsInOneTransaction) {
  // A refused row leaves every row as it was.
  exec(S("create exception E_TEST_RIB 'refusé'"));
  // Refuses one row only, so the update can fail after other rows have already been changed.
  exec(S("create trigger T_TEST_RIB for RESPONSABLE before update as begin "
         "if (new.ID = 519004) then exception E_TEST_RIB; end"));
  EXPECT_THROW(LF::RIBupdate(*db, S("RESPONSABLE"), S("RIB")), Error);
  // The dots must still be there after the exception: a partial clean-up would leave two formats
  // in the column.
  EXPECT_EQ(rib(In::RibAvecPoints), S("20041.00001.01234567890.12"));
  // The trigger would refuse the real run below as well.
  exec(S("drop trigger T_TEST_RIB"));

  // Counted beforehand, since no dotted row is left to count after the clean-up. RIBupdate must
  // return this same number.
  const int avecPoints = scalar(S("select count(*) from RESPONSABLE where RIB containing '.'")).toInt();
  EXPECT_GE(avecPoints, 2);
  EXPECT_EQ(LF::RIBupdate(*db, S("RESPONSABLE"), S("RIB")), avecPoints);
  EXPECT_EQ(scalar(S("select count(*) from RESPONSABLE where RIB containing '.'")).toInt(), 0);
  EXPECT_EQ(rib(In::RibAvecPoints), S("20041000010123456789012"));
  // Groups of 5, 5, 11 and 2 digits make 23 once the three dots are gone.
  EXPECT_EQ(rib(In::RibAvecPoints).size(), 23);
  EXPECT_EQ(rib(1), S("FR7620041000010123456789063")) << "no dot: untouched";
  // Read without rib(), whose conversion to text would make NULL look like an empty string.
  EXPECT_TRUE(scalar(S("select RIB from RESPONSABLE where ID = ?"), {In::SansRib}).isNull()) << "NULL stays NULL";
  EXPECT_EQ(rib(In::PayeurSansRib), QString()) << "an empty one stays empty";
  // Goes through each listed table and column. FINANCES had not been cleaned yet, so the last
  // check shows that its RIB column is in the list.
  for (const auto& [table, colonne] : LF::ColonnesRIB()) LF::RIBupdate(*db, table, colonne);
  EXPECT_EQ(scalar(S("select RIB from FINANCES where ID = ?"), {In::Remboursement}).toString(), S("18206000010987654321098"));
}
