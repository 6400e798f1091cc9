// The receivables for the school accounting: the rules (scholarship kinds,
// bonus and payee letters, the split of the deducted scholarships, the
// tariff days, the aids' remaining amount, the bonus lists), then on a copy
// of the school with the receivables pupils: the rows of each case, the
// validation of one workstation's run, the refusal of a row, the
// reconstatation marks with and without MONTANT_TOTAL, and every statement.
#include "banking/droits_constates.h"
#include "finance/calcul_soldes.h"
#include "finance/monnaie_test_support.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field_value.h"
#include "platform/db/statement.h"
#include "platform/testing/preparer_requetes.h"
#include "platform/testing/school_bourses.h"
#include "platform/testing/school_droits_constates.h"
#include <gtest/gtest.h>

// Lets gtest print an amount as decimal text when a comparison fails.
static void PrintTo(const Money& m, std::ostream* os) { *os << m.toString().toStdString(); }

namespace {
// Expected amounts are written as text, so values such as 170.40 or 6.09 do not pass through a
// binary floating-point literal.
Money M(const char* t) { return Money::fromString(QString::fromLatin1(t)); }
namespace E = Ecole::DroitsConstates;
namespace DC = DroitsConstates;
}  // namespace

// ---------------------------------------------------------------- the rules

TEST(DroitsConstatesRegles, ScholarshipCodesGiveTheirKindAndLetter) {
  // One scholarship code with the kind expected from it, and the bonus letter expected for that
  // kind and entry type. The entry type changes the letter within kind 5 here: 1 gives S, 2 gives
  // P, 3 gives T and 0 gives none.
  struct Cas {
    int code, genre, typeEntree;
    const char* lettre;
  };
  // Longer codes expect the kind given by their last two digits: 1103 gives 3 and Q, 1205 gives 5.
  // An ending with no kind of its own, as in 1213 or 23099, gives kind 0 and falls back to the
  // letter A, as 13 does.
  const Cas cas[] = {
      {1, 1, 0, ""},    {2, 2, 0, ""},      {3, 3, 0, "Q"},    {4, 4, 0, "E"},    {5, 5, 1, "S"},
      {5, 5, 2, "P"},   {5, 5, 3, "T"},     {5, 5, 0, ""},     {6, 6, 0, "M"},    {7, 7, 0, "I"},
      {8, 8, 0, "A"},   {12, 12, 0, "A"},   {13, 0, 0, "A"},   {1103, 3, 0, "Q"}, {1205, 5, 2, "P"},
      {1213, 0, 0, "A"}, {1101, 1, 0, ""},  {1207, 7, 0, "I"}, {23099, 0, 0, "A"},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(DC::GenreBourse(c.code), c.genre) << c.code;
    // The letter is asked for the kind just computed, not for the expected one, so the two
    // functions are checked chained together.
    EXPECT_EQ(DC::LettrePrime(DC::GenreBourse(c.code), c.typeEntree), S(c.lettre)) << c.code;
  }
}

TEST(DroitsConstatesRegles, PayeeLettersByPaymentKind) {
  EXPECT_EQ(DC::LettreVersement(0), S("V"));
  EXPECT_EQ(DC::LettreVersement(1), S("C"));
  EXPECT_EQ(DC::LettreVersement(2), S("M"));
  // Qt holds a null and an empty string equal, so this accepts either form of "no letter".
  EXPECT_EQ(DC::LettreVersement(3), QString());
  // An invalid QVariant converts to 0, which is the kind of the letter V; a missing payment kind
  // must therefore be told apart from 0 before it is converted.
  EXPECT_EQ(DC::LettreVersement(QVariant()), QString());
}

TEST(DroitsConstatesRegles, DeductedScholarshipsSplitOnTheShortfall) {
  struct Cas {
    const char *b, *s, *courant, *autres;
  };
  // The current part is B capped at S and never below zero; the rest of B goes to the other part.
  // With B = 50 and S = 30 that gives 30 and 20. The two parts add up to B while B is positive,
  // and both are zero otherwise.
  const Cas cas[] = {
      {"50", "30", "30", "20"},   // S > 0 below B
      {"50", "80", "50", "0"},    // S > 0 above B
      {"50", "0", "0", "50"},     // S = 0
      {"50", "-10", "0", "50"},   // S < 0
      {"0", "30", "0", "0"},      // B = 0
      {"-5", "30", "0", "0"},     // B < 0
  };
  for (const Cas& c : cas)
    EXPECT_EQ(DC::RepartirBourseDeduite(M(c.b), M(c.s)), (DC::Repartition{M(c.courant), M(c.autres)}))
        << c.b << " " << c.s;
}

