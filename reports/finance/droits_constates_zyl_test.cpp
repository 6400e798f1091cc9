// The receivables statement per workstation on its school: the rows of
// pupils with and without regime periods, the regime filter, the
// reconstatation comparison, two workstations, validation, a cancelled run,
// the totals, the legacy table's migration and every statement prepared;
// the reconstated records with their remittance orders' days.
#include "reports/finance/droits_constates_zyl.h"
#include "finance/monnaie_test_support.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/db/schema_runner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/preparer_requetes.h"
#include "platform/testing/school_droits_constates_zyl.h"
#include <gtest/gtest.h>

// Found by argument-dependent lookup, so a failed EXPECT_EQ prints an amount as decimal text
// instead of raw bytes. It has to stay in the same namespace as Money, outside the anonymous one
// below.
static void PrintTo(const Money& m, std::ostream* os) { *os << m.toString().toStdString(); }

namespace {
namespace Dc = Ecole::DroitsConstatesZyl;
Money M(const char* t) { return Money::fromString(QString::fromLatin1(t)); }

// The helpers read the stored rows back from R_DROITS_CONSTATES_NEW, so the tests check what a run
// wrote to the database and not what the engine holds in memory.
class DroitsConstatesZylTest : public MonnaieTest {
protected:
  // The base SetUp comes first because Ajouter needs an open db to put the school's data in. The
  // default selection filters by establishment alone; a test that narrows sel changes just its own
  // fixture.
  void SetUp() override {
    MonnaieTest::SetUp();
    Dc::Ajouter(*db);
    sel.Etablissements = S("INDIVIDU.ETABLISSEMENT = 517000");
  }
  // One stored value of the individual's row of that computer.
  QVariant valeur(const QString& poste, int individu, const char* colonne) {
    // The column name is pasted into the text because SQL cannot bind an identifier; the computer
    // and the individual are bound. Asking for INDIVIDU tests for the row itself: the WHERE clause
    // matches on it, so it cannot be null in a row that exists.
    return scalar(S("select ") + S(colonne) + S(" from R_DROITS_CONSTATES_NEW where COMPUTER = ? and INDIVIDU = ?"),
                  {poste, individu});
  }
  Money montant(const QString& poste, int individu, const char* colonne) {
    // A null column reads as a zero amount here. Where null and 0 mean different things, as for
    // DU_FAMILLE, the test must also call valeur().isNull().
    const QVariant v = valeur(poste, individu, colonne);
    return v.isNull() ? Money() : v.value<Money>();
  }
  int lignes(const QString& poste) {
    return scalar(S("select count(*) from R_DROITS_CONSTATES_NEW where COMPUTER = ?"), {poste}).toInt();
  }
  // The number completes the column name, so 2 reads MONTANT2. Expected amounts of periods come
  // from the pupil's own record, which keeps the tests in step with the school's data.
  Money periode(int individu, int n) {
    return scalar(S("select MONTANT%1 from RECONSTATATION where INDIVIDU = ?").arg(n), {individu}).value<Money>();
  }
  TSelectionDroitsConstates sel;
};
}  // namespace

