// The finance services of the second central data module on the school.
#include "aids/reglement_info.h"
#include "app/session/dm_login.h"
#include "app/session/installation_settings.h"
#include "app/data/cdm2_test_support.h"
#include "finance/produits.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/test_support.h"

namespace {
// These tests run the finance services of TCDM2 against the test database: permission to change a
// receipt, marking rows as not modifiable, mandate references, spreading an amount over products,
// history versions and aids. A typical test prepares rows with exec, takes the module from
// module(), calls one service and compares its result, or the tables read back with scalar, with
// known values. Questions and maintenance passes are answered from queues in prompts, which must
// be filled before the call. Two table-driven suites cover the permission and the spreading;
// derived fixtures change the data or the schema in prepare. Settings and logins placed in shared
// state are taken back at the end of the test that set them.
Money m(const char* s) { return Money::fromString(QString::fromLatin1(s)); }

// Both texts stop before the verb. The tests append "modifier ?" or "supprimer ?" and compare the
// whole question, carriage returns included, so a change of wording in the module must be repeated
// here.
const QString QuestionFqe = U(
    "Cet encaissement a été validé sur une fiche quotidienne d’encaissements, il ne peut pas être modifié ou "
    "supprimé. \r\rVoulez vous tout de même le ");
const QString QuestionNonModifiable =
    U("Cet encaissement est non modifiable (Fait avant la clôture ou autre cause ...)\r\rVoulez vous tout de même le ");
}  // namespace

// ------------------------------------------------------------------ locks

// Where Options/encaissement_maj_toujours_ok = 1 is written.
enum class Contournement { Aucun, FichierUtilisateur, FichierInstallation };

// One row of the permission table: the state of the two locks, the place of the bypass, the
// scripted replies and the expected outcome. The replies must match exactly what is asked, since a
// leftover answer or a different number of passes fails the case.
struct AutorisationCas {
  const char* quoi;
  Contournement contournement;
  // Both lock values are pasted into the update as SQL text, so "null" gives a real SQL null. Null
  // and 0 both mean an unlocked row.
  const char* numFqe;  // SQL value
  const char* nonModifiable;
  bool suppression;
  std::vector<bool> reponses;  // to the questions, in order
  // A pass is asked for after a yes, not after a no, so this list can be shorter than the answers:
  // yes then no needs a single pass.
  std::vector<bool> passes;    // to the maintenance pass, in order
  bool attendu;
  int questions;
};

class Cdm2AutorisationTest : public Cdm2Test, public ::testing::WithParamInterface<AutorisationCas> {};

TEST_P(Cdm2AutorisationTest, TheResultTheQuestionsAndThePasses) {
  const AutorisationCas& p = GetParam();
  exec(QString("update FINANCES set NUM_FQE = %1, NON_MODIFIABLE = %2 where ID = 2").arg(p.numFqe, p.nonModifiable));
  // The user's option is written in every case, as 0 when it is not the one tested, so the outcome
  // does not depend on a default.
  ini->WriteString(QStringLiteral("Options"), QStringLiteral("encaissement_maj_toujours_ok"),
                   p.contournement == Contournement::FichierUtilisateur ? QStringLiteral("1") : QStringLiteral("0"));
  ReglagesInstallation installation;
  installation.EncaissementMajToujoursOk = p.contournement == Contournement::FichierInstallation;
  // Injected before module() is called, so that the module works with these settings from the
  // start.
  InjecterReglagesInstallation(installation);
  TCDM2& cdm = module();
  cdm.FinancesCDS.OpenSQL("select * from FINANCES where ID = 2");
  for (bool r : p.reponses) prompts.answers.push_back(r ? MsgButton::Oui : MsgButton::Non);
  for (bool pass : p.passes) prompts.passes.push_back(pass);
  EXPECT_EQ(cdm.AutoriserModifFinance(p.suppression), p.attendu) << p.quoi;
  // The parameter's verb is checked along with the text: a deletion must ask "supprimer ?" and a
  // change "modifier ?".
  const QStringList questions = prompts.questions();
  EXPECT_EQ(questions.size(), p.questions) << p.quoi;
  // Compares the passes requested with the passes supplied, so a skipped pass is noticed as well
  // as an extra one.
  EXPECT_EQ(prompts.passesDemandes, int(p.passes.size())) << p.quoi;
  const QString verbe = p.suppression ? "supprimer ?" : "modifier ?";
  // The loop accepts either question at any position; their order is checked by
  // BothLocksAskTheSheetQuestionFirst.
  for (const QString& q : questions)
    EXPECT_TRUE((q == QuestionFqe + verbe) || (q == QuestionNonModifiable + verbe)) << q.toStdString();
  // An answer left in the queue would mean that an expected question was not asked.
  EXPECT_TRUE(prompts.answers.empty()) << p.quoi;
  // Withdraws the injected settings so that they do not reach the next test. The checks above are
  // EXPECT, which continue after a failure, so a failed one does not skip this line.
  InjecterReglagesInstallation(std::nullopt);
}

