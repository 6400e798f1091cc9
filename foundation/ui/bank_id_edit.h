#pragma once
// What the three bank identifier edits share: a thin widget over
// BankIdEditState. Letters are upper-cased as they are typed; the IBAN
// capable edits add the separators after a letter or a keypad digit (the
// digit keys of the main keyboard leave them to the user).
//
// A record's value goes in with Charger and comes back with
// ValeurAEnregistrer. A stored value the rules refuse is shown exactly as
// stored, with "INVALIDE" beside it; the marker is never part of text(), and
// the record can be saved with the value unchanged.
#include "foundation/common/bank_id_edit_state.h"
#include "foundation/ui/zyl_edit.h"

class QLabel;

class TZylBankIdEdit : public TZylEdit {
  Q_OBJECT
public:
  // Shows a record's value: grouped (IBAN in groups of 4, RIB with dots)
  // when the rules accept it, else as stored and flagged.
  void Charger(const QString& stored);
  // What the form writes: the stored value when unchanged, else the value
  // run together; never the marker.
  QString ValeurAEnregistrer() const { return etat_.ValeurAEnregistrer(); }
  // The value shown is refused by the rules (the marker is up).
  bool EstInvalide() const { return etat_.EstInvalide(); }
  // Empty, unchanged since Charger, or accepted by the rules.
  bool IsValid() const { return etat_.IsValid(); }
  // "IBAN incorrect" / "RIB incorrect" when not IsValid.
  QString Erreur() const { return etat_.Erreur(); }
  // Shows a new value (a copy, the pen, a conversion): its letters and
  // digits grouped, or flagged when the rules refuse it.
  void SetTexteFormate(const QString& text);
  bool isIBANKind() const { return etat_.isIBAN(); }

  // The Qt input mask of the edit's kind (an IBAN takes up to 34 letters
  // and digits, a RIB 23); the mask shows the separators itself. A stored
  // value the mask cannot hold is shown without it.
  void SetMasque(bool on);
  bool Masque() const { return masque_; }

  const BankIdEditState& Etat() const { return etat_; }
  QLabel* LabelInvalide = nullptr;

protected:
  TZylBankIdEdit(bool isIBAN, bool separateurs, QWidget* parent);

  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  // The text converted when leaving the edit (none by default).
  virtual QString texteEnSortie() const { return etat_.Texte(); }
  void changerGenre(bool isIBAN);
  // Shows a text as if typed, then refreshes the marker.
  void montrer(const QString& text);
  void majMarque();

  BankIdEditState etat_;

private:
  void afficherEtat();
  void placerMarque();

  bool separateurs_;
  bool masque_ = false;
  bool chargement_ = false;
};
