/*
 * Turns a list of transactions and an establishment's bank details into SEPA XML, either pain.008
 * direct debits or pain.001 credit transfers, as Prelevement() decides. CreerFichier drives the
 * work: it checks the amounts, has Document build the XML in memory, runs the content and schema
 * checks on those bytes, and only then touches the disk. Document takes identifiers and labels
 * from the Get methods, which read the same fields, so the settings must be complete beforehand.
 * Verifier tests them for missing values and is a separate call, not made by CreerFichier. The
 * sepa functions reduce free text to a restricted character set.
 */
#include "banking/sepa/sepa_xml.h"
#include "banking/sepa/controle_sepa.h"
#include "banking/sepa/schema_sepa.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/iban.h"
#include "foundation/common/text_routines.h"
#include "platform/base/errors.h"
#include "platform/base/fichier_prive.h"
#include "platform/base/texte_utf8.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QXmlStreamWriter>

namespace {

QString pad(qint64 n, int largeur) { return PadGauche(QString::number(n), quint16(largeur), QLatin1Char('0')); }

constexpr int NomMax = 70;
constexpr int TexteMax = 140;

QString nom(const QString& texte) { return sepa::NomSEPA(texte); }
// Transliteration comes before the cut because it can lengthen the text (one "Œ" becomes two
// letters); the limit then holds for what is really written.
QString texte(const QString& t) { return sepa::Translitterer(t).trimmed().left(TexteMax).trimmed(); }

// Plain ASCII ranges, so accented capitals and non-Latin digits that QChar's own tests accept are
// refused here.
bool lettre(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); }
bool chiffre(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

}  // namespace

namespace sepa {

// Cut, then trimmed again: a cut can end on a blank.
QString NomSEPA(const QString& texte) { return Translitterer(texte).trimmed().left(NomMax).trimmed(); }

bool CaractereSEPA(QChar c) {
  const char16_t u = c.unicode();
  if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) return true;
  switch (u) {
    case '/': case '-': case '?': case ':': case '(': case ')': case '.': case ',': case '\'': case '+': case ' ':
      return true;
    default:
      return false;
  }
}

// Returns an empty string when the identifier is valid, otherwise the message to show. Blanks
// around it and lower case are tolerated, but only in the local copy: the caller's string stays as
// it was.
QString ErreurICS(const QString& source) {
  const QString ics = source.trimmed().toUpper();
  if (ics.isEmpty()) return S("L'ICS de l'établissement n'est pas renseigné");
  // The size test stands first so that short input never reaches the index accesses. Eight is the
  // two country letters, two check digits, three business code characters and at least one
  // character of national identifier.
  bool forme = ics.size() >= 8 && ics.size() <= 35 && lettre(ics[0]) && lettre(ics[1]) && chiffre(ics[2]) &&
               chiffre(ics[3]);
  for (QChar c : ics) forme = forme && (lettre(c) || chiffre(c));
  if (!forme)
    return S("L'ICS de l'établissement est incorrect : ") + ics +
           S("\rIl s'écrit avec le code du pays, deux chiffres de clé, le code activité et l'identifiant national "
             "(par exemple FR72ZZZ123456).");
  // The business code (positions 5 to 7) takes no part in the check digits.
  const int cle = ics.mid(2, 2).toInt();
  // FR72ZZZ123456 is tested as FR72123456. By the IBAN rule the first four characters go last and
  // letters become numbers (F=15, R=27), giving 123456152772, which leaves 1 when divided by 97.
  // The range test is needed as well: keys 00, 01 and 99 have the same remainder as 97, 98 and 02
  // and would pass the modulo alone.
  if (cle < 2 || cle > 98 || TIBAN::ModuloIBAN(ics.left(4) + ics.mid(7)) != 1)
    return S("L'ICS de l'établissement est incorrect : ") + ics +
           S("\rSa clé de contrôle (") + ics.mid(2, 2) + S(") ne correspond pas : vérifiez-le auprès de la banque.");
  return QString();
}

