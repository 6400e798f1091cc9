// The aid catalogue editor's rules, headless, on the school with the aids
// block: what the editor shows, the check before a write and the check
// before a deletion.
#include "aids/aides_catalogue_editeur.h"
#include "aids/aides_test_support.h"
#include "foundation/common/constants.h"
#include <gtest/gtest.h>

namespace {

// Adds nothing to AidesTest; it only gives these cases a suite name of their own.
class CatalogueEditeurTest : public AidesTest {};

// Two aids get a null flag first, then the editor is prepared once per pair of switch values. The
// pairs show that each switch is read independently of the other.
TEST_F(CatalogueEditeurTest, OpeningSetsTheNullTicketFlagsAndReadsTheSwitches) {
  exec(U("update AIDES set TICKET_REPAS = null where ID in (15000, 15001)"));
  struct Case {
    int pourcent, ticket;
    // The last pair holds 2 for the percentage switch and expects off: only 1 turns a switch on,
    // not just any non-zero value.
    bool attenduPourcent, attenduTicket;
  } cases[] = {{0, 0, false, false}, {1, 0, true, false}, {0, 1, false, true}, {1, 1, true, true}, {2, 0, false, false}};
  for (const Case& c : cases) {
    exec(U("update PARAM_BOURSES set USE_AIDES_POURCENT = ?, USE_AIDE_TICKET_REPAS = ?"), {c.pourcent, c.ticket});
    const TOptionsEditeurAides o = PreparerEditeurAides();
    EXPECT_EQ(o.Pourcent, c.attenduPourcent) << c.pourcent << "/" << c.ticket;
    EXPECT_EQ(o.TicketRepas, c.attenduTicket) << c.pourcent << "/" << c.ticket;
    EXPECT_TRUE(o.ColonneTicketRepas && o.ColonneMontantTicketRepas && o.ColonneMontantMax);
  }
  EXPECT_EQ(scalar(U("select count(*) from AIDES where TICKET_REPAS is null")).toInt(), 0);
  // The repair touches nulls alone, so an aid whose flag was already 1 must still read 1 after
  // five openings.
  EXPECT_EQ(scalar(U("select TICKET_REPAS from AIDES where ID = 15004")).toInt(), 1) << "a set flag stays";
}

// Starts from options with everything on and removes one group at a time, so each row isolates one
// cause. Without the optional columns the cap and ticket controls go but the percentage stays;
// with the switches off the cap stays, since it depends on its column alone.
TEST_F(CatalogueEditeurTest, AFamilyQuotientAidShowsNoneOfItsSettings) {
  TOptionsEditeurAides tout;
  tout.Pourcent = tout.TicketRepas = true;
  tout.ColonneTicketRepas = tout.ColonneMontantTicketRepas = tout.ColonneMontantMax = true;
  TOptionsEditeurAides sansColonnes = tout;
  sansColonnes.ColonneTicketRepas = sansColonnes.ColonneMontantTicketRepas = sansColonnes.ColonneMontantMax = false;
  TOptionsEditeurAides sansInterrupteurs = tout;
  sansInterrupteurs.Pourcent = sansInterrupteurs.TicketRepas = false;
  struct Case {
    const char* nom;
    TOptionsEditeurAides options;
    bool quotient;
    TVisibiliteAide attendu;
  } cases[] = {
      {"everything", tout, false, {true, true, true, true}},
      {"family quotient", tout, true, {false, false, false, false}},
      {"no optional column", sansColonnes, false, {false, true, true, false}},
      {"switches off", sansInterrupteurs, false, {true, true, false, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(VisibiliteAide(c.options, c.quotient), c.attendu) << c.nom;
}

// Id 0 stands for a new aid, any other id for a stored one being edited. The same text can
// therefore pass or fail: "AIDE DOUBLE" is accepted for 15006, which already bears it, and refused
// for 15000, which would be taking it over.
TEST_F(CatalogueEditeurTest, ADesignationIsRequiredAndNotAnotherAids) {
  struct Case {
    const char* designation;
    int id;
    const char* message;  // nullptr: accepted
  } cases[] = {
      {"", 0, "Absence de désignation"},
      {"   ", 15000, "Absence de désignation"},
      {"aide montant", 0, "Cette désignation existe déjà"},
      {" AIDE POURCENT ", 15000, "Cette désignation existe déjà"},
      {"AIDE MONTANT", 15000, nullptr},          // unchanged
      {"AIDE DOUBLE", 15006, nullptr},           // an older twin keeps its name
      {"AIDE DOUBLE", 15000, "Cette désignation existe déjà"},
      {"AIDE NOUVELLE", 0, nullptr},
  };
  for (const Case& c : cases) {
    try {
      ControlerAide(U(c.designation), c.id);
      // Reached only when nothing was raised, so a case that expects a message fails here.
      EXPECT_EQ(c.message, nullptr) << c.designation << " accepted";
    } catch (const TSaisieException& e) {
      // Stops the test if an accepted designation was refused, because the next line would
      // otherwise build a string from a null pointer.
      ASSERT_NE(c.message, nullptr) << c.designation << ": " << e.what();
      EXPECT_EQ(QString::fromUtf8(e.what()), U(c.message)) << c.designation;
      EXPECT_EQ(e.NomControle(), U("DesignationDB"));
    }
  }
}

// Checks the count and the table named in the message. The aid is referred to from two tables:
// three rows in AIDE_INDIV are reported first, and once they are deleted the single row in
// AIDE_INDIV_PRODUIT blocks the deletion in its turn.
TEST_F(CatalogueEditeurTest, AnAidStillGrantedIsNotDeleted) {
  EXPECT_EQ(RefusSuppressionAide(Ecole::Aides::Montant, U("AIDE MONTANT")),
            U("Suppression impossible : AIDE MONTANT est utilisé par 3 enregistrement(s) de AIDE_INDIV"));
  EXPECT_EQ(RefusSuppressionAide(Ecole::Aides::Plafond40, U("AIDE PLAFOND 40")), QString());
  // The aids on an individual's products count as well.
  exec(U("delete from AIDE_INDIV where AIDE = ?"), {Ecole::Aides::Montant});
  EXPECT_EQ(RefusSuppressionAide(Ecole::Aides::Montant, U("AIDE MONTANT")),
            U("Suppression impossible : AIDE MONTANT est utilisé par 1 enregistrement(s) de AIDE_INDIV_PRODUIT"));
}

// Every row that names an aid keeps it: granted to an individual, to his
// products, or given on a disposable badge sale.
TEST_F(CatalogueEditeurTest, CatalogueDeletesOnlyAnAidNobodyHas) {
  const struct {
    const char* table;
    const char* insertion;
  } cas[] = {
      {"AIDE_INDIV", "insert into AIDE_INDIV (ID, AIDE, INDIVIDU, MONTANT, TRIMESTRE, ANNEE) values (640000, 15003, 15001, 1, 2, 2024)"},
      {"AIDE_INDIV_PRODUIT", "insert into AIDE_INDIV_PRODUIT (ID, AIDE, INDIVIDU, MONTANT) values (640010, 15003, 15001, 1)"},
      {"BADGE_JETABLE", "insert into BADGE_JETABLE (ID, DEBUT, FIN, MONTANT, AIDE, AIDE_MONTANT) values (640000, 1, 2, 3.00, 15003, 1.00)"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.table);
    // Confirms that the aid is free before the insertion, so the refusal that follows can only
    // come from the row just added.
    EXPECT_EQ(RefusSuppressionAide(Ecole::Aides::Plafond40, U("AIDE PLAFOND 40")), QString());
    exec(QString::fromUtf8(c.insertion));
    EXPECT_EQ(RefusSuppressionAide(Ecole::Aides::Plafond40, U("AIDE PLAFOND 40")),
              U("Suppression impossible : AIDE PLAFOND 40 est utilisé par 1 enregistrement(s) de ") +
                  QString::fromLatin1(c.table));
    // Removes the reference again; otherwise the next table's first check would find the aid still
    // in use.
    exec(U("delete from %1 where AIDE = 15003").arg(QString::fromLatin1(c.table)));
  }
}

// An older database without the optional columns.
class CatalogueSansColonnesTest : public AidesTest {
protected:
  // Drops the columns for real instead of faking the options, so the detection itself is put to
  // the test.
  void preparer() override {
    for (const char* c : {"TICKET_REPAS", "MONTANT_TICKET_REPAS", "MONTANT_MAX"})
      exec(U("alter table AIDES drop %1").arg(QLatin1String(c)));
  }
};

TEST_F(CatalogueSansColonnesTest, TheMissingColumnsAreSeenAndTheirControlsHidden) {
  // Both switches are on, so a hidden ticket group can only be due to the absent columns.
  exec(U("update PARAM_BOURSES set USE_AIDES_POURCENT = 1, USE_AIDE_TICKET_REPAS = 1"));
  const TOptionsEditeurAides o = PreparerEditeurAides();
  EXPECT_FALSE(o.ColonneTicketRepas);
  EXPECT_FALSE(o.ColonneMontantTicketRepas);
  EXPECT_FALSE(o.ColonneMontantMax);
  // The cap and the ticket group are off, while reassignment and percentage, which need no
  // optional column, stay on.
  EXPECT_EQ(VisibiliteAide(o, false), (TVisibiliteAide{false, true, true, false}));
}

}  // namespace
