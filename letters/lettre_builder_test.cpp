// The merge engine of the rich-text letters on the school started as the
// program starts it: the letters query, the tokens' values by period, the
// formulas, the selection blocks and the outputs.
#include "letters/lettre_builder.h"
#include "app/data/cdm_test_support.h"
#include "foundation/data/global_connection.h"
#include "aids/bourse_dm.h"
#include "finance/calcul_soldes.h"
#include "finance/porte_monnaie.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/date_routines.h"
#include "foundation/common/text_routines.h"
#include "foundation/data/zyl_client_dataset.h"
#include "individuals/logins/session_logins.h"
#include "letters/courriers_test_support.h"
#include "letters/choix_apercu.h"
#include "letters/lettres_dm.h"
#include "letters/mail_courrier.h"
#include "letters/rtf_lettre.h"
#include "letters/send_mail.h"
#include "platform/base/errors.h"
#include "platform/base/sql_quote.h"
#include "platform/data/field.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/preparer_requetes.h"
#include "platform/testing/school_bourses.h"
#include "platform/testing/school_fusion.h"
#include "platform/testing/smtp_sink.h"
#include "foundation/common/workstation.h"
#include "platform/testing/test_support.h"
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtGui/QTextDocument>
#include <gtest/gtest.h>

namespace {
using namespace Ecole;

// Each test merges a small letter model for one or more individuals and checks the resulting plain
// text, the error list or the output. SetUp adds pupils to the school and starts the program;
// builder() opens the rows of one individual, and fusionner() puts model lines in the shared
// document, merges them for the builder's current row and returns the text. Changing row between
// two merges changes the guardian or the pupil. FusionMailTest adds a local mail server to this,
// and SelectionTest runs a table of criteria through it.
class FusionTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    // The added pupils and VARNOKE_HOME are in place before demarrer() and creer(), so whatever
    // these read at the start already finds them. The letters module comes last, on a program that
    // is running.
    Fusion::Ajouter(*db);
    Bourses::Ajouter(*db);
    qputenv("VARNOKE_HOME", tmp.path().toLocal8Bit());
    demarrer();
    creer();
    lettres = std::make_unique<TLettresDM>();
  }
  void TearDown() override {
    // The installed functions outlive a test unless they are taken back, and those of the tests
    // capture local variables by reference. A call after the test body has ended would write into
    // dead variables, hence the reset here, before the rest is torn down.
    InstallerVisualiseurs(nullptr, nullptr);
    InstallerImpressionLettre(nullptr);
    lettres.reset();
    CdmTest::TearDown();
  }
  // The letters of the individual, one per guardian, first guardian first.
  std::unique_ptr<TDMLettreBuilder> builder(int individu) {
    auto b = std::make_unique<TDMLettreBuilder>();
    // The returned SQL text is dropped; the call comes first because ColonneBranche() is read just
    // after it.
    b->SQLCourriers(QString(), QString());
    // ORDER BY takes a column's position in the select list, so the branch is given as a number.
    // This is what puts the first guardian's row on top; tests that want the second guardian call
    // Next() once.
    b->OuvrirCourriers(U(" where INDIVIDU.ID=") + QString::number(individu),
                       U(" order by ") + QString::number(b->ColonneBranche()));
    b->CourriersCDS->First();
    return b;
  }
  // The model's plain lines merged for the current row; the letter's text.
  QString fusionner(TDMLettreBuilder& b, const QStringList& lignes, bool* produite = nullptr) {
    // The model goes in twice: Lignes is where the selection criteria are read, while the tokens
    // are replaced in the document behind Cible. A builder with an empty target can therefore
    // still accept or refuse a row, which the criteria filter test below relies on.
    b.Lignes = lignes;
    // The document is shared by the merges of a test, so the former letter's text is replaced
    // before each merge.
    document.setPlainText(lignes.join(QLatin1Char('\n')));
    b.Cible = &document;
    const bool ok = b.Fusionner();
    if (produite) *produite = ok;
    return document.toPlainText();
  }
  // A new builder serves each call, so no period, balance or error is carried over from an earlier
  // merge. The row merged is the first one, which for Fusion::Tom is the row without guardian.
  QString fusionner(int individu, const QString& ligne) {
    auto b = builder(individu);
    return fusionner(*b, {ligne});
  }
  // Expected amounts go through the program's own formatting, so "8.40" or "50" in a test does not
  // depend on the decimal sign or the number of decimals written by MontantToStr.
  static QString euros(const char* m) { return MontantToStr(Money::fromString(QString::fromLatin1(m))); }

  // Builders keep a bare pointer to this document in Cible. As a member of the fixture it outlives
  // the builders, which are local to the test bodies.
  QTextDocument document;
  std::unique_ptr<TLettresDM> lettres;
};

// ---------------------------------------------------------------- the letters query

TEST_F(FusionTest, OneRowPerGuardianWhoReceivesLetters) {
  struct Cas {
    int individu;
    QStringList responsables;  // by branch
  };
  // Each expected string is branch, name and mail joined by single spaces. "1  " is thus branch 1
  // with an empty name and an empty mail, and an empty list means that the query returns no row at
  // all.
  const Cas cas[] = {
      {Fusion::Jean, {U("1 ALPHA Paul paul.alpha@example.fr"), U("2 ALPHA Marie marie.alpha@example.fr")}},
      // Only a second guardian: she receives her letter (the row without
      // guardian is the one every pupil without a first guardian gets).
      {Fusion::Tom, {U("1  "), U("2 BETA Anne anne.beta@example.fr")}},
      {Fusion::Eva, {}},
      {Fusion::Noe, {U("1 GAMMA Rose rose.gamma@example.fr")}},
  };
  for (const Cas& c : cas) {
    auto b = builder(c.individu);
    QStringList lignes;
    for (b->CourriersCDS->First(); !b->CourriersCDS->Eof(); b->CourriersCDS->Next())
      lignes << b->CourriersCDS->FieldByName(U("BRANCHE")).AsString() + U(" ") +
                    b->CourriersCDS->FieldByName(U("RESPONSABLE")).AsString() + U(" ") +
                    b->CourriersCDS->FieldByName(U("MAIL")).AsString();
    EXPECT_EQ(lignes, c.responsables) << c.individu;
  }
}