// An empty result means accepted. A single slash inside is fine: "A/B" passes, while "/AB", "AB/"
// and "A//B" are refused.
QString ErreurBarresIdentifiant(const QString& identifiant) {
  if (identifiant.startsWith(QLatin1Char('/')) || identifiant.endsWith(QLatin1Char('/')) ||
      identifiant.contains(S("//")))
    return S("Identifiant commençant ou finissant par \"/\" ou contenant \"//\" : ") + identifiant;
  return QString();
}

// The result holds only characters that CaractereSEPA accepts, and may be longer than the source.
// An unsupported character becomes a blank instead of vanishing, so "A&B" gives "A B" and words
// stay apart.
QString Translitterer(const QString& source) {
  QString t;
  t.reserve(source.size());
  for (QChar c : source) {
    // Ligatures and typographic quotes are replaced by hand first; otherwise any that SansAccent
    // left alone would end up as blanks in the last loop.
    switch (c.unicode()) {
      case u'Œ': t += S("OE"); continue;
      case u'œ': t += S("oe"); continue;
      case u'Æ': t += S("AE"); continue;
      case u'æ': t += S("ae"); continue;
      case u'ß': t += S("SS"); continue;
      case u'’': case u'‘': case u'`': case u'´': t += QLatin1Char('\''); continue;
      default: t += c;
    }
  }
  // Must run before the filter below, which would turn an accented letter into a blank instead of
  // its base letter.
  t = SansAccent(t);
  for (QChar& c : t)
    if (!CaractereSEPA(c)) c = QLatin1Char(' ');
  return t;
}

}  // namespace sepa

// Goes through the setter so that the default partner identifier meets the same checks as one
// entered later.
TSEPA_XML::TSEPA_XML() { SetIdentPartenaire(IdentPartenaireDefaut()); }

void TSEPA_XML::VerifierIdentPartenaire(const QString& texte) {
  if (texte.size() != 8) throw Error(S("L'identifiant du partenaire doit avoir 8 caractères"));
  for (QChar c : texte) {
    const char16_t u = c.unicode();
    if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')))
      throw Error(S("L'identifiant du partenaire ne doit contenir que des caractères alphanumériques"));
  }
}

// The check throws before the assignment, so a refused value leaves the previous identifier in
// place.
void TSEPA_XML::SetIdentPartenaire(const QString& texte) {
  VerifierIdentPartenaire(texte);
  IdentPartenaire = texte.toUpper();
}

// Throws at the first missing setting, so the user sees one message at a time.
void TSEPA_XML::Verifier() const {
  if (NomEtablissement.isEmpty()) throw Error(S("Le nom de l'établissement n'est pas renseigné"));
  if (NomTeneurDFT.isEmpty()) throw Error(S("Le nom du \"teneur du compte DFT\" n'est pas renseigné"));
  if (BICTeneurDFT.isEmpty()) throw Error(S("Le BIC du \"teneur du compte DFT\" n'est pas renseigné"));
  if (IBANTeneurDFT.isEmpty()) throw Error(S("L'IBAN du \"teneur du compte DFT\" n'est pas renseigné"));
  if (CodePostal == 0) throw Error(S("Le code postal de l'établissement n'est pas renseigné"));
  if (NumeroNational.isEmpty()) throw Error(S("Le numéro national de l'établissement n'est pas renseigné"));
  // The ICS is written only in the direct debit branch of Document, so transfers may leave it
  // empty.
  if (Prelevement()) {
    const QString erreur = sepa::ErreurICS(ICS);
    if (!erreur.isEmpty()) throw Error(erreur);
  }
}

Money TSEPA_XML::MontantTotal() const {
  Money total;
  for (const TSEPARecord& l : Transactions) total += l.Montant;
  return total;
}

QString TSEPA_XML::FormaterMontant(Money montant) { return MontantToStrPoint(montant); }