TEST_F(DroitsConstatesZylTest, RowsOfPeriodsOrdersAndBalances) {
  TDroitsConstatesZyl dc(*db, S("POSTE-A"));
  // An assertion that stops the test: the REGIME_SELECT checks below would make no sense on a
  // table without that column.
  ASSERT_TRUE(dc.RegimeSelectUtilisable);
  // Eve has nothing to compute, Fred's row is all zeros.
  EXPECT_EQ(dc.Calculer(sel), 4);
  EXPECT_TRUE(valeur(S("POSTE-A"), Dc::Eve, "INDIVIDU").isNull());
  EXPECT_TRUE(valeur(S("POSTE-A"), Dc::Fred, "INDIVIDU").isNull());
  // Ana without periods: period 1 from the procedure, the order without
  // regime apart, and what she owes.
  EXPECT_EQ(valeur(S("POSTE-A"), Dc::Ana, "REGIME1").toString(), S("FORFAIT 4 JOURS"));
  EXPECT_EQ(valeur(S("POSTE-A"), Dc::Ana, "RG1_JOURS_BRUT").toInt(), 56);
  EXPECT_EQ(montant(S("POSTE-A"), Dc::Ana, "RG1_MONTANT_BRUT"), M("170.40"));
  EXPECT_EQ(valeur(S("POSTE-A"), Dc::Ana, "RG1_JOURS_REMISE_ORDRE").toInt(), 2);
  EXPECT_EQ(montant(S("POSTE-A"), Dc::Ana, "RG1_REMISE_ORDRE"), M("5.68"));
  // The order without regime keeps its own column. Were it merged into period 1, RG1_REMISE_ORDRE
  // would be 8.68 (5.68 + 3.00).
  EXPECT_EQ(montant(S("POSTE-A"), Dc::Ana, "REMISE_ORDRE_SANS_REGIME"), M("3.00"));
  EXPECT_TRUE(valeur(S("POSTE-A"), Dc::Ana, "REGIME2").isNull());
  EXPECT_EQ(valeur(S("POSTE-A"), Dc::Ana, "REGIME_SELECT").toString(), S("FORFAIT 4 JOURS"));
  // Balances: -12.50 is owed, 3.00 is not.
  struct Cas {
    int individu;
    const char *solde, *du;
  };
  for (const Cas& c : {Cas{Dc::Ana, "-12.50", "12.50"}, Cas{Dc::Cleo, "3.00", "0"}}) {
    EXPECT_EQ(montant(S("POSTE-A"), c.individu, "SOLDE_FORFAIT"), M(c.solde)) << c.individu;
    EXPECT_EQ(montant(S("POSTE-A"), c.individu, "DU_FAMILLE"), M(c.du)) << c.individu;
    // montant() turns null into zero, so the comparison above cannot tell them apart. A family
    // that owes nothing gets a written 0; null is what a pupil gets whose current regime is
    // filtered out.
    EXPECT_FALSE(valeur(S("POSTE-A"), c.individu, "DU_FAMILLE").isNull());
  }
  // Ben's two periods with the order of the first, Dan's three.
  EXPECT_EQ(valeur(S("POSTE-A"), Dc::Ben, "REGIME1").toString(), S("FORFAIT 4 JOURS"));
  EXPECT_EQ(valeur(S("POSTE-A"), Dc::Ben, "RG1_JOURS_BRUT").toInt(), 20);
  EXPECT_EQ(montant(S("POSTE-A"), Dc::Ben, "RG1_MONTANT_BRUT"), periode(Dc::Ben, 1));
  EXPECT_EQ(valeur(S("POSTE-A"), Dc::Ben, "RG1_JOURS_REMISE_ORDRE").toInt(), 1);
  EXPECT_EQ(montant(S("POSTE-A"), Dc::Ben, "RG1_REMISE_ORDRE"), M("3.04"));
  EXPECT_EQ(valeur(S("POSTE-A"), Dc::Ben, "REGIME2").toString(), S("FORFAIT 5 JOURS"));
  EXPECT_EQ(valeur(S("POSTE-A"), Dc::Ben, "RG2_JOURS_BRUT").toInt(), 40);
  EXPECT_EQ(montant(S("POSTE-A"), Dc::Ben, "RG2_MONTANT_BRUT"), periode(Dc::Ben, 2));
  EXPECT_EQ(montant(S("POSTE-A"), Dc::Ben, "RG2_REMISE_ORDRE"), Money());
  EXPECT_TRUE(valeur(S("POSTE-A"), Dc::Ben, "REGIME3").isNull());
  EXPECT_EQ(montant(S("POSTE-A"), Dc::Ben, "REMISE_ORDRE_SANS_REGIME"), M("2.00"));
  // Without a regime filter Ben's selected regime is that of his second period. With only regime 1
  // checked the same column holds FORFAIT 4 JOURS, so its value depends on the selection of the
  // run.
  EXPECT_EQ(valeur(S("POSTE-A"), Dc::Ben, "REGIME_SELECT").toString(), S("FORFAIT 5 JOURS"));
  EXPECT_EQ(valeur(S("POSTE-A"), Dc::Dan, "REGIME3").toString(), S("INTERNE"));
  EXPECT_EQ(valeur(S("POSTE-A"), Dc::Dan, "RG3_JOURS_BRUT").toInt(), 30);
  EXPECT_EQ(montant(S("POSTE-A"), Dc::Dan, "RG3_MONTANT_BRUT"), periode(Dc::Dan, 3));
  // Guards the line above: if the third period's amount were zero, a null or unwritten column
  // would pass the comparison too.
  EXPECT_GT(periode(Dc::Dan, 3), Money());
}

