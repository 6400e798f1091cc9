/*
 * Turns the text read from a badge into a site, a number, a type and a function, and builds such
 * texts from numbers. SetTexte clears the fields, looks the text up in the card table, and only if
 * that finds nothing picks a parser by the marks in the text or the configured model; a check for
 * banned numbers ends the reading. The parsers write directly to the object's fields and some
 * rewrite Texte, so their order counts. Settings and a shared work dataset come from
 * tValidBadge::Global(), which may be null; defaults then apply.
 */
#include "terminals/badge.h"
#include "foundation/common/text_routines.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/params.h"
#include "platform/base/sql_quote.h"
#include "terminals/badge_cryptage.h"
#include <algorithm>
#include <cctype>
#include <limits>

// The index is the reader format code that the parsers store in FormatLecteur: 1 for "ID", 4 for
// "PROX", 11 for "BI_", 16 for "NUM". Moving an entry would make AjouterPrefixe disagree with
// them.
const std::array<const char*, NombrePrefixesLecteurs> PrefixesLecteurs = {
    "",      "ID",  "HD",  "DCN", "PROX",   "",   "CRIC", "PROXSITE07", "Zyl10",
    "Zyl12", "ARD", "BI_", "MYFARE", "MP", "SY", "DECI", "NUM"};

EInvalidValue::EInvalidValue() : EBadgeException(CR_BadgeInvalide, QString(), MessageBrut{}) {}
EInvalidValue::EInvalidValue(const QString& message) : EBadgeException(CR_BadgeInvalide, message, MessageBrut{}) {}
EBadgeInactif::EBadgeInactif() : EBadgeException(CR_BadgeInactif, QString()) {}

namespace {
// A decimal integer as the badge texts write it: an optional sign, then
// digits only, within 32 bits.
bool essayerEntier(const QString& texte, qint32& valeur) {
  if (texte.isEmpty()) return false;
  qsizetype i = 0;
  bool negatif = false;
  if (texte[0] == QLatin1Char('-') || texte[0] == QLatin1Char('+')) {
    negatif = texte[0] == QLatin1Char('-');
    i = 1;
  }
  // A sign alone is not a number.
  if (i >= texte.size()) return false;
  qint64 v = 0;
  for (; i < texte.size(); ++i) {
    const char16_t c = texte[i].unicode();
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c - u'0');
    // Tested at each digit, so a long text cannot overflow the 64-bit sum. The bound is one above
    // the positive maximum to let "-2147483648" through; the check after the loop refuses the same
    // value without the minus.
    if (v > qint64(std::numeric_limits<qint32>::max()) + 1) return false;
  }
  if (negatif) v = -v;
  if (v > std::numeric_limits<qint32>::max() || v < std::numeric_limits<qint32>::min()) return false;
  valeur = qint32(v);
  return true;
}

// A conversion failure is a plain error: the parse turns it into EInvalidValue.
qint32 lireEntier(const QString& texte) {
  qint32 v = 0;
  if (!essayerEntier(texte, v)) throw Error(QStringLiteral("'%1' n'est pas un nombre entier").arg(texte));
  return v;
}

// Characters `debut` to `fin` (from 1, both included).
QString car(const QString& texte, int debut, int fin) { return texte.mid(debut - 1, fin - debut + 1); }

bool prox5Chiffres() {
  TVarnokeCSv2Ini* ini = GlobalIni();
  return ini && ini->Prox_Badge5_chiffres == 1;
}

// The mapping used when no table of technical badges can be read: index 1 gives 7, index 7 gives
// 10, and an index outside 0 to 7 gives 0.
int fonctionParDefaut(int index) {
  static const int fonctions[] = {2, 7, 3, 4, 5, 6, 9, 10};
  return (index >= 0 && index < 8) ? fonctions[index] : 0;
}