TEST(DroitsConstatesRegles, TariffDaysAreTheFirstRowsOrMinusOneOnADifference) {
  // No tariff row gives 0, which stays distinct from the -1 that reports rows in disagreement.
  EXPECT_EQ(DC::JoursTarifs({}), 0);
  EXPECT_EQ(DC::JoursTarifs({56}), 56);
  EXPECT_EQ(DC::JoursTarifs({70, 70}), 70);
  EXPECT_EQ(DC::JoursTarifs({70, 56}), -1);
  // The third row equals the first again: the difference met at 56 must still be reported, so
  // comparing just the first and last rows would not do.
  EXPECT_EQ(DC::JoursTarifs({70, 56, 70}), -1);
}

TEST(DroitsConstatesRegles, AidsShareWhatRemainsUnlessTheirSubServiceIsSet) {
  const QList<DC::AideDetail> aides = {
      {S("QF"), M("30"), true}, {S("FONDS"), M("25"), false}, {S("MAIRIE"), M("20"), false}, {S("AUTRE"), M("5"), false}};
  // 60 of flat-rate aids: the family-quotient one shows its 30 and leaves
  // 30; then 25, then 5 of 20, then nothing.
  EXPECT_EQ(DC::MontantsAides(aides, M("60")), (QList<Money>{M("30"), M("25"), M("5"), M("0")}));
  // With nothing to share, the aid whose sub-service is set still shows its 30. What remains after
  // it would be -30, and the other aids must show zero rather than a negative amount.
  EXPECT_EQ(DC::MontantsAides(aides, M("0")), (QList<Money>{M("30"), M("0"), M("0"), M("0")}));
}

// Entries keep the order in which their letter first came, and adding a known letter raises its
// amount in place: Q is 10 + 5 = 15 and A is 4 + 1 = 5.
TEST(DroitsConstatesRegles, BonusListsMergeALetterAndReserveTheOtherScholarships) {
  DC::TPrimeList l;
  l.Ajouter(S("Q"), M("10"));
  l.Ajouter(S("A"), M("4"));
  l.Ajouter(S("Q"), M("5"));
  l.Ajouter(S("E"), M("3"));
  l.Ajouter(S("A"), M("1"));
  EXPECT_EQ(l.Count(), 3);
  // Positions count from 1, which leaves 0 free to mean that the letter is absent, as for M below.
  // GetMontant, GetTypePrime and Existe take these same positions.
  EXPECT_EQ(l.IndexOf(S("Q")), 1);
  EXPECT_EQ(l.IndexOf(S("A")), 2);
  EXPECT_EQ(l.IndexOf(S("E")), 3);
  EXPECT_EQ(l.IndexOf(S("M")), 0);
  EXPECT_EQ(l.GetMontant(1), M("15"));
  EXPECT_EQ(l.GetMontant(2), M("5"));
  EXPECT_EQ(l.GetTypePrime(3), S("E"));
  EXPECT_EQ(l.GetTotal(), M("23"));
  EXPECT_TRUE(l.Existe(3));
  EXPECT_FALSE(l.Existe(4));
}

// ---------------------------------------------------------------- on the school

namespace {
class DroitsConstatesTest : public MonnaieTest {
protected:
  // The pupils are inserted through db, so the base set-up has to run first.
  void SetUp() override {
    MonnaieTest::SetUp();
    E::Ajouter(*db);
  }
  // The division condition confines a run to the added pupils, leaving out the rest of the school.
  // The workstation name is a parameter so that one test can play two workstations.
  DC::Options options(const char* poste = "POSTE-A") {
    DC::Options o;
    o.filtreDivision = S("INDIVIDU.DIVISION in (") + QString::number(E::Division) + S(")");
    o.poste = S(poste);
    return o;
  }
  std::unique_ptr<DC::TCalculDroitsConstates> lancer(const DC::Options& o) {
    auto run = std::make_unique<DC::TCalculDroitsConstates>(o);
    // The columns present in the table are detected before the computation, because older tables
    // lack some of them and the run keeps the result in its colonnes member.
    run->DetecterColonnes(*db);
    run->Calculer(*db);
    return run;
  }
  // The rows of an individual in the database, in id order.
  QList<DC::Ligne> lignes(int individu, const char* condition = "VALIDER is null") {
    QList<DC::Ligne> r;
    // The inner block ends the statement's life before the transaction is committed.
    Transaction tr(*db, Isolation::ReadOnly);
    {
      // The condition is pasted right after "dc.", so it must begin with a column name. There is
      // no filter on POSTE: after runs by two workstations, the pending rows of both would come
      // back.
      Statement s(tr, S("select * from DROITS_CONSTATES dc where dc.INDIVIDU = ? and dc.") + S(condition) +
                          S(" order by dc.ID"));
      s.setParam(0, individu);
      s.open();
      while (s.next()) {
        DC::Ligne l;
        // Values are filed under the upper-case column alias, the spelling the tests use to look
        // them up.
        for (int c = 0; c < s.columnCount(); ++c) l.set(s.columns()[c].alias.toUpper(), s.value(c));
        r << l;
      }
    }
    tr.commit();
    return r;
  }
  // A null result reads as 0 here, as toInt gives 0 for a null value.
  int nombre(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toInt(); }
  QVariant commun(int individu) {
    return scalar(S("select dc.COMMUN from DROITS_CONSTATES dc where dc.INDIVIDU = ? and dc.VALIDER is null "
                    "and dc.LIGNE = 1"),
                  {individu});
  }
};
}  // namespace