TEST_F(FusionTest, EveryVariantOfTheLettersQueryIsAcceptedByTheServer) {
  QStringList requetes;
  TDMLettreBuilder b;
  const QString simple = b.SQLCourriers(QString(), QString());
  EXPECT_TRUE(simple.contains(U("INDIVIDU.BADGE_OUBLI_PASS,")));
  requetes << simple << b.SQLCourriers(U(" where INDIVIDU.ID=1"), U(" order by ") + QString::number(b.ColonneBranche()));
  exec(U("update PARAMETRES_GENERAUX set RESPONSABLE_PRELEV = 1"));
  // The same builder is asked again after the update, so this also proves that the payer setting
  // is read for each query and not kept from the first call.
  const QString avecPayeur = b.SQLCourriers(QString(), U(" order by ") + QString::number(b.ColonneBranche()));
  EXPECT_TRUE(avecPayeur.contains(U("rp.responsable as responsablep")));
  requetes << avecPayeur;
  // This has to run before the column is dropped below: the first query names BADGE_OUBLI_PASS and
  // the server would then refuse it.
  EXPECT_EQ(PreparerRequetes(*db, requetes), QStringList());
  // An older database without the forgotten-badge password.
  execSchema(U("alter table INDIVIDU drop BADGE_OUBLI_PASS"), *GetGlobalConnection());
  // Again the same builder, so the presence of the column has to be looked up anew rather than
  // remembered from the earlier queries.
  const QString sansOubli = b.SQLCourriers(QString(), QString());
  EXPECT_FALSE(sansOubli.contains(U("BADGE_OUBLI_PASS")));
  EXPECT_EQ(PreparerRequetes(*db, {sansOubli}), QStringList());
}

// ---------------------------------------------------------------- text tokens

TEST_F(FusionTest, TextTokensOfTheRowAndItsGuardians) {
  const QString sep = QString(SeparateurDate());
  exec(U("update PARAMETRES_GENERAUX set RESPONSABLE_PRELEV = 1"));
  auto b = builder(Fusion::Jean);
  // Token names are recognised in either case, as [pnom] and [Cla] show. The angle brackets around
  // [DATERUM] make an empty value visible as "<>", where a missing value would have left the token
  // itself in the text.
  EXPECT_EQ(fusionner(*b, {U("[NOM] [pnom] [Cla] [ETA] [CAT] [BADGE] [RSP] [AD1] [CP] [VIL] [MAIL] [TEL1]"),
                           U("[RSP2] [MAIL2] [RSPP] [RIBP] [RUM] <[DATERUM]> [DATE_NAISSANCE] [LIEU_NAISSANCE]"),
                           U("[URLWEB] [BRSP]")}),
            U("ALPHA Jean 2NDE A Lycée Jean Moulin FORFAIT 4 JOURS 780000 ALPHA Paul 1 rue Lhomond 75005 PARIS "
              "paul.alpha@example.fr 0140000000\n"
              "ALPHA Marie marie.alpha@example.fr PAYEUR Henri FR7620041000010999988887776 RUM780000 <> 04/05/2009 LYON\n"
              "")
                    .replace(U("04/05/2009"), U("04") + sep + U("05") + sep + U("2009")) +
                TSessionLogins::AdressePortail + U("index.php?etab=4242 ALPHA Paul"));
  // The second guardian's letter: he is the addressee, the first is "2".
  b->CourriersCDS->Next();
  // Moving to the next row swaps the roles: [RSP] and [MAIL] are now Marie's and [RSP2] is Paul,
  // though the builder and its balances are the same.
  EXPECT_EQ(fusionner(*b, {U("[RSP] / [RSP2] / [MAIL]")}), U("ALPHA Marie / ALPHA Paul / marie.alpha@example.fr"));
}

// Long accented names with apostrophes, and values that hold brackets, a
// token's text or a '#': each value is written once and never read again as
// a token or a formula.
TEST_F(FusionTest, ValuesWithApostrophesBracketsAndHashesAreWrittenAsTheyAre) {
  const QString nom = U("D'ARTAGNAN-LÉVÊQUE DE LA TOUR D'AUVERGNE-ÉLÉONORE");
  const QString rsp = U("M. et Mme D'ARTAGNAN-LÉVÊQUE [Paul] #1");
  // A second reading of the merged text would turn this [NOM] into the pupil's name, and the '#'
  // here could pair with the one in the guardian's name to form a formula.
  const QString ad1 = U("12, rue de l'Église Saint-Étienne #3 [NOM]");
  exec(U("update INDIVIDU set NOM = ") + QuotedStr(nom) + U(", PRENOM = ") + QuotedStr(U("Marie-Thérèse d'Ô")) +
       U(", DATE_NAISSANCE = '2009-12-31', DATE_RUM = '2024-02-29' where ID = ") + QString::number(Fusion::Jean));
  exec(U("update RESPONSABLE set RESPONSABLE = ") + QuotedStr(rsp) + U(", ADRESSE1 = ") + QuotedStr(ad1) +
       U(" where ID = ") + QString::number(Fusion::ResponsablePaul));
  const QString sep = QString(SeparateurDate());
  // The real formula stands among these values on purpose: [PAYE] is 100, so #[PAYE]+1# must give
  // 101 while the '#' signs brought in by values stay plain text. The two dates cover a year's
  // last day and a leap day.
  EXPECT_EQ(fusionner(Fusion::Jean, U("[NOM]|[PNOM]|[RSP]|[AD1]|[nom]|[DATE_NAISSANCE]|[DATERUM]|#[PAYE]+1#|[BRSP]")),
            nom + U("|Marie-Thérèse d'Ô|") + rsp + U("|") + ad1 + U("|") + nom + U("|31") + sep + U("12") + sep +
                U("2009|29") + sep + U("02") + sep + U("2024|") + euros("101") + U("|") + rsp);
}