bool tousChiffres(const QString& texte) {
  // Refusing an empty text here lets the scramble functions take the last character without a
  // check of their own.
  if (texte.isEmpty()) return false;
  for (QChar c : texte)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// The digit scramble's seed, part of every sum.
constexpr int Germe = 7;
int chiffre(QChar c) { return c.unicode() - u'0'; }
// The remainder of a negative number is negative in C++, so 10 is added and the remainder taken
// again: -13 gives -3, then 7.
QChar versChiffre(int d) { return QChar(u'0' + ((d % 10) + 10) % 10); }
}  // namespace

tBadge::tBadge(QObject* owner) : QObject(owner), TypeBadge(BadgeClient) {}

// ---------------------------------------------------------------- the parse

void tBadge::SetTexte(const QString& texte) {
  // Cleared before the empty text is refused, so a reused object does not keep the previous
  // badge's number.
  Site = 0;
  Numero = 0;
  Texte = texte;
  Fonction = 0;
  TypeBadge = BadgeInconnu;
  // Every path starts from plain text: a reused badge (the access engine
  // keeps one) must not keep the previous reader's format.
  FormatLecteur = 0;
  if (texte.isEmpty()) throw EInvalidValue();

  bool carte = false;
  try {
    carte = ChercherCarte();
  } catch (...) {
    // A failed lookup counts as a card not found, and the text is then parsed by its format.
    carte = false;
  }
  if (!carte) {
    try {
      tValidBadge* valid = tValidBadge::Global();
      // The first match wins. A text with both "BI_" and "PROX" goes to LireBI, and the model
      // setting counts only when none of the marks above it is present.
      if (Texte.startsWith(QLatin1String("MP")))
        LireMP();
      else if (Texte.startsWith(QLatin1String("ID")))
        LireID();
      else if (Texte.startsWith(QLatin1String("HD")))
        LireHD();
      else if (Texte.startsWith(QLatin1String("NUM")))
        LireNUM();
      else if (Texte.startsWith(QLatin1String("DCN")))
        LireDCN();
      else if (Texte.contains(QLatin1String("BI_")) || Texte.contains(QLatin1String("MYFARE")))
        LireBI();
      else if (Texte.contains(QLatin1String("PROX")))
        LireProx();
      else if (Texte.startsWith(QLatin1String("0A")))
        LireProx();
      else if (valid && valid->ModeleBadge == 7)
        Lire412();
      else
        LireStandard();
    } catch (const EAccesException&) {
      // An access refusal, such as the one Lire412 raises, keeps its own code instead of becoming
      // EInvalidValue.
      throw;
    } catch (...) {
      // The reason (a bad digit, "Badge hors plage"...) is for no user.
      throw EInvalidValue();
    }
  }
  // Applies to cards found in the table as well as to parsed texts; zero and negative numbers are
  // not looked up.
  if (Numero > 0 && EstInterdit(Numero)) throw EAccesException(CR_BadgeInactif, QString());
}

// Common start of the formats that carry a number but no site; the caller then reads Numero.
void tBadge::lecteurClient(quint8 format) {
  Site = 0;
  TypeBadge = BadgeClient;
  Fonction = 1;
  FormatLecteur = format;
}

void tBadge::LireID() {
  lecteurClient(1);
  // Up to ten digits after the prefix: "ID0000012345" gives 12345. A value beyond 32 bits is
  // refused by lireEntier.
  Numero = lireEntier(car(Texte, 3, 12));
}

void tBadge::LireHD() {
  lecteurClient(2);
  // The number is taken from the end, so "HD00123456" gives 123456.
  Numero = lireEntier(Texte.size() < 6 ? Texte : Texte.right(6));
}

void tBadge::LireDCN() {
  lecteurClient(3);
  // The length is checked first because mid would return a shorter piece that could still convert
  // to a wrong number.
  if (Texte.size() < 28) throw EInvalidValue();
  Numero = lireEntier(car(Texte, 23, 26));
}

void tBadge::LireMP() {
  lecteurClient(13);
  Numero = lireEntier(Texte.mid(2));
}

void tBadge::LireNUM() {
  lecteurClient(16);
  Numero = lireEntier(Texte.mid(3));
}