// The two locks are handled one after the other, each with its question and then its pass, and the
// first refusal ends the call with false. With sheet 3 and the lock at 1, the answers yes and yes
// with two good passes give true after 2 questions; yes, a good pass, then no gives false after 2
// questions and 1 pass. The installation bypass skips everything on the same row, while the option
// in the user's file still leads to a question and a pass.
INSTANTIATE_TEST_SUITE_P(
    Table, Cdm2AutorisationTest,
    ::testing::Values(
        AutorisationCas{"free row", Contournement::Aucun, "null", "null", false, {}, {}, true, 0},
        AutorisationCas{"free row, zeros", Contournement::Aucun, "0", "0", true, {}, {}, true, 0},
        AutorisationCas{"installation bypass", Contournement::FichierInstallation, "3", "1", true, {}, {}, true, 0},
        // The user's own settings cannot lift what the pass protects.
        AutorisationCas{"user's file bypass, pass refused", Contournement::FichierUtilisateur, "3", "1", true, {true}, {false}, false, 1},
        AutorisationCas{"user's file bypass, pass", Contournement::FichierUtilisateur, "0", "1", false, {true}, {true}, true, 1},
        AutorisationCas{"sheet, no", Contournement::Aucun, "3", "0", true, {false}, {}, false, 1},
        AutorisationCas{"sheet, yes, bad pass", Contournement::Aucun, "3", "0", false, {true}, {false}, false, 1},
        AutorisationCas{"sheet, yes, pass", Contournement::Aucun, "3", "null", true, {true}, {true}, true, 1},
        AutorisationCas{"locked, no", Contournement::Aucun, "null", "1", false, {false}, {}, false, 1},
        AutorisationCas{"locked, yes, bad pass", Contournement::Aucun, "0", "1", true, {true}, {false}, false, 1},
        AutorisationCas{"locked, yes, pass", Contournement::Aucun, "0", "1", false, {true}, {true}, true, 1},
        AutorisationCas{"both: two questions, two passes", Contournement::Aucun, "3", "1", true, {true, true}, {true, true}, true, 2},
        AutorisationCas{"both, second refused", Contournement::Aucun, "3", "1", false, {true, false}, {true}, false, 2}));

// Comparing the complete list fixes the order as well as the number of questions, which the table
// above leaves open for a row with both locks.
TEST_F(Cdm2Test, BothLocksAskTheSheetQuestionFirst) {
  TCDM2& cdm = module();
  cdm.FinancesCDS.OpenSQL("select * from FINANCES where ID = 3");  // sheet 1 and locked
  prompts.answers = {MsgButton::Oui, MsgButton::Oui};
  prompts.passes = {true, true};
  EXPECT_TRUE(cdm.AutoriserModifFinance(false));
  EXPECT_EQ(prompts.questions(), QStringList({QuestionFqe + "modifier ?", QuestionNonModifiable + "modifier ?"}));
}

// ------------------------------------------------------------------ marking

TEST_F(Cdm2Test, MarkingLocksTheRowsOfClosedPeriodsOnly) {
  // One table starts from 0 and the other from null, so both forms of an unmarked row are tried.
  // An open row must keep its own form: receipt 4 stays 0 and passage 8 stays null.
  exec("update FINANCES set NON_MODIFIABLE = 0");
  exec("update PASSAGE set NON_MODIFIABLE = null");
  // A finance row of next year's wallet stays open.
  exec("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE) values (50, 1, 1, 1, 1, 2025)");
  // The period comes from the wallet a row is attached to: a receipt reaches it through
  // VENTILATION, a passage through its own PORTE_MONNAIE. Moving these two rows to wallet 50 is
  // what keeps receipt 4 and passage 8 open.
  exec("update VENTILATION set PORTE_MONNAIE = 50 where ID = 5");
  exec("update PASSAGE set PORTE_MONNAIE = 50 where ID = 8");
  TCDM2& cdm = module();
  cdm.MarquerFinancesNonModifiables(true);
  // Quarter 2 of 2024 is the current one: every wallet up to it is closed
  // (PLANNING Yves's movements of 2023 too).
  EXPECT_EQ(scalar("select list(ID, ',') from (select ID from FINANCES where NON_MODIFIABLE = 1 order by ID)").toString(),
            "1,2,3,400,13300,13301,13302,13303,13304,13305");
  EXPECT_EQ(scalar("select NON_MODIFIABLE from FINANCES where ID = 4").toInt(), 0);
  cdm.MarquerPassagesNonModifiables(true);
  // The week's ten passages less 2 without wallet and 1 open, and SUPPRIME Théo's two.
  EXPECT_EQ(scalar("select count(*) from PASSAGE where NON_MODIFIABLE = 1").toInt(), 9);
  EXPECT_TRUE(scalar("select NON_MODIFIABLE from PASSAGE where ID = 8").isNull());
  EXPECT_FALSE(cdm.PassageModifiable(1));
  EXPECT_TRUE(cdm.PassageModifiable(8));   // null reads 0
  EXPECT_TRUE(cdm.PassageModifiable(999)); // no row
  // False removes the mark again, which also gives the marking by date below a clean start.
  cdm.MarquerFinancesNonModifiables(false);
  EXPECT_EQ(scalar("select count(*) from FINANCES where NON_MODIFIABLE = 1").toInt(), 0);
  // This variant goes by date and not by wallet period, so receipts 2 and 400, marked above, are
  // missing from the result this time.
  cdm.MarquerFinancesAvant(true, DateTime::fromDate(2025, 1, 8));
  EXPECT_EQ(scalar("select list(ID, ',') from (select ID from FINANCES where NON_MODIFIABLE = 1 order by ID)").toString(),
            "1,3,13300,13301,13302,13303,13304,13305");
}