// Two pupils of the same name: each letter has its own pupil's values.
TEST_F(FusionTest, NamesakesEachGetTheirOwnValues) {
  exec(U("update INDIVIDU set NOM = 'ALPHA', PRENOM = 'Jean' where ID = ") + QString::number(Fusion::Tom));
  TDMLettreBuilder b;
  b.SQLCourriers(QString(), QString());
  // With equal names, column 1 keeps the rows of one pupil together and the branch then orders his
  // guardians. The expected list depends on this order.
  b.OuvrirCourriers(U(" where INDIVIDU.ID in (") + QString::number(Fusion::Jean) + U(",") +
                        QString::number(Fusion::Tom) + U(")"),
                    U(" order by 3, 4, 1, ") + QString::number(b.ColonneBranche()));
  QStringList lettres;
  for (b.CourriersCDS->First(); !b.CourriersCDS->Eof(); b.CourriersCDS->Next())
    lettres << fusionner(b, {U("[PNOM] [NOM] [BADGE] [RSP] [PAYE] <[DETAIDES]>")});
  // The aid detail ends with a line break, so the closing ">" falls on the next line. For the
  // renamed Tom the detail is empty and gives "<>".
  const QString aide = U("FONDS SOCIAL : ") + euros("12.5") + U(" ") + QString(SigneEuro()) + U("\n");
  // Only the badge numbers and the amounts tell the two pupils apart: 780000 has paid 100 and has
  // an aid, 780001 has paid 0 and has none. Values looked up by name would be mixed here. The
  // double space comes from Tom's row without guardian.
  EXPECT_EQ(lettres, (QStringList{U("Jean ALPHA 780000 ALPHA Paul ") + euros("100") + U(" <") + aide + U(">"),
                                  U("Jean ALPHA 780000 ALPHA Marie ") + euros("100") + U(" <") + aide + U(">"),
                                  U("Jean ALPHA 780001  ") + euros("0") + U(" <>"),
                                  U("Jean ALPHA 780001 BETA Anne ") + euros("0") + U(" <>")}));
}

// ---------------------------------------------------------------- numeric tokens and periods

TEST_F(FusionTest, WalletTokensFollowThePeriodTokens) {
  // The current quarter is the balances engine's, computed on its own here.
  TCalculSoldes calcul;
  calcul.CalculSoldeIndividu(Fusion::Jean);
  const QString sld = MontantToStr(calcul.GetPorteMonnaieForfait()->GetSolde());
  const QString sldt = MontantToStr(calcul.GetPorteMonnaieTicket()->GetSolde());
  // A current balance of zero would let the test pass on an engine that found nothing, so the test
  // stops here if the school's data ever gives one.
  ASSERT_NE(sld, euros("0"));
  struct Cas {
    const char* modele;
    QString attendu;
  };
  // A period token leaves no text and holds for the tokens after it, until another period token.
  // In "[TS][PAYE] [TC][PAYE]" the first amount is therefore 50 and the second 100. [T1 2024],
  // [t1-2024] and [T12024] name the same quarter, and its balance of -12.50 becomes 12.50 in
  // [ABSLD].
  const Cas cas[] = {
      {"[SLD]|[SLDT]|[PAYE]|[CONS]|[NREPAS]", sld + U("|") + sldt + U("|") + euros("100") + U("|") + euros("8.40") + U("|0")},
      // The closed first quarter: the stored row.
      {"[TAP]<[MT]|[RMO]|[MTR]|[BDO]|[SLDA]|[SLD]|[ABSLD]|[AIDESF]|[NREPAS]>",
       U("<") + euros("150") + U("|") + euros("10") + U("|") + euros("140") + U("|") + euros("20") + U("|") + euros("5") +
           U("|") + euros("-12.50") + U("|") + euros("12.50") + U("|") + euros("7") + U("|0>")},
      {"[T1 2024][SLD] [t1-2024][ABSLD] [T12024][MT]", euros("-12.50") + U(" ") + euros("12.50") + U(" ") + euros("150")},
      // No ticket row in the first quarter: the row of zeros.
      {"[TAP][SLDT] [PAYET]", euros("0") + U(" ") + euros("0")},
      // The next quarter's flat rate was paid 50.00; TC brings the current one back.
      {"[TS][PAYE] [TC][PAYE]", euros("50") + U(" ") + euros("100")},
      {"[CCONS] [CPAYE] [CSLDA] [CSLD] [CABSLD]",
       euros("8") + U(" ") + euros("20") + U(" ") + euros("2") + U(" ") + euros("14") + U(" ") + euros("14")},
  };
  for (const Cas& c : cas) EXPECT_EQ(fusionner(Fusion::Jean, U(c.modele)), c.attendu) << c.modele;
}