void tBadge::LireProx() {
  Site = 0;
  TypeBadge = BadgeClient;
  Fonction = 1;
  if (Texte.contains(QLatin1String("PROX"))) Texte.remove(0, 4);
  // Makes the text numeric: "0A00123456" becomes "0000123456".
  if (Texte.size() >= 2 && Texte[1] == QLatin1Char('A')) Texte[1] = QLatin1Char('0');
  const bool cinqChiffres = prox5Chiffres();
  qint32 court = 0;
  // With the five-digit setting, "0000123456" yields characters 5 to 9, 12345, and site 0. A value
  // outside 10000 to 39999 falls to the other layout, where the same text means site 1, stored as
  // 501, and number 2345.
  if (cinqChiffres && essayerEntier(car(Texte, 5, 9), court) && court >= 10000 && court <= 39999) {
    Site = 0;
    Numero = court;
    TypeBadge = BadgeClient;
    Fonction = 1;
  } else {
    Site = lireEntier(car(Texte, 1, 5));
    // Sites below 500 are moved up by 500, so 1 becomes 501 while 500 stays as it is.
    if (Site < 500) Site += 500;
    Numero = lireEntier(car(Texte, 6, 9));
    // Assumed technical until the number's band says otherwise: below 9900 is a client, and the
    // two bands above restart the function index at 0, so 9901 and 9991 both ask for index 1.
    TypeBadge = BadgeTechnique;
    Fonction = 1;
    if (Numero >= 0 && Numero < 9900) {
      TypeBadge = BadgeClient;
    } else if (Numero >= 9900 && Numero <= 9989) {
      if (cinqChiffres)
        TypeBadge = BadgeClient;
      else
        Fonction = quint8(FonctionTechnique(Numero - 9900));
    } else if (Numero >= 9990 && Numero <= 9999) {
      Fonction = quint8(FonctionTechnique(Numero - 9990));
    }
    // Only the text is normalised for an unknown site; Site and Numero keep what was read above.
    if (tValidBadge* valid = tValidBadge::Global(); valid && !valid->SiteConnu(Site)) Texte = valid->Normaliser(Texte);
  }
  // Set last: if the reading fails under LireBI, the format 11 set there remains, and if it
  // succeeds 4 replaces it.
  FormatLecteur = 4;
}

void tBadge::LireBI() {
  lecteurClient(11);
  const qsizetype p = Texte.indexOf(QLatin1String("BI_"));
  if (p >= 0) Texte.remove(0, p + 3);
  // LireProx edits Texte before it can fail, so the lookup below needs this copy.
  const QString avant = Texte;
  try {
    LireProx();
    return;
  } catch (...) {
  }
  Texte = avant;
  bool trouve = false;
  try {
    // SetTexte looked up the whole text; here whatever stood up to and including "BI_" has been
    // removed, so another key is tried.
    trouve = ChercherCarte(Texte);
  } catch (...) {
    trouve = false;
  }
  if (!trouve) throw EAccesException(CR_BadgeInvalide, QString());
}

void tBadge::Lire412() {
  if (Texte.size() != 8) {
    LireStandard();
    return;
  }
  if (!Texte.startsWith(QLatin1String("412"))) throw EAccesException(CR_BadgeInvalide, QString());
  // "41212345" gives 1234; the eighth character is not read. Texts of another length have already
  // gone to LireStandard.
  Numero = lireEntier(car(Texte, 4, 7));
  TypeBadge = BadgeClient;
  Fonction = 1;
}

