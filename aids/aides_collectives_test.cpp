// Collective aids, headless: the checks and questions in order, both kinds'
// rows, the holders, a second run over the same individuals, and a failed
// run that leaves nothing.
#include "aids/aides_collectives.h"
#include "aids/aides_test_support.h"
#include "individuals/selection/selection_individus.h"
#include "foundation/data/global_connection.h"
#include "platform/base/user_interaction.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/poste_tue.h"
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Adds to AidesTest a loaded selection, a capture of what a run displays, and two readers that
// turn the written aid rows into one comparable string.
class AidesCollectivesTest : public AidesTest {
protected:
  void SetUp() override {
    AidesTest::SetUp();
    // A failed assertion in the base SetUp leaves only that function, so without this test the
    // selection would be loaded on a fixture that is not ready.
    if (HasFatalFailure()) return;
    selection = std::make_unique<SelectionIndividus>();
    selection->Charger();
    selection->MasquerStatuts();
  }
  void TearDown() override {
    // Released before the base teardown, so that the selection does not outlive what it was loaded
    // from.
    selection.reset();
    AidesTest::TearDown();
  }
  // Adds to the individuals already chosen instead of replacing them; a second call in the same
  // test widens the selection.
  void choisir(std::initializer_list<int> individus) {
    for (int id : individus) selection->Individus.Items().Add(QString::number(id), QString::number(id));
  }
  // Takes the place of the result window. resultat holds just the latest lines, while legendes
  // gathers one entry per display, so its last entry belongs to the latest one.
  void ecouter(TAidesCollectives& a) {
    a.AfficherLignes = [this](const QStringList& l, const QString& legende, const QString&) {
      resultat = l;
      legendes << legende;
    };
  }
  // Gives one "individual:amount:quarter:year" item per row, as in "15010:0.00:2:2024", separated
  // by spaces. The sort sits in the inner query because list joins rows in the order it receives
  // them.
  QString aidesDe(int aide) {
    return scalar(U("select list(L, ' ') from (select INDIVIDU || ':' || MONTANT || ':' || TRIMESTRE || ':' || ANNEE "
                    "as L from AIDE_INDIV where AIDE = ? order by INDIVIDU, ID)"),
                  {aide})
        .toString();
  }
  // Gives "individual:aid amount:fee:product amount" per row. The left joins keep aids without a
  // product, and coalesce writes "nv" for them: a null part would make the whole concatenation
  // null, and list would leave the row out. "15002:15.00:nv:nv" is thus an unassigned aid of
  // 15.00.
  QString produitsDe(int aide) {
    return scalar(U("select list(L, ' ') from (select AIP.INDIVIDU || ':' || AIP.MONTANT || ':' || "
                    "coalesce(FL.FRAIS, 'nv') || ':' || coalesce(FL.MONTANT, 'nv') as L from AIDE_INDIV_PRODUIT AIP "
                    "left join PM_FRAIS_DETAIL PMF on PMF.ID = AIP.PM_FRAIS_DETAIL "
                    "left join FRAIS_LIEN FL on FL.ID = PMF.FRAIS_LIEN where AIP.AIDE = ? order by AIP.INDIVIDU, AIP.ID)"),
                  {aide})
        .toString();
  }

  std::unique_ptr<SelectionIndividus> selection;
  QStringList resultat, legendes;
};

TEST_F(AidesCollectivesTest, NoToTheEmptySelectionQuestionDoesNothing) {
  const QString avant = etat();
  TAidesCollectives a(1);
  a.Aide = Ecole::Aides::Montant;
  a.Montant = M("20");
  // The statuses page hidden keeps status 1 only: restrict nothing else.
  selection->Statuts.Items().CheckAll();
  // The question under test depends on this state, so the test stops here if the lists restrict
  // anything.
  ASSERT_TRUE(selection->IsAllSelected());
  ui.answers = {MsgButton::Non};
  EXPECT_FALSE(a.Executer(*selection));
  // Comparing the full list of messages also proves that the run stopped at this question, before
  // the final confirmation.
  EXPECT_EQ(ui.texts(),
            QStringList{U("Vous n'avez rien sélectionné, l'aide sera affecté à tous les individus. \r\r Confirmer ?")});
  EXPECT_EQ(etat(), avant);
  EXPECT_FALSE(a.ResultatVisible());
}

