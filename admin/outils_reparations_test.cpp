// The repairs of the tools window on the school: the aids check of a closed
// quarter, "Maj RO" with its tolerance, its rollback and its log, and the
// family-quotient frame's price and loop.
#include "admin/outils_reparations.h"
#include "admin/outils_test_support.h"
#include "aids/data_module_ogil.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/dataset.h"
#include <QtCore/QDir>
#include <QtCore/QFile>

namespace {

class OutilsReparationsTest : public OutilsTest {
protected:
  void SetUp() override {
    // Set before the base SetUp, because that call starts the modules and they must already see
    // the test's own home. The log test later looks for its file there.
    qputenv("VARNOKE_HOME", QFile::encodeName(tmp.path() + U("/home")));
    OutilsTest::SetUp();
  }
  // Builds the input callback: the caption "Année" gets the year, and any other caption gets the
  // quarter. Each question is also noted in journalSaisies, so a test can check the captions and
  // their order. The lambda holds the fixture's pointer and must not outlive the test.
  SaisirEntierFn saisir(int annee, int trimestre) {
    return [=](const QString& caption, const QString& label) {
      journalSaisies << caption + U(": ") + label;
      return caption == U("Année") ? annee : trimestre;
    };
  }
  QStringList journalSaisies;
};

TEST(OutilsAides, QuestionNamesTheIndividualsWithAidsOnBothWallets) {
  // With no individual on both wallets the sentence runs straight on, without the bracketed
  // remark. The whole text is compared, so a stray remark would fail here.
  EXPECT_EQ(QuestionAidesDifferentes(3, 0),
            S("Il y a 3 individus dont les aides déduites sont différentes de la somme des aides individuelles sur ce "
              "trimestre \r\rVoulez vous mettre à jour les portes monnaies aides des individus (sauf ceux qui ont des "
              "aides sur forfait et ticket)"));
  EXPECT_TRUE(QuestionAidesDifferentes(3, 2).contains(
      S(" (mais il y a 2 individus avec des aides sur le forfait et le ticket -\r Pour ceux là il n'a pas été "
        "déterminé")));
}

TEST_F(OutilsReparationsTest, AidsCheckRefusesTheCurrentQuarterBeforeCounting) {
  try {
    // Quarter 2 of 2024 is the current one in the test data. The viewer is left empty because the
    // refusal comes before there is a result to show.
    VerifierAidesTrimestre(requete, saisir(2024, 2), {});
    ADD_FAILURE() << "the current quarter";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), S("Cette opération ne peut pas être faite pour le trimestre courant"));
  }
  // The refusal comes after both questions, year first, since the quarter cannot be judged until
  // both values are known.
  EXPECT_EQ(journalSaisies, (QStringList{S("Année: Année du porte monnaie ?"), S("Trimestre: Trimestre du porte monnaie ?")}));
  EXPECT_TRUE(reponses.progressLog.isEmpty()) << "nothing counted";
  // An error thrown by the input callback must reach the caller, so abandoning the entry ends the
  // check instead of going on with a default quarter.
  EXPECT_THROW(VerifierAidesTrimestre(requete, [](const QString&, const QString&) -> int {
    throw Error(U("Saisie annulée"));
  }, {}), Error);
}