void tBadge::LireStandard() {
  FormatLecteur = 0;
  tValidBadge* valid = tValidBadge::Global();
  // Normalised first, because the check digit and the character positions below are taken from the
  // result.
  if (valid) Texte = valid->Normaliser(Texte);
  // 2 asks for the Zyl digit, 3 for the IBM one, 4 accepts either; another value, or no settings,
  // skips the check.
  switch (valid ? valid->Modulo : 0) {
    case 2:
      if (!ModuloZylValide()) throw Error(QStringLiteral("Modulo Zyl invalide"));
      break;
    case 3:
      if (!ModuloIBMValide()) throw Error(QStringLiteral("Modulo IBM invalide"));
      break;
    case 4:
      if (!ModuloZylValide() && !ModuloIBMValide()) throw Error(QStringLiteral("Modulo invalide"));
      break;
    default:
      break;
  }
  const int modele = valid ? valid->ModeleBadge : 5;
  // Model 8 forces the short layout even for 12 characters, and model 9 forces the long one, which
  // refuses other lengths. Otherwise the length decides.
  if (modele == 8)
    LireCourt();
  else if (modele == 9 || Texte.size() == 12)
    Lire12Chiffres();
  else
    LireCourt();
  // Only client badges must lie in the configured ranges; technical and disposable ones are
  // exempt.
  if (valid && TypeBadge == BadgeClient && !valid->DansPlages(Numero)) throw Error(QStringLiteral("Badge hors plage"));
}

void tBadge::Lire12Chiffres() {
  if (Texte.size() != 12) throw EInvalidValue();
  Site = lireEntier(car(Texte, 1, 5));
  // "001230456780" gives site 123 and number 45678. The twelfth character is left out, being the
  // place of the check digit.
  Numero = lireEntier(car(Texte, 6, 11));
  TypeBadge = BadgeTechnique;
  Fonction = 1;
  // A negative reading ("-12345") falls beyond every band.
  const quint32 n = quint32(Numero);
  // The number's band gives the type: up to 899999 a client, up to 999899 a disposable badge, then
  // two technical bands whose index restarts at 0, so 999907 asks for index 7 and 999991 for index
  // 1.
  if (n <= 899999u) {
    TypeBadge = BadgeClient;
  } else if (n <= 999899u) {
    TypeBadge = BadgeJetable;
    // The leading 9 only marks the band, so it is dropped: 912345 becomes 12345.
    Numero = lireEntier(car(Texte, 7, 11));
  } else if (n <= 999989u) {
    Fonction = quint8(FonctionTechnique(Numero - 999900));
  } else if (n <= 999999u) {
    Fonction = quint8(FonctionTechnique(Numero - 999990));
  } else {
    Fonction = 0;
  }
}

void tBadge::LireCourt() {
  Site = lireEntier(car(Texte, 1, 5));
  Numero = lireEntier(car(Texte, 6, 9));
  Fonction = 1;
  // The site decides the type here: "500011234" is site 50001, number 1234, a disposable badge. A
  // text of five characters or fewer leaves no number and fails above.
  TypeBadge = Site < 50000 ? BadgeClient : BadgeJetable;
}

// ---------------------------------------------------------------- card table

