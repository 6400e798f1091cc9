#pragma once
// "Saisir le RIB": a guardian's bank identifier typed, or read by the
// optical pen program, which types what it reads into the focused edit.
// The keystrokes go through TReconnaissanceRIB: separators and words around
// the identifier are dropped, and the window validates itself 100 ms after
// a complete valid identifier is there, without a key.
//
//   const QString texte = TFormGetRIB::SaisirRIB(ModeIBAN(), QString());   // "" when cancelled
//
//   TFormGetRIB f = TFormGetRIB::CreateMode(true, true) ...  // test entry: stays open, "Valide"
#include "banking/reconnaissance_rib.h"
#include "foundation/ui/form_modale.h"

class QLabel;
class QPushButton;
class QTimer;
class TFrameHelpBIC;
class TZyl_IBAN_RIB_Edit;

class TFormGetRIB : public TFormModale {
  Q_OBJECT
public:
  explicit TFormGetRIB(bool modeIBAN, QWidget* parent = nullptr);
  // The test entry of the main menu: an accepted identifier says "Valide"
  // and the window stays open.
  static TFormGetRIB* CreateMode(bool modeIBAN, bool test, QWidget* parent = nullptr);

  // The validated text on OK, "" otherwise.
  static QString SaisirRIB(bool modeIBAN, const QString& texteInitial);

  // The registry value of the pen program's file name.
  static QString NomValeurStylo() { return QStringLiteral("IrisPenProgrammeFileName"); }

  void ValiderSaisie();
  void Recommencer();
  void DemarrerStylo();

  const QString& Resultat() const { return resultat_; }
  bool Test() const { return test_; }
  bool Verrouille() const { return reconnaissance_.Verrouille(); }

  TZyl_IBAN_RIB_Edit* edit = nullptr;
  QLabel* Label1 = nullptr;
  QPushButton* ButtonValider = nullptr;
  QPushButton* ButtonCancel = nullptr;
  QPushButton* ButtonClear = nullptr;
  QPushButton* ButtonStartStylo = nullptr;
  QPushButton* Button1 = nullptr;
  TFrameHelpBIC* FrameHelpBIC1 = nullptr;
  QTimer* Timer1 = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  TReconnaissanceRIB reconnaissance_;
  QString resultat_;
  QString programmeStylo_;
  bool test_ = false;
  int toucheAvalee_ = 0;
};