TEST_F(DroitsConstatesTest, RowsOfEachCaseAreStoredForTheWorkstation) {
  auto run = lancer(options());
  QList<int> ids;
  for (const DC::Individu& i : run->Individus) ids << i.id;
  // Fanny, the sixth pupil named in these tests, is absent from the selection; the order of the
  // list is checked as well.
  EXPECT_EQ(ids, (QList<int>{E::Alice, E::Bruno, E::Carla, E::Denis, E::Eva}));
  EXPECT_TRUE(run->Individus.last().reconstate);

  // Line 1 only: no total row, DU positive.
  const QList<DC::Ligne> alice = lignes(E::Alice);
  ASSERT_EQ(alice.size(), 1);
  EXPECT_EQ(alice[0][S("LIGNE")].toInt(), 1);
  EXPECT_EQ(alice[0].m(S("MONTANT")), M("170.40"));
  EXPECT_EQ(alice[0][S("JOURS")].toInt(), 56);
  EXPECT_EQ(alice[0].m(S("PAYE")), M("50"));
  // The 50 already paid is shown in PAYE but not taken off: DU stays at the full 170.40, not
  // 120.40.
  EXPECT_EQ(alice[0].m(S("DU")), M("170.40"));
  EXPECT_EQ(alice[0][S("BADGE")].toInt(), E::Alice);
  EXPECT_EQ(alice[0][S("POSTE")].toString(), S("POSTE-A"));
  EXPECT_EQ(alice[0][S("NOM")].toString(), S("DROIT Alice"));

  // An order: its negative row, the total, DU rewritten; the badge on line 1 only.
  const QList<DC::Ligne> bruno = lignes(E::Bruno);
  ASSERT_EQ(bruno.size(), 3);
  EXPECT_EQ(bruno[1][S("RO")].toString(), S("RO - GREVE"));
  // The order is stored twice: as a positive figure in RO_MT and as a negative one in MONTANT, so
  // that summing MONTANT deducts it. The total of 164.31 thus implies a first row of 170.40, less
  // 6.09.
  EXPECT_EQ(bruno[1].m(S("RO_MT")), M("6.09"));
  EXPECT_EQ(bruno[1].m(S("MONTANT")), M("-6.09"));
  EXPECT_EQ(bruno[1][S("JOURS")].toInt(), 2);
  EXPECT_TRUE(bruno[1][S("BADGE")].isNull());
  EXPECT_EQ(bruno[2][S("REGIME")].toString(), S("Total"));
  EXPECT_EQ(bruno[2].m(S("MONTANT")), M("164.31"));
  EXPECT_EQ(bruno[0].m(S("DU")), M("164.31"));
  for (const DC::Ligne& l : bruno) EXPECT_EQ(l.m(S("MONTANT_TOTAL")), M("164.31"));

  // Two flat rates of different days: no days, their sum.
  const QList<DC::Ligne> carla = lignes(E::Carla);
  ASSERT_EQ(carla.size(), 1);
  // Differing days leave the column null; the -1 by which JoursTarifs reports a difference must
  // not be stored.
  EXPECT_TRUE(carla[0][S("JOURS")].isNull());
  EXPECT_EQ(carla[0].m(S("MONTANT")), M("430"));

  // Tickets: no amount, no DU.
  const QList<DC::Ligne> denis = lignes(E::Denis);
  ASSERT_EQ(denis.size(), 1);
  // Null, not zero: a pupil on tickets keeps a row, but it states no amount.
  EXPECT_TRUE(denis[0][S("MONTANT")].isNull());
  EXPECT_TRUE(denis[0][S("DU")].isNull());

  // Twelve entries: twelve rows and the total of them all.
  const QList<DC::Ligne> eva = lignes(E::Eva);
  // Besides her nine orders, Eva has three regime rows; 3 + 9 entries and the total make thirteen.
  ASSERT_EQ(eva.size(), 13);
  Money somme;
  int ro = 0;
  for (int k = 0; k < 12; ++k) {
    somme += eva[k].m(S("MONTANT"));
    if (!eva[k][S("RO")].isNull()) ++ro;
  }
  EXPECT_EQ(ro, 9);
  EXPECT_EQ(eva[0][S("REGIME")].toString(), S("FORFAIT 4 JOURS"));
  EXPECT_EQ(eva[11][S("RO")].toString(), S("RO - EVA 9"));
  EXPECT_EQ(eva[12][S("REGIME")].toString(), S("Total"));
  EXPECT_EQ(eva[12].m(S("MONTANT")), somme);
  // The sum of the twelve rows must agree both with the total row and with the total repeated on
  // an ordinary row.
  EXPECT_EQ(somme, eva[1].m(S("MONTANT_TOTAL")));

  // Counted without a condition on VALIDER or POSTE, so a row of any state would be seen.
  EXPECT_EQ(nombre(S("select count(*) from DROITS_CONSTATES dc where dc.INDIVIDU = ?"), {E::Fanny}), 0);
  // One line per individual, not per row: the run stored 1 + 3 + 1 + 1 + 13 = 19 rows for five
  // pupils.
  EXPECT_EQ(run->LignesExport.size(), 5);
  EXPECT_EQ(run->LignesExport.first(), QString::number(E::Alice) + S(";DROIT;Alice"));
}