TEST_F(FusionTest, TokensLeftAsWrittenAndFormulas) {
  auto b = builder(Fusion::Jean);
  // "[[NOM]" is the written "[NOM]"; the next [NOM] is the token; unknown
  // names and tokens without value stay.
  EXPECT_EQ(fusionner(*b, {U("[[NOM] [NOM] [XYZ] [CBDO] [NLF]")}), U("[[NOM] ALPHA [XYZ] [CBDO] [NLF]"));
  // Tokens left as written are not errors: the error list stays empty, and the names simply show
  // in the letter.
  EXPECT_TRUE(b->Erreurs().isEmpty());
  // Multiplication comes before subtraction: 150 - 10*8 gives 70, where a left-to-right reading
  // would give 1120. The second formula is 150 - 7 = 143. The quarter set before the first formula
  // still holds for the [SLD] after the second.
  EXPECT_EQ(fusionner(*b, {U("[T1 2024]#[MT]-[RMO]*8# et #[MT]-[AIDESF]# [SLD]")}),
            euros("70") + U(" et ") + euros("143") + U(" ") + euros("-12.50"));
  // A formula that cannot be computed says so in the letter and in the errors.
  EXPECT_EQ(fusionner(*b, {U("#[PAYE]/0# fin")}), U("Erreur calcul : 100.00/0 fin"));
  // The message shows the formula once its tokens are replaced, 100.00/0, and the rest of the line
  // is still merged. The list holds just this entry, so the merges before it added none.
  EXPECT_EQ(b->Erreurs(), QStringList{U("Erreur calcul : 100.00/0")});
  // A model without any token is unchanged.
  bool produite = false;
  EXPECT_EQ(fusionner(*b, {U("Bonjour,"), U("\tà bientôt.")}, &produite), U("Bonjour,\n\tà bientôt."));
  EXPECT_TRUE(produite);
}

TEST_F(FusionTest, DetailsOfRemittanceOrdersAidsAndLunchDays) {
  const QString euro = QString(SigneEuro());
  const QString sep = QString(SeparateurDate());
  // The two lines add up to the total, 6.80 + 10.20 = 17. The second remittance has neither date
  // nor number of days, so its line begins directly with " : ".
  EXPECT_EQ(fusionner(Fusion::Jean, U("[RMODETAIL]")),
            U("10") + sep + U("01") + sep + U("2025 : Absence maladie - 2 jours : ") + euros("6.80") + U(" ") + euro + U("\n : Stage - ") +
                euros("10.20") + U(" ") + euro + U("\nTotal détail des remises d'ordre : ") + euros("17") + U(" ") + euro);
  // The aids of this year only, written as amounts.
  EXPECT_EQ(fusionner(Fusion::Jean, U("[DETAIDES]|")), U("FONDS SOCIAL : ") + euros("12.5") + U(" ") + euro + U("\n|"));
  EXPECT_EQ(fusionner(Fusion::Jean, U("[JOURSRESTO]")), U("lundi, mardi, jeudi, vendredi"));
  EXPECT_EQ(fusionner(Fusion::Jean, U("[PRELRES] / [PRELREST]")),
            U("Prélèvement automatique activé / Pas de prélèvement automatique"));
  // No lunch rule in the letters' window: empty.
  exec(U("update HEURE_ACCES set HEURE_DEBUT = '2024-01-01 18:00:00', HEURE_FIN = '2024-01-01 20:00:00'"));
  EXPECT_EQ(fusionner(Fusion::Jean, U("<[JOURSRESTO]>")), U("<>"));
}

TEST_F(FusionTest, ScholarshipTokensOfAHolder) {
  const QString texte = fusionner(Bourses::Boursier::Parts, U("[BNPAR]|[BPRMO]|[BINTERNAT]|[BMERITE]|[BPEQ]|[DABOU]"));
  // Just the first four values are compared; [BPEQ] and [DABOU] are in the model but their text is
  // not checked here.
  EXPECT_TRUE(texte.startsWith(U("3|30%|Oui|Oui|"))) << texte.toStdString();
  // Other scholarships: each amount written as an amount.
  const QString autres = fusionner(Bourses::Boursier::Exoneration, U("<[DABOU]>"));
  EXPECT_TRUE(autres.contains(U(": ") + euros("20") + U(" ") + QString(SigneEuro()))) << autres.toStdString();
  // In the previous quarter [DABOU] has no value and stays as written. This differs from a value
  // that is empty, which would leave "<>".
  EXPECT_EQ(fusionner(Bourses::Boursier::Exoneration, U("[TAP]<[DABOU]>")), U("<[DABOU]>"));
}

TEST_F(FusionTest, OgilAmountsAndQuotient) {
  // The quotient's text is read from its table instead of being written here, so this line follows
  // the school's data; the other values are fixed amounts.
  EXPECT_EQ(fusionner(Individu::MartinLea, U("[OGILTRANCHE]|[OGILREPASFORF]|[OGILREPASTICK]|[OGILAIDEFORF]|[QUOTIENTF]")),
            U("TRANCHE_B|") + euros("1.80") + U("|") + euros("2") + U("|") + euros("1.60") + U("|") +
                scalar(U("select DISPLAY_NOMONTANT from QUOTIENT_FAMILIAL_DISPLAY where ID = 2")).toString());
  // Without registration the amounts to the cent are 0: empty.
  EXPECT_EQ(fusionner(Fusion::Jean, U("<[OGILVALEURQF]>")), U("<>"));
}

// The yearly wallets and the quotient's amounts have their values in the next
// quarter too, whether or not a quarterly wallet token came first.
TEST_F(FusionTest, YearlyWalletsAndQuotientAmountsInTheNextQuarter) {
  const QString cafeteria = euros("14") + U(" ") + euros("8") + U(" ") + euros("0");
  EXPECT_EQ(fusionner(Fusion::Jean, U("[TS][CSLD] [CCONS] [PSLD]")), cafeteria);
  // The quarterly [SLD] comes first in this model, which makes the builder work on the next
  // quarter's wallets before the yearly ones are asked for. section() drops it from the comparison
  // by keeping what follows the first bar.
  EXPECT_EQ(fusionner(Fusion::Jean, U("[TS][SLD]|[CSLD] [CCONS] [PSLD]")).section(U("|"), 1), cafeteria);
  EXPECT_EQ(fusionner(Individu::MartinLea, U("[TS][OGILREPASFORF]|[OGILAIDEFORF]|[OGILTRANCHE]")),
            euros("1.80") + U("|") + euros("1.60") + U("|TRANCHE_B"));
}