// reponses are the answers given to the questions, in order; textes are all the messages expected,
// questions and refusals alike.
struct CasRefus {
  const char* nom;
  int type, aide, trimestre, produit;
  const char* montant;
  QList<int> reponses;
  QStringList textes;
};

class RefusAideCollective : public AidesCollectivesTest, public ::testing::WithParamInterface<CasRefus> {};

TEST_P(RefusAideCollective, StopsInOrderAndWritesNothing) {
  const CasRefus& c = GetParam();
  // One chosen individual keeps the empty-selection question out of the expected messages.
  choisir({Ecole::Aides::Henri});
  const QString avant = etat();
  TAidesCollectives a(c.type);
  a.Aide = c.aide;
  a.Trimestre = c.trimestre;
  a.Produit = c.produit;
  a.Montant = M(c.montant);
  ui.answers.assign(c.reponses.begin(), c.reponses.end());
  EXPECT_FALSE(a.Executer(*selection));
  EXPECT_EQ(ui.texts(), c.textes);
  EXPECT_EQ(etat(), avant);
}

// Each case spoils one input and leaves valid those its kind needs, so the stop can be put down to
// that input. A zero amount and a missing product are first put as questions, and answering No
// brings the refusal: one answer, two messages. A missing quarter or aid is refused outright, with
// no answer to supply.
INSTANTIATE_TEST_SUITE_P(
    Cas, RefusAideCollective,
    ::testing::Values(
        CasRefus{"MontantNul", 1, Ecole::Aides::Montant, 2, 0, "0", {MsgButton::Non},
                 {U("Confirmez-vous que l'aide a un montant nul ?"), U("Vous devez renseigner un montant")}},
        CasRefus{"SansTrimestre", 1, Ecole::Aides::Montant, 0, 0, "5", {}, {U("Vous devez renseigner un trimestre")}},
        CasRefus{"SansProduit", 2, Ecole::Aides::Montant, 0, 0, "5", {MsgButton::Non},
                 {U("Confirmez-vous que l'attribution d'une aide non ventilée pour le porte monnaie \"produits\" ?"),
                  U("Vous devez renseigner un produit")}},
        CasRefus{"SansAide", 1, 0, 2, 0, "5", {}, {U("Vous devez choisir une aide")}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(AidesCollectivesTest, PercentageAidIsGrantedAsComputedFromTheCurrentQuarter) {
  choisir({Ecole::Aides::Henri, Ecole::Aides::Ines});
  TAidesCollectives a(1);
  ecouter(a);
  EXPECT_EQ(a.Trimestres(), (QList<int>{2, 3}));
  EXPECT_EQ(a.Trimestre, 2);
  a.Montant = M("12");
  // Sets the chosen aid as well as the amount: Aide is not assigned in this test, yet the rows
  // below carry this aid.
  const TAidesCollectives::TEtatMontant e = a.ChoisirAide(Ecole::Aides::Pourcent);
  EXPECT_FALSE(e.Modifiable);
  EXPECT_TRUE(a.Montant.isZero());
  a.Date = DateTime::fromDate(2025, 1, 6);
  // One answer is enough. The amount is zero, but for a percentage aid the null-amount question is
  // not asked and the first message is already the confirmation.
  ui.answers = {MsgButton::Oui};
  ASSERT_TRUE(a.Executer(*selection)) << ui.texts().join(U("\n")).toStdString();
  EXPECT_TRUE(ui.texts().first().startsWith(U("Confirmez l'attribution de l'aide \"AIDE POURCENT\" de  \"Aide calculée\" , pour la sélection : \r")));
  // The stored amount is 0.00. The year is 2024 although the aid is dated January 2025: it is the
  // run's current year, not the year of Date.
  EXPECT_EQ(aidesDe(Ecole::Aides::Pourcent), U("15010:0.00:2:2024 15011:0.00:2:2024"));
  EXPECT_EQ(resultat, (QStringList{U("ATTRIBUTION DE l'AIDE \"AIDE POURCENT\""), U("  Date : 06/01/2025"),
                                   U("  Trimestre : 2"), U("  Montant :  \"Aide calculée\" "), QString(63, QLatin1Char('-')),
                                   U("Aux individus sélectionnés  : ") + selection->GetSelectionLabel(QString()),
                                   U("  - DOTA Henri"), U("  - DOTA Inès")}));
  EXPECT_EQ(legendes, QStringList{U("Aide attribuée à 2 individus")});
  EXPECT_TRUE(a.ResultatVisible());
  // Shows the kept result again, this time with a legend that has no count.
  a.AfficherResultat();
  EXPECT_EQ(legendes.last(), U("Aide attribuée"));
}

TEST_F(AidesCollectivesTest, TicketAidZeroesTheAmountWhenTheSwitchIsOn) {
  // Done before the object is built, because TicketRepasActif returns a stored flag instead of
  // reading the table on each call.
  exec(U("update PARAM_BOURSES set USE_AIDE_TICKET_REPAS = 1"));
  TAidesCollectives a(1);
  EXPECT_TRUE(a.TicketRepasActif());
  a.Montant = M("3");
  const TAidesCollectives::TEtatMontant e = a.ChoisirAide(Ecole::Aides::Ticket);
  EXPECT_FALSE(e.Modifiable);
  EXPECT_TRUE(a.Montant.isZero());
  // The lock belongs to the aid chosen last: going back to a fixed-amount aid makes the amount
  // editable again.
  EXPECT_TRUE(a.ChoisirAide(Ecole::Aides::Montant).Modifiable);
}

TEST_F(AidesCollectivesTest, ExistingProductModeReusesTheFirstUnsettledLine) {
  choisir({Ecole::Aides::Chloe, Ecole::Aides::Jean, Ecole::Aides::Henri});
  const int liens = scalar(U("select count(*) from FRAIS_LIEN")).toInt();
  TAidesCollectives a(2);
  ecouter(a);
  a.Aide = Ecole::Aides::Montant;
  a.Montant = M("10");
  a.Produit = 2;
  a.ProduitTexte = U("Voyage à Londres");
  a.NouveauProduit = false;
  ui.answers = {MsgButton::Oui};
  ASSERT_TRUE(a.Executer(*selection)) << ui.texts().join(U("\n")).toStdString();
  // Chloé's owing line; a new product of 120.00 for the two others, Henri's wallet created.
  EXPECT_EQ(scalar(U("select PM_FRAIS_DETAIL from AIDE_INDIV_PRODUIT where INDIVIDU = ? and AIDE = ? and ID <> 15000"),
                   {Ecole::Aides::Chloe, Ecole::Aides::Montant})
                .toInt(),
            15000);
  // The first item predates the run. The other three are aids of 10.00 on fee 2, and the product
  // amount stays at 120.00: the aid is recorded beside the product, not subtracted from its price.
  EXPECT_EQ(produitsDe(Ecole::Aides::Montant),
            U("15002:15.00:nv:nv 15002:10.00:2:120.00 15010:10.00:2:120.00 15012:10.00:2:120.00"));
  // Three aids but two more products, since Chloé's aid went to the line she already had.
  EXPECT_EQ(scalar(U("select count(*) from FRAIS_LIEN")).toInt(), liens + 2);
  EXPECT_EQ(scalar(U("select PORTE_MONNAIE from AIDE_INDIV_PRODUIT where INDIVIDU = ?"), {Ecole::Aides::Jean}).toInt(),
            15012);
  EXPECT_EQ(resultat.at(1), U("  Produit : Voyage à Londres"));

  // Mode "new": a product for each, Chloé's line left alone.
  TAidesCollectives b(2);
  // Another aid than in the first run, so produitsDe returns the rows of this run alone.
  b.Aide = Ecole::Aides::DoubleA;
  b.Montant = M("4");
  b.Produit = 1;
  b.NouveauProduit = true;
  ui.answers = {MsgButton::Oui};
  ASSERT_TRUE(b.Executer(*selection));
  EXPECT_EQ(produitsDe(Ecole::Aides::DoubleA), U("15002:4.00:1:5.00 15010:4.00:1:5.00 15012:4.00:1:5.00"));
}

TEST_F(AidesCollectivesTest, HoldersIncludeAnActivePositiveScholarshipLine) {
  // Four individuals are chosen and two should remain, so the restriction has someone to drop as
  // well as someone to keep.
  choisir({Ecole::Aides::Henri, Ecole::Aides::Ines, Ecole::Aides::Jean, Ecole::Aides::Karim});
  TAidesCollectives a(1);
  ecouter(a);
  a.Aide = Ecole::Aides::Montant;
  a.Montant = M("7");
  a.BoursiersSeulement = true;
  ui.answers = {MsgButton::Oui};
  ASSERT_TRUE(a.Executer(*selection)) << ui.texts().join(U("\n")).toStdString();
  EXPECT_TRUE(ui.texts().first().endsWith(U("\r pour : que les individus boursiers")));
  // Filtering on the amount isolates this run's rows from others of the same aid. The colons
  // matter: ":7.00:" does not match "17.00".
  EXPECT_EQ(aidesDe(Ecole::Aides::Montant).split(QLatin1Char(' ')).filter(U(":7.00:")),
            (QStringList{U("15010:7.00:2:2024"), U("15011:7.00:2:2024")}));
  EXPECT_TRUE(resultat.contains(U(" pour : que les individus boursiers")));
}

TEST_F(AidesCollectivesTest, ASecondRunAsksWhetherToSkipThoseWhoHaveTheAid) {
  choisir({Ecole::Aides::Henri, Ecole::Aides::Ines});
  {
    TAidesCollectives a(1);
    a.Aide = Ecole::Aides::Montant;
    a.Montant = M("5");
    ui.answers = {MsgButton::Oui};
    ASSERT_TRUE(a.Executer(*selection));
  }
  // Joins the two individuals already chosen, so the next run covers three, of whom two hold the
  // aid.
  choisir({Ecole::Aides::Jean});
  const QString question = U("2 individus ont déjà l'aide \"AIDE MONTANT\". Les ignorer ?");
  // Yes (preselected): they are skipped and listed.
  TAidesCollectives a(1);
  ecouter(a);
  a.Aide = Ecole::Aides::Montant;
  a.Montant = M("5");
  // Forgets the messages of the first run, so that the last text can only come from this one.
  ui.shown.clear();
  // The first Yes confirms the grant, the second answers the question about those who already have
  // the aid, which comes after it.
  ui.answers = {MsgButton::Oui, MsgButton::Oui};
  ASSERT_TRUE(a.Executer(*selection));
  EXPECT_EQ(ui.texts().last(), question);
  // Two rows from the first run plus Jean's.
  EXPECT_EQ(aidesDe(Ecole::Aides::Montant).count(U(":5.00:")), 3);
  EXPECT_TRUE(resultat.contains(U("  - DOTA Henri : déjà attribuée")));
  EXPECT_TRUE(resultat.contains(U("  - DOTA Jean")));
  // The legend counts the individuals granted, not those listed: the two skipped ones appear in
  // the lines but not in the number.
  EXPECT_EQ(legendes.last(), U("Aide attribuée à 1 individus"));
  // No: granted again to all three.
  ui.answers = {MsgButton::Oui, MsgButton::Non};
  ASSERT_TRUE(a.Executer(*selection));
  // The three earlier rows plus one for each of the three individuals. The same object can run
  // again because its inputs are left as they were.
  EXPECT_EQ(aidesDe(Ecole::Aides::Montant).count(U(":5.00:")), 6);
  // Another quarter is another grant: no question.
  ui.shown.clear();
  // Holding the aid is judged for the quarter being granted, so the rows of quarter 2 do not count
  // here.
  a.Trimestre = 3;
  ui.answers = {MsgButton::Oui};
  ASSERT_TRUE(a.Executer(*selection));
  EXPECT_FALSE(ui.texts().contains(question));
}

TEST_F(AidesCollectivesTest, AFailureMidRunKeepsNothing) {
  choisir({Ecole::Aides::Henri, Ecole::Aides::Jean});
  // The server refuses Jean's aid row, after Henri's wallet, product and
  // aid and Jean's product were written.
  exec(U("alter table AIDE_INDIV_PRODUIT add constraint CHK_AIDES_TEST check (INDIVIDU <> 15012)"));
  // Taken after the constraint is added, so the comparison concerns the run alone.
  const QString avant = etat();
  TAidesCollectives a(2);
  ecouter(a);
  a.Aide = Ecole::Aides::Montant;
  a.Montant = M("10");
  a.Produit = 1;
  ui.answers = {MsgButton::Oui};
  EXPECT_FALSE(a.Executer(*selection));
  EXPECT_EQ(ui.lastText(), U("une erreur est survenue dans l'enregistrement des aides"));
  EXPECT_EQ(etat(), avant);
  // The failed run must also leave no trace on the object: no result to show again, no lines sent
  // to the listener and an empty state text.
  EXPECT_FALSE(a.ResultatVisible());
  EXPECT_TRUE(legendes.isEmpty());
  EXPECT_TRUE(a.Etat().isEmpty());
}

// A workstation killed while it granted "FONDS SOCIAL" left index entries
// past AIDE_INDIV's generator that no record answers: the next collective
// aid walks them once, not once per individual, and costs at most twice
// the pages a run on a clean copy does. Each copy of the school holds the
// same generated individuals; the run is the program's, on its connection.
TEST_F(AidesCollectivesTest, AKilledRunsLeftoversCostTheNextRunAtMostTwiceACleanOne) {
  // The dead rows are spread over the individuals by mod, 6000 / 1000 = 6 for each.
  const int individus = 1000, morts = 6000;
  const QString propre = TestDb::copyDatabase(TestDb::schoolPath(), tmp.path(), U("propre.fdb"));
  {
    std::unique_ptr<Attachment> att = Attachment::attach(TestDb::optionsFor(propre));
    Transaction tr(*att);
    // The common name prefix lets the run select exactly these individuals later, and the dead
    // rows find their first id.
    executeSql(tr, U("execute block as declare i integer = 0; begin while (i < %1) do begin "
                     "insert into INDIVIDU (ID, NOM, PRENOM, BADGE, STATUT, ETABLISSEMENT) values "
                     "(gen_id(INDIVIDU, 1), 'GENERE' || :i, 'Eleve', 100000 + :i, 1, 1); i = i + 1; end end")
                       .arg(individus));
    tr.commit();
    // Detached before the file is copied, so that the copy is made from a database this test no
    // longer has open.
    att->detach();
  }
  // Copied from the prepared file instead of the school, so both databases hold the same
  // individuals under the same ids and differ only by the killed run.
  const QString tuee = TestDb::copyDatabase(propre, tmp.path(), U("tuee.fdb"));
  // The killed run's rows: aids at the ids right past the generator.
  ASSERT_EQ(TuerPosteEnEcriture(
                tuee, LignesApresGenerateur(U("AIDE_INDIV"), morts,
                                            U("insert into AIDE_INDIV (ID, AIDE, INDIVIDU, MONTANT, TRIMESTRE, ANNEE) "
                                              "values (:g + :i, 1, :p + mod(:i, %1), 10, 2, 2024);")
                                                .arg(individus),
                                            {U("p")}, U("select min(ID) from INDIVIDU where NOM starting with 'GENERE' into :p;"))),
            QString());

  // Measures of one run: pages read by it, pages read by a look past its last id, and the gap
  // between the generator and the highest id. premier first holds the next id expected, then
  // becomes the distance between it and the first id taken.
  struct Tour {
    qint64 pages = 0, sonde = 0, generateur = 0;
    int aides = 0, ids = 0;
    qint64 premier = 0;
  };
  SqlConnection* programme = GlobalSQLConnection();
  const auto tour = [&](const QString& base) {
    Tour t;
    std::unique_ptr<Attachment> att = Attachment::attach(TestDb::optionsFor(base));
    {
      Transaction tr(*att, Isolation::ReadCommitted);
      // An increment of 0 reads the generator without moving it. With the generator at 500,
      // premier is 501.
      t.premier = selectValue(tr, U("select gen_id(AIDE_INDIV, 0) from RDB$DATABASE")).toLongLong() + 1;
      tr.commit();
    }
    {
      SqlConnection connexion;
      connexion.UseAttachment(att.get());
      // The run finds its database through the global connection, so this points it at the copy
      // under measure. The attachment is only lent to connexion; att keeps owning it.
      SetGlobalConnection(&connexion);
      {
        // This block destroys the selection and the run object while the connection they used is
        // still the global one.
        SelectionIndividus s;
        s.Charger();
        s.ClauseSQL = U("INDIVIDU.NOM starting with 'GENERE'");
        TAidesCollectives a(1);
        a.AfficherLignes = [](const QStringList&, const QString&, const QString&) {};
        a.Aide = 1;
        // An amount that marks this run's rows: the dead ones carry 10, and the counts below look
        // for 13.
        a.Montant = M("13");
        a.Trimestre = 2;
        // "Nothing selected" (the lists restrict nothing), then the confirmation.
        ui.answers = {MsgButton::Oui, MsgButton::Oui};
        const qint64 avant = PagesLues(*att);
        // An EXPECT, because ASSERT cannot be used in a lambda that returns a value, and because
        // the global connection must be restored even when the run fails.
        EXPECT_TRUE(a.Executer(s)) << ui.texts().join(U("\n")).toStdString();
        t.pages = PagesLues(*att) - avant;
      }
      // Must happen before connexion goes out of scope, or the global pointer would refer to a
      // destroyed object.
      SetGlobalConnection(programme);
      Transaction tr(*att, Isolation::ReadCommitted);
      t.aides = selectValue(tr, U("select count(*) from AIDE_INDIV where AIDE = 1 and MONTANT = 13")).toInt();
      t.ids = selectValue(tr, U("select count(distinct ID) from AIDE_INDIV where AIDE = 1 and MONTANT = 13")).toInt();
      t.premier = selectValue(tr, U("select min(ID) from AIDE_INDIV where AIDE = 1 and MONTANT = 13")).toLongLong() - t.premier;
      t.generateur = selectValue(tr, U("select gen_id(AIDE_INDIV, 0) - max(ID) from AIDE_INDIV")).toLongLong();
      const qint64 dernier = selectValue(tr, U("select max(ID) from AIDE_INDIV")).toLongLong();
      tr.commit();
      // One look past the run's last id: what the killed run left there.
      const qint64 avant = PagesLues(*att);
      Transaction tr2(*att, Isolation::ReadCommitted);
      EXPECT_FALSE(selectValue(tr2, U("select first 1 1 from AIDE_INDIV where ID > ?"), {dernier}).isValid());
      tr2.commit();
      t.sonde = PagesLues(*att) - avant;
      connexion.Close();
    }
    att->detach();
    return t;
  };
  const Tour apresTue = tour(tuee);
  const Tour sansMorts = tour(propre);
  std::printf("%d individuals: %lld pages on a clean copy, %lld after a killed run (a look past its last id: "
              "%lld)\n",
              individus, static_cast<long long>(sansMorts.pages), static_cast<long long>(apresTue.pages),
              static_cast<long long>(apresTue.sonde));
  // The run takes 1000 of the 6000 dead ids again, which leaves 5000 entries past it, and the
  // threshold is (6000 - 1000) / 10 = 500 pages. Without such leftovers both copies would cost the
  // same and the comparison below would prove nothing.
  ASSERT_GT(apresTue.sonde, (morts - individus) / 10) << "the killed run left no entry past the generator";
  EXPECT_LE(apresTue.pages, 2 * sansMorts.pages);
  // Both copies must give the same rows. Comparing the distinct ids with the row count shows that
  // no id was used twice, even where dead entries occupied the range.
  for (const Tour& t : {apresTue, sansMorts}) {
    EXPECT_EQ(t.aides, individus);
    EXPECT_EQ(t.ids, individus);
    // The ids from the generator on, the dead ones taken again, the generator left at the last.
    EXPECT_EQ(t.premier, 0);
    EXPECT_EQ(t.generateur, 0);
  }
}

}  // namespace