// The same module gives another label once NumFqeParAn is set, so the flag is read at each call.
// With the flag, sheet 1 becomes "2025 - 1"; a number without a sheet row falls back to the bare
// number.
TEST_F(Cdm2Test, DailySheetNumbers) {
  TCDM2& cdm = module();
  EXPECT_EQ(cdm.LibelleNumFqe(1), "1");  // no numbering per year
  cdm.NumFqeParAn = true;
  EXPECT_EQ(cdm.LibelleNumFqe(1), "2025 - 1");
  EXPECT_EQ(cdm.LibelleNumFqe(7), "7");  // no row
}

// ------------------------------------------------------------------ mandate references

TEST_F(Cdm2Test, MandateReferenceOfSixteenLettersForThirteenAndFive) {
  // A five-digit id makes the parts fill the limit exactly: 13 characters of ICS, 16 letters of
  // name and 5 digits make 34. Accents are folded and the hyphen is dropped before the cut, so
  // LEFEVRE + ELOISEANAIS is cut to LEFEVREELOISEANA.
  exec("update INDIVIDU set ID = 12345 where ID = 12");  // LEFÈVRE Éloïse-Anaïs
  TCDM2& cdm = module();
  const QString premier = cdm.GetRUM(12345, false);
  EXPECT_EQ(premier, "FR72ZZZ123456LEFEVREELOISEANA12345");
  EXPECT_EQ(premier.size(), 34);
  // The second reference ends in B, and the name gives up a letter for it: 13 + 15 + 5 + 1 = 34.
  // The id is kept whole.
  const QString second = cdm.GetRUM(12345, true);
  EXPECT_EQ(second, "FR72ZZZ123456LEFEVREELOISEAN12345B");
  EXPECT_EQ(second.size(), 34);
}

TEST_F(Cdm2Test, MandateReferencesOfSiblingsDiffer) {
  // Two siblings whose names are cut alike, ids n and n + 1.
  exec("update ETABLISSEMENT set ICS = 'FR12ZZZ1234567890123' where ID = 1");
  exec("update INDIVIDU set NOM = 'MARTINEZ-DELACROIX', PRENOM = 'Alexandre' where ID = 8");
  exec("update INDIVIDU set NOM = 'MARTINEZ-DELACROIX', PRENOM = 'Alexandra' where ID = 9");
  TCDM2& cdm = module();
  const QString premier9 = cdm.GetRUM(9, false);
  const QString second8 = cdm.GetRUM(8, true);
  EXPECT_EQ(premier9, "FR12ZZZ1234567890123MARTINEZDELAC9");
  EXPECT_EQ(second8, "FR12ZZZ1234567890123MARTINEZDELA8B");
  EXPECT_NE(premier9, second8);
  // A first reference ends in a digit of the id and a second one in the letter B, so the two kinds
  // cannot be equal, whatever the ids.
  EXPECT_TRUE(premier9.back().isDigit());
  EXPECT_EQ(second8.back(), QLatin1Char('B'));
}

TEST_F(Cdm2Test, MandateReferenceFallsBackOnTheMainEstablishmentsIcs) {
  TCDM2& cdm = module();
  // The collège has no ICS: the lycée's (main establishment) is used.
  EXPECT_EQ(cdm.GetRUM(Ecole::Individu::RobertJade, false), "FR72ZZZ123456ROBERTJADE7");
  // Clears the ICS of every establishment, the main one included, so the fallback finds nothing
  // and the call must raise an error.
  exec("update ETABLISSEMENT set ICS = null");
  try {
    cdm.GetRUM(Ecole::Individu::RobertJade, false);
    // FAIL returns from the test and throws nothing here, so the catch below does not take it for
    // the expected error.
    FAIL() << "no ICS";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Vous devez renseigner l'ICS de l'établissement"));
  }
}

TEST_F(Cdm2Test, AStoredReferenceOfAnotherIndividualIsRefused) {
  // The clash is placed in RUM2 while the first reference is asked for: the search covers both
  // columns, not just the one being built.
  exec("update INDIVIDU set RUM2 = 'FR72ZZZ123456DUPONTNATHAN4' where ID = 5");
  TCDM2& cdm = module();
  try {
    cdm.GetRUM(Ecole::Individu::DupontNathan, false);
    FAIL() << "clash";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(),
              U("La référence de mandat FR72ZZZ123456DUPONTNATHAN4 est déjà utilisée par un autre individu"));
  }
  // The same text stored on his own row is accepted. The copy on individual 5 must also be
  // cleared, otherwise the last call would still be refused.
  exec("update INDIVIDU set RUM = 'FR72ZZZ123456DUPONTNATHAN4' where ID = 4");  // his own: fine
  exec("update INDIVIDU set RUM2 = null where ID = 5");
  EXPECT_EQ(cdm.GetRUM(Ecole::Individu::DupontNathan, false), "FR72ZZZ123456DUPONTNATHAN4");
}

TEST_F(Cdm2Test, AMandateReferenceNeverExceedsThirtyFour) {
  // With 30 characters taken, 4 remain for the name, the id and the B. For id 12 that is two
  // letters in the first reference and one in the second.
  exec("update ETABLISSEMENT set ICS = 'FR12ZZZ12345678901234567890123' where ID = 1");  // 30
  TCDM2& cdm = module();
  for (int id : {1, 5, 12}) {
    EXPECT_LE(cdm.GetRUM(id, false).size(), 34);
    EXPECT_LE(cdm.GetRUM(id, true).size(), 34);
  }
  // 32 characters plus the two digits of id 12 already make 34, so no letter of the name is left.
  // The ICS and the id are kept whole.
  exec("update ETABLISSEMENT set ICS = 'FR12ZZZ1234567890123456789012345' where ID = 1");  // 32: no name
  EXPECT_EQ(cdm.GetRUM(12, false), "FR12ZZZ123456789012345678901234512");
}