// A letter of an earlier quarter: the scholarship, fees and direct debit
// values are read from the pupil's own computation, never from the previous
// letter's pupil.
TEST_F(FusionTest, EarlierQuarterValuesAreNeverThoseOfThePreviousLetter) {
  const QString jetons = U("[BNPAR]|[BVAL]|[BINTERNAT]|[BPRMO]|[FMT]|[FSLD]|[PRELRES]");
  // Both references come from builders that have seen one pupil only, so nothing of another pupil
  // can be in them. They must differ, otherwise a value taken from the wrong pupil would go
  // unnoticed.
  const QString boursier = fusionner(Bourses::Boursier::Parts, jetons);
  const QString jean = fusionner(Fusion::Jean, jetons);
  ASSERT_NE(boursier, jean);
  EXPECT_EQ(fusionner(Fusion::Jean, U("[TAP]") + jetons), jean);
  TDMLettreBuilder b;
  // The order of column 1 is chosen from the two ids so that the scholarship holder always comes
  // before Jean, whichever id is smaller. What his letter leaves in the builder can then reach
  // Jean's.
  b.OuvrirCourriers(U(" where INDIVIDU.ID in (") + QString::number(Bourses::Boursier::Parts) + U(",") +
                        QString::number(Fusion::Jean) + U(")"),
                    U(" order by ") + (Bourses::Boursier::Parts < Fusion::Jean ? U("1") : U("1 desc")));
  b.CourriersCDS->First();
  // This first merge, for the current quarter, makes the builder hold the scholarship holder's
  // values before the earlier quarter is asked for in the loop.
  ASSERT_EQ(fusionner(b, {jetons}), boursier);
  QStringList lettres;
  for (b.CourriersCDS->First(); !b.CourriersCDS->Eof(); b.CourriersCDS->Next())
    lettres << fusionner(b, {U("[TAP]") + jetons});
  // One row for the scholarship holder and two for Jean, one per guardian. The [TAP] in front
  // changes none of these values, so the references of the current quarter serve for the earlier
  // one.
  EXPECT_EQ(lettres, (QStringList{boursier, jean, jean}));
}

TEST_F(FusionTest, TwoLettersOfOneIndividualComputeHisBalancesOnce) {
  auto b = builder(Fusion::Jean);
  const QString premiere = fusionner(*b, {U("[SLD] [TS][SLD]")});
  b->CourriersCDS->Next();
  EXPECT_EQ(fusionner(*b, {U("[SLD] [TS][SLD]")}), premiere);
  // Two letters with two quarters each still count as one computation: the balances belong to the
  // individual, not to the guardian's row or the period.
  EXPECT_EQ(b->NombreCalculsSoldes, 1);
  // The quotient of the row's own individual, whatever the engine holds.
  auto autre = builder(Individu::MartinLea);
  // The merge for Individu::MartinLea fills the engine with an individual who has a quotient.
  // After the rows are reopened on Tom without any balance being asked for, [QUOTIENTF] must be
  // empty and not hers.
  fusionner(*autre, {U("[SLD]")});
  autre->OuvrirCourriers(U(" where INDIVIDU.ID=") + QString::number(Fusion::Tom), QString());
  autre->CourriersCDS->First();
  EXPECT_EQ(fusionner(*autre, {U("<[QUOTIENTF]>")}), U("<>"));
}

// A builder whose badge value is not implemented (as some Word values are not).
class BuilderSansBadge : public TDMLettreBuilder {
protected:
  QString ValeurSpeciale(int code) override {
    // Code 8 is the one asked for by [BADGE], as the test below shows; the other codes keep the
    // real values.
    if (code == 8) throw NonImplemente();
    return TDMLettreBuilder::ValeurSpeciale(code);
  }
};

TEST_F(FusionTest, ASpecialValueNotImplementedIsSaid) {
  BuilderSansBadge b;
  b.OuvrirCourriers(U(" where INDIVIDU.ID=") + QString::number(Fusion::Jean), QString());
  // The exception does not leave Fusionner(): its text takes the place of the token and the next
  // token is merged as usual.
  EXPECT_EQ(fusionner(b, {U("[BADGE] [NOM]")}), U("nom implémenté ALPHA"));
}

// ---------------------------------------------------------------- selection blocks

struct Critere {
  // It becomes the end of the test's name, so it must be unique in the table and made of letters,
  // digits or underscores, as GoogleTest requires.
  const char* nom;
  int individu;
  QStringList lignes;  // between [SEL] and [FSEL]
  // What Fusionner() must return. It is false both for a criterion that does not hold and for one
  // that cannot be read; the error text, empty in the first case, tells them apart.
  bool produite;
  QString erreur;      // the error list, joined
};

// GoogleTest finds this function by the type's namespace and uses it to print the parameter;
// without it a failure would show the raw bytes of the structure.
void PrintTo(const Critere& c, std::ostream* os) { *os << c.nom; }

class SelectionTest : public FusionTest, public ::testing::WithParamInterface<Critere> {};

TEST_P(SelectionTest, Criteria) {
  const Critere& c = GetParam();
  auto b = builder(c.individu);
  QStringList lignes{U("[SEL]")};
  lignes << c.lignes << U("[FSEL]") << U("[NOM]");
  bool produite = false;
  fusionner(*b, lignes, &produite);
  EXPECT_EQ(produite, c.produite);
  EXPECT_EQ(b->Erreurs().join(U(",")), c.erreur);
}

const QString kLigne2 = U("Erreur dans la sélection : Ligne 2 - ");
const QString kLigne3 = U("Erreur dans la sélection : Ligne 3 - ");

