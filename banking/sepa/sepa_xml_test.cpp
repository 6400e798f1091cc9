// The SEPA writer: its identifiers, amounts and checks, every file it
// writes validated against the subset schemas of the two messages
// (testdata/, written from the ISO 20022 definitions) with libxml2 and by
// the structural checks, and two golden files byte for byte.
#include "banking/sepa/controle_sepa.h"
#include "banking/sepa/schema_sepa.h"
#include "banking/sepa/schema_sepa_test.h"
#include "banking/sepa/sepa_xml.h"
#include "platform/base/errors.h"
#include "platform/testing/mode_fichier.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Folder of the golden files. The macro is pasted into QStringLiteral, so the build must define it
// as a quoted string. GoldenFiles appends names that already start with "/".
const QString Dossier = QStringLiteral(VARNOKE_SEPA_TESTDATA);

// Returns the errors of the test-side validator, so an empty list means the document is accepted;
// prelevement picks the direct-debit schema, otherwise the transfer one. The program's own
// sepa::ValiderSchema is called separately where a test compares the two.
QStringList validerSchema(const QByteArray& document, bool prelevement) {
  return ValiderSchemaSEPA(document, prelevement);
}

// Builds a line complete for both messages: the mandate fields are filled even when the file is a
// transfer. The amount comes as text, so "0.05" never passes through a floating-point value. Lines
// share the same IBAN, BIC and mandate unless a test changes them afterwards.
TSEPARecord ligne(const QString& nom, const char* montant, const QString& libelle = U("MARTIN LEA")) {
  TSEPARecord r;
  r.Nom = nom;
  r.IBAN = U("FR7630006000011234567890189");
  r.BIC = U("PSSTFRPPPAR");
  r.Montant = Money::fromString(QString::fromLatin1(montant));
  r.Libelle = libelle;
  r.RUM = U("RUM-0001");
  r.DateRUM = DateTime::fromDate(2024, 9, 2);
  return r;
}

// A file on which Verifier passes for the types used here; tests then spoil or change one thing at
// a time. Partner, file number, First and BatchBooking keep the defaults of the class. The BIC is
// in lower case while the schemas refuse such a BIC, so a document carrying it is valid only if
// the writer raises its case. Changing a value here also changes the expected identifiers and the
// golden files.
TSEPA_XML fichier(TTypeDisquette type) {
  TSEPA_XML f;
  f.TypeDisquette = type;
  f.NomEtablissement = U("LYCEE JEAN MOULIN");
  f.NumeroNational = U("0130001A");
  f.CodePostal = 13090;
  f.NomTeneurDFT = U("DRFIP BOUCHES DU RHONE");
  f.BICTeneurDFT = U("trpufrp1");
  f.IBANTeneurDFT = U("FR7610071130000000020000070");
  f.IBANEtablissement = U("FR7630001007941234567890185");
  f.ICS = U("FR72ZZZ123456");
  f.DateReglement = DateTime::fromDate(2025, 1, 20);
  return f;
}

// The text of the first element of that name, or null when there is none.
QString element(const QByteArray& doc, const QString& nom, int rang = 0) {
  // Plain text search, not XML parsing: rang counts from 0 in document order, entities stay
  // encoded, and a tag with attributes, such as InstdAmt with its currency, is not found because
  // the name must be followed directly by ">".
  const QString t = QString::fromUtf8(doc);
  qsizetype p = -1;
  for (int i = 0; i <= rang; ++i) {
    // Starting from p = -1 makes the first search begin at 0; later ones begin one character past
    // the previous match, so the same tag is not counted twice.
    p = t.indexOf(U("<") + nom + U(">"), p + 1);
    // A null string, not an empty one, lets callers tell a missing element from one without text.
    if (p < 0) return QString();
  }
  // The 2 stands for "<" and ">". In "<Nm>A</Nm>" found at 0, the text starts at 0 + 2 + 2 = 4,
  // the closing tag is at 5, and the length is 5 - 4 = 1.
  const qsizetype debut = p + nom.size() + 2;
  return t.mid(debut, t.indexOf(U("</") + nom + U(">"), debut) - debut);
}

// Fixture built anew for each test: the clock is fixed and the folder is fresh, so identifiers and
// file names are predictable and no file written by one test can be met by another.
class SepaXmlTest : public ::testing::Test {
protected:
  // 13 January 2025 is the 13th day of the year: it gives "25013" in message identifiers and
  // "20250113" in file names. The golden files depend on this moment too.
  ClockScope horloge{DateTime::fromDateTime(2025, 1, 13, 9, 5, 7)};
  QTemporaryDir tmp;
};