// A name, a first name, a division and a regime as long as their columns
// are stored whole in the individual's rows.
TEST_F(DroitsConstatesTest, TheLongestNamesAndDesignationsAreStoredWhole) {
  // Repeats an accented filler and cuts at exactly n characters. Accented letters take more than
  // one byte in UTF-8, so a limit counted in bytes would show up as a cut or refused text.
  auto texte = [](const QString& debut, int n) {
    QString t = debut;
    while (t.size() < n) t += S(" d'Ân-Éloïse");
    return t.left(n);
  };
  const QString nom = texte(S("DE LA TOUR"), 50);
  const QString prenom = texte(S("Marie-Charlotte"), 100);
  const QString division = texte(S("2NDE"), 40);
  const QString regime = texte(S("FORFAIT"), 50);
  exec(S("update INDIVIDU set NOM = ?, PRENOM = ? where ID = ?"), {nom, prenom, E::Alice});
  exec(S("update DIVISION set DESIGNATION = ? where ID = ?"), {division, E::Division});
  // The regime is renamed through Alice's own, so any pupil sharing it gets the long designation
  // too.
  exec(S("update REGIME set DESIGNATION = ? where ID = (select REGIME from INDIVIDU where ID = ?)"), {regime, E::Alice});
  lancer(options());
  const QList<DC::Ligne> alice = lignes(E::Alice);
  ASSERT_EQ(alice.size(), 1);
  // Surname, space and first name make 50 + 1 + 100 = 151 characters, more than either source
  // column holds, and both name columns must take them.
  EXPECT_EQ(alice[0][S("NOM")].toString().toStdString(), (nom + S(" ") + prenom).toStdString());
  EXPECT_EQ(alice[0][S("NOMPRENOM")].toString().toStdString(), (nom + S(" ") + prenom).toStdString());
  EXPECT_EQ(alice[0][S("DIVISION")].toString().toStdString(), division.toStdString());
  EXPECT_EQ(alice[0][S("DIVISIONTRI")].toString().toStdString(), division.toStdString());
  EXPECT_EQ(alice[0][S("REGIMETRI")].toString().toStdString(), regime.toStdString());
  EXPECT_EQ(alice[0][S("REGIME")].toString().toStdString(), regime.toStdString());
}