// ------------------------------------------------------------------ products

class Cdm2ProduitsTest : public Cdm2Test {
protected:
  // MOREAU Arthur (TEMPO division, ticket regime) has two products due: the
  // division's 30 and his own 20; nothing paid.
  void prepare() override {
    // VALEUR is read according to REGROUPEMENT: with 5 it is the individual's id, 13 for Arthur,
    // and with 2 it is the id of his division. MONTANT_REEL is the amount due.
    exec("insert into FRAIS_LIEN (ID, REGROUPEMENT, VALEUR, FRAIS, DATE_FRAIS, MONTANT, MONTANT_REEL) "
         "values (10, 5, 13, 1, '2025-01-06', 20, 20)");
    exec("insert into FRAIS_LIEN (ID, REGROUPEMENT, VALEUR, FRAIS, DATE_FRAIS, MONTANT, MONTANT_REEL) "
         "values (11, 2, 6, 2, '2024-11-15', 30, 30)");
    // The rows above use fixed ids, so the generator is moved up to them; the next id drawn is 12
    // and cannot collide with 10 or 11.
    exec("set generator FRAIS_LIEN to 11");
  }
  static constexpr int Arthur = Ecole::Individu::MoreauArthur;
  // The wallet's id is not fixed, because the module makes the wallet when it first lists or
  // spreads his products. Call this after such a step.
  int porteMonnaie() { return scalar("select ID from PORTE_MONNAIE where INDIVIDU = 13 and SERVICE = 2").toInt(); }
  // The last movement id drawn: the movements written next come after it.
  int dernierMouvement() { return scalar("select gen_id(FINANCES, 0) from rdb$database").toInt(); }
  // Puts the movements in a short text, "product:amount" in list order, so that one comparison
  // covers products, amounts and order. Product 0 stands for the unassigned part.
  QString mouvements(const std::vector<std::unique_ptr<TMouvementProduit>>& mv) {
    QStringList out;
    for (const auto& x : mv) out << QString("%1:%2").arg(x->Frais).arg(x->Montant.toString());
    return out.join(' ');
  }
};

TEST_F(Cdm2ProduitsTest, ProductLinesUnassignedFirstThenByGrouping) {
  TCDM2& cdm = module();
  auto lignes = cdm.ListePMFraisDetail(Arthur, false);
  const int pm = porteMonnaie();
  ASSERT_GT(pm, 0);  // made for the list
  ASSERT_EQ(lignes.size(), 2u);
  EXPECT_EQ(lignes[0]->Frais, 2);  // the division's first
  EXPECT_EQ(lignes[0]->Origine, OrigineFrais::Division);
  EXPECT_EQ(lignes[0]->Designation, U("Voyage à Londres"));
  // The balance is what was paid plus the aids, less the amount due; with nothing paid on 30 it is
  // -30.
  EXPECT_EQ(lignes[0]->Solde(), m("-30"));
  EXPECT_EQ(lignes[1]->Origine, OrigineFrais::Individu);
  // Listing makes the wallet but no detail row, so a product without one shows 0 here.
  EXPECT_EQ(lignes[1]->PMFraisDetail, 0);
  EXPECT_EQ(lignes[1]->PorteMonnaie, pm);
  EXPECT_EQ(lignes[1]->Date, DateTime::fromDate(2025, 1, 6));

  // Row 20 belongs to the individual's product through FRAIS_LIEN 10. The next three rows have no
  // FRAIS_LIEN and are therefore unassigned; they differ in ACTIF, which is 1, null and 0.
  exec(QString("insert into PM_FRAIS_DETAIL (ID, PORTE_MONNAIE, FRAIS_LIEN, PAYE, ACTIF, AIDES) values "
               "(20, %1, 10, 5, 1, 2)").arg(pm));
  exec(QString("insert into PM_FRAIS_DETAIL (ID, PORTE_MONNAIE, PAYE, ACTIF, AIDES) values (21, %1, 7, 1, 0)").arg(pm));
  exec(QString("insert into PM_FRAIS_DETAIL (ID, PORTE_MONNAIE, PAYE, ACTIF, AIDES) values (22, %1, 4, null, 0)").arg(pm));
  exec(QString("insert into PM_FRAIS_DETAIL (ID, PORTE_MONNAIE, PAYE, ACTIF, AIDES) values (23, %1, 100, 0, 0)").arg(pm));
  lignes = cdm.ListePMFraisDetail(Arthur, false);
  // Two products and two unassigned lines: a null ACTIF counts as active, while 0 removes the
  // line.
  ASSERT_EQ(lignes.size(), 4u);
  EXPECT_TRUE(lignes[0]->NonAffecte);
  EXPECT_EQ(lignes[0]->PMFraisDetail, 21);
  EXPECT_TRUE(lignes[1]->NonAffecte);
  EXPECT_EQ(lignes[1]->Paye, m("4"));
  EXPECT_EQ(lignes[3]->PMFraisDetail, 20);
  // 5 paid + 2 of aids - 20 due = -13.
  EXPECT_EQ(lignes[3]->Solde(), m("-13"));
  // True merges the unassigned lines into one, 7 + 4 = 11, so the list goes from four lines to
  // three.
  lignes = cdm.ListePMFraisDetail(Arthur, true);
  ASSERT_EQ(lignes.size(), 3u);
  EXPECT_TRUE(lignes[0]->NonAffecte);
  EXPECT_EQ(lignes[0]->Paye, m("11"));  // the inactive row is left out
  EXPECT_EQ(lignes[0]->DesignationAffichee(), U("<Non ventilé>"));
  // Individual 0 gives an empty list and not an error.
  EXPECT_TRUE(cdm.ListePMFraisDetail(0, true).empty());
}

