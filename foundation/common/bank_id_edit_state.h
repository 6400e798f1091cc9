#pragma once
// What a bank identifier edit knows besides its text: RIB or IBAN, the value
// read from the record, the typing aids and the checks. The edit widgets
// (TZylRIBEdit, TZylIBANEdit, TZyl_IBAN_RIB_Edit) keep one of these, show
// Texte() and the invalid marker, and forward keys and focus changes.
//
// A value the rules refuse, read from a record (an older database, an
// import, a rule that grew stricter), is shown as it was stored and flagged;
// it is never emptied, saving its record unchanged is never blocked, and
// the marker never reaches the saved value.
#include <QtCore/QString>
#include <QtCore/qnamespace.h>

class BankIdEditState {
public:
  explicit BankIdEditState(bool isIBAN = false) : isIBAN_(isIBAN) {}

  bool isIBAN() const { return isIBAN_; }
  void setIsIBAN(bool on) { isIBAN_ = on; }

  // Typing. A letter a-z typed becomes A-Z.
  static QChar MajusculeSaisie(QChar c);
  // A letter key or a digit of the numeric keypad; the digit keys of the
  // main keyboard are left alone so that a separator can be typed over.
  static bool ToucheDeclencheSeparateur(int key, Qt::KeyboardModifiers modifiers);
  // The separator that follows a complete group: a blank after each group of
  // 4 of an IBAN (up to the 34 characters of the longest), a '.' after the
  // bank, branch and account of a RIB; empty otherwise.
  static QString SeparateurApres(const QString& text, bool isIBAN);
  // The edit's text after a key was released; the caret then goes to the end.
  QString TexteApresTouche(const QString& text, int key, Qt::KeyboardModifiers modifiers) const;

  // Shows a record's value: grouped (IBAN in groups of 4, RIB with dots)
  // when the rules accept it, else exactly as stored and flagged.
  void Charger(const QString& stored);
  // Shows a new value (from the pen dialog, a copy, a conversion): its
  // letters and digits grouped, or just its letters and digits when the
  // rules refuse it. The record's value stays the reference for EstModifie.
  void SetTexteFormate(const QString& text);
  // The user's text; a trailing marker shown inside the text is dropped.
  void SetTexte(const QString& text);
  const QString& Texte() const { return texte_; }

  // " INVALIDE": shown after the text of a refused value.
  static QString MarqueInvalide() { return QStringLiteral(" INVALIDE"); }
  // The text is not empty and the rules refuse it.
  bool EstInvalide() const;
  // The text, followed by the marker when invalid: for edits that show the
  // marker inside their text.
  QString TexteAffiche() const;
  bool EstModifie() const { return texte_ != texteCharge_; }

  // The edit may be saved: empty, the record's value unchanged, or a value
  // the rules accept (IBAN or RIB by isIBAN).
  bool IsValid() const;
  // Empty, unchanged, or a valid RIB (the RIB line of an IBAN edit).
  bool IsRIBValide() const;
  // "IBAN incorrect" or "RIB incorrect" when not IsValid, else empty.
  QString Erreur() const;
  // What the form writes to its column: the record's value as it was stored
  // when unchanged; else empty, the value run together (valid) or its
  // letters and digits (refused: the form's check stops it).
  QString ValeurAEnregistrer() const;

  // The text parsed and printed grouped or run together; empty for an empty
  // text or one the rules refuse. Forms save through ValeurAEnregistrer.
  QString GetTexteFormate(bool grouped) const;
  // Leaving an IBAN edit holding a valid RIB turns it into the grouped IBAN of
  // the default country; anything else is kept.
  QString TexteEnSortie() const;
  void Sortie() { texte_ = TexteEnSortie(); }
  // The other form of the text: the dotted RIB (with key) of an IBAN, or the
  // IBAN of a RIB run together in the default country. Raises "RIB invalide"
  // or "IBAN invalide".
  QString GetIBAN() const;
  // "l'IBAN" / "le RIB" with the article, "IBAN" / "RIB" without.
  QString GetLibelleType(bool avecArticle) const;
  // The grouped IBAN of a RIB in the default country; raises.
  static QString ConvertirEnIBAN(const QString& rib);

private:
  bool regleAccepte(const QString& text) const;
  QString formate(const QString& text, bool grouped) const;  // raises

  bool isIBAN_;
  QString texte_;
  QString stocke_;
  QString texteCharge_;
};