TEST_F(DroitsConstatesTest, ARegimeFilterKeepsOtherRegimesOutOfTheFigures) {
  DC::Options o = options();
  o.regimes = {1};
  auto run = lancer(o);
  QList<int> ids;
  for (const DC::Individu& i : run->Individus) ids << i.id;
  // Eva is reconstated with a period of regime 1: she stays.
  EXPECT_EQ(ids, (QList<int>{E::Alice, E::Bruno, E::Eva}));
  const QList<DC::Ligne> eva = lignes(E::Eva);
  // Her periods of regimes 2 and 4 and their orders are left out: the
  // regime-1 period and its three orders, then the total.
  ASSERT_EQ(eva.size(), 5);
  EXPECT_EQ(eva[4][S("REGIME")].toString(), S("Total"));
  // The filter on his own regime leaves Bruno's due at the figure of the unfiltered run, order
  // deducted.
  EXPECT_EQ(lignes(E::Bruno)[0].m(S("DU")), M("164.31"));
}

TEST_F(DroitsConstatesTest, ValidationReplacesOnlyTheRunsIndividualsOfThisWorkstation) {
  // A validated row of an individual the run does not hold stays.
  exec(S("insert into DROITS_CONSTATES (ID, INDIVIDU, LIGNE, MONTANT, VALIDER) values (-1, 1, 1, 9, 1)"));
  // This validated row belongs to an individual of the run, so validation must replace it. The
  // negative ids keep the hand-made rows apart from the run's.
  exec(S("insert into DROITS_CONSTATES (ID, INDIVIDU, LIGNE, MONTANT, VALIDER) values (-2, ?, 1, 9, 1)"), {E::Alice});
  auto a = lancer(options("POSTE-A"));
  // Both runs are computed before either is validated, so their pending rows stand side by side in
  // the table.
  auto b = lancer(options("POSTE-B"));
  const int parPoste = nombre(S("select count(*) from DROITS_CONSTATES dc where dc.VALIDER is null and dc.POSTE = 'POSTE-A'"));
  // The second workstation's run left the first one's rows alone.
  EXPECT_EQ(parPoste, nombre(S("select count(*) from DROITS_CONSTATES dc where dc.VALIDER is null and dc.POSTE = 'POSTE-B'")));
  // Valider returns the number of rows it validated, here the whole pending run of its
  // workstation.
  EXPECT_EQ(a->Valider(*db), parPoste);
  EXPECT_EQ(nombre(S("select count(*) from DROITS_CONSTATES dc where dc.ID = -1")), 1);
  EXPECT_EQ(nombre(S("select count(*) from DROITS_CONSTATES dc where dc.ID = -2")), 0);
  // Validated rows keep the name of the workstation that computed them.
  EXPECT_EQ(nombre(S("select count(*) from DROITS_CONSTATES dc where dc.VALIDER = 1 and dc.POSTE = 'POSTE-A'")), parPoste);
  EXPECT_EQ(nombre(S("select count(*) from DROITS_CONSTATES dc where dc.VALIDER is null and dc.POSTE = 'POSTE-B'")), parPoste);
  // A new run of A deletes nothing of B's nor of the validated set.
  lancer(options("POSTE-A"));
  // The new run clears the pending rows of its workstation, not the validated ones bearing the
  // same name.
  EXPECT_EQ(nombre(S("select count(*) from DROITS_CONSTATES dc where dc.VALIDER = 1 and dc.POSTE = 'POSTE-A'")), parPoste);
  EXPECT_EQ(nombre(S("select count(*) from DROITS_CONSTATES dc where dc.VALIDER is null and dc.POSTE = 'POSTE-B'")), parPoste);
}

TEST_F(DroitsConstatesTest, ARefusedRowKeepsNothingOfTheRun) {
  auto premier = lancer(options());
  const int avant = nombre(S("select count(*) from DROITS_CONSTATES"));
  const int dernier = nombre(S("select max(ID) from DROITS_CONSTATES"));
  // Firebird applies a new check to rows written from then on, so the earlier run's rows for this
  // individual do not block the statement.
  exec(S("alter table DROITS_CONSTATES add constraint CHK_DC_TEST check (INDIVIDU <> 507001)"));
  DC::TCalculDroitsConstates run(options());
  run.DetecterColonnes(*db);
  EXPECT_THROW(run.Calculer(*db), Error);
  // The failure must also leave the object empty, so that no caller takes a partial result for a
  // run.
  EXPECT_TRUE(run.Lignes.isEmpty());
  // The earlier run's rows are still there, untouched, and none of the
  // refused run's (Alice's row came before Bruno's refusal).
  EXPECT_EQ(nombre(S("select count(*) from DROITS_CONSTATES")), avant);
  EXPECT_EQ(nombre(S("select max(ID) from DROITS_CONSTATES")), dernier);
  // Her single row is the earlier run's: its deletion was undone and the refused run's copy was
  // not kept.
  EXPECT_EQ(nombre(S("select count(*) from DROITS_CONSTATES dc where dc.INDIVIDU = ?"), {E::Alice}), 1);
}