// One row of the spreading table. The two dues replace the fixture's amounts before the module is
// called, and an empty attendu means that no movement is made.
struct RepartitionCas {
  const char* quoi;
  const char* du10;  // MONTANT_REEL of the individual's product (20 by default)
  const char* du11;  // of the division's (30)
  const char* montant;
  const char* attendu;  // "frais:montant ..."
};

class Cdm2RepartitionTest : public Cdm2ProduitsTest, public ::testing::WithParamInterface<RepartitionCas> {};

TEST_P(Cdm2RepartitionTest, PlacesTheAmount) {
  const RepartitionCas& p = GetParam();
  exec(QString("update FRAIS_LIEN set MONTANT_REEL = %1 where ID = 10").arg(p.du10));
  exec(QString("update FRAIS_LIEN set MONTANT_REEL = %1 where ID = 11").arg(p.du11));
  TCDM2& cdm = module();
  // The 1 becomes the movements' TypeEnreg. The first flag asks for settling and the second for
  // recording; with both false the call returns its movements without writing a receipt.
  const auto mv = cdm.RepartirMontantProduits(Arthur, 1, m(p.montant), false, false, nullptr);
  EXPECT_EQ(mouvements(mv), p.attendu) << p.quoi;
}

// Each product takes at most what is still due on it, in list order, and the rest goes to product
// 0. For 60, the division takes 30, the individual's product 20, and 10 stays unassigned. A
// product with nothing due gets no movement. When nothing at all is due, the amount is not placed,
// not even as unassigned.
INSTANTIATE_TEST_SUITE_P(
    Cases, Cdm2RepartitionTest,
    ::testing::Values(RepartitionCas{"30 + 20 due, 40: in list order, then nothing left", "20", "30", "40", "2:30 1:10"},
                      RepartitionCas{"one due of 30, 40: 10 unassigned", "0", "30", "40", "2:30 0:10"},
                      RepartitionCas{"50 due, 60: both, division first, 10 unassigned", "20", "30", "60", "2:30 1:20 0:10"},
                      RepartitionCas{"nothing due: nothing placed", "0", "0", "60", ""},
                      RepartitionCas{"amount below the first due", "20", "30", "12.5", "2:12.5"}));

TEST_F(Cdm2ProduitsTest, AProductWithoutDetailRowGetsOneBeforeItsMovement) {
  TCDM2& cdm = module();
  const int recus = scalar("select count(*) from FINANCES").toInt();
  // 25 is below the division's due of 30, so one movement is enough and the individual's product
  // is not touched.
  const auto mv = cdm.RepartirMontantProduits(Arthur, 1, m("25"), false, false, nullptr);
  ASSERT_EQ(mv.size(), 1u);
  const int pm = porteMonnaie();
  EXPECT_EQ(mv[0]->PorteMonnaie, pm);
  EXPECT_EQ(mv[0]->TypeEnreg, 1);
  // The detail row is written even though recording is off, because the movement must carry its
  // id. PAYE stays at 0 since no receipt exists yet. Joining with || would give null if one column
  // were null, so this also shows that all four are filled.
  EXPECT_EQ(scalar(QString("select FRAIS_LIEN || '/' || PAYE || '/' || ACTIF || '/' || AIDES from PM_FRAIS_DETAIL "
                           "where ID = %1").arg(mv[0]->PMFraisDetail))
                .toString(),
            "11/0.00/1/0.00");
  EXPECT_EQ(scalar("select count(*) from FINANCES").toInt(), recus);  // nothing recorded
}

// Another workstation makes the product's line between the list's reading
// and its insert here (a trigger inserting it first in a transaction of its
// own): the movement goes on that line, the only one of the product.
TEST_F(Cdm2ProduitsTest, ALineMadeMeanwhileByAnotherWorkstationTakesTheMovement) {
  TCDM2& cdm = module();
  // The wallet has to exist beforehand, because the trigger inserts its line in a separate
  // transaction that refers to it.
  ASSERT_EQ(cdm.ListePMFraisDetail(Arthur, false).size(), 2u);  // makes his wallet of the year
  ASSERT_GT(porteMonnaie(), 0);
  exec("create trigger AUTRE_POSTE for PM_FRAIS_DETAIL active before insert position 10 as "
       "begin "
       "  if (new.FRAIS_LIEN = 11 and rdb$get_context('USER_TRANSACTION', 'AUTRE_POSTE') is null) then "
       "    in autonomous transaction do "
       "    begin "
       "      rdb$set_context('USER_TRANSACTION', 'AUTRE_POSTE', '1'); "
       "      insert into PM_FRAIS_DETAIL (ID, PORTE_MONNAIE, FRAIS_LIEN, ACTIF) values (5000, new.PORTE_MONNAIE, 11, 1); "
       "    end "
       "end");
  const auto mv = cdm.RepartirMontantProduits(Arthur, 1, m("25"), false, false, nullptr);
  ASSERT_EQ(mv.size(), 1u);
  EXPECT_EQ(mv[0]->PMFraisDetail, 5000);
  EXPECT_EQ(scalar(QString("select count(*) from PM_FRAIS_DETAIL where PORTE_MONNAIE = %1 and FRAIS_LIEN = 11")
                       .arg(porteMonnaie()))
                .toInt(),
            1);
}

