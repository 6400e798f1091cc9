/*
 * Declares the dialog as a set of public widgets and handlers around one private rules object.
 */
#pragma once
// "Renumérotation badges CIV": temporary badge numbers in a range for a
// selection (rules: TRenumerotationBadgesTempo).
#include "foundation/ui/form_modale.h"
#include <memory>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class TRenumerotationBadgesTempo;
class TSelectionBadgesFrame;

class TFRenumBadgeCIV : public TFormModale {
  Q_OBJECT
public:
  explicit TFRenumBadgeCIV(QWidget* parent = nullptr);
  ~TFRenumBadgeCIV() override;
  // The dialog keeps ownership, so the reference is good only while the dialog exists.
  TRenumerotationBadgesTempo& Regles() const { return *regles_; }

  void AfficherListe();
  void ExecuterClick();
  void SupprimerClick();

  // The widgets are created in the constructor and belong to Qt's parent tree, so they must not be
  // deleted through these pointers.
  QTableWidget* GridBadges = nullptr;
  QToolButton* ButtonRecharger = nullptr;
  QPlainTextEdit* MemoRegle = nullptr;
  QLineEdit* EditDebut = nullptr;
  QLineEdit* EditFin = nullptr;
  TSelectionBadgesFrame* Selection = nullptr;
  QCheckBox* CheckPlage = nullptr;
  QCheckBox* CheckTrierDivision = nullptr;
  QPushButton* ButtonExecuter = nullptr;
  QPushButton* ButtonSupprimer = nullptr;
  QPushButton* ButtonFermer = nullptr;
  QPlainTextEdit* MemoLog = nullptr;

private:
  // The class is only forward-declared here, hence the destructor defined in the .cpp.
  std::unique_ptr<TRenumerotationBadgesTempo> regles_;
};
