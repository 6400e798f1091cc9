#pragma once
// What the collective attribution dialogs ("Attribution d'un produit",
// "Attribution d'une bourse") are built of: the selection of individuals,
// the date and amount under the catalogue's combo, the state label and the
// "Executer", "Fermer" and "Revoir résultat" buttons, wired to their run.
// Each dialog builds its own controls between these, in its order.
#include "finance/attribution_collective.h"
#include "foundation/ui/form_modale.h"
#include <functional>
#include <memory>

class QComboBox;
class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;
class TFrameSelectIndivListBoxEtabDivisionRegime;
class TZylCurrencyEdit;
class TZyldateEdit;

class TAttributionCollectiveForm : public TFormModale {
  Q_OBJECT
public:
  ~TAttributionCollectiveForm() override;

  virtual void ValiderClick() = 0;
  virtual void ButtonResultClick() = 0;

  TFrameSelectIndivListBoxEtabDivisionRegime* FrameSelect = nullptr;
  TZyldateEdit* DateEdit = nullptr;
  TZylCurrencyEdit* EditMontant = nullptr;
  QPushButton *ButtonExecuter = nullptr, *ButtonFermer = nullptr, *ButtonResult = nullptr;
  QLabel* LabelMessage = nullptr;

protected:
  TAttributionCollectiveForm(std::unique_ptr<TAttributionCollective> attribution, const QString& nom,
                             const QString& titre, QWidget* parent);

  // The group of the selection frame (statuses hidden).
  QGroupBox* creerSelection(const QString& titre);
  // The catalogue's combo filled with `elements` (item data: the id), then
  // the date (today) and the amount, the three as rows of `formulaire`.
  QComboBox* creerCatalogue(QWidget* groupe, QFormLayout* formulaire, const char* nom, int largeur,
                            const QString& libelle, const QList<TElementCatalogue>& elements);
  // The state label and the buttons ("Revoir résultat" hidden), as one row.
  QHBoxLayout* creerBoutons();
  // The run's result window and state text shown, the buttons connected.
  void brancher();
  // The run with the date and amount typed; "Revoir résultat" shown when
  // it wrote its rows.
  void executer(const std::function<void()>& run);

  std::unique_ptr<TAttributionCollective> attribution_;
};