// Built from the current date, not the settlement date. With partner ABCD1234, file 7 and 5 March
// 2024 (day 65), a direct debit gives ABCD1234-DFT-SDD-24065-007, 26 characters. The suffix for
// transfers under the default partner adds 9 when the number has up to seven digits, reaching
// exactly the 35 that ISO 20022 allows for this field.
QString TSEPA_XML::GetMsgId() const {
  const DateTime maintenant = DateTime::now();
  QString id = IdentPartenaire + (Prelevement() ? S("-DFT-SDD-") : S("-DFT-SCT-")) + maintenant.toString(S("yy")) +
               pad(maintenant.toQDate().dayOfYear(), 3) + S("-") + pad(NumeroFichier, 3);
  if (!Prelevement() && IdentPartenaire == IdentPartenaireDefaut())
    id += S("-F") + PadGauche(ChiffresSeuls(NumeroNational), 7, QLatin1Char('0'));
  return id;
}

// The year is that of the settlement date, unlike GetMsgId. Department 75, year 2024, number
// 0123456A and file 7 give 1D0750000-GFC24-0123456A-007.
QString TSEPA_XML::GetPmtInfId() const {
  return S("1D") + pad(GetCodeDepartement(), 3) + S("0000") + S("-GFC") + DateReglement.toString(S("yy")) + S("-") +
         NumeroNational + S("-") + pad(NumeroFichier, 3);
}

// The prefix takes 9 characters with a department of up to three digits, so cutting the name at 26
// keeps the whole within 35. It contains nothing about the transaction: each debit of the file
// carries the same value.
QString TSEPA_XML::GetEndToEndIdPrelevement() const {
  return S("1D") + pad(GetCodeDepartement(), 3) + S("0000") +
         sepa::Translitterer(NomEtablissement.toUpper()).trimmed().left(26).trimmed();
}

// The position makes the identifier unique within the file, so it depends on the order of
// Transactions.
QString TSEPA_XML::GetEndToEndIdVirement(int position) const { return GetPmtInfId() + S("-") + pad(position, 4); }

// The number comes first so that the cut made by nom takes the end of the name, not the number.
QString TSEPA_XML::GetNomInitiateur() const { return NumeroNational + S("-") + NomEtablissement; }

// The switch has no default: a new TTypeDisquette value needs its own case, or the label starts
// without a kind. Document cuts the result to 140 characters, so a long label loses its end first.
QString TSEPA_XML::GetLibelle(const TSEPARecord& ligne) const {
  QString genre;
  switch (TypeDisquette) {
    case TTypeDisquette::BoursesVirements: genre = S("BOURSES"); break;
    case TTypeDisquette::FinancesVirements: genre = S("REMBOURSEMENT"); break;
    case TTypeDisquette::FinancesPrelevements: genre = S("PRELEVEMENT"); break;
  }
  return genre + S(" ") + ligne.Libelle + S("-") + NomEtablissement + S("-") + NumeroNational;
}

// The name carries the day but no time: a second file of the same kind, establishment and number
// on one day gets the same name, which CreerFichier refuses.
QString TSEPA_XML::GetNomFichier() const {
  return (Prelevement() ? S("Prelevements_") : S("Virements_")) + NumeroNational + S("_") + pad(NumeroFichier, 3) +
         S("_") + DateTime::now().toString(S("yyyyMMdd")) + S(".xml");
}