bool tBadge::ChercherCarte(const QString& texte) {
  tValidBadge* valid = tValidBadge::Global();
  if (!valid || !valid->ADesDonnees()) return false;
  TZylClientDataSet& ds = *valid->Travail();
  QString t = texte.isEmpty() ? Texte : texte;
  if (t.isEmpty()) return false;
  // Whatever stands before "PROX" is dropped, but the mark itself stays in the key.
  if (const qsizetype p = t.indexOf(QLatin1String("PROX")); p >= 0) t.remove(0, p);

  const bool brouille = TDataModBadgeCryptage::CryptageActif(false);
  // Constant texts with the keys bound: a series of readings (an import's
  // lines) prepares them once. A key no column can hold matches nothing,
  // as its literal did.
  const auto lier = [brouille](Param& p, const QString& s) {
    const QString cle = brouille ? TCryptageTableBadge::Encoder(s) : s;
    if (cle.size() > 255) p.Clear();
    else p.SetAsString(cle);
  };
  // With scrambling active, encoded keys are compared with the encoded column, so Encoder must
  // give the same result each time for the same text.
  const QString colonne = brouille ? QStringLiteral("LU_CRP") : QStringLiteral("BADGE_NUM");
  // The text as read, then its forms without and with leading zeros: one
  // read, the text as read first (an empty card table finds nothing).
  QString coeur = t;
  while (coeur.startsWith(QLatin1Char('0'))) coeur.remove(0, 1);
  // For "00123456" the core is "123456", and the list also holds "000123456", "0A00123456" and
  // "0000123456".
  const QStringList candidats{t,
                              coeur,
                              PadGauche(coeur, 8, QLatin1Char('0')),
                              PadGauche(coeur, 9, QLatin1Char('0')),
                              QStringLiteral("0A00") + PadGauche(coeur, 6, QLatin1Char('0')),
                              PadGauche(coeur, 10, QLatin1Char('0'))};
  QStringList marques;
  for (int i = 1; i <= candidats.size(); ++i) marques << QStringLiteral("cast(:C%1 as varchar(255))").arg(i);
  // The work dataset is shared with EstInterdit and may still be open after a reading that raised.
  ds.Close();
  ds.SetText(QStringLiteral("select * from BADGE where ") + colonne + QStringLiteral(" in (") +
             marques.join(QStringLiteral(", ")) + QStringLiteral(") order by iif(") + colonne +
             QStringLiteral(" = cast(:LU as varchar(255)), 0, 1)"));
  for (int i = 0; i < candidats.size(); ++i) lier(ds.Params().ParamByName(QStringLiteral("C%1").arg(i + 1)), candidats[i]);
  // LU carries the text as read: the row equal to it sorts as 0, the others as 1, so First()
  // prefers the exact match.
  lier(ds.Params().ParamByName(QStringLiteral("LU")), t);
  ds.Open();
  if (ds.IsEmpty()) {
    ds.Close();
    return false;
  }
  ds.First();
  if (brouille)
    Numero = lireEntier(TCryptageTableBadge::Decoder(ds.FieldByName(QStringLiteral("NUM_CRP")).AsString()));
  else
    Numero = ds.FieldByName(QStringLiteral("BADGE")).AsInteger();
  const Field& type = ds.FieldByName(QStringLiteral("TYPE_BADGE"));
  // A card without a type counts as a client's. Only a technical card takes its function from the
  // table, 1 when that is null.
  TypeBadge = type.IsNull() ? BadgeClient : TTypebadge(type.AsInteger());
  if (TypeBadge == BadgeTechnique) {
    const Field& f = ds.FieldByName(QStringLiteral("FONCTION_BADGES_TECH"));
    Fonction = f.IsNull() ? 1 : quint8(f.AsInteger());
  } else {
    Fonction = 1;
  }
  ds.Close();
  return true;
}

int tBadge::FonctionTechnique(int index) {
  tValidBadge* valid = tValidBadge::Global();
  if (valid && valid->BadgesTech()) {
    try {
      TZylClientDataSet& ds = *valid->BadgesTech();
      if (!ds.Active()) ds.Open();
      // An index absent from a readable table gives 0; the built-in mapping serves only when there
      // is no table or reading it fails.
      if (!ds.Locate(QStringLiteral("NUM"), index)) return 0;
      if (ds.FieldByName(QStringLiteral("ACTIF")).AsInteger() == 0) throw EBadgeInactif();
      return ds.FieldByName(QStringLiteral("FONCTION")).AsInteger();
    } catch (const EBadgeException&) {
      // Without this clause the next one would swallow the refusal of an inactive badge and return
      // a default function.
      throw;
    } catch (...) {
      // An unreadable table: the built-in mapping below.
    }
  }
  return fonctionParDefaut(index);
}

bool tBadge::EstInterdit(qint32 numero) {
  tValidBadge* valid = tValidBadge::Global();
  if (!valid || !valid->BadgeInterditActif || !valid->ADesDonnees()) return false;
  TZylClientDataSet& ds = *valid->Travail();
  ds.Close();
  // Both ends of a range are included. A number inside one is still accepted if BADGE has a row
  // for it with a creation date.
  ds.SetText(QStringLiteral("select count(bi.DEBUT) as N from BADGE_INTERDIT bi where cast(:N1 as integer) between"
                            " bi.DEBUT and bi.FIN and not exists (select BADGE from BADGE where BADGE = :N2 and"
                            " DATE_CREATE is not null)"));
  ds.Params().ParamByName(QStringLiteral("N1")).SetAsInteger(numero);
  ds.Params().ParamByName(QStringLiteral("N2")).SetAsInteger(numero);
  ds.Open();
  const bool interdit = !ds.IsEmpty() && ds.FieldByName(QStringLiteral("N")).AsInteger() > 0;
  ds.Close();
  return interdit;
}