TEST_F(SepaXmlTest, CreationDefaultsAndThePartnerIdentifier) {
  TSEPA_XML f;
  EXPECT_EQ(f.NumeroFichier, 1);
  EXPECT_EQ(f.IdentPartenaire, U("604918QT"));
  EXPECT_TRUE(f.Transactions.isEmpty());
  f.SetIdentPartenaire(U("abcd1234"));
  EXPECT_EQ(f.IdentPartenaire, U("ABCD1234"));
  const QString longueur = U("L'identifiant du partenaire doit avoir 8 caractères");
  const QString alphanum = U("L'identifiant du partenaire ne doit contenir que des caractères alphanumériques");
  struct Cas { QString texte, message; };
  QList<Cas> cas{{U("604918Q"), longueur}, {U("604918QTX"), longueur}, {QString(), longueur}};
  // Puts a blank, a hyphen and an accented letter at each of the 8 positions, so a check that
  // looked only at the ends would be caught. The length stays 8, which makes the second message
  // the expected one; "é" shows that being a letter is not enough, it must be an unaccented one.
  for (int i = 0; i < 8; ++i) {
    QString blanc = U("604918QT"), tiret = U("604918QT"), accent = U("604918QT");
    blanc[i] = QLatin1Char(' ');
    tiret[i] = QLatin1Char('-');
    accent[i] = QChar(u'é');
    cas << Cas{blanc, alphanum} << Cas{tiret, alphanum} << Cas{accent, alphanum};
  }
  for (const Cas& c : cas) {
    try {
      f.SetIdentPartenaire(c.texte);
      ADD_FAILURE() << "accepted: " << c.texte.toStdString();
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), c.message) << c.texte.toStdString();
    }
    // The check must come before the assignment: a refused text leaves the earlier identifier in
    // place, not a half-changed or empty one.
    EXPECT_EQ(f.IdentPartenaire, U("ABCD1234")) << "kept after a refusal";
  }
}

TEST_F(SepaXmlTest, VerifierNamesTheFirstMissingFieldInOrder) {
  using T = TTypeDisquette;
  struct Cas {
    T type;
    std::function<void(TSEPA_XML&)> vider;
    const char* message;
  };
  // Except for the last case, each one empties two fields that follow each other in the order of
  // the checks and expects the message of the earlier one, which pins the order and not just the
  // presence of the checks. A postal code of 0 counts as missing. The last two cases use a debit
  // file because the ICS is required there alone.
  const QList<Cas> cas{
      {T::FinancesVirements, [](TSEPA_XML& f) { f.NomEtablissement.clear(); f.NomTeneurDFT.clear(); },
       "Le nom de l'établissement n'est pas renseigné"},
      {T::FinancesVirements, [](TSEPA_XML& f) { f.NomTeneurDFT.clear(); f.BICTeneurDFT.clear(); },
       "Le nom du \"teneur du compte DFT\" n'est pas renseigné"},
      {T::FinancesVirements, [](TSEPA_XML& f) { f.BICTeneurDFT.clear(); f.IBANTeneurDFT.clear(); },
       "Le BIC du \"teneur du compte DFT\" n'est pas renseigné"},
      {T::FinancesVirements, [](TSEPA_XML& f) { f.IBANTeneurDFT.clear(); f.CodePostal = 0; },
       "L'IBAN du \"teneur du compte DFT\" n'est pas renseigné"},
      {T::FinancesVirements, [](TSEPA_XML& f) { f.CodePostal = 0; f.NumeroNational.clear(); },
       "Le code postal de l'établissement n'est pas renseigné"},
      {T::FinancesPrelevements, [](TSEPA_XML& f) { f.NumeroNational.clear(); f.ICS.clear(); },
       "Le numéro national de l'établissement n'est pas renseigné"},
      {T::FinancesPrelevements, [](TSEPA_XML& f) { f.ICS.clear(); }, "L'ICS de l'établissement n'est pas renseigné"},
  };
  for (const Cas& c : cas) {
    TSEPA_XML f = fichier(c.type);
    c.vider(f);
    try {
      f.Verifier();
      ADD_FAILURE() << "passed: " << c.message;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), U(c.message));
    }
  }
  // A transfer needs no ICS.
  TSEPA_XML v = fichier(T::BoursesVirements);
  v.ICS.clear();
  EXPECT_NO_THROW(v.Verifier());
}

