#pragma once
// Choosing between the RIB and IBAN forms of bank details: by the shape of
// a text, or by the program-wide IBAN mode for labels, masks and formats.
#include "foundation/common/rib.h"

#include <QtCore/QString>

class TRIB_IBAN {
public:
  TRIB_IBAN() = delete;

  // Shape only, before any check: longer than 13, two capitals, a digit.
  static bool IsIBAN(const QString& text);
  // Shape only: longer than 22, the first four digits.
  static bool IsRIB(const QString& text);
  static bool IsValide(const QString& text);
  // "RIB incorrect" or "IBAN incorrect" by the mode, or empty when valid.
  static QString Erreur(const QString& text);
  // Raises Erreur unless the text is valid.
  static void Verifier(const QString& text);
  // "IBAN" in IBAN mode, else "RIB".
  static QString Libelle();
  static QString LibelleRIB() { return QStringLiteral("RIB"); }

  // Qt input masks (QLineEdit::setInputMask) for a bank details field: the
  // IBAN one takes the 34 characters of the longest IBANs (country letters,
  // check digits, then letters or digits), the RIB one 23. The dots are shown
  // only; the value is the letters and digits (TIBAN::Nettoyer).
  static QString EditMask();
  static QString EditMaskIBAN();
  static QString EditMaskRIB();
  // The same masks in the forms' own notation, for a dataset field's
  // EditMask (edit_mask.h turns them into the ones above); the literals are
  // not saved: the field's value is the letters and digits.
  static QString EditMaskChamp();

  // The grouped IBAN in IBAN mode, the RIB with key (dotted when grouped)
  // otherwise; raises "IBAN invalide" or "RIB invalide".
  static QString Formater(const QString& text, bool grouped);
  // Display form: a text under 23 characters unchanged, an IBAN-shaped text
  // grouped, any other the dotted RIB. A stored value the rules refuse is
  // shown as it is: a report or a list never fails on one.
  static QString FormatAffichage(const QString& text);
  // The other form: an IBAN-shaped text gives its RIB, any other text the
  // IBAN of the RIB in the default country; empty for an empty text. Raises
  // as TIBAN::IBANToRIB and TIBAN::RIBToIBAN.
  static QString Convertir(const QString& text, bool formatted);
  // A RIB text as it is, a French IBAN through its RIB part; raises
  // "RIB invalide" for another country's IBAN or a bad text.
  static TRIB CreateRIB(const QString& text);
};