TEST_F(DroitsConstatesTest, ReconstatationMarksChangedUnchangedAndNewIndividuals) {
  // The order matters: the second pass drops the column from the table, and nothing puts it back.
  for (bool montantTotal : {true, false}) {
    SCOPED_TRACE(montantTotal ? "MONTANT_TOTAL" : "an older table without MONTANT_TOTAL");
    exec(S("delete from DROITS_CONSTATES"));
    if (!montantTotal) exec(S("alter table DROITS_CONSTATES drop MONTANT_TOTAL"));
    auto a = lancer(options());
    EXPECT_EQ(a->colonnes.montantTotal, montantTotal);
    // This validated set is the reference that the second run is compared with.
    a->Valider(*db);
    // Alice changed; Carla's validated DU emptied (no difference); Denis new.
    const QString c = montantTotal ? S("MONTANT_TOTAL") : S("MONTANT");
    exec(S("update DROITS_CONSTATES set ") + c + S(" = 1 where INDIVIDU = ? and LIGNE = 1"), {E::Alice});
    exec(S("update DROITS_CONSTATES set DU = null where INDIVIDU = ? and LIGNE = 1"), {E::Carla});
    exec(S("delete from DROITS_CONSTATES where INDIVIDU = ?"), {E::Denis});
    DC::Options o = options();
    o.reconstatation = true;
    auto r = lancer(o);
    Transaction tr(*db);
    // The marks compare stored rows, so this follows Calculer. It writes in the caller's
    // transaction, which has to be committed for the marks to be kept.
    r->CalculerCommun(tr);
    tr.commit();
    // COMMUN is 1 when the figures changed, 0 when they agree, and 2 when the individual has no
    // validated row. A validated DU left null counts as agreement, hence Carla's 0.
    EXPECT_EQ(commun(E::Alice).toInt(), 1);
    EXPECT_EQ(commun(E::Bruno).toInt(), 0);
    EXPECT_EQ(commun(E::Carla).toInt(), 0);
    EXPECT_EQ(commun(E::Denis).toInt(), 2);
    // The old row is marked as well as the new one, which lets the report pick both for its
    // side-by-side view.
    EXPECT_EQ(nombre(S("select count(*) from DROITS_CONSTATES dc where dc.VALIDER = 1 and dc.COMMUN = 1 and "
                       "dc.INDIVIDU = ?"),
                     {E::Alice}),
              1);
    // The report's three sets.
    EXPECT_EQ(nombre(S("select count(*) from (") + r->RequeteNouvellesLignes() + S(")"), {o.poste}),
              nombre(S("select count(*) from DROITS_CONSTATES dc where dc.VALIDER is null and dc.INDIVIDU in (?, ?)"),
                     {E::Alice, E::Denis}));
  }
}

TEST_F(DroitsConstatesTest, MontantTotalOfOlderValidatedRowsIsFilled) {
  exec(S("insert into DROITS_CONSTATES (ID, INDIVIDU, REGIME, MONTANT, VALIDER) values (-1, 1, 'FORFAIT', 10, 1)"));
  // The lower-case "total" checks that the total row is recognised whatever its case.
  exec(S("insert into DROITS_CONSTATES (ID, INDIVIDU, REGIME, MONTANT, VALIDER) values (-2, 1, 'total', 7, 1)"));
  exec(S("insert into DROITS_CONSTATES (ID, INDIVIDU, REGIME, MONTANT, VALIDER) values (-3, 2, 'FORFAIT', 5, 1)"));
  exec(S("insert into DROITS_CONSTATES (ID, INDIVIDU, REGIME, MONTANT, MONTANT_TOTAL, VALIDER) "
         "values (-4, 3, 'FORFAIT', 5, 4, 1)"));
  DC::TCalculDroitsConstates run(options());
  QStringList textes;
  // Progress is reported repeatedly with the same text; keeping each text once, in order of
  // arrival, shows the two phases.
  run.RemplirMontantTotal(*db, [&](const QString& t, int, int) {
    if (!textes.contains(t)) textes << t;
  });
  EXPECT_EQ(textes, (QStringList{DC::ProgressionMontantTotal, DC::ProgressionMontantTotalSuite}));
  // Row -1 takes the 7 of its individual's total row, not its own 10. Row -3 has no total row and
  // takes its own 5; row -4 already had a value and keeps its 4.
  for (auto [id, attendu] : {std::pair{-1, "7"}, {-2, "7"}, {-3, "5"}, {-4, "4"}})
    EXPECT_EQ(FieldValue::toMoney(scalar(S("select MONTANT_TOTAL from DROITS_CONSTATES where ID = ?"), {id})),
              M(attendu))
        << id;
}