TEST_F(SepaXmlTest, TheCreditorIdentifiersCheckDigits) {
  // Messages hold a "\r" before their second line. These are the starts of that second line for
  // the two kinds of fault: wrong check digits, and wrong form.
  const QString cle = U("\rSa clé de contrôle (");
  const QString forme = U("\rIl s'écrit avec le code du pays");
  struct Cas {
    const char* ics;
    QString erreur;  // a part of the message; empty: sound
  };
  // The first sample, worked out: 123456 followed by FR, with F as 15 and R as 27, then 00, makes
  // 123456152700; its remainder by 97 is 26, and 98 - 26 = 72. Swapping the last two digits, as in
  // 123465, no longer agrees with 72.
  for (const Cas& c : {
           // Published identifiers: the French sample, the German and Spanish test identifiers, an Italian one.
           Cas{"FR72ZZZ123456", QString()}, Cas{"DE98ZZZ09999999999", QString()}, Cas{"ES50ZZZM23456789", QString()},
           Cas{"IT66ZZZA1B2C3D4E5F6G7H8", QString()},
           // The business code takes no part in the check digits; case and blanks around do not matter.
           Cas{"FR72ABC123456", QString()}, Cas{" fr72zzz123456 ", QString()},
           Cas{"FR12ZZZ123456", cle + U("12)")}, Cas{"FR72ZZZ123465", cle + U("72)")},
           Cas{"DE97ZZZ09999999999", cle + U("97)")},
           // 72 - 97 = -25 gives the same remainder: check digits run from 02 to 98.
           Cas{"FR00ZZZ123456", cle + U("00)")},
           Cas{"F172ZZZ123456", forme}, Cas{"FRX2ZZZ123456", forme}, Cas{"FR72ZZZ", forme},
           Cas{"FR72ZZZ12345-", forme}, Cas{"FR72 ZZZ 123456", forme}, Cas{"FR72ZZZ12345É", forme},
           Cas{"FR72ZZZ12345678901234567890123456789", forme},  // 36 characters
           Cas{"", U("L'ICS de l'établissement n'est pas renseigné")},
       }) {
    const QString erreur = sepa::ErreurICS(U(c.ics));
    if (c.erreur.isEmpty()) {
      EXPECT_EQ(erreur, QString()) << c.ics;
    } else {
      EXPECT_TRUE(erreur.contains(c.erreur)) << c.ics << ": " << erreur.toStdString();
      // The empty identifier is left out because its message says that the field is missing and
      // has no "est incorrect" prefix.
      if (*c.ics) EXPECT_TRUE(erreur.startsWith(U("L'ICS de l'établissement est incorrect : "))) << c.ics;
    }
  }
  // Neither the fields' check nor the file's take a mistyped identifier; nothing is written.
  TSEPA_XML f = fichier(TTypeDisquette::FinancesPrelevements);
  f.ICS = U("FR12ZZZ123456");
  try {
    f.Verifier();
    ADD_FAILURE() << "accepted";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("L'ICS de l'établissement est incorrect : FR12ZZZ123456\rSa clé de contrôle (12) ne "
                             "correspond pas : vérifiez-le auprès de la banque."));
  }
  f.Transactions << ligne(U("A"), "10");
  // Document does not raise on a bad identifier: it writes it as given, and the structural checks
  // are what report it.
  EXPECT_TRUE(sepa::Controler(f.Document()).join(U("\n")).contains(U("FR12ZZZ123456")));
  const QString dossier = tmp.filePath(U("ics"));
  EXPECT_THROW(f.CreerFichier(dossier), Error);
  // entryList is empty both for an empty folder and for one that does not exist, so this holds
  // whether or not the folder was made before the refusal.
  EXPECT_TRUE(QDir(dossier).entryList(QDir::Files).isEmpty());
  // A transfer carries no creditor identifier.
  TSEPA_XML v = fichier(TTypeDisquette::FinancesVirements);
  v.ICS = U("FR12ZZZ123456");
  EXPECT_NO_THROW(v.Verifier());
}

