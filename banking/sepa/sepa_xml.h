#pragma once
// One SEPA payment file: a credit-transfer initiation (pain.001.001.03) for
// scholarship payments and refunds, or a core direct-debit initiation
// (pain.008.001.02). The school's funds sit on a treasury account (its
// keeper is the "teneur du compte DFT"); the establishment is the ultimate
// debtor of transfers and the ultimate creditor of debits. One payment block
// per file, one transaction per line.
//
//   TSEPA_XML f;                       // number 1, partner "604918QT"
//   f.NomEtablissement = ...; ...      // the caller fills every field
//   f.Verifier();                      // raises the first missing field
//   f.Transactions.push_back(ligne);   // Montant exact, in euros
//   QString chemin = f.CreerFichier(dossier);
//
// The clock is DateTime::now() (tests fix it with ClockScope). Names and
// remittance texts are written in the SEPA character set (accents folded,
// other signs blanked), names cut at 70 and texts at 140 characters, never
// ending with a blank; a name left empty that way (blank, or written in
// another script) is the caller's anomaly, refused before the file. The
// document is checked whole by sepa::Controler and against the schema of
// its message (sepa::ValiderSchema) before it takes its final name, and an
// existing file is never overwritten.
#include "foundation/common/constants.h"  // TTypeDisquette: 0 scholarships, 1 refunds, 2 debits
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

// One payment line.
struct TSEPARecord {
  QString Nom;      // the other party, upper case without accents
  QString IBAN;     // compact, upper case
  QString BIC;      // upper case
  Money Montant;    // euros, exact
  QString Libelle;  // surname and first name of the individual
  QString RUM;      // mandate reference (debits)
  DateTime DateRUM; // mandate signature (debits)
};

class TSEPA_XML {
public:
  static QString IdentPartenaireDefaut() { return QStringLiteral("604918QT"); }

  TSEPA_XML();

  TTypeDisquette TypeDisquette = TTypeDisquette::FinancesPrelevements;
  QString IdentPartenaire;
  QString NomEtablissement;
  QString NumeroNational;  // 8 characters, left-padded with "0" by the caller
  int CodePostal = 0;
  QString NomTeneurDFT;
  QString BICTeneurDFT;
  QString IBANTeneurDFT;
  QString IBANEtablissement;
  QString ICS;
  DateTime DateReglement;
  int NumeroFichier = 1;
  bool First = false;
  bool BatchBooking = false;
  QList<TSEPARecord> Transactions;
  QString NomFichier;  // path of the last file written

  bool Prelevement() const { return TypeDisquette == TTypeDisquette::FinancesPrelevements; }

  // Checks, then stores upper-cased.
  void SetIdentPartenaire(const QString& texte);
  static void VerifierIdentPartenaire(const QString& texte);
  // Raises the first missing field's message, or the fault of the ICS of a
  // debit file.
  void Verifier() const;

  int NombreTransactions() const { return int(Transactions.size()); }
  Money MontantTotal() const;
  // "1234.50": two decimals, "." separator, no sign nor group separator.
  static QString FormaterMontant(Money montant);
  int GetCodeDepartement() const { return CodePostal / 1000; }
  QString GetMsgId() const;
  QString GetPmtInfId() const;
  QString GetEndToEndIdPrelevement() const;
  QString GetEndToEndIdVirement(int position) const;  // position from 1
  QString GetNomInitiateur() const;                   // NumeroNational-NomEtablissement
  QString GetLibelle(const TSEPARecord& ligne) const;
  QString GetNomFichier() const;

  // The document of the current fields and lines (UTF-8).
  QByteArray Document() const;
  // Writes the document into the folder (made with its parents) under
  // GetNomFichier: a temporary file, checked by sepa::Controler, then
  // renamed. Raises when a line's amount is not positive, when the checks
  // or the schema refuse the document (an empty name among them), when the file exists already or on a file-system error (the
  // temporary file is removed). Stores and returns the path.
  QString CreerFichier(const QString& dossier);
};

namespace sepa {
// The text in the SEPA character set (a-z A-Z 0-9 / - ? : ( ) . , ' + and
// the blank): accents folded, Œ as OE, ß as SS, typographic quotes as ',
// any other sign a blank.
QString Translitterer(const QString& texte);
bool CaractereSEPA(QChar c);
// A party's name as the file writes it: transliterated, trimmed, cut at 70
// characters. Empty for a blank name or one with no letter of the SEPA set
// ("王芳"): the schema refuses an empty name.
QString NomSEPA(const QString& texte);
// The fault of a creditor identifier (ICS), empty when it is sound: the
// country's two letters, two check digits, the creditor business code (three
// letters or digits, "ZZZ" when none) and the national identifier, 35
// characters at most. The check digits are ISO 7064 MOD 97-10 over the
// national identifier followed by the country code, the business code left
// out: FR72ZZZ123456.
QString ErreurICS(const QString& ics);
// The fault of an identifier the banks refuse (a mandate reference, a
// message or end-to-end identifier): starting or ending with "/", or holding
// "//". Empty when sound.
QString ErreurBarresIdentifiant(const QString& identifiant);
}  // namespace sepa