// The old totals are those of the validated rows of the selection's
// individuals: another individual's validated row is not counted.
TEST_F(DroitsConstatesTest, OldTotalsSumTheValidatedRowsOfTheSelection) {
  auto run = lancer(options());
  run->Valider(*db);
  // Counted by mistake, this row would add 100 to three of the sums compared below.
  exec(S("insert into DROITS_CONSTATES (ID, INDIVIDU, LIGNE, MONTANT_SS_TOTAL, DU, PAYE, VALIDER) "
         "values (-1, 1, 1, 100, 100, 100, 1)"));
  Transaction tr(*db, Isolation::ReadOnly);
  Statement s(tr, run->RequeteAnciensTotaux());
  s.open();
  ASSERT_TRUE(s.next());
  const QString selection = S(" from DROITS_CONSTATES dc where dc.VALIDER = 1 and dc.INDIVIDU <> 1");
  for (const char* colonne : {"MONTANT_SS_TOTAL", "DU", "PAYE", "AIDE", "PRINCIPE"}) {
    // The query returns MONTANT_SS_TOTAL under the name MONTANT. Going through std::string
    // compares the text, where two char pointers would compare addresses.
    const int c = s.columnIndex(colonne == std::string("MONTANT_SS_TOTAL") ? S("MONTANT") : S(colonne));
    ASSERT_GE(c, 0) << colonne;
    EXPECT_EQ(FieldValue::toMoney(s.value(c)),
              FieldValue::toMoney(scalar(S("select sum(dc.%1)").arg(S(colonne)) + selection)))
        << colonne;
  }
  // Guards against the loop having passed on sums that are all null or zero.
  EXPECT_GT(FieldValue::toMoney(s.value(s.columnIndex(S("DU")))), M("0"));
  s.close();
  tr.commit();
}

TEST_F(DroitsConstatesTest, ExportLinesAndColumnsAreThoseOfTheLastRun) {
  DC::TCalculDroitsConstates run(options());
  run.DetecterColonnes(*db);
  run.Calculer(*db);
  // The second computation must start its export lines afresh: five are expected, not ten.
  run.Calculer(*db);
  EXPECT_EQ(run.LignesExport.size(), 5);
  Transaction tr(*db, Isolation::ReadOnly);
  Statement s(tr, run.RequeteExportCSV());
  s.setParam(0, run.options().poste);
  s.open();
  QStringList colonnes;
  for (const auto& c : s.columns()) colonnes << c.alias.toLower();
  // Names and order are both fixed: the amounts below are read by position, 3 for montant_net and
  // 4 for ro.
  EXPECT_EQ(colonnes, (QStringList{S("nomprenom"), S("division"), S("regime"), S("montant_net"), S("ro"), S("paye"),
                                   S("montant_bourses"), S("bourse_deduit"), S("bourse_deduit_courant"),
                                   S("bourse_deduit_autres"), S("primes_deduct"), S("primes_non_deduct"),
                                   S("rem_principe"), S("aides"), S("a_verser"), S("du")}));
  int n = 0;
  while (s.next()) {
    if (s.value(0).toString() == S("DROIT Bruno")) {
      EXPECT_EQ(FieldValue::toMoney(s.value(3)), M("164.31"));
      EXPECT_EQ(FieldValue::toMoney(s.value(4)), M("6.09"));
    }
    ++n;
  }
  // Each individual gives a single row, so Bruno's order and total are folded into his line.
  EXPECT_EQ(n, 5);
  s.close();
}

