#pragma once
// TFramePorteMonnaieCafet: the cafeteria or "Foyer" page of the
// individual's file: the year's figures, and the payment-type and
// direct-debit flags the user may change while editing the file.
#include "finance/porte_monnaie_cafet_model.h"
#include <QtWidgets/QFrame>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class TZylRadioGroup;

class TFramePorteMonnaieCafet : public QFrame {
  Q_OBJECT

public:
  // `service` 5 (cafeteria) or 9 ("Foyer"): the first or second entry of
  // the hidden service choice.
  TFramePorteMonnaieCafet(int service, QWidget* parent = nullptr);

  QLineEdit *CafetSA, *CafetCO, *EditPayerCafet;
  QLabel* CafetSolde;
  QGroupBox* GroupBoxTypePaiement;
  QCheckBox *RespectRegimeCafetCB, *PrepaiementCafetCB, *CheckBoxPrelevement;
  TZylRadioGroup* RadioGroupService;

  void Charger(int individu);
  // Writes the changed flags (nothing when none was clicked).
  void Enregistrer(int individu);
  void SetEdition(bool edition);

  bool Utilise() const { return model_.Utilise; }
  bool SoldeNegatif() const { return model_.SoldeNegatif; }
  bool Modifie() const { return model_.Modifie; }
  int Service() const;
  PorteMonnaieCafetModel& Modele() { return model_; }

private:
  void montrer();
  PorteMonnaieCafetModel model_;
};