TEST_F(OutilsReparationsTest, AidsCheckUpdatesTheDifferingWalletsAndListsThoseOnBoth) {
  // 2024 quarter 1: Un has 5.00 deducted for 8.00 of aids; Deux has aids on both wallets.
  exec(U("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, AIDES) values "
         "(611100, 611010, 1, 1, 1, 2024, 5.00)"));
  // Deux differs too: two wallets of 1.00 each make 2.00 deducted for 3.00 of aids. The wallets
  // are on sub-services 1 and 2, which puts Deux among the individuals that the update leaves out.
  exec(U("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, AIDES) values "
         "(611101, 611011, 1, 1, 1, 2024, 1.00)"));
  exec(U("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, AIDES) values "
         "(611102, 611011, 1, 2, 1, 2024, 1.00)"));
  exec(U("insert into AIDE_INDIV (ID, AIDE, INDIVIDU, MONTANT, TRIMESTRE, ANNEE) values (611100, 1, 611010, 8.00, 1, 2024)"));
  exec(U("insert into AIDE_INDIV (ID, AIDE, INDIVIDU, MONTANT, TRIMESTRE, ANNEE) values (611101, 1, 611011, 3.00, 1, 2024)"));
  if (nombre(U("select count(*) from AIDES")) == 0) exec(U("insert into AIDES (ID, DESIGNATION) values (611100, 'Aide outil')"));
  QStringList resultat;
  // One answer is enough: the only question is whether to update the wallets.
  reponses.answers = {MsgButton::Oui};
  // The rows are copied out inside the callback, while the dataset lent to it is still open on
  // them.
  VerifierAidesTrimestre(requete, saisir(2024, 1), [&](DataSet& lignes, const QString& caption, const QString& message) {
    for (lignes.First(); !lignes.Eof(); lignes.Next()) resultat << lignes.FieldByName(U("ID")).AsString();
    EXPECT_EQ(caption, U("Résultat"));
    EXPECT_EQ(message, S("Traitement terminé\r\rIndividus non mis à jour car au forfait et au ticket"));
  });
  EXPECT_TRUE(reponses.journal.first().startsWith(S("question: Il y a "))) << reponses.journal.join(U("\n")).toStdString();
  EXPECT_TRUE(reponses.journal.first().contains(S("(mais il y a 1 individus avec des aides sur le forfait et le ticket")));
  // Only Deux is listed. Un has a single wallet, so its 5.00 can simply become 8.00, whereas
  // nothing says how Deux's 3.00 should be shared between two wallets.
  EXPECT_EQ(resultat, (QStringList{U("611011")}));
  EXPECT_EQ(scalar(U("select cast(AIDES as varchar(20)) from PORTE_MONNAIE where ID = 611100")).toString(), U("8.00"));
  EXPECT_EQ(scalar(U("select cast(AIDES as varchar(20)) from PORTE_MONNAIE where ID = 611101")).toString(), U("1.00")) << "left alone";
}

TEST_F(OutilsReparationsTest, MajROCorrectsBeyondOneCentInOneTransactionPerOrder) {
  // Order 611021 and its line are put exactly one cent below the 12.34 that the tariff will give,
  // the edge of the tolerance. Order 611020 keeps its 1.00, which is 11.34 away and must be
  // corrected.
  exec(U("update FINANCES set MONTANT = 12.33 where ID = 611021"));
  exec(U("update VENTILATION set MONTANT = 12.33 where ID = 611021"));
  TMajRemisesOrdre maj(requete);
  // Replaces the price calculation with fixed amounts. The expectations inside run for each order
  // priced, so they also check which individual, days and regime are passed.
  maj.Tarif = [](int individu, int jours, int regime, Money& montant, Money& theorique) {
    EXPECT_EQ(individu, O::Un);
    EXPECT_EQ(jours, 10);
    EXPECT_EQ(regime, 1);
    montant = Money::fromString(u"12.34");
    theorique = Money::fromString(u"15.00");
    return true;
  };
  // A failure between the order and its line leaves both as they were.
  maj.ApresFinance = [](int) { throw Error(U("panne")); };
  EXPECT_THROW(maj.Executer(DateTime::fromDate(2025, 1, 1)), Error);
  // The order is written before the hook throws, so finding 1.00 here rather than 12.34 shows that
  // the write was undone.
  EXPECT_EQ(scalar(U("select cast(MONTANT as varchar(20)) from FINANCES where ID = 611020")).toString(), U("1.00"));
  // The same object runs again without the hook: a failed run must not prevent a later one.
  maj.ApresFinance = nullptr;
  const QStringList lignes = maj.Executer(DateTime::fromDate(2025, 1, 1));
  // The heading and one corrected order. Order 611021 is within the tolerance and adds no line.
  ASSERT_EQ(lignes.size(), 2) << lignes.join(U("\n")).toStdString();
  EXPECT_EQ(lignes[0], S("Mise à jour des RO depuis le 01/01/2025"));
  // The expected text stops at "12", so the test does not depend on how the decimals are written.
  EXPECT_TRUE(lignes[1].startsWith(S("RO maj : HOMO Un - 15/01/2025 09:00:00 - nouveau montant : 12"))) << lignes[1].toStdString();
  EXPECT_EQ(scalar(U("select MONTANT || '/' || MONTANT_THEO from FINANCES where ID = 611020")).toString(), U("12.34/15.00"));
  EXPECT_EQ(scalar(U("select cast(MONTANT as varchar(20)) from VENTILATION where ID = 611020")).toString(), U("12.34"));
  EXPECT_EQ(scalar(U("select cast(MONTANT as varchar(20)) from FINANCES where ID = 611021")).toString(), U("12.33")) << "0.01 apart";
  // The orders before the date are not read.
  EXPECT_EQ(maj.Executer(DateTime::fromDate(2025, 1, 16)).size(), 1);
}

