// Endowments, headless: the checks, the individuals' filters, the
// receipts and their wallets, a stopped run, and identifiers drawn while
// another workstation draws them too.
#include "aids/dotation.h"
#include "aids/aides_test_support.h"
#include "platform/base/user_interaction.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <gtest/gtest.h>

namespace {

// Shared set-up for the endowment tests: a ready TDotation, readers for what the run wrote, and a
// record of what it sent to the result window.
class DotationTest : public AidesTest {
protected:
  // The choices that pass all the checks: pupils of the test division, item 2 (products), an
  // amount and a reference. The callback captures the fixture and not the local d, so it stays
  // valid in the returned object.
  TDotation dotation(const char* montant = "10") {
    TDotation d;
    d.ConditionSelection = U("INDIVIDU.DIVISION = %1").arg(Ecole::Aides::Division);
    d.Eleve = true;
    d.Service = 2;
    d.Montant = M(montant);
    d.Reference = U("rentrée");
    d.AfficherLignes = [this](const QStringList& l, const QString& legende, const QString& message) {
      // The lines are replaced by each run while captions and messages pile up, so the size of
      // legendes tells how many result windows were opened.
      resultat = l;
      legendes << legende;
      messages << message;
    };
    return d;
  }
  // The individuals the query gives, by first name.
  QStringList prenoms(const TDotation& d) {
    // Wraps the run's own query as a derived table, so Requete() has to stay usable as a subquery
    // and expose PRENOM. Splitting on spaces relies on test first names that contain none.
    return scalar(U("select list(PRENOM, ' ') from (") + d.Requete() + U(")")).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  }
  // One text per receipt: name, amount, type, mode, reference, wallet, service and product line,
  // as in "DOTA Jean:10.00:1:<DOTATION>:RENTRÉE:15012:2:" followed by the line's ID. The coalesce
  // matters because joining a null with || gives null and list() would drop the receipt. The joins
  // are inner, so a receipt without its wallet line is missing here and one with two lines shows
  // twice.
  QString recus() {
    return scalar(U("select list(L, ' | ') from (select F.NOM_PRENOM || ':' || F.MONTANT || ':' || F.TYPE_ENREG || ':' || "
                    "M.DESIGNATION || ':' || F.REFERENCE || ':' || V.PORTE_MONNAIE || ':' || PM.SERVICE || ':' || "
                    "coalesce(V.PM_FRAIS_DETAIL, 0) as L from FINANCES F join MODE_REGLEMENT M on M.ID = F.MODE "
                    "join VENTILATION V on V.ENCAISSEMENT = F.ID join PORTE_MONNAIE PM on PM.ID = V.PORTE_MONNAIE "
                    "where F.INDIVIDU between 15000 and 15999 order by F.NOM_PRENOM, F.ID)"))
        .toString();
  }
  // A step of 0 reads the generator without moving it.
  int generateur(const char* nom) { return scalar(U("select gen_id(%1, 0) from rdb$database").arg(QLatin1String(nom))).toInt(); }

