#pragma once
// The IBAN: country code, check digits (ISO 7064 MOD 97-10) and the
// country's account number; for France the account number is a RIB.
#include "foundation/common/bank_settings.h"
#include "foundation/common/rib.h"

#include <QtCore/QString>
#include <optional>

class TIBAN {
public:
  TIBAN() = default;
  virtual ~TIBAN() = default;

  // SetIBAN of the text; raises as SetIBAN.
  static TIBAN CreateFromIBAN(const QString& text);

  // Raises "IBAN invalide" unless IsIBANValide holds; a French IBAN then has
  // its RIB parsed (raises "RIB invalide"). The object is left as it was when
  // it raises.
  virtual void SetIBAN(const QString& text);
  // The IBAN run together, or in groups of 4 separated by one blank
  // (FRkk BBBB BGGG GGCC CCCC CCCC CKK for a French one); every country is
  // printed the same way.
  QString GetIBAN(bool grouped) const;
  // This RIB in the given country (the default country when empty), with the
  // check digits of CalculeCleIBAN. Raises "IBAN invalide" when the result is
  // not a valid IBAN of that country (a RIB has the 23 characters of a French
  // account number: it fits France, Monaco and countries of unknown length).
  void SetFromRIB(const TRIB& rib, const QString& codePays);

  // The text last given to SetIBAN.
  const QString& Texte() const { return texte_; }
  const QString& CodePays() const { return codePays_; }
  const QString& CleIBAN() const { return cleIBAN_; }
  // The country's account number: everything after the check digits.
  const QString& BBAN() const { return bban_; }
  bool HasRIB() const { return rib_.has_value(); }
  // The RIB of a French IBAN or of one made from a RIB; an empty RIB otherwise.
  const TRIB& RIB() const;

  // Blanks and dots are ignored; true for two letters, two check digits from
  // 02 to 98 and letters or digits, 34 at most, whose remainder is 1; the
  // letters a country code ISO 3166 assigns; a country of the registry must
  // also have its length.
  static bool IsIBANValide(const QString& text);
  // The ISO 7064 MOD 97-10 remainder of an IBAN text (1 for a right one); 0
  // when it does not start with two letters or holds a character that is
  // neither a letter nor a digit. A leading "IBAN" label is skipped.
  static int ModuloIBAN(const QString& text);
  // Every capital letter replaced by its number, A = 10 ... Z = 35.
  static QString LettresEnChiffres(const QString& text);
  // The check digits (2 to 98) of the RIB in a country; 0 when the country
  // code is not two letters.
  static int CalculeCleIBAN(const TRIB& rib, const QString& codePays = CodePaysDefaut());
  // Raises "RIB invalide" for a bad RIB, "IBAN invalide" for a country the
  // RIB cannot belong to.
  static QString RIBToIBAN(const QString& rib, bool grouped, const QString& codePays = CodePaysDefaut());
  // The domestic part: the text from its 5th letter or digit when it starts
  // with a letter, else the text itself; empty for an empty text. Formatted:
  // the dotted RIB with key (raises "RIB invalide").
  static QString IBANToRIB(const QString& iban, bool formatted);
  // Raises as SetIBAN.
  static QString FormatIBAN(const QString& text, bool grouped);
  static bool IsIBANFrancais(const QString& text);
  // The ASCII letters and digits of the text, nothing else.
  static QString Nettoyer(const QString& text);
  // Upper-cased, without blanks, dots and a leading "IBAN" label: the form
  // every check works on.
  static QString Normaliser(const QString& text);
  // A compact IBAN in groups of 4 separated by single blanks.
  static QString Grouper(const QString& compact);
  // The best IBAN found in a text typed by the optical pen program (bars read
  // as 1, I or J); with forceFR the country letters are taken as FR. Never
  // raises; the caller checks the result.
  static QString ExtraireIBAN(const QString& text, bool forceFR);

  static QString MessageInvalide() { return QStringLiteral("IBAN invalide"); }

private:
  QString texte_;
  QString codePays_;
  QString cleIBAN_;
  QString bban_;
  std::optional<TRIB> rib_;
};