TEST_F(Cdm2ProduitsTest, SettlingWithAnAmountIsACodingError) {
  TCDM2& cdm = module();
  try {
    // Settling takes its money from the unassigned lines, so it cannot be combined with an amount
    // to place. The next test passes an empty Money for this reason.
    cdm.RepartirMontantProduits(Arthur, 9, m("10"), true, false, nullptr);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("ERREUR DE CODE :  Il n'est pas possible de solder le \"non affecté\" et de solder les "
                             "produits en même temps. Effectuer l'opération en 2 fois."));
  }
}

TEST_F(Cdm2ProduitsTest, SettlingSpreadsTheUnassignedAndDropsItsLines) {
  TCDM2& cdm = module();
  cdm.ListePMFraisDetail(Arthur, false);  // makes the wallet
  const int pm = porteMonnaie();
  // The line's paid amount is the database's: its movement below brings the 35.
  exec(QString("insert into PM_FRAIS_DETAIL (ID, PORTE_MONNAIE, PAYE, ACTIF, AIDES) values (21, %1, 0, 1, 0)").arg(pm));
  exec(QString("insert into FINANCES (ID, INDIVIDU, MONTANT, TYPE_ENREG) values (30, 13, 35, 1)"));
  exec(QString("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, PM_FRAIS_DETAIL) "
               "values (30, 30, %1, 35, 21)").arg(pm));
  const int dernier = dernierMouvement();
  const auto mv = cdm.RepartirMontantProduits(Arthur, 9, Money(), true, true, nullptr);
  EXPECT_EQ(mouvements(mv), "2:30 1:5");
  for (const auto& x : mv) EXPECT_EQ(x->TypeEnreg, 9);
  // The old movement must go once its money is spread, otherwise the same 35 would count both as
  // unassigned and on the products.
  EXPECT_EQ(scalar("select count(*) from VENTILATION where PM_FRAIS_DETAIL = 21").toInt(), 0);
  EXPECT_EQ(scalar("select list(TYPE_ENREG || ':' || MONTANT, ' ') from (select TYPE_ENREG, MONTANT from FINANCES "
                   "where ID > ? order by ID)", {dernier})
                .toString(),
            "9:30.00 9:5.00");
}

TEST_F(Cdm2ProduitsTest, RecordingWritesTheReceiptsWithThePayersValues) {
  TCDM2& cdm = module();
  TIndividuReglementInfo payeur;
  payeur.Badge = "1013";
  // Left empty on purpose: the drawer, TIRE, then comes from NomResponsable.
  payeur.TireBeneficiaire = "";
  payeur.NomResponsable = U("D'ALEMBERT Hélène");
  payeur.NumeroCompte = "FR7620041000010123456789012";
  payeur.Domiciliation = 1;
  payeur.Organisme = 2;
  payeur.ModeReglement = 4;
  const int dernier = dernierMouvement();
  const auto mv = cdm.RepartirMontantProduits(Arthur, 1, m("40.5"), false, true, &payeur);
  ASSERT_EQ(mouvements(mv), "2:30 1:10.5");
  // The account number is expected twice, because it fills both RIB and REFERENCE. COMPENSATION
  // takes the value of Domiciliation.
  const QString attendu = U("13/1/1013/4/1/2/D'ALEMBERT Hélène/FR7620041000010123456789012/FR7620041000010123456789012");
  EXPECT_EQ(scalar("select list(MONTANT, ' ') from (select MONTANT from FINANCES where ID > ? order by ID)", {dernier})
                .toString(),
            "30.00 10.50");
  // Receipt ids are drawn one after the other, so the first one written is the mark plus 1.
  EXPECT_EQ(scalar("select INDIVIDU || '/' || TYPE_ENREG || '/' || BADGE || '/' || MODE || '/' || COMPENSATION || '/' "
                   "|| ORGANISME || '/' || TIRE || '/' || RIB || '/' || REFERENCE from FINANCES where ID = ?",
                   {dernier + 1})
                .toString(),
            attendu);
  // Each receipt has one VENTILATION row, which ties its amount to the product's detail row and to
  // the wallet. The final 00 is PRELEVEMENT and VENTIL_ON, both 0.
  EXPECT_EQ(scalar(QString("select list(PM_FRAIS_DETAIL || ':' || MONTANT || ':' || PORTE_MONNAIE || ':' || "
                           "PRELEVEMENT || VENTIL_ON, ' ') from (select * from VENTILATION where ENCAISSEMENT > ? "
                           "order by ID)"), {dernier})
                .toString(),
            QString("%1:30.00:%3:00 %2:10.50:%3:00").arg(mv[0]->PMFraisDetail).arg(mv[1]->PMFraisDetail).arg(porteMonnaie()));

  // Without payer information every payer value is null.
  exec("update FRAIS_LIEN set MONTANT_REEL = 50 where ID = 10");
  // The division's 30 is paid by now, and the individual's product still owes 50 - 10.5 = 39.5, so
  // 1 fits in a single movement.
  const auto mv2 = cdm.RepartirMontantProduits(Arthur, 1, m("1"), false, true, nullptr);
  ASSERT_EQ(mv2.size(), 1u);
  // coalesce returns its first value that is not null, so the text 'null' comes back only when all
  // seven columns are null. The id is the mark plus 3, after the two receipts recorded above.
  EXPECT_EQ(scalar("select coalesce(BADGE, MODE, COMPENSATION, ORGANISME, TIRE, RIB, REFERENCE, 'null') from FINANCES "
                   "where ID = ?", {dernier + 3})
                .toString(),
            "null");
}