  QStringList resultat, legendes, messages;
};

// One refused run: the choices, the answers queued for the questions, and every text expected on
// screen, in order. nom becomes part of the test's name, so it holds letters and digits alone.
struct CasRefus {
  const char* nom;
  bool eleve, commensal;
  int service;
  const char* montant;
  QList<int> reponses;
  QStringList textes;
};

class RefusDotation : public DotationTest, public ::testing::WithParamInterface<CasRefus> {};

TEST_P(RefusDotation, ShowsItsMessageAndWritesNothing) {
  const CasRefus& c = GetParam();
  const QString avant = etat();
  TDotation d = dotation(c.montant);
  d.Eleve = c.eleve;
  d.Commensal = c.commensal;
  d.Service = c.service;
  // The queue is empty for the cases that a check must stop; the confirmation would also show up
  // in ui.texts() and fail the comparison.
  ui.answers.assign(c.reponses.begin(), c.reponses.end());
  EXPECT_FALSE(d.Executer());
  EXPECT_EQ(ui.texts(), c.textes);
  EXPECT_EQ(etat(), avant);
}

// The first three cases each break one check and expect its message alone. The last one passes the
// checks, is answered "Non" and so shows two texts, the question and the notice that the run
// stopped.
INSTANTIATE_TEST_SUITE_P(
    Cas, RefusDotation,
    ::testing::Values(
        CasRefus{"SansStatut", false, false, 2, "10", {}, {U("Choisir au moins un statut, Elève ou/et Commensal !")}},
        CasRefus{"SansService", true, false, -1, "10", {}, {U("Vous devez sélectionner un service !")}},
        CasRefus{"SansMontant", true, false, 2, "0", {}, {U("Vous devez saisir un montant !")}},
        CasRefus{"NonALaConfirmation", false, true, 0, "10", {MsgButton::Non},
                 {U("Confirmer la création des dotations ?"), U("Traitement arrété !")}}),
    [](const auto& info) { return std::string(info.param.nom); });

// One combination of status and scholarship filters, with the first names expected in the order
// the query returns them.
struct CasFiltre {
  const char* nom;
  bool eleve, commensal;
  int boursier;
  bool echelon;
  const char* prenoms;
};

class FiltreDotation : public DotationTest, public ::testing::WithParamInterface<CasFiltre> {};

// Runs the query alone, without Executer, so no question is asked and nothing is written.
TEST_P(FiltreDotation, SelectsByStatusAndScholarship) {
  const CasFiltre& c = GetParam();
  TDotation d = dotation();
  d.Eleve = c.eleve;
  d.Commensal = c.commensal;
  d.Boursier = c.boursier;
  d.Echelon = c.echelon;
  EXPECT_EQ(prenoms(d).join(U(" ")), U(c.prenoms)) << d.Requete().toStdString();
}

// The two scholarship filters do not add up to "Tous": of the five individuals, 1 gives Henri and
// Lucie, 2 gives Inès and Karim, and Jean is expected in neither. Echelon moves Karim from the
// second group to the first, which leaves Inès alone there.
INSTANTIATE_TEST_SUITE_P(
    Cas, FiltreDotation,
    ::testing::Values(CasFiltre{"Eleves", true, false, 0, false, "Henri Inès Jean Karim"},
                      CasFiltre{"Commensaux", false, true, 0, false, "Lucie"},
                      CasFiltre{"LesDeux", true, true, 0, false, "Henri Inès Jean Karim Lucie"},
                      CasFiltre{"Boursiers", true, true, 1, false, "Henri Lucie"},
                      CasFiltre{"BoursiersEchelon", true, true, 1, true, "Henri Karim Lucie"},
                      CasFiltre{"NonBoursiers", true, true, 2, false, "Inès Karim"},
                      CasFiltre{"NonBoursiersEchelon", true, true, 2, true, "Inès"}),
    [](const auto& info) { return std::string(info.param.nom); });

// Runs the same endowment twice: the first run makes what is missing, the second has to find it
// again instead of making duplicates.
TEST_F(DotationTest, ProductsEndowmentCreditsTheUnassignedLineCreatedOnce) {
  const int lignesJean = 1;  // made by the first run, reused by the second
  TDotation d = dotation();
  d.Eleve = true;
  ui.answers = {MsgButton::Oui};
  ASSERT_TRUE(d.Executer()) << ui.texts().join(U("\n")).toStdString();
  const int mode = scalar(U("select ID from MODE_REGLEMENT where DESIGNATION = '<DOTATION>'")).toInt();
  ASSERT_NE(mode, 0);
  EXPECT_EQ(scalar(U("select TYPE_REGT from MODE_REGLEMENT where ID = ?"), {mode}).toInt(), 0);
  // Keeps Jean's receipts alone. A second one would be joined to the first and break the equality
  // below.
  const QString recusJean = recus().split(U(" | ")).filter(U("DOTA Jean")).join(QString());
  // The line's ID comes from a generator, so it is read back and put into the expected text rather
  // than written as a number.
  const int ligne = scalar(U("select ID from PM_FRAIS_DETAIL where PORTE_MONNAIE = 15012 and FRAIS_LIEN is null")).toInt();
  EXPECT_EQ(recusJean, U("DOTA Jean:10.00:1:<DOTATION>:RENTRÉE:15012:2:%1").arg(ligne));
  // Henri had no products wallet: made for 2024, without regime rule.
  EXPECT_EQ(scalar(U("select ANNEE || ':' || PREPAIEMENT || ':' || RESPECT_REGIME from PORTE_MONNAIE where INDIVIDU = ? "
                     "and SERVICE = 2"),
                   {Ecole::Aides::Henri})
                .toString(),
            U("2024:1:0"));
  // The log holds a title with the amount and the service, a row of 53 stars, then one name per
  // endowment.
  EXPECT_EQ(resultat, (QStringList{U("Dotation de 10,00 euros sur le service Produits"), QString(53, QLatin1Char('*')),
                                   U("DOTA Henri"), U("DOTA Inès"), U("DOTA Jean"), U("DOTA Karim")}));
  EXPECT_EQ(legendes, QStringList{U("Résultat")});
  EXPECT_EQ(messages, QStringList{U("4 dotations ont été générées ")});
  // Compared with the text GetLibellePorteMonnaie gives rather than a literal, so the test checks
  // that both agree and not the wording itself.
  EXPECT_EQ(scalar(U("select SERVICE_VENTILE from VENTILATION V join FINANCES F on F.ID = V.ENCAISSEMENT where "
                     "F.INDIVIDU = ?"),
                   {Ecole::Aides::Jean})
                .toString(),
            cdm()->GetLibellePorteMonnaie(2, 0, 2, 2024));

  // The answers are set again for the second run's question. That run uses a fresh TDotation, so
  // what it reuses can come from the database alone.
  ui.answers = {MsgButton::Oui};
  ASSERT_TRUE(dotation().Executer());
  EXPECT_EQ(scalar(U("select count(*) from PM_FRAIS_DETAIL where PORTE_MONNAIE = 15012")).toInt(), lignesJean);
  EXPECT_EQ(scalar(U("select count(*) from MODE_REGLEMENT where DESIGNATION = '<DOTATION>'")).toInt(), 1);
  // 10.00 from each run: the wallet's total grows by the amount and is not replaced by it.
  EXPECT_EQ(scalar(U("select cast(PAYE as varchar(20)) from PORTE_MONNAIE where ID = 15012")).toString(), U("20.00"));
}

// An older database may hold two scholarship records for one pupil: he is
// endowed once, not once per record.
TEST_F(DotationTest, APupilWithTwoScholarshipRecordsIsEndowedOnce) {
  exec(U("insert into BOURSE_INDIV (ID, INDIVIDU, PART, TAUX, JOURS) values (15990, %1, 3, 0, 90)").arg(Ecole::Aides::Henri));
  // Counted beforehand so that the check is on one more receipt, whatever Henri already has.
  const int avant = scalar(U("select count(*) from FINANCES where INDIVIDU = ?"), {Ecole::Aides::Henri}).toInt();
  TDotation d = dotation();
  ui.answers = {MsgButton::Oui};
  ASSERT_TRUE(d.Executer()) << ui.texts().join(U("\n")).toStdString();
  EXPECT_EQ(scalar(U("select count(*) from FINANCES where INDIVIDU = ?"), {Ecole::Aides::Henri}).toInt(), avant + 1);
  // Still the division's four pupils; a query that returned one row per scholarship record would
  // count Henri twice and announce five.
  EXPECT_EQ(messages, QStringList{U("4 dotations ont été générées ")});
}

// Another workstation makes Henri's products wallet (opening his file)
// between the run's look-up and its insert (a trigger inserting it first in
// a transaction of its own): the wallet's identity index refuses the second
// one and the endowment goes on the wallet made first.
TEST_F(DotationTest, AWalletMadeMeanwhileByAnotherWorkstationTakesTheEndowment) {
  // The insert inside the block fires this same trigger again. The context variable, set first in
  // the autonomous transaction, is what ends that recursion. The block commits by itself, so
  // wallet 5000 is in place before the run's own insert goes on. The test on INDIVIDU leaves the
  // other pupils' wallets to be made normally.
  exec(U("create trigger AUTRE_POSTE for PORTE_MONNAIE active before insert position 10 as "
         "begin "
         "  if (new.INDIVIDU = %1 and rdb$get_context('USER_TRANSACTION', 'AUTRE_POSTE') is null) then "
         "    in autonomous transaction do "
         "    begin "
         "      rdb$set_context('USER_TRANSACTION', 'AUTRE_POSTE', '1'); "
         "      insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, ANNEE, PREPAIEMENT, RESPECT_REGIME) "
         "        values (5000, new.INDIVIDU, new.SERVICE, new.ANNEE, 1, 0); "
         "    end "
         "end")
           .arg(Ecole::Aides::Henri));
  TDotation d = dotation();
  ui.answers = {MsgButton::Oui};
  ASSERT_TRUE(d.Executer()) << ui.texts().join(U("\n")).toStdString();
  // A single ID in the list shows that the run's own insert left no second wallet behind.
  EXPECT_EQ(scalar(U("select list(ID) from PORTE_MONNAIE where INDIVIDU = ? and SERVICE = 2"), {Ecole::Aides::Henri})
                .toString(),
            U("5000"));
  // Fields 0 to 6 go from the name to the service; the last one, the product line's ID, is left
  // out because it is drawn during the run.
  EXPECT_EQ(recus().split(U(" | ")).filter(U("DOTA Henri")).join(QString()).section(QLatin1Char(':'), 0, 6),
            U("DOTA Henri:10.00:1:<DOTATION>:RENTRÉE:5000:2"));
  EXPECT_EQ(messages, QStringList{U("4 dotations ont été générées ")});
}

// Service is an index into Services(), not the SERVICE column: item 4 credits wallets of service
// 5, and item 1 those of service 1, sub-service 2.
TEST_F(DotationTest, RestaurantAndYearlyWalletsOfTheTable) {
  // Two wallets of the same service that differ by year and quarter: 2023 quarter 1 and 2024
  // quarter 3. The run's day falls in quarter 2 of 2024, so 15101 can be picked by its year but
  // not by its quarter.
  exec(U("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, TRIMESTRE, ANNEE, PAYE, RESPECT_REGIME, PREPAIEMENT) "
         "values (15100, ?, 5, 1, 2023, 0, 1, 1)"),
       {Ecole::Aides::Henri});
  exec(U("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, TRIMESTRE, ANNEE, PAYE, RESPECT_REGIME, PREPAIEMENT) "
         "values (15101, ?, 5, 3, 2024, 0, 1, 1)"),
       {Ecole::Aides::Henri});
  TDotation d = dotation("4");
  d.ConditionSelection = U("INDIVIDU.ID = %1").arg(Ecole::Aides::Henri);
  d.Service = 4;  // "Cafétéria": the year's wallet, whatever its quarter
  ui.answers = {MsgButton::Oui};
  ASSERT_TRUE(d.Executer());
  EXPECT_EQ(messages, QStringList{U("1 dotation a été générée ")});
  EXPECT_EQ(scalar(U("select cast(PAYE as varchar(20)) from PORTE_MONNAIE where ID = 15101")).toString(), U("4.00"));
  // "Restauration ticket": the current quarter's ticket wallet, created.
  d.Service = 1;
  ui.answers = {MsgButton::Oui};
  ASSERT_TRUE(d.Executer());
  // Reads sub-service 2, quarter 2, year 2024 and 4.00 paid, from a wallet that this second run
  // had to create.
  EXPECT_EQ(scalar(U("select SOUS_SERVICE || ':' || TRIMESTRE || ':' || ANNEE || ':' || PAYE from PORTE_MONNAIE "
                     "where INDIVIDU = ? and SERVICE = 1"),
                   {Ecole::Aides::Henri})
                .toString(),
            U("2:2:2024:4.00"));
  // The title uses the service's Nom, "Restauration", and not the longer label of the radio
  // button.
  EXPECT_EQ(resultat.first(), U("Dotation de 4,00 euros sur le service Restauration"));
}

// Brings the division to 16 pupils, the four of the base data and twelve more, enough to pass the
// ten after which the run lets messages through again.
class DotationNombreuseTest : public DotationTest {
protected:
  // Twelve more pupils in the block, so that the run yields to its messages twice.
  void preparer() override {
    // IDs 15100 to 15111 stay within the 15000 to 15999 block that recus() reads. The badge
    // repeats the ID, so each is distinct.
    for (int n = 0; n < 12; ++n)
      exec(U("insert into INDIVIDU (ID, NOM, PRENOM, BADGE, MODELEBADGE, DIVISION, REGIME, STATUT, ETABLISSEMENT, SEXE) "
             "values (?, 'DOTB', ?, ?, 0, ?, 6, 1, 1, 1)"),
           {15100 + n, U("N%1").arg(n, 2, 10, QLatin1Char('0')), 15100 + n, Ecole::Aides::Division});
  }
};

// Stops on the second call and not the first: ten individuals have been handled by then, so an
// unchanged database shows that their work was undone and not merely that the run ended early.
TEST_F(DotationNombreuseTest, AStopWritesNothingAtAll) {
  const QString avant = etat();
  TDotation d = dotation();
  int appels = 0;
  d.TraiterMessages = [&] {
    if (++appels == 2) d.ArretDemande = true;  // "   Annuler" after ten individuals
  };
  ui.answers = {MsgButton::Oui};
  EXPECT_FALSE(d.Executer());
  EXPECT_EQ(ui.lastText(), U("Traitement arrété\rAucune dotation n'a été enregistrée."));
  EXPECT_EQ(etat(), avant);
  // A stopped run does not open the result window, so no caption was recorded.
  EXPECT_TRUE(legendes.isEmpty());
}

// Generators stand outside transactions: a number drawn by one connection is gone for the others
// at once. A run that worked out its identifiers in advance, from a maximum or a starting value,
// would meet the numbers taken here in between.
TEST_F(DotationNombreuseTest, IdentifiersDrawnMeanwhileElsewhereNeverCollide) {
  const char* generateurs[] = {"FINANCES", "VENTILATION", "PORTE_MONNAIE", "PM_FRAIS_DETAIL"};
  QMap<QString, int> avant;
  for (const char* g : generateurs) avant[QLatin1String(g)] = generateur(g);
  // A second connection to the same database, playing the other workstation.
  std::unique_ptr<Attachment> autre = attachAgain();
  QMap<QString, QList<int>> pris;
  TDotation d = dotation();
  // Another workstation draws from the generators after each individual.
  d.Jauge = [&](int position) {
    // Skips the starting 0 and the -1 that hides the gauge, leaving one draw per individual.
    if (position <= 0) return;
    Transaction tr(*autre);
    for (const char* g : {"FINANCES", "VENTILATION"})
      pris[QLatin1String(g)] << selectValue(tr, U("select gen_id(%1, 1) from rdb$database").arg(QLatin1String(g))).toInt();
    tr.commit();
  };
  ui.answers = {MsgButton::Oui};
  ASSERT_TRUE(d.Executer()) << ui.texts().join(U("\n")).toStdString();
  EXPECT_EQ(messages, QStringList{U("16 dotations ont été générées ")});
  for (const char* t : {"FINANCES", "VENTILATION"}) {
    const QList<int>& ailleurs = pris[QLatin1String(t)];
    // 16 draws for 16 pupils; this also fails if the gauge no longer moves once per individual,
    // which would make the collision check below prove less.
    EXPECT_EQ(ailleurs.size(), 16) << t;
    // Commas at both ends let each ID be searched as a whole: ",15," is not found in ",115,",
    // whereas "15" would be.
    const QString liste = U(",") + scalar(U("select list(ID) from %1").arg(QLatin1String(t))).toString() + U(",");
    for (int id : ailleurs) EXPECT_FALSE(liste.contains(U(",%1,").arg(id))) << t << " " << id;
  }
  // No generator went back.
  for (const char* g : generateurs) EXPECT_GE(generateur(g), avant[QLatin1String(g)]) << g;
  // With the generator at or above the highest ID in the table, the next number drawn is free.
  EXPECT_GE(generateur("FINANCES"), scalar(U("select max(ID) from FINANCES")).toInt());
}

}  // namespace