// ---------------------------------------------------------------- check digits

namespace {
int cleModulo(const QString& texte, bool ibm) {
  if (texte.isEmpty())
    throw EInvalidValue(ibm ? QStringLiteral("ChkModuloIBM : Badge non initialisé !")
                            : QStringLiteral("ChkModuloZyl : Badge non initialisé !"));
  const qsizetype n = texte.size();
  int somme = 0;
  // Starts at the last character but one, as the last is the check digit's place. Positions count
  // from 1 at the left; IBM doubles the odd ones, Zyl the even ones.
  for (qsizetype p = n - 1; p >= 1; --p) {
    const QChar c = texte[p - 1];
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      throw Error(QStringLiteral("'%1' n'est pas un chiffre").arg(c));
    const bool impair = (p % 2) == 1;
    const int poids = ibm ? (impair ? 2 : 1) : (impair ? 1 : 2);
    const int produit = poids * chiffre(c);
    // Adds the digits of the product, so 2 x 8 = 16 counts as 7.
    somme += produit / 10 + produit % 10;
  }
  // The key brings the sum to a multiple of ten. For "1234" plus a check digit, IBM sums 2+2+6+4 =
  // 14 and gives 6, Zyl sums 1+4+3+8 = 16 and gives 4.
  return (10 - somme % 10) % 10;
}
}  // namespace

int tBadge::ChkModuloIBM() const { return cleModulo(Texte, true); }
int tBadge::ChkModuloZyl() const { return cleModulo(Texte, false); }
bool tBadge::ModuloIBMValide() const { return Texte.back() == versChiffre(ChkModuloIBM()); }
bool tBadge::ModuloZylValide() const { return Texte.back() == versChiffre(ChkModuloZyl()); }

// ---------------------------------------------------------------- class functions

qint32 tBadge::LireNumero(const QString& texte) {
  tBadge badge;
  badge.SetTexte(texte);
  return badge.Numero;
}

qint32 tBadge::LireNumeroConnexion(const QString& texte, QObject* connection) {
  // Must come first, because the reading takes its settings from the global object.
  tValidBadge::InitGlobal(connection, false);
  return LireNumero(texte);
}

int tBadge::ConvertirLecturePoche(QString& texte) {
  try {
    // A 6 in fifth place announces five hexadecimal digits: "000060A1B2" holds 0A1B2, which is
    // 41394, and becomes "0000413940".
    if (texte.size() >= 5 && texte[4] == QLatin1Char('6')) {
      const QString hex = car(texte, 6, 10);
      // Hexadecimal digits only: the conversion alone would also take a
      // "0x", blanks or a sign, and give another badge's number.
      bool ok = !hex.isEmpty();
      for (QChar c : hex) ok = ok && c.unicode() < 128 && std::isxdigit(c.unicode());
      const qint64 v = ok ? hex.toLongLong(&ok, 16) : 0;
      if (!ok) throw Error(QStringLiteral("hexadécimal"));
      texte = PadGauche(QString::number(v), 9, QLatin1Char('0')) + QLatin1Char('0');
      return 6;
    }
    if (texte.size() < 4) throw Error(QStringLiteral("lecture trop courte"));
    // The first three characters are replaced: "1234567890" becomes "0054567890".
    texte = QStringLiteral("005") + car(texte, 4, 10);
    return 4;
  } catch (...) {
    // The emptied text is the only sign of failure, since 4 is also returned for a good reading.
    texte.clear();
    return 4;
  }
}

QString tBadge::HexVersDecimal(const QString& texte) {
  quint32 v = 0;
  int pris = 0;
  for (QChar c : texte.toUpper()) {
    if (pris == 10) break;
    const char16_t u = c.unicode();
    int d = -1;
    if (u >= u'0' && u <= u'9') d = u - u'0';
    else if (u >= u'A' && u <= u'F') d = u - u'A' + 10;
    // Separators are skipped and do not count towards the ten digits: "01-02" gives 258.
    if (d < 0) continue;
    v = v * 16u + quint32(d);  // beyond the eighth digit the value wraps
    ++pris;
  }
  // Read as a signed number, so "FFFFFFFF" gives -1.
  return QString::number(qint32(v));
}