// All the criteria of a block must hold, and a period token, alone or at the start of a line,
// holds for the criteria after it. With a balance of -12.50, "<= -12.505" passes because the half
// cent of difference is within the tolerance, while "=< -12.51" is a full cent away and fails.
// Both spellings of an operator are accepted, "<=" or "=<", "<>" or "><". In NoOperator the valid
// third line does not make up for the second.
INSTANTIATE_TEST_SUITE_P(
    Lignes, SelectionTest,
    ::testing::Values(
        Critere{"NegativeBalanceKept", Fusion::Jean, {U("[T1 2024]"), U("[SLD] < 0")}, true, {}},
        Critere{"PositiveBalanceRefused", Fusion::Jean, {U("[T1 2024]"), U("[SLD] > 0")}, false, {}},
        // A quarter token that opens the line: the criterion after it holds or not.
        Critere{"QuarterThenCriterionKept", Fusion::Jean, {U("[T1 2024] [SLD] = -12.5")}, true, {}},
        Critere{"QuarterThenCriterionRefused", Fusion::Jean, {U("[T1 2024] [SLD] > 0")}, false, {}},
        Critere{"NextQuarterOnItsLine", Fusion::Jean, {U("[TS]"), U("[PAYE] = 50")}, true, {}},
        Critere{"TextOfTheRegime", Fusion::Jean, {U("[CAT] = \"FORFAIT 4 JOURS\"")}, true, {}},
        Critere{"TextCaseCounts", Fusion::Jean, {U("[CAT] = \"forfait 4 jours\"")}, false, {}},
        Critere{"DoubledQuotes", Individu::DAlembertZoe, {U("[NOM] = 'D''ALEMBERT'")}, true, {}},
        Critere{"TextAgainstNumber", Fusion::Jean, {U("[CAT] = 3")}, false, kLigne2 + U("Types de champs incompatibles")},
        Critere{"TwoNumbers", Fusion::Jean, {U("1 = 1")}, false, kLigne2 + U("Comparaison sans intérêt")},
        Critere{"NoOperator", Fusion::Jean, {U("[SLD]"), U("[NOM] = \"ALPHA\"")}, false, kLigne2 + U("Opérateur manquant")},
        Critere{"BadNumber", Fusion::Jean, {U("[SLD] > 1.2.3")}, false, kLigne2 + U("Champ illégal")},
        Critere{"PlainWords", Fusion::Jean, {U("[NOM] = \"ALPHA\""), U("tous les élèves")}, false, kLigne3 + U("Champ illégal")},
        Critere{"NoNestedBlock", Fusion::Jean, {U("[SEL]")}, false, kLigne2 + U("Champ illégal")},
        // Whole numbers and amounts compare; the cent of tolerance everywhere.
        Critere{"IntegerAgainstNumber", Fusion::Jean, {U("[NREPAS] > -1")}, true, {}},
        Critere{"LessOrEqualWithinACent", Fusion::Jean, {U("[T1 2024]"), U("[SLD] <= -12.505")}, true, {}},
        Critere{"LessOrEqualACentAway", Fusion::Jean, {U("[T1 2024]"), U("[SLD] =< -12.51")}, false, {}},
        Critere{"GreaterOrEqualACentAway", Fusion::Jean, {U("[T1 2024]"), U("[SLD] >= -12.49")}, false, {}},
        Critere{"Different", Fusion::Jean, {U("[T1 2024]"), U("[SLD] >< -12.5")}, false, {}},
        // Amounts compare exactly, a literal taking ',' or '.' for its decimals.
        Critere{"DecimalCommaEqual", Fusion::Jean, {U("[T1 2024]"), U("[SLD] = -12,5")}, true, {}},
        Critere{"DecimalCommaGreater", Fusion::Jean, {U("[T1 2024]"), U("[SLD] > -12,6")}, true, {}},
        Critere{"DecimalCommaLess", Fusion::Jean, {U("[T1 2024]"), U("[SLD] < -12,4")}, true, {}},
        Critere{"DecimalCommaNotLess", Fusion::Jean, {U("[T1 2024]"), U("[SLD] < -12,5")}, false, {}},
        Critere{"BoardingAsText", Bourses::Boursier::Parts, {U("[BINTERNAT] = \"Oui\""), U("[BMERITE] <> \"Non\"")}, true, {}}),
    [](const ::testing::TestParamInfo<Critere>& i) { return std::string(i.param.nom); });

TEST_F(FusionTest, CriteriaInsideAnRtfLetterAndTheirTokenWithoutValue) {
  auto b = builder(Fusion::Jean);
  // The block and its lines stay in the letter.
  bool produite = false;
  // The RTF source is merged here as plain text, so the markers and the criterion have to be found
  // among the control words around them. The token after the block is still replaced.
  EXPECT_EQ(fusionner(*b, {U("\\pard\\plain\\f0\\fs24 [SEL]\\par"), U("\\pard\\plain\\f0\\fs24 [NOM] = \"ALPHA\"\\par"),
                           U("\\pard [FSEL] \\par"), U("[PNOM]")},
                      &produite),
            U("\\pard\\plain\\f0\\fs24 [SEL]\\par\n\\pard\\plain\\f0\\fs24 [NOM] = \"ALPHA\"\\par\n\\pard [FSEL] \\par\nJean"));
  EXPECT_TRUE(produite);
  try {
    // In a letter [CBDO] is merely left as written, but in a criterion there is nothing to
    // compare, so the merge throws instead of returning false. The message is checked, hence the
    // try block, and reaching the next line is a failure.
    fusionner(*b, {U("[SEL]"), U("[CBDO] = 1"), U("[FSEL]")});
    ADD_FAILURE() << "CBDO has no selection value";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Fonction \"Get Selection\" : Token non référencé (CBDO)"));
  }
}

