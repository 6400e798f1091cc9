#pragma once
// What the bank details entry does with each character typed, usually by
// the optical pen program reading printed bank details: separators and
// words around the identifier are noise, and the identifier is taken as
// soon as its letters and digits hold a valid one.
//
//   TReconnaissanceRIB r(true);                        // IBAN mode
//   TFrappe f = r.Frappe(edit->text(), QLatin1Char('3'));
//   if (f.Avaler) ...;  if (f.Remplacer) edit->setText(f.Texte);  if (f.Armer) timer.start();
#include <QtCore/QString>

struct TFrappe {
  // The key never reaches the edit.
  bool Avaler = false;
  // The edit is to hold `Texte` alone (an identifier extracted from noise).
  bool Remplacer = false;
  QString Texte;
  // A complete identifier is there: validate once the key has landed.
  bool Armer = false;
  // Current text and the character typed, for the debug label.
  QString Candidat;
};

struct TValidation {
  enum Issue {
    Rien,        // empty edit
    Acceptee,    // `Texte` is the result
    Invalide,    // `Message` for a moment, the typed text kept
    ConvertieEnIBAN  // a RIB in IBAN mode: `Texte` is its IBAN, to be validated again
  };
  Issue issue = Rien;
  QString Texte;
  QString Message;
};

class TReconnaissanceRIB {
public:
  explicit TReconnaissanceRIB(bool modeIBAN) : modeIBAN_(modeIBAN) {}

  bool ModeIBAN() const { return modeIBAN_; }
  void SetModeIBAN(bool on) { modeIBAN_ = on; }
  // Set once an identifier was extracted: every further key is swallowed
  // until the entry starts again.
  bool Verrouille() const { return verrouille_; }
  void Deverrouiller() { verrouille_ = false; }

  // `texte`: the edit's text before the key; `c`: the character the key
  // types (a null character for a key that types nothing).
  TFrappe Frappe(const QString& texte, QChar c);

  // "Valider", Enter or the timer, on the edit's text.
  TValidation Valider(const QString& texte) const;

  // The identifier of the mode found in a text (the IBAN with "FR" taken
  // for its country letters), else "".
  QString Extraire(const QString& texte) const;
  bool EstValide(const QString& texte) const;

private:
  bool modeIBAN_;
  bool verrouille_ = false;
};