TEST_F(SepaXmlTest, Identifiers) {
  using T = TTypeDisquette;
  TSEPA_XML v = fichier(T::FinancesVirements);
  // Partner, "SCT" for a transfer, two-digit year with the day of the year, then the file number
  // on three digits. The refund file alone ends with "-F" and the first seven characters of the
  // national number; the scholarship and debit identifiers below stop at the file number.
  EXPECT_EQ(v.GetMsgId(), U("604918QT-DFT-SCT-25013-001-F0130001"));
  // 13090 / 1000 = 13, written on three digits between "1D" and "0000"; then the two-digit year,
  // the national number and the file number. Transfer end-to-end identifiers append the line's
  // position on four digits.
  EXPECT_EQ(v.GetPmtInfId(), U("1D0130000-GFC25-0130001A-001"));
  EXPECT_EQ(v.GetEndToEndIdVirement(12), U("1D0130000-GFC25-0130001A-001-0012"));
  EXPECT_EQ(v.GetNomFichier(), U("Virements_0130001A_001_20250113.xml"));
  TSEPA_XML autre = fichier(T::BoursesVirements);
  autre.SetIdentPartenaire(U("ABCD1234"));
  EXPECT_EQ(autre.GetMsgId(), U("ABCD1234-DFT-SCT-25013-001"));
  TSEPA_XML p = fichier(T::FinancesPrelevements);
  EXPECT_EQ(p.GetMsgId(), U("604918QT-DFT-SDD-25013-001"));
  EXPECT_EQ(p.GetNomFichier(), U("Prelevements_0130001A_001_20250113.xml"));
  EXPECT_EQ(p.GetEndToEndIdPrelevement(), U("1D0130000LYCEE JEAN MOULIN"));
  // The last day of a leap year, the twelfth file of the day.
  ClockScope saintSylvestre(DateTime::fromDateTime(2024, 12, 31, 23, 59, 0));
  p.NumeroFichier = 12;
  // p was built under the earlier clock, yet its identifier follows the new one: the date is read
  // when the identifier is asked for, not stored in the object. 2024 has 366 days, hence "24366".
  EXPECT_EQ(p.GetMsgId(), U("604918QT-DFT-SDD-24366-012"));
  // The remittance texts of the three kinds.
  const TSEPARecord r = ligne(U("MARTIN PAUL"), "1");
  // The text names the individual (Libelle, MARTIN LEA), not the account holder (Nom, MARTIN
  // PAUL). The first word depends on the kind of file, so these three expectations must change
  // together with the type names.
  EXPECT_EQ(p.GetLibelle(r), U("PRELEVEMENT MARTIN LEA-LYCEE JEAN MOULIN-0130001A"));
  EXPECT_EQ(v.GetLibelle(r), U("REMBOURSEMENT MARTIN LEA-LYCEE JEAN MOULIN-0130001A"));
  EXPECT_EQ(autre.GetLibelle(r), U("BOURSES MARTIN LEA-LYCEE JEAN MOULIN-0130001A"));
  // Departments from the postal code.
  p.CodePostal = 1000;
  // The code 01000 held as an integer loses its leading zero, and the division still gives
  // department 1.
  EXPECT_EQ(p.GetCodeDepartement(), 1);
  p.CodePostal = 97411;
  EXPECT_EQ(p.GetPmtInfId().left(9), U("1D0970000"));
}

TEST_F(SepaXmlTest, AmountsAreExactAndTheControlSumIsTheirSum) {
  EXPECT_EQ(TSEPA_XML::FormaterMontant(Money::fromString(U("1234567.8"))), U("1234567.80"));
  EXPECT_EQ(TSEPA_XML::FormaterMontant(Money::fromString(U("0.05"))), U("0.05"));
  TSEPA_XML f = fichier(TTypeDisquette::FinancesPrelevements);
  f.BatchBooking = true;
  f.Transactions << ligne(U("A"), "10.10") << ligne(U("B"), "20.20") << ligne(U("C"), "0.05");
  EXPECT_EQ(f.MontantTotal(), Money::fromString(U("30.35")));
  const QByteArray doc = f.Document();
  // Rank 0 is the total in the file's header, rank 1 the one of the payment block, written for a
  // debit with batch booking. Both must equal 10.10 + 20.20 + 0.05 = 30.35 to the cent.
  EXPECT_EQ(element(doc, U("CtrlSum")), U("30.35"));
  EXPECT_EQ(element(doc, U("CtrlSum"), 1), U("30.35"));
  EXPECT_EQ(element(doc, U("NbOfTxs"), 1), U("3"));
  EXPECT_EQ(element(doc, U("BtchBookg")), U("true"));
  EXPECT_TRUE(validerSchema(doc, true).isEmpty());
  EXPECT_TRUE(sepa::Controler(doc).isEmpty());
  // Without batch booking the payment block has neither count nor sum.
  f.BatchBooking = false;
  const QByteArray sans = f.Document();
  EXPECT_TRUE(element(sans, U("BtchBookg")).isNull());
  EXPECT_TRUE(element(sans, U("NbOfTxs"), 1).isNull());
  EXPECT_TRUE(element(sans, U("CtrlSum"), 1).isNull());
  // Transfers never write it.
  TSEPA_XML v = fichier(TTypeDisquette::FinancesVirements);
  v.BatchBooking = true;
  v.Transactions << ligne(U("A"), "1234567.8");
  EXPECT_TRUE(element(v.Document(), U("BtchBookg")).isNull());
  // Searched as raw text because the currency attribute hides this tag from element().
  EXPECT_TRUE(v.Document().contains("<InstdAmt Ccy=\"EUR\">1234567.80</InstdAmt>"));
}

TEST_F(SepaXmlTest, NamesAreWholeAndTheDebitEndToEndIdCutsAt26) {
  TSEPA_XML f = fichier(TTypeDisquette::FinancesPrelevements);
  f.NomEtablissement = U("LYCEE POLYVALENT JEAN MOULINS");  // 29
  f.NomEtablissement += U("X");                               // 30
  f.Transactions << ligne(U("DUPONT"), "5");
  const QByteArray doc = f.Document();
  // The initiator's name keeps all 30 letters: with "0130001A-" it is 39 characters long, below
  // the cut at 70.
  EXPECT_EQ(element(doc, U("Nm")), U("0130001A-LYCEE POLYVALENT JEAN MOULINSX"));
  EXPECT_EQ(element(doc, U("EndToEndId")), U("1D0130000LYCEE POLYVALENT JEAN MOUL"));
  // The prefix "1D0130000" takes 9 characters, so 26 remain for the name within the 35 that the
  // identifier may hold. Lengthening the prefix means shortening the cut.
  EXPECT_EQ(element(doc, U("EndToEndId")).size(), 35);
}