// The tokens the criteria name stay in their lines; those of the letter
// after the block get their values.
TEST_F(FusionTest, TheLetterAfterASelectionBlockGetsItsTokensValues) {
  struct Cas {
    QStringList modele;
    QString attendu;
  };
  // The same token appears on both sides of [FSEL]: within the block [NOM] must stay as written,
  // after it the value must be there. The second model checks this with RTF lines and lower-case
  // markers.
  const QList<Cas> cas = {
      {{U("[SEL]"), U("[NOM] = \"ALPHA\""), U("[CAT] <> \"\""), U("[FSEL]"), U("Madame [NOM], régime [CAT]")},
       U("[SEL]\n[NOM] = \"ALPHA\"\n[CAT] <> \"\"\n[FSEL]\nMadame ALPHA, régime FORFAIT 4 JOURS")},
      {{U("\\pard [SEL]\\par"), U("\\pard [nom] = \"ALPHA\"\\par"), U("\\pard [fsel] \\par"), U("[PNOM] [NOM]")},
       U("\\pard [SEL]\\par\n\\pard [nom] = \"ALPHA\"\\par\n\\pard [fsel] \\par\nJean ALPHA")},
  };
  for (const Cas& c : cas) {
    auto b = builder(Fusion::Jean);
    bool produite = false;
    EXPECT_EQ(fusionner(*b, c.modele, &produite), c.attendu) << c.modele.join(U("|")).toStdString();
    EXPECT_TRUE(produite);
  }
}

// The letters run's criteria filter: a second builder on the run's rows.
TEST_F(FusionTest, ACriteriaBuilderWorksOnTheRunsRows) {
  TDMLettreBuilder run;
  run.SQLCourriers(QString(), QString());
  run.OuvrirCourriers(QString(), U(" order by 1, ") + QString::number(run.ColonneBranche()));
  TDMLettreBuilder filtre;
  // Both builders now work on the same rows and the same position, so moving run to another row
  // changes the row that filtre judges.
  filtre.PartagerCourriers(run);
  // The final line break leaves an empty line after [FSEL], as in criteria typed in a text box; it
  // must not count as a criterion.
  filtre.Lignes = QString(U("[SEL]\r\n[NOM] = \"ALPHA\"\r\n[FSEL]\r\n")).split(U("\r\n"));
  QTextDocument d;
  filtre.Cible = &d;
  // The loop has no step of its own. Next() is called when the row is kept, but Delete() already
  // leaves the following row as the current one, and a Next() after it would skip a row unjudged.
  for (run.CourriersCDS->First(); !run.CourriersCDS->Eof();) {
    if (filtre.Fusionner()) run.CourriersCDS->Next();
    else run.CourriersCDS->Delete();
  }
  // The two rows left are those of Jean's two guardians.
  EXPECT_EQ(run.CourriersCDS->RecordCount(), 2);
  EXPECT_EQ(run.NomPrenom(), U("ALPHA Jean"));
}

// ---------------------------------------------------------------- outputs

TEST_F(FusionTest, PdfAndRtfOfTheMergedLetter) {
  auto b = builder(Fusion::Jean);
  // The letter is opened first: its model is read from the current row just below, and its title
  // appears in the name of the PDF.
  lettres->OuvrirLettre(Fusion::LettreSolde);
  lettres->PdfDirectory = tmp.path();
  const QByteArray modele = lettres->LettresCDS->FieldByName(U("LETTRE")).AsBytes();
  // Lignes receives the raw RTF source, cut into lines, while the document receives the same model
  // once read, with its formatting. Both come from the same bytes, so criteria and text cannot
  // differ.
  b->Lignes = QString::fromLatin1(modele).split(QLatin1Char('\n'));
  LireRtf(modele, document);
  b->Cible = &document;
  ASSERT_TRUE(b->Fusionner());
  QString pdf;
  b->EnregistrerPDF(true, pdf);
  EXPECT_TRUE(QFileInfo(pdf).fileName().startsWith(U("ALPHA_Jean_SOLDE DU TRIMESTRE_")));
  const QString texte = PdfText(pdf);
  EXPECT_TRUE(texte.contains(U("Madame, Monsieur ALPHA Paul,"))) << texte.toStdString();
  EXPECT_TRUE(texte.contains(U("Le solde de Jean ALPHA est de"))) << texte.toStdString();
  QString rtf;
  b->Enregistrer(true, rtf);
  EXPECT_TRUE(rtf.endsWith(U(".rtf")));
  QFile f(rtf);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Reading the saved file back must give the text of the merged document, which covers accents
  // and line breaks through the RTF writer and reader.
  EXPECT_EQ(LireRtf(f.readAll())->toPlainText(), document.toPlainText());
  // The print: the windows' function, with the job's title.
  QString titre, imprime;
  // This function takes the place of the real print and keeps what it was handed. It writes into
  // locals of the test, so it must not be called after the test; TearDown removes it.
  InstallerImpressionLettre([&](const QTextDocument& d, const QString& t) {
    titre = t;
    imprime = d.toPlainText();
  });
  b->Imprimer();
  EXPECT_EQ(titre, U("Courrier VarnokeCSv2"));
  EXPECT_EQ(imprime, document.toPlainText());
}

TEST_F(FusionTest, TheArchiveKeepsLettersOnlyWhenAsked) {
  BaseCourriers::CreerBase(*ini);
  auto b = builder(Fusion::Jean);
  fusionner(*b, {U("[NOM]")});
  ini->SaveCourrier = false;
  b->Archiver();
  // With the setting off the archive is not even opened, which is why the data module is still
  // null.
  EXPECT_EQ(DataModCourrier(), nullptr);
  ini->SaveCourrier = true;
  b->Archiver();
  // The archive is released before its rows are read back.
  BaseCourriers::Liberer();
  // The letter's RTF, under the individual's name; not mailed.
  EXPECT_EQ(BaseCourriers::Lignes(*ini), QStringList{U("780000|ALPHA Jean|||0|rtf")});
}

// ---------------------------------------------------------------- mail and the individual's file

