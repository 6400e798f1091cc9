/*
 * Splits the free text naming a bank branch into a bank designation (Banque) and what is left,
 * usually the town (Domiciliation), and derives the payment mode from the account type.
 * NormaliserDomiciliation drives the helpers, which rewrite the same Domiciliation in place:
 * cleaning, full words for abbreviations, removal of generic words, then the first rule that
 * matches. The account type comes last and overrides what the text gave. The steps depend on each
 * other's output, and the order of the rows in the tables is part of the rule.
 */
#include "exchange/normaliseur_domiciliation.h"

namespace {
using Sorte = TNormaliseurDomiciliation::Sorte;
QString L1(const char* t) { return QString::fromLatin1(t); }
// The position in `texte` of the first whole-word occurrence of `mot`, or -1.
qsizetype positionMot(const QString& texte, const QString& mot) {
  // Without this test an empty word would become two blanks, which are found at 0 in an empty
  // text.
  if (mot.isEmpty()) return -1;
  // The blanks added around the text let its first and last words match too. The one in front
  // shifts the text by one, but the match begins on the blank before the word, so the index is
  // right for the unpadded text: LYON in "CIC LYON" gives 4.
  return (QLatin1Char(' ') + texte + QLatin1Char(' ')).indexOf(QLatin1Char(' ') + mot + QLatin1Char(' '));
}
}  // namespace

// Egal names the bank by the word itself, B puts "B " before it, and Nommee takes the row's third
// value; the other two kinds leave that value null.
QString TNormaliseurDomiciliation::Regle::Banque() const {
  switch (sorte) {
    case Sorte::Egal: return L1(mot);
    case Sorte::B: return QStringLiteral("B ") + L1(mot);
    case Sorte::Nommee: break;
  }
  return L1(banque);
}

// Rows are applied in order, each to the text left by the rows before it. That is why
// "MARSEILLAISE DE" follows the row that can produce MARSEILLAISE: "MARS DE" becomes "MARSEILLAISE
// DE", then loses its DE. The row marked true applies to the first word only, so the ST of a town
// such as ST ETIENNE stays when it comes later in the text.
const std::vector<TNormaliseurDomiciliation::Abreviations>& TNormaliseurDomiciliation::TableAbreviations() {
  static const std::vector<Abreviations> table{
      {"BANQUE", {"B", "BANK", "BQ", "BE", "BQE", "BQUE", "BANQ", "BANCO", "BUE"}, false},
      {"CAISSE", {"CAI", "CAIS", "CAISS"}, false},
      {"CENTRALE", {"CTRALE", "CRALE", "CTALE", "CTLE", "CTRLE"}, false},
      {"CREDIT", {"CT", "CR", "CRT", "CDT", "CRDT", "CRED", "CIT", "CDIT", "CRDIT", "CREDT"}, false},
      {"SOCIETE GENERALE", {"SG"}, false},
      {"NATIONALE", {"NTLE", "NATLE", "NATIO", "NATION", "NATIONA", "NATIONAL"}, false},
      {"EPARGNE", {"EPA", "EPAR", "EPARG", "EPARGN"}, false},
      {"GENERALE", {"GALE", "GLE", "GENLE"}, false},
      {"SOCIETE", {"SOC", "SOCTE", "SOCI", "SOCIET"}, false},
      {"SOCIETE", {"S", "SE", "STE", "ST"}, true},
      {"TRESORERIE", {"TR", "TRES", "TRESOR", "TRESIE"}, false},
      {"PARSEVAL", {"PARS", "PARSE", "PARSEV", "PARSEVA"}, false},
      {"MARSEILLAISE", {"MARS", "MARSE", "MARSEI", "MARSEIL", "MARSEILL", "MARSEILLA"}, false},
      {"MARSEILLAISE", {"MARSEILLAISE DE"}, false},
      {"BORDELAISE", {"BOR", "BORD", "BORDE", "BORDEL", "BORDELA", "BORDELAI", "BORDELAIS"}, false},
      {"BORDELAISE", {"BORDELAISE DE"}, false},
      {"CRCA", {"CA", "CRCAM", "CAM"}, false},
  };
  return table;
}