// A payee's name is kept by the guardian on 100 characters, the drawer of a
// receipt on 30: a long name is cut to the receipt's width, never a refused
// payment.
TEST_F(Cdm2ProduitsTest, ALongPayeeNameIsCutToTheDrawersWidth) {
  TCDM2& cdm = module();
  TIndividuReglementInfo payeur;
  // When this name is filled, it is the one used for TIRE. The 30th character is the space after
  // ESTAING, and the stored text ends without it, at 29 characters.
  payeur.TireBeneficiaire = U("DE LA ROCHEFOUCAULD-D'ESTAING Marie-Hélène-Françoise");
  payeur.NumeroCompte = "FR7620041000010123456789012";
  payeur.ModeReglement = 4;
  const int dernier = dernierMouvement();
  const auto mv = cdm.RepartirMontantProduits(Arthur, 1, m("50"), false, true, &payeur);
  ASSERT_EQ(mouvements(mv), "2:30 1:20");
  EXPECT_EQ(scalar("select list(TIRE, '|') from (select TIRE from FINANCES where ID > ? order by ID)", {dernier})
                .toString(),
            U("DE LA ROCHEFOUCAULD-D'ESTAING|DE LA ROCHEFOUCAULD-D'ESTAING"));
}

TEST_F(Cdm2ProduitsTest, AnErrorMidwayLeavesTheDatabaseUnchanged) {
  exec("create exception E_TEST 'ventilation refusée'");
  // 60 is spread as 30, 20 and 10, so the trigger lets the first movement through and stops the
  // second. Rows have therefore already been written when the error comes, and the unchanged
  // counts show that they were undone together.
  exec("create trigger T_TEST for VENTILATION before insert as begin if (new.MONTANT = 20) then exception E_TEST; end");
  TCDM2& cdm = module();
  cdm.ListePMFraisDetail(Arthur, false);  // the wallet exists before
  const int avantFinances = scalar("select count(*) from FINANCES").toInt();
  const int avantPM = scalar("select count(*) from PM_FRAIS_DETAIL").toInt();
  const int avantVentilations = scalar("select count(*) from VENTILATION").toInt();
  EXPECT_THROW(cdm.RepartirMontantProduits(Arthur, 1, m("60"), false, true, nullptr), std::exception);
  EXPECT_EQ(scalar("select count(*) from FINANCES").toInt(), avantFinances);
  EXPECT_EQ(scalar("select count(*) from PM_FRAIS_DETAIL").toInt(), avantPM);
  EXPECT_EQ(scalar("select count(*) from VENTILATION").toInt(), avantVentilations);
}

TEST_F(Cdm2Test, FeesInDatabaseOrder) {
  TCDM2& cdm = module();
  const auto frais = cdm.GetListeFrais();
  ASSERT_EQ(frais.size(), 3u);
  EXPECT_EQ(frais[1]->Id, 2);
  EXPECT_EQ(frais[1]->Designation, U("Voyage à Londres"));
  // The fee has its own amount, 120, distinct from the 30 that a FRAIS_LIEN row asks of the
  // division in the product tests.
  EXPECT_EQ(frais[1]->Montant, m("120"));
  EXPECT_TRUE(frais[1]->DeductionBourse);
  EXPECT_FALSE(frais[0]->DeductionBourse);
  EXPECT_EQ(frais[1]->DateFrais, DateTime::fromDate(2024, 11, 15));
}

// ------------------------------------------------------------------ history

TEST_F(Cdm2Test, HistoryVersionsBeforeAndAfterCarryTheLogin) {
  TCDM2& cdm = module();
  const QString login = TCDM2::GetLoginUtilisateur();
  // Each call copies the row as it stands in the database, so the two must surround the update:
  // the first keeps 50 with TYPE_MODIF 0, the second 55 with TYPE_MODIF 1. ID_MODIF numbers the
  // versions of the row.
  cdm.HistoriserFinanceAvant(2);
  exec("update FINANCES set MONTANT = 55 where ID = 2");
  cdm.HistoriserFinanceApres(2);
  EXPECT_EQ(scalar("select list(ID_MODIF || ':' || TYPE_MODIF || ':' || MONTANT || ':' || USER_LOGIN, ' ') from "
                   "(select * from H_FINANCE where ID = 2 order by ID_MODIF)")
                .toString(),
            QString("1:0:50.00:%1 2:1:55.00:%1").arg(login));
}