// A name, a first name, a division and a regime as long as their columns
// are stored whole in the individual's row.
// An older database may hold two scholarship records for one pupil: his
// row is computed and stored once, not once per record.
TEST_F(DroitsConstatesZylTest, APupilWithTwoScholarshipRecordsHasOneRow) {
  // Two records are added for Ana, so a query that joins the scholarships without care would
  // return her at least twice.
  for (int id : {517990, 517991})
    exec(S("insert into BOURSE_INDIV (ID, INDIVIDU, PART, TAUX, JOURS) values (%1, %2, 2, 0, 90)").arg(id).arg(Dc::Ana));
  TDroitsConstatesZyl dc(*db, S("POSTE-A"));
  // Still four rows, as without the extra records; the count below then makes sure that Ana's is
  // there exactly once.
  EXPECT_EQ(dc.Calculer(sel), 4);
  EXPECT_EQ(scalar(S("select count(*) from R_DROITS_CONSTATES_NEW where COMPUTER = 'POSTE-A' and INDIVIDU = ?"), {Dc::Ana})
                .toInt(),
            1);
}

TEST_F(DroitsConstatesZylTest, TheLongestNamesAndDesignationsAreStoredWhole) {
  // Repeats the suffix until the text is long enough, then cuts it to exactly n characters. For
  // the 50-character name, the 10 of "DE LA TOUR" grow by 12 to 22, 34, 46 and 58, then are cut to
  // 50. The accents take two bytes each in UTF-8, so a column measured in bytes would be too
  // short, and the apostrophes would break a value pasted unquoted into SQL.
  auto texte = [](const QString& debut, int n) {
    QString t = debut;
    while (t.size() < n) t += S(" d'Ân-Éloïse");
    return t.left(n);
  };
  const QString nom = texte(S("DE LA TOUR"), 50);
  const QString prenom = texte(S("Marie-Charlotte"), 100);
  const QString division = texte(S("2NDE"), 40);
  const QString regime = texte(S("FORFAIT"), 50);
  exec(S("update INDIVIDU set NOM = ?, PRENOM = ? where ID = ?"), {nom, prenom, Dc::Ana});
  exec(S("update DIVISION set DESIGNATION = ? where ID = (select DIVISION from INDIVIDU where ID = ?)"), {division, Dc::Ana});
  exec(S("update REGIME set DESIGNATION = ? where ID = (select REGIME from INDIVIDU where ID = ?)"), {regime, Dc::Ana});
  // Built after the updates, so any caption the engine loads at construction is already the long
  // one.
  TDroitsConstatesZyl dc(*db, S("POSTE-A"));
  dc.Calculer(sel);
  // Compared as UTF-8 standard strings so that a failure shows readable text and the place where
  // it was cut.
  EXPECT_EQ(valeur(S("POSTE-A"), Dc::Ana, "NOM").toString().toStdString(), nom.toStdString());
  EXPECT_EQ(valeur(S("POSTE-A"), Dc::Ana, "PRENOM").toString().toStdString(), prenom.toStdString());
  EXPECT_EQ(valeur(S("POSTE-A"), Dc::Ana, "DIVISION").toString().toStdString(), division.toStdString());
  EXPECT_EQ(valeur(S("POSTE-A"), Dc::Ana, "REGIME_COURANT").toString().toStdString(), regime.toStdString());
}