// An order ventilated on two lines keeps its split (the lines add up to the
// new amount), and a line taken off it (it moves no money) is left as it
// is: the order is corrected and logged once.
TEST_F(OutilsReparationsTest, MajROSpreadsTheNewAmountOverTheOrdersLiveLinesOnly) {
  // The order's 1.00 is now split 0.25 and 0.75. Applied to the new 12.00, these shares give 3.00
  // and 9.00.
  exec(U("update VENTILATION set MONTANT = 0.25 where ID = 611020"));
  exec(U("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, COMPTE, PRELEVEMENT, SUPPRESSION, VENTIL_ON) "
         "values (611090, 611020, 611010, 0.75, 1, 0, 0, 1)"));
  // The removed line carries 4.00. Counted in the split, it would raise the total from 1.00 to
  // 5.00 and distort both live shares, so its amount must neither weigh in nor change.
  exec(U("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, COMPTE, PRELEVEMENT, SUPPRESSION, VENTIL_ON, "
         "DATE_DELETE) values (611091, 611020, 611010, 4.00, 1, 0, 1, 1, '2025-01-15')"));
  TMajRemisesOrdre maj(requete);
  // The same price for every order: both differ from 12.00 by more than a cent, so both are
  // corrected.
  maj.Tarif = [](int, int, int, Money& montant, Money& theorique) {
    montant = Money::fromString(u"12.00");
    theorique = Money::fromString(u"15.00");
    return true;
  };
  const QStringList lignes = maj.Executer(DateTime::fromDate(2025, 1, 1));
  EXPECT_EQ(lignes.size(), 3) << lignes.join(U("\n")).toStdString();  // the heading and the two orders once each
  // The inner query sorts by ID, which fixes the sequence as 611020, 611090, then the removed
  // 611091.
  EXPECT_EQ(scalar(U("select list(cast(MONTANT as varchar(20)), ' ') from (select MONTANT from VENTILATION "
                     "where ENCAISSEMENT = 611020 order by ID)")).toString(),
            U("3.00 9.00 4.00"));
  EXPECT_EQ(scalar(U("select cast(MONTANT as varchar(20)) from FINANCES where ID = 611020")).toString(), U("12.00"));
}

TEST_F(OutilsReparationsTest, MajROWithTheWalletModulesTariffKeepsOrderAndLineTogether) {
  // Tarif is left as constructed, so the program's own price applies. The test compares the order
  // with its line and not with a set amount, which keeps it independent of the tariff data.
  TMajRemisesOrdre maj(requete);
  maj.Executer(DateTime::fromDate(2025, 1, 1));
  EXPECT_EQ(scalar(U("select cast(MONTANT as varchar(20)) from FINANCES where ID = 611020")).toString(),
            scalar(U("select cast(MONTANT as varchar(20)) from VENTILATION where ID = 611020")).toString());
}