TEST_F(Cdm2Test, WithoutTheLoginColumnTheRowsLoginIsKept) {
  // The modules already attached have read PARAM_APPLI's columns.
  execSchema("alter table PARAM_APPLI drop DISPLAY_LOGIN_MODIF_FINANCES", serveur->Database()->attachment());
  TCDM2& cdm = module();
  cdm.HistoriserFinanceAvant(2);
  // The version keeps the login stored in receipt 2 itself and not that of the current user.
  EXPECT_EQ(scalar("select USER_LOGIN from H_FINANCE where ID = 2").toString(), "admin");
}

TEST_F(Cdm2Test, ADeletedRowLeavesTheUsersLoginInItsLastVersion) {
  TCDM2& cdm = module();
  cdm.FinancesCDS.OpenSQL("select * from FINANCES where ID = 4");
  cdm.FinancesCDS.Delete();
  // Applying the deletion writes the history version by itself, without a call to
  // HistoriserFinanceAvant or HistoriserFinanceApres. TYPE_MODIF 2 marks it as a deletion.
  cdm.FinancesCDS.ApplyUpdates(0);
  EXPECT_EQ(scalar("select count(*) from FINANCES where ID = 4").toInt(), 0);
  EXPECT_EQ(scalar("select first 1 USER_LOGIN || ':' || TYPE_MODIF from H_FINANCE where ID = 4 order by ID_MODIF desc")
                .toString(),
            TCDM2::GetLoginUtilisateur() + ":2");
}

TEST_F(Cdm2Test, ANewFinanceRowIsStampedWithTheLogin) {
  TCDM2& cdm = module();
  // No receipt has id 0, so this opens the dataset with its columns and no row.
  cdm.FinancesCDS.OpenSQL("select * from FINANCES where ID = 0");
  cdm.FinancesCDS.Append();
  EXPECT_EQ(cdm.FinancesCDS.FieldByName("USER_LOGIN").AsString(), TCDM2::GetLoginUtilisateur());
  EXPECT_LE(TCDM2::GetLoginUtilisateur().size(), 50);
  // Drops the new row; without ApplyUpdates nothing of it reaches the table.
  cdm.FinancesCDS.Cancel();
}

// ------------------------------------------------------------------ aids

TEST_F(Cdm2Test, AidsOfAnIndividualWithTheirCeiling) {
  exec("update AIDES set MONTANT_MAX = 40 where ID = 1");
  TCDM2& cdm = module();
  // The argument is the where clause itself. The call opens the list of aids and the individual's
  // aids together, and a further call replaces the previous selection.
  cdm.OuvrirAidesIndividu("where INDIVIDU = 3");
  EXPECT_TRUE(cdm.AideCDS.Active());
  ASSERT_EQ(cdm.AideIndivCDS.RecordCount(), 1);
  EXPECT_EQ(cdm.AideIndivCDS.FieldByName("MONTANT").AsMoney(), m("25"));
  // 25 is the individual's own amount, while 40 is the ceiling brought in from the AIDES row.
  EXPECT_EQ(cdm.AideIndivCDS.FieldByName("montant_max").AsMoney(), m("40"));
  cdm.OuvrirAidesIndividu("where INDIVIDU = 1");
  EXPECT_TRUE(cdm.AideIndivCDS.IsEmpty());
  cdm.AideCDS.Append();
  // A new aid starts with TICKET_REPAS at 0 and not at null.
  EXPECT_EQ(cdm.AideCDS.FieldByName("TICKET_REPAS").Value(), QVariant(0));
  cdm.AideCDS.Cancel();
}

class Cdm2AidesSansPlafondTest : public Cdm2Test {
protected:
  void prepare() override { exec("alter table AIDES drop MONTANT_MAX"); }
};

TEST_F(Cdm2AidesSansPlafondTest, TheCeilingIsAnEmptyField) {
  TCDM2& cdm = module();
  cdm.OuvrirAidesIndividu("where INDIVIDU = 3");
  ASSERT_EQ(cdm.AideIndivCDS.RecordCount(), 1);
  // The field is present even without the column, as a calculated field that stays null, so code
  // that reads montant_max need not look at the schema.
  EXPECT_TRUE(cdm.AideIndivCDS.FieldByName("montant_max").IsNull());
  EXPECT_TRUE(cdm.AideIndivCDS.FieldByName("montant_max").IsCalculated());
}

TEST_F(Cdm2Test, WithLoginsTheLoggedUserSignsTheRowsAndTheirHistory) {
  TDMLogin login;
  ASSERT_TRUE(login.LoginsActifs());
  login.VerifierLogin(Ecole::User::Intendant, "Compta2024");
  // The shared pointer refers to a local object, so it must be set back to null before the test
  // ends. It is set before module() so that the module works under this login.
  DMLogin = &login;
  TCDM2& cdm = module();
  EXPECT_EQ(TCDM2::GetLoginUtilisateur(), "intendant");
  cdm.HistoriserFinanceAvant(4);
  cdm.FinancesCDS.OpenSQL("select * from FINANCES where ID = 4");  // written by admin
  cdm.FinancesCDS.Delete();
  cdm.FinancesCDS.ApplyUpdates(0);
  DMLogin = nullptr;
  // Both versions carry the logged user although the receipt was written by admin: version 1 comes
  // from the explicit call, version 2 from the deletion.
  EXPECT_EQ(scalar("select list(ID_MODIF || ':' || TYPE_MODIF || ':' || USER_LOGIN, ' ') from (select * from H_FINANCE "
                   "where ID = 4 order by ID_MODIF)")
                .toString(),
            "1:0:intendant 2:2:intendant");
}