// The first row that matches wins, wherever its word stands in the text, so moving a row changes
// results. PARSEVAL comes before DUPUY for that reason: "DUPUY DE PARSEVAL SETE" gives "B DUPUY"
// and leaves SETE, while DUPUY tried first would leave "DE PARSEVAL SETE".
const std::vector<TNormaliseurDomiciliation::Regle>& TNormaliseurDomiciliation::ReglesMots() {
  static const std::vector<Regle> regles{
      {Sorte::Egal, "AXA", nullptr},
      {Sorte::Egal, "CRCA", nullptr},
      {Sorte::Nommee, "AGRICOLE", "CRCA"},
      {Sorte::B, "BANORABE", nullptr},
      {Sorte::Nommee, "IRMAO", "B BORGES IRMAO"},
      {Sorte::Nommee, "BORGES", "B BORGES IRMAO"},
      {Sorte::B, "CHAIX", nullptr},
      {Sorte::B, "CHALUS", nullptr},
      {Sorte::B, "COURTOIS", nullptr},
      {Sorte::B, "DELUBAC", nullptr},
      {Sorte::Nommee, "ROMA", "B DI ROMA"},
      {Sorte::Nommee, "PARSEVAL", "B DUPUY"},
      {Sorte::B, "DUPUY", nullptr},
      {Sorte::Nommee, "PORT", "B FRANCO PORTUGUAISE"},
      {Sorte::Nommee, "PORTUGAISE", "B FRANCO PORTUGUAISE"},
      {Sorte::Nommee, "HENIN", "B LA HENIN"},
      {Sorte::B, "GOTHARD", nullptr},
      {Sorte::B, "HARWANNE", nullptr},
      {Sorte::Nommee, "HARWANE", "B HARWANNE"},
      {Sorte::B, "HERVET", nullptr},
      {Sorte::B, "INDOSUEZ", nullptr},
      {Sorte::B, "KOLB", nullptr},
      {Sorte::B, "LAYDERNIER", nullptr},
      {Sorte::B, "MARZE", nullptr},
      {Sorte::B, "MONEGASQUE", nullptr},
      {Sorte::B, "NEUFLIZE", nullptr},
      {Sorte::B, "NUGER", nullptr},
      {Sorte::Nommee, "STERN", "B PALLAS STERN"},
      {Sorte::B, "PARISBAS", nullptr},
      {Sorte::B, "POPULAR", nullptr},
      {Sorte::B, "RIVAUD", nullptr},
      {Sorte::B, "ROTHSCHILD", nullptr},
      {Sorte::B, "SANPAOLO", nullptr},
      {Sorte::B, "SCALBERT", nullptr},
      {Sorte::B, "SOTTOMAYOR", nullptr},
      {Sorte::Nommee, "SOTOMAYOR", "B SOTTOMAYOR"},
      {Sorte::B, "TRANSATLANTIQUE", nullptr},
      {Sorte::Nommee, "TRANSAT", "B TRANSATLANTIQUE"},
      {Sorte::B, "WORMS", nullptr},
      {Sorte::B, "BARCLAYS", nullptr},
      {Sorte::Nommee, "FRANCE", "BDF"},
      {Sorte::Nommee, "ESPANA", "B DE ESPANA"},
      {Sorte::Nommee, "MORIN", "B VEUVE MORIN"},
      {Sorte::Nommee, "FRANCAISE", "BFCC"},
      {Sorte::Nommee, "COOPERATIF", "BFCC"},
      {Sorte::Egal, "BFCC", nullptr},
      {Sorte::Nommee, "BICS", "BIC "},
      {Sorte::Nommee, "BIC", "BIC "},
      {Sorte::Nommee, "PARIS", "BNP"},
      {Sorte::Egal, "BNP", nullptr},
      {Sorte::Nommee, "NATIONALE", "BNC"},
      {Sorte::Egal, "BNC", nullptr},
      {Sorte::Egal, "BRED", nullptr},
      {Sorte::Nommee, "CAIXABANK", "CAIXA BANK"},
      {Sorte::Nommee, "CAIXA", "CAIXA BANK"},
      {Sorte::Nommee, "CGIB", "CAIXA BANK"},
      {Sorte::Egal, "CCE", nullptr},
      {Sorte::Egal, "CETELEM", nullptr},
      {Sorte::Egal, "CIO", nullptr},
      {Sorte::Nommee, "MUTUEL", "CM"},
      {Sorte::Egal, "CCP", nullptr},
      {Sorte::Egal, "CNE", nullptr},
      {Sorte::Nommee, "ECUREUIL", "CE"},
      {Sorte::Nommee, "EPARGNE", "CE"},
      {Sorte::Nommee, "CEE", "CE"},
      {Sorte::Egal, "CE", nullptr},
      {Sorte::Nommee, "CENTRALE", "CENTRALE DE BANQUE"},
      {Sorte::Egal, "CIAL", nullptr},
      {Sorte::Egal, "CIC", nullptr},
      {Sorte::Egal, "CL", nullptr},
      {Sorte::Nommee, "LYONNAIS", "CL"},
      {Sorte::Egal, "CORTAL", nullptr},
      {Sorte::Egal, "CREDIPAR", nullptr},
      {Sorte::Nommee, "CREDITPAR", "CREDIPAR"},
      {Sorte::Nommee, "COMMERCIAL", "CREDIT COMMERCIAL"},
      {Sorte::Nommee, "EUROPEEN", "CREDIT EUROPEEN"},
      {Sorte::Nommee, "MARITIME", "CREDIT MARITIME"},
      {Sorte::Nommee, "MAROC", "CREDIT DU MAROC"},
      {Sorte::Nommee, "MUNICIPAL", "CREDIT MUNICIPAL"},
      {Sorte::Nommee, "UNIVERSEL", "CREDIT UNIVERSEL"},
      {Sorte::Nommee, "EUROPEENNE", "EUROPEENNE DE BANQUE"},
      {Sorte::Egal, "GMF", nullptr},
      {Sorte::Nommee, "POSTE", "LA POSTE"},
      {Sorte::Egal, "LB", nullptr},
      {Sorte::Nommee, "LYONNAISE", "LB"},
      {Sorte::Nommee, "L DE", "LB"},
      {Sorte::Nommee, "L", "LB"},
      // Never reached (CIC comes first); kept in its place.
      {Sorte::Nommee, "CIC LYON", "LB"},
      {Sorte::Nommee, "LLOYDS", "LLOYDS BANK"},
      {Sorte::Nommee, "LOYDS", "LLOYDS BANK"},
      {Sorte::Nommee, "BORDELAISE", "SB"},
      {Sorte::Egal, "SB", nullptr},
      {Sorte::Nommee, "SOCIETE GENERALE", "SG"},
      {Sorte::Egal, "SMC", nullptr},
      {Sorte::Nommee, "MARSEILLAISE", "SMC"},
      {Sorte::Egal, "SNVB", nullptr},
      {Sorte::Egal, "SOFINCO", nullptr},
      {Sorte::Egal, "SOVAC", nullptr},
      {Sorte::Nommee, "TRESORERIE GENERALE", "TG"},
      {Sorte::Nommee, "TRESORERIE PUBLIC", "TP"},
      {Sorte::Egal, "UBP", nullptr},
      {Sorte::Nommee, "UB PARIS", "UBP"},
      {Sorte::Nommee, "UNION PARIS", "UBP"},
      {Sorte::Nommee, "PORTUGAL", "UB PORTUGAL"},
      {Sorte::Nommee, "POPULAIRE", "BP"},
  };
  return regles;
}