TEST_F(DroitsConstatesZylTest, RegimeFilterKeepsCheckedPeriodsAndEmptiesWhatIsDueOfUncheckedRegimes) {
  TDroitsConstatesZyl dc(*db, S("POSTE-A"));
  sel.RegimesFiltrent = true;
  sel.Regimes = {1};
  // The ids and the captions must describe the same regimes: the ids decide which periods a run
  // keeps, while the report's query compares captions, since that is what the rows store.
  sel.RegimesLibelles = {S("FORFAIT 4 JOURS")};
  dc.Calculer(sel);
  // Ana (four days) and Ben and Dan (a four-day period); Cléo is out.
  EXPECT_EQ(lignes(S("POSTE-A")), 3);
  EXPECT_EQ(montant(S("POSTE-A"), Dc::Ana, "DU_FAMILLE"), M("12.50"));
  // Ben: only his four-day period; his current regime is not checked, so
  // his balances are not written and what he owes stays empty.
  EXPECT_EQ(valeur(S("POSTE-A"), Dc::Ben, "REGIME1").toString(), S("FORFAIT 4 JOURS"));
  EXPECT_TRUE(valeur(S("POSTE-A"), Dc::Ben, "REGIME2").isNull());
  EXPECT_TRUE(valeur(S("POSTE-A"), Dc::Ben, "RG2_MONTANT_BRUT").isNull());
  EXPECT_TRUE(valeur(S("POSTE-A"), Dc::Ben, "DU_FAMILLE").isNull());
  EXPECT_TRUE(valeur(S("POSTE-A"), Dc::Ben, "SOLDE_FORFAIT").isNull());
  EXPECT_EQ(valeur(S("POSTE-A"), Dc::Ben, "REGIME_SELECT").toString(), S("FORFAIT 4 JOURS"));
  EXPECT_EQ(valeur(S("POSTE-A"), Dc::Dan, "REGIME1").toString(), S("FORFAIT 4 JOURS"));
  EXPECT_TRUE(valeur(S("POSTE-A"), Dc::Dan, "REGIME3").isNull());
  // The report's rows compare the stored periods by caption.
  Transaction tr(*db, Isolation::ReadOnly);
  Statement s(tr, dc.RequeteEtat(sel, false, 0));
  // RequeteEtat leaves :POSTE open, and the caller must bind it before opening. Sort 0 is by name,
  // which is why the first names can be compared as an ordered list.
  s.setParam(S("POSTE"), S("POSTE-A"));
  s.open();
  QStringList prenoms;
  while (s.next()) prenoms << s.value(S("PRENOM")).toString();
  EXPECT_EQ(prenoms, (QStringList{S("Ana"), S("Ben"), S("Dan")}));
}

TEST_F(DroitsConstatesZylTest, ReconstatationShowsOnlyChangedAndNewRowsSavedFirst) {
  TDroitsConstatesZyl dc(*db, S("POSTE-A"));
  dc.Calculer(sel);
  // Validation turns the four rows into the saved set, which leaves none under the workstation's
  // name.
  dc.Valider();
  EXPECT_EQ(lignes(DroitsConstatesZyl::PosteSauve), 4);
  EXPECT_EQ(lignes(S("POSTE-A")), 0);
  // Cléo was never saved; Ben's saved first period differs.
  exec(S("delete from R_DROITS_CONSTATES_NEW where INDIVIDU = ?"), {Dc::Cleo});
  // No condition on COMPUTER is needed as long as this runs before the second Calculer: at this
  // point the table holds saved rows alone. Done later, it would change the new row as well and
  // hide the difference.
  exec(S("update R_DROITS_CONSTATES_NEW set RG1_MONTANT_BRUT = 1 where INDIVIDU = ?"), {Dc::Ben});
  dc.Calculer(sel);
  Transaction tr(*db, Isolation::ReadOnly);
  Statement s(tr, dc.RequeteEtat(sel, true, 0));
  s.setParam(S("POSTE"), S("POSTE-A"));
  s.open();
  QStringList vus;
  while (s.next()) vus << s.value(S("COMPUTER")).toString() + S(" ") + s.value(S("PRENOM")).toString();
  // Ana and Dan are computed again with the same figures, so they drop out. Ben differs and shows
  // both rows, the saved one first; Cléo has no saved row to compare with and shows just her new
  // one.
  EXPECT_EQ(vus, (QStringList{S("<Saved> Ben"), S("POSTE-A Ben"), S("POSTE-A Cléo")}));
}

