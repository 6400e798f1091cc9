#pragma once
// TFReconstatation ("Reconstatation"): the regime change of an individual
// inside the current quarter, opened modally by his file; its frames show
// the next quarter's regime (TRegimeNextTrimestreFrame) and the earlier
// quarters' changes (TFrameReconstationPrecedent). The rules are
// TReconstatationEdition's (banking/reconstatation_edition.h).
//
//   TFReconstatation form(individu);
//   form.ShowModal();
//   if (form.Changed) …his regime changed…
#include "banking/reconstatation_edition.h"
#include "foundation/ui/form_modale.h"
#include <QtWidgets/QFrame>
#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// "Régime du trimestre suivant ": the regime INDIVIDU.REGIME_NEXT_TRIMESTRE holds.
class TRegimeNextTrimestreFrame : public QFrame {
  Q_OBJECT
public:
  explicit TRegimeNextTrimestreFrame(QWidget* parent = nullptr);
  QComboBox* ComboRegime;
  // Selects the individual's next-quarter regime (none on error).
  void Charger(int regime);
  // The regime chosen; 0 for the blank item.
  int Regime() const;
};

// "Trimestres précédents": one panel per earlier quarter of the year.
class TFrameReconstationPrecedent : public QFrame {
  Q_OBJECT
public:
  explicit TFrameReconstationPrecedent(QWidget* parent = nullptr);
  QLabel* Titre;
  QWidget* Grille;
  // The rows shown; none hides the grid and the title.
  int Charger(const QList<TReconstatationEdition::TLignePrecedente>& lignes);

private:
  QGridLayout* grille_;
};

class TFReconstatation : public TFormModale {
  Q_OBJECT
public:
  explicit TFReconstatation(int individu, QWidget* parent = nullptr);
  ~TFReconstatation() override;

  const int Individu;
  // His regime changed.
  bool Changed = false;
  void ShowModal();

  QFrame* PanelIdentite;
  QLineEdit* Nom;
  QLineEdit* Prenom;
  QLineEdit* Badge;
  QFrame* PanelPeriodes;
  std::array<QComboBox*, 3> Regime{};
  std::array<QLineEdit*, 3> Jour{};
  std::array<QLabel*, 3> JoursPresence{};
  std::array<QLabel*, 3> Tarif{};
  std::array<QLabel*, 3> Total{};
  std::array<QCheckBox*, 3> Forfait{};
  QLabel* CumulForfaits;
  QLabel* TotalCumul;
  TRegimeNextTrimestreFrame* RegimeNextTrimestreFrame1;
  TFrameReconstationPrecedent* FrameReconstationPrecedent1;
  QPushButton* Valider;
  QPushButton* Annuler;

  TReconstatationEdition& Edition() { return *edition_; }

  void RegimeClick(int n);
  void JourChange(int n);
  void ValiderClick();

private:
  void afficherPeriodes();
  std::unique_ptr<TReconstatationEdition> edition_;
  bool charge_ = false;
};