// Tried only when no whole word was recognised, for a code run together with other characters. No
// prefix here begins another, so the order of these rows does not matter.
const std::vector<TNormaliseurDomiciliation::Regle>& TNormaliseurDomiciliation::ReglesPrefixes() {
  static const std::vector<Regle> regles{
      {Sorte::Egal, "BP", nullptr}, {Sorte::Egal, "CE", nullptr}, {Sorte::Egal, "CM", nullptr},
      {Sorte::Nommee, "CCM", "CM"}, {Sorte::Egal, "TG", nullptr}, {Sorte::Egal, "TP", nullptr},
  };
  return regles;
}

QString TNormaliseurDomiciliation::CentreChequesPostaux(int code) {
  static const char* const centres[] = {"PARIS",       "AJACCIO", "BORDEAUX",       "CHALONS SUR MARNE",
                                        "CLERMONT-FERRAND", "DIJON", "LILLE",     "LIMOGES",
                                        "GRENOBLES",   "MARSEILLE", "MONTPELLIER", "NANCY",
                                        "NANTES",      "LA SOURCE", "RENNES",      "ROUEN",
                                        "STRASBOURG",  "TOULOUSE", "LYON",         "GUADELOUPE",
                                        "FORT DE FRANCE", "CAYENNE"};
  // The size is tied to the codes 20 to 41. Adding a centre means changing the bounds below, in
  // TypeCompteDe and in NormaliserDomiciliation as well.
  static_assert(sizeof(centres) / sizeof(centres[0]) == 22);
  if (code < 20 || code > 41) return QString();
  // Code 20 is entry 0 (PARIS), 38 is entry 18 (LYON) and 41 the last one, CAYENNE.
  return L1(centres[code - 20]);
}