QString tBadge::AjouterPrefixe(const QString& texte, int code) {
  if (code < 0 || code >= NombrePrefixesLecteurs) return texte;
  const QString prefixe = QString::fromLatin1(PrefixesLecteurs[std::size_t(code)]);
  // A prefix found anywhere in the text is not added again.
  return texte.contains(prefixe) ? texte : prefixe + texte;
}

QString tBadge::NumeroVersTexte(qint32 numero) {
  // Eleven digits and a 0 in the check digit's place: 45678 becomes "000000456780", which
  // Lire12Chiffres reads back as site 0, number 45678.
  return PadGauche(QString::number(numero), 11, QLatin1Char('0')) + QLatin1Char('0');
}

QString tBadge::NumeroVersTexteControle(qint32 numero, int modulo) {
  const QString texte = NumeroVersTexte(numero);
  if (modulo < 2 || modulo > 4 || numero < 0) return texte;
  // Modulo 4 writes the IBM digit, which LireStandard accepts there. With modulo 2, 45678 sums to
  // 24 and gives "000000456786". Negative numbers returned earlier, as a minus sign would make
  // this raise.
  const int cle = cleModulo(texte, modulo != 2);
  return texte.left(11) + versChiffre(cle);
}

QString tBadge::TexteCodeBarreTicket(int ticket, int badge) {
  // Ticket 42 and badge 1234 make "770004201234" before the scramble.
  return BrouillerChiffres(QStringLiteral("77") + PadGauche(QString::number(ticket), 5, QLatin1Char('0')) +
                           PadGauche(QString::number(badge), 5, QLatin1Char('0')));
}

QString tBadge::DebrouillerTexte(const QString& texte) { return DebrouillerChiffres(texte); }

// The last plain digit c is written last, shifted by 3, and its parity
// chooses the order of the other digits (reversed when odd). Each other
// output digit is its plain digit plus the output digit after it, the seed
// and its position, so that it depends on every digit that follows it.
QString tBadge::BrouillerChiffres(const QString& chiffres) {
  if (!tousChiffres(chiffres)) return chiffres;
  const qsizetype n = chiffres.size();
  const int dernier = chiffre(chiffres.back());
  QString autres = chiffres.left(n - 1);
  if (dernier % 2 == 1) std::reverse(autres.begin(), autres.end());
  QString sortie(n, QLatin1Char('0'));
  sortie[n - 1] = versChiffre(dernier + 3);
  // Runs from the right because each digit needs the output after it. "123" has an odd last digit,
  // so "12" is reversed to "21"; 3 is written as 6, then 1+6+7+1 gives 5 and 2+5+7+0 gives 4:
  // "456".
  for (qsizetype i = n - 2; i >= 0; --i)
    sortie[i] = versChiffre(chiffre(autres[i]) + chiffre(sortie[i + 1]) + Germe + int(i));
  return sortie;
}

QString tBadge::DebrouillerChiffres(const QString& chiffres) {
  if (!tousChiffres(chiffres)) return chiffres;
  const qsizetype n = chiffres.size();
  // Adding 7 undoes the shift by 3 modulo 10, and the digit's parity tells whether the others were
  // reversed.
  const int dernier = (chiffre(chiffres.back()) + 7) % 10;
  QString autres(n - 1, QLatin1Char('0'));
  for (qsizetype i = n - 2; i >= 0; --i)
    autres[i] = versChiffre(chiffre(chiffres[i]) - chiffre(chiffres[i + 1]) - Germe - int(i));
  // Reversed only after all digits are recovered, as the positions subtracted are those of the
  // scrambled order: "456" gives "21", then "12", then "123".
  if (dernier % 2 == 1) std::reverse(autres.begin(), autres.end());
  return autres + versChiffre(dernier);
}
