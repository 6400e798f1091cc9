#pragma once
// "Messages des individus": sets or clears the personal message of a
// selection of individuals in four numbered steps (the rules are
// TMessagesIndividus's).
#include "foundation/ui/form_modale.h"
#include "individuals/messages/messages_individus.h"
#include <memory>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TFrameSelectIndivListBoxEtabDivisionRegime;
class TZyldbGrid;

class TFMessagesIndividu : public TFormModale {
  Q_OBJECT
public:
  // `messages`: nullptr for the window's own module, with its own balances engine.
  explicit TFMessagesIndividu(QWidget* parent = nullptr, std::unique_ptr<TMessagesIndividus> messages = nullptr);
  ~TFMessagesIndividu() override;

  TMessagesIndividus& Messages() const { return *messages_; }
  FiltresMessages Filtres() const;

  void AfficherSelectionClick();
  void FiltrerClick();
  void AjouterClick();
  void SupprimerClick();
  void SupprimerSelectionsClick();
  void Recharger();
  void TitreClick(int colonne);

  TFrameSelectIndivListBoxEtabDivisionRegime* FrameSelection = nullptr;
  QPushButton* ButtonSupprimerSelections = nullptr;
  QPushButton* ButtonAfficher = nullptr;
  QGroupBox* PanelFiltres = nullptr;
  QCheckBox *CheckAvecMessage = nullptr, *CheckSansMessage = nullptr, *CheckDebiteurs = nullptr,
            *CheckPreleves = nullptr, *CheckPrepaiement = nullptr, *CheckNonPreleves = nullptr;
  QGroupBox* PanelMessage = nullptr;
  QLineEdit* EditMessage = nullptr;
  QPushButton* ButtonAjouter = nullptr;
  QPushButton* ButtonSupprimer = nullptr;
  TZyldbGrid* Grille = nullptr;

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  void montrerFiltres(const FiltresMessages& f);

  std::unique_ptr<TMessagesIndividus> messages_;
};

// The window under its class name in the window registry.
void EnregistrerMessagesIndividu();