// Gives a pointer to a static entry, not to be freed, or null for an unknown code. A null banque
// in an entry means that the type says nothing about the bank, and the one found in the text is
// kept.
const TNormaliseurDomiciliation::TypeDeCompte* TNormaliseurDomiciliation::TypeCompteDe(int code) {
  static const TypeDeCompte types[] = {
      {1, "CNE", "CNE"},        {2, "CHEQUE", "CE"},      {3, "CHEQUE", nullptr}, {4, "TP", "TP"},
      {5, "CHEQUE", "CREDIT MUNICIPAL"},                  {6, "CHEQUE", nullptr}, {7, "CHEQUE", nullptr},
      {8, "VIREMENT", nullptr}, {9, "CHEQUE", nullptr},   {99, "CCP", "CCP"},
  };
  // The postal cheque centres: their town comes from CentreChequesPostaux.
  static const TypeDeCompte centre{20, "CCP", "CCP"};
  // The 22 centres share one entry, whose code stays 20 whatever was asked, so a caller must go on
  // using its own code to find the town.
  if (code >= 20 && code <= 41) return &centre;
  for (const TypeDeCompte& t : types)
    if (t.code == code) return &t;
  return nullptr;
}

bool TNormaliseurDomiciliation::TypeCompteConnu(int code) { return TypeCompteDe(code) != nullptr; }

// ---------------------------------------------------------------- helpers

bool TNormaliseurDomiciliation::ContientMot(const QString& mot) const { return positionMot(Domiciliation, mot) >= 0; }

void TNormaliseurDomiciliation::NettoyerDomiciliation() {
  QString& t = Domiciliation;
  // Going from the end, a removal shifts only characters already visited. Dashes and dots turn
  // into blanks and runs of blanks shrink to one: "B.N.P. - PARIS" becomes "B N P PARIS".
  for (qsizetype i = t.size() - 1; i >= 0; --i) {
    if (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('.')) t[i] = QLatin1Char(' ');
    if (t.at(i) == QLatin1Char(' ') && i + 1 < t.size() && t.at(i + 1) == QLatin1Char(' ')) t.remove(i, 1);
  }
  // The leading one-letter words.
  QString lettres;
  qsizetype derniere = -1;
  // Steps over a letter and its blank at a time, which works because the loop above left single
  // blanks. "B N P PARIS" stops at the P of PARIS with BNP collected.
  for (qsizetype p = 0; p < t.size(); p += 2) {
    if (t.at(p) == QLatin1Char(' ') || (p + 1 < t.size() && t.at(p + 1) != QLatin1Char(' '))) break;
    lettres += t.at(p);
    derniere = p;
  }
  // Two letters or more are joined, giving "BNP PARIS"; the blank after the last letter is kept. A
  // single letter stays a word of its own, so that a leading B can still be read as an
  // abbreviation of BANQUE.
  if (lettres.size() >= 2) t = lettres + t.mid(derniere + 1);
}

// Replaces one occurrence of the first abbreviation found, in the order of the list, then stops.
// False means that the text is unchanged.
bool TNormaliseurDomiciliation::DevelopperAbreviations(const QStringList& abreviations, const QString& motComplet,
                                                       bool premierMot) {
  QString& t = Domiciliation;
  for (const QString& a : abreviations) {
    const qsizetype p = positionMot(t, a);
    if (p < 0 || (premierMot && p != 0)) continue;
    // The blank after the abbreviation is skipped and written again. At the end of the text there
    // is none to skip, and the full word is then left with a trailing blank, which
    // NormaliserDomiciliation trims later.
    t = t.left(p) + motComplet + QLatin1Char(' ') + t.mid(p + a.size() + 1);
    return true;
  }
  return false;
}