TEST_F(SepaXmlTest, ACutNeverEndsOnABlank) {
  TSEPA_XML f = fichier(TTypeDisquette::FinancesPrelevements);
  // The 26th character of the name and the 70th of the payer's are blanks.
  f.NomEtablissement = U("LYCEE POLYVALENT DU PARCS DE LA VILLE");
  ASSERT_EQ(f.NomEtablissement[25], QLatin1Char(' '));
  const QString payeur = QString(69, QLatin1Char('P')) + U(" DUPONT");
  // "PRELEVEMENT " then 127 letters: the 140th character of the text is a blank.
  f.Transactions << ligne(payeur, "5", QString(127, QLatin1Char('L')) + U(" FIN"));
  // Cutting at 26 keeps "LYCEE POLYVALENT DU PARCS" and a blank; trimming after the cut leaves 25
  // characters, so the identifier has 34. Trimming before the cut alone would leave that blank at
  // the end.
  EXPECT_EQ(f.GetEndToEndIdPrelevement(), U("1D0130000LYCEE POLYVALENT DU PARCS"));
  const QByteArray doc = f.Document();
  EXPECT_EQ(element(doc, U("EndToEndId")), U("1D0130000LYCEE POLYVALENT DU PARCS"));
  // Three names belonging to the file itself come before those of the first line, hence ranks 3
  // and 4. Cut at 70, the payer is 69 letters and a blank, which is then dropped.
  EXPECT_EQ(element(doc, U("Nm"), 3), QString(69, QLatin1Char('P')));  // the debtor
  EXPECT_EQ(element(doc, U("Nm"), 4), QString(69, QLatin1Char('P')));  // the ultimate debtor
  EXPECT_EQ(element(doc, U("Ustrd")), U("PRELEVEMENT ") + QString(127, QLatin1Char('L')));
  // A sign blanked by the character set, then cut, ends no name either.
  f.NomEtablissement = U("LYCEE POLYVALENT DU PARCS&AUTRES");
  // "&" is the 26th character and becomes a blank, so the order must be: transliterate, cut, then
  // trim. Trimming before the signs are blanked would miss it.
  EXPECT_EQ(f.GetEndToEndIdPrelevement(), U("1D0130000LYCEE POLYVALENT DU PARCS"));
  // doc was built before the establishment's name was changed just above, so these two checks bear
  // on the first name.
  EXPECT_TRUE(validerSchema(doc, true).isEmpty());
  EXPECT_TRUE(sepa::Controler(doc).isEmpty()) << sepa::Controler(doc).join(U("\n")).toStdString();
}

TEST_F(SepaXmlTest, TextsAreWrittenInTheSepaCharacterSet) {
  // Each refused sign gives one blank, runs are not merged and the last blank stays: Translitterer
  // does not trim. Œ and ß grow to two letters, so a length limit has to be applied after this
  // step, not before.
  EXPECT_EQ(sepa::Translitterer(U("Œuvre d’Hélène & Groß <Zoë>")), U("OEuvre d'Helene   GroSS  Zoe "));
  TSEPA_XML f = fichier(TTypeDisquette::FinancesVirements);
  f.Transactions << ligne(U("L'ÉCOLE & FILS <SARL> ÇA"), "12.5", U("D'ARTAGNAN ŒDIPE"))
                 << ligne(QString(80, QLatin1Char('N')), "1", QString(150, QLatin1Char('L')));
  const QByteArray doc = f.Document();
  EXPECT_EQ(element(doc, U("Nm"), 3), U("L'ECOLE   FILS  SARL  CA"));
  EXPECT_EQ(element(doc, U("Ustrd")), U("REMBOURSEMENT D'ARTAGNAN OEDIPE-LYCEE JEAN MOULIN-0130001A"));
  EXPECT_EQ(element(doc, U("Nm"), 6).size(), 70);
  // "REMBOURSEMENT " and 150 letters already exceed the limit, so the establishment's part is lost
  // entirely in the cut.
  EXPECT_EQ(element(doc, U("Ustrd"), 1).size(), 140);
  EXPECT_TRUE(validerSchema(doc, false).isEmpty()) << validerSchema(doc, false).join(U("\n")).toStdString();
  EXPECT_TRUE(sepa::Controler(doc).isEmpty()) << sepa::Controler(doc).join(U("\n")).toStdString();
}

