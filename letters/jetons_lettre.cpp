/*
 * Turns the field names written in letters into numeric codes, sorts the codes into families and
 * reads the term names that carry a year, such as T12025. A code comes from the name's position in
 * kNoms, so that order binds codeDuNom, NomToken and the ranges of FamilleToken together. Names
 * from Word documents first pass through NomCanonique, which uses kLignesWord, and then share the
 * same lookup. PeriodesJetons adds state: the last name as written, and the term and year last
 * read, kept apart for the letter and the selection.
 */
#include "letters/jetons_lettre.h"
#include "platform/base/errors.h"
#include <QtCore/QRegularExpression>
#include <array>
#include <initializer_list>
#include <utility>

namespace {
// The 163 names; the code of index i is i + 4.
const std::array<const char16_t*, 163> kNoms = {
    u"SPG", u"NPG", u"DTJ", u"NLF", u"BADGE", u"NOM", u"PNOM", u"CLA",
    u"ETA", u"CAT", u"MT", u"NREPAS", u"QUOTIENTF", u"QUOTIENTFT", u"RMO", u"RMODETAIL",
    u"MTR", u"PAYE", u"PAYET", u"BDO", u"BDOT", u"SLDA", u"ABSLDA", u"SLDAT",
    u"ABSLDAT", u"CONS", u"SLD", u"ABSLD", u"SLDT", u"ABSLDT", u"RSP", u"AD1",
    u"AD2", u"CP", u"VIL", u"RSP2", u"AD12", u"AD22", u"CP2", u"VIL2",
    u"TEL12", u"TEL22", u"MAIL2", u"TIRE2", u"RIB2", u"BIC2", u"RSPP", u"AD1P",
    u"AD2P", u"CPP", u"VILP", u"TEL1P", u"TEL2P", u"TIREP", u"RIBP", u"BICP",
    u"TIR", u"MRG", u"ORG", u"DOM", u"CMP", u"RIB", u"BIC", u"RUM",
    u"DATERUM", u"SESSION", u"PASS", u"OUBLI_PASS", u"URLWEB", u"FMT", u"FPAYE", u"FSLDA",
    u"FABSLDA", u"FBDO", u"FRAISAIDES", u"FSLD", u"FNAFF", u"BNPAR", u"BVAL", u"BPRMO",
    u"BVRMO", u"BPEN", u"BVPEN", u"BPEQ", u"BVPEQ", u"BPQ", u"BVPQ", u"BINTERNAT",
    u"BVINTERNAT", u"BMERITE", u"BVMERITE", u"BAPDED", u"BAPREM", u"BTOT", u"BDEDR", u"BDEDRT",
    u"BDEDF", u"BTOTDED", u"BAPAYER", u"BRSP", u"BBEN", u"BAD1", u"BAD2", u"BCP",
    u"BVIL", u"BMRG", u"BORG", u"BDOM", u"BRIB", u"BBIC", u"SEL", u"FSEL",
    u"TS", u"TAP", u"TC", u"T", u"FABSLD", u"CCONS", u"CPAYE", u"CSLDA",
    u"CABSLDA", u"CBDO", u"CSLD", u"CABSLD", u"PCONS", u"PPAYE", u"PSLDA", u"PABSLDA",
    u"PSLD", u"PABSLD", u",", u"BCONS", u"BPAYE", u"BSLDA", u"BABSLDA", u"BSLD",
    u"BABSLD", u"DABOU", u"DETAIDES", u"PRELRES", u"PRELREST", u"PRELCAF", u"PRELBOI", u"PRELPHO",
    u"PRELFRF", u"AIDESF", u"AIDEST", u"PHOTO_I", u"JOURSRESTO", u"TEL1", u"TEL2", u"MAIL",
    u"DATE_NAISSANCE", u"LIEU_NAISSANCE", u"OGILTRANCHE", u"OGILVALEURQF", u"OGILTYPEJUST", u"OGILREPASFORF", u"OGILAIDEFORF", u"OGILTOTALFORF",
    u"OGILREPASTICK", u"OGILAIDETICK", u"OGILTOTALTICK",
};

// Label path, canonical name, Word name (trailing blanks kept).
const std::array<LigneJetonWord, 157> kLignesWord = {{
    {u"CLASSIFICATION.Nom", u"NOM", u"NOM "},
    {u"CLASSIFICATION.Prénom", u"PNOM", u"PRENOM"},
    {u"CLASSIFICATION.Numéro de badge", u"BADGE", u"BADGE "},
    {u"CLASSIFICATION.Régime", u"CAT", u"REGIME"},
    {u"CLASSIFICATION.Division", u"CLA", u"DIVISION"},
    {u"CLASSIFICATION.Etablissement", u"ETA", u"ETABLISSEMENT"},
    {u"CLASSIFICATION.Téléphone", u"TEL1", u"TELEPHONE1"},
    {u"CLASSIFICATION.Téléphone 2", u"TEL2", u"TELEPHONE2"},
    {u"CLASSIFICATION.Mail", u"MAIL", u"EMAIL"},
    {u"CLASSIFICATION.Date de naissance", u"DATE_NAISSANCE", u"DATENAISSANCE"},
    {u"CLASSIFICATION.Lieu de naissance", u"LIEU_NAISSANCE", u"LIEUNAISSANCE"},
    {u"CLASSIFICATION.Tiré", u"TIR", u"TIRE"},
    {u"CLASSIFICATION.Mode", u"MRG", u"MODE"},
    {u"CLASSIFICATION.Organisme", u"ORG", u"ORGANISME"},
    {u"CLASSIFICATION.Domiciliation", u"DOM", u"DOMICILIATION"},
    {u"CLASSIFICATION.Compensation", u"CMP", u"COMPENSATION"},
    {u"CLASSIFICATION.IBAN", u"RIB", u"RIB "},
    {u"CLASSIFICATION.BIC", u"BIC", u"BIC "},
    {u"CLASSIFICATION.RUM", u"RUM", u"RUM "},
    {u"CLASSIFICATION.Date signature mandat", u"DATERUM", u"DATERUM "},
    {u"CLASSIFICATION.Login", u"SESSION", u"SESSION "},
    {u"CLASSIFICATION.Mot de passe", u"PASS", u"PASS "},
    {u"CLASSIFICATION.Adresse site WEB", u"URLWEB", u"URLWEB1"},
    {u"CLASSIFICATION.Mot de passe badge oublié", u"OUBLI_PASS", u"OUBLIPASS"},
    {u"CLASSIFICATION.Responsable.Responsable", u"RSP", u"RESPONSABLE"},
    {u"CLASSIFICATION.Responsable.Adresse1", u"AD1", u"ADRESSE1"},
    {u"CLASSIFICATION.Responsable.Adresse2", u"AD2", u"ADRESSE2"},
    {u"CLASSIFICATION.Responsable.Code postal", u"CP", u"CPOSTAL"},
    {u"CLASSIFICATION.Responsable.Ville", u"VIL", u"VILLE"},
    {u"CLASSIFICATION.Responsable.Mail", u"MAIL", u"EMAIL"},
    {u"CLASSIFICATION.Responsable.Tiré", u"TIR", u"TIRE"},
    {u"CLASSIFICATION.Responsable.IBAN", u"RIB", u"RIB "},
    {u"CLASSIFICATION.Responsable.BIC", u"BIC", u"BIC "},
    {u"CLASSIFICATION.Responsable2.Responsable", u"RSP2", u"RESPONSABLE2"},
    {u"CLASSIFICATION.Responsable2.Adresse1", u"AD12", u"ADRESSE12"},
    {u"CLASSIFICATION.Responsable2.Adresse2", u"AD22", u"ADRESSE22"},
    {u"CLASSIFICATION.Responsable2.Code postal", u"CP2", u"CPOSTAL2"},
    {u"CLASSIFICATION.Responsable2.Ville", u"VIL2", u"VILLE2"},
    {u"CLASSIFICATION.Responsable2.Téléphone", u"TEL12", u"TELEPHONE12"},
    {u"CLASSIFICATION.Responsable2.Téléphone 2", u"TEL22", u"TELEPHONE22"},
    {u"CLASSIFICATION.Responsable2.Mail", u"MAIL2", u"EMAIL2"},
    {u"CLASSIFICATION.Responsable2.Tiré", u"TIRE2", u"TIRP2"},
    {u"CLASSIFICATION.Responsable2.IBAN", u"RIB2", u"RIBP2"},
    {u"CLASSIFICATION.Responsable2.BIC", u"BIC2", u"BICP2"},
    {u"CLASSIFICATION.ResponsablePrelevement.Responsable", u"RSPP", u"RESPONSABLEP"},
    {u"CLASSIFICATION.ResponsablePrelevement.Adresse1", u"AD1P", u"ADRESSE1P"},
    {u"CLASSIFICATION.ResponsablePrelevement.Adresse2", u"AD2P", u"ADRESSE2P"},
    {u"CLASSIFICATION.ResponsablePrelevement.Code postal", u"CPP", u"CPOSTALP"},
    {u"CLASSIFICATION.ResponsablePrelevement.Ville", u"VILP", u"VILLEP"},
    {u"CLASSIFICATION.ResponsablePrelevement.Téléphone", u"TEL1P", u"TELEPHONE1P"},
    {u"CLASSIFICATION.ResponsablePrelevement.Téléphone 2", u"TEL2P", u"TELEPHONE2P"},
    {u"CLASSIFICATION.ResponsablePrelevement.Tiré", u"TIREP", u"TIREPR"},
    {u"CLASSIFICATION.ResponsablePrelevement.IBAN", u"RIBP", u"RIBPR"},
    {u"CLASSIFICATION.ResponsablePrelevement.BIC", u"BICP", u"BICPR"},
    {u"RESTAURATION.FORFAIT.Montant", u"MT", u"MTBRUT"},
    {u"RESTAURATION.FORFAIT.Remise d'ordre", u"RMO", u"REMORDRE"},
    {u"RESTAURATION.FORFAIT.Détail remise d'ordre", u"RMODETAIL", u"RODETAIL"},
    {u"RESTAURATION.FORFAIT.Montant réel", u"MTR", u"MTNET"},
    {u"RESTAURATION.FORFAIT.Payé", u"PAYE", u"PAYEFORF"},
    {u"RESTAURATION.FORFAIT.Solde antérieur", u"SLDA", u"ANTFORF"},
    {u"RESTAURATION.FORFAIT.Valeur absolue solde antérieur", u"ABSLDA", u"ABSANTFORF"},
    {u"RESTAURATION.FORFAIT.Bourses déduites", u"BDO", u"BOURSDEDFORF"},
    {u"RESTAURATION.FORFAIT.Aides", u"AIDESF", u"AIDESFORF"},
    {u"RESTAURATION.FORFAIT.Détail aides", u"DETAIDES", u"DETAILAIDES"},
    {u"RESTAURATION.FORFAIT.Solde", u"SLD", u"SOLDEFORF"},
    {u"RESTAURATION.FORFAIT.Valeur absolue solde", u"ABSLD", u"ABSSOLDEFORF"},
    {u"RESTAURATION.FORFAIT.Prélèvement automatique", u"PRELRES", u"PRELFORF"},
    {u"RESTAURATION.FORFAIT.N repas", u"NREPAS", u"NBREPAS"},
    {u"RESTAURATION.FORFAIT.Quotient familial", u"QUOTIENTF", u"QUOTIENTFA"},
    {u"RESTAURATION.FORFAIT.Tarif repas QF", u"QUOTIENTFT", u"QUOTIENTFTA"},
    {u"RESTAURATION.FORFAIT.QUOTIENT.Prix du repas", u"OGILREPASFORF", u"OGILREPASF"},
    {u"RESTAURATION.FORFAIT.QUOTIENT.Aide par repas", u"OGILAIDEFORF", u"OGILAIDEF"},
    {u"RESTAURATION.FORFAIT.QUOTIENT.Total par repas", u"OGILTOTALFORF", u"OGILTOTALF"},
    {u"RESTAURATION.FORFAIT.QUOTIENT.Tranche", u"OGILTRANCHE", u"OGILTRANCHE2"},
    {u"RESTAURATION.FORFAIT.QUOTIENT.Valeur quotient", u"OGILVALEURQF", u"OGILVALEURQF2"},
    {u"RESTAURATION.FORFAIT.QUOTIENT.Type justificatif quotient", u"OGILTYPEJUST", u"OGILTYPEJUST2"},
    {u"RESTAURATION.TICKET.Consommé", u"CONS", u"CONSOMME"},
    {u"RESTAURATION.TICKET.Payé ticket", u"PAYET", u"PAYETICK"},
    {u"RESTAURATION.TICKET.Solde antérieur", u"SLDAT", u"ANTTICK"},
    {u"RESTAURATION.TICKET.Valeur absolue solde antérieur", u"ABSLDAT", u"ABSANTTICK"},
    {u"RESTAURATION.TICKET.Bourses déduites", u"BDOT", u"BOURSDEDTICK"},
    {u"RESTAURATION.TICKET.Aides", u"AIDEST", u"AIDESTICK"},
    {u"RESTAURATION.TICKET.Détail aides", u"DETAIDES", u"DETAILAIDES"},
    {u"RESTAURATION.TICKET.Solde", u"SLDT", u"SOLDETICK"},
    {u"RESTAURATION.TICKET.Valeur absolue solde", u"ABSLDT", u"ABSSOLDETICK"},
    {u"RESTAURATION.TICKET.Prélèvement", u"PRELREST", u"PRELTICK"},
    {u"RESTAURATION.TICKET.QUOTIENT.Prix du repas", u"OGILREPASTICK", u"OGILREPAST"},
    {u"RESTAURATION.TICKET.QUOTIENT.Aide par repas", u"OGILAIDETICK", u"OGILAIDET"},
    {u"RESTAURATION.TICKET.QUOTIENT.Total par repas", u"OGILTOTALTICK", u"OGILTOTALT"},
    {u"RESTAURATION.TICKET.QUOTIENT.Tranche", u"OGILTRANCHE", u"OGILTRANCHE2"},
    {u"RESTAURATION.TICKET.QUOTIENT.Valeur quotient", u"OGILVALEURQF", u"OGILVALEURQF2"},
    {u"RESTAURATION.TICKET.QUOTIENT.Type justificatif quotient", u"OGILTYPEJUST", u"OGILTYPEJUST2"},
    {u"RESTAURATION.Jours accès déjeuner", u"JOURSRESTO", u"JOURSARESTO"},
    {u"PRODUITS.Montant", u"FMT", u"MTPRODUITS"},
    {u"PRODUITS.Non ventilé", u"FNAFF", u"NONVENTILE"},
    {u"PRODUITS.Payé", u"FPAYE", u"PAYEPRODUITS"},
    {u"PRODUITS.Solde antérieur", u"FSLDA", u"ANTPRODUITS"},
    {u"PRODUITS.Valeur absolue solde antérieur", u"FABSLDA", u"ABSANTPRODUITS"},
    {u"PRODUITS.Bourses déduites", u"FBDO", u"BOURSDEDPRODUITS"},
    {u"PRODUITS.Solde", u"FSLD", u"SOLDEPRODUITS"},
    {u"PRODUITS.Valeur absolue solde", u"FABSLD", u"ABSSOLDEPRODUITS"},
    {u"PRODUITS.Aides déduites", u"FRAISAIDES", u"FRAISAIDE"},
    {u"BOURSES.Nombre de parts", u"BNPAR", u"NBPARTS"},
    {u"BOURSES.Valeur bourse nationale", u"BVAL", u"VALPARTS"},
    {u"BOURSES.Remise de principe", u"BPRMO", u"TAUXRP"},
    {u"BOURSES.Valeur remise de principe", u"BVRMO", u"VALRP"},
    {u"BOURSES.Prime d'entrée", u"BPEN", u"TYPEENTREE"},
    {u"BOURSES.Valeur prime d'entrée", u"BVPEN", u"VALENTREE"},
    {u"BOURSES.Prime d'équipement", u"BPEQ", u"EQUIP"},
    {u"BOURSES.Valeur prime d'équipement", u"BVPEQ", u"VALEQUIP"},
    {u"BOURSES.Prime de qualification", u"BPQ", u"QUALIF"},
    {u"BOURSES.Valeur prime de qualification", u"BVPQ", u"VALQUALIF"},
    {u"BOURSES.Prime d'internat", u"BINTERNAT", u"INTERNAT"},
    {u"BOURSES.Valeur Prime d'internat", u"BVINTERNAT", u"VALINTERNAT"},
    {u"BOURSES.Bourse au mérite", u"BMERITE", u"MERITE"},
    {u"BOURSES.Valeur Bourse au mérite", u"BVMERITE", u"VALMERITE"},
    {u"BOURSES.Autres primes déductibles", u"BAPDED", u"AUTBOURSDED"},
    {u"BOURSES.Autres primes remboursables", u"BAPREM", u"AUTBOURSPAY"},
    {u"BOURSES.Détail autres primes", u"DABOU", u"DETAUTBOURS"},
    {u"BOURSES.Total bourses", u"BTOT", u"TOTBOURS"},
    {u"BOURSES.Total déduit", u"BTOTDED", u"TOTDEDUIT"},
    {u"BOURSES.A verser", u"BAPAYER", u"TOTAVERSER"},
    {u"BOURSES.Déduction restaurant forfait", u"BDEDR", u"DEDFORF"},
    {u"BOURSES.Déduction restaurant ticket", u"BDEDRT", u"DEDTICK"},
    {u"BOURSES.Déduction produits", u"BDEDF", u"DEDPRODUITS"},
    {u"BOURSES.Responsable", u"BRSP", u"RESPONSABLEBO"},
    {u"BOURSES.Beneficiaire", u"BBEN", u"BENEFICBO"},
    {u"BOURSES.Adresse1", u"BAD1", u"ADRESSE1BO"},
    {u"BOURSES.Adresse2", u"BAD2", u"ADRESSE2BO"},
    {u"BOURSES.Code postal", u"BCP", u"CPOSTALBO"},
    {u"BOURSES.Ville", u"BVIL", u"VILLEBO"},
    {u"BOURSES.Mode", u"BMRG", u"MODEBO"},
    {u"BOURSES.Organisme", u"BORG", u"ORGANISMEBO"},
    {u"BOURSES.Domiciliation", u"BDOM", u"DOMICILIATIONBO"},
    {u"BOURSES.IBAN", u"BRIB", u"RIBBO"},
    {u"BOURSES.BIC", u"BBIC", u"BICBO"},
    {u"CAFETERIA.Consommé", u"CCONS", u"CONSOCAFET"},
    {u"CAFETERIA.Payé", u"CPAYE", u"PAYECAFET"},
    {u"CAFETERIA.Solde antérieur", u"CSLDA", u"ANTCAFET"},
    {u"CAFETERIA.Valeur absolue solde antérieur", u"CABSLDA", u"ABSANTCAFET"},
    {u"CAFETERIA.Solde", u"CSLD", u"SOLDECAFET"},
    {u"CAFETERIA.Valeur absolue solde", u"CABSLD", u"ABSSOLDECAFET"},
    {u"PHOTOCOPIEUR.Consommé", u"PCONS", u"CONSOPHOTO"},
    {u"PHOTOCOPIEUR.Payé", u"PPAYE", u"PAYEPHOTO"},
    {u"PHOTOCOPIEUR.Solde antérieur", u"PSLDA", u"ANTPHOTO"},
    {u"PHOTOCOPIEUR.Valeur absolue solde antérieur", u"PABSLDA", u"ABSANTPHOTO"},
    {u"PHOTOCOPIEUR.Solde", u"PSLD", u"SOLDEPHOTO"},
    {u"PHOTOCOPIEUR.Valeur absolue solde", u"PABSLD", u"ABSSOLDEPHOTO"},
    {u"EDITION.Date du jour", u"DTJ", u"DATE"},
    {u"EDITION.Trimestre.suivant", u"TS", u"TSUIV"},
    {u"EDITION.Trimestre.courant", u"TC", u"TCOURANT"},
    {u"EDITION.Trimestre.précédent", u"TAP", u"TPREC"},
    {u"EDITION.Trimestre.", u"T", u"T-"},
    {u"", u"TS", u"TSUIV"},
    {u"", u"TC", u"TCOURANT"},
    {u"", u"TAP", u"TPREC"},
    {u"IMAGE.Photo individu", u"PHOTO_I", u"PHOTO"},
}};

using Plage = std::pair<int, int>;

// Both bounds of a range count, so a single code is written as a pair of equal numbers: {6, 6}
// accepts 6 alone.
bool dans(int code, std::initializer_list<Plage> plages) {
  for (const auto& [de, a] : plages)
    if (code >= de && code <= a) return true;
  return false;
}

// Searches the names in order and turns the position into a code: NOM is at index 5 and gives 9.
// The comparison is exact, so callers upper-case the name first. Inserting a name anywhere but at
// the end of kNoms shifts the codes after it and puts the ranges of FamilleToken out of step.
int codeDuNom(const QString& majuscule) {
  const QStringList& noms = TokenNames();
  for (int i = 0; i < noms.size(); ++i)
    if (noms[i] == majuscule) return i + CodesJeton::Premier;
  return CodesJeton::Inconnu;
}
}  // namespace