TEST_F(DroitsConstatesZylTest, WorkstationsKeepTheirRowsAndValidationReplacesOnlyItsIndividuals) {
  TDroitsConstatesZyl a(*db, S("POSTE-A")), b(*db, S("POSTE-B"));
  b.Calculer(sel);
  b.Valider();
  // 7 is a marker that no computed row of these pupils contains: a saved row that still has it was
  // left alone, and one that lost it was replaced.
  exec(S("update R_DROITS_CONSTATES_NEW set AIDES = 7 where COMPUTER = '<Saved>'"));
  // Gives POSTE-B four rows awaiting validation, which must survive the validation done by
  // POSTE-A.
  b.Calculer(sel);
  TSelectionDroitsConstates ana;
  // The picker's individuals take the place of the other conditions, so no establishment is needed
  // to select Ana.
  ana.Individus = {Dc::Ana};
  a.Calculer(ana);
  EXPECT_EQ(lignes(S("POSTE-A")), 1);
  EXPECT_EQ(lignes(S("POSTE-B")), 4);
  a.Valider();
  // Ana's saved row is the new one, once; the others keep theirs.
  EXPECT_EQ(scalar(S("select count(*) from R_DROITS_CONSTATES_NEW where COMPUTER = '<Saved>' and INDIVIDU = ?"),
                   {Dc::Ana}).toInt(), 1);
  EXPECT_EQ(montant(DroitsConstatesZyl::PosteSauve, Dc::Ana, "AIDES"), Money());
  EXPECT_EQ(montant(DroitsConstatesZyl::PosteSauve, Dc::Ben, "AIDES"), M("7"));
  // Three saved rows kept plus Ana's replaced one. A validation that cleared the whole saved set
  // would leave 1, and one that did not delete first would leave 5.
  EXPECT_EQ(lignes(DroitsConstatesZyl::PosteSauve), 4);
  EXPECT_EQ(lignes(S("POSTE-B")), 4);
  b.Supprimer();
  EXPECT_EQ(lignes(S("POSTE-B")), 0);
  EXPECT_EQ(lignes(DroitsConstatesZyl::PosteSauve), 4);
}

TEST_F(DroitsConstatesZylTest, CancelledRunWritesNothing) {
  TDroitsConstatesZyl dc(*db, S("POSTE-A"));
  int appels = 0;
  try {
    // The first two calls return true and the third returns false, so the run is stopped after it
    // has begun. This is what makes the count of 0 below a test of the rollback.
    dc.Calculer(sel, [&](int, int) { return ++appels < 3; });
    // FAIL records the failure and returns from the test; it does not throw, so the handler below
    // cannot swallow it.
    FAIL() << "no cancel";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), S("Opération annulée"));
  }
  EXPECT_EQ(lignes(S("POSTE-A")), 0);
}

TEST_F(DroitsConstatesZylTest, TotalsOfTheRun) {
  TDroitsConstatesZyl dc(*db, S("POSTE-A"));
  dc.Calculer(sel);
  // Runs the totals in a short read-only transaction and copies the figures into a map, so they
  // remain usable once the statement and the transaction are gone.
  const auto totaux = [&](const QString& where) {
    Transaction tr(*db, Isolation::ReadOnly);
    Statement s(tr, dc.RequeteTotaux(where));
    // Bound only if the WHERE text contains it, because the texts for saved rows, new rows and
    // plain mode need not all name the workstation.
    if (where.contains(S(":POSTE"))) s.setParam(S("POSTE"), S("POSTE-A"));
    s.execute();
    QVariantMap m;
    for (const char* c : {"NOMBRE", "MONTANT_BRUT", "REMISE_ORDRE", "SOLDE_FORFAIT_CRED", "N_BN_MONTANT"})
      m.insert(S(c), s.value(S(c)));
    return m;
  };
  // Reconstatation mode must be on here: in plain mode the WHERE text keeps no row and every total
  // would be empty.
  const QVariantMap n = totaux(dc.WhereNouveauxTotaux(sel, true));
  EXPECT_EQ(n[S("NOMBRE")].toInt(), 4);
  // The gross total adds the three period columns over all rows: Ana's single period, Ben's two,
  // Cléo's 213.00 and Dan's three.
  const Money brut = M("170.40") + periode(Dc::Ben, 1) + periode(Dc::Ben, 2) + M("213.00") + periode(Dc::Dan, 1) +
                     periode(Dc::Dan, 2) + periode(Dc::Dan, 3);
  EXPECT_EQ(n[S("MONTANT_BRUT")].value<Money>(), brut);
  // Orders with and without a regime are added together: 5.68 + 3.00 for Ana and 3.04 + 2.00 for
  // Ben give 13.72.
  EXPECT_EQ(n[S("REMISE_ORDRE")].value<Money>(), M("13.72"));
  // Sums credits alone: Cléo's 3.00 counts, and Ana's -12.50 is not set against it, which would
  // have given -9.50.
  EXPECT_EQ(n[S("SOLDE_FORFAIT_CRED")].value<Money>(), M("3.00"));
  EXPECT_EQ(n[S("N_BN_MONTANT")].toInt(), 0);
  // Nothing saved yet; in plain mode both totals keep no row.
  EXPECT_EQ(totaux(dc.WhereAnciensTotaux(sel, true))[S("NOMBRE")].toInt(), 0);
  EXPECT_EQ(totaux(dc.WhereNouveauxTotaux(sel, false))[S("NOMBRE")].toInt(), 0);
}