class FusionMailTest : public FusionTest {
protected:
  void SetUp() override {
    FusionTest::SetUp();
    // A skip leaves SetUp here with sink and mail still null. TearDown runs all the same, and its
    // calls accept that.
    if (!SmtpSink::Disponible()) GTEST_SKIP() << SmtpSink::RaisonIndisponible().toStdString();
    sink = std::make_unique<SmtpSink>(SmtpSink::Mode::Plain);
    exec(U("delete from PARAM_MAIL"));
    // The server is created before this row because the row needs its port. The settings are
    // stored under the workstation's name, and the rows already there are deleted first so that no
    // other mail server can be used. "host" and "from" are quoted, the latter being an SQL
    // keyword.
    exec(U("insert into PARAM_MAIL (COMPUTER_NAME, \"host\", \"from\", PORT, SSLTYPE, AUTHENTICATIONTYPE, "
           "SENDRECEIVEOK, SENDASPIECEJOINTE) values (?, '127.0.0.1', 'Intendance <intendance@ecole.example>', ?, 0, 0, "
           "0, 1)"),
         {GetNomOrdinateur(), sink->Port()});
    mail = std::make_unique<TMailCourrier>();
    DefinirMailCourrier(mail.get());
    lettres->OuvrirLettre(Fusion::LettreSolde);
  }
  void TearDown() override {
    // The program holds a bare pointer to the mail object, so it is cleared before the object is
    // destroyed; the server is stopped after it.
    DefinirMailCourrier(nullptr);
    mail.reset();
    sink.reset();
    FusionTest::TearDown();
  }
  std::unique_ptr<SmtpSink> sink;
  std::unique_ptr<TMailCourrier> mail;
};

TEST_F(FusionMailTest, EachGuardianGetsHisOwnLetter) {
  auto b = builder(Fusion::Jean);
  b->CourriersCDS->Next();  // the second guardian's row
  fusionner(*b, {U("Madame, Monsieur [RSP]")});
  b->EnvoyerParMail(true);
  const QList<QJsonObject> recus = sink->Messages();
  ASSERT_EQ(recus.size(), 1);
  // The address is that of the current row, the second guardian, and not the first address of the
  // pupil's file. The attachment is then decoded to check that the text is hers as well.
  EXPECT_EQ(recus[0][U("to")].toString(), U("marie.alpha@example.fr"));
  EXPECT_EQ(recus[0][U("subject")].toString(), U("Lycée Jean Moulin : SOLDE DU TRIMESTRE"));
  const QJsonArray pieces = recus[0][U("attachments")].toArray();
  ASSERT_EQ(pieces.size(), 1);
  EXPECT_TRUE(pieces[0].toObject()[U("name")].toString().endsWith(U(".rtf")));
  const QByteArray rtf = QByteArray::fromBase64(pieces[0].toObject()[U("base64")].toString().toLatin1());
  EXPECT_EQ(LireRtf(rtf)->toPlainText().trimmed(), U("Madame, Monsieur ALPHA Marie"));
}

TEST_F(FusionMailTest, TheIndividualsLetterPreviewedPrintedOrMailed) {
  QStringList apercus, imprimes;
  int reponseMail = ChoixCourrier::PasCeluiCi, reponseImpression = ChoixCourrier::Faire;
  // The preview is answered by this function, which returns its choices through the reference
  // parameters. It reads reponseMail and reponseImpression at each call, so changing these
  // variables later changes the answers without installing it again.
  InstallerVisualiseurs(
      [&](const QStringList& lignes, const QString& caption, int& m, int& i, bool&, const QString&) {
        apercus << caption + U(": ") + lignes.join(U("\n")).trimmed();
        m = reponseMail;
        i = reponseImpression;
      },
      nullptr);
  InstallerImpressionLettre([&](const QTextDocument& d, const QString&) { imprimes << d.toPlainText().trimmed(); });
  // The expected text stops just before the amount, so the test does not depend on the balance of
  // the day.
  const QString lettre = U("Madame, Monsieur ALPHA Paul,\nLe solde de Jean ALPHA est de ");
  {
    TDMLettreBuilder b;
    // The default is set by hand, as a builder may start with the value left by an earlier one.
    b.MailParDefaut = false;
    b.LettreIndividu(Fusion::LettreSolde, Fusion::Jean, true, &document);
    // The first guardian's letter, printed; nothing mailed.
    ASSERT_EQ(apercus.size(), 1);
    EXPECT_TRUE(apercus[0].startsWith(U("ALPHA Jean: ") + lettre)) << apercus[0].toStdString();
    ASSERT_EQ(imprimes.size(), 1);
    EXPECT_TRUE(imprimes[0].startsWith(lettre));
    EXPECT_TRUE(sink->Messages().isEmpty());
    // The caller's document is left empty after the letter, so a second letter can use it again.
    EXPECT_TRUE(document.isEmpty());
    // Answered the other way: mailed, not printed, and mail becomes the default.
    reponseMail = ChoixCourrier::Faire;
    reponseImpression = ChoixCourrier::PasCeluiCi;
    b.LettreIndividu(Fusion::LettreSolde, Fusion::Jean, true, &document);
    EXPECT_EQ(imprimes.size(), 1);
    // Jean has two guardians but a single message leaves: this call handles the first guardian's
    // letter alone.
    ASSERT_EQ(sink->Messages().size(), 1);
    EXPECT_EQ(sink->Messages()[0][U("to")].toString(), U("paul.alpha@example.fr"));
    EXPECT_TRUE(b.MailParDefaut);
  }
  // The next builder mails by default, without a preview.
  TDMLettreBuilder suivant;
  // The builder that received the answer is already destroyed at this point, so the choice is kept
  // outside it and given to new builders.
  EXPECT_TRUE(suivant.MailParDefaut);
  suivant.LettreIndividu(Fusion::LettreSolde, Fusion::Jean, false, &document);
  // The counts run over the whole test: two previews from the first builder and none from this
  // one, still one print, and a second mail sent by default.
  EXPECT_EQ(apercus.size(), 2);
  EXPECT_EQ(imprimes.size(), 1);
  EXPECT_EQ(sink->Messages().size(), 2);
}
}  // namespace