TEST_F(OutilsReparationsTest, MajROEndsWithTheMessageOrTheLog) {
  // The time is passed in rather than read from the clock, so the stamp in the log's name can be
  // predicted: 20250203101112.
  const DateTime maintenant = DateTime::fromDateTime(2025, 2, 3, 10, 11, 12);
  // A list holding only the heading means that no order was corrected: the result is an empty
  // path, a message is shown and no file is written.
  EXPECT_TRUE(TerminerMajRemisesOrdre({U("Mise à jour des RO depuis le 01/01/2025")}, {}, maintenant).isEmpty());
  EXPECT_EQ(reponses.lastText(), S("Tous les RO sont correctes"));
  EXPECT_TRUE(QDir(tmp.path() + U("/home")).entryList({U("remise_ordre_MAJ.*")}).isEmpty());
  QString message;
  const QStringList lignes{U("Mise à jour des RO depuis le 01/01/2025"), U("RO maj : X")};
  const QString chemin = TerminerMajRemisesOrdre(lignes, [&](const QStringList& l, const QString& caption, const QString& m) {
    EXPECT_EQ(l, lignes);
    EXPECT_EQ(caption, S("Remise d'ordre modifiées"));
    message = m;
  }, maintenant);
  EXPECT_EQ(QFileInfo(chemin).fileName(), U("remise_ordre_MAJ.20250203101112.log"));
  // The left side is the folder holding the log and the right side is the home itself. Both are
  // made absolute so that they compare as text.
  EXPECT_EQ(QFileInfo(chemin).absolutePath(), QFileInfo(tmp.path() + U("/home")).absoluteFilePath());
  EXPECT_EQ(message, S("le log est enregistré dans le fichier ") + chemin);
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The log is UTF-8 with a line feed after every line, the last one included. The accents of the
  // heading would reveal another encoding.
  EXPECT_EQ(QString::fromUtf8(f.readAll()), lignes.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

TEST_F(OutilsReparationsTest, TrancheChecksAndTheOgilQuarter) {
  // The module is released at both ends of the test, so none is carried in from an earlier test or
  // left to a later one. The checks between are EXPECTs, which do not return early and skip the
  // second release.
  TDataModuleOGIL::Liberer();
  int fenetres = 0;
  const AfficherResultat afficher = [&](DataSet&, const QString&, const QString&) { ++fenetres; };
  VerifierTranches(false, afficher);
  EXPECT_EQ(reponses.lastText(), S("Tous les individus ont la bonne tranche"));
  VerifierTranches(true, afficher);
  EXPECT_EQ(reponses.lastText(), S("Tous les individus ont la bonne tranche"));
  // Neither check has an individual to show, so both end with the message alone and the viewer is
  // never called.
  EXPECT_EQ(fenetres, 0);
  ReporterOgilTrimestre();
  EXPECT_EQ(reponses.lastText(), S("Traitement terminé"));
  // Exactly one row for the current quarter, the same 2024 quarter 2 that the aids check refuses.
  EXPECT_EQ(nombre(U("select count(*) from OGIL_INDIVIDU where INDIVIDU = 611010 and ANNEE = 2024 and TRIMESTRE = 2")), 1);
  TDataModuleOGIL::Liberer();
}

TEST(OutilsRemisesOrdre, CurrentQuarterListsUnderTheirHeadings) {
  // With nothing to report, even the headings are left out.
  EXPECT_TRUE(LignesRemisesOrdreTrimestre({}, {}).isEmpty());
  // The errors, given first, are also listed first, ahead of the modified orders.
  EXPECT_EQ(LignesRemisesOrdreTrimestre({U("e")}, {U("m")}),
            (QStringList{U("*********** Erreur de modifications des RO **************** "), U("e"),
                         U("*********** RO modifiées **************** "), U("m")}));
}

TEST(OutilsQuotientFamilial, BasePriceReadWithACommaOrAPoint) {
  EXPECT_EQ(LireTarifBase(U("3,50")), Money::fromString(u"3.50"));
  EXPECT_EQ(LireTarifBase(U("3.50")), Money::fromString(u"3.50"));
  EXPECT_EQ(LireTarifBase(U(" 4 ")), Money::fromString(u"4"));
  // Unreadable text gives no value rather than 0, so it cannot be taken for a price of zero.
  EXPECT_FALSE(LireTarifBase(U("")).has_value());
  EXPECT_FALSE(LireTarifBase(U("3,5,0")).has_value());
  EXPECT_FALSE(LireTarifBase(U("abc")).has_value());
}

TEST_F(OutilsReparationsTest, ChangedBasePriceIsAskedAndStoredAsANumber) {
  TQuotientFamilialOutil outil(requete);
  EXPECT_EQ(outil.PrixTicketEnregistre(), Money::fromString(u"4.20"));
  EXPECT_EQ(outil.MontantBase(), Money::fromString(u"3.40"));
  reponses.answers = {MsgButton::Non};
  // "4,20" equals the stored 4.20 once read, so only the plain confirmation is asked and Non gives
  // false.
  EXPECT_FALSE(outil.Confirmer(U("4,20"))) << "unchanged: the plain confirmation";
  EXPECT_EQ(reponses.journal.last(), S("question: Confirmez l'execution du traitement"));
  for (const char* tape : {"3,50", "3.60"}) {
    // For a changed price, Non to the first question declines to go on without storing, and Oui to
    // the second stores the price.
    reponses.answers = {MsgButton::Non, MsgButton::Oui};
    EXPECT_TRUE(outil.Confirmer(S(tape)));
    EXPECT_EQ(outil.PrixTicketEnregistre(), Money::fromString(QString::fromLatin1(tape).replace(u',', u'.')));
  }
  // The question quotes the stored price. It was 4.20 when "3,50" was typed and 3.50 when "3.60"
  // was typed, so only the second question contains "(3".
  EXPECT_TRUE(reponses.journal.filter(S("Le tarif de base ticket est différent de celui enregistré dans la base de "
                                        "données (3")).size() == 1);
  reponses.answers = {MsgButton::Oui};
  EXPECT_TRUE(outil.Confirmer(U("9,99")));
  EXPECT_EQ(outil.PrixTicketEnregistre(), Money::fromString(u"3.60")) << "go on without storing";
}

TEST_F(OutilsReparationsTest, FrameLoopTreatsTheOgilIndividualsAndStopsWhenCancelled) {
  // Gives regime 1 its OGIL code before the individuals are listed; Un's orders are priced under
  // this regime.
  exec(U("update REGIME set REGIME_OGIL = 'DP' where ID = 1"));
  TQuotientFamilialOutil outil(requete);
  const QList<int> tous = outil.Individus(QString());
  EXPECT_TRUE(tous.contains(O::Un));
  EXPECT_FALSE(tous.contains(O::Zero));
  // The condition is SQL text added to the selection, and it names the individual through the
  // alias i.
  EXPECT_EQ(outil.Individus(U("i.id = 611010")), (QList<int>{O::Un}));
  QList<int> tranches, montants;
  Money prix;
  // Both hooks replace the real treatments and record what the loop passes them, so the test sees
  // the order of the individuals and the price without changing any wallet.
  outil.TraiterTranches = [&](int id, const TOptionsQuotientFamilial&) { tranches << id; };
  outil.TraiterMontant = [&](int id, Money p, const TOptionsQuotientFamilial&) {
    montants << id;
    prix = p;
  };
  TOptionsQuotientFamilial options;
  options.Condition = U("i.id in (611010, 611011)");
  outil.Executer(U("3,50"), options);
  EXPECT_EQ(tranches, (QList<int>{O::Un, O::Deux}));
  // Each individual goes through both treatments, in the same sequence.
  EXPECT_EQ(montants, tranches);
  EXPECT_EQ(prix, Money::fromString(u"3.50"));
  EXPECT_EQ(reponses.lastText(), S("Traitement terminé"));
  tranches.clear();
  outil.TraiterTranches = [&](int id, const TOptionsQuotientFamilial&) {
    tranches << id;
    // The cancellation is requested while Un is being treated. The loop must notice it before
    // Deux, which is why the list below holds Un alone.
    reponses.cancelRequested = true;
  };
  try {
    outil.Executer(U("3.50"), options);
    ADD_FAILURE() << "cancelled";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), S("Traitement abandonné"));
  }
  EXPECT_EQ(tranches, (QList<int>{O::Un}));
}

}  // namespace