// Amounts near ten million in every amount column of the run (the largest
// the school's amounts hold): the totals and the report's rows are summed
// exactly, no figure past its type.
TEST_F(DroitsConstatesZylTest, TotalsOfTheLargestAmountsAreExact) {
  TDroitsConstatesZyl dc(*db, S("POSTE-A"));
  ASSERT_EQ(dc.Calculer(sel), 4);
  const Money grand = M("9999999.99");
  QStringList affectations;
  // Taking the column list from the engine keeps this test complete when an amount column is added
  // there.
  for (const QString& c : DroitsConstatesZyl::ColonnesNulles()) affectations << c + S(" = ?");
  {
    Transaction tr(*db);
    // One value per placeholder of the SET list, then the workstation for the WHERE clause; the
    // values must follow the order of the question marks.
    QVariantList valeurs(affectations.size(), QVariant::fromValue(grand));
    valeurs << S("POSTE-A");
    executeSql(tr, S("update R_DROITS_CONSTATES_NEW set ") + affectations.join(S(", ")) + S(" where COMPUTER = ?"),
               valeurs);
    // Committed before the reads, which run in transactions of their own and would not see the
    // change otherwise.
    tr.commit();
  }
  const int n = lignes(S("POSTE-A"));
  Money parLigneBrut, parLigneRemise;
  // Three gross amounts make up a row's MONTANT_BRUT, but four make up its REMISE_ORDRE: the three
  // periods' orders and the one without regime. A row thus gives 29999999.97 and 39999999.96.
  // Counted in cents, both exceed the 2147483647 that a 32-bit integer can hold.
  for (int k = 0; k < 3; ++k) parLigneBrut += grand;
  for (int k = 0; k < 4; ++k) parLigneRemise += grand;
  Money brut, remise, colonne;
  for (int i = 0; i < n; ++i) {
    brut += parLigneBrut;
    remise += parLigneRemise;
    colonne += grand;
  }
  Transaction tr(*db, Isolation::ReadOnly);
  Statement t(tr, dc.RequeteTotaux(dc.WhereNouveauxTotaux(sel, true)));
  t.setParam(S("POSTE"), S("POSTE-A"));
  // A sum too large for its SQL type is raised by the server as an error when the statement runs,
  // so the exception itself is part of what is tested.
  ASSERT_NO_THROW(t.execute());
  EXPECT_EQ(t.value(S("NOMBRE")).toInt(), n);
  EXPECT_EQ(t.value(S("MONTANT_BRUT")).value<Money>(), brut);
  EXPECT_EQ(t.value(S("REMISE_ORDRE")).value<Money>(), remise);
  // Every amount was set positive, so the credit total equals the plain column total here.
  for (const char* c : {"SOLDE_FORFAIT_ANTERIEUR", "DEJA_PAYE", "AIDES", "BN_MONTANT", "PRINCIPE_MONTANT",
                        "QUALIFICATION_MONTANT", "DEDUIT_FORFAIT", "SOLDE_FORFAIT", "SOLDE_FORFAIT_CRED", "A_VERSER"})
    EXPECT_EQ(t.value(S(c)).value<Money>(), colonne) << c;
  // Nothing has been saved in this test, so reconstatation mode shows all the rows as new, and
  // both modes must return the same number.
  for (bool recon : {true, false}) {
    Statement r(tr, dc.RequeteEtat(sel, recon, 0));
    r.setParam(S("POSTE"), S("POSTE-A"));
    ASSERT_NO_THROW(r.open());
    int vues = 0;
    while (r.next()) {
      ++vues;
      for (const char* c : {"RG1_MONTANT_BRUT", "RG3_REMISE_ORDRE", "REMISE_ORDRE_SANS_REGIME", "DU_FAMILLE"})
        EXPECT_EQ(r.value(S(c)).value<Money>(), grand) << c;
    }
    // Without this count, a query that returned no row would pass the loop unnoticed.
    EXPECT_EQ(vues, n);
  }
  tr.commit();
}