TEST_F(SepaXmlTest, EveryKindOfFileIsValid) {
  using T = TTypeDisquette;
  struct Cas {
    const char* nom;
    T type;
    bool first, batch;
    int lignes;
  };
  for (const Cas& c : {Cas{"FRST", T::FinancesPrelevements, true, false, 2},
                       Cas{"RCUR batch", T::FinancesPrelevements, false, true, 2},
                       Cas{"refund", T::FinancesVirements, false, false, 2},
                       Cas{"scholarship", T::BoursesVirements, false, false, 2},
                       Cas{"one line", T::FinancesPrelevements, true, true, 1},
                       Cas{"500 lines", T::FinancesPrelevements, false, true, 500},
                       Cas{"500 transfers", T::BoursesVirements, false, false, 500}}) {
    TSEPA_XML f = fichier(c.type);
    f.First = c.first;
    f.BatchBooking = c.batch;
    // Names needing escaping or folding alternate, and every third line carries the large amount.
    // With 500 lines, 167 × 999999999.99 + 333 × 0.01 = 167000000001.66, so the control sum must
    // stay exact far beyond 32-bit cents.
    for (int i = 0; i < c.lignes; ++i)
      f.Transactions << ligne(i % 2 ? U("O'BRIEN & <FILS> É") : U("MÜLLER"), i % 3 ? "0.01" : "999999999.99");
    const QByteArray doc = f.Document();
    EXPECT_TRUE(validerSchema(doc, f.Prelevement()).isEmpty())
        << c.nom << ": " << validerSchema(doc, f.Prelevement()).join(U("\n")).toStdString();
    EXPECT_TRUE(sepa::Controler(doc).isEmpty()) << c.nom << ": " << sepa::Controler(doc).join(U("\n")).toStdString();
    // For a transfer the element is absent and reads as null, which compares equal to QString().
    EXPECT_EQ(element(doc, U("SeqTp")), f.Prelevement() ? (c.first ? U("FRST") : U("RCUR")) : QString()) << c.nom;
  }
}

TEST_F(SepaXmlTest, TheSchemaAndTheChecksRefuseFaultyFiles) {
  TSEPA_XML f = fichier(TTypeDisquette::FinancesPrelevements);
  f.BatchBooking = true;
  f.Transactions << ligne(U("A"), "10.10") << ligne(U("B"), "20.20");
  // A valid document is the base of every case, so a refusal below can come only from the one
  // replacement made.
  const QString bon = QString::fromUtf8(f.Document());
  ASSERT_TRUE(validerSchema(bon.toUtf8(), true).isEmpty());
  struct Cas {
    const char* nom;
    QString avant, apres;
    // The two layers overlap only in part. The schema sees form and structure, such as a
    // lower-case BIC or a missing element; the checks see what needs arithmetic or comparison,
    // such as IBAN check digits or sums. Both flags are compared exactly, so a layer that becomes
    // stricter fails here as well.
    bool schema, controle;  // refused by the schema, by the checks
  };
  for (const Cas& c : {
           Cas{"lower-case BIC", U("<BIC>PSSTFRPPPAR</BIC>"), U("<BIC>psstfrpppar</BIC>"), true, false},
           Cas{"IBAN with blanks", U("<IBAN>FR7630006000011234567890189</IBAN>"),
               U("<IBAN>FR76 3000 6000 0112 3456 7890 189</IBAN>"), true, true},
           Cas{"IBAN check digits", U("<IBAN>FR7630006000011234567890189</IBAN>"),
               U("<IBAN>FR7730006000011234567890189</IBAN>"), false, true},
           Cas{"six decimals", U(">10.10</InstdAmt>"), U(">10.100001</InstdAmt>"), true, true},
           Cas{"no currency", U("<InstdAmt Ccy=\"EUR\">10.10"), U("<InstdAmt>10.10"), true, true},
           Cas{"negative", U(">10.10</InstdAmt>"), U(">-10.10</InstdAmt>"), true, true},
           Cas{"zero", U(">10.10</InstdAmt>"), U(">0.00</InstdAmt>"), false, true},
           Cas{"sum", U("<CtrlSum>30.30</CtrlSum>"), U("<CtrlSum>30.31</CtrlSum>"), false, true},
           Cas{"count", U("<NbOfTxs>2</NbOfTxs>"), U("<NbOfTxs>3</NbOfTxs>"), false, true},
           Cas{"sequence type", U("<SeqTp>RCUR</SeqTp>"), U("<SeqTp>RECU</SeqTp>"), true, false},
           Cas{"ampersand", U("<Nm>A</Nm>"), U("<Nm>A &amp; B</Nm>"), false, true},
           Cas{"empty name", U("<Nm>A</Nm>"), U("<Nm></Nm>"), true, true},
           Cas{"blank name", U("<Nm>A</Nm>"), U("<Nm/>"), true, true},
           Cas{"long name", U("<Nm>A</Nm>"), U("<Nm>") + QString(71, QLatin1Char('A')) + U("</Nm>"), false, true},
           Cas{"long mandate", U("<MndtId>RUM-0001</MndtId>"),
               U("<MndtId>") + QString(36, QLatin1Char('R')) + U("</MndtId>"), true, true},
           Cas{"mandate starting with a slash", U("<MndtId>RUM-0001</MndtId>"), U("<MndtId>/RUM-0001</MndtId>"),
               false, true},
           Cas{"mandate ending with a slash", U("<MndtId>RUM-0001</MndtId>"), U("<MndtId>RUM-0001/</MndtId>"),
               false, true},
           Cas{"mandate with two slashes", U("<MndtId>RUM-0001</MndtId>"), U("<MndtId>RUM//0001</MndtId>"), false,
               true},
           Cas{"message id with two slashes", U("-DFT-SDD-"), U("-DFT//SDD-"), false, true},
           Cas{"end-to-end id ending with a slash", U("LYCEE JEAN MOULIN</EndToEndId>"),
               U("LYCEE JEAN MOULIN/</EndToEndId>"), false, true},
           Cas{"creditor identifier's check digits", U("<Id>FR72ZZZ123456</Id>"), U("<Id>FR12ZZZ123456</Id>"), false,
               true},
           Cas{"required element", U("<PmtMtd>DD</PmtMtd>"), QString(), true, false},
           Cas{"order", U("<ReqdColltnDt>2025-01-20</ReqdColltnDt>"), QString(), true, false},
       }) {
    QString doc = bon;
    // Without this, a fragment that the writer no longer produces would leave the document
    // unchanged and the case would test nothing.
    ASSERT_TRUE(doc.contains(c.avant)) << c.nom;
    // Replaces the first occurrence only. For the sum and the count this alters the header and
    // leaves the payment block, so the two disagree: 30.31 against 30.30, 3 against 2.
    doc.replace(doc.indexOf(c.avant), c.avant.size(), c.apres);
    EXPECT_EQ(!validerSchema(doc.toUtf8(), true).isEmpty(), c.schema) << c.nom;
    EXPECT_EQ(!sepa::Controler(doc.toUtf8()).isEmpty(), c.controle) << c.nom;
    // The program's own schemas are the test's.
    EXPECT_EQ(!sepa::ValiderSchema(doc.toUtf8(), true).isEmpty(), c.schema) << c.nom;
  }
}

