/*
 * Builds bank payment files as lists of fixed-length strings, then checks and encodes them. Both
 * layouts follow the same path: blank records are filled zone by zone by position, one counter
 * numbers them, and a running sum in cents ends up in the total record. Controler works only from
 * the finished strings, so it does not depend on the code that built them. No state is kept
 * between calls; rows are expected to go through Anomalie before building, and the list through
 * Controler before Contenu.
 */
#include "banking/bankfile/fichier_bancaire.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/base/win1252.h"
#include <QtCore/QRegularExpression>

namespace {

QString ddmmyy(const DateTime& d) { return d.toString(S("ddMMyy")); }

// "ddmm" and the last digit of the year.
QString ddmmA(const DateTime& d) { return d.toString(S("ddMM")) + d.toString(S("yyyy")).right(1); }

bool prelevement(TTypeDisquette t) { return t == TTypeDisquette::FinancesPrelevements; }

// A row's RIB parsed; raises with the text of its layout.
TRIB ribLigne(const TLigneBancaire& l, const QString& qui) {
  // The parser's own exception is replaced by an Error carrying the name given in qui, so the
  // message tells which row to correct.
  try {
    return TRIB::CreateFromRIB(l.RIB);
  } catch (const std::exception&) {
    throw Error(qui + S(" : RIB invalide ") + l.RIB);
  }
}

QString blancs(int n) { return QString(n, QLatin1Char(' ')); }

// The zones every record of the 240 layout carries.
QString enregistrementBDF(const TEnteteBancaire& e, const char* code, int sequence) {
  using FichierBancaire::EcrireZone;
  QString r = blancs(240);
  EcrireZone(r, 1, 2, S(code), false);
  EcrireZone(r, 3, 8, QString::number(sequence), true);
  // For a debit the empty text still writes five blanks.
  EcrireZone(r, 17, 21, prelevement(e.Type) ? QString() : S("E0001"), false);
  EcrireZone(r, 22, 26, S("30001"), false);
  // Numeric zones restore leading zeros: branch 412 becomes 00412 and client 7 becomes 0007.
  EcrireZone(r, 27, 31, e.CodeGuichet, true);
  EcrireZone(r, 32, 35, e.IdentifiantClient, true);
  return r;
}

// Positions 36 to 66 of the header and of the total.
void compteRemettantBDF(QString& r, const TEnteteBancaire& e) {
  using FichierBancaire::EcrireZone;
  // Characters 16 to 21 of the unspaced RIB are the last six of the account number, just before
  // the two-digit key: 10071 75000 00000100012 49 gives 100012, written as L100012.
  EcrireZone(r, 36, 42, S("L") + e.RIBEtablissement.GetRIB(false).mid(15, 6), true);
  EcrireZone(r, 43, 55, e.NomRemettant, false);
  EcrireZone(r, 61, 63, S("BDF"), false);
  EcrireZone(r, 64, 66, e.CodeGuichet.right(3), false);
}

}  // namespace