// The order of the calls below is the order of the elements, which the schema fixes; moving a line
// can make the document invalid.
QByteArray TSEPA_XML::Document() const {
  QByteArray octets;
  QXmlStreamWriter w(&octets);
  w.setAutoFormatting(true);
  w.setAutoFormattingIndent(2);
  const bool dd = Prelevement();
  const QString ns = dd ? S("urn:iso:std:iso:20022:tech:xsd:pain.008.001.02")
                        : S("urn:iso:std:iso:20022:tech:xsd:pain.001.001.03");
  auto el = [&](const char* n, const QString& v) { w.writeTextElement(ns, S(n), v); };
  auto debut = [&](const char* n) { w.writeStartElement(ns, S(n)); };
  auto fin = [&] { w.writeEndElement(); };
  // Opens each name but the last, writes the value under the last, then closes what it opened:
  // CdtrAcct, Id, IBAN gives an IBAN inside Id inside CdtrAcct. The list needs at least one name.
  auto chemin = [&](std::initializer_list<const char*> noms, const QString& v) {
    const auto n = noms.size();
    auto it = noms.begin();
    for (size_t i = 0; i + 1 < n; ++i, ++it) debut(*it);
    el(*it, v);
    for (size_t i = 0; i + 1 < n; ++i) fin();
  };
  auto montant = [&](const char* n, Money m) {
    debut(n);
    // The attribute has to be written before the text, while the start tag is still open.
    w.writeAttribute(S("Ccy"), S("EUR"));
    w.writeCharacters(FormaterMontant(m));
    fin();
  };
  const DateTime maintenant = DateTime::now();
  const QString nbTx = QString::number(NombreTransactions());
  const QString total = FormaterMontant(MontantTotal());
  const QString initiateur = nom(GetNomInitiateur());
  const QString date = DateReglement.toString(S("yyyy-MM-dd"));

  w.writeStartDocument(S("1.0"));
  // Declared before the first element so that it lands on Document and the elements carry no
  // prefix; otherwise the writer would make up a prefix of its own.
  w.writeDefaultNamespace(ns);
  w.writeNamespace(S("http://www.w3.org/2001/XMLSchema-instance"), S("xsi"));
  debut("Document");
  debut(dd ? "CstmrDrctDbtInitn" : "CstmrCdtTrfInitn");
  debut("GrpHdr");
  el("MsgId", GetMsgId());
  el("CreDtTm", maintenant.toString(S("yyyy-MM-dd")) + S("T") + maintenant.toString(S("HH:mm:ss")));
  el("NbOfTxs", nbTx);
  el("CtrlSum", total);
  chemin({"InitgPty", "Nm"}, initiateur);
  fin();  // GrpHdr

  debut("PmtInf");
  el("PmtInfId", GetPmtInfId());
  if (dd) {
    el("PmtMtd", S("DD"));
    // The count and total are repeated at this level only for batch booking; the group header has
    // them in both cases.
    if (BatchBooking) {
      el("BtchBookg", S("true"));
      el("NbOfTxs", nbTx);
      el("CtrlSum", total);
    }
    debut("PmtTpInf");
    chemin({"SvcLvl", "Cd"}, S("SEPA"));
    chemin({"LclInstrm", "Cd"}, S("CORE"));
    // Stated once for the whole payment block, so first and recurring collections cannot share a
    // file.
    el("SeqTp", First ? S("FRST") : S("RCUR"));
    fin();
    el("ReqdColltnDt", date);
    chemin({"Cdtr", "Nm"}, nom(NomTeneurDFT));
    chemin({"CdtrAcct", "Id", "IBAN"}, IBANTeneurDFT);
    chemin({"CdtrAgt", "FinInstnId", "BIC"}, BICTeneurDFT.toUpper());
    // The account holder is the creditor; the establishment on whose behalf it collects appears
    // here, identified by its own IBAN.
    debut("UltmtCdtr");
    el("Nm", initiateur);
    chemin({"Id", "OrgId", "Othr", "Id"}, IBANEtablissement);
    fin();
    el("ChrgBr", S("SLEV"));
    debut("CdtrSchmeId");
    debut("Id");
    debut("PrvtId");
    debut("Othr");
    el("Id", ICS);
    chemin({"SchmeNm", "Prtry"}, S("SEPA"));
    fin();
    fin();
    fin();
    fin();  // CdtrSchmeId
    const QString e2e = GetEndToEndIdPrelevement();
    for (const TSEPARecord& l : Transactions) {
      debut("DrctDbtTxInf");
      chemin({"PmtId", "EndToEndId"}, sepa::Translitterer(e2e));
      montant("InstdAmt", l.Montant);
      debut("DrctDbtTx");
      debut("MndtRltdInf");
      el("MndtId", l.RUM);
      el("DtOfSgntr", l.DateRUM.toString(S("yyyy-MM-dd")));
      el("AmdmntInd", S("false"));
      fin();
      fin();
      chemin({"DbtrAgt", "FinInstnId", "BIC"}, l.BIC);
      chemin({"Dbtr", "Nm"}, nom(l.Nom));
      chemin({"DbtrAcct", "Id", "IBAN"}, l.IBAN);
      chemin({"UltmtDbtr", "Nm"}, nom(l.Nom));
      chemin({"RmtInf", "Ustrd"}, texte(GetLibelle(l)));
      fin();
    }
  } else {
    el("PmtMtd", S("TRF"));
    chemin({"PmtTpInf", "SvcLvl", "Cd"}, S("SEPA"));
    el("ReqdExctnDt", date);
    chemin({"Dbtr", "Nm"}, nom(NomTeneurDFT));
    chemin({"DbtrAcct", "Id", "IBAN"}, IBANTeneurDFT);
    chemin({"DbtrAgt", "FinInstnId", "BIC"}, BICTeneurDFT.toUpper());
    el("ChrgBr", S("SLEV"));
    // Incremented before use, so the first transfer ends in -0001.
    int position = 0;
    for (const TSEPARecord& l : Transactions) {
      debut("CdtTrfTxInf");
      chemin({"PmtId", "EndToEndId"}, GetEndToEndIdVirement(++position));
      // Transfers wrap the amount in Amt; direct debits put InstdAmt straight under the
      // transaction.
      debut("Amt");
      montant("InstdAmt", l.Montant);
      fin();
      debut("UltmtDbtr");
      el("Nm", initiateur);
      chemin({"Id", "OrgId", "Othr", "Id"}, IBANEtablissement);
      fin();
      chemin({"CdtrAgt", "FinInstnId", "BIC"}, l.BIC);
      chemin({"Cdtr", "Nm"}, nom(l.Nom));
      chemin({"CdtrAcct", "Id", "IBAN"}, l.IBAN);
      chemin({"UltmtCdtr", "Nm"}, nom(l.Nom));
      chemin({"RmtInf", "Ustrd"}, texte(GetLibelle(l)));
      fin();
    }
  }
  fin();  // PmtInf
  fin();  // CstmrDrctDbtInitn / CstmrCdtTrfInitn
  fin();  // Document
  w.writeEndDocument();
  return octets;
}