TEST_F(SepaXmlTest, GoldenFiles) {
  TSEPA_XML p = fichier(TTypeDisquette::FinancesPrelevements);
  p.First = true;
  p.Transactions << ligne(U("DUPONT MARIE"), "45.10", U("DUPONT LEA")) << ligne(U("MARTIN PAUL"), "30", U("MARTIN ZOE"));
  // ligne() gives every line the same mandate; the second payer gets one of its own.
  p.Transactions[1].RUM = U("RUM-0002");
  TSEPA_XML v = fichier(TTypeDisquette::BoursesVirements);
  v.Transactions << ligne(U("DUPONT MARIE"), "120.55", U("DUPONT LEA")) << ligne(U("MARTIN PAUL"), "98", U("MARTIN ZOE"));
  for (auto* f : {&p, &v}) {
    const QString nom = f->Prelevement() ? U("/golden_prelevement_frst.xml") : U("/golden_virement_bourses.xml");
    QFile attendu(Dossier + nom);
    ASSERT_TRUE(attendu.open(QIODevice::ReadOnly)) << nom.toStdString();
    const QByteArray doc = f->Document();
    // Compared as bytes, so spacing and element order count too. On failure the whole document is
    // printed, to be set against the stored file.
    EXPECT_EQ(doc, attendu.readAll()) << nom.toStdString() << ":\n" << doc.toStdString();
    EXPECT_TRUE(validerSchema(doc, f->Prelevement()).isEmpty());
  }
}