TEST_F(DroitsConstatesZylTest, EveryStatementIsAccepted) {
  TDroitsConstatesZyl dc(*db, S("POSTE-A"));
  TSelectionDroitsConstates regimes = sel, individus, vide;
  regimes.RegimesFiltrent = true;
  regimes.Regimes = {1, 2};
  // The apostrophe is deliberate: captions end up inside the SQL text, and one that was not
  // escaped would break the statement.
  regimes.RegimesLibelles = {S("FORFAIT 4 JOURS"), S("L'AUTRE")};
  regimes.Divisions = S("INDIVIDU.DIVISION in (2)");
  regimes.Statuts = S("INDIVIDU.STATUT in (1)");
  individus.Individus = {Dc::Ana, Dc::Ben};
  QStringList requetes;
  // Each selection gives 13 statements: one for the individuals, then four sorts and two totals in
  // each of the two modes. The four selections make 52, and the reconstated records below add 8.
  for (const TSelectionDroitsConstates& s : {sel, regimes, individus, vide}) {
    requetes << dc.RequeteIndividus(s);
    for (bool recon : {false, true}) {
      for (int tri = 0; tri < 4; ++tri) requetes << dc.RequeteEtat(s, recon, tri);
      requetes << dc.RequeteTotaux(dc.WhereAnciensTotaux(s, recon)) << dc.RequeteTotaux(dc.WhereNouveauxTotaux(s, recon));
    }
  }
  Reconstatation::TSelection r{S("INDIVIDU.ETABLISSEMENT in (517000)"), S("INDIVIDU.DIVISION in (2,3)"),
                               S("INDIVIDU.REGIME in (2)")};
  for (int tri = 0; tri < 4; ++tri)
    requetes << Reconstatation::GetRequeteReconstatation(r, tri)
             << Reconstatation::GetRequeteReconstatation(Reconstatation::TSelection(), tri);
  // Comparing with an empty list makes a failure print what was reported, instead of a bare true
  // or false.
  EXPECT_EQ(PreparerRequetes(*db, requetes), QStringList());
}

TEST_F(DroitsConstatesZylTest, ReconstatedRecordsWithTheirOrdersDays) {
  Reconstatation::TSelection r;
  r.Etablissements = S("INDIVIDU.ETABLISSEMENT in (517000)");
  const QList<Reconstatation::TDetail> d = Reconstatation::Details(*db, Reconstatation::GetRequeteReconstatation(r, 0));
  QStringList vus;
  for (const Reconstatation::TDetail& x : d)
    vus << QStringLiteral("%1 %2 %3-%4=%5").arg(x.Individu).arg(x.RegimeDes).arg(x.JoursReconstater).arg(x.JoursRO).arg(x.Jours());
  // One line per period that has a regime, in period order. Ben's first period has 20 days less 1
  // day of remittance order, hence 19; his order without regime takes nothing off. Ana has no
  // periods and so no line.
  EXPECT_EQ(vus, (QStringList{S("517002 FORFAIT 4 JOURS 20-1=19"), S("517002 FORFAIT 5 JOURS 40-0=40"),
                              S("517004 FORFAIT 4 JOURS 10-0=10"), S("517004 FORFAIT 5 JOURS 20-0=20"),
                              S("517004 INTERNE 30-0=30")}));
}

// A remittance order's days count once, however many lines it was ventilated
// on, and never through a line taken off it in the movement's editor.
TEST_F(DroitsConstatesZylTest, AnOrdersDaysCountOnceWhateverItsLines) {
  // Ben's order of 3.04 is split into 2.00 and 1.04 on the same wallet, so its total stays the
  // same while its lines double.
  exec("update VENTILATION set MONTANT = 2.00 where ID = 517003");
  exec("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, PRELEVEMENT, SUPPRESSION, VENTIL_ON) "
       "values (517990, 517003, 517002, 1.04, 0, 0, 1)");
  exec("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, PRELEVEMENT, SUPPRESSION, VENTIL_ON, "
       "DATE_DELETE) values (517991, 517003, 517002, 3.04, 0, 1, 1, '2025-01-10')");
  // Adding up the order's days line by line would give 2 with the split, or 3 with the withdrawn
  // line as well.
  EXPECT_EQ(Reconstatation::GetJoursRO(*db, 517002, 1), 1);
}