void TNormaliseurDomiciliation::SupprimerTexte(const QString& texte) { Domiciliation.remove(texte); }

// What stands before the word goes away with it: "SOCIETE GENERALE LILLE" gives the bank SG and
// leaves LILLE. When the word is absent, neither field is touched, so the next rule can be tried
// on the same text.
bool TNormaliseurDomiciliation::ReconnaitreBanque(const QString& mot, const QString& banque) {
  const qsizetype p = positionMot(Domiciliation, mot);
  if (p < 0) return false;
  Banque = banque;
  Domiciliation = Domiciliation.mid(p + mot.size()).trimmed();
  return true;
}

// Compares the first letters, not a whole word, but drops the whole first word: "CCM12 LILLE"
// gives CM and LILLE. A text of one word leaves nothing.
bool TNormaliseurDomiciliation::ReconnaitrePrefixeBanque(const QString& prefixe, const QString& banque) {
  if (!Domiciliation.startsWith(prefixe)) return false;
  Banque = banque;
  const qsizetype blanc = Domiciliation.indexOf(QLatin1Char(' '));
  Domiciliation = blanc < 0 ? QString() : Domiciliation.mid(blanc + 1).trimmed();
  return true;
}

// ---------------------------------------------------------------- the rule

void TNormaliseurDomiciliation::NormaliserDomiciliation() {
  // Reset at each call, so that an earlier text does not count as recognised for this one. Mode is
  // not reset and keeps its value when the account type gives none.
  reconnu_ = false;
  // A leading blank would stop the joining of one-letter words and move the first word away from
  // position 0, where the abbreviations limited to the first word are expected.
  Domiciliation = Domiciliation.trimmed();
  NettoyerDomiciliation();
  for (const Abreviations& ligne : TableAbreviations()) {
    QStringList liste;
    for (const char* a : ligne.abreviations) liste << L1(a);
    DevelopperAbreviations(liste, L1(ligne.motComplet), ligne.premierMot);
  }
  // Done after the expansion, which is what writes these words in full, and before the rules,
  // which look for the telling word alone: "BQUE COURTOIS" becomes "BANQUE COURTOIS", then
  // COURTOIS, and gives "B COURTOIS".
  for (const char* t : {"BANQUE ", "BANQUE.", "CREDIT "}) SupprimerTexte(L1(t));
  for (const Regle& r : ReglesMots())
    if (ReconnaitreBanque(L1(r.mot), r.Banque())) {
      reconnu_ = true;
      break;
    }
  if (!reconnu_)
    for (const Regle& r : ReglesPrefixes())
      if (ReconnaitrePrefixeBanque(L1(r.mot), r.Banque())) {
        reconnu_ = true;
        break;
      }
  // The account type.
  const int c = TypeCompte;
  // Runs after the text rules so that its bank replaces theirs: type 1 gives CNE whatever the text
  // says, while type 3 only sets the mode CHEQUE. For a postal centre the town replaces the
  // remaining text, so 22 gives CCP and BORDEAUX.
  if (const TypeDeCompte* type = TypeCompteDe(c)) {
    if (type->mode) Mode = L1(type->mode);
    if (type->banque) Banque = L1(type->banque);
    if (c >= 20 && c <= 41) Domiciliation = CentreChequesPostaux(c);
  }
  // A known type counts as recognition even if no rule matched. Otherwise the branch below would
  // overwrite the bank just set: an unknown text with type 1 must keep CNE.
  if (TypeCompteConnu(c)) reconnu_ = true;
  if (!reconnu_) {
    // Nothing recognised: the whole text names the bank (its edge blanks
    // would make another designation of the same bank).
    Banque = Domiciliation.trimmed();
    // The text has become the bank's name; leaving it here too would give it again as the town.
    Domiciliation.clear();
  } else {
    Domiciliation = Domiciliation.trimmed();
  }
}