const QStringList& TokenNames() {
  // Built from kNoms on the first call and kept until the program ends, so the returned reference
  // stays valid and later calls convert nothing.
  static const QStringList noms = [] {
    QStringList l;
    for (const char16_t* n : kNoms) l << QString::fromUtf16(n);
    return l;
  }();
  return noms;
}

// The reverse of codeDuNom: 4 gives SPG and 166 gives OGILTOTALTICK, the last name. A code outside
// that range gives a null string instead of reading past the list.
QString NomToken(int code) {
  const int i = code - CodesJeton::Premier;
  return i >= 0 && i < TokenNames().size() ? TokenNames()[i] : QString();
}

// The lists hold literal codes, that is the index in kNoms plus 4. No code is in two of them, so
// the order of the tests does not change the result. A new name needs its code added here, or it
// falls through to SansValeur.
FamilleJeton FamilleToken(int code) {
  // Text and numbers alternate among the bourse names: 81 (BNPAR) is text, 82 (BVAL) a number, 83
  // (BPRMO) text, 84 (BVRMO) a number. Hence the many single codes in this list and the next.
  if (dans(code, {{14, 15}, {17, 18}, {20, 33}, {73, 80}, {82, 82}, {84, 84}, {86, 86}, {88, 88}, {90, 90}, {92, 92},
                  {94, 102}, {120, 124}, {126, 133}, {149, 150}, {159, 159}, {161, 166}}))
    return FamilleJeton::Numerique;
  if (dans(code, {{6, 6}, {9, 13}, {16, 16}, {34, 72}, {81, 81}, {83, 83}, {85, 85}, {87, 87}, {89, 89}, {91, 91},
                  {93, 93}, {103, 113}, {152, 158}, {160, 160}}))
    return FamilleJeton::Texte;
  if (code == CodesJeton::Photo) return FamilleJeton::Videe;
  if (dans(code, {{4, 5}, {8, 8}, {19, 19}, {114, 114}, {116, 119}, {141, 144}})) return FamilleJeton::Speciale;
  // Some known names end here too, for example 7 (NLF), 115 (FSEL), 134 (the comma) and 145 to
  // 148, along with codes outside the table.
  return FamilleJeton::SansValeur;
}