// Ana's order of her regime (2 days, 5.68) ventilated on two lines of her
// flat-rate wallet, and a line of 4.00 taken off it: her current regime's
// order still counts 2 days and 5.68.
TEST_F(DroitsConstatesZylTest, TheCurrentRegimesOrderCountsOnceAndWithoutItsWithdrawnLine) {
  // 2.00 here and 3.68 on the next line still add up to the order's 5.68.
  exec("update VENTILATION set MONTANT = 2.00 where ID = 517001");
  exec("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, PRELEVEMENT, SUPPRESSION, VENTIL_ON) "
       "values (517992, 517001, 517001, 3.68, 0, 0, 1)");
  exec("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, PRELEVEMENT, SUPPRESSION, VENTIL_ON, "
       "DATE_DELETE) values (517993, 517001, 517001, 4.00, 0, 1, 1, '2025-01-10')");
  TDroitsConstatesZyl dc(*db, S("POSTE-A"));
  dc.Calculer(sel);
  // Counting the order's days per line would give 4, or 6 with the withdrawn line.
  EXPECT_EQ(valeur(S("POSTE-A"), Dc::Ana, "RG1_JOURS_REMISE_ORDRE").toInt(), 2);
  // The amount, unlike the days, must add up both live lines; including the withdrawn 4.00 would
  // give 9.68.
  EXPECT_EQ(montant(S("POSTE-A"), Dc::Ana, "RG1_REMISE_ORDRE"), M("5.68"));
  EXPECT_EQ(montant(S("POSTE-A"), Dc::Ana, "REMISE_ORDRE_SANS_REGIME"), M("3.00"));
}

TEST_F(DroitsConstatesZylTest, LegacyTableIsCopiedOnceThenDropped) {
  {
    // An older program's table, made on an attachment that is gone before the upgrade.
    std::unique_ptr<Attachment> ancien = attachAgain();
    // The old table lacks most of the new columns and has one of its own, so the copy cannot
    // assume identical column lists. Setting the version back to 86 makes the upgrade run the
    // later steps again.
    for (const char* sql : {"create table R_DROITS_CONSTATES (INDIVIDU integer, COMPUTER varchar(50), NOM varchar(50),"
                            " RG1_MONTANT_BRUT numeric(15,2), COLONNE_ANCIENNE integer)",
                            "insert into R_DROITS_CONSTATES values (517001, '<Saved>', 'DROIT', 12.34, 1)",
                            "update INFOSBASE set VERSION = 86"}) {
      // A transaction per statement, because the server makes a new table usable after the commit
      // of its creation; the insert would fail in the same transaction.
      Transaction tr(*ancien);
      executeSql(tr, S(sql));
      tr.commit();
    }
  }
  ASSERT_EQ(Schema::upgradeDatabase(*db, {{}, QDate(2025, 1, 15)}), Schema::latestVersion());
  EXPECT_EQ(scalar(S("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'R_DROITS_CONSTATES'")).toInt(), 0);
  EXPECT_EQ(montant(DroitsConstatesZyl::PosteSauve, Dc::Ana, "RG1_MONTANT_BRUT"), M("12.34"));
  EXPECT_EQ(valeur(DroitsConstatesZyl::PosteSauve, Dc::Ana, "NOM").toString(), S("DROIT"));
  // Once: a later upgrade copies nothing more.
  Schema::upgradeDatabase(*db, {{}, QDate(2025, 1, 15)});
  // Still the single copied row: a second copy would have doubled it or failed on the dropped
  // table.
  EXPECT_EQ(lignes(DroitsConstatesZyl::PosteSauve), 1);
}

TEST(DroitsConstatesZylRegles, QuarterLabelAndVariables) {
  // The year passed is the one in which the school year starts; the label adds the next one, so
  // 2024 gives "2024 - 2025".
  EXPECT_EQ(DroitsConstatesZyl::GetLibelleTrimestre(2, 2024), S("2° Trimestre 2024 - 2025"));
}