TEST_F(SepaXmlTest, CreerFichierMakesTheFolderAndNeverOverwrites) {
  TSEPA_XML f = fichier(TTypeDisquette::FinancesPrelevements);
  f.Transactions << ligne(U("A"), "10");
  const QString dossier = tmp.filePath(U("banque/sepa/2025"));
  const QString chemin = f.CreerFichier(dossier);
  // Three folder levels are missing at this point, so the call has to create the parents as well.
  EXPECT_EQ(chemin, QDir(dossier).filePath(U("Prelevements_0130001A_001_20250113.xml")));
  EXPECT_EQ(f.NomFichier, chemin);
  QFile lu(chemin);
  ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
  const QByteArray contenu = lu.readAll();
  EXPECT_TRUE(contenu.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  // Document can be built again and compared because the clock is fixed and no field has changed
  // since the file was written.
  EXPECT_EQ(contenu, f.Document());
  // A second file of the same number is refused, the first one kept.
  f.Transactions[0].Montant = Money::fromInt(20);
  EXPECT_THROW(f.CreerFichier(dossier), Error);
  // The first readAll left the position at the end; without going back, the second read would be
  // empty.
  lu.seek(0);
  EXPECT_EQ(lu.readAll(), contenu);
  // A line that is not positive is refused before anything is written.
  f.NumeroFichier = 2;
  f.Transactions[0].Montant = Money::fromString(U("-5"));
  EXPECT_THROW(f.CreerFichier(dossier), Error);
  EXPECT_EQ(QDir(dossier).entryList(QDir::Files), QStringList{U("Prelevements_0130001A_001_20250113.xml")});
}

// A name the SEPA set leaves empty ("", blanks, another script) is refused by
// the checks and the schema before any byte is written, in both messages.
TEST_F(SepaXmlTest, ANameCleanedToNothingIsRefusedBeforeTheFile) {
  EXPECT_EQ(sepa::NomSEPA(U("L'HÔPITAL Zoé")), U("L'HOPITAL Zoe"));
  for (TTypeDisquette type : {TTypeDisquette::BoursesVirements, TTypeDisquette::FinancesPrelevements})
    for (const char* nom : {"", "   ", "王芳", "&&"}) {
      // "&&" turns into two blanks and is trimmed to nothing, just like a name in another script.
      EXPECT_EQ(sepa::NomSEPA(U(nom)), QString()) << nom;
      TSEPA_XML f = fichier(type);
      // The first line is sound: one empty name is enough to refuse the whole file, with no
      // partial output.
      f.Transactions << ligne(U("MARTIN PAUL"), "10") << ligne(U(nom), "20");
      const QByteArray doc = f.Document();
      EXPECT_TRUE(sepa::Controler(doc).join(U("\n")).contains(U("Élément vide"))) << nom;
      EXPECT_FALSE(sepa::ValiderSchema(doc, f.Prelevement()).isEmpty()) << nom;
      // The same folder serves all eight passes, so a file left by one of them would also make the
      // later ones fail.
      const QString dossier = tmp.filePath(U("vide"));
      const QString message = MessageErreur([&] { f.CreerFichier(dossier); });
      EXPECT_TRUE(message.startsWith(U("Fichier SEPA incorrect :"))) << message.toStdString();
      EXPECT_TRUE(message.contains(U("Nm"))) << message.toStdString();
      // The path is stored only once the file is in place; after a refusal it must not point to
      // something that was never written.
      EXPECT_TRUE(f.NomFichier.isEmpty());
      EXPECT_TRUE(QDir(dossier).entryList(QDir::Files).isEmpty()) << nom;
    }
}

// Fifteen transfers written by CreerFichier: the file read back is valid
// against the schema of the message as stored in the project.
TEST_F(SepaXmlTest, AFileOfFifteenTransfersIsValidAgainstTheSchema) {
  TSEPA_XML f = fichier(TTypeDisquette::BoursesVirements);
  // Every third name mixes two scripts. The signs outside the SEPA set become blanks and are
  // trimmed, leaving "WANG", so such a name is accepted where one written wholly in the other
  // script is refused.
  for (int i = 0; i < 15; ++i)
    f.Transactions << ligne(i % 3 == 0 ? U("王芳 WANG") : U("L'HÔPITAL Zoé ") + QString::number(i),
                            i % 2 ? "120.55" : "0.01");
  const QString chemin = f.CreerFichier(tmp.filePath(U("quinze")));
  QFile lu(chemin);
  ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
  const QByteArray doc = lu.readAll();
  EXPECT_EQ(doc.count("<CdtTrfTxInf>"), 15);
  EXPECT_EQ(element(doc, U("NbOfTxs")), U("15"));
  EXPECT_EQ(element(doc, U("Nm"), 3), U("WANG"));
  EXPECT_EQ(validerSchema(doc, false), QStringList());
  EXPECT_EQ(sepa::ValiderSchema(doc, false), QStringList());
  EXPECT_EQ(sepa::Controler(doc), QStringList());
}

TEST_F(SepaXmlTest, AFolderThatRefusesTheFileIsSaidInFrenchAndKeepsNothing) {
  const DossierRefuse refuse;
  TSEPA_XML f = fichier(TTypeDisquette::FinancesVirements);
  f.Transactions << ligne(U("L'HÔPITAL Zoé"), "10.50");
  // The name expected from number 1 and the fixed clock. The error must quote this final path, not
  // that of the temporary file.
  const QString chemin = refuse.fichier(U("Virements_0130001A_001_20250113.xml"));
  EXPECT_EQ(MessageErreur([&] { f.CreerFichier(refuse.chemin()); }),
            U("Impossible d'écrire le fichier ") + chemin +
                U(" : accès refusé : pas de droit d'écriture sur le dossier ou le fichier"));
  EXPECT_TRUE(f.NomFichier.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(chemin));
  // The temporary file is the final path with ".tmp" added; a failed write must leave neither of
  // them behind.
  EXPECT_FALSE(QFileInfo::exists(chemin + U(".tmp")));
}

}  // namespace