// The span looks straight into the constant table, so nothing is copied. Callers must expect three
// rows with an empty label path, and canonical names that come back under several paths, such as
// MAIL.
std::span<const LigneJetonWord> WordTokenNames() { return kLignesWord; }

// Accepts a T followed by 1, 2 or 3 and at least one more character, and hands out the year as
// unchecked text for the caller to convert. Upper case is expected. On false, trimestre and annee
// keep their values. TEL1, TIR and TAP fail on the second character and so remain ordinary names
// for the lookup.
bool LireJetonTrimestre(const QString& nom, int& trimestre, QString& annee) {
  if (nom.size() <= 2 || nom[0] != QLatin1Char('T')) return false;
  const QChar q = nom[1];
  if (q != QLatin1Char('1') && q != QLatin1Char('2') && q != QLatin1Char('3')) return false;
  trimestre = q.digitValue();
  // T12025 (year from the third character), T1 2025 and T1-2025 (from the fourth).
  annee = nom.size() < 7 ? nom.mid(2, 4) : nom.mid(3, 4);
  return true;
}

// Raises the same Error for text that is not a whole number and for a number that does not fit an
// int: 2147483648 passes the pattern, but toInt then leaves ok false. A sign and blanks around the
// number are allowed; empty text is refused.
int EntierOuErreur(const QString& texte) {
  static const QRegularExpression entier(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
  bool ok = false;
  const int v = entier.match(texte).hasMatch() ? texte.trimmed().toInt(&ok) : 0;
  if (!ok) throw Error(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(texte));
  return v;
}

// Gives the code of a name and, for a term with a year, records the period: T22025 stores term 2
// and year 2025 in Lettre, or in Selection when pourSelection is true. Other names leave both
// periods as they were. An unreadable year, as in T1ABCD, raises Error.
int PeriodesJetons::CodeToken(const QString& nom, bool pourSelection) {
  // Set before anything can fail, so the original spelling is available even when the year raises
  // an error.
  NomEcrit = nom;
  const QString majuscule = nom.toUpper();
  int trimestre = 0;
  QString annee;
  if (LireJetonTrimestre(majuscule, trimestre, annee)) {
    // The year is converted before the period is touched, so a failure cannot leave a new term
    // beside an old year.
    const int a = EntierOuErreur(annee);
    PeriodeLettre& p = pourSelection ? Selection : Lettre;
    p.Trimestre = trimestre;
    p.Annee = a;
    return CodesJeton::Trimestre;
  }
  return codeDuNom(majuscule);
}

// The Word counterpart of CodeToken: only a term code goes on to have its year read. T1ABCD gives
// TrimestreIllisible here rather than an exception, and the stored period stays unchanged.
int PeriodesJetons::CodeTokenWord(const QString& texte, bool pourSelection) {
  NomEcrit = texte;
  const int code = TTokenTranformer::CodeWord(texte);
  if (code != CodesJeton::Trimestre) return code;
  int trimestre = 0;
  QString annee;
  // The table maps T- to T, which carries no year either, so the code is returned and neither
  // period changes. The canonical form is used because LireJetonTrimestre needs upper case.
  if (!LireJetonTrimestre(TTokenTranformer::NomCanonique(texte), trimestre, annee)) return code;  // "T"
  try {
    const int a = EntierOuErreur(annee);
    PeriodeLettre& p = pourSelection ? Selection : Lettre;
    p.Trimestre = trimestre;
    p.Annee = a;
    return code;
  } catch (const Error&) {
    return CodesJeton::TrimestreIllisible;
  }
}

// Keeps no state and does not check the year: T1ABCD gives the term code just as T12025 does.
// Terms are tested before the lookup because kNoms has no entry that includes a year.
int TTokenTranformer::CodeCanonique(const QString& nom) {
  const QString majuscule = nom.toUpper();
  int trimestre = 0;
  QString annee;
  if (LireJetonTrimestre(majuscule, trimestre, annee)) return CodesJeton::Trimestre;
  return codeDuNom(majuscule);
}

// Tries the photo, then the terms, then the table. A name found nowhere comes back in upper case,
// so canonical names such as SPG also work, and an unknown one is left for codeDuNom to reject.
// For example, Prenom becomes PRENOM, then PNOM, whose code is 10.
QString TTokenTranformer::NomCanonique(const QString& texte) {
  if (texte.isEmpty()) return QString();
  // The photo: the name alone or followed by a size in digits ("PHOTO150");
  // the photocopier's names (CONSOPHOTO, SOLDEPHOTO...) keep their own codes.
  static const QRegularExpression photo(QStringLiteral("^PHOTO\\d*$"));
  // The size digits are dropped here, so a caller that needs the 150 of PHOTO150 has to read it
  // from the original text.
  if (photo.match(texte.trimmed()).hasMatch()) return NomToken(CodesJeton::Photo);
  const QString majuscule = texte.toUpper();
  // T and T- are too short for this block and go on to the table; the length test also keeps index
  // 1 within the text.
  if (majuscule.size() > 2 && majuscule[0] == QLatin1Char('T')) {
    if (majuscule == QLatin1String("TSUIV")) return QStringLiteral("TS");
    if (majuscule == QLatin1String("TCOURANT")) return QStringLiteral("TC");
    if (majuscule == QLatin1String("TPREC")) return QStringLiteral("TAP");
    const QChar q = majuscule[1];
    // A term with a year has no row in the table, so it is returned whole for LireJetonTrimestre
    // to take apart.
    if (q == QLatin1Char('1') || q == QLatin1Char('2') || q == QLatin1Char('3')) return majuscule;
  }
  const QString cherche = majuscule.trimmed();
  // The table's trailing blanks are trimmed to match the trimmed search text. The first match
  // wins, and Word names that stand in several rows, such as EMAIL, TIRE or DETAILAIDES, have the
  // same canonical name in each; a new duplicate must keep to that.
  for (const LigneJetonWord& l : kLignesWord)
    if (QString::fromUtf16(l.NomWord).trimmed() == cherche) return QString::fromUtf16(l.Canonique);
  return majuscule;
}

// Chains the two steps, for example DIVISION to CLA to 11. Empty text gives 0, which is below the
// first code, 4, and so cannot be mistaken for a name.
int TTokenTranformer::CodeWord(const QString& texte) {
  if (texte.isEmpty()) return 0;
  return CodeCanonique(NomCanonique(texte));
}