TEST_F(DroitsConstatesTest, ScholarshipHoldersGetTheirNationalScholarshipAndMergedBonuses) {
  Ecole::Bourses::Ajouter(*db);
  DC::Options o = options();
  // The field accepts any SQL condition on INDIVIDU; here it picks two scholarship holders by id,
  // whatever their division.
  o.filtreDivision = S("INDIVIDU.ID in (23001, 23002)");
  auto run = lancer(o);
  for (int individu : {23001, 23002}) {
    const QList<DC::Ligne> l = lignes(individu);
    ASSERT_FALSE(l.isEmpty()) << individu;
    EXPECT_EQ(l[0][S("PART")].toInt(), individu == 23001 ? 3 : 2) << individu;
    EXPECT_GT(l[0].m(S("MONTANT_B")), Money()) << individu;
    QStringList d, p;
    Money totalD, totalP;
    for (const DC::Ligne& x : l) {
      if (!x[S("TYPE_PD")].isNull()) d << x[S("TYPE_PD")].toString();
      if (!x[S("TYPE_PP")].isNull()) p << x[S("TYPE_PP")].toString();
      totalD += x.m(S("PRIME_D_SS_TOTAL"));
      totalP += x.m(S("PRIME_P_SS_TOTAL"));
    }
    // Equal sizes mean that no letter occurs twice: bonuses of the same letter were merged before
    // the rows were written.
    EXPECT_EQ(QSet<QString>(d.begin(), d.end()).size(), d.size()) << individu;
    EXPECT_EQ(QSet<QString>(p.begin(), p.end()).size(), p.size()) << individu;
    // Without at least one bonus, the uniqueness checks above would pass on empty lists.
    EXPECT_FALSE(d.isEmpty() && p.isEmpty()) << individu;
    if (l.size() > 1) {
      EXPECT_EQ(l.last()[S("REGIME")].toString(), S("Total"));
      // The total row carries the sum of the per-row bonus amounts, and is checked just when there
      // are bonuses of that sort.
      if (!d.isEmpty()) EXPECT_EQ(l.last().m(S("PRIME_D")), totalD);
      if (!p.isEmpty()) EXPECT_EQ(l.last().m(S("PRIME_P")), totalP);
    }
  }
}

TEST_F(DroitsConstatesTest, AidRowsShowTheFlatRateAidsUnderTheRemainingRule) {
  // Takes the first aid that is neither a percentage nor tied to meal tickets, so its 10 counts as
  // a flat-rate amount.
  exec(S("insert into AIDE_INDIV (ID, AIDE, INDIVIDU, MONTANT, TRIMESTRE, ANNEE, TICKET_REPAS) "
         "select first 1 507000, a.ID, ?, 10, 2, 2024, 0 from AIDES a where coalesce(a.POURCENT, 0) = 0 "
         "and coalesce(a.TICKET_REPAS, 0) = 0 order by a.ID"),
       {E::Alice});
  // An insert from a select adds nothing, without an error, when no aid matches; this stops the
  // test there.
  ASSERT_EQ(nombre(S("select count(*) from AIDE_INDIV where ID = 507000")), 1);
  DC::Options o = options();
  o.detailAides = true;
  lancer(o);
  const QList<DC::Ligne> alice = lignes(E::Alice);
  ASSERT_FALSE(alice.isEmpty());
  const Money aide = alice[0].m(S("AIDE"));
  EXPECT_EQ(aide, M("10"));
  // The aid comes off the amount due: 170.40 - 10 = 160.40.
  EXPECT_EQ(alice[0].m(S("DU")), M("160.40"));
  ASSERT_EQ(alice.size(), 2);
  EXPECT_FALSE(alice[1][S("AIDE_DES")].toString().isEmpty());
  EXPECT_EQ(alice[1].m(S("AIDE_MT")), aide);
  EXPECT_EQ(alice[1].m(S("MONTANT")), aide);
  // Unlike an order's row, the aid's row carries no total. Its MONTANT is positive and merely
  // shows the detail, and no total row follows.
  EXPECT_TRUE(alice[1][S("MONTANT_TOTAL")].isNull());
}

TEST_F(DroitsConstatesTest, EveryStatementOfEveryVariantIsAccepted) {
  QStringList textes;
  // 2 x 2 x 3 x 2 = 24 variants, so that each optional piece of SQL is tried with the others.
  for (bool qf : {false, true})
    for (bool regimes : {false, true})
      for (int tri : {0, 1, 2})
        for (bool montantTotal : {false, true}) {
          DC::Options o = options();
          o.quotientFamilial = qf;
          o.filtreTranche = S("INDIVIDU.QUOTIENT_FAMILIAL in (1, 2)");
          o.filtreEtablissement = S("INDIVIDU.ETABLISSEMENT in (1)");
          if (regimes) o.regimes = {1, 4};
          o.tri = tri;
          DC::TCalculDroitsConstates run(o);
          run.DetecterColonnes(*db);
          // Set after the detection, which would otherwise overwrite it; this yields the
          // statements for older tables without altering the table.
          run.colonnes.montantTotal = montantTotal;
          run.colonnes.split = montantTotal;
          textes << run.TextesRequetes();
        }
  textes.removeDuplicates();
  // The returned list holds the problems found, so an empty one means that each distinct statement
  // could be prepared.
  EXPECT_EQ(PreparerRequetes(*db, textes), QStringList());
}