namespace FichierBancaire {

void EcrireZone(QString& enregistrement, int a, int b, const QString& texte, bool numerique) {
  const int n = b - a + 1;
  // replace would lengthen the record if the zone ran past its end, so the bounds are checked
  // before anything is written: positions 8 to 11 of a 10-character record raise.
  if (a < 1 || n < 1 || b > enregistrement.size()) throw Error(S("Zone hors de l'enregistrement"));
  QString z;
  if (numerique) {
    z = texte.size() > n ? texte.right(n) : QString(n - texte.size(), QLatin1Char('0')) + texte;
  } else {
    z = texte.left(n);
    z += blancs(n - z.size());
  }
  // z has exactly n characters here, so the record keeps its length and the following zones stay
  // in place.
  enregistrement.replace(a - 1, n, z);
}

// Whole cents (12.34 gives 1234) keep the totals free of rounding.
qint64 Centimes(Money montant) { return montant.toScaled(2); }

QString CodeOperation240(TTypeDisquette t) { return prelevement(t) ? S("80") : S("20"); }
QString CodeOperation160(TTypeDisquette t) { return prelevement(t) ? S("08") : S("02"); }

// Returns only the first anomaly found, in the order name, encoding, amount, RIB; a row with two
// faults shows the second once the first is corrected.
QString Anomalie(const TLigneBancaire& l, TFormatDisquette format) {
  // The payee zone is the drawer's name: blank, or in signs the file cannot
  // carry, it would reach the bank without a name. The pupil is named.
  const QString eleve = (l.Nom + S(" ") + l.Prenom).trimmed() + S(" (mouvement ") + QString::number(l.Fid) + S(")");
  if (l.Tire.trimmed().isEmpty()) return eleve + S(" : nom du tiré non renseigné");
  if (!Win1252::canEncode(l.Tire))
    return eleve + S(" : le nom du tiré « ") + l.Tire +
           S(" » contient des caractères que le fichier bancaire ne peut pas écrire : écrivez-le en lettres latines");
  // A minus sign would end up inside the zero-filled zone, -5.00 giving 00000000-500. A zero
  // amount is accepted.
  if (l.Montant.sign() < 0) return l.Tire + S(" : montant négatif");
  if (format == TFormatDisquette::BanqueDeFrance) {
    if (l.RIB.trimmed().isEmpty() || !TRIB::IsRIBValide(l.RIB)) return l.Tire + S(" : RIB invalide ") + l.RIB;
  } else if (!TRIB::IsRIBValide(l.RIB)) {
    return l.Nom + S(" : RIB invalide ");
  }
  return QString();
}

// A RIB that does not parse raises out of the whole call, so no partial list is returned. Without
// rows the result is still a header and a zero total, numbered 1 and 2.
QStringList EnregistrementsBDF(const TEnteteBancaire& e, const QList<TLigneBancaire>& lignes) {
  const bool dd = prelevement(e.Type);
  const QString op = CodeOperation240(e.Type);
  const QString ribEtab = e.RIBEtablissement.GetRIB(false);
  QStringList out;
  int sequence = 1;
  qint64 total = 0;

  QString h = enregistrementBDF(e, "01", sequence++);
  // Only the header of a debit takes the exchange date; its details and total keep the settlement
  // date, as transfers do throughout.
  EcrireZone(h, 11, 16, ddmmyy(dd ? e.DateEchange : e.DateReglement), false);
  compteRemettantBDF(h, e);
  out << h;

  for (const TLigneBancaire& l : lignes) {
    const TRIB rib = ribLigne(l, l.Tire);
    QString d = enregistrementBDF(e, "04", sequence++);
    EcrireZone(d, 9, 10, op, false);
    EcrireZone(d, 11, 16, ddmmyy(e.DateReglement), false);
    EcrireZone(d, 36, 36, S("L"), false);
    EcrireZone(d, 37, 42, QString(), true);
    // Skips the bank and branch codes, five characters each, to take the eleven of the account.
    EcrireZone(d, 43, 53, ribEtab.mid(10, 11), true);
    EcrireZone(d, 54, 66, e.NomRemettant, false);
    if (dd) EcrireZone(d, 67, 72, e.NumeroNationalEmetteur, false);
    // The two-digit key is left out: 30006 00001 12345678901 89 is written 300060000112345678901.
    EcrireZone(d, 78, 98, rib.GetRIB(false).left(21), true);
    EcrireZone(d, 99, 122, l.Tire, false);
    EcrireZone(d, 129, 152, l.Organisme + S(" ") + l.Compensation, false);
    // Debits put the remitter before the due date text. Transfers put the label first and the
    // remitter from 187, so 185 and 186 stay blank.
    if (dd) {
      EcrireZone(d, 153, 184, e.NomRemettant, false);
      EcrireZone(d, 185, 216, S("ECHEANCE DU ") + e.DateEchange.toString(S("dd/MM/yyyy")), false);
    } else {
      EcrireZone(d, 153, 184, e.LibelleEnregistrement, false);
      EcrireZone(d, 187, 216, e.NomRemettant, false);
    }
    EcrireZone(d, 227, 228, S("54"), false);
    const qint64 c = Centimes(l.Montant);
    EcrireZone(d, 229, 240, QString::number(c), true);
    // Adds the very integer written in the detail, which is what Controler will add up again.
    total += c;
    out << d;
  }

  QString t = enregistrementBDF(e, "09", sequence);
  EcrireZone(t, 9, 10, op, false);
  EcrireZone(t, 11, 16, ddmmyy(e.DateReglement), false);
  compteRemettantBDF(t, e);
  EcrireZone(t, 229, 240, QString::number(total), true);
  out << t;
  return out;
}

QStringList Enregistrements160(const TEnteteBancaire& e, const QList<TLigneBancaire>& lignes) {
  const bool dd = prelevement(e.Type);
  const QString op = CodeOperation160(e.Type);
  const QString date = ddmmA(dd ? e.DateEchange : e.DateReglement);
  QStringList out;
  int sequence = 1;
  qint64 total = 0;
  // Each call uses up a sequence number, so records must be created in file order.
  auto commun = [&](const char* code) {
    QString r = blancs(160);
    EcrireZone(r, 1, 2, S(code), false);
    EcrireZone(r, 3, 4, op, false);
    EcrireZone(r, 5, 12, QString::number(sequence++), true);
    EcrireZone(r, 13, 18, e.NumeroNationalEmetteur, false);
    return r;
  };

  QString h = commun("03");
  EcrireZone(h, 26, 30, date, false);
  EcrireZone(h, 31, 54, e.NomRemettant, false);
  EcrireZone(h, 81, 81, S("E"), false);
  // Alphanumeric here, unlike the 240 layout: a short branch code is blank-filled on the right,
  // not zero-filled.
  EcrireZone(h, 87, 91, e.CodeGuichet, false);
  EcrireZone(h, 92, 102, e.RIBEtablissement.Compte(), false);
  EcrireZone(h, 150, 154, e.RIBEtablissement.Banque(), false);
  out << h;

  for (const TLigneBancaire& l : lignes) {
    const TRIB rib = ribLigne(l, l.Nom);
    QString d = commun("06");
    EcrireZone(d, 19, 25, S("FACTURE"), false);
    EcrireZone(d, 26, 30, date, false);
    EcrireZone(d, 31, 54, l.Tire, false);
    EcrireZone(d, 55, 78, l.Organisme + S(" ") + l.Compensation, false);
    // The account is split over three zones, with the bank code far off at 150 to 154; the key is
    // not written.
    EcrireZone(d, 87, 91, rib.Guichet(), false);
    EcrireZone(d, 92, 102, rib.Compte(), false);
    const qint64 c = Centimes(l.Montant);
    EcrireZone(d, 103, 118, QString::number(c), true);
    EcrireZone(d, 119, 149, l.Nom + S(" ") + l.Prenom, false);
    EcrireZone(d, 150, 154, rib.Banque(), false);
    total += c;
    out << d;
  }

  QString t = commun("08");
  EcrireZone(t, 103, 118, QString::number(total), true);
  out << t;
  return out;
}

QStringList Enregistrements(TFormatDisquette format, const TEnteteBancaire& e, const QList<TLigneBancaire>& lignes) {
  return format == TFormatDisquette::BanqueDeFrance ? EnregistrementsBDF(e, lignes) : Enregistrements160(e, lignes);
}

// Gathers the faults of the whole list instead of stopping at the first one.
QStringList Controler(TFormatDisquette format, const QStringList& enregistrements) {
  const bool bdf = format == TFormatDisquette::BanqueDeFrance;
  const int longueur = bdf ? 240 : 160;
  const QString entete = bdf ? S("01") : S("03"), detail = bdf ? S("04") : S("06"), total = bdf ? S("09") : S("08");
  // Sequence, payee and amount zones of the layout.
  const int seqA = bdf ? 3 : 5, seqB = bdf ? 8 : 12;
  const int nomA = bdf ? 99 : 31, nomB = bdf ? 122 : 54;
  const int montantA = bdf ? 229 : 103, montantB = bdf ? 240 : 118;
  auto zone = [](const QString& r, int a, int b) { return r.mid(a - 1, b - a + 1); };
  auto chiffres = [](const QString& t) {
    for (QChar c : t)
      if (c < u'0' || c > u'9') return false;
    return !t.isEmpty();
  };
  QStringList erreurs;
  if (enregistrements.size() < 3) erreurs << S("Fichier sans enregistrement de détail");
  qint64 somme = 0;
  for (int i = 0; i < enregistrements.size(); ++i) {
    const QString& r = enregistrements[i];
    const QString quel = S("Enregistrement ") + QString::number(i + 1);
    if (r.size() != longueur) {
      erreurs << quel + S(" de ") + QString::number(r.size()) + S(" caractères au lieu de ") + QString::number(longueur);
      // The zones of a record of the wrong length cannot be trusted, so its other checks are
      // skipped. Its amount also misses the sum, so a short detail usually brings a second fault
      // on the total.
      continue;
    }
    if (!Win1252::canEncode(r)) erreurs << quel + S(" : caractère que le fichier ne peut pas écrire");
    const QString code = zone(r, 1, 2);
    const QString attendu = i == 0 ? entete : (i + 1 == enregistrements.size() ? total : detail);
    if (code != attendu) erreurs << quel + S(" : code ") + code + S(" au lieu de ") + attendu;
    // Unreadable text converts to 0, which never equals a record number, so it is reported too.
    if (zone(r, seqA, seqB).toLongLong() != i + 1) erreurs << quel + S(" : numéro de séquence ") + zone(r, seqA, seqB);
    // Chosen by the code read, not the expected one, so a misplaced detail still counts in the
    // sum.
    if (code == detail) {
      if (zone(r, nomA, nomB).trimmed().isEmpty()) erreurs << quel + S(" : nom du bénéficiaire vide");
      const QString montant = zone(r, montantA, montantB);
      if (!chiffres(montant)) erreurs << quel + S(" : montant illisible ") + montant;
      else somme += montant.toLongLong();
    } else if (code == total && i > 0) {
      const QString montant = zone(r, montantA, montantB);
      if (!chiffres(montant) || montant.toLongLong() != somme)
        erreurs << quel + S(" : total ") + montant + S(" différent de la somme des montants ") + QString::number(somme);
    }
  }
  return erreurs;
}

QByteArray Contenu(const QStringList& enregistrements) { return Win1252::encode(enregistrements.join(QString())); }

QString NomFichier(TFormatDisquette format, TTypeDisquette t, const QString& numeroEtablissement) {
  if (format == TFormatDisquette::BanqueDeFrance) {
    QString nom;
    // Accented letters are dropped along with signs and spaces: 0750-001 A gives 0750001A.
    for (const QChar c : numeroEtablissement)
      if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) nom += c;
    return nom + S(".bdf");
  }
  return prelevement(t) ? S("prelevet.txt") : S("virement.txt");
}

}  // namespace FichierBancaire
