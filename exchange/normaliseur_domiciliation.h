#pragma once
// TNormaliseurDomiciliation: the bank of a GEP bank record (F_RCB). The
// record gives the bank as one free text in capitals (RCBIDB: a bank name
// abbreviated in many ways, then a town) and an account-type code (RCBCB);
// the normaliser turns them into a bank designation (ORGANISME_BANCAIRE), a
// bank town (VILLE, the guardian's domiciliation) and, for some account
// types, a payment mode (MODE_REGLEMENT).
//
//   TNormaliseurDomiciliation n;
//   n.Domiciliation = "BQ POPULAIRE LYON";
//   n.Mode = modeDejaEnregistre;
//   n.TypeCompte = 0;
//   n.NormaliserDomiciliation();   // n.Banque "BP", n.Domiciliation "LYON"
//
// Words are compared whole: w is present in t when " " + w + " " occurs in
// " " + t + " ", exactly (the texts are in capitals).
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <vector>

class TNormaliseurDomiciliation {
public:
  // In: the domiciliation text; out: the bank town (what remains of it).
  QString Domiciliation;
  // Out: the bank found, or the whole text when nothing is recognised.
  QString Banque;
  // In: the mode stored for the guardian; out: changed by some account types.
  QString Mode;
  // "0" + RCBCB as a number; unchanged.
  int TypeCompte = 0;

  // The whole rule: clean, expand the abbreviations, drop "BANQUE " and
  // "CREDIT ", recognise the bank, then the account type.
  void NormaliserDomiciliation();

  // From the end: "-" and "." become blanks, runs of blanks one blank; two
  // or more leading one-letter words are joined (B N P PARIS → BNP PARIS),
  // the blank after the last one kept; a text of one-letter words joined
  // whole.
  void NettoyerDomiciliation();
  // The first abbreviation of the list present as a word (with
  // `premierMot`: as the first word) is replaced, at its first occurrence,
  // by the full word: the abbreviation and the blank after it go, the full
  // word and one blank come in their place. At most one replacement.
  bool DevelopperAbreviations(const QStringList& abreviations, const QString& motComplet, bool premierMot);
  // Every occurrence of the text removed (as characters, not as a word).
  void SupprimerTexte(const QString& texte);
  // When the word is present: the bank becomes `banque`, the text what
  // follows the word, trimmed.
  bool ReconnaitreBanque(const QString& mot, const QString& banque);
  // When the text starts with the prefix: the bank becomes `banque`, the
  // text what follows its first word, trimmed.
  bool ReconnaitrePrefixeBanque(const QString& prefixe, const QString& banque);
  bool ContientMot(const QString& mot) const;

  // ------------------------------------------------------------ the tables
  struct Abreviations {
    const char* motComplet;
    std::vector<const char*> abreviations;
    bool premierMot;
  };
  enum class Sorte { Egal, B, Nommee };
  struct Regle {
    Sorte sorte;
    const char* mot;
    const char* banque;  // for Nommee
    // The bank designation the rule gives.
    QString Banque() const;
  };
  // A row of the account types: the mode and bank it sets (nullptr: left
  // as found); codes 20 to 41 also set the town, their postal cheque centre.
  struct TypeDeCompte {
    int code;
    const char* mode;
    const char* banque;
  };
  static const std::vector<Abreviations>& TableAbreviations();
  // The word rules then the prefix rules, in the order tried.
  static const std::vector<Regle>& ReglesMots();
  static const std::vector<Regle>& ReglesPrefixes();
  // The postal cheque centre of codes 20 to 41 ("" otherwise).
  static QString CentreChequesPostaux(int code);
  // The row of an account-type code (1–9, 20–41, 99); nullptr for another
  // code, which leaves mode, bank and town as found.
  static const TypeDeCompte* TypeCompteDe(int code);
  static bool TypeCompteConnu(int code);

private:
  bool reconnu_ = false;
};
