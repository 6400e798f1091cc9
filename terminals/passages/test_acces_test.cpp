// The access test window's checks on the school's copy with the real
// decision engine: the verdicts' texts, the reservation day, and nothing
// written.
#include "terminals/passages/test_acces.h"
#include "access/acces_exception.h"
#include "access/decision_test_support.h"
#include "finance/calcul_soldes.h"
#include <gtest/gtest.h>

namespace {

// Seeds the same lunches and paid meals as the window's test, but calls the checks directly,
// through pointers to the fixture's datasets and engine.
class TestAccesTest : public DecisionTest {
protected:
  void SetUp() override {
    DecisionTest::SetUp();
    semer(DeuxDejeuners);
    exec(U(RepasPayes));
    t.DataSet = &q;
    t.DataSetAux = &aux;
    t.CalculSoldes = &calcul;
  }
  // The rows the checks could write.
  QString comptes() {
    // A fingerprint of the tables: four row counts, then two sums, joined by commas.
    QStringList c;
    for (const char* table : {"PASSAGE", "PASSAGE_PHOTOCOPIE", "PORTE_MONNAIE", "CFDETAIL"})
      c << scalar(U("select count(*) from %1").arg(QString::fromLatin1(table))).toString();
    // The sums reveal a change made to an existing wallet row, which a count would miss. coalesce
    // is needed because a sum over no rows is null, and null would wipe out the whole
    // concatenation.
    c << scalar(U("select coalesce(sum(CONSOMME), 0) || '/' || coalesce(sum(PAYE), 0) from PORTE_MONNAIE")).toString();
    return c.join(U(","));
  }
  TCalculSoldes calcul;
  TTestAcces t;
};

TEST_F(TestAccesTest, TheVerdictsAreShownAndNothingIsWritten) {
  // Taken before the first check and compared after the last, so a write by one of the cases
  // shows, though not which case made it.
  const QString avant = comptes();
  struct Cas {
    const char* nom;
    std::function<QString()> verifier;
    const char* verdict;
  } cas[] = {
      {"badge at its reader on Monday",
       [&] { return t.ControleBadge(12200, 12204, Fevrier(3, 0, 0), DateTime::fromTime(12, 0), false); },
       "Acces autorisé"},
      {"badge on Saturday",
       [&] { return t.ControleBadge(12200, 12204, Fevrier(8, 0, 0), DateTime::fromTime(12, 0), false); },
       "Acces non autorisé : "},
      {"unknown badge",
       [&] { return t.ControleBadge(12299, 12204, Fevrier(3, 0, 0), DateTime::fromTime(12, 0), false); },
       "Acces non autorisé : "},
      {"reservation check, no balances engine",
       [&] { return t.ControleReservation(12200, 12204, Fevrier(3, 0, 0), DateTime::fromTime(12, 30)); },
       "Acces autorisé"},
      {"individual on Monday, whole day", [&] { return t.ControleIndividu(12200, 1, 12200); }, "Acces autorisé"},
      {"individual on Saturday", [&] { return t.ControleIndividu(12200, 6, 12200); }, "Acces non autorisé : "},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const QString verdict = c.verifier();
    EXPECT_TRUE(verdict.startsWith(U(c.verdict))) << verdict.toStdString();
    // A refusal says why.
    if (verdict.startsWith(U("Acces non"))) {
      // Strictly longer than the prefix, so a refusal with no reason after the colon fails.
      EXPECT_GT(verdict.size(), U(c.verdict).size()) << verdict.toStdString();
    }
    // The cases share q: a filter left on it would hide rows from the next one.
    EXPECT_FALSE(q.Filtered());
  }
  EXPECT_EQ(comptes(), avant);
}

TEST_F(TestAccesTest, TheReservationDayFollowsTheRegimeOfTheBadge) {
  semer({"insert into REPAS (ID, DESIGNATION, HEURE_DEBUT, HEURE_FIN, RESA_POSSIBLE) values (12291, 'Midi libre',"
         " '1899-12-30 11:30:00', '1899-12-30 13:30:00', 1)"});
  // Both badges ask on Tuesday 4 February 2025 at 11:31. With no regime the answer is the next
  // day, the 5th; the regime of badge 1001 leaves out Wednesday and moves it to Thursday the 6th.
  struct Cas {
    int badge;
    const char* texte;
  } cas[] = {
      {1001, "Repas réservé pour le 06/02/2025"},   // MARTIN Léa: four days, Wednesday skipped
      {12299, "Repas réservé pour le 05/02/2025"},  // nobody's badge: no regime rule
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.badge);
    EXPECT_EQ(t.JourReservation(12291, c.badge, Fevrier(4, 0, 0), DateTime::fromTime(11, 31)), U(c.texte));
  }
  // The boundary: at 11:30, the very start of the meal, no day is given and the check raises,
  // while 11:31 above gets one.
  EXPECT_THROW(t.JourReservation(12291, 1001, Fevrier(4, 0, 0), DateTime::fromTime(11, 30)), EAccesException);
  const auto repas = t.Repas();
  // last() must not be called on an empty list.
  ASSERT_FALSE(repas.isEmpty());
  EXPECT_EQ(repas.last(), (std::pair<int, QString>{12291, U("Midi libre")}));
}

}  // namespace