// Returns the path of the file written. NomFichier is set only after the final rename, so a
// failure leaves its earlier value.
QString TSEPA_XML::CreerFichier(const QString& dossier) {
  // Tested line by line because a total can hide a bad amount: 10 and -3 still add up to 7.
  for (const TSEPARecord& l : Transactions)
    if (l.Montant.sign() <= 0)
      throw Error(S("Montant non positif pour ") + l.Nom + S(" : ") + l.Montant.toString(2));
  const QByteArray document = Document();
  // Both checks run before the test, so the user gets their errors together in one message.
  QStringList erreurs = sepa::Controler(document);
  erreurs << sepa::ValiderSchema(document, Prelevement());
  if (!erreurs.isEmpty()) throw Error(S("Fichier SEPA incorrect :\r") + erreurs.join(S("\r")));
  QDir d(dossier);
  if (!d.mkpath(S("."))) throw Error(S("Impossible de créer le dossier ") + dossier);
  const QString chemin = d.filePath(GetNomFichier());
  if (QFileInfo::exists(chemin)) throw Error(S("Le fichier existe déjà : ") + chemin);
  // Written under a temporary name in the same folder, so a partial file never bears the final
  // name. The removal below clears a leftover from an interrupted run.
  const QString provisoire = chemin + S(".tmp");
  QFile::remove(provisoire);
  // What the user reads when the folder refuses the file: the file and why.
  auto echec = [&](QFile& f) {
    // Read before close and remove, which can reset the error held by the file object.
    const QString raison = RaisonEchecFichier(f);
    f.close();
    QFile::remove(provisoire);
    return Error(S("Impossible d'écrire le fichier ") + QDir::toNativeSeparators(chemin) + S(" : ") + raison);
  };
  QFile f(provisoire);
  // Bank details of individuals: the owner's alone, before the first byte.
  if (!OuvrirFichierPrive(f, QIODevice::WriteOnly | QIODevice::Truncate) || f.write(document) != document.size() ||
      !f.flush())
    throw echec(f);
  f.close();
  // QFile::rename does not replace an existing file, so one created since the test above also ends
  // as an error.
  if (!f.rename(chemin)) throw echec(f);
  NomFichier = chemin;
  return chemin;
}
