#pragma once
// The on-screen keyboard: one shared window, always on top, that types into
// the control it is bound to without taking the focus from it.
//   TFormClavierVirtuel::AfficherClavier(EditNom, -1, -1);
//   TFormClavierVirtuel::LierEditions(this, [](QWidget* edit) { TFormClavierVirtuel::AfficherClavier(edit, -1, -1); });
#include <QtWidgets/QDialog>
#include <functional>

class TFrameClavierAzertyVRK;

class TFormClavierVirtuel : public QDialog {
  Q_OBJECT
public:
  // The shared window; nullptr until requested and after it was closed.
  static TFormClavierVirtuel* Instance();

  static void Afficher(QWidget* target, int top, int left);
  // Creates the window when there is none (top 180 when `top` is negative,
  // `left` used when not negative: positions count only then), binds the
  // target and shows the window.
  static void AfficherClavier(QWidget* target, int top, int left);
  // `onEnter` runs whenever an edit or spin box of the form takes the focus
  // (so entering a field can retarget the keyboard); a second call replaces it.
  static void LierEditions(QWidget* form, std::function<void(QWidget*)> onEnter);
  // The form goes to top 20, left 30; an open keyboard to top 180 beside it
  // (`left`, or the form's width + 30 when `left` is not positive).
  static void PositionnerFormulaire(QWidget* form, int left);

  ~TFormClavierVirtuel() override;

  TFrameClavierAzertyVRK* FrameClavierAzertyVRK1 = nullptr;

private:
  TFormClavierVirtuel();
};
